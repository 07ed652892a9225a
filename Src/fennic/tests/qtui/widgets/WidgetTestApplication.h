#pragma once
// The widget tests' one QApplication, made by the first case that needs it.
// Every source of the program shares this one definition, so that sources can
// be compiled together.

#include <QApplication>

#include "LazyTestApplication.h"

namespace fc {
namespace test {

inline QApplication* TestApplication() { return LazyTestApplication("fennic_widget_tests"); }

} // namespace test
} // namespace fc
