// The extrude tool in a real tool manager: its parameter table and the
// mappings to the operator, the defaults at activation, the handle, two
// patches extruded together and undone byte for byte with their selection,
// the refusal of interior faces without an activation node, and an accept
// whose edit cannot be computed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/HistoryNode.h"
#include "Core/StandardToolInitializers.h"
#include "Core/ToolSequenceActions.h"
#include "EditTools/ExtrudeEditTool.h"
#include "GSurfaceTestUtil.h"
#include "ManagerTestUtil.h"
#include "MultiRegionTestUtil.h"
#include "Operators/SurfaceExtruder.h"
#include "SceneGraph/MeshSO.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "mesh/surface/GSurface.h"

namespace fc {
namespace test {
namespace {

// Runs the extrude tool through a tool manager rig and checks its results on the operator, the
// mesh bytes, the history and the error reports. The fixture puts a sphere into the scene, and its
// start helper makes a face selection and then activates the extrude tool from it. The tests then
// drive the tool through its parameter set, through its handle or through the manager's accept
// call. Snapshots of the stored surface bytes taken around these calls show whether the mesh
// changed and whether undo restored it exactly. One test swaps in a builder whose tool fails
// validation, which has to happen before the tool is started.
typedef std::set<unsigned> Triangles;

// An extrude tool whose edit can never be computed.
class FailingExtrudeTool : public ExtrudeEditTool
{
protected:
    // Validation fails while no cancel is reported, so the tool has to treat the outcome as an
    // error and not as a user's cancel.
    bool ValidateEdit() override { return false; }
    bool IsEditCancelled() override { return false; }
};

// Registered under the ordinary extrude tool ID, so the usual activation path yields the failing
// tool.
class FailingExtrudeBuilder : public ExtrudeToolBuilder
{
protected:
    std::shared_ptr<Tool> MakeTool() override { return std::make_shared<FailingExtrudeTool>(); }
};

// GoogleTest builds a new fixture for every test, so a changed mesh, history or tool registry does
// not carry over to the next one.
class ExtrudeToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ToolRegistry& registry = *m_Rig.pManager->GetToolRegistry();
        registry.ReserveID(FaceSelectionTool::TypeID);
        registry.RegisterBuilder(FaceSelectionTool::TypeID, std::make_shared<SelectionToolBuilder>());
        registry.ReserveID(ExtrudeEditTool::TypeID);
        registry.RegisterBuilder(ExtrudeEditTool::TypeID, std::make_shared<ExtrudeToolBuilder>());
        auto pSurface = std::make_shared<xgm::GSurface>();
        mrtest::AddSphere(*pSurface->GetMesh());
        m_pObject = std::make_shared<MeshSO>();
        m_pObject->SetSurface(pSurface);
        m_Rig.pScene->AddSceneObject(m_pObject, true);
    }

    // Mesh and bytes are looked up through m_pObject on every call, so they follow a test that
    // replaces the object or a step that changes its surface.
    const xgm::VFTriangleMesh& Mesh() const { return *m_pObject->GetSurface()->GetMesh(); }
    std::vector<unsigned char> Bytes() const { return surftest::StoredBytes(*m_pObject->GetSurface()); }

    // Selects a cap around +x for fSign 1 and around -x for fSign -1. The limit 0.6 is the cosine
    // of about 53 degrees from the axis. One vector cannot pass both signs, so the two caps share
    // no triangle.
    Triangles Where(float fSign) const
    {
        return mrtest::SelectWhere(Mesh(), [fSign](const Wm4::Vector3f& c) { return fSign * c.X() > 0.6f * c.Length(); });
    }

    // The face selection with the triangles, then the tool from it, as the
    // window's start does; the tool or null.
    std::shared_ptr<ExtrudeEditTool> Start(const Triangles& triangles)
    {
        auto pSelection =
            std::dynamic_pointer_cast<FaceSelectionTool>(m_Rig.Activate(FaceSelectionTool::TypeID, {m_pObject}));
        // An ASSERT macro needs a function returning void, so the failure is recorded here and the
        // null return below stops the helper.
        EXPECT_NE(pSelection, nullptr);
        if (pSelection == nullptr) {
            return nullptr;
        }
        pSelection->SetSelection(triangles, true, FaceSelectionTool::ReplaceSelection);
        m_pSelection = pSelection;
        // The sequence lives on the stack and is passed by address, so it has to outlast the
        // Activate call below.
        ToolInitializerSequence sequence;
        sequence.Add(new FromFaceSelectionTool_Initializer(pSelection));
        m_Rig.pHistory->PushInteractionGuard();
        // The cast turns a null result into null, which is how a refused activation reaches the
        // caller.
        return std::dynamic_pointer_cast<ExtrudeEditTool>(m_Rig.Activate(
            ExtrudeEditTool::TypeID, {m_pObject}, &sequence, std::make_shared<RestoreSelectionSequenceAction>()));
    }

