// Retriangulation of cut faces: new vertices and their types, constraints
// along the curves, junctions found from several faces merged into one
// record, and record merges that keep every stored index right.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "IntersectionTestUtil.h"
#include "fab/intersections/retriangulate.h"
#include "fab/intersections/robust_search.h"
#include "quill/OVec.h"
#include "quill/Debug.h"

namespace {

using namespace geomtest;
using quillfab::EFIntersection;
using Mesh = quill::TriMesh;
using Vec3 = quill::Vector<double, 3>;
using Tri = quill::Vector<int, 3>;

Vec3 At(const Mesh& mesh, int v)
{
    return quill::to_vector(mesh.point(Mesh::VertexHandle(v)));
}

struct Props
{
    explicit Props(const Mesh& mesh)
    {
        quillfab::find_property(mesh, faces, quillfab::intersections_property);
        quillfab::find_property(mesh, edges, quillfab::intersections_property);
        quillfab::find_property(mesh, intersection, quillfab::intersection_property);
        has_types = quillfab::find_property(mesh, types, quillfab::vertex_type_property);
    }
    quillfab::FaceIntersectionsHandle faces;
    quillfab::EdgeIntersectionsHandle edges;
    quillfab::VertexIntersectionHandle intersection;
    quillfab::VertexTypeHandle types;
    bool has_types = false;
};

// Each retriangulation tiles its face: counter-clockwise about the face's
// normal, the face's area exactly, every triangle's corners in the list.
void ExpectTiles(const Mesh& mesh, const std::vector<quillfab::retriangulation_t>& result)
{
    for (const auto& r : result) {
        SCOPED_TRACE(r.face);
        const Mesh::FaceHandle f(r.face);
        const Vec3 n = quill::to_vector(mesh.calc_face_normal(f));
        double area = 0;
        for (const Tri& t : r.triangles) {
            for (int i = 0; i < 3; ++i) ASSERT_LT(t[i], int(r.vertices.size()));
            const Vec3 a = At(mesh, r.vertices[t[0]]), b = At(mesh, r.vertices[t[1]]), c = At(mesh, r.vertices[t[2]]);
            const double twice = (b - a).cross(c - a).dot(n);
            EXPECT_GT(twice, 0);
            area += 0.5 * twice;
        }
        EXPECT_NEAR(mesh.area(f), area, 1e-12);
    }
}

bool HasEdge(const quillfab::retriangulation_t& r, int v, int w)
{
    for (const Tri& t : r.triangles)
        for (int i = 0; i < 3; ++i) {
            const int a = r.vertices[t[i]], b = r.vertices[t[(i + 1) % 3]];
            if ((a == v && b == w) || (a == w && b == v)) return true;
        }
    return false;
}

TEST(RetriangulateTest, NoRecordsOnlyClassifiesTheVertices)
{
    Mesh mesh;
    add_grid(mesh, 2);
    add_search_properties(mesh);
    Props props(mesh);
    EXPECT_FALSE(props.has_types);
    mesh.property(props.intersection, Mesh::VertexHandle(4)) = 7;

    std::vector<EFIntersection> records;
    const auto result = quillfab::retriangulate_faces(mesh, records);
    EXPECT_TRUE(result.empty());
    EXPECT_EQ(9u, mesh.n_vertices());
    EXPECT_EQ(8u, mesh.n_faces());
    const Props after(mesh);
    ASSERT_TRUE(after.has_types);
    for (const auto v : mesh.vertices())
        EXPECT_EQ(v.idx() == 4 ? quillfab::VERTEX_ON_CURVE : quillfab::VERTEX_ORDINARY, mesh.property(after.types, v));
}

// Three triangles in the planes z = 0, x = 0 and y = 0, each around the
// origin: every two cut each other along an axis, and the three curves meet
// at the origin, inside all three faces.
TEST(RetriangulateTest, ThreeFacesMeetAtOneJunction)
{
    Mesh mesh;
    const std::vector<Vec3> points = {
        Vec3(-1.3, -0.7, 0), Vec3(1.9, -1.1, 0), Vec3(-0.4, 2.2, 0),   // z = 0
        Vec3(0, -0.9, -1.2), Vec3(0, 2.1, -0.6), Vec3(0, -1.1, 1.7),   // x = 0
        Vec3(-0.8, 0, -1.05), Vec3(-1.35, 0, 1.6), Vec3(2.4, 0, -0.5),  // y = 0
    };
    add_faces(mesh, points, {Tri(0, 1, 2), Tri(3, 4, 5), Tri(6, 7, 8)});
    std::vector<EFIntersection> records = quillfab::find_self_intersections_trusty(mesh, false);
    ASSERT_EQ(6u, records.size());
    const size_t input_vertices = mesh.n_vertices();

    const auto result = quillfab::retriangulate_faces(mesh, records);
    ASSERT_EQ(3u, result.size());
    for (int f = 0; f < 3; ++f) EXPECT_EQ(f, result[f].face);
    EXPECT_EQ(3u, mesh.n_faces());
    ExpectTiles(mesh, result);

    const Props props(mesh);
    ASSERT_TRUE(props.has_types);
    ASSERT_EQ(7u, records.size());
    // Two coincident new vertices for every edge-face record.
    for (int i = 0; i < 6; ++i) {
        const EFIntersection& r = records[i];
        ASSERT_GE(r.face_vertex, int(input_vertices));
        ASSERT_GE(r.edge_vertex, int(input_vertices));
        EXPECT_NE(r.face_vertex, r.edge_vertex);
        EXPECT_EQ(r.point, At(mesh, r.face_vertex));
        EXPECT_EQ(r.point, At(mesh, r.edge_vertex));
        EXPECT_EQ(quillfab::VERTEX_FACE_CUT, mesh.property(props.types, Mesh::VertexHandle(r.face_vertex)));
        EXPECT_EQ(quillfab::VERTEX_EDGE_CUT, mesh.property(props.types, Mesh::VertexHandle(r.edge_vertex)));
        EXPECT_EQ(i, mesh.property(props.intersection, Mesh::VertexHandle(r.face_vertex)));
        EXPECT_EQ(i, mesh.property(props.intersection, Mesh::VertexHandle(r.edge_vertex)));
    }
    for (size_t v = 0; v < input_vertices; ++v)
        EXPECT_EQ(quillfab::VERTEX_ORDINARY, mesh.property(props.types, Mesh::VertexHandle(v)));

    // One junction, found in each face and merged into the first record.
    const EFIntersection& j = records[6];
    EXPECT_EQ(2, j.kind);
    EXPECT_EQ((std::set<int>{0, 1, 2}), j.junction_faces);
    ASSERT_EQ(3u, j.junction_vertices.size());
    for (const int v : j.junction_vertices) {
        EXPECT_LT((At(mesh, v)).length(), 1e-12);
        EXPECT_EQ(quillfab::VERTEX_JUNCTION, mesh.property(props.types, Mesh::VertexHandle(v)));
        EXPECT_EQ(6, mesh.property(props.intersection, Mesh::VertexHandle(v)));
    }
    EXPECT_EQ(input_vertices + 12 + 3, mesh.n_vertices());

    // The curve between two faces ends at two records, one on each side of
    // the junction; the junction pairs them, and they now meet only there.
    ASSERT_EQ(6u, j.neighbors.size());
    ASSERT_EQ(6u, j.through.size());
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::unordered_set<int>{6}, records[i].neighbors);
        ASSERT_TRUE(j.through.count(i));
        const int partner = j.through.at(i);
        ASSERT_GE(partner, 0);
        EXPECT_EQ(i, j.through.at(partner));
        // Partners lie on the curve of the same two faces.
        const std::set<int> faces_i = {records[i].face, mesh.face_handle(mesh.halfedge_handle(
                                                                Mesh::EdgeHandle(records[i].edge), 0)).idx()};
        const std::set<int> faces_p = {records[partner].face,
                                       mesh.face_handle(mesh.halfedge_handle(Mesh::EdgeHandle(records[partner].edge), 0))
                                           .idx()};
        EXPECT_EQ(faces_i, faces_p);
    }

    // In each face the curves reach the junction's vertex of that face.
    for (const auto& r : result) {
        int junction_vertex = -1;
        for (const int v : r.vertices)
            if (mesh.property(props.types, Mesh::VertexHandle(v)) == quillfab::VERTEX_JUNCTION) junction_vertex = v;
        ASSERT_GE(junction_vertex, 0);
        int spokes = 0;
        for (const int v : r.vertices)
            if (mesh.property(props.intersection, Mesh::VertexHandle(v)) >= 0 && v != junction_vertex &&
                HasEdge(r, v, junction_vertex))
                ++spokes;
        EXPECT_EQ(4, spokes) << "face " << r.face;
    }
}

