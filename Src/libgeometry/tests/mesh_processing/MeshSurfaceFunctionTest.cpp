// Mesh surface functions on a unit quad of two triangles: vertex values at the
// vertices, the barycentric mix inside, the nearest point's value off the
// surface, a second mesh's vertices, and material texels (column and row
// limits, images of one to four channels read within their bytes, defaults).

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "image/Image.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/core/VertexColorFunction.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh_processing/MeshSurfaceFunction.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshOctree.h"

namespace {

using V3 = Wm4::Vector3f;
using V4 = Wm4::Vector4f;

// The corner values differ in colour and partly in alpha, so a mix made with swapped vertices or
// the wrong triangle shows up in the result.
const V4 kColors[4] = {V4(1, 0, 0, 1), V4(0, 1, 0, 1), V4(0, 0, 1, 0.5f), V4(0.2f, 0.4f, 0.6f, 0.8f)};

// Unit square in z = 0: triangle 0 = (0, 1, 2) below the diagonal y = x,
// triangle 1 = (0, 2, 3) above it; vertex i has colour kColors[i].
void MakeQuad(xgm::VFTriangleMesh& mesh)
{
    // The triangles below name vertices 0 to 3 directly, so the mesh passed in must be empty.
    const V3 corners[4] = {V3(0, 0, 0), V3(1, 0, 0), V3(1, 1, 0), V3(0, 1, 0)};
    for (int i = 0; i < 4; ++i) {
        const unsigned vID = mesh.AppendVertex(corners[i]);
        mesh.SetVertexColor(vID, kColors[i]);
    }
    mesh.AppendTriangle(0, 1, 2);
    mesh.AppendTriangle(0, 2, 3);
}

// The expected mix at (x, y) of the square for per-vertex values v.
V4 QuadMix(float x, float y, const V4 v[4])
{
    float b[4] = {0, 0, 0, 0};
    // On the diagonal both branches agree, since b[1] and b[3] are then 0. Below it, (0.7, 0.2)
    // gives weights 0.3, 0.5 and 0.2 for vertices 0, 1 and 2, so kColors mix to (0.3, 0.5, 0.2,
    // 0.9). Above it, (0.25, 0.6) gives 0.4, 0.25 and 0.35 for vertices 0, 2 and 3.
    if (y <= x) {
        b[0] = 1 - x;
        b[1] = x - y;
        b[2] = y;
    } else {
        b[0] = 1 - y;
        b[2] = x;
        b[3] = y - x;
    }
    V4 r;
    for (int k = 0; k < 4; ++k) {
        r[k] = b[0] * v[0][k] + b[1] * v[1][k] + b[2] * v[2][k] + b[3] * v[3][k];
    }
    return r;
}

void ExpectNear(const V4& a, const V4& b, float fTol = 1e-5f)
{
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(a[k], b[k], fTol) << "component " << k;
    }
}

struct QuadFixture : public ::testing::Test
{
    // The octree is given the mesh while it is still empty, and the quad is added afterwards; the
    // triangles are taken up only when a query builds the tree. The mesh must stay declared before
    // the octree, which points to it.
    QuadFixture() : octree(&mesh) { MakeQuad(mesh); }
    xgm::VFTriangleMesh mesh;
    xgm::IMeshOctree octree;
};

using MeshSurfaceFunctionTest = QuadFixture;

struct PointCase
{
    V3 point;
    float x, y;  // where its nearest surface point is
};

