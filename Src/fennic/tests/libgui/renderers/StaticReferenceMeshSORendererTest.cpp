// The reference mesh renderer without a display (its pass rules are in the
// mesh renderers' pass table): the texture cache lent to the octree draw, the
// cached-frame flag, cloning, the buffered draw's partial rebuilds and its
// texturing switch, and a replaced surface.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MeshBufferTestUtil.h"
#include "RecordingGLTest.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/StaticReferenceMeshSO.h"
#include "StateRecordingRenderer.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/StaticReferenceMeshSORenderer.h"
#include "libgui/renderers/UVLayerMeshBufferAppender.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "platform/DebugOutput.h"
#include "sys/Config.h"

namespace fc {
namespace {

using Wm4::Vector3f;
using Wm4::Vector4f;
using test::StateRecordingRenderer;

// Starting point for most tests here: a reference object whose surface is a flat grid. A grid of n
// has 2·n·n triangles, which is where the expected counts further down come from: n = 2 gives 8, n
// = 4 gives 32 and n = 6 gives 72.
std::shared_ptr<StaticReferenceMeshSO> MakeReference(int nGrid)
{
    auto pObject = std::make_shared<StaticReferenceMeshSO>();
    pObject->SetSurface(test::MakeGridSurface(nGrid));
    return pObject;
}

// Adds nothing to RecordingGLTest; it gives these tests a suite name of their own on top of the GL
// recorder.
class StaticReferenceMeshSORendererTest : public test::RecordingGLTest
{
};

// Buffer updates are not switched on here, unlike in the buffered tests below, so Render takes the
// octree path. The recorded draw and the renderer's state afterwards are then compared.
TEST_F(StaticReferenceMeshSORendererTest, TheOctreeDrawLendsTheTextureCacheOnlyForTheDraw)
{
    auto pObject = MakeReference(2);
    StaticReferenceMeshSORenderer referenceRenderer(pObject);
    StateRecordingRenderer renderer(std::make_shared<xgm::Camera>());
    SORenderFlags flags;
    referenceRenderer.Render(&renderer, &flags);
    // Must be an ASSERT: the next line indexes the first draw and would read past an empty vector.
    ASSERT_EQ(renderer.m_vDraws.size(), 1u);
    // The draw record holds the pointer as it stood while drawing, so it can still be compared
    // after Render has returned. The renderer's own member must be null again by then.
    EXPECT_EQ(renderer.m_vDraws[0].pTextureCache, referenceRenderer.GetTextureCache());
    EXPECT_EQ(renderer.m_pTextureCache, nullptr);
}

// Each way of making the frame stale is tried on its own: draw, see the flag set, apply one
// change, see the flag cleared.
TEST_F(StaticReferenceMeshSORendererTest, TheCachedFrameIsCurrentFromADrawUntilTheCameraSettingsOrMeshChange)
{
    auto pObject = MakeReference(2);
    StaticReferenceMeshSORenderer referenceRenderer(pObject);
    StateRecordingRenderer renderer(std::make_shared<xgm::Camera>());
    SORenderFlags flags;
    // The lambdas capture by reference and run inside this test, while the renderer and the object
    // are alive. The first two tell the renderer directly; the last two touch just the object, so
    // the renderer has to learn of the change from it.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"camera", [&] { referenceRenderer.OnCameraChanged(); }},
        {"settings", [&] { referenceRenderer.OnSettingsChanged(); }},
        {"mesh", [&] { pObject->NotifyMeshChanged(); }},
        {"new surface", [&] { pObject->SetSurface(test::MakeGridSurface(3)); }},
    };
    // Before the first draw there is no frame to be current.
    EXPECT_FALSE(referenceRenderer.IsCachedFrameCurrent());
    for (const auto& change : changes) {
        SCOPED_TRACE(change.first);
        // Drawing again at the start of each round sets the flag anew. Without it the final check
        // of a round would pass on the false left by the round before.
        referenceRenderer.Render(&renderer, &flags);
        EXPECT_TRUE(referenceRenderer.IsCachedFrameCurrent());
        change.second();
        EXPECT_FALSE(referenceRenderer.IsCachedFrameCurrent());
    }
}

// CloneFor is tried with a fitting object and with one of another class. The renderers left
// without something to draw must then be harmless to render.
TEST_F(StaticReferenceMeshSORendererTest, ClonesAreMadeOnlyForReferenceObjectsWithASurface)
{
    // The prototype's object never gets a surface, so the prototype doubles as the "no surface"
    // case in the loop below.
    StaticReferenceMeshSORenderer prototype(std::make_shared<StaticReferenceMeshSO>());
    StateRecordingRenderer renderer(std::make_shared<xgm::Camera>());
    SORenderFlags flags;
    flags.bScenePass = true;

    auto pObject = MakeReference(2);
    // The cast yields null if the clone were some other renderer class, which the assertion
    // catches before the clone is used.
    auto pClone = std::dynamic_pointer_cast<StaticReferenceMeshSORenderer>(prototype.CloneFor(pObject));
    ASSERT_NE(pClone, nullptr);
    EXPECT_EQ(pClone->GetReferenceObject(), pObject);
    EXPECT_EQ(pClone->GetSceneObject(), pObject);
    pClone->Render(&renderer, &flags);
    // This is the single draw that the count at the end of the test refers to.
    EXPECT_EQ(renderer.m_vDraws.size(), 1u);

    // Another class: reported, and a renderer without an object that draws nothing.
    xgm::DebugOutputCapture debug;
    // The capture above has to exist before CloneFor runs, because the report is written during
    // that call.
    auto pMeshObject = std::make_shared<MeshSO>();
    pMeshObject->SetSurface(test::MakeGridSurface(2));
    auto pWrong = std::dynamic_pointer_cast<StaticReferenceMeshSORenderer>(prototype.CloneFor(pMeshObject));
    EXPECT_NE(debug.Text().find("pStaticReferenceMeshSO"), std::string::npos);
    ASSERT_NE(pWrong, nullptr);
    // The wrong object is dropped and not kept under another type: the clone exists, but its
    // reference object is null.
    EXPECT_EQ(pWrong->GetReferenceObject(), nullptr);
    // Neither it nor the prototype (no surface) draws or changes the renderer's state.
    for (StaticReferenceMeshSORenderer* pEmpty : {pWrong.get(), &prototype}) {
        // Rendering with buffer updates on and then off takes each empty renderer through both
        // ways of drawing, so neither may assume that an object or a surface is there.
        pEmpty->SetBufferUpdatesEnabled(true);
        pEmpty->Render(&renderer, &flags);
        pEmpty->SetBufferUpdatesEnabled(false);
        pEmpty->Render(&renderer, &flags);
    }
    // Still the one draw of the valid clone: the four Render calls in the loop added none.
    EXPECT_EQ(renderer.m_vDraws.size(), 1u);
    EXPECT_TRUE(renderer.m_bExternalLighting);
}

// Edits in two places invalidated one after the other are both in the
// buffers after the next update; cells away from both are kept.
TEST_F(StaticReferenceMeshSORendererTest, TwoInvalidatedBoxesInARowAreBothRebuilt)
{
    // 120 cells a side make 28800 triangles. At no more than 5000 per buffer that needs at least 6
    // buffers, enough for some of them to lie away from both edits.
    auto pObject = MakeReference(120);
    xgm::VFTriangleMesh& mesh = *pObject->GetSurface()->GetMesh();
    StaticReferenceMeshSORenderer referenceRenderer(pObject);
    referenceRenderer.UpdateBuffers();
    EXPECT_EQ(referenceRenderer.GetDecomposition().GetMaxTrianglesPerBuffer(), 5000u);
    ASSERT_GT(referenceRenderer.GetActiveBuffers().size(), 4u);
    for (xgm::IVertex3Buffer* pBuffer : referenceRenderer.GetActiveBuffers()) {
        // Buffers hold three vertices per triangle without sharing, so the triangle limit caps a
        // buffer at 15000 vertices.
        EXPECT_LE(pBuffer->GetVertexCount(), 3u * 5000u);
    }

    // Both boxes cover X from 0 to 1 but lie 8 units apart in Y, at opposite ends of the grid.
    const Wm4::AxisAlignedBox3f boxes[2] = {Wm4::AxisAlignedBox3f(0, 1, 0, 1, -1, 1),
                                            Wm4::AxisAlignedBox3f(0, 1, 9, 10, -1, 1)};
    for (int k = 0; k < 2; ++k) {
        // GetMaxVertexID is the exclusive upper end of the ID range, hence the strict comparison.
        for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
            Vector3f p;
            mesh.GetVertex(v, p);
            if (p.X() >= boxes[k].Min[0] && p.X() <= boxes[k].Max[0] && p.Y() >= boxes[k].Min[1] &&
                p.Y() <= boxes[k].Max[1]) {
                // Green is 0.2 in the first box and 0.7 in the second, so each edit leaves its own
                // trace in the buffers.
                mesh.SetVertexColor(v, Vector4f(0.1f, 0.2f + 0.5f * float(k), 0.3f, 1.0f));
            }
        }
        // No update runs between the two rounds, so the second box arrives while the first is
        // still pending. A renderer that remembered just the latest box would leave the first edit
        // out of its buffers.
        referenceRenderer.InvalidateBuffers(&boxes[k]);
        EXPECT_FALSE(referenceRenderer.AreBuffersValid());
    }
    referenceRenderer.UpdateBuffers();
    // More than zero reused buffers shows that the update was partial; a full rebuild would also
    // give the right vertices.
    EXPECT_GT(referenceRenderer.GetDecomposition().GetLastBuffersReused(), 0);

