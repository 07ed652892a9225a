// The make-polygon tool (Convert to Stamp) headless: started on a face
// selection as the window starts it, its flattening frames and refusals, the
// polygon its accept emits, its history nodes and the preview's scale.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "Core/ToolTypeIds.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "ShellTestKit.h"
#include "libgui/renderers/parts/MakePolygonToolRenderer.h"
#include "mesh/surface/GSurface.h"
#include "libgui/toolui/parts/MakePolygonTool.h"

namespace {

using Wm4::Vector3f;

// Builds the tools with the given flatten method, as a caller that sets the
// method before the activation would.
class MethodBuilder : public fc::MakePolygonToolBuilder
{
public:
    // The method is only stored here. It reaches a tool when MakeTool builds one, so a single
    // builder gives the same method to each tool it makes.
    explicit MethodBuilder(int nMethod) : m_nMethod(nMethod) {}

protected:
    // The base builder makes the tool and this override sets the method before handing it on, so
    // whoever asked for the tool never sees it with another method. The static_cast has no runtime
    // check and relies on the base builder returning a MakePolygonTool.
    std::shared_ptr<fc::Tool> MakeTool() override
    {
        std::shared_ptr<fc::Tool> pTool = fc::MakePolygonToolBuilder::MakeTool();
        static_cast<fc::MakePolygonTool&>(*pTool).SetFlattenMethod(m_nMethod);
        return pTool;
    }

private:
    int m_nMethod;
};

// A shell rig whose builder for the polygon tool is registered on construction, so the flatten
// method is fixed for the life of the rig. A test that needs another method makes another rig.
struct PolygonRig : fc::test::ShellRig
{
    explicit PolygonRig(int nMethod = 0)
    {
        RegisterBuilder(fc::MakePolygonTool::TypeID, std::make_shared<MethodBuilder>(nMethod));
    }

    // Selects the object, picks the given triangles on it and starts the tool on that face
    // selection. The result is null when no face selection came back, and also when the start gave
    // no tool or one of another type, so callers check it before use.
    std::shared_ptr<fc::MakePolygonTool> Start(const std::shared_ptr<fc::MeshSO>& pObject,
                                               const std::set<unsigned>& triangles)
    {
        AddSelected(pObject);
        const auto pSelection = SelectFaces(triangles);
        if (pSelection == nullptr) {
            return nullptr;
        }
        return std::dynamic_pointer_cast<fc::MakePolygonTool>(StartOnFaces(fc::MakePolygonTool::TypeID, pSelection));
    }
};

// An object made of the given flat grid: n x n cells of size h in the plane
// spanned by a and b through the origin.
std::shared_ptr<fc::MeshSO> PlaneObject(const Vector3f& a, const Vector3f& b, unsigned n, float h)
{
    // Vertices go in row by row, n + 1 to a row, so the vertex in column i of row j has index j *
    // (n + 1) + i. The triangles below count on that order. The cells measure h by h only if a and
    // b are perpendicular unit vectors.
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    for (unsigned j = 0; j <= n; ++j) {
        for (unsigned i = 0; i <= n; ++i) {
            mesh.AppendVertex(a * (static_cast<float>(i) * h) + b * (static_cast<float>(j) * h));
        }
    }
    for (unsigned j = 0; j < n; ++j) {
        for (unsigned i = 0; i < n; ++i) {
            // Lower left corner of the cell. With n = 4, i = 1 and j = 2, v is 11, and the cell
            // gives the triangles 11, 12, 17 and 11, 17, 16. Both wind from a towards b, so the
            // normals point along a x b.
            const unsigned v = j * (n + 1) + i;
            mesh.AppendTriangle(v, v + 1, v + n + 2);
            mesh.AppendTriangle(v, v + n + 2, v + n + 1);
        }
    }
    auto pObject = std::make_shared<fc::MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

std::set<unsigned> AllTriangles(const fc::MeshSO& object)
{
    std::set<unsigned> all;
    const xgm::VFTriangleMesh& mesh = *object.GetSurface()->GetMesh();
    // Triangle ids may have gaps, so the loop runs up to the largest id and asks IsTriangle about
    // each one instead of counting triangles.
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (mesh.IsTriangle(t)) all.insert(t);
    }
    return all;
}

// The triangles whose centroid satisfies the test.
template <typename Test>
std::set<unsigned> TrianglesWhere(const fc::MeshSO& object, Test test)
{
    std::set<unsigned> chosen;
    const xgm::VFTriangleMesh& mesh = *object.GetSurface()->GetMesh();
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (!mesh.IsTriangle(t)) continue;
        unsigned tri[3];
        mesh.GetTriangle(t, tri);
        Vector3f c(0, 0, 0);
        for (unsigned k = 0; k < 3; ++k) {
            Vector3f p;
            mesh.GetVertex(tri[k], p);
            // Each corner adds a third of its position, so c is the centroid after the third pass.
            c += p / 3.0f;
        }
        if (test(c)) chosen.insert(t);
    }
    return chosen;
}

