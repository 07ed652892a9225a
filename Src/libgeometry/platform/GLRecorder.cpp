/*
 * Implements the GL interface without a context, keeping what is drawn as batches of vertices and
 * logging most calls by name and arguments for tests to query. Begin() opens m_OpenBatch, each
 * vertex call adds a copy of m_Current to it, and End() passes it to FinishBatch(), as
 * DrawArrays() does with the batch it builds; from there it reaches m_vBatches, the display list
 * being compiled, or both. A small model of GL state (matrix stacks, enabled capabilities, lists,
 * buffers, queries) lets the getters and array draws give matching answers. Broken call rules
 * raise m_nMisuse rather than stop the test, and IsBalanced() sums up whether everything opened
 * was closed.
 */
#include "platform/GLRecorder.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace xgm {

namespace {

// Column-major 4 x 4 matrices, as GL stores them: entry (row, column) at column * 4 + row.
using Matrix4 = std::array<double, 16>;

Matrix4 IdentityMatrix()
{
    Matrix4 m{};
    // With entries stored at column * 4 + row, the diagonal lies at 0, 5, 10 and 15.
    m[0] = m[5] = m[10] = m[15] = 1.0;
    return m;
}

// Returns a times b. Applied to a column vector, b acts first and a second; MultiplyCurrent() and
// LookAtMatrix() depend on this order.
Matrix4 Multiply(const Matrix4& a, const Matrix4& b)
{
    Matrix4 r{};
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                // Row of a times column of b: stepping k moves across the columns of a but down
                // one column of b. Entry 12 (row 0, column 3), for example, is a[0]*b[12] +
                // a[4]*b[13] + a[8]*b[14] + a[12]*b[15].
                sum += a[k * 4 + row] * b[c * 4 + k];
            }
            r[c * 4 + row] = sum;
        }
    }
    return r;
}

Matrix4 TranslationMatrix(double x, double y, double z)
{
    Matrix4 m = IdentityMatrix();
    // Entries 12 to 14 are the first three rows of the last column, which are added to a point
    // whose w is 1.
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

Matrix4 ScaleMatrix(double x, double y, double z)
{
    Matrix4 m = IdentityMatrix();
    m[0] = x;
    m[5] = y;
    m[10] = z;
    return m;
}

// glRotate: counter-clockwise by the angle (degrees) about the normalised axis.
Matrix4 RotationMatrix(double fDegrees, double x, double y, double z)
{
    const double fLength = std::sqrt(x * x + y * y + z * z);
    // An axis of length zero has no direction, and dividing by it would fill the matrix with NaN.
    // Identity leaves the current matrix as it was.
    if (fLength == 0.0) {
        return IdentityMatrix();
    }
    x /= fLength;
    y /= fLength;
    z /= fLength;
    const double a = fDegrees * M_PI / 180.0;
    const double c = std::cos(a);
    const double s = std::sin(a);
    const double t = 1.0 - c;
    Matrix4 m = IdentityMatrix();
    // For 90 degrees about (0, 0, 1), c is 0, s is 1 and t is 1, apart from rounding. That gives
    // m[0] = 0, m[1] = 1, m[4] = -1, m[5] = 0 and m[10] = 1, so the x axis turns onto the y axis.
    m[0] = x * x * t + c;
    m[1] = y * x * t + z * s;
    m[2] = x * z * t - y * s;
    m[4] = x * y * t - z * s;
    m[5] = y * y * t + c;
    m[6] = y * z * t + x * s;
    m[8] = x * z * t + y * s;
    m[9] = y * z * t - x * s;
    m[10] = z * z * t + c;
    return m;
}

// GL refuses degenerate extents (GL_INVALID_VALUE) and leaves the matrix; so do these.
Matrix4 OrthoMatrix(double l, double r, double b, double t, double n, double f)
{
    Matrix4 m = IdentityMatrix();
    // Each of these pairs appears as a divisor below. Identity means "unchanged" here because the
    // caller multiplies the result onto the current matrix.
    if (l == r || b == t || n == f) {
        return m;
    }
    // Maps l..r and b..t to -1..1, and the depths z = -n and z = -f to -1 and 1. With l = 0 and r
    // = 800, m[0] is 0.0025 and m[12] is -1, so x = 0 lands on -1 and x = 800 on 1.
    m[0] = 2.0 / (r - l);
    m[5] = 2.0 / (t - b);
    m[10] = -2.0 / (f - n);
    m[12] = -(r + l) / (r - l);
    m[13] = -(t + b) / (t - b);
    m[14] = -(f + n) / (f - n);
    return m;
}

Matrix4 FrustumMatrix(double l, double r, double b, double t, double n, double f)
{
    // Besides the zero divisors, a perspective view needs both planes in front of the eye, so near
    // and far must be positive.
    if (l == r || b == t || n == f || n <= 0.0 || f <= 0.0) {
        return IdentityMatrix();
    }
    // Starts from zeros rather than identity: m[15] has to stay 0, so that m[11] = -1 makes w
    // equal to -z for the perspective division. With n = 1 and f = 3, m[10] is -2 and m[14] is -3;
    // z = -1 gives -1 / 1 = -1 and z = -3 gives 3 / 3 = 1.
    Matrix4 m{};
    m[0] = 2.0 * n / (r - l);
    m[5] = 2.0 * n / (t - b);
    m[8] = (r + l) / (r - l);
    m[9] = (t + b) / (t - b);
    m[10] = -(f + n) / (f - n);
    m[11] = -1.0;
    m[14] = -2.0 * f * n / (f - n);
    return m;
}

// gluLookAt: the eye at the origin looking down -z with the up direction along +y.
Matrix4 LookAtMatrix(const double eye[3], const double centre[3], const double up[3])
{
    double f[3] = {centre[0] - eye[0], centre[1] - eye[1], centre[2] - eye[2]};
    const double fLength = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    // Eye and centre coincide, so there is no viewing direction to normalise.
    if (fLength == 0.0) {
        return IdentityMatrix();
    }
    for (double& v : f) {
        v /= fLength;
    }
    // The cross product of the viewing direction and up points to the viewer's right. It is
    // normalised below because up need be neither of unit length nor perpendicular to the view.
    double s[3] = {f[1] * up[2] - f[2] * up[1], f[2] * up[0] - f[0] * up[2], f[0] * up[1] - f[1] * up[0]};
    const double sLength = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    // An up vector parallel to the view gives a zero side vector, which must not be divided by its
    // length.
    if (sLength != 0.0) {
        for (double& v : s) {
            v /= sLength;
        }
    }
    // The true up direction, perpendicular to both others. It needs no normalising, since it is
    // the cross product of two perpendicular unit vectors.
    const double u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};
    Matrix4 m = IdentityMatrix();
    for (int i = 0; i < 3; ++i) {
        // i is the column, so side, up and reversed viewing direction become rows 0, 1 and 2. The
        // minus sign makes the view run down -z.
        m[i * 4 + 0] = s[i];
        m[i * 4 + 1] = u[i];
        m[i * 4 + 2] = -f[i];
    }
    // The translation stands on the right and so acts first: the eye moves to the origin, then the
    // axes are turned.
    return Multiply(m, TranslationMatrix(-eye[0], -eye[1], -eye[2]));
}

