// The stamp tool headless under a fixed camera looking down at a sphere: the
// stored-command steps with a small edit of the test's own that splits the
// triangle under the stamp point into a new face group, sizing by dragging
// (4 and 5 pixels), the size limits and snapping, a region around a hole,
// a surface with two UV layers, a missing UV-space edit, turning at an
// unchanged size; the tool UI (pivot press, wheel, keys, the size gizmo's
// source) and the renderer's passes on the GL recorder.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "SceneGraph/PivotSO.h"
#include "CentreSplitEdit.h"
#include "SingleMeshToolRig.h"
#include "Stamps/LocalMeshEdit.h"
#include "base/BitSet.h"
#include "libraries/PersistentBrushSettingsManager.h"
#include "libgui/widgets/DimensionManipWidget.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh_processing/MeshGenerators.h"
#include "platform/DebugOutput.h"
#include "platform/GLRecorder.h"
#include "core/InputEvent.h"
#include "sg/Renderer.h"
#include "sys/Config.h"
#include "libgui/toolui/brushes/StampTool.h"
#include "libgui/renderers/brushes/StampToolRenderer.h"
#include "libgui/toolui/brushes/StampToolUI.h"

namespace {

using fc::StampTool;
using fc::test::CentreSplitEdit;
using Wm4::Vector2f;
using Wm4::Vector3f;

constexpr unsigned kStamp = 35;

// An edit of no UV kind.
class PlainEdit : public xgm::LocalMeshEdit
{
public:
    // A PlainEdit holds no data of its own, so a fresh one stands in fully for this one.
    std::shared_ptr<xgm::LocalMeshEdit> MakeNew() const override { return std::make_shared<PlainEdit>(); }
    std::string GetTypeName() const override { return "PlainEdit"; }
    std::string GetDisplayName() const override { return "Plain"; }
};

// Each call generates a new mesh, so a test may cut holes, set normals or add UV layers without
// touching another test's sphere. Such changes belong before Start, as the tests do it, so that
// the records taken after Start already contain them.
std::shared_ptr<fc::MeshSO> SphereObject(float fRadius)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = fRadius;
    sphere.m_nStacks = 24;
    sphere.m_nSlices = 32;
    sphere.Generate(*pSurface->GetMesh());
    auto pObject = std::make_shared<fc::MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

// Every edge is used by exactly two triangles, once in each direction.
bool IsClosedAndManifold(const xgm::VFTriangleMesh& mesh)
{
    // The key is a directed edge (from, to) and the value is the number of triangles that run
    // along it in that direction.
    std::map<std::pair<unsigned, unsigned>, int> uses;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        unsigned t[3];
        mesh.GetTriangle(*it, t);
        for (int k = 0; k < 3; ++k) {
            // The modulo closes the triangle: corners (4, 7, 9) count the edges 4-7, 7-9 and 9-4.
            // The neighbour across the first edge has to count 7-4.
            ++uses[{t[k], t[(k + 1) % 3]}];
        }
    }
    for (const auto& entry : uses) {
        const auto back = uses.find({entry.first.second, entry.first.first});
        // A count of 2 means two triangles run along the edge in the same direction, so the
        // winding is inconsistent or a third triangle hangs on it. A missing reverse edge is the
        // border of a hole. A mesh without triangles passes, as there is nothing to reject.
        if (entry.second != 1 || back == uses.end() || back->second != 1) {
            return false;
        }
    }
    return true;
}

// Adds to the single-mesh rig a known edit and known snapping values, and the stored command as
// one call. The edit set here is only the default: tests that need another one replace it in the
// settings before they call Start.
class StampRig : public fc::test::SingleMeshToolRig<StampTool, kStamp>
{
protected:
    void SetUp() override
    {
        // The base goes first, because the settings and the scene used below come from it.
        SingleMeshToolRig::SetUp();
        m_pSettings->SetStampEdit(std::make_shared<CentreSplitEdit>());
        m_pScene->SetGridIncrement(1.0);
        // The configuration is shared by the whole process, so the value found here is kept for
        // TearDown. It has to be read before the next line overwrites it.
        m_nTicks = Config::GetInstance()->GetTransformTranslateSnapTicks();
        // Together with the grid increment of 1 this gives the snapping step of 1 / (4 x 10) =
        // 0.025 that the size test counts on.
        Config::GetInstance()->SetTransformTranslateSnapTicks(4);
    }
    void TearDown() override
    {
        // Put back so that tests run later in the same process see the tick count they would have
        // had without this rig.
        Config::GetInstance()->SetTransformTranslateSnapTicks(m_nTicks);
        SingleMeshToolRig::TearDown();
    }

    // The view pixel (y down) of a scene point.
    Vector2f PixelOf(const Vector3f& p) const { return StampTool::ViewPixelOf(*m_pCamera, p); }

