// Extraction of one level of a level set: every cube of the band whose corners
// change sign is polygonised on its own. The contour is traced on the cube's
// six faces, the face segments are chained into loops (once per sign case, in
// a table) and each loop is closed by a fan around its centre. Crossing
// vertices are shared through their grid edge, so the cubes' pieces join into
// one closed surface.

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "fab/narrow_band/detail/cube_cases.h"
#include "fab/narrow_band/detail/levelset_log.h"
#include "fab/narrow_band/levelset.h"
#include "fab/mesh/mesh_utils.h"
#include "quill/Debug.h"

namespace quillfab {

namespace {

using VH = OpenMesh::VertexHandle;
using cell_type = levelset_t::cell_type;
using grid_type = levelset_t::grid_type;
using V3 = quill::Vector<double, 3>;

int popcount(uint64_t x)
{
    return levelset_t::grid_type::popcount(x);
}

// The number of every grid edge that the level crosses, and when asked for,
// its crossing vertex. Such an edge joins two cells of the band, and its
// lower cell lies in one of the grid's bricks: a first pass sets one bit per
// cell and axis of each brick for the crossing edges, and a brick's crossings
// are then numbered side by side, axis by axis in the order of those bits (no
// hashing, 40 bytes per brick, and four per crossing for the vertices).
class edge_vertex_table
{
public:
    explicit edge_vertex_table(size_t bricks) : m_bricks(bricks) {}

    void mark(size_t brick, int cell, int axis) { m_bricks[brick].bits[axis] |= uint64_t(1) << cell; }

    // After the marks: numbers the marked edges and answers how many there are.
    size_t finish()
    {
        size_t n = 0;
        for (auto& b : m_bricks)
            for (int axis = 0; axis < 3; ++axis) {
                b.first[axis] = static_cast<uint32_t>(n);
                n += static_cast<size_t>(popcount(b.bits[axis]));
            }
        m_count = n;
        return n;
    }

    // One vertex per crossing, every one -1 (none yet).
    void clear_vertices() { m_vertex.assign(m_count, -1); }

    // The slot of a marked edge: its crossing's number, 0 .. finish() - 1.
    uint32_t slot(size_t brick, int cell, int axis) const
    {
        const brick_bits& b = m_bricks[brick];
        return b.first[axis] + static_cast<uint32_t>(popcount(b.bits[axis] & ((uint64_t(1) << cell) - 1)));
    }

