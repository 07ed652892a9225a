/*
 * Measures how near a point or a ray comes to a circle in space. The geometry is stored in floats,
 * while the queries run in double through the Wm4 distance classes. Those take a ray as a line
 * running both ways, so both ray queries themselves discard results at or behind the ray's origin.
 */
#include "geometry/Circle.h"

#include <cfloat>
#include <cmath>

#include "geometry/VectorUtil.h"
#include "wm4/Wm4DistLine3Circle3.h"
#include "wm4/Wm4DistVector3Circle3.h"

namespace xgm {


Circle::Circle(const Frame3f& frame, float fRadius, float fPickWidth)
    : m_vCenter(frame.GetOrigin()),
      m_vU(frame.GetAxisX()),
      m_vV(frame.GetAxisY()),
      m_vNormal(frame.GetZAxis()),
      m_fRadius(fRadius),
      m_fPickWidth(fPickWidth)
{
    SetRotation(frame.GetRotation().Transpose());
}

// Only a normal is given, so the in-plane axes come from the rotation built for it.
Circle::Circle(const Wm4::Vector3f& vCenter, const Wm4::Vector3f& vNormal, float fRadius, float fPickWidth)
    : m_vCenter(vCenter), m_vNormal(vNormal), m_fRadius(fRadius), m_fPickWidth(fPickWidth)
{
    Wm4::Matrix3f R;
    ComputeRotationFromZ(vNormal, R);
    m_vU = R * Wm4::Vector3f::UNIT_X;
    m_vV = R * Wm4::Vector3f::UNIT_Y;
    SetRotation(R);
}

Circle::~Circle() = default;

Wm4::Circle3d Circle::ToQueryCircle() const
{
    // The distance queries need a unit normal; the stored one may be longer.
    Wm4::Vector3d vNormal = ToDouble(m_vNormal);
    vNormal.Normalize();
    return Wm4::Circle3d(ToDouble(m_vCenter), ToDouble(m_vU), ToDouble(m_vV), vNormal, double(m_fRadius));
}

void Circle::SetRotation(const Wm4::Matrix3f& R)
{
    m_afRotation.fill(0.0f);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Row by row into a 4x4 matrix: R(1, 2) lands at index 6. The fourth row and column
            // keep their zeros, except the corner.
            m_afRotation[size_t(4 * r + c)] = R(r, c);
        }
    }
    m_afRotation[15] = 1.0f;
}

bool Circle::HitTest(const Wm4::Ray3f& ray, Wm4::Vector3f& vPoint, float& fRayParameter, float& fDistance,
                     float fWidth)
{
    // Step 1: the ray in the circle's frame, with the normal turned onto Z.
    Wm4::Matrix3d M;
    ComputeRotationFromZ(ToDouble(m_vNormal), M, true);
    const Wm4::Vector3d vLocalOrigin = M * (ToDouble(ray.Origin) - ToDouble(m_vCenter));
    // Rotation keeps lengths, so a length along this unit direction also holds on the world ray in
    // step 4, provided ray.Direction is itself of unit length.
    Wm4::Vector3d vLocalDirection = M * ToDouble(ray.Direction);
    vLocalDirection.Normalize();

    // Step 2: against the same circle about the origin in the XY plane.
    const Wm4::Circle3d circle(Wm4::Vector3d::ZERO, Wm4::Vector3d::UNIT_X, Wm4::Vector3d::UNIT_Y,
                               Wm4::Vector3d::UNIT_Z, double(m_fRadius));
    Wm4::DistLine3Circle3d query(Wm4::Line3d(vLocalOrigin, vLocalDirection), circle);
    // GetSquared runs the query; the closest points are valid only after it, point 0 on the line
    // and point 1 on the circle.
    const double fSqrDistance = query.GetSquared();
    const Wm4::Vector3d vLinePoint = query.GetClosestPoint0();

    // Step 3: close enough, and in front of the ray's origin.
    const double fTolerance = 5.0 * double(fWidth);
    // A width of 0.2 accepts distances below about 1; a width of 0 never hits. On a miss the
    // outputs keep their old values.
    if (!(fTolerance * fTolerance > fSqrDistance) || (vLinePoint - vLocalOrigin).Dot(vLocalDirection) <= 0.0) {
        return false;
    }

    // Step 4: the report on the world ray.
    vPoint = ray.Origin + ray.Direction * static_cast<float>((vLinePoint - vLocalOrigin).Length());
    // Counted from the world origin, not the ray's: a ray from (0, 0, 10) along -Z that is nearest
    // at Z = 0 gets 0, while its own origin would get -10.
    fRayParameter = vPoint.Dot(ray.Direction);
    fDistance = static_cast<float>(std::sqrt(fSqrDistance));
    return true;
}

void Circle::NearestPoint(const Wm4::Vector3f& p, Wm4::Vector3f& vNearest, float& fDistance) const
{
    const Wm4::Circle3d circle = ToQueryCircle();
    Wm4::DistVector3Circle3d query(ToDouble(p), circle);
    fDistance = static_cast<float>(query.Get());
    vNearest = ToFloat(query.GetClosestPoint1());
}

void Circle::NearestPointToRay(const Wm4::Ray3f& ray, Wm4::Vector3f& vNearest, float& fRayParameter,
                               float& fDistance) const
{
    const Wm4::Circle3d circle = ToQueryCircle();
    const Wm4::Vector3d vOrigin = ToDouble(ray.Origin);
    Wm4::Vector3d vDirection = ToDouble(ray.Direction);
    vDirection.Normalize();  // a float unit vector is off by about 1e-7
    Wm4::DistLine3Circle3d query(Wm4::Line3d(vOrigin, vDirection), circle);
    const double fSqrDistance = query.GetSquared();
    const Wm4::Vector3d vLinePoint = query.GetClosestPoint0();
    // In this case only fDistance is written, so callers must check it for FLT_MAX before reading
    // the other two outputs.
    if (vLinePoint.Dot(vDirection) <= vOrigin.Dot(vDirection)) {
        fDistance = FLT_MAX;
        return;
    }
    vNearest = ToFloat(query.GetClosestPoint1());
    const Wm4::Vector3d vOnRay = vOrigin + vDirection * (vLinePoint - vOrigin).Length();
    fRayParameter = static_cast<float>(vOnRay.Dot(vDirection));
    fDistance = static_cast<float>(std::sqrt(fSqrDistance));
}

}  // namespace xgm
