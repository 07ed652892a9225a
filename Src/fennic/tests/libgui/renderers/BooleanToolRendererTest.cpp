// The boolean tool's renderer against the GL recorder: a successful preview
// draws the part of A light blue and the part of B orange with no loops over
// them; any other result draws both in the colour-mode-3 colour (the
// objects' own meshes where the operator refused before it copied them), and
// only a failed computation marks the unmatched loops (A's dark blue, B's red, each
// closed and dropped to y = 0 from its first point, empty loops skipped).
// The display list is recorded again only for a new computation or a changed
// renderer state, and the overlay gives back the enable and line state.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "EditTools/BooleanTool.h"
#include "MeshDrawRecordingRenderer.h"
#include "Operators/MeshBoolean.h"
#include "RecordingGLTest.h"
#include "ShellTestKit.h"
#include "libgui/renderers/solid/BooleanToolRenderer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "platform/DebugOutput.h"

namespace fc {
namespace {

using Loops = std::vector<std::vector<unsigned>>;

// ExpectDrawn compares these two with the recorded colours exactly, so the renderer must use the
// very same float values. The orange is 223, 124, 0 on the 0 to 255 scale.
const Wm4::Vector4f kLightBlue(0.7f, 0.7f, 1.0f, 1.0f);
const Wm4::Vector4f kOrange(0.87451f, 0.486275f, 0.0f, 1.0f);
// The loop colours are compared through ExpectColor, with a tolerance and without alpha.
const std::array<float, 3> kDarkBlue{0.03f, 0.03f, 0.78f};
const std::array<float, 3> kRed{0.83f, 0.07f, 0.07f};

/// An operator that gets no further than a given state: with bStart it starts
/// a computation that fails at once (it has no inputs), otherwise it leaves
/// the preview out of date.
class StalledBoolean : public xgm::MeshBoolean
{
public:
    // The flag is fixed for the life of the operator: false keeps the last result at Outdated,
    // true lets it reach Failed.
    explicit StalledBoolean(bool bStart) : m_bStart(bStart) {}
    bool Validate(xgm::ProgressMonitor* pMonitor) override
    {
        // Returning false without calling the base means no computation starts and the result
        // stays as it was. The base call runs without surfaces A and B, and the tests assert that
        // it ends in Failed.
        return m_bStart ? MeshBoolean::Validate(pMonitor) : false;
    }

private:
    bool m_bStart;
};

/// Four loose vertices on a small square around (x, 2, z), level with the ground.
std::vector<unsigned> AddLoop(xgm::VFTriangleMesh& mesh, float x, float z)
{
    std::vector<unsigned> vLoop;
    for (int i = 0; i < 4; ++i) {
        // Steps of a quarter turn. For x = 0 and z = 0 the points are about (0.1, 2, 0), (0, 2,
        // 0.1), (-0.1, 2, 0) and (0, 2, -0.1). The height of 2 is what gives the drop lines a
        // length to check.
        const float a = 1.5707963f * static_cast<float>(i);
        vLoop.push_back(mesh.AppendVertex(Wm4::Vector3f(x + 0.1f * std::cos(a), 2.0f, z + 0.1f * std::sin(a))));
    }
    return vLoop;
}

void ExpectColor(const std::array<float, 4>& color, const std::array<float, 3>& expected)
{
    // Compares red, green and blue only; the alpha of the recorded colour is left out.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(color[i], expected[i], 1e-6) << i;
    }
}

// Fixture with two kinds of tool: stalled ones, whose loops are given by hand and whose result is
// known beforehand, and a real one on two boxes. The helpers split a frame the way the tests need
// it: mesh draws land in m_Renderer.m_vMeshDraws, which adds up until a test clears it, and
// overlay lines land in m_Rec.
class BooleanToolRendererTest : public test::RecordingGLTest
{
protected:
    /// A tool over an operator whose working meshes hold the loops; pairing
    /// leaves the loops of A or B without partner unmatched.
    std::shared_ptr<BooleanTool> StalledTool(bool bStart, const std::vector<float>& vLoopsA,
                                             const std::vector<float>& vLoopsB, bool bEmptyLoopOnA = false)
    {
        auto pOperator = std::make_unique<StalledBoolean>(bStart);
        xgm::VFTriangleMesh a, b;
        Loops vA, vB;
        for (float x : vLoopsA) {
            vA.push_back(AddLoop(a, x, 0.0f));
        }
        // A loop without vertices, added behind the real ones; the overlay must not emit a batch
        // for it.
        if (bEmptyLoopOnA) {
            vA.emplace_back();
        }
        for (float x : vLoopsB) {
            // B's loops lie 0.01 beside A's in z, so loops with the same x are close partners
            // while the others are 5 or more apart. With A at 0, 5, 10 and B at 0, the pair at 0
            // matches and A's loops at 5 and 10 remain.
            vB.push_back(AddLoop(b, x, 0.01f));
        }
        // The loops have to be set before the pairing, which works on them and leaves the
        // unmatched ones for the renderer to read.
        pOperator->SetLoopsForMatching(a, vA, b, vB);
        pOperator->FindJoinLoopPairs();
        // The tool takes over the operator; from here on the tests reach it through
        // GetMeshBoolean().
        return std::make_shared<BooleanTool>(std::move(pOperator));
    }

