/*
 * Formats an image as text in memory, then hands it to an AtomicFileWriter in a single write.
 * Read, Write and WritePPMImage only forward, so the checks sit on one path: WriteImage tests the
 * pointer, ComposeText the image.
 */
#include "image/PPMImageReadWrite.h"

#include <cstdio>

#include "base/AtomicFileWriter.h"
#include "base/DebugAssert.h"
#include "image/Image.h"

namespace xgm {

PPMImageReadWrite::~PPMImageReadWrite() = default;

bool PPMImageReadWrite::ReadImage(const std::wstring& /*sPath*/, Image* /*pImage*/)
{
    lgASSERT(false);
    return false;
}

std::string PPMImageReadWrite::ComposeText(const Image& image)
{
    const uint32_t nWidth = image.Width();
    const uint32_t nHeight = image.Height();
    const uint32_t nChannels = image.Channels();
    // Widening the width first matters where size_t has 64 bits: 65536 x 65536 would wrap to 0 in
    // 32 bits and pass this check.
    if (nWidth == 0 || nHeight == 0 || nChannels == 0 ||
        image.Bytes().size() < size_t(nWidth) * nHeight * nChannels) {
        return std::string();
    }
    // The longest pixel line, "255 255 255" plus its newline, takes 12 characters; the header
    // needs at most 29 of the 32.
    std::string sText;
    // About 12 characters a pixel.
    sText.reserve(32 + size_t(nWidth) * nHeight * 12);
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "P3\n%u %u\n255\n", nWidth, nHeight);
    sText += buffer;
    for (uint32_t y = 0; y < nHeight; ++y) {
        for (uint32_t x = 0; x < nWidth; ++x) {
            const unsigned char* pPixel = image.GetPixel(x, y);
            // The modulo keeps indices within the pixel: two channels give 0, 1, 0 and one gives
            // 0, 0, 0.
            std::snprintf(buffer, sizeof(buffer), "%u %u %u\n", unsigned(pPixel[0]), unsigned(pPixel[1 % nChannels]),
                          unsigned(pPixel[2 % nChannels]));
            sText += buffer;
        }
    }
    return sText;
}

bool PPMImageReadWrite::WriteImage(const std::wstring& sPath, const Image* pImage)
{
    if (pImage == nullptr) {
        return false;
    }
    const std::string sText = ComposeText(*pImage);
    // Empty text can only mean refusal, since an accepted image yields at least the header.
    if (sText.empty()) {
        return false;
    }
    AtomicFileWriter writer(WidePathToUTF8(sPath));
    std::FILE* pFile = writer.Open();
    if (pFile == nullptr) {
        return false;
    }
    if (std::fwrite(sText.data(), 1, sText.size(), pFile) != sText.size()) {
        writer.Discard();
        return false;
    }
    return writer.Commit();
}

bool PPMImageReadWrite::Read(const std::wstring& sPath, Image* pImage)
{
    return ReadImage(sPath, pImage);
}

bool PPMImageReadWrite::Write(const std::wstring& sPath, Image* pImage)
{
    return WriteImage(sPath, pImage);
}

bool WritePPMImage(const Image& image, const std::string& sPath)
{
    PPMImageReadWrite writer;
    return writer.WriteImage(UTF8ToWidePath(sPath), &image);
}

}  // namespace xgm
