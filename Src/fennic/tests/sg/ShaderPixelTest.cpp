// The built-in programs' pixels on a unit quad in a real Mesa context, with
// light 0 far in front of the quad (so N . L is the normal's z) and no
// ambient or specular light, so that a lit front face shows its diffuse
// colour as it is. Tolerance 2/255.

#define GL_GLEXT_PROTOTYPES
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <QGLFramebufferObject>
#include <QGLShaderProgram>
#include <QGenericMatrix>

#include <array>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FennicTestUtil.h"
#include "GLTestSupport.h"
#include "SceneGraph/Camera.h"
#include "core/Texture.h"
#include "sg/Renderer.h"
#include "sg/Shader.h"

namespace {

using fc::Renderer;
using fc::Shader;
using Color = std::array<float, 4>;

constexpr int Size = 32;
// Two steps of an 8-bit channel, about 0.0078. An expected 0.225 can only be stored as 57/255 =
// 0.2235, so an exact comparison would fail on rounding alone.
constexpr float Tolerance = 2.0f / 255.0f;
// Colours read back from the target lie in 0..1, so -1 cannot clash with a real expectation.
constexpr float Unchecked = -1.0f;  // an expected component that is not compared
// Doubles as the sign that nothing was drawn: tests compare a pixel with it to see whether a
// fragment was discarded or missed. An expected surface colour must therefore stay clearly away
// from it.
const Color ClearColor = {0.2f, 0.3f, 0.4f, 0.5f};
// Texture coordinates of a vertex inside an edit region.
constexpr float MarkedU = -9999999.0f;

// One set of attributes for a whole quad. The defaults are a green primary colour, a blue
// secondary colour and a normal towards the viewer, so a pixel shows which of the two colours a
// program used, and a test changes just the attributes it is about.
struct Vertex
{
    Color color = {0.0f, 1.0f, 0.0f, 1.0f};
    std::array<float, 3> secondColor = {0.0f, 0.0f, 1.0f};
    std::array<float, 3> normal = {0.0f, 0.0f, 1.0f};
    std::array<float, 2> texCoord = {0.5f, 0.5f};
};

std::string Describe(const Color& c)
{
    std::ostringstream text;
    text << "(" << c[0] << ", " << c[1] << ", " << c[2] << ", " << c[3] << ")";
    return text.str();
}

bool Near(const Color& actual, const Color& expected)
{
    for (int k = 0; k < 4; ++k) {
        if (expected[k] != Unchecked && std::fabs(actual[k] - expected[k]) > Tolerance) {
            return false;
        }
    }
    return true;
}

// A failing check evaluates the arguments again for its message, so a ReadPixel() argument then
// reads the pixel a second time. An argument with commas inside braces needs its own parentheses,
// as in (Color{...}), or the preprocessor splits it into several arguments.
#define EXPECT_COLOR(actual, expected, label)                                                             \
    EXPECT_TRUE(Near(actual, expected)) << (label) << ": " << Describe(actual) << " instead of " \
                                        << Describe(expected)

// The vector must not have zero length, since the components are divided by it.
std::array<float, 3> Normalized(float x, float y, float z)
{
    const float f = std::sqrt(x * x + y * y + z * z);
    return {x / f, y / f, z / f};
}

// A test case runs Clear, Use, DrawQuad, Release and then ReadPixel. The framebuffer is new for
// each test, but the programs are shared by all tests in the process, so parameters set on a
// Shader outlive the test and are put back at its end.
class ShaderPixelTest : public fc::test::GLContextTest
{
protected:
    void SetUp() override
    {
        fc::test::GLContextTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function only, so it has
        // to be asked for here before the first GL call.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        EnsureBuiltInShaders();
        // Created with a size only, the framebuffer object has a colour buffer and no depth
        // buffer, so what is drawn last is what is read.
        m_pTarget = std::make_unique<QGLFramebufferObject>(Size, Size);
        ASSERT_TRUE(m_pTarget->isValid());
        ASSERT_TRUE(m_pTarget->bind());
        glViewport(0, 0, Size, Size);
        // With both matrices at identity, the quad's coordinates are clip coordinates, and -1..1
        // fills the viewport. This has to come before the light is placed, because GL transforms
        // GL_POSITION by the modelview matrix current at the time of the call.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        // Without blending, the alpha a program writes is the alpha that is read back, which the
        // x-ray and cut plane tests compare. Culling is off so that clockwise quads reach the
        // fragment stage too.
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDisable(GL_TEXTURE_2D);
        glFrontFace(GL_CCW);
        // The clear colour stays set in the context, so Clear() needs no colour of its own.
        glClearColor(ClearColor[0], ClearColor[1], ClearColor[2], ClearColor[3]);
        glClear(GL_COLOR_BUFFER_BIT);

        // A positional light (w = 1) 1000 units away from a quad that reaches 1 unit from the
        // centre: its direction differs from +z by about a thousandth, so N . L equals the
        // normal's z within the tolerance.
        const GLfloat position[4] = {0.0f, 0.0f, 1000.0f, 1.0f};
        const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        const GLfloat none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        const GLfloat zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, position);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glLightfv(GL_LIGHT0, GL_AMBIENT, none);
        glLightfv(GL_LIGHT0, GL_SPECULAR, none);
        // Constant attenuation 1 with no linear or quadratic part keeps full intensity at distance
        // 1000; any falloff would darken every lit value in the tables.
        glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 1.0f);
        glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 0.0f);
        glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 0.0f);
        // GL's default scene ambient is 0.2 per colour component. At zero, a surface turned away
        // from the light can be expected to be fully black.
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, zero);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none);
    }

    void TearDown() override
    {
        // The target is null when SetUp stopped early, and then no GL call is made here. GL keeps
        // an error until it is read, so this one query covers the whole test. The framebuffer is
        // released and destroyed before the base TearDown, while its context is still there.
        if (m_pTarget != nullptr) {
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            m_pTarget->release();
            m_pTarget.reset();
        }
        fc::test::GLContextTest::TearDown();
    }

    static void EnsureBuiltInShaders()
    {
        static std::unique_ptr<Renderer> s_pRenderer;
        // A reference, not a copy: the assertion at the end looks through it at what
        // InitializeShaders has stored in the meantime.
        const Renderer::BuiltInShaders& s = Renderer::GetBuiltInShaders();
        if (s.pPhong != nullptr && s.pPhong->IsCompiled()) {
            return;
        }
        // The guard lasts until the function returns, so it covers both the renderer's
        // construction and InitializeShaders.
        fc::test::ScopedEnvironment noRoot("_HLVD_ROOT", nullptr);
        s_pRenderer = std::make_unique<Renderer>(std::make_shared<xgm::Camera>());
        s_pRenderer->InitializeShaders();
        ASSERT_TRUE(s.pPhong != nullptr && s.pPhong->IsCompiled());
    }

    // Binds the program with the per-draw uniforms at neutral values, as the
    // renderer sets them before each surface draw.
    static QGLShaderProgram& Use(const std::shared_ptr<Shader>& pShader)
    {
        // A non-fatal check, because gtest's ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(pShader->Bind()) << pShader->GetName();
        QGLShaderProgram& program = *pShader->GetProgram();
        // Uniforms keep their values in the program between draws, so a cut_plane_mode of 2 from
        // one case would still be there in the next. Every switch is therefore reset here, and a
        // test sets its own uniforms after this call. Qt ignores names that a program does not
        // have, so one list serves all programs.
        program.setUniformValue("enable_mirror_plane", 0);
        program.setUniformValue("draw_symmetry_plane", 0);
        program.setUniformValue("cut_plane_mode", 0);
        program.setUniformValue("enable_texture", 0);
        program.setUniformValue("enable_modulo_wrap_x", 0);
        program.setUniformValue("color_mode", 0);
        // Both samplers read texture unit 0, so a single bound picture serves the programs that
        // use either name.
        program.setUniformValue("texImage", 0);
        program.setUniformValue("lightImage", 0);
        return program;
    }

    // A quad over x0..x1 and the whole height, counter-clockwise (front
    // facing) unless bClockwise.
    static void DrawQuad(const Vertex& v, float x0 = -1.0f, float x1 = 1.0f, bool bClockwise = false)
    {
        // Colour, normal and texture coordinates are current state in GL. Set once before glBegin,
        // they apply to all four corners, so interpolation gives the same value at every pixel.
        glColor4fv(v.color.data());
        glSecondaryColor3fv(v.secondColor.data());
        glNormal3fv(v.normal.data());
        glTexCoord2fv(v.texCoord.data());
        const float corners[4][2] = {{x0, -1.0f}, {x1, -1.0f}, {x1, 1.0f}, {x0, 1.0f}};
        glBegin(GL_QUADS);
        for (int i = 0; i < 4; ++i) {
            // Counting down from 3 visits the same corners in the opposite order, which turns the
            // winding around without moving the quad.
            const float* p = corners[bClockwise ? 3 - i : i];
            glVertex3f(p[0], p[1], 0.0f);
        }
        glEnd();
    }

    // Reads one pixel of the bound framebuffer as floats, so the target must still be bound. GL
    // counts y from the bottom row.
    static Color ReadPixel(int x = Size / 2, int y = Size / 2)
    {
        Color c = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_FLOAT, c.data());
        return c;
    }
    // Left() and Right() lie on either side of x = 0, far from that edge, so a plane through the
    // origin separates them clearly.
    static Color Left() { return ReadPixel(Size / 4, Size / 2); }
    static Color Right() { return ReadPixel(3 * Size / 4, Size / 2); }

    // Called before each draw, so that the pixel of an earlier case cannot satisfy a later one
    // that draws nothing.
    static void Clear() { glClear(GL_COLOR_BUFFER_BIT); }

    static const Renderer::BuiltInShaders& BuiltIn() { return Renderer::GetBuiltInShaders(); }

    // Null until SetUp has passed its skip check; TearDown takes that as the sign of whether GL
    // may be used.
    std::unique_ptr<QGLFramebufferObject> m_pTarget;
};

