#pragma once
// The progress window of the thickness analysis's repair-all: its slow
// function runs the analysis's repair rounds on the worker thread, reporting
// to this window. The caller opens the repair on the UI thread before Run
// (ThicknessAnalysisTool::BeginRepairAll) and records it there afterwards
// (ThicknessAnalysisTool::EndRepairAll), which takes the repairs back when
// the window's Cancel was pressed.

#include <memory>

#include "qtui/dialogs/QThreadedProgressMonitor.h"

namespace fc {

class ThicknessAnalysisTool;

class ThicknessProgressMonitor : public QThreadedProgressMonitor
{
    Q_OBJECT
public:
    /// With a Cancel button; the window shows after the usual delay.
    ThicknessProgressMonitor(bool bDeleteOnClose, std::shared_ptr<ThicknessAnalysisTool> pTool, QWidget* pParent);

    /// The analysis's repair rounds; true.
    std::any Compute() override;

private:
    std::shared_ptr<ThicknessAnalysisTool> m_pTool;
};

}  // namespace fc
