// The kernel's default-constructed vectors are uninitialised; GCC flags the
// copy made when a property grows.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "quill/TriMesh.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

template class OpenMesh::PropertyT<quill::OVec<double, 3>>;
template class OpenMesh::PropertyT<quill::OVec<unsigned char, 4>>;

namespace quill {

QUILL_DEFINE_TYPE(TriMesh, "quill::TriMesh");

namespace {

using TV = TriMesh::TV;

TV position(const TriMesh& mesh, OpenMesh::VertexHandle v)
{
    return to_vector(mesh.point(v));
}

// The (unnormalised) normal of a face, from its positions.
TV face_cross(const TriMesh& mesh, OpenMesh::FaceHandle f)
{
    const Triangle<TV> t = mesh.triangle(f);
    return (t.x1 - t.x0).cross(t.x2 - t.x0);
}

}  // namespace

// The base constructor has already added the per-element trait properties, so they can only be
// taken out afterwards.
TriMesh::TriMesh()
{
    remove_trait_data();
}

// A copy takes the other mesh's property lists, which hold no trait data.
TriMesh::TriMesh(const TriMesh& other) : Base(other), Object(other) {}

TriMesh::~TriMesh() = default;

TriMesh& TriMesh::operator=(const TriMesh& other)
{
    // Only the mesh part is assigned; the Object part of this instance stays as it was, unlike in
    // the copy constructor, which passes `other` to both bases.
    Base::operator=(other);
    return *this;
}

TriMesh& TriMesh::operator=(const Base& other)
{
    Base::operator=(other);
    // A plain base mesh may still carry the trait properties, and the assignment brings them
    // along, so they are stripped again.
    remove_trait_data();
    return *this;
}

void TriMesh::remove_trait_data()
{
    // Removing the properties loses nothing as long as the trait structs are empty; giving one a
    // member stops the build here.
    static_assert(std::is_empty<VertexData>::value && std::is_empty<HalfedgeData>::value &&
                      std::is_empty<EdgeData>::value && std::is_empty<FaceData>::value,
                  "the traits declare no per-element data");
    // The kernel adds these under its default names; no other property has
    // their types.
    DataVPropHandle v;
    // The lookup fails when the property is absent, so the function may run again on a mesh
    // already stripped.
    if (get_property_handle(v, "<vprop>")) remove_property(v);
    DataHPropHandle h;
    if (get_property_handle(h, "<hprop>")) remove_property(h);
    DataEPropHandle e;
    if (get_property_handle(e, "<eprop>")) remove_property(e);
    DataFPropHandle f;
    if (get_property_handle(f, "<fprop>")) remove_property(f);
}

// == Copies ======================================================================

Ref<TriMesh> TriMesh::copy() const
{
    return make_ref<TriMesh>(*this);
}

Ref<TriMesh> TriMesh::extract_faces(const std::vector<FaceHandle>& faces) const
{
    VertexMap vertex_map(16);
    vertex_map.max_load_factor(1.0f);
    return extract_faces(faces, vertex_map);
}

// Vertices are made when a face first names them, so their numbering follows the face list and
// vertices outside it are left behind: two triangles sharing an edge give four vertices, not six.
// On return vertex_map leads from old handles to new ones, its earlier contents gone. Positions
// are carried over, but not colours or normals.
Ref<TriMesh> TriMesh::extract_faces(const std::vector<FaceHandle>& faces, VertexMap& vertex_map) const
{
    Ref<TriMesh> result = make_ref<TriMesh>();
    vertex_map.clear();
    for (FaceHandle f : faces) {
        VertexHandle corners[3];
        HalfedgeHandle h = halfedge_handle(f);
        for (VertexHandle& corner : corners) {
            // Starting at the end of the face's halfedge puts old corner 1 first, as
            // vertex_handles(f) counts them; the turning sense is unchanged.
            const VertexHandle v = to_vertex_handle(h);
            auto it = vertex_map.find(v);
            if (it == vertex_map.end()) it = vertex_map.emplace(v, result->add_vertex(point(v))).first;
            corner = it->second;
            h = next_halfedge_handle(h);
        }
        result->add_face(corners[0], corners[1], corners[2]);
    }
    return result;
}

void TriMesh::add_mesh(const TriMesh& other)
{
    // Adding a mesh to itself goes through a copy, because the loops below would otherwise read
    // the very lists they are growing.
    if (&other == this) {
        const TriMesh same(other);
        add_mesh(same);
        return;
    }
    // An attribute is carried over only when both meshes have it; nothing is requested on this
    // mesh to match the other.
    const bool vertex_colors = has_vertex_colors() && other.has_vertex_colors();
    const bool vertex_normals = has_vertex_normals() && other.has_vertex_normals();
    const bool face_colors = has_face_colors() && other.has_face_colors();
    const bool face_normals = has_face_normals() && other.has_face_normals();

    // Indexed by the other mesh's vertex numbers, deleted ones included. If this mesh has 10
    // vertices and vertex 1 of the other's three is deleted, 0 becomes 10, 2 becomes 11 and slot 1
    // stays invalid. A live face does not name a deleted vertex, so that slot is not read.
    std::vector<VertexHandle> new_vertex(other.n_vertices());
    reserve(n_vertices() + other.n_vertices(), n_edges() + other.n_edges(), n_faces() + other.n_faces());
    for (VertexHandle v : other.all_vertices()) {
        if (other.status(v).deleted()) continue;
        const VertexHandle w = add_vertex(other.point(v));
        new_vertex[v.idx()] = w;
        if (vertex_colors) set_color(w, other.color(v));
        if (vertex_normals) set_normal(w, other.normal(v));
    }
    for (FaceHandle f : other.all_faces()) {
        if (other.status(f).deleted()) continue;
        const Vector<VertexHandle, 3> corners = other.vertex_handles(f);
        const FaceHandle g = add_face(new_vertex[corners[0].idx()], new_vertex[corners[1].idx()],
                                      new_vertex[corners[2].idx()]);
        // Fresh vertices take any face the other mesh could hold.
        QUILL_ASSERT("quill::TriMesh::add_mesh", g.is_valid());
        if (face_colors) set_color(g, other.color(f));
        if (face_normals) set_normal(g, other.normal(f));
    }
}

// == Handles and neighbourhoods ==================================================

Vector<TriMesh::VertexHandle, 3> TriMesh::vertex_handles(FaceHandle f) const
{
    // Corner 0 is where the face's halfedge starts. triangle() and elements() take their corner
    // order from here, so a change would also shift barycentric weights and index triples.
    const HalfedgeHandle h = halfedge_handle(f);
    const HalfedgeHandle n = next_halfedge_handle(h);
    return Vector<VertexHandle, 3>(from_vertex_handle(h), to_vertex_handle(h), to_vertex_handle(n));
}

Vector<TriMesh::VertexHandle, 2> TriMesh::vertex_handles(HalfedgeHandle h) const
{
    return Vector<VertexHandle, 2>(from_vertex_handle(h), to_vertex_handle(h));
}

Vector<TriMesh::VertexHandle, 2> TriMesh::vertex_handles(EdgeHandle e) const
{
    const HalfedgeHandle h = halfedge_handle(e, 0);
    return Vector<VertexHandle, 2>(from_vertex_handle(h), to_vertex_handle(h));
}

Vector<TriMesh::HalfedgeHandle, 2> TriMesh::halfedge_handles(EdgeHandle e) const
{
    return Vector<HalfedgeHandle, 2>(halfedge_handle(e, 0), halfedge_handle(e, 1));
}

Vector<TriMesh::FaceHandle, 2> TriMesh::face_handles(EdgeHandle e) const
{
    // On a border edge the side without a face gives an invalid handle, so callers must test both
    // entries.
    return Vector<FaceHandle, 2>(face_handle(halfedge_handle(e, 0)), face_handle(halfedge_handle(e, 1)));
}

TriMesh::EdgeHandle TriMesh::edge_handle(VertexHandle v, VertexHandle w) const
{
    if (!v.is_valid() || !w.is_valid()) return EdgeHandle();
    const HalfedgeHandle h = find_halfedge(v, w);
    return h.is_valid() ? edge_handle(h) : EdgeHandle();
}

TriMesh::EdgeHandle TriMesh::common_edge(FaceHandle f, FaceHandle g) const
{
    // Looks across each edge of f for g. An invalid g matches the missing face beyond a border
    // edge, so the first such edge of f is returned then.
    for (HalfedgeHandle h : fh_range(f))
        if (face_handle(opposite_halfedge_handle(h)) == g) return edge_handle(h);
    return EdgeHandle();
}

TriMesh::FaceHandle TriMesh::valid_face_handle(EdgeHandle e) const
{
    const FaceHandle f = face_handle(halfedge_handle(e, 0));
    return f.is_valid() ? f : face_handle(halfedge_handle(e, 1));
}

std::vector<TriMesh::VertexHandle> TriMesh::vertex_one_ring(VertexHandle v) const
{
    std::vector<VertexHandle> ring;
    for (HalfedgeHandle h : voh_range(v)) ring.push_back(to_vertex_handle(h));
    return ring;
}

// Tells whether merging the ends of the edge keeps the mesh manifold. It uses the tagged bit of
// the neighbouring vertices as scratch space, which is why it is not const: tags a caller has set
// around v0 and v1 do not survive it.
bool TriMesh::is_collapse_ok(HalfedgeHandle v0v1)
{
    if (status(edge_handle(v0v1)).deleted())
        return false;
    const HalfedgeHandle v1v0 = opposite_halfedge_handle(v0v1);
    const VertexHandle v0 = to_vertex_handle(v1v0);
    const VertexHandle v1 = to_vertex_handle(v0v1);
    if (status(v0).deleted() || status(v1).deleted())
        return false;

    // The face on each side of the edge must not have both of its other
    // edges on the border; its far corner is vl (left) or vr (right).
    const auto far_corner = [this](HalfedgeHandle h, VertexHandle& corner) {
        // A border side has no face to lose, so it passes and leaves its corner invalid.
        if (is_boundary(h))
            return true;
        const HalfedgeHandle h1 = next_halfedge_handle(h);
        const HalfedgeHandle h2 = next_halfedge_handle(h1);
        corner = to_vertex_handle(h1);
        // With both other edges on the border, the triangle would fold into an edge that has no
        // face on either side.
        return !(is_boundary(opposite_halfedge_handle(h1)) && is_boundary(opposite_halfedge_handle(h2)));
    };
    VertexHandle vl, vr;
    if (!far_corner(v0v1, vl) || !far_corner(v1v0, vr))
        return false;
    // Catches two faces with the same far corner, and also an edge without any face, where both
    // corners are still invalid.
    if (vl == vr)
        return false;

    // The two one-rings may share only vl and vr.
    for (const VertexHandle v : vv_range(v0))
        status(v).set_tagged(false);
    // Must follow the clearing pass: a neighbour of both ends is cleared first and then tagged, so
    // exactly the shared ones on v0's ring end up tagged, whatever the bits held before.
    for (const VertexHandle v : vv_range(v1))
        status(v).set_tagged(true);
    for (const VertexHandle v : vv_range(v0)) {
        // A further shared neighbour w has edges to both v0 and v1, which the collapse would lay
        // on top of each other without a triangle between them to vanish.
        if (status(v).tagged() && v != vl && v != vr)
            return false;
    }

    // An edge between two border vertices must itself be a border edge.
    return !(is_boundary(v0) && is_boundary(v1) && !is_boundary(v0v1) && !is_boundary(v1v0));
}

// == Geometry ====================================================================

Triangle<TV> TriMesh::triangle(FaceHandle f) const
{
    const Vector<VertexHandle, 3> v = vertex_handles(f);
    return Triangle<TV>(position(*this, v[0]), position(*this, v[1]), position(*this, v[2]));
}

Segment<TV> TriMesh::segment(HalfedgeHandle h) const
{
    return Segment<TV>(position(*this, from_vertex_handle(h)), position(*this, to_vertex_handle(h)));
}

double TriMesh::area(FaceHandle f) const
{
    return triangle(f).area();
}

double TriMesh::area() const
{
    double sum = 0;
    for (FaceHandle f : faces()) sum += area(f);
    return sum;
}

// Adds the signed volumes of the tetrahedra from the origin to each face. For the corner
// tetrahedron with unit legs only the slanted face counts: its triple product is 1, giving 1/6.
// The sum is independent of the origin only for a closed surface, and it is negative when the
// faces point inwards.
double TriMesh::volume() const
{
    double sum = 0;
    for (FaceHandle f : faces()) {
        const Triangle<TV> t = triangle(f);
        sum += t.x0.dot(t.x1.cross(t.x2));
    }
    return sum / 6;
}

TV TriMesh::centroid() const
{
    TV weighted;
    double total = 0;
    for (FaceHandle f : faces()) {
        const Triangle<TV> t = triangle(f);
        const double a = t.area();
        // Each face counts by its area at its own centre: areas 1 and 3 with centres at x = 0 and
        // x = 4 give x = 12 / 4 = 3.
        weighted += (a / 3) * (t.x0 + t.x1 + t.x2);
        total += a;
    }
    if (total > 0) return weighted / total;

    // Without any area, as for a bare point cloud or collapsed faces, the plain mean of the live
    // vertices stands in.
    TV sum;
    int count = 0;
    for (VertexHandle v : vertices()) {
        sum += position(*this, v);
        ++count;
    }
    return count ? sum / double(count) : sum;
}

Box<TV> TriMesh::bounding_box() const
{
    Box<TV> box;
    for (VertexHandle v : vertices()) {
        const OVec<double, 3>& p = point(v);
        for (int i = 0; i < 3; ++i) {
            box.min[i] = std::min(box.min[i], p[i]);
            box.max[i] = std::max(box.max[i], p[i]);
        }
    }
    return box;
}

double TriMesh::mean_edge_length() const
{
    double sum = 0;
    size_t count = 0;
    for (EdgeHandle e : edges()) {
        sum += segment(halfedge_handle(e, 0)).length();
        ++count;
    }
    return count ? sum / double(count) : 0;
}

// The angle is the one at the end of h, between h and the halfedge after it. A side of zero length
// counts as angle 0, cosine 1, and the clamp keeps rounding from leaving the range acos accepts.
double TriMesh::cos_sector_angle(HalfedgeHandle h) const
{
    const TV p = position(*this, to_vertex_handle(h));
    const TV a = position(*this, from_vertex_handle(h)) - p;
    const TV b = position(*this, to_vertex_handle(next_halfedge_handle(h))) - p;
    const double lengths = a.length() * b.length();
    if (!(lengths > 0)) return 1;
    return std::max(-1.0, std::min(1.0, a.dot(b) / lengths));
}

double TriMesh::cos_dihedral_angle(HalfedgeHandle h) const
{
    const FaceHandle f = face_handle(h);
    const FaceHandle g = face_handle(opposite_halfedge_handle(h));
    // A border edge counts as flat. Otherwise the cosine is that of the angle between the face
    // normals: 1 for coplanar faces, 0 at a cube's edge, -1 for a face folded back onto its
    // neighbour.
    if (!f.is_valid() || !g.is_valid()) return 1;
    const TV n = face_cross(*this, f);
    const TV m = face_cross(*this, g);
    const double lengths = n.length() * m.length();
    if (!(lengths > 0)) return 1;
    return std::max(-1.0, std::min(1.0, n.dot(m) / lengths));
}

double TriMesh::dihedral_angle(EdgeHandle e) const
{
    // Either halfedge would do: taking the other one swaps the normals and reverses the direction,
    // and the two sign changes cancel. A cube's edge with outward faces gives +pi/2, the same edge
    // seen from inside a cavity -pi/2.
    const HalfedgeHandle h = halfedge_handle(e, 0);
    const FaceHandle f = face_handle(h);
    const FaceHandle g = face_handle(opposite_halfedge_handle(h));
    if (!f.is_valid() || !g.is_valid()) return 0;
    const TV n = face_cross(*this, f);
    const TV m = face_cross(*this, g);
    const double lengths = n.length() * m.length();
    if (!(lengths > 0)) return 0;
    const double angle = std::acos(std::max(-1.0, std::min(1.0, n.dot(m) / lengths)));
    // Turning from f's normal to g's about h's direction is positive across a
    // convex edge.
    return n.cross(m).dot(segment(h).vector()) >= 0 ? angle : -angle;
}

double TriMesh::dihedral_angle(HalfedgeHandle h) const
{
    return dihedral_angle(edge_handle(h));
}

bool TriMesh::has_boundary() const
{
    for (HalfedgeHandle h : halfedges())
        if (is_boundary(h)) return true;
    return false;
}

// A view straight into the kernel's points, not a copy: writing to it moves vertices, and adding
// vertices may move the storage from under it. Entry i is vertex i, with deleted vertices included
// until garbage collection.
RawArray<TV> TriMesh::X()
{
    // A kernel point is three doubles like a quill vector.
    static_assert(sizeof(Point) == sizeof(TV) && alignof(Point) == alignof(TV), "points and vectors share a layout");
    // An empty mesh has no vertex 0 whose address could be taken.
    if (n_vertices() == 0) return RawArray<TV>();
    return RawArray<TV>(reinterpret_cast<TV*>(&point(VertexHandle(0))), int(n_vertices()));
}

RawArray<const TV> TriMesh::X() const
{
    if (n_vertices() == 0) return RawArray<const TV>();
    return RawArray<const TV>(reinterpret_cast<const TV*>(points()), int(n_vertices()));
}

// Moves deleted vertices as well, so the whole point array stays in one frame. With centre x = 1
// and factor 2, x = 3 goes to 5. Stored normals are not touched, and a negative factor mirrors the
// shape without turning the face order.
void TriMesh::scale(double factor, const TV& centre)
{
    const Point c = to_ovec(centre);
    for (VertexHandle v : all_vertices()) set_point(v, c + factor * (point(v) - c));
}

// R must be a unit quaternion, since its product with a vector is a pure rotation only then.
// Stored normals keep their old directions.
void TriMesh::rotate(const Rotation& R, const TV& centre)
{
    for (VertexHandle v : all_vertices()) {
        const TV p = to_vector(point(v));
        set_point(v, to_ovec(TV(centre + R * (p - centre))));
    }
}

void TriMesh::translate(const TV& offset)
{
    const Point d = to_ovec(offset);
    for (VertexHandle v : all_vertices()) set_point(v, point(v) + d);
}

// == Clean-ups ===================================================================

int TriMesh::remove_infinite_vertices()
{
    // Collected first: deleting one vertex may take a neighbour along when
    // it is left isolated, and that one still counts.
    std::vector<VertexHandle> infinite;
    for (VertexHandle v : vertices()) {
        const Point& p = point(v);
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) infinite.push_back(v);
    }
    // Deletion takes the faces around the vertex along, but only marks the elements, so the
    // handles collected above stay valid through the loop.
    for (VertexHandle v : infinite)
        if (!status(v).deleted()) delete_vertex(v, true);
    return int(infinite.size());
}

}  // namespace quill

