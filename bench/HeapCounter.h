#pragma once
// Heap accounting for a benchmark program: every operator new and delete of the
// program goes through here, and live bytes count the size malloc actually
// reserved. A program includes this header in exactly one of its sources and
// reads g_nLiveBytes and g_nPeakBytes (set the peak to the live bytes before
// the step it measures).

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> g_nLiveBytes{0};
std::atomic<size_t> g_nPeakBytes{0};

void* CountedAlloc(size_t nBytes, size_t nAlign)
{
    void* p = nAlign > alignof(std::max_align_t) ? std::aligned_alloc(nAlign, (nBytes + nAlign - 1) / nAlign * nAlign)
                                                 : std::malloc(nBytes != 0 ? nBytes : 1);
    if (p == nullptr) {
        return nullptr;
    }
    const size_t nLive = g_nLiveBytes.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
    size_t nPeak = g_nPeakBytes.load();
    while (nLive > nPeak && !g_nPeakBytes.compare_exchange_weak(nPeak, nLive)) {
    }
    return p;
}

void CountedFree(void* p)
{
    if (p != nullptr) {
        g_nLiveBytes.fetch_sub(malloc_usable_size(p));
        std::free(p);
    }
}

void* CountedNew(size_t nBytes, size_t nAlign = 0)
{
    void* p = CountedAlloc(nBytes, nAlign);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}

}  // namespace

void* operator new(size_t n) { return CountedNew(n); }
void* operator new[](size_t n) { return CountedNew(n); }
void* operator new(size_t n, std::align_val_t a) { return CountedNew(n, static_cast<size_t>(a)); }
void* operator new[](size_t n, std::align_val_t a) { return CountedNew(n, static_cast<size_t>(a)); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return CountedAlloc(n, 0); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return CountedAlloc(n, 0); }
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
void operator delete(void* p, size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, size_t) noexcept { CountedFree(p); }
void operator delete(void* p, std::align_val_t) noexcept { CountedFree(p); }
void operator delete[](void* p, std::align_val_t) noexcept { CountedFree(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { CountedFree(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { CountedFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { CountedFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { CountedFree(p); }
