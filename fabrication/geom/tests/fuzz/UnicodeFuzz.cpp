// All six UTF converters over arbitrary input, in both modes and with small
// targets: the source and target live in buffers of exactly their size, so
// any read or write outside them is caught by the address sanitizer, and the
// cursors must end inside their buffers.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fab/basics/unicode.h"

namespace {

using namespace BwxUtil;

void require(bool condition)
{
    if (!condition) std::abort();
}

template <class S, class T>
void run(EConvResult (*convert)(const S**, const S*, T**, T*, ConversionFlags), const uint8_t* data, size_t size,
         size_t capacity, ConversionFlags flags)
{
    const size_t count = size / sizeof(S);
    std::vector<S> source(count);
    if (count > 0) std::memcpy(source.data(), data, count * sizeof(S));
    std::vector<T> target(capacity);
    const S* sourceCursor = source.data();
    T* targetCursor = target.data();
    const EConvResult result =
        convert(&sourceCursor, source.data() + count, &targetCursor, target.data() + capacity, flags);
    require(result >= ConvOK && result <= ConvSourceIllegal);
    require(sourceCursor >= source.data() && sourceCursor <= source.data() + count);
    require(targetCursor >= target.data() && targetCursor <= target.data() + capacity);
    require(result != ConvOK || sourceCursor == source.data() + count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    // The first byte picks the target size; the rest is the source.
    const size_t capacity = data[0] % 64;
    ++data;
    --size;
    for (ConversionFlags flags : {StrictConversion, LenientConversion, static_cast<ConversionFlags>(7)}) {
        run(UTF8toUTF16, data, size, capacity, flags);
        run(UTF8toUTF32, data, size, capacity, flags);
        run(UTF16toUTF8, data, size, capacity, flags);
        run(UTF16toUTF32, data, size, capacity, flags);
        run(UTF32toUTF8, data, size, capacity, flags);
        run(UTF32toUTF16, data, size, capacity, flags);
    }
    return 0;
}
