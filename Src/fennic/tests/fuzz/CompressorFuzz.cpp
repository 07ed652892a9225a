// libFuzzer target over decoding the compressed pictures of scene archives: an
// archive (a saved scene, an auto-save) can come from anywhere. The first byte
// picks the format code, the rest is the encoded picture. Decoding must never
// crash, hang or allocate beyond the reader's size limits; a refused picture
// leaves the image as it was, an accepted one has exactly width x height x 4
// bytes within the limits.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "FuzzCheck.h"
#include "core/ImageReadWrite.h"
#include "image/Image.h"
#include "sys/FCCompressor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (nSize < 1) {
        return 0;
    }
    const int32_t nFormat = pData[0] % 4;
    const std::vector<unsigned char> vBytes(pData + 1, pData + nSize);
    FCCompressor compressor;
    xgm::Image image(1, 1, 3);
    const bool bDecoded = compressor.DecompressImage(vBytes, nFormat, image);
    if (!bDecoded) {
        FUZZ_CHECK(image.Width() == 1 && image.Height() == 1 && image.Channels() == 3);
        return 0;
    }
    FUZZ_CHECK(nFormat == xgm::ICompressor::FormatJPEG || nFormat == xgm::ICompressor::FormatPNG);
    FUZZ_CHECK(image.Channels() == 4);
    FUZZ_CHECK(image.Width() > 0 && image.Width() <= uint32_t(xgm::QtImageReadWriteImpl::MaxSide));
    FUZZ_CHECK(image.Height() > 0 && image.Height() <= uint32_t(xgm::QtImageReadWriteImpl::MaxSide));
    FUZZ_CHECK(image.Bytes().size() == size_t(image.Width()) * image.Height() * 4);
    return 0;
}