// How many values glLight*v and glLightModel*v read for a parameter.
int LightParameterCount(GLenum eName)
{
    // The count limits how far LogArray() reads into the caller's array. Names not listed count as
    // one value, so a caller passing a single float is not read past its end.
    switch (eName) {
    case GL_AMBIENT:
    case GL_DIFFUSE:
    case GL_SPECULAR:
    case GL_POSITION:
    case GL_LIGHT_MODEL_AMBIENT:
        return 4;
    case GL_SPOT_DIRECTION:
        return 3;
    default:
        return 1;
    }
}

// Gives GetProcAddress() a real function address to return; calling through it has no effect and
// leaves no log entry.
void NoSecondaryColor(GLfloat, GLfloat, GLfloat) {}

// Counts the complete primitives that n vertices form and ignores leftovers, as GL does: 7
// vertices make 2 separate triangles, but 5 in a strip or fan. An unknown mode counts as none.
size_t PrimitivesOf(GLenum eMode, size_t n)
{
    switch (eMode) {
    case GL_POINTS:
        return n;
    case GL_LINES:
        return n / 2;
    case GL_LINE_STRIP:
        // The test comes first because n is unsigned: with n = 0, n - 1 would wrap to a huge
        // count.
        return n >= 2 ? n - 1 : 0;
    case GL_LINE_LOOP:
        // One more segment than a strip has, for the one that joins the last vertex to the first:
        // 4 vertices make 4 lines.
        return n >= 2 ? n : 0;
    case GL_TRIANGLES:
        return n / 3;
    case GL_TRIANGLE_STRIP:
    case GL_TRIANGLE_FAN:
    case GL_QUAD_STRIP:
        // After the first two vertices, a triangle strip or fan needs one more per triangle and a
        // quad strip two more per quad. So 6 vertices make 4 triangles or 2 quads, and 3 vertices
        // in a quad strip make (3 - 2) / 2 = 0.
        return n >= 3 ? (eMode == GL_QUAD_STRIP ? (n - 2) / 2 : n - 2) : 0;
    case GL_QUADS:
        return n / 4;
    case GL_POLYGON:
        return n >= 3 ? 1 : 0;
    default:
        return 0;
    }
}

}  // namespace

GLRecorder::GLRecorder()
{
    // GL's own starting values: normal along +z, opaque white, texture coordinates at zero.
    // Vertices drawn before anything is set carry these.
    m_Current.pos = {0.0f, 0.0f, 0.0f};
    m_Current.normal = {0.0f, 0.0f, 1.0f};
    m_Current.color = {1.0f, 1.0f, 1.0f, 1.0f};
    m_Current.texcoord = {0.0f, 0.0f, 0.0f};
}

GLRecorder::~GLRecorder() = default;

// Names are compared as logged, without the gl prefix. Vertex, normal and texture-coordinate calls
// are not logged, so they count as 0 here; look at the batches for them.
size_t GLRecorder::CountCalls(const std::string& sName) const
{
    size_t n = 0;
    for (const Call& c : m_vCalls) {
        if (c.sName == sName) {
            ++n;
        }
    }
    return n;
}

// Returns copies in call order, so the result stays usable after Clear() or further drawing.
std::vector<GLRecorder::Call> GLRecorder::CallsNamed(const std::string& sName) const
{
    std::vector<Call> v;
    for (const Call& c : m_vCalls) {
        if (c.sName == sName) {
            v.push_back(c);
        }
    }
    return v;
}

// Counts batches that were actually drawn. One compiled into a list without execution is missing
// until CallList() draws it, and then counts once per call.
size_t GLRecorder::CountBatches(GLenum eMode) const
{
    size_t n = 0;
    for (const Batch& b : m_vBatches) {
        if (eMode == AnyMode || b.eMode == eMode) {
            ++n;
        }
    }
    return n;
}

size_t GLRecorder::CountVertices(GLenum eMode) const
{
    size_t n = 0;
    for (const Batch& b : m_vBatches) {
        if (eMode == AnyMode || b.eMode == eMode) {
            n += b.vVertices.size();
        }
    }
    return n;
}

size_t GLRecorder::CountPrimitives(GLenum eMode) const
{
    size_t n = 0;
    for (const Batch& b : m_vBatches) {
        if (eMode == AnyMode || b.eMode == eMode) {
            // Counted batch by batch with the batch's own mode, since eMode may be AnyMode.
            // Leftovers of different batches never combine: GL_TRIANGLES batches of 5 and 4
            // vertices give 1 + 1 = 2, not 9 / 3 = 3.
            n += PrimitivesOf(b.eMode, b.vVertices.size());
        }
    }
    return n;
}

std::vector<GLRecorder::Vertex> GLRecorder::VerticesOf(GLenum eMode) const
{
    std::vector<Vertex> v;
    for (const Batch& b : m_vBatches) {
        // The mode has to match exactly; AnyMode gets no special treatment here, unlike in the
        // counting methods.
        if (b.eMode == eMode) {
            v.insert(v.end(), b.vVertices.begin(), b.vVertices.end());
        }
    }
    return v;
}

// The number of pushes still open for this mode. A stack that was never touched and one holding
// just its bottom matrix both give 0.
int GLRecorder::MatrixDepth(GLenum eMode) const
{
    auto it = m_MatrixStacks.find(eMode);
    return it == m_MatrixStacks.end() || it->second.empty() ? 0 : static_cast<int>(it->second.size()) - 1;
}

// A const method cannot create the stack as CurrentStack() does, so a missing one is answered with
// the identity it would start with.
std::array<double, 16> GLRecorder::CurrentMatrix(GLenum eMode) const
{
    auto it = m_MatrixStacks.find(eMode);
    return it == m_MatrixStacks.end() || it->second.empty() ? IdentityMatrix() : it->second.back();
}

// Creates the stack of the current matrix mode on first use with one identity matrix. Callers
// therefore may use back() without a test, as long as PopMatrix() never removes the bottom entry.
std::vector<std::array<double, 16>>& GLRecorder::CurrentStack()
{
    std::vector<Matrix4>& stack = m_MatrixStacks[m_eMatrixMode];
    if (stack.empty()) {
        stack.push_back(IdentityMatrix());
    }
    return stack;
}

