// CEditGeom: the imported-geometry item. It shows a polygon model read from
// an OBJ file as a half-edge mesh, with its vertices picked and moved and its
// sharp and border edges drawn as coloured lines. The model is not saved, so
// a stored item comes back empty.
#pragma once

#include "mesh/GeomMesh.h"
#include "scene/EditItem.h"
#include "scene/TriMesh.h"

class CObjLoader;

class CEditGeom : public CEditItem {
public:
    enum : uint32_t { kChunkID = 0xED17000A };

    // Named "Geom" and the count of Geom items made so far.
    CEditGeom();
    ~CEditGeom() override;

    uint32_t GetChunkID() const override { return kChunkID; }
    uint32_t GetVersion() const override { return 1; }
    CEditItem* Copy() const override;
    // The other's mesh, then the item part; rebuilt.
    void MakeEqual(CEditItem const* other) override;

    // Selects every vertex near the ray's line; nothing is deselected.
    void SelectEditItem(CRay const& ray) override;
    // Selects the vertices the context holds; none clears the selection.
    void SelectEditItem(CSelectContext const& context) override;
    CTriMesh* GetTriMesh() override { return &m_render; }
    bool IsSubObjectSelected() override;
    // Refills the render mesh, three vertices a triangle, when asked to.
    void Rebuild() override;
    // Box lines while selecting; the vertices and coloured half-edges of a
    // selected item; then the render buffers.
    void PrepareForRender() override;
    void InitForRender() override { m_render.InitForRender(); }
    void DrawPrims() override { m_render.DrawPrims(); }
    // The vertex nearest the ray's line; the surface wins when the ray
    // passes no vertex closely.
    bool TestRay(CRay const& ray, float* distance, float* along) override;
    void UpdateBoundingBox() override;
    // With vertices selected only they move; otherwise the whole model.
    void Transform(CMat4* points, CMat4* normals) override;
    // Ends a vertex selection first (false); then the item closes.
    bool CloseObject() override;
    SString GetTypeName() const override { return "Geom"; }
    SString GetActivity() const override { return "Geom"; }
    // One "o" block with "v", "vt", "vn" and "f" lines; the counters advance
    // by what it wrote. An empty model writes nothing.
    void ExportOBJ(SStdioFile& file, long* vertexBase, long* uvBase, long* normalBase) override;

    void ClearSelection();
    // Replaces the model by the file's; false when it gave no vertex.
    bool LoadObj(char const* path);
    // The same from a loader that has read its file.
    void LoadObj(CObjLoader const& loader);
    // Asks for an OBJ file and adds its model to the scene as a new item;
    // a cancelled dialog adds nothing.
    static void Test();
    // The model file of the developer's test, in the working folder.
    static constexpr char const* kTestPath = "geom_test.obj";
    // Replaces this item's model by the test file's and rebuilds. Nothing
    // calls it. False, changing nothing, when the file is missing or gives
    // no vertex.
    bool RunTest();

    CMesh& GetMesh() { return m_mesh; }
    CMesh const& GetMesh() const { return m_mesh; }

private:
    CMesh m_mesh;
    CTriMesh m_render;
};

// Marks as normal breaks (both directions) the shared edges whose two
// triangles name different normals at its ends in the file the loader read.
// Nothing in the program calls it.
void SetSharpFlags(CMesh& mesh, CObjLoader const& loader);
