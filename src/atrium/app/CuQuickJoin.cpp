/*
 * start() turns the button off, has the owner's timer set and sends the request. From there the
 * timer alone looks after the button, and cmdCallBack() passes the answer to the sit or refused
 * hook.
 */
#include "atrium/app/CuQuickJoin.h"

#include "atrium/app/CuControlView.h"
#include "atrium/commands/LobbyCommands.h"
#include "foundation/commands/CommonCommands.h"
#include "atrium/core/CuRequest.h"

// Withdraws this object as a receiver, so that a late answer does not reach a destroyed one.
CuQuickJoin::~CuQuickJoin() { m_request.removeCallBack(this); }

bool CuQuickJoin::start(uint32_t roomId, uint32_t chairCount)
{
    if (!m_enabled)
        return false;
    m_enabled = false;
    m_armed = false;
    if (m_hooks.setTimer)
        m_hooks.setTimer(kTimerId, kTimerMs);
    if (chairCount == 0)
        return true;
    m_asking = m_request.autoJoin(roomId, chairCount, this, kTimeoutSeconds);
    return true;
}

void CuQuickJoin::onTimer()
{
    // Two ticks: the button comes back on the second.
    if (m_armed) {
        m_enabled = true;
        if (m_hooks.killTimer)
            m_hooks.killTimer(kTimerId);
    }
    m_armed = !m_armed;
}

void CuQuickJoin::enable()
{
    m_enabled = true;
    m_armed = false;
    if (m_hooks.killTimer)
        m_hooks.killTimer(kTimerId);
}

bool CuQuickJoin::cmdCallBack(uint32_t, NzMessaging::CzCommand* command, uint32_t, NzMessaging::CzMsgChannel*,
                              bool timedOut)
{
    m_asking = false;
    if (timedOut)
        return true;
    if (auto* seat = commandAs<CmSrvInfo>(command); seat && m_hooks.sit)
        m_hooks.sit(seat->chairId);
    else if (commandAs<CmThrownMsg>(command) && m_hooks.refused)
        m_hooks.refused(*command);
    return true;
}
