#pragma once
// The point handles of a tool (curve handles, hollow and boundary handles,
// deform handles) as one widget: each handle gets a constraint target and a
// red view-translate constraint; the set draws the constraints in the overlay
// pass, picks the one under the pointer ray and turns drags into translate,
// rotate or scale calls on its handle.
//
// Every add or remove rebuilds all targets and constraints, so constraint
// pointers are valid only until the next change. A drag step whose constraint
// gives no usable motion (a ray parallel to the drag plane, a handle with a
// zero scale component) leaves the handle alone. UI thread only.

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "libgui/widgets/ConstraintSet.h"
#include "libgui/widgets/IHandleWidget.h"
#include "libgui/widgets/Widget.h"
#include "libgui/widgets/WidgetViewState.h"
#include "wm4/Wm4Ray3.h"

namespace xgm {

class Constraint;
class ConstraintTarget;

class HandleWidgetSet : public fc::Widget
{
public:
    /// Red, the colour of every handle's constraint.
    static const Wm4::Vector4f HandleColor;

    explicit HandleWidgetSet(const std::shared_ptr<Camera>& pCamera);
    ~HandleWidgetSet() override;

    // ---- handles ------------------------------------------------------------------

    /// False (and nothing changes) when a handle with the same id is present.
    bool AddHandle(const std::shared_ptr<IHandleWidget>& pHandle);
    /// Removes the first handle with pHandle's id, after telling it so; false
    /// when there is none.
    bool RemoveHandle(const std::shared_ptr<IHandleWidget>& pHandle);
    void UpdateHandles();
    std::shared_ptr<IHandleWidget> FindHandle(int32_t nId) const;
    const std::list<std::shared_ptr<IHandleWidget>>& GetHandles() const { return m_lHandles; }

    // ---- picking and dragging ---------------------------------------------------------

    /// The handle under the ray (its constraint becomes the active one); no drag begins.
    std::shared_ptr<IHandleWidget> FindHitHandle(const Wm4::Ray3f& ray);
    /// Picks the constraint under the ray and begins its drag; null without a hit.
    HandleWidgetSet* UpdateHoverHandle(const Wm4::Ray3f& ray);
    /// Moves the active handle to p; only a view-translate constraint can.
    void DragActiveToPoint(const Wm4::Vector3f& p);
    void DragActiveWithRay(const Wm4::Ray3f& ray);

    // ---- widget -------------------------------------------------------------------

    fc::InteractionResult OnMouseDown(const fc::MouseEvent& event) override;
    fc::InteractionResult OnMouseDrag(const fc::MouseEvent& event) override;
    fc::InteractionResult OnMouseUp(const fc::MouseEvent& event) override;
    void Render(fc::Renderer* pRenderer) override;
    void RenderOverlay(fc::Renderer* pRenderer) override;
    void RenderOnTop(fc::Renderer* pRenderer) override;
    /// The camera's pixel ray (y counted from the top), then UpdateHoverHandle.
    bool HitTest(float x, float y, float& fDistance) override;

    ConstraintSet& GetConstraintSet() { return m_Constraints; }
    Constraint* GetActiveConstraint() const { return m_pActiveConstraint; }
    int32_t GetActiveHandleId() const { return m_nActiveHandleId; }
    float GetHoverDistance() const { return m_fHoverDistance; }
    const WidgetViewState& GetViewState() const { return m_ViewState; }
    /// The handle id of a constraint of the set, -1 for others.
    int32_t GetHandleId(Constraint* c) const;

private:
    void RebuildHandleConstraints();
    void ApplyDrag(bool bBegin);
    void RefreshViewState(fc::Renderer* pRenderer);

    // Members go in reverse order: the constraints first, while their targets
    // live, then the targets, then the handles.
    std::list<std::shared_ptr<IHandleWidget>> m_lHandles;
    std::vector<std::shared_ptr<ConstraintTarget>> m_vConstraintTargets;
    std::map<Constraint*, int32_t> m_ConstraintHandleIds;
    WidgetViewState m_ViewState;
    Wm4::Ray3f m_LastRay;
    ConstraintSet m_Constraints;
    Constraint* m_pActiveConstraint = nullptr;
    int32_t m_nActiveHandleId = -1;
    float m_fHoverDistance;
};

}  // namespace xgm
