/*
 * Sends the library's GL calls to libGL, libGLU and GLX, and holds the process-wide pointer to the
 * implementation in use. GL() reads that pointer and falls back to the single PlatformGLApi object
 * when it is null; SetGLApi() swaps it. Older GL functions are linked directly, while buffer
 * objects and occlusion queries go through function pointers fetched on first use and kept in
 * s_Buffers and s_Queries. That lookup needs a current context, because it reads the version and
 * extension strings; without one the feature counts as absent and the question stays open. The
 * secondary-colour pointer is instead handed in through SetGLSecondaryColorProc().
 */
#include "platform/GLApi.h"

#include <GL/glu.h>
#include <GL/glx.h>

#include <cstdio>
#include <cstring>

namespace xgm {

namespace {

// Null until SetGLSecondaryColorProc() stores something; HasSecondaryColor() and
// SecondaryColor3f() both go by this pointer alone.
GLSecondaryColor3fProc s_pSecondaryColor3f = nullptr;

// The buffer-object entry points of the platform's GL, found once.
struct BufferObjectProcs
{
    using GenBuffersProc = void (*)(GLsizei, GLuint*);
    using DeleteBuffersProc = void (*)(GLsizei, const GLuint*);
    using BindBufferProc = void (*)(GLenum, GLuint);
    using BufferDataProc = void (*)(GLenum, GLsizeiptr, const void*, GLenum);
    using BufferSubDataProc = void (*)(GLenum, GLintptr, GLsizeiptr, const void*);

    // Set once a context has answered, whether the answer was yes or no, so an unsupported feature
    // is not asked for again.
    bool bLookedUp = false;
    // True only when the five pointers below are all non-null. The wrappers test this one flag and
    // then call through a pointer without checking it.
    bool bAvailable = false;
    GenBuffersProc pGen = nullptr;
    DeleteBuffersProc pDelete = nullptr;
    BindBufferProc pBind = nullptr;
    BufferDataProc pData = nullptr;
    BufferSubDataProc pSubData = nullptr;
};

// One record for the whole process, not one per context: the first context that is current during
// a lookup decides for the later ones as well.
BufferObjectProcs s_Buffers;

// The occlusion-query entry points, found once.
struct QueryProcs
{
    using GenQueriesProc = void (*)(GLsizei, GLuint*);
    using DeleteQueriesProc = void (*)(GLsizei, const GLuint*);
    using BeginQueryProc = void (*)(GLenum, GLuint);
    using EndQueryProc = void (*)(GLenum);
    using GetQueryObjectuivProc = void (*)(GLuint, GLenum, GLuint*);

    // Same protocol as in BufferObjectProcs: this flag means a context has answered, bAvailable
    // tells what the answer was.
    bool bLookedUp = false;
    bool bAvailable = false;
    GenQueriesProc pGen = nullptr;
    DeleteQueriesProc pDelete = nullptr;
    BeginQueryProc pBegin = nullptr;
    EndQueryProc pEnd = nullptr;
    GetQueryObjectuivProc pGetUInt = nullptr;
};

// Kept apart from s_Buffers because a context can have one feature without the other; each is
// looked up when first needed.
QueryProcs s_Queries;

// GLX takes the name as unsigned characters and returns a function pointer, hence the two casts. A
// non-null result does not prove that the context supports the function, so the callers check
// version and extensions before they rely on it.
void* LookUp(const char* pName)
{
    return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(pName)));
}

// The entry points exist whenever libGL knows their names; whether the
// context has them follows from its version (1.5 on) or the extension.
bool ContextHasBufferObjects()
{
    // Null means that no context is current. The caller sees the same false as for a context
    // without buffer objects and has to tell the two apart itself.
    const char* pVersion = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (pVersion == nullptr) {
        return false;
    }
    int nMajor = 0;
    int nMinor = 0;
    // The string starts with major.minor, so "1.4 ..." fails here and goes on to the extension
    // test, while "1.5 ..." and "2.1 ..." pass. The minor number counts only when the major is 1;
    // otherwise 3.0 would be turned away because 0 is below 5.
    if (std::sscanf(pVersion, "%d.%d", &nMajor, &nMinor) == 2 && (nMajor > 1 || (nMajor == 1 && nMinor >= 5))) {
        return true;
    }
    // The extension string is one space-separated list, so a substring search is enough. A context
    // may return null for it, which counts as not having the extension.
    const char* pExtensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return pExtensions != nullptr && std::strstr(pExtensions, "GL_ARB_vertex_buffer_object") != nullptr;
}