    /// A real tool on two unit boxes overlapping by half.
    static std::shared_ptr<BooleanTool> OverlappingBoxes()
    {
        // B measures 1 by 0.6 by 0.6 and enters A through the face x = 1, with x from 0.5 to 1
        // inside and 1 to 1.5 outside, so the surfaces really cut each other. Nothing is computed
        // here: the result is Outdated until the first PreRenderUpdate.
        auto pTool = std::make_shared<BooleanTool>();
        xgm::MeshBoolean& op = *pTool->GetMeshBoolean();
        op.SetSurfaceA(test::MakeGridBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1), 6)->GetSurface());
        op.SetSurfaceB(
            test::MakeGridBoxObject(Wm4::Vector3f(0.5f, 0.2f, 0.2f), Wm4::Vector3f(1.5f, 0.8f, 0.8f), 6)->GetSurface());
        op.SetOperationType(xgm::MeshBoolean::Union);
        return pTool;
    }

    void Overlay(BooleanToolRenderer& renderer)
    {
        // Clearing first limits the batch and call checks to the overlay pass. Lighting is
        // switched on afterwards, so that a test can see whether the overlay, which may turn it
        // off for its lines, leaves it on.
        m_Rec.Clear();
        xgm::GL().Enable(GL_LIGHTING);
        renderer.RenderOverlay(&m_Renderer);
    }

    // Expects A's mesh first and B's second, and compares addresses: the renderer has to draw the
    // operator's own meshes, not copies of them. A failed ASSERT leaves only this helper, and the
    // calling test goes on.
    void ExpectDrawn(const BooleanTool& tool, const Wm4::Vector4f& colorA, const Wm4::Vector4f& colorB)
    {
        const xgm::MeshBoolean& op = *tool.GetMeshBoolean();
        ASSERT_EQ(m_Renderer.m_vMeshDraws.size(), 2u);
        EXPECT_EQ(m_Renderer.m_vMeshDraws[0].pMesh, &op.GetTargetMesh());
        EXPECT_EQ(m_Renderer.m_vMeshDraws[0].color, colorA);
        EXPECT_EQ(m_Renderer.m_vMeshDraws[1].pMesh, &op.GetToolMesh());
        EXPECT_EQ(m_Renderer.m_vMeshDraws[1].color, colorB);
        for (const test::RecordedMeshDraw& draw : m_Renderer.m_vMeshDraws) {
            EXPECT_TRUE(draw.bNoGroupColors && draw.bNoVertexColors) << "one constant colour";
        }
    }

    // Captures the debug output for the life of the fixture, so messages from computations that
    // fail on purpose stay out of the test log.
    xgm::DebugOutputCapture m_Quiet;
    test::MeshDrawRecordingRenderer m_Renderer;
};

// The update step computes and Render only draws, so PreRenderUpdate has to come first for the
// colours of a success to appear.
TEST_F(BooleanToolRendererTest, ASuccessfulPreviewDrawsALightBlueAndBOrangeWithNoLoops)
{
    const auto pTool = OverlappingBoxes();
    BooleanToolRenderer renderer(pTool);
    pTool->PreRenderUpdate();
    renderer.Render(&m_Renderer);
    ASSERT_EQ(pTool->GetMeshBoolean()->GetLastResult(), xgm::MeshBoolean::Success) << "the update step computed it";
    ExpectDrawn(*pTool, kLightBlue, kOrange);
    EXPECT_GT(pTool->GetMeshBoolean()->GetTargetMesh().GetTriangleCount(), 0u);
    EXPECT_TRUE(renderer.HasPreview());

    // With no loop to mark, the overlay must emit no batch, keep lighting on and leave no
    // attribute push open.
    Overlay(renderer);
    EXPECT_EQ(m_Rec.CountBatches(), 0u);
    EXPECT_TRUE(m_Rec.IsEnabledCap(GL_LIGHTING));
    EXPECT_EQ(m_Rec.AttribDepth(), 0);
}

