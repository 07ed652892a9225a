// The mesh object renderer without a display (GL calls go to the recorder):
// the buffer size policy, the appender's vertices, seeded random edit
// sequences against a from-scratch cut, and the drawing rules of one pass.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <vector>

#include "MeshBufferTestUtil.h"
#include "RecordingGLTest.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "base/BitSet.h"
#include "core/MaterialSortedVertex3Buffer.h"
#include "core/TextureCache.h"
#include "core/Vertex3Buffer.h"
#include "libgui/renderers/FaceColorSources.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/UVLayerMeshBufferAppender.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsEdits.h"
#include "sys/Config.h"

namespace fc {
namespace {

using Wm4::Vector3f;
using Wm4::Vector4f;
using test::EmittedVertices;
using test::KeyOf;
using test::ListBuffer;
using test::MakeGridSurface;
using test::VertexKey;

// Compares what a MeshSORenderer holds in its vertex buffers with what the mesh, the config and
// the region in force call for. The renderer is changed through signals, mode calls and regions,
// brought up to date by UpdateBuffers and read back by Emitted. FromScratch gives the other side:
// one appender run over the mesh into a plain list. Both sides become lists of vertex keys, so how
// the triangles are split over buffers does not count. The appender and the size policy are also
// tested alone. Colour and normal modes sit in the Config singleton, which the tests share.
constexpr float NoTex = UVLayerMeshBufferAppender::NoTexCoord;

// Colours follow from the triangle ID alone, so a test can ask the source itself for the expected
// value. Triangle 8 gives a front of (0.1, 0.2, 0.3, 1) and a back of (0.5, 0.3, 0, 1). Blue is
// 0.3 in front and 0 behind, so swapped sides show up for every ID.
class FixedColorSource : public xgm::IFaceColorSource
{
public:
    Vector4f GetFaceColor(unsigned tID) override { return Vector4f(0.1f * float(tID % 7), 0.2f, 0.3f, 1.0f); }
    Vector4f GetBackFaceColor(unsigned tID) override { return Vector4f(0.5f, 0.1f * float(tID % 5), 0.0f, 1.0f); }
};

// Reads the buffers as they are and updates nothing, so callers run UpdateBuffers first.
std::vector<VertexKey> Emitted(const MeshSORenderer& renderer) { return EmittedVertices(renderer.GetActiveBuffers()); }

class MeshSORendererTest : public test::RecordingGLTest
{
protected:
    void SetUp() override
    {
        test::RecordingGLTest::SetUp();
        // The singleton keeps its values between tests, and the random sequences leave other modes
        // behind. Mode 0 means vertex colours and stored vertex normals, which are also the
        // defaults of Expectation.
        Config::GetInstance()->SetMeshColorMode(0);
        Config::GetInstance()->SetMeshNormalMode(0);
        Config::GetInstance()->SetRenderTargetTransparent(true);
    }
};

// ---- buffer size policy ---------------------------------------------------------

TEST(MeshSORendererPolicyTest, TheLimitFollowsTheTriangleCountOnlyByFactorsOfTwo)
{
    struct Case
    {
        uint32_t nCurrent, nTriangles, nExpected;
    };
    // The rows fit a wanted limit of triangles / 250 held within 1000 to 25000, taken up only once
    // it is more than a factor of two from the current one. From 4000, 1,900,000 triangles want
    // 7600 and keep 4000, while 2,100,000 want 8400, past 8000, and switch. From 1000, a wanted
    // 2000 is not enough but 2004 is.
    const Case cases[] = {
        {1000, 100, 1000},         {1000, 10000000, 25000}, {1000, 1000000, 4000},  {4000, 1900000, 4000},
        {4000, 2100000, 8400},     {25000, 100, 1000},      {1000, 500000, 1000},   {1000, 501000, 2004},
        {25000, 6250000, 25000},   {4000, 1000, 1000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MeshSORenderer::NextBufferHardMax(c.nCurrent, c.nTriangles), c.nExpected)
            << c.nCurrent << " " << c.nTriangles;
    }
}

// The same enlarged mesh is announced twice. With accumulated bounds the limit stays put and the
// update mode becomes 2; the second notice, with no new bounds before it, gives mode 1 and a new
// limit.
TEST_F(MeshSORendererTest, OnlyAMeshChangeWithoutAccumulatedBoundsRerunsThePolicyAndRebuildsEveryBuffer)
{
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(MakeGridSurface(10));
    MeshSORenderer renderer(pObject);
    EXPECT_EQ(renderer.GetBufferHardMax(), 1000u);
    renderer.UpdateBuffers();

    // Grow the mesh past 500,000 triangles with an accumulated-bounds change.
    auto pBig = MakeGridSurface(502);
    xgm::VFTriangleMesh& mesh = *pObject->GetSurface()->GetMesh();
    // Taken before anything is appended: the copied triangles carry the other grid's vertex IDs,
    // and this offset moves them on to the copies. Without it they would join vertices of the
    // first grid.
    const unsigned nBase = mesh.GetMaxVertexID();
    for (unsigned v = 0; v < pBig->GetMesh()->GetMaxVertexID(); ++v) {
        Vector3f p;
        pBig->GetMesh()->GetVertex(v, p);
        mesh.AppendVertex(p + Vector3f(20, 0, 0));
    }
    for (unsigned t = 0; t < pBig->GetMesh()->GetMaxTriangleID(); ++t) {
        unsigned tri[3];
        pBig->GetMesh()->GetTriangle(t, tri);
        mesh.AppendTriangle(tri[0] + nBase, tri[1] + nBase, tri[2] + nBase);
    }
    pBig.reset();
    pObject->GetSurface()->UpdateSpatialStructures(false, false, false);
    pObject->AccumulateBounds(pObject->GetSurface()->GetMesh()->GetBounds());
    // The mesh now has 200 + 504,008 = 504,208 triangles, enough for a new limit, yet the bounds
    // accumulated just before keep the policy from running.
    pObject->GetMeshChangedSignal().Emit(pObject);
    EXPECT_EQ(renderer.GetBufferHardMax(), 1000u);
    EXPECT_EQ(renderer.GetUpdateMode(), 2);

    // No bounds are accumulated for this notice, so the policy runs: 504,208 / 250 is 2016 in
    // whole numbers, more than twice 1000.
    pObject->NotifyMeshChanged(false);
    EXPECT_EQ(renderer.GetBufferHardMax(), 2016u);
    EXPECT_EQ(renderer.GetUpdateMode(), 1);
    renderer.UpdateBuffers();
    // Buffers cut under the old limit cannot be kept, hence none reused.
    EXPECT_EQ(renderer.GetDecomposition().GetLastBuffersReused(), 0);
    EXPECT_EQ(renderer.GetDecomposition().GetMaxTrianglesPerBuffer(), 2016u);
}

// ---- appender ------------------------------------------------------------------

// The surface's first UV layer with a UV triangle of its own for each mesh
// triangle, in the material group nGroup(t) gives.
template <class TGroup>
xgm::UVLayerMesh* AddOneUVTrianglePerTriangle(xgm::GSurface& surface, TGroup nGroup)
{
    xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    xgm::UVLayerMesh* pLayer = surface.GetUVLayer(0, true);
    // The appender looks a UV triangle up by the mesh triangle's ID, so both numberings must
    // agree. They do for a mesh without gaps and a layer that starts empty; earlier triangles in
    // the layer would shift every ID.
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        // Three new UV vertices per triangle, so no two triangles share a corner in the layer.
        const unsigned u0 = pLayer->AppendVertex(Vector3f(0, 0, 0));
        const unsigned u1 = pLayer->AppendVertex(Vector3f(1, 0, 0));
        const unsigned u2 = pLayer->AppendVertex(Vector3f(0, 1, 0));
        pLayer->SetTriangleGroup(pLayer->AppendTriangle(u0, u1, u2), nGroup(t));
    }
    return pLayer;
}

// The manager's material-sorted buffer with every triangle of the mesh
// appended to it through the appender, set up over the mesh and its layer.
xgm::MaterialSortedVertex3Buffer& AppendEveryTriangle(xgm::VFTriangleMesh& mesh, xgm::UVLayerMesh* pLayer,
                                                      xgm::Vertex3BufferManager& manager,
                                                      UVLayerMeshBufferAppender& appender)
{
    // The returned reference points at the manager's buffer, so the caller has to keep the manager
    // alive while using it.
    auto& buffer = *dynamic_cast<xgm::MaterialSortedVertex3Buffer*>(manager.GetBuffer(1, true));
    appender.m_pMesh = &mesh;
    appender.m_pUVLayer = pLayer;
    // A new target resets the appender's current material to -1, so this comes before the first
    // append.
    appender.SetTargetBuffer(&buffer);
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        // Triangles go in by ascending ID, three records each. With a single material, triangle t
        // therefore starts at record 3t, which the in-place test relies on.
        appender.AppendFlaggedTriangle(t, &buffer, nullptr);
    }
    return buffer;
}

