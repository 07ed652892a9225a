#pragma once
// The progress window of the inspector's repair-all: its slow function runs
// the tool's repair passes on the worker thread, reporting to this window.
// The caller opens the repair on the UI thread before Run
// (InspectorTool::BeginRepairAll) and records it there afterwards
// (InspectorTool::EndRepairAll), which takes the repairs back when the
// window's Cancel was pressed.

#include <memory>

#include "qtui/dialogs/QThreadedProgressMonitor.h"

namespace fc {

class InspectorTool;

class InspectorProgressMonitor : public QThreadedProgressMonitor
{
    Q_OBJECT
public:
    /// With a Cancel button; the window shows after the usual delay.
    InspectorProgressMonitor(bool bDeleteOnClose, std::shared_ptr<InspectorTool> pTool, QWidget* pParent);

    /// The tool's repair passes; true.
    std::any Compute() override;

private:
    std::shared_ptr<InspectorTool> m_pTool;
};

}  // namespace fc
