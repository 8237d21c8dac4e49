// The JNI bridge against a real JVM: the Android core library is loaded into a JVM through the
// Java stand-in for the host activity (java/com/zemplar/quorvale/HostActivity.java), which records
// every static call it receives with its name, JNI descriptor and arguments.
#include "base/SaveData.h"
#include "base/Screen.h"
#include "host/NativeController.h"
#include "host/jni/JniHost.h"

#include "engine/Director.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"

#include <gtest/gtest.h>

#include <jni.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <stdlib.h>

#if defined(__SANITIZE_ADDRESS__)
// The JVM turns null dereferences in Java code into exceptions through its own SIGSEGV handler, so
// AddressSanitizer must leave that signal alone; and the JVM keeps its own allocations until the
// process ends (the test never shuts it down).
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options()
{
    // The sanitizer runtime calls this hook while it starts, before main, so both options are in
    // force by the time the JVM installs its handler.
    return "handle_segv=0:allow_user_segv_handler=1";
}
extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_suppressions()
{
    // A leak is suppressed when its allocation stack passes through the named library, so leaks
    // whose stack never touches libjvm.so are still reported.
    return "leak:libjvm.so\n";
}
#endif

namespace {

constexpr const char* kActivity = "com/zemplar/quorvale/HostActivity";
// Null until JvmEnvironment::SetUp has created the VM, which googletest does after main has
// started and before the first test. Code that runs earlier, such as a static initialiser, must
// not call env().
JavaVM* gVM = nullptr;

// Gives the JNIEnv of the calling thread. The main thread is attached because it created the VM;
// on a thread that is not attached GetEnv yields null, so the helpers built on this belong on the
// main thread.
JNIEnv* env()
{
    JNIEnv* e = nullptr;
    gVM->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6);
    return e;
}

// Copies the string as UTF-16 units, not through JNI's modified UTF-8, so an emoji arrives as its
// surrogate pair and compares equal to a u"" literal. GetStringRegion fills our own buffer, which
// leaves nothing to release. The reference must not be null.
std::u16string javaText(JNIEnv* e, jstring s)
{
    std::u16string out(static_cast<size_t>(e->GetStringLength(s)), u'\0');
    e->GetStringRegion(s, 0, static_cast<jsize>(out.size()), reinterpret_cast<jchar*>(out.data()));
    return out;
}

// Runs `body` inside a local frame of its own, so the test's own references never pile up.
template <class F> auto inLocalFrame(F body)
{
    JNIEnv* e = env();
    e->PushLocalFrame(32);
    // The result is kept in a variable, so a body must return a value; those with nothing to tell
    // return 0. It must be plain C++ data: a local reference made in the body is dead once the
    // frame is popped.
    auto result = body(e);
    // Looked at before the frame goes, so that a helper call that threw fails the test at this
    // point. ExceptionCheck reports the exception without clearing it.
    EXPECT_FALSE(e->ExceptionCheck());
    e->PopLocalFrame(nullptr);
    return result;
}

// The exact counts in the tests rely on this query, like the other helpers that ask the activity
// something, not being recorded as a host call itself.
int recordedCount()
{
    return inLocalFrame([](JNIEnv* e) {
        jclass c = e->FindClass(kActivity);
        return e->CallStaticIntMethod(c, e->GetStaticMethodID(c, "callCount", "()I"));
    });
}

// One recorded host call: { name, descriptor, arguments... }.
std::vector<std::u16string> recordedCall(int index)
{
    return inLocalFrame([index](JNIEnv* e) {
        jclass c = e->FindClass(kActivity);
        auto entry = static_cast<jobjectArray>(
            e->CallStaticObjectMethod(c, e->GetStaticMethodID(c, "call", "(I)[Ljava/lang/String;"), index));
        std::vector<std::u16string> out;
        // A throwing call or a null entry gives an empty vector, which then differs from a wanted
        // record, instead of a crash on a null array.
        if (e->ExceptionCheck() || !entry) return out;
        // Each element is a new local reference, freed with the frame. The longest record, a
        // scheduled reminder, has six entries: name, descriptor and four arguments, well within
        // the 32 references asked for.
        for (jsize i = 0; i < e->GetArrayLength(entry); ++i)
            out.push_back(javaText(e, static_cast<jstring>(e->GetObjectArrayElement(entry, i))));
        return out;
    });
}

