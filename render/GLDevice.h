// The rendering device: the shape, names and numeric codes of a Direct3D 9
// device, drawn through fixed-function OpenGL from client-side vertex arrays.
//
// Everything works without a GL context: textures keep their RGBA bytes on
// the CPU and upload once a context is current; draws without a context do
// nothing. Calls return 0 for success.
#pragma once

#include "foundation/Matrix.h"
#include "foundation/Vec.h"
#include "foundation/WinGeometry.h"

#include <cstdint>
#include <vector>

using D3DCOLOR = uint32_t;  // alpha in bits 24-31, red 16-23, green 8-15, blue 0-7

enum D3DPRIMITIVETYPE : uint32_t {
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};

enum D3DFORMAT : uint32_t {
    D3DFMT_UNKNOWN = 0,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_INDEX16 = 101,
    D3DFMT_INDEX32 = 102,
};

enum D3DPOOL : uint32_t { D3DPOOL_DEFAULT = 0, D3DPOOL_MANAGED = 1, D3DPOOL_SYSTEMMEM = 2, D3DPOOL_SCRATCH = 3 };

enum D3DTRANSFORMSTATETYPE : uint32_t { D3DTS_VIEW = 2, D3DTS_PROJECTION = 3, D3DTS_WORLD = 256 };

enum D3DBACKBUFFER_TYPE : uint32_t { D3DBACKBUFFER_TYPE_MONO = 0 };

// Render states and values the device gives an effect (others are accepted
// and ignored).
constexpr uint32_t D3DRS_CULLMODE = 22;
constexpr uint32_t D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3;
// Non-zero confines every draw and clear to the scissor rectangle.
constexpr uint32_t D3DRS_SCISSORTESTENABLE = 174;
// Accepted and ignored, so code written for the full interface keeps them.
constexpr uint32_t D3DRS_ZENABLE = 7, D3DRS_ZWRITEENABLE = 14, D3DRS_ALPHATESTENABLE = 15, D3DRS_SRCBLEND = 19,
                   D3DRS_DESTBLEND = 20, D3DRS_ALPHAREF = 24, D3DRS_ALPHAFUNC = 25, D3DRS_ALPHABLENDENABLE = 27,
                   D3DRS_SPECULARENABLE = 29, D3DRS_STENCILENABLE = 52, D3DRS_STENCILFUNC = 56, D3DRS_STENCILREF = 57,
                   D3DRS_WRAP0 = 128, D3DRS_LIGHTING = 137, D3DRS_DEPTHBIAS = 195;
constexpr uint32_t D3DBLEND_SRCALPHA = 5, D3DBLEND_INVSRCALPHA = 6;
constexpr uint32_t D3DCMP_EQUAL = 3, D3DCMP_GREATER = 5, D3DCMP_ALWAYS = 8;
constexpr uint32_t D3DTSS_COLOROP = 1, D3DTSS_ALPHAOP = 4, D3DTSS_TEXCOORDINDEX = 11,
                   D3DTSS_TEXTURETRANSFORMFLAGS = 24;
constexpr uint32_t D3DTOP_DISABLE = 1;
constexpr uint32_t D3DCLEAR_TARGET = 1, D3DCLEAR_ZBUFFER = 2, D3DCLEAR_STENCIL = 4;

// Vertex-format bits and the formats the draws know.
constexpr uint32_t D3DFVF_XYZ = 0x2, D3DFVF_XYZRHW = 0x4, D3DFVF_NORMAL = 0x10, D3DFVF_DIFFUSE = 0x40,
                   D3DFVF_TEX1 = 0x100;
constexpr uint32_t FVF_XYZ_COLOUR = D3DFVF_XYZ | D3DFVF_DIFFUSE;                                  // 66
constexpr uint32_t FVF_XYZ_NORMAL_COLOUR = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;           // 82
constexpr uint32_t FVF_XYZ_COLOUR_UV = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;                 // 322
constexpr uint32_t FVF_SCREEN_COLOUR = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;                            // 68
constexpr uint32_t FVF_SCREEN_UV = D3DFVF_XYZRHW | D3DFVF_TEX1;                                   // 260
constexpr uint32_t FVF_SCREEN_COLOUR_UV = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;           // 324
constexpr uint32_t FVF_XYZ_NORMAL_UV = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;                  // 274

