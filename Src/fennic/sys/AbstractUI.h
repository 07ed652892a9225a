#pragma once
// Where the application finds its environment and built-in resources.
//
// So far this holds the development-mode switch and the resource lookup;
// the per-user folder tree, the folder check and the numeric-locale mutex
// join it with start-up.

#include <QString>

namespace xgm {

class AbstractUI
{
public:
    /// The environment variable "_HLVD_ROOT" exists and is not empty.
    static bool HasRootOverride();
    /// Development mode: the same as HasRootOverride.
    static bool IsDevelMode();
    /// The value of "_HLVD_ROOT" followed by one native separator.
    static QString GetRootOverridePath();
    /// ":/" + name, a resource compiled into the program; in development mode
    /// the source tree's copy, "_HLVD_ROOT"/Src/fennic/resources/name, so that
    /// resources can be edited without rebuilding.
    static QString GetResourcesPath(const QString& sName);
    /// Makes the compiled-in resources (":/...") readable; GetResourcesPath
    /// does it, code that opens a fixed ":/" name calls it first. Any number
    /// of calls register them once.
    static void RegisterCompiledResources();
};

}  // namespace xgm
