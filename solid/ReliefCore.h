// A workbench that turns a painted region image into a shaded relief. Each
// key runs one step of the pipeline (outlines, spans, arc coordinates,
// normals, heights) and shows the result in an RGB frame buffer. Tests and
// tools drive it; the program does not start it.
#pragma once

#include "foundation/SString.h"
#include "foundation/WinGeometry.h"
#include "mesh/RegionLoops.h"
#include "render/Image.h"
#include "solid/SolidMesh.h"

#include <vector>

class CCore;
// The one workbench, while it exists.
extern CCore* gCore;
// Whether Step shades the normals (else it shows gDrawZ's view), and whether
// that shading is walked along the micro displacement.
extern bool g_Light;
extern bool g_MicroWalk;
// What Step shows without the light: 0 the height, 1 the spans, 2 the
// height's normals in the light image, 3 the height's normals shaded.
extern int gDrawZ;

class CCore {
public:
    CCore();
    ~CCore();
    CCore(const CCore&) = delete;
    CCore& operator=(const CCore&) = delete;

    // Loads the region image and its companions named after it: "VN.BMP"
    // vertex normals, "Micro.BMP" and "Macro.BMP" displacements, "D.BMP"
    // diffuse colour. A missing companion loads empty.
    void InitFile(const SString& path);
    // Rebuilds outlines, spans and arc coordinates, then shows the normals.
    void Refresh();
    // Runs the step bound to the key, then shows the result once there are
    // heights to show.
    void OnChar(unsigned key, unsigned repeat = 0, unsigned flags = 0);
    // Computes the output image.
    void Step();
    void Draw() { CopyUp(&m_output, CPoint(0, 0)); }
    // Writes the image into the frame at `at`, flipped to the frame's top-down
    // rows, clipped, as B, G, R bytes.
    void CopyUp(const CImageRGB* image, const CPoint& at);

    long FrameWidth() const { return m_frameWidth; }
    long FrameHeight() const { return m_frameHeight; }
    const unsigned char* Frame() const { return m_frame.data(); }
    const SString& BaseName() const { return m_baseName; }
    const CImageRGB& Output() const { return m_output; }
    const CImageFN<1>& Height(int k) const { return m_ring[k]; }
    long RingIndex() const { return m_ring_i; }
    nsSolid::CMesh& Mesh() { return m_mesh; }

private:
    // Arc normals from the arcs, flat outside the region; the normals follow.
    void RebuildNormals();
    // Step and Draw, once the height ring has pixels.
    void Show();
    // The diffuse-lit shading of `normals` plus its highlight into the output.
    void Shade(const CImageF& normals);

    long m_frameWidth;
    long m_frameHeight;
    std::vector<unsigned char> m_frame;
    SString m_baseName;
    std::vector<unsigned char> m_frame4;
    nsSolid::CMesh m_mesh;

    CImageRGB m_source, m_diffuse, m_output, m_shading, m_spare, m_light;
    std::vector<CArc> m_loops;
    long m_ring_i = 0;

    CImageFN<1> m_region, m_boundary, m_chamfer, m_micro, m_macro;
    CImageFN<1> m_ring[3];
    CImageFN<8> m_spans, m_spansSpare;
    CImageFN<4> m_arcs, m_arcsWork;
    CImageFN<3> m_normals, m_arcNormals, m_workNormals, m_vertexNormals, m_edgeNormals;
    CImageFN<2> m_two;
};
