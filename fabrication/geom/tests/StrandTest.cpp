// Strands: the geometry of cubic, tetrahedral and sheared tetrahedral pieces,
// joining rings across faces, growing the strand of a mesh's cells (coarse
// boxes, blocks, rows) and the ring invariants on random blobs of cells.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "MeshTestUtil.h"
#include "fab/strand/bcc_tet_strand.h"
#include "fab/strand/cubic_strand.h"
#include "fab/strand/strand_construction.h"
#include "fab/strand/tet_strand.h"
#include "quill/TriMesh.h"

namespace {

using Vec3 = quill::Vector<double, 3>;
using quillfab::bcc_tet_strand_t;
using quillfab::cell_set_t;
using quillfab::cell_t;
using quillfab::cubic_strand_t;
using quillfab::element_t;
using quillfab::strand_t;
using quillfab::tet_strand_t;

// Square roots that the expected corners of the tetrahedral and sheared pieces are written in, so
// that the table needs no rounded decimals for them.
const double r2 = std::sqrt(2.0), r3 = std::sqrt(3.0), r6 = std::sqrt(6.0);

// The piece index is the fourth number of an element, after the three of its cell. The order is
// that of the ring, so this shows the path through a cell.
std::vector<double> pieces(const strand_t& s)
{
    std::vector<double> out;
    for (const element_t& e : s.elements) out.push_back(e[3]);
    return out;
}
// These overloads flatten elements, points and lists into doubles, so that one table with one
// comparison loop can check answers of different types.
std::vector<double> numbers(const element_t& e) { return {double(e[0]), double(e[1]), double(e[2]), double(e[3])}; }
std::vector<double> numbers(const Vec3& v) { return {v[0], v[1], v[2]}; }
std::vector<double> numbers(const std::vector<int>& v) { return std::vector<double>(v.begin(), v.end()); }
std::vector<double> numbers(const std::vector<Vec3>& points)
{
    std::vector<double> out;
    for (const Vec3& p : points) out.insert(out.end(), {p[0], p[1], p[2]});
    return out;
}

// The operator is called by its qualified name, so the strand library's printer is chosen without
// relying on argument-dependent lookup.
std::string text(const std::vector<element_t>& elements)
{
    std::ostringstream out;
    quillfab::operator<<(out, elements);
    return out.str();
}

TEST(StrandClassesTest, AnswerAsTheirGeometrySays)
{
    // The ring of a cubic cell depends on whether the sum of its coordinates is even or odd. The
    // cell at -1 matters because -1 % 2 is -1 in C++, so a parity test that compares with 1 would
    // take it for even.
    const cubic_strand_t cube0(cell_t(0, 0, 0)), cube1(cell_t(1, 0, 0)), cube_neg(cell_t(-1, 0, 0));
    const tet_strand_t tet(cell_t(0, 0, 0));
    const bcc_tet_strand_t bcc(cell_t(0, 0, 0));
    struct Case
    {
        const char* label;
        // Run inside the loop and not while the table is built, so a failure is reported under its
        // label. The lambdas refer to the strands above, which outlive the table.
        std::function<std::vector<double>()> actual;
        std::vector<double> expected;
        // Zero demands exact equality. Answers that go through square roots or the shear get a
        // small allowance.
        double tolerance;
    };
    // Faces are numbered by axis, negative side first: 0 and 1 are -x and +x, 2 and 3 are -y and
    // +y, 4 and 5 are -z and +z. A cubic corner is a bit set with x as 1, y as 2 and z as 4, so
    // crossing +x from corner 1 lands on corner 0 of the next cell.
    const Case cases[] = {
        {"cubic ring of an even cell", [&] { return pieces(cube0); }, {0, 1, 5, 4, 6, 7, 3, 2}, 0},
        {"cubic ring of an odd cell", [&] { return pieces(cube1); }, {0, 1, 3, 2, 6, 7, 5, 4}, 0},
        {"cubic ring of a negative odd cell", [&] { return pieces(cube_neg); }, {0, 1, 3, 2, 6, 7, 5, 4}, 0},
        {"tetrahedral ring", [&] { return pieces(tet); }, {0, 1, 2, 3, 4, 5}, 0},
        {"sheared ring", [&] { return pieces(bcc); }, {0, 1, 2, 3, 4, 5}, 0},
        {"cubic joint types, even cell", [&] { return numbers(cube0.joint_types()); }, {4, 1, 4, 3, 4, 1, 4, 3}, 0},
        {"cubic joint types, odd cell", [&] { return numbers(cube1.joint_types()); }, {4, 3, 4, 1, 4, 3, 4, 1}, 0},
        {"tetrahedral joint types", [&] { return numbers(tet.joint_types()); }, {0, 0, 0, 0, 0, 0}, 0},
        {"tetrahedral parities", [&] { return numbers(tet.parities()); }, {0, 1, 0, 1, 0, 1}, 0},
        {"tetrahedral piece across another face",
         [&] { return numbers(tet.across_face(element_t(0, 0, 0, 5), 4)); },
         {0, 0, -1, 3},
         0},
        {"cubic corner across +x", [&] { return numbers(cube0.across_face(element_t(0, 0, 0, 1), 1)); }, {1, 0, 0, 0},
         0},
        {"tetrahedral pieces across their own faces",
         [&] {
             // Crossing a piece's own face adds 2 to its index, modulo 6: piece 4 leads to 0.
             std::vector<double> out;
             for (int s = 0; s < 6; ++s) out.push_back(tet.across_face(element_t(0, 0, 0, s), tet.face_of(s))[3]);
             return out;
         },
         {2, 3, 4, 5, 0, 1},
         0},
        {"tetrahedral pieces across their second faces",
         [&] {
             // The second face of a piece is the own face of the next piece in the ring. Crossing
             // it adds 4 modulo 6, which undoes the step of the case above: piece 0 goes to 2
             // across its own face, and 2 comes back to 0 across its second.
             std::vector<double> out;
             for (int s = 0; s < 6; ++s)
                 out.push_back(tet.across_face(element_t(0, 0, 0, s), tet.face_of((s + 1) % 6))[3]);
             return out;
         },
         {4, 5, 0, 1, 2, 3},
         0},
        {"a piece index outside the cell", [&] { return numbers(tet.across_face(element_t(0, 0, 0, 6), 1)); },
         {1, 0, 0, -1}, 0},
        {"tetrahedral piece 0 touches -z and -y, not +x",
         [&] { return std::vector<double>{double(tet.touches_face(0, 4)), double(tet.touches_face(0, 2)),
                                          double(tet.touches_face(0, 1))}; },
         {1, 1, 0},
         0},
        {"cubic corner 5 touches +x, -y and +z",
         [&] {
             // 5 is 1 + 4, so the corner is high in x, low in y and high in z, which sets the
             // entries for faces 1, 2 and 5.
             std::vector<double> out;
             for (int f = 0; f < 6; ++f) out.push_back(cube0.touches_face(5, f));
             return out;
         },
         {0, 1, 1, 0, 0, 1},
         0},
        {"cubic positions of corners 0 and 7",
         [&] {
             // Corners 0 and 7 lie 0.5 apart on each axis. With cells one unit apart, corner 1 at
             // x = 0 is then 0.5 from corner 0 of the next cell at x = 0.5, so links across a face
             // are as long as those inside a cell.
             std::vector<double> out = numbers(cube0.position(element_t(0, 0, 0, 0)));
             const std::vector<double> seven = numbers(cube0.position(element_t(0, 0, 0, 7)));
             out.insert(out.end(), seven.begin(), seven.end());
             return out;
         },
         {-0.5, -0.5, -0.5, 0, 0, 0},
         0},
        {"tetrahedral positions on +x and -z",
         [&] {
             // A tetrahedral piece sits at the centre of its own face: piece 2 of cell (2, 3, 4)
             // is half a unit towards +x, and piece 0 is half a unit towards -z. Centres of
             // adjoining faces are sqrt(0.5) apart, the link length expected further down.
             std::vector<double> out = numbers(tet.position(element_t(2, 3, 4, 2)));
             const std::vector<double> low = numbers(tet.position(element_t(0, 0, 0, 0)));
             out.insert(out.end(), low.begin(), low.end());
             return out;
         },
         {2.5, 3, 4, 0, 0, -0.5},
         0},
        {"tetrahedral piece vertices",
         [&] { return numbers(tet.piece_vertices()); },
         {r2 / 4, -r6 / 4, 0, r2 / 4, r6 / 12, -r3 / 3, -r2 / 4, r6 / 4, 0, 3 * r2 / 4, -r6 / 12, r3 / 3},
         1e-12},
        {"sheared piece vertices",
         [&] { return numbers(bcc.piece_vertices()); },
         {0, -1 / r3, 0, 1 / r3, 0, -1 / r3, 0, 1 / r3, 0, 1 / r3, 0, 1 / r3},
         1e-12},
        // Bit values scaled to the piece: a cube of edge 0.5, not the
        // (c & 1, c & 2, c & 4) corners of a 1 x 2 x 4 box.
        {"cubic piece vertices 2, 4 and 7",
         [&] {
             const std::vector<Vec3> v = cube0.piece_vertices();
             return numbers(std::vector<Vec3>{v[2], v[4], v[7]});
         },
         {0, 0.5, 0, 0, 0, 0.5, 0.5, 0.5, 0.5},
         0},
        {"kinds", [&] { return std::vector<double>{double(cube0.kind()), double(tet.kind()), double(bcc.kind())}; },
         {0, 1, 2}, 0},
        {"link lengths",
         [&] { return std::vector<double>{cube0.link_length(), tet.link_length(), bcc.link_length()}; },
         {0.5, 0.7071068, 0.5773503},
         5e-8},
        {"the sheared ring keeps sqrt(1/3) between its positions",
         [&] {
             // The index wraps, so the link from the last piece back to the first is measured too.
             std::vector<double> out;
             for (size_t k = 0; k < 6; ++k)
                 out.push_back((bcc.position(bcc.elements[(k + 1) % 6]) - bcc.position(bcc.elements[k])).length());
             return out;
         },
         std::vector<double>(6, std::sqrt(1.0 / 3)),
         1e-15},
        {"the sheared frame goes back to the lattice",
         [&] {
             // Piece 4 lies on the +y face, so for cell (1, 2, 3) the unsheared point must be (1,
             // 2.5, 3).
             const quillfab::mat_t<3, 3, double> m = quillfab::bcc_shear_inverse();
             const Vec3 p = bcc.position(element_t(1, 2, 3, 4));
             Vec3 q;
             for (int r = 0; r < 3; ++r) q[r] = m(r, 0) * p[0] + m(r, 1) * p[1] + m(r, 2) * p[2];
             return numbers(q);
         },
         {1, 2.5, 3},
         1e-12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<double> actual = c.actual();
        // Has to stop here when the sizes differ, since the loop below indexes both lists.
        ASSERT_EQ(c.expected.size(), actual.size());
        for (size_t k = 0; k < actual.size(); ++k) EXPECT_NEAR(c.expected[k], actual[k], c.tolerance) << k;
    }
}

// A rotation passes when its four quaternion parts are finite numbers and their squares add up to
// 1 within 1e-12. An acos of a value just beyond 1 would give NaN and fail here.
bool finite(const quill::Rotation& r)
{
    return std::isfinite(r.s) && std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z) &&
           std::fabs(r.s * r.s + r.x * r.x + r.y * r.y + r.z * r.z - 1) < 1e-12;
}

TEST(StrandClassesTest, RotationsAreUnitTurnsForEveryParityPair)
{
    // Pieces of both parities in turn, and twice the same parity: every pair
    // (L, M) of the tetrahedral rotations, whose angles come from acos of
    // dot products of unit vectors.
    const std::vector<element_t> chain = {element_t(0, 0, 0, 0), element_t(0, 0, 0, 1), element_t(0, 0, 0, 3),
                                          element_t(0, 0, 0, 2), element_t(0, 0, 0, 4)};
    // Built from a given list instead of a cell, so the order need not be that of a proper ring.
    // The parities run even, odd, odd, even, even, which gives all four pairs of neighbours.
    const tet_strand_t tet(chain);
    const bcc_tet_strand_t bcc(chain);
    // The casts give both strands one pointer type, which the braced list needs. The kind printed
    // in the trace tells which of the two failed.
    for (const tet_strand_t* s : {static_cast<const tet_strand_t*>(&tet), static_cast<const tet_strand_t*>(&bcc)}) {
        // Runs through the last element as well, so a rotation must be available at the end of the
        // list too.
        for (int i = 0; i < int(chain.size()); ++i) {
            SCOPED_TRACE(testing::Message() << "kind " << s->kind() << " element " << i);
            EXPECT_TRUE(finite(s->bend_rotation(i)));
            EXPECT_TRUE(finite(s->twist_rotation(i)));
        }
    }
    // Pieces 1 and 3 (both odd): no twist beyond laying the sheared piece's
    // first edge (along y) on its second (along z, z negated twice).
    geomtest::ExpectNear(Vec3(0, 0, 1), bcc.twist_rotation(1) * Vec3(0, 1, 0), 1e-12);

    const cubic_strand_t ring(cell_t(0, 0, 0));
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(finite(ring.bend_rotation(i)));
        EXPECT_TRUE(finite(ring.twist_rotation(i)));
    }
}

