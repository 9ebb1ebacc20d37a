/*
 * Renders the scene, or the sky light on a selected item's surface, into a 32-bit image owned by
 * the caller. RaytraceProcessProc hands the image to the global gRaytracer, and Process sets up
 * the light and the trace machine before it picks a mode. The camera mode casts one ray per 2 x 2
 * block, smooths the result, and then refines pixels by how much the smoothed neighbours differ.
 * The texture mode lights one surface sample per texel. Progress runs through the passes, and its
 * redraw may replace the image pointer.
 */
#include "solid/Raytracer.h"

#include "app/Camera.h"
#include "app/Editor.h"
#include "app/Misc.h"
#include "foundation/Matrix.h"
#include "foundation/Trace.h"
#include "gui/GUIRectManager.h"
#include "mesh/ImagePaintBox.h"
#include "mesh/UVRaster.h"
#include "scene/EditItem.h"
#include "scene/Scene.h"
#include "solid/TraceMachine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Light rays leave the surface by this much along its normal, so that they
// do not meet the triangle they start on.
constexpr float kShadowStep = 1e-3f;
// Texture mode lifts its sample points off the surface by this much.
constexpr float kTextureStep = 0.005f;
// The sky rays of the hemisphere light reach this far (in direction units).
constexpr float kHemiRayLength = 32.0f;
// Rows between redraws of the image while it is rendered.
constexpr long kRefreshRows = 8;
// Without a "LIGHT" item the light is a flat square above and to the side.
CVec3 const kDefaultLightCentre(2, 2, -2);
// With no height, edgeV is zero and the samples lie on a square at y = 2.
CVec3 const kDefaultLightSize(0.8f, 0, 0.8f);

// The editor, when there is one, decides what is visible; without it the item's own flag does.
bool IsShown(CEditItem const* item)
{
    return gEditor ? gEditor->IsVisible(item) : !item->GetFlag(EF_HIDDEN);
}

// The first shown scene item of that name, in any case.
CEditItem* FirstShownNamed(char const* name)
{
    CScene* scene = CScene::Get();
    if (!scene)
        return nullptr;
    for (CEditItem* item : scene->GetItems())
        if (item->GetName().CompareNoCase(name) == 0 && IsShown(item))
            return item;
    return nullptr;
}

// Rounds down: 3 and 4 give 3.
unsigned char Mean2(unsigned char a, unsigned char b)
{
    return static_cast<unsigned char>((unsigned(a) + unsigned(b)) >> 1);
}

long Percent(long row, long rows)
{
    return rows > 0 ? row * 100 / rows : 0;
}

SString PercentText(long row, long rows)
{
    SString text;
    text.Format("Progress: %ld/100", Percent(row, rows));
    return text;
}

SString LineText(long row, long rows, int32_t samples)
{
    SString text;
    text.Format("Progress: %ld/100     Line Samples: %d", Percent(row, rows), samples);
    return text;
}

} // namespace

CRenderDialog mRenderDialog;
CRaytracer gRaytracer;

// ----------------------------------------------------------------------------
// CAreaLight

void CAreaLight::Setup(CVec3 const& centre_, CVec3 const& size)
{
    // The light is an axis-aligned box given by its lowest corner and three edges, so a flat light
    // is simply a box with a zero edge.
    centre = centre_;
    corner = centre_ - size / 2.0f;
    edgeU = CVec3(size.x, 0, 0);
    edgeV = CVec3(0, size.y, 0);
    edgeW = CVec3(0, 0, size.z);
}

void CAreaLight::SetupFromBBox(CBoundingBox const& box)
{
    Setup(box.Center(), box.max - box.min);
}

bool CAreaLight::SetupFromScene()
{
    CEditItem* light = FirstShownNamed("LIGHT");
    if (!light)
        return false;
    SetupFromBBox(*light->GetBBox());
    return true;
}

CVec3 CAreaLight::LightSamplePos() const
{
    // Named draws fix the order in which gRand is used, which operands of one expression would
    // not. Three numbers are taken even when the light is flat.
    float const r1 = gRand.RandomReal1();
    float const r2 = gRand.RandomReal1();
    float const r3 = gRand.RandomReal1();
    return corner + edgeW * r1 + edgeU * r2 + edgeV * r3;
}

// ----------------------------------------------------------------------------
// The worker

