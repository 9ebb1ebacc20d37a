/*
 * Paints on a texture loaded from an image file by writing its texels through a locked pointer.
 * UpdateFromDX loads the image and sets the size that clips later writes. LockTarget supplies
 * m_bits and m_pitch, which the Internal painters need, so PaintPoint and PaintStroke hold the
 * lock around them. ApplyEditItem fills the same texels from ray hits instead of a brush. Painting
 * and picking both treat bytes 0 to 3 of a texel as red, green, blue and alpha. Only SaveTexture
 * writes a file.
 */
#include "mesh/EditTexture.h"

#include "app/Camera.h"
#include "foundation/FilePaths.h"
#include "foundation/Geometry.h"
#include "foundation/Trace.h"
#include "gui/FileDialog.h"
#include "mesh/Brush.h"
#include "mesh/ImageSet.h"
#include "platform/GLUTInput.h"
#include "render/GLDevice.h"
#include "scene/EditItem.h"
#include "scene/ObjProperties.h"
#include "scene/TriMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Lock flag: the texels are read as well as written.
constexpr uint32_t kLockReadWrite = 0x800;
// A stroke further than this across in u is taken the other way round.
constexpr float kSeamJump = 0.25f;
// Spots per brush size along a stroke.
constexpr float kSpotsPerSize = 16.0f;
// Keeps a zero brush size from dividing by zero.
constexpr float kSizeFloor = 0.0001f;
// A straight stroke crosses at most width + height texels; two spots a
// texel cover any brush however far the stroke jumps.
constexpr long kSpotsPerTexel = 2;
// A spot moves each byte this fraction of the brush weight.
constexpr float kSpotRate = 0.2f;
char const kSaveFilter[] = "BMP (*.bmp) |*.bmp|All Files (*.*) |*.*||";
constexpr int kSavePanelTypes = 0;  // BMP

// Boxes that merely touch count as overlapping. The strict comparisons matter for flat boxes: a
// ray segment along y has no extent in x or z and must still pass.
bool Overlap(CBoundingBox const& a, CBoundingBox const& b)
{
    return !(a.min.x > b.max.x || b.min.x > a.max.x || a.min.y > b.max.y || b.min.y > a.max.y ||
             a.min.z > b.max.z || b.min.z > a.max.z);
}

// A texel coordinate from a UV, saturating: callers clip to the texture.
long TexelOf(float uv, long size)
{
    // The clamp keeps the conversion to long defined and leaves room to add or subtract a brush
    // radius. A NaN or infinite product gives -1, which lies outside the texture.
    float const v = uv * float(size);
    return std::isfinite(v) ? long(std::clamp(v, -1.0e9f, 1.0e9f)) : -1;
}

float WrapU(float u)
{
    // 1.25 becomes 0.25 and -0.1 becomes 0.9. For a tiny negative u the subtraction can round to
    // exactly 1, which would land one texel past the right edge, so that case returns 0.
    float const f = u - std::floor(u);
    return f < 1.0f ? f : 0.0f;
}

} // namespace

long CEditTexture::edittexcount = 0;

CEditTexture::CEditTexture(long slot) : m_slot(slot)
{
    ++edittexcount;
    UpdateFromDX(slot);
}

CEditTexture::~CEditTexture()
{
    ReleaseTexture();
    --edittexcount;
}

// Returns the object to its state without a texture, dropping any lock still counted. m_pitch may
// stay stale because it is used only while m_bits is set, and each successful lock writes it anew.
void CEditTexture::ReleaseTexture()
{
    if (m_texture)
        m_texture->Release();
    m_texture = nullptr;
    m_bits = nullptr;
    m_lockCount = 0;
    m_width = m_height = m_texelCount = 0;
}

// The old texture goes first, so painted texels are lost even when the new load fails.
bool CEditTexture::UpdateFromDX(long slot)
{
    ReleaseTexture();
    m_slot = slot;
    ChangeToWorkingRoot();
    SString const name = g_imageset.GetName(slot);
    int const dot = name.ReverseFind('.');
    // The suggested save name swaps the extension: "wall.png" becomes "wall.BMP", and a name
    // without a dot just gains the ending.
    m_fileName = (dot >= 0 ? name.Left(dot) : name) + ".BMP";
    D3DXIMAGE_INFO info{};
    // The 32-bit format gives the four bytes a texel that all the offset arithmetic here assumes.
    // With a single mip level, locking level 0 reaches the whole image.
    if (name.IsEmpty() || SCreateTextureFromFileExA(gD3D, name.c_str(), 0, 0, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                    0, 0, 0, &info, nullptr, &m_texture) != 0 ||
        !m_texture) {
        CX_Trace("EditTexture: slot %ld has no image file to paint: %s", slot, name.c_str());
        m_texture = nullptr;
        return false;
    }
    m_width = long(m_texture->GetWidth());
    m_height = long(m_texture->GetHeight());
    m_texelCount = m_width * m_height;
    return true;
}

