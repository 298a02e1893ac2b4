/*
 * Turns a list of tones into the bytes of a complete wave file in memory. synthesizeWave has
 * appendTone add each tone's samples to one shared list, then writes the header, whose sizes
 * depend on the sample count, and the samples after it. The noise state starts from a fixed seed
 * and is carried from tone to tone, so equal input gives equal bytes while successive noise bursts
 * differ.
 */
#include "ToneSynth.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace assetgen {

namespace {

// Writes the low byte first, as RIFF requires on any machine, and drops bits above the sixteenth.
void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void putTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

void appendTone(std::vector<int16_t>& samples, const Tone& tone, uint32_t& noise, uint32_t rate)
{
    const double kPi = 3.14159265358979323846;
    uint32_t count = tone.durationMs * rate / 1000;
    // A few milliseconds of ramp at both ends keep the edges from clicking.
    uint32_t ramp = std::min<uint32_t>(count / 4, rate / 200);
    double phase = 0;
    for (uint32_t i = 0; i < count; ++i) {
        double t = count > 1 ? double(i) / (count - 1) : 0;
        double hz = tone.startHz + (tone.endHz - tone.startHz) * t;
        // The phase is summed sample by sample so that a sliding pitch bends smoothly; computing
        // it from the current pitch and time would give wrong frequencies during a slide.
        phase += 2 * kPi * hz / rate;
        double v;
        switch (tone.waveform) {
        case Waveform::Square:
            v = std::sin(phase) >= 0 ? 0.6 : -0.6;
            break;
        case Waveform::Noise:
            noise = noise * 1664525u + 1013904223u;
            // The upper 24 bits of the state become a value from -1 to just below 1. The tone's
            // pitch has no effect on noise.
            v = (double(noise >> 8) / double(1u << 24)) * 2 - 1;
            break;
        default:
            v = std::sin(phase);
        }
        double level = 1 - tone.fade * t;
        if (ramp > 0 && i < ramp)
            level *= double(i) / ramp;
        if (ramp > 0 && count - 1 - i < ramp)
            level *= double(count - 1 - i) / ramp;
        // The factor 0.7 leaves headroom: with a fade from 0 to 1, a sample stays within about
        // 22937 either way.
        samples.push_back(static_cast<int16_t>(std::lround(v * level * 0.7 * 32767)));
    }
}

}

std::vector<uint8_t> synthesizeWave(const std::vector<Tone>& tones, uint32_t rate)
{
    std::vector<int16_t> samples;
    uint32_t noise = 12345;
    for (const Tone& t : tones)
        appendTone(samples, t, noise, rate);
    uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    // The RIFF size leaves out the tag and the size field itself: 44 header bytes less 8 is 36.
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, rate);
    put32(out, rate * 2);
    put16(out, 2);
    put16(out, 16);
    putTag(out, "data");
    put32(out, dataBytes);
    for (int16_t s : samples)
        put16(out, static_cast<uint16_t>(s));
    return out;
}

}