    // The stored stamp command: place at the point, size, no turn, a frame, release.
    bool StampAt(const Vector3f& vPoint, float fSize)
    {
        // On failure no drag has been begun, so there is none to end.
        if (!m_pTool->PlaceStampAtPoint(vPoint)) {
            return false;
        }
        m_pTool->BeginStampDrag();
        m_pTool->SetStampDragValue(fSize);
        m_pTool->RotateStamp(0.0f);
        // This step validates the stamp; setting a size alone leaves IsStampValid false. Without
        // it the release below would have no validated stamp to apply.
        m_pTool->PreRenderUpdate();
        // True asks for the stamp to be applied, false drops it. The result tells whether the mesh
        // was really changed.
        return m_pTool->EndStampDrag(true);
    }

    uint32_t m_nTicks = 4;
};

TEST_F(StampRig, TheStoredCommandStampsOneNewGroupIntoAClosedSphereAndUndoIsExact)
{
    ASSERT_NE(Start(SphereObject(1.0f)), nullptr);
    // A reference to the live mesh, not a copy: the counts further down read whatever the stamp,
    // undo and redo have left in it.
    const xgm::VFTriangleMesh& mesh = *m_pObject->GetSurface()->GetMesh();
    const std::vector<unsigned char> vBefore = Record();
    const unsigned nTriangles = mesh.GetTriangleCount();
    ASSERT_TRUE(IsClosedAndManifold(mesh));

    // The point lies above the sphere (its surface is at z = 0.93 there); the tool finds the place
    // on the surface itself.
    ASSERT_TRUE(StampAt(Vector3f(0.3f, 0.2f, 2.0f), 0.2f));
    ASSERT_EQ(m_pTool->GetNewGroupIDs().size(), 1u);
    const unsigned nGroup = m_pTool->GetNewGroupIDs()[0];
    unsigned nInGroup = 0;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        nInGroup += mesh.GetTriangleGroup(*it) == nGroup ? 1 : 0;
    }
    EXPECT_EQ(nInGroup, 3u) << "the split triangle's three parts carry the new group";
    // One triangle goes and three come, a net gain of 2.
    EXPECT_EQ(mesh.GetTriangleCount(), nTriangles + 2);
    EXPECT_TRUE(IsClosedAndManifold(mesh));
    // The release uses the stamp up, so a second release could not apply it again.
    EXPECT_FALSE(m_pTool->IsStampValid());
    const std::vector<unsigned char> vStamped = Record();

    m_pHistory->Undo(false);
    EXPECT_EQ(Record(), vBefore) << "undo restores the sphere byte for byte";
    m_pHistory->Redo(false);
    EXPECT_EQ(Record(), vStamped);

    // The next stamp, after an undo, starts from the mesh as it is then.
    m_pHistory->Undo(false);
    ASSERT_TRUE(StampAt(Vector3f(-0.4f, 0.1f, 2.0f), 0.15f));
    // Again a gain of 2 and not 4: the undone stamp has left no triangles behind.
    EXPECT_EQ(mesh.GetTriangleCount(), nTriangles + 2);
    EXPECT_TRUE(IsClosedAndManifold(mesh));
    ASSERT_TRUE(StampAt(Vector3f(0.2f, -0.5f, 2.0f), 0.15f));
    // This stamp goes on top of the one before, with no undo between them, so the gains add up to
    // 4.
    EXPECT_EQ(mesh.GetTriangleCount(), nTriangles + 4);
    EXPECT_TRUE(IsClosedAndManifold(mesh));
}

