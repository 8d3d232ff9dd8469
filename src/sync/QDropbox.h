#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>

class QEventLoop;
class QNetworkAccessManager;
class QNetworkReply;

// The small HTTPS client of the Dropbox authorisation: the request-token
// request and the exchange of the code the user copied from the authorisation
// page. Both wait in a nested event loop until their reply is handled.
//
// The program keeps no app secret: the exchange proves itself with a code
// verifier whose S256 challenge went out with the authorisation page, and the
// request-token signature is the empty secret's "&". Certificates are checked.
class QDropbox : public QObject
{
    Q_OBJECT
public:
    enum Error
    {
        NoError = 0,
        CommunicationError = 1,
        UnknownAuthMethod = 3,
        ResponseToUnknownRequest = 4,
        APIError = 5,
        UnknownQueryMethod = 6,
        BadInput = 7,
        BadOAuthRequest = 8,
        WrongHttpMethod = 9,
        MaxRequestsExceeded = 10,
        UserOverQuota = 11,
        TokenExpired = 12
    };
    Q_ENUM(Error)

    // What kind of request a pending record is.
    enum RequestKind
    {
        RequestToken = 7,
        AccessToken = 16,
        Redirected = 4
    };

    // appSecret stays empty in this program (see above). The hosts are
    // authorities ("host" or "host:port"): the API host for the request
    // token, the host of the authorisation page and that of the token endpoint.
    QDropbox(const QString& appKey, const QString& appSecret, int signMethod, const QString& apiHost,
             QObject* parent = nullptr);
    ~QDropbox() override;

    void setAuthorizationHost(const QString& host) { m_authorizationHost = host; }
    void setTokenHost(const QString& host) { m_tokenHost = host; }
    void setSignMethod(int method) { m_signMethod = method; }
    int signMethod() const { return m_signMethod; }

    // The page on which the user authorises the app: the code flow with its
    // S256 challenge and without a redirect, so the page shows the code.
    QUrl authorizationPageUrl() const;
    // The verifier of this client's challenge (sent with the exchange only).
    QString codeVerifier() const { return m_codeVerifier; }

    int fetchRequestToken();
    int exchangeAuthorizationCode(const QString& code);
    // Sends a request ("GET" or "POST"); its number, or -1 for another method.
    int issueRequest(const QUrl& url, const QString& method, const QByteArray& body);

    int lastErrorCode() const { return m_errorCode; }
    QString lastErrorText() const { return m_errorText; }
    QString token() const { return m_token; }
    QString tokenSecret() const { return m_tokenSecret; }

public slots:
    void networkReplyFinished(QNetworkReply* rply);
    void requestFinished(int nr, QNetworkReply* rply);

signals:
    void errorOccured(QDropbox::Error errorcode);
    void tokenExpired();
    void fileNotFound();
    void operationFinished(int requestnr);
    void requestTokenFinished(QString token, QString secret);
    void accessTokenFinished(QString token, QString secret);
    void tokenChanged(QString token, QString secret);

private:
    struct Request
    {
        int kind = 0;
        QString method;
        int continues = 0;
    };

    void setError(Error code, const QString& text);
    QString signatureMethodName();
    QString signature();
    void startWaiting(int requestNumber);
    void stopWaiting(int requestNumber);
    // The first request of a chain of redirects (the number itself otherwise).
    int firstOfChain(int requestNumber) const;
    void parseRequestToken(const QString& body);

    QNetworkAccessManager* m_network;
    int m_errorCode = 0;
    QString m_errorText;
    QString m_appKey;
    QString m_appSecret;
    QUrl m_apiUrl;
    QString m_authorizationHost;
    QString m_tokenHost;
    QString m_nonce;
    qint64 m_timestamp = 0;
    int m_signMethod = 0;
    QString m_apiVersion;
    QString m_token;
    QString m_tokenSecret;
    QString m_codeVerifier;
    QMap<QNetworkReply*, int> m_replyNumbers;
    int m_lastRequestNumber = 0;
    QMap<int, Request> m_requests;
    QEventLoop* m_waitLoop = nullptr;
};
