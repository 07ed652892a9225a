#pragma once
// A make-solid engine for tests that need the operator's computation to end
// one way: every Update fails, or every Update succeeds with a solid of no
// triangles. It takes no notice of its settings and measures no cells.

#include "Operators/MakeSolid.h"
#include "mesh/surface/GSurface.h"

namespace fc {
namespace test {

class FixedOutcomeSolidEngine : public xgm::MakeSolidEngine
{
public:
    /// bSucceeds: Update succeeds and hands out an empty solid; else it fails.
    explicit FixedOutcomeSolidEngine(bool bSucceeds) : m_bSucceeds(bSucceeds) {}

    void SetInput(xgm::GSurface*) override {}
    void SetCloseHoles(bool) override {}
    void SetSolidResolution(int) override {}
    void SetMeshResolution(int) override {}
    void SetMode(int) override {}
    void SetOffsetDistance(float) override {}
    void SetMinThickness(float) override {}
    void SetEdgeCollapseThreshold(float) override {}
    void SetProgressMonitor(xgm::ProgressMonitor*) override {}
    void SetJobManager(xgm::IParallelJobManager*) override {}
    xgm::IParallelJobManager* GetJobManager() const override { return nullptr; }
    bool Update() override { return m_bSucceeds; }
    xgm::GSurface* TakeResult() override { return m_bSucceeds ? new xgm::GSurface() : nullptr; }
    xgm::GSurface* GetWorkingSurface() const override { return nullptr; }
    float GetSolidCellSize(int) const override { return 0.0f; }
    float GetMeshCellSize(int, int) const override { return 0.0f; }

private:
    bool m_bSucceeds;
};

}  // namespace test
}  // namespace fc
