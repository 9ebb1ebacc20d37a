#include "solid/EditSolid.h"

#include "foundation/NumberText.h"

unsigned char g_UseCubes = 0;

namespace {
long g_constructed = 0;
} // namespace

CEditSolid::CEditSolid()
{
    SetName("Solid" + ToString(++g_constructed));
}

CEditSolid::~CEditSolid() = default;

CEditItem* CEditSolid::Copy() const
{
    auto* solid = new CEditSolid;
    solid->MakeEqual(this);
    return solid;
}

// The voxel grid is not built yet: a solid stays empty, exports no
// triangles, and a merge of it adds nothing to the scene.
void CEditSolid::SolidFromItems(std::list<CEditItem*>) {}

void CEditSolid::BooleanOp(CEditSolid*, bool) {}