// Each case gets its own appender and list, so no material or colour source carries over from the
// case before.
TEST(UVLayerMeshBufferAppenderTest, WritesEachCornerByNormalModeColourSourceHighlightAndUVLayer)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    const unsigned a = mesh.AppendVertex(Vector3f(0, 0, 0), nullptr);
    const unsigned b = mesh.AppendVertex(Vector3f(2, 0, 0), nullptr);
    const unsigned c = mesh.AppendVertex(Vector3f(0, 2, 0), nullptr);
    const unsigned d = mesh.AppendVertex(Vector3f(4, 0, 0), nullptr);
    const Vector3f n[4] = {{0, 0, 1}, {0.6f, 0, 0.8f}, {0, 0.6f, 0.8f}, {1, 0, 0}};
    const Vector4f col[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 0.5f}};
    // The tables are indexed by vertex ID, which works because an empty mesh hands out 0 to 3 in
    // order.
    for (unsigned v : {a, b, c, d}) {
        mesh.SetNormal(v, n[v]);
        mesh.SetVertexColor(v, col[v]);
    }
    const unsigned t0 = mesh.AppendTriangle(a, b, c);
    const unsigned t1 = mesh.AppendTriangle(a, b, d);  // degenerate: all on the x axis
    // The mesh groups 3 and 5 differ from the UV group 7 set below, so the material checked at the
    // end can only have come from the UV layer.
    mesh.SetTriangleGroup(t0, 3);
    mesh.SetTriangleGroup(t1, 5);
    // A UV layer holding triangle 0 only.
    xgm::UVLayerMesh* pLayer = pSurface->GetUVLayer(0, true);
    const unsigned u0 = pLayer->AppendVertex(Vector3f(0.1f, 0.2f, 0));
    const unsigned u1 = pLayer->AppendVertex(Vector3f(0.3f, 0.4f, 0));
    const unsigned u2 = pLayer->AppendVertex(Vector3f(0.5f, 0.6f, 0));
    pLayer->SetTriangleGroup(pLayer->AppendTriangle(u0, u1, u2), 7);
    // The no-UV case depends on this: if the layer had a triangle 1, the corners of t1 would get
    // its coordinates instead of NoTex.
    ASSERT_FALSE(pLayer->IsTriangle(t1) && t1 <= pLayer->GetMaxTriangleID());

    struct Case
    {
        const char* pName;
        int nNormalMode;
        bool bSource, bHighlight, bFlag;
        unsigned tID;
    };
    // The last two rows differ in the flag alone: a highlight needs both the appender's switch and
    // the triangle's own flag.
    const Case cases[] = {
        {"vertex normals, vertex colours", 0, false, false, false, t0},
        {"face normals, colour source", 1, true, false, false, t0},
        {"group normals", 2, false, false, false, t0},
        {"degenerate with face normals, no UV", 1, false, false, false, t1},
        {"highlighted", 0, true, true, true, t0},
        {"highlight on, flag clear", 0, true, true, false, t0},
    };
    auto pSource = std::make_shared<FixedColorSource>();
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.pName);
        UVLayerMeshBufferAppender appender;
        appender.m_pMesh = &mesh;
        appender.m_pUVLayer = pLayer;
        appender.m_nNormalMode = cs.nNormalMode;
        appender.m_bHighlightFlagged = cs.bHighlight;
        if (cs.bSource) {
            appender.m_pColorSource = pSource;
        }
        ListBuffer buffer;
        appender.SetTargetBuffer(&buffer);
        const bool bFlag = cs.bFlag;
        appender.AppendFlaggedTriangle(cs.tID, &buffer, &bFlag);
        ASSERT_EQ(buffer.m_v.size(), 3u);
        unsigned tri[3];
        mesh.GetTriangle(cs.tID, tri);
        const Vector3f uvs[3] = {{0.1f, 0.2f, 0}, {0.3f, 0.4f, 0}, {0.5f, 0.6f, 0}};
        for (int k = 0; k < 3; ++k) {
            const xgm::Vertex3f& v = buffer.m_v[k];
            Vector3f p;
            mesh.GetVertex(tri[k], p);
            EXPECT_EQ(v.vPosition, p);
            Vector3f vExpectedNormal = n[tri[k]];
            if (cs.nNormalMode == 1) {
                // For t0 the edges (2,0,0) and (0,2,0) have the cross product (0,0,4), normalised
                // to (0,0,1). For t1 the edges (2,0,0) and (4,0,0) are parallel, the product is
                // zero, and the normal must be the zero vector rather than a division by zero.
                vExpectedNormal = cs.tID == t1 ? Vector3f(0, 0, 0) : Vector3f(0, 0, 1);
            } else if (cs.nNormalMode == 2) {
                // The expected value comes from the mesh's own function, so this checks that the
                // appender asks for the right vertex and triangle, not how a group normal is
                // worked out.
                vExpectedNormal = mesh.GroupVertexNormal(tri[k], cs.tID);
            }
            EXPECT_NEAR((v.vNormal - vExpectedNormal).Length(), 0.0f, 1e-6f) << k;
            // A highlight replaces the colour source, the back colour and the UVs together. Its
            // texture coordinate has NoTex in the first component only, whereas a corner without
            // UVs has it in all three.
            if (cs.bHighlight && cs.bFlag) {
                EXPECT_EQ(v.vColor, Vector4f(0.95f, 0.45f, 0, 1));
                EXPECT_EQ(v.vSecondColor, Vector4f(0, 0, 0, 0));
                EXPECT_EQ(v.vTexCoord, Vector3f(NoTex, 0, 0));
                continue;
            }
            if (cs.bSource) {
                EXPECT_EQ(v.vColor, pSource->GetFaceColor(cs.tID));
                EXPECT_EQ(v.vSecondColor, pSource->GetBackFaceColor(cs.tID));
            } else {
                EXPECT_EQ(v.vColor, col[tri[k]]);
                // Without a colour source there is no separate back colour, and the second colour
                // stays all zero.
                EXPECT_EQ(v.vSecondColor, Vector4f(0, 0, 0, 0));
            }
            EXPECT_EQ(v.vTexCoord, cs.tID == t0 ? uvs[k] : Vector3f(NoTex, NoTex, NoTex));
        }
        // Holds for the highlighted case too: the material is still switched to 7 although the
        // corners do not use the layer's coordinates.
        EXPECT_EQ(appender.GetCurrentMaterial(), cs.tID == t0 ? 7 : -1);
    }
}

