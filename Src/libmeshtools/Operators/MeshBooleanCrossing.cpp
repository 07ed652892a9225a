// Whether two triangles of the boolean's result cross, decided exactly on
// their float corners: the signs of orientation determinants, taken from a
// floating-point filter where its error bound settles them and otherwise
// from an exact sum of the determinant's products (a product of two floats
// is exact in double, and a third factor splits it into two doubles).

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <set>

#include "Operators/MeshBoolean.h"
#include "mesh/surface/GSurface.h"

namespace xgm {

namespace {
// (Named apart: the library compiles its sources in batches.)
namespace crossing {

constexpr double kEpsilon = 1.1102230246251565e-16;  // 2^-53
// Error bounds of the floating-point orientation determinants (Shewchuk).
constexpr double kOrient2Bound = (3.0 + 16.0 * kEpsilon) * kEpsilon;
constexpr double kOrient3Bound = (7.0 + 56.0 * kEpsilon) * kEpsilon;

// A sum of doubles kept exact as a nonoverlapping expansion, its parts in
// increasing magnitude; the sign of the sum is that of its largest part.
class ExactSum
{
public:
    void Add(double b)
    {
        double q = b;
        int k = 0;
        for (int i = 0; i < m_n; ++i) {
            const double s = q + m_v[i];
            const double bv = s - q;
            const double av = s - bv;
            const double e = (q - av) + (m_v[i] - bv);
            q = s;
            if (e != 0.0) {
                m_v[k++] = e;
            }
        }
        if (q != 0.0) {
            m_v[k++] = q;
        }
        m_n = k;
    }
    // Adds s x y x z, where x y is exact in double (two floats).
    void AddProduct(double s, double x, double y, double z)
    {
        const double xy = s * x * y;
        const double h = xy * z;
        Add(h);
        Add(std::fma(xy, z, -h));
    }
    int Sign() const { return m_n == 0 ? 0 : (m_v[m_n - 1] > 0.0 ? 1 : -1); }

private:
    // At most one part per double added: the 48 of a 3D orientation.
    double m_v[48];
    int m_n = 0;
};

int SignOf(double d)
{
    return d > 0.0 ? 1 : (d < 0.0 ? -1 : 0);
}

// The sign of det[b - a; c - a; d - a]: positive when d lies on the side of
// the plane through a, b, c that (b - a) x (c - a) points to.
int Orient3(const Wm4::Vector3f& a, const Wm4::Vector3f& b, const Wm4::Vector3f& c, const Wm4::Vector3f& d)
{
    const double ux = (double)b[0] - a[0], uy = (double)b[1] - a[1], uz = (double)b[2] - a[2];
    const double vx = (double)c[0] - a[0], vy = (double)c[1] - a[1], vz = (double)c[2] - a[2];
    const double wx = (double)d[0] - a[0], wy = (double)d[1] - a[1], wz = (double)d[2] - a[2];
    const double p1 = vy * wz, p2 = vz * wy, p3 = vz * wx, p4 = vx * wz, p5 = vx * wy, p6 = vy * wx;
    const double det = ux * (p1 - p2) + uy * (p3 - p4) + uz * (p5 - p6);
    const double permanent = std::fabs(ux) * (std::fabs(p1) + std::fabs(p2)) +
                             std::fabs(uy) * (std::fabs(p3) + std::fabs(p4)) +
                             std::fabs(uz) * (std::fabs(p5) + std::fabs(p6));
    if (std::fabs(det) > kOrient3Bound * permanent) {
        return SignOf(det);
    }
    // det[b - a; c - a; d - a] = [b c d] - [a c d] + [a b d] - [a b c], each
    // triple product six products of three coordinates.
    ExactSum sum;
    auto triple = [&sum](double s, const Wm4::Vector3f& p, const Wm4::Vector3f& q, const Wm4::Vector3f& r) {
        sum.AddProduct(s, p[0], q[1], r[2]);
        sum.AddProduct(-s, p[0], q[2], r[1]);
        sum.AddProduct(s, p[1], q[2], r[0]);
        sum.AddProduct(-s, p[1], q[0], r[2]);
        sum.AddProduct(s, p[2], q[0], r[1]);
        sum.AddProduct(-s, p[2], q[1], r[0]);
    };
    triple(1.0, b, c, d);
    triple(-1.0, a, c, d);
    triple(1.0, a, b, d);
    triple(-1.0, a, b, c);
    return sum.Sign();
}

// Points of a plane seen along coordinate axis k (dropped).
struct Flat
{
    double x, y;
};

Flat Drop(const Wm4::Vector3f& p, int k)
{
    return Flat{(double)p[(k + 1) % 3], (double)p[(k + 2) % 3]};
}

// The sign of (b - a) x (c - a) in the plane.
int Orient2(const Flat& a, const Flat& b, const Flat& c)
{
    const double left = (b.x - a.x) * (c.y - a.y), right = (b.y - a.y) * (c.x - a.x);
    const double det = left - right;
    if (std::fabs(det) > kOrient2Bound * (std::fabs(left) + std::fabs(right))) {
        return SignOf(det);
    }
    ExactSum sum;
    sum.AddProduct(1.0, b.x, c.y, 1.0);
    sum.AddProduct(-1.0, b.y, c.x, 1.0);
    sum.AddProduct(-1.0, a.x, c.y, 1.0);
    sum.AddProduct(1.0, a.y, c.x, 1.0);
    sum.AddProduct(1.0, a.x, b.y, 1.0);
    sum.AddProduct(-1.0, a.y, b.x, 1.0);
    return sum.Sign();
}

// An axis along which the triangle is seen with area (its plane seen flat
// along it keeps every incidence), or -1 for a triangle of no area.
int ViewAxis(const Wm4::Vector3f& a, const Wm4::Vector3f& b, const Wm4::Vector3f& c)
{
    for (int k = 0; k < 3; ++k) {
        if (Orient2(Drop(a, k), Drop(b, k), Drop(c, k)) != 0) {
            return k;
        }
    }
    return -1;
}

// Whether x, on the line through p and q, lies on the closed segment.
bool WithinSegment(const Flat& p, const Flat& q, const Flat& x)
{
    return std::min(p.x, q.x) <= x.x && x.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= x.y &&
           x.y <= std::max(p.y, q.y);
}

bool SegmentsMeet(const Flat& p, const Flat& q, const Flat& a, const Flat& b)
{
    const int d1 = Orient2(p, q, a), d2 = Orient2(p, q, b), d3 = Orient2(a, b, p), d4 = Orient2(a, b, q);
    if (d1 * d2 < 0 && d3 * d4 < 0) {
        return true;
    }
    return (d1 == 0 && WithinSegment(p, q, a)) || (d2 == 0 && WithinSegment(p, q, b)) ||
           (d3 == 0 && WithinSegment(a, b, p)) || (d4 == 0 && WithinSegment(a, b, q));
}

// Whether the closed segment meets the closed triangle (of area, seen with
// area along axis k), all in one plane.
bool FlatSegmentMeetsTriangle(const Wm4::Vector3f& p3, const Wm4::Vector3f& q3, const Wm4::Vector3f* t, int k)
{
    const Flat p = Drop(p3, k), q = Drop(q3, k);
    const Flat a = Drop(t[0], k), b = Drop(t[1], k), c = Drop(t[2], k);
    const int s = Orient2(a, b, c);
    auto inside = [&](const Flat& x) {
        return Orient2(a, b, x) * s >= 0 && Orient2(b, c, x) * s >= 0 && Orient2(c, a, x) * s >= 0;
    };
    return inside(p) || inside(q) || SegmentsMeet(p, q, a, b) || SegmentsMeet(p, q, b, c) ||
           SegmentsMeet(p, q, c, a);
}

// Whether the closed segment meets the closed triangle t (of area, seen with
// area along axis k).
bool SegmentMeetsTriangle(const Wm4::Vector3f& p, const Wm4::Vector3f& q, const Wm4::Vector3f* t, int k)
{
    const int sp = Orient3(t[0], t[1], t[2], p), sq = Orient3(t[0], t[1], t[2], q);
    if (sp * sq > 0) {
        return false;
    }
    if (sp == 0 && sq == 0) {
        return FlatSegmentMeetsTriangle(p, q, t, k);
    }
    // The segment passes through the plane: it meets the triangle where the
    // line through it passes no edge on the outer side.
    const int o1 = Orient3(p, q, t[0], t[1]), o2 = Orient3(p, q, t[1], t[2]), o3 = Orient3(p, q, t[2], t[0]);
    return !((o1 > 0 || o2 > 0 || o3 > 0) && (o1 < 0 || o2 < 0 || o3 < 0));
}

}  // namespace crossing
}  // namespace

bool MeshBoolean::TriangleHasNoArea(const Wm4::Vector3f v[3])
{
    return crossing::ViewAxis(v[0], v[1], v[2]) < 0;
}

bool MeshBoolean::TriangleIsFlat(const Wm4::Vector3f v[3], double dHeight)
{
    if (v[0] == v[1] || v[1] == v[2] || v[2] == v[0]) {
        return true;
    }
    Wm4::Vector3d d[3];
    for (int i = 0; i < 3; ++i) {
        d[i] = Wm4::Vector3d(v[i][0], v[i][1], v[i][2]);
    }
    const double dLongest = std::max({(d[1] - d[0]).Length(), (d[2] - d[1]).Length(), (d[0] - d[2]).Length()});
    return (d[1] - d[0]).Cross(d[2] - d[0]).Length() <= dHeight * dLongest;
}

double MeshBoolean::FlatHeight(const VFTriangleMesh& mesh)
{
    Wm4::Vector3d lo(0, 0, 0), hi(0, 0, 0);
    bool bAny = false;
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        if (mesh.IsVertex(v)) {
            Wm4::Vector3d p;
            mesh.GetVertex(v, p);
            for (int k = 0; k < 3; ++k) {
                lo[k] = bAny ? std::min(lo[k], p[k]) : p[k];
                hi[k] = bAny ? std::max(hi[k], p[k]) : p[k];
            }
            bAny = true;
        }
    }
    return 1e-6 * (hi - lo).Length();
}

