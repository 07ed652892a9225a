#pragma once
// quillfab::edge_joinery::miter_joinery_t: a frame of flat boards, one along
// every edge of the mesh with the edge in its top face, meeting at the
// vertices in miter cuts. compute chooses the board normals, cuts each pair
// of neighbouring boards around a vertex with their shared bisecting plane
// (or square, where the turn between them is not convex) and builds every
// board's solid. It works on all edges: "skip_edges" is not read.

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/unordered_map.hpp>

#include "fab/joinery/board.h"
#include "fab/joinery/joinery.h"
#include "quill/Ref.h"

namespace quill {
class TriMesh;
}  // namespace quill

namespace quillfab {
namespace edge_joinery {

class miter_joinery_t : public joinery_t
{
public:
    /// Keeps a private copy of the mesh; later edits to the caller's mesh do
    /// not reach the style.
    miter_joinery_t(const quill::TriMesh& mesh, boost::shared_ptr<prop_manager> props);
    ~miter_joinery_t() override;

    void compute() override;
    void print(const std::string& base_name, const std::string& format) const override;
    int edge_count() const override;
    int vertex_count() const override;
    double total_length() const override;
    boost::unordered_set<int> swept(const vec3& direction, int count) const override;

    quill::Ref<quill::TriMesh> mesh;
    board_map boards;
    /// The outgoing halfedges of each vertex by angle around its normal.
    boost::unordered_map<int, std::vector<int>> vertex_halfedges;
    std::vector<int> vertex_order;
    std::vector<int> vertex_rank;
    std::vector<board_t*> board_order;
};

/// The common first steps of the board styles: vertex_order and its inverse
/// from an edge mesh of every edge, and each board's halfedge, direction and
/// length.
void start_boards(const quill::TriMesh& mesh, board_map& boards, std::vector<int>& vertex_order,
                  std::vector<int>& vertex_rank);

/// The queries the board styles share.
int boards_vertex_count(const quill::TriMesh& mesh);
boost::unordered_set<int> boards_swept(const quill::TriMesh& mesh, const quill::Vector<double, 3>& direction, int count);

}  // namespace edge_joinery
}  // namespace quillfab
