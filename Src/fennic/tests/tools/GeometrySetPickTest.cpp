// Ray picking of the geometry set: hand-built sets for the nearest-hit, tie,
// culling and line rules, and random sets against a brute-force reference.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "tools/GeometrySet.h"

namespace {

using xgm::Frame3f;
using xgm::GeometrySet;
using Wm4::Vector3d;
using Wm4::Vector3f;

// Colour of the hand-built and random primitives; no expected pick depends on it.
const GeometrySet::Color Grey(0.5f, 0.5f, 0.5f, 1.0f);

// Meets the plane at height z at distance 10 - z, so of two planes the higher one is nearer.
Wm4::Ray3f Down(float x, float y)
{
    return Wm4::Ray3f(Vector3f(x, y, 10.0f), Vector3f(0.0f, 0.0f, -1.0f));
}

// Meets the plane at height z at distance z + 10, so the lower plane is nearer and the order seen
// by Down is reversed.
Wm4::Ray3f Up(float x, float y)
{
    return Wm4::Ray3f(Vector3f(x, y, -10.0f), Vector3f(0.0f, 0.0f, 1.0f));
}

// Primitives covering the square |x|, |y| <= 1 in the plane at height z.
void Triangle(GeometrySet& set, int id, float z)
{
    // The set stamps its current pick id on what is appended next, so each helper sets the id
    // first. An id of 0 makes the primitive unpickable.
    set.m_nPickID = id;
    // The slanted edge is x + y = 2, which just touches the square's corner (1, 1).
    set.AppendTriangle(Vector3f(-2, -2, z), Vector3f(4, -2, z), Vector3f(-2, 4, z), Grey);
}
void Quad(GeometrySet& set, int id, float z)
{
    set.m_nPickID = id;
    set.AppendQuad(Vector3f(-1, -1, z), Vector3f(1, -1, z), Vector3f(1, 1, z), Vector3f(-1, 1, z), Grey);
}
// Its triangles face -Z: (a0, b0, b1) has normal (0, 0, -4) here.
void Strip(GeometrySet& set, int id, float z, bool bCull)
{
    set.m_nPickID = id;
    // Begins a new strip, so the pairs that follow do not join onto an earlier one; the cull flag
    // belongs to the strip as a whole.
    set.BeginTriangleStrip(Grey, bCull);
    set.AppendStripPair(Vector3f(-1, -1, z), Vector3f(-1, 1, z));
    set.AppendStripPair(Vector3f(1, -1, z), Vector3f(1, 1, z));
}
void Fan(GeometrySet& set, int id, float z)
{
    set.m_nPickID = id;
    set.BeginTriangleFan(Grey);
    set.AppendFanVertex(Vector3f(0, 0, z));
    // The rim repeats its first point. Hub plus five rim points give four triangles; without the
    // repeat the one between (-2, -2) and (2, -2) would be missing.
    for (const Vector3f& p : {Vector3f(2, -2, z), Vector3f(2, 2, z), Vector3f(-2, 2, z), Vector3f(-2, -2, z),
                              Vector3f(2, -2, z)}) {
        set.AppendFanVertex(p);
    }
}
// The label quad lies 0.1 h below the frame's plane: this frame puts it at height z.
void Label(GeometrySet& set, int id, float z, float fBackgroundAlpha)
{
    set.m_nPickID = id;
    // This origin puts the quad around the Z axis: a ray down at (0, 0) hits it, while one at
    // (0.6, 0) passes beside it.
    set.AppendText("8", Frame3f(Vector3f(-0.25f, -0.5f, z + 0.1f)), Grey, 1.0f, 1.0f,
                   GeometrySet::Color(1, 1, 1, fBackgroundAlpha));
}
// A segment along X through (0, 0, z), or one that only its extension reaches.
void Segment(GeometrySet& set, int id, float z, float x0 = -1.0f, float x1 = 1.0f)
{
    set.m_nPickID = id;
    set.AppendLine(Vector3f(x0, 0, z), Vector3f(x1, 0, z), Grey);
}

// One row of the table: build fills an empty set, then ray is cast at it. On an expected miss nID
// is 0 and fHitZ is not looked at.
struct PickCase
{
    const char* name;
    std::function<void(GeometrySet&)> build;
    Wm4::Ray3f ray;
    bool bHit;
    int nID;
    float fHitZ;
};

// On equal distance the kind decides, in the order triangle, quad, strip, fan, label, segment, and
// within one kind the earlier append. Each tie between two kinds appends the losing kind first, so
// a set that merely kept the first primitive appended would fail.
TEST(GeometrySetPickTest, NearestPickableWinsAndTiesKeepTheEarlierList)
{
    // Ties that involve a strip or fan use a ray at (0.3, 0.2), which stays off the diagonal x = y
    // where neighbouring triangles of both meet; there rounding on the shared edge could blur the
    // result.
    const std::vector<PickCase> cases = {
        {"empty set", [](GeometrySet&) {}, Down(0, 0), false, 0, 0},
        {"only null ids", [](GeometrySet& s) { Triangle(s, 0, 0); Quad(s, 0, 1); Fan(s, 0, 2); }, Down(0, 0),
         false, 0, 0},
        {"null id in front does not shadow", [](GeometrySet& s) { Triangle(s, 4, 0); Quad(s, 0, 1); },
         Down(0, 0), true, 4, 0},
        {"nearest of two lists", [](GeometrySet& s) { Triangle(s, 1, 0); Quad(s, 2, 1); }, Down(0, 0), true, 2,
         1},
        {"nearest from below", [](GeometrySet& s) { Triangle(s, 1, 0); Quad(s, 2, 1); }, Up(0, 0), true, 1, 0},
        {"tie: triangle before quad", [](GeometrySet& s) { Quad(s, 2, 0); Triangle(s, 1, 0); }, Down(0, 0), true,
         1, 0},
        {"tie: quad before strip", [](GeometrySet& s) { Strip(s, 3, 0, false); Quad(s, 2, 0); }, Down(0.3f, 0.2f),
         true, 2, 0},
        {"tie: strip before fan", [](GeometrySet& s) { Fan(s, 4, 0); Strip(s, 3, 0, false); }, Down(0.3f, 0.2f),
         true, 3, 0},
        {"tie: fan before label", [](GeometrySet& s) { Label(s, 5, 0, 1); Fan(s, 4, 0); }, Down(0.3f, 0.2f), true,
         4, 0},
        {"tie: label before segment",
         [](GeometrySet& s) { Segment(s, 6, 0); Label(s, 5, 0, 1); s.EnableLinePicking(true); s.SetPickRadius(0.5f); },
         Down(0, 0), true, 5, 0},
        {"tie: earlier in one list", [](GeometrySet& s) { Quad(s, 7, 0); Quad(s, 8, 0); }, Down(0, 0), true, 7, 0},
        {"culled strip missed from behind", [](GeometrySet& s) { Strip(s, 3, 0, true); }, Down(0.3f, 0.2f), false,
         0, 0},
        {"culled strip hit from the front", [](GeometrySet& s) { Strip(s, 3, 0, true); }, Up(0.3f, 0.2f), true, 3,
         0},
        {"unculled strip hit from behind", [](GeometrySet& s) { Strip(s, 3, 0, false); }, Down(0.3f, 0.2f), true,
         3, 0},
        {"culled strip lets the one behind through",
         [](GeometrySet& s) { Strip(s, 3, 1, true); Fan(s, 4, 0); }, Down(0.3f, 0.2f), true, 4, 0},
        {"transparent label background still hit", [](GeometrySet& s) { Label(s, 5, 0, 0); }, Down(0, 0), true, 5,
         0},
        {"label beside its quad missed", [](GeometrySet& s) { Label(s, 5, 0, 1); }, Down(0.6f, 0), false, 0, 0},
        {"segment ignored without line picking",
         [](GeometrySet& s) { Segment(s, 6, 0); s.SetPickRadius(100.0f); }, Down(0, 0.01f), false, 0, 0},
        {"segment within tolerance", [](GeometrySet& s) { Segment(s, 6, 0); s.EnableLinePicking(true); s.SetPickRadius(0.1f); },
         Down(0, 0.05f), true, 6, 0},
        {"segment beyond tolerance", [](GeometrySet& s) { Segment(s, 6, 0); s.EnableLinePicking(true); s.SetPickRadius(0.04f); },
         Down(0, 0.05f), false, 0, 0},
        {"segment hit on its extension",
         [](GeometrySet& s) { Segment(s, 6, 0, 1.0f, 2.0f); s.EnableLinePicking(true); s.SetPickRadius(0.1f); },
         Down(-3.0f, 0.05f), true, 6, 0},
        {"segment in front of a fill",
         [](GeometrySet& s) { Segment(s, 6, 1); Triangle(s, 1, 0); s.EnableLinePicking(true); s.SetPickRadius(0.1f); },
         Down(0, 0), true, 6, 1},
        {"null-id segment never hit",
         [](GeometrySet& s) { Segment(s, 0, 0); s.EnableLinePicking(true); s.SetPickRadius(1.0f); }, Down(0, 0),
         false, 0, 0},
        {"degenerate triangle never hit",
         [](GeometrySet& s) {
             // The ray at (2e-8, 2e-8) does pass inside this triangle, so only its tiny size, a
             // cross product of about 1e-14, can rule it out.
             s.m_nPickID = 9;
             s.AppendTriangle(Vector3f(0, 0, 0), Vector3f(1e-7f, 0, 0), Vector3f(0, 1e-7f, 0), Grey);
         },
         Down(2e-8f, 2e-8f), false, 0, 0},
        {"miss beside everything", [](GeometrySet& s) { Quad(s, 2, 0); Fan(s, 4, 1); }, Down(5, 5), false, 0, 0},
    };
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.name);
        GeometrySet set;
        c.build(set);
        // Values that no case expects: on a miss FindRayHit must itself write 0 to the id, as -1
        // would fail the comparison below.
        Vector3f hit(99, 99, 99);
        int nID = -1;
        EXPECT_EQ(set.FindRayHit(c.ray, hit, nID), c.bHit);
        EXPECT_EQ(nID, c.nID);
        if (c.bHit) {
            // The rays are vertical, so x and y of the hit must equal those of the origin. For a
            // segment this means that the hit is the point on the ray, not on the line: the ray at
            // y = 0.05 reports 0.05 and not 0.
            EXPECT_NEAR(hit[2], c.fHitZ, 1e-5f);
            EXPECT_NEAR(hit[0], c.ray.Origin[0], 1e-5f);
            EXPECT_NEAR(hit[1], c.ray.Origin[1], 1e-5f);
        }
    }
}

