// Orientation for least support and fitting to the bed, through counting
// stand-ins for the hull, the minimiser and the hull search: an empty
// assembly, coarse boxes, a jack that needs support however it lies, an L
// and a T against a scan of 5000 up directions, parts too long for the bed.

#include "quill/Rotation.h"
#include "quill/TriMesh.h"
#include "quill/model/Assembly.h"
#include "quill/orient/LowerHull.h"
#include "quill/orient/Orientation.h"
#include "quill/model/Print3dObject.h"
#include "quill/printers/Printer.h"

#include "TestBoxes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using print3dtest::add_box;
using quill::make_ref;
using quill::Ref;
using quill::Rotation;
using quill::TriMesh;
using V2 = quill::Vector<double, 2>;
using V3 = quill::Vector<double, 3>;

// Each mesh becomes an object of its own. The default bed is far larger than the test parts, so
// that bed size plays no role unless a test passes its own bed.
Ref<quill::Assembly> assembly_of(const std::vector<Ref<TriMesh>>& meshes, const V3& bed = V3(1000, 1000, 1000))
{
    std::vector<Ref<quill::Print3dObject>> objects;
    for (const auto& m : meshes) objects.push_back(make_ref<quill::Print3dObject>(Ref<const TriMesh>(m), false));
    Ref<quill::Printer> own = make_ref<quill::Printer>("MakerBot Replicator 2");
    own->bed_size->set(bed);
    return make_ref<quill::Assembly>("job", *own, objects);
}

// One closed box between two corners, with 8 vertices and 12 triangles; the expected counts in the
// tests are multiples of these.
Ref<TriMesh> box(const V3& lo, const V3& hi)
{
    Ref<TriMesh> m = make_ref<TriMesh>();
    add_box(*m, lo, hi);
    return m;
}

/// The profile (x, z) pulled 10 along y: one closed shell, the caps fanned
/// from `centre`, which sees every corner.
Ref<TriMesh> extruded(const std::vector<V2>& profile, const V2& centre)
{
    Ref<TriMesh> m = make_ref<TriMesh>();
    std::vector<TriMesh::VertexHandle> front, back;
    for (const V2& p : profile) front.push_back(m->add_vertex(TriMesh::Point(p[0], 0, p[1])));
    for (const V2& p : profile) back.push_back(m->add_vertex(TriMesh::Point(p[0], 10, p[1])));
    const auto cf = m->add_vertex(TriMesh::Point(centre[0], 0, centre[1]));
    const auto cb = m->add_vertex(TriMesh::Point(centre[0], 10, centre[1]));
    // For n corners the mesh gets 2n + 2 vertices and 4n triangles, as caps and sides share the
    // profile's vertices. The L with 6 corners has 14 vertices and 24 triangles.
    const size_t n = profile.size();
    // Counter-clockwise in (x, z) faces -y from the front cap.
    for (size_t i = 0; i < n; ++i) {
        // Wraps around, so that the last corner is joined to the first.
        const size_t j = (i + 1) % n;
        m->add_face(cf, front[j], front[i]);
        m->add_face(cb, back[i], back[j]);
        m->add_face(front[i], front[j], back[j]);
        m->add_face(front[i], back[j], back[i]);
    }
    return m;
}

Ref<TriMesh> l_shape()
{
    // Arms 30 long and 5 thick. The centre lies in the square where they meet, the only region
    // from which the ends of both arms can be seen.
    return extruded({V2(0, 0), V2(30, 0), V2(30, 5), V2(5, 5), V2(5, 30), V2(0, 30)}, V2(2.5, 2.5));
}

Ref<TriMesh> t_shape()
{
    // A stem 5 wide and 25 high under a bar 30 wide and 5 thick, with the centre in the bar right
    // above the stem. As drawn, both ends of the bar overhang.
    return extruded({V2(12.5, 0), V2(17.5, 0), V2(17.5, 25), V2(30, 25), V2(30, 30), V2(0, 30), V2(0, 25),
                     V2(12.5, 25)},
                    V2(15, 27.5));
}

