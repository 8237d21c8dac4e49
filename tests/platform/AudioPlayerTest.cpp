/*
 * Drives the audio player through real SDL_mixer channels on generated WAV files, then checks what
 * each channel holds, the logged lines and the recorded calls. The player, the file search list
 * and the call log are shared by the whole process, so the fixture clears or restores them around
 * each test. Sounds are found by name through a scratch directory put on the search list before
 * the first play. The test signal is a linear ramp, which lets a resampled copy be predicted by
 * arithmetic instead of compared with stored audio.
 */
#include "PlatformTestSupport.h"
#include "support/AudioLog.h"

#include "engine/AudioPlayer.h"
#include "engine/Files.h"

#include <SDL_mixer.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>

using engine::AudioPlayer;
using engine::Files;
using platform_test::LogCapture;
using platform_test::ScratchDir;
using platform_test::writeFile;

namespace {

constexpr int kRate = 44100;
constexpr int kRampStep = 4;

// Writes the lowest byte first, as WAV fields need on any host: 44100 (0xAC44) in 2 bytes becomes
// 44 AC. `bytes` must not exceed 4, the width of `value`.
void putLE(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// A 16-bit stereo WAV whose left channel rises by kRampStep each frame and whose right channel
// falls, so that a resampled copy can be checked sample by sample.
std::string rampWav(int frames)
{
    std::string data;
    for (int i = 0; i < frames; ++i) {
        // Narrowing to 16 bits first gives the two's complement pattern, so -4 is stored as FC FF.
        // Values beyond the 16-bit range wrap: 4000 frames peak at 15996 and stay a true ramp,
        // while a full second of frames does not, so only the short file suits sample checks.
        putLE(data, static_cast<uint16_t>(static_cast<int16_t>(i * kRampStep)), 2);
        putLE(data, static_cast<uint16_t>(static_cast<int16_t>(-i * kRampStep)), 2);
    }
    std::string wav = "RIFF";
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36.
    putLE(wav, static_cast<uint32_t>(36 + data.size()), 4);
    wav += "WAVEfmt ";
    putLE(wav, 16, 4);
    putLE(wav, 1, 2); // PCM
    putLE(wav, 2, 2); // stereo
    putLE(wav, kRate, 4);
    // Bytes per second: two channels of two bytes make a 4-byte frame, which is also the block
    // size written next.
    putLE(wav, kRate * 4, 4);
    putLE(wav, 4, 2);
    putLE(wav, 16, 2);
    wav += "data";
    putLE(wav, static_cast<uint32_t>(data.size()), 4);
    return wav + data;
}

// `abuf` counts bytes and the channels are interleaved: frame 10 of channel 1 is sample 21, at
// byte 42. There is no bounds check, so `frame` must stay below alen / 4.
int16_t sampleAt(const Mix_Chunk* chunk, size_t frame, int channel)
{
    int16_t s = 0;
    std::memcpy(&s, chunk->abuf + (frame * 2 + static_cast<size_t>(channel)) * sizeof(int16_t), sizeof s);
    return s;
}

class Audio : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must be set before the device is first opened. A driver already chosen in the
        // environment is kept.
        if (!getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
        mSavedPaths = Files::instance()->searchDirs();
        writeFile(mDir / "ramp.wav", rampWav(kFrames));
        writeFile(mDir / "music.wav", rampWav(kRate));
        writeFile(mDir / "broken.wav", "RIFF not really a wave file");
        Files::instance()->addSearchDir(mDir.path());
        testsupport::audioLog().clear();
    }
    void TearDown() override
    {
        // Closed here because the player outlives the fixture, whose scratch files go away after
        // this.
        audio()->close();
        testsupport::audioLog().clear();
        Files::instance()->setSearchDirs(mSavedPaths);
    }
    static AudioPlayer* audio() { return AudioPlayer::instance(); }

    static constexpr int kFrames = 4000;
    ScratchDir mDir;
    std::vector<std::string> mSavedPaths;
};

TEST_F(Audio, MusicLoopsStopsAndPlaysAgain)
{
    audio()->playMusic("music.wav");
    EXPECT_TRUE(audio()->isMusicPlaying());
    audio()->stopMusic(false);
    EXPECT_FALSE(audio()->isMusicPlaying());
    audio()->playMusic("music.wav");
    EXPECT_TRUE(audio()->isMusicPlaying());
    audio()->stopMusic(true);
    EXPECT_FALSE(audio()->isMusicPlaying());

    EXPECT_EQ(testsupport::audioLog().calls().playMusic, 2);
    EXPECT_EQ(testsupport::audioLog().calls().stopMusic, 2);
    EXPECT_EQ(testsupport::audioLog().calls().lastMusic, "music.wav");

    audio()->close();
    audio()->playMusic("music.wav");
    EXPECT_TRUE(audio()->isMusicPlaying()) << "audio opens again after end()";
}

TEST_F(Audio, EffectsPlayAtTheirPitchPanAndGain)
{
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    // Loading opens the device, so the mixer can be queried; a result of 1 means it is open
    // exactly once. The format checks matter because any conversion on load would change the
    // lengths and samples expected below.
    audio()->loadSound("ramp.wav");
    ASSERT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 1);
    ASSERT_EQ(frequency, kRate);
    ASSERT_EQ(format, AUDIO_S16SYS);
    ASSERT_EQ(channels, 2);

