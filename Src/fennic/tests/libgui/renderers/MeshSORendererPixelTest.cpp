// Mesh and reference mesh objects in a real Mesa context: the scene renderer
// draws them through their registered renderers; a mesh object's pixels fill
// its projected box and nothing outside it, a reference mesh drawn as the
// target is opaque red; and the render cache replays what it recorded.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QGLFramebufferObject>

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "SceneRenderTargetTest.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/StaticReferenceMeshSO.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/renderers/StaticReferenceMeshSORenderer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "sg/MeshRenderCache.h"
#include "sg/Renderer.h"
#include "sys/Config.h"

namespace fc {
namespace {

using Wm4::Vector2f;
using Wm4::Vector3f;

// The read-backs below take the whole target at 4 bytes a pixel, 160 x 120 x 4 = 76800 bytes. A
// row is 640 bytes, a multiple of OpenGL's default pack alignment of 4, so rows follow each other
// without padding and a pixel starts at (y * Width + x) * 4.
constexpr int Width = 160;
constexpr int Height = 120;

std::shared_ptr<xgm::GSurface> MakeCubeSurface(const Vector3f& vMin, const Vector3f& vMax, const Wm4::Vector4f& color)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    // Bits 0, 1 and 2 of i choose the maximum in X, Y and Z: vertex 5 is (max, min, max). The face
    // table below depends on this numbering.
    for (int i = 0; i < 8; ++i) {
        mesh.AppendVertex(Vector3f((i & 1) ? vMax.X() : vMin.X(), (i & 2) ? vMax.Y() : vMin.Y(),
                                   (i & 4) ? vMax.Z() : vMin.Z()));
    }
    // Each quad runs counter-clockwise seen from outside, so its normal points outward: 4, 5, 7
    // turns from +X to +Y on the maximum Z side and gives +Z. The quad is then cut along the
    // diagonal from its first to its third corner.
    const unsigned faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
        mesh.AppendTriangle(f[0], f[1], f[2]);
        mesh.AppendTriangle(f[0], f[2], f[3]);
    }
    for (unsigned v = 0; v < 8; ++v) {
        mesh.SetVertexColor(v, color);
    }
    return pSurface;
}

std::shared_ptr<MeshSO> MakeCubeObject(const Vector3f& vMin, const Vector3f& vMax)
{
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(MakeCubeSurface(vMin, vMax, Wm4::Vector4f(0.8f, 0.8f, 0.8f, 1.0f)));
    return pObject;
}

class MeshSORendererPixelTest : public test::SceneRenderTargetTest
{
protected:
    void SetUp() override
    {
        // The steps after this build on what the target brings, so they are left out when it could
        // not be set up.
        if (!SetUpTarget(Width, Height, true)) {
            return;
        }
        RegisterStandardSORenderers(*m_pSceneRenderer);
        Config::GetInstance()->SetMeshColorMode(0);
        // The depth test lets the nearest face win whatever the drawing order, and with culling
        // off the winding does not decide whether a face is drawn. The black clear colour is what
        // the tests take as background.
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glClearColor(0, 0, 0, 1);
    }
};

