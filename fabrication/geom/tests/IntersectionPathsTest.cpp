// Intersection paths along hand-made curves on grids, and the patches those
// paths cut the grids into.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "IntersectionTestUtil.h"
#include "fab/intersections/paths.h"
#include "quill/Debug.h"

namespace {

using namespace geomtest;
using quillfab::EFIntersection;
using Mesh = quill::TriMesh;

// A curve through grid vertices: one record per vertex, in order, linked to
// the next; the vertices' "intersection" names their records. The kinds are
// given per vertex (0: edge-face point, 1: vertex record, 2: junction).
struct Curve
{
    // Grid positions (i, j) in walking order. Repeating the first position at the end closes the
    // curve.
    std::vector<std::pair<int, int>> at;
    // Parallel to at, and must be at least as long, since add reads one kind for each position.
    std::vector<int> kinds;
};

// Holds a grid mesh and its intersection records in step: a vertex's "intersection" property is
// the index of its record in the records vector. Tests lay curves with add or single records with
// record_at, then pass mesh and records to the functions under test.
class CurveMesh
{
public:
    explicit CurveMesh(int n, int copies = 1) : m_n(n)
    {
        // Copies are shifted by n + 2, so they never touch and each stays a component of its own.
        for (int c = 0; c < copies; ++c) add_grid(m_mesh, n, c * (n + 2.0));
        add_curve_properties(m_mesh);
        // The handle can be looked up only once the properties have been added on the line before.
        quillfab::find_property(m_mesh, m_intersection, quillfab::intersection_property);
    }

    // The record of grid vertex (i, j), created with the kind on first use.
    int record_at(int i, int j, int kind)
    {
        const Mesh::VertexHandle v(grid_vertex(m_n, i, j));
        // A negative entry means no record yet. The reference lets the new index be stored in the
        // mesh directly; a later call for the same vertex returns that index and ignores its kind
        // argument, which is how two curves come to share a junction.
        int& r = m_mesh.property(m_intersection, v);
        if (r < 0) {
            r = static_cast<int>(records.size());
            EFIntersection record;
            record.kind = kind;
            // Both vertices are the same because the curve runs through existing grid vertices; no
            // separate edge and face points are made.
            record.edge_vertex = record.face_vertex = v.idx();
            records.push_back(record);
        }
        return r;
    }

    std::vector<int> add(const Curve& curve)
    {
        // The ids match the curve's positions one to one, so a repeated position gives a repeated
        // id.
        std::vector<int> ids;
        for (size_t k = 0; k < curve.at.size(); ++k)
            ids.push_back(record_at(curve.at[k].first, curve.at[k].second, curve.kinds[k]));
        // Writing k + 1 < size instead of k < size - 1 keeps an empty curve from wrapping the
        // unsigned size. On a closed curve the last link leads back to the first record.
        for (size_t k = 0; k + 1 < ids.size(); ++k) link(records, ids[k], ids[k + 1]);
        return ids;
    }

    Mesh& mesh() { return m_mesh; }
    int patch_of(int face) const
    {
        // Meaningful after find_patches has run; the handle is looked up anew on each call.
        quillfab::PatchHandle patch;
        quillfab::find_property(m_mesh, patch, quillfab::patch_property);
        return m_mesh.property(patch, Mesh::FaceHandle(face));
    }

