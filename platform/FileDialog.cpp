#include "platform/FileDialog.h"

#include "foundation/Trace.h"
#include "platform/ChildProcess.h"
#include "platform/MessageBox.h"

#include <cctype>
#include <cstring>
#include <strings.h>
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

char const* const* ModeTypes(int mode)
{
    if (mode == FDM_EXPORT)
        return kExportTypes;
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

std::string CurrentFolder()
{
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
}

// Where the panel starts: the proposed file in the current folder, or the
// current folder itself.
std::string StartPath(char const* fileName)
{
    std::string const folder = CurrentFolder() + "/";
    if (!fileName || !*fileName)
        return folder;
    if (fileName[0] == '/')
        return fileName;
    return folder + fileName;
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
        args.push_back("--filename=" + StartPath(fileName));
        if (types) {
            std::string filter = "--file-filter=";
            for (int i = 0; i < 3 && types[i]; ++i)
                filter += std::string(i ? " " : "") + types[i];
            filter += " |";
            for (int i = 0; i < 3 && types[i]; ++i)
                filter += " " + CaseBlindPattern(types[i]);
            args.push_back(filter);
        }
        int const status = RunChildProcess(args, &path);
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
    // A save panel adds the type's extension to a bare name.
    if (!open && types && !HasAllowedType(path, types))
        path += std::string(".") + types[0];
    return FPR_OK;
}
