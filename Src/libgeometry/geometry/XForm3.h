#pragma once
// A transform record: centre c, rotation R, per-axis scale s, translation t
// and an order flag. With s * v and v / s taken per component:
//
//   translate-first false:  p' = R (s * (p - c)) + c + t
//                           (scale and rotate about the centre, then translate)
//   translate-first true:   p' = s * (R (p + t - c)) + c
//                           (translate, rotate about the centre, scale in the
//                           rotated axes)
//
// The inverse of one form is the other form with the transposed rotation, the
// reciprocal scale and the negated translation, so a transform and its inverse
// round-trip exactly up to rounding. A mesh object's file transform is an
// XForm3d. Plain value, copied freely; the fields lie in the order centre,
// rotation, scale, translation, flag.
//
// A scale component of 0 makes the inverse and the normal transform divide by
// zero; such transforms are not built.

#include "wm4/Wm4Matrix3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

template <class Real>
class XForm3
{
public:
    // The identity: centre 0, rotation I, scale 1, translation 0, flag false.
    XForm3();
    // Centre vCenter, rotation R, scale (fScale, fScale, fScale), translation
    // vTranslation, flag false.
    XForm3(const Wm4::Vector3<Real>& vTranslation, Real fScale, const Wm4::Matrix3<Real>& R,
           const Wm4::Vector3<Real>& vCenter);

    Wm4::Vector3<Real> TransformPoint(const Wm4::Vector3<Real>& p) const;
    // Rotation and scale only, in the order of the flag.
    Wm4::Vector3<Real> TransformVector(const Wm4::Vector3<Real>& v) const;
    // Inverse-scaled and rotated, then normalised (a zero result stays zero), so
    // normals stay perpendicular to transformed tangents under any scale.
    Wm4::Vector3<Real> TransformNormal(const Wm4::Vector3<Real>& n) const;

    XForm3 GetInverse() const;
    void GetInverse(XForm3& inverse) const;

    const Wm4::Vector3<Real>& GetCenter() const { return m_vCenter; }
    const Wm4::Matrix3<Real>& GetRotation() const { return m_mRotation; }
    const Wm4::Vector3<Real>& GetScale() const { return m_vScale; }
    const Wm4::Vector3<Real>& GetTranslation() const { return m_vTranslation; }
    bool GetTranslateFirst() const { return m_bTranslateFirst; }

    void SetCenter(const Wm4::Vector3<Real>& vCenter) { m_vCenter = vCenter; }
    void SetRotation(const Wm4::Matrix3<Real>& R) { m_mRotation = R; }
    void SetScale(const Wm4::Vector3<Real>& vScale) { m_vScale = vScale; }
    void SetTranslation(const Wm4::Vector3<Real>& vTranslation) { m_vTranslation = vTranslation; }
    void SetTranslateFirst(bool bTranslateFirst) { m_bTranslateFirst = bTranslateFirst; }

private:
    Wm4::Vector3<Real> m_vCenter;
    Wm4::Matrix3<Real> m_mRotation;
    Wm4::Vector3<Real> m_vScale;
    Wm4::Vector3<Real> m_vTranslation;
    bool m_bTranslateFirst;
};

extern template class XForm3<float>;
extern template class XForm3<double>;

typedef XForm3<float> XForm3f;
typedef XForm3<double> XForm3d;

}  // namespace xgm
