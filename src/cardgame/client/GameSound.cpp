#include "cardgame/client/GameSound.h"

#include "foundation/core/CzByteStream.h"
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
    std::array<std::vector<uint8_t>, kSlots> data;
};

GameSound::GameSound() : m_impl(std::make_unique<Impl>()) {}
GameSound::~GameSound() = default;

const char* GameSound::fileOf(uint32_t index) { return index < kSlots ? kFiles[index] : nullptr; }

void GameSound::load()
{
    IuPackageMgr* packages = getPackageMgr();
    if (packages)
        packages->init(NzFoundation::CzString(u"./datafiles"), NzFoundation::CzString(u"zrr"));
    for (uint32_t i = 0; i < kSlots; ++i) {
        if (!kFiles[i] || !packages)
            continue;
        NzFoundation::CzByteStream stream(100);
        if (!packages->getData(NzFoundation::CzString(kFiles[i]), stream))
            continue;
        m_impl->data[i].assign(stream.data(), stream.data() + stream.size());
    }
}

bool GameSound::isLoaded(uint32_t index) const { return index < kSlots && !m_impl->data[index].empty(); }

void GameSound::play(uint32_t index)
{
    if (!isLoaded(index))
        return;
}

}
