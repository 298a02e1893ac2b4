/*
 * Keeps a card's position, size and raised state in its own fields and copies them to a dialog
 * panel through place(). Before attach() the fields can still be set, and attach() creates the
 * panel from them. Copies share the panel but not the fields, so a change made through one copy
 * leaves the others' fields as they were.
 */
#include "cardgame/client/CCardSurface.h"

#include "ui/controls/CuDialog.h"
#include "ui/controls/CuPanel.h"

namespace cardgame {

// Ids are not handed out again, so panels of different cards do not collide in a dialog.
uint32_t CCardSurface::takeControlId()
{
    static uint32_t next = 300;
    return next++;
}

CCardSurface::CCardSurface(const CardGameParams* params)
    : textureId(params->backTexture), controlId(takeControlId()), m_params(params)
{
}

void CCardSurface::place()
{
    if (!m_control)
        return;
    m_control->SetLocation(static_cast<int32_t>(x), static_cast<int32_t>(y));
    m_control->SetSize(static_cast<int32_t>(width), static_cast<int32_t>(height));
    m_control->SetTextureRect({0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)});
}

void CCardSurface::setSize(uint32_t w, uint32_t h)
{
    width = w, height = h;
    place();
}

void CCardSurface::setPosition(uint32_t px, uint32_t py)
{
    x = px, y = py;
    place();
}

void CCardSurface::attach(CuDialog* dialog)
{
    if (!dialog)
        return;
    owner = dialog;
    // Cleared first, so that a failed AddPanel() leaves no pointer to an earlier panel.
    m_control = nullptr;
    dialog->AddPanel(static_cast<int32_t>(controlId), static_cast<int32_t>(x), static_cast<int32_t>(y),
                     static_cast<int32_t>(width), static_cast<int32_t>(height), static_cast<int32_t>(textureId), 255,
                     &m_control);
    if (m_control)
        m_control->SetTextureRect({0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)});
}

// Clears the pointers of this copy only; other copies of the card keep theirs.
void CCardSurface::detach()
{
    if (owner && m_control)
        owner->RemoveControl(static_cast<int32_t>(controlId));
    owner = nullptr;
    m_control = nullptr;
}

// Has no effect before attach(): the id is not even stored.
void CCardSurface::setTexture(uint32_t id)
{
    if (!m_control)
        return;
    textureId = id;
    m_control->SetTextureIndex(static_cast<int32_t>(id));
}

void CCardSurface::setVisible(bool visible)
{
    if (m_control)
        m_control->SetVisible(visible);
}

void CCardSurface::raise()
{
    // The flag stops a second call from lifting the card twice, so one lower() restores y exactly.
    if (!m_control || m_raised)
        return;
    y -= m_params->raiseStep;
    place();
    m_raised = true;
}

void CCardSurface::lower()
{
    if (!m_raised)
        return;
    y += m_params->raiseStep;
    place();
    m_raised = false;
}

// Uses the hit size from the parameters, not the panel's size. Both ends count: x = 100 with a
// hitWidth of 20 covers 100 to 119.
bool CCardSurface::hitTest(uint32_t px, uint32_t py) const
{
    return x <= px && px <= x + m_params->hitWidth - 1 && y <= py && py <= y + m_params->hitHeight - 1;
}

void CCardSurface::showBack()
{
    if (m_control)
        setTexture(m_params->backTexture);
    m_raised = false;
}

}
