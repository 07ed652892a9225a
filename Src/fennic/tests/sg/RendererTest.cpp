// The OpenGL renderer against the GL recorder: colour modes, primitive sets,
// head lights, the 2-D overlay, shader choice and the override stack, style
// setters and the state counter, display-list caches, deferred draws, and that
// every draw leaves the attribute and matrix stacks as it found them.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RecordingGLTest.h"
#include "SceneGraph/Camera.h"
#include "core/Vertex3Buffer.h"
#include "geometry/GLDraw.h"
#include "geometry/GeometryBuffer.h"
#include "image/Image.h"
#include "sg/ShaderLibraryItem.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "platform/DebugOutput.h"
#include "base/BitSet.h"
#include "sg/IDrawable.h"
#include "sg/MeshDrawOptions.h"
#include "sg/Shader.h"
#include "sg/Renderer.h"
#include "sg/SimpleRenderCache.h"
#include "sys/Config.h"
#include "sys/SettingChangeSink.h"

namespace fc {
namespace {

using Wm4::Vector3f;
using Wm4::Vector4f;
using xgm::GLRecorder;

// Runs the fixed-function paths of Renderer without a GL context, against a recorder that takes
// the place of GL and keeps the calls, vertices, matrices and stack depths. A typical test clears
// the recorder, makes one draw and compares what was recorded with a table of cases. Expected
// vertex counts come from running the same drawing helpers on a second recorder, so they follow
// those helpers. Settings, built-in shaders and the change sink are shared beyond a test, so the
// tests that alter them save them first and put them back at the end.
std::unique_ptr<xgm::VFTriangleMesh> MakeTwoTriangles()
{
    auto pMesh = std::make_unique<xgm::VFTriangleMesh>();
    const unsigned a = pMesh->AppendVertex(Vector3f(0, 0, 0));
    const unsigned b = pMesh->AppendVertex(Vector3f(1, 0, 0));
    const unsigned c = pMesh->AppendVertex(Vector3f(1, 1, 0));
    const unsigned d = pMesh->AppendVertex(Vector3f(0, 1, 0));
    pMesh->AppendTriangle(a, b, c);
    pMesh->AppendTriangle(a, c, d);
    return pMesh;
}

class RendererTest : public test::RecordingGLTest
{
protected:
    RendererTest() : m_pCamera(std::make_shared<xgm::Camera>()), m_Renderer(m_pCamera)
    {
        // No GL context here: fixed-function drawing only.
        m_Renderer.SetShadersEnabled(false);
        // The height of 100 is the one the overlay test computes with.
        m_pCamera->SetViewport(0, 0, 200, 100);
    }

