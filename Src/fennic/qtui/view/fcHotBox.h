#pragma once
// The pop-up of quick view controls the 3D view shows while the space bar is
// held: camera buttons (snap rotation, free orbit, orbit, pan and zoom by
// dragging, fit view, background colour), the mesh normal and colour modes,
// and the active brush's size and strength. A frameless, translucent dialog
// over the view; any key release that is not an auto-repeat hides it.
//
// Everything it changes is a setting or a property of the active brush tool
// (fc::IBrush, else fc::IVolBrush); it refreshes its controls from them each
// time it is shown. GUI thread only.

#include <QDialog>

#include <functional>
#include <memory>

class QButtonGroup;
class QColor;
class QDraggableButton;
class QPushButton;
class QSliderBar;

namespace fc {
class MeshToolsContext;
class Tool;
}  // namespace fc

class fcHotBox : public QDialog
{
    Q_OBJECT

public:
    explicit fcHotBox(QWidget* pParent = nullptr);
    ~fcHotBox() override;

    /// Where the active tool is looked up; set by the view before each show.
    void SetToolContext(const std::shared_ptr<fc::MeshToolsContext>& pContext);
    /// Checks the mode buttons of the settings, refreshes and shows the box
    /// activated and focused.
    void ShowHotBox();
    /// The snap and free-orbit states, the background colour and the brush
    /// sliders, from the settings and the active tool.
    void Refresh();

    QDraggableButton* GetOrbitButton() const;
    QDraggableButton* GetPanButton() const;
    QDraggableButton* GetZoomButton() const;
    QDraggableButton* GetFitViewButton() const;
    QSliderBar* GetSizeSlider() const;
    QSliderBar* GetStrengthSlider() const;

    /// Asks for the background colour, starting from the given one; false
    /// when the user cancelled. The default is a modal QColorDialog.
    using ColorChooser = std::function<bool(QColor&)>;
    void SetColorChooser(ColorChooser chooser) { m_ChooseColor = std::move(chooser); }

signals:
    void onRequestRepaint(bool bNormalsModeChanged, bool bColorModeChanged);

public slots:
    void onToggleSnapRotate(bool bEnable);
    void onToggleFreeOrbit(bool bEnable);
    void onSetBackgroundColor();
    void onSetNormalMode(int nButtonID);
    void onSetColorMode(int nButtonID);
    void sizeChanged(double fSize);
    void strengthChanged(double fStrength);
    void interactionCompleted();

protected:
    void changeEvent(QEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void keyReleaseEvent(QKeyEvent* pEvent) override;
    bool eventFilter(QObject* pObject, QEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;

private:
    struct Form;

    void BuildForm();
    void Retranslate();
    void ShowBackgroundColor();
    std::shared_ptr<fc::Tool> TopTool() const;

    std::unique_ptr<Form> m_pForm;
    std::shared_ptr<fc::MeshToolsContext> m_pToolContext;
    QButtonGroup* m_pColorModeGroup;
    QButtonGroup* m_pNormalModeGroup;
    ColorChooser m_ChooseColor;
};
