/*
 * Talks to the Shapeways web API: it loads the catalogues of materials and printers, asks for
 * prices, uploads models and opens a cart page in the browser. Requests go out through Send, and
 * the slot that receives a finished reply finds its model through the reply maps; a reply that is
 * no longer in its map is ignored. Starting a new send or removing a model therefore works by
 * taking entries out of those maps. An upload fills m_mUploads, m_mClaimKeys and m_mSpins for its
 * model, and the cart opens when all three are complete for each model of the send.
 */
#include "prx/services/ShapewaysPrintService.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QUrl>
#include <QtDebug>

#include <functional>
#include <iomanip>
#include <memory>
#include <sstream>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "Core/ToolManager.h"
#include "credentials/OAuthSignature.h"
#include "prx/model/PrinterBed.h"
#include "prx/services/PrintServicesMgr.h"
#include "prx/services/PrintToolAccess.h"
#include "prx/services/ServiceCart.h"
#include "prx/services/ShapewaysMaterial.h"
#include "sys/SettingsLock.h"

#ifndef FENNIC_SHAPEWAYS_API_URL
#define FENNIC_SHAPEWAYS_API_URL "https://api.shapeways.com"
#endif
#ifndef FENNIC_COMMUNITY_WEBSITE_URL
#define FENNIC_COMMUNITY_WEBSITE_URL "https://community.fennic.example"
#endif

