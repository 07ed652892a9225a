#pragma once
// The usage-capture client library (Vorlog): the application reports what
// the user does to a separate screen recorder and controls that recorder.
// Facade is the entry point: static operations only. The first initialize
// makes the process-wide controller, which connects to the recorder's local
// socket and performs the handshake; cleanup says goodbye and destroys it.
//
// Built so far: the controller's life, the connection and handshake,
// showing the recorder's window (or, without a recorder, its download page),
// and making waypoints. Reporting waypoints, recording control and observers
// come with the rest of the library.
//
// Call from one thread, the one that called initialize.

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

class VORLOG_EXPORT Facade
{
public:
    // Makes the controller when there is none, then connects to the
    // recorder: Ok when connected (also when it already was),
    // ConnectionFailed when no recorder answers. A failed call leaves the
    // controller in place; a later call tries again.
    static Error initialize();
    // NotInitialized without a controller; otherwise sends "DISCONNECT" when
    // connected, closes the connection (NotInitialized when there was none)
    // and destroys the controller in either case.
    static Error cleanup();
    static bool isInitialized();
    // Connected: asks the recorder to show its window. Controller but no
    // connection: opens the recorder's download page in the browser. No
    // controller: NotInitialized.
    static Error showUtility();

    // Milliseconds since the system started (a 32-bit count that wraps, as
    // the recorder's clock does) when initialized, else 0.
    static std::uint64_t currentTime();
    // A new waypoint of that category stamped with currentTime, no duration,
    // no attributes; the caller owns it (Waypoint::destroy frees it).
    static Waypoint* createWaypoint(const String& category);

    // The local socket the recorder listens on.
    static const char* recorderSocketName();
    // The recorder's download page.
    static const char* downloadPage();

    Facade& operator=(const Facade&) { return *this; }
};

}  // namespace Vorlog