int RaytraceProcessProc(_CUPDialogUserProcData const* data)
{
    if (!SCHECK(data != nullptr && data->userData != nullptr))
        return 1;
    auto const* record = static_cast<RaytraceData const*>(data->userData);
    // The slot must be set before Process, as CreateTraceMachine publishes the new machine through
    // it.
    gRaytracer.m_machineSlot = record->machineSlot;
    gRaytracer.SetImage(record->bits, record->width, record->height, record->pitch);
    gRaytracer.m_runData = data;
    gRaytracer.Process();
    // The run data and the slot live only while their dialog runs.
    gRaytracer.m_runData = nullptr;
    gRaytracer.m_machineSlot = nullptr;
    return 1;
}

// ----------------------------------------------------------------------------
// CRaytracer

CRaytracer::CRaytracer() = default;

CRaytracer::~CRaytracer()
{
    // The slot held the machine only while the items were handed over.
    delete m_machine;
}

// The image is borrowed, not copied; the pitch is in bytes, and Process wants at least 4 per pixel
// of width.
void CRaytracer::SetImage(unsigned char* bits, long width, long height, long pitch)
{
    m_bits = bits;
    m_width = width;
    m_height = height;
    m_pitch = pitch;
}

void CRaytracer::SetupDialog()
{
    renderDialog.m_DepthOfField = m_depthOfField;
    renderDialog.m_Aperture = m_aperture;
}

void CRaytracer::ReadDialog()
{
    // The dialog keeps the switch as a number; any value but 0 turns depth of field on.
    m_depthOfField = renderDialog.m_DepthOfField != 0;
    m_aperture = renderDialog.m_Aperture;
}

void CRaytracer::Process()
{
    if (!m_bits || m_width < 1 || m_height < 1 || m_pitch < m_width * 4) {
        CX_Trace("Raytracer: no image to render into");
        return;
    }
    // Sets the full grid that ComputeAASamples falls back on, so it must come before
    // RenderHighRes.
    ComputeMaxAASamples();
    startTime = clock();
    counter1 = 0;
    counter2 = 0;

    if (!m_light.SetupFromScene())
        m_light.Setup(kDefaultLightCentre, kDefaultLightSize);
    // These three feed the ambient term in GetLightIrradience, the least brightness a hit can
    // have.
    m_ambientBase = 0.1f;
    m_backFactor = 0.2f;
    m_frontFactor = 0.12f;
    g_NUM_INTERSECTIONS = 0;
    g_NUM_CELLS = 0;
    g_NUM_DUPLICATES = 0;

    // Needed by both modes, since shading and sky light both ask the machine what a ray meets.
    CreateTraceMachine();
    if (!SCHECK(m_machine != nullptr))
        return;
    m_invWidth = 1.0f / float(m_width);
    m_invHeight = 1.0f / float(m_height);

    if (renderDialog.m_TextureMode) {
        m_specularScale = 0.0f;
        CScene* scene = CScene::Get();
        CEditItem* item = scene ? scene->SelectedItem() : nullptr;
        if (!item || !item->GetMorvaPrim()) {
            CX_Trace("Raytracer: texture mode needs a selected item with a surface");
            return;
        }
        // The sampler gets the size of the image because LightTexels looks up the cell with the
        // texel's own x and y.
        g_SuperSculptie.Init(CPoint(m_width, m_height), item);
        RenderHighResTexture();
        g_SuperSculptie.Free();
    } else {
        m_specularScale = 200.0f;
        m_diffuseScale = 256.0f;
        m_specularExponent = 30.0f;
        if (!SetupViewVectors()) {
            CX_Trace("Raytracer: no camera to render from");
            return;
        }
        // The order matters: the smoothing needs the blocks' samples, and the last pass chooses
        // its sample counts from the smoothed pixels.
        RenderLowResPass();
        SmoothImage();
        RenderHighRes();
    }
    Refresh();
}

void CRaytracer::CreateTraceMachine()
{
    // The machine is rebuilt for each render, so changes to the scene since the last one are
    // picked up.
    delete m_machine;
    m_machine = new CTraceMachine;
    // The paint box hands every item to the machine in its slot; the slot
    // holds it only for that.
    if (m_machineSlot)
        *m_machineSlot = m_machine;
    // ApplyAll is used just when the slot is the paint box's own; otherwise the scene's items are
    // added directly. With neither a paint box nor a scene the machine stays empty.
    if (gpMisc && gpPaintBox && m_machineSlot == &gpPaintBox->applyMachine) {
        gpMisc->ApplyAll();
    } else if (CScene* scene = CScene::Get()) {
        for (CEditItem* item : scene->GetItems())
            m_machine->AddItem(item);
    }
    // Comes after the last item is added and before the first ray is cast.
    m_machine->PrepareForRayIntersection();
    // The slot is cleared so that it does not keep a pointer to a machine that the next render
    // deletes. It is left alone if something else has been put there meanwhile.
    if (m_machineSlot && *m_machineSlot == m_machine)
        *m_machineSlot = nullptr;
}

