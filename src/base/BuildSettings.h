// Settings of the app that are fixed when it is built: where it sits in the stores and the web
// addresses it opens or fetches. Change them here for another build of the game; nothing else in
// the code holds these values.
#pragma once

namespace BuildSettings {

// This app's package identifier in the Android store. The cross-promotion list leaves out the
// entry carrying this identifier, so the app never advertises itself.
inline constexpr const char* kAppPackageId = "com.zemplar.quorvale";

// This app's numeric identifier in the other platform's store.
inline constexpr const char* kAppOtherStoreId = "1000000000";

// Short link to this app's store page.
inline constexpr const char* kAppStoreShortLink = "https://zemplar.example/quorvale";

// Address of the cross-promotion document "a2a_percent.json" on the maker's web site.
inline constexpr const char* kApp2AppJsonUrl = "https://zemplar.example/app2app/a2a_percent.json";

// The sound-effect credit site opened from the settings screen.
inline constexpr const char* kSoundCreditUrl = "https://sound-credit.example/";

} // namespace BuildSettings