    const int plain = audio()->playSound("ramp.wav");
    ASSERT_GE(plain, 0);
    const Mix_Chunk* original = Mix_GetChunk(plain);
    ASSERT_EQ(original->alen, static_cast<Uint32>(kFrames * 4));

    struct Case {
        float pitch;
        float pan;
        float gain;
        size_t frames; // length of what plays
        int volume;    // channel volume, 0-128
    };
    // A copy has floor(3999 / pitch) + 1 frames, since it may not read past source frame 3999:
    // pitch 0.5 gives 7999, not 8000, and 1.5 gives 2666 + 1 = 2667. Volume is gain times 128, so
    // 0.25 gives 32.
    const Case cases[] = {
        {1.0f, 0.0f, 1.0f, kFrames, 128},      {2.0f, -1.0f, 0.5f, 2000, 64},      {0.5f, 1.0f, 0.25f, 7999, 32},
        {1.5f, 0.3f, 0.0f, 2667, 0},           {1.004f, 0.0f, 1.0f, kFrames, 128}, // rounds to normal pitch
        {10.0f, 0.0f, 2.0f, kFrames / 4, 128},                                     // clamped to 4x and full gain
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pitch);
        const int id = audio()->playSound("ramp.wav", false, c.pitch, c.pan, c.gain);
        ASSERT_GE(id, 0);
        const Mix_Chunk* played = Mix_GetChunk(id);
        EXPECT_EQ(played->alen, c.frames * 4);
        EXPECT_EQ(Mix_Volume(id, -1), c.volume);
        if (c.frames == static_cast<size_t>(kFrames)) {
            EXPECT_EQ(played, original) << "normal pitch plays the cached chunk";
        }

        // The ramp stays a ramp: frame i of the copy is frame i * pitch of the original.
        const double pitch = std::clamp(c.pitch, 0.25f, 4.0f);
        for (size_t i = 0; i < c.frames; i += 97) {
            // Pitch counts in hundredths, so 1.004 is expected to act as 1. At pitch 1.5, frame 97
            // falls on source frame 145.5 and must be interpolated to 582; the step of 4 keeps
            // such half frames whole.
            const long expected = std::lround(static_cast<double>(i) * std::round(pitch * 100) / 100 * kRampStep);
            ASSERT_EQ(sampleAt(played, i, 0), expected) << "frame " << i;
            ASSERT_EQ(sampleAt(played, i, 1), -expected) << "frame " << i;
        }
    }
    EXPECT_EQ(Mix_GetChunk(audio()->playSound("ramp.wav", false, 2.0f)),
              Mix_GetChunk(audio()->playSound("ramp.wav", false, 2.0f)))
        << "one resampled copy per pitch";
    // One plain play, six cases and two repeats; the preload is not counted as a play.
    EXPECT_EQ(testsupport::audioLog().calls().playSound, 9);
    EXPECT_EQ(testsupport::audioLog().calls().lastSound, "ramp.wav");
}

TEST_F(Audio, ManyEffectsAtOnceEachGetAChannel)
{
    std::set<int> ids;
    // Looping sounds never end, so a repeated id would mean that two of them shared a channel.
    for (int i = 0; i < 20; ++i)
        ids.insert(audio()->playSound("ramp.wav", true));
    EXPECT_EQ(ids.size(), 20u);
    // A failed play returns -1, which would sort first, so checking the smallest id covers them
    // all.
    EXPECT_GE(*ids.begin(), 0);
}