// The program's own edit, an inserted outline, reads the map's UVs at every
// vertex of the region's triangles. Whatever UV pairs the mesh brought along
// (none from an STL file, left-overs of an earlier stamp), the region stays
// one disc and the outline goes in. What it encloses becomes a face group of
// its own, apart from the groups the mesh has elsewhere.
class OutlineStampRig : public StampRig
{
protected:
    // Every vertex's UV pair drawn from [-spread, spread]^2 (all (0, 0) for 0).
    void StampsInWithPairsSpreadOver(float fSpread)
    {
        // Takes the place of the edit from SetUp. It has to be in the settings before Start.
        m_pSettings->SetStampEdit(std::make_shared<xgm::InsertPolyLineEditUV>());
        auto pObject = SphereObject(1.0f);
        xgm::VFTriangleMesh& mesh = *pObject->GetSurface()->GetMesh();
        // A fixed seed, so each run scatters the same pairs and a failure can be repeated.
        uint32_t nState = 12345;
        auto next = [&] {
            // The product is meant to wrap around at 32 bits, which is well defined for an
            // unsigned type.
            nState = nState * 214013u + 2531011u;
            // The shift and mask leave 0 to 32767. Divided by 16383.5 and less 1, that is -1 for 0
            // and +1 for 32767, so a spread of 0.3 gives values from -0.3 to 0.3.
            return fSpread * (static_cast<float>((nState >> 16) & 0x7FFF) / 16383.5f - 1.0f);
        };
        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            // Drawn into a local first, because C++ does not fix the order in which two calls in
            // one argument list run. With both inside Vector2f, u and v could change places
            // between compilers.
            const float u = next();
            mesh.SetVertexAux(*it, Vector2f(u, next()));
        }
        // The back half, far from the stamp, is a group of its own.
        const unsigned nBackGroup = mesh.AllocateGroupID();
        auto countOf = [&mesh](unsigned nGroup) {
            unsigned n = 0;
            for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
                n += mesh.GetTriangleGroup(*it) == nGroup ? 1 : 0;
            }
            return n;
        };
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            Vector3f vTri[3];
            mesh.GetTriVertices(*it, vTri);
            // The sum of the three z values has the sign of the triangle's centre, so a triangle
            // across the equator goes to the side where its centre lies.
            if (vTri[0].Z() + vTri[1].Z() + vTri[2].Z() < 0.0f) {
                mesh.SetTriangleGroup(*it, nBackGroup);
            }
        }
        // Counted before the stamp and compared after it: a new group that took over or recoloured
        // back triangles would change this number.
        const unsigned nBack = countOf(nBackGroup);
        ASSERT_GT(nBack, 0u);
        ASSERT_NE(Start(pObject), nullptr);
        const std::vector<unsigned char> vBefore = Record();
        const unsigned nTriangles = mesh.GetTriangleCount();

        ASSERT_TRUE(StampAt(Vector3f(0.3f, 0.2f, 2.0f), 0.3f)) << "the stamp went in";
        ASSERT_EQ(m_pTool->GetNewGroupIDs().size(), 1u);
        const unsigned nNew = m_pTool->GetNewGroupIDs()[0];
        EXPECT_NE(nNew, 0u);
        EXPECT_NE(nNew, nBackGroup) << "not merged with the back half's group";
        EXPECT_GT(countOf(nNew), 0u);
        EXPECT_EQ(countOf(nBackGroup), nBack);
        // The gain depends on how the outline cuts the triangles, so just growth is asked for
        // here, unlike the exact count for the centre split.
        EXPECT_GT(mesh.GetTriangleCount(), nTriangles);
        EXPECT_TRUE(IsClosedAndManifold(mesh));
        m_pHistory->Undo(false);
        EXPECT_EQ(Record(), vBefore) << "undo restores the sphere byte for byte";
    }
};

TEST_F(OutlineStampRig, TheOutlineGoesIntoAMeshWithoutUVPairsAsReadFromAnSTLFile)
{
    StampsInWithPairsSpreadOver(0.0f);
}

TEST_F(OutlineStampRig, TheOutlineGoesIntoAMeshWithPairsScatteredOverTheStamp)
{
    // The spread is as large as the stamp size, so the left-over pairs lie in the same range as
    // the coordinates that the map itself gives out.
    StampsInWithPairsSpreadOver(0.3f);
}

TEST_F(StampRig, NormalsAwayFromTheStampStayAsTheMeshHadThem)
{
    // Normals that are no estimate (as a file may bring them): the stamp
    // renews the normals of its own patch only, so the undo gives them all back.
    auto pObject = SphereObject(1.0f);
    xgm::VFTriangleMesh& mesh = *pObject->GetSurface()->GetMesh();
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        // Straight up is wrong for most of a sphere, so a normal that was estimated anew would
        // show at once.
        mesh.SetNormal(*it, Vector3f(0.0f, 0.0f, 1.0f));
    }
    ASSERT_NE(Start(pObject), nullptr);
    const std::vector<unsigned char> vBefore = Record();
    ASSERT_TRUE(StampAt(Vector3f(0.3f, 0.2f, 2.0f), 0.2f));
    unsigned nKept = 0;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        Vector3f p, n;
        mesh.GetVertex(*it, p, &n);
        // The point is about where the stamp lands on the unit sphere. The distance of 1.2 is six
        // times the stamp size, well outside the patch whose normals are renewed.
        if ((p - Vector3f(0.3f, 0.2f, 0.93f)).Length() > 1.2f) {
            // Compared exactly and without a tolerance, because an untouched normal keeps its very
            // bits.
            EXPECT_EQ(n, Vector3f(0.0f, 0.0f, 1.0f)) << *it;
            ++nKept;
        }
    }
    // Makes sure the loop above really checked a good number of vertices and did not pass for want
    // of any.
    EXPECT_GT(nKept, 100u);
    m_pHistory->Undo(false);
    EXPECT_EQ(Record(), vBefore);
}