// A failed lock leaves the count and m_bits as they were, so the caller must unlock only after a
// true result.
bool CEditTexture::LockTarget()
{
    if (!m_texture)
        return false;
    D3DLOCKED_RECT locked{};
    if (!SCHECK(m_texture->LockRect(0, &locked, nullptr, kLockReadWrite) == 0 && locked.pBits))
        return false;
    m_pitch = locked.Pitch;
    m_bits = static_cast<unsigned char*>(locked.pBits);
    ++m_lockCount;
    return true;
}

void CEditTexture::UnlockTarget()
{
    if (!SCHECK(m_texture != nullptr && m_lockCount > 0))
        return;
    // m_bits is cleared with the last unlock, so an Internal painter called without a lock returns
    // instead of writing through an old pointer.
    if (--m_lockCount == 0) {
        m_texture->UnlockRect(0);
        m_bits = nullptr;
    }
}

void CEditTexture::RestoreTexture(unsigned char const* bytes, long size)
{
    // Without a texture m_texelCount is 0, so a size of 0 passes the comparison, and LockTarget
    // then refuses.
    if (!bytes || size != m_texelCount * 4 || !LockTarget())
        return;
    std::memcpy(m_bits, bytes, size_t(size));
    UnlockTarget();
}

void CEditTexture::SaveForUndo()
{
    if (LockTarget())
        UnlockTarget();
}

void CEditTexture::PaintPoint(CVec2 const& uv)
{
    if (!LockTarget())
        return;
    InternalPaintBrush(uv);
    UnlockTarget();
}

// Takes one lock for the whole stroke and marks the views dirty once at the end. Non-finite end
// points are rejected before locking, so no return leaves the texture locked.
void CEditTexture::PaintStroke(CVec2 const& a, CVec2 const& end)
{
    CVec2 b = end;
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y) || !LockTarget())
        return;
    // From u = 0.9 to 0.1 the difference is -0.8, so the end moves to 1.1 and the stroke covers
    // 0.2 across the seam. WrapU brings each spot back into range.
    if (b.x - a.x > kSeamJump)
        b.x -= 1.0f;
    else if (b.x - a.x < -kSeamJump)
        b.x += 1.0f;
    CVec2 const d = b - a;
    float const length = std::sqrt(d.x * d.x + d.y * d.y);
    // The length is scaled by the height alone. A stroke 0.1 long on a 256 texel high image with
    // brush size 6 gives about 25.6 / 6 * 16, or 68 spots.
    float const spots = length * float(m_height) / (kSizeFloor + brush.y) * kSpotsPerSize;
    long const most = kSpotsPerTexel * (m_width + m_height);
    // NaN (a brush size that is not a number) takes the most.
    long const n = std::max(1L, spots < float(most) ? long(spots) : most);
    // i / n stays below 1, so the end point gets no spot of its own; a next stroke starting there
    // paints it. A stroke of zero length still paints one spot.
    for (long i = 0; i < n; ++i) {
        CVec2 const p = a + d * (float(i) / float(n));
        InternalPaintBrush(CVec2(WrapU(p.x), p.y));
    }
    UnlockTarget();
    g_DirtyViewManager.SetDirtyViewFlags();
}