// A tetrahedral strand whose piece is flat (all four corners in one plane,
// turned by a seeded rotation): the dot products of the rotations' angles
// are then +-1 up to rounding.
class flat_piece_strand_t : public tet_strand_t
{
public:
    // The list goes to the base unchanged. Inside the initializer, turn(turn) sets the member from
    // the parameter of the same name.
    flat_piece_strand_t(const std::vector<element_t>& elements, const quill::Rotation& turn)
        : tet_strand_t(elements), turn(turn)
    {
    }
    std::vector<Vec3> piece_vertices() const override
    {
        // The four corners all have z = 0 before the turn, so they stay in one plane whatever the
        // rotation is, apart from rounding.
        std::vector<Vec3> p = {Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(1, 0, 0), Vec3(1, 2, 0)};
        for (Vec3& q : p) q = turn * q;
        return p;
    }
    quill::Rotation turn;
};

TEST(StrandClassesTest, RotationsOfAFlatPieceStayFinite)
{
    // Parities even, odd, odd, even, with an even pair where the list wraps round, so four
    // elements are enough for all four parity pairs.
    const std::vector<element_t> chain = {element_t(0, 0, 0, 0), element_t(0, 0, 0, 1), element_t(0, 0, 0, 3),
                                          element_t(0, 0, 0, 2)};
    std::mt19937 random(11);
    // Maps a raw draw onto -1 to 1: a draw of 0 gives -1 and the largest draw gives 1. The angle,
    // three times this, lies between -3 and 3 radians, close to half a turn either way.
    const auto unit = [&] { return double(random()) / double(random.max()) * 2 - 1; };
    for (int k = 0; k < 200; ++k) {
        const flat_piece_strand_t s(chain, quill::Rotation::from_angle_axis(3 * unit(), Vec3(unit(), unit(), unit())));
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(testing::Message() << "turn " << k << " element " << i);
            // Asserts, so the first bad rotation ends the test. Otherwise a single fault could be
            // reported for each of 200 turns and four elements.
            ASSERT_TRUE(finite(s.bend_rotation(i)));
            ASSERT_TRUE(finite(s.twist_rotation(i)));
        }
    }
}

