#pragma once
// A circle in space (the curve, not the disc) with nearest-point queries
// against a point and against a ray, and a ray pick test with a tolerance.
//
// The distance computations run in double precision on the circle's data
// and return floats. A value type; copied freely.

#include <array>

#include "geometry/Frame3.h"
#include "geometry/IShape.h"
#include "wm4/Wm4Circle3.h"

namespace xgm {

class Circle : public IShape
{
public:
    /// Centre at the frame's origin, in-plane axes its X and Y, normal its Z.
    Circle(const Frame3f& frame, float fRadius, float fPickWidth);
    /// The in-plane axes are the images of unit X and Y under the rotation that
    /// turns unit Z onto vNormal (a half turn about X when vNormal points along
    /// -Z). vNormal is stored as given.
    Circle(const Wm4::Vector3f& vCenter, const Wm4::Vector3f& vNormal, float fRadius, float fPickWidth);
    ~Circle() override;

    /// A hit when the ray's line passes the circle closer than 5 * fWidth at a
    /// point in front of the ray's origin. vPoint = origin + |a - origin| *
    /// direction with a the line's point nearest to the circle, fRayParameter =
    /// vPoint . direction and fDistance the line-to-circle distance.
    bool HitTest(const Wm4::Ray3f& ray, Wm4::Vector3f& vPoint, float& fRayParameter, float& fDistance,
                 float fWidth) override;

    /// The circle point nearest to p and its distance. A point on the axis is
    /// equally far from all of them; one is returned.
    virtual void NearestPoint(const Wm4::Vector3f& p, Wm4::Vector3f& vNearest, float& fDistance) const;

    /// The circle point nearest to the ray's line. When the line's point
    /// nearest to the circle is not in front of the ray's origin the ray misses:
    /// fDistance is FLT_MAX and vNearest and fRayParameter are left alone.
    /// Otherwise fRayParameter = (origin + |a - origin| * direction) . direction
    /// and fDistance the line-to-circle distance.
    virtual void NearestPointToRay(const Wm4::Ray3f& ray, Wm4::Vector3f& vNearest, float& fRayParameter,
                                   float& fDistance) const;

    const Wm4::Vector3f& GetCenter() const { return m_vCenter; }
    void SetCenter(const Wm4::Vector3f& vCenter) { m_vCenter = vCenter; }
    const Wm4::Vector3f& GetU() const { return m_vU; }
    const Wm4::Vector3f& GetV() const { return m_vV; }
    const Wm4::Vector3f& GetNormal() const { return m_vNormal; }
    float GetRadius() const { return m_fRadius; }
    float GetPickWidth() const { return m_fPickWidth; }
    /// Row-major 4 x 4; the upper 3 x 3 block is the circle's rotation.
    const std::array<float, 16>& GetRotation() const { return m_afRotation; }

private:
    void SetRotation(const Wm4::Matrix3f& R);
    Wm4::Circle3d ToQueryCircle() const;

    Wm4::Vector3f m_vCenter;
    Wm4::Vector3f m_vU;
    Wm4::Vector3f m_vV;
    Wm4::Vector3f m_vNormal;
    float m_fRadius;
    std::array<float, 16> m_afRotation;
    float m_fPickWidth;
};

}  // namespace xgm
