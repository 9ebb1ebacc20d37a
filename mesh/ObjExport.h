// The material side of an OBJ export (the MTL library beside the OBJ), and
// the line builder the OBJ writers format their numbers with.
#pragma once

#include "foundation/SString.h"

#include <cstddef>

class CMaterial;
class SStdioFile;

// Opens the MTL library beside the OBJ (objPath with its extension made
// ".mtl"), writes its header and the OBJ's "mtllib" line, and numbers the
// materials from 0. False, writing nothing, when the library cannot be
// opened: the OBJ then goes without material lines.
bool StartOBJMtl(SStdioFile& objFile, SString const& objPath);
// The library StartOBJMtl writes for an OBJ: objPath with its extension
// made ".mtl".
SString OBJMtlPath(SString const& objPath);
// Names the next material "Mat<n>" for the faces that follow ("usemtl") and
// describes it in the library. Nothing while no library is open, so a mesh
// written on its own carries no material lines.
void AddOBJMtl(SStdioFile& objFile, CMaterial const* material);
// The library's line for one texture map: key, a blank, and the image's
// path, relative to the OBJ's folder when it lies inside it. Default maps,
// and images that exist only in memory, write nothing.
void WriteMtlOBJTex(char const* key, SString const& textureName);
// Closes the library. With keep, true when it is in place; without keep
// (the OBJ failed) it is dropped and any old library stays. True when no
// library was open.
bool CloseOBJMtl(bool keep = true);

// One OBJ or MTL line built in place, numbers in the C locale: the export's
// hot path formats millions of numbers and must not allocate for each.
class ObjLineWriter {
public:
    ObjLineWriter& Text(char const* text);
    ObjLineWriter& Char(char c);
    // At most `digits` significant digits, the %g form (as ToString).
    ObjLineWriter& Float(float value, int digits);
    // The shortest text that reads back as the same float, so that no two
    // points merge; a value no float holds goes as 0 (another program could
    // not read the file), and a negated 0 as 0.
    ObjLineWriter& Float(float value);
    // Fixed point with `decimals` decimals (the %.Nf form).
    ObjLineWriter& Fixed(float value, int decimals);
    ObjLineWriter& Long(long value);
    // The line so far, terminated; Clear starts the next one.
    char const* Line();
    void Clear() { m_length = 0; }
    // Room for a face of four corners of two longs and any number.
    static constexpr size_t kCapacity = 256;

private:
    template <class... Args>
    ObjLineWriter& Number(Args... args);

    char m_text[kCapacity];
    size_t m_length = 0;
};