// A face pierced by an edge of a face that shares a vertex with it: the
// curve runs from the piercing point to the shared corner.
TEST(RetriangulateTest, CurveToASharedCorner)
{
    Mesh mesh;
    const std::vector<Vec3> points = {Vec3(0, 0, 0), Vec3(2, 0, 0), Vec3(0, 2, 0), Vec3(0.5, 0.5, 1),
                                      Vec3(0.5, 0.5, -1)};
    add_faces(mesh, points, {Tri(0, 1, 2), Tri(0, 3, 4)});
    std::vector<EFIntersection> records = quillfab::find_self_intersections_trusty(mesh, false);
    // The crossing, and the vertex record of the shared vertex listing it.
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ(0, records[0].face);
    EXPECT_EQ(1, records[1].kind);
    EXPECT_EQ(0, records[1].edge_vertex);
    EXPECT_EQ(1, mesh.property(Props(mesh).intersection, Mesh::VertexHandle(0)));

    const auto result = quillfab::retriangulate_faces(mesh, records);
    ASSERT_EQ(2u, result.size());
    ExpectTiles(mesh, result);
    EXPECT_TRUE(HasEdge(result[0], records[0].face_vertex, 0));
    EXPECT_TRUE(HasEdge(result[1], records[0].edge_vertex, 0));
    EXPECT_TRUE(records[0].neighbors.count(1));
    EXPECT_TRUE(records[1].neighbors.count(0));
    EXPECT_EQ(quillfab::VERTEX_ON_CURVE, mesh.property(Props(mesh).types, Mesh::VertexHandle(0)));
    EXPECT_EQ(2u, records.size());
}