bool CRaytracer::SetupViewVectors()
{
    CCamera* camera = nullptr;
    if (gpGUIRectManager)
        camera = renderDialog.m_UseCameraView ? gpGUIRectManager->GetCameraCamera()
                                              : gpGUIRectManager->GetPerspCamera();
    // A projection without a vertical scale has no frame to cast through.
    if (!camera || !std::isfinite(camera->projection(1, 1)) || camera->projection(1, 1) == 0.0f)
        return false;
    SetupViewVectors(*camera);
    return true;
}

void CRaytracer::SetupViewVectors(CCamera const& camera)
{
    // The same s serves both axes, so the frame is square whatever the image's shape. A vertical
    // scale of 1 gives s = 0.5, a frame 1 by 1 at distance 1.
    float const s = 0.5f / camera.projection(1, 1);
    CMat4 m;
    // The inverse view matrix holds the camera's right, up and forward axes in rows 0 to 2 and its
    // position in row 3.
    D3DXMatrixInverse(&m, nullptr, &camera.view);
    CVec3 const r0(m(0, 0), m(0, 1), m(0, 2));
    CVec3 const r1(m(1, 0), m(1, 1), m(1, 2));
    CVec3 const r2(m(2, 0), m(2, 1), m(2, 2));
    m_eye = CVec3(m(3, 0), m(3, 1), m(3, 2));
    m_topLeft = -s * r0 + s * r1 + r2;
    // Comes to -2s times the up axis, so p.y grows downwards like the image rows; m_horizontal is
    // 2s times the right axis. The point (0.5, 0.5) thus looks straight along r2.
    m_vertical = (-s * r0 - s * r1 + r2) - m_topLeft;
    m_horizontal = (s * r0 + s * r1 + r2) - m_topLeft;
    // Without a shown "FOCUS" item the focus distance keeps its earlier value.
    if (m_depthOfField)
        if (CEditItem* focus = FirstShownNamed("FOCUS"))
            m_focusDistance = Length(focus->GetBBox()->Center() - m_eye);
}

Ray CRaytracer::ComputeCameraRay(CVec2 const& p)
{
    CVec3 const direction = m_topLeft + m_horizontal * p.x + m_vertical * p.y;
    if (!m_depthOfField)
        return Ray(m_eye, direction, Ray::CAMERA);
    // The direction is not normalised and its part along the view axis is 1, so points in focus
    // lie on a plane at that distance, not on a sphere.
    CVec3 const focal = m_eye + direction * m_focusDistance;
    float const j1 = gRand.RandomReal1(-0.5f, 0.5f);
    float const j2 = gRand.RandomReal1(-0.5f, 0.5f);
    // The origin moves within the frame's plane, and the ray is aimed again at the same focal
    // point. Things at that depth stay sharp while nearer and farther ones blur; an aperture of 0
    // gives the plain camera ray.
    CVec3 const origin = m_eye + (m_vertical * j1 + m_horizontal * j2) * (5.0f * m_aperture);
    return Ray(origin, focal - origin, Ray::CAMERA);
}

