#include "host/DesktopHost.h"

#include "base/BuildSettings.h"
#include "base/LocalizedString.h"
#include "host/NativeController.h"
#include "toolkit/UtilitiesFunc.h"
#include "toolkit/UtilitiesView.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Files.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/UnsavedWork.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr size_t kMaxLinkBytes = 2048;
// Our own files stay far below this; anything larger is not ours and is not read.
constexpr uintmax_t kMaxDataFileBytes = 1 << 20;
constexpr uintmax_t kMaxSharedPictureBytes = 32u << 20;
constexpr size_t kMaxKeyBytes = 128;
constexpr size_t kMaxMessageBytes = 1024;
constexpr const char* kDeveloperStorePage = "market://search?q=pub:Zemplar";
// How much of a refused link, a shared text, a toast and a refused reminder key a log line shows.
constexpr size_t kLoggedLinkBytes = 200;
constexpr size_t kLoggedShareBytes = 80;
constexpr size_t kLoggedToastBytes = 200;
constexpr size_t kLoggedKeyBytes = 60;

// The banner stands in for an ad: an opaque, quiet panel in the game's light greys with a small
// "Ad" tag, so it reads as ad space rather than as part of the game (or a drawing fault).
const engine::Rgba kBannerColor{226, 231, 234, 255};
const engine::Rgba kBannerEdgeColor{204, 210, 214, 255};
const engine::Rgba kBannerTagColor{192, 192, 192, 255};
const engine::Rgba kBannerTagTextColor{255, 255, 255, 255};
constexpr const char* kBannerTagText = "Ad";
// Shares of the banner's height.
constexpr float kBannerTagHeight = 0.34f;
constexpr float kBannerTagWidth = 0.62f;
constexpr float kBannerTagInset = 0.2f; // from the left edge
constexpr float kBannerTagFont = 0.24f;
const engine::Rgba kShadeColor{16, 16, 24, 235};
const engine::Rgba kPanelColor{245, 245, 245, 255};
const engine::Rgba kProgressColor{90, 200, 250, 255};
const engine::Rgba kProgressDoneColor{120, 220, 90, 255};
const engine::Rgba kCaptionColor{40, 40, 48, 255};
// The toast: white text on a dark, nearly opaque band across most of the width, above the banner.
const engine::Rgba kToastColor{32, 32, 40, 235};
const engine::Rgba kToastTextColor{255, 255, 255, 255};
constexpr float kToastWidthShare = 0.86f;
constexpr float kToastHeightShare = 0.09f; // of the window's height
constexpr float kToastYShare = 0.2f;       // its centre, of the window's height
// Design font sizes (1280-wide units).
constexpr float kToastFontSize = 44;
constexpr float kCaptionFontSize = 52;

std::string dataPath(const std::string& name)
{
    return engine::Files::instance()->writableDir() + name;
}

// Our files are two levels deep (an object of lists, a list of objects); a document nested deeper
// than this is not ours, and is refused before it is built, since building and writing a deep
// document recurses once a level.
constexpr int kMaxJsonDepth = 8;

// Follows a document's nesting while it is read and stops the reading once it is too deep.
class DepthLimit : public nlohmann::json_sax<json> {
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return ++mDepth <= kMaxJsonDepth; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return --mDepth, true; }
    bool start_array(std::size_t) override { return ++mDepth <= kMaxJsonDepth; }
    bool end_array() override { return --mDepth, true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    int mDepth = 0;
};

// The document in `text`, or a discarded value when it is not JSON or nested too deep.
json parseShallowJson(const std::string& text)
{
    DepthLimit limit;
    if (!json::sax_parse(text, &limit, json::input_format_t::json, false)) return json::value_t::discarded;
    return json::parse(text, nullptr, false);
}

bool isIntScore(const json& value)
{
    return value.is_number_integer() && value >= std::numeric_limits<int>::min() &&
           value <= std::numeric_limits<int>::max();
}

// The leaderboard file: an object whose every member is a list of integer scores. What is ours of
// `doc`: its lists, each with only its integer scores.
json leaderboardsIn(const json& doc)
{
    json boards = json::object();
    for (const auto& [id, board] : doc.items()) {
        if (!board.is_array()) continue;
        json scores = json::array();
        for (const json& score : board)
            if (isIntScore(score)) scores.push_back(score);
        boards[id] = std::move(scores);
    }
    return boards;
}

