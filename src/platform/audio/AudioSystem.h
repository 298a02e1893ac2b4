#pragma once
// Sound effects and music on SDL2_mixer: sounds made from file bytes held in
// memory (WAV, MP3, OGG), played on free channels of one shared mixer (32 by
// default), each play looping or once, with its own volume, pause and stop.
// Where no audio device exists the mixer runs on SDL's dummy driver, so every
// call behaves the same and nothing is heard. The output device itself is open
// only while sounds are made or played: it closes after kDefaultIdleCloseMs
// without a play (an open device wakes its program ten times a second) and
// opens again at the next play, unseen by callers.
//
// A channel handle names one play: once its channel has been reused by a later
// play, calls with the old handle do nothing. Failures leave the caller silent
// and change nothing else. Safe to call from several threads.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::audio {

struct Sound;

class AudioSystem {
public:
    static constexpr int kDefaultChannels = 32;
    static constexpr uint32_t kDefaultIdleCloseMs = 3000;

    struct Channel {
        int index = -1;
        uint32_t play = 0;
        bool valid() const { return index >= 0; }
    };

    AudioSystem() = default;
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // Opens the mixer (a system already open is released first). False when
    // even the dummy driver could not be opened: every later call is silent.
    bool init(int channels = kDefaultChannels);
    // Stops this system's plays and frees its sounds.
    void release();
    bool isOpen() const { return m_open; }
    // The SDL audio driver in use ("dummy" where no device exists); empty when closed.
    static std::string driverName();
    // Whether the output device is open now (it closes when idle).
    static bool deviceOpen();
    // How long the device stays open after the last play ended.
    static void setIdleCloseMs(uint32_t ms);

    // A sound decoded from a whole file's bytes (copied); null when the system
    // is closed or the bytes are no sound it can read. Owned by this system
    // until releaseSound or release.
    Sound* createSound(const void* data, size_t length);
    void releaseSound(Sound* sound);
    // Looping applies to the plays started after the call.
    void setLooping(Sound* sound, bool looping);
    // Length of the decoded sound in milliseconds; 0 for none.
    uint32_t lengthMs(const Sound* sound) const;

    // Starts the sound on a free channel at full volume; an invalid handle
    // when there is no sound or every channel is busy.
    Channel play(Sound* sound, bool paused = false);
    // Volume from 0 (silent) to 1 (full).
    void setVolume(Channel channel, float volume);
    void setPaused(Channel channel, bool paused);
    void stop(Channel channel);
    bool isPlaying(Channel channel) const;
    bool isPaused(Channel channel) const;
    // 0..1; -1 for a handle whose play is over.
    float volume(Channel channel) const;

private:
    bool current(Channel channel) const;

    bool m_open = false;
    std::vector<Sound*> m_sounds;
};

}
