/*
 * Places assemblies on the bed of a printer in one of two ways. A lone assembly that may not be
 * rotated is put down directly, once or at given offsets; everything else has its silhouettes
 * packed in two dimensions by the quillfab layout, whose pages become trays. Each packed placement
 * is turned into a frame by nesting_frame, then the tray is centred if the printer asks for it and
 * checked against the bed. Heights come from the bounding boxes, not from the layout.
 */
#include "quill/tray/Nesting.h"

#include "quill/model/Assembly.h"
#include "quill/printers/Printer.h"

#include "quill/bridge/Conversions.h"

#include <boost/make_shared.hpp>

#include "fab/common/prop_manager.h"
#include "fab/cutting/layout_box2d.h"
#include "fab/cutting/part.h"
#include "fab/cutting/universe.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <utility>

namespace quill {

namespace {

using Vec3 = Vector<double, 3>;
using Box3 = Box<Vec3>;

// Callers begin with a default-constructed box and rely on it being empty, so that the first box
// included replaces it.
void include(Box3& box, const Box3& other)
{
    for (int a = 0; a < 3; ++a) {
        box.min[a] = std::min(box.min[a], other.min[a]);
        box.max[a] = std::max(box.max[a], other.max[a]);
    }
}

void write_box(std::ostream& out, const Box3& box)
{
    out << "[[" << box.min[0] << ',' << box.min[1] << ',' << box.min[2] << "],[" << box.max[0] << ','
        << box.max[1] << ',' << box.max[2] << "]]";
}

// Touching the bounds counts as inside. The comparison is negated as a whole, so a NaN coordinate
// makes the box count as outside.
bool inside(const Box3& box, const Box3& bounds)
{
    for (int a = 0; a < 3; ++a) {
        if (!(bounds.min[a] <= box.min[a] && box.max[a] <= bounds.max[a])) return false;
    }
    return true;
}

/// Reports on standard error every placement of the tray that leaves the bed
/// (widened by 1e-6); the tray stays as it is.
void report_outside_bed(const Printer& printer, const Tray& tray)
{
    const Vec3 offset = printer.bed_offset();
    const Vec3 size = printer.bed_size();
    Box3 bounds;
    for (int a = 0; a < 3; ++a) {
        // The margin keeps rounding in a placement that exactly touches the edge from being
        // reported.
        bounds.min[a] = offset[a] - 1e-6;
        bounds.max[a] = offset[a] + size[a] + 1e-6;
    }
    for (const auto& placed : tray) {
        const Box3 box = placed_box(*placed);
        if (inside(box, bounds)) continue;
        std::cerr << "Nested assembly is outside print bounds!\n";
        std::cerr << "print_bounds: ";
        write_box(std::cerr, bounds);
        std::cerr << "\nas_bounds: ";
        write_box(std::cerr, box);
        std::cerr << std::endl;
    }
}

// The midpoint of the near and far edges: an offset of 10 and a size of 200 give (10 + 10 + 200) /
// 2 = 110. The z of 0 is a filler, as callers use x and y.
Vec3 bed_centre(const Printer& printer)
{
    const Vec3 offset = printer.bed_offset();
    const Vec3 size = printer.bed_size();
    return Vec3((offset[0] + offset[0] + size[0]) / 2, (offset[1] + offset[1] + size[1]) / 2, 0);
}

// The offsets are a flat list of x, y pairs, so {0, 0, 50, 0} means two copies 50 apart in x. One
// shift is computed for the box around all copies and added to each, which keeps their spacing.
Tray copies_tray(const Printer& printer, const Ref<Assembly>& assembly, const std::vector<double>& offsets)
{
    const Box3 box = assembly->bounding_box();
    const size_t pairs = offsets.size() / 2;
    Box3 group;
    if (offsets.empty()) {
        group = box;
    } else {
        for (size_t i = 0; i < pairs; ++i) {
            const Vec3 d(offsets[2 * i], offsets[2 * i + 1], 0);
            include(group, Box3(box.min + d, box.max + d));
        }
    }
    Vec3 shift;
    if (printer.nest_in_center_of_bed()) {
        const Vec3 centre = bed_centre(printer);
        shift = Vec3(centre[0] - (group.min[0] + group.max[0]) / 2, centre[1] - (group.min[1] + group.max[1]) / 2,
                     -group.min[2]);
    } else {
        const Vec3 offset = printer.bed_offset();
        const Vec3 size = printer.bed_size();
        // Puts the group at the lowest x and the highest y of the bed. With a bed from 0 to 200
        // and a group spanning x 10 to 30 and y 0 to 20, the shift is (-10, 180).
        shift = Vec3(offset[0] - group.min[0], offset[1] + size[1] - group.max[1], offset[2] - group.min[2]);
    }
    Tray tray;
    if (offsets.empty()) {
        tray.push_back(make_ref<AssemblyFrame>(assembly, Frame<Vec3>(shift, Rotation())));
    }
    for (size_t i = 0; i < pairs; ++i) {
        const Vec3 t(offsets[2 * i] + shift[0], offsets[2 * i + 1] + shift[1], shift[2]);
        tray.push_back(make_ref<AssemblyFrame>(assembly, Frame<Vec3>(t, Rotation())));
    }
    return tray;
}

/// Moves every frame of the tray so that the union of the placed boxes is
/// centred on the bed in x and y.
void centre_on_bed(const Printer& printer, Tray& tray)
{
    Box3 all;
    for (const auto& placed : tray) include(all, placed_box(*placed));
    const Vec3 centre = bed_centre(printer);
    const Vec3 shift(centre[0] - (all.min[0] + all.max[0]) / 2, centre[1] - (all.min[1] + all.max[1]) / 2, 0);
    for (auto& placed : tray) {
        // Each placement is replaced by a new frame object instead of being changed in place. The
        // shift has no z part, so the height of a stacked tray is kept.
        placed = make_ref<AssemblyFrame>(placed->assembly, Frame<Vec3>(placed->frame.t + shift, placed->frame.r));
    }
}

// What the layout needs for one assembly. The part list is never empty once stored, which the
// lookup by first part depends on.
struct PartSet
{
    quillfab::part_list_t parts;
    Ref<Assembly> assembly;
    double height;
};

std::vector<Tray> nested_trays(const Printer& printer, const std::vector<Ref<Assembly>>& assemblies,
                               bool allow_rotation, double overlap_threshold, double layout_offset,
                               bool stack_jobs)
{
    std::vector<PartSet> sets;
    int ignored = 0;
    for (const auto& assembly : assemblies) {
        quillfab::part_list_t parts = quillfab::make_parts(to_fab(assembly->silhouette()), 0, 0, 0);
        if (parts.empty()) {
            ++ignored;
            continue;
        }
        const Box3 box = assembly->bounding_box();
        sets.push_back(PartSet{std::move(parts), assembly, box.max[2] - box.min[2]});
    }
    // With nothing to lay out the result is an empty list, and the layout is not called.
    if (sets.empty()) return {};
    if (ignored > 0) {
        std::cerr << "Ignored " << ignored << " empty parts when computing layout for printer jobs!" << std::endl;
    }
    // The tallest assemblies go to the layout first.
    std::sort(sets.begin(), sets.end(), [](const PartSet& a, const PartSet& b) { return a.height > b.height; });

    // Only the first part of each set leads back to its assembly, so a placement must refer to
    // that part; for any other part, at() below raises std::out_of_range.
    std::map<boost::shared_ptr<quillfab::part_t>, Ref<Assembly>> owner;
    std::vector<quillfab::part_list_t> part_sets;
    for (const auto& set : sets) {
        owner.emplace(set.parts.front(), set.assembly);
        part_sets.push_back(set.parts);
    }

    quillfab::prop_manager props;
    quillfab::add_layout_props(props);
    props.set_prop<double>("layout_offset", layout_offset);
    props.set_prop<double>("overlap_threshold", overlap_threshold);
    const Vec3 bed_size = printer.bed_size();
    const Vec3 bed_offset = printer.bed_offset();
    // The layout stays layout_offset away from the walls, so the area is widened by that much on
    // each side and the offset is subtracted from the placements again. With a bed of 200 and an
    // offset of 3 the area is 206, and a part at x = 3 ends up at 0 on the bed.
    auto world = boost::make_shared<quillfab::universe_t>(
        quillfab::part_t::point_t(bed_size[0] + 2 * layout_offset, bed_size[1] + 2 * layout_offset), props);
    const quillfab::layout_frames_t frames =
        quillfab::layout_multiparts_box2d(part_sets, world, allow_rotation, quillfab::part_t::point_t(-1, 10));
    const quillfab::layout_t& pages = frames.back();

    std::vector<Tray> trays;
    double z_base = bed_offset[2];
    for (const auto& page : pages) {
        Tray tray;
        double tallest = 0;
        for (const auto& placement : page) {
            const Ref<Assembly>& assembly = owner.at(placement.part);
            const Box3 box = assembly->bounding_box();
            tallest = std::max(tallest, box.max[2] - box.min[2]);
            // The lower corner of the first part's box, the point that the placement's x and y
            // refer to.
            const Vector<double, 2> m(placement.part->box.min[0], placement.part->box.min[1]);
            tray.push_back(make_ref<AssemblyFrame>(
                assembly, nesting_frame(bed_offset, z_base, placement.x - layout_offset,
                                        placement.y - layout_offset, placement.angle, m, box.min[2])));
        }
        // Centring comes before the check, so that the positions reported are the final ones.
        if (printer.nest_in_center_of_bed() && !tray.empty()) centre_on_bed(printer, tray);
        report_outside_bed(printer, tray);
        trays.push_back(std::move(tray));
        // When stacking, each tray starts at the top of the tallest assembly of the one before:
        // heights 20 and 30 on a bed at 0 give bases 0, 20 and 50. Otherwise all trays share the
        // bed's height.
        if (stack_jobs) z_base += tallest;
    }
    return trays;
}

}  // namespace

// Needs no printer: the lowest corner of the bounding box moves to the origin, unrotated. The
// const_cast is there because the frame takes a non-const Ref.
Tray make_tray(const Assembly& assembly)
{
    const Box3 box = assembly.bounding_box();
    return Tray{make_ref<AssemblyFrame>(ref(const_cast<Assembly&>(assembly)), Frame<Vec3>(-box.min, Rotation()))};
}

std::vector<Tray> nest_assemblies(const Printer& printer, const std::vector<Ref<Assembly>>& assemblies,
                                  bool allow_rotation, double overlap_threshold, double layout_offset,
                                  bool stack_jobs, const std::vector<double>& copy_offsets)
{
    // On this path the overlap threshold, layout offset and stacking have no effect; on the other
    // one the copy offsets are ignored.
    if (assemblies.size() == 1 && !allow_rotation) return {copies_tray(printer, assemblies.front(), copy_offsets)};
    return nested_trays(printer, assemblies, allow_rotation, overlap_threshold, layout_offset, stack_jobs);
}

// The translation is the target minus the rotated corner m, so m lands exactly at bed_offset + (x,
// y) after the rotation, and min_z lands at z_base. At 90 degrees m = (2, 1) rotates to (-1, 2),
// so (1, -2) is added.
Frame<Vector<double, 3>> nesting_frame(const Vector<double, 3>& bed_offset, double z_base, double x, double y,
                                       double angle_degrees, const Vector<double, 2>& m, double min_z)
{
    const double theta = angle_degrees * M_PI / 180;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    // Brings the angle into the range from -180 to 180 degrees before it is halved for the
    // quaternion about z: 270 degrees becomes -90, giving about (0.707, 0, 0, -0.707).
    const double phi = std::atan2(s, c);
    const Vec3 t(bed_offset[0] + x + (-c * m[0] + s * m[1]), bed_offset[1] + y + (-s * m[0] - c * m[1]),
                 z_base - min_z);
    return Frame<Vec3>(t, Rotation(std::cos(phi / 2), 0, 0, std::sin(phi / 2)));
}

}  // namespace quill
