/*
 * Turns a mesh into one long closed strand. compute_strand() brings the triangles into the lattice
 * frame, rasterizes them into cells and hands these to build_strand(), which keeps the longest
 * ring that grow_strands() returns. Growing starts with one ring per cell and joins neighbours
 * greedily, highest stored score first: find_join() locates where two rings can be opened and
 * merge_strands() splices them there. Strands are identified by their index while growing, so an
 * absorbed ring is emptied rather than erased.
 */
#include "fab/strand/strand_construction.h"

#include <algorithm>
#include <iostream>
#include <limits>
#include <stdexcept>

#include <boost/unordered_map.hpp>

#include "fab/crystal/cubic_crystal.h"
#include "fab/basics/soup.h"
#include "fab/strand/bcc_tet_strand.h"
#include "fab/strand/cubic_strand.h"
#include "fab/strand/tet_strand.h"
#include "quill/Matrix.h"
#include "quill/Rotation.h"
#include "quill/TriMesh.h"

namespace quillfab {

namespace {

using vec3 = quill::Vector<double, 3>;
using owner_map_t = boost::unordered_map<cell_t, int, quill::Hasher>;

// Less-than on the score makes the standard heap functions keep the highest score at the front.
bool lower_score(const merge_candidate_t& a, const merge_candidate_t& b)
{
    return a.score < b.score;
}

cell_t neighbor(const cell_t& c, int face)
{
    const cell_t d = face_offset(face);
    return cell_t(c[0] + d[0], c[1] + d[1], c[2] + d[2]);
}

vec3 apply(const mat_t<3, 3, double>& m, const vec3& p)
{
    vec3 q;
    for (int r = 0; r < 3; ++r)
        q[r] = m(r, 0) * p[0] + m(r, 1) * p[1] + m(r, 2) * p[2];
    return q;
}

}  // namespace

// Takes the axis with the largest difference, the lower axis on a tie. From (0,0,0) to (0,-1,0)
// the axis is 1 and the side 0, which gives face 2; equal cells give 1.
int face_direction(const cell_t& a, const cell_t& b)
{
    const cell_t d(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
    const int ax = std::abs(d[0]), ay = std::abs(d[1]), az = std::abs(d[2]);
    int axis;
    if (ax >= az)
        axis = ax < ay ? 1 : 0;
    else
        axis = ay < az ? 2 : 1;
    return 2 * axis + (d[axis] >= 0 ? 1 : 0);
}

std::pair<element_t, element_t> element_box(const std::vector<element_t>& elements)
{
    // An empty list leaves this inverted box, which is neutral when boxes are combined by min and
    // max.
    element_t lo(INT_MAX, INT_MAX, INT_MAX, INT_MAX), hi(-INT_MAX, -INT_MAX, -INT_MAX, -INT_MAX);
    for (const element_t& e : elements) {
        for (int c = 0; c < 4; ++c) {
            lo[c] = std::min(lo[c], e[c]);
            hi[c] = std::max(hi[c], e[c]);
        }
    }
    return {lo, hi};
}

// Elements per unit of the longest side, which favours compact rings: three cubic cells in a row
// give 24 / 2 = 12, in an L 24 / 1 = 24. The extent is a difference of cell indices, so a ring
// within one cell has extent 0 and scores infinity.
double strand_score(const strand_t& strand)
{
    if (strand.elements.empty())
        return -1;
    const auto box = element_box(strand.elements);
    long extent = 0;
    for (int c = 0; c < 3; ++c)
        extent = std::max(extent, long(box.second[c]) - long(box.first[c]));
    if (extent == 0)
        return std::numeric_limits<double>::infinity();
    return double(strand.elements.size()) / double(extent);
}

namespace {

// Where two rings join: after a[i], through b from b[p] to b[q], back to a[j].
struct join_t
{
    // i and j index a, p and q index b. p stays -1 when there is no join, and that is what the
    // callers test.
    int i = -1, j = -1, p = -1, q = -1;
    // Set when b passes the two counterparts in the same order as a; b must then be walked
    // backwards in the joined ring.
    bool same_way = false;
};

// The first pair of a's pieces in ca that both touch the face towards cb
// and whose counterparts across it follow each other in b; printing what
// it could not find, as merging does.
template <class T>
join_t find_join(const T& a, const T& b, const cell_t& ca, const cell_t& cb)
{
    // cb serves only to pick the face. The counterparts come from across_face(), so ca and cb must
    // be face neighbours for them to lie in cb.
    const int face = face_direction(ca, cb);
    const std::vector<element_t>& A = a.elements;
    const std::vector<element_t>& B = b.elements;
    const int n = int(A.size()), m = int(B.size());
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        // Both ends of the link must lie in ca, since a grown ring also runs through other cells.
        // The closing link, from the last element to the first, is tried too.
        if (element_cell(A[i]) != ca || element_cell(A[j]) != ca || !a.touches_face(A[i][3], face) ||
            !a.touches_face(A[j][3], face))
            continue;
        const element_t a2 = a.across_face(A[i], face), b2 = a.across_face(A[j], face);
        join_t join;
        for (int k = 0; k < m && join.p < 0; ++k) {
            const int l = (k + 1) % m;
            if (B[k] == a2 && B[l] == b2) {
                join.p = k;
                join.q = l;
                join.same_way = true;
            } else if (B[l] == a2 && B[k] == b2) {
                join.p = l;
                join.q = k;
            }
        }
        // One unmatched pair does not settle it: a later pair in ca may still have its
        // counterparts adjacent in b.
        if (join.p < 0) {
            std::cout << "nodes " << a2 << " and " << b2 << " not found in " << B << std::endl;
            continue;
        }
        join.i = i;
        join.j = j;
        return join;
    }
    std::cout << "could not merge strands " << A << " and " << B << std::endl;
    return join_t();
}

using cell_box_t = std::pair<element_t, element_t>;

// strand_score of the joined ring, which holds the elements of both: their
// count over the largest extent of the two boxes together.
double joined_score(size_t elements, const cell_box_t& a, const cell_box_t& b)
{
    long extent = 0;
    for (int c = 0; c < 3; ++c)
        extent = std::max(extent, long(std::max(a.second[c], b.second[c])) - long(std::min(a.first[c], b.first[c])));
    if (extent == 0)
        return std::numeric_limits<double>::infinity();
    return double(elements) / double(extent);
}

// The score of a trial join, without building the joined ring.
template <class T>
double trial_score(const T& a, const T& b, const cell_box_t& box_a, const cell_box_t& box_b, const cell_t& ca,
                   const cell_t& cb)
{
    // Lower than the score of a possible join, so pairs that cannot be joined sink in the heap.
    if (find_join(a, b, ca, cb).p < 0)
        return -1;
    return joined_score(a.elements.size() + b.elements.size(), box_a, box_b);
}

}  // namespace

// Opens the link i-j of a and the link p-q of b, then connects A[i] to B[p] and B[q] to A[j]. The
// result is one closed ring holding all n + m elements; an empty strand reports that no join was
// found.
template <class T>
T merge_strands(const T& a, const T& b, const cell_t& ca, const cell_t& cb)
{
    const join_t join = find_join(a, b, ca, cb);
    if (join.p < 0)
        return T();
    const std::vector<element_t>& A = a.elements;
    const std::vector<element_t>& B = b.elements;
    const int n = int(A.size()), m = int(B.size());
    const int p = join.p, q = join.q;
    std::vector<element_t> ring;
    ring.reserve(n + m);
    ring.insert(ring.end(), A.begin(), A.begin() + join.i + 1);
    // Walks b backwards from p round to q. With m = 4, p = 1 and q = 2 this appends B[1], B[0],
    // B[3], B[2].
    if (join.same_way) {
        for (int k = p; k >= 0; --k)
            ring.push_back(B[k]);
        // When q is 0, p is m - 1 and the loop above has already copied all of b; a second pass
        // would duplicate it.
        if (q != 0)
            for (int k = m - 1; k >= q; --k)
                ring.push_back(B[k]);
    } else {
        // Here q comes just before p in b, so b is walked forwards. With m = 4, p = 2 and q = 1
        // this appends B[2], B[3], B[0], B[1]; when p is 0 the first loop covers everything.
        for (int k = p; k < m; ++k)
            ring.push_back(B[k]);
        if (p != 0)
            for (int k = 0; k <= q; ++k)
                ring.push_back(B[k]);
    }
    // j is 0 when a was opened at its closing link; the first insert then copied the whole of a.
    if (join.j != 0)
        ring.insert(ring.end(), A.begin() + join.j, A.end());
    return T(ring);
}

// In each candidate, cell_first belongs to strand first and cell_second to strand second.
// find_join() looks for its pair in the first strand's cell, so whatever reorders the strands has
// to reorder the cells with them.
template <class T>
std::vector<T> grow_strands(const cell_set_t& cells)
{
    std::vector<T> strands;
    std::vector<cell_box_t> boxes;  // element_box of each strand
    owner_map_t owner;
    for (const cell_t& cell : cells) {
        owner[cell] = int(strands.size());
        strands.push_back(T(cell));
        boxes.push_back(element_box(strands.back().elements));
    }
    // Trial joins are scored from the two strands' boxes: the joined ring
    // holds the elements of both, so building it would give the same score.
    const auto score = [&](int a, int b, const cell_t& ca, const cell_t& cb) {
        return trial_score(strands[a], strands[b], boxes[a], boxes[b], ca, cb);
    };
    std::cout << "created " << strands.size() << " initial strands. " << std::endl;

    std::vector<merge_candidate_t> candidates;
    for (int f = 0; f < int(strands.size()); ++f) {
        cell_set_t visited;
        for (const element_t& e : strands[f].elements) {
            const cell_t cell = element_cell(e);
            for (int face = 0; face < 6; ++face) {
                const cell_t nb = neighbor(cell, face);
                // The pieces of a ring share its cell, so without this set the same neighbour
                // would be queued once for each piece.
                if (!visited.insert(nb).second)
                    continue;
                const auto found = owner.find(nb);
                // Skipping lower indices lists each neighbouring pair once, from its lower strand,
                // and leaves out the strand itself.
                if (found == owner.end() || found->second <= f)
                    continue;
                const int g = found->second;
                candidates.push_back({f, g, cell, nb, score(f, g, cell, nb)});
            }
        }
    }
    if (candidates.size() > 1)
        std::make_heap(candidates.begin(), candidates.end(), lower_score);

    // Stops with one candidate left (see the header).
    while (candidates.size() > 1) {
        // pop_heap moves the best candidate to the back and leaves the rest a valid heap, so a
        // failed merge can simply go on with the next one.
        std::pop_heap(candidates.begin(), candidates.end(), lower_score);
        const merge_candidate_t top = candidates.back();
        candidates.pop_back();
        T merged = merge_strands(strands[top.first], strands[top.second], top.cell_first, top.cell_second);
        if (merged.elements.empty())
            continue;
        const int f = top.first, g = top.second;
        // The owner entries equal to g are exactly the cells of strand g.
        for (const element_t& e : strands[g].elements)
            owner[element_cell(e)] = f;
        strands[f].elements = std::move(merged.elements);
        strands[g].elements.clear();
        // f's box must take in g's before g's is reset below; the union equals the box of the
        // merged elements without scanning them.
        for (int c = 0; c < 4; ++c) {
            boxes[f].first[c] = std::min(boxes[f].first[c], boxes[g].first[c]);
            boxes[f].second[c] = std::max(boxes[f].second[c], boxes[g].second[c]);
        }
        boxes[g] = element_box({});

        std::vector<merge_candidate_t> kept;
        kept.reserve(candidates.size());
        // Rewrites the candidates for the merge: links between f and g are dropped, as they would
        // now join the strand to itself, and links from g to a third strand pass to f with a new
        // score.
        for (const merge_candidate_t& c : candidates) {
            if (c.first == f && c.second == g)
                continue;
            // Rewritten candidates put f first whatever its index, so first may exceed second and
            // the pair f, g has to be recognised in both orders.
            if (c.first == g) {
                if (c.second == f)
                    continue;
                kept.push_back({f, c.second, c.cell_first, c.cell_second,
                                score(f, c.second, c.cell_first, c.cell_second)});
            } else if (c.second == g) {
                // Strands and cells swap together: after merging 7 into 5, candidate (2, 7) with
                // cells (ca, cb) becomes (5, 2) with cells (cb, ca).
                kept.push_back({f, c.first, c.cell_second, c.cell_first,
                                score(f, c.first, c.cell_second, c.cell_first)});
            } else {
                kept.push_back(c);
            }
        }
        candidates.swap(kept);
        // The filtered list with its new scores is no longer in heap order, so the heap is built
        // afresh.
        if (candidates.size() > 1)
            std::make_heap(candidates.begin(), candidates.end(), lower_score);
    }

    std::vector<T> result;
    for (T& s : strands)
        if (!s.elements.empty())
            result.push_back(std::move(s));
    return result;
}

// Keeps a copy of the longest strand, the earliest one on a tie. Without cells the result's strand
// is left as it was, which compute_strand() reports as empty.
template <class T>
void build_strand(const cell_set_t& cells, strand_result_t& result)
{
    const std::vector<T> strands = grow_strands<T>(cells);
    if (strands.empty())
        return;
    size_t best = 0;
    for (size_t k = 1; k < strands.size(); ++k)
        if (strands[k].elements.size() > strands[best].elements.size())
            best = k;
    std::cout << "selected strand of length " << strands[best].elements.size() << " from " << strands.size()
              << " candidates." << std::endl;
    result.strand.reset(new T(strands[best].elements));
}

strand_result_t compute_strand(const quill::TriMesh& mesh, const std::string& type, const vec3& origin,
                               const vec3& x_axis, const vec3& y_axis, double spacing)
{
    // Only z is normalised; x_axis and y_axis enter the matrix as given, so they must be
    // perpendicular unit vectors for it to be a rotation.
    const vec3 z = x_axis.cross(y_axis).unit_vector();
    strand_result_t result;
    result.crystal.reset(new cubic_crystal_t(spacing, origin));

    std::vector<triangle_t<3>> tris = triangles(mesh);
    quill::Matrix<double, 3> columns;
    for (int r = 0; r < 3; ++r) {
        columns(r, 0) = x_axis[r];
        columns(r, 1) = y_axis[r];
        columns(r, 2) = z[r];
    }
    // The matrix takes lattice axes to mesh axes, and the conjugate undoes that. With x_axis =
    // (0,1,0) and y_axis = (-1,0,0), the mesh point (0,1,0) becomes (1,0,0).
    const quill::Rotation inverse = quill::Rotation::from_matrix(columns).conjugate();
    const bool sheared = type == "tetrahedral_BCC";
    const mat_t<3, 3, double> unshear = sheared ? bcc_shear_inverse() : mat_t<3, 3, double>::identity();
    // The rotation is undone before the shear, because a strand position is sheared first and
    // rotated afterwards. Swapping the two would skew the mesh along the wrong axes.
    for (triangle_t<3>& t : tris) {
        t.p0 = apply(unshear, inverse * t.p0);
        t.p1 = apply(unshear, inverse * t.p1);
        t.p2 = apply(unshear, inverse * t.p2);
    }
    const cell_set_t cells = result.crystal->rasterize(tris);
    std::cout << "base crystal has " << cells.size() << " nodes." << std::endl;

    // The type is checked only here, so an unknown name throws after the mesh has been rasterized
    // without shear.
    if (type == "cubic")
        build_strand<cubic_strand_t>(cells, result);
    else if (type == "tetrahedral")
        build_strand<tet_strand_t>(cells, result);
    else if (sheared)
        build_strand<bcc_tet_strand_t>(cells, result);
    else
        throw std::runtime_error("unknown strand type.");

    if (result.strand)
        std::cout << "strand has " << result.strand->elements.size() << " elements " << std::endl;
    else
        std::cout << "strand is empty." << std::endl;
    return result;
}

// The template bodies live in this source file, so other sources can link only against the kinds
// instantiated here. A new kind needs its own lines below and a branch in compute_strand().
template void build_strand<cubic_strand_t>(const cell_set_t&, strand_result_t&);
template void build_strand<tet_strand_t>(const cell_set_t&, strand_result_t&);
template void build_strand<bcc_tet_strand_t>(const cell_set_t&, strand_result_t&);
template std::vector<cubic_strand_t> grow_strands<cubic_strand_t>(const cell_set_t&);
template std::vector<tet_strand_t> grow_strands<tet_strand_t>(const cell_set_t&);
template std::vector<bcc_tet_strand_t> grow_strands<bcc_tet_strand_t>(const cell_set_t&);
template cubic_strand_t merge_strands<cubic_strand_t>(const cubic_strand_t&, const cubic_strand_t&, const cell_t&,
                                                      const cell_t&);
template tet_strand_t merge_strands<tet_strand_t>(const tet_strand_t&, const tet_strand_t&, const cell_t&,
                                                  const cell_t&);
template bcc_tet_strand_t merge_strands<bcc_tet_strand_t>(const bcc_tet_strand_t&, const bcc_tet_strand_t&,
                                                          const cell_t&, const cell_t&);

}  // namespace quillfab
