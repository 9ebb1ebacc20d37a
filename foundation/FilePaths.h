// The default file names and the last path the user chose for each kind of
// file, and the working root that bare file names resolve against.
#pragma once

#include "foundation/SString.h"

class CFilePaths {
public:
    enum EFilePaths {
        FP_SCENE = 0,      // scene document
        FP_BASELIGHT = 1,  // base-light map
        FP_HIGHLIGHT = 2,  // highlight map
        FP_WHITE = 3,      // base colour and highlight colour maps
        FP_DETAIL = 4,     // detail map
        FP_MORVA = 5,      // displacement and bump maps
        FP_MAP = 6,        // any other map
        FP_SKETCH = 7,     // painted textures
        FP_OBJ = 8,        // OBJ import
        FP_COUNT = 9
    };

    // The default file name of a kind; empty (with an assertion) for a kind
    // outside the table.
    SString GetDefaultFilePath(EFilePaths e) const;
    // The last path of a kind, or its default while none was chosen.
    SString GetLastPath(EFilePaths e) const;
    void SetLastPath(EFilePaths e, SString const& path);

private:
    SString m_lastPath[FP_COUNT];
};

extern CFilePaths g_filepaths;

// The working root (the folder relative texture names and documents resolve
// against) and the program root. Both are null until RecordWorkingRoot runs.
extern SString* gp_working_root;
extern SString* gp_working_root_prog;

// Records the current folder as both the working root and the program root
// and makes it current. Called once at start-up.
void RecordWorkingRoot();
// Changes into the working root; false when none is recorded or the change
// fails. The stored root keeps its case.
bool ChangeToWorkingRoot();

// The folder the program was started from: the process entry records it
// before it changes into the resources folder. Empty until recorded; an
// empty folder forgets it.
void RecordStartFolder();
void SetStartFolder(SString const& folder);
// Where a file dialog puts a bare name the user is to save: the open
// document's folder (that of the last scene path, once one was chosen),
// else the start folder. Never the resources folder (the working root):
// started there, the user's home folder stands in. Without either, the
// current folder.
SString GetUserFolder();
// The user's home folder: $HOME, else the one the password database names,
// else "/".
SString GetHomeFolder();
// Whether folder is the resources folder (the working root), however it is
// spelled.
bool IsResourcesFolder(SString const& folder);
