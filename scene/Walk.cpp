/*
 * Poses a walking skeleton from a frame number. SetFrame places the feet and torso from phase
 * curves, lets PositionIK bend the legs between them, swings the arms by plain angles, then turns
 * world angles into local rotations down the bone tree. The steps share the bones' pos, twist and
 * worldAngle, so later steps read what earlier ones wrote. To fit a scene, call ResetBind, then
 * SetBind for its bones, then FinishBind, which recomputes the limb lengths and rest angles.
 */
#include "scene/Walk.h"

#include <algorithm>
#include <cmath>

Body* gBody = nullptr;

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Eases 0..1 onto 0..1 with zero slope at both ends: 0.25 gives about 0.146 and 0.5 gives 0.5.
float SoftMove(float x)
{
    return 0.5f - 0.5f * std::cos(kPi * x);
}

// A position one bone length from `from` along the angle's direction.
CVec3 Along(CVec3 const& from, float length, float angle)
{
    return CVec3(from.x + length * std::sin(angle), from.y + length * std::cos(angle), from.z);
}

float Clamp1(float x)
{
    return std::min(1.0f, std::max(-1.0f, x));
}

}  // namespace

// ---------------------------------------------------------------------------
// BoneIK

BoneIK::BoneIK() : upper(new Bone), lower(new Bone)
{
}

BoneIK::~BoneIK()
{
    delete upper;
    delete lower;
}

// A leg built with (5, 55) and (0, 100) gets lengths of about 55.2 and 45.3, so it reaches about
// 100.5. The rest offsets are left alone.
void BoneIK::Init(float x0, float y0, float x1, float y1)
{
    upperLength = std::hypot(x0, y0);
    lowerLength = std::hypot(x1 - x0, y1 - y0);
    totalLength = upperLength + lowerLength;
}

void BoneIK::InitFromBind(Bone const* end)
{
    CVec3 const& a = upper->bindStart;
    CVec3 const& b = lower->bindStart;
    CVec3 const& c = end->bindStart;
    // With both differences negated, a bone pointing straight down -y has offset 0. PositionIK
    // subtracts the offsets, so its angles are measured from the bind pose.
    upperOffset = std::atan2(-(b.z - a.z), -(b.y - a.y));
    lowerOffset = std::atan2(-(c.z - b.z), -(c.y - b.y));
    upperLength = std::hypot(b.y - a.y, b.z - a.z);
    lowerLength = std::hypot(c.y - b.y, c.z - b.z);
    totalLength = upperLength + lowerLength;
}

CVec3 BoneIK::SolveTriangle(float a, float b, float c)
{
    // s is the longest side, p and q follow it in cyclic order.
    int longest = 0;
    if (b > a && b >= c)
        longest = 1;
    else if (c > a && c > b)
        longest = 2;
    float const sides[3] = {a, b, c};
    float s = sides[longest];
    float p = sides[(longest + 1) % 3];
    float q = sides[(longest + 2) % 3];

    float angleS;
    float angleP;
    if (s <= 0.0f) {
        // No sides at all: the limit of an equilateral triangle.
        angleS = angleP = kPi / 3.0f;
    } else if (p <= 0.0f || q <= 0.0f) {
        // A side of zero: the other two are equal and meet it square.
        angleS = kPi / 2.0f;
        angleP = p <= 0.0f ? 0.0f : kPi / 2.0f;
    } else {
        // Sides that cannot close (or rounding at full stretch) would put
        // the cosine outside [-1, 1]; the flat triangle is the nearest one.
        angleS = std::acos(Clamp1((p * p + q * q - s * s) / (2.0f * p * q)));
        // p is not the longest side, so its angle is at most a right angle and asin picks the
        // correct one. Sides 3, 4, 5 give s = 5, p = 3, q = 4 and angles of about 90, 36.9 and
        // 53.1 degrees, which go back as x = 36.9, y = 53.1, z = 90.
        angleP = std::asin(Clamp1(p * std::sin(angleS) / s));
    }
    float angleQ = kPi - angleS - angleP;

    float out[3];
    out[longest] = angleS;
    out[(longest + 1) % 3] = angleP;
    out[(longest + 2) % 3] = angleQ;
    return CVec3(out[0], out[1], out[2]);
}

