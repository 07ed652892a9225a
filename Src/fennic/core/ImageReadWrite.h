#pragma once
// Image files through Qt: the back end the geometry library's image files
// (xgm::ImageIO) read and write with. Every format Qt can load is read;
// writing takes the format from the file name's suffix.
//
// Images handed over have four channels in the order red, green, blue,
// alpha, row 0 at the bottom of the picture (Qt's rows run from the top).
// Messages go to the debug output. The object has no state; any thread may
// use it.

#include "image/ImageIO.h"

namespace xgm {

class QtImageReadWriteImpl : public IImageReadWrite
{
public:
    /// Largest side and pixel count a file may claim; larger pictures are
    /// refused before anything is decoded.
    static constexpr int MaxSide = 16384;
    static constexpr long long MaxPixels = 1LL << 26;

    /// False, leaving the image as it was, when the file is missing, is not
    /// a picture Qt can decode, is damaged or claims a larger size than the
    /// limits above.
    bool Read(const std::wstring& sPath, Image* pImage) override;
    /// False when the image is not a four-channel picture, the suffix names
    /// no format Qt can write, or the write fails; an existing file is
    /// replaced only by a complete write.
    bool Write(const std::wstring& sPath, Image* pImage) override;
};

}  // namespace xgm