bool isReminderEntry(const json& entry)
{
    if (!entry.is_object()) return false;
    const auto key = entry.find("key");
    const auto id = entry.find("id");
    const auto due = entry.find("due");
    const auto message = entry.find("message");
    return key != entry.end() && key->is_string() && id != entry.end() && isIntScore(*id) && due != entry.end() &&
           due->is_number_integer() && message != entry.end() && message->is_string();
}

// The schedule file: a list of reminders, each with its key, id, due second and message. What is
// ours of `doc`: its reminders.
json scheduleIn(const json& doc)
{
    json schedule = json::array();
    for (const json& entry : doc)
        if (isReminderEntry(entry)) schedule.push_back(entry);
    return schedule;
}

// Moves a file that is not ours aside without overwriting an earlier one, so nothing in it is lost.
void keepAside(const std::string& path, const char* why)
{
    std::error_code ec;
    std::string aside = path + ".broken";
    for (int n = 1; fs::exists(aside, ec); ++n)
        aside = path + ".broken." + std::to_string(n);
    fs::rename(path, aside, ec);
    if (ec)
        engine::log("DesktopHost: %s %s, and cannot be moved aside to %s (%s)", path.c_str(), why, aside.c_str(),
                    ec.message().c_str());
    else
        engine::log("DesktopHost: %s %s; kept aside as %s", path.c_str(), why, aside.c_str());
}

// Reads one of our JSON files. A missing file is `empty`. A file that is too large, cannot be
// parsed or is not of the type of `empty` is logged and moved aside, and `empty` is used; one of the
// right type with parts that are not ours (as `oursIn` tells) is moved aside too, so nothing in it
// is lost, and what is ours of it is used.
json readJsonFile(const std::string& path, json empty, json (*oursIn)(const json&))
{
    std::error_code ec;
    if (!fs::exists(path, ec)) return empty;
    const uintmax_t size = fs::file_size(path, ec);
    if (ec || size > kMaxDataFileBytes) {
        keepAside(path, "is too large to be a file of ours");
        return empty;
    }
    std::string text, why;
    if (!engine::Files::instance()->readFileAt(path, text, why)) {
        keepAside(path, ("cannot be read (" + why + ")").c_str());
        return empty;
    }
    const json parsed = parseShallowJson(text);
    if (parsed.is_discarded() || parsed.type() != empty.type()) {
        keepAside(path, "is not a file of ours (not JSON, nested too deep or of another shape)");
        return empty;
    }
    json ours = oursIn(parsed);
    if (ours != parsed) keepAside(path, "holds entries that are not ours; they are skipped");
    return ours;
}

// Written the way the settings store writes: a temporary file, synced, renamed over the old one,
// the directory synced; a reader never sees half a file and a power cut keeps old or new.
bool writeJsonFile(const std::string& path, const json& value)
{
    // Replace rather than throw on invalid UTF-8, so a write never fails halfway.
    return engine::Files::instance()->writeText(value.dump(2, ' ', false, json::error_handler_t::replace) + "\n", path);
}

// The integer scores kept under one board, best first; anything else in the file is skipped.
std::vector<int> scoresOf(const json& boards, const std::string& boardId)
{
    std::vector<int> scores;
    auto it = boards.find(boardId);
    if (it == boards.end() || !it->is_array()) return scores;
    for (const json& s : *it)
        if (s.is_number_integer()) scores.push_back(s.get<int>());
    std::sort(scores.begin(), scores.end(), std::greater<>());
    return scores;
}

bool isPackageId(const std::string& id)
{
    if (id.empty() || id.size() > 255) return false;
    return std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '_'; });
}

// Whether a schedule entry is the reminder `key`/`id`; entries of any other shape are not.
bool isReminder(const json& entry, const std::string& key, int id)
{
    if (!entry.is_object()) return false;
    const auto k = entry.find("key");
    const auto i = entry.find("id");
    return k != entry.end() && k->is_string() && k->get<std::string>() == key && i != entry.end() &&
           i->is_number_integer() && i->get<int64_t>() == id;
}