void CEditTexture::InternalPaintPoint(CVec2 const& uv)
{
    long const x = TexelOf(uv.x, m_width), y = TexelOf(uv.y, m_height);
    if (!m_bits || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    unsigned long const colour = brushColour.ToDWORD();
    int const alpha = int(colour >> 24);
    int const rgb[3] = {int((colour >> 16) & 0xFF), int((colour >> 8) & 0xFF), int(colour & 0xFF)};
    unsigned char* texel = m_bits + y * m_pitch + x * 4;
    // Colour 200 at alpha 128 over texel 100 gives (25600 + 12700) / 256 = 149. The weights sum to
    // 255, so the result always fits a byte. The alpha byte is left alone.
    for (int c = 0; c < 3; ++c)
        texel[c] = static_cast<unsigned char>((rgb[c] * alpha + texel[c] * (255 - alpha)) / 256);
    g_DirtyViewManager.SetDirtyViewFlags();
}

void CEditTexture::InternalPaintBrush(CVec2 const& uv)
{
    // The size is a diameter. The negated test below also turns away a NaN radius.
    float const radius = brush.y / 2.0f;
    long const cx = TexelOf(uv.x, m_width), cy = TexelOf(uv.y, m_height);
    if (!m_bits || !(radius > 0.0f) || !std::isfinite(radius))
        return;
    unsigned long const held = HeldModifiers();
    // Ctrl is tested first, so it wins when Shift is held too. Picking replaces the brush's alpha
    // as well as its colour.
    if (held & MK_CONTROL_FLAG) {
        // The dropper: the colour under the centre becomes the brush's.
        if (cx >= 0 && cy >= 0 && cx < m_width && cy < m_height) {
            unsigned char const* t = m_bits + cy * m_pitch + cx * 4;
            brushColour = CVec4(t[0] / 255.0f, t[1] / 255.0f, t[2] / 255.0f, t[3] / 255.0f);
        }
        return;
    }
    // The cap keeps a huge radius convertible to long and still reaches across the texture. When
    // the centre is too far outside, left exceeds right or top exceeds bottom and nothing is
    // painted.
    long const r = long(std::min(radius, float(m_width + m_height)));
    long const whole[4] = {0, 0, m_width, m_height};
    long const left = std::max(cx - r, 0L), right = std::min(cx + r, m_width - 1);
    long const top = std::max(cy - r, 0L), bottom = std::min(cy + r, m_height - 1);
    bool const invert = brush.x < 0.0f;
    unsigned long const colour = brushColour.ToDWORD();
    unsigned char rgb[3] = {static_cast<unsigned char>(colour >> 16), static_cast<unsigned char>(colour >> 8),
                            static_cast<unsigned char>(colour)};
    // Strength below zero turns a component of 200 into 55; the sign of the fraction is flipped to
    // match further down.
    if (invert)
        for (unsigned char& c : rgb)
            c = static_cast<unsigned char>(255 - c);
    for (long y = top; y <= bottom; ++y)
        for (long x = left; x <= right; ++x) {
            float const dx = float(x - cx), dy = float(y - cy);
            // Distance as a share of the radius: 2 across and 1 down at radius 3 gives 0.745.
            // Texels at 1 or more are skipped, which rounds off the square.
            float const dist = std::sqrt(dx * dx + dy * dy) / radius;
            if (!(dist < 1.0f))
                continue;
            float const weight = BrushIntensity(brush.x, brush.z, dist);
            if (held & MK_SHIFT_FLAG) {
                // The product of two random numbers favours small values and reaches at most
                // 0.9801, whereas the painting dither below is spread evenly from 0 to just under
                // 1.
                float const dither = float(BrushRandom() % 100u) * float(BrushRandom() % 100u) * 0.0001f;
                SmoothTexel(m_bits, m_pitch, x, y, whole, r, weight * kSpotRate, dither);
                continue;
            }
            float const dither = float(BrushRandom() % 1000000u) * 0.000001f;
            float const fraction = weight * (invert ? -kSpotRate : kSpotRate);
            unsigned char* texel = m_bits + y * m_pitch + x * 4;
            for (int c = 0; c < 3; ++c)
                SmoothAdd(texel[c], rgb[c], fraction, dither);
        }
}

// Walks every texel, finds the target's surface point and normal for its uv, and casts a ray from
// there at the source mesh. Texels whose uv the target cannot look up keep their value.
void CEditTexture::ApplyEditItem(CEditItem* target, CEditItem* source, long)
{
    CTriMesh* mesh = source ? source->GetTriMesh() : nullptr;
    if (!target || !mesh)
        return;
    float const d = target->GetProperties().GetOPF(OPF_DISPLACEMENT);
    // The displacement divides every answer and is the rays' reach.
    if (!std::isfinite(d) || !(d > 0.0f)) {
        CX_Trace("EditTexture: a bake needs a positive Morva Displacement (it is %g)", double(d));
        return;
    }
    if (!LockTarget())
        return;
    CBoundingBox const& box = *source->GetBBox();
    for (long y = 0; y < m_height; ++y)
        for (long x = 0; x < m_width; ++x) {
            CVec3 p, n;
            if (!target->LookupFromUV(CVec2(float(x) / float(m_width), float(y) / float(m_height)), &p, &n))
                continue;
            // A cheap rejection before the ray trace: the box around the ray's reach must meet the
            // source's box.
            CBoundingBox segment;
            segment.ExtendToPoint(p);
            segment.ExtendToPoint(p + n * d);
            float t = 0.0f;
            if (!Overlap(segment, box) || !mesh->ForwardRayTrace(CRay(p, n), t))
                continue;
            // A hit at distance 0 gives middle grey, and one at half the displacement or more
            // gives white. With d = 2 and t = 0.5 the value is 0.75 * 255, about 191.
            unsigned char const g = ClampToByte((t / d + 0.5f) * 255.0f);
            unsigned char* texel = m_bits + y * m_pitch + x * 4;
            // Only a brighter value is written, so successive bakes keep the highest level
            // whatever their order. Alpha receives the grey too.
            if (g > texel[0])
                texel[0] = texel[1] = texel[2] = texel[3] = g;
        }
    UnlockTarget();
}

bool CEditTexture::SaveTexture(SString& name)
{
    if (!m_texture)
        return false;
    g_FileDialogExtMode = kSavePanelTypes;
    SFileDialog dialog(false, "bmp", m_fileName.c_str(), 0, kSaveFilter);
    if (dialog.DoModal() != 1)
        return false;
    // Set before the write, so name holds the chosen path even when saving fails; Cancel leaves it
    // untouched.
    name = dialog.GetPathName();
    g_filepaths.SetLastPath(CFilePaths::FP_SKETCH, name);
    return ISaveTextureToFile(name.c_str(), m_texture);
}
