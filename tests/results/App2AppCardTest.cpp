// The cross-promotion button on a real result card, against a document and icons served from this
// machine: when the button appears, which button it is, the four-hour cache, and answers that come
// late, fail, or never come.
#include "support/JpegBomb.h"
#include "support/LoopbackServer.h"
#include "support/QueueShutdown.h"
#include "support/ResultTestSupport.h"

#include "base/SaveData.h"
#include "results/App2App.h"
#include "results/App2AppButton.h"
#include "results/App2AppDocumentFile.h"
#include "results/GameLayerResult.h"
#include "toolkit/UtilitiesView.h"

#include "engine/Files.h"
#include "engine/HttpClient.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/SettingsStore.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"
#include "engine/WorkQueue.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

using gametest::ResultTest;
using testsupport::LoopbackServer;

std::string picturePng()
{
    std::ifstream in(engine::Files::instance()->resolve("game_stars_icon.png"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The 33 bytes of a PNG header that announces 2147483647 x 2147483647 pixels.
std::string hugePngHeader()
{
    const unsigned char bytes[33] = {0x89, 'P',  'N', 'G', '\r', '\n', 0x1a, '\n', 0,    0,    0,
                                     13,   'I',  'H', 'D', 'R',  0x7f, 0xff, 0xff, 0xff, 0x7f, 0xff,
                                     0xff, 0xff, 8,   6,   0,    0,    0,    0,    0,    0,    0};
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A PNG of 600 x 500 pixels: a picture, but far larger than an icon is drawn.
std::string widePng(const std::string& dir)
{
    engine::Ptr<engine::Image> wide = engine::Image::create(600, 500);
    wide->save(dir + "/wide.png");
    return fileText(dir + "/wide.png");
}

class App2AppCard : public ResultTest {
protected:
    void SetUp() override
    {
        ResultTest::SetUp();
        App2App::setDocumentUrl(server.url("/a2a_percent.json"));
        engine::HttpClient::instance()->setTotalTimeout(2);
    }
    void TearDown() override
    {
        // Every request answered and every icon decoded before the server and the scratch directory go.
        testsupport::stepUntil(
            [] {
                return engine::HttpClient::instance()->pendingCount() == 0 && App2AppButton::iconDecodesPending() == 0;
            },
            3000);
        App2App::setDocumentUrl("");
        engine::HttpClient::instance()->setTotalTimeout(30);
        ResultTest::TearDown();
    }

    // A document promoting one app whose icon lives at `iconPath` on the server, with `padding`
    // bytes of a member nobody reads.
    std::string document(const std::string& iconPath, const std::string& badge = "N", size_t padding = 0) const
    {
        const std::string domain = server.url("/icons/");
        return R"({"enable":1,"app_icon_domain":")" + domain + R"(","app_icon_ext":".png","app_info":[)" +
               R"({"icon_image":")" + iconPath + R"(","google_play":"com.maker.other","badge_title":")" + badge +
               R"(","percent":10}],"notes":")" + std::string(padding, 'n') + R"("})";
    }
    void serveDocument(const std::string& iconPath, const std::string& badge = "N")
    {
        server.answer("/a2a_percent.json", {200, document(iconPath, badge)});
    }
    // Steps until the icon at `iconPath` has been asked for and its answer has come.
    void stepUntilIconAnswered(const std::string& iconPath)
    {
        ASSERT_TRUE(testsupport::stepUntil(
            [&] { return server.requests(iconPath) == 1 && engine::HttpClient::instance()->pendingCount() == 0; },
            600));
    }
    // Steps until every icon handed to the workers has come back, resting a millisecond a frame so
    // that a busy machine's workers get their turn; returns the frames stepped (-1: none came).
    static int stepUntilIconsDecoded()
    {
        for (int frames = 1; frames <= 5000; ++frames) {
            step();
            if (App2AppButton::iconDecodesPending() == 0) return frames;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return -1;
    }
    // The cached document's file, once what was posted to write it has run.
    std::string documentText() const
    {
        engine::WorkQueue::instance()->drain(engine::Lane::Settings);
        return fileText(dir + "/app2app.json");
    }
    std::string settingsText() const
    {
        engine::SettingsStore::instance()->waitUntilWritten();
        return fileText(dir + "/settings.json");
    }

    // Plays a result and waits until its cross-promotion button is there.
    GameLayerResult* resultWithButton()
    {
        GameLayerResult* overlay = playToResult(3);
        testsupport::stepUntil([overlay] { return overlay->app2AppMenu() != nullptr; }, 600);
        return overlay;
    }

    LoopbackServer server;
};

