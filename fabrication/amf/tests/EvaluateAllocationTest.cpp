// Evaluation runs once per channel per point of a coloured mesh: it must not
// allocate. Every operator new of this program is counted while a check runs.

#include "quill/amf_format/Expression.h"
#include "quill/amf_format/Texture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

namespace {
// Counting is on only around the measured code, so allocations by gtest and by the set-up don't
// matter. Both atomics are initialised at compile time, which lets operator new read them even
// while other static objects are being built.
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

// The common body of the ordinary forms of operator new. It must not allocate through new itself,
// or it would call itself again.
void* counted(std::size_t size)
{
    // Relaxed order is enough, since the counter guards no other data.
    if (g_counting.load(std::memory_order_relaxed)) {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    }
    // malloc may return null for a size of zero, which would look like a failure here, while
    // operator new must return a real pointer. One byte is requested instead.
    void* p = std::malloc(size != 0 ? size : 1);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}

void* counted_aligned(std::size_t size, std::align_val_t align)
{
    if (g_counting.load(std::memory_order_relaxed)) {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    }
    const std::size_t a = static_cast<std::size_t>(align);
    // aligned_alloc expects a size that is a multiple of the alignment, so the size is rounded up:
    // 20 bytes at alignment 16 become (20 + 15) / 16 * 16 = 32.
    void* p = std::aligned_alloc(a, (size + a - 1) / a * a);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}
}  // namespace

// These replace the global operators for the whole program and so have to stand outside the
// namespace. Each form forwards to one of the two counting functions, so that no kind of new goes
// unseen.
void* operator new(std::size_t size) { return counted(size); }
void* operator new[](std::size_t size) { return counted(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow forms report failure as null. They are noexcept, so a bad_alloc that got out
    // would end the program.
    try {
        return counted(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return counted(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align) { return counted_aligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return counted_aligned(size, align); }
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    try {
        return counted_aligned(size, align);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    try {
        return counted_aligned(size, align);
    } catch (...) {
        return nullptr;
    }
}
// Memory from malloc and from aligned_alloc is both released by free, so all forms of delete share
// one body. They have to be replaced along with new, or the default delete could receive memory it
// didn't hand out.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

TEST(EvaluateAllocations, EvaluatingAllocatesNothing)
{
    const auto textures = quill::make_ref<quill::AMFTextures>();
    auto texture = quill::make_ref<quill::AMFTexture>(1, 4, 4, 1, "grayscale", true);
    // One byte for each of the 4 * 4 * 1 texels.
    texture->data = std::string(16, '\x80');
    textures->emplace(1, texture);
    // Compiled before counting starts, since only evaluation has to be free of allocations. The
    // three cover plain arithmetic, texture lookup with noise and functions, and a bare constant.
    const quill::AMFExpression formulas[] = {
        quill::AMFExpression(std::string("x*0.5+0.25")),
        quill::AMFExpression(std::string("tex(1,x,y)*rand(x,y,z,3) + max(sin(x),cos(y)) ^ 2")),
        quill::AMFExpression(0.5),
    };
    double sum = 0;
    // The counter is shared by the tests of this program, so each one resets it before switching
    // counting on.
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 1000; ++i) {
        for (const auto& f : formulas) {
            sum += f.evaluate(quill::Vector<double, 3>(i * 0.01, 0.3, 0.7), *textures);
        }
    }
    // Switched off before the checks, because gtest's own macros may allocate.
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    // Using the sum keeps the evaluations from being dropped as unused. The constant formula alone
    // adds 1000 * 0.5 = 500.
    EXPECT_GT(sum, 0);
}

// The counterpart of the test above: a count of zero means something only if the replaced
// operators are really in use.
TEST(EvaluateAllocations, TheCounterSeesAnAllocation)
{
    g_allocations = 0;
    g_counting = true;
    std::string* s = new std::string(100, 'x');
    g_counting = false;
    delete s;
    // The string object and its buffer of 100 characters can each allocate, so the check asks for
    // at least one and not an exact number.
    EXPECT_GE(g_allocations.load(), 1);
}

}  // namespace
