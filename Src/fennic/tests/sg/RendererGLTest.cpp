// The renderer's surface programs in a real Mesa context: what enabling and
// disabling the x-ray program does to depth testing, the symmetry-plane
// rotation as the program receives it, and the texture switch.

#define GL_GLEXT_PROTOTYPES
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <QGLShaderProgram>

#include <memory>
#include <string>
#include <vector>

#include "FennicTestUtil.h"
#include "GLTestSupport.h"
#include "SceneGraph/Camera.h"
#include "sg/ShaderLibraryItem.h"
#include "mesh/core/MeshPolygons.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "sg/MeshDrawOptions.h"
#include "sg/Renderer.h"
#include "sg/Shader.h"

namespace fc {
namespace {

using Wm4::Vector3f;

// Draws with Renderer in a live GL context and then asks GL itself which state was set and which
// was put back. The compiled programs and the active one are shared by all renderers, so SetUp
// builds them at most once, through a renderer that lives on, and TearDown makes the phong program
// active again for the next test. The renderer under test is a separate object that merely uses
// those programs. Enabling and disabling the surface shader come in pairs, and the tests look at
// the state between the two and after them.
class RendererGLTest : public test::GLContextTest
{
protected:
    void SetUp() override
    {
        test::GLContextTest::SetUp();
        // A skip or a fatal failure in the base class returns only from its own SetUp, so it is
        // checked here before any GL call is made.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        const Renderer::BuiltInShaders& s = Renderer::GetBuiltInShaders();
        if (s.pPhong == nullptr || !s.pPhong->IsCompiled()) {
            test::ScopedEnvironment noRoot("_HLVD_ROOT", nullptr);
            // Static, so the renderer that built the programs outlives this test and later tests
            // find them compiled.
            static Renderer s_Builder(std::make_shared<xgm::Camera>());
            s_Builder.InitializeShaders();
        }
        ASSERT_NE(s.pXRay, nullptr);
        m_pCamera->SetViewport(0, 0, 64, 64);
        m_pCamera->SetPerspective(60, 1, 0.1f, 100);
        m_pCamera->SetFrame(Vector3f(0, 0, 5), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 0));
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            Choose("//PHONG");
            // An error left pending by any call of the test fails it here, once the active program
            // is back.
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }
        test::GLContextTest::TearDown();
    }
    void Choose(const char* pKeyword)
    {
        // Selection goes through a library item whose first text is the keyword. It changes the
        // active program for all renderers, not just for m_Renderer.
        auto pItem = std::make_shared<ShaderLibraryItem>();
        pItem->SetShader(QString::fromLatin1(pKeyword), QString());
        m_Renderer.SetActiveShader(pItem);
    }
    static bool DepthWrites()
    {
        // The write mask is a value and not a capability, so glIsEnabled cannot report it.
        GLboolean bMask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &bMask);
        return bMask == GL_TRUE;
    }

    std::shared_ptr<xgm::Camera> m_pCamera = std::make_shared<xgm::Camera>();
    Renderer m_Renderer{m_pCamera};
    MeshDrawOptions m_Options;
};

TEST_F(RendererGLTest, XRayDrawsWithoutDepthTestUnlessAskedAndRestoresIt)
{
    const std::shared_ptr<Shader> pXRay = Renderer::GetBuiltInShaders().pXRay;
    Choose("//XRAY");
    ASSERT_EQ(Renderer::GetBuiltInShaders().pActive, pXRay);
    for (int nDepthTest : {0, 1}) {
        SCOPED_TRACE(nDepthTest);
        pXRay->SetIntParameter("xray_enable_depthtest", nDepthTest);
        // Both states start as the opposite of what the x-ray program sets by default, so a call
        // that did nothing would fail the checks.
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        m_Renderer.EnableDrawSurfaceShader(&m_Options);
        EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, nDepthTest == 1);
        EXPECT_TRUE(glIsEnabled(GL_BLEND));
        // Depth writes are off in both cases; the parameter decides the test alone.
        EXPECT_FALSE(DepthWrites());
        m_Renderer.DisableDrawSurfaceShader();
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_TRUE(DepthWrites());
    }
    // The parameter stays with the shared shader object, so it goes back to 0 for later tests.
    pXRay->SetIntParameter("xray_enable_depthtest", 0);
}

