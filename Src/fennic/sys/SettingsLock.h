#pragma once
// One lock around every use of the application's settings file.
//
// Each user opens its own QSettings on the file; two of them synchronising at
// once (the auto-save writer thread and the UI thread) could otherwise lose
// one side's keys. OpenApplicationSettings answers a QSettings that holds the
// lock from before it opens the file until its destructor has synchronised
// it; keep it only as long as needed. A sync that could not write the file
// in full leaves it as it was and sets status() to AccessError.

#include <QtGlobal>

#include <memory>
#include <mutex>

QT_BEGIN_NAMESPACE
class QSettings;
QT_END_NAMESPACE

namespace fc {

std::recursive_mutex& GetSettingsWriteMutex();

// The settings file (INI, user scope, "Halvard", "fennic"), locked.
std::unique_ptr<QSettings> OpenApplicationSettings();

}  // namespace fc
