/*
 * Maps the rule key of a win to a speech code: voiceOf looks up the table by rule id and kong
 * flag, and speechCodeOf adds the base once special and silent wins are dealt with. Key 0x105 is
 * rule 5, column 1, voice 16, so code 116.
 */
#include "pavilion/sound/CuMJWinVoices.h"

#include "pavilion/sound/CuMJSoundMgr.h"

namespace {
constexpr int kNone = -1;
// By rule id: the voice alone, with 0x100, with 0x200.
constexpr int kVoices[][3] = {
    {0, 2, 3},     {1, 4, 5},     {6, 8, 9},     {7, 10, 11},   {12, 13, 14},       {15, 16, 17},       {18, 19, 20},
    {21, 26, 27},  {22, 30, 31},  {23, 34, 35},  {24, 32, 33},  {25, 28, 29},       {36, 39, 40},       {37, 41, 42},
    {38, 45, 46},  {43, kNone, kNone}, {44, kNone, kNone}, {47, 49, 50}, {48, 51, 52}};
constexpr uint16_t kSpecialFlag = 0x400;
constexpr uint8_t kSilentFlags = 2;
}

namespace CuMJWinVoices {

std::optional<uint8_t> voiceOf(uint16_t ruleKey)
{
    const uint16_t rule = ruleKey & 0xFF;
    const uint16_t kong = ruleKey & 0xFF00;
    if (rule >= std::size(kVoices))
        return std::nullopt;
    // Other high bits, such as both flags together (0x300), have no column and so no voice.
    const int column = kong == 0 ? 0 : kong == 0x100 ? 1 : kong == 0x200 ? 2 : -1;
    if (column < 0 || kVoices[rule][column] == kNone)
        return std::nullopt;
    return static_cast<uint8_t>(kVoices[rule][column]);
}

std::optional<uint8_t> speechCodeOf(uint16_t ruleKey, uint8_t flags)
{
    // Tested first, so the special voice is spoken even when the flags hold 2.
    if (ruleKey & kSpecialFlag)
        return CuMJSoundMgr::kSpecialWin;
    if (flags & kSilentFlags)
        return std::nullopt;
    const std::optional<uint8_t> voice = voiceOf(ruleKey);
    if (!voice)
        return std::nullopt;
    return static_cast<uint8_t>(CuMJSoundMgr::kWinBase + *voice);
}

}
