// Decoding pictures from files and bytes, refusing bad and oversized ones, and the texture cache.
#include "RenderTestSupport.h"
#include "support/JpegBomb.h"

#include "engine/Image.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"

#include <climits>
#include <fstream>
#include <string>
#include <vector>

using namespace engine;
using namespace rendertest;

// Drives picture decoding and the shared texture cache with pictures written to a scratch
// directory or built byte by byte. Good input must give the expected sizes and colours, while bad
// input must give a null result and a log line naming the picture. The decoding tests call Image
// directly; the later ones go through TextureCache, checking identity, reference counts, eviction,
// name lookup and background preloading. The cache, the file lookup and the director are
// process-wide instances, so a test that changes the search directories puts them back, and tests
// clear the captured log before checking for a new message.
TEST_F(RenderTest, PicturesDecodeFromFilesAndBytesWithTheirPixels)
{
    // The four colours go to the quarters of the picture. The checks below rely on the first being
    // the top left (red) and the last the bottom right (yellow).
    const std::string path = writeQuadrantPicture("decode.png", 8, 6, kRed, kGreen, kBlue, kYellow);
    Ptr<Image> fromFile = Image::load("decode.png");
    ASSERT_TRUE(fromFile);
    const std::vector<unsigned char> bytes = readBytes(path);
    Ptr<Image> fromBytes = Image::decode(bytes.data(), bytes.size());
    ASSERT_TRUE(fromBytes);
    for (Image* image : {fromFile.get(), fromBytes.get()}) {
        EXPECT_EQ(image->width(), 8);
        EXPECT_EQ(image->height(), 6);
        const uint8_t* topLeft = image->pixels();
        // The last pixel of an 8 x 6 picture is row 5, column 7. Rows are stepped by pitch(),
        // which may be larger than 8 * 4 bytes, and columns by the 4 bytes of one pixel.
        const uint8_t* bottomRight = image->pixels() + 5 * image->pitch() + 7 * 4;
        // The bytes are widened to int so that a failure prints numbers instead of characters.
        EXPECT_EQ((std::vector<int>{topLeft[0], topLeft[1], topLeft[2], topLeft[3]}),
                  (std::vector<int>{255, 0, 0, 255}));
        EXPECT_EQ((std::vector<int>{bottomRight[0], bottomRight[1], bottomRight[2]}), (std::vector<int>{255, 255, 0}));
    }
}

TEST_F(RenderTest, JpegPicturesDecodeThroughTheirOwnDecoder)
{
    Ptr<Image> source = Image::load(writeQuadrantPicture("source.png", 16, 8, kRed, kRed, kRed, kRed));
    ASSERT_TRUE(source);
    const std::string jpeg = scratchDir() + "photo.jpg";
    ASSERT_TRUE(source->save(jpeg));
    const std::vector<unsigned char> bytes = readBytes(jpeg);
    Ptr<Image> decoded = Image::decode(bytes.data(), bytes.size(), "photo.jpg");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width(), 16);
    EXPECT_EQ(decoded->height(), 8);
    // JPEG is lossy, so the red channel is only required to be high, not exactly 255.
    EXPECT_GT(decoded->pixels()[0], 200) << "red stays red";
}