TEST_F(StampRig, ADragSizesTheStampFromFivePixelsOn)
{
    ASSERT_NE(Start(SphereObject(1.0f)), nullptr);
    const std::vector<unsigned char> vBefore = Record();
    struct Row
    {
        float fPixels;
        bool bSized;
    };
    // The rows without a stamp come first. The sized ones end with a dropped drag, so the mesh is
    // the same for each row.
    for (const Row& row : {Row{0.0f, false}, Row{4.0f, false}, Row{5.0f, true}, Row{30.0f, true}}) {
        SCOPED_TRACE(row.fPixels);
        const Vector2f vPress = PixelOf(Vector3f(0.0f, 0.0f, 1.0f));
        ASSERT_TRUE(m_pTool->PickStampPosition(vPress));
        m_pTool->BeginStampDrag();
        m_pTool->UpdateStampDrag(vPress + Vector2f(row.fPixels, 0.0f));
        // A drag shorter than 5 pixels counts as a click and gives no stamp position; 4 stays
        // below the limit and 5 already reaches it.
        EXPECT_EQ(m_pTool->HasStampPosition(), row.bSized);
        if (row.bSized) {
            // Sized by the distance dragged in the tangent plane (z = 1 at the top).
            Vector3f o0, d0, o1, d1;
            m_pCamera->GetPixelRay(vPress.X(), vPress.Y(), o0, d0, false);
            m_pCamera->GetPixelRay(vPress.X() + row.fPixels, vPress.Y(), o1, d1, false);
            // The distance between the ray origins equals the distance in the plane z = 1 as long
            // as the rays run parallel and meet that plane at a right angle. The directions are
            // not needed for it.
            EXPECT_NEAR(m_pTool->GetStampSize(), (o1 - o0).Length(), 1e-3f);
            m_pTool->PreRenderUpdate();
            EXPECT_TRUE(m_pTool->IsStampValid());
            m_pTool->EndStampDrag(false);
        } else {
            // Even a release that asks to apply does nothing, since the drag never gave the stamp
            // a size.
            EXPECT_FALSE(m_pTool->EndStampDrag(true));
            EXPECT_EQ(Record(), vBefore);
        }
    }
    EXPECT_FALSE(m_pTool->PickStampPosition(Vector2f(2.0f, 2.0f))) << "a press beside the sphere";
}

TEST_F(StampRig, SizesStayWithinTheMeshSizeLimitsAndSnapToTheGrid)
{
    // Mesh size 100: sizes within [0.001, 20]; snapping steps of 1 / (4 x 10).
    ASSERT_NE(Start(SphereObject(50.0f)), nullptr);
    // The mesh size is the sphere's diameter, 2 x 50. The limits follow from it: 0.001 is 1e-5
    // times 100 and 20 is a fifth of it.
    ASSERT_FLOAT_EQ(m_pTool->GetMeshSize(), 100.0f);
    m_pScene->SetGridIncrement(1.0);
    ASSERT_EQ(m_pManager->GetSceneGridIncrement(), 1.0);
    m_pTool->SetStampSize(1000.0f);
    EXPECT_FLOAT_EQ(m_pTool->GetStampSize(), 20.0f);
    m_pTool->SetStampSize(0.0f);
    EXPECT_FLOAT_EQ(m_pTool->GetStampSize(), 0.001f);

    m_pTool->SetSnapDimension(true);
    struct Row
    {
        float fSize;
        float fSnapped;
    };
    // In steps of 0.025 the sizes are 1.48, 1.52, 0.496 and 0.5, which round to 1, 2, 0 and 1
    // steps. A half goes up, and a snapped size may be 0, below the lower limit that holds without
    // snapping.
    for (const Row& row : {Row{0.037f, 0.025f}, Row{0.038f, 0.05f}, Row{0.0124f, 0.0f}, Row{0.0125f, 0.025f}}) {
        m_pTool->SetStampSize(row.fSize);
        EXPECT_NEAR(m_pTool->GetStampSize(), row.fSnapped, 1e-6f) << row.fSize;
    }

    // A size that snapped to 0 shows nothing.
    m_pTool->SetStampSize(0.01f);
    ASSERT_EQ(m_pTool->GetStampSize(), 0.0f);
    ASSERT_TRUE(m_pTool->PlaceStampAtPoint(Vector3f(0.0f, 0.0f, 80.0f)));
    m_pTool->BeginStampDrag();
    m_pTool->SetStampDragValue(0.01f);
    m_pTool->PreRenderUpdate();
    EXPECT_FALSE(m_pTool->IsStampValid());
    // The set of replaced triangles is a null pointer while no stamp is valid, so callers have to
    // test it before use.
    EXPECT_EQ(m_pTool->GetReplacedTriangles(), nullptr);
    EXPECT_FALSE(m_pTool->EndStampDrag(true));
}

TEST_F(StampRig, ARegionAroundAHoleIsRefusedAndLeavesTheMeshAlone)
{
    auto pObject = SphereObject(1.0f);
    xgm::VFTriangleMesh& mesh = *pObject->GetSurface()->GetMesh();
    // A hole: the triangles around the vertex nearest the top.
    unsigned vTop = 0;
    // Below the lowest z of the unit sphere, so the first vertex visited already replaces it.
    float fBest = -2.0f;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        Vector3f p;
        mesh.GetVertex(*it, p);
        if (p.Z() > fBest) {
            fBest = p.Z();
            vTop = *it;
        }
    }
    std::vector<unsigned> vFan;
    // The triangles are gathered in a list first, so that the mesh is not changed while it is
    // being walked.
    mesh.GetVertexTriangles(vTop, vFan, false);
    for (unsigned t : vFan) {
        mesh.RemoveTriangle(t);
    }
    ASSERT_NE(Start(pObject), nullptr);
    const std::vector<unsigned char> vBefore = Record();
    // Has to exist before the stamp is tried, or the message would be printed without being
    // caught.
    xgm::DebugOutputCapture capture;
    // A region of size 0.3 beside the top encloses the hole. It then has two border loops, the
    // outer one and that of the hole, where the map has one.
    EXPECT_FALSE(StampAt(Vector3f(0.05f, 0.0f, 2.0f), 0.3f));
    // The text is matched word for word, so a change to the message in ValidateStamp has to be
    // made here as well.
    EXPECT_NE(capture.Text().find("[StampTool::ValidateStamp] found 1 mapped loops, 1 loops on base, 2 loops on fill. "
                                  "Cannot continue"),
              std::string::npos)
        << capture.Text();
    EXPECT_EQ(Record(), vBefore);
}

