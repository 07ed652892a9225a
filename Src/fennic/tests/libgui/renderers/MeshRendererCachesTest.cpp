// What the mesh object renderer and the reference mesh renderer keep between
// draws, for both: the compiled list of boundary loops (recompiled into the
// same list after a mesh change), the textures of a material whose image
// changed, and the partial redraw view that restricts a draw to a screen
// rectangle.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MeshBufferTestUtil.h"
#include "RecordingGLTest.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/StaticReferenceMeshSO.h"
#include "StateRecordingRenderer.h"
#include "StrokeBandTestUtil.h"
#include "core/TextureCache.h"
#include "image/Image.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/StaticReferenceMeshSORenderer.h"
#include "core/SpatiallyBoundedBuffer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"
#include "sg/Renderer.h"
#include "spatial/ViewFrustum.h"
#include "sys/Config.h"

namespace fc {
namespace {

using Wm4::Vector3f;
using Wm4::Vector4f;

// One renderer under test, seen through what both kinds offer.
struct Subject
{
    const char* pName;
    std::shared_ptr<SORenderer> pRenderer;
    std::shared_ptr<xgm::GSurface> pSurface;
    // Edits made straight to pSurface's mesh need this call before the next draw, since the object
    // is what passes the news on.
    std::function<void()> meshChanged;
    std::function<void(const std::shared_ptr<xgm::Material>&)> materialRegionChanged;
    std::function<std::shared_ptr<xgm::TextureCache>()> textureCache;
    std::function<void(Renderer*)> drawBoundaryList;
    std::function<uint32_t()> boundaryListName;
    // A null view means clear.
    std::function<void(const xgm::ScreenBoundsAccumulator*)> setPartialView;
};

// Both renderers, each for an object holding a surface made by makeSurface.
std::vector<Subject> MakeSubjects(const std::function<std::shared_ptr<xgm::GSurface>()>& makeSurface)
{
    // The entries come in a fixed order, mesh object first, and the tests loop over them, so each
    // test body is written once and runs against both renderers, each with its own object and
    // surface.
    std::vector<Subject> vSubjects;
    {
        auto pObject = std::make_shared<MeshSO>();
        pObject->SetSurface(makeSurface());
        auto pRenderer = std::make_shared<MeshSORenderer>(pObject);
        // The lambdas below capture this raw pointer, while the object is captured as a shared
        // pointer. The raw pointer stays good because pRenderer in the same entry owns the
        // renderer, so a copied lambda must not outlive the last holder of pRenderer.
        MeshSORenderer* p = pRenderer.get();
        vSubjects.push_back(
            {"mesh object", pRenderer, pObject->GetSurface(), [pObject] { pObject->NotifyMeshChanged(false); },
             [pObject](const std::shared_ptr<xgm::Material>& pMaterial) {
                 // Sends the object's own signal and does not call the renderer, so the tests
                 // cover the connection between the two as well. The box, in Wm4's order of x
                 // range then y range, runs from 0 to 1 on both axes.
                 pObject->GetMaterialChangedSignal().Emit(pObject, pMaterial, Wm4::AxisAlignedBox2i(0, 1, 0, 1));
             },
             [p] { return p->GetTextureCache(); }, [p](Renderer* pR) { p->DrawBoundaryList(pR); },
             [p] { return p->GetBoundaryListName(); },
             [p](const xgm::ScreenBoundsAccumulator* pView) {
                 pView != nullptr ? p->SetPartialRedrawView(*pView) : p->ClearPartialRedrawView();
             }});
    }
    {
        auto pObject = std::make_shared<StaticReferenceMeshSO>();
        pObject->SetSurface(makeSurface());
        auto pRenderer = std::make_shared<StaticReferenceMeshSORenderer>(pObject);
        StaticReferenceMeshSORenderer* p = pRenderer.get();
        vSubjects.push_back(
            {"reference", pRenderer, pObject->GetSurface(), [pObject] { pObject->NotifyMeshChanged(); },
             [pObject](const std::shared_ptr<xgm::Material>& pMaterial) {
                 pObject->GetMaterialChangedSignal().Emit(pObject, pMaterial, Wm4::AxisAlignedBox2i(0, 1, 0, 1));
             },
             [p] { return p->GetTextureCache(); }, [p](Renderer* pR) { p->DrawBoundaryList(pR); },
             [p] { return p->GetBoundaryListName(); },
             [p](const xgm::ScreenBoundsAccumulator* pView) {
                 pView != nullptr ? p->SetPartialRedrawView(*pView) : p->ClearPartialRedrawView();
             }});
    }
    return vSubjects;
}

class MeshRendererCachesTest : public test::RecordingGLTest
{
protected:
    void SetUp() override
    {
        test::RecordingGLTest::SetUp();
        // Config is a single shared instance, so a mode set by an earlier test would still be in
        // force here.
        Config::GetInstance()->SetMeshColorMode(0);
        Config::GetInstance()->SetMeshNormalMode(0);
    }

