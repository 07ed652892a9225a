/*
 * Turns shape parameters into immediate-mode vertex streams, all sent through the dispatch object
 * that GL() returns. The public shape functions work out axes, radii or a matrix, and the helpers
 * in the unnamed namespace emit the rings, caps and normals. The debug-list functions at the end
 * set GL state, walk one list each and, for solids, reuse the same shape functions. The only state
 * kept here is the last error code, which an error check writes and HadGLError reads back.
 */
#include "geometry/GLDraw.h"

#include <cmath>

#include "base/DebugAssert.h"
#include "base/DebugGeometry.h"
#include "geometry/Frame3.h"
#include "geometry/VectorUtil.h"
#include "platform/DebugOutput.h"
#include "platform/GLApi.h"

namespace xgm {

namespace {

const float kTwoPi = 6.28318530717958647692f;
const float kPi = 3.14159265358979323846f;

// The last error code read by CheckGLError (0 when it found none).
uint32_t s_nLastGLError = 0;

Wm4::Vector3f Normalized(const Wm4::Vector3f& v)
{
    const float fLength = v.Length();
    // A NaN length fails this comparison too, so it also yields the zero vector instead of
    // spreading into the normal.
    if (fLength > 1e-6f) {
        return v / fLength;
    }
    return Wm4::Vector3f(0.0f, 0.0f, 0.0f);
}

// The normal must precede the vertex, because GL attaches whatever normal is current at the moment
// the vertex is issued.
void Emit(IGLApi& gl, const Wm4::Vector3f& p, const Wm4::Vector3f& n)
{
    gl.Normal3fv(n);
    gl.Vertex3fv(p);
}

// Shared by both cylinder forms: ring direction e_i = cos(theta_i) u + sin(theta_i) v,
// bottom point base0 + r0 e_i, top point base1 + r1 e_i, radial normals.
void EmitCylinderSide(const Wm4::Vector3f& vBase0, const Wm4::Vector3f& vBase1, const Wm4::Vector3f& u,
                      const Wm4::Vector3f& v, float r0, float r1, int32_t n)
{
    IGLApi& gl = GL();
    gl.Begin(GL_TRIANGLES);
    // This guard keeps the step from dividing by zero; for n <= 0 an empty Begin/End pair is still
    // issued.
    if (n > 0) {
        const float fStep = kTwoPi / static_cast<float>(n);
        Wm4::Vector3f vPrevB, vPrevT, vPrevNB, vPrevNT;
        // The loop visits n + 1 ring positions so that the last one, at a full turn, closes the
        // side. With n = 4 the step is a quarter turn, and five positions give four quads, or 24
        // vertices.
        for (int32_t i = 0; i <= n; ++i) {
            const float fTheta = static_cast<float>(i) * fStep;
            const Wm4::Vector3f e = u * std::cos(fTheta) + v * std::sin(fTheta);
            const Wm4::Vector3f vB = vBase0 + e * r0;
            const Wm4::Vector3f vT = vBase1 + e * r1;
            const Wm4::Vector3f vNB = Normalized(e * r0);
            const Wm4::Vector3f vNT = Normalized(e * r1);
            // The first pass has no predecessor and only fills the vPrev values; later passes
            // split the quad between the previous and current position into two triangles along
            // the diagonal from vPrevT to vB.
            if (i >= 1) {
                Emit(gl, vPrevB, vPrevNB);
                Emit(gl, vPrevT, vPrevNT);
                Emit(gl, vB, vNB);
                Emit(gl, vB, vNB);
                Emit(gl, vPrevT, vPrevNT);
                Emit(gl, vT, vNT);
            }
            vPrevB = vB;
            vPrevT = vT;
            vPrevNB = vNB;
            vPrevNT = vNT;
        }
    }
    gl.End();
}

// The angle phi is measured from the +Z pole and theta runs from +X towards +Y. With r = 2, i = 1,
// j = 0 and a phi step of pi/2 the point is (2, 0, 0), up to rounding. A negative j is valid and
// walks the ring the other way.
Wm4::Vector3f SpherePoint(float r, int32_t i, int32_t j, float fPhiStep, float fThetaStep)
{
    const float fPhi = static_cast<float>(i) * fPhiStep;
    const float fTheta = static_cast<float>(j) * fThetaStep;
    return Wm4::Vector3f(r * std::sin(fPhi) * std::cos(fTheta), r * std::sin(fPhi) * std::sin(fTheta),
                         r * std::cos(fPhi));
}

// The ring lies in the plane of the frame's X and Y axes around its origin. Without bWithNormal
// the normal set earlier stays current, which is how a cap keeps one flat normal over its whole
// rim.
void EmitRingPoint(IGLApi& gl, const Frame3f& F, float r, float fTheta, bool bWithNormal)
{
    const Wm4::Vector3f vRadial = (F.GetAxisX() * std::cos(fTheta) + F.GetAxisY() * std::sin(fTheta)) * r;
    if (bWithNormal) {
        gl.Normal3fv(Normalized(vRadial));
    }
    gl.Vertex3fv(F.GetOrigin() + vRadial);
}

void EmitTubeCap(IGLApi& gl, const Frame3f& F, const Wm4::Vector3f& vCenter, const Wm4::Vector3f& vNormal, float r,
                 int32_t n)
{
    gl.Begin(GL_TRIANGLE_FAN);
    gl.Normal3fv(vNormal);
    gl.Vertex3fv(vCenter);
    // The rim point at j = n repeats the one at j = 0, since a fan does not close by itself. Both
    // tube ends walk the ring in the same sense about their frame's Z, so vNormal alone tells a
    // start cap from an end cap. n divides here and must be at least 1.
    for (int32_t j = 0; j <= n; ++j) {
        const float fTheta = (static_cast<float>(j) / static_cast<float>(n)) * kTwoPi;
        EmitRingPoint(gl, F, r, fTheta, false);
    }
    gl.End();
}

bool CheckGLErrorImpl(GLErrorPrintFunc pPrint, bool bBreak)
{
    IGLApi& gl = GL();
    GLenum eError = gl.GetError();
    // Written on every check, so a check that finds nothing clears the code left by an earlier
    // one.
    s_nLastGLError = static_cast<uint32_t>(eError);
    if (eError == GL_NO_ERROR) {
        return false;
    }
    // GetError hands out one pending error per call, hence the loop. The bound lets it end even if
    // the implementation keeps reporting an error.
    for (int k = 0; k < 20; ++k) {
        const char* pText = gl.ErrorString(eError);
        if (pPrint != nullptr) {
            pPrint("[OPENGL ERROR] %s\n", pText);
        } else {
            DebugPrintf("[OPENGL ERROR] %s\n", pText);
        }
        if (bBreak) {
            lgDebugBreak();
        }
        eError = gl.GetError();
        if (eError == GL_NO_ERROR) {
            break;
        }
    }
    return true;
}

}  // namespace

void DrawBox(const Wm4::Vector3f& a, const Wm4::Vector3f& b)
{
    IGLApi& gl = GL();
    // One normal is set per face and stays current for its four corners. The normals are
    // constants, so they point outwards only while no component of a exceeds that of b.
    gl.Begin(GL_QUADS);
    gl.Normal3f(-1.0f, 0.0f, 0.0f);
    gl.Vertex3f(a.X(), a.Y(), a.Z());
    gl.Vertex3f(a.X(), b.Y(), a.Z());
    gl.Vertex3f(a.X(), b.Y(), b.Z());
    gl.Vertex3f(a.X(), a.Y(), b.Z());
    gl.Normal3f(1.0f, 0.0f, 0.0f);
    gl.Vertex3f(b.X(), a.Y(), a.Z());
    gl.Vertex3f(b.X(), b.Y(), a.Z());
    gl.Vertex3f(b.X(), b.Y(), b.Z());
    gl.Vertex3f(b.X(), a.Y(), b.Z());
    gl.Normal3f(0.0f, -1.0f, 0.0f);
    gl.Vertex3f(a.X(), a.Y(), a.Z());
    gl.Vertex3f(b.X(), a.Y(), a.Z());
    gl.Vertex3f(b.X(), a.Y(), b.Z());
    gl.Vertex3f(a.X(), a.Y(), b.Z());
    gl.Normal3f(0.0f, 1.0f, 0.0f);
    gl.Vertex3f(a.X(), b.Y(), a.Z());
    gl.Vertex3f(b.X(), b.Y(), a.Z());
    gl.Vertex3f(b.X(), b.Y(), b.Z());
    gl.Vertex3f(a.X(), b.Y(), b.Z());
    gl.Normal3f(0.0f, 0.0f, -1.0f);
    gl.Vertex3f(a.X(), a.Y(), a.Z());
    gl.Vertex3f(b.X(), a.Y(), a.Z());
    gl.Vertex3f(b.X(), b.Y(), a.Z());
    gl.Vertex3f(a.X(), b.Y(), a.Z());
    gl.Normal3f(0.0f, 0.0f, 1.0f);
    gl.Vertex3f(a.X(), a.Y(), b.Z());
    gl.Vertex3f(b.X(), a.Y(), b.Z());
    gl.Vertex3f(b.X(), b.Y(), b.Z());
    gl.Vertex3f(a.X(), b.Y(), b.Z());
    gl.End();
}

void DrawOrientedBox(const Wm4::Vector3f& c, const Wm4::Vector3f& X, const Wm4::Vector3f& Y,
                     const Wm4::Vector3f& Z, float ex, float ey, float ez)
{
    IGLApi& gl = GL();
    gl.PushMatrix();
    // GL applies the most recently multiplied matrix to a vertex first, so the box is turned about
    // its own centre and then moved to c. With c = (10, 0, 0) and X = (0, 1, 0), the local point
    // (2, 0, 0) ends at (10, 2, 0). Swapping the two calls would turn the offset c as well.
    gl.Translatef(c.X(), c.Y(), c.Z());
    // GL matrices are column-major: the first four values are the first column.
    const GLfloat m[16] = {X.X(), X.Y(), X.Z(), 0.0f, Y.X(), Y.Y(), Y.Z(), 0.0f,
                           Z.X(), Z.Y(), Z.Z(), 0.0f, 0.0f,  0.0f,  0.0f,  1.0f};
    gl.MultMatrixf(m);
    DrawBox(Wm4::Vector3f(-ex, -ey, -ez), Wm4::Vector3f(ex, ey, ez));
    gl.PopMatrix();
}

void DrawCylinder(const Wm4::Vector3f& P0, const Wm4::Vector3f& P1, float r0, float r1, int32_t n)
{
    Wm4::Vector3f w = P1 - P0;
    // The length is taken before w is normalised, because the top centre is rebuilt from the unit
    // direction and this length.
    const float fLength = w.Length();
    w = Normalized(w);
    Wm4::Vector3f u, v;
    ComputePerpVectors(w, u, v, true);
    EmitCylinderSide(P0, P0 + w * fLength, u, v, r0, r1, n);
}

void DrawCenteredCylinder(const Wm4::Vector3f& c, const Wm4::Vector3f& d, float r, float h, int32_t n)
{
    Wm4::Vector3f u, v;
    ComputePerpVectors(d, u, v, false);
    // h counts in multiples of d to each side: d = (0, 0, 2) with h = 3 spans 12 units in Z, and a
    // unit d makes h the half height.
    EmitCylinderSide(c - d * h, c + d * h, u, v, r, r, n);
}

void DrawSphere(float r, int32_t nSlices, int32_t nStacks)
{
    IGLApi& gl = GL();
    const float fPhiStep = kPi / static_cast<float>(nStacks);
    const float fThetaStep = kTwoPi / static_cast<float>(nSlices);

    gl.Begin(GL_TRIANGLES);
    // Only the bands that touch no pole are drawn here. With nStacks = 8 they join rings 1 to 7,
    // and the fans below cover the rest; with nStacks = 2 the loop is empty and both fans share
    // the equator.
    for (int32_t i = 1; i <= nStacks - 2; ++i) {
        for (int32_t j = 1; j <= nSlices; ++j) {
            const Wm4::Vector3f a = SpherePoint(r, i, j - 1, fPhiStep, fThetaStep);
            const Wm4::Vector3f b = SpherePoint(r, i + 1, j - 1, fPhiStep, fThetaStep);
            const Wm4::Vector3f c = SpherePoint(r, i, j, fPhiStep, fThetaStep);
            const Wm4::Vector3f d = SpherePoint(r, i + 1, j, fPhiStep, fThetaStep);
            Emit(gl, a, Normalized(a));
            Emit(gl, b, Normalized(b));
            Emit(gl, c, Normalized(c));
            Emit(gl, c, Normalized(c));
            Emit(gl, b, Normalized(b));
            Emit(gl, d, Normalized(d));
        }
    }
    gl.End();

    gl.Begin(GL_TRIANGLE_FAN);
    gl.Normal3f(0.0f, 0.0f, 1.0f);
    gl.Vertex3f(0.0f, 0.0f, r);
    for (int32_t j = 0; j <= nSlices; ++j) {
        const Wm4::Vector3f p = SpherePoint(r, 1, j, fPhiStep, fThetaStep);
        Emit(gl, p, Normalized(p));
    }
    gl.End();

    gl.Begin(GL_TRIANGLE_FAN);
    gl.Normal3f(0.0f, 0.0f, -1.0f);
    gl.Vertex3f(0.0f, 0.0f, -r);
    for (int32_t j = 0; j <= nSlices; ++j) {
        // The negated j walks this ring opposite to the top fan, so both caps and the bands are
        // wound counter-clockwise seen from outside.
        const Wm4::Vector3f p = SpherePoint(r, nStacks - 1, -j, fPhiStep, fThetaStep);
        Emit(gl, p, Normalized(p));
    }
    gl.End();
}

void DrawSphereAt(const Wm4::Vector3f& c, float r, int32_t nSlices, int32_t nStacks)
{
    IGLApi& gl = GL();
    gl.PushMatrix();
    gl.Translatef(c.X(), c.Y(), c.Z());
    DrawSphere(r, nSlices, nStacks);
    gl.PopMatrix();
}

void DrawPolyline(const Wm4::Vector3f* pPoints, uint32_t nCount, bool bClosed)
{
    IGLApi& gl = GL();
    gl.Begin(bClosed ? GL_LINE_LOOP : GL_LINE_STRIP);
    // A null pPoints draws no vertices, whatever nCount says, but Begin and End are still paired.
    for (uint32_t i = 0; i < nCount && pPoints != nullptr; ++i) {
        gl.Vertex3fv(pPoints[i]);
    }
    gl.End();
}

void DrawTube(const Wm4::Vector3f* P, uint32_t m, float a, float b, int32_t n)
{
    // This also protects the unsigned m - 1 below from wrapping and keeps fLast at 1 or more.
    if (P == nullptr || m < 2) {
        return;
    }
    IGLApi& gl = GL();
    const Wm4::Vector3f vDir0 = Normalized(P[1] - P[0]);
    Wm4::Vector3f vX, vY;
    ComputePerpVectors(vDir0, vX, vY, true);
    Frame3f F(P[0], vX, vY, vDir0);
    const float fLast = static_cast<float>(m - 1);

    for (uint32_t i = 0; i + 1 < m; ++i) {
        // The radius blends by point index, not by distance along the line. With m = 5, a = 1 and
        // b = 3, segment 1 runs from fA = 0.25 to fB = 0.5, so from radius 1.5 to 2.
        const float fA = static_cast<float>(i) / fLast;
        const float fB = static_cast<float>(i + 1) / fLast;
        const float ra = (1.0f - fA) * a + fA * b;
        const float rb = (1.0f - fB) * a + fB * b;

        // The end frame is turned from the start frame instead of being built afresh, so the
        // ring's X and Y directions carry over and the strip does not twist between segments.
        Frame3f G = F;
        G.SetOrigin(P[i + 1]);
        G.AlignZAxis(Normalized(P[i + 1] - P[i]));

        if (i == 0) {
            EmitTubeCap(gl, F, P[0], -F.GetZAxis(), ra, n);
        }

        gl.Begin(GL_TRIANGLE_STRIP);
        for (int32_t j = 0; j <= n; ++j) {
            const float fTheta = (static_cast<float>(j) / static_cast<float>(n)) * kTwoPi;
            // Both rings use the same theta, which pairs matching points; the strip alternates end
            // ring and start ring for 2(n + 1) vertices.
            EmitRingPoint(gl, G, rb, fTheta, true);
            EmitRingPoint(gl, F, ra, fTheta, true);
        }
        gl.End();

        // True for the last segment, i = m - 2. With two points the single pass draws both caps.
        if (i + 2 == m) {
            EmitTubeCap(gl, G, P[m - 1], G.GetZAxis(), rb, n);
        }
        // The next segment starts from exactly this ring, so neighbouring segments meet without a
        // gap, even at a bend.
        F = G;
    }
}

bool CheckGLError(bool bBreak)
{
    return CheckGLErrorImpl(nullptr, bBreak);
}

bool CheckGLErrorWith(GLErrorPrintFunc pPrint, bool bBreak)
{
    return CheckGLErrorImpl(pPrint, bBreak);
}

bool HadGLError()
{
    // Reads the stored code without calling GL, so no pending error is consumed.
    return s_nLastGLError != 0;
}

void LoadGLSecondaryColor()
{
    SetGLSecondaryColorProc(reinterpret_cast<GLSecondaryColor3fProc>(GL().GetProcAddress("glSecondaryColor3f")));
}

}  // namespace xgm