TEST(StrandClassesTest, CubicJointsOfAStraightRunAndAStep)
{
    // Two rings joined along x: corners 1 -> (1,0,0,0) and (1,0,0,4) ->
    // (0,0,0,5) run straight across the face (joint 0) wherever they fall
    // in the list, the last element included.
    const cubic_strand_t a(cell_t(0, 0, 0)), b(cell_t(1, 0, 0));
    const cubic_strand_t joined = quillfab::merge_strands(a, b, cell_t(0, 0, 0), cell_t(1, 0, 0));
    ASSERT_EQ(16u, joined.elements.size());
    // Each shift makes a different element the first one, so each of the 16 takes a turn in the
    // last place, where the neighbours have to be found by wrapping round.
    for (int shift = 0; shift < 16; ++shift) {
        // Rotates the list to the left: element shift becomes the first, and the elements before
        // it move to the end.
        std::vector<element_t> turned(joined.elements.begin() + shift, joined.elements.end());
        turned.insert(turned.end(), joined.elements.begin(), joined.elements.begin() + shift);
        const cubic_strand_t s(turned);
        const std::vector<int> types = s.joint_types();
        // Counts the joints of each type. A type that does not occur reads as 0, because looking
        // it up creates the entry.
        std::map<int, int> by_type;
        for (int t : types) ++by_type[t];
        SCOPED_TRACE(shift);
        // The same joints wherever the list starts.
        std::vector<int> unturned(types.end() - shift, types.end());
        unturned.insert(unturned.end(), types.begin(), types.end() - shift);
        EXPECT_EQ(joined.joint_types(), unturned);
        // The ring crosses the face twice. At each crossing four corners lie in a line, for
        // example 0 and 1 of the first cell, then 0 and 1 of the second at x = -0.5, 0, 0.5 and 1.
        // That gives two straight places per crossing, and four in all.
        EXPECT_EQ(4, by_type[0]);
        for (int i = 0; i < 16; ++i) {
            // A type 2 joint must twist by half a turn about x, whose scalar part is cos(90
            // degrees) = 0. The sign of x is fixed as well, although the opposite quaternion would
            // describe the same turn.
            if (types[i] == 2) {
                const quill::Rotation r = s.twist_rotation(i);
                EXPECT_NEAR(0, r.s, 1e-15);
                EXPECT_NEAR(-1, r.x, 1e-15);
            }
        }
    }
}

