#pragma once
// A recording implementation of the GL dispatch layer (platform/GLApi.h), for
// tests that check drawing code without a GL context.
//
//     xgm::GLRecorder rec;
//     xgm::ScopedGLApi use(rec);
//     renderer.Render();
//     EXPECT_EQ(rec.CountPrimitives(GL_TRIANGLES), 12u);
//     EXPECT_EQ(rec.CountCalls("BindTexture"), 2u);
//     EXPECT_TRUE(rec.IsBalanced());
//
// What it keeps:
// - Batches(): one entry per Begin/End pair and per DrawArrays call, with every
//   vertex and the normal, colour and texture coordinate current at that vertex
//   (DrawArrays reads the enabled float client arrays).
// - Calls(): every call except the per-vertex ones (Vertex*, Normal*, TexCoord*),
//   in order, with its numeric arguments (pointer arguments are expanded: 3 or 4
//   floats for colours, 16 for MultMatrixf/d, 4 for Materialfv, as many as the
//   parameter takes for Lightfv and LightModelfv). Begin and End are logged too,
//   so the position of state calls relative to batches can be checked.
// - A small model of the state: enabled capabilities, attribute stack depth, one
//   matrix stack per matrix mode (model-view, projection, texture) with the
//   matrices that Translate, Scale, Rotate, MultMatrix, Ortho, Frustum and LookAt
//   build, read back through GetFloatv/GetDoublev and the stack depths through
//   GetIntegerv; line width, point size, current colour/normal/texture coordinate,
//   display lists (a list compiled with GL_COMPILE records its batches and
//   replays them on CallList; GL_COMPILE_AND_EXECUTE records and executes),
//   texture names (made by GenTextures, live until DeleteTextures) and the
//   unpack alignment; buffer objects when they are switched on
//   (SetBufferObjectsAvailable): names from GenBuffers, the contents BufferData
//   and BufferSubData store, the GL_ARRAY_BUFFER binding, and array pointers
//   that are offsets into the buffer bound when they were given (DrawArrays
//   reads them from there).
// - Misuse counters: state calls made between Begin and End, Begin inside a
//   batch, End without Begin, pops below an empty stack.
// Errors for GetError are queued with QueueError.

#include "platform/GLApi.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace xgm {

class GLRecorder : public IGLApi
{
public:
    struct Vertex
    {
        std::array<float, 3> pos;
        std::array<float, 3> normal;
        std::array<float, 4> color;
        std::array<float, 3> texcoord;
    };

    struct Batch
    {
        GLenum eMode = 0;
        bool bFromArrays = false;  // made by DrawArrays
        std::vector<Vertex> vVertices;
    };

    struct Call
    {
        std::string sName;
        std::vector<double> vArgs;
        std::string sText;  // the name passed to GetProcAddress
    };

    GLRecorder();
    ~GLRecorder() override;

    // ---- inspection -----------------------------------------------------------
    const std::vector<Batch>& Batches() const { return m_vBatches; }
    const std::vector<Call>& Calls() const { return m_vCalls; }

    // Number of logged calls with this name (e.g. "PushAttrib").
    size_t CountCalls(const std::string& sName) const;
    // The logged calls with this name, in order.
    std::vector<Call> CallsNamed(const std::string& sName) const;

    // Stands for every mode in the counters below (GL_POINTS is 0, so 0 cannot).
    static constexpr GLenum AnyMode = 0xFFFFFFFFu;

    // Batches, vertices and primitives of a mode (AnyMode: all). Primitives:
    // triangles n/3, quads n/4, fans and strips n-2, lines n/2, line strips n-1,
    // line loops n, points n.
    size_t CountBatches(GLenum eMode = AnyMode) const;
    size_t CountVertices(GLenum eMode = AnyMode) const;
    size_t CountPrimitives(GLenum eMode = AnyMode) const;
    // All vertices of the batches of a mode, in order.
    std::vector<Vertex> VerticesOf(GLenum eMode) const;

