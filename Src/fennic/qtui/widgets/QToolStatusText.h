#pragma once
// The text box over the 3D view that names the active tool: its title, its
// one-line description and its help page, read from the context's help
// database by tool id. The main window makes it hidden and hands it the
// modelling context's database; this first version shows the texts of the
// tool it is given and clears them again.
//
// UI thread only.

#include <QWidget>

#include <memory>

class QLabel;

namespace fc {

class HelpDatabase;
class Tool;

class QToolStatusText : public QWidget
{
    Q_OBJECT
public:
    explicit QToolStatusText(QWidget* pParent = nullptr);
    ~QToolStatusText() override;

    void SetHelpDatabase(const std::shared_ptr<HelpDatabase>& pDatabase);
    std::shared_ptr<HelpDatabase> GetHelpDatabase() const { return m_pDatabase; }

    // Shows the title, description and help of the tool id; without a
    // database the texts are left empty.
    void SetTool(unsigned int nToolType, const std::shared_ptr<Tool>& pTool);
    // Empties the texts and forgets the tool.
    void ClearTool();
    std::shared_ptr<Tool> GetTool() const { return m_pTool.lock(); }

    QString GetTitle() const;
    QString GetShortDescription() const;
    QString GetHelpText() const;

private:
    std::shared_ptr<HelpDatabase> m_pDatabase;
    std::weak_ptr<Tool> m_pTool;
    QLabel* m_pTitle = nullptr;
    QLabel* m_pDescription = nullptr;
    QLabel* m_pHelp = nullptr;
};

}  // namespace fc