TEST_F(ShaderPixelTest, OverhangTintsSurfacesFacingDownMoreTheSteeperTheyAre)
{
    struct Case
    {
        const char* pLabel;
        std::array<float, 3> normal;
        float fThreshold;  // 0: the declared default, the cosine of 25 degrees
        std::array<float, 3> up;
        bool bMarked;
        Color expected;
    };
    const std::array<float, 3> yUp = {0.0f, 1.0f, 0.0f};
    // sqrt(1 - 0.625 * 0.625) = 0.7806. Being the normal's z, it is also the diffuse factor, so
    // the expected green is a multiple of it.
    const float fLit = 0.7806247f;  // z of (0, -0.625, z) normalised
    const Case cases[] = {
        {"straight down", {0.0f, -1.0f, 0.0f}, 0.0f, yUp, false, {1.0f, 0.0f, 0.0f, Unchecked}},
        {"30 degrees from down", {0.0f, -0.8660254f, 0.5f}, 0.0f, yUp, false, {0.0f, 0.5f, 0.0f, Unchecked}},
        {"facing up", {0.0f, 0.6f, 0.8f}, 0.0f, yUp, false, {0.0f, 0.8f, 0.0f, Unchecked}},
        {"past a lower threshold", {0.0f, -0.625f, fLit}, 0.5f, yUp, false, {0.6f, 0.4f * fLit, 0.0f, Unchecked}},
        {"marked, past a lower threshold", {0.0f, -0.625f, fLit}, 0.5f, yUp, true,
         {0.48f, 0.52f * fLit, 0.0f, Unchecked}},
        {"down along z with z up", {0.0f, 0.0f, -1.0f}, 0.0f, {0.0f, 0.0f, 1.0f}, false,
         {1.0f, 0.0f, 0.0f, Unchecked}},
        {"down along z with y up", {0.0f, 0.0f, -1.0f}, 0.0f, yUp, false, {0.0f, 0.0f, 0.0f, Unchecked}},
    };
    const std::shared_ptr<Shader>& pOverhang = BuiltIn().pOverhang;
    for (const Case& c : cases) {
        Clear();
        // Both parameters are set in every case, so none inherits the previous one's, and before
        // Use, because a parameter reaches GL when the program is bound.
        ASSERT_TRUE(pOverhang->SetFloatParameter("overhang_angle_thresh", c.fThreshold > 0.0f ? c.fThreshold
                                                                                               : 0.9063078f));
        // The last two cases share the normal (0, 0, -1) and differ in this vector: with z up the
        // surface faces straight down and turns red, with y up it is merely vertical, gets no tint
        // and is black because it is turned away from the light.
        ASSERT_TRUE(pOverhang->SetFloatVectorParameter("world_up", c.up.data()));
        Use(pOverhang);
        Vertex v;
        v.normal = c.normal;
        v.texCoord = c.bMarked ? std::array<float, 2>{MarkedU, 0.0f} : std::array<float, 2>{0.5f, 0.5f};
        DrawQuad(v);
        pOverhang->Release();
        EXPECT_COLOR(ReadPixel(), c.expected, c.pLabel);
    }
    // Later tests draw with this same program and expect the default threshold and up vector.
    const float fDefault = 0.9063078f;
    pOverhang->SetFloatParameter("overhang_angle_thresh", fDefault);
    const float yUpDefault[3] = {0.0f, 1.0f, 0.0f};
    pOverhang->SetFloatVectorParameter("world_up", yUpDefault);
}