    // Declared before the renderer, because members are built in this order and the renderer's
    // constructor takes the camera.
    std::shared_ptr<xgm::Camera> m_pCamera;
    Renderer m_Renderer;
};

// ---- Colour modes -----------------------------------------------------------------------

TEST_F(RendererTest, ColorModesDrawInTheirColourAndRestoreTheMode)
{
    struct Case
    {
        int nMode;
        std::array<float, 4> color;
    };
    const Case cases[] = {
        {0, {0.1f, 0.2f, 0.3f, 1.0f}},    // main colour
        {1, {0.95f, 0.45f, 0.0f, 1.0f}},  // selection
        {2, {0.95f, 0.45f, 0.0f, 1.0f}},  // selection
        {3, {0.8f, 0.4f, 0.4f, 1.0f}},    // error
        {7, {0.1f, 0.2f, 0.3f, 1.0f}},    // unknown: main colour
        {-1, {0.1f, 0.2f, 0.3f, 1.0f}},
    };
    const auto pMesh = MakeTwoTriangles();
    m_Renderer.m_MainColor = Vector4f(0.1f, 0.2f, 0.3f, 1.0f);
    m_Renderer.m_bNoVertexColors = true;
    // Group colours would paint over the mode's colour.
    Config* pConfig = Config::GetInstance();
    // The configuration is shared by the whole program, so the old value is kept and written back
    // at the end of the test.
    const uint32_t nColorSetting = pConfig->GetMeshColorMode();
    pConfig->SetMeshColorMode(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nMode);
        for (bool bSurface : {false, true}) {
            m_Rec.Clear();
            // A value that no case uses, so the check after the draw can tell a restored mode from
            // one that was left as the draw set it.
            m_Renderer.m_nColorMode = 5;
            if (bSurface) {
                const xgm::GSurface surface(pMesh.get(), nullptr, false);
                m_Renderer.DrawMeshWithWireframeInColorMode(&surface, c.nMode, nullptr, true);
            } else {
                m_Renderer.DrawMeshInColorMode(pMesh.get(), c.nMode, nullptr, true);
            }
            const std::vector<GLRecorder::Vertex> vVertices = m_Rec.VerticesOf(GL_TRIANGLES);
            // Two triangles of three vertices each: the recorder sees the mesh exactly once.
            ASSERT_EQ(vVertices.size(), 6u);
            for (const GLRecorder::Vertex& v : vVertices) {
                for (int i = 0; i < 4; ++i) {
                    EXPECT_FLOAT_EQ(v.color[i], c.color[i]);
                }
            }
            EXPECT_EQ(m_Renderer.m_nColorMode, 5);
            EXPECT_TRUE(m_Rec.IsBalanced());
        }
    }
    pConfig->SetMeshColorMode(nColorSetting);
}

TEST_F(RendererTest, TriangleFilterPassesTheSetOrItsComplement)
{
    const auto pMesh = MakeTwoTriangles();
    xgm::BitSet filter(2);
    // Of the two triangles, number 1 is in the set and number 0 is not, so each of the two draws
    // sends one triangle and together they cover the mesh.
    filter.Set(1, true);
    m_Renderer.DrawMeshInColorMode(pMesh.get(), 0, &filter, false);
    const size_t nIn = m_Rec.CountPrimitives(GL_TRIANGLES);
    m_Rec.Clear();
    m_Renderer.DrawMeshInColorMode(pMesh.get(), 0, &filter, true);
    const size_t nOut = m_Rec.CountPrimitives(GL_TRIANGLES);
    EXPECT_EQ(nIn + nOut, 2u);
    EXPECT_EQ(nIn, 1u);
}

// ---- Primitive sets -----------------------------------------------------------------------

// Vertices one sphere of that many segments sends.
size_t SphereVertices(int nSegments)
{
    // The calls go to a recorder of its own for the length of this function, so counting does not
    // disturb m_Rec. It is declared first so that it outlives the redirection to it.
    GLRecorder rec;
    xgm::ScopedGLApi use(rec);
    xgm::DrawSphere(1.0f, nSegments, nSegments);
    return rec.CountVertices();
}

size_t CylinderVertices(int nSegments)
{
    GLRecorder rec;
    xgm::ScopedGLApi use(rec);
    xgm::DrawCylinder(Vector3f(0, 0, 0), Vector3f(1, 0, 0), 1.0f, 1.0f, nSegments);
    return rec.CountVertices();
}

TEST_F(RendererTest, SolidsGetFewerSegmentsAsTheirNumberGrows)
{
    struct Case
    {
        size_t nCount;
        int nSegments;
    };
    // The counts sit on both sides of the limits: 1000 solids still get 16 segments and 1001 get
    // 12, 5000 keep 12 and 5001 get 8. Above 10000 the number falls to 6.
    const Case cases[] = {{1000, 16}, {1001, 12}, {5000, 12}, {5001, 8}, {10001, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nCount);
        xgm::GeometryBuffer spheres;
        for (size_t i = 0; i < c.nCount; ++i) {
            spheres.AppendSphere();
        }
        // A cylinder in the sphere set does not count for the spheres.
        spheres.AppendCylinder();
        m_Rec.Clear();
        m_Renderer.DrawPrimitiveSet(spheres);
        // The single cylinder keeps 16 segments, since each kind is counted by itself. For 1001
        // spheres that makes 1001 spheres of 12 segments plus one cylinder of 16.
        EXPECT_EQ(m_Rec.CountVertices(), c.nCount * SphereVertices(c.nSegments) + CylinderVertices(16));
        EXPECT_TRUE(m_Rec.IsBalanced());

        xgm::GeometryBuffer cylinders;
        for (size_t i = 0; i < c.nCount; ++i) {
            cylinders.AppendCylinder();
        }
        m_Rec.Clear();
        m_Renderer.DrawPrimitiveSet(cylinders);
        EXPECT_EQ(m_Rec.CountVertices(), c.nCount * CylinderVertices(c.nSegments));
    }
}

TEST_F(RendererTest, SegmentListsTakePointColoursOnlyWithOneColourPerPoint)
{
    const Vector4f red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1);
    // The list has four points, so these are no colours, one too few, and one for each point.
    for (size_t nColors : {0u, 3u, 4u}) {
        SCOPED_TRACE(nColors);
        xgm::GeometryBuffer buffer;
        xgm::GeometryBuffer::SegmentList& segments = buffer.AppendLineSegments();
        segments.Color = blue;
        segments.fWidth = 3.0f;
        segments.vPoints = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)};
        segments.vColors.assign(nColors, red);
        // The assign above leaves the vector empty in the first case, so the second colour is
        // written only where it exists.
        if (nColors > 1) {
            segments.vColors[1] = green;
        }
        m_Rec.Clear();
        m_Renderer.DrawPrimitiveSet(buffer);
        const std::vector<GLRecorder::Vertex> vLines = m_Rec.VerticesOf(GL_LINES);
        ASSERT_EQ(vLines.size(), 4u);
        for (size_t i = 0; i < vLines.size(); ++i) {
            // Three colours for four points do not colour the first three: the whole list falls
            // back to its own blue. With four, point 1 is green and the rest are red.
            const Vector4f expected = nColors == 4 ? (i == 1 ? green : red) : blue;
            const std::array<float, 4>& got = vLines[i].color;
            EXPECT_EQ(Vector4f(got[0], got[1], got[2], got[3]), expected) << i;
        }
        ASSERT_GE(m_Rec.CountCalls("LineWidth"), 1u);
        // The last width set is the one the lines were drawn with; earlier calls may belong to
        // other setup.
        EXPECT_FLOAT_EQ(m_Rec.CallsNamed("LineWidth").back().vArgs[0], 3.0f);
        EXPECT_TRUE(m_Rec.IsBalanced());
    }
}

// ---- Head lights and lighting -------------------------------------------------------------------

std::array<float, 4> LightPosition(const GLRecorder& rec, GLenum eLight)
{
    // A recorded Lightfv call holds the light, the parameter name and then the four numbers, which
    // is why the position starts at index 2. The first position set for the light is returned.
    for (const GLRecorder::Call& call : rec.CallsNamed("Lightfv")) {
        if (call.vArgs[0] == eLight && call.vArgs[1] == GL_POSITION) {
            return {float(call.vArgs[2]), float(call.vArgs[3]), float(call.vArgs[4]), float(call.vArgs[5])};
        }
    }
    // ADD_FAILURE lets the function go on and return a value; the fatal ASSERT macros need a
    // function that returns void.
    ADD_FAILURE() << "no position for light " << eLight - GL_LIGHT0;
    return {};
}

