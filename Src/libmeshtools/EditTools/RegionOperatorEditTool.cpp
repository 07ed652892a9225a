/*
 * Answers the edit framework's questions about preview, edit region, validation and cancellation
 * by handing the operator from EditOperator() to the matching Operator... helper. Nothing is
 * cached here, so every call asks the subclass again and sees the operator's current state.
 */
#include "EditTools/RegionOperatorEditTool.h"

namespace fc {

RegionOperatorEditTool::RegionOperatorEditTool() = default;

RegionOperatorEditTool::~RegionOperatorEditTool() = default;

void RegionOperatorEditTool::GetPreviewRegions(std::vector<PreviewRegion>& vRegions)
{
    OperatorPreviewRegions(EditOperator(), vRegions);
}

int RegionOperatorEditTool::GetPreviewVersion() { return OperatorPreviewVersion(EditOperator()); }

bool RegionOperatorEditTool::HasEditOperator() { return EditOperator() != nullptr; }

const xgm::BitSet* RegionOperatorEditTool::GetEditROITriangles() { return OperatorROITriangles(EditOperator()); }

void RegionOperatorEditTool::GetEditROIBounds(xgm::AxisBoxSet& bounds) { OperatorROIBounds(EditOperator(), bounds); }

int RegionOperatorEditTool::GetEditAcceptAction() { return ToolActionApply; }

// Dereferences the operator with no null test, so a subclass must have its operator in place
// before an apply can run.
bool RegionOperatorEditTool::ApplyEdit() { return ApplyOperatorEdit(*EditOperator(), SourceName()); }

void RegionOperatorEditTool::CommitParameterChanges(bool bPushGuard) { CommitWithGuard(bPushGuard); }

bool RegionOperatorEditTool::ValidateEdit() { return ValidateOperator(EditOperator()); }

bool RegionOperatorEditTool::IsEditCancelled() { return OperatorCancelled(EditOperator()); }

}  // namespace fc
