#pragma once
// Whose voice speaks: the own hand and each rival hand name their tiles and
// claims through an events object of their own, which looks up the player
// now sitting there (sex from the player's record, voice number from the
// seat) and asks the sound manager. Wins and quick phrases are spoken for a
// user id. The turn flag the own hand raises goes on to the control bar's
// events object, when one is set.

#include "pavilion/game/CuMJCardsInHand.h"
#include "pavilion/game/IuMJTable.h"

#include <cstdint>

class CuMJGameContext;
class CuMJSoundMgr;

class CuMJSpeakers {
public:
    CuMJSpeakers(CuMJGameContext& context, CuMJSoundMgr& sound);
    CuMJSpeakers(const CuMJSpeakers&) = delete;
    CuMJSpeakers& operator=(const CuMJSpeakers&) = delete;

    IuMJHandEvents& own() { return m_seats[0]; }
    IuMJHandEvents& rival(MjRival r) { return m_seats[static_cast<int>(r)]; }
    // Where the own hand's turn flag goes.
    void setTurnEvents(IuMJHandEvents* events) { m_turnEvents = events; }

    // A speech code in the voice of a user (female and seat 4 when unknown).
    bool speakAs(uint32_t userId, uint8_t code);
    // The win command's voice, if it has one.
    bool speakWin(uint32_t winnerId, uint16_t ruleKey, uint8_t flags);
    bool slangAs(uint32_t userId, uint8_t phrase);

private:
    class Seat : public IuMJHandEvents {
    public:
        Seat() = default;
        void bind(CuMJSpeakers* owner, uint8_t position) { m_owner = owner, m_position = position; }
        void setTurn(bool mine) override;
        void speakCard(uint8_t code) override;
        void speakVoice(uint8_t voice) override { speakCard(voice); }

    private:
        CuMJSpeakers* m_owner = nullptr;
        uint8_t m_position = 0; // 0 own, 1 right, 2 front, 3 left
    };
    uint32_t userAt(uint8_t position) const;

    CuMJGameContext& m_context;
    CuMJSoundMgr& m_sound;
    Seat m_seats[4];
    IuMJHandEvents* m_turnEvents = nullptr;
};
