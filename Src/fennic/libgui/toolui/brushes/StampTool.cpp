/*
 * Cuts a disc-shaped region out of one mesh, lets the current stamp edit rework a copy of it as a
 * preview, and on release replaces the original triangles with that copy as one recorded change.
 * Placement sets a frame on the surface, and dragging turns that frame and sets the size, which
 * clears the validity flags. Before a frame is drawn, the region is then rebuilt in stages: map
 * coordinates, region copy with matched boundary loops, edit. The calls run in the order place,
 * begin drag, update, end drag, and each stage checks the flags left by the one before. Shared and
 * persistent brush settings supply the edit and its polygon.
 */
#include "libgui/toolui/brushes/StampTool.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>

#include "BrushTools/BrushSettingsManager.h"
#include "Brushes/AlignFrameToViewUp.h"
#include "Core/MeshToolsAssert.h"
#include "Core/ToolManager.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "libraries/PersistentBrushSettingsManager.h"
#include "libgui/widgets/BoxManipWidget.h"
#include "libraries/PolygonLibraryPart.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshExpMap.h"
#include "mesh_processing/MeshProjection.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/MeshUtilsROI.h"
#include "mesh_processing/MeshUtilsSubMesh.h"
#include "mesh_processing/MeshUtilsWeights.h"
#include "mesh_processing/UVLayerMeshUtils.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshOctree.h"
#include "spatial/ViewFrustum.h"
#include "sys/Config.h"

