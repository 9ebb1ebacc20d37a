/*
 * Turns an image into a height field and imports that as a quad mesh. Run first has RunInternal
 * load the source with its optional side files and fill the height images, by plain intensity, by
 * chamfer or by relaxation, and then ImportMesh meshes the image at m_current. The three height
 * images form a ring in which m_current marks the newest, and the steps around it must keep that
 * index right. The automatic modes work from images derived from the region, so PrepareFixedData
 * has to run before them.
 */
#include "mesh/Inflator.h"

#include "app/Misc.h"
#include "foundation/Trace.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

// Steps counted for loading and preparing, before the relaxation's own.
constexpr float kSetupSteps = 20.0f;
constexpr long kLoadedStep = 5;
constexpr long kPreparedStep = 10;
// Smoothing passes over the spans and over the arcs.
constexpr int kSmoothPasses = 3;
// The relaxation may stop once the largest change, in per cent, is below
// this after more than kMinRelaxSteps steps.
constexpr float kConvergedError = 0.5f;
constexpr long kMinRelaxSteps = 10;
// Errors from this many per cent on are shown without decimals.
constexpr float kCoarseError = 10.0f;
// The extension the stem drops: ".bmp" or ".jpg".
constexpr size_t kExtensionLength = 4;
// Temporary OBJ files: a unique name in the temporary folder.
char const kTempPattern[] = "morva-inflate-XXXXXX.obj";
// Must equal the length of ".obj" in the pattern, since mkstemps expects the six X's directly
// before a suffix of this length.
constexpr int kTempSuffixLength = 4;
// The mesh's undo step, as the Model menu names the command.
char const kUndoLabel[] = "Inflate Image";

// A new empty file of a unique name in the temporary folder; empty when none
// could be made.
std::string MakeTempFile()
{
    std::error_code error;
    // The overload with an error code reports failure through it instead of throwing, which lets
    // the fallback folder take over.
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error)
        folder = "/tmp";
    std::string path = (folder / kTempPattern).string();
    // Replaces the X's inside path itself and creates the file, so the name is already taken when
    // it is returned.
    int const fd = mkstemps(path.data(), kTempSuffixLength);
    if (fd < 0)
        return std::string();
    // Only the name is needed from here on; the file stays on disk until the caller removes it.
    close(fd);
    return path;
}

} // namespace

CInflator* CInflator::Factory()
{
    return new CSmoothInflator;
}

// ---------------------------------------------------------------------------
// CSmoothInflator

CSmoothInflator::CSmoothInflator() : m_settings(gDInf.Bounded()) {}

long CSmoothInflator::Run()
{
    CX_Trace("Inflate: \"%s\" (%s)", m_settings.m_imagePath.c_str(),
             m_settings.m_mode == INFLATE_AUTO ? "Auto" : "Relief");
    m_result = RESULT_RUNNING;
    RunInternal();
    // Only a finished height field is meshed; a failed image load keeps its own result code.
    if (m_result == RESULT_DONE)
        m_result = ImportMesh();
    return m_result;
}

void CSmoothInflator::RunInternal()
{
    // With 200 steps the total is 220, and a full smooth run counts from 10 up to 210.
    m_totalSteps = static_cast<long>(kSetupSteps + m_settings.m_steps);
    LoadImages(m_settings.m_imagePath);
    if (!m_source.HasPixels()) {
        m_result = RESULT_NO_IMAGE;
        return;
    }
    m_stepCounter = kLoadedStep;
    bool const automatic = m_settings.m_mode == INFLATE_AUTO;
    if (automatic)
        PrepareFixedData();
    m_stepCounter = kPreparedStep;
    if (!automatic) {
        Col2F(m_height[m_current], m_source);
        // Scaling by the width ties relief depth to image size: a width of 200 and a scale of 0.1
        // multiply the heights by 20.
        Mult(m_height[m_current], static_cast<float>(m_source.Width()) * m_settings.m_meshScaleZ);
        m_result = RESULT_DONE;
    } else if (m_settings.m_smooth) {
        MakeNorms();
        MakeHeight();
        m_result = RESULT_DONE;
        // Truncated, so 25 steps give two runs of 12.
        long const steps = static_cast<long>(m_settings.m_steps * 0.5f);
        RelaxZ(steps);
        // Makes the previous image equal to the current one, so the second run starts without the
        // motion left by the first.
        Copy(Previous(), m_height[m_current]);
        RelaxZ(steps);
    } else {
        ChamferHeight();
        m_result = RESULT_DONE;
    }
}

