/*
 * Places pixel blocks in a bound image by keeping a list of free rectangles that do not overlap.
 * SetImage must come first, as it starts the list with the whole image. Each Insert takes one
 * rectangle off the list, writes the block into its corner and puts back up to two leftovers. Free
 * space is not merged or given back, so it only shrinks until SetImage runs again.
 */
#include "image/ImagePacker.h"

#include <algorithm>

#include "image/Image.h"

namespace xgm {

namespace {

constexpr int32_t RectLimit = 2147483647;

void ExtendRect(Wm4::AxisAlignedBox2i& vRect, const Wm4::AxisAlignedBox2i& vBlock)
{
    for (int i = 0; i < 2; ++i) {
        vRect.Min[i] = std::min(vRect.Min[i], vBlock.Min[i]);
        vRect.Max[i] = std::max(vRect.Max[i], vBlock.Max[i]);
    }
}

}  // namespace

Wm4::AxisAlignedBox2i ImagePacker::EmptyRect()
{
    // The box is inside out, so the first ExtendRect yields exactly the block's own box without a
    // special case for empty.
    return Wm4::AxisAlignedBox2i(RectLimit, -RectLimit, RectLimit, -RectLimit);
}

ImagePacker::ImagePacker()
    : m_vPackedRegion(EmptyRect()),
      m_vChangedRegion(EmptyRect())
{
}

ImagePacker::~ImagePacker() = default;

void ImagePacker::SetImage(std::shared_ptr<Image> pImage)
{
    m_pImage = std::move(pImage);
    m_vFree.clear();
    if (m_pImage) {
        m_vFree.push_back(FreeRect{0, 0, m_pImage->Width(), m_pImage->Height()});
    }
    m_vPackedRegion = EmptyRect();
    m_vChangedRegion = EmptyRect();
}

bool ImagePacker::CanFit(uint32_t nWidth, uint32_t nHeight) const
{
    if (nWidth == 0 || nHeight == 0) {
        return false;
    }
    return std::any_of(m_vFree.begin(), m_vFree.end(),
                       [&](const FreeRect& r) { return nWidth <= r.nWidth && nHeight <= r.nHeight; });
}

bool ImagePacker::Insert(uint32_t nWidth, uint32_t nHeight, const std::vector<unsigned char>& vBytes,
                         uint32_t nChannels, PackedRect& vRect, Image* pCovered)
{
    if (!m_pImage || nChannels != m_pImage->Channels() || nWidth == 0 || nHeight == 0) {
        return false;
    }
    // The 64-bit product keeps a size such as 65536 x 65536 from wrapping to 0 and matching an
    // empty buffer.
    if (static_cast<uint64_t>(nWidth) * nHeight * nChannels != vBytes.size()) {
        return false;
    }
    size_t nBest = m_vFree.size();
    uint64_t nBestWaste = UINT64_MAX;
    for (size_t i = 0; i < m_vFree.size(); ++i) {
        const FreeRect& r = m_vFree[i];
        if (nWidth <= r.nWidth && nHeight <= r.nHeight) {
            const uint64_t nWaste = uint64_t(r.nWidth) * r.nHeight - uint64_t(nWidth) * nHeight;
            // The strict comparison keeps the earliest rectangle on ties.
            if (nWaste < nBestWaste) {
                nBest = i;
                nBestWaste = nWaste;
            }
        }
    }
    if (nBest == m_vFree.size()) {
        return false;
    }
    // Copied by value, because the erase below would invalidate a reference into the vector.
    const FreeRect r = m_vFree[nBest];
    m_vFree.erase(m_vFree.begin() + static_cast<std::ptrdiff_t>(nBest));
    // The old pixels must be read before SetSubImage overwrites them.
    if (pCovered != nullptr) {
        m_pImage->GetSubImage(*pCovered, r.x, r.y, nWidth, nHeight);
    }
    m_pImage->SetSubImage(vBytes, nChannels, r.x, r.y, nWidth, nHeight);

    // The leftover L-shape is cut into two rectangles; the cut runs along the
    // shorter leftover side so that the larger part stays as large as possible.
    const uint32_t nRightW = r.nWidth - nWidth;
    const uint32_t nBelowH = r.nHeight - nHeight;
    FreeRect right{r.x + nWidth, r.y, nRightW, r.nHeight};
    FreeRect below{r.x, r.y + nHeight, nWidth, nBelowH};
    // For a 100 x 100 rectangle and an 80 x 30 block, 20 < 70, so right becomes 20 x 30 and below
    // 100 x 70. Otherwise right keeps the full height and below only the block's width. Either way
    // the two parts and the block cover the rectangle without overlap.
    if (nRightW < nBelowH) {
        right.nHeight = nHeight;
        below.nWidth = r.nWidth;
    }
    for (const FreeRect& rest : {right, below}) {
        if (rest.nWidth > 0 && rest.nHeight > 0) {
            m_vFree.push_back(rest);
        }
    }

    // Image sides are below 2^31 here: a block of this size fit into them.
    vRect.x = static_cast<int32_t>(r.x);
    vRect.y = static_cast<int32_t>(r.y);
    vRect.nWidth = static_cast<int32_t>(nWidth);
    vRect.nHeight = static_cast<int32_t>(nHeight);
    // Arguments run min x, max x, min y, max y; the maxima lie one past the last pixel.
    const Wm4::AxisAlignedBox2i vBox(vRect.x, vRect.x + vRect.nWidth, vRect.y, vRect.y + vRect.nHeight);
    ExtendRect(m_vPackedRegion, vBox);
    ExtendRect(m_vChangedRegion, vBox);
    return true;
}

void ImagePacker::ResetChangedRegion()
{
    m_vChangedRegion = EmptyRect();
}

std::shared_ptr<ImagePacker> ImagePacker::Clone(std::shared_ptr<Image> pImage) const
{
    auto pClone = std::make_shared<ImagePacker>();
    // No pixels are copied here, and the free list is taken over unchanged, so pImage should have
    // the size of the image it was built for.
    pClone->m_pImage = std::move(pImage);
    pClone->m_vFree = m_vFree;
    pClone->m_vPackedRegion = m_vPackedRegion;
    return pClone;
}

}  // namespace xgm