// Starts from a unit cube and maps each vertex on its own, so 0 goes to lo and 1 goes to hi on
// each axis. Keep lo below hi on all three axes, since a swapped pair would mirror the cube and
// turn its faces inside out.
quill::TriMesh box(const Vec3& lo, const Vec3& hi)
{
    quill::TriMesh mesh;
    geomtest::add_cube(mesh, Vec3(0, 0, 0), 1);
    for (auto v : mesh.vertices()) {
        const Vec3 p = quill::to_vector(mesh.point(v));
        mesh.set_point(v, quill::to_ovec(Vec3(lo[0] + p[0] * (hi[0] - lo[0]), lo[1] + p[1] * (hi[1] - lo[1]),
                                              lo[2] + p[2] * (hi[2] - lo[2]))));
    }
    return mesh;
}

// A box around the cells 0..nx-1, 0..ny-1, 0..nz-1 of the unit lattice.
quill::TriMesh cell_box(int nx, int ny, int nz)
{
    // Nodes lie at whole numbers, and margins below one half keep the neighbours out: nx = 2 gives
    // x from -0.4 to 1.4, which holds 0 and 1 but not 2. No side passes through a node, so
    // rounding cannot decide what is inside.
    return box(Vec3(-0.4, -0.45, -0.35), Vec3(nx - 0.6, ny - 0.55, nz - 0.65));
}

