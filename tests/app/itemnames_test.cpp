// New objects' names: whatever names a document opened or merged, a paste or
// an undo of a delete brought into the scene, every command that makes an
// object names it as no other object in the scene is named. The scene is
// given the very names the running numbers would give next, as a document
// saved by another run holds them.
#include "mesh/DialogInflate.h"
#include "mesh/EditGeom.h"
#include "mesh/EditMesh.h"
#include "mesh/EditQMesh.h"
#include "scene/EditBone.h"
#include "scene/EditLathe.h"
#include "scene/EditLine.h"
#include "scene/EditLoft.h"
#include "scene/EditSketch.h"
#include "solid/EditSolid.h"

#include "support/GuiTestFiles.h"
#include "support/ObjCube.h"
#include "support/ScriptedAnswers.h"
#include "support/SolidCellSize.h"
#include "support/StripItem.h"
#include "support/ToolDragTest.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Names held ahead of each kind's running number: room for the items a
// command makes and drops before the one it keeps.
constexpr long kNamesAhead = 6;
// How far past the held names a made name may lie: the numbers the items
// made and dropped on the way took. Further, and the count had passed the
// held names before the command: the case would prove nothing.
constexpr long kMadeOnTheWay = 40;

// The kinds the commands make, each with a new item of its own.
struct Kind {
    char const* stem;
    std::function<CEditItem*()> make;
};

std::vector<Kind> const& Kinds()
{
    static std::vector<Kind> const kinds = {
        {"Lathe", [] { return new CEditLathe; }}, {"Line", [] { return new CEditLine; }},
        {"Loft", [] { return new CEditLoft; }},   {"Bone", [] { return new CEditBone; }},
        {"Sketch", [] { return new CEditSketch; }}, {"QMesh", [] { return new CEditQMesh; }},
        {"Geom", [] { return new CEditGeom; }},   {"Solid", [] { return new CEditSolid; }},
        {"Mesh", [] { return new CEditMesh; }},
    };
    return kinds;
}

// The running number a name of the stem ends in; -1 for any other name.
long NumberIn(std::string const& name, std::string const& stem)
{
    if (name.size() <= stem.size() || name.compare(0, stem.size(), stem) != 0)
        return -1;
    for (size_t k = stem.size(); k < name.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(name[k])))
            return -1;
    return std::stol(name.substr(stem.size()));
}

// The number the kind's next item would take; the item made to learn it
// is dropped.
long NextNumber(Kind const& kind)
{
    std::unique_ptr<CEditItem> item(kind.make());
    return NumberIn(item->GetName().str(), kind.stem) + 1;
}

std::vector<std::string> Names(CScene const& scene)
{
    std::vector<std::string> names;
    for (CEditItem const* item : scene.GetItems())
        names.push_back(item->GetName().str());
    return names;
}

// Each item's kind and name.
std::vector<std::string> Items(CScene const& scene)
{
    std::vector<std::string> items;
    for (CEditItem const* item : scene.GetItems())
        items.push_back(item->GetTypeName().str() + " " + item->GetName().str());
    return items;
}

class ItemNames : public ToolDragTest {
protected:
    void SetUp() override
    {
        ToolDragTest::SetUp();
        gAppMgr->BuildMenu();
    }

    void RunItem(char const* label) { RunStripItem(label); }
    // A bowed stroke about the upright line x = x0, for the next item made.
    void Stroke(float x0)
    {
        CPolyLine& line = misc->scratchCurve->GetPolyLine();
        line.Clear();
        for (int i = 0; i <= 16; ++i) {
            float const t = float(i) / 16;
            line.AddPoint(CVec3(x0 + 1.5f * 4 * t * (1 - t), 3.0f * t - 1.5f, 0.0f));
        }
    }
    CEditItem* Lathe(float x0)
    {
        Stroke(x0);
        Send("!Misc:Create:Lathe");
        return scene->SelectedItem();
    }
    std::string Path(char const* name) const { return (m_dir / name).string(); }

