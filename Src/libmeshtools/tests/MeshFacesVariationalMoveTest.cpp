// The face variational move operator: the transition zone (whole neighbouring
// face groups or a falloff distance over triangle centroids), the clamped
// falloff, the five vertex lists worked out by hand, where each transition type
// puts the selection and that nothing outside the zone moves, the open
// boundary held or not, solvers kept across a drag and rebuilt once on a type,
// zone or continuity change, and the relaxed type's fresh classification.

#include <gtest/gtest.h>

#include <cmath>

#include "MultiRegionTestUtil.h"
#include "Operators/MeshFacesVariationalMove.h"
#include "mesh/changes/SurfaceChange.h"

namespace {

using namespace mrtest;
using xgm::MeshFacesVariationalMove;

constexpr float kPi = 3.14159265358979f;

// The flat 10 x 10 grid with face groups: the centre cells 4..5 in group 1,
// the ring of cells 1..8 around them in group 2, the outermost cells in group 3.
void AddGroupedGrid(xgm::VFTriangleMesh& mesh)
{
    AddGrid(mesh, 10, 0.0f);
    for (unsigned j = 0; j < 10; ++j) {
        for (unsigned i = 0; i < 10; ++i) {
            unsigned nGroup = 3;
            if (i >= 4 && i <= 5 && j >= 4 && j <= 5) {
                nGroup = 1;
            } else if (i >= 1 && i <= 8 && j >= 1 && j <= 8) {
                nGroup = 2;
            }
            mesh.SetTriangleGroup(2 * (j * 10 + i), nGroup);
            mesh.SetTriangleGroup(2 * (j * 10 + i) + 1, nGroup);
        }
    }
}

// The operator over the surface and selection with the tool's defaults; the
// regions are computed again with them.
void Start(MeshFacesVariationalMove& op, xgm::GSurface& surface, const std::set<unsigned>& sel)
{
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(sel));
    op.InitializeParameters();
}

// The regions recomputed with the parameters as they are now.
void Recompute(MeshFacesVariationalMove& op, const std::set<unsigned>& sel)
{
    ASSERT_TRUE(op.SetEditTriangles(sel));
}

std::vector<Wm4::Vector3f> Positions(const xgm::VFTriangleMesh& mesh)
{
    std::vector<Wm4::Vector3f> v(mesh.GetMaxVertexID(), Wm4::Vector3f(0.0f, 0.0f, 0.0f));
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        v[*it] = mesh.GetVertexRef(*it);
    }
    return v;
}

// Edit-mesh vertices of region n whose surface vertex passes the test.
std::vector<unsigned> RegionVerticesWhere(const MeshFacesVariationalMove& op, unsigned n,
                                          const std::function<bool(unsigned)>& test)
{
    std::vector<unsigned> out;
    const auto& roi = op.GetROIs()[n];
    for (auto it = roi.ROIMesh.VerticesBegin(); it != roi.ROIMesh.VerticesEnd(); ++it) {
        if (test(roi.ROIVertexMap.GetOld(*it))) {
            out.push_back(*it);
        }
    }
    return out;
}

// Selected vertices of region n that are not on its loops.
std::vector<unsigned> InnerSelectedVertices(const MeshFacesVariationalMove& op, unsigned n)
{
    const auto& troi = op.GetTransformROIs()[n];
    std::set<unsigned> sLoop;
    for (const auto& loop : troi.vLoops) {
        sLoop.insert(loop.vLoop.begin(), loop.vLoop.end());
    }
    std::vector<unsigned> out;
    for (unsigned v : troi.vROIVertices) {
        if (sLoop.count(v) == 0) {
            out.push_back(v);
        }
    }
    return out;
}

// ---- The transition zone ------------------------------------------------------------------------

struct ZoneCase
{
    const char* pName;
    bool bGroups;                 // the grouped grid (else the flat grid, all in group 0 but the selection)
    std::set<unsigned> sSelection;
    bool bFalloffFixed;
    float fFalloff;               // 0: the default
    std::set<unsigned> sExpected;
};

