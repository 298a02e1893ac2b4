/*
 * Checks how the dialog resource manager shares fonts and textures between requests, carries them
 * across device creation and loss, and links its dialogs in a ring. Adding a font or texture
 * returns a node index, and an equal request gets the same index back. Nodes outlive the device:
 * destroying it empties their textures, and the next create call fills them again. A state block
 * belongs to the device too and may be missing after a reset, so drawing has to work without it.
 */
#include "DialogFixture.h"
#include "TempFolder.h"

#include "foundation/core/CzLog.h"
#include "foundation/core/CzString.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/ui/GfxFont.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::u16string u16(const std::string& s) { return NzFoundation::CzString(s.c_str()).text(); }

// A small DDS file in the given folder.
std::string writeTexture(const testsupport::TempFolder& dir, const std::string& name)
{
    // Opaque green, 8 wide and 4 high. The unequal sides let a test notice swapped width and
    // height.
    std::vector<uint32_t> px(8 * 4, 0xFF00FF00);
    std::vector<uint8_t> dds = platform::gfx::encodeDds(8, 4, px.data());
    std::string path = (dir / name).string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the caller gets the path to load.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(dds.data()), std::streamsize(dds.size()));
    return path;
}

}

using ResourceManagerTest = DialogFixture;

TEST_F(ResourceManagerTest, FontsAreMatchedByTheirWholeName)
{
    int32_t arial = manager.AddFont(u"Arial", 14, 400, false);
    ASSERT_GE(arial, 0);
    struct Row {
        const char* name;
        std::u16string face;
        int32_t height;
        uint32_t weight;
        bool italic;
        bool same;
    };
    // Each row after the first changes one property of the reference font. Only letter case is
    // ignored; a name that merely begins the same, in either direction, must get its own node.
    const Row rows[] = {
        {"same face in other letter case", u"arial", 14, 400, false, true},
        {"a longer face is another font", u"Arial Black", 14, 400, false, false},
        {"a leading part is another font", u"Ari", 14, 400, false, false},
        {"bold is another font", u"Arial", 14, 700, false, false},
        {"italic is another font", u"Arial", 14, 400, true, false},
        {"another height is another font", u"Arial", 16, 400, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        int32_t node = manager.AddFont(r.face, r.height, r.weight, r.italic);
        ASSERT_GE(node, 0);
        EXPECT_EQ(node == arial, r.same);
    }
    // The node made while the device exists has its font object at once.
    ASSERT_TRUE(manager.GetFontNode(arial)->Font);
    // Arial resolves to a substitute family. Nodes are matched on the face that was asked for, so
    // the loaded font's name can't be used to find one.
    EXPECT_EQ(manager.GetFontNode(arial)->Font->family(), "Liberation Sans");
}

TEST_F(ResourceManagerTest, TexturesAreMatchedByTheirWholeName)
{
    testsupport::TempFolder dir("dlgres");
    std::string path = writeTexture(dir, "Tex.dds");
    int32_t node = manager.AddTexture(u16(path));
    ASSERT_GE(node, 0);
    EXPECT_EQ(manager.GetTextureNode(node)->Width, 8u);
    EXPECT_EQ(manager.GetTextureNode(node)->Height, 4u);
    // The 7 characters cut off are Tex.dds. On a case-sensitive file system no file has the new
    // spelling, so getting the old index back shows that the node was found by name and not loaded
    // again.
    std::string upper = path.substr(0, path.size() - 7) + "TEX.DDS";
    EXPECT_EQ(manager.AddTexture(u16(upper)), node);
    int32_t count = manager.GetTextureNodeCount();
    // A leading part names another file; it does not exist, so nothing is kept.
    EXPECT_EQ(manager.AddTexture(u16(path.substr(0, path.size() - 4))), -1);
    EXPECT_EQ(manager.GetTextureNodeCount(), count);
}

TEST(ResourceManagerNoDevice, TextureAddedBeforeTheDeviceIsMadeWithIt)
{
    platform::gfx::setBackend(platform::gfx::Backend::Null);
    platform::window::Window top;
    ASSERT_TRUE(top.createTopLevel("test", {0, 0, 320, 200}, platform::window::StyleHeadless));
    CuD3dView view;
    ASSERT_NE(view.create(top, {0, 0, 320, 200}), 0u);
    // Declared after the view, the manager is destroyed before it, while the device it was used
    // with still exists.
    CuDlgResourceManager manager;
    testsupport::TempFolder dir("dlgres");
    std::string path = writeTexture(dir, "Early.dds");
    int32_t node = manager.AddTexture(u16(path));
    int32_t def = manager.AddDefaultTexture();
    // Without a device a node still gets a valid index, only with an empty texture. Callers may
    // keep the index, since creating the device fills that same node.
    ASSERT_GE(node, 0);
    EXPECT_FALSE(manager.GetTextureNode(node)->Texture);
    ASSERT_EQ(manager.OnD3D9CreateDevice(view.device().get()), S_OK);
    EXPECT_TRUE(manager.GetTextureNode(node)->Texture);
    EXPECT_EQ(manager.GetTextureNode(def)->Width, 256u);
    EXPECT_EQ(manager.GetTextureNode(def)->Height, 255u);
    EXPECT_EQ(manager.AddDefaultTexture(), def);
    // Destroying the device keeps the nodes for the next one.
    manager.OnD3D9DestroyDevice();
    EXPECT_FALSE(manager.GetTextureNode(node)->Texture);
    ASSERT_EQ(manager.OnD3D9CreateDevice(view.device().get()), S_OK);
    EXPECT_TRUE(manager.GetTextureNode(node)->Texture);
    manager.OnD3D9DestroyDevice();
}

TEST_F(ResourceManagerTest, AFailedStateBlockIsNeverUsed)
{
    std::string logged;
    // The log is one instance for the whole process and the sink writes into a local string, so
    // the sink must be replaced before this test ends.
    NzFoundation::CzLog::instance().setConsoleSink([&](std::string_view s) { logged += s; });
    manager.OnD3D9LostDevice();
    // The failure is set between the lost and reset calls because it is the reset that creates the
    // state block.
    device()->setStateBlockFailure(platform::gfx::kOutOfMemory);
    // The reset reports success even though the block could not be made. The failure shows only in
    // the log and in a null GetStateBlock, which users of the block must check.
    EXPECT_EQ(manager.OnD3D9ResetDevice(), S_OK);
    EXPECT_EQ(manager.GetStateBlock(), nullptr);
    EXPECT_NE(logged.find("CreateStateBlock failed; ret:8007000e(E_OUTOFMEMORY)"), std::string::npos);
    // The dialog still draws, without a block to capture into.
    dialog.SetBackgroundColors(0xFF000000);
    EXPECT_EQ(dialog.OnRender(0.05f), S_OK);
    EXPECT_NE(logged.find("Manager Hasn't init or reset"), std::string::npos);
    device()->setStateBlockFailure(platform::gfx::kOk);
    // Another reset is enough to try the block again, with no second lost call before it.
    manager.OnD3D9ResetDevice();
    EXPECT_NE(manager.GetStateBlock(), nullptr);
    NzFoundation::CzLog::instance().setConsoleSink({});
}

TEST_F(ResourceManagerTest, DialogsFormARingAndLeaveItWhenDestroyed)
{
    ASSERT_EQ(manager.Dialogs().size(), 1u);
    // A lone dialog is its own neighbour on both sides, so following the ring from a registered
    // dialog needs no null check.
    EXPECT_EQ(dialog.GetNextDialog(), &dialog);
    {
        CuDialog second, third;
        second.Init(&manager);
        third.Init(&manager);
        // Init has already registered the dialog. Registering it again succeeds but must not add a
        // second entry, hence three dialogs and not four.
        EXPECT_TRUE(manager.RegisterDialog(&second)); // already there
        ASSERT_EQ(manager.Dialogs().size(), 3u);
        EXPECT_EQ(dialog.GetNextDialog(), &second);
        EXPECT_EQ(third.GetNextDialog(), &dialog);
        EXPECT_EQ(dialog.GetPrevDialog(), &third);
    }
    // Leaving the scope destroyed third and then second, and each had to close the ring behind it
    // for the first dialog to point at itself again.
    ASSERT_EQ(manager.Dialogs().size(), 1u);
    EXPECT_EQ(dialog.GetNextDialog(), &dialog);
    EXPECT_EQ(dialog.GetPrevDialog(), &dialog);
}

TEST(GfxFontResolve, ArialAndChineseFallback)
{
    platform::gfx::FontFile file;
    ASSERT_TRUE(platform::gfx::resolveFontFile("Arial", 400, false, file));
    EXPECT_EQ(file.family, "Liberation Sans");
    ASSERT_TRUE(platform::gfx::resolveFontFile("WenQuanYi Zen Hei", 400, false, file));
    // A search instead of equality, so a family name that carries more than the requested words
    // still passes.
    EXPECT_NE(file.family.find("WenQuanYi Zen Hei"), std::string::npos);
}