// A small face through a large one: the large face is pierced twice, the
// small one only has points on its sides, joined through it. A lone point
// (a record whose curve has no other point) is triangulated freely.
TEST(RetriangulateTest, PointsOnlyOnTheSidesAndALonePoint)
{
    Mesh mesh;
    const std::vector<Vec3> points = {Vec3(-5, -5, 0), Vec3(5, -5, 0), Vec3(0, 5, 0),
                                      Vec3(-1, 0.2, -1), Vec3(1, 0.1, -1), Vec3(0.1, 0.3, 1)};
    add_faces(mesh, points, {Tri(0, 1, 2), Tri(3, 4, 5)});
    std::vector<EFIntersection> records = quillfab::find_self_intersections_trusty(mesh, false);
    ASSERT_EQ(2u, records.size());
    for (const EFIntersection& r : records) EXPECT_EQ(0, r.face);

    const auto result = quillfab::retriangulate_faces(mesh, records);
    ASSERT_EQ(2u, result.size());
    ExpectTiles(mesh, result);
    EXPECT_TRUE(HasEdge(result[0], records[0].face_vertex, records[1].face_vertex));
    EXPECT_TRUE(HasEdge(result[1], records[0].edge_vertex, records[1].edge_vertex));
    EXPECT_EQ(std::unordered_set<int>{1}, records[0].neighbors);
    EXPECT_EQ(std::unordered_set<int>{0}, records[1].neighbors);

    // One record alone in a face.
    Mesh single;
    add_faces(single, {Vec3(0, 0, 0), Vec3(4, 0, 0), Vec3(0, 4, 0)}, {Tri(0, 1, 2)});
    add_search_properties(single);
    const Props props(single);
    std::vector<EFIntersection> lone(1);
    lone[0].face = 0;
    lone[0].edge = -1;
    lone[0].point = Vec3(1, 1, 0);
    single.property(props.faces, Mesh::FaceHandle(0)).push_back(0);
    const auto alone = quillfab::retriangulate_faces(single, lone);
    ASSERT_EQ(1u, alone.size());
    ExpectTiles(single, alone);
    EXPECT_EQ(3u, alone[0].triangles.size());
    EXPECT_TRUE(lone[0].neighbors.empty());
}