    // The vertex of a slot (after clear_vertices).
    int& vertex(uint32_t slot) { return m_vertex[slot]; }

private:
    struct brick_bits
    {
        uint64_t bits[3] = {0, 0, 0};  ///< bit i of bits[a]: the edge along axis a from local cell i
        uint32_t first[3] = {0, 0, 0};  ///< slot of the brick's first crossing along each axis
    };
    std::vector<brick_bits> m_bricks;
    size_t m_count = 0;
    std::vector<int> m_vertex;
};

// The cube edges, corner offsets and sign cases shared with the level-set
// library (fab/narrow_band/detail/cube_cases.h).
const auto& kEdgeCorners = detail::kCubeEdgeCorners;
const auto& kEdgeAxis = detail::kCubeEdgeAxis;
using detail::cube_case;
using detail::cube_cases;

cell_type corner_offset(int corner)
{
    return cell_type(corner & 1, (corner >> 1) & 1, (corner >> 2) & 1);
}

// The cubes of one brick (by the local index of their lowest corner) that may
// be crossed, given the brick's cells with a value and those above the
// level. A cube whose corners all lie in the brick (local x, y and z below
// 3) is known from the masks alone: it is crossed when all eight corners
// hold a value, one at least above the level and one at least not. The cubes
// on the brick's upper faces reach into neighbouring bricks and stay
// candidates when their lowest corner holds a value.
uint64_t cubes_to_visit(uint64_t present, uint64_t above)
{
    static_assert(grid_type::kSide == 4, "the masks below are those of 4 x 4 x 4 bricks");
    constexpr uint64_t kInner = 0x0000'0777'0777'0777ull;  // local x, y, z in 0 .. 2
    uint64_t all_present = present, all_above = above, any_above = above;
    for (int k = 1; k < 8; ++k) {
        const int shift = (k & 1) + 4 * ((k >> 1) & 1) + 16 * ((k >> 2) & 1);
        all_present &= present >> shift;
        all_above &= above >> shift;
        any_above |= above >> shift;
    }
    const uint64_t crossed_inner = kInner & all_present & any_above & ~all_above;
    return (present & ~kInner) | crossed_inner;
}

// Writes the fans of the loops straight into the mesh's connectivity, leaving
// it as OpenMesh's add_face leaves a closed surface made of the same faces in
// the same order: each face's halfedges link in its corner order, an edge is
// made when a face first uses it (from that face's corner i to corner i + 1,
// corners in order), a face's halfedge is the one into its first corner and a
// vertex's halfedge is its outgoing one in the last face around it. add_face
// pays for keeping every boundary of the part built so far linked; a closed
// surface ends without boundary, so those links are never needed.
//
// An edge between two crossings lies on one cube face and joins the fans of
// the two cubes on either side; each crossing lies on four cube faces, so it
// has at most four such edges, kept in four slots per crossing (by its number
// in the edge table; the loops' centres need none) as their halfedges into
// the crossing's vertex, until the second fan uses them. The first slot also
// tells the crossing's vertex once it has one (vertex_of): the fan that made
// the vertex made its edges. The edges to a loop's centre stay within its fan.
// Anything else (a fifth edge at a crossing, an oriented edge used twice)
// means the faces are not those of a closed manifold surface: failed() tells,
// and the caller builds the mesh again through add_face.
//
// The mesh comes sized to the counts the first pass found (a closed surface
// of F triangles has 3F / 2 edges), so that its arrays and properties are set
// once rather than grown element by element; vertices, edges and faces take
// the next handle in order, as new_vertex, new_edge and new_face hand them
// out. finish() tells whether every element was used and every edge between
// crossings got its second face; otherwise the build failed.
class closed_fan_builder
{
public:
    using HH = OpenMesh::HalfedgeHandle;

    closed_fan_builder(quill::TriMesh& mesh, size_t crossings, size_t vertices, size_t edges, size_t faces)
        : m_mesh(mesh), m_slots(4 * crossings, -1), m_vertices(vertices), m_edges(edges), m_faces(faces)
    {
        m_mesh.resize(vertices, edges, faces);
    }

    bool failed() const { return m_failed; }

    // The vertex of the crossing, or -1 before the fan of one has used it.
    int vertex_of(uint32_t crossing) const
    {
        const int h = m_slots[4 * static_cast<size_t>(crossing)];
        return h < 0 ? -1 : m_mesh.to_vertex_handle(HH(h)).idx();
    }

    // The next vertex, at p.
    VH add_vertex(const OpenMesh::Vec3d& p)
    {
        if (m_next_vertex == m_vertices) {
            m_failed = true;
            return VH(static_cast<int>(m_vertices - 1));
        }
        const VH v(static_cast<int>(m_next_vertex++));
        m_mesh.set_point(v, p);
        return v;
    }

    // False when the build failed or left the surface open or elements unused.
    bool finish()
    {
        if (m_next_vertex != m_vertices || m_next_edge != m_edges || m_next_face != m_faces || m_rims_open != 0)
            m_failed = true;
        return !m_failed;
    }

    // The faces (centre, loop[i - 1], loop[i]) for i = 0 .. n - 1, loop[-1]
    // meaning loop[n - 1], as add_fan(mesh, loop, centre, true) adds them;
    // crossing[i] is the number of loop[i]'s crossing.
    void add_fan(const std::vector<VH>& loop, const std::vector<uint32_t>& crossing, VH centre)
    {
        const size_t n = loop.size();
        if (m_failed || n < 2) {
            m_failed = true;
            return;
        }
        // The spoke to loop[i]: the halfedge centre -> loop[i] once made.
        m_spokes.assign(n, HH());
        for (size_t i = 0; i < n; ++i) {
            const size_t p = i == 0 ? n - 1 : i - 1;
            add_face(centre, loop[p], loop[i], crossing[p], crossing[i], p, i);
            if (m_failed) return;
        }
    }

private:
    // The halfedge c -> a (a = loop[p]), made when its edge is new.
    HH spoke_out(VH c, VH a, size_t p, bool& made)
    {
        made = !m_spokes[p].is_valid();
        if (made) m_spokes[p] = new_edge(c, a);
        return m_spokes[p];
    }