// Returns a brightness of at least 25, which can exceed 255 because diffuse and specular light add
// up. Callers have to clamp it before storing a byte. D must be normalised for the half vector
// below to be right.
int32_t CRaytracer::GetLightIrradience(CVec3 const& P, CVec3 const& Ng, CVec3 const& Ns, CVec3 const& D)
{
    CVec3 const L = m_light.LightSamplePos();
    CVec3 const origin = P + Normalised(Ng) * kShadowStep;
    // Direction to the light sample: t = 1 is the sample, so only what lies
    // before it can shadow.
    Ray const ray(origin, L - origin, Ray::LIGHT);
    CVec3 const l = Normalised(ray.direction);
    float const c = Dot(l, Ns);
    int32_t lit = 0;
    // Both normals must face the light: Ns shades, while Ng rejects light from behind the real
    // triangle. The shadow ray comes last, so it is not cast when either test has failed.
    if (c > 0.0f && Dot(Ng, l) > 0.0f && !m_machine->Occluded(ray, 1.0f)) {
        lit = std::max(int32_t(c * m_diffuseScale), 0);
        if (m_specularScale > 0.0f) {
            // Clamped first: an even exponent would light the far side.
            float const h = std::max(Dot(Normalised(l - D), Ns), 0.0f);
            lit += int32_t(std::pow(h, m_specularExponent) * m_specularScale);
        }
    }
    // Surfaces turned away get some light too: c = 1 gives (0.12 + 0.1) * 255 = 56, c = 0 gives
    // 25, and c = -1 gives (0.2 + 0.1) * 255 = 76.
    float const ambient = (std::max(c * m_frontFactor, -m_backFactor * c) + m_ambientBase) * 255.0f;
    int32_t const level = std::clamp(int32_t(ambient), 0, 255);
    // The larger of the two is taken, not their sum, so ambient light shows just where direct
    // light is weaker.
    return std::max(lit, level);
}

// Estimates how much sky a point sees, weighting each direction by its cosine to N, which must be
// of unit length. P must already be lifted off the surface, as no step is added here. The base
// picks the stratum to start from; 64 samples visit each stratum once.
CVec3 CRaytracer::GetHemiLight(CVec3 const& P, CVec3 const& N, int32_t samples, int32_t base)
{
    int32_t const k = std::max(samples, 1);
    // Starting above 0 keeps open / total defined when no direction lies on N's side.
    float total = 0.1f;
    float open = 0.0f;
    for (int32_t i = 0; i < k; ++i) {
        CVec3 const u = GenRandOnSphere(base + i);
        float const c = Dot(u, N);
        if (c <= 0.0f)
            continue;
        total += c;
        if (!m_machine->Occluded(Ray(P, u * kHemiRayLength, Ray::LIGHT), kNoHit))
            open += c;
    }
    // Directions below the surface count in k too, so an open sky averages about 0.25 per sample
    // and gives 0.25 * 255 / 94 = 0.68.
    float v = open / float(k) * 255.0f / 94.0f;
    // Each weight blends its effect in: 0 leaves the effect out and 1 applies it in full. The
    // second dims normals that point down, by the whole weight at N.y = -1, and the third scales
    // by the unblocked share.
    v = 1.0f + (v - 1.0f) * hemiOcclusionWeight;
    v *= 1.0f + ((N.y + 1.0f) / 2.0f - 1.0f) * hemiUpWeight;
    v *= 1.0f + (open / total - 1.0f) * hemiOpenWeight;
    return CVec3(v, v, v);
}

void CRaytracer::ComputeMaxAASamples()
{
    int32_t const n = renderDialog.m_AASamples;
    if (n < 1) {
        m_aaColumns = m_aaRows = 1;
        return;
    }
    // The product does not exceed a setting of 1 or more: 8 gives 2 columns by 4 rows, 10 gives 3
    // by 3, which is 9.
    m_aaColumns = std::max(int32_t(std::sqrt(double(n))), 1);
    m_aaRows = std::max(n / m_aaColumns, 1);
}

// Picks the sample grid from byte 1 of the pixel and its right, lower and diagonal neighbours, so
// x + 1 and y + 1 must lie inside the image. RenderHighRes overwrites a pixel after this call, so
// the four values read are still smoothed ones.
CRaytracer::SGrid CRaytracer::ComputeAASamples(long x, long y) const
{
    int const A = Pixel(x, y)[1], B = Pixel(x + 1, y)[1];
    int const C = Pixel(x, y + 1)[1], D = Pixel(x + 1, y + 1)[1];
    int R, K;
    if (A == B) {
        // Four equal pixels end with a 0 by 0 grid, which tells RenderHighRes to keep the smoothed
        // value.
        R = K = 0;
    } else if ((A >> 2) == (B >> 2)) {
        // Closeness is judged by bands of 4 and then 16 levels, not by the difference: 100 and 103
        // share a band, 103 and 104 do not.
        R = K = 1;
    } else {
        R = 1;
        K = (A >> 4) == (B >> 4) ? 2 : 4;
    }
    // A diagonal difference refines both ways.
    auto diagonal = [&](int p, int q) {
        if (p == q)
            return;
        // For A = C = 100, B = 102 and D = 101, the row gives 1 by 1 and each diagonal adds 1 both
        // ways, which makes 3 by 3.
        int const add = (p >> 2) == (q >> 2) ? 1 : ((p >> 4) == (q >> 4) ? 2 : 3);
        R += add;
        K += add;
    };
    diagonal(A, D);
    diagonal(B, C);
    if (A != C) {
        K += 1;
        R += (A >> 2) == (C >> 2) ? 1 : ((A >> 4) == (C >> 4) ? 2 : 4);
    }
    // The adaptive grid is used only within the sample limit; a larger one gives way to the full
    // grid.
    if (renderDialog.m_AdaptiveAA && R * K <= renderDialog.m_AASamples)
        return SGrid{R, K};
    return SGrid{m_aaRows, m_aaColumns};
}

