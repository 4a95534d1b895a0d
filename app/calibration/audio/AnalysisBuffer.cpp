/*
 * Hands out large memory blocks aligned to kAnalysisBlockUnit and keeps a few released ones for
 * reuse. AcquireAnalysisBlock first looks for a kept block of the same size and otherwise maps a
 * new one; ReleaseAnalysisBlock fills a free slot or unmaps. One mutex guards the slots, and the
 * mapping calls run outside it.
 */
#include "AnalysisBuffer.h"

#include <sys/mman.h>

#include <cstdint>
#include <mutex>

namespace {

constexpr std::size_t kKeptBlocks = 2;
// With two slots, at most 8 MiB stays mapped while idle.
constexpr std::size_t kLargestKept = 4 * 1024 * 1024;

struct Kept {
    void* block = nullptr;
    std::size_t bytes = 0;
};

std::mutex gKeptMutex;
Kept gKept[kKeptBlocks];

void* MapBlock(std::size_t bytes)
{
    // Over-map by one unit so that an aligned run of `bytes` lies inside, and give the rest back.
    void* raw = ::mmap(nullptr, bytes + kAnalysisBlockUnit, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    // Rounds up to the next multiple, which works only for a power of two: with a unit of 16, 20
    // becomes 32.
    const std::uintptr_t aligned = (start + kAnalysisBlockUnit - 1) & ~(kAnalysisBlockUnit - 1);
    const std::uintptr_t end = start + bytes + kAnalysisBlockUnit;
    if (aligned > start)
        ::munmap(raw, aligned - start);
    if (end > aligned + bytes)
        ::munmap(reinterpret_cast<void*>(aligned + bytes), end - (aligned + bytes));
    ::madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE); // a hint; refused where unsupported
    return reinterpret_cast<void*>(aligned);
}

} // namespace

void* AcquireAnalysisBlock(std::size_t bytes)
{
    {
        std::lock_guard<std::mutex> lock(gKeptMutex);
        for (Kept& k : gKept) {
            // A reused block still holds its old contents, whereas a new mapping is zeroed, so
            // callers cannot count on zeros.
            if (k.block != nullptr && k.bytes == bytes) {
                void* block = k.block;
                k = Kept{};
                return block;
            }
        }
    }
    return MapBlock(bytes);
}

void ReleaseAnalysisBlock(void* block, std::size_t bytes) noexcept
{
    if (block == nullptr)
        return;
    // `bytes` must be the size acquired: it decides both later reuse and how much is unmapped.
    if (bytes <= kLargestKept) {
        std::lock_guard<std::mutex> lock(gKeptMutex);
        for (Kept& k : gKept) {
            if (k.block == nullptr) {
                k = Kept{block, bytes};
                return;
            }
        }
    }
    ::munmap(block, bytes);
}
