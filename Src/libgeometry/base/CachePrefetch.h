#pragma once
// Starting to load a cache line ahead of its use, for walks over large
// tables (spatial structures, the readers' lookup tables).

namespace xgm {

// Asks for the cache line holding p; never faults, whatever p points at.
//
// Written as a volatile asm statement on x86: GCC counts __builtin_prefetch
// as free of side effects, so a small helper that only prefetches is marked
// const by its interprocedural analysis and every call to it is dropped,
// depending on what got inlined first.
inline void PrefetchLine(const void* p)
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p)));
#else
    __builtin_prefetch(p);
#endif
}

}  // namespace xgm
