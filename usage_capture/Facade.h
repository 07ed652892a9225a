#pragma once
// The usage-capture client library (Vorlog): the application reports what
// the user does to a separate screen recorder and controls that recorder.
// Facade is the entry point: static operations only. The first initialize
// makes the process-wide controller, which connects to the recorder's local
// socket (or starts the recorder) and performs the handshake; cleanup says
// goodbye and destroys it. Waypoints are made by Facade::Waypoints
// (Waypoints.h) and handed back, and freed, with waypointReached.
//
// Call from one thread, the one that called initialize; that thread must
// run a Qt event loop (connection changes are handled there). Observers are
// called on the library's reader thread.

#include <cstdint>

#include "Export.h"

namespace Vorlog {

class String;
class Waypoint;

enum VORLOG_EXPORT Error
{
    Ok = 0,
    NotInitialized = 1,
    ConnectionFailed = 4,
    PipeClosed = 7,
    InvalidArgument = 8,
    FileNotFound = 9,
    InvalidState = 10,
    OutOfMemory = 11,
    OperationFailed = 12
};

// Told when the recorder reports a change of its recording state (on the
// library's reader thread). Not owned by the library.
class VORLOG_EXPORT FacadeObserver
{
public:
    virtual void captureStarted() = 0;
    virtual void capturePaused() = 0;
    virtual void captureResumed() = 0;
    virtual void captureStopped() = 0;

    FacadeObserver& operator=(const FacadeObserver&) { return *this; }
};

class VORLOG_EXPORT Facade
{
public:
    class Waypoints;

    // Makes the controller when there is none, then connects to the
    // recorder, starting it from its command when its socket is missing: Ok
    // when connected or started (also when already initialized),
    // ConnectionFailed otherwise. A failed call leaves the controller in
    // place; a later call tries again.
    static Error initialize();
    // NotInitialized without a controller; otherwise sends "DISCONNECT",
    // drops kept frames, closes (NotInitialized when it was not initialized)
    // and destroys the controller in either case.
    static Error cleanup();
    static bool isInitialized();

    static bool canStartCapture();  // initialized and the recorder is ready
    static bool canStopCapture();   // recording
    static bool canPauseCapture();  // recording and not paused
    static bool canResumeCapture(); // paused
    static bool isCapturing();
    static bool isCapturePaused();

    // NotInitialized unless initialized; else the recorder is asked (and
    // started first when its socket is missing; the request then waits for
    // its handshake).
    static Error startCapture();
    static Error stopCapture();
    static Error pauseCapture();
    static Error resumeCapture();
    // Initialized: asks the recorder to show its window (or its FAQ page,
    // its web site). Controller but not initialized: opens the recorder's
    // download page (FAQ page, home page) in the browser. No controller:
    // NotInitialized.
    static Error showUtility();
    static Error openFAQ();
    static Error openWebsite();

    // NotInitialized unless initialized; InvalidArgument for null.
    static Error addObserver(FacadeObserver* pObserver);
    static Error removeObserver(FacadeObserver* pObserver);

    // Milliseconds since the system started (a 32-bit count that wraps, as
    // the recorder's clock does) when initialized, else 0.
    static std::uint64_t currentTime();
    // Milliseconds since that tick, right across a wrap of the count; 0 when
    // not initialized.
    static std::uint32_t elapsedTimeSince(std::uint64_t nTick);
    // A new waypoint of that category stamped with currentTime, no duration,
    // no attributes; the caller owns it.
    static Waypoint* createWaypoint(const String& category);
    // Reports the waypoint and frees it, whatever the result: NotInitialized
    // unless initialized, InvalidArgument for null, else what sending gave.
    static Error waypointReached(Waypoint* pWaypoint);

    Facade& operator=(const Facade&) { return *this; }
};

}  // namespace Vorlog
