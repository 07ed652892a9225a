/*
 * Scores candidate up directions by the volume beneath a mesh's overhanging faces and by the area
 * of those faces. The constructor copies the geometry into flat arrays, so later changes to the
 * mesh have no effect on the scores. Compute cuts the direction list into blocks, and ComputeBlock
 * scores one block by passing over all vertices and then all triangles. Blocks share only data
 * they read and write to separate output ranges, so they can run in any order or at once, provided
 * the angle and height settings stay unchanged meanwhile.
 */
#include "Operators/SupportDirectionMetric.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <string>

#include "base/ProgressMonitor.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/ParallelJobs.h"

namespace xgm {

namespace {

const char* const kProgressText = "Analyzing %1 options...";

class MetricJob : public ISimpleBlockJob
{
public:
    // Keeps references and raw pointers only: the metric, the direction list and both output
    // arrays must outlive the job and must not be resized while it runs.
    MetricJob(const SupportDirectionMetric& metric, const std::vector<Wm4::Vector3f>& vDirections, float* pVolume,
              float* pArea)
        : m_Metric(metric), m_vDirections(vDirections), m_pVolume(pVolume), m_pArea(pArea)
    {
    }

    unsigned NumBlocks() override
    {
        const unsigned n = static_cast<unsigned>(m_vDirections.size());
        // Rounds up, so a remainder gets its own block: BlockSize + 1 directions make two blocks,
        // the second holding one direction.
        return (n + SupportDirectionMetric::BlockSize - 1) / SupportDirectionMetric::BlockSize;
    }
    void MakeBlockData(std::shared_ptr<IBlockData>&) override {}
    void ProcessBlock(IBlockData*, unsigned nBlock) override
    {
        const unsigned nFirst = nBlock * SupportDirectionMetric::BlockSize;
        const unsigned nCount = std::min<unsigned>(SupportDirectionMetric::BlockSize,
                                                   static_cast<unsigned>(m_vDirections.size()) - nFirst);
        m_Metric.ComputeBlock(&m_vDirections[nFirst], nCount, m_pVolume + nFirst, m_pArea + nFirst);
    }

private:
    const SupportDirectionMetric& m_Metric;
    const std::vector<Wm4::Vector3f>& m_vDirections;
    float* m_pVolume;
    float* m_pArea;
};

}  // namespace

// With the minimum height at -FLT_MAX, the height test in ComputeBlock turns away no face.
SupportDirectionMetric::SupportDirectionMetric(const VFTriangleMesh& mesh) : m_fMinHeight(-FLT_MAX)
{
    const unsigned nMaxV = mesh.GetMaxVertexID();
    for (unsigned vID = 0; vID < nMaxV; ++vID) {
        // Ids can have gaps, so the arrays are packed and their positions are not vertex ids.
        // Triangles therefore store their own corner coordinates below instead of indices.
        if (!mesh.IsVertex(vID)) {
            continue;
        }
        Wm4::Vector3f p;
        mesh.GetVertex(vID, p);
        m_vPX.push_back(p[0]);
        m_vPY.push_back(p[1]);
        m_vPZ.push_back(p[2]);
    }
    const unsigned nMaxT = mesh.GetMaxTriangleID();
    for (unsigned tID = 0; tID < nMaxT; ++tID) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        Wm4::Vector3f v[3];
        mesh.GetTriVertices(tID, v);
        const Wm4::Vector3f n = mesh.GetTriNormal(tID);
        m_vAX.push_back(v[0][0]);
        m_vAY.push_back(v[0][1]);
        m_vAZ.push_back(v[0][2]);
        m_vBX.push_back(v[1][0]);
        m_vBY.push_back(v[1][1]);
        m_vBZ.push_back(v[1][2]);
        m_vCX.push_back(v[2][0]);
        m_vCY.push_back(v[2][1]);
        m_vCZ.push_back(v[2][2]);
        m_vNX.push_back(n[0]);
        m_vNY.push_back(n[1]);
        m_vNZ.push_back(n[2]);
        m_vArea.push_back(TriangleArea<float>(v[0], v[1], v[2]));
    }
}