namespace fc {

namespace {

// The id with all bits set stands for "no triangle" or "no mapping", so id 0 stays usable as a
// real element.
constexpr unsigned kInvalid = 0xFFFFFFFFu;
// RelaxRegion tests this vertex flag to leave the rim of the region copy where it is.
constexpr unsigned kBoundaryBit = 1;
// A drag shorter than this (pixels) leaves the stamp unsized.
constexpr float kMinDragPixels = 5.0f;

// The steady clock never runs backwards, so a change of the system time cannot distort the
// durations, which go to the debug output.
double SecondsSince(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The largest side of a box.
float MaxDimension(const Wm4::AxisAlignedBox3f& box)
{
    // A box of 2 x 5 x 3 gives 5. Activate stores this as the mesh size from which the stamp's
    // size limits are derived.
    return std::max({box.Max[0] - box.Min[0], box.Max[1] - box.Min[1], box.Max[2] - box.Min[2]});
}

// The frame turned about its own Z axis by the angle.
xgm::Frame3f TurnedAboutNormal(const xgm::Frame3f& frame, float fAngle)
{
    // Works on a copy, so the caller's frame stays unturned and can serve as the reference for the
    // next angle.
    xgm::Frame3f turned = frame;
    turned.Rotate(Wm4::Matrix3f(frame.GetZAxis(), fAngle), true);
    return turned;
}

// Puts a UV part (a copy of layer triangles at the ids of a region copy) into
// the layer at the ids the region's triangles got in the mesh: new layer
// vertices for the part's vertices, its triangles at the mapped ids.
void AppendUVPart(xgm::UVLayerMesh& layer, const xgm::VFTriangleMesh& part, const xgm::IDMap* pCompaction,
                  const xgm::IDMap& triangleMap)
{
    // Remembers the layer vertex made for each part vertex. Triangles that share a vertex in the
    // part therefore share it in the layer too, instead of falling apart into separate UV islands.
    std::map<unsigned, unsigned> mLayerVertex;
    auto layerVertex = [&](unsigned vPart) {
        auto found = mLayerVertex.find(vPart);
        if (found != mLayerVertex.end()) {
            return found->second;
        }
        Wm4::Vector3f p, nrm;
        part.GetVertex(vPart, p, &nrm);
        const unsigned vNew = layer.AppendVertex(p, &nrm);
        mLayerVertex[vPart] = vNew;
        return vNew;
    };
    for (auto it = part.TrianglesBegin(); it != part.TrianglesEnd(); ++it) {
        // An id passes through up to two maps. Triangle 7 of the part may have become 5 when the
        // region copy was compacted, and 5 may have become 1203 in the mesh; the layer must use
        // 1203, because layer and mesh triangles correspond by id. Without compaction the first
        // step is skipped.
        const unsigned tCopy = pCompaction != nullptr ? pCompaction->GetNew(*it) : *it;
        const unsigned tMesh = tCopy != kInvalid ? triangleMap.GetNew(tCopy) : kInvalid;
        if (tMesh == kInvalid) {
            continue;
        }
        unsigned nTri[3];
        part.GetTriangle(*it, nTri);
        if (layer.InsertTriangleAllowingTwins(tMesh, layerVertex(nTri[0]), layerVertex(nTri[1]),
                                              layerVertex(nTri[2]))) {
            // The group can be set only once the insertion has succeeded, since the layer has no
            // triangle of ours at this id otherwise.
            layer.SetTriangleGroup(tMesh, part.GetTriangleGroup(*it));
        }
    }
}

}  // namespace

// ---- construction -------------------------------------------------------------------------

StampTool::StampTool()
    : m_pExpMap(std::make_unique<xgm::MeshExpMap>()),
      m_pCurrentBounds(std::make_unique<xgm::ScreenBoundsAccumulator>()),
      m_pPreviousBounds(std::make_unique<xgm::ScreenBoundsAccumulator>()),
      m_pDirtyBounds(std::make_unique<xgm::ScreenBoundsAccumulator>())
{
    // The parameter holds no value of its own: its two lambdas go through the tool's getter and
    // setter. They capture this, so the parameter set must not be used after the tool is gone.
    ToolParameterSet* pSet = GetParameterSet();
    pSet->AddBooleanParameter(ToolBooleanParameter(
        IStamp::kSnapDimension, [this] { return GetSnapDimension(); }, [this](bool b) { SetSnapDimension(b); }));
    pSet->AddGroup(IStamp::GetParameterGroupName());
}

// Defaulted in the source file because destroying a unique_ptr needs the complete type of what it
// points to.
StampTool::~StampTool() = default;

// Prefers the tool manager's settings and falls back to the global persistent ones. The local
// shared_ptr ends on return, so the raw pointer is good only while another owner keeps the
// settings alive; fetch it anew rather than storing it.
BrushSettingsManager* StampTool::Shared() const
{
    if (std::shared_ptr<ToolManager> pManager = GetToolManager()) {
        if (std::shared_ptr<BrushSettingsManager> pSettings = pManager->GetBrushSettingsManager()) {
            return pSettings.get();
        }
    }
    return PersistentBrushSettingsManager::GetInstance();
}

// The default polygon and its change signal exist on the persistent type, so shared settings of
// another type are passed over in favour of the global instance.
PersistentBrushSettingsManager* StampTool::Persistent() const
{
    if (auto* pPersistent = dynamic_cast<PersistentBrushSettingsManager*>(Shared())) {
        return pPersistent;
    }
    return PersistentBrushSettingsManager::GetInstance();
}

// The old target's owner entry is popped before the new one is pushed. Setting the same object
// again therefore leaves its owner stack balanced.
void StampTool::SetTargetObject(std::shared_ptr<MeshSO> pTarget)
{
    if (m_pTarget != nullptr) {
        m_pTarget->PopOwner();
    }
    m_pTarget = std::move(pTarget);
    if (m_pTarget == nullptr) {
        return;
    }
    m_pTarget->PushOwner(this);
    m_PolygonConnection = xgm::ScopedSignalConnection(
        Persistent()->GetDefaultPolygonPartChangedSignal().Connect([this] { OnDefaultPolygonChanged(); }));
}

// Runs at activation, when the edit is exchanged and when the library's default polygon changes.
// With no default part the edit is handed null.
void StampTool::GiveEditThePolygon()
{
    if (m_pMeshEditUV == nullptr) {
        return;
    }
    const std::shared_ptr<PolygonLibraryPart> pPart = Persistent()->GetDefaultPolygonPart();
    m_pMeshEditUV->SetPolygonFromMesh(pPart != nullptr ? &pPart->GetMesh() : nullptr);
}

// No validity flag needs clearing here: while the map coordinates are valid, ValidateStamp runs
// the edit again on each call, and so picks up the new polygon.
void StampTool::OnDefaultPolygonChanged() { GiveEditThePolygon(); }

// An edit that is not a UV edit is ignored and the current one stays. An accepted edit also goes
// into the shared settings, where Activate looks it up again. Clearing the flags keeps ApplyStamp
// from inserting a region made by the former edit.
void StampTool::SetStampEdit(const std::shared_ptr<xgm::LocalMeshEdit>& pEdit)
{
    auto pEditUV = std::dynamic_pointer_cast<xgm::LocalMeshEditUV>(pEdit);
    if (pEditUV == nullptr) {
        return;
    }
    m_pMeshEditUV = pEditUV;
    Shared()->SetStampEdit(pEditUV);
    GiveEditThePolygon();
    m_bUVsValid = m_bEditValid = false;
}

// ---- life cycle ----------------------------------------------------------------------------

bool StampTool::Activate()
{
    // The base tool is activated first, so the failure path below has to deactivate it again
    // before returning false.
    Tool::Activate();
    std::shared_ptr<xgm::GSurface> pSurface = m_pTarget != nullptr ? m_pTarget->GetSurface() : nullptr;
    m_pMeshEditUV = std::dynamic_pointer_cast<xgm::LocalMeshEditUV>(Shared()->GetStampEdit());
    if (pSurface == nullptr || pSurface->GetMesh() == nullptr || m_pMeshEditUV == nullptr) {
        // Nothing to stamp with (or into): the tool does not start.
        fcASSERT_AS(m_pMeshEditUV != nullptr, "m_pMeshEditUV");
        Tool::Deactivate();
        return false;
    }
    // A plain pointer into the surface, so it is valid only as long as the target's surface lives.
    m_pOctree = &pSurface->GetOctree();
    m_fMeshSize = MaxDimension(m_pOctree->GetBounds());
    m_pExpMap->SetSurface(pSurface->GetMesh());
    // The flags start afresh, but the stamp size keeps its last value.
    m_bPositionSet = m_bStampSized = m_bDragActive = m_bUVsValid = m_bEditValid = false;
    m_bSnapDimension = false;
    GiveEditThePolygon();
    return true;
}

bool StampTool::Deactivate()
{
    Tool::Deactivate();
    return true;
}

void StampTool::Shutdown()
{
    Tool::Shutdown();
    if (m_pTarget != nullptr) {
        m_pTarget->PopOwner();
    }
    // Assigning an empty connection drops the callback, which captures this and must not fire
    // after shutdown.
    m_PolygonConnection = xgm::ScopedSignalConnection();
}

int StampTool::GetAcceptAction()
{
    if (m_pTarget != nullptr && m_pTarget->GetSurface() != nullptr) {
        m_pTarget->GetSurface()->UpdateSpatialStructures(true, false, true);
    }
    return 8;
}

int StampTool::GetCancelAction()
{
    // Called for its refresh of the spatial structures; its return value is dropped. Stamps
    // already applied are not rolled back.
    GetAcceptAction();
    return 4;
}

// The boxes were gathered for the old view and mean nothing in the new one. The flag makes the
// next PreRenderUpdate discard its box as well, so that no partial region is reported for that
// frame.
void StampTool::OnCameraChanged()
{
    m_pCurrentBounds->Reset();
    m_pPreviousBounds->Reset();
    m_pDirtyBounds->Reset();
    m_bFullRedrawPending = true;
}

void StampTool::OnViewInvalidated() { OnCameraChanged(); }

bool StampTool::HasChangedRegion() { return m_pDirtyBounds->IsValid(); }

void StampTool::GetChangedRegion(xgm::ScreenBoundsAccumulator& region) { region = *m_pDirtyBounds; }

// ---- placing and sizing ----------------------------------------------------------------------

Wm4::Vector2f StampTool::ViewPixelOf(const xgm::Camera& camera, const Wm4::Vector3f& vPoint)
{
    // Window and view pixels count Y from opposite edges. In a viewport 600 high, window Y 150
    // becomes 450.
    Wm4::Vector2f vWindow;
    camera.WorldToScreen(vPoint, vWindow);
    int x = 0, y = 0, nWidth = 0, nHeight = 0;
    camera.GetViewport(x, y, nWidth, nHeight);
    return Wm4::Vector2f(vWindow.X(), static_cast<float>(nHeight) - vWindow.Y());
}

// The hit triangle and frame may be used only after a true result. The frame sits at the hit point
// with its Z axis along the normal interpolated there, which is smoother across triangles than the
// face normal.
bool StampTool::FindStampHit(const Wm4::Vector2f& vPixel, unsigned& tHit, xgm::Frame3f& frame) const
{
    const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    if (m_pTarget == nullptr || m_pOctree == nullptr || pCamera == nullptr) {
        return false;
    }
    Wm4::Vector3f vOrigin, vDirection, vHit;
    if (!pCamera->GetPixelRay(vPixel.X(), vPixel.Y(), vOrigin, vDirection, false) ||
        !m_pOctree->FindRayIntersection(vOrigin, vDirection, vHit, tHit)) {
        return false;
    }
    const xgm::VFTriangleMesh& mesh = *m_pTarget->GetSurface()->GetMesh();
    frame = xgm::Frame3f(vHit);
    frame.AlignZAxis(MeshUtils::GetInterpolatedNormal(mesh, tHit, vHit));
    return true;
}

// The common end of both ways of placing. The hit frame stays as the unturned reference and the
// stamp frame is the turned copy. Clearing the sized flag means a new position shows no stamp
// until a size has been given.
void StampTool::StartAt(const Wm4::Vector2f& vPressPoint, unsigned tHit, const xgm::Frame3f& frame)
{
    m_vPressPoint = vPressPoint;
    m_HitFrame = frame;
    m_nHitTriangle = tHit;
    if (const std::shared_ptr<xgm::Camera> pCamera = GetCamera()) {
        AlignFrameToViewUp(m_HitFrame, *pCamera);
    }
    m_StampFrame = m_HitFrame;
    m_bPositionSet = true;
    m_bStampSized = false;
    m_bUVsValid = m_bEditValid = false;
}

// A miss changes nothing, so an earlier position survives it.
bool StampTool::PickStampPosition(const Wm4::Vector2f& vPixel)
{
    unsigned tHit = kInvalid;
    xgm::Frame3f frame;
    if (!FindStampHit(vPixel, tHit, frame)) {
        return false;
    }
    StartAt(vPixel, tHit, frame);
    return true;
}

// Places the stamp without a pointer ray, at the surface point nearest to the given one. The
// frame's tangent axes come from the triangle.
bool StampTool::PlaceStampAtPoint(const Wm4::Vector3f& vPoint)
{
    if (m_pTarget == nullptr || m_pOctree == nullptr) {
        return false;
    }
    Wm4::Vector3f vNearest;
    unsigned tNearest = kInvalid;
    if (!m_pOctree->FindNearestPoint(vPoint, vNearest, tNearest)) {
        return false;
    }
    // The press point in view pixels, as a press would give it.
    Wm4::Vector2f vScreen(0.0f, 0.0f);
    if (const std::shared_ptr<xgm::Camera> pCamera = GetCamera()) {
        // A following UpdateStampDrag measures its drag from this pixel; without a camera it stays
        // at (0, 0).
        vScreen = ViewPixelOf(*pCamera, vNearest);
    }
    Wm4::Vector3f vAxis1, vAxis2, vNormal;
    m_pTarget->GetSurface()->GetMesh()->GetTriInterpolatedFrame(tNearest, vNearest, vAxis1, vAxis2, vNormal);
    StartAt(vScreen, tNearest, xgm::Frame3f(vNearest, vAxis1, vAxis2, vNormal));
    return true;
}

// Needs a placed stamp and otherwise does nothing, which leaves later drag calls without effect
// too.
void StampTool::BeginStampDrag()
{
    if (!m_bPositionSet) {
        return;
    }
    m_bDragActive = true;
    m_StampFrame = m_HitFrame;
    if (const std::shared_ptr<xgm::Camera> pCamera = GetCamera()) {
        // Gives the box its view before points are added. ValidateStamp hands this view on from
        // box to box at each swap.
        m_pCurrentBounds->SetView(pCamera->ComputeWorldToScreen());
    }
}

// Turns from the hit frame, not from the current stamp frame, so angles are absolute: 0.2 followed
// by 0.3 ends at 0.3, not 0.5.
void StampTool::TurnStampFrame(float fAngle) { m_StampFrame = TurnedAboutNormal(m_HitFrame, fAngle); }

void StampTool::UpdateStampDrag(const Wm4::Vector2f& vPixel)
{
    const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    if (!m_bDragActive || !m_bPositionSet || m_pTarget == nullptr || pCamera == nullptr) {
        return;
    }
    Wm4::Vector2f vDrag = vPixel - m_vPressPoint;
    // The threshold counts only until it is first reached. A drag of (3, 3) pixels, about 4.2
    // long, does nothing; (3, 4) is exactly 5 and starts the sizing. After that the pointer may
    // come back closer and still change the size.
    if (!m_bStampSized) {
        if (vDrag.Length() < kMinDragPixels) {
            return;
        }
        m_bStampSized = true;
    }
    Wm4::Vector3f vOrigin, vDirection, vOnPlane;
    // Keeps the present size when the pointer ray does not meet the stamp's plane, for instance
    // when it runs parallel to it.
    float fCandidate = m_fStampSize;
    if (pCamera->GetPixelRay(vPixel.X(), vPixel.Y(), vOrigin, vDirection, false) &&
        m_HitFrame.RayPlaneIntersection(vOrigin, vDirection, vOnPlane, nullptr, 2)) {
        // The radius is measured in the plane through the hit point, not on the surface, so the
        // pointer may leave the mesh during the drag.
        fCandidate = (vOnPlane - m_HitFrame.GetOrigin()).Length();
    }
    // A drag of almost no length has no direction; the zero vector gives angle 0 and avoids
    // dividing by a tiny length.
    if (vDrag.Length() < 1e-6f) {
        vDrag = Wm4::Vector2f(0.0f, 0.0f);
    } else {
        vDrag.Normalize();
    }
    // A drag along +X gives angle 0, one along +Y gives minus a quarter turn. The frame is turned
    // before the size is set, because SetStampSize notifies listeners, who should find the new
    // frame.
    TurnStampFrame(-std::atan2(vDrag.Y(), vDrag.X()));
    SetStampSize(fCandidate);
}

void StampTool::SetStampDragValue(float fSize)
{
    if (!m_bDragActive || !m_bPositionSet || m_pTarget == nullptr) {
        return;
    }
    // A size given as a number counts at once, without the pixel threshold of a pointer drag.
    m_bStampSized = true;
    SetStampSize(fSize);
}

void StampTool::RotateStamp(float fAngle)
{
    if (m_bDragActive && m_bPositionSet) {
        TurnStampFrame(fAngle);
    }
}

void StampTool::SetStampSize(float fSize)
{
    // The limits scale with the mesh: for a largest side of 10 they are 0.0001 and 2, so a request
    // for 3 becomes 2.
    fSize = std::max(1e-5f * m_fMeshSize, std::min(0.2f * m_fMeshSize, fSize));
    if (m_bSnapDimension) {
        const std::shared_ptr<ToolManager> pManager = GetToolManager();
        const float fGrid = pManager != nullptr ? static_cast<float>(pManager->GetSceneGridIncrement()) : 1.0f;
        const int nTicks = static_cast<int>(Config::GetInstance()->GetTransformTranslateSnapTicks());
        // A tick setting of zero or less counts as 1. The setting is multiplied by ten, so 4 ticks
        // pass 40 to the snapping.
        fSize = BoxManipWidget::SnapToIncrement(fSize, std::max(nTicks, 1) * 10, fGrid);
    }
    // An unchanged size stops here, without a signal or a rebuild.
    if (!m_bActive || fSize == m_fStampSize) {
        return;
    }
    m_fStampSize = fSize;
    // The map's extent depends on the size, so the coordinates are out of date along with the
    // edit.
    m_bUVsValid = m_bEditValid = false;
    m_StampChangedSignal.Emit();
    NotifyListeners();
}

// ---- the preview ---------------------------------------------------------------------------

void StampTool::ComputeUVs()
{
    const auto start = std::chrono::steady_clock::now();
    // The map is asked for twice the stamp size, 1.0 for a size of 0.5, which leaves room around
    // the footprint for the edit's own narrowing.
    m_pExpMap->Compute(m_StampFrame, m_nHitTriangle, 2.0f * m_fStampSize, 0);
    PublishFrame(m_StampFrame);
    m_pExpMap->ExtendByOneRing();
    m_vUVVertices.clear();
    m_vUVs.clear();
    // This list must be taken between the two extensions. Its vertices pick the region's
    // triangles; taken after the second one, it would include the outermost ring, whose triangles
    // reach vertices without coordinates.
    m_pExpMap->GetUVs(m_vUVVertices, m_vUVs);
    m_pExpMap->ExtendByOneRing();
    // Every vertex of a triangle that touches a UV vertex is mapped now; the
    // edit reads the coordinates of all of them.
    m_pExpMap->GetUVs(m_vMappedVertices, m_vMappedUVs);
    m_bUVsValid = true;
    xgm::DebugPrintf("[StampTool::ValidateStamp] UV computation time: %f\n", SecondsSince(start));
}

// Cuts the triangles around the mapped vertices out of the mesh into the region copy, then pairs
// the copy's rim with the hole it will fill. Returns false when there is not exactly one such pair
// of loops.
bool StampTool::BuildRegion(xgm::LocalEditROI& roi, const float params[2])
{
    std::shared_ptr<xgm::GSurface> pSurface = m_pTarget->GetSurface();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    roi.pSourceMesh = &mesh;
    roi.pSourceOctree = m_pOctree;
    roi.vROITriangles.clear();
    std::vector<unsigned> vScratch;
    xgm::IsOutsideTriangle outside(&mesh);
    MeshIndexUtil::VerticesToTriangles(mesh, m_vUVVertices, roi.vROITriangles, &vScratch, &outside);

    // The edit reads the map's coordinates from the mesh's UV pairs, at every
    // vertex of the region's triangles: those of the outer ring too, which
    // the map reached in its last extension. A vertex left with the pair it
    // had (from a file, from an earlier stamp) would pull its triangles into
    // the narrowed region wherever it lies. The pairs are part of the mesh's
    // record, so the values they had come back right after the region is cut
    // out: stamping never changes vertices it does not record.
    std::vector<Wm4::Vector2f> vSaved;
    std::vector<unsigned> vWritten;
    for (size_t i = 0; i < m_vMappedVertices.size(); ++i) {
        // Ids that no longer name a vertex are skipped, and the two lists of saved values stay
        // parallel because both grow here together.
        if (mesh.IsVertex(m_vMappedVertices[i])) {
            vWritten.push_back(m_vMappedVertices[i]);
            vSaved.push_back(mesh.GetVertexAux(m_vMappedVertices[i]));
            mesh.SetVertexAux(m_vMappedVertices[i], m_vMappedUVs[i]);
        }
    }
    // Has to run while the map's coordinates are in the mesh, that is after the loop above and
    // before the old pairs are put back.
    m_pMeshEditUV->RestrictROI(roi, params);

    m_ReplacedTriangles = xgm::BitSet(mesh.GetMaxTriangleID());
    for (unsigned tID : roi.vROITriangles) {
        m_ReplacedTriangles.Set(tID);
    }
    // Sparse maps suit a region that is small compared with the mesh.
    xgm::IDMap vertexMap(xgm::IDMap::Sparse), triangleMap(xgm::IDMap::Sparse);
    vertexMap.Initialize(mesh.GetMaxVertexID(), mesh.GetMaxVertexID());
    triangleMap.Initialize(mesh.GetMaxTriangleID(), static_cast<unsigned>(roi.vROITriangles.size()));
    roi.RegionMesh.Clear(false);
    MeshUtils::GetSubMesh(mesh, roi.RegionMesh, roi.vROITriangles, &vertexMap, &triangleMap, false);
    roi.mSourceToRegion.clear();
    for (auto it = roi.RegionMesh.VerticesBegin(); it != roi.RegionMesh.VerticesEnd(); ++it) {
        const unsigned vBase = vertexMap.GetOld(*it);
        roi.mSourceToRegion[vBase] = *it;
        // Copied before the old pairs return to the mesh, so the region keeps the map's
        // coordinates that the projection reads later.
        roi.RegionMesh.SetVertexAux(*it, mesh.GetVertexAux(vBase));
    }
    for (size_t i = 0; i < vWritten.size(); ++i) {
        mesh.SetVertexAux(vWritten[i], vSaved[i]);
    }
    roi.RegionMesh.UpdateBoundaryFlags();

    roi.vRegionUVLayers.clear();
    // Part k belongs to layer k of the surface. ApplyStamp pairs them by index, so layers without
    // triangles here need their entry too.
    for (unsigned k = 0; k < pSurface->GetUVLayerCount(); ++k) {
        roi.vRegionUVLayers.emplace_back();
        xgm::UVLayerMeshUtils::GetSubMeshUV(*pSurface->GetUVLayer(k, false), roi.vRegionUVLayers.back(),
                                       roi.vROITriangles, triangleMap, nullptr);
    }
    for (xgm::UVLayerMesh& layer : roi.vRegionUVLayers) {
        layer.SetBaseMesh(&roi.RegionMesh);
    }

    std::vector<std::vector<unsigned>> vMapped, vFill;
    MeshUtils::GetMappedBoundaryLoops(mesh, roi.RegionMesh, vertexMap, vMapped, kInvalid);
    // The same loops under two numberings: the copy is translated back to the mesh's own vertex
    // ids, so that loops can be matched between mesh and region.
    std::vector<std::vector<unsigned>> vBase = vMapped;
    for (std::vector<unsigned>& vLoop : vBase) {
        vertexMap.MapIDVector(vLoop, false);
    }
    MeshUtils::FindBoundaryLoops(roi.RegionMesh, vFill);
    std::vector<MeshUtils::BoundaryLoopMap> vMaps;
    MeshUtils::GetBoundaryLoopMaps(mesh, vBase, roi.RegionMesh, vFill, vMaps, 1e-6f);
    // A region with a hole in it, such as a ring around an opening, has two boundary loops and is
    // refused, because the stamp can be welded in along one loop only.
    if (vMaps.size() != 1 || vFill.size() != 1) {
        xgm::DebugPrintf("[StampTool::ValidateStamp] found %d mapped loops, %d loops on base, %d loops on fill. "
                    "Cannot continue\n",
                    static_cast<int>(vMaps.size()), static_cast<int>(vBase.size()), static_cast<int>(vFill.size()));
        return false;
    }
    // The lists run in step: entry i of one and entry i of the other are the same rim vertex in
    // mesh and region.
    roi.vBaseBoundaryLoop = vMaps[0].vLoop1;
    roi.vRegionBoundaryLoop = vMaps[0].vLoop2;
    return true;
}

// Brings the preview up to date. The coordinates are computed only when they are out of date, but
// the region is cut afresh and edited on each call, since the edit works on the copy itself.
void StampTool::ValidateStamp()
{
    if (m_fStampSize == 0.0f || m_pTarget == nullptr || m_pTarget->GetSurface() == nullptr ||
        m_pMeshEditUV == nullptr) {
        return;
    }
    if (m_bStampSized && !m_bUVsValid) {
        ComputeUVs();
    }
    m_vROIs.clear();
    m_vROIs.emplace_back();
    if (!m_bUVsValid) {
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    // The same values narrow the region and drive the edit, so both work with one footprint.
    const float params[2] = {m_fStampSize, 0.0f};
    xgm::LocalEditROI& roi = m_vROIs[0];
    if (!BuildRegion(roi, params)) {
        m_bEditValid = false;
        return;
    }
    // The last box is kept as the previous one, so the area the stamp has just left can be redrawn
    // as well.
    std::swap(m_pPreviousBounds, m_pCurrentBounds);
    m_pCurrentBounds->SetView(*m_pPreviousBounds);
    const xgm::VFTriangleMesh& mesh = *roi.pSourceMesh;
    for (unsigned tID : roi.vROITriangles) {
        unsigned nTri[3];
        mesh.GetTriangle(tID, nTri);
        for (unsigned vID : nTri) {
            Wm4::Vector3f p;
            mesh.GetVertex(vID, p);
            m_pCurrentBounds->AddPoint(p);
        }
    }
    xgm::DebugPrintf("[StampTool::ValidateStamp] SubMesh extraction time: %f\n", SecondsSince(start));

    const auto editStart = std::chrono::steady_clock::now();
    // A short-lived surface over the region mesh and its layers, which stay in the region after it
    // is gone. The projection refers to it, so both share this scope.
    xgm::GSurface regionSurface(&roi.RegionMesh, nullptr, false);
    for (xgm::UVLayerMesh& layer : roi.vRegionUVLayers) {
        regionSurface.AddUVLayer(&layer);
    }
    xgm::MeshProjection projection(&regionSurface);
    projection.SetUVMode(xgm::MeshProjection::MeshVertexUV);
    m_bEditValid = m_pMeshEditUV->Apply(roi, params, projection);
    xgm::DebugPrintf("[StampTool::ValidateStamp] Apply Edit time: %f   Result %s\n", SecondsSince(editStart),
                m_bEditValid ? "ok" : "failed");
}

void StampTool::PreRenderUpdate()
{
    ValidateStamp();
    *m_pDirtyBounds = *m_pCurrentBounds;
    // Joining both boxes covers where the stamp was and where it is now; showing only the new one
    // would leave traces of the old preview.
    if (m_pCurrentBounds->IsValid() && m_pPreviousBounds->IsValid()) {
        m_pDirtyBounds->AddBox(m_pPreviousBounds->Get3DBounds());
    }
    if (m_bFullRedrawPending) {
        m_pDirtyBounds->Reset();
        m_bFullRedrawPending = false;
    }
}

// ---- applying --------------------------------------------------------------------------------

bool StampTool::EndStampDrag(bool bApply)
{
    if (!m_bDragActive) {
        return false;
    }
    // The size may have changed after the last drawn frame, so the stamp is rebuilt before it is
    // applied. A press without a real drag never gets coordinates and therefore applies nothing.
    if (!m_bUVsValid) {
        ValidateStamp();
    }
    const bool bResult = bApply && m_bUVsValid && ApplyStamp(true);
    // Cleared whether or not the stamp was applied: the next drag needs a new placement.
    m_bPositionSet = m_bStampSized = m_bUVsValid = m_bDragActive = false;
    return bResult;
}

// Removes the region's triangles from the mesh and inserts the edited copy in the hole. The change
// must capture triangles and UV layers before the removal, and the new part after insertion and
// normals.
bool StampTool::ApplyStamp(bool)
{
    if (!m_bEditValid || m_vROIs.empty()) {
        return false;
    }
    fcASSERT_AS(m_vROIs.size() == 1, "m_vROIs.size() == 1");
    std::shared_ptr<xgm::GSurface> pSurface = m_pTarget->GetSurface();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    // An empty octree is treated as absent, so neither the removal nor the insertion tries to
    // update it.
    xgm::IMeshOctree* pOctree = m_pOctree != nullptr && !m_pOctree->IsEmpty() ? m_pOctree : nullptr;
    xgm::LocalEditROI& roi = m_vROIs[0];

    m_pTarget->BeginExternalChange();
    auto pChange = std::make_shared<xgm::MeshChange>();
    pChange->SetRemovedTriangles(mesh, roi.vROITriangles, pSurface->GetPolygons());
    // Every UV layer's triangles of the region, each layer into its own part,
    // so that an undo brings back every layer and not only the first.
    pChange->CaptureUVLayer(*pSurface);
    pChange->Apply(*pSurface, true, pOctree != nullptr, true);

    xgm::VFTriangleMesh& copy = roi.RegionMesh;
    std::vector<unsigned> vFill = roi.vRegionBoundaryLoop;
    xgm::IDMap compactVertices, compactTriangles;
    const bool bCompacted = !copy.IsCompact();
    // The edit may leave gaps in the copy's numbering. Compacting renumbers its vertices, so the
    // rim list has to follow, or the weld below would name the wrong ones.
    if (bCompacted) {
        copy.Compact(compactVertices, compactTriangles, false);
        compactVertices.MapIDVector(vFill, true);
    }
    xgm::IDMap boundaryMap(xgm::IDMap::Sparse);
    boundaryMap.Initialize(copy.GetMaxVertexID(), mesh.GetMaxVertexID());
    for (size_t i = 0; i < vFill.size() && i < roi.vBaseBoundaryLoop.size(); ++i) {
        // Welds the rim: if copy vertex 4 pairs with mesh vertex 910, the inserted triangles use
        // 910 and no duplicate vertex opens a crack.
        boundaryMap.SetMapping(vFill[i], roi.vBaseBoundaryLoop[i]);
    }
    m_vNewGroupIDs.clear();
    m_pMeshEditUV->GetNewGroupIDs(m_vNewGroupIDs);
    xgm::IDMap groupMap(xgm::IDMap::Sparse);
    // Groups without an entry keep their number, so untouched triangles stay in the groups they
    // had.
    groupMap.m_bPassThrough = true;
    groupMap.Initialize(kInvalid, kInvalid);
    for (unsigned nGroup : m_vNewGroupIDs) {
        // A fresh id for each group the edit made keeps two stamps apart: group 1 of this one may
        // become 57, of the next 58.
        groupMap.SetMapping(nGroup, mesh.AllocateGroupID());
    }
    xgm::IDMap vertexMap(xgm::IDMap::Sparse), triangleMap(xgm::IDMap::Sparse);
    mesh.InsertMeshAtIDs(copy, vertexMap, &triangleMap, &boundaryMap, &groupMap, nullptr, false);
    for (size_t k = 0; k < roi.vRegionUVLayers.size() && k < pSurface->GetUVLayerCount(); ++k) {
        AppendUVPart(*pSurface->GetUVLayer(static_cast<unsigned>(k), false), roi.vRegionUVLayers[k],
                     bCompacted ? &compactTriangles : nullptr, triangleMap);
    }
    // From here on the list holds the ids in the mesh instead of the edit's own.
    groupMap.MapIDVector(m_vNewGroupIDs, true);
    if (pOctree != nullptr) {
        pOctree->InsertMappedTriangles(&mesh, triangleMap);
    }
    // Normals of the stamped patch only: its vertices are all the change
    // holds, so an undo restores exactly what was recomputed.
    std::vector<unsigned> vPatchVertices;
    for (auto it = copy.VerticesBegin(); it != copy.VerticesEnd(); ++it) {
        vPatchVertices.push_back(vertexMap.GetNew(*it));
    }
    // Has to precede SetAddedPart, which records the patch from the mesh, normals included.
    MeshUtils::EstimateNormals(mesh, vPatchVertices, 1, false);
    pChange->SetAddedPart(copy, mesh, vertexMap, triangleMap);
    m_pTarget->EndExternalMeshChange(pChange, true, pSurface->GetUVLayerCount() > 0);
    PushInteractionGuard();
    // The map was computed on the triangles just replaced and must not serve another stamp.
    m_bUVsValid = false;
    m_pExpMap->Reset();
    return true;
}

// Smooths the region copy while keeping it on the source surface: each inner vertex moves to the
// centre of its neighbours, then to the nearest source point. It needs a region built from valid
// coordinates.
bool StampTool::RelaxRegion(xgm::LocalEditROI& roi)
{
    if (!m_bUVsValid) {
        return false;
    }
    xgm::VFTriangleMesh& copy = roi.RegionMesh;
    std::vector<unsigned> vInner;
    for (auto it = copy.VerticesBegin(); it != copy.VerticesEnd(); ++it) {
        // Rim vertices are left out because they must keep matching the mesh's boundary loop when
        // the copy is welded in.
        if (!copy.IsVertexFlagSet(*it, kBoundaryBit)) {
            vInner.push_back(*it);
        }
    }
    auto pullBack = [&](unsigned vID) {
        Wm4::Vector3f p, vNearest;
        copy.GetVertex(vID, p);
        unsigned tNearest = kInvalid;
        // Without a source octree, or when no nearest point is found, the vertex stays where the
        // smoothing put it.
        if (roi.pSourceOctree != nullptr && roi.pSourceOctree->FindNearestPoint(p, vNearest, tNearest)) {
            copy.SetVertex(vID, vNearest);
        }
    };
    for (int nPass = 0; nPass < 40; ++nPass) {
        for (unsigned vID : vInner) {
            // Positions are written in place, so later vertices in the same pass already see the
            // moved ones, and the result depends on the vertex order.
            copy.SetVertex(vID, MeshUtils::GetOneRingCentroid(copy, vID));
            pullBack(vID);
        }
    }
    for (unsigned vID : vInner) {
        pullBack(vID);
    }
    MeshUtils::EstimateNormals(copy, 1, false);
    return true;
}

}  // namespace fc