void CSmoothInflator::LoadImages(SString const& path)
{
    m_source.LoadFile(path.c_str(), &m_imageFailure);
    std::string const p = path.str();
    // "face.bmp" gives the stem "face", which leads to side files such as "faceVN.BMP"; a path
    // under four characters gives an empty stem.
    m_stem = p.size() < kExtensionLength ? SString() : SString(p.substr(0, p.size() - kExtensionLength).c_str());
    if (!m_source.HasPixels()) {
        CX_Trace("Inflate: cannot read the image \"%s\"", path.c_str());
        return;
    }
    // One buffer serves three side files in turn; a file that does not load leaves its target
    // image untouched.
    CImageRGB scratch;
    if (LoadSideFile("VN.BMP", scratch))
        Col2Vec(m_edgeInput, scratch);
    if (LoadSideFile("Micro.BMP", scratch))
        Col2F(m_micro, scratch);
    if (LoadSideFile("Macro.BMP", scratch))
        Col2F(m_macro, scratch);
    LoadSideFile("D.BMP", m_detail[0]);
}

bool CSmoothInflator::LoadSideFile(char const* suffix, CImageRGB& scratch) const
{
    SString const path = m_stem + suffix;
    scratch.Free();
    if (!scratch.LoadFile(path.c_str()))
        return false;
    // Side files mark pixels of the source: another size would mark others.
    if (!scratch.SameSize(m_source)) {
        CX_Trace("Inflate: \"%s\" is not the image's size; left out", path.c_str());
        scratch.Free();
        return false;
    }
    return true;
}

void CSmoothInflator::PrepareFixedData()
{
    // The region comes first because the loops, boundary, chamfer and spans are all built from it,
    // and the smoothing passes read the chamfer too.
    MakeRegionsV(m_region, m_source);
    BuildLoopSet(m_loops, m_region);
    RegionBoundary(m_boundary, m_region);
    RegionChamfer(m_chamfer, m_region);
    if (m_edgeInput.HasPixels())
        BuildEdgeNorms(m_edgeNormals, m_edgeInput, m_loops);
    RegionSpans(m_spans, m_region);
    SmoothSpans(kSmoothPasses);
    // Clamping precedes the conversion, so the arcs are derived from the limited spans.
    if (m_settings.m_clamp)
        ClampSpans(m_spans, m_settings.m_clampHeight);
    Spans2Arcs(m_arcs, m_spans);
    SmoothArcs(kSmoothPasses);
    if (m_edgeNormals.HasPixels()) {
        // The remapping writes m_arcs while reading the old arcs, hence the copy.
        Copy(m_arcsCopy, m_arcs);
        RemapArcs(m_arcs, m_arcsCopy, m_edgeNormals, m_boundary);
    }
}

void CSmoothInflator::MakeNorms()
{
    Arcs2Norm(m_arcNormals, m_arcs);
    ClearRegionNorm(m_arcNormals, m_region);
    Copy(m_normals, m_arcNormals);
}

void CSmoothInflator::MakeHeight()
{
    Spans2Height(m_height[0], m_region, m_chamfer, m_spans);
    // All three images start equal, so the relaxation begins at rest. With m_current at 1, the
    // previous image is 0 and the next is 2.
    Copy(m_height[1], m_height[0]);
    Copy(m_height[2], m_height[0]);
    m_current = 1;
}

void CSmoothInflator::ChamferHeight()
{
    ::ChamferHeight(m_height[0], m_region, m_chamfer, m_settings.m_clamp, m_settings.m_clampHeight);
    Copy(m_height[1], m_height[0]);
    Copy(m_height[2], m_height[0]);
    m_current = 1;
}

