// The audio player on SDL2_mixer. The device opens on the first call that needs it; with no sound
// device the player falls back to SDL's dummy driver, so the game runs the same (silently) on a server
// or in tests. If even that fails every call still counts and returns quietly.
//
// Effects are cached per file. Pitch is done by resampling the cached effect (linear interpolation of
// its 16-bit samples) once per distinct pitch, rounded to hundredths so the cache stays small.
// Called from the main thread only.
//
// Channels grow from the mixer's eight up to kMaxChannels as effects overlap. When all of them are
// playing (a headless run steps a minute of play in a second, so its effects do not end while new
// ones start) a new effect takes the channel of the oldest one-shot effect rather than being
// dropped; looping sounds keep theirs. The first time the mixer is full is logged, once.
#include "engine/AudioPlayer.h"

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/WorkQueue.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

namespace {

constexpr int kFrequency = 44100;
constexpr int kChunkSize = 1024;
constexpr int kMaxChannels = 64;
// Channel groups: one-shot effects may give way to a new effect, looping sounds do not.
constexpr int kOneShotGroup = 1;
constexpr int kLoopGroup = 2;
constexpr float kMinPitch = 0.25f;
constexpr float kMaxPitch = 4.0f;
constexpr int kPitchSteps = 100; // pitch is cached in steps of 1/kPitchSteps

// Paused: closed while the game is in the background, with the effects kept for the same device
// when it opens again.
enum class DeviceState { Closed, Open, Paused, Unavailable };

// An effect resampled to another pitch; the mixer chunk points into `samples`.
struct PitchedEffect {
    std::vector<Sint16> samples;
    Mix_Chunk* chunk = nullptr;
};

struct AudioState {
    DeviceState device = DeviceState::Closed;
    bool loggedDeviceFailure = false;
    bool loggedFullMixer = false;
    int channelsPerFrame = 2;
    Uint16 format = AUDIO_S16SYS;

    int frequency = kFrequency;

    Mix_Music* music = nullptr;
    std::string musicPath;
    bool musicLoops = true;
    double musicResumesAt = -1; // while paused: where the music playing then goes on, in seconds

    std::unordered_map<std::string, Mix_Chunk*> effects; // by full path
    std::mutex effectsMutex;                             // the effect cache is also filled by the preloading task
    // Effects waiting to be preloaded, one a task on the work queue's shared workers, and whether
    // one is being decoded now (close waits for it), under preloadMutex.
    std::mutex preloadMutex;
    std::condition_variable preloadChanged;
    std::deque<std::string> preloadQueue;
    bool preloadPosted = false;
    bool preloading = false;
    std::map<std::pair<std::string, int>, PitchedEffect> pitchedEffects; // by full path and pitch step

    AudioPlayer::Listener listener;
};

// Never destroyed: the mixer may still play a cached chunk while the process exits, and the
// cache stays reachable for the leak checker instead of being dropped by a static destructor.
AudioState& state()
{
    static AudioState& s = *new AudioState;
    return s;
}

void tellListener(AudioPlayer::Request request, const std::string& file)
{
    if (const AudioPlayer::Listener& listener = state().listener) listener(request, file);
}

bool openMixer()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, 2, kChunkSize) == 0) return true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

bool openMixerOnDummyDriver()
{
    // The override priority beats an SDL_AUDIODRIVER variable naming a driver that just failed.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    const bool opened = openMixer();
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    return opened;
}

bool ensureOpen()
{
    AudioState& s = state();
    if (s.device == DeviceState::Open) return true;
    if (s.device == DeviceState::Unavailable || s.device == DeviceState::Paused) return false;

    bool opened = openMixer();
    if (!opened) {
        if (!s.loggedDeviceFailure)
            logDetail("Audio: no sound device (%s); playing silently on the dummy driver", SDL_GetError());
        opened = openMixerOnDummyDriver();
        if (!opened && !s.loggedDeviceFailure)
            log("Audio: the dummy audio driver failed too (%s); audio is off", SDL_GetError());
        s.loggedDeviceFailure = true;
    }
    if (!opened) {
        s.device = DeviceState::Unavailable;
        return false;
    }
    int channels = 0;
    Mix_QuerySpec(&s.frequency, &s.format, &channels);
    s.channelsPerFrame = std::max(channels, 1);
    s.device = DeviceState::Open;
    return true;
}

