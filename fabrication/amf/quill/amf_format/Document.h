#pragma once
// The AMF document model: a document holds objects (each with a mesh of shared
// vertices and volumes of triangles), the material and texture tables,
// constellations that place objects and other constellations, and metadata.
// All classes are structs with public fields: the reader, the writer and the
// callers that build documents read and write them directly.
//
// Ids: objects and constellations share one id space; materials and textures
// have their own. Ids this library chooses are the smallest free integer from
// 1 up; elements read without an id get -1, -2, ... (next_anonymous_id).
//
// Reference counts are plain integers: a document, its tables and the meshes
// attached to them belong to one thread at a time.

#include "quill/Array.h"
#include "quill/Frame.h"
#include "quill/Object.h"
#include "quill/Ref.h"
#include "quill/Tuple.h"
#include "quill/Vector.h"
#include "quill/amf_format/Color.h"
#include "quill/amf_format/Material.h"
#include "quill/amf_format/Metadata.h"
#include "quill/amf_format/Texture.h"

#include "quill/OpenMeshPrelude.h"
#include <OpenMesh/Core/Mesh/Handles.hh>
#include <boost/unordered_map.hpp>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace quill {

class TriMesh;

/// An exact position -> the AMF vertex at it, while meshes are added to one
/// object.
using AMFPositionMap = boost::unordered_map<std::array<double, 3>, int>;

/// A curved edge: unit tangents at its two ends.
struct AMFEdge
{
    int v1 = 0;
    int v2 = 0;
    Vector<double, 3> t1;
    Vector<double, 3> t2;
};

/// The vertices of an AMF mesh; a vertex is its index into `positions`.
struct AMFVertices
{
    Array<Vector<double, 3>> positions;
    boost::unordered_map<int, Vector<double, 3>> normals;
    /// Constant RGBA colours in 0..1.
    boost::unordered_map<int, Vector<double, 4>> fixed_colors;
    /// Colours with at least one formula channel.
    boost::unordered_map<int, AMFColor> colors;
    boost::unordered_map<int, std::vector<AMFMetadata>> metadata;
    std::vector<AMFEdge> edges;

    /// Adds vertex `vertex` to the mesh (an index `positions` lacks fails the
    /// precondition "positions.valid(vertex)") with, where the mesh has vertex
    /// colours, the vertex's own colour composited over the volume's over the
    /// object's, evaluated at its position.
    OpenMesh::VertexHandle add_vertex(TriMesh& mesh, int vertex, const AMFTextures& textures,
                                      const std::optional<AMFColor>& objectColor,
                                      const std::optional<AMFColor>& volumeColor) const;
};

/// Texture ids of a triangle's four channels and its corners' coordinates.
struct AMFTexmap
{
    std::optional<int> rtexid, gtexid, btexid, atexid;
    Vector<double, 3> utex, vtex, wtex;
};

class AMFVolume : public Object
{
public:
    QUILL_DECLARE_TYPE(AMFVolume);

    explicit AMFVolume(std::optional<int> materialid = std::nullopt);

    std::optional<int> materialid;
    std::optional<AMFColor> color;
    Array<Vector<int, 3>> triangles;
    boost::unordered_map<int, Vector<double, 4>> fixed_colors;
    boost::unordered_map<int, AMFColor> colors;
    boost::unordered_map<int, AMFTexmap> texmaps;
    std::vector<AMFMetadata> metadata;

    /// Adds triangle `triangle` over the mesh vertices of `handles` (AMF vertex
    /// index -> mesh vertex) with its colour at its centroid. A corner without
    /// a mesh vertex throws quill::KeyError "Triangle referencing invalid
    /// vertex"; a face the mesh refuses, std::runtime_error "Could not add
    /// triangle.".
    OpenMesh::FaceHandle add_triangle(TriMesh& mesh, int triangle,
                                      const boost::unordered_map<int, OpenMesh::VertexHandle>& handles,
                                      const AMFTextures& textures) const;
};

class AMFMesh : public Object
{
public:
    QUILL_DECLARE_TYPE(AMFMesh);

    AMFMesh() = default;

    /// Appends the mesh as a new volume: its vertices (those not deleted or
    /// hidden) join the object's vertices, one AMF vertex per exact position,
    /// with their colours; its faces become the volume's triangles, with
    /// theirs. Returns the new volume (without a material).
    Ref<AMFVolume> add_mesh(const TriMesh& mesh, AMFPositionMap& positions);

