// Edit fields: text entry through the modal manager, the selection they
// need, and the number parse.
#include "gui/EditControls.h"
#include "gui/ModalMgr.h"

#include "app/Misc.h"

#include "ControlTest.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Exercises text entry by pressing a field, editing the string held by the modal manager and then
// ending the edit, which is when the field's value is written or sent as a command. The fields are
// given no manager, scene or recorder; they meet them through the program's shared state, so the
// fixture must have these objects alive before a field is pressed.
class EditField : public ::testing::Test {
protected:
    CModalMgr modal;
    CommandRecorder rec;
    CScene scene;
    CMisc misc;
};

TEST_F(EditField, TypedTextCommitsThroughTheModalManager)
{
    SString target = "old";
    CSStringEditControl field(nullptr, CRect(0, 0, 100, 16), &target);
    Drag(field, CPoint(5, 5), {});
    ASSERT_EQ(modal.textControl, &field);
    // The press copies the field's present value into the manager, so typing starts from "old" and
    // not from an empty string.
    EXPECT_EQ(modal.text, "old");
    modal.text = "new name";
    // The bar is the caret, shown only while this field is the one being edited. The target still
    // holds "old" here because typing alone writes nothing back.
    EXPECT_EQ(field.GetCurrentText(), "new name|");
    EXPECT_EQ(target, "old");
    modal.CheckEndText(&field);  // clicking the field itself keeps typing
    EXPECT_EQ(modal.textControl, &field);
    modal.CheckEndText(nullptr);
    EXPECT_EQ(modal.textControl, nullptr);
    EXPECT_EQ(target, "new name");
    EXPECT_EQ(field.GetCurrentText(), "new name");
}

TEST_F(EditField, FieldsOfTheSelectionNeedOne)
{
    CSObjectNameControl name(nullptr, CRect(0, 0, 100, 16));
    CSMaterialNameControl material(nullptr, CRect(0, 20, 100, 36));
    // With nothing selected there is no name to edit, so the press must leave the manager without
    // a text control.
    Drag(name, CPoint(5, 5), {});
    EXPECT_EQ(modal.textControl, nullptr);
    EXPECT_EQ(name.GetText(), "");

    CEditItem* item = AddSelected(scene, 3);
    ASSERT_NE(item, nullptr);
    item->SetName("Vase");
    item->GetProperties().SetMaterialName("Clay");
    Drag(name, CPoint(5, 5), {});
    ASSERT_EQ(modal.textControl, &name);
    EXPECT_EQ(modal.text, "Vase");
    modal.text = "Jug";
    // Ending the first edit before the second press matters: both fields share modal.text, and
    // pressing the material field replaces "Jug" with "Clay".
    modal.CheckEndText(&material);  // the dispatcher, as the next field is pressed
    Drag(material, CPoint(5, 25), {});
    EXPECT_EQ(modal.textControl, &material);
    EXPECT_EQ(modal.text, "Clay");
    modal.CheckEndText(nullptr);
    // Clay is sent although it was not changed, so ending an edit commits whatever text is there.
    EXPECT_EQ(rec.log, std::vector<std::string>({"SelectedObject:SetName:Jug", "SelectedObject:SetMaterialName:Clay"}));
    EXPECT_EQ(name.GetToolTip(), "Object Name");
    EXPECT_EQ(material.GetToolTip(), "Material Name");
}

TEST_F(EditField, NumberFieldKeepsItsValueForTextThatIsNotAFiniteNumber)
{
    struct Case {
        char const* text;
        // NaN can mark the unchanged rows because no accepted text yields it. It compares unequal
        // even to itself, hence the isnan test below.
        float value;  // NaN: unchanged
    } const cases[] = {
        {"2.5", 2.5f},   {"-3", -3.0f},  {" 7e2", 700.0f}, {"12abc", 12.0f},
        {"nan", NAN},    {"inf", NAN},   {"-INF", NAN},    {"1e999", NAN},
        {"1e39", NAN},   {"abc", NAN},   {"", NAN},        {"   ", NAN},
    };
    for (Case const& c : cases) {
        // Each case starts again from 1.25, which a float holds exactly, so an untouched value can
        // be compared with plain equality. 1e39 fits a double but is beyond the largest float,
        // about 3.4e38, and must be refused just as 1e999 is.
        float v = 1.25f;
        CSNumberEditControl field(nullptr, CRect(0, 0, 50, 16), &v);
        field.SetText(c.text);
        if (std::isnan(c.value))
            EXPECT_EQ(v, 1.25f) << c.text;
        else
            EXPECT_FLOAT_EQ(v, c.value) << c.text;
    }
    float v = 0.5f;
    CSNumberEditControl field(nullptr, CRect(0, 0, 50, 16), &v);
    EXPECT_EQ(field.GetText(), "0.5");
    EXPECT_TRUE(field.NumberMode());
    EXPECT_FALSE(field.RequiresObject());
}

} // namespace
