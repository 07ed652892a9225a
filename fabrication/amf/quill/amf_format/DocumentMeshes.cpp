// Triangle meshes out of AMF documents: per volume, per object's outer
// surface, and per top-level object or constellation with constellations
// resolved into placed copies.

#include "quill/amf_format/CurvedTriangles.h"
#include "quill/amf_format/Document.h"

#include "quill/TriMesh.h"
#include "quill/Debug.h"
#include "quill/Error.h"
#include "quill/Format.h"

#include "fab/basics/abb_tree.h"
#include "fab/mesh/mesh_utils.h"

#include "quill/OpenMeshPrelude.h"
#include <OpenMesh/Core/Utils/Property.hh>
#include <boost/random/mersenne_twister.hpp>

#include <algorithm>
#include <array>
#include <iostream>
#include <stdexcept>

namespace quill {

namespace {

using Vec3 = Vector<double, 3>;
using Vec4 = Vector<double, 4>;
using VH = OpenMesh::VertexHandle;
using FH = OpenMesh::FaceHandle;
using HandleMap = boost::unordered_map<int, VH>;
using MaterialProperty = OpenMesh::MPropHandleT<Ptr<AMFInstanceMaterial>>;
using MetadataProperty = OpenMesh::MPropHandleT<std::vector<AMFMetadata>>;

// Stands for "no colour given" in the functions below, so a missing layer can still be passed to
// the blend as an ordinary value.
const Vec4 transparent(0.0, 0.0, 0.0, 0.0);

Vec3 position(const TriMesh& mesh, VH v)
{
    const TriMesh::Point& p = mesh.point(v);
    return Vec3(p[0], p[1], p[2]);
}

Vec4 color_at(const std::optional<AMFColor>& color, const Vec3& p, const AMFTextures& textures)
{
    return color ? color->evaluate(p, textures) : transparent;
}

/// The curve tangents of an AMF mesh's edges: (v1, v2) -> c t1 and
/// (v2, v1) -> -c t2, c the edge's length.
amf::AMFTangentMap edge_tangents(const AMFVertices& vertices)
{
    // Both directions of an edge get an entry, each pointing away from the vertex named first. For
    // v1 at (0,0,0), v2 at (2,0,0) and t1 = t2 = (1,0,0), c is 2, (v1, v2) gets (2,0,0) and (v2,
    // v1) gets (-2,0,0).
    amf::AMFTangentMap tangents;
    for (const AMFEdge& e : vertices.edges) {
        // The indices come from the document, so they are checked before they reach the positions
        // below. An edge with a bad index, or one from a vertex to itself, is left out and its
        // triangle side simply has no tangent here.
        if (e.v1 == e.v2 || e.v1 < 0 || e.v2 < 0 || e.v1 >= vertices.positions.size() ||
            e.v2 >= vertices.positions.size()) {
            continue;
        }
        const double c = (vertices.positions[e.v2] - vertices.positions[e.v1]).length();
        tangents[{e.v1, e.v2}] = e.t1 * c;
        tangents[{e.v2, e.v1}] = e.t2 * -c;
    }
    return tangents;
}

amf::AMFNormalMap normals_of(const AMFVertices& vertices)
{
    return amf::AMFNormalMap(vertices.normals.begin(), vertices.normals.end());
}

Ref<TriMesh> coloured_mesh()
{
    // The colour storage must be requested before anything is added: AMFVertices::add_vertex skips
    // its colour work on a mesh without vertex colours, and AMFVolume::add_triangle sets a face
    // colour without asking.
    const Ref<TriMesh> mesh = make_ref<TriMesh>();
    mesh->request_vertex_colors();
    mesh->request_face_colors();
    return mesh;
}

template <class T>
void set_mesh_property(TriMesh& mesh, const char* name, const T& value)
{
    OpenMesh::MPropHandleT<T> handle;
    // A property already there under this name is reused, so setting it twice replaces the value
    // instead of adding a second property that a lookup by name could miss.
    if (!mesh.get_property_handle(handle, name)) {
        mesh.add_property(handle, name);
    }
    mesh.property(handle) = value;
}

/// The volume meshes of one object.
void add_volume_meshes(const AMFObject& object, const AMFMaterials& materialsRef, const Ref<AMFMaterials>& materials,
                       const Ref<AMFTextures>& textures, int levels, std::vector<Ref<TriMesh>>& out)
{
    const AMFMesh& amf = *object.mesh;
    const amf::AMFTangentMap tangents = edge_tangents(amf.vertices);
    const amf::AMFNormalMap normals = normals_of(amf.vertices);
    for (const Ref<AMFVolume>& volume : amf.volumes) {
        const Ref<TriMesh> mesh = coloured_mesh();
        out.push_back(mesh);
        // Every vertex of the object goes into every volume's mesh, because triangles and tangents
        // use the object's numbering. The unused ones are removed at the end.
        HandleMap handles;
        for (int i = 0; i < amf.vertices.positions.size(); ++i) {
            handles[i] = amf.vertices.add_vertex(*mesh, i, *textures, object.color, volume->color);
        }
        for (int t = 0; t < volume->triangles.size(); ++t) {
            volume->add_triangle(*mesh, t, handles, *textures);
        }
        // Subdivision has to run before the clean-up below: `handles` maps AMF indices to mesh
        // handles, and garbage collection renumbers the vertices, after which the map would point
        // at the wrong ones.
        amf::subdivide_curved_triangles(*mesh, handles, normals, tangents, levels);
        if (volume->materialid) {
            // The id is looked up before the instance is made, so a volume that names an unknown
            // material ends in a KeyError here and not later, when a colour is wanted. The
            // instance holds references to the document's material and texture tables, not copies
            // made for each volume.
            if (materialsRef.count(*volume->materialid) == 0) {
                throw KeyError(format_helper("Could not find material '%d'.", *volume->materialid));
            }
            set_mesh_property(*mesh, "material",
                              Ptr<AMFInstanceMaterial>(
                                  make_ref<AMFInstanceMaterial>(*volume->materialid, materials, textures)));
        }
        if (!volume->metadata.empty()) {
            set_mesh_property(*mesh, "metadata", volume->metadata);
        }
        // Keep only this volume's vertices, in their order.
        for (const auto v : mesh->vertices()) {
            // Deleting marks the vertex and leaves the numbering alone, so the loop can go on. The
            // storage is compacted once, after the loop.
            if (mesh->is_isolated(v)) {
                mesh->delete_vertex(v, false);
            }
        }
        mesh->garbage_collection();
    }
}

// ---- The outer surface ----------------------------------------------------

struct GatheredFace
{
    std::array<int, 3> corners;  // AMF vertex indices
    int volume;
    int triangle;
};

// Faces start undecided. Those with a repeated vertex triple become inside at once, and the ray
// tests and the spreading settle the others before the mesh is built.
enum class Side : char { undecided, inside, outside };

uint64_t edge_key(int a, int b)
{
    // Ordering the ends gives both directions of an edge one key, so two faces that run along it
    // in opposite senses meet in one list. Edge (5, 2) becomes (2, 5), with 2 in the high half and
    // 5 in the low half: 8589934597.
    if (a > b) {
        std::swap(a, b);
    }
    return (uint64_t(uint32_t(a)) << 32) | uint32_t(b);
}

Vec3 normalised_or_x(const Vec3& v)
{
    const double l = v.length();
    // A triangle without area has a zero cross product, and dividing by its length would give NaN.
    // The x axis is as good a direction as another there, and a length of zero, NaN or infinity
    // takes this way out.
    return l > 0 && std::isfinite(l) ? v / l : Vec3(1.0, 0.0, 0.0);
}

int shared_corners(const GatheredFace& a, const GatheredFace& b)
{
    int n = 0;
    // Two shared corners mean a common edge, three the same vertex triple: (1, 2, 3) and (3, 2, 7)
    // give 2. Indices are compared, not positions, so vertices at the same place with different
    // indices do not count as shared.
    for (const int i : a.corners) {
        n += std::count(b.corners.begin(), b.corners.end(), i) > 0;
    }
    return n;
}

// The signed count of the surfaces a ray from face f passes (0: f is seen
// from outside). A ray that grazes a triangle or meets two crossings at one
// spot of one seam is drawn again from a jittered direction and start; after
// `max_retries` draws the last ray's count is taken and the doubt reported.
int crossing_count(int f, const std::vector<GatheredFace>& faces, const std::vector<quillfab::triangle_t<3>>& geometry,
                   const quillfab::abb_tree_t<3, 2>& tree, double G)
{
    constexpr int max_retries = 64;
    // The seed is fixed, so a face gets the same sequence of rays on each call and the result for
    // a document is repeatable.
    boost::random::mt19937 random(0);
    const quillfab::triangle_t<3>& tri = geometry[f];
    const Vec3 a = tri.p0, b = tri.p1, c = tri.p2;
    Vec3 n = normalised_or_x((b - a).cross(c - a));
    // The first ray starts at the centroid, lifted slightly along the normal to come off the face
    // itself.
    Vec3 s = (a * 0.3333333333333333 + b * 0.3333333333333333 + c * 0.3333333333333333) + n * 1e-7;
    std::vector<quillfab::abb_tree_t<3, 2>::result_type> hits;
    for (int attempt = 0;; ++attempt) {
        hits.clear();
        // G is the diagonal of the box around all the triangles, so a ray of that length from the
        // face reaches past everything it could cross.
        tree.ray_intersection(s, s + n * G, hits);
        // Sorted by t, crossings at one spot stand next to each other, and the inner loop below
        // can stop at the first gap.
        std::sort(hits.begin(), hits.end(), [](const auto& x, const auto& y) { return x.t < y.t; });
        bool retry = false;
        for (size_t i = 0; i + 1 < hits.size() && !retry; ++i) {
            // The leaf id is the index in `geometry`, which is also the index in `faces`. The face
            // under test says nothing about what lies in front of it and is left out here and in
            // the count.
            if (hits[i].leaf->id == f) {
                continue;
            }
            if (hits[i].grazing) {
                retry = true;
                break;
            }
            for (size_t j = i + 1; j < hits.size(); ++j) {
                if (std::fabs(hits[j].t - hits[i].t) > 1e-10) {
                    break;
                }
                // Two neighbours crossed in the same sense at their common edge are one surface
                // met twice, which would put the count off by one. If one is entered and the other
                // left, the ray only touches a fold, and the two cancel in the sum.
                if (shared_corners(faces[hits[i].leaf->id], faces[hits[j].leaf->id]) >= 2 &&
                    hits[i].entering == hits[j].entering) {
                    retry = true;
                    break;
                }
            }
        }
        if (!retry || attempt == max_retries) {
            if (retry) {
                std::cout << "WARNING: outer test of face " << f << " still doubtful after " << max_retries
                          << " retries; its last ray counts" << std::endl;
            }
            // Each solid the ray passes right through adds -1 on entering and +1 on leaving, so a
            // face with a clear view outward ends at 0. A face buried in another volume meets only
            // that volume's far wall and ends at 1.
            int count = 0;
            for (const auto& hit : hits) {
                if (hit.leaf->id != f) {
                    count += hit.entering ? -1 : 1;
                }
            }
            return count;
        }
        n = normalised_or_x(quillfab::jitter_position<3>(n, 0.2, random));
        const Vec3 w = quillfab::jitter_position<3>(Vec3(1.0 / 3, 1.0 / 3, 1.0 / 3), 0.2, random);
        // The three weights add up to one, which keeps the new start in the plane of the face.
        s = a * w[0] + b * w[1] + c * (1 - w[0] - w[1]);
    }
}

}  // namespace

VH AMFVertices::add_vertex(TriMesh& mesh, int vertex, const AMFTextures& textures,
                           const std::optional<AMFColor>& objectColor, const std::optional<AMFColor>& volumeColor) const
{
    // Callers must pass an index within the positions. AMFMesh::outer_mesh_geometry checks its
    // triangles for this beforehand, and add_volume_meshes counts through the positions
    // themselves.
    QUILL_ASSERT("quill::AMFVertices::add_vertex", positions.valid(vertex));
    const Vec3 p = positions[vertex];
    const VH v = mesh.add_vertex(TriMesh::Point(p[0], p[1], p[2]));
    if (!mesh.has_vertex_colors()) {
        return v;
    }
    // Three layers are blended in this order: the object's colour, the volume's, then the vertex's
    // own. The formulas are evaluated at the position stored in the document, before any
    // constellation moves the mesh.
    const Vec4 c1 = color_at(objectColor, p, textures);
    const Vec4 c2 = color_at(volumeColor, p, textures);
    Vec4 c3 = transparent;
    const auto fixed = fixed_colors.find(vertex);
    // A fixed colour takes precedence over a formula for the same vertex. With neither, the layer
    // stays transparent.
    if (fixed != fixed_colors.end()) {
        c3 = fixed->second;
    } else {
        const auto formula = colors.find(vertex);
        if (formula != colors.end()) {
            c3 = formula->second.evaluate(p, textures);
        }
    }
    mesh.set_color(v, AMFColor::to_color(AMFColor::blend(AMFColor::blend(c1, c2), c3)));
    return v;
}

FH AMFVolume::add_triangle(TriMesh& mesh, int triangle, const boost::unordered_map<int, VH>& handles,
                           const AMFTextures& textures) const
{
    // The corners are AMF indices, and `handles` turns them into vertices of this particular mesh.
    // The vertices must therefore have been added first, and the map must belong to the same mesh.
    const Vector<int, 3>& corners = triangles[triangle];
    VH v[3];
    for (int k = 0; k < 3; ++k) {
        const auto found = handles.find(corners[k]);
        if (found == handles.end()) {
            throw KeyError("Triangle referencing invalid vertex");
        }
        v[k] = found->second;
    }
    const FH f = mesh.add_face(v[0], v[1], v[2]);
    // A face the mesh refuses ends in an exception, so no caller goes on with a hole in its
    // surface.
    if (!f.is_valid()) {
        throw std::runtime_error("Could not add triangle.");
    }
    // A colour formula needs one point to be evaluated at, and for a face that is the centroid.
    // Object and volume colours are not mixed in here; they reach the mesh through its vertices.
    const Vec3 centroid = (position(mesh, v[0]) + position(mesh, v[1]) + position(mesh, v[2])) * 0.3333333333333333;
    Vec4 c = transparent;
    const auto fixed = fixed_colors.find(triangle);
    if (fixed != fixed_colors.end()) {
        c = fixed->second;
    } else {
        const auto formula = colors.find(triangle);
        if (formula != colors.end()) {
            c = formula->second.evaluate(centroid, textures);
        }
    }
    mesh.set_color(f, AMFColor::to_color(c));
    return f;
}

Ref<TriMesh> AMFMesh::outer_mesh_geometry(int levels, const AMFTextures& textures,
                                          const std::optional<AMFColor>& objectColor) const
{
    // 1. Every triangle of every volume, with its geometry, in a tree.
    std::vector<GatheredFace> faces;
    // Runs parallel to `faces`: entry f of both describes the same triangle. The tree reports hits
    // by this index, so the two must be filled together.
    std::vector<quillfab::triangle_t<3>> geometry;
    for (size_t v = 0; v < volumes.size(); ++v) {
        const AMFVolume& volume = *volumes[v];
        for (int t = 0; t < volume.triangles.size(); ++t) {
            const Vector<int, 3>& c = volume.triangles[t];
            for (int k = 0; k < 3; ++k) {
                // The indices are checked here because the positions are read directly below,
                // before AMFVolume::add_triangle could notice a bad one.
                if (!vertices.positions.valid(c[k])) {
                    throw KeyError("Triangle referencing invalid vertex");  // a damaged file
                }
            }
            faces.push_back({{c[0], c[1], c[2]}, static_cast<int>(v), t});
            geometry.push_back({vertices.positions[c[0]], vertices.positions[c[1]], vertices.positions[c[2]]});
        }
    }
    const quillfab::abb_tree_t<3, 2> tree(geometry);
    std::cout << "computing outer geometry for " << faces.size() << " total faces." << std::endl;

    // 2. Edges and vertex triples.
    boost::unordered_map<uint64_t, std::vector<int>> edgeFaces;
    boost::unordered_map<std::array<int, 3>, int> triples;  // -1: shared by two faces
    for (size_t f = 0; f < faces.size(); ++f) {
        const auto& c = faces[f].corners;
        for (int k = 0; k < 3; ++k) {
            // All volumes index one vertex table, so the list of an edge gathers faces across
            // volumes. Two entries are an ordinary surface, more are a seam where volumes meet.
            edgeFaces[edge_key(c[k], c[(k + 1) % 3])].push_back(static_cast<int>(f));
        }
        std::array<int, 3> sorted = c;
        // Sorting makes the triple independent of winding. Two volumes that touch see their common
        // wall from opposite sides, as (4, 7, 9) and (4, 9, 7), and both give the same key. A
        // third face with that key leaves the mark at -1.
        std::sort(sorted.begin(), sorted.end());
        const auto inserted = triples.emplace(sorted, static_cast<int>(f));
        if (!inserted.second) {
            inserted.first->second = -1;
        }
    }

    // 3. Faces that two volumes share (or a repeated triangle) are inside.
    std::vector<Side> side(faces.size(), Side::undecided);
    std::vector<int> work;
    for (size_t f = 0; f < faces.size(); ++f) {
        std::array<int, 3> sorted = faces[f].corners;
        std::sort(sorted.begin(), sorted.end());
        if (triples.at(sorted) == -1) {
            side[f] = Side::inside;
        } else {
            work.push_back(static_cast<int>(f));
        }
    }
    std::cout << "after obvious ones, " << work.size() << " faces still not clearly inside or outside" << std::endl;

    // 4. Ray tests; a face seen from outside spreads outside over its
    //    surface, up to seams of three or more faces.
    const double G = tree.root != nullptr ? (tree.box().max - tree.box().min).length() : 0.0;
    while (!work.empty()) {
        const int f = work.back();
        work.pop_back();
        if (crossing_count(f, faces, geometry, tree, G) != 0) {
            // An inside result is not spread to the neighbours; each of them gets its own ray.
            side[f] = Side::inside;
            continue;
        }
        std::vector<int> spread{f};
        while (!spread.empty()) {
            const int g = spread.back();
            spread.pop_back();
            // A face is marked when it is taken off the stack, so it can wait there more than
            // once. The walk still ends, since faces already outside are not pushed again.
            side[g] = Side::outside;
            const auto& c = faces[g].corners;
            for (int k = 0; k < 3; ++k) {
                const std::vector<int>& around = edgeFaces.at(edge_key(c[k], c[(k + 1) % 3]));
                // At a seam the surface can continue into the interior, for instance along a wall
                // between two volumes, so being outside says nothing about the faces beyond it.
                // Those are left to their own rays.
                if (around.size() > 2) {
                    continue;
                }
                for (const int h : around) {
                    if (side[h] != Side::outside) {
                        spread.push_back(h);
                    }
                }
            }
        }
    }

    // 5. The faces not inside, with their colours.
    const Ref<TriMesh> mesh = coloured_mesh();
    HandleMap handles;
    for (size_t f = 0; f < faces.size(); ++f) {
        if (side[f] == Side::inside) {
            continue;
        }
        const AMFVolume& volume = *volumes[faces[f].volume];
        for (const int i : faces[f].corners) {
            // Each AMF vertex is added once, which keeps the surface connected across volumes. A
            // vertex used by several volumes takes its volume colour from the first face listed
            // that is not inside.
            if (handles.count(i) == 0) {
                handles[i] = vertices.add_vertex(*mesh, i, textures, objectColor, volume.color);
            }
        }
        const FH fh = volume.add_triangle(*mesh, faces[f].triangle, handles, textures);
        QUILL_ASSERT("quill::AMFMesh::outer_mesh_geometry", fh.is_valid());
    }

    // 6. Curved triangles.
    amf::subdivide_curved_triangles(*mesh, handles, normals_of(vertices), edge_tangents(vertices), levels);
    return mesh;
}

boost::unordered_map<int, std::vector<Ref<TriMesh>>> AMF::volume_meshes(int levels) const
{
    boost::unordered_map<int, std::vector<Ref<TriMesh>>> out;
    for (const Ref<AMFObject>& object : objects) {
        QUILL_ASSERT("quill::AMF::volume_meshes", object->mesh);  // "self" of the empty mesh
        std::vector<Ref<TriMesh>> meshes;
        add_volume_meshes(*object, *materials, materials, textures, levels, meshes);
        // Objects are keyed by id, and emplace does not overwrite: if two objects had the same id,
        // the meshes of the first would stay.
        out.emplace(object->id, std::move(meshes));
    }
    return out;
}

boost::unordered_map<int, Ref<TriMesh>> AMF::outer_object_meshes(int levels) const
{
    boost::unordered_map<int, Ref<TriMesh>> out;
    for (const Ref<AMFObject>& object : objects) {
        const AMFMesh& mesh = *object->mesh;
        out.emplace(object->id, mesh.outer_mesh_geometry(levels, *textures, object->color));
    }
    return out;
}

namespace {

using MeshLists = boost::unordered_map<int, std::vector<Ref<TriMesh>>>;

bool is_identity(const Frame<Vec3>& frame)
{
    // A quaternion and its negative are the same rotation, so s = 1 and s = -1 both count. The
    // comparison is exact; a frame that is off by rounding is treated as a real move and costs a
    // copy.
    const Rotation& r = frame.r;
    const bool still = frame.t == Vec3(0.0, 0.0, 0.0);
    return still && ((r.s == 1 && r.x == 0 && r.y == 0 && r.z == 0) || (r.s == -1 && r.x == 0 && r.y == 0 && r.z == 0));
}

// The meshes of an instance: the same meshes for the identity, else copies
// moved by the frame. A copy's instance material is moved with it, so that it
// colours each point of the copy as the original coloured the point it came
// from: with the copy's points x' = r x + t, its frame becomes rotation
// (rotation times conjugate of r) and translation (r applied to its
// translation, minus t).
std::vector<Ref<TriMesh>> transformed(const std::vector<Ref<TriMesh>>& meshes, const Frame<Vec3>& frame)
{
    // The result shares its meshes with the input here, so a mesh placed by several identity
    // instances is one object in several lists, and changing it through one changes it in all of
    // them.
    if (is_identity(frame)) {
        return meshes;
    }
    std::vector<Ref<TriMesh>> out;
    for (const Ref<TriMesh>& source : meshes) {
        const Ref<TriMesh> copy = source->copy();
        for (const auto v : copy->vertices()) {
            const Vec3 moved = frame * position(*copy, v);
            copy->set_point(v, TriMesh::Point(moved[0], moved[1], moved[2]));
        }
        MaterialProperty material;
        if (source->get_property_handle(material, "material")) {
            const Ptr<AMFInstanceMaterial>& held = source->property(material);
            const AMFInstanceMaterial& original = *held;  // "self": the property holds one
            // The instance is duplicated before it is changed, because the source mesh still holds
            // the original and may be placed again by another instance.
            const Ref<AMFInstanceMaterial> moved = make_ref<AMFInstanceMaterial>(original);
            // AMF::add_object looks at a material's frame only when this flag is set, so without
            // it the placement would be lost on saving.
            moved->transformed = true;
            moved->frame.t = frame.r * original.frame.t - frame.t;
            moved->frame.r = original.frame.r * frame.r.conjugate();
            set_mesh_property(*copy, "material", Ptr<AMFInstanceMaterial>(moved));
        }
        MetadataProperty metadata;
        if (source->get_property_handle(metadata, "metadata")) {
            set_mesh_property(*copy, "metadata", source->property(metadata));
        }
        out.push_back(copy);
    }
    return out;
}

void resolve_constellations(const std::vector<AMFConstellation>& constellations, MeshLists& lists)
{
    // Each pass places the constellations whose instances are all known, so they may be listed in
    // any order. If 10 refers to 11 and 11 to object 1, the first pass skips 10 and places 11, and
    // the second places 10. A constellation without instances is ready at once and gets an empty
    // list.
    for (;;) {
        bool progress = false;
        bool complete = true;
        for (const AMFConstellation& c : constellations) {
            // Already placed in an earlier pass. An id that an object has taken is skipped as
            // well, and the object's meshes stay under it.
            if (lists.count(c.id) != 0) {
                continue;
            }
            const bool ready = std::all_of(c.instances.begin(), c.instances.end(),
                                           [&](const AMFInstance& i) { return lists.count(i.objectid) != 0; });
            if (!ready) {
                complete = false;
                continue;
            }
            std::vector<Ref<TriMesh>> placed;
            for (const AMFInstance& instance : c.instances) {
                const std::vector<Ref<TriMesh>> moved = transformed(lists.at(instance.objectid), instance.frame);
                placed.insert(placed.end(), moved.begin(), moved.end());
            }
            lists.emplace(c.id, std::move(placed));
            progress = true;
        }
        if (complete) {
            return;
        }
        // A pass that places nothing would repeat forever. This happens when an instance names an
        // id that does not exist or when constellations refer to each other in a circle; both end
        // in the same error.
        if (!progress) {
            throw KeyError("Cannot instantiate all constellations, missing references.");
        }
    }
}

}  // namespace

std::vector<Tuple<Ref<TriMesh>, std::vector<Ref<TriMesh>>>> AMF::constellation_meshes(int levels) const
{
    MeshLists outer;
    for (const auto& entry : outer_object_meshes(levels)) {
        // Each outer surface is wrapped in a list of one, so that the same resolving code serves
        // outer surfaces and volume meshes.
        outer.emplace(entry.first, std::vector<Ref<TriMesh>>{entry.second});
    }
    resolve_constellations(constellations, outer);
    MeshLists volumes = volume_meshes(levels);
    resolve_constellations(constellations, volumes);
    const std::vector<int> roots = root_ids();
    std::vector<Tuple<Ref<TriMesh>, std::vector<Ref<TriMesh>>>> out;
    // Resolving adds constellations beside the objects they use, so the map also holds parts that
    // have already been placed. The filter by root ids keeps those from being returned a second
    // time. The order of the results is that of a hash map, not of the document.
    for (const auto& entry : outer) {
        if (std::find(roots.begin(), roots.end(), entry.first) == roots.end()) {
            continue;
        }
        const Ref<TriMesh> merged = make_ref<TriMesh>();
        // The instances' surfaces are put together as they are: inside and outside were decided
        // per object, so where placed objects overlap, the hidden faces remain.
        for (const Ref<TriMesh>& mesh : entry.second) {
            merged->add_mesh(*mesh);
        }
        const auto found = volumes.find(entry.first);
        out.emplace_back(merged, found != volumes.end() ? found->second : std::vector<Ref<TriMesh>>());
    }
    return out;
}

}  // namespace quill