    // The next edge's halfedge start -> end (what new_edge sets), or an
    // invalid handle and failure when the edges are used up.
    HH new_edge(VH start, VH end)
    {
        if (m_next_edge == m_edges) {
            m_failed = true;
            return HH();
        }
        const HH h(static_cast<int>(2 * m_next_edge++));
        m_mesh.set_vertex_handle(h, end);
        m_mesh.set_vertex_handle(m_mesh.opposite_halfedge_handle(h), start);
        return h;
    }

    // The halfedge a -> b between the crossings ca and cb, made when its edge
    // is new.
    HH rim(VH a, VH b, uint32_t ca, uint32_t cb, bool& made)
    {
        made = false;
        const int* sa = &m_slots[4 * static_cast<size_t>(ca)];
        for (int k = 0; k < 4; ++k) {
            if (sa[k] < 0) break;
            // The slot holds x -> a; o is a -> x.
            const HH o = m_mesh.opposite_halfedge_handle(HH(sa[k]));
            if (m_mesh.to_vertex_handle(o) != b) continue;
            if (m_mesh.face_handle(o).is_valid()) {
                // a -> b is taken already: a second face on the same side.
                m_failed = true;
                return o;
            }
            --m_rims_open;
            return o;
        }
        made = true;
        const HH h = new_edge(a, b);
        if (m_failed) return h;
        ++m_rims_open;
        if (!remember(ca, m_mesh.opposite_halfedge_handle(h)) || !remember(cb, h)) m_failed = true;
        return h;
    }

    // Keeps h, a halfedge into the crossing's vertex.
    bool remember(uint32_t crossing, HH h)
    {
        int* s = &m_slots[4 * static_cast<size_t>(crossing)];
        for (int k = 0; k < 4; ++k)
            if (s[k] < 0) {
                s[k] = h.idx();
                return true;
            }
        return false;
    }

    // The face (c, a, b) with a = loop[p], b = loop[i], whose crossings are
    // ca and cb.
    void add_face(VH c, VH a, VH b, uint32_t ca, uint32_t cb, size_t p, size_t i)
    {
        // add_face makes the missing edges in corner order after finding the
        // existing ones, so the new edges of one face are numbered c -> a,
        // a -> b, b -> c. The spoke b -> c is the opposite of c -> b, which
        // the face (c, b, loop[i + 1]) uses; it is made here when new.
        HH h[3];
        bool made0, made1;
        h[0] = spoke_out(c, a, p, made0);
        if (m_failed) return;
        h[1] = rim(a, b, ca, cb, made1);
        if (m_failed) return;
        if (m_spokes[i].is_valid()) {
            h[2] = m_mesh.opposite_halfedge_handle(m_spokes[i]);
        } else {
            h[2] = new_edge(b, c);
            if (m_failed) return;
            m_spokes[i] = m_mesh.opposite_halfedge_handle(h[2]);
        }
        if (m_mesh.face_handle(h[0]).is_valid() || m_mesh.face_handle(h[2]).is_valid() ||
            m_mesh.face_handle(h[1]).is_valid()) {
            m_failed = true;
            return;
        }
        if (m_next_face == m_faces) {
            m_failed = true;
            return;
        }
        const OpenMesh::FaceHandle f(static_cast<int>(m_next_face++));
        m_mesh.set_halfedge_handle(f, h[2]);
        for (int k = 0; k < 3; ++k) {
            m_mesh.set_face_handle(h[k], f);
            m_mesh.set_next_halfedge_handle(h[k], h[(k + 1) % 3]);
        }
        m_mesh.set_halfedge_handle(c, h[0]);
        m_mesh.set_halfedge_handle(a, h[1]);
        m_mesh.set_halfedge_handle(b, h[2]);
    }

