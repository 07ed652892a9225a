#pragma once
// quillfab::exceptional_error_t: a standard exception caught inside a
// fabrication algorithm, kept as a reportable error so that the failure joins
// the algorithm's error list instead of ending it (the panel layout records
// what laying out a part threw under the context "part layout").

#include <exception>
#include <string>

#include "fab/basics/error.h"

namespace quillfab {

class exceptional_error_t : public error_t
{
public:
    /// The text is the context, ": " and the exception's what().
    exceptional_error_t(const std::string& context, const std::exception& e);
    ~exceptional_error_t() override;

    std::string str() const override;

private:
    std::string m_message;
};

}  // namespace quillfab