/// Three bars through one centre, overlapping as a careless download's do.
Ref<TriMesh> jack()
{
    // The boxes are added as they are, not merged: 3 x 8 = 24 vertices and 3 x 12 = 36 triangles,
    // the numbers the search prints for it.
    Ref<TriMesh> m = make_ref<TriMesh>();
    add_box(*m, V3(-15, -3, -3), V3(15, 3, 3));
    add_box(*m, V3(-3, -15, -3), V3(3, 15, 3));
    add_box(*m, V3(-3, -3, -15), V3(3, 3, 15));
    return m;
}

// Turns a copy about the origin, so the caller's mesh stays as it is. All three new coordinates
// are computed before the point is set, since p refers to the stored point.
Ref<TriMesh> turned(const TriMesh& mesh, const Rotation& q)
{
    Ref<TriMesh> m = mesh.copy();
    for (auto v : m->vertices()) {
        const auto& p = m->point(v);
        const V3 t = q * V3(p[0], p[1], p[2]);
        m->set_point(v, TriMesh::Point(t[0], t[1], t[2]));
    }
    return m;
}

// Takes the scalar part first, then x, y, z. Scaling to length 1 lets the tests write round
// numbers: (0.9, 0.1, 0.2, 0.3) has length about 0.975 and would not be a pure rotation.
Rotation unit(double s, double x, double y, double z)
{
    Rotation q(s, x, y, z);
    q.normalize();
    return q;
}

/// The default services behind counters; the minimiser's answer can be
/// replaced.
struct Counting
{
    int hulls = 0, minimizations = 0, hull_searches = 0;
    bool hull_throws = false;
    bool replace_answer = false;
    // Returned in place of a real result when replace_answer is set: the rotation and the value
    // claimed for it, which need not be true of the mesh.
    quill::Tuple<Rotation, double> answer;
    // What the minimiser was given.
    int count1 = 0, count2 = 0;
    double tolerances[3] = {0, 0, 0};
    // A value the tests can tell from a real start, which they expect to be positive.
    double start_value = -1;
    bool had_start = false, had_seeds = false;
    quill::OrientationServices::Seeds seeds;

    // Wraps each default service in a function that records and then passes the call on. The
    // functions hold a pointer to this object, so it must outlive the services and stay where it
    // is while they are used.
    quill::OrientationServices services()
    {
        const auto& real = quill::default_orientation_services();
        quill::OrientationServices s;
        s.convex_hull = [this, &real](const TriMesh& m) {
            // Counted before the throw, so that a failing hull still shows as one call.
            ++hulls;
            if (hull_throws) throw std::runtime_error("hull failed");
            return real.convex_hull(m);
        };
        s.minimize = [this, &real](const quill::OrientationServices::Objective& f, int c1, int c2, double a, double b,
                                   double c, const double* start, const quill::OrientationServices::Seeds* given) {
            ++minimizations;
            count1 = c1;
            count2 = c2;
            tolerances[0] = a;
            tolerances[1] = b;
            tolerances[2] = c;
            // The start value and the seeds come as pointers that may be null. Whether they were
            // given is recorded apart from their contents, so that an empty seed list and no list
            // at all can be told apart.
            had_start = start != nullptr;
            if (start) start_value = *start;
            had_seeds = given != nullptr;
            if (given) seeds = *given;
            // Only after the arguments are recorded, so the tests can check them in this mode too.
            // The objective is then not evaluated here at all.
            if (replace_answer) return answer;
            return real.minimize(f, c1, c2, a, b, c, start, given);
        };
        s.min_lower_hull = [this, &real](const Ref<const TriMesh>& m, double a, double b, int n, int k, bool v) {
            ++hull_searches;
            return real.min_lower_hull(m, a, b, n, k, v);
        };
        return s;
    }
};

// The rotation goes out through the parameter because the return value is the text printed during
// the search. The second count stays at 10; the first can be chosen by the caller.
std::string captured_search(const quill::Assembly& a, Counting& counting, Rotation& result, int count1 = 1000,
                            quill::Ptr<const TriMesh> hint = nullptr)
{
    testing::internal::CaptureStdout();
    result = quill::optimal_orientation_for_support(a, count1, 10, hint, counting.services());
    return testing::internal::GetCapturedStdout();
}

