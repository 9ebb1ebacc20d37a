// The modal open or save panel as the GUI's dialog type. The panel itself is
// the platform's (platform/FileDialog.h).
#pragma once

#include "foundation/SString.h"
#include "gui/Panel.h"
#include "platform/FileDialog.h"

class SFileDialog : public SDialog {
public:
    // Only open is used; the extension, name, flags and filter are the
    // callers' Windows-style hints. The file types come from
    // g_FileDialogExtMode; the name is proposed by a save panel.
    SFileDialog(bool open, char const* defaultExtension, char const* fileName, unsigned long flags,
                char const* filter);
    ~SFileDialog() override;

    SString GetToolTip() override { return "FileDialog"; }

    // 1 when a file was chosen (path, m_fileName and m_extension then hold
    // it), 2 otherwise: cancelled, failed, or a path too long to keep.
    int DoModal();

    SString GetPathName() const { return path; }
    SString GetFileExt() const { return SString(m_extension); }

    // Longest chosen path kept whole; a longer one is refused, never cut.
    static constexpr size_t kPathCapacity = 4096;

    SString path;
    bool open;
    char* m_fileName = nullptr;  // points into m_pathBuffer once chosen
    char m_extension[4] = {0, 0, 0, 0};
    char m_pathBuffer[kPathCapacity] = {0};

private:
    SString m_proposedName;
};
