#include "mesh/EditGeom.h"

#include "foundation/Trace.h"

#include "foundation/NumberText.h"

namespace {
long g_constructed = 0;
} // namespace

CEditGeom::CEditGeom()
{
    SetName("Geom" + ToString(++g_constructed));
}

CEditGeom::~CEditGeom() = default;

CEditItem* CEditGeom::Copy() const
{
    auto* geom = new CEditGeom;
    geom->MakeEqual(this);
    return geom;
}

void CEditGeom::Test()
{
    CX_Trace("CEditGeom::Test: no test model in this build");
}
