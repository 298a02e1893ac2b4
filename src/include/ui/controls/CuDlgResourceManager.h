#pragma once
// What the dialogs of one view share: the textures and fonts they name by
// index, the one sprite they draw through, the state block that saves and
// restores the device around them, and the ring of registered dialogs.
//
// The view forwards its device notifications: OnD3D9CreateDevice, then
// OnD3D9ResetDevice, (OnD3D9LostDevice, OnD3D9ResetDevice)*, OnD3D9LostDevice,
// OnD3D9DestroyDevice. Nodes survive device loss and destruction, so textures
// and fonts come back by themselves with a new device.
//
// Names are matched whole and case-insensitively: "Arial" is not "Arial Black".
// UI thread; texture operations take the device lock.

#include "platform/gfx/IGfxDevice.h"
#include "ui/controls/CuTypes.h"

#include <memory>
#include <string>
#include <vector>

class CuDialog;

namespace platform::gfx {
class GfxFont;
class GfxSprite;
}
namespace platform::window {
class Window;
}

inline constexpr uint32_t kCuDefaultTextureId = 0xFFFF;

struct UITextureNode {
    bool FileSource = false;
    uint32_t ResourceModule = 0; // kCuDefaultTextureId for the built-in default texture
    uint32_t ResourceId = 0;     // kCuDefaultTextureId for the built-in default texture
    std::u16string strFilename;  // at most 259 characters
    uint32_t Width = 0, Height = 0;
    platform::gfx::TexturePtr Texture;
};

struct UIFontNode {
    UIFontNode();
    ~UIFontNode();
    std::u16string Face; // at most 259 characters
    int32_t Height = 0;
    uint32_t Weight = 400;
    bool Italic = false;
    std::unique_ptr<platform::gfx::GfxFont> Font;
};

class CuDlgResourceManager {
public:
    CuDlgResourceManager();
    ~CuDlgResourceManager();
    CuDlgResourceManager(const CuDlgResourceManager&) = delete;
    CuDlgResourceManager& operator=(const CuDlgResourceManager&) = delete;

    HRESULT OnD3D9CreateDevice(platform::gfx::IGfxDevice* device);
    HRESULT OnD3D9ResetDevice();
    void OnD3D9LostDevice();
    void OnD3D9DestroyDevice();

    // Adds the dialog to the focus ring (true when it is already there).
    bool RegisterDialog(CuDialog* dialog);
    // Takes the dialog out of the ring and relinks its neighbours.
    void UnregisterDialog(CuDialog* dialog);
    const std::vector<CuDialog*>& Dialogs() const { return m_dialogs; }

    // Node index, or -1.
    int32_t AddFont(const std::u16string& face, int32_t height, uint32_t weight, bool italic);
    int32_t AddTexture(const std::u16string& fileName);
    int32_t AddTexture(platform::gfx::TexturePtr texture, const CuSize* size);
    int32_t AddDefaultTexture();
    HRESULT CreateFont9(int32_t node);
    HRESULT CreateTexture9(int32_t node);

    UITextureNode* GetTextureNode(int32_t node) const;
    UIFontNode* GetFontNode(int32_t node) const;
    int32_t GetTextureNodeCount() const { return static_cast<int32_t>(m_textures.size()); }
    int32_t GetFontNodeCount() const { return static_cast<int32_t>(m_fonts.size()); }

    platform::gfx::IGfxDevice* GetD3D9Device() const { return m_pd3d9Device; }
    platform::gfx::GfxSprite* GetSprite() const { return m_sprite.get(); }
    platform::gfx::IGfxStateBlock* GetStateBlock() const { return m_stateBlock.get(); }
    // The window the device presents into, or null.
    platform::window::Window* GetWindow() const;

private:
    std::unique_ptr<platform::gfx::IGfxStateBlock> m_stateBlock;
    std::unique_ptr<platform::gfx::GfxSprite> m_sprite;
    std::vector<CuDialog*> m_dialogs;
    platform::gfx::IGfxDevice* m_pd3d9Device = nullptr;
    std::vector<std::unique_ptr<UITextureNode>> m_textures;
    std::vector<std::unique_ptr<UIFontNode>> m_fonts;
};

// Whole-name comparison, ignoring the case of ASCII letters.
bool cuSameName(const std::u16string& a, const std::u16string& b);
