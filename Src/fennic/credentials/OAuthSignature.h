#pragma once
// OAuth 1.0 (RFC 5849) signatures with HMAC-SHA1 for the requests of the
// OAuth-protected print service: the value of a request's "Authorization"
// header, and the steps it is made of.
//
// The four credentials are per-installation settings kept in the keyring
// (LoadOAuthCredentials); none is built into the program, and neither they
// nor a signature are ever written to the log. UI thread.

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

class QUrl;

namespace fc {

/// One parameter: name and value, as bytes (UTF-8 text). A list may hold a
/// name more than once.
using OAuthParameter = std::pair<QByteArray, QByteArray>;
using OAuthParameterList = std::vector<OAuthParameter>;

struct OAuthCredentials
{
    QByteArray sConsumerKey;     // sent as "oauth_consumer_key"
    QByteArray sConsumerSecret;  // never sent
    QByteArray sAccessToken;     // sent as "oauth_token"
    QByteArray sTokenSecret;     // never sent
};

/// The keyring entries of the four credentials.
extern const char* const OAuthConsumerKeySetting;
extern const char* const OAuthConsumerSecretSetting;
extern const char* const OAuthAccessTokenSetting;
extern const char* const OAuthTokenSecretSetting;

/// The credentials from the installed credential store; a missing entry is
/// empty (requests are then signed with empty values and refused by the
/// service).
OAuthCredentials LoadOAuthCredentials();

/// The "Authorization" header value for a request to the URL with Qt's
/// network operation code (2 GET, 3 PUT, 4 POST, 5 DELETE), with the current
/// time and a fresh nonce.
QByteArray BuildOAuthHeader(const QUrl& url, int nMethod, const OAuthCredentials& credentials);
/// The same with the timestamp and nonce given.
QByteArray BuildOAuthHeader(const QUrl& url, int nMethod, const OAuthCredentials& credentials,
                            const QByteArray& sTimestamp, const QByteArray& sNonce);

/// Base64 of the HMAC-SHA1 of the base string, keyed with the percent-encoded
/// consumer secret and token secret joined by "&".
QByteArray OAuthSign(const OAuthParameterList& vParameters, const OAuthParameterList& vExtra, const QUrl& url,
                     int nMethod, const QByteArray& sConsumerSecret, const QByteArray& sTokenSecret);
/// The signature base string: method name, the URL without query and
/// fragment, and every parameter (the lists and the URL's query parameters)
/// encoded and sorted, each part percent-encoded and joined by "&".
QByteArray OAuthSignatureBaseString(const OAuthParameterList& vParameters, const OAuthParameterList& vExtra,
                                    const QUrl& url, int nMethod);
/// Base64 of HMAC-SHA1(key, message); keys longer than 64 bytes are hashed.
QByteArray HmacSha1Base64(const QByteArray& sKey, const QByteArray& sMessage);
/// A fresh nonce: the UTC time in seconds followed by the decimal digits of a
/// number from the system's cryptographic generator.
QByteArray OAuthNonce();
/// The pairs in list order, each percent-encoded as name=value, joined by "&".
QByteArray OAuthNormalizedParameters(const OAuthParameterList& vParameters);
/// "OAuth realm=\"R\"" followed by the sorted pairs, each as
/// ,name="percent-encoded value".
QByteArray OAuthAuthorizationHeader(const OAuthParameterList& vParameters, const QByteArray& sRealm);
/// Percent-encoding of every byte outside A-Z a-z 0-9 - . _ ~.
QByteArray OAuthPercentEncode(const QByteArray& sText);
/// "GET", "PUT", "POST", "DELETE", or empty for another code.
QByteArray OAuthMethodName(int nMethod);

}  // namespace fc
