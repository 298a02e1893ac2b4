/*
 * Shares fonts, textures, a sprite and a state block among dialogs and keeps them in step with the
 * graphics device. The add calls search for an equal entry first and hand out its list index,
 * which dialogs use from then on. An entry keeps its description apart from its device object, so
 * it can be added before a device exists and filled by OnD3D9CreateDevice. Losing a device drops
 * only the state block, while destroying it empties the entries but leaves their indexes valid.
 * Registered dialogs are also linked into a ring through their next and previous pointers.
 */
#include "ui/controls/CuDlgResourceManager.h"

#include "platform/ui/GfxFont.h"
#include "platform/ui/GfxSprite.h"
#include "platform/window/WindowSystem.h"
#include "toolkit/CuDefaultTexture.h"
#include "toolkit/CuDeviceManager.h"
#include "toolkit/CuResStore.h"
#include "ui/controls/CuDialog.h"
#include "UiLog.h"

namespace {

// Names are cut to this many UTF-16 units before they are compared or stored, so two names that
// differ only after that point share one entry.
constexpr size_t kMaxName = 259;

// Folds only A to Z, so accented letters must match exactly.
char16_t lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

// Holds the device's lock for a scope when the registry has an initialised one.
class TextureLock {
public:
    explicit TextureLock(platform::gfx::IGfxDevice* device) : m_lock(device ? getDeviceLock(device) : nullptr)
    {
        if (m_lock && m_lock->isInitialised())
            m_held = m_lock->enter();
    }
    // Leaves only what enter reported as held, which keeps the two calls paired when there is no
    // device or no initialised lock.
    ~TextureLock()
    {
        if (m_held)
            m_lock->leave();
    }
    // A copy would leave the same lock a second time.
    TextureLock(const TextureLock&) = delete;
    TextureLock& operator=(const TextureLock&) = delete;

private:
    NzFoundation::CzCriticalSection* m_lock;
    bool m_held = false;
};

}

bool cuSameName(const std::u16string& a, const std::u16string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

UIFontNode::UIFontNode() = default;
UIFontNode::~UIFontNode() = default;

CuDlgResourceManager::CuDlgResourceManager() = default;

// The list holds plain pointers, so a dialog must be unregistered before it is deleted. A dialog
// that has since been given another manager keeps that one.
CuDlgResourceManager::~CuDlgResourceManager()
{
    // Dialogs that outlive their manager must not reach back into it.
    for (CuDialog* d : m_dialogs)
        if (d->m_pManager == this)
            d->m_pManager = nullptr;
}

platform::window::Window* CuDlgResourceManager::GetWindow() const
{
    if (!m_pd3d9Device)
        return nullptr;
    return platform::window::WindowSystem::find(m_pd3d9Device->presentParameters().deviceWindow);
}

HRESULT CuDlgResourceManager::OnD3D9CreateDevice(platform::gfx::IGfxDevice* device)
{
    // Set first, because CreateFont9 and CreateTexture9 both read the device from this member. The
    // first failure in either loop ends the call before the sprite is made.
    m_pd3d9Device = device;
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        m_fonts[i]->Font.reset();
        HRESULT hr = CreateFont9(static_cast<int32_t>(i));
        if (!cuSucceeded(hr))
            return hr;
    }
    for (size_t i = 0; i < m_textures.size(); ++i) {
        HRESULT hr = CreateTexture9(static_cast<int32_t>(i));
        if (!cuSucceeded(hr))
            return hr;
    }
    m_sprite = std::make_unique<platform::gfx::GfxSprite>(device);
    return S_OK;
}

HRESULT CuDlgResourceManager::OnD3D9ResetDevice()
{
    for (auto& f : m_fonts)
        if (f->Font)
            f->Font->onResetDevice();
    if (m_sprite)
        m_sprite->onResetDevice();
    // The old block is released before a new one is asked for, so a failure leaves none rather
    // than a stale one.
    m_stateBlock.reset();
    if (m_pd3d9Device) {
        std::unique_ptr<platform::gfx::IGfxStateBlock> block;
        platform::gfx::GfxResult r = m_pd3d9Device->createStateBlock(platform::gfx::StateBlockType::All, block);
        if (platform::gfx::succeeded(r) && block) {
            m_stateBlock = std::move(block);
        } else {
            // A failed block is never kept: the dialogs then draw without it.
            NZ_ERROR(uilog::kResources,
                     "[Error] CuDlgResourceManager::OnD3D9ResetDevice(); CreateStateBlock failed; ret:%x(%s)\n",
                     static_cast<unsigned>(r), getD3dErrorName(r));
        }
    }
    return S_OK;
}

