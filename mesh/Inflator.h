// Image inflation: a 24-bit image becomes a quad mesh. Relief makes the
// intensity a height field; Auto outlines the white area and blows it up
// into a rounded (Smooth) or chamfered surface. The height field is meshed,
// passed through a temporary OBJ file and imported as a new quad mesh.
#pragma once

#include "foundation/SString.h"
#include "mesh/DialogInflate.h"
#include "mesh/RegionLoops.h"
#include "render/BitmapFile.h"
#include "render/Image.h"
#include "solid/SolidMesh.h"

#include <vector>

class CInflator {
public:
    virtual ~CInflator() = default;
    // A new inflator over the Inflate Image settings; the caller deletes it.
    static CInflator* Factory();
    // Runs the whole inflation on this thread: 0 when a model was imported.
    virtual long Run() = 0;
    // Why the image gave no pixels, when the run found none.
    virtual SImageReadFailure const& ImageFailure() const = 0;
};

// ----------------------------------------------------------------------------
class CSmoothInflator : public CInflator {
public:
    // The run's outcome.
    enum : long {
        RESULT_RUNNING = 1,
        RESULT_DONE = 0,
        // The image could not be read.
        RESULT_NO_IMAGE = -1,
        // A height field was made but no model came of it: it meshed to
        // nothing, or the temporary file or its import failed.
        RESULT_NO_MODEL = -2,
    };

    // Takes the settings of gDInf, bounded.
    CSmoothInflator();

    long Run() override;
    SImageReadFailure const& ImageFailure() const override { return m_imageFailure; }

    // The stages, in the order Run takes them.
    void RunInternal();
    void LoadImages(SString const& path);
    void PrepareFixedData();
    void MakeNorms();
    void MakeHeight();
    void ChamferHeight();
    // Steps of the height relaxation towards the normals; stops early once
    // the largest change is small on a step where the shown percentage moves.
    void RelaxZ(long steps);
    // Meshes the current height image and imports it through a temporary OBJ
    // file, removed afterwards; the result code.
    long ImportMesh();

    // Utilities no stage calls.
    void SmoothSpans(long n);
    void SmoothArcs(long n);
    // Two cross-smoothing passes between the height images; the ring advances.
    void SmoothZVelocity();
    // The previous height image := the current one.
    void FreezeZVelocity();
    // The normals tilted by the micro image, cleared outside the region.
    void MicroTiltNorm();
    // The normals averaged with their eight neighbours.
    void SoftenNorm();
    // What a progress display would run: RunInternal of the inflator given.
    static void InflateProcessProc(void* inflator);

    CInflateSettings const& Settings() const { return m_settings; }
    long Result() const { return m_result; }
    long TotalSteps() const { return m_totalSteps; }
    long StepCounter() const { return m_stepCounter; }
    SString const& Stem() const { return m_stem; }
    SString const& ProgressText() const { return m_progressText; }
    long CurrentIndex() const { return m_current; }
    CImageF const& CurrentHeight() const { return m_height[m_current]; }
    CImageF const& Height(long i) const { return m_height[i]; }
    CImageF const& Region() const { return m_region; }
    CImageF const& Normals() const { return m_normals; }
    CImageF const& EdgeNormals() const { return m_edgeNormals; }
    CImageF const& Micro() const { return m_micro; }
    CImageF const& Macro() const { return m_macro; }
    CImageRGB const& Source() const { return m_source; }
    CImageRGB const& Detail(long i) const { return m_detail[i]; }
    std::vector<CArc> const& Loops() const { return m_loops; }
    nsSolid::CMesh const& Mesh() const { return m_mesh; }

private:
    // Loads stem + suffix into scratch; false when it is missing or not the
    // source's size.
    bool LoadSideFile(char const* suffix, CImageRGB& scratch) const;
    CImageF& Next() { return m_height[(m_current + 1) % 3]; }
    CImageF& Previous() { return m_height[(m_current + 2) % 3]; }

    CInflateSettings m_settings;
    long m_result = RESULT_RUNNING;
    long m_totalSteps = 0;
    long m_stepCounter = 0;
    SString m_stem;
    SString m_progressText;
    nsSolid::CMesh m_mesh;
    CImageRGB m_source;
    SImageReadFailure m_imageFailure;
    // Only the first receives a file (stem + "D.BMP").
    CImageRGB m_detail[5];
    std::vector<CArc> m_loops;
    long m_current = 0;
    CImageFN<1> m_region;      // 1 inside (white), 0 outside
    CImageFN<1> m_boundary;    // 1 on both pixels of every region change
    CImageFN<1> m_chamfer;     // distance from the region boundary
    CImageFN<1> m_micro;
    CImageFN<1> m_macro;
    CImageFN<1> m_height[3];   // the relaxation ring
    CImageFN<8> m_spans;
    CImageFN<4> m_arcs;
    CImageFN<4> m_arcsCopy;
    CImageFN<3> m_normals;     // what the relaxation steers to
    CImageFN<3> m_arcNormals;
    CImageFN<3> m_tiltNormals;
    CImageFN<3> m_edgeInput;   // stem + "VN.BMP" as vectors
    CImageFN<3> m_edgeNormals; // the edge input spread along the loops
};
