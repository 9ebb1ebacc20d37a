/*
 * Carries out menu items by passing each one on to the object that does the work: the router, the
 * application, gpMisc or the window GUI. DoCommand runs an item and UpdateUI reports its enabled
 * state or check mark, read afresh from that object, so the handlers store only their fixed
 * parameters. Where the target does not exist yet, the call does nothing.
 */
#include "app/MenuHandlers.h"

#include "app/Misc.h"
#include "app/MorvaApp.h"
#include "app/ToolSelect.h"
#include "foundation/NumberText.h"
#include "gui/GUIRectManager.h"
#include "gui/WindowsGUI.h"
#include "platform/CmdUI.h"
#include "platform/MainFrame.h"
#include "platform/WebLink.h"
#include "scene/MessageRouter.h"
#include "scene/Scene.h"

namespace {

// The menu message that asks an item's state.
constexpr int kUpdateCommand = 2;

void Emit(SString const& command)
{
    if (gpMessageRouter)
        gpMessageRouter->EmitInstantMessage(command);
}

// Enables the item while the scene answers yes.
void EnableWhen(CCmdUI* ui, bool (CScene::*test)() const)
{
    // Without a scene the item is disabled, the same as with nothing selected.
    CScene const* scene = CScene::Get();
    if (ui)
        ui->Enable(scene && (scene->*test)());
}

} // namespace

void CMsgHandler::DoCommand()
{
    // The menus keep every item enabled: an item that needs a selection
    // sends nothing without one, as a disabled item would.
    if (IsEnabled())
        Emit(m_command);
}

void CObjMsg::UpdateUI(CCmdUI* ui)
{
    EnableWhen(ui, &CScene::IsObjSelected);
}

void CCurveMsg::UpdateUI(CCmdUI* ui)
{
    EnableWhen(ui, &CScene::IsCurveSelected);
}

void CMeshMsg::UpdateUI(CCmdUI* ui)
{
    EnableWhen(ui, &CScene::IsMeshSelected);
}

// ----------------------------------------------------------------------------

void CIDRedirectionHandler::DoCommand()
{
    if (pTheApp)
        pTheApp->OnAppMsg(m_id);
}

void CIDRedirectionHandler::UpdateUI(CCmdUI* ui)
{
    // The state is asked through the same routing that runs commands; the code tells the two
    // apart, and ui travels as the extra argument.
    if (pTheApp && pTheApp->m_pMainFrame)
        pTheApp->m_pMainFrame->OnCmdMsg(static_cast<unsigned>(m_id), kUpdateCommand, ui, nullptr);
}

void CURLHandler::DoCommand()
{
    ShellExecuteA(SGetMainWnd(), "open", m_address.c_str(), nullptr, nullptr, 0);
}

void CCmdRender::DoCommand()
{
    if (gpGUIRectManager)
        gpGUIRectManager->OnViewSaveView(static_cast<int>(m_n));
}

// ----------------------------------------------------------------------------

void CCmdProperty::DoCommand()
{
    if (gpMisc)
        gpMisc->ToggleProperty(static_cast<unsigned>(m_id));
}

void CCmdProperty::UpdateUI(CCmdUI* ui)
{
    // With either pointer missing, the item keeps the state it had.
    if (!gpMisc || !ui)
        return;
    ui->SetCheck(gpMisc->PropertyChecked(static_cast<unsigned>(m_id)) ? 1 : 0);
    ui->Enable(gpMisc->PropertyEnabled(static_cast<unsigned>(m_id)));
}

void CCmdOption::DoCommand()
{
    if (gpMisc)
        gpMisc->OnOption(static_cast<OP_OPTIONS>(m_n));
}

void CCmdOption::UpdateUI(CCmdUI* ui)
{
    if (gpMisc)
        gpMisc->OnUpdateOption(ui, static_cast<OP_OPTIONS>(m_n), false);
}

void CCmdOptionRadio::DoCommand()
{
    // Passing a value sets the option outright, so choosing the same radio item twice changes
    // nothing, whereas the call without a value toggles.
    if (gpMisc)
        gpMisc->OnOption(static_cast<OP_OPTIONS>(m_n), m_value);
}

void CCmdOptionRadio::UpdateUI(CCmdUI* ui)
{
    // The last argument inverts the check: the item for value false passes true, and so shows
    // checked while the option is off.
    if (gpMisc)
        gpMisc->OnUpdateOption(ui, static_cast<OP_OPTIONS>(m_n), !m_value);
}

void CCmdKey::DoCommand()
{
    if (gpWindowsGUI)
        gpWindowsGUI->DoKey(static_cast<unsigned>(m_key));
}

void CCmdKey::UpdateUI(CCmdUI* ui)
{
    // Without m_query the item's state is left untouched.
    if (m_query && gpWindowsGUI)
        gpWindowsGUI->QueryStatus(static_cast<unsigned>(m_key), ui);
}

// ----------------------------------------------------------------------------

void CCmdSelectType::DoCommand()
{
    // For m_n = 2 this sends "!Scene:SelectType:2".
    Emit("!Scene:SelectType:" + ToString(m_n));
}

void CCmdSelectType::UpdateUI(CCmdUI* ui)
{
    // Read from the tool rather than remembered here, so the mark stays right when the type is
    // changed by other means.
    if (ui)
        ui->SetCheck(ToolSelect()->selectType == m_n ? 1 : 0);
}

CMenuHandler* SelectCmd(long n)
{
    // The caller owns the result until it is pushed into the menu, whose command then deletes it.
    return new CCmdSelectType(n);
}