TEST_F(RendererGLTest, AnOverrideIsBoundInsteadOfTheActiveProgram)
{
    // This renderer did not build the programs: it has no manager and pushes nothing.
    m_Renderer.PushDefaultOverrideShader(1);
    EXPECT_TRUE(m_Renderer.m_vOverrideShaderStack.empty());
    const std::shared_ptr<Shader> pXRay = Renderer::GetBuiltInShaders().pXRay;
    // Pushed by hand, because the public push had no effect. While the stack is not empty, its
    // program is bound in place of the active one.
    m_Renderer.m_vOverrideShaderStack.push_back(pXRay);
    glEnable(GL_DEPTH_TEST);
    m_Renderer.EnableDrawSurfaceShader(&m_Options);
    GLint nProgram = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &nProgram);
    EXPECT_EQ(static_cast<GLuint>(nProgram), pXRay->GetProgram()->programId());
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    m_Renderer.DisableDrawSurfaceShader();
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(m_Renderer.PopOverrideShader());
    // The stack is empty again, and popping it then reports false.
    EXPECT_FALSE(m_Renderer.PopOverrideShader());
}

// The program turns points into the plane's frame with the rows of the
// rotation: the first row is the plane's normal here.
TEST_F(RendererGLTest, SymmetryRotationReachesTheProgramRowByRow)
{
    // Written row by row and deliberately not symmetric, so a transposed upload cannot pass.
    const float rows[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    m_Renderer.SetDrawSymmetryPlane(true);
    m_Renderer.SetSymmetryPlaneRotation(rows);
    m_Renderer.EnableDrawSurfaceShader(&m_Options);
    const GLuint nProgram = Renderer::GetBuiltInShaders().pActive->GetProgram()->programId();
    const GLint nLocation = glGetUniformLocation(nProgram, "symm_plane_rotate");
    ASSERT_GE(nLocation, 0);
    GLfloat columns[9] = {};
    // GL returns the matrix by columns, so row i, column j is at j * 3 + i. The 1 in row 0, column
    // 1 must show up at index 3; with rows and columns swapped, -1 would be there.
    glGetUniformfv(nProgram, nLocation, columns);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(columns[j * 3 + i], rows[i * 3 + j]) << "row " << i << " column " << j;
        }
    }
    m_Renderer.DisableDrawSurfaceShader();
    m_Renderer.SetDrawSymmetryPlane(false);
}

TEST_F(RendererGLTest, OnlyTheTexturedProgramsTexture)
{
    struct Case
    {
        const char* pKeyword;
        bool bShaders;
        bool bTextured;
    };
    // The last case turns the programs off: fixed-function drawing keeps texturing, even with the
    // phong keyword chosen.
    const Case cases[] = {
        {"//PHONG", true, false},   {"//XRAY", true, false},          {"//TEXTURED", true, true},
        {"//TEXTURED_UNLIT", true, true}, {"//PHONG", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pKeyword << (c.bShaders ? "" : " without programs"));
        m_Renderer.SetShadersEnabled(true);
        Choose(c.pKeyword);
        // Set after the choice, so that the program is chosen with programs enabled in all cases
        // and only the draw sees the case's setting.
        m_Renderer.SetShadersEnabled(c.bShaders);
        m_Renderer.m_bEnableTexture = true;
        // Without a mesh or buffers nothing is drawn; what counts is that the setup clears the
        // texture flag for programs that do not texture.
        m_Renderer.DrawMeshImmediate(nullptr, Wm4::Vector4f(1, 1, 1, 1), {}, nullptr, nullptr, nullptr);
        EXPECT_EQ(m_Renderer.m_bEnableTexture, c.bTextured);
    }
    m_Renderer.SetShadersEnabled(true);
}

// The lines of polygon borders pass the depth test where they lie on the
// surface; the depth function goes back to what it was after the draw.
TEST_F(RendererGLTest, PolygonBordersLeaveTheDepthFunctionAsTheyFoundIt)
{
    xgm::VFTriangleMesh mesh;
    const unsigned a = mesh.AppendVertex(Vector3f(0, 0, 0));
    const unsigned b = mesh.AppendVertex(Vector3f(1, 0, 0));
    const unsigned c = mesh.AppendVertex(Vector3f(1, 1, 0));
    const unsigned d = mesh.AppendVertex(Vector3f(0, 1, 0));
    // The two triangles share the diagonal from a to c and form one polygon, so its border is the
    // outline of the square.
    const unsigned triangles[2] = {mesh.AppendTriangle(a, b, c), mesh.AppendTriangle(a, c, d)};
    xgm::MeshPolygons polygons;
    ASSERT_GT(polygons.AddPolygon(triangles, 2), 0);
    // The mesh and polygons live on the stack, so the surface is told not to own them.
    const xgm::GSurface surface(&mesh, &polygons, false);
    glDepthFunc(GL_LESS);
    glLineWidth(1.0f);
    m_Renderer.DrawWireframe(&surface);
    GLint nDepthFunc = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &nDepthFunc);
    EXPECT_EQ(nDepthFunc, GL_LESS);
    GLfloat fLineWidth = 0.0f;
    glGetFloatv(GL_LINE_WIDTH, &fLineWidth);
    EXPECT_EQ(fLineWidth, 1.0f);
}

}  // namespace
}  // namespace fc