// No update step runs here, and this operator would refuse to compute in any case, so the result
// stays Outdated. Loops at x = 5 and 10 of A are unmatched and known to the renderer, yet the
// overlay draws none of them.
TEST_F(BooleanToolRendererTest, AResultStillOutOfDateDrawsBothInTheErrorColourAndNoLoops)
{
    const auto pTool = StalledTool(false, {0.0f, 5.0f, 10.0f}, {0.0f});
    BooleanToolRenderer renderer(pTool);
    renderer.Render(&m_Renderer);
    ASSERT_EQ(pTool->GetMeshBoolean()->GetLastResult(), xgm::MeshBoolean::Outdated);
    ExpectDrawn(*pTool, m_Renderer.m_ErrorColor, m_Renderer.m_ErrorColor);
    EXPECT_EQ(renderer.GetLoopsA().size(), 2u) << "the loops are kept";

    Overlay(renderer);
    EXPECT_EQ(m_Rec.CountBatches(), 0u) << "but drawn only after a failed or cancelled computation";
    EXPECT_EQ(m_Rec.AttribDepth(), 0);
}

// Each unmatched loop gives two batches, a line loop of four points and one drop line. All of A's
// come before B's.
TEST_F(BooleanToolRendererTest, AFailedComputationMarksEachUnmatchedLoopWithADropToTheGround)
{
    // One setup with the number of unmatched loops expected on each side: nBlue for A and nRed for
    // B.
    struct Case
    {
        const char* pName;
        std::vector<float> vLoopsA, vLoopsB;
        bool bEmptyLoopOnA;
        size_t nBlue, nRed;
    };
    // In the first case A's loop at 0 pairs with B's, which leaves 5, 10 and 15: three blue loops,
    // with nothing for the empty one. In the second A's only loop has its partner, and B's at 5
    // and 10 are left: two red ones.
    const std::vector<Case> vCases = {
        {"three of A, and an empty one", {0.0f, 5.0f, 10.0f, 15.0f}, {0.0f}, true, 3, 0},
        {"two of B", {0.0f}, {0.0f, 5.0f, 10.0f}, false, 0, 2},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pName);
        m_Renderer.m_vMeshDraws.clear();
        // Starting is allowed here, so the update step below runs into the base computation
        // without inputs and ends in Failed, the state in which loops are marked.
        const auto pTool = StalledTool(true, c.vLoopsA, c.vLoopsB, c.bEmptyLoopOnA);
        BooleanToolRenderer renderer(pTool);
        pTool->PreRenderUpdate();
        renderer.Render(&m_Renderer);
        ASSERT_EQ(pTool->GetMeshBoolean()->GetLastResult(), xgm::MeshBoolean::Failed);
        ExpectDrawn(*pTool, m_Renderer.m_ErrorColor, m_Renderer.m_ErrorColor);

        Overlay(renderer);
        const auto& vBatches = m_Rec.Batches();
        // Six batches in the first case, four in the second. The ASSERT guards the indexing below.
        ASSERT_EQ(vBatches.size(), 2 * (c.nBlue + c.nRed));
        for (size_t k = 0; k < c.nBlue + c.nRed; ++k) {
            SCOPED_TRACE(k);
            // Loop k is batch 2k and its drop line batch 2k + 1; k = 2 reads batches 4 and 5.
            const auto& loop = vBatches[2 * k];
            const auto& drop = vBatches[2 * k + 1];
            ASSERT_EQ(loop.eMode, static_cast<GLenum>(GL_LINE_LOOP));
            ASSERT_EQ(loop.vVertices.size(), 4u);
            ASSERT_EQ(drop.eMode, static_cast<GLenum>(GL_LINES));
            ASSERT_EQ(drop.vVertices.size(), 2u);
            // Indices below nBlue are A's loops and the rest are B's, so this line also checks the
            // drawing order.
            const std::array<float, 3>& colour = k < c.nBlue ? kDarkBlue : kRed;
            ExpectColor(loop.vVertices[0].color, colour);
            ExpectColor(drop.vVertices[1].color, colour);
            for (const auto& v : loop.vVertices) {
                EXPECT_FLOAT_EQ(v.pos[1], 2.0f);
            }
            const auto& first = loop.vVertices[0].pos;
            // Exact comparison, because the drop must reuse the loop's first point: for the loop
            // at x = 5 it runs from about (5.1, 2, 0) to (5.1, 0, 0).
            EXPECT_EQ(drop.vVertices[0].pos, first);
            EXPECT_EQ(drop.vVertices[1].pos, (std::array<float, 3>{first[0], 0.0f, first[2]}));
        }
        const auto vWidths = m_Rec.CallsNamed("LineWidth");
        // Width and attributes are set once for the whole overlay, not once per loop.
        // GL_ENABLE_BIT saves the lighting switch and GL_LINE_BIT the line width, so a single pop
        // gives both back.
        ASSERT_EQ(vWidths.size(), 1u);
        EXPECT_EQ(vWidths[0].vArgs[0], 3.0);
        const auto vPushes = m_Rec.CallsNamed("PushAttrib");
        ASSERT_EQ(vPushes.size(), 1u);
        EXPECT_EQ(static_cast<GLbitfield>(vPushes[0].vArgs[0]), static_cast<GLbitfield>(GL_ENABLE_BIT | GL_LINE_BIT));
        EXPECT_TRUE(m_Rec.IsEnabledCap(GL_LIGHTING)) << "lighting comes back for what draws next";
        EXPECT_TRUE(m_Rec.IsBalanced());
    }
}

