#include "mesh_processing/LaplacianSmoother.h"

#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/MeshUtilsWeights.h"
#include "wm4/Wm4AxisAlignedBox3.h"

namespace xgm {

namespace {

Wm4::Vector3f WeightedOffsetSum(const LaplacianSmoother::VertexRecord& record)
{
    Wm4::Vector3f vSum = Wm4::Vector3f::ZERO;
    for (size_t j = 0; j < record.vOffsets.size(); ++j) {
        vSum += record.vWeights[j] * record.vOffsets[j];
    }
    return vSum;
}

}  // namespace

LaplacianSmoother::LaplacianSmoother()
    : m_nWeightMode(UniformWeights), m_pMesh(nullptr), m_fBounds{0, 0, 0, 0, 0, 0}, m_fAverageEdgeLength(0.0f),
      m_fMaxResidual(0.0f)
{
}

LaplacianSmoother::~LaplacianSmoother() = default;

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
    m_vRecords.clear();
    if (m_pMesh == nullptr) {
        return;
    }
    for (auto it = m_pMesh->VerticesBegin(); it != m_pMesh->VerticesEnd(); ++it) {
        const unsigned vID = *it;
        if (!m_RegionVertices.empty() && m_RegionVertices.count(vID) == 0) {
            continue;
        }
        VertexRecord record;
        record.vID = vID;
        record.bFixed = m_pMesh->IsBoundaryVertex(vID);
        m_vRecords.push_back(std::move(record));
    }
    UpdateRecords();
}

void LaplacianSmoother::UpdateRecords()
{
    m_fMaxResidual = 0.0f;
    if (m_pMesh == nullptr) {
        return;
    }
    for (VertexRecord& record : m_vRecords) {
        if (!m_pMesh->IsVertex(record.vID)) {
            record.vOffsets.clear();
            continue;
        }
        record.vPosition = m_pMesh->GetVertexRef(record.vID);
        if (record.bFixed) {
            continue;
        }
        if (record.vNeighbours.empty()) {
            m_pMesh->GetVertexOneRing(record.vID, record.vNeighbours, false);
        }
        if (m_nWeightMode == CotangentWeights) {
            MeshUtils::GetCotangentWeights(*m_pMesh, record.vID, record.vNeighbours, record.vWeights, true);
        } else {
            MeshUtils::GetUniformWeights(*m_pMesh, record.vID, record.vNeighbours, record.vWeights, true);
        }
        record.vOffsets.resize(record.vNeighbours.size());
        Wm4::Vector3f vAverage = Wm4::Vector3f::ZERO;
        for (size_t j = 0; j < record.vNeighbours.size(); ++j) {
            const Wm4::Vector3f& vNbr = m_pMesh->GetVertexRef(record.vNeighbours[j]);
            record.vOffsets[j] = vNbr - record.vPosition;
            vAverage += record.vWeights[j] * vNbr;
        }
        record.fSqrResidual = record.vNeighbours.empty() ? 0.0f : (record.vPosition - vAverage).SquaredLength();
        if (record.fSqrResidual > m_fMaxResidual) {
            m_fMaxResidual = record.fSqrResidual;
        }
    }
}

void LaplacianSmoother::MoveFreeVertices(float fAlpha)
{
    for (VertexRecord& record : m_vRecords) {
        if (record.bFixed || record.vOffsets.empty()) {
            continue;
        }
        record.vPosition += fAlpha * WeightedOffsetSum(record);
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
    const float fMu = fLambda / (fPassBand * fLambda - 1.0f);
    for (int k = 0; k < nPasses; ++k) {
        UpdateRecords();
        MoveFreeVertices(fLambda);
        UpdateRecords();
        MoveFreeVertices(fMu);
    }
}

void LaplacianSmoother::SmoothScaled(int nPasses, float fAlpha)
{
    // Every residual 0 means every vertex already sits at its weighted
    // average: there is nothing to scale and nothing to move.
    if (m_pMesh == nullptr || !(m_fMaxResidual > 0.0f)) {
        return;
    }
    for (int k = 0; k < nPasses; ++k) {
        for (VertexRecord& record : m_vRecords) {
            if (record.bFixed || record.vOffsets.empty()) {
                continue;
            }
            const float fScale = (record.fSqrResidual / m_fMaxResidual) * fAlpha;
            record.vPosition += fScale * WeightedOffsetSum(record);
            m_pMesh->SetVertex(record.vID, record.vPosition);
        }
    }
}

}  // namespace xgm