// The expected alpha is the minimum plus (1 - k) squared, k being the normal's z. For a minimum of
// 0.1, k = 1 gives 0.1, k = 0.5 gives 0.1 + 0.25 = 0.35, and k = 0 gives 1.1, which is clamped to
// 1. The colour does not depend on k.
TEST_F(ShaderPixelTest, XRayAlphaIsTheMinimumPlusTheSquaredEdgeOnFactor)
{
    struct Case
    {
        const char* pLabel;
        std::array<float, 3> normal;  // k = its z
        float fMinimum;
        bool bOverride;
        bool bMarked;
        Color expected;
    };
    const std::array<float, 3> k1 = {0.0f, 0.0f, 1.0f};
    const std::array<float, 3> kHalf = {0.8660254f, 0.0f, 0.5f};
    const std::array<float, 3> k0 = {1.0f, 0.0f, 0.0f};
    // Plain cases show 0.9 of the vertex colour: 0.5 becomes 0.45. The override takes 0.9 of its
    // own colour, 0.2 becoming 0.18, and multiplies alpha by its own: 0.35 * 0.5 = 0.175. A marked
    // vertex keeps its full colour and gains 0.2 of alpha, 0.35 becoming 0.55.
    const Case cases[] = {
        {"facing the light", k1, 0.1f, false, false, {0.45f, 0.9f, 0.225f, 0.1f}},
        {"half turned", kHalf, 0.1f, false, false, {0.45f, 0.9f, 0.225f, 0.35f}},
        {"edge-on, clamped", k0, 0.1f, false, false, {0.45f, 0.9f, 0.225f, 1.0f}},
        {"larger minimum", k1, 0.3f, false, false, {0.45f, 0.9f, 0.225f, 0.3f}},
        {"override colour", kHalf, 0.1f, true, false, {0.18f, 0.36f, 0.54f, 0.175f}},
        {"marked", kHalf, 0.1f, false, true, {0.5f, 1.0f, 0.25f, 0.55f}},
    };
    const std::shared_ptr<Shader>& pXRay = BuiltIn().pXRay;
    const float overrideColor[4] = {0.2f, 0.4f, 0.6f, 0.5f};
    // Set once for all cases. The cases without the override still expect the vertex colour, so
    // they also check that this value has no effect while xray_override_enable is 0.
    ASSERT_TRUE(pXRay->SetFloatVectorParameter("xray_override_color", overrideColor));
    for (const Case& c : cases) {
        Clear();
        ASSERT_TRUE(pXRay->SetFloatParameter("xray_min_transparency", c.fMinimum));
        ASSERT_TRUE(pXRay->SetIntParameter("xray_override_enable", c.bOverride ? 1 : 0));
        Use(pXRay);
        Vertex v;
        v.color = {0.5f, 1.0f, 0.25f, 1.0f};
        v.normal = c.normal;
        v.texCoord = c.bMarked ? std::array<float, 2>{MarkedU, 0.0f} : std::array<float, 2>{0.5f, 0.5f};
        DrawQuad(v);
        pXRay->Release();
        EXPECT_COLOR(ReadPixel(), c.expected, c.pLabel);
    }
    // Puts the shared program back to a white override colour, a minimum of 0.1 and the override
    // off for the tests that follow.
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    pXRay->SetFloatVectorParameter("xray_override_color", white);
    pXRay->SetFloatParameter("xray_min_transparency", 0.1f);
    pXRay->SetIntParameter("xray_override_enable", 0);
}