TEST_F(RenderTest, BadPicturesAreLoggedAndGiveNothing)
{
    // A valid PNG serves as the base for the oversized, truncated and chunk cases, so each of
    // those differs from a good file in one chosen way.
    const std::vector<unsigned char> good = readBytes(writeQuadrantPicture("small.png", 4, 4, kRed, kRed, kRed, kRed));
    // The same PNG whose header claims 5000 x 5000 pixels.
    std::vector<unsigned char> huge = good;
    const unsigned char dims[8] = {0, 0, 0x13, 0x88, 0, 0, 0x13, 0x88};
    // In a PNG, 8 signature bytes, a 4-byte chunk length and the 4-byte chunk type come before the
    // width, hence offset 16. Width and height are 4 bytes each, big-endian: 0x1388 is 5000. The
    // header's checksum is left as it was, yet the case below expects a refusal by size.
    std::copy(dims, dims + 8, huge.begin() + 16);
    const std::vector<unsigned char> truncated(good.begin(), good.begin() + good.size() / 2);
    const std::vector<unsigned char> garbage = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'};
    // A JPEG start with a frame header of 65535 x 65535.
    const std::vector<unsigned char> hugeJpeg = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0xFF, 0xFF, 0xFF, 0xFF,
                                                 0x03, 0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01};

    // The 33-byte start of a PNG of 4294967295 x 4294967295 pixels: its pixel count overflows
    // a signed 64-bit product.
    const std::vector<unsigned char> maxPng = {0x89, 'P',  'N', 'G', '\r', '\n', 0x1a, '\n', 0,    0,    0,
                                               13,   'I',  'H', 'D', 'R',  0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                               0xFF, 0xFF, 8,   6,   0,    0,    0,    0x5B, 0x8A, 0x49, 0x2E};
    // A small PNG whose pixel data chunk claims 385 MB that are not there (the decoder waited for
    // them for ever).
    std::vector<unsigned char> chunkPastEnd = good;
    // 33 is 8 signature bytes plus 25 for the header chunk: length 4, type 4, data 13, checksum 4.
    // What follows is therefore read as the start of the next chunk.
    chunkPastEnd.resize(33); // the signature and the header chunk
    // The first four bytes are the big-endian length 0x17000277, which is 385,876,599. The letters
    // are cast to int because the elements of a braced list in a range-for must share one type.
    for (int c : {0x17, 0x00, 0x02, 0x77, int('I'), int('D'), int('A'), int('T')})
        chunkPastEnd.push_back(static_cast<unsigned char>(c));
    // 64 filler bytes give the chunk some data, so the whole input is 33 + 8 + 64 = 105 bytes, far
    // short of the claimed length.
    chunkPastEnd.resize(chunkPastEnd.size() + 64, 0x11);
    // Formats the image library would have guessed and decoded: a GIF and a BMP announcing
    // enormous pictures, an XCF asking for terabytes, an SVG.
    auto bytesOf = [](const std::string& text) { return std::vector<unsigned char>(text.begin(), text.end()); };
    const std::vector<unsigned char> gif = {'G',  'I',  'F', '8',  '9',  'a',  0xFF, 0xFF, 0xFF, 0xFF, 0xF0, 0,    0,
                                            0,    0,    0,   255,  255,  255,  ',',  0,    0,    0,    0,    0xFF, 0xFF,
                                            0xFF, 0xFF, 0,   0x02, 0x0c, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                            0xFF, 0,    ';', 0,    0,    0,    0,    0,    0,    0,    0,    0};
    std::vector<unsigned char> bmp = {'B', 'M', 54, 0,    0,    0, 0, 0,    0,    0,    54,   0, 0, 0,  40,
                                      0,   0,   0,  0x60, 0xEA, 0, 0, 0xA0, 0x15, 0xFF, 0xFF, 1, 0, 24, 0};
    // Zeros fill the header up to its 54 bytes, and no pixel rows follow it.
    bmp.resize(54, 0);
    // The text has 13 characters. The explicit length of 14 takes in the terminating NUL as well,
    // which building from the literal alone would drop.
    std::vector<unsigned char> xcf = bytesOf(std::string("gimp xcf file", 14));
    xcf.insert(xcf.end(), {0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0});
    const std::vector<unsigned char> svg =
        bytesOf(R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><rect width="9"/></svg>)");

    // Each case points at a vector declared above, so those vectors must outlive the loop. The
    // logged text is matched as a part of the log; for the truncated and garbage inputs just the
    // name is required, so the wording of the decoder's own error is left open.
    struct Case {
        const char* name;
        const std::vector<unsigned char>* bytes;
        const char* logged;
    } cases[] = {
        {"oversized.png", &huge, "refusing oversized.png"},
        {"oversized.jpg", &hugeJpeg, "refusing oversized.jpg"},
        {"max.png", &maxPng, "refusing max.png: 4294967295x4294967295"},
        {"chunk-past-end.png", &chunkPastEnd, "chunk-past-end.png: a chunk runs past the end"},
        {"truncated.png", &truncated, "truncated.png"},
        {"garbage.bin", &garbage, "garbage.bin"},
        {"huge.gif", &gif, "huge.gif: only PNG and JPEG"},
        {"huge.bmp", &bmp, "huge.bmp: only PNG and JPEG"},
        {"huge.xcf", &xcf, "huge.xcf: only PNG and JPEG"},
        {"icon.svg", &svg, "icon.svg: only PNG and JPEG"},
    };
    for (const Case& c : cases) {
        // Without this, a message from an earlier case could satisfy the check for this one.
        mLog.clear();
        EXPECT_FALSE(Image::decode(c.bytes->data(), c.bytes->size(), c.name)) << c.name;
        EXPECT_TRUE(logMentions(c.logged)) << c.name;
    }
    mLog.clear();
    // A null pointer with a size of zero must give null instead of being read.
    EXPECT_FALSE(Image::decode(nullptr, 0, "nothing"));
    EXPECT_FALSE(Sprite::create("no-such-picture.png"));
    EXPECT_TRUE(logMentions("no-such-picture.png"));
    // A failed add must return null and also leave no entry under its key, or a later find would
    // report a picture that does not exist.
    EXPECT_FALSE(TextureCache::instance()->add(garbage.data(), garbage.size(), "download:1"));
    EXPECT_FALSE(TextureCache::instance()->find("download:1"));
}