TEST_F(MeshSORendererPixelTest, ALitCubeFillsItsProjectedBoxAndNothingOutside)
{
    // The box is uneven but centred on (0.25, 0.25, 0), the point the camera looks at from
    // straight in front.
    const Vector3f vMin(-1.0f, -0.5f, -0.8f), vMax(1.5f, 1.0f, 0.8f);
    auto pObject = MakeCubeObject(vMin, vMax);
    m_pContext->GetScene()->AddSceneObject(pObject, false);
    // Confirms that the scene renderer picks this kind of renderer for the object, so the pixels
    // below say something about it.
    ASSERT_NE(std::dynamic_pointer_cast<MeshSORenderer>(m_pSceneRenderer->FindSORenderer(pObject)), nullptr);
    LookFrom(Vector3f(0.25f, 0.25f, 8.0f), Vector3f(0.25f, 0.25f, 0.0f));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_pSceneRenderer->RenderSceneObjects(&m_Renderer);

    std::vector<unsigned char> vBytes(Width * Height * 4);
    glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, vBytes.data());

    float fMinX = FLT_MAX, fMaxX = -FLT_MAX, fMinY = FLT_MAX, fMaxY = -FLT_MAX;
    // A box is convex, so with all of it in front of the camera the rectangle around its eight
    // projected corners holds every pixel it can cover.
    for (int i = 0; i < 8; ++i) {
        const Vector3f vCorner(i & 1 ? vMax.X() : vMin.X(), i & 2 ? vMax.Y() : vMin.Y(), i & 4 ? vMax.Z() : vMin.Z());
        Vector2f vScreen;
        m_pCamera->WorldToScreen(vCorner, vScreen);
        fMinX = std::min(fMinX, vScreen.X());
        fMaxX = std::max(fMaxX, vScreen.X());
        fMinY = std::min(fMinY, vScreen.Y());
        fMaxY = std::max(fMaxY, vScreen.Y());
    }
    // With a box only a few pixels wide, hardly any pixel would count as inside.
    ASSERT_GT(fMaxX - fMinX, 20.0f);
    size_t nLitInside = 0, nInside = 0, nOutsideWrong = 0;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const unsigned char* p = &vBytes[(y * Width + x) * 4];
            const bool bLit = p[0] > 20 || p[1] > 20 || p[2] > 20;
            const float cx = x + 0.5f, cy = y + 0.5f;
            // Pixel centres within 1.5 pixels of the border count as neither, since rasterizing
            // may round them either way. With fMinX = 40, centres below 38.5 are outside, and only
            // centres above 41.5 can be inside.
            if (cx < fMinX - 1.5f || cx > fMaxX + 1.5f || cy < fMinY - 1.5f || cy > fMaxY + 1.5f) {
                nOutsideWrong += bLit ? 1 : 0;
            } else if (cx > fMinX + 1.5f && cx < fMaxX - 1.5f && cy > fMinY + 1.5f && cy < fMaxY - 1.5f) {
                ++nInside;
                nLitInside += bLit ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(nOutsideWrong, 0u);
    // Seen nearly straight on, the front face and thin slivers of the sides fill the box.
    EXPECT_GT(float(nLitInside), 0.97f * float(nInside));
}

// The cache's list, recorded once and replayed, shows the same pixels; a
// mesh added later is recorded into the same list and shows up.
TEST_F(MeshSORendererPixelTest, TheRenderCacheRecordsOnceReplaysAndRecordsAgainAfterAddMesh)
{
    // Neither object joins the scene; only their meshes go to the cache.
    auto pLeft = MakeCubeObject(Vector3f(-3, -1, -1), Vector3f(-1, 1, 1));
    auto pRight = MakeCubeObject(Vector3f(1, -1, -1), Vector3f(3, 1, 1));
    LookFrom(Vector3f(0, 0, 10), Vector3f(0, 0, 0));
    auto Snapshot = [&](xgm::MeshRenderCache& cache) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        cache.Render(&m_Renderer, nullptr);
        std::vector<unsigned char> vBytes(Width * Height * 4);
        glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, vBytes.data());
        return vBytes;
    };
    auto IsRed = [&](const std::vector<unsigned char>& v, const Vector3f& vPoint) {
        Vector2f s;
        m_pCamera->WorldToScreen(vPoint, s);
        // The projected position is cut down to a pixel index without a bounds check, so vPoint
        // must be in view. The wide thresholds leave room for shading.
        const unsigned char* p = &v[(int(s.Y()) * Width + int(s.X())) * 4];
        return p[0] > 100 && p[1] < 40 && p[2] < 40;
    };
    xgm::MeshRenderCache cache;
    cache.AddMesh(pLeft->GetSurface()->GetMesh(), Wm4::Vector4f(1, 0, 0, 1), 0);
    const std::vector<unsigned char> vFirst = Snapshot(cache);
    ASSERT_TRUE(cache.IsValid());
    const uint32_t nList = cache.GetDisplayList();
    EXPECT_TRUE(glIsList(nList));
    const std::vector<unsigned char> vReplay = Snapshot(cache);
    EXPECT_EQ(vFirst, vReplay);
    EXPECT_TRUE(IsRed(vReplay, Vector3f(-2, 0, 1)));
    // The right cube's place is still empty here, so the red found there at the end comes from the
    // second mesh.
    EXPECT_FALSE(IsRed(vReplay, Vector3f(2, 0, 1)));

    cache.AddMesh(pRight->GetSurface()->GetMesh(), Wm4::Vector4f(1, 0, 0, 1), 0);
    EXPECT_FALSE(cache.IsValid());
    const std::vector<unsigned char> vSecond = Snapshot(cache);
    EXPECT_EQ(cache.GetDisplayList(), nList);
    EXPECT_TRUE(IsRed(vSecond, Vector3f(-2, 0, 1)));
    EXPECT_TRUE(IsRed(vSecond, Vector3f(2, 0, 1)));
}

