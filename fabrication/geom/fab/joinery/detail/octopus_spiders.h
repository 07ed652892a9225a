#pragma once
// The spiders of the octopus print-out as flat parts, one per vertex with at
// least two edges, in vertex order, with the texts on their tabs; print
// nests the parts, tests read them.

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "quill/Vector.h"

namespace quillfab {

class part_t;

namespace edge_joinery {

class octopus_joinery_t;

struct octopus_spider_part_t
{
    int vertex;
    boost::shared_ptr<part_t> part;
    /// "<tube> U<degrees>°", "<tube> D<degrees>°" or "<tube> 0°" per tab, in
    /// the vertex's neighbour order (the degree mark is byte 0xA7).
    std::vector<std::string> tab_labels;
    /// Height of the vertex number written in the middle.
    double vertex_label_height;
};

std::vector<octopus_spider_part_t> make_octopus_spiders(const octopus_joinery_t& style);

/// The largest height h such that a w h by h box centred at the origin and
/// turned by angle meets no edge of the rings (closing edges included);
/// infinity for no edges.
double label_clearance(const std::vector<std::vector<quill::Vector<double, 2>>>& polygons, double w, double angle);

}  // namespace edge_joinery
}  // namespace quillfab
