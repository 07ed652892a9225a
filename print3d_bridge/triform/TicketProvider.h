#pragma once
// One printer's print-ticket provider, open while the object lives.

#include <string>

namespace triform {

class TicketProvider
{
public:
    virtual ~TicketProvider();

    // The print capabilities document, without a base ticket; false when
    // the provider gives none.
    virtual bool GetPrintCapabilities(std::string& document) = 0;
    // Merges `ticket` into the printer's default at job scope and validates
    // it; the result in `merged`. False on failure.
    virtual bool MergeAndValidateTicket(const std::string& ticket, std::string& merged) = 0;
};

}  // namespace triform
