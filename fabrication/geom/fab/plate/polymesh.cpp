/*
 * Builds, copies, merges, checks and prints a polyhedron stored as faces and linked half-edges.
 * Vertex positions are worked out from the face planes on first demand and kept in a cache that
 * the projection and measuring methods read. The start-vertex keys on the half-edges are filled in
 * the same step and are meaningful only together with that cache, so code that changes planes,
 * links or ids must clear it. Elements are owned through the two sets, which hash by id, so an id
 * has to be set before insertion and must not change while the element is in a set.
 */
#include "fab/plate/polymesh.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <ostream>
#include <stdexcept>
#include <unordered_map>

#include "fab/mesh/union_find.h"
#include "quill/Debug.h"

namespace quillfab {

namespace {

using vec3 = polymesh_t::vec3;

// Packs the pair into 64 bits, first index high and second low, so an edge and its reverse hash
// from different values: (1, 2) gives 4294967298 and (2, 1) gives 8589934593. The unsigned cast
// keeps a negative second index from spreading its sign into the high half.
struct pair_hash
{
    std::size_t operator()(const std::pair<int, int>& p) const
    {
        return std::hash<long long>()((static_cast<long long>(p.first) << 32) ^ static_cast<unsigned>(p.second));
    }
};

// A set's own order depends on its insertion history as well as on the ids; sorting removes that,
// provided the ids are unique.
template <class T>
std::vector<T*> sorted_by_id(const std::unordered_set<T*, pm_id_hash>& set)
{
    std::vector<T*> v(set.begin(), set.end());
    std::sort(v.begin(), v.end(), [](const T* a, const T* b) { return a->id < b->id; });
    return v;
}

}  // namespace

// Dropping the smallest component keeps the result well away from zero: for a unit n its length is
// at least sqrt(2/3), about 0.82. It is not normalised, and a zero n gives zero. For (0, 0, 1) the
// second case applies and yields (-1, 0, 0).
quill::Vector<double, 3> perpendicular(const quill::Vector<double, 3>& n)
{
    double ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
    if (az <= ax && az <= ay) return vec3(-n[1], n[0], 0);
    if (ay <= ax && ay <= az) return vec3(-n[2], 0, n[0]);
    return vec3(0, -n[2], n[1]);
}

// For a unit normal, u, v and n form a right-handed system, so a loop that turns counter-clockwise
// about n also does so in the projected plane. invariant_fault relies on this for its area test.
pm_frame_t face_frame(const pm_face_t* face)
{
    pm_frame_t f;
    const vec3 n = face->plane.n;
    f.u = perpendicular(n).unit_vector();
    f.v = n.cross(f.u);
    return f;
}

// The fixed seed gives every new mesh the same random sequence.
polymesh_t::polymesh_t() : random(683) {}

// Delegating to the empty constructor makes the destructor free what was
// built when a check below throws.
polymesh_t::polymesh_t(const std::vector<vec3>& positions, const std::vector<std::vector<std::vector<int>>>& polys)
    : polymesh_t()
{
    // Keyed by start and end index, so each direction of an edge has an entry of its own.
    std::unordered_map<std::pair<int, int>, pm_edge_t*, pair_hash> edge_map;
    for (const auto& face_loops : polys) {
        QUILL_ASSERT("quillfab::polymesh_t::polymesh_t", face_loops.size() && face_loops[0].size());
        auto* face = new pm_face_t;
        face->id = static_cast<int>(faces.size());
        faces.insert(face);
        const vec3 P = positions.at(face_loops[0][0]);
        // The positions serve only to set up the planes. The plane passes through the first
        // vertex, and other vertices that lie off it will move once positions are derived.
        face->plane.x0 = P;
        vec3 normal(0, 0, 0);
        for (const auto& poly : face_loops) {
            QUILL_ASSERT("quillfab::polymesh_t::polymesh_t", poly.size() > 2);
            const int n = static_cast<int>(poly.size());
            std::vector<pm_edge_t*> loop;
            for (int j = 0; j < n; ++j) {
                const int k = (j + 1) % n;
                // The cross products add up to twice the area vector of the loops, with holes,
                // which turn the other way, subtracting. A unit square with P at its first corner
                // contributes 0, 1, 1 and 0, giving length 2 along the normal.
                normal += (positions.at(poly[j]) - P).cross(positions.at(poly[k]) - P);
                const std::pair<int, int> key(poly[j], poly[k]);
                const bool edge = edge_map.count(key) != 0;
                // A direction used twice means that two faces are oriented inconsistently or that
                // more than two meet at the edge.
                QUILL_ASSERT("quillfab::polymesh_t::polymesh_t", !edge);
                auto* e = new pm_edge_t;
                e->id = static_cast<int>(edges.size());
                e->face = face;
                edges.insert(e);
                edge_map[key] = e;
                loop.push_back(e);
            }
            for (int j = 0; j < n; ++j) {
                loop[j]->next = loop[(j + 1) % n];
                loop[(j + 1) % n]->prev = loop[j];
            }
            face->loops.push_back(loop[0]);
        }
        face->plane.n = normal.unit_vector();
    }
    for (const auto& edge : edge_map) {
        const std::pair<int, int> reversed(edge.first.second, edge.first.first);
        // Every direction needs its opposite, or the surface has a hole in it. The check also
        // ensures that the lookup below finds an existing key and does not insert into the map
        // being iterated.
        QUILL_ASSERT("quillfab::polymesh_t::polymesh_t", edge_map.count(reversed) == 1);
        edge.second->reverse = edge_map[reversed];
    }
}

polymesh_t::polymesh_t(const polymesh_t& other) : polymesh_t()
{
    id = other.id;
    random = other.random;
    std::unordered_map<const pm_face_t*, pm_face_t*> fmap;
    std::unordered_map<const pm_edge_t*, pm_edge_t*> emap;
    // Insert in ascending id order so that the copy iterates like a mesh
    // built afresh, whatever the history of the original.
    for (pm_face_t* f : sorted_by_id(other.faces)) {
        auto* c = new pm_face_t;
        c->id = f->id;
        c->plane = f->plane;
        fmap[f] = c;
        faces.insert(c);
    }
    for (pm_edge_t* e : sorted_by_id(other.edges)) {
        auto* c = new pm_edge_t;
        c->id = e->id;
        c->point = e->point;
        emap[e] = c;
        edges.insert(c);
    }
    // Links can point at half-edges not created yet, so all objects are made first and connected
    // afterwards; a link to nothing in the set becomes null.
    auto edge_of = [&](const pm_edge_t* e) -> pm_edge_t* {
        auto it = emap.find(e);
        return it == emap.end() ? nullptr : it->second;
    };
    for (const auto& fe : emap) {
        fe.second->face = fmap.count(fe.first->face) ? fmap[fe.first->face] : nullptr;
        fe.second->reverse = edge_of(fe.first->reverse);
        fe.second->next = edge_of(fe.first->next);
        fe.second->prev = edge_of(fe.first->prev);
    }
    for (const auto& ff : fmap)
        for (const pm_edge_t* l : ff.first->loops) ff.second->loops.push_back(edge_of(l));
}

polymesh_t::~polymesh_t()
{
    for (pm_edge_t* e : edges) delete e;
    for (pm_face_t* f : faces) delete f;
    // The sets now hold dangling pointers, so they are emptied before purge_deleted runs.
    edges.clear();
    faces.clear();
    purge_deleted();
}

// Although const, this writes the cache and every half-edge's point. An empty cache is the only
// signal to recompute, so a stale one is returned as it is.
const std::map<int, vec3>& polymesh_t::compute_points() const
{
    if (!points.empty()) return points;
    union_find_t uf;
    // The reverse ends where e starts, so its next half-edge leaves the same vertex. Merging the
    // two for every e gathers all half-edges around a vertex under one root, which becomes the
    // key. A cube's 24 half-edges fall into 8 groups of three.
    for (pm_edge_t* e : edges) uf.merge(e->id, e->reverse->next->id);
    std::map<int, std::vector<plane_t>> planes;
    for (pm_edge_t* e : edges) {
        const int key = uf.find(e->id);
        e->point = key;
        planes[key].push_back(e->face->plane);
    }
    points.clear();
    for (const auto& info : planes) {
        // Fewer than three planes meet in a line or a plane and cannot fix a point.
        QUILL_ASSERT("quillfab::polymesh_t::compute_points", info.second.size() >= 3);
        points[info.first] = closest_point_to_planes(info.second, 1e-10);
    }
    return points;
}

box_t<3> polymesh_t::box() const
{
    // An empty mesh returns the box just as its constructor leaves it.
    box_t<3> b;
    for (const auto& p : compute_points())
        for (int i = 0; i < 3; ++i) {
            b.min[i] = std::min(b.min[i], p.second[i]);
            b.max[i] = std::max(b.max[i], p.second[i]);
        }
    return b;
}

vec3 polymesh_t::edge_vector(const pm_edge_t* e) const
{
    // This must come before point is read, since the keys are set here. The reverse's start vertex
    // is the end of e.
    const auto& pts = compute_points();
    return pts.at(e->reverse->point) - pts.at(e->point);
}

std::vector<vec3> polymesh_t::high_degree_points() const
{
    const auto& pts = compute_points();
    std::map<int, int> count;
    // Each half-edge counts once at its start, so the count is the number of face corners there.
    // More than three planes need not share an exact point.
    for (const pm_edge_t* e : edges) ++count[e->point];
    std::vector<vec3> out;
    for (const auto& c : count)
        if (c.second > 3) out.push_back(pts.at(c.first));
    return out;
}

void polymesh_t::flip()
{
    points.clear();
    for (pm_face_t* f : faces) f->plane.n = -f->plane.n;
    // Swapping the links reverses every loop, so a half-edge now starts where it used to end. The
    // old keys no longer fit, which is why the cache is cleared; loop entries stay valid because
    // each loop keeps the same half-edges.
    for (pm_edge_t* e : edges) std::swap(e->next, e->prev);
}

void polymesh_t::renumber(int face_base, int edge_base)
{
    points.clear();
    std::vector<pm_face_t*> fs(faces.begin(), faces.end());
    // The ids are the hash keys, so the elements are taken out before they change and put back
    // afterwards. The vertex cache goes too, as its keys are half-edge ids.
    faces.clear();
    for (std::size_t i = 0; i < fs.size(); ++i) {
        fs[i]->id = face_base + static_cast<int>(i);
        faces.insert(fs[i]);
    }
    std::vector<pm_edge_t*> es(edges.begin(), edges.end());
    edges.clear();
    for (std::size_t i = 0; i < es.size(); ++i) {
        es[i]->id = edge_base + static_cast<int>(i);
        edges.insert(es[i]);
    }
}

void polymesh_t::merge(const polymesh_t& mesh)
{
    QUILL_ASSERT("quillfab::polymesh_t::merge", !mesh.deleted.size());
    // Rejects meshes that share elements, including a non-empty mesh merged into itself.
    for (pm_face_t* face : mesh.faces) QUILL_ASSERT("quillfab::polymesh_t::merge", !faces.count(face));
    for (pm_edge_t* edge : mesh.edges) QUILL_ASSERT("quillfab::polymesh_t::merge", !edges.count(edge));
    polymesh_t copy(mesh);
    copy.points.clear();
    // New ids start at this mesh's counts, so they are unique only if its own ids lie below those
    // counts: with faces 0 to 5 present, the first copied face becomes 6.
    copy.renumber(static_cast<int>(faces.size()), static_cast<int>(edges.size()));
    points.clear();
    for (pm_face_t* f : copy.faces) faces.insert(f);
    for (pm_edge_t* e : copy.edges) edges.insert(e);
    // Ownership has passed to this mesh; without emptying the sets, the copy's destructor would
    // delete the elements just taken over.
    copy.faces.clear();
    copy.edges.clear();
}

std::vector<std::vector<vec3>> polymesh_t::face_points(const pm_face_t* face) const
{
    const auto& pts = compute_points();
    std::vector<std::vector<vec3>> out;
    for (const pm_edge_t* entry : face->loops) {
        std::vector<vec3> loop;
        const pm_edge_t* e = entry;
        // Stops only on returning to the entry, so the next links must form a closed cycle.
        do {
            loop.push_back(pts.at(e->point));
            e = e->next;
        } while (e != entry);
        out.push_back(std::move(loop));
    }
    return out;
}

polygon_set_t polymesh_t::faces_to_polygons(const pm_face_t* face, const pm_frame_t& frame, bool reverse) const
{
    polygon_set_t out;
    for (const auto& loop : face_points(face)) {
        polygon_t ring;
        ring.reserve(loop.size());
        for (const vec3& x : loop) ring.emplace_back(frame.u.dot(x), frame.v.dot(x));
        // Projection through a frame whose u x v points against the face normal mirrors the loops;
        // reversing restores their turning direction.
        if (reverse) std::reverse(ring.begin(), ring.end());
        out.push_back(std::move(ring));
    }
    return out;
}

std::vector<std::vector<vec3>> polymesh_t::faces_to_loops(const std::vector<pm_face_t*>& list) const
{
    const auto& pts = compute_points();
    std::vector<std::vector<vec3>> out;
    for (const pm_face_t* f : list) {
        std::vector<vec3> loop;
        // Only the first loop is taken, so a face's further loops do not appear. A face without
        // loops throws out_of_range.
        const pm_edge_t* entry = f->loops.at(0);
        const pm_edge_t* e = entry;
        do {
            loop.push_back(pts.at(e->point));
            e = e->next;
        } while (e != entry);
        out.push_back(std::move(loop));
    }
    return out;
}

polygon_set_t polymesh_t::faces_to_polygons(const std::vector<pm_face_t*>& list, const pm_frame_t& frame,
                                            bool reverse) const
{
    polygon_set_t out;
    for (const auto& loop : faces_to_loops(list)) {
        polygon_t ring;
        ring.reserve(loop.size());
        for (const vec3& x : loop) ring.emplace_back(frame.u.dot(x), frame.v.dot(x));
        if (reverse) std::reverse(ring.begin(), ring.end());
        out.push_back(std::move(ring));
    }
    return out;
}

std::string polymesh_t::invariant_fault() const
{
    if (!deleted.empty()) return "objects await deletion";
    // The links are checked first because the later walks follow them without testing for null.
    for (const pm_edge_t* e : edges) {
        const std::string at = "half-edge " + std::to_string(e->id) + ": ";
        if (!e->reverse || !edges.count(e->reverse)) return at + "reverse missing";
        if (e->reverse->reverse != e || e->reverse == e) return at + "reverse of reverse is not itself";
        if (!e->next || !edges.count(e->next) || !e->prev || !edges.count(e->prev)) return at + "next or prev missing";
        if (e->next->prev != e || e->prev->next != e) return at + "next.prev is not itself";
        if (!e->face || !faces.count(e->face)) return at + "face missing";
        if (e->next->face != e->face) return at + "loop runs through two faces";
    }
    std::unordered_map<const pm_edge_t*, int> loop_of;
    int loop_count = 0;
    for (const pm_face_t* f : faces) {
        const std::string at = "face " + std::to_string(f->id) + ": ";
        if (f->loops.empty()) return at + "no loop";
        const double len = f->plane.n.length();
        // Written as a negation so that a NaN length fails as well.
        if (!(std::fabs(len - 1) < 1e-9)) return at + "normal not of unit length";
        for (const pm_edge_t* entry : f->loops) {
            if (!entry || !edges.count(const_cast<pm_edge_t*>(entry))) return at + "loop entry is not a live half-edge";
            if (entry->face != f) return at + "loop entry belongs to another face";
            if (loop_of.count(entry)) return at + "loop named twice";
            int n = 0;
            const pm_edge_t* e = entry;
            do {
                if (loop_of.count(e)) return at + "loop named twice";
                loop_of[e] = loop_count;
                e = e->next;
                // The count bounds the walk by the number of half-edges.
                ++n;
            } while (e != entry && n <= static_cast<int>(edges.size()));
            if (n < 3) return at + "loop of fewer than three half-edges";
            ++loop_count;
        }
    }
    // Every half-edge visited was recorded exactly once, so a smaller total means some cycle was
    // never reached from a face.
    if (loop_of.size() != edges.size()) return "a half-edge cycle is named by no face";
    for (const pm_edge_t* e : edges)
        if (e->reverse->next->face == nullptr) return "broken vertex ring";
    // Every vertex between three or more planes, and every face turning
    // counter-clockwise about its normal (holes clockwise, so the rings' net
    // area is positive).
    for (const pm_face_t* f : faces) {
        const std::string at = "face " + std::to_string(f->id) + ": ";
        polygon_set_t rings;
        try {
            // The projection fills the vertex cache if it is empty, and the three-plane check
            // there throws for an under-determined vertex. Positions already cached are used as
            // they are.
            rings = faces_to_polygons(f, face_frame(f), false);
        } catch (const std::exception&) {
            return "a vertex lies between fewer than three planes";
        }
        // The negated test also catches zero and NaN areas.
        if (!(signed_poly_area(rings) > 0)) return at + "loops do not turn counter-clockwise about the normal";
    }
    if (faces.size() > 0) {
        std::vector<int> fid, eid;
        for (const pm_face_t* f : faces) fid.push_back(f->id);
        for (const pm_edge_t* e : edges) eid.push_back(e->id);
        std::sort(fid.begin(), fid.end());
        std::sort(eid.begin(), eid.end());
        // After sorting, equal ids are neighbours. Half-edge ids must be unique because vertices
        // are grouped by them, and a shared id would fuse unrelated vertices.
        if (std::adjacent_find(fid.begin(), fid.end()) != fid.end()) return "face ids repeat";
        if (std::adjacent_find(eid.begin(), eid.end()) != eid.end()) return "half-edge ids repeat";
    }
    return "";
}

std::ostream& operator<<(std::ostream& os, const polymesh_t& mesh)
{
    os << "# polymesh: " << mesh.faces.size() << " faces, " << mesh.edges.size() << " edges\n";
    auto write = [&](const vec3& p) { os << "[" << p[0] << "," << p[1] << "," << p[2] << "]"; };
    os << "faces = [\n";
    for (const pm_face_t* f : sorted_by_id(mesh.faces)) {
        os << "  [";
        for (const auto& t : mesh.triangulate_face(f, false)) {
            os << "[";
            write(t.p0);
            os << ",";
            write(t.p1);
            os << ",";
            write(t.p2);
            os << "],";
        }
        os << "],\n";
    }
    os << "  ]" << std::endl;
    os << "edge_angles = [";
    for (const pm_edge_t* e : sorted_by_id(mesh.edges)) {
        // Rounding can push the dot product of two unit normals slightly past 1, where acos
        // returns NaN. The angle printed is the one between the normals: 0 for coplanar neighbours
        // and 90 at a cube's edge, once per half-edge and so twice per edge.
        const double d = std::max(-1.0, std::min(1.0, e->face->plane.n.dot(e->reverse->face->plane.n)));
        os << std::acos(d) * 180 / 3.141592653589793 << ",";
    }
    os << "]" << std::endl;
    return os;
}

}  // namespace quillfab