    // Counts the entries whose description contains the text; an entry adds one at most, even if
    // the text occurs in it twice.
    int CountHistory(const std::string& sText) const
    {
        int n = 0;
        for (uint32_t k = 0; k < m_Rig.pHistory->GetSize(); ++k) {
            n += m_Rig.pHistory->GetEntry(k)->GetNode()->Describe().find(sText) != std::string::npos ? 1 : 0;
        }
        return n;
    }

    // Declared first and so destroyed last: the shared pointers below are released while the rig
    // still exists.
    ManagerRig m_Rig;
    std::shared_ptr<MeshSO> m_pObject;
    std::shared_ptr<FaceSelectionTool> m_pSelection;
};

TEST_F(ExtrudeToolTest, ParametersMapOntoTheOperator)
{
    auto pTool = Start(Where(1.0f));
    ASSERT_NE(pTool, nullptr);
    // A reference to the tool's own operator, so the checks below see the effect of every
    // parameter change at once.
    const xgm::SurfaceExtruder& op = *pTool->GetExtruder();
    ToolParameterSet& set = *pTool->GetParameterSet();

    // The defaults read back from the operator.
    EXPECT_EQ(pTool->GetDirection(), 1);
    EXPECT_EQ(op.GetDirectionType(), 2);
    EXPECT_EQ(pTool->GetEndType(), 0);
    EXPECT_FLOAT_EQ(pTool->GetDensity(), 0.2f);
    EXPECT_EQ(pTool->GetHarden(), 0.0f);
    EXPECT_FALSE(pTool->GetPreserveGroups());
    // The offset is twice the mean edge length, rounded to thousandths by a ceiling after
    // subtracting 0.49.
    EXPECT_FLOAT_EQ(pTool->GetOffset(),
                    static_cast<float>(std::ceil(2000.0 * op.GetMeanEdgeLength() - 0.49) / 1000.0));

    struct IntRow
    {
        const char* pKey;
        int nValue;
        int nOperator;
    };
    // The tool's numbers differ from the operator's. An out-of-range value is still read back as
    // given, while the operator gets a fallback: direction 7 reads back as 7 but gives 1, the same
    // as direction 0. End type -1 follows 1, so the expected 0 is a real change in the operator.
    const IntRow ints[] = {
        {IExtrude::kDirectionType, 7, 1}, {IExtrude::kDirectionType, 0, 1}, {IExtrude::kDirectionType, 3, 5},
        {IExtrude::kDirectionType, 1, 2}, {IExtrude::kEndType, 2, 0},       {IExtrude::kEndType, 1, 1},
        {IExtrude::kEndType, -1, 0},
    };
    for (const IntRow& row : ints) {
        SCOPED_TRACE(testing::Message() << row.pKey << " " << row.nValue);
        ASSERT_TRUE(set.SetIntValue(row.pKey, row.nValue));
        // No row uses -99, so a getter that reports success without writing the value is caught.
        int nRead = -99;
        ASSERT_TRUE(set.GetIntValue(row.pKey, nRead));
        EXPECT_EQ(nRead, row.nValue);
        EXPECT_EQ(std::string(row.pKey) == IExtrude::kEndType ? op.GetEndType() : op.GetDirectionType(), row.nOperator);
    }

    set.SetFloatValue(IExtrude::kDensity, 0.4f);
    // Density is converted on the way: 0.4 in the tool is 2.0 in the operator, and reading the
    // parameter must give 0.4 again.
    EXPECT_FLOAT_EQ(op.GetDensity(), 2.0f);
    float fDensity = 0.0f;
    ASSERT_TRUE(set.GetFloatValue(IExtrude::kDensity, fDensity));
    EXPECT_FLOAT_EQ(fDensity, 0.4f);
    // The tool keeps what it is given; the operator clamps.
    set.SetFloatValue(IExtrude::kHarden, 3.0f);
    EXPECT_EQ(pTool->GetHarden(), 3.0f);
    EXPECT_EQ(op.GetHarden(), 1.0f);
    set.SetBooleanValue(IExtrude::kPreserveGroups, true);
    EXPECT_TRUE(op.GetPreserveGroups());
    set.SetFloatValue(IExtrude::kOffset, 0.5f);
    EXPECT_EQ(op.GetOffset(), 0.5f);
}

TEST_F(ExtrudeToolTest, TheInitialOffsetIsTwiceTheMeanBorderEdgeInThousandths)
{
    // A flat grid whose border edges all measure 0.12345.
    auto pSurface = std::make_shared<xgm::GSurface>();
    // The grid replaces the fixture's sphere as the object that Start works on.
    mrtest::AddGrid(*pSurface->GetMesh(), 8, 0.0f);
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        mesh.SetVertex(*it, mesh.GetVertexRef(*it) * 0.12345f);
    }
    m_pObject = std::make_shared<MeshSO>();
    m_pObject->SetSurface(pSurface);
    m_Rig.pScene->AddSceneObject(m_pObject, true);
    auto pTool = Start(mrtest::Block(8, 2, 4, 2, 4));
    ASSERT_NE(pTool, nullptr);
    // Only the border counts: the longer diagonals inside the block would pull the mean above
    // 0.12345.
    EXPECT_FLOAT_EQ(pTool->GetExtruder()->GetMeanEdgeLength(), 0.12345f);
    // 2000 * 0.12345 is 246.9; less 0.49 it is 246.41, the ceiling is 247, and a thousandth of
    // that is 0.247.
    EXPECT_FLOAT_EQ(pTool->GetOffset(), 0.247f);
}

