#pragma once
// One defect that the defect tracker found on a mesh: an open boundary, a
// non-manifold spot or a small component. The inspector's widget marks each
// with a ball of the defect's kind joined to the point the defect reports.
//
// Held by shared references; the tracker owns the list, tools and widgets
// keep references to single defects.

#include "wm4/Wm4Vector3.h"

namespace xgm {

class MeshDefect
{
public:
    enum Type
    {
        OpenBoundary = 1,
        NonManifold = 2,
        SmallComponent = 3
    };

    virtual ~MeshDefect() = default;

    /// One of Type.
    virtual int GetType() const = 0;
    /// A point on the mesh: the first boundary vertex of a boundary, the
    /// centroid of the first triangle otherwise. The second point (the same
    /// vertex for a boundary, the triangle's normal otherwise) goes to
    /// *pSecond when given.
    virtual Wm4::Vector3f GetLocation(Wm4::Vector3f* pSecond = nullptr) const = 0;
};

}  // namespace xgm
