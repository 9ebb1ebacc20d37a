// Reading another program's OBJ file into the scene as a quad mesh.
#include "app/Camera.h"
#include "app/Misc.h"
#include "foundation/FilePaths.h"
#include "foundation/SFile.h"
#include "foundation/Trace.h"
#include "gui/FileDialog.h"
#include "gui/GUIRectManager.h"
#include "mesh/EditQMesh.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "render/FramePasses.h"
#include "scene/Scene.h"
#include "scene/UndoManager.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Asks for an OBJ file, reads it into a new mesh and hands that mesh to the scene. ImportObjDlg
// passes the chosen path to ImportObj, which SImportObj also reaches. ImportObj turns away a file
// without points or faces before it adds anything, then adds the mesh, records the undo step and
// refreshes the tree. The counts in ObjReadReport become text through LeftOut and Joined, for a
// refusal as well as for a partial import.
char const kObjExtension[] = "obj";
char const kObjFilter[] = "OBJ (*.obj) |*.OBJ|All Files (*.*) |*.*||";
// g_FileDialogExtMode's OBJ files.
constexpr int kObjMode = 2;

// "1 face" or "2 faces".
std::string Count(long n, char const* one, char const* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

void Tell(std::string const& text)
{
    CX_Trace("MiscImport.cpp: %s", text.c_str());
    SMessageBox(text.c_str(), MB_OK, 0);
}

// Why a "v" or "vt" line was refused.
char const kBadNumber[] = " a number that is malformed, not finite or too large for a float";

// What of the file did not come in, one clause each.
std::vector<std::string> LeftOut(ObjReadReport const& report)
{
    std::vector<std::string> parts;
    if (report.badNumberLines > 0) {
        // What leant on the refused lines, in brackets after them.
        std::vector<std::string> leaning;
        // The ending follows the number of refused lines, not of faces, since the points belong to
        // those lines: 3 faces on 1 bad line give "3 faces use its point".
        if (report.facesOnRefusedPoints > 0)
            leaning.push_back(Count(report.facesOnRefusedPoints, "face uses", "faces use") +
                             (report.badNumberLines == 1 ? " its point" : " their points"));
        if (report.uvCornersRefused > 0)
            leaning.push_back(Count(report.uvCornersRefused, "corner uses", "corners use") +
                             (report.badNumberLines == 1 ? " its texture coordinate" : " their texture coordinates"));
        std::string part = Count(report.badNumberLines, "line holds", "lines hold") + kBadNumber;
        // At most two entries can be here. With 2 bad lines, 3 faces and 1 corner the brackets
        // read "(3 faces use their points, 1 corner uses their texture coordinates)".
        if (!leaning.empty())
            part += " (" + leaning[0] + (leaning.size() > 1 ? ", " + leaning[1] : "") + ")";
        parts.push_back(part);
    }
    if (report.facesLeftOut > 0)
        parts.push_back(Count(report.facesLeftOut, "face names", "faces name") + " points the file does not hold");
    if (report.flatFaces > 0)
        parts.push_back(Count(report.flatFaces, "face has", "faces have") + " fewer than three different points");
    if (report.uvCornersLeftOut > 0)
        parts.push_back(Count(report.uvCornersLeftOut, "corner names a texture coordinate",
                              "corners name texture coordinates") +
                        " it does not hold");
    // Both kinds share one clause, and the verb follows their sum: 2 lines and 1 point give "2
    // line elements and 1 point element make no surface", while a single element "makes no
    // surface".
    long const elements = report.lineElements + report.pointElements;
    if (elements > 0) {
        std::string part;
        if (report.lineElements > 0)
            part = Count(report.lineElements, "line element", "line elements");
        if (report.pointElements > 0)
            part += (part.empty() ? "" : " and ") + Count(report.pointElements, "point element", "point elements");
        parts.push_back(part + (elements == 1 ? " makes no surface" : " make no surface"));
    }
    if (report.linesLeftOut > 0)
        parts.push_back(Count(report.linesLeftOut, "line is", "lines are") + " not OBJ");
    if (report.cut)
        parts.push_back("the file holds more than a mesh may have");
    return parts;
}

// The separator is a semicolon because a clause can hold a comma inside its brackets. No parts
// give an empty text.
std::string Joined(std::vector<std::string> const& parts)
{
    std::string text;
    for (std::string const& part : parts)
        text += (text.empty() ? "" : "; ") + part;
    return text;
}

// The reason follows the quoted path directly, so it must begin with a verb and carry no full
// stop.
void Refuse(SString const& path, std::string const& why)
{
    Tell("\"" + path.str() + "\" " + why + "; nothing was imported.");
}

} // namespace