TEST_F(ShaderPixelTest, UVCheckerShowsSquaresOfBlackAndOneUV)
{
    struct Case
    {
        const char* pLabel;
        std::array<float, 2> uv;
        int nEnableTexture;
        int nWrap;
        Color expected;
    };
    // A coloured square is (1, u, v), so its pixel repeats the coordinates that were sent. The two
    // cases at u = 0.73 differ only in the wrap switch: black with it, (1, 0.73, 0.01) without. At
    // u = -200 the grey vertex colour shows with its red raised by 0.2, and with texturing off it
    // shows unchanged.
    const Case cases[] = {
        {"black square", {0.01f, 0.01f}, 1, 0, {0.0f, 0.0f, 0.0f, Unchecked}},
        {"coloured square", {0.03f, 0.01f}, 1, 0, {1.0f, 0.03f, 0.01f, Unchecked}},
        {"next row", {0.01f, 0.04f}, 1, 0, {1.0f, 0.01f, 0.04f, Unchecked}},
        {"beyond the wrap", {0.73f, 0.01f}, 1, 1, {0.0f, 0.0f, 0.0f, Unchecked}},
        {"without wrap", {0.73f, 0.01f}, 1, 0, {1.0f, 0.73f, 0.01f, Unchecked}},
        {"no texture coordinates", {-200.0f, 0.5f}, 1, 0, {0.7f, 0.5f, 0.5f, Unchecked}},
        {"texturing off", {0.03f, 0.01f}, 0, 0, {0.5f, 0.5f, 0.5f, Unchecked}},
    };
    const std::shared_ptr<Shader>& pChecker = BuiltIn().pUVChecker;
    for (const Case& c : cases) {
        Clear();
        QGLShaderProgram& program = Use(pChecker);
        // These follow Use because Use sets enable_texture and enable_modulo_wrap_x to 0.
        program.setUniformValue("enable_texture", c.nEnableTexture);
        program.setUniformValue("enable_modulo_wrap_x", c.nWrap);
        program.setUniformValue("modulo_wrap_x_value", 0.5f);
        Vertex v;
        v.color = {0.5f, 0.5f, 0.5f, 1.0f};
        v.texCoord = c.uv;
        DrawQuad(v);
        pChecker->Release();
        EXPECT_COLOR(ReadPixel(), c.expected, c.pLabel);
    }
}

