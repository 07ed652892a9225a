/*
 * Builds strut meshes and answers the geometric questions of where branches can go. The builders
 * fill a generator with cross-sections, or with a profile and a path, and let it write triangles
 * into the caller's mesh. TestStrutCollision makes such a tube in a temporary mesh and tries it
 * against a surface's octree. The remaining functions work on bare points and directions and can
 * be called in any order.
 */
#include "mesh_processing/SupportStruts.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "geometry/VectorUtil.h"
#include "mesh/surface/GSurface.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshGenerators.h"
#include "wm4/Wm4IntrRay2Ray2.h"

namespace xgm {

namespace {

constexpr float Pi = 3.14159265358979323846f;

// The clamp matters because rounding can push the dot product of two unit vectors just past 1,
// where acos returns NaN.
float AngleBetween(const Wm4::Vector3f& a, const Wm4::Vector3f& b)
{
    return std::acos(Clamp<float>(a.Dot(b), -1.0f, 1.0f));
}

// Coincident points give the zero vector, which AngleBetween then reads as a right angle, since
// acos(0) is Pi / 2.
Wm4::Vector3f UnitTowards(const Wm4::Vector3f& vFrom, const Wm4::Vector3f& vTo)
{
    Wm4::Vector3f w = vTo - vFrom;
    w.Normalize();
    return w;
}

Wm4::Vector2f Rotated(const Wm4::Vector2f& v, float fAngle)
{
    const float c = std::cos(fAngle), s = std::sin(fAngle);
    return Wm4::Vector2f(v.X() * c - v.Y() * s, v.X() * s + v.Y() * c);
}

}  // namespace

// ---- Mesh builders -----------------------------------------------------------------------

void AppendStrutTube(const Wm4::Vector3f& vP0, const Wm4::Vector3f& vP1, const Frame3f& frame, int nKind, float fR1,
                     float fR0, float fExtension, float fMargin, int nSlices, VFTriangleMesh& mesh)
{
    const Wm4::Vector3f vZ = frame.GetZAxis();
    Wm4::Vector3f vQ0 = vP0;
    Wm4::Vector3f vQ1 = vP1;
    if (nKind != 3 && nKind != 4 && nKind != 5) {
        vQ0 = vP0 - vZ * fExtension;
    }
    if (nKind == 1 || nKind == 5) {
        vQ1 = vP1 + vZ * fExtension;
    }

    GeneralizedCylinderGenerator tube;
    // Clamping before the cast keeps a negative count from wrapping to a huge unsigned one: 12
    // becomes 6 and -2 becomes 0.
    tube.m_nSlices = static_cast<unsigned>(std::max(0, std::min(nSlices, 6)));
    tube.m_bHalfStepOffset = false;
    tube.m_bCapStart = false;
    tube.m_bCapEnd = false;
    GeneralizedCylinderGenerator::Section section;
    section.vAxisA = frame.GetAxisX();
    section.vAxisB = frame.GetAxisY();
    section.vOrigin = vQ1;
    section.fRadius = fR1 + fMargin;
    tube.m_vSections.push_back(section);
    section.vOrigin = vQ0;
    section.fRadius = fR0 + fMargin;
    tube.m_vSections.push_back(section);
    tube.Generate(mesh);
}

bool AppendCapsuleSlab(const Wm4::Vector3f& vP0, const Wm4::Vector3f& vP1, float fA, float fB, float fThickness,
                       int nSegments, VFTriangleMesh& mesh)
{
    Wm4::Vector3f d = vP1 - vP0;
    const float fLength = d.Normalize();
    // Normalize leaves a zero vector when the points are too close, so a length other than 1 means
    // there is no direction to build along.
    if (std::fabs(d.Length() - 1.0f) > 1e-4f) {
        return false;
    }
    const Wm4::Vector3f vUp(0.0f, 1.0f, 0.0f);
    const Wm4::Vector3f vSide = d.Cross(vUp);

    const int n = std::max(nSegments / 2, 3);
    SweepGenerator sweep;
    sweep.m_bCapStart = true;
    sweep.m_bCapEnd = true;
    sweep.m_vProfile.clear();
    // The first arc runs from (0, -fA) round the back of P0 to (0, fA), the second from (fLength,
    // fB) round the front of P1 to (fLength, -fB). Both turn clockwise, so the outline does not
    // cross itself.
    for (int i = 0; i <= n; ++i) {
        const float fAngle = -Pi / 2.0f - (static_cast<float>(i) / static_cast<float>(n)) * Pi;
        sweep.m_vProfile.push_back(Wm4::Vector2f(fA * std::cos(fAngle), fA * std::sin(fAngle)));
    }
    for (int i = 0; i <= n; ++i) {
        const float fAngle = Pi / 2.0f - (static_cast<float>(i) / static_cast<float>(n)) * Pi;
        sweep.m_vProfile.push_back(Wm4::Vector2f(fLength + fB * std::cos(fAngle), fB * std::sin(fAngle)));
    }

    SweepGenerator::Section section;
    section.fRadius = 1.0f;
    section.vAxisA = d;
    section.vAxisB = vSide;
    section.vOrigin = vP0 - vUp * (fThickness / 2.0f);
    sweep.m_vPath.push_back(section);
    section.vOrigin = vP0 + vUp * (fThickness / 2.0f);
    sweep.m_vPath.push_back(section);
    sweep.Generate(mesh);
    return true;
}

bool AppendNodeTube(const std::vector<StrutPathNode>& vNodes, unsigned nSlices, VFTriangleMesh& mesh)
{
    GeneralizedCylinderGenerator tube;
    tube.m_nSlices = nSlices;
    tube.m_bHalfStepOffset = (nSlices == 4);
    tube.m_bCapStart = true;
    tube.m_bCapEnd = true;
    for (const StrutPathNode& node : vNodes) {
        GeneralizedCylinderGenerator::Section section;
        section.vOrigin = node.Frame.GetOrigin();
        section.fRadius = node.fRadius;
        section.vAxisA = node.Frame.GetAxisX();
        section.vAxisB = node.Frame.GetAxisY();
        tube.m_vSections.push_back(section);
    }
    tube.Generate(mesh);
    return true;
}

bool TestStrutCollision(std::shared_ptr<GSurface> pSurface, const Frame3f& frame, const Wm4::Vector3f& vP0,
                        float fR0, const Wm4::Vector3f& vP1, float fR1, float fMargin)
{
    if (!pSurface) {
        return false;
    }
    VFTriangleMesh strut;
    // fMargin widens both ends, so a surface that only comes near the bare strut can count as a
    // hit too. The tube has no caps, hence only its side wall is tested.
    AppendStrutTube(vP0, vP1, frame, 3, fR1, fR0, 0.0f, fMargin, 6, strut);
    const bool bHit = pSurface->GetOctree().TestMeshIntersection(&strut, false);
    pSurface.reset();
    return bHit;
}

// ---- Geometric tests and constructions -----------------------------------------------------

bool IsInCone(const Wm4::Vector3f& vApex, const Wm4::Vector3f& vAxis, float fHalfAngle, const Wm4::Vector3f& vQuery,
              float fMaxHeight, float fMaxDistance)
{
    Wm4::Vector3f v = vQuery - vApex;
    const float h = vAxis.Dot(v);
    if (h < 0.0f || h > fMaxHeight) {
        return false;
    }
    const float l = v.Normalize();
    if (l > fMaxDistance) {
        return false;
    }
    // Cosine falls as the angle grows, so no acos is needed. With the apex at the origin, axis Y,
    // a half-angle of 30 degrees and the query (1, 2, 0), 0.866 <= 0.894 holds and the point is
    // inside.
    return std::cos(fHalfAngle) <= vAxis.Dot(v);
}

// tan(fTilt) is the sideways step per unit of Z, so fTilt is the angle from the axis and must stay
// below 90 degrees. A tilt of 45 degrees at azimuth 0 gives Z + X before normalising.
Wm4::Vector3f& ConeDirection(Wm4::Vector3f& vOut, const Frame3f& frame, float fTilt, float fAzimuth)
{
    vOut = frame.GetZAxis() +
           (frame.GetAxisX() * std::cos(fAzimuth) + frame.GetAxisY() * std::sin(fAzimuth)) * std::tan(fTilt);
    vOut.Normalize();
    return vOut;
}

float MaxNodeDistance(const Wm4::Vector3f& vPoint, const std::vector<Wm4::Vector3f>& vNodes)
{
    float fMax = 0.0f;
    for (const Wm4::Vector3f& vNode : vNodes) {
        fMax = std::max(fMax, (vNode - vPoint).Length());
    }
    return fMax;
}

float MinNodeAngle(const Wm4::Vector3f& vPoint, const Wm4::Vector3f& vDirection,
                   const std::vector<Wm4::Vector3f>& vNodes)
{
    float fMin = FLT_MAX;
    for (const Wm4::Vector3f& vNode : vNodes) {
        fMin = std::min(fMin, AngleBetween(vDirection, UnitTowards(vPoint, vNode)));
    }
    return fMin;
}

float MaxNodeAngle(const Wm4::Vector3f& vPoint, const Wm4::Vector3f& vDirection,
                   const std::vector<Wm4::Vector3f>& vNodes)
{
    float fMax = 0.0f;
    for (const Wm4::Vector3f& vNode : vNodes) {
        fMax = std::max(fMax, AngleBetween(vDirection, UnitTowards(vPoint, vNode)));
    }
    return fMax;
}

float MinPerpendicularAlignment(const Wm4::Vector3f& vPoint, const Wm4::Vector3f& vU, const Wm4::Vector3f& vV,
                                const std::vector<Wm4::Vector3f>& vNodes)
{
    Wm4::Vector3f vVPerp = vV - vU * vU.Dot(vV);
    vVPerp.Normalize();
    float fMin = 1.0f;
    for (const Wm4::Vector3f& vNode : vNodes) {
        const Wm4::Vector3f w = UnitTowards(vPoint, vNode);
        Wm4::Vector3f wPerp = w - vU * vU.Dot(w);
        wPerp.Normalize();
        // The absolute value treats both sides of the point alike. With U along Z and V along X, a
        // node towards (-1, 0, 0) scores 1 and one towards (1, 1, 0) scores 0.707. A node straight
        // along U has no perpendicular part and scores 0.
        fMin = std::min(fMin, std::fabs(wPerp.Dot(vVPerp)));
    }
    return fMin;
}

// Solves the meeting in 2D and lifts it back to space. For P0 = (0, 0, 0), P1 = (2, 0, 0), up = Y
// and 45 degrees, the rays run along (0.707, -0.707) and (-0.707, -0.707) and meet at (1, -1),
// giving the junction (1, -1, 0).
bool FindBranchJunction(const Wm4::Vector3f& vP0, const Wm4::Vector3f& vP1, const Wm4::Vector3f& vUp, float fAngle,
                        Wm4::Vector3f& vJunction)
{
    const Wm4::Vector3f d = vP1 - vP0;
    if (d.Length() == 0.0f) {
        vJunction = (vP0 + vP1) * 0.5f;
        return true;
    }
    // The vertical plane through both points: h runs horizontally from P0
    // towards P1, and plane coordinates are (h . p, up . p).
    Wm4::Vector3f s = d.Cross(vUp);
    // When one point is straight above the other, s and h become zero and both points get the
    // horizontal coordinate 0. For an angle between 0 and 90 degrees the rays then part to
    // opposite sides and the result is false.
    s.Normalize();
    Wm4::Vector3f h = vUp.Cross(s);
    h.Normalize();
    const Wm4::Vector2f q0(h.Dot(vP0), vUp.Dot(vP0));
    const Wm4::Vector2f q1(h.Dot(vP1), vUp.Dot(vP1));
    Wm4::Vector2f u(h.Dot(vUp), vUp.Dot(vUp));
    u.Normalize();
    const Wm4::Vector2f vDown = -u;

    // For vertically aligned points the roles are exchanged, so that the ray
    // turned by +angle starts at the other point.
    const Wm4::Vector2f m = (q0 + q1) * 0.5f;
    const bool bSwap = (q0.Y() - m.Y()) * vDown.X() - vDown.Y() * (q0.X() - m.X()) == 0.0f;
    const Wm4::Vector2f& qFirst = bSwap ? q1 : q0;
    const Wm4::Vector2f& qSecond = bSwap ? q0 : q1;
    const Wm4::Vector2f r0 = Rotated(vDown, fAngle);
    const Wm4::Vector2f r1 = Rotated(vDown, -fAngle);

    const Wm4::Ray2d ray0(Wm4::Vector2d(qFirst.X(), qFirst.Y()), Wm4::Vector2d(r0.X(), r0.Y()));
    const Wm4::Ray2d ray1(Wm4::Vector2d(qSecond.X(), qSecond.Y()), Wm4::Vector2d(r1.X(), r1.Y()));
    Wm4::IntrRay2Ray2d intersection(ray0, ray1);
    if (!intersection.Find() || intersection.GetIntersectionType() != Wm4::IntrRay2Ray2d::IT_POINT) {
        return false;
    }
    const Wm4::Vector2d& vHit = intersection.GetPoint(0);
    const double dLowest = std::min(static_cast<double>(q0.Y()), static_cast<double>(q1.Y()));
    // Strict, so a branch that runs into the other point is refused: from (0, 0) and (1, 1) at 45
    // degrees the rays meet at (0, 0) itself. The negated form also rejects NaN.
    if (!(vHit.Y() < dLowest)) {
        return false;
    }
    const float fAlong = static_cast<float>(vHit.X() - q0.X());
    const float fHeight = static_cast<float>(vHit.Y() - q0.Y());
    vJunction = vP0 + h * fAlong + vUp * fHeight;
    return true;
}

// For (0, 0, 0) and (4, 2, 0) with U = Y and 45 degrees, the midpoint (2, 1, 0) drops to (2, 0,
// 0), which is 2 away from the lower point, and then to (2, -2, 0).
Wm4::Vector3f& ProjectJunctionBelow(Wm4::Vector3f& vOut, const Wm4::Vector3f& vP0, const Wm4::Vector3f& vP1,
                                    const Wm4::Vector3f& vU, float fAngle)
{
    const Wm4::Vector3f& vLower = (vU.Dot(vP0) < vU.Dot(vP1)) ? vP0 : vP1;
    const Wm4::Vector3f m = (vP0 + vP1) * 0.5f;
    const Wm4::Vector3f mDropped = m - vU * (vU.Dot(m) - vU.Dot(vLower));
    vOut = mDropped - vU * ((mDropped - vLower).Length() * std::tan(fAngle));
    return vOut;
}

}  // namespace xgm
