#pragma once
// Oriented 3-D box: centre, three unit axes, three extents (half side lengths).

#include "wm4/Wm4Vector3.h"

namespace Wm4 {

template <class Real>
class Box3
{
public:
    Box3() : Extent{Real(0), Real(0), Real(0)} {}
    Box3(const Vector3<Real>& rkCenter, const Vector3<Real>* akAxis, const Real* afExtent)
        : Center(rkCenter), Axis{akAxis[0], akAxis[1], akAxis[2]}, Extent{afExtent[0], afExtent[1], afExtent[2]}
    {
    }
    Box3(const Vector3<Real>& rkCenter, const Vector3<Real>& rkAxis0, const Vector3<Real>& rkAxis1,
         const Vector3<Real>& rkAxis2, Real fExtent0, Real fExtent1, Real fExtent2)
        : Center(rkCenter), Axis{rkAxis0, rkAxis1, rkAxis2}, Extent{fExtent0, fExtent1, fExtent2}
    {
    }

    // The eight corners: index bit k set means +Extent[k] along Axis[k].
    void ComputeVertices(Vector3<Real> akVertex[8]) const
    {
        for (int i = 0; i < 8; ++i) {
            Vector3<Real> kV = Center;
            for (int k = 0; k < 3; ++k) {
                const Real fSign = (i & (1 << k)) ? Real(1) : Real(-1);
                kV += Axis[k] * (fSign * Extent[k]);
            }
            akVertex[i] = kV;
        }
    }

    Vector3<Real> Center;
    Vector3<Real> Axis[3];
    Real Extent[3];
};

typedef Box3<float> Box3f;
typedef Box3<double> Box3d;

}  // namespace Wm4
