/*
 * Reads wave files from the resource packages into an audio system and plays them by index. The
 * file list and the sound list run in parallel, and a null sound marks a silent index, whether no
 * file was named, the data was not found or no sound could be made from it. Nothing is heard
 * before load, which may be called again because it starts over from a released system.
 */
#include "cardgame/client/GameSound.h"

#include "foundation/core/CzByteStream.h"
#include "platform/audio/AudioSystem.h"
#include "toolkit/IuPackageMgr.h"

#include <algorithm>

namespace cardgame {

namespace {
// The position in this table is the play index, so the null entry keeps the later sounds at their
// numbers.
constexpr const char* kFiles[GameSound::kSlots] = {
    "lordsound/drawCard.wav", "lordsound/discard.wav", nullptr, "lordsound/rocket.wav", "lordsound/timeout.wav",
    "lordsound/tl1.wav", "lordsound/tl2.wav", "lordsound/tl3.wav", "lordsound/tl4.wav", "lordsound/tl5.wav",
    "lordsound/mistake.wav"};
}

struct GameSound::Impl {
    platform::audio::AudioSystem system;
    std::vector<const char*> files;
    // These pointers come from system, so they must be cleared whenever it is released.
    std::vector<platform::audio::Sound*> sounds;
};

GameSound::GameSound() : GameSound(std::vector<const char*>(kFiles, kFiles + kSlots)) {}

GameSound::GameSound(std::vector<const char*> files) : m_impl(std::make_unique<Impl>())
{
    m_impl->files = std::move(files);
    m_impl->sounds.assign(m_impl->files.size(), nullptr);
}
GameSound::~GameSound() = default;

const char* GameSound::fileOf(uint32_t index) { return index < kSlots ? kFiles[index] : nullptr; }

void GameSound::load()
{
    m_impl->system.release();
    // Without this, a file that fails to load this time would leave its index pointing at a sound
    // of the released system.
    std::fill(m_impl->sounds.begin(), m_impl->sounds.end(), nullptr);
    m_impl->system.init(platform::audio::AudioSystem::kDefaultChannels);
    IuPackageMgr* packages = getPackageMgr();
    if (packages)
        packages->init(NzFoundation::CzString(u"./datafiles"), NzFoundation::CzString(u"zrr"));
    for (size_t i = 0; i < m_impl->files.size(); ++i) {
        if (!m_impl->files[i] || !packages)
            continue;
        NzFoundation::CzByteStream stream(100);
        if (!packages->getData(NzFoundation::CzString(m_impl->files[i]), stream))
            continue;
        platform::audio::Sound* sound = m_impl->system.createSound(stream.data(), stream.size());
        if (!sound)
            continue;
        m_impl->system.setLooping(sound, false);
        m_impl->sounds[i] = sound;
    }
}

bool GameSound::isLoaded(uint32_t index) const
{
    return index < m_impl->sounds.size() && m_impl->sounds[index] != nullptr;
}

void GameSound::play(uint32_t index)
{
    // This also checks the range, so the index below is valid.
    if (!isLoaded(index))
        return;
    platform::audio::AudioSystem::Channel channel = m_impl->system.play(m_impl->sounds[index]);
    m_impl->system.setVolume(channel, 1.0f);
}

}
