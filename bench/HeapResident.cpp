// The heap benchmark's child (bench/frame_bench.cpp, BM_HeapPolicyMemory):
// one process under one heap policy, so that each policy starts from a heap
// the other never touched. Arguments: "program" (the program's policy,
// platform/HeapPolicy.h, set first as the program's main sets it) or
// "library" (the C library's own), then an OBJ file. The program starts
// into an offscreen target and draws its first frame; the file is imported
// as File > Import does, drawn, then deleted as the Delete command does once
// the user says Yes, and drawn again. Prints one line:
//   resident_kb <at start> <imported> <deleted> cpu_ms <import> <frame> <delete and frame> faces <n>
// the resident sizes from /proc/self/status (VmRSS), the processor times of
// the whole process (the GL driver draws on threads of its own). Exits 1,
// saying why on standard error, when a step fails.
#include "ProcessClock.h"
#include "Resident.h"
#include "StartedProgram.h"
#include "app/Misc.h"
#include "foundation/Trace.h"
#include "mesh/EditQMesh.h"
#include "platform/HeapPolicy.h"
#include "scene/Scene.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int Fail(char const* why)
{
    std::fprintf(stderr, "heap_resident: %s\n", why);
    return 1;
}

template <class F>
double CpuMs(F&& work)
{
    double const start = ProcessClock::CpuSeconds();
    work();
    return (ProcessClock::CpuSeconds() - start) * 1e3;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "program") != 0 && std::strcmp(argv[1], "library") != 0))
        return Fail("usage: heap_resident program|library <file.obj>");
    if (std::strcmp(argv[1], "program") == 0)
        UseProgramHeapPolicy();
    SSetTraceOutput(false);
    std::string const path = argv[2];

    StartedProgram program;
    if (!program.Ok())
        return Fail(program.Error().c_str());
    long const atStart = ResidentKB();

    bool imported = false;
    double const importMs = CpuMs([&] { imported = gpMisc && gpMisc->ImportObj(path.c_str()); });
    CScene* const scene = CScene::Get();
    CEditItem* const item = scene ? scene->SelectedItem() : nullptr;
    if (!imported || !item)
        return Fail("the OBJ file was not imported");
    auto const* const mesh = dynamic_cast<CEditQMesh const*>(item);
    if (!mesh)
        return Fail("the import is no quad mesh");
    long const faces = long(mesh->Faces().GetSize());
    long const items = scene->GetNumItems();
    double const frameMs = CpuMs([&] { program.Whole(); });
    long const withImport = ResidentKB();

    double const deleteMs = CpuMs([&] {
        scene->DeleteSelection();
        program.Whole();
    });
    if (scene->GetNumItems() != items - 1)
        return Fail("the import was not deleted");
    long const deleted = ResidentKB();
    if (atStart < 0 || withImport < 0 || deleted < 0)
        return Fail("no VmRSS in /proc/self/status");

    std::printf("resident_kb %ld %ld %ld cpu_ms %.2f %.2f %.2f faces %ld\n", atStart, withImport, deleted, importMs,
                frameMs, deleteMs, faces);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
