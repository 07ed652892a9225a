/*
 * Cuts the regions gathered for each plate out of its contour and turns contours into named flat
 * parts. apply changes the set's plates in place, while the static functions work from their
 * arguments alone, so parts shows the cuts only when it is called after apply.
 */
#include "fab/plate/flat_joinery.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <stdexcept>

#include "fab/basics/bounding_box.h"
#include "fab/cutting/part.h"
#include "fab/polygon/boolean.h"
#include "fab/polygon/offset.h"
#include "fab/polygon/simplify.h"
#include "fab/slicer/labels.h"

namespace quillfab {
namespace plate_joinery {

flat_joinery_t::flat_joinery_t(boost::shared_ptr<plate_set_t> set_) : joinery_t(std::move(set_)) {}

flat_joinery_t::~flat_joinery_t() = default;

void flat_joinery_t::apply()
{
    removal_map_t removals;
    for (const auto& join : set->joins) subtract(join, removals);
    for (auto& entry : removals) {
        plate_t& plate = *entry.first;
        const box_t<2> box = bounding_box<2>(plate.polygons);
        double size = 0;
        // An inverted box, with min above max, leaves size at 0 and so adds no growth.
        if (box.min[0] <= box.max[0] && box.min[1] <= box.max[1])
            size = std::max(box.max[0] - box.min[0], box.max[1] - box.min[1]);
        // Growing by a millionth of the plate's larger side, 0.00001 for a side of 10, makes
        // regions overlap the edges they merely touch, so that no slivers stay behind.
        const polygon_set_t grown = polygon_offset(entry.second, size * 1e-6, false);
        plate.polygons = polygon_simplify(polygon_difference(plate.polygons, grown), 1e-4);
    }
}

std::unordered_map<int, int> flat_joinery_t::id_to_label(const disassembly_order_t& order)
{
    std::unordered_map<int, int> labels;
    int next = 0;
    // Steps that move several plates use up no number. If the steps free 4, then 2 and 7 together,
    // then 2, then 7, the labels are 0 for 7, 1 for 2 and 2 for 4.
    for (auto step = order.rbegin(); step != order.rend(); ++step)
        if (step->first.size() == 1) labels[step->first[0]] = next++;
    return labels;
}

std::vector<boost::shared_ptr<part_t>> flat_joinery_t::parts(const std::vector<plate_ptr>& plates, double kerf,
                                                             const disassembly_order_t& order)
{
    const auto labels = id_to_label(order);
    std::vector<boost::shared_ptr<part_t>> result;
    for (const auto& plate : plates) {
        const polygon_set_t grown = polygon_offset(plate->polygons, kerf * 0.5, false);
        part_list_t pieces = make_parts(grown, 0, 0, 0);
        if (pieces.empty()) throw std::runtime_error("flat_joinery_t::parts: make_parts returned nothing");
        const boost::shared_ptr<part_t> part = pieces[0];
        if (pieces.size() > 1) {
            std::cout << "flat_joinery_t::parts: polygons are split into multiple components; concatenating"
                      << std::endl;
            for (std::size_t i = 1; i < pieces.size(); ++i)
                for (std::size_t r = 0; r < pieces[i]->polygons.size(); ++r)
                    part->install_polygon(pieces[i]->polygons[r], pieces[i]->colors[r], pieces[i]->gaps[r]);
        }
        const auto label = labels.find(plate->id);
        char name[16];
        // A plate that no single-plate step frees is named 0, like the last one freed. The buffer
        // holds any 32-bit int with its sign.
        std::snprintf(name, sizeof name, "%d", label == labels.end() ? 0 : label->second);
        part->name = name;
        slicer::label(part);
        result.push_back(part);
    }
    return result;
}

}  // namespace plate_joinery
}  // namespace quillfab