void GLRecorder::MultiplyCurrent(const std::array<double, 16>& m)
{
    Matrix4& current = CurrentStack().back();
    // The new matrix goes on the right, as in GL, so the transformation issued last acts on a
    // vertex first: Translatef() followed by Scalef() scales about the translated origin.
    current = Multiply(current, m);
}

// m_nMatrixDepth counts open pushes over all matrix modes together. No stack can be popped below
// its bottom entry, so a sum of 0 means that each one is back at its start. Pushes of client
// attributes are not tracked and play no part.
bool GLRecorder::IsBalanced() const
{
    return !m_bInBatch && m_nCompilingList == 0 && m_vAttribStack.empty() && m_nMatrixDepth == 0 &&
           m_nMisuse == 0 && m_nOpenQuery == 0;
}

// Drops the recorded batches and calls and resets the misuse count, but keeps the modelled state:
// matrices, enabled capabilities, lists, buffers, queries and a batch still open. It shares its
// name with the GL call Clear(mask) further down, which only logs.
void GLRecorder::Clear()
{
    m_vBatches.clear();
    m_vCalls.clear();
    m_nMisuse = 0;
}

// Arguments are kept as doubles, which hold 32-bit integers, enumerants and floats exactly, so
// tests can compare them with ==.
void GLRecorder::Log(const char* pName, std::initializer_list<double> args)
{
    Call c;
    c.sName = pName;
    c.vArgs.assign(args.begin(), args.end());
    m_vCalls.push_back(std::move(c));
}

// For calls that GL forbids between Begin and End. Such a call is counted as misuse but still
// logged, and the caller then goes on to apply its effect, so one mistake does not distort the
// rest of the recording.
void GLRecorder::LogState(const char* pName, std::initializer_list<double> args)
{
    if (m_bInBatch) {
        ++m_nMisuse;
    }
    Log(pName, args);
}

void GLRecorder::LogArray(const char* pName, const GLfloat* p, int n, std::initializer_list<double> prefix)
{
    Call c;
    c.sName = pName;
    c.vArgs.assign(prefix.begin(), prefix.end());
    // Scalar arguments come first in vArgs, then the array's values. A null array leaves just the
    // prefix instead of being read.
    for (int i = 0; i < n && p != nullptr; ++i) {
        c.vArgs.push_back(p[i]);
    }
    m_vCalls.push_back(std::move(c));
}

// The single way out for finished batches, whether from End() or DrawArrays(), so both obey
// display lists alike.
void GLRecorder::FinishBatch(Batch&& batch)
{
    if (m_nCompilingList != 0) {
        // Copied, not moved, because with GL_COMPILE_AND_EXECUTE the same batch is also needed for
        // m_vBatches below.
        m_Lists[m_nCompilingList].vBatches.push_back(batch);
        if (!m_bExecuteWhileCompiling) {
            return;
        }
    }
    m_vBatches.push_back(std::move(batch));
}

void GLRecorder::Begin(GLenum eMode)
{
    if (m_bInBatch) {
        ++m_nMisuse;
        // Closes the batch that was still open, so its vertices are kept rather than overwritten.
        // The log then holds an End that the caller did not issue.
        End();
    }
    Log("Begin", {static_cast<double>(eMode)});
    m_bInBatch = true;
    m_OpenBatch = Batch();
    m_OpenBatch.eMode = eMode;
}

void GLRecorder::End()
{
    // Logged before the test, so a stray End is visible in the log as well as in the misuse count.
    Log("End", {});
    if (!m_bInBatch) {
        ++m_nMisuse;
        return;
    }
    m_bInBatch = false;
    FinishBatch(std::move(m_OpenBatch));
    // The move leaves the old contents unspecified; a fresh batch makes the state definite again.
    m_OpenBatch = Batch();
}

void GLRecorder::AddVertex(float x, float y, float z)
{
    if (!m_bInBatch) {
        // A vertex outside Begin/End has no defined effect in GL.
        ++m_nMisuse;
        return;
    }
    // Each vertex takes a snapshot of the current normal, colour and texture coordinate. That is
    // why those calls just change m_Current, and why a value set once, even before Begin(),
    // applies to all later vertices until it is changed.
    Vertex v = m_Current;
    v.pos = {x, y, z};
    m_OpenBatch.vVertices.push_back(v);
}

void GLRecorder::Vertex3f(GLfloat x, GLfloat y, GLfloat z) { AddVertex(x, y, z); }
void GLRecorder::Vertex3fv(const GLfloat* v) { AddVertex(v[0], v[1], v[2]); }
// Not logged, since the value shows up in the vertices that follow. No misuse test either: GL
// allows these calls both inside and outside a batch.
void GLRecorder::Normal3f(GLfloat x, GLfloat y, GLfloat z) { m_Current.normal = {x, y, z}; }
void GLRecorder::Normal3fv(const GLfloat* v) { m_Current.normal = {v[0], v[1], v[2]}; }

void GLRecorder::Color3f(GLfloat r, GLfloat g, GLfloat b)
{
    // The three-component forms set alpha to 1, as GL does, so an earlier translucent Color4f()
    // does not carry over.
    m_Current.color = {r, g, b, 1.0f};
    Log("Color3f", {r, g, b});
}

void GLRecorder::Color3fv(const GLfloat* v)
{
    m_Current.color = {v[0], v[1], v[2], 1.0f};
    LogArray("Color3fv", v, 3);
}

void GLRecorder::Color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    m_Current.color = {r, g, b, a};
    Log("Color4f", {r, g, b, a});
}

void GLRecorder::Color4fv(const GLfloat* v)
{
    m_Current.color = {v[0], v[1], v[2], v[3]};
    LogArray("Color4fv", v, 4);
}

// The two-component forms reset the third coordinate to 0 instead of keeping the one from an
// earlier TexCoord3f().
void GLRecorder::TexCoord2f(GLfloat s, GLfloat t) { m_Current.texcoord = {s, t, 0.0f}; }
void GLRecorder::TexCoord2fv(const GLfloat* v) { m_Current.texcoord = {v[0], v[1], 0.0f}; }
void GLRecorder::TexCoord3f(GLfloat s, GLfloat t, GLfloat r) { m_Current.texcoord = {s, t, r}; }
void GLRecorder::TexCoord3fv(const GLfloat* v) { m_Current.texcoord = {v[0], v[1], v[2]}; }

void GLRecorder::SecondaryColor3f(GLfloat r, GLfloat g, GLfloat b)
{
    // Only logged: m_Current is not changed, so a recorded vertex does not show which secondary
    // colour was in force.
    Log("SecondaryColor3f", {r, g, b});
}