// Material 1 goes to triangles 0 to 3 and material 2 to 4 to 7, so the appender meets one change
// of material after the first.
TEST(UVLayerMeshBufferAppenderTest, AMaterialSortedBufferSwitchesMaterialOncePerChange)
{
    auto pSurface = MakeGridSurface(2);
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    xgm::UVLayerMesh* pLayer = AddOneUVTrianglePerTriangle(*pSurface, [](unsigned t) { return t < 4 ? 1 : 2; });
    xgm::Vertex3BufferManager manager;
    UVLayerMeshBufferAppender appender;
    xgm::MaterialSortedVertex3Buffer& buffer = AppendEveryTriangle(mesh, pLayer, manager, appender);
    // The no-material part and one part per material; 4 triangles in each.
    const std::vector<const xgm::Vertex3Buffer*> vSubs = buffer.GetSubBuffers();
    // The first two parts account for all 8 x 3 = 24 vertices.
    ASSERT_EQ(vSubs.size(), 3u);
    EXPECT_EQ(vSubs[0]->GetVertexCount(), 12u);
    EXPECT_EQ(vSubs[1]->GetVertexCount(), 12u);
    EXPECT_EQ(appender.GetCurrentMaterial(), 2);
    // Setting the same target again keeps the current material; a different target resets it, as
    // the new buffer has not been told of any material yet.
    appender.SetTargetBuffer(&buffer);
    EXPECT_EQ(appender.GetCurrentMaterial(), 2);
    ListBuffer other;
    appender.SetTargetBuffer(&other);
    EXPECT_EQ(appender.GetCurrentMaterial(), -1);
}

