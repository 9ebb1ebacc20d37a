// The Inflate Image dialog's settings the height mesher reads.
#pragma once

class CDialogInflate {
public:
    // Grid spacing of the height mesh, in pixels.
    float m_quadSize = 4.0f;
    // "Mirror to Make Back Faces": close the relief into a pillow.
    bool m_mirror = true;
    // "Pure Quad Mesh": keep border faces four-sided instead of folding them
    // into triangles.
    bool m_pureQuad = false;
};

extern CDialogInflate gDInf;
