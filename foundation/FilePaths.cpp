/*
 * Remembers the last path set for each kind of file and picks folders for the user. GetLastPath
 * falls back to a table of stock names while nothing, or an empty path, is stored.
 * RecordWorkingRoot must run before ChangeToWorkingRoot can succeed or IsResourcesFolder can say
 * yes, since both go through the root it records. GetUserFolder joins these parts: it tries the
 * last scene's folder, then the start folder, home and the current folder.
 */
#include "foundation/FilePaths.h"

#include "foundation/Trace.h"
#include "foundation/XCompat.h"

#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Indexed by EFilePaths, so the order must follow the enum; a list left too short would still
// compile.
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

SString g_startFolder;

bool IsFolder(SString const& path)
{
    struct stat st;
    return !path.IsEmpty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Whether two names lead to the same folder, however they are spelled.
bool SameFolder(SString const& a, SString const& b)
{
    // Inode numbers are unique only within one device, so both must match; a name that cannot be
    // looked up matches nothing.
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev
           && sa.st_ino == sb.st_ino;
}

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

void RecordStartFolder()
{
    char buffer[PATH_MAX];
    // A failed lookup stores an empty folder, which IsFolder refuses, so GetUserFolder passes over
    // it.
    SetStartFolder(S_getcwd(buffer, sizeof buffer) ? SString(buffer) : SString());
}

void SetStartFolder(SString const& folder)
{
    g_startFolder = folder;
}

SString GetUserFolder()
{
    SString const document = g_filepaths.GetLastPath(CFilePaths::FP_SCENE);
    int const slash = document.ReverseFind('/');
    // A path /scenes/a.mrv gives slash 7 and the folder /scenes; /a.mrv gives 0 and the root. The
    // stock names hold no slash and fall through.
    if (slash >= 0 && document[0] == '/') {
        SString const folder = slash == 0 ? SString("/") : document.Left(slash);
        if (IsFolder(folder))
            return folder;
    }
    if (IsFolder(g_startFolder) && !IsResourcesFolder(g_startFolder))
        return g_startFolder;
    char const* home = std::getenv("HOME");
    // A start folder that still exists here is the working root itself, so home takes its place.
    if (IsFolder(g_startFolder) && home && IsFolder(home))
        return SString(home);
    char buffer[PATH_MAX];
    return S_getcwd(buffer, sizeof buffer) ? SString(buffer) : SString(".");
}

SString GetHomeFolder()
{
    char const* home = std::getenv("HOME");
    if (home && IsFolder(home))
        return SString(home);
    // Covers a HOME that is unset or names no folder.
    if (passwd const* entry = ::getpwuid(::getuid()))
        if (entry->pw_dir && IsFolder(entry->pw_dir))
            return SString(entry->pw_dir);
    return SString("/");
}

bool IsResourcesFolder(SString const& folder)
{
    return gp_working_root && !gp_working_root->IsEmpty() && SameFolder(folder, *gp_working_root);
}
