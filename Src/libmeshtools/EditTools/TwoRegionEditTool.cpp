/*
 * Ties three panel values to one two-region mesh operator. The constructor registers each value as
 * a getter and setter pair, so an edit through the parameter set takes the same path as a direct
 * call. A setter hands its field, the new value and an action to ToolShell; for flip and refine
 * the action updates the operator and then raises the changed signal. InitializeEdit has to bind
 * the operator first, after which it refills the fields and starts a new snapshot.
 */
#include "EditTools/TwoRegionEditTool.h"

#include "Core/ToolParameterSet.h"
#include "Core/ToolShell.h"
#include "Operators/TwoRegionMeshEdit.h"

namespace fc {

// pGroup is kept as a bare pointer, so its text has to outlive the tool, as a string literal does.
TwoRegionEditTool::TwoRegionEditTool(std::unique_ptr<xgm::TwoRegionMeshEdit> pOperator, const char* pGroup,
                                     bool bIntegerFlip)
    : m_pOperator(std::move(pOperator)), m_pGroup(pGroup)
{
    ToolParameterSet& set = *GetParameterSet();
    set.AddFloatParameter(ToolFloatParameter(
        TwoRegionEditTool::kSmooth, [this] { return GetSmooth(); }, [this](float f) { SetSmooth(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        TwoRegionEditTool::kRefine, [this] { return GetRefine(); }, [this](float f) { SetRefine(f); }));
    if (bIntegerFlip) {
        // The integer form does not keep the number: setting 5 stores true, which reads back as 1.
        set.AddIntParameter(ToolIntParameter(
            TwoRegionEditTool::kFlip, [this] { return GetFlip() ? 1 : 0; }, [this](int n) { SetFlip(n != 0); }));
    } else {
        set.AddBooleanParameter(ToolBooleanParameter(
            TwoRegionEditTool::kFlip, [this] { return GetFlip(); }, [this](bool b) { SetFlip(b); }));
    }
    ToolShell::AddGroup(*this, m_pGroup, [this] { NotifyPotentialStateCheckpoint(); }, [this] { ResetToDefaults(); });
}

TwoRegionEditTool::~TwoRegionEditTool() = default;

xgm::MultiComponentMeshEdit* TwoRegionEditTool::EditOperator() const { return m_pOperator.get(); }

void TwoRegionEditTool::GetResultTriangles(std::set<int>& sResult)
{
    OperatorResultTriangles(m_pOperator.get(), sResult);
}

bool TwoRegionEditTool::InitializeEdit()
{
    // When binding fails, the fields keep their earlier values and no snapshot is begun.
    if (!BindOperator(*m_pOperator, true, false)) {
        ReportFatalError(EditFailedErrorCode);
        return false;
    }
    m_pOperator->ResetParameters();
    m_bFlip = m_pOperator->GetFlip();
    m_fRefine = m_pOperator->GetRefine();
    m_fSmooth = 0.0f;
    ToolShell::BeginActivationSnapshot(*this);
    NotifyParametersChanged();
    return true;
}

void TwoRegionEditTool::SetFlip(bool bFlip)
{
    ToolShell::SetParameter(*this, m_bFlip, bFlip, [this, bFlip] {
        m_pOperator->SetFlip(bFlip);
        NotifyParametersChanged();
    });
}

void TwoRegionEditTool::SetRefine(float fRefine)
{
    ToolShell::SetParameter(*this, m_fRefine, fRefine, [this, fRefine] {
        m_pOperator->SetRefine(fRefine);
        NotifyParametersChanged();
    });
}

void TwoRegionEditTool::SetSmooth(float fSmooth)
{
    // Unlike the other two setters, the action captures no value, because it only decides whether
    // to notify.
    ToolShell::SetParameter(*this, m_fSmooth, fSmooth, [this] {
        if (SmoothNotifies()) {
            NotifyParametersChanged();
        }
    });
}

void TwoRegionEditTool::NotifyPotentialStateCheckpoint() { ToolShell::OnStateCheckpoint(*this); }

void TwoRegionEditTool::NotifyParametersChanged()
{
    ToolShell::NotifyParametersChanged(*this, m_ChangedSignal, m_pGroup);
}

}  // namespace fc