// A triangle's records written again in place are the records appending it
// gives, at the place it was appended; a triangle whose material is now
// another, or a buffer holding two materials, is refused (the caller
// rebuilds the buffer).
TEST(UVLayerMeshBufferAppenderTest, ATriangleIsRewrittenInPlaceOnlyWithinItsMaterial)
{
    auto pSurface = MakeGridSurface(2);
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    xgm::UVLayerMesh* pLayer = AddOneUVTrianglePerTriangle(*pSurface, [](unsigned) { return 1; });
    xgm::Vertex3BufferManager manager;
    UVLayerMeshBufferAppender appender;
    xgm::MaterialSortedVertex3Buffer& buffer = AppendEveryTriangle(mesh, pLayer, manager, appender);
    // Triangle 5 moves: its first corner goes up.
    unsigned tri[3];
    mesh.GetTriangle(5, tri);
    Vector3f p;
    mesh.GetVertex(tri[0], p);
    // The buffer still holds the old position. Only the three records of triangle 5 are rewritten
    // below; neighbours sharing this vertex keep their old records.
    mesh.SetVertex(tri[0], p + Vector3f(0, 0, 0.5f));
    // Record 15 is 5 x 3, the place triangle 5 was appended at. EndReplace has to follow before
    // the buffer is read.
    ASSERT_TRUE(appender.ReplaceTriangle(5, &buffer, 15, nullptr));
    buffer.EndReplace();
    const xgm::Vertex3Buffer* pSub = buffer.GetSubBuffers()[0];
    ListBuffer expected;
    // The same appender writes the expected records to a list, without making it the target, so
    // its current material stays 1.
    appender.AppendFlaggedTriangle(5, &expected, nullptr);
    for (uint32_t k = 0; k < 3; ++k) {
        xgm::Vertex3f v;
        ASSERT_TRUE(pSub->GetVertex(15 + k, v));
        EXPECT_EQ(KeyOf(v), KeyOf(expected.m_v[k])) << k;
    }
    // The bounds must take in the raised corner, not just the vertex records.
    EXPECT_EQ(buffer.GetBounds().Max[2], p.Z() + 0.5f);

    // The material is read from the layer at the time of the call, so this change alone makes the
    // rewrite impossible.
    pLayer->SetTriangleGroup(5, 2);
    EXPECT_FALSE(appender.ReplaceTriangle(5, &buffer, 15, nullptr)) << "now of another material";
    appender.SetTargetBuffer(&buffer);
    // Puts triangle 5 in a second time, now as material 2, so the buffer holds two materials.
    appender.AppendFlaggedTriangle(5, &buffer, nullptr);
    // With the group back at 1, and triangle 4 at its own place 4 x 3 = 12, the mixed buffer is
    // the one reason left for a refusal.
    pLayer->SetTriangleGroup(5, 1);
    EXPECT_FALSE(appender.ReplaceTriangle(4, &buffer, 12, nullptr)) << "two materials in the buffer";
}