// The selection plus the triangles across its cells' outer edges (centroids
// 0.745 away), and with them the other triangle of their cells (1.216 away).
std::set<unsigned> EdgeNeighbours(unsigned i0, unsigned i1, unsigned j0, unsigned j1, bool bWholeCells)
{
    std::set<unsigned> out = Block(10, i0, i1, j0, j1);
    for (unsigned k = i0; k <= i1; ++k) {
        // Below: the upper-left triangle of cell (k, j0 - 1); above: the lower-right one of (k, j1 + 1).
        out.insert(2 * ((j0 - 1) * 10 + k) + 1);
        out.insert(2 * ((j1 + 1) * 10 + k));
        if (bWholeCells) {
            AddCell(out, 10, k, j0 - 1);
            AddCell(out, 10, k, j1 + 1);
        }
    }
    for (unsigned k = j0; k <= j1; ++k) {
        // Left: the lower-right triangle of cell (i0 - 1, k); right: the upper-left one of (i1 + 1, k).
        out.insert(2 * (k * 10 + i0 - 1));
        out.insert(2 * (k * 10 + i1 + 1) + 1);
        if (bWholeCells) {
            AddCell(out, 10, i0 - 1, k);
            AddCell(out, 10, i1 + 1, k);
        }
    }
    return out;
}

class VariationalMoveZone : public ::testing::TestWithParam<ZoneCase>
{
};

TEST_P(VariationalMoveZone, GrowsByGroupsOrByDistance)
{
    const ZoneCase& c = GetParam();
    xgm::GSurface surface;
    if (c.bGroups) {
        AddGroupedGrid(*surface.GetMesh());
    } else {
        AddGrid(*surface.GetMesh(), 10, 0.0f);
        for (unsigned t : c.sSelection) {
            surface.GetMesh()->SetTriangleGroup(t, 1);
        }
    }
    MeshFacesVariationalMove op;
    Start(op, surface, c.sSelection);
    EXPECT_FLOAT_EQ(op.GetAvgLoopEdgeLength(), 1.0f);
    op.SetFalloffFixed(c.bFalloffFixed);
    if (c.fFalloff > 0.0f) {
        op.SetFalloffDistance(c.fFalloff);
    }
    Recompute(op, c.sSelection);
    ASSERT_EQ(op.GetROIs().size(), 1u);
    EXPECT_EQ(op.GetROIs()[0].sTriangles, c.sExpected);
}

const ZoneCase kZoneCases[] = {
    {"whole_group_takes_the_neighbouring_group", true, Block(10, 4, 5, 4, 5), false, 1.0f, Block(10, 1, 8, 1, 8)},
    {"falloff_fixed_grows_by_distance", true, Block(10, 4, 5, 4, 5), true, 1.0f, EdgeNeighbours(4, 5, 4, 5, false)},
    {"falloff_fixed_wider", true, Block(10, 4, 5, 4, 5), true, 1.3f, EdgeNeighbours(4, 5, 4, 5, true)},
    {"only_group_zero_around_grows_by_distance", false, Block(10, 4, 5, 4, 5), false, 1.0f,
     EdgeNeighbours(4, 5, 4, 5, false)},
    {"part_of_a_group_grows_by_distance", true, Block(10, 4, 4, 4, 4), false, 1.3f, EdgeNeighbours(4, 4, 4, 4, true)},
};

INSTANTIATE_TEST_SUITE_P(Cases, VariationalMoveZone, ::testing::ValuesIn(kZoneCases),
                         [](const ::testing::TestParamInfo<ZoneCase>& info) { return info.param.pName; });