    quill::TriMesh& m_mesh;
    std::vector<int> m_slots;
    std::vector<HH> m_spokes;
    size_t m_vertices, m_edges, m_faces;
    size_t m_next_vertex = 0, m_next_edge = 0, m_next_face = 0;
    // Edges between crossings with one face so far.
    long m_rims_open = 0;
    bool m_failed = false;
};

// Which values lie above the level: bit i of the mask of brick n for local
// cell i of brick n (read once per brick, so that the passes find the sign
// cases of cubes without reading values).
std::vector<uint64_t> above_level_masks(const grid_type& grid, double iso)
{
    std::vector<uint64_t> above(grid.brick_count(), 0);
    for (size_t n = 0; n < grid.brick_count(); ++n) {
        const grid_type::brick& b = grid.brick_at(n);
        uint64_t mask = 0;
        // A packed brick holds its present cells' values in cell order.
        const double* value = b.values();
        int next = 0;
        for (uint64_t bits = b.present; bits; bits &= bits - 1) {
            const int i = __builtin_ctzll(bits);
            if (value[b.packed ? next++ : i] - iso > 0) mask |= uint64_t(1) << i;
        }
        above[n] = mask;
    }
    return above;
}

// The bricks around one brick b (b and its neighbours toward larger
// coordinates), their positions in brick order and their masks of values
// above the level. signs() finds the sign case of the cube at a cell of b
// (bit k: corner k above the level), in which of those bricks each corner
// lies and its local index there; false when a corner has no value.
// values() then reads the corner values, less iso.
struct brick_neighbourhood
{
    const grid_type::brick* around[8];
    size_t index[8];
    uint64_t above[8];
    void load(const grid_type& grid, const std::vector<uint64_t>& masks, size_t n)
    {
        const cell_type bkey = grid_type::brick_key(grid.brick_at(n).base);
        for (int k = 0; k < 8; ++k) {
            index[k] = k == 0 ? n : grid.find_brick_index(bkey + corner_offset(k));
            around[k] = index[k] == grid_type::npos ? nullptr : &grid.brick_at(index[k]);
            above[k] = index[k] == grid_type::npos ? 0 : masks[index[k]];
        }
    }
    [[gnu::always_inline]] bool signs(const cell_type& c, int (&holder)[8], int (&local)[8], int& config) const
    {
        config = 0;
        const cell_type& base = around[0]->base;
        // Per axis, the corner's part of the local index and the bit of
        // the neighbouring brick it lies in, for a step of 0 and of 1
        // along the axis: a step from the last layer wraps to the first
        // layer of the next brick.
        int part[3][2], over[3][2];
        for (int axis = 0; axis < 3; ++axis) {
            const int l = c[axis] - base[axis], shift = axis * grid_type::kShift;
            const bool last = l == grid_type::kSide - 1;
            part[axis][0] = l << shift;
            part[axis][1] = last ? 0 : (l + 1) << shift;
            over[axis][0] = 0;
            over[axis][1] = last ? 1 << axis : 0;
        }
        for (int k = 0; k < 8; ++k) {
            const int x = k & 1, y = (k >> 1) & 1, z = k >> 2;
            const int which = over[0][x] | over[1][y] | over[2][z];
            const grid_type::brick* b = around[which];
            const int i = part[0][x] + part[1][y] + part[2][z];
            if (!b || !((b->present >> i) & 1)) return false;
            holder[k] = which;
            local[k] = i;
            if ((above[which] >> i) & 1) config |= 1 << k;
        }
        return true;
    }
    void values(const int (&holder)[8], const int (&local)[8], double iso, double (&value)[8]) const
    {
        for (int k = 0; k < 8; ++k) value[k] = around[holder[k]]->at(local[k]) - iso;
    }
};

// What the first pass finds: the cubes the level crosses (bit i of
// crossed[n] for the cube whose lowest corner is local cell i of brick n; the
// second pass meets them in the first pass's order, brick by brick and by
// local index) and what the mesh will hold.
struct crossing_counts
{
    std::vector<uint64_t> crossed;
    size_t crossings = 0;
    size_t vertices = 0, edges = 0, faces = 0;
};

// The first pass: finds the crossing edges (marked and numbered in
// edge_vertices) and counts what the mesh will hold, so that its arrays are
// made at their final size (no growth by doubling, no slack).
crossing_counts count_crossings(const grid_type& grid, const std::vector<uint64_t>& above,
                                edge_vertex_table& edge_vertices)
{
    const cube_case* const cases = cube_cases();
    crossing_counts counts;
    counts.crossed.assign(grid.brick_count(), 0);
    size_t loops = 0, corners_of_loops = 0;
    brick_neighbourhood hood;
    for (size_t n = 0; n < grid.brick_count(); ++n) {
        const grid_type::brick& b = grid.brick_at(n);
        hood.load(grid, above, n);
        for (uint64_t bits = cubes_to_visit(b.present, above[n]); bits; bits &= bits - 1) {
            const int i = __builtin_ctzll(bits);
            const cell_type c = grid_type::local_cell(b, i);
            int holder[8], local[8];
            int config;
            if (!hood.signs(c, holder, local, config) || config == 0 || config == 255) continue;
            counts.crossed[n] |= uint64_t(1) << i;
            const cube_case& cc = cases[config];
            loops += static_cast<size_t>(cc.loops);
            for (unsigned m = cc.edges; m; m &= m - 1) {
                const int e = __builtin_ctz(m);
                const int a = kEdgeCorners[e][0];
                ++corners_of_loops;
                edge_vertices.mark(hood.index[holder[a]], local[a], kEdgeAxis[e]);
            }
        }
    }
    counts.crossings = edge_vertices.finish();
    counts.vertices = counts.crossings + loops;
    counts.edges = corners_of_loops * 3 / 2;
    counts.faces = corners_of_loops;
    return counts;
}

// The second pass, over the crossed cubes only: makes the vertices and hands
// every loop to close(loop, the loop's crossings, centre). A crossing's
// vertex, once made, is found through crossing_vertex(number) and given
// through keep_vertex(number, vertex).
class cube_polygoniser
{
public:
    cube_polygoniser(const levelset_t& ls, const std::vector<uint64_t>& above, const crossing_counts& counts,
                     const edge_vertex_table& edge_vertices, double iso, bool colours)
        : m_ls(ls), m_above(above), m_crossed(counts.crossed), m_edge_vertices(edge_vertices), m_iso(iso),
          m_colours(colours)
    {
    }