// Reads end->pos but does not write it, so the end bone must be placed first. When the distance is
// out of reach, the limb keeps its direction and the end bone stays where it was.
void BoneIK::PositionIK(float u, float v, Bone const* end)
{
    upper->pos.x = u;
    upper->pos.y = v;
    float du = u - end->pos.x;
    float dv = v - end->pos.y;
    float d = std::hypot(du, dv);
    // A limb folded back on itself still spans the difference of its lengths. Nearer or farther
    // targets are moved just inside the range, so the triangle closes.
    float shortest = std::fabs(lowerLength - upperLength);
    if (d < shortest)
        d = shortest + VERY_SMALL;
    if (d > totalLength)
        d = totalLength - VERY_SMALL;
    float base = std::atan2(du, dv);
    // x is the angle at the root, opposite the lower bone, and z the one at the end, opposite the
    // upper bone. They turn the two bones to opposite sides of the base line: with both lengths
    // and d equal, the angles are base - 60 and base + 60 degrees before the offsets.
    CVec3 angles = SolveTriangle(lowerLength, d, upperLength);
    upper->worldAngle = base - angles.x - upperOffset;
    lower->pos = Along(upper->pos, upperLength, upper->worldAngle);
    lower->worldAngle = base + angles.z - lowerOffset;
}

// ---------------------------------------------------------------------------
// BodyAnim

BodyAnim::BodyAnim(Body* owner_) : owner(owner_), hipTwist(kPi / 24.0f)
{
}

// Replaces lengths and distances only; the cycle length, the phases and the hip twist are ratios,
// times or angles and keep their values.
void BodyAnim::UseSceneScale()
{
    stride = 1.2f;
    unused14 = 0.16f;
    toeLength = 0.5f;
    torsoBob = 0.01f;
    footOffset = -0.55f;
    hipSway = 0.16f;
    footLift = -0.2f;
}

float BodyAnim::Wrap(float t) const
{
    float length = cycleLength;
    if (!(length > 0.0f) || !std::isfinite(t))
        return 0.0f;
    // fmod keeps the sign of t, so with a length of 32, -1 becomes 31. Adding the length to a tiny
    // negative remainder can round up to the length itself, which the last line turns into 0.
    float r = std::fmod(t, length);
    if (r < 0.0f)
        r += length;
    return r >= length ? 0.0f : r;
}

void BodyAnim::SetFrame(float t)
{
    if (!owner)
        return;
    Body& body = *owner;
    // Frames outside the cycle wrap into it, so that every frame poses the
    // same walk.
    t = Wrap(std::trunc(t));
    // The left leg and right arm are not in step with each other by accident of order: the left
    // limbs use t2, half a cycle from t. Frame 33.7 gives t = 1 and t2 = 17.
    float t2 = Wrap(t - cycleLength / 2.0f);

    PositionFoot(body.footR, body.toeR, t);
    PositionFoot(body.footL, body.toeL, t2);
    PositionTorso(body.torso, body.head, t);
    // The shoulders, head and sway below all derive from this twist, so it must be set first.
    RotateHip(body.hips, t);
    body.shoulders->twist = -0.6f * body.hips->twist;
    body.head->twist = 0.5f * body.hips->twist;
    body.head->worldAngle = 0.25f * body.hips->twist;

    float sway = -hipSway * std::sin(body.hips->twist);
    body.legR->PositionIK(body.torso->pos.x + sway, body.torso->pos.y, body.footR);
    body.legL->PositionIK(body.torso->pos.x - sway, body.torso->pos.y, body.footL);

    float dv = body.torso->pos.y - body.torso->restPos.y;
    body.shoulders->pos.x = -sway;
    float shoulderV = dv + body.shoulders->pos.y;
    RotateArm(body.armL, body.handL, t2, 20.0f - body.shoulders->pos.x, shoulderV, 1.0f);
    RotateArm(body.armR, body.handR, t, body.shoulders->pos.x - 20.0f, shoulderV, 0.5f);

    // Must come last, as it reads the world angles of all the steps above.
    body.UpdateLocalRot();
}

