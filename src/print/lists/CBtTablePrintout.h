#pragma once

#include "print/CBtPrintout.h"

#include <QBitArray>
#include <QDate>
#include <QImage>
#include <QList>
#include <QMap>
#include <QRect>
#include <QStringList>
#include <QVector>

#include <functional>

class QSqlQuery;

// The base of the table lists: rows of cell texts laid out in three or four
// columns between the page header and footer, fitted to the page width (the
// table font steps down when the table does not fit; a word that no size down
// to 6 points fits breaks inside its column), counted in one pass and painted
// in a second one. Rows that do not fit at a page end continue column
// by column at paragraph boundaries on the next page. The deficiency list adds
// each row's photo thumbnails under its text.
//
// Use: construct a list on the stack, read its rows, sort them, print once.
class CBtTablePrintout : public CBtPrintout
{
    Q_OBJECT

public:
    // Where the layout of one print stands: the row and, per visible column,
    // the next paragraph of that row's cell and the next line inside it (a
    // paragraph taller than the page body continues at line boundaries).
    struct TableCursor
    {
        int row = 0;
        int paragraph[4] = {0, 0, 0, 0};
        int line[4] = {0, 0, 0, 0};
        void nextRow();
        bool rowBegun() const;
    };

    static constexpr int ColumnGap = 30;

    CBtTablePrintout(QObject* parent, int currentEntryId, const QString& title);

    // Three visible columns (directives, auxiliary services, materials).
    void print(bool toPdf, const QString& pdfName, double f0, double f1, double f2, const QString& pdfFolder);
    // Four visible columns (deficiencies, obstructions, delays, measures, plans).
    void print(bool toPdf, const QString& pdfName, double f0, double f1, double f2, double f3,
               const QString& pdfFolder);

    // The ISO time as "hh:mm"; empty for midnight and for a text that is no time.
    static QString timeText(const QString& isoTime);

    // Sorts rows by the date column (bit 0 set) or the company column, ascending
    // when bit 1 is set; ties go to the other key ascending. Rows equal in both
    // keys keep their reading order.
    void sortRows(const QBitArray& sortFlags);

    // Column widths for the available width from minimums and fractions; empty
    // when the minimums do not fit.
    static QVector<int> distributeColumnWidths(int available, const QVector<int>& minimums,
                                               const QVector<double>& fractions);

    int columnCount = 0;
    int currentEntryId = 0;
    int columnWidths[4] = {0, 0, 0, 0};
    // Height, half height, width and half width of "Xy" in the table font.
    int cellUnit[4] = {0, 0, 0, 0};
    bool photosInList = false;
    double thumbnailWidthInch = 1.6;
    double thumbnailHeightInch = 1.6;
    QMap<int, QList<PrintPhoto>> relatedPhotos;
    int relatedPhotoCount = 0;
    QMap<int, QList<PrintPhoto>> unrelatedPhotos;
    int unrelatedPhotoCount = 0;
    int lastRelationId = 0;
    int photoNumber = 0;

    // One set for all table printouts; every constructor sets them to 0.
    static int sortDateColumn;
    static int sortSecondDateColumn;
    static int sortTextColumn;
    static int photoIdColumn;
    static int photoCountColumn;

    // The size the table was painted in by the last print (0 before).
    int paintedPointSize = 0;

    // --- photo annex --------------------------------------------------------------------

    // One annex page: its layout code and how many photos from the front it takes.
    struct AnnexGroup
    {
        int code = 0;
        int count = 0;
    };
    // What an annex page placed, in page coordinates (kept for checking a layout).
    struct AnnexBox
    {
        int code = 0;
        bool image = false;
        QRect rect;
    };

    // The page groups of the photos in their order, by orientation.
    static QList<AnnexGroup> annexGroups(const QList<PrintPhoto>& photos);
    // Lays out (and unless measuring paints) the annex of the related (which 1)
    // or unrelated (which 2) photos; returns its page count.
    int printAnnex(QPainter* painter, const QString& annexTitle, int which, bool measuringOnly);
    int drawAnnexTitle(QPainter* painter, const QString& annexTitle, bool measuringOnly);
    void paintLandscapeFirstPage(QPainter* painter, int code, const QList<PrintPhoto>& photos,
                                 int lastCategory, int titleHeight, int which);
    void paintPortraitFirstPage(QPainter* painter, int code, const QList<PrintPhoto>& photos,
                                int lastCategory, int titleHeight, int which);
    // Reads one photo's image and composes its five caption cells.
    bool loadAnnexPhoto(int photoId, QImage& image, QList<PrintTextCell>& cells, int which);
    // Fits the caption into the box line by line, ending a cut one with "usw...".
    void drawCaptionInBox(QPainter* painter, const QRect& box, const QString& caption);
    // Keeps the part from the "$" line on and cuts the head before it.
    void drawSplitCaptionInBox(QPainter* painter, const QRect& box, const QString& caption);

