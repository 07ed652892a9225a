#pragma once
// The progress window of a mesh file read or write: its slow function runs the
// reader's Read or the writer's Write on the worker thread, in the C numeric
// locale, and answers that call's success flag. The caller installs the
// monitor as the target's progress sink before Run and does not touch the
// target until Run has returned.

#include "qtui/dialogs/QThreadedProgressMonitor.h"

namespace xgm {
class MeshIO;
}

namespace fc {

class FileReadWriteProgressMonitor : public QThreadedProgressMonitor
{
    Q_OBJECT
public:
    /// pTarget is not owned. No Cancel button; the window shows at once.
    FileReadWriteProgressMonitor(bool bDeleteOnClose, xgm::MeshIO* pTarget, bool bRead, QWidget* pParent);

    /// The target's Read (bRead) or Write, as a bool.
    std::any Compute() override;

private:
    xgm::MeshIO* m_pTarget;
    bool m_bRead;
};

}  // namespace fc
