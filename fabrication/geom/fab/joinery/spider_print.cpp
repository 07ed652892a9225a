// The spider style's print-out: per vertex the hinge and spin angles of each
// arm ("-incidence.txt"), every board's length between its spiders
// ("-boards.txt"), and the flat spiders nested on stock sheets ("-spiders"),
// one part built per arm count and shared by all spiders with that many arms.

#include <cmath>
#include <string>
#include <vector>

#include <boost/unordered_map.hpp>

#include "fab/common/prop_manager.h"
#include "fab/joinery/print_common.h"
#include "fab/joinery/sphere_search.h"
#include "fab/joinery/spider_joinery.h"
#include "fab/cutting/part.h"
#include "quill/TriMesh.h"
#include "quill/Debug.h"
#include "quill/Format.h"

namespace quillfab {
namespace edge_joinery {

namespace {

// The flat spider of one vertex: arms as strips with their tip disks, holes
// in the disks, and the two flexure hinges of each arm.
boost::shared_ptr<part_t> spider_part(const spider_joinery_t::spider_t& spider, const prop_manager* props, double sw,
                                      double diameter_over_width)
{
    const double hole = get_value_of<double>(props, "spider_hole_diameter_over_width");
    const double fraction = get_value_of<double>(props, "flexure_fraction");
    // The hinge width follows the thickness of the stock, while the strip, disk and hole sizes
    // follow sw.
    const double fw = get_value_of<double>(props, "flexure_width_over_depth") * get_value_of<double>(props, "stock_depth");
    const vec3& n = spider.normal;
    // u, v and n form a right-handed frame, so arms that run counterclockwise seen from the tip of
    // n do so in the flat drawing too.
    const vec3 u = unit(perpendicular(n)), v = n.cross(u);
    const boost::shared_ptr<part_t> part(new part_t(0, 0));
    std::vector<std::vector<vec2>> outline, holes;
    for (const spider_joinery_t::arm_t& arm : spider.arms) {
        const vec2 e(arm.direction.dot(u), arm.direction.dot(v));
        // m is e turned a quarter turn to the left, so plus and minus (sw / 2) * m reach the left
        // and right edges of the strip.
        const vec2 m(-e[1], e[0]);
        const double L = arm.length, h1 = arm.hinge1_distance, h2 = arm.hinge2_distance;
        // The strip starts L / 100 behind the centre and is 1.01 * L long, so it ends exactly at
        // the disk's centre. With L = 50 it runs from -0.5 to 50. The short overshoot makes the
        // strips overlap at the centre, so their union is one piece.
        outline.push_back(strip_polygon(-(L / 100) * e, e, sw, 1.01 * L));
        outline.push_back(circle_polygon(L * e, sw * diameter_over_width / 2, false, false));
        if (hole != 0) holes.push_back(circle_polygon(L * e, hole * sw / 2, false, false));
        add_flexure(*part, holes, h1 * e - (sw / 2) * m, h1 * e + (sw / 2) * m, fw, fraction);
        // h3 is h1 mirrored about h2. The second hinge runs from the left edge at h1 to the right
        // edge at h3, so it crosses the centre line at h2 and meets the first hinge on the left
        // edge. With h1 = 2 and h2 = 3, h3 is 4; for sw = 2 the hinges then stand 45 degrees
        // apart.
        const double h3 = 2 * h2 - h1;
        add_flexure(*part, holes, h1 * e + (sw / 2) * m, h3 * e - (sw / 2) * m, fw, fraction);
    }
    const quill::Vector<double, 3> blue(0, 0, 1);
    // The arms' union, however the arms turn (a vertex with many edges, as
    // on a coarse cylinder's cap, can give a clockwise or crossing outline).
    part->set_region(outline, holes, blue, 0);
    return part;
}

}  // namespace

std::vector<boost::shared_ptr<part_t>> spider_sheet_parts(const spider_joinery_t& style)
{
    boost::unordered_map<size_t, boost::shared_ptr<part_t>> by_arm_count;
    std::vector<boost::shared_ptr<part_t>> parts;
    for (const auto& [v, spider] : style.spiders) {
        if (spider.arms.empty()) continue;  // a lone vertex: nothing to cut
        // The reference points into the map, so filling a null entry here also stores it for later
        // spiders with the same arm count.
        boost::shared_ptr<part_t>& part = by_arm_count[spider.arms.size()];
        if (!part) part = spider_part(spider, style.props, *style.spider_width, *style.spider_diameter_over_width);
        parts.push_back(part);
    }
    return parts;
}

void spider_joinery_t::print(const std::string& base_name, const std::string& format) const
{
    const char* const function = "quillfab::edge_joinery::spider_joinery_t::print";
    boost::unordered_map<int, int> board_of_edge;
    // The two halfedges of an edge are numbered 2e and 2e + 1, so halving gives the edge: 14 and
    // 15 both lead to 7. An arm finds its board whichever way the board's halfedge runs.
    for (size_t i = 0; i < board_order.size(); ++i) board_of_edge[board_order[i]->halfedge / 2] = static_cast<int>(i);
    {
        text_file_t file(base_name + "-incidence.txt");
        file << "Vertex Connectivity:\nFor each vertex, we give the list of incident edges in counterclockwise "
                "order.\nFor each vertex-edge pair, we give the two spider hinge angles (in outwards order\nfrom the "
                "spider center) and the spin angle between the spider arm and the board.\nThe hinge angles are zero "
                "for no bend, positive for bent downwards, and negative for\nbent upwards.  The spin angle is "
                "positive if the board is rotated to the left\nlooking outward along the arm, and negative "
                "otherwise.  All angles are in degrees.\n\n";
        for (size_t i = 0; i < vertex_order.size(); ++i) {
            const spider_t& s = spiders.at(vertex_order[i]);
            file << quill::format_helper("vertex %d : degree %d\n", static_cast<int>(i), static_cast<int>(s.arms.size()));
            for (const arm_t& arm : s.arms) {
                const int index = board_of_edge.at(arm.halfedge / 2);
                const board_t& board = *board_order[index];
                QUILL_ASSERT(function, board.halfedge == arm.halfedge || board.halfedge == (arm.halfedge ^ 1));
                const vec3& n = s.normal;
                const vec3& a = arm.direction;
                // R carries the flat spider's frame to the bent tip: r1 is the arm's direction
                // after both folds and r2 points to its left within the disk.
                const quill::Rotation R = arm_pose(s, arm).orientation;
                const vec3 r1 = R * a, r2 = R * n.cross(a);
                // The board's direction is flipped when its halfedge is the opposite of the arm's,
                // so that e points outwards from this vertex at either end of the board.
                const vec3 e = board.halfedge == arm.halfedge ? board.direction : -board.direction;
                // The angle is 0 when e lies along r1 and +90 degrees when it lies along r2. A
                // part of e at right angles to the disk has no effect.
                const double spin = std::atan2(e.dot(r2), e.dot(r1));
                file << quill::format_helper("  edge %3d, hinge1 %6.1f, hinge2 %6.1f, rotation %6.1f\n", index,
                                             degrees_tenths(arm.hinge1_angle), degrees_tenths(arm.hinge2_angle),
                                             degrees_tenths(spin));
            }
            file << "\n";
        }
        file.close();
    }
    {
        const int digits = get_value_of<int>(props, "length_digits");
        text_file_t file(base_name + "-boards.txt");
        file << "Board lengths:\nFor each board, we give its length in inches (or whatever other unit you're "
                "using).\nNote that the ends of boards should be flush with the edge of the circle of the\nspider "
                "arm it attaches to.\n\n";
        const int width = index_width(board_order.size());
        for (size_t j = 0; j < board_order.size(); ++j) {
            const board_t& board = *board_order[j];
            const auto h = quill::TriMesh::HalfedgeHandle(board.halfedge);
            // Mesh vertex indices go through vertex_rank before printing, and the first vertex is
            // the start of the board's halfedge.
            file << quill::format_helper("board %*d : length %s, vertices %d %d\n", width, static_cast<int>(j),
                                         format_length(board.length, digits).c_str(),
                                         vertex_rank[mesh->from_vertex_handle(h).idx()],
                                         vertex_rank[mesh->to_vertex_handle(h).idx()]);
        }
        file.close();
    }
    layout_parts_on_stock(*props, spider_sheet_parts(*this), "-spiders", base_name, format);
}

}  // namespace edge_joinery
}  // namespace quillfab
