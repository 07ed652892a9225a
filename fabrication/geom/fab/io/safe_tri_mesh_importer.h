#pragma once
// quillfab::SafeTriMeshImporter: receives what OpenMesh's file readers parse
// into a NonManifoldMesh, which takes any triangles (polygons become fans),
// and at the end of the read makes that store manifold and writes it into the
// target quill::TriMesh. Only positions and triangles reach the target:
// normals, colours, texture coordinates and status are dropped.
//
// A read may add at most `limit` vertices and as many faces: the readers
// trust the counts a file states, so the tolerant reader bounds them by the
// file's size. Going beyond throws std::runtime_error.

#include "quill/OpenMeshPrelude.h"
#include <OpenMesh/Core/IO/importer/BaseImporter.hh>

#include <cstdint>
#include <memory>

#include "quill/TriMesh.h"

namespace quillfab {

class NonManifoldMesh;

class SafeTriMeshImporter : public OpenMesh::IO::BaseImporter
{
public:
    using VHandles = std::vector<OpenMesh::VertexHandle>;
    using Vec2f = OpenMesh::Vec2f;
    using Vec3f = OpenMesh::Vec3f;
    using Vec3d = OpenMesh::Vec3d;
    using Vec4f = OpenMesh::Vec4f;
    using Vec3uc = OpenMesh::Vec3uc;
    using Vec4uc = OpenMesh::Vec4uc;

    SafeTriMeshImporter(quill::TriMesh& target, bool zip, uint64_t limit = UINT64_MAX);
    ~SafeTriMeshImporter() override;

    OpenMesh::VertexHandle add_vertex(const Vec3f& p) override;
    OpenMesh::VertexHandle add_vertex(const Vec3d& p) override;
    OpenMesh::VertexHandle add_vertex() override;
    OpenMesh::HalfedgeHandle add_edge(OpenMesh::VertexHandle, OpenMesh::VertexHandle) override;
    OpenMesh::FaceHandle add_face(const VHandles& indices) override;
    OpenMesh::FaceHandle add_face(OpenMesh::HalfedgeHandle) override;

    void prepare() override;
    void finish() override;

    OpenMesh::BaseKernel* kernel() override { return &m_target; }
    bool is_triangle_mesh() const override { return true; }
    void reserve(unsigned int nv, unsigned int ne, unsigned int nf) override;
    size_t n_vertices() const override;
    size_t n_faces() const override;
    size_t n_edges() const override;

    // Everything but positions and triangles is dropped.
    void add_face_texcoords(OpenMesh::FaceHandle, OpenMesh::VertexHandle, const std::vector<Vec2f>&) override {}
    void add_face_texcoords(OpenMesh::FaceHandle, OpenMesh::VertexHandle, const std::vector<Vec3f>&) override {}
    void set_face_texindex(OpenMesh::FaceHandle, int) override {}
    void set_point(OpenMesh::VertexHandle v, const Vec3f& p) override;
    void set_halfedge(OpenMesh::VertexHandle, OpenMesh::HalfedgeHandle) override {}
    void set_normal(OpenMesh::VertexHandle, const Vec3f&) override {}
    void set_normal(OpenMesh::VertexHandle, const Vec3d&) override {}
    void set_color(OpenMesh::VertexHandle, const Vec3uc&) override {}
    void set_color(OpenMesh::VertexHandle, const Vec4uc&) override {}
    void set_color(OpenMesh::VertexHandle, const Vec3f&) override {}
    void set_color(OpenMesh::VertexHandle, const Vec4f&) override {}
    void set_texcoord(OpenMesh::VertexHandle, const Vec2f&) override {}
    void set_status(OpenMesh::VertexHandle, const OpenMesh::Attributes::StatusInfo&) override {}
    void set_next(OpenMesh::HalfedgeHandle, OpenMesh::HalfedgeHandle) override {}
    void set_face(OpenMesh::HalfedgeHandle, OpenMesh::FaceHandle) override {}
    void request_face_texcoords2D() override {}
    void set_texcoord(OpenMesh::HalfedgeHandle, const Vec2f&) override {}
    void set_texcoord(OpenMesh::VertexHandle, const Vec3f&) override {}
    void set_texcoord(OpenMesh::HalfedgeHandle, const Vec3f&) override {}
    void set_status(OpenMesh::HalfedgeHandle, const OpenMesh::Attributes::StatusInfo&) override {}
    void set_color(OpenMesh::EdgeHandle, const Vec3uc&) override {}
    void set_color(OpenMesh::EdgeHandle, const Vec4uc&) override {}
    void set_color(OpenMesh::EdgeHandle, const Vec3f&) override {}
    void set_color(OpenMesh::EdgeHandle, const Vec4f&) override {}
    void set_status(OpenMesh::EdgeHandle, const OpenMesh::Attributes::StatusInfo&) override {}
    void set_normal(OpenMesh::FaceHandle, const Vec3f&) override {}
    void set_normal(OpenMesh::FaceHandle, const Vec3d&) override {}
    void set_color(OpenMesh::FaceHandle, const Vec3uc&) override {}
    void set_color(OpenMesh::FaceHandle, const Vec4uc&) override {}
    void set_color(OpenMesh::FaceHandle, const Vec3f&) override {}
    void set_color(OpenMesh::FaceHandle, const Vec4f&) override {}
    void set_status(OpenMesh::FaceHandle, const OpenMesh::Attributes::StatusInfo&) override {}
    void add_texture_information(int, std::string) override {}

    /// The faces the reader passed on, and those of them left out: fewer
    /// than three corners, or a corner naming a vertex the file does not have.
    uint64_t offered_faces() const { return m_offered_faces; }
    uint64_t dropped_faces() const { return m_dropped_faces; }

private:
    void count_element();

    quill::TriMesh& m_target;
    bool m_zip;
    uint64_t m_limit;
    uint64_t m_added = 0;
    uint64_t m_offered_faces = 0, m_dropped_faces = 0;
    std::unique_ptr<NonManifoldMesh> m_store;
};

}  // namespace quillfab