// Frees the decoded effects and their pitched copies (samples in the device's format).
void freeEffects(AudioState& s)
{
    for (auto& [key, effect] : s.pitchedEffects)
        Mix_FreeChunk(effect.chunk);
    s.pitchedEffects.clear();
    std::lock_guard lock(s.effectsMutex);
    for (auto& [path, chunk] : s.effects)
        Mix_FreeChunk(chunk);
    s.effects.clear();
}

// The decoded effect of a full path, decoded now if no one has yet. Decoding happens outside the
// cache's lock, so the main thread never waits for the preloading task's other effects.
Mix_Chunk* cachedEffectAt(const std::string& fullPath)
{
    AudioState& s = state();
    {
        std::lock_guard lock(s.effectsMutex);
        if (const auto it = s.effects.find(fullPath); it != s.effects.end()) return it->second;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(fullPath.c_str());
    if (!chunk) {
        log("Audio: cannot load effect %s: %s", fullPath.c_str(), Mix_GetError());
        return nullptr;
    }
    std::lock_guard lock(s.effectsMutex);
    const auto [it, added] = s.effects.emplace(fullPath, chunk);
    if (!added) Mix_FreeChunk(chunk); // decoded twice at once: keep the first
    return it->second;
}

// Decodes the effect at the front of the preload queue, then posts itself again while effects
// wait: one effect a task, one after another.
void preloadNext()
{
    AudioState& s = state();
    std::unique_lock lock(s.preloadMutex);
    if (!s.preloadQueue.empty()) {
        const std::string path = std::move(s.preloadQueue.front());
        s.preloadQueue.pop_front();
        s.preloading = true;
        lock.unlock();
        cachedEffectAt(path);
        lock.lock();
        s.preloading = false;
    }
    const bool more = !s.preloadQueue.empty();
    s.preloadPosted = more;
    s.preloadChanged.notify_all();
    lock.unlock();
    if (more) WorkQueue::instance()->postShared(preloadNext);
}

Mix_Chunk* cachedEffect(const std::string& file, std::string& fullPath)
{
    // An effect is played many times a game: where its file is, is remembered rather than
    // searched for at each play.
    fullPath = Files::instance()->resolveRemembered(file);
    if (fullPath.empty()) {
        log("Audio: effect file not found: %s", file.c_str());
        return nullptr;
    }
    return cachedEffectAt(fullPath);
}

// Plays `source` at `pitch` times its speed by linear interpolation between neighbouring frames.
std::vector<Sint16> resampled(const Mix_Chunk& source, int channels, double pitch)
{
    const size_t frameBytes = sizeof(Sint16) * static_cast<size_t>(channels);
    const size_t inFrames = source.alen / frameBytes;
    if (inFrames == 0) return {};
    std::vector<Sint16> in(inFrames * static_cast<size_t>(channels));
    std::memcpy(in.data(), source.abuf, in.size() * sizeof(Sint16));

    const size_t outFrames = static_cast<size_t>(static_cast<double>(inFrames - 1) / pitch) + 1;
    std::vector<Sint16> out(outFrames * static_cast<size_t>(channels));
    for (size_t i = 0; i < outFrames; ++i) {
        const double position = static_cast<double>(i) * pitch;
        const size_t first = std::min(static_cast<size_t>(position), inFrames - 1);
        const size_t second = std::min(first + 1, inFrames - 1);
        const double t = position - static_cast<double>(first);
        for (int c = 0; c < channels; ++c) {
            const double a = in[first * static_cast<size_t>(channels) + static_cast<size_t>(c)];
            const double b = in[second * static_cast<size_t>(channels) + static_cast<size_t>(c)];
            out[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                static_cast<Sint16>(std::lround(a + (b - a) * t));
        }
    }
    return out;
}

Mix_Chunk* pitchedEffect(const std::string& fullPath, Mix_Chunk* chunk, float pitch)
{
    AudioState& s = state();
    if (!std::isfinite(pitch) || pitch <= 0.0f) {
        log("Audio: pitch %g for %s is not positive; playing at normal pitch", pitch, fullPath.c_str());
        return chunk;
    }
    const int step = static_cast<int>(std::lround(std::clamp(pitch, kMinPitch, kMaxPitch) * kPitchSteps));
    if (step == kPitchSteps) return chunk;
    if (s.format != AUDIO_S16SYS) return chunk; // only 16-bit output is resampled; we ask for it on open

    const auto key = std::make_pair(fullPath, step);
    if (const auto it = s.pitchedEffects.find(key); it != s.pitchedEffects.end()) return it->second.chunk;

    PitchedEffect effect;
    effect.samples = resampled(*chunk, s.channelsPerFrame, static_cast<double>(step) / kPitchSteps);
    if (effect.samples.empty()) return chunk;
    // The buffer outlives the chunk: both are freed together, the chunk first.
    effect.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(effect.samples.data()),
                                     static_cast<Uint32>(effect.samples.size() * sizeof(Sint16)));
    if (!effect.chunk) {
        log("Audio: cannot make the pitched copy of %s: %s", fullPath.c_str(), Mix_GetError());
        return chunk;
    }
    return s.pitchedEffects.emplace(key, std::move(effect)).first->second.chunk;
}

int playOnFreeChannel(Mix_Chunk* chunk, int loops, const std::string& file)
{
    int channel = Mix_PlayChannel(-1, chunk, loops);
    // All channels busy: allocate more, up to a bound, rather than drop the effect.
    while (channel < 0) {
        const int allocated = Mix_AllocateChannels(-1);
        if (allocated >= kMaxChannels) break;
        Mix_AllocateChannels(std::min(allocated * 2, kMaxChannels));
        channel = Mix_PlayChannel(-1, chunk, loops);
    }
    if (channel < 0) {
        AudioState& s = state();
        const int oldest = Mix_GroupOldest(kOneShotGroup);
        if (!s.loggedFullMixer) {
            s.loggedFullMixer = true;
            if (oldest >= 0)
                log("Audio: all %d channels are playing; each new effect takes the oldest effect's channel",
                    kMaxChannels);
            else
                log("Audio: no free channel for %s: all %d play looping sounds", file.c_str(), kMaxChannels);
        }
        if (oldest < 0) return -1;
        Mix_HaltChannel(oldest);
        channel = Mix_PlayChannel(oldest, chunk, loops);
        if (channel < 0) return -1;
    }
    Mix_GroupChannel(channel, loops != 0 ? kLoopGroup : kOneShotGroup);
    return channel;
}

void setPanning(int channel, float pan)
{
    const float p = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
    const auto left = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f - p)));
    const auto right = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f + p)));
    // Full volume on both sides removes the effect, so a reused channel forgets an earlier pan.
    Mix_SetPanning(channel, left, right);
}

