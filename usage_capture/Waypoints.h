/*
 * Gives host code static functions that turn a usage event into a waypoint, so no Waypoints object
 * has to be made. For an event with a length the caller keeps the pointer from the started,
 * entered or opened call, passes it through the calls that add to it and then through the
 * finished, completed or closed one, and hands it to Facade::waypointReached. An event without a
 * length needs just one creating call before that.
 */
#pragma once
// The factories of the standard waypoints, one per kind of usage event, with
// the categories and attribute names the recorder understands. Creating
// factories stamp a new waypoint (the caller owns it until waypointReached);
// decorating ones add to a waypoint and return it (null in, null out);
// finishing ones set its duration from its time.

#include "Export.h"
#include "Facade.h"
#include "Values.h"

namespace Vorlog {

// These four appear here as pointers and references, for which a declaration is enough; code that
// builds a String or Variant argument needs their own headers.
class Attribute;
class String;
class Variant;
class Waypoint;

// A nested class can be defined out here once Facade has declared it, so Facade.h has to be
// included above.
class VORLOG_EXPORT Facade::Waypoints
{
public:
    static Waypoint* registerProduct(const String& name, const String& version, const String& build,
                                     const String& url);
    // Extends the waypoint from registerProduct, before it is reported.
    static Waypoint* productLanguage(Waypoint* pWaypoint, const String& language);
    static Waypoint* registerProductFromQVXConfigFile(const String& path);
    static Waypoint* registerPlugin(const String& name, const String& version, const String& build,
                                    const String& url, bool bEnabled);
    // An invalid previous leaves the old value out of the report.
    static Waypoint* productSettingChanged(const String& setting, const Variant& value, const Variant& previous);
    static Waypoint* pluginSettingChanged(const String& plugin, const String& setting, const Variant& value,
                                          const Variant& previous);

    // An invalid id is left out.
    static Waypoint* toolStarted(const String& name, const Variant& id);
    static Waypoint* toolUsed(const String& name, const Variant& id);
    static Waypoint* toolFinished(Waypoint* pWaypoint);
    // Returns the plugin's container, not the waypoint; null for a null waypoint.
    static Attribute* toolFromPlugin(Waypoint* pWaypoint, const String& plugin);
    // Adds the parameter; always null.
    static Attribute* toolParameter(Waypoint* pWaypoint, const String& name, const Variant& value);
    static Waypoint* commandEntered(const String& name);
    static Waypoint* commandCompleted(Waypoint* pWaypoint);
    static Attribute* commandFromPlugin(Waypoint* pWaypoint, const String& plugin);
    // Adds the parameter; always null.
    static Attribute* commandParameterEntered(Waypoint* pWaypoint, const String& name, const Variant& value);
    static Waypoint* manipulatorStarted(const String& name, const Variant& id);
    static Waypoint* manipulatorUsed(const String& name, const Variant& id);
    static Waypoint* manipulatorFinished(Waypoint* pWaypoint);

    // This function and currentDocument drop an empty path; the other four write it.
    static Waypoint* newDocument(const String& name, const String& path, const Variant& thumbnail);
    static Waypoint* currentDocument(const String& name, const String& path, const Variant& thumbnail);
    static Waypoint* documentOpened(const String& name, const String& path, const Variant& thumbnail);
    static Waypoint* documentSaved(const String& name, const String& path, const Variant& thumbnail);
    static Waypoint* documentReverted(const String& name, const String& path, const Variant& thumbnail);
    static Waypoint* documentClosed(const String& name, const String& path, const Variant& thumbnail);

    // A modal dialog keeps one waypoint from opening to closing, and its item changes gather on
    // it.
    static Waypoint* modalDialogOpened(const String& title, const Rectangle& rect, const Variant& image);
    static Waypoint* modalDialogItemChanged(Waypoint* pWaypoint, const String& item, const Variant& value,
                                            const Variant& previous, const Rectangle& itemRect);
    static Waypoint* modalDialogClosed(Waypoint* pWaypoint, const Rectangle& rect, const Variant& image);
    // A modeless dialog gets a new waypoint with each call, so the title has to be passed every
    // time.
    static Waypoint* modelessDialogOpened(const String& title, const Rectangle& rect, const Variant& image);
    static Waypoint* modelessDialogItemChanged(const String& title, const String& item, const Variant& value,
                                               const Variant& previous, const Rectangle& dialogRect,
                                               const Rectangle& itemRect, const Variant& image);
    static Waypoint* modelessDialogClosed(const String& title, const Rectangle& rect, const Variant& image);

    // Makes the waypoint that the camera functions below extend; viewport2DChanged makes its own.
    static Waypoint* cameraChanged(const String& name);
    static Waypoint* cameraLookAt(Waypoint* pWaypoint, const Vector3D& eye, const Vector3D& center,
                                  const Vector3D& up);
    static Waypoint* cameraPerspective(Waypoint* pWaypoint, double dFovY, double dAspect, double dNear,
                                       double dFar);
    static Waypoint* cameraFrustum(Waypoint* pWaypoint, double dLeft, double dRight, double dBottom, double dTop,
                                   double dNear, double dFar);
    static Waypoint* cameraOrtho(Waypoint* pWaypoint, double dLeft, double dRight, double dBottom, double dTop,
                                 double dNear, double dFar);
    static Waypoint* cameraViewport(Waypoint* pWaypoint, const Rectangle& rect);
    static Waypoint* viewport2DChanged(const Rectangle& rect, const RectangleF& viewBounds,
                                       const RectangleF& documentBounds, const String& name);

    // There are no data members to copy; returning the object keeps assignments chainable.
    Waypoints& operator=(const Waypoints&) { return *this; }
};

}  // namespace Vorlog
