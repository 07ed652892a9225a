#pragma once
// The application's image compressor for scene archives, on Qt's image codecs:
// format 1 is JPEG at quality 100, format 2 PNG at the default compression.
// The archive's image store asks for PNG when an image has transparency, so
// alpha survives; opaque images are stored as JPEG.
//
// Failures are answered as failures: an image that is not four-channel, an
// unknown code, bytes that do not decode, or a picture larger than the image
// reader accepts (checked before decoding) give false, and the image store
// then falls back to its placeholder. Any thread may use a compressor.

#include <memory>

#include "image/ICompressor.h"

namespace fc {
class SceneArchive;
}

class FCCompressor : public xgm::ICompressor
{
public:
    // True for JPEG and PNG.
    bool SupportsFormat(int32_t nFormat) override;
    bool CompressImage(const xgm::Image& image, std::vector<unsigned char>& vBytes, int32_t nFormat) override;
    bool DecompressImage(const std::vector<unsigned char>& vBytes, int32_t nFormat, xgm::Image& image) override;
};

// A new scene archive with an FCCompressor installed; every archive the
// application saves, opens or auto-saves is made here.
std::shared_ptr<fc::SceneArchive> CreateSceneArchive();