// More effects at once than the mixer has channels, as a headless run that steps faster than the
// sound plays makes: each new effect still plays, taking the oldest effect's channel, looping
// sounds keep theirs, and the full mixer is logged once.
TEST_F(Audio, AFullMixerGivesTheOldestEffectsChannelToTheNewOneAndSaysSoOnce)
{
    LogCapture log;
    const int looping = audio()->playSound("ramp.wav", true);
    ASSERT_GE(looping, 0);
    std::set<int> channels;
    // A second long, so none ends while the loop runs.
    for (int i = 0; i < 300; ++i) {
        const int channel = audio()->playSound("music.wav");
        EXPECT_GE(channel, 0) << "effect " << i;
        EXPECT_NE(channel, looping) << "effect " << i << " took the looping sound's channel";
        channels.insert(channel);
    }
    EXPECT_EQ(Mix_Playing(looping), 1);
    EXPECT_EQ(channels.size(), 63u) << "every channel but the looping one";
    // 63 effects fill the mixer beside the loop; the other 237 have to take a channel over, yet
    // add no further line.
    EXPECT_EQ(log.count("Audio: all 64 channels are playing"), 1);
    EXPECT_EQ(log.count("no free channel"), 0);
}

TEST_F(Audio, MissingOrBrokenFilesAreLoggedAndCounted)
{
    LogCapture log;
    struct Case {
        const char* file;
    };
    for (const Case& c : {Case{"no-such-effect.wav"}, Case{"broken.wav"}}) {
        EXPECT_EQ(audio()->playSound(c.file), -1) << c.file;
        EXPECT_TRUE(log.contains(c.file)) << c.file;
    }
    audio()->loadSound("no-such-preload.wav");
    EXPECT_TRUE(log.contains("no-such-preload.wav"));

    // The broken file exists, so it tests failed decoding, where the other name tests a failed
    // search.
    for (const char* file : {"no-such-music.ogg", "broken.wav"}) {
        audio()->playMusic(file);
        EXPECT_FALSE(audio()->isMusicPlaying()) << file;
    }
    EXPECT_TRUE(log.contains("no-such-music.ogg"));
    audio()->stopMusic(true);

    // Failed requests count too, as does stopping when nothing plays, but the preload adds nothing
    // to the plays.
    EXPECT_EQ(testsupport::audioLog().calls().playSound, 2);
    EXPECT_EQ(testsupport::audioLog().calls().playMusic, 2);
    EXPECT_EQ(testsupport::audioLog().calls().stopMusic, 1);
    EXPECT_EQ(testsupport::audioLog().calls().lastSound, "broken.wav");
    EXPECT_EQ(testsupport::audioLog().calls().lastMusic, "broken.wav");
}

// Where an effect was found is remembered only while the search paths stay as they were, and a
// name not found is looked for again at its next play.
TEST_F(Audio, EffectsAreLookedForAgainWhenTheSearchPathsChangeOrTheyWereMissing)
{
    LogCapture log;
    EXPECT_GE(audio()->playSound("ramp.wav"), 0);

    ScratchDir front;
    writeFile(front / "ramp.wav", "RIFF not really a wave file");
    std::vector<std::string> dirs = Files::instance()->searchDirs();
    // Earlier directories win, so the same name now leads to the broken file although a good copy
    // was already played.
    dirs.insert(dirs.begin(), front.path());
    Files::instance()->setSearchDirs(dirs);
    EXPECT_EQ(audio()->playSound("ramp.wav"), -1) << "the broken file in front is the one found now";
    EXPECT_TRUE(log.contains(front / "ramp.wav"));

    EXPECT_EQ(audio()->playSound("later.wav"), -1);
    // The search list stays unchanged here, so a remembered miss would make the next play fail.
    writeFile(mDir / "later.wav", rampWav(kFrames));
    EXPECT_GE(audio()->playSound("later.wav"), 0);
}

TEST_F(Audio, FallsBackToASilentDriverWhenTheDeviceFails)
{
    // A fresh process, so the audio device has not been opened yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style starts the test binary again, so set-up runs in the child as well and
    // the driver name it chose has to be overwritten before the first play. The child exits with 0
    // only if music plays, the effect got a channel and the log mentions the dummy driver.
    EXPECT_EXIT(
        {
            setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
            LogCapture log;
            audio()->playMusic("music.wav");
            const int id = audio()->playSound("ramp.wav");
            const bool ok = audio()->isMusicPlaying() && id >= 0 && log.contains("dummy");
            audio()->close();
            std::filesystem::remove_all(mDir.path()); // _exit skips the destructor
            _exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
