#pragma once
// What drag constraints draw with: the view of the overlay pass, copied by
// value. The handle widget set fills it once per overlay pass.

#include <memory>

#include "wm4/Wm4Vector3.h"

namespace xgm {

class Camera;

struct WidgetViewState
{
    /// x, y, width, height.
    int viewport[4] = {0, 0, 0, 0};
    double projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double modelView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    /// Unit world directions of a step to the left and downwards on screen.
    Wm4::Vector3f screenLeft{1.0f, 0.0f, 0.0f};
    Wm4::Vector3f screenDown{0.0f, -1.0f, 0.0f};
    /// The camera's unit view direction and its position.
    Wm4::Vector3f viewDirection{0.0f, 0.0f, 1.0f};
    Wm4::Vector3f eye{0.0f, 0.0f, 0.0f};
    float unprojectDepth = 0.0f;
    /// Scene extent x 0.1; every handle size is a multiple of it.
    float sizeFactor = 0.1f;
    std::shared_ptr<Camera> camera;
};

}  // namespace xgm