// World-space line vertex with normal and colour (format 82, 28 bytes).
struct NORMALVERTEX {
    float x, y, z;
    float nx, ny, nz;
    D3DCOLOR colour;
};
static_assert(sizeof(NORMALVERTEX) == 28, "format 82 is 28 bytes");

// Screen-space vertex with colour (format 68, 20 bytes); rhw is not used.
struct SCREENVERTEX {
    float x, y, z, rhw;
    D3DCOLOR colour;
};
static_assert(sizeof(SCREENVERTEX) == 20, "format 68 is 20 bytes");

// Mesh vertex (format 274, 32 bytes).
struct PN_UV_VERTEX {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
static_assert(sizeof(PN_UV_VERTEX) == 32, "format 274 is 32 bytes");

struct D3DRECT {
    int32_t x1, y1, x2, y2;
};

struct D3DLOCKED_RECT {
    int32_t Pitch;
    void* pBits;
};

struct D3DSURFACE_DESC {
    D3DFORMAT Format;
    uint32_t Type;
    uint32_t Usage;
    D3DPOOL Pool;
    uint32_t MultiSampleType;
    uint32_t MultiSampleQuality;
    uint32_t Width;
    uint32_t Height;
};

struct D3DXIMAGE_INFO {
    uint32_t Width;
    uint32_t Height;
    uint32_t Depth;
    uint32_t MipLevels;
    D3DFORMAT Format;
    uint32_t ResourceType;
    uint32_t ImageFileFormat;
};

struct D3DVIEWPORT9 {
    uint32_t X, Y, Width, Height;
    float MinZ, MaxZ;
};

// The stubs that take these leave them untouched.
struct D3DCAPS9;
struct D3DLIGHT9;
struct D3DMATERIAL9;
// Why an image file was not read (render/BitmapFile.h).
struct SImageReadFailure;

// A texture: width × height texels of R, G, B, A, the top row first (row 0 at
// v = 0). The pixel buffer is the copy the program edits; OpenGL gets a copy
// on upload.
class SGLTexture {
public:
    // Locks the whole texture (level 0 only): pitch = width × 4, and the
    // pointer is the top-left texel whatever the rectangle. The rectangle
    // (null for all) names the texels the caller will change: only those go
    // to OpenGL on unlock.
    long LockRect(uint32_t level, D3DLOCKED_RECT* locked, tagRECT const* rect, uint32_t flags);
    // Sends the changed texels to OpenGL (now, or when a context is current);
    // all of them after writes through GetPixels without a lock.
    long UnlockRect(uint32_t level);
    long GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc);
    // 1 for a single-level texture, which paint code may edit; 2 otherwise.
    uint32_t GetLevelCount() const { return m_SingleLevel ? 1 : 2; }
    // No surfaces are made from textures: writes null.
    long GetSurfaceLevel(uint32_t level, class SGLSurface** out);
    // Frees the pixels, the GL texture object and the record.
    uint32_t Release();

    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }
    unsigned char* GetPixels() const { return m_pPixels; }
    // Counts the locks and unlocks that changed texels: what a picture of
    // the texture drew holds while this stays the same.
    uint32_t GetChangeCount() const { return m_Changes; }
    void SetSingleLevel(bool single) { m_SingleLevel = single; }
    // The GL texture name, made and filled first if the pixels changed since
    // the last upload; 0 without a GL context.
    uint32_t GetGLName();
    // Binds the texture on the active unit (uploading first when needed).
    void Bind();

