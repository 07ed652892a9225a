// Random edit scripts recorded as undo records inside one composite change:
// undoing everything must give back the starting surface exactly (mesh record
// bytes, polygon table bytes, UV layers), redoing everything the final one,
// and further undo/redo cycles must change nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "ChangeTestUtil.h"
#include "mesh/changes/FaceGroupChange.h"
#include "mesh/changes/FlipNormalsChange.h"
#include "mesh/surface/GSurface.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/changes/MeshChangeSet.h"
#include "mesh/changes/MeshTransform.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/changes/VertexChange.h"
#include "spatial/IMeshOctree.h"

namespace {

using changetest::Snapshot;
using changetest::TakeSnapshot;

// Transform records join a composite change through the open interface.
class TransformRecord : public xgm::ISurfaceChangeRecord
{
public:
    explicit TransformRecord(const xgm::MeshTransform& transform) : m_Transform(transform) {}
    virtual ~TransformRecord() = default;

    uint64_t GetMemorySize() const override { return m_Transform.GetMemorySize(); }
    // The octree flag goes unused because MeshTransform::Apply is not given one here; bForward
    // alone chooses between redo and undo.
    void Apply(xgm::GSurface& surface, bool bForward, bool /*bUpdateOctree*/) override
    {
        m_Transform.Apply(surface, bForward);
    }
    void GetBounds(xgm::ChangeBounds& bounds) const override { bounds.SetEmpty(); }

private:
    // Held by value, so the record outlives the local transform it was made from in Script::Step.
    xgm::MeshTransform m_Transform;
};

class Script
{
public:
    explicit Script(unsigned nSeed) : m_Rng(nSeed) {}

    // The guard avoids a modulo by zero, so Pick(0) gives 0 without drawing a number.
    unsigned Pick(unsigned n) { return n == 0 ? 0 : unsigned(m_Rng() % n); }

    // Replaced regions can leave holes in the id range, so the live ids are collected first and
    // one is picked from them. The mesh must have at least one triangle, or the index below would
    // reach into an empty vector.
    unsigned RandomTriangle(const xgm::VFTriangleMesh& mesh)
    {
        std::vector<unsigned> vLive;
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            vLive.push_back(*it);
        }
        return vLive[Pick(unsigned(vLive.size()))];
    }

    // Going through a live triangle means the vertex is in use by at least one face.
    unsigned RandomVertex(const xgm::VFTriangleMesh& mesh) { return mesh.GetTriangle(RandomTriangle(mesh))[Pick(3)]; }

    // One edit, made on the surface and recorded into pChange.
    void Step(xgm::GSurface& surface, xgm::SurfaceChange& change)
    {
        xgm::VFTriangleMesh& mesh = *surface.GetMesh();
        // Whatever the case, the edit is carried out and its record appended in the same step. The
        // composite's undo depends on the records matching the edits in order.
        switch (Pick(5)) {
        case 0: {  // replace a region by a finer patch that reuses freed ids
            const Wm4::Vector3f c = mesh.GetTriCentroid(RandomTriangle(mesh));
            const float r = 0.2f + 0.1f * float(Pick(3));
            // ReplaceRegion makes the edit itself and returns the record, so no Apply follows here
            // as it does in the other cases. The box reaches 0.2, 0.3 or 0.4 to either side of the
            // centroid.
            auto pRegion = changetest::ReplaceRegion(
                surface, changetest::TrianglesNear(mesh, c.X() - r, c.Y() - r, c.X() + r, c.Y() + r));
            if (Pick(2) == 0) {
                change.AddChange(pRegion);
            } else {
                // Wrapping the record in a set about half the time sends the same kind of edit
                // through the nested path too.
                auto pSet = std::make_shared<xgm::MeshChangeSet>();
                pSet->AddChange(pRegion);
                change.AddChange(pSet);
            }
            break;
        }
        case 1: {  // move a few vertices within the plane
            auto pMoves = std::make_shared<xgm::VertexChange>();
            const Wm4::Vector3f axes[] = {Wm4::Vector3f(0, 0, 1), Wm4::Vector3f(0, 0, -1), Wm4::Vector3f(1, 0, 0)};
            for (unsigned k = 0, n = 1 + Pick(5); k < n; ++k) {
                const unsigned vID = RandomVertex(mesh);
                Wm4::Vector3f p, nrm;
                mesh.GetVertex(vID, p, &nrm);
                Wm4::Vector4f color;
                mesh.GetVertexColor(vID, color);
                // Pick(9) - 4 runs from -4 to 4, so a move is at most 4 / 64 = 0.0625 per axis.
                // The cast to int comes before the subtraction, because an unsigned 0 - 4 would
                // wrap to a huge number.
                const Wm4::Vector3f q = p + Wm4::Vector3f(float(int(Pick(9)) - 4) / 64.0f,
                                                          float(int(Pick(9)) - 4) / 64.0f, 0.0f);
                const Wm4::Vector4f newColor(float(Pick(8)) / 8.0f, 0.25f, 0.75f, 1.0f);
                pMoves->AddVertex(mesh, vID, p, nrm, color, q, axes[Pick(3)], newColor);
            }
            // The old values were read from the mesh above, before this call moves anything.
            // Passing the octree lets it follow the moved triangles.
            pMoves->Apply(mesh, true, &surface.GetOctree());
            change.AddChange(pMoves);
            break;
        }
        case 2: {  // regroup a few triangles
            std::set<unsigned> triangles;
            for (unsigned k = 0, n = 1 + Pick(6); k < n; ++k) {
                triangles.insert(RandomTriangle(mesh));
            }
            auto pGroups = std::make_shared<xgm::FaceGroupChange>();
            const int nGroup = Pick(4) == 0 ? -1 : int(Pick(40));
            pGroups->AddTriangles(mesh, triangles, nGroup);
            pGroups->Apply(mesh, true);
            change.AddChange(pGroups);
            break;
        }
        case 3: {  // flip some triangles, or the whole mesh
            auto pFlip = std::make_shared<xgm::FlipNormalsChange>();
            // One time in four no triangles are set, and the change then flips the whole mesh.
            if (Pick(4) != 0) {
                std::vector<unsigned> vTris;
                for (unsigned k = 0, n = 1 + Pick(6); k < n; ++k) {
                    vTris.push_back(RandomTriangle(mesh));
                }
                std::sort(vTris.begin(), vTris.end());
                // Random picks can repeat, so the list is sorted and made unique to name each
                // triangle once.
                vTris.erase(std::unique(vTris.begin(), vTris.end()), vTris.end());
                pFlip->SetTriangles(mesh, vTris);
            }
            pFlip->Apply(surface, true, true);
            auto pNested = std::make_shared<xgm::SurfaceChange>();
            pNested->AddChange(std::shared_ptr<xgm::ISurfaceChangeRecord>(pFlip));
            change.AddChange(pNested);
            break;
        }
        // Quarter turns, shifts in steps of 1/4 and 1/8 and a factor of 2 have exact binary
        // values, and so has the inverse factor 0.5. That keeps rounding from these constants out
        // of a comparison made byte by byte.
        default: {  // move the object: quarter turns, dyadic shifts, doubling
            xgm::XForm3d xform;
            if (Pick(2) == 0) {
                xform.SetRotation(Wm4::Matrix3<double>(0, -1, 0, 1, 0, 0, 0, 0, 1));
            }
            xform.SetCenter(Wm4::Vector3<double>(0.5, 0.75, 0.0));
            xform.SetTranslation(Wm4::Vector3<double>(0.25 * int(Pick(5)), -0.5, 0.125));
            if (Pick(3) == 0) {
                xform.SetScale(Wm4::Vector3<double>(2.0, 2.0, 2.0));
            }
            xform.SetTranslateFirst(Pick(2) == 0);
            xgm::MeshTransform transform;
            transform.Set(xform);
            transform.Apply(surface, true);
            change.AddChange(std::shared_ptr<xgm::ISurfaceChangeRecord>(std::make_shared<TransformRecord>(transform)));
            break;
        }
        }
    }

private:
    std::mt19937 m_Rng;
};

