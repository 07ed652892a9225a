// The balloon style's print-out: per vertex the path steps that arrive and
// leave there ("-incidence.txt"), and every step with its ends and straight
// length ("-path.txt").

#include <string>
#include <vector>

#include "fab/common/prop_manager.h"
#include "fab/joinery/balloon_joinery.h"
#include "fab/joinery/edge_mesh.h"
#include "fab/joinery/print_common.h"
#include "quill/Format.h"

namespace quillfab {
namespace edge_joinery {

namespace {

// An empty list gives "[]", which is what a vertex without steps shows.
std::string step_list(const std::vector<int>& steps)
{
    std::string text = "[";
    for (size_t k = 0; k < steps.size(); ++k) text += (k ? ", " : "") + std::to_string(steps[k]);
    return text + "]";
}

}  // namespace

// The format goes unused because both reports are plain text. Needs the path from compute; with an
// empty path the headings are still written, and k + 1 < path.size() avoids the unsigned wrap of
// size() - 1.
void balloon_joinery_t::print(const std::string& base_name, const std::string&) const
{
    const int n = edge_mesh->n_vertices();
    const int vertex_width = index_width(n);
    {
        std::vector<std::vector<int>> incoming(n), outgoing(n);
        for (size_t k = 0; k + 1 < path.size(); ++k) {
            // Step k leaves path[k] and arrives at path[k + 1]. For the path 0, 1, 2, 0, vertex 0
            // gets outgoing [0] and incoming [2]. A vertex passed several times collects its steps
            // in ascending order.
            outgoing[path[k]].push_back(static_cast<int>(k));
            incoming[path[k + 1]].push_back(static_cast<int>(k));
        }
        text_file_t file(base_name + "-incidence.txt");
        file << "Vertex information:\nFor each vertex, we list and incoming and outgoing edges.  Edges are numbered "
                "by\ntheir order in the path starting from zero.\n\n";
        for (int i = 0; i < n; ++i)
            file << quill::format_helper("vertex %*d : incoming ", vertex_width, i) << step_list(incoming[i])
                 << ", outgoing " << step_list(outgoing[i]) << "\n";
        file.close();
    }
    const int digits = get_value_of<int>(props, "length_digits");
    text_file_t file(base_name + "-path.txt");
    file << "Path information:\nWe list the start and end vertices for every step in the path, together with the "
            "distance between\nthe vertices.  Note that this length is the straight line distance, and does not take "
            "into account\nbends required to avoid other segments of the path.\n\n";
    const int step_width = index_width(path.size());
    for (size_t k = 0; k + 1 < path.size(); ++k) {
        // An edge the tube runs along twice appears as two steps, each with the full distance.
        // Step numbers here match those in the incidence report.
        const double length = (edge_mesh->positions[path[k + 1]] - edge_mesh->positions[path[k]]).length();
        file << quill::format_helper("edge %*d : from %*d to %*d, length %s\n", step_width, static_cast<int>(k),
                                     vertex_width, path[k], vertex_width, path[k + 1],
                                     format_length(length, digits).c_str());
    }
    file.close();
}

}  // namespace edge_joinery
}  // namespace quillfab
