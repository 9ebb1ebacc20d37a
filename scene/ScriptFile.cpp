// The router's script files: playback one line per idle step, the script-line
// interpreter, and the recorder that writes what the router delivers.
#include "scene/MessageRouter.h"

#include "foundation/FilePaths.h"
#include "foundation/SFile.h"
#include "foundation/Trace.h"
#include "scene/Services.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

bool gPlayingScript = false;
int g_ScriptLineNo = 0;
int g_ScriptSpeed = 0;

namespace {

char const kSetListener[] = "SetListener:";
char const kStart[] = "START:";
char const kEnd[] = "END:";
char const kStartInstant[] = "startInstant";
char const kEndInstant[] = "endInstant";
char const kScriptSpeed[] = "ScriptSpeed:";

char const kScriptFilter[] = "TXT (*.txt) |*.txt|All Files (*.*) |*.*||";
// The script the play panel offers first. A bare name: the panel looks for
// it in the user's folder, as every other panel does, never among the
// program's resources.
char const kDefaultScriptName[] = "MorvaHeadScript.txt";
// File-type mode of the panels: text files.
constexpr int kTextFileMode = 4;
// Far beyond any useful interval, and well clear of overflow when the
// scripted redraw adds one.
constexpr long kMaxScriptSpeed = 1000000;

template <size_t N>
bool StartsWith(SString const& text, char const (&word)[N])
{
    return text.str().compare(0, N - 1, word) == 0;
}

template <size_t N>
SString After(SString const& text, char const (&)[N])
{
    return text.Mid(static_cast<int>(N - 1));
}

bool IsWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Drops the spaces a value list may carry ("1, 2, 3") but keeps those inside
// names ("Beautify:Straight Line", "?View:Base Light").
SString RemoveSpaces(SString const& line)
{
    std::string const& in = line.str();
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == ' ') {
            bool const inWord = i > 0 && i + 1 < in.size() && IsWordChar(in[i - 1]) && IsWordChar(in[i + 1]);
            if (!inWord)
                continue;
        }
        out.push_back(in[i]);
    }
    return SString(std::move(out));
}

} // namespace

// ---------------------------------------------------------------------------
// Playback

bool CSMessageRouter::RunScript(SString const& path)
{
    m_playbackFile.reset();
    auto file = std::make_unique<SStdioFile>();
    if (!file->Open(path.c_str(), SStdioFile::modeRead)) {
        gPlayingScript = false;
        CX_Trace("Script: cannot open \"%.300s\": %s", path.c_str(), std::strerror(errno));
        return false;
    }
    m_playbackFile = std::move(file);
    m_scriptPrefix.Empty();
    m_scriptInstant = false;
    m_scriptSavedListener = nullptr;
    g_ScriptLineNo = 0;
    gPlayingScript = true;
    return true;
}

void CSMessageRouter::PlayScript()
{
    g_FileDialogExtMode = kTextFileMode;
    SFileDialog dialog(true, "txt", kDefaultScriptName, 0, kScriptFilter);
    if (dialog.DoModal() == 1)
        RunScript(dialog.GetPathName());
}

bool CSMessageRouter::ScriptIdle()
{
    if (gPlayback.paused)
        return false;
    SString line;
    if (!m_playbackFile || !m_playbackFile->ReadString(line)) {
        // Said once, so that whoever waits on the script knows it is done.
        if (m_playbackFile)
            CX_Trace("Script: played to the end, %d lines", g_ScriptLineNo);
        m_playbackFile.reset();
        gPlayingScript = false;
        // A script that ends inside an instant command gives the binding back.
        if (m_scriptInstant) {
            m_scriptInstant = false;
            m_activeListener = m_scriptSavedListener;
        }
        return false;
    }
    ++g_ScriptLineNo;
    if (line.IsEmpty() || line[0] == '/')
        return true;
    SendScriptMessage(line);
    return true;
}

