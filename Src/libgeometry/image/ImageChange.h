#pragma once
// Undo record of the pixels of one image: pixels taken out (with their
// rectangle), pixels put in (with theirs), and the colour that fills a
// rectangle whose pixels are taken out. A replacing record swaps the removed
// and the inserted pixels at their rectangles instead of painting.

#include <cstdint>

#include "image/Image.h"
#include "wm4/Wm4AxisAlignedBox2.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {

class ImageChange
{
public:
    ImageChange();
    virtual ~ImageChange();

    // Records pixels put into the box (whose size must be the image's) and
    // the colour that undo paints back into it.
    void SetInserted(const Image& imInserted, const Wm4::AxisAlignedBox2i& vRect, const Wm4::Vector4f& vColor);
    // Records pixels taken out of the box; redo paints the colour into it.
    void SetRemoved(const Image& imRemoved, const Wm4::AxisAlignedBox2i& vRect, const Wm4::Vector4f& vColor);
    // Records the box's pixels before (removed) and after (inserted) an edit:
    // redo copies the inserted, undo the removed pixels.
    void SetReplaced(const Image& imRemoved, const Image& imInserted, const Wm4::AxisAlignedBox2i& vRect);

    // Forward redoes, backward undoes the change on the target image.
    void Apply(Image& target, bool bForward) const;

    // Memory of the two images plus 147.
    uint64_t GetMemorySize() const;

    bool HasRemoved() const { return m_bHasRemoved; }
    bool HasInserted() const { return m_bHasInserted; }
    bool IsReplace() const { return m_bReplace; }
    const Image& GetRemoved() const { return m_imRemoved; }
    const Image& GetInserted() const { return m_imInserted; }
    const Wm4::AxisAlignedBox2i& GetRemovedRect() const { return m_vRemovedRect; }
    const Wm4::AxisAlignedBox2i& GetInsertedRect() const { return m_vInsertedRect; }
    const Wm4::Vector4f& GetFillColor() const { return m_vFillColor; }

private:
    Image m_imRemoved;
    Wm4::AxisAlignedBox2i m_vRemovedRect;
    Image m_imInserted;
    Wm4::AxisAlignedBox2i m_vInsertedRect;
    bool m_bHasRemoved;
    bool m_bHasInserted;
    bool m_bReplace;
    Wm4::Vector4f m_vFillColor;
};

}  // namespace xgm