void GLRecorder::PushAttrib(GLbitfield nMask)
{
    LogState("PushAttrib", {static_cast<double>(nMask)});
    // Saves the whole set of enabled capabilities whatever the mask says; the mask itself is only
    // logged. Line width and point size are not part of the saved state.
    m_vAttribStack.push_back(m_Enabled);
}

void GLRecorder::PopAttrib()
{
    LogState("PopAttrib", {});
    // Popping an empty stack is counted and leaves the enabled set as it is; back() on an empty
    // vector would be undefined.
    if (m_vAttribStack.empty()) {
        ++m_nMisuse;
        return;
    }
    m_Enabled = m_vAttribStack.back();
    m_vAttribStack.pop_back();
}

void GLRecorder::Enable(GLenum eCap)
{
    LogState("Enable", {static_cast<double>(eCap)});
    m_Enabled.insert(eCap);
}

void GLRecorder::Disable(GLenum eCap)
{
    LogState("Disable", {static_cast<double>(eCap)});
    m_Enabled.erase(eCap);
}

GLboolean GLRecorder::IsEnabled(GLenum eCap)
{
    LogState("IsEnabled", {static_cast<double>(eCap)});
    // Answers from the set kept by Enable(), Disable() and PopAttrib(). The query is logged too,
    // so tests that compare whole call lists will see it.
    return IsEnabledCap(eCap) ? GL_TRUE : GL_FALSE;
}

void GLRecorder::PushClientAttrib(GLbitfield nMask)
{
    LogState("PushClientAttrib", {static_cast<double>(nMask)});
}

void GLRecorder::PopClientAttrib()
{
    LogState("PopClientAttrib", {});
}

void GLRecorder::Clear(GLbitfield nMask)
{
    LogState("Clear", {static_cast<double>(nMask)});
}

void GLRecorder::ClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    LogState("ClearColor", {r, g, b, a});
}

void GLRecorder::Scissor(GLint x, GLint y, GLsizei nWidth, GLsizei nHeight)
{
    LogState("Scissor", {static_cast<double>(x), static_cast<double>(y), static_cast<double>(nWidth),
                         static_cast<double>(nHeight)});
}

void GLRecorder::LineWidth(GLfloat fWidth)
{
    LogState("LineWidth", {fWidth});
    // Remembered so that GetFloatv() can hand it back to code that saves and restores the width.
    m_fLineWidth = fWidth;
}

void GLRecorder::PointSize(GLfloat fSize)
{
    LogState("PointSize", {fSize});
    m_fPointSize = fSize;
}

void GLRecorder::PolygonMode(GLenum eFace, GLenum eMode)
{
    LogState("PolygonMode", {static_cast<double>(eFace), static_cast<double>(eMode)});
}

void GLRecorder::PolygonOffset(GLfloat fFactor, GLfloat fUnits) { LogState("PolygonOffset", {fFactor, fUnits}); }
void GLRecorder::DepthFunc(GLenum eFunc) { LogState("DepthFunc", {static_cast<double>(eFunc)}); }
void GLRecorder::AlphaFunc(GLenum eFunc, GLclampf fRef)
{
    LogState("AlphaFunc", {static_cast<double>(eFunc), static_cast<double>(fRef)});
}
void GLRecorder::DepthMask(GLboolean bFlag) { LogState("DepthMask", {static_cast<double>(bFlag)}); }

void GLRecorder::BlendFunc(GLenum eSrc, GLenum eDst)
{
    LogState("BlendFunc", {static_cast<double>(eSrc), static_cast<double>(eDst)});
}

void GLRecorder::ShadeModel(GLenum eMode) { LogState("ShadeModel", {static_cast<double>(eMode)}); }

void GLRecorder::Materialfv(GLenum eFace, GLenum eName, const GLfloat* pParams)
{
    // glMaterial is one of the calls GL allows between Begin and End.
    LogArray("Materialfv", pParams, 4, {static_cast<double>(eFace), static_cast<double>(eName)});
}

void GLRecorder::BindTexture(GLenum eTarget, GLuint nTexture)
{
    LogState("BindTexture", {static_cast<double>(eTarget), static_cast<double>(nTexture)});
}

void GLRecorder::GetFloatv(GLenum eName, GLfloat* pParams)
{
    LogState("GetFloatv", {static_cast<double>(eName)});
    // The query is logged even when there is nowhere to put the answer.
    if (pParams == nullptr) {
        return;
    }
    switch (eName) {
    case GL_LINE_WIDTH:
        pParams[0] = m_fLineWidth;
        break;
    case GL_POINT_SIZE:
        pParams[0] = m_fPointSize;
        break;
    case GL_CURRENT_COLOR:
        for (int i = 0; i < 4; ++i) {
            pParams[i] = m_Current.color[i];
        }
        break;
    case GL_MODELVIEW_MATRIX:
    case GL_PROJECTION_MATRIX:
    case GL_TEXTURE_MATRIX: {
        double m[16];
        // Leaves the mapping from enumerant to matrix stack to GetDoublev(). That call has just
        // appended its own log entry, so the pop_back() below removes exactly that one.
        GetDoublev(eName, m);
        m_vCalls.pop_back();  // logged once, as GetFloatv
        for (int i = 0; i < 16; ++i) {
            pParams[i] = static_cast<float>(m[i]);
        }
        break;
    }
    default:
        // Other names yield a single 0. If the name stands for several values, the rest of the
        // caller's array is not written.
        pParams[0] = 0.0f;
        break;
    }
}

void GLRecorder::GetDoublev(GLenum eName, GLdouble* pParams)
{
    LogState("GetDoublev", {static_cast<double>(eName)});
    if (pParams == nullptr) {
        return;
    }
    // The enumerant of a matrix query differs from the matrix mode under which the stack is
    // stored, so it is translated first.
    GLenum eMode = 0;
    switch (eName) {
    case GL_MODELVIEW_MATRIX:
        eMode = GL_MODELVIEW;
        break;
    case GL_PROJECTION_MATRIX:
        eMode = GL_PROJECTION;
        break;
    case GL_TEXTURE_MATRIX:
        eMode = GL_TEXTURE;
        break;
    default:
        pParams[0] = 0.0;
        return;
    }
    // Top of the stack for that mode, whichever mode is current now. The 16 values go out column
    // by column, as GL delivers them.
    const Matrix4 m = CurrentMatrix(eMode);
    for (int i = 0; i < 16; ++i) {
        pParams[i] = m[i];
    }
}

void GLRecorder::Lightfv(GLenum eLight, GLenum eName, const GLfloat* pParams)
{
    // LogArray() has no batch test of its own, unlike LogState(), so it is made here.
    // LightModelfv(), MultMatrixf() and MultMatrixd() do the same.
    if (m_bInBatch) {
        ++m_nMisuse;
    }
    LogArray("Lightfv", pParams, LightParameterCount(eName),
             {static_cast<double>(eLight), static_cast<double>(eName)});
}