// In these cases the operator's working meshes are of no use for drawing, so the renderer must
// fall back to the meshes of the two target objects.
TEST_F(BooleanToolRendererTest, ABooleanRefusedBeforeItCopiedItsInputsDrawsBothObjectsInTheErrorColour)
{
    struct Case
    {
        const char* pName;
        Wm4::Vector3f vLoB, vHiB;
        int nOperation;
    };
    // Three ways for two surfaces not to cross: a gap of 1 in x between the boxes, a box from 0.3
    // to 0.7 wholly inside the other, and two boxes whose faces all coincide. All of them must end
    // in Failed.
    const std::vector<Case> vCases = {
        {"apart", Wm4::Vector3f(2, 0, 0), Wm4::Vector3f(3, 1, 1), xgm::MeshBoolean::Union},
        {"one inside the other", Wm4::Vector3f(0.3f, 0.3f, 0.3f), Wm4::Vector3f(0.7f, 0.7f, 0.7f),
         xgm::MeshBoolean::Intersection},
        {"a box less its duplicate", Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1), xgm::MeshBoolean::Difference},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pName);
        m_Renderer.m_vMeshDraws.clear();
        const auto pA = test::MakeGridBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1), 1);
        const auto pB = test::MakeGridBoxObject(c.vLoB, c.vHiB, 1);
        auto pTool = std::make_shared<BooleanTool>();
        // The tool needs the objects for the fallback and the operator needs their surfaces for
        // the computation; both are set by hand here.
        pTool->SetTargets(pA, pB);
        xgm::MeshBoolean& op = *pTool->GetMeshBoolean();
        op.SetSurfaceA(pA->GetSurface());
        op.SetSurfaceB(pB->GetSurface());
        op.SetOperationType(c.nOperation);
        BooleanToolRenderer renderer(pTool);
        pTool->PreRenderUpdate();
        renderer.Render(&m_Renderer);
        ASSERT_EQ(op.GetLastResult(), xgm::MeshBoolean::Failed);
        ASSERT_EQ(m_Renderer.m_vMeshDraws.size(), 2u);
        // The addresses must be those of the source objects' meshes, unlike in ExpectDrawn, which
        // expects the operator's. That is why this test does not use the helper.
        EXPECT_EQ(m_Renderer.m_vMeshDraws[0].pMesh, pA->GetSurface()->GetMesh());
        EXPECT_EQ(m_Renderer.m_vMeshDraws[1].pMesh, pB->GetSurface()->GetMesh());
        for (const test::RecordedMeshDraw& draw : m_Renderer.m_vMeshDraws) {
            EXPECT_EQ(draw.color, m_Renderer.m_ErrorColor);
            EXPECT_TRUE(draw.bNoGroupColors && draw.bNoVertexColors) << "one constant colour";
        }
        // The fallback counts as a preview too, although the computation failed.
        EXPECT_TRUE(renderer.HasPreview());
        Overlay(renderer);
        EXPECT_EQ(m_Rec.CountBatches(), 0u) << "no loop was cut, none is marked";
    }
}

