#pragma once
// Maps between points of a surface and a 2-D parameter domain.

#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class ISurfaceProjector
{
public:
    virtual ~ISurfaceProjector() {}
    // UV of a surface point; *pbOK (when given) tells whether it succeeded.
    virtual Wm4::Vector2f& ProjectToUV(Wm4::Vector2f& vUV, const Wm4::Vector3f& vPoint, bool* pbOK = nullptr) = 0;
    // Surface point (and normal) of a UV.
    virtual Wm4::Vector3f& ProjectFromUV(Wm4::Vector3f& vPoint, const Wm4::Vector2f& vUV,
                                         Wm4::Vector3f* pNormal = nullptr, bool* pbOK = nullptr) = 0;
};

}  // namespace xgm
