package com.zemplar.quorvale;

// A host activity that lacks every host method but one, for the bridge's missing-method handling.
public class IncompleteActivity {
    public static int openGooglePlayCalls = 0;

    public static void openGooglePlay(String appId) { openGooglePlayCalls++; }
}
