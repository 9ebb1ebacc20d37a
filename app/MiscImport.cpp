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
#include "scene/Scene.h"

namespace {

char const kObjExtension[] = "obj";
char const kObjFilter[] = "OBJ (*.obj) |*.OBJ|All Files (*.*) |*.*||";
// g_FileDialogExtMode's OBJ files.
constexpr int kObjMode = 2;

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
        CX_Trace("MiscImport.cpp: cannot open \"%s\"", path.c_str());
        return false;
    }
    CEditQMesh mesh;
    mesh.InitFromFile(file);
    file.Close();
    if (mesh.Points().IsEmpty()) {
        CX_Trace("MiscImport.cpp: \"%s\" holds no vertex", path.c_str());
        return false;
    }
    mesh.GetGroup().SetItemID(scene->GetNewUniqueID());
    scene->AddItem(&mesh); // stores and selects a copy
    FillTree();
    DirtyGui(7);
    return true;
}

bool SImportObj(SString const& path)
{
    return gpMisc && gpMisc->ImportObj(path);
}
