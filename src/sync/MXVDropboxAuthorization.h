#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QDropbox;
class QWidget;

// The settings of the Dropbox authorisation. The program ships without an app
// key: with none set, the user creates the app folder by hand.
namespace DropboxSettings {
// string: the key of the program's Dropbox app (OAuth 2 client id); empty when unset.
inline constexpr const char* AppKey = "syncCloud/dropboxAppKey";
// strings: the authorities ("host" or "host:port") of the Dropbox API, the
// authorisation page and the token endpoint; the service's public hosts when unset.
inline constexpr const char* ApiHost = "syncCloud/dropboxApiHost";
inline constexpr const char* AuthorizationHost = "syncCloud/dropboxAuthorizationHost";
inline constexpr const char* TokenHost = "syncCloud/dropboxTokenHost";

QString appKey();
QString apiHost();
QString authorizationHost();
QString tokenHost();
} // namespace DropboxSettings

// Runs the Dropbox authorisation with the user: the request-token request,
// the authorisation page in the browser, the code the user copies from it
// into the code dialog, and the exchange of that code.
class MXVDropboxAuthorization : public QObject
{
    Q_OBJECT
public:
    // Asks the user for the code the authorisation page showed; false when
    // the user cancelled. The application installs its code dialog here.
    using CodeAsker = std::function<bool(QWidget* parent, QString& code)>;

    explicit MXVDropboxAuthorization(CodeAsker askCode);

    // 0 code exchanged without error, 1 code dialog cancelled, 2 the
    // request-token step failed, 3 the exchange was refused (401), 4 the
    // exchange failed otherwise.
    int authorizeApp(QDropbox* client, int signMethod, QWidget* parent);
    // Opens the authorisation page and asks for the code; with a code, exchanges
    // it. False when the user cancelled.
    bool enterCode(QDropbox* client, QWidget* parent);

    // The start of the authorisation for the Dropbox folder: on success, looks
    // for the app folder 7 times, 3 seconds apart; every failure is told to
    // the user. True when the app folder exists at the end.
    static bool startAuthorization(const QString& dropboxFolder, QWidget* parent, const CodeAsker& askCode);

    // What getCloudFolder runs when the app folder is missing: without an app
    // key the user creates the folder by hand, with one the web authorisation.
    static bool authorise(const QString& dropboxFolder, QWidget* parent, const CodeAsker& askCode);

private:
    CodeAsker m_askCode;
};