// Pairs the result with the printed text, since the tests check both from a single call.
struct StrandRun
{
    quillfab::strand_result_t result;
    std::string output;
};

// Fixes the lattice to whole-number nodes, as cell_box expects. An exception would leave the
// capture open, so the test of an unknown type calls compute_strand itself and does its own
// capturing.
StrandRun run(const quill::TriMesh& mesh, const std::string& type)
{
    StrandRun r;
    testing::internal::CaptureStdout();
    r.result = quillfab::compute_strand(mesh, type, Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), 1.0);
    r.output = testing::internal::GetCapturedStdout();
    return r;
}

// All cells with indices from 0 up to, but not including, the given sizes. A size of 0 gives an
// empty set.
cell_set_t block(int nx, int ny, int nz)
{
    cell_set_t cells;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            for (int k = 0; k < nz; ++k) cells.insert(cell_t(i, j, k));
    return cells;
}

// The kind of strand cannot be deduced from the cells, so callers name T. The progress text is
// captured and dropped, and the lengths are sorted longest first, so a case does not depend on the
// order in which strands are returned.
template <class T>
std::vector<size_t> grown_lengths(const cell_set_t& cells)
{
    testing::internal::CaptureStdout();
    const std::vector<T> strands = quillfab::grow_strands<T>(cells);
    testing::internal::GetCapturedStdout();
    std::vector<size_t> lengths;
    for (const T& s : strands) lengths.push_back(s.elements.size());
    std::sort(lengths.rbegin(), lengths.rend());
    return lengths;
}

TEST(StrandConstructionTest, GrowsRowsAndBlocksOfCells)
{
    struct Case
    {
        const char* label;
        cell_set_t cells;
        // The lengths add up to 8 pieces per cell for cubic strands and 6 for the tetrahedral
        // kinds. Three cells in a row give 16 + 8 = 24 = 3 x 8, so joining loses no piece.
        std::vector<size_t> cubic, tet;
    };
    // The last candidate is never tried: two cells stay two rings, three in a
    // row join once.
    const Case cases[] = {
        {"one cell", block(1, 1, 1), {8}, {6}},
        {"two face-adjacent cells", block(2, 1, 1), {8, 8}, {6, 6}},
        {"three in a row", block(3, 1, 1), {16, 8}, {12, 6}},
        {"a 2x2x1 block", block(2, 2, 1), {32}, {24}},
        {"a 2x2x2 block", block(2, 2, 2), {64}, {48}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.cubic, grown_lengths<cubic_strand_t>(c.cells));
        EXPECT_EQ(c.tet, grown_lengths<tet_strand_t>(c.cells));
        // The sheared kind is held to the tetrahedral lengths, since it also has six pieces in a
        // cell.
        EXPECT_EQ(c.tet, grown_lengths<bcc_tet_strand_t>(c.cells));
    }
}

