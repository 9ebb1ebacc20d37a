/*
 * Takes a painted region image through spans, arcs and normals to a height field, then shades it
 * into a frame buffer. InitFile loads the images, Refresh derives the geometry, and OnChar runs
 * one step for a key, leaving its result in members that later steps read. Keys draw no picture
 * until 'h' has filled the height ring; after that each one ends in Step, which fills m_output,
 * and Draw, which copies it to the frame. m_arcsWork, m_workNormals and m_shading are scratch that
 * steps overwrite freely.
 */
#include "solid/ReliefCore.h"

#include "foundation/Trace.h"

#include <algorithm>
#include <initializer_list>

namespace {

constexpr long kFrameWidth = 1152;
constexpr long kFrameHeight = 864;
constexpr int kSourceSide = 256;
// The sphere map the draw mode 2 looks normals up in.
constexpr char const* kLightImage = "Images/default.BMP";
// Relaxation passes per 'z'.
constexpr int kRipplePasses = 10;
constexpr int kDrawModes = 4;
// The region image's extension, cut to give the companions' base name.
constexpr int kExtensionLength = 4;

// Loads an image, leaving it empty when the file cannot be read.
void LoadOrEmpty(CImageRGB& image, const SString& path)
{
    image.Free();
    image.LoadFile(path.c_str());
}

} // namespace

CCore* gCore = nullptr;
bool g_Light = true;
bool g_MicroWalk = false;
int gDrawZ = 0;

CCore::CCore() : m_frameWidth(kFrameWidth), m_frameHeight(kFrameHeight)
{
    SASSERT(!gCore);
    gCore = this;
    m_frame.assign(size_t(m_frameWidth * m_frameHeight * 3), 0);
    m_frame4.assign(size_t(m_frameWidth * m_frameHeight * 4), 0);
    m_source.Init(CPoint(kSourceSide, kSourceSide));
    LoadOrEmpty(m_light, kLightImage);
}

CCore::~CCore()
{
    if (gCore == this)
        gCore = nullptr;
}

// Freeing the ring makes Show draw nothing until the next 'h'. m_light is left alone, as only the
// constructor loads it.
void CCore::InitFile(const SString& path)
{
    LoadOrEmpty(m_source, path);
    // Images of a previous file go: a missing one must load empty.
    for (CImage* image : std::initializer_list<CImage*>{
             &m_region, &m_boundary, &m_chamfer, &m_micro, &m_macro, &m_ring[0], &m_ring[1], &m_ring[2], &m_spans,
             &m_spansSpare, &m_arcs, &m_arcsWork, &m_normals, &m_arcNormals, &m_workNormals, &m_vertexNormals,
             &m_edgeNormals, &m_two, &m_output, &m_shading, &m_spare})
        image->Free();
    MakeRegions(m_region, m_source);
    // A name too short to hold an extension is kept whole.
    long const length = long(path.GetLength());
    // The cut counts characters and does not look for the dot: "rock.BMP" has 8, so the base is
    // "rock" and the first companion "rockVN.BMP".
    m_baseName = length >= kExtensionLength ? path.Mid(0, length - kExtensionLength) : path;

    CImageRGB companion;
    LoadOrEmpty(companion, m_baseName + "VN.BMP");
    Col2Vec(m_vertexNormals, companion);
    LoadOrEmpty(companion, m_baseName + "Micro.BMP");
    Col2F(m_micro, companion);
    LoadOrEmpty(companion, m_baseName + "Macro.BMP");
    Col2F(m_macro, companion);
    LoadOrEmpty(m_diffuse, m_baseName + "D.BMP");
}

void CCore::Refresh()
{
    // The order follows the data: edge normals need the loops, arcs need the clamped spans, and
    // RemapArcs needs both the edge normals and the boundary.
    BuildLoopSet(m_loops, m_region);
    BuildEdgeNorms(m_edgeNormals, m_vertexNormals, m_loops);
    RegionBoundary(m_boundary, m_region);
    RegionChamfer(m_chamfer, m_region);
    RegionSpans(m_spans, m_region);
    ClampRegionSpans(m_spans, m_region);
    Spans2Arcs(m_arcsWork, m_spans);
    // Without a vertex-normal image there is nothing to fit the arcs to.
    if (m_edgeNormals.SameSize(m_arcsWork) && m_edgeNormals.HasPixels())
        RemapArcs(m_arcs, m_arcsWork, m_edgeNormals, m_boundary);
    else
        Copy(m_arcs, m_arcsWork);
    OnChar(' ');
}

void CCore::RebuildNormals()
{
    // m_arcNormals keeps the normals as the arcs give them, while 'm' goes on to tilt m_normals. A
    // rebuild therefore drops earlier 'm' and 'n' results.
    Arcs2Norm(m_arcNormals, m_arcs);
    ClearRegionNorm(m_arcNormals, m_region);
    Copy(m_normals, m_arcNormals);
}

void CCore::Show()
{
    if (!m_ring[0].HasPixels())
        return;
    Step();
    Draw();
}