TEST_F(StampRig, UndoRestoresTheRemovedTrianglesOfEveryUVLayer)
{
    auto pObject = SphereObject(1.0f);
    xgm::GSurface& surface = *pObject->GetSurface();
    const xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    // Two layers with other seams: one UV vertex per mesh vertex in layer 0,
    // one per triangle corner in layer 1.
    for (unsigned k = 0; k < 2; ++k) {
        xgm::UVLayerMesh& layer = *surface.GetUVLayer(k, true);
        // Starts empty for each layer. It leads from a mesh vertex to the UV vertex made for it,
        // so layer 0 reuses that one in each further triangle around the vertex.
        std::map<unsigned, unsigned> mShared;
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            unsigned t[3], w[3];
            mesh.GetTriangle(*it, t);
            for (int c = 0; c < 3; ++c) {
                Vector3f p;
                mesh.GetVertex(t[c], p);
                // Layer 1 is shifted by 1 in u, so the two layers never hold the same coordinates
                // and cannot be mistaken for each other in the records.
                const Vector3f uv(p.X() + static_cast<float>(k), p.Y(), 0.0f);
                if (k == 0) {
                    auto found = mShared.find(t[c]);
                    w[c] = found != mShared.end() ? found->second : (mShared[t[c]] = layer.AppendVertex(uv));
                } else {
                    // The corners are moved by 0, 0.01 and 0.02, each with a vertex of its own.
                    // Neighbouring triangles therefore share nothing in this layer, and each edge
                    // is a seam.
                    w[c] = layer.AppendVertex(uv + Vector3f(0.01f * static_cast<float>(c), 0.0f, 0.0f));
                }
            }
            // The UV triangle goes in under the ID of its mesh triangle, so the same number names
            // both.
            ASSERT_TRUE(layer.InsertTriangleAllowingTwins(*it, w[0], w[1], w[2]));
        }
    }
    ASSERT_NE(Start(pObject), nullptr);
    const std::vector<unsigned char> vMesh = Record();
    const std::vector<unsigned char> vLayer0 = fc::test::MeshRecord(*surface.GetUVLayer(0, false));
    const std::vector<unsigned char> vLayer1 = fc::test::MeshRecord(*surface.GetUVLayer(1, false));
    const unsigned nLayer1Triangles = surface.GetUVLayer(1, false)->GetTriangleCount();

    ASSERT_TRUE(StampAt(Vector3f(0.3f, 0.2f, 2.0f), 0.2f));
    // The mesh itself gains 2 triangles. Fewer here shows that layer 1 did not get all the new
    // ones, so the undo must restore its old triangles and not merely take new ones away.
    EXPECT_LT(surface.GetUVLayer(1, false)->GetTriangleCount(), nLayer1Triangles + 2);
    m_pHistory->Undo(false);
    EXPECT_EQ(Record(), vMesh);
    EXPECT_EQ(fc::test::MeshRecord(*surface.GetUVLayer(0, false)), vLayer0);
    EXPECT_EQ(fc::test::MeshRecord(*surface.GetUVLayer(1, false)), vLayer1) << "layer 1 gets its triangles back too";
}

TEST_F(StampRig, WithoutAUVSpaceEditTheToolDoesNotStart)
{
    m_pSettings->SetStampEdit(std::make_shared<PlainEdit>());
    // Checks what the test rests on: the edit now in the settings does not pass as a UV-space
    // edit.
    ASSERT_EQ(std::dynamic_pointer_cast<xgm::LocalMeshEditUV>(m_pSettings->GetStampEdit()), nullptr);
    auto pObject = SphereObject(1.0f);
    const std::vector<unsigned char> vBefore = fc::test::MeshRecord(*pObject);
    EXPECT_EQ(Start(pObject), nullptr);
    EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
    EXPECT_EQ(fc::test::MeshRecord(*pObject), vBefore);
}

