// A fixture for the views: the application with its GUI manager and views,
// and listeners that record in place of the scene, the paint box, "Misc",
// the undo manager and the scene's roles; the views' own
// words are recorded and then carried out.
#pragma once

#include "app/AppMgr.h"
#include "app/Editor.h"
#include "app/Misc.h"
#include "app/MorvaApp.h"
#include "app/ToolManager.h"
#include "app/View.h"
#include "gui/GUIRectManager.h"
#include "gui/WindowsGUI.h"
#include "render/GLDevice.h"
#include "scene/MessageRouter.h"
#include "scene/Scene.h"

#include "support/PrimHolderItem.h"
#include "support/RecordingListener.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

constexpr int kW = 1024, kH = 768;

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitApp();
        pTheApp->m_width = kW;
        pTheApp->m_height = kH;
        gD3D->SetWindowSize(kW, kH);
        gui = gpGUIRectManager;
        gui->Init();
        gui->ComputeLayout();
        router = gpMessageRouter;
        for (char const* name : {"Scene", "PaintBox", "Misc", "UndoManager"})
            Listen(name);
        router->SetRoleLookup([this](SCENE_LISTENER role) { return Listen(SceneListenerName(role)); });
        router->SetViewLookup([this](SString const& name) -> CSMessageListener* {
            CSMessageListener* real = gui->GetViewListener(name);
            if (!real)
                return nullptr;
            Recorder* r = Listen("View:" + name.str(), false);
            r->onAction = [real](SString const& a, SString const& b) { real->ExecuteAction(a, b); };
            return r;
        });
    }
    void TearDown() override { delete pTheApp; }

    Recorder* Listen(std::string const& name, bool registered = true)
    {
        auto& slot = recorders[name];
        if (!slot) {
            slot = std::make_unique<Recorder>(name, log);
            if (registered)
                router->RegisterMessageListener(name.c_str(), slot.get());
        }
        return slot.get();
    }

    CS3DView* View(int viewport) { return static_cast<CS3DView*>(gui->views[viewport]); }
    CPoint Centre(CSView* v)
    {
        CRect const r = v->GetActiveRect();
        return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // A press, moves and a release through the window's dispatcher.
    void Drag(CPoint from, std::vector<CPoint> const& path, EMouseButton button = MOUSE_LEFT)
    {
        CSWindowsGUI& w = *gpWindowsGUI;
        unsigned const held = button == MOUSE_MIDDLE ? MF_MIDDLE : MF_LEFT;
        w.OnMouseMove(0, from);
        w.OnMouseDown(button, held, from);
        CPoint last = from;
        for (CPoint const& p : path) {
            w.OnMouseMove(held, p);
            last = p;
        }
        w.OnMouseUp(button, last);
    }
    void SetTool(long t) { gpToolManager->selectedTool = t; }
    // The log with each line's values after the action replaced by "*"
    // where the line starts with one of the given prefixes.
    Log Shape(std::vector<std::string> const& valueLines)
    {
        Log out;
        for (std::string const& line : log) {
            std::string l = line;
            for (std::string const& p : valueLines)
                if (l.compare(0, p.size(), p) == 0)
                    l = p + "*";
            out.push_back(l);
        }
        return out;
    }
    PrimHolderItem* AddSelected(std::vector<Triangle> const& tris)
    {
        auto* item = new PrimHolderItem(tris);
        item->GetBBox()->min = CVec3(-1, -1, -1);
        item->GetBBox()->max = CVec3(1, 1, 1);
        CScene::Get()->AppendItem(item);
        CScene::Get()->Select(item);
        return item;
    }

    CGUIRectManager* gui = nullptr;
    CSMessageRouter* router = nullptr;
    Log log;
    std::map<std::string, std::unique_ptr<Recorder>> recorders;
};

// A square facing both ways across the origin, in the Front view's sight.
inline std::vector<Triangle> FacingSquare(float s)
{
    CVec3 a(-s, -s, 0), b(s, -s, 0), c(s, s, 0), d(-s, s, 0);
    return {{a, b, c}, {a, c, d}, {a, c, b}, {a, d, c}};
}