// A primitive is moved into the set's frame when it is appended and keeps that place; later frame
// changes affect later appends only.
TEST(GeometrySetPickTest, PrimitivesKeepTheFrameTheyWereAppendedIn)
{
    GeometrySet set;
    // The quad is given at height 0 and has to be found at z = 3.
    set.m_vFrame.SetOrigin(Vector3f(0, 0, 3));
    Quad(set, 2, 0);
    set.m_vFrame.SetOrigin(Vector3f(50, 0, 0));
    Vector3f hit;
    int nID = 0;
    ASSERT_TRUE(set.FindRayHit(Down(0, 0), hit, nID));
    EXPECT_EQ(nID, 2);
    EXPECT_NEAR(hit[2], 3.0f, 1e-6f);

    // Clearing with the frame kept leaves it where it is; the pick id is reset.
    set.Clear(false);
    EXPECT_EQ(set.m_nPickID, 0);
    EXPECT_FALSE(set.FindRayHit(Down(0, 0), hit, nID));
    EXPECT_EQ(set.m_vFrame.GetOrigin(), Vector3f(50, 0, 0));
    // With true the frame is reset as well, so its origin returns to zero.
    set.Clear(true);
    EXPECT_EQ(set.m_vFrame.GetOrigin(), Vector3f(0, 0, 0));
}

