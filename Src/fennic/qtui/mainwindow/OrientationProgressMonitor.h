#pragma once
// The progress window of Optimize Orientation: its slow function searches,
// on the worker thread, the directions in which the overhang tool's object
// needs the least support ("Sampling Directions...", then "Analyzing...").
// The caller turns the object onto the best one on the UI thread afterwards
// (OverhangTool::ApplyBestOrientation); a cancelled search keeps nothing.

#include <memory>

#include "qtui/dialogs/QThreadedProgressMonitor.h"

namespace fc {

class OverhangTool;

class OrientationProgressMonitor : public QThreadedProgressMonitor
{
    Q_OBJECT
public:
    /// With a Cancel button; the window shows after the usual delay.
    OrientationProgressMonitor(bool bDeleteOnClose, std::shared_ptr<OverhangTool> pTool, QWidget* pParent);

    /// The tool's search of directions; true.
    std::any Compute() override;

private:
    std::shared_ptr<OverhangTool> m_pTool;
};

}  // namespace fc
