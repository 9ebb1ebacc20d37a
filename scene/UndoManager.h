// CUndoManager: the undo ring and the "UndoManager" listener. It holds no
// states yet; what the items need of it is that a merge can empty it.
#pragma once

#include "scene/MessageListener.h"

class CUndoManager : public CSMessageListener {
public:
    CUndoManager() = default;
    CUndoManager(CUndoManager const&) = delete;
    CUndoManager& operator=(CUndoManager const&) = delete;

    void ExecuteAction(SString const& action, SString const& args) override;
    SString GetListenerID() const override { return "UndoManager"; }

    // Forgets every state: after a merge or a deletion no state may refer
    // to items as they were.
    void ClearUndoBuffer();
    long GetCount() const { return m_count; }

private:
    long m_count = 0;
};

// The application manager's undo manager; null before it exists.
extern CUndoManager* gpUndoManager;
