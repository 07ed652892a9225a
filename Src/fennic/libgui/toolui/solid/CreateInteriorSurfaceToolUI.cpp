/*
 * Turns pointer events over the target mesh into choices of face-group regions and of the borders
 * between them. Each event goes through CastRay to a triangle and a point, then PickBoundary is
 * tried, and PickRegion only if no border was near. Both look their answer up in tables that
 * BuildCache fills from the mesh on the first pick. Hover results are kept for the getters, while
 * a press stores only an index, which the matching release compares with its own pick before it
 * changes the tool. BindToTool has to come first, since without a tool CastRay reports no hit.
 */
#include "libgui/toolui/solid/CreateInteriorSurfaceToolUI.h"

#include <QCoreApplication>
#include <QString>

#include <set>

#include "Core/MeshToolsAssert.h"
#include "CreationTools/CreateInteriorSurfaceTool.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/SceneHitInfo.h"
#include "libgui/widgets/WidgetSet.h"
#include "mesh/core/IMesh.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/SurfacePicking.h"
#include "mesh_processing/MeshUtilsComponents.h"
#include "mesh_processing/MeshUtilsROI.h"
#include "core/InputEvent.h"
#include "wm4/Wm4Ray3.h"

namespace fc {

namespace {

constexpr unsigned kInvalid = xgm::IMesh::InvalidID;
// How far (view pixels) from a group boundary edge the pointer picks it.
constexpr float kBoundaryPickPixels = 10.0f;
// Rings of triangles around the hit searched for the nearest boundary edge.
constexpr int kBoundarySearchRings = 3;

InteractionResult Handled() { return InteractionResult(InteractionResult::Handled); }

}  // namespace

CreateInteriorSurfaceToolUI::CreateInteriorSurfaceToolUI() = default;

CreateInteriorSurfaceToolUI::~CreateInteriorSurfaceToolUI() = default;

std::shared_ptr<ToolUI> CreateInteriorSurfaceToolUI::Clone() { return std::make_shared<CreateInteriorSurfaceToolUI>(); }

void CreateInteriorSurfaceToolUI::BindToTool(const std::shared_ptr<Tool>& pTool,
                                             const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_pTool = std::dynamic_pointer_cast<CreateInteriorSurfaceTool>(pTool);
    fcASSERT_AS(m_pTool != nullptr, "m_pTool");
    // The hover pointers refer into the region and border vectors, which the next BuildCache
    // refills, so they are dropped here. The pressed indices go too, so that a release arriving
    // after the bind cannot act on a press made with the earlier tool.
    ClearHover();
    m_nPressedRegion = -1;
    m_nPressedBoundary = -1;
    m_bCacheInitialized = false;
}

void CreateInteriorSurfaceToolUI::Shutdown()
{
    ToolUI::Shutdown();
    if (GetWidgetSet() != nullptr) {
        GetWidgetSet()->RemoveAllWidgets();
    }
}

void CreateInteriorSurfaceToolUI::GetFatalErrorMessage(unsigned int nErrorCode, QString& sTitle, QString& sText)
{
    // Only ErrorNoResult has its own text; any other code goes to the base class. The context
    // string and the source text together form Qt's lookup key, so editing either one loses
    // existing translations.
    if (nErrorCode != CreateInteriorSurfaceTool::ErrorNoResult) {
        ToolUI::GetFatalErrorMessage(nErrorCode, sTitle, sText);
        return;
    }
    sTitle = QCoreApplication::translate("fc::CreateInteriorSurfaceToolUI", "Generate Complex");
    sText = QCoreApplication::translate("fc::CreateInteriorSurfaceToolUI",
                                        "The interior surfaces could not be computed (the computation failed or "
                                        "was cancelled). No complex object was added.");
}

void CreateInteriorSurfaceToolUI::ClearHover()
{
    // Pointer and index are reset in pairs, because the getters hand out both and a null pointer
    // has to go with index -1.
    m_pHoveredRegion = nullptr;
    m_nHoveredRegion = -1;
    m_pHoveredBoundary = nullptr;
    m_nHoveredBoundary = -1;
}

const std::vector<unsigned>* CreateInteriorSurfaceToolUI::GetHoveredRegion(int& nIndex) const
{
    nIndex = m_nHoveredRegion;
    return m_pHoveredRegion;
}

const std::vector<unsigned>* CreateInteriorSurfaceToolUI::GetHoveredBoundary(int& nIndex) const
{
    nIndex = m_nHoveredBoundary;
    return m_pHoveredBoundary;
}

// ---- the cache ---------------------------------------------------------------------------------

CreateInteriorSurfaceToolUI::GroupPair CreateInteriorSurfaceToolUI::GetEdgeGroupPair(const xgm::VFTriangleMesh& mesh,
                                                                                     unsigned a, unsigned b)
{
    // The pair depends only on the edge, so BuildCache and PickBoundary both come here and the
    // keys stored by one can be found by the other. Two vertices with no common edge are reported
    // and give a default pair.
    const unsigned eID = mesh.FindEdge(a, b);
    fcASSERT_AS(eID != kInvalid, "eID != IMesh::InvalidID");
    if (eID == kInvalid) {
        return GroupPair();
    }
    unsigned nVertices[2];
    unsigned nTriangles[2];
    mesh.GetEdge(eID, nVertices, nTriangles);
    // A mesh boundary edge has a triangle on one side only; the missing side enters the pair as
    // kInvalid instead of being looked up as a triangle.
    const unsigned g0 = nTriangles[0] != kInvalid ? mesh.GetTriangleGroup(nTriangles[0]) : kInvalid;
    const unsigned g1 = nTriangles[1] != kInvalid ? mesh.GetTriangleGroup(nTriangles[1]) : kInvalid;
    return GroupPair(g0, g1);
}

void CreateInteriorSurfaceToolUI::BuildCache()
{
    // Runs once per binding. The flag is set only at the very end, so a call made while there is
    // no target or no surface returns without it, and the next pick tries again. Once it is set,
    // later changes to the mesh are not noticed.
    if (m_bCacheInitialized) {
        return;
    }
    const std::shared_ptr<MeshSO> pTarget = m_pTool != nullptr ? m_pTool->GetTargetObject() : nullptr;
    if (pTarget == nullptr || pTarget->GetSurface() == nullptr) {
        return;
    }
    xgm::VFTriangleMesh& mesh = *pTarget->GetSurface()->GetMesh();

    // 1-2. Regions: connected triangles of one group; a group maps to the
    // last of its regions.
    std::set<unsigned> all;
    MeshIndexUtil::GetAllTriangles(mesh, all);
    std::vector<std::vector<unsigned>> vComponents;
    MeshUtils::GetConnectedComponents(mesh, all, vComponents, false);
    m_vRegions.resize(vComponents.size());
    for (size_t j = 0; j < vComponents.size(); ++j) {
        GroupRegion& region = m_vRegions[j];
        // Moving takes over the component's storage, so vComponents is not to be read after this
        // loop. The first triangle can speak for the whole region because a component holds one
        // group; an empty component gets group -1.
        region.vTriangles = std::move(vComponents[j]);
        region.nGroupID = region.vTriangles.empty() ? -1 : static_cast<int>(mesh.GetTriangleGroup(region.vTriangles[0]));
        // A later region overwrites an earlier one of the same group: if regions 0 and 3 both have
        // group 5, the entry for 5 ends up as 3.
        m_RegionIndexByGroup[region.nGroupID] = static_cast<int>(j);
    }

    // 3. Border loops through the mesh interior between exactly two groups;
    // the first loop of a pair is kept.
    for (const GroupRegion& region : m_vRegions) {
        const std::set<unsigned> triangles(region.vTriangles.begin(), region.vTriangles.end());
        std::vector<MeshUtils::ROIBoundaryLoop> vLoops;
        MeshUtils::FindROIBoundaryLoops(mesh, triangles, vLoops);
        for (const MeshUtils::ROIBoundaryLoop& loop : vLoops) {
            // With these loops gone, the edges of the remaining ones have a triangle on both
            // sides, which the assertion on pair.second below relies on.
            if (loop.bHasMeshBoundaryEdge || loop.bTouchesMeshBoundary || loop.bOnlyMeshBoundaryEdges) {
                continue;
            }
            const std::vector<unsigned>& v = loop.vLoop;
            const size_t n = v.size();
            size_t l = 0;
            // Skips repeated vertices at the start, since a vertex paired with itself is no edge.
            // For the loop 7, 7, 9, 12 it stops at l = 1, so the first real edge is 7-9. An empty
            // loop leaves l and n both 0 and is skipped below, as is one that repeats a single
            // vertex.
            while (l < n && v[l] == v[(l + 1) % n]) {
                ++l;
            }
            if (l == n) {
                continue;
            }
            const GroupPair pair = GetEdgeGroupPair(mesh, v[l], v[(l + 1) % n]);
            fcASSERT_AS(pair.second != kInvalid, "gid.second != IMesh::InvalidID");
            bool bTwoGroups = true;
            // The first real edge sets the pair that the others must match, and the first mismatch
            // ends the search. The modulo closes the loop: in the example above, i = 3 tests the
            // edge 12-7.
            for (size_t i = l + 1; i < n && bTwoGroups; ++i) {
                bTwoGroups = GetEdgeGroupPair(mesh, v[i], v[(i + 1) % n]) == pair;
            }
            // A border met again from the region on its other side has the same pair and adds
            // nothing.
            if (bTwoGroups && m_BoundaryIndexByPair.count(pair) == 0) {
                // The size is read before the push, so it is the index the new entry is about to
                // get.
                m_BoundaryIndexByPair[pair] = static_cast<int>(m_vBoundaries.size());
                m_vBoundaries.push_back({pair, v});
            }
        }
    }
    m_bCacheInitialized = true;
}

// ---- picking -----------------------------------------------------------------------------------

const std::vector<unsigned>* CreateInteriorSurfaceToolUI::PickRegion(unsigned tHit, int& nIndex)
{
    // The index is -1 on every failing path, so callers may test either the index or the returned
    // pointer.
    nIndex = -1;
    BuildCache();
    fcASSERT_AS(m_bCacheInitialized, "m_bCacheInitialized");
    const std::shared_ptr<MeshSO> pTarget = m_pTool != nullptr ? m_pTool->GetTargetObject() : nullptr;
    if (!m_bCacheInitialized || pTarget == nullptr || !pTarget->GetSurface()->GetMesh()->IsTriangle(tHit)) {
        return nullptr;
    }
    // The lookup goes by group, not by connectivity, so a hit on one part of a split group returns
    // the region the group maps to, which may be another part.
    const auto found =
        m_RegionIndexByGroup.find(static_cast<int>(pTarget->GetSurface()->GetMesh()->GetTriangleGroup(tHit)));
    if (found == m_RegionIndexByGroup.end()) {
        return nullptr;
    }
    nIndex = found->second;
    // The pointer leads into the cache and is not the caller's to free; it holds only as long as
    // m_vRegions is left alone.
    return &m_vRegions[static_cast<size_t>(nIndex)].vTriangles;
}

const std::vector<unsigned>* CreateInteriorSurfaceToolUI::PickBoundary(unsigned tHit, const Wm4::Vector3f& vHit,
                                                                       int& nIndex)
{
    nIndex = -1;
    BuildCache();
    fcASSERT_AS(m_bCacheInitialized, "m_bCacheInitialized");
    const std::shared_ptr<MeshSO> pTarget = m_pTool != nullptr ? m_pTool->GetTargetObject() : nullptr;
    if (!m_bCacheInitialized || pTarget == nullptr || !pTarget->GetSurface()->GetMesh()->IsTriangle(tHit)) {
        return nullptr;
    }
    Wm4::Vector3f vNearest;
    unsigned eID = kInvalid;
    // The search starts at the hit triangle and is limited to a few rings, so a border that is
    // close on screen but many small triangles away is not found.
    if (!xgm::FindNearestGroupBoundaryEdge(pTarget->GetSurface(), tHit, vHit, vNearest, &eID,
                                           kBoundarySearchRings)) {
        return nullptr;
    }
    const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    if (pCamera == nullptr) {
        return nullptr;
    }
    Wm4::Vector2f vHitScreen, vNearestScreen;
    pCamera->WorldToScreen(vHit, vHitScreen);
    pCamera->WorldToScreen(vNearest, vNearestScreen);
    // The distance is measured between the projected points, so the reach stays the same on screen
    // at any zoom. A hit at (200, 100) with its nearest point at (206, 108) is exactly 10 pixels
    // off and still counts.
    if ((vHitScreen - vNearestScreen).Length() > kBoundaryPickPixels) {
        return nullptr;
    }
    const xgm::VFTriangleMesh& mesh = *pTarget->GetSurface()->GetMesh();
    unsigned nVertices[2];
    mesh.GetEdgeV(eID, nVertices);
    // The edge found only supplies the pair of groups. The loop returned is the one cached for
    // that pair, even when the edge lies on another loop between the same groups; a pair with no
    // cached loop gives null.
    const auto found = m_BoundaryIndexByPair.find(GetEdgeGroupPair(mesh, nVertices[0], nVertices[1]));
    if (found == m_BoundaryIndexByPair.end()) {
        return nullptr;
    }
    nIndex = found->second;
    return &m_vBoundaries[static_cast<size_t>(nIndex)].vLoop;
}

bool CreateInteriorSurfaceToolUI::CastRay(const MouseEvent& event, unsigned& tHit, Wm4::Vector3f& vHit) const
{
    const std::shared_ptr<MeshSO> pTarget = m_pTool != nullptr ? m_pTool->GetTargetObject() : nullptr;
    if (pTarget == nullptr || !event.bRayValid) {
        return false;
    }
    SceneHitInfo hit;
    // A hit without an element index is treated as a miss, since the negative value would turn
    // into a huge triangle id in the cast below.
    if (!pTarget->FindRayIntersection(Wm4::Ray3f(event.vRayOrigin, event.vRayDirection), hit) ||
        hit.nHitElement < 0) {
        return false;
    }
    tHit = static_cast<unsigned>(hit.nHitElement);
    vHit = hit.HitFrame.GetOrigin();
    return true;
}

// ---- input -------------------------------------------------------------------------------------

InteractionResult CreateInteriorSurfaceToolUI::OnMouseMove(const MouseEvent& event)
{
    ClearHover();
    unsigned tHit = kInvalid;
    Wm4::Vector3f vHit;
    if (CastRay(event, tHit, vHit)) {
        // Borders win over regions, so at most one of the two is hovered at a time. A pick that
        // fails writes -1 into the index member, which keeps it in step with the null pointer.
        m_pHoveredBoundary = PickBoundary(tHit, vHit, m_nHoveredBoundary);
        if (m_pHoveredBoundary == nullptr) {
            m_pHoveredRegion = PickRegion(tHit, m_nHoveredRegion);
        }
    }
    return Handled();
}

InteractionResult CreateInteriorSurfaceToolUI::OnMouseDown(const MouseEvent& event)
{
    // Cleared before the ray is cast, so a press that misses the target leaves nothing for the
    // release to act on.
    m_nPressedRegion = -1;
    m_nPressedBoundary = -1;
    unsigned tHit = kInvalid;
    Wm4::Vector3f vHit;
    if (!CastRay(event, tHit, vHit)) {
        return InteractionResult(InteractionResult::NotHandled);
    }
    PickBoundary(tHit, vHit, m_nPressedBoundary);
    if (m_nPressedBoundary == -1) {
        PickRegion(tHit, m_nPressedRegion);
    }
    return Handled();
}

InteractionResult CreateInteriorSurfaceToolUI::OnMouseDoubleClick(const MouseEvent& event) { return OnMouseDown(event); }

bool CreateInteriorSurfaceToolUI::WantsDoubleClick() { return true; }

InteractionResult CreateInteriorSurfaceToolUI::OnMouseUp(const MouseEvent& event)
{
    unsigned tHit = kInvalid;
    Wm4::Vector3f vHit;
    // A successful CastRay also proves that m_pTool is set, which is why it is used below without
    // a test.
    if ((m_nPressedRegion != -1 || m_nPressedBoundary != -1) && CastRay(event, tHit, vHit)) {
        int nIndex = -1;
        if (m_nPressedRegion != -1) {
            // A single click on a region does nothing.
            PickRegion(tHit, nIndex);
        } else if (PickBoundary(tHit, vHit, nIndex) != nullptr && nIndex == m_nPressedBoundary) {
            // Reached only when press and release pick the same border; sliding off to another one
            // before letting go changes nothing.
            const GroupPair& pair = m_vBoundaries[static_cast<size_t>(nIndex)].pair;
            m_pTool->SetCurrentSurfaceIndex(m_pTool->GetSurfaceIndex(GroupPair(pair.first, pair.second)));
        }
    }
    m_nPressedRegion = -1;
    m_nPressedBoundary = -1;
    return Handled();
}

InteractionResult CreateInteriorSurfaceToolUI::OnMouseDoubleClickUp(const MouseEvent& event)
{
    unsigned tHit = kInvalid;
    Wm4::Vector3f vHit;
    if ((m_nPressedRegion != -1 || m_nPressedBoundary != -1) && CastRay(event, tHit, vHit)) {
        int nIndex = -1;
        if (m_nPressedRegion != -1) {
            if (PickRegion(tHit, nIndex) != nullptr && nIndex == m_nPressedRegion) {
                // The group id is stored as an int and is cast back to unsigned to be compared
                // with the ids in the pairs.
                const unsigned g = static_cast<unsigned>(m_vRegions[static_cast<size_t>(nIndex)].nGroupID);
                const std::vector<GroupPair> vPairs = m_pTool->GetInteriorSurfaceOperator()->GetGroupBoundaryIDs(g);
                if (!vPairs.empty()) {
                    std::map<GroupPair, int> modes;
                    for (const GroupPair& pair : vPairs) {
                        // The offset goes on the side where the group stands in the pair. For g =
                        // 4, the pair (2, 4) gets OffsetSecond and (4, 7) gets OffsetFirst. All
                        // modes are collected first and handed to the tool in one call.
                        modes[pair] = pair.first == g ? xgm::CreateInteriorSurface::SurfaceType_OffsetFirst
                                                      : xgm::CreateInteriorSurface::SurfaceType_OffsetSecond;
                    }
                    m_pTool->SetSurfaceModes(modes);
                }
            }
        } else if (PickBoundary(tHit, vHit, nIndex) != nullptr && nIndex == m_nPressedBoundary) {
            const GroupPair& pair = m_vBoundaries[static_cast<size_t>(nIndex)].pair;
            const GroupPair key(pair.first, pair.second);
            // Any mode other than fill becomes fill, so a border with an offset shell needs two
            // double clicks to reach none.
            const bool bFill = m_pTool->GetSurfaceMode(key) == xgm::CreateInteriorSurface::SurfaceType_Fill;
            m_pTool->SetSurfaceMode(key, bFill ? xgm::CreateInteriorSurface::SurfaceType_None
                                               : xgm::CreateInteriorSurface::SurfaceType_Fill);
        }
    }
    m_nPressedRegion = -1;
    m_nPressedBoundary = -1;
    return Handled();
}

}  // namespace fc
