#include "cardgame/client/GameSound.h"

#include "foundation/core/CzByteStream.h"
#include "platform/audio/AudioSystem.h"
#include "toolkit/IuPackageMgr.h"

#include <array>

namespace cardgame {

namespace {
constexpr const char* kFiles[GameSound::kSlots] = {
    "lordsound/drawCard.wav", "lordsound/discard.wav", nullptr, "lordsound/rocket.wav", "lordsound/timeout.wav",
    "lordsound/tl1.wav", "lordsound/tl2.wav", "lordsound/tl3.wav", "lordsound/tl4.wav", "lordsound/tl5.wav",
    "lordsound/mistake.wav"};
}

struct GameSound::Impl {
    platform::audio::AudioSystem system;
    std::array<platform::audio::Sound*, kSlots> sounds{};
};

GameSound::GameSound() : m_impl(std::make_unique<Impl>()) {}
GameSound::~GameSound() = default;

const char* GameSound::fileOf(uint32_t index) { return index < kSlots ? kFiles[index] : nullptr; }

void GameSound::load()
{
    m_impl->system.release();
    m_impl->sounds.fill(nullptr);
    m_impl->system.init(platform::audio::AudioSystem::kDefaultChannels);
    IuPackageMgr* packages = getPackageMgr();
    if (packages)
        packages->init(NzFoundation::CzString(u"./datafiles"), NzFoundation::CzString(u"zrr"));
    for (uint32_t i = 0; i < kSlots; ++i) {
        if (!kFiles[i] || !packages)
            continue;
        NzFoundation::CzByteStream stream(100);
        if (!packages->getData(NzFoundation::CzString(kFiles[i]), stream))
            continue;
        platform::audio::Sound* sound = m_impl->system.createSound(stream.data(), stream.size());
        if (!sound)
            continue;
        m_impl->system.setLooping(sound, false);
        m_impl->sounds[i] = sound;
    }
}

bool GameSound::isLoaded(uint32_t index) const { return index < kSlots && m_impl->sounds[index] != nullptr; }

void GameSound::play(uint32_t index)
{
    if (!isLoaded(index))
        return;
    platform::audio::AudioSystem::Channel channel = m_impl->system.play(m_impl->sounds[index]);
    m_impl->system.setVolume(channel, 1.0f);
}

}
