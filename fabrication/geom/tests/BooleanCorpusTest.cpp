// Solid booleans through self-intersection fixing on a generated corpus:
// pairs and triples of cubes, UV spheres and tori under random rigid motions,
// some with exactly coplanar faces, shared edges and vertices or a point
// contact. Union is depth 0 of the meshes appended; the difference is depth
// -1 with the first operand turned inside out; the intersection of n meshes
// is depth -n with all of them turned inside out (the last two results face
// inward and are turned back). Each result must be a valid solid surface
// whose volume matches CGAL's corefinement within 1e-5 relative.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "BooleanOracle.h"
#include "LevelSetTestUtil.h"
#include "MeshTestUtil.h"
#include "SolidCheck.h"
#include "fab/intersections/self_intersections.h"
#include "fab/mesh/mesh_utils.h"

namespace {

using namespace geomtest;
using Mesh = quill::TriMesh;

double volume(const Mesh& mesh)
{
    return quillfab::measure_volume(mesh, quillfab::FaceList(mesh.faces().begin(), mesh.faces().end()));
}

// A rotation by unit quaternion and a translation, drawn from a seed.
struct motion_t
{
    explicit motion_t(unsigned seed)
    {
        std::mt19937 random(seed);
        std::normal_distribution<double> normal;
        double q[4];
        double length = 0;
        for (double& x : q) length += (x = normal(random)) * x;
        length = std::sqrt(length);
        for (double& x : q) x /= length;
        const double w = q[0], x = q[1], y = q[2], z = q[3];
        R = {1 - 2 * (y * y + z * z), 2 * (x * y - w * z),     2 * (x * z + w * y),
             2 * (x * y + w * z),     1 - 2 * (x * x + z * z), 2 * (y * z - w * x),
             2 * (x * z - w * y),     2 * (y * z + w * x),     1 - 2 * (x * x + y * y)};
        std::uniform_real_distribution<double> shift(-3, 3);
        t = Vec3(shift(random), shift(random), shift(random));
    }

    void apply(Mesh& mesh) const
    {
        for (const auto v : mesh.vertices()) {
            const auto p = mesh.point(v);
            Vec3 q = t;
            for (int i = 0; i < 3; ++i) q[i] += R[3 * i] * p[0] + R[3 * i + 1] * p[1] + R[3 * i + 2] * p[2];
            mesh.set_point(v, quill::to_ovec(q));
        }
    }

