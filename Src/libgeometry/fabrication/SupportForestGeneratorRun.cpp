// The generation run: the stages of the generator in their fixed order.
#include <climits>
#include <cstdio>

#include "base/ProgressMonitor.h"
#include "fabrication/SupportForestGenerator.h"
#include "fabrication/SupportGenPolicy.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

const int kPrunePasses = 5;

// Up to five pruning passes, ending at the first that changes nothing.
void RunPruningSeries(SupportForestGenerator& gen)
{
    for (int nPass = 1; nPass <= kPrunePasses; ++nPass) {
        char sText[64];
        std::snprintf(sText, sizeof(sText), " (Pass %d/%d)", nPass, kPrunePasses);
        if (!gen.PruneBranches(sText)) {
            break;
        }
    }
}

}  // namespace

void SupportForestGenerator::Generate(std::shared_ptr<SurfaceChange> pChange)
{
    if (!m_pGraph || !m_pSurface) {
        return;
    }
    // A cancel ends the run at the next stage boundary, before any mesh is
    // written: the surface and the change stay untouched.
    const auto cancelled = [this] { return m_pProgress != nullptr && m_pProgress->IsCancelled(); };
    // 1. Growth.
    GrowForest();
    if (cancelled()) {
        return;
    }
    // 2-3. Pruning around the optimisation.
    if (m_nOptimizeRounds > 0) {
        RunPruningSeries(*this);
    }
    if (m_nOptimizeRounds > 0 && !cancelled()) {
        OptimizateSupportGraph2();
        RunPruningSeries(*this);
    }
    if (cancelled()) {
        return;
    }
    // 4-5. Struts and bracing.
    if (m_nStrutThreshold != INT_MAX) {
        GenerateStruts();
    }
    const float fBraceSpacing = m_pPolicy ? m_pPolicy->GetBraceSpacing() : 0.0f;
    if (fBraceSpacing > 1.0f && fBraceSpacing < 100.0f) {
        GenerateBracing();
    }
    if (cancelled()) {
        return;
    }
    // 6. A graph whose only links run from tips straight to terminators still
    // carries support.
    if (m_pGraph->bIsEmpty) {
        for (const SupportPostGraph::Edge& edge : m_pGraph->vEdges) {
            if (edge.hFrom->bIsTip && (edge.hTo->bIsGround || edge.hTo->bIsObject)) {
                m_pGraph->bIsEmpty = false;
                break;
            }
        }
    }
    // 7. Meshes.
    const bool bMeshes = GenerateSupportMeshes(pChange);
    if (m_pGraph->bIsEmpty && bMeshes) {
        DebugPrintf("[SupportForestGenerator::Generate] BUG BUG BUG - graph.bIsEmpty = true but we still generated "
                    "triangles...\n");
        m_pGraph->bIsEmpty = false;
    }
}

}  // namespace xgm
