#include "solid/EditSolid.h"

unsigned char g_UseCubes = 0;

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
