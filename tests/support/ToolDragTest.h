// A fixture for the tools' drags: the application objects, a scene of
// lathes, and a perspective view over the whole window whose drags the test
// runs by calling the tool's slots with the mouse where it asks.
#pragma once

#include "app/AppMgr.h"
#include "app/Editor.h"
#include "app/Misc.h"
#include "app/MorvaApp.h"
#include "app/ToolManager.h"
#include "app/ToolSelect.h"
#include "app/ToolTransform.h"
#include "app/View.h"
#include "gui/GUIRectManager.h"
#include "gui/Input.h"
#include "render/GLDevice.h"
#include "scene/EditItem.h"
#include "scene/MessageRouter.h"
#include "scene/PolyLine.h"
#include "scene/Scene.h"

#include "support/ItemFolderTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

class ToolDragTest : public ItemFolderTest {
protected:
    static constexpr int kWidth = 1024, kHeight = 768;

    void SetUp() override
    {
        ItemFolderTest::SetUp();
        InitApp();
        misc = pTheApp->misc;
        misc->Register();
        gAppMgr->undoManager.Register();
        scene = CScene::Get();
        scene->Register();
        CEditor::Get()->Init();
        // No panels: the views' area is the whole window, as the layout
        // that questions about a point make first finds it.
        pTheApp->m_width = kWidth;
        pTheApp->m_height = kHeight;
        gD3D->SetWindowSize(kWidth, kHeight);
        gpGUIRectManager->freeRect = CRect{0, 0, kWidth, kHeight};
        view.camera = CCamera({0, 1, 0, 1}, 20.0f, 0.0f, 0.0f, true, VIEW_PERSPECTIVE, 0);
        // Wide enough to show x from -7 to 7 on the z = 0 plane.
        view.camera.settings.zoom = 3.0f;
        ASSERT_TRUE(view.camera.ComputeCameraMatrices());
        gTMask = 7;
        ToolSelect()->selectType = 0;
    }
    void TearDown() override
    {
        gTMask = 7;
        ToolSelect()->selectType = 0;
        ToolSelect()->selecting = 0;
        delete pTheApp;
        ItemFolderTest::TearDown();
    }

    void Send(char const* command) { gpMessageRouter->EmitInstantMessage(command); }

    // A selected lathe of a six-point stroke, moved by offset.
    CEditItem* MakeLathe(CVec3 const& offset = CVec3(0, 0, 0))
    {
        CPolyLine& line = misc->scratchCurve->GetPolyLine();
        line.Clear();
        for (int i = 0; i < 6; ++i)
            line.AddPoint(CVec3(0.5f + 0.1f * i, 0.2f * i, 0.0f));
        Send("!Misc:Create:Lathe");
        CEditItem* item = scene->SelectedItem();
        CMat4 move;
        D3DXMatrixTranslation(&move, offset.x, offset.y, offset.z);
        misc->TransformSelected(&move, nullptr);
        return item;
    }

    // The window pixel that shows the world point.
    CPoint Pixel(CVec3 const& p) const
    {
        CVec3 q;
        CMat4 const wvp = view.camera.world * view.camera.view * view.camera.projection;
        D3DXVec3TransformCoord(&q, &p, &wvp);
        return CPoint(std::lround((q.x + 1.0f) * 0.5f * kWidth), std::lround((1.0f - q.y) * 0.5f * kHeight));
    }

    // One drag of the tool through the points (window pixels); the first
    // is the press. The view's mouse fields follow as the generator sets
    // them.
    void Drag(CTool* tool, std::vector<CPoint> const& points)
    {
        ASSERT_FALSE(points.empty());
        // A dragging view reads its own mouse fields, not the window's.
        view.dragging = true;
        MouseTo(points[0], points[0]);
        tool->DragStart3D(&view);
        for (size_t i = 1; i < points.size(); ++i) {
            MouseTo(points[i], points[0]);
            tool->DragUpdate3D(&view);
        }
        tool->DragFinish3D(&view);
        view.dragging = false;
    }
    void Click(CPoint const& p) { Drag(ToolSelect(), {p}); }
    // A drag of the tool row through the view's own generator, as the
    // window sends it: the press, the moves and the release, where the
    // gesture ends; the first point is the press.
    void ViewDrag(long row, std::vector<CPoint> const& points)
    {
        ASSERT_FALSE(points.empty());
        gpToolManager->selectedTool = row;
        gInput.mouse.point = points[0];
        view.On_MouseDown(MOUSE_LEFT, points[0]);
        for (size_t i = 1; i < points.size(); ++i) {
            gInput.mouse.point = points[i];
            view.On_MouseMove(points[i]);
        }
        view.On_MouseUp(points.back());
    }

    void MouseTo(CPoint const& p, CPoint const& press)
    {
        view.step = CPoint(p.x - view.current.x, p.y - view.current.y);
        view.total = CPoint(p.x - press.x, p.y - press.y);
        view.current = p;
        view.start = press;
        gInput.mouse.point = p;
    }

    CMisc* misc = nullptr;
    CScene* scene = nullptr;
    CSPerspective3DView view;
};