TEST(VariationalMove, FalloffIsClampedAndAnEqualValueKeepsTheRegions)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 10, 0.0f);
    MeshFacesVariationalMove op;
    const std::set<unsigned> sel = Block(10, 4, 5, 4, 5);
    Start(op, surface, sel);
    EXPECT_FLOAT_EQ(op.GetFalloffDistance(), 10.0f);
    op.SetFalloffDistance(0.25f);
    EXPECT_FLOAT_EQ(op.GetFalloffDistance(), 1.0f);
    op.SetFalloffDistance(1e9f);
    EXPECT_FLOAT_EQ(op.GetFalloffDistance(), MeshFacesVariationalMove::MaxFalloffDistance);
    op.SetFalloffDistance(std::nanf(""));
    EXPECT_FLOAT_EQ(op.GetFalloffDistance(), MeshFacesVariationalMove::MaxFalloffDistance);

    op.SetFalloffDistance(2.0f);
    ASSERT_TRUE(op.Validate(false));
    EXPECT_TRUE(op.IsROIValid());
    op.SetFalloffDistance(2.0f);
    EXPECT_TRUE(op.IsROIValid());
    op.SetFalloffDistance(3.0f);
    EXPECT_FALSE(op.IsROIValid());
}

// ---- The vertex lists ------------------------------------------------------------------------------

// The centre group of the grouped grid: its region is the 8 x 8 cells 1..8
// (vertices 1..9 in both directions). Moved: the 3 x 3 vertices 4..6. Held:
// the 32 on the region's border. Fixed ring: the 24 one step inside it. Moved
// ring: the 16 around the selection except (7, 3) and (3, 7), which no
// triangle shares with it (the diagonals run from (i, j) to (i + 1, j + 1)).
// Free: those two.
TEST(VariationalMove, ClassifiesTheCentrePatchOfTheGroupedGrid)
{
    xgm::GSurface surface;
    AddGroupedGrid(*surface.GetMesh());
    MeshFacesVariationalMove op;
    Start(op, surface, Block(10, 4, 5, 4, 5));
    ASSERT_TRUE(op.Validate(false));
    ASSERT_EQ(op.GetTransformROIs().size(), 1u);
    const auto& troi = op.GetTransformROIs()[0];
    EXPECT_TRUE(troi.bClassified);
    EXPECT_EQ(troi.vMovedVertices.size(), 9u);
    EXPECT_EQ(troi.vFixedVertices.size(), 32u);
    EXPECT_EQ(troi.vFixedRingVertices.size(), 24u);
    EXPECT_EQ(troi.vMovedRingVertices.size(), 14u);
    ASSERT_EQ(troi.vFreeVertices.size(), 2u);
    const auto& roi = op.GetROIs()[0];
    std::set<unsigned> sFree;
    for (unsigned v : troi.vFreeVertices) {
        sFree.insert(roi.ROIVertexMap.GetOld(v));
    }
    EXPECT_EQ(sFree, (std::set<unsigned>{GridVertex(10, 7, 3), GridVertex(10, 3, 7)}));
    EXPECT_EQ(troi.vOutputTriangles.size(), 8u);
    EXPECT_EQ(troi.vTransitionTriangles.size(), 120u);
}

// ---- Where the types put the selection ---------------------------------------------------------

struct TypeCase
{
    int nType;
    bool bExactInner;  // inner selected vertices exactly on their moved positions
};

class VariationalMoveTypes : public ::testing::TestWithParam<TypeCase>
{
};

