/*
 * Builds a small panel with two tile pictures and a line of wind text, then changes them in place
 * as hands go by. OnInit must run first, as it makes the controls (300 to 303) that the setters
 * look up by id. Tile pictures are loaded on demand through the resource store of the dialog
 * manager's device.
 */
#include "pavilion/ui/CuWildCardDlg.h"

#include "pavilion/ui/MjDialogLook.h"

#include "foundation/core/Utf8.h"
#include "toolkit/CuDeviceManager.h"
#include "toolkit/CuResStore.h"
#include "ui/controls/CuDlgResourceManager.h"
#include "ui/controls/CuControl.h"
#include "ui/controls/CuStatic.h"

#include <string>

namespace {
const char16_t* const kWinds[4] = {u"东", u"南", u"西", u"北"};
constexpr int32_t kFaceWidth = 36, kFaceHeight = 54;
}

bool CuWildCardDlg::OnInit()
{
    SetFont(2, u"宋体", 14, 400);
    SetTexture(1000, u"/btn/BG_wildcard.dds");
    SetSize(kWidth, kHeight);
    mjlook::imagePanel(*this, 300, 0, 0, kWidth, kHeight, 1000);
    mjlook::imagePanel(*this, 301, 8, 25, kFaceWidth, kFaceHeight, kTileA, CuRect{0, 0, 128, 256});
    mjlook::imagePanel(*this, 302, 47, 25, kFaceWidth, kFaceHeight, kTileB, CuRect{0, 0, 128, 256});
    mjlook::label(*this, 303, u"", 0, 6, kWidth, 14, 2, 0xFFFFFFFF, DT_CENTER | DT_VCENTER);
    return true;
}

// The index is both the texture slot and the key to the panel: kTileA belongs to 301, anything
// else to 302. Without a manager or store, or when loading fails, it returns before touching the
// slot, so the previous face stays.
void CuWildCardDlg::setFace(uint32_t index, uint8_t tile)
{
    CuDlgResourceManager* manager = GetManager();
    CuResStore* store = manager ? getResStoreOfDevice(manager->GetD3D9Device()) : nullptr;
    if (!store)
        return;
    const std::string file = "/cards/LN_MJ_" + std::to_string(tile) + ".jpg";
    platform::gfx::ImageInfo info;
    platform::gfx::TexturePtr texture =
        store->loadTexture(NzFoundation::CzString(NzFoundation::utf8ToUtf16(file)), &info);
    if (!texture)
        return;
    const CuSize size{info.width, info.height};
    SetTexture(index, texture, &size);
    // The panel shows the whole face, whatever its size.
    if (CuControl* panel = GetControl(index == kTileA ? 301 : 302))
        panel->SetTextureRect(CuRect{0, 0, static_cast<int32_t>(info.width), static_cast<int32_t>(info.height)});
    Invalidate();
}

void CuWildCardDlg::setWildCards(uint8_t a, uint8_t b)
{
    m_a = a;
    m_b = b;
    setFace(kTileA, a);
    setFace(kTileB, b);
}

std::u16string CuWildCardDlg::roundText(uint16_t w)
{
    // Each wind takes two bits and higher bits are masked off, so the index stays within 0 to 3.
    // For w = 6 (binary 0110) the upper pair gives 1 and the lower pair 2: "南 风 西".
    return std::u16string(kWinds[(w >> 2) & 3]) + u" 风 " + kWinds[w & 3];
}

void CuWildCardDlg::setRoundText(uint16_t w)
{
    if (CuStatic* s = GetStatic(303))
        s->SetText(roundText(w));
}
