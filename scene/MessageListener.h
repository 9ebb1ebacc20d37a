// CSMessageListener: a receiver of text commands ("action:arguments").
#pragma once

#include "foundation/SString.h"

class CSMessageListener {
public:
    CSMessageListener() = default;
    // A copy is a new receiver: it is registered nowhere and bound nowhere.
    CSMessageListener(CSMessageListener const&) {}
    CSMessageListener& operator=(CSMessageListener const&) { return *this; }
    // Leaves every router: its registrations and every binding to it go, so
    // no router keeps a pointer to a destroyed listener.
    virtual ~CSMessageListener();

    // The command handler. A listener that does not know the action ignores
    // it and says so with NotTaken.
    virtual void ExecuteAction(SString const& action, SString const& args) = 0;
    // The name the listener registers under; every registered listener overrides it.
    virtual SString GetListenerID() const;

    // Registers under GetListenerID() with gpMessageRouter.
    void Register();
    // Splits the message at its first ':' into action and arguments. Without a
    // ':' the whole text is both, after a traced assertion.
    void ExecuteMessage(SString const& message);

    // A listener's answer to a word it does not know: the router delivering
    // the message traces it as taken by no listener. Taken() withdraws that
    // answer, for a listener that passed a word it ran on to its base.
    static void NotTaken();
    static void Taken();
};
