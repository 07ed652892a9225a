// Retriangulation of cut faces. Each face gets its own plane frame, a point
// list (intersection points first, then its corners), the constraints along
// its sides and along the curves, and the constrained Delaunay triangulation
// of quill_cgal; the crossings it adds become junction vertices and records.

#include "fab/intersections/retriangulate.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include "fab/triangulation/constrained_delaunay.h"
#include "quill/OVec.h"
#include "quill/Debug.h"

namespace quillfab {
namespace {

using Mesh = quill::TriMesh;
using Vec2 = quill::Vector<double, 2>;
using Vec3 = quill::Vector<double, 3>;
using Pair = quill::Vector<int, 2>;
using VH = Mesh::VertexHandle;
using FH = Mesh::FaceHandle;
using EH = Mesh::EdgeHandle;
using HH = Mesh::HalfedgeHandle;

// Gives the two numbers as one key whatever their order: (7, 3) and (3, 7) both become (3, 7).
// minmax returns references to the two parameters, so the pair of plain ints in the return type
// matters: it copies them before they go out of scope.
std::pair<int, int> unordered(int a, int b)
{
    return std::minmax(a, b);
}

bool edge_has_face(const Mesh& mesh, int edge, int face)
{
    // A boundary edge has an invalid face, index -1, on its open side. Without this test a
    // negative face would match every such edge.
    if (edge < 0 || face < 0) return false;
    const auto faces = mesh.face_handles(EH(edge));
    return faces[0].idx() == face || faces[1].idx() == face;
}

// Whether the curve runs from record s to record a inside one face: both
// cross the same face along edges of one face, or each crosses a face on the
// other's edge.
bool connected(const Mesh& mesh, const EFIntersection& s, const EFIntersection& a)
{
    // The sign test keeps two records that both have no face from counting as crossing the same
    // one.
    if (s.face >= 0 && s.face == a.face && common_face_of_edges(mesh, s.edge, a.edge) >= 0) return true;
    return edge_has_face(mesh, s.edge, a.face) && edge_has_face(mesh, a.edge, s.face);
}

// The face of one of b's halfedges for a vertex record a standing on the
// other side of the face `face`: the halfedge whose opposite corner is a's
// vertex picks its own face, else the other halfedge's face.
int face_beside(const Mesh& mesh, const EFIntersection& vertex_record, const EFIntersection& b)
{
    const auto halfedges = mesh.halfedge_handles(EH(b.edge));
    const HH first = halfedges[0];
    const FH first_face = mesh.face_handle(first);
    // The validity test has to come first: a boundary halfedge has no face, and its next halfedge
    // follows the hole instead of leading to an opposite corner.
    if (first_face.is_valid() &&
        mesh.to_vertex_handle(mesh.next_halfedge_handle(first)).idx() == vertex_record.edge_vertex)
        return first_face.idx();
    return mesh.face_handle(halfedges[1]).idx();
}

// The per-face state of the retriangulation.
class face_retriangulation
{
public:
    face_retriangulation(Mesh& mesh, int face, std::vector<EFIntersection>& records,
                         FaceIntersectionsHandle face_intersections, EdgeIntersectionsHandle edge_intersections,
                         VertexIntersectionHandle intersection, VertexTypeHandle vertex_type)
        : m_mesh(mesh),
          m_face(face),
          m_records(records),
          m_face_intersections(face_intersections),
          m_edge_intersections(edge_intersections),
          m_intersection(intersection),
          m_vertex_type(vertex_type)
    {
    }

    // The steps depend on each other's order. Points are numbered intersection points, corners,
    // crossings, and later steps tell them apart by index alone; links can be set only once the
    // triangulation has split the constraints; merging comes last because it renumbers records. A
    // face without intersection points returns false and adds nothing to out.
    bool run(std::vector<retriangulation_t>& out)
    {
        set_up_frame();
        if (collect_intersection_points() == 0) return false;
        add_corners();
        add_boundary_constraints();
        add_curve_chains();
        triangulate();
        add_junctions();
        unlink_split_segments();
        link_junctions();
        link_pieces();
        name_and_merge_junctions();
        out.push_back({m_face, m_vertices, m_triangles});
        return true;
    }

private:
    // A curve piece as it was before crossings split it. It is kept after its constraint is gone,
    // because name_and_merge_junctions finds the faces of a junction from the ends of the unsplit
    // pieces.
    struct segment
    {
        // Positions in m_points, not record indices, so they stay right when a merge renumbers the
        // records.
        int p, q;
        // The face that meets m_face along this piece.
        int other_face;
    };

