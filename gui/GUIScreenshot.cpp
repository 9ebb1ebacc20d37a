// The GUI manager's screenshots: the perspective view rendered at a whole
// multiple of the window, saved as BMP or as TGA with an alpha render.
#include "gui/GUIRectManager.h"

#include "foundation/SFile.h"
#include "foundation/Trace.h"
#include "gui/FileDialog.h"
#include "gui/GUIRenderPrimitives.h"
#include "gui/Services.h"
#include "platform/MessageBox.h"
#include "render/BitmapFile.h"
#include "render/GLDevice.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {
// A capture's sides are 16-bit; scales past this would not fit them.
constexpr long kMaxCaptureSide = 0xFFFF;
// The depth a capture's tile starts from; anything drawn lies nearer.
constexpr float kFarDepth = 1.0f;
// The slice animation turns the camera through these angles, in degrees.
constexpr float kSliceYaw[] = {-15, -12, -7, 0, 7, 12, 15};
constexpr int kSliceCount = static_cast<int>(sizeof kSliceYaw / sizeof kSliceYaw[0]);
constexpr unsigned kBmpHeaderSize = 54;
// The save panel's hints for a screenshot.
char const kScreenshotName[] = "Screenshot";
constexpr unsigned long kSaveFlags = 6;
char const kShotFilter[] = "BMP (*.bmp) |*.bmp|TGA (*.tga) |*.tga|All Files (*.*) |*.*||";
char const kSliceFilter[] = "TGA (*.tga) |*.tga|All Files (*.*) |*.*||";
// A slice animation's name is only the base of its files' names: the panel
// must not complete it.
constexpr int kAnyFileType = -1;
// The scale that asks for the slice animation instead.
constexpr int kSliceScale = -1;

// The path the user chose in a save panel of the mode's types, or empty.
SString ChooseSavePath(int mode, char const* extension, char const* filter)
{
    g_FileDialogExtMode = mode;
    SFileDialog dialog(false, extension, kScreenshotName, kSaveFlags, filter);
    return dialog.DoModal() == 1 ? dialog.GetPathName() : SString();
}

// The view's rectangle during one tile: shifted by a fraction of a pixel.
CVec4 ShiftedRect(long i, long j, long w, long h, long n)
{
    float dx = static_cast<float>(i) / static_cast<float>(w * n);
    float dy = static_cast<float>(j) / static_cast<float>(h * n);
    return CVec4(-dx, -dy, 1.0f - dx, 1.0f - dy);
}

// A pixel of the alpha render: opaque white where the scene covers it,
// black elsewhere.
void CoveragePixel(unsigned char* pixel, bool covered)
{
    std::memset(pixel, covered ? 0xFF : 0, 3);
    pixel[3] = 0xFF;
}

bool EndsWithTga(SString const& path)
{
    if (path.GetLength() < 4)
        return false;
    return path.Right(4).CompareNoCase(".tga") == 0;
}

void TellUser(char const* what, SString const& path)
{
    SString text = SString(what) + path;
    CX_Trace("%s", text.c_str());
    SMessageBox(text.c_str(), MB_OK, 0);
}

// A capture in colour and one with the alpha switch; byte 2 (red) of the
// second becomes the first's alpha.
std::unique_ptr<unsigned char[]> CaptureWithAlpha(CGUIRectManager& gui, unsigned short& w, unsigned short& h)
{
    unsigned char* colour = nullptr;
    unsigned char* alpha = nullptr;
    unsigned short aw = 0, ah = 0;
    if (!gui.CaptureScreen(colour, w, h))
        return nullptr;
    std::unique_ptr<unsigned char[]> result(colour);
    gRenderAlphaChannel = true;
    bool ok = gui.CaptureScreen(alpha, aw, ah);
    gRenderAlphaChannel = false;
    std::unique_ptr<unsigned char[]> second(alpha);
    if (!ok || aw != w || ah != h)
        return nullptr;
    size_t count = size_t(w) * size_t(h);
    for (size_t p = 0; p < count; ++p)
        result[p * 4 + 3] = second[p * 4 + 2];
    return result;
}
} // namespace

