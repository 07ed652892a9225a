#pragma once
// A mapping between two coordinate spaces, handed to widgets and constraints
// so that they can work in one space and report in the other. Points and
// direction vectors map differently (vectors ignore translation).

#include "wm4/Wm4Vector3.h"

namespace xgm {

template <class Real>
class ICoordinateXForm3
{
public:
    // Into the mapped space, and back.
    virtual Wm4::Vector3<Real> MapPoint(const Wm4::Vector3<Real>& vPoint) = 0;
    virtual Wm4::Vector3<Real> UnmapPoint(const Wm4::Vector3<Real>& vPoint) = 0;
    virtual Wm4::Vector3<Real> MapVector(const Wm4::Vector3<Real>& vVector) = 0;
    virtual Wm4::Vector3<Real> UnmapVector(const Wm4::Vector3<Real>& vVector) = 0;
    virtual ~ICoordinateXForm3() {}
};

// Maps every point and vector to itself.
template <class Real>
class IdentityCoordinateXForm3 : public ICoordinateXForm3<Real>
{
public:
    Wm4::Vector3<Real> MapPoint(const Wm4::Vector3<Real>& vPoint) override { return vPoint; }
    Wm4::Vector3<Real> UnmapPoint(const Wm4::Vector3<Real>& vPoint) override { return vPoint; }
    Wm4::Vector3<Real> MapVector(const Wm4::Vector3<Real>& vVector) override { return vVector; }
    Wm4::Vector3<Real> UnmapVector(const Wm4::Vector3<Real>& vVector) override { return vVector; }
};

typedef ICoordinateXForm3<float> ICoordinateXForm3f;

}  // namespace xgm
