#pragma once

// Settings keys that several parts of the program read or write.
// Use as QLatin1String(SettingsKeys::Language).
namespace SettingsKeys {
// int: how many rotating backup files saving keeps.
inline constexpr const char* NumberOfBackups = "file/NumberOfBackups";
// int (QLocale::Language): the program's language; default is the system's.
inline constexpr const char* Language = "language";
// bool: spelling is checked while typing.
inline constexpr const char* SpellCheckerActive = "spellCheckerActive";
// string: this installation's author id, written into every new report.
inline constexpr const char* UserId = "entry/UID";
// string list: the recently opened diaries, newest first.
inline constexpr const char* RecentFileList = "recentFileList";
// int: the longer side stored photos are scaled to.
inline constexpr const char* FotoImageSize = "foto/imagesize";
// string: the folder the last file dialog ended in.
inline constexpr const char* CurrentDirectory = "currentDirectory";
// bool: notices the user asked not to see again.
inline constexpr const char* DontShowCompactDbMsg = "Messages/dontShowCompactDbMsg";
inline constexpr const char* DontShowDataProtectionMsg = "Messages/dontShowDataProtectionMsg";
inline constexpr const char* DontShowCompleterMsg = "Messages/dontShowCompleterMsg";
// string list: column widths of the persons and the trades list of the
// project data dialog, one per field from "type" to "email".
inline constexpr const char* Company1ColumnWidths = "Geometries/ProjectData/Company1ColumnWidths";
inline constexpr const char* Company2ColumnWidths = "Geometries/ProjectData/Company2ColumnWidths";
// byte arrays: the main window's geometry and the state of its docks and bars.
inline constexpr const char* MainWindowGeometry = "MainWindow/geometry";
inline constexpr const char* MainWindowState = "MainWindow/windowState";
// bool: the report list dock and the report calendar dock are shown.
inline constexpr const char* ShowDockWidgetEntryList = "MainWindow/showDockWidgetEntryList";
inline constexpr const char* ShowDockWidgetEntryDate = "MainWindow/showDockWidgetEntryDate";
// int: the cloud diaries are synchronised through (0 none, 1 Dropbox, 2 Google Drive).
inline constexpr const char* ActiveCloud = "syncCloud/activeCloud";
// string: the local folder of the Google Drive desktop client.
inline constexpr const char* ActiveGDriveFolder = "syncCloud/activeGDriveFolder";
// string: the Dropbox web site the "Dropbox Fehler" message names and opens
// (host name without scheme, "www.dropbox.com" when unset).
inline constexpr const char* DropboxWebSite = "syncCloud/dropboxWebSite";
// string: Google's download page of its Drive client
// ("https://www.google.com/drive/download/" when unset).
inline constexpr const char* GoogleDriveDownloadPage = "syncCloud/googleDriveDownloadPage";
// string: the company list export's lists, separator code and field names,
// "0,44,type,company,lastname,telephone" when unset.
inline constexpr const char* ExportOptionsCompanyList = "exportoptions_companylist";
// bool: the welcome page resp. a tip of the day is shown a moment after start.
inline constexpr const char* ShowWelcomePageOnStart = "tips/showWelcomePageOnStart";
inline constexpr const char* ShowTipsOnStart = "tips/showTipsOnStart";
// int: the index of the tip of the day shown last (-1: none yet).
inline constexpr const char* LastShownTip = "tips/lastShownTip";
// string: the web page the update check asks; unset: the program's own update page in the program language.
inline constexpr const char* UpdatePageAddress = "update/pageAddress";
// The project data dialog: its geometry (byte array), and the group of the
// two company output formats (field keys hold column names of table company,
// bracket keys bools).
inline constexpr const char* ProjectDataGeometry = "Geometries/ProjectData/Geometry";
inline constexpr const char* CompanyOutputFormatsGroup = "CompanyOutputFormats";
// string: report templates: the folder and file of the project data sheet's
// template, and the folder own templates were last chosen from.
inline constexpr const char* StdReportDir = "Reports/stdReportDir";
inline constexpr const char* StdProjectDataRep = "Reports/stdProjectDataRep";
inline constexpr const char* UserReportDir = "Reports/userReportDir";
// string: the folder the project data sheet's PDF was last written to.
inline constexpr const char* StdProjectDataPDFDir = "PDFExport/stdProjectDataPDFDir";
// string: the diary the program opens when it starts again after a change
// of language; consumed by the start-up.
inline constexpr const char* ReopenFilename = "file/reopenFilename";
// The list-print dialog's choices, shared by all ten list kinds.
// bool: the current report only (else all reports).
inline constexpr const char* ListPrintCurrentReport = "MangelPrintDialog/Current Report";
// bool: only the chosen companies; string list: their ids in decimal.
inline constexpr const char* ListPrintSelectedFirma = "MangelPrintDialog/Selected Firma";
inline constexpr const char* ListPrintFirms = "MangelPrintDialog/Firms";
// bool: the rows without company too.
inline constexpr const char* ListPrintAnonymous = "MangelPrintDialog/Anonymous";
// int 0, 1, 2: the sort criterion of the deficiency, obstruction and delay lists.
inline constexpr const char* ListPrintSortCriteria = "MangelPrintDialog/Sort Criteria";
// bool: the other lists sorted by date (else by company name).
inline constexpr const char* ListPrintSortByDate = "MangelPrintDialog/Sort By Date";
inline constexpr const char* ListPrintSortAscending = "MangelPrintDialog/Sort Ascending";
// bool and two dates: the reports limited to a date range.
inline constexpr const char* ListPrintDateFilter = "MangelPrintDialog/dateFilter";
inline constexpr const char* ListPrintFromDate = "MangelPrintDialog/fromDate";
inline constexpr const char* ListPrintToDate = "MangelPrintDialog/toDate";
// bool: the extra company list of the staffing and equipment printouts.
inline constexpr const char* ListPrintCompanyOutput = "MangelPrintDialog/companyOutput";
// bool: the deficiency list's photos in the list, in the annex, and the photos of no deficiency.
inline constexpr const char* ListPrintImagesInList = "MangelPrintDialog/imagesInListOutput";
inline constexpr const char* ListPrintImagesAsAnnex = "MangelPrintDialog/imagesAsAnnexOutput";
inline constexpr const char* ListPrintUnrelatedImages = "MangelPrintDialog/unrelatedImagesOutput";
// The photo album upload dialog's form. int: the album layout (0 to 3);
// string: the own layout script (used with layout 3 only), the own FTP
// server's host, user and target file; bool: its password is remembered
// (in the keyring under PhotoAlbumUploadPassword, never in the settings);
// int: 1 the program maker's server, anything else the own server; string:
// the installation's folder id on the maker's server.
inline constexpr const char* PhotoAlbumUploadLayoutIndex = "PhotoAlbumUploadDialog/Layout-Index";
inline constexpr const char* PhotoAlbumUploadLayout = "PhotoAlbumUploadDialog/Layout";
inline constexpr const char* PhotoAlbumUploadHost = "PhotoAlbumUploadDialog/Host";
inline constexpr const char* PhotoAlbumUploadUserId = "PhotoAlbumUploadDialog/User-ID";
inline constexpr const char* PhotoAlbumUploadPassword = "PhotoAlbumUploadDialog/LIP";
inline constexpr const char* PhotoAlbumUploadFilename = "PhotoAlbumUploadDialog/Filename";
inline constexpr const char* PhotoAlbumUploadRemember = "PhotoAlbumUploadDialog/remember";
inline constexpr const char* PhotoAlbumUploadServerSelection = "PhotoAlbumUploadDialog/serverSelection";
inline constexpr const char* PhotoAlbumUploadUserFolder = "PhotoAlbumUploadDialog/harventisServerUserFolder";
// int: the key of the scrambled server data file of the maker's photo server (0 when unset).
inline constexpr const char* PhotoAlbumServerKey = "PhotoAlbumServer/Key";
} // namespace SettingsKeys