// Takes the reminder `key`/`id` out of the schedule; the number of entries taken out.
size_t removeReminder(json& schedule, const std::string& key, int id)
{
    json kept = json::array();
    for (const json& entry : schedule)
        if (!isReminder(entry, key, id)) kept.push_back(entry);
    const size_t removed = schedule.size() - kept.size();
    schedule = std::move(kept);
    return removed;
}

// A localised stand-in text with one text or one number filled in.
std::string standInText(const char* key, const char* fallback, const std::string& text)
{
    return LocalizedText::fillFormat(LocalizedString(key, fallback), {text}, {});
}
std::string standInText(const char* key, const char* fallback, int number)
{
    return LocalizedText::formatWithOneInt(LocalizedString(key, fallback), number);
}

// A design length in the overlay's window pixels: the overlay spans the whole window, bars beside
// the game included, so its lengths follow the window's width (as the banner's do), not fit()'s.
float designToWindow(float length)
{
    return length * engine::Director::instance()->windowSize().width / 1280;
}

int64_t nowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(UtilitiesFunc::now().time_since_epoch()).count();
}

// A due time as a player reads it: local date and time with the zone's offset.
std::string localTimeText(int64_t secondsSince1970)
{
    const time_t t = static_cast<time_t>(secondsSince1970);
    struct tm local {};
    char text[40] = "";
    if (localtime_r(&t, &local)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &local);
    return text;
}

} // namespace

DesktopHost::~DesktopHost()
{
    engine::Director* director = engine::Director::instance();
    if (mOverlay && director->overlay() == mOverlay.get()) director->setOverlay(nullptr);
}

// --- links ---

bool DesktopHost::isOpenableLink(const std::string& url)
{
    if (url.empty() || url.size() > kMaxLinkBytes) return false;
    if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; })) return false;
    const size_t colon = url.find("://");
    if (colon == std::string::npos || colon + 3 == url.size()) return false;
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme == "http" || scheme == "https" || scheme == "market";
}

void DesktopHost::openLink(const std::string& what, const std::string& url)
{
    if (!isOpenableLink(url)) {
        engine::log("DesktopHost: refused to open %s \"%s\": only http, https and market links are opened",
                    what.c_str(), engine::clipForLog(url, kLoggedLinkBytes).c_str());
        return;
    }
    engine::log("DesktopHost: opening %s %s", what.c_str(), url.c_str());
}

void DesktopHost::openStoreRate()
{
    openLink("the app's store page", std::string("market://details?id=") + BuildSettings::kAppPackageId);
    showToast(LocalizedString("StandInStorePage", "Store page"));
}

void DesktopHost::openStore(const std::string& appId)
{
    if (!isPackageId(appId)) {
        engine::log("DesktopHost: refused to open the store page of \"%s\": not an app identifier",
                    engine::clipForLog(appId, kLoggedLinkBytes).c_str());
        return;
    }
    openLink("the store page of " + appId, "market://details?id=" + appId);
    showToast(standInText("StandInStorePageOf", "Store page: %s", appId));
}

void DesktopHost::openStoreDeveloper()
{
    openLink("the maker's store page", kDeveloperStorePage);
    showToast(LocalizedString("StandInMoreGames", "More games (store page)"));
}

void DesktopHost::openUrl(const std::string& url)
{
    openLink("the web page", url);
    if (isOpenableLink(url)) showToast(standInText("StandInWebPage", "Web page: %s", url));
}

// --- sharing ---

