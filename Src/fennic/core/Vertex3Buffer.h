#pragma once
// A triangle soup of vertex records compiled into one OpenGL display list.
//
// Three consecutive vertices form a triangle. The buffer keeps the records in
// plain float arrays until its first Draw compiles them into a display list;
// from then on it keeps only the list, the vertex count, the bounds and the
// sums behind GetAverages (the arrays are freed). Appending after a compile
// makes the next Draw rebuild the list from what was appended since, so
// callers Clear and refill a buffer rather than append to a drawn one.
//
// Draw needs the view's GL context current (UI thread); the display list is
// handed to the OpenGL manager when the buffer is destroyed, so buffers may
// die outside the render loop.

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

    // ---- ISpatiallyBoundedBuffer -------------------------------------------------
    const Wm4::AxisAlignedBox3f& GetBounds() const override { return m_Bounds; }
    /// Compiles the display list when the contents changed, then calls it.
    /// Nothing at all for an empty buffer (no list is made).
    void Draw(bool bIgnoreTexCoords, bool bIgnoreMaterials) override;
    /// A compiled buffer calls its list; otherwise the stored records are
    /// drawn straight from their arrays with one glDrawArrays (the list, if
    /// any, is left as it was and the buffer stays uncompiled). Records the
    /// arrays cannot give alike (arrays shorter than the vertex count,
    /// second colours that differ between vertices) are drawn as Draw does.
    void DrawWithoutCompiling(bool bIgnoreTexCoords, bool bIgnoreMaterials) override;
    bool IsDrawable() const override { return true; }
    bool IsCompiled() const override { return m_bCompiled; }
    bool GetAverages(Wm4::Vector3f& vCentroid, Wm4::Vector3f& vNormal, Wm4::Vector3f& vColor) const override;

    // ---- What is stored ----------------------------------------------------------
    bool bStoreNormals = true;
    /// Both colours.
    bool bStoreColors = true;
    bool bStoreUVs = false;

    uint32_t GetDisplayList() const { return m_nDisplayList; }

private:
    void Compile();
    /// The records as immediate-mode calls (what the display list holds).
    void SendVertices();
    /// The records through client arrays; false (nothing drawn) when they
    /// cannot be sent alike.
    bool DrawArrays();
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
};

}  // namespace xgm
