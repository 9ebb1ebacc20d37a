// Typing into a panel's field on the offscreen context, through the window's
// dispatcher: every key redraws the field at once with the text being typed
// and its caret, as a field holding that text would be drawn.
#include "gui/EditControls.h"
#include "gui/GUIRenderPrimitives.h"
#include "gui/ModalMgr.h"
#include "gui/WindowsGUI.h"
#include "render/FramePasses.h"
#include "scene/Scene.h"

#include "GuiAppTest.h"
#include "support/EglContext.h"
#include "support/MapsFolder.h"
#include "support/PrimHolderItem.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr unsigned kBackspace = 136, kEnter = 13;

class TypedTextGL : public GuiAppTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_gl.Ok()) << m_gl.Error();
        GuiAppTest::SetUp();
        gD3D->SetWindowSize(kWidth, kHeight);
        std::filesystem::path const old = std::filesystem::current_path();
        std::filesystem::current_path(MORVA_RESOURCE_DIR);
        bool const loaded = LoadGuiResources();
        std::filesystem::current_path(old);
        ASSERT_TRUE(loaded);
        item = new PrimHolderItem;
        item->SetName("Lathe1");
        CScene::Get()->AppendItem(item);
        CScene::Get()->Select(item);
        for (long i = 0; i < Panel(1)->children.GetSize(); ++i)
            if (auto* f = dynamic_cast<CSObjectNameControl*>(Panel(1)->children[i]))
                field = f;
        ASSERT_NE(field, nullptr);
        DirtyGui(kPassAll);
        app->RenderImmediate();
    }
    void TearDown() override
    {
        if (CModalMgr::Get())
            CModalMgr::Get()->textControl = nullptr;
        gGUIRenderManager.Release();
        GuiAppTest::TearDown();
    }

    // The field's pixels as the framebuffer holds them now.
    std::vector<uint32_t> FieldPixels() const
    {
        CRect const r = field->GetRect();
        std::vector<uint32_t> out;
        for (long y = r.top; y < r.bottom; ++y)
            for (long x = r.left; x < r.right; ++x)
                out.push_back(m_gl.Pixel(int(x), int(y)));
        return out;
    }
    void Key(unsigned key, unsigned typed = 0)
    {
        gpWindowsGUI->OnKeyDown(key, typed);
        gpWindowsGUI->OnKeyUp(key);
    }

    EglContext m_gl{kWidth, kHeight};
    MapsFolder maps;
    PrimHolderItem* item = nullptr;
    CSObjectNameControl* field = nullptr;
};

TEST_F(TypedTextGL, EveryKeyShowsTheTextBeingTypedWithItsCaret)
{
    CRect const r = field->GetRect();
    CPoint const middle((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    gpWindowsGUI->OnMouseMove(0, middle);
    gpWindowsGUI->OnMouseDown(MOUSE_LEFT, MF_LEFT, middle);
    gpWindowsGUI->OnMouseUp(MOUSE_LEFT, middle);
    ASSERT_EQ(CModalMgr::Get()->textControl, field);

    // What the field shows after each key, against a field that holds the
    // same text with the caret, drawn by a GUI pass of its own.
    struct Step {
        unsigned key, typed;
        char const* shown;
    } const steps[] = {
        {kBackspace, 0, "Lathe|"}, {kBackspace, 0, "Lath|"}, {kBackspace, 0, "Lat|"}, {kBackspace, 0, "La|"},
        {'P', 'P', "LaP|"},        {'O', 'o', "LaPo|"},      {'T', 't', "LaPot|"},
    };
    std::vector<std::vector<uint32_t>> typed;
    for (Step const& s : steps) {
        Key(s.key, s.typed);
        EXPECT_EQ(field->GetCurrentText(), s.shown);
        typed.push_back(FieldPixels());
    }
    EXPECT_EQ(item->GetName(), "Lathe1") << "nothing is committed before Enter";
    CModalMgr::Get()->textControl = nullptr;
    for (size_t i = 0; i < typed.size(); ++i) {
        item->SetName(steps[i].shown);
        DirtyGui(kPassGui);
        app->RenderImmediate();
        EXPECT_EQ(typed[i], FieldPixels()) << "while typing, the field did not show \"" << steps[i].shown << "\"";
    }
    EXPECT_NE(typed[0], typed[1]);

    // Enter commits the text, which the field then shows without its caret.
    item->SetName("Lathe1");
    gpWindowsGUI->OnMouseDown(MOUSE_LEFT, MF_LEFT, middle);
    gpWindowsGUI->OnMouseUp(MOUSE_LEFT, middle);
    Key(kBackspace);
    Key(kEnter);
    EXPECT_EQ(item->GetName(), "Lathe");
    std::vector<uint32_t> const committed = FieldPixels();
    item->SetName("Lathe");
    DirtyGui(kPassGui);
    app->RenderImmediate();
    EXPECT_EQ(committed, FieldPixels());
}

} // namespace
