/*
 * Keeps one recorded edit of an image's pixels and plays it forward or backward on a target image.
 * Each setter replaces the earlier record by storing pixels and rectangle and setting all three
 * flags. Apply goes by these flags to choose between painting the fill colour and copying stored
 * pixels, so a freshly constructed record changes nothing. Apply leaves the record as it is, so it
 * can run repeatedly in either direction.
 */
#include "image/ImageChange.h"

#include "base/DebugAssert.h"

namespace xgm {

ImageChange::ImageChange()
    : m_imRemoved(0, 0, 4),
      m_vRemovedRect(0, 0, 0, 0),
      m_imInserted(0, 0, 4),
      m_vInsertedRect(0, 0, 0, 0),
      m_bHasRemoved(false),
      m_bHasInserted(false),
      m_bReplace(false),
      m_vFillColor(0.0f, 0.0f, 0.0f, 1.0f)
{
}

ImageChange::~ImageChange() = default;

// The assertion texts compare unsigned image sizes with signed box extents.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"

void ImageChange::SetInserted(const Image& imInserted, const Wm4::AxisAlignedBox2i& vRect, const Wm4::Vector4f& vColor)
{
    lgASSERT(imInserted.Width() == (vRect.Max[0]-vRect.Min[0]) && imInserted.Height() == (vRect.Max[1]-vRect.Min[1]));
    m_imInserted = imInserted;
    m_vInsertedRect = vRect;
    m_vFillColor = vColor;
    m_bHasInserted = true;
    // Only the flag is cleared: an image from an earlier SetRemoved stays in m_imRemoved and still
    // counts in GetMemorySize.
    m_bHasRemoved = false;
    m_bReplace = false;
}

void ImageChange::SetRemoved(const Image& imRemoved, const Wm4::AxisAlignedBox2i& vRect, const Wm4::Vector4f& vColor)
{
    lgASSERT(imRemoved.Width() == (vRect.Max[0]-vRect.Min[0]) && imRemoved.Height() == (vRect.Max[1]-vRect.Min[1]));
    m_imRemoved = imRemoved;
    m_vRemovedRect = vRect;
    m_vFillColor = vColor;
    m_bHasRemoved = true;
    m_bHasInserted = false;
    m_bReplace = false;
}

#pragma GCC diagnostic pop

void ImageChange::SetReplaced(const Image& imRemoved, const Image& imInserted, const Wm4::AxisAlignedBox2i& vRect)
{
    lgASSERT(imRemoved.Width() == imInserted.Width() && imRemoved.Height() == imInserted.Height());
    m_imRemoved = imRemoved;
    m_imInserted = imInserted;
    m_vRemovedRect = vRect;
    m_vInsertedRect = vRect;
    m_bHasRemoved = true;
    m_bHasInserted = true;
    // m_vFillColor keeps its old value, since Apply does not paint for a replacing record.
    m_bReplace = true;
}

namespace {

void CopyTo(Image& target, const Image& pixels, const Wm4::AxisAlignedBox2i& vRect)
{
    // Min must not be negative: the cast would turn -1 into 4294967295.
    target.SetSubImage(pixels, static_cast<uint32_t>(vRect.Min[0]), static_cast<uint32_t>(vRect.Min[1]));
}

}  // namespace

void ImageChange::Apply(Image& target, bool bForward) const
{
    if (m_bReplace) {
        if (bForward && m_bHasInserted) {
            CopyTo(target, m_imInserted, m_vInsertedRect);
        } else if (!bForward && m_bHasRemoved) {
            CopyTo(target, m_imRemoved, m_vRemovedRect);
        }
        return;
    }
    if (bForward) {
        if (m_bHasRemoved) {
            target.FillRect(m_vRemovedRect, m_vFillColor);
        }
        if (m_bHasInserted) {
            CopyTo(target, m_imInserted, m_vInsertedRect);
        }
    } else {
        // Undo paints one flat colour here, so it restores the picture exactly only if the box
        // held that colour before. An edit over other pixels needs SetReplaced.
        if (m_bHasInserted) {
            target.FillRect(m_vInsertedRect, m_vFillColor);
        }
        if (m_bHasRemoved) {
            CopyTo(target, m_imRemoved, m_vRemovedRect);
        }
    }
}

uint64_t ImageChange::GetMemorySize() const
{
    return m_imRemoved.GetMemorySize() + m_imInserted.GetMemorySize() + 147;
}

}  // namespace xgm
