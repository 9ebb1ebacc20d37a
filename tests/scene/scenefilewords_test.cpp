// The "Scene" words "File" "Save", "Open" and "Merge": a dialog's answer
// chooses the document, and failures are reported with the scene unchanged.
#include "foundation/FilePaths.h"
#include "scene/Scene.h"
#include "scene/UndoManager.h"
#include "support/ScriptedAnswers.h"
#include "support/TraceRecorder.h"
#include "tests/scene/SceneTestItem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using IdParent = std::pair<long, long>;

// Flattens a scene into (item ID, parent ID) pairs in the scene's own order, so one vector
// comparison checks IDs, hierarchy and order together. An item without a parent shows -1, as the
// merge test expects.
std::vector<IdParent> Items(CScene const& scene)
{
    std::vector<IdParent> items;
    for (CEditItem* item : scene.GetItems())
        items.emplace_back(item->GetItemID(), item->GetParentID());
    return items;
}

// Each test gets its own folder, undo manager and scene, and drives the scene through
// ExecuteAction, with ScriptedAnswers standing in for the user. The answers are used up in order,
// so a list has to match the questions a word asks, one by one.
class SceneFileWords : public ::testing::Test {
protected:
    void SetUp() override { gpUndoManager = &undo; }
    // The global points at a fixture member, so it is cleared here, before the members are
    // destroyed.
    void TearDown() override { gpUndoManager = nullptr; }

    std::string Path(char const* name) const { return (folder.Dir() / name).string(); }

    // 1 <- 2 <- 3, and 4 alone.
    void AddDocument()
    {
        AddTestItem(scene, 1);
        AddTestItem(scene, 2, 1);
        AddTestItem(scene, 3, 2);
        AddTestItem(scene, 4);
    }

    DefaultMapsFolder folder;
    CUndoManager undo;
    CScene scene;
};

} // namespace

TEST_F(SceneFileWords, SaveThenOpenGivesTheSameItems)
{
    AddDocument();
    std::vector<IdParent> const saved = Items(scene);
    {
        // Open over a scene with an item asks first.
        ScriptedAnswers answers({Path("doc.mrv"), "yes", Path("doc.mrv")});
        // Save uses the first answer as its path. Open later uses "yes" for its question and then
        // the second path.
        scene.ExecuteAction("File", "Save");
        ASSERT_TRUE(std::filesystem::exists(Path("doc.mrv")));
        EXPECT_EQ(g_filepaths.GetLastPath(CFilePaths::FP_SCENE), Path("doc.mrv"));
        // Emptying the scene and adding item 9 gives Open something to replace. With no item there
        // would be no question, and "yes" would be out of step with the list.
        scene.EmptyScene(true);
        AddTestItem(scene, 9);
        scene.ExecuteAction("File", "Open");
    }
    // Equality also proves that item 9 is gone: Open replaces the scene, where Merge would have
    // kept it.
    EXPECT_EQ(Items(scene), saved);
}

TEST_F(SceneFileWords, ABareNameIsSavedAsAnMrvDocument)
{
    AddDocument();
    ScriptedAnswers answers({Path("drawing")});
    scene.ExecuteAction("File", "Save");
    EXPECT_TRUE(std::filesystem::exists(Path("drawing.mrv")));
    // The extension has to be added before the file is written, so no file with the bare name may
    // be left beside the real one.
    EXPECT_FALSE(std::filesystem::exists(Path("drawing")));
    EXPECT_EQ(g_filepaths.GetLastPath(CFilePaths::FP_SCENE), Path("drawing.mrv"));
}

TEST_F(SceneFileWords, CancelChangesNothing)
{
    AddDocument();
    std::vector<IdParent> const before = Items(scene);
    // A known last path shows whether a cancelled word overwrites it. The check on the folder
    // below also shows that Save did not fall back to that name.
    g_filepaths.SetLastPath(CFilePaths::FP_SCENE, "kept.mrv");
    // One answer for each word. Open is cancelled at its question about replacing the scene, since
    // the scene has items.
    ScriptedAnswers answers({"cancel", "cancel", "cancel"});
    for (char const* word : {"Save", "Open", "Merge"})
        scene.ExecuteAction("File", word);
    EXPECT_EQ(Items(scene), before);
    EXPECT_EQ(g_filepaths.GetLastPath(CFilePaths::FP_SCENE), "kept.mrv");
    EXPECT_FALSE(std::filesystem::exists(Path("kept.mrv")));
}

