// The cross-promotion button on a real result card, against a document and icons served from this
// machine: when the button appears, which button it is, the four-hour cache, and answers that come
// late, fail, or never come.
#include "support/LoopbackServer.h"
#include "support/QueueShutdown.h"
#include "support/ResultTestSupport.h"

#include "base/SaveData.h"
#include "results/App2App.h"
#include "results/GameLayerResult.h"
#include "toolkit/UtilitiesView.h"

#include "engine/Files.h"
#include "engine/HttpClient.h"
#include "engine/Label.h"
#include "engine/WorkQueue.h"

#include <fstream>
#include <iterator>
#include <string>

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
        // Every request answered before the server and the scratch directory go.
        testsupport::stepUntil([] { return engine::HttpClient::instance()->pendingCount() == 0; }, 3000);
        App2App::setDocumentUrl("");
        engine::HttpClient::instance()->setTotalTimeout(30);
        ResultTest::TearDown();
    }

    // A document promoting one app whose icon lives at `iconPath` on the server.
    void serveDocument(const std::string& iconPath, const std::string& badge = "N")
    {
        const std::string domain = server.url("/icons/");
        server.answer("/a2a_percent.json", {200, R"({"enable":1,"app_icon_domain":")" + domain +
                                                     R"(","app_icon_ext":".png","app_info":[)" + R"({"icon_image":")" +
                                                     iconPath + R"(","google_play":"com.maker.other","badge_title":")" +
                                                     badge + R"(","percent":10}]})"});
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
    EXPECT_EQ(SaveData::loadString(UDKEY_APP2APP_JSON), "");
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
    EXPECT_EQ(SaveData::loadString(UDKEY_APP2APP_JSON), "") << "the timeout counts as a failed fetch";
}

} // namespace