// Fills s_Buffers at most once. It can end in three ways: no context (nothing recorded, a later
// call tries again), no support (recorded, pointers stay null), or support with the pointers
// fetched.
void LookUpBufferObjects()
{
    if (s_Buffers.bLookedUp) {
        return;
    }
    const bool bCore = ContextHasBufferObjects();
    // bCore is false both without a context and without the feature. Reading the version again
    // separates the two, so that a call made too early does not switch the feature off for good.
    if (glGetString(GL_VERSION) == nullptr) {
        // No context current: ask again next time.
        return;
    }
    // Set before the support test, so that a negative answer is remembered too.
    s_Buffers.bLookedUp = true;
    if (!bCore) {
        return;
    }
    s_Buffers.pGen = reinterpret_cast<BufferObjectProcs::GenBuffersProc>(LookUp("glGenBuffers"));
    s_Buffers.pDelete = reinterpret_cast<BufferObjectProcs::DeleteBuffersProc>(LookUp("glDeleteBuffers"));
    s_Buffers.pBind = reinterpret_cast<BufferObjectProcs::BindBufferProc>(LookUp("glBindBuffer"));
    s_Buffers.pData = reinterpret_cast<BufferObjectProcs::BufferDataProc>(LookUp("glBufferData"));
    s_Buffers.pSubData = reinterpret_cast<BufferObjectProcs::BufferSubDataProc>(LookUp("glBufferSubData"));
    // A single missing entry point turns the whole feature off, so that no wrapper ends up calling
    // a null pointer.
    s_Buffers.bAvailable = s_Buffers.pGen != nullptr && s_Buffers.pDelete != nullptr && s_Buffers.pBind != nullptr &&
                           s_Buffers.pData != nullptr && s_Buffers.pSubData != nullptr;
}

// Whether the context's version is major.minor or later.
bool ContextVersionAtLeast(int nWantMajor, int nWantMinor)
{
    const char* pVersion = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int nMajor = 0;
    int nMinor = 0;
    // A missing or unreadable version string gives false. When 1.5 is wanted, 1.4 fails while 1.5
    // and 2.0 pass, since a higher major number makes the minor irrelevant.
    return pVersion != nullptr && std::sscanf(pVersion, "%d.%d", &nMajor, &nMinor) == 2 &&
           (nMajor > nWantMajor || (nMajor == nWantMajor && nMinor >= nWantMinor));
}