// A positive angle turns X towards Y and leaves Z alone. UNIT_Y turned by 90 degrees becomes
// -UNIT_X, within rounding.
Vector3f RotateAboutZ(const Vector3f& v, float fDegrees)
{
    const float a = fDegrees * 3.14159265f / 180.0f;
    return Vector3f(std::cos(a) * v.X() - std::sin(a) * v.Y(), std::sin(a) * v.X() + std::cos(a) * v.Y(), v.Z());
}

// Compares direction and sign together: two opposite unit vectors are 2 apart and do not count as
// the same.
bool Same(const Vector3f& a, const Vector3f& b) { return (a - b).Length() < 1e-5f; }

}  // namespace

TEST(MakePolygonToolTest, DiscOnTopOfABoxFlattensWithAxesXAndY)
{
    PolygonRig rig;
    const auto pBox = fc::test::MakeGridBoxObject(Vector3f(-2, -2, -1), Vector3f(2, 2, 1), 8);
    // The height test keeps the top face only, so the distance is measured within the plane z = 1.
    // The disc reaches at most x = 1.7 and y = 1.45, short of the box edges at 2.
    const auto disc = TrianglesWhere(*pBox, [](const Vector3f& c) {
        return c.Z() > 0.99f && (c - Vector3f(0.5f, 0.25f, 1.0f)).Length() < 1.2f;
    });
    const auto pTool = rig.Start(pBox, disc);
    // An ASSERT rather than an EXPECT, because the lines below dereference the tool.
    ASSERT_NE(pTool, nullptr);
    EXPECT_TRUE(pTool->IsFlattened());
    EXPECT_TRUE(Same(pTool->GetFlattenFrame().GetAxis(0), Vector3f::UNIT_X));
    EXPECT_TRUE(Same(pTool->GetFlattenFrame().GetAxis(1), Vector3f::UNIT_Y));
    // Plan view kept: the flat shape is the top view moved to the origin.
    const xgm::VFTriangleMesh& flat = pTool->GetWorkingMesh();
    Vector3f vSum(0, 0, 0);
    for (auto it = flat.VerticesBegin(); it != flat.VerticesEnd(); ++it) {
        Vector3f p;
        flat.GetVertex(*it, p);
        // Exact equality: the flat vertices must lie in the plane itself, not merely close to it.
        EXPECT_EQ(0.0f, p.Z());
        vSum += p;
    }
    // It is the mean of the vertices that must sit at the origin here. The parameterisation test
    // further down checks the middle of the bounds instead.
    EXPECT_LT((vSum / static_cast<float>(flat.GetVertexCount())).Length(), 1e-5f);
    EXPECT_EQ(1u, pTool->GetBoundaryLoops().size());
}