    // == Frame =====================================================================

    void set_up_frame()
    {
        const FH f(m_face);
        m_h0 = m_mesh.halfedge_handle(f);
        m_halfedges[0] = m_h0;
        m_halfedges[1] = m_mesh.next_halfedge_handle(m_halfedges[0]);
        m_halfedges[2] = m_mesh.next_halfedge_handle(m_halfedges[1]);
        for (int i = 0; i < 3; ++i) m_corners[i] = m_mesh.to_vertex_handle(m_halfedges[i]);
        m_p0 = position(m_corners[0]);
        // The first corner becomes the origin and the second lies on the positive first axis: with
        // a side of length 5 between them they map to (0, 0) and (5, 0).
        m_u = (position(m_corners[1]) - m_p0).unit_vector();
        const Vec3 n = quill::to_vector(m_mesh.calc_face_normal(f));
        // Normal cross first axis makes the frame right-handed, so corners that run
        // counterclockwise about the face normal also run counterclockwise in the plane.
        m_v = n.cross(m_u).unit_vector();
    }

    Vec3 position(VH v) const { return quill::to_vector(m_mesh.point(v)); }

    // Drops the part of p along the normal, so a point slightly off the plane is projected onto
    // it. add_junctions does the reverse with m_p0, m_u and m_v.
    Vec2 in_plane(const Vec3& p) const
    {
        const Vec3 d = p - m_p0;
        return Vec2(d.dot(m_u), d.dot(m_v));
    }

    // == Points and constraints ======================================================

    int add_point(const Vec3& p, int vertex)
    {
        // Both lists grow together, so that m_vertices[p] is the mesh vertex of m_points[p].
        // record_of_point relies on this for every point.
        m_points.push_back(in_plane(p));
        m_vertices.push_back(vertex);
        return static_cast<int>(m_points.size()) - 1;
    }

    int collect_intersection_points()
    {
        // A record on a side of this face enters with its edge vertex, a record inside the face
        // with its face vertex. The two vertices share a position but belong to different sheets
        // of the surface, so swapping them would join the faces wrongly.
        for (const HH h : m_halfedges)
            for (const int r : m_mesh.property(m_edge_intersections, m_mesh.edge_handle(h)))
                m_point_of_record.emplace(r, add_point(m_records[r].point, m_records[r].edge_vertex));
        for (const int r : m_mesh.property(m_face_intersections, FH(m_face)))
            m_point_of_record.emplace(r, add_point(m_records[r].point, m_records[r].face_vertex));
        // Taken before the corners are added: from here on an index below m_count means an
        // intersection point, and the next three are the corners.
        m_count = static_cast<int>(m_points.size());
        return m_count;
    }

    void add_corners()
    {
        for (const VH c : m_corners) m_point_of_vertex[c.idx()] = add_point(position(c), c.idx());
    }

    // Each side from the to-vertex of its edge's first halfedge to that of the
    // second, through its intersection points by increasing t.
    void add_boundary_constraints()
    {
        for (const HH h : m_halfedges) {
            const EH e = m_mesh.edge_handle(h);
            // A copy, since sorting and thinning must not change the list stored on the edge,
            // which the neighbouring face reads too.
            std::vector<int> along = m_mesh.property(m_edge_intersections, e);
            std::stable_sort(along.begin(), along.end(),
                             [&](int a, int b) { return m_records[a].t < m_records[b].t; });
            // unique removes only adjacent equals, hence the sort before it. With t values 0.7,
            // 0.2, 0.2 the chain becomes end, 0.2, 0.7, end, which gives three constraints and
            // none of zero length.
            along.erase(std::unique(along.begin(), along.end(),
                                    [&](int a, int b) { return m_records[a].t == m_records[b].t; }),
                        along.end());
            const auto ends = m_mesh.halfedge_handles(e);
            std::vector<int> chain = {m_point_of_vertex.at(m_mesh.to_vertex_handle(ends[0]).idx())};
            for (const int r : along) chain.push_back(m_point_of_record.at(r));
            chain.push_back(m_point_of_vertex.at(m_mesh.to_vertex_handle(ends[1]).idx()));
            for (size_t i = 0; i + 1 < chain.size(); ++i) {
                m_constraints.emplace_back(chain[i], chain[i + 1]);
                // Remembered so that link_pieces can tell a stretch of the triangle's side from a
                // piece of a curve.
                m_boundary.insert(unordered(chain[i], chain[i + 1]));
            }
        }
    }

