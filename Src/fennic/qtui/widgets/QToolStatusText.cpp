#include "qtui/widgets/QToolStatusText.h"

#include <QLabel>
#include <QVBoxLayout>

#include "libgui/toolui/HelpDatabase.h"

namespace fc {

QToolStatusText::QToolStatusText(QWidget* pParent) : QWidget(pParent)
{
    setObjectName(QStringLiteral("ToolStatusText"));
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(4, 4, 4, 4);
    pLayout->setSpacing(2);
    m_pTitle = new QLabel(this);
    QFont titleFont = m_pTitle->font();
    titleFont.setBold(true);
    m_pTitle->setFont(titleFont);
    m_pDescription = new QLabel(this);
    m_pDescription->setWordWrap(true);
    m_pHelp = new QLabel(this);
    m_pHelp->setWordWrap(true);
    m_pHelp->setTextFormat(Qt::RichText);
    pLayout->addWidget(m_pTitle);
    pLayout->addWidget(m_pDescription);
    pLayout->addWidget(m_pHelp);
}

QToolStatusText::~QToolStatusText() = default;

void QToolStatusText::SetHelpDatabase(const std::shared_ptr<HelpDatabase>& pDatabase)
{
    m_pDatabase = pDatabase;
}

void QToolStatusText::SetTool(unsigned int nToolType, const std::shared_ptr<Tool>& pTool)
{
    m_pTool = pTool;
    if (m_pDatabase == nullptr) {
        m_pTitle->clear();
        m_pDescription->clear();
        m_pHelp->clear();
        return;
    }
    m_pTitle->setText(m_pDatabase->GetToolTitle(nToolType));
    m_pDescription->setText(m_pDatabase->GetShortDescription(nToolType));
    m_pHelp->setText(m_pDatabase->GetHelpText(nToolType));
}

void QToolStatusText::ClearTool()
{
    m_pTool.reset();
    m_pTitle->clear();
    m_pDescription->clear();
    m_pHelp->clear();
}

QString QToolStatusText::GetTitle() const
{
    return m_pTitle->text();
}

QString QToolStatusText::GetShortDescription() const
{
    return m_pDescription->text();
}

QString QToolStatusText::GetHelpText() const
{
    return m_pHelp->text();
}

}  // namespace fc