bool CGUIRectManager::CaptureScreen(unsigned char*& pixels, unsigned short& w, unsigned short& h)
{
    pixels = nullptr;
    w = h = 0;
    CSView* view = views[VIEW_PERSPECTIVE];
    if (!view || !gD3D)
        return false;
    SGLSurface* probe = nullptr;
    if (gD3D->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &probe) < 0 || !probe) {
        CX_Trace("Screenshot: no back buffer to read");
        return false;
    }
    D3DSURFACE_DESC desc{};
    probe->GetDesc(&desc);
    probe->Release();
    long W = desc.Width, H = desc.Height;
    long n = std::max(1, gRender4x);
    if (W < 1 || H < 1 || W * n > kMaxCaptureSide || H * n > kMaxCaptureSide)
        return false;
    size_t outW = size_t(W * n), outH = size_t(H * n);
    std::unique_ptr<unsigned char[]> out(new (std::nothrow) unsigned char[outW * outH * 4]);
    if (!out)
        return false;
    std::memset(out.get(), 0, outW * outH * 4);

    CVec4 saved = view->dimension;
    std::vector<float> depth;
    D3DCOLOR clear = gRenderAlphaChannel ? 0 : gGUIRenderManager.GetColour(GUI_COL_VIEW_CLEAR);
    D3DRECT whole{0, 0, int32_t(W), int32_t(H)};
    bool ok = true;
    for (long j = 0; j < n && ok; ++j) {
        for (long i = 0; i < n && ok; ++i) {
            gD3D->BeginScene();
            gD3D->Clear(1, &whole, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, clear, 1.0f, 0);
            // The device's Clear lays down colour only; without this each
            // tile after the first would be hidden behind the last one's depth.
            gD3D->ClearDepth();
            view->SetDimension(ShiftedRect(i, j, W, H, n));
            view->PrepareForRender();
            view->RenderViewBase();
            view->RenderViewActive();
            // The alpha render is what the scene covers: every item writes
            // its depth, the background keeps the far depth laid down above.
            // (The device blends its clear by the colour's alpha, so the
            // clear alone cannot lay down a transparent zero.)
            if (gRenderAlphaChannel && gD3D->GetDepthBuffer(depth) < 0)
                ok = false;
            gD3D->EndScene();
            gD3D->Present(nullptr, nullptr, nullptr, nullptr);

            SGLSurface* back = nullptr;
            D3DLOCKED_RECT locked{};
            if (!ok || gD3D->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back) < 0 || !back ||
                back->LockRect(&locked, nullptr, 0) < 0 || !locked.pBits) {
                ok = false;
            } else {
                auto const* src = static_cast<unsigned char const*>(locked.pBits);
                for (long y = 0; y < H; ++y)
                    for (long x = 0; x < W; ++x) {
                        unsigned char* to = &out[((size_t(y * n + j) * outW) + size_t(x * n + i)) * 4];
                        if (gRenderAlphaChannel)
                            CoveragePixel(to, depth[size_t(y * W + x)] < kFarDepth);
                        else
                            std::memcpy(to, src + size_t(y) * size_t(locked.Pitch) + size_t(x) * 4, 4);
                    }
                back->UnlockRect();
            }
            if (back)
                back->Release();
        }
    }
    view->SetDimension(saved);
    dirty |= 7;
    if (!ok)
        return false;
    pixels = out.release();
    w = static_cast<unsigned short>(outW);
    h = static_cast<unsigned short>(outH);
    return true;
}