void GLRecorder::LightModelfv(GLenum eName, const GLfloat* pParams)
{
    if (m_bInBatch) {
        ++m_nMisuse;
    }
    LogArray("LightModelfv", pParams, LightParameterCount(eName), {static_cast<double>(eName)});
}

void GLRecorder::LightModeli(GLenum eName, GLint nParam)
{
    LogState("LightModeli", {static_cast<double>(eName), static_cast<double>(nParam)});
}

void GLRecorder::ColorMaterial(GLenum eFace, GLenum eMode)
{
    LogState("ColorMaterial", {static_cast<double>(eFace), static_cast<double>(eMode)});
}

void GLRecorder::Materialf(GLenum eFace, GLenum eName, GLfloat fParam)
{
    // Allowed between Begin and End, like Materialfv.
    Log("Materialf", {static_cast<double>(eFace), static_cast<double>(eName), fParam});
}

void GLRecorder::GetIntegerv(GLenum eName, GLint* pParams)
{
    LogState("GetIntegerv", {static_cast<double>(eName)});
    if (pParams == nullptr) {
        return;
    }
    switch (eName) {
    case GL_ATTRIB_STACK_DEPTH:
        pParams[0] = AttribDepth();
        break;
    case GL_UNPACK_ALIGNMENT:
        pParams[0] = m_nUnpackAlignment;
        break;
    case GL_MATRIX_MODE:
        pParams[0] = static_cast<GLint>(m_eMatrixMode);
        break;
    case GL_MODELVIEW_STACK_DEPTH:
        // GL counts the bottom matrix, MatrixDepth() does not: an untouched stack reports 1 here,
        // and 2 after one PushMatrix().
        pParams[0] = MatrixDepth(GL_MODELVIEW) + 1;
        break;
    case GL_PROJECTION_STACK_DEPTH:
        pParams[0] = MatrixDepth(GL_PROJECTION) + 1;
        break;
    case GL_TEXTURE_STACK_DEPTH:
        pParams[0] = MatrixDepth(GL_TEXTURE) + 1;
        break;
    default:
        pParams[0] = 0;
        break;
    }
}

void GLRecorder::GenTextures(GLsizei nCount, GLuint* pTextures)
{
    LogState("GenTextures", {static_cast<double>(nCount)});
    for (GLsizei i = 0; i < nCount && pTextures != nullptr; ++i) {
        // The counter only moves forward, so a deleted name does not come back and cannot be
        // mistaken for a newer texture. m_LiveTextures holds the names generated and not yet
        // deleted.
        pTextures[i] = m_nNextTexture++;
        m_LiveTextures.insert(pTextures[i]);
    }
}

void GLRecorder::DeleteTextures(GLsizei nCount, const GLuint* pTextures)
{
    Call c;
    c.sName = "DeleteTextures";
    // All names go into one log entry, whereas DeleteBuffers() and DeleteQueries() log one entry
    // per name. Erasing a name that is not live does nothing, just as GL ignores unknown names.
    for (GLsizei i = 0; i < nCount && pTextures != nullptr; ++i) {
        c.vArgs.push_back(pTextures[i]);
        m_LiveTextures.erase(pTextures[i]);
    }
    if (m_bInBatch) {
        ++m_nMisuse;
    }
    m_vCalls.push_back(std::move(c));
}

void GLRecorder::TexParameteri(GLenum eTarget, GLenum eName, GLint nParam)
{
    LogState("TexParameteri", {static_cast<double>(eTarget), static_cast<double>(eName), static_cast<double>(nParam)});
}

void GLRecorder::TexImage2D(GLenum eTarget, GLint nLevel, GLint nInternalFormat, GLsizei nWidth, GLsizei nHeight,
                            GLint nBorder, GLenum eFormat, GLenum eType, const void*)
{
    // The pixel pointer is neither read nor logged, so any value will do, including null. Only
    // sizes, formats and target can be checked afterwards.
    LogState("TexImage2D", {static_cast<double>(eTarget), static_cast<double>(nLevel),
                            static_cast<double>(nInternalFormat), static_cast<double>(nWidth),
                            static_cast<double>(nHeight), static_cast<double>(nBorder), static_cast<double>(eFormat),
                            static_cast<double>(eType)});
}

void GLRecorder::TexSubImage2D(GLenum eTarget, GLint nLevel, GLint nX, GLint nY, GLsizei nWidth, GLsizei nHeight,
                               GLenum eFormat, GLenum eType, const void*)
{
    LogState("TexSubImage2D", {static_cast<double>(eTarget), static_cast<double>(nLevel), static_cast<double>(nX),
                               static_cast<double>(nY), static_cast<double>(nWidth), static_cast<double>(nHeight),
                               static_cast<double>(eFormat), static_cast<double>(eType)});
}

void GLRecorder::TexEnvi(GLenum eTarget, GLenum eName, GLint nParam)
{
    LogState("TexEnvi", {static_cast<double>(eTarget), static_cast<double>(eName), static_cast<double>(nParam)});
}

void GLRecorder::PixelStorei(GLenum eName, GLint nParam)
{
    LogState("PixelStorei", {static_cast<double>(eName), static_cast<double>(nParam)});
    // The one pixel-store value that is kept, because GetIntegerv() reports it; other names are
    // just logged.
    if (eName == GL_UNPACK_ALIGNMENT) {
        m_nUnpackAlignment = nParam;
    }
}

void GLRecorder::MatrixMode(GLenum eMode)
{
    LogState("MatrixMode", {static_cast<double>(eMode)});
    // Only selects the stack. It comes into being when a matrix call first touches it, through
    // CurrentStack().
    m_eMatrixMode = eMode;
}

void GLRecorder::PushMatrix()
{
    LogState("PushMatrix", {});
    std::vector<Matrix4>& stack = CurrentStack();
    // Duplicates the top, so transformations after the push change the copy and PopMatrix() brings
    // the earlier matrix back.
    stack.push_back(stack.back());
    ++m_nMatrixDepth;
}

void GLRecorder::PopMatrix()
{
    LogState("PopMatrix", {});
    std::vector<Matrix4>& stack = CurrentStack();
    // The bottom matrix has to stay, because CurrentStack().back() is used without a test
    // elsewhere. The depth counter is not lowered either, so an extra pop cannot cancel out a
    // missing one in IsBalanced().
    if (stack.size() <= 1) {
        ++m_nMisuse;
        return;
    }
    stack.pop_back();
    --m_nMatrixDepth;
}

void GLRecorder::LoadIdentity()
{
    LogState("LoadIdentity", {});
    CurrentStack().back() = IdentityMatrix();
}

