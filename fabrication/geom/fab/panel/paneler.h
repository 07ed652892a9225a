#pragma once
// quillfab::paneler: the panel unfolding driver of command-line hosts. Bound
// to one property manager, it takes a loaded mesh, runs the whole chain
// (tours merged, mirrored or made one strip, parts of the chosen joinery,
// the page layout) and writes the last layout as cut files. It reports on
// standard output; with "is_console" a failed step (1 mirroring, 2 joinery,
// 3 output) ends the run and panel() returns that code for the host to exit
// with. Cut files go only into the output folder, under the exact names the
// printer writes; a file name without a usable base is refused. Also
// declares the file-free panel manager (panel_manager.h) and the page-budget
// exception (too_many_pages.h).

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

#include "fab/cutting/layout_info.h"
#include "quill/Ref.h"
#include "quill/TriMesh.h"

namespace quillfab {

class error_t;
class panel_set_t;
class prop_manager;
namespace panel_joinery {
class joinery_t;
}

class paneler
{
public:
    class panel_manager;
    class too_many_pages_t;

    using mesh_ptr = quill::Ptr<const quill::TriMesh>;

    /// Prints "In paneler::paneler()". The paneler's, the panel joinery's
    /// and the host's settings ("filename", "program_name") must exist.
    explicit paneler(boost::shared_ptr<prop_manager> props);
    ~paneler();

    /// Takes the mesh to panel; drops an earlier result and resets
    /// "avoid_edges", whose edges were the earlier mesh's.
    void handle_mesh_load(mesh_ptr mesh);
    /// The run on the mesh given (the loaded one when null). Returns 0, or
    /// with "is_console" the code of the step that failed. Throws
    /// paneler::too_many_pages_t when max_pages > 0 and the panels need more
    /// pages, std::runtime_error for "symmetric" with "one_strip" and for a
    /// "filename" whose base is empty, "." or "..".
    int panel(bool print_parts, int max_pages, mesh_ptr mesh);
    void getResult(boost::shared_ptr<panel_set_t>& tours) const;
    /// Writes the cut files of the last layout again; returns as panel does.
    int print();

    /// Layout failures caught during runs, as "part layout" records.
    std::vector<boost::shared_ptr<error_t>> layout_errors;

private:
    boost::shared_ptr<panel_joinery::joinery_t> make_joinery(mesh_ptr mesh) const;
    int print_tours(int max_pages);
    int print_parts();

    boost::shared_ptr<prop_manager> m_props;
    mesh_ptr m_loaded_mesh;
    mesh_ptr m_mesh;
    boost::shared_ptr<panel_set_t> m_tour_set;
    std::vector<layout_t> m_layouts;
    boost::shared_ptr<panel_joinery::joinery_t> m_joinery;
    std::string m_last_filename;
};

}  // namespace quillfab