void CCore::OnChar(unsigned key, unsigned, unsigned)
{
    long& i = m_ring_i;
    switch (key) {
    case 'l':
        g_Light = !g_Light;
        break;
    case 'k':
        g_MicroWalk = !g_MicroWalk;
        break;
    case ' ':
        RebuildNormals();
        break;
    case 's':
        SmoothF(m_arcsWork, m_arcs, m_chamfer, m_region);
        Copy(m_arcs, m_arcsWork);
        RebuildNormals();
        break;
    case 'd':
        SmoothPatternF(m_arcsWork, m_arcs, m_chamfer, &m_region);
        Copy(m_arcs, m_arcsWork);
        RebuildNormals();
        break;
    case 'x':
        ErodeF(m_arcsWork, m_arcs, m_region);
        Copy(m_arcs, m_arcsWork);
        RebuildNormals();
        break;
    case 'i':
        SmoothPatternF(m_spans, m_spans, m_chamfer, &m_region);
        RebuildNormals();
        break;
    case 'm':
        if (!m_micro.SameSize(m_normals))
            break; // no micro displacement image
        // Tilts whatever m_normals holds, so repeated presses add up until a rebuild; m_arcNormals
        // is not touched here.
        MicroTiltNorm(m_workNormals, m_normals, m_micro);
        Copy(m_normals, m_workNormals);
        ClearRegionNorm(m_normals, m_region);
        break;
    case 'n':
        SoftenNorm(m_workNormals, m_normals);
        Copy(m_normals, m_workNormals);
        Copy(m_arcNormals, m_workNormals);
        break;
    case 'z':
        for (int pass = 0; pass < kRipplePasses; ++pass) {
            // Slot i is the current height, i + 2 the previous one, and i + 1 receives the next.
            // From i = 1, ten passes end at (1 + 10) % 3 = 2.
            RippleZ(m_ring[(i + 1) % 3], m_ring[i], m_ring[(i + 2) % 3], m_normals, m_region);
            i = (i + 1) % 3;
        }
        break;
    case 'e':
        // The current height must be smoothed into the next slot first, because the second call
        // overwrites it with the smoothed previous one. Advancing i then restores both roles.
        SmoothPatternF(m_ring[(i + 1) % 3], m_ring[i], m_chamfer, &m_region);
        SmoothPatternF(m_ring[i], m_ring[(i + 2) % 3], m_chamfer, &m_region);
        i = (i + 1) % 3;
        break;
    case 'r':
        // Makes the previous height equal to the current one, so the next 'z' starts with no
        // difference between them.
        Copy(m_ring[(i + 2) % 3], m_ring[i]);
        break;
    case 'w':
        gDrawZ = (gDrawZ + 1) % kDrawModes;
        break;
    case 'h':
        // Filling all three slots alike gives the first 'z' equal current and previous heights.
        Spans2Height(m_ring[0], m_region, m_chamfer, m_spans);
        Copy(m_ring[1], m_ring[0]);
        Copy(m_ring[2], m_ring[0]);
        i = 1;
        Step();
        Draw();
        return;
    default:
        break;
    }
    Show();
}

void CCore::Shade(const CImageF& normals)
{
    Light(m_shading, normals);
    // Without a diffuse image of the same size the surface is white.
    if (m_diffuse.SameSize(m_shading) && m_diffuse.HasPixels())
        Mult(m_output, m_shading, m_diffuse);
    else
        Copy(m_output, m_shading);
    // m_shading can be reused once its light is in m_output. Adding the highlight after the
    // multiplication keeps the diffuse colour from tinting it.
    Spec(m_shading, normals);
    Add(m_output, m_output, m_shading);
}

void CCore::Step()
{
    CImageF const& height = m_ring[m_ring_i];
    if (g_Light) {
        Shade(m_normals);
        if (g_MicroWalk && m_micro.SameSize(m_normals)) {
            // MicroWalk reads this copy while it writes m_output.
            Copy(m_shading, m_output);
            MicroWalk(m_output, m_shading, m_arcNormals, m_micro, m_region);
        }
    } else {
        switch (gDrawZ) {
        case 0:
            ColourF(m_output, height);
            break;
        case 1:
            ColourF(m_output, m_spans);
            break;
        case 2:
            Height2Norm(m_workNormals, height);
            // Without the light image the normals are shaded as in mode 3.
            if (m_light.HasPixels())
                LightMap(m_output, m_workNormals, m_light);
            else
                Shade(m_workNormals);
            break;
        default:
            Height2Norm(m_workNormals, height);
            Shade(m_workNormals);
            break;
        }
    }
    m_mesh.Render(m_output);
}

void CCore::CopyUp(const CImageRGB* image, const CPoint& at)
{
    if (!image || !image->HasPixels())
        return;
    long const w = image->Width(), h = image->Height();
    unsigned char const* bits = image->Bits();
    for (long r = 0; r < h; ++r) {
        long const fy = at.y + r;
        if (fy < 0 || fy >= m_frameHeight)
            continue;
        // Image rows are taken from the last one back: with h = 4, r = 0 reads row 3. RowBytes
        // also covers any padding.
        unsigned char const* row = bits + size_t(h - 1 - r) * size_t(image->RowBytes());
        for (long c = 0; c < w; ++c) {
            long const fx = at.x + c;
            if (fx < 0 || fx >= m_frameWidth)
                continue;
            // Frame rows have no padding: fx = 10, fy = 5 gives (5 * 1152 + 10) * 3 = 17310.
            unsigned char* out = &m_frame[size_t((fy * m_frameWidth + fx) * 3)];
            out[0] = row[c * 3 + 2];
            out[1] = row[c * 3 + 1];
            out[2] = row[c * 3 + 0];
        }
    }
}
