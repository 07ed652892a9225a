#pragma once
// The part that the two-region and boundary edit tools (join, weld, bridge,
// tube handle, smooth boundary, the scripted test edit) share: each drives
// one region operator it owns, forwards the preview and the edit region to
// it, validates it before accept, writes its change on Apply and ends with
// Accept (action 8). Parameter commits follow the group-handler pattern.

#include "EditTools/FaceSelectionEditTool.h"

namespace fc {

class RegionOperatorEditTool : public FaceSelectionEditTool
{
public:
    RegionOperatorEditTool();
    ~RegionOperatorEditTool() override;

    void GetPreviewRegions(std::vector<PreviewRegion>& vRegions) override;
    int GetPreviewVersion() override;
    bool HasEditOperator() override;
    const xgm::BitSet* GetEditROITriangles() override;
    void GetEditROIBounds(xgm::AxisBoxSet& bounds) override;
    /// ToolActionApply.
    int GetEditAcceptAction() override;
    bool ApplyEdit() override;
    void CommitParameterChanges(bool bPushGuard) override;

protected:
    /// The operator the tool owns (never null once constructed).
    virtual xgm::MultiComponentMeshEdit* EditOperator() const = 0;
    /// The source named in reports of a failed commit.
    virtual const char* SourceName() const = 0;
    bool ValidateEdit() override;
    bool IsEditCancelled() override;
};

}  // namespace fc
