#pragma once

#include "common/ChosenFile.h"
#include "print/PrintTypes.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QDate;
class QPainter;
class QPrinter;
class QWidget;

// Where a printout goes.
enum OutputMode
{
    OutputPrinter = 0, // the system print dialog
    OutputPdf = 1,     // a PDF file
    OutputPreview = 2  // page images shown in the preview dialog
};

// The kind of a PDF file, for the folder remembered per kind.
enum PdfKind
{
    PdfKindCompanyList = 1,
    PdfKindList = 2,
    PdfKindEntry = 3
};

// One of the project's three header texts with its laid-out size and place.
struct HeaderText
{
    QString text;
    int width = 0;
    int height = 0;
    int x = 0;
};

// The base of every built-in printout: the output device (printer, PDF file or
// preview page images), the page geometry from the configured margins, the page
// furniture of the open diary (header texts, logos, title, footer texts, page
// line) and the small drawing helpers all printouts share.
//
// One print run: construct; start the output; open a QPainter on printer (or on
// pageImage in preview mode); beginLayout; paint pages (drawHeader, body,
// drawFooter; between pages drawFooter, newPage, drawHeader); QPainter::end;
// finishPrinting; destroy (saves the print configuration).
class CBtPrintout : public QObject
{
    Q_OBJECT

public:
    // Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine
    static constexpr int SingleLineFlags = 321;
    // Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs | Qt::TextWordWrap
    static constexpr int BlockFlags = 5153;
    // The probe every printout measures line heights and character widths with.
    static const QString TextUnit;

    // Runs the system print dialog on the printer; true when it was accepted.
    using PrintDialogRunner = std::function<bool(QPrinter*)>;
    // Replaces the print dialog (tests); an empty function restores the real one.
    static void setPrintDialogRunner(PrintDialogRunner runner);
    // The print dialog without parent on the printer (or the runner a test set).
    static bool runPrintDialog(QPrinter* printer);

    CBtPrintout(QObject* parent, const QString& title);
    ~CBtPrintout() override;

    // --- output ---------------------------------------------------------------
    void setOutputMode(int mode);
    bool createPrinter();
    bool setupOutput(const QString& pdfFileName, bool askName);
    bool setupPdfOutput(const QString& pdfFileName, bool askName, int pdfKind, QString pdfDir);
    bool startOutput(int mode, const QString& pdfFileName, bool askName);
    void computePageGeometry();
    QSize pageSize() const;
    void beginLayout(QPainter* painter);
    void newPage(QPainter* painter);
    void resetClip(QPainter* painter);
    bool savePreviewPage();
    // False when a PDF could not be put in place at its name (the user has been told).
    bool finishPrinting();
    // Ends a run that painted nothing: the job is aborted, a PDF file it made is
    // removed, nothing is opened or shown, and the wait cursor is restored.
    void abortPrinting(QPainter* painter);
    // Tells the user that no PDF can be written at pdfFileName; a refusal of
    // the name, when given, is told instead.
    void tellPdfNotWritten(QWidget* parent, const QString& refusal = QString()) const;

    // --- page furniture -----------------------------------------------------------
    void read_page_info();
    void read_image(int id, QImage& image);
    void layoutPage(QPainter* painter);
    void drawHeader(QPainter* painter);
    void drawFooter(QPainter* painter);
    void drawHeaderTexts(QPainter* painter, const QFont& font, const HeaderText texts[3], int y);
    void drawLogo(QPainter* painter, const QImage& logo, int alignment);
    void drawTitle(QPainter* painter);
    void drawFooterTexts(QPainter* painter);
    void drawSmallFooterLine(QPainter* painter);

    // --- drawing helpers -----------------------------------------------------------
    static QRect textExtent(QPainter* painter, const QString& text);
    // textExtent of a text every page repeats, measured once per font and device.
    static QRect repeatedTextExtent(QPainter* painter, const QString& text);
    static QRect boundingRect(QPainter* painter, const QRect& rect, const QString& text, int flags);
    static void drawTextClipped(QPainter* painter, const QRect& rect, const QString& text, int flags);
    static void drawTextLine(QPainter* painter, const QRect& rect, const QString& text);
    // Widths measured in one font on one device, kept for the next texts.
    struct TextWidths
    {
        QHash<QString, qreal> words; // advances of words
        QHash<QString, int> lines;   // widths of whole lines
    };
    // The painter's font measures; known, when given, keeps what was measured
    // in that font and device for the next call.
    static QStringList splitIntoLines(const QString& text, QPainter* painter, int width,
                                      TextWidths* known = nullptr);
    // splitIntoLines for a text that does not fit width whole (or starts with a blank).
    static QStringList splitWords(const QString& text, QPainter* painter, int width,
                                  TextWidths* known = nullptr);
    // The lines of a caption in width: each of its paragraphs word-wrapped,
    // an empty one kept as an empty line, and a word wider than width broken
    // inside it as in the table cells, so that no line runs out of its box.
    static QStringList captionLines(QPainter* painter, const QString& text, int width);
    static QString joinLines(const QList<PrintTextCell>& cells);
    static QString dfcyCaptionText(const QList<PrintTextCell>& cells, bool colon);
    static QString compactCaptionText(const QList<PrintTextCell>& cells);
    static QString localeDate(const QDate& date);
    static QString dateWithDayName(const QString& isoDate);
    static QImage scaleImage(const QImage& image, int width, int height);
    static QImage cropPortrait(const QImage& image);

    QPrinter* printer = nullptr;
    QString title;
    QImage logo1;
    QImage logo2;
    HeaderText headerTexts[3];
    QString footerTexts[3];
    QFont bodyFont;
    QFont headingsFont;
    QFont headerFont;
    QFont footerFont;
    QFont smallFooterFont;
    int pageCount = 0;
    int currentPage = 0;
    int logo1Align = 0;
    int logo2Align = 0;
    int printableWidth = 0;
    int contentHeight = 0;
    int headerTextsHeight = 0;
    int logosHeight = 0;
    int logoHeightPx = 0;
    int titleHeight = 0;
    int titleGap = 0;
    int footerLineHeight = 0;
    int smallFooterLineHeight = 0;
    int contentTop = 0;
    int contentBottom = 0;
    int outputMode = OutputPrinter;
    bool displayEmptyCategories = false;
    bool printSignatureLine = false;
    QString pdfDirectory;
    QString pdfFileName;
    QRect paperRect;
    QImage pageImage;
    QStringList pageFiles;
    int leftMarginPx = 0;
    int rightMarginPx = 0;
    int topMarginPx = 0;
    int bottomMarginPx = 0;
    bool openPdfWhenFinished = true;
    bool printLogosUnderHeader = true;
    int logoPrintHeight = 25;
    // Rows a derived printout collects; the base never reads them.
    QList<QStringList> rows;

private:
    int layoutHeaderTexts(QPainter* painter);
    bool acceptPdfName(QString& name);
    bool usePdfFile(const QString& name);
    QString previewFolder();

    // The preview page in pageImage has been written since the last newPage.
    bool m_pageSaved = false;
    // The private folder of this run's preview pages (made on the first page).
    QString m_previewFolder;
    bool m_waitCursor = false;
    // The PDF of the run, written beside its name and put in place at the end.
    ChosenFile::Pending m_pdf;
};
