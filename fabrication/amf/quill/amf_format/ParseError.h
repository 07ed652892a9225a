#pragma once
// quill::ParseError: what the AMF library throws for malformed expression text
// and malformed AMF input. Callers rely on the message and on the
// std::runtime_error base.

#include <stdexcept>
#include <string>

namespace quill {

class ParseError : public std::runtime_error
{
public:
    explicit ParseError(const std::string& message);
};

}  // namespace quill
