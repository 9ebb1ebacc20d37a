// CSMessageRouter: delivers command lines to listeners, by registered name
// or by role, synchronously and without a queue.
//
//   instant command   "!" target ":" action ":" arguments
//   message           action ":" arguments   (to the active listener)
//   target            a registered name, "?" + a role name, or (only through
//                     SetActiveListener) "?View:" + a view's name
#pragma once

#include "foundation/Matrix.h"
#include "foundation/SArray.h"
#include "foundation/SString.h"
#include "foundation/Vec.h"
#include "foundation/WinGeometry.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

class CSMessageListener;
class SStdioFile;

// The roles of "?" targets; the scene says which listener plays each.
enum SCENE_LISTENER {
    SL_SELECTED_OBJECT = 0,
    SL_SELECTED_CURVE = 1,
    SL_SELECTED_ITEM = 2,
    SL_SCRATCH_CURVE = 3,
    SL_SELECTED_TEXTURE = 4,
    SL_ROLE_COUNT = 5
};

// "SelectedObject", "SelectedCurve", "SelectedItem", "ScratchCurve",
// "SelectedTexture"; null outside the range.
char const* SceneListenerName(int role);

class CSMessageRouter {
public:
    // Who plays a role, and which view has a name. Either may answer null.
    // The application wires them to the scene and the GUI manager; without
    // them every role and view resolves to no listener.
    using RoleLookup = std::function<CSMessageListener*(SCENE_LISTENER role)>;
    using ViewLookup = std::function<CSMessageListener*(SString const& viewName)>;

    CSMessageRouter();
    virtual ~CSMessageRouter();
    CSMessageRouter(CSMessageRouter const&) = delete;
    CSMessageRouter& operator=(CSMessageRouter const&) = delete;

    void SetRoleLookup(RoleLookup lookup) { m_roleLookup = std::move(lookup); }
    void SetViewLookup(ViewLookup lookup) { m_viewLookup = std::move(lookup); }

    // A second listener under a taken name fails an assertion; the first stays.
    void RegisterMessageListener(SString const& name, CSMessageListener* listener);
    // The listener registered under the name, or null.
    CSMessageListener* LookupListener(SString const& name) const;

    // Binds the active listener to the target, resolved now (a role reaches
    // whatever plays it at this moment). A target that names nothing
    // (unregistered name, unknown role, empty) unbinds and traces, so later
    // messages cannot reach a listener bound earlier.
    void SetActiveListener(SString const& target);
    void ClearActiveListener() { m_activeListener = nullptr; }
    CSMessageListener* GetActiveListener() const { return m_activeListener; }

    // Delivers "action:arguments" to the active listener; dropped when none.
    void SendMessageToActiveListener(SString const& message);

    // "!target:action:args" goes to the target for this one message, and the
    // binding active before is restored afterwards. A target that names
    // nothing drops the message with a trace. Text without '!' goes to the
    // active listener.
    void EmitInstantMessage(SString const& command);

    // Gestures: "START:" + name, then values as name + ":" + value text, then
    // "END:" + name, all to the active listener.
    void StartAction(SString const& name);
    void EndAction();
    // Ends the gesture only when one is current.
    void LazyEndAction();
    SString const& GetCurrentAction() const { return m_currentAction; }

    // Value texts: integers for a point, 6 significant digits for floats,
    // components separated by ',', the points of a list by ':'. The 3D vector
    // and the matrix are not sent outside a gesture; the others are sent with
    // an empty name after a traced assertion.
    void SendCPointToActiveListener(CPoint const& p);
    void SendSVector2ToActiveListener(CVec2 const& v);
    void SendSVector3ToActiveListener(CVec3 const& v);
    void SendSVector2vToActiveListener(std::vector<CVec2> const& points);
    void SendMatrixToActiveListener(CMat4 const& m);
    void SendFloatToActiveListener(float v);
    void SendCStringToActiveListener(SString const& text);