TEST_P(VariationalMoveTypes, PinTheSelectionAndLeaveTheOutsideAlone)
{
    const TypeCase& c = GetParam();
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 10, 0.3f);
    const std::vector<Wm4::Vector3f> before = Positions(*surface.GetMesh());
    MeshFacesVariationalMove op;
    Start(op, surface, Block(10, 3, 5, 3, 5));
    op.SetFalloffDistance(2.5f);
    op.SetTransitionType(c.nType);
    const Wm4::Vector3f t(0.2f, -0.1f, 1.0f);
    op.SetTranslation(t);
    op.SetRotation(Wm4::Matrix3f(Wm4::Vector3f(0.0f, 0.0f, 1.0f), 10.0f * kPi / 180.0f));
    ASSERT_TRUE(op.Validate(false));

    const auto& roi = op.GetROIs()[0];
    const auto& edit = op.GetEditedROIs()[0].EditMesh;
    const MeshFacesVariationalMove::RegionTransform transform = op.GetRegionTransform(0);
    const std::vector<unsigned> vInner = InnerSelectedVertices(op, 0);
    ASSERT_EQ(vInner.size(), 4u);
    for (unsigned v : vInner) {
        const Wm4::Vector3f vTarget = op.TransformPoint(transform, roi.ROIMesh.GetVertexRef(v));
        const float fError = (edit.GetVertexRef(v) - vTarget).Length();
        if (c.bExactInner) {
            EXPECT_LT(fError, 1e-5f) << v;
        } else {
            // Pulled by the weighted solve, close to but not onto the target.
            EXPECT_LT(fError, 0.05f) << v;
        }
    }
    // The zone follows: some vertex between the selection and the held border moved.
    float fLargest = 0.0f;
    for (const auto* pList : {&op.GetTransformROIs()[0].vFreeVertices, &op.GetTransformROIs()[0].vMovedRingVertices}) {
        for (unsigned v : *pList) {
            fLargest = std::max(fLargest, (edit.GetVertexRef(v) - roi.ROIMesh.GetVertexRef(v)).Length());
        }
    }
    EXPECT_GT(fLargest, 0.05f);

    xgm::SurfaceChange change;
    ASSERT_TRUE(op.ComputeSurfaceChange(change));
    EXPECT_EQ(op.GetChangeType(), xgm::MultiComponentMeshEdit::MoveVertices);
    const xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        if (roi.ROIVertexMap.GetNew(*it) == xgm::IMesh::InvalidID) {
            EXPECT_EQ(mesh.GetVertexRef(*it), before[*it]) << *it;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, VariationalMoveTypes,
                         ::testing::Values(TypeCase{0, false}, TypeCase{1, false}, TypeCase{2, true},
                                           TypeCase{3, true}));

TEST(VariationalMove, AnUnknownTypeLeavesTheRegionUndeformed)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 10, 0.3f);
    MeshFacesVariationalMove op;
    Start(op, surface, Block(10, 3, 5, 3, 5));
    op.SetTransitionType(7);
    op.SetTranslation(Wm4::Vector3f(0.0f, 0.0f, 1.0f));
    ASSERT_TRUE(op.Validate(false));
    const auto& roi = op.GetROIs()[0];
    const auto& edit = op.GetEditedROIs()[0].EditMesh;
    for (auto it = roi.ROIMesh.VerticesBegin(); it != roi.ROIMesh.VerticesEnd(); ++it) {
        EXPECT_EQ(edit.GetVertexRef(*it), roi.ROIMesh.GetVertexRef(*it));
    }
}

// Lifting a centre patch of the flat grid: along the row through it the lift
// falls off without rising again.
TEST(VariationalMove, LaplacianLiftFallsOffAwayFromTheSelection)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 10, 0.0f);
    MeshFacesVariationalMove op;
    Start(op, surface, Block(10, 4, 5, 4, 5));
    op.SetFalloffDistance(3.5f);
    op.SetTranslation(Wm4::Vector3f(0.0f, 0.0f, 1.0f));
    xgm::SurfaceChange change;
    ASSERT_TRUE(op.ComputeSurfaceChange(change));
    const xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    EXPECT_NEAR(mesh.GetVertexRef(GridVertex(10, 5, 5)).Z(), 1.0f, 0.02f);
    float fPrevious = mesh.GetVertexRef(GridVertex(10, 6, 5)).Z();
    EXPECT_GT(fPrevious, 0.9f);
    for (unsigned i = 7; i <= 10; ++i) {
        const float z = mesh.GetVertexRef(GridVertex(10, i, 5)).Z();
        EXPECT_LE(z, fPrevious + 1e-4f) << i;
        fPrevious = z;
    }
    EXPECT_EQ(mesh.GetVertexRef(GridVertex(10, 10, 5)).Z(), 0.0f);
}

// ---- The open boundary --------------------------------------------------------------------------

struct HoldCase
{
    int nType;
    bool bHold;
};