    // Boundary line segments drawn in the boundary colour since the last Clear.
    size_t BoundarySegments() const
    {
        // A list's lines count when the list is called and not while it is compiled: the tests
        // expect 16 after one compiling draw and 16 again after a draw that only calls the list.
        // The result thus grows with the number of draws since Clear.
        size_t nSegments = 0;
        for (const xgm::GLRecorder::Batch& batch : m_Rec.Batches()) {
            if (batch.eMode != GL_LINES) {
                continue;
            }
            // GL_LINES takes vertices in pairs, so 32 vertices make 16 segments. The bound i + 1 <
            // size leaves out an unpaired last vertex, and the first vertex of a pair stands for
            // the colour of the whole segment.
            for (size_t i = 0; i + 1 < batch.vVertices.size(); i += 2) {
                const std::array<float, 4>& c = batch.vVertices[i].color;
                // 0.03 and 0.78 have no exact float form, hence the tolerance; alpha 1 has one and
                // is compared exactly.
                const bool bBoundary = std::fabs(c[0] - 0.03f) < 1e-6f && std::fabs(c[1] - 0.03f) < 1e-6f &&
                                       std::fabs(c[2] - 0.78f) < 1e-6f && c[3] == 1.0f;
                nSegments += bBoundary ? 1 : 0;
            }
        }
        return nSegments;
    }

