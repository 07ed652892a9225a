/*
 * Encodes packed RGB or RGBA pixels as a PNG held in memory. Both public overloads view their
 * pixels as plain bytes and call encode, which checks the sizes and hands the encoder a callback
 * that gathers the output in a vector.
 */
#include "quill/Image.h"

#include "quill/Debug.h"
#include "quill/Error.h"

#include <climits>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace quill {

namespace {

// The encoder's write callback: context is the vector from encode. It appends, so the bytes may
// arrive in one piece or several.
void append_bytes(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

std::vector<uint8_t> encode(const unsigned char* pixels, long long count, int channels, int width, int height)
{
    QUILL_ASSERT("quill::Image::write_png_to_memory", width >= 0 && height >= 0);
    // The product is taken in 64 bits: 70000 x 70000 is 4900000000, which an int cannot hold.
    if (count != static_cast<long long>(width) * height) {
        debug::assertion_failed("quill::Image::write_png_to_memory", __FILE__, __LINE__,
                                "pixels.size()==width*height", nullptr);
    }
    // An RGBA row of 268435456 pixels needs 1073741824 bytes, one above INT_MAX / 2, and is
    // refused. This bound also keeps the int product width * channels below from overflowing.
    if (width == 0 || height == 0 || static_cast<long long>(width) * channels > INT_MAX / 2) {
        throw ValueError("quill::Image::write_png_to_memory: cannot write a " + std::to_string(width) + " x " +
                         std::to_string(height) + " PNG");
    }
    std::vector<uint8_t> out;
    // The last argument is the distance in bytes between row starts; rows follow each other
    // without padding.
    if (!stbi_write_png_to_func(&append_bytes, &out, width, height, channels, pixels, width * channels)) {
        throw ValueError("quill::Image::write_png_to_memory: the PNG encoder failed");
    }
    return out;
}

}  // namespace

std::vector<uint8_t> Image::write_png_to_memory(RawArray<const Vector<unsigned char, 3>> pixels, int width,
                                                int height)
{
    static_assert(sizeof(Vector<unsigned char, 3>) == 3, "RGB pixels are packed");
    return encode(reinterpret_cast<const unsigned char*>(pixels.data()), pixels.size(), 3, width, height);
}

std::vector<uint8_t> Image::write_png_to_memory(RawArray<const Vector<unsigned char, 4>> pixels, int width,
                                                int height)
{
    static_assert(sizeof(Vector<unsigned char, 4>) == 4, "RGBA pixels are packed");
    return encode(reinterpret_cast<const unsigned char*>(pixels.data()), pixels.size(), 4, width, height);
}

}  // namespace quill