// Fonts and the sprite stay alive and are only told of the loss, to be restored by
// OnD3D9ResetDevice. The state block is dropped here and made afresh there.
void CuDlgResourceManager::OnD3D9LostDevice()
{
    for (auto& f : m_fonts)
        if (f->Font)
            f->Font->onLostDevice();
    if (m_sprite)
        m_sprite->onLostDevice();
    m_stateBlock.reset();
}

void CuDlgResourceManager::OnD3D9DestroyDevice()
{
    m_pd3d9Device = nullptr;
    // Only the device objects go. The face, size and file name stay in the nodes, which lets
    // OnD3D9CreateDevice build them again under the same indexes.
    for (auto& f : m_fonts)
        f->Font.reset();
    for (auto& t : m_textures)
        t->Texture.reset();
    m_sprite.reset();
    m_stateBlock.reset();
}

// Registering a dialog twice succeeds and changes nothing.
bool CuDlgResourceManager::RegisterDialog(CuDialog* dialog)
{
    if (!dialog)
        return false;
    for (CuDialog* d : m_dialogs)
        if (d == dialog)
            return true;
    m_dialogs.push_back(dialog);
    size_t n = m_dialogs.size();
    if (n > 1) {
        m_dialogs[n - 2]->m_pNextDialog = dialog;
        dialog->m_pPrevDialog = m_dialogs[n - 2];
    }
    // Closes the ring. Adding C to A and B has just linked B and C; now C's next becomes A and A's
    // previous becomes C. A single dialog points to itself both ways.
    m_dialogs.back()->m_pNextDialog = m_dialogs.front();
    m_dialogs.front()->m_pPrevDialog = m_dialogs.back();
    return true;
}

void CuDlgResourceManager::UnregisterDialog(CuDialog* dialog)
{
    for (size_t i = 0; i < m_dialogs.size(); ++i) {
        if (m_dialogs[i] != dialog)
            continue;
        m_dialogs.erase(m_dialogs.begin() + static_cast<std::ptrdiff_t>(i));
        // The removed dialog becomes a ring of its own, so following its links no longer reaches
        // the others.
        dialog->m_pNextDialog = dialog->m_pPrevDialog = dialog;
        if (!m_dialogs.empty()) {
            size_t n = m_dialogs.size();
            // Links every neighbour again, with the modulo joining last to first. If B leaves A,
            // B, C, then k = 0 joins A to C and k = 1 joins C back to A.
            for (size_t k = 0; k < n; ++k) {
                m_dialogs[k]->m_pNextDialog = m_dialogs[(k + 1) % n];
                m_dialogs[(k + 1) % n]->m_pPrevDialog = m_dialogs[k];
            }
        }
        return;
    }
}

int32_t CuDlgResourceManager::AddFont(const std::u16string& face, int32_t height, uint32_t weight, bool italic)
{
    std::u16string name = face.substr(0, kMaxName);
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        const UIFontNode& f = *m_fonts[i];
        if (cuSameName(f.Face, name) && f.Height == height && f.Weight == weight && f.Italic == italic)
            return static_cast<int32_t>(i);
    }
    auto node = std::make_unique<UIFontNode>();
    node->Face = name;
    node->Height = height;
    node->Weight = weight;
    node->Italic = italic;
    m_fonts.push_back(std::move(node));
    int32_t index = static_cast<int32_t>(m_fonts.size() - 1);
    // Without a device the font waits for OnD3D9CreateDevice. The index is returned even if
    // creation fails, and the node stays to be tried again with the next device.
    if (m_pd3d9Device)
        CreateFont9(index);
    return index;
}

HRESULT CuDlgResourceManager::CreateFont9(int32_t node)
{
    UIFontNode* f = GetFontNode(node);
    if (!f)
        return E_INVALIDARG;
    // Released before the device check, so any failure past this point leaves the node without a
    // font.
    f->Font.reset();
    if (!m_pd3d9Device)
        return E_FAIL;
    platform::gfx::GfxResult r =
        platform::gfx::GfxFont::create(m_pd3d9Device, f->Height, f->Weight, f->Italic, f->Face, f->Font);
    if (!platform::gfx::succeeded(r))
        NZ_ERROR(uilog::kResources, "[Error] CuDlgResourceManager::CreateFont9(); no font for [%s]\n",
                 NzFoundation::CzString(f->Face).utf8().c_str());
    return r;
}

