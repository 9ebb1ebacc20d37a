// What the real program tells the user from its shell, in the real window:
// a Help item with no browser to show its page names the page's address,
// and a start-up message (a document that cannot be opened) stands over
// the window drawn as it is once the message is answered, in every way
// the frame reaches the window.
#include "support/PresentModes.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros would clash with its names.
#include "support/EndToEnd.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

class ShellMessages : public EndToEndFlow {};

// The opener says by its exit status whether a browser took the page:
// xdg-open exits 3 when it finds no handler. With no opener on PATH at all
// the program cannot start one. Either way the user is told where the page
// is, and the program goes on.
TEST_F(ShellMessages, AHelpItemWithNoBrowserSaysWhereThePageIs)
{
    struct Case {
        char const* what;
        bool opener;  // a stand-in xdg-open on PATH that finds no browser
    } const cases[] = {
        {"an opener that finds no browser", true},
        {"no opener", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::path const bin = Path(c.opener ? "opener" : "empty");
        std::filesystem::create_directories(bin);
        if (c.opener) {
            // Nothing but itself on PATH: the shell's own commands only.
            std::ofstream(bin / "xdg-open") << "#!/bin/sh\necho \"$1\" > '" << (bin / "asked.txt").string()
                                            << "'\necho \"xdg-open: no method available for opening '$1'\" >&2\n"
                                               "exit 3\n";
            std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
        }
        {
            ChildEnvironment const path("PATH", bin.string());
            ASSERT_NO_FATAL_FAILURE(Start());
        }
        Answer("ok");
        Keys("F1");
        ASSERT_TRUE(WaitForTrace("Web link: ", 30)) << "Help > Help Contents opened nothing";
        std::string out = morva->Output();
        size_t const at = out.find("Web link: ") + 10;
        std::string const address = out.substr(at, out.find('\n', at) - at);
        ASSERT_TRUE(WaitForTrace(address + "\" answered \"ok\"", 60)) << "nothing told where the page is";
        out = morva->Output();
        EXPECT_NE(out.find("SMessageBox: \"Could not open the page in a web browser. Its address is:\n" + address +
                           "\" answered \"ok\""),
                  std::string::npos)
            << out;
        if (c.opener) {
            std::ifstream asked(bin / "asked.txt");
            std::string line;
            std::getline(asked, line);
            EXPECT_EQ(line, address) << "the opener was not given the page";
        }
        EXPECT_FALSE(Settled().Empty()) << "the program stopped drawing after the message";
        EXPECT_TRUE(morva->Running());
        morva->Stop();
    }
}

class StartUpMessage : public EndToEndFlow, public ::testing::WithParamInterface<PresentMode> {
protected:
    ChildEnvironment m_present{"MORVA_PRESENT", GetParam().present};
    ChildEnvironment m_trash{"MORVA_PRESENT_TRASH", GetParam().trash};
};

// Started with a file that is no document, the program says so in a
// message before its first frame is shown. While the message waits, the
// window shows the program drawn whole, exactly as it shows it once the
// message is answered: not black, not half drawn.
TEST_P(StartUpMessage, TheWindowIsDrawnBehindIt)
{
    grabStrip = true;
    std::ofstream(Path("bad.mrv")) << "not a document\n";
    Answer("hold");
    ASSERT_NO_FATAL_FAILURE(Start({"bad.mrv"}));
    ASSERT_NE(morva->Output().find(GetParam().traced), std::string::npos) << "the program took another way";
    ASSERT_TRUE(WaitForTrace("Dialog: held open", 60));
    endtoend::Frame const held = Settled();
    Answer("ok");
    ASSERT_TRUE(WaitForTrace("SMessageBox: \"Morva could not open", 60));
    EXPECT_NE(morva->Output().find("/bad.mrv\": it is not a Morva document.\" answered \"ok\""), std::string::npos)
        << morva->Output();
    endtoend::Frame const answered = Settled();
    EXPECT_EQ(held.Differ(answered), 0) << "the window behind the message is not the window after it";
}

INSTANTIATE_TEST_SUITE_P(Present, StartUpMessage, ::testing::ValuesIn(kPresentModes),
                         [](::testing::TestParamInfo<PresentMode> const& info) { return info.param.name; });

} // namespace
