#include "PlateTestUtil.h"

#include <algorithm>

namespace platetest {

boost::shared_ptr<quillfab::plate_t> slab_plate(int id, const Vec3& lo, const Vec3& hi, int axis, bool flip)
{
    quillfab::plane_t plane;
    plane.n = Vec3(0, 0, 0);
    plane.n[axis] = flip ? -1 : 1;
    plane.x0 = flip ? hi : lo;
    const quillfab::plate_axes_t axes = quillfab::plane_axes(plane);
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    quillfab::polygon_t ring;
    for (const auto& c : {Vec2(lo[a], lo[b]), Vec2(hi[a], lo[b]), Vec2(hi[a], hi[b]), Vec2(lo[a], hi[b])}) {
        Vec3 p = lo;
        p[a] = c[0];
        p[b] = c[1];
        ring.push_back(Vec2(axes.u().dot(p), axes.v().dot(p)));
    }
    if (quillfab::signed_poly_area(ring) < 0) std::reverse(ring.begin(), ring.end());
    return boost::shared_ptr<quillfab::plate_t>(
        new quillfab::plate_t(id, plane, axes, hi[axis] - lo[axis], {ring}));
}

}  // namespace platetest
