#pragma once
// A stand-in for the operating system's print service: a version record,
// a list of 3D printers, each with its capabilities document (a file of the
// fixtures folder, or text), a provider that checks and keeps the tickets it
// merges, and jobs whose completed packages it keeps as 3MF files in a spool
// folder. Any one step can be made to fail.

#include "triform/PrintService.h"

#include <map>
#include <string>
#include <vector>

namespace triform_test {

enum class FailStep {
    None,
    ReadVersion,
    ListPrinters,
    OpenProvider,
    GetCapabilities,
    MergeTicket,
    CreateJob,
    OpenWriter,
    SetModelTicket,
    Close,
    CloseOtherSuccess,
};

// What the service saw of one job.
struct SpooledJob
{
    std::string printer;
    std::string jobName;
    std::string jobTicket;
    std::string documentSequencePart;
    std::string modelPart;
    std::string modelTicketPart;
    // The 3MF file written when the job was closed; empty until then.
    std::string packagePath;
};

class FakePrintService : public triform::PrintService
{
public:
    explicit FakePrintService(std::string spoolFolder);

    void SetVersion(const triform::OsVersion& version) { m_version = version; }
    // A printer whose capabilities are the fixture file `fixture`.
    void AddPrinter(const std::string& name, const std::string& fixture);
    void AddPrinterDocument(const std::string& name, const std::string& document);
    void FailAt(FailStep step) { m_fail = step; }

    const std::vector<SpooledJob>& Jobs() const { return m_jobs; }
    // Providers and jobs made and not yet destroyed.
    int OpenObjects() const { return m_open; }
    // The steps asked for, in order ("ListPrinters", "OpenProvider <name>", ...).
    const std::vector<std::string>& Calls() const { return m_calls; }

    bool ReadVersion(triform::OsVersion& version) override;
    bool ListPrinters3D(std::vector<std::string>& names) override;
    std::unique_ptr<triform::TicketProvider> OpenTicketProvider(const std::string& printer) override;
    std::unique_ptr<triform::JobPackage> CreateJobPackage(const std::string& printer, const std::string& jobName,
                                                          const std::string& jobTicket) override;

private:
    class Provider;
    class Package;

    std::string m_spool;
    triform::OsVersion m_version;
    std::vector<std::string> m_printers;
    std::map<std::string, std::string> m_documents;
    FailStep m_fail = FailStep::None;
    std::vector<SpooledJob> m_jobs;
    std::vector<std::string> m_calls;
    int m_open = 0;
};

// The fixtures folder (TRIFORM_FIXTURES) and a fixture's text.
std::string FixturePath(const std::string& name);
std::string ReadFixture(const std::string& name);

}  // namespace triform_test
