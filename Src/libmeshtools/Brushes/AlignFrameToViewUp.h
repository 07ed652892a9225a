#pragma once
// Turning a stamp's surface frame about its normal so that the stamp stands
// upright on screen: the stamp and surface brush tools call it after they
// place a stamp frame.

#include "geometry/Frame3.h"

namespace xgm {
class Camera;
}  // namespace xgm

namespace fc {

/// Turns the frame about its Z axis so that its Y axis points to where the
/// camera's up direction crosses the frame's plane: the view ray from the eye
/// through the origin, tilted by a tenth of the up vector, meets the plane at
/// a point whose direction from the origin becomes the Y axis. The frame is
/// left as it is when that ray does not meet the plane or meets it at the
/// origin.
void AlignFrameToViewUp(xgm::Frame3f& frame, const xgm::Camera& camera);

}  // namespace fc
