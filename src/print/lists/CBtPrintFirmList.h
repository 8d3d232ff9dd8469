#pragma once

#include "print/CBtPrintout.h"

#include <QFont>
#include <QList>
#include <QPair>
#include <QStringList>

// The diary's two company lists (persons involved in the building, trades and
// building firms) as address cards, one card per company, on the printer or
// into a PDF file; in one list or in two lists separated by a page break.
class CBtPrintFirmList : public CBtPrintout
{
    Q_OBJECT

public:
    // The texts of one card, in this order.
    enum Field
    {
        Type,
        Firstname,
        Lastname,
        Company,
        Street,
        Plz,
        City,
        Telephone,
        Telefax,
        Mobile,
        Email,
        FieldCount
    };
    static constexpr int ColumnGap = 30;

    explicit CBtPrintFirmList(QObject* parent);

    // The whole print run.
    void print(bool separateLists, bool toPdf, QString pdfFileName, const QString& pdfDir);

    // Appends the company rows: 1 the persons, 2 the trades, 0 the persons and then the trades,
    // each in the order the company tables were last sorted in. False after an SQL error.
    bool read_data(int which);
    bool startOutput(bool toPdf, const QString& pdfFileName, const QString& pdfDir);
    void computeRowHeight(QPainter* painter);
    void paintList(QPainter* painter);
    void paintCards(const QList<QStringList>& pageRows, QPainter* painter);
    // Computes the three column widths of the list in rows for content width w.
    void computeColumnWidths(QPainter* painter, int w);

    // The lines of one card, every text broken to the width of its column.
    struct Card
    {
        QStringList type;
        QStringList company;
        QStringList name;
        QStringList street;
        QStringList place;
        QStringList telephone;
        QStringList telefax;
        QStringList mobile;
        QStringList email;
        int boldLine = 0; // line height of the heading band
        int bodyLine = 0; // line height of the address and number lines
        int ruleRoom = 0; // room above and below the rule under the band
        int headingLines() const;
        int bodyLines() const;
        // The heading band, the rule's room, the body lines and one empty line.
        int height() const;
    };
    // The card of a row in the current column widths.
    Card layoutCard(QPainter* painter, const QStringList& row) const;
    // The rows of the list page by page (first row, row count) in the current
    // column widths; every page holds at least one card.
    QList<QPair<int, int>> paginate(QPainter* painter) const;

    // "Vorname Nachname", without a blank when the first name is empty.
    static QString personName(const QStringList& row);
    // "PLZ Ort", without a blank when the postcode is empty.
    static QString placeLine(const QStringList& row);
    // Cards of one line per text (cardHeight) that fit the content height: at least one.
    int cardsPerPage() const;

    QFont cardBoldFont;
    QFont cardFont;
    int column1 = 0;
    int column2 = 0;
    int column3 = 0;
    int cardHeight = 0;

private:
    bool readCategory(int category);
};
