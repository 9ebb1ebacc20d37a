/*
 * Turns text commands into changes to the scene. ExecuteAction matches an action word, then either
 * sets a member that a later drag reads or passes the work to a method or another subsystem.
 * Property menu items go the other way: ToggleProperty writes a command text for the selected item
 * and sends it through the message router, while OnOption changes the option bytes directly and
 * asks for a redraw. The constructor publishes the object in gpMisc and its option bytes in
 * g_options, and the destructor withdraws them. Except for a quad mesh, the stroke has to be in
 * the scratch curve before "Create" arrives.
 */
#include "app/Misc.h"

#include "app/Camera.h"
#include "app/MorvaApp.h"
#include "app/ToolManager.h"
#include "app/ToolTransform.h"
#include "foundation/FilePaths.h"
#include "foundation/NumberText.h"
#include "foundation/SFile.h"
#include "foundation/Trace.h"
#include "foundation/XCompat.h"
#include "gui/GUIRectManager.h"
#include "gui/GUIRenderPrimitives.h"
#include "gui/Text.h"
#include "mesh/DialogInflate.h"
#include "mesh/EditGeom.h"
#include "mesh/EditQMesh.h"
#include "platform/CmdUI.h"
#include "render/FramePasses.h"
#include "render/GLDevice.h"
#include "scene/EditBone.h"
#include "scene/EditCurve.h"
#include "scene/EditItem.h"
#include "scene/EditLathe.h"
#include "scene/EditLine.h"
#include "scene/EditLoft.h"
#include "scene/EditSketch.h"
#include "scene/MessageData.h"
#include "scene/MessageRouter.h"
#include "scene/PolyLine.h"
#include "scene/Scene.h"
#include "scene/UndoManager.h"
#include "scene/Walk.h"
#include "solid/DialogSolid.h"

#include <cstdio>
#include <memory>

CMisc* gpMisc = nullptr;
// Points into the options array of a CMisc, so it is usable only while that object lives.
unsigned char* g_options = nullptr;
// Also the switch for UpdateMiscProgress: while it is null, ticks count nothing.
SProgressRecord* g_progressRecord = nullptr;
long g_miscProgress = 0;

namespace {

// Device render state: lighting.
constexpr unsigned long kRenderStateLighting = 137;
// Clear flag: the target only.
constexpr uint32_t kClearTarget = 1;
// The undo label of a cut, as the Edit menu names it.
char const kCutLabel[] = "Cut";
// A progress tick's step, and the value at which it starts over.
constexpr long kProgressStep = 5, kProgressEnd = 100;
// The registry keys of the document type and of its thumbnail handler.
constexpr char kDocumentTypeKey[] = "Software\\Classes\\.mrv";
constexpr char kThumbnailHandlerKey[] = "Software\\Classes\\Morva.Document\\ShellEx\\Thumbnail";

// A property item: which flag of the selected item it shows and the command
// that turns it over. TMF rows name a render-flag bit; the others an edit flag.
struct PropertyRow {
    unsigned id;
    bool tmf;
    uint32_t bit;     // TMF bit number, or the edit flag
    char const* action;
};

// A TMF row sends its bit number with the new value, because the rows share one action: capped
// ends send "SetTMF:5," and the value. An edit-flag row sends the value alone, as its action
// already says which flag is meant.
PropertyRow const kProperties[] = {
    {ID_PROPERTY_HIDE, false, EF_HIDDEN, "SetHide"},
    {ID_PROPERTY_FOG, true, 0, "SetTMF"},
    {ID_PROPERTY_GLOW, true, 1, "SetTMF"},
    {ID_PROPERTY_DOUBLE_SIDED, true, 2, "SetTMF"},
    {ID_PROPERTY_SKINNED, true, 4, "SetTMF"},
    {ID_PROPERTY_CAP_ENDS, true, 5, "SetTMF"},
    {ID_PROPERTY_LOCAL_MIRROR, false, EF_LOCAL_MIRROR, "LocalMirror"},
    {ID_PROPERTY_SYMMETRICAL, false, EF_SYMMETRICAL, "Symmetrical"},
};

// Returns null for an id outside the table; PropertyChecked then answers false and ToggleProperty
// sends nothing.
PropertyRow const* FindProperty(unsigned id)
{
    for (PropertyRow const& row : kProperties)
        if (row.id == id)
            return &row;
    return nullptr;
}

// Null both without a scene and without a selection, so callers need one test. A non-null result
// also proves that there is a scene, which lets Cut and OnOption use CScene::Get() unchecked.
CEditItem* Selected()
{
    CScene* scene = CScene::Get();
    return scene ? scene->SelectedItem() : nullptr;
}

// The item the kind names, drawn from the stroke; null for an unknown kind.
CEditMultiLineBase* NewCurveItem(SString const& kind)
{
    if (kind == "Lathe") {
        auto* lathe = new CEditLathe;
        lathe->SetFlag(EF_FLIPPED, true);
        CObjProperties& properties = lathe->GetProperties();
        // The bit is added to the flags the new item already has, so its other defaults stay.
        properties.SetRenderFlags(properties.GetRenderFlags() | TMF_CAP_ENDS);
        return lathe;
    }
    if (kind == "Loft")
        return new CEditLoft;
    if (kind == "Line")
        return new CEditLine;
    if (kind == "Bone")
        return new CEditBone;
    if (kind == "Sketch")
        return new CEditSketch;
    return nullptr;
}

} // namespace