namespace prx {

namespace {

using Tree = boost::property_tree::ptree;

// Progress dialog states.
constexpr int SendingModels = 0;
constexpr int ConnectionFailed = 1;
constexpr int Checkout = 3;
constexpr int PreparingCart = 4;

QString SettingUrl(QSettings& settings, const char* pKey, const char* pDefault)
{
    QString sUrl = settings.value(QLatin1String(pKey), QLatin1String(pDefault)).toString();
    // Request paths begin with a slash, so the base address must not end with one.
    while (sUrl.endsWith(QLatin1Char('/'))) {
        sUrl.chop(1);
    }
    return sUrl;
}

bool SettingFlag(const char* pKey)
{
    const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
    return pSettings->value(QLatin1String(pKey), false).toBool();
}

// Sixteen significant digits, as text.
std::string Number(double dValue)
{
    std::ostringstream stream;
    // The stream's default format is kept, so small values come out with an exponent: 0.000008 is
    // written as 8e-06.
    stream << std::setprecision(16) << dValue;
    return stream.str();
}

// The tree written indented, without its line feeds.
QByteArray WriteJson(const Tree& tree)
{
    std::ostringstream stream;
    // The property tree holds text, so numbers are written as quoted JSON strings too.
    boost::property_tree::write_json(stream, tree, true);
    QByteArray sText = QByteArray::fromStdString(stream.str());
    // Only the line feeds of the indentation are hit; one inside a value has already been escaped
    // by the writer.
    sText.replace('\n', QByteArray());
    return sText;
}

// Status and body of a finished reply; false when the sender is no reply.
bool ReadReply(QObject* pSender, QNetworkReply*& pReply, int& nStatus, QByteArray& sBody)
{
    pReply = qobject_cast<QNetworkReply*>(pSender);
    if (pReply == nullptr) {
        return false;
    }
    nStatus = pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    sBody = pReply->readAll();
    // A bad status is logged with at most 512 bytes of the body but still returns true, so callers
    // have to test nStatus themselves. It is 0 when no HTTP answer came.
    if (nStatus != 200) {
        qDebug() << "Shapeways:" << nStatus << pReply->errorString() << sBody.left(512);
    }
    return true;
}

bool ParseJson(const QByteArray& sBody, Tree& tree)
{
    // Malformed JSON is reported by exception; it is caught here so that it does not leave a slot.
    try {
        std::istringstream stream(sBody.toStdString());
        boost::property_tree::read_json(stream, tree);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// A catalogue reply: -1 when it failed (no reply, a status other than 200),
// 1 when its body could not be read through, 0 when it was.
int ReadCatalogue(QObject* pSender, const std::function<void(const Tree&)>& read)
{
    QNetworkReply* pReply = nullptr;
    int nStatus = 0;
    QByteArray sBody;
    if (!ReadReply(pSender, pReply, nStatus, sBody) || nStatus != 200) {
        return -1;
    }
    Tree tree;
    if (!ParseJson(sBody, tree)) {
        return 1;
    }
    // A missing or unreadable field throws out of the reader. Entries that it handled before that
    // point are kept, although the result is 1.
    try {
        read(tree);
        return 0;
    } catch (const std::exception&) {
        return 1;
    }
}

// Throws when the key is missing, so calls belong inside a try block or a reader passed to
// ReadCatalogue.
QString Text(const Tree& tree, const char* pKey)
{
    return QString::fromStdString(tree.get<std::string>(pKey));
}

QString Field(const QString& sText)
{
    // The encoding covers ':' and '&', which separate the fields and items of the cart address:
    // "a:b" becomes "a%3Ab" and stays one field.
    return QString::fromLatin1(QUrl::toPercentEncoding(sText));
}

}  // namespace

ShapewaysPrintService::ShapewaysPrintService() : IPrintService(QStringLiteral("Shapeways"))
{
    // Both addresses are read once, here; a changed setting has no effect on a service that
    // already exists.
    const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
    m_sApiUrl = SettingUrl(*pSettings, "ShapewaysApiUrl", FENNIC_SHAPEWAYS_API_URL);
    m_sCartPage = SettingUrl(*pSettings, "WebsiteUrl", FENNIC_COMMUNITY_WEBSITE_URL) +
                  QStringLiteral("/fennic/shapewayscart2.html?");
}

QNetworkReply* ShapewaysPrintService::Send(int nMethod, const QString& sPath, const QByteArray& sBody)
{
    const QUrl url(m_sApiUrl + sPath);
    QNetworkRequest request(url);
    // The signature is built from the address and the method, so both must be final at this point.
    // The body is not part of it.
    request.setRawHeader("Authorization", fc::BuildOAuthHeader(url, nMethod, fc::LoadOAuthCredentials()));
    QNetworkAccessManager* pNetwork = PrintServicesMgr::Instance()->GetNetworkManager();
    if (nMethod == QNetworkAccessManager::PostOperation) {
        request.setRawHeader("Cache-Control", "no-cache");
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        return pNetwork->post(request, sBody);
    }
    // Any method other than POST is sent as a GET, and sBody is dropped.
    return pNetwork->get(request);
}

void ShapewaysPrintService::Initialize()
{
    // The flag is set as soon as the two requests are out, not when they succeed, which keeps a
    // second call from sending them again while they run. CatalogueRead clears it after a failure.
    if (m_bInitialized) {
        return;
    }
    connect(Send(QNetworkAccessManager::GetOperation, QStringLiteral("/materials/v1")), SIGNAL(finished()), this,
            SLOT(materialsDownloaded()));
    connect(Send(QNetworkAccessManager::GetOperation, QStringLiteral("/printers/v1")), SIGNAL(finished()), this,
            SLOT(printersDownloaded()));
    m_bInitialized = true;
}

void ShapewaysPrintService::CatalogueRead(int nResult, int& nFailures)
{
    // A failed request only clears the flag: nothing is regrouped or retried here, and the next
    // call of Initialize asks again.
    if (nResult < 0) {
        m_bInitialized = false;
        return;
    }
    bool bRetry = false;
    if (nResult > 0) {
        m_bInitialized = false;
        // The failure is counted before the comparison: with a limit of 2, the first and second
        // unreadable reply in a row are retried and the third is not. Each catalogue has its own
        // count, and a good reply sets it back to 0.
        bRetry = ++nFailures <= MaxCatalogueRetries;
    } else {
        nFailures = 0;
    }
    GroupMaterialsByPrinter(bRetry);
}

void ShapewaysPrintService::materialsDownloaded()
{
    CatalogueRead(ReadCatalogue(sender(), [this](const Tree& tree) {
                      for (const Tree::value_type& child : tree.get_child("materials")) {
                          const QString sId = Text(child.second, "materialId");
                          const QString sTitle = Text(child.second, "title");
                          const QString sPrinterId = Text(child.second, "printerId");
                          // A repeated catalogue updates the materials it lists
                          // again; models keep pointing at them.
                          auto* pKnown = static_cast<ShapewaysMaterial*>(nullptr);
                          for (IMaterial* pMaterial : m_lMaterials) {
                              if (pMaterial->m_sId == sId) {
                                  // The downcast relies on the list holding ShapewaysMaterial
                                  // objects, which is what AddMaterial is given below.
                                  pKnown = static_cast<ShapewaysMaterial*>(pMaterial);
                                  break;
                              }
                          }
                          if (pKnown != nullptr) {
                              // The object is kept and just its printer id is refreshed. A new
                              // object for the same id would leave models pointing at a material
                              // that is no longer the listed one.
                              pKnown->m_sPrinterId = sPrinterId;
                          } else {
                              AddMaterial(ShapewaysMaterial::Create(sTitle, sId, sPrinterId));
                          }
                      }
                  }),
                  m_nMaterialFailures);
}

void ShapewaysPrintService::printersDownloaded()
{
    CatalogueRead(ReadCatalogue(sender(), [this](const Tree& tree) {
                      // Each printers reply is the whole list.
                      m_lPrinters.clear();
                      static const char* const vMax[3] = {"xBoundMax", "yBoundMax", "zBoundMax"};
                      static const char* const vMin[3] = {"xBoundMin", "yBoundMin", "zBoundMin"};
                      for (const Tree::value_type& child : tree.get_child("printers")) {
                          ShapewaysPrinter printer;
                          printer.sPrinterId = Text(child.second, "printerId");
                          printer.sTitle = Text(child.second, "title");
                          for (int i = 0; i < 3; ++i) {
                              // Times 10 gives millimetres, the unit GetBedBox works from: a bound
                              // of 25 is stored as 250.
                              printer.vBoundMax[i] = child.second.get<double>(vMax[i]) * 10.0;
                              printer.vBoundMin[i] = child.second.get<double>(vMin[i]) * 10.0;
                          }
                          m_lPrinters.append(printer);
                      }
                  }),
                  m_nPrinterFailures);
}

void ShapewaysPrintService::GroupMaterialsByPrinter(bool bRetry)
{
    // The two catalogues may arrive in either order, so the groups are rebuilt from nothing after
    // each. A material whose printer is not known yet is in no group until the printers reply
    // comes.
    m_mMaterialGroups.clear();
    for (IMaterial* pMaterial : m_lMaterials) {
        const QString& sPrinterId = static_cast<ShapewaysMaterial*>(pMaterial)->m_sPrinterId;
        for (const ShapewaysPrinter& printer : m_lPrinters) {
            if (printer.sPrinterId == sPrinterId) {
                // The key is the printer's title, so printers with the same title share one group.
                m_mMaterialGroups[printer.sTitle].append(pMaterial);
                break;
            }
        }
    }
    emit OnPrintServiceMaterialsUpdated(GetName());
    if (bRetry) {
        // This sends requests again because CatalogueRead has cleared m_bInitialized before coming
        // here. Both catalogues are asked for, even if just one was unreadable.
        Initialize();
    }
    PrintServicesMgr* pManager = PrintServicesMgr::Instance();
    // Prices are of use to the active service alone, and there must be a first material to ask
    // for.
    if (pManager->GetActiveService() == this && !m_lMaterials.isEmpty()) {
        pManager->RequestPricesForAll(m_lMaterials.first());
    }
}

QByteArray ShapewaysPrintService::PriceRequestBody(const ServiceModel& model, const QString& sMaterialId)
{
    Tree tree;
    // The service gets metres: 8 cubic centimetres are sent as 8e-06, 6 square centimetres as
    // 0.0006, and a 20 mm side as 0.02.
    tree.put("volume", Number(model.m_dVolume * 1e-6));
    tree.put("area", Number(model.m_dArea * 1e-4));
    // The file goes up turned z-up: the scene's x, z and y (up) extents are
    // the file's x, y and z.
    tree.put("xBoundMin", "0");
    tree.put("xBoundMax", Number(model.m_dSizeX * 0.001));
    tree.put("yBoundMin", "0");
    tree.put("yBoundMax", Number(model.m_dSizeZ * 0.001));
    tree.put("zBoundMin", "0");
    tree.put("zBoundMax", Number(model.m_dSizeY * 0.001));
    Tree materials;
    Tree id;
    id.put_value(sMaterialId.toStdString());
    // Children without a name make the writer produce a JSON array, here with the one material id.
    materials.push_back(std::make_pair(std::string(), id));
    tree.add_child("materials", materials);
    return WriteJson(tree);
}

void ShapewaysPrintService::RequestPrices(ServiceModel* pModel)
{
    if (pModel == nullptr || pModel->m_pMaterial == nullptr) {
        return;
    }
    // The body is built from the stored sizes, volume and area, so they have to be brought up to
    // date first.
    pModel->UpdateDimensions();
    QNetworkReply* pReply = Send(QNetworkAccessManager::PostOperation, QStringLiteral("/price/v1"),
                                 PriceRequestBody(*pModel, pModel->m_pMaterial->m_sId));
    // One price request counts per model. A newer one takes the entry, and the reply to the older
    // one then finds no model in priceDownloaded.
    m_mPriceReplies[pModel] = pReply;
    connect(pReply, SIGNAL(finished()), this, SLOT(priceDownloaded()));
}

void ShapewaysPrintService::priceDownloaded()
{
    QNetworkReply* pReply = nullptr;
    int nStatus = 0;
    QByteArray sBody;
    if (!ReadReply(sender(), pReply, nStatus, sBody) || nStatus != 200) {
        return;
    }
    ServiceModel* pModel = m_mPriceReplies.key(pReply, nullptr);
    // The model may have been removed, or the user may have changed to another service, while the
    // request was under way.
    if (pModel == nullptr || pModel->m_pMaterial == nullptr || PrintServicesMgr::Instance()->GetActiveService() != this) {
        return;
    }
    Tree tree;
    if (!ParseJson(sBody, tree)) {
        return;
    }
    try {
        for (const Tree::value_type& child : tree.get_child("prices")) {
            // The comparison uses the material the model has now. If it was changed after the
            // request, the old material's price does not match and is not reported.
            if (Text(child.second, "materialId") == pModel->m_pMaterial->m_sId) {
                const double dPrice = child.second.get<double>("price");
                ReportPrice(pModel, pModel->m_pMaterial, dPrice, ServiceModel::eNoError);
                return;
            }
        }
    } catch (const std::exception&) {
    }
}

Wm4::AxisAlignedBox3f ShapewaysPrintService::BedBuildVolume(bool bSceneCoordinates) const
{
    // Without a printer bed the result is a box of zero size at the origin, so callers get a valid
    // box either way.
    const std::shared_ptr<PrinterBed> pBed = GetPrinterBed();
    return pBed != nullptr ? pBed->GetBuildVolumeBox(bSceneCoordinates)
                           : Wm4::AxisAlignedBox3f(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

Wm4::AxisAlignedBox3f ShapewaysPrintService::GetBedBox(bool bSceneCoordinates)
{
    const ServiceModel* pModel = PrintServicesMgr::Instance()->GetCurrentModel();
    // The cast gives null for a material of another service as well as for none, and both fall
    // back to the bed's own volume.
    const auto* pMaterial = pModel != nullptr ? qobject_cast<const ShapewaysMaterial*>(pModel->m_pMaterial) : nullptr;
    ShapewaysPrinter printer;
    if (pMaterial == nullptr || !FindPrinter(pMaterial->m_sPrinterId, printer)) {
        return BedBuildVolume(bSceneCoordinates);
    }
    float x = static_cast<float>(printer.vBoundMax[0]);
    float y = static_cast<float>(printer.vBoundMax[1]);
    float z = static_cast<float>(printer.vBoundMax[2]);
    if (bSceneCoordinates) {
        if (const std::shared_ptr<fc::ToolManager> pManager = GetPrintToolManager()) {
            x = pManager->MillimetersToScene(x);
            y = pManager->MillimetersToScene(y);
            z = pManager->MillimetersToScene(z);
        }
    }
    // The box stands on y = 0 and is centred in the other two axes, with the printer's x and z
    // exchanged: bounds of 200, 300 and 400 give x from -200 to 200, y from 0 to 300 and z from
    // -100 to 100.
    return Wm4::AxisAlignedBox3f(-z / 2.0f, z / 2.0f, 0.0f, y, -x / 2.0f, x / 2.0f);
}

// Copies the record out, so the caller's printer does not depend on m_lPrinters, which a new
// catalogue clears. When the id is unknown, printer is left untouched.
bool ShapewaysPrintService::FindPrinter(const QString& sPrinterId, ShapewaysPrinter& printer) const
{
    for (const ShapewaysPrinter& known : m_lPrinters) {
        if (known.sPrinterId == sPrinterId) {
            printer = known;
            return true;
        }
    }
    return false;
}

void ShapewaysPrintService::AbortRequests()
{
    // Aborting finishes a reply at once; take the lists first so that the
    // slots find nothing of them.
    const QList<QNetworkReply*> lUploads = m_mUploadReplies.keys();
    const QList<QNetworkReply*> lPrices = m_mPriceReplies.values();
    const QList<QNetworkReply*> lInfos = m_mModelInfoReplies.values();
    // If the maps were still filled during the aborts below, modelUploadReply would take a
    // deliberate abort for a failed upload and show ConnectionFailed.
    m_mModelInfoReplies.clear();
    m_mPriceReplies.clear();
    m_mUploadReplies.clear();
    m_mUploads.clear();
    m_mClaimKeys.clear();
    m_mSpins.clear();
    for (const QList<QNetworkReply*>* pList : {&lUploads, &lPrices, &lInfos}) {
        for (QNetworkReply* pReply : *pList) {
            if (pReply->isRunning()) {
                pReply->abort();
            }
        }
    }
    // Sent even when nothing was running, so a listener can rely on it after each call.
    emit OnAbortRequestsSuccessful();
}

void ShapewaysPrintService::RemoveModel(ServiceModel* pModel)
{
    // Running requests are not aborted, just forgotten: their replies later find no entry and are
    // dropped.
    m_mPriceReplies.remove(pModel);
    m_mModelInfoReplies.remove(pModel);
    // This map is keyed by reply, so the model's entries have to be searched for. erase() returns
    // the following position, which keeps the loop valid.
    for (auto it = m_mUploadReplies.begin(); it != m_mUploadReplies.end();) {
        it = it.value() == pModel ? m_mUploadReplies.erase(it) : std::next(it);
    }
    if (m_mUploads.remove(pModel) > 0) {
        m_mClaimKeys.remove(pModel);
        m_mSpins.remove(pModel);
    }
}

void ShapewaysPrintService::SetProgress(int nState)
{
    if (QObject* pDialog = PrintServicesMgr::Instance()->GetProgressDialog()) {
        // Called by name, so the dialog's type need not be known here; it needs an invokable
        // SetStatus with two ints.
        QMetaObject::invokeMethod(pDialog, "SetStatus", Q_ARG(int, nState), Q_ARG(int, 0));
    }
}

void ShapewaysPrintService::UploadToCart(QList<ServiceModel*> lModels)
{
    // Clears what an earlier send left in m_mUploads. A stale entry without a model id would keep
    // the cart from opening, and a finished one would be put into the new cart.
    AbortRequests();
    SetProgress(SendingModels);
    // Replies are delivered by the event loop, after this loop has ended. By then m_mUploads lists
    // each model of the send, so the first reply cannot open the cart too early.
    for (ServiceModel* pModel : lModels) {
        if (pModel->m_pMaterial != nullptr && ServiceCart::Instance()->GetQuantity(pModel) != 0) {
            uploadModel(pModel);
        }
    }
}

QByteArray ShapewaysPrintService::UploadBody(const QString& sFileName, const QByteArray& sFile,
                                             const QString& sMaterialId, bool bPublic, bool bForSale)
{
    Tree tree;
    tree.put("fileName", sFileName.toStdString());
    // Base64 contains '+', '/' and '=', which are percent-encoded on top of it; '+' travels as
    // "%2B".
    tree.put("file", QUrl::toPercentEncoding(QString::fromLatin1(sFile.toBase64())).toStdString());
    tree.put("hasRightsToModel", "1");
    tree.put("isClaimable", "1");
    tree.put("acceptTermsAndConditions", "1");
    tree.put("isPublic", bPublic ? "1" : "0");
    tree.put("isForSale", bForSale ? "1" : "0");
    // The id is passed through an integer here, so text that is not a number would become 0; the
    // entry under "materials" keeps the id as it is.
    tree.put("defaultMaterialId", std::to_string(sMaterialId.toInt()));
    // Metres per unit of the file. It goes with the millimetre export in uploadModel, and the two
    // must change together.
    tree.put("uploadScale", "0.001");
    Tree material;
    material.put("materialId", sMaterialId.toStdString());
    material.put("isActive", "1");
    Tree materials;
    // Unlike in the price request, this is an object keyed by the id, such as "6" with materialId
    // "6" and isActive "1". push_back takes the key literally, where put would split it at a dot.
    materials.push_back(std::make_pair(sMaterialId.toStdString(), material));
    tree.add_child("materials", materials);
    return WriteJson(tree);
}

void ShapewaysPrintService::uploadModel(ServiceModel* pModel)
{
    if (pModel == nullptr || pModel->m_pMaterial == nullptr) {
        return;
    }
    // Unit code 3 is millimetres, as the uploadScale in UploadBody expects.
    const QString sPath = pModel->ExportForUpload(3, QStringLiteral(".wrl"));
    QByteArray sFile;
    if (!sPath.isEmpty()) {
        QFile file(sPath);
        if (file.open(QIODevice::ReadOnly)) {
            sFile = file.readAll();
        }
        // The file travels in the body; its folder is not needed any more.
        ServiceModel::RemoveUploadExport(sPath);
    }
    const QString sFileName = QFileInfo(sPath).fileName();
    // The empty model id marks the upload as pending, and -1 means that it is not known whether
    // the model can be printed.
    m_mUploads[pModel] = ShapewaysUpload{sFileName, QString(), -1};
    m_mClaimKeys[pModel] = QString();
    m_mSpins[pModel] = QString();
    qDebug() << "Shapeways: uploading" << sFileName;
    const QByteArray sBody = UploadBody(sFileName, sFile, pModel->m_pMaterial->m_sId,
                                        SettingFlag("ShapewaysModelsPublic"), SettingFlag("ShapewaysModelsForSale"));
    QNetworkReply* pReply = Send(QNetworkAccessManager::PostOperation, QStringLiteral("/models/v1"), sBody);
    m_mUploadReplies.insert(pReply, pModel);
    connect(pReply, SIGNAL(finished()), this, SLOT(modelUploadReply()));
}

void ShapewaysPrintService::modelUploadReply()
{
    QNetworkReply* pReply = nullptr;
    int nStatus = 0;
    QByteArray sBody;
    if (!ReadReply(sender(), pReply, nStatus, sBody)) {
        return;
    }
    // Replies of an aborted send, or of a model that left, are not ours.
    ServiceModel* pModel = m_mUploadReplies.take(pReply);
    if (pModel == nullptr || !m_mUploads.contains(pModel)) {
        return;
    }
    if (nStatus != 200) {
        // One failed upload ends the whole send. With the maps empty, replies of the other uploads
        // still on their way fail the contains test above and change nothing.
        m_mUploads.clear();
        m_mClaimKeys.clear();
        m_mSpins.clear();
        SetProgress(ConnectionFailed);
        return;
    }
    QString sModelId;
    QString sClaimKey;
    QString sSpin;
    Tree tree;
    if (ParseJson(sBody, tree)) {
        try {
            sModelId = Text(tree, "modelId");
            sClaimKey = Text(tree, "claimKey");
            sSpin = Text(tree, "spin");
        } catch (const std::exception&) {
            sModelId.clear();
        }
    }
    // All three values are needed for a cart item. The entry keeps its empty model id here, so
    // replies that follow cannot complete the send and the cart stays closed.
    if (sModelId.isEmpty() || sClaimKey.isEmpty() || sSpin.isEmpty()) {
        SetProgress(ConnectionFailed);
        return;
    }
    ShapewaysUpload& upload = m_mUploads[pModel];
    upload.sModelId = sModelId;
    upload.nPrintable = -1;
    m_mClaimKeys[pModel] = sClaimKey;
    m_mSpins[pModel] = sSpin;
    // The reply that completes the set opens the cart: with three models, the first two replies
    // return from this loop and the third gets through it, whatever order they arrive in.
    for (auto it = m_mUploads.cbegin(); it != m_mUploads.cend(); ++it) {
        if (it.value().sModelId.isEmpty() || m_mClaimKeys.value(it.key()).isEmpty() ||
            m_mSpins.value(it.key()).isEmpty()) {
            return;
        }
    }
    OpenCart();
}

// Joins seven fields with colons, the fifth being the price for all pieces, in up to six
// significant digits. Model 123 in material 6, two pieces of "My part" at 4.5 with key ab and spin
// cd, gives 123:6:2:My%20part:9:ab:cd.
QString ShapewaysPrintService::CartItem(const QString& sModelId, const QString& sMaterialId, int nQuantity,
                                        const QString& sName, double dUnitPrice, const QString& sClaimKey,
                                        const QString& sSpin)
{
    return QStringList{Field(sModelId),
                       Field(sMaterialId),
                       QString::number(nQuantity),
                       Field(sName),
                       QString::number(nQuantity * dUnitPrice, 'g', 6),
                       Field(sClaimKey),
                       Field(sSpin)}
        .join(QLatin1Char(':'));
}

void ShapewaysPrintService::OpenCart()
{
    SetProgress(PreparingCart);
    // The items in the order the models entered the manager.
    QStringList lItems;
    // m_mUploads is keyed by model and does not give this order, so the manager's list leads and
    // models without an upload are passed over.
    for (ServiceModel* pModel : PrintServicesMgr::Instance()->GetModels()) {
        const auto it = m_mUploads.constFind(pModel);
        if (it == m_mUploads.cend()) {
            continue;
        }
        lItems.append(CartItem(it.value().sModelId, pModel->m_pMaterial != nullptr ? pModel->m_pMaterial->m_sId : QString(),
                               ServiceCart::Instance()->GetQuantity(pModel), pModel->GetName(), pModel->m_dPrice,
                               m_mClaimKeys.value(pModel), m_mSpins.value(pModel)));
    }
    // The fields are already percent-encoded. Strict mode makes a malformed address invalid
    // instead of having Qt repair it.
    const QUrl url(m_sCartPage + lItems.join(QLatin1Char('&')), QUrl::StrictMode);
    // A true result means that the address was handed to the desktop's browser, not that the page
    // has loaded.
    if (url.isValid() && QDesktopServices::openUrl(url)) {
        SetProgress(Checkout);
    } else {
        SetProgress(ConnectionFailed);
    }
}

void ShapewaysPrintService::GetModelInfo(ServiceModel* pModel)
{
    const auto it = m_mUploads.constFind(pModel);
    // The request needs the id that the service assigned, so it is possible only after the model's
    // upload was answered.
    if (it == m_mUploads.cend() || it.value().sModelId.isEmpty()) {
        return;
    }
    QNetworkReply* pReply =
        Send(QNetworkAccessManager::GetOperation, QStringLiteral("/models/%1/v1").arg(it.value().sModelId));
    m_mModelInfoReplies[pModel] = pReply;
    connect(pReply, SIGNAL(finished()), this, SLOT(modelInfoDownloaded()));
}

void ShapewaysPrintService::modelInfoDownloaded()
{
    QNetworkReply* pReply = nullptr;
    int nStatus = 0;
    QByteArray sBody;
    if (!ReadReply(sender(), pReply, nStatus, sBody) || nStatus != 200) {
        return;
    }
    ServiceModel* pModel = m_mModelInfoReplies.key(pReply, nullptr);
    if (pModel == nullptr) {
        return;
    }
    // The entry is dropped before the body is parsed, so an unreadable answer does not leave a
    // finished reply in the map.
    m_mModelInfoReplies.remove(pModel);
    Tree tree;
    if (!ParseJson(sBody, tree)) {
        return;
    }
    // The default keeps a missing field from throwing; the text is then empty and matches neither
    // answer.
    const QString sPrintable = QString::fromStdString(tree.get<std::string>("printable", std::string()));
    // A failed upload clears m_mUploads but not the info requests, so the entry may be gone, and
    // operator[] would create a new one. Any answer other than "yes" or "no" leaves nPrintable
    // unchanged.
    if (m_mUploads.contains(pModel) && (sPrintable == QLatin1String("yes") || sPrintable == QLatin1String("no"))) {
        m_mUploads[pModel].nPrintable = sPrintable == QLatin1String("yes") ? 1 : 0;
    }
}

}  // namespace prx

// The macros end with this file, which may share a unity batch.
#undef FENNIC_SHAPEWAYS_API_URL
#undef FENNIC_COMMUNITY_WEBSITE_URL