private:
    friend SGLTexture* CreateTexture(CPoint size);
    SGLTexture(uint32_t width, uint32_t height, unsigned char* pixels);
    ~SGLTexture();
    SGLTexture(SGLTexture const&) = delete;
    SGLTexture& operator=(SGLTexture const&) = delete;
    void MakeName();
    void Upload();
    void MarkChanged(tagRECT const* rect);

    uint32_t m_Name = 0;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    unsigned char* m_pPixels = nullptr;
    bool m_SingleLevel = false;
    bool m_Uploaded = false;  // the GL object holds an image of this size
    bool m_Locked = false;    // between LockRect and UnlockRect
    // Texels changed since the last upload, [left, right) x [top, bottom);
    // empty when left == right. All of them until the first upload.
    uint32_t m_ChangedLeft = 0, m_ChangedTop = 0, m_ChangedRight = 0, m_ChangedBottom = 0;
    uint32_t m_Changes = 0;
};

// A device-made byte buffer of vertices or indices; Lock gives its address.
class SGLBuffer {
public:
    long Lock(uint32_t offset, uint32_t size, void** out, uint32_t flags);
    long Unlock() { return 0; }
    uint32_t Release();
    uint32_t GetLength() const { return m_Length; }
    unsigned char* GetBytes() const { return m_pBytes; }
    // Counts the locks: what the device learnt from the bytes holds while
    // this stays the same.
    uint32_t GetLockCount() const { return m_LockCount; }

protected:
    explicit SGLBuffer(uint32_t length);
    // Virtual: Release deletes vertex and index buffers through this class.
    virtual ~SGLBuffer();
    SGLBuffer(SGLBuffer const&) = delete;
    SGLBuffer& operator=(SGLBuffer const&) = delete;

    unsigned char* m_pBytes = nullptr;
    uint32_t m_Length = 0;
    uint32_t m_LockCount = 0;
};

class SGLVertexBuffer : public SGLBuffer {
public:
    uint32_t GetFVF() const { return m_FVF; }

private:
    friend class SGLDevice;
    SGLVertexBuffer(uint32_t length, uint32_t fvf) : SGLBuffer(length), m_FVF(fvf) {}
    uint32_t m_FVF;
};

class SGLIndexBuffer : public SGLBuffer {
public:
    D3DFORMAT GetFormat() const { return m_Format; }
    // The largest of the first `count` indices (which must fit the buffer),
    // remembered until the next lock, so a mesh drawn every frame is checked
    // once.
    uint32_t MaxIndex(uint32_t count);

private:
    friend class SGLDevice;
    SGLIndexBuffer(uint32_t length, D3DFORMAT format) : SGLBuffer(length), m_Format(format) {}
    D3DFORMAT m_Format;
    uint32_t m_MaxLockCount = 0, m_MaxCount = 0, m_Max = 0;
    bool m_MaxKnown = false;
};

// A read-back of the frame: width × height pixels of B, G, R, A (the bytes of
// an A8R8G8B8 word), the top row first.
class SGLSurface {
public:
    long GetDesc(D3DSURFACE_DESC* desc);
    long LockRect(D3DLOCKED_RECT* locked, tagRECT const* rect, uint32_t flags);
    long UnlockRect() { return 0; }
    uint32_t Release();

private:
    friend class SGLDevice;
    SGLSurface(uint32_t width, uint32_t height);
    ~SGLSurface();
    uint32_t m_Width, m_Height;
    unsigned char* m_pPixels;
};

// One request the device took, as its call hook sees it. The arguments are
// the call's own, in order: (state, value) for render states, (stage, type,
// value) for stage states, (state) for transforms, (fvf), (stage, texture
// given) for textures, (type, count) for the draws, with the vertex count
// third for DrawIndexedPrimitiveUP, (left, top, right, bottom) for the
// scissor rectangle and the screen copies. Draws from memory also show their
// vertices, valid while the hook runs.
struct SGLCall {
    enum EOp : uint32_t {
        RENDER_STATE,
        TEXTURE_STAGE_STATE,
        TRANSFORM,
        SET_FVF,
        SET_TEXTURE,
        DRAW_PRIMITIVE_UP,
        DRAW_INDEXED_PRIMITIVE_UP,
        DRAW_PRIMITIVE,
        DRAW_INDEXED_PRIMITIVE,
        SET_SCISSOR_RECT,
        SAVE_SCREEN_RECT,
        RESTORE_SCREEN_RECT,
    };
    EOp op;
    uint32_t a = 0, b = 0, c = 0, d = 0;
    void const* vertices = nullptr;
};

