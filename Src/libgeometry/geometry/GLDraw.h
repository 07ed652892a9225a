#pragma once
// Immediate-mode OpenGL drawing of small solids and of the debug-geometry lists,
// the OpenGL error check, and the run-time lookup of the secondary-colour entry
// point.
//
// The shapes draw with whatever colour, lighting and transform the caller has
// set; none of them sets a camera, material or shader. Every GL call goes
// through the dispatch layer (platform/GLApi.h), so tests can record them.
// Vectors are normalised as v / |v| when |v| > 1e-6, else to zero. All calls run
// on the thread that owns the current GL context.

#include <cstdint>

#include "wm4/Wm4Vector3.h"

namespace xgm {

// Six quads between the minimum corner a and the maximum corner b, each face
// with its axis normal. Opposite faces share the corner order, so the quads are
// not consistently wound: the drawing relies on the normals, not on culling.
void DrawBox(const Wm4::Vector3f& a, const Wm4::Vector3f& b);

// A box of half extents (ex, ey, ez) centred at c with axes X, Y, Z (pushes and
// pops the model-view matrix).
void DrawOrientedBox(const Wm4::Vector3f& c, const Wm4::Vector3f& X, const Wm4::Vector3f& Y,
                     const Wm4::Vector3f& Z, float ex, float ey, float ez);

// The side of a tapered cylinder from P0 (radius r0) to P1 (radius r1) in n
// segments: 2n triangles with radial normals, no caps. r1 = 0 gives a cone whose
// tip normals are zero.
void DrawCylinder(const Wm4::Vector3f& P0, const Wm4::Vector3f& P1, float r0, float r1, int32_t n);

// The side of a cylinder of radius r from c - h d to c + h d (d as given).
void DrawCenteredCylinder(const Wm4::Vector3f& c, const Wm4::Vector3f& d, float r, float h, int32_t n);

// A sphere of radius r at the current origin with its poles on +-Z: t latitude
// bands of equal height (the first and last drawn as triangle fans) and s
// longitude steps.
void DrawSphere(float r, int32_t nSlices, int32_t nStacks);
void DrawSphereAt(const Wm4::Vector3f& c, float r, int32_t nSlices, int32_t nStacks);

// One vertex per point: a line loop when closed, else a line strip.
void DrawPolyline(const Wm4::Vector3f* pPoints, uint32_t nCount, bool bClosed);

// A tube of n segments along the polyline P[0..m-1], radius a at the first point
// blending to b at the last, with flat end caps. Nothing for fewer than two points.
void DrawTube(const Wm4::Vector3f* P, uint32_t m, float a, float b, int32_t n);

// Reads the pending OpenGL errors: false when there is none; otherwise prints
// "[OPENGL ERROR] <text>\n" to the debug output for at most 20 of them (breaking
// into the debugger after each when bBreak is set) and returns true. The first
// code read is kept for HadGLError.
bool CheckGLError(bool bBreak = false);
// The same, printing through the caller's printf-style function.
using GLErrorPrintFunc = void (*)(const char* pFormat, ...);
bool CheckGLErrorWith(GLErrorPrintFunc pPrint, bool bBreak = false);
// True when the last check found an error.
bool HadGLError();

// Looks up "glSecondaryColor3f" in the GL implementation and stores it for the
// drawing code (the dispatch layer's SecondaryColor3f); null when missing. Call
// once the GL context is set up.
void LoadGLSecondaryColor();

}  // namespace xgm

// Drawing of the process-wide debug-geometry lists (base/DebugGeometry.h).
// Points and lines are drawn unlit and untextured; spheres, cylinders (16
// segments) and boxes untextured with the caller's lighting. Each record sets
// its colour first. The enable attributes are saved and restored.
void lgDebugDrawPoints();
void lgDebugDrawLines();
void lgDebugDrawSpheres(int32_t nSlices, int32_t nStacks);
void lgDebugDrawCylinders();
void lgDebugDrawBoxes();
