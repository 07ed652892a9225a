#pragma once
// The brush settings of the whole application, kept between runs: the one
// process-wide brush settings manager, which the main window restores from
// the settings file when it starts and saves when it closes (group
// "BrushSettings": the eight brush and stamp choices by class name, and one
// sub-group of nine values per brush record). It also holds the polygon part
// the stamp tool drops until the user picks another one from the polygon
// library.
//
// Restoring is forgiving: missing keys keep their defaults, names of unknown
// brushes or stamps, or of the wrong kind for their key, are skipped. UI
// thread only.

#include <QtGlobal>

#include <memory>

#include "BrushTools/BrushSettingsManager.h"
#include "base/Signal.h"

QT_BEGIN_NAMESPACE
class QSettings;
QT_END_NAMESPACE

namespace fc {

class PolygonLibraryPart;

class PersistentBrushSettingsManager : public BrushSettingsManager,
                                       public std::enable_shared_from_this<PersistentBrushSettingsManager>
{
public:
    typedef xgm::Signal<> DefaultPolygonPartChangedSignal;

    /// The process-wide instance, made on the first call of either form.
    static PersistentBrushSettingsManager* GetInstance();
    static std::shared_ptr<PersistentBrushSettingsManager> GetSharedInstance();
    /// Puts the process-wide instance, when it is made, back where making it
    /// left it: a new manager's options and records, the standard brushes
    /// offered and chosen, and no stamp part yet (ResetToDefaults' terms).
    static void ResetInstance();

    /// A manager of its own (tests); the application uses the instance.
    PersistentBrushSettingsManager();
    ~PersistentBrushSettingsManager() override;

    /// Reads the "BrushSettings" group of the settings: the choices it names
    /// and a record for every brush sub-group, each record starting from the
    /// brush's own defaults.
    void RestoreSettings(QSettings& settings);
    /// Writes the eight choices and every record of the settings map into
    /// the "BrushSettings" group; keys of other brushes stay as they are.
    void SaveSettings(QSettings& settings);

    /// The part the stamp tool drops: on first request a disc of radius 1
    /// with 64 slices named "DEFAULT_POLYGON_PART".
    std::shared_ptr<PolygonLibraryPart> GetDefaultPolygonPart();
    /// Replaces the part and emits the changed signal.
    void SetDefaultPolygonPart(const std::shared_ptr<PolygonLibraryPart>& pPart);

    DefaultPolygonPartChangedSignal& GetDefaultPolygonPartChangedSignal() { return m_DefaultPolygonPartChanged; }

private:
    DefaultPolygonPartChangedSignal m_DefaultPolygonPartChanged;
    std::shared_ptr<PolygonLibraryPart> m_pDefaultPolygonPart;
};

}  // namespace fc