TEST(OptimalOrientationForSupport, PartsStandingWellStopAtTheIdentity)
{
    struct Case
    {
        const char* name;
        std::vector<Ref<TriMesh>> meshes;
        std::string printed;
    };
    const Case cases[] = {
        {"no objects", {}, ""},
        {"an object without vertices", {make_ref<TriMesh>()}, ""},
        {"cube on its face", {box(V3(0, 0, 0), V3(10, 10, 10))},
         "optimizing orientation: vertices = 8, triangles = 12\n"},
        {"CAD plate of long thin triangles", {box(V3(-100, -10, 0), V3(100, 10, 1))},
         "optimizing orientation: vertices = 8, triangles = 12\n"},
        {"two boxes side by side", {box(V3(0, 0, 0), V3(10, 10, 10)), box(V3(20, 0, 0), V3(25, 5, 30))},
         "optimizing orientation: vertices = 16, triangles = 24\n"},
    };
    for (const Case& c : cases) {
        Counting counting;
        // Starts as a half turn about x, so an identity afterwards must come from the search and
        // not from a default.
        Rotation r(0, 1, 0, 0);
        EXPECT_EQ(captured_search(*assembly_of(c.meshes), counting, r), c.printed) << c.name;
        // All these parts, including the two that have nothing to lie on the bed, end at the
        // identity without one hull or minimiser call. The printed counts are sums over the
        // objects, 16 and 24 for two boxes.
        EXPECT_TRUE(r == Rotation()) << c.name;
        EXPECT_EQ(counting.hulls, 0) << c.name;
        EXPECT_EQ(counting.minimizations, 0) << c.name;
    }
}

TEST(OptimalOrientationForSupport, ACandidateNextToTheBestIsNotValuedAgain)
{
    const Ref<TriMesh> mesh = jack();
    const auto tree = quill::triangle_tree(*mesh, 8);
    const double X = 1000;
    struct Case
    {
        double angle;  // of the candidate from the best, about a skew axis
        bool valued;
    };
    // The last but one argument of the call below is 0.0001. Angles of 0 and 0.00005 lie under it
    // and skip the objective; 0.0002 lies over it and is valued.
    const Case cases[] = {{0.0, false}, {0.00005, false}, {0.0002, true}, {0.5, true}};
    for (const Case& c : cases) {
        int calls = 0;
        // Worth 3X against a best of 2X, so a valued candidate always loses, and what changes in
        // the loop is the number of calls and the reported value.
        const auto objective = [&](const Rotation&, int) {
            ++calls;
            return 3 * X;
        };
        Rotation best = unit(0.9, 0.1, 0.2, 0.3);
        // -7 is no value the objective can give; finding it afterwards shows that a skipped
        // candidate leaves the output alone.
        double best_value = 2 * X, out = -7;
        const V3 axis = V3(1, -2, 0.5).unit_vector();
        // A quaternion holds the cosine and sine of half the angle. Multiplying the best by this
        // step gives a rotation that lies exactly c.angle away from it.
        const Rotation step(std::cos(c.angle / 2), std::sin(c.angle / 2) * axis[0], std::sin(c.angle / 2) * axis[1],
                            std::sin(c.angle / 2) * axis[2]);
        const Rotation candidate = best * step;
        EXPECT_FALSE(quill::try_support_orientation(candidate, X, objective, *tree, best, best_value, 0.0001, out));
        EXPECT_EQ(calls, c.valued ? 1 : 0) << c.angle;
        EXPECT_EQ(out, c.valued ? 3 * X : -7) << c.angle;
        EXPECT_EQ(best_value, 2 * X) << c.angle;  // the worse candidate leaves the best
    }
    // Without a best the first candidate is always valued and taken.
    int calls = 0;
    // The default rotation equals the candidate, so the closeness rule alone would skip it. The
    // best value of -1 says there is no best yet, and the candidate is valued and taken.
    Rotation best;
    double best_value = -1, out = 0;
    quill::try_support_orientation(Rotation(), X, [&](const Rotation&, int) { return ++calls, 5 * X; }, *tree, best,
                                   best_value, 0.0001, out);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(best_value, 5 * X);
}

