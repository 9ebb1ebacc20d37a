// The texture store: every texture map of every material is a slot here, so
// items naming the same image file share one texture.
#pragma once

#include "foundation/SArray.h"
#include "foundation/SString.h"
#include "foundation/WinGeometry.h"
#include "render/BitmapFile.h"

#include <vector>

class SGLTexture;

// The slot value that stands for no image.
constexpr long INVALID_IMAGE = -1;

// Slot names: a file's name clipped to the working root and lower-cased; a
// name starting with '?' is an image that exists only in memory (a painted
// copy not yet saved); a name starting with '!' is never loaded.
class CImageSet {
public:
    static constexpr long kMaxImages = 100;

    CImageSet() = default;
    ~CImageSet();
    CImageSet(CImageSet const&) = delete;
    CImageSet& operator=(CImageSet const&) = delete;

    // The slot of the named image, loaded now (or reloaded when the name is
    // known); the fallback's slot when it cannot be loaded; slot 0 when the
    // fallback fails too.
    long CndLoad(char const* name, char const* fallback);
    // CndLoad without the fallback: INVALID_IMAGE when the image was not
    // read (or the store is full).
    long TryLoad(char const* name);
    // Why the name asked of the last CndLoad or ReLoad (not its fallback)
    // was not read; NONE when it was, or when it was served without reading.
    SImageReadFailure const& LastFailure() const { return m_lastFailure; }
    // TryLoad of a file the user chose; when it cannot be read the user is
    // told why, and that the `what` ("map") was left as it was, and the
    // answer is INVALID_IMAGE.
    long LoadChosen(char const* path, char const* what);
    // As CndLoad, but a known name gives its slot without reading the file.
    long LazyCndLoad(char const* name, char const* fallback);
    // Reads the file of a known name into its slot again. A file that cannot
    // be read leaves the slot's image as it was, for every map that shows it.
    long ReLoad(char const* name, char const* fallback);
    // The slot to use when name could not be loaded: the fallback's, tried
    // once; slot 0 when that fails as well.
    long FailSafeImage(char const* name, char const* fallback);
    // A paintable, single-level copy of a slot's image, as the store holds
    // it, in a new slot named "?<n>,Clone?<source name>.BMP". INVALID_IMAGE
    // when the store is full or the slot holds no image.
    long Clone(long slot);

    // Bump textures are never made, so these only keep the slots tidy.
    SGLTexture* GetBump(long slot);
    void FreeBump(long slot);

    // The texture of a known name, else null.
    SGLTexture* Lookup(char const* name) const;

    // Lower-cases the name and removes the working root and its separator
    // from its start.
    static SString ClipFileName(char const* name);
    static void ClipFileName(char const* text, SString& name);

    // -- a document's maps ---------------------------------------------------
    // A document and its maps travel together. While a document is read,
    // its materials load their maps through LoadDocumentMap: a map whose
    // file is not at its stored path is looked for under its own name in
    // the document's folder, and those found nowhere are noted. A map whose
    // file lies in the document's folder belongs to the document, as a
    // painted copy does; a save into another folder carries such maps to it.
    void BeginDocument(char const* documentPath);
    void EndDocument();
    long LoadDocumentMap(char const* name, char const* fallback);
    // The stored names of the maps not found since BeginDocument, each once.
    std::vector<SString> const& MissingDocumentMaps() const { return m_missingMaps; }
    // The files of the maps found but not read since BeginDocument, each once
    // with the reader's reason.
    std::vector<SUnreadImage> const& UnreadDocumentMaps() const { return m_unreadMaps; }
    bool IsDocumentMap(long slot) const { return InUse(slot) && m_documentMaps[slot]; }
    void SetDocumentMap(long slot, bool on);

    // One document map to carry beside a document saved elsewhere.
    struct SMapCopy {
        long slot;
        SString from;      // its file, or empty when that is gone
        SString to;        // where it goes
        bool write;        // false when a file there holds it already
        bool replaces;     // a file of another content is there
    };
    // The maps among slots that belong to a document but lie outside the
    // folder of documentPath, each with its place beside that document
    // under its own name (numbered when another map takes the name).
    std::vector<SMapCopy> PlanDocumentMaps(char const* documentPath, std::vector<long> const& slots) const;
    // Writes each map to its place (its file's bytes, or the image when
    // the file is gone) and names its slot by it. False when one could not
    // be written; that slot keeps its name.
    bool CopyDocumentMaps(std::vector<SMapCopy> const& copies);
    // Names a slot in use by a file it now lives in.
    void Rename(long slot, SString const& path);
    // The slot's image no longer holds what its file holds: it is named as
    // unsaved ("?" in front), so the next save writes it, and its file's
    // name no longer leads to it, so loading that file reads the file.
    void MarkChanged(long slot);
    // The slot holding the texture; INVALID_IMAGE for one the store does not.
    long SlotOf(SGLTexture const* texture) const;

    long GetCount() const { return m_count; }
    bool IsFull() const { return m_count >= kMaxImages; }
    // Null for an empty slot or one outside the store.
    SGLTexture* GetTexture(long slot) const;
    // Empty for a slot outside the store.
    SString GetName(long slot) const;
    // Renames a slot in use (painting marks it '?', saving names its file).
    void SetName(long slot, SString const& name);
    CSize GetSize(long slot) const;

private:
    // The file's name and its clipped name no longer lead to the slot.
    void Unindex(long slot, SString const& file);
    bool InUse(long slot) const { return slot >= 0 && slot < m_count; }
    static bool IsDefaultMap(SString const& name);
    // Reads an image file into a new texture; null when it cannot be read.
    static SGLTexture* LoadFile(char const* name, unsigned mipLevels, CSize& size, SImageReadFailure* why = nullptr);
    void ReleaseSlot(long slot);
    // ReLoad without the fallback.
    long TryReLoad(char const* name);

    SGLTexture* m_textures[kMaxImages] = {};
    SGLTexture* m_bumps[kMaxImages] = {};
    SString m_names[kMaxImages];
    CSize m_sizes[kMaxImages] = {};
    long m_count = 0;
    SMap<SString, char const*, long, long> m_index;
    // Set while a fallback is being loaded: a failure then ends in slot 0.
    bool m_inFallback = false;
    SImageReadFailure m_lastFailure;
    bool m_documentMaps[kMaxImages] = {};
    // The folder of the document being read (empty when none is), and the
    // maps it names that were not found.
    SString m_documentFolder;
    std::vector<SString> m_missingMaps;
    std::vector<SUnreadImage> m_unreadMaps;
};

extern CImageSet g_imageset;
// Numbers the clone names; grows by one per clone.
extern long g_tex_counter;

// Fills the 54-byte header of a 24-bit BMP of that size.
void IInitBmpHeader(unsigned char* header, long width, long height);
// Writes level 0 of the texture as a 24-bit BMP (alpha dropped). True only
// when the file was opened and every byte written.
bool ISaveTextureToFile(char const* path, SGLTexture* texture);