void DesktopHost::openShareDialog(const std::string& text, const std::string& imagePath)
{
    const fs::path folder = dataPath(kShareFolder);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        engine::log("DesktopHost: could not make %s (%s); nothing shared", folder.c_str(), ec.message().c_str());
        return;
    }
    // Each share gets the next free number, so earlier ones stay to be looked at.
    int number = 1;
    while (fs::exists(folder / ("share-" + std::to_string(number) + ".txt"), ec))
        ++number;
    const std::string stem = "share-" + std::to_string(number);

    const fs::path textPath = folder / (stem + ".txt");
    // Through a temporary file renamed into place: a link planted under the name is replaced, not followed.
    if (!engine::Files::instance()->writeText(text, textPath.string())) return;

    std::string picture = "no picture";
    const uintmax_t size = imagePath.empty() ? 0 : fs::file_size(imagePath, ec);
    if (imagePath.empty() || ec) {
        engine::log("DesktopHost: the picture to share \"%s\" cannot be read", imagePath.c_str());
    } else if (size > kMaxSharedPictureBytes) {
        engine::log("DesktopHost: the picture to share %s is too large (%ju bytes)", imagePath.c_str(), size);
    } else {
        std::string extension = fs::path(imagePath).extension().string();
        if (extension.empty() || extension.size() > 6) extension = ".jpg";
        const fs::path picturePath = folder / (stem + extension);
        // Written as the text is, through a temporary file renamed into place, so a link planted
        // under the picture's name is replaced rather than written through.
        std::string bytes, why;
        if (!engine::Files::instance()->readFileAt(imagePath, bytes, why))
            engine::log("DesktopHost: could not copy %s (%s)", imagePath.c_str(), why.c_str());
        else if (engine::Files::instance()->writeText(bytes, picturePath.string()))
            picture = picturePath.string();
    }
    engine::log("DesktopHost: shared \"%s\" into %s (picture: %s)", engine::clipForLog(text, kLoggedShareBytes).c_str(),
                textPath.c_str(), picture.c_str());
    const fs::path shown = picture == "no picture" ? textPath : fs::path(picture);
    showToast(standInText("StandInShared", "Shared: %s", (fs::path(kShareFolder) / shown.filename()).string()));
}

// --- leaderboards ---

void DesktopHost::sendLearderBoard(const std::string& boardId, int score)
{
    if (boardId.empty() || boardId.size() > kMaxKeyBytes) {
        engine::log("DesktopHost: score %d for a leaderboard without a proper name refused", score);
        return;
    }
    std::lock_guard lock(mBoardsMutex);
    json boards = boardsLocked();
    std::vector<int> scores = scoresOf(boards, boardId);
    scores.insert(std::upper_bound(scores.begin(), scores.end(), score, std::greater<>()), score);
    if (scores.size() > kScoresKept) scores.resize(kScoresKept);
    boards[boardId] = scores;
    if (storeBoardsLocked(std::move(boards))) engine::log("DesktopHost: score %d sent to %s", score, boardId.c_str());
}

json DesktopHost::boardsLocked() const
{
    return mUnsavedBoards ? *mUnsavedBoards : readJsonFile(dataPath(kLeaderboardFile), json::object(), leaderboardsIn);
}

// Boards the disk refuses are kept, as the schedule is: the next score is added to them, and they
// are written again then or when the app waits for what the disk refused.
bool DesktopHost::storeBoardsLocked(json boards)
{
    const bool written = writeJsonFile(dataPath(kLeaderboardFile), boards);
    if (written)
        mUnsavedBoards.reset();
    else
        mUnsavedBoards = std::move(boards);
    engine::UnsavedWork::report(engine::DurableWriter::Leaderboards, !written);
    return written;
}

void DesktopHost::showLearderBoard(const std::string& boardId)
{
    std::vector<int> scores;
    {
        std::lock_guard lock(mBoardsMutex);
        scores = scoresOf(boardsLocked(), boardId);
    }
    if (scores.empty()) {
        engine::log("DesktopHost: leaderboard %s has no scores yet", boardId.c_str());
        showToast(LocalizedString("StandInLeaderboardEmpty", "Leaderboard — no scores yet"));
        return;
    }
    std::string list;
    for (int s : scores)
        list += (list.empty() ? "" : ", ") + std::to_string(s);
    engine::log("DesktopHost: leaderboard %s, best scores: %s", boardId.c_str(), list.c_str());
    // The toast has room for the best few.
    constexpr size_t kScoresShown = 3;
    std::string best;
    for (size_t i = 0; i < std::min(scores.size(), kScoresShown); ++i)
        best += (best.empty() ? "" : ", ") + std::to_string(scores[i]);
    showToast(standInText("StandInLeaderboard", "Leaderboard — best: %s", best));
}

// --- reminders ---