    // Saves the scene with items that hold, for every kind, the names its
    // next items would take once `read` (items by kind) have been read; they
    // hang below one item, the group.
    void SaveNamesAhead(std::string const& path, std::map<std::string, long> read)
    {
        m_last.clear();
        std::vector<std::string> held;
        for (Kind const& kind : Kinds()) {
            if (std::string(kind.stem) == "Mesh")
                continue;
            long const first = NextNumber(kind) + read[kind.stem];
            for (long n = first; n < first + kNamesAhead; ++n)
                held.push_back(kind.stem + std::to_string(n));
            m_last[kind.stem] = first + kNamesAhead - 1;
        }
        // Mesh items, which no command makes, carry them: making them counts
        // for no kind but their own, whose names no case checks.
        long group = -1;
        held.insert(held.begin(), "Held");
        for (std::string const& name : held) {
            auto* item = new CEditMesh;
            item->SetName(name.c_str());
            item->GetGroup().SetItemID(scene->GetNewUniqueID());
            item->GetGroup().SetParentID(group);
            scene->AppendItem(item);
            if (group == -1)
                group = item->GetItemID();
        }
        ASSERT_TRUE(scene->SaveChunkerFile(path.c_str()));
    }
    CEditItem* Group() const { return scene->LookupItemFromName("Held"); }

    // Every name in the scene is its item's alone, and every name a kind's
    // count made lies past the names held for it, near them: the count
    // stood at them when the command ran.
    void CheckNames(std::vector<std::string> const& before, bool makesName)
    {
        std::vector<std::string> const after = Names(*scene);
        std::map<std::string, int> seen;
        for (std::string const& name : after)
            if (++seen[name] == 2)
                ADD_FAILURE() << "two items are named " << name;
        std::set<std::string> const old(before.begin(), before.end());
        int made = 0;
        for (CEditItem const* item : scene->GetItems()) {
            std::string const name = item->GetName().str();
            std::string const type = item->GetTypeName().str();
            long const n = NumberIn(name, type);
            if (old.count(name) || n < 0 || !m_last.count(type))
                continue;
            ++made;
            EXPECT_GT(n, m_last[type]) << name << " is one of the names held";
            EXPECT_LE(n, m_last[type] + kMadeOnTheWay) << name << ": the count had passed the names held";
        }
        if (makesName)
            EXPECT_GT(made, 0) << "no item of a new name";
    }

    // The last number held for each kind.
    std::map<std::string, long> m_last;
};

