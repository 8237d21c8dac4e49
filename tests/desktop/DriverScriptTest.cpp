/*
 * Exercises the text scripts that drive the desktop program, from parsing to playing them against
 * a running engine, and the conversion between such a script and a recorded run. Parsing turns
 * text into a flat list of commands plus an error string, which is empty on success and otherwise
 * names the line. A DriverScript then plays the list: runFrame does the work due in one frame and
 * returns true while more remains, so callers alternate it with step(). The replay tests put a
 * second, stricter check behind the parser, since a script can parse well and still not be a
 * recorded run.
 */
#include "engine/EngineFixture.h"

#include "support/Assets.h"

#include "engine/TextureCache.h"
#include "platform/desktop/DriverScript.h"
#include "platform/desktop/ReplayScript.h"

using namespace engine;
using namespace desktop;

// One line can become several commands: tap and hold each unfold into Press, Wait, Release. The
// eleven script lines, of which one is a comment, thus give fourteen commands, and the indices
// below count commands, not lines.
TEST(DriverScriptParse, ReadsEveryCommandAndRejectsBadLines)
{
    std::string error;
    const auto cmds = parseDriverScript("# a comment\n"
                                        "tap 640 900\n"
                                        "hold 360px 640px 0.5\n"
                                        "wait 30f\n"
                                        "wait 1.5   # trailing comment\n"
                                        "back\n"
                                        "settle\n"
                                        "screenshot out.png\n"
                                        "draw\n"
                                        "log at the menu\n"
                                        "exit\n",
                                        error);
    ASSERT_EQ(error, "");
    using K = ScriptCommand::Kind;
    std::vector<K> kinds;
    for (const auto& c : cmds)
        kinds.push_back(c.kind);
    EXPECT_EQ(kinds, (std::vector<K>{K::Press, K::Wait, K::Release, K::Press, K::Wait, K::Release, K::Wait, K::Wait,
                                     K::Back, K::Settle, K::Screenshot, K::Draw, K::Log, K::Exit}));
    // Index 4 is the wait inside hold: 0.5 seconds at 60 frames a second is 30 frames. Index 7 is
    // "wait 1.5", so 90 frames, with its trailing comment cut off.
    EXPECT_EQ(cmds[4].frames, 30);
    EXPECT_TRUE(cmds[3].pixels);
    EXPECT_EQ(cmds[7].frames, 90);
    EXPECT_EQ(cmds[12].text, "at the menu");

    // Each entry breaks one rule: a missing Y, an unknown command, a word for a number, a hold
    // without its time, and pixels mixed with design units. "drawn" and "settled" make sure a
    // command is matched as a whole word and not by its beginning.
    for (const char* bad :
         {"tap 1\n", "jump 1 2\n", "wait soon\n", "hold 1 2\n", "tap 1px 2\n", "drawn\n", "settled\n"}) {
        EXPECT_TRUE(parseDriverScript(bad, error).empty()) << bad;
        EXPECT_NE(error, "") << bad;
    }
}

// A number out of range or out of form is an error naming its line and the allowed range; before,
// "wait 40000000" overflowed the frame count and did not wait at all.
struct BadNumber {
    const char* script;
    const char* expected; // a part of the error
};

class DriverScriptNumbers : public ::testing::TestWithParam<BadNumber> {};

TEST_P(DriverScriptNumbers, AreRejectedWithTheLineAndTheRange)
{
    std::string error;
    EXPECT_TRUE(parseDriverScript(GetParam().script, error).empty());
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
}

