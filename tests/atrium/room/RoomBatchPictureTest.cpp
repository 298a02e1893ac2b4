// The room drawn in batches shows the picture it showed model by model: the
// tables, chairs, figures and floor merged into world space and the far name
// labels drawn from one atlas cover the same pixels in the same colours,
// also after players leave their seats and the figures are merged again,
// and when a new name joins the atlas beside those that keep their places.
// The near labels, drawn as layers of their flat stand-ins from the front of
// the text to its back, cover what the whole extruded texts drew. Tables and labels out
// of the camera's view are left out without changing a pixel.
#include "RoomSceneWindow.h"

#include "foundation/core/Utf8.h"
#include "platform/ui/GfxTextMesh.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace roomscene;

// Pixels whose colour differs by more than a rounding step (or by more than
// tolerance) on any channel.
size_t differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int tolerance = 2)
{
    size_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        for (int shift : {0, 8, 16})
            if (std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)) > tolerance) {
                ++n;
                break;
            }
    return n + (a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

std::vector<uint32_t> picture(RoomWindow& r, bool batched)
{
    r.scene.batched = batched;
    r.scene.render();
    return r.finish();
}

TEST(RoomBatchPicture, BatchesDrawWhatTheModelsDrewOneByOne)
{
    RoomWindow r;
    if (!r.ok)
        GTEST_SKIP() << "no OpenGL window";
    r.showLabels(true);
    const std::vector<uint32_t> before = picture(r, false);
    const std::vector<uint32_t> batched = picture(r, true);
    ASSERT_FALSE(before.empty());
    // Something to compare: the floor's colour is not all there is.
    size_t lit = 0;
    for (uint32_t c : before)
        lit += c != before.front() ? 1 : 0;
    EXPECT_GT(lit, before.size() / 4);
    EXPECT_LT(differing(before, batched), before.size() / 1000);
    // Drawn one by one, far labels drew their stand-in's front and back,
    // nearer ones layers between them too.
    size_t shown = 0, two = 0, more = 0;
    for (auto& t : r.scene.tables)
        for (uint32_t i = 0; i < t.chairCount(); ++i)
            if (t.label(i).isVisible() && t.label(i).isLoaded()) {
                ++shown;
                two += t.label(i).drewLayers() == 2 ? 1 : 0;
                more += t.label(i).drewLayers() > 2 ? 1 : 0;
            }
    EXPECT_GT(two, 50u);
    EXPECT_GT(more, 3u);
    // Every name has its place in the atlas.
    EXPECT_EQ(r.scene.batches.labels().heldCount(), shown);
    // Yet the labels and tables out of the camera's view were left out of the
    // same picture (the eye stands among the tables: some lie behind it).
    const size_t drawn = r.scene.batches.labels().lastFlatCount() + r.scene.batches.labels().lastMeshCount();
    EXPECT_GT(drawn, 50u);
    EXPECT_LT(drawn, shown * 3 / 4);
    EXPECT_GT(r.scene.batches.lastModelFaces(), 0u);
    EXPECT_LT(r.scene.batches.lastModelFaces(),
              (r.scene.batches.fixedModels().mesh()->faceCount() + r.scene.batches.figures().mesh()->faceCount()) * 3 / 4);

    // Players leave four tables in the middle of the view: their figures and
    // labels go in both ways.
    for (size_t k : {25, 26, 29, 30})
        for (int seat = 0; seat < 4; ++seat)
            r.scene.tables[k].setSeatUser(0, seat, false);
    const std::vector<uint32_t> leftBefore = picture(r, false);
    const std::vector<uint32_t> leftBatched = picture(r, true);
    EXPECT_GT(differing(before, leftBefore), 1000u) << "the leaving shows";
    EXPECT_LT(differing(leftBefore, leftBatched), leftBefore.size() / 1000);

    // A player of a new name sits down there: the names already in the atlas
    // keep their places, the new one is added, the picture stays the same.
    const CuLabelShape* kept = r.scene.tables[0].label(0).shape().get();
    uint32_t x = 0, y = 0;
    ASSERT_TRUE(r.scene.batches.labels().placeOf(kept, x, y));
    CgUserData record;
    record.nickname = NzFoundation::CzString(u"新来的玩家");
    addHallUser(r.users, kPlayers + 1, record);
    dynamic_cast<CuHallUser*>(r.users.findUser(kPlayers + 1))->infoReceived = 1;
    r.scene.tables[25].setSeatUser(kPlayers + 1, 0, true);
    const std::vector<uint32_t> joinedBatched = picture(r, true);
    uint32_t keptX = 0, keptY = 0, newX = 0, newY = 0;
    ASSERT_TRUE(r.scene.batches.labels().placeOf(kept, keptX, keptY));
    EXPECT_EQ(keptX, x);
    EXPECT_EQ(keptY, y);
    EXPECT_TRUE(r.scene.batches.labels().placeOf(r.scene.tables[25].label(0).shape().get(), newX, newY));
    const std::vector<uint32_t> joinedBefore = picture(r, false);
    EXPECT_GT(differing(leftBefore, joinedBefore), 100u) << "the newcomer shows";
    EXPECT_LT(differing(joinedBefore, joinedBatched), joinedBefore.size() / 1000);
}

TEST(RoomBatchPicture, NearLabelsDrawWhatTheirWholeSolidsDrew)
{
    RoomWindow r;
    if (!r.ok)
        GTEST_SKIP() << "no OpenGL window";
    r.showLabels(true);
    const std::vector<uint32_t> room = picture(r, true);
    // The labels whose depth shows: drawn as layers of their stand-in.
    std::vector<CuText3D*> near;
    for (auto& t : r.scene.tables)
        for (uint32_t i = 0; i < t.chairCount(); ++i)
            if (t.label(i).isVisible() && t.label(i).isLoaded() && t.label(i).drewLayers() > 2)
                near.push_back(&t.label(i));
    ASSERT_GT(near.size(), 3u);

    // The same room with the near labels drawn afterwards as the whole text,
    // back included, every face filled.
    const CuLabelFont& font = CuTableSet::labelFont();
    const TextMeshFont face{NzFoundation::utf16ToUtf8(font.faceName), font.weight, font.italic};
    struct Whole {
        MeshPtr mesh;
        Matrix world;
        Material material;
    };
    std::vector<Whole> wholes;
    for (CuText3D* label : near) {
        wholes.push_back({createTextMesh(face, label->text(), CuText3D::kDeviation, CuText3D::kExtrusion),
                          label->getWorldMatrix(), label->materials().front()});
        ASSERT_TRUE(wholes.back().mesh);
        EXPECT_GT(wholes.back().mesh->faceCount(), label->getMesh()->faceCount()) << "the back is left out";
        label->setVisible(false);
    }
    r.scene.batches.seatsChanged();
    const std::vector<uint32_t> without = picture(r, true);
    r.scene.drawAfter = [&](IGfxDevice& device) {
        device.setRenderState(RenderState::CullMode, kCullNone);
        for (const Whole& w : wholes) {
            device.setTransform(TransformKind::World, w.world);
            device.setMaterial(w.material);
            device.drawSubset(*w.mesh, 0);
        }
        device.setRenderState(RenderState::CullMode, kCullCcw);
    };
    const std::vector<uint32_t> whole = picture(r, true);
    r.scene.drawAfter = nullptr;
    const size_t shown = differing(without, whole);
    EXPECT_GT(shown, 5000u) << "the near labels show";
    // The layers light the letters' sides as their tops (a few levels off
    // where a side faces left or right), and the texture rounds the outline
    // by a pixel here and there: at most one pixel in twenty of the labels
    // differs by more than that.
    EXPECT_LT(differing(room, whole, 8), shown / 20);
}

}