// ---- random edit sequences ----------------------------------------------------

struct Expectation
{
    // The state the renderer should be in, kept by the test alongside the real one; the defaults
    // describe a new renderer after SetUp.
    int nColorMode = 0;
    int nNormalMode = 0;
    // When set, outranks nColorMode.
    std::shared_ptr<xgm::IFaceColorSource> pOverride;
    // Not owned: the set must live as long as it is compared against. Null means no region.
    const xgm::BitSet* pROI = nullptr;
    // 1 highlights the region's triangles; other values leave them out.
    int nROIMode = 0;
};

// Gives the sorted keys of the vertices a full cut should emit. The appender gets no UV layer
// here, so the result fits surfaces that have none.
std::vector<VertexKey> FromScratch(const xgm::GSurface& surface, const Expectation& e)
{
    UVLayerMeshBufferAppender appender;
    appender.m_pMesh = surface.GetMesh();
    // Modes other than 1 and 2 fall back to vertex normals; the random test draws 3 as well to
    // cover this.
    appender.m_nNormalMode = (e.nNormalMode == 1 || e.nNormalMode == 2) ? e.nNormalMode : 0;
    appender.m_bHighlightFlagged = e.pROI != nullptr && e.nROIMode == 1;
    if (e.pOverride) {
        appender.m_pColorSource = e.pOverride;
    } else if (e.nColorMode == 1) {
        appender.m_pColorSource = std::make_shared<GroupColorSource>(surface.GetMesh());
    } else if (e.nColorMode == 2) {
        appender.m_pColorSource = std::make_shared<ConstantColorSource>();
    }
    ListBuffer buffer;
    appender.SetTargetBuffer(&buffer);
    for (unsigned t = 0; t < surface.GetMesh()->GetMaxTriangleID(); ++t) {
        // IDs run up to an exclusive maximum and may have gaps, so each one is checked.
        if (!surface.GetMesh()->IsTriangle(t)) {
            continue;
        }
        // A triangle beyond the end of the set counts as outside the region; the size test has to
        // come before Get.
        const bool bIn = e.pROI != nullptr && t < e.pROI->size() && e.pROI->Get(t);
        if (bIn && e.nROIMode != 1) {
            continue;
        }
        appender.AppendFlaggedTriangle(t, &buffer, &bIn);
    }
    std::vector<VertexKey> vKeys;
    for (const xgm::Vertex3f& v : buffer.m_v) {
        vKeys.push_back(KeyOf(v));
    }
    // The renderer spreads triangles over buffers in an order of its own, so only sorted lists can
    // be compared.
    std::sort(vKeys.begin(), vKeys.end());
    return vKeys;
}

