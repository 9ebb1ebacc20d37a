// CMisc's operations on the scene as a whole: loading a document or script.
#include "app/Misc.h"

#include "foundation/Trace.h"
#include "platform/MessageBox.h"
#include "scene/MessageRouter.h"
#include "scene/Scene.h"

namespace {
// ".mrv" and ".txt": the endings are four characters.
constexpr int kEndingLength = 4;
} // namespace

void CMisc::LoadFromFile(SString const& path)
{
    CScene* scene = CScene::Get();
    if (!scene)
        return;
    scene->EmptyScene(false);
    SString ending = path.Right(kEndingLength);
    ending.MakeLower();
    bool loaded = false;
    if (ending == ".mrv")
        loaded = scene->LoadChunkerFile(path);
    else if (ending == ".txt")
        loaded = gpMessageRouter && gpMessageRouter->RunScript(path);
    if (loaded)
        return;
    CX_Trace("Misc: nothing loaded from \"%.300s\"", path.c_str());
    SString text;
    text.Format("Morva could not open \"%.300s\".\nIt opens scene documents (.mrv) and scripts (.txt).",
                path.c_str());
    SMessageBox(text.c_str(), MB_OK, 0);
}