// ---- brute-force reference ---------------------------------------------------------------------

struct RefTriangle
{
    Vector3d p0, p1, p2;
    // Zero marks a triangle that can't be picked. Such triangles are still collected, and
    // ReferenceTriangle passes over them.
    int nID;
    bool bCull;
};

// Widening float to double is exact, so the reference starts from the very coordinates that the
// set holds and only its arithmetic is finer.
Vector3d D(const Vector3f& v)
{
    return Vector3d(v[0], v[1], v[2]);
}

// Every pickable triangle in the order the set tests them.
std::vector<RefTriangle> CollectTriangles(const GeometrySet& set)
{
    std::vector<RefTriangle> out;
    for (const auto& t : set.GetTriangles()) {
        out.push_back({D(t.p0), D(t.p1), D(t.p2), t.nID, false});
    }
    for (const auto& q : set.GetQuads()) {
        out.push_back({D(q.p0), D(q.p1), D(q.p2), q.nID, false});
        // The diagonal from p0 to p2 matters: the four corners of a random quad are not in one
        // plane, and the other diagonal would give a different surface.
        out.push_back({D(q.p0), D(q.p2), D(q.p3), q.nID, false});
    }
    const auto& pairs = set.GetStripPairs();
    for (const auto& s : set.GetStrips()) {
        // The strips share one array of pairs, each owning nCount of them from nFirst. Four pairs
        // give three cells and six triangles; a strip of one pair gives none.
        for (int j = 0; j + 1 < s.nCount; ++j) {
            const auto& p = pairs[static_cast<size_t>(s.nFirst + j)];
            const auto& q = pairs[static_cast<size_t>(s.nFirst + j + 1)];
            out.push_back({D(p.a), D(p.b), D(q.b), s.nID, s.bCullBackFaces});
            // Taking the corners in this order turns the second triangle the same way as the
            // first, so that in a flat cell culling treats both alike.
            out.push_back({D(p.a), D(q.b), D(q.a), s.nID, s.bCullBackFaces});
        }
    }
    const auto& fanVertices = set.GetFanVertices();
    for (const auto& f : set.GetFans()) {
        // The hub is the vertex at nFirst and each triangle joins it to two neighbouring rim
        // vertices, so five vertices give three triangles.
        for (int j = 1; j + 1 < f.nCount; ++j) {
            out.push_back({D(fanVertices[static_cast<size_t>(f.nFirst)]),
                           D(fanVertices[static_cast<size_t>(f.nFirst + j)]),
                           D(fanVertices[static_cast<size_t>(f.nFirst + j + 1)]), f.nID, false});
        }
    }
    for (const auto& l : set.GetLabels()) {
        Vector3f c[4];
        // The corners come from the set's own layout, so the comparison covers picking a label's
        // quad but not where the quad lies.
        GeometrySet::GetLabelQuad(l, c);
        out.push_back({D(c[0]), D(c[1]), D(c[2]), l.nID, false});
        out.push_back({D(c[0]), D(c[2]), D(c[3]), l.nID, false});
    }
    return out;
}