    // A second renderer on the same object has no earlier buffers to keep, so its full build is
    // the yardstick for the partial one.
    StaticReferenceMeshSORenderer fresh(pObject);
    fresh.UpdateBuffers();
    EXPECT_EQ(test::EmittedVertices(referenceRenderer.GetActiveBuffers()),
              test::EmittedVertices(fresh.GetActiveBuffers()));

    // Null: every buffer again.
    referenceRenderer.InvalidateBuffers(nullptr);
    referenceRenderer.UpdateBuffers();
    EXPECT_EQ(referenceRenderer.GetDecomposition().GetLastBuffersReused(), 0);
}

// The same grid is drawn twice, without and with a UV layer, and both the texturing switch and the
// emitted vertices are compared with bUVs.
TEST_F(StaticReferenceMeshSORendererTest, TheBufferedDrawTexturesOnlyASurfaceWithUVs)
{
    for (bool bUVs : {false, true}) {
        SCOPED_TRACE(bUVs);
        auto pSurface = test::MakeGridSurface(2);
        if (bUVs) {
            xgm::UVLayerMesh* pLayer = pSurface->GetUVLayer(0, true);
            // Every mesh triangle gets a UV triangle, appended in the order of the mesh's triangle
            // IDs, with three UV vertices of its own.
            for (unsigned t = 0; t < pSurface->GetMesh()->GetMaxTriangleID(); ++t) {
                const unsigned u0 = pLayer->AppendVertex(Vector3f(0.25f, 0.5f, 0));
                const unsigned u1 = pLayer->AppendVertex(Vector3f(0.75f, 0.5f, 0));
                const unsigned u2 = pLayer->AppendVertex(Vector3f(0.5f, 1, 0));
                pLayer->AppendTriangle(u0, u1, u2);
            }
        }
        auto pObject = std::make_shared<StaticReferenceMeshSO>();
        pObject->SetSurface(pSurface);
        StaticReferenceMeshSORenderer referenceRenderer(pObject);
        referenceRenderer.SetBufferUpdatesEnabled(true);
        StateRecordingRenderer renderer(std::make_shared<xgm::Camera>());
        SORenderFlags flags;
        referenceRenderer.Render(&renderer, &flags);
        ASSERT_EQ(renderer.m_vDraws.size(), 1u);
        // The switch seen by the draw follows the presence of UVs, while the renderer's own switch
        // is off afterwards in both rounds, so texturing does not leak into the next draw.
        EXPECT_EQ(renderer.m_vDraws[0].bEnableTexture, bUVs);
        EXPECT_FALSE(renderer.m_bEnableTexture);

        // Vertex colours and normals, and the invalid-UV marker at every corner without UVs.
        const std::vector<test::VertexKey> vKeys = test::EmittedVertices(referenceRenderer.GetActiveBuffers());
        // 8 triangles with three corners each: 24 vertices.
        ASSERT_EQ(vKeys.size(), 3u * 8u);
        const float fNoUV = UVLayerMeshBufferAppender::NoTexCoord;
        for (const test::VertexKey& k : vKeys) {
            // Slots 14 to 16 are the texture coordinate. Without UVs all three must equal the
            // marker; with UVs one differing component is enough to make the left side false.
            EXPECT_EQ(k[14] == fNoUV && k[15] == fNoUV && k[16] == fNoUV, !bUVs);
            EXPECT_EQ(k[10] + k[11] + k[12] + k[13], 0.0f);  // no second colour
            EXPECT_EQ(k[8], 0.5f);                           // the grid's vertex colours
        }
    }
}

