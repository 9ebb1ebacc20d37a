// ACTIONS<T>: the handlers that other parts of the program (the tools) add to
// a listener class. A listener offers each command to its class's registry
// before testing its own words.
#pragma once

#include "foundation/SArray.h"
#include "foundation/SString.h"
#include "foundation/Trace.h"

template <class T>
class ACTIONS {
public:
    // True when the handler took the command.
    using ACTION = bool (*)(T* object, SString const& action, SString const& args);

    void Add(ACTION handler)
    {
        if (SCHECK(handler != nullptr))
            m_handlers.Add(handler);
    }

    // Offers the command to the handlers in the order they were added; the
    // first that takes it ends the search.
    bool Try(T* object, SString const& action, SString const& args) const
    {
        // Indexed, and the size read each pass: a handler may add handlers.
        for (long i = 0; i < m_handlers.GetSize(); ++i)
            if (m_handlers[i](object, action, args))
                return true;
        return false;
    }

    long GetSize() const { return m_handlers.GetSize(); }
    // The position of a handler in the offering order, or -1.
    long IndexOf(ACTION handler) const
    {
        for (long i = 0; i < m_handlers.GetSize(); ++i)
            if (m_handlers[i] == handler)
                return i;
        return -1;
    }

private:
    SArray<ACTION, ACTION> m_handlers;
};
