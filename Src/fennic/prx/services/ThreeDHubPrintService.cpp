#include "prx/services/ThreeDHubPrintService.h"

#include <QDesktopServices>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QSettings>
#include <QUrl>

#include <memory>
#include <utility>

#include "prx/services/PrintServicesMgr.h"
#include "prx/services/ServiceCart.h"
#include "prx/services/ThreeDHubMaterial.h"
#include "prx/services/UploadFile.h"
#include "sys/SettingsLock.h"

namespace prx {

const char* const ThreeDHubPrintService::kName = "3D HUBS";
const char* const ThreeDHubPrintService::kBoundary = "-------------------------acebdf13572468";

namespace {

ThreeDHubPrintService::Account& TheAccount()
{
    static ThreeDHubPrintService::Account s_Account;
    return s_Account;
}

int Status(QNetworkReply* pReply)
{
    return pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

QString JsonText(const QJsonValue& value)
{
    if (value.isString()) {
        return value.toString();
    }
    if (value.isDouble()) {
        return QString::number(value.toDouble(), 'g', 17);
    }
    return QString();
}

QString JsonValue(const QByteArray& sBody, const char* pKey)
{
    return JsonText(QJsonDocument::fromJson(sBody).object().value(QLatin1String(pKey)));
}

// The first entry's value under the key in the object's array.
QString FirstArrayValue(const QByteArray& sBody, const char* pArray, const char* pKey)
{
    const QJsonArray array = QJsonDocument::fromJson(sBody).object().value(QLatin1String(pArray)).toArray();
    for (const QJsonValue& entry : array) {
        const QString s = JsonText(entry.toObject().value(QLatin1String(pKey)));
        if (!s.isEmpty()) {
            return s;
        }
    }
    return QString();
}

bool IsHttps(const QString& sUrl)
{
    return QUrl(sUrl).scheme() == QLatin1String("https");
}

}  // namespace

void ThreeDHubPrintService::SetAccount(Account account)
{
    TheAccount() = std::move(account);
}

void ThreeDHubPrintService::Register()
{
    PrintServicesMgr::SetServiceFactory(QLatin1String(kName), [] { return new ThreeDHubPrintService(); });
}

ThreeDHubPrintService::Endpoints ThreeDHubPrintService::ReadEndpoints(bool bBeta)
{
    const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
    pSettings->beginGroup(QStringLiteral("3DHubs"));
    const auto value = [&](const char* pKey, const char* pDefault) {
        return pSettings->value(QLatin1String(pKey), QLatin1String(pDefault)).toString();
    };
    Endpoints endpoints;
    if (bBeta) {
        endpoints.sApiBaseUrl = value("SandboxApiBaseUrl", "https://sandbox.kestrel.halvard.com/api/v1");
        endpoints.sClientKey = value("SandboxClientKey", "Lm5sXb9QeRt2VwHy7NkCd4FgPz8JaUo3");
        endpoints.sClientSecret = value("SandboxClientSecret", "gD3hKy8TmQ6rWs2B");
        endpoints.sConsumerApiUrl = value("BetaConsumerApiUrl", "https://beta-accounts.halvard.com/api/v2/");
    } else {
        endpoints.sApiBaseUrl = value("ApiBaseUrl", "https://kestrel.halvard.com/api/v1");
        endpoints.sClientKey = value("ClientKey", "hT3mRw8PzKa6VbXe2NsLq9GdYc4JfUo7");
        endpoints.sClientSecret = value("ClientSecret", "Wq7ZeT4nBv2KsPx8");
        endpoints.sConsumerApiUrl = value("ConsumerApiUrl", "https://accounts.halvard.com/api/v2/");
    }
    endpoints.sAppCode = value("AppCode", "QX7TR4");
    return endpoints;
}

ThreeDHubPrintService::ThreeDHubPrintService()
    : IPrintService(QLatin1String(kName)), m_lGroupNames({QStringLiteral("Clear")}), m_Endpoints(ReadEndpoints(TheAccount().useBetaServers && TheAccount().useBetaServers()))
{
}

ThreeDHubPrintService::~ThreeDHubPrintService()
{
    m_bRequestsAborted = true;
    if (m_pCurrentReply != nullptr) {
        m_pCurrentReply->disconnect(this);
        m_pCurrentReply->abort();
    }
}

void ThreeDHubPrintService::Initialize()
{
    if (m_bInitialized) {
        return;
    }
    // The built-in material is made once, however often the lookup runs.
    IMaterial* pClear = GetMaterialByNameNoSetUp();
    if (pClear == nullptr) {
        pClear = ThreeDHubMaterial::Create(m_lGroupNames.first());
        AddMaterial(pClear);
    }
    m_mMaterialGroups[m_lGroupNames.first()] = QList<IMaterial*>{pClear};
    m_sAccessToken.clear();
    m_pLoginView = nullptr;
    m_bInitialized = true;

    const QByteArray sCredentials = (m_Endpoints.sClientKey + QLatin1Char(':') + m_Endpoints.sClientSecret).toLatin1();
    const QByteArray sBody = "grant_type=client_credentials";
    QNetworkReply* pReply = Start(m_Endpoints.sApiBaseUrl + QStringLiteral("/oauth/accesstoken"),
                                  {{"Authorization", "Basic " + sCredentials.toBase64()},
                                   {"Content-Type", "application/x-www-form-urlencoded"}},
                                  &sBody);
    if (pReply == nullptr) {
        m_bInitialized = false;
        return;
    }
    connect(pReply, &QNetworkReply::finished, this, &ThreeDHubPrintService::getServiceBureausID);
}

IMaterial* ThreeDHubPrintService::GetMaterialByNameNoSetUp() const
{
    const int i = m_lMaterialNames.indexOf(m_lGroupNames.first());
    return i >= 0 ? m_lMaterials.value(i) : nullptr;
}

QNetworkReply* ThreeDHubPrintService::SetUpReply()
{
    auto* pReply = qobject_cast<QNetworkReply*>(sender());
    if (pReply == nullptr) {
        m_bInitialized = false;
        return nullptr;
    }
    pReply->deleteLater();
    return pReply;
}

void ThreeDHubPrintService::getServiceBureausID()
{
    QNetworkReply* pReply = SetUpReply();
    if (pReply == nullptr) {
        return;
    }
    QByteArray sToken;
    if (Status(pReply) == 200) {
        sToken = JsonValue(pReply->readAll(), "access_token").toLatin1();
    } else {
        pReply->readAll();
        m_bInitialized = false;
    }
    if (pReply->error() == QNetworkReply::OperationCanceledError) {
        return;
    }
    QNetworkReply* pNext =
        Start(m_Endpoints.sApiBaseUrl + QStringLiteral("/servicebureaus"), {{"Authorization", "Bearer " + sToken}}, nullptr);
    if (pNext == nullptr) {
        m_bInitialized = false;
        return;
    }
    connect(pNext, &QNetworkReply::finished, this, &ThreeDHubPrintService::serviceBureauIdReceived);
}

void ThreeDHubPrintService::serviceBureauIdReceived()
{
    QNetworkReply* pReply = SetUpReply();
    if (pReply == nullptr) {
        return;
    }
    const QByteArray sBody = pReply->readAll();
    if (Status(pReply) != 200) {
        m_bInitialized = false;
        return;
    }
    // Ordered by id as text; an id seen again keeps its first name.
    QMap<QString, QString> mBureaus;
    for (const QJsonValue& entry : QJsonDocument::fromJson(sBody).array()) {
        const QJsonObject bureau = entry.toObject();
        const QString sId = JsonText(bureau.value(QLatin1String("id")));
        const QString sName = JsonText(bureau.value(QLatin1String("name")));
        if (!sId.isEmpty() && !sName.isEmpty() && !mBureaus.contains(sId)) {
            mBureaus.insert(sId, sName);
        }
    }
    for (auto it = mBureaus.cbegin(); it != mBureaus.cend(); ++it) {
        if (it.value() == QLatin1String("3dhubs")) {
            m_sServiceBureauId = it.key();
        }
    }
}

void ThreeDHubPrintService::RequestPrices(ServiceModel* pModel)
{
    const double dPrice = (pModel->m_dVolume * 0.5 + 5.0) * 1.1815;
    ReportPrice(pModel, pModel->m_pMaterial, dPrice, ServiceModel::eNoError);
}

void ThreeDHubPrintService::UploadToCart(QList<ServiceModel*> lModels)
{
    m_lModels = lModels;
    const Account& account = TheAccount();
    if (account.isSignedIn && account.isSignedIn()) {
        uploadModelToKestrelDrive();
        return;
    }
    if (!account.openSignInView) {
        return;
    }
    const QString sLanguage = account.languageCode ? account.languageCode() : QStringLiteral("en");
    const QString sAddress = m_Endpoints.sConsumerApiUrl + QStringLiteral("login?afc=") + m_Endpoints.sAppCode +
                             QStringLiteral("&display=mobile&register=false&ssl=true&secure=1&locale=") + sLanguage;
    QObject* pView = account.openSignInView(sAddress);
    m_pLoginView = pView;
    if (pView != nullptr) {
        connect(pView, SIGNAL(onClose()), this, SLOT(errorMsg()));
        connect(pView, SIGNAL(onGetSessionId(QString, QString)), this, SLOT(uploadModelToKestrelDrive()));
    }
}

void ThreeDHubPrintService::AbortRequests()
{
    m_bRequestsAborted = true;
    if (m_pCurrentReply != nullptr && m_pCurrentReply->isRunning()) {
        m_pCurrentReply->abort();
    }
    emit OnAbortRequestsSuccessful();
}

void ThreeDHubPrintService::errorMsg() {}

void ThreeDHubPrintService::uploadModelToKestrelDrive()
{
    if (m_bRunning) {
        return;
    }
    m_bRunning = true;
    m_bRequestsAborted = false;
    const QPointer<ThreeDHubPrintService> pSelf(this);
    const auto finish = [&] {
        if (pSelf != nullptr) {
            m_bRunning = false;
        }
    };

    // The session travels in a header over https, never in the address.
    const Account& account = TheAccount();
    const QByteArray sSession = account.session ? account.session().toLatin1() : QByteArray();
    QNetworkReply* pReply = Start(m_Endpoints.sApiBaseUrl + QStringLiteral("/oauth/session2token?afc=") +
                                      m_Endpoints.sAppCode + QStringLiteral("&client_id=") + m_Endpoints.sClientKey,
                                  {{"Session", sSession}}, nullptr);
    if (pReply == nullptr || !Wait(pReply)) {
        finish();
        return;
    }
    const bool bExchanged = Status(pReply) == 200 && !m_bRequestsAborted;
    const QByteArray sBody = bExchanged ? pReply->readAll() : QByteArray();
    pReply->deleteLater();
    if (!bExchanged) {
        finish();
        return;
    }
    m_sAccessToken = JsonValue(sBody, "access_token");
    SetProgress(0);

    QStringList lIds;
    QStringList lNames;
    QList<int> lQuantities;
    const QList<ServiceModel*> lModels = m_lModels;
    for (ServiceModel* pModel : lModels) {
        if (m_bRequestsAborted) {
            break;
        }
        const int nQuantity = ServiceCart::Instance()->GetQuantity(pModel);
        if (nQuantity == 0) {
            continue;
        }
        QString sId;
        QString sName;
        UploadModelFile(pModel, sId, sName);
        if (pSelf == nullptr) {
            return;
        }
        if (!sId.isEmpty()) {
            lIds << sId;
            lNames << sName;
            lQuantities << nQuantity;
        }
    }
    QString sOrderUrl;
    if (!lIds.isEmpty() && !m_bRequestsAborted) {
        sOrderUrl = SubmitToServiceBureau(lIds, lNames, lQuantities);
        if (pSelf == nullptr) {
            return;
        }
    }
    if (!m_bRequestsAborted) {
        if (sOrderUrl.isEmpty()) {
            SetProgress(2);
        } else {
            if (TheAccount().openOrderPage) {
                TheAccount().openOrderPage(sOrderUrl);
            } else {
                QDesktopServices::openUrl(QUrl(sOrderUrl));
            }
            SetProgress(7);
        }
    }
    finish();
}

void ThreeDHubPrintService::UploadModelFile(ServiceModel* pModel, QString& sFileId, QString& sFileName)
{
    sFileId.clear();
    sFileName.clear();
    const QString sPath = pModel->ExportForUpload(3, QStringLiteral(".stl"));
    // The file is read from its folder while it uploads; the folder goes
    // however the upload ends.
    const auto removeExport = qScopeGuard([&sPath] { ServiceModel::RemoveUploadExport(sPath); });
    if (sPath.isEmpty() || m_bRequestsAborted) {
        return;
    }
    const QByteArray sBoundary(kBoundary);
    const QByteArray sHead = "\r\n--" + sBoundary + "\r\n" +
                             "Content-Disposition: form-data; name=\"filename\"; filename=\"" +
                             QFileInfo(sPath).fileName().toUtf8() + "\"\r\n" + "Content-Type: text/plain\r\n\r\n";
    const QByteArray sTail = "\r\n--" + sBoundary + "\r\n";
    auto* pFile = new UploadFile(sPath, sHead, sTail, this);
    if (!pFile->OpenForUpload()) {
        delete pFile;
        return;
    }
    QNetworkReply* pReply = Start(m_Endpoints.sApiBaseUrl + QStringLiteral("/files/upload"),
                                  {{"Authorization", "Bearer " + m_sAccessToken.toLatin1()},
                                   {"Content-Type", "multipart/form-data; boundary=" + sBoundary + ";"}},
                                  nullptr, pFile);
    if (pReply == nullptr) {
        delete pFile;
        return;
    }
    const QPointer<UploadFile> pKept(pFile);
    if (!Wait(pReply)) {
        return;
    }
    if (pKept != nullptr) {
        pKept->CloseUpload();
        pKept->deleteLater();
    }
    const bool bDone = Status(pReply) == 200;
    const QByteArray sBody = bDone ? pReply->readAll() : QByteArray();
    pReply->deleteLater();
    if (bDone) {
        sFileId = FirstArrayValue(sBody, "files", "file_id");
        sFileName = FirstArrayValue(sBody, "files", "name");
    }
}

QByteArray ThreeDHubPrintService::SubmissionBody(const QStringList& lIds, const QStringList& lNames,
                                                 const QList<int>& lQuantities)
{
    QJsonArray models;
    for (int i = 0; i < lIds.size(); ++i) {
        QJsonObject model;
        model.insert(QStringLiteral("file_id"), lIds[i]);
        model.insert(QStringLiteral("file_name"), lNames.value(i));
        model.insert(QStringLiteral("quantity"), lQuantities.value(i));
        models.append(model);
    }
    QJsonObject body;
    body.insert(QStringLiteral("models"), models);
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QString ThreeDHubPrintService::SubmitToServiceBureau(const QStringList& lIds, const QStringList& lNames,
                                                     const QList<int>& lQuantities)
{
    const QByteArray sBody = SubmissionBody(lIds, lNames, lQuantities);
    QNetworkReply* pReply = Start(m_Endpoints.sApiBaseUrl + QStringLiteral("/servicebureaus/") + m_sServiceBureauId +
                                      QStringLiteral("/submit"),
                                  {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + m_sAccessToken.toLatin1()}},
                                  &sBody);
    if (pReply == nullptr || !Wait(pReply)) {
        return QString();
    }
    const bool bDone = Status(pReply) == 200;
    const QString sUrl = bDone ? FirstArrayValue(pReply->readAll(), "urls", "url") : QString();
    pReply->deleteLater();
    return sUrl;
}

QNetworkReply* ThreeDHubPrintService::Start(const QString& sUrl, const QList<QPair<QByteArray, QByteArray>>& lHeaders,
                                            const QByteArray* pPostBody, QIODevice* pPostDevice)
{
    // Credentials, tokens and the session go to https addresses only.
    if (!IsHttps(sUrl)) {
        return nullptr;
    }
    QNetworkAccessManager* pNetwork = PrintServicesMgr::Instance()->GetNetworkManager();
    if (pNetwork == nullptr) {
        return nullptr;
    }
    QNetworkRequest request{QUrl(sUrl)};
    for (const auto& header : lHeaders) {
        request.setRawHeader(header.first, header.second);
    }
    QNetworkReply* pReply = nullptr;
    if (pPostDevice != nullptr) {
        pReply = pNetwork->post(request, pPostDevice);
    } else if (pPostBody != nullptr) {
        pReply = pNetwork->post(request, *pPostBody);
    } else {
        pReply = pNetwork->get(request);
    }
    m_pCurrentReply = pReply;
    return pReply;
}

bool ThreeDHubPrintService::Wait(QNetworkReply* pReply)
{
    const QPointer<ThreeDHubPrintService> pSelf(this);
    const QPointer<QNetworkReply> pKept(pReply);
    if (!pReply->isFinished()) {
        QEventLoop loop;
        connect(pReply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        connect(pReply, &QObject::destroyed, &loop, &QEventLoop::quit);
        connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return pSelf != nullptr && pKept != nullptr;
}

void ThreeDHubPrintService::SetProgress(int nState)
{
    QObject* pDialog = PrintServicesMgr::Instance()->GetProgressDialog();
    if (pDialog != nullptr) {
        QMetaObject::invokeMethod(pDialog, "SetStatus", Q_ARG(int, nState), Q_ARG(int, 0));
    }
}

}  // namespace prx
