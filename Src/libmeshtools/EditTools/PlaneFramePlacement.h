#pragma once
// The plane of the tools that place one with the gizmo or the panel (the
// plane cuts and the mirror): an initial frame whose origin the user moves,
// and a rotation of its axes; the plane is the initial frame turned by the
// rotation. The frame the gizmo counts from is the one at (0, 0, 0) whose Z
// axis is the tool's base normal.
//
// The tests of the setters live here: an origin move of at most 1.1920929e-7
// (squared) and a rotation equal bit for bit to the current one are no
// change. A plain value, UI thread only.

#include "geometry/Frame3.h"
#include "wm4/Wm4Matrix3.h"
#include "wm4/Wm4Vector3.h"

namespace fc {

class PlaneFramePlacement
{
public:
    /// Base normal n; rotation zero until Start.
    explicit PlaneFramePlacement(const Wm4::Vector3f& vBaseNormal);

    /// The frame at (0, 0, 0) whose Z axis is the base normal.
    xgm::Frame3f GetBaseFrame() const;
    /// Starts from the frame (the operator's plane) with the identity rotation.
    void Start(const xgm::Frame3f& frame);

    const Wm4::Vector3f& GetOrigin() const { return m_InitialFrame.GetOrigin(); }
    const Wm4::Matrix3f& GetRotation() const { return m_mRotation; }
    /// Whether the point is a move of the origin (farther than the threshold).
    bool MovesOrigin(const Wm4::Vector3f& vOrigin) const;
    /// Whether the matrix differs from the rotation.
    bool ChangesRotation(const Wm4::Matrix3f& mRotation) const;
    void SetOrigin(const Wm4::Vector3f& vOrigin) { m_InitialFrame.SetOrigin(vOrigin); }
    void SetRotation(const Wm4::Matrix3f& mRotation) { m_mRotation = mRotation; }
    /// The plane: the initial frame's axes turned by the rotation (re-orthonormalised).
    xgm::Frame3f GetPlane() const;
    /// The rotation that turns the base normal onto n; false for a zero n.
    bool RotationOnto(const Wm4::Vector3f& n, Wm4::Matrix3f& R) const;

private:
    Wm4::Vector3f m_vBaseNormal;
    xgm::Frame3f m_InitialFrame;
    Wm4::Matrix3f m_mRotation = Wm4::Matrix3f::ZERO;
};

}  // namespace fc
