// Throughput of the chunk layer and the archive, each beside a plain
// fwrite/fread of the same bytes in the same run. Each iteration runs all
// four sides once, one after the other, and the figures are the best time
// of each side over the iterations: on a shared machine a busy moment then
// costs neither side more than the other. Target: the chunk tree and the
// archive write and read at least as fast as fwrite and fread (ratio >= 1).
#include "foundation/Chunk.h"
#include "foundation/SArchive.h"
#include "foundation/SFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// The best (shortest) time of each side over the iterations.
struct BestTimes {
    double write = 0, read = 0, plainWrite = 0, plainRead = 0;

    static void Keep(double& best, Clock::time_point since)
    {
        double const t = Seconds(since);
        if (best == 0 || t < best)
            best = t;
    }
};

std::string TempPath(char const* name)
{
    return std::string("/tmp/morva-bench-") + std::to_string(::getpid()) + "-" + name;
}

// A leaf: a point and a flags word, 16 core bytes.
class Leaf : public CChunker {
public:
    uint32_t GetChunkID() const override { return 0x3D010003; }
    uint32_t GetVersion() const override { return 1; }
    void InternalSaveCore(SFile* file) override
    {
        SArchive ar(file, SArchive::store);
        ar << x << y << z << flags;
    }
    void InternalRestoreCore(SFile* file) override
    {
        SArchive ar(file, SArchive::load);
        ar >> x >> y >> z >> flags;
    }
    float x = 1, y = 2, z = 3;
    uint32_t flags = 0;
};

// A group of leaves, or the root holding groups.
class Branch : public CChunker {
public:
    explicit Branch(uint32_t id) : m_id(id) {}
    uint32_t GetChunkID() const override { return m_id; }
    uint32_t GetVersion() const override { return 1; }
    void InternalSaveCore(SFile* file) override
    {
        SArchive ar(file, SArchive::store);
        ar << static_cast<uint32_t>(leaves.size() + branches.size());
    }
    void InternalRestoreCore(SFile* file) override
    {
        SArchive ar(file, SArchive::load);
        uint32_t n = 0;
        ar >> n;
    }
    void InternalSaveSubChunks(SFile* file) override
    {
        for (auto& b : branches)
            b->SaveChunk(file);
        for (auto& l : leaves)
            l.SaveChunk(file);
    }
    CChunker* GetSubChunkReader(uint32_t id, uint32_t) override
    {
        if (id == 0x3D010003) {
            leaves.emplace_back();
            return &leaves.back();
        }
        if (id == 0x3D010001) {
            branches.push_back(std::make_unique<Branch>(id));
            return branches.back().get();
        }
        return nullptr;
    }
    std::vector<std::unique_ptr<Branch>> branches;
    std::vector<Leaf> leaves;

private:
    uint32_t m_id;
};

// Writes the bytes with one fwrite and reads them with one fread.
void PlainCopy(std::vector<char> const& bytes, char const* path, BestTimes& best)
{
    auto start = Clock::now();
    FILE* out = std::fopen(path, "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    BestTimes::Keep(best.plainWrite, start);

    std::vector<char> back(bytes.size());
    start = Clock::now();
    FILE* in = std::fopen(path, "rb");
    size_t got = std::fread(back.data(), 1, back.size(), in);
    std::fclose(in);
    BestTimes::Keep(best.plainRead, start);
    benchmark::DoNotOptimize(got);
}

std::vector<char> Contents(char const* path)
{
    std::vector<char> bytes;
    FILE* in = std::fopen(path, "rb");
    char buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(in);
    return bytes;
}

// Rates of the best times; bytes is what one iteration moves each way.
void SetCounters(benchmark::State& state, double bytes, BestTimes const& best)
{
    state.counters["MB"] = bytes / 1e6;
    state.counters["write_MB/s"] = bytes / 1e6 / best.write;
    state.counters["fwrite_MB/s"] = bytes / 1e6 / best.plainWrite;
    state.counters["write/fwrite"] = best.plainWrite / best.write;
    state.counters["read_MB/s"] = bytes / 1e6 / best.read;
    state.counters["fread_MB/s"] = bytes / 1e6 / best.plainRead;
    state.counters["read/fread"] = best.plainRead / best.read;
}

void BM_ChunkTree200k(benchmark::State& state)
{
    // A root over 1000 groups of 199 leaves: 200,000 chunks below the root.
    Branch root(0x4D6F7276);
    for (int g = 0; g < 1000; ++g) {
        root.branches.push_back(std::make_unique<Branch>(0x3D010001));
        root.branches.back()->leaves.resize(199);
    }
    std::string path = TempPath("tree.bin");
    std::string plainPath = TempPath("tree-plain.bin");
    BestTimes best;
    double bytes = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        SFile out;
        out.Open(path.c_str(), SFile::modeWrite);
        bool saved = root.SaveChunk(&out);
        out.Close();
        BestTimes::Keep(best.write, start);

        start = Clock::now();
        SFile in;
        in.Open(path.c_str(), SFile::modeRead);
        Branch back(0x4D6F7276);
        bool restored = back.RestoreChunk(&in);
        in.Close();
        BestTimes::Keep(best.read, start);
        if (!saved || !restored || back.branches.size() != 1000)
            state.SkipWithError("the tree did not come back");

        std::vector<char> contents = Contents(path.c_str());
        bytes = static_cast<double>(contents.size());
        PlainCopy(contents, plainPath.c_str(), best);
    }
    SetCounters(state, bytes, best);
    std::remove(path.c_str());
    std::remove(plainPath.c_str());
}
BENCHMARK(BM_ChunkTree200k)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_Archive10MFloats(benchmark::State& state)
{
    int const count = 10'000'000;
    std::vector<float> values(count);
    for (int i = 0; i < count; ++i)
        values[static_cast<size_t>(i)] = static_cast<float>(i) * 0.5f;
    std::string path = TempPath("floats.bin");
    std::string plainPath = TempPath("floats-plain.bin");
    BestTimes best;
    double bytes = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        SFile out;
        out.Open(path.c_str(), SFile::modeWrite);
        {
            SArchive ar(&out, SArchive::store);
            for (float v : values)
                ar << v;
        }
        out.Close();
        BestTimes::Keep(best.write, start);

        start = Clock::now();
        SFile in;
        in.Open(path.c_str(), SFile::modeRead);
        float sum = 0;
        {
            SArchive ar(&in, SArchive::load);
            float v = 0;
            for (int i = 0; i < count; ++i) {
                ar >> v;
                sum += v;
            }
            if (ar.Failed())
                state.SkipWithError("the floats did not come back");
        }
        in.Close();
        BestTimes::Keep(best.read, start);
        benchmark::DoNotOptimize(sum);

        std::vector<char> raw(reinterpret_cast<char const*>(values.data()),
                              reinterpret_cast<char const*>(values.data() + values.size()));
        bytes = static_cast<double>(raw.size());
        PlainCopy(raw, plainPath.c_str(), best);
    }
    SetCounters(state, bytes, best);
    std::remove(path.c_str());
    std::remove(plainPath.c_str());
}
BENCHMARK(BM_Archive10MFloats)->Unit(benchmark::kMillisecond)->Iterations(7);

} // namespace
