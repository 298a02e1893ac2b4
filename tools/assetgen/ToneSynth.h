#pragma once
// Short synthesised sounds as wave files: one or more tones played one after
// another, each a sine, square or noise burst sliding from one pitch to another
// and fading as it goes.

#include <cstdint>
#include <vector>

namespace assetgen {

enum class Waveform { Sine, Square, Noise };

struct Tone {
    float startHz = 440;
    float endHz = 440;
    uint32_t durationMs = 100;
    Waveform waveform = Waveform::Sine;
    // How much of the loudness is gone by the tone's end (0 none, 1 all).
    float fade = 0.5f;
};

inline constexpr uint32_t kWaveRate = 22050;

// A RIFF wave file: 16-bit mono PCM at the rate given.
std::vector<uint8_t> synthesizeWave(const std::vector<Tone>& tones, uint32_t rate = kWaveRate);

}
