/*
 * Builds the interior sheets that separate the face groups of a surface, either as fills spanning
 * the loops between two groups or as shells offset from one group. Initialize finds the
 * boundaries, each a sorted pair of group IDs with its loops, and that pair is the key for the
 * options, the results and the cache. Compute turns the options into sheets, fills first and
 * shells after them, and holds its outcome in m_bValid or m_bAborted. Each sheet carries a map
 * from its loop vertices to input vertices, which MakeResultSurface uses to join the sheets to a
 * copy of the input.
 */
#include "Operators/CreateInteriorSurface.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <tuple>
#include <utility>

#include "base/BitSet.h"
#include "base/DebugAssert.h"
#include "base/ProgressMonitor.h"
#include "mesh/core/MeshPolygons.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh_processing/FaceGroupUtils.h"
#include "mesh_processing/MeshEdits.h"
#include "mesh_processing/MeshUtilsROI.h"
#include "mesh_processing/MeshUtilsSubMesh.h"
#include "mesh_processing/SimpleHoleFiller.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshSpatialDS.h"

namespace xgm {

namespace {

// Marks a missing vertex, edge, triangle or group alike; as a secondary group it means that the
// triangle has no back group.
constexpr unsigned kInvalid = IMesh::InvalidID;

// Accepts the triangles of a surface's mesh that have a back group: the
// interior triangles.
class InteriorTriangleSelector : public ITriangleFilter
{
public:
    explicit InteriorTriangleSelector(const GSurface& surface) : m_Surface(surface) {}

    // The mesh is fetched on each call, and a missing mesh or a dead triangle ID is rejected
    // before any group is read.
    bool Accept(unsigned tID) override
    {
        const VFTriangleMesh* pMesh = m_Surface.GetMesh();
        return pMesh != nullptr && pMesh->IsTriangle(tID) && pMesh->GetTriangleSecondaryGroup(tID) != kInvalid;
    }

private:
    // Held by reference, so the surface must outlive the selector.
    const GSurface& m_Surface;
};

}  // namespace

// ---- BoundaryID --------------------------------------------------------------------------

CreateInteriorSurface::BoundaryID::BoundaryID() : first(kInvalid), second(kInvalid) {}

// Sorting the pair makes the ID independent of argument order: (5, 2) and (2, 5) both become first
// 2, second 5.
CreateInteriorSurface::BoundaryID::BoundaryID(unsigned a, unsigned b)
    : first(std::min(a, b)), second(std::max(a, b))
{
    lgASSERT_AS(first <= second, "first <= second");
}

bool CreateInteriorSurface::BoundaryID::operator==(const BoundaryID& other) const
{
    lgASSERT_AS(first <= second && other.first <= other.second, "first <= second");
    return first == other.first && second == other.second;
}

// Orders by first, then by second, so (2, 9) comes before (3, 4) and (2, 5) before (2, 9). The
// maps keyed by BoundaryID rely on this agreeing with operator==.
bool CreateInteriorSurface::BoundaryID::operator<(const BoundaryID& other) const
{
    lgASSERT_AS(first <= second && other.first <= other.second, "first <= second");
    return first < other.first || (first == other.first && second < other.second);
}

// The floats are compared exactly, so the slightest change to one of these values stops Compute
// from reusing a cached fill.
bool CreateInteriorSurface::BoundaryFillOptions::SameSurfaceOptions(const BoundaryFillOptions& other) const
{
    return m_bRemesh == other.m_bRemesh && m_nRefineIters == other.m_nRefineIters &&
           m_fPostSmoothAlpha == other.m_fPostSmoothAlpha && m_bProjectToFlat == other.m_bProjectToFlat &&
           m_eSurfaceType == other.m_eSurfaceType && m_fOffsetDistance == other.m_fOffsetDistance;
}

// ---- Construction and tables ---------------------------------------------------------------

CreateInteriorSurface::CreateInteriorSurface()
    : m_pSurface(nullptr), m_fDefaultOffsetDistance(0.0f), m_bValid(false), m_bAborted(false), m_nGeneration(0)
{
}

CreateInteriorSurface::~CreateInteriorSurface() = default;

std::unique_ptr<SimpleHoleFiller> CreateInteriorSurface::MakeHoleFiller() const
{
    return std::unique_ptr<SimpleHoleFiller>(new SimpleHoleFiller());
}

// The group table stores pointers to elements of m_vBoundaries, so this has to run again after
// that vector changes; until then the pointers may dangle.
void CreateInteriorSurface::RebuildBoundaryTables()
{
    m_groupBoundaries.clear();
    m_boundaryIndex.clear();
    for (size_t i = 0; i < m_vBoundaries.size(); ++i) {
        const Boundary& boundary = m_vBoundaries[i];
        if (boundary.m_boundaryID.first != kInvalid) {
            // A boundary is listed under both of its groups, so a lookup from either side finds
            // it.
            m_groupBoundaries[boundary.m_boundaryID.first].push_back(&boundary);
        }
        if (boundary.m_boundaryID.second != kInvalid) {
            m_groupBoundaries[boundary.m_boundaryID.second].push_back(&boundary);
        }
        m_boundaryIndex[boundary.m_boundaryID] = static_cast<int>(i);
    }
}

// Only the pointer is kept, and later calls read the mesh through it, so the surface has to stay
// alive as long as this object is used. A null surface or a surface without a mesh gives no
// boundaries.
void CreateInteriorSurface::Initialize(GSurface* pSurface, float fDefaultOffsetDistance)
{
    m_pSurface = pSurface;
    m_fDefaultOffsetDistance = fDefaultOffsetDistance;
    m_vBoundaries.clear();
    if (pSurface != nullptr && pSurface->GetMesh() != nullptr) {
        FindBoundaries(*pSurface->GetMesh(), m_vBoundaries);
    }
    RebuildBoundaryTables();
    // A boundary starts without an interior surface; the other values take effect once a fill or a
    // shell is chosen for it.
    for (const Boundary& boundary : m_vBoundaries) {
        BoundaryFillOptions& options = Options(boundary.m_boundaryID);
        options.m_bRemesh = true;
        options.m_nRefineIters = 10;
        options.m_fPostSmoothAlpha = 0.0f;
        options.m_fEdgeLengthScale = 1.0f;
        options.m_bProjectToFlat = false;
        options.m_eSurfaceType = SurfaceType_None;
        options.m_fOffsetDistance = fDefaultOffsetDistance;
    }
    ValidateSurfaceTypes();
}

// An index out of range gives the default ID, whose two groups are both kInvalid.
CreateInteriorSurface::BoundaryID CreateInteriorSurface::GetBoundaryID(int nIndex) const
{
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_boundaryIndex.size() ||
        static_cast<size_t>(nIndex) >= m_vBoundaries.size()) {
        return BoundaryID();
    }
    return m_vBoundaries[static_cast<size_t>(nIndex)].m_boundaryID;
}