// Running result over all triangles of one ray. An nID of 0 with t at its maximum means nothing
// has been hit yet.
struct RefHit
{
    double t = std::numeric_limits<double>::max();
    int nID = 0;
    // Smallest distance of any candidate from a decision boundary (edge, tie,
    // tolerance); rays that come this close are not compared.
    double fMargin = std::numeric_limits<double>::max();
    // Distance of the runner-up, kept so that the caller can recognise a tie.
    double fSecondT = std::numeric_limits<double>::max();
};

// Plane intersection and barycentric signs, independent of the set's query.
void ReferenceTriangle(const RefTriangle& tri, const Vector3d& o, const Vector3d& d, RefHit& best)
{
    // Leaving before the margin is updated keeps rays near the edges of unpickable triangles in
    // the comparison.
    if (tri.nID == 0) {
        return;
    }
    const Vector3d e1 = tri.p1 - tri.p0, e2 = tri.p2 - tri.p0;
    const Vector3d n = e1.Cross(e2);
    // The cross product's length is twice the area; triangles of practically no area have no
    // usable normal.
    const double fArea2 = n.Length();
    if (fArea2 <= 1e-12) {
        return;
    }
    const double fDn = n.Dot(d);
    // The direction has unit length, so fDn / fArea2 is the cosine between ray and normal. Near
    // zero the ray runs along the plane and the division below would blow up.
    if (std::fabs(fDn) < 1e-9 * fArea2) {
        return;
    }
    // Solves n . (o + t d - p0) = 0; a negative t lies behind the ray's origin.
    const double t = n.Dot(tri.p0 - o) / fDn;
    if (t < 0) {
        return;
    }
    const Vector3d x = o + d * t;
    // Writing x - p0 as b1 e1 + b2 e2, the cross product with e2 leaves b1 n, and the dot product
    // with n divided by |n| squared yields b1. The weight b2 is found in the same way, and the
    // three weights sum to 1.
    const double b1 = (x - tri.p0).Cross(e2).Dot(n) / (fArea2 * fArea2);
    const double b2 = e1.Cross(x - tri.p0).Dot(n) / (fArea2 * fArea2);
    const double b0 = 1.0 - b1 - b2;
    const double fInside = std::min(b0, std::min(b1, b2));
    const double fScale = std::max(e1.Length(), e2.Length());
    // The weight nearest to zero, scaled by the longer edge, approximates a distance to the
    // triangle's border. It is taken before the inside test because a near miss is as doubtful as
    // a near hit.
    best.fMargin = std::min(best.fMargin, std::fabs(fInside) * fScale);
    if (fInside < 0) {
        return;
    }
    // A positive product means that the ray travels along the normal and reaches the back. A strip
    // facing -Z met by a ray going down -Z gives +4 and is culled.
    if (tri.bCull && fDn > 0) {
        return;
    }
    // The strict comparison leaves the earlier triangle in place on equal t, the same tie rule as
    // the set's.
    if (t < best.t) {
        // The former best becomes the runner-up and must be saved before it is overwritten.
        best.fSecondT = best.t;
        best.t = t;
        best.nID = tri.nID;
    } else {
        best.fSecondT = std::min(best.fSecondT, t);
    }
}

