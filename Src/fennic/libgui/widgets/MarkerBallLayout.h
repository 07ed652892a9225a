#pragma once
// The ball markers that the inspector and regions widgets float outside a
// mesh, one per marked spot, each joined to its spot by a line.
//
// A ball starts where the ray from its spot, pointing away from the centre of
// a sphere S around the mesh, leaves S. Spread then pushes balls that lie
// closer than the ball radius r apart over S: 20 passes over the balls in
// order; each ball looks at its (at most 8) nearest other balls within R/4,
// is pushed away from those closer than r by the overlap, and is put back on
// S; later balls of a pass see the moved ones. The cost is O(n^2) distance
// tests per pass, so the widgets lay out only when their source changes.
//
// Every ball is a sphere of radius r with three black rings about the world
// axes, carrying its marker's pick id. Ids start at 1; 0 picks nothing.

#include <memory>
#include <vector>

#include "tools/GeometrySet.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {
class Camera;
}

namespace fc {

class MarkerBallLayout
{
public:
    static constexpr int kPasses = 20;
    static constexpr int kMaxNeighbours = 8;

    /// Where the ray from the spot along the unit direction from the centre to
    /// it leaves the sphere. A spot at the centre has no direction: its ball
    /// starts straight above the centre (+Y). A spot outside the sphere is
    /// projected onto it.
    static Wm4::Vector3f StartPosition(const Wm4::Vector3f& vCentre, float fRadius, const Wm4::Vector3f& vSpot);

    /// Spreads the balls over the sphere (centre, R) in place, ball radius r.
    static void Spread(std::vector<Wm4::Vector3f>& vBalls, const Wm4::Vector3f& vCentre, float R, float r);

    /// The unit vector from the ball towards the centre; zero when they meet.
    static Wm4::Vector3f TowardsCentre(const Wm4::Vector3f& vBall, const Wm4::Vector3f& vCentre);

    /// The ball at p: a sphere of radius r (16 slices and stacks) in the colour
    /// and three black rings of 16 segments on frames whose normals are X, Y
    /// and Z, all with the pick id; the set's frame and pick id are 0 after.
    static void AppendBall(xgm::GeometrySet& set, const Wm4::Vector3f& p, float r,
                           const xgm::GeometrySet::Color& color, int nPickID);

    /// World length of one pixel at the world origin; 0 without a camera.
    static float PixelSizeAtOrigin(const std::shared_ptr<xgm::Camera>& pCamera);

    /// Whether the camera's pick ray through the screen point (view pixels,
    /// rows from the top) hits the set; on a hit the nearest shape's pick id
    /// and the distance from the ray's origin. False without a camera.
    static bool Pick(const xgm::GeometrySet& set, const std::shared_ptr<xgm::Camera>& pCamera, float x, float y,
                     int& nID, float& fDistance);

    /// Draws the set with lighting off, depth test on, alpha blending, back
    /// faces culled and lines 2 pixels wide; the GL state is restored after.
    static void Draw(xgm::GeometrySet& set);
};

}  // namespace fc