TEST(OptimalOrientationForSupport, AJackTriesEveryLargeHullFaceThenTheMinimiser)
{
    const Rotation tilt = unit(0.9, 0.3, -0.2, 0.1);
    // A turn of 0.6 radians about z. It leaves the same side up, so it cannot change the support,
    // and the search must not take it even when the minimiser claims a value of 1 for it.
    const Rotation vertical(std::cos(0.3), 0, 0, std::sin(0.3));
    struct Case
    {
        const char* name;
        bool hull_throws;
        bool replace;
        Rotation answer;
        double value;
        int expect;  // 0: a face-down candidate, 1: the minimiser's answer
        V3 bed = V3(1000, 1000, 1000);
    };
    // The claimed values are extremes, 1e12 to lose against any face-down candidate and 1 to win,
    // so no result hangs on the jack's exact support.
    const Case cases[] = {
        {"minimiser no better", false, true, tilt, 1e12, 0},
        {"minimiser better and tilted", false, true, tilt, 1, 1},
        {"minimiser better but only turned about z", false, true, vertical, 1, 0},
        {"hull fails: faces of the mesh, no seeds", true, true, tilt, 1e12, 0},
        // No turn fits a bed this small: even a turn about z that is better wins.
        {"too large for the bed in every turn", false, true, vertical, 1, 1, V3(20, 20, 20)},
    };
    for (const Case& c : cases) {
        const Ref<quill::Assembly> a = assembly_of({jack()}, c.bed);
        Counting counting;
        counting.hull_throws = c.hull_throws;
        counting.replace_answer = c.replace;
        counting.answer = quill::Tuple<Rotation, double>(c.answer, c.value);
        Rotation r;
        const std::string printed = captured_search(*a, counting, r);
        EXPECT_EQ(printed, "optimizing orientation: vertices = 24, triangles = 36\n") << c.name;
        // One hull call even in the case where it throws: the failure is neither retried nor
        // passed on to the caller.
        EXPECT_EQ(counting.hulls, 1) << c.name;
        ASSERT_EQ(counting.minimizations, 1) << c.name;
        EXPECT_EQ(counting.count1, 1000) << c.name;
        EXPECT_EQ(counting.count2, 10) << c.name;
        EXPECT_EQ(counting.tolerances[0], 1e-6) << c.name;
        EXPECT_EQ(counting.tolerances[1], 0.01) << c.name;
        EXPECT_EQ(counting.tolerances[2], 0.0001) << c.name;
        // Holds for the failed hull as well: the minimiser then still gets a seed list, but an
        // empty one, as the next check shows.
        EXPECT_TRUE(counting.had_start && counting.had_seeds) << c.name;
        EXPECT_GT(counting.start_value, 0) << c.name;
        if (c.hull_throws) {
            EXPECT_TRUE(counting.seeds.empty()) << c.name;
        } else {
            EXPECT_GT(counting.seeds.size(), 3u) << c.name;
        }
        if (c.expect == 1) {
            EXPECT_TRUE(r == c.answer) << c.name;
        } else {
            EXPECT_FALSE(r == c.answer) << c.name;
            // A face-down turn: some bar end or hull face lies on the bed.
            if (!c.hull_throws) {
                bool seeded = false;
                // The first element of a seed is its rotation. The result must equal one of them
                // exactly, so it was picked from the candidates and not refined afterwards.
                for (const auto& seed : counting.seeds) seeded = seeded || std::get<0>(seed) == r;
                EXPECT_TRUE(seeded) << c.name;
            }
        }
    }
}

/// The exact lower hull of the mesh seen with `up` up.
double exact_support(const TriMesh& mesh, const V3& up) { return quill::lower_hull(mesh, up, 0, 0)->volume(); }