// Runs seven programs in three modes. The right half is on the kept side in every mode and serves
// as the reference for the left, so no colour has to be listed for each program.
TEST_F(ShaderPixelTest, TheCutPlaneDiscardsOrFadesTheFarSide)
{
    const Renderer::BuiltInShaders& s = BuiltIn();
    const std::shared_ptr<Shader> programs[] = {s.pPhong,   s.pTextured, s.pTexturedUnlit, s.pOverhang,
                                                s.pXRay,    s.pUVChecker, s.pImageLight};
    for (const std::shared_ptr<Shader>& pShader : programs) {
        for (int nMode : {0, 1, 2}) {
            Clear();
            QGLShaderProgram& program = Use(pShader);
            program.setUniformValue("cut_plane_mode", nMode);
            program.setUniformValue("cut_plane_eqn", 1.0f, 0.0f, 0.0f, 0.0f);  // x < 0 is the far side
            DrawQuad(Vertex());
            pShader->Release();
            const std::string sLabel = pShader->GetName() + " mode " + std::to_string(nMode);
            const Color right = Right();
            // Without this check a program that draws nothing would pass modes 0 and 1, since both
            // halves would then show the clear colour.
            EXPECT_FALSE(Near(right, ClearColor)) << sLabel;
            switch (nMode) {
            case 1:
                EXPECT_COLOR(Left(), ClearColor, sLabel);
                break;
            case 2:
                // Fading keeps the surface's colour and writes alpha 0.1, which arrives unchanged
                // because blending is off.
                EXPECT_COLOR(Left(), (Color{right[0], right[1], right[2], 0.1f}), sLabel);
                break;
            default:
                EXPECT_COLOR(Left(), right, sLabel);
                break;
            }
        }
    }
}

