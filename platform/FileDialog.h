// The platform's open and save panels, the file types they allow, and the
// extension of a chosen path.
#pragma once

#include "foundation/SString.h"

#include <string>
#include <vector>

// Chooses the file types a panel allows; every caller sets it just before
// opening one: 0 "bmp", 1 "bmp" and "jpg", 2 "obj", 3 "mrv", 4 "txt",
// FDM_EXPORT "obj", "3ds" and "x", FDM_SCREENSHOT "bmp" and "tga", any other
// value no restriction.
extern int g_FileDialogExtMode;
// The scene exports' and the screenshots' panels, apart from the numbered
// kinds.
constexpr int FDM_EXPORT = 10;
constexpr int FDM_SCREENSHOT = 11;

// Writes into out (at least 4 bytes) the at most three characters that follow
// the last '.' of the path's last component, taken from text (the same path
// as a C string); otherwise the empty string.
void ExtractExtension(char* out, SString& path, char* text);

// The panel's outcomes: a file was chosen, the user cancelled, or the panel
// failed (could not run, crashed).
enum EFilePanelResult { FPR_CANCEL = 0, FPR_OK = 1, FPR_FAILED = -1 };

// Runs a modal open (open true) or save panel, restricted to the types of
// g_FileDialogExtMode. It starts at fileName: a path as given, a bare name
// in the user's folder (GetUserFolder); an open panel shows that folder
// alone when it holds no such file. A save asks before replacing a file; a
// chosen name without an allowed extension gets the mode's first one, and
// when that name is taken the user is asked again (ConfirmReplacing); No
// cancels. On FPR_OK path is the chosen full path.
EFilePanelResult RunFilePanel(bool open, char const* fileName, std::string& path);

// Before a save writes files under names other than the one the panel
// confirmed (an added extension, a numbered series, a companion file):
// when any of them exists, asks "Replace ...?" (Yes/No). True when nothing
// is in the way or the user answered Yes; false writes nothing.
bool ConfirmReplacing(std::string const& confirmed, std::vector<std::string> const& written);
