/*
 * Keeps printers, jobs and a log of calls in memory and hands out provider and package objects
 * that work on this shared state. A print job runs through CreateJobPackage, OpenPackageWriter,
 * SetModelPrintTicket and Close, and the last of these writes the collected entries as one 3MF
 * file into the spool folder. Each step logs its name before it checks whether it is the one set
 * to fail, so refused steps appear in the log too. Providers and packages refer back to the
 * service, which must outlive them.
 */
#include "FakePrintService.h"

#include "SpoolPackage.h"

#include "triform/JobPackage.h"
#include "triform/TicketProvider.h"

#include <pugixml.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace triform_test {

namespace {

// Gives the content type for the three extensions a spooled package uses: the relationships, the
// model and the print ticket, which is the part ending in xml.
const char kContentTypes[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"model\" ContentType=\"application/vnd.ms-package.3dmanufacturing-3dmodel+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/vnd.ms-printing.printticket+xml\"/>"
    "</Types>\n";

// The target keeps the part name as given, leading slash included, unlike the zip entry's name. It
// is inserted unescaped, so it must hold no quote or ampersand.
std::string Relationships(const std::string& modelPart)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Target=\"" +
           modelPart +
           "\" Id=\"rel0\" Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\"/>"
           "</Relationships>\n";
}

// Zip entries are named without the part name's leading slash.
std::string EntryName(const std::string& part)
{
    // "/3D/3dModel.model" becomes "3D/3dModel.model"; a name without the slash, or an empty one,
    // comes back as it is.
    return !part.empty() && part[0] == '/' ? part.substr(1) : part;
}

}  // namespace

class FakePrintService::Provider : public triform::TicketProvider
{
public:
    // Takes its own copy of the document, so a later change to the printer does not reach a
    // provider already open. The count raised here is lowered in the destructor, which is how
    // OpenObjects finds one left over.
    Provider(FakePrintService& service, std::string document) : m_service(service), m_document(std::move(document))
    {
        ++m_service.m_open;
    }
    ~Provider() override { --m_service.m_open; }

    bool GetPrintCapabilities(std::string& document) override
    {
        m_service.m_calls.push_back("GetPrintCapabilities");
        if (m_service.m_fail == FailStep::GetCapabilities) {
            return false;
        }
        document = m_document;
        return true;
    }

    bool MergeAndValidateTicket(const std::string& ticket, std::string& merged) override
    {
        m_service.m_calls.push_back("MergeAndValidateTicket");
        // A provider refuses what is no print ticket.
        pugi::xml_document parsed;
        // The root's name is compared as text with its prefix, so a ticket that binds another
        // prefix to the same namespace is refused. On refusal, merged keeps what the caller had in
        // it.
        if (m_service.m_fail == FailStep::MergeTicket || !parsed.load_string(ticket.c_str()) ||
            std::string(parsed.document_element().name()) != "psf:PrintTicket") {
            return false;
        }
        // Nothing is merged in: the ticket comes back unchanged, so what later arrives as the
        // job's ticket can be compared with what was sent.
        merged = ticket;
        return true;
    }

private:
    FakePrintService& m_service;
    std::string m_document;
};

class FakePrintService::Package : public triform::JobPackage
{
public:
    // The job is held by its index because m_jobs may move its elements when another job is added,
    // which would leave a reference or pointer dangling.
    Package(FakePrintService& service, size_t job) : m_service(service), m_job(job) { ++m_service.m_open; }
    ~Package() override { --m_service.m_open; }

    bool OpenPackageWriter(const std::string& documentSequencePart, const std::string& modelPart,
                           const std::string& modelDocument) override
    {
        m_service.m_calls.push_back("OpenPackageWriter");
        if (m_service.m_fail == FailStep::OpenWriter) {
            return false;
        }
        Job().documentSequencePart = documentSequencePart;
        Job().modelPart = modelPart;
        // The content types and the relationships are entries every such package needs beside the
        // model. They are only collected here; the file is written in Close.
        m_entries["[Content_Types].xml"] = kContentTypes;
        m_entries["_rels/.rels"] = Relationships(modelPart);
        m_entries[EntryName(modelPart)] = modelDocument;
        // From here until a successful Close, the ticket and Close are accepted; before and after,
        // both fail.
        m_writing = true;
        return true;
    }