// The quad spans x = 0.25..0.75, around the pixel of Right(). Mirrored in the plane x = 0 it spans
// -0.75..-0.25, around the pixel of Left(). A reflection also reverses the winding on screen, so a
// program that went by the winding alone would swap front and back colours in the mirrored cases.
TEST_F(ShaderPixelTest, TheMirrorPlaneMovesSurfacesAndKeepsTheirFrontAndBack)
{
    struct Case
    {
        bool bFrontFacing;
        bool bMirrored;
    };
    // Tells the default green primary colour from anything else with wide limits, since only the
    // choice between front and back matters here. The clear colour does not pass for it either.
    auto isFrontColour = [](const Color& c) { return c[1] > 0.9f && c[0] < 0.1f && c[2] < 0.1f; };
    const Renderer::BuiltInShaders& s = BuiltIn();
    for (const std::shared_ptr<Shader>& pShader : {s.pPhong, s.pOverhang, s.pUVChecker}) {
        for (const Case& c : {Case{true, false}, Case{true, true}, Case{false, false}, Case{false, true}}) {
            Clear();
            QGLShaderProgram& program = Use(pShader);
            program.setUniformValue("enable_mirror_plane", c.bMirrored ? 1 : 0);
            program.setUniformValue("mirror_plane_origin", 0.0f, 0.0f, 0.0f);
            program.setUniformValue("mirror_plane_normal", 1.0f, 0.0f, 0.0f);
            Vertex v;
            // A back face's normal points away from the viewer.
            v.normal = {0.0f, 0.0f, c.bFrontFacing ? 1.0f : -1.0f};
            // Winding and normal are turned together, as they are for a real back face.
            DrawQuad(v, 0.25f, 0.75f, !c.bFrontFacing);
            pShader->Release();
            const std::string sLabel = pShader->GetName() + (c.bFrontFacing ? " front" : " back") +
                                       (c.bMirrored ? " mirrored" : "");
            const Color drawn = c.bMirrored ? Left() : Right();
            const Color empty = c.bMirrored ? Right() : Left();
            EXPECT_COLOR(empty, ClearColor, sLabel);
            // Needed for the back cases: the clear colour is not the front colour, so an empty
            // pixel would otherwise satisfy the next check.
            EXPECT_FALSE(Near(drawn, ClearColor)) << sLabel;
            EXPECT_EQ(isFrontColour(drawn), c.bFrontFacing) << sLabel << ": " << Describe(drawn);
        }
    }
}

// The band's origin is the centre of pixel column 16: 16.5 * 2 / 32 - 1 = 0.03125. An origin of 0
// would fall on the border between columns 15 and 16 instead of on the pixel that is read.
TEST_F(ShaderPixelTest, TheSymmetryBandBrightensSurfacesAlongThePlane)
{
    // The band is centred on the middle pixel's column.
    const float fMiddleX = (Size / 2 + 0.5f) * 2.0f / Size - 1.0f;
    const Renderer::BuiltInShaders& s = BuiltIn();
    for (const std::shared_ptr<Shader>& pShader : {s.pPhong, s.pTextured, s.pOverhang, s.pImageLight}) {
        for (int nDraw : {0, 1}) {
            Clear();
            QGLShaderProgram& program = Use(pShader);
            program.setUniformValue("draw_symmetry_plane", nDraw);
            program.setUniformValue("symm_plane_origin", fMiddleX, 0.0f, 0.0f);
            // A default QMatrix3x3 is the identity, so the plane is not rotated.
            program.setUniformValue("symm_plane_rotate", QMatrix3x3());
            Vertex v;
            // Mid-grey leaves room for the added 0.3; a component already at 1 would be clamped
            // and hide the band.
            v.color = {0.5f, 0.5f, 0.5f, 1.0f};
            DrawQuad(v);
            pShader->Release();
            // This pixel lies outside the band and gives the program's own colour, to which the
            // expected 0.3 per colour component is added. Alpha must not change.
            const Color away = Right();
            const float fAdded = nDraw == 1 ? 0.3f : 0.0f;
            EXPECT_COLOR(ReadPixel(), (Color{away[0] + fAdded, away[1] + fAdded, away[2] + fAdded, away[3]}),
                         pShader->GetName() + " band " + std::to_string(nDraw));
        }
    }
}

