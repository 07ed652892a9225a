/*
 * Holds a picture as interleaved bytes, row after row, and fills, copies, paints, samples, blurs,
 * stores and restores it. The loops rely on the byte vector being width * height * channels long,
 * which SetSize establishes. Colours come in as floats where 1 means byte 255. Spans, circles and
 * quads reach the bytes through SetPixel, which applies the blend mode, while Fill and FillRect
 * write bytes directly. Store and RestoreWithStatus must agree on the order of the fields;
 * restoring works on a scratch image and takes it over at the end.
 */
#include "image/Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "base/BinarySerializer.h"
#include "base/DebugAssert.h"
#include "image/ICompressor.h"
#include "platform/DebugOutput.h"

namespace xgm {

// InitializeFromBuffer reads entry k as the target channel of source byte k, whereas
// SwizzleChannels reads entry j as the channel that channel j is taken from. Both orders here are
// their own inverse, so the two readings agree; for an order such as {1, 2, 0, 3} they would not.
const uint32_t Image::ChannelOrderRGBA[4] = {0, 1, 2, 3};
const uint32_t Image::ChannelOrderBGRA[4] = {2, 1, 0, 3};

namespace {

// The layouts differ in one place: 01.10 has a flag after the blend mode that says whether the
// pixels are compressed.
const char* const ImageVersion1 = "Image 01.00";
const char* const ImageVersion2 = "Image 01.10";

// A stored image whose compressed pixels cannot be decoded here is replaced by
// a red picture of its size. The size is outside data, so it is believed only
// as far as the stored block can stand for it: no encoder (JPEG, PNG) shrinks a
// picture more than MaxCompressionRatio times, small pictures are always
// allowed, and none beyond an 8192 x 8192 four-channel image. Raw pixels need
// no such bound: their block must be exactly as long as the picture.
constexpr uint64_t MaxPlaceholderBytes = uint64_t(1) << 28;
constexpr uint64_t SmallPlaceholderBytes = uint64_t(1) << 20;
constexpr uint64_t MaxCompressionRatio = 2048;

// A four-channel picture with any alpha below 255.
bool HasTransparency(const Image& image)
{
    // With any other channel count no byte is taken for alpha, so Store stays with its default
    // format.
    if (image.Channels() != 4) {
        return false;
    }
    const std::vector<unsigned char>& vBytes = image.Bytes();
    for (size_t i = 3; i < vBytes.size(); i += 4) {
        if (vBytes[i] != 255) {
            return true;
        }
    }
    return false;
}

bool IsPlausiblePlaceholder(uint64_t nBytes, size_t nCompressedBytes)
{
    if (nBytes > MaxPlaceholderBytes) {
        return false;
    }
    // A 4000 x 4000 picture with 3 channels needs 48,000,000 bytes, so at least 23,437 compressed
    // bytes must be present. The saturated UINT64_MAX from ByteCount has already failed the test
    // above.
    return nBytes <= SmallPlaceholderBytes || nBytes / MaxCompressionRatio <= nCompressedBytes;
}

// Rim weights of the smooth disc, index 0 at the outer edge, 16 on the circle.
const float RimWeights[33] = {0.0f,   0.001f, 0.004f, 0.01f,  0.021f, 0.036f, 0.056f, 0.08f,  0.11f,
                              0.145f, 0.184f, 0.228f, 0.276f, 0.328f, 0.383f, 0.441f, 0.5f,   0.559f,
                              0.617f, 0.672f, 0.724f, 0.772f, 0.816f, 0.855f, 0.89f,  0.92f,  0.944f,
                              0.964f, 0.979f, 0.99f,  0.996f, 0.999f, 1.0f};

// width * height * channels, or UINT64_MAX when that does not fit 64 bits (so
// that a resize throws instead of wrapping to a small size).
uint64_t ByteCount(uint32_t nWidth, uint32_t nHeight, uint32_t nChannels)
{
    // The product of two 32-bit sides fits 64 bits, so only the channel factor can overflow. The
    // largest sides still fit with one channel and saturate with two. Testing for zero channels
    // first avoids a division by zero.
    const uint64_t nPixels = static_cast<uint64_t>(nWidth) * nHeight;
    if (nChannels != 0 && nPixels > UINT64_MAX / nChannels) {
        return UINT64_MAX;
    }
    return nPixels * nChannels;
}

void ResizeBytes(std::vector<unsigned char>& v, uint64_t nBytes)
{
    // Tested before the cast, which could cut the count down to a small one where size_t is
    // narrower than 64 bits.
    if (nBytes > v.max_size()) {
        throw std::length_error("image too large");
    }
    v.resize(static_cast<size_t>(nBytes), 0);
}

// clamp(trunc(f), 0, 255); NaN gives 0.
unsigned char ClampToByte(float f)
{
    // Written as a negated comparison so that NaN, which fails every comparison, ends up here too.
    // Both range tests come before the cast because converting an out-of-range float to int is
    // undefined.
    if (!(f > 0.0f)) {
        return 0;
    }
    if (f >= 255.0f) {
        return 255;
    }
    return static_cast<unsigned char>(static_cast<int>(f));
}

unsigned char ColorByte(float v)
{
    // The product is truncated, not rounded: 0.5 gives 127.5 and so byte 127, and 1.0 gives 255.
    return ClampToByte(v * 255.0f);
}

// A float as a whole number inside +-2^30, NaN as 0, so that coordinate sums
// stay inside 64-bit arithmetic and conversions are defined.
int64_t ClampToInt(double v)
{
    constexpr double Limit = 1073741824.0;
    if (!(v == v)) {
        return 0;
    }
    return static_cast<int64_t>(std::max(-Limit, std::min(Limit, v)));
}

// floor(v), or ceil(v) when the fraction is above one half (2.5 -> 2, -2.5 -> -3).
int64_t RoundCoordinate(float v)
{
    const float fFloor = std::floor(v);
    return ClampToInt(v - fFloor > 0.5f ? std::ceil(v) : fFloor);
}

// A circle's centre and radius rounded to whole pixels.
struct PixelCircle
{
    int64_t X;
    int64_t Y;
    int64_t R;
};

// False (nothing to draw) when the centre or the radius is not finite.
bool RoundCircle(float fCX, float fCY, float fRadius, PixelCircle& circle)
{
    if (!(std::isfinite(fCX) && std::isfinite(fCY) && std::isfinite(fRadius))) {
        return false;
    }
    circle.X = RoundCoordinate(fCX);
    circle.Y = RoundCoordinate(fCY);
    circle.R = RoundCoordinate(fRadius);
    return true;
}

// Walks the midpoint circle of radius R through its first octant, from (0, R)
// to the diagonal, calling fn(x, y) once per step.
template <class PointFn>
void ForEachOctantPoint(int64_t R, PointFn fn)
{
    // For R = 3 the calls are (0, 3), (1, 3) and (2, 2). A negative d means the midpoint between
    // the two candidate pixels lies inside the circle, so y stays; otherwise y steps down by one.
    // A negative R starts with x > y and makes no call.
    int64_t x = 0;
    int64_t y = R;
    int64_t d = 1 - R;
    while (x <= y) {
        fn(x, y);
        ++x;
        if (d < 0) {
            d += 2 * x + 1;
        } else {
            --y;
            d += 2 * (x - y) + 1;
        }
    }
}

// SetPixel with full weight for columns x0..x1 of a row inside the image.
// Pixels outside would be skipped one by one; the loop covers only the
// visible part.
void DrawClippedSpan(Image& image, int64_t row, int64_t x0, int64_t x1, const Wm4::Vector4f& vColor)
{
    // The ends stay signed 64-bit until they are clipped, so a span starting left of the image is
    // cut at column 0 instead of wrapping. With a width of 0 the last column is -1 and the loop
    // does not run. The row is not checked here; callers pass one inside the image.
    const int64_t nFirst = std::max<int64_t>(x0, 0);
    const int64_t nLast = std::min<int64_t>(x1, static_cast<int64_t>(image.Width()) - 1);
    for (int64_t x = nFirst; x <= nLast; ++x) {
        image.SetPixel(static_cast<uint32_t>(x), static_cast<uint32_t>(row), vColor, 1.0f);
    }
}

// Colour component for channel c.
float Component(const Wm4::Vector4f& vColor, uint32_t c)
{
    // A colour has four components, so channels past the fourth reuse the last one.
    return vColor[static_cast<int>(std::min<uint32_t>(c, 3))];
}

}  // namespace

Image::Image(uint32_t nWidth, uint32_t nHeight, uint32_t nChannels)
    : m_nWidth(0),
      m_nHeight(0),
      m_nChannels(0),
      m_nBlendMode(BlendReplace)
{
    SetSize(nWidth, nHeight, nChannels);
}

Image::~Image() = default;

void Image::SetSize(uint32_t nWidth, uint32_t nHeight, uint32_t nChannels)
{
    // Resized first because it can throw; the sides and channel count then still describe the old
    // bytes. Existing bytes keep their offsets and only added ones are zeroed, so changing the
    // width neither clears nor rearranges the picture.
    ResizeBytes(m_vPixels, ByteCount(nWidth, nHeight, nChannels));
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_nChannels = nChannels;
}

uint64_t Image::GetMemorySize() const
{
    return static_cast<uint64_t>(m_vPixels.size()) + 16;
}

// ---- Filling from other buffers ----------------------------------------------------

void Image::InitializeFromBuffer(uint32_t nWidth, uint32_t nHeight, uint32_t nSourceChannels,
                                 const unsigned char* pSource, const uint32_t pChannelOrder[4], bool bAddAlpha)
{
    InitializeFromBuffer(nWidth, nSourceChannels, pSource, 0, 0, nWidth, nHeight, pChannelOrder, bAddAlpha);
}

void Image::InitializeFromBuffer(uint32_t nSourceWidth, uint32_t nSourceChannels, const unsigned char* pSource,
                                 uint32_t x0, uint32_t y0, uint32_t nWidth, uint32_t nHeight,
                                 const uint32_t pChannelOrder[4], bool bAddAlpha)
{
    // Three source channels with bAddAlpha give four channels with 255 in channel 3, and one
    // source channel gives two with 255 in channel 1. A four-channel source keeps its count, and
    // its alpha byte goes to the channel named by pChannelOrder[3].
    uint32_t nChannels = nSourceChannels;
    uint32_t nAlpha = 0;
    if (nSourceChannels < 4 && bAddAlpha) {
        nChannels = nSourceChannels + 1;
        nAlpha = nSourceChannels;
    } else {
        nAlpha = nSourceChannels == 4 ? pChannelOrder[3] : nSourceChannels - 1;
    }
    SetSize(nWidth, nHeight, nChannels);
    // The index test rejects an order entry beyond the last channel, and also the wrapped value
    // that nSourceChannels - 1 takes when the source has no channels.
    const bool bWriteAlpha = (nChannels == 4 || bAddAlpha) && nAlpha < nChannels;
    // Colour bytes are taken only from channels the source has and written only
    // to channels the image has.
    const uint32_t nColorBytes = std::min<uint32_t>({3u, nSourceChannels, nChannels});
    for (uint32_t j = 0; j < nHeight; ++j) {
        // The row offset is computed in size_t so that large sources do not wrap at 32 bits. No
        // source length is passed in, so the caller must make sure that the rectangle lies inside
        // the source.
        const unsigned char* pRow =
            pSource + ((static_cast<size_t>(y0) + j) * nSourceWidth + x0) * static_cast<size_t>(nSourceChannels);
        for (uint32_t i = 0; i < nWidth; ++i) {
            const unsigned char* pSrc = pRow + static_cast<size_t>(i) * nSourceChannels;
            unsigned char* pDst = GetPixel(i, j);
            for (uint32_t k = 0; k < nColorBytes; ++k) {
                // With ChannelOrderBGRA the source bytes 10, 20, 30 land in the pixel as 30, 20,
                // 10.
                if (pChannelOrder[k] < nChannels) {
                    pDst[pChannelOrder[k]] = pSrc[k];
                }
            }
            if (bWriteAlpha) {
                pDst[nAlpha] = nSourceChannels == 4 ? pSrc[3] : 255;
            }
        }
    }
}

void Image::SetSubImage(const std::vector<unsigned char>& vBuffer, uint32_t nChannelsIn, uint32_t x, uint32_t y,
                        uint32_t nWidthIn, uint32_t nHeightIn)
{
    // Widened so that the length test cannot wrap around.
    const unsigned __int128 nWidth = nWidthIn;
    const unsigned __int128 nHeight = nHeightIn;
    const unsigned __int128 nChannels = nChannelsIn;
    const bool bLengthOK = nWidth*nHeight*nChannels == vBuffer.size();
    lgASSERT(nWidth*nHeight*nChannels == vBuffer.size());
    lgASSERT(Channels() == nChannels);
    // A block that does not match would be read past its end or written with
    // the wrong stride; it is not copied.
    if (!bLengthOK || Channels() != nChannels || x >= m_nWidth || y >= m_nHeight) {
        return;
    }
    // Clips at the right edge: in an image 100 wide, a block 20 wide placed at x = 90 copies
    // min(100, 110) - 90 = 10 columns. The sum is taken in 64 bits so that a large x cannot wrap
    // around.
    const uint32_t nCols = static_cast<uint32_t>(std::min<uint64_t>(m_nWidth, uint64_t(x) + nWidthIn) - x);
    const uint32_t nRowEnd = static_cast<uint32_t>(std::min<uint64_t>(m_nHeight, uint64_t(y) + nHeightIn));
    const size_t nRowBytes = static_cast<size_t>(nCols) * m_nChannels;
    if (nRowBytes == 0) {
        return;
    }
    for (uint32_t j = y; j < nRowEnd; ++j) {
        // Steps by the full width of the incoming block, not by the clipped nCols, because the
        // columns cut off on the right are still present in the buffer.
        const size_t nSrc = static_cast<size_t>(j - y) * nWidthIn * m_nChannels;
        std::memcpy(GetPixel(x, j), vBuffer.data() + nSrc, nRowBytes);
    }
}

void Image::SetSubImage(const Image& source, uint32_t x, uint32_t y)
{
    SetSubImage(source.m_vPixels, source.m_nChannels, x, y, source.m_nWidth, source.m_nHeight);
}

void Image::SetSubImage(const std::vector<unsigned char>& vBuffer, uint32_t nChannels, const Wm4::AxisAlignedBox2i& vRect)
{
    // Max is exclusive: the size passed on is Max - Min, so a rectangle from 2 to 5 covers columns
    // 2, 3 and 4.
    SetSubImage(vBuffer, nChannels, static_cast<uint32_t>(vRect.Min[0]), static_cast<uint32_t>(vRect.Min[1]),
                static_cast<uint32_t>(vRect.Max[0] - vRect.Min[0]), static_cast<uint32_t>(vRect.Max[1] - vRect.Min[1]));
}

void Image::GetSubImage(Image& out, uint32_t x, uint32_t y, uint32_t nWidth, uint32_t nHeight) const
{
    // Resizing out would change the bytes being read when both are the same image, so the pixels
    // are then taken from a copy.
    if (&out == this) {
        Image copy(*this);
        copy.GetSubImage(out, x, y, nWidth, nHeight);
        return;
    }
    out.SetSize(nWidth, nHeight, m_nChannels);
    if (x >= m_nWidth || y >= m_nHeight) {
        return;
    }
    // The subtraction cannot wrap because the test above has established x < m_nWidth and y <
    // m_nHeight. The output keeps the requested size even when fewer columns or rows are copied.
    const uint32_t nCols = static_cast<uint32_t>(std::min<uint64_t>(nWidth, m_nWidth - x));
    const uint32_t nRows = static_cast<uint32_t>(std::min<uint64_t>(nHeight, m_nHeight - y));
    const size_t nRowBytes = static_cast<size_t>(nCols) * m_nChannels;
    if (nRowBytes == 0) {
        return;
    }
    for (uint32_t j = 0; j < nRows; ++j) {
        std::memcpy(out.GetPixel(0, j), GetPixel(x, y + j), nRowBytes);
    }
}

void Image::GetSubImage(Image& out, const Wm4::AxisAlignedBox2i& vRect) const
{
    GetSubImage(out, static_cast<uint32_t>(vRect.Min[0]), static_cast<uint32_t>(vRect.Min[1]),
                static_cast<uint32_t>(vRect.Max[0] - vRect.Min[0]), static_cast<uint32_t>(vRect.Max[1] - vRect.Min[1]));
}

// ---- Channels ---------------------------------------------------------------------------

void Image::SwizzleChannels(const uint32_t pOrder[4])
{
    const uint32_t nSwizzled = std::min<uint32_t>(m_nChannels, 4);
    unsigned char old[4];
    // A stride of 0 would never advance, hence the channel test in the loop condition. The pixel
    // is saved to old first, since an exchange such as 0 with 2 would otherwise read a byte that
    // was already replaced.
    for (size_t n = 0; n + m_nChannels <= m_vPixels.size() && m_nChannels > 0; n += m_nChannels) {
        unsigned char* p = m_vPixels.data() + n;
        std::memcpy(old, p, nSwizzled);
        for (uint32_t j = 0; j < nSwizzled; ++j) {
            if (pOrder[j] < nSwizzled) {
                p[j] = old[pOrder[j]];
            }
        }
    }
}

void Image::CopyChannelToAll(uint32_t nChannel)
{
    // This test also turns away images without channels, for which the loop below would not
    // advance.
    if (nChannel >= m_nChannels) {
        return;
    }
    for (size_t n = 0; n + m_nChannels <= m_vPixels.size(); n += m_nChannels) {
        unsigned char* p = m_vPixels.data() + n;
        // The fill value is read before memset starts, so it does not matter that the source
        // channel itself is overwritten.
        std::memset(p, p[nChannel], m_nChannels);
    }
}

void Image::CopyChannel(uint32_t nFrom, uint32_t nTo)
{
    if (nFrom >= m_nChannels || nTo >= m_nChannels) {
        return;
    }
    for (size_t n = 0; n + m_nChannels <= m_vPixels.size(); n += m_nChannels) {
        m_vPixels[n + nTo] = m_vPixels[n + nFrom];
    }
}

void Image::ExpandChannels(uint32_t nNewChannels, int32_t nFill)
{
    // Channels are added but not removed; an equal or smaller count leaves the image as it is.
    if (nNewChannels <= m_nChannels) {
        return;
    }
    std::vector<unsigned char> vExpanded;
    ResizeBytes(vExpanded, ByteCount(m_nWidth, m_nHeight, nNewChannels));
    const size_t nPixels = static_cast<size_t>(m_nWidth) * m_nHeight;
    const unsigned char nFillByte = static_cast<unsigned char>(nFill & 0xFF);
    for (size_t i = 0; i < nPixels; ++i) {
        const unsigned char* pOld = m_vPixels.data() + i * m_nChannels;
        unsigned char* pNew = vExpanded.data() + i * nNewChannels;
        if (m_nChannels > 0) {
            std::memcpy(pNew, pOld, m_nChannels);
        }
        // A fill of 1 is a special value that repeats the first channel instead of writing the
        // constant 1. Expanding the grey byte 80 to four channels gives 80, 80, 80, 80 with fill
        // 1, and 80, 255, 255, 255 with fill 255 or -1, since just the low eight bits are used.
        const unsigned char nAdded = nFill == 1 ? (m_nChannels > 0 ? pOld[0] : 0) : nFillByte;
        std::memset(pNew + m_nChannels, nAdded, nNewChannels - m_nChannels);
    }
    // The new bytes replace the old ones after the whole copy is done, so a failed allocation
    // leaves the image unchanged.
    m_vPixels.swap(vExpanded);
    m_nChannels = nNewChannels;
}

void Image::Invert()
{
    // Channels from the fourth on, such as alpha, are kept. With one or two channels all of them
    // are inverted.
    const uint32_t nColor = std::min<uint32_t>(m_nChannels, 3);
    for (size_t n = 0; n + m_nChannels <= m_vPixels.size() && m_nChannels > 0; n += m_nChannels) {
        for (uint32_t c = 0; c < nColor; ++c) {
            m_vPixels[n + c] = static_cast<unsigned char>(255 - m_vPixels[n + c]);
        }
    }
}

void Image::Flip(bool bHorizontal, bool bVertical)
{
    // Nothing to move in an image without bytes (whatever its sides say).
    if (m_vPixels.empty()) {
        return;
    }
    if (bHorizontal) {
        for (uint32_t y = 0; y < m_nHeight; ++y) {
            // Stopping at half the width swaps each pair once; going further would swap the pixels
            // back. With 5 columns, 0 trades with 4 and 1 with 3, and the middle column stays.
            for (uint32_t x = 0; x < m_nWidth / 2; ++x) {
                std::swap_ranges(GetPixel(x, y), GetPixel(x, y) + m_nChannels, GetPixel(m_nWidth - 1 - x, y));
            }
        }
    }
    // Works on the rows as the horizontal pass left them, so both flags together turn the picture
    // by 180 degrees.
    if (bVertical) {
        const size_t nRowBytes = static_cast<size_t>(m_nWidth) * m_nChannels;
        for (uint32_t y = 0; y < m_nHeight / 2; ++y) {
            std::swap_ranges(GetPixel(0, y), GetPixel(0, y) + nRowBytes, GetPixel(0, m_nHeight - 1 - y));
        }
    }
}

// ---- Painting ---------------------------------------------------------------------------

void Image::Fill(const Wm4::Vector4f& vColor, bool bAlphaOnly)
{
    // Without channels the start index m_nChannels - 1 would wrap and the loops would have a
    // stride of 0.
    if (m_nChannels == 0) {
        return;
    }
    if (bAlphaOnly) {
        const unsigned char nAlpha = ColorByte(vColor[3]);
        // The last channel counts as alpha whatever the channel count, so in a one-channel image
        // this sets the whole picture.
        for (size_t n = m_nChannels - 1; n < m_vPixels.size(); n += m_nChannels) {
            m_vPixels[n] = nAlpha;
        }
        return;
    }
    // The colour is converted once and then copied as bytes. The blend mode plays no part, so a
    // fill also replaces pixels under BlendAdd or BlendMoreOpaque.
    std::vector<unsigned char> vPixel(m_nChannels);
    for (uint32_t c = 0; c < m_nChannels; ++c) {
        vPixel[c] = ColorByte(Component(vColor, c));
    }
    for (size_t n = 0; n + m_nChannels <= m_vPixels.size(); n += m_nChannels) {
        std::memcpy(m_vPixels.data() + n, vPixel.data(), m_nChannels);
    }
}

void Image::SetPixel(uint32_t x, uint32_t y, const Wm4::Vector4f& vColor, float fWeight)
{
    // Coordinates are unsigned, so callers with signed positions must reject negative ones before
    // the cast.
    if (x >= m_nWidth || y >= m_nHeight) {
        return;
    }
    unsigned char* p = GetPixel(x, y);
    switch (m_nBlendMode) {
    // The weight is ignored in this mode: the faint rim pixels of FillCircleSmooth and the
    // half-weight pixels of FillQuad are written in full colour.
    case BlendReplace:
        for (uint32_t c = 0; c < m_nChannels; ++c) {
            p[c] = ColorByte(Component(vColor, c));
        }
        break;
    // Adds the weighted colour to every channel, alpha included, and saturates at 255. Byte 100
    // with component 0.5 and weight 0.5 becomes 100 + 63.75, truncated to 163. Painting a pixel
    // twice adds twice, so the drawing code has to care about repeated pixels.
    case BlendAdd:
        for (uint32_t c = 0; c < m_nChannels; ++c) {
            p[c] = ClampToByte((fWeight * Component(vColor, c) + static_cast<float>(p[c]) / 255.0f) * 255.0f);
        }
        break;
    case BlendMoreOpaque:
        // Compares with the alpha byte, which only four-channel pixels have.
        if (m_nChannels >= 4 && ColorByte(fWeight * vColor[3]) > p[3]) {
            // The weight scales the colour as well as the alpha. At weight 0.5 an opaque colour
            // has alpha 127, so it replaces a pixel with alpha 100 and leaves one with 200. Since
            // the comparison is strict, painting the same thing again changes nothing.
            for (uint32_t c = 0; c < m_nChannels; ++c) {
                p[c] = ClampToByte(fWeight * Component(vColor, c) * 255.0f);
            }
        }
        break;
    // The mode is a plain integer that can come from a stored image; with an unknown value nothing
    // is painted.
    default:
        break;
    }
}

void Image::DrawSpan(int32_t x0, int32_t x1, int32_t y, const Wm4::Vector4f& vColor)
{
    // The row has to be checked here because DrawClippedSpan clips columns only. The end x1 is
    // inclusive, so x0 == x1 paints one pixel.
    if (y < 0 || static_cast<uint32_t>(y) >= m_nHeight || x1 < x0) {
        return;
    }
    DrawClippedSpan(*this, y, x0, x1, vColor);
}

void Image::DrawCircle(float fCX, float fCY, float fRadius, const Wm4::Vector4f& vColor)
{
    PixelCircle circle;
    if (!RoundCircle(fCX, fCY, fRadius, circle)) {
        return;
    }
    const int64_t X = circle.X;
    const int64_t Y = circle.Y;
    // Tests the signed 64-bit position before the casts, so points left of or above the image are
    // dropped instead of wrapping to large unsigned numbers.
    auto Plot = [&](int64_t px, int64_t py) {
        if (px >= 0 && py >= 0 && px < int64_t(m_nWidth) && py < int64_t(m_nHeight)) {
            SetPixel(static_cast<uint32_t>(px), static_cast<uint32_t>(py), vColor, 1.0f);
        }
    };
    // One octant is walked and mirrored to the other seven. Coinciding mirror points matter under
    // BlendAdd, where a second SetPixel would brighten the pixel again.
    ForEachOctantPoint(circle.R, [&](int64_t x, int64_t y) {
        // Points that coincide (on the axes and on the diagonals) are drawn
        // once; a circle of radius 0 is its centre, drawn four times.
        if (x == 0) {
            Plot(X, Y + y);
            Plot(X, Y - y);
            Plot(X + y, Y);
            Plot(X - y, Y);
        } else {
            Plot(X + x, Y + y);
            Plot(X - x, Y + y);
            Plot(X + x, Y - y);
            Plot(X - x, Y - y);
            if (x != y) {
                Plot(X + y, Y + x);
                Plot(X - y, Y + x);
                Plot(X + y, Y - x);
                Plot(X - y, Y - x);
            }
        }
    });
}

namespace {

// Calls fn(row, first column, last column) for every row of the rounded disc
// that lies in an image of nHeight rows, once per row (the one row of a
// radius-0 disc twice). Columns are not clipped.
template <class SpanFn>
void ForEachDiscSpan(const PixelCircle& circle, uint32_t nHeight, SpanFn fn)
{
    const int64_t X = circle.X;
    const int64_t Y = circle.Y;
    const int64_t R = circle.R;
    if (R < 0) {
        return;
    }
    // Half widths are kept only for rows inside the image.
    const int64_t nRowFirst = std::max<int64_t>(Y - R, 0);
    // Limiting the rows to the image keeps vHalf no longer than the image height, even for a
    // radius of 2^30.
    const int64_t nRowLast = std::min<int64_t>(Y + R, static_cast<int64_t>(nHeight) - 1);
    if (nRowFirst > nRowLast) {
        return;
    }
    // The value -1 marks a row that no circle point has reached yet; a real half width is at least
    // 0.
    std::vector<int64_t> vHalf(static_cast<size_t>(nRowLast - nRowFirst + 1), -1);
    // Records a half width for the rows dy above and below the centre. Several octant points can
    // fall on one row, so the widest wins. For R = 3 the half widths at dy = 0, 1, 2, 3 come out
    // as 3, 3, 2, 1.
    auto Note = [&](int64_t dy, int64_t nHalf) {
        for (int64_t row : {Y + dy, Y - dy}) {
            if (row >= nRowFirst && row <= nRowLast) {
                int64_t& nSlot = vHalf[static_cast<size_t>(row - nRowFirst)];
                nSlot = std::max(nSlot, nHalf);
            }
        }
    };
    // Each octant point also stands for its mirror across the diagonal, so (x, y) supplies the row
    // y with half width x and the row x with half width y. Together they fill all rows from 0 to
    // R.
    ForEachOctantPoint(R, [&](int64_t x, int64_t y) {
        Note(y, x);
        Note(x, y);
    });
    for (int64_t row = nRowFirst; row <= nRowLast; ++row) {
        const int64_t nHalf = vHalf[static_cast<size_t>(row - nRowFirst)];
        if (nHalf >= 0) {
            fn(row, X - nHalf, X + nHalf);
        }
    }
    // Row Y is known to be inside the image at this point, because for R == 0 it is the whole row
    // range tested above.
    if (R == 0) {
        fn(Y, X, X);
    }
}

}  // namespace

void Image::FillCircle(float fCX, float fCY, float fRadius, const Wm4::Vector4f& vColor)
{
    PixelCircle circle;
    if (!RoundCircle(fCX, fCY, fRadius, circle)) {
        return;
    }
    // Collecting one span per row first means that a pixel is painted once, which BlendAdd depends
    // on; the single pixel of a radius-0 disc is the exception.
    ForEachDiscSpan(circle, m_nHeight, [&](int64_t row, int64_t x0, int64_t x1) {
        DrawClippedSpan(*this, row, x0, x1, vColor);
    });
}

void Image::FillCircleSmooth(float fCX, float fCY, float fRadius, const Wm4::Vector4f& vColor)
{
    PixelCircle circle;
    if (!RoundCircle(fCX, fCY, fRadius, circle)) {
        return;
    }
    // Squared limits let pixels more than one unit inside the circle be accepted without a square
    // root. These limits and the distances below use the unrounded centre and radius; the rounded
    // circle just selects the rows and columns to visit.
    const float fInner = (fRadius - 1.0f) * (fRadius - 1.0f);
    const float fOuter = (fRadius + 1.0f) * (fRadius + 1.0f);
    ForEachDiscSpan(circle, m_nHeight, [&](int64_t row, int64_t x0, int64_t x1) {
        // Visits one more column on each side than the rounded disc has, because the soft rim
        // reaches up to one pixel beyond the circle.
        const int64_t nFirst = std::max<int64_t>(x0 - 1, 0);
        const int64_t nLast = std::min<int64_t>(x1 + 1, static_cast<int64_t>(m_nWidth) - 1);
        const float dy = static_cast<float>(row) - fCY;
        for (int64_t x = nFirst; x <= nLast; ++x) {
            const float dx = static_cast<float>(x) - fCX;
            const float fDistSqr = dx * dx + dy * dy;
            float fWeight = 0.0f;
            if (fDistSqr < fInner) {
                fWeight = 1.0f;
            } else {
                // Signed distance from the circle, negative inside. Pixels at a distance of 1 or
                // more outside get no paint at all.
                const float e = std::sqrt(fDistSqr) - fRadius;
                if (!(fDistSqr < fOuter && e < 1.0f)) {
                    continue;
                }
                // Maps e from 1 down to -1 onto table indices 0 to 32. On the circle e = 0 gives
                // index 16 and weight 0.5; at e = 0.5 the index is 8 and the weight 0.11. The
                // clamp on the next line keeps rounding errors inside the table.
                const float fIndex = (1.0f - e) * 16.0f;
                const int nIndex = fIndex >= 32.0f ? 32 : fIndex > 0.0f ? static_cast<int>(fIndex) : 0;
                fWeight = RimWeights[nIndex];
            }
            SetPixel(static_cast<uint32_t>(x), static_cast<uint32_t>(row), vColor, fWeight);
        }
    });
}

void Image::FillRect(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, const Wm4::Vector4f& vColor)
{
    // The ends x1 and y1 are exclusive: x0 = 2 and x1 = 5 paint columns 2, 3 and 4. Like Fill,
    // this writes bytes directly and ignores the blend mode.
    const uint32_t nColEnd = std::min(x1, m_nWidth);
    const uint32_t nRowEnd = std::min(y1, m_nHeight);
    if (x0 >= nColEnd || y0 >= nRowEnd || m_nChannels == 0) {
        return;
    }
    std::vector<unsigned char> vPixel(m_nChannels);
    for (uint32_t c = 0; c < m_nChannels; ++c) {
        vPixel[c] = ColorByte(Component(vColor, c));
    }
    for (uint32_t y = y0; y < nRowEnd; ++y) {
        for (uint32_t x = x0; x < nColEnd; ++x) {
            std::memcpy(GetPixel(x, y), vPixel.data(), m_nChannels);
        }
    }
}

void Image::FillRect(const Wm4::AxisAlignedBox2i& vRect, const Wm4::Vector4f& vColor)
{
    FillRect(static_cast<uint32_t>(vRect.Min[0]), static_cast<uint32_t>(vRect.Min[1]),
             static_cast<uint32_t>(vRect.Max[0]), static_cast<uint32_t>(vRect.Max[1]), vColor);
}

void Image::DrawThickLine(float x0, float y0, float x1, float y1, const Wm4::Vector4f& vColor, float fLineWidth)
{
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    const float fLength = std::sqrt(dx * dx + dy * dy);
    float nx = 0.0f;
    float ny = 0.0f;
    // A segment this short has no usable direction, and dividing by its length could give
    // non-finite corners. With a zero normal the corners coincide in pairs and the quad has no
    // width.
    if (fLength > 1e-6f) {
        nx = -dy / fLength;
        ny = dx / fLength;
    }
    const float h = fLineWidth * 0.5f;
    // The corners run along one side and back along the other, because FillQuad joins neighbours
    // in the array by edges. From (0, 0) to (10, 0) with width 4, h is 2 and the normal is (0, 1),
    // giving (0, 2), (10, 2), (10, -2), (0, -2).
    const Wm4::Vector2f corners[4] = {
        Wm4::Vector2f(x0 + h * nx, y0 + h * ny), Wm4::Vector2f(x1 + h * nx, y1 + h * ny),
        Wm4::Vector2f(x1 - h * nx, y1 - h * ny), Wm4::Vector2f(x0 - h * nx, y0 - h * ny)};
    FillQuad(corners, vColor);
}

void Image::FillQuad(const Wm4::Vector2f pCorners[4], const Wm4::Vector4f& vColor)
{
    // Images with another channel count are left untouched, and so are thick lines drawn into
    // them.
    if (m_nChannels != 4 || m_nWidth == 0 || m_nHeight == 0) {
        return;
    }
    double fMinY = pCorners[0][1];
    double fMaxY = pCorners[0][1];
    for (int i = 0; i < 4; ++i) {
        // One non-finite corner drops the whole quad, as no edge crossing could be computed from
        // it.
        if (!std::isfinite(pCorners[i][0]) || !std::isfinite(pCorners[i][1])) {
            return;
        }
        fMinY = std::min<double>(fMinY, pCorners[i][1]);
        fMaxY = std::max<double>(fMaxY, pCorners[i][1]);
    }
    // A pixel is covered when its centre (x + 0.5, y + 0.5) lies between the
    // leftmost and rightmost edge crossing of its row (left edge inclusive).
    const int64_t nRowFirst = std::max<int64_t>(ClampToInt(std::ceil(fMinY - 0.5)), 0);
    // Keeps the rows whose centres lie within the quad's height. From y = 1.2 to 3.6 these are
    // rows 1 to 3, with centres 1.5 to 3.5.
    const int64_t nRowLast = std::min<int64_t>(ClampToInt(std::floor(fMaxY - 0.5)), int64_t(m_nHeight) - 1);
    for (int64_t row = nRowFirst; row <= nRowLast; ++row) {
        const double yc = static_cast<double>(row) + 0.5;
        double fLeft = 0.0;
        double fRight = 0.0;
        int nCrossings = 0;
        for (int i = 0; i < 4; ++i) {
            const Wm4::Vector2f& p = pCorners[i];
            const Wm4::Vector2f& q = pCorners[(i + 1) % 4];
            // Each edge includes its lower y and excludes its higher one, so a corner lying
            // exactly on the row centre is not counted for both edges of a passing outline.
            // Horizontal edges never cross, which also keeps the division below away from zero.
            const bool bCrosses = (p[1] <= yc && yc < q[1]) || (q[1] <= yc && yc < p[1]);
            if (!bCrosses) {
                continue;
            }
            const double x = p[0] + (yc - p[1]) * (static_cast<double>(q[0]) - p[0]) / (static_cast<double>(q[1]) - p[1]);
            // Only the outermost crossings are kept, so a dented or self-crossing quad is filled
            // across its gaps.
            fLeft = nCrossings == 0 ? x : std::min(fLeft, x);
            fRight = nCrossings == 0 ? x : std::max(fRight, x);
            ++nCrossings;
        }
        if (nCrossings < 2) {
            continue;
        }
        const int64_t nFirst = std::max<int64_t>(ClampToInt(std::ceil(fLeft - 0.5)), 0);
        // The right end is exclusive: crossings at 2.0 and 5.0 paint columns 2, 3 and 4. A quad
        // starting at 5.0 begins with column 5, so quads sharing that edge do not paint a column
        // twice.
        const int64_t nLast = std::min<int64_t>(ClampToInt(std::ceil(fRight - 0.5)) - 1, int64_t(m_nWidth) - 1);
        for (int64_t x = nFirst; x <= nLast; ++x) {
            SetPixel(static_cast<uint32_t>(x), static_cast<uint32_t>(row), vColor, 0.5f);
        }
    }
}

// ---- Sampling and filtering ----------------------------------------------------------------

namespace {

// v clamped to [0, nSize - 1] (NaN to 0).
float ClampCoordinate(float v, uint32_t nSize)
{
    // Callers must rule out a size of 0 first, since nSize - 1 would wrap around.
    const float fMax = static_cast<float>(nSize - 1);
    if (!(v > 0.0f)) {
        return 0.0f;
    }
    return v > fMax ? fMax : v;
}

}  // namespace

void Image::SampleBilinear(float x, float y, float* pOut) const
{
    if (m_nWidth == 0 || m_nHeight == 0) {
        std::fill(pOut, pOut + m_nChannels, 0.0f);
        return;
    }
    // Whole coordinates fall on pixels, with no half-pixel offset, and positions outside take the
    // nearest edge.
    x = ClampCoordinate(x, m_nWidth);
    y = ClampCoordinate(y, m_nHeight);
    // The extra min is needed for very large sides: a float cannot hold every integer above 2^24,
    // so the clamped coordinate may round up past the last pixel.
    const uint32_t i = std::min(static_cast<uint32_t>(x), m_nWidth - 1);
    const uint32_t j = std::min(static_cast<uint32_t>(y), m_nHeight - 1);
    // At the last column or row the neighbour is the pixel itself, so nothing beyond the image is
    // read.
    const uint32_t i1 = std::min(i + 1, m_nWidth - 1);
    const uint32_t j1 = std::min(j + 1, m_nHeight - 1);
    const float fx = x - static_cast<float>(i);
    const float fy = y - static_cast<float>(j);
    const unsigned char* p00 = GetPixel(i, j);
    const unsigned char* p10 = GetPixel(i1, j);
    const unsigned char* p01 = GetPixel(i, j1);
    const unsigned char* p11 = GetPixel(i1, j1);
    for (uint32_t c = 0; c < m_nChannels; ++c) {
        // Results stay on the byte scale 0 to 255. At x = 1.25 on a row with bytes 100 and 200 in
        // columns 1 and 2, the value is 0.75 * 100 + 0.25 * 200 = 125.
        pOut[c] = (1 - fx) * (1 - fy) * p00[c] + fx * (1 - fy) * p10[c] + (1 - fx) * fy * p01[c] + fx * fy * p11[c];
    }
}

void Image::SampleNearest(float x, float y, float* pOut) const
{
    if (m_nWidth == 0 || m_nHeight == 0) {
        std::fill(pOut, pOut + m_nChannels, 0.0f);
        return;
    }
    x = ClampCoordinate(x, m_nWidth);
    y = ClampCoordinate(y, m_nHeight);
    uint32_t i = static_cast<uint32_t>(x);
    uint32_t j = static_cast<uint32_t>(y);
    // An exact half stays at the lower pixel: 2.5 reads column 2 and 2.6 reads column 3.
    i = std::min(i + (x - static_cast<float>(i) > 0.5f ? 1u : 0u), m_nWidth - 1);
    j = std::min(j + (y - static_cast<float>(j) > 0.5f ? 1u : 0u), m_nHeight - 1);
    const unsigned char* p = GetPixel(i, j);
    for (uint32_t c = 0; c < m_nChannels; ++c) {
        pOut[c] = static_cast<float>(p[c]);
    }
}

void Image::BoxBlur(int32_t nRadius)
{
    if (m_nChannels < 3 || m_nHeight < 1 || m_nWidth < 1 || nRadius < 0) {
        return;
    }
    // Alpha is averaged in four-channel images; with more channels than four, those after the
    // third are kept.
    const uint32_t nAveraged = m_nChannels == 4 ? 4 : 3;
    const int64_t r = nRadius;
    // Runs in place in scan order, so the window holds averaged pixels above and to the left and
    // original ones elsewhere. Changing the order of the loops changes the picture.
    for (uint32_t y = 0; y < m_nHeight; ++y) {
        const uint32_t y0 = static_cast<uint32_t>(std::max<int64_t>(0, int64_t(y) - r));
        const uint32_t y1 = static_cast<uint32_t>(std::min<int64_t>(int64_t(m_nHeight) - 1, int64_t(y) + r));
        for (uint32_t x = 0; x < m_nWidth; ++x) {
            const uint32_t x0 = static_cast<uint32_t>(std::max<int64_t>(0, int64_t(x) - r));
            const uint32_t x1 = static_cast<uint32_t>(std::min<int64_t>(int64_t(m_nWidth) - 1, int64_t(x) + r));
            float fSums[4] = {0, 0, 0, 0};
            for (uint32_t wy = y0; wy <= y1; ++wy) {
                for (uint32_t wx = x0; wx <= x1; ++wx) {
                    const unsigned char* p = GetPixel(wx, wy);
                    for (uint32_t c = 0; c < nAveraged; ++c) {
                        fSums[c] += p[c];
                    }
                }
            }
            // The window shrinks at the borders, so the divisor is the number of pixels really
            // summed: with radius 1 it is 9 inside the picture and 4 in a corner.
            const float fCount = static_cast<float>(uint64_t(x1 - x0 + 1) * (y1 - y0 + 1));
            unsigned char* p = GetPixel(x, y);
            for (uint32_t c = 0; c < nAveraged; ++c) {
                p[c] = ClampToByte(fSums[c] / fCount);
            }
        }
    }
}

// ---- Stored form --------------------------------------------------------------------------

bool Image::Store(BinarySerializer& s, ICompressor* pCompressor) const
{
    // The write stands to the left of && throughout, so later fields are still written after a
    // failure and bOK merely remembers it. The order of fields must match the reads in
    // RestoreWithStatus.
    bool bOK = s.WriteString(ImageVersion2);
    bOK = s.WriteUInt(m_nWidth) && bOK;
    bOK = s.WriteUInt(m_nHeight) && bOK;
    bOK = s.WriteUInt(m_nChannels) && bOK;
    bOK = s.WriteInt(m_nBlendMode) && bOK;
    std::vector<unsigned char> vCompressed;
    bool bCompressed = false;
    int32_t nFormat = ICompressor::FormatJPEG;
    if (pCompressor != nullptr) {
        // JPEG drops alpha: pictures with transparency are stored as PNG
        // where the compressor has it.
        if (HasTransparency(*this) && pCompressor->SupportsFormat(ICompressor::FormatPNG)) {
            nFormat = ICompressor::FormatPNG;
        }
        // The encoder is asked even when the format is not supported; only
        // both together select the compressed form.
        const bool bSupported = pCompressor->SupportsFormat(nFormat);
        const bool bEncoded = pCompressor->CompressImage(*this, vCompressed, nFormat);
        bCompressed = bSupported && bEncoded;
    }
    // Tells the reader which form follows: a format code and the encoded bytes, or the raw pixels
    // alone.
    bOK = s.WriteBool(bCompressed) && bOK;
    if (bCompressed) {
        bOK = s.WriteInt(nFormat) && bOK;
        bOK = s.WriteVector(vCompressed) && bOK;
    } else {
        bOK = s.WriteVector(m_vPixels) && bOK;
    }
    return bOK;
}

bool Image::Restore(BinarySerializer& s, ICompressor* pCompressor)
{
    // An undecoded picture also returns false, although this image has then been replaced by the
    // red placeholder and the cursor has moved past the stored form. Callers that need the
    // difference use RestoreWithStatus.
    return RestoreWithStatus(s, pCompressor) == RestoreStatus::Restored;
}

Image::RestoreStatus Image::RestoreWithStatus(BinarySerializer& s, ICompressor* pCompressor)
{
    // Everything is read into a scratch image, which replaces this one only
    // when the stored form was complete and consistent.
    const uint32_t nStart = s.GetCursor();
    Image restored(0, 0, 0);
    // Starts as the failure value; the failing paths below throw and meet in one handler.
    RestoreStatus status = RestoreStatus::Damaged;
    try {
        std::string sVersion;
        uint32_t nWidth = 0;
        uint32_t nHeight = 0;
        uint32_t nChannels = 0;
        int32_t nBlendMode = 0;
        if (!s.ReadString(sVersion) || !s.ReadUInt(nWidth) || !s.ReadUInt(nHeight) || !s.ReadUInt(nChannels) ||
            !s.ReadInt(nBlendMode)) {
            throw std::runtime_error("truncated image header");
        }
        const int nVersion = sVersion == ImageVersion2 ? 2 : sVersion == ImageVersion1 ? 1 : 0;
        if (nChannels < 1 || nChannels > 4) {
            // Pixels are 1 to 4 bytes; with that, every pixel loop is bounded
            // by the stored bytes.
            DebugPrintf("Image::Restore: %u channels per pixel\n", nChannels);
            throw std::runtime_error("channel count");
        }
        // An overflowing product saturates to UINT64_MAX, which cannot equal a real block length
        // and fails the placeholder test.
        const uint64_t nBytes = ByteCount(nWidth, nHeight, nChannels);
        bool bCompressed = false;
        if (nVersion == 2 && !s.ReadBool(bCompressed)) {
            throw std::runtime_error("truncated image header");
        }
        std::vector<unsigned char> vBlock;
        if (bCompressed) {
            int32_t nFormat = 0;
            if (!s.ReadInt(nFormat) || !s.ReadVector(vBlock)) {
                throw std::runtime_error("truncated compressed pixels");
            }
            bool bDecoded = false;
            if (pCompressor != nullptr && pCompressor->SupportsFormat(nFormat)) {
                // The decoder sizes the scratch image itself, so the result takes its size from
                // the encoded bytes; the header's size is used for the placeholder.
                bDecoded = pCompressor->DecompressImage(vBlock, nFormat, restored);
            }
            if (bDecoded) {
                status = RestoreStatus::Restored;
            } else {
                if (!IsPlausiblePlaceholder(nBytes, vBlock.size())) {
                    DebugPrintf("Image::Restore: %zu compressed bytes cannot hold a %u x %u x %u image\n",
                                vBlock.size(), nWidth, nHeight, nChannels);
                    throw std::runtime_error("oversized image");
                }
                // Sets the size and paints all pixels again, so nothing remains of what a failed
                // decoder may have left in the scratch image.
                restored.SetSize(nWidth, nHeight, nChannels);
                restored.Fill(Wm4::Vector4f(1.0f, 0.0f, 0.0f, 1.0f));
                status = RestoreStatus::Undecoded;
            }
        } else {
            if (!s.ReadVector(vBlock)) {
                throw std::runtime_error("truncated pixels");
            }
            if (vBlock.size() != nBytes) {
                DebugPrintf("Image::Restore: %zu pixel bytes stored for a %u x %u x %u image\n", vBlock.size(), nWidth,
                            nHeight, nChannels);
                throw std::runtime_error("pixel block length");
            }
            // The block length has just been matched to these sides, so the vector can be taken
            // over by swap without a second allocation or copy.
            restored.m_nWidth = nWidth;
            restored.m_nHeight = nHeight;
            restored.m_nChannels = nChannels;
            restored.m_vPixels.swap(vBlock);
            status = RestoreStatus::Restored;
        }
        // Set after decoding so that the stored mode replaces whatever the scratch image held.
        restored.m_nBlendMode = nBlendMode;
    } catch (const std::exception&) {
        // Failed reads (also xgm::BreakToDebugger from the serializer's strict
        // assertions), inconsistent sizes and allocation failures.
        status = RestoreStatus::Damaged;
    }
    if (status == RestoreStatus::Damaged) {
        // Puts the cursor back where the image began; the fields of this image have not been
        // touched at this point.
        s.SetCursor(nStart);
        return status;
    }
    // Nothing from here on can throw, so the image changes completely or not at all. An undecoded
    // placeholder is taken over in the same way as a restored picture.
    m_nWidth = restored.m_nWidth;
    m_nHeight = restored.m_nHeight;
    m_nChannels = restored.m_nChannels;
    m_nBlendMode = restored.m_nBlendMode;
    m_vPixels.swap(restored.m_vPixels);
    return status;
}

}  // namespace xgm
