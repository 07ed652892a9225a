#pragma once
// A parameterised case run under the process locale its parameter names
// ("de_DE.UTF-8", "tr_TR.UTF-8", "C", ...), as a program that takes the
// user's locale runs; the locale is given back afterwards. A locale that is
// not installed skips the case, naming it.

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace testsupport {

class ProcessLocaleCase : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        m_sOld = std::setlocale(LC_ALL, nullptr);
        if (std::setlocale(LC_ALL, GetParam()) == nullptr) {
            GTEST_SKIP() << "the " << GetParam() << " locale is not installed (scripts/setup.sh makes it)";
        }
    }
    void TearDown() override { std::setlocale(LC_ALL, m_sOld.c_str()); }

private:
    std::string m_sOld;
};

}  // namespace testsupport