// If no triangle of the set exists in the mesh, the box comes back empty as it started.
Wm4::AxisAlignedBox3f BoxOfTriangles(const xgm::VFTriangleMesh& mesh, const xgm::BitSet& set)
{
    Wm4::AxisAlignedBox3f box = EmptyBox3f();
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (t < set.size() && set.Get(t) && mesh.IsTriangle(t)) {
            Vector3f v[3];
            mesh.GetTriVertices(t, v);
            for (const Vector3f& p : v) {
                GrowBox(box, Wm4::AxisAlignedBox3f(p.X(), p.X(), p.Y(), p.Y(), p.Z(), p.Z()));
            }
        }
    }
    return box;
}

// Several edits may pile up before an update, so combinations of pending changes are tested, not
// just single ones. A failed comparison ends the test, with the seed and step in the message.
TEST_F(MeshSORendererTest, SeededEditSequencesEmitWhatAFromScratchCutEmits)
{
    for (unsigned nSeed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(nSeed);
        // The previous seed left its last modes in the singleton; they go back to 0 before the
        // renderer is made, to match a new Expectation.
        Config::GetInstance()->SetMeshColorMode(0);
        Config::GetInstance()->SetMeshNormalMode(0);
        std::mt19937 rng(nSeed);
        auto pObject = std::make_shared<MeshSO>();
        pObject->SetSurface(MakeGridSurface(60));
        xgm::VFTriangleMesh& mesh = *pObject->GetSurface()->GetMesh();
        MeshSORenderer renderer(pObject);
        Expectation e;
        // Two sets used in turn: a new region is written into the idle one, so the previous
        // region's set stays unchanged until the new one is handed over.
        xgm::BitSet roi[2] = {xgm::BitSet(mesh.GetMaxTriangleID()), xgm::BitSet(mesh.GetMaxTriangleID())};
        int nROI = 0;
        uint64_t nStamp = 0;
        bool bCompared = false;
        for (int nStep = 0; nStep < 40; ++nStep) {
            const int nKind = std::uniform_int_distribution<int>(0, 7)(rng);
            std::uniform_real_distribution<float> pos(0.0f, 10.0f);
            if (nKind <= 1) {
                // Recolour and re-normal the vertices in a small box, reported as accumulated bounds.
                const float x = pos(rng), y = pos(rng), r = 1.0f;
                Wm4::AxisAlignedBox3f box(x - r, x + r, y - r, y + r, -1, 1);
                for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
                    Vector3f p;
                    mesh.GetVertex(v, p);
                    if (p.X() >= box.Min[0] && p.X() <= box.Max[0] && p.Y() >= box.Min[1] && p.Y() <= box.Max[1]) {
                        // The red value differs at each step, for example 0.25 at step 10, so a
                        // vertex left over from an older edit does not match.
                        mesh.SetVertexColor(v, Vector4f(float(nStep) / 40.0f, 0.25f, 0.75f, 1.0f));
                        mesh.SetNormal(v, Vector3f(0, 0.6f, 0.8f));
                    }
                }
                pObject->AccumulateBounds(box);
                // Kind 0 raises no signal. The next UpdateBuffers must still find the edit through
                // the accumulated bounds, since FromScratch reads the mesh directly.
                if (nKind == 1) {
                    pObject->GetMeshChangedSignal().Emit(pObject);
                }
            } else if (nKind == 2) {
                // A region of new or repeated stamp, mode 0 or 1.
                const bool bRepeat = e.pROI != nullptr && (rng() & 1) != 0;
                if (!bRepeat) {
                    nROI = 1 - nROI;
                    roi[nROI] = xgm::BitSet(mesh.GetMaxTriangleID());
                    const unsigned t0 = rng() % mesh.GetMaxTriangleID();
                    // Up to 300 consecutive IDs, cut off at the end of the mesh: of 7200
                    // triangles, a start at 7100 leaves 100.
                    for (unsigned t = t0; t < std::min(t0 + 300u, mesh.GetMaxTriangleID()); ++t) {
                        roi[nROI].Set(t);
                    }
                    // The renderer takes an equal stamp as an unchanged region, so new contents
                    // need a new stamp.
                    ++nStamp;
                }
                BufferROI region;
                region.nMode = bRepeat ? e.nROIMode : int(rng() % 2);
                region.pTriangles = &roi[nROI];
                region.Bounds = BoxOfTriangles(mesh, roi[nROI]);
                renderer.SetBufferROI(nStamp, &region);
                // A repeat leaves the expectation alone. After a clear pROI is null, so the next
                // region counts as new and gets a fresh stamp.
                if (!bRepeat) {
                    e.pROI = &roi[nROI];
                    e.nROIMode = region.nMode;
                }
            } else if (nKind == 3) {
                renderer.ClearBufferROI();
                e.pROI = nullptr;
            } else if (nKind == 4) {
                e.nColorMode = int(rng() % 3);
                // Set before the call below, which carries no mode of its own.
                Config::GetInstance()->SetMeshColorMode(uint32_t(e.nColorMode));
                renderer.OnColorModeChanged();
            } else if (nKind == 5) {
                e.nNormalMode = int(rng() % 4);
                Config::GetInstance()->SetMeshNormalMode(uint32_t(e.nNormalMode));
                renderer.OnNormalModeChanged();
            } else if (nKind == 6) {
                if ((rng() & 1) != 0) {
                    // A new object each time, though its colours equal those of the last one.
                    e.pOverride = std::make_shared<FixedColorSource>();
                    renderer.SetColorSource(e.pOverride);
                } else {
                    e.pOverride.reset();
                    renderer.ClearColorSource();
                }
            } else {
                // Must not change what is drawn: 7200 / 250 is far below the least limit, so it
                // stays at 1000.
                renderer.UpdateBuffersPolicy();
            }
            // Compares after about one step in three and after the last, so every seed is checked
            // at least once.
            if ((rng() % 3) == 0 || nStep == 39) {
                renderer.UpdateBuffers();
                ASSERT_EQ(Emitted(renderer), FromScratch(*pObject->GetSurface(), e)) << "step " << nStep;
                bCompared = true;
            }
        }
        EXPECT_TRUE(bCompared);
        // Once the region is cleared every triangle is back, unhighlighted.
        renderer.ClearBufferROI();
        e.pROI = nullptr;
        renderer.UpdateBuffers();
        EXPECT_EQ(Emitted(renderer).size(), 3u * mesh.GetTriangleCount());
        EXPECT_EQ(Emitted(renderer), FromScratch(*pObject->GetSurface(), e));
    }
}