class VariationalMoveHold : public ::testing::TestWithParam<HoldCase>
{
};

// A patch on the left edge of the flat grid lifted: the zone's vertices on
// the grid's open edge are not held and move with it, unless held (those next
// to the selection belong to its ring either way).
TEST_P(VariationalMoveHold, OpenBoundaryMovesUnlessHeld)
{
    const HoldCase& c = GetParam();
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 10, 0.0f);
    const xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    MeshFacesVariationalMove op;
    Start(op, surface, Block(10, 0, 1, 4, 5));
    op.SetFalloffDistance(5.0f);
    op.SetTransitionType(c.nType);
    op.SetHoldBoundary(c.bHold);
    op.SetTranslation(Wm4::Vector3f(0.0f, 0.0f, 1.0f));
    ASSERT_TRUE(op.Validate(false));
    const auto& troi = op.GetTransformROIs()[0];
    std::set<unsigned> sNearSelection(troi.vROIVertices.begin(), troi.vROIVertices.end());
    sNearSelection.insert(troi.vMovedRingVertices.begin(), troi.vMovedRingVertices.end());
    const std::set<unsigned> sFixed(troi.vFixedVertices.begin(), troi.vFixedVertices.end());
    const std::vector<unsigned> vOpen = RegionVerticesWhere(op, 0, [&](unsigned vSurface) {
        return mesh.IsBoundaryVertex(vSurface) && mesh.GetVertexRef(vSurface).X() == 0.0f;
    });
    const auto& roi = op.GetROIs()[0];
    const auto& edit = op.GetEditedROIs()[0].EditMesh;
    float fLargest = 0.0f;
    int nOpen = 0, nHeld = 0;
    for (unsigned v : vOpen) {
        if (sNearSelection.count(v) != 0) {
            continue;
        }
        ++nOpen;
        nHeld += sFixed.count(v) != 0 ? 1 : 0;
        const float d = (edit.GetVertexRef(v) - roi.ROIMesh.GetVertexRef(v)).Length();
        fLargest = std::max(fLargest, d);
        if (c.bHold) {
            EXPECT_LT(d, 2e-3f) << v;
        }
    }
    EXPECT_GE(nOpen, 4);
    if (c.bHold) {
        EXPECT_EQ(nHeld, nOpen);
    } else {
        EXPECT_EQ(nHeld, 0);
        EXPECT_GT(fLargest, 0.1f);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, VariationalMoveHold,
                         ::testing::Values(HoldCase{0, false}, HoldCase{0, true}, HoldCase{1, false},
                                           HoldCase{1, true}, HoldCase{2, false}, HoldCase{2, true}));

TEST(VariationalMove, HoldBoundaryChangeClassifiesAgain)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 10, 0.0f);
    MeshFacesVariationalMove op;
    Start(op, surface, Block(10, 0, 1, 4, 5));
    op.SetFalloffDistance(3.0f);
    op.SetTranslation(Wm4::Vector3f(0.0f, 0.0f, 1.0f));
    ASSERT_TRUE(op.Validate(false));
    const size_t nFixed = op.GetTransformROIs()[0].vFixedVertices.size();
    op.SetHoldBoundary(true);
    EXPECT_FALSE(op.GetTransformROIs()[0].bClassified);
    ASSERT_TRUE(op.Validate(false));
    EXPECT_GT(op.GetTransformROIs()[0].vFixedVertices.size(), nFixed);
}

// ---- Solvers kept across a drag -------------------------------------------------------------------

class VariationalMoveDrag : public ::testing::TestWithParam<int>
{
};

unsigned SetupCount(const MeshFacesVariationalMove& op, unsigned n)
{
    const auto& troi = op.GetTransformROIs()[n];
    if (!troi.pDeformers) {
        return 0;
    }
    return troi.nDeformerKind == 1 ? troi.pDeformers->ARAP.GetBuildCount()
                                   : troi.pDeformers->Laplacian.GetFactorizationCount();
}

