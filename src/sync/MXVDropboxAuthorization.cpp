/*
 * Reads the Dropbox settings with fallbacks and takes the user through authorising the program's
 * Dropbox app. With no app key set, authorise hands over to creating the app folder by hand;
 * otherwise startAuthorization builds a QDropbox client from the settings and runs authorizeApp on
 * it. authorizeApp fetches a request token, sets the sign method, and calls enterCode, which opens
 * the authorisation page and exchanges the code the injected CodeAsker returns. The numeric result
 * of authorizeApp picks the message startAuthorization shows, and on success it polls for the app
 * folder until it appears or the looks run out.
 */
#include "sync/MXVDropboxAuthorization.h"

#include "common/CBtSettings.h"
#include "common/MXVMessageBox.h"
#include "common/WaitCursor.h"
#include "document/MXVMainWindowInterface.h"
#include "platform/DesktopServices.h"
#include "sync/CloudFolders.h"
#include "sync/QDropbox.h"

#include <QtDebug>

namespace {

// Trims the stored value and falls back when the result is empty, so a value of only spaces counts
// as unset; for example " " for ApiHost gives "api.dropboxapi.com".
QString setting(const char* key, const char* fallback)
{
    const QString value = CBtSettings().value(QLatin1String(key)).toString().trimmed();
    return value.isEmpty() ? QLatin1String(fallback) : value;
}

// The poll of the app folder: 7 looks, 3 seconds apart.
constexpr int PollCount = 7;
// The sleep runs before every look, so seven looks make the user wait up to about 21 seconds
// before the warning.
constexpr int PollIntervalMs = 3000;

} // namespace

QString DropboxSettings::appKey()
{
    // The empty fallback leaves an unset key empty, and authorise reads that as "no web
    // authorisation".
    return setting(AppKey, "");
}

QString DropboxSettings::apiHost()
{
    return setting(ApiHost, "api.dropboxapi.com");
}

QString DropboxSettings::authorizationHost()
{
    return setting(AuthorizationHost, "www.dropbox.com");
}

QString DropboxSettings::tokenHost()
{
    return setting(TokenHost, "api.dropboxapi.com");
}

MXVDropboxAuthorization::MXVDropboxAuthorization(CodeAsker askCode) : m_askCode(std::move(askCode)) {}

int MXVDropboxAuthorization::authorizeApp(QDropbox* client, int signMethod, QWidget* parent)
{
    {
        // The wait cursor covers only the token request and is gone before the browser and the
        // code dialog appear.
        WaitCursorGuard waitCursor;
        client->fetchRequestToken();
        // A failed token request returns 2 before the sign method is set or the page is opened.
        if (client->lastErrorCode() != 0) {
            qDebug() << "error on token request";
            return 2;
        }
    }
    client->setSignMethod(signMethod);
    // 1 covers both a cancelled dialog and a missing code asker.
    if (!enterCode(client, parent))
        return 1;
    // After the exchange, the client's last error decides the result: 0 gives 0, TokenExpired
    // gives 3, anything else gives 4 and is logged.
    if (client->lastErrorCode() == 0)
        return 0;
    if (client->lastErrorCode() == QDropbox::TokenExpired)
        return 3;
    qDebug() << "Error: " << client->lastErrorCode() << " - " << client->lastErrorText();
    return 4;
}

bool MXVDropboxAuthorization::enterCode(QDropbox* client, QWidget* parent)
{
    DesktopServices::openUrl(client->authorizationPageUrl());
    QString code;
    // An empty CodeAsker counts as a cancel, just as a false return does; the authorisation page
    // has already been opened in either case.
    if (!m_askCode || !m_askCode(parent, code))
        return false;
    // Trimmed so that spaces or line breaks copied along with the code do not reach the exchange.
    client->exchangeAuthorizationCode(code.trimmed());
    return true;
}

bool MXVDropboxAuthorization::startAuthorization(const QString& dropboxFolder, QWidget* parent,
                                                 const CodeAsker& askCode)
{
    // Each call builds its own client from the current settings, so changed hosts or keys take
    // effect on the next attempt.
    auto* client = new QDropbox(DropboxSettings::appKey(), QString(), 0, DropboxSettings::apiHost(), parent);
    client->setAuthorizationHost(DropboxSettings::authorizationHost());
    client->setTokenHost(DropboxSettings::tokenHost());
    MXVDropboxAuthorization authorization(askCode);
    const int result = authorization.authorizeApp(client, 0, parent);
    // The error code and text are copied now, because the client is scheduled for deletion next
    // and the messages below still need them.
    const int errorCode = client->lastErrorCode();
    const QString errorText = client->lastErrorText();
    // Made for this one authorisation.
    client->deleteLater();

    const QString errorTitle = tr("Dropbox Autorisierungsfehler");
    switch (result) {
    case 0: {
        QString appFolder;
        {
            WaitCursorGuard waitCursor;
            // Stops as soon as a folder is found. Without g_mainWindow there is no sleep, and the
            // seven looks run back to back.
            for (int look = 0; look < PollCount && appFolder.isEmpty(); ++look) {
                if (g_mainWindow)
                    g_mainWindow->sleepMs(PollIntervalMs);
                appFolder = CloudFolders::getDropboxAppFolder(dropboxFolder);
            }
        }
        if (!appFolder.isEmpty())
            return true;
        MXVMessageBox::warning(
            parent, tr("Dropbox Autorisierung"),
            tr("Die Synchronisation kann für dieses Dokument nicht eingeschaltet werden,\nda der "
               "Dropbox-Unterordner für den Austausch der Harventis-Dateien noch nicht\nin Ihrem Dropbox "
               "Ordner "
               "existiert.\n\nWiederholen Sie den Vorgang, sobald die Dropbox-Software Ihren Dropbox-Ordner "
               "aktualisiert hat."));
        return false;
    }
    // 2 and 4 show the client's code and text, and 3 shows a plain abort. 1 (cancelled) falls to
    // default and returns false with no message.
    case 2:
    case 4:
        MXVMessageBox::critical(
            parent, errorTitle,
            tr("Die Dropbox-Autorisierung der Harventis-Software wurde mit folgendem Fehler "
               "abgebrochen: \n\nFehler: %1 - %2")
                .arg(errorCode)
                .arg(errorText));
        return false;
    case 3:
        MXVMessageBox::critical(
            parent, errorTitle,
            tr("Die Dropbox-Autorisierung der Harventis-Software wurde nicht durchgeführt.\nDer "
               "Vorgang wird abgebrochen."));
        return false;
    default:
        return false;
    }
}

bool MXVDropboxAuthorization::authorise(const QString& dropboxFolder, QWidget* parent,
                                        const CodeAsker& askCode)
{
    // An empty or whitespace-only key skips the web authorisation entirely.
    if (DropboxSettings::appKey().isEmpty())
        return CloudFolders::askToCreateDropboxAppFolder(dropboxFolder);
    return startAuthorization(dropboxFolder, parent, askCode);
}
