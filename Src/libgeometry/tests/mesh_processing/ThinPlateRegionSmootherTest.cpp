/*
 * Drives the smoother on a randomly bumpy grid and checks its parameters, its lazy solving and the
 * way its result gets back onto a surface. A smoother is given a surface first and a region
 * second; GetResultMesh and ApplyTo then do the pending preparing and solving themselves, and
 * setters throw away as much of that work as they affect. Region vertices have their own
 * numbering, so tests that compare with the surface go through GetRegionMap. The expected counts
 * rest on a central block of 12 x 12 grid vertices.
 */
#include "mesh_processing/ThinPlateRegionSmoother.h"

#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "DeformerTestUtil.h"
#include "GSurfaceTestUtil.h"
#include "mesh/changes/VertexChange.h"
#include "mesh/surface/GSurface.h"

namespace {

using deformtest::GridID;
using deformtest::MakeGrid;
using deformtest::N;
using xgm::ThinPlateDeformer;
using xgm::ThinPlateRegionSmoother;
using xgm::VFTriangleMesh;

// A grid with bumps: every vertex raised by a random height; colours set so
// that a change record has something to carry.
void MakeBumpySurface(xgm::GSurface& surface)
{
    VFTriangleMesh& mesh = *surface.GetMesh();
    MakeGrid(mesh);
    // The seed is fixed, so the bumps are the same on each run of a given build and the roughness
    // threshold below does not see a new surface each time.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> height(-0.2f, 0.2f);
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        Wm4::Vector3f p = mesh.GetVertexRef(*it);
        p.Z() = height(rng);
        mesh.SetVertex(*it, p, &Wm4::Vector3f::UNIT_Z);
        mesh.SetVertexColor(*it, Wm4::Vector4f(0.5f, 0.25f, 1.0f, 1.0f));
    }
    // Comes after the last vertex move, so that the spatial data is brought up to date with the
    // raised positions and not with the flat grid.
    surface.UpdateSpatialStructures(false, false, false);
}

// The triangles of the vertices (i, j) with 4 <= i, j <= 15.
std::set<unsigned> CentralTriangles(const VFTriangleMesh& mesh)
{
    std::set<unsigned> tris;
    // Triangle ids may have gaps: the bound is the highest id plus one, not the number of
    // triangles, hence the IsTriangle test.
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (!mesh.IsTriangle(t)) continue;
        const unsigned* v = mesh.GetTriangleVertexIDs(t);
        bool bInside = true;
        for (int k = 0; k < 3; ++k) {
            // Grid ids run row by row with N + 1 vertices in each, so the remainder is the column
            // i and the quotient the row j. A triangle counts only if all three corners lie in the
            // block.
            const unsigned i = v[k] % (N + 1), j = v[k] / (N + 1);
            bInside = bInside && i >= 4 && i <= 15 && j >= 4 && j <= 15;
        }
        if (bInside) tris.insert(t);
    }
    return tris;
}

// Mean distance of the interior vertices from their one-ring centroids.
float Roughness(const VFTriangleMesh& mesh)
{
    float fSum = 0;
    unsigned nCount = 0;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        // A boundary vertex has neighbours on one side only, so its centroid is off even on a flat
        // mesh and would count as roughness. The mesh needs at least one interior vertex, or the
        // mean below divides by zero.
        if (mesh.IsBoundaryVertex(*it)) continue;
        std::vector<unsigned> vRing;
        mesh.GetVertexOneRing(*it, vRing, false);
        Wm4::Vector3f vCentroid = Wm4::Vector3f::ZERO;
        for (const unsigned v : vRing) vCentroid += mesh.GetVertexRef(v);
        vCentroid /= static_cast<float>(vRing.size());
        fSum += (mesh.GetVertexRef(*it) - vCentroid).Length();
        ++nCount;
    }
    return fSum / static_cast<float>(nCount);
}