    // Every image and caption box the annex pages of the last print placed.
    QList<AnnexBox> annexBoxes;

    // --- reading, shared by the lists -------------------------------------------------

    // The two statements of a list: rows with an existing company (the company
    // columns at the end) and rows without one.
    struct ListStatements
    {
        QString withCompany;
        QString withoutCompany;
        QString table; // the section table, for the report and company conditions
        int withCompanyLine = -1;
        int withoutCompanyLine = -1;
    };
    // Builds a row from the current record of the query.
    using RowBuilder = std::function<QStringList(const QSqlQuery& query, bool withCompany)>;

    // The two statements over a section table: its columns and the report
    // date, the company columns in the first; the condition (may be empty)
    // holds in both; the second takes rows whose company does not exist.
    static ListStatements listStatements(const QString& table, const QStringList& columns,
                                         const QString& condition, int withCompanyLine,
                                         int withoutCompanyLine);
    // Runs the list's statements with the date, report and company conditions
    // and appends one row per record. False when a statement failed.
    bool readListRows(const ListStatements& statements, const QBitArray& filterFlags, bool dateFilter,
                      QDate fromDate, QDate toDate, const QList<int>& companyIds, const RowBuilder& buildRow);

    // The eleven company columns, for the statements with a company.
    static QString companyColumns();
    // The trimmed company columns of the current record, by column name.
    static QMap<QString, QString> companyMap(const QSqlQuery& query);
    // The trimmed text of a column of the current record.
    static QString fieldText(const QSqlQuery& query, const char* column);
    // The prefix and the date with its weekday; empty for an empty date.
    static QString prefixedDate(const QString& prefix, const QString& isoDate);
    // Appends the line, after a line break unless the text is still empty.
    static void appendLine(QString& text, const QString& line);
    // A print text with its "%1" replaced by the value.
    static QString printText(int index, const QString& value);

private:
    void printTable(bool toPdf, const QString& pdfName, const QVector<double>& fractions,
                    const QString& pdfFolder);
    bool setupTableOutput(bool toPdf, const QString& pdfName, const QString& pdfFolder);
    bool fitColumns(QPainter* painter, const QVector<double>& fractions);
    int columnMinWidth(QPainter* painter, int column) const;
    int rowHeight(QPainter* painter, int row) const;
    int paragraphHeight(QPainter* painter, int column, const QString& text) const;
    bool paintPage(QPainter* painter, TableCursor& cursor, bool measuring, QList<QImage>& pending);
    bool placeColumns(QPainter* painter, TableCursor& cursor, int y, int used, bool measuring, int* maxY,
                      int* maxUsed) const;
    bool rowHasPhotos(int row) const;
    bool rowFitsWithPhotos(QPainter* painter, const TableCursor& cursor, int used);
    bool thumbnailRowFits(int row, int used);
    int thumbnailRow(const QList<QImage>& images, int* height) const;
    int paintThumbnails(QPainter* painter, int row, int used, bool measuring, QList<QImage>& pending);
    QList<QImage> loadThumbnails(int row);

    struct AnnexPhoto;
    struct AnnexArea;
    AnnexArea annexArea(int titleHeight) const;
    QList<AnnexPhoto> loadAnnexPhotos(const QList<PrintPhoto>& photos, int which);
    void placeAnnexImage(QPainter* painter, int code, const QImage& image, QRect rect, const AnnexArea& area);
    void placeAnnexCaption(QPainter* painter, int code, QRect box, const QString& caption, bool split,
                           const AnnexArea& area);
    void placeBeside(QPainter* painter, int code, const QRect& image, int x, int width,
                     const QString& caption, const AnnexArea& area);
    int annexTotalPages(QPainter* painter);
    void paintAnnexes(QPainter* painter);
    static int lineHeight(QPainter* painter, const QString& line, int width);
    // The height of the caption's lines at the width, as the fitting draws them.
    static int captionHeight(QPainter* painter, const QString& caption, int width);

    int m_visibleColumns = 3;
    int m_columnX[4] = {0, 0, 0, 0};
};
