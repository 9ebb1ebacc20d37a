// The Merge Properties dialog: its controls, the presets, the typed cell size
// and what it refuses, and the solid item that reads the size.
#include "gui/ButtonControls.h"
#include "gui/ModalMgr.h"
#include "solid/DialogSolid.h"
#include "solid/EditSolid.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

// Drives the one global gDialogSolid through a local CModalMgr. Each test starts from a cell size
// of 0.02 with the dialog constructed and made modal. Button clicks and committed text write
// m_solidCellSize, and a CEditSolid takes its own cell size from that when it is constructed. The
// size is shared global state, so it is saved before a test and put back after it.
class MergeProperties : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oldCell = gDialogSolid.m_solidCellSize;
        gDialogSolid.m_solidCellSize = 0.02f;
        gDialogSolid.Construct();
        m_modal.SetModalDialog(&gDialogSolid, nullptr);
    }
    void TearDown() override { gDialogSolid.m_solidCellSize = m_oldCell; }

    CSNamedButtonControl* Button(char const* label)
    {
        // Searches by caption, so it doesn't depend on child order. A miss is reported with
        // ADD_FAILURE because the fatal ASSERT macros need a function returning void.
        for (int i = 0; i < gDialogSolid.children.GetSize(); ++i) {
            auto* button = dynamic_cast<CSNamedButtonControl*>(gDialogSolid.children[i]);
            if (button && button->label == label)
                return button;
        }
        ADD_FAILURE() << "no button " << label;
        return nullptr;
    }
    CSCellSizeEditControl* Field()
    {
        // Relies on the edit control being the seventh child, the order the first test pins down;
        // at any other place the cast gives null.
        return dynamic_cast<CSCellSizeEditControl*>(gDialogSolid.children[6]);
    }
    // Types the text into the field and commits it as a click elsewhere does.
    void Type(char const* text)
    {
        m_modal.SetModalText(Field());
        // Set after SetModalText, so that this is the text CheckEndText finds when it ends the
        // edit.
        m_modal.text = text;
        m_modal.CheckEndText(nullptr);
    }

    CModalMgr m_modal;
    float m_oldCell = 0;
};

} // namespace

TEST_F(MergeProperties, EightControlsInOrderAtTheirPlaces)
{
    EXPECT_EQ(gDialogSolid.GetRect(), CRect(350, 150, 635, 347));
    struct Row {
        std::type_info const& type;
        CRect rect;
        char const* text;
    };
    Row const rows[] = {
        {typeid(CSStaticTextPanel), CRect(4, 4, 169, 20), "Merge Properties"},
        {typeid(CSStaticTextPanel), CRect(4, 33, 169, 49), "Choose precision for merge operations."},
        {typeid(CSNamedButtonControl), CRect(16, 68, 99, 92), "Rough"},
        {typeid(CSNamedButtonControl), CRect(102, 68, 185, 92), "Medium"},
        {typeid(CSNamedButtonControl), CRect(189, 68, 272, 92), "Fine"},
        {typeid(CSStaticTextPanel), CRect(32, 122, 124, 140), "Solid Cell Size"},
        {typeid(CSCellSizeEditControl), CRect(135, 122, 204, 140), nullptr},
        {typeid(CSNamedButtonControl), CRect(198, 160, 271, 184), "OK"},
    };
    // Fatal on a mismatch, since the loop below indexes all eight children.
    ASSERT_EQ(gDialogSolid.children.GetSize(), 8);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        CSPanel* child = gDialogSolid.children[i];
        // Compares the exact dynamic type, so a class derived from the expected one fails here,
        // though a dynamic_cast would accept it.
        EXPECT_EQ(typeid(*child), rows[i].type);
        EXPECT_EQ(child->rect, rows[i].rect);
        // Child rectangles are relative to the dialog, while GetRect adds its corner: the title at
        // (4, 4) lands at (354, 154).
        CRect const onScreen = child->GetRect();
        EXPECT_EQ(onScreen.left, 350 + rows[i].rect.left);
        EXPECT_EQ(onScreen.top, 150 + rows[i].rect.top);
        if (auto* text = dynamic_cast<CSStaticTextPanel*>(child)) {
            EXPECT_EQ(text->text, rows[i].text);
        }
        if (auto* button = dynamic_cast<CSNamedButtonControl*>(child)) {
            EXPECT_EQ(button->label, rows[i].text);
        }
    }
    // Built once: the menu opens it again with the same controls.
    gDialogSolid.Construct();
    EXPECT_EQ(gDialogSolid.children.GetSize(), 8);
    EXPECT_EQ(gDialogSolid.GetToolTip(), "DialogSolid");
}

