#include "foundation/FilePaths.h"

#include "foundation/Trace.h"
#include "foundation/XCompat.h"

#include <climits>

namespace {

SString const file_paths[CFilePaths::FP_COUNT] = {
    "objects_default.mrv",
    "baselights_default.BMP",
    "highlights_default.BMP",
    "maps_white.BMP",
    "maps_default.BMP",
    "maps_defaultmorva.BMP",
    "maps_default.BMP",
    "maps_sketch.bmp",
    "objects_default.obj",
};

bool ValidKind(CFilePaths::EFilePaths e)
{
    int const i = static_cast<int>(e);
    return SCHECK(i >= 0) && SCHECK(i < CFilePaths::FP_COUNT);
}

} // namespace

CFilePaths g_filepaths;

SString* gp_working_root = nullptr;
SString* gp_working_root_prog = nullptr;

SString CFilePaths::GetDefaultFilePath(EFilePaths e) const
{
    if (!ValidKind(e))
        return SString();
    return file_paths[e];
}

SString CFilePaths::GetLastPath(EFilePaths e) const
{
    if (!ValidKind(e))
        return SString();
    return m_lastPath[e].IsEmpty() ? file_paths[e] : m_lastPath[e];
}

void CFilePaths::SetLastPath(EFilePaths e, SString const& path)
{
    if (ValidKind(e))
        m_lastPath[e] = path;
}

void RecordWorkingRoot()
{
    static SString root;
    static SString prog;
    char buffer[PATH_MAX];
    S_getcwd(buffer, sizeof buffer);
    root = buffer;
    prog = buffer;
    gp_working_root = &root;
    gp_working_root_prog = &prog;
    ChangeToWorkingRoot();
}

bool ChangeToWorkingRoot()
{
    if (!gp_working_root || gp_working_root->IsEmpty())
        return false;
    return S_chdir(gp_working_root->c_str()) == 0;
}
