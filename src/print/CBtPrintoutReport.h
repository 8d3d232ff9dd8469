#pragma once

#include "print/CBtPrintout.h"

#include <QFont>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QString>

#include <functional>

class QPainter;
class QTextDocument;
class QSqlQuery;

// One column of a report section: one entry per section row, each entry the
// cells this column shows for that row.
using ReportColumn = QList<QList<PrintTextCell>>;

// The printout of one or more daily reports of the open diary, each report on
// pages of its own with the report header (number line, inspection date line,
// page counter, branding line) below the page header.
//
// Every report is laid out twice by the same code: a counting pass that only
// advances positions and counts pages, then a paint pass that draws and prints
// the page count of the first pass. The section readers turn the rows of one
// report section into text cells for the layout routines.
class CBtPrintoutReport : public CBtPrintout
{
    Q_OBJECT

public:
    CBtPrintoutReport(QObject* parent, const QList<int>& entryIds);

    // Prints every report of entryIds. mode 0: a PDF for the viewer, written
    // into a private temporary folder and opened once written; 1: a PDF file
    // (askName: through the save dialog, else pdfFileName as given); 2: preview.
    void print(int mode, const QString& pdfFileName, int askName, const QString& pdfDir);
    bool startOutput(int mode, QString pdfDir, const QString& pdfFileName, bool askName, int pdfKind);

    // Lays out the report currentEntryId in the current pass; always true.
    bool printReport(QPainter* painter);
    // The report page break: footer, new page, page header, report header.
    void newPage(QPainter* painter);
    void drawReportHeader(QPainter* painter, int y);

    // True when no cell of the column holds more than white space.
    static bool isEmptySection(const ReportColumn& column);

    // --- report header texts ------------------------------------------------------
    QString get_report_number();
    QString get_inspection_datime();
    QString get_page_text() const;
    // "hh:mm"; empty for midnight and for a text that is no time.
    static QString timeText(const QString& time);

    // --- section readers ---------------------------------------------------------------
    void get_acceptance(int reportId, ReportColumn& companies, ReportColumn& descriptions);
    void get_advantage(int reportId, ReportColumn& companies, ReportColumn& descriptions,
                       ReportColumn& dates);
    void get_attendee(int reportId, ReportColumn& companies, ReportColumn& comments);
    void get_concerns(int reportId, ReportColumn& companies, ReportColumn& descriptions);
    void get_defects(int reportId, ReportColumn& companies, ReportColumn& descriptions, ReportColumn& dates);
    void get_documents(int reportId, ReportColumn& plans, ReportColumn& dates, ReportColumn& recipients);
    void get_equipment(int reportId, ReportColumn& equipment, ReportColumn& times, ReportColumn& notes,
                       int& operatingMinutesTotal, int& downtimeMinutesTotal);
    void get_incidents(int reportId, ReportColumn& text);
    void get_interventions(int reportId, ReportColumn& text);
    void get_invalidities(int reportId, ReportColumn& companies, ReportColumn& descriptions,
                          ReportColumn& dates);
    QString photoReferenceText(const QMap<int, QList<PrintPhoto>>& photos, int category) const;

    void get_weather(int reportId, ReportColumn& text);
    int get_workforce(int reportId, ReportColumn& workforce, ReportColumn& counts, ReportColumn& types,
                      ReportColumn& times, ReportColumn& breaks, ReportColumn& hours, double& manHoursTotal);
    void get_progress(int reportId, ReportColumn& text);
    void get_measures(int reportId, ReportColumn& measures, ReportColumn& times);
    void get_tasks(int reportId, int type, ReportColumn& companies, ReportColumn& descriptions);
    void get_tests(int reportId, ReportColumn& text);
    bool get_printStatus4TelephoneNotice(int reportId);
    void get_telephone_notice(int reportId, ReportColumn& companies, ReportColumn& descriptions,
                              ReportColumn& times);
    bool get_printStatus4Notice(int reportId);
    void get_notice(int reportId, ReportColumn& text);
    void get_materials(int reportId, ReportColumn& materials);
    void get_sample(int reportId, ReportColumn& text);

