// Textures, the texture cache, the vertex buffers and the material-sorted
// buffers in a real Mesa context, and the clipboard of a running application.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QApplication>
#include <QClipboard>
#include <QGLFramebufferObject>

#include <memory>
#include <vector>

#include "GLTestSupport.h"
#include "core/GenericClipboard.h"
#include "core/MaterialSortedVertex3Buffer.h"
#include "core/Texture.h"
#include "core/TextureCache.h"
#include "core/Vertex3Buffer.h"
#include "core/VertexBufferManager.h"
#include "image/Image.h"
#include "core/OpenGLManager.h"
#include "mesh/surface/MaterialSet.h"
#include "platform/GLApi.h"

namespace {

using GLResourcesTest = fc::test::GLContextTest;

// Repeats the pixel width times height times with no padding between rows. With four bytes per
// pixel, 100 x 60 gives 24000 bytes, the tightly packed layout that GL_RGBA input needs.
std::vector<unsigned char> Filled(uint32_t nWidth, uint32_t nHeight, std::initializer_list<unsigned char> pixel)
{
    std::vector<unsigned char> v;
    for (uint32_t i = 0; i < nWidth * nHeight; ++i) {
        v.insert(v.end(), pixel);
    }
    return v;
}

// Follows one texture through three images: the first upload, a same-size replacement that keeps
// the GL name, and a smaller one that gets a new name.
TEST_F(GLResourcesTest, TheImageSitsCentredInItsTextureAndASameSizeImageReusesTheName)
{
    xgm::Texture texture;
    texture.SetImage(100, 60, Filled(100, 60, {255, 0, 0, 255}), GL_RGBA);
    const uint32_t nName = texture.Bind();
    ASSERT_NE(nName, 0u);
    EXPECT_TRUE(glIsTexture(nName));
    GLfloat matrix[16] = {};
    // The matrix has to be read between Bind and Unbind, while the texture's own matrix is in
    // force.
    glGetFloatv(GL_TEXTURE_MATRIX, matrix);
    EXPECT_FLOAT_EQ(matrix[0], 0.9375f);
    // In GL's column order, element 12 is the shift in x. It keeps the centre in place: 0.9375 x
    // 0.5 + 0.03125 = 0.5.
    EXPECT_NEAR(matrix[12], 0.5f - 0.5f * 0.9375f, 1e-6f);
    GLint nWidth = 0, nHeight = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &nWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &nHeight);
    // The texture takes the next powers of two, 128 for 100 and 64 for 60.
    EXPECT_EQ(nWidth, 128);
    EXPECT_EQ(nHeight, 64);
    // glGetTexImage writes the whole level, padding included, so the vector needs room for 128 x
    // 64 texels and not just for the image.
    std::vector<unsigned char> vTexels(128 * 64 * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, vTexels.data());
    // Returns a pointer into vTexels, so the same lambda shows the new contents after the second
    // read-back.
    auto texel = [&](int x, int y) { return &vTexels[(static_cast<size_t>(y) * 128 + x) * 4]; };
    // The margins are (128 - 100) / 2 = 14 columns and (64 - 60) / 2 = 2 rows. The image's first
    // texel is therefore (14, 2) and its last (113, 61).
    EXPECT_EQ(texel(14, 2)[0], 255);
    EXPECT_EQ(texel(113, 61)[0], 255);
    EXPECT_EQ(texel(64, 32)[3], 255);
    texture.Unbind();

    texture.SetImage(100, 60, Filled(100, 60, {0, 0, 255, 255}), GL_RGBA);
    // The same name alone would not prove an upload, so the texels are read again: blue must be
    // there and the old red gone.
    EXPECT_EQ(texture.Bind(), nName);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, vTexels.data());
    EXPECT_EQ(texel(14, 2)[2], 255);
    EXPECT_EQ(texel(14, 2)[0], 0);
    texture.Unbind();

    // Another size retires the name; the next bind deletes it.
    texture.SetImage(1, 1, Filled(1, 1, {0, 255, 0, 255}), GL_RGBA);
    const uint32_t nNew = texture.Bind();
    texture.Unbind();
    EXPECT_NE(nNew, nName);
    EXPECT_FALSE(glIsTexture(nName));
    // A width of 1 is already a power of two, so no padding is added.
    EXPECT_EQ(texture.GetGLWidth(), 1);
    // GL keeps an error until it is asked for, so one check at the end covers the calls before it.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLResourcesTest, TexturesDestroyedOutsideTheRenderLoopAreDeletedInTheNextFrame)
{
    // Declared outside the block so that the name can still be tested once the texture object is
    // gone.
    uint32_t nName = 0;
    {
        xgm::Texture texture;
        texture.SetImage(2, 2, Filled(2, 2, {1, 2, 3, 4}), GL_RGBA);
        nName = texture.Bind();
        texture.Unbind();
    }
    EXPECT_TRUE(glIsTexture(nName));
    // An empty frame is enough: nothing has to be drawn for the waiting name to be deleted.
    OpenGLManager::Get()->BeginRenderLoop();
    OpenGLManager::Get()->EndRenderLoop();
    EXPECT_FALSE(glIsTexture(nName));
}

