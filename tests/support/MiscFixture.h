// A fixture for the "Misc" listener: the application object with its
// listeners registered, in a scratch working folder, and helpers that draw a
// stroke, send commands and record the router's transcript.
#pragma once

#include "app/AppMgr.h"
#include "app/Editor.h"
#include "app/Misc.h"
#include "app/MorvaApp.h"
#include "scene/EditCurve.h"
#include "scene/MessageRouter.h"
#include "scene/PolyLine.h"
#include "scene/Scene.h"
#include "solid/DialogSolid.h"

#include "support/ItemFolderTest.h"
#include "support/SolidCellSize.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

class MiscTest : public ItemFolderTest {
protected:
    void SetUp() override
    {
        ItemFolderTest::SetUp();
        InitApp();
        app = pTheApp;
        misc = app->misc;
        misc->Register();
        gAppMgr->undoManager.Register();
        CScene::Get()->Register();
        CEditor::Get()->Init();
        scene = CScene::Get();
    }
    void TearDown() override
    {
        delete app;
        ItemFolderTest::TearDown();
    }

    void Stroke(int points)
    {
        CPolyLine& line = misc->scratchCurve->GetPolyLine();
        line.Clear();
        for (int i = 0; i < points; ++i)
            line.AddPoint(CVec3(0.5f + 0.1f * i, 0.2f * i, 0.0f));
    }
    void Send(char const* command) { gpMessageRouter->EmitInstantMessage(command); }
    // A lathe made from a stroke, selected.
    CEditItem* MakeLathe()
    {
        Stroke(6);
        Send("!Misc:Create:Lathe");
        return scene->SelectedItem();
    }
    // The lines the router's recorder writes while fn runs.
    template <class Fn>
    std::string Recorded(Fn fn)
    {
        std::string const path = (m_dir / "rec.txt").string();
        EXPECT_TRUE(gpMessageRouter->StartRecording(path.c_str()));
        fn();
        gpMessageRouter->StopRecording();
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    CMorvaApp* app = nullptr;
    CMisc* misc = nullptr;
    CScene* scene = nullptr;
};

// The same, with the merge properties' cell size at 0.1 units while it runs:
// coarse cells keep merges of items about 2 units across quick.
class CoarseMergeTest : public MiscTest {
protected:
    // Coarse cells keep the merges quick; the lathes are about 2 units.
    SolidCellSize m_cells{0.1f};
};
