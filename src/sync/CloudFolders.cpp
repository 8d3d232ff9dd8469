/*
 * Finds the local folder of the Dropbox client and the Google Drive folder the user chose, and
 * inside each the application folder through which diaries synchronise. getCloudFolder ties the
 * steps together. For Dropbox it runs checkDropboxFolder, which wraps readDropboxFolder with its
 * messages, then looks for the application folder and may hand over to an authoriser. For Google
 * Drive it reads the folder from the settings and may create the application folder.
 * getCloudSyncDir adds a message when no cloud is chosen and a final directory check, and
 * getCloudFolder hands its folder back in "/" form.
 */
#include "sync/CloudFolders.h"

#include "common/CBtSettings.h"
#include "common/MXVMessageBox.h"
#include "common/SettingsKeys.h"
#include "document/MXVGlobals.h"
#include "platform/DesktopServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace CloudFolders {

namespace {

// Translates under the main window's context, so these texts share its translations.
QString tr(const char* text)
{
    return QCoreApplication::translate("MXVMainWindow", text);
}

// The longest decoded path taken from "host.db".
constexpr int HostDbPathBytes = 4096;

// Maps a character of the standard Base64 alphabet to its 6-bit value, 0 to 63, and anything else
// to -1, which decodeBase64 skips (line breaks, for instance).
int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// An empty path counts as no folder.
bool isDirectory(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// The folder of the desktop client's JSON record; empty when it names none.
QString folderFromInfoJson(const QString& file, bool* readable)
{
    // readable reports only whether the file opened; the caller uses it to tell an existing record
    // that names nothing from no record at all.
    QFile info(file);
    *readable = info.open(QIODevice::ReadOnly);
    if (!*readable)
        return QString();
    // Text that is no JSON object yields an empty object, so every lookup below gives an empty
    // path.
    const QJsonObject record = QJsonDocument::fromJson(info.readAll()).object();
    // The personal account's path wins over the business one when both are set.
    for (const char* account : {"personal", "business"}) {
        const QString path =
            record.value(QLatin1String(account)).toObject().value(QStringLiteral("path")).toString();
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

// A one-button warning in plain text, so folder paths in the text show as they are.
void showWarning(const QString& title, const QString& text, const char* icon)
{
    MXVMessageBox::Request request;
    request.icon = MXVMessageBox::Warning;
    request.title = title;
    request.text = text;
    request.textFormat = Qt::PlainText;
    request.windowIcon = QLatin1String(icon);
    request.buttons = QMessageBox::Ok;
    request.buttonTexts.insert(QMessageBox::Ok, tr("OK"));
    MXVMessageBox::show(g_mainWindowWidget, request);
}

} // namespace

QByteArray decodeBase64(const QByteArray& source, int targetSize)
{
    QByteArray target;
    // At most targetSize - 1 bytes are kept, and a targetSize of 1 or less keeps none. With 4096
    // the path may reach 4095 bytes.
    const int limit = qMax(0, targetSize - 1);
    int group[4] = {0, 0, 0, 0};
    int count = 0;
    // Turns four 6-bit values into three bytes. Example: values 19, 22, 4, 0 give bytes 77, 97 and
    // 0; the first two are appended and the zero byte stops the group.
    auto append = [&]() {
        const char bytes[3] = {static_cast<char>((group[0] << 2) | (group[1] >> 4)),
                               static_cast<char>(((group[1] & 0x0f) << 4) | (group[2] >> 2)),
                               static_cast<char>(((group[2] & 0x03) << 6) | group[3])};
        for (char byte : bytes) {
            if (byte == '\0' || target.size() >= limit)
                break;
            target.append(byte);
        }
    };
    for (const char c : source) {
        // The first "=" ends decoding: an open group is padded with zeros and flushed, and all
        // input after it is ignored.
        if (c == '=') {
            if (count > 0) {
                for (int i = count; i < 4; ++i)
                    group[i] = 0;
                append();
            }
            return target;
        }
        const int value = base64Value(c);
        if (value < 0)
            continue;
        group[count++] = value;
        if (count == 4) {
            append();
            count = 0;
        }
    }
    // Reaching the end with 1 to 3 values pending drops them: only whole groups, or groups closed
    // by "=", give bytes.
    return target;
}

int readDropboxFolder(QString& folder)
{
    // Probes the client's configuration in a fixed order: info.json, then host.db, then the
    // default folder in the home directory.
    const QString config = QDir::homePath() + QStringLiteral("/.dropbox/");
    bool readable = false;
    if (QFileInfo::exists(config + QStringLiteral("info.json"))) {
        folder = folderFromInfoJson(config + QStringLiteral("info.json"), &readable);
        // A folder named in info.json is final: when it is no directory the result is 2 and
        // host.db is not tried.
        if (!folder.isEmpty())
            return isDirectory(folder) ? 0 : 2;
    }
    const QString hostDb = config + QStringLiteral("host.db");
    if (QFileInfo::exists(hostDb)) {
        QFile file(hostDb);
        // An unreadable host.db gives 2 without falling back to the default folder.
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return 2;
        // The first line of host.db is skipped; only what follows carries the path.
        file.readLine();
        // The record may break its second line: everything after the first
        // line is Base64, and what is not is skipped.
        folder = QString::fromUtf8(decodeBase64(file.readAll(), HostDbPathBytes));
        return isDirectory(folder) ? 0 : 2;
    }
    // readable is true here only when info.json opened but named no folder and host.db is absent;
    // that counts as an error rather than falling back to ~/Dropbox.
    if (readable)
        return 2; // a record that names no folder
    const QString standard = QDir::homePath() + QStringLiteral("/Dropbox");
    if (isDirectory(standard)) {
        folder = standard;
        return 0;
    }
    // Nothing found: folder keeps whatever the caller passed in.
    return 1;
}

int checkDropboxFolder(QString& folder, bool silent)
{
    const int result = readDropboxFolder(folder);
    // In silent mode the caller gets the same code without any message.
    if (silent)
        return result;
    if (result == 1) {
        MXVMessageBox::Request request;
        request.icon = MXVMessageBox::Warning;
        request.title = tr("Dropbox Fehler");
        request.windowIcon = QLatin1String(DropboxIcon);
        request.textFormat = Qt::PlainText;
        request.text =
            tr("Es wurde kein Dropbox-Ordner auf Ihrem System gefunden!\nUm über Dropbox synchronisieren "
               "zu können, müssen Sie sich auf ") +
            dropboxWebSite() + tr(" registrieren und die Dropbox-Software installieren.\n");
        request.buttons = QMessageBox::Yes | QMessageBox::No;
        request.buttonTexts.insert(QMessageBox::Yes, tr("Dropbox Software herunterladen"));
        request.buttonTexts.insert(QMessageBox::No, tr("Abbrechen"));
        if (MXVMessageBox::show(g_mainWindowWidget, request) == QMessageBox::Yes)
            DesktopServices::openUrl(QUrl(QStringLiteral("https://") + dropboxWebSite()));
    } else if (result == 2) {
        showWarning(
            tr("Dropbox Fehler"),
            tr("Ihr Dropbox-Ordner konnte nicht ermiittelt werden.\nInstallieren Sie die Dropbox-Software "
               "erneut. Falls der Fehler dadurch nicht behoben wird, wenden Sie sich an den Support."),
            DropboxIcon);
    }
    return result;
}

QString getDropboxAppFolder(const QString& dropboxFolder)
{
    // The default name is tried before the Spanish one; the first existing directory wins,
    // returned with native separators.
    for (const char* name : {AppFolder, SpanishAppFolder}) {
        const QString candidate =
            QDir::toNativeSeparators(dropboxFolder + QLatin1Char('/') + QLatin1String(name));
        if (QFileInfo(candidate).isDir())
            return candidate;
    }
    return QString();
}

bool askToCreateDropboxAppFolder(const QString& dropboxFolder)
{
    // The folder is built in "/" form; mkpath also creates any missing intermediate folder.
    const QString target =
        QDir::fromNativeSeparators(dropboxFolder) + QLatin1Char('/') + QLatin1String(AppFolder);
    MXVMessageBox::Request request;
    request.icon = MXVMessageBox::Question;
    request.title = tr("Dropbox");
    request.windowIcon = QLatin1String(DropboxIcon);
    request.textFormat = Qt::PlainText;
    request.text = tr("In Ihrem Dropbox-Ordner\n%1\nfehlt der Unterordner '%2', über den die Bautagebücher "
                      "synchronisiert werden.\nLegen Sie ihn an oder klicken Sie auf 'Ordner anlegen'.\n")
                       .arg(QDir::toNativeSeparators(dropboxFolder), QLatin1String(AppFolder));
    request.buttons = QMessageBox::Yes | QMessageBox::Cancel;
    request.buttonTexts.insert(QMessageBox::Yes, tr("Ordner anlegen"));
    request.buttonTexts.insert(QMessageBox::Cancel, tr("Abbrechen"));
    if (MXVMessageBox::show(g_mainWindowWidget, request) != QMessageBox::Yes)
        return false;
    // Success needs both mkpath and a directory at the path afterwards; any answer but Yes returns
    // false without a warning.
    if (QDir().mkpath(target) && QFileInfo(target).isDir())
        return true;
    showWarning(tr("Dropbox Fehler"),
                tr("Der Ordner\n%1\nkonnte nicht angelegt werden. Überprüfen Sie Ihre Schreibrechte.")
                    .arg(QDir::toNativeSeparators(target)),
                DropboxIcon);
    return false;
}

int getGoogleDriveFolder(QString& folder)
{
    // The folder comes only from the settings; an empty value means none was chosen.
    folder = CBtSettings().value(QLatin1String(SettingsKeys::ActiveGDriveFolder)).toString();
    if (folder.isEmpty())
        return 1;
    // Any existing entry counts: this checks existence, not that it is a directory.
    return QFileInfo::exists(folder) ? 0 : 2;
}

QString getGoogleDriveAppFolder(const QString& googleDriveFolder)
{
    const QString base = QDir::fromNativeSeparators(googleDriveFolder);
    const QString target = base + QLatin1Char('/') + QLatin1String(AppFolder);
    // An existing application folder is returned as is; otherwise it is made only when the Drive
    // folder itself exists, and only a directory found there afterwards counts.
    if (QFileInfo(target).isDir())
        return target;
    if (!QFileInfo::exists(base))
        return QString();
    QDir().mkpath(target);
    return QFileInfo(target).isDir() ? target : QString();
}

QString trimPickedGoogleDriveFolder(QString folder)
{
    const QString app = QLatin1Char('/') + QLatin1String(AppFolder);
    // Removes the last occurrence of "/" plus the application folder, ignoring case, wherever it
    // stands; then a trailing "/Apps" goes. Example: both "X/Apps" and X followed by the
    // application folder become "X".
    const int at = folder.lastIndexOf(app, -1, Qt::CaseInsensitive);
    if (at >= 0)
        folder.remove(at, app.size());
    const QString apps = QStringLiteral("/Apps");
    const int appsAt = folder.lastIndexOf(apps, -1, Qt::CaseInsensitive);
    if (appsAt >= 0 && appsAt + apps.size() == folder.size())
        folder.chop(apps.size());
    return folder;
}

QString cloudName(int cloud)
{
    // Any value but 1 reads as Google Drive, 0 included.
    return cloud == 1 ? QStringLiteral("Dropbox") : QStringLiteral("Google Drive");
}

int getCloudFolder(int cloud, QString& folder, bool silent, bool mayAuthorise,
                   const DropboxAuthoriser& authorise, bool mayMakeAppFolder)
{
    // folder is cleared first, and every result other than Found leaves it empty.
    folder.clear();
    if (cloud == 0)
        return NoCloudChosen;
    if (cloud == 1) {
        QString dropboxFolder;
        const int found = checkDropboxFolder(dropboxFolder, silent);
        // Maps readDropboxFolder's codes onto CloudFolderResult: 1 becomes NoDropboxFolder (2), 2
        // becomes DropboxFolderUnreadable (3).
        if (found == 1 || found == 2)
            return found + 1;
        folder = getDropboxAppFolder(dropboxFolder);
        // The expected path goes back as Found although nothing is there; getCloudSyncDir catches
        // the missing directory.
        if (folder.isEmpty() && !mayMakeAppFolder) {
            folder = QDir::fromNativeSeparators(dropboxFolder) + QLatin1Char('/') + QLatin1String(AppFolder);
            return Found;
        }
        // A missing or refusing authoriser gives NoDropboxAppFolder; after a success the folder is
        // looked up again and may still be empty. Without mayAuthorise the empty folder falls
        // through as Found.
        if (folder.isEmpty() && mayAuthorise) {
            if (!authorise || !authorise(dropboxFolder))
                return NoDropboxAppFolder;
            folder = getDropboxAppFolder(dropboxFolder);
        }
        // getDropboxAppFolder returns native separators; this turns them back into "/".
        folder = QDir::fromNativeSeparators(folder);
        return Found;
    }
    // Every cloud value other than 0 and 1 takes the Google Drive path.
    QString driveFolder;
    const int set = getGoogleDriveFolder(driveFolder);
    if (set == 1) {
        if (!silent) {
            showWarning(
                tr("Google Drive Fehler"),
                tr("Es ist kein Google Drive Ordner für die Synchronisation festgelegt.\nDie automatische "
                   "Synchronisation ist nicht möglich."),
                AutoSyncIcon);
        }
        return NoGoogleDriveFolder;
    }
    if (set == 2) {
        if (!silent) {
            showWarning(
                tr("Google Drive Fehler"),
                tr("Der Google Drive Ordner %1 existiert nicht.\nDie automatische Synchronisation ist nicht "
                   "möglich.\nSie können den Google Drive Ordner ändern über "
                   "Synchronisation->Automatisch->Google Drive Ordner ändern.")
                    .arg(driveFolder),
                AutoSyncIcon);
        }
        return GoogleDriveFolderMissing;
    }
    // As for Dropbox, the application folder is neither made nor checked; its expected path is
    // returned.
    if (!mayMakeAppFolder) {
        folder = QDir::fromNativeSeparators(driveFolder) + QLatin1Char('/') + QLatin1String(AppFolder);
        return Found;
    }
    folder = getGoogleDriveAppFolder(driveFolder);
    if (folder.isEmpty()) {
        if (!silent) {
            showWarning(
                tr("Google Drive Fehler"),
                tr("Der Google Drive Unterordner %1 konnte nicht angelegt werden. Überprüfen Sie Ihre "
                   "Schreibrechte auf den Ordner %2.\nDie automatische Synchronisation ist nicht möglich.")
                    .arg(QLatin1String(AppFolder), driveFolder),
                AutoSyncIcon);
        }
        return GoogleDriveAppFolderNotMade;
    }
    folder = QDir::fromNativeSeparators(folder);
    return Found;
}

QString getCloudSyncDir(int cloud, bool silent, const DropboxAuthoriser& authorise, bool mayMakeAppFolder)
{
    if (cloud == 0) {
        if (!silent) {
            showWarning(
                tr("Automatische Synchronisation"),
                tr("Sie haben noch keine Cloud für die automatische Synchronisation ausgewählt.\nSie wählen "
                   "eine Cloud aus, indem Sie im Hauptfenster-Menü auf "
                   "'Synchronisation->Automatisch->Cloud auswählen' klicken.\n"),
                AutoSyncIcon);
        }
        return QString();
    }
    QString folder;
    // Authorisation is always allowed here. A Found result with an empty folder, as when an
    // authoriser reports success but no application folder appears, still yields no folder.
    if (getCloudFolder(cloud, folder, silent, true, authorise, mayMakeAppFolder) != Found || folder.isEmpty())
        return QString();
    // Anything but a folder in its place is an app folder that is away.
    if (QFileInfo(folder).isDir())
        return folder;
    if (!silent) {
        showWarning(
            tr("Automatische Synchronisation"),
            tr("Der Cloud-Ordner %1 exisitert nicht.\nAutomatische Synchronisation ist nicht möglich.\n")
                .arg(folder),
            AutoSyncIcon);
    }
    return QString();
}

QString dropboxWebSite()
{
    return CBtSettings()
        .value(QLatin1String(SettingsKeys::DropboxWebSite), QStringLiteral("www.dropbox.com"))
        .toString();
}

QString googleDriveDownloadPage()
{
    // Unlike the Dropbox site, this default carries its scheme.
    return CBtSettings()
        .value(QLatin1String(SettingsKeys::GoogleDriveDownloadPage),
               QStringLiteral("https://www.google.com/drive/download/"))
        .toString();
}

} // namespace CloudFolders
