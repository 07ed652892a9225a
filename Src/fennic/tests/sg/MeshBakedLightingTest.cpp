// Baked ambient occlusion: a lone convex mesh is unoccluded everywhere, a
// floor under a sphere darkens its underside, the largest value is exactly 1,
// unused vertex ids and all-zero bakes stay 0, surfaces never added get
// nothing, and 1 and 4 workers give the same values.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Core/ToolManParallelJobManager2.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/ParallelJobs.h"
#include "sg/MeshBakedLighting.h"

namespace {

// Bakes ambient occlusion for generated meshes and compares the stored values vertex by vertex.
// The helpers turn mesh generators into shared surfaces; a test adds one or more of them to a
// store, bakes one with a pass count and a job manager, and reads the result back with the same
// surface pointer. A surface has to be added before its bake, or the bake leaves no values for it.
// Values are indexed by vertex id, so gaps in the ids have slots too.
std::shared_ptr<xgm::GSurface> MakeSurface(xgm::IMeshGenerator& generator)
{
    // No delete follows: the true passed as the surface's last argument hands the mesh over, where
    // tests with a mesh on the stack pass false.
    auto* pMesh = new xgm::VFTriangleMesh();
    generator.Generate(*pMesh);
    return std::make_shared<xgm::GSurface>(pMesh, nullptr, true);
}

std::shared_ptr<xgm::GSurface> MakeSphere()
{
    xgm::SphereGenerator sphere;
    sphere.m_nStacks = 12;
    sphere.m_nSlices = 16;
    return MakeSurface(sphere);
}

// A floor 0.2 below a unit sphere at the origin.
std::shared_ptr<xgm::GSurface> MakeFloor()
{
    xgm::PlaneGenerator plane;
    plane.m_vOrigin = Wm4::Vector3f(0.0f, 0.0f, -1.2f);
    plane.m_fHalfWidth = plane.m_fHalfHeight = 3.0f;
    plane.m_nColumns = plane.m_nRows = 6;
    return MakeSurface(plane);
}

std::shared_ptr<xgm::IParallelJobManager> Trivial()
{
    return std::make_shared<xgm::TrivialParallelJobManager>();
}

// With bTop set this finds the highest vertex instead. The comparison is strict, so the first id
// wins a tie, and vID keeps the caller's value when the mesh has no vertices. Ids are not checked
// with IsVertex, so it suits meshes without gaps.
float Lowest(const xgm::VFTriangleMesh& mesh, bool bTop, unsigned& vID)
{
    float fBest = bTop ? -1e9f : 1e9f;
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        Wm4::Vector3f p;
        mesh.GetVertex(v, p);
        if (bTop ? p.Z() > fBest : p.Z() < fBest) {
            fBest = p.Z();
            vID = v;
        }
    }
    return fBest;
}

TEST(MeshBakedLightingTest, ALoneConvexMeshIsUnoccludedAtEveryVertex)
{
    const std::shared_ptr<xgm::GSurface> pSphere = MakeSphere();
    xgm::MeshBakedLighting store;
    store.AddMesh(pSphere);
    const xgm::VFTriangleMesh& mesh = *pSphere->GetMesh();
    xgm::MeshBakedLighting::AOParameters parameters;
    parameters.fMaxDistance = 1.0f;
    // A direct call of ComputeVertexAO takes its ray directions from the parameters, so the table
    // is filled in here by hand.
    parameters.vDirections = xgm::MeshBakedLighting::MakeDirectionTable();
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        Wm4::Vector3f p, n;
        mesh.GetVertex(v, p, &n);
        ASSERT_EQ(store.ComputeVertexAO(p, n, parameters, v), 1.0f) << v;
    }
    // With every raw value already 1, the number of passes must make no difference: 0 and 4 both
    // have to give exactly 1.
    for (int nPasses : {0, 4}) {
        store.ComputeAmbientOcclusion(pSphere, nPasses, Trivial());
        const std::vector<float>& vValues = store.GetVertexValues(pSphere);
        ASSERT_EQ(vValues.size(), mesh.GetMaxVertexID());
        EXPECT_TRUE(std::all_of(vValues.begin(), vValues.end(), [](float f) { return f == 1.0f; }));
    }
}

TEST(MeshBakedLightingTest, AFloorDarkensTheUndersideAndTheLargestValueIsExactlyOne)
{
    const std::shared_ptr<xgm::GSurface> pSphere = MakeSphere();
    xgm::MeshBakedLighting store;
    store.AddMesh(pSphere);
    store.AddMesh(MakeFloor());
    store.ComputeAmbientOcclusion(pSphere, 4, Trivial());
    const std::vector<float>& vValues = store.GetVertexValues(pSphere);
    ASSERT_EQ(vValues.size(), pSphere->GetMesh()->GetMaxVertexID());
    EXPECT_EQ(*std::max_element(vValues.begin(), vValues.end()), 1.0f);
    unsigned vTop = 0, vBottom = 0;
    // The returned height is dropped; what the test needs is the id, to index the values with.
    Lowest(*pSphere->GetMesh(), true, vTop);
    Lowest(*pSphere->GetMesh(), false, vBottom);
    EXPECT_GT(vValues[vTop], 0.9f);
    EXPECT_LT(vValues[vBottom], 0.5f);
    for (float f : vValues) {
        ASSERT_TRUE(f >= 0.0f && f <= 1.0f) << f;
    }
}

