// Throughput of the chunk layer and the archive, each beside a plain
// fwrite/fread of the same bytes in the same run. The plain sides move the
// bytes through buffers touched before timing starts (warm: no page faults
// in the timed part), which is what the chunk reader and the archive do
// with their own window; a fread into a buffer freshly allocated each time
// (cold) stands beside it for comparison only. Each iteration runs every
// side once, one after the other, taking turns at going first; a ratio is
// the median over the iterations of the two sides' times in that
// iteration, so a busy moment of this shared machine, which falls on both
// sides of one iteration alike, moves it little. The best time of each
// side stands in the label.
// Targets: the archive's float arrays write and read at least 0.8x as fast
// as warm fwrite and fread (ratios write/fwrite_warm and read/fread_warm).
// The 200k-chunk tree is reported against the same anchors: each chunk is
// an object built, a header and a core parsed and checked, so it stays well
// below a bare copy of its bytes.
#include "foundation/Chunk.h"
#include "foundation/SArchive.h"
#include "foundation/SFile.h"

#include "bench/Budget.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The archive's floats against warm fwrite and fread.
constexpr double kArchiveTarget = 0.8;

// Each side's time in every iteration, in seconds.
struct Times {
    std::vector<double> write, read, plainWrite, plainReadWarm, plainReadCold;

