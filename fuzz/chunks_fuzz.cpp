// Walks arbitrary bytes as a chunk tree whose cores read typed fields
// through archives, as the stored documents do.
#include "foundation/Chunk.h"
#include "foundation/SArchive.h"
#include "foundation/SFile.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// The low two bits of the id choose what the core holds; bits 8 and up
// choose whether a sub-chunk is read by a new child, by this node again, or
// skipped.
class FuzzNode : public CChunker {
public:
    explicit FuzzNode(uint32_t id) : m_id(id) {}

    uint32_t GetChunkID() const override { return m_id; }
    uint32_t GetVersion() const override { return 1; }
    void InternalSaveCore(SFile*) override {}
    void InternalRestoreCore(SFile* file) override
    {
        SArchive ar(file, SArchive::load);
        switch (m_id & 3) {
        case 0:
            ar >> m_name >> m_stamp;
            break;
        case 1: {
            uint32_t n = 0;
            if (ar.ReadCount(n, 4)) {
                m_values.resize(n);
                for (float& v : m_values)
                    ar >> v;
            }
            break;
        }
        case 2: {
            uint16_t s = 0;
            int32_t i = 0;
            ar >> s >> i;
            m_sum += int64_t(s) + i;
            break;
        }
        default: {
            int32_t n = 0;
            if (ar.ReadCount(n, 1)) {
                for (int32_t k = 0; k < n; ++k) {
                    SString text;
                    ar >> text;
                    m_sum += text.GetLength();
                }
            }
            break;
        }
        }
    }
    CChunker* GetSubChunkReader(uint32_t id, uint32_t version) override
    {
        if (version != 1)
            return nullptr;
        switch ((id >> 8) % 3) {
        case 0:
            m_children.push_back(std::make_unique<FuzzNode>(id));
            return m_children.back().get();
        case 1:
            return this;
        default:
            return nullptr;
        }
    }

private:
    uint32_t m_id;
    SString m_name;
    STime m_stamp;
    std::vector<float> m_values;
    int64_t m_sum = 0;
    std::vector<std::unique_ptr<FuzzNode>> m_children;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SFile file;
    if (!file.OpenMemory(data, size))
        return 0;
    uint32_t id = 0, version = 0;
    long long next = 0;
    if (CHR_PeekHeader(&id, &version, &next, &file)) {
        FuzzNode root(id);
        root.RestoreChunk(&file);
        long long pos = file.GetPosition();
        if (pos < 0 || pos > static_cast<long long>(size) || pos != next)
            __builtin_trap();
    }
    file.Close();
    return 0;
}