using xgm::GL;
using xgm::IGLApi;

void lgDebugDrawPoints()
{
    IGLApi& gl = GL();
    gl.PushAttrib(GL_ENABLE_BIT);
    // State changes are not allowed between Begin and End, so lighting and texturing are switched
    // off first; the colour may change per vertex inside the batch.
    gl.Disable(GL_LIGHTING);
    gl.Disable(GL_TEXTURE_2D);
    gl.Begin(GL_POINTS);
    for (const xgm::DebugPoint& p : xgm::GetDebugPoints()) {
        gl.Color3f(p.r, p.g, p.b);
        gl.Vertex3f(p.x, p.y, p.z);
    }
    gl.End();
    // GL_ENABLE_BIT does not cover the current colour, so the last point's colour remains set
    // afterwards.
    gl.PopAttrib();
}

void lgDebugDrawLines()
{
    IGLApi& gl = GL();
    gl.PushAttrib(GL_ENABLE_BIT);
    gl.Disable(GL_LIGHTING);
    gl.Disable(GL_TEXTURE_2D);
    gl.Begin(GL_LINES);
    for (const xgm::DebugLine& l : xgm::GetDebugLines()) {
        // Set once before both end points, which gives the whole line one colour.
        gl.Color3f(l.r, l.g, l.b);
        gl.Vertex3f(l.x0, l.y0, l.z0);
        gl.Vertex3f(l.x1, l.y1, l.z1);
    }
    gl.End();
    gl.PopAttrib();
}