// The two scratch objects are made before the body runs, which needs the curve in order to hide
// it.
CMisc::CMisc() : scratchCurve(new CEditCurve), scratchLine2D(new CPolyLine)
{
    gpMisc = this;
    // The body is shared through a global, so one that already exists is kept.
    if (!gBody)
        gBody = new Body;
    g_options = options;
    scratchCurve->SetFlag(EF_HIDDEN, true);
    // The dialog is a global object that is only pointed to here, so the destructor does not
    // delete it.
    inflateDialog = &gDInf;
    inflateDialog->Construct();
    gDialogSolid.Construct();
}

CMisc::~CMisc()
{
    EmptyClipboard();
    g_text.Destroy();
    delete scratchCurve;
    delete scratchLine2D;
    DeleteInterpRules(interpRules);
    // Only the object the globals name clears them. If a newer CMisc has taken over, destroying
    // the older one leaves the newer one's pointers and the shared body alone.
    if (gpMisc == this) {
        delete gBody;
        gBody = nullptr;
        gpMisc = nullptr;
        g_options = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Commands

void CMisc::ExecuteAction(SString const& action, SString const& args)
{
    if (action == "Create") {
        Create(args);
    } else if (action == "SetRotationAxis") {
        rotationAxis = DataToSVector3(args);
    } else if (action == "SetTransformCentre") {
        transformCentre = DataToSVector3(args);
    } else if (action == "SetWidgitParams") {
        widgitParams = DataToCPoint(args);
    } else if (action == "SetParent") {
        SetParentGroup(DataToS32(args));
    } else if (action == "Widgit") {
        if (args == "Prepare") {
            widgitPreparing = true;
            // A quad mesh weights its points around the grabbed one; a
            // curve is kept as it was, for the drag to bend from.
            CScene* scene = CScene::Get();
            CEditItem* item = Selected();
            if (item && item->IsMesh()) {
                // widgitParams.x is handed to the weights, so "SetWidgitParams" has to come before
                // "Prepare". A mesh of another class gets no weights, and the curve copy is not
                // tried for it.
                if (auto* mesh = dynamic_cast<CEditQMesh*>(item))
                    mesh->SetupWidgitWeights(widgitParams.x, widgitVerts);
            } else if (scene) {
                if (CEditCurve* curve = scene->GetSelectedEditCurve())
                    scratchCurve->GetPolyLine() = curve->GetPolyLine();
            }
        } else if (args == "CleanUp") {
            widgitPreparing = false;
        }
    } else if (action == "Script") {
        if (!gpMessageRouter)
            return;
        if (args == "Playback")
            gpMessageRouter->PlayScript();
        else if (args == "Record")
            gpMessageRouter->ChooseScriptFile();
        else if (args == "Stop")
            gpMessageRouter->StopRecording();
    } else if (action == "Edit") {
        if (args == "Copy" || args == "Cut") {
            // Tested before the clipboard is emptied: Copy or Cut with nothing selected keeps the
            // earlier contents.
            if (!Selected())
                return;
            EmptyClipboard();
            // The copies are made before Cut deletes the originals.
            CopySelectionToClipboard();
            if (args == "Cut")
                CScene::Get()->DeleteSelection(kCutLabel);
        } else if (args == "Paste" || args == "MirrorPaste") {
            Paste(args == "MirrorPaste");
            if (gpToolManager)
                gpToolManager->selectedTool = gpToolManager->toolAfterPaste;
        } else if (args == "Undo") {
            // The panels follow the restored item's values, as they show
            // them; what the views show the state said itself.
            if (gpUndoManager)
                gpUndoManager->PopUndoState();
        }
    } else if (action == "Mesh") {
        MeshAction(args);
    } else if (action == "Solid") {
        if (args == "Convert")
            ConvertSelToSolid();
        else if (args == "AddToParent")
            SelToParent(true);
        else if (args == "SubFromParent")
            SelToParent(false);
    } else if (action == "Warp") {
        if (args == "SizeStop") {
            CEditQMesh::msDrawWarpCursor = false;
            DirtyGui(kPassAll);
        }
    } else if (action == "WarpStart") {
        // Starts the sizing of the warp cursor: this keeps the start point with radius 0, each
        // "WarpSize" measures from that point, and "Warp:SizeStop" hides the cursor but leaves the
        // radius as it is.
        CEditQMesh::msDrawWarpCursor = true;
        CEditQMesh::msWarpRadius = 0.0f;
        CEditQMesh::msWarpStart = DataToSVector3(args);
        DirtyGui(kPassAll);
    } else if (action == "WarpSize") {
        // The distance from the start point: a start of (1,0,0) and a point of (4,4,0) differ by
        // (3,4,0), which gives radius 5.
        CEditQMesh::msWarpRadius = Length(DataToSVector3(args) - CEditQMesh::msWarpStart);
        DirtyGui(kPassAll);
    } else if (action == "Merge") {
        if (args == "All") {
            MergeAll();
            DirtyGui(kPassAll);
        }
    } else if (action == "Geom") {
        if (args == "Test")
            CEditGeom::Test();
    } else if (action == "SetFrame") {
        CurrentFrame(DataToS32(args));
        DirtyGui(kPassAll);
    } else if (action == "Image") {
        if (args == "Inflate" && pTheApp) {
            pTheApp->InflateImageDlg();
            DirtyGui(kPassAll);
        }
    } else if (action != "START" && action != "END") {
        // Reached only when the first word is unknown. An unknown second word, as in "Edit" or
        // "Mesh", ends quietly in its own branch.
        NotTaken();
    }
}

void CMisc::MeshAction(SString const& word)
{
    if (word == "Convert") {
        ConvertSelToMesh();
    } else if (word == "Explode") {
        SelExplode();
    } else if (word == "DeleteMirror") {
        DeleteMirror();
    } else if (word == "Join") {
        SelJoin();
    } else if (word == "RemovePinPoints") {
        // The cast gives null for no selection as well as for an item of another class, so one
        // test covers both.
        if (auto* mesh = dynamic_cast<CEditQMesh*>(Selected()))
            mesh->RemovePinPoints();
    } else if (word == "Mirror") {
        Mirror();
    } else if (word == "UVFrontBack") {
        SelUVFrontBack();
    }
}

void CMisc::Create(SString const& kind)
{
    CScene* scene = CScene::Get();
    if (!scene)
        return;
    if (gpGUIRectManager)
        gpGUIRectManager->singleView = nullptr;
    // Owns the new item until the scene takes it, so a return before that frees it.
    std::unique_ptr<CEditItem> item;
    if (kind == "QMesh") {
        // A quad mesh starts empty, so it skips the stroke test below.
        item.reset(new CEditQMesh);
    } else {
        // A click without a drag draws no curve.
        if (!scratchCurve || scratchCurve->GetPolyLine().NumPoints() < 2)
            return;
        CEditMultiLineBase* curveItem = NewCurveItem(kind);
        if (!curveItem) {
            SASSERT(!"an item kind this program cannot make");
            return;
        }
        item.reset(curveItem);
        curveItem->AddNewCurve(*scratchCurve);
    }
    // The order matters: the item carries its ID and the undo state is saved under that ID before
    // the scene changes. The item joins the scene before it is selected, and the tree is rebuilt
    // last so that it includes the item.
    long const id = scene->GetNewUniqueID();
    item->GetGroup().SetItemID(id);
    if (gpUndoManager)
        gpUndoManager->SaveEditItemForCreate(id);
    CEditItem* made = item.release();
    scene->AppendItem(made);
    scene->Select(made);
    FillTree();
}

// ---------------------------------------------------------------------------
// Start-up

void CMisc::Initialise()
{
    CX_Trace("CMisc::Initialise");
    Register();
    CVORegistry const documentType(kDocumentTypeKey);
    CVORegistry const thumbnailHandler(kThumbnailHandlerKey);
    gD3D->SetRenderState(kRenderStateLighting, 1);
    RecordWorkingRoot();
    g_DirtyViewManager.SetDirtyViewFlags();
    g_DirtyViewManager.SetDirtyLineFlags();
    // The skin first: the clear takes its colour 0 from the skin's palette.
    LoadGuiResources();
    // Only the target flag is passed, so the depth of 1 and the stencil of 0 are not used.
    gD3D->Clear(0, nullptr, kClearTarget, gGUIRenderManager.GetColour(GUI_COLS(0)), 1.0f, 0);
}

// ---------------------------------------------------------------------------
// Options and properties

void CMisc::OnOption(OP_OPTIONS n)
{
    // Guards the array index. The named options leave a gap from 5 to 9; those numbers pass and
    // act on their bytes like the others.
    if (n < 0 || n >= OP_NUM_OPTIONS)
        return;
    options[n] = !options[n];
    // What a menu, key or switch changed, for whoever reads the trace.
    CX_Trace("Option %d: %s", int(n), options[n] ? "on" : "off");
    // Runs on entering and on leaving the mode, after the byte has changed.
    if (n == OP_POSING_MODE) {
        CEditItem* item = Selected();
        if (item && item->IsSubObjectSelected())
            CScene::Get()->CloseObject();
        UpdateSkinAll();
        if (pTheApp)
            pTheApp->RequestBaseRender();
    }
    DirtyGui(kPassAll);
    if (pTheApp)
        pTheApp->RenderAuto("OnOption");
}

// Takes the new value instead of reversing the old one, so repeating the call leaves the option as
// it is.
void CMisc::OnOption(OP_OPTIONS n, bool value)
{
    if (n < 0 || n >= OP_NUM_OPTIONS)
        return;
    options[n] = value;
    CX_Trace("Option %d: %s", int(n), value ? "on" : "off");
    DirtyGui(kPassAll);
    if (pTheApp)
        pTheApp->RenderAuto("OnOption");
}

void CMisc::OnUpdateOption(CCmdUI* ui, OP_OPTIONS n, bool invert) const
{
    if (!ui || n < 0 || n >= OP_NUM_OPTIONS)
        return;
    bool const on = options[n] != 0;
    // Inverts the mark on request: an option that is off with invert true gives false != true, so
    // the item is checked.
    ui->SetCheck(on != invert);
}

void CMisc::OnMode(MD_MODES m)
{
    if (CScene* scene = CScene::Get())
        scene->CloseObject();
    mode = m;
}

void CMisc::OnUpdateMode(CCmdUI* ui, MD_MODES m) const
{
    if (ui)
        ui->SetCheck(mode == m);
}

// The id is ignored, because every property item depends on the same condition.
bool CMisc::PropertyEnabled(unsigned) const
{
    return Selected() != nullptr;
}

bool CMisc::PropertyChecked(unsigned id) const
{
    CEditItem const* item = Selected();
    PropertyRow const* row = FindProperty(id);
    if (!item || !row)
        return false;
    // The bit number is shifted down to the lowest place: for bit 2, flags of binary 100 become 1,
    // so the item is checked. An edit-flag row holds the flag itself and goes to GetFlag
    // unshifted.
    if (row->tmf)
        return (item->GetProperties().GetRenderFlags() >> row->bit) & 1u;
    return item->GetFlag(row->bit);
}

void CMisc::ToggleProperty(unsigned id)
{
    PropertyRow const* row = FindProperty(id);
    if (!Selected() || !row || !gpMessageRouter)
        return;
    // The command carries the wanted state, the opposite of the present check mark, and not a
    // request to flip.
    SString const v = Bool2CString(!PropertyChecked(id));
    SString command = SString("!?SelectedObject:") + row->action + ":";
    if (row->tmf)
        command += ToString(static_cast<long>(row->bit)) + "," + v;
    else
        command += v;
    gpMessageRouter->EmitInstantMessage(command);
}

SString CMisc::GetActivity() const
{
    if (CEditItem const* item = Selected())
        return item->GetActivity();
    switch (mode) {
    case MD_CREATE_LINE:
        return "Create Line";
    case MD_CREATE_LATHE:
        return "Create Lathe";
    case MD_CREATE_LOFT:
        return "Create Loft";
    }
    // Reached only when mode holds none of the three named values.
    return "Create";
}

void CMisc::RunProgress(void (*fn)(), char const*)
{
    if (SCHECK(fn != nullptr))
        fn();
}

void RunProcessProc(SProgressRecord* record)
{
    // The record and the zeroed progress are in place before the function runs, so it can call
    // UpdateMiscProgress from its first step.
    g_progressRecord = record;
    g_miscProgress = 0;
    if (record && record->proc)
        record->proc(record->data);
}

void UpdateMiscProgress()
{
    // Gives up the rest of the thread's time slice, with or without a record.
    Sleep(0);
    // The remainder wraps the count: 90 becomes 95, then 95 + 5 = 100 becomes 0, so a full round
    // takes 20 ticks.
    if (g_progressRecord)
        g_miscProgress = (g_miscProgress + kProgressStep) % kProgressEnd;
}

// Tests by opening, so a file that is there but cannot be read counts as missing. Read mode never
// creates the file.
bool CMisc::FileExists(SString const& path)
{
    FILE* file = S_fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}
