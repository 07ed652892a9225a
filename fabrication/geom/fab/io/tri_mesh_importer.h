#pragma once
// quillfab::TriMeshImporter: receives what OpenMesh's file readers parse and
// builds a quill::TriMesh from it like OpenMesh's own importer, except that
// faces the half-edge kernel refuses are kept aside and repaired when the
// read finishes: vertices shared by incompatible faces are duplicated, a face
// that still does not fit is tried reversed and, failing that, added as a
// separate component of its own vertices (flagged fixed-non-manifold).
// Problems are reported on standard error.

#include "quill/OpenMeshPrelude.h"
#include <OpenMesh/Core/IO/importer/ImporterT.hh>

#include <vector>

#include "quill/TriMesh.h"

namespace quillfab {

class TriMeshImporter : public OpenMesh::IO::ImporterT<quill::TriMesh>
{
public:
    using VHandles = std::vector<OpenMesh::VertexHandle>;

    explicit TriMeshImporter(quill::TriMesh& mesh);

    OpenMesh::FaceHandle add_face(const VHandles& indices) override;
    using OpenMesh::IO::ImporterT<quill::TriMesh>::add_face;

    void prepare() override;
    void finish() override;

    /// The faces kept aside so far, as the reader gave them.
    const std::vector<VHandles>& failed_faces() const { return m_failed; }

private:
    quill::TriMesh& m_mesh;
    std::vector<VHandles> m_failed;
    OpenMesh::VPropHandleT<VHandles> m_associated;
};

}  // namespace quillfab
