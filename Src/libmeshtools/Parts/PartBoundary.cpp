/*
 * Holds and checks the record of a part's open rim. SetFirstLoop or SetLoop picks the loop from
 * the boundary loops found on a mesh, while the UVs and normals are filled in from outside and
 * paired with the loop by position. Queries therefore compare list sizes or test vertex ids before
 * they rely on that pairing. EvaluateType uses the loop and its normals together to decide between
 * Hard and Smooth.
 */
#include "Parts/PartBoundary.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

// Whether the segments (a0, a1) and (b0, b1) meet, parallel and collinear
// segments included, with the float machine epsilon as the parallel test.
bool SegmentsMeet(const Wm4::Vector2f& a0, const Wm4::Vector2f& a1, const Wm4::Vector2f& b0,
                  const Wm4::Vector2f& b1)
{
    const double eps = std::numeric_limits<float>::epsilon();
    const double dAx = double(a1.X()) - a0.X(), dAy = double(a1.Y()) - a0.Y();
    const double dBx = double(b1.X()) - b0.X(), dBy = double(b1.Y()) - b0.Y();
    const double wx = double(b0.X()) - a0.X(), wy = double(b0.Y()) - a0.Y();
    const double fLenA2 = dAx * dAx + dAy * dAy;
    const double fLenB2 = dBx * dBx + dBy * dBy;

    // Crossing lines: the parameters of the meeting point on both segments.
    const double fCross = dBx * dAy - dBy * dAx;
    // The squared cross product equals both squared lengths times the squared sine of the angle
    // between the segments. Lines within about 0.02 degrees of each other thus count as parallel,
    // whatever their lengths.
    if (fCross * fCross > fLenB2 * fLenA2 * eps) {
        // Here s runs along A and t along B, and the ends are included, so touching counts as
        // meeting. For A from (0, 0) to (2, 0) and B from (1, -1) to (1, 1), fCross is -4 and both
        // come out as 0.5.
        const double s = (wy * dBx - wx * dBy) / fCross;
        const double t = (wy * dAx - wx * dAy) / fCross;
        return s >= 0.0 && s <= 1.0 && t >= 0.0 && t <= 1.0;
    }
    // Parallel lines apart.
    const double fOffset = wy * dAx - wx * dAy;
    if (fOffset * fOffset > (wx * wx + wy * wy) * fLenA2 * eps) {
        return false;
    }
    // One line: B's interval along A against [0, |dA|^2].
    const double p = dBx * dAx + dBy * dAy;
    const double q = wx * dAx + wy * dAy;
    // When B runs against A, p is negative and the ends swap. For A from (0, 0) to (4, 0) and B
    // from (6, 0) to (3, 0), q is 24 and p is -12, giving 12 to 24 against 0 to 16: they overlap.
    const double fLow = p > 0.0 ? q : q + p;
    const double fHigh = p > 0.0 ? q + p : q;
    return !(fHigh < 0.0 || fLow > fLenA2);
}

}  // namespace

std::string PartBoundary::TypeToString(int32_t nType)
{
    switch (nType) {
    case Hard:
        return "Hard";
    case Smooth:
        return "Smooth";
    default:
        return "[ERROR-UNKNOWN]";
    }
}

int32_t PartBoundary::TypeFromString(const std::string& sText)
{
    // The text given for an unknown type therefore reads back as Smooth.
    return sText == "Hard" ? Hard : Smooth;
}

void PartBoundary::SetFirstLoop(const VFTriangleMesh& mesh)
{
    std::vector<std::vector<unsigned>> vLoops;
    MeshUtils::FindBoundaryLoops(mesh, vLoops);
    if (!vLoops.empty()) {
        // Only the loop and its index are replaced; UVs and normals keep their earlier contents
        // until the caller refills them.
        m_vLoop.assign(vLoops[0].begin(), vLoops[0].end());
        m_nLoopIndex = 0;
    }
}

bool PartBoundary::SetLoop(const VFTriangleMesh& mesh, const std::vector<uint32_t>& vLoop)
{
    std::vector<std::vector<unsigned>> vLoops;
    MeshUtils::FindBoundaryLoops(mesh, vLoops);
    if (vLoops.empty()) {
        return false;
    }
    for (size_t i = 0; i < vLoops.size(); ++i) {
        const std::vector<unsigned>& vCandidate = vLoops[i];
        // Looking for one vertex anywhere in vLoop lets the two lists start at different places:
        // candidate 5, 6, 7 matches 7, 5, 6. The remaining vertices are not compared.
        if (vCandidate.size() == vLoop.size() && !vCandidate.empty() &&
            std::find(vLoop.begin(), vLoop.end(), vCandidate[0]) != vLoop.end()) {
            m_vLoop = vLoop;
            m_nLoopIndex = static_cast<int32_t>(i);
            return true;
        }
    }
    m_vLoop = vLoop;
    return false;
}

