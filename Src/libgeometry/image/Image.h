#pragma once
// The library's in-memory picture: width x height pixels of `channels` bytes
// each, interleaved in one byte array, row 0 first. Byte c of pixel (x, y) is at
// (x + y * width) * channels + c; four channels mean red, green, blue, alpha.
//
// Colours are four floats (red, green, blue, alpha, nominally 0..1); channel c
// takes component min(c, 3), converted to a byte as clamp(trunc(v * 255), 0, 255).
//
// Drawing combines colours with pixels according to the image's blend mode
// (BlendReplace, BlendAdd, BlendMoreOpaque); Fill and FillRect ignore it. Every
// drawing operation clips to the image. Pixel coordinates given as unsigned
// values make negative ones fall outside.
//
// Integer rectangles are Wm4::AxisAlignedBox2i values covering the columns
// Min[0] <= x < Max[0] and rows Min[1] <= y < Max[1].

#include <cstdint>
#include <vector>

#include "wm4/Wm4AxisAlignedBox2.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {

class BinarySerializer;
class ICompressor;

class Image
{
public:
    enum BlendMode : int32_t
    {
        BlendReplace = 0,
        BlendAdd = 1,
        // Replaces a pixel only where the weighted colour is more opaque than
        // the pixel's alpha; for four-channel images.
        BlendMoreOpaque = 2
    };

    // For source channels 0, 1, 2 and alpha: the destination channel that
    // receives them.
    static const uint32_t ChannelOrderRGBA[4];
    static const uint32_t ChannelOrderBGRA[4];

    // Outcome of RestoreWithStatus.
    enum class RestoreStatus
    {
        Restored,
        // Compressed pixels that could not be decoded here: the image is an
        // opaque red picture of the stored size and the cursor stands after
        // the stored form.
        Undecoded,
        // The stored form is truncated or inconsistent: the image and the
        // cursor are as they were.
        Damaged
    };

    // A zero-filled image; blend mode BlendReplace.
    Image(uint32_t nWidth = 0, uint32_t nHeight = 0, uint32_t nChannels = 4);
    Image(const Image& other) = default;
    Image& operator=(const Image& other) = default;
    virtual ~Image();

    // ---- Size -----------------------------------------------------------------

    // Stores the sizes and resizes the byte array to width * height * channels.
    // Bytes keep their index (no re-layout); added bytes are zero.
    void SetSize(uint32_t nWidth, uint32_t nHeight, uint32_t nChannels);
    uint32_t Width() const { return m_nWidth; }
    uint32_t Height() const { return m_nHeight; }
    uint32_t Channels() const { return m_nChannels; }
    int32_t GetBlendMode() const { return m_nBlendMode; }
    void SetBlendMode(int32_t nMode) { m_nBlendMode = nMode; }

    // The byte count plus 16.
    uint64_t GetMemorySize() const;

    // First byte of pixel (x, y). No bounds test: keep x < Width(), y < Height().
    unsigned char* GetPixel(uint32_t x, uint32_t y) { return m_vPixels.data() + PixelOffset(x, y); }
    const unsigned char* GetPixel(uint32_t x, uint32_t y) const { return m_vPixels.data() + PixelOffset(x, y); }
    std::vector<unsigned char>& Bytes() { return m_vPixels; }
    const std::vector<unsigned char>& Bytes() const { return m_vPixels; }

    // ---- Filling from other buffers -------------------------------------------------

    // Takes a tightly packed source of width * height pixels of nSourceChannels
    // bytes. A source of fewer than four channels gains an alpha channel (255)
    // after its own ones when bAddAlpha is set. Byte 0, 1 and 2 of a source
    // pixel go to the channels pChannelOrder[0..2] (when the image has them),
    // the source alpha to pChannelOrder[3] for four-channel sources. Bytes past
    // a source pixel are never read.
    void InitializeFromBuffer(uint32_t nWidth, uint32_t nHeight, uint32_t nSourceChannels,
                              const unsigned char* pSource, const uint32_t pChannelOrder[4], bool bAddAlpha);
    // The same for the width x height rectangle of a source nSourceWidth pixels
    // wide whose top-left pixel is (x0, y0): source pixel (x0 + i, y0 + j)
    // becomes pixel (i, j).
    void InitializeFromBuffer(uint32_t nSourceWidth, uint32_t nSourceChannels, const unsigned char* pSource,
                              uint32_t x0, uint32_t y0, uint32_t nWidth, uint32_t nHeight,
                              const uint32_t pChannelOrder[4], bool bAddAlpha);

    // Copies an nWidth x nHeight block of nChannels-byte pixels with its
    // top-left pixel at (x, y), clipped to the image. A block whose length or
    // channel count does not match is reported and not copied.
    void SetSubImage(const std::vector<unsigned char>& vBuffer, uint32_t nChannels, uint32_t x, uint32_t y,
                     uint32_t nWidth, uint32_t nHeight);
    void SetSubImage(const Image& source, uint32_t x, uint32_t y);
    void SetSubImage(const std::vector<unsigned char>& vBuffer, uint32_t nChannels, const Wm4::AxisAlignedBox2i& vRect);