TEST(RetriangulateTest, ConnectingFaces)
{
    // Faces 0..3 of a fan around vertex 0; face 4 apart.
    Mesh mesh;
    add_faces(mesh,
              {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(-1, 0, 0), Vec3(0, -1, 0), Vec3(5, 5, 0),
               Vec3(6, 5, 0), Vec3(5, 6, 0)},
              {Tri(0, 1, 2), Tri(0, 2, 3), Tri(0, 3, 4), Tri(0, 4, 1), Tri(5, 6, 7)});
    auto edge = [&](int v, int w) { return mesh.edge_handle(Mesh::VertexHandle(v), Mesh::VertexHandle(w)).idx(); };
    auto record = [](int kind, int edge, int face, int vertex = -1) {
        EFIntersection r;
        r.kind = kind;
        r.edge = edge;
        r.face = face;
        r.edge_vertex = r.face_vertex = vertex;
        return r;
    };
    const int F = 9;  // the face being retriangulated (only compared)
    struct Case
    {
        const char* label;
        EFIntersection a, b;
        int expected;
    };
    const Case cases[] = {
        {"different faces, a on F", record(0, edge(5, 6), F), record(0, edge(0, 1), 2), 2},
        {"different faces, b on F", record(0, edge(5, 6), 3), record(0, edge(0, 1), F), 3},
        {"same face, not F", record(0, edge(5, 6), 1), record(0, edge(6, 7), 1), 1},
        {"both on F: the face of both edges", record(0, edge(0, 2), F), record(0, edge(2, 3), F), 1},
        {"vertex record, b elsewhere", record(1, -1, -1, 0), record(0, edge(5, 6), 4), 4},
        {"vertex record, b on F: the face beside the vertex", record(1, -1, -1, 0), record(0, edge(1, 2), F), 0},
        {"b the vertex record", record(0, edge(3, 4), F), record(1, -1, -1, 0), 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, quillfab::find_connecting_face(mesh, c.a, c.b, F)) << c.label;

    try {
        quillfab::find_connecting_face(mesh, record(0, edge(0, 1), F), record(0, edge(5, 6), F), F);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string("find_connecting_face: no connecting face found"), e.what());
    }

    EXPECT_EQ(0, quillfab::common_face_of_edges(mesh, edge(0, 1), edge(1, 2)));
    EXPECT_EQ(-1, quillfab::common_face_of_edges(mesh, edge(0, 1), edge(5, 6)));
    EXPECT_EQ(-1, quillfab::common_face_of_edges(mesh, -1, edge(5, 6)));
}

TEST(RetriangulateTest, ReachesThroughJunctions)
{
    // 0 - J1 - J2 - 3, with 4 hanging off J1 on another curve.
    std::vector<EFIntersection> r(6);
    r[1].kind = r[2].kind = 2;
    link(r, 0, 1);
    link(r, 1, 2);
    link(r, 2, 3);
    link(r, 1, 4);
    r[1].through = {{0, 2}, {2, 0}, {4, -1}};
    r[2].through = {{1, 3}, {3, 1}};
    EXPECT_TRUE(quillfab::reaches_intersection(r, 0, 1));
    EXPECT_TRUE(quillfab::reaches_intersection(r, 0, 3));
    EXPECT_TRUE(quillfab::reaches_intersection(r, 3, 0));
    EXPECT_FALSE(quillfab::reaches_intersection(r, 0, 4));
    EXPECT_FALSE(quillfab::reaches_intersection(r, 4, 3));
    EXPECT_FALSE(quillfab::reaches_intersection(r, 0, 5));
}

