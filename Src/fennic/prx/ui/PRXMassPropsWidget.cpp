/*
 * Collects the print tool's centre of mass, contact data and box and hands them to
 * MassPropsMarkers, which fills the geometry set and returns the stability value. BindToTool comes
 * first, since it supplies the tool and the box; binding again lets the next BuildGeometry run
 * once more.
 */
#include "prx/ui/PRXMassPropsWidget.h"

#include "SceneGraph/MeshSO.h"
#include "libgui/widgets/MarkerBallLayout.h"
#include "libgui/widgets/MassPropsMarkers.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "prx/model/PRXTool.h"
#include "prx/ui/PRXToolUI.h"

namespace prx {

PRXMassPropsWidget::PRXMassPropsWidget() = default;

PRXMassPropsWidget::~PRXMassPropsWidget() = default;

void PRXMassPropsWidget::Render(fc::Renderer*) {}

bool PRXMassPropsWidget::HitTest(float, float, float&) { return false; }

void PRXMassPropsWidget::BindToTool(const std::shared_ptr<PRXToolUI>& pUI)
{
    m_pTool = pUI != nullptr ? pUI->GetPrintTool() : nullptr;
    m_bGeometryBuilt = false;
    if (m_pTool == nullptr || m_pTool->GetSelectedObjects().empty()) {
        return;
    }
    const std::shared_ptr<fc::MeshSO>& pObject = m_pTool->GetSelectedObjects().front();
    // Without a mesh the box keeps its earlier value, all zeros on a first bind.
    if (pObject != nullptr && pObject->GetSurface() != nullptr && pObject->GetSurface()->GetMesh() != nullptr) {
        m_Bounds = pObject->GetSurface()->GetMesh()->GetBounds();
    }
}

void PRXMassPropsWidget::BuildGeometry()
{
    // Leaving early without a camera keeps the flag unset, so a later call can still build.
    if (m_bGeometryBuilt || m_pTool == nullptr || GetCamera() == nullptr) {
        return;
    }
    fc::MassPropsMarkers markers;
    // Fixed from the camera as it stands now; later zooming does not resize the kept markers.
    markers.fSize = 10.0f * fc::MarkerBallLayout::PixelSizeAtOrigin(GetCamera());
    const Wm4::Vector3d c = m_pTool->GetCentreOfMass();
    markers.vCentre = Wm4::Vector3f(float(c[0]), float(c[1]), float(c[2]));
    markers.Bounds = m_Bounds;
    markers.ContactFrame = m_pTool->GetContactFrame();
    markers.vHull = m_pTool->GetContactHull();
    markers.fContactTolerance = m_pTool->GetContactTolerance();
    // The lambda shares ownership of the tool and does not depend on this widget.
    const std::shared_ptr<PRXTool> pTool = m_pTool;
    markers.findHit = [pTool](const Wm4::Vector3f& o, const Wm4::Vector3f& d, xgm::Frame3f& hit) {
        return pTool->FindSurfaceHit(o, d, hit);
    };
    m_nStability = markers.Build(m_Geometry);
    m_bGeometryBuilt = true;
}

}  // namespace prx
