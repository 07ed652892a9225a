/*
 * Tests the map that spreads 2D coordinates outwards over a mesh from a seed frame and triangle up
 * to a distance limit. Each test sets the surface, calls Compute and reads the result back by
 * vertex. On a plane the coordinates have an exact expected value, and on a unit sphere their
 * length is compared with the great-circle distance. The remaining tests cover what stops the
 * spreading, how the covered region grows by a ring, how estimates are stored, and that a map can
 * be reused after Reset.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "SamplingTestUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshExpMap.h"

namespace {

using xgm::MeshExpMap;
using Wm4::Vector3f;

// The triangle of the mesh that contains the point (closest centroid).
unsigned NearestTriangle(const xgm::VFTriangleMesh& mesh, const Vector3f& p)
{
    // Scans all triangles and keeps the first of equally close ones. An empty mesh gives 0, so
    // callers need at least one triangle. Closeness of the centroid merely stands in for
    // containment: a point near an edge may be matched to a neighbour.
    unsigned tBest = 0;
    float fBest = FLT_MAX;
    for (auto it = mesh.BeginTriangles(); it != mesh.EndTriangles(); ++it) {
        const float d = (mesh.GetTriCentroid(*it) - p).Length();
        if (d < fBest) {
            fBest = d;
            tBest = *it;
        }
    }
    return tBest;
}

TEST(MeshExpMap, FlatMeshReproducesPlaneCoordinates)
{
    xgm::VFTriangleMesh mesh;
    samplingtest::AddPlane(mesh, 2.0f, 16);
    struct Case
    {
        Vector3f vOrigin;
        bool bPreserve;
    } cases[] = {{Vector3f(0.1f, -0.05f, 0.0f), true}, {Vector3f(0.5f, 0.5f, 0.0f), false}};
    // A flat surface has no curvature to distort the result, so the same coordinates are expected
    // with and without distance preservation.
    for (const Case& c : cases) {
        MeshExpMap map;
        map.SetSurface(&mesh);
        map.SetPreserveDistances(c.bPreserve);
        map.Reset();
        map.Compute(xgm::Frame3f(c.vOrigin), NearestTriangle(mesh, c.vOrigin), 1.0f);
        std::vector<unsigned> vVertices;
        std::vector<Wm4::Vector2f> vUVs;
        map.GetUVs(vVertices, vUVs);
        // Keeps the loop below from passing on an empty or tiny result.
        ASSERT_GT(vVertices.size(), 20u);
        for (size_t i = 0; i < vVertices.size(); ++i) {
            Vector3f p;
            mesh.GetVertex(vVertices[i], p);
            // An unrotated frame gives coordinates with both signs flipped, a half turn about the
            // origin. With the origin at (0.1, -0.05), a vertex at (0.3, 0.05) has UV (-0.2,
            // -0.1).
            EXPECT_NEAR(vUVs[i][0], -(p[0] - c.vOrigin[0]), 1e-5f);
            EXPECT_NEAR(vUVs[i][1], -(p[1] - c.vOrigin[1]), 1e-5f);
        }
    }
}

TEST(MeshExpMap, SphereDistancesFollowGeodesics)
{
    xgm::VFTriangleMesh mesh;
    samplingtest::AddSphere(mesh, Vector3f(0, 0, 0), 1.0f, 80, 120);
    // Seed near the equator, away from the poles.
    const Vector3f o(1.0f, 0.0f, 0.0f);
    const unsigned t = NearestTriangle(mesh, o);
    Vector3f v[3];
    mesh.GetTriVertices(t, v);
    // The seed is the triangle's centroid, so the frame origin lies on the flat triangle, slightly
    // inside the sphere.
    const Vector3f vSeed = (v[0] + v[1] + v[2]) * (1.0f / 3.0f);
    xgm::Frame3f frame(vSeed);
    // The frame's z axis has to follow the surface normal, which is close to +x at this seed.
    frame.AlignZAxis(Vector3f(1, 0, 0));
    MeshExpMap map;
    map.SetSurface(&mesh);
    map.Compute(frame, t, 0.5f);
    std::vector<unsigned> vVertices;
    std::vector<Wm4::Vector2f> vUVs;
    map.GetUVs(vVertices, vUVs);
    size_t nChecked = 0;
    // Normalising pushes the seed out to the unit sphere, so that the dot product below is the
    // cosine of an angle.
    Vector3f vSeedDir = vSeed;
    vSeedDir.Normalize();
    for (size_t i = 0; i < vVertices.size(); ++i) {
        Vector3f p;
        mesh.GetVertex(vVertices[i], p);
        // On a unit sphere centred at the origin, the angle between two points equals their
        // geodesic distance. The clamp is needed because rounding can take the dot product just
        // past 1, where acos returns NaN.
        const float fGeodesic = std::acos(std::max(-1.0f, std::min(1.0f, p.Dot(vSeedDir))));
        // The tolerance is relative: 0.003 at distance 0.15 and 0.01 at 0.5. Vertices closer in
        // would face a still tighter bound, and 0.5 is the limit passed to Compute.
        if (fGeodesic < 0.15f || fGeodesic > 0.5f) {
            continue;
        }
        EXPECT_NEAR(vUVs[i].Length(), fGeodesic, 0.02f * fGeodesic) << vVertices[i];
        ++nChecked;
    }
    // Guards against the distance filter skipping nearly everything.
    EXPECT_GT(nChecked, 100u);
}

TEST(MeshExpMap, UnboundedDistanceStopsAfterThreeExpansions)
{
    xgm::VFTriangleMesh mesh;
    samplingtest::AddPlane(mesh, 2.0f, 16);
    MeshExpMap map;
    map.SetSurface(&mesh);
    const Vector3f o(0.05f, 0.05f, 0.0f);
    // FLT_MAX does not mean the whole mesh: the run ends once the three corners of the seed
    // triangle have been expanded.
    map.Compute(xgm::Frame3f(o), NearestTriangle(mesh, o), FLT_MAX);
    std::vector<unsigned> vVertices;
    std::vector<Wm4::Vector2f> vUVs;
    map.GetUVs(vVertices, vUVs);
    // Three frozen seed vertices; their neighbours are left queued (not computed).
    EXPECT_EQ(vVertices.size(), 3u);
    // A tiny distance still expands the three seed vertices.
    map.Reset();
    map.Compute(xgm::Frame3f(o), NearestTriangle(mesh, o), 1e-4f);
    map.GetUVs(vVertices, vUVs);
    EXPECT_GE(vVertices.size(), 3u);
    for (unsigned vID : vVertices) {
        EXPECT_TRUE(map.IsComputed(vID));
    }
}

TEST(MeshExpMap, BackGroupBandBlocksPropagation)
{
    xgm::VFTriangleMesh mesh;
    samplingtest::AddPlane(mesh, 2.0f, 16);
    // Mark every triangle in the column band 0.2 < x < 0.6.
    for (auto it = mesh.BeginTriangles(); it != mesh.EndTriangles(); ++it) {
        const float x = mesh.GetTriCentroid(*it)[0];
        if (x > 0.2f && x < 0.6f) {
            mesh.SetTriangleSecondaryGroup(*it, 5);
        }
    }
    // The seed is left of the band, and the limit of 10 is meant to be out of play, so that the
    // marked triangles are what holds the front back. Vertices between 0.2 and 0.6 are not
    // checked, since they may lie on the edge of the band.
    MeshExpMap map;
    map.SetSurface(&mesh);
    const Vector3f o(-0.5f, 0.05f, 0.0f);
    map.Compute(xgm::Frame3f(o), NearestTriangle(mesh, o), 10.0f);
    for (auto it = mesh.BeginVertices(); it != mesh.EndVertices(); ++it) {
        Vector3f p;
        mesh.GetVertex(*it, p);
        if (p[0] > 0.6f) {
            EXPECT_FALSE(map.IsComputed(*it)) << *it;
        } else if (p[0] < 0.2f) {
            EXPECT_TRUE(map.IsComputed(*it)) << *it;
        }
    }
}

TEST(MeshExpMap, ExtendByOneRingAddsExactlyOneRing)
{
    xgm::VFTriangleMesh mesh;
    samplingtest::AddPlane(mesh, 2.0f, 20);
    MeshExpMap map;
    map.SetSurface(&mesh);
    const Vector3f o(0.02f, 0.03f, 0.0f);
    map.Compute(xgm::Frame3f(o), NearestTriangle(mesh, o), 0.5f);
    // The computed set and both rings are recorded before the extension, since ExtendByOneRing
    // changes what IsComputed reports.
    std::set<unsigned> computed;
    for (auto it = mesh.BeginVertices(); it != mesh.EndVertices(); ++it) {
        if (map.IsComputed(*it)) {
            computed.insert(*it);
        }
    }
    // Vertices one and two rings outside.
    std::set<unsigned> ring1, ring2;
    for (unsigned v : computed) {
        std::vector<unsigned> vRing;
        mesh.GetVertexOneRing(v, vRing, false);
        for (unsigned w : vRing) {
            if (!computed.count(w)) {
                ring1.insert(w);
            }
        }
    }
    // Skipping vertices already in ring1 leaves those exactly two steps out. None of them touches
    // a computed vertex, because it would then be in ring1 itself.
    for (unsigned v : ring1) {
        std::vector<unsigned> vRing;
        mesh.GetVertexOneRing(v, vRing, false);
        for (unsigned w : vRing) {
            if (!computed.count(w) && !ring1.count(w)) {
                ring2.insert(w);
            }
        }
    }
    ASSERT_FALSE(ring1.empty());
    ASSERT_FALSE(ring2.empty());
    // The value 7 is a marker: a failed lookup must return false and leave the output as it was. A
    // ring2 vertex has no computed neighbour to estimate from.
    Wm4::Vector2f uv(7.0f, 7.0f);
    EXPECT_FALSE(map.GetVertexUV(*ring2.begin(), uv, false));
    EXPECT_EQ(uv[0], 7.0f);
    map.ExtendByOneRing();
    for (unsigned v : ring1) {
        ASSERT_TRUE(map.IsComputed(v));
        // Vertices added by the extension carry a distance of exactly 1.0, a fixed value and not
        // one measured from the seed. Code that compares distances must allow for this.
        EXPECT_EQ(map.GetParticle(v)->m_dDistance, 1.0);
        Vector3f p;
        mesh.GetVertex(v, p);
        ASSERT_TRUE(map.GetVertexUV(v, uv, false));
        // The extended coordinates still follow the plane, here with a tolerance ten times wider
        // than for a flat map computed directly.
        EXPECT_NEAR(uv[0], -(p[0] - o[0]), 1e-4f);
    }
    for (unsigned v : ring2) {
        EXPECT_FALSE(map.IsComputed(v));
    }
    std::vector<unsigned> vAll, vNear;
    // Raising the second argument from 0 to 0.2 has to leave some triangles out.
    map.GetEnclosedTriangles(vAll, 0.0f);
    map.GetEnclosedTriangles(vNear, 0.2f);
    EXPECT_GT(vAll.size(), vNear.size());
}

// A per-vertex UV set receives the computed UVs and the estimates stored
// since, and nothing for the vertices the map never reached.
TEST(MeshExpMap, StoreUVsInASetCarriesComputedAndStoredUVs)
{
    xgm::VFTriangleMesh mesh;
    samplingtest::AddPlane(mesh, 2.0f, 20);
    MeshExpMap map;
    map.SetSurface(&mesh);
    const Vector3f o(0.02f, 0.03f, 0.0f);
    map.Compute(xgm::Frame3f(o), NearestTriangle(mesh, o), 0.5f);
    // Finds the first vertex that was not computed but can still be given an estimated UV. Passing
    // false only asks for the estimate, so the search does not change the map.
    unsigned vOutside = xgm::IMesh::InvalidID;
    for (auto it = mesh.BeginVertices(); it != mesh.EndVertices() && vOutside == xgm::IMesh::InvalidID; ++it) {
        Wm4::Vector2f uv;
        if (!map.IsComputed(*it) && map.GetVertexUV(*it, uv, false)) {
            vOutside = *it;
        }
    }
    ASSERT_NE(xgm::IMesh::InvalidID, vOutside);
    Wm4::Vector2f vStored;
    // Passing true stores the estimate, after which the vertex counts as computed. This has to
    // happen before StoreUVsInMap, or the set would lack it.
    ASSERT_TRUE(map.GetVertexUV(vOutside, vStored, true));

    xgm::IMesh::UVSet uvs;
    map.StoreUVsInMap(uvs);
    std::vector<unsigned> vVertices;
    std::vector<Wm4::Vector2f> vUVs;
    map.GetUVs(vVertices, vUVs);
    EXPECT_EQ(vVertices.size(), uvs.GetEntryCount());
    for (size_t i = 0; i < vVertices.size(); ++i) {
        Wm4::Vector2f uv;
        ASSERT_TRUE(uvs.GetUV(vVertices[i], uv));
        EXPECT_EQ(vUVs[i], uv);
    }
    Wm4::Vector2f uv;
    ASSERT_TRUE(uvs.GetUV(vOutside, uv));
    EXPECT_EQ(vStored, uv);
    // Checks both directions: a vertex has an entry in the set exactly when the map reports it as
    // computed.
    for (auto it = mesh.BeginVertices(); it != mesh.EndVertices(); ++it) {
        EXPECT_EQ(map.IsComputed(*it), uvs.GetUV(*it, uv)) << *it;
    }
}

TEST(MeshExpMap, ResetThenComputeMatchesAFreshMap)
{
    xgm::VFTriangleMesh mesh;
    samplingtest::AddSphere(mesh, Vector3f(0, 0, 0), 1.0f, 20, 30);
    const Vector3f o1(0, 0.9f, 0.3f), o2(0.5f, -0.5f, 0.5f);
    MeshExpMap reused, fresh;
    reused.SetSurface(&mesh);
    fresh.SetSurface(&mesh);
    // The first run, at a different place, fills the map with state that Reset must clear in full.
    // Anything left over could change the second result.
    reused.Compute(xgm::Frame3f(o1), NearestTriangle(mesh, o1), 0.6f);
    reused.Reset();
    reused.Compute(xgm::Frame3f(o2), NearestTriangle(mesh, o2), 0.6f);
    fresh.Compute(xgm::Frame3f(o2), NearestTriangle(mesh, o2), 0.6f);
    std::vector<unsigned> v1, v2;
    std::vector<Wm4::Vector2f> uv1, uv2;
    reused.GetUVs(v1, uv1);
    fresh.GetUVs(v2, uv2);
    // Vertex order and coordinates are compared exactly, without tolerance, because both maps run
    // the same computation on the same input.
    ASSERT_EQ(v1, v2);
    for (size_t i = 0; i < uv1.size(); ++i) {
        EXPECT_EQ(uv1[i], uv2[i]);
    }
}

}  // namespace
