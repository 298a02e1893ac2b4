#include "MahjongSounds.h"

#include "ToneSynth.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace assetgen {

namespace {

using W = Waveform;

float semitones(float hz, float steps) { return hz * std::pow(2.0f, steps / 12.0f); }

// The calls are many (every code in three takes of ten voices): a telephone's
// rate keeps their package small and is plenty for their few kilohertz.
constexpr uint32_t kCallRate = 8000;

float voicePitch(bool male, uint8_t voice) { return (male ? 165.0f : 330.0f) * (1.0f + 0.07f * (voice - 1)); }

// A tile: a first syllable whose sound says the suit (dots round, characters
// hard, bamboo buzzing, honours sliding) and a second whose pitch says the
// number or the honour.
std::vector<Tone> tileCall(uint8_t code, float base)
{
    const uint8_t suit = code / 10, number = code % 10;
    const W suitWave[4] = {W::Sine, W::Square, W::Square, W::Sine};
    const float suitStep[4] = {0, 3, 7, 12};
    std::vector<Tone> tones;
    if (suit == 2)
        tones.push_back({0, 0, 25, W::Noise, 0.9f});
    const float first = semitones(base, suitStep[suit]);
    tones.push_back({first, suit == 3 ? semitones(first, -5) : first, 80, suitWave[suit], 0.3f});
    const float second = semitones(base, 2.0f * number);
    tones.push_back({second, semitones(second, -1), 110, W::Sine, 0.6f});
    return tones;
}

std::vector<Tone> claimCall(uint8_t code, float base)
{
    switch (code) {
    case 60: // peng: two sharp beats
        return {{semitones(base, 12), semitones(base, 12), 60, W::Square, 0.2f},
                {semitones(base, 14), semitones(base, 10), 90, W::Square, 0.5f}};
    case 61: // kong: three rising beats
        return {{semitones(base, 7), semitones(base, 7), 60, W::Square, 0.2f},
                {semitones(base, 12), semitones(base, 12), 60, W::Square, 0.2f},
                {semitones(base, 16), semitones(base, 19), 110, W::Square, 0.5f}};
    case 66: // concealed kong: three low beats
        return {{base, base, 60, W::Square, 0.2f},
                {semitones(base, -3), semitones(base, -3), 60, W::Square, 0.2f},
                {semitones(base, -5), semitones(base, -7), 110, W::Square, 0.5f}};
    case 65: // follow: a sliding call
        return {{semitones(base, 5), semitones(base, 12), 160, W::Sine, 0.4f}};
    default: { // the dealer's doubling choices 62-64: one, two or three climbing notes
        std::vector<Tone> tones;
        for (int i = 0; i <= code - 62; ++i)
            tones.push_back({semitones(base, 4.0f * i), semitones(base, 4.0f * i + 2), 80, W::Sine, 0.3f});
        return tones;
    }
    }
}

// A win: a rising fanfare whose last note and length tell which win.
std::vector<Tone> winCall(uint8_t code, float base)
{
    std::vector<Tone> tones{{semitones(base, 12), semitones(base, 12), 70, W::Square, 0.2f},
                            {semitones(base, 16), semitones(base, 16), 70, W::Square, 0.2f}};
    if (code == 99) {
        tones.push_back({semitones(base, 19), semitones(base, 31), 260, W::Square, 0.4f});
        return tones;
    }
    const uint8_t n = code - 100;
    tones.push_back({semitones(base, 19.0f + (n % 12)), semitones(base, 19.0f + (n % 12)), uint32_t(90 + 20 * (n / 12)),
                     n % 2 ? W::Sine : W::Square, 0.5f});
    return tones;
}

// A quick phrase: a short melody of its own.
std::vector<Tone> phraseCall(uint8_t phrase, float base)
{
    std::vector<Tone> tones;
    const int steps[4] = {int(phrase % 5), int(phrase % 3) + 4, 7 - int(phrase % 4), int(phrase % 6) * 2};
    for (int i = 0; i < 4; ++i)
        tones.push_back({semitones(base, float(steps[i])), semitones(base, float(steps[i] + (i == 3 ? -3 : 0))), 70,
                         i % 2 ? W::Square : W::Sine, 0.3f});
    return tones;
}

// Eight seconds of a calm pentatonic tune, looped by the client.
std::vector<uint8_t> backgroundTune()
{
    const int melody[] = {0, 2, 4, 7, 9, 7, 4, 2, 4, 7, 9, 12, 9, 7, 4, 2, 0, 4, 2, 0, -3, 0, 2, 4, 7, 4, 2, 0, -3, -5, -3, 0};
    std::vector<Tone> tones;
    for (int step : melody) {
        const float hz = semitones(262.0f, float(step));
        tones.push_back({hz, hz, 250, W::Sine, 0.6f});
    }
    return synthesizeWave(tones);
}

// Another take of the same call: its tones quicker or slower, higher or lower.
std::vector<Tone> retake(std::vector<Tone> tones, uint8_t take)
{
    const float pace[kMahjongTakes] = {1.0f, 0.85f, 1.2f};
    const float steps[kMahjongTakes] = {0, 1, -1};
    for (Tone& t : tones) {
        t.durationMs = uint32_t(float(t.durationMs) * pace[take % kMahjongTakes]);
        t.startHz = semitones(t.startHz, steps[take % kMahjongTakes]);
        t.endHz = semitones(t.endHz, steps[take % kMahjongTakes]);
    }
    return tones;
}

const char* sexName(bool male) { return male ? "male" : "female"; }

bool spoken(uint8_t code)
{
    if (code < 37)
        return code % 10 != 9;
    return (code >= 60 && code <= 66) || (code >= 99 && code <= 152);
}

}

std::vector<uint8_t> mahjongSpeech(uint8_t code, bool male, uint8_t voice, uint8_t take)
{
    if (!spoken(code))
        return {};
    const float base = voicePitch(male, voice);
    if (code < 37)
        return synthesizeWave(retake(tileCall(code, base), take), kCallRate);
    if (code < 99)
        return synthesizeWave(retake(claimCall(code, base), take), kCallRate);
    return synthesizeWave(retake(winCall(code, base), take), kCallRate);
}

void addMahjongSounds(platform::storage::CompoundWriter& package)
{
    char path[96];
    for (bool male : {true, false}) {
        for (uint8_t voice = 1; voice <= kMahjongVoices; ++voice) {
            for (int code = 0; code <= 152; ++code) {
                if (!spoken(uint8_t(code)))
                    continue;
                for (uint8_t take = 0; take < kMahjongTakes; ++take) {
                    std::snprintf(path, sizeof path, "mjsound/%s/%s%d_card%d_%d.mp3", sexName(male), sexName(male),
                                  voice, code, take);
                    package.addStream(path, mahjongSpeech(uint8_t(code), male, voice, take));
                }
            }
            for (uint8_t phrase = 0; phrase < kMahjongPhrases; ++phrase) {
                std::snprintf(path, sizeof path, "mjsound/mjSlangSound/%s/%s%d_slang%d.mp3", sexName(male),
                              sexName(male), voice, phrase);
                package.addStream(path, synthesizeWave(phraseCall(phrase, voicePitch(male, voice))));
            }
        }
    }
    package.addStream("/mjsound/bg.wav", backgroundTune());
}

}
