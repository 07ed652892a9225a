#pragma once
// The error types every part of the fabrication geometry library shares:
// error_t, the base of the reportable errors that algorithms collect in their
// error lists, and degeneracy_error, thrown by geometry code that meets a
// degenerate configuration so that its caller can perturb the input and try
// again.

#include <stdexcept>
#include <string>

namespace quillfab {

/// A reportable fabrication error. Errors are made on the heap and held
/// through shared pointers in the error lists of the algorithms.
class error_t
{
public:
    virtual ~error_t();

    /// The error's text.
    virtual std::string str() const = 0;
};

/// A degenerate geometric configuration (a plane through a corner, parallel
/// lines, ...). Callers that can perturb their input catch it and retry.
class degeneracy_error : public std::runtime_error
{
public:
    explicit degeneracy_error(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace quillfab