    /// The outer surface of all volumes: every triangle but those inside the
    /// object (faces two volumes share, parts enclosed by another volume),
    /// refined over `levels` curved-triangle levels. Progress lines go to
    /// standard output.
    Ref<TriMesh> outer_mesh_geometry(int levels, const AMFTextures& textures,
                                     const std::optional<AMFColor>& objectColor) const;

    AMFVertices vertices;
    std::vector<Ref<AMFVolume>> volumes;
};

class AMFObject : public Object
{
public:
    QUILL_DECLARE_TYPE(AMFObject);

    explicit AMFObject(int id);

    int id;
    std::optional<AMFColor> color;
    Ptr<AMFMesh> mesh;
    std::vector<AMFMetadata> metadata;
};

/// One placement of an object or of another constellation.
struct AMFInstance
{
    AMFInstance(int objectid, const Frame<Vector<double, 3>>& frame);

    int objectid;
    Frame<Vector<double, 3>> frame;
};

struct AMFConstellation
{
    explicit AMFConstellation(int id);
    ~AMFConstellation();

    int id;
    std::vector<AMFInstance> instances;
};

class AMF : public Object
{
public:
    QUILL_DECLARE_TYPE(AMF);

    /// An empty document with empty material and texture tables.
    AMF();

    /// Per volume, the metadata of the volume.
    using VolumeMetadata = std::vector<std::vector<AMFMetadata>>;

    /// The id of every object and constellation, each once, in no set order.
    std::vector<int> all_ids() const;
    /// The smallest id from 1 up that no object or constellation has.
    int get_next_id() const;
    /// The smallest material id from 1 up that the material table lacks.
    int next_material_id() const;
    /// The largest texture id, or 0 for no texture (or only negative ids): the
    /// offset under which another document's textures are copied in.
    int texture_id_offset() const;
    /// all_ids() less every id that an instance of a constellation names: the
    /// objects and constellations nothing places. No set order.
    std::vector<int> root_ids() const;

    /// Meshes out of the document, each refined over `levels` curved-triangle
    /// levels, with vertex and face colours. Per object: one mesh per volume
    /// (with the mesh properties "material" and "metadata").
    boost::unordered_map<int, std::vector<Ref<TriMesh>>> volume_meshes(int levels) const;
    /// Per object: the mesh of its outer surface.
    boost::unordered_map<int, Ref<TriMesh>> outer_object_meshes(int levels) const;
    /// Per object or constellation nothing places: its outer surfaces merged
    /// into one mesh, and its volume meshes, constellations resolved into
    /// placed copies.
    std::vector<Tuple<Ref<TriMesh>, std::vector<Ref<TriMesh>>>> constellation_meshes(int levels) const;

    std::string unit;
    std::string version;
    std::vector<Ref<AMFObject>> objects;
    Ref<AMFMaterials> materials;
    Ref<AMFTextures> textures;
    std::vector<AMFConstellation> constellations;
    std::vector<AMFMetadata> metadata;
    int next_anonymous_id = -1;

protected:
    /// A document of meshes: per object a list of volume meshes and per volume
    /// its metadata. The volumes of an object share vertices by position;
    /// their instance materials (mesh property "material") are copied in with
    /// the materials and textures they use; volumes placed by a transformation
    /// become one object per distinct placement and a constellation that puts
    /// them in place. Progress lines go to standard output.
    AMF(const std::vector<std::vector<Ref<TriMesh>>>& volumes, const std::vector<VolumeMetadata>& volume_metadata);

    template <class U, class... A>
    friend Ref<U> make_ref(A&&... args);

private:
    using MaterialMap = boost::unordered_map<const AMFMaterial*, int>;
    using TextureMap = boost::unordered_map<const AMFTexture*, int>;

    int add_object(const std::vector<Ref<TriMesh>>& volumes, MaterialMap& materialMap, TextureMap& textureMap,
                   const VolumeMetadata& metadata);
    void add_material(const AMFMaterial& source, const AMFMaterials& instance_material_map, MaterialMap& materialMap,
                      int offset);
    int add_textures(const AMFTextures& table);
};

}  // namespace quill