// The coordinates are the same over the whole quad, so each case samples one point of the pattern.
// At u = 1 the body covers v = 0.6 but not 0.9; in the head, v = 0.85 is covered at u = 3.6, while
// 0.7 is already outside at 3.9. Outside the arrow, and for u outside 0..4, the fragment is
// discarded and the clear colour stays.
TEST_F(ShaderPixelTest, TheTiledProgramDrawsAnArrowAlongU)
{
    const float fLength = 4.0f;
    // The stripe value at u = 1: |sin(25)| with the angle in radians, about 0.132. It shows in red
    // in the lower half and in green in the upper half.
    const float s = std::fabs(std::sin(1.0f / fLength * 100.0f));
    struct Case
    {
        const char* pLabel;
        std::array<float, 2> uv;
        Color expected;
    };
    // In the upper half red falls with the distance of v from 0.5: at 0.6 it is 0.9 - 0.15 = 0.75,
    // at 0.85 it is 0.9 - 0.525 = 0.375.
    const Case cases[] = {
        {"body, lower half", {1.0f, 0.5f}, {s, 0.0f, 1.0f, 1.0f}},
        {"body, upper half", {1.0f, 0.6f}, {0.9f - 1.5f * 0.1f, s, 0.0f, 1.0f}},
        {"beside the body", {1.0f, 0.9f}, ClearColor},
        {"head, wider than the body", {3.6f, 0.85f}, {0.9f - 1.5f * 0.35f, std::fabs(std::sin(3.6f / fLength * 100.0f)),
                                                      0.0f, 1.0f}},
        {"beside the head's tip", {3.9f, 0.7f}, ClearColor},
        {"past the end", {4.5f, 0.5f}, ClearColor},
        {"before the start", {-0.1f, 0.5f}, ClearColor},
    };
    const std::shared_ptr<Shader>& pTiled = BuiltIn().pTexturedTiled;
    // Set before the loop and uploaded by the Bind inside Use.
    ASSERT_TRUE(pTiled->SetFloatParameter("max_x_length", fLength));
    for (const Case& c : cases) {
        Clear();
        Use(pTiled);
        Vertex v;
        v.texCoord = c.uv;
        DrawQuad(v);
        pTiled->Release();
        EXPECT_COLOR(ReadPixel(), c.expected, c.pLabel);
    }
    pTiled->SetFloatParameter("max_x_length", 0.0f);
}

// Adds a picture that stays bound for the whole test, on top of the target, light and programs of
// the base fixture.
class LightImagePixelTest : public ShaderPixelTest
{
protected:
    void SetUp() override
    {
        ShaderPixelTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // A uniform picture: every lookup gives this texel.
        std::vector<unsigned char> vPixels;
        // Sixteen RGBA texels for a 4 x 4 picture. The bytes 204, 102, 51 and 255 read back as
        // 0.8, 0.4, 0.2 and 1. As all texels are equal, filtering and wrapping cannot change a
        // lookup.
        for (int i = 0; i < 16; ++i) {
            vPixels.insert(vPixels.end(), {204, 102, 51, 255});
        }
        m_pImage = std::make_shared<xgm::Texture>();
        m_pImage->SetImage(4, 4, vPixels, GL_RGBA);
        ASSERT_NE(m_pImage->Bind(), 0u);
    }
    void TearDown() override
    {
        // The picture goes first, while the context still exists, and the base TearDown's
        // glGetError then covers the unbinding too. It is null when SetUp stopped early.
        if (m_pImage != nullptr) {
            m_pImage->Unbind();
            m_pImage.reset();
        }
        ShaderPixelTest::TearDown();
    }

    std::shared_ptr<xgm::Texture> m_pImage;
};

