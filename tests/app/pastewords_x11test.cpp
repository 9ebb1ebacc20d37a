// Object > Paste Material (Ctrl+F) and Paste Object Properties (Ctrl+D) in
// the real window: from a copied lathe onto other lathes and onto quad
// meshes, checked in the document saved afterwards. The material brings the
// render flags and the material's tuning values; the properties bring every
// value, the resolution too; neither brings the name.
#include <gtest/gtest.h>

// After gtest: Xlib's macros would clash with its names.
#include "support/EndToEndScene.h"

#include <string>

namespace {

// The copied lathe's values: a render flag, a material value (3, the base
// light's angle) and the resolution, none of them a new item's.
constexpr int kRenderBit = 1;
constexpr long kMaterialValue = 3;
constexpr float kMaterialSetting = 0.7f, kResolution = 0.9f;
constexpr uint32_t kLatheChunk = 0xED170001, kQuadMeshChunk = 0xED170008;

struct PasteCase {
    char const* name;
    char const* keys;
    bool toMesh;
    bool properties;  // else the material
};

class PasteWords : public EndToEndSceneFlow {
protected:
    // The Groups panel's row of the scene's item at this place, from 0.
    static ClientPoint Row(size_t i) { return {30, 127 + 14 * int(i)}; }
};

// One scene holds the copied source (the Groups panel's first row) and a
// target for each case below it; each target in turn is chosen in the
// panel and takes its paste, and one save shows what each took.
TEST_F(PasteWords, MaterialAndPropertiesOfACopiedLatheReachLathesAndMeshes)
{
    PasteCase const cases[] = {
        {"material onto a lathe", "ctrl+f", false, false},
        {"properties onto a lathe", "ctrl+d", false, true},
        {"material onto a quad mesh", "ctrl+f", true, false},
        {"properties onto a quad mesh", "ctrl+d", true, true},
    };
    // The source, copied and closed; then the targets side by side.
    std::string script = SpindleScript(-1.0f, -0.6f, 1.2f, 0.3f);
    script += "!?SelectedObject:SetTMF:" + std::to_string(kRenderBit) + ",1\n";
    script += "!?SelectedObject:SetOPF:" + std::to_string(kMaterialValue) + "," + std::to_string(kMaterialSetting) + "\n";
    script += "!?SelectedObject:SetMorvaResolution:" + std::to_string(kResolution) + "\n";
    script += "!Misc:Edit:Copy\n!Scene:Close:Object\n";
    for (size_t i = 0; i < 4; ++i) {
        script += SpindleScript(0.2f + 0.6f * float(i), -0.6f, 1.2f, 0.3f);
        if (cases[i].toMesh)
            script += "!Misc:Mesh:Convert\n";
        script += "!Scene:Close:Object\n";
    }
    ASSERT_NO_FATAL_FAILURE(StartOn(script));
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].name);
        Click(Row(i + 1));
        Keys(cases[i].keys);
        ASSERT_TRUE(WaitForTrace(cases[i].properties ? "Command: !?SelectedObject:Paste:Properties"
                                                     : "Command: !?SelectedObject:Paste:Material"));
    }
    SavedScene const after = SaveAs("after.mrv");
    ASSERT_EQ(after.items.size(), 5u);
    SavedItem const& source = after.items[0];
    EXPECT_NE(source.renderFlags & (1u << kRenderBit), 0u);
    // A resolution is kept as the segments it gives; a new item's is lower.
    EXPECT_NEAR(source.resolution, kResolution, 1e-3f);
    for (size_t i = 0; i < 4; ++i) {
        PasteCase const& c = cases[i];
        SCOPED_TRACE(c.name);
        SavedItem const& target = after.items[i + 1];
        // The target is what it was, with its own name.
        EXPECT_EQ(target.chunk, c.toMesh ? kQuadMeshChunk : kLatheChunk);
        EXPECT_NE(target.name, source.name);
        EXPECT_EQ(target.renderFlags, source.renderFlags);
        ASSERT_GT(target.opf.size(), size_t(kMaterialValue));
        EXPECT_FLOAT_EQ(target.opf[kMaterialValue], kMaterialSetting);
        if (c.properties)
            EXPECT_EQ(target.resolution, source.resolution);
        else
            EXPECT_LT(target.resolution, source.resolution - 0.1f);
    }
    EXPECT_EQ(morva->Output().find("no listener took"), std::string::npos);
    EXPECT_EQ(morva->Output().find("Assert:"), std::string::npos);
}

} // namespace