void GLRecorder::Translatef(GLfloat x, GLfloat y, GLfloat z)
{
    LogState("Translatef", {x, y, z});
    MultiplyCurrent(TranslationMatrix(x, y, z));
}

void GLRecorder::Scalef(GLfloat x, GLfloat y, GLfloat z)
{
    LogState("Scalef", {x, y, z});
    MultiplyCurrent(ScaleMatrix(x, y, z));
}

void GLRecorder::Rotatef(GLfloat fAngle, GLfloat x, GLfloat y, GLfloat z)
{
    LogState("Rotatef", {fAngle, x, y, z});
    MultiplyCurrent(RotationMatrix(fAngle, x, y, z));
}

void GLRecorder::MultMatrixf(const GLfloat* m)
{
    if (m_bInBatch) {
        ++m_nMisuse;
    }
    LogArray("MultMatrixf", m, 16);
    // A null matrix is logged without values and leaves the current matrix alone.
    if (m != nullptr) {
        Matrix4 matrix;
        for (int i = 0; i < 16; ++i) {
            matrix[i] = m[i];
        }
        MultiplyCurrent(matrix);
    }
}

void GLRecorder::MultMatrixd(const GLdouble* m)
{
    if (m_bInBatch) {
        ++m_nMisuse;
    }
    // Built by hand because LogArray() reads floats; going through it would lose the precision of
    // the doubles.
    Call c;
    c.sName = "MultMatrixd";
    if (m != nullptr) {
        c.vArgs.assign(m, m + 16);
        Matrix4 matrix;
        for (int i = 0; i < 16; ++i) {
            matrix[i] = m[i];
        }
        MultiplyCurrent(matrix);
    }
    m_vCalls.push_back(std::move(c));
}

void GLRecorder::Frustum(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f)
{
    LogState("Frustum", {l, r, b, t, n, f});
    // For refused extents the helper returns identity, so the call appears in the log while the
    // matrix keeps its value.
    MultiplyCurrent(FrustumMatrix(l, r, b, t, n, f));
}

void GLRecorder::Ortho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f)
{
    LogState("Ortho", {l, r, b, t, n, f});
    MultiplyCurrent(OrthoMatrix(l, r, b, t, n, f));
}

void GLRecorder::Viewport(GLint x, GLint y, GLsizei w, GLsizei h)
{
    LogState("Viewport", {static_cast<double>(x), static_cast<double>(y), static_cast<double>(w),
                          static_cast<double>(h)});
}

void GLRecorder::LookAt(GLdouble ex, GLdouble ey, GLdouble ez, GLdouble cx, GLdouble cy, GLdouble cz, GLdouble ux,
                        GLdouble uy, GLdouble uz)
{
    LogState("LookAt", {ex, ey, ez, cx, cy, cz, ux, uy, uz});
    const double eye[3] = {ex, ey, ez};
    const double centre[3] = {cx, cy, cz};
    const double up[3] = {ux, uy, uz};
    MultiplyCurrent(LookAtMatrix(eye, centre, up));
}

GLuint GLRecorder::GenLists(GLsizei nRange)
{
    LogState("GenLists", {static_cast<double>(nRange)});
    // 0 is GL's answer for "no lists"; NewList() treats the same value as invalid.
    if (nRange <= 0) {
        return 0;
    }
    // Hands out a block of consecutive names. With the counter at 5, a request for 3 returns 5,
    // covering 5 to 7, and the next call starts at 8. Nothing is entered in m_Lists until
    // NewList().
    GLuint nFirst = m_nNextList;
    m_nNextList += static_cast<GLuint>(nRange);
    return nFirst;
}

void GLRecorder::NewList(GLuint nList, GLenum eMode)
{
    LogState("NewList", {static_cast<double>(nList), static_cast<double>(eMode)});
    // Lists cannot nest, and 0 is reserved: m_nCompilingList uses it to mean that no list is open.
    // On a refused call the list already being compiled stays open and keeps collecting.
    if (m_nCompilingList != 0 || nList == 0) {
        ++m_nMisuse;
        return;
    }
    // Compiling under a name already in use replaces the old contents instead of adding to them.
    m_Lists[nList].vBatches.clear();
    m_nCompilingList = nList;
    m_bExecuteWhileCompiling = (eMode == GL_COMPILE_AND_EXECUTE);
}

void GLRecorder::EndList()
{
    LogState("EndList", {});
    if (m_nCompilingList == 0) {
        ++m_nMisuse;
        return;
    }
    m_nCompilingList = 0;
    m_bExecuteWhileCompiling = false;
}

void GLRecorder::CallList(GLuint nList)
{
    // Uses Log(), not LogState(), because GL allows glCallList between Begin and End.
    Log("CallList", {static_cast<double>(nList)});
    auto it = m_Lists.find(nList);
    // Calling a list that does not exist does nothing and is no error in GL, so it is not counted
    // as misuse.
    if (it == m_Lists.end()) {
        return;
    }
    // A list holds finished batches, so the copies show the colours and normals they were compiled
    // with, whatever m_Current is at the time of the call.
    for (const Batch& b : it->second.vBatches) {
        m_vBatches.push_back(b);
    }
}

void GLRecorder::DeleteLists(GLuint nList, GLsizei nRange)
{
    LogState("DeleteLists", {static_cast<double>(nList), static_cast<double>(nRange)});
    for (GLsizei i = 0; i < nRange; ++i) {
        // Names in the range that hold no list are passed over without complaint, as in GL.
        m_Lists.erase(nList + static_cast<GLuint>(i));
    }
}

// Maps an array enumerant to its state, or to null for arrays that are not modelled; enabling or
// disabling one of those is then merely logged.
GLRecorder::ArrayState* GLRecorder::ArrayFor(GLenum eArray)
{
    switch (eArray) {
    case GL_VERTEX_ARRAY:
        return &m_VertexArray;
    case GL_NORMAL_ARRAY:
        return &m_NormalArray;
    case GL_COLOR_ARRAY:
        return &m_ColorArray;
    case GL_TEXTURE_COORD_ARRAY:
        return &m_TexCoordArray;
    default:
        return nullptr;
    }
}

void GLRecorder::EnableClientState(GLenum eArray)
{
    LogState("EnableClientState", {static_cast<double>(eArray)});
    if (ArrayState* p = ArrayFor(eArray)) {
        p->bEnabled = true;
    }
}

void GLRecorder::DisableClientState(GLenum eArray)
{
    LogState("DisableClientState", {static_cast<double>(eArray)});
    if (ArrayState* p = ArrayFor(eArray)) {
        p->bEnabled = false;
    }
}

