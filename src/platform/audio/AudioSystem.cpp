#include "platform/audio/AudioSystem.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace platform::audio {

struct Sound {
    Mix_Chunk* chunk = nullptr;
    bool looping = false;
};

namespace {

// The mixer is one per process: every AudioSystem shares it, its channels and
// the count of plays started on each channel (which tells a handle whether its
// channel has been reused).
std::recursive_mutex g_lock;
int g_openCount = 0;
std::vector<uint32_t> g_plays;

// Frames per mixing buffer: about 93 ms at 44.1 kHz, so the mixer wakes some
// 11 times a second, and an effect still starts within one frame of the card
// games' 10 frames a second.
constexpr int kMixFrames = 4096;

bool openDevice()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, kMixFrames) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

bool openMixer(int channels)
{
    if (g_openCount == 0) {
        // No device here (a server, a test under Xvfb): the dummy driver mixes into nothing.
        if (!openDevice()) {
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
            if (!openDevice())
                return false;
        }
        Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    }
    ++g_openCount;
    if (static_cast<int>(g_plays.size()) < channels) {
        Mix_AllocateChannels(channels);
        g_plays.resize(static_cast<size_t>(channels), 0);
    }
    return true;
}

void closeMixer()
{
    if (g_openCount == 0 || --g_openCount > 0)
        return;
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_plays.clear();
}

}

AudioSystem::~AudioSystem()
{
    release();
}

bool AudioSystem::init(int channels)
{
    std::lock_guard guard(g_lock);
    release();
    m_open = openMixer(std::max(1, channels));
    return m_open;
}

void AudioSystem::release()
{
    std::lock_guard guard(g_lock);
    for (Sound* s : m_sounds) {
        Mix_FreeChunk(s->chunk); // halts the channels playing it
        delete s;
    }
    m_sounds.clear();
    if (m_open)
        closeMixer();
    m_open = false;
}

std::string AudioSystem::driverName()
{
    std::lock_guard guard(g_lock);
    const char* name = g_openCount > 0 ? SDL_GetCurrentAudioDriver() : nullptr;
    return name ? name : "";
}

Sound* AudioSystem::createSound(const void* data, size_t length)
{
    std::lock_guard guard(g_lock);
    if (!m_open || !data || length == 0 || length > 0x7FFFFFFF)
        return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(length));
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk)
        return nullptr;
    auto* sound = new Sound{chunk, false};
    m_sounds.push_back(sound);
    return sound;
}

void AudioSystem::releaseSound(Sound* sound)
{
    std::lock_guard guard(g_lock);
    auto it = std::find(m_sounds.begin(), m_sounds.end(), sound);
    if (it == m_sounds.end())
        return;
    Mix_FreeChunk(sound->chunk);
    delete sound;
    m_sounds.erase(it);
}

void AudioSystem::setLooping(Sound* sound, bool looping)
{
    std::lock_guard guard(g_lock);
    if (sound)
        sound->looping = looping;
}

uint32_t AudioSystem::lengthMs(const Sound* sound) const
{
    std::lock_guard guard(g_lock);
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (!sound || !Mix_QuerySpec(&rate, &format, &channels) || rate <= 0)
        return 0;
    uint32_t frameBytes = static_cast<uint32_t>(channels) * (SDL_AUDIO_BITSIZE(format) / 8);
    return frameBytes ? static_cast<uint32_t>(uint64_t(sound->chunk->alen) / frameBytes * 1000 / rate) : 0;
}

AudioSystem::Channel AudioSystem::play(Sound* sound, bool paused)
{
    std::lock_guard guard(g_lock);
    if (!m_open || !sound || std::find(m_sounds.begin(), m_sounds.end(), sound) == m_sounds.end())
        return {};
    int index = Mix_PlayChannel(-1, sound->chunk, sound->looping ? -1 : 0);
    if (index < 0 || index >= static_cast<int>(g_plays.size()))
        return {};
    if (paused)
        Mix_Pause(index);
    Mix_Volume(index, MIX_MAX_VOLUME);
    return {index, ++g_plays[static_cast<size_t>(index)]};
}

bool AudioSystem::current(Channel channel) const
{
    return m_open && channel.index >= 0 && channel.index < static_cast<int>(g_plays.size())
           && g_plays[static_cast<size_t>(channel.index)] == channel.play;
}

void AudioSystem::setVolume(Channel channel, float volume)
{
    std::lock_guard guard(g_lock);
    if (current(channel) && !std::isnan(volume))
        Mix_Volume(channel.index, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

void AudioSystem::setPaused(Channel channel, bool paused)
{
    std::lock_guard guard(g_lock);
    if (!current(channel) || !Mix_Playing(channel.index))
        return;
    if (paused)
        Mix_Pause(channel.index);
    else
        Mix_Resume(channel.index);
}

void AudioSystem::stop(Channel channel)
{
    std::lock_guard guard(g_lock);
    if (current(channel))
        Mix_HaltChannel(channel.index);
}

bool AudioSystem::isPlaying(Channel channel) const
{
    std::lock_guard guard(g_lock);
    return current(channel) && Mix_Playing(channel.index);
}

bool AudioSystem::isPaused(Channel channel) const
{
    std::lock_guard guard(g_lock);
    return isPlaying(channel) && Mix_Paused(channel.index);
}

float AudioSystem::volume(Channel channel) const
{
    std::lock_guard guard(g_lock);
    if (!isPlaying(channel))
        return -1;
    return static_cast<float>(Mix_Volume(channel.index, -1)) / MIX_MAX_VOLUME;
}

}
