// Building the eight built-in programs in a real Mesa context: from the
// compiled-in resources, from the source tree in development mode, from a
// development root without shader files (every program fails and drawing
// goes on without shaders), and not at all after a run that died while
// compiling.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QGLContext>
#include <QGLWidget>
#include <QTemporaryDir>

#include <GL/gl.h>

#include <memory>
#include <string>
#include <vector>

#include "FennicTestUtil.h"
#include "GLTestSupport.h"
#include "SceneGraph/Camera.h"
#include "core/Texture.h"
#include "sg/Renderer.h"
#include "sg/Shader.h"
#include "sg/ShaderManager.h"
#include "sys/Config.h"
#include "sys/fcLog.h"

namespace {

using fc::Renderer;
using fc::Shader;

// The order here has to match the keyword list in the compile test, which pairs the two by index.
// It is not the order of registration: overhang is fifth here but seventh in the manager's list.
// The vector holds shared copies, so the programs stay alive as long as it does.
std::vector<std::shared_ptr<Shader>> AllBuiltIn()
{
    const Renderer::BuiltInShaders& s = Renderer::GetBuiltInShaders();
    return {s.pPhong, s.pTextured, s.pTexturedUnlit, s.pTexturedTiled, s.pOverhang, s.pXRay, s.pUVChecker,
            s.pImageLight};
}

// The returned length serves as a mark: taken before an action and handed to LogSince, it cuts off
// whatever was logged earlier.
size_t LogLength()
{
    std::string sHistory;
    fcLog::GetHistory(sHistory);
    return sHistory.size();
}

// If nothing was logged since the mark, nFrom equals the history's size and the result is empty. A
// mark beyond the end makes substr throw std::out_of_range, so the history must not shrink between
// the two calls.
std::string LogSince(size_t nFrom)
{
    std::string sHistory;
    fcLog::GetHistory(sHistory);
    return sHistory.substr(nFrom);
}

class BuiltInShadersTest : public fc::test::GLContextTest
{
protected:
    // The settings file is replaced after the base set-up and before the test body runs, so it is
    // in place when a test creates its Renderer or asks for the compile state.
    void SetUp() override
    {
        fc::test::GLContextTest::SetUp();
        fc::test::UseFreshSettingsFile();
    }
};

TEST_F(BuiltInShadersTest, AllEightProgramsCompileAndLinkFromTheCompiledInResources)
{
    fc::test::ScopedEnvironment noRoot("_HLVD_ROOT", nullptr);
    Renderer renderer(std::make_shared<xgm::Camera>());
    renderer.InitializeShaders();
    ASSERT_TRUE(renderer.m_bShadersAvailable);
    ASSERT_NE(renderer.GetShaderManager(), nullptr);

    // Same order as AllBuiltIn, since index i picks both the program and the name it must carry.
    const std::vector<std::string> vKeywords = {"//PHONG",    "//TEXTURED", "//TEXTURED_UNLIT", "//TEXTURED_TILED",
                                                "//OVERHANG", "//XRAY",     "//UVCHECKER",      "//IMAGELIGHT"};
    const std::vector<std::shared_ptr<Shader>> vPrograms = AllBuiltIn();
    for (size_t i = 0; i < vPrograms.size(); ++i) {
        // A null entry ends the test here, before the lines below dereference it.
        ASSERT_NE(vPrograms[i], nullptr) << vKeywords[i];
        EXPECT_EQ(vPrograms[i]->GetName(), vKeywords[i]);
        // On failure the vertex, fragment and link logs are printed together, because IsCompiled
        // alone does not tell which stage went wrong.
        EXPECT_TRUE(vPrograms[i]->IsCompiled()) << vKeywords[i] << "\n"
                                                << vPrograms[i]->GetVertexLog() << vPrograms[i]->GetFragmentLog()
                                                << vPrograms[i]->GetLinkLog();
        EXPECT_TRUE(vPrograms[i]->Bind()) << vKeywords[i];
        vPrograms[i]->Release();
    }
    // The loop bound the image light program last, yet pActive must still be Phong: it records a
    // chosen program, not the one bound most recently.
    EXPECT_EQ(Renderer::GetBuiltInShaders().pActive, Renderer::GetBuiltInShaders().pPhong);
    // OpenGL keeps an error flag until it is read, so this one check covers the build as well as
    // the bind and release calls of the loop.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // State 1 stands for a compile attempt that came to its end; 2 is the mark of one that was
    // begun and not finished.
    EXPECT_EQ(Config::GetInstance()->GetShaderCompileState(QStringLiteral("any")), 1);

    // The light image is the compiled-in picture, not the blue stand-in.
    ASSERT_NE(renderer.m_pLightImageTexture, nullptr);
    EXPECT_EQ(renderer.m_pLightImageTexture->GetWidth(), 128u);
}

TEST_F(BuiltInShadersTest, ProgramsAreRegisteredByNameAndAsDefaultsOfTheirTypes)
{
    fc::test::ScopedEnvironment noRoot("_HLVD_ROOT", nullptr);
    Renderer renderer(std::make_shared<xgm::Camera>());
    renderer.InitializeShaders();
    const fc::ShaderManager& manager = *renderer.GetShaderManager();
    const Renderer::BuiltInShaders& s = Renderer::GetBuiltInShaders();

    std::vector<std::string> vOrder;
    // The manager lists programs in order of registration, so overhang follows the X-ray and UV
    // checker programs, unlike in AllBuiltIn.
    for (const std::shared_ptr<Shader>& pShader : manager.GetShaders()) {
        vOrder.push_back(pShader->GetName());
    }
    EXPECT_EQ(vOrder, (std::vector<std::string>{"//PHONG", "//TEXTURED", "//TEXTURED_UNLIT", "//TEXTURED_TILED",
                                                 "//XRAY", "//UVCHECKER", "//OVERHANG", "//IMAGELIGHT"}));
    // Each pair is a type number and its default program. Seven of the eight programs appear: the
    // image light program is no type's default and is found by name, and type 7 yields null.
    const std::pair<int, std::shared_ptr<Shader>> defaults[] = {
        {0, s.pPhong}, {1, s.pXRay}, {2, s.pUVChecker}, {3, s.pTextured},
        {4, s.pTexturedUnlit}, {5, s.pTexturedTiled}, {6, s.pOverhang}};
    for (const auto& d : defaults) {
        EXPECT_EQ(manager.FindDefaultShader(d.first), d.second) << d.first;
    }
    EXPECT_EQ(manager.FindDefaultShader(7), nullptr);
    EXPECT_EQ(manager.FindShader("//PHONG"), s.pPhong);
    EXPECT_EQ(manager.FindShader("//IMAGELIGHT"), s.pImageLight);
    EXPECT_EQ(manager.FindShader("//LIGHT_IMAGE"), nullptr);

    // Declared parameters and their defaults.
    float fValue = 0.0f;
    // The start value differs from the expected 0, so a getter that returned true without writing
    // its output would be noticed.
    int nValue = -5;
    EXPECT_TRUE(s.pOverhang->GetFloatParameter("overhang_angle_thresh", fValue));
    EXPECT_FLOAT_EQ(fValue, 0.9063078f);
    // at() throws for an undeclared name, which fails the test, whereas operator[] could not be
    // used on a const map at all.
    EXPECT_FLOAT_EQ(s.pOverhang->GetParameters().at("world_up").fValues[1], 1.0f);
    EXPECT_TRUE(s.pXRay->GetFloatParameter("xray_min_transparency", fValue));
    EXPECT_FLOAT_EQ(fValue, 0.1f);
    EXPECT_FLOAT_EQ(s.pXRay->GetParameters().at("xray_override_color").fValues[3], 1.0f);
    EXPECT_TRUE(s.pXRay->GetIntParameter("xray_enable_depthtest", nValue));
    EXPECT_EQ(nValue, 0);
    EXPECT_TRUE(s.pPhong->GetIntParameter("cut_plane_mode", nValue));
    // These counts pin the declared sets, so declaring another parameter for one of these programs
    // means changing the number here.
    EXPECT_EQ(s.pPhong->GetParameters().size(), 2u);
    EXPECT_EQ(s.pTexturedTiled->GetParameters().size(), 5u);
    EXPECT_EQ(s.pXRay->GetParameters().size(), 6u);
}

TEST_F(BuiltInShadersTest, DevelopmentModeReadsTheSourceTree)
{
    fc::test::ScopedEnvironment root("_HLVD_ROOT", FENNIC_SOURCE_ROOT);
    // The mark is taken before the renderer exists, so the path line searched for below must come
    // from this build and not from an earlier test.
    const size_t nFrom = LogLength();
    Renderer renderer(std::make_shared<xgm::Camera>());
    renderer.InitializeShaders();
    EXPECT_NE(LogSince(nFrom).find(std::string(" [Renderer::InitializeShaders] Devel shader path is ") +
                                   FENNIC_SOURCE_ROOT + "/Src/fennic/resources/shaders/"),
              std::string::npos);
    for (const std::shared_ptr<Shader>& pShader : AllBuiltIn()) {
        EXPECT_TRUE(pShader->IsCompiled()) << pShader->GetName();
    }
}

TEST_F(BuiltInShadersTest, WithoutShaderFilesEveryProgramFailsAndDrawingGoesOnWithoutShaders)
{
    // A development root without the source tree's shader folder.
    QTemporaryDir emptyRoot;
    ASSERT_TRUE(emptyRoot.isValid());
    // The path is kept in a named string so that the pointer from c_str() stays valid while the
    // variable is overridden.
    const std::string sEmptyRoot = emptyRoot.path().toStdString();
    fc::test::ScopedEnvironment root("_HLVD_ROOT", sEmptyRoot.c_str());
    Renderer renderer(std::make_shared<xgm::Camera>());
    renderer.InitializeShaders();
    const Renderer::BuiltInShaders& s = Renderer::GetBuiltInShaders();
    ASSERT_NE(s.pPhong, nullptr);
    // A program that failed is still created and registered under its name; callers learn of the
    // failure from HasFailed or Bind, not from a null pointer.
    EXPECT_EQ(renderer.GetShaderManager()->FindShader("//PHONG"), s.pPhong);
    for (const std::shared_ptr<Shader>& pShader : AllBuiltIn()) {
        EXPECT_TRUE(pShader->HasFailed()) << pShader->GetName();
        EXPECT_FALSE(pShader->Bind()) << pShader->GetName();
    }
    // Eight failed programs leave the same state as eight good ones: the value tells that
    // compiling ended, not that it succeeded.
    EXPECT_EQ(Config::GetInstance()->GetShaderCompileState(QStringLiteral("any")), 1);

    // A draw whose program did not bind runs with fixed-function state.
    glViewport(0, 0, 32, 32);
    // With both matrices at identity, the quad from -1 to 1 fills the 32 by 32 viewport, so the
    // pixel read at (16, 16) lies well inside it.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Lighting would replace the colour set by glColor4f, and a depth test could reject the quad,
    // as only the colour buffer is cleared.
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
    glBegin(GL_QUADS);
    glVertex2f(-1.0f, -1.0f);
    glVertex2f(1.0f, -1.0f);
    glVertex2f(1.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
    GLubyte pixel[4] = {};
    glReadPixels(16, 16, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    // The clear colour is black, so red 0 with green 255 shows that the quad itself was drawn.
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(BuiltInShadersTest, NothingIsBuiltWhileShadersAreDisabledOrUnavailable)
{
    fc::test::ScopedEnvironment noRoot("_HLVD_ROOT", nullptr);
    // Exactly one flag is off in each pass: first unavailable but enabled, then available but
    // disabled. Either one has to be enough to stop the build.
    for (bool bAvailable : {false, true}) {
        Renderer renderer(std::make_shared<xgm::Camera>());
        renderer.m_bShadersAvailable = bAvailable;
        renderer.m_bShadersEnabled = !bAvailable;
        const size_t nFrom = LogLength();
        renderer.InitializeShaders();
        EXPECT_EQ(renderer.GetShaderManager(), nullptr);
        // Not even the shader path line may be logged, so InitializeShaders has to return before
        // it writes anything.
        EXPECT_EQ(LogSince(nFrom), "");
    }
}

// The compile-state cache of the program's settings store lives for the run,
// so a run that finds an unfinished compile mark is a process of its own.
TEST_F(BuiltInShadersTest, AfterARunThatDiedWhileCompilingShadersStayOffWithoutCompiling)
{
    // In this style GoogleTest starts the test program anew for the child instead of merely
    // forking, so the child has its own compile-state cache and GL context.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            fc::test::ScopedEnvironment noRoot("_HLVD_ROOT", nullptr);
            Config::GetInstance()->MarkShaderCompileBegin(QStringLiteral("any"));
            const size_t nFrom = LogLength();
            Renderer renderer(std::make_shared<xgm::Camera>());
            renderer.InitializeShaders();
            int nCode = 0;
            if (renderer.m_bShadersAvailable) {
                // Each failed expectation sets its own bit, so the exit code names them all: 1 for
                // shaders still available, 2 for something compiled, 4 for a lost mark. Code 5,
                // for example, means the first and the last.
                nCode |= 1;
            }
            if (LogSince(nFrom).find("Trying to compile shader") != std::string::npos ||
                Renderer::GetBuiltInShaders().pPhong != nullptr) {
                nCode |= 2;
            }
            if (Config::GetInstance()->GetShaderCompileState(QStringLiteral("any")) != 2) {
                // The unfinished mark set above must still be there afterwards; the refused build
                // may not turn it into a finished one.
                nCode |= 4;
            }
            QDir(fc::test::TemporaryRoot()).removeRecursively();
            std::_Exit(nCode);
        },
        ::testing::ExitedWithCode(0), "");
}

// The built-in programs belong to the GL context they were built in. A
// renderer set up in a context that shares nothing with it (a later main
// window of the process) builds programs of its own; one in the same context
// keeps them. Once that other context is gone, the program's context builds
// them again.
TEST_F(BuiltInShadersTest, ARendererInAnUnsharedContextBuildsProgramsOfItsOwn)
{
    fc::test::ScopedEnvironment noRoot("_HLVD_ROOT", nullptr);
    Renderer first(std::make_shared<xgm::Camera>());
    first.InitializeShaders();
    // Holding this pointer keeps the first program alive, so a later program cannot be given the
    // same address and pass for it in the comparisons below.
    const std::shared_ptr<Shader> pFirst = Renderer::GetBuiltInShaders().pPhong;
    ASSERT_TRUE(pFirst != nullptr && pFirst->IsCompiled());
    Renderer same(std::make_shared<xgm::Camera>());
    // The context already has its programs, so this renderer gets no manager of its own and the
    // shared set stays as it was.
    same.Initialize();
    EXPECT_EQ(same.GetShaderManager(), nullptr);
    EXPECT_EQ(Renderer::GetBuiltInShaders().pPhong, pFirst);
    {
        // The widget is created without a share widget, so its context has no objects in common
        // with the fixture's.
        QGLWidget other;
        other.resize(32, 32);
        other.show();
        // Handling the pending events lets show() take effect before the context is made current.
        QCoreApplication::processEvents();
        other.makeCurrent();
        ASSERT_TRUE(other.isValid());
        Renderer second(std::make_shared<xgm::Camera>());
        second.Initialize();
        ASSERT_NE(second.GetShaderManager(), nullptr);
        const std::shared_ptr<Shader> pSecond = Renderer::GetBuiltInShaders().pPhong;
        // The built-in set is static, so the second renderer's build replaces what every renderer
        // sees, including the first one.
        ASSERT_NE(pSecond, pFirst);
        EXPECT_TRUE(pSecond->IsCompiled());
        EXPECT_EQ(second.GetShaderManager()->FindShader("//PHONG"), pSecond);
        EXPECT_TRUE(pSecond->Bind());
        pSecond->Release();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        other.doneCurrent();
    }
    // GL calls go to whichever context is current, so the fixture's must be current again before
    // Initialize decides whether to build.
    Widget()->makeCurrent();
    Renderer back(std::make_shared<xgm::Camera>());
    back.Initialize();
    // A manager here shows that a rebuild took place; the renderer named same, which found its
    // programs in place, had none.
    ASSERT_NE(back.GetShaderManager(), nullptr);
    EXPECT_TRUE(Renderer::GetBuiltInShaders().pPhong->IsCompiled());
}

}  // namespace