TEST_F(SceneFileWords, MergeGivesTheNewItemsIDsAboveThePresentOnes)
{
    AddTestItem(scene, 1);
    AddTestItem(scene, 2, 1);
    ASSERT_TRUE(scene.SaveChunkerFile(Path("two.mrv").c_str()));
    scene.EmptyScene(true);
    AddTestItem(scene, 5);
    ScriptedAnswers answers({Path("two.mrv")});
    scene.ExecuteAction("File", "Merge");
    // The highest ID present is 5, so the merged items 1 and 2 become 6 and 7. The parent link is
    // renumbered with them: item 2 had parent 1, so item 7 has parent 6.
    EXPECT_EQ(Items(scene), (std::vector<IdParent>{{5, -1}, {6, -1}, {7, 6}}));
}

TEST_F(SceneFileWords, ADocumentThatCannotBeReadIsReportedWithWhyAndTheSceneStays)
{
    AddDocument();
    ASSERT_TRUE(scene.SaveChunkerFile(Path("whole.mrv").c_str()));
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // Open or Merge reads it.
    std::ofstream(Path("text.mrv")) << "not a scene";
    std::vector<IdParent> const before = Items(scene);

    // The first file exists with the wrong content, the second does not exist. Each must be
    // reported with its own reason.
    struct Case {
        char const* name;
        char const* why;
    } const cases[] = {{"text.mrv", "it is not a Morva document"}, {"absent.mrv", "it could not be opened"}};
    for (Case const& c : cases) {
        for (char const* word : {"Open", "Merge"}) {
            // Open asks before it replaces the scene; Merge adds to it.
            std::vector<std::string> lines = {Path(c.name)};
            // The question comes before the path, so "yes" goes in front.
            if (std::string(word) == "Open")
                lines.insert(lines.begin(), "yes");
            ScriptedAnswers answers(lines);
            TraceRecorder trace;
            scene.ExecuteAction("File", word);
            EXPECT_EQ(Items(scene), before) << word << " " << c.name;
            // Past the scripted lines the report is traced with its text.
            EXPECT_EQ(trace.Count("no answer to \"Morva could not open \"" + Path(c.name) + "\": " + c.why
                                  + ". The scene is unchanged."),
                      1)
                << word << " " << c.name;
        }
    }

    // Cut short in its last item: what was whole opens, and the user hears
    // where the document ends.
    auto const size = std::filesystem::file_size(Path("whole.mrv"));
    std::filesystem::copy_file(Path("whole.mrv"), Path("cut.mrv"));
    // Ten bytes off the end damage item 4, the last one saved, and leave items 1 to 3 complete.
    std::filesystem::resize_file(Path("cut.mrv"), size - 10);
    ScriptedAnswers answers({"yes", Path("cut.mrv")});
    TraceRecorder trace;
    scene.ExecuteAction("File", "Open");
    // Everything but the last pair: items 1, 2 and 3 with their parents.
    std::vector<IdParent> const whole(before.begin(), before.end() - 1);
    EXPECT_EQ(Items(scene), whole);
    // The one lost object is item 4, and the byte named is the length of the shortened file, size
    // - 10. The text is expected in two traces.
    EXPECT_EQ(trace.Count("1 object could not be read. The document is cut short at byte " + std::to_string(size - 10)),
              2);
}

TEST_F(SceneFileWords, AFailedSaveIsReportedAndTheOldFileStays)
{
    AddDocument();
    ASSERT_TRUE(scene.SaveChunkerFile(Path("old.mrv").c_str()));
    auto const oldSize = std::filesystem::file_size(Path("old.mrv"));
    // The parent folder is never created, so the file cannot be opened for writing.
    std::string const missingFolder = Path("no-such-folder/new.mrv");
    ScriptedAnswers answers({missingFolder});
    TraceRecorder trace;
    scene.ExecuteAction("File", "Save");
    EXPECT_FALSE(std::filesystem::exists(missingFolder));
    // Past the scripted lines the report is traced with its text.
    EXPECT_EQ(trace.Count("no answer to \"Could not save the scene to \"" + missingFolder), 1);
    EXPECT_EQ(std::filesystem::file_size(Path("old.mrv")), oldSize);
}
