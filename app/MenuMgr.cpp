#include "app/MenuMgr.h"

#include "app/NativeMenu.h"
#include "platform/Services.h"

// ----------------------------------------------------------------------------
// CMenuMgr::CCommand

CMenuMgr::CCommand::CCommand(char const* label_, CMenuHandler* handler_) : label(label_), handler(handler_) {}

CMenuMgr::CCommand::~CCommand()
{
    delete handler;
}

// ----------------------------------------------------------------------------
// CMenuMgr

CMenuMgr* CMenuMgr::Get()
{
    static CMenuMgr manager;
    return &manager;
}

CMenuMgr::~CMenuMgr()
{
    for (CCommand* command : m_commands)
        delete command;
}

void CMenuMgr::Push(char const* label, CMenuHandler* handler)
{
    m_commands.push_back(new CCommand(label, handler));
}

bool CMenuMgr::OnCmdMsg(unsigned, int, void*, void*)
{
    return false;  // no commands yet
}

bool CMenuMgr::OnKeyDown(unsigned)
{
    return false;
}

bool CMenuMgr::OnKeyUp(unsigned)
{
    return false;
}

void CMenuMgr::Rebuild()
{
    CMenuNode root;
    for (size_t i = 0; i < m_commands.size(); ++i) {
        m_commands[i]->id = kFirstID + static_cast<unsigned>(i);
        root.Push(m_commands[i]->label, m_commands[i]);
    }
    SXInitMenu(root);
}

// ----------------------------------------------------------------------------
// CMenuNode

CMenuNode::~CMenuNode()
{
    for (CMenuNode* child : children)
        delete child;
}

void CMenuNode::Push(SString const& path, CMenuMgr::CCommand* command_)
{
    int const bar = path.Find('|');
    if (bar < 0) {
        children.push_back(new CMenuNode(command_, path));
        return;
    }
    SString const head = path.Left(bar);
    SString const rest = path.Mid(bar + 1);
    for (CMenuNode* child : children) {
        if (!child->IsLeaf() && child->name == head) {
            child->Push(rest, command_);
            return;
        }
    }
    children.push_back(new CMenuNode(nullptr, head));
    children.back()->Push(rest, command_);
}

bool MenuMgr_OnCmdMsg(unsigned id, int code, void* extra, void* handlerInfo)
{
    return CMenuMgr::Get()->OnCmdMsg(id, code, extra, handlerInfo);
}
