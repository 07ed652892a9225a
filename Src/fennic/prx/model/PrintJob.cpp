#include "prx/model/PrintJob.h"

#include <cmath>

#include "base/ProgressMonitor.h"
#include "mesh/surface/GSurface.h"
#include "prx/model/PrintMeshExchange.h"

namespace prx {
namespace {

// 1 + a/100, the division in single precision, rounded down.
unsigned Position(long long a) { return 1u + static_cast<unsigned>(std::floor(float(a) / 100.0f)); }

void Report(xgm::ProgressMonitor* pMonitor, unsigned nStep)
{
    if (pMonitor != nullptr) {
        pMonitor->SetCurrentStep(nStep);
    }
}

// The item alone becomes the back end's assembly.
bool Send(const PrintJob::Item& item)
{
    Bwx::APIAssembly assembly;
    assembly.meshes.push_back(item.record);
    return Bwx::SetAssembly(assembly) == Bwx::API_OK;
}

// The back end's first object as a new surface, where the object was (the
// back end keeps positions). None when a triangle of the result could not
// be read back: the object then keeps its surface rather than lose it.
std::shared_ptr<xgm::GSurface> ReadBack(float fScale)
{
    Bwx::APIAssembly assembly;
    if (Bwx::GetAssembly(assembly) != Bwx::API_OK || assembly.meshes.empty()) {
        return nullptr;
    }
    auto pSurface = std::make_shared<xgm::GSurface>();
    if (FromAPIMesh(pSurface, assembly.meshes.front(), fScale, {0.0f, 0.0f, 0.0f}) != 0) {
        return nullptr;
    }
    return pSurface;
}

// One back-end step on the item: its record goes in, the operation runs, the
// result comes back into the item. False when any part failed.
template <class Operation>
bool Step(PrintJob::Item& item, float fScale, Operation operation)
{
    if (!Send(item) || operation() != Bwx::API_OK) {
        return false;
    }
    std::shared_ptr<xgm::GSurface> pResult = ReadBack(fScale);
    if (pResult == nullptr) {
        return false;
    }
    // The next step starts from this result.
    ToAPIMesh(pResult, item.record, fScale);
    item.pResult = pResult;
    return true;
}

}  // namespace

namespace {

// Each object alone in the back end, repaired when it is not, then its
// supports; the first failure ends the run.
void RunSupports(PrintJob& job, xgm::ProgressMonitor* pMonitor)
{
    auto report = [pMonitor](unsigned nStep, const char* pText) {
        if (pMonitor != nullptr) {
            pMonitor->SetProgress(nStep, 3u, std::string(pText));
        }
    };
    for (PrintJob::Item& item : job.vItems) {
        if (pMonitor != nullptr && pMonitor->IsCancelled()) {
            job.bCancelled = true;
            return;
        }
        report(0, "Translate geometry");
        item.bFailed = !Send(item);
        report(1, "Repair geometry..");
        if (!item.bFailed && item.bRepair) {
            item.bFailed = Bwx::RepairAll() != Bwx::API_OK || (item.pResult = ReadBack(job.fScale)) == nullptr;
        }
        report(2, "Generate supports");
        Bwx::APIMesh supports;
        item.bFailed = item.bFailed || Bwx::GetSupports(supports) != Bwx::API_OK;
        if (item.bFailed) {
            return;
        }
        report(3, "Update rendering");
        item.pSupports = std::make_shared<xgm::GSurface>();
        FromAPIMesh(item.pSupports, supports, job.fScale, {0.0f, 0.0f, 0.0f});
    }
    // A cancel during the last object's work counts too.
    job.bCancelled = pMonitor != nullptr && pMonitor->IsCancelled();
}

}  // namespace

void RunPrintJob(PrintJob& job, xgm::ProgressMonitor* pMonitor)
{
    if (job.eKind == PrintJob::Supports) {
        RunSupports(job, pMonitor);
        return;
    }
    const long long T = job.vItems.empty() ? 0 : job.vItems.back().nNextOffset;
    const int nFactor = job.eKind == PrintJob::Repair ? 4 : 5;
    if (pMonitor != nullptr) {
        pMonitor->SetStepCount(Position(nFactor * T));
    }
    const std::string sMaterial;
    for (PrintJob::Item& item : job.vItems) {
        if (pMonitor != nullptr && pMonitor->IsCancelled()) {
            job.bCancelled = true;
            return;
        }
        if (!item.bSend) {
            continue;
        }
        const long long a = item.nOffset, b = item.nNextOffset;
        if (job.eKind == PrintJob::Repair) {
            Report(pMonitor, Position(4 * a));
            const bool bSent = Send(item);
            Report(pMonitor, Position(3 * a + b));
            if (bSent && Bwx::RepairAll() == Bwx::API_OK) {
                Report(pMonitor, Position(a + 3 * b));
                item.pResult = ReadBack(job.fScale);
            }
            item.bFailed = item.pResult == nullptr;
            continue;
        }
        Report(pMonitor, Position(5 * a));
        bool bOK = true;
        if (!job.bBackEndRepairs || (!job.bHollow && !job.bThicken)) {
            bOK = Step(item, job.fScale, [] { return Bwx::RepairAll(); });
        }
        // Wall and amount in millimetres, as the back end measures.
        if (bOK && job.bHollow) {
            const double dWall = double(job.fHollowValue) * double(job.fWallScale) + 1e-12;
            bOK = Step(item, job.fScale, [dWall] { return Bwx::Hollow(dWall); });
        }
        if (bOK && job.bThicken) {
            const double dAmount = double(job.fThickenValue) * double(job.fWallScale) + 1e-12;
            bOK = Step(item, job.fScale, [dAmount] { return Bwx::Thicken(dAmount); });
        }
        Report(pMonitor, Position(a + 3 * b));
        item.bFailed = !bOK;
    }
    if (pMonitor != nullptr) {
        pMonitor->SetCurrentStep(Position(nFactor * T));
        // A cancel during the last object's work counts too.
        job.bCancelled = pMonitor->IsCancelled();
    }
}

}  // namespace prx