void clearRecordedCalls()
{
    inLocalFrame([](JNIEnv* e) {
        jclass c = e->FindClass(kActivity);
        e->CallStaticVoidMethod(c, e->GetStaticMethodID(c, "clearCalls", "()V"));
        return 0;
    });
}

// `name` must be a static boolean field of the activity. Static fields live as long as the JVM,
// hence across tests, which is why the fixture's SetUp puts both flags back to false.
void setActivityFlag(const char* name, bool value)
{
    inLocalFrame([&](JNIEnv* e) {
        jclass c = e->FindClass(kActivity);
        e->SetStaticBooleanField(c, e->GetStaticFieldID(c, name, "Z"), value ? JNI_TRUE : JNI_FALSE);
        return 0;
    });
}

// The incomplete activity keeps its own counter; its calls do not show in recordedCount(), which
// the test using it expects to stay 0.
int incompleteActivityCalls()
{
    return inLocalFrame([](JNIEnv* e) {
        jclass c = e->FindClass("com/zemplar/quorvale/IncompleteActivity");
        return e->GetStaticIntField(c, e->GetStaticFieldID(c, "openGooglePlayCalls", "I"));
    });
}

// Collects the engine's log for as long as it lives. The sink is one for the whole process and the
// destructor sets it to none, so two of these must not overlap. The sink holds `this`, so the
// object must stay where it was built. The lock is there because lines can be written by one
// thread while the test searches on another.
class LogLines {
public:
    LogLines()
    {
        engine::setLogSink([this](const std::string& line) {
            std::lock_guard lock(mMutex);
            mLines.push_back(line);
        });
    }
    ~LogLines() { engine::setLogSink(nullptr); }
    bool contains(const std::string& text) const
    {
        std::lock_guard lock(mMutex);
        return std::any_of(mLines.begin(), mLines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }

private:
    mutable std::mutex mMutex;
    std::vector<std::string> mLines;
};

// The JVM lives for the whole program: HotSpot cannot be started twice in one process.
class JvmEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The option below points into this string's buffer, so it has to stay alive and unchanged
        // until JNI_CreateJavaVM has returned.
        std::string classPath = std::string("-Djava.class.path=") + QV_JNI_TEST_CLASSES;
        JavaVMOption options[2];
        options[0].optionString = classPath.data();
        // The JVM's own checks of every JNI call the bridge makes: misuse is fatal or reported.
        options[1].optionString = const_cast<char*>("-Xcheck:jni");
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = 2;
        args.options = options;
        // With this off, an option the JVM does not know makes the start fail rather than being
        // dropped without a word.
        args.ignoreUnrecognized = JNI_FALSE;
        JNIEnv* e = nullptr;
        // A fatal failure in a global environment's SetUp makes googletest skip the tests, none of
        // which could run without a VM.
        ASSERT_EQ(JNI_CreateJavaVM(&gVM, reinterpret_cast<void**>(&e), &args), JNI_OK);

        // Must be listening before the library is loaded, as the line looked for at the end is
        // written during the load.
        LogLines log;
        jclass support = e->FindClass("com/zemplar/quorvale/HostTestSupport");
        ASSERT_NE(support, nullptr);
        jstring path = e->NewStringUTF(QV_CORE_LIBRARY);
        e->CallStaticVoidMethod(support, e->GetStaticMethodID(support, "load", "(Ljava/lang/String;)V"), path);
        ASSERT_FALSE(e->ExceptionCheck()) << "the core library did not load";
        // SetUp opens no local frame and the main thread never returns to Java, so these
        // references would otherwise last until the process ends.
        e->DeleteLocalRef(path);
        e->DeleteLocalRef(support);
        // The test asks its own JniHost, so this also shows that the library Java loaded and the
        // test code share one copy of the bridge's state.
        ASSERT_EQ(JniHost::javaVM(), gVM) << "JNI_OnLoad did not keep the VM";
        EXPECT_TRUE(log.contains("native library loaded"));
    }
};