// Sees every request the device takes, before the device acts on it.
using SGLCallHook = void (*)(SGLCall const& call, void* context);

class SGLDevice;

// A recorded state block: the render and texture-stage states set between
// the device's BeginStateBlock and EndStateBlock, with their values.
class SGLState {
public:
    // Sets every recorded state that holds a value.
    long Apply();
    // Takes the device's current value of every recorded state; a state the
    // device was never given holds none, and Apply then leaves it as it is.
    long Capture();
    // Deletes the block.
    uint32_t Release();

private:
    friend class SGLDevice;
    explicit SGLState(SGLDevice* device) : m_Device(device) {}
    struct Entry {
        bool stageState;  // else a render state
        uint32_t stage, type, value;
        bool known;
    };
    void Record(bool stageState, uint32_t stage, uint32_t type, uint32_t value);

    SGLDevice* m_Device;
    std::vector<Entry> m_Entries;
};

class SGLDevice {
public:
    SGLDevice();

    long SetFVF(uint32_t fvf);
    uint32_t GetFVF() const { return m_FVF; }
    long SetStreamSource(uint32_t stream, SGLVertexBuffer* buffer, uint32_t offset, uint32_t stride);
    long SetIndices(SGLIndexBuffer* buffer);
    // Binds the texture on the active unit and turns texturing on; null turns
    // texturing off. The stage is not used.
    long SetTexture(uint32_t stage, SGLTexture* texture);
    // Only stage 0's colour operation set to disable does anything: it turns
    // texturing off.
    long SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
    // Only the cull mode and the scissor test do anything: clockwise culls
    // back faces, any other value front faces (culling itself is never
    // switched on or off here); the scissor test follows its value.
    long SetRenderState(uint32_t state, uint32_t value);
    // The scissor rectangle in window pixels, y down from the top left; it
    // confines drawing while the scissor test is on. Null is the whole window.
    long SetScissorRect(tagRECT const* rect);
    tagRECT GetScissorRect() const { return m_Scissor; }
    bool IsScissorEnabled() const { return m_ScissorOn; }
    // The screen copy: a window-sized picture beside the frame. Save copies
    // the frame's pixels inside the rectangle into it; Restore draws them
    // back, opaque, over whatever the frame holds there now. Restore gives
    // -1 when nothing was saved at the window's present size (or the copy
    // belonged to another context); without a context both only keep count.
    long SaveScreenRect(tagRECT const& rect);
    long RestoreScreenRect(tagRECT const& rect);
    long SetTransform(uint32_t state, CMat4 const* matrix);
    // The target flag fills the rectangles (the whole window when there are
    // none) with the colour, blended by its alpha; the depth flag sets their
    // depth to z. Both keep inside the scissor box while the test is on.
    // Depth testing is on afterwards.
    long Clear(uint32_t count, D3DRECT const* rects, uint32_t flags, D3DCOLOR colour, float z, uint32_t stencil);
    // Sets every sample of the rectangle (within the scissor box while the
    // test is on) to the opaque colour and the depth to z, touching no
    // other: a filled rectangle may also colour samples of the pixels just
    // beside a scissor box where the rasteriser multisamples.
    void ClearExactly(tagRECT const& rect, D3DCOLOR colour, float z);
    // The whole depth buffer to 1, whatever the depth-write state: for
    // renders outside the frame loop, which clears it at each frame's start.
    void ClearDepth();