void lgDebugDrawSpheres(int32_t nSlices, int32_t nStacks)
{
    IGLApi& gl = GL();
    gl.PushAttrib(GL_ENABLE_BIT);
    gl.Disable(GL_TEXTURE_2D);
    for (const xgm::DebugSphere& s : xgm::GetDebugSpheres()) {
        // Each sphere gets its own matrix level; otherwise the translations would add up from one
        // record to the next.
        gl.PushMatrix();
        gl.Translatef(s.x, s.y, s.z);
        gl.Color3f(s.r, s.g, s.b);
        xgm::DrawSphere(s.fRadius, nSlices, nStacks);
        gl.PopMatrix();
    }
    gl.PopAttrib();
}

void lgDebugDrawCylinders()
{
    IGLApi& gl = GL();
    gl.PushAttrib(GL_ENABLE_BIT);
    gl.Disable(GL_TEXTURE_2D);
    for (const xgm::DebugCylinder& c : xgm::GetDebugCylinders()) {
        gl.Color3f(c.r, c.g, c.b);
        // The record's end points are passed as they are, so no matrix is pushed. Each cylinder
        // costs 16 * 6 = 96 vertices.
        xgm::DrawCylinder(Wm4::Vector3f(c.x0, c.y0, c.z0), Wm4::Vector3f(c.x1, c.y1, c.z1), c.fRadius0, c.fRadius1,
                          16);
    }
    gl.PopAttrib();
}

void lgDebugDrawBoxes()
{
    IGLApi& gl = GL();
    gl.PushAttrib(GL_ENABLE_BIT);
    gl.Disable(GL_TEXTURE_2D);
    for (const xgm::DebugBox& b : xgm::GetDebugBoxes()) {
        gl.Color3f(b.r, b.g, b.b);
        // The corners go straight to DrawBox, in the caller's current coordinates and aligned with
        // its axes.
        xgm::DrawBox(Wm4::Vector3f(b.fMinX, b.fMinY, b.fMinZ), Wm4::Vector3f(b.fMaxX, b.fMaxY, b.fMaxZ));
    }
    gl.PopAttrib();
}
