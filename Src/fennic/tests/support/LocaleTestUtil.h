#pragma once
// A test's process locale (and, for the widgets, Qt's default locale), set
// for the case and given back afterwards, as the program takes the user's.

#include <QLocale>
#include <QString>

#include <clocale>
#include <string>

namespace fc {
namespace test {

class ScopedTestLocale
{
public:
    ScopedTestLocale() : m_sOld(std::setlocale(LC_ALL, nullptr)) {}
    ~ScopedTestLocale() { Restore(); }
    ScopedTestLocale(const ScopedTestLocale&) = delete;
    ScopedTestLocale& operator=(const ScopedTestLocale&) = delete;

    /// Sets the process locale "de_DE.UTF-8" and so on, and Qt's default
    /// locale of the same language and country when bQt; false when the
    /// locale is not installed (nothing changes then).
    bool Set(const char* pName, bool bQt)
    {
        if (std::setlocale(LC_ALL, pName) == nullptr) {
            return false;
        }
        m_bSet = true;
        if (bQt) {
            m_bQt = true;
            QLocale::setDefault(QLocale(QString::fromLatin1(pName).section('.', 0, 0)));
        }
        return true;
    }

    void Restore()
    {
        if (m_bQt) {
            QLocale::setDefault(m_OldQt);
            m_bQt = false;
        }
        if (m_bSet) {
            std::setlocale(LC_ALL, m_sOld.c_str());
            m_bSet = false;
        }
    }

private:
    std::string m_sOld;
    QLocale m_OldQt;
    bool m_bSet = false;
    bool m_bQt = false;
};

}  // namespace test
}  // namespace fc