    long DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t count, void const* vertices, uint32_t stride);
    // Screen-space strips of formats 68 and 260 with 16-bit indices, and
    // world-space line lists of formats 66 and 82 (depth-tested, blended).
    long DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t minIndex, uint32_t vertexCount, uint32_t count,
                                void const* indices, D3DFORMAT indexFormat, void const* vertices, uint32_t stride);
    // Text: triangles of format 324 from the start of the current vertex
    // buffer, textured with the font. Point clouds: point lists of format
    // 82 from startVertex, unlit.
    long DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t count);
    // Meshes: triangles of format 274 through the current index buffer.
    // Unit 0 takes each vertex's (u, v), unit 1 its light-texture coordinate.
    long DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                              uint32_t startIndex, uint32_t count);
    long DrawIndexedPrimitive(D3DPRIMITIVETYPE, uint32_t, uint32_t, uint32_t, uint32_t) { return 0; }

    long CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool, SGLVertexBuffer** out,
                            void* shared);
    long CreateIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format, D3DPOOL pool, SGLIndexBuffer** out,
                           void* shared);
    // Returns 1 when no texture could be made.
    long CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format,
                       D3DPOOL pool, SGLTexture** out, void* shared);
    // Reads the window's pixels into a new surface; -1 without a GL context.
    long GetBackBuffer(uint32_t swapChain, uint32_t index, D3DBACKBUFFER_TYPE type, SGLSurface** out);
    // Reads the window's depths, top row first, as GetBackBuffer lays out
    // its pixels; -1 without a GL context.
    long GetDepthBuffer(std::vector<float>& depth);

    // The window's client size, which screen space and the back buffer cover.
    // The application shell sets it whenever the window changes size.
    void SetWindowSize(int width, int height);
    int GetWindowWidth() const;
    int GetWindowHeight() const;

    CMat4 const& GetProjection() const { return m_Projection; }
    CMat4 const& GetView() const { return m_View; }
    CMat4 const& GetWorld() const { return m_World; }
    CMat4 const& GetModelView() const { return m_ModelView; }
    SGLVertexBuffer* GetStreamSource() const { return m_Stream; }
    SGLIndexBuffer* GetIndices() const { return m_Indices; }

    // Reports each later state change and draw to hook (null stops it):
    // what the drawing code asked for, whether or not the device acts on it.
    void SetCallHook(SGLCallHook hook, void* context)
    {
        m_CallHook = hook;
        m_CallHookContext = context;
    }

    // A scene cannot begin while the device is lost (negative result).
    long BeginScene() { return m_DeviceLost ? -1 : 0; }
    bool m_DeviceLost = false;

    // Accepted and ignored.
    long EndScene() { return 0; }
    long Present(void const*, void const*, void*, void const*) { return 0; }
    uint32_t Release() { return 0; }
    long Reset(void*) { return 0; }
    long TestCooperativeLevel() { return 0; }
    long GetDeviceCaps(D3DCAPS9*) { return 0; }
    // From Begin to End the render and texture-stage states given are
    // recorded into a new block rather than set; End hands the block over.
    long BeginStateBlock();
    long EndStateBlock(SGLState** out);
    // The value last given for a state; -1 when it was never given one.
    long GetRenderState(uint32_t state, uint32_t* value) const;
    long GetTextureStageState(uint32_t stage, uint32_t type, uint32_t* value) const;
    long GetViewport(D3DVIEWPORT9*) { return 0; }
    long LightEnable(uint32_t, int) { return 0; }
    long SetLight(uint32_t, D3DLIGHT9 const*) { return 0; }
    long SetMaterial(D3DMATERIAL9 const*) { return 0; }
    long SetClipPlane(uint32_t, float const*) { return 0; }
    long SetPixelShader(void*) { return 0; }
    long SetSamplerState(uint32_t, uint32_t, uint32_t) { return 0; }
    long SetVertexShaderConstantF(uint32_t, float const*, uint32_t) { return 0; }
    long ValidateDevice(uint32_t*) { return 0; }
    void SetCursorPosition(int, int, uint32_t) {}

