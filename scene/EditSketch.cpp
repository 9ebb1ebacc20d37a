/*
 * Saves, copies and draws an item made only of curves, using the curve list and selected index
 * held by its base class. Saving writes the base's sub-chunks and then a marker whose id the
 * loader is told to skip. Drawing reads the scene's selecting state, the show option and the
 * selection afresh on each call.
 */
#include "scene/EditSketch.h"

#include "foundation/SArchive.h"
#include "scene/Material.h"
#include "scene/Scene.h"
#include "scene/Services.h"

namespace {

constexpr unsigned long kSelectingColour = 0xFF0080FF;
constexpr unsigned long kSelectedCurveColour = 0xFFFFAA00;
constexpr unsigned long kWidgitGrabColour = 0xFF80FFFF;
constexpr unsigned long kWidgitRestColour = 0xFF0000FF;
constexpr unsigned long kOtherCurveDimColour = 0xFF802200;
constexpr unsigned long kOtherCurveSelectingColour = 0xFFFF4400;

long g_sketchCount = 0;

}  // namespace

void CSketchChunker::InternalSaveCore(SFile* file)
{
    SArchive ar(file, SArchive::store);
    ar << uint32_t(1);
}

void CSketchChunker::InternalRestoreCore(SFile*)
{
}

CEditSketch::CEditSketch()
{
    SetName(CScene::NewItemName("Sketch", g_sketchCount));
}

CEditSketch::~CEditSketch() = default;

void CEditSketch::InternalSaveSubChunks(SFile* file)
{
    CEditMultiLineBase::InternalSaveSubChunks(file);
    CSketchChunker marker;
    marker.SaveChunk(file);
}

bool CEditSketch::SkipsSubChunk(uint32_t id) const
{
    return id == CSketchChunker::kChunkID;
}

CEditItem* CEditSketch::Copy() const
{
    // The constructor runs first, so a copy also requests a new sketch name before MakeEqual
    // brings over the source's state.
    auto* copy = new CEditSketch;
    copy->MakeEqual(this);
    return copy;
}

void CEditSketch::PrepareForRender()
{
    CScene const* scene = CScene::Get();
    bool const selecting = scene && scene->IsSelecting();
    bool const show = g_options && g_options[OP_SHOW_EDIT_CURVES];
    bool const selected = IsSelected();
    CMaterial* material = GetMaterial();
    // Without a material the curves fall back to opaque white.
    unsigned long const own = material ? material->GetColour(0).ToDWORD() : 0xFFFFFFFF;
    bool const anySelected = m_curves.IsValidIndex(m_selected);

    // This pass ignores the show option, so hidden sketches still appear while selecting; an
    // unselected sketch gets no other drawing then.
    if (selecting) {
        for (long i = 0; i < m_curves.GetSize(); ++i)
            m_curves[i].GetPolyLine().Render(kSelectingColour);
    }
    for (long i = 0; i < m_curves.GetSize(); ++i) {
        CPolyLine& line = m_curves[i].GetPolyLine();
        // The selected curve is drawn even with the show option off.
        if (selected && i == m_selected) {
            if (gpMisc && gpMisc->widgitPreparing && gpPaintBox) {
                CVec4 const& b = gpPaintBox->brushes[BRUSH_WIDGIT_MOVE];
                line.RenderWithWidgit(kWidgitGrabColour, kWidgitRestColour, gpMisc->widgitGrab, CVec3(b.x, b.y, b.z));
            } else {
                line.Render(kSelectedCurveColour);
            }
        } else if (selected) {
            // With three curves and m_selected 1, curves 0 and 2 are dimmed; with -1, all three
            // take the selecting or own colour.
            if (show)
                line.Render(anySelected ? kOtherCurveDimColour : selecting ? kOtherCurveSelectingColour : own);
        } else if (!selecting && show) {
            line.Render(own);
        }
    }
}

void RegisterSketchItem()
{
    CEditItemFactory::RegisterItem(CEditSketch::kChunkID, []() -> CEditItem* { return new CEditSketch; });
}
