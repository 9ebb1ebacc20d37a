// The user's flows through the menu strip: saving and opening documents,
// and quitting.
#include <gtest/gtest.h>

#include "scene/ItemFactory.h"
#include "support/SavedScene.h"

// After gtest: Xlib's macros would clash with its names.
#include "support/EndToEnd.h"

#include <csignal>
#include <fstream>
#include <sys/wait.h>

namespace {

using endtoend::StrokeScript;

class EndToEnd : public EndToEndFlow {
protected:
    // Starts the program on a script that makes a lathe and a line.
    void StartWithTwoItems()
    {
        std::ofstream(Path("items.txt")) << StrokeScript("Lathe", 0.3f, 0.0f) << StrokeScript("Line", -0.8f, -0.5f);
        Start({"items.txt"});
        ASSERT_TRUE(WaitForTrace("Script: played to the end"));
    }
    // File > Save..., answered with the name; the document saved there.
    SavedScene SaveAs(char const* name)
    {
        std::filesystem::remove(Path(name));
        Answer(Path(name).string());
        Menu("f", kFileSave);
        EXPECT_TRUE(WaitForFile(Path(name))) << name << " was not saved";
        return ReadSavedScene(Path(name));
    }

    // Rows of the strip's File menu below its first, past the separators.
    static constexpr int kFileNew = 0, kFileOpen = 1, kFileSave = 2;
};

void ExpectSameItems(SavedScene const& got, SavedScene const& want)
{
    ASSERT_TRUE(got.read);
    ASSERT_EQ(got.items.size(), want.items.size());
    for (size_t i = 0; i < want.items.size(); ++i) {
        SavedItem const &g = got.items[i], &w = want.items[i];
        EXPECT_EQ(g.chunk, w.chunk) << i;
        EXPECT_EQ(g.id, w.id) << i;
        EXPECT_EQ(g.parent, w.parent) << i;
        EXPECT_EQ(g.flags, w.flags) << i;
        EXPECT_EQ(g.renderFlags, w.renderFlags) << i;
        EXPECT_EQ(g.name, w.name) << i;
        ASSERT_EQ(g.curves.size(), w.curves.size()) << i;
        for (size_t c = 0; c < w.curves.size(); ++c)
            EXPECT_EQ(CurveDistance(g.curves[c], w.curves[c]), 0.0f) << i << " curve " << c;
    }
}

} // namespace

TEST_F(EndToEnd, SaveNewAndOpenThroughTheMenuStripBringBackTheSameItems)
{
    ASSERT_NO_FATAL_FAILURE(StartWithTwoItems());
    SavedScene const first = SaveAs("first.mrv");
    ASSERT_TRUE(first.read);
    ASSERT_EQ(first.OfKind(CHUNK_EDIT_LATHE).size(), 1u);
    ASSERT_EQ(first.OfKind(CHUNK_EDIT_LINE).size(), 1u);
    EXPECT_NE(first.items[0].id, first.items[1].id);

    // New, its question answered No, keeps the scene; Yes empties it.
    Answer("no");
    Menu("f", kFileNew);
    ExpectSameItems(SaveAs("kept.mrv"), first);
    Answer("yes");
    Menu("f", kFileNew);
    SavedScene const empty = SaveAs("empty.mrv");
    EXPECT_TRUE(empty.read);
    EXPECT_TRUE(empty.items.empty());

    Answer(Path("first.mrv").string());
    Menu("f", kFileOpen);
    ExpectSameItems(SaveAs("opened.mrv"), first);

    // Cancelled dialogs change nothing: an open, then a save.
    Answer("cancel");
    Menu("f", kFileOpen);
    Answer("cancel");
    Menu("f", kFileSave);
    ExpectSameItems(SaveAs("after-cancel.mrv"), first);
    EXPECT_TRUE(morva->Running());
}

TEST_F(EndToEnd, QuitEndsTheProcessCleanly)
{
    ASSERT_NO_FATAL_FAILURE(StartWithTwoItems());
    // Something made and saved first, so the exit has a scene to leave.
    ASSERT_EQ(SaveAs("made.mrv").items.size(), 2u);
    // Morva 3D > Quit Morva: below About and a separator.
    Menu("m", 1);
    int status = -1;
    ASSERT_TRUE(morva->WaitForExit(std::chrono::seconds(30), &status)) << "still running after Quit";
    EXPECT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string const errors = Errors();
    EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
}
