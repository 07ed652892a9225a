// The numeric locale of text-file reading and writing switches per thread:
// other threads keep theirs, no process-wide lock is held, brackets nest.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <future>
#include <string>

#include "sys/AbstractUI.h"

namespace {

using xgm::AbstractUI;

std::string Format(double f)
{
    char sText[32];
    std::snprintf(sText, sizeof(sText), "%.1f", f);
    return sText;
}

class NumericLocaleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_sOld = std::setlocale(LC_NUMERIC, nullptr);
        if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) {
            GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (scripts/setup.sh makes it)";
        }
    }
    void TearDown() override { std::setlocale(LC_NUMERIC, m_sOld.c_str()); }

    std::string m_sOld;
};

TEST_F(NumericLocaleTest, OnlyTheCallingThreadSwitches)
{
    ASSERT_EQ(Format(1.5), "1,5");
    const std::string sPrevious = AbstractUI::SetNumericLocale("C");
    EXPECT_EQ(sPrevious, "de_DE.UTF-8");
    EXPECT_EQ(Format(1.5), "1.5");
    // Another thread still formats in the process locale.
    EXPECT_EQ(std::async(std::launch::async, [] { return Format(2.5); }).get(), "2,5");
    AbstractUI::RestoreNumericLocale(sPrevious);
    EXPECT_EQ(Format(1.5), "1,5");
}

TEST_F(NumericLocaleTest, BracketsNestAndTwoThreadsHoldThemAtOnce)
{
    const std::string sOuter = AbstractUI::SetNumericLocale("C");
    // A nested read (a nested event loop reaching another bracketed read) must
    // not wait for the outer one.
    const std::string sInner = AbstractUI::SetNumericLocale("de_DE.UTF-8");
    EXPECT_EQ(sInner, "C");
    EXPECT_EQ(Format(0.5), "0,5");
    auto other = std::async(std::launch::async, [] {
        const std::string sPrevious = AbstractUI::SetNumericLocale("C");
        const std::string sText = Format(3.5);
        AbstractUI::RestoreNumericLocale(sPrevious);
        return sText;
    });
    ASSERT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(other.get(), "3.5");
    AbstractUI::RestoreNumericLocale(sInner);
    EXPECT_EQ(Format(0.5), "0.5");
    AbstractUI::RestoreNumericLocale(sOuter);
    EXPECT_EQ(Format(0.5), "0,5");
}

TEST_F(NumericLocaleTest, AnUnknownNameKeepsTheLocaleAndStillCloses)
{
    const std::string sPrevious = AbstractUI::SetNumericLocale("xx_NOT_A_LOCALE");
    EXPECT_EQ(Format(1.5), "1,5");
    AbstractUI::RestoreNumericLocale(sPrevious);
    // A restore without a switch is reported and changes nothing.
    AbstractUI::RestoreNumericLocale(sPrevious);
    EXPECT_EQ(Format(1.5), "1,5");
}

}  // namespace
