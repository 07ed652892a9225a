/*
 * Smooths a mesh, or a chosen set of its vertices, by moving free vertices towards the weighted
 * average of their neighbours. BuildRecords picks the vertices and marks the boundary ones as
 * fixed, UpdateRecords measures offsets and residuals, and MoveFreeVertices applies them. Smooth
 * and SmoothTaubin measure afresh before each move, whereas SmoothScaled works from the last
 * measurement.
 */
#include "mesh_processing/LaplacianSmoother.h"

#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/MeshUtilsWeights.h"
#include "wm4/Wm4AxisAlignedBox3.h"

namespace xgm {

LaplacianSmoother::LaplacianSmoother()
    : m_nWeightMode(UniformWeights), m_pMesh(nullptr), m_fBounds{0, 0, 0, 0, 0, 0}, m_fAverageEdgeLength(0.0f),
      m_fMaxResidual(0.0f)
{
}

LaplacianSmoother::~LaplacianSmoother() = default;

// The region sets are left alone, so a region set earlier also selects vertices of the new mesh.
void LaplacianSmoother::SetMesh(VFTriangleMesh* pMesh)
{
    m_pMesh = pMesh;
    if (m_pMesh != nullptr) {
        Wm4::AxisAlignedBox3f box;
        m_pMesh->GetBounds(box);
        for (int k = 0; k < 3; ++k) {
            m_fBounds[k] = box.Min[k];
            m_fBounds[3 + k] = box.Max[k];
        }
        float fMin = 0.0f, fMax = 0.0f;
        m_pMesh->GetEdgeLengthStats(fMin, fMax, m_fAverageEdgeLength);
    }
    BuildRecords();
}

void LaplacianSmoother::SetRegion(const std::set<unsigned>& triangles, const std::set<unsigned>& vertices)
{
    m_RegionTriangles = triangles;
    m_RegionVertices = vertices;
    BuildRecords();
}

void LaplacianSmoother::BuildRecords()
{
    // Fresh arrays: a region rebuilt after the whole mesh keeps no room for it.
    std::vector<VertexRecord>().swap(m_vRecords);
    std::vector<unsigned>().swap(m_vNeighbours);
    if (m_pMesh == nullptr) {
        return;
    }
    if (m_RegionVertices.empty()) {
        // Every free vertex lists the other ends of its edges: two entries an edge at most.
        m_vRecords.reserve(m_pMesh->GetVertexCount());
        m_vNeighbours.reserve(2 * static_cast<size_t>(m_pMesh->GetEdgeCount()));
    }
    for (auto it = m_pMesh->VerticesBegin(); it != m_pMesh->VerticesEnd(); ++it) {
        const unsigned vID = *it;
        // An empty vertex set means the whole mesh. Vertices left out get no record and never
        // move, yet they still pull on neighbours that have one.
        if (!m_RegionVertices.empty() && m_RegionVertices.count(vID) == 0) {
            continue;
        }
        VertexRecord record;
        record.vID = vID;
        record.bFixed = m_pMesh->IsBoundaryVertex(vID);
        m_vRecords.push_back(record);
    }
    UpdateRecords();
}

void LaplacianSmoother::UpdateRecords()
{
    m_fMaxResidual = 0.0f;
    if (m_pMesh == nullptr) {
        return;
    }
    std::vector<unsigned> vRing;
    std::vector<float> vWeights;
    for (VertexRecord& record : m_vRecords) {
        // Vertices may have been removed since the records were built; a dead one is skipped
        // before its position is read.
        record.bLive = m_pMesh->IsVertex(record.vID);
        if (!record.bLive) {
            continue;
        }
        record.vPosition = m_pMesh->GetVertexRef(record.vID);
        if (record.bFixed) {
            continue;
        }
        // The one-ring is fetched once and reused by later passes, so a change of connectivity
        // needs BuildRecords to be seen. The record stores an index, not a pointer, because the
        // shared array may reallocate as it grows.
        if (record.nNeighbours == 0) {
            vRing.clear();
            m_pMesh->GetVertexOneRing(record.vID, vRing, false);
            record.nFirstNeighbour = m_vNeighbours.size();
            record.nNeighbours = static_cast<unsigned>(vRing.size());
            m_vNeighbours.insert(m_vNeighbours.end(), vRing.begin(), vRing.end());
        } else {
            const auto first = m_vNeighbours.begin() + static_cast<std::ptrdiff_t>(record.nFirstNeighbour);
            vRing.assign(first, first + record.nNeighbours);
        }
        if (m_nWeightMode == CotangentWeights) {
            MeshUtils::GetCotangentWeights(*m_pMesh, record.vID, vRing, vWeights, true);
        } else {
            MeshUtils::GetUniformWeights(*m_pMesh, record.vID, vRing, vWeights, true);
        }
        Wm4::Vector3f vSum = Wm4::Vector3f::ZERO;
        Wm4::Vector3f vAverage = Wm4::Vector3f::ZERO;
        for (size_t j = 0; j < vRing.size(); ++j) {
            const Wm4::Vector3f& vNbr = m_pMesh->GetVertexRef(vRing[j]);
            const Wm4::Vector3f vOffset = vNbr - record.vPosition;
            vSum += vWeights[j] * vOffset;
            vAverage += vWeights[j] * vNbr;
        }
        record.vOffsetSum = vSum;
        // Without neighbours the average would stay at the origin and the residual would measure
        // the distance to it, hence the explicit 0.
        record.fSqrResidual = vRing.empty() ? 0.0f : (record.vPosition - vAverage).SquaredLength();
        if (record.fSqrResidual > m_fMaxResidual) {
            m_fMaxResidual = record.fSqrResidual;
        }
    }
}

// Uses only offsets measured beforehand, so the outcome does not depend on the order of the
// vertices. Record and mesh receive the same position.
void LaplacianSmoother::MoveFreeVertices(float fAlpha)
{
    for (VertexRecord& record : m_vRecords) {
        if (!Moves(record)) {
            continue;
        }
        record.vPosition += fAlpha * record.vOffsetSum;
        m_pMesh->SetVertex(record.vID, record.vPosition);
    }
}

void LaplacianSmoother::Smooth(int nPasses, float fAlpha)
{
    if (m_pMesh == nullptr) {
        return;
    }
    for (int k = 0; k < nPasses; ++k) {
        UpdateRecords();
        MoveFreeVertices(fAlpha);
    }
}

void LaplacianSmoother::SmoothTaubin(int nPasses, float fPassBand, float fLambda)
{
    if (m_pMesh == nullptr) {
        return;
    }
    // While fPassBand * fLambda is below 1 this is negative, so the second move pushes outwards
    // and counters the shrinking of the first: fLambda 0.5 and fPassBand 0.1 give 0.5 / -0.95,
    // about -0.526.
    const float fMu = fLambda / (fPassBand * fLambda - 1.0f);
    for (int k = 0; k < nPasses; ++k) {
        UpdateRecords();
        MoveFreeVertices(fLambda);
        UpdateRecords();
        MoveFreeVertices(fMu);
    }
}

// Offsets and residuals are not measured again between passes, so each pass repeats the same step
// and the total displacement grows linearly with nPasses.
void LaplacianSmoother::SmoothScaled(int nPasses, float fAlpha)
{
    // Every residual 0 means every vertex already sits at its weighted
    // average: there is nothing to scale and nothing to move.
    if (m_pMesh == nullptr || !(m_fMaxResidual > 0.0f)) {
        return;
    }
    for (int k = 0; k < nPasses; ++k) {
        for (VertexRecord& record : m_vRecords) {
            if (!Moves(record)) {
                continue;
            }
            // Residuals are squared distances, so a vertex half as far from its average as the
            // worst one gets a quarter of fAlpha.
            const float fScale = (record.fSqrResidual / m_fMaxResidual) * fAlpha;
            record.vPosition += fScale * record.vOffsetSum;
            m_pMesh->SetVertex(record.vID, record.vPosition);
        }
    }
}

// Counts capacity rather than size, so reserved but unused room is included.
size_t LaplacianSmoother::GetMemorySize() const
{
    return m_vRecords.capacity() * sizeof(VertexRecord) + m_vNeighbours.capacity() * sizeof(unsigned);
}

}  // namespace xgm
