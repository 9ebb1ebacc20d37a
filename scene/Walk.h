// The built-in walking skeleton: eighteen bones in a 2D side plane, posed
// frame by frame by a walk cycle and two-bone limb solvers. The scene copies
// the joint rotations onto its own bones by name.
//
// In the side plane a position's x (u) is forward and y (v) vertical; an
// angle a stands for the direction (sin a, cos a).
#pragma once

#include "foundation/SString.h"
#include "foundation/Vec.h"

#include <vector>

class Body;

struct Bone {
    Bone() = default;
    virtual ~Bone() = default;
    Bone(Bone const&) = delete;
    Bone& operator=(Bone const&) = delete;

    float localRot = 0.0f;  // about X, relative to the parent bone
    float worldAngle = 0.0f;
    float twist = 0.0f;  // about Y
    CVec3 restPos;
    CVec3 pos;
    CVec3 bindStart;
    CVec3 bindEnd;
    std::vector<Bone*> children;  // not owned
    SString name;
};

// A two-bone limb. The limb owns its two bones.
class BoneIK : public Bone {
public:
    BoneIK();
    ~BoneIK() override;

    // Lengths from the joint positions of a limb hanging from (0, 0): the
    // middle joint at (x0, y0), the end at (x1, y1).
    void Init(float x0, float y0, float x1, float y1);
    // Lengths and rest angles from the bind starts of the two bones and of
    // the bone at the limb's end, over their (y, z) components.
    void InitFromBind(Bone const* end);
    // Puts the limb's root at (u, v) and bends it so that its end reaches
    // toward the end bone's position, as far as the lengths allow.
    void PositionIK(float u, float v, Bone const* end);
    // The angles of the triangle with sides a, b, c, each in the place of
    // its opposite side. Sides that cannot close are solved as the nearest
    // flat triangle, so the result is always finite for finite sides.
    static CVec3 SolveTriangle(float a, float b, float c);

    Bone* upper;
    Bone* lower;
    float upperLength = 0.0f;
    float lowerLength = 0.0f;
    float totalLength = 0.0f;
    float upperOffset = 0.0f;
    float lowerOffset = 0.0f;
};

// The walk cycle's parameters and its frame step. Phases are fractions of
// the cycle.
class BodyAnim {
public:
    explicit BodyAnim(Body* owner);

    // Poses the skeleton at frame t of the cycle.
    void SetFrame(float t);
    // The values for a skeleton bound to scene bones, whose units are far
    // smaller than the built-in heights.
    void UseSceneScale();

    float clock = 0.0f;
    Body* owner;
    float cycleLength = 32.0f;
    float stride = 160.0f;
    float unused4 = 0.46875f;
    float unused5 = 0.25f;
    float footDownPhase = 0.0f;
    float liftOffPhase = 0.1875f;
    float toePhase = 0.25f;
    float torsoPhase = 0.375f;
    float unused10 = 0.4375f;
    float landPhase = 0.46875f;  // also the arms' phase shift
    float flatPhase = 0.65625f;
    float toeSettlePhase = 0.6875f;
    float unused14 = 8.0f;
    float toeLength = 22.0f;
    float torsoBob = 1.0f;
    float footOffset = -5.0f;
    float hipSway = 16.0f;
    float hipTwist;  // pi / 24
    float footLift = -20.0f;

private:
    void PositionFoot(Bone* foot, Bone* toe, float t);
    void PositionTorso(Bone* torso, Bone* head, float t);
    void RotateHip(Bone* hips, float t);
    void RotateArm(BoneIK* limb, Bone* hand, float t, float u, float v, float scale);
    // t wrapped into [0, cycle length).
    float Wrap(float t) const;
};

class Body {
public:
    Body();
    ~Body();
    Body(Body const&) = delete;
    Body& operator=(Body const&) = delete;

    // Local rotation = world angle minus the parent bone's, from the Torso
    // down.
    void UpdateLocalRot();
    // The first bone of that name in creation order, or null.
    Bone* FindBone(SString const& name) const;

    // Binding to a scene: ResetBind gives every bone a placeholder bind
    // (bone i from (0, i, 0) to (0, i + 1, 1)); SetBind takes a scene bone's
    // ends for the first skeleton bone of its name; FinishBind sets the rest
    // positions and limbs from the binds and the walk to scene scale.
    void ResetBind();
    void SetBind(SString const& name, CVec3 const& start, CVec3 const& end);
    void FinishBind();

    BodyAnim* anim;
    Bone* hips;
    Bone* shoulders;
    Bone* torso;
    BoneIK* armR;
    BoneIK* armL;
    BoneIK* legR;
    BoneIK* legL;
    Bone* footR;
    Bone* footL;
    Bone* toeR;
    Bone* toeL;
    Bone* head;
    Bone* handR;
    Bone* handL;
    std::vector<Bone*> bones;  // all eighteen, in creation order

private:
    void AddBoneChild(char const* name, Bone* bone, float height);
    static void SetLocalRot(Bone* bone, float parentWorld);
};

// The skeleton the animation poses; made and owned by CMisc.
extern Body* gBody;