// The counterpart of LookUpBufferObjects() for s_Queries, with the same three outcomes. It also
// picks which set of names to ask for.
void LookUpQueries()
{
    if (s_Queries.bLookedUp) {
        return;
    }
    if (glGetString(GL_VERSION) == nullptr) {
        // No context current: ask again next time.
        return;
    }
    // From here on the answer is final, including the early return below that leaves bAvailable
    // false.
    s_Queries.bLookedUp = true;
    // The core names from 1.5 on; the extension's otherwise.
    const bool bCore = ContextVersionAtLeast(1, 5);
    const char* pExtensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const bool bExtension = pExtensions != nullptr && std::strstr(pExtensions, "GL_ARB_occlusion_query") != nullptr;
    if (!bCore && !bExtension) {
        return;
    }
    // The extension's functions end in ARB. With bCore false, "glGenQueries" is therefore looked
    // up as "glGenQueriesARB"; with bCore true the name is used as it is.
    const char* pSuffix = bCore ? "" : "ARB";
    auto find = [pSuffix](const char* pName) {
        // The longest name built here, glGetQueryObjectuivARB, has 22 characters, so 64 bytes
        // leave ample room. A longer name would be cut by snprintf and then not be found.
        char name[64];
        std::snprintf(name, sizeof(name), "%s%s", pName, pSuffix);
        return LookUp(name);
    };
    s_Queries.pGen = reinterpret_cast<QueryProcs::GenQueriesProc>(find("glGenQueries"));
    s_Queries.pDelete = reinterpret_cast<QueryProcs::DeleteQueriesProc>(find("glDeleteQueries"));
    s_Queries.pBegin = reinterpret_cast<QueryProcs::BeginQueryProc>(find("glBeginQuery"));
    s_Queries.pEnd = reinterpret_cast<QueryProcs::EndQueryProc>(find("glEndQuery"));
    s_Queries.pGetUInt = reinterpret_cast<QueryProcs::GetQueryObjectuivProc>(find("glGetQueryObjectuiv"));
    // As with the buffers, all of the pointers or none: a query that could be begun but not read
    // would be of no use to the caller.
    s_Queries.bAvailable = s_Queries.pGen != nullptr && s_Queries.pDelete != nullptr && s_Queries.pBegin != nullptr &&
                           s_Queries.pEnd != nullptr && s_Queries.pGetUInt != nullptr;
}

