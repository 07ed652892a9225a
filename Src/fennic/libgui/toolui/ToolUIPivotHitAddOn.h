#pragma once
// A small helper that tool UIs own to let the user snap the frame of what
// their tool moves onto a pivot of the scene by clicking the pivot.
//
// The UI calls it from its own press and release handlers and decides itself
// whether to capture the gesture. A press on a pivot starts the click; a
// release over the same pivot completes it and gives the target the pivot's
// rotation and origin. Clicking the same pivot again cycles which pivot axis
// the target's Y axis follows (snap mode 1: the pivot's Y axis, then 2: its Z
// axis, then 0: its X axis, then 1 again); snapping to another pivot starts
// again at 1. The pivot in use is marked active; ClearSelectedPivot (and the
// destructor) unmark it, so that no pivot stays marked after its tool ends.
//
// With the axis-remap flag the snapped frame's axes become X' = -Y, Y' = Z,
// Z' = -X of the aligned pivot frame. UI thread only.

#include <memory>

#include "SceneGraph/Scene.h"
#include "geometry/Frame3.h"
#include "wm4/Wm4Vector3.h"

namespace fc {

class ITransformable;
class MouseEvent;
class PivotSO;

/// Accepts exactly the pivots.
class ToolUIPivotHitAddOn_PivotSOFilter : public Scene::SOFilter
{
public:
    bool Accept(const std::shared_ptr<SceneObject>& pObject) override;
};

class ToolUIPivotHitAddOn
{
public:
    explicit ToolUIPivotHitAddOn(bool bRemapAxes);
    /// ClearSelectedPivot.
    virtual ~ToolUIPivotHitAddOn();
    ToolUIPivotHitAddOn(const ToolUIPivotHitAddOn&) = delete;
    ToolUIPivotHitAddOn& operator=(const ToolUIPivotHitAddOn&) = delete;

    /// Remembers the pivot under the press; true when there is one.
    bool OnMouseDown(const MouseEvent& event, const std::shared_ptr<Scene>& pScene);
    /// True when the release is over the pressed pivot and the target was
    /// snapped to it. The pressed pivot is forgotten in every case.
    bool OnMouseUp(const MouseEvent& event, const std::shared_ptr<Scene>& pScene,
                   const std::shared_ptr<ITransformable>& pTarget);
    /// Like OnMouseUp without a target: a completed click writes the selected
    /// pivot's frame, aligned by the snap mode, into frame.
    bool OnMouseUpToFrame(const MouseEvent& event, const std::shared_ptr<Scene>& pScene, xgm::Frame3f& frame);
    bool HasPressedPivot() const { return m_pPressedPivot != nullptr; }
    /// Selects the pivot (advancing the mode when it already is selected) and,
    /// with a target, sets the target's rotation and origin from its frame,
    /// then ends the target's interaction.
    void SnapFrameToPivot(const std::shared_ptr<PivotSO>& pPivot, const std::shared_ptr<ITransformable>& pTarget);
    /// Unmarks and forgets the selected pivot.
    void ClearSelectedPivot();
    /// The nearest visible pivot hit by the event's world ray, or empty.
    std::shared_ptr<PivotSO> FindPivotHit(const MouseEvent& event, const std::shared_ptr<Scene>& pScene);
    std::shared_ptr<PivotSO> FindPivotHitByRay(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection,
                                               const std::shared_ptr<Scene>& pScene);

    std::shared_ptr<PivotSO> GetSelectedPivot() const { return m_pSelectedPivot; }
    int GetSnapMode() const { return m_nSnapMode; }

private:
    /// The selected pivot's frame turned by the snap mode and, with the flag, remapped.
    xgm::Frame3f MakeSnapFrame() const;

    std::shared_ptr<PivotSO> m_pPressedPivot;
    std::shared_ptr<PivotSO> m_pSelectedPivot;
    int m_nSnapMode = 1;
    bool m_bRemapAxes;
};

}  // namespace fc
