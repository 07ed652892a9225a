#pragma once
// The two numbers that size the handles of 3D widgets and gizmos, one record
// per process: the scene's extent (the largest side of its bounding box,
// which the view sets whenever it measures the scene) and the scale factor of
// handle geometry.

namespace fc {

class WidgetSizeSettings
{
public:
    /// The record, made with extent 1 and scale 0.75 on first use; never destroyed.
    static WidgetSizeSettings& GetInstance();

    /// 1 until the view sets it.
    static float GetSceneExtent();
    /// Stored as given.
    static void SetSceneExtent(float fExtent);
    /// 0.75 unless set.
    static float GetWidgetScale();
    static void SetWidgetScale(float fScale);

private:
    WidgetSizeSettings() = default;
    WidgetSizeSettings(const WidgetSizeSettings&) = delete;
    WidgetSizeSettings& operator=(const WidgetSizeSettings&) = delete;

    float m_fSceneExtent = 1.0f;
    float m_fWidgetScale = 0.75f;
};

}  // namespace fc