// The inverse of GetBoundaryID; -1 means that no boundary has this pair of groups.
int CreateInteriorSurface::GetBoundaryIndex(const BoundaryID& id) const
{
    auto it = m_boundaryIndex.find(id);
    return it == m_boundaryIndex.end() ? -1 : it->second;
}

const std::vector<const CreateInteriorSurface::Boundary*>* CreateInteriorSurface::GroupBoundaries(
    unsigned nGroupID) const
{
    // The returned list belongs to the table and holds good only until RebuildBoundaryTables runs
    // again. A group without boundaries gives nullptr, which callers have to test for.
    auto it = m_groupBoundaries.find(nGroupID);
    return it == m_groupBoundaries.end() ? nullptr : &it->second;
}

std::vector<CreateInteriorSurface::BoundaryID> CreateInteriorSurface::GetGroupBoundaryIDs(unsigned nGroupID) const
{
    std::vector<BoundaryID> vIDs;
    if (const auto* pList = GroupBoundaries(nGroupID)) {
        for (const Boundary* pBoundary : *pList) {
            vIDs.push_back(pBoundary->m_boundaryID);
        }
    }
    return vIDs;
}

// ---- Options ---------------------------------------------------------------------------------

CreateInteriorSurface::BoundaryFillOptions& CreateInteriorSurface::Options(const BoundaryID& id)
{
    // Looking up an unknown ID inserts default options for it, so readers go through
    // GetFillOptions, which leaves the map alone.
    return m_fillOptions[id];
}

// Returns a copy, so changing it does not change the stored options; an unknown ID gives the
// defaults.
CreateInteriorSurface::BoundaryFillOptions CreateInteriorSurface::GetFillOptions(const BoundaryID& id) const
{
    auto it = m_fillOptions.find(id);
    return it == m_fillOptions.end() ? BoundaryFillOptions() : it->second;
}

int CreateInteriorSurface::GetSurfaceType(const BoundaryID& id) const
{
    return GetFillOptions(id).m_eSurfaceType;
}

void CreateInteriorSurface::SetSurfaceType(const BoundaryID& id, int nType)
{
    // The type has to be stored before the update, which reads it back to decide what the
    // neighbouring boundaries become.
    Options(id).m_eSurfaceType = static_cast<SurfaceType>(nType);
    UpdateGroupSurfaceTypes(id);
}

float CreateInteriorSurface::GetOffsetDistance(const BoundaryID& id) const
{
    return GetFillOptions(id).m_fOffsetDistance;
}

// If the boundary is part of a shell, the update spreads the new distance to every boundary of the
// shell's group, because one shell has one distance.
void CreateInteriorSurface::SetOffsetDistance(const BoundaryID& id, float fDistance)
{
    Options(id).m_fOffsetDistance = fDistance;
    UpdateGroupSurfaceTypes(id);
}

bool CreateInteriorSurface::GetRemesh(const BoundaryID& id) const
{
    return GetFillOptions(id).m_bRemesh;
}

// Stays with this one boundary, like the other fill settings below: GenerateOffsetSurface does not
// read them, so nothing has to be passed on to the group.
void CreateInteriorSurface::SetRemesh(const BoundaryID& id, bool bRemesh)
{
    Options(id).m_bRemesh = bRemesh;
}

int CreateInteriorSurface::GetRefineIterations(const BoundaryID& id) const
{
    return GetFillOptions(id).m_nRefineIters;
}

void CreateInteriorSurface::SetRefineIterations(const BoundaryID& id, int nIterations)
{
    Options(id).m_nRefineIters = nIterations;
}

float CreateInteriorSurface::GetPostSmoothAlpha(const BoundaryID& id) const
{
    return GetFillOptions(id).m_fPostSmoothAlpha;
}

void CreateInteriorSurface::SetPostSmoothAlpha(const BoundaryID& id, float fAlpha)
{
    Options(id).m_fPostSmoothAlpha = fAlpha;
}

bool CreateInteriorSurface::GetProjectToFlat(const BoundaryID& id) const
{
    return GetFillOptions(id).m_bProjectToFlat;
}

void CreateInteriorSurface::SetProjectToFlat(const BoundaryID& id, bool bProject)
{
    Options(id).m_bProjectToFlat = bProject;
}

// A shell type names the side its group is on. For group 3 with boundaries (1, 3) and (3, 7),
// switching on sets SurfaceType_OffsetSecond on the first and SurfaceType_OffsetFirst on the
// second.
void CreateInteriorSurface::SetGroupOffset(unsigned nGroupID, bool bOn)
{
    const auto* pList = GroupBoundaries(nGroupID);
    if (pList == nullptr) {
        return;
    }
    for (const Boundary* pBoundary : *pList) {
        BoundaryFillOptions& options = Options(pBoundary->m_boundaryID);
        const bool bFirst = pBoundary->m_boundaryID.first == nGroupID;
        const SurfaceType eShell = bFirst ? SurfaceType_OffsetFirst : SurfaceType_OffsetSecond;
        if (bOn) {
            // Switching on replaces whatever type the boundary had.
            options.m_eSurfaceType = eShell;
        } else if (options.m_eSurfaceType == eShell) {
            // Switching off clears only this group's own shell; a fill, or the shell of the group
            // across the boundary, stays.
            options.m_eSurfaceType = SurfaceType_None;
        }
    }
}

// Writes the distance to all of the group's boundaries, since NeedsOffsetSurface takes it from the
// first boundary that asks for the shell. The types are left as they are.
void CreateInteriorSurface::SetGroupOffsetDistance(unsigned nGroupID, float fDistance)
{
    if (const auto* pList = GroupBoundaries(nGroupID)) {
        for (const Boundary* pBoundary : *pList) {
            Options(pBoundary->m_boundaryID).m_fOffsetDistance = fDistance;
        }
    }
}

