#pragma once
// A per-face colour source: the colours a mesh renderer gives a triangle's
// front and back instead of the mesh's vertex colours. The mesh object
// renderer has its own (face-group colours, white); analysis tools install
// theirs (quality maps) on an object's renderer.

#include "wm4/Wm4Vector4.h"

namespace xgm {

class IFaceColorSource
{
public:
    virtual ~IFaceColorSource() = default;
    /// RGBA of the triangle's front.
    virtual Wm4::Vector4f GetFaceColor(unsigned tID) = 0;
    /// RGBA of the triangle's back.
    virtual Wm4::Vector4f GetBackFaceColor(unsigned tID) = 0;
};

}  // namespace xgm
