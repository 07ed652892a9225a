/*
 * Builds octrees over small generated meshes, edits mesh and tree together, and compares the
 * result with expected values or with a full structural check. The helpers at the top make the
 * meshes and list nodes and triangles; Describe turns a tree into text so that two trees can be
 * compared. CheckOctree walks the nodes, works out for itself which node holds which triangle, and
 * compares that with the octree's table, boxes, cells and node pool. An edit has to reach both
 * sides before that check: the mesh is changed first and the octree is then told through
 * InsertTriangles, RemoveTriangles or RemapTriangles. Released nodes are followed through the
 * octree's release signal.
 */
#include "spatial/IMeshOctree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "mesh/core/IDMap.h"
#include "mesh/core/VFTriangleMesh.h"
#include "platform/DebugOutput.h"

namespace {

using xgm::IMesh;
using xgm::IMeshOctree;
using xgm::VFTriangleMesh;
using Node = IMeshOctree::OctreeNode;
using V3 = Wm4::Vector3f;

// ---- Mesh builders -------------------------------------------------------------

unsigned AddTriangle(VFTriangleMesh& mesh, const V3& a, const V3& b, const V3& c)
{
    // Three new vertices are appended per call, so triangles made here share no vertex even where
    // positions coincide, and moving a corner of one leaves the others alone.
    const unsigned v0 = mesh.AppendVertex(a);
    const unsigned v1 = mesh.AppendVertex(b);
    const unsigned v2 = mesh.AppendVertex(c);
    return mesh.AppendTriangle(v0, v1, v2);
}

// An n x n grid of quads over [x0, x0 + size] x [y0, y0 + size], gently
// waved in z, two triangles per quad.
void AddGrid(VFTriangleMesh& mesh, int n, float x0, float y0, float fSize)
{
    // Vertex ids are kept row by row, n + 1 per row, because the mesh may already hold vertices
    // and the new ids then do not start at 0.
    std::vector<unsigned> vIDs;
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            const float x = x0 + fSize * static_cast<float>(i) / static_cast<float>(n);
            const float y = y0 + fSize * static_cast<float>(j) / static_cast<float>(n);
            vIDs.push_back(mesh.AppendVertex(V3(x, y, 0.05f * fSize * std::sin(7.0f * x) * std::cos(5.0f * y))));
        }
    }
    // Row j starts at j * (n + 1): for n = 4, Id(1, 2) is entry 2 * 5 + 1 = 11.
    auto Id = [&](int i, int j) { return vIDs[static_cast<size_t>(j * (n + 1) + i)]; };
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            // Both triangles of a quad share the diagonal from (i, j) to (i + 1, j + 1) and wind
            // the same way. The grid adds 2 * n * n triangles, so n = 3 gives 18.
            mesh.AppendTriangle(Id(i, j), Id(i + 1, j), Id(i + 1, j + 1));
            mesh.AppendTriangle(Id(i, j), Id(i + 1, j + 1), Id(i, j + 1));
        }
    }
}

// Each coordinate is drawn in its own statement so that x, y and z take the generator's numbers in
// a fixed order. As constructor arguments their order of evaluation would be unspecified.
V3 RandomPoint(std::mt19937& rng, float fLow, float fHigh)
{
    std::uniform_real_distribution<float> dist(fLow, fHigh);
    const float x = dist(rng);
    const float y = dist(rng);
    const float z = dist(rng);
    return V3(x, y, z);
}

// Separate triangles of random size up to fMaxSize placed in [fLow, fHigh]^3.
std::vector<unsigned> AddSoup(VFTriangleMesh& mesh, std::mt19937& rng, int nCount, float fLow, float fHigh,
                              float fMaxSize)
{
    // Corners are offset from c by up to fMaxSize along each axis, so a triangle can span twice
    // that and reach outside the range: with [0, 1] and 0.2, corners lie between -0.2 and 1.2.
    std::vector<unsigned> vIDs;
    for (int i = 0; i < nCount; ++i) {
        const V3 c = RandomPoint(rng, fLow, fHigh);
        vIDs.push_back(AddTriangle(mesh, c + RandomPoint(rng, -fMaxSize, fMaxSize),
                                   c + RandomPoint(rng, -fMaxSize, fMaxSize),
                                   c + RandomPoint(rng, -fMaxSize, fMaxSize)));
    }
    return vIDs;
}

// Returns a snapshot of the ids, so a caller can remove triangles from the mesh while looping over
// the result. After removals the ids may have gaps and are no longer 0 to count - 1.
std::vector<unsigned> LiveTriangles(const VFTriangleMesh& mesh)
{
    std::vector<unsigned> vIDs;
    for (auto it = mesh.BeginTriangles(), itEnd = mesh.EndTriangles(); it != itEnd; ++it) {
        vIDs.push_back(*it);
    }
    return vIDs;
}

// The factor is the float nearest to one third, so the result may differ in its last bits from a
// centroid computed another way. Comparisons against cells therefore need a tolerance.
V3 Centroid(const VFTriangleMesh& mesh, unsigned tID)
{
    V3 v[3];
    mesh.GetTriVertices(tID, v);
    return ((v[0] + v[1]) + v[2]) * 0.33333334f;
}

