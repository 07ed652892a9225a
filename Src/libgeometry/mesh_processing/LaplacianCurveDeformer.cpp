/*
 * Keeps per-point Laplacian data and soft constraints for a loop and draws them for inspection.
 * SetCurve is the entry point: it binds the loop and has UpdatePointInfo derive neighbours,
 * weights and offsets from the positions at that moment. Constraints are stored beside these
 * records without touching them, and DebugRender combines both with the loop's current positions.
 */
#include "mesh_processing/LaplacianCurveDeformer.h"

#include "base/DebugAssert.h"
#include "platform/GLApi.h"

namespace xgm {

void LaplacianCurveDeformer::SetCurve(PolyLoop3f* pCurve)
{
    m_pCurve = pCurve;
    // Constraints name points by index, so those of the former loop mean nothing for the new one.
    m_vConstraints.clear();
    UpdatePointInfo();
}

void LaplacianCurveDeformer::FixBoundary(float /*fWeight*/) { lgDebugBreak(); }

void LaplacianCurveDeformer::SetPositionConstraint(int nPoint, const Wm4::Vector3f& vTarget, float fWeight)
{
    // A linear scan keeps one record per point and its place in the list. The index is stored
    // unchecked; DebugRender skips those outside the loop.
    for (PositionConstraint& c : m_vConstraints) {
        if (c.nVertex == nPoint) {
            c.vTarget = vTarget;
            c.fWeight = fWeight;
            return;
        }
    }
    PositionConstraint c;
    c.nVertex = nPoint;
    c.vTarget = vTarget;
    c.fWeight = fWeight;
    m_vConstraints.push_back(c);
}

void LaplacianCurveDeformer::Solve() { lgDebugBreak(); }

void LaplacianCurveDeformer::UpdatePointInfo()
{
    m_vPointInfo.clear();
    if (m_pCurve == nullptr) {
        return;
    }
    const unsigned nCount = m_pCurve->GetVertexCount();
    m_vPointInfo.resize(nCount);
    if (nCount < 2) {
        return;  // a single point has no neighbour
    }
    for (unsigned i = 0; i < nCount; ++i) {
        PointInfo& info = m_vPointInfo[i];
        int nPrev = -1, nNext = -1;
        m_pCurve->GetNeighbours(i, nPrev, nNext);
        for (int j : {nPrev, nNext}) {
            // The sign is tested first because -1, meaning no neighbour, would become a huge
            // unsigned value.
            if (j >= 0 && static_cast<unsigned>(j) < nCount) {
                info.vNeighbours.push_back(static_cast<unsigned>(j));
            }
        }
        const size_t k = info.vNeighbours.size();
        if (k == 0) {
            continue;
        }
        const float fWeight = 1.0f / static_cast<float>(k);
        info.vWeights.assign(k, fWeight);
        const Wm4::Vector3f& p = m_pCurve->GetVertex(i);
        for (size_t n = 0; n < k; ++n) {
            // The offset runs from the point to the mean of its neighbours: with the point at the
            // origin and neighbours at (1,0,0) and (0,1,0), both weights are 0.5 and the offset is
            // (0.5,0.5,0).
            info.vOffset += (m_pCurve->GetVertex(info.vNeighbours[n]) - p) * info.vWeights[n];
        }
    }
}

void LaplacianCurveDeformer::DebugRender()
{
    if (m_pCurve == nullptr) {
        return;
    }
    const unsigned nCount = m_pCurve->GetVertexCount();
    IGLApi& gl = GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_POINT_BIT);
    gl.Disable(GL_LIGHTING);
    gl.PointSize(5.0f);
    gl.Begin(GL_POINTS);
    for (const PositionConstraint& c : m_vConstraints) {
        if (c.nVertex < 0 || static_cast<unsigned>(c.nVertex) >= nCount) {
            continue;
        }
        gl.Color3f(0.0f, 1.0f, 0.0f);
        gl.Vertex3fv(m_pCurve->GetVertex(static_cast<unsigned>(c.nVertex)));
        gl.Color3f(1.0f, 0.0f, 0.0f);
        gl.Vertex3fv(c.vTarget);
    }
    gl.End();
    gl.Color3f(0.0f, 0.0f, 0.0f);
    gl.Begin(GL_LINES);
    for (const PositionConstraint& c : m_vConstraints) {
        if (c.nVertex < 0 || static_cast<unsigned>(c.nVertex) >= nCount) {
            continue;
        }
        gl.Vertex3fv(m_pCurve->GetVertex(static_cast<unsigned>(c.nVertex)));
        gl.Vertex3fv(c.vTarget);
    }
    gl.End();
    gl.LineWidth(2.0f);
    gl.Color3f(1.0f, 0.0f, 0.0f);
    gl.Begin(GL_LINES);
    // The second bound covers a loop that has gained points since SetCurve, for which no record
    // exists.
    for (unsigned i = 0; i < nCount && i < m_vPointInfo.size(); ++i) {
        const Wm4::Vector3f& p = m_pCurve->GetVertex(i);
        const Wm4::Vector3f q = p + m_vPointInfo[i].vOffset;
        gl.Vertex3fv(p);
        gl.Vertex3fv(q);
    }
    gl.End();
    gl.PopAttrib();
}

}  // namespace xgm