// The limit of 3600 seconds is the same as 216000 frames at 60 a second. "wait 36000000" would be
// 2160000000 frames, past the 2147483647 a signed 32-bit int can hold. The seed limit is
// 4294967295, shown with six significant digits as 4.29497e+09, so a change to how numbers are
// formatted in the message breaks that case.
INSTANTIATE_TEST_SUITE_P(
    Cases, DriverScriptNumbers,
    ::testing::Values(
        BadNumber{"wait 1\nwait 40000000\n", "line 2: wait wants seconds from 0 to 3600"},
        BadNumber{"wait 36000000\n", "line 1: wait wants seconds from 0 to 3600 or frames from 0f to 216000f"},
        BadNumber{"wait 1e9\n", "line 1: wait"}, BadNumber{"wait -1\n", "line 1: wait"},
        BadNumber{"wait nan\n", "line 1: wait"}, BadNumber{"wait inf\n", "line 1: wait"},
        BadNumber{"wait 0x10\n", "line 1: wait"}, BadNumber{"wait 216001f\n", "216000f"},
        BadNumber{"wait 99999999999f\n", "216000f"}, BadNumber{"wait -3f\n", "216000f"},
        BadNumber{"wait 1.5f\n", "216000f"}, BadNumber{"\n\nhold 1 2 5000\n", "line 3: hold wants seconds"},
        BadNumber{"tap 1 nan\n", "line 1: tap wants coordinates from -100000 to 100000"},
        BadNumber{"press 1e30 2\n", "line 1: press wants coordinates"},
        BadNumber{"move 1px 2\n", "line 1: move wants both coordinates"}, BadNumber{"tap 5\n", "line 1: tap needs X Y"},
        BadNumber{"window 63x960\n", "line 1: window wants WxH, each from 64 to 8192"},
        BadNumber{"window 540x\n", "line 1: window wants WxH"},
        BadNumber{"tap 1 2\nwindow 540x960\n", "line 2: window comes before every command"},
        BadNumber{"seed 4294967296\n", "line 1: seed wants a whole number from 0 to 4.29497e+09"},
        BadNumber{"seed -1\n", "line 1: seed wants"}, BadNumber{"game 0\n", "line 1: game wants"},
        BadNumber{"game 6\n", "line 1: game wants a whole number from 1 to 5"},
        BadNumber{"score 1.5\n", "line 1: score wants"}));

TEST(DriverScriptParse, NumbersAtTheEndsOfTheirRangesAreTaken)
{
    std::string error;
    const auto cmds = parseDriverScript("wait 3600\nwait 216000f\nwait 0\ntap -100000 100000\nwait 1.25e1\n", error);
    ASSERT_EQ(error, "");
    // Four waits and one tap make seven commands, the tap taking indices 3 to 5. The last wait is
    // therefore index 6, and its 1.25e1 is 12.5 seconds or 750 frames.
    ASSERT_EQ(cmds.size(), 7u);
    EXPECT_EQ(cmds[0].frames, 216000);
    EXPECT_EQ(cmds[1].frames, 216000);
    EXPECT_EQ(cmds[2].frames, 0);
    EXPECT_EQ(cmds[3].point, Vec2(-100000, 100000));
    EXPECT_EQ(cmds[6].frames, 750);
}

TEST_F(EngineTest, ScriptHoldsATouchForItsTimeInDesignUnits)
{
    std::vector<std::pair<uint64_t, Vec2>> touches;
    Ptr<Node> n = Node::create();
    scene->addChild(n);
    auto l = TouchListener::create();
    l->onBegan = [&](Touch* t, Event*) {
        touches.emplace_back(director()->frameCount(), t->location());
        // Claims the touch; a listener that returns false here is not told of the end, and the
        // second entry would be missing.
        return true;
    };
    l->onEnded = [&](Touch* t, Event*) { touches.emplace_back(director()->frameCount(), t->location()); };
    director()->events()->addListener(l, n);

    std::string error;
    DriverScript script(parseDriverScript("wait 2f\nhold 640 1280 0.5\n", error));
    // The script acts first and the engine steps after it, so the two waited frames put the press
    // at frame count 2.
    while (script.runFrame())
        step();
    ASSERT_EQ(touches.size(), 2u);
    // 1280 design units across a 720-pixel window: the point lands at half the width.
    EXPECT_EQ(touches[0].second, Vec2(360, 720));
    EXPECT_EQ(touches[0].first, 2u);
    EXPECT_EQ(touches[1].first - touches[0].first, 30u);
}

