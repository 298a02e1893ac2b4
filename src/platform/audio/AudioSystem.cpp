#include "platform/audio/AudioSystem.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform::audio {

// The mixer's output format a chunk was decoded for.
struct OutputFormat {
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    bool operator==(const OutputFormat&) const = default;
};

struct Sound {
    std::vector<uint8_t> bytes; // the file, kept to decode again for another output format
    Mix_Chunk* chunk = nullptr;
    OutputFormat decodedFor;
    bool looping = false;
};

namespace {

using Clock = std::chrono::steady_clock;

// The mixer is one per process: every AudioSystem shares it, its channels and
// the count of plays started on each channel (which tells a handle whether its
// channel has been reused).
//
// The output device is open only while it is needed: an open device mixes
// (silence too) some 11 times a second, which is most of what a waiting
// program would cost. It opens at the first sound made or played and closes
// once nothing has played for the idle time; a closer thread that sleeps while
// the device is closed watches for that.
struct Mixer {
    std::recursive_mutex lock;
    std::condition_variable_any wake;
    int openCount = 0;
    std::vector<uint32_t> plays;
    bool deviceOpen = false;
    OutputFormat output;
    Clock::time_point lastBusy;
    uint32_t idleCloseMs = AudioSystem::kDefaultIdleCloseMs;
    std::thread closer;
    bool stopCloser = false;
};

// Never destroyed: the statics of other objects may release their sounds at exit.
Mixer& mixer()
{
    static Mixer* m = new Mixer;
    return *m;
}

// Frames per mixing buffer: about 93 ms at 44.1 kHz, so the mixer wakes some
// 11 times a second while open, and an effect still starts within one frame of
// the card games' 10 frames a second.
constexpr int kMixFrames = 4096;

bool openOutput()
{
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, kMixFrames) != 0)
        return false;
    Mixer& m = mixer();
    OutputFormat output;
    Mix_QuerySpec(&output.rate, &output.format, &output.channels);
    m.output = output;
    m.deviceOpen = true;
    m.lastBusy = Clock::now();
    Mix_AllocateChannels(static_cast<int>(m.plays.size()));
    m.wake.notify_all();
    return true;
}

// Opens the device when it is closed; false when it cannot be opened.
bool ensureDevice()
{
    Mixer& m = mixer();
    if (m.deviceOpen)
        return true;
    if (m.openCount == 0)
        return false;
    return openOutput();
}

void closeDevice()
{
    Mixer& m = mixer();
    if (!m.deviceOpen)
        return;
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    m.deviceOpen = false;
}

void closerMain()
{
    Mixer& m = mixer();
    std::unique_lock guard(m.lock);
    while (!m.stopCloser) {
        if (!m.deviceOpen) {
            m.wake.wait(guard);
            continue;
        }
        Clock::time_point now = Clock::now();
        // A paused play keeps its channel, and so the device.
        if (Mix_Playing(-1) > 0)
            m.lastBusy = now;
        Clock::duration idle = now - m.lastBusy, limit = std::chrono::milliseconds(m.idleCloseMs);
        if (idle >= limit) {
            closeDevice();
            continue;
        }
        m.wake.wait_for(guard, limit - idle);
    }
}

bool openSubsystem()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    if (!openOutput()) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

bool openMixer(int channels)
{
    Mixer& m = mixer();
    if (static_cast<int>(m.plays.size()) < channels)
        m.plays.resize(static_cast<size_t>(channels), 0);
    if (m.openCount == 0) {
        // No device here (a server, a test under Xvfb): the dummy driver mixes into nothing.
        if (!openSubsystem()) {
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
            if (!openSubsystem())
                return false;
        }
        Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
        m.stopCloser = false;
        m.closer = std::thread(closerMain);
    }
    ++m.openCount;
    if (m.deviceOpen)
        Mix_AllocateChannels(static_cast<int>(m.plays.size()));
    return true;
}

// The closer thread to join (outside the lock) when the last system closed.
std::thread closeMixer()
{
    Mixer& m = mixer();
    if (m.openCount == 0 || --m.openCount > 0)
        return {};
    closeDevice();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m.plays.clear();
    m.stopCloser = true;
    m.wake.notify_all();
    return std::move(m.closer);
}

// Decodes the sound for the device's current format; false when it cannot.
bool decode(Sound& sound)
{
    Mixer& m = mixer();
    if (sound.chunk && sound.decodedFor == m.output)
        return true;
    SDL_RWops* rw = SDL_RWFromConstMem(sound.bytes.data(), static_cast<int>(sound.bytes.size()));
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk)
        return false;
    if (sound.chunk)
        Mix_FreeChunk(sound.chunk);
    sound.chunk = chunk;
    sound.decodedFor = m.output;
    return true;
}

bool channelOk(int index)
{
    return mixer().deviceOpen && index >= 0 && index < static_cast<int>(mixer().plays.size());
}

}

AudioSystem::~AudioSystem()
{
    release();
}