TEST_F(App2AppCard, ShowsTheDownloadedAppWithItsBadgeOnceTheAnswersHaveCome)
{
    serveDocument("other");
    server.answer("/icons/other.png", {200, picturePng()});
    GameLayerResult* overlay = playToResult(3);
    EXPECT_EQ(overlay->app2AppMenu(), nullptr) << "nothing is built before the answers";
    testsupport::stepUntil([overlay] { return overlay->app2AppMenu() != nullptr; }, 600);

    ASSERT_NE(overlay->app2AppMenu(), nullptr);
    EXPECT_FALSE(overlay->app2AppIsDeveloper());
    ASSERT_NE(overlay->app2AppIcon(), nullptr);
    EXPECT_NEAR(overlay->app2AppIcon()->drawnSize().width * overlay->app2AppIcon()->scaleX(), fit(120), 0.5f);
    ASSERT_NE(overlay->app2AppBadgeLabel(), nullptr);
    EXPECT_EQ(overlay->app2AppBadgeLabel()->text(), "N");
    EXPECT_FLOAT_EQ(overlay->app2AppBadgeLabel()->fontSize(), fit(36));
    EXPECT_EQ(SaveData::loadString(UDKEY_APP2APP_LAST), "other");
    EXPECT_EQ(server.requests("/a2a_percent.json"), 1);

    stepSeconds(1.2f); // the buttons work
    overlay->pushMenuApp2App(nullptr);
    EXPECT_TRUE(host->called("openStore com.maker.other"));
}