// Every command that makes objects, after the document that holds the
// names they would take is opened (as File > Open does, over an empty
// scene); then after the same names came back through a merge, a paste of
// the items that held them (cut first) or an undo of their delete, each
// kind of item drawn. Two lathes first, the second selected, as the
// commands need; what asks is answered yes.
TEST_F(ItemNames, EveryNewObjectTakesANameNoObjectInTheSceneHolds)
{
    SolidCellSize const cells(0.1f);
    std::string const cube = Path("cube.obj");
    std::ofstream(cube) << kObjCube;
    std::string const disc = Path("disc.bmp");
    ASSERT_TRUE(WriteTestBmp(disc, 32, 32, [](int x, int y) {
        uint8_t const v = (x - 16) * (x - 16) + (y - 16) * (y - 16) < 100 ? 255 : 0;
        return TestRgb{v, v, v};
    }));
    std::string const base = Path("base.mrv"), ahead = Path("ahead.mrv");
    Lathe(-1);
    Lathe(1);
    ASSERT_TRUE(scene->SaveChunkerFile(base.c_str()));
    // Each case reads them once before its command.
    std::map<std::string, long> const lathes = {{"Lathe", 2}};

    auto mesh = [&] { Send("!Misc:Mesh:Convert"); };
    auto stroke = [&] { Stroke(2.5f); };
    // A lathe overlapping the selected one, its child; the parent selected.
    auto child = [&] {
        CEditItem* parent = scene->SelectedItem();
        Lathe(1.2f);
        Send(("!Misc:SetParent:" + std::to_string(parent->GetItemID())).c_str());
        scene->Select(parent);
    };
    struct Command {
        char const* what; // a strip item, or a command sent
        std::function<void()> prepare;
        std::vector<std::string> answers;
        bool makesName; // false: the new item takes the old one's name
        std::function<void()> then{}; // the dialog's buttons the user presses
    };
    // Inflate Image's Image... and OK.
    auto inflate = [] {
        SString none;
        CDialogInflate::OnInflateImageButton(none);
        CDialogInflate::OnInflateButton(none);
    };
    std::vector<Command> const draws = {
        {"!Misc:Create:Lathe", stroke, {}, true},  {"!Misc:Create:Line", stroke, {}, true},
        {"!Misc:Create:Loft", stroke, {}, true},   {"!Misc:Create:Bone", stroke, {}, true},
        {"!Misc:Create:Sketch", stroke, {}, true}, {"!Misc:Create:QMesh", nullptr, {}, true},
    };
    std::vector<Command> commands = draws;
    for (Command const& c : std::vector<Command>{
             {"&File|Import...", nullptr, {cube}, true},
             {"&Model|Inflate Image", nullptr, {disc}, true, inflate},
             {"!Misc:Geom:Test", nullptr, {cube}, true},
             {"&Model|&Explode", mesh, {}, true},
             {"&Model|&Join", nullptr, {}, true},
             {"&Model|Merge Group", nullptr, {}, true},
             {"&Model|Subtract Children", child, {}, true},
             {"&Model|Boolean And", child, {}, true},
             {"&Model|Quick Merge All", nullptr, {"yes"}, true},
             {"&Model|Convert to &Mesh\tK", nullptr, {}, false},
             {"!Misc:Solid:Convert", nullptr, {}, false},
         })
        commands.push_back(c);

    // How the held names come into the scene, and the commands run after.
    struct Entry {
        char const* what;
        std::vector<Command> const* commands;
        std::function<void()> bring;
        bool withLathes; // the document that holds the names holds them
    };
    // The document chosen in the panel the strip item opens.
    auto chosen = [&](char const* item) {
        ScriptedAnswers answers({ahead});
        RunItem(item);
    };
    // The document opened, the group and the items below it taken out by
    // one strip item (a question answered yes) and put back by another.
    auto outAndBack = [&](char const* out, char const* back) {
        ASSERT_TRUE(scene->OpenChunkerFile(ahead.c_str()));
        scene->Select(Group());
        {
            ScriptedAnswers answers({"yes"});
            RunItem(out);
        }
        ASSERT_EQ(Group(), nullptr);
        RunItem(back);
    };
    Entry const entries[] = {
        {"opened", &commands, [&] { chosen("&File|&Open..."); }, true},
        {"merged", &draws,
         [&] {
             ASSERT_TRUE(scene->OpenChunkerFile(base.c_str()));
             chosen("&File|&Merge...");
         },
         false},
        {"cut and pasted", &draws, [&] { outAndBack("&Edit |Cu&t\tCtrl+X", "&Edit |&Paste\tCtrl+V"); }, true},
        {"deleted and undone", &draws, [&] { outAndBack("&Edit |Delete\tDelete", "&Edit |&Undo\tCtrl+Z"); }, true},
    };
    for (Entry const& entry : entries) {
        for (Command const& c : *entry.commands) {
            SCOPED_TRACE(std::string(c.what) + ", the names " + entry.what);
            scene->EmptyScene(true);
            if (entry.withLathes)
                ASSERT_TRUE(scene->OpenChunkerFile(base.c_str()));
            SaveNamesAhead(ahead, lathes);
            scene->EmptyScene(true);
            entry.bring();
            ASSERT_NE(Group(), nullptr) << "the held names are not in the scene";
            // The second lathe, as the commands expect.
            scene->Select(scene->GetItem(1));
            if (c.prepare)
                c.prepare();
            std::vector<std::string> const before = Names(*scene), items = Items(*scene);
            {
                ScriptedAnswers answers(c.answers);
                if (c.what[0] == '!')
                    Send(c.what);
                else
                    RunItem(c.what);
                if (c.then)
                    c.then();
            }
            ASSERT_NE(Items(*scene), items) << "the command made nothing";
            CheckNames(before, c.makesName);
        }
    }
}

// Each kind's own next name, with the scene holding it and the one after
// under other kinds' items: the item takes the first name past them.
TEST_F(ItemNames, EveryKindSkipsTheNamesTheSceneHolds)
{
    for (Kind const& kind : Kinds()) {
        SCOPED_TRACE(kind.stem);
        scene->EmptyScene(true);
        long const next = NextNumber(kind);
        for (long n = next; n < next + 2; ++n) {
            CEditItem* holder = std::string(kind.stem) == "Sketch" ? static_cast<CEditItem*>(new CEditBone)
                                                                   : new CEditSketch;
            holder->SetName((kind.stem + std::to_string(n)).c_str());
            holder->GetGroup().SetItemID(scene->GetNewUniqueID());
            scene->AppendItem(holder);
        }
        std::unique_ptr<CEditItem> item(kind.make());
        EXPECT_EQ(item->GetName().str(), kind.stem + std::to_string(next + 2));
    }
}

} // namespace
