#pragma once
// Image compressor handed to the stored forms of images (and through them of
// materials and material sets). The application supplies an implementation
// built on its image codecs; this base answers false to everything, so an
// image stored with it keeps its raw pixels.

#include <cstdint>
#include <vector>

namespace xgm {

class Image;

class ICompressor
{
public:
    // Format codes of compressed pixel blocks.
    static constexpr int32_t FormatJPEG = 1;
    static constexpr int32_t FormatPNG = 2;

    virtual ~ICompressor() = default;

    virtual bool SupportsFormat(int32_t /*nFormat*/) { return false; }
    // Encodes the image into vBytes; false when it cannot.
    virtual bool CompressImage(const Image& /*image*/, std::vector<unsigned char>& /*vBytes*/, int32_t /*nFormat*/)
    {
        return false;
    }
    // Sizes and fills the image from the encoded bytes; false when they cannot
    // be decoded.
    virtual bool DecompressImage(const std::vector<unsigned char>& /*vBytes*/, int32_t /*nFormat*/, Image& /*image*/)
    {
        return false;
    }
};

}  // namespace xgm
