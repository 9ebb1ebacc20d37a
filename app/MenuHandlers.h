// The handlers the menu tree's items run: commands to the router, options,
// object properties, the window GUI's keys, screenshots, web pages and the
// application's own commands.
#pragma once

#include "app/MenuMgr.h"

// Sends a command through the router.
class CMsgHandler : public CMenuHandler {
public:
    explicit CMsgHandler(char const* command) : m_command(command) {}
    void DoCommand() override;
    SString const& GetCommand() const { return m_command; }

private:
    SString m_command;
};

// Shown enabled while an object, a curve or a mesh is selected.
class CObjMsg : public CMsgHandler {
public:
    using CMsgHandler::CMsgHandler;
    void UpdateUI(CCmdUI* ui) override;
};

class CCurveMsg : public CMsgHandler {
public:
    using CMsgHandler::CMsgHandler;
    void UpdateUI(CCmdUI* ui) override;
};

class CMeshMsg : public CMsgHandler {
public:
    using CMsgHandler::CMsgHandler;
    void UpdateUI(CCmdUI* ui) override;
};

// One of the application's own commands, by id (CMorvaApp::OnAppMsg); its
// state comes from the main frame's command routing.
class CIDRedirectionHandler : public CMenuHandler {
public:
    explicit CIDRedirectionHandler(unsigned long id) : m_id(id) {}
    void DoCommand() override;
    void UpdateUI(CCmdUI* ui) override;
    unsigned long GetID() const { return m_id; }

private:
    unsigned long m_id;
};

// Opens a web page in the browser.
class CURLHandler : public CMenuHandler {
public:
    explicit CURLHandler(char const* address) : m_address(address) {}
    void DoCommand() override;
    SString const& GetAddress() const { return m_address; }

private:
    SString m_address;
};

// Saves the views as an image at a scale (-1: the slice animation).
class CCmdRender : public CMenuHandler {
public:
    explicit CCmdRender(long n) : m_n(n) {}
    void DoCommand() override;
    long GetScale() const { return m_n; }

private:
    long m_n;
};

// An object property of the selected item (CMisc's property ids).
class CCmdProperty : public CMenuHandler {
public:
    explicit CCmdProperty(long id) : m_id(id) {}
    void DoCommand() override;
    void UpdateUI(CCmdUI* ui) override;
    long GetID() const { return m_id; }

private:
    long m_id;
};

// Toggles an option; checked while it is on.
class CCmdOption : public CMenuHandler {
public:
    explicit CCmdOption(long n) : m_n(n) {}
    void DoCommand() override;
    void UpdateUI(CCmdUI* ui) override;
    long GetOption() const { return m_n; }

private:
    long m_n;
};

// Sets an option to a value; checked while it has that value.
class CCmdOptionRadio : public CMenuHandler {
public:
    CCmdOptionRadio(long n, bool value) : m_n(n), m_value(value) {}
    void DoCommand() override;
    void UpdateUI(CCmdUI* ui) override;
    long GetOption() const { return m_n; }
    bool GetValue() const { return m_value; }

private:
    long m_n;
    bool m_value;
};

// A key of the window GUI's keyboard table; with query, its check mark too.
class CCmdKey : public CMenuHandler {
public:
    CCmdKey(unsigned long key, bool query) : m_key(key), m_query(query) {}
    void DoCommand() override;
    void UpdateUI(CCmdUI* ui) override;
    unsigned long GetKey() const { return m_key; }
    bool GetQuery() const { return m_query; }

private:
    unsigned long m_key;
    bool m_query;
};

// A member of an application object, with an optional state member.
template <class T>
class CCmd : public CMenuHandler {
public:
    using Action = void (T::*)();
    using State = void (T::*)(CCmdUI*);
    CCmd(T* object, Action action, State state = nullptr) : m_object(object), m_action(action), m_state(state) {}
    void DoCommand() override
    {
        if (m_object && m_action)
            (m_object->*m_action)();
    }
    void UpdateUI(CCmdUI* ui) override
    {
        if (m_object && m_state)
            (m_object->*m_state)(ui);
    }
    T* GetObject() const { return m_object; }
    Action GetAction() const { return m_action; }
    State GetState() const { return m_state; }

private:
    T* m_object;
    Action m_action;
    State m_state;
};

// Chooses how the select tool selects: 0 click, 1 rectangle, 2 loop.
class CCmdSelectType : public CMenuHandler {
public:
    explicit CCmdSelectType(long n) : m_n(n) {}
    void DoCommand() override;
    void UpdateUI(CCmdUI* ui) override;

private:
    long m_n;
};
CMenuHandler* SelectCmd(long n);
