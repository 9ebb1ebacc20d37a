// The paint box's bakes: rays from the bake item's surface against other
// items, their answers written as grey levels into the locked target.
#include "mesh/ImagePaintBox.h"

#include "app/Misc.h"
#include "app/MorvaApp.h"
#include "foundation/Trace.h"
#include "gui/GUIRectManager.h"
#include "mesh/Brush.h"
#include "mesh/EditQMesh.h"
#include "render/FramePasses.h"
#include "scene/EditItem.h"
#include "scene/MorvaPrimBase.h"
#include "scene/ObjProperties.h"
#include "scene/Scene.h"
#include "solid/ApplyMachine.h"
#include "solid/Raytracer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace {

// Rays a shadow texel averages.
constexpr int kShadowRays = 4;
// The jitter of a shadow ray: (q mod 11 - 5) steps of 0.2 on each axis of
// the normal, so -1.0 to 1.0.
constexpr uint32_t kJitterSteps = 11;
constexpr int kJitterCentre = 5;
constexpr float kJitterStep = 0.2f;

// The apply pass's settings, set before each run; the texel callback has no
// other way to reach them.
float s_norm_mult = 1.0f;
float s_morva_displacement = 1.0f;
float s_imorva_displacement = 1.0f;
long s_imax = 0;

// The bake item's displacement, which is both the rays' length and the
// divisor of their answers: false, with the reason traced, when it cannot be.
bool BakeDisplacement(CEditItem const* item, float* d)
{
    *d = item->GetProperties().GetOPF(OPF_DISPLACEMENT);
    if (std::isfinite(*d) && *d > 0.0f)
        return true;
    CX_Trace("PaintBox: a bake needs a positive Morva Displacement (it is %g): nothing was baked", double(*d));
    return false;
}

// The shadow pass's texel step for the quad mesh's sweep.
void ShadowUVPoint(CPoint const& texel, CVec3 const& position, CVec3 const& normal)
{
    if (gpPaintBox)
        gpPaintBox->ShadowPoint(texel, position, normal);
}

} // namespace

void DoUVPoint(CPoint const& texel, CVec3 const& position, CVec3 const& normal)
{
    if (gpPaintBox)
        gpPaintBox->DoUVPoint(texel, position, normal);
}

// ---------------------------------------------------------------------------
// The commands

void CImagePaintBox::ApplyChildren(bool add)
{
    CScene* scene = CScene::Get();
    bakeItem = scene ? scene->SelectedItem() : nullptr;
    addFlag = add;
    RunBake(nullptr, &CImagePaintBox::RunApplyMachine);
}

void CImagePaintBox::ApplyItems(CEditItem* child, bool add)
{
    CScene* scene = CScene::Get();
    bakeItem = scene ? scene->SelectedItem() : nullptr;
    addFlag = add;
    RunBake(child, &CImagePaintBox::RunApplyMachine);
}

void CImagePaintBox::ShadowChildren()
{
    CScene* scene = CScene::Get();
    bakeItem = scene ? scene->SelectedItem() : nullptr;
    RunBake(nullptr, &CImagePaintBox::RunShadowMachine);
}

void CImagePaintBox::AmbientOcclusion()
{
    // The same rays answer both.
    ShadowChildren();
}

void CImagePaintBox::ApplyChild(CEditItem* item)
{
    if (SCHECK(applyMachine != nullptr))
        applyMachine->AddItem(item);
}

void CImagePaintBox::RunBake(CEditItem* child, void (CImagePaintBox::*pass)())
{
    float d;
    if (!bakeItem || !BakeDisplacement(bakeItem, &d) || !LockTarget())
        return;
    g_NUM_INTERSECTIONS = 0;
    g_NUM_CELLS = 0;
    g_NUM_DUPLICATES = 0;
    std::unique_ptr<CApplyMachine> machine(new CApplyMachine);
    applyMachine = machine.get();
    if (gpMisc && !child) {
        gpMisc->ApplySelectedChildren();
    } else if (gpMisc) {
        // The collection reads the selection: the child's, for the time of it.
        CScene* scene = CScene::Get();
        scene->Select(child);
        gpMisc->ApplySelected();
        scene->Select(bakeItem);
    }
    applyMachine->PrepareForRayIntersection();
    (this->*pass)();
    UnlockTarget();
    applyMachine = nullptr;
}