int32_t CRaytracer::Shade(Ray const& ray)
{
    Hit hit;
    // A ray that meets nothing is black.
    if (!m_machine->Intersect(ray, &hit))
        return 0;
    CVec3 P, Ng, Ns;
    hit.ExtractIntersection(ray, &P, &Ng, &Ns);
    return GetLightIrradience(P, Ng, Ns, Normalised(ray.direction));
}

void CRaytracer::RenderLowResPass()
{
    for (long y = 0; y < m_height; y += 2) {
        if (y % kRefreshRows == 0 && !Progress(PercentText(y, m_height), true))
            return;
        for (long x = 0; x < m_width; x += 2) {
            // The clamp is needed because memset stores just the low byte: 256 would come out as
            // 0.
            int32_t const level = std::min(Shade(ComputeCameraRay(CVec2(x * m_invWidth, y * m_invHeight))), 255);
            // The block is cut at an odd right or bottom edge.
            for (long by = y; by < std::min(y + 2, m_height); ++by)
                for (long bx = x; bx < std::min(x + 2, m_width); ++bx)
                    std::memset(Pixel(bx, by), level, 4);
        }
    }
}

// Three passes, each using what the one before left: first the pixels between two samples of a row
// or column, then the middle of each four samples, and last the samples themselves from their
// neighbours. The samples must be replaced last, since the earlier passes read them.
void CRaytracer::SmoothImage()
{
    // Between two samples of a row or a column lies their mean; a pixel
    // with only one sample beside it (an odd edge) keeps its block value.
    for (long y = 0; y < m_height; y += 2)
        for (long x = 0; x < m_width; x += 2)
            for (int c = 0; c < 4; ++c) {
                if (x + 2 < m_width)
                    Pixel(x + 1, y)[c] = Mean2(Pixel(x, y)[c], Pixel(x + 2, y)[c]);
                if (y + 2 < m_height)
                    Pixel(x, y + 1)[c] = Mean2(Pixel(x, y)[c], Pixel(x, y + 2)[c]);
            }
    if (!Progress(PercentText(m_height, m_height), true))
        return;
    for (long y = 1; y < m_height; y += 2)
        for (long x = 0; x + 2 < m_width; x += 2)
            for (int c = 0; c < 4; ++c)
                Pixel(x + 1, y)[c] = Mean2(Pixel(x, y)[c], Pixel(x + 2, y)[c]);
    if (!Progress(PercentText(m_height, m_height), true))
        return;
    for (long y = 2; y < m_height; y += 2)
        for (long x = 0; x + 2 < m_width; x += 2)
            for (int c = 0; c < 4; ++c) {
                // The first column has no left neighbours: its row never
                // borrows the end of the row before.
                if (x == 0) {
                    Pixel(x, y)[c] = Mean2(Pixel(x + 1, y - 1)[c], Pixel(x + 1, y)[c]);
                    continue;
                }
                // The neighbours read here lie in odd columns, which this pass does not write, so
                // its own results do not feed back. Row 0 has no row above and keeps its samples.
                unsigned const sum = Pixel(x - 1, y - 1)[c] + Pixel(x + 1, y - 1)[c] + Pixel(x - 1, y)[c] +
                                     Pixel(x + 1, y)[c];
                Pixel(x, y)[c] = static_cast<unsigned char>(sum >> 2);
            }
    Progress(PercentText(m_height, m_height), true);
}