TEST(StrandConstructionTest, ReportsWhatItBuiltFromACoarseBox)
{
    struct Case
    {
        const char* label;
        quill::TriMesh mesh;
        const char* type;
        // A value of -1 means that no strand is expected, and the length is then not looked at.
        int kind;
        size_t length;
        // Searched for as a part of the output, so some cases give several lines in full and
        // others just the line that matters to them.
        std::string output;
    };
    const Case cases[] = {
        {"one cell", cell_box(1, 1, 1), "cubic", 0, 8,
         "base crystal has 1 nodes.\ncreated 1 initial strands. \nselected strand of length 8 from 1 candidates.\n"
         "strand has 8 elements \n"},
        {"two face-adjacent cells", cell_box(2, 1, 1), "cubic", 0, 8,
         "base crystal has 2 nodes.\ncreated 2 initial strands. \nselected strand of length 8 from 2 candidates.\n"
         "strand has 8 elements \n"},
        {"three in a row", cell_box(3, 1, 1), "cubic", 0, 16, "selected strand of length 16 from 2 candidates.\n"},
        {"a 2x2x1 block, tetrahedral", cell_box(2, 2, 1), "tetrahedral", 1, 24,
         "selected strand of length 24 from 1 candidates.\n"},
        {"a 2x2x2 block", cell_box(2, 2, 2), "cubic", 0, 64, "strand has 64 elements \n"},
        {"nothing inside", box(Vec3(0.2, 0.2, 0.2), Vec3(0.8, 0.8, 0.8)), "cubic", -1, 0,
         "base crystal has 0 nodes.\ncreated 0 initial strands. \nstrand is empty.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const StrandRun r = run(c.mesh, c.type);
        EXPECT_NE(std::string::npos, r.output.find(c.output)) << r.output;
        // The crystal must be present even when no node lies inside the mesh. The strand, in
        // contrast, is then missing.
        ASSERT_TRUE(r.result.crystal);
        if (c.kind < 0) {
            EXPECT_FALSE(r.result.strand);
            continue;
        }
        // Has to stop the test when the strand is missing, since the next lines follow the
        // pointer.
        ASSERT_TRUE(r.result.strand);
        EXPECT_EQ(c.kind, r.result.strand->kind());
        EXPECT_EQ(c.length, r.result.strand->elements.size());
    }

    // The sheared kind rasterizes the mesh unsheared: a box around the
    // sheared nodes of the cells (0,0,0) and (1,0,0) holds those two.
    const StrandRun sheared = run(box(Vec3(-0.3, -0.3, -0.3), Vec3(1.3, 0.3, 0.3)), "tetrahedral_BCC");
    EXPECT_NE(std::string::npos, sheared.output.find("base crystal has 2 nodes.\n")) << sheared.output;
    ASSERT_TRUE(sheared.result.strand);
    EXPECT_EQ(2, sheared.result.strand->kind());

    testing::internal::CaptureStdout();
    try {
        // Type names are case-sensitive, so the capital C makes this one unknown.
        quillfab::compute_strand(cell_box(2, 1, 1), "Cubic", Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), 1.0);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("unknown strand type.", e.what());
    }
    // The node count was printed before the exception, so the mesh is turned into cells before the
    // type name is checked. Reading the text here also ends the capture that was started before
    // the try block.
    EXPECT_EQ("base crystal has 2 nodes.\n", testing::internal::GetCapturedStdout());
}