    // GoogleTest builds a new fixture object for each test, so a viewport or frame set on this
    // camera in one test does not reach the next.
    std::shared_ptr<xgm::Camera> m_pCamera = std::make_shared<xgm::Camera>();
};

TEST_F(MeshRendererCachesTest, TheBoundaryListIsCompiledOnceAndRecompiledIntoTheSameListAfterAMeshChange)
{
    for (Subject& s : MakeSubjects([] { return test::MakeGridSurface(4); })) {
        SCOPED_TRACE(s.pName);
        Renderer renderer(m_pCamera);
        // Drops whatever was recorded before, so the counts below belong to the draw alone.
        m_Rec.Clear();
        s.drawBoundaryList(&renderer);
        ASSERT_EQ(m_Rec.CountCalls("NewList"), 1u);
        // Kept for the comparison after the edit: with the same name, recompiling replaces the old
        // list and leaves none behind.
        const uint32_t nList = s.boundaryListName();
        EXPECT_NE(nList, 0u);
        EXPECT_EQ(BoundarySegments(), 16u);  // the 4 x 4 grid's rim

        m_Rec.Clear();
        s.drawBoundaryList(&renderer);
        EXPECT_EQ(m_Rec.CountCalls("NewList"), 0u);
        EXPECT_EQ(m_Rec.CountCalls("CallList"), 1u);
        EXPECT_EQ(BoundarySegments(), 16u);

        // Two corner triangles gone: each takes one rim edge and opens two inner edges.
        xgm::VFTriangleMesh& mesh = *s.pSurface->GetMesh();
        mesh.RemoveTriangle(0);
        // The 4 x 4 grid has 32 triangles, numbered 0 to 31. Removing number 0 does not renumber
        // the others, so 31 still names the last one, and the count of 30 confirms that both are
        // gone.
        mesh.RemoveTriangle(31);
        ASSERT_EQ(mesh.GetTriangleCount(), 30u);
        s.meshChanged();
        m_Rec.Clear();
        s.drawBoundaryList(&renderer);
        const std::vector<xgm::GLRecorder::Call> vNew = m_Rec.CallsNamed("NewList");
        ASSERT_EQ(vNew.size(), 1u);
        EXPECT_EQ(uint32_t(vNew[0].vArgs.at(0)), nList);
        EXPECT_EQ(s.boundaryListName(), nList);
        // 16 rim edges less the 2 that went with the corners, plus 2 x 2 inner edges now open,
        // gives 18.
        EXPECT_EQ(BoundarySegments(), 18u);
        EXPECT_TRUE(m_Rec.IsBalanced());
    }
}

// A closed manifold mesh has no boundary or non-manifold edge to draw: no
// list is compiled or called for it (a file of thousands of closed solids
// made and called one for each, every frame). Opened by an edit, it gets one.
TEST_F(MeshRendererCachesTest, AClosedMeshKeepsNoBoundaryListUntilAnEditOpensIt)
{
    const auto tetrahedron = [](bool bFin) {
        auto pSurface = std::make_shared<xgm::GSurface>();
        xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
        // The declarators run in order, so a to d are vertices 0 to 3. The four faces below run
        // over each shared edge in opposite directions, for instance b to a in (a, c, b) and a to
        // b in (a, b, d), which makes the surface closed and manifold.
        const unsigned a = mesh.AppendVertex(Vector3f(0, 0, 0)), b = mesh.AppendVertex(Vector3f(1, 0, 0)),
                       c = mesh.AppendVertex(Vector3f(0, 1, 0)), d = mesh.AppendVertex(Vector3f(0, 0, 1));
        mesh.AppendTriangle(a, c, b);
        mesh.AppendTriangle(a, b, d);
        mesh.AppendTriangle(a, d, c);
        mesh.AppendTriangle(b, c, d);
        // With the fin, edge a-b has three triangles. Only the fin's two free edges count in the
        // boundary colour, which over two draws gives the 4 segments in the table.
        if (bFin) {
            // A third triangle on the edge a-b.
            mesh.AppendTriangle(a, b, mesh.AppendVertex(Vector3f(0.5f, -1, 0)));
        }
        return pSurface;
    };
    const struct
    {
        const char* pName;
        bool bFin;
        bool bOpen;  // one face removed before the first draw
        size_t nLists;
        // Taking a face off opens its 3 edges, so two draws give 6.
        size_t nSegments;  // boundary segments of two draws
    } vCases[] = {
        {"closed tetrahedron", false, false, 0, 0},
        {"tetrahedron with a face gone", false, true, 1, 6},
        {"tetrahedron with a fin", true, false, 1, 4},
    };
    for (const auto& c : vCases) {
        for (Subject& s : MakeSubjects([&] { return tetrahedron(c.bFin); })) {
            SCOPED_TRACE(std::string(c.pName) + ", " + s.pName);
            if (c.bOpen) {
                s.pSurface->GetMesh()->RemoveTriangle(0);
                s.meshChanged();
            }
            Renderer renderer(m_pCamera);
            m_Rec.Clear();
            s.drawBoundaryList(&renderer);
            s.drawBoundaryList(&renderer);
            EXPECT_EQ(m_Rec.CountCalls("NewList"), c.nLists);
            // The draw that compiles the list also calls it, so two draws make two calls.
            EXPECT_EQ(m_Rec.CountCalls("CallList"), 2 * c.nLists);
            EXPECT_EQ(s.boundaryListName() != 0, c.nLists != 0);
            EXPECT_EQ(BoundarySegments(), c.nSegments);
            EXPECT_TRUE(m_Rec.IsBalanced());
            if (c.nLists == 0) {
                // Triangle 3 is the face b, c, d. The renderer has already found nothing to draw
                // here, and the notification must undo that finding; the single draw then shows
                // the 3 opened edges.
                s.pSurface->GetMesh()->RemoveTriangle(3);
                s.meshChanged();
                m_Rec.Clear();
                s.drawBoundaryList(&renderer);
                EXPECT_EQ(m_Rec.CountCalls("NewList"), 1u);
                EXPECT_EQ(BoundarySegments(), 3u);
            }
        }
    }
}

TEST_F(MeshRendererCachesTest, AChangedMaterialRegionDropsOnlyThatMaterialsTexture)
{
    auto pMaterials = std::make_shared<xgm::MaterialSet>();
    // The creation order sets the indices used below: wood is 0, stone is 1. The surfaces of both
    // renderers share this one set, while each renderer is asked for its own cache.
    for (const char* pName : {"wood", "stone"}) {
        pMaterials->CreateMaterial(pName)->SetDiffuseMap(std::make_shared<xgm::Image>(2, 2, 4));
    }
    auto makeSurface = [&] {
        auto pSurface = test::MakeGridSurface(2);
        pSurface->SetMaterialSet(pMaterials);
        return pSurface;
    };
    for (Subject& s : MakeSubjects(makeSurface)) {
        SCOPED_TRACE(s.pName);
        const std::shared_ptr<xgm::TextureCache> pCache = s.textureCache();
        ASSERT_EQ(pCache->GetMaterialSet(), pMaterials);
        ASSERT_TRUE(pCache->BindMaterial(0));
        // Binding stone last makes it the bound material when wood's texture is dropped; the bound
        // id must be reset all the same.
        ASSERT_TRUE(pCache->BindMaterial(1));
        // Holding the texture keeps its address from being reused, so an equal pointer after the
        // signal proves that it is the same texture and not a reloaded one.
        const std::shared_ptr<xgm::Texture> pStone = pCache->FindTexture(1);
        ASSERT_NE(pCache->FindTexture(0), nullptr);

        s.materialRegionChanged(pMaterials->GetMaterial(0));
        EXPECT_EQ(pCache->FindTexture(0), nullptr);
        EXPECT_EQ(pCache->FindTexture(1), pStone);
        EXPECT_EQ(pCache->GetBoundID(), xgm::TextureCache::NoMaterial);
        // The next use loads the image afresh.
        EXPECT_TRUE(pCache->BindMaterial(0));
        EXPECT_NE(pCache->FindTexture(0), nullptr);
    }
}

TEST_F(MeshRendererCachesTest, APartialRedrawViewRestrictsTheDrawToItsRectangleUntilCleared)
{
    const int nWidth = 200, nHeight = 100;
    m_pCamera->SetViewport(0, 0, nWidth, nHeight);
    m_pCamera->SetPerspective(50, float(nWidth) / nHeight, 0.5f, 500);
    // Looking down -Z with Y up (the camera's X axis is up x forward).
    m_pCamera->SetFrame(Vector3f(5, 5, 20), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(5, 5, 0));
    xgm::ViewFrustum full;
    m_pCamera->GetWorldToScreenTransform(full);
    // Both points must lie in the full view, else the later check that the restricted view leaves
    // vOutside out would prove nothing.
    const Vector3f vInside(2, 3, 0), vOutside(9, 8, 0);
    ASSERT_TRUE(full.ContainsPoint(vInside));
    ASSERT_TRUE(full.ContainsPoint(vOutside));
    xgm::ScreenBoundsAccumulator partial;
    partial.SetView(full);
    // With one point added, the accumulated rectangle has no size of its own, so the corner check
    // below measures the margin alone.
    partial.AddPoint(vInside);

    for (Subject& s : MakeSubjects([] { return test::MakeGridSurface(4); })) {
        SCOPED_TRACE(s.pName);
        test::StateRecordingRenderer renderer(m_pCamera);
        SORenderFlags flags;
        s.setPartialView(&partial);
        s.pRenderer->Render(&renderer, &flags);
        // The second draw uses the same renderer and flags, so a difference between the two
        // recorded views comes from clearing.
        s.setPartialView(nullptr);
        s.pRenderer->Render(&renderer, &flags);
        ASSERT_EQ(renderer.m_vDraws.size(), 2u);

        const xgm::ViewFrustum& restricted = renderer.m_vDraws[0].view;
        EXPECT_TRUE(restricted.ContainsPoint(vInside));
        EXPECT_FALSE(restricted.ContainsPoint(vOutside));
        // The rectangle is the point's pixel grown by the 5-pixel margin.
        float vPixel[2];
        full.ProjectToViewRect(vInside, vPixel);
        float vCorner[2];
        // Both points are projected through the full view, so their distance is in its pixels. The
        // absolute values make it irrelevant which corner of the rectangle index 0 is.
        full.ProjectToViewRect(restricted.m_vCorners[0], vCorner);
        EXPECT_NEAR(std::fabs(vCorner[0] - vPixel[0]), 5.0f, 0.01f);
        EXPECT_NEAR(std::fabs(vCorner[1] - vPixel[1]), 5.0f, 0.01f);

        const xgm::ViewFrustum& cleared = renderer.m_vDraws[1].view;
        EXPECT_TRUE(cleared.ContainsPoint(vInside));
        EXPECT_TRUE(cleared.ContainsPoint(vOutside));
    }
}

// The shared buffer (here long triangles across the whole model and across
// half of it, filed in cells too full for a buffer of their own) is
// drawn whole in a full frame; a partial redraw draws it as its runs by cell,
// which the view's culling can leave out one by one, and which together draw
// exactly its records.
TEST_F(MeshRendererCachesTest, APartialRedrawDrawsTheSharedBufferAsItsRunsByCell)
{
    xgm::VFTriangleMesh* pMesh = test::MakeDenseSphere(100, 100);
    // Strips of long thin triangles from x0 to x1 at height z.
    const auto addStrip = [pMesh](float x0, float x1, float y, float z) {
        // Six rows of two vertices give five quads, so ten triangles, each 0.01 high and as long
        // as the strip; the first row only fills nPrevious. Both triangles of a quad wind the same
        // way.
        unsigned nPrevious[2] = {0, 0};
        for (int i = 0; i <= 5; ++i) {
            const float fY = y + 0.01f * static_cast<float>(i);
            const unsigned a = pMesh->AppendVertex(Vector3f(x0, fY, z));
            const unsigned b = pMesh->AppendVertex(Vector3f(x1, fY, z));
            if (i > 0) {
                pMesh->AppendTriangle(nPrevious[0], nPrevious[1], a);
                pMesh->AppendTriangle(nPrevious[1], b, a);
            }
            nPrevious[0] = a;
            nPrevious[1] = b;
        }
    };
    addStrip(-0.95f, 0.95f, 0.0f, 0.2f);
    addStrip(0.05f, 1.0f, 0.5f, 0.5f);
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(std::make_shared<xgm::GSurface>(pMesh, nullptr, true));
    MeshSORenderer meshRenderer(pObject);
    const int nWidth = 200, nHeight = 100;
    m_pCamera->SetViewport(0, 0, nWidth, nHeight);
    m_pCamera->SetPerspective(50, float(nWidth) / nHeight, 0.5f, 500);
    m_pCamera->SetFrame(Vector3f(0, 0, 6), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 0));
    test::StateRecordingRenderer renderer(m_pCamera);
    SORenderFlags flags;
    meshRenderer.Render(&renderer, &flags);
    const std::vector<xgm::IVertex3Buffer*> vActive = meshRenderer.GetActiveBuffers();
    ASSERT_FALSE(vActive.empty());
    // The shared buffer is expected at the front of the list. The assertion on its spans checks
    // this before anything below relies on it.
    xgm::IVertex3Buffer* pShared = vActive.front();
    const std::vector<xgm::SharedBufferSpan>* pSpans = meshRenderer.GetDecomposition().GetSharedBufferSpans(pShared);
    ASSERT_NE(pSpans, nullptr) << "the first active buffer is not the shared one ";
    // With a single span, splitting could not be told from drawing the buffer whole.
    ASSERT_GE(pSpans->size(), 2u);
    ASSERT_EQ(renderer.m_vDraws.back().vBuffers, vActive);