bool AudioSystem::init(int channels)
{
    release();
    std::lock_guard guard(mixer().lock);
    m_open = openMixer(std::max(1, channels));
    return m_open;
}

void AudioSystem::release()
{
    std::thread closer;
    {
        std::lock_guard guard(mixer().lock);
        for (Sound* s : m_sounds) {
            if (s->chunk)
                Mix_FreeChunk(s->chunk); // halts the channels playing it
            delete s;
        }
        m_sounds.clear();
        if (m_open)
            closer = closeMixer();
        m_open = false;
    }
    if (closer.joinable())
        closer.join();
}

std::string AudioSystem::driverName()
{
    std::lock_guard guard(mixer().lock);
    const char* name = mixer().openCount > 0 ? SDL_GetCurrentAudioDriver() : nullptr;
    return name ? name : "";
}

bool AudioSystem::deviceOpen()
{
    std::lock_guard guard(mixer().lock);
    return mixer().deviceOpen;
}

void AudioSystem::setIdleCloseMs(uint32_t ms)
{
    std::lock_guard guard(mixer().lock);
    mixer().idleCloseMs = std::max<uint32_t>(ms, 1);
    mixer().wake.notify_all();
}

Sound* AudioSystem::createSound(const void* data, size_t length)
{
    std::lock_guard guard(mixer().lock);
    if (!m_open || !data || length == 0 || length > 0x7FFFFFFF || !ensureDevice())
        return nullptr;
    mixer().lastBusy = Clock::now();
    auto* sound = new Sound;
    const auto* bytes = static_cast<const uint8_t*>(data);
    sound->bytes.assign(bytes, bytes + length);
    if (!decode(*sound)) {
        delete sound;
        return nullptr;
    }
    m_sounds.push_back(sound);
    return sound;
}

void AudioSystem::releaseSound(Sound* sound)
{
    std::lock_guard guard(mixer().lock);
    auto it = std::find(m_sounds.begin(), m_sounds.end(), sound);
    if (it == m_sounds.end())
        return;
    if (sound->chunk)
        Mix_FreeChunk(sound->chunk);
    delete sound;
    m_sounds.erase(it);
}

void AudioSystem::setLooping(Sound* sound, bool looping)
{
    std::lock_guard guard(mixer().lock);
    if (sound)
        sound->looping = looping;
}

uint32_t AudioSystem::lengthMs(const Sound* sound) const
{
    std::lock_guard guard(mixer().lock);
    if (!sound || !sound->chunk)
        return 0;
    const OutputFormat& output = sound->decodedFor;
    uint32_t frameBytes = static_cast<uint32_t>(output.channels) * (SDL_AUDIO_BITSIZE(output.format) / 8);
    if (output.rate <= 0 || frameBytes == 0)
        return 0;
    return static_cast<uint32_t>(uint64_t(sound->chunk->alen) / frameBytes * 1000 / static_cast<uint32_t>(output.rate));
}

AudioSystem::Channel AudioSystem::play(Sound* sound, bool paused)
{
    std::lock_guard guard(mixer().lock);
    if (!m_open || !sound || std::find(m_sounds.begin(), m_sounds.end(), sound) == m_sounds.end())
        return {};
    if (!ensureDevice() || !decode(*sound))
        return {};
    mixer().lastBusy = Clock::now();
    int index = Mix_PlayChannel(-1, sound->chunk, sound->looping ? -1 : 0);
    if (!channelOk(index))
        return {};
    if (paused)
        Mix_Pause(index);
    Mix_Volume(index, MIX_MAX_VOLUME);
    return {index, ++mixer().plays[static_cast<size_t>(index)]};
}

bool AudioSystem::current(Channel channel) const
{
    return m_open && channelOk(channel.index) && mixer().plays[static_cast<size_t>(channel.index)] == channel.play;
}

void AudioSystem::setVolume(Channel channel, float volume)
{
    std::lock_guard guard(mixer().lock);
    if (current(channel) && !std::isnan(volume))
        Mix_Volume(channel.index, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

void AudioSystem::setPaused(Channel channel, bool paused)
{
    std::lock_guard guard(mixer().lock);
    if (!current(channel) || !Mix_Playing(channel.index))
        return;
    if (paused)
        Mix_Pause(channel.index);
    else
        Mix_Resume(channel.index);
}

void AudioSystem::stop(Channel channel)
{
    std::lock_guard guard(mixer().lock);
    if (current(channel))
        Mix_HaltChannel(channel.index);
}

bool AudioSystem::isPlaying(Channel channel) const
{
    std::lock_guard guard(mixer().lock);
    return current(channel) && Mix_Playing(channel.index);
}

bool AudioSystem::isPaused(Channel channel) const
{
    std::lock_guard guard(mixer().lock);
    return isPlaying(channel) && Mix_Paused(channel.index);
}

float AudioSystem::volume(Channel channel) const
{
    std::lock_guard guard(mixer().lock);
    if (!isPlaying(channel))
        return -1;
    return static_cast<float>(Mix_Volume(channel.index, -1)) / MIX_MAX_VOLUME;
}

}