TEST(StrandConstructionTest, JoinsRingsAcrossTheirFace)
{
    const cubic_strand_t a(cell_t(0, 0, 0)), b(cell_t(1, 0, 0));
    testing::internal::CaptureStdout();
    // The ring of a, 0 1 5 4 6 7 3 2, is opened between 1 and 5, which both touch +x. Their
    // partners across the face are 0 and 4 of b, the two ends of its list 0 1 3 2 6 7 5 4, so that
    // list goes in whole and unturned.
    const cubic_strand_t cubic = quillfab::merge_strands(a, b, cell_t(0, 0, 0), cell_t(1, 0, 0));
    // Here the link that opens is the closing one, from 5 back to 0. Across -z, piece 5 meets 3
    // and piece 0 meets 2, so the second ring is turned to start at 3 and end at 2, and it follows
    // the whole first ring.
    const tet_strand_t tet =
        quillfab::merge_strands(tet_strand_t(cell_t(0, 0, 0)), tet_strand_t(cell_t(0, 0, -1)), cell_t(0, 0, 0),
                                cell_t(0, 0, -1));
    // Cells that are not face neighbours: the pieces across the face lie in
    // the cell next to ca, which b does not hold.
    const cubic_strand_t apart = quillfab::merge_strands(a, cubic_strand_t(cell_t(3, 0, 0)), cell_t(0, 0, 0),
                                                         cell_t(3, 0, 0));
    // One capture covers all three merges, although the text checked below comes from the last
    // one, which fails.
    const std::string output = testing::internal::GetCapturedStdout();

    const std::vector<element_t> expected_cubic = {
        {0, 0, 0, 0}, {0, 0, 0, 1}, {1, 0, 0, 0}, {1, 0, 0, 1}, {1, 0, 0, 3}, {1, 0, 0, 2}, {1, 0, 0, 6}, {1, 0, 0, 7},
        {1, 0, 0, 5}, {1, 0, 0, 4}, {0, 0, 0, 5}, {0, 0, 0, 4}, {0, 0, 0, 6}, {0, 0, 0, 7}, {0, 0, 0, 3}, {0, 0, 0, 2}};
    // Compares the order as well as the members, so a ring that starts elsewhere or runs backwards
    // fails even if it is equally valid.
    EXPECT_EQ(expected_cubic, cubic.elements);
    const std::vector<element_t> expected_tet = {{0, 0, 0, 0},  {0, 0, 0, 1},  {0, 0, 0, 2},  {0, 0, 0, 3},
                                                 {0, 0, 0, 4},  {0, 0, 0, 5},  {0, 0, -1, 3}, {0, 0, -1, 4},
                                                 {0, 0, -1, 5}, {0, 0, -1, 0}, {0, 0, -1, 1}, {0, 0, -1, 2}};
    EXPECT_EQ(expected_tet, tet.elements);
    // Both joined strands must close with equal links. The index wraps, so the seams and the link
    // from last to first are measured along with the rest.
    for (const strand_t* s : {static_cast<const strand_t*>(&cubic), static_cast<const strand_t*>(&tet)}) {
        const size_t n = s->elements.size();
        for (size_t k = 0; k < n; ++k)
            EXPECT_NEAR(s->link_length(),
                        (s->position(s->elements[(k + 1) % n]) - s->position(s->elements[k])).length(), 1e-15);
    }
    // A merge that cannot be done gives back an empty strand and prints why. It does not throw.
    EXPECT_TRUE(apart.elements.empty());
    EXPECT_NE(std::string::npos, output.find("nodes [1,0,0,0] and [1,0,0,4] not found in [[3,0,0,0], "))
        << output;
    EXPECT_NE(std::string::npos, output.find("could not merge strands [[0,0,0,0], ")) << output;

    // The joined ring of 16 elements scores 16. An empty strand, such as a failed merge returns,
    // scores -1 and so ranks below it.
    EXPECT_EQ(16, quillfab::strand_score(cubic));
    EXPECT_EQ(-1, quillfab::strand_score(cubic_strand_t()));
    EXPECT_EQ("[[0,0,0,1], [0,0,0,3]]", text({element_t(0, 0, 0, 1), element_t(0, 0, 0, 3)}));
    EXPECT_EQ("[]", text({}));
    // The box of no elements is inverted, with its low corner at the largest values and its high
    // corner at the smallest, so that any element taken in would replace both.
    const auto empty_box = quillfab::element_box({});
    EXPECT_EQ(element_t(INT_MAX, INT_MAX, INT_MAX, INT_MAX), empty_box.first);
    EXPECT_EQ(element_t(-INT_MAX, -INT_MAX, -INT_MAX, -INT_MAX), empty_box.second);

    // The axis with the largest difference decides, and on a tie the earlier axis wins: (1, -1, 0)
    // gives +x and (0, 2, -2) gives +y. Equal cells have no direction, yet they give 1 and not an
    // error.
    EXPECT_EQ(1, quillfab::face_direction(cell_t(0, 0, 0), cell_t(1, -1, 0)));
    EXPECT_EQ(3, quillfab::face_direction(cell_t(0, 0, 0), cell_t(0, 2, -2)));
    EXPECT_EQ(1, quillfab::face_direction(cell_t(0, 0, 0), cell_t(0, 0, 0)));
    EXPECT_EQ(4, quillfab::face_direction(cell_t(0, 0, 0), cell_t(0, 0, -1)));
}

