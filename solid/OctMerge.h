// The meta merge: triangles filed in a cubic octree down to a fixed level,
// the occupied cells marked in a byte grid, and the grid's outer faces
// emitted as quads sharing their corner points: a closed blocky quad mesh.
#pragma once

#include "gui/Panel.h"
#include "solid/TraceMesh.h"

#include <ctime>
#include <memory>

class CEditQMesh;

// The merge's settings.
class CMetaMergeDialog : public SDialog {
public:
    static constexpr int kResourceID = 189;
    // The grid is 2^level cells a side: level 7 is 2 MB of grid already.
    static constexpr int32_t kMaxLevel = 7;

    CMetaMergeDialog() : SDialog("MetaMerge", nullptr) {}
    SString GetToolTip() override { return "MetaMerge"; }
    void DoDataExchange(void*) override {}

    int32_t m_level = 4;
    int32_t m_limit = 20000;  // kept with the settings; not used
};

extern CMetaMergeDialog gMetaMergeDialog;

// ----------------------------------------------------------------------------
class COctMerge : public Mesh {
public:
    COctMerge() : Mesh(nullptr, 0xFF), m_start(std::clock()) {}

    // The cubic octree, split wherever a triangle is, down to the level.
    void Finalize() override;
    // Empties the target and fills it with the occupied cells' outer faces
    // and one generic UV point per point.
    void MeshTree(CEditQMesh* target);
    // The face emission from the marked grid.
    void AddFaces();

    // The level in use: the dialog's, bounded to [0, kMaxLevel].
    static int32_t Level();

    struct octree_volume_visitor {
        unsigned char* grid;
        int32_t shift;  // the level: cells per side = 1 << shift

        void Visit(OctreeNode<STraceTri const*> const*, int32_t x, int32_t y, int32_t z)
        {
            grid[(((size_t(z) << shift) + size_t(y)) << shift) + size_t(x)] = 1;
        }
    };

private:
    std::clock_t m_start;
    CEditQMesh* m_target = nullptr;  // not owned
    std::unique_ptr<unsigned char[]> m_grid;  // during MeshTree
    int32_t m_n = 0;
};
