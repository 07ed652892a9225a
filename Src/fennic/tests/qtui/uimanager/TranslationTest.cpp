// Default object names through the installed Qt translators.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTranslator>

#include "WindowTestSupport.h"
#include "core/fcTranslation.h"

namespace {

// With no translator holding the text, Qt hands the source string back, so the result is the input
// itself and an empty input stays empty.
TEST(TranslateToWString, GivesTheTextWithoutATranslator)
{
    fc::test::Application();
    EXPECT_EQ(std::wstring(L"Pivot"), QtTranslationProvider::TranslateToWString("Pivot"));
    EXPECT_EQ(std::wstring(), QtTranslationProvider::TranslateToWString(""));
    // The explicit length 6 keeps the null character inside the std::string; the expected "sl"
    // shows that the text is read only up to the first null.
    EXPECT_EQ(std::wstring(L"sl"), QtTranslationProvider::TranslateToWString(std::string("sl\0ice", 6)));
}

TEST(TranslateToWString, ReadsTheQWidgetContextOfAnInstalledTranslation)
{
    fc::test::Application();
    const QString sLrelease = QStringLiteral(FENNIC_LRELEASE);
    // An empty path or one ending in NOTFOUND, as CMake marks a failed search, skips the test
    // instead of failing it.
    if (sLrelease.isEmpty() || sLrelease.endsWith(QLatin1String("NOTFOUND"))) {
        GTEST_SKIP() << "lrelease is not installed";
    }
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString sSource = folder.filePath("test_de.ts");
    const QString sCompiled = folder.filePath("test_de.qm");
    QFile ts(sSource);
    ASSERT_TRUE(ts.open(QIODevice::WriteOnly));
    ts.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.1\" language=\"de_DE\">\n"
             "<context><name>QWidget</name>\n"
             "<message><source>Pivot</source><translation>Drehpunkt</translation></message>\n"
             "<message><source>shell</source><translation>H\xc3\xbclle</translation></message>\n"
             "</context>\n<context><name>Other</name>\n"
             "<message><source>slice</source><translation>Scheibe</translation></message>\n"
             "</context>\n</TS>\n");
    // The file must be closed before lrelease runs, since another process reads it and buffered
    // text would not be on disk yet.
    ts.close();
    // execute() waits for the process and returns a negative number when it cannot start or
    // crashes, so 0 also proves that it ran.
    ASSERT_EQ(0, QProcess::execute(sLrelease, {sSource, QStringLiteral("-qm"), sCompiled}));
    QTranslator translator;
    ASSERT_TRUE(translator.load(sCompiled));
    QApplication::installTranslator(&translator);
    EXPECT_EQ(std::wstring(L"Drehpunkt"), QtTranslationProvider::TranslateToWString("Pivot"));
    // The two UTF-8 bytes c3 bc written to the source file come back as the single character
    // U+00FC.
    EXPECT_EQ(std::wstring(L"H\u00fclle"), QtTranslationProvider::TranslateToWString("shell"));
    // Another context's entry is not read.
    EXPECT_EQ(std::wstring(L"slice"), QtTranslationProvider::TranslateToWString("slice"));
    // installTranslator() takes no ownership of the local translator. Taking it out again must
    // bring back the source text, which the last check reads.
    QApplication::removeTranslator(&translator);
    EXPECT_EQ(std::wstring(L"Pivot"), QtTranslationProvider::TranslateToWString("Pivot"));
}

}  // namespace
