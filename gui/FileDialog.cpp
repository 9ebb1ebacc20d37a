/*
 * Runs the platform's file panel modally and turns its answer into Windows-style result codes. The
 * previous result is cleared before the panel opens, so a run that ends without a file leaves an
 * empty path and a null m_fileName.
 */
#include "gui/FileDialog.h"

#include "foundation/Trace.h"

#include <cstring>
#include <string>

namespace {

// Windows' IDOK and IDCANCEL.
constexpr int kChosen = 1;
constexpr int kNotChosen = 2;

} // namespace

SFileDialog::SFileDialog(bool open_, char const*, char const* fileName, unsigned long, char const*)
    : SDialog("unnamed", nullptr), open(open_), m_proposedName(fileName)
{
}

SFileDialog::~SFileDialog()
{
    path.Empty();
}

int SFileDialog::DoModal()
{
    path.Empty();
    m_fileName = nullptr;
    m_extension[0] = '\0';
    m_pathBuffer[0] = '\0';

    std::string chosen;
    EFilePanelResult const result = RunFilePanel(open, m_proposedName.c_str(), chosen);
    if (result != FPR_OK) {
        if (open && result != FPR_CANCEL)
            CX_Trace("doOpen tvarInt not equal 1 or zero = %3d", static_cast<int>(result));
        return kNotChosen;
    }
    // The buffer also holds the terminating zero, so 4095 bytes is the longest path accepted. This
    // test is what lets the copy below take size() + 1 bytes without checking again.
    if (chosen.size() >= kPathCapacity) {
        CX_Trace("SFileDialog: the chosen path is too long (%zu bytes, at most %zu)", chosen.size(),
                 kPathCapacity - 1);
        return kNotChosen;
    }
    path = chosen;
    std::memcpy(m_pathBuffer, chosen.c_str(), chosen.size() + 1);
    m_fileName = m_pathBuffer;
    ExtractExtension(m_extension, path, m_pathBuffer);
    if (!open) {
        CX_Trace("SFile= %s", path.c_str());
        CX_Trace("SExt= %s", m_extension);
    }
    return kChosen;
}
