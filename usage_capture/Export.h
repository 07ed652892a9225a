#pragma once
// Marks the capture library's exported classes and functions.

#ifdef VORLOG_BUILDING
#define VORLOG_EXPORT __attribute__((visibility("default")))
#else
#define VORLOG_EXPORT
#endif