// A progressive JPEG decodes up to the scan limit; one scan more is refused before decoding, as is
// the bomb's shape of thousands of repeated scans (far under any body limit). A picture past the
// caller's own pixel limit is refused though the general one would take it.
TEST_F(RenderTest, JpegsOfTooManyScansAndPicturesPastTheCallersSizeAreRefused)
{
    // logged is checked only for cases that must fail, so those that decode leave it empty.
    struct Case {
        const char* name;
        std::string bytes;
        long long maxPixels;
        bool decodes;
        const char* logged;
    };
    // 600 x 500 is 300,000 pixels: over the 512 * 512 = 262,144 that one case passes as its own
    // limit, but accepted under kMaxPixels. The same bytes are used for both cases, so the limit
    // alone decides the outcome.
    Ptr<Image> wide = Image::create(600, 500);
    ASSERT_TRUE(wide);
    ASSERT_TRUE(wide->save(scratchDir() + "wide.png"));
    const std::vector<unsigned char> widePng = readBytes(scratchDir() + "wide.png");
    const std::string wideBytes(widePng.begin(), widePng.end());
    // The expected messages spell out 100, while the inputs are built from kMaxJpegScans. Changing
    // that constant means changing these texts too.
    const Case cases[] = {
        {"progressive.jpg", testsupport::progressiveJpeg(), Image::kMaxPixels, true, ""},
        {"at_limit.jpg", testsupport::jpegWithScans(Image::kMaxJpegScans), Image::kMaxPixels, true, ""},
        {"past_limit.jpg", testsupport::jpegWithScans(Image::kMaxJpegScans + 1), Image::kMaxPixels, false,
         "refusing past_limit.jpg: more than 100 scans"},
        {"bomb.jpg", testsupport::jpegWithScans(20000), Image::kMaxPixels, false,
         "refusing bomb.jpg: more than 100 scans"},
        {"wide.png", wideBytes, Image::kMaxPixels, true, ""},
        {"wide_icon.png", wideBytes, 512 * 512, false, "refusing wide_icon.png: 600x500 pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mLog.clear();
        Ptr<Image> image =
            Image::decode(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), c.name, c.maxPixels);
        EXPECT_EQ(image != nullptr, c.decodes);
        if (!c.decodes) {
            EXPECT_TRUE(logMentions(c.logged));
        }
        // The width of 16 belongs to the generated JPEGs; the accepted PNG is 600 wide and is left
        // out here.
        if (image && std::string(c.name).ends_with(".jpg")) {
            EXPECT_EQ(image->width(), 16);
        }
    }
}

// Pictures that did not come from a file are kept up to a bound: past it the oldest is let go and
// lives on only where it is still held; the game's files are kept whatever comes.
TEST_F(RenderTest, TextureCacheKeepsOnlyTheLastFewPicturesThatCameFromElsewhere)
{
    TextureCache* cache = TextureCache::instance();
    // Added before the others, this is the oldest entry, so it would be the first to go if
    // pictures from files counted towards the bound.
    Ptr<Texture> file = cache->add(writeQuadrantPicture("kept.png", 4, 4, kRed, kRed, kRed, kRed));
    ASSERT_TRUE(file);
    const std::vector<unsigned char> bytes = readBytes(writeQuadrantPicture("icon.png", 8, 8, kRed, kRed, kRed, kRed));
    // Holding every texture keeps evicted ones alive, so that their reference counts can be read
    // afterwards.
    std::vector<Ptr<Texture>> held;
    // Twelve must stay above kMaxOutsidePictures, or nothing would be evicted and the test would
    // prove little.
    for (int card = 0; card < 12; ++card) {
        const std::string key = "https://example.org/icon" + std::to_string(card) + ".png";
        held.push_back(cache->add(bytes.data(), bytes.size(), key));
        ASSERT_TRUE(held.back());
        EXPECT_LE(cache->outsidePictureCount(), TextureCache::kMaxOutsidePictures);
    }
    EXPECT_EQ(cache->outsidePictureCount(), TextureCache::kMaxOutsidePictures);
    for (int card = 0; card < 12; ++card) {
        SCOPED_TRACE(card);
        // The newest ones stay: with a bound of 8, for example, cards 4 to 11 would be kept and 0
        // to 3 let go. The cast keeps the subtraction in signed int, to match card.
        const bool kept = card >= 12 - static_cast<int>(TextureCache::kMaxOutsidePictures);
        EXPECT_EQ(cache->find("https://example.org/icon" + std::to_string(card) + ".png") != nullptr, kept);
        // A kept texture has two holders, the cache and held. The pointer returned by find in the
        // line above is a temporary, already released when this count is read.
        EXPECT_EQ(held[card]->refCount(), kept ? 2 : 1) << "only this test holds what the cache let go";
    }
    EXPECT_EQ(cache->find("kept.png").get(), file.get());
    // Card 11 was added last and so is still cached, which is why removing it lowers the count by
    // exactly one.
    cache->remove("https://example.org/icon11.png");
    EXPECT_EQ(cache->outsidePictureCount(), TextureCache::kMaxOutsidePictures - 1);
    cache->clear();
    EXPECT_EQ(cache->outsidePictureCount(), 0u);
}