TEST_F(MeshSurfaceFunctionTest, VertexColoursAtVerticesMixedInsideAndAtTheNearestPointOffTheSurface)
{
    xgm::VertexColorFunction colours(&mesh);
    xgm::MeshVtxInterpSurfaceFunction f;
    f.SetMesh(&mesh, &octree);
    // The function lives on the stack, so ownership is refused with false; an owner would delete
    // it.
    f.SetVertexFunction(&colours, false);
    // The last three cases lie beyond the square and must be clamped to its border: (1.5, 0.5)
    // goes to (1, 0.5) on the right edge, an equal mix of vertices 1 and 2. (0.5, 0.5) lies on the
    // shared diagonal, where either triangle may be found as nearest and both give the same value.
    const PointCase cases[] = {
        {V3(0, 0, 0), 0, 0},          {V3(1, 0, 0), 1, 0},           {V3(1, 1, 0), 1, 1},
        {V3(0, 1, 0), 0, 1},          {V3(0.7f, 0.2f, 0), 0.7f, 0.2f}, {V3(0.25f, 0.6f, 0), 0.25f, 0.6f},
        {V3(0.5f, 0.5f, 0), 0.5f, 0.5f}, {V3(0.3f, 0.1f, 2.0f), 0.3f, 0.1f}, {V3(0.4f, 0.9f, -1.0f), 0.4f, 0.9f},
        {V3(1.5f, 0.5f, 0), 1, 0.5f}, {V3(-1, -1, 1), 0, 0},         {V3(0.5f, 3.0f, 0), 0.5f, 1},
    };
    xgm::DebugOutputCapture capture;
    for (const PointCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.point[0] << " " << c.point[1] << " " << c.point[2]);
        ExpectNear(f.Evaluate(c.point, V3(0, 0, 1)), QuadMix(c.x, c.y, kColors));
    }
    // Queries on edges, on corners and off the surface are ordinary input and must not print any
    // report.
    EXPECT_EQ(capture.Text(), "");
}

TEST_F(MeshSurfaceFunctionTest, ThePlainFunctionIsItsConstant)
{
    xgm::MeshSurfaceFunction f;
    f.SetMesh(&mesh, &octree);
    for (const V3& p : {V3(0, 0, 0), V3(0.3f, 0.7f, 5), V3(-4, 2, 1)}) {
        // The value does not depend on the point, on the surface or off it, and is compared
        // exactly.
        EXPECT_EQ(f.Evaluate(p, V3(0, 0, 1)), V4(0.3f, 0.6f, 0.9f, 1.0f));
    }
}

TEST(MeshSurfaceFunctionEmptyTest, AMeshWithoutTrianglesGivesZeroAndAReport)
{
    xgm::VFTriangleMesh mesh;
    // A lone vertex gives the mesh a position but no triangle to be nearest to, so the result is
    // zero and not the constant of the plain function.
    mesh.AppendVertex(V3(0, 0, 0));
    xgm::IMeshOctree octree(&mesh);
    xgm::MeshSurfaceFunction f;
    f.SetMesh(&mesh, &octree);
    xgm::DebugOutputCapture capture;
    EXPECT_EQ(f.Evaluate(V3(0, 0, 0), V3(0, 0, 1)), V4(0, 0, 0, 0));
    EXPECT_NE(capture.Text().find("lgASSERT FAILED"), std::string::npos);
}

TEST_F(MeshSurfaceFunctionTest, ANonFiniteValueIsReportedAndReturned)
{
    // Only the first component is NaN, so the other three still have known values in the report
    // checked below. The mesh pointer can be null because Evaluate never uses it.
    class NaNColours : public xgm::IVertexFunction4<float>
    {
    public:
        NaNColours() : IVertexFunction4<float>(nullptr) {}
        V4 Evaluate(unsigned) const override { return V4(NAN, 0, 0, 1); }
    } nanColours;
    xgm::MeshVtxInterpSurfaceFunction f;
    f.SetMesh(&mesh, &octree);
    f.SetVertexFunction(&nanColours, false);
    xgm::DebugOutputCapture capture;
    EXPECT_TRUE(std::isnan(f.Evaluate(V3(0.5f, 0.2f, 0), V3(0, 0, 1))[0]));
    const std::string sText = capture.Text();
    // rfind with position 0 matches only at the very start, so the value line must come before the
    // assertion text.
    EXPECT_EQ(sText.rfind("vResult is ", 0), 0u) << sText;
    // The search starts after the first component, because the way NaN is printed differs between
    // platforms. The fourth component is 1 at every vertex, and the weights 0.5, 0.3 and 0.2 sum
    // to 1.
    EXPECT_NE(sText.find(" 0.000000 0.000000 1.000000 - bary "), std::string::npos) << sText;
    EXPECT_NE(sText.find(" - pt 0.500000 0.200000 0.000000\n"), std::string::npos) << sText;
    EXPECT_NE(capture.Text().find("lgASSERT FAILED"), std::string::npos);
}

