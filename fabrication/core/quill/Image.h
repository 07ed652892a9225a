#pragma once
// quill::Image: pixel arrays to image file bytes.

#include "quill/Array.h"
#include "quill/RawArray.h"
#include "quill/Vector.h"

#include <cstdint>
#include <vector>

namespace quill {

class Image
{
public:
    /// The bytes of a PNG file of `height` rows of `width` pixels, the first
    /// row the image's top, from RGB or RGBA pixels row by row. Fails the
    /// precondition "pixels.size()==width*height" when the counts disagree
    /// and throws quill::ValueError for a size PNG cannot hold.
    static std::vector<uint8_t> write_png_to_memory(RawArray<const Vector<unsigned char, 3>> pixels, int width,
                                                    int height);
    static std::vector<uint8_t> write_png_to_memory(RawArray<const Vector<unsigned char, 4>> pixels, int width,
                                                    int height);
};

}  // namespace quill