void BodyAnim::PositionFoot(Bone* foot, Bone* toe, float t)
{
    float const p = t / cycleLength;
    float const a = footDownPhase;
    float const b = liftOffPhase;
    float const c = toePhase;
    float const d = landPhase;
    float const e = flatPhase;
    float const f = toeSettlePhase;
    float const T = toeLength;
    float const A = -kPi / 3.0f;
    float const B = kPi / 12.0f;

    // Ground progress g (1 at lift-off, 0 at landing) and height h.
    float g;
    float h = 0.0f;
    // On the ground g grows linearly, and both branches agree where p wraps from 1 to 0. With the
    // default phases it goes from 0 at 0.46875 through 1 at the wrap to about 1.353 at 0.1875.
    if (p >= d) {
        g = (p - d) / (a + 1.0f - d);
    } else if (p <= b) {
        g = (p + 1.0f - d) / (a + 1.0f - d);
    } else {
        // s runs from 1 at lift-off to 0 at landing. The last factor of g is its ground value at
        // lift-off, so the foot does not jump. The height is zero at both ends and peaks at a
        // quarter of footLift.
        float s = 1.0f - (p - b) / (d - b);
        g = (SoftMove(s) + s * s * s) * 0.5f * (b + 1.0f - d) / (a + 1.0f - d);
        h = (1.0f - s) * s * footLift;
    }
    float x0 = static_cast<float>(static_cast<double>(stride) * (0.65 - static_cast<double>(g))) + footOffset;

    CVec3 footPos;
    CVec3 toePos;
    float phi;
    // While the toe is planted, the foot turns about it and is derived from the toe. The cubic
    // holds it nearly flat at first: halfway, the angle is only an eighth of -60 degrees.
    if (p < b) {
        toePos = CVec3(x0 + T, h, 0.0f);
        float k = p / b;
        phi = k * k * k * A;
        footPos = CVec3(toePos.x - std::cos(phi) * T, toePos.y + std::sin(phi) * T, 0.0f);
    } else if (p < d) {
        float s = SoftMove((p - b) / (d - b));
        phi = (1.0f - s) * A + s * B;
        // Starts where the planted phase left the foot, at angle A, and fades that offset out so
        // that landing meets (x0, h).
        footPos = CVec3(x0 + (T - std::cos(A) * T) * (1.0f - s), h + T * std::sin(A) * (1.0f - s), 0.0f);
        toePos = CVec3(footPos.x + std::cos(phi) * T, footPos.y - std::sin(phi) * T, 0.0f);
    } else if (p < e) {
        footPos = CVec3(x0, h, 0.0f);
        float k = (e - p) / (e - d);
        phi = k * k * k * B;
        toePos = CVec3(footPos.x + std::cos(phi) * T, h - std::sin(phi) * T, 0.0f);
    } else {
        footPos = CVec3(x0, h, 0.0f);
        toePos = CVec3(x0 + T, h, 0.0f);
        phi = 0.0f;
    }

    // The pieces join: 0 at b, phi at c, phi + B at d, and back to 0 at f.
    float toeAngle = 0.0f;
    if (p < b) {
        toeAngle = 0.0f;
    } else if (p < c) {
        toeAngle = (p - b) / (c - b) * phi;
    } else if (p < d) {
        float q = (p - c) / (d - c);
        toeAngle = q * q * q * q * B + phi;
    } else if (p < f) {
        float q = (f - p) / (f - d);
        toeAngle = phi * q + q * q * q * q * B;
    }

    foot->worldAngle = phi;
    toe->worldAngle = toeAngle;
    foot->pos.x = -footPos.x;
    foot->pos.y = foot->bindStart.y - footPos.y;
    toe->pos.x = toePos.x;
    toe->pos.y = toePos.y + foot->bindEnd.y;
}

void BodyAnim::PositionTorso(Bone* torso, Bone* head, float t)
{
    // The factor 4 pi gives two bobs per cycle, one for each step; at torsoPhase the cosine is 1
    // and y is at its least.
    float x = (t / cycleLength - torsoPhase) * 4.0f * kPi;
    torso->pos.y = torso->restPos.y - std::cos(x) * torsoBob;
    head->pos.y = head->restPos.y - std::cos(x) * torsoBob;
    torso->pos.x = head->pos.x = torso->restPos.x + std::sin(x) * torsoBob;
}

void BodyAnim::RotateHip(Bone* hips, float t)
{
    hips->twist = std::cos(2.0f * kPi * t / cycleLength) * hipTwist;
}

void BodyAnim::RotateArm(BoneIK* limb, Bone* hand, float t, float u, float v, float scale)
{
    // One added turn is enough, as t is already wrapped. The swing takes 0.6 of the cycle one way
    // and 0.4 back, with s = 1 where the halves meet.
    float p = t / cycleLength - landPhase;
    if (p < 0.0f)
        p += 1.0f;
    float s = p < 0.6f ? SoftMove(p / 0.6f) : SoftMove((1.0f - p) / 0.39999998f);
    Bone* upper = limb->upper;
    Bone* lower = limb->lower;
    upper->pos.x = u;
    upper->pos.y = v;
    upper->worldAngle = (s * kPi / 6.0f - (1.0f - s) * kPi / 6.0f) * scale;
    lower->worldAngle = (s * kPi / 3.0f - (1.0f - s) * kPi / 8.0f) * scale;
    hand->worldAngle = (std::sin(2.0f * kPi * (p - 0.5f)) * kPi / 3.0f + lower->worldAngle) * scale * 0.5f;
    lower->pos = Along(upper->pos, limb->upperLength, upper->worldAngle);
    hand->pos = Along(lower->pos, limb->lowerLength, lower->worldAngle);
}

// ---------------------------------------------------------------------------
// Body