namespace {

// The options AutoGenerate gives every boundary.
CreateInteriorSurface::BoundaryFillOptions InteriorAutoGeneratedOptions()
{
    // With the fill type the offset distance does not shape the surface; it matters once a
    // boundary is switched to a shell.
    CreateInteriorSurface::BoundaryFillOptions options;
    options.m_bRemesh = true;
    options.m_nRefineIters = 5;
    options.m_fPostSmoothAlpha = 0.0f;
    options.m_fEdgeLengthScale = 2.0f;
    options.m_bProjectToFlat = false;
    options.m_eSurfaceType = CreateInteriorSurface::SurfaceType_Fill;
    options.m_fOffsetDistance = 0.1f;
    return options;
}

}  // namespace

void CreateInteriorSurface::AutoGenerate()
{
    const BoundaryFillOptions automatic = InteriorAutoGeneratedOptions();
    for (const Boundary& boundary : m_vBoundaries) {
        Options(boundary.m_boundaryID) = automatic;
    }
    ValidateSurfaceTypes();
    // Compute hands back its earlier result while this flag is set, so it must be cleared for the
    // new options to be used.
    m_bValid = false;
}

// True as well when there are no boundaries at all.
bool CreateInteriorSurface::IsAutoGenerated() const
{
    const BoundaryFillOptions automatic = InteriorAutoGeneratedOptions();
    for (const Boundary& boundary : m_vBoundaries) {
        const BoundaryFillOptions options = GetFillOptions(boundary.m_boundaryID);
        // SameSurfaceOptions does not look at the edge length scale, so it is compared here on its
        // own.
        if (!options.SameSurfaceOptions(automatic) || options.m_fEdgeLengthScale != automatic.m_fEdgeLengthScale) {
            return false;
        }
    }
    return true;
}

// ---- Surface-type propagation ------------------------------------------------------------------

void CreateInteriorSurface::UpdateGroupSurfaceTypes(const BoundaryID& id)
{
    // A copy, because the helpers below write to the same map and must not alter the values that
    // decide the branch.
    const BoundaryFillOptions current = Options(id);

    // Whether the group is the boundary's first; a boundary holding the group
    // in neither place is reported and treated as holding it second.
    auto IsFirst = [](const Boundary* pBoundary, unsigned gID) {
        if (pBoundary->m_boundaryID.first == gID) {
            return true;
        }
        lgASSERT_AS(pBoundary->m_boundaryID.second == gID, "boundary->m_boundaryID.second == gID");
        return false;
    };
    // Clears the shell of one group on all its boundaries. Boundaries of another type, such as
    // fills, are not touched.
    auto RemoveShell = [&](unsigned gID) {
        if (const auto* pList = GroupBoundaries(gID)) {
            for (const Boundary* pBoundary : *pList) {
                BoundaryFillOptions& options = Options(pBoundary->m_boundaryID);
                const SurfaceType eShell = IsFirst(pBoundary, gID) ? SurfaceType_OffsetFirst : SurfaceType_OffsetSecond;
                if (options.m_eSurfaceType == eShell) {
                    options.m_eSurfaceType = SurfaceType_None;
                }
            }
        }
    };
    // Puts all boundaries of one group on that group's shell with a common distance, because a
    // shell is built from the whole group and not from a single boundary.
    auto MakeShell = [&](unsigned gID, float fDistance) {
        const auto* pList = GroupBoundaries(gID);
        if (pList == nullptr) {
            return;
        }
        for (const Boundary* pBoundary : *pList) {
            Options(pBoundary->m_boundaryID).m_eSurfaceType =
                IsFirst(pBoundary, gID) ? SurfaceType_OffsetFirst : SurfaceType_OffsetSecond;
        }
        for (const Boundary* pBoundary : *pList) {
            Options(pBoundary->m_boundaryID).m_fOffsetDistance = fDistance;
        }
    };

    // Example: setting boundary (2, 5) to SurfaceType_OffsetFirst first takes away the shell of
    // group 5 wherever it is set, then makes group 2 a shell at all its boundaries, using the
    // distance stored for (2, 5).
    if (current.m_eSurfaceType == SurfaceType_OffsetFirst) {
        RemoveShell(id.second);
        MakeShell(id.first, current.m_fOffsetDistance);
    } else if (current.m_eSurfaceType == SurfaceType_OffsetSecond) {
        RemoveShell(id.first);
        MakeShell(id.second, current.m_fOffsetDistance);
    } else {
        // With no surface or a fill here, neither group can keep a shell, as that would need this
        // boundary too. The boundary keeps the type just set; the others that carried either shell
        // drop to none.
        RemoveShell(id.first);
        RemoveShell(id.second);
    }
}

// Only asserts and changes nothing. For each boundary with a shell type it finds the group meant
// and checks that the group's other boundaries name the same group, on whichever side it stands
// there.
void CreateInteriorSurface::ValidateSurfaceTypes() const
{
    for (const auto& entry : m_fillOptions) {
        const SurfaceType eType = entry.second.m_eSurfaceType;
        if (eType != SurfaceType_OffsetFirst && eType != SurfaceType_OffsetSecond) {
            continue;
        }
        const unsigned gID = (eType == SurfaceType_OffsetFirst) ? entry.first.first : entry.first.second;
        const auto* pList = GroupBoundaries(gID);
        // Options can exist for an ID that is not a boundary, since Options inserts on lookup;
        // such a group has no list to check.
        if (pList == nullptr) {
            continue;
        }
        for (const Boundary* pBoundary : *pList) {
            const BoundaryID& otherBoundaryID = pBoundary->m_boundaryID;
            auto it = m_fillOptions.find(otherBoundaryID);
            if (it == m_fillOptions.end()) {
                continue;
            }
            const BoundaryFillOptions& otherBoundaryFillOptions = it->second;
            if (otherBoundaryID.first == gID) {
                lgASSERT_AS(otherBoundaryFillOptions.m_eSurfaceType == SurfaceType_OffsetFirst,
                            "otherBoundaryFillOptions.m_eSurfaceType == SurfaceType_OffsetFirst");
            } else {
                lgASSERT_AS(gID == otherBoundaryID.second, "gID == otherBoundaryID.second");
                lgASSERT_AS(otherBoundaryFillOptions.m_eSurfaceType == SurfaceType_OffsetSecond,
                            "otherBoundaryFillOptions.m_eSurfaceType == SurfaceType_OffsetSecond");
            }
        }
    }
}

