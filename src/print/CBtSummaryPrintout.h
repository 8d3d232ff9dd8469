#pragma once

#include "print/CBtPrintoutReport.h"

#include <QBitArray>
#include <QDate>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVector>

class QSqlQuery;

// The common ground of the summary printouts over many reports (site staffing,
// equipment use): a title line on top of every page, the page break that
// repeats it, tables of stacked cell lines whose columns continue together on
// the next page, and the company totals table at the end.
class CBtSummaryPrintout : public CBtPrintoutReport
{
    Q_OBJECT

public:
    CBtSummaryPrintout(QObject* parent, int currentEntryId, const QList<int>& entryIds);

    // The ids of the company filter (filter flag 2): the chosen companies and
    // the frozen copies locked reports made of them (companyIdsWithFrozenCopies).
    // False after the SQL error box when they cannot be read: the printout stops.
    static bool companyFilterIds(const QBitArray& filterFlags, const QList<int>& companyIds,
                                 QList<int>* filterIds);
    // joiner + table + ".company_id IN (ids)" for the filter's ids; empty for no ids.
    static QString companyFilterClause(const QList<int>& companyIds, const QString& joiner,
                                       const QString& table);

    // The title in the headings font with its top at y; returns the title
    // block height (the line, half a cell height and one pixel).
    int drawTitle(QPainter* painter, int y);
    // Footer, next page, header and title; currentY below the title.
    void newPage(QPainter* painter);

    // One block of a table row: the cells stacked line by line at x within width.
    struct RowBlock
    {
        int x = 0;
        int width = 0;
        QList<PrintTextCell> cells;
        int flags = 0;
        // Lines are measured in the layout font and drawn in the cells' own fonts.
        bool baseLineHeight = false;
    };

    // The height of the cells laid out line by line as drawRow lays them out.
    int measureCellLines(QPainter* painter, const QFont& font, int width, const QList<PrintTextCell>& cells,
                         int flags, bool baseLineHeight = false) const;

    // Lays out (and in the paint pass draws) one table row at currentY: a new
    // page first when the row does not fit and the page already holds rows;
    // a row taller than a page continues at line boundaries under the title of
    // the following pages. bottoms receives the bottom of each block on the
    // row's last page (currentY for a block without lines). Returns the lowest.
    int drawRow(QPainter* painter, const QFont& font, const QList<RowBlock>& blocks,
                QVector<int>* bottoms = nullptr);

    // A width no measuring of the cells (wrapped or not, in font unless a cell
    // has its own) exceeds; INT_MAX when unknown. Blocks that cannot widen a
    // column need no measuring.
    int widthBound(QPainter* painter, const QFont& font, const QList<PrintTextCell>& cells) const;

    // A table of three columns without lines: companies (left, wrapped), dates
    // and hours (right). Column 1 shrinks to what the other two leave; a word
    // wider than it breaks inside it.
    void drawCompanyTable(QPainter* painter, const ReportColumn& column1, const ReportColumn& column2,
                          const ReportColumn& column3);

    // " ... BETWEEN :fromDate AND :toDate" bound with the range in order.
    static void bindDateRange(QSqlQuery& query, QDate fromDate, QDate toDate);
    // The text of a date range "am ..." / "vom ... bis ...".
    static QString dateRangeText(const QDate& first, const QDate& last);

    // Output, painter, page geometry and cell unit for one run; false (with
    // everything cleaned up) when the output could not be set up.
    bool beginRun(QPainter& painter, int outputMode, const QString& pdfFileName, const QString& pdfDir);

    int tableTop = 0;
    int rowBottom = 0;
    bool pageBroken = false;
    int indent = 0;
    int titleBlockHeight = 0;

    // One laid-out line of a block, its top relative to the block's top.
    static void drawLaidLine(QPainter* painter, const QRect& box, int flags, const QString& text,
                             qreal ascent);

    struct LaidLine
    {
        QString text;
        QFont font;
        int top = 0;
        int height = 0;
        qreal ascent = 0; // of font on the printer
    };

private:
    // What lines of one font measure on this run's device.
    struct FontMetricsCache
    {
        int emptyHeight = -1;
        int lineHeight = -1;
        qreal ascent = 0;
        qreal spaceAdvance = 0;
        qreal blankKerning = 0;
        qreal overhang = 0;
        CBtPrintout::TextWidths known;
        QHash<QString, int> heights; // by flags, width and text
    };

    FontMetricsCache& metricsOf(QPainter* painter, const QFont& font) const;
    // A word's advance in font, measured once.
    qreal advanceOf(QPainter* painter, const QFont& font, FontMetricsCache& metrics,
                    const QString& word) const;
    // The advance of a Latin-1 text as the sum of its words and blanks, and how
    // far its real width can lie from that; false for other texts.
    bool plainAdvance(QPainter* painter, const QFont& font, FontMetricsCache& metrics, const QString& text,
                      qreal* advance, qreal* slack) const;
    // 1 when a plain text surely fits one line of width, 2 when it surely wraps,
    // 0 when only measuring it tells.
    int plainLineCount(QPainter* painter, const QFont& font, FontMetricsCache& metrics, const QString& text,
                       int width) const;
    QList<LaidLine> layLines(QPainter* painter, const QFont& font, int width,
                             const QList<PrintTextCell>& cells, int flags, bool baseLineHeight) const;
    QList<LaidLine> cachedLines(QPainter* painter, const QFont& font, int width,
                                const QList<PrintTextCell>& cells, int flags, bool baseLineHeight) const;

    QString fontKey(const QFont& font) const;

    // The company table's widths, and whether words break inside column 1,
    // from the counting pass.
    bool m_companyTableFitted = false;
    int m_companyWidths[3] = {0, 0, 0};
    bool m_companyBreakWords = false;
    mutable QHash<QString, QList<LaidLine>> m_layoutCache;
    mutable QList<QPair<QFont, QString>> m_fontKeys;
    mutable QHash<QString, FontMetricsCache> m_fontMetrics;
};