bool PartBoundary::AreLoopVerticesValid(const VFTriangleMesh& mesh) const
{
    return std::all_of(m_vLoop.begin(), m_vLoop.end(), [&mesh](uint32_t vID) { return mesh.IsVertex(vID); });
}

bool PartBoundary::HasValidUVs() const
{
    return !m_vUVs.empty() && m_vUVs.size() == m_vLoop.size();
}

bool PartBoundary::IsUVLoopSimple() const
{
    if (!HasValidUVs()) {
        return false;
    }
    // Segment i runs from UV i-1 to UV i; neighbours share an end and the
    // closing segment is not part of the polyline tested.
    const size_t n = m_vUVs.size();
    for (size_t i = 1; i < n; ++i) {
        // Starting at i + 2 skips the neighbour, which always meets segment i at their common end.
        // Four UVs make three segments, and only the first and third are tested.
        for (size_t j = i + 2; j < n; ++j) {
            if (SegmentsMeet(m_vUVs[i - 1], m_vUVs[i], m_vUVs[j - 1], m_vUVs[j])) {
                return false;
            }
        }
    }
    return true;
}

float PartBoundary::GetLoopLength3D(const VFTriangleMesh& mesh) const
{
    if (!AreLoopVerticesValid(mesh)) {
        DebugPrintf("[PartBoundary::GetLoopLength3D] the loop names a vertex that is not on the mesh\n");
        // A negative value cannot be a length, so callers can tell it from the 0 of a loop with a
        // single vertex.
        return -1.0f;
    }
    float fLength = 0.0f;
    for (size_t k = 1; k < m_vLoop.size(); ++k) {
        fLength += (mesh.GetVertexRef(m_vLoop[k]) - mesh.GetVertexRef(m_vLoop[k - 1])).Length();
    }
    return fLength;
}

float PartBoundary::GetUVLoopLength() const
{
    float fLength = 0.0f;
    for (size_t k = 1; k < m_vUVs.size(); ++k) {
        fLength += (m_vUVs[k] - m_vUVs[k - 1]).Length();
    }
    return fLength;
}

void PartBoundary::ScaleUVs(float a, float b)
{
    for (Wm4::Vector2f& uv : m_vUVs) {
        uv = Wm4::Vector2f(uv.X() * a, uv.Y() * b);
    }
}

void PartBoundary::GetUVBounds(Wm4::AxisAlignedBox2f& box) const
{
    if (m_vUVs.empty()) {
        return;
    }
    // Starting from the first UV keeps the caller's old box out of the result.
    box = Wm4::AxisAlignedBox2f(m_vUVs[0].X(), m_vUVs[0].X(), m_vUVs[0].Y(), m_vUVs[0].Y());
    for (const Wm4::Vector2f& uv : m_vUVs) {
        for (int i = 0; i < 2; ++i) {
            box.Min[i] = std::min(box.Min[i], uv[i]);
            box.Max[i] = std::max(box.Max[i], uv[i]);
        }
    }
}

bool PartBoundary::EvaluateType(const VFTriangleMesh& mesh)
{
    if (m_vLoop.empty()) {
        m_nType = Smooth;
        return true;
    }
    if (!AreLoopVerticesValid(mesh) || m_vNormals.size() != m_vLoop.size()) {
        DebugPrintf("[PartBoundary::EvaluateType] the loop is not on the mesh or lacks normals\n");
        return false;
    }
    const double fHalfPi = 0.5 * std::acos(-1.0);
    double fSum = 0.0;
    for (size_t k = 0; k < m_vLoop.size(); ++k) {
        const Wm4::Vector3f n = MeshUtils::EstimateNormal(mesh, m_vLoop[k], 1);
        const double fDot = m_vNormals[k].Dot(n);
        // Rounding can push the dot product of two unit normals just past 1, where acos would give
        // NaN.
        double fAngle = std::acos(std::clamp(fDot, -1.0, 1.0));
        if (fDot < 0.0) {
            // A dot product of -0.5 is 120 degrees and counts as 210, so a few reversed normals
            // weigh heavily in the mean.
            fAngle += fHalfPi;
        }
        fSum += fAngle;
    }
    // The normals are floats: the mean is judged at float precision, so a
    // loop tilted by exactly the limit stays Smooth.
    const float fMeanDegrees = float(fSum / double(m_vLoop.size()) * 180.0 / std::acos(-1.0));
    // Angles of 10, 10, 10 and 60 degrees average 22.5 and make the loop Hard, although three of
    // its four vertices are within the limit.
    m_nType = fMeanDegrees <= float(SmoothAngleLimit) ? Smooth : Hard;
    return true;
}

}  // namespace xgm
