#include "platform/FileDialog.h"

#include "foundation/FilePaths.h"
#include "foundation/SFile.h"
#include "foundation/Trace.h"
#include "platform/ChildProcess.h"
#include "platform/MessageBox.h"

#include <cctype>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

int g_FileDialogExtMode = 3;

namespace {

// An extension longer than this is no file type the program knows.
constexpr size_t kMaxExtension = 3;

// The allowed types per mode; a mode outside the table allows everything.
char const* const kModeTypes[][3] = {
    {"bmp", nullptr, nullptr},
    {"bmp", "jpg", nullptr},
    {"obj", nullptr, nullptr},
    {"mrv", nullptr, nullptr},
    {"txt", nullptr, nullptr},
};
constexpr int kModeCount = static_cast<int>(sizeof kModeTypes / sizeof kModeTypes[0]);
char const* const kExportTypes[3] = {"obj", "3ds", "x"};
char const* const kScreenshotTypes[3] = {"bmp", "tga", nullptr};

char const* const* ModeTypes(int mode)
{
    if (mode == FDM_EXPORT)
        return kExportTypes;
    if (mode == FDM_SCREENSHOT)
        return kScreenshotTypes;
    return mode >= 0 && mode < kModeCount ? kModeTypes[mode] : nullptr;
}

// "*.[mM][rR][vV]": the file system is read case-blind, so is the filter.
std::string CaseBlindPattern(char const* type)
{
    std::string pattern = "*.";
    for (char const* c = type; *c; ++c) {
        unsigned char const u = static_cast<unsigned char>(*c);
        if (std::isalpha(u)) {
            pattern += '[';
            pattern += static_cast<char>(std::tolower(u));
            pattern += static_cast<char>(std::toupper(u));
            pattern += ']';
        } else {
            pattern += *c;
        }
    }
    return pattern;
}

bool HasAllowedType(std::string const& path, char const* const* types)
{
    size_t const slash = path.rfind('/');
    size_t const dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    std::string const ext = path.substr(dot + 1);
    for (int i = 0; i < 3 && types[i]; ++i)
        if (strcasecmp(ext.c_str(), types[i]) == 0)
            return true;
    return false;
}

bool Exists(std::string const& path)
{
    struct stat st;
    return ::stat(S_ResolvePathCase(path.c_str(), true).c_str(), &st) == 0;
}

// Where the panel starts. The program works in its resources folder, so a
// bare name goes in the user's folder, never there; an open panel names it
// only when the user has such a file, and otherwise shows the folder.
std::string StartPath(bool open, char const* fileName)
{
    std::string const folder = GetUserFolder().str() + "/";
    if (!fileName || !*fileName)
        return folder;
    if (fileName[0] == '/')
        return fileName;
    if (open && !Exists(folder + fileName))
        return folder;
    return folder + fileName;
}

// The folder of a panel's start path: the panel program starts there, so
// that the folder it offers as the current one is the user's.
std::string FolderOf(std::string const& startPath)
{
    size_t const slash = startPath.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : startPath.substr(0, slash);
}

} // namespace

void ExtractExtension(char* out, SString& path, char* text)
{
    out[0] = '\0';
    std::string const& p = path.str();
    size_t const dot = p.rfind('.');
    if (dot == std::string::npos)
        return;
    size_t const slash = p.rfind('/');
    if (slash != std::string::npos && slash > dot)
        return;
    size_t const count = p.size() - dot - 1;
    if (count > kMaxExtension || !text)
        return;
    // The characters come from text, which may be shorter than the path.
    size_t const textLength = std::strlen(text);
    if (dot + 1 + count > textLength)
        return;
    std::memcpy(out, text + dot + 1, count);
    out[count] = '\0';
}

EFilePanelResult RunFilePanel(bool open, char const* fileName, std::string& path)
{
    path.clear();
    char const* const* types = ModeTypes(g_FileDialogExtMode);

    std::string scripted;
    BlockingWait const wait;
    if (NextScriptedAnswer(scripted)) {
        // Traced like a scripted alert, so that whoever scripted it sees
        // what was asked.
        CX_Trace("SFileDialog: \"%s\" answered \"%s\"", fileName ? fileName : "", scripted.c_str());
        // "first" answers a question with its first button; a file panel
        // has none, and cancels.
        if (scripted.empty() || scripted == "cancel" || scripted == "first")
            return FPR_CANCEL;
        path = scripted;
    } else {
        std::vector<std::string> args = DialogToolArgs(open ? "Open" : "Save");
        args.push_back("--file-selection");
        if (!open) {
            args.push_back("--save");
            args.push_back("--confirm-overwrite");
        }
        std::string const start = StartPath(open, fileName);
        args.push_back("--filename=" + start);
        if (types) {
            std::string filter = "--file-filter=";
            for (int i = 0; i < 3 && types[i]; ++i)
                filter += std::string(i ? " " : "") + types[i];
            filter += " |";
            for (int i = 0; i < 3 && types[i]; ++i)
                filter += " " + CaseBlindPattern(types[i]);
            args.push_back(filter);
        }
        int const status = RunChildProcess(args, &path, FolderOf(start));
        while (!path.empty() && (path.back() == '\n' || path.back() == '\r'))
            path.pop_back();
        if (status == 1) {
            path.clear();
            return FPR_CANCEL;
        }
        if (status != 0 || path.empty()) {
            CX_Trace("The file dialog failed (status %d)", status);
            path.clear();
            return FPR_FAILED;
        }
    }
    // A save panel adds the type's extension to a bare name; the panel
    // asked about the name as typed, so the completed one is asked again.
    if (!open && types && !HasAllowedType(path, types)) {
        std::string const confirmed = path;
        path += std::string(".") + types[0];
        if (!ConfirmReplacing(confirmed, {path})) {
            path.clear();
            return FPR_CANCEL;
        }
    }
    return FPR_OK;
}

bool ConfirmReplacing(std::string const& confirmed, std::vector<std::string> const& written)
{
    std::vector<std::string> taken;
    for (std::string const& name : written)
        if (name != confirmed && Exists(name))
            taken.push_back(name);
    if (taken.empty())
        return true;
    std::string text = "Replace \"" + taken[0] + "\"";
    if (taken.size() > 1)
        text += " and " + std::to_string(taken.size() - 1) + (taken.size() == 2 ? " other file" : " other files");
    text += "? " + std::string(taken.size() > 1 ? "They exist" : "It exists") + " already.";
    if (SMessageBox(text.c_str(), MB_YESNO, 0) == IDYES)
        return true;
    CX_Trace("Save: nothing written; \"%s\" is kept", taken[0].c_str());
    return false;
}
