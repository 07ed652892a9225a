#pragma once
// The hand-made "Extrusion" panel of the extrude tool, bound to its
// fc::IExtrude: the offset, harden and density sliders, the direction and
// end-type lists and the "Preserve Groups" toggle.
//
// The offset is shown and typed in world units (the scene's scene-to-world
// scale, read once at construction, times the scene-unit offset the tool
// keeps) with the scene's unit abbreviation. The track spans a fifth of the
// target object's bounding-box diagonal each way when the bound object is
// the extrude tool, else -1/x..1/x; typed values beyond it are accepted.
//
// Sliders write every value change and end the edit (OnInteractionCompleted)
// on editingFinished; a list or the toggle writes and ends in one step. The
// panel follows the tool's change signal and writes back a shown value that
// changed; the tool ignores equal values.
//
// UI thread only.

#include <memory>

#include "base/Signal.h"
#include "qtui/panels/QPropertiesPanelWidget.h"

namespace fc {
class IExtrude;
class Scene;
}  // namespace fc

class fcExtrudeProperties : public QPropertiesPanelWidget
{
    Q_OBJECT

public:
    explicit fcExtrudeProperties(std::shared_ptr<fc::Scene> pScene, QWidget* pParent = nullptr);
    ~fcExtrudeProperties() override;

    /// Binds the tool (once, right after construction) and shows its values.
    void SetExtrude(std::shared_ptr<fc::IExtrude> pExtrude);
    /// Copies the tool's state into the widgets.
    void UpdateWidgets();

public slots:
    void offsetChanged(double fValue);
    void hardenChanged(double fValue);
    void densityChanged(double fValue);
    void endtypeChanged(int nRow);
    void directionChanged(int nRow);
    void preserveGroupsChanged(bool bOn);
    void interactionCompleted();

protected:
    void changeEvent(QEvent* pEvent) override;

private:
    struct Form;

    void RetranslateTexts();

    Form* m_pForm;
    std::shared_ptr<fc::IExtrude> m_pExtrude;
    xgm::ScopedSignalConnection m_ExtrudeConnection;
    /// Scene-to-world scale: a scene length times it is a world length.
    float m_fWorldScale = 1.0f;
};
