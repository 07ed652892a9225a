/*
 * Bakes sheet placements into copies of flat parts. A layout is handled page by page: the parts of
 * a page are copied first, then each copy is moved by one matrix composed of its own placement and
 * the given transform, and its placement is rewritten to match the new box. The matrices act on
 * column vectors, so in a product the right-hand factor is applied first.
 */
#include "quill/bridge/PartLayouts.h"

#include <algorithm>
#include <cmath>

#include "fab/basics/bounding_box.h"
#include "fab/cutting/part.h"
#include "quill/Debug.h"

namespace quill {

namespace {

using Matrix3 = Matrix<double, 3, 3>;
using part_ptr = boost::shared_ptr<quillfab::part_t>;

Matrix3 identity()
{
    Matrix3 m;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) m(i, j) = i == j ? 1.0 : 0.0;
    }
    return m;
}

Matrix3 translation(double x, double y)
{
    Matrix3 m = identity();
    m(0, 2) = x;
    m(1, 2) = y;
    return m;
}

Matrix3 rotation(double radians)
{
    Matrix3 m = identity();
    m(0, 0) = std::cos(radians);
    m(0, 1) = -std::sin(radians);
    m(1, 0) = std::sin(radians);
    m(1, 1) = std::cos(radians);
    return m;
}

// Applying the result equals applying b and then a, so a later step always goes in as the left
// argument. The result is built in its own matrix, so an argument may be overwritten with it, as
// transform_layout_info does.
Matrix3 product(const Matrix3& a, const Matrix3& b)
{
    Matrix3 r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double sum = 0;
            for (int k = 0; k < 3; ++k) sum += a(i, k) * b(k, j);
            r(i, j) = sum;
        }
    }
    return r;
}

// Everything but the second text field (the layout group), which stays empty.
part_ptr copy_part(const quillfab::part_t& source)
{
    // The two spacings go in through the constructor, the other fields by assignment. A field
    // added to part_t has to be added here as well, or copies will silently carry its default.
    part_ptr copy(new quillfab::part_t(source.gap_spacing, source.min_point_spacing));
    copy->name = source.name;
    copy->is_flipped = source.is_flipped;
    copy->polygons = source.polygons;
    copy->colors = source.colors;
    copy->gaps = source.gaps;
    copy->labels = source.labels;
    copy->label_colors = source.label_colors;
    copy->box = source.box;
    copy->errors = source.errors;
    copy->notched_with = source.notched_with;
    copy->parent = source.parent;
    copy->connector_centers = source.connector_centers;
    copy->extra_polylines = source.extra_polylines;
    return copy;
}

void transform_ring(const Matrix3& m, std::vector<Vector<double, 2>>& ring, bool reverse)
{
    for (Vector<double, 2>& p : ring) {
        const double x = p[0];
        const double y = p[1];
        // For a matrix whose last row is 0 0 1, w is 1 and the division changes nothing; it
        // matters only for a projective transform, where w must not become 0.
        const double w = m(2, 0) * x + m(2, 1) * y + m(2, 2);
        p = Vector<double, 2>((m(0, 0) * x + m(0, 1) * y + m(0, 2)) / w, (m(1, 0) * x + m(1, 1) * y + m(1, 2)) / w);
    }
    // Mirroring flips the sense of rotation: (0,0), (1,0), (1,1) is counter-clockwise, its image
    // (0,0), (-1,0), (-1,1) under x -> -x is clockwise, and reading it backwards restores the
    // sense.
    if (reverse) {
        std::reverse(ring.begin(), ring.end());
    }
}

void transform_part(const Matrix3& m, quillfab::part_t& part)
{
    // A mirroring transform reverses the rings so that outer rings stay
    // counter-clockwise.
    const bool mirror = m(0, 0) * m(1, 1) - m(1, 0) * m(0, 1) < 0;
    for (auto& ring : part.polygons) {
        transform_ring(m, ring, mirror);
    }
    for (auto& stroke : part.labels) {
        transform_ring(m, stroke, mirror);
    }
    if (mirror) {
        for (auto& polyline : part.extra_polylines) {
            std::reverse(polyline.begin(), polyline.end());
        }
    }
    // The box is measured anew from the moved points, since the corners of a rotated box would
    // give too large a one. It spans outlines and labels together, and the caller takes the new
    // placement from it, so it has to come after both were moved.
    const quillfab::box_t<2> rings = quillfab::bounding_box<2>(part.polygons);
    const quillfab::box_t<2> labels = quillfab::bounding_box<2>(part.labels);
    for (int i = 0; i < 2; ++i) {
        part.box.min[i] = std::min(rings.min[i], labels.min[i]);
        part.box.max[i] = std::max(rings.max[i], labels.max[i]);
    }
}

void transform_layout_info(quillfab::LayoutInfo& placement, const Matrix3& g)
{
    quillfab::part_t& part = *placement.part;
    // The stored box must match the part's geometry on entry, because its lower corner is the
    // pivot: it goes to the origin, is rotated there, and is then moved to the placement before g
    // acts on the sheet.
    Matrix3 m = translation(-part.box.min[0], -part.box.min[1]);
    if (placement.angle != 0) {
        // Placement angles are degrees.
        m = product(rotation(placement.angle * M_PI / 180.0), m);
    }
    m = product(translation(placement.x, placement.y), m);
    m = product(g, m);
    transform_part(m, part);
    // The geometry now lies in sheet coordinates, and the placement describes just that. A 4 x 1
    // part placed at (10, 5) with 90 degrees covers x 9 to 10 and y 5 to 9, so with an identity g
    // it ends as x = 9, y = 5, angle 0.
    placement.angle = 0;
    placement.x = part.box.min[0];
    placement.y = part.box.min[1];
}

}  // namespace

std::vector<part_ptr> copy_parts(const std::vector<part_ptr>& base)
{
    std::vector<part_ptr> result;
    result.reserve(base.size());
    for (const part_ptr& p : base) {
        result.push_back(copy_part(*p));
    }
    for (const part_ptr& new_p : result) {
        // copy_part takes over both relations as they stand, and they would lead from the copy to
        // parts outside the result; hence only parts without them are accepted.
        QUILL_ASSERT("quill::copy_parts", !new_p->parent && new_p->notched_with.empty());
    }
    QUILL_ASSERT("quill::copy_parts", result.size() == base.size());
    return result;
}

quillfab::layout_page_t make_transformed_layout_page(const quillfab::layout_page_t& page, const Matrix3& transform)
{
    quillfab::layout_page_t result;
    result.reserve(page.size());
    for (const quillfab::LayoutInfo& source : page) {
        quillfab::LayoutInfo placement;
        placement.x = source.x;
        placement.y = source.y;
        placement.angle = source.angle;
        // Each placement gets its own copy, even if several share one part. With a shared copy the
        // second placement would transform geometry that the first has already moved.
        placement.part = copy_part(*source.part);
        result.push_back(placement);
    }
    for (quillfab::LayoutInfo& placement : result) {
        transform_layout_info(placement, transform);
    }
    return result;
}

boost::shared_ptr<quillfab::layout_t> make_transformed_layout(const quillfab::layout_t& layout,
                                                              const Matrix3& transform)
{
    boost::shared_ptr<quillfab::layout_t> result(new quillfab::layout_t());
    result->reserve(layout.size());
    for (const quillfab::layout_page_t& page : layout) {
        result->push_back(make_transformed_layout_page(page, transform));
    }
    return result;
}

}  // namespace quill
