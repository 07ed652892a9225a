#pragma once
// The region-operator edit tool that owns its operator and keeps its own
// copies of the operator's parameters (reduce, remesh, attract to target):
// over what RegionOperatorEditTool forwards, the result triangles are the
// operator's output; the parameter setters run through ChangeParameter;
// starting the edit and resetting to the defaults read the operator's values
// back and tell the panels. A subclass says how its copies are read back and
// announced.

#include <memory>
#include <set>

#include "EditTools/RegionOperatorEditTool.h"

namespace xgm {
class MultiComponentMeshEdit;
}

namespace fc {

class RegionOperatorTool : public RegionOperatorEditTool
{
public:
    ~RegionOperatorTool() override;

    /// The operator's output triangles.
    void GetResultTriangles(std::set<int>& sResult) override;

protected:
    /// pSource names the tool in the reports of a failed apply.
    RegionOperatorTool(std::unique_ptr<xgm::MultiComponentMeshEdit> pOperator, const char* pSource);

    xgm::MultiComponentMeshEdit* EditOperator() const override { return m_pOperator.get(); }
    const char* SourceName() const override { return m_pSource; }

    /// The operator's parameters to its defaults, read back into the tool's copies.
    virtual void ResetOperatorParameters() = 0;
    /// The tool's parameter group changed: its signal, panels and listeners.
    virtual void NotifyParametersChanged() = 0;

    /// The end of InitializeEdit once the operator is bound: the defaults read
    /// back, a fresh snapshot of the values (outside undo and redo), the
    /// panels told; bBound is the answer.
    bool StartEditParameters(bool bBound);
    /// The reset handler of the tool's parameter group, as one undo step.
    void ResetParametersToDefaults();
    /// A setter's steps: nothing while inactive or when the value is the
    /// current one (floats compare equal only when ordered and equal, so NaN
    /// is always a change); otherwise a parameter edit, store, notification.
    template <class T, class Store>
    void ChangeParameter(const T& current, const T& value, Store store)
    {
        if (!IsActive() || current == value) {
            return;
        }
        BeginParameterEdit();
        store();
        NotifyParametersChanged();
    }

private:
    std::unique_ptr<xgm::MultiComponentMeshEdit> m_pOperator;
    const char* m_pSource;
};

}  // namespace fc