void DesktopHost::setNotification(const std::string& message, const std::string& key, int seconds, int id)
{
    if (key.empty() || key.size() > kMaxKeyBytes || message.size() > kMaxMessageBytes) {
        engine::log("DesktopHost: reminder \"%s\" (%zu-byte message) refused",
                    engine::clipForLog(key, kLoggedKeyBytes).c_str(), message.size());
        return;
    }
    std::lock_guard lock(mScheduleMutex);
    json schedule = scheduleLocked();
    // A reminder scheduled again under the same key and id replaces the earlier one.
    removeReminder(schedule, key, id);
    const int64_t due = nowSeconds() + seconds;
    schedule.push_back(
        {{"key", key}, {"id", id}, {"due", due}, {"dueLocal", localTimeText(due)}, {"message", message}});
    storeScheduleLocked(std::move(schedule));
    engine::log("DesktopHost: reminder %s/%d due in %d s", key.c_str(), id, seconds);
}

void DesktopHost::cancelNotification(const std::string& key, int id)
{
    std::lock_guard lock(mScheduleMutex);
    json schedule = scheduleLocked();
    const size_t removed = removeReminder(schedule, key, id);
    if (removed == 0) return;
    storeScheduleLocked(std::move(schedule));
    engine::log("DesktopHost: reminder %s/%d cancelled", key.c_str(), id);
}

json DesktopHost::scheduleLocked() const
{
    return mUnsavedSchedule ? *mUnsavedSchedule : readJsonFile(dataPath(kScheduleFile), json::array(), scheduleIn);
}

// A schedule the disk refuses is kept: the next change starts from it, and it is written again
// then or when the app waits for what the disk refused.
void DesktopHost::storeScheduleLocked(json schedule)
{
    const bool written = writeJsonFile(dataPath(kScheduleFile), schedule);
    if (written)
        mUnsavedSchedule.reset();
    else
        mUnsavedSchedule = std::move(schedule);
    engine::UnsavedWork::report(engine::DurableWriter::Reminders, !written);
}

void DesktopHost::saveWhatTheDiskRefused()
{
    {
        std::lock_guard lock(mScheduleMutex);
        if (mUnsavedSchedule) storeScheduleLocked(*mUnsavedSchedule);
    }
    std::lock_guard lock(mBoardsMutex);
    if (mUnsavedBoards) storeBoardsLocked(*mUnsavedBoards);
}

// --- the app ---

void DesktopHost::androidExit()
{
    engine::log("DesktopHost: closing the app");
    engine::Director::instance()->requestEnd();
}

void DesktopHost::getAppVersionName()
{
    // The phone's host answers later, not inside the call; so does this one, on the next frame.
    engine::Director::instance()->scheduler()->runOnMainThread(
        [] { NativeController::setAppVersionName(QV_VERSION_NAME); });
}

// --- advertising ---

engine::Node* DesktopHost::overlay()
{
    engine::Director* director = engine::Director::instance();
    if (!mOverlay) {
        mOverlay = engine::Node::create();
        mOverlay->setSize(director->windowSize());
    }
    if (director->overlay() != mOverlay.get()) {
        // Someone else took the overlay away (the director was reset): start again from nothing.
        mOverlay->removeChildren();
        mBanner = nullptr;
        mFullScreen = nullptr;
        mFullScreenCaption = nullptr;
        mToast = nullptr;
        mToastLabel = nullptr;
        director->setOverlay(mOverlay);
    }
    return mOverlay.get();
}

bool DesktopHost::isBannerShown() const
{
    return mBanner && mBanner->parent() && engine::Director::instance()->overlay() == mOverlay.get();
}

bool DesktopHost::isFullScreenAdShown() const
{
    return mFullScreen && mFullScreen->parent() && engine::Director::instance()->overlay() == mOverlay.get();
}