TEST(MakePolygonToolTest, NormalsNearAWorldAxisSnapToIt)
{
    struct Row
    {
        float fDegrees;
        bool bSnapped;
    };
    // The two angles bracket the snapping limit: half a degree must snap and two degrees must not.
    // The exact limit between them is left open.
    for (const Row& row : {Row{0.5f, true}, Row{2.0f, false}}) {
        SCOPED_TRACE(row.fDegrees);
        PolygonRig rig;
        // A patch in the plane whose normal is X turned about Z.
        const Vector3f a = RotateAboutZ(Vector3f::UNIT_Y, row.fDegrees);
        // The patch is spanned by the turned Y and by Z, so its winding gives the normal Y x Z =
        // X, turned by the same angle.
        const auto pPatch = PlaneObject(a, Vector3f::UNIT_Z, 4, 0.5f);
        const auto pTool = rig.Start(pPatch, AllTriangles(*pPatch));
        ASSERT_NE(pTool, nullptr);
        const xgm::Frame3f& F = pTool->GetFlattenFrame();
        if (row.bSnapped) {
            EXPECT_TRUE(Same(F.GetAxis(0), Vector3f::UNIT_Y));
            EXPECT_TRUE(Same(F.GetAxis(1), Vector3f::UNIT_Z));
            EXPECT_TRUE(Same(F.GetAxis(2), Vector3f::UNIT_X));
        } else {
            const Vector3f vNormal = RotateAboutZ(Vector3f::UNIT_X, row.fDegrees);
            // Either sign of the normal is accepted here, while the snapped case demands +X. The
            // bound allows about a quarter of a degree, so a frame wrongly snapped to X fails:
            // cos(2 degrees) is about 0.9994.
            EXPECT_GT(std::fabs(F.GetAxis(2).Dot(vNormal)), 0.99999f);
            EXPECT_FALSE(Same(F.GetAxis(2), Vector3f::UNIT_X) || Same(F.GetAxis(2), -Vector3f::UNIT_X));
        }
    }
}