TEST_F(ExtrudeToolTest, DraggingTheHandleSetsTheOffsetToItsDistanceFromTheBasePoint)
{
    auto pTool = Start(Where(1.0f));
    ASSERT_NE(pTool, nullptr);
    const Wm4::Vector3f vBase = pTool->GetExtruder()->GetRegionBasePoint(0);
    EXPECT_EQ(pTool->ITransformable_GetFrame().GetOrigin(), vBase);
    int nMoves = 0;
    // The connection needs a named variable to last through the drags. It is declared after
    // nMoves, which the lambda holds by reference, and so is released first.
    xgm::ScopedSignalConnection c = pTool->GetTransformChangedSignal().Connect([&] { ++nMoves; });

    struct Row
    {
        Wm4::Vector3f vTo;
        float fOffset;
    };
    // Targets are measured from the base point, not from the previous position. The second is
    // sqrt(0.09 + 0.16) = 0.5 away, so the offset stays as it was although the handle moves and
    // must still signal.
    const Row rows[] = {
        {vBase + Wm4::Vector3f(0.5f, 0.0f, 0.0f), 0.5f},
        {vBase + Wm4::Vector3f(0.0f, 0.3f, 0.4f), 0.5f},
        {vBase - Wm4::Vector3f(1.0f, 0.0f, 0.0f), 1.0f},  // through the surface: still positive
    };
    for (const Row& row : rows) {
        pTool->ITransformable_SetOrigin(row.vTo);
        EXPECT_FLOAT_EQ(pTool->GetOffset(), row.fOffset);
        EXPECT_FLOAT_EQ(pTool->GetExtruder()->GetOffset(), row.fOffset);
        EXPECT_EQ(pTool->ITransformable_GetOrigin(), row.vTo);
    }
    EXPECT_EQ(nMoves, 3);
    // A move within the float epsilon changes nothing.
    const Wm4::Vector3f vLast = pTool->ITransformable_GetOrigin();
    pTool->ITransformable_SetOrigin(vLast + Wm4::Vector3f(1e-4f, 0.0f, 0.0f));
    EXPECT_EQ(pTool->ITransformable_GetOrigin(), vLast);
    EXPECT_EQ(nMoves, 3);
    EXPECT_EQ(pTool->ITransformable_GetRotation(), Wm4::Matrix3f::IDENTITY);
}