TEST_F(RenderTest, TextureCacheSharesOnePicturePerFileAndForgetsOnRequest)
{
    const std::string path = writeQuadrantPicture("cached.png", 4, 4, kRed, kGreen, kBlue, kYellow);
    TextureCache* cache = TextureCache::instance();
    Ptr<Texture> first = cache->add("cached.png");
    ASSERT_TRUE(first);
    EXPECT_EQ(cache->add("cached.png").get(), first.get());
    EXPECT_EQ(cache->add(path).get(), first.get()) << "a full path names the same picture";
    EXPECT_EQ(Sprite::create("cached.png")->texture(), first.get());

    cache->remove("cached.png");
    EXPECT_FALSE(cache->find("cached.png"));
    Ptr<Texture> reloaded = cache->add("cached.png");
    // first is still held here, so its address cannot be reused and differing pointers really mean
    // a new texture.
    EXPECT_NE(reloaded.get(), first.get());

    const std::vector<unsigned char> bytes = readBytes(path);
    // For a picture given as bytes the key is just a label to find it by; nothing is fetched.
    Ptr<Texture> downloaded = cache->add(bytes.data(), bytes.size(), "https://example.org/icon.png");
    ASSERT_TRUE(downloaded);
    EXPECT_EQ(cache->find("https://example.org/icon.png").get(), downloaded.get());
    EXPECT_EQ(downloaded->pixelWidth(), 4);

    // A search directory put in front now holds a picture of that name: the name finds it, not
    // the one uploaded before.
    const std::string front = scratchDir() + "front/";
    std::filesystem::create_directories(front);
    // The new picture is 8 wide against the cached one's 4, so the width tells which file was
    // used. Overwriting is allowed because copy_file would otherwise fail on a copy that already
    // exists.
    std::filesystem::copy_file(writeQuadrantPicture("wide.png", 8, 2, kRed, kRed, kRed, kRed), front + "cached.png",
                               std::filesystem::copy_options::overwrite_existing);
    Files::instance()->addSearchDir(front, true);
    Ptr<Texture> fromFront = cache->add("cached.png");
    // The lambda is called on the spot to build the current list without the front directory. This
    // happens before the assertion below, because a failed ASSERT_TRUE leaves the test at once and
    // the extra directory would stay in the shared Files instance.
    Files::instance()->setSearchDirs([&] {
        std::vector<std::string> dirs = Files::instance()->searchDirs();
        std::erase(dirs, front);
        return dirs;
    }());
    ASSERT_TRUE(fromFront);
    EXPECT_EQ(fromFront->pixelWidth(), 8);
    // Getting reloaded back shows that both pictures stayed cached side by side, so an entry has
    // to be told apart by the file a name resolves to and not by the bare name.
    EXPECT_EQ(cache->add("cached.png").get(), reloaded.get())
        << "with the front directory gone, the first picture again";

    cache->clear();
    EXPECT_FALSE(cache->find("cached.png"));
    EXPECT_FALSE(cache->find("https://example.org/icon.png"));
}

