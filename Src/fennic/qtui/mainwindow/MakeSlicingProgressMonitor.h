#pragma once
// The progress window of the slice maker's final slicing: its slow function
// slices and closes the slices on the worker thread, reporting to this
// window. No Cancel button; the window shows at once. The caller takes the
// request on the UI thread before Run (MakeTool::BeginSlices) and makes the
// objects there afterwards (MakeTool::EndSlices).

#include <memory>

#include "qtui/dialogs/QThreadedProgressMonitor.h"

namespace fc {

class MakeTool;

class MakeSlicingProgressMonitor : public QThreadedProgressMonitor
{
    Q_OBJECT
public:
    MakeSlicingProgressMonitor(bool bDeleteOnClose, std::shared_ptr<MakeTool> pTool, QWidget* pParent);

    /// The tool's slicing; true.
    std::any Compute() override;

private:
    std::shared_ptr<MakeTool> m_pTool;
};

}  // namespace fc
