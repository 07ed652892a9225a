#include "qtui/files/FileReadWriteProgressMonitor.h"

#include "mesh/io/MeshIO.h"
#include "sys/AbstractUI.h"

namespace fc {

namespace {

// The C numeric locale on the calling thread for the guard's lifetime.
class CNumericLocale
{
public:
    CNumericLocale() : m_sPrevious(xgm::AbstractUI::SetNumericLocale("C")) {}
    ~CNumericLocale() { xgm::AbstractUI::RestoreNumericLocale(m_sPrevious); }

private:
    std::string m_sPrevious;
};

}  // namespace

FileReadWriteProgressMonitor::FileReadWriteProgressMonitor(bool bDeleteOnClose, xgm::MeshIO* pTarget, bool bRead,
                                                           QWidget* pParent)
    : QThreadedProgressMonitor(bDeleteOnClose, false, 0, pParent), m_pTarget(pTarget), m_bRead(bRead)
{
}

std::any FileReadWriteProgressMonitor::Compute()
{
    // The locale is per thread: the worker switches its own.
    CNumericLocale locale;
    return m_bRead ? m_pTarget->Read() : m_pTarget->Write();
}

}  // namespace fc
