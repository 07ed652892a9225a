#pragma once
// Small builders and probes for the image, packer and material tests.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "image/ICompressor.h"
#include "image/Image.h"
#include "image/ImageIO.h"

namespace imgtest {

// An image whose byte of channel c at (x, y) is fn(x, y, c).
inline xgm::Image MakeImage(uint32_t nWidth, uint32_t nHeight, uint32_t nChannels,
                            const std::function<unsigned(uint32_t, uint32_t, uint32_t)>& fn)
{
    xgm::Image image(nWidth, nHeight, nChannels);
    for (uint32_t y = 0; y < nHeight; ++y) {
        for (uint32_t x = 0; x < nWidth; ++x) {
            for (uint32_t c = 0; c < nChannels; ++c) {
                // Only the low 8 bits of fn's result are kept, so 256 is stored as 0.
                image.GetPixel(x, y)[c] = static_cast<unsigned char>(fn(x, y, c));
            }
        }
    }
    return image;
}

inline std::vector<unsigned> PixelBytes(const xgm::Image& image, uint32_t x, uint32_t y)
{
    const unsigned char* p = image.GetPixel(x, y);
    // Widened to unsigned so that a failed comparison prints numbers, not characters.
    return std::vector<unsigned>(p, p + image.Channels());
}

inline size_t CountNonZeroPixels(const xgm::Image& image)
{
    size_t nCount = 0;
    for (uint32_t y = 0; y < image.Height(); ++y) {
        for (uint32_t x = 0; x < image.Width(); ++x) {
            for (uint32_t c = 0; c < image.Channels(); ++c) {
                if (image.GetPixel(x, y)[c] != 0) {
                    ++nCount;
                    // Without the break a pixel would count once per nonzero channel instead of
                    // once.
                    break;
                }
            }
        }
    }
    return nCount;
}

// Pixels whose channel 0 holds the value.
inline std::set<std::pair<uint32_t, uint32_t>> PixelsWithCount(const xgm::Image& image, unsigned nValue)
{
    std::set<std::pair<uint32_t, uint32_t>> pixels;
    for (uint32_t y = 0; y < image.Height(); ++y) {
        for (uint32_t x = 0; x < image.Width(); ++x) {
            // Channel 0 is read unconditionally, so the image needs at least one channel; a value
            // above 255 matches nothing.
            if (image.GetPixel(x, y)[0] == nValue) {
                pixels.insert({x, y});
            }
        }
    }
    return pixels;
}

// A one-channel image in add mode: drawing CountOne() adds exactly 1 per draw,
// so every byte counts how often its pixel was drawn.
inline xgm::Image CountingImage(uint32_t nWidth, uint32_t nHeight)
{
    xgm::Image image(nWidth, nHeight, 1);
    image.SetBlendMode(xgm::Image::BlendAdd);
    return image;
}
inline Wm4::Vector4f CountOne()
{
    // Scaled by 255 this is 1.5, which truncates to 1 with half a step to spare on both sides.
    // Exactly 1/255 could land just under 1 after rounding and truncate to 0.
    const float f = 1.5f / 255.0f;
    return Wm4::Vector4f(f, f, f, f);
}

// A compressor whose "format" is the raw bytes reversed, behind a marker; it
// counts its calls.
class ReversingCompressor : public xgm::ICompressor
{
public:
    explicit ReversingCompressor(bool bSupports = true, bool bEncodes = true) : m_bSupports(bSupports), m_bEncodes(bEncodes) {}
    bool SupportsFormat(int32_t nFormat) override
    {
        ++m_nSupportCalls;
        return m_bSupports && nFormat == FormatJPEG;
    }
    bool CompressImage(const xgm::Image& image, std::vector<unsigned char>& vBytes, int32_t) override
    {
        ++m_nCompressCalls;
        if (!m_bEncodes) {
            return false;
        }
        vBytes.assign(image.Bytes().rbegin(), image.Bytes().rend());
        // The size goes after the pixels, one byte per number, so only images up to 255 pixels a
        // side survive a round trip. A 2 x 1 one-channel image with bytes 5, 9 is stored as 9, 5,
        // 2, 1, 1.
        for (uint32_t v : {image.Width(), image.Height(), image.Channels()}) {
            vBytes.push_back(static_cast<unsigned char>(v));
        }
        return true;
    }
    bool DecompressImage(const std::vector<unsigned char>& vBytes, int32_t, xgm::Image& image) override
    {
        ++m_nDecompressCalls;
        if (vBytes.size() < 3) {
            return false;
        }
        const size_t n = vBytes.size() - 3;
        image.SetSize(vBytes[n], vBytes[n + 1], vBytes[n + 2]);
        // Catches cut or padded data. The image has already been resized by then, so a failed call
        // still changes it.
        if (image.Bytes().size() != n) {
            return false;
        }
        // The last n steps of the reverse range walk from byte n - 1 down to byte 0, which skips
        // the three size bytes. For 9, 5, 2, 1, 1 with n = 2 this copies 5, then 9.
        std::copy(vBytes.rend() - static_cast<std::ptrdiff_t>(n), vBytes.rend(), image.Bytes().begin());
        return true;
    }

    int m_nSupportCalls = 0;
    int m_nCompressCalls = 0;
    int m_nDecompressCalls = 0;

private:
    bool m_bSupports;
    bool m_bEncodes;
};

// An image file back end over a map of UTF-8 path -> image, recording calls.
class FakeImageFiles : public xgm::IImageReadWrite
{
public:
    bool Read(const std::wstring& sPath, xgm::Image* pImage) override
    {
        const std::string sName = xgm::WidePathToUTF8(sPath);
        m_vReads.push_back(sName);
        const auto it = m_Files.find(sName);
        // Names are compared as exact strings, so two spellings of one path are two files.
        if (it == m_Files.end()) {
            return false;
        }
        *pImage = it->second;
        return true;
    }
    bool Write(const std::wstring& sPath, xgm::Image* pImage) override
    {
        const std::string sName = xgm::WidePathToUTF8(sPath);
        m_vWrites.push_back(sName);
        // A path listed here fails before the map is touched, so an image stored under it earlier
        // stays as it was.
        if (m_FailingWrites.count(sName) != 0) {
            return false;
        }
        m_Files[sName] = *pImage;
        return true;
    }

    std::map<std::string, xgm::Image> m_Files;
    std::set<std::string> m_FailingWrites;
    std::vector<std::string> m_vReads;
    std::vector<std::string> m_vWrites;
};

}  // namespace imgtest