TEST_F(StampRig, TurningAtAnUnchangedSizeKeepsThePreviewUntilTheSizeChanges)
{
    ASSERT_NE(Start(SphereObject(1.0f)), nullptr);
    ASSERT_TRUE(m_pTool->PlaceStampAtPoint(Vector3f(0.0f, 0.0f, 2.0f)));
    m_pTool->BeginStampDrag();
    m_pTool->SetStampDragValue(0.2f);
    m_pTool->PreRenderUpdate();
    ASSERT_TRUE(m_pTool->IsStampValid());
    // The map coordinates of one vertex of the mesh, as the preview holds them.
    const xgm::LocalEditROI& roi = m_pTool->GetStampPreviewList().at(0);
    unsigned vBase = xgm::IMesh::InvalidID;
    for (const auto& entry : roi.mSourceToRegion) {
        // A vertex close to the map's origin has hardly any direction, and its angle could not be
        // measured well. A quarter of the stamp size is far enough out.
        if (roi.RegionMesh.GetVertexAux(entry.second).Length() > 0.05f) {
            // The mesh's own vertex ID is kept, not the region's: the region may be rebuilt with
            // other numbers, while the base mesh does not change during the preview.
            vBase = entry.first;
            break;
        }
    }
    ASSERT_NE(vBase, xgm::IMesh::InvalidID);
    auto previewUV = [this, vBase] {
        // The list is fetched anew on each call, since a reference taken before PreRenderUpdate
        // may no longer hold afterwards.
        const xgm::LocalEditROI& current = m_pTool->GetStampPreviewList().at(0);
        return current.RegionMesh.GetVertexAux(current.mSourceToRegion.at(vBase));
    };
    const Vector2f vStraight = previewUV();
    m_pTool->RotateStamp(1.0f);
    // The same size as before: setting it again does not count as a change.
    m_pTool->SetStampDragValue(0.2f);
    m_pTool->PreRenderUpdate();
    EXPECT_TRUE(m_pTool->IsStampValid());
    EXPECT_EQ(previewUV(), vStraight) << "the turn alone does not redo the map";
    m_pTool->SetStampDragValue(0.21f);
    m_pTool->PreRenderUpdate();
    const Vector2f vTurned = previewUV();
    // Cross product and dot product give the signed angle between the two vectors. Both grow alike
    // with the lengths, so the step from size 0.2 to 0.21 does not disturb it.
    const float fTurn = std::atan2(vStraight.X() * vTurned.Y() - vStraight.Y() * vTurned.X(), vStraight.Dot(vTurned));
    // The sign depends on which way round the map runs, so just the amount of 1 radian is
    // compared.
    EXPECT_NEAR(std::fabs(fTurn), 1.0f, 0.05f) << "the next size change maps the turned frame";
    m_pTool->EndStampDrag(false);
}

// ---- the tool UI -------------------------------------------------------------------------------

class StampUIRig : public StampRig
{
protected:
    void SetUp() override
    {
        StampRig::SetUp();
        // The tool exists only once Start has run, so this has to come before BindToTool.
        ASSERT_NE(Start(SphereObject(1.0f)), nullptr);
        m_pUI = std::make_shared<fc::StampToolUI>();
        m_pUI->BindToTool(m_pTool, m_pManager);
    }
    void TearDown() override
    {
        // The UI lets go of the tool and the manager while the base rig still keeps them; after
        // the base TearDown it would be too late.
        m_pUI->Shutdown();
        StampRig::TearDown();
    }

    fc::MouseEvent LeftAt(const Vector2f& vPixel) const
    {
        fc::MouseEvent event(vPixel.X(), vPixel.Y());
        event.bLeft = true;
        // The UI gets the pixel and the ray through it together, and a pixel for which the camera
        // gives no ray is marked in the event.
        event.bRayValid = m_pCamera->GetPixelRay(vPixel.X(), vPixel.Y(), event.vRayOrigin, event.vRayDirection, false);
        return event;
    }

    std::shared_ptr<fc::StampToolUI> m_pUI;
};

TEST_F(StampUIRig, APressOnAPivotPlacesTheStampAtThePivot)
{
    // The pivot sits on the unit sphere: 0.3 squared plus 0.2 squared is 0.13, which leaves z =
    // 0.933.
    const Vector3f vPivot(0.3f, 0.2f, std::sqrt(1.0f - 0.13f));
    auto pPivot = std::make_shared<fc::PivotSO>();
    pPivot->SetRadius(0.1f);
    pPivot->SetFrame(xgm::Frame3f(vPivot));
    m_pScene->AddSceneObject(pPivot, false);

    // Off the pivot's centre but on its ball.
    const Vector2f vPress = PixelOf(vPivot) + Vector2f(6.0f, -4.0f);
    ASSERT_EQ(m_pUI->OnMouseDown(LeftAt(vPress)).nCode, fc::InteractionResult::Capture);
    EXPECT_TRUE(m_pTool->IsStampDragActive());
    // The press is about 7 pixels off the centre, so a tool that took the cursor's own point would
    // miss the bound.
    EXPECT_LT((m_pTool->GetHitFrame().GetOrigin() - vPivot).Length(), 0.01f);
    // Press and release at the same pixel make a drag of 0 pixels. The release is still handled
    // and ends the drag, though no stamp comes of it.
    EXPECT_EQ(m_pUI->OnMouseUp(LeftAt(vPress)).nCode, fc::InteractionResult::Handled);
    EXPECT_FALSE(m_pTool->IsStampDragActive());

    // Beside the pivot the cursor's own point.
    const Vector2f vElsewhere = PixelOf(Vector3f(-0.3f, -0.2f, 0.0f));
    ASSERT_EQ(m_pUI->OnMouseDown(LeftAt(vElsewhere)).nCode, fc::InteractionResult::Capture);
    // The tolerance leaves room for the flat triangles, which lie slightly inside the true sphere.
    EXPECT_LT((m_pTool->GetHitFrame().GetOrigin() - Vector3f(-0.3f, -0.2f, std::sqrt(0.87f))).Length(), 0.02f);
    m_pUI->OnMouseUp(LeftAt(vElsewhere));
}

