// The simple audio player: one looping background track and one-shot effects.
// With no sound device it falls back to SDL's dummy driver: every call works and plays silently.
#pragma once

#include <functional>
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
    // Decodes these effects on the work queue's shared workers, so their first play costs the main
    // thread nothing.
    void preloadSounds(const std::vector<std::string>& files);

    // What the player is asked to do, as its listener hears it.
    enum class Request { PlayMusic, StopMusic, PlaySound };
    using Listener = std::function<void(Request request, const std::string& file)>;
    // Hears every playMusic, stopMusic and playSound call as it is made, with its file ("" for
    // stopMusic), whether or not a device plays it. For tests and the driver; set it on the main
    // thread, which makes the calls. nullptr removes it.
    void setListener(Listener listener);
    // The background's pause: the sound device closes (nothing plays, and the mixer's thread stops
    // waking), keeping the decoded effects and where the music was; resumeDevice opens it again and
    // plays the music on from there. Calls made meanwhile play nothing.
    void pauseDevice();
    void resumeDevice();
    bool isDevicePaused();
    // Closes the audio device.
    void close();
    // The program's end: every sound stops and no more effects are decoded, but the device is left
    // open for the process's end to take. Closing it waits for two of its buffers to drain (about
    // 50 ms) and for its thread, which nobody hears or needs at exit.
    void stopForExit();
};

} // namespace engine