TEST_P(VariationalMoveDrag, FactorisesOncePerDragAndOncePerChange)
{
    const int nType = GetParam();
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 10, 0.3f);
    MeshFacesVariationalMove op;
    Start(op, surface, Block(10, 4, 5, 4, 5));
    op.SetFalloffDistance(3.0f);
    op.SetTransitionType(nType);
    for (int k = 1; k <= 30; ++k) {
        op.SetTranslation(Wm4::Vector3f(0.01f * k, 0.0f, 0.05f * k));
        ASSERT_TRUE(op.Validate(false));
    }
    EXPECT_EQ(op.GetDeformerSetCount(), 1u);
    EXPECT_EQ(SetupCount(op, 0), 1u);
    if (nType == 1) {
        EXPECT_TRUE(op.GetTransformROIs()[0].pDeformers->ARAP.IsWarm());
    }

    // A type change: one new solver.
    op.SetTransitionType((nType + 1) % 3);
    ASSERT_TRUE(op.Validate(false));
    op.SetTranslation(Wm4::Vector3f(0.0f, 0.0f, 2.0f));
    ASSERT_TRUE(op.Validate(false));
    EXPECT_EQ(op.GetDeformerSetCount(), 2u);
    EXPECT_EQ(SetupCount(op, 0), 1u);

    // A new zone: one more.
    op.SetTransitionType(nType);
    op.SetFalloffDistance(2.0f);
    ASSERT_TRUE(op.Validate(false));
    op.SetTranslation(Wm4::Vector3f(0.0f, 0.5f, 2.0f));
    ASSERT_TRUE(op.Validate(false));
    EXPECT_EQ(op.GetDeformerSetCount(), 3u);
    EXPECT_EQ(SetupCount(op, 0), 1u);
}

INSTANTIATE_TEST_SUITE_P(Types, VariationalMoveDrag, ::testing::Values(0, 1, 2));

// Continuity 1 for a while, then back to 0: every region's result is the one
// of an operator that never had continuity 1 (no ring stays pinned to an old
// target).
TEST_P(VariationalMoveDrag, ContinuityChangeLeavesNoStaleRingConstraints)
{
    const int nType = GetParam();
    const std::set<unsigned> sel = Union(Block(10, 1, 2, 1, 2), Block(10, 6, 7, 6, 7));
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 10, 0.3f);
    MeshFacesVariationalMove op;
    Start(op, surface, sel);
    op.SetFalloffDistance(1.5f);
    op.SetTransitionType(nType);
    op.SetBoundaryContinuity(1);
    op.SetTranslation(Wm4::Vector3f(0.0f, 0.0f, 0.5f));
    ASSERT_TRUE(op.Validate(false));
    op.SetBoundaryContinuity(0);
    op.SetTranslation(Wm4::Vector3f(0.0f, 0.0f, 1.0f));
    ASSERT_TRUE(op.Validate(false));
    op.SetTranslation(Wm4::Vector3f(0.0f, 0.0f, 1.5f));
    ASSERT_TRUE(op.Validate(false));

    xgm::GSurface fresh;
    AddGrid(*fresh.GetMesh(), 10, 0.3f);
    MeshFacesVariationalMove reference;
    Start(reference, fresh, sel);
    reference.SetFalloffDistance(1.5f);
    reference.SetTransitionType(nType);
    reference.SetTranslation(Wm4::Vector3f(0.0f, 0.0f, 1.5f));
    ASSERT_TRUE(reference.Validate(false));

    ASSERT_EQ(op.GetROIs().size(), 2u);
    ASSERT_EQ(reference.GetROIs().size(), 2u);
    // ARAP from a warm start converges to the same shape, not bit for bit.
    const float fTolerance = nType == 1 ? 0.02f : 1e-4f;
    for (unsigned n = 0; n < 2; ++n) {
        const auto& a = op.GetEditedROIs()[n].EditMesh;
        const auto& b = reference.GetEditedROIs()[n].EditMesh;
        ASSERT_EQ(a.GetMaxVertexID(), b.GetMaxVertexID());
        for (auto it = a.VerticesBegin(); it != a.VerticesEnd(); ++it) {
            EXPECT_LT((a.GetVertexRef(*it) - b.GetVertexRef(*it)).Length(), fTolerance) << "region " << n << " " << *it;
        }
    }
}

