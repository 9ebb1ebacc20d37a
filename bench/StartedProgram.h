// The program as it starts, into a 1024 x 768 offscreen target (single
// sampled, or multisampled as the window is when asked): its
// generated resources, the application with its views and panels, and a
// first whole frame over an empty scene, presented through the swap path
// (the kept frame drawn into the target). The frame benchmark draws on it;
// the heap benchmark's child measures what it keeps resident.
#pragma once

#include "BuiltResources.h"
#include "app/MorvaApp.h"
#include "gui/GUIRectManager.h"
#include "platform/FramePresent.h"
#include "render/FramePasses.h"
#include "render/GLDevice.h"
#include "support/EglContext.h"

#include <GL/gl.h>

#include <string>

class StartedProgram {
public:
    static constexpr int kWidth = 1024, kHeight = 768;

    // With samples, its target multisampled as the window is.
    explicit StartedProgram(int samples = 0) : m_gl{kWidth, kHeight, samples}
    {
        if (!m_gl.Ok()) {
            m_error = m_gl.Error();
            return;
        }
        // Without its skin and font the GUI would be timed drawing nothing.
        if (!UseBuiltResources()) {
            m_error = "the generated resources are missing beside the build's programs (build morva_resources)";
            return;
        }
        CFramePresenter::SWindow window;
        window.swap = [] {};
        window.swapWaits = true;
        m_presenter.Start(window);
        m_presenter.Prepare(kWidth, kHeight);
        InitApp();
        pTheApp->m_width = kWidth;
        pTheApp->m_height = kHeight;
        gD3D->SetWindowSize(kWidth, kHeight);
        pTheApp->InitDeviceObjects();
        pTheApp->OnInitialUpdate(nullptr);
        Whole();
    }
    ~StartedProgram()
    {
        if (pTheApp)
            delete pTheApp;
    }
    StartedProgram(StartedProgram const&) = delete;
    StartedProgram& operator=(StartedProgram const&) = delete;

    bool Ok() const { return m_error.empty(); }
    std::string const& Error() const { return m_error; }

    void Present()
    {
        m_presenter.Present(kWidth, kHeight, nullptr);
        gFrame.NotePresented();
        glFinish();
    }

    // Every view's picture and the panels, drawn and presented.
    void Whole()
    {
        DirtyGui(kPassAll);
        pTheApp->RenderImmediate();
        Present();
    }

private:
    EglContext m_gl;
    CFramePresenter m_presenter;
    std::string m_error;
};