// Counts its destructions.
class CountedColours : public xgm::VertexColorFunction
{
public:
    // The counter belongs to the caller and must outlive this object, since the destructor writes
    // to it.
    CountedColours(const xgm::VFTriangleMesh* pMesh, int* pCount) : VertexColorFunction(pMesh), m_pCount(pCount) {}
    ~CountedColours() override { ++*m_pCount; }

private:
    int* m_pCount;
};

TEST_F(MeshSurfaceFunctionTest, TheVertexFunctionIsDeletedOnlyWhenOwned)
{
    for (bool bOwns : {false, true}) {
        int nDeleted = 0;
        auto* pColours = new CountedColours(&mesh, &nDeleted);
        {
            xgm::MeshVtxInterpSurfaceFunction f;
            f.SetVertexFunction(pColours, bOwns);
        }
        EXPECT_EQ(nDeleted, bOwns ? 1 : 0);
        if (!bOwns) {
            delete pColours;
        }
    }
}

TEST_F(MeshSurfaceFunctionTest, AnAlternateMeshGivesItsVertexValuesUnderTheSameTriangleIDs)
{
    // The alternate mesh has two spare vertices first and its own colours.
    xgm::VFTriangleMesh alt;
    const V4 altColors[4] = {V4(0, 0, 0, 1), V4(1, 1, 1, 1), V4(0.5f, 0, 0.5f, 0), V4(0, 0.25f, 0, 0.75f)};
    alt.AppendVertex(V3(9, 9, 9));
    alt.AppendVertex(V3(8, 8, 8));
    // The positions are deliberately unlike the quad's: the weights must come from the main mesh,
    // and the alternate mesh supplies only vertex IDs and values.
    for (int i = 0; i < 4; ++i) {
        alt.SetVertexColor(alt.AppendVertex(V3(static_cast<float>(i), 5, 5)), altColors[i]);
    }
    // Quad vertex i corresponds to vertex i + 2 here, while the triangle IDs agree. Using the main
    // mesh's vertex IDs on this mesh would read the spare vertices.
    alt.AppendTriangle(2, 3, 4);
    alt.AppendTriangle(2, 4, 5);
    xgm::VertexColorFunction colours(&alt);
    xgm::MeshAltVtxInterpSurfaceFunction f;
    f.SetMesh(&mesh, &octree);
    f.SetAltMesh(&alt, &colours);
    // The point lies over triangle 0 with weights 0.2, 0.5 and 0.3, so the expected mix of
    // altColors is (0.65, 0.5, 0.65, 0.7).
    ExpectNear(f.Evaluate(V3(0.8f, 0.3f, 1), V3(0, 0, 1)), QuadMix(0.8f, 0.3f, altColors));
    ExpectNear(f.Evaluate(V3(0.1f, 0.6f, 0), V3(0, 0, 1)), QuadMix(0.1f, 0.6f, altColors));

    // (0.1, 0.6) lies in triangle 1, which the main mesh still has. The lookup must notice that
    // its partner is gone, report it and return zero.
    alt.RemoveTriangle(1);
    xgm::DebugOutputCapture capture;
    EXPECT_EQ(f.Evaluate(V3(0.1f, 0.6f, 0), V3(0, 0, 1)), V4(0, 0, 0, 0));
    EXPECT_NE(capture.Text().find("m_pAltMesh->IsTriangle(tNearID)"), std::string::npos);
}

// ---- Material texels ----------------------------------------------------------------