    bool IsEnabledCap(GLenum eCap) const { return m_Enabled.count(eCap) != 0; }
    int AttribDepth() const { return static_cast<int>(m_vAttribStack.size()); }
    // Pushes not yet popped, over all matrix modes or in one of them.
    int MatrixDepth() const { return m_nMatrixDepth; }
    int MatrixDepth(GLenum eMode) const;
    // The top of a mode's matrix stack, column-major as GL keeps it.
    std::array<double, 16> CurrentMatrix(GLenum eMode) const;
    float CurrentLineWidth() const { return m_fLineWidth; }
    float CurrentPointSize() const { return m_fPointSize; }
    const std::array<float, 4>& CurrentColor() const { return m_Current.color; }
    bool InBatch() const { return m_bInBatch; }
    // Texture names made and not yet deleted.
    size_t LiveTextureCount() const { return m_LiveTextures.size(); }
    bool IsTextureLive(GLuint nTexture) const { return m_LiveTextures.count(nTexture) != 0; }

    // Calls that GL forbids or that unbalance a stack.
    size_t MisuseCount() const { return m_nMisuse; }
    // No open batch, no open list, both stacks back at zero, no misuse.
    bool IsBalanced() const;

    // ---- set-up ---------------------------------------------------------------
    // Forgets batches, calls and misuse counts; keeps lists and state.
    void Clear();
    void QueueError(GLenum eError) { m_vErrors.push_back(eError); }
    size_t PendingErrors() const { return m_vErrors.size() - m_nErrorsRead; }
    // Whether HasSecondaryColor reports the entry point (default true).
    void SetSecondaryColorAvailable(bool bAvailable) { m_bSecondaryColor = bAvailable; }
    // Whether HasBufferObjects reports them (default false).
    void SetBufferObjectsAvailable(bool bAvailable) { m_bBufferObjects = bAvailable; }
    // Whether HasOcclusionQueries reports them (default false), and the
    // samples every ended query reports.
    void SetOcclusionQueriesAvailable(bool bAvailable) { m_bQueries = bAvailable; }
    void SetQuerySamples(GLuint nSamples) { m_nQuerySamples = nSamples; }
    // Buffer names made and not yet deleted, and a buffer's stored bytes.
    size_t LiveBufferCount() const { return m_Buffers.size(); }
    bool IsBufferLive(GLuint nBuffer) const { return m_Buffers.count(nBuffer) != 0; }
    size_t BufferSize(GLuint nBuffer) const;