    // The mesh stores indices into this vector, so entries must not be reordered or erased. It is
    // public because tests fill through and paths by hand.
    std::vector<EFIntersection> records;

private:
    int m_n;
    Mesh m_mesh;
    quillfab::VertexIntersectionHandle m_intersection;
};

// Patch ids run 1, 2, ...; patch k is seeded by the lowest face that no
// earlier patch holds; the face counts and areas add up to the mesh's.
void ExpectPatchOrder(CurveMesh& grid, const std::vector<quillfab::patch_t>& patches)
{
    Mesh& mesh = grid.mesh();
    std::map<int, int> lowest;
    std::map<int, int> count;
    for (int f = 0; f < int(mesh.n_faces()); ++f) {
        const int p = grid.patch_of(f);
        ASSERT_GE(p, 1);
        // Faces are visited in rising order, so the first one seen with an id is that patch's
        // lowest.
        if (!lowest.count(p)) lowest[p] = f;
        ++count[p];
    }
    // A listed patch that holds no face, or a face with an unlisted id, shows up as a difference
    // here.
    ASSERT_EQ(patches.size(), lowest.size());
    // Starts below face 0, so the first patch may be seeded by that face.
    int previous_seed = -1;
    double area = 0;
    for (size_t k = 0; k < patches.size(); ++k) {
        EXPECT_EQ(int(k) + 1, patches[k].id);
        EXPECT_GT(lowest[patches[k].id], previous_seed);
        previous_seed = lowest[patches[k].id];
        EXPECT_EQ(count[patches[k].id], patches[k].face_count);
        area += patches[k].area;
    }
    EXPECT_NEAR(mesh.area(), area, 1e-9);
}

TEST(IntersectionPathsTest, NoRecordsOnePatchPerComponent)
{
    // Two 3 by 3 grids of unit squares, each split into two triangles: 18 faces and area 9 apiece.
    // Faces 0 to 17 belong to the first grid and 18 opens the second.
    CurveMesh grid(3, 2);
    EXPECT_TRUE(quillfab::find_paths(grid.mesh(), grid.records).empty());
    const std::vector<quillfab::patch_t> patches = quillfab::find_patches(grid.mesh(), grid.records);
    ASSERT_EQ(2u, patches.size());
    for (const auto& p : patches) {
        EXPECT_EQ(18, p.face_count);
        EXPECT_NEAR(9, p.area, 1e-12);
        EXPECT_TRUE(p.paths.empty());
    }
    EXPECT_EQ(1, grid.patch_of(0));
    EXPECT_EQ(2, grid.patch_of(18));
    ExpectPatchOrder(grid, patches);
}

TEST(IntersectionPathsTest, OpenCurveBetweenTwoMeshVertices)
{
    // The row j = 2 cuts the 4 by 4 grid in half, leaving 16 of the 32 faces and area 8 on either
    // side. Both ends are vertex records, hence two end vertices.
    CurveMesh grid(4);
    const std::vector<int> ids =
        grid.add({{{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}}, {1, 0, 0, 0, 1}});
    const std::vector<quillfab::path_t> paths = quillfab::find_paths(grid.mesh(), grid.records);
    ASSERT_EQ(1u, paths.size());
    EXPECT_FALSE(paths[0].closed);
    EXPECT_EQ(2, paths[0].end_vertices);
    // The length counts records, not the four edges between them.
    EXPECT_EQ(5, paths[0].length);
    for (const int r : ids) EXPECT_EQ(std::set<int>{0}, grid.records[r].paths);

    const std::vector<quillfab::patch_t> patches = quillfab::find_patches(grid.mesh(), grid.records);
    ASSERT_EQ(2u, patches.size());
    for (const auto& p : patches) {
        EXPECT_EQ(16, p.face_count);
        EXPECT_NEAR(8, p.area, 1e-12);
        EXPECT_EQ(std::set<int>{0}, p.paths);
    }
    ExpectPatchOrder(grid, patches);

    // The edges along the curve belong to it, the others to no path.
    EXPECT_EQ(0, quillfab::path_id(grid.mesh(), grid.records, grid_vertex(4, 0, 2), grid_vertex(4, 1, 2)));
    // The same id must come back with the two vertices in the opposite order to the walk.
    EXPECT_EQ(0, quillfab::path_id(grid.mesh(), grid.records, grid_vertex(4, 2, 2), grid_vertex(4, 1, 2)));
    EXPECT_EQ(-1, quillfab::path_id(grid.mesh(), grid.records, grid_vertex(4, 1, 2), grid_vertex(4, 1, 3)));
    EXPECT_EQ(-1, quillfab::path_id(grid.mesh(), grid.records, grid_vertex(4, 0, 0), grid_vertex(4, 1, 0)));
}

TEST(IntersectionPathsTest, ClosedLoops)
{
    // The ring runs around a 2 by 2 square with eight distinct vertices; the ninth position
    // repeats the first to close it. Inside lie 8 faces, outside the other 64 of the 6 by 6 grid's
    // 72.
    const Curve ring = {{{2, 2}, {3, 2}, {4, 2}, {4, 3}, {4, 4}, {3, 4}, {2, 4}, {2, 3}, {2, 2}},
                        {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    struct Case
    {
        const char* label;
        int vertex_record;  // position on the ring made a vertex record, -1 for none
        // A closed path through one vertex record counts it once, although the walk both leaves
        // from it and returns to it.
        int end_vertices;
    };
    const Case cases[] = {{"edge-face records only", -1, 0}, {"through one mesh vertex", 4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CurveMesh grid(6);
        // Each case changes its own copy, so ring keeps kind 0 throughout for the next one.
        Curve curve = ring;
        if (c.vertex_record >= 0) curve.kinds[c.vertex_record] = 1;
        grid.add(curve);
        const std::vector<quillfab::path_t> paths = quillfab::find_paths(grid.mesh(), grid.records);
        ASSERT_EQ(1u, paths.size());
        EXPECT_TRUE(paths[0].closed);
        EXPECT_EQ(c.end_vertices, paths[0].end_vertices);
        EXPECT_EQ(8, paths[0].length);

        const std::vector<quillfab::patch_t> patches = quillfab::find_patches(grid.mesh(), grid.records);
        ASSERT_EQ(2u, patches.size());
        EXPECT_EQ(64, patches[0].face_count);  // outside, seeded by face 0
        EXPECT_EQ(8, patches[1].face_count);
        EXPECT_NEAR(4, patches[1].area, 1e-12);
        for (const auto& p : patches) EXPECT_EQ(std::set<int>{0}, p.paths);
        ExpectPatchOrder(grid, patches);
    }
}

TEST(IntersectionPathsTest, PathsGoStraightThroughJunctions)
{
    CurveMesh grid(6);
    // Row and column cross at (3, 3), given kind 2 in both curves. The second add finds the record
    // made by the first, which the assertion below confirms.
    const std::vector<int> across =
        grid.add({{{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}, {1, 0, 0, 2, 0, 0, 1}});
    const std::vector<int> up =
        grid.add({{{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}, {3, 6}}, {1, 0, 0, 2, 0, 0, 1}});
    const int junction = across[3];
    ASSERT_EQ(junction, up[3]);
    // through maps the neighbour a walk arrives from to the one it leaves by. Both directions are
    // entered for both curves, so a path may be walked from either end without turning into the
    // other curve.
    auto& through = grid.records[junction].through;
    through[across[2]] = across[4];
    through[across[4]] = across[2];
    through[up[2]] = up[4];
    through[up[4]] = up[2];

    // The arguments are the record come from and the record stood on. Arriving at across[0], an
    // open end, there is nothing further and the answer is -1.
    EXPECT_EQ(across[4], quillfab::next_intersection(grid.records, across[2], junction));
    EXPECT_EQ(-1, quillfab::next_intersection(grid.records, across[1], across[0]));
    EXPECT_EQ(across[2], quillfab::next_intersection(grid.records, across[0], across[1]));

    const std::vector<quillfab::path_t> paths = quillfab::find_paths(grid.mesh(), grid.records);
    ASSERT_EQ(2u, paths.size());
    for (const auto& p : paths) {
        EXPECT_FALSE(p.closed);
        EXPECT_EQ(2, p.end_vertices);
        // The junction counts in both paths, so the lengths add up to 14 with only 13 records.
        EXPECT_EQ(7, p.length);
    }
    EXPECT_EQ((std::set<int>{0, 1}), grid.records[junction].paths);
    EXPECT_EQ(std::set<int>{0}, grid.records[across[0]].paths);
    EXPECT_EQ(std::set<int>{1}, grid.records[up[6]].paths);

    const std::vector<quillfab::patch_t> patches = quillfab::find_patches(grid.mesh(), grid.records);
    ASSERT_EQ(4u, patches.size());
    for (const auto& p : patches) {
        // The cross splits 72 faces into four quadrants of 18, and each quadrant borders on both
        // paths.
        EXPECT_EQ(18, p.face_count);
        EXPECT_EQ((std::set<int>{0, 1}), p.paths);
    }
    ExpectPatchOrder(grid, patches);
}

TEST(IntersectionPathsTest, SingleRecordAndPathIdCases)
{
    // An edge-face record without neighbours is an open path of length 1.
    CurveMesh lonely(2);
    // The only record in this mesh has kind 0, so the path has no end vertex although it is open.
    lonely.record_at(1, 1, 0);
    const std::vector<quillfab::path_t> one = quillfab::find_paths(lonely.mesh(), lonely.records);
    ASSERT_EQ(1u, one.size());
    EXPECT_FALSE(one[0].closed);
    EXPECT_EQ(0, one[0].end_vertices);
    EXPECT_EQ(1, one[0].length);

    // Records with their paths set by hand along the row j = 1:
    // (0,1) edge-face {3, 4}; (1,1) vertex {2, 5}; (2,1) vertex {2, 5};
    // (3,1) junction {1, 2}; (4,1) vertex {1, 2}, beyond the junction (5,1)
    // an edge-face record on path 1 only.
    CurveMesh grid(6);
    const int e0 = grid.record_at(0, 1, 0), v1 = grid.record_at(1, 1, 1), v2 = grid.record_at(2, 1, 1);
    const int j3 = grid.record_at(3, 1, 2), v4 = grid.record_at(4, 1, 1), e5 = grid.record_at(5, 1, 0);
    auto& r = grid.records;
    // The ids are set directly instead of by find_paths, so that path_id meets combinations chosen
    // for its separate branches.
    r[e0].paths = {3, 4};
    r[v1].paths = {2, 5};
    r[v2].paths = {2, 5};
    r[j3].paths = {1, 2};
    r[v4].paths = {1, 2};
    r[e5].paths = {1};
    link(r, e0, v1);
    link(r, v1, v2);
    // There is deliberately no link between v2 and j3. They are mesh neighbours and share path 2,
    // yet the answer for them must be -1.
    link(r, v4, j3);
    link(r, j3, e5);
    r[j3].through[v4] = e5;
    r[j3].through[e5] = v4;

    struct Case
    {
        const char* label;
        std::pair<int, int> from, to;
        int id;
    };
    // An edge-face record decides alone: e0 has {3, 4}, nothing in common with v1, and gives 3
    // from either end. v1 and v2 share 2 and 5, which gives 2. v4 and j3 share 1 and 2, and e5
    // beyond the junction carries only 1.
    const Case cases[] = {
        {"edge-face record first", {0, 1}, {1, 1}, 3},
        {"edge-face record second", {1, 1}, {0, 1}, 3},
        {"two vertex records: the smallest common id", {1, 1}, {2, 1}, 2},
        {"narrowed across the junction", {4, 1}, {3, 1}, 1},
        {"not neighbours", {2, 1}, {3, 1}, -1},
        {"no record at one end", {1, 1}, {1, 2}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.id, quillfab::path_id(grid.mesh(), grid.records, grid_vertex(6, c.from.first, c.from.second),
                                          grid_vertex(6, c.to.first, c.to.second)))
            << c.label;
}

TEST(IntersectionPathsTest, WorkingPropertiesAreRequired)
{
    // A bare grid, without the add_curve_properties call that CurveMesh makes.
    Mesh mesh;
    add_grid(mesh, 1);
    std::vector<EFIntersection> records;
    // Each function gets its own pass, because the exception from one call would skip the calls
    // after it.
    for (int step = 0; step < 3; ++step) {
        try {
            if (step == 0) quillfab::find_paths(mesh, records);
            if (step == 1) quillfab::find_patches(mesh, records);
            if (step == 2) quillfab::path_id(mesh, records, 0, 1);
            FAIL() << "no assertion at step " << step;
        } catch (const quill::debug::assertion_error& e) {
            // Comparing the condition's text keeps an assertion raised for another reason from
            // passing.
            EXPECT_EQ("there", e.condition());
        }
    }
}

}  // namespace
