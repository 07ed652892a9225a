#pragma once
// The hand-made "Drag and Drop" panel of the tool that drops an open part
// onto a mesh. It edits the drop settings through the tool's fc::IDragDrop
// (type list, bend, offset, bulge, smooth radius, scale, scale falloff and
// tweak radius boxes, optimize, create-volume and flip check boxes) and the
// part's size through the same tool's fc::IDecal. Unlike the slider panels it
// is a plain widget whose values sit in draggable spin boxes on a label/value
// grid.
//
// Each widget is enabled exactly when its interface is enabled and supports
// the setting; the size box follows the decal interface alone. "Create
// Volume" is shown only when the dropped part is a non-manifold mesh object.
//
// Number boxes write every value change and end the edit
// (OnInteractionCompleted of the drop, then of the decal interface) on
// editingFinished; the list and the check boxes write and end in one step.
// The panel follows both change signals. Showing a value that differs from
// the box's writes it back; the tool ignores values equal to its own, so a
// stored value outside a box's range is replaced by the nearest end of the
// range (also when the panel opens).
//
// UI thread only.

#include <memory>

#include <QWidget>

#include "base/Signal.h"

namespace fc {
class IDecal;
class IDragDrop;
}  // namespace fc

class fcDragDropProperties : public QWidget
{
    Q_OBJECT

public:
    explicit fcDragDropProperties(QWidget* pParent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~fcDragDropProperties() override;

    /// Binds the tool (once, right after construction) and shows its values.
    void SetDragDrop(std::shared_ptr<fc::IDragDrop> pDragDrop);
    /// Copies the tool's state into the widgets.
    void UpdateWidgets();

public slots:
    void typeChanged(int nRow);
    void optimizeChanged(bool bOn);
    void createVolumeChanged(bool bOn);
    void flipChanged(bool bOn);
    void sizeChanged(double fValue);
    void bendChanged(double fValue);
    void offsetChanged(double fValue);
    void bulgeChanged(double fValue);
    void smoothRadiusChanged(double fValue);
    void scaleChanged(double fValue);
    void scaleFalloffChanged(double fValue);
    void tweakRadiusChanged(double fValue);
    void interactionCompleted();

protected:
    void changeEvent(QEvent* pEvent) override;

private:
    struct Form;

    void RetranslateTexts();

    Form* m_pForm;
    std::shared_ptr<fc::IDragDrop> m_pDragDrop;
    std::shared_ptr<fc::IDecal> m_pDecal;
    xgm::ScopedSignalConnection m_DragDropConnection;
    xgm::ScopedSignalConnection m_DecalConnection;
};