TEST_F(MeshSORendererTest, RegionStampsAndEditRegions)
{
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(MakeGridSurface(20));
    MeshSORenderer renderer(pObject);
    const unsigned nTriangles = pObject->GetSurface()->GetMesh()->GetTriangleCount();
    xgm::BitSet set(pObject->GetSurface()->GetMesh()->GetMaxTriangleID());
    for (unsigned t = 0; t < 50; ++t) {
        set.Set(t);
    }
    BufferROI region;
    region.pTriangles = &set;
    region.Bounds = BoxOfTriangles(*pObject->GetSurface()->GetMesh(), set);
    renderer.UpdateBuffers();
    renderer.SetBufferROI(7, &region);
    renderer.UpdateBuffers();
    // The region's 50 triangles are left out of 800, leaving 3 x 750 = 2250 vertices.
    EXPECT_EQ(Emitted(renderer).size(), 3u * (nTriangles - 50));
    // The same stamp again changes nothing, even with another mode.
    region.nMode = 1;
    renderer.SetBufferROI(7, &region);
    EXPECT_TRUE(renderer.AreBuffersValid());

    // The region is now in mode 1, so its triangles return highlighted and all 2400 vertices are
    // there. The edit region brings its own stamp, 1, in place of 7, and ending it resets the
    // stamp to 0.
    renderer.BeginEditROI(&region, nullptr);
    EXPECT_TRUE(renderer.IsEditROIActive());
    EXPECT_EQ(renderer.GetROITimestamp(), 1u);
    renderer.UpdateBuffers();
    EXPECT_EQ(Emitted(renderer).size(), 3u * nTriangles);
    renderer.EndEditROI();
    EXPECT_FALSE(renderer.IsEditROIActive());
    EXPECT_EQ(renderer.GetROITimestamp(), 0u);

    MeshSORenderer idle(pObject);
    // An update without a begin before it starts nothing.
    idle.UpdateEditROI(&region, nullptr);
    EXPECT_FALSE(idle.IsEditROIActive());
    EXPECT_EQ(idle.GetROITimestamp(), 0u);
}

