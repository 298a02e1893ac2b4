#include "SoundAssets.h"

#include "ToneSynth.h"

#include <string>

namespace assetgen {

namespace {

struct Effect {
    const char* name;
    std::vector<Tone> tones;
};

// The card tables' common effects, by file name.
std::vector<Effect> cardEffects()
{
    using W = Waveform;
    return {
        {"drawCard.wav", {{0, 0, 30, W::Noise, 1.0f}, {1400, 1200, 25, W::Sine, 1.0f}}},
        {"discard.wav", {{0, 0, 45, W::Noise, 0.9f}, {240, 170, 70, W::Sine, 1.0f}}},
        {"rocket.wav", {{220, 1700, 550, W::Square, 0.3f}, {0, 0, 120, W::Noise, 1.0f}}},
        {"timeout.wav", {{180, 170, 450, W::Square, 0.4f}}},
        // The last seconds of the clock: the fewer seconds left, the higher the tick.
        {"tl1.wav", {{1320, 1320, 90, W::Sine, 0.8f}}},
        {"tl2.wav", {{1175, 1175, 90, W::Sine, 0.8f}}},
        {"tl3.wav", {{1047, 1047, 90, W::Sine, 0.8f}}},
        {"tl4.wav", {{880, 880, 90, W::Sine, 0.8f}}},
        {"tl5.wav", {{784, 784, 90, W::Sine, 0.8f}}},
        {"mistake.wav", {{440, 440, 110, W::Square, 0.3f}, {330, 330, 160, W::Square, 0.6f}}},
    };
}

}

void addLordSounds(platform::storage::CompoundWriter& package)
{
    for (const Effect& e : cardEffects())
        package.addStream(std::string("lordsound/") + e.name, synthesizeWave(e.tones));
}

void addDealAndEndSounds(platform::storage::CompoundWriter& package, const std::string& folder)
{
    // The mixer reads a sound by its content, so these wave files keep the names the tables ask for.
    using W = Waveform;
    package.addStream(folder + "getcards.mp3", synthesizeWave({{0, 0, 40, W::Noise, 1.0f}, {600, 900, 120, W::Sine, 0.8f}}));
    package.addStream(folder + "gameend.mp3", synthesizeWave({{523, 523, 140, W::Sine, 0.3f}, {659, 659, 140, W::Sine, 0.3f},
                                                               {784, 784, 260, W::Sine, 0.8f}}));
}

void addLadderSounds(platform::storage::CompoundWriter& package)
{
    for (const Effect& e : cardEffects())
        package.addStream(std::string("Sound/") + e.name, synthesizeWave(e.tones));
    addDealAndEndSounds(package, "Sound/");
}

}