    // Called as a listener is destroyed: drops it from every live router.
    static void ForgetListener(CSMessageListener* listener);
    // Whether the listener given the message being delivered knew its word
    // (CSMessageListener::NotTaken); outside a delivery nothing.
    static void NoteTaken(bool taken);

    // -- scripts (ScriptFile.cpp) ----------------------------------------------
    // Opens the script for playback from the next idle step; false, with a
    // trace, when it cannot be opened (playback is then off).
    bool RunScript(SString const& path);
    // Asks for a script to play.
    void PlayScript();
    // One playback step: reads and carries out one line. False when paused
    // or at the end of the script (playback then stops).
    bool ScriptIdle();
    // Carries out one script line: "SetListener:", "ScriptSpeed:", "START:",
    // "END:", "startInstant", "endInstant", a "!" instant command, or a
    // message (spaces between two word characters kept, the others dropped)
    // with the gesture's prefix to the active listener.
    void SendScriptMessage(SString const& line);
    // Asks for a file to record into and starts recording.
    void ChooseScriptFile();
    // Creates the file empty and records every top-level command into it,
    // one flushed line each, in a form SendScriptMessage plays back. False,
    // with a trace, when the file cannot be created.
    bool StartRecording(SString const& path);
    void StopRecording();
    SString const& GetRecordFileName() const { return m_recordFileName; }

private:
    // Whether the target names something; listener is what it names (null
    // for a role or view that nothing plays right now).
    bool ResolveTarget(SString const& target, CSMessageListener*& listener) const;
    // SetActiveListener, answering whether the target names something.
    bool Bind(SString const& target);
    void Forget(CSMessageListener* listener);
    // Gives the message to the active listener; false when it knew no such
    // word. The active listener must be set.
    bool Deliver(SString const& message);
    // Current action + ':' + value text; traces when no gesture is current.
    void SendValue(SString const& valueText);
    // The recorder: takes only what a sender outside any listener offers,
    // since a listener's own commands follow from the recorded one.
    bool Recording() const { return m_recordFile && m_deliveryDepth == 0 && m_recordMuted == 0; }
    void RecordLine(SString const& line);
    void RecordMessage(SString const& message);

    SMap<SString, SString const&, CSMessageListener*, CSMessageListener*> m_listeners;
    CSMessageListener* m_activeListener = nullptr;
    SString m_currentAction;
    // The bindings that instant commands in progress will restore, outermost
    // first; a destroyed listener's entries become null.
    std::vector<CSMessageListener*> m_savedListeners;
    RoleLookup m_roleLookup;
    ViewLookup m_viewLookup;

    // Recording: the file name, the open file, the gesture prefix as sent,
    // whether an instant command is being recorded, and how many listener
    // calls (or script-word commands, which are not recorded) are running.
    SString m_recordFileName;
    FILE* m_recordFile = nullptr;
    SString m_recordPrefix;
    bool m_recordInstant = false;
    int m_deliveryDepth = 0;
    int m_recordMuted = 0;

    // Playback: the open script and the script-line state.
    std::unique_ptr<SStdioFile> m_playbackFile;
    SString m_scriptPrefix;
    bool m_scriptInstant = false;
    CSMessageListener* m_scriptSavedListener = nullptr;

    // Whether the delivery under way was taken, and the router delivering.
    bool m_taken = true;
    static CSMessageRouter* s_delivering;

    // Every live router, so a dying listener can leave them all. A plain
    // pointer chain: valid during static destruction too.
    CSMessageRouter* m_nextRouter = nullptr;
    static CSMessageRouter* s_firstRouter;
};

// The application's router; set by the application manager, null before.
extern CSMessageRouter* gpMessageRouter;

// Script playback: on while a script plays, the lines read from it, and the
// redraw interval in lines that "ScriptSpeed:" sets.
extern bool gPlayingScript;
extern int g_ScriptLineNo;
extern int g_ScriptSpeed;
