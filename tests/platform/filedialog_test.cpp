// Open and save panels over a stand-in dialog tool: the arguments it gets
// per mode, the answers it gives, and the extension of a chosen path.
#include "gui/FileDialog.h"
#include "platform/FileDialog.h"
#include "support/ScriptedAnswers.h"
#include "support/StandInTool.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// The buffer holds three characters and a terminator. It starts full of 'x' so that a call which
// writes nothing, or forgets the terminator, can't pass for an empty result. The text goes in as a
// writable copy because the function takes a plain char pointer.
std::string Extension(char const* path)
{
    SString s(path);
    std::string text(path);
    char out[4] = {'x', 'x', 'x', 'x'};
    ExtractExtension(out, s, text.data());
    return out;
}

class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oldMode = g_FileDialogExtMode;
        m_cwd = std::filesystem::current_path().string();
    }
    void TearDown() override { g_FileDialogExtMode = m_oldMode; }

    StandInTool zenity{"zenity"};
    std::string m_cwd;
    int m_oldMode = 3;
};

} // namespace

TEST(FileDialogExtension, TakesAtMostThreeCharactersAfterTheLastDotOfTheName)
{
    // A longer extension gives nothing rather than its first three letters: "jpeg" yields "", not
    // "jpe". Only a dot after the last slash counts, so "/a.b/file" has no extension.
    struct Case {
        char const* path;
        char const* ext;
    } const cases[] = {
        {"/a/b/file.jpeg", ""}, {"/a/b/file.obj", "obj"}, {"/a.b/file", ""}, {"x.", ""},
        {"/a/b/file.OBJ", "OBJ"}, {"file", ""},          {"a.tar.gz", "gz"}, {"/a.b/", ""},
    };
    for (auto const& c : cases)
        EXPECT_EQ(Extension(c.path), c.ext) << c.path;
}

TEST(FileDialogExtension, ReadsNothingPastAShorterText)
{
    SString path("/a/file.obj");
    // The dot sits at index 7 of the path, but this text ends at index 4. An offset found in the
    // one must not be used to read the other.
    char text[] = "/a/f";
    char out[4] = {'x', 'x', 'x', 'x'};
    ExtractExtension(out, path, text);
    EXPECT_STREQ(out, "");
}

TEST_F(FileDialogTest, ArgumentsFollowTheModeAndThePanelKind)
{
    // A filter is the list of extensions, a bar, then one pattern for each. Letters become pairs
    // so that either case matches, and digits stay as they are: "3ds" turns into "*.3[dD][sS]".
    struct Case {
        bool open;
        int mode;
        char const* filter;  // "(none)" when nothing is restricted
    } const cases[] = {
        {true, 0, "bmp | *.[bB][mM][pP]"},
        {true, 1, "bmp jpg | *.[bB][mM][pP] *.[jJ][pP][gG]"},
        {false, 2, "obj | *.[oO][bB][jJ]"},
        {false, 3, "mrv | *.[mM][rR][vV]"},
        {true, 4, "txt | *.[tT][xX][tT]"},
        {true, 5, "(none)"},
        {false, FDM_EXPORT, "obj 3ds x | *.[oO][bB][jJ] *.3[dD][sS] *.[xX]"},
        {false, FDM_SCREENSHOT, "bmp tga | *.[bB][mM][pP] *.[tT][gG][aA]"},
        {false, -1, "(none)"},
    };
    for (auto const& c : cases) {
        g_FileDialogExtMode = c.mode;
        zenity.Plan("exit 1");
        // The default extension and the filter text stay the same in every case, so the expected
        // filters can come only from the mode.
        SFileDialog dialog(c.open, "mrv", "scene.mrv", 0, "MRV (*.mrv) |*.MRV||");
        EXPECT_EQ(dialog.DoModal(), 2);
        EXPECT_EQ(zenity.ArgValue("--file-filter="), c.filter) << c.mode;
        EXPECT_TRUE(zenity.HasArg("--file-selection"));
        EXPECT_TRUE(zenity.HasArg("--modal"));
        EXPECT_EQ(zenity.HasArg("--save"), !c.open);
        EXPECT_EQ(zenity.HasArg("--confirm-overwrite"), !c.open);
        EXPECT_EQ(zenity.ArgValue("--title="), c.open ? "Open" : "Save");
        // No display here: nothing to attach to.
        EXPECT_EQ(zenity.ArgValue("--attach="), "(none)");
        // An open panel names the file only when the folder holds it.
        EXPECT_EQ(zenity.ArgValue("--filename="), m_cwd + (c.open ? "/" : "/scene.mrv"));
    }
}

TEST_F(FileDialogTest, StartsInTheCurrentFolderOrAtAGivenPath)
{
    SFileDialog bare(true, nullptr, nullptr, 0, nullptr);
    bare.DoModal();
    EXPECT_EQ(zenity.ArgValue("--filename="), m_cwd + "/");
    // An absolute path is handed over as it is, not joined to the working folder.
    SFileDialog full(false, nullptr, "/data/old.mrv", 0, nullptr);
    full.DoModal();
    EXPECT_EQ(zenity.ArgValue("--filename="), "/data/old.mrv");
}

TEST_F(FileDialogTest, AChosenFileGivesOneWithPathNameAndExtension)
{
    g_FileDialogExtMode = 2;
    // The space and the semicolon must survive, since the tool's output line is one path and not a
    // list. The newline that echo adds is not part of it.
    zenity.Plan("echo '/home/u/My Models/a;b.obj'; exit 0");
    SFileDialog dialog(true, "obj", nullptr, 0, nullptr);
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(dialog.path, "/home/u/My Models/a;b.obj");
    ASSERT_NE(dialog.m_fileName, nullptr);
    EXPECT_STREQ(dialog.m_fileName, "/home/u/My Models/a;b.obj");
    // The name points into the dialog's own buffer, so it is good only as long as that buffer is.
    EXPECT_EQ(dialog.m_fileName, dialog.m_pathBuffer);
    EXPECT_STREQ(dialog.m_extension, "obj");
    EXPECT_EQ(dialog.GetToolTip(), "FileDialog");
}

