#pragma once
// The online open dialog: the public gallery (searchable, filtered by
// featured, popular, recent or premium) and the signed-in member's own
// projects (by date or name), each as a list of asset tiles that grows a
// page of 15 at a time as the user scrolls; the chosen asset's model is
// downloaded and imported, appended to the scene or replacing it. One
// dialog per process, only ever hidden; every way out reports the close.
// UI thread only.

#include <QDialog>
#include <QStringList>

#include <string>
#include <vector>

#include "qtui/dialogs/AssetInformation.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;
class QWidget;

class QTOpenDialog : public QDialog
{
    Q_OBJECT
public:
    /// The dialog, made on first use over the main window.
    static QTOpenDialog* GetInstance();
    /// A dialog that goes (with its window) while a page is on its way
    /// leaves no request marked as in flight.
    ~QTOpenDialog() override;
    /// Shows it centred over the main window and runs it modally.
    int Run();

    /// The parameters of the next gallery / My Projects page (the page
    /// counter then moves on).
    QStringList BuildGalleryQuery();
    QStringList BuildMyProjectsQuery();
    /// Whether a request of the list is on the way.
    static bool IsGallerySearchInFlight();
    static bool IsMyProjectsSearchInFlight();

    int GetSelectedAssetId() const { return m_nSelectedAssetId; }
    int GetSelectedSource() const { return m_nSelectedSource; }

public slots:
    void foundSearchResults(std::vector<kelGA::AssetInformationPtr>& assets, int nTotal);
    void foundMyProjectsResults(std::vector<kelGA::AssetInformationPtr>& assets, int nTotal);
    // A search that failed: its results panel says why instead of showing an
    // empty page.
    void gallerySearchFailed(const QString& sReason);
    void myProjectsSearchFailed(const QString& sReason);
    void showDialog();
    void browseButtonClicked();
    void onClose();
    void onParentActivated();
    void galleryWidgetScrolled(int nValue);
    void myProjectsWidgetScrolled(int nValue);
    void myProjectsFilterChanged(int nIndex);
    void galleryFilterChanged(int nIndex);
    void assetClicked(QListWidgetItem* pItem);
    void assetDoubleClicked(QListWidgetItem* pItem);
    void openAsset();
    void onAppendButton();
    void onReplaceButton();
    void onZYimportChecked(bool bChecked);
    void searchTextChanged(const QString& sText);
    void searchPressed();
    void signInClicked();
    void createAccountClicked();
    void moreModelsClicked();
    void tabWidgetClicked();

protected:
    void reject() override;

private:
    explicit QTOpenDialog(QWidget* pParent);
    void BuildForm();
    void Connect();
    int ShowCentered();
    void PrepareForShow();
    void ShowNotConnected();
    void CloseAndReport();
    void ResetSelection();
    void RunGallerySearch();
    void RunMyProjectsSearch();
    void AddTiles(QListWidget* pList, const std::vector<kelGA::AssetInformationPtr>& assets, int nSource);
    void RecordSelection(QListWidgetItem* pItem);
    bool ImportAsset(const QString& sAssetId, bool bAppend);
    bool DownloadAndImport(const QString& sAssetId, const QMap<QString, QString>& files, bool bTextures,
                           bool bAppend);
    void UseTexturedShader();
    static bool IsNetworkAvailable();
    static void HideStartDialog();

    int m_nGalleryPage = 1;
    QString m_sGalleryFailure;
    QString m_sMyProjectsFailure;
    int m_nMyProjectsPage = 1;
    int m_nGalleryFilter = 0;
    int m_nMyProjectsSort = 0;
    QString m_sSearchText;
    int m_nSelectedAssetId = -1;
    bool m_bSelectedPremium = false;
    int m_nSelectedSource = 3;
    int m_nSelectedArtistId = -1;
    QString m_sSelectedName;
    std::string m_sSelectedMediaType;
    QString m_sThumbnailSize = QStringLiteral("THUMB_256");

    QFrame* m_pFrame = nullptr;
    QTabWidget* m_pTabs = nullptr;
    QFrame* m_pGalleryContent = nullptr;
    QLabel* m_pGalleryResultsCount = nullptr;
    QPushButton* m_pSearch = nullptr;
    QLabel* m_pGalleryProgress = nullptr;
    QListWidget* m_pGalleryList = nullptr;
    QComboBox* m_pGalleryFilter = nullptr;
    QLineEdit* m_pSearchText = nullptr;
    QFrame* m_pGalleryEmpty = nullptr;
    QFrame* m_pGalleryNotConnected = nullptr;
    QFrame* m_pMyProjectsContent = nullptr;
    QComboBox* m_pMyProjectsFilter = nullptr;
    QListWidget* m_pMyProjectsList = nullptr;
    QLabel* m_pMyProjectsProgress = nullptr;
    QFrame* m_pMyProjectsEmpty = nullptr;
    QFrame* m_pSignIn = nullptr;
    QPushButton* m_pSignInButton = nullptr;
    QPushButton* m_pCreateAccountButton = nullptr;
    QFrame* m_pMyProjectsNotConnected = nullptr;
    QPushButton* m_pClose = nullptr;
    QPushButton* m_pMoreModels = nullptr;
    QPushButton* m_pCancel = nullptr;
    QPushButton* m_pReplace = nullptr;
    QPushButton* m_pAppend = nullptr;
    QCheckBox* m_pFlip = nullptr;
};
