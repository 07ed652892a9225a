// The make-solid operator, every solid type, on inputs whose solid has sheets
// touching at a corner or along an edge, and on open and broken coarse
// inputs: the result after repair, smoothing and attraction is closed and
// manifold at every vertex and edge, with the input's volume where the input
// is closed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <tuple>

#include "MeasuresTestUtil.h"
#include "Operators/MakeSolid.h"
#include "SolidTopologyTestUtil.h"
#include "VoxelSolidTestUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

using solidtopo::AppendOpenBox;
using solidtopo::AppendSheet;
using solidtopo::ClosedManifoldFaults;
using V3f = Wm4::Vector3f;

namespace {

// Runs the operator over a table of small meshes, one test for each pairing of an input with a
// solid type. An input's fBuild appends its triangles, the operator turns the surface made from
// them into a solid, and the result is checked for topology and, for closed inputs, for volume.
// The volume and area are read only where bClosed is set, so the zeros of the open inputs are not
// compared with anything.
struct Input
{
    const char* sName;
    std::function<void(xgm::VFTriangleMesh&)> fBuild;
    bool bClosed;
    double dVolume;
    double dArea;
};

const Input kInputs[] = {
    {"cubes_sharing_a_corner",
     [](xgm::VFTriangleMesh& m) {
         AppendOpenBox(m, V3f(0, 0, 0), V3f(1, 1, 1), 0);
         // The cubes meet in the point (1, 1, 1) alone, which gives volume 1 + 1 = 2 and area 6 +
         // 6 = 12.
         AppendOpenBox(m, V3f(1, 1, 1), V3f(2, 2, 2), 0);
     },
     true, 2.0, 12.0},
    {"cubes_sharing_an_edge",
     [](xgm::VFTriangleMesh& m) {
         AppendOpenBox(m, V3f(0, 0, 0), V3f(1, 1, 1), 0);
         // The common edge is x = 1, y = 1 with z from 0 to 1.
         AppendOpenBox(m, V3f(1, 1, 0), V3f(2, 2, 1), 0);
     },
     true, 2.0, 12.0},
    {"open_cubes_sharing_an_edge",
     [](xgm::VFTriangleMesh& m) {
         AppendOpenBox(m, V3f(0, 0, 0), V3f(1, 1, 1), 1u << 5);
         AppendOpenBox(m, V3f(1, 1, 0), V3f(2, 2, 1), 1u << 2);
     },
     false, 0.0, 0.0},
    {"open_box_and_sheet",
     [](xgm::VFTriangleMesh& m) {
         AppendOpenBox(m, V3f(0, 0, 0), V3f(2, 1, 1), 1u << 5);
         AppendSheet(m, 0.7f, 1.5f);
     },
     false, 0.0, 0.0},
};

class MakeSolidTouchingSheets : public ::testing::TestWithParam<std::tuple<Input, int>>
{
};

TEST_P(MakeSolidTouchingSheets, ResultIsClosedAndManifold)
{
    const Input& input = std::get<0>(GetParam());
    const int nSolidType = std::get<1>(GetParam());
    auto pSource = voxeltest::MakeSurface(input.fBuild);
    xgm::MakeSolid op;
    op.SetSurface(pSource.get());
    op.SetSolidType(nSolidType);
    op.SetSolidResolution(32);
    op.SetMeshResolution(32);
    const auto pResult = op.GetResult(nullptr);
    ASSERT_TRUE(pResult);
    const xgm::VFTriangleMesh& mesh = *pResult->GetMesh();
    EXPECT_EQ(ClosedManifoldFaults(mesh), "");
    if (input.bClosed) {
        // A surface shifted by half a cell everywhere changes the volume by about half a cell
        // times the area, so that is the tolerance: a cell of 0.1 and an area of 12 allow 0.6.
        EXPECT_NEAR(measuretest::SignedVolume(mesh), input.dVolume, 0.5 * op.GetSolidCellSize() * input.dArea);
    }
}

INSTANTIATE_TEST_SUITE_P(MakeSolid, MakeSolidTouchingSheets,
                         ::testing::Combine(::testing::ValuesIn(kInputs), ::testing::Values(0, 1, 2, 3)),
                         [](const ::testing::TestParamInfo<std::tuple<Input, int>>& info) {
                             // Names must be unique and hold just letters, digits and underscores,
                             // as in cubes_sharing_a_corner_type0.
                             return std::string(std::get<0>(info.param).sName) + "_type" +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace
