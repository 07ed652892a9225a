#pragma once
// The title strip at the top of a tool properties panel: an optional icon,
// the title, a settings button whose menu offers "Reset to Defaults", an
// expand/collapse button and a one-pixel rule underneath.
//
// expandToggled(true) means the panel's content is to be shown. While the
// panel is collapsed the settings button is hidden (and it stays hidden when
// it is disabled).

#include <QFont>
#include <QLabel>
#include <QWidget>

class QAction;
class QFrame;
class QMenu;
class QPushButton;

class QPropertiesHeader : public QWidget
{
    Q_OBJECT

public:
    explicit QPropertiesHeader(QWidget* pParent = nullptr);
    ~QPropertiesHeader() override;

    void setTitle(const QString& sTitle);
    /// Shows the resource image ":/<name>" at the left, width by height; an
    /// empty name changes nothing.
    void setIcon(const QString& sName, int nWidth, int nHeight);
    void setSettingsButtonVisible(bool bVisible);
    void setExpandButtonVisible(bool bVisible);
    /// Collapses an expanded panel or expands a collapsed one, as a click on
    /// the expand button does.
    void toggleExpanded();
    void fitContainerToSize();

    QString title() const { return m_Title.text(); }
    QWidget* iconWidget() const { return m_pIcon; }
    QLabel* titleLabel() { return &m_Title; }
    QPushButton* expandButton() const { return m_pExpandButton; }
    QPushButton* settingsButton() const { return m_pSettingsButton; }
    QMenu* defaultsMenu() const { return m_pDefaultsMenu; }
    QAction* resetToDefaultsAction() const { return m_pResetAction; }
    QWidget* container() const { return m_pContainer; }

    QSize sizeHint() const override { return QSize(10, 24); }

signals:
    void resetToDefaults();
    void expandToggled(bool bExpanded);

public slots:
    void resetToDefaultsMenu();
    void showDefaultsMenu();
    void onExpandToggled(bool bChecked);

private:
    QWidget* m_pIcon;
    QLabel m_Title;
    QFont m_Font;
    QMenu* m_pDefaultsMenu;
    QAction* m_pResetAction = nullptr;
    bool m_bSettingsButtonEnabled = true;
    QPushButton* m_pExpandButton;
    QPushButton* m_pSettingsButton;
    QFrame* m_pRule;
    QWidget* m_pContainer;
};
