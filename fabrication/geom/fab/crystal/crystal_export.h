#pragma once
// quillfab::crystal_export_layers: a computed crystal as flat layer pages, one
// page per lattice layer (cells of equal third index), highest layer first.
// Each node of the layer is drawn as the contour of its cross-section (a
// rectangle, a hexagon for "HCP") labelled "i:j"; the layer above it (the one
// on the previous page) is repeated in light grey; a scaled key of one node
// with its dimensions sits in the bottom right margin, and from two layers on
// the distance between the first two layers is printed below it. The object's
// diagonal spans the drawable page's smaller side less a margin, and the
// nodes of all layers are centred on the page.

#include <string>

#include <boost/shared_ptr.hpp>

#include "fab/crystal/crystal.h"
#include "quill/Ref.h"

namespace quill {
class TriMesh;
}

namespace quillfab {

class prop_manager;

/// Writes the pages "<directory>/<name>-0", "-1", ... through drawing_t::write
/// in the manager's "format" ("none" writes nothing; "ps", "eps", "dxf" and
/// "pdf" are written). Besides the crystal settings the manager must hold
/// "unit_conversion", "format", "units", "page_width", "page_height" and
/// "page_margins". `mesh` is the object the crystal was made of (its box sets
/// the page scale), `node_mesh` the node as compute_crystal left it.
///
/// Throws std::runtime_error, before any file is opened, for a null or
/// missing lattice, for an object mesh whose box has no extent (empty, one
/// point) and for a node mesh without extent; a null mesh fails the core
/// assertion. Numbers are written in the C locale.
void crystal_export_layers(boost::shared_ptr<prop_manager> props, quill::Ptr<quill::TriMesh> mesh,
                           const quill::TriMesh& node_mesh, const cell_set_t& cells,
                           boost::shared_ptr<crystal_t> crystal, const std::string& directory, const std::string& name);

}  // namespace quillfab