// The initialiser is what matters: it registers the environment before main runs. Googletest takes
// ownership and deletes it, so the pointer must not be deleted here.
const auto* const gJvm = ::testing::AddGlobalTestEnvironment(new JvmEnvironment);

class JniBridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-jni-XXXXXX").string();
        // mkdtemp replaces the six X's in place, so `pattern` holds the real directory name
        // afterwards. Each test gets a directory of its own.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mDir = pattern;
        engine::Files::instance()->setWritableDir(mDir);
        // A settings file in the new directory starts out empty, so values stored by an earlier
        // test are not seen. The callback test depends on it when it expects an empty version
        // before the first frame.
        engine::SettingsStore::instance()->useFile(mDir + "/settings.json");
        engine::Director::instance()->reset();
        NativeController::setHost(std::make_unique<JniHost>(kActivity));
        // The activity's record is static and outlives a test, so it is emptied after the new host
        // is in place and before the test body begins.
        clearRecordedCalls();
        setActivityFlag("rewardVideoReady", false);
        setActivityFlag("throwNext", false);
    }
    void TearDown() override
    {
        // A test may have left a host for the incomplete or the absent class behind; the usual one
        // takes its place before the engine is reset.
        NativeController::setHost(std::make_unique<JniHost>(kActivity));
        engine::Director::instance()->reset();
        std::error_code ec;
        // The overload with an error code does not throw, so a directory that cannot be removed
        // does not fail the test.
        std::filesystem::remove_all(mDir, ec);
    }

    std::string mDir;
};

// One row of the table below. `call` goes through NativeController, and `expected` must equal the
// whole record of that call. The record is all text, so the delay 3600 is expected as u"3600" and
// the score -7 as u"-7".
struct HostCallCase {
    const char* what;
    std::function<void()> call;
    std::vector<std::u16string> expected; // name, descriptor, arguments; empty: no host call
};

