#pragma once
// The mesh boolean's step timer, shared by its sources only: a scoped,
// monotonic timer whose elapsed seconds go into an optional running total
// and, when asked for, into one formatted diagnostic line (the line's only
// %f) when the timer leaves its scope.

#include <chrono>

#include "platform/DebugOutput.h"

namespace xgm {

class BooleanStepTimer
{
public:
    // pFormat null or bReport false: nothing is written.
    explicit BooleanStepTimer(const char* pFormat = nullptr, bool bReport = false, double* pTotal = nullptr)
        : m_pFormat(pFormat), m_bReport(bReport && pFormat != nullptr), m_pTotal(pTotal),
          m_Start(std::chrono::steady_clock::now())
    {
    }
    ~BooleanStepTimer() { Stop(); }
    BooleanStepTimer(const BooleanStepTimer&) = delete;
    BooleanStepTimer& operator=(const BooleanStepTimer&) = delete;

    double Elapsed() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Start).count();
    }
    // Ends the measurement now: adds to the total and writes the line once.
    void Stop()
    {
        if (m_bStopped) {
            return;
        }
        m_bStopped = true;
        const double dElapsed = Elapsed();
        if (m_pTotal != nullptr) {
            *m_pTotal += dElapsed;
        }
        if (m_bReport) {
            DebugPrintf(m_pFormat, dElapsed);
        }
    }
    // Ends the measurement without a total or a line (a step left early).
    void Discard() { m_bStopped = true; }

private:
    const char* m_pFormat;
    bool m_bReport;
    double* m_pTotal;
    std::chrono::steady_clock::time_point m_Start;
    bool m_bStopped = false;
};

}  // namespace xgm