// Forwards every call to the platform's libGL and libGLU.
class PlatformGLApi final : public IGLApi
{
public:
    // The one-line wrappers pass their arguments on unchanged and neither check nor cache
    // anything, so GL's own rules on current context, pointers and call order fall on the caller.
    void Begin(GLenum eMode) override { glBegin(eMode); }
    void End() override { glEnd(); }
    void Vertex3f(GLfloat x, GLfloat y, GLfloat z) override { glVertex3f(x, y, z); }
    void Vertex3fv(const GLfloat* v) override { glVertex3fv(v); }
    void Normal3f(GLfloat x, GLfloat y, GLfloat z) override { glNormal3f(x, y, z); }
    void Normal3fv(const GLfloat* v) override { glNormal3fv(v); }
    void Color3f(GLfloat r, GLfloat g, GLfloat b) override { glColor3f(r, g, b); }
    void Color3fv(const GLfloat* v) override { glColor3fv(v); }
    void Color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) override { glColor4f(r, g, b, a); }
    void Color4fv(const GLfloat* v) override { glColor4fv(v); }
    void TexCoord2f(GLfloat s, GLfloat t) override { glTexCoord2f(s, t); }
    void TexCoord2fv(const GLfloat* v) override { glTexCoord2fv(v); }
    void TexCoord3f(GLfloat s, GLfloat t, GLfloat r) override { glTexCoord3f(s, t, r); }
    void TexCoord3fv(const GLfloat* v) override { glTexCoord3fv(v); }
    // Looks only at the stored pointer and so needs no current context, unlike HasBufferObjects()
    // and HasOcclusionQueries().
    bool HasSecondaryColor() override { return s_pSecondaryColor3f != nullptr; }
    void SecondaryColor3f(GLfloat r, GLfloat g, GLfloat b) override
    {
        if (s_pSecondaryColor3f != nullptr) {
            s_pSecondaryColor3f(r, g, b);
        }
    }

    void PushAttrib(GLbitfield nMask) override { glPushAttrib(nMask); }
    void PopAttrib() override { glPopAttrib(); }
    void PushClientAttrib(GLbitfield nMask) override { glPushClientAttrib(nMask); }
    void PopClientAttrib() override { glPopClientAttrib(); }
    void Clear(GLbitfield nMask) override { glClear(nMask); }
    void ClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) override { glClearColor(r, g, b, a); }
    void Scissor(GLint x, GLint y, GLsizei nWidth, GLsizei nHeight) override { glScissor(x, y, nWidth, nHeight); }
    void Enable(GLenum eCap) override { glEnable(eCap); }
    void Disable(GLenum eCap) override { glDisable(eCap); }
    GLboolean IsEnabled(GLenum eCap) override { return glIsEnabled(eCap); }
    void LineWidth(GLfloat fWidth) override { glLineWidth(fWidth); }
    void PointSize(GLfloat fSize) override { glPointSize(fSize); }
    void PolygonMode(GLenum eFace, GLenum eMode) override { glPolygonMode(eFace, eMode); }
    void PolygonOffset(GLfloat fFactor, GLfloat fUnits) override { glPolygonOffset(fFactor, fUnits); }
    void DepthFunc(GLenum eFunc) override { glDepthFunc(eFunc); }
    void AlphaFunc(GLenum eFunc, GLclampf fRef) override { glAlphaFunc(eFunc, fRef); }
    void DepthMask(GLboolean bFlag) override { glDepthMask(bFlag); }
    void BlendFunc(GLenum eSrc, GLenum eDst) override { glBlendFunc(eSrc, eDst); }
    void ShadeModel(GLenum eMode) override { glShadeModel(eMode); }
    void Materialfv(GLenum eFace, GLenum eName, const GLfloat* pParams) override
    {
        glMaterialfv(eFace, eName, pParams);
    }
    void BindTexture(GLenum eTarget, GLuint nTexture) override { glBindTexture(eTarget, nTexture); }
    void GetFloatv(GLenum eName, GLfloat* pParams) override { glGetFloatv(eName, pParams); }
    void GetIntegerv(GLenum eName, GLint* pParams) override { glGetIntegerv(eName, pParams); }
    void GetDoublev(GLenum eName, GLdouble* pParams) override { glGetDoublev(eName, pParams); }

    void Lightfv(GLenum eLight, GLenum eName, const GLfloat* pParams) override { glLightfv(eLight, eName, pParams); }
    void LightModelfv(GLenum eName, const GLfloat* pParams) override { glLightModelfv(eName, pParams); }
    void LightModeli(GLenum eName, GLint nParam) override { glLightModeli(eName, nParam); }
    void ColorMaterial(GLenum eFace, GLenum eMode) override { glColorMaterial(eFace, eMode); }
    void Materialf(GLenum eFace, GLenum eName, GLfloat fParam) override { glMaterialf(eFace, eName, fParam); }

    void GenTextures(GLsizei nCount, GLuint* pTextures) override { glGenTextures(nCount, pTextures); }
    void DeleteTextures(GLsizei nCount, const GLuint* pTextures) override { glDeleteTextures(nCount, pTextures); }
    void TexParameteri(GLenum eTarget, GLenum eName, GLint nParam) override { glTexParameteri(eTarget, eName, nParam); }
    void TexImage2D(GLenum eTarget, GLint nLevel, GLint nInternalFormat, GLsizei nWidth, GLsizei nHeight,
                    GLint nBorder, GLenum eFormat, GLenum eType, const void* pPixels) override
    {
        glTexImage2D(eTarget, nLevel, nInternalFormat, nWidth, nHeight, nBorder, eFormat, eType, pPixels);
    }
    void TexSubImage2D(GLenum eTarget, GLint nLevel, GLint nX, GLint nY, GLsizei nWidth, GLsizei nHeight,
                       GLenum eFormat, GLenum eType, const void* pPixels) override
    {
        glTexSubImage2D(eTarget, nLevel, nX, nY, nWidth, nHeight, eFormat, eType, pPixels);
    }
    void TexEnvi(GLenum eTarget, GLenum eName, GLint nParam) override { glTexEnvi(eTarget, eName, nParam); }
    void PixelStorei(GLenum eName, GLint nParam) override { glPixelStorei(eName, nParam); }

    void MatrixMode(GLenum eMode) override { glMatrixMode(eMode); }
    void PushMatrix() override { glPushMatrix(); }
    void PopMatrix() override { glPopMatrix(); }
    void LoadIdentity() override { glLoadIdentity(); }
    void Translatef(GLfloat x, GLfloat y, GLfloat z) override { glTranslatef(x, y, z); }
    void Scalef(GLfloat x, GLfloat y, GLfloat z) override { glScalef(x, y, z); }
    void Rotatef(GLfloat fAngle, GLfloat x, GLfloat y, GLfloat z) override { glRotatef(fAngle, x, y, z); }
    void MultMatrixf(const GLfloat* m) override { glMultMatrixf(m); }
    void MultMatrixd(const GLdouble* m) override { glMultMatrixd(m); }
    void Frustum(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) override
    {
        glFrustum(l, r, b, t, n, f);
    }
    void Ortho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) override
    {
        glOrtho(l, r, b, t, n, f);
    }
    void Viewport(GLint x, GLint y, GLsizei w, GLsizei h) override { glViewport(x, y, w, h); }
    void LookAt(GLdouble ex, GLdouble ey, GLdouble ez, GLdouble cx, GLdouble cy, GLdouble cz, GLdouble ux,
                GLdouble uy, GLdouble uz) override
    {
        gluLookAt(ex, ey, ez, cx, cy, cz, ux, uy, uz);
    }

    GLuint GenLists(GLsizei nRange) override { return glGenLists(nRange); }
    void NewList(GLuint nList, GLenum eMode) override { glNewList(nList, eMode); }
    void EndList() override { glEndList(); }
    void CallList(GLuint nList) override { glCallList(nList); }
    void DeleteLists(GLuint nList, GLsizei nRange) override { glDeleteLists(nList, nRange); }

    void EnableClientState(GLenum eArray) override { glEnableClientState(eArray); }
    void DisableClientState(GLenum eArray) override { glDisableClientState(eArray); }
    void VertexPointer(GLint nSize, GLenum eType, GLsizei nStride, const void* pData) override
    {
        // GL keeps the address, not the data. Client memory given here, or to the three pointer
        // calls below, has to stay alive and unchanged until the DrawArrays() calls that read it
        // are done.
        glVertexPointer(nSize, eType, nStride, pData);
    }
    void NormalPointer(GLenum eType, GLsizei nStride, const void* pData) override
    {
        glNormalPointer(eType, nStride, pData);
    }
    void ColorPointer(GLint nSize, GLenum eType, GLsizei nStride, const void* pData) override
    {
        glColorPointer(nSize, eType, nStride, pData);
    }
    void TexCoordPointer(GLint nSize, GLenum eType, GLsizei nStride, const void* pData) override
    {
        glTexCoordPointer(nSize, eType, nStride, pData);
    }
    void DrawArrays(GLenum eMode, GLint nFirst, GLsizei nCount) override { glDrawArrays(eMode, nFirst, nCount); }

    bool HasBufferObjects() override
    {
        // Looks up on demand, so whichever buffer call comes first triggers it. Once a context has
        // answered this is just a test of bLookedUp.
        LookUpBufferObjects();
        return s_Buffers.bAvailable;
    }
    void GenBuffers(GLsizei nCount, GLuint* pBuffers) override
    {
        // Without buffer objects pBuffers is not written, so the caller should ask
        // HasBufferObjects() first or set its names to 0 beforehand.
        if (HasBufferObjects()) {
            s_Buffers.pGen(nCount, pBuffers);
        }
    }
    void DeleteBuffers(GLsizei nCount, const GLuint* pBuffers) override
    {
        if (HasBufferObjects()) {
            s_Buffers.pDelete(nCount, pBuffers);
        }
    }
    void BindBuffer(GLenum eTarget, GLuint nBuffer) override
    {
        if (HasBufferObjects()) {
            s_Buffers.pBind(eTarget, nBuffer);
        }
    }
    void BufferData(GLenum eTarget, GLsizeiptr nSize, const void* pData, GLenum eUsage) override
    {
        if (HasBufferObjects()) {
            // A null pData reserves nSize bytes without filling them; BufferSubData() can supply
            // the contents later.
            s_Buffers.pData(eTarget, nSize, pData, eUsage);
        }
    }
    void BufferSubData(GLenum eTarget, GLintptr nOffset, GLsizeiptr nSize, const void* pData) override
    {
        if (HasBufferObjects()) {
            // Overwrites part of the storage that BufferData() made for the bound buffer; it
            // cannot enlarge it.
            s_Buffers.pSubData(eTarget, nOffset, nSize, pData);
        }
    }

    bool HasOcclusionQueries() override
    {
        // The same on-demand lookup as for the buffers, into s_Queries.
        LookUpQueries();
        return s_Queries.bAvailable;
    }
    void GenQueries(GLsizei nCount, GLuint* pQueries) override
    {
        // pQueries is left untouched when the feature is missing, as in GenBuffers().
        if (HasOcclusionQueries()) {
            s_Queries.pGen(nCount, pQueries);
        }
    }
    void DeleteQueries(GLsizei nCount, const GLuint* pQueries) override
    {
        if (HasOcclusionQueries()) {
            s_Queries.pDelete(nCount, pQueries);
        }
    }
    void BeginQuery(GLenum eTarget, GLuint nQuery) override
    {
        // BeginQuery() and EndQuery() go by the same flag, so without the feature both halves of
        // the pair are dropped together.
        if (HasOcclusionQueries()) {
            s_Queries.pBegin(eTarget, nQuery);
        }
    }
    void EndQuery(GLenum eTarget) override
    {
        if (HasOcclusionQueries()) {
            s_Queries.pEnd(eTarget);
        }
    }
    void GetQueryObjectuiv(GLuint nQuery, GLenum eName, GLuint* pParams) override
    {
        if (HasOcclusionQueries()) {
            s_Queries.pGetUInt(nQuery, eName, pParams);
        }
    }
    void ColorMask(GLboolean bRed, GLboolean bGreen, GLboolean bBlue, GLboolean bAlpha) override
    {
        glColorMask(bRed, bGreen, bBlue, bAlpha);
    }

    GLenum GetError() override { return glGetError(); }
    const char* ErrorString(GLenum eError) override
    {
        const GLubyte* pText = gluErrorString(eError);
        // GLU gives null for a code it does not know. The fixed text stands in for it, so callers
        // can print the result without a test.
        return pText != nullptr ? reinterpret_cast<const char*>(pText) : "unknown error";
    }
    void* GetProcAddress(const char* pName) override
    {
        // Answered here so that GLX is never handed a null name.
        if (pName == nullptr) {
            return nullptr;
        }
        // GLX can return an address for a function the current context does not support, so a
        // non-null result alone is no proof that it may be called.
        return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(pName)));
    }
};

