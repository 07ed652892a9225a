// Clearance tests and clear-point searches of the support forest generator:
// does a post along a segment stay clear of the object, and where below a
// point is there room for one.

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "fabrication/SupportForestGenerator.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"

namespace xgm {

namespace {

typedef Wm4::Vector3f V3f;
const unsigned kInvalid = 0xFFFFFFFFu;

// Angle (radians) between the unit form of v and the unit axis; a vector not
// longer than 1e-6 counts as zero (angle 90 degrees).
float AngleFromAxis(V3f v, const V3f& vAxis)
{
    if (v.Length() <= 1e-6f) {
        v = V3f(0.0f, 0.0f, 0.0f);
    } else {
        v.Normalize();
    }
    return std::acos(std::max(-1.0f, std::min(1.0f, v.Dot(vAxis))));
}

}  // namespace

// ---- segment clearance ------------------------------------------------------------

bool SupportForestGenerator::IsSegmentBlocked(const V3f& a, const V3f& b, SegmentKind eKind, float fClearance)
{
    // True means blocked. The tests go from a single ray to a full mesh intersection and stop at
    // the first failure, so the test volume is built just for segments that pass the ray and the
    // bed region. The ends are not interchangeable: b gets the disc radius when the kind is
    // PostToFootSegment, a gets the post radius.
    IMeshOctree& octree = m_pSurface->GetOctree();
    // 1-2. The straight ray: a hit strictly before b blocks. Any hit below the
    // length answers that; the nearest hit is not needed.
    V3f d = b - a;
    const float L = d.Length();
    // A segment no longer than 1e-6 has no usable direction, so the ray is skipped, but the bed
    // and volume tests still run.
    if (L > 1e-6f) {
        d.Normalize();
        V3f vHit;
        unsigned tHit = kInvalid;
        // The projection on d is the distance along the ray. The strict comparison lets a hit
        // exactly at b pass, so this test alone does not refuse a segment that ends on the
        // surface.
        if (octree.FindAnyRayIntersection(a, d, vHit, tHit, L) && (vHit - a).Dot(d) < L) {
            return true;
        }
    }
    // 3-4. Radii and the bed region.
    if (fClearance < 0.0f) {
        // A negative clearance selects the generator's own value, and callers pass -1 for that.
        // Zero is kept as a real clearance of nothing.
        fClearance = m_fClearance;
    }
    const float ra = m_fPostRadius;
    const float rb = (eKind == PostToFootSegment) ? m_fDiscRadius : m_fPostRadius;
    // Just the two ends are measured. With post radius 0.5, disc radius 2 and clearance 0.25, a
    // foot at b asks for 2.25 and the end at a for 0.75.
    if (!IsInBedRegion(a, ra + fClearance) || !IsInBedRegion(b, rb + fClearance)) {
        return true;
    }
    // 5-6. The test volume against the object.
    BuildSegmentVolume(a, b, eKind, ra, rb, fClearance);
    return octree.TestMeshIntersection(&m_TestMesh, false);
}

// Fills m_TestMesh, the scratch mesh shared by the clearance tests, so each call destroys the
// previous volume. The sections are spanned by the ground frame's X and Y axes, so a slanted
// segment is swept with level sections, not with ones square to its line.
void SupportForestGenerator::BuildSegmentVolume(const V3f& a, const V3f& b, SegmentKind eKind, float ra, float rb,
                                                float fClearance)
{
    m_TestMesh.Clear(true);
    GeneralizedCylinderGenerator tube;
    GeneralizedCylinderGenerator::Section section;
    section.vAxisA = m_GroundFrame.GetAxisX();
    section.vAxisB = m_GroundFrame.GetAxisY();
    if (eKind == RodSegment) {
        // A thin rod: sections every half millimetre, radius blended from a to b.
        const float fStep = 0.5f * m_fMillimetre;
        const float L = (b - a).Length();
        // A 10.2 mm rod gives ceil(20.4) = 21 pieces and so 22 sections. The finite check comes
        // before the cast because converting NaN or infinity to int is undefined, and at least one
        // piece is needed for the division by nPieces.
        const int nPieces = (fStep > 0.0f && std::isfinite(L / fStep))
                                ? std::max(1, std::min(10000, static_cast<int>(std::ceil(L / fStep))))
                                : 1;
        for (int i = 0; i <= nPieces; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(nPieces);
            section.vOrigin = a + (b - a) * t;
            // AddConnectorRod applies the same 0.75 factor to the rod it builds, so the two must
            // change together. fClearance is not added here; for a rod it widens the bed region
            // test alone.
            section.fRadius = 0.75f * ((1.0f - t) * ra + t * rb);
            tube.m_vSections.push_back(section);
        }
        tube.m_nSlices = std::max(3u, m_nMeshSides);
    } else {
        section.vOrigin = a;
        section.fRadius = ra + fClearance;
        tube.m_vSections.push_back(section);
        section.vOrigin = b;
        section.fRadius = rb + fClearance;
        tube.m_vSections.push_back(section);
        // Fewer than three sides enclose no volume, and the cap of six keeps the mesh small for a
        // test that a search may repeat many times.
        tube.m_nSlices = std::max(3u, std::min(6u, m_nMeshSides));
    }
    tube.Generate(m_TestMesh);
}

// ---- node placement ---------------------------------------------------------------

float SupportForestGenerator::MaxIncidentEdgeAngle(NodeHandle hNode, const V3f& vPoint, bool bLowerIsGround)
{
    // Measures the edges as if the node already stood at vPoint, without moving it. Edges are
    // taken from lower to upper end, so 0 is vertical and an edge that the move would turn over
    // comes out above 90 degrees. A node without edges gives 0.
    const V3f vUp = UpAxis();
    float a = 0.0f;
    if (!bLowerIsGround && hNode->hNext != m_pGraph->None()) {
        a = AngleFromAxis(vPoint - hNode->hNext->vPosition, vUp);
    }
    for (NodeHandle hParent : hNode->vParents) {
        a = std::max(a, AngleFromAxis(hParent->vPosition - vPoint, vUp));
    }
    for (NodeHandle hExtra : hNode->vBranches) {
        V3f v = hExtra->vPosition - vPoint;
        // A branch partner can be the higher or the lower end, so the vector is reversed when the
        // partner is lower. Otherwise a vertical edge to a lower partner would read as 180 degrees
        // instead of 0.
        if (hNode->fY > hExtra->fY) {
            v = -v;
        }
        a = std::max(a, AngleFromAxis(v, vUp));
    }
    return a;
}

// The angle limit goes first because it needs no octree query, and bAngleOnly stops there.
// bIgnoreLowerEdge drops the edge to hNext from the angle limit only; its clearance is still
// tested.
bool SupportForestGenerator::CanMoveNodeTo(NodeHandle hNode, const V3f& vPoint, bool bIgnoreLowerEdge,
                                           bool bAngleOnly)
{
    if (MaxIncidentEdgeAngle(hNode, vPoint, bIgnoreLowerEdge) > GrowthConeAngle()) {
        return false;
    }
    if (bAngleOnly) {
        return true;
    }
    if (hNode->hNext != m_pGraph->None()) {
        const SegmentKind eKind = hNode->hNext->bIsGround ? PostToFootSegment : PostSegment;
        if (IsSegmentBlocked(hNode->hNext->vPosition, vPoint, eKind, -1.0f)) {
            return false;
        }
    }
    for (NodeHandle hParent : hNode->vParents) {
        if (IsSegmentBlocked(vPoint, hParent->vPosition, PostSegment, -1.0f)) {
            return false;
        }
    }
    for (NodeHandle hExtra : hNode->vBranches) {
        if (IsSegmentBlocked(hExtra->vPosition, vPoint, PostSegment, -1.0f)) {
            return false;
        }
    }
    return true;
}

// ---- searches ---------------------------------------------------------------------

SupportForestGenerator::NodeHandle SupportForestGenerator::FindNearestNodeInCone(const V3f& vPoint,
                                                                                 float fConeAngle,
                                                                                 float fMaxDistance)
{
    NodeHandle hBest = m_pGraph->None();
    float fLimit = fMaxDistance;
    const V3f vDown = -UpAxis();
    const float fPointHeight = HeightAboveGround(vPoint);
    const float fCos = std::cos(fConeAngle);
    for (NodeHandle h = m_pGraph->Nodes.begin(); h != m_pGraph->None(); ++h) {
        // The strict height test also drops a node lying at vPoint itself, whose direction could
        // not be normalised.
        if (h->bIsTip || !(h->fY < fPointHeight)) {
            continue;
        }
        V3f v = h->vPosition - vPoint;
        v.Normalize();
        // Both vectors have unit length, so the product is the cosine of the angle from straight
        // down, and a smaller cosine lies outside the cone. With a 45 degree cone, a node 1 down
        // and 2 aside gives 0.447 against 0.707 and is skipped.
        if (v.Dot(vDown) < fCos) {
            continue;
        }
        const V3f dv = h->vPosition - vPoint;
        // The distance is the sum of the absolute differences, and fMaxDistance is compared in
        // that measure too: an offset of (3, -4, 0) counts as 7, not 5. On a tie the node met
        // first stays.
        const float fL1 = std::fabs(dv.X()) + std::fabs(dv.Y()) + std::fabs(dv.Z());
        if (fL1 < fLimit) {
            fLimit = fL1;
            hBest = h;
        }
    }
    return hBest;
}

// Looks for a point one fStepLength lower, within the cone, that a post from vPoint can reach
// clear of the object, favouring the nearest node below or else the ground origin. vOut is written
// only when a point is found.
bool SupportForestGenerator::ProbeStep(const V3f& vPoint, float fStepLength, float fConeAngle, V3f& vOut)
{
    const V3f vUp = UpAxis();
    // 1. Target.
    NodeHandle hTarget = FindNearestNodeInCone(vPoint, fConeAngle, 100.0f * fStepLength);
    const V3f vTarget = (hTarget != m_pGraph->None()) ? hTarget->vPosition : m_GroundFrame.GetOrigin();
    // 2. Heading: the ground frame turned about the up axis so that its first
    // axis points toward the target.
    V3f vHeading = vTarget - vPoint;
    vHeading -= vUp * vHeading.Dot(vUp);
    // Normalize returns the former length, so zero means the target has no horizontal offset from
    // vPoint and a fixed axis has to start the rings.
    if (vHeading.Normalize() <= 0.0f) {
        vHeading = V3f(1.0f, 0.0f, 0.0f);
    }
    const V3f vSide = vUp.Cross(vHeading);
    const V3f vCenter = vPoint - vUp * fStepLength;
    const float fStepAngle = static_cast<float>(M_PI / 8.0);
    // 3. One clear point per ring.
    bool bFound = false;
    float fBestDistance = FLT_MAX;
    for (int F = 3; F >= 0; --F) {
        // Rings are spaced evenly in angle, not in radius. With a 45 degree cone and a step of 2
        // the radii are 2, 1.155, 0.536 and 0, from the outermost ring to the centre.
        const float fRadius = std::tan(static_cast<float>(F) / 3.0f * fConeAngle) * fStepLength;
        const int nLast = (F == 0) ? 1 : 8;
        bool bRingFound = false;
        V3f vRingPoint;
        for (int j = 0; j <= nLast && !bRingFound; ++j) {
            const float t = static_cast<float>(j) * fStepAngle;
            V3f vTry = vCenter + (vHeading * std::cos(t) + vSide * std::sin(t)) * fRadius;
            if (IsSegmentBlocked(vPoint, vTry, PostSegment, -1.0f)) {
                // Turns of 0 and 180 degrees have no separate mirror point, nor has the centre.
                // The others are retried on the opposite side, so the search fans out from the
                // heading by 22.5 degrees at a time.
                if (F == 0 || j == 0 || j == 8) {
                    continue;
                }
                vTry = vCenter + (vHeading * std::cos(-t) + vSide * std::sin(-t)) * fRadius;
                if (IsSegmentBlocked(vPoint, vTry, PostSegment, -1.0f)) {
                    continue;
                }
            }
            bRingFound = true;
            vRingPoint = vTry;
        }
        // 4. The closest ring result to the target; later rings only when strictly closer.
        if (bRingFound) {
            const float fDistance = (vRingPoint - vTarget).Length();
            if (!bFound || fDistance < fBestDistance) {
                bFound = true;
                fBestDistance = fDistance;
                vOut = vRingPoint;
            }
        }
    }
    return bFound;
}

// Ring 0 is the centre alone, since fRadius would put its points on one spot. Rings 1 to 3 carry
// 16, 24 and 32 points, so FindBestTipOffset weighs 73 candidates.
void SupportForestGenerator::AppendTipOffsetRing(const V3f& vCenter, int nRing, float fRadius,
                                                 std::vector<V3f>& vPoints) const
{
    if (nRing == 0) {
        vPoints.push_back(vCenter);
        return;
    }
    const int nCount = 8 * nRing + 8;
    const V3f vX = m_GroundFrame.GetAxisX();
    const V3f vY = m_GroundFrame.GetAxisY();
    for (int k = 0; k < nCount; ++k) {
        const float t = static_cast<float>(2.0 * M_PI * k / nCount);
        vPoints.push_back(vCenter + (vX * std::cos(t) + vY * std::sin(t)) * fRadius);
    }
}

bool SupportForestGenerator::FindBestTipOffset(const V3f& vTipPoint, const V3f& vNodePoint, float fConeAngle,
                                               V3f& vOut, bool bAbove)
{
    IMeshOctree& octree = m_pSurface->GetOctree();
    // 1. Depth and axis along the ground frame's up axis.
    const float fDepthBefore = HeightAboveGround(vTipPoint) - HeightAboveGround(vNodePoint);
    float fDepth = fDepthBefore;
    V3f vAxis = UpAxis();
    if (bAbove) {
        fDepth = -fDepth;
        vAxis = -vAxis;
    }
    // With bAbove both the depth and the axis change sign, which cancels here: the centre is at
    // the node's height either way. The flip matters for the ring radii, which stay positive for a
    // node above the tip.
    const V3f vCenter = vTipPoint - vAxis * fDepth;
    const float fTipHeight = HeightAboveGround(vTipPoint);
    // 2-3. Ring points, inner ring first; the one farthest from the object wins.
    std::vector<V3f> vPoints;
    for (int i = 0; i <= 3; ++i) {
        AppendTipOffsetRing(vCenter, i, std::tan(static_cast<float>(i) / 3.0f * fConeAngle) * fDepth, vPoints);
    }
    float fBest = 0.0f;
    V3f vBest;
    for (const V3f& P : vPoints) {
        if (octree.IsInside(P, 1, IMeshOctree::InsideByAxisCrossingBalance)) {
            continue;
        }
        if (m_bUseBedRegion && !IsInBedRegion(P, m_fPostRadius)) {
            continue;
        }
        V3f Q;
        unsigned tNearest = kInvalid;
        if (!octree.FindNearestPoint(P, Q, tNearest)) {
            continue;
        }
        const float fQHeight = HeightAboveGround(Q);
        const bool bKeep = bAbove ? (fQHeight >= fTipHeight + 0.1f * fDepthBefore)
                                  : (fQHeight <= fTipHeight - 0.1f * fDepthBefore);
        if (!bKeep) {
            continue;
        }
        const float fDistance = (P - Q).Length();
        // Starting from 0 with a strict comparison, a candidate on the surface can't win, and of
        // equal candidates the inner ring's stays.
        if (fDistance > fBest) {
            fBest = fDistance;
            vBest = P;
        }
    }
    // 4.
    if (fBest > 0.0f) {
        vOut = vBest;
        return true;
    }
    return false;
}

// Finds where two posts meet that descend from a and b, each tilted by fHalfAngle toward the
// other. vOut is written only on success.
bool SupportForestGenerator::ComputeConeJoinPoint(const V3f& a, const V3f& b, const V3f& vUp, float fHalfAngle,
                                                  V3f& vOut)
{
    if (a == b) {
        vOut = (a + b) * 0.5f;
        return true;
    }
    // 2-D coordinates in the vertical plane: x along the horizontal direction
    // from a toward b, y along up, origin a.
    const Wm4::Vector3d vA(a.X(), a.Y(), a.Z());
    const Wm4::Vector3d vB(b.X(), b.Y(), b.Z());
    Wm4::Vector3d vU(vUp.X(), vUp.Y(), vUp.Z());
    vU.Normalize();
    const Wm4::Vector3d vAB = vB - vA;
    Wm4::Vector3d vH = vAB - vU * vAB.Dot(vU);
    const double bx = vH.Normalize();
    const double by = vAB.Dot(vU);
    const double s = std::sin(static_cast<double>(fHalfAngle));
    const double c = std::cos(static_cast<double>(fHalfAngle));
    // Without a horizontal distance there is no plane to work in, and a vanishing sine or cosine
    // would divide by zero below. The negated comparison refuses NaN as well.
    if (!(bx > 0.0) || std::fabs(s) < 1e-12 || std::fabs(c) < 1e-12) {
        return false;
    }
    // a + sA (s, -c) = b + sB (-s, -c): sA + sB = bx / s, sB - sA = by / c.
    const double fSum = bx / s;
    const double fDiff = by / c;
    // Subtracting the two equations leaves sA, the length of the post from a. For 45 degrees and b
    // at (2, 0), fSum is 2.83 and fDiff 0, so sA is 1.41 and the join is (1, -1).
    const double sA = 0.5 * (fSum - fDiff);
    const double x = sA * s;
    const double y = -sA * c;
    // The join must lie below both points. For 45 degrees and b at (2, -3) the formula gives (2.5,
    // -2.5), which is above b, so the pair is refused.
    if (!(y < 0.0 && y < by)) {
        return false;
    }
    const Wm4::Vector3d vJoin = vA + vH * x + vU * y;
    vOut = V3f(static_cast<float>(vJoin.X()), static_cast<float>(vJoin.Y()), static_cast<float>(vJoin.Z()));
    return true;
}

}  // namespace xgm