void CSmoothInflator::RelaxZ(long steps)
{
    long shown = 0;
    for (long i = 0; i < steps; ++i) {
        // Writes the next image from the current and previous ones, then advances the index: from
        // 1, image 2 is computed out of 1 and 0, and the following step overwrites 0.
        RippleZ(Next(), m_height[m_current], Previous(), m_normals, m_region);
        m_current = (m_current + 1) % 3;
        // Whole per cents change only every few steps: with a total of 220, counts 11 and 13 both
        // give 5, or 4 for count 10.
        long const percent = m_totalSteps > 0 ? m_stepCounter * 100 / m_totalSteps : 100;
        if (percent != shown) {
            float const error = 100.0f * gMaxV;
            char text[64];
            std::snprintf(text, sizeof text,
                          error >= kCoarseError ? "Prepare Height... (Error: %.0f%%)" : "Prepare Height... (Error: %.2f%%)",
                          static_cast<double>(error));
            m_progressText = text;
            // The index restarts with each call, so a run can stop at its twelfth step at the
            // earliest.
            if (i > kMinRelaxSteps && error < kConvergedError)
                break;
            shown = percent;
        }
        ++m_stepCounter;
    }
}

long CSmoothInflator::ImportMesh()
{
    // The faces are looked at only after the build succeeded; an empty mesh counts as no model.
    if (!m_mesh.BuildQuad(m_height[m_current], m_settings.m_quadSize) || m_mesh.Faces().empty()) {
        CX_Trace("Inflate: the image gives no surface to mesh");
        return RESULT_NO_MODEL;
    }
    std::string const path = MakeTempFile();
    if (path.empty()) {
        CX_Trace("Inflate: no temporary file for the mesh");
        return RESULT_NO_MODEL;
    }
    // Stays a failure unless both the save and the import succeed.
    long result = RESULT_NO_MODEL;
    if (!m_mesh.Save(path.c_str()))
        CX_Trace("Inflate: cannot write the mesh to \"%s\"", path.c_str());
    else if (!SImportObj(path.c_str(), kUndoLabel))
        CX_Trace("Inflate: the mesh did not import");
    else
        result = RESULT_DONE;
    // Reached after a failed save or import as well, so the temporary file does not outlive the
    // call.
    std::remove(path.c_str());
    if (result == RESULT_DONE)
        CX_Trace("Inflate: imported a quad mesh of %zu points and %zu faces", m_mesh.Points().size(),
                 m_mesh.Faces().size());
    return result;
}

// ---------------------------------------------------------------------------
// Utilities

void CSmoothInflator::SmoothSpans(long n)
{
    for (long i = 0; i < n; ++i)
        SmoothPatternF(m_spans, m_spans, m_chamfer, &m_region);
}

void CSmoothInflator::SmoothArcs(long n)
{
    for (long i = 0; i < n; ++i)
        SmoothPatternF(m_arcs, m_arcs, m_chamfer, &m_region);
}

void CSmoothInflator::SmoothZVelocity()
{
    // The order matters: the current image is smoothed into the next before its own slot is
    // overwritten with the smoothed previous one. Starting at 1, image 2 becomes current and image
    // 1 its previous, so the pair stays matched.
    SmoothPatternF(Next(), m_height[m_current], m_chamfer, &m_region);
    SmoothPatternF(m_height[m_current], Previous(), m_chamfer, &m_region);
    m_current = (m_current + 1) % 3;
}

void CSmoothInflator::FreezeZVelocity()
{
    Copy(Previous(), m_height[m_current]);
}

void CSmoothInflator::MicroTiltNorm()
{
    // Without a micro image or normals there is nothing to tilt, and the normals stay as they are.
    if (!m_micro.HasPixels() || !m_normals.HasPixels())
        return;
    ::MicroTiltNorm(m_tiltNormals, m_normals, m_micro);
    Copy(m_normals, m_tiltNormals);
    ClearRegionNorm(m_normals, m_region);
}

void CSmoothInflator::SoftenNorm()
{
    ::SoftenNorm(m_tiltNormals, m_normals);
    Copy(m_normals, m_tiltNormals);
}

void CSmoothInflator::InflateProcessProc(void* inflator)
{
    // The pointer must come from a CSmoothInflator, as the cast checks nothing. Only the height
    // field is made here; no mesh is imported.
    if (inflator)
        static_cast<CSmoothInflator*>(inflator)->RunInternal();
}