TEST_F(JniBridgeTest, EveryHostCallReachesTheActivityWithItsSignatureAndArguments)
{
    // The reminder rows capture this string by reference and pass its c_str(), so it has to
    // outlive the table.
    const std::string key = "NOTIKEY_ZEMPLAR_QUORVALE_WEEK_1";
    const HostCallCase cases[] = {
        {"share with Japanese text and an emoji",
         [] { NativeController::openShareDialog("スコア 12 🎉", "/data/files/screenshot.jpg"); },
         {u"openShareDialog", u"(Ljava/lang/String;Ljava/lang/String;)V", u"スコア 12 🎉",
          u"/data/files/screenshot.jpg"}},
        {"rate the app", [] { NativeController::openStoreRate(); }, {u"showOnGooglePlay", u"()V"}},
        {"a promoted app's store page",
         [] { NativeController::openStore("com.example.othergame"); },
         {u"openGooglePlay", u"(Ljava/lang/String;)V", u"com.example.othergame"}},
        {"the maker's store page",
         [] { NativeController::openStoreDeveloper(); },
         {u"showGooglePlayDeveloper", u"()V"}},
        {"a web page",
         [] { NativeController::openUrl("https://example.com/credits?lang=zh-Hant&q=ü"); },
         {u"openUrl", u"(Ljava/lang/String;)V", u"https://example.com/credits?lang=zh-Hant&q=ü"}},
        {"broken UTF-8 becomes the replacement character",
         [] {
             // The literal is split because b is a hex digit and would otherwise be read as part
             // of \xff. The byte 0xFF gives one replacement character; 0xE3 0x81 begins a
             // three-byte character that never ends and gives two, one for each byte.
             NativeController::openUrl("a\xff"
                                       "b\xe3\x81");
         },
         {u"openUrl", u"(Ljava/lang/String;)V", u"a\uFFFDb\uFFFD\uFFFD"}},
        {"an empty string", [] { NativeController::openUrl(""); }, {u"openUrl", u"(Ljava/lang/String;)V", u""}},
        {"show the banner", [] { NativeController::showAdmobBanner(); }, {u"displayAdmobBanner", u"()V"}},
        {"hide the banner", [] { NativeController::hideAdmobBanner(); }, {u"invisibleAdmobBanner", u"()V"}},
        {"interstitial", [] { NativeController::showAdmobInterstitial(); }, {u"displayInterstitial", u"()V"}},
        {"load a rewarded video", [] { NativeController::loadAdmobRewardVideo(); }, {u"loadAdmobRewardAd", u"()V"}},
        {"show the rewarded video", [] { NativeController::showAdmobRewardVideo(); }, {u"displayRewardVideo", u"()V"}},
        {"is a rewarded video ready",
         [] { NativeController::getAdmobRewardVideoRecived(); },
         {u"getAdmobRewardVideoRecived", u"()Z"}},
        {"schedule a reminder (caption and badge stay behind)",
         [&] { NativeController::setNotification("明日も遊ぼう！", key.c_str(), 3600, 11, "Play", 1); },
         {u"showLocalNotification", u"(Ljava/lang/String;Ljava/lang/String;II)V", u"明日も遊ぼう！",
          u"NOTIKEY_ZEMPLAR_QUORVALE_WEEK_1", u"3600", u"11"}},
        {"cancel a reminder",
         [&] { NativeController::cancelNotification(key.c_str(), 11); },
         {u"cancelLocalNotification", u"(Ljava/lang/String;I)V", u"NOTIKEY_ZEMPLAR_QUORVALE_WEEK_1", u"11"}},
        {"submit a score",
         [] { NativeController::sendLearderBoard("quorvale_leaderboard_stickbridge", -7); },
         {u"sendLearderBoard", u"(Ljava/lang/String;I)V", u"quorvale_leaderboard_stickbridge", u"-7"}},
        {"show a leaderboard",
         [] { NativeController::showLearderBoard("quorvale_leaderboard_playall"); },
         {u"showLearderBoard", u"(Ljava/lang/String;)V", u"quorvale_leaderboard_playall"}},
        {"close the app", [] { NativeController::androidExit(); }, {u"androidExitApp", u"()V"}},
        {"ask for the version name", [] { NativeController::getAppVersionName(); }, {u"getAppVersionName", u"()V"}},
        {"the notification dialog is no host call", [] { NativeController::showNotificationDialog(); }, {}},
    };
    for (const HostCallCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each row, so that entry 0 is this row's call and a count of 1 rules out a
        // second, unwanted one.
        clearRecordedCalls();
        c.call();
        EXPECT_FALSE(env()->ExceptionCheck());
        if (c.expected.empty()) {
            EXPECT_EQ(recordedCount(), 0);
            continue;
        }
        // Fatal, because the next line needs entry 0 to exist; a failure here ends the whole
        // table, not just the row.
        ASSERT_EQ(recordedCount(), 1);
        EXPECT_EQ(recordedCall(0), c.expected);
    }
}

TEST_F(JniBridgeTest, RewardVideoReadinessIsTheActivitysAnswer)
{
    // Going back to true after false shows that the activity is asked each time and an earlier
    // answer is not remembered.
    for (const bool ready : {true, false, true}) {
        setActivityFlag("rewardVideoReady", ready);
        EXPECT_EQ(NativeController::getAdmobRewardVideoRecived(), ready);
    }
}

// False while a string the activity received is still referenced from native code. The first half
// of the next test shows both answers with a reference it controls itself.
bool receivedStringsCollected()
{
    return inLocalFrame([](JNIEnv* e) {
        jclass c = e->FindClass(kActivity);
        return e->CallStaticBooleanMethod(c, e->GetStaticMethodID(c, "receivedStringsCollected", "()Z")) == JNI_TRUE;
    });
}

