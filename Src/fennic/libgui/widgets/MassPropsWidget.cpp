#include "libgui/widgets/MassPropsWidget.h"

#include <cmath>
#include <vector>

#include "AnalysisTools/StabilityTool.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneHitInfo.h"
#include "geometry/Polygon2.h"
#include "geometry/XForm3.h"
#include "libgui/toolui/analysis/StabilityToolUI.h"
#include "libgui/widgets/MarkerBallLayout.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "wm4/Wm4Vector4.h"

namespace fc {

using Wm4::Vector2f;
using Wm4::Vector3f;
using Color = xgm::GeometrySet::Color;

namespace {

const Color kBlack(0.0f, 0.0f, 0.0f, 1.0f);
const Color kHalfBlack(0.0f, 0.0f, 0.0f, 0.5f);
const Color kFaint(0.0f, 0.0f, 0.0f, 0.1f);
const Color kRed(0.9f, 0.2f, 0.2f, 1.0f);
const Color kYellow(0.9f, 0.9f, 0.0f, 1.0f);
const Color kGreen(0.2f, 0.7f, 0.2f, 1.0f);

}  // namespace

MassPropsWidget::MassPropsWidget() = default;

MassPropsWidget::~MassPropsWidget()
{
    m_ToolConnection.Disconnect();
}

void MassPropsWidget::SetToolUI(const std::shared_ptr<StabilityToolUI>& pToolUI)
{
    m_ToolConnection.Disconnect();
    m_pToolUI = pToolUI;
    m_pTool = pToolUI != nullptr ? pToolUI->GetTool() : nullptr;
    if (m_pTool != nullptr) {
        const std::shared_ptr<MeshSO> pObject = m_pTool->GetSceneObject();
        if (pObject != nullptr && pObject->GetSurface() != nullptr && pObject->GetSurface()->GetMesh() != nullptr) {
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

int MassPropsWidget::ClassifyCentre(const Vector3f& C)
{
    const std::vector<Vector2f> vSupport = m_pTool->GetSupportPolygon();
    const xgm::Polygon2f polygon(vSupport);
    const Vector2f uv = m_pTool->GetBaseFrame().ToPlaneUV(C, 2);
    if (!polygon.Contains(uv)) {
        return Outside;
    }
    const float fEdgeDistance = std::sqrt(polygon.DistanceSquared(uv));
    const float fSmallest = polygon.MinVertexDistance(polygon.VertexCentroid());
    return fEdgeDistance < fSmallest / 4.0f ? NearEdge : Inside;
}

void MassPropsWidget::AppendWallCrosses(const Vector3f& C, float a)
{
    const std::shared_ptr<MeshSO> pObject = m_pTool->GetSceneObject();
    if (pObject == nullptr) {
        return;
    }
    const Vector3f vDirections[4] = {Vector3f(1.0f, 0.0f, 0.0f), Vector3f(-1.0f, 0.0f, 0.0f),
                                     Vector3f(0.0f, 0.0f, 1.0f), Vector3f(0.0f, 0.0f, -1.0f)};
    for (const Vector3f& d : vDirections) {
        SceneHitInfo hit;
        if (!pObject->FindRayIntersection(Wm4::Ray3f(C, d), hit)) {
            continue;
        }
        const Vector3f H = hit.HitFrame.GetOrigin();
        const Vector3f X = hit.HitFrame.GetAxisX() * a;
        const Vector3f Y = hit.HitFrame.GetAxisY() * a;
        m_geometry.AppendLine(C, H, kHalfBlack);
        m_geometry.AppendLine(H, H + X, kHalfBlack);
        m_geometry.AppendLine(H, H - X, kHalfBlack);
        m_geometry.AppendLine(H, H + Y, kHalfBlack);
        m_geometry.AppendLine(H, H - Y, kHalfBlack);
    }
}

void MassPropsWidget::UpdateGeometry()
{
    if (m_bGeometryValid || m_pTool == nullptr || GetCamera() == nullptr) {
        return;
    }
    ++m_nBuildCount;
    m_fPixelSize = MarkerBallLayout::PixelSizeAtOrigin(GetCamera());
    const float a = 10.0f * m_fPixelSize;
    m_geometry.Clear(true);
    m_geometry.m_fLineWidth = 2.0f;

    // The centre of mass, from world into the scene coordinates of the mesh.
    Wm4::Vector3d vWorld = m_pTool->GetCenterOfMass();
    const std::shared_ptr<MeshSO> pObject = m_pTool->GetSceneObject();
    const std::shared_ptr<Scene> pScene =
        pObject != nullptr ? std::dynamic_pointer_cast<Scene>(pObject->GetScene()) : nullptr;
    if (pScene != nullptr) {
        vWorld = pScene->GetSceneTransform().TransformPoint(vWorld);
    }
    const Vector3f C(static_cast<float>(vWorld[0]), static_cast<float>(vWorld[1]), static_cast<float>(vWorld[2]));
    Vector3f G = C;
    G[1] = m_bounds.Min[1];
    m_vCentre = C;

    // A centre that is not a number (an object without volume) has no ball,
    // plumb line or rays, and counts as outside.
    const bool bFinite = std::isfinite(C[0]) && std::isfinite(C[1]) && std::isfinite(C[2]);
    m_nStability = bFinite ? ClassifyCentre(C) : Outside;
    if (bFinite) {
        const Color colour = m_nStability == Outside ? kRed : (m_nStability == NearEdge ? kYellow : kGreen);
        MarkerBallLayout::AppendBall(m_geometry, C, a, colour, 1);
        m_geometry.m_fLineWidth = 1.0f;
        m_geometry.AppendLine(C, G, kBlack);
        m_geometry.AppendLine(G - Vector3f(a, 0.0f, 0.0f), G + Vector3f(a, 0.0f, 0.0f), kBlack);
        m_geometry.AppendLine(G - Vector3f(0.0f, 0.0f, a), G + Vector3f(0.0f, 0.0f, a), kBlack);
        AppendWallCrosses(C, a);
    }

    m_geometry.m_fLineWidth = 2.0f;
    const std::vector<Vector2f> vSupport = m_pTool->GetSupportPolygon();
    if (!vSupport.empty()) {
        const xgm::Frame3f base = m_pTool->GetBaseFrame();
        m_geometry.BeginLineLoop(kRed);
        for (const Vector2f& uv : vSupport) {
            m_geometry.AppendLineLoopVertex(base.FromPlaneUV(uv, 2));
        }
    }

    m_geometry.m_nPickID = 0;
    const Vector3f vMin(m_bounds.Min), vMax(m_bounds.Max);
    Vector3f vFloor = (vMin + vMax) * 0.5f;
    vFloor[1] = vMin[1] + m_pTool->GetContactTolerance();
    m_geometry.m_vFrame =
        xgm::Frame3f(vFloor, Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f), Vector3f(0.0f, 1.0f, 0.0f));
    const float w = vMax[0] - vMin[0], d = vMax[2] - vMin[2];
    m_geometry.AppendRectangle(Wm4::Vector4f(-w / 2.0f, -d / 2.0f, w / 2.0f, d / 2.0f), kFaint);
    m_geometry.m_vFrame = xgm::Frame3f();
    m_bGeometryValid = true;
}

}  // namespace fc
