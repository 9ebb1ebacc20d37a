#include "scene/MessageRouter.h"

#include "foundation/NumberText.h"
#include "foundation/Trace.h"
#include "foundation/SFile.h"
#include "scene/MessageListener.h"

#include <algorithm>

CSMessageRouter* gpMessageRouter = nullptr;
CSMessageRouter* CSMessageRouter::s_firstRouter = nullptr;
CSMessageRouter* CSMessageRouter::s_delivering = nullptr;

namespace {

char const* const kRoleNames[SL_ROLE_COUNT] = {
    "SelectedObject", "SelectedCurve", "SelectedItem", "ScratchCurve", "SelectedTexture",
};

} // namespace

char const* SceneListenerName(int role)
{
    return role >= 0 && role < SL_ROLE_COUNT ? kRoleNames[role] : nullptr;
}

CSMessageRouter::CSMessageRouter()
{
    m_nextRouter = s_firstRouter;
    s_firstRouter = this;
}

CSMessageRouter::~CSMessageRouter()
{
    for (CSMessageRouter** link = &s_firstRouter; *link; link = &(*link)->m_nextRouter) {
        if (*link == this) {
            *link = m_nextRouter;
            break;
        }
    }
    StopRecording();
    if (gpMessageRouter == this)
        gpMessageRouter = nullptr;
}

void CSMessageRouter::ForgetListener(CSMessageListener* listener)
{
    for (CSMessageRouter* router = s_firstRouter; router; router = router->m_nextRouter)
        router->Forget(listener);
}

void CSMessageRouter::Forget(CSMessageListener* listener)
{
    auto& map = m_listeners.Map();
    for (auto it = map.begin(); it != map.end();)
        it = it->second == listener ? map.erase(it) : std::next(it);
    if (m_activeListener == listener)
        m_activeListener = nullptr;
    std::replace(m_savedListeners.begin(), m_savedListeners.end(), listener,
                 static_cast<CSMessageListener*>(nullptr));
    if (m_scriptSavedListener == listener)
        m_scriptSavedListener = nullptr;
}

void CSMessageRouter::RegisterMessageListener(SString const& name, CSMessageListener* listener)
{
    if (!SCHECK(listener != nullptr))
        return;
    CSMessageListener* existing = nullptr;
    if (!SCHECK(!m_listeners.Lookup(name, existing)))
        return;
    m_listeners.SetAt(name, listener);
}

CSMessageListener* CSMessageRouter::LookupListener(SString const& name) const
{
    CSMessageListener* listener = nullptr;
    return m_listeners.Lookup(name, listener) ? listener : nullptr;
}

bool CSMessageRouter::ResolveTarget(SString const& target, CSMessageListener*& listener) const
{
    listener = nullptr;
    if (target.IsEmpty())
        return false;
    if (target[0] != '?')
        return m_listeners.Lookup(target, listener);

    SString role = target.Mid(1);
    int colon = role.Find(':');
    if (colon < 0) {
        for (int i = 0; i < SL_ROLE_COUNT; ++i) {
            if (role == kRoleNames[i]) {
                if (m_roleLookup)
                    listener = m_roleLookup(static_cast<SCENE_LISTENER>(i));
                return true;
            }
        }
        return false;
    }
    if (role.Left(colon) != "View")
        return false;
    if (m_viewLookup)
        listener = m_viewLookup(role.Mid(colon + 1));
    return true;
}

void CSMessageRouter::SetActiveListener(SString const& target)
{
    Bind(target);
}

bool CSMessageRouter::Bind(SString const& target)
{
    if (Recording())
        RecordLine("SetListener:" + target);
    CSMessageListener* listener = nullptr;
    bool const names = ResolveTarget(target, listener);
    if (!names)
        CX_Trace("MessageRouter: no listener \"%.200s\"", target.c_str());
    m_activeListener = listener;
    return names;
}

void CSMessageRouter::NoteTaken(bool taken)
{
    if (s_delivering)
        s_delivering->m_taken = taken;
}

bool CSMessageRouter::Deliver(SString const& message)
{
    if (Recording())
        RecordMessage(message);
    // A listener may send commands of its own: each delivery keeps its answer.
    CSMessageRouter* const outerRouter = s_delivering;
    bool const outerTaken = m_taken;
    s_delivering = this;
    m_taken = true;
    ++m_deliveryDepth;
    m_activeListener->ExecuteMessage(message);
    --m_deliveryDepth;
    bool const taken = m_taken;
    m_taken = outerTaken;
    s_delivering = outerRouter;
    return taken;
}