// "settle" holds the script, a frame at a time, while pictures decoded in the background wait for
// their upload, and goes on in the frame after the last is up; with none pending it takes no frame.
TEST_F(EngineTest, SettleHoldsTheScriptUntilThePreloadedPicturesAreUp)
{
    ASSERT_TRUE(director()->createView({.title = "script tests", .width = 720, .height = 1280, .headless = true}));
    testsupport::addAssetSearchDirs();
    TextureCache* cache = TextureCache::instance();
    // Starts from a cleared cache so that pictures from an earlier test do not leave the preload
    // with nothing to do.
    cache->clear();
    std::string error;
    DriverScript idle(parseDriverScript("settle\nlog settled\n", error));
    EXPECT_FALSE(idle.runFrame()) << "nothing pending: the script runs on to its end in its first frame";

    cache->preload({"badge.png", "btn_close.png", "btn_app2app.png"});
    // Without something pending, settle would end at once and the loop below would prove nothing.
    ASSERT_GT(cache->pendingPreloads(), 0u);
    DriverScript script(parseDriverScript("settle\n", error));
    int frames = 0;
    // The bound keeps a picture that never arrives from hanging the test; the pending count
    // checked after the loop then reports it.
    while (script.runFrame() && frames < DriverScript::kMaxSettleFrames) {
        EXPECT_GT(cache->pendingPreloads(), 0u) << "a frame held with nothing left to wait for";
        step();
        ++frames;
    }
    EXPECT_EQ(cache->pendingPreloads(), 0u);
    EXPECT_GT(frames, 0);
    cache->clear();
}
// --- a recorded run as a script ---

Recording::Run aRecordedRun()
{
    // The values sit at the edges: the largest 32-bit seed, two touches in one frame, a last touch
    // on the end frame itself, and floats such as 0.1f and 1e-7f that are awkward to write in
    // decimal. A 540x960 window is 1280 design units wide and about 2275.56 high, so the point
    // 1280, 2275.5 is just inside the corner.
    Recording::Run run;
    run.game = kGameMoveFloor;
    run.seed = 4294967295u;
    run.width = 540;
    run.height = 960;
    run.score = 7;
    run.end = 400;
    run.touches = {{1, Recording::Phase::Began, 873.991394f, 762.437622f},
                   {1, Recording::Phase::Moved, 0.1f, 1e-7f},
                   {30, Recording::Phase::Ended, 1280, 2275.5f},
                   {31, Recording::Phase::Began, 640, 640},
                   {400, Recording::Phase::Ended, 640, 640}};
    return run;
}

TEST(ReplayScript, ARunWrittenAsAScriptReadsBackTheSameToTheLastBit)
{
    const Recording::Run run = aRecordedRun();
    const std::string text = scriptOfRun(run, 1798027200);
    std::string error;
    const auto commands = parseDriverScript(text, error);
    ASSERT_EQ(error, "") << text;
    const std::optional<Recording::Run> back = runOfScript(commands, error);
    ASSERT_TRUE(back) << error << "\n" << text;
    // Coordinates written with too few digits would fail here: 873.991394 cut to six digits comes
    // back as 873.991.
    EXPECT_EQ(*back, run) << text;
    // The text is checked as well, because a round trip alone would not notice a format changed
    // alike in the writer and the reader.
    EXPECT_NE(text.find("window 540x960\nseed 4294967295\ngame 3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("score 7\n"), std::string::npos) << text;
}

struct BadReplay {
    const char* script;
    const char* expected; // a part of the reason
};

class ReplayScriptRefuses : public ::testing::TestWithParam<BadReplay> {};

TEST_P(ReplayScriptRefuses, AScriptThatIsNoRecordedRun)
{
    std::string error;
    const auto commands = parseDriverScript(GetParam().script, error);
    // The script has to pass the parser first, so that the refusal is known to come from
    // runOfScript.
    ASSERT_EQ(error, "");
    EXPECT_FALSE(runOfScript(commands, error));
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
}

// These are faults of order or meaning, not of form. For example, x = 1281 is well within the
// parser's limit of 100000 but one unit beyond the 1280 of the screen's width.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplayScriptRefuses,
    ::testing::Values(
        BadReplay{"window 540x960\nseed 1\ngame 1\n", "needs its window, seed, game and score"},
        BadReplay{"window 540x960\ngame 1\nscore 1\n", "after its window and seed"},
        BadReplay{"window 540x960\nseed 1\npress 1 1\ngame 1\nscore 0\n", "a touch before the game"},
        BadReplay{"window 540x960\nseed 1\ngame 1\nscreenshot a.png\nscore 0\n", "holds only"},
        BadReplay{"window 540x960\nseed 1\ngame 1\nscore 0\nwait 1f\n", "nothing comes after"},
        BadReplay{"window 540x960\nseed 1\ngame 1\nrelease 1 1\nwait 5f\nscore 0\n", "none is down"},
        BadReplay{"window 540x960\nseed 1\ngame 1\npress 1281 1\nwait 5f\nscore 0\n", "outside the screen"},
        BadReplay{"window 540x960\nseed 1\ngame 1\npress 1 -1\nwait 5f\nscore 0\n", "outside the screen"}));
