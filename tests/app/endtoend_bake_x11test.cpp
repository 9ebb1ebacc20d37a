// The user's shadow bake in the real window: a lathe lying just above a flat
// quad mesh, the mesh's child, shades the mesh's base colour under it; the
// save writes the baked map beside the document.
#include <gtest/gtest.h>

#include "render/BitmapFile.h"
#include "scene/ItemFactory.h"

// After gtest: Xlib's macros would clash with its names.
#include "support/EndToEndScene.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// A puck: radius 1, its flat top at y = 0.1.
constexpr float kPuckRadius = 1.0f, kPuckTop = 0.1f;
// A spindle lying along x above the puck's middle, its underside 0.02 above
// the top at its widest: well within the bake's reach (the mesh's
// displacement, 0.1 at start), so the texels under it darken clearly.
constexpr float kSpindleY = 0.27f, kSpindleBulge = 0.15f, kSpindleLength = 1.0f;
// Where the top lies under the spindle, and where it lies well away.
constexpr float kUnderX = 0.2f, kUnderZ = 0.05f, kAwayFromCentre = 0.6f;

class EndToEndBake : public EndToEndSceneFlow {};

std::string PuckScript()
{
    constexpr int kSteps = 10;
    std::vector<CVec2> profile;
    CVec2 const corners[] = {CVec2(0, 0), CVec2(kPuckRadius, 0), CVec2(kPuckRadius, kPuckTop), CVec2(0, kPuckTop)};
    for (int c = 0; c + 1 < 4; ++c)
        for (int i = 0; i < kSteps; ++i) {
            float const t = float(i) / kSteps;
            profile.push_back(corners[c] * (1 - t) + corners[c + 1] * t);
        }
    profile.push_back(corners[3]);
    return LatheScript(profile);
}

} // namespace

TEST_F(EndToEndBake, AShadowBakeDarkensTheTexelsUnderTheLatheAbove)
{
    // The puck becomes a quad mesh (ID 1); the spindle its child; the mesh
    // selected with its base colour active; the shadow bake run by name, as
    // no control sends it.
    ASSERT_NO_FATAL_FAILURE(StartOn(PuckScript() + "!Misc:Mesh:Convert\n" +
                                    SpindleScript(CVec2(-kSpindleLength / 2, kSpindleY), CVec2(1, 0), kSpindleLength,
                                                  kSpindleBulge) +
                                    "!Misc:SetParent:1\n!Scene:SelectItem:1\n!PaintBox:SetActiveTexture:3\n"
                                    "!PaintBox:Children:Shadow\n"));
    SavedScene const saved = SaveAs("baked.mrv");
    std::vector<SavedItem> const meshes = saved.OfKind(CHUNK_EDIT_QMESH);
    ASSERT_EQ(meshes.size(), 1u);
    ASSERT_EQ(saved.OfKind(CHUNK_EDIT_LATHE).size(), 1u);
    ASSERT_TRUE(WaitForFile(Path("baked_i1.BMP"))) << "the baked map was not saved beside the document";
    CBitmapFile map;
    ASSERT_TRUE(map.Init(Path("baked_i1.BMP").c_str()));
    int const w = map.GetWidth(), h = map.GetHeight();

    // Each face of the puck's top, by its middle: the texel there.
    SavedItem const& mesh = meshes[0];
    ASSERT_EQ(mesh.meshFaceUVs.size(), mesh.meshFaces.size());
    std::vector<int> under, away;
    for (size_t f = 0; f < mesh.meshFaces.size(); ++f) {
        std::array<long, 4> const& face = mesh.meshFaces[f];
        int const corners = face[2] != face[3] ? 4 : 3;
        CVec3 centre;
        CVec2 uv;
        bool top = true;
        for (int c = 0; c < corners; ++c) {
            CVec3 const& p = mesh.meshPoints[size_t(face[size_t(c)])];
            top &= std::fabs(p.y - kPuckTop) < 0.01f;
            centre = centre + p * (1.0f / float(corners));
            uv = uv + mesh.meshFaceUVs[f][size_t(c)] * (1.0f / float(corners));
        }
        if (!top)
            continue;
        int const x = std::clamp(int(uv.x * float(w)), 0, w - 1), y = std::clamp(int(uv.y * float(h)), 0, h - 1);
        // Rows run from the picture's bottom; texel rows from its top.
        int const grey = map.GetData()[size_t(h - 1 - y) * size_t(map.GetStride()) + size_t(3 * x)];
        float const fromCentre = std::hypot(centre.x, centre.z);
        if (std::fabs(centre.x) < kUnderX && std::fabs(centre.z) < kUnderZ)
            under.push_back(grey);
        else if (fromCentre > kAwayFromCentre && fromCentre < kPuckRadius - 0.1f)
            away.push_back(grey);
    }
    ASSERT_FALSE(under.empty()) << "no face of the top lies under the lathe";
    ASSERT_FALSE(away.empty());
    for (int grey : away)
        EXPECT_EQ(grey, 255) << "a texel far from the lathe is shaded";
    double sum = 0;
    for (int grey : under)
        sum += grey;
    EXPECT_LT(sum / double(under.size()), 200.0) << "the texels under the lathe are not darkened";
}
