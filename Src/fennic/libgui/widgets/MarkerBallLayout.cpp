/*
 * Places, spreads, builds, draws and picks the balls that mark spots on a mesh. StartPosition
 * gives each ball a point on a sphere, Spread then separates all balls together, and TowardsCentre
 * serves for moving single balls off the sphere afterwards. AppendBall stores the pick id with the
 * shapes in the caller's geometry set, and Pick reads it back from there. The functions keep no
 * state between calls.
 */
#include "libgui/widgets/MarkerBallLayout.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "SceneGraph/Camera.h"
#include "platform/GLApi.h"
#include "wm4/Wm4IntrRay3Sphere3.h"

namespace fc {

using Wm4::Vector3f;

namespace {

const float kTiny = 1e-6f;
const xgm::GeometrySet::Color kBlack(0.0f, 0.0f, 0.0f, 1.0f);

// Unit vector, or zero when not longer than 1e-6.
Vector3f UnitOrZero(const Vector3f& v)
{
    // Shorter vectors have no reliable direction, and dividing by a zero length would spoil every
    // later position.
    const float fLength = v.Length();
    return fLength > kTiny ? v / fLength : Vector3f(0.0f, 0.0f, 0.0f);
}

}  // namespace

Vector3f MarkerBallLayout::StartPosition(const Vector3f& vCentre, float fRadius, const Vector3f& vSpot)
{
    Vector3f u = UnitOrZero(vSpot - vCentre);
    // The exact comparison works because UnitOrZero returns exact zeros; a spot at the centre goes
    // straight up Y.
    if (u == Vector3f(0.0f, 0.0f, 0.0f)) {
        u = Vector3f(0.0f, 1.0f, 0.0f);
    }
    Wm4::IntrRay3Sphere3f intersection(Wm4::Ray3f(vSpot, u), Wm4::Sphere3f(vCentre, fRadius));
    if (intersection.Find() && intersection.GetQuantity() > 0) {
        return intersection.GetPoint(0);
    }
    // Reached when the outward ray misses, as from a spot outside the sphere. With the centre at
    // the origin and R = 3, spots (0,0,1) and (0,0,5) both end at (0,0,3).
    return vCentre + u * fRadius;
}

void MarkerBallLayout::Spread(std::vector<Vector3f>& vBalls, const Vector3f& vCentre, float R, float r)
{
    const float N = R / 4.0f;
    const float N2 = N * N;
    const size_t n = vBalls.size();
    std::vector<std::pair<float, size_t>> vNear;
    vNear.reserve(n);
    // Balls are updated in place, so later ones in a pass already see the moved positions and the
    // result depends on their order. Each pass compares all pairs, so the cost grows with the
    // square of the count.
    for (int nPass = 0; nPass < kPasses; ++nPass) {
        for (size_t j = 0; j < n; ++j) {
            const Vector3f pj = vBalls[j];
            vNear.clear();
            for (size_t k = 0; k < n; ++k) {
                if (k == j) {
                    continue;
                }
                const Vector3f d = pj - vBalls[k];
                const float d2 = d.Dot(d);
                // Comparing squares first spares the square root for distant pairs.
                if (d2 < N2) {
                    const float fDistance = std::sqrt(d2);
                    if (fDistance < N) {
                        vNear.emplace_back(fDistance, k);
                    }
                }
            }
            // A ball with no neighbour within R / 4 is left exactly as it is, without being
            // projected again.
            if (vNear.empty()) {
                continue;
            }
            // Pairs compare by distance, then by index.
            const size_t nKeep = std::min(vNear.size(), static_cast<size_t>(kMaxNeighbours));
            std::partial_sort(vNear.begin(), vNear.begin() + static_cast<std::ptrdiff_t>(nKeep), vNear.end());
            Vector3f vPush(0.0f, 0.0f, 0.0f);
            for (size_t i = 0; i < nKeep; ++i) {
                const float fDistance = vNear[i].first;
                // Balls that coincide give no direction to push in, so they exert no push on each
                // other.
                if (fDistance < r && fDistance >= kTiny) {
                    // The push equals the missing distance: with r = 1 and a neighbour 0.6 away it
                    // is 0.4 long, directed away from that neighbour.
                    vPush += (pj - vBalls[vNear[i].second]) / fDistance * (r - fDistance);
                }
            }
            // The summed push leaves the sphere, so the ball is projected back to radius R.
            vBalls[j] = vCentre + UnitOrZero(pj + vPush - vCentre) * R;
        }
    }
}

Vector3f MarkerBallLayout::TowardsCentre(const Vector3f& vBall, const Vector3f& vCentre)
{
    return UnitOrZero(vCentre - vBall);
}

void MarkerBallLayout::AppendBall(xgm::GeometrySet& set, const Vector3f& p, float r,
                                  const xgm::GeometrySet::Color& color, int nPickID)
{
    const Vector3f vZero(0.0f, 0.0f, 0.0f);
    const Vector3f ex(1.0f, 0.0f, 0.0f), ey(0.0f, 1.0f, 0.0f), ez(0.0f, 0.0f, 1.0f);
    set.m_nPickID = nPickID;
    // The shapes are built around the origin and this frame carries them to p. It is reset below
    // so that later shapes are not shifted too.
    set.m_vFrame = xgm::Frame3f(p);
    set.AppendSphere(color, r, 16, 16, nullptr);
    // Cycling the axes gives three mutually perpendicular outlines.
    set.AppendCircle(kBlack, xgm::Frame3f(vZero, ey, ez, ex), r, 16);
    set.AppendCircle(kBlack, xgm::Frame3f(vZero, ez, ex, ey), r, 16);
    set.AppendCircle(kBlack, xgm::Frame3f(vZero), r, 16);
    set.m_vFrame = xgm::Frame3f();
    set.m_nPickID = 0;
}

float MarkerBallLayout::PixelSizeAtOrigin(const std::shared_ptr<xgm::Camera>& pCamera)
{
    if (pCamera == nullptr) {
        return 0.0f;
    }
    // Measured over 100 pixels and scaled back to one: a length of 5 gives 0.05.
    return pCamera->PixelsToWorldLength(Vector3f(0.0f, 0.0f, 0.0f), 100.0f, true) / 100.0f;
}

bool MarkerBallLayout::Pick(const xgm::GeometrySet& set, const std::shared_ptr<xgm::Camera>& pCamera, float x,
                            float y, int& nID, float& fDistance)
{
    nID = 0;
    fDistance = 0.0f;
    if (pCamera == nullptr) {
        return false;
    }
    Vector3f vOrigin, vDirection;
    pCamera->GetPixelRay(x, y, vOrigin, vDirection, false);
    Vector3f vHit;
    if (!set.FindRayHit(Wm4::Ray3f(vOrigin, vDirection), vHit, nID)) {
        // The search received nID by reference, so it is reset to keep 0 as the answer for a miss.
        nID = 0;
        return false;
    }
    fDistance = (vHit - vOrigin).Length();
    return true;
}

void MarkerBallLayout::Draw(xgm::GeometrySet& set)
{
    xgm::IGLApi& gl = xgm::GL();
    // Saves the enable flags and the line width; the matching PopAttrib must stay last to give
    // them back to the caller.
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    gl.Disable(GL_LIGHTING);
    gl.Enable(GL_DEPTH_TEST);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.Enable(GL_CULL_FACE);
    gl.LineWidth(2.0f);
    set.Render(true, true);
    gl.PopAttrib();
}

}  // namespace fc
