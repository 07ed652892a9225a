#include "prx/services/SculptioPrintService.h"

#include <QDebug>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QUrlQuery>

#include <boost/property_tree/ptree.hpp>

#include "prx/services/IMaterial.h"
#include "prx/services/PrintServicesMgr.h"
#include "prx/services/SculpteoMaterial.h"
#include "prx/services/ServiceCart.h"
#include "prx/services/ServiceRequests.h"

namespace prx {

namespace {

namespace pt = boost::property_tree;

// Where the material list, prices and cart live, and where designs go.
QString SculpteoSite()
{
    return ServiceSetting("SculpteoSite", "http://www.sculpteo.com");
}
QString SculpteoSecureSite()
{
    return ServiceSetting("SculpteoSecureSite", "https://www.sculpteo.com");
}
QString DesignerPassword()
{
    return ServiceSetting("SculpteoDesignerPassword", "frozenpine77");
}

QByteArray SculpteoFormField(const char* pName, const QByteArray& value)
{
    return MultipartPart({QByteArray("Content-Disposition: form-data; name=\"") + pName + "\""}, value);
}

}  // namespace

SculptioPrintService::SculptioPrintService()
    : IPrintService(QStringLiteral("Sculpteo")),
      m_lCategories({QStringLiteral("Polished"), QStringLiteral("Alumide"), QStringLiteral("Sterling silver"),
                     QStringLiteral("Wax"), QStringLiteral("Detail Resin"), QStringLiteral("Multicolor"),
                     QStringLiteral("Ceramic")})
{
}

QNetworkReply* SculptioPrintService::Get(const QString& sUrl)
{
    QNetworkRequest request{QUrl(sUrl)};
    request.setRawHeader("Cache-Control", "no-cache");
    return PrintServicesMgr::Instance()->GetNetworkManager()->get(request);
}

void SculptioPrintService::Initialize()
{
    if (m_bInitialized) {
        return;
    }
    QNetworkReply* pReply = Get(SculpteoSite() + QStringLiteral("/en/api/material/list/"));
    connect(pReply, &QNetworkReply::finished, this, &SculptioPrintService::materialsDownloaded);
    if (!m_bUploadConnected) {
        connect(this, &SculptioPrintService::OnModelUpload, this, &SculptioPrintService::OnModelUploadRequested);
        m_bUploadConnected = true;
    }
    m_bInitialized = true;
}

void SculptioPrintService::materialsDownloaded()
{
    auto* pReply = qobject_cast<QNetworkReply*>(sender());
    if (pReply == nullptr) {
        m_bInitialized = false;
        return;
    }
    pReply->deleteLater();
    const QByteArray body = pReply->readAll();
    if (ReplyStatus(pReply) != 200) {
        qDebug() << "Sculpteo material list:" << pReply->errorString();
        m_bInitialized = false;
        return;
    }
    pt::ptree tree;
    if (!ReadJson(body, tree)) {
        m_bInitialized = false;
        return;
    }
    try {
        for (const auto& child : tree) {
            const pt::ptree& entry = child.second;
            const pt::ptree& colour = entry.get_child("rendering.diffuse_color");
            const QColor color(int(colour.get<double>("r") * 255), int(colour.get<double>("g") * 255),
                               int(colour.get<double>("b") * 255), 255);
            const pt::ptree& dimensions = entry.get_child("dimensions_mm");
            const double vMax[3] = {dimensions.get<double>("max_x"), dimensions.get<double>("max_y"),
                                    dimensions.get<double>("max_z")};
            const double dMinThickness = dimensions.get<double>("minimum_thickness");
            const QString sName = QString::fromStdString(entry.get<std::string>("name"));
            const QString sId = QString::fromStdString(entry.get<std::string>("id"));
            if (sId.contains(QLatin1String("60u"), Qt::CaseInsensitive)) {
                continue;
            }
            IMaterial* pMaterial = SculpteoMaterial::Create(sName, sId, color, vMax, dMinThickness);
            AddMaterial(pMaterial);
            bool bGrouped = false;
            for (const QString& sCategory : m_lCategories) {
                if (sName.contains(sCategory)) {
                    AddMaterialToGroup(sCategory, pMaterial);
                    bGrouped = true;
                }
            }
            if (!bGrouped) {
                if (sName.contains(QLatin1String("plastic")) && !sName.contains(QLatin1String("Polished"))) {
                    AddMaterialToGroup(QStringLiteral("Plastic"), pMaterial);
                } else if (sName.contains(QLatin1String("painted"))) {
                    AddMaterialToGroup(QStringLiteral("Painted"), pMaterial);
                }
            }
        }
    } catch (const pt::ptree_error&) {
        m_bInitialized = false;
        return;
    }
    emit OnPrintServiceMaterialsUpdated(GetName());
    if (IsActiveService(this) && !GetMaterialList().isEmpty()) {
        PrintServicesMgr::Instance()->RequestPricesForAll(GetMaterialList().first());
    }
}

void SculptioPrintService::RequestPrices(ServiceModel* pModel)
{
    const auto design = m_mDesigns.constFind(pModel);
    if (design != m_mDesigns.constEnd() && !design->second.isEmpty()) {
        RequestPriceByUuid(pModel, design->second);
        return;
    }
    emit OnModelUpload(pModel);
}

QByteArray SculptioPrintService::DesignForm(const QString& sFileName, const QByteArray& file, const QString& sPassword)
{
    const QByteArray sName = sFileName.toUtf8();
    return SculpteoFormField("name", sName) + SculpteoFormField("designer", "fennic") +
           SculpteoFormField("password", sPassword.toUtf8()) + SculpteoFormField("share", "0") +
           SculpteoFormField("unit", "mm") + SculpteoFormField("scale", "1.0") +
           MultipartPart({"Content-Disposition: form-data; name=\"file\"; filename=\"" + sName + "\"",
                          "Content-Type: application/octet-stream"},
                         file) +
           MultipartEnd();
}

void SculptioPrintService::OnModelUploadRequested(ServiceModel* pModel)
{
    const QString sPath = pModel->ExportForUpload(3, QStringLiteral(".wrl"));
    QFile file(sPath);
    const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // The file travels in the body; its folder is not needed any more.
    file.close();
    ServiceModel::RemoveUploadExport(sPath);
    const QString sFileName = QFileInfo(sPath).fileName();
    m_mDesigns[pModel] = qMakePair(sFileName, QString());

    const QByteArray body = DesignForm(sFileName, content, DesignerPassword());
    QNetworkRequest request{QUrl(SculpteoSecureSite() + QStringLiteral("/en/upload_design/a/3D/"))};
    request.setRawHeader("Content-Type", MultipartContentType());
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    request.setRawHeader("X-Requested-With", "XMLHttpRequest");
    QNetworkReply* pReply = PrintServicesMgr::Instance()->GetNetworkManager()->post(request, body);
    connect(pReply, &QNetworkReply::finished, this, &SculptioPrintService::modelUploadReply);
    m_lReplies.append(pReply);
    m_mUploads.insert(pReply, pModel);
}

void SculptioPrintService::modelUploadReply()
{
    auto* pReply = qobject_cast<QNetworkReply*>(sender());
    if (pReply == nullptr) {
        return;
    }
    pReply->deleteLater();
    ServiceModel* pModel = m_mUploads.take(pReply);
    const QByteArray body = pReply->readAll();
    if (ReplyStatus(pReply) != 200) {
        qDebug() << "Sculpteo design upload:" << pReply->errorString();
        return;
    }
    pt::ptree tree;
    QString sUuid;
    if (ReadJson(body, tree)) {
        sUuid = QString::fromStdString(tree.get<std::string>("uuid", std::string()));
    }
    // The answer belongs to the model whose upload this reply carried, even
    // when another model's file has the same name.
    if (sUuid.isEmpty() || pModel == nullptr || !m_mDesigns.contains(pModel)) {
        return;
    }
    m_mDesigns[pModel].second = sUuid;
    RequestPriceByUuid(pModel, sUuid);
}

void SculptioPrintService::RequestPriceByUuid(ServiceModel* pModel, const QString& sUuid)
{
    if (pModel->m_pMaterial == nullptr) {
        return;
    }
    QUrl url(SculpteoSite() + QStringLiteral("/en/api/design/3D/price_by_uuid/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("uuid"), sUuid);
    query.addQueryItem(QStringLiteral("unit"), QStringLiteral("mm"));
    query.addQueryItem(QStringLiteral("currency"), QStringLiteral("USD"));
    query.addQueryItem(QStringLiteral("productname"), pModel->m_pMaterial->m_sId);
    url.setQuery(query);
    QNetworkReply* pReply = Get(url.toString());
    m_mPriceReplies[pModel] = pReply;
    m_lReplies.append(pReply);
    connect(pReply, &QNetworkReply::finished, this, &SculptioPrintService::priceDownloaded);
}

void SculptioPrintService::priceDownloaded()
{
    auto* pReply = qobject_cast<QNetworkReply*>(sender());
    if (pReply == nullptr) {
        return;
    }
    pReply->deleteLater();
    const QByteArray body = pReply->readAll();
    if (ReplyStatus(pReply) != 200) {
        qDebug() << "Sculpteo price:" << pReply->errorString();
        return;
    }
    ServiceModel* pModel = nullptr;
    for (auto it = m_mPriceReplies.cbegin(); it != m_mPriceReplies.cend(); ++it) {
        if (it.value() == pReply) {
            pModel = it.key();
            break;
        }
    }
    if (pModel == nullptr || !IsActiveService(this)) {
        return;
    }
    IMaterial* pMaterial = pModel->m_pMaterial != nullptr ? FindMaterialById(pModel->m_pMaterial->m_sId) : nullptr;
    pt::ptree tree;
    bool bNumber = false;
    double dPrice = 0.0;
    if (ReadJson(body, tree)) {
        const boost::optional<std::string> sTotal = tree.get_optional<std::string>("body.price.total_cost_raw");
        if (sTotal) {
            dPrice = QString::fromStdString(*sTotal).trimmed().toDouble(&bNumber);
        }
    }
    // A total that cannot be read is no price, not a price of nothing.
    if (bNumber) {
        ReportPrice(pModel, pMaterial, dPrice, ServiceModel::eNoError);
    } else {
        ReportPrice(pModel, pMaterial, -1.0, ServiceModel::ePriceUnavailable);
    }
}

QString SculptioPrintService::CartAddress() const
{
    QStringList lItems;
    for (ServiceModel* pModel : InModelOrder(m_mDesigns.keys())) {
        const QString sMaterial = pModel->m_pMaterial != nullptr ? pModel->m_pMaterial->m_sId : QString();
        lItems.append(QStringLiteral("%1:%2:1.0:mm:%3")
                          .arg(m_mDesigns.value(pModel).second)
                          .arg(ServiceCart::Instance()->GetQuantity(pModel))
                          .arg(sMaterial));
    }
    return SculpteoSite() + QStringLiteral("/en/shop/cart/add_design/?currency=USD&uuid=") +
           lItems.join(QLatin1Char(','));
}

void SculptioPrintService::UploadToCart(QList<ServiceModel*> /*lModels*/)
{
    ShowSendStatus(0);
    const QUrl url(CartAddress());
    if (url.isValid()) {
        QDesktopServices::openUrl(url);
        ShowSendStatus(3);
    } else {
        ShowSendStatus(1);
    }
}

void SculptioPrintService::AbortRequests()
{
    // The lists are emptied before anything is aborted, and the aborted
    // replies are cut off first, so that no failure handling runs for them
    // and a nested abort finds nothing left to do.
    QList<QPointer<QNetworkReply>> lReplies = m_lReplies;
    for (const QPointer<QNetworkReply>& pReply : m_mPriceReplies) {
        lReplies.append(pReply);
    }
    m_mDesigns.clear();
    m_lReplies.clear();
    m_mPriceReplies.clear();
    m_mUploads.clear();
    AbortQuietly(lReplies, this);
    emit OnAbortRequestsSuccessful();
}

void SculptioPrintService::RemoveModel(ServiceModel* pModel)
{
    m_mDesigns.remove(pModel);
    m_mPriceReplies.remove(pModel);
    for (auto it = m_mUploads.begin(); it != m_mUploads.end();) {
        it = it.value() == pModel ? m_mUploads.erase(it) : std::next(it);
    }
}

IMaterial* SculptioPrintService::FindMaterialById(const QString& sId)
{
    for (IMaterial* pMaterial : GetMaterialList()) {
        if (pMaterial->m_sId.compare(sId, Qt::CaseInsensitive) == 0) {
            return pMaterial;
        }
    }
    return nullptr;
}

void SculptioPrintService::AddMaterialToGroup(const QString& sGroup, IMaterial* pMaterial)
{
    m_mMaterialGroups[sGroup].append(pMaterial);
}

}  // namespace prx