Body::Body()
    : anim(nullptr),
      hips(new Bone),
      shoulders(new Bone),
      torso(new Bone),
      armR(new BoneIK),
      armL(new BoneIK),
      legR(new BoneIK),
      legL(new BoneIK),
      footR(new Bone),
      footL(new Bone),
      toeR(new Bone),
      toeL(new Bone),
      head(new Bone),
      handR(new Bone),
      handL(new Bone)
{
    anim = new BodyAnim(this);

    // The order of these calls fixes each bone's index in ResetBind and which bone FindBone
    // returns first.
    AddBoneChild("ArmLT", armL->upper, 0.0f);
    AddBoneChild("ArmLB", armL->lower, 0.0f);
    AddBoneChild("HandL", handL, 0.0f);
    AddBoneChild("LegLT", legL->upper, 0.0f);
    AddBoneChild("LegLB", legL->lower, 0.0f);
    AddBoneChild("FootL", footL, 0.0f);
    AddBoneChild("ToeL", toeL, 0.0f);
    AddBoneChild("Hips", hips, 100.0f);
    AddBoneChild("Shoulders", shoulders, 165.0f);
    AddBoneChild("Torso", torso, 100.0f);
    AddBoneChild("Head", head, 200.0f);
    AddBoneChild("LegRT", legR->upper, 0.0f);
    AddBoneChild("LegRB", legR->lower, 0.0f);
    AddBoneChild("FootR", footR, 0.0f);
    AddBoneChild("ToeR", toeR, 0.0f);
    AddBoneChild("ArmRT", armR->upper, 0.0f);
    AddBoneChild("ArmRB", armR->lower, 0.0f);
    AddBoneChild("HandR", handR, 0.0f);

    // The hierarchy the local rotations are measured in.
    torso->children = {hips, shoulders, head};
    hips->children = {legR->upper, legL->upper};
    shoulders->children = {armR->upper, armL->upper};
    for (BoneIK* limb : {armR, armL, legR, legL})
        limb->upper->children = {limb->lower};
    legR->lower->children = {footR};
    legL->lower->children = {footL};
    footR->children = {toeR};
    footL->children = {toeL};
    armR->lower->children = {handR};
    armL->lower->children = {handL};

    legR->Init(5.0f, 55.0f, 0.0f, 100.0f);
    legL->Init(5.0f, 55.0f, 0.0f, 100.0f);
    armR->Init(-12.0f, 38.0f, -23.0f, 65.0f);
    armL->Init(-12.0f, 38.0f, -23.0f, 65.0f);
}

Body::~Body()
{
    delete anim;
    // The limbs own their own two bones.
    for (Bone* bone : {hips, shoulders, torso, footR, footL, toeR, toeL, head, handR, handL})
        delete bone;
    for (BoneIK* limb : {armR, armL, legR, legL})
        delete limb;
}

// Registers the bone in the list but links no parent; the constructor sets children itself. A
// height of 100 is stored as y = -100.
void Body::AddBoneChild(char const* name, Bone* bone, float height)
{
    bone->name = name;
    bone->pos.x = 0.0f;
    bone->restPos.y = bone->pos.y = -height;
    bones.push_back(bone);
}

// The children must form a tree, or the recursion would not end. World angles 0.3 and 0.5 in
// parent and child give the child a local 0.2.
void Body::SetLocalRot(Bone* bone, float parentWorld)
{
    bone->localRot = bone->worldAngle - parentWorld;
    for (Bone* child : bone->children)
        SetLocalRot(child, bone->worldAngle);
}

void Body::UpdateLocalRot()
{
    SetLocalRot(torso, 0.0f);
}

Bone* Body::FindBone(SString const& name) const
{
    for (Bone* bone : bones) {
        if (bone->name == name)
            return bone;
    }
    return nullptr;
}

// Each limb's two bones and its end bone are consecutive in the list, so a limb without scene
// binds still gets lengths of 1 rather than 0.
void Body::ResetBind()
{
    for (size_t i = 0; i < bones.size(); ++i) {
        float fi = static_cast<float>(i);
        bones[i]->bindStart = CVec3(0.0f, fi, 0.0f);
        bones[i]->bindEnd = CVec3(0.0f, fi + 1.0f, 1.0f);
    }
}

// A name with no matching bone is ignored, so scenes may pass all their bones.
void Body::SetBind(SString const& name, CVec3 const& start, CVec3 const& end)
{
    if (Bone* bone = FindBone(name)) {
        bone->bindStart = start;
        bone->bindEnd = end;
    }
}

// Call after the last SetBind, since lengths and offsets are computed here once and later binds
// would not reach them.
void Body::FinishBind()
{
    for (Bone* bone : {footR, footL, torso, hips})
        bone->restPos = bone->bindStart;
    legR->InitFromBind(footR);
    legL->InitFromBind(footL);
    armR->InitFromBind(handR);
    armL->InitFromBind(handL);
    anim->UseSceneScale();
}