void GLRecorder::VertexPointer(GLint nSize, GLenum eType, GLsizei nStride, const void* pData)
{
    LogState("VertexPointer", {static_cast<double>(nSize), static_cast<double>(eType), static_cast<double>(nStride)});
    m_VertexArray.nSize = nSize;
    m_VertexArray.eType = eType;
    m_VertexArray.nStride = nStride;
    m_VertexArray.pData = pData;
    // The buffer bound at this moment is stored with the pointer, as GL does. Binding another
    // buffer later does not change where this array reads, and 0 means that pData is an ordinary
    // address.
    m_VertexArray.nBuffer = m_nBoundArrayBuffer;
}

void GLRecorder::NormalPointer(GLenum eType, GLsizei nStride, const void* pData)
{
    LogState("NormalPointer", {static_cast<double>(eType), static_cast<double>(nStride)});
    // Normals have three components by definition, so the GL call carries no size; it is filled in
    // for ReadArray().
    m_NormalArray.nSize = 3;
    m_NormalArray.eType = eType;
    m_NormalArray.nStride = nStride;
    m_NormalArray.pData = pData;
    m_NormalArray.nBuffer = m_nBoundArrayBuffer;
}

void GLRecorder::ColorPointer(GLint nSize, GLenum eType, GLsizei nStride, const void* pData)
{
    LogState("ColorPointer", {static_cast<double>(nSize), static_cast<double>(eType), static_cast<double>(nStride)});
    m_ColorArray.nSize = nSize;
    m_ColorArray.eType = eType;
    m_ColorArray.nStride = nStride;
    m_ColorArray.pData = pData;
    m_ColorArray.nBuffer = m_nBoundArrayBuffer;
}

void GLRecorder::TexCoordPointer(GLint nSize, GLenum eType, GLsizei nStride, const void* pData)
{
    LogState("TexCoordPointer",
             {static_cast<double>(nSize), static_cast<double>(eType), static_cast<double>(nStride)});
    m_TexCoordArray.nSize = nSize;
    m_TexCoordArray.eType = eType;
    m_TexCoordArray.nStride = nStride;
    m_TexCoordArray.pData = pData;
    m_TexCoordArray.nBuffer = m_nBoundArrayBuffer;
}

bool GLRecorder::ReadArray(const ArrayState& a, GLint nIndex, int nWant, float* pOut) const
{
    // A false result leaves pOut untouched, and DrawArrays() relies on that to keep the current
    // value. Only float arrays are read. A null pointer is valid when a buffer is attached, since
    // it then means offset 0.
    if (!a.bEnabled || a.eType != GL_FLOAT || a.nSize <= 0 || (a.pData == nullptr && a.nBuffer == 0)) {
        return false;
    }
    // Stride 0 means tightly packed: with 3 floats per element the step is 12 bytes.
    size_t nStride = a.nStride != 0 ? static_cast<size_t>(a.nStride) : sizeof(float) * static_cast<size_t>(a.nSize);
    const char* pBase = static_cast<const char*>(a.pData);
    if (a.nBuffer != 0) {
        // An offset into the buffer; reads past its end are misuse GL would
        // not catch either, so they read nothing here.
        auto it = m_Buffers.find(a.nBuffer);
        // The pointer value is a byte offset here. With offset 12, stride 24 and index 2 the
        // element starts at 12 + 48 = 60, and three floats need a buffer of at least 72 bytes.
        const size_t nOffset = reinterpret_cast<uintptr_t>(a.pData) + nStride * static_cast<size_t>(nIndex);
        if (it == m_Buffers.end() || nOffset + sizeof(float) * static_cast<size_t>(a.nSize) > it->second.size()) {
            return false;
        }
        // Moves the base to the array's offset inside the buffer's bytes, so the indexing below is
        // the same for buffers and client memory.
        pBase = reinterpret_cast<const char*>(it->second.data()) + reinterpret_cast<uintptr_t>(a.pData);
    }
    const float* p = reinterpret_cast<const float*>(pBase + nStride * static_cast<size_t>(nIndex));
    for (int i = 0; i < nWant; ++i) {
        // Components the array does not supply get GL's defaults: 0 for the second and third, 1
        // for the fourth. A two-component position thus has z = 0, and a three-component colour
        // has alpha 1.
        pOut[i] = i < a.nSize ? p[i] : (i == 3 ? 1.0f : 0.0f);
    }
    return true;
}

void GLRecorder::DrawArrays(GLenum eMode, GLint nFirst, GLsizei nCount)
{
    LogState("DrawArrays", {static_cast<double>(eMode), static_cast<double>(nFirst), static_cast<double>(nCount)});
    // Without a vertex array, or with nothing to draw, no batch is made, so the batch counts do
    // not rise; the call itself is in the log.
    if (!m_VertexArray.bEnabled || nCount <= 0) {
        return;
    }
    Batch batch;
    batch.eMode = eMode;
    batch.bFromArrays = true;
    for (GLint i = nFirst; i < nFirst + nCount; ++i) {
        // Starts from the current values, so an array that is disabled or unreadable leaves its
        // attribute as the last Normal, Color or TexCoord call set it.
        Vertex v = m_Current;
        ReadArray(m_VertexArray, i, 3, v.pos.data());
        ReadArray(m_NormalArray, i, 3, v.normal.data());
        ReadArray(m_ColorArray, i, 4, v.color.data());
        ReadArray(m_TexCoordArray, i, 3, v.texcoord.data());
        batch.vVertices.push_back(v);
    }
    FinishBatch(std::move(batch));
}

size_t GLRecorder::BufferSize(GLuint nBuffer) const
{
    auto it = m_Buffers.find(nBuffer);
    // An unknown or deleted name and a buffer without storage both give 0.
    return it != m_Buffers.end() ? it->second.size() : 0;
}

void GLRecorder::GenBuffers(GLsizei nCount, GLuint* pBuffers)
{
    LogState("GenBuffers", {static_cast<double>(nCount)});
    for (GLsizei i = 0; i < nCount && pBuffers != nullptr; ++i) {
        pBuffers[i] = m_nNextBuffer++;
        // Indexing the map creates an empty entry, which is what lets BindBuffer() accept the name
        // before it has any data.
        m_Buffers[pBuffers[i]];
    }
}

void GLRecorder::DeleteBuffers(GLsizei nCount, const GLuint* pBuffers)
{
    for (GLsizei i = 0; i < nCount && pBuffers != nullptr; ++i) {
        LogState("DeleteBuffers", {static_cast<double>(pBuffers[i])});
        m_Buffers.erase(pBuffers[i]);
        // Deleting the bound buffer resets the binding to 0, as in GL. Otherwise the next
        // BufferData() would bring the deleted entry back to life through the map.
        if (m_nBoundArrayBuffer == pBuffers[i]) {
            m_nBoundArrayBuffer = 0;
        }
    }
}

