#pragma once
// The progress window of Generate Support and of Convert to Solid: its slow
// function grows the overhang tool's supports, or meshes them into a solid,
// on the worker thread, reporting to this window. The caller opens the job
// on the UI thread before Run (OverhangTool::BeginGenerateSupports or
// BeginConvertToSolid) and ends it there afterwards (EndGenerateSupports with
// GetLift, or EndConvertToSolid), which changes nothing when the window's
// Cancel was pressed.

#include <memory>

#include "qtui/dialogs/QThreadedProgressMonitor.h"

namespace fc {

class OverhangTool;

class OverhangsProgressMonitor : public QThreadedProgressMonitor
{
    Q_OBJECT
public:
    enum Job
    {
        GenerateSupports,
        ConvertToSolid
    };

    /// Generate Support, with a Cancel button; the window shows after the
    /// usual delay. bLift: the object is to stand on the ground once its
    /// supports are recorded.
    OverhangsProgressMonitor(bool bDeleteOnClose, std::shared_ptr<OverhangTool> pTool, bool bLift,
                             QWidget* pParent);
    /// The same for the given job (no lift).
    OverhangsProgressMonitor(bool bDeleteOnClose, std::shared_ptr<OverhangTool> pTool, Job eJob, QWidget* pParent);

    bool GetLift() const { return m_bLift; }

    Job GetJob() const { return m_eJob; }

    /// The overhang search and the support meshes, or the solid; true.
    std::any Compute() override;

private:
    std::shared_ptr<OverhangTool> m_pTool;
    Job m_eJob = GenerateSupports;
    bool m_bLift;
};

}  // namespace fc