    // Goes through the vertex property instead of a stored index, because replace_intersection
    // keeps that property current when records are merged or moved. Gives -1 for a corner that
    // stands for no record.
    int record_of_point(int p) const { return m_mesh.property(m_intersection, VH(m_vertices[p])); }

    // The point that continues a chain at `last` (not going back to `before`):
    // a corner standing for a vertex record on the curve, else the first
    // connected intersection point; -1 for none.
    int continuation(int last, int before)
    {
        // Points passed as last are always intersection points, as extend stops at corners, so s
        // is a valid record.
        const int s = record_of_point(last);
        for (const VH c : m_corners) {
            const int p = m_point_of_vertex.at(c.idx());
            // Skipping the point before last also means that two points cannot close a chain: from
            // A to B the way back to A is barred, and a loop needs at least three points.
            if (p == before) continue;
            const int r = m_mesh.property(m_intersection, c);
            if (r >= 0 && m_records[r].kind == 1 && reaches_intersection(m_records, r, s)) {
                // Corners are not entered by collect_intersection_points, so this is where a
                // vertex record gets its point. link_junctions may look it up later.
                m_point_of_record[r] = p;
                return p;
            }
        }
        for (int p = 0; p < m_count; ++p) {
            if (p == last || p == before) continue;
            if (connected(m_mesh, m_records[s], m_records[record_of_point(p)])) return p;
        }
        return -1;
    }

    // Grows the chain at its back until it closes or ends; true when closed.
    bool extend(std::vector<int>& chain, std::vector<bool>& visited, int& visited_count)
    {
        for (;;) {
            const int before = chain.size() > 1 ? chain[chain.size() - 2] : -1;
            const int next = continuation(chain.back(), before);
            if (next < 0) return false;
            chain.push_back(next);
            if (next == chain.front()) return true;
            // Corners end a chain and have no entry in visited, which holds m_count flags; reading
            // visited[next] for one would run past its end.
            if (next >= m_count) return false;  // a corner
            // A point of another chain (or met before): join it, go no further.
            if (visited[next]) return false;
            // The count must rise with every flag set, since add_curve_chains loops until it
            // reaches m_count.
            visited[next] = true;
            ++visited_count;
        }
    }

    void add_curve_chains()
    {
        std::vector<bool> visited(m_count, false);
        int visited_count = 0;
        while (visited_count < m_count) {
            const int start = static_cast<int>(std::find(visited.begin(), visited.end(), false) - visited.begin());
            visited[start] = true;
            ++visited_count;
            std::vector<int> chain = {start};
            if (!extend(chain, visited, visited_count)) {
                // The start may lie in the middle of a curve. After the reversal the start is at
                // the back, so the same function grows the other half: start 4 extended to 4, 6, 1
                // becomes 1, 6, 4 and goes on from 4.
                std::reverse(chain.begin(), chain.end());
                extend(chain, visited, visited_count);
            }
            // A point that connects to nothing yields a chain of one, which adds no constraint but
            // still counts as visited.
            add_chain(chain);
        }
    }

    void add_chain(const std::vector<int>& chain)
    {
        for (size_t i = 0; i + 1 < chain.size(); ++i) {
            const int p = chain[i], q = chain[i + 1];
            m_constraints.emplace_back(p, q);
            const int a = record_of_point(p), b = record_of_point(q);
            m_segments.push_back({p, q, find_connecting_face(m_mesh, m_records[a], m_records[b], m_face)});
            // Links go both ways throughout; replace_intersection finds the records that mention
            // an index by following the neighbours of that index.
            m_records[a].neighbors.insert(b);
            m_records[b].neighbors.insert(a);
        }
    }

    // == Triangulation and junctions ===================================================

