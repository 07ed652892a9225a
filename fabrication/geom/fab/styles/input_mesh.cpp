/*
 * Examines a mesh at two stages that share no state: the STL file by its size and first bytes, and
 * the loaded mesh by its edges, signed volume and self-crossings. A file that is cut short raises
 * an exception, while problems of the loaded mesh are collected as text for the caller.
 */
#include "fab/styles/input_mesh.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include <boost/algorithm/string/predicate.hpp>
#include <filesystem>

#include "fab/intersections/edge_face_search.h"
#include "quill/TriMesh.h"
#include "quill/Format.h"

namespace quillfab {

namespace {

// A binary STL opens with 80 free bytes and a four-byte count; each record is twelve floats and
// two more bytes.
constexpr unsigned long long kStlHeaderBytes = 84, kStlRecordBytes = 50;

// A binary STL in the way the reader takes one: its size matches the count,
// or it does not begin as an ASCII one ("solid" followed by a facet).
bool is_binary_stl(const std::string& head, unsigned long long size, unsigned long long count)
{
    // The size is tested first because a binary file's free header may itself begin with "solid".
    if (size == kStlHeaderBytes + kStlRecordBytes * count) return true;
    if (head.compare(0, 5, "solid") != 0) return true;
    return head.find("facet") == std::string::npos;
}

double enclosed_volume(const quill::TriMesh& mesh)
{
    // Sums a . (b x c) per face, six times the signed volume of the tetrahedron to the origin. On
    // a closed mesh the parts outside cancel, and counter-clockwise faces seen from outside give a
    // positive total.
    double six_volume = 0;
    for (auto f : mesh.faces()) {
        auto h = mesh.halfedge_handle(f);
        const auto a = mesh.point(mesh.to_vertex_handle(h));
        h = mesh.next_halfedge_handle(h);
        const auto b = mesh.point(mesh.to_vertex_handle(h));
        h = mesh.next_halfedge_handle(h);
        const auto c = mesh.point(mesh.to_vertex_handle(h));
        six_volume += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                      a[2] * (b[0] * c[1] - b[1] * c[0]);
    }
    return six_volume / 6;
}

}  // namespace

void check_stl_complete(const std::string& file)
{
    if (!boost::iends_with(file, ".stl")) return;
    std::error_code error;
    const unsigned long long size = std::filesystem::file_size(file, error);
    if (error || size < kStlHeaderBytes) return;
    std::ifstream in(file, std::ios::binary);
    std::string head(kStlHeaderBytes + 200, '\0');
    in.read(&head[0], static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    if (head.size() < kStlHeaderBytes) return;
    unsigned char c[4];
    std::memcpy(c, head.data() + 80, 4);
    // The count is little-endian; the top byte is widened before its shift, since 128 or more
    // would overflow an int.
    const unsigned long long count = c[0] | (c[1] << 8) | (c[2] << 16) | (static_cast<unsigned long long>(c[3]) << 24);
    if (!is_binary_stl(head, size, count)) return;
    // The division drops a partial last record: 554 bytes hold 9 whole triangles, so a count of 10
    // is refused. Surplus bytes pass.
    const unsigned long long present = (size - kStlHeaderBytes) / kStlRecordBytes;
    if (present < count)
        throw std::runtime_error(quill::format_helper(
            "'%s' is cut short: its header counts %llu triangles, the file holds %llu (a broken download?)",
            file.c_str(), count, present));
}

std::vector<std::string> mesh_warnings(const quill::TriMesh& mesh)
{
    std::vector<std::string> warnings;
    size_t boundary = 0;
    for (auto e : mesh.edges())
        if (mesh.is_boundary(e)) ++boundary;
    if (boundary > 0)
        warnings.push_back(quill::format_helper(
            "the mesh is open: %zu edges border a hole; the styles read it as a closed solid", boundary));
    const double volume = enclosed_volume(mesh);
    // With a hole the sum would depend on where the origin lies, so its sign is used for closed
    // meshes alone.
    if (boundary == 0 && volume < 0)
        warnings.push_back(quill::format_helper(
            "the mesh is inside out (its faces enclose a volume of %g): turn its normals outward", volume));
    const quill::Ref<quill::TriMesh> copy = mesh.copy();
    if (!find_edge_face_intersections(*copy, true).empty())
        warnings.push_back("the mesh crosses itself: the parts where its surfaces overlap may be left out or doubled");
    return warnings;
}

}  // namespace quillfab