TEST(OptimalOrientationForSupport, AnLAndATComeWithinFivePercentOfAScan)
{
    // Tilts both shapes off their faces, so that the identity is a poor answer and the search has
    // to find the turn itself.
    const Rotation skew = unit(0.6, 0.5, -0.4, 0.45);
    const struct
    {
        const char* name;
        Ref<TriMesh> mesh;
    } cases[] = {{"L", turned(*l_shape(), skew)}, {"T", turned(*t_shape(), skew)}};
    for (const auto& c : cases) {
        Counting counting;
        Rotation r;
        captured_search(*assembly_of({c.mesh}), counting, r);
        // r turns the mesh, while exact_support wants the up direction in the mesh's own frame.
        // For a unit quaternion the conjugate is the inverse, so this gives the direction that r
        // carries to z.
        const double found = exact_support(*c.mesh, r.conjugate() * V3(0, 0, 1));
        // 5000 up directions spread evenly (a Fibonacci sphere).
        double best = std::numeric_limits<double>::infinity();
        const int n = 5000;
        for (int i = 0; i < n; ++i) {
            // Heights at the middle of 5000 equal slices, from 0.9998 down to -0.9998. The poles
            // are never hit, so rho stays above 0; phi advances by the golden angle, about 2.4
            // radians, at each step.
            const double z = 1 - (2.0 * i + 1) / n, rho = std::sqrt(1 - z * z);
            const double phi = i * M_PI * (3 - std::sqrt(5.0));
            best = std::min(best, exact_support(*c.mesh, V3(rho * std::cos(phi), rho * std::sin(phi), z)));
        }
        // The scan only samples directions, so the search may also come out below it; just the
        // upper side is bounded.
        EXPECT_LE(found, 1.05 * best) << c.name;
        EXPECT_GT(exact_support(*c.mesh, V3(0, 0, 1)), 1.05 * best) << c.name << " needs support as given";
    }
}

TEST(OptimalUpVectorForSupport, SearchesTheCombinedMeshesWithTheHullSearchSettings)
{
    Counting counting;
    auto services = counting.services();
    Ref<const TriMesh> searched = make_ref<TriMesh>();
    double args[2] = {0, 0};
    int counts[2] = {0, 0};
    bool verbose = false;
    // Replaces the counting wrapper by one that keeps the arguments and returns a fixed direction,
    // so the hull search itself does not run and the counter for it stays at 0.
    services.min_lower_hull = [&](const Ref<const TriMesh>& m, double a, double b, int n, int k, bool v) {
        searched = m;
        args[0] = a;
        args[1] = b;
        counts[0] = n;
        counts[1] = k;
        verbose = v;
        return quill::Tuple<V3, double>(V3(0, 1, 0), 42.0);
    };
    const auto a = assembly_of({box(V3(0, 0, 0), V3(1, 2, 3)), l_shape()});
    const V3 up = quill::optimal_up_vector_for_support(*a, services);
    // The direction comes back unchanged, and the value of 42 beside it is dropped.
    EXPECT_EQ(up, V3(0, 1, 0));
    EXPECT_EQ(args[0], 1e-8);
    EXPECT_EQ(args[1], 0.01);
    EXPECT_EQ(counts[0], 1000);
    EXPECT_EQ(counts[1], 10);
    EXPECT_TRUE(verbose);
    // Both objects in one mesh: 8 vertices of the box and 14 of the L make 22.
    EXPECT_EQ(searched->n_vertices(), 8u + l_shape()->n_vertices());
}

TEST(FitScale, TheLargestScaleThatFitsTheBed)
{
    // Three different sides, so that each case shows which axis limits it. The 10 cube could grow
    // 10, 8 or 6 times, and the smallest, 6, counts.
    const V3 bed(100, 80, 60);
    const struct
    {
        const char* name;
        std::vector<Ref<TriMesh>> meshes;
        double scale;
    } cases[] = {
        {"twice the bed in x", {box(V3(-50, 0, 0), V3(150, 10, 10))}, 0.5},
        {"small cube scales up", {box(V3(0, 0, 0), V3(10, 10, 10))}, 6},
        {"two objects together", {box(V3(0, 0, 0), V3(10, 10, 10)), box(V3(0, 0, 20), V3(10, 10, 120))}, 0.5},
        {"a flat plate", {box(V3(0, 0, 0), V3(50, 20, 0))}, 2},
        {"nothing", {}, 1},
    };
    // Only extents matter, not position: -50 to 150 is 200 long and gives 100 / 200 = 0.5. Two
    // objects count as one extent, 0 to 120 in z, so 60 / 120. The plate's zero height sets no
    // limit, and an empty assembly keeps scale 1.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(quill::fit_scale(*assembly_of(c.meshes, bed)), c.scale) << c.name;
}

