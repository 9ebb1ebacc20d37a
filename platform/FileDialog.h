// The platform's open and save panels, the file types they allow, and the
// extension of a chosen path.
#pragma once

#include "foundation/SString.h"

#include <string>

// Chooses the file types a panel allows; every caller sets it just before
// opening one: 0 "bmp", 1 "bmp" and "jpg", 2 "obj", 3 "mrv", 4 "txt",
// FDM_EXPORT "obj", "3ds" and "x", any other value no restriction.
extern int g_FileDialogExtMode;
// The scene exports' panel, apart from the numbered kinds.
constexpr int FDM_EXPORT = 10;

// Writes into out (at least 4 bytes) the at most three characters that follow
// the last '.' of the path's last component, taken from text (the same path
// as a C string); otherwise the empty string.
void ExtractExtension(char* out, SString& path, char* text);

// The panel's outcomes: a file was chosen, the user cancelled, or the panel
// failed (could not run, crashed).
enum EFilePanelResult { FPR_CANCEL = 0, FPR_OK = 1, FPR_FAILED = -1 };

// Runs a modal open (open true) or save panel in the current folder,
// restricted to the types of g_FileDialogExtMode. A save proposes fileName
// (a bare name or a path) and asks before replacing a file; a chosen name
// without an allowed extension gets the mode's first one. On FPR_OK path is
// the chosen full path.
EFilePanelResult RunFilePanel(bool open, char const* fileName, std::string& path);
