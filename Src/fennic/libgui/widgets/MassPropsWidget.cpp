/*
 * Keeps a cached drawing of the stability tool's result. SetToolUI and the tool's change signal
 * only mark the cache stale; the next RenderOnTop call has UpdateGeometry gather the tool's
 * values, pass them to MassPropsMarkers and keep the geometry, which later draws reuse.
 */
#include "libgui/widgets/MassPropsWidget.h"

#include <cmath>
#include <vector>

#include "AnalysisTools/StabilityTool.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneHitInfo.h"
#include "geometry/XForm3.h"
#include "libgui/toolui/analysis/StabilityToolUI.h"
#include "libgui/widgets/MarkerBallLayout.h"
#include "libgui/widgets/MassPropsMarkers.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "wm4/Wm4Vector4.h"

namespace fc {

using Wm4::Vector3f;


MassPropsWidget::MassPropsWidget() = default;

MassPropsWidget::~MassPropsWidget()
{
    m_ToolConnection.Disconnect();
}

void MassPropsWidget::SetToolUI(const std::shared_ptr<StabilityToolUI>& pToolUI)
{
    // Dropped first, so that a former tool can no longer invalidate this widget.
    m_ToolConnection.Disconnect();
    m_pToolUI = pToolUI;
    m_pTool = pToolUI != nullptr ? pToolUI->GetTool() : nullptr;
    if (m_pTool != nullptr) {
        const std::shared_ptr<MeshSO> pObject = m_pTool->GetSceneObject();
        if (pObject != nullptr && pObject->GetSurface() != nullptr && pObject->GetSurface()->GetMesh() != nullptr) {
            // The bounds are read only here: a rebuild after a change signal still uses this box,
            // and an object without a mesh leaves the former bounds in place.
            m_bounds = pObject->GetSurface()->GetMesh()->GetBounds();
        }
        // The connection is dropped by the destructor, before the widget is gone.
        m_ToolConnection = m_pTool->GetStabilityChangedSignal().Connect([this]() { Invalidate(); });
    }
    m_bGeometryValid = false;
}

// ---- input: none taken -------------------------------------------------------------------

InteractionResult MassPropsWidget::OnMouseDown(const MouseEvent&)
{
    return InteractionResult(InteractionResult::NotHandled);
}

InteractionResult MassPropsWidget::OnMouseDrag(const MouseEvent&)
{
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult MassPropsWidget::OnMouseUp(const MouseEvent&)
{
    return InteractionResult(InteractionResult::NotHandled);
}

bool MassPropsWidget::HitTest(float, float, float& fDistance)
{
    // Written although nothing is hit, so the caller does not read an unset distance.
    fDistance = 0.0f;
    return false;
}

// ---- drawing -------------------------------------------------------------------------------

void MassPropsWidget::Render(Renderer*) {}

void MassPropsWidget::RenderOverlay(Renderer*) {}

void MassPropsWidget::RenderOnTop(Renderer*)
{
    UpdateGeometry();
    MarkerBallLayout::Draw(m_geometry);
}

void MassPropsWidget::UpdateGeometry()
{
    // Returning without setting the flag makes the next draw try again, for instance once there is
    // a camera.
    if (m_bGeometryValid || m_pTool == nullptr || GetCamera() == nullptr) {
        return;
    }
    ++m_nBuildCount;
    m_fPixelSize = MarkerBallLayout::PixelSizeAtOrigin(GetCamera());

    // The centre of mass, from world into the scene coordinates of the mesh.
    Wm4::Vector3d vWorld = m_pTool->GetCenterOfMass();
    const std::shared_ptr<MeshSO> pObject = m_pTool->GetSceneObject();
    const std::shared_ptr<Scene> pScene =
        pObject != nullptr ? std::dynamic_pointer_cast<Scene>(pObject->GetScene()) : nullptr;
    // Without an object, or when its scene is not a Scene, the cast gives null and the point is
    // used unmapped. The mapping runs in double; only its result is narrowed to float.
    if (pScene != nullptr) {
        vWorld = pScene->GetSceneTransform().TransformPoint(vWorld);
    }
    MassPropsMarkers markers;
    markers.vCentre = Vector3f(static_cast<float>(vWorld[0]), static_cast<float>(vWorld[1]),
                               static_cast<float>(vWorld[2]));
    markers.Bounds = m_bounds;
    markers.ContactFrame = m_pTool->GetBaseFrame();
    markers.vHull = m_pTool->GetSupportPolygon();
    markers.fContactTolerance = m_pTool->GetContactTolerance();
    // At 0.02 world units per pixel the ball's radius and the arms of the crosses are 0.2.
    markers.fSize = 10.0f * m_fPixelSize;
    if (pObject != nullptr) {
        // The lambda holds its own shared pointer to the object and writes the frame only on a
        // hit.
        markers.findHit = [pObject](const Vector3f& o, const Vector3f& d, xgm::Frame3f& frame) {
            SceneHitInfo hit;
            if (!pObject->FindRayIntersection(Wm4::Ray3f(o, d), hit)) {
                return false;
            }
            frame = hit.HitFrame;
            return true;
        };
    }
    m_vCentre = markers.vCentre;
    m_nStability = markers.Build(m_geometry);
    // Set only after the build; it holds until Invalidate or SetToolUI clears it.
    m_bGeometryValid = true;
}

}  // namespace fc
