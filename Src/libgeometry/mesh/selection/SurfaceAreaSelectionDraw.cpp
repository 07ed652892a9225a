// Drawing of the face selection and of the surface curve, in OpenGL 1.x
// immediate mode through the library's GL dispatch layer. The selection's
// triangles are compiled into one display list that is replayed until the
// selection changes.

#include <vector>

#include "mesh/selection/SurfaceAreaSelection.h"
#include "mesh/core/VFTriangleMesh.h"
#include "platform/GLApi.h"

namespace xgm {

namespace {

// Draws two independent things: the selected and marked triangles, and the curve and stroke
// polylines. The triangles go through a display list cached in m_nDisplayList, where -1 stands for
// no list, and m_bDisplayListValid tells whether its contents may be replayed. The polylines are
// sent afresh on each call, unlit and lifted slightly off the surface.
const GLfloat kMarkedColor[3] = {0.14f, 0.9f, 0.14f};
const GLfloat kClosedCurveColor[3] = {0.08f, 0.08f, 0.08f};
const GLfloat kOpenCurveColor[3] = {0.83f, 0.07f, 0.07f};
// Lift of the curve along the surface normal so that it is not hidden by the surface.
const float kCurveLift = 0.001f;

void CurveVertex(IGLApi& gl, const Frame3f& frame)
{
    const Wm4::Vector3f p = frame.GetOrigin() + frame.GetZAxis() * kCurveLift;
    gl.Vertex3fv(p);
}

}  // namespace

void SurfaceAreaSelection::ReleaseDisplayList()
{
    // The name and the valid flag are separate states. Clearing just the flag keeps the name, and
    // the next DrawSelection compiles into that same list again, replacing its contents.
    if (m_nDisplayList != -1) {
        GL().DeleteLists(static_cast<GLuint>(m_nDisplayList), 1);
        m_nDisplayList = -1;
    }
    m_bDisplayListValid = false;
}

void SurfaceAreaSelection::DrawSelection(const Wm4::Vector4f& vColor, bool bPolygonOffset)
{
    IGLApi& gl = GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_POINT_BIT);
    gl.DepthFunc(GL_LEQUAL);
    gl.Enable(GL_LIGHTING);
    // A positive offset pushes the filled triangles away from the viewer, so lines drawn at the
    // same depth stay visible.
    if (bPolygonOffset) {
        gl.Enable(GL_POLYGON_OFFSET_FILL);
        gl.PolygonOffset(1.0f, 1.0f);
    }

    if (m_bDisplayListValid && m_nDisplayList != -1) {
        gl.CallList(static_cast<GLuint>(m_nDisplayList));
    } else {
        if (m_nDisplayList == -1) {
            const GLuint nList = gl.GenLists(1);
            // No list could be made: draw directly this time.
            m_nDisplayList = nList != 0 ? static_cast<int>(nList) : -1;
        }
        if (m_nDisplayList != -1) {
            // This mode draws while it records, so the frame that rebuilds the list shows the
            // selection too.
            gl.NewList(static_cast<GLuint>(m_nDisplayList), GL_COMPILE_AND_EXECUTE);
        }

        auto DrawTriangles = [&](const std::set<unsigned>& triangles) {
            gl.Begin(GL_TRIANGLES);
            for (unsigned tID : triangles) {
                if (m_pMesh == nullptr || !m_pMesh->IsTriangle(tID)) {
                    continue;
                }
                // IDs past the end of the normal cache fall back to a normal computed by the mesh.
                const Wm4::Vector3f vNormal =
                    tID < m_vTriNormals.size() ? m_vTriNormals[tID] : m_pMesh->GetTriNormal(tID);
                Wm4::Vector3f vTri[3];
                m_pMesh->GetTriVertices(tID, vTri);
                gl.Normal3fv(vNormal);
                gl.Vertex3fv(vTri[0]);
                gl.Vertex3fv(vTri[1]);
                gl.Vertex3fv(vTri[2]);
            }
            gl.End();
        };
        gl.Color4fv(vColor);
        DrawTriangles(m_Selected);
        // Marked triangles come second. One that is also selected has the same depth in both
        // passes, and GL_LEQUAL lets the second colour replace the first.
        gl.Color3fv(kMarkedColor);
        DrawTriangles(m_MarkedTriangles);

        // Without a list the flag stays false, so the next call tries GenLists again.
        if (m_nDisplayList != -1) {
            gl.EndList();
            m_bDisplayListValid = true;
        }
    }
    gl.PopAttrib();
}

void SurfaceAreaSelection::DrawSelection(const Wm4::Vector3f& vColor, bool bPolygonOffset)
{
    DrawSelection(Wm4::Vector4f(vColor[0], vColor[1], vColor[2], 1.0f), bPolygonOffset);
}

void SurfaceAreaSelection::DrawCurves() const
{
    IGLApi& gl = GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    gl.Disable(GL_LIGHTING);
    gl.DepthFunc(GL_LEQUAL);

    if (!m_vCurve.empty()) {
        gl.LineWidth(5.0f);
        gl.Color3fv(m_bCurveClosed ? kClosedCurveColor : kOpenCurveColor);
        gl.Begin(GL_LINE_STRIP);
        for (const Frame3f& frame : m_vCurve) {
            CurveVertex(gl, frame);
        }
        // A line strip does not close itself. With 4 frames, repeating the first gives 5 vertices
        // and the fourth segment.
        if (m_bCurveClosed) {
            CurveVertex(gl, m_vCurve.front());
        }
        gl.End();
    }
    if (!m_vStroke.empty()) {
        gl.LineWidth(3.0f);
        gl.Color3fv(kMarkedColor);
        gl.Begin(GL_LINE_STRIP);
        for (const Frame3f& frame : m_vStroke) {
            CurveVertex(gl, frame);
        }
        gl.End();
    }
    gl.PopAttrib();
}

}  // namespace xgm
