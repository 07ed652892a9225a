#pragma once
// A fresh printer database over the fake flat API for each test of the
// printer database and bed: the fake's printer set reset, the printers list
// file and the user printers' folders removed, the database discarded so
// that the next use loads it again.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "FakeBwx.h"
#include "LazyTestApplication.h"
#include "prx/model/PrintersData.h"
#include "prx/model/PrintersListFile.h"
#include "sys/AbstractUI.h"

namespace prx {
namespace test {

class FreshPrinters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fc::test::LazyTestApplication("fennic_prx_tests");
        fc::test::FakeBwx::Get().Reset();
        QFile::remove(PrintersListFile::GetPath());
        QFile::remove(PrintersListFile::GetReadPath());
        QDir(xgm::AbstractUI::GetPrintersPath(false)).removeRecursively();
        PrintersData::DiscardInstance();
    }
    void TearDown() override { PrintersData::DiscardInstance(); }

    static fc::test::FakeBwx& Fake() { return fc::test::FakeBwx::Get(); }
};

}  // namespace test
}  // namespace prx