    // Sizes out to width x height x Channels() (as SetSize does) and copies the
    // part of the rectangle that lies inside this image; out's other bytes
    // stay as they were.
    void GetSubImage(Image& out, uint32_t x, uint32_t y, uint32_t nWidth, uint32_t nHeight) const;
    void GetSubImage(Image& out, const Wm4::AxisAlignedBox2i& vRect) const;

    // ---- Channels -------------------------------------------------------------------

    // New channel j = old channel pOrder[j] for every j below the channel count
    // (an entry naming a channel the image lacks leaves channel j as it is).
    void SwizzleChannels(const uint32_t pOrder[4]);
    void CopyChannelToAll(uint32_t nChannel);
    void CopyChannel(uint32_t nFrom, uint32_t nTo);
    // Widens every pixel to nNewChannels bytes (nothing when that is not more):
    // added channels take channel 0 when nFill is 1, else the low byte of nFill.
    void ExpandChannels(uint32_t nNewChannels, int32_t nFill);
    // 255 - v for the first min(channels, 3) bytes of every pixel.
    void Invert();
    void Flip(bool bHorizontal, bool bVertical);

    // ---- Painting -------------------------------------------------------------------

    // Every pixel takes the colour's bytes; with bAlphaOnly only the last
    // channel, with the alpha byte.
    void Fill(const Wm4::Vector4f& vColor, bool bAlphaOnly = false);
    void SetPixel(uint32_t x, uint32_t y, const Wm4::Vector4f& vColor, float fWeight = 1.0f);
    // SetPixel for x = x0 .. x1 inclusive.
    void DrawSpan(int32_t x0, int32_t x1, int32_t y, const Wm4::Vector4f& vColor);
    // Centre and radius are rounded to whole pixels (a fraction above one half
    // rounds up); the circle is the midpoint-circle pixel set.
    void DrawCircle(float fCX, float fCY, float fRadius, const Wm4::Vector4f& vColor);
    void FillCircle(float fCX, float fCY, float fRadius, const Wm4::Vector4f& vColor);
    // A filled disc whose rim pixels are drawn with weights that fall off over
    // one pixel on either side of the unrounded radius.
    void FillCircleSmooth(float fCX, float fCY, float fRadius, const Wm4::Vector4f& vColor);
    // Writes the colour's bytes into columns x0 <= x < min(x1, width), rows
    // y0 <= y < min(y1, height).
    void FillRect(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, const Wm4::Vector4f& vColor);
    void FillRect(const Wm4::AxisAlignedBox2i& vRect, const Wm4::Vector4f& vColor);
    // A line of the given width drawn as a filled quadrilateral.
    void DrawThickLine(float x0, float y0, float x1, float y1, const Wm4::Vector4f& vColor, float fLineWidth);
    // Fills a convex quadrilateral (four-channel images only): every pixel whose
    // centre lies inside goes through SetPixel with weight 0.5.
    void FillQuad(const Wm4::Vector2f pCorners[4], const Wm4::Vector4f& vColor);

    // ---- Sampling and filtering -----------------------------------------------------

    // Channels() floats in 0..255. Valid for 0 <= x < width - 1, 0 <= y < height - 1;
    // positions outside are clamped to the border.
    void SampleBilinear(float x, float y, float* pOut) const;
    // The nearest pixel's bytes; positions outside are clamped to the border.
    void SampleNearest(float x, float y, float* pOut) const;
    // In-place box filter over the (2r + 1)^2 window clipped to the image, for
    // images of at least three channels; already replaced pixels above and to
    // the left take part in later windows.
    void BoxBlur(int32_t nRadius);

    // ---- Stored form ("Image 01.10") --------------------------------------------------

    // Pixels are stored compressed (JPEG) when a compressor is given that
    // supports the format and compresses the image; otherwise raw.
    bool Store(BinarySerializer& s, ICompressor* pCompressor) const;
    // True only when the image was restored (RestoreStatus::Restored).
    bool Restore(BinarySerializer& s, ICompressor* pCompressor);
    RestoreStatus RestoreWithStatus(BinarySerializer& s, ICompressor* pCompressor);

private:
    size_t PixelOffset(uint32_t x, uint32_t y) const
    {
        return (static_cast<size_t>(x) + static_cast<size_t>(y) * m_nWidth) * m_nChannels;
    }
    uint32_t m_nWidth;
    uint32_t m_nHeight;
    uint32_t m_nChannels;
    int32_t m_nBlendMode;
    std::vector<unsigned char> m_vPixels;
};

}  // namespace xgm