// Two quads in one buffer: the left one of a material whose diffuse map is
// red, the right one without material, in green; drawn with fixed-function
// texturing that replaces the colour by the texel.
TEST_F(GLResourcesTest, AMaterialSortedBufferDrawsEachMaterialWithItsTexture)
{
    const int nSize = 32;
    // Drawing goes to an offscreen target, so the pixels read back do not depend on a window's
    // size or visibility.
    QGLFramebufferObject target(nSize, nSize);
    ASSERT_TRUE(target.bind());
    glViewport(0, 0, nSize, nSize);
    // With identity matrices the vertex positions are clip coordinates, so x and y from -1 to 1
    // fill the 32 x 32 viewport.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    // With lighting off, the vertex colour reaches the pixel unchanged, which makes exact
    // comparisons possible.
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    auto pMaterials = std::make_shared<xgm::MaterialSet>();
    auto pImage = std::make_shared<xgm::Image>(8, 8, 4);
    pImage->Fill(Wm4::Vector4f(1.0f, 0.0f, 0.0f, 1.0f));
    pMaterials->CreateMaterial("red")->SetDiffuseMap(pImage);
    auto pCache = std::make_shared<xgm::TextureCache>();
    pCache->SetMaterialSet(pMaterials);

    xgm::Vertex3BufferManager manager;
    manager.SetMaterialProvider(pCache);
    // The cast gives null if the manager hands out another kind of buffer, and the assertion then
    // stops the test before the pointer is used.
    auto* pBuffer = dynamic_cast<xgm::MaterialSortedVertex3Buffer*>(manager.GetBuffer(1, true));
    ASSERT_NE(pBuffer, nullptr);
    auto quad = [&](float x0, float x1) {
        const float corners[6][2] = {{x0, -1}, {x1, -1}, {x1, 1}, {x0, -1}, {x1, 1}, {x0, 1}};
        for (const auto& c : corners) {
            xgm::Vertex3f v;
            v.vPosition = Wm4::Vector3f(c[0], c[1], 0.0f);
            v.vNormal = Wm4::Vector3f(0.0f, 0.0f, 1.0f);
            // Both quads are green, so red on the left can come only from the diffuse map.
            v.vColor = Wm4::Vector4f(0.0f, 1.0f, 0.0f, 1.0f);
            v.vSecondColor = Wm4::Vector4f(0.0f, 0.0f, 0.0f, 1.0f);
            // All corners sample the middle of the map, so each quad has one flat colour.
            v.vTexCoord = Wm4::Vector3f(0.5f, 0.5f, 0.0f);
            pBuffer->AppendVertex(v);
        }
    };
    // The material applies to the vertices appended after it, so it is set before each quad.
    pBuffer->SetMaterial(0);
    quad(-1.0f, 0.0f);
    pBuffer->SetMaterial(xgm::MaterialSortedVertex3Buffer::NoMaterial);
    quad(0.0f, 1.0f);

    OpenGLManager::Get()->BeginRenderLoop();
    // Drawing twice with unchanged contents checks that a repeated draw gives the same picture and
    // leaves no state behind.
    pBuffer->Draw(false, false);
    pBuffer->Draw(false, false);
    OpenGLManager::Get()->EndRenderLoop();
    EXPECT_TRUE(pBuffer->IsCompiled());
    // Two draws of the one textured material must share a single cached texture.
    EXPECT_EQ(pCache->GetTextureCount(), 1u);
    EXPECT_EQ(pCache->GetBoundID(), xgm::TextureCache::NoMaterial);

    GLubyte left[4] = {}, right[4] = {};
    // The quads meet at x = 16; the samples at x = 8 and x = 24 lie in the middle of each half,
    // away from the shared edge.
    glReadPixels(nSize / 4, nSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, left);
    glReadPixels(3 * nSize / 4, nSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, right);
    EXPECT_EQ(left[0], 255);
    EXPECT_EQ(left[1], 0);
    EXPECT_EQ(right[0], 0);
    EXPECT_EQ(right[1], 255);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLint nMatrixDepth = 0;
    glMatrixMode(GL_TEXTURE);
    glGetIntegerv(GL_TEXTURE_STACK_DEPTH, &nMatrixDepth);
    glMatrixMode(GL_MODELVIEW);
    // A GL matrix stack starts at depth 1, so 1 means each push was matched by a pop.
    EXPECT_EQ(nMatrixDepth, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    target.release();
}

// glIsBuffer is an entry point of GL 1.5, looked up like the program's own.
bool IsBufferName(GLuint nName)
{
    using IsBufferProc = GLboolean (*)(GLuint);
    // If the entry point is absent the result is false, so the checks that expect a live name fail
    // instead of calling through a null pointer.
    const auto pIsBuffer = reinterpret_cast<IsBufferProc>(xgm::GL().GetProcAddress("glIsBuffer"));
    return pIsBuffer != nullptr && pIsBuffer(nName) == GL_TRUE;
}

// The view's buffers go into buffer objects where the context has them: the
// pixels are the records' colours, the GL state is left as it was, and a
// buffer destroyed outside the frame gives its buffer object back in the next.
TEST_F(GLResourcesTest, AVertexBufferDrawsFromABufferObjectAndLeavesTheStateClean)
{
    const int nSize = 32;
    QGLFramebufferObject target(nSize, nSize);
    ASSERT_TRUE(target.bind());
    glViewport(0, 0, nSize, nSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    struct Case
    {
        const char* pName;
        Wm4::Vector4f left, right;
    };
    // Covers a buffer with a single colour throughout and one whose colour changes between the
    // quads.
    const Case cases[] = {
        {"one colour", Wm4::Vector4f(0, 0, 1, 1), Wm4::Vector4f(0, 0, 1, 1)},
        {"a colour per half", Wm4::Vector4f(1, 0, 0, 1), Wm4::Vector4f(0, 1, 0, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // Clears the previous case's picture, so a draw that produces nothing cannot pass on old
        // pixels.
        glClear(GL_COLOR_BUFFER_BIT);
        uint32_t nName = 0;
        {
            // The inner block ends the buffer's life outside a frame while nName survives for the
            // checks that follow.
            xgm::Vertex3Buffer buffer;
            auto quad = [&](float x0, float x1, const Wm4::Vector4f& color) {
                const float corners[6][2] = {{x0, -1}, {x1, -1}, {x1, 1}, {x0, -1}, {x1, 1}, {x0, 1}};
                for (const auto& corner : corners) {
                    xgm::Vertex3f v;
                    v.vPosition = Wm4::Vector3f(corner[0], corner[1], 0.0f);
                    v.vNormal = Wm4::Vector3f(0.0f, 0.0f, 1.0f);
                    v.vColor = color;
                    v.vSecondColor = Wm4::Vector4f(0.0f, 0.0f, 0.0f, 1.0f);
                    buffer.AppendVertex(v);
                }
            };
            quad(-1.0f, 0.0f, c.left);
            quad(0.0f, 1.0f, c.right);
            OpenGLManager::Get()->BeginRenderLoop();
            buffer.Draw(false, false);
            buffer.Draw(false, false);
            OpenGLManager::Get()->EndRenderLoop();
            EXPECT_TRUE(buffer.IsInBufferObject());
            nName = buffer.GetBufferObject();
            EXPECT_TRUE(IsBufferName(nName));
            // The buffer object takes the place of a display list, so no list may have been made.
            EXPECT_EQ(buffer.GetDisplayList(), 0u);

            GLubyte left[4] = {}, right[4] = {};
            glReadPixels(nSize / 4, nSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, left);
            glReadPixels(3 * nSize / 4, nSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, right);
            for (int k = 0; k < 3; ++k) {
                // The table's components are 0 or 1, so the conversion gives exactly 0 or 255 and
                // rounding plays no part.
                EXPECT_EQ(left[k], static_cast<GLubyte>(255.0f * c.left[k])) << k;
                EXPECT_EQ(right[k], static_cast<GLubyte>(255.0f * c.right[k])) << k;
            }
            // Starting at -1 keeps a failed query from looking like the expected 0.
            GLint nBound = -1;
            glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &nBound);
            EXPECT_EQ(nBound, 0);
            EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
            EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
            EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
            // The current colour is the last vertex's, as a list leaves it.
            GLfloat current[4] = {};
            // GL leaves the current colour undefined after drawing from a colour array, so the
            // buffer has to set it itself. The right quad is appended last, hence c.right.
            glGetFloatv(GL_CURRENT_COLOR, current);
            for (int k = 0; k < 4; ++k) {
                EXPECT_FLOAT_EQ(current[k], c.right[k]) << k;
            }
        }
        // Destroyed outside the frame: deleted at the end of the next one.
        EXPECT_TRUE(IsBufferName(nName));
        OpenGLManager::Get()->BeginRenderLoop();
        OpenGLManager::Get()->EndRenderLoop();
        EXPECT_FALSE(IsBufferName(nName));
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    target.release();
}

// Qt's clipboard belongs to the application object, so this test relies on a QApplication already
// running.
TEST_F(GLResourcesTest, ClipboardTextReachesTheApplicationClipboard)
{
    fc::GenericClipboard clipboard;
    clipboard.SetText("1.000000 2.500000 -3.000000");
    EXPECT_EQ(QApplication::clipboard()->text(QClipboard::Clipboard).toStdString(), "1.000000 2.500000 -3.000000");
    clipboard.SetText("\xc3\xa9t\xc3\xa9");  // UTF-8
    // The five bytes decode to three characters. Comparing as QString catches text that was passed
    // on byte by byte in another encoding.
    EXPECT_EQ(QApplication::clipboard()->text(QClipboard::Clipboard), QString::fromUtf8("\xc3\xa9t\xc3\xa9"));
    // Null is accepted and leaves the clipboard alone, so the previous text is still expected.
    clipboard.SetText(nullptr);
    EXPECT_EQ(QApplication::clipboard()->text(QClipboard::Clipboard), QString::fromUtf8("\xc3\xa9t\xc3\xa9"));
}

}  // namespace