// A string the bridge made for a call stays alive as long as a local reference to it is kept; on a
// native thread nothing frees those but the bridge itself.
TEST_F(JniBridgeTest, HostCallsLeaveNoLocalReferencesBehind)
{
    // The check itself works: an argument still referenced from native code is not collected.
    JNIEnv* e = env();
    jclass activity = e->FindClass(kActivity);
    jstring held = e->NewStringUTF("https://example.com/held");
    // Calls Java directly, past the bridge, so `held` is a reference the test owns and can let go
    // of at a chosen moment.
    e->CallStaticVoidMethod(activity, e->GetStaticMethodID(activity, "openUrl", "(Ljava/lang/String;)V"), held);
    ASSERT_FALSE(e->ExceptionCheck());
    EXPECT_FALSE(receivedStringsCollected());
    e->DeleteLocalRef(held);
    e->DeleteLocalRef(activity);
    EXPECT_TRUE(receivedStringsCollected());

    clearRecordedCalls();
    NativeController::openShareDialog("text", "/path/picture.jpg");
    NativeController::openStore("com.example.othergame");
    NativeController::setNotification("message", "NOTIKEY_ZEMPLAR_QUORVALE_STAR_1", 60, 1, "", 0);
    NativeController::cancelNotification("NOTIKEY_ZEMPLAR_QUORVALE_STAR_1", 1);
    NativeController::sendLearderBoard("quorvale_leaderboard_movefloor", 8);
    NativeController::showLearderBoard("quorvale_leaderboard_movefloor");
    NativeController::openUrl("https://example.com/");
    // All seven calls pass at least one string. Without this count the next check would also
    // succeed if no call had reached the activity.
    ASSERT_EQ(recordedCount(), 7);
    EXPECT_TRUE(receivedStringsCollected());
}

// A failed class or method lookup leaves a Java exception pending, and JNI allows few calls in
// that state. The test therefore checks that none is left, that a question without an answer reads
// false, and that a method which exists still works after two that do not.
TEST_F(JniBridgeTest, MissingHostMethodsAndClassesAreSurvived)
{
    LogLines log;
    NativeController::setHost(std::make_unique<JniHost>("com/zemplar/quorvale/IncompleteActivity"));
    NativeController::openShareDialog("text", "/path/picture.jpg");
    NativeController::openStoreRate();
    NativeController::openStore("com.example.othergame");
    NativeController::showAdmobBanner();
    NativeController::setNotification("message", "NOTIKEY_ZEMPLAR_QUORVALE_WEEK_2", 60, 2, "", 0);
    NativeController::sendLearderBoard("quorvale_leaderboard_pingpong", 3);
    EXPECT_FALSE(NativeController::getAdmobRewardVideoRecived());
    EXPECT_FALSE(env()->ExceptionCheck());
    EXPECT_EQ(incompleteActivityCalls(), 1) << "the one method it has is still called";
    EXPECT_TRUE(log.contains("has no static method displayAdmobBanner()V"));
    EXPECT_TRUE(log.contains("has no static method getAdmobRewardVideoRecived()Z"));

    NativeController::setHost(std::make_unique<JniHost>("com/zemplar/quorvale/NoSuchActivity"));
    NativeController::openUrl("https://example.com/");
    EXPECT_FALSE(NativeController::getAdmobRewardVideoRecived());
    EXPECT_FALSE(env()->ExceptionCheck());
    EXPECT_TRUE(log.contains("host class com/zemplar/quorvale/NoSuchActivity not found"));
    // Calls meant for the other two classes must not end up at the usual activity.
    EXPECT_EQ(recordedCount(), 0);
}

TEST_F(JniBridgeTest, AHostMethodThatThrowsIsSurvived)
{
    LogLines log;
    setActivityFlag("throwNext", true);
    NativeController::showAdmobInterstitial();
    EXPECT_FALSE(env()->ExceptionCheck());
    EXPECT_TRUE(log.contains("displayInterstitial threw"));
    // The activity would now answer true, so a false below can come from the exception alone.
    setActivityFlag("rewardVideoReady", true);
    setActivityFlag("throwNext", true);
    EXPECT_FALSE(NativeController::getAdmobRewardVideoRecived()) << "an answer that threw is no answer";
    NativeController::hideAdmobBanner();
    // The three are the interstitial, the readiness question and the hidden banner: a call that
    // throws is recorded too.
    EXPECT_EQ(recordedCount(), 3) << "calls after a failure go through";
}