    static void Keep(std::vector<double>& side, Clock::time_point since)
    {
        side.push_back(std::chrono::duration<double>(Clock::now() - since).count());
    }
    static double Best(std::vector<double> const& side)
    {
        return side.empty() ? 0 : *std::min_element(side.begin(), side.end());
    }
    // The median over the iterations of plain / ours: 1 is as fast as the
    // plain side, above 1 faster.
    static double Ratio(std::vector<double> const& plain, std::vector<double> const& ours)
    {
        std::vector<double> ratios;
        for (size_t i = 0; i < plain.size() && i < ours.size(); ++i)
            ratios.push_back(plain[i] / ours[i]);
        if (ratios.empty())
            return 0;
        std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
        return ratios[ratios.size() / 2];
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
    // Readers made as the chunks come, as a document's loader makes its
    // items; after Rewind, the readers of an earlier read are used again.
    CChunker* GetSubChunkReader(uint32_t id, uint32_t) override
    {
        if (id == 0x3D010003) {
            if (m_leavesRead == leaves.size())
                leaves.emplace_back();
            return &leaves[m_leavesRead++];
        }
        if (id == 0x3D010001) {
            if (m_branchesRead == branches.size())
                branches.push_back(std::make_unique<Branch>(id));
            return branches[m_branchesRead++].get();
        }
        return nullptr;
    }
    void Rewind()
    {
        m_leavesRead = m_branchesRead = 0;
        for (auto& b : branches)
            b->Rewind();
    }
    std::vector<std::unique_ptr<Branch>> branches;
    std::vector<Leaf> leaves;

private:
    uint32_t m_id;
    size_t m_leavesRead = 0, m_branchesRead = 0;
};

// The plain sides: the bytes written with one fwrite from a warm buffer,
// read back with one fread into a warm buffer (`into`, already touched and
// as large as `bytes`), and read again into a fresh one.
void PlainCopy(std::vector<char> const& bytes, std::vector<char>& into, char const* path, Times& times)
{
    std::remove(path);
    auto start = Clock::now();
    FILE* out = std::fopen(path, "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    Times::Keep(times.plainWrite, start);

    start = Clock::now();
    FILE* in = std::fopen(path, "rb");
    size_t got = std::fread(into.data(), 1, into.size(), in);
    std::fclose(in);
    Times::Keep(times.plainReadWarm, start);
    benchmark::DoNotOptimize(got);
    benchmark::ClobberMemory();

    start = Clock::now();
    std::vector<char> fresh(bytes.size());
    in = std::fopen(path, "rb");
    got = std::fread(fresh.data(), 1, fresh.size(), in);
    std::fclose(in);
    Times::Keep(times.plainReadCold, start);
    benchmark::DoNotOptimize(got);
}

// Each write makes its file anew (the old one removed untimed): dropping the
// last iteration's pages is then no side's cost.

// A buffer of n bytes with every page written, so the timed part faults none.
std::vector<char> WarmBuffer(size_t n)
{
    std::vector<char> buffer(n);
    std::memset(buffer.data(), 1, n);
    return buffer;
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

std::string LabelOf(Times const& times)
{
    char line[160];
    std::snprintf(line, sizeof line, "best ms: write %.2f fwrite %.2f | read %.2f fread warm %.2f cold %.2f",
                  Times::Best(times.write) * 1e3, Times::Best(times.plainWrite) * 1e3, Times::Best(times.read) * 1e3,
                  Times::Best(times.plainReadWarm) * 1e3, Times::Best(times.plainReadCold) * 1e3);
    return line;
}

// Rates of the best times; bytes is what one iteration moves each way.
void SetCounters(benchmark::State& state, double bytes, Times const& times)
{
    double const mb = bytes / 1e6;
    state.counters["MB"] = mb;
    state.counters["write_MB/s"] = mb / Times::Best(times.write);
    state.counters["fwrite_warm_MB/s"] = mb / Times::Best(times.plainWrite);
    state.counters["write/fwrite_warm"] = Times::Ratio(times.plainWrite, times.write);
    state.counters["read_MB/s"] = mb / Times::Best(times.read);
    state.counters["fread_warm_MB/s"] = mb / Times::Best(times.plainReadWarm);
    state.counters["read/fread_warm"] = Times::Ratio(times.plainReadWarm, times.read);
    state.counters["fread_cold_MB/s"] = mb / Times::Best(times.plainReadCold);
    state.counters["read/fread_cold"] = Times::Ratio(times.plainReadCold, times.read);
    state.SetLabel(LabelOf(times));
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
    Times times;
    double bytes = 0;
    std::vector<char> contents, warm;
    Branch again(0x4D6F7276);
    std::vector<double> readIntoReaders;
    int turn = 0;
    for (auto _ : state) {
        // The sides take turns at going first: whatever the machine does
        // between them (writing back the last file) falls on each alike.
        bool const plainFirst = turn++ % 2 == 1;
        if (plainFirst && !contents.empty())
            PlainCopy(contents, warm, plainPath.c_str(), times);
        std::remove(path.c_str());
        auto start = Clock::now();
        SFile out;
        out.Open(path.c_str(), SFile::modeWrite);
        bool saved = root.SaveChunk(&out);
        out.Close();
        Times::Keep(times.write, start);

        start = Clock::now();
        SFile in;
        in.Open(path.c_str(), SFile::modeRead);
        Branch back(0x4D6F7276);
        bool restored = back.RestoreChunk(&in);
        in.Close();
        Times::Keep(times.read, start);
        if (!saved || !restored || back.branches.size() != 1000)
            state.SkipWithError("the tree did not come back");

        // The same read into readers that exist already: the chunk walk and
        // the cores alone, without making 200,000 objects.
        again.Rewind();
        start = Clock::now();
        SFile inAgain;
        inAgain.Open(path.c_str(), SFile::modeRead);
        restored = again.RestoreChunk(&inAgain);
        inAgain.Close();
        Times::Keep(readIntoReaders, start);
        if (!restored || again.branches.size() != 1000 || again.branches[999]->leaves.size() != 199)
            state.SkipWithError("the tree did not come back into its readers");

        if (contents.empty()) {
            contents = Contents(path.c_str());
            warm = WarmBuffer(contents.size());
        }
        bytes = static_cast<double>(contents.size());
        if (!plainFirst)
            PlainCopy(contents, warm, plainPath.c_str(), times);
    }
    SetCounters(state, bytes, times);
    state.counters["read_into_readers/fread_warm"] = Times::Ratio(times.plainReadWarm, readIntoReaders);
    char line[80];
    std::snprintf(line, sizeof line, " | into readers %.2f", Times::Best(readIntoReaders) * 1e3);
    state.SetLabel(LabelOf(times) + line);
    std::remove(path.c_str());
    std::remove(plainPath.c_str());
}
BENCHMARK(BM_ChunkTree200k)->Unit(benchmark::kMillisecond)->Iterations(16);

// Ten million floats as one array through the archive: WriteFloats and
// ReadFloats, the path a stored array of floats takes.
void BM_Archive10MFloats(benchmark::State& state)
{
    size_t const count = 10'000'000;
    std::vector<float> values(count);
    for (size_t i = 0; i < count; ++i)
        values[i] = static_cast<float>(i) * 0.5f;
    std::vector<float> back(count, 1.0f);  // touched, as the plain side's buffer is
    std::string path = TempPath("floats.bin");
    std::string plainPath = TempPath("floats-plain.bin");
    Times times;
    std::vector<char> const raw(reinterpret_cast<char const*>(values.data()),
                                reinterpret_cast<char const*>(values.data() + values.size()));
    std::vector<char> warm = WarmBuffer(raw.size());
    int turn = 0;
    for (auto _ : state) {
        bool const plainFirst = turn++ % 2 == 1;
        if (plainFirst)
            PlainCopy(raw, warm, plainPath.c_str(), times);
        std::remove(path.c_str());
        auto start = Clock::now();
        SFile out;
        out.Open(path.c_str(), SFile::modeWrite);
        bool written = false;
        {
            SArchive ar(&out, SArchive::store);
            written = ar.WriteFloats(values.data(), count);
        }
        written = out.Close() == 0 && written;
        Times::Keep(times.write, start);

        start = Clock::now();
        SFile in;
        in.Open(path.c_str(), SFile::modeRead);
        bool read = false;
        {
            SArchive ar(&in, SArchive::load);
            read = ar.ReadFloats(back.data(), count);
        }
        in.Close();
        Times::Keep(times.read, start);
        if (!written || !read || back[count - 1] != values[count - 1])
            state.SkipWithError("the floats did not come back");
        if (!plainFirst)
            PlainCopy(raw, warm, plainPath.c_str(), times);
    }
    SetCounters(state, static_cast<double>(raw.size()), times);
    double const write = Times::Ratio(times.plainWrite, times.write), read = Times::Ratio(times.plainReadWarm, times.read);
    char line[160];
    std::snprintf(line, sizeof line, " | write/fwrite_warm %.2f %s, read/fread_warm %.2f %s", write,
                  AtLeast(write, kArchiveTarget).c_str(), read, AtLeast(read, kArchiveTarget).c_str());
    state.SetLabel(LabelOf(times) + line);
    std::remove(path.c_str());
    std::remove(plainPath.c_str());
}
BENCHMARK(BM_Archive10MFloats)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