class ThinPlateRegionSmootherTest : public ::testing::Test
{
protected:
    // The surface has to be filled before it is bound, and the region is made of that surface's
    // triangle ids, so it comes last.
    void SetUp() override
    {
        MakeBumpySurface(m_Surface);
        m_Smoother.SetSurface(&m_Surface);
        m_Smoother.SetRegion(CentralTriangles(*m_Surface.GetMesh()));
    }

    // Declared before the smoother, which is given its address: members are destroyed in reverse
    // order, so the surface outlives the smoother.
    xgm::GSurface m_Surface;
    ThinPlateRegionSmoother m_Smoother;
};

// Binding a surface changes the scale from 1 to 4 but not the smooth amount. The deformer's values
// follow from the two: detail scale 1 - 1 = 0 and interior weight scale 1 / 4 = 0.25.
TEST(ThinPlateRegionSmoother, DefaultsAfterConstructionAndBinding)
{
    ThinPlateRegionSmoother smoother;
    EXPECT_EQ(1.0f, smoother.GetSmoothAmount());
    EXPECT_EQ(1.0f, smoother.GetScale());
    EXPECT_EQ(3, smoother.GetConstraintRings());
    EXPECT_EQ(1, smoother.GetShapeKeeping());
    EXPECT_EQ(1, smoother.GetConstraintMode());
    EXPECT_FALSE(smoother.IsPrepared());
    EXPECT_FALSE(smoother.IsSolved());

    xgm::GSurface surface;
    MakeBumpySurface(surface);
    smoother.SetSurface(&surface);
    EXPECT_EQ(1.0f, smoother.GetSmoothAmount());
    EXPECT_EQ(4.0f, smoother.GetScale());
    EXPECT_EQ(0.0f, smoother.GetDeformer().GetDetailScale());
    EXPECT_EQ(0.25f, smoother.GetDeformer().GetInteriorWeightScale());
}

TEST_F(ThinPlateRegionSmootherTest, ResetParametersRestoresTheDefaults)
{
    m_Smoother.GetResultMesh();
    m_Smoother.SetScale(2.0f);
    m_Smoother.SetSmoothAmount(0.3f);
    m_Smoother.SetConstraintRings(5);
    // Solves again with the changed settings. Without this, SetConstraintRings(5) would already
    // have cleared both flags, and the checks after the reset would prove nothing about
    // ResetParameters.
    m_Smoother.GetResultMesh();
    m_Smoother.ResetParameters();
    EXPECT_EQ(1.0f, m_Smoother.GetSmoothAmount());
    EXPECT_EQ(4.0f, m_Smoother.GetScale());
    EXPECT_EQ(3, m_Smoother.GetConstraintRings());
    EXPECT_EQ(0.0f, m_Smoother.GetDeformer().GetDetailScale());
    EXPECT_EQ(0.25f, m_Smoother.GetDeformer().GetInteriorWeightScale());
    EXPECT_FALSE(m_Smoother.IsSolved());
    EXPECT_FALSE(m_Smoother.IsPrepared());
}

TEST_F(ThinPlateRegionSmootherTest, ResultIsSolvedOnceAndSmoother)
{
    const VFTriangleMesh& result = m_Smoother.GetResultMesh();
    // Copying the result gives the same triangles and ids; the loop then puts the surface's
    // positions back through the region map. The two roughness values thus differ by vertex
    // positions alone.
    VFTriangleMesh before(result);
    for (unsigned vID = 0; vID < m_Surface.GetMesh()->GetMaxVertexID(); ++vID) {
        const unsigned vRegion = m_Smoother.GetRegionMap().GetNew(vID);
        if (vRegion != xgm::IDMap::InvalidID) before.SetVertex(vRegion, m_Surface.GetMesh()->GetVertexRef(vID));
    }
    // A second request with nothing changed must reuse the solution, so the factorization count
    // stays at 1.
    m_Smoother.GetResultMesh();
    EXPECT_EQ(1u, m_Smoother.GetDeformer().GetFactorizationCount());
    EXPECT_TRUE(m_Smoother.IsSolved());
    EXPECT_LT(Roughness(result), 0.9f * Roughness(before));
    EXPECT_EQ(CentralTriangles(*m_Surface.GetMesh()).size(), result.GetTriangleCount());
}