// Mixes triangles, quads, strips, fans and labels at random and compares FindRayHit with the
// reference for hit or miss, id and position. The fixed seed makes repeated runs of a build cast
// the same rays.
TEST(GeometrySetPickTest, AgreesWithBruteForceOnRandomRays)
{
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> coord(-2.0f, 2.0f);
    std::uniform_int_distribution<int> idPick(0, 5);
    const auto point = [&] { return Vector3f(coord(rng), coord(rng), coord(rng)); };

    GeometrySet set;
    for (int i = 0; i < 12; ++i) {
        // Ids 0 to 5 leave some triangles and quads unpickable. Strips, fans and labels get ranges
        // starting at 10, 20 and 30, so a wrong id in a failure tells which kind it came from.
        set.m_nPickID = idPick(rng);
        set.AppendTriangle(point(), point(), point(), Grey);
        set.m_nPickID = idPick(rng);
        set.AppendQuad(point(), point(), point(), point(), Grey);
    }
    for (int i = 0; i < 6; ++i) {
        set.m_nPickID = idPick(rng) + 10;
        // Every other strip is culled, so rays that meet back faces test both rules.
        set.BeginTriangleStrip(Grey, i % 2 == 0);
        for (int j = 0; j < 4; ++j) {
            set.AppendStripPair(point(), point());
        }
        set.m_nPickID = idPick(rng) + 20;
        set.BeginTriangleFan(Grey);
        for (int j = 0; j < 5; ++j) {
            set.AppendFanVertex(point());
        }
        set.m_nPickID = idPick(rng) + 30;
        Frame3f frame(point(), point(), point(), point());
        // Random vectors are no rotation; the axes have to be made orthonormal before the frame
        // can carry a label.
        frame.Orthonormalize(2);
        set.AppendText("12.5", frame, Grey, 1.0f, 0.3f, Grey);
    }

    const std::vector<RefTriangle> triangles = CollectTriangles(set);
    int nCompared = 0, nEdge = 0, nTie = 0;
    for (int r = 0; r < 10000; ++r) {
        // Origins reach from -6 to 6 while the random points stay within 2, so rays start both
        // outside and among the primitives.
        Vector3f origin(coord(rng) * 3, coord(rng) * 3, coord(rng) * 3);
        Vector3f dir = point();
        // Normalize returns the former length. Very short vectors are dropped, as their direction
        // would be mostly rounding.
        if (dir.Normalize() < 0.1f) {
            continue;
        }
        const Wm4::Ray3f ray(origin, dir);
        RefHit ref;
        for (const RefTriangle& tri : triangles) {
            ReferenceTriangle(tri, D(origin), D(dir), ref);
        }
        nEdge += ref.fMargin < 1e-6 ? 1 : 0;
        // Without a hit both distances still hold the maximum and their difference is 0, so the id
        // is checked first; otherwise every plain miss would count as a tie.
        const bool bTie = ref.nID != 0 && ref.fSecondT - ref.t < 1e-9;
        nTie += bTie ? 1 : 0;
        if (ref.fMargin < 1e-6 || bTie) {
            continue;  // on an edge or a tie: the rounding of either side decides
        }
        ++nCompared;
        Vector3f hit;
        int nID = -1;
        const bool bHit = set.FindRayHit(ray, hit, nID);
        // Stops at the first disagreement and names the ray, as one cause would probably fail many
        // rays.
        ASSERT_EQ(bHit, ref.nID != 0) << "ray " << r;
        ASSERT_EQ(nID, ref.nID) << "ray " << r;
        if (bHit) {
            const Vector3d expected = D(origin) + D(dir) * ref.t;
            EXPECT_LT((D(hit) - expected).Length(), 1e-5) << "ray " << r;
        }
    }
    // Guards against the exclusions emptying the test; the two counters explain which of them
    // grew.
    EXPECT_GT(nCompared, 9000) << nEdge << " near edges, " << nTie << " ties";
}

