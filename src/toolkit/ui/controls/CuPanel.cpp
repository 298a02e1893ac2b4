/*
 * Draws the texture of element 0 in the control's bounding box, and nothing while the texture
 * index is -1, as the constructor leaves it.
 */
#include "ui/controls/CuPanel.h"

#include "ui/controls/CuDialog.h"
#include "ui/controls/CuDlgResourceManager.h"

CuPanel::CuPanel(CuDialog* dialog) : CuControl(dialog)
{
    m_Type = CU_CONTROL_PANEL;
    CuDlgElement e;
    e.SetTexture(-1, nullptr, 0xFFFFFFFF);
    e.TextureColor.Current = {1, 1, 1, 1};
    SetElement(0, &e);
}

void CuPanel::Render(float)
{
    CuDlgElement* e = GetElement(0);
    if (!e || e->TextureIndex == -1)
        return;
    if ((e->TextureColor.CurrentArgb() >> 24) == 0 || !m_bVisible)
        return;
    UITextureNode* node = m_pDialog ? m_pDialog->GetTexture(static_cast<uint32_t>(e->TextureIndex)) : nullptr;
    // Right and bottom both 0 stand for the whole texture. A node of 256 by 64 gives {0, 0, 256,
    // 64}, which stays in the element for later frames.
    if (e->TextureRect.right == 0 && e->TextureRect.bottom == 0 && node && node->Texture)
        e->TextureRect = {0, 0, static_cast<int32_t>(node->Width), static_cast<int32_t>(node->Height)};
    CuDlgResourceManager* m = m_pDialog->GetManager();
    if (m && m->GetD3D9Device())
        m_pDialog->DrawSprite(e, &m_rcBoundingBox);
}

void CuPanel::SetVisible(bool visible)
{
    if (m_bVisible == visible)
        return;
    m_bVisible = visible;
    // Hiding needs the box drawn again as much as showing does.
    InvalidateBox(m_rcBoundingBox);
}