TEST_F(MeshSORendererTest, ColourSourcesRebuildOnlyWhenTheyChange)
{
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(MakeGridSurface(4));
    MeshSORenderer renderer(pObject);
    renderer.UpdateBuffers();
    // No source is set yet, so clearing changes nothing and the buffers stay valid.
    renderer.ClearColorSource();
    EXPECT_TRUE(renderer.AreBuffersValid());
    auto pSource = std::make_shared<FixedColorSource>();
    renderer.SetColorSource(pSource);
    EXPECT_FALSE(renderer.AreBuffersValid());
    renderer.UpdateBuffers();
    // The same object again is no change; passing null afterwards is one, and works like a clear.
    renderer.SetColorSource(pSource);
    EXPECT_TRUE(renderer.AreBuffersValid());
    renderer.SetColorSource(nullptr);
    EXPECT_FALSE(renderer.AreBuffersValid());
    EXPECT_EQ(renderer.GetOverrideColorSource(), nullptr);
}

// A replaced surface is drawn, not the one the renderer was made for.
TEST_F(MeshSORendererTest, ARendererFollowsAReplacedSurface)
{
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(MakeGridSurface(4));
    MeshSORenderer renderer(pObject);
    renderer.UpdateBuffers();
    // The test raises no signal itself: SetSurface followed by UpdateBuffers has to be enough.
    pObject->SetSurface(MakeGridSurface(6));
    renderer.UpdateBuffers();
    EXPECT_EQ(Emitted(renderer), FromScratch(*pObject->GetSurface(), Expectation()));
}

TEST_F(MeshSORendererTest, ARendererFollowsAUVLayerAndMaterialSetThatComeAndGo)
{
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(MakeGridSurface(4));
    MeshSORenderer renderer(pObject);
    renderer.UpdateBuffers();
    xgm::GSurface& surface = *pObject->GetSurface();
    EXPECT_EQ(renderer.GetAppender()->m_pUVLayer, nullptr);

    // An edit makes layer 0 and a material set: the buffers read them.
    xgm::UVLayerMesh* pLayer = surface.GetUVLayer(0, true);
    surface.GetMaterialSet(true);
    pObject->AccumulateBounds(surface.GetMesh()->GetBounds());
    // The appender and the texture cache are checked right after this notice, before
    // UpdateBuffers, so the notice itself must fetch the new layer and material set, accumulated
    // bounds or not.
    pObject->NotifyMeshChanged(false);
    EXPECT_EQ(renderer.GetAppender()->m_pUVLayer, pLayer);
    EXPECT_EQ(renderer.GetTextureCache()->GetMaterialSet(), surface.GetMaterialSet());
    renderer.UpdateBuffers();

    // Its undo takes both away again: nothing of them is read any more.
    surface.RemoveUVLayers();
    surface.SetMaterialSet(nullptr);
    pObject->AccumulateBounds(surface.GetMesh()->GetBounds());
    pObject->NotifyMeshChanged(false);
    EXPECT_EQ(renderer.GetAppender()->m_pUVLayer, nullptr);
    EXPECT_EQ(renderer.GetTextureCache()->GetMaterialSet(), nullptr);
    renderer.UpdateBuffers();
    EXPECT_EQ(Emitted(renderer), FromScratch(surface, Expectation()));
}

}  // namespace
}  // namespace fc