    // --- photo pages --------------------------------------------------------------------
    // The frame of a photo page: printable left edge and width, top and height
    // of the photo area, the body font's line unit (u high, x wide) and five
    // lines of the small font.
    struct PhotoArea
    {
        int left = 0;
        int width = 0;
        int top = 0;
        int height = 0;
        int unitH = 0;
        int unitW = 0;
        int captionLimit = 0;
    };
    // Where the photos and captions of one page go; a slot without a photo
    // keeps empty rectangles.
    struct PhotoPageRects
    {
        QList<QRect> photos;
        QList<QRect> captions;
    };
    // Size of a photo's caption measured at a width: (slot, width) -> size.
    using CaptionMeasure = std::function<QSize(int, int)>;

    // The page layout codes of the photos in stored order, one per page.
    static QList<int> photoPageCodes(const QList<bool>& portrait);
    // How many photos a page of the layout code shows.
    static int photosOnPage(int code);
    // The rectangles of a page of the given code; sizes are the photos' pixel
    // sizes (already cut in the grid layouts). Nothing leaves the photo area.
    static PhotoPageRects photoPageRects(int code, const PhotoArea& area, const QList<QSize>& sizes,
                                         const CaptionMeasure& measure);
    // The size cropPortrait gives an image of this size.
    static QSize croppedPortraitSize(const QSize& size);

    void get_photo_idents(int entryId, QMap<int, QList<PrintPhoto>>* map1, QMap<int, QList<PrintPhoto>>* map2,
                          QMap<int, QList<PrintPhoto>>* map3, QMap<int, QList<PrintPhoto>>* map4,
                          QMap<int, QList<PrintPhoto>>* map5);
    bool get_photo(int photoId, QImage* image, QList<PrintTextCell>* caption);
    bool getDfcyImage(int photoId, QImage* image, QList<PrintTextCell>* caption);
    // The size of a caption drawn by the caption boxes at this width.
    static QSize captionSize(QPainter* painter, const QString& text, int width);
    void drawCaptionBox(QPainter* painter, const QRect& box, const QString& text);
    void drawDfcyCaptionBox(QPainter* painter, const QRect& box, const QString& text);
    void printPhotoPages(QPainter* painter, QMap<int, QList<PrintPhoto>> photos, const QString& title);
    int drawPhotoTitle(QPainter* painter, const QString& title);
    void printLandscapeGroupPage(QPainter* painter, int code, const QList<PrintPhoto>& photos, int category,
                                 int titleH);
    void printPortraitGroupPage(QPainter* painter, int code, const QList<PrintPhoto>& photos, int category,
                                int titleH);

    // The ids of the report's photos with an image, per category 1-5.
    QSet<int> photoIds[5];

    // --- section layouts: text, one-column, rich-text and table sections ----------------
    // Each runs alike in both passes and draws only in the paint pass.

    // One column of a table row: where it stands, how wide it is, its cells.
    struct TableColumn
    {
        int x = 0;
        int width = 0;
        const QList<PrintTextCell>* cells = nullptr;
        int flags = BlockFlags;
        bool measureInBaseFont = false;
    };
    // Results of printFittedSection.
    enum FitResult
    {
        FitNothing = 0,
        FitPrinted = 1,
        FitReduced = 2,
        FitFailed = -1
    };

    QRect measureCellLines(QPainter* painter, const QFont& font, int width, const QList<PrintTextCell>& cells,
                           int alignFlags);
    QRect measureCells(QPainter* painter, const QFont& font, int width, const QList<PrintTextCell>& cells);
    QRect measureCellsInRect(QPainter* painter, const QFont& font, QRect rect,
                             const QList<PrintTextCell>& cells);
    int drawCellLines(QPainter* painter, const QFont& font, QPoint* origin, int width,
                      const QList<PrintTextCell>& cells, int breakAfterLines, int alignFlags,
                      bool measureInBaseFont);
    bool twoLinesOverflow(QPainter* painter, const QFont& font, QPoint* origin, int width,
                          const QList<PrintTextCell>& cells);
    int widowBreakLine(QPainter* painter, const QFont& font, QPoint* origin, int width,
                       const QList<PrintTextCell>& cells);
    bool printOneColumnSection(QPainter* painter, const QList<PrintTextCell>& label,
                               const ReportColumn& rows);
    bool printRichTextSection(QPainter* painter, const QList<PrintTextCell>& label, const ReportColumn& rows);
    // Draws the part of a laid-out rich text between from and to (document
    // coordinates) with its top at at.
    static void drawRichSlice(QPainter* painter, QTextDocument& document, QPoint at, qreal from, qreal to);
    bool firstRichParagraphFits(QPainter* painter, const ReportColumn& rows);
    QString adaptHtmlToPrintFont(const QString& html) const;
    static QString adaptHtmlToPrintFont(const QString& html, const QFont& font);
    void drawGroupSeparator(QPainter* painter);

