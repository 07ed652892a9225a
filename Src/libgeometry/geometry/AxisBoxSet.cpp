/*
 * Keeps a union box in step with the list, so both queries test it first and then stop at the
 * first matching member. Adding only ever grows the union; clearing resets it together with the
 * list.
 */
#include "geometry/AxisBoxSet.h"

#include <cfloat>

namespace xgm {

namespace {

// Each minimum exceeds its maximum, so no point passes the range test and Contains on an empty
// list ends at the union.
Wm4::AxisAlignedBox3f EmptyBox()
{
    return Wm4::AxisAlignedBox3f(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
}

// Closed on every side.
bool ContainsPoint(const Wm4::AxisAlignedBox3f& box, const Wm4::Vector3f& p)
{
    for (int k = 0; k < 3; ++k) {
        // Negated so that a NaN coordinate counts as outside.
        if (!(box.Min[k] <= p[k] && p[k] <= box.Max[k])) {
            return false;
        }
    }
    return true;
}

}  // namespace

AxisBoxSet::AxisBoxSet() : m_UnionBox(EmptyBox())
{
}

void AxisBoxSet::AddBox(const Wm4::AxisAlignedBox3f& box)
{
    if (m_vBoxes.empty()) {
        m_UnionBox = box;
    } else {
        for (int k = 0; k < 3; ++k) {
            if (box.Min[k] < m_UnionBox.Min[k]) {
                m_UnionBox.Min[k] = box.Min[k];
            }
            if (box.Max[k] > m_UnionBox.Max[k]) {
                m_UnionBox.Max[k] = box.Max[k];
            }
        }
    }
    m_vBoxes.push_back(box);
}

void AxisBoxSet::Clear()
{
    m_vBoxes.clear();
    m_UnionBox = EmptyBox();
}

bool AxisBoxSet::Contains(const Wm4::Vector3f& vPoint) const
{
    if (!ContainsPoint(m_UnionBox, vPoint)) {
        return false;
    }
    for (const Wm4::AxisAlignedBox3f& box : m_vBoxes) {
        if (ContainsPoint(box, vPoint)) {
            return true;
        }
    }
    // With members spanning 0 to 1 and 4 to 5 on X, a point at X = 3 passes the union yet ends
    // here.
    return false;
}

bool AxisBoxSet::Intersects(const Wm4::AxisAlignedBox3f& box) const
{
    if (!m_UnionBox.TestIntersection(box)) {
        return false;
    }
    for (const Wm4::AxisAlignedBox3f& member : m_vBoxes) {
        if (member.TestIntersection(box)) {
            return true;
        }
    }
    return false;
}

}  // namespace xgm