// A reference mesh drawn in the renderer's main colour (vertex colours off,
// which would otherwise win over any main colour): white-lit as an ordinary
// object, opaque red once it is the target (drawn last, see-through targets
// switched on), and nothing outside its box either way.
TEST_F(MeshSORendererPixelTest, AReferenceMeshDrawnAsTheTargetIsOpaqueRed)
{
    Config::GetInstance()->SetRenderTargetTransparent(true);
    m_Renderer.m_bNoVertexColors = true;
    auto pReference = std::make_shared<StaticReferenceMeshSO>();
    // The vertex colour has more green than red or blue, so if it were used after all, the grey
    // check would fail.
    pReference->SetSurface(MakeCubeSurface(Vector3f(-1, -1, -1), Vector3f(1, 1, 1), Wm4::Vector4f(0.6f, 0.9f, 0.6f, 1)));
    const std::shared_ptr<Scene> pScene = m_pContext->GetScene();
    pScene->AddSceneObject(pReference, false);
    ASSERT_NE(std::dynamic_pointer_cast<StaticReferenceMeshSORenderer>(m_pSceneRenderer->FindSORenderer(pReference)),
              nullptr);
    LookFrom(Vector3f(0, 0, 8), Vector3f(0, 0, 0));
    auto Draw = [&] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_pSceneRenderer->RenderSceneObjects(&m_Renderer);
        std::vector<unsigned char> vBytes(Width * Height * 4);
        glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, vBytes.data());
        return vBytes;
    };
    // Pixels of the front face (well inside) and of the background (well outside).
    Vector2f vLow, vHigh;
    // The camera looks straight at the cube, so the front face at z = 1 projects to an upright
    // rectangle that hides the rest. Its two opposite corners therefore give the cube's whole
    // outline.
    m_pCamera->WorldToScreen(Vector3f(-1, -1, 1), vLow);
    m_pCamera->WorldToScreen(Vector3f(1, 1, 1), vHigh);
    ASSERT_GT(vHigh.X() - vLow.X(), 20.0f);
    // Returns how many pixels of the chosen region pass the test and how many there are. Pixels
    // from 2 inside the outline to 8 outside it belong to neither region, which keeps edge pixels
    // out of both counts.
    auto Count = [&](const std::vector<unsigned char>& v, bool bInside, const std::function<bool(const unsigned char*)>& test) {
        size_t n = 0, nAll = 0;
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x) {
                const float cx = x + 0.5f, cy = y + 0.5f;
                const bool bIn = cx > vLow.X() + 2 && cx < vHigh.X() - 2 && cy > vLow.Y() + 2 && cy < vHigh.Y() - 2;
                const bool bOut = cx < vLow.X() - 8 || cx > vHigh.X() + 8 || cy < vLow.Y() - 8 || cy > vHigh.Y() + 8;
                if (bInside ? bIn : bOut) {
                    ++nAll;
                    n += test(&v[(y * Width + x) * 4]) ? 1 : 0;
                }
            }
        }
        return std::make_pair(n, nAll);
    };
    // Alpha must be full as well as the colour red, since the target has to end up opaque.
    auto IsRed = [](const unsigned char* p) { return p[0] > 60 && p[1] < 20 && p[2] < 20 && p[3] == 255; };
    auto IsGrey = [](const unsigned char* p) {
        return p[0] > 40 && std::abs(p[0] - p[1]) <= 3 && std::abs(p[1] - p[2]) <= 3;
    };
    auto IsBlack = [](const unsigned char* p) { return p[0] < 10 && p[1] < 10 && p[2] < 10; };

    const std::vector<unsigned char> vOwn = Draw();
    const auto own = Count(vOwn, true, IsGrey);
    // Equal numbers mean that each pixel of the region passed. Two zeros would be equal too; the
    // width check above and the count of more than 100 below rule that out, as both draws use the
    // same region.
    EXPECT_EQ(own.first, own.second);
    const auto ownBackground = Count(vOwn, false, IsBlack);
    EXPECT_EQ(ownBackground.first, ownBackground.second);

    // Only the target changes between the two draws; camera and mesh stay, so vLow and vHigh still
    // hold.
    pScene->SetProjectionTarget(pReference);
    const std::vector<unsigned char> vTarget = Draw();
    const auto red = Count(vTarget, true, IsRed);
    ASSERT_GT(red.second, 100u);
    EXPECT_EQ(red.first, red.second);
    const auto background = Count(vTarget, false, IsBlack);
    EXPECT_EQ(background.first, background.second);
}

}  // namespace
}  // namespace fc
