#pragma once
// A coordinate frame in space: an origin and three unit axes.
//
// The axes are kept twice, as three vectors and as the columns of a row-major
// rotation matrix (entry (r, c) is component r of axis c), so the matrix maps
// local coordinates to world directions. Every operation that changes one form
// rewrites the other. The per-axis scale is carried along for the owner (a scene
// object's frame) and applied by none of the operations here.
//
// A plain value of 24 reals in the order origin, scale, rotation matrix, axes;
// it is copied freely and may be stored as raw bytes.

#include "wm4/Wm4Matrix3.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

template <class Real>
class Frame3
{
public:
    // Origin (0, 0, 0), scale (1, 1, 1), axes unit X, Y and Z.
    Frame3();
    explicit Frame3(const Wm4::Vector3<Real>& vOrigin);
    // The axes go through SetAxes (normalised, not orthogonalised).
    Frame3(const Wm4::Vector3<Real>& vOrigin, const Wm4::Vector3<Real>& vX, const Wm4::Vector3<Real>& vY,
           const Wm4::Vector3<Real>& vZ);

    // ---- orientation -----------------------------------------------------------

    // Normalises each vector (too short ones become zero) and stores them as the
    // axes; they are not made perpendicular.
    void SetAxes(const Wm4::Vector3<Real>& vX, const Wm4::Vector3<Real>& vY, const Wm4::Vector3<Real>& vZ);

    // Turns every axis by R about the origin (which stays). With bReOrthonormalize
    // the result is rebuilt as an orthonormal set, each axis on the side of the
    // turned one, which keeps a frame clean under accumulated rotations.
    void Rotate(const Wm4::Matrix3<Real>& R, bool bReOrthonormalize);

    // The axes become the rows of R (the stored matrix its transpose).
    void SetRotation(const Wm4::Matrix3<Real>& R);

    // Orients the frame so that its Z axis points along vNormal (the rotation that
    // turns unit Z onto it). The origin stays.
    void SetFromNormal(const Wm4::Vector3<Real>& vNormal);
    // The inverse orientation: the axes are the rows of that rotation.
    void SetFromNormalTransposed(const Wm4::Vector3<Real>& vNormal);

    // Turns the frame by the shortest rotation that carries the Z (or Y) axis onto
    // the direction, re-orthonormalising.
    void AlignZAxis(const Wm4::Vector3<Real>& vDirection);
    void AlignYAxis(const Wm4::Vector3<Real>& vDirection);
    void AlignZAxisWith(const Frame3& frame);

    // The rotation that carries this frame's axes onto those of frame: first Z
    // onto Z, then X onto X about the new Z. When that still leaves the Z axes
    // opposed, the result has a reflection of Z appended (determinant -1).
    void GetAlignRotation(const Frame3& frame, Wm4::Matrix3<Real>& R) const;

    // Rebuilds the axes as an orthonormal set that keeps the direction of axis
    // nKeepAxis (0, 1 or 2; any other value keeps none); every rebuilt axis stays
    // on the side of the old one of the same name.
    void Orthonormalize(int nKeepAxis);

    // (X, Y, Z) becomes (-Z, -X, Y); PermuteAxesInverse undoes it.
    void PermuteAxes();
    void PermuteAxesInverse();

    // ---- coordinates ---------------------------------------------------------------

    // World direction to local coordinates: (v.X, v.Y, v.Z).
    [[nodiscard]] Wm4::Vector3<Real> ToFrameV(const Wm4::Vector3<Real>& v) const;
    void ToFrameV(Wm4::Vector3<Real>& v) const;
    // Local coordinates to world direction: v.x X + v.y Y + v.z Z.
    [[nodiscard]] Wm4::Vector3<Real> FromFrameV(const Wm4::Vector3<Real>& v) const;
    void FromFrameV(Wm4::Vector3<Real>& v) const;

    // Coordinates of p - origin in the plane through the origin whose normal is
    // axis nNormalAxis, along the next two axes in cyclic order (for normal Z: X
    // and Y; for X: Y and Z; for Y: Z and X).
    Wm4::Vector2<Real> ToPlaneUV(const Wm4::Vector3<Real>& p, int nNormalAxis) const;
    // The point of that plane with plane coordinates uv.
    Wm4::Vector3<Real> FromPlaneUV(const Wm4::Vector2<Real>& uv, int nNormalAxis) const;

    // Intersection of the line o + t d with the plane through the origin whose
    // normal is axis nNormalAxis. Negative t is accepted. False, leaving vHit and
    // *pT alone, when d is parallel to the plane. pT may be null.
    bool RayPlaneIntersection(const Wm4::Vector3<Real>& vRayOrigin, const Wm4::Vector3<Real>& vRayDirection,
                              Wm4::Vector3<Real>& vHit, Real* pT, int nNormalAxis) const;

    // A frame whose axes are frame's axes in this frame's coordinates (ToFrame)
    // or, for a frame given in this frame's coordinates, in world coordinates
    // (FromFrame). Only the axes are converted: the result has scale (1, 1, 1)
    // and frame's origin unchanged.
    Frame3 ToFrame(const Frame3& frame) const;
    Frame3 FromFrame(const Frame3& frame) const;

    // ---- origin, scale and access ---------------------------------------------------

    // Origin = p, or origin += p with bRelative.
    void SetOrigin(const Wm4::Vector3<Real>& p, bool bRelative = false);
    // Scale = s, or scale multiplied by s per component with bMultiply.
    void SetScale(const Wm4::Vector3<Real>& s, bool bMultiply = false);

    Wm4::Vector3<Real> GetAxisX() const { return m_vAxes[0]; }
    Wm4::Vector3<Real> GetAxisY() const { return m_vAxes[1]; }
    Wm4::Vector3<Real> GetZAxis() const { return m_vAxes[2]; }
    // Axis 0, 1 or 2.
    Wm4::Vector3<Real> GetAxis(int nAxis) const;

    // The stored values. Whoever writes the rotation or the axes through these
    // must keep them equal (the matrix's columns are the axes).
    const Wm4::Vector3<Real>& GetOrigin() const { return m_vOrigin; }
    Wm4::Vector3<Real>& GetOrigin() { return m_vOrigin; }
    const Wm4::Vector3<Real>& GetScale() const { return m_vScale; }
    Wm4::Vector3<Real>& GetScale() { return m_vScale; }
    const Wm4::Matrix3<Real>& GetRotation() const { return m_mRotation; }
    Wm4::Matrix3<Real>& GetRotation() { return m_mRotation; }
    const Wm4::Vector3<Real>* GetAxes() const { return m_vAxes; }
    Wm4::Vector3<Real>* GetAxes() { return m_vAxes; }

private:
    // Stores three axes as they are, in the vectors and as the matrix's columns.
    void StoreAxes(const Wm4::Vector3<Real>& vX, const Wm4::Vector3<Real>& vY, const Wm4::Vector3<Real>& vZ);

    Wm4::Vector3<Real> m_vOrigin;
    Wm4::Vector3<Real> m_vScale;
    Wm4::Matrix3<Real> m_mRotation;
    Wm4::Vector3<Real> m_vAxes[3];
};

extern template class Frame3<float>;
extern template class Frame3<double>;

typedef Frame3<float> Frame3f;
typedef Frame3<double> Frame3d;

}  // namespace xgm
