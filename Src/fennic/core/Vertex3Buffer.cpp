/*
 * Collects triangle vertices in separate float arrays, one per attribute, and draws them through
 * OpenGL as plain triangles, three vertices each. Appending also keeps running sums and bounds,
 * from which the averages come without another pass; replacing in place leaves these stale until
 * EndReplace rebuilds them. The first Draw after a change compiles the arrays into a buffer
 * object, or into a display list where the buffer object cannot give the same result. Drawing
 * without compiling reads the arrays directly and falls back to sending vertex by vertex. The
 * compiled flag decides which form is current, so each change to the vertices has to clear it
 * before the next draw.
 */
#include "core/Vertex3Buffer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "base/DebugAssert.h"
#include "base/Timestamp.h"
#include "core/OpenGLManager.h"
#include "platform/DebugOutput.h"
#include "platform/GLApi.h"
#include "spatial/VertexRecordArrays.h"

namespace xgm {

namespace {

// A box turned inside out: each minimum is the largest float and each maximum the lowest. The
// first vertex then replaces both through min and max with no special case, so a buffer holding
// only (1, 2, 3) gets that point as both corners. With no vertex the box stays inverted.
Wm4::AxisAlignedBox3f EmptyBounds()
{
    return Wm4::AxisAlignedBox3f(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
}

// Values no real vertex carries, so that the first vertex of a list always
// sets its colour and texture coordinate.
const float NoColor[4] = {11.0f, 3713.0f, 1171.0f, 1001.37f};
const float NoTexCoord[3] = {-99999.0f, -99939.0f, -99969.0f};

// The client arrays a fixed-function draw can read besides position, colour,
// normal and texture coordinate.
#ifndef GL_SECONDARY_COLOR_ARRAY
#define GL_SECONDARY_COLOR_ARRAY 0x845E
#endif
#ifndef GL_FOG_COORD_ARRAY
#define GL_FOG_COORD_ARRAY 0x8457
#endif
// The four arrays the draws set themselves are listed too. A draw first switches everything here
// off, then enables just what it has data for.
const GLenum OtherArrays[] = {GL_VERTEX_ARRAY,   GL_COLOR_ARRAY,         GL_NORMAL_ARRAY,
                              GL_TEXTURE_COORD_ARRAY, GL_INDEX_ARRAY, GL_EDGE_FLAG_ARRAY,
                              GL_SECONDARY_COLOR_ARRAY, GL_FOG_COORD_ARRAY};

// Moves every texture coordinate far outside any texture.
const float TexCoordOffset = -9999999.0f;

// A per-vertex array of nFloats floats is sent for vertex i only when it
// reaches that far: buffers whose store switches changed while they were
// filled hold shorter arrays.
bool Covers(const std::vector<float>& v, size_t i, size_t nFloats)
{
    // For a three-float array, vertex 2 needs (2 + 1) * 3 = 9 floats; with 8 it counts as not
    // stored. An empty array covers no vertex.
    return v.size() >= (i + 1) * nFloats;
}

// With bShift, every texture coordinate drawn until the pop lies far outside
// any texture.
void PushTexCoordShift(IGLApi& gl, bool bShift)
{
    // The shift sits in the texture matrix and not in the vertex data, so one compiled form serves
    // draws with and without texture coordinates. The modelview mode is made current again
    // afterwards, so matrix calls that follow do not land on the texture stack.
    if (bShift) {
        gl.MatrixMode(GL_TEXTURE);
        gl.PushMatrix();
        gl.Translatef(TexCoordOffset, TexCoordOffset, TexCoordOffset);
        gl.MatrixMode(GL_MODELVIEW);
    }
}

// Takes the same bShift as the push before it; a different value would leave the texture matrix
// stack one level off.
void PopTexCoordShift(IGLApi& gl, bool bShift)
{
    if (bShift) {
        gl.MatrixMode(GL_TEXTURE);
        gl.PopMatrix();
        gl.MatrixMode(GL_MODELVIEW);
    }
}

Wm4::Vector4f Vector4At(const std::vector<float>& v, size_t i)
{
    return Wm4::Vector4f(v[4 * i], v[4 * i + 1], v[4 * i + 2], v[4 * i + 3]);
}

void FreeArray(std::vector<float>& v)
{
    // Swapping with an empty vector gives the memory back, whereas clear() would keep the
    // capacity.
    std::vector<float>().swap(v);
}

}  // namespace

Vertex3Buffer::Vertex3Buffer() : m_Bounds(EmptyBounds())
{
    m_nTimestamp = GetNextTimestamp();
}

// The GL names are handed to the OpenGL manager, so no GL call is made here directly. A name of 0
// means none was made.
Vertex3Buffer::~Vertex3Buffer()
{
    if (m_nDisplayList != 0) {
        OpenGLManager::Get()->DeleteDisplayList(m_nDisplayList);
    }
    if (m_nBufferObject != 0) {
        OpenGLManager::Get()->DeleteBuffer(m_nBufferObject);
    }
}

// Drops the vertices but keeps the display list and buffer object names. The next compile records
// into the same list or refills the same buffer.
void Vertex3Buffer::Clear()
{
    ReleaseArrays();
    m_nVertexCount = 0;
    m_Bounds = EmptyBounds();
    for (int k = 0; k < 3; ++k) {
        m_PositionSum[k] = m_NormalSum[k] = m_ColorSum[k] = 0.0;
    }
    m_bCompiled = false;
    m_nTimestamp = GetNextTimestamp();
}

void Vertex3Buffer::Reserve(uint32_t nVertices)
{
    // Room is counted on top of what is stored: with 300 floats of positions and 50 more vertices,
    // capacity for 450 is asked. Only the arrays whose store switches are on now are grown.
    const auto reserve = [nVertices](std::vector<float>& v, size_t nFloats) {
        v.reserve(v.size() + nFloats * nVertices);
    };
    reserve(m_vPositions, 3);
    if (bStoreNormals) {
        reserve(m_vNormals, 3);
    }
    if (bStoreColors) {
        reserve(m_vColors, 4);
        reserve(m_vSecondColors, 4);
    }
    if (bStoreUVs) {
        reserve(m_vTexCoords, 3);
    }
}

// The arrays grow once per call and the records are written in place, in the
// order and with the sums AppendVertex gives them one by one.
bool Vertex3Buffer::AppendVertices(const Vertex3f* pVertices, uint32_t nCount)
{
    // Cleared before the test for empty input, so even a call that adds nothing makes the next
    // Draw compile again.
    m_bCompiled = false;
    if (pVertices == nullptr || nCount == 0) {
        return true;
    }
    // Returns where the new records start. Each array is resized just once, before the loop, so
    // the pointers below stay valid while it writes; a later resize would leave them dangling.
    const auto grow = [nCount](std::vector<float>& v, size_t nFloats) {
        const size_t nOld = v.size();
        v.resize(nOld + nFloats * nCount);
        return v.data() + nOld;
    };
    float* pPosition = grow(m_vPositions, 3);
    float* pNormal = bStoreNormals ? grow(m_vNormals, 3) : nullptr;
    float* pColor = bStoreColors ? grow(m_vColors, 4) : nullptr;
    float* pSecondColor = bStoreColors ? grow(m_vSecondColors, 4) : nullptr;
    float* pTexCoord = bStoreUVs ? grow(m_vTexCoords, 3) : nullptr;
    for (uint32_t i = 0; i < nCount; ++i) {
        const Vertex3f& vertex = pVertices[i];
        for (int k = 0; k < 3; ++k) {
            const float f = vertex.vPosition[k];
            *pPosition++ = f;
            m_PositionSum[k] += f;
            m_Bounds.Min[k] = std::min(m_Bounds.Min[k], f);
            m_Bounds.Max[k] = std::max(m_Bounds.Max[k], f);
        }
        if (pNormal != nullptr) {
            for (int k = 0; k < 3; ++k) {
                *pNormal++ = vertex.vNormal[k];
                m_NormalSum[k] += vertex.vNormal[k];
            }
        }
        if (pColor != nullptr) {
            for (int k = 0; k < 4; ++k) {
                *pColor++ = vertex.vColor[k];
                *pSecondColor++ = vertex.vSecondColor[k];
            }
            // Only red, green and blue are summed; alpha and the second colour have no part in the
            // averages.
            for (int k = 0; k < 3; ++k) {
                m_ColorSum[k] += vertex.vColor[k];
            }
        }
        if (pTexCoord != nullptr) {
            for (int k = 0; k < 3; ++k) {
                *pTexCoord++ = vertex.vTexCoord[k];
            }
        }
    }
    m_nVertexCount += nCount;
    return true;
}

bool Vertex3Buffer::AppendVertex(const Vertex3f& vertex)
{
    // Positions are stored whatever the switches say, which is why the draws take the vertex count
    // from the position array. A switch turned on halfway through leaves that attribute's array
    // shorter than the positions.
    for (int k = 0; k < 3; ++k) {
        const float f = vertex.vPosition[k];
        m_vPositions.push_back(f);
        m_PositionSum[k] += f;
        m_Bounds.Min[k] = std::min(m_Bounds.Min[k], f);
        m_Bounds.Max[k] = std::max(m_Bounds.Max[k], f);
    }
    ++m_nVertexCount;
    if (bStoreNormals) {
        for (int k = 0; k < 3; ++k) {
            m_vNormals.push_back(vertex.vNormal[k]);
            m_NormalSum[k] += vertex.vNormal[k];
        }
    }
    if (bStoreColors) {
        for (int k = 0; k < 4; ++k) {
            m_vColors.push_back(vertex.vColor[k]);
            m_vSecondColors.push_back(vertex.vSecondColor[k]);
        }
        for (int k = 0; k < 3; ++k) {
            m_ColorSum[k] += vertex.vColor[k];
        }
    }
    if (bStoreUVs) {
        for (int k = 0; k < 3; ++k) {
            m_vTexCoords.push_back(vertex.vTexCoord[k]);
        }
    }
    m_bCompiled = false;
    return true;
}

// True only when each array has exactly the length its switch calls for. With 6 vertices, normals
// on and colours off, that is 18 position floats, 18 normal floats and two empty colour arrays.
// Arrays filled while a switch changed fail this, as their records no longer line up with the
// vertex numbers. A compiled buffer is refused as well.
bool Vertex3Buffer::CanReplaceVertices() const
{
    const size_t n = m_nVertexCount;
    return !m_bCompiled && m_vPositions.size() == 3 * n && (bStoreNormals ? m_vNormals.size() == 3 * n : m_vNormals.empty()) &&
           (bStoreColors ? m_vColors.size() == 4 * n && m_vSecondColors.size() == 4 * n
                         : m_vColors.empty() && m_vSecondColors.empty()) &&
           (bStoreUVs ? m_vTexCoords.size() == 3 * n : m_vTexCoords.empty());
}

// Overwrites records in place and never changes the vertex count. Sums, bounds and timestamp are
// not touched here, so a run of replacements has to end with EndReplace before bounds or averages
// are used.
bool Vertex3Buffer::ReplaceVertices(uint32_t nFirst, const Vertex3f* pVertices, uint32_t nCount)
{
    // The sum is formed in size_t, since in 32 bits a large nFirst plus nCount could wrap round to
    // a small number and pass the test.
    if (pVertices == nullptr || static_cast<size_t>(nFirst) + nCount > m_nVertexCount || !CanReplaceVertices()) {
        return false;
    }
    // A null pointer marks an attribute that is switched off. The check above has made sure that
    // the others reach every vertex.
    xgm::VertexRecordArrays arrays;
    arrays.pPositions = m_vPositions.data();
    arrays.pNormals = bStoreNormals ? m_vNormals.data() : nullptr;
    arrays.pColors = bStoreColors ? m_vColors.data() : nullptr;
    arrays.pSecondColors = bStoreColors ? m_vSecondColors.data() : nullptr;
    arrays.pTexCoords = bStoreUVs ? m_vTexCoords.data() : nullptr;
    xgm::WriteVertexRecords(arrays, nFirst, pVertices, nCount);
    return true;
}

// Rebuilds sums and bounds from scratch over all vertices. A bound cannot be shrunk from the new
// values alone: when the vertex that set the maximum moves inwards, only a full pass finds the
// next largest.
void Vertex3Buffer::EndReplace()
{
    m_Bounds = EmptyBounds();
    for (int k = 0; k < 3; ++k) {
        m_PositionSum[k] = m_NormalSum[k] = m_ColorSum[k] = 0.0;
    }
    // Normals and colours count only when their array matches the vertex count exactly; otherwise
    // their sums stay zero.
    const bool bNormals = bStoreNormals && m_vNormals.size() == 3 * static_cast<size_t>(m_nVertexCount);
    const bool bColors = bStoreColors && m_vColors.size() == 4 * static_cast<size_t>(m_nVertexCount);
    // The second condition stops at the last whole position, so a count larger than the stored
    // positions reads nothing past the array.
    for (size_t i = 0; i < m_nVertexCount && 3 * i + 2 < m_vPositions.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            const float f = m_vPositions[3 * i + k];
            m_PositionSum[k] += f;
            m_Bounds.Min[k] = std::min(m_Bounds.Min[k], f);
            m_Bounds.Max[k] = std::max(m_Bounds.Max[k], f);
        }
        if (bNormals) {
            for (int k = 0; k < 3; ++k) {
                m_NormalSum[k] += m_vNormals[3 * i + k];
            }
        }
        if (bColors) {
            for (int k = 0; k < 3; ++k) {
                m_ColorSum[k] += m_vColors[4 * i + k];
            }
        }
    }
    m_bCompiled = false;
    m_nTimestamp = GetNextTimestamp();
}

bool Vertex3Buffer::GetVertex(uint32_t nIndex, Vertex3f& vertex) const
{
    // A released buffer still has its vertex count but no arrays, so reading it back is reported
    // as a caller's error. An index past the end just returns false and leaves the vertex as it
    // was.
    if (m_bReleaseAfterCompile && m_bCompiled) {
        DebugPrintf("[Vertex3Buffer::GetVertex] the vertices were released when the buffer was compiled\n");
        lgASSERT(false);
        return false;
    }
    const size_t i = nIndex;
    if (!Covers(m_vPositions, i, 3)) {
        return false;
    }
    vertex.vPosition = Wm4::Vector3f(&m_vPositions[3 * i]);
    // Attributes that were not stored for this vertex get fixed values: normal along +z, white,
    // second colour green, texture coordinate zero.
    vertex.vNormal = Covers(m_vNormals, i, 3) ? Wm4::Vector3f(&m_vNormals[3 * i]) : Wm4::Vector3f(0.0f, 0.0f, 1.0f);
    // One test stands for both colour arrays, because they are filled together under the same
    // switch.
    if (Covers(m_vColors, i, 4)) {
        vertex.vColor = Vector4At(m_vColors, i);
        vertex.vSecondColor = Vector4At(m_vSecondColors, i);
    } else {
        vertex.vColor = Wm4::Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
        vertex.vSecondColor = Wm4::Vector4f(0.0f, 1.0f, 0.0f, 1.0f);
    }
    vertex.vTexCoord =
        Covers(m_vTexCoords, i, 3) ? Wm4::Vector3f(&m_vTexCoords[3 * i]) : Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    return true;
}

void Vertex3Buffer::Draw(bool bIgnoreTexCoords, bool)
{
    if (m_nVertexCount == 0) {
        return;
    }
    IGLApi& gl = GL();
    // Buffers without stored colours are drawn in this white, as nothing later in the draw sets a
    // colour for them. It comes before the compile and the list call, so stored colours still take
    // over.
    gl.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
    if (!m_bCompiled) {
        Compile();
    }
    PushTexCoordShift(gl, bIgnoreTexCoords);
    if (m_bInBufferObject) {
        DrawBufferObject(0, static_cast<uint32_t>(m_Layout.nVertices));
    } else {
        gl.CallList(m_nDisplayList);
    }
    PopTexCoordShift(gl, bIgnoreTexCoords);
}

// Leaves an uncompiled buffer uncompiled. If a compiled form exists it is used, since the arrays
// may have been released after compiling.
void Vertex3Buffer::DrawWithoutCompiling(bool bIgnoreTexCoords, bool bIgnoreMaterials)
{
    if (m_nVertexCount == 0) {
        return;
    }
    if (m_bCompiled) {
        Draw(bIgnoreTexCoords, bIgnoreMaterials);
        return;
    }
    IGLApi& gl = GL();
    gl.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
    PushTexCoordShift(gl, bIgnoreTexCoords);
    // DrawArrays returns false only before it has changed any GL state or drawn anything, so
    // sending the vertices afterwards cannot draw them twice.
    if (!DrawArrays(0, static_cast<uint32_t>(m_vPositions.size() / 3))) {
        SendVertices();
    }
    PopTexCoordShift(gl, bIgnoreTexCoords);
}

// Range and count are in vertices, so both should be multiples of 3: starting at vertex 4 would
// join corners of neighbouring triangles. Unlike DrawWithoutCompiling there is no fallback; when
// the arrays cannot serve, nothing is drawn and the result is false.
bool Vertex3Buffer::DrawRange(uint32_t nFirst, uint32_t nCount, bool bIgnoreTexCoords)
{
    if (!CanDrawRange() || static_cast<size_t>(nFirst) + nCount > m_nVertexCount) {
        return false;
    }
    if (nCount == 0) {
        return true;
    }
    IGLApi& gl = GL();
    gl.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
    PushTexCoordShift(gl, bIgnoreTexCoords);
    bool bDrawn = true;
    // A display list can only be played whole, so this branch goes straight to the buffer object
    // and relies on CanDrawRange for that.
    if (m_bCompiled) {
        DrawBufferObject(nFirst, nCount);
    } else {
        bDrawn = DrawArrays(nFirst, nCount);
    }
    PopTexCoordShift(gl, bIgnoreTexCoords);
    return bDrawn;
}

// Colour and texture-coordinate calls go into the list only where they change
// from one vertex to the next; the second colour is sent for every vertex when
// the driver has the entry point.
void Vertex3Buffer::Compile()
{
    IGLApi& gl = GL();
    // Tried again on each compile, so a buffer can move between the two forms as its contents
    // change. The flag tells Draw which one holds the current vertices; the other may still hold
    // older ones.
    m_bInBufferObject = CompileToBufferObject();
    if (!m_bInBufferObject) {
        if (m_nDisplayList == 0) {
            m_nDisplayList = gl.GenLists(1);
        }
        // GL_COMPILE records without drawing, so Draw has to call the list afterwards. Recording
        // under an existing name replaces its old contents.
        gl.NewList(m_nDisplayList, GL_COMPILE);
        SendVertices();
        gl.EndList();
    }
    m_bCompiled = true;
    if (m_bReleaseAfterCompile) {
        const size_t n = m_vPositions.size() / 3;
        ReleaseArrays();
        // The count must outlive the arrays: Draw returns at once when it is zero, and GetAverages
        // divides the kept sums by it.
        m_nVertexCount = static_cast<uint32_t>(n);
    }
}

void Vertex3Buffer::SendVertices()
{
    IGLApi& gl = GL();
    float previousColor[4];
    float previousTexCoord[3];
    std::memcpy(previousColor, NoColor, sizeof(previousColor));
    std::memcpy(previousTexCoord, NoTexCoord, sizeof(previousTexCoord));
    const bool bSecondColor = gl.HasSecondaryColor();
    const size_t n = m_vPositions.size() / 3;
    gl.Begin(GL_TRIANGLES);
    for (size_t i = 0; i < n; ++i) {
        if (Covers(m_vColors, i, 4)) {
            const float* pColor = &m_vColors[4 * i];
            // Compared bit by bit, so 0.0 and -0.0 count as different; that costs one extra call
            // and does not alter the picture.
            if (std::memcmp(pColor, previousColor, sizeof(previousColor)) != 0) {
                gl.Color4fv(pColor);
                std::memcpy(previousColor, pColor, sizeof(previousColor));
            }
            if (bSecondColor) {
                const float* pSecond = &m_vSecondColors[4 * i];
                gl.SecondaryColor3f(pSecond[0], pSecond[1], pSecond[2]);
            }
        }
        if (Covers(m_vNormals, i, 3)) {
            gl.Normal3fv(&m_vNormals[3 * i]);
        }
        if (Covers(m_vTexCoords, i, 3)) {
            const float* pTexCoord = &m_vTexCoords[3 * i];
            if (std::memcmp(pTexCoord, previousTexCoord, sizeof(previousTexCoord)) != 0) {
                gl.TexCoord3fv(pTexCoord);
                std::memcpy(previousTexCoord, pTexCoord, sizeof(previousTexCoord));
            }
        }
        // The position has to come last: this call emits the vertex with the colour, normal and
        // texture coordinate current at that moment.
        gl.Vertex3fv(&m_vPositions[3 * i]);
    }
    gl.End();
}

// The arrays give every vertex what the list would: a stored array must
// reach every vertex, and the second colour (which has no array entry point
// here) must be one value, set once before the draw.
bool Vertex3Buffer::DrawArrays(uint32_t nFirst, uint32_t nCount)
{
    const size_t n = m_vPositions.size() / 3;
    // GL takes the count as a signed GLsizei, so larger buffers are turned down before any cast.
    if (n == 0 || n > static_cast<size_t>(std::numeric_limits<GLsizei>::max()) || nCount == 0 ||
        static_cast<size_t>(nFirst) + nCount > n) {
        return false;
    }
    const bool bColors = !m_vColors.empty();
    const bool bNormals = !m_vNormals.empty();
    const bool bTexCoords = !m_vTexCoords.empty();
    if ((bColors && (m_vColors.size() < 4 * n || m_vSecondColors.size() < 4 * n)) ||
        (bNormals && m_vNormals.size() < 3 * n) || (bTexCoords && m_vTexCoords.size() < 3 * n)) {
        return false;
    }
    IGLApi& gl = GL();
    const bool bSecondColor = bColors && gl.HasSecondaryColor();
    if (bSecondColor) {
        // All vertices are compared, not just the range, and only red, green and blue, since alpha
        // is never sent. One differing vertex outside the range is enough for false.
        for (size_t i = 1; i < n; ++i) {
            if (std::memcmp(&m_vSecondColors[4 * i], &m_vSecondColors[0], 3 * sizeof(float)) != 0) {
                return false;
            }
        }
    }
    // Saves the caller's array switches and pointers, which the pop below brings back. All
    // refusals come before this line, so no return leaves the push unmatched.
    gl.PushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    // Only the arrays set here are read: any other one left enabled would
    // point at memory this draw knows nothing of.
    for (const GLenum eArray : OtherArrays) {
        gl.DisableClientState(eArray);
    }
    if (bSecondColor) {
        gl.SecondaryColor3f(m_vSecondColors[0], m_vSecondColors[1], m_vSecondColors[2]);
    }
    gl.EnableClientState(GL_VERTEX_ARRAY);
    // GL reads this as a memory address only while no array buffer is bound, which is why the
    // buffer object methods bind 0 when they are done.
    gl.VertexPointer(3, GL_FLOAT, 0, m_vPositions.data());
    if (bColors) {
        gl.EnableClientState(GL_COLOR_ARRAY);
        gl.ColorPointer(4, GL_FLOAT, 0, m_vColors.data());
    }
    if (bNormals) {
        gl.EnableClientState(GL_NORMAL_ARRAY);
        gl.NormalPointer(GL_FLOAT, 0, m_vNormals.data());
    }
    if (bTexCoords) {
        gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
        gl.TexCoordPointer(3, GL_FLOAT, 0, m_vTexCoords.data());
    }
    gl.DrawArrays(GL_TRIANGLES, static_cast<GLint>(nFirst), static_cast<GLsizei>(nCount));
    for (const GLenum eArray : {GL_VERTEX_ARRAY, GL_COLOR_ARRAY, GL_NORMAL_ARRAY, GL_TEXTURE_COORD_ARRAY}) {
        gl.DisableClientState(eArray);
    }
    gl.PopClientAttrib();
    // The colour array leaves the current colour undefined; the list leaves
    // the last vertex's.
    if (bColors) {
        // For nFirst 6 and nCount 3 the last vertex is 8, so its colour starts at float 32.
        gl.Color4fv(&m_vColors[4 * (static_cast<size_t>(nFirst) + nCount - 1)]);
    }
    return true;
}

namespace {

// Whether the first nFloats floats of every record of v repeat the first record's.
bool AllAlike(const std::vector<float>& v, size_t n, size_t nRecord, size_t nFloats)
{
    // Starting at record 1, a single record counts as alike without being compared.
    for (size_t i = 1; i < n; ++i) {
        if (std::memcmp(&v[nRecord * i], &v[0], nFloats * sizeof(float)) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Interleaves the arrays into one block and uploads it. False sends Compile to the display list:
// no vertices or too many, no buffer objects in the driver, an array too short, differing second
// colours, or no buffer name. The member layout is replaced only on success, at the very end.
bool Vertex3Buffer::CompileToBufferObject()
{
    IGLApi& gl = GL();
    const size_t n = m_vPositions.size() / 3;
    if (n == 0 || n > static_cast<size_t>(std::numeric_limits<GLsizei>::max()) || !gl.HasBufferObjects()) {
        return false;
    }
    const bool bColors = !m_vColors.empty();
    const bool bNormals = !m_vNormals.empty();
    const bool bTexCoords = !m_vTexCoords.empty();
    if ((bColors && (m_vColors.size() < 4 * n || m_vSecondColors.size() < 4 * n)) ||
        (bNormals && m_vNormals.size() < 3 * n) || (bTexCoords && m_vTexCoords.size() < 3 * n)) {
        return false;
    }
    BufferLayout layout;
    layout.nVertices = n;
    layout.bSecondColor = bColors && gl.HasSecondaryColor();
    if (layout.bSecondColor && !AllAlike(m_vSecondColors, n, 4, 3)) {
        return false;
    }
    // A value that all vertices share is left out of the records and set once before the draw,
    // which makes each record smaller.
    layout.bSharedColor = bColors && AllAlike(m_vColors, n, 4, 4);
    layout.bSharedTexCoord = bTexCoords && AllAlike(m_vTexCoords, n, 3, 3);
    // Offsets follow from what has been packed so far. With normals, varying colours and a shared
    // texture coordinate, positions start at byte 0, normals at 12 and colours at 24, and the
    // stride is 10 floats or 40 bytes. A part left out gets no offset here, and the draw skips any
    // offset below 0.
    size_t nFloats = 3;
    if (bNormals) {
        layout.nNormalOffset = static_cast<int>(nFloats * sizeof(float));
        nFloats += 3;
    }
    if (bColors && !layout.bSharedColor) {
        layout.nColorOffset = static_cast<int>(nFloats * sizeof(float));
        nFloats += 4;
    }
    if (bTexCoords && !layout.bSharedTexCoord) {
        layout.nTexCoordOffset = static_cast<int>(nFloats * sizeof(float));
        nFloats += 3;
    }
    layout.nStride = static_cast<int>(nFloats * sizeof(float));

    // The parts must be written in the same order in which the offsets were given out above:
    // position, normal, colour, texture coordinate.
    std::vector<float> vData(n * nFloats);
    float* pOut = vData.data();
    for (size_t i = 0; i < n; ++i) {
        pOut = std::copy_n(&m_vPositions[3 * i], 3, pOut);
        if (bNormals) {
            pOut = std::copy_n(&m_vNormals[3 * i], 3, pOut);
        }
        if (layout.nColorOffset >= 0) {
            pOut = std::copy_n(&m_vColors[4 * i], 4, pOut);
        }
        if (layout.nTexCoordOffset >= 0) {
            pOut = std::copy_n(&m_vTexCoords[3 * i], 3, pOut);
        }
    }
    // The last vertex's values are kept for restoring GL's current state after a draw. For a
    // shared colour or texture coordinate the last vertex is as good as any, so the same field
    // also holds the value set before the draw.
    if (bColors) {
        std::copy_n(&m_vColors[4 * (n - 1)], 4, layout.color);
        std::copy_n(&m_vSecondColors[0], 3, layout.secondColor);
    }
    if (bNormals) {
        std::copy_n(&m_vNormals[3 * (n - 1)], 3, layout.normal);
    }
    if (bTexCoords) {
        std::copy_n(&m_vTexCoords[3 * (n - 1)], 3, layout.texCoord);
    }

    if (m_nBufferObject == 0) {
        GLuint nName = 0;
        gl.GenBuffers(1, &nName);
        m_nBufferObject = nName;
        // A fresh name has no storage, so the size is zeroed to force the full allocation below
        // and not a partial update.
        m_nBufferObjectBytes = 0;
    }
    if (m_nBufferObject == 0) {
        return false;
    }
    const size_t nBytes = vData.size() * sizeof(float);
    gl.BindBuffer(GL_ARRAY_BUFFER, m_nBufferObject);
    if (nBytes == m_nBufferObjectBytes) {
        // Refilled to the same size (a brush stroke's buffers): the storage stays.
        gl.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(nBytes), vData.data());
    } else {
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(nBytes), vData.data(), GL_STATIC_DRAW);
        m_nBufferObjectBytes = nBytes;
    }
    // Unbinding matters to later draws from plain memory, whose pointers would otherwise be taken
    // as offsets into this buffer.
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    m_Layout = layout;
    return true;
}

void Vertex3Buffer::DrawBufferObject(uint32_t nFirst, uint32_t nCount)
{
    IGLApi& gl = GL();
    const BufferLayout& layout = m_Layout;
    // With a buffer bound, GL reads the pointer argument as a byte offset into it, so the number
    // is merely dressed up as a pointer.
    const auto offset = [](int nBytes) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(nBytes)); };
    gl.PushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    for (const GLenum eArray : OtherArrays) {
        gl.DisableClientState(eArray);
    }
    // Shared values are set as current state, which GL uses for every vertex while the matching
    // array is off. The texture matrix applies to them too, so the shift works for a shared
    // texture coordinate as well.
    if (layout.bSecondColor) {
        gl.SecondaryColor3f(layout.secondColor[0], layout.secondColor[1], layout.secondColor[2]);
    }
    if (layout.bSharedColor) {
        gl.Color4fv(layout.color);
    }
    if (layout.bSharedTexCoord) {
        gl.TexCoord3fv(layout.texCoord);
    }
    // Must come before the pointer calls, as each one remembers the buffer bound at that moment.
    gl.BindBuffer(GL_ARRAY_BUFFER, m_nBufferObject);
    gl.EnableClientState(GL_VERTEX_ARRAY);
    gl.VertexPointer(3, GL_FLOAT, layout.nStride, offset(0));
    if (layout.nNormalOffset >= 0) {
        gl.EnableClientState(GL_NORMAL_ARRAY);
        gl.NormalPointer(GL_FLOAT, layout.nStride, offset(layout.nNormalOffset));
    }
    if (layout.nColorOffset >= 0) {
        gl.EnableClientState(GL_COLOR_ARRAY);
        gl.ColorPointer(4, GL_FLOAT, layout.nStride, offset(layout.nColorOffset));
    }
    if (layout.nTexCoordOffset >= 0) {
        gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
        gl.TexCoordPointer(3, GL_FLOAT, layout.nStride, offset(layout.nTexCoordOffset));
    }
    gl.DrawArrays(GL_TRIANGLES, static_cast<GLint>(nFirst), static_cast<GLsizei>(nCount));
    for (const GLenum eArray : {GL_VERTEX_ARRAY, GL_COLOR_ARRAY, GL_NORMAL_ARRAY, GL_TEXTURE_COORD_ARRAY}) {
        gl.DisableClientState(eArray);
    }
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    gl.PopClientAttrib();
    // What the arrays leave undefined, as the list's last calls leave it.
    if (layout.nColorOffset >= 0) {
        gl.Color4fv(layout.color);
    }
    if (layout.nNormalOffset >= 0) {
        gl.Normal3fv(layout.normal);
    }
    if (layout.nTexCoordOffset >= 0) {
        gl.TexCoord3fv(layout.texCoord);
    }
}

// Frees the memory only. Count, sums and bounds stay, and callers reset or restore what they need.
void Vertex3Buffer::ReleaseArrays()
{
    FreeArray(m_vColors);
    FreeArray(m_vSecondColors);
    FreeArray(m_vNormals);
    FreeArray(m_vTexCoords);
    FreeArray(m_vPositions);
}

// Works from the running sums, so it still answers after the arrays were released. Infinity marks
// a value that does not exist, and the result is true even then.
bool Vertex3Buffer::GetAverages(Wm4::Vector3f& vCentroid, Wm4::Vector3f& vNormal, Wm4::Vector3f& vColor) const
{
    // The largest double, stored as float: +infinity.
    const float fNone = std::numeric_limits<float>::infinity();
    if (m_nVertexCount == 0) {
        vCentroid = Wm4::Vector3f(fNone, fNone, fNone);
        vColor = Wm4::Vector3f(fNone, fNone, fNone);
    } else {
        const double dCount = static_cast<double>(m_nVertexCount);
        for (int k = 0; k < 3; ++k) {
            vCentroid[k] = static_cast<float>(m_PositionSum[k] / dCount);
            // Without stored colours the sum is zero, so the average comes out as black, not as
            // infinity.
            vColor[k] = static_cast<float>(m_ColorSum[k] / dCount);
        }
    }
    // The normal is the direction of the summed normals, not their mean: a sum of (0, 3, 4) has
    // length 5 and gives (0, 0.6, 0.8). Opposite normals that cancel exactly give length 0, as
    // does a buffer without normals; the test keeps that from dividing by zero.
    const double dLength = std::sqrt(m_NormalSum[0] * m_NormalSum[0] + m_NormalSum[1] * m_NormalSum[1] +
                                     m_NormalSum[2] * m_NormalSum[2]);
    if (dLength == 0.0) {
        vNormal = Wm4::Vector3f(fNone, fNone, fNone);
    } else {
        for (int k = 0; k < 3; ++k) {
            vNormal[k] = static_cast<float>(m_NormalSum[k] / dLength);
        }
    }
    return true;
}

}  // namespace xgm
