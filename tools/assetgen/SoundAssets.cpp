#include "SoundAssets.h"

#include "ToneSynth.h"

#include <string>

namespace assetgen {

namespace {

struct Effect {
    const char* path;
    std::vector<Tone> tones;
};

std::vector<Effect> lordEffects()
{
    using W = Waveform;
    return {
        {"lordsound/drawCard.wav", {{0, 0, 30, W::Noise, 1.0f}, {1400, 1200, 25, W::Sine, 1.0f}}},
        {"lordsound/discard.wav", {{0, 0, 45, W::Noise, 0.9f}, {240, 170, 70, W::Sine, 1.0f}}},
        {"lordsound/rocket.wav", {{220, 1700, 550, W::Square, 0.3f}, {0, 0, 120, W::Noise, 1.0f}}},
        {"lordsound/timeout.wav", {{180, 170, 450, W::Square, 0.4f}}},
        // The last seconds of the clock: the fewer seconds left, the higher the tick.
        {"lordsound/tl1.wav", {{1320, 1320, 90, W::Sine, 0.8f}}},
        {"lordsound/tl2.wav", {{1175, 1175, 90, W::Sine, 0.8f}}},
        {"lordsound/tl3.wav", {{1047, 1047, 90, W::Sine, 0.8f}}},
        {"lordsound/tl4.wav", {{880, 880, 90, W::Sine, 0.8f}}},
        {"lordsound/tl5.wav", {{784, 784, 90, W::Sine, 0.8f}}},
        {"lordsound/mistake.wav", {{440, 440, 110, W::Square, 0.3f}, {330, 330, 160, W::Square, 0.6f}}},
    };
}

}

void addLordSounds(platform::storage::CompoundWriter& package)
{
    for (const Effect& e : lordEffects())
        package.addStream(e.path, synthesizeWave(e.tones));
}

}