    // ---- IGLApi -----------------------------------------------------------------
    void Begin(GLenum eMode) override;
    void End() override;
    void Vertex3f(GLfloat x, GLfloat y, GLfloat z) override;
    void Vertex3fv(const GLfloat* v) override;
    void Normal3f(GLfloat x, GLfloat y, GLfloat z) override;
    void Normal3fv(const GLfloat* v) override;
    void Color3f(GLfloat r, GLfloat g, GLfloat b) override;
    void Color3fv(const GLfloat* v) override;
    void Color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) override;
    void Color4fv(const GLfloat* v) override;
    void TexCoord2f(GLfloat s, GLfloat t) override;
    void TexCoord2fv(const GLfloat* v) override;
    void TexCoord3f(GLfloat s, GLfloat t, GLfloat r) override;
    void TexCoord3fv(const GLfloat* v) override;
    bool HasSecondaryColor() override { return m_bSecondaryColor; }
    void SecondaryColor3f(GLfloat r, GLfloat g, GLfloat b) override;

    void PushAttrib(GLbitfield nMask) override;
    void PopAttrib() override;
    void PushClientAttrib(GLbitfield nMask) override;
    void PopClientAttrib() override;
    void Clear(GLbitfield nMask) override;
    void ClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) override;
    void Scissor(GLint x, GLint y, GLsizei nWidth, GLsizei nHeight) override;
    void Enable(GLenum eCap) override;
    void Disable(GLenum eCap) override;
    GLboolean IsEnabled(GLenum eCap) override;
    void LineWidth(GLfloat fWidth) override;
    void PointSize(GLfloat fSize) override;
    void PolygonMode(GLenum eFace, GLenum eMode) override;
    void PolygonOffset(GLfloat fFactor, GLfloat fUnits) override;
    void DepthFunc(GLenum eFunc) override;
    void AlphaFunc(GLenum eFunc, GLclampf fRef) override;
    void DepthMask(GLboolean bFlag) override;
    void BlendFunc(GLenum eSrc, GLenum eDst) override;
    void ShadeModel(GLenum eMode) override;
    void Materialfv(GLenum eFace, GLenum eName, const GLfloat* pParams) override;
    void BindTexture(GLenum eTarget, GLuint nTexture) override;
    void GetFloatv(GLenum eName, GLfloat* pParams) override;
    void GetIntegerv(GLenum eName, GLint* pParams) override;
    void GetDoublev(GLenum eName, GLdouble* pParams) override;

    void Lightfv(GLenum eLight, GLenum eName, const GLfloat* pParams) override;
    void LightModelfv(GLenum eName, const GLfloat* pParams) override;
    void LightModeli(GLenum eName, GLint nParam) override;
    void ColorMaterial(GLenum eFace, GLenum eMode) override;
    void Materialf(GLenum eFace, GLenum eName, GLfloat fParam) override;

    void GenTextures(GLsizei nCount, GLuint* pTextures) override;
    void DeleteTextures(GLsizei nCount, const GLuint* pTextures) override;
    void TexParameteri(GLenum eTarget, GLenum eName, GLint nParam) override;
    void TexImage2D(GLenum eTarget, GLint nLevel, GLint nInternalFormat, GLsizei nWidth, GLsizei nHeight,
                    GLint nBorder, GLenum eFormat, GLenum eType, const void* pPixels) override;
    void TexSubImage2D(GLenum eTarget, GLint nLevel, GLint nX, GLint nY, GLsizei nWidth, GLsizei nHeight,
                       GLenum eFormat, GLenum eType, const void* pPixels) override;
    void TexEnvi(GLenum eTarget, GLenum eName, GLint nParam) override;
    void PixelStorei(GLenum eName, GLint nParam) override;

    void MatrixMode(GLenum eMode) override;
    void PushMatrix() override;
    void PopMatrix() override;
    void LoadIdentity() override;
    void Translatef(GLfloat x, GLfloat y, GLfloat z) override;
    void Scalef(GLfloat x, GLfloat y, GLfloat z) override;
    void Rotatef(GLfloat fAngle, GLfloat x, GLfloat y, GLfloat z) override;
    void MultMatrixf(const GLfloat* m) override;
    void MultMatrixd(const GLdouble* m) override;
    void Frustum(GLdouble fLeft, GLdouble fRight, GLdouble fBottom, GLdouble fTop, GLdouble fNear,
                 GLdouble fFar) override;
    void Ortho(GLdouble fLeft, GLdouble fRight, GLdouble fBottom, GLdouble fTop, GLdouble fNear,
               GLdouble fFar) override;
    void Viewport(GLint x, GLint y, GLsizei nWidth, GLsizei nHeight) override;
    void LookAt(GLdouble fEyeX, GLdouble fEyeY, GLdouble fEyeZ, GLdouble fCenterX, GLdouble fCenterY,
                GLdouble fCenterZ, GLdouble fUpX, GLdouble fUpY, GLdouble fUpZ) override;

    GLuint GenLists(GLsizei nRange) override;
    void NewList(GLuint nList, GLenum eMode) override;
    void EndList() override;
    void CallList(GLuint nList) override;
    void DeleteLists(GLuint nList, GLsizei nRange) override;

    void EnableClientState(GLenum eArray) override;
    void DisableClientState(GLenum eArray) override;
    void VertexPointer(GLint nSize, GLenum eType, GLsizei nStride, const void* pData) override;
    void NormalPointer(GLenum eType, GLsizei nStride, const void* pData) override;
    void ColorPointer(GLint nSize, GLenum eType, GLsizei nStride, const void* pData) override;
    void TexCoordPointer(GLint nSize, GLenum eType, GLsizei nStride, const void* pData) override;
    void DrawArrays(GLenum eMode, GLint nFirst, GLsizei nCount) override;

    bool HasBufferObjects() override { return m_bBufferObjects; }
    void GenBuffers(GLsizei nCount, GLuint* pBuffers) override;
    void DeleteBuffers(GLsizei nCount, const GLuint* pBuffers) override;
    void BindBuffer(GLenum eTarget, GLuint nBuffer) override;
    void BufferData(GLenum eTarget, GLsizeiptr nSize, const void* pData, GLenum eUsage) override;
    void BufferSubData(GLenum eTarget, GLintptr nOffset, GLsizeiptr nSize, const void* pData) override;

    // Queries: names from GenQueries, each ended query passes the samples
    // SetQuerySamples gave (default 1, drawn), reported by GetQueryObjectuiv.
    bool HasOcclusionQueries() override { return m_bQueries; }
    void GenQueries(GLsizei nCount, GLuint* pQueries) override;
    void DeleteQueries(GLsizei nCount, const GLuint* pQueries) override;
    void BeginQuery(GLenum eTarget, GLuint nQuery) override;
    void EndQuery(GLenum eTarget) override;
    void GetQueryObjectuiv(GLuint nQuery, GLenum eName, GLuint* pParams) override;
    void ColorMask(GLboolean bRed, GLboolean bGreen, GLboolean bBlue, GLboolean bAlpha) override;

    GLenum GetError() override;
    const char* ErrorString(GLenum eError) override;
    void* GetProcAddress(const char* pName) override;

