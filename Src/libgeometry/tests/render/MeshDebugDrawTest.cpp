// The mesh debug tools' triangle highlight, drawn through the recording GL layer.
#include "render/MeshDebugDraw.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "VFTriangleMeshTestUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "platform/GLRecorder.h"

namespace {

using Wm4::Vector3f;
using xgm::VFTriangleMesh;

TEST(MeshDebug, DrawTriangleHighlightDrawsOnlyTheListOnTop)
{
    VFTriangleMesh mesh;
    meshtest::AddGrid(mesh, 2, 2);
    // Vertex normals that differ from vertex to vertex and from the face normals.
    for (auto it = mesh.BeginVertices(); it != mesh.EndVertices(); ++it) {
        Vector3f n(float(*it), 0.0f, 1.0f);
        n.Normalize();
        mesh.SetNormal(*it, n);
    }
    const Wm4::Vector4f color(1.0f, 0.5f, 0.0f, 0.75f);

    struct Case
    {
        const char* pName;
        bool bFaceNormals, bDrawNormals, bBoundaryEdges, bLighting;
    };
    const Case cases[] = {
        {"plain, unlit", true, false, false, false},
        {"lit, vertex normals drawn", false, true, false, true},
        {"with boundary edges", true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        xgm::GLRecorder recorder;
        xgm::ScopedGLApi use(recorder);
        recorder.Enable(GL_LIGHTING);
        recorder.Clear();
        // Ids that are not live triangles are skipped.
        MeshDebug::DrawTriangleHighlight(mesh, {0, 5, 999}, color, c.bFaceNormals, c.bDrawNormals,
                                         c.bBoundaryEdges, c.bLighting);

        // The fill: the two listed triangles in the given colour.
        ASSERT_FALSE(recorder.Batches().empty());
        const xgm::GLRecorder::Batch& fill = recorder.Batches().front();
        EXPECT_EQ(fill.eMode, GLenum(GL_TRIANGLES));
        ASSERT_EQ(fill.vVertices.size(), 6u);
        for (const xgm::GLRecorder::Vertex& v : fill.vVertices) {
            EXPECT_EQ(v.color, (std::array<float, 4>{1.0f, 0.5f, 0.0f, 0.75f}));
        }
        EXPECT_EQ(recorder.CountPrimitives(GL_TRIANGLES), 2u);
        // Face normals: the three corners of a triangle share one normal.
        EXPECT_EQ(fill.vVertices[0].normal == fill.vVertices[1].normal, c.bFaceNormals);
        // The overlays only when asked: normal lines and boundary edges are lines.
        EXPECT_EQ(recorder.CountPrimitives(GL_LINES) > 0, c.bDrawNormals || c.bBoundaryEdges);

        // State set up before the triangles, inside one saved attribute group.
        const std::vector<xgm::GLRecorder::Call>& calls = recorder.Calls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.front().sName, "PushAttrib");
        EXPECT_EQ(static_cast<GLbitfield>(calls.front().vArgs.at(0)), GLbitfield(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT));
        EXPECT_EQ(calls.back().sName, "PopAttrib");
        const auto depth = recorder.CallsNamed("DepthFunc");
        ASSERT_EQ(depth.size(), 1u);
        EXPECT_EQ(depth[0].vArgs.at(0), double(GL_LEQUAL));
        const auto offset = recorder.CallsNamed("PolygonOffset");
        ASSERT_EQ(offset.size(), 1u);
        EXPECT_EQ(offset[0].vArgs, (std::vector<double>{-1.0, 2.0}));
        const char* pLightingCall = c.bLighting ? "Enable" : "Disable";
        bool bLightingSet = false;
        for (const auto& call : recorder.CallsNamed(pLightingCall)) {
            bLightingSet = bLightingSet || call.vArgs.at(0) == double(GL_LIGHTING);
        }
        EXPECT_TRUE(bLightingSet);

        // Everything is restored afterwards.
        EXPECT_TRUE(recorder.IsBalanced());
        EXPECT_TRUE(recorder.IsEnabledCap(GL_LIGHTING));
        EXPECT_FALSE(recorder.IsEnabledCap(GL_POLYGON_OFFSET_FILL));
    }
}

}  // namespace
