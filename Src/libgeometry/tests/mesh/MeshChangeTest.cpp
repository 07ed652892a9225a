// Region replacement records: exact ids on undo and redo, border vertices,
// bounds, UV layers, the next group id, memory accounting and the
// change-tracker path.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "ChangeTestUtil.h"
#include "base/BitSet.h"
#include "mesh/surface/GSurface.h"
#include "mesh/core/IDMap.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsSubMesh.h"
#include "platform/DebugOutput.h"

namespace {

using changetest::MeshBytes;
using changetest::TakeSnapshot;
using xgm::IMesh;

// Compares x and y alone and leaves z out. Exact float equality works because the expected corners
// are multiples of 0.25, which floats hold without rounding.
bool SameBox(const Wm4::AxisAlignedBox3f& a, float x0, float y0, float x1, float y1)
{
    return a.Min[0] == x0 && a.Min[1] == y0 && a.Max[0] == x1 && a.Max[1] == y1;
}

// Everything every live vertex of every layer holds: UV, normal, colour and
// auxiliary values, by layer and vertex id.
std::vector<std::map<unsigned, std::vector<float>>> LayerVertexValues(xgm::GSurface& surface)
{
    // One map per layer, with twelve floats per live vertex. Keying by vertex id means a vertex
    // that returns with the right values but under another id still compares unequal, and each
    // map's size is that layer's live vertex count.
    std::vector<std::map<unsigned, std::vector<float>>> vLayers;
    for (unsigned k = 0; k < surface.GetUVLayerCount(); ++k) {
        const xgm::UVLayerMesh& layer = *surface.GetUVLayer(k, false);
        std::map<unsigned, std::vector<float>> values;
        for (auto it = layer.VerticesBegin(); it != layer.VerticesEnd(); ++it) {
            Wm4::Vector3f p, n;
            Wm4::Vector4f c;
            layer.GetVertex(*it, p, &n);
            layer.GetVertexColor(*it, c);
            const Wm4::Vector2f& a = layer.GetVertexAux(*it);
            values[*it] = {p[0], p[1], p[2], n[0], n[1], n[2], c[0], c[1], c[2], c[3], a[0], a[1]};
        }
        vLayers.push_back(values);
    }
    return vLayers;
}

// A 4 x 4 grid surface (vertex (i, j) at id 5 j + i, position (i, j) / 4)
// without layers.
class MeshChangeTest : public ::testing::Test
{
protected:
    // googletest builds a new fixture object for each test, so edits to the surface never carry
    // over from one test to the next.
    void SetUp() override { changetest::BuildSampleSurface(m_Surface, 4); }

    xgm::VFTriangleMesh& Mesh() { return *m_Surface.GetMesh(); }

    // The two triangles of grid cell (i, j).
    static std::vector<unsigned> Cell(unsigned i, unsigned j) { return {2 * (4 * j + i), 2 * (4 * j + i) + 1}; }