    std::vector<double> R;
    Vec3 t;
};

using shape_fn = std::function<void(Mesh&)>;

shape_fn cube(const Vec3& origin, double size)
{
    return [=](Mesh& m) { add_cube(m, origin, size); };
}

shape_fn sphere(double radius, const Vec3& centre, int rings = 10, int segments = 14)
{
    return [=](Mesh& m) { add_sphere(m, rings, segments, radius, centre); };
}

shape_fn torus(double R, double r, const Vec3& centre)
{
    return [=](Mesh& m) { add_torus(m, R, r, 16, 8, centre); };
}

struct corpus_case_t
{
    const char* name;
    boolean_op op;
    std::vector<shape_fn> shapes;
};

// The operands moved rigidly as one, then the boolean by fixing at the
// operation's depth, checked against the oracle.
void run_case(const corpus_case_t& c, unsigned seed)
{
    const motion_t motion(seed);
    std::vector<Mesh> operands(c.shapes.size());
    for (size_t i = 0; i < c.shapes.size(); ++i) {
        c.shapes[i](operands[i]);
        motion.apply(operands[i]);
    }
    std::vector<const Mesh*> pointers;
    for (const Mesh& m : operands) pointers.push_back(&m);
    std::optional<double> expected = oracle_volume(c.op, pointers);
    if (!expected && c.op == boolean_op::unite) {
        // Touching solids have a non-manifold union, which CGAL refuses; its
        // volume is that of the parts.
        double sum = 0;
        for (const Mesh& m : operands) sum += volume(m);
        expected = sum;
    }
    ASSERT_TRUE(expected.has_value());

    const int n = static_cast<int>(operands.size());
    int depth = 0;
    Mesh combined;
    for (int i = 0; i < n; ++i) {
        Mesh operand = operands[i];
        const bool reverse = c.op == boolean_op::intersect || (c.op == boolean_op::subtract && i == 0);
        if (reverse) quillfab::flip_mesh(operand);
        combined.add_mesh(operand);
    }
    if (c.op == boolean_op::subtract) depth = -1;
    if (c.op == boolean_op::intersect) depth = -n;

    quillfab::fix_self_intersections(combined, depth, true);
    if (c.op != boolean_op::unite) quillfab::flip_mesh(combined);
    EXPECT_EQ("", solid_fault(combined));
    const double v = volume(combined);
    EXPECT_GT(v, 0);
    EXPECT_NEAR(*expected, v, 1e-5 * std::fabs(*expected)) << "relative " << (v - *expected) / *expected;
}

std::vector<corpus_case_t> corpus()
{
    using op = boolean_op;
    return {
        {"two cubes", op::unite, {cube(Vec3(), 1), cube(Vec3(0.5, 0.31, 0.27), 1)}},
        {"cubes with coplanar top and bottom", op::unite, {cube(Vec3(), 1), cube(Vec3(0.4, 0.3, 0), 1)}},
        {"cubes sharing a face plane and an edge", op::unite, {cube(Vec3(), 1), cube(Vec3(1, 0, 0), 1)}},
        {"cubes sharing an edge", op::unite, {cube(Vec3(), 1), cube(Vec3(1, 1, 0), 1)}},
        {"cubes sharing a vertex", op::unite, {cube(Vec3(), 1), cube(Vec3(1, 1, 1), 1)}},
        {"two spheres", op::unite, {sphere(1, Vec3()), sphere(0.8, Vec3(0.9, 0.31, 0.17))}},
        {"sphere touching a cube at a point", op::unite, {cube(Vec3(-1, -1, -2), 2), sphere(1, Vec3(0, 0, 1))}},
        {"sphere through a torus", op::unite, {torus(1, 0.35, Vec3()), sphere(0.6, Vec3(1, 0.1, 0.2))}},
        {"two tori", op::unite, {torus(1, 0.3, Vec3()), torus(0.9, 0.35, Vec3(0.5, 0.2, 0.13))}},
        {"three spheres", op::unite,
         {sphere(1, Vec3(0.013, -0.021, 0.017)), sphere(0.95, Vec3(0.93, 0.07, -0.05)),
          sphere(1.05, Vec3(0.41, 0.81, 0.06))}},
        {"cube, sphere and torus", op::unite,
         {cube(Vec3(-0.5, -0.5, -0.5), 1), sphere(0.7, Vec3(0.4, 0.3, 0.2)), torus(0.8, 0.25, Vec3(0.1, 0, 0.3))}},
        {"cube minus sphere", op::subtract, {cube(Vec3(), 1), sphere(0.6, Vec3(1, 0.9, 0.8))}},
        {"sphere minus sphere", op::subtract, {sphere(1, Vec3()), sphere(0.8, Vec3(0.9, 0.31, 0.17))}},
        {"torus minus cube", op::subtract, {torus(1, 0.35, Vec3()), cube(Vec3(0.3, 0.2, -1), 2)}},
        {"cube and sphere in common", op::intersect, {cube(Vec3(), 1), sphere(0.8, Vec3(0.9, 0.8, 0.7))}},
        {"three spheres in common", op::intersect,
         {sphere(1, Vec3(0.013, -0.021, 0.017)), sphere(0.95, Vec3(0.93, 0.07, -0.05)),
          sphere(1.05, Vec3(0.41, 0.81, 0.06))}},
    };
}

TEST(BooleanCorpusTest, ResultsAreSolidAndMatchTheOracle)
{
    for (const corpus_case_t& c : corpus())
        for (const unsigned seed : {1u, 2u, 9u, 28u}) {
            SCOPED_TRACE(std::string(c.name) + ", motion " + std::to_string(seed));
            run_case(c, seed);
        }
}

}  // namespace
