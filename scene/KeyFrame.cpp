/*
 * Grows key lists on demand and moves poses and keys between memory and chunks as plain floats.
 * Both chunkers go through WriteMatrix and ReadMatrix, so element order and the handling of
 * non-finite values are the same for a pose and for a key.
 */
#include "scene/KeyFrame.h"

#include "foundation/SArchive.h"
#include "foundation/Trace.h"

#include <cmath>

CKeyFrame* GetKeyFrame(KEYFRAMES& keys, long frame)
{
    if (frame < 0 || frame >= kMaxKeyFrames)
        return nullptr;
    // Frame 5 of an empty list makes six keys, 0 to 5. Growing can move the list's storage, so
    // pointers from earlier calls may no longer hold.
    if (static_cast<size_t>(frame) >= keys.size())
        keys.resize(static_cast<size_t>(frame) + 1);
    return &keys[static_cast<size_t>(frame)];
}

void WriteMatrix(SArchive& ar, CMat4 const& m)
{
    for (float v : m.m)
        ar << v;
}

bool ReadMatrix(SArchive& ar, CMat4& m)
{
    bool finite = true;
    for (float& v : m.m) {
        ar >> v;
        // The loop reads on after a bad element, so that the next matrix still starts at the right
        // place.
        finite = finite && std::isfinite(v);
    }
    if (finite)
        return !ar.Failed();
    // One NaN in a pose would spread to every item below the bone.
    m = CMat4();
    CX_Trace("Key frames: a matrix that is not all numbers read as the identity");
    if (ar.GetFile())
        ar.GetFile()->NoteRepair();
    return false;
}

void CBoneChunker::InternalSaveCore(SFile* file)
{
    SArchive ar(file, SArchive::store);
    WriteMatrix(ar, *m_pose);
}

void CBoneChunker::InternalRestoreCore(SFile* file)
{
    SArchive ar(file, SArchive::load);
    ReadMatrix(ar, *m_pose);
}

void CKeyframeChunker::InternalSaveCore(SFile* file)
{
    SArchive ar(file, SArchive::store);
    ar << int32_t(kKeySize);
    ar << static_cast<int32_t>(m_keys->size());
    for (CKeyFrame const& key : *m_keys)
        WriteMatrix(ar, key);
}

void CKeyframeChunker::InternalRestoreCore(SFile* file)
{
    m_keys->clear();
    SArchive ar(file, SArchive::load);
    int32_t keySize = 0;
    ar >> keySize;
    SASSERT(keySize == kKeySize);
    int32_t count = 0;
    if (!ar.ReadCount(count, kKeySize))
        return;
    // Frames past the last one a bone can hold are dropped; the rest stay.
    int32_t const kept = count > kMaxKeyFrames ? int32_t(kMaxKeyFrames) : count;
    // A count of 12000 keeps 10000 keys and leaves the last 2000 unread.
    if (kept < count) {
        STrace("Key frames: %d keys, the first %ld kept", count, kMaxKeyFrames);
        file->NoteRepair();
    }
    m_keys->resize(static_cast<size_t>(kept));
    for (CKeyFrame& key : *m_keys)
        ReadMatrix(ar, key);
}