TEST_F(RenderTest, PictureNamesThatCannotBeFilesAreRefusedAtOnce)
{
    // The file must really exist: otherwise the name with a NUL inside it would fail merely
    // because nothing was found.
    writeQuadrantPicture("named.png", 4, 4, kRed, kRed, kRed, kRed);
    runScene();
    engine::TextureCache::instance()->preload({"named.png"}); // a worker that may be idle or decoding
    // The names with a NUL need explicit lengths, since a std::string built from the literal alone
    // stops at the first NUL. The counts are 1 + 9 = 10 and 9 + 1 + 5 = 15. PATH_MAX includes the
    // terminating NUL, so a name of that many characters is already too long.
    const struct {
        std::string name;
        const char* why;
    } cases[] = {
        {"", "the empty name, which is also what an idle preload worker decodes"},
        {std::string("\0named.png", 10), "a NUL byte first: the system would read an empty name"},
        {std::string("named.png\0.evil", 15), "a NUL byte inside: the system would open named.png"},
        {std::string(PATH_MAX, 'a'), "longer than any path"},
    };
    for (const auto& c : cases) {
        mLog.clear();
        EXPECT_FALSE(Files::isFileName(c.name)) << c.why;
        EXPECT_EQ(Files::instance()->resolve(c.name), "") << c.why;
        EXPECT_FALSE(TextureCache::instance()->add(c.name)) << c.why;
        EXPECT_TRUE(logMentions("refusing a picture name")) << c.why;
    }
    // Loading the real name last shows that the refusals left the cache usable.
    EXPECT_TRUE(TextureCache::instance()->add("named.png")) << "the real name still loads";
}

TEST_F(RenderTest, PicturesAskedForBeforeTheirBackgroundDecodeStillShowAndABrokenOneLogs)
{
    runScene();
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) {
        const std::string name = "preload_" + std::to_string(i) + ".png";
        // Each picture has its own size, 16 x 8 up to 27 x 19, so a result handed out under the
        // wrong name shows up in the size checks.
        writeQuadrantPicture(name, 16 + i, 8 + i, kRed, kGreen, kBlue, kYellow);
        names.push_back(name);
    }
    {
        // The inner scope closes the stream, so the bytes are written out before preload can open
        // the file.
        std::ofstream broken(scratchDir() + "preload_broken.png", std::ios::binary | std::ios::trunc);
        // The PNG signature is genuine and only what follows it is not, so the picture looks like
        // a PNG from its first bytes and has to fail later, in decoding.
        broken << "\x89PNG\r\n\x1a\n this is not a picture";
    }
    names.push_back("preload_broken.png");
    engine::TextureCache* cache = engine::TextureCache::instance();
    cache->preload(names);

    // Asked for at once, in any order: each is taken from the worker, waited for, or decoded now.
    for (int i = 11; i >= 0; --i) {
        // Asking in reverse order makes the first request the one for the last good picture
        // queued, which the worker is least likely to have reached.
        engine::Ptr<engine::Texture> t = cache->add(names[static_cast<size_t>(i)]);
        ASSERT_TRUE(t) << names[static_cast<size_t>(i)];
        EXPECT_EQ(t->pixelWidth(), 16 + i);
        EXPECT_EQ(t->pixelHeight(), 8 + i);
    }
    // A broken picture has to end as null with a log line, whether the worker or this call decodes
    // it.
    EXPECT_FALSE(cache->add("preload_broken.png"));
    EXPECT_TRUE(logMentions("preload_broken.png"));

    // What is left goes up a few a frame until nothing is pending.
    for (int frame = 0; frame < 120 && cache->pendingPreloads() > 0; ++frame)
        engine::Director::instance()->advance(1.0f / 60);
    // The loop above gives up after 120 frames, so a preload that never finishes fails here
    // instead of hanging the test.
    EXPECT_EQ(cache->pendingPreloads(), 0u);
}

TEST_F(RenderTest, PreloadedPicturesAreUploadedAFewAFrameWithoutBeingAskedFor)
{
    runScene();
    std::vector<std::string> names;
    for (int i = 0; i < 9; ++i) {
        names.push_back("later_" + std::to_string(i) + ".png");
        writeQuadrantPicture(names.back(), 10, 10, kRed, kGreen, kBlue, kYellow);
    }
    engine::TextureCache* cache = engine::TextureCache::instance();
    cache->preload(names);
    // With at least 1 ms of waiting in each turn, 600 turns give the worker 0.6 seconds or more of
    // real time; the 1/60 passed to advance is a step of game time.
    for (int frame = 0; frame < 600 && cache->pendingPreloads() > 0; ++frame) {
        engine::Director::instance()->advance(1.0f / 60);
        SDL_Delay(1); // let the worker decode
    }
    // find looks up without loading, as the cache tests above show after a remove, so a hit here
    // can only come from the preload.
    for (const std::string& name : names)
        EXPECT_TRUE(cache->find(name)) << name << " was not uploaded";
}
