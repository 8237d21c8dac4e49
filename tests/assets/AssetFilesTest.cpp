// Every file the code, the texts or the particle effects ask for is in assets/, and every file in
// assets/ is asked for or listed with a reason. The names come from reading the sources, so the
// checks follow the code as screens are added.
#include "AssetTree.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using namespace assettree;

namespace {

std::set<std::string> namesInTexts()
{
    std::set<std::string> names;
    for (const auto& lang : languages()) {
        for (const auto& [key, text] : readStrings(lang)) {
            for (const auto& n : quotedAssetNames("\"" + text + "\""))
                names.insert(n);
        }
    }
    return names;
}

std::set<std::string> particleTextures()
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(assetDir() / "particles")) {
        const auto doc = nlohmann::json::parse(readFile(entry.path()), nullptr, false);
        if (doc.is_object() && doc.contains("texture") && doc["texture"].is_string()) {
            names.insert(doc["texture"].get<std::string>());
        }
    }
    return names;
}

// Path relative to assets/ to the reason it is kept.
std::map<std::string, std::string> allowList()
{
    std::map<std::string, std::string> entries;
    std::istringstream in(readFile(assetDir() / "unreferenced.txt"));
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const auto sep = line.find(" -- ");
        entries[line.substr(0, sep)] = sep == std::string::npos ? "" : line.substr(sep + 4);
    }
    return entries;
}

// Each screen is one source pair named after its class; until all exist, some assets are
// legitimately not asked for yet.
std::vector<std::string> missingScreens()
{
    static const std::vector<std::string> screens = {"MainMenu",        "GameStickBridge", "GameColorWheel",
                                                     "GameMoveFloor",   "GamePingPong",    "GameJumpWall",
                                                     "GameLayerResult", "ScoreRank",       "OptionCharacter",
                                                     "NewCharacter",    "OptionSetting",   "OptionNotification"};
    std::set<std::string> present;
    for (const auto& f : sourceFiles())
        present.insert(f.stem().string());
    std::vector<std::string> missing;
    for (const auto& s : screens) {
        if (!present.count(s)) missing.push_back(s);
    }
    return missing;
}

std::string relativeToAssets(const fs::path& p)
{
    return fs::relative(p, fs::weakly_canonical(assetDir())).generic_string();
}

} // namespace

TEST(AssetFiles, EveryNameTheSourcesAskForIsInTheAssets)
{
    const auto names = namesInSources();
    ASSERT_FALSE(names.empty()) << "the source scan found no asset names at all";
    for (const auto& [name, file] : names) {
        EXPECT_FALSE(resolve(name).empty()) << name << " is named in " << file.string() << " but not in assets/";
    }
}

TEST(AssetFiles, EveryPictureTheTextsNameIsInTheAssets)
{
    for (const auto& lang : languages()) {
        const auto table = readStrings(lang);
        ASSERT_TRUE(table.count("MenuLogoBmp")) << lang;
        EXPECT_FALSE(resolve(table.at("MenuLogoBmp")).empty()) << lang << ": logo " << table.at("MenuLogoBmp");
    }
    for (const auto& name : namesInTexts())
        EXPECT_FALSE(resolve(name).empty()) << name;
}

TEST(AssetFiles, ParticleFilesCarryEveryValueTheEngineReads)
{
    const std::vector<std::string> numbers = {"maxParticles", "duration",          "life",    "lifeVariance",
                                              "startSize",    "startSizeVariance", "endSize", "endSizeVariance",
                                              "angle",        "angleVariance",     "speed",   "speedVariance",
                                              "startSpin",    "startSpinVariance", "endSpin", "endSpinVariance"};
    int files = 0;
    for (const auto& entry : fs::directory_iterator(assetDir() / "particles")) {
        ++files;
        SCOPED_TRACE(entry.path().filename().string());
        const auto doc = nlohmann::json::parse(readFile(entry.path()), nullptr, false);
        ASSERT_TRUE(doc.is_object()) << "not a JSON object";
        for (const auto& key : numbers)
            EXPECT_TRUE(doc.contains(key) && doc[key].is_number()) << key;
        ASSERT_TRUE(doc.contains("texture") && doc["texture"].is_string());
        EXPECT_FALSE(resolve(doc["texture"].get<std::string>()).empty()) << "texture " << doc["texture"];
        EXPECT_GT(doc.value("maxParticles", 0), 0);
        EXPECT_GT(doc.value("life", 0.0), 0.0);
        const double duration = doc.value("duration", 0.0);
        EXPECT_TRUE(duration > 0.0 || duration == -1.0) << "duration " << duration;
        for (const char* key : {"gravity", "positionVariance"}) {
            EXPECT_TRUE(doc.contains(key) && doc[key].is_array() && doc[key].size() == 2) << key;
        }
        for (const char* key : {"startColor", "startColorVariance", "endColor", "endColorVariance"}) {
            ASSERT_TRUE(doc.contains(key) && doc[key].is_array() && doc[key].size() == 4) << key;
            for (const auto& v : doc[key])
                EXPECT_TRUE(v.is_number() && v >= 0.0 && v <= 1.0) << key;
        }
        EXPECT_TRUE(doc.contains("additive") && doc["additive"].is_boolean());
    }
    EXPECT_GT(files, 0);
}

TEST(AssetFiles, AllowListEntriesExistAndGiveAReason)
{
    for (const auto& [path, reason] : allowList()) {
        EXPECT_TRUE(fs::exists(assetDir() / path)) << "listed but missing: " << path;
        EXPECT_FALSE(reason.empty()) << "no reason given for " << path;
    }
}

