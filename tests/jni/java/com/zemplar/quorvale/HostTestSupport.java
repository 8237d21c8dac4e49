package com.zemplar.quorvale;

// Java-side helpers of the bridge tests.
public class HostTestSupport {
    // Loads the native library for the classes of this loader (the host activity's natives are
    // looked up in the libraries of the loader that loaded the activity).
    public static void load(String path) { System.load(path); }

    // Calls the three native callbacks from a Java thread of its own, as the host may.
    public static void callBackFromWorker(String version) throws InterruptedException {
        Thread worker = new Thread(() -> {
            HostActivity.setAppVersionName(version);
            HostActivity.closeVideoShowCoin();
            HostActivity.setLoadInterstial(true);
        });
        worker.start();
        worker.join();
    }
}
