// The ray tracer's machine: the triangles of every visible scene object
// gathered into one traceable mesh, queried through the mesh's octree.
#pragma once

#include "solid/ApplyMachine.h"
#include "solid/TraceMesh.h"

#include <memory>

class CTraceMachine : public CMachineBase, public CHashMap<STraceTri>, public Mesh {
public:
    CTraceMachine() : Mesh(nullptr, 0xFF) {}
    ~CTraceMachine() override = default;

    // Gathers the shown items' triangles, two-sided, and builds the octree.
    // Lights, cameras and the view's helpers ("LIGHT", "CAMERA", "LOOKAT",
    // "FOV", "FOCUS", in any case) are left out. Once only.
    void PrepareForRayIntersection() override;
    // Every triangle tested: the nearest hit in front of the origin.
    virtual bool RayTrace(CRay const& ray, CHit* hit);

    // For the items' meshes while the machine is prepared: grows the bounds
    // by a corner, and writes one triangle over the given corners. One past
    // the room prepared, or with a non-finite corner, is not written (false).
    void GrowBounds(CVec3 const& p);
    bool AddTriangle(SIMPLEVERTEX const* a, SIMPLEVERTEX const* b, SIMPLEVERTEX const* c, bool twoSided);

    // Whether the item takes part: shown, and not one of the named helpers.
    static bool Takes(CEditItem const* item);

private:
    std::unique_ptr<STraceTri[]> m_Tris;
    long m_Room = 0;  // records allocated
};
