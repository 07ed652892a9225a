/*
 * Loads help texts from files into a map keyed by tool type and serves them with placeholders as
 * fallback. AddToolHelp reads the information file, has ParseToolInfo extract two texts in one
 * pass over the XML, then reads the page, and touches the map only after all three steps
 * succeeded. The getters share Find and return references, either into the map or to the default
 * members, so no lookup creates an entry.
 */
#include "libgui/toolui/HelpDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace fc {

namespace {

// The whole file, when the path names a readable regular file (a pipe or a
// device would block or never end).
bool ReadWholeFile(const QString& sPath, QByteArray& contents)
{
    if (!QFileInfo(sPath).isFile()) {
        return false;
    }
    QFile file(sPath);
    // Text mode turns "\r\n" line ends into "\n" while reading.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return false;
    }
    contents = file.readAll();
    // readAll has no error return and may deliver only part of the data, so the file's error state
    // decides.
    return file.error() == QFileDevice::NoError;
}

// Collects the text of the first element of one name, nested elements' text
// included, while the reader walks the document.
class FirstElementText
{
public:
    explicit FirstElementText(QLatin1String name) : m_Name(name) {}

    void OnStart(const QStringRef& name, int nDepth)
    {
        // The found flag is never cleared, so a later element of the same name is ignored. One
        // nested inside the first doesn't restart the collection; its text simply joins the outer
        // text.
        if (!m_bFound && name == m_Name) {
            m_bFound = true;
            m_nDepth = nDepth;
        }
    }
    void OnEnd(int nDepth)
    {
        // Only the end tag at the recorded depth stops the collection; end tags of nested elements
        // lie deeper. The idle value -1 can't match, since depths at an end tag start at 1.
        if (nDepth == m_nDepth) {
            m_nDepth = -1;
        }
    }
    void OnText(const QStringRef& text)
    {
        if (m_nDepth >= 0) {
            m_sText += text;
        }
    }

    bool Found() const { return m_bFound; }
    const QString& Text() const { return m_sText; }

private:
    QLatin1String m_Name;
    bool m_bFound = false;
    // Depth of the element being collected, or -1 while none is open.
    int m_nDepth = -1;
    QString m_sText;
};

}  // namespace

HelpDatabase::HelpDatabase()
    : m_sDefaultTitle(QStringLiteral("ToolTitle")),
      m_sDefaultShortDescription(QStringLiteral("Short Tool Description")),
      m_sDefaultHelpText(QStringLiteral("Tool Help Text"))
{
}

HelpDatabase::~HelpDatabase() = default;

bool HelpDatabase::ParseToolInfo(const QByteArray& xml, QString& sTitle, bool& bHasTitle, QString& sShortDescription,
                                 bool& bHasShortDescription)
{
    FirstElementText title(QLatin1String("Title"));
    FirstElementText description(QLatin1String("ShortDescription"));
    // The reader fetches no external DTD or entity (no resolver is set: a
    // reference to one stays unresolved) and bounds internal entity expansion.
    QXmlStreamReader reader(xml);
    // Depth counts open elements, the current one included. In
    // <ToolHelp><Title>A<b>B</b></Title></ToolHelp>, Title opens at 2 and b at 3; the end of b
    // leaves the collection open, the end of Title closes it, and the title is "AB".
    int nDepth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            ++nDepth;
            title.OnStart(reader.name(), nDepth);
            description.OnStart(reader.name(), nDepth);
            break;
        case QXmlStreamReader::EndElement:
            title.OnEnd(nDepth);
            description.OnEnd(nDepth);
            // Lowered only after both collectors have seen the end tag, so that start and end of
            // one element report the same depth.
            --nDepth;
            break;
        case QXmlStreamReader::Characters:
            title.OnText(reader.text());
            description.OnText(reader.text());
            break;
        default:
            break;
        }
    }
    // An error also ends the loop, so it must be told apart from a normal end here. Empty input
    // and a truncated document count as errors, and the outputs are then left untouched.
    if (reader.hasError()) {
        return false;
    }
    sTitle = title.Text();
    bHasTitle = title.Found();
    sShortDescription = description.Text();
    bHasShortDescription = description.Found();
    return true;
}

bool HelpDatabase::AddToolHelp(int nToolType, const QString& sXMLPath, const QString& sHTMLPath)
{
    QByteArray xml;
    if (!ReadWholeFile(sXMLPath, xml)) {
        return false;
    }
    QString sTitle;
    QString sShortDescription;
    bool bHasTitle = false;
    bool bHasShortDescription = false;
    if (!ParseToolInfo(xml, sTitle, bHasTitle, sShortDescription, bHasShortDescription)) {
        return false;
    }
    QByteArray html;
    if (!ReadWholeFile(sHTMLPath, html)) {
        return false;
    }
    // The index operator creates the entry if needed, hence its place after the last failure exit.
    // A negative id wraps, for instance -1 to 4294967295, and is found again under that unsigned
    // value.
    ToolHelpEntry& entry = m_Entries[static_cast<unsigned int>(nToolType)];
    // The flag decides, not the text: an element that is present but empty gives an empty title
    // rather than the placeholder.
    entry.sTitle = bHasTitle ? sTitle : m_sDefaultTitle;
    entry.sShortDescription = bHasShortDescription ? sShortDescription : m_sDefaultShortDescription;
    entry.sHelpText = QString::fromUtf8(html);
    return true;
}

const HelpDatabase::ToolHelpEntry* HelpDatabase::Find(unsigned int nToolType) const
{
    const auto itr = m_Entries.find(nToolType);
    // Map nodes don't move when other entries are added, so the pointer stays good across later
    // insertions.
    return itr != m_Entries.end() ? &itr->second : nullptr;
}

const QString& HelpDatabase::GetToolTitle(unsigned int nToolType) const
{
    const ToolHelpEntry* pEntry = Find(nToolType);
    return pEntry != nullptr ? pEntry->sTitle : m_sDefaultTitle;
}

const QString& HelpDatabase::GetShortDescription(unsigned int nToolType) const
{
    const ToolHelpEntry* pEntry = Find(nToolType);
    return pEntry != nullptr ? pEntry->sShortDescription : m_sDefaultShortDescription;
}

const QString& HelpDatabase::GetHelpText(unsigned int nToolType) const
{
    const ToolHelpEntry* pEntry = Find(nToolType);
    return pEntry != nullptr ? pEntry->sHelpText : m_sDefaultHelpText;
}

}  // namespace fc
