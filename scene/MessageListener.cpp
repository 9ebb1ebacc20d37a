#include "scene/MessageListener.h"

#include "foundation/Trace.h"
#include "scene/MessageRouter.h"

CSMessageListener::~CSMessageListener()
{
    CSMessageRouter::ForgetListener(this);
}

SString CSMessageListener::GetListenerID() const
{
    return SString("CRAP");
}

void CSMessageListener::Register()
{
    if (SCHECK(gpMessageRouter != nullptr))
        gpMessageRouter->RegisterMessageListener(GetListenerID(), this);
}

void CSMessageListener::ExecuteMessage(SString const& message)
{
    int colon = message.Find(':');
    if (!SCHECK(colon >= 0)) {
        ExecuteAction(message, message);
        return;
    }
    ExecuteAction(message.Left(colon), message.Mid(colon + 1));
}

void CSMessageListener::NotTaken()
{
    CSMessageRouter::NoteTaken(false);
}

void CSMessageListener::Taken()
{
    CSMessageRouter::NoteTaken(true);
}