    void triangulate()
    {
        // Must be read before the call, which appends the crossings to m_points. Points from this
        // index on are the junctions. The call also replaces each crossed constraint by its
        // pieces.
        m_before_crossings = static_cast<int>(m_points.size());
        m_triangles = constrained_delaunay(m_points, m_constraints, true, {});
    }

    void add_junctions()
    {
        for (int p = m_before_crossings; p < static_cast<int>(m_points.size()); ++p) {
            // Turns plane coordinates back into space: the point (2, 1) lies two units along m_u
            // and one along m_v from the first corner.
            const Vec3 position = m_p0 + m_points[p][0] * m_u + m_points[p][1] * m_v;
            const VH v = m_mesh.add_vertex(quill::to_ovec(position));
            m_mesh.property(m_vertex_type, v) = VERTEX_JUNCTION;
            // Keeps m_vertices in step with the point the triangulation has already appended.
            m_vertices.push_back(v.idx());
            EFIntersection junction;
            junction.kind = 2;
            junction.point = position;
            junction.junction_vertices.push_back(v.idx());
            m_records.push_back(junction);
            const int r = static_cast<int>(m_records.size()) - 1;
            // Needed before any later step, as record_of_point finds the junction only through
            // this property.
            m_mesh.property(m_intersection, v) = r;
            m_point_of_record[r] = p;
        }
    }

    bool listed(int p, int q) const
    {
        for (const Pair& c : m_constraints)
            if ((c[0] == p && c[1] == q) || (c[0] == q && c[1] == p)) return true;
        return false;
    }

    // A piece missing from the constraints was split at a crossing, so its ends no longer follow
    // each other directly. If 3-7 now runs 3-x-7, the link between 3 and 7 goes, and
    // link_junctions adds those to x.
    void unlink_split_segments()
    {
        for (const segment& s : m_segments) {
            if (listed(s.p, s.q)) continue;
            const int a = record_of_point(s.p), b = record_of_point(s.q);
            m_records[a].neighbors.erase(b);
            m_records[b].neighbors.erase(a);
        }
    }

    // Links each junction to the ends of its pieces and pairs its neighbours
    // that continue each other most nearly straight.
    void link_junctions()
    {
        for (int x = m_before_crossings; x < static_cast<int>(m_points.size()); ++x) {
            const int j = record_of_point(x);
            std::unordered_map<int, int> point_of_neighbour;
            for (const Pair& c : m_constraints) {
                if (c[0] != x && c[1] != x) continue;
                const int y = c[0] == x ? c[1] : c[0];
                const int r = record_of_point(y);
                // A corner without a record is no neighbour, and two points can stand for one
                // record, which must not be linked to itself.
                if (r < 0 || r == j) continue;
                m_records[j].neighbors.insert(r);
                m_records[r].neighbors.insert(j);
                point_of_neighbour.emplace(r, y);
            }
            EFIntersection& junction = m_records[j];
            const Vec2 at = m_points[x];
            // Prefers the point found on a constraint at this junction, because the general map
            // holds just one point for each record.
            auto point_of = [&](int r) {
                const auto it = point_of_neighbour.find(r);
                return m_points[it != point_of_neighbour.end() ? it->second : m_point_of_record.at(r)];
            };
            for (const int a : junction.neighbors) {
                if (junction.through.count(a)) continue;
                const Vec2 d = (point_of(a) - at).unit_vector();
                int best = -1;
                // Starting at zero admits only partners that turn the path by less than a right
                // angle. Around (0, 0), neighbour (1, 0) scores 1 with (-1, 0) and 0 with (0, 1),
                // so it pairs with (-1, 0).
                double best_dot = 0;
                for (const int b : junction.neighbors) {
                    if (b == a || junction.through.count(b)) continue;
                    const double dot = d.dot((at - point_of(b)).unit_vector());
                    if (dot > best_dot) {
                        best_dot = dot;
                        best = b;
                    }
                }
                // An unpaired neighbour is stored with -1, which marks it as handled and ends a
                // walk that arrives from it.
                junction.through[a] = best;
                if (best >= 0) junction.through[best] = a;
            }
        }
    }