void DesktopHost::showAdmobBanner()
{
    engine::Node* root = overlay();
    if (isBannerShown()) return;
    const engine::Size win = engine::Director::instance()->windowSize();
    const float height = kBannerDesignHeight * win.width / 1280;
    mBanner = engine::ColorLayer::create(kBannerColor, win.width, height);
    const float edge = std::max(2.0f, height / 40);
    engine::Ptr<engine::ColorLayer> top = engine::ColorLayer::create(kBannerEdgeColor, win.width, edge);
    top->setPosition(0, height - edge);
    mBanner->addChild(top);
    const float tagHeight = height * kBannerTagHeight;
    const float tagWidth = height * kBannerTagWidth;
    engine::Ptr<engine::ColorLayer> tag = engine::ColorLayer::create(kBannerTagColor, tagWidth, tagHeight);
    tag->setPosition(height * kBannerTagInset, (height - tagHeight) / 2);
    mBanner->addChild(tag);
    engine::Ptr<engine::Label> text =
        engine::Label::create(kBannerTagText, UtilitiesView::getNumberFont(), height * kBannerTagFont,
                              engine::Size(tagWidth, tagHeight), engine::HAlign::Center, engine::VAlign::Center);
    if (text) {
        text->setTextColor(kBannerTagTextColor);
        text->setPosition(tagWidth / 2, tagHeight / 2);
        tag->addChild(text);
    }
    // Below any full-screen ad.
    root->addChild(mBanner, 0);
}

void DesktopHost::hideAdmobBanner()
{
    if (mBanner) mBanner->detach();
    mBanner = nullptr;
}

void DesktopHost::showAdmobInterstitial()
{
    if (isFullScreenAdShown()) return;
    showFullScreen(FullScreen::Interstitial);
}

void DesktopHost::loadAdmobRewardVideo()
{
    // Nothing to fetch here: a video is ready as soon as one is asked for.
    mRewardVideoReady = true;
}

bool DesktopHost::getAdmobRewardVideoRecived()
{
    return mRewardVideoReady;
}

void DesktopHost::showAdmobRewardVideo()
{
    if (!mRewardVideoReady) {
        engine::log("DesktopHost: no rewarded video has been loaded");
        return;
    }
    if (isFullScreenAdShown()) return;
    mRewardVideoReady = false;
    showFullScreen(FullScreen::Video);
}

void DesktopHost::showFullScreen(FullScreen kind)
{
    engine::Node* root = overlay();
    const engine::Size win = engine::Director::instance()->windowSize();
    mFullScreenKind = kind;
    mFullScreenClosable = kind == FullScreen::Interstitial;
    mFullScreen = engine::ColorLayer::create(kShadeColor, win.width, win.height);

    engine::Ptr<engine::ColorLayer> panel =
        engine::ColorLayer::create(kPanelColor, win.width * 0.8f, win.height * 0.5f);
    panel->setPosition(win.width * 0.1f, win.height * 0.25f);
    mFullScreen->addChild(panel);
    // The caption says what the panel stands for and when a tap closes it.
    engine::Ptr<engine::Label> caption = engine::Label::create(
        kind == FullScreen::Video ? standInText("StandInVideoPlaying", "Video — tap to close in %d",
                                                static_cast<int>(std::ceil(kVideoSeconds)))
                                  : LocalizedString("StandInAdvert", "Advert — tap to close"),
        UtilitiesView::getCustomFont(), designToWindow(kCaptionFontSize), panel->size() * 0.9f, engine::HAlign::Center,
        engine::VAlign::Center);
    mFullScreenCaption = caption.get();
    if (caption) {
        caption->setTextColor(kCaptionColor);
        caption->setPosition(panel->size().width / 2, panel->size().height / 2);
        panel->addChild(caption);
    }

    if (kind == FullScreen::Video) {
        // The bar fills while the video plays; once it is full a tap closes the video.
        engine::Ptr<engine::ColorLayer> bar =
            engine::ColorLayer::create(kProgressColor, win.width * 0.8f, std::max(4.0f, win.height * 0.01f));
        bar->setPosition(win.width * 0.1f, win.height * 0.2f);
        bar->setScaleX(0);
        engine::ColorLayer* barNode = bar.get();
        mFullScreen->addChild(bar);
        // Played time is read from the director's game time, so it follows the frames that ran.
        const double start = engine::Director::instance()->totalTime();
        mFullScreen->startTimer(
            [this, barNode, start](float) {
                const auto played = static_cast<float>(engine::Director::instance()->totalTime() - start);
                barNode->setScaleX(std::min(1.0f, played / kVideoSeconds));
                if (played >= kVideoSeconds - 1e-4f && !mFullScreenClosable) {
                    mFullScreenClosable = true;
                    barNode->setColor({kProgressDoneColor.r, kProgressDoneColor.g, kProgressDoneColor.b});
                    if (mFullScreenCaption)
                        mFullScreenCaption->setText(LocalizedString("StandInVideoDone", "Video — tap to close"));
                } else if (!mFullScreenClosable && mFullScreenCaption) {
                    const int left = std::max(1, static_cast<int>(std::ceil(kVideoSeconds - played - 1e-4f)));
                    mFullScreenCaption->setText(standInText("StandInVideoPlaying", "Video — tap to close in %d", left));
                }
            },
            0, "desktop-host-video");
    }

    // A full-screen ad takes every touch and key while it shows.
    auto touch = engine::TouchListener::create();
    touch->setSwallowing(true);
    touch->onBegan = [](engine::Touch*, engine::Event*) { return true; };
    touch->onEnded = [this](engine::Touch*, engine::Event*) {
        if (mFullScreenClosable) closeFullScreen();
    };
    auto keys = engine::KeyListener::create();
    keys->onPressed = [](engine::Key, engine::Event* event) { event->consume(); };
    keys->onReleased = [this](engine::Key key, engine::Event* event) {
        event->consume();
        if (engine::isBackKey(key) && mFullScreenClosable) closeFullScreen();
    };
    engine::InputDispatcher* events = engine::Director::instance()->events();
    events->addListener(touch, mFullScreen.get());
    events->addListener(keys, mFullScreen.get());
    root->addChild(mFullScreen, 1);
    engine::log("DesktopHost: showing %s", kind == FullScreen::Video ? "a rewarded video" : "an interstitial");
}

