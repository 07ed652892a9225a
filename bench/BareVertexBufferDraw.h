#pragma once
// The reference the view benchmarks set beside the program's drawing: the
// mesh as per-face-normal triangles in one vertex buffer object, timed as a
// clear plus one glDrawArrays with fixed-function lighting, each repetition
// ending with glFinish. Used by view_draw_bench and brush_stroke_bench, in the
// GL context of their view's widget. Include it first, or define
// GL_GLEXT_PROTOTYPES before any GL header, for the buffer entry points.

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>

#include <benchmark/benchmark.h>

#include <QGLWidget>

#include <cmath>
#include <cstddef>
#include <functional>
#include <vector>

namespace benchdraw {

// Appends one triangle, three vertices of position then normal, with the
// normal of its face (zero for a degenerate face).
template <typename Point>
void AppendFaceNormalTriangle(std::vector<float>& vData, const Point& p0, const Point& p1, const Point& p2)
{
    const float e1[3] = {float(p1[0] - p0[0]), float(p1[1] - p0[1]), float(p1[2] - p0[2])};
    const float e2[3] = {float(p2[0] - p0[0]), float(p2[1] - p0[1]), float(p2[2] - p0[2])};
    float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const float fLength = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (fLength > 0) {
        for (float& f : n) {
            f /= fLength;
        }
    }
    for (const Point* p : {&p0, &p1, &p2}) {
        const Point& q = *p;
        vData.insert(vData.end(), {float(q[0]), float(q[1]), float(q[2]), n[0], n[1], n[2]});
    }
}

// Times the draw of vData (AppendFaceNormalTriangle's layout) seen from
// fEyeDistance along +z towards the origin, with a 30 degree field of view.
// GL state is saved before and restored after; the buffer is freed.
// fAroundLoop, when given, runs with true once the state is set and with false
// after the timed loop (to draw with a program of the caller's instead of
// fixed-function lighting).
inline void TimeBareDraw(benchmark::State& state, QGLWidget* pWidget, const std::vector<float>& vData,
                         float fEyeDistance, const std::function<void(bool)>& fAroundLoop = {})
{
    const GLsizei nVertices = static_cast<GLsizei>(vData.size() / 6);
    pWidget->makeCurrent();
    GLuint nBuffer = 0;
    glGenBuffers(1, &nBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, nBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vData.size() * sizeof(float)), vData.data(), GL_STATIC_DRAW);

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glViewport(0, 0, pWidget->width(), pWidget->height());
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    const double fNear = 1.0, fTop = fNear * std::tan(15.0 * M_PI / 180.0);
    const double fRight = fTop * pWidget->width() / pWidget->height();
    glFrustum(-fRight, fRight, -fTop, fTop, fNear, 200.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(0, 0, -fEyeDistance);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 6 * sizeof(float), nullptr);
    glNormalPointer(GL_FLOAT, 6 * sizeof(float), reinterpret_cast<const void*>(3 * sizeof(float)));
    if (fAroundLoop) {
        fAroundLoop(true);
    }
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, nVertices);
        glFinish();
    }
    if (fAroundLoop) {
        fAroundLoop(false);
    }
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopClientAttrib();
    glPopAttrib();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &nBuffer);
}

}  // namespace benchdraw
