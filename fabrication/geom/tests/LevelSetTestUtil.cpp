/*
 * Builds a torus mesh and gives tests the means to judge a result: a closedness check that answers
 * in text, and two helpers that turn printed progress into comparable lines. The functions keep no
 * data between calls, but stdout_lines uses gtest's single capture of standard output, so the
 * function it runs must not start such a capture itself.
 */
#include "LevelSetTestUtil.h"

#include <cmath>
#include <regex>
#include <sstream>

#include "fab/mesh/mesh_utils.h"

namespace geomtest {

using VH = OpenMesh::VertexHandle;

void add_torus(quill::TriMesh& mesh, double major_radius, double minor_radius, int major, int minor,
               const Vec3& centre)
{
    std::vector<std::vector<VH>> ring(major);
    for (int i = 0; i < major; ++i) {
        const double u = 2 * M_PI * i / major;
        for (int j = 0; j < minor; ++j) {
            const double v = 2 * M_PI * j / minor;
            const double r = major_radius + minor_radius * std::cos(v);
            ring[i].push_back(mesh.add_vertex(
                quill::to_ovec(centre + Vec3(r * std::cos(u), r * std::sin(u), minor_radius * std::sin(v)))));
        }
    }
    for (int i = 0; i < major; ++i) {
        const int i1 = (i + 1) % major;
        for (int j = 0; j < minor; ++j) {
            const int j1 = (j + 1) % minor;
            // Both triangles run the diagonal from ring[i][j] to ring[i1][j1] in opposite
            // directions, which keeps the quad consistently oriented.
            mesh.add_face(ring[i][j], ring[i1][j], ring[i1][j1]);
            mesh.add_face(ring[i][j], ring[i1][j1], ring[i][j1]);
        }
    }
}

std::string closed_manifold_fault(const quill::TriMesh& mesh)
{
    for (const auto e : mesh.edges())
        if (mesh.is_boundary(e)) return "edge " + std::to_string(e.idx()) + " is on a boundary";
    for (const auto v : mesh.vertices()) {
        const auto fans = quillfab::vertex_fans(mesh, v);
        if (fans.size() != 1) return "vertex " + std::to_string(v.idx()) + " has " + std::to_string(fans.size()) + " fans";
        // With no boundary edges left, a vertex has as many faces as edges, so its valence is the
        // face count to expect.
        if (fans[0].size() != mesh.valence(v))
            return "vertex " + std::to_string(v.idx()) + " has faces outside its fan walk";
    }
    return "";
}

std::vector<std::string> stdout_lines(const std::function<void()>& run)
{
    testing::internal::CaptureStdout();
    try {
        run();
    } catch (...) {
        // The capture must end before the exception leaves, or the next CaptureStdout would abort
        // the test program.
        testing::internal::GetCapturedStdout();
        throw;
    }
    std::istringstream text(testing::internal::GetCapturedStdout());
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

std::string without_source_prefix(const std::string& line)
{
    // Accepts any line number, so expected texts survive edits to the source that prints them.
    static const std::regex prefix("^fab/geom/levelset-3d:[0-9]+ ");
    return std::regex_replace(line, prefix, "", std::regex_constants::format_first_only);
}

}  // namespace geomtest