TEST(MakePolygonToolTest, RegionsWithoutOneSimpleLoopDoNotActivate)
{
    struct Row
    {
        const char* pName;
        // Returns the object and fills the set passed in with the triangles to select on it.
        std::function<std::shared_ptr<fc::MeshSO>(std::set<unsigned>&)> make;
    };
    const Row rows[] = {
        {"ring",
         [](std::set<unsigned>& sel) {
             auto p = PlaneObject(Vector3f::UNIT_X, Vector3f::UNIT_Y, 6, 1.0f);
             // Drops the 2 x 2 cells in the middle of the 6 x 6 grid, those between 2 and 4 on
             // both axes. The remaining 32 cells have an outer and an inner boundary loop.
             sel = TrianglesWhere(*p, [](const Vector3f& c) {
                 return std::fabs(c.X() - 3.0f) > 1.0f || std::fabs(c.Y() - 3.0f) > 1.0f;
             });
             return p;
         }},
        {"closed",
         [](std::set<unsigned>& sel) {
             auto p = fc::test::MakeGridBoxObject(Vector3f(0, 0, 0), Vector3f(1, 1, 1), 2);
             // With the whole box selected, no edge is left open, so there is no boundary loop at
             // all.
             sel = AllTriangles(*p);
             return p;
         }},
        {"pinched",
         [](std::set<unsigned>& sel) {
             // Two cells that touch at one corner only.
             auto p = PlaneObject(Vector3f::UNIT_X, Vector3f::UNIT_Y, 2, 1.0f);
             // Centroids fall a third or two thirds of the way across a cell, never on the line at
             // 1, so the strict comparisons pick exactly the lower left and upper right cells.
             // They share only the vertex (1, 1).
             sel = TrianglesWhere(*p, [](const Vector3f& c) {
                 return (c.X() < 1.0f && c.Y() < 1.0f) || (c.X() > 1.0f && c.Y() > 1.0f);
             });
             return p;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pName);
        // A fresh rig for each row, so that the active tool checked below cannot come from an
        // earlier row.
        PolygonRig rig;
        std::set<unsigned> sel;
        const auto pObject = row.make(sel);
        EXPECT_EQ(rig.Start(pObject, sel), nullptr);
        EXPECT_NE(rig.pManager->GetActiveToolType(), fc::MakePolygonTool::TypeID);
    }
}

// Method 1 flattens a curved cap (a dome no projection could lay flat without
// folding) by the planar parameterisation: every vertex in z = 0, the bounds
// centred on the origin, one boundary loop, no triangle flipped or collapsed,
// and the accepted polygon is that flat mesh.
TEST(MakePolygonToolTest, FlattenMethodOneLaysACurvedCapFlatByParameterisation)
{
    PolygonRig rig(1);
    const auto pDome = PlaneObject(Vector3f::UNIT_X, Vector3f::UNIT_Y, 10, 0.2f);
    xgm::VFTriangleMesh& source = *pDome->GetSurface()->GetMesh();
    for (auto it = source.VerticesBegin(); it != source.VerticesEnd(); ++it) {
        Vector3f p;
        source.GetVertex(*it, p);
        // Squared distance from the middle of the 2 x 2 patch. The height is 2 at the centre,
        // about 0.27 at the middle of a side and about 0.04 at the corners. Only z changes, so the
        // grid's connectivity stays as built.
        const float r2 = (p.X() - 1.0f) * (p.X() - 1.0f) + (p.Y() - 1.0f) * (p.Y() - 1.0f);
        source.SetVertex(*it, Vector3f(p.X(), p.Y(), 2.0f * std::exp(-2.0f * r2)));
    }
    // Counted before the tool starts. The whole patch is selected, so flattening must neither drop
    // nor split a vertex.
    const size_t nVertices = source.GetVertexCount();
    const auto pTool = rig.Start(pDome, AllTriangles(*pDome));
    ASSERT_NE(pTool, nullptr);
    ASSERT_EQ(1, pTool->GetFlattenMethod());
    ASSERT_TRUE(pTool->IsFlattened());

    const xgm::VFTriangleMesh& flat = pTool->GetWorkingMesh();
    EXPECT_EQ(nVertices, flat.GetVertexCount());
    for (auto it = flat.VerticesBegin(); it != flat.VerticesEnd(); ++it) {
        Vector3f p;
        flat.GetVertex(*it, p);
        EXPECT_EQ(0.0f, p.Z());
    }
    const Wm4::AxisAlignedBox3f box = pTool->GetBounds();
    // Min + Max is zero when the middle of the bounds lies at the origin.
    EXPECT_NEAR(0.0f, box.Min[0] + box.Max[0], 1e-5f);
    EXPECT_NEAR(0.0f, box.Min[1] + box.Max[1], 1e-5f);
    // A mesh shrunk to a point would pass the two centring checks, so the width is checked as
    // well.
    EXPECT_GT(box.Max[0] - box.Min[0], 0.1f);
    EXPECT_EQ(1u, pTool->GetBoundaryLoops().size());
    // All triangles keep one winding and a real area.
    int nPositive = 0, nNegative = 0;
    for (auto it = flat.TrianglesBegin(); it != flat.TrianglesEnd(); ++it) {
        Vector3f v[3];
        flat.GetTriVertices(*it, v);
        // The z of the cross product is twice the signed area of the flat triangle. An area near
        // zero is counted with the negatives, so among positive triangles a collapsed one shows up
        // as a mix.
        const float fArea = (v[1] - v[0]).Cross(v[2] - v[0]).Z();
        (fArea > 1e-8f ? nPositive : nNegative) += 1;
    }
    EXPECT_TRUE(nPositive == 0 || nNegative == 0) << nPositive << " against " << nNegative;

    std::vector<xgm::PolygonPart> vParts;
    // Connected before the accept, since the polygon is emitted during it. The part is copied
    // because the handler only receives a reference.
    pTool->GetPolygonMadeSignal().Connect(
        [&](const xgm::PolygonPart& part, const std::string&) { vParts.push_back(part); });
    rig.pManager->AcceptActiveTool();
    ASSERT_EQ(1u, vParts.size());
    EXPECT_EQ(flat.GetTriangleCount(), vParts[0].GetTriangleCount());
}


TEST(MakePolygonToolTest, AcceptEmitsOnePolygonCentredInThePlaneZZero)
{
    PolygonRig rig;
    const auto pBox = fc::test::MakeGridBoxObject(Vector3f(1, 1, 1), Vector3f(3, 4, 2), 4);
    pBox->SetFilename("box.obj");
    // The top face measures 2 by 3, hence the expected bounds of -1 to 1 and -1.5 to 1.5 once
    // centred. Its 4 x 4 cells of two triangles each give the 32 triangles.
    const auto pTool = rig.Start(pBox, TrianglesWhere(*pBox, [](const Vector3f& c) { return c.Z() > 1.99f; }));
    ASSERT_NE(pTool, nullptr);
    std::vector<xgm::PolygonPart> vParts;
    std::vector<std::string> vNames;
    pTool->GetPolygonMadeSignal().Connect([&](const xgm::PolygonPart& part, const std::string& sName) {
        vParts.push_back(part);
        vNames.push_back(sName);
    });
    rig.pManager->AcceptActiveTool();
    ASSERT_EQ(1u, vParts.size());
    EXPECT_EQ("box.obj", vNames[0]);
    const Wm4::AxisAlignedBox3f box = vParts[0].GetBounds();
    EXPECT_NEAR(-1.0f, box.Min[0], 1e-5f);
    EXPECT_NEAR(1.0f, box.Max[0], 1e-5f);
    EXPECT_NEAR(-1.5f, box.Min[1], 1e-5f);
    EXPECT_NEAR(1.5f, box.Max[1], 1e-5f);
    EXPECT_EQ(0.0f, box.Min[2]);
    EXPECT_EQ(0.0f, box.Max[2]);
    EXPECT_EQ(32u, vParts[0].GetTriangleCount());
}

TEST(MakePolygonToolTest, HistoryNodesDescribeTheToolAndCarryTheTriangles)
{
    const PolygonMakerActivationChangedHistoryNode on(true, {4, 2});
    EXPECT_EQ("[MakePolygonTool - ActivationChanged (Activated)]", on.Describe());
    EXPECT_EQ(1, on.GetType());
    const PolygonMakerParamsChangedHistoryNode params;
    EXPECT_EQ("[MakePolygonTool - ParamsChanged]", params.Describe());
    EXPECT_EQ(0, params.GetType());

    auto pTool = std::make_shared<fc::MakePolygonTool>();
    // Applied to a tool built directly, without a manager or a selection. The triangles must
    // arrive even though the node records a deactivation.
    PolygonMakerActivationChangedHistoryNode(false, {7, 9}).Apply(pTool, false);
    EXPECT_EQ((std::set<int>{7, 9}), pTool->GetSelectedTriangles());
    EXPECT_EQ(fc::ToolTypeId::MakePolygon, pTool->GetType());
    EXPECT_EQ("MakePolygon", pTool->GetTypeName());
    EXPECT_EQ(8, pTool->GetAcceptAction());
    EXPECT_EQ(4, pTool->GetCancelAction());
}

TEST(MakePolygonToolTest, PreviewScaleNeverDividesByZeroOrMirrors)
{
    EXPECT_FLOAT_EQ(200.0f, fc::MakePolygonToolRenderer::PreviewScale(800, 600, 2.0f));
    // The remaining calls must all fall back to a scale of 1: one has a zero third argument, the
    // other two have small sizes with the same third argument as the first call.
    EXPECT_FLOAT_EQ(1.0f, fc::MakePolygonToolRenderer::PreviewScale(800, 600, 0.0f));
    EXPECT_FLOAT_EQ(1.0f, fc::MakePolygonToolRenderer::PreviewScale(150, 600, 2.0f));
    EXPECT_FLOAT_EQ(1.0f, fc::MakePolygonToolRenderer::PreviewScale(200, 200, 2.0f));
}