TEST_F(JniBridgeTest, AWorkerThreadIsAttachedForItsCallsAndDetachedAfter)
{
    // Both start with the opposite of what is expected, so a worker that never filled them in
    // could not pass.
    jint attachedDuring = JNI_ERR;
    jint attachedAfter = JNI_OK;
    std::thread worker([&] {
        NativeController::setNotification("週末も遊ぼう", "NOTIKEY_ZEMPLAR_QUORVALE_WEEK_6", 86400, 6, "", 0);
        NativeController::cancelNotification("NOTIKEY_ZEMPLAR_QUORVALE_STAR_1", 100);
        JNIEnv* e = nullptr;
        // GetEnv reports whether the thread is attached but never attaches it, so JNI_OK here is
        // the work of the two bridge calls above.
        attachedDuring = gVM->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6);
        // A native thread has to detach before it ends, and this has to come after its last host
        // call, since a later one would need the thread attached again.
        NativeController::detachCurrentThread();
        attachedAfter = gVM->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6);
    });
    // Joining first makes the two results safe to read here and both calls complete before they
    // are counted.
    worker.join();
    EXPECT_EQ(attachedDuring, JNI_OK);
    EXPECT_EQ(attachedAfter, JNI_EDETACHED);
    ASSERT_EQ(recordedCount(), 2);
    EXPECT_EQ(recordedCall(0),
              (std::vector<std::u16string>{u"showLocalNotification", u"(Ljava/lang/String;Ljava/lang/String;II)V",
                                           u"週末も遊ぼう", u"NOTIKEY_ZEMPLAR_QUORVALE_WEEK_6", u"86400", u"6"}));
    EXPECT_EQ(recordedCall(1)[0], u"cancelLocalNotification");
}

// The character screen's stand-in: counts the gifts it is told to grant.
class GiftScreen : public Screen<GiftScreen>, public RewardVideoReceiver {
public:
    void showVideoFinished() override { ++gifts; }
    int gifts = 0;
};

TEST_F(JniBridgeTest, CallbacksFromAJavaThreadTakeEffectOnTheMainThread)
{
    LogLines log;
    engine::Director* director = engine::Director::instance();
    engine::Ptr<engine::Scene> scene = GiftScreen::createScene();
    // The raw pointer stays valid because `scene` and the director keep the scene, and with it its
    // first child, alive through the test.
    auto* screen = dynamic_cast<GiftScreen*>(scene->children().front().get());
    director->runFirstScene(scene);

    inLocalFrame([](JNIEnv* e) {
        jclass support = e->FindClass("com/zemplar/quorvale/HostTestSupport");
        e->CallStaticVoidMethod(support, e->GetStaticMethodID(support, "callBackFromWorker", "(Ljava/lang/String;)V"),
                                e->NewStringUTF("2.4.1"));
        return 0;
    });
    ASSERT_FALSE(env()->ExceptionCheck());
    // Nothing has happened yet: the work waits for the main thread's next frame.
    EXPECT_EQ(SaveData::loadString(UDKEY_THIS_VERSION), "");
    EXPECT_EQ(screen->gifts, 0);
    // Three pieces of work wait, and three effects are checked after the frame: the stored
    // version, one gift and the log line about the interstitial.
    EXPECT_EQ(director->scheduler()->queuedCount(), 3u);

    // One frame of a sixtieth of a second is enough to run everything that was queued.
    director->advance(1.0f / 60);
    EXPECT_EQ(SaveData::loadString(UDKEY_THIS_VERSION), "2.4.1");
    EXPECT_EQ(screen->gifts, 1);
    EXPECT_TRUE(director->frameLoopRunning());
    EXPECT_TRUE(log.contains("interstitial loaded"));
}

TEST_F(JniBridgeTest, AVersionNameWithCharactersOutsideTheBasicPlaneIsStoredAsUtf8)
{
    inLocalFrame([](JNIEnv* e) {
        jclass activity = e->FindClass(kActivity);
        const std::u16string version = u"3.0 🚀 版";
        // NewString takes UTF-16 units, so the length is 8 for these 7 characters: the rocket is a
        // surrogate pair. Read back as JNI's modified UTF-8 the pair would be six bytes, while the
        // UTF-8 expected below has four.
        jstring text = e->NewString(reinterpret_cast<const jchar*>(version.data()), static_cast<jsize>(version.size()));
        e->CallStaticVoidMethod(activity, e->GetStaticMethodID(activity, "setAppVersionName", "(Ljava/lang/String;)V"),
                                text);
        return 0;
    });
    // The callback leaves its work in the queue, as the test before shows, so the value can be
    // read after one frame.
    engine::Director::instance()->advance(1.0f / 60);
    EXPECT_EQ(SaveData::loadString(UDKEY_THIS_VERSION), "3.0 🚀 版");
}

} // namespace