// A NaN or infinite corner makes the sum in Centroid NaN or infinite too, so testing the centroid
// is enough to tell which triangles the tree is expected to leave out.
bool IsFinite(const V3& v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// Triangles whose centroid lies in the ball.
std::vector<unsigned> TrianglesNear(const VFTriangleMesh& mesh, const V3& vCenter, float fRadius)
{
    std::vector<unsigned> vIDs;
    for (unsigned tID : LiveTriangles(mesh)) {
        // The radius is inclusive. A centroid that is not finite gives a length that fails the
        // comparison, so such a triangle is not listed.
        if ((Centroid(mesh, tID) - vCenter).Length() <= fRadius) {
            vIDs.push_back(tID);
        }
    }
    return vIDs;
}

bool BoxContainsPoint(const Wm4::AxisAlignedBox3f& box, const V3& p, float fTolerance = 0.0f)
{
    for (int k = 0; k < 3; ++k) {
        // Written as a negated conjunction so that a NaN coordinate, for which both comparisons
        // are false, counts as outside.
        if (!(box.Min[k] - fTolerance <= p[k] && p[k] <= box.Max[k] + fTolerance)) {
            return false;
        }
    }
    return true;
}

// An inverted inner box (Min FLT_MAX, Max -FLT_MAX) passes against any finite outer box, so a
// caller that may have an empty box must test for that first.
bool BoxContainsBox(const Wm4::AxisAlignedBox3f& outer, const Wm4::AxisAlignedBox3f& inner, float fTolerance)
{
    for (int k = 0; k < 3; ++k) {
        if (!(outer.Min[k] - fTolerance <= inner.Min[k] && inner.Max[k] <= outer.Max[k] + fTolerance)) {
            return false;
        }
    }
    return true;
}

// Walks with an explicit stack and returns nodes in pre-order, a parent before its children. An
// unbuilt octree gives an empty list. The pointers stay usable only while the octree keeps those
// nodes.
std::vector<const Node*> AllNodes(const IMeshOctree& octree)
{
    std::vector<const Node*> vNodes;
    if (octree.GetRoot() == nullptr) {
        return vNodes;
    }
    std::vector<const Node*> vStack(1, octree.GetRoot());
    while (!vStack.empty()) {
        const Node* pNode = vStack.back();
        vStack.pop_back();
        vNodes.push_back(pNode);
        // Children are pushed from 7 down to 0 so that octant 0 is popped first and the order is
        // by ascending octant, independent of node addresses.
        for (int o = 7; o >= 0; --o) {
            if (pNode->pChildren[o] != nullptr) {
                vStack.push_back(pNode->pChildren[o]);
            }
        }
    }
    return vNodes;
}

// Slots the pool has handed out and not got back. Compared with the number of reachable nodes,
// this shows both a node that was unlinked without being released and one released while still
// linked.
size_t LiveNodeCount(const IMeshOctree& octree)
{
    return octree.GetNodePool().GetAllocatedCount() - octree.GetNodePool().GetFreeCount();
}

// The tree as text: per node (pre-order) depth, cell, box and triangle ids.
// Two trees built the same way must print the same.
std::string Describe(const IMeshOctree& octree)
{
    // Nine significant digits are enough to tell any two different floats apart, so equal text
    // means equal box values. No address is printed, which lets trees from different pools be
    // compared.
    std::ostringstream out;
    out.precision(9);
    for (const Node* pNode : AllNodes(octree)) {
        out << pNode->nDepth << ':' << pNode->nCellX << ',' << pNode->nCellY << ',' << pNode->nCellZ << " [";
        for (int k = 0; k < 3; ++k) {
            out << pNode->Bounds.Min[k] << ' ' << pNode->Bounds.Max[k] << ' ';
        }
        out << "]";
        for (unsigned tID : pNode->vTriangles) {
            out << ' ' << tID;
        }
        out << '\n';
    }
    return out.str();
}

// ---- Structural check ------------------------------------------------------------

struct CheckOptions
{
    // Every live triangle with a finite centroid is filed.
    bool bAllLiveFiled = true;
    // Filed triangles are live, enclosed by their node boxes, and their
    // centroids lie in their node's cell (the mesh positions are those they
    // were filed with).
    bool bGeometry = true;
    // nSubtreeTris is exact (right after a full compaction).
    bool bSubtreeCounts = false;
};

// Compares the octree's own records with what a walk over its nodes finds. Visit fills the holder
// and count arrays from the nodes, and Run then compares them with the table. Error text is not
// reset between runs, so one checker serves one check.
class OctreeChecker
{
public:
    OctreeChecker(const IMeshOctree& octree, const VFTriangleMesh& mesh, CheckOptions options)
        : m_Octree(octree), m_Mesh(mesh), m_Options(options)
    {
    }

    ::testing::AssertionResult Run()
    {
        // Checks in stages: the root's position, then the walk, then the pool, then the table
        // entry by entry. A later stage relies on the earlier ones, so the first failing stage is
        // reported and ends the run.
        const Node* pRoot = m_Octree.GetRoot();
        if (pRoot == nullptr) {
            return ::testing::AssertionFailure() << "no root";
        }
        if (pRoot->nDepth != 0 || pRoot->nCellX != 0 || pRoot->nCellY != 0 || pRoot->nCellZ != 0) {
            return ::testing::AssertionFailure() << "root is not depth 0, cell 0";
        }
        // The range covers both the mesh's ids and the table's entries. Using just one would miss
        // a live triangle whose id lies past the table, or an entry left over past the mesh's last
        // id.
        const size_t nIDs = std::max<size_t>(m_Mesh.GetMaxTriangleID(), m_Octree.GetTriangleTableSize());
        m_vHolder.assign(nIDs, nullptr);
        m_vCount.assign(nIDs, 0);
        m_nNodes = 0;
        // An inverted box stands for empty: the first corner taken in replaces both limits. Visit
        // needs such a box from its caller; the one for the root is not read afterwards.
        Wm4::AxisAlignedBox3f content(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
        Visit(pRoot, nullptr, content);
        if (!m_Error.str().empty()) {
            return ::testing::AssertionFailure() << m_Error.str();
        }
        // More nodes in the pool than in the tree means some were dropped without being returned;
        // fewer means a returned node is still linked.
        if (m_nNodes != LiveNodeCount(m_Octree)) {
            return ::testing::AssertionFailure()
                   << "tree has " << m_nNodes << " nodes, the pool hands out " << LiveNodeCount(m_Octree);
        }
        for (size_t t = 0; t < nIDs; ++t) {
            const unsigned tID = static_cast<unsigned>(t);
            if (m_vCount[t] > 1) {
                return ::testing::AssertionFailure() << "triangle " << tID << " is filed " << m_vCount[t] << " times";
            }
            const IMeshOctree::TriInfo info = m_Octree.GetTriInfo(tID);
            // For an id found in no node the holder is null, so this also catches an entry that
            // still names a node after its triangle was taken out.
            if (info.pNode != m_vHolder[t]) {
                return ::testing::AssertionFailure() << "table entry of triangle " << tID << " names another node";
            }
            if (info.pDisplacedNode != nullptr) {
                return ::testing::AssertionFailure() << "triangle " << tID << " is filed displaced";
            }
            if (m_Options.bAllLiveFiled && m_Mesh.IsTriangle(tID) && IsFinite(Centroid(m_Mesh, tID)) &&
                m_vCount[t] != 1) {
                return ::testing::AssertionFailure() << "live triangle " << tID << " is not filed";
            }
        }
        return ::testing::AssertionSuccess();
    }

private:
    // Returns the number of triangles filed in the subtree; grows content by
    // their corners.
    uint64_t Visit(const Node* pNode, const Node* pParent, Wm4::AxisAlignedBox3f& content)
    {
        // Recursion works top down for the cell and parent checks and bottom up for the counts and
        // boxes: a child returns its triangle count and widens the parent's box before the parent
        // is judged. Problems are appended to m_Error and the walk goes on, so one run can report
        // several.
        ++m_nNodes;
        if (pNode->nDepth > IMeshOctree::MaxCellDepth) {
            m_Error << "node at depth " << pNode->nDepth << '\n';
        }
        // Nodes are expected to be found again by their depth and cell, so a node with wrong
        // coordinates shows up here even if it is linked correctly.
        if (m_Octree.FindParent(pNode) != pParent) {
            m_Error << "FindParent misses the parent of node " << Key(pNode) << '\n';
        }
        const Wm4::AxisAlignedBox3f cell =
            m_Octree.GetCellBox(pNode->nDepth, pNode->nCellX, pNode->nCellY, pNode->nCellZ);
        // Cell corners are computed in single precision, separately per level
        // and again after root expansions: allow a few units of rounding.
        const Wm4::AxisAlignedBox3f& root = m_Octree.GetRootBox();
        float fMagnitude = 1.0f;
        for (int k = 0; k < 3; ++k) {
            fMagnitude = std::max({fMagnitude, std::fabs(root.Min[k]), std::fabs(root.Max[k])});
        }
        // One part scales with the cell, the other with the largest root coordinate. For a root
        // cell of [-3.5, 4.5] and a node at depth 12, the side is 8 / 4096 = 0.00195, giving about
        // 0.000002 + 0.000018 = 0.00002; at that depth the coordinate part dominates.
        const float fTolerance = 1e-3f * (cell.Max[0] - cell.Min[0]) + 4e-6f * fMagnitude;
        // A node starts with its cell box. (A root made by expansion starts
        // with the old root's box instead: it encloses what is filed, not the
        // doubled cell.)
        if (pParent != nullptr && !BoxContainsBox(pNode->Bounds, cell, fTolerance)) {
            m_Error << "box of node " << Key(pNode) << " does not enclose its cell\n";
        }
        // Starts empty for each node and takes in the corners filed here and, through the
        // recursive calls, those filed below.
        Wm4::AxisAlignedBox3f subtree(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
        uint64_t nSubtree = pNode->vTriangles.size();
        for (unsigned tID : pNode->vTriangles) {
            // An id past the arrays cannot be counted and would index out of range, so it is
            // reported and skipped.
            if (tID >= m_vCount.size()) {
                m_Error << "id " << tID << " beyond the table\n";
                continue;
            }
            // Counted before the geometry option is looked at, so duplicates and wrong table
            // entries are found even when the positions are not checked.
            ++m_vCount[tID];
            m_vHolder[tID] = pNode;
            if (!m_Options.bGeometry) {
                continue;
            }
            // GetTriVertices needs a live triangle, so a dead one is reported and its corners are
            // not read.
            if (!m_Mesh.IsTriangle(tID)) {
                m_Error << "dead triangle " << tID << " is filed\n";
                continue;
            }
            V3 v[3];
            m_Mesh.GetTriVertices(tID, v);
            for (const V3& p : v) {
                Grow(subtree, p);
            }
            if (!BoxContainsPoint(cell, Centroid(m_Mesh, tID), fTolerance)) {
                m_Error << "centroid of triangle " << tID << " lies outside the cell of node " << Key(pNode) << '\n';
            }
        }
        for (int o = 0; o < 8; ++o) {
            const Node* pChild = pNode->pChildren[o];
            if (pChild == nullptr) {
                continue;
            }
            // Bit 0 of the octant is the x half, bit 1 the y half, bit 2 the z half, and a child's
            // cell is twice the parent's plus that bit. Octant 5 under cell (1, 0, 1) must be cell
            // (3, 0, 3).
            if (pChild->nDepth != pNode->nDepth + 1 || pChild->nCellX != 2 * pNode->nCellX + (o & 1) ||
                pChild->nCellY != 2 * pNode->nCellY + ((o >> 1) & 1) ||
                pChild->nCellZ != 2 * pNode->nCellZ + ((o >> 2) & 1)) {
                m_Error << "child " << o << " of node " << Key(pNode) << " has the wrong depth or cell\n";
            }
            nSubtree += Visit(pChild, pNode, subtree);
        }
        // The box encloses every triangle filed here or below, exactly.
        if (subtree.Min[0] <= subtree.Max[0] && !BoxContainsBox(pNode->Bounds, subtree, 0.0f)) {
            m_Error << "box of node " << Key(pNode) << " misses a triangle filed in its subtree\n";
        }
        // Hands this subtree's extent up to the caller. An empty subtree box is inverted and so
        // leaves content unchanged.
        for (int k = 0; k < 3; ++k) {
            content.Min[k] = std::min(content.Min[k], subtree.Min[k]);
            content.Max[k] = std::max(content.Max[k], subtree.Max[k]);
        }
        // The stored count is compared only on request, because edits after a compaction may leave
        // it out of date.
        if (m_Options.bSubtreeCounts && pNode->nSubtreeTris != nSubtree) {
            m_Error << "node " << Key(pNode) << " counts " << pNode->nSubtreeTris << " subtree triangles, has "
                    << nSubtree << '\n';
        }
        return nSubtree;
    }

    // The box value is the first argument of min and max, so a NaN coordinate compares false and
    // leaves the box as it was.
    static void Grow(Wm4::AxisAlignedBox3f& box, const V3& p)
    {
        for (int k = 0; k < 3; ++k) {
            box.Min[k] = std::min(box.Min[k], p[k]);
            box.Max[k] = std::max(box.Max[k], p[k]);
        }
    }

    static std::string Key(const Node* pNode)
    {
        std::ostringstream out;
        out << pNode->nDepth << ':' << pNode->nCellX << ',' << pNode->nCellY << ',' << pNode->nCellZ;
        return out.str();
    }

    // The octree and the mesh are held by reference and must outlive the checker, and neither may
    // change between the walk and the table comparison.
    const IMeshOctree& m_Octree;
    const VFTriangleMesh& m_Mesh;
    CheckOptions m_Options;
    // Per triangle id, the node in which the walk last found it, or null when it was found in
    // none.
    std::vector<const Node*> m_vHolder;
    // Per triangle id, the number of nodes in which the walk found it; more than one is an error.
    std::vector<int> m_vCount;
    size_t m_nNodes = 0;
    // Collects the problems found by Visit. Run treats an empty text as a passed walk.
    std::ostringstream m_Error;
};

::testing::AssertionResult CheckOctree(const IMeshOctree& octree, const VFTriangleMesh& mesh,
                                       CheckOptions options = CheckOptions())
{
    return OctreeChecker(octree, mesh, options).Run();
}

// Records every node-released emission by its cell key, in order.
struct ReleaseRecorder
{
    // The slot captures this, so the recorder must stay where it was constructed and must not be
    // copied or moved while connected.
    explicit ReleaseRecorder(IMeshOctree& octree)
        : connection(octree.m_NodeReleasedSignal.Connect([this](const Node* pNode) {
              // The key is copied at once because the node's fields cannot be relied on after the
              // release; later checks read the key, not the node.
              keys.emplace_back(pNode->nDepth, pNode->nCellX, pNode->nCellY, pNode->nCellZ);
              nodes.push_back(pNode);
          }))
    {
    }
    std::vector<std::tuple<int, int, int, int>> keys;
    // Kept for identity only: these nodes have been released, so the pointers may be compared but
    // not followed.
    std::vector<const Node*> nodes;
    // Declared last so that it is constructed after the lists the slot writes to and destroyed
    // before them.
    xgm::ScopedSignalConnection connection;
};

// A filter that accepts everything; only its pointer matters here.
class AcceptAll : public xgm::ITriangleFilter
{
public:
    bool Accept(unsigned) override { return true; }
};

size_t CountOccurrences(const std::string& text, const std::string& part)
{
    // Counts occurrences that do not overlap. The part must not be empty, because the search moves
    // on by its length.
    size_t nCount = 0;
    for (size_t nPos = text.find(part); nPos != std::string::npos; nPos = text.find(part, nPos + part.size())) {
        ++nCount;
    }
    return nCount;
}

// ---- Building and filing -----------------------------------------------------------

TEST(MeshOctreeBuildTest, NewOctreeIsUnbuiltWithDefaultSettings)
{
    VFTriangleMesh mesh;
    AddGrid(mesh, 4, 0.0f, 0.0f, 1.0f);
    // Constructing binds the mesh and builds nothing; the tree is made by the first call that
    // needs it, here GetBounds.
    IMeshOctree octree(&mesh);
    EXPECT_TRUE(octree.IsEmpty());
    EXPECT_EQ(octree.GetMesh(), &mesh);
    EXPECT_EQ(octree.GetRootScale(), 4.0f);
    EXPECT_EQ(octree.GetMaxDepth(), 12);
    EXPECT_FALSE(octree.GetTrackChangedNodes());
    EXPECT_EQ(octree.GetTriangleFilter(), nullptr);
    EXPECT_TRUE(octree.GetChangedNodes().empty());

    // The first use builds.
    const Wm4::AxisAlignedBox3f bounds = octree.GetBounds();
    EXPECT_FALSE(octree.IsEmpty());
    const Wm4::AxisAlignedBox3f meshBounds = mesh.GetBounds();
    // The bounds are those of the indexed geometry, not of the eight times larger root cell, and
    // must match the mesh exactly, without a tolerance.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(bounds.Min[k], meshBounds.Min[k]);
        EXPECT_EQ(bounds.Max[k], meshBounds.Max[k]);
    }
    // Building sets up the per-depth change lists even though tracking is off, so their number is
    // fixed before anything is recorded.
    EXPECT_EQ(octree.GetChangedNodes().size(), 20u);
    EXPECT_TRUE(CheckOctree(octree, mesh, {true, true, true}));
}

TEST(MeshOctreeBuildTest, RootCellIsEightTimesTheLargestSideAroundTheBoundsCentre)
{
    // The sides are 2, 1 and 0.5. The default root scale of 4 times the largest side gives 8 on
    // each side of the centre (2, 2.5, 3.25), so x runs from -6 to 10. These values are exact in
    // single precision, which is why the comparisons are exact too.
    VFTriangleMesh mesh;
    AddTriangle(mesh, V3(1, 2, 3), V3(3, 2, 3), V3(1, 3, 3.5f));  // largest side 2 (x)
    IMeshOctree octree(&mesh);
    octree.Rebuild();
    EXPECT_EQ(octree.GetRootSize(), 16.0f);
    const Wm4::AxisAlignedBox3f& root = octree.GetRootBox();
    const float fCenter[3] = {2.0f, 2.5f, 3.25f};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(root.Min[k], fCenter[k] - 8.0f);
        EXPECT_EQ(root.Max[k], fCenter[k] + 8.0f);
    }
    // The root's own box starts as its cell.
    const Wm4::AxisAlignedBox3f rootBounds = octree.GetRootBounds();
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(rootBounds.Min[k], root.Min[k]);
        EXPECT_EQ(rootBounds.Max[k], root.Max[k]);
    }
}

