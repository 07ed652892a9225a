#pragma once
// The printers list file "fennic.printers.db": the active printer's name,
// the selected material per printer and the printers' enabled flags, as a
// Qt 4.8 data stream (big-endian; a QString, then a QMap<QString, QString>
// and a QMap<QString, bool>, no magic number).

#include <QMap>
#include <QString>

class PrintersListFile
{
public:
    struct Contents
    {
        QString sActivePrinter;
        QMap<QString, QString> mapSelectedMaterial;
        QMap<QString, bool> mapPrinterEnabled;
    };

    /// "Halvard/fennic.printers.db" in the user's application-data folder.
    static QString GetPath();
    /// Where reading looks: GetPath when that file exists, else
    /// "fennic.printers.db" directly in the application-data folder.
    static QString GetReadPath();

    /// Reads the file, which stays where it is. False when it cannot be
    /// opened; a damaged map is read as empty, the items before it kept.
    static bool Read(const QString& sPath, Contents& contents);
    /// Writes the file whole or not at all, making its folder when missing;
    /// false (the earlier file kept) when that fails.
    static bool Write(const QString& sPath, const Contents& contents);
};
