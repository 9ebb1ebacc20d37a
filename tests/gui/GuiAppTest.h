// A fixture with the application object and its GUI manager set up over a
// 1024 x 768 window: fifteen views in the start-up layout and seven panels.
#pragma once

#include "app/AppMgr.h"
#include "app/Editor.h"
#include "app/MorvaApp.h"
#include "app/View.h"
#include "gui/DockablePanel.h"
#include "gui/GUIRectManager.h"
#include "gui/MessageGenerator.h"
#include "scene/MessageRouter.h"

#include <gtest/gtest.h>

// A child control that takes input over its whole rectangle.
class GeneratorPanel : public CSPanel, public CSMessageGenerator {
public:
    GeneratorPanel(CGUIRect* parent, CRect const& r, SString const& tip = "tip")
        : CSPanel("gen", parent, r), tip(tip)
    {
    }
    bool GetMessageGenerator(CSMessageGenerator** out) override
    {
        *out = this;
        return true;
    }
    SString GetToolTip() override { return tip; }
    SString tip;
};

class GuiAppTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 1024, kHeight = 768;

    void SetUp() override
    {
        InitApp();
        app = pTheApp;
        app->m_width = kWidth;
        app->m_height = kHeight;
        gui = gpGUIRectManager;
        gui->Init();
        gui->ComputeLayout();
    }
    void TearDown() override { delete app; }

    void Send(SString const& command) { gpMessageRouter->EmitInstantMessage(command); }
    CSDockablePanel* Panel(int i) { return gui->panels[i]; }
    // The generator found under a point, or null.
    CSMessageGenerator* Hit(CPoint const& pt)
    {
        CSMessageGenerator* out = nullptr;
        return gui->FindMessageGenerator(pt, &out) ? out : nullptr;
    }

    CMorvaApp* app = nullptr;
    CGUIRectManager* gui = nullptr;
};
