#pragma once
// Draws a pivot as a small gizmo at its frame: a sphere, three rings and three
// axis lines, about 12 pixels in radius on screen whatever the distance, but
// never larger than 5 % of the largest side of the scene's box (then with
// fewer segments and no axes while not highlighted).
//
// Render draws nothing itself: it records the model-view matrix and the flags
// and queues a deferred draw, which the render loop runs after the whole
// scene, so the gizmo comes after every object and its on-top part shows
// through them. Selected or active pivots are highlighted; hidden ones that
// are still drawn are faint. The geometry is rebuilt only when the pivot
// changed, the highlight or visibility changed, or the camera moved the
// gizmo's on-screen radius by more than half a pixel. UI thread only.

#include <memory>

#include "base/Signal.h"
#include "libgui/renderers/SORenderer.h"
#include "tools/GeometrySet.h"

namespace xgm {
class Camera;
}

namespace fc {

class PivotSO;
class PivotSORenderer_Deferred;

/// The two parts of the gizmo: one drawn with depth testing (except while
/// highlighted), one always on top without depth writes.
class PivotGeometry
{
public:
    xgm::GeometrySet DepthTestedSet;
    xgm::GeometrySet OnTopSet;
};

class PivotSORenderer : public SORenderer
{
public:
    explicit PivotSORenderer(const std::shared_ptr<PivotSO>& pPivot);
    ~PivotSORenderer() override;

    /// Reported ("pPivotSO") when the object is not a pivot.
    std::shared_ptr<SORenderer> CloneFor(const std::shared_ptr<SceneObject>& pObject) override;
    /// Queues the deferred draw with the current model-view matrix and the flags.
    void Render(Renderer* pRenderer, const SORenderFlags* pFlags) override;
    /// Marks the geometry for a rebuild when the on-screen radius moved.
    void OnCameraChanged() override;
    void OnSettingsChanged() override;
    bool IsCachedFrameCurrent() override;
    bool DrawsDeferred() override;
    /// True: a pivot keeps its size.
    bool IsFixedSize() override;

    /// Draws the gizmo (the deferred draw calls it).
    void DrawPivotGeometry(Renderer* pRenderer, const SORenderFlags& flags);
    /// Rebuilds the geometry when needed.
    void UpdatePivotGeometry(Renderer* pRenderer, bool bHighlighted);

    const std::shared_ptr<PivotGeometry>& GetGeometry() const { return m_pGeometry; }
    float GetRadius() const { return m_fRadius; }
    bool IsClamped() const { return m_bClamped; }

private:
    std::shared_ptr<PivotSO> m_pPivotSO;
    std::shared_ptr<PivotSORenderer_Deferred> m_pDeferredDraw;
    int m_nPixelSize = 12;
    float m_fRadius = 0.0f;
    bool m_bClamped = false;
    bool m_bGeometryValid = false;
    bool m_bLastHighlighted = false;
    bool m_bLastVisible = true;
    std::shared_ptr<xgm::Camera> m_pCamera;
    std::shared_ptr<PivotGeometry> m_pGeometry;
    xgm::ScopedSignalConnection m_PivotChanged;
};

}  // namespace fc