// ---- The relaxed type --------------------------------------------------------------------------------

TEST(VariationalMove, RelaxedTypeClassifiesEveryEditAfresh)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 10, 0.3f);
    MeshFacesVariationalMove smooth, relaxed;
    for (MeshFacesVariationalMove* pOp : {&smooth, &relaxed}) {
        Start(*pOp, surface, Block(10, 4, 5, 4, 5));
        pOp->SetFalloffDistance(3.5f);
        pOp->SetTranslation(Wm4::Vector3f(0.3f, 0.0f, 1.0f));
    }
    smooth.SetTransitionType(2);
    relaxed.SetTransitionType(3);
    ASSERT_TRUE(smooth.Validate(false));
    ASSERT_TRUE(relaxed.Validate(false));

    const auto& troi = relaxed.GetTransformROIs()[0];
    EXPECT_FALSE(troi.bClassified);
    EXPECT_FALSE(troi.bTransitionMeshValid);
    EXPECT_FALSE(troi.pDeformers);
    EXPECT_EQ(troi.nDeformerKind, -1);
    EXPECT_TRUE(smooth.GetTransformROIs()[0].bClassified);

    // The relaxation keeps the pinned selection and moves the zone.
    const auto& a = smooth.GetEditedROIs()[0].EditMesh;
    const auto& b = relaxed.GetEditedROIs()[0].EditMesh;
    EXPECT_EQ(troi.vMovedVertices.size(), 9u);
    for (unsigned v : troi.vMovedVertices) {
        EXPECT_LT((a.GetVertexRef(v) - b.GetVertexRef(v)).Length(), 1e-3f) << v;
    }
    const std::set<unsigned> sSelected(troi.vROIVertices.begin(), troi.vROIVertices.end());
    float fLargest = 0.0f;
    for (auto it = b.VerticesBegin(); it != b.VerticesEnd(); ++it) {
        if (sSelected.count(*it) == 0) {
            fLargest = std::max(fLargest, (a.GetVertexRef(*it) - b.GetVertexRef(*it)).Length());
        }
    }
    EXPECT_GT(fLargest, 1e-3f);

    // A second edit starts from a fresh copy and classifies again.
    const unsigned nSets = relaxed.GetDeformerSetCount();
    relaxed.SetTranslation(Wm4::Vector3f(0.3f, 0.0f, 1.2f));
    ASSERT_TRUE(relaxed.Validate(false));
    EXPECT_EQ(relaxed.GetDeformerSetCount(), nSets + 1);
    EXPECT_FALSE(relaxed.GetTransformROIs()[0].bClassified);
}

TEST(VariationalMove, RefineMeshReplacesTheRegions)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 10, 0.3f);
    MeshFacesVariationalMove op;
    Start(op, surface, Block(10, 4, 5, 4, 5));
    op.SetFalloffDistance(3.5f);
    EXPECT_EQ(op.GetChangeType(), xgm::MultiComponentMeshEdit::MoveVertices);
    op.SetRefineMesh(true);
    EXPECT_EQ(op.GetChangeType(), xgm::MultiComponentMeshEdit::ReplaceRegions);
    op.SetTranslation(Wm4::Vector3f(0.0f, 0.0f, 2.0f));
    ASSERT_TRUE(op.Validate(false));
    // The zone is remeshed; the selection keeps its triangles.
    const auto& troi = op.GetTransformROIs()[0];
    const auto& edit = op.GetEditedROIs()[0].EditMesh;
    EXPECT_NE(edit.GetTriangleCount(), op.GetROIs()[0].ROIMesh.GetTriangleCount());
    for (unsigned t : troi.vOutputTriangles) {
        EXPECT_TRUE(edit.IsTriangle(t));
    }
    xgm::SurfaceChange change;
    ASSERT_TRUE(op.ComputeSurfaceChange(change));
    EXPECT_TRUE(MeshIsSound(*surface.GetMesh()));
    EXPECT_EQ(op.GetOutputTriangles().size(), 8u);
}

}  // namespace

