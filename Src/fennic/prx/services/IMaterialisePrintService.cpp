/*
 * Talks to the i.materialise web API: it loads the catalogue, asks for prices and sends models to
 * a cart that opens in the browser. Each step posts a request and continues in the slot of its
 * reply, so the state between steps lives in maps from reply to model. An order runs in a fixed
 * sequence: every model is uploaded, then registered as a cart item, and the cart is posted once
 * all registrations have returned their ids. Clearing the map of uploaded models ends an order,
 * since late replies then find nothing to continue.
 */
#include "prx/services/IMaterialisePrintService.h"

#include <QDebug>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <sstream>

#include "prx/services/IMaterialiseMaterial.h"
#include "prx/services/PrintServicesMgr.h"
#include "prx/services/ServiceCart.h"
#include "prx/services/ServiceRequests.h"

namespace prx {

namespace {

namespace pt = boost::property_tree;

QString IMaterialiseUrl()
{
    return ServiceSetting("IMaterialiseUrl", "https://i.materialise.com/web-api");
}
QString IMaterialiseToolId()
{
    return ServiceSetting("IMaterialiseToolId", "4b92c1e7-05da-43f8-9c6e-71a2e5b08d3f");
}
QString IMaterialiseApiCode()
{
    return ServiceSetting("IMaterialiseApiCode", "9C3E81A4-6D20-4B7E-8F51-0A2C7E4D93B6");
}
QString IMaterialiseCatalogueUser()
{
    return ServiceSetting("IMaterialiseCatalogueUser", "catalogue@fennic3d.com");
}

QNetworkReply* PostIMaterialiseJson(const QString& sPath, const QByteArray& body,
                                    const QByteArray& sApiCode = QByteArray())
{
    QNetworkRequest request{QUrl(IMaterialiseUrl() + sPath)};
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Content-Length", QByteArray::number(body.size()));
    if (!sApiCode.isEmpty()) {
        request.setRawHeader("APICode", sApiCode);
    }
    // The reply is returned unconnected: the caller connects its finished signal and the slot
    // deletes it.
    return PrintServicesMgr::Instance()->GetNetworkManager()->post(request, body);
}

QNetworkReply* PostIMaterialiseMultipart(const QString& sPath, const QList<QByteArray>& vHeaderLines,
                                         const QByteArray& content)
{
    // The boundary between the parts must equal the one named in the content type header, so both
    // come from the Multipart helpers.
    const QByteArray body = MultipartPart(vHeaderLines, content) + MultipartEnd();
    QNetworkRequest request{QUrl(IMaterialiseUrl() + sPath)};
    request.setRawHeader("Content-Type", MultipartContentType());
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    return PrintServicesMgr::Instance()->GetNetworkManager()->post(request, body);
}

// Six significant digits at most, with a decimal point in every locale: 12.3456789 becomes
// "12.3457" and 20.0 becomes "20".
QString ShortNumber(double dValue)
{
    return QString::asprintf("%g", dValue);
}

// The failure of a request of the order: its reason goes to the debug
// output, and the send ends as a failed connection.
void ReportIMaterialiseFailure(const char* pRequest, const QNetworkReply* pReply)
{
    qDebug() << "i.materialise" << pRequest << "request returned with :" << pReply->errorString();
    ShowSendStatus(1);
}

}  // namespace

// The group names are searched in material names in this order and with exact letter case. "High
// detailed stainless steel" therefore does not fall into "Stainless steel", whose capital S it
// lacks, and reaches its own group further down.
IMaterialisePrintService::IMaterialisePrintService()
    : IPrintService(QStringLiteral("i.materialise")),
      m_lGroupNames({QStringLiteral("Polyamide"), QStringLiteral("Alumide"), QStringLiteral("Multicolor"),
                     QStringLiteral("High detail resin"), QStringLiteral("Paintable resin"),
                     QStringLiteral("Transparent resin"), QStringLiteral("ABS"), QStringLiteral("Titanium"),
                     QStringLiteral("Stainless steel"), QStringLiteral("Silver"), QStringLiteral("Gold"),
                     QStringLiteral("Prime gray"), QStringLiteral("Brass"), QStringLiteral("Bronze"),
                     QStringLiteral("Ceramics"), QStringLiteral("High detailed stainless steel"),
                     QStringLiteral("Rubber-like")})
{
}

void IMaterialisePrintService::Initialize()
{
    if (m_bInitialized) {
        return;
    }
    const QString sUrl = IMaterialiseUrl() + QStringLiteral("/materials?user=") + IMaterialiseCatalogueUser();
    QNetworkReply* pReply = PrintServicesMgr::Instance()->GetNetworkManager()->get(QNetworkRequest{QUrl(sUrl)});
    connect(pReply, &QNetworkReply::finished, this, &IMaterialisePrintService::materialsDownloaded);
    // The flag means that the catalogue was asked for, not that it has arrived. It stops a second
    // download while the first is running, and materialsDownloaded takes it back when the request
    // fails, so that a later call can try again.
    m_bInitialized = true;
}

// Turns each finish with an API price into a material of its own, then announces the list. A
// missing or unreadable field throws and ends the reading before the announcement.
void IMaterialisePrintService::materialsDownloaded()
{
    auto* pReply = qobject_cast<QNetworkReply*>(sender());
    if (pReply == nullptr) {
        m_bInitialized = false;
        return;
    }
    pReply->deleteLater();
    const QByteArray body = pReply->readAll();
    if (ReplyStatus(pReply) != 200) {
        qDebug() << "i.materialise MATERIAL_API request returned with :" << pReply->errorString();
        m_bInitialized = false;
        return;
    }
    pt::ptree tree;
    if (!ReadJson(body, tree)) {
        return;
    }
    try {
        for (const auto& material : tree.get_child("materials")) {
            const QString sName = QString::fromStdString(material.second.get<std::string>("name"));
            const QString sId = QString::fromStdString(material.second.get<std::string>("materialID"));
            for (const auto& finish : material.second.get_child("finishes")) {
                const pt::ptree& entry = finish.second;
                // RequestPrices could get no price for such a finish, so it is not offered.
                if (!entry.get<bool>("isApiPriceAvailable")) {
                    continue;
                }
                const double vMax[3] = {entry.get<double>("maxXMm"), entry.get<double>("maxYMm"),
                                        entry.get<double>("maxZMm")};
                const double vMin[3] = {entry.get<double>("minXMm"), entry.get<double>("minYMm"),
                                        entry.get<double>("minZMm")};
                const double dWall = entry.get<double>("minWallThicknessMm");
                IMaterialiseMaterial* pMaterial = IMaterialiseMaterial::Create(
                    sName, sId, QString::fromStdString(entry.get<std::string>("finishID")),
                    QString::fromStdString(entry.get<std::string>("name")), vMax, vMin, dWall);
                AddMaterial(pMaterial);
                // The first matching group takes the material. One that matches no group is still
                // in the material list.
                for (const QString& sGroup : m_lGroupNames) {
                    if (sName.contains(sGroup)) {
                        m_mMaterialGroups[sGroup].append(pMaterial);
                        break;
                    }
                }
            }
        }
    } catch (const pt::ptree_error&) {
        return;
    }
    emit OnPrintServiceMaterialsUpdated(m_sName);
    // Prices are asked for only while the user has this service selected; the first material
    // serves as the starting choice.
    if (IsActiveService(this) && !GetMaterialList().isEmpty()) {
        PrintServicesMgr::Instance()->RequestPricesForAll(GetMaterialList().first());
    }
}

QByteArray IMaterialisePrintService::PriceBody(const ServiceModel* pModel)
{
    const auto* pMaterial = qobject_cast<const IMaterialiseMaterial*>(pModel->m_pMaterial);
    const QString sMaterialId = pModel->m_pMaterial != nullptr ? pModel->m_pMaterial->m_sId : QString();
    const QString sFinishId = pMaterial != nullptr ? pMaterial->m_sFinishId : QString();
    // All values go into one arg call, which replaces the placeholders in a single pass. With
    // chained calls a model named "Part %2" would have its own text replaced by the material id.
    const QString sBody =
        QStringLiteral(
            "{\"models\":[{\"modelReference\":%1,\"materialID\":%2,\"finishID\":%3,\"quantity\":\"1\","
            "\"xDimMm\":%4,\"yDimMm\":%5,\"zDimMm\":%6,\"volumeCm3\":%7,\"surfaceCm2\":%8}],"
            "\"currency\":\"USD\"}")
            .arg(JsonQuoted(pModel->GetName()), JsonQuoted(sMaterialId), JsonQuoted(sFinishId),
                 JsonQuoted(ShortNumber(pModel->m_dSizeX)), JsonQuoted(ShortNumber(pModel->m_dSizeY)),
                 JsonQuoted(ShortNumber(pModel->m_dSizeZ)), JsonQuoted(ShortNumber(pModel->m_dVolume)),
                 JsonQuoted(ShortNumber(pModel->m_dArea)));
    return sBody.toUtf8();
}

// The reply is remembered with its model, because the answer itself names the model only by its
// name, which several models may share.
void IMaterialisePrintService::RequestPrices(ServiceModel* pModel)
{
    QNetworkReply* pReply =
        PostIMaterialiseJson(QStringLiteral("/pricing"), PriceBody(pModel), IMaterialiseApiCode().toUtf8());
    connect(pReply, &QNetworkReply::finished, this, &IMaterialisePrintService::priceDownloaded);
    m_mPriceModels.insert(pReply, pModel);
}

void IMaterialisePrintService::priceDownloaded()
{
    auto* pReply = qobject_cast<QNetworkReply*>(sender());
    if (pReply == nullptr) {
        return;
    }
    pReply->deleteLater();
    // Null when RemoveModel has dropped the model in the meantime; the price is then announced by
    // name only.
    ServiceModel* pAsked = m_mPriceModels.take(pReply);
    const QByteArray body = pReply->readAll();
    if (ReplyStatus(pReply) != 200) {
        qDebug() << "i.materialise PRICE_API request returned with :" << pReply->errorString();
        return;
    }
    pt::ptree tree;
    if (!ReadJson(body, tree)) {
        return;
    }
    try {
        for (const auto& model : tree.get_child("models")) {
            const pt::ptree& entry = model.second;
            const QString sReference = QString::fromStdString(entry.get<std::string>("modelReference"));
            const QString sMaterialId = QString::fromStdString(entry.get<std::string>("materialID"));
            const QString sFinishId = QString::fromStdString(entry.get<std::string>("finishID"));
            const double dTotal = entry.get<double>("totalPrice");
            // The answer is the asked model's when it names it, so that
            // models of the same name keep their own prices.
            ServiceModel* pModel = pAsked != nullptr && pAsked->GetName() == sReference ? pAsked : nullptr;
            // Looks the material up again by its ids, as the model's current choice may have
            // changed since the request. The result is null when no listed material has both ids.
            const auto report = [&](double dPrice, ServiceModel::ECostError eState) {
                IMaterial* pMaterial = FindMaterial(sMaterialId, sFinishId);
                if (pModel != nullptr) {
                    ReportPrice(pModel, pMaterial, dPrice, eState);
                } else {
                    emit OnMoldelPriceUpdated(sReference, pMaterial, dPrice, eState);
                }
            };
            // A total other than zero is a price: 12.5 is reported as 12.5 without error. A total
            // of 0 with a pricing error code of, say, 7 is reported as -2 and unavailable, and a
            // total of 0 without a code reports nothing. The dot in "pricingError.code" descends
            // into the nested object.
            if (dTotal != 0.0) {
                if (IsActiveService(this)) {
                    report(dTotal, ServiceModel::eNoError);
                }
                continue;
            }
            const boost::optional<double> nCode = entry.get_optional<double>("pricingError.code");
            if (nCode && *nCode != 0.0 && IsActiveService(this)) {
                report(-2.0, ServiceModel::ePriceUnavailable);
            }
        }
    } catch (const pt::ptree_error&) {
        return;
    }
}

// Both ids have to match, since the finishes of one material share its material id.
IMaterial* IMaterialisePrintService::FindMaterial(const QString& sMaterialId, const QString& sFinishId)
{
    for (IMaterial* pMaterial : GetMaterialList()) {
        const auto* pIMaterial = qobject_cast<IMaterialiseMaterial*>(pMaterial);
        if (pIMaterial != nullptr && pIMaterial->m_sId.compare(sMaterialId, Qt::CaseInsensitive) == 0 &&
            pIMaterial->m_sFinishId.compare(sFinishId, Qt::CaseInsensitive) == 0) {
            return pMaterial;
        }
    }
    return nullptr;
}

// Starts a new order. The state of an earlier one is dropped first, so its late replies find no
// model and cannot add items to this order. Models with quantity 0 are left out, and the cart does
// not wait for them.
void IMaterialisePrintService::UploadToCart(QList<ServiceModel*> lModels)
{
    m_mUploadedModels.clear();
    m_mReplyModels.clear();
    m_bCartPosted = false;
    ShowSendStatus(0);
    for (ServiceModel* pModel : lModels) {
        if (ServiceCart::Instance()->GetQuantity(pModel) != 0 && !UploadModel(pModel)) {
            break;
        }
    }
}

bool IMaterialisePrintService::UploadModel(ServiceModel* pModel)
{
    const QString sPath = pModel->ExportForUpload(3, QStringLiteral(".wrl"));
    QFile file(sPath);
    const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // The file travels in the body; its folder is not needed any more.
    file.close();
    // The file is closed before this, because Windows does not delete a file that is still open.
    // The name taken below comes from the path's text alone and does not need the file.
    ServiceModel::RemoveUploadExport(sPath);
    const QString sFileName = QFileInfo(sPath).fileName();
    // The empty second value marks the model as not registered yet; PostCartWhenRegistered waits
    // while any entry has it.
    m_mUploadedModels[pModel] = qMakePair(sFileName, QString());
    QNetworkReply* pReply = PostIMaterialiseMultipart(
        QStringLiteral("/tool/") + IMaterialiseToolId() + QStringLiteral("/model"),
        {"Content-Disposition: form-data; name=\"file\"; filename=\"" + sFileName.toUtf8() + "\"",
         "Content-Type: application/octet-stream"},
        content);
    connect(pReply, &QNetworkReply::finished, this, &IMaterialisePrintService::modelUploadReply);
    // Kept so that AbortRequests can reach the request. The list holds guarded pointers, which
    // become null once a finished reply is deleted.
    m_lPendingReplies.append(pReply);
    m_mReplyModels.insert(pReply, pModel);
    return true;
}

// Describes the model as it is when its upload has finished: quantity, material and price are read
// now, not when the send began.
QByteArray IMaterialisePrintService::CartItemRecord(ServiceModel* pModel, const QString& sModelId)
{
    const auto* pMaterial = qobject_cast<const IMaterialiseMaterial*>(pModel->m_pMaterial);
    const int nQuantity = ServiceCart::Instance()->GetQuantity(pModel);
    pt::ptree record;
    record.put("toolID", IMaterialiseToolId().toStdString());
    // The answer is read with the key "myCartItemReference", starting with a small m. Property
    // tree keys are case-sensitive, so the two spellings are not interchangeable.
    record.put("MyCartItemReference", pModel->GetName().toStdString());
    record.put("modelID", sModelId.toStdString());
    record.put("modelFileName", std::string());
    record.put("fileUnits", "mm");
    record.put("fileScaleFactor", "1.0");
    record.put("materialID", pMaterial != nullptr ? pMaterial->m_sId.toStdString() : std::string());
    record.put("finishID", pMaterial != nullptr ? pMaterial->m_sFinishId.toStdString() : std::string());
    record.put("quantity", nQuantity);
    record.put("xDimMm", pModel->m_dSizeX);
    record.put("yDimMm", pModel->m_dSizeY);
    record.put("zDimMm", pModel->m_dSizeZ);
    record.put("volumeCm3", pModel->m_dVolume);
    record.put("surfaceCm2", pModel->m_dArea);
    // Prices are totals for the whole quantity: 3 pieces at 12.5 give 37.5.
    record.put("iMatAPIPrice", nQuantity * pModel->m_dPrice);
    record.put("mySalesPrice", nQuantity * pModel->m_dPrice);
    std::ostringstream out;
    pt::write_json(out, record, true);
    return QByteArray::fromStdString(out.str());
}

// The common start of both order slots. It must be called directly from a slot, as sender() is
// valid only while a signal is being delivered. False tells the slot to stop; pModel may be null
// even on success, when the model was forgotten.
bool IMaterialisePrintService::ReadOrderReply(pt::ptree& tree, ServiceModel*& pModel)
{
    auto* pReply = qobject_cast<QNetworkReply*>(sender());
    if (pReply == nullptr) {
        return false;
    }
    pReply->deleteLater();
    pModel = m_mReplyModels.take(pReply);
    const QByteArray body = pReply->readAll();
    if (ReplyStatus(pReply) != 200) {
        // One failed request ends the whole order: replies still on their way find no uploaded
        // model, and the cart is not posted.
        m_mUploadedModels.clear();
        ReportIMaterialiseFailure("MODEL_API", pReply);
        return false;
    }
    return ReadJson(body, tree);
}

void IMaterialisePrintService::modelUploadReply()
{
    pt::ptree tree;
    ServiceModel* pModel = nullptr;
    if (!ReadOrderReply(tree, pModel)) {
        return;
    }
    const QString sModelId = QString::fromStdString(tree.get<std::string>("modelID", std::string()));
    // Only the presence of the file name is checked; its value is not used.
    const bool bFileName = tree.get_optional<std::string>("modelFileName").has_value();
    if (sModelId.isEmpty() || !bFileName) {
        m_mUploadedModels.clear();
        ShowSendStatus(1);
        return;
    }
    // The reply is for the model it uploaded (a model of an earlier send, or
    // one forgotten since, has nothing left to register).
    if (pModel == nullptr || !m_mUploadedModels.contains(pModel)) {
        return;
    }
    // Each registration carries a single item, so its reply can be tied to one model.
    const QByteArray sRegistration = "{\"cartItems\":[" + CartItemRecord(pModel, sModelId) + "],\"currency\":\"USD\"}";
    QNetworkReply* pRegistration = PostIMaterialiseMultipart(
        QStringLiteral("/cartitems/register"),
        {"Content-Disposition: form-data; name=\"data\"; filename=\"blob\"", "Content-Type: application/json"},
        sRegistration);
    connect(pRegistration, &QNetworkReply::finished, this, &IMaterialisePrintService::onModelRegisteredToCart);
    m_lPendingReplies.append(pRegistration);
    m_mReplyModels.insert(pRegistration, pModel);
}

void IMaterialisePrintService::onModelRegisteredToCart()
{
    pt::ptree tree;
    ServiceModel* pModel = nullptr;
    if (!ReadOrderReply(tree, pModel)) {
        return;
    }
    const boost::optional<pt::ptree&> items = tree.get_child_optional("cartItems");
    if (!items) {
        ShowSendStatus(2);
        return;
    }
    QString sReference;
    QString sCartItemId;
    for (const auto& item : *items) {
        const boost::optional<std::string> sItemReference =
            item.second.get_optional<std::string>("myCartItemReference");
        const boost::optional<std::string> sItemId = item.second.get_optional<std::string>("cartItemID");
        if (!sItemReference || !sItemId) {
            ShowSendStatus(2);
            return;
        }
        if (sItemId->empty()) {
            ShowSendStatus(1);
            return;
        }
        sReference = QString::fromStdString(*sItemReference);
        sCartItemId = QString::fromStdString(*sItemId);
    }
    // The cart item is the registered model's when the answer names it.
    if (sCartItemId.isEmpty() || pModel == nullptr || !m_mUploadedModels.contains(pModel) ||
        pModel->GetName() != sReference) {
        return;
    }
    m_mUploadedModels[pModel].second = sCartItemId;
    PostCartWhenRegistered();
}

// Called after each registration, but posts only after the last. With three models and two ids it
// returns at the empty third.
void IMaterialisePrintService::PostCartWhenRegistered()
{
    if (m_mUploadedModels.isEmpty() || m_bCartPosted) {
        return;
    }
    QStringList lItems;
    // The map is sorted by pointer value, which says nothing about the user's order, so the keys
    // are put into model order first.
    for (ServiceModel* pModel : InModelOrder(m_mUploadedModels.keys())) {
        const QString sCartItemId = m_mUploadedModels.value(pModel).second;
        if (sCartItemId.isEmpty()) {
            return;  // other registrations are still to come
        }
        lItems.append(QStringLiteral("{\"CartItemID\": %1}").arg(JsonQuoted(sCartItemId)));
    }
    // Set before posting, so that a further registration reply cannot post the same cart twice.
    // UploadToCart and AbortRequests reset it.
    m_bCartPosted = true;
    ShowSendStatus(4);
    const QString sBody =
        QStringLiteral("{ \"MyCartReference\": \"Fennic Cart\", \"Currency\": \"USD\", \"CartItems\":[%1]}")
            .arg(lItems.join(QLatin1Char(',')));
    m_pCartReply = PostIMaterialiseJson(QStringLiteral("/cart/post"), sBody.toUtf8());
    connect(m_pCartReply, &QNetworkReply::finished, this, &IMaterialisePrintService::onRedirected);
}

// The last step of an order: the answer holds the address of the cart page, which the default
// browser opens so that the user can finish there.
void IMaterialisePrintService::onRedirected()
{
    auto* pReply = qobject_cast<QNetworkReply*>(sender());
    if (pReply == nullptr) {
        return;
    }
    pReply->deleteLater();
    const QByteArray body = pReply->readAll();
    if (ReplyStatus(pReply) != 200) {
        ReportIMaterialiseFailure("CART_API", pReply);
        return;
    }
    pt::ptree tree;
    if (!ReadJson(body, tree)) {
        return;
    }
    const QString sPage = QString::fromStdString(tree.get<std::string>("iMatCartPageUrl", std::string()));
    if (sPage.isEmpty()) {
        ShowSendStatus(1);
        return;
    }
    QDesktopServices::openUrl(QUrl(sPage));
    ShowSendStatus(3);
}

// Ends the running order only. Price and catalogue requests are not in these lists and go on.
void IMaterialisePrintService::AbortRequests()
{
    // The lists are emptied before anything is aborted and the replies are
    // cut off first: no failure handling runs for them, and an abort asked
    // for again meanwhile finds nothing left to do.
    QList<QPointer<QNetworkReply>> lReplies = m_lPendingReplies;
    lReplies.append(m_pCartReply);
    m_lPendingReplies.clear();
    m_mUploadedModels.clear();
    m_mReplyModels.clear();
    m_pCartReply = nullptr;
    m_bCartPosted = false;
    AbortQuietly(lReplies, this);
    emit OnAbortRequestsSuccessful();
}

// Makes the service forget a model, so that no later reply hands out its pointer. The requests
// themselves keep running. The pointer is only compared here, not followed.
void IMaterialisePrintService::RemoveModel(ServiceModel* pModel)
{
    m_mUploadedModels.remove(pModel);
    for (QMap<QNetworkReply*, ServiceModel*>* pMap : {&m_mReplyModels, &m_mPriceModels}) {
        for (auto it = pMap->begin(); it != pMap->end();) {
            // Erasing invalidates the iterator, so the loop continues from the one erase returns.
            // The whole map is searched because a model can have several price requests open.
            it = it.value() == pModel ? pMap->erase(it) : std::next(it);
        }
    }
}

}  // namespace prx