void DesktopHost::closeFullScreen()
{
    if (!mFullScreen) return;
    engine::Director* director = engine::Director::instance();
    director->events()->removeListenersOf(mFullScreen.get());
    // Removed on the next frame: this runs inside the full-screen layer's own touch handler.
    engine::Ptr<engine::Node> closing = mFullScreen;
    mFullScreen = nullptr;
    mFullScreenCaption = nullptr;
    const bool video = mFullScreenKind == FullScreen::Video;
    director->scheduler()->runOnMainThread([closing, video] {
        closing->detach();
        if (video) NativeController::closeVideoShowCoin();
    });
    if (video) mRewardVideoReady = true; // the next one loads at once
}

std::string DesktopHost::fullScreenText() const
{
    return isFullScreenAdShown() && mFullScreenCaption ? mFullScreenCaption->text() : std::string();
}

// --- the toast ---

std::string DesktopHost::toastText() const
{
    const bool shown = mToast && mToast->parent() && engine::Director::instance()->overlay() == mOverlay.get();
    return shown && mToastLabel ? mToastLabel->text() : std::string();
}

void DesktopHost::showToast(const std::string& text)
{
    engine::Node* root = overlay();
    if (mToast) mToast->detach();
    const engine::Size win = engine::Director::instance()->windowSize();
    const engine::Size box(win.width * kToastWidthShare, win.height * kToastHeightShare);
    mToast = engine::ColorLayer::create(kToastColor, box.width, box.height);
    mToast->setPosition((win.width - box.width) / 2, win.height * kToastYShare - box.height / 2);
    mToast->setOpacityCascades(true);
    engine::Ptr<engine::Label> label =
        engine::Label::create(text, UtilitiesView::getCustomFont(), designToWindow(kToastFontSize), box * 0.94f,
                              engine::HAlign::Center, engine::VAlign::Center);
    mToastLabel = label.get();
    if (label) {
        label->setTextColor(kToastTextColor);
        label->setPosition(box.width / 2, box.height / 2);
        mToast->addChild(label);
    }
    mToast->run(engine::Sequence::create(engine::Delay::create(kToastSeconds), engine::Fade::to(kToastFadeSeconds, 0),
                                         engine::Remove::create()));
    // Above the banner and any full-screen ad.
    root->addChild(mToast, 2);
    engine::log("DesktopHost: toast \"%s\"", engine::clipForLog(text, kLoggedToastBytes).c_str());
}
