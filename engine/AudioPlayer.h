// The simple audio player: one looping background track and one-shot effects.
// With no sound device it falls back to SDL's dummy driver: every call works and plays silently.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace engine {

class AudioPlayer {
public:
    static AudioPlayer* instance();

    void playMusic(const std::string& file, bool loop = true);
    void stopMusic(bool releaseData = false);
    bool isMusicPlaying();
    // Plays an effect; pitch 1 is normal speed, pan -1 (left) to 1 (right), gain 0 to 1.
    // Returns an id for the playing effect, or -1.
    int playSound(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f, float gain = 1.0f);
    void loadSound(const std::string& file);
    // Decodes these effects on a worker thread, so their first play costs the main thread nothing.
    void preloadSounds(const std::vector<std::string>& files);

    // Counts of calls, so tests can check that a screen made none or some.
    struct Calls {
        int playMusic = 0;
        int stopMusic = 0;
        int playSound = 0;
        std::string lastSound;
        std::string lastMusic;
        // Effects played, by file name.
        std::map<std::string, int> effects;
    };
    const Calls& calls() const;
    void resetCalls();
    // Closes the audio device.
    void close();
};

} // namespace engine
