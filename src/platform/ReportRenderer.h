#pragma once

#include <QImage>
#include <QObject>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>

class QPainter;
class QPrinter;
class QWidget;
class ReportData;

// Runs a report template: an XML file that places texts, lines and pictures on
// pages, with texts bound to the fields of a ReportData. A run lays the pages
// out once (the "preview" run, which also finds every fault of the template);
// the laid-out pages then go to the screen, a printer or a PDF file.
//
// Template format (lengths in millimetres, font sizes in points):
//
//   <report name="…" pageSize="A4|A3|A5|Letter|Legal" orientation="portrait|landscape"
//           left="20" top="15" right="15" bottom="15">
//     <pageHeader height="20">elements</pageHeader>   on every page, above the bands
//     <pageFooter height="10">elements</pageFooter>   on every page, at the bottom
//     <band height="30">elements</band>               once
//     <band height="6" source="companies">…</band>    once per row of the record set
//   </report>
//
// Elements, placed relative to their band's top left corner:
//   <text x y width height font size bold italic underline align="left|center|right"
//         valign="top|middle|bottom" wrap="true" color="#rrggbb" lang="de">…</text>
//   <line x1 y1 x2 y2 width="0.3" color/>
//   <image x y width height file="logo.png"/>  or  field="project.logo"
// A text may hold fields: {source.field} (the band's current row for its own
// record set, the first row otherwise), {page}, {pages}, {date}; "{{" and "}}"
// stand for the braces themselves. A wrapped text breaks a word wider than its
// box inside it, and grows its band when it needs more room: what lies below
// it in the band moves down with it, and a page header that grows moves the
// bands down. A text's <tr lang="en">…</tr> children give it in other languages
// (its own text serves every language without one); an element with a lang
// attribute appears only in that language.
class ReportRenderer : public QObject
{
    Q_OBJECT

public:
    explicit ReportRenderer(QObject* parent = nullptr);
    ~ReportRenderer() override;

    void setReportFile(const QString& fileName);
    QString reportFile() const { return m_reportFile; }
    // The two-letter language the template's texts are chosen by.
    void setCurrentLanguage(const QString& language);
    QString currentLanguage() const { return m_language; }
    // The data the fields are read from; not owned, read only during a run.
    void setData(const ReportData* data) { m_data = data; }
    void setPrintResolution(int dpi) { m_printResolution = dpi; }
    int printResolution() const { return m_printResolution; }

    // Reads the template and lays out its pages. False on a fault of the
    // template or of its fields; hasError and lastErrorMsg then tell it.
    bool runReportToPreview();
    // Writes the laid-out pages (laying them out first when no run was made)
    // into a PDF file; false when the file could not be written.
    bool runReportToPDF(const QString& fileName);
    // Prints the pages: with showDialog the print dialog comes first (false
    // when it is cancelled), copies as given.
    bool runReportToPrinter(int copies, bool showDialog, QWidget* parent = nullptr);

    bool hasError() const { return !m_error.isEmpty(); }
    QString lastErrorMsg() const { return m_error; }

    // The picture files the last run read: each decoded once, however many
    // elements name it.
    int pictureFilesDecoded() const;

    // The laid-out pages.
    int pageCount() const;
    QSizeF pageSizeMm() const;
    QString reportName() const;
    // The page drawn at that resolution, on white.
    QImage pageImage(int page, int dpi) const;
    // Paints a page with the painter's origin at the paper's top left corner.
    void paintPage(QPainter& painter, int page, double pixelsPerMm) const;

    // Tests answer the print dialog here (true: print); an empty function
    // restores the real dialog.
    using PrintDialogRunner = std::function<bool(QPrinter* printer, QWidget* parent)>;
    static void setPrintDialogRunner(PrintDialogRunner runner);

private:
    struct Layout;
    bool fail(const QString& message);
    bool ensureLayout();

    QString m_reportFile;
    QString m_language;
    QString m_error;
    const ReportData* m_data = nullptr;
    int m_printResolution = 300;
    std::unique_ptr<Layout> m_layout;
};