TEST_F(App2AppCard, AnIconThatFailsGivesTheMakersButtonAndOneThatIsNoPictureGivesTheButtonAlone)
{
    struct Case {
        const char* name;
        LoopbackServer::Answer icon;
        bool developer;
        bool icon_shown;
    };
    const Case cases[] = {
        {"404", {404, "missing"}, true, true},
        {"not a picture", {200, "<html>surprise</html>"}, false, false},
        {"a picture too large to decode", {200, hugePngHeader()}, false, false},
        {"a picture larger than an icon", {200, widePng(dir)}, false, false},
        {"a progressive JPEG of 5000 scans", {200, testsupport::jpegWithScans(5000)}, false, false},
        {"a body past 512 KB", {200, std::string(600 * 1024, 'x')}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveData::saveFloat(UDKEY_APP2APP_TIME, 0); // fetch again
        SaveData::saveString(UDKEY_APP2APP_LAST, "");
        serveDocument(c.name == std::string("404") ? "gone" : "odd");
        server.answer(c.name == std::string("404") ? "/icons/gone.png" : "/icons/odd.png", c.icon);
        GameLayerResult* overlay = resultWithButton();
        ASSERT_NE(overlay->app2AppMenu(), nullptr);
        EXPECT_EQ(overlay->app2AppIsDeveloper(), c.developer);
        EXPECT_EQ(overlay->app2AppIcon() != nullptr, c.icon_shown);
        director()->reset();
    }
}

TEST_F(App2AppCard, TheDocumentIsCachedForFourHoursAndAFailedFetchToo)
{
    serveDocument("other");
    server.answer("/icons/other.png", {200, picturePng()});
    resultWithButton();
    director()->reset();
    EXPECT_EQ(server.requests("/a2a_percent.json"), 1);

    // Within four hours the cached text is read with no request: the app shown last gives way to
    // the maker's button, and the card after that shows the app again.
    UtilitiesFunc::setNowOverride(kNow + 14399);
    EXPECT_TRUE(resultWithButton()->app2AppIsDeveloper());
    director()->reset();
    EXPECT_FALSE(resultWithButton()->app2AppIsDeveloper());
    director()->reset();
    EXPECT_EQ(server.requests("/a2a_percent.json"), 1);

    // Four hours and a second after the fetch (the stored time is a float: 1798027200 is held as
    // 1798027264), it fetches again; this time the fetch fails and "" is cached with its time.
    server.answer("/a2a_percent.json", {500, "broken"});
    UtilitiesFunc::setNowOverride(1798027264 + 14401);
    EXPECT_TRUE(resultWithButton()->app2AppIsDeveloper());
    director()->reset();
    EXPECT_EQ(server.requests("/a2a_percent.json"), 2);
    EXPECT_EQ(App2AppDocumentFile::load(), "");
    // The empty cache shows the maker's button, with no request, until four hours have passed.
    EXPECT_TRUE(resultWithButton()->app2AppIsDeveloper());
    EXPECT_EQ(server.requests("/a2a_percent.json"), 2);
}

TEST_F(App2AppCard, AServerThatNeverAnswersLeavesTheCardAloneAndLeavingEarlyIsHarmless)
{
    // Without threads a desktop download waits in the frame that runs it, until its timeout.
    if (!engine::kWorkQueueThreads) GTEST_SKIP() << "a download that never ends needs a thread of its own";
    server.answer("/a2a_percent.json", {200, "", true});
    GameLayerResult* overlay = playToResult(3);
    stepSeconds(1.5f);
    EXPECT_EQ(overlay->app2AppMenu(), nullptr);
    EXPECT_EQ(overlay->resultStatus(), GameLayerResult::kStatusDone) << "the card works without the button";

    // The player leaves before any answer; the request keeps the old card's button until the timeout.
    director()->reset();
    EXPECT_GT(engine::HttpClient::instance()->pendingCount(), 0u);
    ASSERT_TRUE(testsupport::stepUntil([] { return engine::HttpClient::instance()->pendingCount() == 0; }, 3000));
    EXPECT_EQ(App2AppDocumentFile::load(), "") << "the timeout counts as a failed fetch";
    EXPECT_EQ(documentText(), "");
}

// The bomb's shape (a progressive JPEG of thousands of repeated scans, far under the body limit):
// the frame that gets the icon's answer only hands it to a worker, the frames after it keep
// coming, and the picture is refused there, so the card shows the button alone.
TEST_F(App2AppCard, AnIconIsDecodedOffTheFrameThatGotItAndADecodingBombIsRefused)
{
    serveDocument("bomb");
    server.answer("/icons/bomb.png", {200, testsupport::jpegWithScans(20000)});
    GameLayerResult* overlay = playToResult(3);
    stepUntilIconAnswered("/icons/bomb.png");
    EXPECT_EQ(overlay->app2AppMenu(), nullptr)
        << "the frame of the answer built nothing: the icon is not decoded there";
    EXPECT_EQ(App2AppButton::iconDecodesPending(), 1);

    EXPECT_GE(stepUntilIconsDecoded(), 1) << "frames kept coming until the decode's answer";
    ASSERT_NE(overlay->app2AppMenu(), nullptr);
    EXPECT_FALSE(overlay->app2AppIsDeveloper());
    EXPECT_EQ(overlay->app2AppIcon(), nullptr) << "the bomb is no picture: the button alone";
    EXPECT_TRUE(mLog.contains("more than 100 scans"));
    EXPECT_EQ(App2AppButton::iconDecodesPending(), 0);
}

// The player leaves the card while its icon is being decoded: the icon never shows and nothing of it
// is kept.
TEST_F(App2AppCard, AnIconDecodedAfterItsCardWasLeftIsNotShown)
{
    serveDocument("other");
    server.answer("/icons/other.png", {200, picturePng()});
    playToResult(3);
    stepUntilIconAnswered("/icons/other.png");
    // The next frame starts on another screen, before any answer of that frame runs.
    director()->switchScene(engine::Scene::create());
    ASSERT_GE(stepUntilIconsDecoded(), 1);
    EXPECT_TRUE(mLog.contains("came after its card was left"));
    EXPECT_EQ(SaveData::loadString(UDKEY_APP2APP_LAST), "") << "an app never shown is not the one shown last";
    EXPECT_EQ(engine::TextureCache::instance()->outsidePictureCount(), 0u);
}

// Twelve cards, each with an icon of its own: each icon goes with its card, so after them only
// what the test holds is left of them and the texture cache keeps none.
TEST_F(App2AppCard, TwelveCardsKeepNoneOfTheirIconsOnceLeft)
{
    const std::string icon = picturePng();
    std::vector<engine::Ptr<engine::Texture>> shown;
    for (int card = 0; card < 12; ++card) {
        SCOPED_TRACE(card);
        const std::string name = "icon" + std::to_string(card);
        SaveData::saveFloat(UDKEY_APP2APP_TIME, 0); // fetch again: each card's document names a new icon
        serveDocument(name);
        server.answer("/icons/" + name + ".png", {200, icon});
        GameLayerResult* overlay = resultWithButton();
        ASSERT_NE(overlay->app2AppIcon(), nullptr);
        shown.emplace_back(overlay->app2AppIcon()->texture());
        EXPECT_GE(shown.back()->refCount(), 2) << "the card draws it";
        director()->reset();
        EXPECT_EQ(engine::TextureCache::instance()->outsidePictureCount(), 0u);
    }
    for (const engine::Ptr<engine::Texture>& texture : shown)
        EXPECT_EQ(texture->refCount(), 1) << "held by this test alone";
}

// The document is kept in a file of its own and the settings file stays small; a document past
// 64 KB is cached as a failed fetch.
TEST_F(App2AppCard, TheDocumentIsCachedInItsOwnFileAndAnOversizedOneAsAFailedFetch)
{
    const std::string text = document("other", "N", 20000);
    server.answer("/a2a_percent.json", {200, text});
    server.answer("/icons/other.png", {200, picturePng()});
    EXPECT_FALSE(resultWithButton()->app2AppIsDeveloper());
    director()->reset();
    EXPECT_EQ(documentText(), text);
    EXPECT_EQ(settingsText().find("app_info"), std::string::npos);
    EXPECT_LT(settingsText().size(), 4096u);

    SaveData::saveFloat(UDKEY_APP2APP_TIME, 0);
    server.answer("/a2a_percent.json", {200, document("other", "N", App2AppDocumentFile::kMaxBytes)});
    EXPECT_TRUE(resultWithButton()->app2AppIsDeveloper());
    director()->reset();
    EXPECT_EQ(documentText(), "");
    EXPECT_LT(settingsText().size(), 4096u);
    EXPECT_EQ(server.requests("/a2a_percent.json"), 2);
}

// An older settings file holds the document itself: the first card reads it from there, moves it
// into its own file and drops the key, with no request while the fetch is fresh.
TEST_F(App2AppCard, ADocumentAnOlderSettingsFileHoldsMovesIntoItsOwnFileOnce)
{
    const std::string text = document("other");
    engine::SettingsStore::instance()->setString(UDKEY_APP2APP_JSON, text);
    SaveData::saveFloat(UDKEY_APP2APP_TIME, static_cast<float>(kNow));
    server.answer("/icons/other.png", {200, picturePng()});
    ASSERT_NE(settingsText().find("app_info"), std::string::npos);

    EXPECT_FALSE(resultWithButton()->app2AppIsDeveloper());
    director()->reset();
    EXPECT_EQ(server.requests("/a2a_percent.json"), 0);
    EXPECT_FALSE(engine::SettingsStore::instance()->has(UDKEY_APP2APP_JSON));
    EXPECT_EQ(settingsText().find("app_info"), std::string::npos);
    EXPECT_EQ(documentText(), text);

    // The next card reads the file: the app shown last gives way to the maker's button.
    EXPECT_TRUE(resultWithButton()->app2AppIsDeveloper());
    EXPECT_EQ(server.requests("/a2a_percent.json"), 0);
}

} // namespace
