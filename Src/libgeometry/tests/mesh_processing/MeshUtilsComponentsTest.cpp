// Connected components: what joins triangles in each form, the order of the
// output, labels and the largest component, and the flag bit they borrow.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "VFTriangleMeshTestUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtils.h"
#include "platform/DebugOutput.h"

namespace {

using Components = std::vector<std::vector<unsigned>>;
using xgm::VFTriangleMesh;

std::set<unsigned> AllTriangles(const VFTriangleMesh& mesh)
{
    return std::set<unsigned>(mesh.TrianglesBegin(), mesh.TrianglesEnd());
}

// Component sizes, in output order.
std::vector<size_t> Sizes(const Components& components)
{
    std::vector<size_t> v;
    for (const auto& c : components) {
        v.push_back(c.size());
    }
    return v;
}

// Every considered triangle exactly once, components in ascending order of
// their lowest id, each component starting with it.
::testing::AssertionResult IsPartition(const Components& components, const std::set<unsigned>& considered)
{
    std::multiset<unsigned> seen;
    unsigned nPreviousLowest = 0;
    for (size_t i = 0; i < components.size(); ++i) {
        const std::vector<unsigned>& c = components[i];
        if (c.empty() || c.front() != *std::min_element(c.begin(), c.end())) {
            return ::testing::AssertionFailure() << "component " << i << " does not start at its lowest id";
        }
        if (i > 0 && c.front() <= nPreviousLowest) {
            return ::testing::AssertionFailure() << "component " << i << " out of order";
        }
        nPreviousLowest = c.front();
        seen.insert(c.begin(), c.end());
    }
    if (std::set<unsigned>(seen.begin(), seen.end()) != considered || seen.size() != considered.size()) {
        return ::testing::AssertionFailure() << "not every triangle exactly once";
    }
    return ::testing::AssertionSuccess();
}

// All four forms on the whole mesh: component sizes in order, and the count
// of the labelling.
struct Counts
{
    std::vector<size_t> whole, set, grouped, vertexGrouped;
    int nLabels;
};

Counts CountAll(VFTriangleMesh& mesh)
{
    const std::set<unsigned> all = AllTriangles(mesh);
    Components c1, c2, c3, c4;
    MeshUtils::GetConnectedComponents(mesh, c1);
    MeshUtils::GetConnectedComponents(mesh, all, c2);
    MeshUtils::GetConnectedComponents(mesh, all, c3, false);
    MeshUtils::GetConnectedComponents(mesh, all, c4, true);
    // The list form of the set form: the same components in the same order,
    // each in the same walk order.
    Components c2FromList;
    MeshUtils::GetConnectedComponents(mesh, std::vector<unsigned>(all.begin(), all.end()), c2FromList);
    EXPECT_EQ(c2FromList, c2);
    EXPECT_TRUE(IsPartition(c1, all));
    EXPECT_TRUE(IsPartition(c2, all));
    EXPECT_TRUE(IsPartition(c3, all));
    EXPECT_TRUE(IsPartition(c4, all));
    std::vector<int> vLabels;
    int nComponents = -1, nLargest = -1;
    MeshUtils::LabelConnectedComponents(mesh, all, vLabels, nComponents, nLargest);
    return Counts{Sizes(c1), Sizes(c2), Sizes(c3), Sizes(c4), nComponents};
}

TEST(MeshUtilsComponents, TrianglesTouchingAtAVertex)
{
    VFTriangleMesh mesh;
    const unsigned v = mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    const unsigned a = mesh.AppendVertex(Wm4::Vector3f(1, 0, 0));
    const unsigned b = mesh.AppendVertex(Wm4::Vector3f(1, 1, 0));
    const unsigned c = mesh.AppendVertex(Wm4::Vector3f(-1, 0, 0));
    const unsigned d = mesh.AppendVertex(Wm4::Vector3f(-1, -1, 0));
    mesh.AppendTriangle(v, a, b);
    const unsigned t1 = mesh.AppendTriangle(v, c, d);
    Counts counts = CountAll(mesh);
    EXPECT_EQ(counts.whole, std::vector<size_t>({1, 1}));
    EXPECT_EQ(counts.set, std::vector<size_t>({1, 1}));
    EXPECT_EQ(counts.grouped, std::vector<size_t>({1, 1}));
    EXPECT_EQ(counts.vertexGrouped, std::vector<size_t>({2}));
    EXPECT_EQ(counts.nLabels, 2);

    mesh.SetTriangleGroup(t1, 3);  // a vertex never joins two groups
    counts = CountAll(mesh);
    EXPECT_EQ(counts.vertexGrouped, std::vector<size_t>({1, 1}));
}

TEST(MeshUtilsComponents, NonManifoldEdgeWithFourTriangles)
{
    VFTriangleMesh mesh;
    const unsigned a = mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    const unsigned b = mesh.AppendVertex(Wm4::Vector3f(1, 0, 0));
    std::vector<unsigned> t;
    for (int k = 0; k < 4; ++k) {
        const unsigned c = mesh.AppendVertex(Wm4::Vector3f(0.5f, float(k), float(k % 2)));
        t.push_back(k % 2 == 0 ? mesh.AppendTriangle(a, b, c) : mesh.AppendTriangle(b, a, c));
    }
    const Counts counts = CountAll(mesh);
    EXPECT_EQ(counts.set, std::vector<size_t>({4}));
    EXPECT_EQ(counts.nLabels, 1);
    // The edge keeps t0 and t3 in its two slots and t1, t2 as extras; the
    // one-per-edge neighbour query links t3 with t0 and each extra to t0 only,
    // so a walk from t0 never reaches the extras.
    Components whole;
    MeshUtils::GetConnectedComponents(mesh, whole);
    EXPECT_EQ(whole, Components({{t[0], t[3]}, {t[1]}, {t[2]}}));
}

TEST(MeshUtilsComponents, FaceGroupsSplitOnlyTheGroupedForm)
{
    VFTriangleMesh mesh;
    meshtest::AddGrid(mesh, 3, 2);
    for (unsigned tID = 0; tID < 6; ++tID) {
        mesh.SetTriangleGroup(tID, 1);
    }
    for (unsigned tID = 6; tID < 12; ++tID) {
        mesh.SetTriangleGroup(tID, 2);
    }
    const Counts counts = CountAll(mesh);
    EXPECT_EQ(counts.whole, std::vector<size_t>({12}));
    EXPECT_EQ(counts.set, std::vector<size_t>({12}));
    EXPECT_EQ(counts.grouped, std::vector<size_t>({6, 6}));
    EXPECT_EQ(counts.vertexGrouped, std::vector<size_t>({6, 6}));
    EXPECT_EQ(counts.nLabels, 1);
}

TEST(MeshUtilsComponents, LabelsAndLargestComponent)
{
    VFTriangleMesh mesh;
    meshtest::AddFan(mesh, 5, false);
    meshtest::AddFan(mesh, 9, false, nullptr, Wm4::Vector3f(5, 0, 0));
    meshtest::AddFan(mesh, 9, false, nullptr, Wm4::Vector3f(10, 0, 0));
    mesh.AppendVertex(Wm4::Vector3f(20, 0, 0));
    std::set<unsigned> triangles = AllTriangles(mesh);
    triangles.erase(3);  // not in the set: label -1, and it splits the first fan
    std::vector<int> vLabels = {7, 7};
    int nComponents = -1, nLargest = -1;
    MeshUtils::LabelConnectedComponents(mesh, triangles, vLabels, nComponents, nLargest);
    EXPECT_EQ(nComponents, 4);
    EXPECT_EQ(nLargest, 2);  // the first of the two 9-triangle shells
    ASSERT_EQ(vLabels.size(), 23u);
    EXPECT_EQ(std::vector<int>(vLabels.begin(), vLabels.begin() + 5), std::vector<int>({0, 0, 0, -1, 1}));
    EXPECT_EQ(std::count(vLabels.begin(), vLabels.end(), 2), 9);
    EXPECT_EQ(std::count(vLabels.begin(), vLabels.end(), 3), 9);

    triangles = AllTriangles(mesh);
    MeshUtils::LabelConnectedComponents(mesh, triangles, vLabels, nComponents, nLargest);
    EXPECT_EQ(nComponents, 3);
    EXPECT_EQ(nLargest, 1);

    MeshUtils::LabelConnectedComponents(mesh, {}, vLabels, nComponents, nLargest);
    EXPECT_EQ(nComponents, 0);
    EXPECT_EQ(nLargest, 0);
    EXPECT_EQ(std::count(vLabels.begin(), vLabels.end(), -1), 23);
}

TEST(MeshUtilsComponents, ResultsAreAppendedInDepthFirstOrder)
{
    VFTriangleMesh mesh;
    meshtest::AddFan(mesh, 4, false);
    meshtest::AddFan(mesh, 2, false, nullptr, Wm4::Vector3f(5, 0, 0));
    Components components = {{100}, {101}};
    MeshUtils::GetConnectedComponents(mesh, components);
    EXPECT_EQ(components, Components({{100}, {101}, {0, 1, 2, 3}, {4, 5}}));

    // Sets: only their triangles, and dead ids are ignored.
    components.clear();
    MeshUtils::GetConnectedComponents(mesh, std::set<unsigned>{0, 2, 3, 5, 77}, components);
    EXPECT_EQ(components, Components({{0}, {2, 3}, {5}}));
}

TEST(MeshUtilsComponents, FlagBitIsBorrowedAndGivenBack)
{
    VFTriangleMesh mesh;
    meshtest::AddGrid(mesh, 2, 2);
    Components components;
    MeshUtils::GetConnectedComponents(mesh, components);
    MeshUtils::GetConnectedComponents(mesh, AllTriangles(mesh), components);
    MeshUtils::GetConnectedComponents(mesh, AllTriangles(mesh), components, true);
    EXPECT_TRUE(mesh.AcquireFlagBit(8));

    // A caller holding the bit is told; the search still works and releases it.
    xgm::DebugOutputCapture capture;
    components.clear();
    MeshUtils::GetConnectedComponents(mesh, components);
    EXPECT_NE(capture.Text().find("bAllocatedBit1"), std::string::npos);
    EXPECT_EQ(components.size(), 1u);
    EXPECT_TRUE(mesh.AcquireFlagBit(8));
    mesh.ReleaseFlagBit(8);
}

}  // namespace