    void link_pieces()
    {
        for (const Pair& c : m_constraints) {
            // Points next to each other on a side of the triangle are not next to each other on a
            // curve, so sides give no links.
            if (m_boundary.count(unordered(c[0], c[1]))) continue;
            const int a = record_of_point(c[0]), b = record_of_point(c[1]);
            if (a == b || a < 0 || b < 0) continue;
            m_records[a].neighbors.insert(b);
            m_records[b].neighbors.insert(a);
        }
    }

    // The first record that is no junction, going straight on from j through
    // `first`; -1 where the way ends.
    int beyond(int j, int first) const
    {
        int prev = j, cur = first;
        // The bound on steps ends the walk if junctions lead round in a circle; cur is then still
        // a junction and the result is -1.
        for (size_t steps = 0; cur >= 0 && m_records[cur].kind == 2 && steps <= m_records.size(); ++steps) {
            const auto it = m_records[cur].through.find(prev);
            const int next = it == m_records[cur].through.end() ? -1 : it->second;
            prev = cur;
            cur = next;
        }
        return cur >= 0 && m_records[cur].kind != 2 ? cur : -1;
    }

    // Each junction learns the faces whose curves meet at it; a junction
    // already found from another face with the same faces absorbs it.
    void name_and_merge_junctions()
    {
        // The loop runs over points, not records, because each merge renumbers records and j has
        // to be looked up afresh.
        for (int x = m_before_crossings; x < static_cast<int>(m_points.size()); ++x) {
            const int j = record_of_point(x);
            const std::vector<int> neighbours(m_records[j].neighbors.begin(), m_records[j].neighbors.end());
            for (const int a : neighbours) {
                const auto it = m_records[j].through.find(a);
                const int b = it == m_records[j].through.end() ? -1 : it->second;
                const int end_a = beyond(j, a);
                const int end_b = b >= 0 ? beyond(j, b) : -1;
                if (end_a < 0 || end_b < 0) continue;
                // The ends reached on both sides identify the unsplit piece through the junction.
                // If 3-7, shared with face 20, crosses 5-9, shared with face 31, on face 12, the
                // junction gets the faces 12, 20 and 31, and finding it from face 20 or 31 can
                // give the same three.
                for (const segment& s : m_segments)
                    if (unordered(record_of_point(s.p), record_of_point(s.q)) == unordered(end_a, end_b))
                        m_records[j].junction_faces.insert(s.other_face);
            }
            m_records[j].junction_faces.insert(m_face);
            for (int k = 0; k < static_cast<int>(m_records.size()); ++k) {
                if (k == j || m_records[k].kind != 2 || m_records[k].junction_faces != m_records[j].junction_faces)
                    continue;
                merge_intersections(m_mesh, m_records, k, j);
                // The merge has dropped record j and may have moved another into its place, so
                // neither j nor k may be used any more.
                break;
            }
        }
    }

    Mesh& m_mesh;
    const int m_face;
    std::vector<EFIntersection>& m_records;
    const FaceIntersectionsHandle m_face_intersections;
    const EdgeIntersectionsHandle m_edge_intersections;
    const VertexIntersectionHandle m_intersection;
    const VertexTypeHandle m_vertex_type;

    HH m_h0;
    HH m_halfedges[3];
    VH m_corners[3];
    Vec3 m_p0, m_u, m_v;

