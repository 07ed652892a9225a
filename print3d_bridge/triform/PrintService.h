#pragma once
// What the bridge needs of the operating system's print service. One
// implementation per platform (NoPipelineService here); tests put in their
// own. Printer names are UTF-8; documents are passed as whole byte strings.

#include <memory>
#include <string>
#include <vector>

namespace triform {

class JobPackage;
class TicketProvider;

enum class ProductType { Workstation, DomainController, Server };

// The operating system's version record.
struct OsVersion
{
    unsigned major = 0;
    unsigned minor = 0;
    unsigned build = 0;
    ProductType productType = ProductType::Workstation;
};

class PrintService
{
public:
    virtual ~PrintService();

    // False when the version record cannot be read.
    virtual bool ReadVersion(OsVersion& version) = 0;
    // The names of the local 3D printers, in the system's order; false when
    // they cannot be listed.
    virtual bool ListPrinters3D(std::vector<std::string>& names) = 0;
    // The print-ticket provider of one printer (schema version 1); null when
    // it cannot be opened. Destroying it closes it.
    virtual std::unique_ptr<TicketProvider> OpenTicketProvider(const std::string& printer) = 0;
    // A print job on the printer, named `jobName`, with `jobTicket` as its
    // print ticket; null when the job cannot be made. Destroying an unclosed
    // package abandons the job.
    virtual std::unique_ptr<JobPackage> CreateJobPackage(const std::string& printer, const std::string& jobName,
                                                         const std::string& jobTicket) = 0;
};

}  // namespace triform