TEST(MeshOctreeBuildTest, MeshWithoutVerticesGivesAPointRootHoldingNothing)
{
    // The mesh is empty but bound, so the octree does get a root; compare the case without a mesh,
    // where it gets none.
    VFTriangleMesh mesh;
    IMeshOctree octree(&mesh);
    const Wm4::AxisAlignedBox3f bounds = octree.GetBounds();
    EXPECT_FALSE(octree.IsEmpty());
    for (int k = 0; k < 3; ++k) {
        // GetBounds reports the inverted box that stands for no geometry, while the root cell is
        // an ordinary point at the origin. Code reading the bounds must allow for Min greater than
        // Max.
        EXPECT_EQ(bounds.Min[k], FLT_MAX);
        EXPECT_EQ(bounds.Max[k], -FLT_MAX);
        EXPECT_EQ(octree.GetRootBox().Min[k], 0.0f);
        EXPECT_EQ(octree.GetRootBox().Max[k], 0.0f);
    }
    EXPECT_EQ(octree.GetRootSize(), 0.0f);
    EXPECT_TRUE(octree.GetRoot()->vTriangles.empty());
    EXPECT_TRUE(IMeshOctree::IsLeaf(octree.GetRoot()));
}

TEST(MeshOctreeBuildTest, WithoutAMeshNothingIsBuilt)
{
    // With no mesh bound there is nothing to take a root from. Rebuild, insertion, removal and
    // compaction must then return without creating one or failing.
    IMeshOctree octree;
    octree.Rebuild();
    EXPECT_TRUE(octree.IsEmpty());
    const Wm4::AxisAlignedBox3f rootBounds = octree.GetRootBounds();
    EXPECT_EQ(rootBounds.Min[0], FLT_MAX);
    octree.InsertTriangles(std::vector<unsigned>{0, 1});
    octree.RemoveTriangles(std::vector<unsigned>{0, 1});
    EXPECT_TRUE(octree.IsEmpty());
    EXPECT_EQ(octree.Compact(false), 0);
}

TEST(MeshOctreeBuildTest, RebuildWithAListFilesOnlyListedLiveTriangles)
{
    VFTriangleMesh mesh;
    // With 3 by 3 quads of two triangles the ids run from 0 to 17.
    AddGrid(mesh, 3, 0.0f, 0.0f, 1.0f);  // triangles 0..17
    mesh.RemoveTriangle(5);
    IMeshOctree octree(&mesh);
    // A full build first: the second build reuses the table's blocks, and
    // entries of unlisted ids must not keep their old nodes.
    octree.Rebuild();
    // The list is unsorted on purpose and holds a removed triangle (5), an id past the mesh (1000)
    // and the invalid id. These three are skipped, which leaves 2, 7 and 11.
    const std::vector<unsigned> vList = {7, 2, 5, 1000, IMesh::InvalidID, 11};
    octree.Rebuild(&vList);
    EXPECT_EQ(octree.CountFiledTriangles(), 3u);
    for (unsigned tID : {2u, 7u, 11u}) {
        EXPECT_NE(octree.GetTriInfo(tID).pNode, nullptr) << tID;
    }
    EXPECT_EQ(octree.GetTriInfo(5).pNode, nullptr);
    // Live triangles outside the list are rightly missing here, so the requirement that all be
    // filed is switched off; the table check still demands empty entries for them.
    EXPECT_TRUE(CheckOctree(octree, mesh, {false, true, true}));
}

TEST(MeshOctreeBuildTest, SmallTrianglesDescendToMaxDepthAndNoneStaysNearTheRoot)
{
    std::mt19937 rng(7);
    VFTriangleMesh mesh;
    AddSoup(mesh, rng, 300, 0.0f, 1.0f, 0.2f);
    AddGrid(mesh, 10, 0.0f, 0.0f, 1.0f);
    AddTriangle(mesh, V3(0.5f, 0.5f, 0.5f), V3(0.5f, 0.50001f, 0.5f), V3(0.5f, 0.5f, 0.50001f));
    // The tiny triangle was appended last, so its id is one below the mesh's id limit.
    const unsigned tTiny = mesh.GetMaxTriangleID() - 1;
    IMeshOctree octree(&mesh);
    octree.Rebuild();
    EXPECT_TRUE(CheckOctree(octree, mesh, {true, true, true}));
    // A triangle this small never straddles a cell enough to be held back, so the default maximum
    // depth of 12 is what stops it.
    EXPECT_EQ(octree.GetTriInfo(tTiny).pNode->nDepth, 12);
    // The root cell is eight times the bounds, so no triangle of the bounds
    // straddles the centre planes of the two top levels by enough to stay there.
    for (const Node* pNode : AllNodes(octree)) {
        if (pNode->nDepth <= 1) {
            EXPECT_TRUE(pNode->vTriangles.empty()) << "depth " << pNode->nDepth;
        }
    }
}

TEST(MeshOctreeBuildTest, StraddlingTriangleStopsWhereItCrossesTheCentrePlanesByMoreThanAQuarterCell)
{
    VFTriangleMesh mesh;
    // Bounds [-2.5, 2.5]^3: root cell [-20, 20]^3, side 40.
    AddTriangle(mesh, V3(-2.5f, -2.5f, -2.5f), V3(-2.49f, -2.5f, -2.5f), V3(-2.5f, -2.49f, -2.5f));
    // Together with the triangle added just before, this one does nothing but pin the bounds at
    // opposite corners, which fixes the root cell used in the calculation below.
    AddTriangle(mesh, V3(2.5f, 2.5f, 2.5f), V3(2.49f, 2.5f, 2.5f), V3(2.5f, 2.49f, 2.5f));
    const unsigned tBig = AddTriangle(mesh, V3(2, -1, -1), V3(-2.5f, -1.2f, -1), V3(-2.5f, -0.8f, -1));
    IMeshOctree octree(&mesh);
    octree.Rebuild();
    // Centroid (-1, -1, -1); radii 3, 1.5, 1.5 (vertex k paired with axis k).
    // Clearance m = min(|d_k| - r_k) against each cell centre on the way:
    //   depth 0, centre 0,    side 40: m = -2,   -m <= 10:  descend (octant 0)
    //   depth 1, centre -10,  side 20: m = 6:               descend (octant 7)
    //   depth 2, centre -5,   side 10: m = 1:               descend (octant 7)
    //   depth 3, centre -2.5, side 5:  m = -1.5, -m > 1.25: stays here
    // (with half a cell instead of a quarter it would have gone on).
    const Node* pNode = octree.GetTriInfo(tBig).pNode;
    ASSERT_NE(pNode, nullptr);
    EXPECT_EQ(pNode->nDepth, 3);
    // The path 0, 7, 7 gives the x bits 0, 1, 1, which read as binary are 3; y and z are the same.
    // With cells of side 5 from -20, cell 3 spans -5 to 0 and holds the centroid -1.
    EXPECT_EQ(pNode->nCellX, 3);
    EXPECT_EQ(pNode->nCellY, 3);
    EXPECT_EQ(pNode->nCellZ, 3);
    EXPECT_TRUE(CheckOctree(octree, mesh, {true, true, true}));
}

TEST(MeshOctreeBuildTest, CentroidOnACentrePlaneGoesToTheLowerSide)
{
    VFTriangleMesh mesh;
    // Two small triangles at opposite corners make the bounds symmetric about 0, so the root's
    // centre planes lie exactly at 0.
    AddTriangle(mesh, V3(-1, -1, -1), V3(-0.99f, -1, -1), V3(-1, -0.99f, -1));
    AddTriangle(mesh, V3(1, 1, 1), V3(0.99f, 1, 1), V3(1, 0.99f, 1));
    // All three x are 0, the root centre's x.
    const unsigned tID = AddTriangle(mesh, V3(0, 0.5f, 0.5f), V3(0, 0.51f, 0.5f), V3(0, 0.5f, 0.51f));
    IMeshOctree octree(&mesh);
    octree.Rebuild();
    const Node* pNode = octree.GetTriInfo(tID).pNode;
    ASSERT_NE(pNode, nullptr);
    // The shift below drops all but the first step's bit and needs a depth of at least 1. At depth
    // 12 the lower half is cells 0 to 2047, which shift by 11 to 0, and 2048 and up shift to 1.
    ASSERT_GE(pNode->nDepth, 1);
    // The first step went to the lower x half, the others to the upper halves.
    EXPECT_EQ(pNode->nCellX >> (pNode->nDepth - 1), 0);
    EXPECT_EQ(pNode->nCellY >> (pNode->nDepth - 1), 1);
    EXPECT_EQ(pNode->nCellZ >> (pNode->nDepth - 1), 1);
}

// Whether the root has to expand depends on the centroid alone, while boxes grow by the corners. A
// large triangle with its centroid inside therefore widens the boxes past the cell and leaves the
// cell as it is.
TEST(MeshOctreeBuildTest, FilingGrowsEveryBoxOnThePathEvenBeyondTheRootCell)
{
    VFTriangleMesh mesh;
    AddGrid(mesh, 4, -1.0f, -1.0f, 2.0f);  // root cell [-8, 8] in x and y
    IMeshOctree octree(&mesh);
    octree.Rebuild();
    // Centroid (0, 0.1, 3) inside the root cell, corners far outside it.
    const unsigned tID = AddTriangle(mesh, V3(-20, 0, 0), V3(20, 0.1f, 0), V3(0, 0.2f, 9));
    octree.InsertTriangles(std::vector<unsigned>{tID});
    const Wm4::AxisAlignedBox3f rootBounds = octree.GetRootBounds();
    EXPECT_EQ(rootBounds.Min[0], -20.0f);
    EXPECT_EQ(rootBounds.Max[0], 20.0f);
    EXPECT_EQ(rootBounds.Max[2], 9.0f);
    EXPECT_EQ(octree.GetRootSize(), 16.0f);  // no expansion
    // The bounds of the indexed geometry grow by every corner too.
    const Wm4::AxisAlignedBox3f bounds = octree.GetBounds();
    EXPECT_EQ(bounds.Min[0], -20.0f);
    EXPECT_EQ(bounds.Max[0], 20.0f);
    EXPECT_EQ(bounds.Max[2], 9.0f);
    EXPECT_TRUE(CheckOctree(octree, mesh));
}

TEST(MeshOctreeBuildTest, TriangleWithoutAFiniteCentroidIsNotFiled)
{
    VFTriangleMesh mesh;
    AddGrid(mesh, 2, 0.0f, 0.0f, 1.0f);
    IMeshOctree octree(&mesh);
    octree.Rebuild();
    // The bad triangles are added after the build, so the root and the bounds come from finite
    // positions and any change in them would be due to the insertion.
    const float fInf = std::numeric_limits<float>::infinity();
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const unsigned tInf = AddTriangle(mesh, V3(fInf, 0, 0), V3(0, 1, 0), V3(0, 0, 1));
    const unsigned tNaN = AddTriangle(mesh, V3(0, fNaN, 0), V3(0, 1, 0), V3(0, 0, 1));
    const Wm4::AxisAlignedBox3f before = octree.GetBounds();
    octree.InsertTriangles(std::vector<unsigned>{tInf, tNaN});
    EXPECT_EQ(octree.GetTriInfo(tInf).pNode, nullptr);
    EXPECT_EQ(octree.GetTriInfo(tNaN).pNode, nullptr);
    // The direct call reports the refusal through its result; InsertTriangles skips the triangle
    // silently.
    EXPECT_FALSE(octree.InsertTriangle_MaxDepth(tInf, false));
    const Wm4::AxisAlignedBox3f after = octree.GetBounds();
    // The bounds must not take in the rejected corners: one infinite or NaN value would spoil them
    // for the whole tree.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(after.Min[k], before.Min[k]);
        EXPECT_EQ(after.Max[k], before.Max[k]);
    }
    EXPECT_TRUE(CheckOctree(octree, mesh));
}

TEST(MeshOctreeBuildTest, FilingDisplacedWithoutADisplacementSourceDoesNothing)
{
    VFTriangleMesh mesh;
    AddGrid(mesh, 2, 0.0f, 0.0f, 1.0f);
    IMeshOctree octree(&mesh);
    octree.Rebuild();
    // A refused displaced filing must leave the existing regular filing of triangle 0 alone, which
    // the check afterwards confirms.
    EXPECT_FALSE(octree.InsertTriangle_MaxDepth(0, true));
    EXPECT_EQ(octree.GetTriInfo(0).pDisplacedNode, nullptr);
    EXPECT_TRUE(CheckOctree(octree, mesh));
}

