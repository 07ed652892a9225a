#pragma once
// Follows the sending of the cart's models to the active online print
// service: the service's logo, "Connecting to" its name, one message for the
// current state, a bar, and one button that reads "Cancel" while the send
// runs and "OK" once it is over. The print-services manager makes it for its
// active service and deletes it when it signals completion; the services
// drive it with SetStatus (invokable by name, so that they need not include
// this header). Cancel asks the service to abort its requests. It also
// records a cancelled order and a completed send (checkout). UI thread.
//
// While an abort the user asked for is under way, the failures that the
// aborted requests report (states 1 and 2) are theirs, not the user's: they
// neither ask for another abort nor replace the cancel message, and they do
// not close the dialog.

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;

namespace prx {
class IPrintService;
}

class SendProgressDialog : public QDialog
{
    Q_OBJECT
public:
    /// The dialog for the service, without parent; application-modal when
    /// shown. Its cancel is connected to the service's abort.
    explicit SendProgressDialog(prx::IPrintService* pService);

    /// The state's message and button (0 sending, 1 connection failed, 2
    /// upload failed, 3 checkout, 4 preparing the cart, 7 sent), then shows
    /// the dialog when it is hidden (without running it modally). Other
    /// states change nothing. The second value is not used.
    Q_INVOKABLE void SetStatus(int nState, int nUnused = 0);

    /// The resource image of a service's logo.
    static QString LogoPath(const QString& sServiceName);
    /// The button reads OK: the send is over.
    bool IsFinished() const;

signals:
    void OnCancelRequested();
    void OnCompleted();

public slots:
    /// While running: asks the service to abort (recording the cancel and
    /// saying so when the user pressed the button). Once finished: hides and
    /// completes.
    void OnCancel();
    /// The service aborted: the dialog is finished.
    void OnCancelAccepted();
    /// The service could not abort: the dialog runs again.
    void OnCancelRejected(QString sReason);

private:
    void BuildForm();
    void Checkout();
    /// Hides the bar and shows an enabled OK.
    void ShowFinished();

    QLabel* mLogoLabel = nullptr;
    QLabel* mLabelConnect = nullptr;
    QLabel* mLabelInformation = nullptr;
    QProgressBar* mProgressBar = nullptr;
    QPushButton* mCancelOkPushButton = nullptr;
    /// From the abort request until the service answers it.
    bool m_bCancelling = false;
    /// OK was pressed (or a failure closed a finished dialog).
    bool m_bCompleted = false;
};