    std::vector<Vec2> m_points;
    std::vector<int> m_vertices;
    int m_count = 0;
    int m_before_crossings = 0;
    // Keyed by record index, hence valid only until the first merge.
    std::unordered_map<int, int> m_point_of_record;
    std::map<int, int> m_point_of_vertex;
    std::vector<Pair> m_constraints;
    std::set<std::pair<int, int>> m_boundary;
    std::vector<segment> m_segments;
    std::vector<quill::Vector<int, 3>> m_triangles;
};

// Replaces old_index by new_index in one "intersections" list: in place, or
// dropped (the last entry taking its place) when new_index is there already.
void replace_in_list(std::vector<int>& list, int old_index, int new_index)
{
    const auto old_it = std::find(list.begin(), list.end(), old_index);
    if (old_it == list.end()) return;
    // Without this test a list that already holds new_index would name the same record twice.
    if (std::find(list.begin(), list.end(), new_index) == list.end()) {
        *old_it = new_index;
    } else {
        *old_it = list.back();
        list.pop_back();
    }
}

}  // namespace

int common_face_of_edges(const quill::TriMesh& mesh, int a, int b)
{
    if (a < 0 || b < 0) return -1;
    const auto faces = mesh.face_handles(EH(a));
    for (int i = 0; i < 2; ++i)
        if (faces[i].is_valid() && edge_has_face(mesh, b, faces[i].idx())) return faces[i].idx();
    return -1;
}

// Finds the face that meets `face` along the curve between a and b. If just one record crosses
// another face, that face is the answer: crossed faces 12 and 8 on face 8 give 12. If both cross
// the same other face, it is that one. If both cross `face` itself, their edges belong to the
// other face, so the face common to both edges is returned.
int find_connecting_face(const quill::TriMesh& mesh, const EFIntersection& a, const EFIntersection& b, int face)
{
    if (a.kind == 1) {
        if (b.face != face) return b.face;
        return face_beside(mesh, a, b);
    }
    if (b.kind == 1) {
        if (a.face != face) return a.face;
        return face_beside(mesh, b, a);
    }
    if (a.face != b.face) return a.face == face ? b.face : a.face;
    if (a.face != face) return a.face;
    const auto faces = mesh.face_handles(EH(a.edge));
    for (int i = 0; i < 2; ++i)
        if (faces[i].is_valid() && edge_has_face(mesh, b.edge, faces[i].idx())) return faces[i].idx();
    throw std::runtime_error("find_connecting_face: no connecting face found");
}

// Follows the curve from a in each direction, straight on through junctions by their pairing, and
// stops at the first record that is no junction. A plain record between a and b therefore makes
// the answer false.
bool reaches_intersection(const std::vector<EFIntersection>& records, int a, int b)
{
    for (const int first : records[a].neighbors) {
        int prev = a, cur = first;
        // Both a missing partner (-1) and the limit on steps end the walk, so a ring of junctions
        // cannot hold it for ever.
        for (size_t steps = 0; cur >= 0 && steps <= records.size(); ++steps) {
            if (cur == b) return true;
            if (records[cur].kind != 2) break;
            const auto it = records[cur].through.find(prev);
            if (it == records[cur].through.end()) break;
            prev = cur;
            cur = it->second;
        }
    }
    return false;
}

// Redirects whatever refers to old_index: the lists on face and edge, the vertex properties and
// the neighbours' links. Neither record's own links are changed as such, so a caller that joins
// two records has to combine those itself, and old_index must still be a valid record during the
// call.
void replace_intersection(quill::TriMesh& mesh, std::vector<EFIntersection>& records, int old_index, int new_index)
{
    FaceIntersectionsHandle face_intersections;
    const bool have_face_intersections = find_property(mesh, face_intersections, intersections_property);
    QUILL_ASSERT("quillfab::replace_intersection", have_face_intersections);
    EdgeIntersectionsHandle edge_intersections;
    const bool have_edge_intersections = find_property(mesh, edge_intersections, intersections_property);
    QUILL_ASSERT("quillfab::replace_intersection", have_edge_intersections);
    VertexIntersectionHandle intersection;
    const bool there = find_property(mesh, intersection, intersection_property);
    QUILL_ASSERT("quillfab::replace_intersection", there);

    const EFIntersection& old_record = records[old_index];
    if (old_record.face >= 0)
        replace_in_list(mesh.property(face_intersections, FH(old_record.face)), old_index, new_index);
    if (old_record.edge >= 0)
        replace_in_list(mesh.property(edge_intersections, EH(old_record.edge)), old_index, new_index);
    if (old_record.edge_vertex >= 0) mesh.property(intersection, VH(old_record.edge_vertex)) = new_index;
    if (old_record.face_vertex >= 0) mesh.property(intersection, VH(old_record.face_vertex)) = new_index;
    for (const int v : old_record.junction_vertices) mesh.property(intersection, VH(v)) = new_index;

    for (const int r : std::vector<int>(old_record.neighbors.begin(), old_record.neighbors.end())) {
        if (r == old_index) continue;
        EFIntersection& neighbour = records[r];
        if (neighbour.neighbors.erase(old_index)) neighbour.neighbors.insert(new_index);
        const auto it = neighbour.through.find(old_index);
        if (it != neighbour.through.end()) {
            // Pairings are stored in both directions, so both entries change: with 4-9 and 9-4,
            // replacing 4 by 2 leaves 9-2 and 2-9. A partner of -1 has no entry of its own to
            // correct.
            const int s = it->second;
            neighbour.through.erase(it);
            if (s >= 0) neighbour.through[s] = new_index;
            neighbour.through[new_index] = s;
        }
    }
}

// Needs keep and drop to differ. Afterwards the last record sits at index drop, so indices held by
// the caller may be stale, even keep if it was the last. With six records, merging 4 into 2 moves
// record 5 to index 4 and leaves five.
void merge_intersections(quill::TriMesh& mesh, std::vector<EFIntersection>& records, int keep, int drop)
{
    {
        EFIntersection& k = records[keep];
        const EFIntersection& d = records[drop];
        k.neighbors.insert(d.neighbors.begin(), d.neighbors.end());
        // Inserting does not overwrite, so where both records pair the same neighbour the pairing
        // of keep stands.
        k.through.insert(d.through.begin(), d.through.end());
        k.junction_vertices.insert(k.junction_vertices.end(), d.junction_vertices.begin(), d.junction_vertices.end());
    }
    replace_intersection(mesh, records, drop, keep);
    const int last = static_cast<int>(records.size()) - 1;
    if (drop != last) {
        records[drop] = records[last];
        // Runs while the last record still exists, because its old index is read there; pop_back
        // has to follow.
        replace_intersection(mesh, records, last, drop);
    }
    records.pop_back();
}

std::vector<retriangulation_t> retriangulate_faces(quill::TriMesh& mesh, std::vector<EFIntersection>& records)
{
    FaceIntersectionsHandle face_intersections;
    EdgeIntersectionsHandle edge_intersections;
    VertexIntersectionHandle intersection;
    const bool there = find_property(mesh, face_intersections, intersections_property) &&
                       find_property(mesh, edge_intersections, intersections_property) &&
                       find_property(mesh, intersection, intersection_property);
    QUILL_ASSERT("quillfab::retriangulate_faces", there);

    VertexTypeHandle vertex_type;
    find_or_add_property(mesh, vertex_type, vertex_type_property);
    // Done before the cut vertices are added, so this covers just the vertices the mesh had on
    // entry.
    for (const VH v : mesh.all_vertices())
        mesh.property(vertex_type, v) = mesh.property(intersection, v) != -1 ? VERTEX_ON_CURVE : VERTEX_ORDINARY;

    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].kind != 0) continue;
        // Two vertices at one position, one for the crossed face and one for the faces beside the
        // crossing edge, keep the two sheets separate. All records get theirs before the first
        // face is handled, since collect_intersection_points reads them.
        const VH face_cut = mesh.add_vertex(quill::to_ovec(records[i].point));
        const VH edge_cut = mesh.add_vertex(quill::to_ovec(records[i].point));
        records[i].face_vertex = face_cut.idx();
        records[i].edge_vertex = edge_cut.idx();
        mesh.property(vertex_type, face_cut) = VERTEX_FACE_CUT;
        mesh.property(vertex_type, edge_cut) = VERTEX_EDGE_CUT;
        mesh.property(intersection, face_cut) = static_cast<int>(i);
        mesh.property(intersection, edge_cut) = static_cast<int>(i);
    }

    std::vector<retriangulation_t> result;
    // Faces are taken in index order and share the records, so a junction found on one face is
    // there to be matched by later ones. Uncut faces add no entry, so a position in the result is
    // not a face index.
    for (int f = 0; f < static_cast<int>(mesh.n_faces()); ++f)
        retriangulate_face(mesh, f, records, face_intersections, edge_intersections, intersection, vertex_type, result);
    return result;
}

void retriangulate_face(quill::TriMesh& mesh, int face, std::vector<EFIntersection>& records,
                        FaceIntersectionsHandle face_intersections, EdgeIntersectionsHandle edge_intersections,
                        VertexIntersectionHandle intersection, VertexTypeHandle vertex_type,
                        std::vector<retriangulation_t>& out)
{
    face_retriangulation(mesh, face, records, face_intersections, edge_intersections, intersection, vertex_type)
        .run(out);
}

}  // namespace quillfab
