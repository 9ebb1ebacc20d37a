// A listener for router tests: logs "name action|args" for every command it
// receives; a hook may act on it.
#pragma once

#include "scene/MessageListener.h"

#include <functional>
#include <string>
#include <vector>

using Log = std::vector<std::string>;

class Recorder : public CSMessageListener {
public:
    Recorder(std::string name, Log& log) : m_name(std::move(name)), m_log(log) {}
    void ExecuteAction(SString const& action, SString const& args) override
    {
        m_log.push_back(m_name + " " + action.str() + "|" + args.str());
        if (onAction)
            onAction(action, args);
    }
    SString GetListenerID() const override { return SString(m_name); }

    std::function<void(SString const&, SString const&)> onAction;

private:
    std::string m_name;
    Log& m_log;
};