void CMisc::ImportObjDlg()
{
    ChangeToWorkingRoot();
    g_FileDialogExtMode = kObjMode;
    SFileDialog dialog(true, kObjExtension, g_filepaths.GetLastPath(CFilePaths::FP_OBJ), 0, kObjFilter);
    if (dialog.DoModal() == 1) {
        // Stored before the import, so the path is remembered even when the file is then refused.
        g_filepaths.SetLastPath(CFilePaths::FP_OBJ, dialog.path);
        ImportObj(dialog.path);
    }
    g_DirtyViewManager.SetDirtyViewFlags();
}

bool CMisc::ImportObj(SString const& path, SString const& label)
{
    CScene* const scene = CScene::Get();
    // The one failure here that shows no message.
    if (!scene)
        return false;
    SStdioFile file;
    if (!file.Open(path.c_str(), SStdioFile::modeRead)) {
        Refuse(path, "cannot be opened");
        return false;
    }
    // The scene takes this mesh itself: a copy would hold a large model
    // twice.
    auto made = std::make_unique<CEditQMesh>();
    CEditQMesh& mesh = *made;
    ObjReadReport const report = mesh.ImportOBJ(file);
    file.Close();
    if (mesh.Points().IsEmpty()) {
        // Vertex lines that are there but were refused are no missing ones.
        std::string const why = report.badPointLines == 0
                                    ? ""
                                    : " that can be read (" +
                                          Count(report.badPointLines, "vertex line holds", "vertex lines hold") +
                                          kBadNumber + ")";
        Refuse(path, "holds no OBJ vertex" + why);
        return false;
    }
    // Points alone are nothing to sculpt or paint.
    if (mesh.Faces().IsEmpty()) {
        // The report can explain the missing faces: 8 points and 2 line elements give "holds 8
        // points but no faces (2 line elements make no surface)".
        std::vector<std::string> const parts = LeftOut(report);
        std::string const why = parts.empty() ? "" : " (" + Joined(parts) + ")";
        Refuse(path, "holds " + Count(mesh.Points().GetCount(), "point", "points") + " but no faces" + why);
        return false;
    }
    mesh.GetGroup().SetItemID(scene->GetNewUniqueID());
    // Counted while made still owns the mesh; after the move below, the mesh reference is not used
    // again.
    long const points = mesh.Points().GetCount(), faces = mesh.Faces().GetCount();
    // Must be read before the mesh is added, since the undo step covers what was added from this
    // count on.
    long const first = scene->GetNumItems();
    scene->AddNewItem(std::move(made)); // selects it
    // Its own step: Undo takes the mesh, not the item made before it.
    if (gpUndoManager)
        gpUndoManager->SaveItemsAddedSince(first, label);
    FillTree();
    DirtyGui(kPassAll);
    CX_Trace("MiscImport.cpp: \"%s\" imported: %ld points, %ld faces", path.c_str(), points, faces);
    // A partial import still returns true; false means that no mesh was added.
    if (!report.Whole())
        Tell("\"" + path.str() + "\" was imported in part: " + Joined(LeftOut(report)) + ". That part was left out.");
    return true;
}

bool SImportObj(SString const& path, SString const& label)
{
    return gpMisc && gpMisc->ImportObj(path, label);
}
