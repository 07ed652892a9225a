#pragma once
// A user printer's "printer.xml": its id and parameters, UTF-8 XML. Sizes
// are millimetres, written with six significant digits in the C locale.

#include <QString>

class PrinterParameters;

class PrinterXmlFile
{
public:
    /// Reads the file into a record marked as a user printer. The id is empty
    /// when the file has none, names another version than "1.0" before its
    /// id, or cannot be opened; malformed XML ends the reading where it is,
    /// keeping what was read by then.
    static void Read(const QString& sPath, PrinterParameters& params, QString& sId);
    /// Writes the file whole or not at all (an earlier file stays when the
    /// write fails); false on failure.
    static bool Write(const QString& sPath, const QString& sId, const PrinterParameters& params);
};