private:
    struct ArrayState
    {
        bool bEnabled = false;
        GLint nSize = 0;
        GLenum eType = 0;
        GLsizei nStride = 0;
        const void* pData = nullptr;
        // The buffer bound when the pointer was given (0: pData is an address).
        GLuint nBuffer = 0;
    };
    struct DisplayList
    {
        std::vector<Batch> vBatches;
    };

    void Log(const char* pName, std::initializer_list<double> args);
    void LogState(const char* pName, std::initializer_list<double> args);
    void LogArray(const char* pName, const GLfloat* p, int n, std::initializer_list<double> prefix = {});
    // The current mode's stack (its last entry is the current matrix).
    std::vector<std::array<double, 16>>& CurrentStack();
    // current = current * m (column-major).
    void MultiplyCurrent(const std::array<double, 16>& m);
    void AddVertex(float x, float y, float z);
    void FinishBatch(Batch&& batch);
    ArrayState* ArrayFor(GLenum eArray);
    bool ReadArray(const ArrayState& a, GLint nIndex, int nWant, float* pOut) const;

    std::vector<Batch> m_vBatches;
    std::vector<Call> m_vCalls;
    std::set<GLenum> m_Enabled;
    std::vector<std::set<GLenum>> m_vAttribStack;
    int m_nMatrixDepth = 0;
    GLenum m_eMatrixMode = GL_MODELVIEW;
    std::map<GLenum, std::vector<std::array<double, 16>>> m_MatrixStacks;
    float m_fLineWidth = 1.0f;
    float m_fPointSize = 1.0f;
    Vertex m_Current;
    bool m_bInBatch = false;
    Batch m_OpenBatch;
    size_t m_nMisuse = 0;

    std::vector<GLenum> m_vErrors;
    size_t m_nErrorsRead = 0;
    bool m_bSecondaryColor = true;

    GLuint m_nNextTexture = 1;
    std::set<GLuint> m_LiveTextures;
    GLint m_nUnpackAlignment = 4;

    GLuint m_nNextList = 1;
    std::map<GLuint, DisplayList> m_Lists;
    GLuint m_nCompilingList = 0;
    bool m_bExecuteWhileCompiling = false;

    ArrayState m_VertexArray;
    ArrayState m_NormalArray;
    ArrayState m_ColorArray;
    ArrayState m_TexCoordArray;

    bool m_bBufferObjects = false;
    GLuint m_nNextBuffer = 1;
    std::map<GLuint, std::vector<unsigned char>> m_Buffers;
    GLuint m_nBoundArrayBuffer = 0;

    bool m_bQueries = false;
    GLuint m_nQuerySamples = 1;
    GLuint m_nNextQuery = 1;
    GLuint m_nOpenQuery = 0;
    std::map<GLuint, GLuint> m_QueryResults;
};

}  // namespace xgm
