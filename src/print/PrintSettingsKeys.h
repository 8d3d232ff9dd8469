#pragma once

// Settings keys of the print configuration and the printouts.
// Use as QLatin1String(PrintSettingsKeys::LeftMargin).
namespace PrintSettingsKeys {
// Print fonts, as QFont::toString texts.
inline constexpr const char* HeaderFont = "Printout/Kopfzeile";
inline constexpr const char* HeadingsFont = "Printout/Überschriften";
inline constexpr const char* BodyFont = "Printout/Normaltext";
inline constexpr const char* FooterFont = "Printout/Fußzeile";
inline constexpr const char* SmallFooterFont = "Printout/Fußzeile klein";
// string: the folder of the last PDF written by a printout.
inline constexpr const char* PdfDirectory = "Printout/PDF directory";
// int, millimetres from the paper edge.
inline constexpr const char* LeftMargin = "Printout/Left Margin";
inline constexpr const char* RightMargin = "Printout/Right Margin";
inline constexpr const char* TopMargin = "Printout/Top Margin";
inline constexpr const char* BottomMargin = "Printout/Bottom Margin";
// The widest margin the printout settings offer.
inline constexpr int MaximumMargin = 70;
// string: the folder offered when a logo image is chosen.
inline constexpr const char* LogoDirectory = "Logo/logo directory";
// bool (default true): logos below the header texts.
inline constexpr const char* PrintLogosUnderHeader = "Logo/printLogosUnderHeader";
// int, millimetres (default 25): height of the logo band.
inline constexpr const char* LogoPrintHeight = "Logo/LogoPrintHeight";
// Group of the remembered PDF folders, one key per kind of printout.
inline constexpr const char* PdfExportGroup = "PDFExport";
inline constexpr const char* CompanyListPdfDir = "stdCompanyListPDFDir";
inline constexpr const char* ListPdfDir = "stdDeficiencyListPDFDir";
inline constexpr const char* EntryPdfDir = "stdEntryPDFDir";
} // namespace PrintSettingsKeys
