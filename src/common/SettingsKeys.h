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
// string: the company list export's lists, separator code and field names,
// "0,44,type,company,lastname,telephone" when unset.
inline constexpr const char* ExportOptionsCompanyList = "exportoptions_companylist";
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
} // namespace SettingsKeys
