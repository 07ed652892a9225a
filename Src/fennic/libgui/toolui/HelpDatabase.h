#pragma once
// The texts the user interface shows about each tool, by tool type id: a
// title, a one-line short description and an HTML help page.
//
// Each scene UI context owns one database. Start-up fills it from one XML
// information file and one HTML file per tool (AddToolHelp); the tool status
// panel reads the texts of the active tool. A lookup never fails: an id
// without an entry gets the placeholder texts, and readers recognise such a
// tool by the title "ToolTitle". UI thread only.
//
// The information file is an XML document, normally
//   <ToolHelp><Title>..</Title><ShortDescription>..</ShortDescription></ToolHelp>
// of which the first "Title" and the first "ShortDescription" element anywhere
// in the document count. Neither its DTD nor any external entity is read.

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>

namespace fc {

class HelpDatabase : public std::enable_shared_from_this<HelpDatabase>
{
public:
    struct ToolHelpEntry
    {
        QString sTitle;
        QString sShortDescription;
        QString sHelpText;
    };

    /// Empty, with the placeholders "ToolTitle", "Short Tool Description" and
    /// "Tool Help Text".
    HelpDatabase();
    virtual ~HelpDatabase();
    HelpDatabase(const HelpDatabase&) = delete;
    HelpDatabase& operator=(const HelpDatabase&) = delete;

    /// Stores the texts of the tool from its information file and its HTML
    /// page (decoded as UTF-8), replacing an earlier entry of the id. False,
    /// changing nothing, when either file is not a readable regular file or the
    /// information file is not well-formed XML (checked before the page is read).
    /// A missing "Title" or "ShortDescription" gives that field's placeholder.
    virtual bool AddToolHelp(int nToolType, const QString& sXMLPath, const QString& sHTMLPath);

    /// The entry's text, or the placeholder when the id has no entry. The
    /// reference lasts until the entry is replaced or the database destroyed.
    virtual const QString& GetToolTitle(unsigned int nToolType) const;
    virtual const QString& GetShortDescription(unsigned int nToolType) const;
    virtual const QString& GetHelpText(unsigned int nToolType) const;

    /// Reads an information file's contents: false when it is not well-formed
    /// XML; otherwise the text of the first "Title" and "ShortDescription"
    /// elements, each left empty (and its flag false) when there is none.
    static bool ParseToolInfo(const QByteArray& xml, QString& sTitle, bool& bHasTitle, QString& sShortDescription,
                              bool& bHasShortDescription);

private:
    const ToolHelpEntry* Find(unsigned int nToolType) const;

    std::map<unsigned int, ToolHelpEntry> m_Entries;
    QString m_sDefaultTitle;
    QString m_sDefaultShortDescription;
    QString m_sDefaultHelpText;
};

}  // namespace fc