    xgm::GSurface m_Surface;
};

// A change with a removed part but no added part: forward is a plain deletion, backward is a plain
// reinsertion.
TEST_F(MeshChangeTest, PureDeletionRemovesOnlyUnsharedVerticesAndComesBackExactly)
{
    // Cells (1, 1), (2, 1), (1, 2), (2, 2): vertex (2, 2) = id 12 is used by
    // these triangles only; (1, 1) = id 6 is shared with the rest.
    std::vector<unsigned> vRegion;
    // Gives triangles 10 to 13 for row j = 1 and 18 to 21 for row j = 2; for example cell (1, 1)
    // starts at 2 * (4 * 1 + 1) = 10.
    for (unsigned j : {1u, 2u}) {
        for (unsigned i : {1u, 2u}) {
            for (unsigned t : Cell(i, j)) {
                vRegion.push_back(t);
            }
        }
    }
    // Taken before the record is made and applied, as the reference that the undone mesh must
    // match byte for byte.
    const auto start = MeshBytes(Mesh());
    xgm::MeshChange change;
    change.SetRemovedTriangles(Mesh(), vRegion, nullptr);

    change.Apply(m_Surface, true, false, false);
    for (unsigned t : vRegion) {
        EXPECT_FALSE(Mesh().IsTriangle(t)) << t;
    }
    // Vertex 12 loses its last triangle and must go too, while vertex 6 is still held by triangles
    // outside the region, such as those of cell (0, 0).
    EXPECT_FALSE(Mesh().IsVertex(12));
    EXPECT_TRUE(Mesh().IsVertex(6));

    // The border vertex drifts meanwhile: backward writes its recorded values.
    Mesh().SetVertex(6, Wm4::Vector3f(9.0f, 9.0f, 9.0f));
    // Position and colour are both spoiled on a vertex that stayed alive, so undo cannot get by
    // with re-creating the missing vertices: it must also overwrite the surviving border ones, or
    // the byte comparison below fails.
    Mesh().SetVertexColor(6, Wm4::Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    change.Apply(m_Surface, false, false, false);
    EXPECT_TRUE(MeshBytes(Mesh()) == start);
}

TEST_F(MeshChangeTest, ReplacementReusingFreedIdsUndoesAndRedoesExactly)
{
    // The state before the edit has to be captured here, because ReplaceRegion below changes the
    // surface itself as well as returning the record.
    const changetest::Snapshot start = TakeSnapshot(m_Surface);
    std::vector<unsigned> vRegion = Cell(1, 1);
    for (unsigned t : Cell(2, 1)) {
        vRegion.push_back(t);
    }
    std::shared_ptr<xgm::MeshChange> pChange = changetest::ReplaceRegion(m_Surface, vRegion);
    // The edit is already in place at this point, so this is the state each redo must reach, and
    // the first Apply in the loop goes backward.
    const changetest::Snapshot end = TakeSnapshot(m_Surface);

    // The patch took the freed triangle ids (most recently freed first).
    const std::vector<unsigned>& vAdded = pChange->GetAddedSubMesh().m_vTriangleIDs;
    // Tests membership and not position, since the order in which freed ids are handed out again
    // differs from the order of the region.
    for (unsigned t : vRegion) {
        EXPECT_NE(std::find(vAdded.begin(), vAdded.end(), t), vAdded.end()) << t;
    }

    // Each undo starts from the result of the previous redo. Repeating the pair shows that
    // applying the record does not use it up and that no small difference builds up between
    // cycles.
    for (int nCycle = 0; nCycle < 3; ++nCycle) {
        pChange->Apply(m_Surface, false, true, true);
        EXPECT_TRUE(TakeSnapshot(m_Surface) == start) << "undo " << nCycle;
        EXPECT_TRUE(changetest::SurfaceIsConsistent(m_Surface));
        pChange->Apply(m_Surface, true, true, true);
        EXPECT_TRUE(TakeSnapshot(m_Surface) == end) << "redo " << nCycle;
        EXPECT_TRUE(changetest::SurfaceIsConsistent(m_Surface));
    }
}

TEST_F(MeshChangeTest, BoundsCoverTheRemovedAndTheInsertedTriangles)
{
    xgm::MeshChange change;
    // Sized by the triangle id bound and not the triangle count, so that any id in the mesh has a
    // bit even when the id range has gaps.
    xgm::BitSet region(Mesh().GetMaxTriangleID());
    for (unsigned t : Cell(0, 0)) {
        region.Set(t);
    }
    // Uses the overload that takes the region as a bit set; the other tests pass a list of ids.
    change.SetRemovedTriangles(Mesh(), region, nullptr);
    xgm::ChangeBounds bounds;
    change.GetBounds(bounds);
    EXPECT_TRUE(SameBox(bounds.RemovedBox, 0.0f, 0.0f, 0.25f, 0.25f));
    // No added part has been set, so there is nothing to bound and this box must stay empty.
    EXPECT_TRUE(xgm::IsEmptyChangeBox(bounds.ChangedBox));

    // Forward then backward with a bounds pair: (taken out, put in).
    std::shared_ptr<xgm::MeshChange> pChange = changetest::ReplaceRegion(m_Surface, Cell(3, 3));
    // Going backward swaps the roles: the patch is what is taken out, and the original triangles
    // of cell (3, 3) are what is put in. The same bounds object held the box of cell (0, 0)
    // before, so a minimum of 0.75 also shows that old contents are replaced and not merged.
    pChange->Apply(m_Surface, false, false, false, &bounds);
    EXPECT_TRUE(SameBox(bounds.RemovedBox, 0.75f, 0.75f, 1.0f, 1.0f));
    EXPECT_TRUE(SameBox(bounds.ChangedBox, 0.75f, 0.75f, 1.0f, 1.0f));
    pChange->Apply(m_Surface, true, false, false, &bounds);
    EXPECT_TRUE(SameBox(bounds.RemovedBox, 0.75f, 0.75f, 1.0f, 1.0f));
    EXPECT_FALSE(xgm::IsEmptyChangeBox(bounds.ChangedBox));
}

TEST_F(MeshChangeTest, LayerZeroPartIsReplayedOnEveryLayer)
{
    // Two identical layers: a part captured from layer 0 alone serves both.
    xgm::UVLayerMesh& layer0 = *m_Surface.GetUVLayer(0, false);
    xgm::UVLayerMesh& layer1 = *m_Surface.GetUVLayer(1, false);
    // After the assignment both layers have the same triangles and UV vertex ids, which is what
    // lets one recorded part fit both. The base mesh is then set explicitly, so layer 1 is tied to
    // this surface's mesh whatever the assignment carried over.
    layer1 = layer0;
    layer1.SetBaseMesh(&Mesh());
    // One signature is enough as the reference for both layers, because they are identical here.
    const auto signature = changetest::LayerSignature(layer0);

    xgm::MeshChange change;
    change.SetRemovedTriangles(Mesh(), Cell(1, 1), nullptr);
    // The form without a layer index records layer 0's part. Layer 1 gets none of its own and must
    // fall back to this one in both directions.
    change.SetRemovedUVTriangles(layer0, Cell(1, 1));
    change.Apply(m_Surface, true, false, false);
    for (unsigned t : Cell(1, 1)) {
        EXPECT_FALSE(layer0.IsTriangle(t));
        EXPECT_FALSE(layer1.IsTriangle(t));
    }
    change.Apply(m_Surface, false, false, false);
    EXPECT_EQ(changetest::LayerSignature(layer0), signature);
    EXPECT_EQ(changetest::LayerSignature(layer1), signature);
}

TEST_F(MeshChangeTest, LayersWithOtherSeamsComeBackFromTheirOwnParts)
{
    // The sample layers differ in seams and numbering.
    const changetest::Snapshot start = TakeSnapshot(m_Surface);
    // Guards the test's premise: if the two layers were equal, replaying layer 0's part on layer 1
    // would also pass, and the test would prove nothing.
    ASSERT_NE(start.layers[0], start.layers[1]);
    xgm::MeshChange change;
    change.SetRemovedTriangles(Mesh(), Cell(1, 2), m_Surface.GetPolygons());
    // Takes no triangle list, so the removed triangles have to be set first, and it must run
    // before the forward Apply, while the layers still hold the region.
    change.CaptureUVLayer(m_Surface);
    change.Apply(m_Surface, true, false, true);
    change.Apply(m_Surface, false, false, true);
    EXPECT_TRUE(TakeSnapshot(m_Surface) == start);
}

// Runs several ways of recording UV parts and checks, for layer indices 0 to 3, whether a lookup
// gives the layer's own part or falls back to layer 0's. Nothing is applied, so the surface stays
// the same for all the cases.
TEST_F(MeshChangeTest, EachLayerReplaysItsOwnPartOrLayerZeros)
{
    using Capture = std::function<void(xgm::MeshChange&, xgm::GSurface&)>;
    struct Case
    {
        const char* sName;
        // Records UV parts into a change whose removed mesh triangles are already set; the loop
        // below calls it in that order.
        Capture capture;
        // Per layer 0..3: does it replay a removed (added) part of its own?
        std::vector<bool> vOwnRemoved;
        // Kept apart from the removed flags because the two sides are independent: a layer may
        // have its own removed part and still use layer 0's added part, as layer 1 does in the
        // second and third cases.
        std::vector<bool> vOwnAdded;
    };
    const std::vector<unsigned> vRegion = Cell(1, 1);
    auto layer = [](xgm::GSurface& surface, unsigned k) -> const xgm::UVLayerMesh& {
        return *surface.GetUVLayer(k, false);
    };
    const Case cases[] = {
        {"layer 0's part only",
         [&](xgm::MeshChange& c, xgm::GSurface& s) { c.SetRemovedUVTriangles(layer(s, 0), vRegion); },
         {true, false, false, false},
         {true, false, false, false}},
        {"capturing the surface's layers", [&](xgm::MeshChange& c, xgm::GSurface& s) { c.CaptureUVLayer(s); },
         {true, true, false, false},
         {true, false, false, false}},
        {"parts for layers 1 and 3",
         [&](xgm::MeshChange& c, xgm::GSurface& s) {
             c.SetRemovedUVTriangles(1, layer(s, 1), vRegion);
             // An empty part still counts as layer 3's own, so the expected removed flag for layer
             // 3 is true. Layer 2, which is given nothing, keeps falling back to layer 0 although
             // a higher layer has a part.
             c.SetRemovedUVPart(3, xgm::VFTriangleMesh(), xgm::IDMap(), xgm::IDMap());
             // The layer index in the change and the layer the triangles are read from are
             // separate arguments: layer 1's triangles are stored here as the added part of layer
             // 3.
             c.SetAddedUVTriangles(3, layer(s, 1));
         },
         {true, true, false, true},
         {true, false, false, true}},
        {"a later layer-0 form drops the other layers' parts",
         [&](xgm::MeshChange& c, xgm::GSurface& s) {
             c.SetRemovedUVTriangles(1, layer(s, 1), vRegion);
             c.SetAddedUVTriangles(1, layer(s, 1));
             // The order of calls is the point of this case: layer 1 has both of its parts by now,
             // and the forms without an index must discard them, leaving layers 1 to 3 on layer
             // 0's parts.
             c.SetRemovedUVTriangles(layer(s, 0), vRegion);
             c.SetAddedUVTriangles(layer(s, 0));
         },
         {true, false, false, false},
         {true, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sName);
        xgm::MeshChange change;
        change.SetRemovedTriangles(Mesh(), vRegion, nullptr);
        c.capture(change, m_Surface);
        EXPECT_TRUE(change.HasSubMeshUV());
        for (unsigned k = 0; k < 4; ++k) {
            // Fallback shows up as identity: a layer without its own part returns the very object
            // that the call without an index returns. For k = 0 the addresses are equal by nature,
            // so layer 0 is counted as having its own.
            const bool bOwnRemoved = k == 0 || &change.GetRemovedSubMeshUV(k) != &change.GetRemovedSubMeshUV();
            const bool bOwnAdded = k == 0 || &change.GetAddedSubMeshUV(k) != &change.GetAddedSubMeshUV();
            EXPECT_EQ(bOwnRemoved, c.vOwnRemoved[k]) << "layer " << k;
            EXPECT_EQ(bOwnAdded, c.vOwnAdded[k]) << "layer " << k;
        }
    }
}

TEST_F(MeshChangeTest, ALayerWithAnEmptyPartOfItsOwnIsLeftAlone)
{
    // Layer 1 lacks UVs on the region as far as this change knows: it must not
    // replay layer 0's triangles (whose UV vertex ids mean nothing there).
    const changetest::Snapshot start = TakeSnapshot(m_Surface);
    xgm::MeshChange change;
    change.SetRemovedTriangles(Mesh(), Cell(2, 1), nullptr);
    change.SetRemovedUVTriangles(0, *m_Surface.GetUVLayer(0, false), Cell(2, 1));
    // An empty part differs from no part at all. With none, layer 1 would fall back to layer 0's
    // triangles; with an empty one, there is nothing to replay on it.
    change.SetRemovedUVPart(1, xgm::UVLayerMesh(), xgm::IDMap(), xgm::IDMap());
    change.Apply(m_Surface, true, false, false);
    for (unsigned t : Cell(2, 1)) {
        EXPECT_FALSE(m_Surface.GetUVLayer(0, false)->IsTriangle(t));
        // The mesh has lost triangles 12 and 13 here, yet layer 1 still holds them. The undo below
        // brings the mesh back in line with the layer.
        EXPECT_TRUE(m_Surface.GetUVLayer(1, false)->IsTriangle(t));
    }
    change.Apply(m_Surface, false, false, false);
    EXPECT_TRUE(TakeSnapshot(m_Surface) == start);
}

TEST_F(MeshChangeTest, RecreatedUVVerticesComeBackWithEverythingTheyHeld)
{
    // Every layer vertex gets a normal, colour and auxiliary pair of its own.
    for (unsigned k = 0; k < m_Surface.GetUVLayerCount(); ++k) {
        xgm::UVLayerMesh& layer = *m_Surface.GetUVLayer(k, false);
        for (auto it = layer.VerticesBegin(); it != layer.VerticesEnd(); ++it) {
            // Deriving the values from the vertex id, and some from the layer index too, makes a
            // vertex restored from the wrong slot or the wrong layer visible.
            const float f = static_cast<float>(*it);
            const Wm4::Vector3f normal(0.0f, 0.6f, 0.8f - 0.01f * f);
            // Passes the vertex's own position back in, so the UV stays as it was and only the
            // normal changes.
            layer.SetVertex(*it, layer.GetVertexRef(*it), &normal);
            layer.SetVertexColor(*it, Wm4::Vector4f(f / 64.0f, float(k), 0.25f, 0.5f));
            layer.SetVertexAux(*it, Wm4::Vector2f(f, -float(k)));
        }
    }
    // Cells (0..1, 0..1): some of their UV vertices are theirs alone, others
    // are shared with the rest of the layer.
    const std::vector<unsigned> vRegion = changetest::TrianglesNear(Mesh(), 0.0f, 0.0f, 0.5f, 0.5f);
    // Two by two cells of two triangles each. A different count would mean the query picked
    // another region than the one described above.
    ASSERT_EQ(vRegion.size(), 8u);
    struct Case
    {
        const char* sName;
        bool bAsAddedPart;  // the region as the part the edit put in, not the one it took out
    };
    // Both cases run on the same surface, so the second starts from what the first put back; the
    // reference state is read again at the top of each pass.
    for (const Case& c : {Case{"removed part", false}, Case{"added part", true}}) {
        SCOPED_TRACE(c.sName);
        const changetest::Snapshot start = TakeSnapshot(m_Surface);
        const auto values = LayerVertexValues(m_Surface);
        xgm::MeshChange change;
        if (c.bAsAddedPart) {
            xgm::VFTriangleMesh part;
            xgm::IDMap vertexMap(xgm::IDMap::Sparse), triangleMap(xgm::IDMap::Sparse);
            // Copies the region out of the mesh while leaving it in place, which makes the present
            // surface look like the result of an edit that inserted these triangles.
            MeshUtils::GetSubMesh(Mesh(), part, vRegion, &vertexMap, &triangleMap, false);
            // GetSubMesh fills the maps from surface id to part id, while SetAddedPart takes them
            // from part id to surface id, so both are turned round first.
            vertexMap.Invert();
            triangleMap.Invert();
            // An empty removed list makes the added part the whole change, so undo takes the
            // region out and redo puts it back.
            change.SetRemovedTriangles(Mesh(), std::vector<unsigned>(), nullptr);
            change.SetAddedPart(part, Mesh(), vertexMap, triangleMap);
            change.CaptureAddedUVLayer(m_Surface);
        } else {
            change.SetRemovedTriangles(Mesh(), vRegion, nullptr);
            change.CaptureUVLayer(m_Surface);
        }
        // Take the region out, then put it back.
        change.Apply(m_Surface, c.bAsAddedPart ? false : true, false, false);
        // Fewer vertices in each layer proves that some were really deleted. Otherwise the step
        // back could succeed by reusing live vertices, and re-creating them would go untested.
        for (unsigned k = 0; k < m_Surface.GetUVLayerCount(); ++k) {
            EXPECT_LT(m_Surface.GetUVLayer(k, false)->GetVertexCount(), values[k].size()) << "layer " << k;
        }
        // The direction is the reverse of the first step: a removed part returns on backward, an
        // added part on forward.
        change.Apply(m_Surface, c.bAsAddedPart ? true : false, false, false);
        EXPECT_TRUE(TakeSnapshot(m_Surface) == start);
        EXPECT_TRUE(LayerVertexValues(m_Surface) == values);
    }
}

TEST_F(MeshChangeTest, CapturingTheLayersTwiceIsReported)
{
    xgm::MeshChange change;
    change.SetRemovedTriangles(Mesh(), Cell(0, 0), nullptr);
    // Starts listening before the first capture, so that the silence of the first call is tested
    // as well as the message of the second.
    xgm::DebugOutputCapture capture;
    change.CaptureUVLayer(m_Surface);
    EXPECT_EQ(capture.Text().find("m_bHasSubMeshUV"), std::string::npos);
    change.CaptureUVLayer(m_Surface);
    EXPECT_NE(capture.Text().find("! m_bHasSubMeshUV"), std::string::npos);
    // The repeated call is reported but does not cost the change its UV part.
    EXPECT_TRUE(change.HasSubMeshUV());
}

TEST_F(MeshChangeTest, ApplyUVLayersNeedsAPartAndALayer)
{
    struct Case
    {
        const char* sName;
        bool bCapture;
        bool bLayers;
        bool bExpected;
    };
    const Case cases[] = {
        {"no UV part", false, true, false},
        {"no layers", true, false, false},
        {"part and layers", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sName);
        xgm::GSurface surface;
        changetest::BuildSampleSurface(surface, 2);
        xgm::GSurface bare;
        // Copies the mesh alone into the second surface, which gives a target with the same
        // triangles but no UV layers.
        bare.GetMesh()->Copy(*surface.GetMesh(), false);
        xgm::MeshChange change;
        change.SetRemovedTriangles(*surface.GetMesh(), std::vector<unsigned>{0, 1}, nullptr);
        if (c.bCapture) {
            change.CaptureUVLayer(surface);
        }
        xgm::GSurface& target = c.bLayers ? surface : bare;
        const changetest::Snapshot before = TakeSnapshot(target);
        // The return value tells whether there was anything to do: it needs both a recorded UV
        // part and a layer on the target. When it is false, the target must be left exactly as it
        // was.
        EXPECT_EQ(change.ApplyUVLayers(target, true), c.bExpected);
        if (!c.bExpected) {
            EXPECT_TRUE(TakeSnapshot(target) == before);
        } else {
            EXPECT_FALSE(target.GetUVLayer(0, false)->IsTriangle(0));
            // Backward on the layers alone must undo the forward call, as the comparison with the
            // earlier snapshot confirms.
            EXPECT_TRUE(change.ApplyUVLayers(target, false));
            EXPECT_TRUE(TakeSnapshot(target) == before);
        }
    }
}

TEST_F(MeshChangeTest, ReinsertedGroupsRaiseTheNextGroupId)
{
    struct Case
    {
        unsigned nGroup;
        unsigned nExpectedNext;  // 0: unchanged
    };
    // Group 77 must push the counter past itself to 78, so that a later new group cannot collide
    // with the reinserted one. InvalidID is not a usable group number and must leave the counter
    // alone.
    const Case cases[] = {{77, 78}, {IMesh::InvalidID, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nGroup);
        // A one-triangle part whose surface ids are free in the mesh.
        xgm::VFTriangleMesh part;
        const unsigned a = part.AppendVertex(Wm4::Vector3f(5, 5, 0));
        const unsigned b = part.AppendVertex(Wm4::Vector3f(6, 5, 0));
        const unsigned d = part.AppendVertex(Wm4::Vector3f(5, 6, 0));
        const unsigned t = part.AppendTriangle(a, b, d);
        part.SetTriangleGroup(t, c.nGroup);
        part.SetTriangleSecondaryGroup(t, 9);
        // The part is aimed at the last three vertex slots and the last triangle slot inside the
        // current id bounds. The assertions below check that the starting slots are free.
        const unsigned vBase = Mesh().GetMaxVertexID() - 3;
        const unsigned tBase = Mesh().GetMaxTriangleID() - 1;
        ASSERT_FALSE(Mesh().IsVertex(vBase));
        ASSERT_FALSE(Mesh().IsTriangle(tBase));
        xgm::IDMap vertexMap(xgm::IDMap::Sparse), triangleMap(xgm::IDMap::Sparse);
        // The maps run from surface id to part id, the direction SetRemovedPart takes: vBase + k
        // leads to part vertex k, and tBase to part triangle 0.
        vertexMap.Initialize(Mesh().GetMaxVertexID(), 3);
        triangleMap.Initialize(Mesh().GetMaxTriangleID(), 1);
        for (unsigned k = 0; k < 3; ++k) {
            vertexMap.SetMapping(vBase + k, k);
        }
        triangleMap.SetMapping(tBase, 0);

        // A fresh surface from the same builder and size, so the ids worked out on the fixture's
        // mesh hold here too, and the counter raised by the first case cannot affect the second.
        xgm::GSurface surface;
        changetest::BuildSampleSurface(surface, 4);
        const unsigned nNextBefore = surface.GetMesh()->GetNextGroupID();
        xgm::MeshChange change;
        change.SetRemovedPart(*surface.GetMesh(), part, vertexMap, triangleMap, nullptr);
        // Only the backward step is applied: the removed part was never in this mesh, so undo
        // simply inserts it at the chosen ids.
        change.Apply(surface, false, false, false);
        ASSERT_TRUE(surface.GetMesh()->IsTriangle(tBase));
        EXPECT_EQ(surface.GetMesh()->GetTriangleGroup(tBase), c.nGroup);
        EXPECT_EQ(surface.GetMesh()->GetTriangleSecondaryGroup(tBase), 9u);
        EXPECT_EQ(surface.GetMesh()->GetNextGroupID(), c.nExpectedNext ? c.nExpectedNext : nNextBefore);
    }
}

TEST_F(MeshChangeTest, MemorySizeCountsPackedEntriesAndIds)
{
    xgm::MeshChange change;
    const uint64_t nEmptyMesh = xgm::VFTriangleMesh().GetMemoryUsage();
    // An empty change still owns two empty meshes, one for the removed part and one for the added
    // part, and each counts with its own base size.
    EXPECT_EQ(change.GetMemorySize(), sizeof(xgm::MeshChange) + 2 * nEmptyMesh);

    change.SetRemovedTriangles(Mesh(), Cell(1, 1), nullptr);
    const xgm::MeshChange::SubMeshPart& part = change.GetRemovedSubMesh();
    // SetRemovedTriangles packs the part at once, without a separate call to PackRemovedPart.
    ASSERT_TRUE(part.m_bPacked);
    const uint64_t nV = part.m_vVertexIDs.size();
    const uint64_t nT = part.m_vTriangleIDs.size();
    // The two triangles of a cell share its diagonal, so they have four distinct vertices and not
    // six.
    EXPECT_EQ(nV, 4u);
    EXPECT_EQ(nT, 2u);
    // 40 bytes per vertex entry (position, normal, colour) plus 12 for the
    // auxiliary pair and flag word that make re-created vertices exact, 20 per
    // triangle entry, 4 per stored id.
    EXPECT_EQ(part.m_Packed.GetMemorySize(), nV * (40 + 12) + nT * 20);
    // With 4 vertices and 2 triangles the packed data takes 4 * 52 + 2 * 20 = 248 bytes and the
    // ids 4 * 6 = 24. One empty mesh is left in the sum, for the added part; the packed removed
    // part no longer counts one.
    EXPECT_EQ(change.GetMemorySize(), sizeof(xgm::MeshChange) + nV * 52 + nT * 20 + 4 * (nV + nT) + nEmptyMesh);
}

TEST_F(MeshChangeTest, TrackerFilledPartIsPackedAndApplies)
{
    const auto start = MeshBytes(Mesh());
    xgm::MeshChange change;
    xgm::VFTriangleMesh* pPart = nullptr;
    std::vector<unsigned>* pTriangles = nullptr;
    std::vector<unsigned>* pVertices = nullptr;
    // Hands out pointers to the change's own staging mesh and id lists, so the caller fills them
    // in place and must not delete them.
    change.GetRemovedPart(pPart, pTriangles, pVertices);
    ASSERT_NE(pPart, nullptr);
    // What a tracker does: copy the triangles into the staging mesh with ids.
    xgm::IDMap vertexMap(xgm::IDMap::Sparse), triangleMap(xgm::IDMap::Sparse);
    MeshUtils::GetSubMesh(Mesh(), *pPart, Cell(2, 2), &vertexMap, &triangleMap, false);
    // The list is indexed by the part's vertex id and holds the surface id, so its length is the
    // part's id bound and not its vertex count. The triangle list below follows the same rule.
    pVertices->assign(pPart->GetMaxVertexID(), IMesh::InvalidID);
    for (unsigned v = 0; v < pPart->GetMaxVertexID(); ++v) {
        (*pVertices)[v] = vertexMap.GetOld(v);
    }
    pTriangles->assign(pPart->GetMaxTriangleID(), IMesh::InvalidID);
    for (unsigned t = 0; t < pPart->GetMaxTriangleID(); ++t) {
        (*pTriangles)[t] = triangleMap.GetOld(t);
    }
    // Measured while the staging mesh is still full, as the figure that packing has to get below.
    const uint64_t nUnpacked = change.GetMemorySize();
    change.PackRemovedPart();
    // Packing moves the contents out and leaves the staging mesh empty, so anything that needs its
    // triangles must read them before this call.
    EXPECT_EQ(pPart->GetVertexCount(), 0u);
    EXPECT_LT(change.GetMemorySize(), nUnpacked);

    change.Apply(m_Surface, true, false, false);
    EXPECT_FALSE(Mesh().IsTriangle(Cell(2, 2)[0]));
    change.Apply(m_Surface, false, false, false);
    EXPECT_TRUE(MeshBytes(Mesh()) == start);
}

TEST_F(MeshChangeTest, AnOpenInsertBracketIsClosedForTheApplicationAndReopened)
{
    const auto start = MeshBytes(Mesh());
    xgm::MeshChange change;
    change.SetRemovedTriangles(Mesh(), Cell(1, 1), nullptr);
    change.Apply(m_Surface, true, false, false);

    xgm::DebugOutputCapture capture;
    // Leaves the mesh in the middle of a bulk insertion, a state in which Apply has to insert
    // vertices of its own.
    Mesh().BeginMultipleVertexInsert();
    change.Apply(m_Surface, false, false, false);
    // The caller's bracket must still be open afterwards, so that its own closing call below has a
    // match.
    EXPECT_TRUE(Mesh().IsInMultipleVertexInsert());
    EXPECT_NE(capture.Text().find("IsInMultipleVertexInsert"), std::string::npos);
    Mesh().EndMultipleVertexInsert();
    EXPECT_TRUE(MeshBytes(Mesh()) == start);
}

TEST_F(MeshChangeTest, EmptyChangeChangesNothing)
{
    const changetest::Snapshot start = TakeSnapshot(m_Surface);
    xgm::MeshChange change;
    xgm::ChangeBounds bounds;
    // Neither part is set, so both directions must do nothing, and the bounds must come back as
    // empty boxes and not as a box around some default point.
    for (bool bForward : {true, false}) {
        change.Apply(m_Surface, bForward, true, true, &bounds);
        EXPECT_TRUE(TakeSnapshot(m_Surface) == start);
        EXPECT_TRUE(xgm::IsEmptyChangeBox(bounds.RemovedBox));
        EXPECT_TRUE(xgm::IsEmptyChangeBox(bounds.ChangedBox));
    }
}

TEST_F(MeshChangeTest, ApplyingClearsTheStaleBVTree)
{
    Wm4::Vector3f vNearest;
    unsigned tNearest;
    ASSERT_TRUE(m_Surface.GetBVTree().FindNearestPoint(Wm4::Vector3f(0.1f, 0.1f, 0.0f), vNearest, tNearest));
    // Makes sure the query really built a tree; without this, the check for an empty tree after
    // Apply would pass even if nothing had been cleared.
    ASSERT_FALSE(m_Surface.GetBVTree().IsEmpty());
    xgm::MeshChange change;
    change.SetRemovedTriangles(Mesh(), Cell(0, 0), nullptr);
    change.Apply(m_Surface, true, false, false);
    EXPECT_TRUE(m_Surface.GetBVTree().IsEmpty());
    // The point lies inside the deleted cell, so a stale tree could answer with triangle 0 or 1.
    // The query has to work from a new tree and return a triangle that is still alive.
    ASSERT_TRUE(m_Surface.GetBVTree().FindNearestPoint(Wm4::Vector3f(0.1f, 0.1f, 0.0f), vNearest, tNearest));
    EXPECT_TRUE(Mesh().IsTriangle(tNearest));
}

// A coarse CAD box (12 triangles) reduced as a whole down to two triangles
// back to back on the same three vertices, the way a reducer can leave a
// closed shell: undo brings the box back, and redo both triangles of the
// pillow, not only the first.
TEST(MeshChangePillowTest, AnEditThatLeftTwoTrianglesOnTheSameVerticesRedoesBoth)
{
    xgm::GSurface surface;
    xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    unsigned v[8];
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the corner: bit 0 sets x, bit 1 sets y and bit 2 sets z, so i = 5
        // gives (2, 0, 0.5).
        v[i] = mesh.AppendVertex(Wm4::Vector3f((i & 1) ? 2.0f : 0.0f, (i & 2) ? 1.0f : 0.0f, (i & 4) ? 0.5f : 0.0f));
    }
    const unsigned q[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    // Each quad is split along the diagonal from its first to its third corner, which turns six
    // faces into the 12 triangles asserted below.
    for (const auto& f : q) {
        mesh.AppendTriangle(v[f[0]], v[f[1]], v[f[2]]);
        mesh.AppendTriangle(v[f[0]], v[f[2]], v[f[3]]);
    }
    std::vector<unsigned> vAll;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        vAll.push_back(*it);
    }
    ASSERT_EQ(vAll.size(), 12u);
    const auto start = MeshBytes(mesh);

    xgm::MeshChange change;
    change.SetRemovedTriangles(mesh, vAll, nullptr);
    // The forward step runs before any added part exists, so it just empties the mesh and frees
    // the ids for the pillow.
    change.Apply(surface, true, false, false);
    xgm::VFTriangleMesh pillow;
    const unsigned a = pillow.AppendVertex(Wm4::Vector3f(0.0f, 0.0f, 0.0f));
    const unsigned b = pillow.AppendVertex(Wm4::Vector3f(2.0f, 0.0f, 0.0f));
    const unsigned c = pillow.AppendVertex(Wm4::Vector3f(0.0f, 1.0f, 0.5f));
    ASSERT_NE(pillow.AppendTriangle(a, b, c), IMesh::InvalidID);
    // Same three vertices with the winding reversed, so each edge is shared by both triangles and
    // the shell is closed. A lookup by vertex set alone would take this one for a duplicate of the
    // first.
    ASSERT_NE(pillow.AppendTriangle(b, a, c), IMesh::InvalidID);
    xgm::IDMap vertexMap(xgm::IDMap::Dense);
    xgm::IDMap triangleMap(xgm::IDMap::Dense);
    // Fills the maps from pillow id to mesh id, which SetAddedPart needs to record where each
    // element ended up.
    mesh.InsertMeshAtIDs(pillow, vertexMap, &triangleMap, nullptr, nullptr, nullptr, false);
    ASSERT_EQ(mesh.GetTriangleCount(), 2u);
    // Completes the change after its removed part has already been applied, so the record now
    // matches the mesh's present state and the cycles below begin with undo.
    change.SetAddedPart(pillow, mesh, vertexMap, triangleMap);
    const auto end = MeshBytes(mesh);

    for (int nCycle = 0; nCycle < 2; ++nCycle) {
        change.Apply(surface, false, false, false);
        EXPECT_TRUE(MeshBytes(mesh) == start) << "undo " << nCycle;
        change.Apply(surface, true, false, false);
        // Checked apart from the bytes, so that losing the second triangle shows plainly as a
        // count of 1.
        EXPECT_EQ(mesh.GetTriangleCount(), 2u) << "redo " << nCycle;
        EXPECT_TRUE(MeshBytes(mesh) == end) << "redo " << nCycle;
    }
}

}  // namespace
