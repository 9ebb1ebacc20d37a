// The modal manager's keys: typing into a field, and Escape on a dialog.
#include "gui/EditControls.h"
#include "gui/ModalMgr.h"
#include "gui/WindowsGUI.h"

#include "GuiAppTest.h"

#include <string>

namespace {

class ModalText : public GuiAppTest {
protected:
    void SetUp() override
    {
        GuiAppTest::SetUp();
        modal = CModalMgr::Get();
        field = std::make_unique<CSStringEditControl>(nullptr, CRect(0, 0, 100, 16), &target);
    }
    void TearDown() override
    {
        modal->textControl = nullptr;
        modal->dialog = nullptr;
        field.reset();
        GuiAppTest::TearDown();
    }
    // Types a string the way the window delivers it: the key code (letters
    // upper case, Space 53) with the typed character beside it.
    void Type(std::string const& s)
    {
        for (char c : s) {
            unsigned key = (c >= 'a' && c <= 'z') ? unsigned(c - 'a' + 'A') : c == ' ' ? 53u : unsigned(c);
            gpWindowsGUI->OnKeyDown(key, static_cast<unsigned char>(c));
            gpWindowsGUI->OnKeyUp(key);
        }
    }

    CModalMgr* modal = nullptr;
    SString target = "old";
    std::unique_ptr<CSStringEditControl> field;
};

TEST_F(ModalText, TypedCharactersKeepTheirCase)
{
    modal->SetModalText(field.get());
    modal->text = "";
    Type("aB_-.9");
    EXPECT_EQ(modal->text, "aB_-.9");
    Type(" #");  // neither is typable; Space is not '5'
    EXPECT_EQ(modal->text, "aB_-.9");
    EXPECT_EQ(target, "old");
}

TEST_F(ModalText, EditingKeysCommitCancelAndDelete)
{
    struct Case {
        char const* start;
        unsigned key;
        char const* text;      // the edit text after the key
        bool typing;           // still typing
        char const* target;    // the field's text
    } const cases[] = {
        {"abc", 136, "ab", true, "old"},
        {"abc", 147, "ab", true, "old"},
        {"", 136, "", true, "old"},
        {"new", 13, "new", false, "new"},
        {"new", 27, "new", false, "old"},
    };
    for (auto const& c : cases) {
        target = "old";
        modal->SetModalText(field.get());
        modal->text = c.start;
        EXPECT_TRUE(modal->OnKeyDown(c.key));
        EXPECT_EQ(modal->text, c.text) << c.key;
        EXPECT_EQ(modal->textControl != nullptr, c.typing) << c.key;
        EXPECT_EQ(target, c.target) << c.key;
        modal->textControl = nullptr;
    }
}

TEST_F(ModalText, UntypableKeysAreSwallowedWithoutARedraw)
{
    modal->SetModalText(field.get());
    gui->dirty = 0;
    EXPECT_TRUE(modal->OnKeyDown('#', '#'));
    EXPECT_EQ(gui->dirty, 0u);
    EXPECT_TRUE(modal->OnKeyUp('#'));
    // Keys while typing never reach the table: Tab does not hide panels.
    gpWindowsGUI->OnKeyDown(146);
    EXPECT_FALSE(gui->hideAll);
}

TEST_F(ModalText, EscapeClosesADialogAndStillReachesTheTable)
{
    CEditTextDialog dialog(nullptr);
    modal->SetModalDialog(&dialog, nullptr);
    gui->dirty = 0;
    EXPECT_FALSE(modal->OnKeyDown(27));
    EXPECT_EQ(modal->dialog, nullptr);
    EXPECT_EQ(gui->dirty & 7u, 0u);  // the render took the dirty bits
    modal->SetModalDialog(&dialog, nullptr);
    gpWindowsGUI->OnKeyDown(27);
    EXPECT_EQ(modal->dialog, nullptr);
    EXPECT_TRUE(gpWindowsGUI->IsKeyDown(27));
    gpWindowsGUI->OnKeyUp(27);
    // Other keys leave an open dialog alone.
    modal->SetModalDialog(&dialog, nullptr);
    EXPECT_FALSE(modal->OnKeyDown('A'));
    EXPECT_EQ(modal->dialog, &dialog);
}

TEST_F(ModalText, APressOnAnotherControlCommitsTheText)
{
    modal->SetModalText(field.get());
    modal->text = "typed";
    gpWindowsGUI->OnMouseDown(MOUSE_LEFT, MF_LEFT, CPoint(600, 300));  // a view
    EXPECT_EQ(modal->textControl, nullptr);
    EXPECT_EQ(target, "typed");
    gpWindowsGUI->OnMouseUp(MOUSE_LEFT, CPoint(600, 300));
}

} // namespace