void CSMessageRouter::SendMessageToActiveListener(SString const& message)
{
    if (!m_activeListener)
        return;
    if (!Deliver(message))
        CX_Trace("MessageRouter: no listener took \"%.200s\"", message.c_str());
}

void CSMessageRouter::EmitInstantMessage(SString const& command)
{
    if (command.IsEmpty() || command[0] != '!') {
        SendMessageToActiveListener(command);
        return;
    }

    // What the user's menus, keys, buttons and scripts asked for, in order:
    // the commands that listeners send in turn follow from these.
    if (m_deliveryDepth == 0)
        CX_Trace("Command: %.200s", command.c_str());

    // Held in the router, not on the stack, so that a listener destroyed by
    // the command is never restored.
    m_savedListeners.push_back(m_activeListener);

    int colon = command.Find(':');
    SString target;
    SString message = command;
    if (SCHECK(colon >= 1)) {
        target = command.Mid(1, colon - 1);
        message = command.Mid(colon + 1);
    }
    // Starting, stopping or playing a recording is not part of the session.
    bool const scriptWord = message.Left(7) == "Script:";
    bool const recorded = Recording() && !scriptWord;
    if (scriptWord)
        ++m_recordMuted;
    if (recorded) {
        RecordLine("startInstant");
        m_recordInstant = true;
    }
    // A target that names nothing is traced as it is bound; a role nothing
    // plays, or a word the listener does not know, here with the command.
    if (Bind(target) && (!m_activeListener || !Deliver(message)))
        CX_Trace("MessageRouter: no listener took \"%.200s\"", command.c_str());
    if (recorded) {
        m_recordInstant = false;
        RecordLine("endInstant");
    }
    if (scriptWord)
        --m_recordMuted;

    m_activeListener = m_savedListeners.back();
    m_savedListeners.pop_back();
}

void CSMessageRouter::StartAction(SString const& name)
{
    if (!m_currentAction.IsEmpty())
        EndAction();
    m_currentAction = name;
    SendMessageToActiveListener("START:" + name);
}

void CSMessageRouter::EndAction()
{
    SASSERT(!m_currentAction.IsEmpty());
    // Cleared before delivery: the listener may start the next gesture.
    SString name = m_currentAction;
    m_currentAction.Empty();
    SendMessageToActiveListener("END:" + name);
}

void CSMessageRouter::LazyEndAction()
{
    if (!m_currentAction.IsEmpty())
        EndAction();
}

void CSMessageRouter::SendValue(SString const& valueText)
{
    SASSERT(!m_currentAction.IsEmpty());
    SendMessageToActiveListener(m_currentAction + ":" + valueText);
}

void CSMessageRouter::SendCPointToActiveListener(CPoint const& p)
{
    SendValue(ToString(p.x) + "," + ToString(p.y));
}

void CSMessageRouter::SendSVector2ToActiveListener(CVec2 const& v)
{
    SendValue(ToString(v.x, 6) + "," + ToString(v.y, 6));
}

void CSMessageRouter::SendSVector3ToActiveListener(CVec3 const& v)
{
    if (m_currentAction.IsEmpty())
        return;
    SendValue(ToString(v.x, 6) + "," + ToString(v.y, 6) + "," + ToString(v.z, 6));
}

void CSMessageRouter::SendSVector2vToActiveListener(std::vector<CVec2> const& points)
{
    SASSERT(!m_currentAction.IsEmpty());
    SString message = m_currentAction;
    for (CVec2 const& p : points)
        message += ":" + ToString(p.x, 6) + "," + ToString(p.y, 6);
    // An empty list still arrives as a well-formed message with no arguments.
    if (points.empty())
        message += ':';
    SendMessageToActiveListener(message);
}

void CSMessageRouter::SendMatrixToActiveListener(CMat4 const& m)
{
    if (m_currentAction.IsEmpty())
        return;
    SString text;
    for (int i = 0; i < 16; ++i) {
        if (i > 0)
            text += ',';
        text += ToString(m.m[i], 6);
    }
    SendValue(text);
}

void CSMessageRouter::SendFloatToActiveListener(float v)
{
    SendValue(ToString(v, 6));
}

void CSMessageRouter::SendCStringToActiveListener(SString const& text)
{
    SendValue(text);
}
