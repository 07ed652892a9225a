#pragma once
// The package of one print job: the 3D package writer with its model part,
// the model's print ticket, and the close that completes the job.

#include <string>

namespace triform {

// How closing the package went: only Ok means the job was handed over.
enum class CloseResult { Ok, OtherSuccess, Failed };

class JobPackage
{
public:
    virtual ~JobPackage();

    // Opens the 3D package writer with the document-sequence part, the
    // model part and the 3MF model document; false on failure.
    virtual bool OpenPackageWriter(const std::string& documentSequencePart, const std::string& modelPart,
                                   const std::string& modelDocument) = 0;
    // Sets the model's print ticket part; needs an open writer.
    virtual bool SetModelPrintTicket(const std::string& part, const std::string& ticket) = 0;
    // Closes the writer, which completes the job's package.
    virtual CloseResult Close() = 0;
};

}  // namespace triform