void CGUIRectManager::OnViewSaveView(int scale)
{
    if (scale == kSliceScale) {
        CX_Trace("Save View: slice animation");
        SaveSliceAnim();
        return;
    }
    CX_Trace("Save View: scale %d", scale);
    SString path = ChooseSavePath(FDM_SCREENSHOT, "bmp", kShotFilter);
    gRender4x = std::max(1, scale);
    if (!path.IsEmpty())
        SaveCapture(path);
    gRender4x = 1;
}

void CGUIRectManager::SaveSliceAnim()
{
    gRender4x = 1;
    SString path = ChooseSavePath(kAnyFileType, "tga", kSliceFilter);
    if (path.IsEmpty())
        return;
    // The panel confirmed one name; the slices go under seven others.
    std::vector<std::string> names;
    for (int k = 1; k <= kSliceCount; ++k)
        names.push_back(SliceName(path, k).str());
    if (ConfirmReplacing(path.str(), names))
        SaveSlices(path);
}

bool CGUIRectManager::SaveCapture(SString const& path)
{
    unsigned short w = 0, h = 0;
    bool written = false;
    if (EndsWithTga(path)) {
        std::unique_ptr<unsigned char[]> pixels = CaptureWithAlpha(*this, w, h);
        written = pixels && WriteTGA(path.c_str(), pixels.get(), w, h);
    } else {
        unsigned char* raw = nullptr;
        if (CaptureScreen(raw, w, h)) {
            std::unique_ptr<unsigned char[]> pixels(raw);
            written = GSaveTextureToFile(path, pixels.get(), CPoint(w, h));
        }
    }
    if (!written)
        TellUser("The screenshot could not be saved: ", path);
    return written;
}

SString SliceBaseName(SString const& path)
{
    return EndsWithTga(path) ? path.Left(path.GetLength() - 4) : path;
}

SString SliceName(SString const& path, int k)
{
    return SliceBaseName(path) + SString(std::to_string(k).c_str()) + ".tga";
}

bool CGUIRectManager::SaveSlices(SString const& path)
{
    CCamera* camera = GetPerspCamera();
    if (!camera)
        return false;
    float savedYaw = camera->settings.yaw;
    bool allWritten = true;
    for (int k = 0; k < kSliceCount; ++k) {
        camera->settings.yaw = savedYaw + kSliceYaw[k] * static_cast<float>(M_PI) / 180.0f;
        unsigned short w = 0, h = 0;
        std::unique_ptr<unsigned char[]> pixels = CaptureWithAlpha(*this, w, h);
        SString name = SliceName(path, k + 1);
        if (!pixels || !WriteTGA(name.c_str(), pixels.get(), w, h)) {
            TellUser("The slice could not be saved: ", name);
            allWritten = false;
            break;
        }
    }
    camera->settings.yaw = savedYaw;
    return allWritten;
}

void GInitBmpHeader(unsigned char* header, long w, long h)
{
    InitBmpHeader(header, w, h);
}

bool GSaveTextureToFile(SString const& path, unsigned char* pixels, CPoint const& size)
{
    if (!pixels || size.x < 1 || size.y < 1)
        return false;
    SFile file;
    if (!file.Open(path.c_str(), SFile::modeWrite | SFile::modeSafe))
        return false;
    unsigned char header[kBmpHeaderSize];
    GInitBmpHeader(header, size.x, size.y);
    bool ok = file.Write(header, kBmpHeaderSize) == 1;
    size_t rowBytes = size_t(BmpRowBytes(int32_t(size.x)));
    std::vector<unsigned char> row(rowBytes, 0);
    for (long y = size.y - 1; ok && y >= 0; --y) {
        unsigned char const* src = pixels + size_t(y) * size_t(size.x) * 4;
        for (long x = 0; x < size.x; ++x)
            std::memcpy(&row[size_t(x) * 3], src + size_t(x) * 4, 3);
        ok = file.Write(row.data(), long(rowBytes)) == 1;
    }
    if (!ok) {
        file.Abandon();
        return false;
    }
    return file.Close() == 0;
}