// A UV layer that maps the quad onto UV (x + du, y + dv), triangles in the
// group of the given material.
struct MaterialFixture : public QuadFixture
{
    // Clearing first lets a test call this repeatedly; the vertices and triangles then count from
    // 0 again, which the fixed IDs below rely on. The triangle IDs must equal those of the quad,
    // because the triangle found there is looked up here.
    void MakeLayer(float du, float dv, int nMaterialID)
    {
        uvMesh.Clear(false);
        for (int i = 0; i < 4; ++i) {
            V3 p;
            mesh.GetVertex(static_cast<unsigned>(i), p);
            uvMesh.AppendVertex(V3(p[0] + du, p[1] + dv, 0));
        }
        uvMesh.AppendTriangle(0, 1, 2);
        uvMesh.AppendTriangle(0, 2, 3);
        uvMesh.SetTriangleGroup(0, static_cast<unsigned>(nMaterialID));
        uvMesh.SetTriangleGroup(1, static_cast<unsigned>(nMaterialID));
    }
    // A w x h image of the given channels whose byte k of pixel (x, y) is
    // 10 * (x + w * y) + k + 1.
    std::shared_ptr<xgm::Image> MakeImage(uint32_t w, uint32_t h, uint32_t nChannels)
    {
        auto pImage = std::make_shared<xgm::Image>(w, h, nChannels);
        for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < w; ++x) {
                for (uint32_t k = 0; k < nChannels; ++k) {
                    // The cast keeps the value modulo 256. It stays below that for the small
                    // images whose texels are checked by number, but wraps in the 16 x 16 image of
                    // the thread test, which only compares results with each other.
                    pImage->GetPixel(x, y)[k] = static_cast<unsigned char>(10 * (x + w * y) + k + 1);
                }
            }
        }
        return pImage;
    }
    // The float expected for a byte written by MakeImage. It does not repeat the wrap to 8 bits,
    // so it holds only while 10 * (x + w * y) + k + 1 is at most 255; the 4 x 4 image, for
    // example, ends at 154.
    static float Byte(uint32_t w, uint32_t x, uint32_t y, uint32_t k)
    {
        return static_cast<float>(10 * (x + w * y) + k + 1) / 255.0f;
    }

    xgm::UVLayerMesh uvMesh;
    xgm::MaterialSet materials;
};

using MeshMaterialSurfaceFunctionTest = MaterialFixture;

struct TexelCase
{
    V3 point;       // on the quad, so its UV is (x, y)
    uint32_t x, y;  // texel read
};

TEST_F(MeshMaterialSurfaceFunctionTest, ReadsTheTexelUnderTheUVWithoutWrapOrFlip)
{
    auto pMaterial = materials.CreateMaterial("paint");
    pMaterial->SetDiffuseMap(MakeImage(2, 2, 4));
    MakeLayer(0, 0, pMaterial->GetID());
    xgm::MeshMaterialSurfaceFunction f;
    f.SetMesh(&mesh, &octree);
    f.SetMaterials(&uvMesh, &materials);
    // The texel index is UV times size, cut down to an integer: 0.49 * 2 = 0.98 gives 0 and 0.51 *
    // 2 = 1.02 gives 1. A UV of 1 gives 2, which is held at the last index, 1, and does not wrap
    // to 0. The first two cases would swap rows if V were flipped.
    const TexelCase cases[] = {
        {V3(0.49f, 0.51f, 0), 0, 1}, {V3(0.51f, 0.49f, 0), 1, 0}, {V3(1, 0.25f, 0), 1, 0},
        {V3(0.25f, 1, 0), 0, 1},     {V3(1, 1, 0), 1, 1},         {V3(0, 0, 0), 0, 0},
    };
    for (const TexelCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.point[0] << " " << c.point[1]);
        const V4 v = f.Evaluate(c.point, V3(0, 0, 1));
        for (uint32_t k = 0; k < 4; ++k) {
            EXPECT_EQ(v[static_cast<int>(k)], Byte(2, c.x, c.y, k)) << k;
        }
    }
}

