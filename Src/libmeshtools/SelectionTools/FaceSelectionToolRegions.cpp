// The face selection's lassos, surface curve, geodesic growth, crease and
// colour floods, visibility and the fills at the brush stamp.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

#include "Core/MeshToolsAssert.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SelectionTools/FaceSelectionFloodControls.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "base/BitSet.h"
#include "geometry/Polygon2.h"
#include "mesh/core/IMesh.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/selection/SurfaceAreaSelection.h"
#include "mesh/surface/GSurface.h"
#include "spatial/IMeshOctree.h"
#include "spatial/ViewFrustum.h"

namespace fc {

namespace {

// The camera's view as the lassos see it: eye, unit view direction, the
// view description and the viewport's placement in the window.
struct ScreenView
{
    Wm4::Vector3f vEye;
    Wm4::Vector3f vDirection;
    xgm::ViewFrustum frustum;
    float fViewX = 0.0f;
    float fViewY = 0.0f;
    float fHeight = 0.0f;

    explicit ScreenView(const xgm::Camera& camera) : vEye(camera.GetEye()), vDirection(camera.GetZAxis())
    {
        if (vDirection.Length() <= 1e-6f) {
            vDirection = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
        } else {
            vDirection.Normalize();
        }
        camera.GetWorldToScreenTransform(frustum);
        int x = 0, y = 0, w = 0, h = 0;
        camera.GetViewport(x, y, w, h);
        fViewX = static_cast<float>(x);
        fViewY = static_cast<float>(y);
        fHeight = static_cast<float>(h);
    }
    bool InFront(const Wm4::Vector3f& p) const { return (p - vEye).Dot(vDirection) >= 0.0f; }
    Wm4::Vector2f ToWindow(const Wm4::Vector3f& p) const
    {
        float vPixel[2];
        frustum.ProjectToViewRect(p, vPixel);
        return Wm4::Vector2f(fViewX + vPixel[0], fViewY + fHeight - vPixel[1]);
    }
};

// The lasso point nearest to s (the first of equal ones) and the side of s.
float LassoSide(const std::vector<Wm4::Vector2f>& vPoints, const std::vector<Wm4::Vector2f>& vNormals,
                const Wm4::Vector2f& s)
{
    size_t nBest = 0;
    float fBest = FLT_MAX;
    for (size_t k = 0; k < vPoints.size(); ++k) {
        const float d = (s - vPoints[k]).SquaredLength();
        if (d < fBest) {
            fBest = d;
            nBest = k;
        }
    }
    return (s - vPoints[nBest]).Dot(vNormals[nBest]);
}

// Twice the signed area of the lasso, closed from its last point back to its
// first. Where it is positive the lasso's normals point out of the loop, so
// its inside lies on their negative side; where it is negative, on their
// positive side.
double LassoTwiceSignedArea(const std::vector<Wm4::Vector2f>& vPoints)
{
    double fArea = 0.0;
    for (size_t k = 0; k < vPoints.size(); ++k) {
        const Wm4::Vector2f& a = vPoints[k];
        const Wm4::Vector2f& b = vPoints[(k + 1) % vPoints.size()];
        fArea += static_cast<double>(a.X()) * b.Y() - static_cast<double>(b.X()) * a.Y();
    }
    return fArea;
}

}  // namespace

// ---- lassos ---------------------------------------------------------------------------------

bool FaceSelectionTool::BeginLasso()
{
    m_eCurState = DRAW_LASSO;
    m_vLassoPoints.clear();
    return true;
}

void FaceSelectionTool::AddLassoPoint(const Wm4::Vector2f& vPoint) { m_vLassoPoints.push_back(vPoint); }

void FaceSelectionTool::RemoveLastLassoPoint()
{
    if (!m_vLassoPoints.empty()) {
        m_vLassoPoints.pop_back();
    }
}

void FaceSelectionTool::CancelLasso()
{
    if (m_eCurState != DRAW_LASSO) {
        return;
    }
    m_vLassoPoints.clear();
    m_eCurState = IDLE;
}

bool FaceSelectionTool::EndLasso(int nMode, bool bPolygon)
{
    if (m_eCurState != DRAW_LASSO) {
        return false;
    }
    if (m_vLassoPoints.size() >= 2 && m_pSelection != nullptr && TargetMesh() != nullptr && GetCamera() != nullptr) {
        if (bPolygon) {
            ApplyLassoPolygon(nMode);
        } else {
            ApplyLassoFreehand(nMode);
        }
        RecordSelectionChange(true);
        NotifyListeners();
    }
    m_vLassoPoints.clear();
    m_eCurState = IDLE;
    return true;
}

void FaceSelectionTool::ApplyLassoFreehand(int nMode)
{
    const xgm::VFTriangleMesh& mesh = *TargetMesh();
    const ScreenView view(*GetCamera());
    const std::vector<Wm4::Vector2f> vPoints = m_vLassoPoints;
    const size_t n = vPoints.size();
    std::vector<Wm4::Vector2f> vNormals(n, Wm4::Vector2f(0.0f, 0.0f));
    if (n > 2) {
        for (size_t k = 1; k + 1 < n; ++k) {
            vNormals[k] = Wm4::Vector2f(vPoints[k + 1].Y() - vPoints[k - 1].Y(), -(vPoints[k + 1].X() - vPoints[k - 1].X()));
        }
        vNormals[0] = vNormals[1];
        vNormals[n - 1] = vNormals[n - 2];
    }

    // Vertices on the positive and on the negative side of the lasso's
    // normals, and those behind the camera (never inside).
    std::vector<unsigned> vPositive, vNegative, vBehind;
    bool bOffScreen = false;
    const unsigned nMaxV = mesh.GetMaxVertexID();
    for (unsigned vID = 0; vID < nMaxV; ++vID) {
        if (!mesh.IsVertex(vID)) {
            continue;
        }
        Wm4::Vector3f p;
        mesh.GetVertex(vID, p);
        if (!view.InFront(p)) {
            vBehind.push_back(vID);
        } else if (!view.frustum.ContainsPoint(p)) {
            bOffScreen = true;
        } else if (LassoSide(vPoints, vNormals, view.ToWindow(p)) > 0.0f) {
            vPositive.push_back(vID);
        } else {
            vNegative.push_back(vID);
        }
    }
    // Which side is the inside follows from the direction the loop was drawn
    // in, so that a lasso around the whole object (every vertex on one side
    // of its normals) selects all of it. Only a lasso that encloses no area
    // (a stroke there and back) takes the smaller side as its inside.
    const double fTwiceArea = LassoTwiceSignedArea(vPoints);
    const bool bNegativeInside = std::fabs(fTwiceArea) > 1.0
                                     ? fTwiceArea > 0.0
                                     : vNegative.size() + vBehind.size() < vPositive.size();
    const float fSign = bNegativeInside ? -1.0f : 1.0f;
    std::vector<unsigned> vInside = bNegativeInside ? vNegative : vPositive;
    if (bOffScreen) {
        xgm::BitSet inside(nMaxV);
        std::vector<unsigned> vStack = vInside;
        for (unsigned vID : vInside) {
            inside.Set(vID, true);
        }
        std::vector<unsigned> vRing;
        while (!vStack.empty()) {
            const unsigned vID = vStack.back();
            vStack.pop_back();
            mesh.GetVertexOneRing(vID, vRing, false);
            for (unsigned wID : vRing) {
                if (wID >= nMaxV || inside.Get(wID)) {
                    continue;
                }
                Wm4::Vector3f p;
                mesh.GetVertex(wID, p);
                if (LassoSide(vPoints, vNormals, view.ToWindow(p)) * fSign > 0.0f) {
                    inside.Set(wID, true);
                    vStack.push_back(wID);
                }
            }
        }
        vInside.clear();
        for (unsigned vID = 0; vID < nMaxV; ++vID) {
            if (mesh.IsVertex(vID) && inside.Get(vID)) {
                vInside.push_back(vID);
            }
        }
    }
    SelectVerticesTriangles(vInside, nMode);
}

void FaceSelectionTool::ApplyLassoPolygon(int nMode)
{
    const xgm::VFTriangleMesh& mesh = *TargetMesh();
    const ScreenView view(*GetCamera());
    const xgm::Polygon2f polygon(m_vLassoPoints);
    Wm4::Vector2f vMin(FLT_MAX, FLT_MAX), vMax(-FLT_MAX, -FLT_MAX);
    for (const Wm4::Vector2f& v : m_vLassoPoints) {
        vMin = Wm4::Vector2f(std::min(vMin.X(), v.X()), std::min(vMin.Y(), v.Y()));
        vMax = Wm4::Vector2f(std::max(vMax.X(), v.X()), std::max(vMax.Y(), v.Y()));
    }
    std::vector<unsigned> vInside;
    const unsigned nMaxV = mesh.GetMaxVertexID();
    for (unsigned vID = 0; vID < nMaxV; ++vID) {
        if (!mesh.IsVertex(vID)) {
            continue;
        }
        Wm4::Vector3f p;
        mesh.GetVertex(vID, p);
        if (!view.InFront(p)) {
            continue;
        }
        const Wm4::Vector2f s = view.ToWindow(p);
        if (s.X() < vMin.X() || s.X() > vMax.X() || s.Y() < vMin.Y() || s.Y() > vMax.Y()) {
            continue;
        }
        if (polygon.Contains(s)) {
            vInside.push_back(vID);
        }
    }
    SelectVerticesTriangles(vInside, nMode);
}

void FaceSelectionTool::SelectVerticesTriangles(const std::vector<unsigned>& vVertices, int nMode)
{
    const xgm::VFTriangleMesh& mesh = *TargetMesh();
    std::set<unsigned> triangles;
    if (m_bRestrictToExterior) {
        FaceFilterValidityFunction filter([this](unsigned tID) { return IsExteriorTriangle(tID); });
        MeshIndexUtil::VerticesToTriangles(mesh, vVertices, triangles, &filter);
    } else {
        MeshIndexUtil::VerticesToTriangles(mesh, vVertices, triangles);
    }
    const int nSelectMode = (nMode == AddToSelection || nMode == RemoveFromSelection) ? nMode : ReplaceSelection;
    m_pSelection->Select(triangles, nSelectMode);
}

// ---- surface curve ---------------------------------------------------------------------------

bool FaceSelectionTool::BeginSurfaceCurve()
{
    // A curve closed earlier whose selection has since been emptied would
    // take no more strokes: start the next curve afresh.
    if (m_pSelection != nullptr && m_pSelection->IsCurveClosed() && !HasSelection()) {
        m_pSelection->ClearSelection();
    }
    m_eCurState = DRAW_SURFCURVE;
    return true;
}

void FaceSelectionTool::AddSurfaceCurvePoint(const xgm::Frame3f& frame)
{
    if (m_pSelection != nullptr) {
        m_pSelection->AddStrokePoint(frame);
    }
}

bool FaceSelectionTool::EndSurfaceCurve()
{
    fcASSERT(m_eCurState == DRAW_SURFCURVE);
    if (m_pSelection != nullptr) {
        m_pSelection->EndStroke();
    }
    m_eCurState = IDLE;
    const bool bSelected = HasSelection();
    // The input mode stays what the user chose (the Lasso switch).
    if (bSelected) {
        RecordSelectionChange(true);
        NotifyListeners();
    }
    return bSelected;
}

// ---- geodesic growth -------------------------------------------------------------------------

bool FaceSelectionTool::BeginGeodesicGrow()
{
    if (!HasSelection()) {
        return false;
    }
    m_eCurState = GEODESIC_GROW;
    return true;
}

void FaceSelectionTool::SetGrowDistance(float fDistance, bool bAdditive)
{
    if (m_pSelection == nullptr || !std::isfinite(fDistance)) {
        return;
    }
    if (bAdditive) {
        fDistance += GetGrowDistance();
    }
    m_pSelection->SelectWithinDistance(fDistance, true, m_bApplyImmediately);
    if (m_bApplyImmediately) {
        m_SelectionChangedSignal.Emit(shared_from_this());
    } else {
        m_bGrowPending = true;
    }
}

float FaceSelectionTool::GetGrowDistance() const { return m_pSelection != nullptr ? m_pSelection->GetDistance() : 0.0f; }

void FaceSelectionTool::ApplyPendingGrow()
{
    if (m_bGrowPending && m_pSelection != nullptr) {
        m_pSelection->SelectWithinDistance(m_pSelection->GetDistance(), true, true);
        m_SelectionChangedSignal.Emit(shared_from_this());
    }
    m_bGrowPending = false;
}

bool FaceSelectionTool::EndGeodesicGrow()
{
    // A distance set since the last frame is what the user asked for.
    ApplyPendingGrow();
    m_eCurState = IDLE;
    RecordSelectionChange(true);
    NotifyListeners();
    return true;
}

// ---- crease and colour floods ----------------------------------------------------------------

bool FaceSelectionTool::BeginExpandContract()
{
    if (!HasSelection()) {
        return false;
    }
    fcASSERT(m_eExpandContractMode != GeodesicDistance);
    m_eCurState = EXPAND_CONTRACT;
    if (m_eExpandContractMode == CreaseAngle) {
        m_fCreaseAmount = 0.0f;
    } else if (m_eExpandContractMode == VertexColor) {
        m_fColorAmount = 0.0f;
        const xgm::VFTriangleMesh& mesh = *TargetMesh();
        std::vector<unsigned> vVertices;
        MeshIndexUtil::TrianglesToVertices(mesh, m_pSelection->GetSelectionSet(), vVertices);
        Wm4::Vector4f vSum(0.0f, 0.0f, 0.0f, 0.0f);
        for (unsigned vID : vVertices) {
            Wm4::Vector4f vColor;
            mesh.GetVertexColor(vID, vColor);
            vSum = vSum + vColor;
        }
        m_ReferenceColor = vVertices.empty() ? vSum : vSum * (1.0f / static_cast<float>(vVertices.size()));
        m_ReferenceColor.W() = 1.0f;
    }
    m_pSelection->SaveSelection();
    m_bFloodPending = false;
    return true;
}

void FaceSelectionTool::SetExpandContractAmount(float fAmount, bool bAdditive)
{
    if (std::isnan(fAmount)) {
        return;
    }
    float* pAmount = nullptr;
    float fMax = 0.0f;
    if (m_eExpandContractMode == CreaseAngle) {
        pAmount = &m_fCreaseAmount;
        fMax = 90.0f;
    } else if (m_eExpandContractMode == VertexColor) {
        pAmount = &m_fColorAmount;
        fMax = 1.0f;
    } else {
        return;
    }
    const float fNew = std::min(std::max(bAdditive ? *pAmount + fAmount : fAmount, 0.0f), fMax);
    if (fNew == *pAmount) {
        return;
    }
    *pAmount = fNew;
    m_bFloodPending = true;
    // Without a renderer nothing calls PreRenderUpdate: flood at once.
    if (m_bApplyImmediately) {
        ApplyPendingFlood();
    }
}

float FaceSelectionTool::GetExpandContractAmount() const
{
    if (m_eExpandContractMode == CreaseAngle) {
        return m_fCreaseAmount;
    }
    if (m_eExpandContractMode == VertexColor) {
        return m_fColorAmount;
    }
    return 0.0f;
}

void FaceSelectionTool::ApplyPendingFlood()
{
    if (!m_bFloodPending || m_pSelection == nullptr || m_eCurState != EXPAND_CONTRACT) {
        m_bFloodPending = false;
        return;
    }
    m_bFloodPending = false;
    const xgm::VFTriangleMesh* pMesh = TargetMesh();
    if (m_eExpandContractMode == CreaseAngle) {
        CreaseAngleFloodControl control(pMesh, m_fCreaseAmount);
        m_pSelection->FloodFromSavedSelection(control);
    } else if (m_eExpandContractMode == VertexColor) {
        VertexColorFloodControl control(pMesh, m_fColorAmount, m_ReferenceColor);
        m_pSelection->FloodFromSavedSelection(control);
    } else {
        fcASSERT(false);
        return;
    }
    m_SelectionChangedSignal.Emit(shared_from_this());
}

bool FaceSelectionTool::EndExpandContract()
{
    // An amount set since the last frame is what the user asked for.
    ApplyPendingFlood();
    m_eCurState = IDLE;
    if (m_pSelection != nullptr) {
        m_pSelection->ClearSavedSelection();
        m_pSelection->ResetGeodesicDistances();
    }
    RecordSelectionChange(true);
    NotifyListeners();
    return true;
}

// ---- visibility ------------------------------------------------------------------------------

void FaceSelectionTool::SelectVisible(bool bRecord, int nMode)
{
    const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    xgm::VFTriangleMesh* pMesh = TargetMesh();
    if (m_pSelection == nullptr || pMesh == nullptr || pCamera == nullptr) {
        return;
    }
    const Wm4::Vector3f vEye = pCamera->GetEye();
    Wm4::Vector3f d = pCamera->GetZAxis();
    d.Normalize();
    const bool bPerspective = pCamera->IsPerspective();
    xgm::IMeshOctree& octree = m_pTargetSO->GetSurface()->GetOctree();
    const float fEpsilon = 1.1920929e-7f;

    const unsigned nMaxV = pMesh->GetMaxVertexID();
    std::vector<char> vVisible(nMaxV, 0);
    Wm4::Vector3f vHit;
    unsigned nHit = 0;
    for (unsigned vID = 0; vID < nMaxV; ++vID) {
        if (!pMesh->IsVertex(vID)) {
            continue;
        }
        Wm4::Vector3f p;
        pMesh->GetVertex(vID, p);
        if ((p - vEye).Dot(d) < 0.0f) {
            continue;
        }
        const Wm4::Vector3f r = bPerspective ? (p - vEye) : d;
        vVisible[vID] = octree.FindRayIntersection(p - fEpsilon * r, -r, vHit, nHit) ? 0 : 1;
    }
    std::set<unsigned> visible;
    const unsigned nMaxT = pMesh->GetMaxTriangleID();
    for (unsigned tID = 0; tID < nMaxT; ++tID) {
        if (!pMesh->IsTriangle(tID)) {
            continue;
        }
        const unsigned* pV = pMesh->GetTriangle(tID);
        if (vVisible[pV[0]] && vVisible[pV[1]] && vVisible[pV[2]]) {
            visible.insert(tID);
            continue;
        }
        const Wm4::Vector3f c = pMesh->GetTriCentroid(tID);
        if ((c - vEye).Dot(d) < 0.0f) {
            continue;
        }
        if (!octree.FindRayIntersection(c - fEpsilon * (c - vEye), vEye - c, vHit, nHit)) {
            visible.insert(tID);
        }
    }
    const int nSelectMode = (nMode == AddToSelection || nMode == RemoveFromSelection) ? nMode : ReplaceSelection;
    m_pSelection->Select(visible, nSelectMode);
    if (m_pSelection->OptimizeSelectionBoundary()) {
        m_pSelection->OptimizeSelectionBoundary();
    }
    FinishChange(bRecord);
}

// ---- fills at the stamp ----------------------------------------------------------------------

void FaceSelectionTool::SelectGroupAtStamp(bool bRecord, bool bRemove)
{
    if (m_pSelection == nullptr || m_nStampTriangle == xgm::IMesh::InvalidID) {
        return;
    }
    if (m_bRestrictToExterior && !IsExteriorTriangle(m_nStampTriangle)) {
        return;
    }
    m_pSelection->SelectGroupComponent(m_nStampTriangle, bRemove);
    FinishChange(bRecord);
}

void FaceSelectionTool::SelectComponentAtStamp(bool bRecord, bool bRemove)
{
    if (m_pSelection == nullptr || m_nStampTriangle == xgm::IMesh::InvalidID) {
        return;
    }
    const xgm::VFTriangleMesh* pMesh = TargetMesh();
    if (pMesh == nullptr || !pMesh->IsTriangle(m_nStampTriangle)) {
        return;
    }
    // The edge-connected piece of the mesh around the stamp.
    std::set<unsigned> component{m_nStampTriangle};
    std::vector<unsigned> vStack{m_nStampTriangle};
    unsigned nNeighbours[3];
    while (!vStack.empty()) {
        const unsigned tID = vStack.back();
        vStack.pop_back();
        pMesh->GetTriNeighbourTris(tID, nNeighbours);
        for (unsigned nNeighbour : nNeighbours) {
            if (nNeighbour != xgm::IMesh::InvalidID && component.insert(nNeighbour).second) {
                vStack.push_back(nNeighbour);
            }
        }
    }
    m_pSelection->Select(component, bRemove ? RemoveFromSelection : AddToSelection);
    FinishChange(bRecord);
}

bool FaceSelectionTool::StampTouchesBoundary() const
{
    const xgm::VFTriangleMesh* pMesh = TargetMesh();
    if (pMesh == nullptr) {
        return false;
    }
    for (unsigned tID : m_vStampTriangles) {
        if (pMesh->IsTriangle(tID) && pMesh->IsBoundaryTriangle(tID)) {
            return true;
        }
    }
    return false;
}

void FaceSelectionTool::ExpandAlongBoundary(bool bRecord)
{
    if (m_pSelection == nullptr) {
        return;
    }
    m_pSelection->ExpandAlongBoundary(true);
    FinishChange(bRecord);
}

}  // namespace fc
