#pragma once
// A triangle soup of vertex records compiled into one OpenGL vertex buffer
// object, or into one display list where the GL has no buffer objects.
//
// Three consecutive vertices form a triangle. The buffer keeps the records in
// plain float arrays until its first Draw compiles them; from then on it keeps
// only the compiled form, the vertex count, the bounds and the sums behind
// GetAverages (the arrays are freed). Appending after a compile makes the next
// Draw rebuild it from what was appended since, so callers Clear and refill a
// buffer rather than append to a drawn one.
//
// The buffer object holds the records interleaved, one draw call replaying
// them: a colour (or texture coordinate) that every vertex shares is set once
// instead of stored per vertex, as is the second colour, which has no array of
// its own here; records whose second colours differ, or whose arrays do not
// reach every vertex, go into a display list as before. Either way a draw
// leaves the current colour, normal and texture coordinate at the last
// vertex's, as the list's calls do.
//
// Draw needs the view's GL context current (UI thread); the display list and
// the buffer object are handed to the OpenGL manager when the buffer is
// destroyed, so buffers may die outside the render loop.

#include <cstdint>
#include <vector>

#include "core/SpatiallyBoundedBuffer.h"

namespace xgm {

class Vertex3Buffer : public ISpatiallyBoundedBuffer
{
public:
    /// Empty, with a new change stamp; stores normals and colours, not
    /// texture coordinates.
    Vertex3Buffer();
    ~Vertex3Buffer() override;
    Vertex3Buffer(const Vertex3Buffer&) = delete;
    Vertex3Buffer& operator=(const Vertex3Buffer&) = delete;

    // ---- IVertex3Buffer ----------------------------------------------------------
    uint32_t GetVertexCount() const override { return m_nVertexCount; }
    /// Empties every array, the count, the bounds and the sums and takes a new
    /// change stamp; the display-list name is kept for the next compile.
    void Clear() override;
    bool AppendVertices(const Vertex3f* pVertices, uint32_t nCount) override;
    /// Room in the stored arrays for nVertices more records.
    void Reserve(uint32_t nVertices) override;
    /// Appends the position and, where stored, the normal, both colours and
    /// the texture coordinate; always true.
    bool AppendVertex(const Vertex3f& vertex) override;
    /// Random access: true.
    bool IsValid() const override { return true; }
    /// The index-th record (defaults for what is not stored: normal (0, 0, 1),
    /// colours (1, 1, 1, 1) and (0, 1, 0, 1), texture coordinate 0). False for
    /// an index past the stored records; after a compile freed the arrays it
    /// is a misuse, reported through lgASSERT.
    bool GetVertex(uint32_t nIndex, Vertex3f& vertex) const override;

    /// While uncompiled, with every stored array reaching every record.
    bool CanReplaceVertices() const override;
    /// Writes the position and, where stored, the normal, both colours and
    /// the texture coordinate of each record over those at nFirst on.
    bool ReplaceVertices(uint32_t nFirst, const Vertex3f* pVertices, uint32_t nCount) override;
    /// Bounds and sums again from the records in order (what appending them
    /// gives, to the bit), a new change stamp; the buffer stays uncompiled.
    void EndReplace() override;

    // ---- ISpatiallyBoundedBuffer -------------------------------------------------
    const Wm4::AxisAlignedBox3f& GetBounds() const override { return m_Bounds; }
    /// Compiles the contents when they changed (into the buffer object when
    /// the GL has them, else into the display list), then draws them.
    /// Nothing at all for an empty buffer (no list or buffer object is made).
    void Draw(bool bIgnoreTexCoords, bool bIgnoreMaterials) override;
    /// A compiled buffer calls its list; otherwise the stored records are
    /// drawn straight from their arrays with one glDrawArrays (the list, if
    /// any, is left as it was and the buffer stays uncompiled). Records the
    /// arrays cannot give alike (arrays shorter than the vertex count,
    /// second colours that differ between vertices) are drawn as Draw does.
    void DrawWithoutCompiling(bool bIgnoreTexCoords, bool bIgnoreMaterials) override;
    bool IsDrawable() const override { return true; }
    bool IsCompiled() const override { return m_bCompiled; }
    /// Whether DrawRange can draw part of the records: while uncompiled (from
    /// the arrays) or compiled into the buffer object (not a display list).
    bool CanDrawRange() const { return !m_bCompiled || m_bInBufferObject; }
    /// Draws nCount records from nFirst (whole triangles when both are
    /// multiples of 3) as DrawWithoutCompiling draws them all, compiling
    /// nothing (the current colour, normal and texture coordinate left after
    /// it need not be the range's last record's); false (nothing drawn) when
    /// it cannot (see CanDrawRange, and records the arrays cannot give alike)
    /// or the range runs past the records.
    bool DrawRange(uint32_t nFirst, uint32_t nCount, bool bIgnoreTexCoords);
    bool GetAverages(Wm4::Vector3f& vCentroid, Wm4::Vector3f& vNormal, Wm4::Vector3f& vColor) const override;

    // ---- What is stored ----------------------------------------------------------
    bool bStoreNormals = true;
    /// Both colours.
    bool bStoreColors = true;
    bool bStoreUVs = false;

    uint32_t GetDisplayList() const { return m_nDisplayList; }
    /// The buffer object's name (0 until a compile made one).
    uint32_t GetBufferObject() const { return m_nBufferObject; }
    /// The last compile went into the buffer object, not the display list.
    bool IsInBufferObject() const { return m_bCompiled && m_bInBufferObject; }

private:
    void Compile();
    /// Interleaves the records into the buffer object; false (nothing made)
    /// when the GL has no buffer objects or the records cannot be sent alike.
    bool CompileToBufferObject();
    void DrawBufferObject(uint32_t nFirst, uint32_t nCount);
    /// The records as immediate-mode calls (what the display list holds).
    void SendVertices();
    /// The records through client arrays; false (nothing drawn) when they
    /// cannot be sent alike.
    bool DrawArrays(uint32_t nFirst, uint32_t nCount);
    void ReleaseArrays();

    std::vector<float> m_vPositions;
    uint32_t m_nVertexCount = 0;
    Wm4::AxisAlignedBox3f m_Bounds;
    double m_PositionSum[3] = {0.0, 0.0, 0.0};
    double m_NormalSum[3] = {0.0, 0.0, 0.0};
    double m_ColorSum[3] = {0.0, 0.0, 0.0};
    std::vector<float> m_vNormals;
    std::vector<float> m_vColors;
    std::vector<float> m_vSecondColors;
    bool m_bReleaseAfterCompile = true;
    std::vector<float> m_vTexCoords;
    uint32_t m_nDisplayList = 0;
    bool m_bCompiled = false;

    // The buffer object and what its interleaved records hold.
    struct BufferLayout
    {
        size_t nVertices = 0;
        int nStride = 0;  // bytes per vertex
        int nNormalOffset = -1;
        int nColorOffset = -1;
        int nTexCoordOffset = -1;
        bool bSharedColor = false;
        bool bSharedTexCoord = false;
        bool bSecondColor = false;
        float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};  // shared, else the last vertex's
        float normal[3] = {0.0f, 0.0f, 1.0f};       // the last vertex's
        float texCoord[3] = {0.0f, 0.0f, 0.0f};     // shared, else the last vertex's
        float secondColor[3] = {0.0f, 0.0f, 0.0f};
    };
    uint32_t m_nBufferObject = 0;
    size_t m_nBufferObjectBytes = 0;
    bool m_bInBufferObject = false;
    BufferLayout m_Layout;
};

}  // namespace xgm