TEST_F(ExtrudeToolTest, TwoPatchesExtrudeTogetherAndOneUndoGivesMeshAndSelectionBack)
{
    const Triangles patches = mrtest::Union(Where(1.0f), Where(-1.0f));
    auto pTool = Start(patches);
    ASSERT_NE(pTool, nullptr);
    // The caps do not touch, so each becomes a region of its own.
    EXPECT_EQ(pTool->GetExtruder()->GetExtrudeROIs().size(), 2u);
    const std::vector<unsigned char> before = Bytes();
    const size_t nBefore = Mesh().GetTriangleCount();
    // The patches' corners lie at least this far from the plane x = 0.
    float fMinX = 2.0f;
    for (unsigned tID : patches) {
        Wm4::Vector3f v[3];
        Mesh().GetTriVertices(tID, v);
        for (const Wm4::Vector3f& p : v) {
            fMinX = std::min(fMinX, std::fabs(p.X()));
        }
    }
    // The handle starts at the first region's base point, so this drag gives an offset of 0.4. As
    // an offset is a distance, it applies to both patches, and each moves along its own normal.
    pTool->ITransformable_SetOrigin(pTool->ITransformable_GetOrigin() + Wm4::Vector3f(0.4f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(pTool->GetOffset(), 0.4f);

    m_Rig.pManager->AcceptActiveTool();
    EXPECT_GT(Mesh().GetTriangleCount(), nBefore);
    // The face selection comes back holding the two moved caps.
    auto pSelection = std::dynamic_pointer_cast<FaceSelectionTool>(m_Rig.pManager->GetActiveTool());
    ASSERT_NE(pSelection, nullptr);
    const std::set<unsigned> caps = pSelection->GetSelectedTriangles();
    // The sizes are compared, not the IDs, so the caps may have new triangle IDs.
    EXPECT_EQ(caps.size(), patches.size());
    for (unsigned tID : caps) {
        ASSERT_TRUE(Mesh().IsTriangle(tID));
        Wm4::Vector3f v[3];
        Mesh().GetTriVertices(tID, v);
        // Every cap corner moved 0.4 along its patch's mean normal (about
        // +x or -x), off the sphere of radius 2.
        for (const Wm4::Vector3f& p : v) {
            // The normals are only roughly along x, so 0.05 of the 0.4 is left as slack.
            EXPECT_GT(std::fabs(p.X()), fMinX + 0.35f);
            EXPECT_GT(p.Length(), 2.0f);
        }
    }
    const std::vector<unsigned char> after = Bytes();
    // The accepted extrusion with the selection after it is one step.
    m_Rig.pHistory->Undo(false);
    EXPECT_EQ(Bytes(), before);
    // The active tool is fetched again, since undo may have put another tool object in place.
    pSelection = std::dynamic_pointer_cast<FaceSelectionTool>(m_Rig.pManager->GetActiveTool());
    ASSERT_NE(pSelection, nullptr);
    EXPECT_EQ(pSelection->GetSelectedTriangles(), patches);
    m_Rig.pHistory->Redo(false);
    EXPECT_EQ(Bytes(), after);
}

TEST_F(ExtrudeToolTest, InteriorFacesStopActivationWithoutAnActivationNode)
{
    const Triangles patch = Where(1.0f);
    // One marked triangle is enough to refuse the whole patch. The snapshot follows the marking,
    // so the last check covers only what Start does.
    m_pObject->GetSurface()->GetMesh()->SetTriangleSecondaryGroup(*patch.begin(), 4);
    const std::vector<unsigned char> before = Bytes();
    auto pTool = Start(patch);
    EXPECT_EQ(pTool, nullptr);
    // Calling back() on an empty vector is undefined, so the test has to stop here if nothing was
    // reported.
    ASSERT_FALSE(m_Rig.pErrors->vReports.empty());
    EXPECT_EQ(m_Rig.pErrors->vReports.back(), "fatal 123");
    EXPECT_EQ(CountHistory("[ExtrudeTool - ActivationChanged (Activated)]"), 0);
    // No deactivation entry either: the refusal must come before any activation is recorded, not
    // be rolled back afterwards.
    EXPECT_EQ(CountHistory("[ExtrudeTool - ActivationChanged (Deactivated)]"), 0);
    EXPECT_EQ(Bytes(), before);
}

TEST_F(ExtrudeToolTest, AnEditThatCannotBeComputedRecordsNothingAndCancelsTheTools)
{
    // Takes over the ID registered in SetUp; it has to precede Start, where the tool is built.
    m_Rig.pManager->GetToolRegistry()->RegisterBuilder(ExtrudeEditTool::TypeID,
                                                        std::make_shared<FailingExtrudeBuilder>());
    auto pTool = Start(Where(1.0f));
    ASSERT_NE(pTool, nullptr);
    const std::vector<unsigned char> before = Bytes();
    // Asking for the accept action already tries the edit, so the error is reported before the
    // manager is told to accept.
    EXPECT_EQ(pTool->GetAcceptAction(), static_cast<int>(ToolActionCancelAll));
    EXPECT_EQ(m_Rig.pErrors->vReports.back(), "fatal " + std::to_string(FaceSelectionEditTool::EditFailedErrorCode));
    m_Rig.pManager->AcceptActiveTool();
    EXPECT_EQ(Bytes(), before);
    // pTool still holds the old tool, so a new one cannot reuse its address and the comparison is
    // reliable.
    EXPECT_NE(m_Rig.pManager->GetActiveTool(), pTool);
    // Nothing to undo reaches the mesh.
    while (m_Rig.pHistory->GetPosition() > 0) {
        m_Rig.pHistory->Undo(false);
        // Checked after every step, so a change that a later undo reverses would also show.
        EXPECT_EQ(Bytes(), before);
    }
}

}  // namespace
}  // namespace test
}  // namespace fc
