#pragma once
// Writes an 8-bit image as a plain-text ("P3") portable pixmap: a header of
// "P3", the width and height, and "255", then one line per pixel with its
// first three channels in decimal, rows from y = 0 up and, within a row, from
// x = 0 to the right, as the image stores them. A fourth channel is not
// written; an image of one or two channels repeats them (channel k of the line
// is channel k mod channels of the pixel). Nothing is read from PPM files.
//
// The whole text is composed before the file is touched, and the file is
// replaced only once the text is completely on the disk: an empty image or a
// failed write leaves the old file, or none, in place.

#include <string>

#include "image/ImageIO.h"

namespace xgm {

class Image;

class PPMImageReadWrite : public IImageReadWrite
{
public:
    ~PPMImageReadWrite() override;

    // Does not read: reports the assertion "false" and returns false; the image is unchanged.
    bool ReadImage(const std::wstring& sPath, Image* pImage);
    // False for a missing or empty image (width, height or channels 0), or when
    // the file cannot be written.
    bool WriteImage(const std::wstring& sPath, const Image* pImage);

    // The file interface of the image front end.
    bool Read(const std::wstring& sPath, Image* pImage) override;
    bool Write(const std::wstring& sPath, Image* pImage) override;

    // The file's text, empty for an image that WriteImage refuses.
    static std::string ComposeText(const Image& image);
};

// Writes the image to the file named by a UTF-8 path.
bool WritePPMImage(const Image& image, const std::string& sPath);

}  // namespace xgm
