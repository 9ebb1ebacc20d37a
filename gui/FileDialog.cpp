#include "gui/FileDialog.h"

#include "foundation/Trace.h"

int g_FileDialogExtMode = 3;

SFileDialog::SFileDialog(bool open, char const*, char const*, unsigned long, char const*)
    : m_open(open)
{
}

int SFileDialog::DoModal()
{
    m_path.Empty();
    CX_Trace("SFileDialog: no %s panel", m_open ? "open" : "save");
    return 2;
}
