#pragma once
// Small value steps shared by the tools that place a frame or a plane (the
// transform, plane cut and mirror tools): comparing rotations, mapping
// points between scene and world through the tool manager, recording every
// parameter's current value, and the cut and fill types the plane-cut
// operator takes.

#include "wm4/Wm4Matrix3.h"
#include "wm4/Wm4Vector3.h"

namespace fc {

class Tool;

/// The nine floats are equal bit for bit.
bool SameMatrixBits(const Wm4::Matrix3f& a, const Wm4::Matrix3f& b);

/// A scene point in world coordinates: through the inverse of the scene
/// transform (the tool manager's coordinate transform maps world to scene);
/// the point itself without a manager.
Wm4::Vector3f SceneToWorldPoint(const Tool& tool, const Wm4::Vector3f& vScene);
/// The inverse mapping.
Wm4::Vector3f WorldToScenePoint(const Tool& tool, const Wm4::Vector3f& vWorld);

/// One values node holding every parameter's current value as both old and
/// new value (a snapshot already open keeps its old values).
void RecordCurrentParameterValues(Tool& tool);

/// The plane-cut operator takes cut and fill types 1 to 4; anything else
/// reaches it as 0.
inline int PlaneCutOperatorType(int nType) { return nType >= 1 && nType <= 4 ? nType : 0; }

}  // namespace fc
