// The ray tracer: lights the paint box's image, either every texel of the
// selected item's texture by hemisphere sampling of the scene (texture
// mode), or the 3D view with an area light, shadows, highlights, adaptive
// anti-aliasing and depth of field (view mode). It runs as the worker of a
// progress dialog on the main thread.
#pragma once

#include "foundation/Geometry.h"
#include "foundation/SString.h"
#include "foundation/Vec.h"
#include "gui/Panel.h"
#include "solid/RandomSphere.h"
#include "solid/TraceMesh.h"

#include <cstdint>
#include <ctime>

class CCamera;
class CMachineBase;
class CTraceMachine;

// ----------------------------------------------------------------------------
// The user's render settings.
class CRenderDialog : public SDialog {
public:
    static constexpr long IDD = 188;

    CRenderDialog() : SDialog("RenderDialog", nullptr) {}

    SString GetToolTip() override { return "RenderDialog"; }
    int OnInitDialog() override { return 1; }
    void DoDataExchange(void*) override {}

    bool m_DepthOfField = false;   // the raytracer's own flag, copied in
    float m_Aperture = 0.0f;       // the raytracer's own aperture, copied in
    bool m_AdaptiveAA = true;
    int32_t m_AASamples = 64;      // most samples a pixel; a texel's in texture mode
    int32_t m_Unused1 = 100;
    int32_t m_Unused2 = 0;
    bool m_TextureMode = true;
    bool m_UseCameraView = false;  // the camera view's camera, else the perspective view's
};

// The render dialog built at start-up beside the raytracer's own.
extern CRenderDialog mRenderDialog;

// ----------------------------------------------------------------------------
// A box light: points are drawn uniformly over its volume.
class CAreaLight {
public:
    void Setup(CVec3 const& centre, CVec3 const& size);
    void SetupFromBBox(CBoundingBox const& box);
    // The first shown scene item named "LIGHT" (any case) sets the light
    // from its box; false when there is none.
    bool SetupFromScene();
    CVec3 LightSamplePos() const;

    CVec3 corner{-2, 3, -2};
    CVec3 edgeU{4, 0, 0};
    CVec3 edgeV{0, 0, 0};
    CVec3 edgeW{0, 0, 4};
    CVec3 centre{0, 3, 0};
};

// ----------------------------------------------------------------------------
// What the worker is handed: where to publish the trace machine, and the
// locked image.
struct RaytraceData {
    RaytraceData() {}

    CMachineBase** machineSlot;
    unsigned char* bits;  // 4 bytes a pixel
    long width;
    long height;
    long pitch;  // bytes a row
};

// A progress dialog's run data: the worker's own record and the text the
// dialog shows.
struct _CUPDialogUserProcData {
    void* userData = nullptr;
    SString progressText;
};

// The progress dialog's worker: takes the record's slot and image, renders,
// answers 1.
int RaytraceProcessProc(_CUPDialogUserProcData const* data);

// ----------------------------------------------------------------------------
class CRaytracer {
public:
    // A grid of anti-aliasing sub-samples.
    struct SGrid {
        int32_t rows;
        int32_t columns;
    };

    CRaytracer();
    ~CRaytracer();
    CRaytracer(CRaytracer const&) = delete;
    CRaytracer& operator=(CRaytracer const&) = delete;

    // Renders the target image in the dialog's mode.
    void Process();

    // Makes a new trace machine of the scene's items, publishing it in the
    // machine slot while they are handed over.
    void CreateTraceMachine();
    // The view frame of the chosen camera; false without one.
    bool SetupViewVectors();
    void SetupViewVectors(CCamera const& camera);
    // p in [0, 1]² over the view frame.
    Ray ComputeCameraRay(CVec2 const& p);
    // The grey level at a point: the area light's diffuse and specular
    // light, or the ambient level when that is brighter.
    int32_t GetLightIrradience(CVec3 const& P, CVec3 const& Ng, CVec3 const& Ns, CVec3 const& D);
    // Open sky seen from P over the hemisphere around N, from samples rays
    // in the strata from base on.
    CVec3 GetHemiLight(CVec3 const& P, CVec3 const& N, int32_t samples, int32_t base);
    void ComputeMaxAASamples();
    // How finely to sample pixel (x, y), from how much the low-resolution
    // pass differs around it; (x + 1, y + 1) must lie in the image.
    SGrid ComputeAASamples(long x, long y) const;
    void RenderLowResPass();
    void SmoothImage();
    void RenderHighRes();
    void RenderHighResTexture();
    void RenderLowResTexture();

    // Copies the depth-of-field flag and aperture into the dialog, and back.
    void SetupDialog();
    void ReadDialog();

    // The image the passes write; Process needs one.
    void SetImage(unsigned char* bits, long width, long height, long pitch);

    clock_t startTime = 0;
    uint32_t counter1 = 0;
    uint32_t counter2 = 0;
    CRenderDialog renderDialog;
    // Openness, ambient occlusion and up-facing weights of the hemisphere
    // light. Only occlusion counts: with all three at 0 every texel would be
    // white.
    float hemiOpenWeight = 0.0f;
    float hemiOcclusionWeight = 1.0f;
    float hemiUpWeight = 0.0f;

    unsigned char* m_bits = nullptr;
    long m_width = 0;
    long m_height = 0;
    long m_pitch = 0;
    _CUPDialogUserProcData const* m_runData = nullptr;
    float m_invWidth = 0.0f;
    float m_invHeight = 0.0f;
    int32_t m_aaColumns = 1;  // the fixed grid
    int32_t m_aaRows = 1;
    CVec3 m_topLeft, m_vertical, m_horizontal, m_eye;
    bool m_depthOfField = false;
    float m_focusDistance = 2.0f;
    float m_aperture = 0.01f;
    CMachineBase** m_machineSlot = nullptr;
    CTraceMachine* m_machine = nullptr;  // owned
    CAreaLight m_light;
    float m_ambientBase = 0.1f;
    float m_backFactor = 0.2f;
    float m_frontFactor = 0.12f;
    float m_diffuseScale = 256.0f;
    float m_specularScale = 200.0f;
    float m_specularExponent = 100.0f;

private:
    unsigned char* Pixel(long x, long y) const { return m_bits + y * m_pitch + x * 4; }
    // Sets the progress text; shows it and redraws the image when asked.
    // False when the image could not be taken back after a redraw.
    bool Progress(SString const& text, bool refresh);
    bool Refresh();
    // Whether the surface sampler holds a cell for every texel.
    bool TextureReady() const;
    // The hemisphere light at texel (x, y) into the size x size block there.
    void LightTexels(long x, long y, long size, int32_t samples, int32_t base);
    // The level of the first surface along a camera ray, 0 for a miss.
    int32_t Shade(Ray const& ray);
};

extern CRaytracer gRaytracer;