MeshBoolean::FlatKey MeshBoolean::FlatTriangleKey(const Wm4::Vector3f v[3])
{
    std::array<std::array<float, 3>, 3> c;
    for (int i = 0; i < 3; ++i) {
        c[i] = {v[i][0], v[i][1], v[i][2]};
    }
    std::sort(c.begin(), c.end());
    FlatKey k;
    for (int i = 0; i < 9; ++i) {
        k[i] = c[i / 3][i % 3];
    }
    return k;
}

bool MeshBoolean::IsFlatJoinTriangle(unsigned t, double dHeight, std::unique_ptr<std::set<FlatKey>>& pInputFlat) const
{
    Wm4::Vector3f v[3];
    m_TargetMesh.GetTriVertices(t, v);
    if (!TriangleIsFlat(v, dHeight)) {
        return false;
    }
    if (!pInputFlat) {
        pInputFlat = std::make_unique<std::set<FlatKey>>();
        for (const GSurface* pInput : {m_pTarget.get(), m_pTool.get()}) {
            const VFTriangleMesh& input = *pInput->GetMesh();
            for (unsigned u = 0; u < input.GetMaxTriangleID(); ++u) {
                if (input.IsTriangle(u)) {
                    Wm4::Vector3f w[3];
                    input.GetTriVertices(u, w);
                    if (TriangleIsFlat(w, dHeight)) {
                        pInputFlat->insert(FlatTriangleKey(w));
                    }
                }
            }
        }
    }
    return pInputFlat->count(FlatTriangleKey(v)) == 0;
}