    bool printTwoColumnSection(QPainter* painter, const QList<PrintTextCell>& label, const ReportColumn& a,
                               const ReportColumn& b, int widthMode);
    int printThreeColumnSection(QPainter* painter, const QList<PrintTextCell>& label, const ReportColumn& a,
                                const ReportColumn& b, const ReportColumn& c, double fracA, double fracB,
                                double fracC);
    int printFittedSection(QPainter* painter, QString title, QString subtitle, const ReportColumn& a,
                           const ReportColumn& b, const ReportColumn& c, double fracA, double fracB,
                           double fracC);
    bool firstParagraphOverflows(QPainter* painter, const QFont& font, const QList<TableColumn>& columns);
    bool twoLinesOverflow(QPainter* painter, const QFont& font, const QList<TableColumn>& columns);
    int widowBreakLine(QPainter* painter, const QFont& font, const QList<TableColumn>& columns);
    int drawRowColumns(QPainter* painter, const QFont& font, const QList<TableColumn>& columns,
                       int breakAfterLines);
    bool printEquipmentSection(QPainter* painter, const QList<PrintTextCell>& label, const ReportColumn& a,
                               const ReportColumn& b, const ReportColumn& c);
    bool printWorkforceSection(QPainter* painter, const QList<PrintTextCell>& label, const ReportColumn& a,
                               const ReportColumn& b, const ReportColumn& c, const ReportColumn& d,
                               const ReportColumn& e, const ReportColumn& f);

    // The pure rules behind the layouts.
    // Forced break line count of a row from its paragraphs' line counts, last
    // first, and the lines on the row's last page; -1 for no forced break.
    static int widowRule(QList<int> linesLastFirst, int linesOnLastPage, int totalLines, bool multiColumn);
    // Widths of the two-column table for the width mode; content1/2 the
    // widest rows of the columns measured in half the room.
    static QPair<int, int> twoColumnWidths(int avail0, int cellW, int widthMode, int content1, int content2);
    // Widths of the three-column table from the room, the fractions and the
    // columns' minimum widths; false when the columns do not fit.
    static bool threeColumnWidths(int avail, const double (&fractions)[3], const int (&minimums)[3],
                                  int (&widths)[3]);
    // As threeColumnWidths, for words that may break inside their cells: while
    // the columns do not fit, the column whose longest word exceeds its share
    // of the room the most keeps just that share. False only without room.
    static bool threeColumnWidthsBreakingWords(int avail, const double (&fractions)[3], int (&minimums)[3],
                                               int (&widths)[3]);
    // Widths of the equipment table: columns with content, empty sections shown.
    static QList<int> equipmentWidths(int avail0, int cellW, int timesWidth, bool hasA, bool hasB, bool hasC,
                                      bool showEmpty);

    // --- helpers of the readers -----------------------------------------------------------
    static QString removalDateText(const QString& isoDate);
    static QString recoveryDateText(const QString& isoDate);
    // "h:mm" of a number of minutes; a negative number gets a leading "-".
    static QString durationText(int minutes);
    // The operating and downtime hours under the equipment label; empty when
    // both totals are 0.
    static QString equipmentHoursSummary(int operatingMinutes, int downtimeMinutes);