// The first boundary whose type names this group decides, and its distance is the one reported.
// When the result is false, pDistance is not written.
bool CreateInteriorSurface::NeedsOffsetSurface(unsigned nGroupID, float* pDistance) const
{
    const auto* pList = GroupBoundaries(nGroupID);
    if (pList == nullptr) {
        return false;
    }
    for (const Boundary* pBoundary : *pList) {
        auto it = m_fillOptions.find(pBoundary->m_boundaryID);
        if (it == m_fillOptions.end()) {
            continue;
        }
        const bool bFirst = pBoundary->m_boundaryID.first == nGroupID;
        const SurfaceType eType = it->second.m_eSurfaceType;
        // The type has to match the side: group 5 in boundary (2, 5) is the second, so only
        // SurfaceType_OffsetSecond there asks for its shell.
        if ((bFirst && eType == SurfaceType_OffsetFirst) || (!bFirst && eType == SurfaceType_OffsetSecond)) {
            if (pDistance != nullptr) {
                *pDistance = it->second.m_fOffsetDistance;
            }
            return true;
        }
    }
    return false;
}

// ---- Boundaries --------------------------------------------------------------------------------

bool CreateInteriorSurface::CollectVertexGroups(const VFTriangleMesh& mesh, const std::vector<unsigned>& vVertices,
                                                std::set<unsigned>& groups)
{
    std::vector<unsigned> vTris;
    for (unsigned vID : vVertices) {
        // A bad vertex ends the walk at once, and groups may then already hold part of the answer,
        // so callers drop it on false.
        if (vID == kInvalid || !mesh.IsVertex(vID)) {
            return false;
        }
        vTris.clear();
        mesh.GetVertexTriangles(vID, vTris, false);
        // All triangles around the vertex count, not only those along the loop. A loop through a
        // corner where three groups meet therefore yields three groups.
        for (unsigned tID : vTris) {
            groups.insert(mesh.GetTriangleGroup(tID));
        }
    }
    return true;
}

// Walks the groups one at a time, traces the outline of each group's triangles and keeps the loops
// that touch exactly two groups. Results are appended, so the caller passes an empty vector for a
// fresh list.
void CreateInteriorSurface::FindBoundaries(const VFTriangleMesh& mesh, std::vector<Boundary>& vBoundaries)
{
    std::vector<unsigned> vGroups;
    FaceGroupUtils::GetGroupIDs(mesh, vGroups);
    std::set<unsigned> processed;
    for (unsigned a : vGroups) {
        std::set<unsigned> region;
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            // Triangles with the group on their back side belong to its region too, so existing
            // interior sheets count for both groups they separate.
            if (mesh.GetTriangleGroup(*it) == a || mesh.GetTriangleSecondaryGroup(*it) == a) {
                region.insert(*it);
            }
        }
        std::vector<std::vector<unsigned>> vLoops;
        MeshUtils::FindROIBoundaryLoops(mesh, region, vLoops);
        for (std::vector<unsigned>& vLoop : vLoops) {
            std::set<unsigned> groups;
            // A loop along an open border with one group on it gives a count of 1, and a loop
            // through a corner of three groups gives 3; neither separates one pair, so both are
            // skipped.
            if (!CollectVertexGroups(mesh, vLoop, groups) || groups.size() != 2) {
                continue;
            }
            const unsigned g0 = *groups.begin();
            const unsigned g1 = *groups.rbegin();
            // The same loop turns up from both sides. Between groups 2 and 5, visited in that
            // order, it is stored while 2 is visited and skipped while 5 is visited, as 2 is
            // processed by then.
            if (processed.count(g0) != 0 || processed.count(g1) != 0) {
                continue;
            }
            const BoundaryID id(g0, g1);
            auto found = std::find_if(vBoundaries.begin(), vBoundaries.end(),
                                      [&](const Boundary& b) { return b.m_boundaryID == id; });
            if (found != vBoundaries.end()) {
                // Two groups can meet along several separate loops; they are collected under one
                // ID and share one set of options.
                found->m_vLoops.push_back(std::move(vLoop));
            } else {
                vBoundaries.emplace_back();
                vBoundaries.back().m_boundaryID = id;
                vBoundaries.back().m_vLoops.push_back(std::move(vLoop));
            }
        }
        // Marked only after its own loops are handled; marking it earlier would make the test
        // above drop all of them.
        processed.insert(a);
    }
}

// Triangles wound the same way run along their common edge in opposite directions. With (1, 2, 3)
// and (2, 1, 4) the edge goes 1 to 2 and then 2 to 1, giving true; with (1, 2, 4) both go 1 to 2,
// giving false.
bool CreateInteriorSurface::IsOppositeSharedEdge(const unsigned triA[3], const unsigned triB[3])
{
    for (int i = 0; i < 3; ++i) {
        const unsigned a0 = triA[i], a1 = triA[(i + 1) % 3];
        for (int j = 0; j < 3; ++j) {
            const unsigned b0 = triB[j], b1 = triB[(j + 1) % 3];
            if (a0 == b0 && a1 == b1) {
                return false;
            }
            if (a0 == b1 && a1 == b0) {
                return true;
            }
        }
    }
    // Reached only when the triangles have no edge in common, which breaks the precondition.
    lgASSERT_AS(false, "false");
    return false;
}

int CreateInteriorSurface::ComputeOffsetBandRows(float fDistance, float fAverageEdge)
{
    const double dRatio = static_cast<double>(fDistance) / static_cast<double>(fAverageEdge);
    // A degenerate loop (zero average edge) or a non-finite ratio gets the most rows.
    if (!(dRatio < 100.0)) {
        // The condition is written as a negation because NaN, as from 0 / 0, fails every
        // comparison and would slip past a plain test for 100 or more. It also keeps huge ratios
        // away from the cast to int.
        return 100;
    }
    // Example: distance 0.25 over an average edge of 0.1 gives 2.5, rounded up to 3, plus 1, so 4
    // rows. A distance of 0 gives 1 row, a negative one is raised to 1, and a ratio of 99.5 gives
    // 101, cut to 100.
    const int nRows = static_cast<int>(std::ceil(dRatio)) + 1;
    return std::max(1, std::min(nRows, 100));
}

