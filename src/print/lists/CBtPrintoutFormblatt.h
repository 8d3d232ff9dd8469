#pragma once

#include "print/CBtPrintout.h"

#include <QString>
#include <QStringList>

// An empty daily report form for filling in by hand on site: under the page
// header a line with the report number, page and inspection date labels, then
// one block per report section, each with the section's title and four ruled
// writing lines in two columns. The titles are the standard print texts, so a
// renamed section shows its new name on the form.
class CBtPrintoutFormblatt : public CBtPrintout
{
    Q_OBJECT

public:
    // The gap between the two columns, in device pixels.
    static constexpr int ColumnGap = 150;
    // The print texts of the 21 section titles, in print order.
    static const int SectionTextIndexes[21];

    explicit CBtPrintoutFormblatt(QObject* parent);

    // The whole print run: to the printer, or into a PDF file chosen in the save dialog.
    void print(bool toPdf);

    void measureLines(QPainter* painter);
    int countPages() const;
    // Paints the form part of one page from title next on; true when titles remain.
    bool paintPage(QPainter* painter, int& next);
    void paintPageHead(QPainter* painter);
    void paintSection(QPainter* painter, int x, int y, int titleIndex);

    QString reportNumberLabel;
    QString pageLabel;
    QString inspectionDateLabel;
    QStringList sectionTitles;

    int headerBlockHeight = 0;
    int lineHeight = 0;
    int sectionHeight = 0;
    int columnWidth = 0;
    int leftColumnX = 0;
    int rightColumnX = 0;
};
