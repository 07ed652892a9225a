/*
 * Checks VFMeshMask, a view that shows some triangles of a base mesh under the base's own ids. The
 * first group runs a table of walks, written against IMesh alone, on a mask and on a sub-mesh
 * extracted from the same triangles, and compares the answers as strings after mapping the
 * sub-mesh's ids back to base ids. Further tests on that fixture cover counts, refused edits, the
 * mask's own UV and scalar sets, and clearing. The later groups build masks from UV polygons, UV
 * sets, unions and polygon groups, then project points between UV space and the surface. Expected
 * ids come from the numbering that AddUVGrid produces, so changing its vertex or triangle order
 * invalidates the constants in the tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "mesh/core/IDMap.h"
#include "mesh/core/MeshPolygons.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsSubMesh.h"
#include "mesh_processing/VFMeshMask.h"

namespace {

using xgm::IDMap;
using xgm::IMesh;
using xgm::VFMeshMask;
using xgm::VFTriangleMesh;
using V2 = Wm4::Vector2f;
using V3 = Wm4::Vector3f;

// An (nx x ny)-cell grid with UV set 0 = (x, y) * fUVScale + vUVOffset and a
// curved position z = 0.1 x^2, so that positions and UVs differ. Vertex (i, j)
// is the (j (nx + 1) + i)-th vertex appended; returns the first id.
unsigned AddUVGrid(VFTriangleMesh& mesh, unsigned nx, unsigned ny, float fUVScale, const V2& vUVOffset,
                   const V3& vOffset = V3(0, 0, 0))
{
    // A second grid appended to the same mesh reuses set 0, so both grids can be addressed through
    // one UV set.
    if (!mesh.HasUVSet(0)) {
        mesh.AppendUVSet();
    }
    // Taken before the first append, so it is the id the first new vertex gets. The triangle loop
    // computes corners from it by arithmetic, which needs the appended ids to be consecutive.
    const unsigned nFirst = mesh.GetMaxVertexID();
    for (unsigned j = 0; j <= ny; ++j) {
        for (unsigned i = 0; i <= nx; ++i) {
            const float x = static_cast<float>(i), y = static_cast<float>(j);
            const unsigned v = mesh.AppendVertex(V3(x, y, 0.1f * x * x) + vOffset);
            // The set exists before this vertex does, hence the growing form of the setter.
            mesh.SetUVAndGrow(v, 0, V2(x, y) * fUVScale + vUVOffset);
        }
    }
    for (unsigned j = 0; j < ny; ++j) {
        for (unsigned i = 0; i < nx; ++i) {
            // a, b, c, d are the lower-left, lower-right, upper-left and upper-right corners of
            // the cell. With nx = 4 and nFirst = 0, cell (1, 1) gives a = 6, b = 7, c = 11, d =
            // 12.
            const unsigned a = nFirst + j * (nx + 1) + i, b = a + 1, c = a + nx + 1, d = c + 1;
            // Both triangles share the diagonal a-d and run counter-clockwise in (x, y). In a mesh
            // without earlier triangles, cell (i, j) therefore owns ids 2 (j nx + i) and 2 (j nx +
            // i) + 1, the formula the tests use to name triangles.
            mesh.AppendTriangle(a, b, d);
            mesh.AppendTriangle(a, d, c);
        }
    }
    return nFirst;
}

// Prints with the stream's default six significant digits, so two vectors compare equal as text
// when they agree to that precision.
std::string Str(const V3& v)
{
    std::ostringstream s;
    s << v[0] << ',' << v[1] << ',' << v[2];
    return s.str();
}

// ---- Walks over any IMesh, answering in base ids -----------------------------------------------

// Maps an id of the walked mesh to the base's id (identity for the mask).
struct IdMaps
{
    std::function<unsigned(unsigned)> vertex;
    std::function<unsigned(unsigned)> triangle;
};

using Answers = std::vector<std::string>;

// Keeps the order in which the iterator delivers the ids, since some tests compare that order too.
// The bool picks the begin (true) or end (false) position.
std::vector<unsigned> VertexIDs(const IMesh& mesh)
{
    std::vector<unsigned> ids;
    for (IMesh::IVtxIterator it(&mesh, true), itEnd(&mesh, false); it != itEnd; ++it) {
        ids.push_back(*it);
    }
    return ids;
}

std::vector<unsigned> TriangleIDs(const IMesh& mesh)
{
    std::vector<unsigned> ids;
    for (IMesh::ITriIterator it(&mesh, true), itEnd(&mesh, false); it != itEnd; ++it) {
        ids.push_back(*it);
    }
    return ids;
}

std::vector<unsigned> WalkVertexTriangles(const IMesh& mesh, unsigned vID)
{
    std::vector<unsigned> tris;
    IMesh::VtxNbrIterator it;
    // The iterator carries the vertex, so vID has to be set before BeginVtxTriangles. InvalidID
    // ends the walk.
    it.vID = vID;
    mesh.BeginVtxTriangles(it);
    for (unsigned t = mesh.GetNextVtxTriangle(it); t != IMesh::InvalidID; t = mesh.GetNextVtxTriangle(it)) {
        tris.push_back(t);
    }
    return tris;
}

// Keeps items in arrival order so they can be compared one by one with a Begin/GetNext walk. Begin
// and end go to a separate list, where one well-formed call leaves two entries.
class RecordingCallback : public IMesh::NeighborTriCallback
{
public:
    void OnBegin() override { m_vEvents.push_back("begin"); }
    void OnItem(unsigned nID) override { m_vItems.push_back(nID); }
    void OnEnd() override { m_vEvents.push_back("end"); }
    std::vector<std::string> m_vEvents;
    std::vector<unsigned> m_vItems;
};

// Boundary loops found through the interface alone: a triangle side is on the
// boundary when no other triangle around its first corner has the same side.
// Each loop starts at its smallest base id.
Answers BoundaryLoops(const IMesh& mesh, const IdMaps& maps)
{
    // Holds one outgoing boundary side per vertex, keyed by base id. That suffices as long as no
    // vertex lies on two loops; a second outgoing side would overwrite the first.
    std::map<unsigned, unsigned> next;
    for (unsigned t : TriangleIDs(mesh)) {
        unsigned tri[3];
        mesh.GetTriangle(t, tri);
        for (int k = 0; k < 3; ++k) {
            const unsigned a = tri[k], b = tri[(k + 1) % 3];
            // The walk around a includes triangle t itself, so a side inside the surface counts 2
            // and a boundary side counts 1.
            int nUses = 0;
            for (unsigned u : WalkVertexTriangles(mesh, a)) {
                unsigned other[3];
                mesh.GetTriangle(u, other);
                nUses += std::count(other, other + 3, b) > 0 ? 1 : 0;
            }
            if (nUses == 1) {
                // The side keeps the direction it has in its triangle, so the sides of a loop
                // chain head to tail.
                next[maps.vertex(a)] = maps.vertex(b);
            }
        }
    }
    Answers loops;
    std::set<unsigned> used;
    // The map is visited in ascending order, so the first unused vertex is the smallest of its
    // loop. This gives both meshes the same starting point and hence the same string.
    for (const auto& entry : next) {
        if (used.count(entry.first) != 0) {
            continue;
        }
        std::ostringstream s;
        // The insert fails on returning to the start vertex, which ends the loop without printing
        // it twice.
        for (unsigned v = entry.first; used.insert(v).second; v = next[v]) {
            s << v << ' ';
        }
        loops.push_back(s.str());
    }
    std::sort(loops.begin(), loops.end());
    return loops;
}

// One conformance row: a walk that must give the same answers on the mask and
// on the extracted sub-mesh.
struct WalkCase
{
    const char* name;
    std::function<Answers(const IMesh&, const IdMaps&)> walk;
};

const std::vector<WalkCase>& WalkCases()
{
    // Built on the first call and shared from then on. The index into this table is the test
    // parameter, used for the range, the test name and the body alike.
    static const std::vector<WalkCase> cases = {
        {"vertex iteration, count and order",
         [](const IMesh& m, const IdMaps& maps) {
             Answers a;
             // Left unsorted on purpose: the mask must visit vertices in the same order as the
             // sub-mesh once ids are mapped back.
             for (unsigned v : VertexIDs(m)) {
                 a.push_back(std::to_string(maps.vertex(v)));
             }
             return a;
         }},
        {"triangle iteration with corners (both GetTriangle forms)",
         [](const IMesh& m, const IdMaps& maps) {
             Answers a;
             for (unsigned t : TriangleIDs(m)) {
                 unsigned tri[3];
                 m.GetTriangle(t, tri);
                 const unsigned* pTri = m.GetTriangle(t);
                 std::ostringstream s;
                 s << maps.triangle(t) << ':';
                 for (int k = 0; k < 3; ++k) {
                     // A space follows a corner on which both GetTriangle forms agree, a '!' one
                     // on which they differ, so a mismatch in one of the meshes changes its
                     // string. Corner order is kept, which also compares the winding.
                     s << maps.vertex(tri[k]) << (tri[k] == pTri[k] ? ' ' : '!');
                 }
                 a.push_back(s.str());
             }
             // The lines are sorted so that the comparison covers the triangles and their corners,
             // not the order of the walk.
             std::sort(a.begin(), a.end());
             return a;
         }},
        {"positions and normals (GetVertex both forms, GetNormal)",
         [](const IMesh& m, const IdMaps& maps) {
             Answers a;
             for (unsigned v : VertexIDs(m)) {
                 V3 p, n, n2;
                 Wm4::Vector3d pd, nd;
                 m.GetVertex(v, p, &n);
                 m.GetVertex(v, pd, &nd);
                 m.GetNormal(v, n2);
                 // The double position is narrowed to float before printing, so it goes through
                 // the same formatting as the float one.
                 a.push_back(std::to_string(maps.vertex(v)) + ":" + Str(p) + "/" + Str(n) + "/" + Str(n2) + "/" +
                             Str(V3(float(pd[0]), float(pd[1]), float(pd[2]))));
             }
             std::sort(a.begin(), a.end());
             return a;
         }},
        {"triangle positions (GetTriVertices both forms)",
         [](const IMesh& m, const IdMaps& maps) {
             Answers a;
             for (unsigned t : TriangleIDs(m)) {
                 V3 vf[3], nf[3];
                 Wm4::Vector3d vd[3], nd[3];
                 m.GetTriVertices(t, vf, nf);
                 m.GetTriVertices(t, vd, nd);
                 std::string s = std::to_string(maps.triangle(t)) + ":";
                 for (int k = 0; k < 3; ++k) {
                     // Corners are joined in triangle order, so swapped corners show up as a
                     // difference. The double normals are requested but do not enter the answer.
                     s += Str(vf[k]) + "/" + Str(nf[k]) + "/" + Str(V3(float(vd[k][0]), float(vd[k][1]), float(vd[k][2])));
                 }
                 a.push_back(s);
             }
             std::sort(a.begin(), a.end());
             return a;
         }},
        {"IsVertex and IsTriangle of the walked ids",
         [](const IMesh& m, const IdMaps& maps) {
             Answers a;
             for (unsigned v : VertexIDs(m)) {
                 a.push_back("v" + std::to_string(maps.vertex(v)) + (m.IsVertex(v) ? "+" : "-"));
             }
             for (unsigned t : TriangleIDs(m)) {
                 a.push_back("t" + std::to_string(maps.triangle(t)) + (m.IsTriangle(t) ? "+" : "-"));
             }
             std::sort(a.begin(), a.end());
             return a;
         }},
        {"vertex-triangle circulation (Begin/GetNext and ForEach agree)",
         [](const IMesh& m, const IdMaps& maps) {
             Answers a;
             for (unsigned v : VertexIDs(m)) {
                 const std::vector<unsigned> walked = WalkVertexTriangles(m, v);
                 RecordingCallback callback;
                 m.ForEachVertexTriangle(v, callback);
                 std::vector<unsigned> mapped;
                 for (unsigned t : walked) {
                     mapped.push_back(maps.triangle(t));
                 }
                 // The two meshes may start circulating at different triangles, so the mapped ids
                 // are sorted for the comparison between meshes.
                 std::sort(mapped.begin(), mapped.end());
                 std::ostringstream s;
                 s << maps.vertex(v) << ':';
                 for (unsigned t : mapped) {
                     s << t << ' ';
                 }
                 // Within one mesh the order does matter: the callback must deliver the same ids
                 // in the same sequence as the explicit walk. The number appended is 2 when
                 // OnBegin and OnEnd each ran once.
                 s << (callback.m_vItems == walked ? "same" : "differs") << ' ' << callback.m_vEvents.size();
                 a.push_back(s.str());
             }
             std::sort(a.begin(), a.end());
             return a;
         }},
        {"boundary vertices",
         [](const IMesh& m, const IdMaps& maps) {
             Answers a;
             for (unsigned v : VertexIDs(m)) {
                 a.push_back(std::to_string(maps.vertex(v)) + (m.IsBoundaryVertex(v) ? "b" : "i"));
             }
             std::sort(a.begin(), a.end());
             return a;
         }},
        {"boundary loops", BoundaryLoops},
        {"UVs of set 0 (GetUV, GetTriUVs)",
         [](const IMesh& m, const IdMaps& maps) {
             Answers a;
             for (unsigned v : VertexIDs(m)) {
                 V2 uv;
                 const bool bHas = m.GetUV(v, 0, uv);
                 a.push_back(std::to_string(maps.vertex(v)) + (bHas ? Str(V3(uv[0], uv[1], 0)) : "none"));
             }
             for (unsigned t : TriangleIDs(m)) {
                 V2 uv[3];
                 const bool bHas = m.GetTriUVs(t, 0, uv);
                 // Takes u of corner 0, v of corner 1 and u of corner 2, packing one component
                 // from each corner into a single printable vector.
                 a.push_back("t" + std::to_string(maps.triangle(t)) +
                             (bHas ? Str(V3(uv[0][0], uv[1][1], uv[2][0])) : "none"));
             }
             std::sort(a.begin(), a.end());
             return a;
         }},
        {"copied and assigned iterators continue the walk",
         [](const IMesh& m, const IdMaps& maps) {
             Answers a;
             IMesh::IVtxIterator it(&m, true), itEnd(&m, false);
             IMesh::ITriIterator tt(&m, true), ttEnd(&m, false);
             // Moves off the start first, so that a copy which restarted the walk would be
             // noticed. The end test keeps short meshes from being overrun.
             for (int k = 0; k < 3 && it != itEnd; ++k) {
                 ++it;
             }
             for (int k = 0; k < 2 && tt != ttEnd; ++k) {
                 ++tt;
             }
             IMesh::IVtxIterator copy(it);
             IMesh::IVtxIterator assigned(&m, true);
             assigned = it;
             IMesh::ITriIterator tcopy(tt);
             // Starts at the end, while the vertex counterpart starts at the beginning, so
             // assignment has to replace the whole position in both cases.
             IMesh::ITriIterator tassigned(&m, false);
             tassigned = tt;
             // The copy and the assigned iterator advance side by side and must name the same
             // element at each step. Only the copy is tested against the end here; the line pushed
             // after the loop shows whether the other one arrived there as well.
             for (; copy != itEnd; ++copy, ++assigned) {
                 a.push_back(std::to_string(maps.vertex(*copy)) + "/" + std::to_string(maps.vertex(*assigned)));
             }
             a.push_back(assigned == itEnd ? "end" : "not at end");
             for (; tcopy != ttEnd; ++tcopy, ++tassigned) {
                 a.push_back("t" + std::to_string(maps.triangle(*tcopy)) + "/" +
                             std::to_string(maps.triangle(*tassigned)));
             }
             a.push_back(tassigned == ttEnd ? "end" : "not at end");
             return a;
         }},
    };
    return cases;
}

// The base and a mask that shows a patch of it with one interior triangle
// hidden (all its corners still shown), beside the same patch extracted.
class MaskConformance : public ::testing::TestWithParam<size_t>
{
protected:
    // The base has 42 vertices and 60 triangles. The patch covers 4 x 3 = 12 cells, so 24
    // triangles less the hidden one leaves 23 shown, touching 5 x 4 = 20 vertices.
    void SetUp() override
    {
        AddUVGrid(m_Base, 6, 5, 0.1f, V2(0, 0));
        // A mask over cells with 1 <= i < 5, 1 <= j < 4, minus one triangle.
        for (unsigned j = 1; j < 4; ++j) {
            for (unsigned i = 1; i < 5; ++i) {
                m_Shown.insert(2 * (j * 6 + i));
                m_Shown.insert(2 * (j * 6 + i) + 1);
            }
        }
        // Triangle 29, the upper-left half of cell (2, 2), with corners 16, 24 and 23. None of
        // them lies on the rim of the patch, so the hole forms a loop separate from the outer one.
        m_Shown.erase(2 * (2 * 6 + 2) + 1);
        m_Mask.SetMesh(&m_Base);
        // The mask stores UVs of its own, so set 0 is prepared here and filled corner by corner
        // below. Without that the UV walk would find no values to match those of the sub-mesh.
        m_Mask.InitializeUVSet(0);
        m_Mask.AddTriangles(m_Shown);
        // The hidden triangle's corners are shown through their other triangles.
        for (unsigned t : m_Shown) {
            V2 uv[3];
            ASSERT_TRUE(m_Base.GetTriUVs(t, 0, uv));
            const unsigned* tri = m_Base.GetTriangle(t);
            for (int k = 0; k < 3; ++k) {
                m_Mask.SetUV(tri[k], 0, uv[k]);
            }
        }
        // The std::set hands over the triangles in ascending id order, which the walks that
        // compare unsorted answers rely on. The two maps translate between base ids (old) and
        // sub-mesh ids (new).
        MeshUtils::GetSubMesh(m_Base, m_Sub, std::vector<unsigned>(m_Shown.begin(), m_Shown.end()), &m_SubVertices,
                              &m_SubTriangles, true);
    }

    // Declared before m_Mask, which is given its address, so the mask is destroyed first.
    VFTriangleMesh m_Base;
    std::set<unsigned> m_Shown;
    VFMeshMask m_Mask;
    VFTriangleMesh m_Sub;
    IDMap m_SubVertices, m_SubTriangles;
};

TEST_P(MaskConformance, GenericWalkGivesTheSubMeshAnswers)
{
    const WalkCase& c = WalkCases()[GetParam()];
    SCOPED_TRACE(c.name);
    const IdMaps identity{[](unsigned v) { return v; }, [](unsigned t) { return t; }};
    // The maps belong to the fixture, so the lambdas capture this and look ids up when called.
    const IdMaps fromSub{[this](unsigned v) { return m_SubVertices.GetOld(v); },
                         [this](unsigned t) { return m_SubTriangles.GetOld(t); }};
    const Answers onMask = c.walk(m_Mask, identity);
    const Answers onSub = c.walk(m_Sub, fromSub);
    // Two empty answers would compare equal, so this keeps a walk that visits nothing from
    // passing.
    EXPECT_FALSE(onSub.empty());
    EXPECT_EQ(onMask, onSub);
}

INSTANTIATE_TEST_SUITE_P(Walks, MaskConformance, ::testing::Range<size_t>(0, WalkCases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             // The case's name with every non-alphanumeric run made one '_'.
                             std::string name;
                             // Googletest accepts only letters, digits and underscores in these
                             // names and needs them to be unique. For example "UVs of set 0
                             // (GetUV, GetTriUVs)" becomes "UVs_of_set_0_GetUV_GetTriUVs": the
                             // space and the bracket yield one underscore, and the final bracket's
                             // is trimmed.
                             for (const char* p = WalkCases()[info.param].name; *p != '\0'; ++p) {
                                 // The cast matters because isalnum is undefined for negative char
                                 // values.
                                 const bool bAlnum = std::isalnum(static_cast<unsigned char>(*p)) != 0;
                                 if (bAlnum) {
                                     name += *p;
                                 } else if (!name.empty() && name.back() != '_') {
                                     name += '_';
                                 }
                             }
                             while (!name.empty() && name.back() == '_') {
                                 name.pop_back();
                             }
                             return name;
                         });

// The TEST_F cases share the set-up of the parameterized suite but run without a parameter, so
// they must not call GetParam().
TEST_F(MaskConformance, TheFixtureHasAHiddenTriangleInside)
{
    // Two loops (outer and around the hidden triangle) on both.
    const IdMaps identity{[](unsigned v) { return v; }, [](unsigned t) { return t; }};
    EXPECT_EQ(BoundaryLoops(m_Mask, identity).size(), 2u);
    const unsigned tHidden = 2 * (2 * 6 + 2) + 1;
    EXPECT_FALSE(m_Mask.IsTriangle(tHidden));
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(m_Mask.IsVertex(m_Base.GetTriangle(tHidden)[k]));
        EXPECT_TRUE(m_Mask.IsBoundaryVertex(m_Base.GetTriangle(tHidden)[k]));
    }
    // A shown vertex all of whose triangles are shown answers as the base.
    const unsigned vInner = 2 * 7 + 4;
    // Vertex 18 is grid point (4, 2). The cells around it have i = 3..4 and j = 1..2, which are
    // all shown and do not include the cell with the hole.
    EXPECT_FALSE(m_Mask.IsBoundaryVertex(vInner));
    EXPECT_EQ(m_Mask.IsBoundaryVertex(vInner), m_Base.IsBoundaryVertex(vInner));
}

TEST_F(MaskConformance, IsVertexAndIsTriangleMatchTheExtractedElementsOverTheBasesIdRange)
{
    // Runs over the base's whole id range, so hidden elements are checked as well as shown ones.
    // GetNew gives InvalidID for an element that was not extracted.
    for (unsigned v = 0; v < m_Base.GetMaxVertexID(); ++v) {
        EXPECT_EQ(m_Mask.IsVertex(v), m_SubVertices.GetNew(v) != IMesh::InvalidID) << "vertex " << v;
    }
    for (unsigned t = 0; t < m_Base.GetMaxTriangleID(); ++t) {
        EXPECT_EQ(m_Mask.IsTriangle(t), m_SubTriangles.GetNew(t) != IMesh::InvalidID) << "triangle " << t;
    }
}

TEST_F(MaskConformance, CountsAndBoundsAreTheBasesAndNeighboursAreNotAnswered)
{
    // The counts describe the base, 42 and 60, although a walk over the mask yields 20 vertices
    // and 23 triangles. Code that needs the number of shown triangles has to use
    // GetShownTriangleCount.
    EXPECT_EQ(m_Mask.GetVertexCount(), m_Base.GetVertexCount());
    EXPECT_EQ(m_Mask.GetTriangleCount(), m_Base.GetTriangleCount());
    EXPECT_EQ(m_Mask.GetMaxVertexID(), m_Base.GetMaxVertexID());
    EXPECT_EQ(m_Mask.GetMaxTriangleID(), m_Base.GetMaxTriangleID());
    EXPECT_EQ(TriangleIDs(m_Mask).size(), m_Shown.size());
    EXPECT_EQ(m_Mask.GetShownTriangleCount(), m_Shown.size());
    // The marker value shows that the call neither appends to the vector nor clears it.
    std::vector<unsigned> vTris = {99u};
    m_Mask.GetTriNeighbourTris(*m_Shown.begin(), vTris);
    EXPECT_EQ(vTris, std::vector<unsigned>({99u}));
    // Ids outside the mask or the base.
    EXPECT_FALSE(m_Mask.IsVertex(0));
    EXPECT_FALSE(m_Mask.IsTriangle(0));
    // Far past the base's largest ids, so the query must answer false instead of indexing by the
    // id.
    EXPECT_FALSE(m_Mask.IsVertex(100000));
    EXPECT_FALSE(m_Mask.IsTriangle(100000));
}

TEST_F(MaskConformance, EditingIsRefusedAndLeavesBaseAndMaskAlone)
{
    const unsigned nBaseVertices = m_Base.GetVertexCount(), nBaseTriangles = m_Base.GetTriangleCount();
    const std::vector<unsigned> vShownVertices = VertexIDs(m_Mask);
    const unsigned t = *m_Shown.begin();
    const unsigned* tri = m_Base.GetTriangle(t);
    // Copied by value, so the final comparison is against the corners as they were before the
    // edits.
    const unsigned before[3] = {tri[0], tri[1], tri[2]};
    EXPECT_EQ(m_Mask.AppendVertex(V3(1, 2, 3)), IMesh::InvalidID);
    // The corners are passed in reversed order, so an edit that did get through would change the
    // winding and be seen below.
    EXPECT_EQ(m_Mask.AppendTriangle(before[0], before[2], before[1]), IMesh::InvalidID);
    EXPECT_FALSE(m_Mask.SetTriangle(t, before[0], before[2], before[1]));
    EXPECT_EQ(m_Base.GetVertexCount(), nBaseVertices);
    EXPECT_EQ(m_Base.GetTriangleCount(), nBaseTriangles);
    EXPECT_EQ(VertexIDs(m_Mask), vShownVertices);
    EXPECT_EQ(TriangleIDs(m_Mask).size(), m_Shown.size());
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(m_Base.GetTriangle(t)[k], before[k]);
    }
}

TEST_F(MaskConformance, UVAndScalarSetsAreTheMasksOwn)
{
    const unsigned v = VertexIDs(m_Mask).front();
    V2 baseUV, maskUV;
    ASSERT_TRUE(m_Base.GetUV(v, 0, baseUV));
    // (7, 8) lies far outside the base's UV range of 0 to 0.6, so a write reaching the base could
    // not go unnoticed.
    m_Mask.SetUV(v, 0, V2(7, 8));
    ASSERT_TRUE(m_Mask.GetUV(v, 0, maskUV));
    EXPECT_EQ(maskUV, V2(7, 8));
    V2 after;
    ASSERT_TRUE(m_Base.GetUV(v, 0, after));
    EXPECT_EQ(after, baseUV);

    EXPECT_EQ(m_Mask.GetUVSetCount(), 1u);
    // The mask starts with one UV set, so the appended one gets index 1, and the base must not
    // gain a set by it.
    const unsigned nSet = m_Mask.AppendUVSet();
    EXPECT_EQ(nSet, 1u);
    EXPECT_TRUE(m_Mask.HasUVSet(1));
    EXPECT_FALSE(m_Base.HasUVSet(1));
    m_Mask.InitializeUVSet(1);
    m_Mask.SetUVAndGrow(v, 1, V2(1, 1));
    EXPECT_TRUE(m_Mask.GetUV(v, 1, maskUV));
    // Clearing removes the values: the lookup that succeeded a line earlier now fails.
    m_Mask.ClearUVSet(1);
    EXPECT_FALSE(m_Mask.GetUV(v, 1, maskUV));

    EXPECT_FALSE(m_Mask.HasScalarSet(0));
    EXPECT_EQ(m_Mask.AppendScalarSet(), 0u);
    m_Mask.InitializeScalarSet(0);
    const unsigned* tri = m_Base.GetTriangle(*m_Shown.begin());
    for (int k = 0; k < 3; ++k) {
        // Corner k gets the value k, so reading 2 at position 2 shows that GetTriScalars follows
        // the triangle's corner order.
        m_Mask.SetScalar(tri[k], 0, static_cast<float>(k));
    }
    float fValues[3];
    ASSERT_TRUE(m_Mask.GetTriScalars(*m_Shown.begin(), 0, fValues));
    EXPECT_EQ(fValues[2], 2.0f);
    EXPECT_FALSE(m_Base.HasScalarSet(0));
    m_Mask.ClearScalarSet(0);
    float fValue;
    EXPECT_FALSE(m_Mask.GetScalar(tri[0], 0, fValue));
}

TEST_F(MaskConformance, ClearEmptiesTheMaskNotTheBase)
{
    const unsigned nBaseTriangles = m_Base.GetTriangleCount();
    for (bool bFree : {false, true}) {
        // On the first pass these triangles are already shown from the set-up, so adding them
        // again has to be harmless. On the second pass the mask was just emptied and is refilled.
        m_Mask.AddTriangles(m_Shown);
        m_Mask.Clear(bFree);
        EXPECT_TRUE(VertexIDs(m_Mask).empty());
        EXPECT_TRUE(TriangleIDs(m_Mask).empty());
        EXPECT_EQ(m_Mask.GetUVSetPointer(0)->GetEntryCount(), 0u);
        EXPECT_EQ(m_Base.GetTriangleCount(), nBaseTriangles);
        V3 p;
        // Starts as true, so the false expected below must have been written by the call.
        bool bOK = true;
        m_Mask.ProjectFromUV(p, V2(0.25f, 0.25f), nullptr, &bOK);
        EXPECT_FALSE(bOK);
    }
}

TEST(VFMeshMask, IterationOverSparseIdsCrossesEmptyBuckets)
{
    // Shown ids far apart (several empty buckets of 1024 between them).
    VFTriangleMesh base;
    std::vector<unsigned> corners;
    for (unsigned k = 0; k < 3 * 3000; ++k) {
        corners.push_back(base.AppendVertex(V3(float(k), float(k % 7), 0)));
    }
    // Triangle t uses vertices 3t to 3t + 2 and shares none, so four shown triangles give 12
    // distinct vertices.
    for (unsigned k = 0; k < 3000; ++k) {
        base.AppendTriangle(corners[3 * k], corners[3 * k + 1], corners[3 * k + 2]);
    }
    VFMeshMask mask(&base);
    // Ids 1023 and 1024 sit on either side of a bucket border. The triangles fall into buckets 0,
    // 1 and 2; their vertices (0..2, 3069..3074, 8997..8999) into buckets 0, 2, 3 and 8, so the
    // vertex walk has to skip bucket 1 and then 4 to 7.
    const std::set<unsigned> shown = {0u, 1023u, 1024u, 2999u};
    mask.AddTriangles(shown);
    const std::vector<unsigned> walked = TriangleIDs(mask);
    // Comparing with the ordered set also requires the walk to deliver ids in ascending order.
    EXPECT_EQ(walked, std::vector<unsigned>(shown.begin(), shown.end()));
    const std::vector<unsigned> vertices = VertexIDs(mask);
    EXPECT_EQ(vertices.size(), 12u);
    EXPECT_TRUE(std::is_sorted(vertices.begin(), vertices.end()));
    EXPECT_EQ(vertices.back(), 3 * 2999u + 2);
}

// ---- Set-up from UV polygons -------------------------------------------------------------------

// Island A: 4 x 4 cells at UV [0, 0.4]^2 (vertices 0..24, triangles 0..31).
// Island B: 1 x 1 cell at UV [0.5, 0.6] x [0, 0.1] (triangles 32, 33).
class MaskFromPolygon : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AddUVGrid(m_Base, 4, 4, 0.1f, V2(0, 0));
        // The islands share no vertex, which makes them separate pieces of the mesh. Island B
        // starts at vertex 25 and is moved 10 units along x.
        m_nIslandB = AddUVGrid(m_Base, 1, 1, 0.1f, V2(0.5f, 0.0f), V3(10, 0, 0));
    }
    std::set<unsigned> Shown(const VFMeshMask& mask) const
    {
        const std::vector<unsigned> ids = TriangleIDs(mask);
        return std::set<unsigned>(ids.begin(), ids.end());
    }
    VFTriangleMesh m_Base;
    unsigned m_nIslandB = 0;
};

TEST_F(MaskFromPolygon, AnIslandInsideThePolygonIsShownAndASmallerTouchedIslandDropsWithLargestOnly)
{
    // Encloses island A and the corner (0.5, 0) of island B.
    const std::vector<V2> polygon = {V2(-0.05f, -0.05f), V2(0.55f, -0.05f), V2(0.55f, 0.05f), V2(0.45f, 0.45f),
                                     V2(-0.05f, 0.45f)};
    std::set<unsigned> islandA;
    for (unsigned t = 0; t < 32; ++t) {
        islandA.insert(t);
    }
    std::set<unsigned> withB = islandA;
    for (unsigned t : {32u, 33u}) {
        withB.insert(t);  // both have the corner (0.5, 0)
    }

    VFMeshMask all;
    // One corner inside the polygon is enough to show a whole triangle, so both triangles of
    // island B appear although part of them lies outside.
    ASSERT_TRUE(all.InitializeFromUVPolygon(&m_Base, polygon, false, false));
    EXPECT_EQ(Shown(all), withB);
    VFMeshMask largest;
    // With the last argument true only the largest connected piece stays: 32 triangles against 2.
    ASSERT_TRUE(largest.InitializeFromUVPolygon(&m_Base, polygon, false, true));
    EXPECT_EQ(Shown(largest), islandA);
    EXPECT_FALSE(largest.IsVertex(m_nIslandB));
    EXPECT_EQ(VertexIDs(largest).size(), 25u);
    // Shown vertices carry the base's UVs in the mask's set 0.
    for (unsigned v : VertexIDs(largest)) {
        V2 a, b;
        ASSERT_TRUE(largest.GetUV(v, 0, a));
        ASSERT_TRUE(m_Base.GetUV(v, 0, b));
        EXPECT_EQ(a, b);
    }
}

TEST_F(MaskFromPolygon, ATinyPolygonInsideOneUVTriangleShowsExactlyThatTriangle)
{
    // Inside triangle (a, d, c) of cell (1, 1): UVs (0.1,0.1), (0.2,0.2), (0.1,0.2).
    const std::vector<V2> polygon = {V2(0.12f, 0.17f), V2(0.13f, 0.17f), V2(0.125f, 0.18f)};
    // Triangle 11. No corner of it lies inside the polygon; it is found because the polygon's
    // vertices lie inside it, the second way of touching a triangle.
    const unsigned t = 2 * (1 * 4 + 1) + 1;
    for (bool bLargestOnly : {false, true}) {
        VFMeshMask mask;
        ASSERT_TRUE(mask.InitializeFromUVPolygon(&m_Base, polygon, false, bLargestOnly));
        EXPECT_EQ(Shown(mask), std::set<unsigned>({t}));
        const std::vector<unsigned> vertices = VertexIDs(mask);
        std::vector<unsigned> corners(m_Base.GetTriangle(t), m_Base.GetTriangle(t) + 3);
        std::sort(corners.begin(), corners.end());
        EXPECT_EQ(vertices, corners);
    }
}

// UVs handed in as a set of their own replace the base's set 0: the base's
// UVs moved far away, the given set holds the grid's true UVs.
TEST_F(MaskFromPolygon, UVsFromAGivenSetAreReadInsteadOfTheBaseSetZero)
{
    const std::vector<V2> polygon = {V2(-0.05f, -0.05f), V2(0.55f, -0.05f), V2(0.55f, 0.05f), V2(0.45f, 0.45f),
                                     V2(-0.05f, 0.45f)};
    VFMeshMask expected;
    // Computed before the base's UVs are moved, as the reference for the result from the separate
    // set.
    ASSERT_TRUE(expected.InitializeFromUVPolygon(&m_Base, polygon, false, true));

    IMesh::UVSet own;
    own.Initialize(m_Base);
    for (unsigned v : VertexIDs(m_Base)) {
        V2 uv;
        if (m_Base.GetUV(v, 0, uv)) {
            // The true UV is saved before the next line overwrites it in the base.
            own.SetUV(v, uv);
            m_Base.SetUV(v, 0, uv + V2(100.0f, 100.0f));
        }
    }
    VFMeshMask fromBase;
    // The base's own UVs now lie around (100, 100), so the polygon touches nothing and no largest
    // piece exists.
    EXPECT_FALSE(fromBase.InitializeFromUVPolygon(&m_Base, polygon, false, true));
    VFMeshMask fromSet;
    ASSERT_TRUE(fromSet.InitializeFromUVPolygon(&m_Base, &own, polygon, false, true));
    EXPECT_EQ(Shown(expected), Shown(fromSet));
    for (unsigned v : VertexIDs(fromSet)) {
        V2 a, b;
        ASSERT_TRUE(fromSet.GetUV(v, 0, a));
        ASSERT_TRUE(own.GetUV(v, b));
        EXPECT_EQ(a, b);
    }
    VFMeshMask none;
    // A null UV set makes the call fail.
    EXPECT_FALSE(none.InitializeFromUVPolygon(&m_Base, nullptr, polygon, false, true));
}

TEST_F(MaskFromPolygon, RefusalsAndEmptyResults)
{
    VFMeshMask mask;
    // True as the third argument is refused, here and in InitializeFromUVs, even though the
    // polygon and the mesh are usable.
    EXPECT_FALSE(mask.InitializeFromUVPolygon(&m_Base, {V2(0, 0), V2(1, 0), V2(0, 1)}, true, false));
    EXPECT_FALSE(mask.InitializeFromUVs(&m_Base, true));
    // Nothing touched: largest-only has no piece.
    const std::vector<V2> faraway = {V2(5, 5), V2(6, 5), V2(5, 6)};
    EXPECT_FALSE(mask.InitializeFromUVPolygon(&m_Base, faraway, false, true));
    // Without the largest-only option an empty result counts as success, so a caller that needs
    // triangles has to check for them.
    EXPECT_TRUE(mask.InitializeFromUVPolygon(&m_Base, faraway, false, false));
    EXPECT_TRUE(TriangleIDs(mask).empty());
    // A polygon crossing a triangle without a vertex inside it or a corner inside the polygon.
    const std::vector<V2> sliver = {V2(0.105f, -1.0f), V2(0.106f, -1.0f), V2(0.106f, 5.0f), V2(0.105f, 5.0f)};
    // The strip from u = 0.105 to 0.106 passes between the vertex columns at 0.1 and 0.2, and its
    // own corners lie above and below the grid. Neither touch test fires, so the crossed triangles
    // stay hidden.
    ASSERT_TRUE(mask.InitializeFromUVPolygon(&m_Base, sliver, false, false));
    EXPECT_TRUE(TriangleIDs(mask).empty());
}

TEST_F(MaskFromPolygon, InitializeFromUVsShowsEveryTriangleWithUVsAndUnionJoinsMasks)
{
    VFMeshMask all;
    ASSERT_TRUE(all.InitializeFromUVs(&m_Base, false));
    // 32 triangles of island A plus 2 of island B.
    EXPECT_EQ(TriangleIDs(all).size(), 34u);

    VFMeshMask a, b, both;
    a.SetMesh(&m_Base);
    a.AddTriangles({0u, 1u});
    b.SetMesh(&m_Base);
    b.AddTriangles({1u, 33u});
    both.InitializeAsUnion(&m_Base, a, b);
    // Triangle 1 is in both masks and appears once.
    EXPECT_EQ(Shown(both), std::set<unsigned>({0u, 1u, 33u}));
    // Triangles 0 and 1 share a diagonal and use four vertices (0, 1, 5, 6); triangle 33 adds
    // three from island B.
    EXPECT_EQ(VertexIDs(both).size(), 4u + 3u);
    V2 uv;
    // Neither input mask was given UVs, and the union does not fetch them from the base, where
    // vertex 0 has one.
    EXPECT_FALSE(both.GetUV(0, 0, uv));
}

TEST_F(MaskFromPolygon, ExpandToPolygonsAddsWholePolygonsWithTheirCorners)
{
    xgm::MeshPolygons polygons;
    const unsigned quad[2] = {0u, 1u};
    polygons.AddPolygon(quad, 2);
    const unsigned other[2] = {32u, 33u};
    polygons.AddPolygon(other, 2);
    VFMeshMask mask;
    mask.SetMesh(&m_Base);
    // Triangle 1 belongs to the first polygon and pulls in triangle 0. Triangle 5 is in no polygon
    // and stays as it is, and the second polygon is not touched, so it adds nothing.
    mask.AddTriangles({1u, 5u});
    mask.ExpandToPolygons(polygons);
    EXPECT_EQ(Shown(mask), std::set<unsigned>({0u, 1u, 5u}));
    // Vertex 1 is a corner of triangle 0 but of neither triangle 1 nor 5, so it can only have been
    // added by the expansion.
    EXPECT_TRUE(mask.IsVertex(m_Base.GetTriangle(0)[1]));
}

// ---- Projections ------------------------------------------------------------------------------

TEST_F(MaskFromPolygon, ProjectFromUVBlendsTheShownTrianglesPointsAndFailsOutside)
{
    VFMeshMask mask;
    // Everything left of u = 0.45 is selected: island A whole, and nothing of island B, which
    // begins at u = 0.5.
    ASSERT_TRUE(mask.InitializeFromUVPolygon(&m_Base, {V2(-1, -1), V2(0.45f, -1), V2(0.45f, 1), V2(-1, 1)}, false,
                                             false));
    // The centroid of a triangle's UVs maps to the mean of its corners.
    const unsigned t = 2 * (2 * 4 + 3);
    V2 uv[3];
    ASSERT_TRUE(m_Base.GetTriUVs(t, 0, uv));
    V3 tri[3], normals[3];
    m_Base.GetTriVertices(t, tri, normals);
    bool bOK = false;
    V3 p, n;
    // Triangle 22 has UVs (0.3, 0.2), (0.4, 0.2) and (0.4, 0.3), so the query is about (0.367,
    // 0.233). Equal weights must give z = (0.9 + 1.6 + 1.6) / 3, about 1.367, which differs from
    // 0.1 x^2 at that x.
    mask.ProjectFromUV(p, (uv[0] + uv[1] + uv[2]) / 3.0f, &n, &bOK);
    ASSERT_TRUE(bOK);
    const V3 expected = (tri[0] + tri[1] + tri[2]) / 3.0f;
    EXPECT_NEAR((p - expected).Length(), 0.0f, 1e-5f);

    // The first point misses both islands and the second lies just left of island A. The third is
    // inside island B, which the base has but this mask hides.
    for (const V2& outside : {V2(0.7f, 0.7f), V2(-0.01f, 0.2f), V2(0.55f, 0.05f)}) {
        // Non-zero beforehand, so the zero expected after a failure must come from the call
        // itself.
        p = V3(5, 5, 5);
        bOK = true;
        mask.ProjectFromUV(p, outside, nullptr, &bOK);
        EXPECT_FALSE(bOK);
        EXPECT_EQ(p, V3(0, 0, 0));
    }
    // A hidden triangle never answers, though its corners are shown.
    VFMeshMask holed;
    holed.SetMesh(&m_Base);
    holed.InitializeUVSet(0);
    std::set<unsigned> tris;
    for (unsigned k = 0; k < 32; ++k) {
        if (k != t) {
            tris.insert(k);
        }
    }
    holed.AddTriangles(tris);
    // All 25 vertices of island A get their UVs, including the hidden triangle's corners, so the
    // failure below is due to the triangle being hidden and not to missing UVs.
    for (unsigned v = 0; v < 25; ++v) {
        V2 vUV;
        ASSERT_TRUE(m_Base.GetUV(v, 0, vUV));
        holed.SetUV(v, 0, vUV);
    }
    bOK = true;
    holed.ProjectFromUV(p, (uv[0] + uv[1] + uv[2]) / 3.0f, nullptr, &bOK);
    EXPECT_FALSE(bOK);
}

TEST(VFMeshMask, ProjectToUVBlendsTheThreeNearestShownVertices)
{
    // A flat grid: UV = 0.1 (x, y), so any blend of three non-collinear
    // vertices recovers the UV of a point in the plane.
    VFTriangleMesh base;
    base.AppendUVSet();
    for (unsigned j = 0; j <= 3; ++j) {
        for (unsigned i = 0; i <= 3; ++i) {
            const unsigned v = base.AppendVertex(V3(float(i), float(j), 0.0f));
            base.SetUVAndGrow(v, 0, V2(float(i), float(j)) * 0.1f);
        }
    }
    for (unsigned j = 0; j < 3; ++j) {
        for (unsigned i = 0; i < 3; ++i) {
            // The rows are 4 vertices long, so a + 4 is the vertex above a and a + 5 the one
            // diagonally across, the same split as in AddUVGrid.
            const unsigned a = j * 4 + i;
            base.AppendTriangle(a, a + 1, a + 5);
            base.AppendTriangle(a, a + 5, a + 4);
        }
    }
    VFMeshMask mask;
    ASSERT_TRUE(mask.InitializeFromUVs(&base, false));
    // The second point floats 0.5 above the plane and must still give the UV of its foot point,
    // (0.17, 0.22). The third coincides with a vertex, so one of its distances is zero.
    for (const V3& p : {V3(0.3f, 0.6f, 0.0f), V3(1.7f, 2.2f, 0.5f), V3(2.0f, 1.0f, 0.0f)}) {
        bool bOK = false;
        V2 uv;
        mask.ProjectToUV(uv, p, &bOK);
        ASSERT_TRUE(bOK);
        EXPECT_NEAR(uv[0], 0.1f * p[0], 1e-5f);
        EXPECT_NEAR(uv[1], 0.1f * p[1], 1e-5f);
    }

    // Fewer than three shown vertices.
    VFMeshMask empty(&base);
    bool bOK = true;
    V2 uv(3, 3);
    // This mask has a base but shows nothing, so the call must report failure and reset the preset
    // (3, 3) to zero.
    empty.ProjectToUV(uv, V3(1, 1, 0), &bOK);
    EXPECT_FALSE(bOK);
    EXPECT_EQ(uv, V2(0, 0));

    // Two shown vertices left alive: the third corner was removed from the base
    // (vertex 3 has no UV, so the triangle that keeps 0 and 1 alive is hidden).
    VFTriangleMesh two;
    two.AppendUVSet();
    for (unsigned k = 0; k < 3; ++k) {
        two.SetUVAndGrow(two.AppendVertex(V3(float(k), float(k * k), 0)), 0, V2(float(k), 0));
    }
    two.AppendVertex(V3(0, -1, 0));
    two.AppendTriangle(0, 1, 2);
    // Uses the edge between vertices 0 and 1 in the opposite direction, as a neighbour with
    // consistent winding does.
    two.AppendTriangle(1, 0, 3);
    VFMeshMask twoMask;
    ASSERT_TRUE(twoMask.InitializeFromUVs(&two, false));
    ASSERT_EQ(VertexIDs(twoMask).size(), 3u);
    // Done after the mask was built, so the mask was set up with three vertices while the base now
    // has only two of them. ProjectToUV has to notice this at call time.
    two.RemoveVertex(2);
    // Confirms that the set-up worked: had vertex 0 or 1 vanished as well, the case of exactly two
    // live vertices would not be tested.
    ASSERT_TRUE(two.IsVertex(0) && two.IsVertex(1));
    bOK = true;
    uv = V2(3, 3);
    twoMask.ProjectToUV(uv, V3(0.5f, 0.5f, 0), &bOK);
    EXPECT_FALSE(bOK);
    EXPECT_EQ(uv, V2(0, 0));
}

}  // namespace