TEST_F(ThinPlateRegionSmootherTest, SettersInvalidateWhatTheyChange)
{
    struct Row
    {
        const char* pName;
        std::function<void(ThinPlateRegionSmoother&)> set;
        // The flags expected right after the setter, before anything is solved again. Losing the
        // prepared state implies losing the solution too. SetScale drops the solution even for an
        // equal value, while the rings, shape keeping and mode setters ignore an equal one.
        bool bSolved, bPrepared;
    };
    const Row rows[] = {
        {"same scale", [](ThinPlateRegionSmoother& s) { s.SetScale(s.GetScale()); }, false, true},
        {"other scale", [](ThinPlateRegionSmoother& s) { s.SetScale(2.0f); }, false, true},
        {"smooth amount", [](ThinPlateRegionSmoother& s) { s.SetSmoothAmount(0.5f); }, false, true},
        {"same rings", [](ThinPlateRegionSmoother& s) { s.SetConstraintRings(3); }, true, true},
        {"other rings", [](ThinPlateRegionSmoother& s) { s.SetConstraintRings(2); }, false, false},
        {"same shape keeping", [](ThinPlateRegionSmoother& s) { s.SetShapeKeeping(1); }, true, true},
        {"no shape keeping", [](ThinPlateRegionSmoother& s) { s.SetShapeKeeping(0); }, false, false},
        {"same mode", [](ThinPlateRegionSmoother& s) { s.SetConstraintMode(1); }, true, true},
        {"mode 0", [](ThinPlateRegionSmoother& s) { s.SetConstraintMode(0); }, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pName);
        // Each row gets a fresh, solved smoother, so that both flags start out true and no row
        // inherits another's settings.
        ThinPlateRegionSmoother smoother;
        smoother.SetSurface(&m_Surface);
        smoother.SetRegion(CentralTriangles(*m_Surface.GetMesh()));
        smoother.GetResultMesh();
        const auto constraints = smoother.GetDeformer().GetConstraints().size();
        row.set(smoother);
        EXPECT_EQ(row.bSolved, smoother.IsSolved());
        EXPECT_EQ(row.bPrepared, smoother.IsPrepared());
        smoother.GetResultMesh();
        EXPECT_TRUE(smoother.IsSolved());
        // When the preparation survives, solving again must work with the constraints already
        // there and not add a second set.
        if (row.bPrepared) {
            EXPECT_EQ(constraints, smoother.GetDeformer().GetConstraints().size());
        }
    }
    ThinPlateRegionSmoother smoother;
    smoother.SetSurface(&m_Surface);
    smoother.SetRegion(CentralTriangles(*m_Surface.GetMesh()));
    // Before any solve the setters already reach the deformer: amount 0.25 gives detail scale 1 -
    // 0.25 = 0.75, and scale 2 gives interior weight scale 1 / 2 = 0.5.
    smoother.SetSmoothAmount(0.25f);
    EXPECT_EQ(0.75f, smoother.GetDeformer().GetDetailScale());
    smoother.SetScale(2.0f);
    EXPECT_EQ(0.5f, smoother.GetDeformer().GetInteriorWeightScale());
}

