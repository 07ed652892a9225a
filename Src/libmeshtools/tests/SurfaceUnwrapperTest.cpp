/*
 * Builds small meshes of known shape, unwraps them into flat pieces and compares area, stretch,
 * colour, facing and position with what the geometry dictates. The Add helpers append to a mesh
 * that the test created; Unwrap puts a surface around it and initialises an unwrapper on that
 * surface. A test then chooses algorithm, element mode, packing and border, and GetElementCount or
 * Validate runs the steps that are out of date: extract, flatten, pack. GetElements starts no run,
 * so it is read only after one of those two. StepCounter takes the place of a progress display, to
 * count reports and to cancel at a chosen one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Operators/SurfaceUnwrapper.h"
#include "base/ProgressMonitor.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "parameterization/PlanarParameterization.h"
#include "wm4/Wm4AxisAlignedBox3.h"

using xgm::GSurface;
using xgm::SurfaceUnwrapper;
using xgm::VFTriangleMesh;

namespace {

// A 2 x 2 x 2 box of 12 triangles, outward, one face group per side (as a CAD export gives it).
void AddGroupedCube(VFTriangleMesh& mesh, const Wm4::Vector3f& vMin, unsigned nFirstGroup)
{
    // The bits of a corner's index choose its side along each axis: bit 0 for X, bit 1 for Y, bit
    // 2 for Z. Corner 6 is binary 110, so it lies at vMin + (0, 2, 2).
    unsigned v[8];
    for (unsigned i = 0; i < 8; ++i) {
        v[i] = mesh.AppendVertex(vMin + Wm4::Vector3f((i & 1) ? 2.0f : 0.0f, (i & 2) ? 2.0f : 0.0f,
                                                      (i & 4) ? 2.0f : 0.0f));
    }
    // Each row runs counter-clockwise seen from outside, in the order -X, +X, -Y, +Y, -Z, +Z. For
    // row 0, (4 - 0) x (6 - 0) = (0, 0, 2) x (0, 2, 2) = (-4, 0, 0), which points out of the -X
    // side.
    const unsigned quads[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                  {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (unsigned s = 0; s < 6; ++s) {
        const unsigned* q = quads[s];
        // The sides share their corner vertices, so the box is one closed shell and only the group
        // numbers divide it. One cube uses six numbers in a row, which is why a second cube in the
        // same mesh starts at 6.
        mesh.AppendTriangleInGroup(v[q[0]], v[q[1]], v[q[2]], nFirstGroup + s, 0);
        mesh.AppendTriangleInGroup(v[q[0]], v[q[2]], v[q[3]], nFirstGroup + s, 0);
    }
}

// Half a cylinder wall of radius 1 and height 2 about Y, outward: developable.
void AddCylinderPatch(VFTriangleMesh& mesh, unsigned nAround, unsigned nUp)
{
    std::vector<unsigned> v;
    for (unsigned j = 0; j <= nUp; ++j) {
        // There is one more column than there are facets: the angle ends at half a turn, so the
        // last column is a free edge and does not meet the first.
        for (unsigned i = 0; i <= nAround; ++i) {
            const float a = 3.14159265f * i / nAround;
            v.push_back(mesh.AppendVertex(Wm4::Vector3f(std::cos(a), 2.0f * j / nUp, std::sin(a))));
        }
    }
    const unsigned n = nAround + 1;
    for (unsigned j = 0; j < nUp; ++j) {
        for (unsigned i = 0; i < nAround; ++i) {
            const unsigned a = v[j * n + i], b = v[j * n + i + 1], c = v[(j + 1) * n + i + 1], d = v[(j + 1) * n + i];
            // The vertices b and d lie one step around and one step up from a. Going a, c, b makes
            // the normal point away from the axis; a, b, c would turn the wall inside out.
            mesh.AppendTriangle(a, c, b);
            mesh.AppendTriangle(a, d, c);
        }
    }
}

// The upper half of a unit sphere (open at the equator), outward.
void AddHemisphere(VFTriangleMesh& mesh, unsigned nAround, unsigned nRings)
{
    // The pole is a single vertex, not a ring of coincident ones, so the cap has no zero-area
    // triangles.
    const unsigned nTop = mesh.AppendVertex(Wm4::Vector3f(0.0f, 1.0f, 0.0f));
    std::vector<unsigned> v;
    for (unsigned r = 1; r <= nRings; ++r) {
        const float phi = 1.5707963f * r / nRings;
        for (unsigned i = 0; i < nAround; ++i) {
            // The angle covers a full turn without repeating its first column; the modulo in the
            // loops below closes the seam. The equator ring (r == nRings) is therefore the only
            // boundary.
            const float a = 6.2831853f * i / nAround;
            v.push_back(mesh.AppendVertex(
                Wm4::Vector3f(std::sin(phi) * std::cos(a), std::cos(phi), std::sin(phi) * std::sin(a))));
        }
    }
    for (unsigned i = 0; i < nAround; ++i) {
        mesh.AppendTriangle(nTop, v[(i + 1) % nAround], v[i]);
    }
    // Ring r is joined to ring r + 1, giving nRings - 1 bands. Written as r + 1 < nRings, the test
    // cannot wrap around for unsigned values, and a single ring simply gets no band.
    for (unsigned r = 0; r + 1 < nRings; ++r) {
        for (unsigned i = 0; i < nAround; ++i) {
            const unsigned i1 = (i + 1) % nAround;
            const unsigned a = v[r * nAround + i], b = v[r * nAround + i1];
            const unsigned c = v[(r + 1) * nAround + i1], d = v[(r + 1) * nAround + i];
            mesh.AppendTriangle(a, b, c);
            mesh.AppendTriangle(a, c, d);
        }
    }
}

// Pieces are laid out in the XZ plane, so callers read positions from components 0 and 2 and the
// height of the plane from component 1.
Wm4::AxisAlignedBox3f Bounds(const GSurface& surface)
{
    Wm4::AxisAlignedBox3f box;
    surface.GetMesh()->GetBounds(box);
    return box;
}

// Every triangle's geometric normal points along +Y and every vertex normal is +Y.
void ExpectFlatFacingUp(const VFTriangleMesh& mesh, float fY)
{
    // Two independent things are checked: the stored vertex normals, and the normal that follows
    // from the winding. A piece flattened as a mirror image could still carry +Y normals, and only
    // the cross product would reveal it.
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* t = mesh.GetTriangle(*it);
        Wm4::Vector3f p[3], n[3];
        for (int k = 0; k < 3; ++k) {
            mesh.GetVertex(t[k], p[k], &n[k]);
            EXPECT_NEAR(p[k].Y(), fY, 1e-5f);
            EXPECT_NEAR(n[k].Y(), 1.0f, 1e-6f);
        }
        // The comparison is strict, so a triangle that collapsed to zero area while being
        // flattened fails here as well.
        EXPECT_GT((p[1] - p[0]).Cross(p[2] - p[0]).Y(), 0.0f) << "triangle " << *it;
    }
}

// A tall three-sided pyramid whose apex came apart into three copies at the
// same point, joined by zero-area slivers (an unwelded apex in a download):
// an open piece whose only boundary loop has no length. Flattened, it is the
// pyramid's net, the slivers filling the gaps between the sides.
void AddPyramidWithSplitApex(VFTriangleMesh& mesh)
{
    const Wm4::Vector3f vApex(0.0f, 0.0f, 3.0f);
    // Three ids share one position, so each side of the pyramid gets its own tip and no two sides
    // have a tip vertex in common.
    const unsigned a = mesh.AppendVertex(vApex), b = mesh.AppendVertex(vApex), c = mesh.AppendVertex(vApex);
    const unsigned x0 = mesh.AppendVertex(Wm4::Vector3f(1.0f, 0.0f, 0.0f));
    const unsigned x1 = mesh.AppendVertex(Wm4::Vector3f(-0.5f, 0.8660254f, 0.0f));
    const unsigned x2 = mesh.AppendVertex(Wm4::Vector3f(-0.5f, -0.8660254f, 0.0f));
    mesh.AppendTriangle(a, x0, x1);
    mesh.AppendTriangle(b, x1, x2);
    mesh.AppendTriangle(c, x2, x0);
    mesh.AppendTriangle(x0, x2, x1);
    // Each sliver uses two tips and one base corner, and shares both long edges with the
    // neighbouring sides. The only edges left open are a-b, b-c and c-a, each of length zero.
    mesh.AppendTriangle(a, x1, b);
    mesh.AppendTriangle(b, x2, c);
    mesh.AppendTriangle(c, x0, a);
}

// Two triangles of a square whose four corners all lie on one point.
void AddCollapsedSquare(VFTriangleMesh& mesh)
{
    unsigned v[4];
    for (unsigned& n : v) {
        n = mesh.AppendVertex(Wm4::Vector3f(1.0f, 2.0f, 3.0f));
    }
    // The two triangles are properly connected, yet no edge has any length. The centroid of a
    // vertex's neighbours is the vertex's own position, so smoothing moves nothing.
    mesh.AppendTriangle(v[0], v[1], v[2]);
    mesh.AppendTriangle(v[0], v[2], v[3]);
}

// Counts the steps reported; presses Cancel when the given step is reported
// (0: never).
class StepCounter : public xgm::ProgressMonitor
{
public:
    // Reports are counted from 1, because nSteps is raised before it is compared. Passing 3
    // cancels during the third report, and 0 can never match.
    explicit StepCounter(int nCancelAt) : m_nCancelAt(nCancelAt) {}
    void SetStepCount(unsigned) override {}
    void SetCurrentStep(unsigned) override
    {
        if (++nSteps == m_nCancelAt) {
            Cancel();
        }
    }
    void SetTextArgs(const std::vector<std::string>&) override {}
    void SetTextArgs(unsigned, unsigned) override {}
    // Texts are kept as templates: the arguments go to SetTextArgs, which ignores them, so
    // placeholders such as %1 stay in the recorded string.
    void SetText(const std::string& sText) override { vTexts.push_back(sText); }
    int nSteps = 0;
    std::vector<std::string> vTexts;

private:
    int m_nCancelAt;
};

// The unwrapper is given the address of the surface beside it. The surface is declared first so
// that it is built before the unwrapper and destroyed after it, and an Unwrap must not be copied
// or moved. Tests do not delete the mesh they pass in, but they go on reading it while the Unwrap
// lives.
struct Unwrap
{
    explicit Unwrap(VFTriangleMesh* pMesh) : surface(pMesh, nullptr, true)
    {
        unwrapper.Initialize(&surface, Wm4::Vector3f(0.0f, 0.0f, 0.0f), 1.0f);
    }
    GSurface surface;
    SurfaceUnwrapper unwrapper;
};

}  // namespace

// Every side is a 2 x 2 square, so flattening can be exact: area 4, stretch 1, two triangles.
// Elements come out in ascending group order, which is why element e must carry group e.
TEST(SurfaceUnwrapper, GroupedCubeGivesSixFlatSidesOfTheSameArea)
{
    for (int nAlgorithm : {0, 1}) {
        auto* pMesh = new VFTriangleMesh();
        AddGroupedCube(*pMesh, Wm4::Vector3f(0.0f, 0.0f, 0.0f), 0);
        Unwrap u(pMesh);
        u.unwrapper.SetAlgorithm(nAlgorithm);
        u.unwrapper.SetPackingMode(0);
        // Asking for the count runs the pending steps with the settings made above, so the
        // settings have to come first and the elements can be read afterwards.
        ASSERT_EQ(u.unwrapper.GetElementCount(), 6u);
        const auto& elements = u.unwrapper.GetElements();
        for (unsigned e = 0; e < 6; ++e) {
            SCOPED_TRACE(testing::Message() << "algorithm " << nAlgorithm << ", element " << e);
            EXPECT_TRUE(u.unwrapper.IsElementValid(e));
            EXPECT_FALSE(elements[e].bFailed);
            EXPECT_EQ(elements[e].nGroup, e);
            EXPECT_EQ(elements[e].vTriangles.size(), 2u);
            const VFTriangleMesh& flat = *elements[e].pSurface->GetMesh();
            EXPECT_NEAR(MeshUtils::ComputeArea(flat), 4.0, 4e-4);
            ExpectFlatFacingUp(flat, 0.0f);
            EXPECT_NEAR(elements[e].fMaxStretch, 1.0f, 1e-3f);
        }
    }
}

// A half cylinder can be unrolled without distortion, so the ideal stretch of 1 is the expected
// value for each entry, not just a bound.
TEST(SurfaceUnwrapper, DevelopablePatchHasNoStretchAndStaysWhite)
{
    auto* pMesh = new VFTriangleMesh();
    AddCylinderPatch(*pMesh, 24, 6);
    Unwrap u(pMesh);
    ASSERT_EQ(u.unwrapper.GetElementCount(), 1u);
    const SurfaceUnwrapper::UnwrapElement& element = u.unwrapper.GetElements()[0];
    ASSERT_TRUE(element.bUnwrapped);
    const VFTriangleMesh& flat = *element.pSurface->GetMesh();
    // The area is compared with the faceted source and not with the true cylinder. With 24 facets
    // the wall measures about 6.2787 against 2 pi = 6.2832, a difference of 7e-4 that the 1e-4
    // tolerance would reject.
    EXPECT_NEAR(MeshUtils::ComputeArea(flat), MeshUtils::ComputeArea(*pMesh), 1e-4 * MeshUtils::ComputeArea(*pMesh));
    for (float s : element.vStretch) {
        EXPECT_NEAR(s, 1.0f, 2e-3f);
    }
    for (auto it = flat.VerticesBegin(); it != flat.VerticesEnd(); ++it) {
        Wm4::Vector4f c;
        flat.GetVertexColor(*it, c);
        // Unstretched means white, 0.97 in each channel. Toward red, X falls by 0.14 and Y by
        // 0.90, so the tolerances 6e-3 and 0.04 both allow a blend of about 4 percent.
        EXPECT_NEAR(c.X(), 0.97f, 6e-3f);
        EXPECT_NEAR(c.Y(), 0.97f, 0.04f);
        EXPECT_FLOAT_EQ(c.W(), 1.0f);
    }
}

// A dome cannot be laid flat without distortion, so the stretch must be clearly above 1 yet
// finite. The area still has to match the source, which shows that the flat piece is scaled back
// to the original size.
TEST(SurfaceUnwrapper, HemisphereIsStretchedAndColouredAgainstItsLargestMeanStretch)
{
    auto* pMesh = new VFTriangleMesh();
    AddHemisphere(*pMesh, 32, 8);
    Unwrap u(pMesh);
    ASSERT_EQ(u.unwrapper.GetElementCount(), 1u);
    const SurfaceUnwrapper::UnwrapElement& element = u.unwrapper.GetElements()[0];
    ASSERT_TRUE(element.bUnwrapped);
    EXPECT_GT(element.fMaxStretch, 1.05f);
    EXPECT_LT(element.fMaxStretch, FLT_MAX);
    const VFTriangleMesh& flat = *element.pSurface->GetMesh();
    EXPECT_NEAR(MeshUtils::ComputeArea(flat), MeshUtils::ComputeArea(*pMesh), 1e-4 * MeshUtils::ComputeArea(*pMesh));
    // The vertex of the largest mean stretch is fully red when that mean lies
    // in [1.05, 1.5]; others blend between white and red.
    float fReddest = 1.0f;
    for (auto it = flat.VerticesBegin(); it != flat.VerticesEnd(); ++it) {
        Wm4::Vector4f c;
        flat.GetVertexColor(*it, c);
        EXPECT_GE(c.X(), 0.83f - 1e-5f);
        EXPECT_LE(c.X(), 0.97f + 1e-5f);
        // This inverts the blend: X runs from 0.97 (white) to 0.83 (red). X = 0.90 gives t = 0.5,
        // and Y must then be 0.97 - 0.45 = 0.52, so both channels have to follow the same t.
        const float t = (0.97f - c.X()) / 0.14f;
        EXPECT_NEAR(c.Y(), 0.97f - 0.90f * t, 1e-4f);
        fReddest = std::min(fReddest, c.X());
    }
    // At least one vertex must be more than halfway to red, that is X below 0.90. Without this, a
    // piece that stayed white would pass the loop.
    EXPECT_LT(fReddest, 0.97f - 0.14f * 0.5f);
}

TEST(SurfaceUnwrapper, ClosedShellsGiveNoElementByComponentsAndFailedElementsByGroups)
{
    auto* pMesh = new VFTriangleMesh();
    AddGroupedCube(*pMesh, Wm4::Vector3f(0.0f, 0.0f, 0.0f), 0);
    // A second closed shell, away from the first.
    AddGroupedCube(*pMesh, Wm4::Vector3f(5.0f, 0.0f, 0.0f), 6);
    Unwrap u(pMesh);
    // Mode 0 takes connected components. Both cubes are closed and offer no boundary to open them
    // along, so neither becomes an element.
    u.unwrapper.SetElementMode(0);
    EXPECT_EQ(u.unwrapper.GetElementCount(), 0u);

    auto* pSingle = new VFTriangleMesh();
    AddGroupedCube(*pSingle, Wm4::Vector3f(0.0f, 0.0f, 0.0f), 3);
    for (auto it = pSingle->TrianglesBegin(); it != pSingle->TrianglesEnd(); ++it) {
        // Putting the six sides in one group makes that group a closed shell. By groups it is
        // still listed, but as a failed element instead of being dropped.
        pSingle->SetTriangleGroup(*it, 3);
    }
    Unwrap v(pSingle);
    ASSERT_EQ(v.unwrapper.GetElementCount(), 1u);
    const SurfaceUnwrapper::UnwrapElement& element = v.unwrapper.GetElements()[0];
    EXPECT_TRUE(element.bFailed);
    EXPECT_FALSE(v.unwrapper.IsElementValid(0));
    const VFTriangleMesh& shown = *element.pSurface->GetMesh();
    double dMoved = 0.0;
    for (auto it = shown.VerticesBegin(); it != shown.VerticesEnd(); ++it) {
        Wm4::Vector4f c;
        shown.GetVertexColor(*it, c);
        // A failed element is painted in the full red of the stretch scale at every vertex.
        EXPECT_NEAR(c.X(), 0.83f, 1e-6f);
        EXPECT_NEAR(c.Y(), 0.07f, 1e-6f);
        Wm4::Vector3f p, q;
        shown.GetVertex(*it, p);
        pSingle->GetVertex(*it, q);
        dMoved = std::max(dMoved, static_cast<double>((p - q).Length()));
    }
    // The failed piece keeps its 3-D shape and its vertex ids, so it can be compared with the
    // source vertex by vertex. The largest shift is 0.001, which puts the copy just off the source
    // surface.
    EXPECT_NEAR(dMoved, 0.001, 1e-5);
}

TEST(SurfaceUnwrapper, LineStartsAtTheSourceMaximumXAndKeepsTheBorderBetweenPieces)
{
    auto* pMesh = new VFTriangleMesh();
    AddGroupedCube(*pMesh, Wm4::Vector3f(-1.0f, 0.5f, 3.0f), 0);
    Unwrap u(pMesh);
    // Initialising again replaces the scale 1 set by the fixture with 2, before any step has run.
    // The border below is multiplied by this scale.
    u.unwrapper.Initialize(&u.surface, Wm4::Vector3f(0.0f, 0.0f, 0.0f), 2.0f);
    u.unwrapper.SetPackingMode(1);
    u.unwrapper.SetBorder(1.5f);
    ASSERT_EQ(u.unwrapper.GetElementCount(), 6u);
    // The cube spans X from -1 to 1, so the line begins at 1, where the source ends.
    float fExpectedMin = 1.0f;
    for (const SurfaceUnwrapper::UnwrapElement& element : u.unwrapper.GetElements()) {
        const Wm4::AxisAlignedBox3f box = Bounds(*element.pSurface);
        EXPECT_NEAR(box.Min[0], fExpectedMin, 1e-4f);
        EXPECT_NEAR(box.Min[1], 0.5f, 1e-5f);
        // Pieces are centred on Z = 0 although the source spans Z from 3 to 5; in Y they lie at
        // 0.5, the bottom of the source.
        EXPECT_NEAR(0.5f * (box.Min[2] + box.Max[2]), 0.0f, 1e-5f);
        ExpectFlatFacingUp(*element.pSurface->GetMesh(), 0.5f);
        // The gap is border times scale, 1.5 * 2 = 3. If a piece ends at X = 3, the next one must
        // begin at 6. Taking the measured end of each piece keeps the check independent of how a
        // square was turned.
        fExpectedMin = box.Max[0] + 1.5f * 2.0f;
    }
}

TEST(SurfaceUnwrapper, OptimizedPackingKeepsPiecesApartInsideTheRectangle)
{
    auto* pMesh = new VFTriangleMesh();
    // The cube stands at X = 30, outside the rectangle, so pieces left where their source was
    // would fail the limits below.
    AddGroupedCube(*pMesh, Wm4::Vector3f(30.0f, 0.0f, 0.0f), 0);
    AddCylinderPatch(*pMesh, 12, 3);
    Unwrap u(pMesh);
    u.unwrapper.SetWidth(40.0f);
    u.unwrapper.SetHeight(30.0f);
    u.unwrapper.SetBorder(1.0f);
    ASSERT_EQ(u.unwrapper.GetElementCount(), 7u);
    std::vector<Wm4::AxisAlignedBox3f> boxes;
    for (const SurfaceUnwrapper::UnwrapElement& element : u.unwrapper.GetElements()) {
        ASSERT_TRUE(element.bUnwrapped);
        const Wm4::AxisAlignedBox3f box = Bounds(*element.pSurface);
        // The rectangle is centred on the origin: width 40 gives X from -20 to 20, and height 30
        // gives Z from -15 to 15.
        EXPECT_GE(box.Min[0], -20.0f);
        EXPECT_LE(box.Max[0], 20.0f);
        EXPECT_GE(box.Min[2], -15.0f);
        EXPECT_LE(box.Max[2], 15.0f);
        ExpectFlatFacingUp(*element.pSurface->GetMesh(), box.Min[1]);
        boxes.push_back(box);
    }
    // Each flat piece stays within its own footprint: no two boxes overlap in
    // area by more than the rotation's slack of the 1-mm raster allows.
    for (size_t i = 0; i < boxes.size(); ++i) {
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            // A positive value is the length of the shared interval, a negative one is the gap.
            // Boxes overlap only when both axes are positive: X ranges 0..2 and 1.8..3.8 share
            // 0.2, which is within the slack.
            const float dx = std::min(boxes[i].Max[0], boxes[j].Max[0]) - std::max(boxes[i].Min[0], boxes[j].Min[0]);
            const float dz = std::min(boxes[i].Max[2], boxes[j].Max[2]) - std::max(boxes[i].Min[2], boxes[j].Min[2]);
            EXPECT_FALSE(dx > 0.5f && dz > 0.5f) << i << " and " << j;
        }
    }
}

// A 45 x 1 strip fits the 44 x 34 rectangle only turned away from its axes
// (by about 18 to 60 degrees): the packing turns it in steps of 360 / 60
// degrees.
TEST(SurfaceUnwrapper, OptimizedPackingTurnsPiecesInSixtySteps)
{
    // Both strips are built alike, with vertex ids in pairs along the length, so an id means the
    // same corner in the two results. That lets a direction be compared between them.
    auto makeStrip = [] {
        auto* pMesh = new VFTriangleMesh();
        std::vector<unsigned> v;
        for (unsigned i = 0; i <= 10; ++i) {
            v.push_back(pMesh->AppendVertex(Wm4::Vector3f(4.5f * i, 0.0f, 0.0f)));
            v.push_back(pMesh->AppendVertex(Wm4::Vector3f(4.5f * i, 1.0f, 0.0f)));
        }
        for (unsigned i = 0; i < 10; ++i) {
            pMesh->AppendTriangle(v[2 * i], v[2 * i + 2], v[2 * i + 3]);
            pMesh->AppendTriangle(v[2 * i], v[2 * i + 3], v[2 * i + 1]);
        }
        return pMesh;
    };
    // Flattening may itself lay the strip in some direction. The run without packing records that
    // direction, so the difference later is the turn made by packing alone.
    Unwrap stacked(makeStrip());
    stacked.unwrapper.SetPackingMode(0);
    ASSERT_EQ(stacked.unwrapper.GetElementCount(), 1u);
    ASSERT_TRUE(stacked.unwrapper.IsElementValid(0));
    // The direction in XZ from the flat piece's vertex 0 to the vertex farthest from it.
    const VFTriangleMesh& stackedMesh = *stacked.unwrapper.GetElements()[0].pSurface->GetMesh();
    unsigned nFar = 0;
    float fFar = 0.0f;
    for (auto it = stackedMesh.VerticesBegin(); it != stackedMesh.VerticesEnd(); ++it) {
        Wm4::Vector3f a, b;
        stackedMesh.GetVertex(0, a);
        stackedMesh.GetVertex(*it, b);
        if ((b - a).Length() > fFar) {
            fFar = (b - a).Length();
            nFar = *it;
        }
    }
    // The farthest vertex is captured by value, so the lambda has to be created after the search
    // loop. It measures the angle of the strip's long diagonal in the XZ plane.
    auto direction = [nFar](const SurfaceUnwrapper& unwrapper) {
        const VFTriangleMesh& flat = *unwrapper.GetElements()[0].pSurface->GetMesh();
        Wm4::Vector3f a, b;
        flat.GetVertex(0, a);
        flat.GetVertex(nFar, b);
        return std::atan2(static_cast<double>(b.Z() - a.Z()), static_cast<double>(b.X() - a.X()));
    };

    Unwrap packed(makeStrip());
    packed.unwrapper.SetWidth(44.0f);
    packed.unwrapper.SetHeight(34.0f);
    packed.unwrapper.SetBorder(1.0f);
    ASSERT_EQ(packed.unwrapper.GetElementCount(), 1u);
    ASSERT_TRUE(packed.unwrapper.IsElementValid(0));
    const Wm4::AxisAlignedBox3f box = Bounds(*packed.unwrapper.GetElements()[0].pSurface);
    EXPECT_GE(box.Min[0], -22.0f);
    EXPECT_LE(box.Max[0], 22.0f);
    EXPECT_GE(box.Min[2], -17.0f);
    EXPECT_LE(box.Max[2], 17.0f);
    // The difference of two atan2 results can be off by a full turn. That is harmless here: 360
    // degrees are 60 steps of 6, which alters neither the whole-number test nor the remainder
    // modulo 15.
    const double dTurn = (direction(packed.unwrapper) - direction(stacked.unwrapper)) * 180.0 / 3.14159265358979;
    const double dSteps = dTurn / 6.0;
    EXPECT_NEAR(dSteps, std::round(dSteps), 0.01) << "turned by " << dTurn << " degrees";
    // Fifteen steps make 90 degrees. A remainder of 0 would mean an axis-parallel strip, whose
    // length of 45 exceeds both 44 and 34. A turn of 24 degrees, for example, is 4 steps.
    EXPECT_NE(std::lround(dSteps) % 15, 0) << "turned by a multiple of 90 degrees: " << dTurn;
}

TEST(SurfaceUnwrapper, StepsRerunOnlyWhatAChangeInvalidates)
{
    auto* pMesh = new VFTriangleMesh();
    AddHemisphere(*pMesh, 16, 5);
    Unwrap u(pMesh);
    u.unwrapper.SetPackingMode(0);
    u.unwrapper.Validate();
    EXPECT_TRUE(u.unwrapper.IsExtracted() && u.unwrapper.IsParameterized() && u.unwrapper.IsPacked());
    // The steps form a chain, and a change clears its own step and the later ones: the border
    // touches only packing, the algorithm flattening and packing, the element mode all three.
    u.unwrapper.SetBorder(3.0f);
    EXPECT_TRUE(u.unwrapper.IsExtracted() && u.unwrapper.IsParameterized() && !u.unwrapper.IsPacked());
    u.unwrapper.Validate();
    u.unwrapper.SetAlgorithm(1);
    EXPECT_TRUE(u.unwrapper.IsExtracted() && !u.unwrapper.IsParameterized() && !u.unwrapper.IsPacked());
    u.unwrapper.Validate();
    u.unwrapper.SetElementMode(0);
    EXPECT_FALSE(u.unwrapper.IsExtracted() || u.unwrapper.IsParameterized() || u.unwrapper.IsPacked());
    // Mode 1 is restored because the fresh unwrapper below runs in its default mode, and the two
    // results are to be compared exactly.
    u.unwrapper.SetElementMode(1);

    // Switching the algorithm after a run flattens the 3-D shape again: the
    // result equals a fresh conformal unwrap, not a flattening of the flat piece.
    auto* pFresh = new VFTriangleMesh();
    AddHemisphere(*pFresh, 16, 5);
    Unwrap fresh(pFresh);
    fresh.unwrapper.SetPackingMode(0);
    fresh.unwrapper.SetAlgorithm(1);
    ASSERT_EQ(u.unwrapper.GetElementCount(), 1u);
    ASSERT_EQ(fresh.unwrapper.GetElementCount(), 1u);
    const auto& a = u.unwrapper.GetElements()[0];
    const auto& b = fresh.unwrapper.GetElements()[0];
    EXPECT_GT(a.fMaxStretch, 1.05f);
    // Exact equality is intended. The same source and settings must give the same floats; a small
    // difference would mean that something from the earlier run had leaked into this one.
    EXPECT_EQ(a.fMaxStretch, b.fMaxStretch);
    const VFTriangleMesh& ma = *a.pSurface->GetMesh();
    const VFTriangleMesh& mb = *b.pSurface->GetMesh();
    for (auto it = ma.VerticesBegin(); it != ma.VerticesEnd(); ++it) {
        Wm4::Vector3f p, q;
        ma.GetVertex(*it, p);
        mb.GetVertex(*it, q);
        EXPECT_EQ(p, q);
    }
    // The source is only read.
    EXPECT_NEAR(MeshUtils::ComputeArea(*pMesh), MeshUtils::ComputeArea(*pFresh), 0.0);
}

// A parameterisation that fails is tried once more with the weights taken from
// positions smoothed 5% toward their one-ring centroids; only when that fails
// too is the element marked failed.
TEST(SurfaceUnwrapper, AFailedFlatteningIsRetriedOnceWithSmoothedPositions)
{
    struct Case
    {
        const char* pName;
        void (*add)(VFTriangleMesh&);
        bool bRescued;
    };
    const Case cases[] = {
        {"split apex: smoothing pulls the copies apart", AddPyramidWithSplitApex, true},
        {"collapsed square: smoothing cannot help", AddCollapsedSquare, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        for (int nAlgorithm : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "algorithm " << nAlgorithm);
            // The first attempt, as the unwrapper makes it, fails on this piece.
            VFTriangleMesh probe;
            c.add(probe);
            xgm::PlanarParameterization first;
            // The method numbers 8 and 7 have to follow the unwrapper's own choice for algorithms
            // 0 and 1, otherwise the probe would test a different first attempt.
            first.SetMethod(nAlgorithm == 0 ? 8 : 7);
            first.m_nOutputMode = 1;
            first.SetMesh(&probe);
            // If the first attempt succeeded, the checks below would pass without the retry ever
            // being used, so the test stops here.
            ASSERT_FALSE(first.Compute());

            auto* pMesh = new VFTriangleMesh();
            c.add(*pMesh);
            Unwrap u(pMesh);
            u.unwrapper.SetAlgorithm(nAlgorithm);
            u.unwrapper.SetPackingMode(0);
            ASSERT_EQ(u.unwrapper.GetElementCount(), 1u);
            const SurfaceUnwrapper::UnwrapElement& element = u.unwrapper.GetElements()[0];
            EXPECT_EQ(element.bUnwrapped, c.bRescued);
            EXPECT_EQ(element.bFailed, !c.bRescued);
            if (c.bRescued) {
                const VFTriangleMesh& flat = *element.pSurface->GetMesh();
                const double dArea = MeshUtils::ComputeArea(*pMesh);
                // The slivers have no area, so the expected value is that of the three sides and
                // the base. The smoothed positions must not show in the size of the result.
                EXPECT_NEAR(MeshUtils::ComputeArea(flat), dArea, 1e-4 * dArea);
                Wm4::AxisAlignedBox3f box;
                flat.GetBounds(box);
                EXPECT_NEAR(box.Min[1], 0.0f, 1e-5f);
                EXPECT_NEAR(box.Max[1], 0.0f, 1e-5f);
            }
        }
    }
}

// Validate reports each piece; a cancel drops what was done, and the next run
// starts over from the 3-D shape and completes.
TEST(SurfaceUnwrapper, ACancelledValidateLeavesNoElementsAndTheNextRunStartsOver)
{
    auto* pMesh = new VFTriangleMesh();
    AddGroupedCube(*pMesh, Wm4::Vector3f(0.0f, 0.0f, 0.0f), 0);
    Unwrap u(pMesh);
    u.unwrapper.SetPackingMode(1);

    StepCounter stopAtSecondPiece(3);  // finding pieces, piece 1, piece 2
    EXPECT_FALSE(u.unwrapper.Validate(&stopAtSecondPiece));
    EXPECT_EQ(stopAtSecondPiece.nSteps, 3) << "no report after the cancel";
    EXPECT_TRUE(u.unwrapper.GetElements().empty());
    // A cancel clears the flags of all three steps, the finished extraction included, so the next
    // Validate cannot continue from half-done pieces.
    EXPECT_FALSE(u.unwrapper.IsExtracted() || u.unwrapper.IsParameterized() || u.unwrapper.IsPacked());

    StepCounter watching(0);
    EXPECT_TRUE(u.unwrapper.Validate(&watching));
    EXPECT_TRUE(u.unwrapper.IsValid());
    // One report for finding the pieces and one for each of the six sides make 7; packing adds
    // none.
    EXPECT_EQ(watching.nSteps, 7);
    ASSERT_FALSE(watching.vTexts.empty());
    EXPECT_EQ(watching.vTexts.back(), "Unwrapping %1 of %2...");
    ASSERT_EQ(u.unwrapper.GetElements().size(), 6u);
    for (const SurfaceUnwrapper::UnwrapElement& element : u.unwrapper.GetElements()) {
        EXPECT_TRUE(element.bUnwrapped);
        EXPECT_NEAR(MeshUtils::ComputeArea(*element.pSurface->GetMesh()), 4.0, 4e-4);
    }
}
