// Test items for the solids: a triangle soup item and the closed shapes the
// voxeliser and the merges are checked on.
#pragma once

#include "render/GLDevice.h"
#include "scene/EditItem.h"
#include "scene/ItemFactory.h"
#include "solid/SolidMesh.h"

#include <cmath>
#include <map>
#include <utility>
#include <vector>

// Exports a fixed list of triangles in scene units.
class SoupItem : public CEditItem {
public:
    uint32_t GetChunkID() const override { return CHUNK_EDIT_LATHE; }
    uint32_t GetVersion() const override { return 1; }
    CEditItem* Copy() const override
    {
        auto* item = new SoupItem;
        item->MakeEqual(this);
        item->positions = positions;
        item->normals = normals;
        item->triangles = triangles;
        return item;
    }
    CTriMesh* GetTriMesh() override { return nullptr; }
    void Rebuild() override { m_rebuild = false; }
    void PrepareForRender() override {}
    void InitForRender() override {}
    void DrawPrims() override {}
    bool TestRay(CRay const&, float*, float*) override { return false; }
    SString GetTypeName() const override { return "Soup"; }
    SString GetActivity() const override { return "Soup"; }
    long NumExportTris() override { return static_cast<long>(triangles.size() / 3); }
    long NumExportVerts() override { return static_cast<long>(positions.size()); }
    void FillBuffers(uint32_t* indices, PN_UV_VERTEX* vertices, long base, bool) override
    {
        for (size_t i = 0; i < triangles.size(); ++i)
            indices[i] = triangles[i] + static_cast<uint32_t>(base);
        for (size_t i = 0; i < positions.size(); ++i) {
            CVec3 const n = i < normals.size() ? normals[i] : CVec3(0, 0, 1);
            vertices[i] = PN_UV_VERTEX{positions[i].x, positions[i].y, positions[i].z, n.x, n.y, n.z, 0, 0};
        }
    }

    std::vector<CVec3> positions;
    // Shading normals, one a position; (0, 0, 1) for those left out.
    std::vector<CVec3> normals;
    std::vector<uint32_t> triangles;
};

// An icosahedron split `levels` times, pushed onto the sphere; outward winding,
// shaded by the sphere's own normals.
inline SoupItem* MakeIcosphere(int levels, float radius, const CVec3& centre = CVec3())
{
    float const t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    std::vector<CVec3> p = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                            {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    std::vector<uint32_t> f = {0, 11, 5, 0, 5, 1, 0, 1, 7, 0, 7, 10, 0, 10, 11, 1, 5, 9, 5, 11, 4, 11, 10, 2,
                               10, 7, 6, 7, 1, 8, 3, 9, 4, 3, 4, 2, 3, 2, 6, 3, 6, 8, 3, 8, 9, 4, 9, 5,
                               2, 4, 11, 6, 2, 10, 8, 6, 7, 9, 8, 1};
    for (CVec3& v : p)
        v = Normalised(v);
    for (int l = 0; l < levels; ++l) {
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> mid;
        auto middle = [&](uint32_t a, uint32_t b) {
            auto key = std::make_pair(std::min(a, b), std::max(a, b));
            auto it = mid.find(key);
            if (it != mid.end())
                return it->second;
            p.push_back(Normalised((p[a] + p[b]) * 0.5f));
            return mid[key] = static_cast<uint32_t>(p.size() - 1);
        };
        std::vector<uint32_t> g;
        for (size_t i = 0; i < f.size(); i += 3) {
            uint32_t a = f[i], b = f[i + 1], c = f[i + 2];
            uint32_t ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
            g.insert(g.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
        }
        f.swap(g);
    }
    auto* item = new SoupItem;
    for (const CVec3& v : p) {
        item->positions.push_back(v * radius + centre);
        item->normals.push_back(v);
    }
    item->triangles = f;
    return item;
}

// A closed box from lo to hi, outward winding.
inline SoupItem* MakeBox(const CVec3& lo, const CVec3& hi)
{
    auto* item = new SoupItem;
    for (int i = 0; i < 8; ++i)
        item->positions.push_back(CVec3(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z));
    item->triangles = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                       2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    return item;
}

// Every directed edge of the face loops is matched by its reverse; the zero
// length edge of a folded (triangle) face is skipped.
inline bool Watertight(const std::vector<nsSolid::CFace>& faces)
{
    std::map<std::pair<int32_t, int32_t>, int> count;
    for (const auto& f : faces) {
        int32_t const k[4] = {f.a, f.b, f.c, f.d};
        for (int i = 0; i < 4; ++i)
            if (k[i] != k[(i + 1) & 3]) {
                ++count[{k[i], k[(i + 1) & 3]}];
                --count[{k[(i + 1) & 3], k[i]}];
            }
    }
    for (const auto& e : count)
        if (e.second != 0)
            return false;
    return true;
}
