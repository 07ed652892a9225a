#pragma once
// Sizes that 3D widgets and gizmos scale with. The view sets the scene's
// extent (the largest side of its bounding box) whenever it measures it.

namespace fc {

class WidgetSizeSettings
{
public:
    static void SetSceneExtent(float fExtent);
    /// 1 until the view sets it.
    static float GetSceneExtent();
};

}  // namespace fc
