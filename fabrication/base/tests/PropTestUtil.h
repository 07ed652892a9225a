#pragma once
// Helpers shared by the property tests.

#include <gtest/gtest.h>

#include <string>

#include "fab/common/props.h"

namespace quillfab_test {

/// Collects what the code under test writes to standard output.
class StdoutCapture
{
public:
    StdoutCapture() { testing::internal::CaptureStdout(); }
    ~StdoutCapture()
    {
        if (!m_taken) testing::internal::GetCapturedStdout();
    }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    /// Ends the capture and returns the text.
    std::string Take()
    {
        m_taken = true;
        return testing::internal::GetCapturedStdout();
    }

private:
    bool m_taken = false;
};

/// A value-set callback that records its calls.
template <class T>
class RecordingCallback : public quillfab::base_value_set_cb<T>
{
public:
    void call(quillfab::base_prop* prop, const char* name, const T& value) override
    {
        ++calls;
        last_prop = prop;
        last_name = name;
        last_value = value;
    }

    int calls = 0;
    quillfab::base_prop* last_prop = nullptr;
    std::string last_name;
    T last_value{};
};

}  // namespace quillfab_test
