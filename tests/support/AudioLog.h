// What the audio player was asked to play, heard through its listener: counts of each request, the
// last files asked for and the sounds by file name. One log for the test program, listening from
// its first use; fixtures clear it in their set-up.
#pragma once

#include "engine/AudioPlayer.h"

#include <map>
#include <string>

namespace testsupport {

struct AudioCalls {
    int playMusic = 0;
    int stopMusic = 0;
    int playSound = 0;
    std::string lastSound;
    std::string lastMusic;
    // Sounds played, by file name.
    std::map<std::string, int> sounds;
};

class AudioLog {
public:
    AudioLog()
    {
        engine::AudioPlayer::instance()->setListener(
            [this](engine::AudioPlayer::Request request, const std::string& file) {
                switch (request) {
                case engine::AudioPlayer::Request::PlayMusic:
                    ++mCalls.playMusic;
                    mCalls.lastMusic = file;
                    break;
                case engine::AudioPlayer::Request::StopMusic:
                    ++mCalls.stopMusic;
                    break;
                case engine::AudioPlayer::Request::PlaySound:
                    ++mCalls.playSound;
                    mCalls.lastSound = file;
                    ++mCalls.sounds[file];
                    break;
                }
            });
    }
    ~AudioLog() { engine::AudioPlayer::instance()->setListener(nullptr); }
    AudioLog(const AudioLog&) = delete;
    AudioLog& operator=(const AudioLog&) = delete;

    const AudioCalls& calls() const { return mCalls; }
    void clear() { mCalls = AudioCalls(); }
    // Sounds played so far with this file name.
    int soundsPlayed(const std::string& file) const
    {
        const auto it = mCalls.sounds.find(file);
        return it == mCalls.sounds.end() ? 0 : it->second;
    }

private:
    AudioCalls mCalls;
};

// The test program's one audio log.
inline AudioLog& audioLog()
{
    static AudioLog log;
    return log;
}

} // namespace testsupport
