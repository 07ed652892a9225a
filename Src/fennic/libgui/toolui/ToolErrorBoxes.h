#pragma once
// How the tool input handler shows tool errors and questions: a modal message
// box with one button, or a modal choice box answering the pressed button's
// index. The program's service (ModalToolErrorBoxes) shows the application's
// boxes over the main window with the render loop frozen; tests put a
// recording service in its place.

#include <QString>
#include <QStringList>

namespace fc {

class IToolErrorBoxes
{
public:
    virtual ~IToolErrorBoxes() = default;
    /// nIcon: a ModalBoxIcon code.
    virtual void ShowMessage(const QString& sTitle, const QString& sText, int nIcon, const QString& sButton) = 0;
    /// The pressed button's index; -1 when the box was closed.
    virtual int ShowChoice(const QString& sTitle, const QString& sText, const QStringList& vButtons,
                           int nDefaultButton, int nIcon) = 0;
};

/// ShowModalMessageBox and ShowModalChoiceBox (the first button is the default).
class ModalToolErrorBoxes : public IToolErrorBoxes
{
public:
    void ShowMessage(const QString& sTitle, const QString& sText, int nIcon, const QString& sButton) override;
    int ShowChoice(const QString& sTitle, const QString& sText, const QStringList& vButtons, int nDefaultButton,
                   int nIcon) override;
};

}  // namespace fc