unsigned MeshBoolean::FindFlatResultTriangle() const
{
    const VFTriangleMesh& mesh = m_TargetMesh;
    const double dHeight = FlatHeight(mesh);
    std::unique_ptr<std::set<FlatKey>> pInputFlat;
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (mesh.IsTriangle(t) && IsFlatJoinTriangle(t, dHeight, pInputFlat)) {
            return t;
        }
    }
    return IMesh::InvalidID;
}

bool MeshBoolean::TrianglesCross(const Wm4::Vector3f a[3], const unsigned ia[3], const Wm4::Vector3f b[3],
                                 const unsigned ib[3])
{
    const int ka = crossing::ViewAxis(a[0], a[1], a[2]), kb = crossing::ViewAxis(b[0], b[1], b[2]);
    if (ka < 0 || kb < 0) {
        return false;
    }
    // Where each corner of a is among b's (-1 for none).
    int vInB[3], nShared = 0;
    for (int i = 0; i < 3; ++i) {
        vInB[i] = -1;
        for (int j = 0; j < 3; ++j) {
            if (ia[i] == ib[j]) {
                vInB[i] = j;
            }
        }
        nShared += vInB[i] >= 0 ? 1 : 0;
    }
    if (nShared == 3) {
        return false;
    }
    if (nShared == 2) {
        // Along their common edge they meet; beyond it only when they lie in
        // one plane on the same side of the edge (one folded onto the other).
        int i = 0;
        while (vInB[i] >= 0) {
            ++i;
        }
        const Wm4::Vector3f& u = a[(i + 1) % 3];
        const Wm4::Vector3f& v = a[(i + 2) % 3];
        const int jU = vInB[(i + 1) % 3], jV = vInB[(i + 2) % 3];
        const Wm4::Vector3f& other = b[3 - jU - jV];
        if (crossing::Orient3(u, v, a[i], other) != 0) {
            return false;
        }
        const int sa = crossing::Orient2(crossing::Drop(u, ka), crossing::Drop(v, ka), crossing::Drop(a[i], ka));
        const int sb = crossing::Orient2(crossing::Drop(u, ka), crossing::Drop(v, ka), crossing::Drop(other, ka));
        return sa * sb > 0;
    }
    if (nShared == 1) {
        // They meet beyond their common corner only where the edge facing it
        // in one meets the other.
        int i = 0;
        while (vInB[i] < 0) {
            ++i;
        }
        const int j = vInB[i];
        return crossing::SegmentMeetsTriangle(a[(i + 1) % 3], a[(i + 2) % 3], b, kb) ||
               crossing::SegmentMeetsTriangle(b[(j + 1) % 3], b[(j + 2) % 3], a, ka);
    }
    // Two triangles that meet have a point of the one's edges on the other.
    for (int e = 0; e < 3; ++e) {
        if (crossing::SegmentMeetsTriangle(a[e], a[(e + 1) % 3], b, kb) || crossing::SegmentMeetsTriangle(b[e], b[(e + 1) % 3], a, ka)) {
            return true;
        }
    }
    return false;
}

}  // namespace xgm
