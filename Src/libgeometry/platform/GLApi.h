#pragma once
// The geometry library's OpenGL dispatch layer.
//
// Every OpenGL and GLU call of the library goes through xgm::GL(), which returns
// the current implementation of xgm::IGLApi. By default that is the real
// libGL/libGLU of the platform (Mesa here). Tests install another implementation,
// usually the recorder of platform/GLRecorder.h, and then inspect what was drawn
// without any GL context:
//
//     xgm::GLRecorder rec;
//     xgm::ScopedGLApi use(rec);          // rec is current until 'use' goes out of scope
//     xgm::DrawBox(a, b);
//     EXPECT_EQ(rec.CountPrimitives(GL_QUADS), 6u);
//
// Drawing code calls the methods by the GL name without the "gl" prefix and with
// the same arguments:
//
//     xgm::IGLApi& gl = xgm::GL();
//     gl.Begin(GL_TRIANGLES); gl.Normal3fv(n); gl.Vertex3fv(p); gl.End();
//
// Include this header only in .cpp files that draw: it brings in <GL/gl.h> for
// the enumerants. The current implementation is process-wide and unguarded;
// like every GL call it is used on the thread that owns the GL context (tests:
// the test's thread).
//
// The secondary-colour entry point is looked up at run time
// (xgm::LoadGLSecondaryColor in geometry/GLDraw.h). HasSecondaryColor() tells
// whether it is available; SecondaryColor3f() does nothing when it is not.

#include <GL/gl.h>

namespace xgm {

class IGLApi
{
public:
    virtual ~IGLApi() = default;

    // Primitive batches and per-vertex data.
    virtual void Begin(GLenum eMode) = 0;
    virtual void End() = 0;
    virtual void Vertex3f(GLfloat x, GLfloat y, GLfloat z) = 0;
    virtual void Vertex3fv(const GLfloat* v) = 0;
    virtual void Normal3f(GLfloat x, GLfloat y, GLfloat z) = 0;
    virtual void Normal3fv(const GLfloat* v) = 0;
    virtual void Color3f(GLfloat r, GLfloat g, GLfloat b) = 0;
    virtual void Color3fv(const GLfloat* v) = 0;
    virtual void Color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) = 0;
    virtual void Color4fv(const GLfloat* v) = 0;
    virtual void TexCoord2f(GLfloat s, GLfloat t) = 0;
    virtual void TexCoord2fv(const GLfloat* v) = 0;
    virtual void TexCoord3f(GLfloat s, GLfloat t, GLfloat r) = 0;
    virtual void TexCoord3fv(const GLfloat* v) = 0;
    virtual bool HasSecondaryColor() = 0;
    virtual void SecondaryColor3f(GLfloat r, GLfloat g, GLfloat b) = 0;