void CSMessageRouter::SendScriptMessage(SString const& text)
{
    SString line = text;
    line.Remove('\r');
    line.Remove('\n');
    if (line.IsEmpty())
        return;

    if (StartsWith(line, kSetListener)) {
        SetActiveListener(After(line, kSetListener));
    } else if (StartsWith(line, kScriptSpeed)) {
        long speed = std::strtol(After(line, kScriptSpeed).c_str(), nullptr, 10);
        g_ScriptSpeed = static_cast<int>(speed < 0 ? 0 : speed > kMaxScriptSpeed ? kMaxScriptSpeed : speed);
    } else if (StartsWith(line, kStart)) {
        m_scriptPrefix = After(line, kStart) + ":";
        SendMessageToActiveListener(line);
    } else if (StartsWith(line, kEnd)) {
        m_scriptPrefix.Empty();
        SendMessageToActiveListener(line);
    } else if (StartsWith(line, kStartInstant)) {
        m_scriptInstant = true;
        m_scriptSavedListener = m_activeListener;
    } else if (StartsWith(line, kEndInstant)) {
        if (m_scriptInstant) {
            m_scriptInstant = false;
            m_activeListener = m_scriptSavedListener;
        }
    } else {
        line = RemoveSpaces(line);
        if (line.IsEmpty())
            return;
        if (line[0] == '!')
            EmitInstantMessage(line);
        else if (m_scriptInstant)
            SendMessageToActiveListener(line); // recorded whole, without the gesture's prefix
        else
            SendMessageToActiveListener(m_scriptPrefix + line);
        if (pTheApp)
            pTheApp->ScriptedRedraw();
    }
}

// ---------------------------------------------------------------------------
// Recording

void CSMessageRouter::ChooseScriptFile()
{
    g_FileDialogExtMode = kTextFileMode;
    SFileDialog dialog(false, "txt", nullptr, 0, kScriptFilter);
    if (dialog.DoModal() == 1)
        StartRecording(dialog.GetPathName());
}

bool CSMessageRouter::StartRecording(SString const& path)
{
    StopRecording();
    FILE* file = S_fopen(path.c_str(), "w");
    if (!file) {
        CX_Trace("Script: cannot record into \"%.300s\": %s", path.c_str(), std::strerror(errno));
        return false;
    }
    m_recordFile = file;
    m_recordFileName = path;
    m_recordPrefix.Empty();
    m_recordInstant = false;
    return true;
}

void CSMessageRouter::StopRecording()
{
    if (m_recordFile && std::fclose(m_recordFile) != 0)
        CX_Trace("Script: closing \"%.300s\" failed: %s", m_recordFileName.c_str(), std::strerror(errno));
    m_recordFile = nullptr;
    m_recordFileName.Empty();
}

void CSMessageRouter::RecordLine(SString const& line)
{
    if (!m_recordFile)
        return;
    // Flushed at once: a session that ends badly keeps every line before it.
    if (std::fputs(line.c_str(), m_recordFile) < 0 || std::fputc('\n', m_recordFile) == EOF
        || std::fflush(m_recordFile) != 0) {
        CX_Trace("Script: recording into \"%.300s\" stopped: %s", m_recordFileName.c_str(),
                 std::strerror(errno));
        StopRecording();
    }
}

void CSMessageRouter::RecordMessage(SString const& message)
{
    if (m_recordInstant) {
        RecordLine(message);
    } else if (StartsWith(message, kStart)) {
        m_recordPrefix = After(message, kStart) + ":";
        RecordLine(message);
    } else if (StartsWith(message, kEnd)) {
        m_recordPrefix.Empty();
        RecordLine(message);
    } else if (m_recordPrefix.IsEmpty()) {
        RecordLine(message);
    } else if (message.str().compare(0, m_recordPrefix.str().size(), m_recordPrefix.str()) == 0) {
        // Playback puts the gesture's name back in front.
        RecordLine(message.Mid(m_recordPrefix.GetLength()));
    } else {
        CX_Trace("Script: \"%.200s\" inside gesture \"%.200s\" is not recorded", message.c_str(),
                 m_recordPrefix.c_str());
    }
}
