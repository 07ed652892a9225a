#pragma once
// The open boundary of a library part: its type (hard or smooth), the loop's
// position among the part surface's boundary loops, the loop's vertex ids and
// one 2-D embedding point and one normal per loop vertex.
//
// The record may come from a library file, so the queries that read the mesh
// at the loop's vertices first check that every loop vertex is a live vertex
// of that mesh (and that the per-vertex lists match the loop where they are
// read); a loop that is not on the mesh is refused with the result each query
// names, never read through.

#include <cstdint>
#include <string>
#include <vector>

#include "wm4/Wm4AxisAlignedBox2.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class VFTriangleMesh;

class PartBoundary
{
public:
    enum Type : int32_t
    {
        Hard = 0,
        Smooth = 1
    };

    // A smooth boundary deviating from the surface's normals by no more than
    // this mean angle (degrees).
    static constexpr double SmoothAngleLimit = 20.0;

    /// "Hard" for 0, "Smooth" for 1, "[ERROR-UNKNOWN]" for any other value.
    static std::string TypeToString(int32_t nType);
    /// 0 for the text "Hard", 1 for every other text.
    static int32_t TypeFromString(const std::string& sText);

    // ---- Loop ------------------------------------------------------------------------------

    /// The mesh's first boundary loop, index 0; nothing changes without a loop.
    void SetFirstLoop(const VFTriangleMesh& mesh);
    /// Takes vLoop with the index of the first of the mesh's boundary loops
    /// that has as many vertices and whose first vertex occurs in vLoop (true).
    /// Without such a loop vLoop is stored all the same (index unchanged) and
    /// the result is false; a mesh without boundary loops changes nothing.
    bool SetLoop(const VFTriangleMesh& mesh, const std::vector<uint32_t>& vLoop);
    /// Every loop vertex is a live vertex of the mesh (true for an empty loop).
    bool AreLoopVerticesValid(const VFTriangleMesh& mesh) const;

    // ---- Embedding ---------------------------------------------------------------------------

    /// At least one UV, and exactly one per loop vertex.
    bool HasValidUVs() const;
    /// The UV polyline (closing edge left out) has no two non-adjacent
    /// segments that meet, collinear overlaps included; false without valid UVs.
    bool IsUVLoopSimple() const;
    /// Sum of the 3-D lengths of the loop's segments, first to last vertex,
    /// without the closing segment; -1 when a loop vertex is not on the mesh.
    float GetLoopLength3D(const VFTriangleMesh& mesh) const;
    /// Sum of the 2-D lengths between consecutive UVs, without the closing
    /// segment; 0 for fewer than two UVs.
    float GetUVLoopLength() const;
    /// u *= a, v *= b for every UV.
    void ScaleUVs(float a, float b);
    /// The UVs' bounds; the box is left alone without UVs.
    void GetUVBounds(Wm4::AxisAlignedBox2f& box) const;

    // ---- Type --------------------------------------------------------------------------------

    /// Smooth when the stored normals deviate from the mesh's area-weighted
    /// vertex normals by at most SmoothAngleLimit degrees on average (a normal
    /// pointing away counts a further 90 degrees), else Hard; an empty loop is
    /// Smooth. A loop not on the mesh, or without one normal per loop vertex,
    /// leaves the type alone and gives false.
    bool EvaluateType(const VFTriangleMesh& mesh);

    int32_t m_nType = Smooth;
    int32_t m_nLoopIndex = 0;
    std::vector<uint32_t> m_vLoop;
    std::vector<Wm4::Vector2f> m_vUVs;
    std::vector<Wm4::Vector3f> m_vNormals;
};

}  // namespace xgm
