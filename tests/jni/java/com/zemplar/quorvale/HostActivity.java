package com.zemplar.quorvale;

import java.lang.ref.WeakReference;
import java.util.ArrayList;
import java.util.List;

// Stands in for the host activity in the bridge tests: it has every static method the native side
// calls, each of which records its own name, its JNI descriptor and what it was given, and the
// three native callbacks the host calls back with.
public class HostActivity {
    private static final List<String[]> calls = new ArrayList<>();
    // Every string argument received, held weakly: once the native side has let go of its
    // references, a collection clears them all.
    private static final List<WeakReference<String>> received = new ArrayList<>();

    // What getAdmobRewardVideoRecived answers.
    public static volatile boolean rewardVideoReady = false;
    // When set, the next host call throws after recording itself.
    public static volatile boolean throwNext = false;

    public static native void setAppVersionName(String version);
    public static native void closeVideoShowCoin();
    public static native void setLoadInterstial(boolean loaded);

    // --- what the tests read ---
    public static synchronized int callCount() { return calls.size(); }
    public static synchronized String[] call(int index) { return calls.get(index); }
    public static synchronized void clearCalls() {
        calls.clear();
        received.clear();
    }

    // Whether every string argument received so far has become garbage.
    public static boolean receivedStringsCollected() throws InterruptedException {
        for (int attempt = 0; attempt < 20; attempt++) {
            System.gc();
            synchronized (HostActivity.class) {
                if (received.stream().allMatch(r -> r.get() == null)) return true;
            }
            Thread.sleep(10);
        }
        return false;
    }

    // Records the calling method as { name, descriptor, arguments... }.
    private static void record(Object... args) {
        StackWalker.StackFrame caller = StackWalker.getInstance()
                .walk(frames -> frames.skip(1).findFirst()).orElseThrow();
        String[] entry = new String[args.length + 2];
        entry[0] = caller.getMethodName();
        entry[1] = caller.getDescriptor();
        synchronized (HostActivity.class) {
            for (int i = 0; i < args.length; i++) {
                if (args[i] instanceof String) received.add(new WeakReference<>((String) args[i]));
                // A copy, so that the record itself does not keep the argument alive.
                entry[i + 2] = args[i] == null ? "<null>" : new String(args[i].toString());
            }
            calls.add(entry);
        }
        if (throwNext) {
            throwNext = false;
            throw new IllegalStateException("host failure asked for by the test");
        }
    }

    // --- the host table ---
    public static void openShareDialog(String text, String imagePath) { record(text, imagePath); }
    public static void showOnGooglePlay() { record(); }
    public static void openGooglePlay(String appId) { record(appId); }
    public static void showGooglePlayDeveloper() { record(); }
    public static void openUrl(String url) { record(url); }
    public static void displayAdmobBanner() { record(); }
    public static void invisibleAdmobBanner() { record(); }
    public static void displayInterstitial() { record(); }
    public static void loadAdmobRewardAd() { record(); }
    public static void displayRewardVideo() { record(); }
    public static boolean getAdmobRewardVideoRecived() { record(); return rewardVideoReady; }
    public static void showLocalNotification(String message, String key, int seconds, int id) {
        record(message, key, seconds, id);
    }
    public static void cancelLocalNotification(String key, int id) { record(key, id); }
    public static void sendLearderBoard(String boardId, int score) { record(boardId, score); }
    public static void showLearderBoard(String boardId) { record(boardId); }
    public static void androidExitApp() { record(); }
    public static void getAppVersionName() { record(); }
}
