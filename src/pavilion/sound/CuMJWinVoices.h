#pragma once
// Which voice announces a win: the win-voice number of a rule id, alone or
// with the kong flag 0x100 or 0x200 that the win check adds, and the speech
// code a win command asks for.

#include <cstdint>
#include <optional>

namespace CuMJWinVoices {

// The win-voice number of a rule key (rule id in the low byte, 0x100 or 0x200
// above it); none for keys without a voice.
std::optional<uint8_t> voiceOf(uint16_t ruleKey);

// The speech code for a win: 99 when the key holds 0x400, nothing when the
// win's flags hold 2, else 100 + the voice number (nothing without one).
std::optional<uint8_t> speechCodeOf(uint16_t ruleKey, uint8_t flags);

}