    // Server state.
    virtual void PushAttrib(GLbitfield nMask) = 0;
    virtual void PopAttrib() = 0;
    virtual void PushClientAttrib(GLbitfield nMask) = 0;
    virtual void PopClientAttrib() = 0;
    virtual void Clear(GLbitfield nMask) = 0;
    virtual void ClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) = 0;
    virtual void Scissor(GLint x, GLint y, GLsizei nWidth, GLsizei nHeight) = 0;
    virtual void Enable(GLenum eCap) = 0;
    virtual void Disable(GLenum eCap) = 0;
    virtual GLboolean IsEnabled(GLenum eCap) = 0;
    virtual void LineWidth(GLfloat fWidth) = 0;
    virtual void PointSize(GLfloat fSize) = 0;
    virtual void PolygonMode(GLenum eFace, GLenum eMode) = 0;
    virtual void PolygonOffset(GLfloat fFactor, GLfloat fUnits) = 0;
    virtual void DepthFunc(GLenum eFunc) = 0;
    virtual void AlphaFunc(GLenum eFunc, GLclampf fRef) = 0;
    virtual void DepthMask(GLboolean bFlag) = 0;
    virtual void BlendFunc(GLenum eSrc, GLenum eDst) = 0;
    virtual void ShadeModel(GLenum eMode) = 0;
    virtual void Materialfv(GLenum eFace, GLenum eName, const GLfloat* pParams) = 0;
    virtual void BindTexture(GLenum eTarget, GLuint nTexture) = 0;
    virtual void GetFloatv(GLenum eName, GLfloat* pParams) = 0;
    virtual void GetIntegerv(GLenum eName, GLint* pParams) = 0;
    virtual void GetDoublev(GLenum eName, GLdouble* pParams) = 0;

    // Fixed-function lighting.
    virtual void Lightfv(GLenum eLight, GLenum eName, const GLfloat* pParams) = 0;
    virtual void LightModelfv(GLenum eName, const GLfloat* pParams) = 0;
    virtual void LightModeli(GLenum eName, GLint nParam) = 0;
    virtual void ColorMaterial(GLenum eFace, GLenum eMode) = 0;
    virtual void Materialf(GLenum eFace, GLenum eName, GLfloat fParam) = 0;

    // Texture objects.
    virtual void GenTextures(GLsizei nCount, GLuint* pTextures) = 0;
    virtual void DeleteTextures(GLsizei nCount, const GLuint* pTextures) = 0;
    virtual void TexParameteri(GLenum eTarget, GLenum eName, GLint nParam) = 0;
    virtual void TexImage2D(GLenum eTarget, GLint nLevel, GLint nInternalFormat, GLsizei nWidth, GLsizei nHeight,
                            GLint nBorder, GLenum eFormat, GLenum eType, const void* pPixels) = 0;
    virtual void TexSubImage2D(GLenum eTarget, GLint nLevel, GLint nX, GLint nY, GLsizei nWidth, GLsizei nHeight,
                               GLenum eFormat, GLenum eType, const void* pPixels) = 0;
    virtual void TexEnvi(GLenum eTarget, GLenum eName, GLint nParam) = 0;
    virtual void PixelStorei(GLenum eName, GLint nParam) = 0;

    // Matrices.
    virtual void MatrixMode(GLenum eMode) = 0;
    virtual void PushMatrix() = 0;
    virtual void PopMatrix() = 0;
    virtual void LoadIdentity() = 0;
    virtual void Translatef(GLfloat x, GLfloat y, GLfloat z) = 0;
    virtual void Scalef(GLfloat x, GLfloat y, GLfloat z) = 0;
    virtual void Rotatef(GLfloat fAngle, GLfloat x, GLfloat y, GLfloat z) = 0;
    virtual void MultMatrixf(const GLfloat* m) = 0;
    virtual void MultMatrixd(const GLdouble* m) = 0;
    virtual void Frustum(GLdouble fLeft, GLdouble fRight, GLdouble fBottom, GLdouble fTop, GLdouble fNear,
                         GLdouble fFar) = 0;
    virtual void Ortho(GLdouble fLeft, GLdouble fRight, GLdouble fBottom, GLdouble fTop, GLdouble fNear,
                       GLdouble fFar) = 0;
    virtual void Viewport(GLint x, GLint y, GLsizei nWidth, GLsizei nHeight) = 0;
    // gluLookAt: multiplies the current matrix by the view from the eye towards the centre.
    virtual void LookAt(GLdouble fEyeX, GLdouble fEyeY, GLdouble fEyeZ, GLdouble fCenterX, GLdouble fCenterY,
                        GLdouble fCenterZ, GLdouble fUpX, GLdouble fUpY, GLdouble fUpZ) = 0;

    // Display lists.
    virtual GLuint GenLists(GLsizei nRange) = 0;
    virtual void NewList(GLuint nList, GLenum eMode) = 0;
    virtual void EndList() = 0;
    virtual void CallList(GLuint nList) = 0;
    virtual void DeleteLists(GLuint nList, GLsizei nRange) = 0;

    // Client-side vertex arrays.
    virtual void EnableClientState(GLenum eArray) = 0;
    virtual void DisableClientState(GLenum eArray) = 0;
    virtual void VertexPointer(GLint nSize, GLenum eType, GLsizei nStride, const void* pData) = 0;
    virtual void NormalPointer(GLenum eType, GLsizei nStride, const void* pData) = 0;
    virtual void ColorPointer(GLint nSize, GLenum eType, GLsizei nStride, const void* pData) = 0;
    virtual void TexCoordPointer(GLint nSize, GLenum eType, GLsizei nStride, const void* pData) = 0;
    virtual void DrawArrays(GLenum eMode, GLint nFirst, GLsizei nCount) = 0;

    // Buffer objects (OpenGL 1.5 or GL_ARB_vertex_buffer_object), looked up at
    // run time like the secondary colour. HasBufferObjects() tells whether the
    // current context has them (it reads the context's version the first time,
    // so call it with the context current); the other calls do nothing when it
    // has not. A pointer given to the array calls while a buffer is bound to
    // GL_ARRAY_BUFFER is an offset into that buffer.
    virtual bool HasBufferObjects() = 0;
    virtual void GenBuffers(GLsizei nCount, GLuint* pBuffers) = 0;
    virtual void DeleteBuffers(GLsizei nCount, const GLuint* pBuffers) = 0;
    virtual void BindBuffer(GLenum eTarget, GLuint nBuffer) = 0;
    virtual void BufferData(GLenum eTarget, GLsizeiptr nSize, const void* pData, GLenum eUsage) = 0;
    virtual void BufferSubData(GLenum eTarget, GLintptr nOffset, GLsizeiptr nSize, const void* pData) = 0;

    // Occlusion queries (OpenGL 1.5 or GL_ARB_occlusion_query), looked up at
    // run time like the buffer objects: HasOcclusionQueries() tells whether the
    // current context has them, the other calls do nothing when it has not
    // (GetQueryObjectuiv then leaves its result as it was).
    virtual bool HasOcclusionQueries() = 0;
    virtual void GenQueries(GLsizei nCount, GLuint* pQueries) = 0;
    virtual void DeleteQueries(GLsizei nCount, const GLuint* pQueries) = 0;
    virtual void BeginQuery(GLenum eTarget, GLuint nQuery) = 0;
    virtual void EndQuery(GLenum eTarget) = 0;
    virtual void GetQueryObjectuiv(GLuint nQuery, GLenum eName, GLuint* pParams) = 0;
    virtual void ColorMask(GLboolean bRed, GLboolean bGreen, GLboolean bBlue, GLboolean bAlpha) = 0;

    // Errors and entry points.
    virtual GLenum GetError() = 0;
    // GLU's text for an error code (never null).
    virtual const char* ErrorString(GLenum eError) = 0;
    // The address of a GL entry point, null when the implementation lacks it.
    virtual void* GetProcAddress(const char* pName) = 0;
};

// The current implementation (the real GL unless another one is installed).
IGLApi& GL();

// The implementation that calls the platform's libGL/libGLU.
IGLApi& RealGLApi();

// Installs pApi as the current implementation (null restores the real GL) and
// returns the previous one.
IGLApi* SetGLApi(IGLApi* pApi);

// Stores the secondary-colour entry point the real implementation calls
// (null: not available). Set by xgm::LoadGLSecondaryColor.
using GLSecondaryColor3fProc = void (*)(GLfloat, GLfloat, GLfloat);
void SetGLSecondaryColorProc(GLSecondaryColor3fProc pProc);
GLSecondaryColor3fProc GetGLSecondaryColorProc();

// Installs an implementation for the lifetime of the object, then restores the
// previous one.
class ScopedGLApi
{
public:
    explicit ScopedGLApi(IGLApi& api) : m_pPrevious(SetGLApi(&api)) {}
    ~ScopedGLApi() { SetGLApi(m_pPrevious); }
    ScopedGLApi(const ScopedGLApi&) = delete;
    ScopedGLApi& operator=(const ScopedGLApi&) = delete;

private:
    IGLApi* m_pPrevious;
};

}  // namespace xgm