TEST(MeshOctreeBuildTest, SameInputGivesTheSameTreeWhateverTheNodeAddresses)
{
    std::mt19937 rng(3);
    VFTriangleMesh mesh;
    AddSoup(mesh, rng, 400, -2.0f, 2.0f, 0.3f);
    IMeshOctree first(&mesh);
    first.Rebuild();
    // Other node addresses, and a pool that has been through other trees.
    IMeshOctree second(&mesh);
    second.Rebuild();
    // The detour through depth 4 releases nodes and hands them out again in another order, so the
    // last build gets different addresses. Any order in the tree that depended on pointers would
    // show up in the text.
    second.SetMaxDepth(4);
    second.Rebuild();
    second.SetMaxDepth(12);
    second.Rebuild();
    EXPECT_EQ(Describe(first), Describe(second));
}

// One expected mapping from a triangle count to the maximum depth chosen for it.
struct MaxDepthCase
{
    size_t nTriangles;
    int nDepth;
};

// The depth is the base-2 logarithm of the count rounded up, and at least 3. For 100 triangles the
// logarithm is 6.64, giving 7; for 9 it is 3.17, giving 4; 8 sits on the boundary and must stay at
// 3.
TEST(MeshOctreeBuildTest, MaxDepthFromTriangleCount)
{
    // 8 gives 3 only because ln(8) x -1.4426950408889634 is -2.9999999999999996.
    const MaxDepthCase cases[] = {{0, 3},   {1, 3},     {2, 3},       {8, 3},          {9, 4},
                                  {100, 7}, {1000, 10}, {100000, 17}, {4000000000u, 32}};
    for (const MaxDepthCase& c : cases) {
        IMeshOctree octree;
        octree.SetMaxDepthFromTriangleCount(c.nTriangles);
        EXPECT_EQ(octree.GetMaxDepth(), c.nDepth) << c.nTriangles;
        // The call also replaces the root scale, 4 by default, with 1.1, so choosing the depth
        // this way changes the root cell of the next build as well.
        EXPECT_EQ(octree.GetRootScale(), 1.1f);
    }
}

TEST(MeshOctreeBuildTest, MeshesBeyond32kTrianglesKeepExactCellCoordinates)
{
    // Tiny triangles spread over the unit cube reach depth 16, where cell
    // coordinates run up to 65535.
    std::mt19937 rng(11);
    VFTriangleMesh mesh;
    // The triangles are far smaller than the deepest cells, so it is the depth limit that stops
    // them and not their size.
    AddSoup(mesh, rng, 40000, 0.0f, 1.0f, 1e-6f);
    IMeshOctree octree(&mesh);
    octree.SetMaxDepthFromTriangleCount(mesh.GetTriangleCount());
    // The base-2 logarithm of 40000 is 15.29, which rounds up to 16.
    ASSERT_EQ(octree.GetMaxDepth(), 16);
    octree.Rebuild();
    int nDeepest = 0;
    int nLargestCell = 0;
    for (const Node* pNode : AllNodes(octree)) {
        nDeepest = std::max(nDeepest, pNode->nDepth);
        nLargestCell = std::max({nLargestCell, pNode->nCellX, pNode->nCellY, pNode->nCellZ});
    }
    EXPECT_EQ(nDeepest, 16);
    // Coordinates past 32767 do not fit a signed 16-bit integer, so this makes sure the run really
    // reached the range that needs wider ones.
    EXPECT_GT(nLargestCell, 32767);
    EXPECT_TRUE(CheckOctree(octree, mesh, {true, true, true}));
}

TEST(MeshOctreeBuildTest, DepthSettingsBeyondTheSupportedDepthAreCapped)
{
    std::mt19937 rng(5);
    VFTriangleMesh mesh;
    AddSoup(mesh, rng, 50, 0.0f, 1.0f, 1e-7f);
    // One setting lies above the supported depth and one is negative. Neither may lead to nodes
    // deeper than MaxCellDepth, and neither may lose a triangle.
    for (int nSetting : {40, -3}) {
        IMeshOctree octree(&mesh);
        octree.SetMaxDepth(nSetting);
        octree.Rebuild();
        for (const Node* pNode : AllNodes(octree)) {
            EXPECT_LE(pNode->nDepth, IMeshOctree::MaxCellDepth);
        }
        EXPECT_EQ(octree.CountFiledTriangles(), 50u);
        // Deep cells are below float resolution: only the structure is checked.
        EXPECT_TRUE(CheckOctree(octree, mesh, {true, false, true})) << nSetting;
    }
}

TEST(MeshOctreeBuildTest, InitializeRootUsesScaleFourAndFilesNothing)
{
    VFTriangleMesh mesh;
    AddTriangle(mesh, V3(0, 0, 0), V3(2, 0, 0), V3(0, 1, 0));
    IMeshOctree octree(&mesh);
    // The scale of 1.5 is set to show that InitializeRoot ignores it and uses 4: the largest side
    // is 2, so the cell side is 16. The setting itself must survive for later builds.
    octree.SetRootScale(1.5f);
    octree.InitializeRoot();
    ASSERT_FALSE(octree.IsEmpty());
    EXPECT_EQ(octree.GetRootSize(), 16.0f);
    EXPECT_EQ(octree.GetRootBox().Min[0], 1.0f - 8.0f);
    EXPECT_EQ(octree.CountFiledTriangles(), 0u);
    EXPECT_EQ(octree.GetRootScale(), 1.5f);

    // CreateRoot drops what was filed and starts again from the same cell.
    ASSERT_TRUE(octree.InsertTriangle_MaxDepth(0, false));
    octree.CreateRoot();
    EXPECT_EQ(octree.CountFiledTriangles(), 0u);
    EXPECT_EQ(octree.GetTriInfo(0).pNode, nullptr);
    EXPECT_EQ(octree.GetRootSize(), 16.0f);
    EXPECT_TRUE(IMeshOctree::IsLeaf(octree.GetRoot()));
    // Releasing the old tree must return its nodes to the pool, leaving just the new root handed
    // out.
    EXPECT_EQ(LiveNodeCount(octree), 1u);
}

// ---- Root expansion ------------------------------------------------------------------

TEST(MeshOctreeExpandTest, CentroidOutsideTheRootDoublesItOncePerMessagePair)
{
    VFTriangleMesh mesh;
    AddGrid(mesh, 8, 0.0f, 0.0f, 1.0f);  // root cell [-3.5, 4.5] x [-3.5, 4.5], side 8
    IMeshOctree octree(&mesh);
    octree.Rebuild();
    const Wm4::AxisAlignedBox3f rootBefore = octree.GetRootBox();
    ASSERT_EQ(octree.GetRootSize(), 8.0f);
    // Taken before the expansion, to show later that a filed triangle stays in its cell while the
    // cell's depth number goes up.
    const int nDepthOfFirst = octree.GetTriInfo(0).pNode->nDepth;
    ReleaseRecorder released(octree);

    // Started after the build so that the captured text comes from the insertion alone.
    xgm::DebugOutputCapture capture;
    // Centroid (20, 20, 0): three doublings (16, 32, 64) reach it.
    const unsigned tID = AddTriangle(mesh, V3(19, 19, 0), V3(21, 19, 0), V3(20, 22, 0));
    octree.InsertTriangles(std::vector<unsigned>{tID});

    std::string expected;
    // The cell is centred on 0.5 in x and y, so sides 16 and 32 reach only 8.5 and 16.5, and side
    // 64 reaches 32.5, past the centroid at 20. Each doubling prints its own pair of lines.
    for (int i = 0; i < 3; ++i) {
        expected += "[IMeshOctree::InsertTriangle_MaxDepth] FAIL: centroid (20.000000,20.000000,0.000000) is not "
                    "contained in root box\n";
        expected += "   [IMeshOctree::InsertTriangle_MaxDepth] Trying to expand root box...\n";
    }
    EXPECT_EQ(capture.Text(), expected);
    EXPECT_EQ(octree.GetRootSize(), 64.0f);
    // The maximum depth rises by one per doubling, from 12 to 15, so the smallest cells keep their
    // size although the root is eight times larger.
    EXPECT_EQ(octree.GetMaxDepth(), 15);
    // The centre is compared with a tolerance, because each doubling computes the cell corners
    // again in single precision.
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR((octree.GetRootBox().Min[k] + octree.GetRootBox().Max[k]) * 0.5f,
                    (rootBefore.Min[k] + rootBefore.Max[k]) * 0.5f, 1e-5f);
    }
    // The new root's box is the old root's box, not the doubled cell.
    EXPECT_EQ(octree.GetRootBounds().Min[0], -3.5f);
    // Each expansion releases the old root and nothing else.
    ASSERT_EQ(released.keys.size(), 3u);
    for (const auto& key : released.keys) {
        EXPECT_EQ(key, std::make_tuple(0, 0, 0, 0));
    }
    EXPECT_TRUE(CheckOctree(octree, mesh));
    // Earlier triangles keep their cells, now three levels deeper.
    EXPECT_EQ(octree.GetTriInfo(0).pNode->nDepth, nDepthOfFirst + 3);
}

TEST(MeshOctreeExpandTest, RecordedChangesFollowTheirNodesDown)
{
    VFTriangleMesh mesh;
    AddGrid(mesh, 8, 0.0f, 0.0f, 1.0f);
    IMeshOctree octree(&mesh);
    octree.Rebuild();
    // Tracking is switched on after the build, so the removal below is the first recorded change
    // and marks exactly one node.
    octree.SetTrackChangedNodes(true);
    octree.RemoveTriangles(std::vector<unsigned>{0});
    const Node* pChanged = nullptr;
    for (const Node* pNode : AllNodes(octree)) {
        if (pNode->bChanged) {
            pChanged = pNode;
        }
    }
    ASSERT_NE(pChanged, nullptr);
    const int nDepthBefore = pChanged->nDepth;
    ASSERT_EQ(octree.GetChangedNodes()[static_cast<size_t>(nDepthBefore)].size(), 1u);

    // The centroid lies at about x = 30.3, so as above three doublings are needed and the maximum
    // depth becomes 15.
    const unsigned tFar = AddTriangle(mesh, V3(30, 0, 0), V3(31, 0, 0), V3(30, 1, 0));
    octree.InsertTriangles(std::vector<unsigned>{tFar});
    ASSERT_EQ(octree.GetMaxDepth(), 15);
    EXPECT_EQ(pChanged->nDepth, nDepthBefore + 3);
    const auto& lists = octree.GetChangedNodes();
    // Checked before indexing: the change lists are kept per depth and must have grown along with
    // the tree.
    ASSERT_GT(lists.size(), static_cast<size_t>(nDepthBefore + 3));
    // The changed node has to be listed under its new depth. Left under the old one, it would
    // disagree with its own depth and be looked up at the wrong level.
    EXPECT_NE(std::find(lists[static_cast<size_t>(nDepthBefore + 3)].begin(),
                        lists[static_cast<size_t>(nDepthBefore + 3)].end(), pChanged),
              lists[static_cast<size_t>(nDepthBefore + 3)].end());
    EXPECT_GE(lists.size(), static_cast<size_t>(octree.GetMaxDepth()) + 1);

    // The triangle left the tree earlier but was still live in the mesh. It goes from the mesh too
    // before the check, which would otherwise report a live triangle that is not filed.
    mesh.RemoveTriangle(0);
    int nReleased = 0;
    octree.CompactChangedNodes(nReleased);
    EXPECT_TRUE(CheckOctree(octree, mesh));
}

// One way to end up with a root cell that doubling cannot enlarge; setUp runs before the build and
// may change both the mesh and the octree's settings.
struct DegenerateRootCase
{
    const char* pName;
    std::function<void(VFTriangleMesh&, IMeshOctree&)> setUp;
};

