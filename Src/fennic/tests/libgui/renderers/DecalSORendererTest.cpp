// The decal renderer against the GL recorder: the decal's frame as a point and
// three axes as long as its radius (the decal placed on a plane object).

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "RecordingGLTest.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/DecalSO.h"
#include "SceneGraph/MeshSO.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "libgui/renderers/DecalSORenderer.h"
#include "platform/DebugOutput.h"
#include "sg/Renderer.h"

namespace fc {
namespace {

using Wm4::Vector3f;
using xgm::GLRecorder;

// A mesh object: a square of side 20 through the frame's origin, in the plane
// of its X and Y axes, facing along its Z axis (so that a decal placed by the
// frame sits exactly on it).
std::shared_ptr<MeshSO> PlaneThrough(const xgm::Frame3f& frame)
{
    // The surface supplies its own mesh, which is filled in place through the reference before the
    // surface is given to the object.
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    const Vector3f o = frame.GetOrigin(), x = 10.0f * frame.GetAxis(0), y = 10.0f * frame.GetAxis(1);
    // The axes are already scaled by 10, so a corner such as o + x + y lies 10 along each axis and
    // each side measures 20. The fifth vertex is the frame's origin itself, so the decal's point
    // coincides with a mesh vertex and no rounding from interpolation comes in.
    const unsigned a = mesh.AppendVertex(o - x - y), b = mesh.AppendVertex(o + x - y), c = mesh.AppendVertex(o + x + y),
                   d = mesh.AppendVertex(o - x + y), e = mesh.AppendVertex(o);
    // Each triangle runs along one side and ends at the centre. With this winding the normals
    // point along X cross Y, which is the frame's Z axis; swapping two indices would turn that
    // quarter of the square over.
    mesh.AppendTriangle(a, b, e);
    mesh.AppendTriangle(b, c, e);
    mesh.AppendTriangle(c, d, e);
    mesh.AppendTriangle(d, a, e);
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

class DecalSORendererTest : public test::RecordingGLTest
{
protected:
    // Declared before the renderer because members are initialised in declaration order and the
    // renderer takes this pointer in its initialiser.
    std::shared_ptr<xgm::Camera> m_pCamera = std::make_shared<xgm::Camera>();
    Renderer m_Renderer{m_pCamera};
};

TEST_F(DecalSORendererTest, FrameIsAPointAndThreeAxesAsLongAsTheRadius)
{
    struct Case
    {
        const char* pName;
        xgm::Frame3f frame;
        float fRadius;
    };
    // The second case permutes the axes, so world axes drawn by mistake would show. Its axis 0 is
    // (0, 1, 0) and its radius 2, so the first line must run from (1, 2, 3) to (1, 4, 3).
    const Case cases[] = {
        {"half a unit at the origin", xgm::Frame3f(), 0.5f},
        {"turned and moved", xgm::Frame3f(Vector3f(1, 2, 3), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0)),
         2.0f},
    };
    const std::array<float, 4> axisColors[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        auto pDecal = std::make_shared<DecalSO>(PlaneThrough(c.frame));
        pDecal->SetFrame(c.frame);
        pDecal->SetRadius(c.fRadius);
        // What follows compares the drawing with c.frame, which only makes sense if the decal kept
        // that origin when it was placed on the object.
        ASSERT_EQ(c.frame.GetOrigin(), pDecal->GetFrame().GetOrigin());
        // The prototype is bound to a different, empty decal. A clone that kept the prototype's
        // decal would draw the wrong frame and fail in the second case.
        const std::shared_ptr<SORenderer> pRenderer =
            DecalSORenderer(std::make_shared<DecalSO>()).CloneFor(pDecal);
        // Whatever was recorded during set-up is dropped, so the exact counts below belong to this
        // one Render call.
        m_Rec.Clear();
        pRenderer->Render(&m_Renderer, nullptr);

        const std::vector<GLRecorder::Vertex> vPoints = m_Rec.VerticesOf(GL_POINTS);
        ASSERT_EQ(vPoints.size(), 1u);
        // The origin is passed through unchanged and can be compared exactly. The line ends
        // further down are computed from the radius and an axis, hence their tolerance of 1e-6.
        EXPECT_EQ(Vector3f(vPoints[0].pos[0], vPoints[0].pos[1], vPoints[0].pos[2]), c.frame.GetOrigin());
        EXPECT_EQ(vPoints[0].color, axisColors[0]);
        ASSERT_EQ(m_Rec.CountCalls("PointSize"), 1u);
        EXPECT_EQ(m_Rec.CallsNamed("PointSize")[0].vArgs[0], 10.0);

        const std::vector<GLRecorder::Vertex> vLines = m_Rec.VerticesOf(GL_LINES);
        // Three separate segments of two vertices each: axis i starts at index 2 * i and ends at 2
        // * i + 1. The size is asserted first because the loop indexes up to 5.
        ASSERT_EQ(vLines.size(), 6u);
        for (int i = 0; i < 3; ++i) {
            const Vector3f vFrom(vLines[2 * i].pos[0], vLines[2 * i].pos[1], vLines[2 * i].pos[2]);
            const Vector3f vTo(vLines[2 * i + 1].pos[0], vLines[2 * i + 1].pos[1], vLines[2 * i + 1].pos[2]);
            EXPECT_EQ(vFrom, c.frame.GetOrigin());
            EXPECT_LT((vTo - (c.frame.GetOrigin() + c.fRadius * c.frame.GetAxis(i))).Length(), 1e-6f);
            EXPECT_EQ(vLines[2 * i].color, axisColors[i]);
        }
        EXPECT_EQ(m_Rec.CallsNamed("LineWidth")[0].vArgs[0], 2.0);
        // Other states may be disabled too, so one call naming GL_LIGHTING anywhere among them is
        // enough.
        bool bUnlit = false;
        for (const GLRecorder::Call& call : m_Rec.CallsNamed("Disable")) {
            bUnlit = bUnlit || call.vArgs[0] == GL_LIGHTING;
        }
        EXPECT_TRUE(bUnlit);
        EXPECT_EQ(m_Rec.AttribDepth(), 0);
        EXPECT_TRUE(m_Rec.IsBalanced());
        // The decal renderer does not report a current cached frame even directly after drawing
        // one.
        EXPECT_FALSE(pRenderer->IsCachedFrameCurrent());
    }
}

TEST_F(DecalSORendererTest, RadiusIsUnsetUntilGivenAndNeverTooSmall)
{
    // Two separate rules: -1 marks a radius that was never given, while a given radius of 0 is
    // raised to 0.0001.
    DecalSO decal;
    EXPECT_EQ(decal.GetRadius(), -1.0f);
    decal.SetRadius(0.0f);
    EXPECT_EQ(decal.GetRadius(), 0.0001f);
    EXPECT_EQ(decal.GetTypeName(), "DecalSO");
}

TEST_F(DecalSORendererTest, ThePrototypeClonesOnlyForDecals)
{
    DecalSORenderer prototype(std::make_shared<DecalSO>());
    // The capture starts before both clones. The decal is cloned first, so the missing message
    // there and its presence after the null clone can be told apart in the same text.
    xgm::DebugOutputCapture debug;
    const std::shared_ptr<SORenderer> pRenderer = prototype.CloneFor(std::make_shared<DecalSO>());
    EXPECT_EQ(debug.Text().find("pDecalSO"), std::string::npos);
    prototype.CloneFor(nullptr)->Render(&m_Renderer, nullptr);  // draws nothing, does not crash
    EXPECT_NE(debug.Text().find("pDecalSO"), std::string::npos);
    EXPECT_EQ(m_Rec.CountVertices(), 0u);
}

}  // namespace
}  // namespace fc
