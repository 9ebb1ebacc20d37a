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
#include "scene/Scene.h"

#include <string>

namespace {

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

// Tells the user what of the file did not come in.
void ReportPartialRead(SString const& path, ObjReadReport const& report)
{
    std::string text = "\"" + path.str() + "\" was imported in part:";
    if (report.facesLeftOut > 0)
        text += " " + Count(report.facesLeftOut, "face names", "faces name") + " points the file does not hold;";
    if (report.uvCornersLeftOut > 0)
        text += " " +
                Count(report.uvCornersLeftOut, "corner names a texture coordinate", "corners name texture coordinates") +
                " it does not hold;";
    if (report.linesLeftOut > 0)
        text += " " + Count(report.linesLeftOut, "line is", "lines are") + " not OBJ;";
    if (report.cut)
        text += " the file holds more than a mesh may have;";
    text.back() = '.';
    Tell(text + " That part was left out.");
}

void Refuse(SString const& path, char const* why)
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
        g_filepaths.SetLastPath(CFilePaths::FP_OBJ, dialog.path);
        ImportObj(dialog.path);
    }
    g_DirtyViewManager.SetDirtyViewFlags();
}

bool CMisc::ImportObj(SString const& path)
{
    CScene* const scene = CScene::Get();
    if (!scene)
        return false;
    SStdioFile file;
    if (!file.Open(path.c_str(), SStdioFile::modeRead)) {
        Refuse(path, "cannot be opened");
        return false;
    }
    CEditQMesh mesh;
    ObjReadReport const report = mesh.ImportOBJ(file);
    file.Close();
    if (mesh.Points().IsEmpty()) {
        Refuse(path, "holds no OBJ vertex");
        return false;
    }
    mesh.GetGroup().SetItemID(scene->GetNewUniqueID());
    scene->AddItem(&mesh); // stores and selects a copy
    FillTree();
    DirtyGui(7);
    CX_Trace("MiscImport.cpp: \"%s\" imported: %ld points, %ld faces", path.c_str(), mesh.Points().GetCount(),
             mesh.Faces().GetCount());
    if (!report.Whole())
        ReportPartialRead(path, report);
    return true;
}

bool SImportObj(SString const& path)
{
    return gpMisc && gpMisc->ImportObj(path);
}