// A root cell of side 0 (or one that is not finite) cannot grow by doubling;
// inserting elsewhere must still terminate and file the triangle.
TEST(MeshOctreeExpandTest, DegenerateRootCellsStillTakeTrianglesElsewhere)
{
    const float fInf = std::numeric_limits<float>::infinity();
    const DegenerateRootCase cases[] = {
        {"mesh without vertices", [](VFTriangleMesh&, IMeshOctree&) {}},
        {"all vertices at one point",
         [](VFTriangleMesh& mesh, IMeshOctree&) { AddTriangle(mesh, V3(1, 1, 1), V3(1, 1, 1), V3(1, 1, 1)); }},
        {"root scale 0",
         [](VFTriangleMesh& mesh, IMeshOctree& octree) {
             AddGrid(mesh, 3, 0.0f, 0.0f, 1.0f);
             octree.SetRootScale(0.0f);
         }},
        {"vertex at infinity",
         [fInf](VFTriangleMesh& mesh, IMeshOctree&) {
             AddGrid(mesh, 3, 0.0f, 0.0f, 1.0f);
             mesh.AppendVertex(V3(fInf, 0, 0));
         }},
    };
    for (const DegenerateRootCase& c : cases) {
        SCOPED_TRACE(c.pName);
        VFTriangleMesh mesh;
        IMeshOctree octree(&mesh);
        c.setUp(mesh, octree);
        octree.Rebuild();
        ASSERT_FALSE(octree.IsEmpty());
        // One triangle to either side of the old root and one shrunk to a point. They are inserted
        // one at a time, so each must cope with the root the previous one left.
        std::vector<unsigned> vNew;
        vNew.push_back(AddTriangle(mesh, V3(5, 5, 5), V3(6, 5, 5), V3(5, 6, 5)));
        vNew.push_back(AddTriangle(mesh, V3(-50, 3, 0), V3(-49, 3, 0), V3(-50, 4, 0)));
        vNew.push_back(AddTriangle(mesh, V3(2, 2, 2), V3(2, 2, 2), V3(2, 2, 2)));
        xgm::DebugOutputCapture capture;
        for (unsigned tID : vNew) {
            octree.InsertTriangles(std::vector<unsigned>{tID});
            EXPECT_NE(octree.GetTriInfo(tID).pNode, nullptr) << tID;
        }
        EXPECT_TRUE(CheckOctree(octree, mesh));
        // The new root must also enclose the triangles filed before it was replaced, not just the
        // one that caused the replacement.
        const Wm4::AxisAlignedBox3f rootBounds = octree.GetRootBounds();
        for (unsigned tID : LiveTriangles(mesh)) {
            EXPECT_TRUE(BoxContainsPoint(rootBounds, Centroid(mesh, tID))) << tID;
        }
    }
}

TEST(MeshOctreeExpandTest, ReRootingAnnouncesEveryDroppedNode)
{
    VFTriangleMesh mesh;
    AddTriangle(mesh, V3(1, 1, 1), V3(1, 1, 1), V3(1, 1, 1));
    IMeshOctree octree(&mesh);
    octree.Rebuild();
    ReleaseRecorder released(octree);
    // Counted before the insertion: a root of side 0 is replaced rather than doubled, so all the
    // old nodes go and each must be announced, so that listeners do not keep pointers to them.
    const size_t nNodes = LiveNodeCount(octree);
    const unsigned tID = AddTriangle(mesh, V3(5, 5, 5), V3(6, 5, 5), V3(5, 6, 5));
    octree.InsertTriangles(std::vector<unsigned>{tID});
    EXPECT_EQ(released.nodes.size(), nNodes);
    EXPECT_TRUE(CheckOctree(octree, mesh));
}

// ---- Insertion and removal --------------------------------------------------------------

class MeshOctreeEditTest : public ::testing::Test
{
protected:
    // The grid has 20 * 20 * 2 = 800 triangles with ids 0 to 799, and its root cell reaches from
    // -3.5 to 4.5 in x and y, so moderate moves do not expand the root.
    void SetUp() override
    {
        AddGrid(m_Mesh, 20, 0.0f, 0.0f, 1.0f);
        m_Octree.SetMesh(&m_Mesh);
        m_Octree.Rebuild();
    }

    // The octree refers to the mesh, so the mesh is declared first and destroyed last.
    VFTriangleMesh m_Mesh;
    IMeshOctree m_Octree;
};

TEST_F(MeshOctreeEditTest, RemovedTrianglesLeaveTheirNodesWhichStay)
{
    const size_t nNodes = LiveNodeCount(m_Octree);
    const std::vector<unsigned> vRemove = TrianglesNear(m_Mesh, V3(0.5f, 0.5f, 0), 0.2f);
    ASSERT_FALSE(vRemove.empty());
    for (unsigned tID : vRemove) {
        // The mesh triangles go first. The octree must therefore find their nodes from its own
        // table, since their positions can no longer be asked for.
        m_Mesh.RemoveTriangle(tID);
    }
    m_Octree.RemoveTriangles(vRemove);
    // Removal leaves emptied nodes in place; they go in a later compaction, so node pointers held
    // by others survive an edit.
    EXPECT_EQ(LiveNodeCount(m_Octree), nNodes);
    EXPECT_EQ(m_Octree.CountFiledTriangles(), m_Mesh.GetTriangleCount());
    EXPECT_TRUE(CheckOctree(m_Octree, m_Mesh));
}

TEST_F(MeshOctreeEditTest, RemovingIdsBeyondTheTableOrUnfiledChangesNothing)
{
    const std::string before = Describe(m_Octree);
    const size_t nTable = m_Octree.GetTriangleTableSize();
    // The first id past the table, one well past it and the invalid id cover the range check at
    // its edge and at its extreme.
    m_Octree.RemoveTriangles(std::vector<unsigned>{static_cast<unsigned>(nTable), static_cast<unsigned>(nTable) + 100,
                                                   IMesh::InvalidID});
    EXPECT_EQ(Describe(m_Octree), before);
    m_Octree.RemoveTriangles(std::vector<unsigned>{3});
    // Removing the same triangle again finds an empty table entry and must not lower the count a
    // second time: 799 remain.
    m_Octree.RemoveTriangles(std::vector<unsigned>{3});
    EXPECT_EQ(m_Octree.CountFiledTriangles(), m_Mesh.GetTriangleCount() - 1);
}

TEST_F(MeshOctreeEditTest, InsertingDeletedTrianglesChangesNothingForThem)
{
    const Node* pNode = m_Octree.GetTriInfo(10).pNode;
    m_Mesh.RemoveTriangle(10);
    // Triangle 10 is dead but still filed. Inserting it neither moves nor removes it, so a deleted
    // triangle has to be taken out with RemoveTriangles. The two huge ids must not make the table
    // grow to hold them.
    m_Octree.InsertTriangles(std::vector<unsigned>{10, IMesh::InvalidID, 1u << 30});
    EXPECT_EQ(m_Octree.GetTriInfo(10).pNode, pNode);
    EXPECT_EQ(pNode->vTriangles.count(10), 1u);
    EXPECT_EQ(m_Octree.GetTriangleTableSize(), m_Mesh.GetMaxTriangleID());
}

TEST_F(MeshOctreeEditTest, MovedTriangleEndsUpInExactlyOneNode)
{
    // Move one vertex far within the root; its triangles move with it.
    const unsigned vID = m_Mesh.GetTriangle(0)[0];
    m_Mesh.SetVertex(vID, V3(2.5f, -1.5f, 0.7f));
    std::vector<unsigned> vTris;
    m_Mesh.GetVertexTriangles(vID, vTris, false);
    // Inserting a triangle that is already filed moves it: it has to leave its old node first. All
    // triangles at the vertex are passed, since each centroid changed.
    m_Octree.InsertTriangles(vTris);
    EXPECT_TRUE(CheckOctree(m_Octree, m_Mesh));
    // The set form, twice over the same ids, changes nothing further.
    const std::string before = Describe(m_Octree);
    const std::set<unsigned> setTris(vTris.begin(), vTris.end());
    m_Octree.InsertTriangles(setTris);
    // The second argument is an upper limit for the ids, given by the caller instead of being
    // worked out from the set; the result must be the same.
    m_Octree.InsertTriangles(setTris, m_Mesh.GetMaxTriangleID());
    EXPECT_EQ(Describe(m_Octree), before);
}

TEST_F(MeshOctreeEditTest, IdFarBeyondTheTableGrowsItWithSlack)
{
    ASSERT_EQ(m_Octree.GetTriangleTableSize(), m_Mesh.GetMaxTriangleID());
    // Built before the new triangles exist, so this octree's table is still at its original size
    // when it is given the wrong limit further down.
    IMeshOctree other(&m_Mesh);
    other.Rebuild();
    std::mt19937 rng(1);
    const std::vector<unsigned> vNew = AddSoup(m_Mesh, rng, 3000, 0.0f, 1.0f, 0.01f);
    m_Octree.InsertTriangles(std::vector<unsigned>{vNew.back()});
    // The last new id is 3799, so the table jumps to 3799 + 2048 = 5847 entries in one step and
    // later ids close above do not make it grow each time.
    EXPECT_EQ(m_Octree.GetTriangleTableSize(), static_cast<size_t>(vNew.back()) + 2048);
    EXPECT_NE(m_Octree.GetTriInfo(vNew.back()).pNode, nullptr);
    // Only the last of the 3000 new triangles was inserted, so live triangles without a node are
    // expected.
    EXPECT_TRUE(CheckOctree(m_Octree, m_Mesh, {false, true, false}));
    // Triangles listed above a (wrong) bound still get their entries.
    other.InsertTriangles(vNew, 5);
    EXPECT_TRUE(CheckOctree(other, m_Mesh));
}

TEST_F(MeshOctreeEditTest, EveryChangeDropsTheTriangleFilter)
{
    AcceptAll filter;
    // Each entry is one change to run against a tree with a filter set. The order matters little,
    // because the loop rebuilds the tree when Clear or SetMesh has left it unbuilt.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"RemoveTriangles", [&] { m_Octree.RemoveTriangles(std::vector<unsigned>{1}); }},
        {"InsertTriangles", [&] { m_Octree.InsertTriangles(std::vector<unsigned>{1}); }},
        {"InsertTriangles(set)", [&] { m_Octree.InsertTriangles(std::set<unsigned>{2}); }},
        {"Compact", [&] { m_Octree.Compact(false); }},
        {"PartialCompact", [&] { m_Octree.PartialCompact(0, false); }},
        {"CompactChangedNodes",
         [&] {
             // Without tracking, CompactChangedNodes does nothing, so it is switched on first to
             // make this a real change.
             m_Octree.SetTrackChangedNodes(true);
             int n = 0;
             m_Octree.CompactChangedNodes(n);
         }},
        {"RemapTriangles", [&] { m_Octree.RemapTriangles([](unsigned t) { return t; }); }},
        {"Rebuild", [&] { m_Octree.Rebuild(); }},
        {"Clear", [&] { m_Octree.Clear(); }},
        {"SetMesh", [&] { m_Octree.SetMesh(&m_Mesh); }},
    };
    for (const auto& change : changes) {
        // This has to come before the filter is set, because a build drops the filter as well.
        m_Octree.GetBounds();  // built again after Clear / SetMesh
        m_Octree.SetTriangleFilter(&filter);
        ASSERT_EQ(m_Octree.GetTriangleFilter(), &filter);
        change.second();
        EXPECT_EQ(m_Octree.GetTriangleFilter(), nullptr) << change.first;
    }
    // Reading a built tree does not drop it.
    m_Octree.GetBounds();
    m_Octree.SetTriangleFilter(&filter);
    m_Octree.GetBounds();
    m_Octree.GetRootBounds();
    EXPECT_EQ(m_Octree.GetTriangleFilter(), &filter);
    EXPECT_TRUE(m_Octree.AcceptTriangle(3));
}

TEST_F(MeshOctreeEditTest, ClearingAnnouncesEveryNodeChildrenFirst)
{
    ReleaseRecorder released(m_Octree);
    const size_t nNodes = LiveNodeCount(m_Octree);
    const Node* pRoot = m_Octree.GetRoot();
    m_Octree.Clear();
    EXPECT_TRUE(m_Octree.IsEmpty());
    ASSERT_EQ(released.nodes.size(), nNodes);
    // Children are released before their parent, so the root comes last and a listener can still
    // rely on a node's parent when it hears of the node.
    EXPECT_EQ(released.nodes.back(), pRoot);
    // Together with the size check this shows that no node was announced twice.
    EXPECT_EQ(std::set<const Node*>(released.nodes.begin(), released.nodes.end()).size(), nNodes);
    EXPECT_EQ(m_Octree.GetChangedNodes().size(), 20u);
    EXPECT_EQ(m_Octree.GetTriangleTableSize(), 0u);
    EXPECT_EQ(m_Octree.GetTriInfo(0).pNode, nullptr);
    // The mesh stays bound; the next use rebuilds.
    m_Octree.GetBounds();
    EXPECT_TRUE(CheckOctree(m_Octree, m_Mesh, {true, true, true}));
}

