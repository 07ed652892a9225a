#pragma once
// Keeps every URL the desktop services are asked to open (file, http,
// https and mailto addresses), while it lives.

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include <vector>

namespace fc {
namespace test {

class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    UrlCatcher()
    {
        for (const char* pScheme : kSchemes) {
            QDesktopServices::setUrlHandler(QLatin1String(pScheme), this, "Open");
        }
    }
    ~UrlCatcher() override
    {
        for (const char* pScheme : kSchemes) {
            QDesktopServices::unsetUrlHandler(QLatin1String(pScheme));
        }
    }
    std::vector<QUrl> vOpened;

public slots:
    void Open(const QUrl& url) { vOpened.push_back(url); }

private:
    static constexpr const char* kSchemes[] = {"file", "http", "https", "mailto"};
};

}  // namespace test
}  // namespace fc
