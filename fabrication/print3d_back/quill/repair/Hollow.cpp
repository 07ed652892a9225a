#include "quill/repair/Hollow.h"

#include "quill/TriMesh.h"
#include "quill/ImplicitOffset.h"
#include "quill/bridge/MeshProcessing.h"

#include <vector>

namespace quill {

namespace {

/// Gives the faces of every edge-connected shell that encloses a negative
/// volume (a surface facing into a cavity) the selected status flag, and
/// clears it on the others.
void mark_cavity_faces(TriMesh& mesh)
{
    mesh.request_face_status();
    std::vector<int> shell(mesh.n_faces(), -1);
    std::vector<double> volume;
    std::vector<TriMesh::FaceHandle> stack;
    for (const TriMesh::FaceHandle seed : mesh.faces()) {
        if (shell[seed.idx()] >= 0) continue;
        const int id = static_cast<int>(volume.size());
        volume.push_back(0);
        shell[seed.idx()] = id;
        stack.push_back(seed);
        while (!stack.empty()) {
            const TriMesh::FaceHandle f = stack.back();
            stack.pop_back();
            const auto t = mesh.triangle(f);
            volume[id] += t.x0.dot(t.x1.cross(t.x2)) / 6;
            for (const TriMesh::FaceHandle g : mesh.ff_range(f)) {
                if (shell[g.idx()] >= 0) continue;
                shell[g.idx()] = id;
                stack.push_back(g);
            }
        }
    }
    for (const TriMesh::FaceHandle f : mesh.faces()) mesh.status(f).set_selected(volume[shell[f.idx()]] < 0);
}

}  // namespace

Ref<TriMesh> hollow_mesh(const TriMesh& mesh, double wall_thickness, double spacing)
{
    const Ref<TriMesh> shell = hollow(mesh, wall_thickness, spacing);
    const Ref<TriMesh> repaired = simple_repair(*shell, 179.0, 1e-6, 1e-9);
    // The cut that follows takes the cavity from the selected faces.
    mark_cavity_faces(*repaired);
    return repaired;
}

Ref<TriMesh> offset_mesh(const TriMesh& mesh, double distance, int resolution)
{
    return offset_implicit(mesh, distance, resolution);
}

Ref<TriMesh> offset_mesh(const TriMesh& mesh, double distance, double spacing)
{
    return offset_implicit(mesh, distance, spacing);
}

}  // namespace quill