TEST_F(MeshOctreeEditTest, NodeOperationsAnswerFromCellGeometry)
{
    const Wm4::AxisAlignedBox3f box(1, 2, 3, 4, 5, 6);
    // The box is given as minimum and maximum per axis. Bit 0 of the corner selects x, bit 1 y,
    // bit 2 z: corner 6 is binary 110, so it takes the minimum in x and the maxima in y and z, (1,
    // 4, 6).
    EXPECT_EQ(IMeshOctree::GetBoxCorner(box, 0), V3(1, 3, 5));
    EXPECT_EQ(IMeshOctree::GetBoxCorner(box, 1), V3(2, 3, 5));
    EXPECT_EQ(IMeshOctree::GetBoxCorner(box, 6), V3(1, 4, 6));
    EXPECT_EQ(IMeshOctree::GetBoxCorner(box, 7), V3(2, 4, 6));

    // Cells halve per level from the root cell.
    const Wm4::AxisAlignedBox3f& root = m_Octree.GetRootBox();
    const Wm4::AxisAlignedBox3f cell = m_Octree.GetCellBox(2, 3, 0, 1);
    // At depth 2 the root side is divided by 2 * 2 = 4, so cell 3 in x is the last quarter.
    const float fSide = m_Octree.GetRootSize() / 4.0f;
    EXPECT_FLOAT_EQ(cell.Min[0], root.Min[0] + 3 * fSide);
    EXPECT_FLOAT_EQ(cell.Max[0], root.Min[0] + 4 * fSide);
    EXPECT_FLOAT_EQ(cell.Min[1], root.Min[1]);
    EXPECT_FLOAT_EQ(cell.Min[2], root.Min[2] + fSide);

    EXPECT_EQ(m_Octree.FindParent(m_Octree.GetRoot()), nullptr);
    const Node* pLeaf = m_Octree.GetTriInfo(0).pNode;
    ASSERT_NE(pLeaf, nullptr);
    EXPECT_TRUE(IMeshOctree::IsLeaf(pLeaf));
    EXPECT_FALSE(IMeshOctree::IsEmptyLeaf(pLeaf));
    EXPECT_FALSE(IMeshOctree::IsLeaf(m_Octree.GetRoot()));
    // A node whose cell has no path from the root has no parent.
    Node orphan;
    // Depth 5 has cells 0 to 31, so this is the cell in the far upper corner, where the grid has
    // no nodes. The parent is looked up by depth and cell, so a node outside the tree can be asked
    // about.
    orphan.nDepth = 5;
    orphan.nCellX = 31;
    orphan.nCellY = 31;
    orphan.nCellZ = 31;
    EXPECT_EQ(m_Octree.FindParent(&orphan), nullptr);
}

TEST_F(MeshOctreeEditTest, RemovingADisplacedFilingReportsTheAssertion)
{
    // The displacement mode is the only filer of displaced copies; plant one.
    Node* pNode = const_cast<Node*>(m_Octree.GetTriInfo(4).pNode);
    // A displaced filing consists of the node's set and the table entry. The set is changed here
    // and the table just below, so that the two agree.
    pNode->vDisplacedTriangles.insert(4);
    struct Access : IMeshOctree
    {
        // Naming the protected setter through a derived type gives a member pointer of the base
        // class, which can then be called on any octree, not just on an Access.
        static void SetDisplaced(IMeshOctree& octree, unsigned tID, Node* pNode)
        {
            (octree.*(&Access::SetDisplacedNode))(tID, pNode);
        }
    };
    Access::SetDisplaced(m_Octree, 4, pNode);
    xgm::DebugOutputCapture capture;
    m_Octree.RemoveTriangles(std::vector<unsigned>{4});
    EXPECT_NE(capture.Text().find("m_vTriToNode[tID].pDisplacedNode == NULL"), std::string::npos);
    // The regular filing is still taken out although the assertion was reported.
    EXPECT_EQ(m_Octree.GetTriInfo(4).pNode, nullptr);
    // A node with a displaced copy is never released.
    m_Octree.Compact(false);
    // The node lost its regular filing but still holds the displaced one, so compaction must treat
    // it as occupied; releasing it would leave the table pointing at a released node.
    EXPECT_EQ(m_Octree.GetTriInfo(4).pDisplacedNode, pNode);
    bool bFound = false;
    for (const Node* p : AllNodes(m_Octree)) {
        bFound = bFound || p == pNode;
    }
    EXPECT_TRUE(bFound);
}

// ---- Random edits -----------------------------------------------------------------------

// Runs a seeded sequence of edits (moves, deletions, additions near and far,
// compactions) and checks the tree after every batch. Returns the tree's
// description and the release order so that two runs can be compared.
std::string RunRandomEdits(unsigned nSeed, bool bTrack)
{
    // One generator drives the mesh, the choice of edits and their details, so a seed fixes the
    // whole run. The mesh starts with 24 * 24 * 2 + 400 = 1552 triangles.
    std::mt19937 rng(nSeed);
    VFTriangleMesh mesh;
    AddGrid(mesh, 24, 0.0f, 0.0f, 1.0f);
    AddSoup(mesh, rng, 400, -0.5f, 1.5f, 0.15f);
    IMeshOctree octree(&mesh);
    octree.SetTrackChangedNodes(bTrack);
    octree.Rebuild();
    std::ostringstream releases;
    // Connected after the build, so the text holds releases caused by the edits alone.
    xgm::ScopedSignalConnection connection = octree.m_NodeReleasedSignal.Connect(
        [&](const Node* pNode) { releases << pNode->nDepth << ':' << pNode->nCellX << ' '; });
    EXPECT_TRUE(CheckOctree(octree, mesh, {true, true, true}));

    // Six values for five cases: 5 lands in the default branch.
    std::uniform_int_distribution<int> op(0, 5);
    for (int nBatch = 0; nBatch < 60; ++nBatch) {
        // Taken anew for each batch, since earlier ones may have removed triangles. It must not be
        // empty, because the upper limit of pick is its size minus one.
        const std::vector<unsigned> vLive = LiveTriangles(mesh);
        std::uniform_int_distribution<size_t> pick(0, vLive.size() - 1);
        bool bCompacted = false;
        switch (op(rng)) {
        case 0: {  // move vertices, re-file their triangles
            std::set<unsigned> vTouched;
            for (int i = 0; i < 15; ++i) {
                const unsigned vID = mesh.GetTriangle(vLive[pick(rng)])[rng() % 3];
                // About one move in ten reaches up to 3 units per axis, which can push a centroid
                // out of the root cell; the others are small shifts between nearby cells.
                const float fReach = (rng() % 10 == 0) ? 3.0f : 0.05f;
                mesh.SetVertex(vID, mesh.GetVertexRef(vID) + RandomPoint(rng, -fReach, fReach));
                std::vector<unsigned> vTris;
                mesh.GetVertexTriangles(vID, vTris, false);
                // Every triangle at a moved vertex has to be filed again, or its centroid could
                // lie outside its node's cell. The set removes triangles met through two moved
                // vertices.
                vTouched.insert(vTris.begin(), vTris.end());
            }
            octree.InsertTriangles(std::vector<unsigned>(vTouched.begin(), vTouched.end()));
            break;
        }
        case 1: {  // delete a region
            // The radius is 0.05, 0.15 or 0.25. The region is collected before anything is
            // removed, because the centroids need live triangles.
            const std::vector<unsigned> vRegion =
                TrianglesNear(mesh, Centroid(mesh, vLive[pick(rng)]), 0.05f + 0.1f * static_cast<float>(rng() % 3));
            for (unsigned tID : vRegion) {
                mesh.RemoveTriangle(tID);
            }
            octree.RemoveTriangles(vRegion);
            break;
        }
        case 2: {  // new triangles, sometimes far outside the root
            // About one batch in six spreads its triangles over 40, 80 or 120 units in each
            // direction, which forces root expansions in the middle of a run.
            const float fFar = (rng() % 6 == 0) ? 40.0f * static_cast<float>(nBatch % 3 + 1) : 1.0f;
            const std::vector<unsigned> vNew = AddSoup(mesh, rng, 25, -fFar, fFar, 0.05f);
            octree.InsertTriangles(vNew);
            break;
        }
        case 3: {
            if (bTrack) {
                int nCount = 0;
                octree.CompactChangedNodes(nCount);
            } else {
                octree.Compact(false);
                // A full compaction has just recomputed the subtree counts, so the check after
                // this batch may demand exact ones.
                bCompacted = true;
            }
            break;
        }
        case 4: {
            // The octant may have no node, in which case nothing is released.
            octree.PartialCompact(static_cast<int>(rng() % 8), false);
            break;
        }
        default: {  // re-file a random set unchanged
            std::set<unsigned> vSome;
            for (int i = 0; i < 50; ++i) {
                vSome.insert(vLive[pick(rng)]);
            }
            octree.InsertTriangles(vSome);
            break;
        }
        }
        EXPECT_TRUE(CheckOctree(octree, mesh, {true, true, bCompacted})) << "seed " << nSeed << " batch " << nBatch;
    }
    octree.Compact(false);
    EXPECT_TRUE(CheckOctree(octree, mesh, {true, true, true})) << "seed " << nSeed;
    // The release text is part of the result, so two runs that end in the same tree but release
    // nodes in a different order compare as different.
    return Describe(octree) + releases.str();
}

TEST(MeshOctreePropertyTest, RandomEditsKeepEveryTriangleInExactlyOneNode)
{
    for (unsigned nSeed : {1u, 2u, 3u, 4u}) {
        // Even seeds track changes and use the incremental compaction, odd ones the full one, so
        // both are mixed with the other edits.
        RunRandomEdits(nSeed, nSeed % 2 == 0);
    }
}

TEST(MeshOctreePropertyTest, SameEditsGiveTheSameTreeAndReleaseOrder)
{
    // The two runs get different node addresses, so a difference means that some order depends on
    // pointers.
    EXPECT_EQ(RunRandomEdits(9, true), RunRandomEdits(9, true));
}

// ---- Adaptive insertion ------------------------------------------------------------------

TEST(MeshOctreeAdaptiveTest, CrowdedLeavesSplitAndEveryTriangleStaysFiledOnce)
{
    std::mt19937 rng(21);
    VFTriangleMesh mesh;
    AddSoup(mesh, rng, 1500, 0.0f, 1.0f, 0.02f);
    IMeshOctree octree(&mesh);
    // The limit of 2 is far too shallow for 1500 triangles, so the insertion has to split crowded
    // leaves and go past it.
    octree.SetMaxDepth(2);
    // Adaptive insertion starts from a bare root here; Rebuild would already have filed the
    // triangles.
    octree.InitializeRoot();
    for (unsigned tID : LiveTriangles(mesh)) {
        ASSERT_TRUE(octree.InsertTriangle_Adaptive(tID, false));
    }
    EXPECT_TRUE(CheckOctree(octree, mesh));
    int nDeepestFiled = 0;
    for (const Node* pNode : AllNodes(octree)) {
        if (!pNode->vTriangles.empty()) {
            nDeepestFiled = std::max(nDeepestFiled, pNode->nDepth);
        }
    }
    EXPECT_GT(nDeepestFiled, 2);
    // Splitting raises the octree's maximum depth along with the nodes it adds, so the setting
    // stays at least as large as the deepest filing.
    EXPECT_GE(octree.GetMaxDepth(), nDeepestFiled);
}

TEST(MeshOctreeAdaptiveTest, ManyCoincidentTrianglesStopAtTheDeepestSupportedDepth)
{
    VFTriangleMesh mesh;
    AddTriangle(mesh, V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0));
    // These 200 triangles coincide, so splitting never separates them. Only the depth limit ends
    // the splitting; the large triangle above is there to give the root cell a sensible size.
    for (int i = 0; i < 200; ++i) {
        AddTriangle(mesh, V3(0.3f, 0.3f, 0), V3(0.30001f, 0.3f, 0), V3(0.3f, 0.30001f, 0));
    }
    IMeshOctree octree(&mesh);
    octree.InitializeRoot();
    for (unsigned tID : LiveTriangles(mesh)) {
        octree.InsertTriangle_Adaptive(tID, false);
    }
    for (const Node* pNode : AllNodes(octree)) {
        EXPECT_LE(pNode->nDepth, IMeshOctree::MaxCellDepth);
    }
    // The 200 copies and the one large triangle: reaching the deepest level must not lose any.
    EXPECT_EQ(octree.CountFiledTriangles(), 201u);
    EXPECT_TRUE(CheckOctree(octree, mesh, {true, false, false}));
}