// ---- Compute -----------------------------------------------------------------------------------

bool CreateInteriorSurface::IsCancelled(ProgressMonitor* pMonitor)
{
    // Without a monitor the work cannot be cancelled.
    return pMonitor != nullptr && pMonitor->IsCancelled();
}

CreateInteriorSurface::SurfaceInfo& CreateInteriorSurface::StoreSurface(const BoundaryID& id)
{
    // emplace keeps an existing entry, so the old surface has to go first or the caller would be
    // handed stale data.
    m_surfaces.erase(id);
    // Builds the entry in place from no arguments, so no SurfaceInfo is copied. The reference
    // stays good until this ID is stored again or the map is cleared.
    SurfaceInfo& info =
        m_surfaces.emplace(std::piecewise_construct, std::forward_as_tuple(id), std::forward_as_tuple())
            .first->second;
    info.m_ID = id;
    return info;
}

bool CreateInteriorSurface::Compute(ProgressMonitor* pMonitor)
{
    // Both outcomes stick: after success the surfaces are reused, and after a failure or a cancel
    // the call keeps returning false until the flags are reset.
    if (m_bValid || m_bAborted) {
        return m_bValid;
    }
    if (IsCancelled(pMonitor) || m_pSurface == nullptr || m_pSurface->GetMesh() == nullptr) {
        m_bAborted = true;
        return false;
    }
    m_surfaces.clear();
    ValidateSurfaceTypes();

    // Only fills that must really be computed are listed here, so the progress total leaves out
    // those taken from the cache.
    std::vector<const Boundary*> vWork;
    for (const Boundary& boundary : m_vBoundaries) {
        const BoundaryFillOptions options = GetFillOptions(boundary.m_boundaryID);
        if (options.m_eSurfaceType != SurfaceType_Fill) {
            continue;
        }
        auto cached = m_surfaceCache.find(boundary.m_boundaryID);
        // The cache outlives the clearing of m_surfaces above, so a fill whose options are
        // unchanged is copied back without running the hole filler again.
        if (cached != m_surfaceCache.end() && cached->second.m_options.SameSurfaceOptions(options)) {
            m_surfaces.erase(boundary.m_boundaryID);
            m_surfaces.emplace(boundary.m_boundaryID, cached->second.m_info);
        } else {
            vWork.push_back(&boundary);
        }
    }

    const unsigned nFills = static_cast<unsigned>(vWork.size());
    for (unsigned k = 1; k <= nFills; ++k) {
        const Boundary& boundary = *vWork[k - 1];
        if (pMonitor != nullptr) {
            pMonitor->SetTextArgs(nFills, 0);
            pMonitor->SetText("Fill surfaces: %1");
            pMonitor->SetStepCount(nFills);
            pMonitor->SetCurrentStep(k);
        }
        if (!GenerateFillSurface(boundary, pMonitor)) {
            // One failed or cancelled fill ends the whole run. Fills finished before it are
            // already in the cache, because each is stored right after it is made.
            m_bAborted = true;
            return false;
        }
        auto it = m_surfaces.find(boundary.m_boundaryID);
        if (it != m_surfaces.end()) {
            m_surfaceCache.erase(boundary.m_boundaryID);
            CacheEntry& entry = m_surfaceCache[boundary.m_boundaryID];
            // The options are kept with the surface so that a later run can tell whether the entry
            // still fits.
            entry.m_options = GetFillOptions(boundary.m_boundaryID);
            entry.m_info.m_ID = it->second.m_ID;
            entry.m_info.m_surface.Copy(it->second.m_surface);
            entry.m_info.m_vertexMap = it->second.m_vertexMap;
        }
    }

    std::vector<unsigned> vGroups;
    FaceGroupUtils::GetGroupIDs(*m_pSurface->GetMesh(), vGroups);
    // Shells are gathered before any is built so that the monitor gets the total. They are not
    // cached, so each run builds them anew.
    std::vector<std::pair<unsigned, float>> vShells;
    for (unsigned g : vGroups) {
        float fDistance = 0.0f;
        if (NeedsOffsetSurface(g, &fDistance)) {
            vShells.emplace_back(g, fDistance);
        }
    }
    const unsigned nShells = static_cast<unsigned>(vShells.size());
    for (unsigned k = 1; k <= nShells; ++k) {
        if (pMonitor != nullptr) {
            pMonitor->SetTextArgs(nShells, 0);
            pMonitor->SetText("Offset surfaces: %1");
            pMonitor->SetStepCount(nShells);
            pMonitor->SetCurrentStep(k);
        }
        if (!GenerateOffsetSurface(vShells[k - 1].first, vShells[k - 1].second, pMonitor)) {
            m_bAborted = true;
            return false;
        }
    }

    // GenerateOffsetSurface does not look at the monitor, so a cancel during the shells is noticed
    // only here, before the result is declared valid.
    if (IsCancelled(pMonitor)) {
        m_bAborted = true;
        return false;
    }
    // Advances only when a run completes, so a failed or cancelled run leaves the number as it
    // was.
    ++m_nGeneration;
    m_bValid = true;
    return true;
}

const std::map<CreateInteriorSurface::BoundaryID, CreateInteriorSurface::SurfaceInfo>*
CreateInteriorSurface::GetSurfaces(ProgressMonitor* pMonitor)
{
    // The map is a member, so the pointer shows later changes to it; nullptr means that the run
    // failed or was cancelled.
    return Compute(pMonitor) ? &m_surfaces : nullptr;
}