TEST(MeshBakedLightingTest, UnusedIdsAndAllZeroBakesStayZero)
{
    const std::shared_ptr<xgm::GSurface> pSphere = MakeSphere();
    xgm::VFTriangleMesh& mesh = *pSphere->GetMesh();
    // The vertex appended next keeps this id inside the id range after its removal, so the value
    // array still has a slot for the gap.
    const unsigned vUnused = mesh.AppendVertex(Wm4::Vector3f(5.0f, 0.0f, 0.0f));
    mesh.AppendVertex(Wm4::Vector3f(6.0f, 0.0f, 0.0f));
    mesh.RemoveVertex(vUnused);
    ASSERT_FALSE(mesh.IsVertex(vUnused));
    xgm::MeshBakedLighting store;
    store.AddMesh(pSphere);
    store.ComputeAmbientOcclusion(pSphere, 2, Trivial());
    ASSERT_GT(store.GetVertexValues(pSphere).size(), vUnused);
    EXPECT_EQ(store.GetVertexValues(pSphere)[vUnused], 0.0f);

    // A triangle under a lid just above the rays' origins: every ray counts
    // fully, every value is 0, and none is a division by zero.
    Wm4::Vector3f vUp(0.0f, 0.0f, 1.0f);
    auto pCovered = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& covered = *pCovered->GetMesh();
    // C++ leaves open which of the three appends runs first, so the ids may differ, but each lands
    // in its own argument and the corner order holds. The check below reads all three values and
    // does not depend on the ids.
    covered.AppendTriangle(covered.AppendVertex(Wm4::Vector3f(0.0f, 0.0f, 0.0f), &vUp),
                           covered.AppendVertex(Wm4::Vector3f(10.0f, 0.0f, 0.0f), &vUp),
                           covered.AppendVertex(Wm4::Vector3f(0.0f, 10.0f, 0.0f), &vUp));
    xgm::PlaneGenerator lid;
    // The lid reaches 90 units past the farthest corner at 10, so a ray escapes only if it climbs
    // less than 3.5e-4 over that distance.
    lid.m_vOrigin = Wm4::Vector3f(0.0f, 0.0f, 3.5e-4f);
    lid.m_fHalfWidth = lid.m_fHalfHeight = 100.0f;
    lid.m_nColumns = lid.m_nRows = 1;
    xgm::MeshBakedLighting covering;
    covering.AddMesh(pCovered);
    covering.AddMesh(MakeSurface(lid));
    covering.ComputeAmbientOcclusion(pCovered, 2, Trivial());
    ASSERT_EQ(covering.GetVertexValues(pCovered).size(), 3u);
    for (float f : covering.GetVertexValues(pCovered)) {
        // A division of 0 by 0 would give NaN, which compares unequal to 0 and fails here.
        EXPECT_EQ(f, 0.0f);
    }
}

TEST(MeshBakedLightingTest, ASurfaceNeverAddedGetsNoBake)
{
    xgm::MeshBakedLighting store;
    const std::shared_ptr<xgm::GSurface> pSphere = MakeSphere();
    store.AddMesh(MakeFloor());
    store.ComputeAmbientOcclusion(pSphere, 4, Trivial());
    EXPECT_TRUE(store.GetVertexValues(pSphere).empty());
}

TEST(MeshBakedLightingTest, OneAndFourWorkersGiveIdenticalValues)
{
    const std::shared_ptr<xgm::GSurface> pSphere = MakeSphere();
    std::vector<std::vector<float>> vResults;
    for (int nThreads : {1, 4}) {
        xgm::MeshBakedLighting store;
        store.AddMesh(pSphere);
        store.AddMesh(MakeFloor());
        store.ComputeAmbientOcclusion(pSphere, 4, std::make_shared<fc::ToolManParallelJobManager2>(nThreads));
        // The values are copied out because the store ends with this pass of the loop. A new store
        // for each worker count also keeps an earlier bake from being read again.
        vResults.push_back(store.GetVertexValues(pSphere));
    }
    xgm::MeshBakedLighting store;
    store.AddMesh(pSphere);
    store.AddMesh(MakeFloor());
    store.ComputeAmbientOcclusion(pSphere, 4, Trivial());
    vResults.push_back(store.GetVertexValues(pSphere));
    // Exact float equality, with no tolerance: the result may not depend on how the vertices are
    // split among workers. Index 0 is one worker, 1 is four, 2 the trivial manager.
    EXPECT_EQ(vResults[0], vResults[1]);
    EXPECT_EQ(vResults[0], vResults[2]);
}

}  // namespace