TEST(MeshOctreeAdaptiveTest, DisplacedFlagIsReportedAndFiledRegularly)
{
    VFTriangleMesh mesh;
    AddTriangle(mesh, V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0));
    IMeshOctree octree(&mesh);
    octree.InitializeRoot();
    xgm::DebugOutputCapture capture;
    EXPECT_TRUE(octree.InsertTriangle_Adaptive(0, true));
    // The flag is reported through the assertion text, after which the triangle is filed as a
    // regular one.
    EXPECT_NE(capture.Text().find("!bIsDisplacedTriangle"), std::string::npos);
    EXPECT_NE(octree.GetTriInfo(0).pNode, nullptr);
    EXPECT_EQ(octree.GetTriInfo(0).pDisplacedNode, nullptr);
}

// ---- Compaction ------------------------------------------------------------------------

class MeshOctreeCompactTest : public MeshOctreeEditTest
{
protected:
    // Takes a region out of the mesh and the tree. The ids are collected first, since centroids
    // cannot be computed once the triangles are gone. The emptied nodes stay until a compaction.
    std::vector<unsigned> RemoveRegion(const V3& vCenter, float fRadius)
    {
        const std::vector<unsigned> vRegion = TrianglesNear(m_Mesh, vCenter, fRadius);
        for (unsigned tID : vRegion) {
            m_Mesh.RemoveTriangle(tID);
        }
        m_Octree.RemoveTriangles(vRegion);
        return vRegion;
    }

    // Whether the node is still reachable from the root.
    bool InTree(const Node* pNode) const
    {
        // Compares the pointer without following it, so it may be asked about a node that has
        // already been released.
        const std::vector<const Node*> vNodes = AllNodes(m_Octree);
        return std::find(vNodes.begin(), vNodes.end(), pNode) != vNodes.end();
    }
};

TEST_F(MeshOctreeCompactTest, NothingEmptyNothingReleased)
{
    ReleaseRecorder released(m_Octree);
    xgm::DebugOutputCapture capture;
    // Every leaf of a fresh build holds a triangle, so a full compaction finds nothing to release,
    // but still prints its line when asked to.
    EXPECT_EQ(m_Octree.Compact(true), 0);
    EXPECT_EQ(capture.Text(), "[IMeshOctree::Compact] compacted 0 nodes\n");
    EXPECT_TRUE(released.keys.empty());
}

TEST_F(MeshOctreeCompactTest, CompactReleasesEmptyNodesChildrenFirstOnceEach)
{
    RemoveRegion(V3(0.25f, 0.25f, 0), 0.2f);
    const size_t nNodesBefore = LiveNodeCount(m_Octree);
    ReleaseRecorder released(m_Octree);
    xgm::DebugOutputCapture capture;
    const int nReleased = m_Octree.Compact(true);
    ASSERT_GT(nReleased, 0);
    EXPECT_EQ(capture.Text(), "[IMeshOctree::Compact] compacted " + std::to_string(nReleased) + " nodes\n");
    ASSERT_EQ(released.keys.size(), static_cast<size_t>(nReleased));
    EXPECT_EQ(LiveNodeCount(m_Octree), nNodesBefore - static_cast<size_t>(nReleased));

    std::map<std::tuple<int, int, int, int>, size_t> order;
    for (size_t i = 0; i < released.keys.size(); ++i) {
        // Within one compaction no node is created, so a key that appears twice means the same
        // node was released twice.
        EXPECT_TRUE(order.emplace(released.keys[i], i).second) << "released twice";
        EXPECT_GT(std::get<0>(released.keys[i]), 0) << "root released";
    }
    // A released node's parent, when released too, comes later.
    for (const auto& entry : order) {
        const auto& key = entry.first;
        // The parent is one level up with each coordinate halved: the parent of (5, 13, 6, 1) is
        // (4, 6, 3, 0).
        const auto parentKey = std::make_tuple(std::get<0>(key) - 1, std::get<1>(key) >> 1, std::get<2>(key) >> 1,
                                               std::get<3>(key) >> 1);
        auto it = order.find(parentKey);
        if (it != order.end()) {
            EXPECT_GT(it->second, entry.second);
        }
    }
    EXPECT_TRUE(CheckOctree(m_Octree, m_Mesh, {true, true, true}));
    for (const Node* pNode : AllNodes(m_Octree)) {
        if (pNode != m_Octree.GetRoot()) {
            // The counts are exact right after a compaction, so a zero below the root marks a
            // subtree that should have gone.
            EXPECT_FALSE(pNode->nSubtreeTris == 0) << "an empty subtree survived";
        }
    }
    EXPECT_EQ(m_Octree.Compact(false), 0);
}

TEST_F(MeshOctreeCompactTest, RemovingEverythingLeavesOnlyTheRoot)
{
    const std::vector<unsigned> vAll = LiveTriangles(m_Mesh);
    // The triangles leave the tree but stay in the mesh, so the general check, which wants live
    // triangles filed, would not fit here.
    m_Octree.RemoveTriangles(vAll);
    const size_t nNodes = LiveNodeCount(m_Octree);
    // All nodes but the root are released; the root stays even when it is empty.
    EXPECT_EQ(m_Octree.Compact(false), static_cast<int>(nNodes) - 1);
    EXPECT_EQ(LiveNodeCount(m_Octree), 1u);
    EXPECT_TRUE(IMeshOctree::IsEmptyLeaf(m_Octree.GetRoot()));
    EXPECT_EQ(m_Octree.GetRoot()->nSubtreeTris, 0u);
}

// Which root octant a node lies under.
int TopOctant(const std::tuple<int, int, int, int>& key)
{
    // The highest of a cell's depth bits is the first step from the root, so the key must be at
    // least one level deep. For (3, 5, 2, 7) the shift is 2, leaving 1, 0, 1, which is octant 5.
    const int nShift = std::get<0>(key) - 1;
    return ((std::get<1>(key) >> nShift) & 1) | (((std::get<2>(key) >> nShift) & 1) << 1) |
           (((std::get<3>(key) >> nShift) & 1) << 2);
}

TEST_F(MeshOctreeCompactTest, PartialCompactStaysInsideOneRootOctant)
{
    xgm::DebugOutputCapture capture;
    int nOctant = -1;
    size_t nMissing = 0;
    for (int o = 0; o < 8; ++o) {
        if (m_Octree.GetRoot()->pChildren[o] != nullptr) {
            // The last octant that has a node is used further down; a missing one must release
            // nothing and still print its line.
            nOctant = o;
        } else {
            ++nMissing;
            EXPECT_EQ(m_Octree.PartialCompact(o, true), 0);
        }
    }
    ASSERT_GE(nOctant, 0);
    EXPECT_EQ(CountOccurrences(capture.Text(), "[IMeshOctree::PartialCompact] compacted 0 nodes\n"), nMissing);
    // Octants run from 0 to 7, so 8 is the first value out of range and must be refused.
    EXPECT_EQ(m_Octree.PartialCompact(8, false), 0);

    m_Octree.SetTrackChangedNodes(true);
    // The region is centred where the root's centre planes meet the grid, so it empties nodes in
    // several octants. That leaves work for the incremental pass after one octant has been
    // compacted.
    RemoveRegion(V3(0.5f, 0.5f, 0), 0.3f);
    const Node* pChild = m_Octree.GetRoot()->pChildren[nOctant];
    ReleaseRecorder released(m_Octree);
    const int nReleased = m_Octree.PartialCompact(nOctant, false);
    EXPECT_GT(nReleased, 0);
    // The top node of the octant stays; the nodes released lie below it.
    EXPECT_EQ(m_Octree.GetRoot()->pChildren[nOctant], pChild);
    for (const auto& key : released.keys) {
        EXPECT_EQ(TopOctant(key), nOctant);
    }
    // The change lists no longer name released nodes, nor the subtree's
    // surviving nodes (their flags were cleared): an incremental pass
    // afterwards only releases elsewhere.
    for (const auto& list : m_Octree.GetChangedNodes()) {
        for (const Node* pNode : list) {
            EXPECT_TRUE(InTree(pNode));
            EXPECT_TRUE(pNode->bChanged);
        }
    }
    // Cleared so that the following loop sees just the releases of the incremental pass.
    released.keys.clear();
    int nMore = 0;
    m_Octree.CompactChangedNodes(nMore);
    EXPECT_GT(nMore, 0);
    for (const auto& key : released.keys) {
        EXPECT_NE(TopOctant(key), nOctant);
    }
    EXPECT_TRUE(CheckOctree(m_Octree, m_Mesh));

    IMeshOctree unbuilt;
    EXPECT_EQ(unbuilt.PartialCompact(0, false), 0);
}

TEST_F(MeshOctreeCompactTest, IncrementalCompactionReleasesOnlyUnderChangedNodes)
{
    // Region A is emptied while nothing is recorded, region B while tracking.
    std::map<const Node*, bool> heldA, heldB;
    // Records which nodes hold the given triangles. This has to run before they are removed,
    // because the table forgets the node at that point.
    auto Holders = [&](const std::vector<unsigned>& vIDs, std::map<const Node*, bool>& holders) {
        for (unsigned tID : vIDs) {
            holders[m_Octree.GetTriInfo(tID).pNode] = true;
        }
    };
    const std::vector<unsigned> vA = TrianglesNear(m_Mesh, V3(0.15f, 0.15f, 0), 0.12f);
    const std::vector<unsigned> vB = TrianglesNear(m_Mesh, V3(0.85f, 0.85f, 0), 0.12f);
    Holders(vA, heldA);
    Holders(vB, heldB);
    for (const auto& entry : heldA) {
        // With a shared node, the tracked removal would mark a node of region A and the comparison
        // would prove nothing.
        ASSERT_EQ(heldB.count(entry.first), 0u) << "regions share a node";
    }
    RemoveRegion(V3(0.15f, 0.15f, 0), 0.12f);
    m_Octree.SetTrackChangedNodes(true);
    RemoveRegion(V3(0.85f, 0.85f, 0), 0.12f);

    ReleaseRecorder released(m_Octree);
    // Starts at 3 to show that the released nodes are added to the caller's count and do not
    // replace it.
    int nCount = 3;
    m_Octree.CompactChangedNodes(nCount);
    EXPECT_GT(nCount, 3);
    EXPECT_EQ(released.nodes.size(), static_cast<size_t>(nCount - 3));
    for (const auto& entry : heldA) {
        EXPECT_TRUE(InTree(entry.first)) << "a node of the untracked region was released";
    }
    for (const auto& list : m_Octree.GetChangedNodes()) {
        EXPECT_TRUE(list.empty());
    }
    for (const Node* pNode : AllNodes(m_Octree)) {
        // Nodes of region B that survived must have their flag cleared, or a later change to them
        // would not be recorded anew. Released ones do not occur in the walk; their pointers serve
        // only as keys.
        EXPECT_FALSE(pNode->bChanged && heldB.count(pNode) != 0);
    }

    int nAgain = 0;
    m_Octree.CompactChangedNodes(nAgain);
    EXPECT_EQ(nAgain, 0);
    EXPECT_GT(m_Octree.Compact(false), 0);  // region A's empty nodes
    EXPECT_TRUE(CheckOctree(m_Octree, m_Mesh, {true, true, true}));
}

