// The allocator of the analysis' sample buffers. A recording's buffers are large (768 KB each
// for a 4-second sweep) and made afresh at every call; taken page by page from the system they
// cost a page fault every 4 KB, far more than the analysis itself. Large buffers are therefore
// mapped in whole huge pages where the system offers them, and the last two given back are kept
// for the next call (at most 4 MiB each). Small buffers come from the ordinary heap. Elements
// are left uninitialised by resize(): every buffer is filled by the read or the conversion that
// follows.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <vector>

// Under AddressSanitizer every buffer comes from the heap, so that the sanitizer guards its ends.
#if defined(__SANITIZE_ADDRESS__)
#define KVT_ANALYSIS_HEAP_ONLY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KVT_ANALYSIS_HEAP_ONLY 1
#endif
#endif
#ifndef KVT_ANALYSIS_HEAP_ONLY
#define KVT_ANALYSIS_HEAP_ONLY 0
#endif

// Large blocks of `bytes` (a multiple of kAnalysisBlockUnit). Acquire throws std::bad_alloc.
inline constexpr std::size_t kAnalysisBlockUnit = 2 * 1024 * 1024;
inline constexpr std::size_t kAnalysisSmallBytes = 256 * 1024;
void* AcquireAnalysisBlock(std::size_t bytes);
void ReleaseAnalysisBlock(void* block, std::size_t bytes) noexcept;

template <typename T>
class AnalysisAllocator {
public:
    using value_type = T;

    AnalysisAllocator() noexcept = default;
    template <typename U>
    AnalysisAllocator(const AnalysisAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        if (n > (static_cast<std::size_t>(-1) - kAnalysisBlockUnit) / sizeof(T))
            throw std::bad_array_new_length();
        const std::size_t bytes = n * sizeof(T);
        if (Small(bytes))
            return static_cast<T*>(::operator new(bytes));
        return static_cast<T*>(AcquireAnalysisBlock(Blocks(bytes)));
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        const std::size_t bytes = n * sizeof(T);
        if (Small(bytes)) {
            ::operator delete(p);
        } else {
            ReleaseAnalysisBlock(p, Blocks(bytes));
        }
    }
    // resize() without a value leaves the elements uninitialised.
    template <typename U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(static_cast<Args&&>(args)...);
    }

    friend bool operator==(const AnalysisAllocator&, const AnalysisAllocator&) noexcept { return true; }

private:
    static constexpr bool Small(std::size_t bytes) { return KVT_ANALYSIS_HEAP_ONLY || bytes < kAnalysisSmallBytes; }
    static constexpr std::size_t Blocks(std::size_t bytes)
    {
        return (bytes + kAnalysisBlockUnit - 1) / kAnalysisBlockUnit * kAnalysisBlockUnit;
    }
};

template <typename T>
using AnalysisBuffer = std::vector<T, AnalysisAllocator<T>>;