void CRaytracer::RenderHighRes()
{
    // The last two rows and columns are left as the smoothing made them.
    for (long y = 0; y + 2 < m_height; ++y) {
        int32_t lineSamples = 0;
        for (long x = 0; x + 2 < m_width; ++x) {
            SGrid const grid = ComputeAASamples(x, y);
            int32_t const count = grid.rows * grid.columns;
            if (count <= 0)
                continue;
            int64_t sum = 0;
            for (int32_t i = 0; i < grid.rows; ++i)
                for (int32_t j = 0; j < grid.columns; ++j) {
                    // Sample 0, 0 falls on the pixel's own corner, the point the low resolution
                    // pass uses; the others divide the pixel evenly.
                    CVec2 const p((float(x) + float(j) / float(grid.columns)) * m_invWidth,
                                  (float(y) + float(i) / float(grid.rows)) * m_invHeight);
                    sum += Shade(ComputeCameraRay(p));
                }
            lineSamples += count;
            // The mean is clamped, not the samples: 400 and 0 store 200, where clamping first
            // would give 127.
            std::memset(Pixel(x, y), int(std::min<int64_t>(sum / count, 255)), 4);
        }
        if (!Progress(LineText(y, m_height, lineSamples), y % kRefreshRows == 0))
            return;
    }
}

bool CRaytracer::TextureReady() const
{
    CSuperSculptie const& sampler = g_SuperSculptie;
    // The sizes must agree, as cells are looked up by texel coordinates.
    return sampler.data && sampler.width == m_width && sampler.height == m_height;
}

void CRaytracer::LightTexels(long x, long y, long size, int32_t samples, int32_t base)
{
    USP const& sample = *g_SuperSculptie.Cell(x, y);
    // Cells average several normals: a short one would dim the sky.
    CVec3 const position = sample.position + sample.normal * kTextureStep;
    // One light value fills the whole square, which is cut at the right and bottom edges of the
    // image.
    CVec3 const light = GetHemiLight(position, Normalised(sample.normal), samples, base);
    float const rgb[3] = {light.x, light.y, light.z};
    for (long by = y; by < std::min(y + size, m_height); ++by)
        for (long bx = x; bx < std::min(x + size, m_width); ++bx) {
            unsigned char* texel = Pixel(bx, by);
            // Converting a value outside a byte's range is undefined, so a non-finite light
            // becomes 0 and the rest is clamped: 0.5 stores 128 and 1 stores 255.
            for (int c = 0; c < 3; ++c)
                texel[c] = static_cast<unsigned char>(std::isfinite(rgb[c]) ? std::clamp(256.0f * rgb[c], 0.0f, 255.0f)
                                                                            : 0.0f);
            texel[3] = 255;
        }
}

void CRaytracer::RenderHighResTexture()
{
    if (!TextureReady())
        return;
    Progress(PercentText(0, m_height), false);
    // A setting below 1 still takes one sample per texel.
    int32_t const k = std::max(renderDialog.m_AASamples, 1);
    for (long y = 0; y < m_height; ++y) {
        int32_t lineSamples = 0;
        for (long x = 0; x < m_width; ++x) {
            // Neighbouring texels start at different strata.
            LightTexels(x, y, 1, k, int32_t(((y % 4) * 4 + (x % 4)) * 4));
            lineSamples += k;
        }
        if (!Progress(LineText(y, m_height, lineSamples), y % kRefreshRows == 0))
            return;
    }
}

void CRaytracer::RenderLowResTexture()
{
    if (!TextureReady())
        return;
    for (long y = 0; y < m_height; y += 2) {
        for (long x = 0; x < m_width; x += 2)
            LightTexels(x, y, 2, 1, int32_t(x + y));
        if (!Progress(PercentText(y, m_height), y % kRefreshRows == 0))
            return;
    }
}

// The text reaches the dialog even without a redraw. The answer is false only when a redraw has
// lost the image, and the calling pass must then stop writing.
bool CRaytracer::Progress(SString const& text, bool refresh)
{
    if (m_runData)
        const_cast<_CUPDialogUserProcData*>(m_runData)->progressText = text;
    if (!refresh)
        return true;
    CX_Trace("%s", text.c_str());
    return Refresh();
}

bool CRaytracer::Refresh()
{
    // Only the paint box's own locked target is redrawn; it may move while
    // unlocked.
    if (!gpPaintBox || !gpPaintBox->target || gpPaintBox->lockCount <= 0 || gpPaintBox->bits != m_bits)
        return true;
    // The redraw may return a new address, so a pointer from Pixel must not be kept across a call
    // to Progress or Refresh.
    m_bits = gpPaintBox->RefreshImage();
    return m_bits != nullptr;
}
