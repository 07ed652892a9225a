#pragma once
// Packs rectangular blocks of pixels into one bound image (a texture atlas).
//
// The packer keeps the free rectangles of the image, the packed region (the
// union of every placed block) and the changed region (the union of the blocks
// placed since the last ResetChangedRegion). Blocks are placed at the top-left
// corner of the free rectangle they fill best (least area left over, the
// earliest on ties), and the rest of that rectangle is cut into a right and a
// lower part along the shorter leftover side.

#include <cstdint>
#include <memory>
#include <vector>

#include "wm4/Wm4AxisAlignedBox2.h"

namespace xgm {

class Image;

// Where a block went: its top-left pixel and its size.
struct PackedRect
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t nWidth = 0;
    int32_t nHeight = 0;
};

class ImagePacker
{
public:
    // No image, both regions empty, no free space.
    ImagePacker();
    virtual ~ImagePacker();

    // Binds the image: its whole area becomes free and both regions empty.
    void SetImage(std::shared_ptr<Image> pImage);
    const std::shared_ptr<Image>& GetImage() const { return m_pImage; }

    // Whether some free rectangle can take a block of that size (never for an
    // empty block).
    bool CanFit(uint32_t nWidth, uint32_t nHeight) const;
    // Places a block of nChannels-byte pixels (rows of nWidth pixels, tightly
    // packed) and returns where it went.
    // False, changing nothing, when the channel count differs from the image's,
    // the bytes do not match the size, or no free rectangle can take it.
    // With pCovered, that image receives the pixels the block covered before
    // it was placed (so that an undo can put them back exactly).
    bool Insert(uint32_t nWidth, uint32_t nHeight, const std::vector<unsigned char>& vBytes, uint32_t nChannels,
                PackedRect& vRect, Image* pCovered = nullptr);

    const Wm4::AxisAlignedBox2i& GetPackedRegion() const { return m_vPackedRegion; }
    const Wm4::AxisAlignedBox2i& GetChangedRegion() const { return m_vChangedRegion; }
    void ResetChangedRegion();

    // A packer bound to pImage with a copy of the free space and of the packed
    // region, and an empty changed region.
    std::shared_ptr<ImagePacker> Clone(std::shared_ptr<Image> pImage) const;

    // Min = (2147483647, 2147483647), Max = (-2147483647, -2147483647).
    static Wm4::AxisAlignedBox2i EmptyRect();

    struct FreeRect
    {
        uint32_t x, y, nWidth, nHeight;
    };
    const std::vector<FreeRect>& GetFreeRects() const { return m_vFree; }

private:
    std::shared_ptr<Image> m_pImage;
    Wm4::AxisAlignedBox2i m_vPackedRegion;
    Wm4::AxisAlignedBox2i m_vChangedRegion;
    std::vector<FreeRect> m_vFree;
};

}  // namespace xgm