// ---------------------------------------------------------------------------
// The apply pass

void CImagePaintBox::RunApplyMachine()
{
    s_norm_mult = addFlag ? 1.0f : -1.0f;
    s_morva_displacement = bakeItem->GetProperties().GetOPF(OPF_DISPLACEMENT);
    s_imorva_displacement = s_norm_mult / s_morva_displacement;
    applyMachine->SetRayLength(s_morva_displacement);
    s_imax = width * height * 4;

    CPoint size(width, height);
    bakeItem->BeginIterateUVPoints(size, ::DoUVPoint);
    CPoint texel;
    CVec3 position, normal;
    while (bakeItem->IterateUVPoints(texel, position, normal))
        DoUVPoint(texel, position, normal);
}

void CImagePaintBox::DoUVPoint(CPoint const& texel, CVec3 const& position, CVec3 const& normal)
{
    if (!applyMachine || !bits)
        return;
    CRay const ray(position, normal * s_norm_mult);
    float t = 0.0f;
    if (!applyMachine->ForwardRayTrace(ray, &t))
        return;
    unsigned char const g = ClampToByte((t * s_imorva_displacement + 0.5f) * 255.0f);
    long const offset = long(texel.y) * pitch + long(texel.x) * 4;
    if (texel.x < 0 || texel.y < 0 || texel.x >= width || offset >= s_imax)
        return;
    unsigned char* p = bits + offset;
    if (addFlag ? g > p[0] : g < p[0])
        p[0] = p[1] = p[2] = p[3] = g;
}

// ---------------------------------------------------------------------------
// The shadow pass

void CImagePaintBox::RunShadowMachine()
{
    if (!SCHECK(applyMachine != nullptr))
        return;
    applyMachine->SetRayLength(bakeItem->GetProperties().GetOPF(OPF_DISPLACEMENT));
    CPoint size(width, height);
    // A quad mesh has no UV lookup: its faces' sweep visits the texels they
    // cover, as in the apply pass.
    if (auto* mesh = dynamic_cast<CEditQMesh*>(bakeItem)) {
        mesh->BeginIterateUVPoints(size, ShadowUVPoint);
        return;
    }
    CMorvaPrimBase const* prim = bakeItem->GetMorvaPrim();
    if (!prim)
        return;
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x) {
            CVec3 position, normal;
            CVec2 const uv(float(x) / float(width), float(y) / float(height));
            if (prim->LookupFromUVMorva(uv, &position, &normal, false))
                ShadowPoint(CPoint(x, y), position, normal);
        }
}

void CImagePaintBox::ShadowPoint(CPoint const& texel, CVec3 const& position, CVec3 const& normal)
{
    if (!applyMachine || !bits || texel.x < 0 || texel.y < 0 || texel.x >= width || texel.y >= height)
        return;
    float const d = applyMachine->GetRayLength();
    int sum = 0;
    for (int i = 0; i < kShadowRays; ++i) {
        float jitter[3];
        for (float& j : jitter)
            j = float(int(BrushRandom() % kJitterSteps) - kJitterCentre) * kJitterStep;
        CVec3 direction = Normalised(normal + CVec3(jitter[0], jitter[1], jitter[2]));
        // The jitter can cancel the normal; such a ray goes along it.
        if (direction == CVec3())
            direction = Normalised(normal);
        float t = 0.0f;
        sum += applyMachine->ForwardRayTrace(CRay(position, direction), &t) ? ClampToByte(t / d * 255.0f) : 255;
    }
    unsigned char* p = bits + long(texel.y) * pitch + long(texel.x) * 4;
    p[0] = p[1] = p[2] = p[3] = static_cast<unsigned char>(std::min(sum / kShadowRays, 255));
}

// ---------------------------------------------------------------------------
// The ray tracer

void CImagePaintBox::RayTrace()
{
    bool const locked = LockTarget();
    RunRayTraceMachine();
    if (locked)
        UnlockTarget();
}

void CImagePaintBox::RunRayTraceMachine()
{
    gRaytracer.SetupDialog();
}

unsigned char* CImagePaintBox::RefreshImage()
{
    UnlockTarget();
    if (pTheApp)
        pTheApp->RenderAuto("Refresh");
    DirtyGui(kPassAll);
    return LockTarget() ? bits : nullptr;
}