    xgm::ViewFrustum full;
    m_pCamera->GetWorldToScreenTransform(full);
    xgm::ScreenBoundsAccumulator partial;
    partial.SetView(full);
    partial.AddPoint(Vector3f(1, 0, 0));
    meshRenderer.SetPartialRedrawView(partial);
    meshRenderer.Render(&renderer, &flags);
    const std::vector<xgm::IVertex3Buffer*> vDrawn = renderer.m_vDraws.back().vBuffers;
    // The shared buffer gives way to its runs: with 5 active buffers and 3 spans, 4 + 3 = 7 are
    // drawn. The size is checked first because the comparison after it reads vDrawn past the runs.
    ASSERT_EQ(vDrawn.size(), vActive.size() - 1 + pSpans->size());
    EXPECT_TRUE(std::equal(vActive.begin() + 1, vActive.end(), vDrawn.begin() + pSpans->size()));
    auto* pWhole = dynamic_cast<xgm::ISpatiallyBoundedBuffer*>(pShared);
    ASSERT_NE(pWhole, nullptr);
    m_Rec.Clear();
    // Drawn directly into the recorder, as the reference that the runs are held against.
    pWhole->DrawWithoutCompiling(false, true);
    const std::vector<xgm::GLRecorder::Vertex> vWhole = m_Rec.VerticesOf(GL_TRIANGLES);
    ASSERT_EQ(vWhole.size(), pShared->GetVertexCount());
    m_Rec.Clear();
    // There is no Clear between the runs: their vertices pile up in one recording, in span order,
    // ready to be compared with the whole buffer.
    for (size_t i = 0; i < pSpans->size(); ++i) {
        auto* pRun = dynamic_cast<xgm::ISpatiallyBoundedBuffer*>(vDrawn[i]);
        ASSERT_NE(pRun, nullptr);
        EXPECT_NE(vDrawn[i], pShared);
        EXPECT_EQ(pRun->GetVertexCount(), (*pSpans)[i].nVertexCount);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(pRun->GetBounds().Min[k], (*pSpans)[i].Bounds.Min[k]);
            EXPECT_EQ(pRun->GetBounds().Max[k], (*pSpans)[i].Bounds.Max[k]);
        }
        EXPECT_FALSE(pRun->IsCompiled()) << "a run is never drawn as a far point";
        pRun->DrawWithoutCompiling(false, true);
    }
    const std::vector<xgm::GLRecorder::Vertex> vRuns = m_Rec.VerticesOf(GL_TRIANGLES);
    ASSERT_EQ(vRuns.size(), vWhole.size());
    for (size_t i = 0; i < vRuns.size(); ++i) {
        // Positions and normals must match exactly and in order, so no record may be lost,
        // repeated or moved.
        ASSERT_EQ(vRuns[i].pos, vWhole[i].pos) << i;
        ASSERT_EQ(vRuns[i].normal, vWhole[i].normal) << i;
    }
    // A run's box is smaller than the whole buffer's: the culling can leave
    // it out where the whole buffer would be drawn.
    const Wm4::AxisAlignedBox3f& all = pWhole->GetBounds();
    // Only y and z are looked at, and one span falling short on one side is enough.
    EXPECT_TRUE(std::any_of(pSpans->begin(), pSpans->end(), [&all](const xgm::SharedBufferSpan& span) {
        return span.Bounds.Max[1] < all.Max[1] || span.Bounds.Min[1] > all.Min[1] ||
               span.Bounds.Max[2] < all.Max[2] || span.Bounds.Min[2] > all.Min[2];
    }));

    meshRenderer.ClearPartialRedrawView();
    meshRenderer.Render(&renderer, &flags);
    // Back to the unsplit list: the runs must not outlast the partial redraw.
    EXPECT_EQ(renderer.m_vDraws.back().vBuffers, meshRenderer.GetActiveBuffers());
}

}  // namespace
}  // namespace fc