// Directions should have unit length, since heights and cosines both scale with it. The inner
// loops run over all BlockSize slots even for a short block, which keeps their length constant.
void SupportDirectionMetric::ComputeBlock(const Wm4::Vector3f* pDirections, unsigned nCount, float* pVolume,
                                          float* pArea) const
{
    float dx[BlockSize], dy[BlockSize], dz[BlockSize], base[BlockSize], vol[BlockSize], area[BlockSize];
    nCount = std::min(nCount, BlockSize);
    for (unsigned j = 0; j < BlockSize; ++j) {
        // Unused slots get a direction no face passes the test for.
        const Wm4::Vector3f d = j < nCount ? pDirections[j] : Wm4::Vector3f::ZERO;
        dx[j] = d[0];
        dy[j] = d[1];
        dz[j] = d[2];
        base[j] = FLT_MAX;
        vol[j] = 0.0f;
        area[j] = 0.0f;
    }

    // The base plane of each direction: the lowest vertex along it.
    const size_t nV = m_vPX.size();
    // Vertices that belong to no triangle count here too and can lower the base plane.
    for (size_t i = 0; i < nV; ++i) {
        const float px = m_vPX[i], py = m_vPY[i], pz = m_vPZ[i];
        for (unsigned j = 0; j < BlockSize; ++j) {
            base[j] = std::min(base[j], px * dx[j] + py * dy[j] + pz * dz[j]);
        }
    }

    // An empty block direction never passes: -n.0 = 0 is not above cos(angle)
    // for angles below 90 degrees; at 90 it is masked below.
    const float fCosT = static_cast<float>(std::cos(static_cast<double>(m_fOverhangAngleDeg) * M_PI / 180.0));
    const float fMinHeight = m_fMinHeight;
    float live[BlockSize];
    for (unsigned j = 0; j < BlockSize; ++j) {
        live[j] = j < nCount ? 1.0f : 0.0f;
    }
    const size_t nT = m_vArea.size();
    for (size_t t = 0; t < nT; ++t) {
        const float ax = m_vAX[t], ay = m_vAY[t], az = m_vAZ[t];
        const float bx = m_vBX[t], by = m_vBY[t], bz = m_vBZ[t];
        const float cx = m_vCX[t], cy = m_vCY[t], cz = m_vCZ[t];
        const float nx = m_vNX[t], ny = m_vNY[t], nz = m_vNZ[t];
        const float A = m_vArea[t];
        for (unsigned j = 0; j < BlockSize; ++j) {
            // Cosine between the face normal and straight down: 1 for a face looking down, 0 for a
            // vertical one, negative for one looking up.
            const float c = -(nx * dx[j] + ny * dy[j] + nz * dz[j]);
            const float ha = ax * dx[j] + ay * dy[j] + az * dz[j] - base[j];
            const float hb = bx * dx[j] + by * dy[j] + bz * dz[j] - base[j];
            const float hc = cx * dx[j] + cy * dy[j] + cz * dz[j] - base[j];
            const float lo = std::min(ha, std::min(hb, hc));
            const float hi = std::max(ha, std::max(hb, hc));
            // The face projected onto the base plane: its area times |cos|.
            const float Ap = A * std::fabs(c);
            // The height test uses the highest corner, so a face that straddles the limit counts
            // whole.
            const bool bCounts = c > fCosT && hi >= fMinHeight && live[j] != 0.0f;
            // A column down to the base plane: a full prism up to the lowest corner plus half of
            // the slanted part. Corner heights 2, 2 and 4 over a projected area of 3 give 2 * 3 *
            // 0.5 + 3 * 2 = 9. The middle height is not used, so this is an estimate, and model
            // parts in between are not subtracted.
            vol[j] += bCounts ? (hi - lo) * Ap * 0.5f + Ap * lo : 0.0f;
            // Adds the face's true area, not the projected one.
            area[j] += bCounts ? A : 0.0f;
        }
    }
    // Copies only the used slots; a short last block would otherwise write past the end of the
    // output arrays.
    for (unsigned j = 0; j < nCount; ++j) {
        pVolume[j] = vol[j];
        pArea[j] = area[j];
    }
}

bool SupportDirectionMetric::Compute(const std::vector<Wm4::Vector3f>& vDirections, std::vector<float>& vVolume,
                                     std::vector<float>& vArea, IParallelJobManager* pJobs,
                                     ProgressMonitor* pProgress) const
{
    // Both arrays get their final size before the job takes pointers into them; entry i belongs to
    // direction i.
    vVolume.assign(vDirections.size(), 0.0f);
    vArea.assign(vDirections.size(), 0.0f);
    if (vDirections.empty()) {
        return true;
    }
    MetricJob job(*this, vDirections, vVolume.data(), vArea.data());
    const unsigned nBlocks = job.NumBlocks();
    if (pProgress != nullptr) {
        pProgress->SetTextArgs(static_cast<unsigned>(vDirections.size()), 0u);
        pProgress->SetProgress(0, nBlocks, std::string(kProgressText));
    }
    // Returning false asks the run to stop. The serial loop below checks this after each block, so
    // a cancel noticed after the last block still discards the result.
    const JobProgressFunction progress = [pProgress](unsigned nDone, unsigned nCount) {
        if (pProgress == nullptr) {
            return true;
        }
        pProgress->SetProgress(nDone, nCount, std::string(kProgressText));
        return !pProgress->IsCancelled();
    };
    bool bDone = true;
    if (pJobs != nullptr) {
        bDone = pJobs->RunJob(&job, &progress);
    } else {
        for (unsigned b = 0; b < nBlocks && bDone; ++b) {
            job.ProcessBlock(nullptr, b);
            bDone = progress(b + 1, nBlocks);
        }
    }
    if (!bDone) {
        // Empty arrays keep the zeros of unprocessed directions from passing for perfect scores.
        vVolume.clear();
        vArea.clear();
    }
    return bDone;
}

}  // namespace xgm
