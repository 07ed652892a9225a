/*
 * Builds box meshes and AMF documents in memory, and attaches or reads the mesh property that
 * carries an instance material. A test makes boxes, may give them materials, and passes them on as
 * nested lists: the outer list has one entry per object, the inner one a mesh per volume. The
 * setter and the getter meet only in the property's name and type, so the two must change
 * together.
 */
#pragma once
// Small meshes for the document tests: 12-triangle boxes as CAD programs
// export them, with or without an instance material.

#include "quill/TriMesh.h"
#include "quill/amf_format/Document.h"

#include "quill/OpenMeshPrelude.h"
#include <OpenMesh/Core/Utils/Property.hh>

#include <iostream>
#include <sstream>
#include <vector>

namespace amftest {

/// The box [lo, hi] as 12 outward-facing triangles.
inline quill::Ref<quill::TriMesh> box(const quill::Vector<double, 3>& lo, const quill::Vector<double, 3>& hi)
{
    auto mesh = quill::make_ref<quill::TriMesh>();
    quill::TriMesh::VertexHandle v[8];
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose lo or hi for x, y and z: corner 5 is (hi, lo, hi).
        v[i] = mesh->add_vertex(quill::TriMesh::Point(i & 1 ? hi[0] : lo[0], i & 2 ? hi[1] : lo[1], i & 4 ? hi[2] : lo[2]));
    }
    // Counter-clockwise seen from outside, provided lo < hi on each axis; {0, 2, 3, 1} is the
    // bottom, facing -z.
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) {
        mesh->add_face(v[q[0]], v[q[1]], v[q[2]]);
        mesh->add_face(v[q[0]], v[q[2]], v[q[3]]);
    }
    return mesh;
}

/// A document of meshes, its progress lines kept off the test's output.
inline quill::Ref<quill::AMF> quiet_document(const std::vector<std::vector<quill::Ref<quill::TriMesh>>>& volumes,
                                             std::vector<quill::AMF::VolumeMetadata> metadata = {})
{
    if (metadata.empty()) {
        metadata.resize(volumes.size());
    }
    std::ostringstream quiet;
    // std::cout must get its buffer back on both ways out, because quiet is destroyed with this
    // call.
    std::streambuf* const out = std::cout.rdbuf(quiet.rdbuf());
    try {
        quill::Ref<quill::AMF> doc = quill::make_ref<quill::AMF>(volumes, metadata);
        std::cout.rdbuf(out);
        return doc;
    } catch (...) {
        std::cout.rdbuf(out);
        throw;
    }
}

inline void set_material(quill::TriMesh& mesh, const quill::Ptr<quill::AMFInstanceMaterial>& material)
{
    OpenMesh::MPropHandleT<quill::Ptr<quill::AMFInstanceMaterial>> handle;
    if (!mesh.get_property_handle(handle, "material")) {
        mesh.add_property(handle, "material");
    }
    mesh.property(handle) = material;
}

inline quill::Ptr<quill::AMFInstanceMaterial> material_of(const quill::TriMesh& mesh)
{
    OpenMesh::MPropHandleT<quill::Ptr<quill::AMFInstanceMaterial>> handle;
    if (!mesh.get_property_handle(handle, "material")) {
        return quill::Ptr<quill::AMFInstanceMaterial>();
    }
    return mesh.property(handle);
}

}  // namespace amftest
