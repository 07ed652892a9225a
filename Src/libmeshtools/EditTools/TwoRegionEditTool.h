#pragma once
// The twin tools that build new surface between two selected regions of one
// mesh object, Bridge and Tube Handle: one two-region operator each
// (xgm::BoundaryBridge, xgm::RegionHandle) with the parameters "smooth",
// "refine" and "flip" in one group. Every initialisation reads refine 0.5
// and flip false back from the operator's reset and sets smooth to 0;
// setters are ignored while the tool is inactive and for the current value.
// "refine" is kept as given while the operator clamps it to [0, 1]; "smooth"
// is kept and reported but reaches no operator setting. The face selection
// comes back with the new triangles.

#include <memory>
#include <set>
#include <string>

#include "EditTools/RegionOperatorEditTool.h"
#include "base/Signal.h"

namespace xgm {
class TwoRegionMeshEdit;
}

namespace fc {

class TwoRegionEditTool : public RegionOperatorEditTool
{
public:
    typedef xgm::Signal<> ChangedSignal;
    /// The keys of the parameters, in the group of the tool.
    static constexpr const char* kSmooth = "smooth";
    static constexpr const char* kRefine = "refine";
    static constexpr const char* kFlip = "flip";

    /// pGroup: "IBridge" or "IHandle"; bIntegerFlip: "flip" is an integer
    /// parameter (1 for true, any non-zero value sets it) rather than a flag.
    TwoRegionEditTool(std::unique_ptr<xgm::TwoRegionMeshEdit> pOperator, const char* pGroup, bool bIntegerFlip);
    ~TwoRegionEditTool() override;

    void GetResultTriangles(std::set<int>& sResult) override;
    bool InitializeEdit() override;

    bool GetFlip() const { return m_bFlip; }
    void SetFlip(bool bFlip);
    float GetRefine() const { return m_fRefine; }
    void SetRefine(float fRefine);
    float GetSmooth() const { return m_fSmooth; }
    void SetSmooth(float fSmooth);
    void NotifyPotentialStateCheckpoint();
    /// Nothing: the settings are reset at every initialisation.
    void ResetToDefaults() {}

    ChangedSignal& GetChangedSignal() { return m_ChangedSignal; }
    xgm::TwoRegionMeshEdit* GetTwoRegionOperator() const { return m_pOperator.get(); }

protected:
    xgm::MultiComponentMeshEdit* EditOperator() const override;
    /// Whether a "smooth" change notifies the panel (the bridge does, the
    /// handle does not).
    virtual bool SmoothNotifies() const = 0;

private:
    void NotifyParametersChanged();

    ChangedSignal m_ChangedSignal;
    std::unique_ptr<xgm::TwoRegionMeshEdit> m_pOperator;
    const char* m_pGroup;
    bool m_bFlip = false;
    float m_fRefine = 0.5f;
    float m_fSmooth = 0.0f;
};

}  // namespace fc