TEST_F(MeshOctreeCompactTest, IncrementalAndFullCompactionAgreeWhenEveryChangeIsRecorded)
{
    VFTriangleMesh mesh;
    // A second mesh and tree with the same content as the fixture's, so that each compaction
    // method starts from the same state.
    AddGrid(mesh, 20, 0.0f, 0.0f, 1.0f);
    IMeshOctree other(&mesh);
    other.Rebuild();
    other.SetTrackChangedNodes(true);
    m_Octree.SetTrackChangedNodes(true);

    const std::vector<unsigned> vRegion = TrianglesNear(m_Mesh, V3(0.4f, 0.6f, 0), 0.25f);
    for (unsigned tID : vRegion) {
        m_Mesh.RemoveTriangle(tID);
        mesh.RemoveTriangle(tID);
    }
    m_Octree.RemoveTriangles(vRegion);
    other.RemoveTriangles(vRegion);

    ReleaseRecorder incremental(m_Octree);
    ReleaseRecorder full(other);
    int nCount = 0;
    m_Octree.CompactChangedNodes(nCount);
    other.Compact(false);
    // Compared as sets: both methods must release the same cells, but they may do so in a
    // different order.
    std::set<std::tuple<int, int, int, int>> keysIncremental(incremental.keys.begin(), incremental.keys.end());
    std::set<std::tuple<int, int, int, int>> keysFull(full.keys.begin(), full.keys.end());
    EXPECT_EQ(keysIncremental, keysFull);
    EXPECT_EQ(Describe(m_Octree), Describe(other));
}

TEST_F(MeshOctreeCompactTest, IncrementalCompactionDoesNothingWhileNotTracking)
{
    // The removal is not recorded while tracking is off, so the incremental pass has no nodes to
    // start from. The full one still finds them.
    RemoveRegion(V3(0.5f, 0.5f, 0), 0.2f);
    int nCount = 0;
    m_Octree.CompactChangedNodes(nCount);
    EXPECT_EQ(nCount, 0);
    EXPECT_GT(m_Octree.Compact(false), 0);
}

// ---- Renumbering after mesh compaction ----------------------------------------------------

TEST_F(MeshOctreeCompactTest, RemapAfterMeshCompactionKeepsEveryTriangleFindable)
{
    // Two separate holes leave gaps in the id range, so compacting the mesh really renumbers
    // triangles.
    RemoveRegion(V3(0.3f, 0.6f, 0), 0.15f);
    RemoveRegion(V3(0.7f, 0.2f, 0), 0.1f);

    // Compact the mesh in place; the octree follows through the triangle map.
    const std::vector<unsigned> vLiveBefore = LiveTriangles(m_Mesh);
    xgm::IDMap vertexMap, triangleMap;
    ASSERT_TRUE(m_Mesh.Compact(vertexMap, triangleMap, true));
    ASSERT_TRUE(m_Mesh.IsCompact());
    // After compaction the ids are dense, from 0 to the live count minus one, so the upper limit
    // equals the number of triangles that survived.
    ASSERT_EQ(m_Mesh.GetMaxTriangleID(), vLiveBefore.size());

    // The nodes and boxes stay as they are and just the ids change, so no triangle has to be filed
    // again by position.
    m_Octree.RemapTriangles([&](unsigned tOld) { return triangleMap.GetNew(tOld); });
    EXPECT_TRUE(CheckOctree(m_Octree, m_Mesh));

    // A moved triangle is re-filed into exactly one node under its new id.
    const unsigned tID = static_cast<unsigned>(vLiveBefore.size() / 2);
    // The new position lies inside the root cell. If the table still used old ids, this insertion
    // would look up the wrong node and leave the triangle filed twice.
    m_Mesh.SetVertex(m_Mesh.GetTriangle(tID)[0], V3(-0.5f, 1.5f, 0.2f));
    std::vector<unsigned> vTris;
    m_Mesh.GetVertexTriangles(m_Mesh.GetTriangle(tID)[0], vTris, false);
    m_Octree.InsertTriangles(vTris);
    EXPECT_TRUE(CheckOctree(m_Octree, m_Mesh));
}

TEST_F(MeshOctreeCompactTest, RemapDropsUnmappedIdsAndKeepsSharedNewIdsInOneNode)
{
    const uint64_t nFiled = m_Octree.CountFiledTriangles();
    // Odd ids go away, even ids 2k and 2k + 1 ... collapse pairwise onto k,
    // and the largest ids land beyond the current table.
    const size_t nTable = m_Octree.GetTriangleTableSize();
    m_Octree.RemapTriangles([&](unsigned t) -> unsigned {
        // With 800 entries, ids 0 and 1 both become 0, 2 becomes 1 and 3 is dropped. Ids from 790
        // on move up by 800, so 790 becomes 1590. Being dropped is decided first, so 791 goes away
        // too.
        if (t % 4 == 3) {
            return IMesh::InvalidID;
        }
        if (t + 10 >= nTable) {
            return static_cast<unsigned>(nTable) + t;
        }
        return t / 2;
    });
    // The new ids no longer match the mesh, so the nodes and the table are compared directly here
    // instead of through CheckOctree.
    std::vector<int> vCount(m_Octree.GetTriangleTableSize(), 0);
    for (const Node* pNode : AllNodes(m_Octree)) {
        for (unsigned tID : pNode->vTriangles) {
            ASSERT_LT(tID, vCount.size());
            ++vCount[tID];
            EXPECT_EQ(m_Octree.GetTriInfo(tID).pNode, pNode);
        }
    }
    for (size_t t = 0; t < vCount.size(); ++t) {
        // Where two old ids from different nodes became one, it may stay in just one of them, and
        // the table must name that one.
        EXPECT_LE(vCount[t], 1) << t;
        if (vCount[t] == 0) {
            EXPECT_EQ(m_Octree.GetTriInfo(static_cast<unsigned>(t)).pNode, nullptr);
        }
    }
    EXPECT_LT(m_Octree.CountFiledTriangles(), nFiled);
    // The smallest id moved up is 790 + 800 = 1590, so the table must have grown at least that
    // far.
    EXPECT_GE(m_Octree.GetTriangleTableSize(), 2 * nTable - 10);
}

// ---- Statistics and memory ------------------------------------------------------------------

TEST(MeshOctreeStatsTest, StatsCountNodesTrianglesAndEmptiesPerLevel)
{
    VFTriangleMesh mesh;
    AddTriangle(mesh, V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0));
    IMeshOctree octree(&mesh);
    octree.SetMaxDepth(6);
    octree.Rebuild();
    const Node* pHolder = octree.GetTriInfo(0).pNode;
    ASSERT_NE(pHolder, nullptr);
    const int nHolderDepth = pHolder->nDepth;
    // The triangle must stop above the maximum depth, so that at least one level without nodes is
    // left for the checks on empty levels.
    ASSERT_LT(nHolderDepth, 6);

    IMeshOctree::OctreeStats stats;
    xgm::DebugOutputCapture capture;
    octree.GetStats(stats, true);
    // A maximum depth of 6 gives eight entries, levels 0 to 7, although just levels 0 to 6 are
    // printed.
    ASSERT_EQ(stats.vLevelNodeCounts.size(), 8u);
    for (int i = 0; i <= nHolderDepth; ++i) {
        // A single triangle makes a single chain: one node per level, empty down to the one that
        // holds it.
        EXPECT_EQ(stats.vLevelNodeCounts[static_cast<size_t>(i)], 1) << i;
        EXPECT_EQ(stats.vLevelTriCounts[static_cast<size_t>(i)], i == nHolderDepth ? 1 : 0) << i;
        EXPECT_EQ(stats.vLevelEmptyCounts[static_cast<size_t>(i)], i == nHolderDepth ? 0 : 1) << i;
    }
    for (size_t i = static_cast<size_t>(nHolderDepth) + 1; i < 8; ++i) {
        EXPECT_EQ(stats.vLevelNodeCounts[i], 0);
    }

    std::vector<std::string> vLines;
    std::istringstream in(capture.Text());
    for (std::string line; std::getline(in, line);) {
        vLines.push_back(line);
    }
    // One heading, one line for each of levels 0 to 6, and one line of totals.
    ASSERT_EQ(vLines.size(), 1u + 7u + 1u);
    EXPECT_EQ(vLines[0], "[IMeshOctree::GetStats]");
    EXPECT_EQ(vLines[1], "   Level  0:      1 nodes,      1 empty,          0 tris,  0.000000 avg tris/node   ");
    EXPECT_EQ(vLines[static_cast<size_t>(nHolderDepth) + 1],
              "   Level  " + std::to_string(nHolderDepth) +
                  ":      1 nodes,      0 empty,          1 tris,  1.000000 avg tris/node   ");
    // A level without nodes prints 0 / 0.
    EXPECT_NE(vLines[7].find("   Level  6:      0 nodes,      0 empty,          0 tris,  "), std::string::npos);
    EXPECT_NE(vLines[7].find("nan avg tris/node"), std::string::npos);
    char totals[200];
    // One triangle over the chain of nHolderDepth + 1 nodes, of which all but the holder are
    // empty. The text is built with the same format widths, so the whole line can be compared.
    std::snprintf(totals, sizeof(totals), "   Totals:     %5d nodes,  %5d empty,   %8d tris,  %f avg tris/node   ",
                  nHolderDepth + 1, nHolderDepth, 1, 1.0 / (nHolderDepth + 1));
    EXPECT_EQ(vLines[8], std::string(totals));

    // Filed triangles that the mesh no longer has are only warned about.
    mesh.RemoveTriangle(0);
    capture.Clear();
    octree.GetStats(stats, true);
    EXPECT_NE(capture.Text().find("[WARNING] total tris 1 != 0 from pMesh->GetTriangleCount()\n"), std::string::npos);
    capture.Clear();
    // Without the print flag nothing is written, not even the warning, although the counts still
    // disagree.
    octree.GetStats(stats, false);
    EXPECT_EQ(capture.Text(), "");
}

// A file of thousands of tiny objects keeps an octree for each: one of a
// few dozen triangles holds kilobytes, not a whole block of nodes and one of
// table entries (about 70 KB by its own count, whatever the size).
TEST(MeshOctreeStatsTest, AnOctreeOfAFewTrianglesHoldsKilobytesNotWholeBlocks)
{
    std::mt19937 rng(3);
    for (const int nTriangles : {1, 4, 12, 40}) {
        VFTriangleMesh mesh;
        AddSoup(mesh, rng, nTriangles, 0.0f, 1.0f, 0.01f);
        IMeshOctree octree(&mesh);
        octree.Rebuild();
        EXPECT_LT(octree.GetMemoryUsage(), 32768u) << nTriangles << " triangles";
    }
}

TEST(MeshOctreeStatsTest, MemoryEstimateGrowsWithTheTreeAndAssertsWithoutARoot)
{
    IMeshOctree empty;
    {
        // The capture has its own scope, so the assertion text does not mix with the later
        // capture, which must stay empty.
        xgm::DebugOutputCapture capture;
        empty.GetMemoryUsage();
        EXPECT_NE(capture.Text().find("m_pRoot"), std::string::npos);
    }
    std::mt19937 rng(2);
    VFTriangleMesh small, large;
    AddSoup(small, rng, 100, 0.0f, 1.0f, 0.01f);
    AddSoup(large, rng, 5000, 0.0f, 1.0f, 0.01f);
    IMeshOctree octreeSmall(&small), octreeLarge(&large);
    octreeSmall.Rebuild();
    octreeLarge.Rebuild();
    xgm::DebugOutputCapture capture;
    const uint64_t nSmall = octreeSmall.GetMemoryUsage();
    const uint64_t nLarge = octreeLarge.GetMemoryUsage();
    EXPECT_EQ(capture.Text(), "");
    // The estimate includes more than the node pool's own bytes, since the table and the triangle
    // sets also take memory.
    EXPECT_GT(nSmall, octreeSmall.GetNodePool().GetByteCount());
    EXPECT_GT(nLarge, nSmall + 5000 * 16);
    // Recorded changes count while tracking: re-filing triangles in place
    // changes nothing else.
    octreeLarge.SetTrackChangedNodes(true);
    // The triangles have not moved, so each returns to the same node and the tree keeps its shape.
    // The recorded nodes are then the one thing that can change the estimate.
    octreeLarge.InsertTriangles(std::vector<unsigned>{0, 1000, 2000, 3000});
    size_t nRecorded = 0;
    for (const auto& list : octreeLarge.GetChangedNodes()) {
        nRecorded += list.size();
    }
    // Without any recorded node the comparison below would hold trivially.
    ASSERT_GT(nRecorded, 0u);
    // Each recorded node adds exactly one pointer to the estimate.
    EXPECT_EQ(octreeLarge.GetMemoryUsage(), nLarge + nRecorded * sizeof(void*));
}

}  // namespace
