#pragma once
// Support estimate of one mesh for many candidate up directions: for each
// direction d, the faces that look down within the overhang angle (their unit
// normal n has -n.d > cos(angle)) are supported from the plane through the
// mesh's lowest point along d; each adds the prism between itself and that
// plane to the support volume ((hi - lo) A' / 2 + A' lo, with lo and hi its
// lowest and highest corner above the plane and A' its area projected onto
// the plane) and its own area to the supported area. Faces whose highest
// corner lies below the minimum height (resting on the bed) add nothing.
//
// The cost is directions x (vertices + triangles). The mesh is copied once
// into flat arrays; the directions are split into blocks of the job manager,
// and each block sums its directions over the faces in increasing id order,
// so every manager and thread count gives the same values bit for bit.
//
// The mesh must not change between construction and Compute.

#include <vector>

#include "wm4/Wm4Vector3.h"

namespace xgm {

class IParallelJobManager;
class ProgressMonitor;
class VFTriangleMesh;

class SupportDirectionMetric
{
public:
    /// Directions per block job.
    static constexpr unsigned BlockSize = 16;

    /// Copies the valid vertices and triangles of the mesh (triangles in
    /// increasing id order).
    explicit SupportDirectionMetric(const VFTriangleMesh& mesh);

    /// Degrees; faces within this angle of straight down need support (45).
    void SetOverhangAngleDeg(float fDegrees) { m_fOverhangAngleDeg = fDegrees; }
    /// Faces whose highest corner is lower than this above the base plane
    /// count for nothing (default: every face counts).
    void SetMinHeight(float fHeight) { m_fMinHeight = fHeight; }

    /// Fills one volume and one area per direction (directions unit length).
    /// With a monitor, progress goes to it as "Analyzing %1 options..." and
    /// a cancel stops the run: false, the outputs then hold no values.
    /// Without a job manager the blocks run on the calling thread.
    bool Compute(const std::vector<Wm4::Vector3f>& vDirections, std::vector<float>& vVolume,
                 std::vector<float>& vArea, IParallelJobManager* pJobs, ProgressMonitor* pProgress) const;

    unsigned GetTriangleCount() const { return static_cast<unsigned>(m_vArea.size()); }

    /// One block of directions [nFirst, nFirst + nCount) over every face
    /// (what each block job runs; public for the benchmark).
    void ComputeBlock(const Wm4::Vector3f* pDirections, unsigned nCount, float* pVolume, float* pArea) const;

private:
    float m_fOverhangAngleDeg = 45.0f;
    float m_fMinHeight;
    // Vertex positions, structure of arrays.
    std::vector<float> m_vPX, m_vPY, m_vPZ;
    // Per triangle: the three corners, the unit normal and the area.
    std::vector<float> m_vAX, m_vAY, m_vAZ, m_vBX, m_vBY, m_vBZ, m_vCX, m_vCY, m_vCZ;
    std::vector<float> m_vNX, m_vNY, m_vNZ, m_vArea;
};

}  // namespace xgm
