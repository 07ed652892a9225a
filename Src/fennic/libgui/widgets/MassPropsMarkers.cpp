/*
 * Judges how a centre of mass stands over a contact hull and turns the result into drawable
 * geometry. Build clears the set, asks Classify for the ball's colour, adds the parts that depend
 * on the centre, then the hull loop and the floor rectangle, which do not need a finite centre.
 * Line width, pick id and frame are state of the set used by what is appended next, so the order
 * of those assignments matters.
 */
#include "libgui/widgets/MassPropsMarkers.h"

#include <cmath>

#include "geometry/Polygon2.h"
#include "libgui/widgets/MarkerBallLayout.h"
#include "wm4/Wm4Vector4.h"

namespace fc {

using Wm4::Vector2f;
using Wm4::Vector3f;
using Color = xgm::GeometrySet::Color;

namespace {

const Color kBlack(0.0f, 0.0f, 0.0f, 1.0f);
const Color kHalfBlack(0.0f, 0.0f, 0.0f, 0.5f);
const Color kFaint(0.0f, 0.0f, 0.0f, 0.1f);
const Color kRed(0.9f, 0.2f, 0.2f, 1.0f);
const Color kYellow(0.9f, 0.9f, 0.0f, 1.0f);
const Color kGreen(0.2f, 0.7f, 0.2f, 1.0f);

}  // namespace

int MassPropsMarkers::Classify(const Vector3f& C, const xgm::Frame3f& contactFrame, const std::vector<Vector2f>& vHull)
{
    const xgm::Polygon2f polygon(vHull);
    const Vector2f uv = contactFrame.ToPlaneUV(C, 2);
    // Returning here also keeps an empty hull away from the distance and centroid calls below.
    if (vHull.empty() || !polygon.Contains(uv)) {
        return Outside;
    }
    const float fEdgeDistance = std::sqrt(polygon.DistanceSquared(uv));
    // The limit scales with the hull: in a 4 by 4 square the centroid lies 2.83 from each corner,
    // so the limit is 0.71; a centre 0.5 from an edge is NearEdge, one 1.0 away is Inside.
    const float fSmallest = polygon.MinVertexDistance(polygon.VertexCentroid());
    return fEdgeDistance < fSmallest / 4.0f ? NearEdge : Inside;
}

int MassPropsMarkers::Build(xgm::GeometrySet& set) const
{
    const float a = fSize;
    const Vector3f& C = vCentre;
    set.Clear(true);
    set.m_fLineWidth = 2.0f;
    Vector3f G = C;
    G[1] = Bounds.Min[1];

    // Infinite coordinates are refused like NaN, and such a centre never reaches Classify.
    const bool bFinite = std::isfinite(C[0]) && std::isfinite(C[1]) && std::isfinite(C[2]);
    const int nStability = bFinite ? Classify(C, ContactFrame, vHull) : Outside;
    if (bFinite) {
        const Color colour = nStability == Outside ? kRed : (nStability == NearEdge ? kYellow : kGreen);
        MarkerBallLayout::AppendBall(set, C, a, colour, 1);
        set.m_fLineWidth = 1.0f;
        set.AppendLine(C, G, kBlack);
        set.AppendLine(G - Vector3f(a, 0.0f, 0.0f), G + Vector3f(a, 0.0f, 0.0f), kBlack);
        set.AppendLine(G - Vector3f(0.0f, 0.0f, a), G + Vector3f(0.0f, 0.0f, a), kBlack);
        const Vector3f vDirections[4] = {Vector3f(1.0f, 0.0f, 0.0f), Vector3f(-1.0f, 0.0f, 0.0f),
                                         Vector3f(0.0f, 0.0f, 1.0f), Vector3f(0.0f, 0.0f, -1.0f)};
        for (const Vector3f& d : vDirections) {
            xgm::Frame3f hit;
            // Calling an empty std::function would throw, so it is tested first; a direction
            // without a hit draws nothing.
            if (!findHit || !findHit(C, d, hit)) {
                continue;
            }
            const Vector3f H = hit.GetOrigin();
            const Vector3f X = hit.GetAxisX() * a;
            const Vector3f Y = hit.GetAxisY() * a;
            set.AppendLine(C, H, kHalfBlack);
            set.AppendLine(H, H + X, kHalfBlack);
            set.AppendLine(H, H - X, kHalfBlack);
            set.AppendLine(H, H + Y, kHalfBlack);
            set.AppendLine(H, H - Y, kHalfBlack);
        }
    }

    set.m_fLineWidth = 2.0f;
    if (!vHull.empty()) {
        set.BeginLineLoop(kRed);
        for (const Vector2f& uv : vHull) {
            set.AppendLineLoopVertex(ContactFrame.FromPlaneUV(uv, 2));
        }
    }

    set.m_nPickID = 0;
    const Vector3f vMin(Bounds.Min), vMax(Bounds.Max);
    Vector3f vFloor = (vMin + vMax) * 0.5f;
    vFloor[1] = vMin[1] + fContactTolerance;
    // The first two axes are world X and Z, so the rectangle's 2D corners lie flat around the
    // floor's centre.
    set.m_vFrame =
        xgm::Frame3f(vFloor, Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f), Vector3f(0.0f, 1.0f, 0.0f));
    const float w = vMax[0] - vMin[0], d = vMax[2] - vMin[2];
    set.AppendRectangle(Wm4::Vector4f(-w / 2.0f, -d / 2.0f, w / 2.0f, d / 2.0f), kFaint);
    set.m_vFrame = xgm::Frame3f();
    return nStability;
}

}  // namespace fc