void setGain(int channel, float gain)
{
    const float g = std::isfinite(gain) ? std::clamp(gain, 0.0f, 1.0f) : 1.0f;
    Mix_Volume(channel, static_cast<int>(std::lround(g * MIX_MAX_VOLUME)));
}

void freeMusic(AudioState& s)
{
    if (s.music) Mix_FreeMusic(s.music);
    s.music = nullptr;
    s.musicPath.clear();
}

} // namespace

AudioPlayer* AudioPlayer::instance()
{
    static AudioPlayer instance;
    return &instance;
}

void AudioPlayer::playMusic(const std::string& file, bool loop)
{
    AudioState& s = state();
    tellListener(Request::PlayMusic, file);
    if (!ensureOpen()) return;

    const std::string fullPath = Files::instance()->resolve(file);
    if (fullPath.empty()) {
        log("Audio: music file not found: %s", file.c_str());
        return;
    }
    if (!s.music || s.musicPath != fullPath) {
        Mix_HaltMusic();
        freeMusic(s);
        s.music = Mix_LoadMUS(fullPath.c_str());
        if (!s.music) {
            log("Audio: cannot load music %s: %s", fullPath.c_str(), Mix_GetError());
            return;
        }
        s.musicPath = fullPath;
    }
    s.musicLoops = loop;
    if (Mix_PlayMusic(s.music, loop ? -1 : 1) != 0)
        log("Audio: cannot play music %s: %s", fullPath.c_str(), Mix_GetError());
}

void AudioPlayer::stopMusic(bool releaseData)
{
    AudioState& s = state();
    tellListener(Request::StopMusic, "");
    if (s.device == DeviceState::Paused) s.musicResumesAt = -1;
    if (s.device == DeviceState::Open) Mix_HaltMusic();
    if (releaseData && (s.device == DeviceState::Open || s.device == DeviceState::Paused)) freeMusic(s);
}