TEST_F(RendererTest, HeadLightsSitBehindTheEyeScaledAndFollowTheDisplayedFrame)
{
    struct Case
    {
        float fScale;
        GLenum eLight;
        std::array<float, 4> position;
    };
    // Eye (0, 0, 10) looking at the origin: right +x, up +y, back +z.
    const Case cases[] = {
        {1.0f, GL_LIGHT0, {-3.2f, 4.0f, 26.0f, 1.0f}},
        {1.0f, GL_LIGHT1, {0.0f, -16.0f, 26.0f, 1.0f}},
        {1.0f, GL_LIGHT2, {-16.0f, -16.0f, 26.0f, 1.0f}},
        {1.0f, GL_LIGHT3, {16.0f, -16.0f, 26.0f, 1.0f}},
        {0.5f, GL_LIGHT0, {-1.6f, 2.0f, 18.0f, 1.0f}},
    };
    m_pCamera->SetFrame(Vector3f(0, 0, 10), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.fScale << " light " << c.eLight - GL_LIGHT0);
        m_Rec.Clear();
        m_Renderer.SetupHeadLight(c.fScale);
        const std::array<float, 4> position = LightPosition(m_Rec, c.eLight);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(position[i], c.position[i], 1e-4f);
        }
    }
}

TEST_F(RendererTest, LightingIsBrighterForFixedFunctionThanForPrograms)
{
    struct Case
    {
        bool bShaders;
        bool bSpecular;
        float fKey, fFill, fSpecular, fShininess;
    };
    const Case cases[] = {
        {true, true, 0.75f, 0.3f, 0.75f, 30.0f},
        {true, false, 0.75f, 0.3f, 0.0f, 30.0f},
        {false, true, 0.6f, 0.1f, 0.7f, 60.0f},
        {false, false, 0.6f, 0.1f, 0.0f, 60.0f},
    };
    // Neither 0 nor 1, so a value that misses the factor is caught. The key light with programs
    // must come out as 0.75 * 0.5 = 0.375.
    const float L = 0.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bShaders << c.bSpecular);
        // Here the switch only selects a set of constants; no program is bound, so the recorder is
        // enough.
        m_Renderer.SetShadersEnabled(c.bShaders);
        m_Rec.Clear();
        m_Renderer.SetupLighting(L, c.bSpecular);
        for (GLenum eLight : {GL_LIGHT0, GL_LIGHT1, GL_LIGHT2, GL_LIGHT3}) {
            EXPECT_TRUE(m_Rec.IsEnabledCap(eLight));
        }
        EXPECT_TRUE(m_Rec.IsEnabledCap(GL_LIGHTING));
        EXPECT_TRUE(m_Rec.IsEnabledCap(GL_COLOR_MATERIAL));
        for (const GLRecorder::Call& call : m_Rec.CallsNamed("Lightfv")) {
            // Light 0 is the key light and has its own diffuse strength; the other three share the
            // fill strength.
            const bool bKey = call.vArgs[0] == GL_LIGHT0;
            if (call.vArgs[1] == GL_DIFFUSE) {
                EXPECT_FLOAT_EQ(call.vArgs[2], (bKey ? c.fKey : c.fFill) * L);
            } else if (call.vArgs[1] == GL_SPECULAR) {
                EXPECT_FLOAT_EQ(call.vArgs[2], c.fSpecular * L);
            } else if (call.vArgs[1] == GL_AMBIENT) {
                EXPECT_EQ(call.vArgs[2], 0.0);
            }
        }
        ASSERT_EQ(m_Rec.CountCalls("Materialf"), 1u);
        // Shininess is an exponent and is not scaled by L: 30 with programs and 60 without. Its
        // value follows the face and the parameter name in the call.
        EXPECT_FLOAT_EQ(m_Rec.CallsNamed("Materialf")[0].vArgs[2], c.fShininess);
    }
    m_Renderer.SetShadersEnabled(false);
}

// ---- 2-D overlay --------------------------------------------------------------------------------

// Window y of a point given in overlay coordinates, through the loaded matrices.
double WindowY(const GLRecorder& rec, double x, double y, int nHeight)
{
    // Both matrices must be the ones the overlay loaded, so this is called between Begin2DOverlay
    // and End2DOverlay.
    const std::array<double, 16> p = rec.CurrentMatrix(GL_PROJECTION);
    const std::array<double, 16> m = rec.CurrentMatrix(GL_MODELVIEW);
    // Column-major: element (row r, column c) at [c * 4 + r].
    const double ex = m[0] * x + m[4] * y + m[12];
    const double ey = m[1] * x + m[5] * y + m[13];
    // The depth term and the division by w are left out, as the point lies at z = 0 and an overlay
    // projection is parallel.
    const double ndcY = p[1] * ex + p[5] * ey + p[13];
    // Maps -1..1 to 0..nHeight: with a height of 100, -1 gives 0, 0 gives 50 and 1 gives 100.
    return (ndcY + 1.0) / 2.0 * nHeight;
}

