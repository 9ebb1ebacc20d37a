// The open and save file panels.
#pragma once

#include "foundation/SString.h"

// The file types the next panel allows: 0 BMP, 1 BMP and JPEG, 2 OBJ,
// 3 MRV, 4 TXT, anything else no restriction. Every caller sets it first.
extern int g_FileDialogExtMode;

class SFileDialog {
public:
    // Only open is used; the rest is accepted for the callers' sake.
    SFileDialog(bool open, char const* defaultExtension, char const* fileName, unsigned long flags,
                char const* filter);
    // 1 when a file was chosen (its path is then held), else 2.
    int DoModal();
    SString GetPathName() const { return m_path; }

private:
    SString m_path;
    bool m_open;
};
