#pragma once
// The one QApplication of a test program whose main makes none: the first test
// that needs it makes it, later calls answer the same one.

#include <QApplication>

#include <string>

namespace fc {
namespace test {

inline QApplication* LazyTestApplication(const char* pProgramName)
{
    static std::string s_sName = pProgramName;
    static int s_nArgs = 1;
    static char* s_Args[] = {s_sName.data(), nullptr};
    static QApplication* s_pApplication = QApplication::instance() != nullptr
                                              ? qobject_cast<QApplication*>(QApplication::instance())
                                              : new QApplication(s_nArgs, s_Args);
    return s_pApplication;
}

} // namespace test
} // namespace fc