TEST_F(RendererTest, OverlayFlipMapsRowZeroToTheTop)
{
    struct Case
    {
        bool bFlip;
        double fRow;
        double fWindowY;  // y up, as GL counts it
    };
    // With the flip, row 0 lands at window y 100, the top edge as GL counts it; without it, row 0
    // lies at the bottom.
    const Case cases[] = {{true, 0.0, 100.0}, {true, 100.0, 0.0}, {false, 0.0, 0.0}, {false, 100.0, 100.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bFlip << " " << c.fRow);
        m_Rec.MatrixMode(GL_MODELVIEW);
        // Puts a mark on the model-view matrix. An overlay drawn on top of it would be 5 off in
        // the height check, and one that did not restore the matrix would lose the 5 looked for
        // below.
        m_Rec.Translatef(5, 5, 5);
        m_Renderer.Begin2DOverlay(c.bFlip);
        EXPECT_NEAR(WindowY(m_Rec, 0.0, c.fRow, 100), c.fWindowY, 1e-9);
        m_Renderer.End2DOverlay();
        EXPECT_EQ(m_Rec.MatrixDepth(), 0);
        EXPECT_EQ(m_Rec.CurrentMatrix(GL_MODELVIEW)[12], 5.0);
        // Removes the mark, since otherwise the next case would start at 5 and reach 10.
        m_Rec.LoadIdentity();
    }
    // The model-view matrix is current afterwards.
    EXPECT_EQ(m_Rec.CallsNamed("MatrixMode").back().vArgs[0], GL_MODELVIEW);
}

// ---- Shaders ------------------------------------------------------------------------------------

class ToolStartSink : public ISettingChangeSink
{
public:
    void SettingChanged(const std::string&, const SettingValue&, const SettingValue&) override {}
    void ToolStarted(const std::string& sName) override { vStarts.push_back(sName); }
    std::vector<std::string> vStarts;
};

TEST_F(RendererTest, ShaderItemsChooseOrTurnOffThePrograms)
{
    ToolStartSink sink;
    // The sink is a local object, so the previous one is kept and installed again before this
    // function ends.
    ISettingChangeSink* pPrevious = SetSettingChangeSink(&sink);
    Renderer::BuiltInShaders& shaders = Renderer::GetBuiltInShaders();
    // A copy of the shared set of programs, while shaders above is a reference to the set itself.
    // The test replaces members through the reference and writes the copy back at the end.
    const Renderer::BuiltInShaders saved = shaders;
    // These are not compiled: the test compares pointers to see which one is active.
    auto pPhong = std::make_shared<Shader>("phong");
    auto pXRay = std::make_shared<Shader>("xray");
    shaders.pPhong = pPhong;
    shaders.pXRay = pXRay;
    shaders.pActive = pPhong;

    auto item = std::make_shared<ShaderLibraryItem>();
    item->SetShader(QStringLiteral("//XRAY"), QString());
    m_Renderer.SetActiveShader(item);
    EXPECT_EQ(shaders.pActive, pXRay);

    // A name that matches no keyword changes nothing, but is still reported.
    item->SetShader(QStringLiteral("//NOSUCH"), QString());
    m_Renderer.SetActiveShader(item);
    EXPECT_EQ(shaders.pActive, pXRay);

    // While an override is pushed, changing the active program is misuse.
    m_Renderer.m_vOverrideShaderStack.push_back(pPhong);
    item->SetShader(QStringLiteral("//PHONG"), QString());
    m_Renderer.SetActiveShader(item);
    // The choice takes effect all the same: the pushed override does not keep the active program
    // from changing.
    EXPECT_EQ(shaders.pActive, pPhong);
    EXPECT_TRUE(m_Renderer.PopOverrideShader());

    m_Renderer.SetShadersEnabled(true);
    // A null item switches the programs off. It leaves the active one as it is and sends no
    // report.
    m_Renderer.SetActiveShader(nullptr);
    EXPECT_FALSE(m_Renderer.AreShadersEnabled());

    // Without programs nothing changes and nothing is reported.
    m_Renderer.m_bShadersAvailable = false;
    item->SetShader(QStringLiteral("//XRAY"), QString());
    m_Renderer.SetActiveShader(item);
    EXPECT_EQ(shaders.pActive, pPhong);

    // Five calls and three reports: the null item and the choice made without programs are
    // missing, the unmatched keyword is present.
    EXPECT_EQ(sink.vStarts, (std::vector<std::string>{"SetCurrentShaderTo://XRAY", "SetCurrentShaderTo://NOSUCH",
                                                      "SetCurrentShaderTo://PHONG"}));
    shaders = saved;
    SetSettingChangeSink(pPrevious);
}

TEST_F(RendererTest, OverrideStackPopsOnlyWhatWasPushed)
{
    EXPECT_FALSE(m_Renderer.PopOverrideShader());
    EXPECT_TRUE(m_Renderer.m_vOverrideShaderStack.empty());
    // This renderer never built the programs, so it has no manager to look in.
    m_Renderer.PushOverrideShader("//XRAY");
    m_Renderer.PushDefaultOverrideShader(1);
    // Both pushes look up their shader in the manager. Without one they add nothing, so there is
    // nothing to pop.
    EXPECT_FALSE(m_Renderer.PopOverrideShader());
}

// ---- Style setters -------------------------------------------------------------------------------

