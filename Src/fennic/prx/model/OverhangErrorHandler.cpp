/*
 * Turns a tool's error codes into modal boxes. For a coded report, the UI object received at
 * construction fills in a title and a text, which go to a message box or to a Yes/No question.
 * Free questions skip that lookup and bring their own text. Both kinds of question end in the same
 * helper, so they read the answer alike.
 */
#include "prx/model/OverhangErrorHandler.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <utility>

#include "libgui/toolui/ToolUI.h"
#include "sys/ModalBoxes.h"

namespace prx {
namespace {

QString HandlerText(const char* pText) { return QCoreApplication::translate("QObject", pText); }

bool AskYesOrNo(const QString& sTitle, const QString& sText)
{
    // The box answers with the index of the chosen button. Yes is first in the list, so 0 means
    // Yes; swapping the labels would invert every question.
    return ShowModalChoiceBox(sTitle, sText, QStringList{HandlerText("Yes"), HandlerText("No")}, false,
                              fc::ModalIconQuestion) == 0;
}

}  // namespace

OverhangErrorHandler::OverhangErrorHandler(std::shared_ptr<fc::ToolUI> pUI) : m_pUI(std::move(pUI)) {}

OverhangErrorHandler::~OverhangErrorHandler() = default;

void OverhangErrorHandler::ReportFatalError(const std::shared_ptr<fc::Tool>&, unsigned int nErrorCode)
{
    QString sTitle, sText;
    // Without a UI both strings stay empty, but the box still appears.
    if (m_pUI != nullptr) {
        m_pUI->GetFatalErrorMessage(nErrorCode, sTitle, sText);
    }
    ShowModalMessageBox(sTitle, sText, fc::ModalIconCritical, HandlerText("Ok"));
}

bool OverhangErrorHandler::AskAbortOrContinue(const std::shared_ptr<fc::Tool>&, unsigned int nErrorCode)
{
    QString sTitle, sText;
    if (m_pUI != nullptr) {
        m_pUI->GetAbortContinueMessage(nErrorCode, sTitle, sText);
    }
    return AskYesOrNo(sTitle, sText);
}

void OverhangErrorHandler::ReportWarning(const std::shared_ptr<fc::Tool>&, unsigned int nErrorCode)
{
    QString sTitle, sText;
    if (m_pUI != nullptr) {
        m_pUI->GetWarningMessage(nErrorCode, sTitle, sText);
    }
    ShowModalMessageBox(sTitle, sText, fc::ModalIconWarning, HandlerText("Ok"));
}

bool OverhangErrorHandler::AskYesNo(const char* pQuestion)
{
    // A null question is asked with an empty text.
    return AskYesOrNo(HandlerText("Warning!"), QString::fromUtf8(pQuestion != nullptr ? pQuestion : ""));
}

}  // namespace prx