TEST(FitRotationAndScale, ShrinksOrTurnsOnlyWhatDoesNotFit)
{
    const V3 bed(100, 100, 100);
    const Rotation found = unit(0.9, 0.1, 0.3, 0.2);
    const struct
    {
        const char* name;
        // Length of the part over length of the bed in x; the other two sides are small and never
        // decide.
        double ratio;
        double answer;  // the minimiser's ratio (0: not called)
        Rotation rotation;
        // One over the ratio that was accepted. In the last case the claimed gain is a
        // ten-millionth, too little to turn the part for, so the scale stays at 1 / 1.5. A part
        // that fits is not scaled up, unlike in fit_scale.
        double scale;
    } cases[] = {
        {"fits", 0.9995, 0, Rotation(), 1.0},
        {"just over", 1.0005, 0, Rotation(), 1 / 1.0005},
        {"below the search", 1.0009, 0, Rotation(), 1 / 1.0009},
        {"search gains", 1.5, 1.2, found, 1 / 1.2},
        {"search loses", 1.5, 1.6, Rotation(), 1 / 1.5},
        {"search gains too little", 1.5, 1.5 * (1 - 1e-7), Rotation(), 1 / 1.5},
    };
    for (const auto& c : cases) {
        Counting counting;
        counting.replace_answer = true;
        counting.answer = quill::Tuple<Rotation, double>(found, c.answer);
        const auto a = assembly_of({box(V3(0, 0, 0), V3(100 * c.ratio, 10, 10))}, bed);
        const auto [r, s] = quill::fit_rotation_and_scale(*a, counting.services());
        // Up to 1.0009 the part is just shrunk and the search is not started; at 1.5 it runs once.
        EXPECT_EQ(counting.minimizations, c.answer > 0 ? 1 : 0) << c.name;
        EXPECT_TRUE(r == c.rotation) << c.name;
        EXPECT_NEAR(s, c.scale, 1e-12) << c.name;
        if (c.answer > 0) {
            EXPECT_EQ(counting.count1, 1000);
            // Unlike the support search, which passes 10 here and hands over seeds, this one
            // starts only from the ratio of the unturned part.
            EXPECT_EQ(counting.count2, 1);
            EXPECT_EQ(counting.tolerances[0], 0.01);
            EXPECT_EQ(counting.tolerances[1], 0.01);
            EXPECT_EQ(counting.tolerances[2], 0.0001);
            EXPECT_NEAR(counting.start_value, c.ratio, 1e-12);
            EXPECT_FALSE(counting.had_seeds);
        }
    }
    // The real search lays a bar 1.5 beds long across the bed's diagonal.
    const auto bar = box(V3(0, 0, 0), V3(150, 10, 10));
    const auto [r, s] = quill::fit_rotation_and_scale(*assembly_of({bar}, bed));
    // Unturned, the bar needs a scale of 1 / 1.5, about 0.667. The real minimiser must beat that
    // by at least 0.1, which only a slanted position can do.
    EXPECT_GT(s, 1 / 1.5 + 0.1);
    const auto laid = turned(*bar, r);
    const auto B = laid->bounding_box();
    // The returned pair is checked by applying it: the turned bar's bounding box times the scale
    // must stay within the bed on every axis, with a billionth allowed for rounding.
    for (int i = 0; i < 3; ++i) EXPECT_LE((B.max[i] - B.min[i]) * s, bed[i] * (1 + 1e-9));
}

}  // namespace
