/*
 * Turns a printer record into a small XML file and back. Read walks the document as a stream and
 * changes a field when its element turns up, handing the nested "parameters" and "build_volume"
 * elements to helpers that consume exactly their own element. Fields whose elements are absent
 * keep what the caller's record held. Write builds the whole document in memory first and then
 * passes the bytes on in one go. Element names and the words for unit and origin have to agree
 * between the two directions.
 */
#include "prx/model/PrinterXmlFile.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "prx/model/PrinterParameters.h"
#include "sys/WholeFileWrite.h"

namespace {

// 'g' drops trailing zeros and rounds: 100.0 becomes "100" and 123.45678 becomes "123.457", so a
// size can come back slightly changed after a save.
QString XmlNumber(double d) { return QString::number(d, 'g', 6); }

// Text that isn't a number gives 0, not the field's default: a depth of "abc" replaces 100 with 0.
double ToNumber(const QString& s)
{
    bool bOk = false;
    const double d = s.trimmed().toDouble(&bOk);
    return bOk ? d : 0.0;
}

// readNextStartElement answers false at the end tag of build_volume, which ends the loop there.
// That works because each branch consumes its child completely, through readElementText or
// skipCurrentElement; a branch that didn't would lose the reader's place in the nesting.
void ReadBuildVolume(QXmlStreamReader& reader, PrinterParameters& params)
{
    while (reader.readNextStartElement()) {
        const QStringRef name = reader.name();
        if (name == QLatin1String("depth")) {
            params.m_dDepth = ToNumber(reader.readElementText());
        } else if (name == QLatin1String("width")) {
            params.m_dWidth = ToNumber(reader.readElementText());
        } else if (name == QLatin1String("height")) {
            params.m_dHeight = ToNumber(reader.readElementText());
        } else {
            reader.skipCurrentElement();
        }
    }
}

void ReadParameters(QXmlStreamReader& reader, PrinterParameters& params)
{
    while (reader.readNextStartElement()) {
        const QStringRef name = reader.name();
        if (name == QLatin1String("unit")) {
            const QString sUnit = reader.readElementText();
            // An unknown or empty unit falls back to 0, millimetres. The unit affects display
            // alone: the sizes beside it are not converted.
            params.m_nUnits = sUnit == QLatin1String("cm") ? 1 : sUnit == QLatin1String("inch") ? 2 : 0;
        } else if (name == QLatin1String("build_volume")) {
            ReadBuildVolume(reader, params);
        } else if (name == QLatin1String("thinness_threshold")) {
            params.m_dThinnessThreshold = ToNumber(reader.readElementText());
        } else {
            reader.skipCurrentElement();
        }
    }
}

}  // namespace

void PrinterXmlFile::Read(const QString& sPath, PrinterParameters& params, QString& sId)
{
    // Set before the file is opened, so even a failed read leaves the record marked as a user
    // printer. Callers tell success by the id.
    params.m_bUserPrinter = true;
    sId.clear();
    QFile file(sPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    QXmlStreamReader reader(&file);
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        const QStringRef name = reader.name();
        if (name == QLatin1String("printer")) {
            const QXmlStreamAttributes attributes = reader.attributes();
            // A file without a version attribute is read like "1.0". Another version stops the
            // loop at the root element, before the guid, so the id stays empty.
            if (attributes.hasAttribute(QLatin1String("version")) &&
                attributes.value(QLatin1String("version")) != QLatin1String("1.0")) {
                break;
            }
        } else if (name == QLatin1String("guid")) {
            sId = reader.readElementText();
        } else if (name == QLatin1String("company")) {
            params.m_sCompany = reader.readElementText();
        } else if (name == QLatin1String("name")) {
            params.m_sName = reader.readElementText();
        } else if (name == QLatin1String("technology")) {
            params.m_sTechnology = reader.readElementText();
        } else if (name == QLatin1String("origin")) {
            // Any text but "bottomcenter", an empty one included, means the corner (1).
            params.m_nOrigin = reader.readElementText() == QLatin1String("bottomcenter") ? 0 : 1;
        } else if (name == QLatin1String("parameters")) {
            ReadParameters(reader, params);
        } else if (name == QLatin1String("editable")) {
            params.m_bEditable = reader.readElementText() == QLatin1String("true");
        }
    }
}

bool PrinterXmlFile::Write(const QString& sPath, const QString& sId, const PrinterParameters& params)
{
    // Collected in memory so that an XML error is known before the file on disk is touched.
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setCodec("UTF-8");
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("printer"));
    writer.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    writer.writeTextElement(QStringLiteral("guid"), sId);
    writer.writeTextElement(QStringLiteral("company"), params.m_sCompany);
    writer.writeTextElement(QStringLiteral("name"), params.m_sName);
    writer.writeTextElement(QStringLiteral("technology"), params.m_sTechnology);
    writer.writeTextElement(QStringLiteral("origin"),
                            params.m_nOrigin != 0 ? QStringLiteral("bottomcorner") : QStringLiteral("bottomcenter"));
    writer.writeStartElement(QStringLiteral("parameters"));
    static const char* const s_Units[] = {"mm", "cm", "inch"};
    // A unit outside 0 to 2 would index past s_Units; its element is left out instead, and a fresh
    // record then reads back as millimetres.
    if (params.m_nUnits >= 0 && params.m_nUnits <= 2) {
        writer.writeTextElement(QStringLiteral("unit"), QLatin1String(s_Units[params.m_nUnits]));
    }
    writer.writeStartElement(QStringLiteral("build_volume"));
    writer.writeTextElement(QStringLiteral("depth"), XmlNumber(params.m_dDepth));
    writer.writeTextElement(QStringLiteral("height"), XmlNumber(params.m_dHeight));
    writer.writeTextElement(QStringLiteral("width"), XmlNumber(params.m_dWidth));
    writer.writeEndElement();
    writer.writeTextElement(QStringLiteral("thinness_threshold"), XmlNumber(params.m_dThinnessThreshold));
    writer.writeEndElement();
    // Written as "true" whatever m_bEditable holds, so a printer saved here reads back as
    // editable.
    writer.writeTextElement(QStringLiteral("editable"), QStringLiteral("true"));
    writer.writeEndElement();
    writer.writeEndDocument();
    // The earlier file stays whole unless every byte of the new one is on the
    // disk.
    return !writer.hasError() && fc::WriteWholeFile(sPath, bytes);
}