std::shared_ptr<GSurface> CreateInteriorSurface::MakeResultSurface()
{
    if (!Compute(nullptr)) {
        return nullptr;
    }
    const VFTriangleMesh& input = *m_pSurface->GetMesh();
    VFTriangleMesh* pMesh = new VFTriangleMesh();
    IDMap copyMap(IDMap::Shift);
    pMesh->CopyWithMaps(input, copyMap, nullptr, false);
    auto pResult = std::make_shared<GSurface>(pMesh, new MeshPolygons(), true);

    // The UV layers are copied and the material set is cloned, so the result does not share them
    // with the input surface.
    for (unsigned i = 0; i < m_pSurface->GetUVLayerCount(); ++i) {
        pResult->AddUVLayer(new UVLayerMesh(*m_pSurface->GetUVLayer(i, false)));
    }
    if (std::shared_ptr<MaterialSet> pMaterials = m_pSurface->GetMaterialSet()) {
        pResult->SetMaterialSet(pMaterials->Clone());
    }

    for (const auto& entry : m_surfaces) {
        const SurfaceInfo& info = entry.second;
        IDMap vertexMap;
        // A shift of 0 leaves the group IDs as they are, so the inserted triangles keep the front
        // and back groups given to them when the sheet was built.
        IDMap groupMap(IDMap::Shift);
        IDMap group2Map(IDMap::Shift);
        groupMap.SetShift(0);
        group2Map.SetShift(0);
        // The sheet's vertex map holds input vertex IDs and is used here on the copy, so the copy
        // has to keep the input's vertex numbering. Loop vertices listed in it join the existing
        // ones; the sheet's other vertices are new.
        pMesh->InsertMeshAtIDs(*info.m_surface.GetMesh(), vertexMap, nullptr, &info.m_vertexMap, &groupMap,
                               &group2Map, false);
    }
    // Done once, after the last sheet is in, so that the spatial structures cover the inserted
    // triangles.
    pResult->UpdateSpatialStructures(false, false, false);
    return pResult;
}

CreateInteriorSurface::BoundaryID CreateInteriorSurface::FindSurfaceByRay(const Wm4::Vector3f& vOrigin,
                                                                          const Wm4::Vector3f& vDirection,
                                                                          bool bEnabled)
{
    BoundaryID best;
    // Looks only at surfaces already computed and never starts a run; without a valid result or a
    // hit, the ID returned has both groups kInvalid.
    if (!m_bValid || !bEnabled) {
        return best;
    }
    float fBest = FLT_MAX;
    for (auto& entry : m_surfaces) {
        GSurface& surface = entry.second.m_surface;
        IMeshOctree& octree = surface.GetOctree();
        // The octree of a sheet is built on the first pick that needs it.
        if (octree.IsEmpty()) {
            octree.Rebuild();
        }
        InteriorTriangleSelector selector(surface);
        octree.SetTriangleFilter(&selector);
        Wm4::Vector3f vHit;
        unsigned tHit = kInvalid;
        const bool bHit = octree.FindRayIntersection(vOrigin, vDirection, vHit, tHit);
        // The selector lives only for this pass of the loop while the octree stays with the stored
        // surface, so the filter must be taken off or it would be left dangling.
        octree.SetTriangleFilter(nullptr);
        if (bHit) {
            const float fDistance = (vHit - vOrigin).Length();
            // The nearest hit wins; at equal distance the surface that comes first in the map is
            // kept.
            if (fDistance < fBest) {
                fBest = fDistance;
                best = entry.second.m_ID;
            }
        }
    }
    return best;
}

// ---- Fill surface ------------------------------------------------------------------------------

