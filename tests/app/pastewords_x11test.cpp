// Object > Paste Material (Ctrl+F) and Paste Object Properties (Ctrl+D) in
// the real window: from a copied lathe onto another lathe and onto a quad
// mesh, checked in the document saved afterwards. The material brings the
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

class PasteWords : public EndToEndSceneFlow {};

TEST_F(PasteWords, MaterialAndPropertiesOfACopiedLatheReachLathesAndMeshes)
{
    PasteCase const cases[] = {
        {"material onto a lathe", "ctrl+f", false, false},
        {"properties onto a lathe", "ctrl+d", false, true},
        {"material onto a quad mesh", "ctrl+f", true, false},
        {"properties onto a quad mesh", "ctrl+d", true, true},
    };
    for (PasteCase const& c : cases) {
        SCOPED_TRACE(c.name);
        // The source, copied and closed; then the target (ID 2), selected.
        std::string script = SpindleScript(-1.0f, -0.6f, 1.2f, 0.3f);
        script += "!?SelectedObject:SetTMF:" + std::to_string(kRenderBit) + ",1\n";
        script += "!?SelectedObject:SetOPF:" + std::to_string(kMaterialValue) + "," + std::to_string(kMaterialSetting) + "\n";
        script += "!?SelectedObject:SetMorvaResolution:" + std::to_string(kResolution) + "\n";
        script += "!Misc:Edit:Copy\n!Scene:Close:Object\n" + SpindleScript(1.0f, -0.6f, 1.2f, 0.3f);
        if (c.toMesh)
            script += "!Misc:Mesh:Convert\n";
        ASSERT_NO_FATAL_FAILURE(StartOn(script));
        Keys(c.keys);
        ASSERT_TRUE(WaitForTrace(c.properties ? "Command: !?SelectedObject:Paste:Properties"
                                              : "Command: !?SelectedObject:Paste:Material"));
        SavedScene const after = SaveAs("after.mrv");
        ASSERT_EQ(after.items.size(), 2u);
        SavedItem const& source = after.items[0];
        SavedItem const& target = after.items[1];
        ASSERT_EQ(target.id, 2);
        // The target is what it was, with its own name.
        EXPECT_EQ(target.chunk, c.toMesh ? kQuadMeshChunk : kLatheChunk);
        EXPECT_NE(target.name, source.name);
        EXPECT_NE(source.renderFlags & (1u << kRenderBit), 0u);
        EXPECT_EQ(target.renderFlags, source.renderFlags);
        EXPECT_FLOAT_EQ(target.opf[kMaterialValue], kMaterialSetting);
        // A resolution is kept as the segments it gives; a new item's is
        // lower.
        EXPECT_NEAR(source.resolution, kResolution, 1e-3f);
        if (c.properties)
            EXPECT_EQ(target.resolution, source.resolution);
        else
            EXPECT_LT(target.resolution, source.resolution - 0.1f);
        EXPECT_EQ(morva->Output().find("no listener took"), std::string::npos);
        EXPECT_EQ(morva->Output().find("Assert:"), std::string::npos);
        morva.reset();
    }
}

} // namespace
