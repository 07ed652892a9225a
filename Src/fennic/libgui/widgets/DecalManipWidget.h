#pragma once
// The on-surface gizmo of an item that lies on a mesh (a decal, a dropped
// part), placed through its tool's fc::IDecal. Three handles at the item's
// frame:
//  - move (id 1): a sphere with three rings; dragging slides the item over the
//    target surface under the cursor (snapped to a pivot under the cursor);
//    a press counts only where the ray also meets the target;
//  - rotate (id 3): a translucent disc in the tangent plane; each drag step
//    adds the change of the cursor's angle about the normal, not wrapped;
//  - scale (id 2): a quarter-ring fin on the disc's rim; each step adds the
//    world distance the cursor moved along the tangent diagonal (X + Y)/sqrt 2.
// Sizes are screen pixels (10, 30 and up to 45) turned into world lengths at
// every build, so the gizmo keeps its size on screen at any zoom. Each drag
// ends with fc::IDecal::EndEdit.
//
// The drag-drop gizmos derive from this class and add handles. The geometry
// is rebuilt at every on-top draw and picked at the next press. UI thread only.

#include <memory>

#include "SceneGraph/SceneHitInfo.h"
#include "libgui/widgets/Widget.h"
#include "tools/GeometrySet.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace fc {

class IDecal;
class MeshSO;
class ToolUIPivotHitAddOn;

class DecalManipWidget : public Widget
{
public:
    enum HandleID
    {
        NoHandle = 0,
        MoveHandle = 1,
        ScaleHandle = 2,
        RotateHandle = 3
    };

    DecalManipWidget();
    ~DecalManipWidget() override;

    InteractionResult OnMouseDown(const MouseEvent& event) override;
    InteractionResult OnMouseDrag(const MouseEvent& event) override;
    InteractionResult OnMouseUp(const MouseEvent& event) override;
    void Render(Renderer* pRenderer) override;
    void RenderOnTop(Renderer* pRenderer) override;
    bool HitTest(float x, float y, float& fDistance) override;

    virtual void SetTarget(const std::shared_ptr<MeshSO>& pTarget, const std::shared_ptr<IDecal>& pDecal);
    virtual void UpdateGeometry();
    virtual bool ShowMoveHandle() { return true; }
    virtual bool ShowScaleHandle() { return true; }
    virtual bool ShowRotateHandle() { return true; }
    virtual void BeginHandleDrag(const MouseEvent& event);
    virtual void UpdateHandleDrag(const MouseEvent& event);
    virtual void EndHandleDrag(const MouseEvent& event);

    /// The handle under the screen point (rows from the top), 0 when none; the
    /// move handle only where the ray also meets the target, whose hit fills hit.
    int FindHandleHit(const Wm4::Vector2f& vScreen, SceneHitInfo& hit);
    /// The target's hit under the event's ray, replaced by the frame of a pivot
    /// under the cursor projected onto the target. False when the ray misses.
    bool FindSurfaceHit(const MouseEvent& event, SceneHitInfo& hit);
    /// One rotate step from the last position to vScreen (with bReset only
    /// the last position moves).
    void RotateByDrag(const Wm4::Vector2f& vScreen, bool bReset);
    /// One scale step, likewise.
    void ScaleByDrag(const Wm4::Vector2f& vScreen, bool bReset);

    // ---- state for the tool UI and tests ---------------------------------------------
    int GetActiveHandle() const { return m_nActiveHandle; }
    bool IsMoveMissed() const { return m_bMoveMissed; }
    const xgm::GeometrySet& GetGeometry() const { return m_geometry; }
    /// World length of one pixel at the item (last build).
    float GetPixelSize() const { return m_fPixelSize; }

protected:
    /// The camera's ray through the pixel (rows from the top); false without a camera.
    bool GetPixelRay(const Wm4::Vector2f& vScreen, Wm4::Vector3f& vOrigin, Wm4::Vector3f& vDirection) const;
    /// The event's world ray, or the camera's through its position when the event carries none.
    bool GetEventRay(const MouseEvent& event, bool bPrevious, Wm4::Vector3f& vOrigin,
                     Wm4::Vector3f& vDirection) const;

    std::shared_ptr<MeshSO> m_pTarget;
    std::shared_ptr<IDecal> m_pDecal;
    xgm::GeometrySet m_geometry;
    float m_fPixelSize = 0.0f;
    SceneHitInfo m_hit;
    int m_nActiveHandle = NoHandle;
    bool m_bMoveMissed = false;
    Wm4::Vector2f m_vLastPos{0.0f, 0.0f};
    bool m_bSnapToPivots = true;
    std::shared_ptr<ToolUIPivotHitAddOn> m_pPivotHitAddOn;
};

}  // namespace fc
