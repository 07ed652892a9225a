#pragma once
// The progress window of Generate Support: its slow function grows the
// overhang tool's supports on the worker thread, reporting to this window.
// The caller opens the edit on the UI thread before Run
// (OverhangTool::BeginGenerateSupports) and records it there afterwards
// (OverhangTool::EndGenerateSupports with GetLift), which takes the supports
// back when the window's Cancel was pressed.

#include <memory>

#include "qtui/dialogs/QThreadedProgressMonitor.h"

namespace fc {

class OverhangTool;

class OverhangsProgressMonitor : public QThreadedProgressMonitor
{
    Q_OBJECT
public:
    /// With a Cancel button; the window shows after the usual delay. bLift:
    /// the object is to stand on the ground once its supports are recorded.
    OverhangsProgressMonitor(bool bDeleteOnClose, std::shared_ptr<OverhangTool> pTool, bool bLift,
                             QWidget* pParent);

    bool GetLift() const { return m_bLift; }

    /// The overhang search and the support meshes; true.
    std::any Compute() override;

private:
    std::shared_ptr<OverhangTool> m_pTool;
    bool m_bLift;
};

}  // namespace fc
