#pragma once
// A list of axis-aligned boxes with their union box, for quick "is this point
// (or box) in any of them" tests: the union rejects far queries at once, and
// only queries inside it walk the list.

#include <vector>

#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class AxisBoxSet
{
public:
    // Empty list; the union is the empty box.
    AxisBoxSet();

    // Appends the box, growing the union to contain it (the first box becomes the union).
    void AddBox(const Wm4::AxisAlignedBox3f& box);
    // Empties the list (its storage is kept) and resets the union to the empty box.
    void Clear();

    // True when some box of the list contains the point (boundaries included).
    bool Contains(const Wm4::Vector3f& vPoint) const;
    // True when some box of the list overlaps the box (touching counts).
    bool Intersects(const Wm4::AxisAlignedBox3f& box) const;

    const std::vector<Wm4::AxisAlignedBox3f>& GetBoxes() const { return m_vBoxes; }
    const Wm4::AxisAlignedBox3f& GetUnionBox() const { return m_UnionBox; }

private:
    std::vector<Wm4::AxisAlignedBox3f> m_vBoxes;
    Wm4::AxisAlignedBox3f m_UnionBox;
};

}  // namespace xgm
