#include "mesh/EditGeom.h"

CEditGeom::~CEditGeom() = default;

CEditItem* CEditGeom::Copy() const
{
    auto* geom = new CEditGeom;
    geom->MakeEqual(this);
    return geom;
}