private:
    void DrawScreenSpace(D3DPRIMITIVETYPE type, uint32_t count, void const* vertices, uint16_t const* indices);
    void DrawWorldLines(uint32_t count, void const* vertices, void const* indices, bool wideIndices);

    void Report(SGLCall::EOp op, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0,
                void const* vertices = nullptr) const
    {
        if (m_CallHook)
            m_CallHook(SGLCall{op, a, b, c, 0, vertices}, m_CallHookContext);
    }
    void ReportRect(SGLCall::EOp op, tagRECT const& r) const
    {
        if (m_CallHook)
            m_CallHook(SGLCall{op, uint32_t(r.left), uint32_t(r.top), uint32_t(r.right), uint32_t(r.bottom)},
                       m_CallHookContext);
    }
    // The scissor box in OpenGL's terms, from the rectangle and the window.
    void ApplyScissor() const;
    void ClearDepthRects(uint32_t count, D3DRECT const* rects, float z);
    void ClearStencilRects(uint32_t count, D3DRECT const* rects, uint32_t stencil);
    // Clears the buffers (GL bits) in each rectangle, inside the scissor box.
    void ClearBufferRects(uint32_t count, D3DRECT const* rects, unsigned bits);
    // The stencil test the stencil states ask for.
    void ApplyStencilFunc();

    uint32_t m_FVF = 0;
    SGLVertexBuffer* m_Stream = nullptr;
    SGLIndexBuffer* m_Indices = nullptr;
    CMat4 m_Projection, m_View, m_World, m_ModelView;
    SGLCallHook m_CallHook = nullptr;
    void* m_CallHookContext = nullptr;
    // Each mesh vertex's light-texture coordinate, made per draw as the
    // light axes change between passes.
    std::vector<CVec2> m_LightCoords;
    tagRECT m_Scissor{0, 0, 0, 0};
    bool m_ScissorOn = false;
    // The screen copy's GL texture and size; 0 until the first save.
    uint32_t m_ScreenCopy = 0;
    int m_ScreenCopyWidth = 0, m_ScreenCopyHeight = 0;
    bool m_ScreenCopySaved = false, m_ScreenCopySized = false;
    // The states given so far, for the state blocks to capture: Direct3D's
    // render states and the states of eight texture stages.
    static constexpr uint32_t kRenderStates = 256, kStages = 8, kStageStates = 33;
    uint32_t m_RenderStates[kRenderStates] = {};
    bool m_RenderStateGiven[kRenderStates] = {};
    uint32_t m_StageStates[kStages][kStageStates] = {};
    bool m_StageStateGiven[kStages][kStageStates] = {};
    // The block being recorded, or null.
    SGLState* m_Recording = nullptr;
};

// The one device, set by the application shell.
extern SGLDevice* gD3D;
// The bitmap font's texture, bound by the text draw.
extern SGLTexture* gFontTexture;
// The light texture's axes in world space, read by LightCoord.
extern CVec3 g_LightRightVector;
extern CVec3 g_LightUpVector;

// Makes a texture of the given size with uninitialised pixels; null when the
// size is out of range.
SGLTexture* CreateTexture(CPoint size);

// Loads a BMP or JPEG file into a new texture, one level only when
// singleLevel. Null when the file gives no pixels, with the reader's reason
// in why when it is given.
SGLTexture* LoadTextureFile(char const* path, bool singleLevel, SImageReadFailure* why);

// Loads a BMP or JPEG file into a new texture and fills info's width and
// height. Returns 1 (out untouched) when the file gives no pixels.
long SCreateTextureFromFileExA(SGLDevice* device, char const* path, uint32_t width, uint32_t height,
                               uint32_t mipLevels, uint32_t usage, D3DFORMAT format, D3DPOOL pool, uint32_t filter,
                               uint32_t mipFilter, D3DCOLOR colourKey, D3DXIMAGE_INFO* info, void* palette,
                               SGLTexture** out);
// Makes no texture: writes null.
long SGLCreateTexture(SGLDevice* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                      D3DFORMAT format, D3DPOOL pool, SGLTexture** out);

// The light-texture coordinate of a normal: s = 0.5 - 0.5 (n . right),
// t = 0.5 - 0.5 (n . up). LightCoord sends it to texture unit 1.
CVec2 LightCoordST(CVec3 const& normal);
void LightCoord(CVec3& normal);
// The light-texture coordinates of `count` mesh vertices' normals.
void LightCoordsST(PN_UV_VERTEX const* vertices, size_t count, CVec2* out);

// A pixel-for-pixel projection of the whole window, y down from the top left;
// ClearScreenSpace restores the matrices it pushed.
void SetScreenSpace();
void ClearScreenSpace();

// Whether a GL context is current on this thread.
bool HasGLContext();
