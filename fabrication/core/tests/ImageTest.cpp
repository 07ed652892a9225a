// PNG bytes from pixel arrays, read back with an independent decoder.

#include "quill/Image.h"
#include "quill/Debug.h"
#include "quill/Error.h"

#include <gtest/gtest.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using quill::Image;
using quill::RawArray;
using quill::Vector;

// Encodes small pixel arrays to PNG in memory and decodes the bytes with stb_image, so the writer
// is judged by a separate reader rather than by its own inverse. RGBA and RGB inputs go through
// the same call, told apart by the element type, followed by the inputs it must refuse.
TEST(Image, RgbAndRgbaPixelsComeBackFromThePngRowByRow)
{
    std::vector<Vector<unsigned char, 4>> rgba;
    for (int y = 0; y < 3; ++y) {
        // Pixel (x, y) lands at index 5 * y + x. Values stay in byte range: the last one, x = 4
        // and y = 2, is (200, 200, 7, 175).
        for (int x = 0; x < 5; ++x) rgba.emplace_back(x * 50, y * 100, 7, 255 - x * y * 10);
    }
    const auto png = Image::write_png_to_memory(RawArray<const Vector<unsigned char, 4>>(rgba.data(), 15), 5, 3);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    int w = 0, h = 0, n = 0;
    // The last argument asks for four channels, while n reports what the file holds, so n == 4
    // shows that alpha was really stored.
    std::unique_ptr<unsigned char, void (*)(void*)> decoded(
        stbi_load_from_memory(png.data(), int(png.size()), &w, &h, &n, 4), &stbi_image_free);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(n, 4);
    for (int i = 0; i < 15; ++i) {
        for (int c = 0; c < 4; ++c) EXPECT_EQ(decoded.get()[4 * i + c], rgba[i][c]) << i;
    }

    std::vector<Vector<unsigned char, 3>> rgb{{1, 2, 3}, {4, 5, 6}};
    const auto png3 = Image::write_png_to_memory(RawArray<const Vector<unsigned char, 3>>(rgb.data(), 2), 1, 2);
    std::unique_ptr<unsigned char, void (*)(void*)> back(
        stbi_load_from_memory(png3.data(), int(png3.size()), &w, &h, &n, 3), &stbi_image_free);
    ASSERT_TRUE(back);
    EXPECT_EQ(n, 3);
    // At three bytes a pixel, byte 3 is the red of the second pixel, here the second row.
    EXPECT_EQ(back.get()[3], 4);
}

TEST(Image, CountsThatDisagreeAndEmptyImagesAreRefused)
{
    std::vector<Vector<unsigned char, 3>> rgb(6);
    // Six pixels cannot fill 4 x 2 = 8.
    EXPECT_THROW(Image::write_png_to_memory(RawArray<const Vector<unsigned char, 3>>(rgb.data(), 6), 4, 2),
                 quill::debug::assertion_error);
    // Here the count agrees, 0 = 0 x 0, so it is the emptiness that is refused, with another error
    // type.
    EXPECT_THROW(Image::write_png_to_memory(RawArray<const Vector<unsigned char, 3>>(), 0, 0), quill::ValueError);
}

}  // namespace
