/*
 * Turns hand events and user ids into calls on the sound manager. Each Seat has a fixed position,
 * which userAt maps to whoever sits there at that moment. speakAs then adds the sex and the seat
 * index, and wins take the same path once CuMJWinVoices has found a code.
 */
#include "pavilion/sound/CuMJSpeakers.h"

#include "pavilion/game/CuMJGameContext.h"
#include "pavilion/sound/CuMJSoundMgr.h"
#include "pavilion/sound/CuMJWinVoices.h"

CuMJSpeakers::CuMJSpeakers(CuMJGameContext& context, CuMJSoundMgr& sound) : m_context(context), m_sound(sound)
{
    // The seats point back to this object, so it must stay where it is while the hands use them.
    for (uint8_t p = 0; p < 4; ++p)
        m_seats[p].bind(this, p);
}

uint32_t CuMJSpeakers::userAt(uint8_t position) const
{
    switch (position) {
    case 1: return m_context.rightUserId();
    case 2: return m_context.frontUserId();
    case 3: return m_context.leftUserId();
    default: return m_context.ownUserId;
    }
}

bool CuMJSpeakers::speakAs(uint32_t userId, uint8_t code)
{
    return m_sound.speakCard(code, m_context.playerMgr.isMale(userId), m_context.seatIndexOf(userId));
}

bool CuMJSpeakers::speakWin(uint32_t winnerId, uint16_t ruleKey, uint8_t flags)
{
    const std::optional<uint8_t> code = CuMJWinVoices::speechCodeOf(ruleKey, flags);
    return code && speakAs(winnerId, *code);
}

bool CuMJSpeakers::slangAs(uint32_t userId, uint8_t phrase)
{
    return m_sound.playSlang(m_context.playerMgr.isMale(userId), m_context.seatIndexOf(userId), phrase);
}

void CuMJSpeakers::Seat::setTurn(bool mine)
{
    // Only position 0 passes the flag on; a rival's is dropped.
    if (m_position == 0 && m_owner->m_turnEvents)
        m_owner->m_turnEvents->setTurn(mine);
}

void CuMJSpeakers::Seat::speakCard(uint8_t code)
{
    m_owner->speakAs(m_owner->userAt(m_position), code);
}