TEST(AssetFiles, NothingInTheAssetsIsLeftUnused)
{
    const auto missing = missingScreens();
    if (!missing.empty()) {
        std::string list;
        for (const auto& s : missing)
            list += " " + s;
        GTEST_SKIP() << "screens not written yet, so not every asset is asked for:" << list;
    }
    std::set<std::string> used;
    std::set<std::string> names = namesInTexts();
    for (const auto& n : particleTextures())
        names.insert(n);
    for (const auto& [n, file] : namesInSources())
        names.insert(n);
    for (const auto& n : names) {
        for (const auto& p : resolve(n))
            used.insert(relativeToAssets(p));
    }
    if (names.count("Localizable.strings")) {
        for (const auto& lang : languages())
            used.insert(lang + ".lproj/Localizable.strings");
    }
    for (const auto& [path, reason] : allowList())
        used.insert(path);
    for (const auto& entry : fs::recursive_directory_iterator(assetDir())) {
        if (!entry.is_regular_file()) continue;
        const auto rel = relativeToAssets(fs::weakly_canonical(entry.path()));
        EXPECT_TRUE(used.count(rel)) << rel << " is asked for by nothing; use it, delete it, or list it with a "
                                     << "reason in assets/unreferenced.txt";
    }
}

TEST(Pictures, EveryPictureDecodes)
{
    for (const auto& entry : fs::directory_iterator(assetDir() / "images")) {
        SDL_Surface* s = IMG_Load(entry.path().string().c_str());
        EXPECT_NE(s, nullptr) << entry.path().filename().string() << ": " << IMG_GetError();
        if (s) SDL_FreeSurface(s);
    }
}

namespace {

bool isRevealPicture(const std::string& name)
{
    const std::string suffix = "_reveal.png";
    return name.rfind("game_hero_", 0) == 0 && name.size() > suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

// Some pictures are drawn at their own pixel size somewhere (the hero grid shows locked heroes
// unscaled, the reveal grows its card from the picture's own size), so their size is part of the
// layout. The card pictures are drawn at a size of their own on every screen; they are stored at
// the largest of those on a 1440-wide phone (the ranking screen's buttons), and no larger.
TEST(Pictures, PicturesDrawnAtTheirOwnSizeHaveTheirDesignSize)
{
    struct Case {
        std::string prefix;
        int w, h;
    };
    const std::vector<Case> cases = {
        {"game_hero_", 128, 128},       {"menu_hero_", 176, 128},  {"option_sound_", 320, 320},
        {"option_reminder_", 320, 320}, {"option_rate", 320, 320}, {"option_more", 320, 320},
    };
    int matched = 0;
    for (const auto& entry : fs::directory_iterator(assetDir() / "images")) {
        const auto name = entry.path().filename().string();
        for (const auto& c : cases) {
            if (name.rfind(c.prefix, 0) != 0 || isRevealPicture(name)) continue;
            ++matched;
            SDL_Surface* s = IMG_Load(entry.path().string().c_str());
            ASSERT_NE(s, nullptr) << name;
            EXPECT_EQ(s->w, c.w) << name;
            EXPECT_EQ(s->h, c.h) << name;
            SDL_FreeSurface(s);
        }
    }
    EXPECT_GT(matched, 30);
}

// The reveal draws a hero 7.77 times its 128-unit card: 1118 pixels on a 1440-wide phone. Its
// reveal picture has that many pixels, so it is not drawn larger than it is there.
TEST(Pictures, RevealPicturesHaveThePixelsTheRevealDrawsOnA1440WidePhone)
{
    int reveals = 0;
    for (const auto& entry : fs::directory_iterator(assetDir() / "images")) {
        const auto name = entry.path().filename().string();
        if (!isRevealPicture(name)) continue;
        ++reveals;
        SDL_Surface* s = IMG_Load(entry.path().string().c_str());
        ASSERT_NE(s, nullptr) << name;
        EXPECT_GE(s->w, 1118) << name;
        EXPECT_EQ(s->w, s->h) << name;
        SDL_FreeSurface(s);
    }
    EXPECT_EQ(reveals, 24);
}

TEST(AssetFiles, ShippedAssetsStayUnderFifteenMegabytes)
{
    std::uintmax_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(assetDir())) {
        if (entry.is_regular_file()) total += entry.file_size();
    }
    EXPECT_LT(total, 15u * 1024u * 1024u);
}

// A hero's circle body is as wide as its picture and stands on the blocks, so the drawing must
// reach the picture's bottom edge: a transparent margin there shows as the hero floating above
// its block. Half-covered edge pixels count as drawn.
TEST(Pictures, EveryHeroReachesTheBottomOfItsPicture)
{
    constexpr int kDrawnAlpha = 128;
    int heroes = 0;
    for (const auto& entry : fs::directory_iterator(assetDir() / "images")) {
        const auto name = entry.path().filename().string();
        if (name.rfind("game_hero_", 0) != 0 || name == "game_hero_locked.png" || name == "game_hero_shadow.png")
            continue;
        ++heroes;
        SDL_Surface* loaded = IMG_Load(entry.path().string().c_str());
        ASSERT_NE(loaded, nullptr) << name;
        SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(s, nullptr) << name;
        int lowest = -1;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x)
                if (static_cast<const uint8_t*>(s->pixels)[y * s->pitch + x * 4 + 3] > kDrawnAlpha) lowest = y;
        EXPECT_EQ(lowest, s->h - 1) << name;
        SDL_FreeSurface(s);
    }
    EXPECT_EQ(heroes, 48) << "24 heroes, each also as its reveal picture";
}
