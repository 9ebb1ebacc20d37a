// The frame around the view. Its handlers keep the window framework's
// signatures; GLUT gives most of those services, so the defaults do nothing.
#pragma once

#include "platform/ChildView.h"

class CGLFrame {
public:
    virtual ~CGLFrame() = default;
    virtual void GetWindowRect(CRect* rect) { *rect = CRect(0, 0, 800, 600); }
    virtual bool OnSetCursor(HWND, unsigned, unsigned) { return true; }
    virtual bool OnCmdMsg(unsigned, int, void*, void*) { return false; }
    virtual void OnSize(unsigned, int, int) {}
    virtual void OnSizing(unsigned, tagRECT*) {}
};

class CMainFrame : public CGLFrame {
public:
    bool OnSetCursor(HWND window, unsigned hitTest, unsigned message) override;
    // Menu commands: the menu manager runs (code 1) or updates (code 2) them.
    bool OnCmdMsg(unsigned id, int code, void* extra, void* handlerInfo) override;
    void OnSize(unsigned type, int cx, int cy) override;
    virtual bool PreCreateWindow(CREATESTRUCT&) { return true; }

    void OnSetFocus(HWND window);
    int OnCreate() { return 0; }
    void PostCreateWindow() {}

    unsigned long m_word = 0;
    CChildView m_wndView;
};
