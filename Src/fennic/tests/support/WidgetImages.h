#pragma once
// The images the shown widgets name, checked against the program's
// resources: every url(:/...) of a style sheet (the application's own
// included) and every icon a button carries. A name the resources lack
// leaves its control blank: a slider without a track, a close button drawn as
// a black square, a tile without its picture.

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <string>
#include <utility>
#include <vector>

namespace fc {
namespace test {

/// The resource paths (":/name") a style sheet's url(...) terms name.
inline QStringList ResourceUrls(const QString& sStyleSheet)
{
    static const QRegularExpression Url(QStringLiteral("url\\(\\s*[\"']?(:/[^\"')\\s]+)[\"']?\\s*\\)"));
    QStringList vPaths;
    QRegularExpressionMatchIterator it = Url.globalMatch(sStyleSheet);
    while (it.hasNext()) {
        vPaths << it.next().captured(1);
    }
    return vPaths;
}

/// One line per item, for a readable failure.
inline std::string Lines(const std::vector<std::string>& vItems)
{
    std::string sText;
    for (const std::string& sItem : vItems) {
        sText += sItem + "\n";
    }
    return sText;
}

/// Every resource path a style sheet of the application or of one of its
/// widgets names and that the resources lack, with the first widget that
/// names it.
inline std::vector<std::string> MissingStyleSheetImages()
{
    std::vector<std::pair<QString, QString>> vNamed;
    for (const QString& sPath : ResourceUrls(qApp->styleSheet())) {
        vNamed.emplace_back(sPath, QStringLiteral("the application"));
    }
    for (QWidget* pWidget : QApplication::allWidgets()) {
        for (const QString& sPath : ResourceUrls(pWidget->styleSheet())) {
            vNamed.emplace_back(sPath, QString::fromLatin1(pWidget->metaObject()->className()) + QStringLiteral(" \"") +
                                           pWidget->objectName() + QStringLiteral("\""));
        }
    }
    std::vector<std::string> vMissing;
    QSet<QString> seen;
    for (const auto& named : vNamed) {
        if (seen.contains(named.first)) {
            continue;
        }
        seen.insert(named.first);
        if (!QFile::exists(named.first)) {
            vMissing.push_back((named.first + QStringLiteral(" (") + named.second + QStringLiteral(")")).toStdString());
        }
    }
    return vMissing;
}

/// The buttons whose icon was set from a name the resources lack: Qt keeps
/// such an icon without any size to draw.
inline std::vector<std::string> ButtonsWithoutIconImage()
{
    std::vector<std::string> vBlank;
    for (QWidget* pWidget : QApplication::allWidgets()) {
        auto* pButton = qobject_cast<QAbstractButton*>(pWidget);
        if (pButton != nullptr && !pButton->icon().isNull() && pButton->icon().availableSizes().isEmpty() &&
            pButton->icon().pixmap(16, 16).isNull()) {
            vBlank.push_back(std::string(pButton->metaObject()->className()) + " \"" + pButton->text().toStdString() +
                             "\" (" + pButton->objectName().toStdString() + ")");
        }
    }
    return vBlank;
}

}  // namespace test
}  // namespace fc
