// New objects' names in the real window: a document of lathes drawn with the
// mouse, opened in a fresh start, and another lathe drawn there; the saved
// document names every object once.
#include <gtest/gtest.h>

#include "scene/ItemFactory.h"

// After gtest: Xlib's macros would clash with its names.
#include "support/EndToEndScene.h"

#include <map>
#include <string>

namespace {

class ItemNamesWindow : public EndToEndSceneFlow {
protected:
    // Fails for every name two saved items share.
    static void ExpectNamesOnce(SavedScene const& saved)
    {
        std::map<std::string, int> seen;
        for (SavedItem const& item : saved.items)
            if (++seen[item.name] == 2)
                ADD_FAILURE() << "two objects are named " << item.name;
    }
    static constexpr int kFileOpen = 1;
};

} // namespace

TEST_F(ItemNamesWindow, ALatheDrawnInAReopenedDocumentTakesANameOfItsOwn)
{
    // Create Lathe is the start-up tool; Space closes each lathe, so the
    // next stroke makes another. Between the two kept, one is drawn and
    // taken back: the running number moves on, as any session's does.
    ASSERT_NO_FATAL_FAILURE(Start());
    CurvedStroke(0.3, 0.5);
    Keys("space");
    CurvedStroke(0.5, 0.5);
    Keys("ctrl+z");
    Keys("space");
    CurvedStroke(0.7, 0.5);
    SavedScene const drawn = SaveAs("drawn.mrv");
    ASSERT_TRUE(drawn.read);
    ASSERT_EQ(drawn.OfKind(CHUNK_EDIT_LATHE).size(), 2u);
    ExpectNamesOnce(drawn);

    // A fresh start, the document opened from the File menu, a lathe drawn.
    morva.reset();
    ASSERT_NO_FATAL_FAILURE(Start());
    Answer(Path("drawn.mrv").string());
    Menu("f", kFileOpen);
    ASSERT_TRUE(WaitForTrace("Command: !Scene:File:Open")) << morva->WaitFailure();
    CurvedStroke(0.5, 0.3);
    SavedScene const reopened = SaveAs("reopened.mrv");
    ASSERT_TRUE(reopened.read);
    ASSERT_EQ(reopened.OfKind(CHUNK_EDIT_LATHE).size(), 3u);
    ExpectNamesOnce(reopened);
    for (size_t i = 0; i < drawn.items.size(); ++i)
        EXPECT_EQ(reopened.items[i].name, drawn.items[i].name) << "the opened objects were renamed";
}