// A lumpy blob of cells grown from the origin by adding random face
// neighbours of cells already in it.
cell_set_t random_blob(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    // The list is there for drawing a cell by index. Its order is the order of adding, so the blob
    // does not depend on how the set arranges its cells.
    std::vector<cell_t> list = {cell_t(0, 0, 0)};
    cell_set_t cells(list.begin(), list.end());
    // A draw that hits a cell already present adds nothing and is repeated. The origin is in from
    // the start, so sizes 0 and 1 both give one cell.
    while (cells.size() < size) {
        const cell_t from = list[random() % list.size()];
        const cell_t d = quillfab::face_offset(int(random() % 6));
        const cell_t c(from[0] + d[0], from[1] + d[1], from[2] + d[2]);
        // The list grows only when the set took the cell, so both hold the same cells and no cell
        // is drawn with a double chance.
        if (cells.insert(c).second) list.push_back(c);
    }
    return cells;
}

// Checks what must hold however the rings were joined: each ring closes with equal links, no piece
// occurs twice, and all pieces of the cells are used. It depends on no particular order, so it
// suits blobs whose rings cannot be written down by hand.
template <class T>
void expect_sound_rings(const cell_set_t& cells, size_t pieces_per_cell)
{
    testing::internal::CaptureStdout();
    const std::vector<T> strands = quillfab::grow_strands<T>(cells);
    testing::internal::GetCapturedStdout();
    // Collects the piece indices found for each cell, across all strands. The comparison is a
    // function pointer, so it has to be handed to the constructor; the lambda orders cells by
    // their three coordinates.
    std::map<cell_t, std::set<int>, bool (*)(const cell_t&, const cell_t&)> seen(
        [](const cell_t& a, const cell_t& b) {
            return std::lexicographical_compare(a.data(), a.data() + 3, b.data(), b.data() + 3);
        });
    size_t total = 0;
    size_t longest = 0;
    for (const T& s : strands) {
        const size_t n = s.elements.size();
        total += n;
        longest = std::max(longest, n);
        // Keeps the largest deviation in a ring, so a bad ring gives one failure and not one for
        // each link.
        double worst = 0;
        for (size_t k = 0; k < n; ++k)
            worst = std::max(worst, std::fabs((s.position(s.elements[(k + 1) % n]) - s.position(s.elements[k])).length() -
                                              s.link_length()));
        EXPECT_LT(worst, 1e-12) << "a link of a strand of " << n;
        for (const element_t& e : s.elements)
            EXPECT_TRUE(seen[quillfab::element_cell(e)].insert(e[3]).second) << "a duplicate element " << e;
        // No join puts a tetrahedral piece next to one of its own index.
        if (s.kind() != 0)
            for (const int t : s.joint_types()) EXPECT_EQ(0, t);
    }
    // No piece may be lost or added: 150 cells of the cubic kind must give 1200 elements over all
    // strands.
    EXPECT_EQ(cells.size() * pieces_per_cell, total);
    // A cell missing from the strands would have no entry in the map, so the count has to be
    // checked apart from the number of pieces in each entry.
    EXPECT_EQ(cells.size(), seen.size());
    for (const auto& entry : seen) EXPECT_EQ(pieces_per_cell, entry.second.size()) << entry.first;
    // Growing joins most of the blob.
    EXPECT_GT(longest, total / 2);
}

TEST(StrandConstructionTest, RingsOfRandomBlobsStayClosedCompleteAndDistinct)
{
    // Growing is quadratic in the cells (and slow under the sanitizers): the
    // largest blob for the cubic kind only, whose joins the others share.
    for (const size_t size : {10, 150, 600, 2000}) {
        // The seed depends on the size, so each blob has its own shape and keeps it from run to
        // run: 10 cells use seed 17 and 150 cells use 157.
        const cell_set_t cells = random_blob(size, 7 + unsigned(size));
        SCOPED_TRACE(testing::Message() << size << " cells");
        expect_sound_rings<cubic_strand_t>(cells, 8);
        // Skips the two tetrahedral kinds for 2000 cells only, since 600 is not above the limit.
        if (size > 600) continue;
        expect_sound_rings<tet_strand_t>(cells, 6);
        expect_sound_rings<bcc_tet_strand_t>(cells, 6);
    }
}

}  // namespace