TEST_F(MeshMaterialSurfaceFunctionTest, UVsBelowZeroReadTheFirstColumnAndRow)
{
    auto pMaterial = materials.CreateMaterial("paint");
    pMaterial->SetDiffuseMap(MakeImage(4, 4, 4));
    // Shifts U by -0.75 and V by -2, so all of V and most of U are negative. The two points tell
    // clamping from wrapping: wrapped, U = -0.65 would become 0.35 and read column 1, and V = -1.5
    // would become 0.5 and read row 2.
    MakeLayer(-0.75f, -2.0f, pMaterial->GetID());
    xgm::MeshMaterialSurfaceFunction f;
    f.SetMesh(&mesh, &octree);
    f.SetMaterials(&uvMesh, &materials);
    // UV (-0.65, -1.9): column 0, row 0.
    EXPECT_EQ(f.Evaluate(V3(0.1f, 0.1f, 0), V3(0, 0, 1))[0], Byte(4, 0, 0, 0));
    // UV (0.15, -1.5): column 0, row 0.
    EXPECT_EQ(f.Evaluate(V3(0.9f, 0.5f, 0), V3(0, 0, 1))[0], Byte(4, 0, 0, 0));
}

struct ChannelCase
{
    uint32_t nChannels;
    // One channel is repeated into the three colours, and two channels are a grey followed by
    // alpha.
    int pByte[4];  // the image byte each component reads; -1 for an opaque 1
};

TEST_F(MeshMaterialSurfaceFunctionTest, ImagesOfOneToFourChannelsAreReadWithinTheirBytes)
{
    // The last texel is the end of the pixel buffer: a four-byte read there
    // overruns any image of fewer channels (the address sanitizer sees it).
    const ChannelCase cases[] = {
        {1, {0, 0, 0, -1}}, {2, {0, 0, 0, 1}}, {3, {0, 1, 2, -1}}, {4, {0, 1, 2, 3}},
    };
    for (const ChannelCase& c : cases) {
        SCOPED_TRACE(c.nChannels);
        xgm::MaterialSet set;
        auto pMaterial = set.CreateMaterial("paint");
        pMaterial->SetDiffuseMap(MakeImage(3, 2, c.nChannels));
        MakeLayer(0, 0, pMaterial->GetID());
        xgm::MeshMaterialSurfaceFunction f;
        f.SetMesh(&mesh, &octree);
        f.SetMaterials(&uvMesh, &set);
        // UV (1, 1) is held at column 2, row 1 of the 3 x 2 image, pixel 5, whose bytes start at
        // 51. With two channels the result is therefore 51, 51, 51 and 52, each divided by 255.
        const V4 v = f.Evaluate(V3(1, 1, 0), V3(0, 0, 1));
        for (int k = 0; k < 4; ++k) {
            const float fExpected = c.pByte[k] < 0 ? 1.0f : Byte(3, 2, 1, static_cast<uint32_t>(c.pByte[k]));
            EXPECT_EQ(v[k], fExpected) << k;
        }
    }
}

TEST_F(MeshMaterialSurfaceFunctionTest, NoImageNoMaterialOrNoUVTriangleGiveTheDefault)
{
    auto pBare = materials.CreateMaterial("bare");
    xgm::MeshMaterialSurfaceFunction f;
    f.SetMesh(&mesh, &octree);
    // The layer is still empty here and is filled afterwards by MakeLayer, so the function must
    // read it at evaluation time and not copy it now.
    f.SetMaterials(&uvMesh, &materials);
    EXPECT_EQ(f.GetDefaultValue(), V4(1, 1, 1, 1));

    MakeLayer(0, 0, pBare->GetID());
    EXPECT_EQ(f.Evaluate(V3(0.3f, 0.2f, 0), V3(0, 0, 1)), V4(1, 1, 1, 1));
    // No material in the set has this ID: only one was created, and the group is 7 past it.
    MakeLayer(0, 0, pBare->GetID() + 7);
    EXPECT_EQ(f.Evaluate(V3(0.3f, 0.2f, 0), V3(0, 0, 1)), V4(1, 1, 1, 1));
    // (0.3, 0.2) lies in triangle 0, so its UV triangle is now missing. The default is changed at
    // the same time, to show that the current one is returned.
    uvMesh.RemoveTriangle(0);
    f.SetDefaultValue(V4(0, 0.5f, 0, 1));
    EXPECT_EQ(f.Evaluate(V3(0.3f, 0.2f, 0), V3(0, 0, 1)), V4(0, 0.5f, 0, 1));
}