TEST_F(StampUIRig, APressBesideTheSurfaceIsNotHandledNorIsItsRelease)
{
    EXPECT_EQ(m_pUI->OnMouseDown(LeftAt(Vector2f(3.0f, 3.0f))).nCode, fc::InteractionResult::NotHandled);
    // The press was not captured, so there is no drag for this release to end.
    EXPECT_EQ(m_pUI->OnMouseUp(LeftAt(Vector2f(3.0f, 3.0f))).nCode, fc::InteractionResult::NotHandled);
    fc::MouseEvent right = LeftAt(Vector2f(200.0f, 200.0f));
    right.bLeft = false;
    right.bRight = true;
    EXPECT_EQ(m_pUI->OnMouseDown(right).nCode, fc::InteractionResult::NotHandled);
}

TEST_F(StampUIRig, TheWheelSizesWithOrWithoutCtrlAndOtherKeysPassOn)
{
    m_pTool->SetStampSize(0.1f);
    struct Row
    {
        float fAmount;
        bool bCtrl;
        float fFactor;
    };
    // The factors are 1.1 and 1 / 1.1, so the four rows lead from 0.1 over 0.11 and 0.121 back to
    // 0.1. The size carries over from row to row, which is why fBefore is read in each.
    for (const Row& row : {Row{1.0f, false, 1.1f}, Row{1.0f, true, 1.1f}, Row{-1.0f, false, 0.9090909f},
                           Row{-1.0f, true, 0.9090909f}}) {
        const float fBefore = m_pTool->GetStampSize();
        fc::SlideEvent wheel(row.fAmount);
        wheel.bCtrl = row.bCtrl;
        EXPECT_EQ(m_pUI->OnMouseWheel(wheel).nCode, fc::InteractionResult::Handled);
        EXPECT_FLOAT_EQ(m_pTool->GetStampSize(), fBefore * row.fFactor);
    }
    EXPECT_EQ(m_pUI->OnKeyEvent(fc::KeyEvent('q')).nCode, fc::InteractionResult::NotHandled);
    EXPECT_EQ(m_pUI->OnKeyEvent(fc::KeyEvent('a')).nCode, fc::InteractionResult::NotHandled);

    // "]" and "[" at the limits (mesh size 2: [2e-5, 0.4]) stay there.
    m_pTool->SetStampSize(0.4f);
    EXPECT_EQ(m_pUI->OnKeyEvent(fc::KeyEvent(']')).nCode, fc::InteractionResult::Handled);
    EXPECT_FLOAT_EQ(m_pTool->GetStampSize(), 0.4f);
    // Without snapping a size of 0 is raised to the lower limit, so this sets 2e-5.
    m_pTool->SetStampSize(0.0f);
    EXPECT_EQ(m_pUI->OnKeyEvent(fc::KeyEvent('[')).nCode, fc::InteractionResult::Handled);
    EXPECT_FLOAT_EQ(m_pTool->GetStampSize(), 2e-5f);
}

TEST_F(StampUIRig, TheSizeGizmoShowsOnlyAValidatedStampAndItsRequestsChangeNothing)
{
    const std::shared_ptr<fc::StampToolUI_DimensionSource> pSource = m_pUI->GetDimensionSource();
    ASSERT_NE(pSource, nullptr);
    ASSERT_NE(m_pUI->GetDimensionWidget(), nullptr);
    EXPECT_FALSE(pSource->IsVisible());
    ASSERT_TRUE(m_pTool->PlaceStampAtPoint(Vector3f(0.0f, 0.0f, 2.0f)));
    m_pTool->BeginStampDrag();
    m_pTool->SetStampDragValue(0.15f);
    EXPECT_FALSE(pSource->IsVisible()) << "sized, not yet validated";
    m_pTool->PreRenderUpdate();
    EXPECT_TRUE(pSource->IsVisible());
    // The size is stored in single precision and handed out wider, hence the cast back before the
    // comparison.
    EXPECT_FLOAT_EQ(static_cast<float>(pSource->GetDimension()), 0.15f);

    xgm::DebugOutputCapture capture;
    // A copy, so it still holds the old frame when it is compared after the requests.
    const xgm::Frame3f frame = m_pTool->GetStampFrame();
    pSource->SetDimension(0.3);
    pSource->SetFrame(xgm::Frame3f(Vector3f(5.0f, 5.0f, 5.0f)));
    EXPECT_FLOAT_EQ(m_pTool->GetStampSize(), 0.15f);
    EXPECT_EQ(m_pTool->GetStampFrame().GetOrigin(), frame.GetOrigin());
    EXPECT_TRUE(m_pTool->IsStampValid());
    // The refused requests leave their trace in the debug output, not in the tool.
    EXPECT_NE(capture.Text().find("false"), std::string::npos);

    m_pTool->SetStampDragValue(0.12f);
    // No PreRenderUpdate comes in between: the source follows the size at once.
    EXPECT_FLOAT_EQ(static_cast<float>(pSource->GetDimension()), 0.12f) << "the change signal renews the copy";
    m_pTool->EndStampDrag(false);
    EXPECT_FALSE(pSource->IsVisible());
}