bool AudioPlayer::isMusicPlaying()
{
    return state().device == DeviceState::Open && Mix_PlayingMusic() != 0;
}

int AudioPlayer::playSound(const std::string& file, bool loop, float pitch, float pan, float gain)
{
    tellListener(Request::PlaySound, file);
    if (!ensureOpen()) return -1;

    std::string fullPath;
    Mix_Chunk* chunk = cachedEffect(file, fullPath);
    if (!chunk) return -1;
    chunk = pitchedEffect(fullPath, chunk, pitch);

    const int channel = playOnFreeChannel(chunk, loop ? -1 : 0, file);
    if (channel < 0) return -1;
    setGain(channel, gain);
    setPanning(channel, pan);
    return channel;
}

void AudioPlayer::loadSound(const std::string& file)
{
    if (!ensureOpen()) return;
    std::string fullPath;
    cachedEffect(file, fullPath);
}

void AudioPlayer::preloadSounds(const std::vector<std::string>& files)
{
    if (!ensureOpen()) return;
    std::vector<std::string> paths;
    for (const std::string& file : files)
        if (std::string path = Files::instance()->resolveRemembered(file); !path.empty())
            paths.push_back(std::move(path));
    AudioState& s = state();
    std::unique_lock lock(s.preloadMutex);
    for (std::string& path : paths)
        s.preloadQueue.push_back(std::move(path));
    if (s.preloadPosted || s.preloadQueue.empty()) return;
    s.preloadPosted = true;
    lock.unlock();
    WorkQueue::instance()->postShared(preloadNext);
}

void AudioPlayer::setListener(Listener listener)
{
    state().listener = std::move(listener);
}

// SDL's audio thread keeps waking for every buffer (about 43 times a second) also while its device
// is paused, so the background closes the device instead. The decoded effects stay: they are
// samples in the device's format, which the same device gives again.
void AudioPlayer::pauseDevice()
{
    AudioState& s = state();
    if (s.device != DeviceState::Open) return;
    s.musicResumesAt = s.music && Mix_PlayingMusic() ? std::max(0.0, Mix_GetMusicPosition(s.music)) : -1;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.device = DeviceState::Paused;
}

void AudioPlayer::resumeDevice()
{
    AudioState& s = state();
    if (s.device != DeviceState::Paused) return;
    const int frequency = s.frequency, channels = s.channelsPerFrame;
    const Uint16 format = s.format;
    s.device = DeviceState::Closed;
    if (!ensureOpen()) return;
    if (s.frequency != frequency || s.format != format || s.channelsPerFrame != channels) freeEffects(s);
    if (s.music && s.musicResumesAt >= 0) {
        if (Mix_PlayMusic(s.music, s.musicLoops ? -1 : 1) != 0 || Mix_SetMusicPosition(s.musicResumesAt) != 0)
            log("Audio: cannot play %s on after the background: %s", s.musicPath.c_str(), Mix_GetError());
    }
    s.musicResumesAt = -1;
}

bool AudioPlayer::isDevicePaused()
{
    return state().device == DeviceState::Paused;
}

void AudioPlayer::stopForExit()
{
    AudioState& s = state();
    {
        std::lock_guard lock(s.preloadMutex);
        s.preloadQueue.clear();
    }
    if (s.device != DeviceState::Open) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
}

void AudioPlayer::close()
{
    AudioState& s = state();
    {
        // What waits is not decoded; the effect being decoded is waited for.
        std::unique_lock lock(s.preloadMutex);
        s.preloadQueue.clear();
        s.preloadChanged.wait(lock, [&] { return !s.preloading; });
    }
    if (s.device == DeviceState::Open || s.device == DeviceState::Paused) {
        if (s.device == DeviceState::Open) {
            Mix_HaltChannel(-1);
            Mix_HaltMusic();
        }
        freeEffects(s);
        freeMusic(s);
        if (s.device == DeviceState::Open) {
            Mix_CloseAudio();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        Mix_Quit();
    }
    s.pitchedEffects.clear();
    {
        std::lock_guard lock(s.effectsMutex);
        s.effects.clear();
    }
    s.device = DeviceState::Closed;
    s.loggedFullMixer = false;
}

} // namespace engine
