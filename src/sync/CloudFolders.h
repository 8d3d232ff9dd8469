#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Where the cloud desktop clients keep their local folders, and the
// application folder inside them through which the diaries travel.
// Dropbox: "~/.dropbox/info.json" (personal, then business folder), else the
// two-line "~/.dropbox/host.db" whose second line is the Base64 of the
// folder's path, else "~/Dropbox". Google Drive has no client of its own
// here: its folder is the one the user picked, kept in step by any sync tool.
namespace CloudFolders {

// Relative name of the application folder inside a client folder.
inline constexpr const char* AppFolder = "Apps/Harventis";
inline constexpr const char* SpanishAppFolder = "Aplicaciones/Harventis";
// Window icons of the cloud messages.
inline constexpr const char* AutoSyncIcon = ":/MXVMainWindow/Resources/3 Synch/01-synchronisieren-auto.ico";
inline constexpr const char* DropboxIcon =
    ":/MXVMainWindow/Resources/3 Synch/03-synchronisieren-dropbox-ein.ico";
inline constexpr const char* GoogleDriveIcon = ":/MXVMainWindow/Resources/3 Synch/google-drive-logo.ico";

// Results of getCloudFolder.
enum CloudFolderResult
{
    Found = 0,
    NoCloudChosen = 1,
    NoDropboxFolder = 2,
    DropboxFolderUnreadable = 3,
    NoDropboxAppFolder = 4,
    NoGoogleDriveFolder = 5,
    GoogleDriveFolderMissing = 6,
    GoogleDriveAppFolderNotMade = 7
};

// Base64 (standard alphabet): characters outside it are skipped, the first
// "=" ends the data and completes its group with zeros, a zero byte ends
// what a group adds, an incomplete last group without "=" is dropped, and at
// most targetSize - 1 bytes are kept.
QByteArray decodeBase64(const QByteArray& source, int targetSize);

// The Dropbox folder: 0 read and an existing folder; 1 no client
// configuration and no "~/Dropbox"; 2 the configuration cannot be read or
// names no folder. folder holds what was read, whatever the result.
int readDropboxFolder(QString& folder);
// readDropboxFolder with its messages unless silent.
int checkDropboxFolder(QString& folder, bool silent);
// The existing application folder in the Dropbox folder (native form), or empty.
QString getDropboxAppFolder(const QString& dropboxFolder);
// Without a web authorisation: asks the user to create the application
// folder, offering to do it; true when it exists afterwards.
bool askToCreateDropboxAppFolder(const QString& dropboxFolder);

// The Google Drive folder of the settings: 0 set and existing, 1 empty, 2 missing.
int getGoogleDriveFolder(QString& folder);
// The application folder below the Google Drive folder ("/" form), made when
// missing; empty when the folder does not exist or it cannot be made.
QString getGoogleDriveAppFolder(const QString& googleDriveFolder);
// A picked Google Drive folder without a trailing application folder or "/Apps".
QString trimPickedGoogleDriveFolder(QString folder);

// "Dropbox" for 1, "Google Drive" for any other cloud.
QString cloudName(int cloud);

// Runs when the Dropbox application folder is missing and authorisation is
// allowed; true when the folder should now be there.
using DropboxAuthoriser = std::function<bool(const QString& dropboxFolder)>;

// The synchronisation folder of a cloud in "/" form; one of CloudFolderResult.
// For Dropbox it stays empty with result 0 when the application folder is
// missing and authorisation was not allowed. Without mayMakeAppFolder a
// missing application folder is neither made nor authorised: the folder is
// where it belongs, with result 0, and does not exist.
int getCloudFolder(int cloud, QString& folder, bool silent, bool mayAuthorise,
                   const DropboxAuthoriser& authorise, bool mayMakeAppFolder = true);
// getCloudFolder with messages: the folder, or empty when there is none. When
// diaries are synchronised already (mayMakeAppFolder false), an application
// folder that is away is told as a missing cloud folder and not made again.
QString getCloudSyncDir(int cloud, bool silent, const DropboxAuthoriser& authorise,
                        bool mayMakeAppFolder = true);

// The services' public addresses (settings, defaults as published).
QString dropboxWebSite();
QString googleDriveDownloadPage();

} // namespace CloudFolders
