// A click is taken where the input before it left things, however the
// program's frames fall between them. A press and release on a view's
// menu, sent while a question holds the program and so handled together
// with no frame drawn in between, choose the row they were released on;
// sent behind the key that shows the panels again, they find the menu
// where the panels put it back, not where the last frame had it.
#include "app/MorvaApp.h"
#include "app/View.h"
#include "gui/GUIRectManager.h"
#include "gui/TextMenuControls.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros would clash with its names.
#include "support/EndToEnd.h"
#include "support/ClientLayout.h"

#include <string>

namespace {

// The Object activity of the views' corner menus (a lathe selected).
constexpr long kObjectActivity = 1;

// Where the Perspective view's Object menu stands in the start-up layout,
// and the row a click chooses: read from the program's own layout.
struct MenuPlace {
    ClientPoint title, row;
    bool found = false;
};

MenuPlace ObjectMenu(char const* label)
{
    MenuPlace place;
    CGUIRectManager* gui = LayOutAtClientSize();
    CSView* view = gui->views[VIEW_PERSPECTIVE];
    for (long k = 0; view && k < view->children.GetSize(); ++k) {
        auto* menu = dynamic_cast<CSViewActivityMenuControl*>(view->children[k]);
        if (!menu || menu->activity != kObjectActivity)
            continue;
        CRect const r = menu->GetRect();
        place.title = {int(r.left + r.right) / 2, int(r.top + r.bottom) / 2};
        CPoint const origin = menu->GetOptionChooserOrigin(), size = menu->GetOptionSize();
        for (long i = 0; i < menu->GetNumOptions(); ++i)
            if (menu->GetOptionText(i) == label) {
                place.row = {int(origin.x + size.x / 2), int(origin.y + i * size.y + size.y / 2)};
                place.found = true;
            }
    }
    delete pTheApp;
    return place;
}

class QueuedClick : public EndToEndFlow {};

TEST_F(QueuedClick, ChoosesTheRowWhereTheInputBeforeItLeftTheMenu)
{
    // A row that keeps the selection, so the menu stays for the next case.
    MenuPlace const menu = ObjectMenu("Paste Properties");
    ASSERT_TRUE(menu.found) << "the Perspective view has no Object menu row \"Paste Properties\"";
    ASSERT_NO_FATAL_FAILURE(Start());
    CurvedStroke(0.5, 0.45);
    ASSERT_TRUE(WaitForTrace("Command: !Misc:Create:Lathe", 30)) << "no lathe was made to show the Object menu";

    struct Case {
        char const* what;
        char const* shownBefore;  // keys whose frame shows before the hold
        char const* queuedBefore; // keys queued ahead of the click
    } const cases[] = {
        {"the click alone", "", ""},
        {"the panels hidden, then shown again ahead of the click", "Tab", "Tab"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        if (*c.shownBefore) {
            Keys(c.shownBefore);
            ASSERT_FALSE(Settled().Empty());
        }
        // File > New asks first; held, the program handles nothing until
        // it is answered, and then all that came meanwhile at once.
        Answer("hold");
        Menu("f", 0);
        ASSERT_TRUE(WaitForTrace("Dialog: held open", 30));
        size_t const from = morva->Output().size();
        std::string input;
        if (*c.queuedBefore)
            input += "key --window " + id + " " + c.queuedBefore + " ";
        auto const at = [&](ClientPoint p) {
            return "mousemove --window " + id + " " + std::to_string(p.x) + " " +
                   std::to_string(p.y + kMenuStripHeight) + " ";
        };
        input += at(menu.title) + "mousedown 1 " + at({menu.title.x + 1, menu.title.y}) + at(menu.row) + "mouseup 1";
        Xdo(input);
        Answer("no");
        // A held question answers the test's syncs itself: what came
        // meanwhile is handled only once it has its answer.
        ASSERT_TRUE(WaitForTrace("start with an empty scene?\" answered \"no\"", 30));
        ASSERT_TRUE(Sync()) << "the program did not come to rest after the question";
        std::string const handled = morva->Output().substr(from);
        EXPECT_NE(handled.find("Command: !?SelectedObject:Paste:Properties"), std::string::npos)
            << "the click chose no row:\n" << handled;
        EXPECT_EQ(handled.find("Drag: "), std::string::npos) << "the click reached the view:\n" << handled;
    }
    EXPECT_TRUE(morva->Running());
}

} // namespace