// Random records with every kind of stored reference; after each random
// merge every reference must still name the record it named (or the one the
// dropped record merged into).
TEST(RetriangulateTest, MergesKeepEveryReference)
{
    std::mt19937 random(23);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        Mesh mesh;
        add_grid(mesh, 3);
        add_search_properties(mesh);
        const Props props(mesh);
        const int faces = int(mesh.n_faces()), edges = int(mesh.n_edges());
        auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };

        // Labels: record i carries label i in point.x; a merged label maps on.
        std::vector<EFIntersection> records;
        const int plain = 12, junctions = 10;
        int next_vertex = int(mesh.n_vertices());
        for (int i = 0; i < plain + junctions; ++i) {
            EFIntersection r;
            r.point = Vec3(i, 0, 0);
            if (i < plain) {
                r.kind = 0;
                r.face = pick(faces);
                r.edge = pick(edges);
                mesh.property(props.faces, Mesh::FaceHandle(r.face)).push_back(i);
                mesh.property(props.edges, Mesh::EdgeHandle(r.edge)).push_back(i);
                r.face_vertex = next_vertex++;
                r.edge_vertex = next_vertex++;
            } else {
                r.kind = 2;
                r.junction_vertices = {next_vertex++};
            }
            records.push_back(r);
        }
        while (int(mesh.n_vertices()) < next_vertex) mesh.add_vertex(Mesh::Point(0, 0, 0));
        for (int i = 0; i < plain + junctions; ++i) {
            const EFIntersection& r = records[i];
            for (const int v : {r.face_vertex, r.edge_vertex})
                if (v >= 0) mesh.property(props.intersection, Mesh::VertexHandle(v)) = i;
            for (const int v : r.junction_vertices) mesh.property(props.intersection, Mesh::VertexHandle(v)) = i;
        }
        // Each junction sits between two pairs of plain records.
        for (int j = plain; j < plain + junctions; ++j) {
            int ends[4];
            for (int& e : ends) e = pick(plain);
            for (int e : ends) link(records, j, e);
            records[j].through[ends[0]] = ends[1];
            records[j].through[ends[1]] = ends[0];
            records[j].through[ends[2]] = ends[3];
            records[j].through[ends[3]] = ends[2];
        }

        std::vector<int> label_of_label(plain + junctions);
        for (int i = 0; i < plain + junctions; ++i) label_of_label[i] = i;
        auto resolve = [&](int label) {
            while (label_of_label[label] != label) label = label_of_label[label];
            return label;
        };
        auto label = [&](int index) { return int(records[index].point[0]); };
        // What every reference should name, by label, before any merge.
        std::vector<std::vector<int>> face_lists(faces), edge_lists(edges);
        for (int f = 0; f < faces; ++f) face_lists[f] = mesh.property(props.faces, Mesh::FaceHandle(f));
        for (int e = 0; e < edges; ++e) edge_lists[e] = mesh.property(props.edges, Mesh::EdgeHandle(e));
        std::vector<int> vertex_labels(mesh.n_vertices());
        for (const auto v : mesh.vertices()) vertex_labels[v.idx()] = mesh.property(props.intersection, v);

        for (int merges = 0; merges < junctions - 1; ++merges) {
            std::vector<int> junction_indices;
            for (int i = 0; i < int(records.size()); ++i)
                if (records[i].kind == 2) junction_indices.push_back(i);
            const int keep = junction_indices[pick(int(junction_indices.size()))];
            int drop = keep;
            while (drop == keep) drop = junction_indices[pick(int(junction_indices.size()))];
            label_of_label[label(drop)] = label(keep);
            quillfab::merge_intersections(mesh, records, keep, drop);

            // Every stored index names a record whose label is the resolved
            // label of what it named at the start; lists hold no repeats.
            for (int f = 0; f < faces; ++f) {
                std::set<int> expected, actual;
                for (const int l : face_lists[f]) expected.insert(resolve(l));
                const auto& list = mesh.property(props.faces, Mesh::FaceHandle(f));
                for (const int i : list) actual.insert(label(i));
                EXPECT_EQ(expected, actual);
                EXPECT_EQ(actual.size(), list.size());
            }
            for (int e = 0; e < edges; ++e) {
                std::set<int> expected, actual;
                for (const int l : edge_lists[e]) expected.insert(resolve(l));
                for (const int i : mesh.property(props.edges, Mesh::EdgeHandle(e))) actual.insert(label(i));
                EXPECT_EQ(expected, actual);
            }
            for (const auto v : mesh.vertices()) {
                if (vertex_labels[v.idx()] < 0) continue;
                ASSERT_LT(mesh.property(props.intersection, v), int(records.size()));
                EXPECT_EQ(resolve(vertex_labels[v.idx()]), label(mesh.property(props.intersection, v)));
            }
            // Neighbour sets stay symmetric and through maps name neighbours.
            for (int i = 0; i < int(records.size()); ++i) {
                for (const int n : records[i].neighbors) {
                    ASSERT_LT(n, int(records.size()));
                    EXPECT_TRUE(records[n].neighbors.count(i)) << i << " " << n;
                }
                for (const auto& t : records[i].through) {
                    EXPECT_TRUE(records[i].neighbors.count(t.first));
                    if (t.second >= 0) {
                        EXPECT_TRUE(records[i].neighbors.count(t.second));
                    }
                }
            }
            EXPECT_EQ(size_t(plain + junctions - merges - 1), records.size());
        }
    }
}

TEST(RetriangulateTest, WorkingPropertiesAreRequired)
{
    Mesh mesh;
    add_grid(mesh, 1);
    std::vector<EFIntersection> records;
    try {
        quillfab::retriangulate_faces(mesh, records);
        FAIL() << "no assertion";
    } catch (const quill::debug::assertion_error& e) {
        EXPECT_EQ("there", e.condition());
        EXPECT_EQ("quillfab::retriangulate_faces", e.function());
    }
}

}  // namespace