// The mesh draws are never cleared in this test, so their number tells when the list was recorded:
// 2 after the first frame, still 2 after a replay, 4 after the wireframe switch and 6 after the
// new computation.
TEST_F(BooleanToolRendererTest, TheListIsRecordedAgainOnlyForANewComputationOrAChangedRendererState)
{
    const auto pTool = OverlappingBoxes();
    BooleanToolRenderer renderer(pTool);
    pTool->PreRenderUpdate();
    renderer.Render(&m_Renderer);
    ASSERT_EQ(m_Renderer.m_vMeshDraws.size(), 2u);
    EXPECT_FALSE(m_Renderer.m_vMeshDraws[0].bWireframe);

    // Nothing has changed since the last frame, so no further DrawMesh call may arrive.
    renderer.Render(&m_Renderer);
    EXPECT_EQ(m_Renderer.m_vMeshDraws.size(), 2u) << "replayed";

    // The wireframe overlay switched on: the next frame records the meshes with it.
    m_Renderer.SetWireframeEnabled(true);
    renderer.Render(&m_Renderer);
    ASSERT_EQ(m_Renderer.m_vMeshDraws.size(), 4u);
    EXPECT_TRUE(m_Renderer.m_vMeshDraws[2].bWireframe);
    EXPECT_TRUE(m_Renderer.m_vMeshDraws[3].bWireframe);

    // A changed setting: the frame's update step computes anew and the pass
    // records the new preview.
    const int nValidations = pTool->GetMeshBoolean()->GetValidationCount();
    pTool->GetMeshBoolean()->SetOperationType(xgm::MeshBoolean::Intersection);
    // The changed operation type puts the preview out of date; this step validates exactly once,
    // and the next Render records the result.
    pTool->PreRenderUpdate();
    renderer.Render(&m_Renderer);
    EXPECT_EQ(pTool->GetMeshBoolean()->GetValidationCount(), nValidations + 1);
    EXPECT_EQ(m_Renderer.m_vMeshDraws.size(), 6u);
}

// Only PreRenderUpdate may compute. The validation count proves it: 0 after passes over an
// outdated preview, raised by the update step, and unchanged by later passes or a second update.
TEST_F(BooleanToolRendererTest, ThePreviewIsReadyBeforeTheFirstDrawAndDrawingTwiceChangesNothing)
{
    const auto pTool = OverlappingBoxes();
    const xgm::MeshBoolean& op = *pTool->GetMeshBoolean();
    BooleanToolRenderer renderer(pTool);
    // Runs the three passes in one go, so that a computation hidden in any of them would show in
    // the count.
    auto DrawAll = [&] {
        renderer.Render(&m_Renderer);
        renderer.RenderOverlay(&m_Renderer);
        renderer.RenderOnTop(&m_Renderer);
    };
    // Passes over an out-of-date preview draw it as it is and compute nothing.
    DrawAll();
    EXPECT_EQ(op.GetLastResult(), xgm::MeshBoolean::Outdated);
    EXPECT_EQ(op.GetValidationCount(), 0);

    pTool->PreRenderUpdate();
    ASSERT_EQ(op.GetLastResult(), xgm::MeshBoolean::Success) << "ready before the first draw";
    const int nValidations = op.GetValidationCount();
    // Taken along with the count so that a pass that altered the mesh without validating would be
    // noticed as well.
    const unsigned nTriangles = op.GetTargetMesh().GetTriangleCount();
    DrawAll();
    DrawAll();
    EXPECT_EQ(op.GetValidationCount(), nValidations);
    EXPECT_EQ(op.GetTargetMesh().GetTriangleCount(), nTriangles);
    EXPECT_EQ(op.GetLastResult(), xgm::MeshBoolean::Success);
    pTool->PreRenderUpdate();
    EXPECT_EQ(op.GetValidationCount(), nValidations) << "an up-to-date preview is not computed again";
}

}  // namespace
}  // namespace fc