TEST_F(ThinPlateRegionSmootherTest, PrepareHoldsFreeVerticesAndBoundaryRings)
{
    for (const int nShapeKeeping : {1, 0}) {
        SCOPED_TRACE(nShapeKeeping);
        m_Smoother.SetShapeKeeping(nShapeKeeping);
        m_Smoother.Prepare();
        const ThinPlateDeformer& deformer = m_Smoother.GetDeformer();
        std::set<unsigned> boundary;
        for (const unsigned nLocal : deformer.GetROIBoundary()) boundary.insert(nLocal);
        unsigned nInterior = 0, nFixed = 0;
        for (const auto& entry : deformer.GetConstraints()) {
            const ThinPlateDeformer::Constraint& c = entry.second;
            // Boundary membership is tested first, so a boundary vertex of any type but Fixed
            // fails here. Constraints that are neither on the boundary nor Interior, such as those
            // of the inner held rings, pass uncounted.
            if (boundary.count(c.nLocalIndex) != 0) {
                EXPECT_EQ(unsigned(ThinPlateDeformer::Fixed), c.nType);
                EXPECT_EQ(50.0f, c.fWeight);
                ++nFixed;
            } else if (c.nType == ThinPlateDeformer::Interior) {
                EXPECT_EQ(1.5f, c.fWeight);
                ++nInterior;
            }
        }
        EXPECT_EQ(boundary.size(), nFixed);
        // 12 x 12 region vertices: the boundary and two more rings leave 6 x 6 free.
        EXPECT_EQ(nShapeKeeping == 1 ? 36u : 0u, nInterior);
    }
}

TEST_F(ThinPlateRegionSmootherTest, RepreparingStartsFromTheSurfaceNotFromTheResult)
{
    // Solves with three rings first, so that a smoothed result exists which the second preparation
    // could wrongly take as its input.
    m_Smoother.GetResultMesh();
    m_Smoother.SetConstraintRings(2);
    const VFTriangleMesh& result = m_Smoother.GetResultMesh();

    ThinPlateRegionSmoother fresh;
    fresh.SetSurface(&m_Surface);
    fresh.SetRegion(CentralTriangles(*m_Surface.GetMesh()));
    fresh.SetConstraintRings(2);
    const VFTriangleMesh& expected = fresh.GetResultMesh();
    // Both smoothers have the same surface and region, so equal ids name the same vertex and the
    // results can be compared directly.
    for (auto it = expected.VerticesBegin(); it != expected.VerticesEnd(); ++it) {
        EXPECT_NEAR(0.0f, (expected.GetVertexRef(*it) - result.GetVertexRef(*it)).Length(), 1e-5f) << *it;
    }
}

TEST_F(ThinPlateRegionSmootherTest, ApplyToCopiesTheSurfaceAndAppliesTheChange)
{
    const std::vector<unsigned char> original = surftest::StoredBytes(m_Surface);
    xgm::GSurface target;
    // Nothing has been solved at this point, so ApplyTo has to prepare and solve by itself; the
    // surface it copies from must keep its bytes.
    EXPECT_EQ(1, m_Smoother.ApplyTo(&target));
    EXPECT_EQ(original, surftest::StoredBytes(m_Surface));

    const VFTriangleMesh& result = m_Smoother.GetResultMesh();
    const VFTriangleMesh& mesh = *target.GetMesh();
    ASSERT_EQ(m_Surface.GetMesh()->GetMaxVertexID(), mesh.GetMaxVertexID());
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        const unsigned vRegion = m_Smoother.GetRegionMap().GetNew(vID);
        // Vertices outside the region must match the surface exactly, those inside the result
        // mesh. The comparison is exact because positions are copied, not computed again.
        const Wm4::Vector3f expected =
            vRegion == xgm::IDMap::InvalidID ? m_Surface.GetMesh()->GetVertexRef(vID) : result.GetVertexRef(vRegion);
        EXPECT_EQ(expected, mesh.GetVertexRef(vID)) << vID;
    }

    // The change records old and new values: reverting restores every byte.
    xgm::VertexChange change;
    ASSERT_TRUE(m_Smoother.MakeVertexChange(change));
    EXPECT_EQ(result.GetVertexCount(), change.GetVertexCount());
    // The change is played on a copy with the copy's own octree. The inequality after the first
    // Apply shows that it did something, without which the revert check would pass for an empty
    // change.
    xgm::GSurface copy(m_Surface);
    change.Apply(*copy.GetMesh(), true, &copy.GetOctree());
    EXPECT_NE(original, surftest::StoredBytes(copy));
    change.Apply(*copy.GetMesh(), false, &copy.GetOctree());
    EXPECT_EQ(original, surftest::StoredBytes(copy));
}

}  // namespace