TEST_F(RendererTest, StyleSettersCountOnlyRealChanges)
{
    struct Case
    {
        const char* pName;
        std::function<void(Renderer&)> setDefault;
        std::function<void(Renderer&)> setOther;
    };
    // The first function of each case sets the value a new renderer already has and the second
    // sets a different one. For the main colour, a change of alpha alone has to count.
    const Case cases[] = {
        {"wireframe", [](Renderer& r) { r.SetWireframeEnabled(false); },
         [](Renderer& r) { r.SetWireframeEnabled(true); }},
        {"non-manifold", [](Renderer& r) { r.SetShowNonManifoldEdges(true); },
         [](Renderer& r) { r.SetShowNonManifoldEdges(false); }},
        {"boundary", [](Renderer& r) { r.SetShowBoundaryEdges(true); },
         [](Renderer& r) { r.SetShowBoundaryEdges(false); }},
        {"face normals", [](Renderer& r) { r.SetForceFaceNormals(false); },
         [](Renderer& r) { r.SetForceFaceNormals(true); }},
        {"vertex colours", [](Renderer& r) { r.SetIgnoreVertexColors(false); },
         [](Renderer& r) { r.SetIgnoreVertexColors(true); }},
        {"lighting", [](Renderer& r) { r.SetExternalLighting(true); },
         [](Renderer& r) { r.SetExternalLighting(false); }},
        {"group colours", [](Renderer& r) { r.SetForceGroupColors(false); },
         [](Renderer& r) { r.SetForceGroupColors(true); }},
        {"line width", [](Renderer& r) { r.SetLineWidth(1.0f); }, [](Renderer& r) { r.SetLineWidth(2.5f); }},
        {"main colour", [](Renderer& r) { r.SetMainColor(Vector4f(1, 1, 1, 1)); },
         [](Renderer& r) { r.SetMainColor(Vector4f(1, 1, 1, 0.5f)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // A new renderer for each case, so the counter starts from 1 and no other setter has
        // touched it.
        Renderer renderer(m_pCamera);
        EXPECT_EQ(renderer.GetStateCounter(), 1);
        c.setDefault(renderer);
        EXPECT_EQ(renderer.GetStateCounter(), 1) << "same value";
        c.setOther(renderer);
        EXPECT_EQ(renderer.GetStateCounter(), 2) << "changed";
        c.setOther(renderer);
        EXPECT_EQ(renderer.GetStateCounter(), 2) << "same again";
        renderer.SetStateCountingSuspended(true);
        // The value does change here, only the counter stands still. That is why setOther further
        // down is a real change again and takes the count to 3; had the suspended write been
        // dropped, it would stay at 2.
        c.setDefault(renderer);
        EXPECT_EQ(renderer.GetStateCounter(), 2) << "suspended";
        renderer.SetStateCountingSuspended(false);
        c.setOther(renderer);
        EXPECT_EQ(renderer.GetStateCounter(), 3) << "counting again";
    }
}

// ---- Caches and deferred draws --------------------------------------------------------------------

TEST_F(RendererTest, CacheRecordsOnceAndReplays)
{
    const std::shared_ptr<SimpleRenderCache> pCache = m_Renderer.CreateSimpleRenderCache();
    ASSERT_GT(pCache->GetDisplayList(), 0);
    // Begin, End and Call return whether a GL error was pending, so false is the good result.
    EXPECT_FALSE(m_Renderer.BeginSimpleCache(pCache));
    EXPECT_TRUE(m_Renderer.m_bIsSimpleCacheOpen);
    // Goes into the open list instead of being drawn.
    xgm::GL().Begin(GL_POINTS);
    xgm::GL().Vertex3f(1, 2, 3);
    xgm::GL().End();
    // With true, End also replays the list it has just closed. That makes the one point primitive
    // counted below, as recording itself counts for nothing.
    EXPECT_FALSE(m_Renderer.EndSimpleCache(pCache, true));
    EXPECT_FALSE(m_Renderer.m_bIsSimpleCacheOpen);
    EXPECT_EQ(m_Rec.CountPrimitives(GL_POINTS), 1u);  // the replay
    m_Rec.QueueError(GL_INVALID_OPERATION);
    EXPECT_TRUE(m_Renderer.CallSimpleCache(pCache));  // reports the pending error
    EXPECT_EQ(m_Rec.CountPrimitives(GL_POINTS), 2u);
}

TEST_F(RendererTest, CacheListIsDeletedWithItsLastReference)
{
    std::shared_ptr<SimpleRenderCache> pCache = m_Renderer.CreateSimpleRenderCache();
    // Read before the reference is given away, to compare with the recorded argument of the
    // deletion.
    const double nList = pCache->GetDisplayList();
    std::shared_ptr<SimpleRenderCache> pOther = pCache;
    // Gives up one of two references. The list has to stay alive as long as the other holder could
    // still replay it.
    m_Renderer.ReleaseRenderCache(std::move(pCache));
    EXPECT_EQ(m_Rec.CountCalls("DeleteLists"), 0u);
    // Dropping the last reference deletes the list by itself, without a further call on the
    // renderer.
    pOther.reset();
    ASSERT_EQ(m_Rec.CountCalls("DeleteLists"), 1u);
    EXPECT_EQ(m_Rec.CallsNamed("DeleteLists")[0].vArgs[0], nList);
}

TEST_F(RendererTest, MisorderedCacheCallsAreReportedAndGoOn)
{
    xgm::DebugOutputCapture debug;
    const std::shared_ptr<SimpleRenderCache> pCache = m_Renderer.CreateSimpleRenderCache();
    m_Renderer.BeginSimpleCache(pCache);
    // A replay while the list is still open is out of order; it is reported with the name of the
    // flag, and the list can still be closed afterwards.
    m_Renderer.CallSimpleCache(pCache);
    EXPECT_NE(debug.Text().find("m_bIsSimpleCacheOpen"), std::string::npos);
    m_Renderer.EndSimpleCache(pCache, false);
    // Removes the first report, which contains the same text and would satisfy the next search.
    debug.Clear();
    // An End with no Begin before it: reported as well, and the flag stays false.
    m_Renderer.EndSimpleCache(pCache, false);
    EXPECT_NE(debug.Text().find("m_bIsSimpleCacheOpen"), std::string::npos);
    EXPECT_FALSE(m_Renderer.m_bIsSimpleCacheOpen);
}

class CountingDrawable : public IDrawable
{
public:
    CountingDrawable(std::vector<int>& vLog, int nId, Renderer* pQueueOnDraw = nullptr)
        : m_vLog(vLog), m_nId(nId), m_pQueueOnDraw(pQueueOnDraw)
    {
    }
    void Draw(Renderer* pRenderer) override
    {
        m_vLog.push_back(m_nId);
        if (m_pQueueOnDraw != nullptr) {
            // The new drawable gets no renderer to queue on, so the chain stops after one step:
            // number 2 queues a 20, and the 20 queues nothing.
            m_pQueueOnDraw->QueueDeferredDraw(std::make_shared<CountingDrawable>(m_vLog, m_nId * 10));
        }
        EXPECT_NE(pRenderer, nullptr);
    }

private:
    // Belongs to the test and is shared by all its drawables, so the order of entries is the order
    // of draws. It has to outlive the ones still queued.
    std::vector<int>& m_vLog;
    int m_nId;
    Renderer* m_pQueueOnDraw;
};

TEST_F(RendererTest, DeferredDrawsRunInQueueOrder)
{
    std::vector<int> vLog;
    auto pOne = std::make_shared<CountingDrawable>(vLog, 1);
    m_Renderer.QueueDeferredDraw(pOne);
    m_Renderer.QueueDeferredDraw(std::make_shared<CountingDrawable>(vLog, 2, &m_Renderer));
    // The same object is queued a second time and is drawn twice; the queue does not drop
    // duplicates.
    m_Renderer.QueueDeferredDraw(pOne);
    // With false the queue is kept, so its entries run again next time. Number 2 adds a 20 during
    // this run, which does not show in the log yet.
    m_Renderer.RunDeferredDraws(false);
    EXPECT_EQ(vLog, (std::vector<int>{1, 2, 1}));
    // A draw queued while the queue ran waits for the next run and survives the clear.
    vLog.clear();
    // Runs 1, 2, 1 and the waiting 20, then clears. Number 2 has queued another 20 meanwhile, and
    // the clear takes only the entries this run started with.
    m_Renderer.RunDeferredDraws(true);
    EXPECT_EQ(vLog, (std::vector<int>{1, 2, 1, 20}));
    vLog.clear();
    // Number 2 is gone from the queue, so nothing adds another 20, and after this run the queue is
    // empty.
    m_Renderer.RunDeferredDraws(true);
    EXPECT_EQ(vLog, (std::vector<int>{20}));
}

// ---- Buffered meshes ---------------------------------------------------------------------------------

// A compiled buffer of n vertices inside a box of the given side about the point.
std::unique_ptr<xgm::Vertex3Buffer> SmallBuffer(uint32_t nVertices, const Vector3f& vAt, float fSide)
{
    auto pBuffer = std::make_unique<xgm::Vertex3Buffer>();
    for (uint32_t i = 0; i < nVertices; ++i) {
        xgm::Vertex3f v;
        // The low three bits of i choose a corner of the box: i = 5 gives (1, 0, 1). From the
        // ninth vertex on the corners repeat, so eight or more vertices fill the whole box.
        v.vPosition = vAt + fSide * Vector3f(float(i % 2), float((i / 2) % 2), float((i / 4) % 2));
        v.vNormal = Vector3f(0, 0, 1);
        v.vColor = Vector4f(0.5f, 0.5f, 0.5f, 1.0f);
        pBuffer->AppendVertex(v);
    }
    // Compiling now, before a test clears the recorder, keeps the list's creation out of the
    // counts. A later whole draw is then a single CallList.
    pBuffer->Draw(false, true);  // compiles
    return pBuffer;
}

TEST_F(RendererTest, FarSmallBuffersBecomePointsAndBuffersOutsideTheViewAreCulled)
{
    m_pCamera->SetPerspective(60, 2, 0.1f, 10000);
    m_pCamera->SetFrame(Vector3f(0, 0, 10), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 0));
    struct Case
    {
        const char* pName;
        uint32_t nVertices;
        Vector3f vAt;
        float fSide;
        bool bCulling;
        bool bNoFrustumCulling;
        size_t nLists;   // buffers drawn whole
        size_t nPoints;  // buffers drawn as one point
    };
    // The first two cases differ by one vertex and show the limit: up to 25 vertices a buffer is
    // not worth replacing. A side of 0.01 seen from 2010 away is far below one pixel. The box at x
    // = 500 lies outside, as the view reaches at most about 127 to the side at a distance of 110.
    const Case cases[] = {
        {"25 vertices, far and tiny: drawn whole", 25, {0, 0, -2000}, 0.01f, true, false, 1, 0},
        {"26 vertices, far and tiny: one point", 26, {0, 0, -2000}, 0.01f, true, false, 0, 1},
        {"26 vertices, near: drawn whole", 26, {0, 0, 0}, 1.0f, true, false, 1, 0},
        {"far to the side, culled", 26, {500, 0, -100}, 50.0f, true, false, 0, 0},
        {"far to the side, culling off", 26, {500, 0, -100}, 50.0f, false, false, 1, 0},
        {"far to the side, the caller's own matrix", 26, {500, 0, -100}, 50.0f, true, true, 1, 0},
    };
    // Its numbers are all zero and do not describe the view; passing the pointer turns culling on,
    // and nullptr turns it off.
    const Wm4::AxisAlignedBox3f cullingOn(0, 0, 0, 0, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        const std::unique_ptr<xgm::Vertex3Buffer> pBuffer = SmallBuffer(c.nVertices, c.vAt, c.fSide);
        MeshDrawOptions options;
        // For callers that load a matrix of their own: the camera's view volume then says nothing
        // about what is visible, so a buffer outside it must still be drawn.
        options.bNoFrustumCulling = c.bNoFrustumCulling;
        m_Rec.Clear();
        m_Renderer.DrawMeshImmediate(nullptr, Vector4f(1, 1, 1, 1), {pBuffer.get()}, c.bCulling ? &cullingOn : nullptr,
                                     nullptr, &options);
        EXPECT_EQ(m_Rec.CountCalls("CallList"), c.nLists);
        EXPECT_EQ(m_Rec.CountVertices(GL_POINTS), c.nPoints);
        EXPECT_EQ(m_Rec.AttribDepth(), 0);
    }
}

// A partial redraw leaves out a buffer wholly behind its changed region only
// when the occlusion query of the buffer's box passes no sample; a buffer
// level with the region, or any buffer without a region or without queries,
// is drawn without a query.
TEST_F(RendererTest, BuffersBehindTheRedrawRegionAreDrawnUnlessTheirBoxIsHidden)
{
    m_pCamera->SetPerspective(60, 2, 0.1f, 10000);
    m_pCamera->SetFrame(Vector3f(0, 0, 10), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 0));
    // The bounds are given as pairs for x, y and z. The eye is at z = 10, so behind the region
    // means below z = -0.5.
    const Wm4::AxisAlignedBox3f region(-1, 1, -1, 1, -0.5f, 0.5f);
    struct Case
    {
        const char* pName;
        bool bQueries;
        bool bRegion;
        bool bDepthTest;
        GLuint nSamples;
        size_t nDrawn;
        size_t nQueries;
    };
    // At most one query is made, since only one of the two buffers lies behind the region. In the
    // last three cases the sample count of 0 would hide the far buffer if a query were asked, so
    // drawing both shows that none decided.
    const Case cases[] = {
        {"far box hidden: the far buffer is left out", true, true, true, 0, 1, 1},
        {"far box seen: both drawn", true, true, true, 5, 2, 1},
        {"no region: both drawn, no query", true, false, true, 0, 2, 0},
        {"no queries: both drawn", false, true, true, 0, 2, 0},
        {"no depth test: both drawn, no query", true, true, false, 0, 2, 0},
    };
    // 240 vertices each: one level with the region, one behind it (both
    // large enough on the screen not to be drawn as points).
    const std::unique_ptr<xgm::Vertex3Buffer> pNear = SmallBuffer(240, {-0.5f, -0.5f, -0.5f}, 1.0f);
    // Its box runs from z = -6 to z = -2, wholly behind the region, while the box of pNear runs
    // from -0.5 to 0.5 and is level with it.
    const std::unique_ptr<xgm::Vertex3Buffer> pFar = SmallBuffer(240, {-2.0f, -2.0f, -6.0f}, 4.0f);
    const Wm4::AxisAlignedBox3f cullingOn(0, 0, 0, 0, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        m_Rec.SetOcclusionQueriesAvailable(c.bQueries);
        m_Rec.SetQuerySamples(c.nSamples);
        if (c.bDepthTest) {
            m_Rec.Enable(GL_DEPTH_TEST);
        } else {
            // Without the depth test all samples of a box pass, so a query could not tell whether
            // it is hidden.
            m_Rec.Disable(GL_DEPTH_TEST);
        }
        MeshDrawOptions options;
        options.pHiddenTestRegion = c.bRegion ? &region : nullptr;
        m_Rec.Clear();
        m_Renderer.DrawMeshImmediate(nullptr, Vector4f(1, 1, 1, 1), {pFar.get(), pNear.get()}, &cullingOn, nullptr,
                                     &options);
        EXPECT_EQ(m_Rec.CountCalls("CallList"), c.nDrawn);
        // Begin, end and delete have to match, or a query would stay open or its name would leak
        // with each redraw.
        EXPECT_EQ(m_Rec.CountCalls("BeginQuery"), c.nQueries);
        EXPECT_EQ(m_Rec.CountCalls("EndQuery"), c.nQueries);
        EXPECT_EQ(m_Rec.CountCalls("DeleteQueries"), c.nQueries);
        EXPECT_EQ(m_Rec.AttribDepth(), 0);
        EXPECT_TRUE(m_Rec.IsBalanced());
    }
    // Turns off what the last case may have left on in the recorder.
    m_Rec.SetOcclusionQueriesAvailable(false);
    m_Rec.Disable(GL_DEPTH_TEST);
}

// ---- Stacks -----------------------------------------------------------------------------------------

TEST_F(RendererTest, EveryDrawLeavesTheStacksAsItFoundThem)
{
    const auto pMesh = MakeTwoTriangles();
    const xgm::GSurface surface(pMesh.get(), nullptr, false);
    xgm::GeometryBuffer primitives;
    primitives.AppendSphere();
    primitives.AppendCylinder();
    // The append functions return a reference to the new element inside the buffer, so the points
    // can be assigned in the same statement.
    primitives.AppendLineLoop().vPoints = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    primitives.AppendLineStrip().vPoints = {Vector3f(0, 0, 0), Vector3f(1, 0, 0)};
    primitives.AppendLineSegments().vPoints = {Vector3f(0, 0, 0), Vector3f(1, 0, 0)};
    primitives.AppendTriangles().vPositions = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    xgm::Image image(4, 4, 4);
    MeshDrawOptions options;
    options.bFaceNormals = true;

    struct Case
    {
        const char* pName;
        std::function<void(Renderer&)> draw;
    };
    const Case cases[] = {
        {"DrawMesh", [&](Renderer& r) { r.DrawMesh(pMesh.get(), Vector4f(1, 0, 0, 1), nullptr, false, &options); }},
        {"DrawMeshWithWireframe",
         [&](Renderer& r) { r.DrawMeshWithWireframe(&surface, Vector4f(1, 0, 0, 1), nullptr, false, nullptr); }},
        {"DrawWireframe", [&](Renderer& r) { r.DrawWireframe(&surface); }},
        {"DrawBoundaryLoops", [&](Renderer& r) { r.DrawBoundaryLoops(pMesh.get(), Vector4f(0, 0, 1, 1)); }},
        {"DrawPoints", [&](Renderer& r) { r.DrawPoints(pMesh.get(), Vector4f(0, 0, 1, 1), true); }},
        {"DrawPrimitiveSet", [&](Renderer& r) { r.DrawPrimitiveSet(primitives); }},
        {"DrawTexturedQuad", [&](Renderer& r) { r.DrawTexturedQuad(image, 10, 10, 4, 4); }},
        {"SetMaterial", [&](Renderer& r) { r.SetMaterial(); }},
        {"SetupHeadLight", [&](Renderer& r) { r.SetupHeadLight(1.0f); }},
    };
    // The wireframe overlay adds state changes of its own, so each draw is checked with and
    // without it.
    for (bool bWireframe : {false, true}) {
        m_Renderer.m_bDrawWireframe = bWireframe;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.pName << (bWireframe ? " with wireframe" : ""));
            m_Rec.Clear();
            // Each draw starts with the model-view matrix current, whatever the one before
            // selected.
            m_Rec.MatrixMode(GL_MODELVIEW);
            c.draw(m_Renderer);
            // The counts are for attribute pushes, matrix pushes and Begin/End pairs; a forgotten
            // pop would shift the state of all later drawing. The last check covers calls the
            // recorder regards as wrong in themselves.
            EXPECT_EQ(m_Rec.AttribDepth(), 0);
            EXPECT_EQ(m_Rec.MatrixDepth(), 0);
            EXPECT_TRUE(m_Rec.IsBalanced());
            EXPECT_EQ(m_Rec.MisuseCount(), 0u);
        }
    }
}

