// CSelectContext: a selection shape of the select tool (a screen rectangle
// or a drawn loop) that says which world points it holds. It keeps the
// matrices between world and projection space that its shape is tested in.
#pragma once

#include "foundation/Matrix.h"
#include "foundation/Vec.h"

class CSelectContext {
public:
    CSelectContext() = default;
    virtual ~CSelectContext() = default;

    // Whether the world point lies inside the shape.
    virtual bool Inside(CVec3 const& point) const = 0;
    // Ends the drag: the shape takes its final form.
    virtual void Finalise() = 0;

    void SetMatrix(CMat4 const& toProj, CMat4 const& fromProj)
    {
        m_toProj = toProj;
        m_fromProj = fromProj;
    }

protected:
    CMat4 m_toProj;   // world to projection
    CMat4 m_fromProj; // projection to world
};
