/*
 * The service slot owns the fake, while this class keeps a plain pointer through which tests set
 * it up and inspect it. The slot is shared, so only one instance should live at a time.
 */
#pragma once
// Puts a FakePrintService with a fresh spool folder in for the bridge's five
// functions while it lives, and the platform's service back afterwards.

#include "FakePrintService.h"

#include "triform/ServiceSlot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace triform_test {

class ScopedFakeService
{
public:
    ScopedFakeService()
    {
        // mkdtemp replaces the six X characters in place, so the pattern then holds the folder's
        // real path.
        std::string pattern = (std::filesystem::temp_directory_path() / "triform-spool-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "no spool folder";
        }
        m_spool = pattern;
        auto service = std::make_unique<FakePrintService>(m_spool);
        // Taken before the move, which leaves the unique_ptr empty.
        m_service = service.get();
        triform::ReplacePrintService(std::move(service));
    }
    ~ScopedFakeService()
    {
        // The service goes before its folder is removed.
        triform::ReplacePrintService(nullptr);
        // With an error code remove_all reports failure without throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_spool, ignored);
    }
    ScopedFakeService(const ScopedFakeService&) = delete;
    ScopedFakeService& operator=(const ScopedFakeService&) = delete;

    FakePrintService& operator*() const { return *m_service; }
    FakePrintService* operator->() const { return m_service; }
    const std::string& Spool() const { return m_spool; }

private:
    std::string m_spool;
    FakePrintService* m_service = nullptr;
};

}  // namespace triform_test