void GLRecorder::BindBuffer(GLenum eTarget, GLuint nBuffer)
{
    LogState("BindBuffer", {static_cast<double>(eTarget), static_cast<double>(nBuffer)});
    // Only GL_ARRAY_BUFFER is modelled; binding to another target is logged and is not misuse.
    if (eTarget != GL_ARRAY_BUFFER) {
        return;
    }
    // Accepts 0 and names from GenBuffers() that are still live. Any other name is counted as
    // misuse, and the previous binding stays.
    if (nBuffer != 0 && m_Buffers.count(nBuffer) == 0) {
        ++m_nMisuse;
        return;
    }
    m_nBoundArrayBuffer = nBuffer;
}

void GLRecorder::BufferData(GLenum eTarget, GLsizeiptr nSize, const void* pData, GLenum eUsage)
{
    LogState("BufferData", {static_cast<double>(eTarget), static_cast<double>(nSize), static_cast<double>(eUsage)});
    if (eTarget != GL_ARRAY_BUFFER || m_nBoundArrayBuffer == 0 || nSize < 0) {
        ++m_nMisuse;
        return;
    }
    std::vector<unsigned char>& vBytes = m_Buffers[m_nBoundArrayBuffer];
    // Replaces the old storage entirely, even when the size is the same. It is filled with zeros
    // first, so with a null pData later reads give zeros rather than chance values.
    vBytes.assign(static_cast<size_t>(nSize), 0);
    if (pData != nullptr && nSize > 0) {
        std::memcpy(vBytes.data(), pData, static_cast<size_t>(nSize));
    }
}

void GLRecorder::BufferSubData(GLenum eTarget, GLintptr nOffset, GLsizeiptr nSize, const void* pData)
{
    LogState("BufferSubData",
             {static_cast<double>(eTarget), static_cast<double>(nOffset), static_cast<double>(nSize)});
    if (eTarget != GL_ARRAY_BUFFER || m_nBoundArrayBuffer == 0 || nOffset < 0 || nSize < 0 || pData == nullptr) {
        ++m_nMisuse;
        return;
    }
    std::vector<unsigned char>& vBytes = m_Buffers[m_nBoundArrayBuffer];
    // An update must fit the existing storage, which never grows here. For 100 bytes, offset 90
    // with size 20 reaches 110 and is refused as a whole; nothing is written.
    if (static_cast<size_t>(nOffset) + static_cast<size_t>(nSize) > vBytes.size()) {
        ++m_nMisuse;
        return;
    }
    std::memcpy(vBytes.data() + nOffset, pData, static_cast<size_t>(nSize));
}

void GLRecorder::GenQueries(GLsizei nCount, GLuint* pQueries)
{
    LogState("GenQueries", {static_cast<double>(nCount)});
    for (GLsizei i = 0; i < nCount && pQueries != nullptr; ++i) {
        pQueries[i] = m_nNextQuery++;
        // The entry marks the name as existing for BeginQuery(); its result is 0 until a query has
        // been completed.
        m_QueryResults[pQueries[i]] = 0;
    }
}

void GLRecorder::DeleteQueries(GLsizei nCount, const GLuint* pQueries)
{
    for (GLsizei i = 0; i < nCount && pQueries != nullptr; ++i) {
        LogState("DeleteQueries", {static_cast<double>(pQueries[i])});
        m_QueryResults.erase(pQueries[i]);
    }
}

void GLRecorder::BeginQuery(GLenum eTarget, GLuint nQuery)
{
    LogState("BeginQuery", {static_cast<double>(eTarget), static_cast<double>(nQuery)});
    // One query may be open at a time, whatever the target. A refused call leaves the open one
    // running.
    if (m_nOpenQuery != 0 || m_QueryResults.count(nQuery) == 0) {
        ++m_nMisuse;
        return;
    }
    m_nOpenQuery = nQuery;
}

void GLRecorder::EndQuery(GLenum eTarget)
{
    LogState("EndQuery", {static_cast<double>(eTarget)});
    if (m_nOpenQuery == 0) {
        ++m_nMisuse;
        return;
    }
    // Nothing is rasterised, so the result is whatever m_nQuerySamples holds at this moment;
    // changing it later affects only queries that end afterwards.
    m_QueryResults[m_nOpenQuery] = m_nQuerySamples;
    m_nOpenQuery = 0;
}

void GLRecorder::GetQueryObjectuiv(GLuint nQuery, GLenum eName, GLuint* pParams)
{
    LogState("GetQueryObjectuiv", {static_cast<double>(nQuery), static_cast<double>(eName)});
    auto it = m_QueryResults.find(nQuery);
    // An unknown name, a query still open or a null destination writes nothing. For the rest, the
    // result is stored by EndQuery() at once, so GL_QUERY_RESULT_AVAILABLE is answered with 1.
    if (it == m_QueryResults.end() || nQuery == m_nOpenQuery || pParams == nullptr) {
        ++m_nMisuse;
        return;
    }
    *pParams = eName == GL_QUERY_RESULT_AVAILABLE ? 1u : it->second;
}

void GLRecorder::ColorMask(GLboolean bRed, GLboolean bGreen, GLboolean bBlue, GLboolean bAlpha)
{
    LogState("ColorMask", {static_cast<double>(bRed), static_cast<double>(bGreen), static_cast<double>(bBlue),
                           static_cast<double>(bAlpha)});
}

GLenum GLRecorder::GetError()
{
    LogState("GetError", {});
    // Plays back m_vErrors one per call and then reports GL_NO_ERROR for good, so code that loops
    // until there are no more errors comes to an end.
    if (m_nErrorsRead < m_vErrors.size()) {
        return m_vErrors[m_nErrorsRead++];
    }
    return GL_NO_ERROR;
}

const char* GLRecorder::ErrorString(GLenum eError)
{
    Log("ErrorString", {static_cast<double>(eError)});
    // gluErrorString is a table lookup that needs no context.
    return RealGLApi().ErrorString(eError);
}

void* GLRecorder::GetProcAddress(const char* pName)
{
    Call c;
    c.sName = "GetProcAddress";
    // The name goes into the entry's text, because vArgs holds only numbers; a null name is logged
    // as empty text.
    c.sText = pName != nullptr ? pName : "";
    // Worked out before the entry is moved into the log, since its text is unspecified after the
    // move.
    const bool bSecondary = c.sText == "glSecondaryColor3f";
    m_vCalls.push_back(std::move(c));
    // The only entry point offered, and only while m_bSecondaryColor is set, so tests can run
    // loading code with and without the feature. Other names get null, as from a GL that lacks
    // them.
    if (m_bSecondaryColor && bSecondary) {
        return reinterpret_cast<void*>(&NoSecondaryColor);
    }
    return nullptr;
}

}  // namespace xgm