bool CreateInteriorSurface::GenerateFillSurface(const Boundary& boundary, ProgressMonitor* pMonitor)
{
    // The loops are filled inside a small working mesh, and only the new triangles are then copied
    // into the sheet, with their loop vertices mapped back to the input. Without loops there is
    // nothing to fill, and the failure makes Compute abort.
    if (boundary.m_vLoops.empty()) {
        DebugPrintf("ERROR: No boundary loops specified\n");
        return false;
    }
    const VFTriangleMesh& input = *m_pSurface->GetMesh();

    // The neighbourhood of the loops, copied into a working mesh.
    BitSet marked(input.GetMaxTriangleID());
    std::vector<unsigned> vTris;
    for (const std::vector<unsigned>& vLoop : boundary.m_vLoops) {
        for (unsigned vID : vLoop) {
            vTris.clear();
            if (input.IsVertex(vID)) {
                input.GetVertexTriangles(vID, vTris, false);
            }
            // Taking every triangle around each loop vertex also brings in the triangles on the
            // loop edges, which the winding test further down needs as a reference.
            for (unsigned tID : vTris) {
                marked.Set(tID);
            }
        }
    }
    VFTriangleMesh work;
    IDMap inputToWork;
    MeshUtils::GetSubMesh(input, work, marked, &inputToWork, nullptr, false);
    // Working vertex -> input vertex, for the vertices copied from the input.
    std::vector<unsigned> vWorkToInput(work.GetMaxVertexID(), kInvalid);
    // Recorded before the filler runs. Vertices it adds later either lie beyond the end of this
    // table or have no entry in it.
    for (auto it = work.VerticesBegin(); it != work.VerticesEnd(); ++it) {
        vWorkToInput[*it] = inputToWork.GetOld(*it);
    }

    std::unique_ptr<SimpleHoleFiller> pFiller = MakeHoleFiller();
    pFiller->SetMesh(&work);
    const BoundaryFillOptions options = GetFillOptions(boundary.m_boundaryID);
    SimpleHoleFiller::FillOptions fillOptions;
    fillOptions.bRefine = options.m_bRemesh;
    fillOptions.nRefineIterations = options.m_nRefineIters;
    fillOptions.fSmoothAlpha = options.m_fPostSmoothAlpha;
    fillOptions.fEdgeLengthScale = options.m_fEdgeLengthScale;
    fillOptions.bProjectToInitialFill = options.m_bProjectToFlat;
    fillOptions.bAllowInteriorLoop = true;

    VFTriangleMesh fill;
    IDMap surfaceToInput(IDMap::Sparse);
    surfaceToInput.Initialize(0, 0);
    const unsigned a = boundary.m_boundaryID.first, b = boundary.m_boundaryID.second;

    for (const std::vector<unsigned>& vLoop : boundary.m_vLoops) {
        // The loop is in input IDs while the filler works on the working mesh, so a translated
        // copy is made and the stored boundary stays unchanged.
        std::vector<unsigned> vWorkLoop(vLoop);
        for (unsigned& vID : vWorkLoop) {
            vID = (vID == kInvalid) ? kInvalid : inputToWork.GetNew(vID);
        }
        // The loop's first edge is looked up before filling; afterwards its triangles are the old
        // one from the input and the new one from the fill, which are compared to find the sheet's
        // facing.
        const unsigned e0 = (vWorkLoop.size() >= 2 && vWorkLoop[0] != kInvalid && vWorkLoop[1] != kInvalid)
                                ? work.FindEdge(vWorkLoop[0], vWorkLoop[1])
                                : kInvalid;
        if (!pFiller->FillHole(vWorkLoop, fillOptions)) {
            DebugPrintf("ERROR: Hole filler failed\n");
            return false;
        }
        // Checked after each loop, so a cancel takes effect between loops and throws away the
        // whole fill.
        if (IsCancelled(pMonitor)) {
            return false;
        }
        std::vector<unsigned> vAdded;
        pFiller->GetAddedTriangles(vAdded, true);
        if (vAdded.empty()) {
            continue;
        }

        // Only the vertices this loop's triangles use go into the surface, in
        // ascending working id order; earlier loops' fill vertices do not.
        std::set<unsigned> used;
        for (unsigned tID : vAdded) {
            const unsigned* pTri = work.GetTriangleVertexIDs(tID);
            used.insert(pTri, pTri + 3);
        }
        // Started afresh for each loop, so a vertex used by two loops is appended twice, with both
        // copies mapped to the same input vertex.
        std::map<unsigned, unsigned> workToFill;
        for (unsigned i : used) {
            const unsigned f = fill.AppendVertex(work.GetVertexRef(i));
            workToFill[i] = f;
            // Only vertices that came from the input get a mapping; those added by the filler fail
            // one of the two tests and remain new vertices.
            if (i < vWorkToInput.size() && vWorkToInput[i] != kInvalid) {
                surfaceToInput.SetMapping(f, vWorkToInput[i]);
            }
        }

        // Groups from the winding of the first fill triangle on the loop's
        // first edge against the input triangle there.
        lgASSERT_AS(e0 != kInvalid, "nFirstBoundaryEdge != IMesh::InvalidID");
        // This order stands if the edge or one of its two triangles cannot be found.
        unsigned nFront = a, nBack = b;
        if (e0 != kInvalid) {
            std::vector<unsigned> vEdgeTris;
            work.GetEdgeTriangles(e0, vEdgeTris);
            const std::set<unsigned> added(vAdded.begin(), vAdded.end());
            unsigned tRef = kInvalid, tFill = kInvalid;
            for (unsigned tID : vEdgeTris) {
                if (tID == kInvalid || !work.IsTriangle(tID)) {
                    continue;
                }
                if (added.count(tID) != 0) {
                    tFill = tID;
                } else {
                    tRef = tID;
                }
            }
            if (tRef != kInvalid && tFill != kInvalid) {
                // Example with groups 2 and 5 and a reference triangle in group 2: if the fill is
                // wound consistently with it, the front is 2 and the back 5; if the fill runs
                // along the edge in the same direction, the front is 5 and the back 2.
                const unsigned g = work.GetTriangleGroup(tRef);
                const unsigned h = (g == a) ? b : a;
                if (IsOppositeSharedEdge(work.GetTriangleVertexIDs(tRef), work.GetTriangleVertexIDs(tFill))) {
                    nFront = g;
                    nBack = h;
                } else {
                    nFront = h;
                    nBack = g;
                }
            }
        }

        for (unsigned tID : vAdded) {
            const unsigned* pTri = work.GetTriangleVertexIDs(tID);
            unsigned appendTri[3];
            for (int i = 0; i < 3; ++i) {
                auto it = workToFill.find(pTri[i]);
                appendTri[i] = (it == workToFill.end()) ? kInvalid : it->second;
                lgASSERT_AS(appendTri[i] != kInvalid, "appendTri[i] != IMesh::InvalidID");
            }
            if (appendTri[0] == kInvalid || appendTri[1] == kInvalid || appendTri[2] == kInvalid) {
                continue;
            }
            const unsigned tNew = fill.AppendTriangle(appendTri[0], appendTri[1], appendTri[2]);
            // A triangle the mesh refuses is left out, and no group is set for it.
            if (tNew == kInvalid) {
                continue;
            }
            fill.SetTriangleGroup(tNew, nFront);
            fill.SetTriangleSecondaryGroup(tNew, nBack);
        }
    }

    // Stored only after all loops succeeded, so a failed or cancelled fill leaves no partial
    // surface behind.
    SurfaceInfo& info = StoreSurface(boundary.m_boundaryID);
    info.m_surface.CopyMesh(fill, MeshPolygons());
    info.m_vertexMap = surfaceToInput;
    return true;
}

// ---- Offset surface ----------------------------------------------------------------------------