// Returns -1 only when the load fails with a device present. With no device it logs an error but
// still returns a usable index, whose file is loaded later.
int32_t CuDlgResourceManager::AddTexture(const std::u16string& fileName)
{
    TextureLock lock(m_pd3d9Device);
    std::u16string name = fileName.substr(0, kMaxName);
    for (size_t i = 0; i < m_textures.size(); ++i)
        if (m_textures[i]->FileSource && cuSameName(m_textures[i]->strFilename, name))
            return static_cast<int32_t>(i);
    auto node = std::make_unique<UITextureNode>();
    node->FileSource = true;
    node->strFilename = name;
    m_textures.push_back(std::move(node));
    int32_t index = static_cast<int32_t>(m_textures.size() - 1);
    if (!m_pd3d9Device) {
        NZ_ERROR(uilog::kResources, "[Error] CuDlgResourceManager::AddTexture() m_pd3d9Device is NULL\n");
        return index;
    }
    HRESULT hr = CreateTexture9(index);
    if (!cuSucceeded(hr)) {
        // The failed node is the last one, so removing it shifts no index already handed out.
        m_textures.pop_back();
        return -1;
    }
    return index;
}

int32_t CuDlgResourceManager::AddTexture(platform::gfx::TexturePtr texture, const CuSize* size)
{
    TextureLock lock(m_pd3d9Device);
    // A null texture matches nothing here, so each call with null adds a new empty node.
    for (size_t i = 0; i < m_textures.size(); ++i)
        if (texture && m_textures[i]->Texture == texture)
            return static_cast<int32_t>(i);
    auto node = std::make_unique<UITextureNode>();
    // A given size wins over the texture's own. The size has to be read before the move below,
    // which empties the pointer.
    if (size)
        node->Width = size->cx, node->Height = size->cy;
    else if (texture)
        node->Width = texture->width(), node->Height = texture->height();
    node->Texture = std::move(texture);
    m_textures.push_back(std::move(node));
    return static_cast<int32_t>(m_textures.size() - 1);
}

int32_t CuDlgResourceManager::AddDefaultTexture()
{
    for (size_t i = 0; i < m_textures.size(); ++i) {
        const UITextureNode& t = *m_textures[i];
        // Both ids together mark the default texture, so repeated calls share one node.
        if (!t.FileSource && t.ResourceModule == kCuDefaultTextureId && t.ResourceId == kCuDefaultTextureId)
            return static_cast<int32_t>(i);
    }
    auto node = std::make_unique<UITextureNode>();
    node->ResourceModule = node->ResourceId = kCuDefaultTextureId;
    m_textures.push_back(std::move(node));
    int32_t index = static_cast<int32_t>(m_textures.size() - 1);
    if (m_pd3d9Device)
        CreateTexture9(index);
    return index;
}

HRESULT CuDlgResourceManager::CreateTexture9(int32_t node)
{
    UITextureNode* t = GetTextureNode(node);
    if (!t)
        return E_INVALIDARG;
    if (!m_pd3d9Device)
        return E_FAIL;
    // Must come before the general test for nodes without a file, since the default texture is one
    // of those but can be rebuilt from memory.
    if (!t->FileSource && t->ResourceModule == kCuDefaultTextureId && t->ResourceId == kCuDefaultTextureId) {
        const std::vector<uint8_t>& dds = defaultTextureDds();
        platform::gfx::ImageInfo info;
        platform::gfx::GfxResult r = m_pd3d9Device->createTextureFromMemory(dds.data(), dds.size(), t->Texture, &info);
        if (!platform::gfx::succeeded(r))
            return r;
        t->Width = info.width, t->Height = info.height;
        return S_OK;
    }
    if (!t->FileSource) {
        // A texture the caller made belongs to the device it was made on; a
        // new device cannot load it again, so the node stays empty.
        return S_OK;
    }
    // Counts as success, so that one nameless node does not stop OnD3D9CreateDevice from loading
    // the rest.
    if (t->strFilename.empty()) {
        NZ_WARN(uilog::kResources, "[Warning] CuDlgResourceManager::CreateTexture9(); pTextureNode->strFilename is NULL\n");
        return S_OK;
    }
    CuResStore* store = getResStoreOfDevice(m_pd3d9Device);
    if (!store)
        return E_FAIL;
    platform::gfx::ImageInfo info;
    t->Texture = store->loadTexture(NzFoundation::CzString(t->strFilename), &info);
    if (!t->Texture)
        return E_FAIL;
    t->Width = info.width, t->Height = info.height;
    return S_OK;
}

// The manager keeps ownership. An index out of range, such as the -1 of a failed AddTexture, gives
// null.
UITextureNode* CuDlgResourceManager::GetTextureNode(int32_t node) const
{
    if (node < 0 || node >= static_cast<int32_t>(m_textures.size()))
        return nullptr;
    return m_textures[static_cast<size_t>(node)].get();
}

UIFontNode* CuDlgResourceManager::GetFontNode(int32_t node) const
{
    if (node < 0 || node >= static_cast<int32_t>(m_fonts.size()))
        return nullptr;
    return m_fonts[static_cast<size_t>(node)].get();
}