TEST_F(RendererTest, WireframeOverlayDrawsTheEdgesInTheWireframeColour)
{
    const auto pMesh = MakeTwoTriangles();
    // The outline of these two triangles is a boundary, so it could be drawn as edges of its own.
    // With both kinds off, the extra vertices below come from the wireframe alone.
    m_Renderer.m_bShowBoundaryEdges = false;
    m_Renderer.m_bShowNonManifoldEdges = false;
    m_Renderer.DrawMesh(pMesh.get(), Vector4f(1, 0, 0, 1), nullptr, false, nullptr);
    const size_t nPlain = m_Rec.CountVertices();
    m_Rec.Clear();
    m_Renderer.SetWireframeEnabled(true);
    m_Renderer.SetLineWidth(3.0f);
    m_Renderer.DrawMesh(pMesh.get(), Vector4f(1, 0, 0, 1), nullptr, false, nullptr);
    EXPECT_GT(m_Rec.CountVertices(), nPlain);
    bool bWireColour = false;
    for (const GLRecorder::Batch& batch : m_Rec.Batches()) {
        for (const GLRecorder::Vertex& v : batch.vVertices) {
            // One vertex with red and green at 0.2 is enough. The mesh itself is drawn in pure
            // red, so it cannot match by accident.
            bWireColour = bWireColour || (std::abs(v.color[0] - 0.2f) < 1e-6f && std::abs(v.color[1] - 0.2f) < 1e-6f);
        }
    }
    EXPECT_TRUE(bWireColour);
    ASSERT_GE(m_Rec.CountCalls("LineWidth"), 1u);
    EXPECT_FLOAT_EQ(m_Rec.CallsNamed("LineWidth")[0].vArgs[0], 3.0f);
}

TEST_F(RendererTest, ConstructionWithoutACameraIsReported)
{
    xgm::DebugOutputCapture debug;
    // The braces matter: with round brackets this line would declare a function instead of
    // building a renderer.
    Renderer renderer{std::shared_ptr<xgm::Camera>()};
    EXPECT_NE(debug.Text().find("pCamera"), std::string::npos);
    // Drawing that needs the camera does nothing rather than crash.
    renderer.SetupHeadLight(1.0f);
    renderer.Begin2DOverlay(true);
    renderer.End2DOverlay();
    EXPECT_TRUE(m_Rec.IsBalanced());
}

}  // namespace
}  // namespace fc