TEST_F(LightImagePixelTest, RegionAndErrorModesKeepTheLuminanceOfTheLightImage)
{
    // Two weightings of the same texel: l is about 0.471 and scales the region and error colours,
    // g is about 0.497 and scales the vertex colour.
    const float l = 0.2126f * 0.8f + 0.7152f * 0.4f + 0.0722f * 0.2f;
    const float g = 0.299f * 0.8f + 0.587f * 0.4f + 0.114f * 0.2f;
    struct Case
    {
        const char* pLabel;
        int nMode;
        Color vertexColor;
        bool bMarked;
        Color expected;
    };
    const Color white = {1.0f, 1.0f, 1.0f, 1.0f};
    const Color grey = {0.5f, 0.5f, 0.5f, 1.0f};
    // In modes 1 and 2 the pixel is roiColor times l, (0.235, 0.471, 0.118), and in mode 3
    // errColor times l. Marked vertices get the region colour even in mode 0. A grey vertex gives
    // 0.5 * g in each component, and a mode the program does not know behaves like mode 0.
    const Case cases[] = {
        {"plain", 0, white, false, {0.8f, 0.4f, 0.2f, 1.0f}},
        {"coloured vertices", 0, grey, false, {0.5f * g, 0.5f * g, 0.5f * g, 1.0f}},
        {"region", 1, white, false, {0.5f * l, l, 0.25f * l, 1.0f}},
        {"region 2", 2, white, false, {0.5f * l, l, 0.25f * l, 1.0f}},
        {"error", 3, white, false, {l, 0.5f * l, 0.0f, 1.0f}},
        {"marked vertices", 0, white, true, {0.5f * l, l, 0.25f * l, 1.0f}},
        {"unknown mode", 7, white, false, {0.8f, 0.4f, 0.2f, 1.0f}},
    };
    const std::shared_ptr<Shader>& pLight = BuiltIn().pImageLight;
    for (const Case& c : cases) {
        Clear();
        QGLShaderProgram& program = Use(pLight);
        program.setUniformValue("color_mode", c.nMode);
        program.setUniformValue("roiColor", 0.5f, 1.0f, 0.25f, 1.0f);
        program.setUniformValue("errColor", 1.0f, 0.5f, 0.0f, 1.0f);
        Vertex v;
        v.color = c.vertexColor;
        v.texCoord = c.bMarked ? std::array<float, 2>{MarkedU, 0.0f} : std::array<float, 2>{0.5f, 0.5f};
        DrawQuad(v);
        pLight->Release();
        EXPECT_COLOR(ReadPixel(), c.expected, c.pLabel);
    }

    // Back faces are lit, in the striped back colour.
    Clear();
    // Use puts color_mode back to 0, so the unknown mode of the last case does not carry over.
    Use(pLight);
    Vertex back;
    back.normal = {0.0f, 0.0f, -1.0f};
    DrawQuad(back, -1.0f, 1.0f, true);
    pLight->Release();
    const Color c = ReadPixel();
    // Limits instead of exact values, because the stripes vary the colour from place to place. The
    // clear colour's blue of 0.4 fails here, so an undrawn quad is noticed.
    EXPECT_GT(c[2], 0.7f) << Describe(c);
    EXPECT_LT(c[0], 0.3f) << Describe(c);
}

TEST_F(LightImagePixelTest, TexturedProgramsTakeTheTexelOnFrontFacesWithTextureCoordinates)
{
    struct Case
    {
        const char* pLabel;
        bool bUnlit;
        int nEnableTexture;
        std::array<float, 2> uv;
        std::array<float, 3> normal;
        Color expected;
    };
    const std::array<float, 3> facing = {0.0f, 0.0f, 1.0f};
    const std::array<float, 3> tilted = Normalized(0.0f, 0.6f, 0.8f);
    // The lit program scales the texel by the normal's z: 0.8 * 0.8 = 0.64 when tilted. The unlit
    // one shows the texel as it is, and its two fallbacks differ: without coordinates it gives the
    // unlit green 1.0, with texturing off the lit green 0.8.
    const Case cases[] = {
        {"textured", false, 1, {0.5f, 0.5f}, facing, {0.8f, 0.4f, 0.2f, Unchecked}},
        {"textured, lit at an angle", false, 1, {0.5f, 0.5f}, tilted, {0.64f, 0.32f, 0.16f, Unchecked}},
        {"textured without coordinates", false, 1, {-200.0f, 0.5f}, facing, {0.0f, 1.0f, 0.0f, Unchecked}},
        {"textured, texturing off", false, 0, {0.5f, 0.5f}, facing, {0.0f, 1.0f, 0.0f, Unchecked}},
        {"unlit", true, 1, {0.5f, 0.5f}, tilted, {0.8f, 0.4f, 0.2f, Unchecked}},
        {"unlit without coordinates", true, 1, {-200.0f, 0.5f}, tilted, {0.0f, 1.0f, 0.0f, Unchecked}},
        {"unlit, texturing off", true, 0, {0.5f, 0.5f}, tilted, {0.0f, 0.8f, 0.0f, Unchecked}},
    };
    for (const Case& c : cases) {
        const std::shared_ptr<Shader>& pShader = c.bUnlit ? BuiltIn().pTexturedUnlit : BuiltIn().pTextured;
        Clear();
        QGLShaderProgram& program = Use(pShader);
        // After Use, which turns texturing off.
        program.setUniformValue("enable_texture", c.nEnableTexture);
        Vertex v;
        v.texCoord = c.uv;
        v.normal = c.normal;
        DrawQuad(v);
        pShader->Release();
        EXPECT_COLOR(ReadPixel(), c.expected, c.pLabel);
    }
}

}  // namespace