    bool SetModelPrintTicket(const std::string& part, const std::string& ticket) override
    {
        m_service.m_calls.push_back("SetModelPrintTicket");
        // A ticket set before the writer is open is refused, which holds the caller to the order
        // of the steps.
        if (!m_writing || m_service.m_fail == FailStep::SetModelTicket) {
            return false;
        }
        Job().modelTicketPart = part;
        m_entries[EntryName(part)] = ticket;
        return true;
    }

    triform::CloseResult Close() override
    {
        m_service.m_calls.push_back("Close");
        if (!m_writing || m_service.m_fail == FailStep::Close) {
            return triform::CloseResult::Failed;
        }
        const std::string path = m_service.m_spool + "/job-" + std::to_string(m_job) + ".3mf";
        // The path is recorded only once the file is written, so a job whose close failed keeps an
        // empty packagePath. The first job's file is job-0.3mf.
        if (!WritePackage(path, m_entries)) {
            return triform::CloseResult::Failed;
        }
        Job().packagePath = path;
        m_writing = false;
        // With CloseOtherSuccess the package is complete and recorded all the same; only the
        // result handed back differs.
        return m_service.m_fail == FailStep::CloseOtherSuccess ? triform::CloseResult::OtherSuccess
                                                                : triform::CloseResult::Ok;
    }

private:
    SpooledJob& Job() { return m_service.m_jobs[m_job]; }

    FakePrintService& m_service;
    size_t m_job;
    bool m_writing = false;
    std::map<std::string, std::string> m_entries;
};

FakePrintService::FakePrintService(std::string spoolFolder) : m_spool(std::move(spoolFolder))
{
    // The version reported unless a test calls SetVersion.
    m_version.major = 10;
}

void FakePrintService::AddPrinter(const std::string& name, const std::string& fixture)
{
    // The fixture is read now, not when the printer is asked. A missing file gives an empty
    // document rather than an error.
    AddPrinterDocument(name, ReadFixture(fixture));
}

void FakePrintService::AddPrinterDocument(const std::string& name, const std::string& document)
{
    // Adding a name twice lists it twice, but only the later document is kept.
    m_printers.push_back(name);
    m_documents[name] = document;
}

bool FakePrintService::ReadVersion(triform::OsVersion& version)
{
    m_calls.push_back("ReadVersion");
    if (m_fail == FailStep::ReadVersion) {
        return false;
    }
    version = m_version;
    return true;
}

bool FakePrintService::ListPrinters3D(std::vector<std::string>& names)
{
    m_calls.push_back("ListPrinters3D");
    if (m_fail == FailStep::ListPrinters) {
        return false;
    }
    names = m_printers;
    return true;
}

std::unique_ptr<triform::TicketProvider> FakePrintService::OpenTicketProvider(const std::string& printer)
{
    m_calls.push_back("OpenTicketProvider " + printer);
    const auto found = m_documents.find(printer);
    // An unknown printer gives null just as the injected failure does, so a test can reach this
    // path with a name alone.
    if (m_fail == FailStep::OpenProvider || found == m_documents.end()) {
        return nullptr;
    }
    return std::make_unique<Provider>(*this, found->second);
}

std::unique_ptr<triform::JobPackage> FakePrintService::CreateJobPackage(const std::string& printer,
                                                                        const std::string& jobName,
                                                                        const std::string& jobTicket)
{
    m_calls.push_back("CreateJobPackage " + printer);
    if (m_fail == FailStep::CreateJob || m_documents.count(printer) == 0) {
        return nullptr;
    }
    SpooledJob job;
    job.printer = printer;
    job.jobName = jobName;
    job.jobTicket = jobTicket;
    // The record is added before the package is made, so its index is the size less one. A refused
    // job leaves no record.
    m_jobs.push_back(job);
    return std::make_unique<Package>(*this, m_jobs.size() - 1);
}

std::string FixturePath(const std::string& name)
{
    // Without the variable, the folder is taken relative to the working directory of the test run.
    const char* folder = std::getenv("TRIFORM_FIXTURES");
    return std::string(folder != nullptr ? folder : "fixtures") + "/" + name;
}

std::string ReadFixture(const std::string& name)
{
    // Binary mode keeps the bytes as they are in the file, with no line ending translated.
    std::ifstream in(FixturePath(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace triform_test
