// What start-up opens and whether it prints, from the arguments and the
// print-file variable; the installer language table.

#include <gtest/gtest.h>

#include "sys/startup/Startup.h"

namespace {

// Runs tables of arguments and language identifiers through the start-up functions and compares
// each answer with its row, naming the row's input on failure.
TEST(StartupChoiceTest, TheLastArgumentOrThePrintFileIsOpened)
{
    struct Case
    {
        QStringList vArguments;
        const char* pPrintVariable;
        bool bPrintMode;
        const char* pFile;
    };
    // Only the last argument can be the model: "model.stl" followed by "--print" opens nothing,
    // though print mode is on. Extensions match in either case, but "--PRINT" is ignored. A model
    // in the print variable turns print mode on by itself, yet a model argument still wins as the
    // file, as scene.fnx does over /m/part.obj.
    const Case cases[] = {
        {{"fennic"}, "", false, ""},
        {{"fennic", "model.STL"}, "", false, "model.STL"},
        {{"fennic", "model.stl", "--print"}, "", true, ""},
        {{"fennic", "--print", "model.stl"}, "", true, "model.stl"},
        {{"fennic", "--PRINT"}, "", false, ""},
        {{"fennic", "notes.txt"}, "", false, ""},
        {{"fennic"}, "/m/part.OBJ", true, "/m/part.OBJ"},
        {{"fennic", "scene.fnx"}, "/m/part.obj", true, "scene.fnx"},
        {{"fennic"}, "/m/notes.txt", false, ""},
        {{"fennic", "--print"}, "/m/notes.txt", true, ""},
        {{}, "", false, ""},
        {{"fennic", "a.ply", "b.amf"}, "", false, "b.amf"},
    };
    for (const Case& c : cases) {
        const fc::StartupFileChoice choice =
            fc::ChooseStartupFile(c.vArguments, QString::fromLatin1(c.pPrintVariable));
        EXPECT_EQ(choice.bPrintMode, c.bPrintMode) << c.vArguments.join(' ').toStdString() << " | " << c.pPrintVariable;
        EXPECT_EQ(choice.sFile.toStdString(), c.pFile) << c.vArguments.join(' ').toStdString() << " | "
                                                       << c.pPrintVariable;
    }
}

TEST(StartupChoiceTest, InstallerLanguageIdsMapToNames)
{
    // An unlisted number such as 9999 falls back to en-US, while text that is not wholly a number
    // gives an empty name: 10x41 must not be read as 10.
    const std::pair<const char*, const char*> cases[] = {
        {"1041", "ja-JP"}, {"1033", "en-US"}, {"2052", "zh-CN"}, {"1028", "zh-TW"},
        {"9999", "en-US"}, {"", ""},           {"abc", ""},       {"10x41", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fc::GetInstallerLanguageName(c.first), c.second) << c.first;
    }
}

TEST(StartupChoiceTest, LanguageIdentifiersMapToLocaleNamesAndUnknownOnesToUsEnglish)
{
    // 1053 and 0 fall back to en-US, and so does -1041: the sign counts, so it does not match
    // 1041.
    const std::pair<int, const char*> cases[] = {
        {1041, "ja-JP"}, {1053, "en-US"}, {1033, "en-US"}, {1029, "cs-CZ"}, {1049, "ru-RU"},
        {2052, "zh-CN"}, {1028, "zh-TW"}, {0, "en-US"},    {-1041, "en-US"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fc::LCIDToLocaleName(c.first), c.second) << c.first;
    }
}

}  // namespace
