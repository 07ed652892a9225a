#pragma once
// The defects the repair code reports about a mesh, as one small polymorphic
// family rooted in mesh_error_t and handed out as lists of shared pointers,
// and nonmanifold_error, thrown when a mesh cannot be put into the half-edge
// structure. Further kinds (holes, intersections) derive from mesh_error_t
// beside the operations that find them.

#include <boost/shared_ptr.hpp>

#include <stdexcept>
#include <string>
#include <vector>

#include "fab/basics/segment.h"
#include "quill/Vector.h"

namespace quillfab {

/// A defect of a mesh, described by a fixed text.
class mesh_error_t
{
public:
    explicit mesh_error_t(std::string description) : m_description(std::move(description)) {}
    virtual ~mesh_error_t();

    /// The description of the defect kind.
    virtual std::string str() const { return m_description; }

private:
    std::string m_description;
};

/// A vertex whose faces form more than one fan: "a nonmanifold vertex".
class nonmanifold_vertex_error_t : public mesh_error_t
{
public:
    explicit nonmanifold_vertex_error_t(const quill::Vector<double, 3>& p);

    quill::Vector<double, 3> point;  ///< the vertex position
};

/// An edge with more than two faces, or with two faces that run along it in
/// the same direction: "a nonmanifold edge".
class nonmanifold_edge_error_t : public mesh_error_t
{
public:
    explicit nonmanifold_edge_error_t(const segment_t<3>& s);

    segment_t<3> edge;  ///< from the edge's first end point to its second
};

using mesh_error_list = std::vector<boost::shared_ptr<mesh_error_t>>;

/// Thrown for a mesh with a boundary where a closed one is needed.
class nonclosed_error : public std::runtime_error
{
public:
    explicit nonclosed_error(const std::string& what) : std::runtime_error(what) {}
};

/// Thrown when the half-edge structure refuses a face.
class nonmanifold_error : public std::runtime_error
{
public:
    explicit nonmanifold_error(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace quillfab