TEST_F(MeshMaterialSurfaceFunctionTest, EvaluationFromSeveralThreadsEqualsSerialCalls)
{
    auto pMaterial = materials.CreateMaterial("paint");
    pMaterial->SetDiffuseMap(MakeImage(16, 16, 4));
    MakeLayer(0, 0, pMaterial->GetID());
    xgm::MeshMaterialSurfaceFunction f;
    f.SetMesh(&mesh, &octree);
    f.SetMaterials(&uvMesh, &materials);

    // Barycentric coordinates over both triangles.
    struct Query
    {
        unsigned tID;
        V3 bary;
    };
    std::vector<Query> vQueries;
    for (int i = 0; i <= 20; ++i) {
        // Keeps i + j at 20 or less, so no weight is negative beyond rounding. That gives 231
        // points, including corners and edges, and 462 queries over the two triangles.
        for (int j = 0; i + j <= 20; ++j) {
            const V3 b(i / 20.0f, j / 20.0f, 1.0f - i / 20.0f - j / 20.0f);
            vQueries.push_back({0, b});
            vQueries.push_back({1, b});
        }
    }
    // Calls the triangle evaluation directly, without a nearest-point search. Position and nearest
    // point are passed as zero because the texel depends only on the triangle and the weights.
    auto Run = [&](const Query& q) {
        unsigned pTri[3];
        mesh.GetTriangle(q.tID, pTri);
        return f.EvaluateAtTriangle(V3(0, 0, 0), V3(0, 0, 1), V3(0, 0, 0), q.tID, pTri, q.bary);
    };
    // Points above the quad for the whole query, nearest triangle included
    // (the serial pass builds the octree first, as callers must).
    std::vector<V3> vPoints;
    for (int i = 0; i <= 12; ++i) {
        for (int j = 0; j <= 12; ++j) {
            vPoints.push_back(V3(i / 12.0f, j / 12.0f, 0.25f));
        }
    }
    // Both reference lists are complete before the first thread starts and are only read after
    // that, so they need no lock.
    std::vector<V4> vSerial, vSerialPoints;
    for (const Query& q : vQueries) {
        vSerial.push_back(Run(q));
    }
    for (const V3& p : vPoints) {
        vSerialPoints.push_back(f.Evaluate(p, V3(0, 0, 1)));
    }
    constexpr int kThreads = 4, kRounds = 50;
    std::atomic<int> nMismatches{0};
    std::vector<std::thread> vThreads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop variable changes while the threads run;
        // everything else is shared by reference and outlives them, since they are joined below.
        vThreads.emplace_back([&, t]() {
            for (int r = 0; r < kRounds; ++r) {
                // Each thread starts at a different index, so at a given moment the threads tend
                // to work on different triangles and texels. State shared between calls would then
                // give one thread another's result.
                for (size_t i = static_cast<size_t>(t); i < vQueries.size(); ++i) {
                    // Exact comparison is right here, since the same calculation on the same input
                    // must give the same bits.
                    if (Run(vQueries[i]) != vSerial[i]) {
                        ++nMismatches;
                    }
                }
                for (size_t i = static_cast<size_t>(t); i < vPoints.size(); ++i) {
                    if (f.Evaluate(vPoints[i], V3(0, 0, 1)) != vSerialPoints[i]) {
                        ++nMismatches;
                    }
                }
            }
        });
    }
    for (std::thread& thread : vThreads) {
        thread.join();
    }
    // Read after the joins, so the count is final. The threads only count and leave the check to
    // the main thread.
    EXPECT_EQ(nMismatches.load(), 0);
}

}  // namespace