// ---- Frames ----------------------------------------------------------------------------------------

namespace {

TEST(VariationalMove, PivotFrameAndExtentsOfACentrePatch)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 10, 0.0f);
    MeshFacesVariationalMove op;
    Start(op, surface, Block(10, 4, 5, 4, 5));
    const xgm::Frame3f frame = op.GetPivotFrame();
    EXPECT_LT((frame.GetOrigin() - Wm4::Vector3f(5.0f, 5.0f, 0.0f)).Length(), 1e-5f);
    EXPECT_LT((frame.GetZAxis() - Wm4::Vector3f(0.0f, 0.0f, 1.0f)).Length(), 1e-5f);
    double fMin = 0.0, fMax = 0.0;
    op.GetExtentsAlongAxis(Wm4::Vector3f(1.0f, 0.0f, 0.0f), fMin, fMax);
    EXPECT_DOUBLE_EQ(fMin, 4.0);
    EXPECT_DOUBLE_EQ(fMax, 6.0);
    op.SetTranslation(Wm4::Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_LT((op.GetTransformedPivotFrame().GetOrigin() - Wm4::Vector3f(6.0f, 7.0f, 3.0f)).Length(), 1e-5f);

    // Scaling along the pivot frame about its origin.
    op.SetTranslation(Wm4::Vector3f(0.0f, 0.0f, 0.0f));
    op.SetScale(Wm4::Vector3f(2.0f, 2.0f, 1.0f));
    const Wm4::Vector3f p = op.TransformPoint(op.GetRegionTransform(0), Wm4::Vector3f(6.0f, 5.0f, 0.0f));
    EXPECT_LT((p - Wm4::Vector3f(7.0f, 5.0f, 0.0f)).Length(), 1e-5f);
}

// The two poles of a sphere: a move along region 0's normal carries over to
// a move along region 1's own normal without a shared frame, and stays as
// given with one.
TEST(VariationalMove, OwnFramesCarryRegionZeroMotion)
{
    xgm::GSurface surface;
    AddSphere(*surface.GetMesh());
    MeshFacesVariationalMove op;
    Start(op, surface, SelectWhere(*surface.GetMesh(), [](const Wm4::Vector3f& c) { return std::fabs(c.Z()) > 1.2f; }));
    // The narrowest zones, which stay apart.
    op.SetFalloffDistance(0.0f);
    ASSERT_TRUE(op.Validate(false));
    ASSERT_EQ(op.GetTransformROIs().size(), 2u);
    ASSERT_TRUE(op.GetROIs()[0].bValid && op.GetROIs()[1].bValid);
    const Wm4::Vector3f n0 = op.GetTransformROIs()[0].vNormal, n1 = op.GetTransformROIs()[1].vNormal;
    EXPECT_LT(n0.Dot(n1), -0.99f);
    const Wm4::Vector3f t = n0 * 0.5f;
    op.SetTranslation(t);
    EXPECT_LT((op.GetRegionTransform(1).vTranslation - t).Length(), 1e-6f);
    op.SetSharedFrame(false);
    EXPECT_LT((op.GetRegionTransform(1).vTranslation - n1 * 0.5f).Length(), 1e-4f);
    EXPECT_LT((op.GetPivotFrame().GetOrigin() - op.GetTransformROIs()[0].Frame.GetOrigin()).Length(), 1e-6f);
    // Only the first component's extent without a shared frame.
    double fMin = 0.0, fMax = 0.0;
    op.GetExtentsAlongAxis(n0, fMin, fMax);
    EXPECT_GT(fMin, 0.5);
    op.SetSharedFrame(true);
    op.GetExtentsAlongAxis(n0, fMin, fMax);
    EXPECT_LT(fMin, -1.0);
    EXPECT_GT(fMax, 1.0);
}

}  // namespace
