/*
 * Copies printer records field by field, because a QObject cannot itself be copied.
 */
#include "prx/model/PrinterParameters.h"

// The copy starts without a parent and takes its data through the assignment, so a new data member
// needs adding only there.
PrinterParameters::PrinterParameters(const PrinterParameters& other) : QObject(nullptr)
{
    *this = other;
}

PrinterParameters& PrinterParameters::operator=(const PrinterParameters& other)
{
    m_sCompany = other.m_sCompany;
    m_sName = other.m_sName;
    m_sTechnology = other.m_sTechnology;
    m_nOrigin = other.m_nOrigin;
    m_nUnits = other.m_nUnits;
    m_dDepth = other.m_dDepth;
    m_dWidth = other.m_dWidth;
    m_dHeight = other.m_dHeight;
    m_dThinnessThreshold = other.m_dThinnessThreshold;
    m_bUserPrinter = other.m_bUserPrinter;
    m_bEditable = other.m_bEditable;
    return *this;
}
