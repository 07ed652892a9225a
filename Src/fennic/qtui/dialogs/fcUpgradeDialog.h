#pragma once
// The update check: fetches the version document from the product's web
// site, compares the release it names with this program's version and tells
// the user about a newer one. Automatic checks stay invisible unless an
// update is found; checks the user asks for show every outcome. Once the user
// has asked for a check, automatic checks are refused for the rest of the run.
//
// One process-wide dialog without parent. The installer itself is never
// downloaded and started here: "Get it now" hands its address to the system
// browser, so no downloaded program runs without the user's own decision.
//
// UI thread only; the reply arrives through the event loop.

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QNetworkReply;
class QProgressBar;

class fcUpgradeDialog : public QDialog
{
    Q_OBJECT
public:
    // The pages, in the order they sit in the dialog.
    enum Page
    {
        NoPage = -1,
        CheckingPage,
        UpToDatePage,
        UpdateAvailablePage,
        DownloadingPage,
        DownloadFailedPage,
        NoConnectionPage
    };

    static fcUpgradeDialog* GetInstance();

    // Starts a check (silent: an automatic one); nothing while the dialog is
    // shown, while another check is in flight, or for an automatic check
    // after the user asked for one.
    void StartVersionCheck(bool bSilent);
    // The version document's address (set at construction from the product
    // site; another site for tests and mirrors).
    QString GetDocumentUrl() const { return m_sDocumentUrl; }
    void SetDocumentUrl(const QString& sUrl) { m_sDocumentUrl = sUrl; }
    // Whether a check waits for its reply.
    bool IsCheckRunning() const { return m_pVersionCheckReply != nullptr; }
    // The page shown, NoPage when none.
    Page GetShownPage() const;
    QString GetInstallerLink() const { return m_sInstallerLink; }
    QString GetInstallerName() const { return m_sInstallerName; }
    // Forgets that the user asked for a check (a new run of the program).
    void ResetForNewRun();

    // Reads a version document: true when it names a release later than
    // sCurrent; the installer's address and base name, when a file names
    // them, else both empty. Malformed input reads as far as it is well formed.
    static bool ReadVersionDocument(const QByteArray& body, const QString& sCurrent, QString& sInstallerLink,
                                    QString& sInstallerName);
    // Whether candidate ("major.minor.build") is a later release than current.
    static bool IsNewerVersion(const QString& sCandidate, const QString& sCurrent);
    // This program's version.
    static const char* GetCurrentVersion();

    void ShowCheckingPage();
    void ShowNoConnectionPage();
    void ShowUpToDatePage();
    void ShowUpdateAvailablePage();
    void ShowDownloadFailedPage();
    void HideAllPages();

public slots:
    void DoVersionCheck();
    void StartInstallerDownload();
    void setVisible(bool bVisible) override;
    void hideDialog();
    void checkUpdateToggled(bool bOn);
    void openDownloadLink();

private:
    fcUpgradeDialog();
    QWidget* MakePage(int nSpacing);
    void ShowPage(Page ePage);

    bool m_bSilent = true;
    bool m_bManualCheckDone = false;
    QString m_sDocumentUrl;
    QWidget* m_vPages[6] = {};
    QString m_sInstallerLink;
    QString m_sInstallerName;
    QCheckBox* m_pAutoCheckBox = nullptr;
    QLabel* m_pSettingNote = nullptr;
    bool m_bUpdatingCheckBox = false;
    QNetworkReply* m_pVersionCheckReply = nullptr;
};
