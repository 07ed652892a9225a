#pragma once
// quillfab::edge_joinery::spider_joinery_t: a frame of square-cut boards,
// one along every edge of the mesh, held at each vertex by a spider: a flat
// star cut from sheet stock with one arm per edge, each arm folded at two
// hinges (the first across it, the second at spider_angle to the first) so
// that the disk at its tip lies flat on its board. compute lays the spiders
// out as regular stars, then alternately aims the arms at the boards and
// moves the boards between the arm tips until they agree.

#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/unordered_map.hpp>

#include "fab/joinery/board.h"
#include "fab/joinery/joinery.h"
#include "quill/Ref.h"
#include "quill/Rotation.h"

namespace quill {
class TriMesh;
}  // namespace quill

namespace quillfab {

class part_t;

namespace edge_joinery {

class spider_joinery_t : public joinery_t
{
public:
    struct arm_t
    {
        int halfedge = -1;  ///< the outgoing halfedge of the vertex the arm serves
        vec3 direction;     ///< unit, in the spider's plane, unbent
        double length = 0;  ///< centre to the centre of the tip disk
        double hinge1_distance = 0;
        double hinge2_distance = 0;  ///< where the second hinge crosses the centre line
        double hinge1_angle = 0;     ///< radians, within +-pi/2
        double hinge2_angle = 0;
    };

    struct spider_t
    {
        vec3 position;
        vec3 normal;
        std::vector<arm_t> arms;  ///< in the order of vertex_halfedges
        std::vector<triangle_t<3>> triangles;  ///< the bent spider, for display
    };

    /// The tip of a bent arm and the turn that carries the spider's frame
    /// there.
    struct pose_t
    {
        vec3 tip;
        quill::Rotation orientation;
    };

    /// Keeps a private copy of the mesh.
    spider_joinery_t(const quill::TriMesh& mesh, boost::shared_ptr<prop_manager> props);
    ~spider_joinery_t() override;

    void compute() override;
    /// The arms' hinge and spin angles ("-incidence.txt"), the board lengths
    /// ("-boards.txt") and the spiders on stock sheets ("-spiders-<n>").
    void print(const std::string& base_name, const std::string& format) const override;
    int edge_count() const override;
    int vertex_count() const override;
    double total_length() const override;
    boost::unordered_set<int> swept(const vec3& direction, int count) const override;

    pose_t arm_pose(const spider_t& spider, const arm_t& arm) const;
    /// Sets both hinge angles so that the arm's tip lies flat against a board
    /// with normal m.
    void aim_arm(const spider_t& spider, arm_t& arm, const vec3& m) const;
    void place_arms();
    void place_boards();
    /// (largest |board normal - carried spider normal|, largest distance of a
    /// tip from its board's centre line).
    std::pair<double, double> spider_errors() const;
    void spider_triangles(spider_t& spider) const;

    quill::Ref<quill::TriMesh> mesh;
    board_map boards;
    boost::unordered_map<int, std::vector<int>> vertex_halfedges;
    std::vector<int> vertex_order;
    std::vector<int> vertex_rank;
    std::vector<board_t*> board_order;
    boost::unordered_map<int, spider_t> spiders;
    boost::unordered_map<int, vec3> arm_targets;  ///< arm tip by outgoing halfedge
    const double* spider_length;
    const double* spider_width;
    const double* spider_diameter_over_width;
    const double* spider_hinge_fraction;
    const double* spider_angle;
    const bool* spider_outside;
};

/// The flat parts of the spider sheets, one per spider with arms, in the
/// iteration order of spiders; spiders with equal arm counts share the part
/// built for the first of them.
std::vector<boost::shared_ptr<part_t>> spider_sheet_parts(const spider_joinery_t& style);

}  // namespace edge_joinery
}  // namespace quillfab