// After the object's surface is replaced (shared or copied) the buffers hold
// the new mesh, and nothing keeps the old surface alive.
TEST_F(StaticReferenceMeshSORendererTest, ARendererFollowsAReplacedOrCopiedSurface)
{
    // The two rounds differ in how the object takes over the new surface, and everything checked
    // after that is the same for both.
    for (bool bShare : {true, false}) {
        SCOPED_TRACE(bShare ? "shared" : "copied");
        auto pObject = MakeReference(4);
        StaticReferenceMeshSORenderer referenceRenderer(pObject);
        referenceRenderer.SetBufferUpdatesEnabled(true);
        StateRecordingRenderer renderer(std::make_shared<xgm::Camera>());
        SORenderFlags flags;
        referenceRenderer.Render(&renderer, &flags);
        EXPECT_EQ(test::EmittedVertices(referenceRenderer.GetActiveBuffers()).size(), 3u * 32u);

        // A weak pointer, so that the test itself does not keep the old surface alive and spoil
        // the expiry check below.
        const std::weak_ptr<xgm::GSurface> pOld = pObject->GetSurface();
        auto pNew = test::MakeGridSurface(6, 20.0f);
        if (bShare) {
            pObject->ReplaceSurface(pNew, true);
        } else {
            pObject->CopySurface(*pNew);
        }
        // Drops the test's own handle. When the renderer draws next, the new mesh has to be held
        // by the object and not by this variable.
        pNew.reset();
        // Checked before the next Render: the renderer may not hold on to the old surface even
        // until it rebuilds its buffers.
        EXPECT_TRUE(pOld.expired());
        EXPECT_FALSE(referenceRenderer.IsCachedFrameCurrent());
        referenceRenderer.Render(&renderer, &flags);
        const std::vector<test::VertexKey> vKeys = test::EmittedVertices(referenceRenderer.GetActiveBuffers());
        EXPECT_EQ(vKeys.size(), 3u * 72u);
        // The new grid is 20 units wide, so bounds left over from the old surface would show here
        // even if the vertex count were right.
        EXPECT_NEAR(referenceRenderer.GetActiveBounds().Max[0], 20.0f, 1e-4f);
    }
}

}  // namespace
}  // namespace fc