TEST_F(FileDialogTest, ASaveAddsTheModesFirstExtensionToANameWithoutAnAllowedOne)
{
    // An allowed extension is matched in either case and kept as typed. Any other is added to, not
    // replaced: mode 1 allows bmp and jpg, so "photo.png" becomes "photo.png.bmp". Mode 7 adds
    // nothing.
    struct Case {
        int mode;
        char const* answer;
        char const* path;
    } const cases[] = {
        {3, "/d/scene", "/d/scene.mrv"},
        {3, "/d/scene.MRV", "/d/scene.MRV"},
        {3, "/d.x/scene", "/d.x/scene.mrv"},
        {1, "/d/photo.JPG", "/d/photo.JPG"},
        {1, "/d/photo.png", "/d/photo.png.bmp"},
        {FDM_SCREENSHOT, "/d/shot", "/d/shot.bmp"},
        {FDM_SCREENSHOT, "/d/shot.TGA", "/d/shot.TGA"},
        {7, "/d/notes", "/d/notes"},
    };
    for (auto const& c : cases) {
        g_FileDialogExtMode = c.mode;
        zenity.Plan(std::string("echo '") + c.answer + "'; exit 0");
        TraceRecorder trace;
        SFileDialog dialog(false, nullptr, nullptr, 0, nullptr);
        EXPECT_EQ(dialog.DoModal(), 1);
        EXPECT_EQ(dialog.path, c.path);
        // The trace shows the path after the extension was added, not the tool's raw answer.
        EXPECT_EQ(trace.Count(std::string("SFile= ") + c.path), 1);
    }
}

TEST_F(FileDialogTest, CancelFailureOrACrashNeverChoosesAFile)
{
    // A printed path counts only with exit status 0. In the second case the shell kills itself by
    // a signal after printing, and in the third it exits with 5; both paths are dropped.
    struct Case {
        bool open;
        char const* plan;
        int logged;  // the open panel logs an unexpected end
    } const cases[] = {
        {true, "exit 1", 0},
        {true, "echo /d/a.mrv; kill -SEGV $$", 1},
        {true, "echo /d/a.mrv; exit 5", 1},
        {false, "exit 255", 0},
        {true, "exit 0", 1},  // OK without a path
    };
    for (auto const& c : cases) {
        zenity.Plan(c.plan);
        TraceRecorder trace;
        SFileDialog dialog(c.open, nullptr, nullptr, 0, nullptr);
        EXPECT_EQ(dialog.DoModal(), 2) << c.plan;
        EXPECT_TRUE(dialog.path.IsEmpty());
        EXPECT_EQ(dialog.m_fileName, nullptr);
        EXPECT_EQ(trace.Count("doOpen tvarInt not equal 1 or zero"), c.logged) << c.plan;
    }
}

TEST_F(FileDialogTest, APathTooLongToKeepIsRefusedWhole)
{
    // This comes to the capacity plus 5 characters. It must be refused, because a shortened path
    // would name a different file.
    std::string const longPath = "/" + std::string(SFileDialog::kPathCapacity, 'a') + ".mrv";
    zenity.Plan("echo '" + longPath + "'; exit 0");
    TraceRecorder trace;
    SFileDialog dialog(true, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_TRUE(dialog.path.IsEmpty());
    EXPECT_EQ(dialog.m_fileName, nullptr);
    EXPECT_EQ(trace.Count("too long"), 1);

    // The longest path that fits is kept whole.
    std::string const fits = "/" + std::string(SFileDialog::kPathCapacity - 6, 'b') + ".mrv";
    // One slash, the capacity less 6 letters and the four of ".mrv" make the capacity less 1,
    // which leaves room for the terminator.
    ASSERT_EQ(fits.size(), SFileDialog::kPathCapacity - 1);
    zenity.Plan("echo '" + fits + "'; exit 0");
    // The same dialog is run again, so a refusal must leave nothing behind that spoils the next
    // answer.
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(std::string(dialog.m_pathBuffer), fits);
}

TEST_F(FileDialogTest, AMissingToolIsTracedAndCancels)
{
    char const* path = std::getenv("PATH");
    // Copied before the change, as setenv may invalidate the pointer that getenv returned.
    std::string const old = path ? path : "";
    ::setenv("PATH", "/nonexistent", 1);
    TraceRecorder trace;
    SFileDialog dialog(true, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(dialog.DoModal(), 2);
    ::setenv("PATH", old.c_str(), 1);
    EXPECT_EQ(trace.Count("Cannot start zenity"), 1);
}

TEST_F(FileDialogTest, ScriptedAnswersReplaceThePanel)
{
    // The answers are used up in order by whichever panel runs next, open or save, so the save
    // panel below gets the third.
    ScriptedAnswers answers({"/d/first.mrv", "cancel", "/d/second"});
    SFileDialog open(true, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(open.DoModal(), 1);
    EXPECT_EQ(open.path, "/d/first.mrv");
    EXPECT_EQ(open.DoModal(), 2);
    SFileDialog save(false, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(save.DoModal(), 1);
    // A scripted answer gets its extension like one from the tool. The test sets no mode, so
    // ".mrv" depends on the mode already in force.
    EXPECT_EQ(save.path, "/d/second.mrv");
    // Past the last line: cancel.
    EXPECT_EQ(open.DoModal(), 2);
    EXPECT_FALSE(zenity.Ran());
}
