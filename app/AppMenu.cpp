// The application's menu tree: every menu, item, shortcut key and handler.
#include "app/AppMgr.h"

#include "app/Editor.h"
#include "app/MenuHandlers.h"
#include "app/Misc.h"
#include "app/MorvaApp.h"

namespace {

// The maker's pages the Help menu opens.
constexpr char kTutorialPage[] = "/tutorial_page.html";
constexpr char kUpgradePage[] = "/upgrade_page.php?v=20";

// The application's own commands, by id (CMorvaApp::OnAppMsg).
constexpr unsigned long kAbout = 3, kQuit = 4, kHelpContents = 33004;
// The window GUI's keys of the panels: 129 the first, 137 layers and
// groups together, 146 all of them.
constexpr unsigned long kPanelKey = 129, kLayersGroupsKey = 137, kHidePanelsKey = 146;
// The views' image scales; -1 saves the slice animation.
constexpr long kSliceAnim = -1;

// A null name with a null handler stands for the dividing line. It lands in whatever menu
// gMenuPath names at that moment, so it belongs between a gMenuPath.Push and its Pop.
void Separator()
{
    Push(nullptr, nullptr);
}

// These makers return a bare new handler and keep no pointer to it, so the result has to go
// straight into Push, or through Edit first.
CMenuHandler* Msg(char const* command) { return new CMsgHandler(command); }
CMenuHandler* ObjMsg(char const* command) { return new CObjMsg(command); }
CMenuHandler* Option(OP_OPTIONS n) { return new CCmdOption(n); }
// An edit of the selected item, recorded for Undo before it runs.
CMenuHandler* Edit(CMenuHandler* handler) { return handler->SavingSelection(); }
// The Edit is built in, so a property item records the selected item for Undo without its caller
// having to ask.
CMenuHandler* Property(unsigned id) { return Edit(new CCmdProperty(id)); }
// The same wrapping for curve commands. A caller must not add a second Edit, which would call
// SavingSelection twice over.
CMenuHandler* CurveEdit(char const* command) { return Edit(new CCurveMsg(command)); }
CMenuHandler* App(unsigned long id) { return new CIDRedirectionHandler(id); }
// Nothing is inserted between host and page; the dividing slash comes from the page constant
// itself.
CMenuHandler* Web(char const* page) { return new CURLHandler(SString(kMakerWebHost) + page); }

// T is deduced from the object and the action together, so both must name the same class: a member
// that T merely inherits has the base's pointer type and fails to deduce. Without a state function
// the handler gets null, as for Import, while Overlay Backdrop passes one.
template <class T>
CMenuHandler* Cmd(T* object, void (T::*action)(), void (T::*state)(CCmdUI*) = nullptr)
{
    return new CCmd<T>(object, action, state);
}

void MorvaMenu()
{
    // Each builder pushes its menu's name, adds the items and pops again. A Push left without its
    // Pop would nest the next builder's menu under this one.
    gMenuPath.Push("&Morva 3D");
    Push("&About Morva...", App(kAbout));
    Separator();
    Push("Quit Morva\tCtrl+Q", App(kQuit));
    gMenuPath.Pop();
}

void FileMenu(CMisc* misc)
{
    gMenuPath.Push("&File");
    Push("&New", Msg("!Scene:File:Clear"));
    Separator();
    Push("&Open...", Msg("!Scene:File:Open"));
    Push("&Save...\tCtrl+S", Msg("!Scene:File:Save"));
    Separator();
    Push("&Merge...", Msg("!Scene:File:Merge"));
    Push("Export...", Msg("!Scene:File:Export"));
    Push("Export Sculpties", Msg("!Scene:File:ExportSculptie"));
    // Import runs directly on the CMisc object where the other file items send a command string,
    // which is why this builder needs misc at all.
    Push("Import...", Cmd(misc, &CMisc::ImportObjDlg));
    gMenuPath.Pop();
}

void EditMenu()
{
    // The blank keeps this menu's name apart from any "&Edit".
    gMenuPath.Push("&Edit ");
    Push("&Undo\tCtrl+Z", Msg("!Misc:Edit:Undo"));
    Push("Cu&t\tCtrl+X", Msg("!Misc:Edit:Cut"));
    Push("&Copy\tCtrl+C", Msg("!Misc:Edit:Copy"));
    Push("&Paste\tCtrl+V", Msg("!Misc:Edit:Paste"));
    Push("Paste Mirror C&lone\tCtrl+L", Msg("!Misc:Edit:MirrorPaste"));
    Separator();
    Push("&Deselect\tSPACE", Msg("!Scene:Close:Object"));
    Separator();
    Push("Delete\tDelete", Msg("!Scene:Delete:Selected"));
    Separator();
    Push("Posing Mode\tU", Option(OP_POSING_MODE));
    Push("Pose &Bones Only", Option(OP_POSE_BONES_ONLY));
    Push("Sculptie Mode", Option(OP_SCULPTIE_MODE));
    Push("Uniform Sized Sculpties", Option(OP_UNIFORM_SCULPTIES));
    Push("Mirror Warp Painting", Option(OP_MIRROR_WARP_PAINTING));
    gMenuPath.Pop();
}

void ViewMenu(CEditor* editor, CMorvaApp* app)
{
    gMenuPath.Push("&View");
    // A second Push nests: the path is now &View, then Panels. The Pop after Groups steps back one
    // level, so Quick Hide Panels lands in &View itself.
    gMenuPath.Push("Panels");
    Push("Tools", new CCmdKey(kPanelKey + 0, true));
    Push("Object Properties", new CCmdKey(kPanelKey + 1, true));
    Push("Material", new CCmdKey(kPanelKey + 2, true));
    Push("Colour", new CCmdKey(kPanelKey + 3, true));
    Push("Tool Controls", new CCmdKey(kPanelKey + 4, true));
    Separator();
    Push("Toggle Layers/Groups Panels\tF7", new CCmdKey(kLayersGroupsKey, false));
    // Single panels are offsets from 129, so Layers is 134 and Groups 135. The key for both
    // together, 137, lies outside that run and has its own constant.
    Push("Layers", new CCmdKey(kPanelKey + 5, true));
    Push("Groups", new CCmdKey(kPanelKey + 6, true));
    gMenuPath.Pop();
    Push("Quick Hide Panels\tTAB", new CCmdKey(kHidePanelsKey, true));
    Separator();
    Push("Hide Bones", Option(OP_HIDE_BONES));
    Push("Fast Edit\tF8", Option(OP_FAST_EDIT));
    Push("&Overlay Backdrop\tF9", Cmd(editor, &CEditor::OnOverlayBackdrop, &CEditor::OnUpdateOverlayBackdrop));
    Push("Show Edit Curves\tF10", Option(OP_SHOW_EDIT_CURVES));
    Push("Show Centre Lines\tF10", Option(OP_SHOW_CENTRE_LINES));
    Push("Expert GUI", Cmd(app, &CMorvaApp::OnExpertGUI, &CMorvaApp::OnUpdateExpertGUI));
    Separator();
    gMenuPath.Push("&Save View");
    Push("Screenshot 1:1", new CCmdRender(1));
    Push("Screenshot x2", new CCmdRender(2));
    Push("Screenshot x3", new CCmdRender(3));
    Push("Screenshot x4", new CCmdRender(4));
    Push("Screenshot x5", new CCmdRender(5));
    gMenuPath.Pop();
    // Goes through the screenshot handler, with -1 in place of a scale from 1 to 5. It follows the
    // Pop, so it sits beside &Save View and not inside it.
    Push("Slice Anim", new CCmdRender(kSliceAnim));
    Separator();
    Push("Reset All Views", Msg("!GUIManager:Reset:AllViews"));
    gMenuPath.Pop();
}

void ObjectMenu()
{
    gMenuPath.Push("&Object");
    // ObjMsg adds no Edit of its own, so the two pastes are wrapped by hand; the Property items
    // below bring theirs along.
    Push("Paste &Object Properties\tCtrl+D", Edit(ObjMsg("!?SelectedObject:Paste:Properties")));
    Push("Paste Mate&rial\tCtrl+F", Edit(ObjMsg("!?SelectedObject:Paste:Material")));
    Separator();
    Push("Local Mirror\tM", Property(ID_PROPERTY_LOCAL_MIRROR));
    Push("Symmetrical Clone\tL", Property(ID_PROPERTY_SYMMETRICAL));
    Push("Fog", Property(ID_PROPERTY_FOG));
    Push("Glow", Property(ID_PROPERTY_GLOW));
    Push("Double Sided", Property(ID_PROPERTY_DOUBLE_SIDED));
    Push("Skinned", Property(ID_PROPERTY_SKINNED));
    Push("Cap Ends", Property(ID_PROPERTY_CAP_ENDS));
    Separator();
    Push("Hide\tH", Property(ID_PROPERTY_HIDE));
    gMenuPath.Pop();
}

void CurveMenu()
{
    gMenuPath.Push("&Curve");
    Push("&Smooth\tS", CurveEdit("!?SelectedObject:Smooth:Curve"));
    Separator();
    Push("&Clone", CurveEdit("!?SelectedObject:Clone:Curve"));
    Push("&Mirror Clone", CurveEdit("!?SelectedObject:Clone:MirrorCurve"));
    Separator();
    Push("Straight-Line", CurveEdit("!?SelectedObject:Beautify:Straight Line"));
    Push("Semi-Circle", CurveEdit("!?SelectedObject:Beautify:Semi-Circle"));
    Push("Semi-Ellipse", CurveEdit("!?SelectedObject:Beautify:Semi-Ellipse"));
    Push("Circle-Arc", CurveEdit("!?SelectedObject:Beautify:Circle-Arc"));
    Push("Ellipse-Arc", CurveEdit("!?SelectedObject:Beautify:Ellipse-Arc"));
    Push("Bezier-Curve", CurveEdit("!?SelectedObject:Beautify:Bezier-Curve"));
    Separator();
    // Both items hold the same option and differ in the value they stand for: when OP_SMOOTH_LINES
    // is true the first one matches, when it is false the second.
    Push("Draw Sm&ooth Lines", new CCmdOptionRadio(OP_SMOOTH_LINES, true));
    Push("Draw P&recise Lines", new CCmdOptionRadio(OP_SMOOTH_LINES, false));
    gMenuPath.Pop();
}

void ModelMenu(CMorvaApp* app)
{
    gMenuPath.Push("&Model");
    Push("Quick Merge All", Msg("!Misc:Merge:All"));
    Separator();
    // Unlike the curve commands, these pass through no Edit, so SavingSelection is not called for
    // them here. In this menu only Smooth has it.
    Push("Merge Group", ObjMsg("!?SelectedObject:Mesh:SMerge"));
    Push("Subtract Children", ObjMsg("!?SelectedObject:Mesh:SSub"));
    Push("Boolean And", ObjMsg("!?SelectedObject:Mesh:SAnd"));
    Push("Merge Properties", Cmd(app, &CMorvaApp::SolidDlg));
    Separator();
    // The command string and the S key equal those of Smooth in CurveMenu. What differs is the
    // handler class, CMeshMsg here and CCurveMsg there, so a change to the string must be made in
    // both places.
    Push("&Smooth\tS", Edit(new CMeshMsg("!?SelectedObject:Smooth:Curve")));
    Push("Convert to &Mesh\tK", ObjMsg("!Misc:Mesh:Convert"));
    Push("&Mirror", ObjMsg("!Misc:Mesh:Mirror"));
    Push("&Explode", ObjMsg("!Misc:Mesh:Explode"));
    Push("&Join", ObjMsg("!Misc:Mesh:Join"));
    Push("&UV Front/Back", ObjMsg("!Misc:Mesh:UVFrontBack"));
    Separator();
    Push("Apply to Parent: &Add", ObjMsg("!PaintBox:ApplyToParent:Add"));
    Push("Apply to Parent: &Subtract", ObjMsg("!PaintBox:ApplyToParent:Sub"));
    Separator();
    Push("Inflate Image", Cmd(app, &CMorvaApp::InflateImageDlg));
    gMenuPath.Pop();
}

void ImageMenu(CMisc* misc)
{
    gMenuPath.Push("&Image");
    Push("&Open...", Msg("!PaintBox:File:Load"));
    Push("&Save...", Msg("!PaintBox:File:Save"));
    Push("Reload Maps\tR", Cmd(misc, &CMisc::ReloadMaps));
    Separator();
    Push("&Flood Fill", ObjMsg("!PaintBox:Fill:Paint"));
    gMenuPath.Pop();
}

void HelpMenu()
{
    gMenuPath.Push("&Help");
    Push("&Help Contents\tF1", App(kHelpContents));
    Separator();
    Push("&Tutorials", Web(kTutorialPage));
    Separator();
    Push("&Get the latest version of Morva 3D", Web(kUpgradePage));
    Separator();
    // The same id, 3, as in the first menu but a separate handler object, since App makes a new
    // one on each call.
    Push("&About Morva...", App(kAbout));
    gMenuPath.Pop();
}

} // namespace

// gpMisc, pTheApp and the editor are read at this moment, so they must be set before the call.
// CAppMgr::Init makes it as its last step, after the editor's own Init.
void CAppMgr::BuildMenu()
{
    // Built once from nothing: the items hold the objects they run on.
    CMenuMgr::Get()->Clear();
    // The path is global and outlives a build. A name left in it would put all the menus below
    // that name instead of at the top level.
    gMenuPath.Empty();
    MorvaMenu();
    FileMenu(gpMisc);
    EditMenu();
    ViewMenu(CEditor::Get(), pTheApp);
    ObjectMenu();
    CurveMenu();
    ModelMenu(pTheApp);
    ImageMenu(gpMisc);
    HelpMenu();
    // Comes last, when the tree is complete: the bar is made from what has been pushed so far.
    CMenuMgr::Get()->Rebuild();
}
