/*
 * Runs the debug drawing of four deformers against a recorder that stands in for the GL interface,
 * then checks the recorded points and lines. Each block sets constraints, installs the recorder,
 * draws, and passes the expected counts to one shared check. The first constraint set in each
 * block must carry the target that this check looks for.
 */
#include <gtest/gtest.h>

#include "DeformerTestUtil.h"
#include "geometry/PolyLoop3.h"
#include "mesh_processing/LaplacianCurveDeformer.h"
#include "mesh_processing/LaplacianDeformer.h"
#include "mesh_processing/RotInvCoordDeformer.h"
#include "mesh_processing/ThinPlateDeformer.h"
#include "platform/GLRecorder.h"

namespace {

using deformtest::GridID;
using deformtest::MakeGrid;

// Each deformer draws a green point at every constrained vertex and a red one
// at its target, a black line joining them, and a red line along every
// record's offset, leaving the GL state as it found it.
void CheckDrawing(const xgm::GLRecorder& rec, size_t nConstraints, size_t nRecords, const Wm4::Vector3f& vTarget)
{
    // Each constraint gives two points, the vertex and its target.
    EXPECT_EQ(rec.CountVertices(GL_POINTS), 2 * nConstraints);
    EXPECT_EQ(rec.CountPrimitives(GL_LINES), nConstraints + nRecords);
    // A depth of 0 means each attribute push was matched by a pop, and no batch may be left open.
    EXPECT_EQ(rec.AttribDepth(), 0);
    EXPECT_FALSE(rec.InBatch());
    const std::vector<xgm::GLRecorder::Vertex> points = rec.VerticesOf(GL_POINTS);
    // Guards the indexing below, which would run past the end if nothing had been drawn.
    ASSERT_GE(points.size(), 2u);
    // Points come in pairs, so the first is the green vertex and the second the red target of the
    // first constraint drawn.
    EXPECT_EQ(points[0].color[1], 1.0f);
    EXPECT_EQ(points[1].color[0], 1.0f);
    EXPECT_EQ(points[1].pos, (std::array<float, 3>{vTarget.X(), vTarget.Y(), vTarget.Z()}));
    EXPECT_EQ(rec.CountCalls("PushAttrib"), 1u);
}

TEST(DeformerDebugRender, DrawsConstraintsAndOffsets)
{
    xgm::VFTriangleMesh mesh;
    MakeGrid(mesh);
    const Wm4::Vector3f vTarget(10.0f, 10.0f, 3.0f);
    {
        xgm::LaplacianDeformer deformer;
        deformer.SetMesh(&mesh);
        deformer.SetPositionConstraint(static_cast<int>(GridID(10, 10)), vTarget, 1.0f);
        deformer.SetPositionConstraint(3, Wm4::Vector3f(3.0f, 0.0f, 0.0f), 1.0f);
        xgm::GLRecorder rec;
        // Declared after the recorder, so it is destroyed before the recorder it refers to, and
        // each block draws into its own.
        xgm::ScopedGLApi use(rec);
        deformer.DebugRender();
        CheckDrawing(rec, 2, mesh.GetVertexCount(), vTarget);
    }
    {
        // Three frame axes per vertex in place of the offsets.
        xgm::RotInvCoordDeformer deformer;
        deformer.SetMesh(&mesh);
        deformer.SetPositionConstraint(static_cast<int>(GridID(10, 10)), vTarget, 1.0f);
        xgm::GLRecorder rec;
        xgm::ScopedGLApi use(rec);
        deformer.DebugRender();
        CheckDrawing(rec, 1, 3 * mesh.GetVertexCount(), vTarget);
    }
    {
        xgm::ThinPlateDeformer deformer;
        deformer.SetMesh(&mesh);
        deformer.SetROI({GridID(10, 10), GridID(11, 10), GridID(10, 11), GridID(11, 11)});
        deformer.SetConstraint(GridID(10, 10), vTarget, 1.0f, xgm::ThinPlateDeformer::Soft);
        deformer.InvalidateRHS();
        xgm::GLRecorder rec;
        xgm::ScopedGLApi use(rec);
        deformer.DebugRender();
        // The records cover the four vertices of the region, not the whole grid.
        CheckDrawing(rec, 1, 4, vTarget);
    }
    {
        xgm::PolyLoop3f loop;
        for (int i = 0; i < 5; ++i) {
            loop.AppendVertex(Wm4::Vector3f(static_cast<float>(i), static_cast<float>(i % 2), 0.0f));
        }
        xgm::LaplacianCurveDeformer deformer;
        deformer.SetCurve(&loop);
        deformer.SetPositionConstraint(2, vTarget, 1.0f);
        deformer.SetPositionConstraint(9, vTarget, 1.0f);  // no such point: not drawn
        xgm::GLRecorder rec;
        xgm::ScopedGLApi use(rec);
        deformer.DebugRender();
        // One constraint is expected although two were set, because index 9 lies beyond the five
        // points of the curve.
        CheckDrawing(rec, 1, 5, vTarget);
    }
}

}  // namespace