    // --- layout state ---------------------------------------------------------------------
    QList<int> entryIds;
    int currentEntryId = -1;
    int cellW = 0;
    int halfCellW = 0;
    int cellH = 0;
    int halfCellH = 0;
    int labelColumnWidth = 0;
    QFont boldBodyFont;
    QFont smallBodyFont;
    int reportHeaderHeight = 0;
    bool paintPass = false;
    bool groupPrinted = false;
    int currentY = 0;
    int columnRuleTop = 0;
    int columnRuleBottom = 0;
    bool afterPageBreak = false;

protected:
    // The column with every paragraph that has a word wider than width broken
    // into lines of that width, so that it stays inside its cells.
    static ReportColumn breakWideWords(QPainter* painter, const QFont& font, const ReportColumn& column,
                                       int width, int flags);
    // What the report contains: its photo lists, its sections and group
    // separators, then its photo pages, laid out from currentY on in both
    // passes (drawing only in the paint pass). Virtual so that a printout can
    // lay out a report of its own making on the same pages.
    virtual void composeReport(QPainter* painter);

private:
    // A small label line under a section title; nothing for an empty text.
    void addSmallLabelCell(QList<PrintTextCell>& label, const QString& text) const;
    // The separator after a section group that printed something.
    void endSectionGroup(QPainter* painter);

    // A paragraph of a cell as the layouts place it.
    struct Paragraph
    {
        QString text;
        QFont font; // the font it is drawn in
        int flags = 0;
        int left = 0;
        int width = 0;
        int height = 0;
        int lines = 0;
        int lineHeight = 1;
        bool empty = false;
    };
    // What a simulated layout changes and gives back.
    struct LayoutState
    {
        int currentY, currentPage, reportHeaderHeight, columnRuleTop, columnRuleBottom;
        bool afterPageBreak, paintPass, groupPrinted;
    };
    LayoutState saveLayoutState() const;
    void restoreLayoutState(const LayoutState& state);
    QList<Paragraph> cellParagraphs(QPainter* painter, const QFont& font, int width,
                                    const PrintTextCell& cell, int flags, bool measureInBaseFont,
                                    bool emptyTakesLine);
    void breakPageKeepingFont(QPainter* painter);
    void drawColumnRules(QPainter* painter, int bottom);
    int placeRowColumns(QPainter* painter, const QFont& font, const QList<TableColumn>& columns,
                        int breakAfterLines, bool emptyTakesLine, QList<int>* columnEnds);
    // Each column's texts (data, in the columns' order) with the words wider
    // than the column broken inside its cells, for the columns that wrap:
    // such a word would run over the columns right of it or the page's edge.
    QList<ReportColumn> wordsBrokenInColumns(QPainter* painter, const QList<TableColumn>& columns,
                                             const QList<const ReportColumn*>& data) const;
    int printTableBody(QPainter* painter, const QList<PrintTextCell>& label,
                       const QList<TableColumn>& columns, const QList<const ReportColumn*>& data,
                       bool twoColumns);
    bool printContentTable(QPainter* painter, const QList<PrintTextCell>& label, QList<TableColumn> columns,
                           const QList<const ReportColumn*>& data, bool workforce);

    // Vertical rules of the table being laid out.
    QList<int> columnRuleXs;
    // The three-column table breaks words wider than their column's share
    // instead of failing (the fitting wrapper when no font size fits).
    bool breakLongWords = false;

    // One print run; true when the run's output was written.
    bool printRun(int mode, const QString& pdfFileName, bool askName, const QString& pdfDir);
    void printForViewer(const QString& pdfDir);

    struct JoinedSection;
    void readJoinedSection(const JoinedSection& section, int reportId, const QList<ReportColumn*>& columns);
    void readSingleValue(int reportId, const QString& statement, const QString& readerName,
                         const std::function<QString(const QSqlQuery&)>& cellText, ReportColumn& column);
    bool readFlag(int reportId, const QString& statement, const QString& readerName);
    bool readPhoto(int photoId, bool deficiency, QImage* image, QList<PrintTextCell>* caption);
    void printPhotoGroupPage(QPainter* painter, int code, const QList<PrintPhoto>& photos, int category,
                             int titleH);
};
