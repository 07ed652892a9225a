#pragma once
// The process-wide printer database, so far only as much of it as the
// commands of print preparation ask: which printer is the active one. Until
// the printer list is read from the printer files the active printer is
// empty unless set. One instance per process, made by InitializeInstance.
// UI thread only.

#include <QString>

class PrintersData
{
public:
    /// Makes the single instance when there is none; later calls do nothing.
    static void InitializeInstance();
    /// The instance, made first when there is none.
    static PrintersData* Instance();

    /// A copy of the active printer's identifier (empty when none).
    QString GetActivePrinterName() const { return m_sActivePrinter; }
    void SetActivePrinter(const QString& sName) { m_sActivePrinter = sName; }

private:
    PrintersData() = default;

    QString m_sActivePrinter;
};
