#pragma once
// The hand-made "Extraction" panel of the extract tool, bound to its
// fc::IExtract: the offset slider, the direction list and the end-type list.
//
// The offset is shown and typed in world units (the scene's scene-to-world
// scale, read once at construction, times the scene-unit offset the tool
// keeps) with the scene's unit abbreviation. The track spans a fifth of the
// target object's bounding-box diagonal each way when the bound object is
// the extract tool, else -1/x..1/x; typed values beyond it are accepted.
//
// The slider writes every value change and ends the edit
// (OnInteractionCompleted) on editingFinished; a list writes and ends in one
// step. The panel follows the tool's change signal and writes back a shown
// value that changed; the tool ignores equal values.
//
// UI thread only.

#include <memory>

#include "base/Signal.h"
#include "qtui/panels/QPropertiesPanelWidget.h"

namespace fc {
class IExtract;
class Scene;
}  // namespace fc

class fcExtractProperties : public QPropertiesPanelWidget
{
    Q_OBJECT

public:
    explicit fcExtractProperties(std::shared_ptr<fc::Scene> pScene, QWidget* pParent = nullptr);
    ~fcExtractProperties() override;

    /// Binds the tool (once, right after construction) and shows its values.
    void SetExtract(std::shared_ptr<fc::IExtract> pExtract);
    /// Copies the tool's state into the widgets.
    void UpdateWidgets();

public slots:
    void offsetChanged(double fValue);
    void endtypeChanged(int nRow);
    void directionChanged(int nRow);
    void interactionCompleted();

protected:
    void changeEvent(QEvent* pEvent) override;

private:
    struct Form;

    void RetranslateTexts();

    Form* m_pForm;
    std::shared_ptr<fc::IExtract> m_pExtract;
    xgm::ScopedSignalConnection m_ExtractConnection;
    /// Scene-to-world scale: a scene length times it is a world length.
    float m_fWorldScale = 1.0f;
};