// Distance from a ray to an infinite line, by minimising over a fine sweep of
// the ray parameter: slow, but shares nothing with the closed form.
double ReferenceLineRayDistance(const Vector3d& p, const Vector3d& u, const Vector3d& o, const Vector3d& d,
                                double& fBestS)
{
    // Squared distance from the ray point at s to the line: w loses its part along u and what
    // remains is perpendicular. This holds only if u has unit length.
    const auto distanceAt = [&](double s) {
        const Vector3d x = o + d * s;
        const Vector3d w = x - p;
        return (w - u * w.Dot(u)).SquaredLength();
    };
    // Starting at 0 keeps the search on the ray, so a line that passes closest behind the origin
    // is measured from the origin itself.
    double lo = 0.0, hi = 100.0;
    // The distance along the ray is convex: ternary search.
    for (int i = 0; i < 200; ++i) {
        // Of a convex function, the third beyond the worse of the two probes cannot hold the
        // minimum. Each round keeps two thirds, and 200 rounds shrink the interval far below what
        // a double can resolve.
        const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        if (distanceAt(m1) < distanceAt(m2)) {
            hi = m2;
        } else {
            lo = m1;
        }
    }
    fBestS = (lo + hi) / 2;
    return std::sqrt(distanceAt(fBestS));
}

// Picking treats a segment as the infinite line through its ends, so the reference measures the
// distance to that line and a hit is expected exactly when it is below the pick radius of 1.
TEST(GeometrySetPickTest, SegmentsAgreeWithReferenceDistance)
{
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> coord(-3.0f, 3.0f);
    const auto point = [&] { return Vector3f(coord(rng), coord(rng), coord(rng)); };
    int nHits = 0, nCompared = 0;
    for (int r = 0; r < 2000; ++r) {
        // A fresh set holds just one segment, so nothing nearer can hide it and the distance alone
        // decides.
        GeometrySet set;
        set.EnableLinePicking(true);
        set.SetPickRadius(1.0f);
        set.m_nPickID = 3;
        const Vector3f p0 = point(), p1 = point();
        set.AppendLine(p0, p1, Grey);
        Vector3f dir = point();
        if (dir.Normalize() < 0.1f) {
            continue;
        }
        const Vector3f origin = point() * 4.0f;
        Vector3d u = D(p1) - D(p0);
        u.Normalize();
        double s = 0;
        const double fDistance = ReferenceLineRayDistance(D(p0), u, D(origin), D(dir), s);
        // At the edge of the tolerance the rounding of float against double would decide.
        if (std::fabs(fDistance - 1.0) < 1e-6) {
            continue;
        }
        ++nCompared;
        Vector3f hit;
        int nID = 0;
        const bool bHit = set.FindRayHit(Wm4::Ray3f(origin, dir), hit, nID);
        ASSERT_EQ(bHit, fDistance < 1.0) << "ray " << r << " distance " << fDistance;
        // Nearly parallel lines leave the closest ray point ill-determined.
        const bool bWellPosed = u.Cross(D(dir)).Length() > 0.05;
        if (bHit) {
            ++nHits;
            EXPECT_EQ(nID, 3);
            // Hit or miss is compared for all remaining rays, but the position only where the sine
            // of the angle exceeds 0.05, about 3 degrees.
            if (bWellPosed)
            EXPECT_LT((D(hit) - (D(origin) + D(dir) * s)).Length(), 1e-4) << "ray " << r << " s " << s << " t " << (D(hit) - D(origin)).Dot(D(dir)) << " sin " << u.Cross(D(dir)).Length() << " d " << fDistance;
        }
    }
    // Both bounds keep the test from passing without substance: enough rays compared, and enough
    // of them hits.
    EXPECT_GT(nCompared, 1500);
    EXPECT_GT(nHits, 100);
}

}  // namespace
