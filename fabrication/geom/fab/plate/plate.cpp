/*
 * Implements the plate as a prism: a 2-D contour in a frame (u, v), placed at plane.x0 and raised
 * along the normal by the height. Box, mesh and flipped all derive from that one description, so
 * they agree as long as the normal is a unit vector and u x v equals it. The free functions make
 * such frames, build rectangles in a rotated frame, and print plates.
 */
#include "fab/plate/plate.h"

#include <algorithm>
#include <ostream>
#include <stdexcept>

#include "fab/plate/polymesh.h"
#include "quill/Debug.h"

namespace quillfab {

namespace {

using vec2 = quill::Vector<double, 2>;
using vec3 = quill::Vector<double, 3>;

std::ostream& write3(std::ostream& os, const vec3& v)
{
    return os << "[" << v[0] << "," << v[1] << "," << v[2] << "]";
}

std::ostream& write_ring(std::ostream& os, const polygon_t& ring)
{
    os << "[";
    for (std::size_t i = 0; i < ring.size(); ++i) {
        if (i) os << ", ";
        os << "[" << ring[i][0] << "," << ring[i][1] << "]";
    }
    return os << "]";
}

}  // namespace

plate_or_join_t::~plate_or_join_t() = default;

plate_t::plate_t(int id_, const plane_t& plane_, const plate_axes_t& axes_, double height_,
                 const polygon_set_t& polygons_)
    : id(id_), axes(axes_), height(height_), polygons(polygons_)
{
    plane.n = plane_.n;
    // Fixing x0 on the normal through the origin makes frame coordinates equal to plain dot
    // products with u and v. For n = (0, 0, 1) and the point (3, 4, 5), x0 becomes (0, 0, 5); the
    // contour is not shifted to compensate.
    plane.x0 = plane_.n * plane_.n.dot(plane_.x0);
}

plate_t::plate_t(const plate_t& other) = default;

box_t<3> plate_t::box() const
{
    box_t<3> b;
    const vec3 rise = plane.n * height;
    for (const auto& ring : polygons)
        for (const auto& q : ring) {
            // Both faces are included, since the contour alone would miss the thickness.
            const vec3 base = plane.x0 + axes.map(q);
            for (const vec3& p : {base, base + rise})
                for (int i = 0; i < 3; ++i) {
                    b.min[i] = std::min(b.min[i], p[i]);
                    b.max[i] = std::max(b.max[i], p[i]);
                }
        }
    return b;
}

plane_t plate_t::top_plane() const
{
    plane_t top;
    top.x0 = plane.x0 + plane.n * height;
    top.n = plane.n;
    return top;
}

boost::shared_ptr<plate_t> plate_t::flipped() const
{
    plane_t p;
    p.n = -plane.n;
    p.x0 = plane.x0 + plane.n * height;
    plate_axes_t a = axes;
    // Negating u while keeping v gives (-u) x v = -n, matching the flipped normal.
    for (auto& row : a.m) row[0] = -row[0];
    polygon_set_t rings = polygons;
    for (auto& ring : rings) {
        // Mirroring x reverses the winding, so the order is reversed too. The ring (0,0), (1,0),
        // (0,1) becomes (0,1), (-1,0), (0,0), still counter-clockwise. Each vertex keeps its 3-D
        // position in the plane, as both u and x change sign.
        std::reverse(ring.begin(), ring.end());
        for (auto& q : ring) q[0] = -q[0];
    }
    return boost::shared_ptr<plate_t>(new plate_t(id, p, a, height, rings));
}

boost::shared_ptr<polymesh_t> plate_t::mesh() const
{
    std::vector<vec3> points;
    for (const auto& ring : polygons)
        for (const auto& q : ring) points.push_back(plane.x0 + axes.map(q));
    const int half = static_cast<int>(points.size());
    // Top point i sits at index half + i, which the face indices below depend on.
    for (int i = 0; i < half; ++i) points.push_back(points[i] + plane.n * height);

    std::vector<std::vector<std::vector<int>>> faces(2);
    std::vector<std::vector<int>> sides;
    int count = 0;
    for (const auto& ring : polygons) {
        const int k = static_cast<int>(ring.size());
        std::vector<int> base, top;
        for (int i = 0; i < k; ++i) {
            // The base ring runs backwards so that its face points along -n, out of the material.
            // For a single square the base is 3, 2, 1, 0, the top 4, 5, 6, 7 and the first side 0,
            // 1, 5, 4.
            base.push_back(count + k - 1 - i);
            top.push_back(half + count + i);
            const int j = (i + 1) % k;
            sides.push_back({count + i, count + j, half + count + j, half + count + i});
        }
        // Every contour ring joins the same base and top face, so holes become extra rings instead
        // of separate faces.
        faces[0].push_back(base);
        faces[1].push_back(top);
        count += k;
    }
    QUILL_ASSERT("quillfab::plate_t::mesh", count == half);
    for (auto& s : sides) faces.push_back({s});
    boost::shared_ptr<polymesh_t> mesh(new polymesh_t(points, faces));
    mesh->id = id;
    return mesh;
}

plate_axes_t plane_axes(const plane_t& plane)
{
    const vec3& n = plane.n;
    for (const vec3& e : {vec3(0, 0, 1), vec3(0, 1, 0)}) {
        const vec3 c = n.cross(e);
        // The second e is needed when n is parallel to z: n = (0, 0, 1) gives u = (-1, 0, 0) and v
        // = (0, -1, 0).
        if (c.squared_length() >= 1e-8) {
            const vec3 u = c / c.length();
            const vec3 v = n.cross(u);
            plate_axes_t a;
            for (int i = 0; i < 3; ++i) {
                a.m[i][0] = u[i];
                a.m[i][1] = v[i];
            }
            return a;
        }
    }
    throw std::runtime_error("plate: failed to find plane axes");
}

bool plates_perpendicular(const plate_t& a, const plate_t& b)
{
    // With unit normals this allows a deviation of about 0.006 degrees from a right angle.
    return std::abs(a.plane.n.dot(b.plane.n)) <= 1e-4;
}

polygon_t box_polygon(const box_t<2>& box, const vec2& d)
{
    const vec2 p(-d[1], d[0]);
    // For d = (1, 0) and a box from (0, 1) to (4, 3) the corners are (0,1), (4,1), (4,3), (0,3). A
    // box inverted on one axis would come out clockwise.
    return {d * box.min[0] + p * box.min[1], d * box.max[0] + p * box.min[1], d * box.max[0] + p * box.max[1],
            d * box.min[0] + p * box.max[1]};
}

std::ostream& operator<<(std::ostream& os, const boost::shared_ptr<plate_t>& plate)
{
    os << "plate: " << plate->id << std::endl;
    os << "  plane: ";
    write3(os, plate->plane.x0) << ", ";
    write3(os, plate->plane.n) << std::endl;
    os << "  height " << plate->height << std::endl;
    os << "  axes [";
    for (int i = 0; i < 3; ++i) {
        if (i) os << ",";
        os << "[" << plate->axes.m[i][0] << "," << plate->axes.m[i][1] << "]";
    }
    os << "]" << std::endl;
    os << "  polys [";
    for (std::size_t i = 0; i < plate->polygons.size(); ++i) {
        if (i) os << ", ";
        write_ring(os, plate->polygons[i]);
    }
    os << "]" << std::endl;
    return os;
}

}  // namespace quillfab