// Returns a reference, so GL() can read and SetGLApi() can write the same pointer. Null stands for
// the real GL. As a local static it is ready on first use, even when that happens while other
// global objects are still being constructed.
IGLApi*& CurrentApi()
{
    static IGLApi* s_pApi = nullptr;
    return s_pApi;
}

}  // namespace

// Built at the first call and then shared. The object has no data members; what it looks up lives
// in the file's static variables.
IGLApi& RealGLApi()
{
    static PlatformGLApi s_api;
    return s_api;
}

// The pointer is read anew on each call, so a reference kept by drawing code goes on naming the
// old implementation after SetGLApi() has installed another.
IGLApi& GL()
{
    IGLApi* pApi = CurrentApi();
    return pApi != nullptr ? *pApi : RealGLApi();
}

// The object is not owned and must outlive its time as the current one. The result is never null:
// with nothing installed it is the address of RealGLApi(), so handing it back later, as
// ScopedGLApi does, restores the same dispatch.
IGLApi* SetGLApi(IGLApi* pApi)
{
    // Has to be read before the assignment below, which would otherwise make GL() return the new
    // implementation.
    IGLApi* pPrevious = &GL();
    CurrentApi() = pApi;
    return pPrevious;
}

// Affects PlatformGLApi alone. Passing null switches secondary colour off again, after which
// SecondaryColor3f() drops its calls.
void SetGLSecondaryColorProc(GLSecondaryColor3fProc pProc)
{
    s_pSecondaryColor3f = pProc;
}

GLSecondaryColor3fProc GetGLSecondaryColorProc()
{
    return s_pSecondaryColor3f;
}

}  // namespace xgm