namespace quill {

// The triples hold vertex numbers of this mesh. Row i is face i only when no deleted face comes
// before it, because deleted faces are skipped and leave no row.
Array<Vector<int, 3>> TriMesh::elements() const
{
    Array<Vector<int, 3>> triangles;
    for (const FaceHandle f : faces()) {
        const auto v = vertex_handles(f);
        triangles.append(Vector<int, 3>(v[0].idx(), v[1].idx(), v[2].idx()));
    }
    return triangles;
}

// The new vertices are appended one after another, so the returned handle and the count name them
// all; for an empty array the handle is invalid.
TriMesh::VertexHandle TriMesh::add_vertices(RawArray<const TV> positions)
{
    VertexHandle first;
    for (int i = 0; i < positions.size(); ++i) {
        const VertexHandle v = add_vertex(Point(positions[i][0], positions[i][1], positions[i][2]));
        if (i == 0) first = v;
    }
    return first;
}

void TriMesh::invert()
{
    // Every live halfedge is turned around in place: it now ends where it
    // started, and next and previous swap. The per-corner data of halfedge
    // properties follow their corner, which moves to the halfedge before it.
    const int nh = int(n_halfedges());
    // The old links are saved in full first, because the rewriting below overwrites what later
    // halfedges would still need to read.
    std::vector<HalfedgeHandle> old_next(nh), old_prev(nh);
    std::vector<VertexHandle> old_from(nh);
    for (int i = 0; i < nh; ++i) {
        const HalfedgeHandle h(i);
        // Halfedges of deleted edges keep an invalid old_next, which the later passes take as the
        // mark to skip them.
        if (status(edge_handle(h)).deleted()) continue;
        old_next[i] = next_halfedge_handle(h);
        old_prev[i] = prev_halfedge_handle(h);
        old_from[i] = from_vertex_handle(h);
    }
    std::vector<char> rotated(nh, 0);
    for (int i = 0; i < nh; ++i) {
        if (rotated[i] || !old_next[i].is_valid()) continue;
        // The loop i, next(i), ...: the corner at the end of h moves to the
        // halfedge before it, so the properties rotate one place back.
        std::vector<int> loop;
        for (HalfedgeHandle h(i); !rotated[h.idx()]; h = old_next[h.idx()]) {
            rotated[h.idx()] = 1;
            loop.push_back(h.idx());
        }
        // Swapping from the end carries the last entry to the front: halfedges a, b, c holding A,
        // B, C end with C, A, B. So A lands on b, which, once turned, ends where a used to end.
        for (size_t k = loop.size(); k-- > 1;) hprops_swap(unsigned(loop[k]), unsigned(loop[k - 1]));
    }
    // Border loops are turned like faces. A face keeps its halfedge, so corners (p, q, r) read (q,
    // p, r) afterwards: the order is reversed, but the first corner also changes.
    for (int i = 0; i < nh; ++i) {
        if (!old_next[i].is_valid()) continue;
        const HalfedgeHandle h(i);
        set_vertex_handle(h, old_from[i]);
        set_next_halfedge_handle(h, old_prev[i]);
    }
    for (const VertexHandle v : vertices()) {
        const HalfedgeHandle out = halfedge_handle(v);
        if (!out.is_valid()) continue;
        // The old outgoing halfedge now ends at v, so its opposite is the one that leaves it. The
        // adjustment then picks a border halfedge where there is one, which the kernel's border
        // test for vertices depends on.
        set_halfedge_handle(v, opposite_halfedge_handle(out));
        adjust_outgoing_halfedge(v);
    }
    // Stored normals are negated, not recomputed, so normals set by hand keep their line and only
    // change side.
    if (has_face_normals()) {
        for (const FaceHandle f : faces()) set_normal(f, -normal(f));
    }
    if (has_vertex_normals()) {
        for (const VertexHandle v : vertices()) set_normal(v, -normal(v));
    }
    if (has_halfedge_normals()) {
        for (const HalfedgeHandle h : halfedges()) set_normal(h, -normal(h));
    }
}

}  // namespace quill