// ---- the renderer ------------------------------------------------------------------------------

class StampRendererRig : public StampRig
{
protected:
    // The colours of the triangles the pass drew, and their count.
    static std::vector<std::array<float, 4>> TriangleColours(const xgm::GLRecorder& rec)
    {
        std::vector<std::array<float, 4>> vColours;
        for (const xgm::GLRecorder::Batch& batch : rec.Batches()) {
            if (batch.eMode == GL_TRIANGLES) {
                for (const xgm::GLRecorder::Vertex& v : batch.vVertices) {
                    // One colour for each vertex, so a drawn triangle adds three entries. Lines
                    // and other primitives are left out by the test above.
                    vColours.push_back(v.color);
                }
            }
        }
        return vColours;
    }
};

TEST_F(StampRendererRig, TheValidPreviewTakesThePlaceOfTheTrianglesItReplaces)
{
    ASSERT_NE(Start(SphereObject(1.0f)), nullptr);
    fc::Renderer renderer(m_pCamera);
    fc::StampToolRenderer renderer3D(m_pTool, nullptr);
    const unsigned nTriangles = m_pObject->GetSurface()->GetMesh()->GetTriangleCount();
    auto drawnIn3D = [&] {
        // A new recorder for each call, so the counts of two passes do not add up. The GL calls go
        // to it as long as the scoped object lives.
        xgm::GLRecorder rec;
        xgm::ScopedGLApi use(rec);
        renderer3D.Render(&renderer);
        return rec.CountVertices(GL_TRIANGLES) / 3;
    };
    EXPECT_EQ(drawnIn3D(), nTriangles);

    ASSERT_TRUE(m_pTool->PlaceStampAtPoint(Vector3f(0.0f, 0.0f, 2.0f)));
    m_pTool->BeginStampDrag();
    m_pTool->SetStampDragValue(0.2f);
    m_pTool->OnCameraChanged();
    m_pTool->PreRenderUpdate();
    ASSERT_TRUE(m_pTool->IsStampValid() && m_pTool->IsEditValid());
    // Read while the stamp is valid, for the set is there no longer without one.
    const size_t nReplaced = m_pTool->GetReplacedTriangles()->CountSet();
    ASSERT_GT(nReplaced, 0u);
    // The 3D pass leaves out the triangles to be replaced; the overlay pass below draws the
    // preview in the gap. Were they drawn in both, the old surface would show along with the new
    // one.
    EXPECT_EQ(drawnIn3D(), nTriangles - nReplaced);

    xgm::GLRecorder rec;
    {
        xgm::ScopedGLApi use(rec);
        renderer3D.RenderOverlay(&renderer);
    }
    EXPECT_TRUE(rec.IsBalanced());
    const std::vector<std::array<float, 4>> vColours = TriangleColours(rec);
    // Three colours for each triangle of the preview: the overlay draws the whole region once and
    // no other triangles.
    ASSERT_EQ(vColours.size(), 3u * m_pTool->GetStampPreviewList()[0].RegionMesh.GetTriangleCount());
    for (const auto& c : vColours) {
        EXPECT_NEAR(c[0], 0.9f, 1e-6f);
        EXPECT_NEAR(c[3], 0.9f, 1e-6f);
    }
    m_pTool->EndStampDrag(false);
}

TEST_F(StampRendererRig, AFailedEditShowsItsPreviewInTheErrorColour)
{
    // With true this edit fails, while the stamp's map still succeeds. That is how a preview can
    // exist without a valid edit.
    m_pSettings->SetStampEdit(std::make_shared<CentreSplitEdit>(true));
    ASSERT_NE(Start(SphereObject(1.0f)), nullptr);
    fc::Renderer renderer(m_pCamera);
    fc::StampToolRenderer renderer3D(m_pTool, nullptr);
    ASSERT_TRUE(m_pTool->PlaceStampAtPoint(Vector3f(0.0f, 0.0f, 2.0f)));
    m_pTool->BeginStampDrag();
    m_pTool->SetStampDragValue(0.2f);
    m_pTool->PreRenderUpdate();
    ASSERT_FALSE(m_pTool->IsEditValid());
    xgm::GLRecorder rec;
    {
        xgm::ScopedGLApi use(rec);
        renderer3D.RenderOverlay(&renderer);
    }
    const std::vector<std::array<float, 4>> vColours = TriangleColours(rec);
    // Without this check the loop below would pass even if nothing had been drawn.
    ASSERT_FALSE(vColours.empty());
    for (const auto& c : vColours) {
        EXPECT_NEAR(c[0], 0.8f, 1e-6f);
        EXPECT_NEAR(c[1], 0.4f, 1e-6f);
        EXPECT_NEAR(c[3], 1.0f, 1e-6f);
    }
    EXPECT_FALSE(m_pTool->EndStampDrag(true)) << "nothing is applied";
}

}  // namespace
