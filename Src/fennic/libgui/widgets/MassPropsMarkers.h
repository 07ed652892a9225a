#pragma once
// The markers of a stability display, shared by the stability tool's widget
// and the print tool's: the centre of mass as a ball with three black rings,
// coloured by how it stands over the contact hull (red outside it, yellow
// inside but nearer its border than a quarter of the smallest distance from
// the hull's vertex centroid to a vertex, green farther in); a plumb line to
// the lowest height of the object's box with a cross there; translucent rays
// along +X, -X, +Z and -Z to where they meet the object, with a cross at each
// hit; the hull's border as a red loop; and a faint rectangle of the box's
// floor at the contact tolerance above its bottom.
//
// A centre that is not a number (an object without volume) gets no ball,
// plumb line or rays and counts as outside.

#include <functional>
#include <vector>

#include "geometry/Frame3.h"
#include "tools/GeometrySet.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace fc {

struct MassPropsMarkers
{
    /// How the centre of mass stands over the contact hull.
    enum Stability
    {
        Outside = 0,
        NearEdge = 1,
        Inside = 2
    };

    /// The centre of mass, in the coordinates everything else is in.
    Wm4::Vector3f vCentre{0.0f, 0.0f, 0.0f};
    /// The object's box.
    Wm4::AxisAlignedBox3f Bounds{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    /// The floor plane (normal axis 2) and the contact hull in its plane coordinates.
    xgm::Frame3f ContactFrame;
    std::vector<Wm4::Vector2f> vHull;
    float fContactTolerance = 0.0f;
    /// The markers' size: the world length of ten pixels.
    float fSize = 0.0f;
    /// The object's hit along a ray (origin, direction): its frame, normal as
    /// the third axis. Empty: no rays.
    std::function<bool(const Wm4::Vector3f&, const Wm4::Vector3f&, xgm::Frame3f&)> findHit;

    /// Where the centre stands over the hull.
    static int Classify(const Wm4::Vector3f& vCentre, const xgm::Frame3f& contactFrame,
                        const std::vector<Wm4::Vector2f>& vHull);
    /// Clears the set (frame reset) and builds every marker into it; the set's
    /// frame is the identity after. The centre's stability.
    int Build(xgm::GeometrySet& set) const;
};

}  // namespace fc