TEST_F(MergeProperties, PresetsSetTheirCellSizeAndOtherCaptionsNothing)
{
    struct Case {
        char const* caption;
        float size;
    };
    // Medium comes last because the loop after this one expects 0.02 to be still in place.
    for (Case c : {Case{"Rough", 0.08f}, Case{"Fine", 0.005f}, Case{"Medium", 0.02f}}) {
        // A size no preset uses, so a click that did nothing would show.
        gDialogSolid.m_solidCellSize = 1.0f;
        Button(c.caption)->OnClick();
        EXPECT_EQ(gDialogSolid.m_solidCellSize, c.size) << c.caption;
    }
    // Captions must match exactly: a lower-case "fine" or a trailing space selects no preset.
    for (char const* other : {"OK", "", "fine", "Fine ", "Merge Properties"}) {
        SString caption(other);
        DialogSolid::OnPrecisionButton(caption);
        EXPECT_EQ(gDialogSolid.m_solidCellSize, 0.02f) << '"' << other << '"';
    }
    // The member handlers nothing calls set the same sizes.
    gDialogSolid.OnBnClickedButton3();
    EXPECT_EQ(gDialogSolid.m_solidCellSize, 0.08f);
    // In the order 3, 5, 4 every call changes the size, from 0.02 to 0.08, 0.005 and back to 0.02,
    // so a handler without effect would be caught.
    gDialogSolid.OnBnClickedButton5();
    EXPECT_EQ(gDialogSolid.m_solidCellSize, 0.005f);
    gDialogSolid.OnBnClickedButton4();
    EXPECT_EQ(gDialogSolid.m_solidCellSize, 0.02f);
}

TEST_F(MergeProperties, FineThenOkClosesAndTheNextSolidUsesIt)
{
    CEditSolid before;
    Button("Fine")->OnClick();
    // A preset only sets the size; the dialog stays modal until OK.
    EXPECT_EQ(m_modal.dialog, &gDialogSolid);
    Button("OK")->OnClick();
    EXPECT_EQ(m_modal.dialog, nullptr);
    CEditSolid after;
    EXPECT_EQ(after.GetCellSize(), 0.005f);
    // Items made before keep theirs.
    EXPECT_EQ(before.GetCellSize(), 0.02f);
}

TEST_F(MergeProperties, ATypedSizeIsUsedAsTyped)
{
    Type("0.01");
    EXPECT_EQ(gDialogSolid.m_solidCellSize, 0.01f);
    EXPECT_EQ(Field()->GetText(), "0.01");
    // The smallest size shown to be accepted; 0.00009 is refused in the next test.
    Type("0.0001");
    EXPECT_EQ(gDialogSolid.m_solidCellSize, 0.0001f);
    Button("OK")->OnClick();
    CEditSolid solid;
    EXPECT_EQ(solid.GetCellSize(), 0.0001f);
}

TEST_F(MergeProperties, RefusedEntriesLeaveTheSizeAndTheField)
{
    // Starts from 0.08, not the fixture's 0.02, so that keeping the size can be told from falling
    // back to the starting one.
    Button("Rough")->OnClick();
    // Covers text without a number, zero, negatives, non-finite values, sizes just below 0.0001,
    // and 1e39, which is beyond the float maximum of about 3.4e38.
    for (char const* text : {"", "text", "0", "-0.02", "-1", "nan", "inf", "-inf", "1e-5", "0.00009", "1e39"}) {
        Type(text);
        EXPECT_EQ(gDialogSolid.m_solidCellSize, 0.08f) << '"' << text << '"';
        EXPECT_EQ(Field()->GetText(), "0.08") << '"' << text << '"';
    }
    // A refused entry still ends the edit, leaving no control holding the text input.
    EXPECT_EQ(m_modal.textControl, nullptr);
}
