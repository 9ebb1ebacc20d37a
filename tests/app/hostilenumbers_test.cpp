// Numbers no integer can hold, as a document, a command or the user may give
// them: every path that turns them into counts, passes or cells must finish
// (the test build stops at the first float-to-integer overflow) and keep what
// it was given.
#include "mesh/EditQMesh.h"
#include "scene/ObjProperties.h"
#include "solid/DialogSolid.h"
#include "solid/EditSolid.h"

#include "support/MiscFixture.h"
#include "support/ScriptedAnswers.h"
#include "support/VaseLathe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// As typed or stored: past any integer, both signs, and below the smallest
// normal float.
char const* const kHostile[] = {"1e30", "-1e30", "3.4e38", "-3.4e38", "1e20", "1e-40"};

class HostileNumbers : public CoarseMergeTest {
protected:
    // A lathe and, beside it, a quad mesh made from another: the two
    // rebuilds that smooth and displace.
    void MakeItems()
    {
        scene->EmptyScene(true);
        lathe = MakeVaseLathe(*misc);
        MakeVaseLathe(*misc, 3.0f);
        Send("!Misc:Mesh:Convert");
        mesh = dynamic_cast<CEditQMesh*>(scene->SelectedItem());
        ASSERT_NE(mesh, nullptr);
    }
    void SendTo(CEditItem* item, std::string const& command)
    {
        scene->Select(item);
        Send(command.c_str());
    }

    CEditItem* lathe = nullptr;
    CEditQMesh* mesh = nullptr;
};

} // namespace

// Each object property by command on both kinds of item (each rebuilds it),
// then saved and opened (opening rebuilds them again), then both merged as
// solids: the values stay as sent until the document brings them into the
// range their controls give.
TEST_F(HostileNumbers, ObjectPropertiesByCommandAndInADocument)
{
    ScriptedAnswers answers(std::vector<std::string>(16, "ok"));
    std::string const path = (m_dir / "hostile.mrv").string();
    for (char const* text : kHostile) {
        SCOPED_TRACE(text);
        float const value = std::strtof(text, nullptr);
        MakeItems();
        for (CEditItem* item : {lathe, static_cast<CEditItem*>(mesh)})
            for (int index = 0; index < NUM_OPF; ++index) {
                SendTo(item, "!?SelectedObject:SetOPF:" + std::to_string(index) + "," + text);
                EXPECT_EQ(item->GetProperties().GetOPF(index), value) << index;
            }
        SendTo(lathe, std::string("!?SelectedObject:SetMorvaResolution:") + text);
        SendTo(mesh, std::string("!?SelectedObject:SetMorvaDisplacement:") + text);

        ASSERT_TRUE(scene->SaveChunkerFile(path.c_str()));
        ASSERT_TRUE(scene->OpenChunkerFile(path.c_str()));
        ASSERT_EQ(scene->GetNumItems(), 2);
        for (long i = 0; i < 2; ++i)
            for (int index = 0; index < NUM_OPF; ++index)
                EXPECT_EQ(scene->GetItem(i)->GetProperties().GetOPF(index), CObjProperties::ClampOPF(index, value))
                    << i << " " << index;
        scene->Select(scene->GetItem(0));
        Send("!Misc:Solid:Convert");
        Send("!Misc:Merge:All");
    }
}

// Cell sizes as typed into the merge properties (those below its smallest
// are refused there), then a conversion and a merge; and placements a solid
// item's chunk may hold, copied and meshed.
TEST_F(HostileNumbers, SolidCellSizesAndPlacements)
{
    ScriptedAnswers answers(std::vector<std::string>(64, "ok"));
    CSCellSizeEditControl edit(nullptr, CRect(0, 0, 10, 10), &gDialogSolid.m_solidCellSize);
    for (char const* text : kHostile) {
        SCOPED_TRACE(text);
        float const value = std::strtof(text, nullptr);
        gDialogSolid.m_solidCellSize = 0.1f;
        edit.SetText(text);
        EXPECT_EQ(gDialogSolid.m_solidCellSize, value >= DialogSolid::kMinCellSize ? value : 0.1f);
        MakeItems();
        scene->Select(lathe);
        Send("!Misc:Solid:Convert");
        auto* solid = dynamic_cast<CEditSolid*>(scene->SelectedItem());
        ASSERT_NE(solid, nullptr);
        EXPECT_TRUE(std::isfinite(solid->GetCellSize()));
        Send("!Misc:Mesh:Convert");
        Send("!Misc:Merge:All");
    }

    gDialogSolid.m_solidCellSize = 0.1f;
    for (char const* text : kHostile) {
        float const value = std::strtof(text, nullptr);
        float const cell = value > 0.0f ? value : 0.1f;
        for (CVec3 const offset : {CVec3(value, 0, 0), CVec3(0, -value, value)}) {
            SCOPED_TRACE(text);
            scene->EmptyScene(true);
            MakeVaseLathe(*misc);
            Send("!Misc:Solid:Convert");
            auto* solid = dynamic_cast<CEditSolid*>(scene->SelectedItem());
            ASSERT_NE(solid, nullptr);
            solid->SetOffset(offset);
            solid->SetCellSize(cell);
            CEditSolid copy;
            copy.MakeEqual(solid);
            EXPECT_EQ(copy.GetCellSize(), cell);
            EXPECT_EQ(copy.GetOffset(), offset);
            Send("!Misc:Mesh:Convert");
        }
    }
}