class SurfaceChangeScriptTest : public ::testing::TestWithParam<unsigned>
{
};

TEST_P(SurfaceChangeScriptTest, UndoAndRedoOfAWholeScriptAreExact)
{
    xgm::GSurface surface;
    changetest::BuildSampleSurface(surface, 8);
    ASSERT_TRUE(changetest::SurfaceIsConsistent(surface));
    const Snapshot start = TakeSnapshot(surface);

    Script script(GetParam());
    xgm::SurfaceChange change;
    for (int k = 0; k < 14; ++k) {
        script.Step(surface, change);
        // Checking after each step stops the test at the edit that broke the surface, not at the
        // end of all 14.
        ASSERT_TRUE(changetest::SurfaceIsConsistent(surface)) << "after step " << k;
    }
    const Snapshot end = TakeSnapshot(surface);
    // If the script had no net effect, an undo that did nothing would pass unnoticed.
    ASSERT_FALSE(start == end);

    // Later cycles start from a state that was itself reached by undo and redo, so anything a
    // first pass leaves behind can show up in the next one.
    for (int nCycle = 0; nCycle < 3; ++nCycle) {
        SCOPED_TRACE(nCycle);
        change.Apply(surface, false, true);
        // Mesh, polygons and layers are compared one by one so that a failure names the part that
        // differs.
        EXPECT_TRUE(start.mesh == TakeSnapshot(surface).mesh) << "mesh record differs from the start";
        EXPECT_TRUE(start.polygons == TakeSnapshot(surface).polygons) << "polygon table differs from the start";
        EXPECT_TRUE(start.layers == TakeSnapshot(surface).layers) << "UV layers differ from the start";
        EXPECT_TRUE(changetest::SurfaceIsConsistent(surface));

        change.Apply(surface, true, true);
        EXPECT_TRUE(end.mesh == TakeSnapshot(surface).mesh) << "mesh record differs from the end";
        EXPECT_TRUE(end.polygons == TakeSnapshot(surface).polygons) << "polygon table differs from the end";
        EXPECT_TRUE(end.layers == TakeSnapshot(surface).layers) << "UV layers differ from the end";
        EXPECT_TRUE(changetest::SurfaceIsConsistent(surface));
    }

    // The octree that followed every application still finds every triangle.
    xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const Wm4::Vector3f c = mesh.GetTriCentroid(*it);
        Wm4::Vector3f vNearest;
        unsigned tNearest = xgm::IMesh::InvalidID;
        ASSERT_TRUE(surface.GetOctree().FindNearestPoint(c, vNearest, tNearest));
        // The query point is the triangle's own centroid, so the nearest distance should be 0 up
        // to rounding. If the octree had lost the triangle, the answer would come from a neighbour
        // farther off. The distance is compared and not the id.
        EXPECT_LT((vNearest - c).Length(), 1e-4f) << "triangle " << *it;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, SurfaceChangeScriptTest, ::testing::Values(1u, 7u, 42u, 2024u, 99991u));

}  // namespace