    template <class MakeVertex, class CrossingVertex, class KeepVertex, class Close>
    void run(quill::TriMesh& out, MakeVertex&& make_vertex, CrossingVertex&& crossing_vertex,
             KeepVertex&& keep_vertex, Close&& close) const
    {
        const grid_type& grid = m_ls.grid;
        const cube_case* const cases = cube_cases();
        std::vector<VH> loop;
        std::vector<uint32_t> loop_crossings;
        loop.reserve(16);
        loop_crossings.reserve(16);
        brick_neighbourhood hood;
        for (size_t n = 0; n < m_crossed.size(); ++n) {
            if (m_crossed[n] == 0) continue;
            hood.load(grid, m_above, n);
            for (uint64_t cubes = m_crossed[n]; cubes; cubes &= cubes - 1) {
                const cell_type c = grid_type::local_cell(grid.brick_at(n), __builtin_ctzll(cubes));
                int holder[8], local[8];
                int config;
                hood.signs(c, holder, local, config);  // a crossed cube: every corner has a value
                double value[8];
                hood.values(holder, local, m_iso, value);

                VH edge_vertex[12];
                uint32_t edge_crossing[12];
                for (unsigned m = cases[config].edges; m; m &= m - 1) {
                    const int e = __builtin_ctz(m);
                    const int a = kEdgeCorners[e][0], bc = kEdgeCorners[e][1];
                    const cell_type ca = c + corner_offset(a);
                    const uint32_t slot = m_edge_vertices.slot(hood.index[holder[a]], local[a], kEdgeAxis[e]);
                    edge_crossing[e] = slot;
                    const int stored = crossing_vertex(slot);
                    if (stored >= 0) {
                        edge_vertex[e] = VH(stored);
                        continue;
                    }
                    const cell_type cb = c + corner_offset(bc);
                    const V3 xa = m_ls.origin + m_ls.grid_spacing * V3(ca[0], ca[1], ca[2]);
                    const V3 xb = m_ls.origin + m_ls.grid_spacing * V3(cb[0], cb[1], cb[2]);
                    const double t = (0 - value[a]) / (value[bc] - value[a]);
                    const VH v = make_vertex(quill::to_ovec((1 - t) * xa + t * xb));
                    if (m_colours) out.set_color(v, quill::TriMesh::Color(100, 100, 100, 255));
                    keep_vertex(slot, v.idx());
                    edge_vertex[e] = v;
                }

                const cube_case& cc = cases[config];
                for (int l = 0, at = 0; l < cc.loops; at += cc.size[l++]) {
                    loop.clear();
                    loop_crossings.clear();
                    V3 centre(0.0, 0.0, 0.0);
                    for (int m = at; m < at + cc.size[l]; ++m) {
                        const VH v = edge_vertex[cc.edge[m]];
                        loop.push_back(v);
                        loop_crossings.push_back(edge_crossing[cc.edge[m]]);
                        centre += quill::to_vector(out.point(v));
                    }
                    centre /= static_cast<double>(loop.size());
                    const VH middle = make_vertex(quill::to_ovec(centre));
                    close(loop, loop_crossings, middle);
                }
            }
        }
    }

private:
    const levelset_t& m_ls;
    const std::vector<uint64_t>& m_above;
    const std::vector<uint64_t>& m_crossed;
    const edge_vertex_table& m_edge_vertices;
    double m_iso;
    bool m_colours;
};

// Builds the fans straight into the mesh's connectivity (closed_fan_builder);
// false when they are not those of a closed manifold surface.
bool build_closed_fans(quill::TriMesh& mesh, const cube_polygoniser& polygonise, const crossing_counts& counts)
{
    closed_fan_builder fans(mesh, counts.crossings, counts.vertices, counts.edges, counts.faces);
    polygonise.run(
        mesh, [&](const OpenMesh::Vec3d& p) { return fans.add_vertex(p); },
        [&](uint32_t crossing) { return fans.vertex_of(crossing); }, [](uint32_t, int) {},
        [&](const std::vector<VH>& loop, const std::vector<uint32_t>& crossing, VH middle) {
            fans.add_fan(loop, crossing, middle);
        });
    return fans.finish();
}

// Builds the fans through add_face into a new mesh, which sorts out a
// surface that is not closed and manifold (and says which faces it refused),
// as for any other mesh.
quill::Ref<quill::TriMesh> build_through_add_face(const cube_polygoniser& polygonise, const crossing_counts& counts,
                                                  edge_vertex_table& edge_vertices)
{
    auto mesh = quill::make_ref<quill::TriMesh>();
    mesh->reserve(counts.vertices, counts.edges, counts.faces);
    edge_vertices.clear_vertices();
    polygonise.run(
        *mesh, [&](const OpenMesh::Vec3d& p) { return mesh->add_vertex(p); },
        [&](uint32_t crossing) { return edge_vertices.vertex(crossing); },
        [&](uint32_t crossing, int v) { edge_vertices.vertex(crossing) = v; },
        [&](const std::vector<VH>& loop, const std::vector<uint32_t>&, VH middle) {
            add_fan(*mesh, loop, middle, true);
        });
    return mesh;
}

}  // namespace

quill::Ref<quill::TriMesh> levelset_t::extract_surface(double iso) const
{
    LEVELSET_LOG << "extracting " << iso << "-isosurface";
    auto mesh = quill::make_ref<quill::TriMesh>();
    const bool colours = mesh->has_vertex_colors();

    const std::vector<uint64_t> above = above_level_masks(grid, iso);
    edge_vertex_table edge_vertices(grid.brick_count());
    const crossing_counts counts = count_crossings(grid, above, edge_vertices);
    mesh->reserve(counts.vertices, counts.edges, counts.faces);

    const cube_polygoniser polygonise(*this, above, counts, edge_vertices, iso, colours);
    const bool closed = build_closed_fans(*mesh, polygonise, counts);
    if (!closed) mesh = build_through_add_face(polygonise, counts, edge_vertices);

    // The builder's count of edges between crossings still waiting for their
    // second face says the surface is closed; otherwise every edge is looked at.
    if (!closed)
        for (const auto ei : mesh->edges())
            QUILL_ASSERT("quillfab::levelset_t::extract_surface", !mesh->is_boundary(ei));

    LEVELSET_LOG << "extracted mesh with " << mesh->n_faces() << " faces.";
    return mesh;
}

}  // namespace quillfab
