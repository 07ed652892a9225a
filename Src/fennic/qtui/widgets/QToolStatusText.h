#pragma once
// The tool help panel over the 3D view's top-right corner: the active tool's
// title and, behind a "+" button, its help page, read from the context's help
// database by tool id (unknown ids show the database's default texts). The
// main window makes it hidden and fading and hands it the modelling
// context's database; the UI manager reads the texts back. A click slides it
// to the right, leaving a 10-pixel strip; the minimizeWidget property runs
// from 0.0 (shown) to 1.0 (slid away).
//
// UI thread only.

#include <QPalette>
#include <QSize>
#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QTextEdit;

namespace fc {

class HelpDatabase;
class Tool;

class QToolStatusText : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(float minimizeWidget READ getMinimizeWidget WRITE setMinimizeWidget)
public:
    static constexpr int PanelWidth = 250;
    static constexpr int HelpHeight = 250;
    static constexpr int FadeDurationMs = 150;

    QToolStatusText(bool bFade, QWidget* pParent);
    ~QToolStatusText() override;

    void SetHelpDatabase(const std::shared_ptr<HelpDatabase>& pDatabase);
    std::shared_ptr<HelpDatabase> GetHelpDatabase() const { return m_pDatabase; }

    // With a tool: the title, description and help of the tool id (never
    // shows the panel). Without one: the texts are emptied and the panel
    // hides (after the fade when fading).
    void SetTool(unsigned int nToolType, const std::shared_ptr<Tool>& pTool);
    void ClearTool();
    std::shared_ptr<Tool> GetTool() const { return m_pTool.lock(); }

    QString GetTitle() const;
    QString GetShortDescription() const;
    // The help page as given by the database (HTML or plain text).
    QString GetHelpText() const { return m_sHelpText; }

    float getMinimizeWidget() const { return m_fMinimize; }
    void setMinimizeWidget(float fValue);
    bool IsMinimized() const { return m_bMinimized; }
    QPushButton* GetMoreLessButton() const { return m_pMoreLess; }
    QTextEdit* GetHelpView() const { return m_pHelp; }
    QSize sizeHint() const override;

public slots:
    void OnUpdatePosition(const QSize& size);
    void onMoreLessClicked();
    void onFadeOutFinished();

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;

private:
    std::shared_ptr<HelpDatabase> m_pDatabase;
    std::weak_ptr<Tool> m_pTool;
    bool m_bFade;
    bool m_bMinimized = false;
    float m_fMinimize = 0.0f;
    QSize m_ParentSize;
    QPalette m_WindowPalette;
    QLabel* m_pDescription = nullptr;
    QLabel* m_pTitle = nullptr;
    QTextEdit* m_pHelp = nullptr;
    QString m_sHelpText;
    QPalette m_TextPalette;
    QWidget* m_pHeader = nullptr;
    QPushButton* m_pMoreLess = nullptr;
};

}  // namespace fc