bool CreateInteriorSurface::GenerateOffsetSurface(unsigned nGroupID, float fDistance, ProgressMonitor* /*pMonitor*/)
{
    const VFTriangleMesh& input = *m_pSurface->GetMesh();
    const unsigned g = nGroupID;

    // The shell spans the whole group, so the loops of all its boundaries are collected, whichever
    // group lies across.
    std::vector<const std::vector<unsigned>*> vGroupLoops;
    if (const auto* pList = GroupBoundaries(g)) {
        for (const Boundary* pBoundary : *pList) {
            for (const std::vector<unsigned>& vLoop : pBoundary->m_vLoops) {
                vGroupLoops.push_back(&vLoop);
            }
        }
    }

    std::vector<unsigned> vGroupTris;
    FaceGroupUtils::GetGroupTriangles(input, g, vGroupTris);
    VFTriangleMesh groupMesh;
    IDMap inputToGroup, inputToGroupTris;
    // Vertices are renumbered on the way into the submesh; both maps are kept to get from input
    // IDs to the group's copy and back.
    MeshUtils::GetSubMesh(input, groupMesh, vGroupTris, &inputToGroup, &inputToGroupTris, false);

    VFTriangleMesh moved;
    moved.Copy(groupMesh, false);
    for (auto it = moved.VerticesBegin(); it != moved.VerticesEnd(); ++it) {
        Wm4::Vector3f p, normal;
        moved.GetVertex(*it, p, &normal);
        // A positive distance moves the vertex against its normal: with distance 0.1 and normal
        // (0, 0, 1), z goes from 2.0 to 1.9. The normal itself is written back unchanged.
        p -= fDistance * normal;
        moved.SetVertex(*it, p, &normal);
    }

    VFTriangleMesh shell;
    IDMap groupToShell, movedToShell, movedTrisToShell;
    // The unmoved and the moved copy are put into one mesh, because the bands that join their
    // outlines need both loops in the same mesh.
    shell.CopyWithMaps(groupMesh, groupToShell, nullptr, false);
    shell.InsertMeshAtIDs(moved, movedToShell, &movedTrisToShell, nullptr, nullptr, nullptr, false);

    // The moved copy's triangles; the bands' triangles are appended.
    std::vector<unsigned> vShellTris;
    for (unsigned tID : vGroupTris) {
        // Goes from input to group mesh to shell, one map per step; a triangle lost in either step
        // is left out.
        const unsigned tGroup = inputToGroupTris.GetNew(tID);
        const unsigned tShell = (tGroup == kInvalid) ? kInvalid : movedTrisToShell.GetNew(tGroup);
        if (tShell != kInvalid) {
            vShellTris.push_back(tShell);
        }
    }
    // Taken before the bands are added, so that moved triangles can still be told from band
    // triangles when the winding is set.
    const std::set<unsigned> movedTris(vShellTris.begin(), vShellTris.end());

    unsigned backID = kInvalid;
    for (const std::vector<unsigned>* pLoop : vGroupLoops) {
        std::set<unsigned> boundaryGroups;
        if (!CollectVertexGroups(input, *pLoop, boundaryGroups)) {
            return false;
        }
        std::vector<uint32_t> vLoopA, vLoopB;
        for (unsigned vID : *pLoop) {
            const unsigned s = inputToGroup.GetNew(vID);
            if (s == kInvalid) {
                // A loop vertex that no triangle of the group uses.
                return false;
            }
            // Both lists are filled in step, so entry i of each is the same loop vertex, once on
            // the group and once on the moved copy.
            vLoopA.push_back(groupToShell.GetNew(s));
            vLoopB.push_back(movedToShell.GetNew(s));
        }
        // The first loop fixes the back group for the entire shell. For groups {2, 5} and g = 2
        // the set begins with 2, so the step to the next entry gives 5; for g = 5 the first entry,
        // 2, is taken at once.
        if (backID == kInvalid) {
            lgASSERT_AS(boundaryGroups.size() == 2, "boundaryGroups.size() == 2");
            auto it = boundaryGroups.begin();
            backID = *it;
            if (backID == g && ++it != boundaryGroups.end()) {
                backID = *it;
            }
            lgASSERT_AS(backID != g, "backID != groupID");
        }
        double dLength = 0.0;
        for (size_t i = 0; i < pLoop->size(); ++i) {
            const Wm4::Vector3f& p0 = input.GetVertexRef((*pLoop)[i]);
            // The index wraps round so that the closing edge, from the last vertex to the first,
            // is counted too.
            const Wm4::Vector3f& p1 = input.GetVertexRef((*pLoop)[(i + 1) % pLoop->size()]);
            dLength += (p1 - p0).Length();
        }
        const float fAverage = pLoop->empty() ? 0.0f : static_cast<float>(dLength / pLoop->size());
        // The row count follows the loop's average edge, so band triangles come out about as tall
        // as the loop's edges are long.
        const int nRows = ComputeOffsetBandRows(fDistance, fAverage);
        std::vector<uint32_t> vBandTris;
        const bool bOK = MeshEdits::BridgeLoops(shell, vLoopA, vLoopB, nRows, 0.0f, nullptr, &vBandTris, -1, nullptr,
                                                0.0f, nullptr, nullptr);
        lgASSERT(bOK);
        vShellTris.insert(vShellTris.end(), vBandTris.begin(), vBandTris.end());
    }

    // The surface: moved vertices and band rows first, then the loop
    // vertices of the group's own copy as the triangles reach them.
    std::set<unsigned> groupCopy;
    // Shell IDs of the unmoved copy. Its triangles are not in vShellTris, so of these vertices
    // only those on the bands' outer edge are ever reached.
    for (auto it = groupMesh.VerticesBegin(); it != groupMesh.VerticesEnd(); ++it) {
        groupCopy.insert(groupToShell.GetNew(*it));
    }
    VFTriangleMesh surface;
    std::map<unsigned, unsigned> shellToSurface;
    IDMap surfaceToInput(IDMap::Sparse);
    surfaceToInput.Initialize(0, 0);
    for (auto it = shell.VerticesBegin(); it != shell.VerticesEnd(); ++it) {
        // Moved and band vertices have no counterpart in the input, so they go in without a
        // mapping.
        if (groupCopy.count(*it) == 0) {
            shellToSurface[*it] = surface.AppendVertex(shell.GetVertexRef(*it));
        }
    }
    for (unsigned tID : vShellTris) {
        if (!shell.IsTriangle(tID)) {
            continue;
        }
        const unsigned* pTri = shell.GetTriangleVertexIDs(tID);
        unsigned tri[3];
        for (int i = 0; i < 3; ++i) {
            auto it = shellToSurface.find(pTri[i]);
            // A vertex not yet present belongs to the unmoved copy and lies on a loop. It is
            // traced from shell to group to input, so that the sheet joins the input there.
            if (it == shellToSurface.end()) {
                const unsigned f = surface.AppendVertex(shell.GetVertexRef(pTri[i]));
                it = shellToSurface.emplace(pTri[i], f).first;
                surfaceToInput.SetMapping(f, inputToGroup.GetOld(groupToShell.GetOld(pTri[i])));
            }
            tri[i] = it->second;
        }
        const unsigned tNew = surface.AppendTriangle(tri[0], tri[1], tri[2]);
        if (tNew == kInvalid) {
            continue;
        }
        surface.SetTriangleGroup(tNew, g);
        surface.SetTriangleSecondaryGroup(tNew, backID);
        // The moved triangles still have the group's winding, so they are turned to face the other
        // way, as the inner wall of a shell does. Band triangles keep the winding they were
        // bridged with.
        if (movedTris.count(tID) != 0) {
            surface.ReverseTriOrientation(tNew);
        }
    }

    // The whole shell is stored under one ID, its group paired with the back group found above,
    // even when the group has further boundaries.
    SurfaceInfo& info = StoreSurface(BoundaryID(g, backID));
    info.m_surface.CopyMesh(surface, MeshPolygons());
    info.m_vertexMap = surfaceToInput;
    return true;
}

}  // namespace xgm
