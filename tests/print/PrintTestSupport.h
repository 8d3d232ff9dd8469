#pragma once

#include "print/CBtPrintout.h"

#include <QBitArray>
#include <QImage>
#include <QModelIndex>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

#include <functional>

// Print fonts pinned to a font every test machine has, before the print
// configuration first reads the store.
void pinPrintFonts();

// The editable cell (printed text) of the print text with this index.
QModelIndex printTextCell(int textIndex);

// A bit array written as text, "1" for a set bit: "0110".
QBitArray bits(const char* text);

// Runs a command-line tool and returns its standard output ("" on failure).
QByteArray runTool(const QString& program, const QStringList& arguments);

// The text of each page of a PDF file, by pdftotext.
QStringList pdfPageTexts(const QString& pdfFile);
// The texts of a PDF file in drawing order (pdftotext -raw) without any white
// space, to find a text that was broken into lines anywhere.
QString pdfJoinedText(const QString& pdfFile);
// "Pages:" of pdfinfo; -1 when it cannot be read.
int pdfPageCount(const QString& pdfFile);
// Page 1 rendered by pdftoppm at 150 dpi.
QImage renderFirstPage(const QString& pdfFile);

// A word of a PDF file as pdftotext -bbox finds it: its page (from 1), its
// text, its box and the page's size, in points from the page's top left.
struct PdfWord
{
    int page = 0;
    QString text;
    QRectF box;
    QSizeF pageSize;
};
QList<PdfWord> pdfWords(const QString& pdfFile);
// The words that reach past the left or right margin of their page (in
// millimetres, the print configuration's when not given), each told with its
// page and span; half a point is tolerated.
QStringList wordsPastMargins(const QList<PdfWord>& words, double leftMm = -1, double rightMm = -1);
// The pairs of words of one page whose boxes overlap by more than half a
// point (texts drawn over one another), each told with the two words' places.
QStringList overlappingWords(const QList<PdfWord>& words);

// A company name of 201 characters in words, as an address book can hold one;
// its first 77, 120 or 128 characters make the shorter long names.
QString longCompanyWords();
// Those words without their blanks, run on to the length: a name with no
// place to break a line.
QString unbrokenCompanyName(int length);
// A page picture of the script print (A4 in HIMETRIC units) drawn on a white
// image of the width; a null image when the file cannot be read.
QImage renderPagePicture(const QString& pictureFile, int width);

// A printout that paints the base's furniture on every page and a line of body
// text, the way the real printouts drive the base.
class FurniturePrintout : public CBtPrintout
{
public:
    using CBtPrintout::CBtPrintout;

    // Paints reports of the given page counts one after the other (page
    // numbers and counts restart per report) and finishes the run.
    void paintReports(const QList<int>& pagesPerReport);

    // Where the page rectangle starts on the paper (the PDF page's origin offset).
    QPoint pageOrigin;
    // The page size of the run (the printer is gone once it has finished).
    QSize paintedPageSize;
};

// Calls the function with the preview dialog once one is shown modally.
void whenPreviewShows(QObject* context, std::function<void(class CBtPrintPreview*)> action);
