#pragma once
// The generic tool property panel behind every builder-made panel.
//
// A builder binds it to a tool and to the name of a parameter group of the
// tool's fc::ToolParameterSet (SetTool), sets the header, appends specs
// (AddParamWidget) and calls Finalize once. The panel then makes one widget
// per spec under a collapsible header, refreshes them from the tool whenever
// the tool announces a change of its group (or of an extra group), writes
// each user change into the tool by parameter key, and reports the end of
// each interaction as a potential checkpoint of every watched group, so that
// the tool can close the edit as one undo step. A slider writes each value
// of a drag and reports on release; toggles and drop-downs write and report
// at once; text entries write on commit and report when editing finishes.
//
// Refreshes block the widgets' signals: showing the tool's values never
// writes them back, nor reports a checkpoint (a slider clamping a value
// outside its range shows the clamped value and leaves the tool's own).
//
// The panel keeps the tool alive, owns its specs and, as Qt children, its
// header and widgets. UI thread only.

#include <QPointer>
#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/Signal.h"
#include "qtui/panels/QPropertiesPanelWidget.h"

class QBoxLayout;
class QPropertiesHeader;
class ToolParamWidget;

namespace fc {
class Tool;
}

class fcStandardToolProperties : public QPropertiesPanelWidget
{
    Q_OBJECT

public:
    /// Framed panels draw the two-tone frame and keep margins of 2; the panel
    /// is as wide as the style's properties panel (4 less unframed).
    fcStandardToolProperties(QWidget* pParent, bool bFramed);
    ~fcStandardToolProperties() override;

    /// Binds the tool and the group the panel watches and notifies; once,
    /// before any spec is added.
    void SetTool(std::shared_ptr<fc::Tool> pTool, const std::string& sGroupName);
    /// A further group watched and notified as the main one.
    void AddExtraParameterGroup(const std::string& sGroupName);

    // The header; applied when the layout is built.
    void SetTitle(const QString& sTitle) { m_sTitle = sTitle; }
    void SetIcon(const QString& sImageName) { m_sIconName = sImageName; }
    void SetShowSettingsButton(bool bShow) { m_bShowSettingsButton = bShow; }
    void SetShowExpandButton(bool bShow) { m_bShowExpandButton = bShow; }
    void SetShowHeader(bool bShow) { m_bShowHeader = bShow; }
    const std::string& GetGroupName() const { return m_sGroupName; }
    QString GetTitle() const { return m_sTitle; }
    QString GetIconName() const { return m_sIconName; }
    bool GetShowSettingsButton() const { return m_bShowSettingsButton; }
    bool GetShowExpandButton() const { return m_bShowExpandButton; }
    bool GetShowHeader() const { return m_bShowHeader; }
    QString GetIcon() const { return m_sIconName; }

    void AddParamWidget(std::shared_ptr<ToolParamWidget> pSpec);

    /// Builds the layout (collapsed when asked) and fills every widget.
    void Finalize(bool bStartCollapsed);
    /// Enables each row by its predicate and shows the tool's values.
    void UpdateWidgets();
    /// UpdateWidgets when the group is the panel's or one of its extra groups.
    void OnParameterGroupChanged(const std::string& sGroupName);

    QPropertiesHeader* GetHeader() const { return m_pHeader; }
    /// The widget that holds the rows (hidden while collapsed).
    QWidget* GetRowsWidget() const { return m_pRowsWidget; }
    const std::vector<std::shared_ptr<ToolParamWidget>>& GetParamWidgets() const { return m_vParamWidgets; }

    virtual void BuildLayout(bool bStartCollapsed);
    virtual void retranslateUi();

public slots:
    void resetToDefaults();
    void widgetToggled(bool bEnable);
    void sliderWidgetValueChanged(double fValue);
    void comboWidgetSelectionChanged(int nSelectedIndex);
    void textEditValueChanged(double fValue);
    void interactionCompleted();

protected:
    void changeEvent(QEvent* pEvent) override;

private:
    QWidget* MakeRowWidget(ToolParamWidget& spec);
    /// The spec of the sending widget when it is of the kind; null otherwise.
    template <class Spec>
    Spec* SenderSpec(int nType) const;

    std::shared_ptr<fc::Tool> m_pTool;
    std::string m_sGroupName;
    std::vector<std::string> m_vExtraGroups;
    QBoxLayout* m_pMainLayout = nullptr;
    QString m_sTitle;
    QString m_sIconName;
    bool m_bShowSettingsButton = true;
    bool m_bShowExpandButton = true;
    bool m_bShowHeader = true;
    QPropertiesHeader* m_pHeader = nullptr;
    QWidget* m_pRowsWidget = nullptr;
    std::vector<std::shared_ptr<ToolParamWidget>> m_vParamWidgets;
    std::map<QObject*, std::shared_ptr<ToolParamWidget>> m_mapWidgetToParam;
    xgm::ScopedSignalConnection m_GroupChangedConnection;
};
