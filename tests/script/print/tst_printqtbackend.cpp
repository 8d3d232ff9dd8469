// The Qt painter backend on real devices: pictures, white images whose
// pixels show the ink, and a PDF printer read back with pdftotext.

#include "RecordingBackend.h"
#include "TestMain.h"
#include "print/PrintTestSupport.h"

#include "script/print/FixedItems.h"
#include "script/print/FlowItems.h"
#include "script/print/PageOutput.h"
#include "script/print/PrintElements.h"
#include "script/print/PrintManager.h"
#include "script/print/PrintQTBackend.h"

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

using namespace print;

namespace {

// Tests the Qt painter backend by drawing through a print manager onto three kinds of devices,
// then inspecting the result. On QPictures the tests read the recorded coordinates, or replay them
// onto an image. On white A4 images they locate coloured ink with pixel predicates. A PDF
// printer's output is read back as text. An Engine bundles the adapter for one device with a
// manager over it, and each test registers fonts, colours and pages, calls prepare, then prints
// pages. Separate tests drive the text-fitting search directly with length-only predicates.
const char16_t* const kFamily = u"DejaVu Sans";

// A white A4 page image, 20 HIMETRIC units to the pixel.
QImage whitePage()
{
    QImage image(1050, 1485, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The smallest rectangle holding every pixel the predicate accepts.
template <typename Predicate> QRect inkBounds(const QImage& image, Predicate accept)
{
    // A default QRect is null and uniting a null rectangle yields the other operand, so the result
    // stays null when no pixel matches; callers test isNull for "no ink".
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        // Every caller passes a Format_RGB32 image, so each scan line can be read as packed QRgb
        // values; the scan visits all pixels.
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (accept(QColor(line[x])))
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

bool isDark(const QColor& c)
{
    // Anti-aliased glyph edges are lighter than 90 on some channel, so only glyph cores count;
    // pure blue (0,0,255) and yellow also fail, which keeps lines of those colours out of the
    // black checks.
    return c.red() < 90 && c.green() < 90 && c.blue() < 90;
}

bool isYellow(const QColor& c)
{
    // White has blue 255, so the paper never counts as yellow.
    return c.red() > 240 && c.green() > 240 && c.blue() < 30;
}

bool isDarkRed(const QColor& c)
{
    // The window 150..230 accepts the (200,0,0) text colour but rejects pure red 255; blended
    // edges on white gain green above 60 and drop out.
    return c.red() > 150 && c.red() < 230 && c.green() < 60 && c.blue() < 60;
}

bool isNotWhite(const QColor& c)
{
    // Any blended edge pixel counts, so bounds found this way include anti-aliasing.
    return c != QColor(Qt::white);
}

// A manager over the Qt backend drawing on one device, with one font "f" and colours.
struct Engine
{
    // The adapter is declared before the manager, so it exists when its address goes to the
    // manager; members are destroyed in reverse order, so the manager dies first.
    explicit Engine(QPaintDevice* device) : adapter(device), manager(std::make_unique<PrintManager>(&adapter))
    {
    }

    adapter::PrintQTAdapter adapter;
    std::unique_ptr<PrintManager> manager;
    backend::PrintQTBackend& backend() { return adapter.qtBackend(); }
};

QString writeImage(const QTemporaryDir& dir, const QString& name, int width, int height, const QColor& color)
{
    // The pixel size is what imageSize is expected to report back; the save result is not checked.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    const QString path = dir.filePath(name);
    image.save(path, "PNG");
    return path;
}

// The Part's own shortening loop, one candidate at a time, kept here to compare against.
unsigned literalFitText(QPainter& painter, const QString& text, int width, int height)
{
    // Only text up to and including the first line feed is considered. For "abc\ndef" the
    // candidate is "abc\n", which fits a wide box and yields 4.
    const int lineFeed = text.indexOf(QLatin1Char('\n'));
    QString candidate = lineFeed < 0 ? text : text.left(lineFeed + 1);
    if (candidate.isEmpty())
        return 0;
    const QRect box(0, 0, width, height);
    // The loop stops at one unit without measuring, so the result is at least 1 even when nothing
    // fits; "Baustellentagebuch" in 1 unit of width yields 1.
    while (candidate.size() > 1) {
        const QRect bounds =
            painter.boundingRect(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, candidate);
        // Only the width is compared; the height passed in merely sizes the box for boundingRect.
        if (bounds.width() <= box.width())
            break;
        const int blank = candidate.lastIndexOf(QLatin1Char(' '));
        // The candidate is cut just before its last blank, or by one unit when it has none; a long
        // word is therefore shortened one unit at a time.
        candidate = blank >= 0 ? candidate.left(blank) : candidate.left(candidate.size() - 1);
    }
    int count = candidate.size();
    // Blanks after the fitted part are counted too. For "   eingerückt und weiter" at width 1 the
    // candidate shrinks to one or two blanks, then the count runs over the third blank and returns
    // 3.
    while (count < text.size() && text.at(count) == QLatin1Char(' '))
        ++count;
    return unsigned(count);
}

} // namespace

// Each test builds its own Engine and device; the _data slots supply the rows for the slot of the
// same name.
class TestPrintQtBackend : public QObject
{
    Q_OBJECT

private slots:
    void reportsA4OnAPicture();
    void createsFontsInPixels_data();
    void createsFontsInPixels();
    void fitsText();
    void fitTextAgreesWithTheLiteralLoop_data();
    void fitTextAgreesWithTheLiteralLoop();
    void fitTextMeasuresFewCandidates();
    void fitTextStartsAtTheExpectedLength();
    void unknownFontFailsEveryTextOperation();
    void drawsTextColours_data();
    void drawsTextColours();
    void alignsWrappedText();
    void fitsImagesIntoTheirBox_data();
    void fitsImagesIntoTheirBox();
    void unreadableImageDrawsNothing();
    void drawsLinesAsThickAsTheyAre();
    void printsTemplatesWithVariablesToPdf();
    void paginatesIntoPictures();
};

void TestPrintQtBackend::reportsA4OnAPicture()
{
    // A picture has no page size of its own, yet the manager reports A4 in HIMETRIC, 21000 by
    // 29700, the size whitePage's 1050 by 1485 pixels map to at 20 units each.
    QPicture picture;
    Engine engine(&picture);
    QVERIFY(engine.manager->prepare());
    QCOMPARE(engine.manager->pageWidth().unit, int(UNIT_HIMETRIC));
    QCOMPARE(engine.manager->pageWidth().value, 21000);
    QCOMPARE(engine.manager->pageHeight().value, 29700);
    // Nothing has been added, so preparing yields zero pages.
    QCOMPARE(engine.manager->pageCount(), 0u);
}

void TestPrintQtBackend::createsFontsInPixels_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<int>("pixelSize");

    // The first two rows share one scale: 70 LOMETRIC is 7 mm and 616 / 7 = 88, as 440 / 5 = 88
    // for 5 mm.
    QTest::newRow("70 LOMETRIC") << int(UNIT_LOMETRIC) << 70 << false << false << 616;
    QTest::newRow("5 mm bold") << int(UNIT_MILLIMETRE) << 5 << true << false << 440;
    QTest::newRow("10 points italic") << int(UNIT_POINT) << 10 << false << true << 308;
}

void TestPrintQtBackend::createsFontsInPixels()
{
    QFETCH(int, unit);
    QFETCH(int, size);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(int, pixelSize);
    QPicture picture;
    Engine engine(&picture);
    // Fonts are registered with the manager and only reach the backend through prepare, so the
    // lookup below must come after it.
    engine.manager->createFont(u"f", kFamily, helper::Scale(unit, size), bold, italic);
    QVERIFY(engine.manager->prepare());
    const QFont* font = engine.backend().font(u"f");
    QVERIFY(font != nullptr);
    QCOMPARE(font->pixelSize(), pixelSize);
    // Bold is expected as weight 75, compared as a plain number.
    QCOMPARE(font->weight(), bold ? 75 : int(QFont::Normal));
    QCOMPARE(font->italic(), italic);
    QCOMPARE(font->family(), QString::fromStdU16String(kFamily));
    QCOMPARE(font->styleStrategy(), QFont::PreferAntialias);
}

void TestPrintQtBackend::fitsText()
{
    QPicture picture;
    Engine engine(&picture);
    engine.manager->createFont(u"f", kFamily, helper::Scale(UNIT_MILLIMETRE, 5), false, false);
    QVERIFY(engine.manager->prepare());
    backend::BackendInterface* backend = engine.adapter.backend();
    PrintManager* manager = engine.manager.get();

    helper::Scale twoWords;
    helper::Scale allWords;
    QVERIFY(backend->textWidth(manager, u"f", u"alpha beta", twoWords));
    QVERIFY(backend->textWidth(manager, u"f", u"alpha beta gamma", allWords));
    // The check guarantees that the room below, twoWords + 5, lies strictly between the widths of
    // two and three words.
    QVERIFY(twoWords.value + 10 < allWords.value);
    unsigned count = 0;
    QVERIFY(backend->fitText(manager, u"f", u"alpha beta gamma",
                             helper::Scale(UNIT_HIMETRIC, twoWords.value + 5), count));
    // The two words are 10 units, and the blank after them is counted as consumed, giving 11.
    QCOMPARE(count, 11u);

    QVERIFY(backend->fitText(manager, u"f", u"Baustellentagebuch", helper::Scale(UNIT_HIMETRIC, 1), count));
    QCOMPARE(count, 1u);
    QVERIFY(backend->fitText(manager, u"f", u"abc\ndef", helper::Scale(UNIT_HIMETRIC, 20000), count));
    QCOMPARE(count, 4u);
    QVERIFY(backend->fitText(manager, u"f", u"", helper::Scale(UNIT_HIMETRIC, 20000), count));
    // Empty text fits in zero units and still succeeds.
    QCOMPARE(count, 0u);
    // Millimetres are converted before fitting: 10 cm hold the three words.
    QVERIFY(backend->fitText(manager, u"f", u"alpha beta gamma", helper::Scale(UNIT_CENTIMETRE, 10), count));
    // The full 16 units fit.
    QCOMPARE(count, 16u);

    helper::Scale height;
    QVERIFY(backend->fontHeight(manager, u"f", height));
    QCOMPARE(height.unit, int(UNIT_HIMETRIC));
    // 5 mm is 500 HIMETRIC; the line height reported must be at least 440.
    QVERIFY(height.value >= 440);
}

void TestPrintQtBackend::fitTextAgreesWithTheLiteralLoop_data()
{
    QTest::addColumn<QString>("text");
    // The paragraph includes runs of two and three blanks to check how blanks are counted where a
    // line breaks.
    const QString paragraph = QStringLiteral(
        "Die Bewehrung der Bodenplatte wurde abgenommen. Mängel an der Betondeckung im Bereich der Achse C "
        "sind bis Freitag zu beheben; die Firma Hochbau GmbH  wurde   informiert.");
    QTest::newRow("paragraph") << paragraph;
    QTest::newRow("line feeds") << QStringLiteral("Erste Zeile\nzweite Zeile mit mehr Worten\n");
    QTest::newRow("one long word") << QStringLiteral("Donaudampfschifffahrtsgesellschaftskapitän");
    QTest::newRow("blanks ahead") << QStringLiteral("   eingerückt und weiter");
    QTest::newRow("blanks behind") << QStringLiteral("kurz     ");
    QTest::newRow("single unit") << QStringLiteral("x");
}

void TestPrintQtBackend::fitTextAgreesWithTheLiteralLoop()
{
    QFETCH(QString, text);
    QPicture picture;
    Engine engine(&picture);
    engine.manager->createFont(u"f", kFamily, helper::Scale(UNIT_LOMETRIC, 37), false, false);
    QVERIFY(engine.manager->prepare());
    backend::BackendInterface* backend = engine.adapter.backend();

    QPicture other;
    // A second painter with the backend's own font measures the same glyphs the backend does, so
    // the literal loop and the backend must agree unit for unit.
    QPainter painter(&other);
    painter.setFont(*engine.backend().font(u"f"));
    helper::Scale height;
    QVERIFY(backend->fontHeight(engine.manager.get(), u"f", height));
    // The widths run from less than a glyph to more than the whole text, covering the one-unit
    // floor, cuts at blanks and the full-length case.
    for (int width : {1, 150, 400, 999, 2500, 6000, 12000, 30000, 100000}) {
        unsigned count = 0;
        QVERIFY(backend->fitText(engine.manager.get(), u"f", text.toStdU16String(),
                                 helper::Scale(UNIT_HIMETRIC, width), count));
        QCOMPARE(count, literalFitText(painter, text, width, height.value));
    }
}

void TestPrintQtBackend::fitTextMeasuresFewCandidates()
{
    // Two hundred words of five units: the loop would measure up to a
    // thousand candidates; bisection needs a handful.
    std::u16string text;
    for (int i = 0; i < 200; ++i)
        text += u"wort ";
    for (int room : {0, 3, 7, 52, 640, 2000}) {
        int measured = 0;
        int longest = 0;
        // The predicate fits by length alone, so the expected answer can be computed exactly. The
        // text is 1000 units, "wort " repeated.
        const unsigned count = backend::fitTextUnits(text, [&](const std::u16string& candidate) {
            ++measured;
            longest = std::max(longest, int(candidate.size()));
            return int(candidate.size()) <= room;
        });
        // Twenty measurements are allowed for every room, including the full 1000-unit text.
        QVERIFY2(measured <= 20, qPrintable(QString::number(measured)));
        // A short line measures short candidates, not half the paragraph.
        QVERIFY2(longest <= std::max(2 * room + 10, 10), qPrintable(QString::number(longest)));
        QCOMPARE(count,
                 room < 4 ? unsigned(std::max(room, 1)) : unsigned(std::min((room + 1) / 5 * 5, 1000)));
    }
}

void TestPrintQtBackend::fitTextStartsAtTheExpectedLength()
{
    // Words of varied length; the guess only moves where the search starts.
    std::u16string text;
    for (int i = 0; i < 150; ++i)
        text += std::u16string(std::size_t(1 + i % 7), u'x') + u" ";
    for (int room : {0, 3, 7, 52, 333, 640, 2000}) {
        auto fits = [&](const std::u16string& candidate) { return int(candidate.size()) <= room; };
        const unsigned unguided = backend::fitTextUnits(text, fits);
        // Guesses below, at, above and far beyond the text length must all give the same count;
        // the third argument only seeds the search.
        for (std::u16string::size_type expected : {1, 5, 50, 52, 60, 400, 5000}) {
            QCOMPARE(backend::fitTextUnits(text, fits, expected), unguided);
        }
        // A right guess costs a measurement on either side of the boundary.
        if (room >= 7 && room < int(text.size())) {
            int measured = 0;
            backend::fitTextUnits(
                text,
                [&](const std::u16string& candidate) {
                    ++measured;
                    return fits(candidate);
                },
                unguided);
            QVERIFY2(measured <= 2, qPrintable(QString::number(measured)));
        }
    }
}

void TestPrintQtBackend::unknownFontFailsEveryTextOperation()
{
    QPicture picture;
    Engine engine(&picture);
    QVERIFY(engine.manager->prepare());
    backend::BackendInterface* backend = engine.adapter.backend();
    PrintManager* manager = engine.manager.get();
    unsigned count = 0;
    helper::Scale scale;
    // No font was created, so "nope" is unknown and every text call reports failure instead of
    // using a fallback.
    QVERIFY(!backend->fitText(manager, u"nope", u"text", helper::Scale(UNIT_HIMETRIC, 1000), count));
    QVERIFY(!backend->textWidth(manager, u"nope", u"text", scale));
    QVERIFY(!backend->fontHeight(manager, u"nope", scale));
    const output::fixed::FixedTextItem item(helper::Position(UNIT_HIMETRIC, 0, 1000, 1000, 0), u"nope", u"c",
                                            0, 0, u"text", false, true);
    QVERIFY(!backend->drawText(manager, item));
}

void TestPrintQtBackend::drawsTextColours_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<bool>("box");
    QTest::addColumn<bool>("blackGlyphs");
    QTest::addColumn<bool>("darkRedGlyphs");

    QTest::newRow("black") << QColor(0, 0, 0) << false << true << false;
    // A yellow colour is expected to produce a yellow box behind black glyphs, not yellow glyphs.
    QTest::newRow("yellow marks") << QColor(255, 255, 0) << true << true << false;
    QTest::newRow("dark red") << QColor(200, 0, 0) << false << false << true;
}

void TestPrintQtBackend::drawsTextColours()
{
    QFETCH(QColor, color);
    QFETCH(bool, box);
    QFETCH(bool, blackGlyphs);
    QFETCH(bool, darkRedGlyphs);
    QImage image = whitePage();
    {
        Engine engine(&image);
        engine.manager->createFont(u"f", kFamily, helper::Scale(UNIT_MILLIMETRE, 10), false, false);
        engine.manager->createColor(u"c", color);
        output::PageOutput* page = engine.manager->createOutputPage(u"");
        // 10 and 150 mm across become 50 and 750 pixels; 20 and 40 mm down become 100 and 200
        // pixels; these are the numbers checked below.
        page->createText(helper::Position(UNIT_MILLIMETRE, 10, 40, 150, 20), u"f", u"c", 0, 0, u"Mängel HW",
                         false, true);
        // The engine lives in this block, so it is destroyed before the image is inspected.
        QVERIFY(engine.manager->prepare());
        QVERIFY(engine.manager->printPage(0));
    }
    // The rectangle is 500 to 7500 across and 1000 to 2000 down in pixels / 20 … 50 to 375, 100 to 200.
    const QRect yellow = inkBounds(image, isYellow);
    if (box) {
        QVERIFY(qAbs(yellow.left() - 50) <= 1 && qAbs(yellow.right() - 750) <= 1);
        QVERIFY(qAbs(yellow.top() - 100) <= 1 && qAbs(yellow.bottom() - 200) <= 1);
    } else {
        QVERIFY(yellow.isNull());
        // The pixel lies inside the rectangle near its lower left corner; it stays white, so no
        // background is filled when no box is expected.
        QCOMPARE(QColor(image.pixel(60, 195)), QColor(Qt::white));
    }
    const QRect black = inkBounds(image, isDark);
    QCOMPARE(!black.isNull(), blackGlyphs);
    if (blackGlyphs)
        QVERIFY(QRect(50, 100, 701, 101).contains(black));
    QCOMPARE(!inkBounds(image, isDarkRed).isNull(), darkRedGlyphs);
}

void TestPrintQtBackend::alignsWrappedText()
{
    QImage image = whitePage();
    {
        Engine engine(&image);
        engine.manager->createFont(u"f", kFamily, helper::Scale(UNIT_MILLIMETRE, 8), false, false);
        engine.manager->createColor(u"c", QColor(0, 0, 0));
        output::PageOutput* page = engine.manager->createOutputPage(u"");
        // Pixels 50 to 1000 across, 50 to 550 down; the text wraps onto two lines.
        auto* text = page->createText(
            helper::Position(UNIT_MILLIMETRE, 10, 110, 200, 10), u"f", u"c", ALIGN_RIGHT, VALIGN_MIDDLE,
            u"Rechtsbündig gesetzter Text, der nicht in eine einzige Zeile passt", false, false);
        // The last constructor argument is false here and true in the colour test; this item must
        // report itself as not single-line so that it wraps.
        QVERIFY(!text->singleLine);
        QVERIFY(engine.manager->prepare());
        QVERIFY(engine.manager->printPage(0));
    }
    const QRect ink = inkBounds(image, isNotWhite);
    QVERIFY(!ink.isNull());
    // Right alignment puts the last ink within 15 pixels of the box edge at 1000.
    QVERIFY2(ink.right() > 985 && ink.right() <= 1000, qPrintable(QString::number(ink.right())));
    QVERIFY2(ink.left() > 50, qPrintable(QString::number(ink.left())));
    // Two lines of text: taller than one line, centred on 300.
    QVERIFY(ink.height() > 50);
    // Centre alignment across 50..550 puts the middle of the two lines near 300.
    QVERIFY2(qAbs(ink.center().y() - 300) <= 12, qPrintable(QString::number(ink.center().y())));
}

void TestPrintQtBackend::fitsImagesIntoTheirBox_data()
{
    QTest::addColumn<int>("align");
    QTest::addColumn<int>("valign");
    QTest::addColumn<int>("fitting");
    QTest::addColumn<QRect>("expected"); // pixels of the white page, 20 units each

    // The 400 by 200 source scaled to the 500-pixel width becomes 250 high; top, middle and bottom
    // place it at 0, 125 and 250. Horizontal alignment does not move it, because it fills the
    // width.
    QTest::newRow("auto, top") << 0 << 0 << int(FITTING_AUTO) << QRect(QPoint(0, 0), QPoint(500, 250));
    QTest::newRow("auto, middle") << 0 << 1 << int(FITTING_AUTO) << QRect(QPoint(0, 125), QPoint(500, 375));
    QTest::newRow("auto, bottom right")
        << 2 << 2 << int(FITTING_AUTO) << QRect(QPoint(0, 250), QPoint(500, 500));
    // Manual fitting takes 50 % of 500 pixels, that is 250 wide, and 2 cm, which is 100 pixels,
    // high, centred to 125..375 by 200..300.
    QTest::newRow("manual 50 % by 2 cm, centred")
        << 1 << 1 << int(FITTING_MANUAL) << QRect(QPoint(125, 200), QPoint(375, 300));
}

void TestPrintQtBackend::fitsImagesIntoTheirBox()
{
    QFETCH(int, align);
    QFETCH(int, valign);
    QFETCH(int, fitting);
    QFETCH(QRect, expected);
    QTemporaryDir dir;
    const QString path = writeImage(dir, "red.png", 400, 200, Qt::red);
    QImage image = whitePage();
    {
        Engine engine(&image);
        QVERIFY(engine.manager->prepare());
        PrintManager* manager = engine.manager.get();
        const output::fixed::FixedImageItem item(
            helper::Position(UNIT_HIMETRIC, 0, 10000, 10000, 0), path.toStdU16String(), align, valign,
            fitting, helper::Scale(UNIT_PERCENT, 50), helper::Scale(UNIT_CENTIMETRE, 2));
        QVERIFY(engine.adapter.backend()->drawImage(manager, item));
        helper::Scale width;
        helper::Scale height;
        QVERIFY(engine.adapter.backend()->imageSize(manager, item, width, height));
        // imageSize reports the source's own 400 by 200 pixels, not the drawn size.
        QCOMPARE(width.value, 400);
        QCOMPARE(height.value, 200);
        QCOMPARE(width.unit, int(UNIT_PIXEL));
    }
    // Pure red on white; the bounds are compared to the expected rectangle within one pixel.
    const QRect red = inkBounds(image, [](const QColor& c) { return c.red() > 200 && c.green() < 60; });
    QVERIFY2(
        qAbs(red.left() - expected.left()) <= 1 && qAbs(red.right() - expected.right()) <= 1 &&
            qAbs(red.top() - expected.top()) <= 1 && qAbs(red.bottom() - expected.bottom()) <= 1,
        qPrintable(QString("%1,%2 %3,%4").arg(red.left()).arg(red.top()).arg(red.right()).arg(red.bottom())));
}

void TestPrintQtBackend::unreadableImageDrawsNothing()
{
    QTemporaryDir dir;
    QFile broken(dir.filePath("broken.png"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not an image");
    broken.close();
    QImage image = whitePage();
    {
        Engine engine(&image);
        QVERIFY(engine.manager->prepare());
        // Both a file that is not an image and a path that does not exist must fail the same way.
        for (const QString& path : {broken.fileName(), dir.filePath("missing.png")}) {
            const output::fixed::FixedImageItem item(helper::Position(UNIT_HIMETRIC, 0, 10000, 10000, 0),
                                                     path.toStdU16String(), 0, 0, FITTING_AUTO,
                                                     helper::Scale(), helper::Scale());
            QVERIFY(!engine.adapter.backend()->drawImage(engine.manager.get(), item));
            helper::Scale width;
            helper::Scale height;
            QVERIFY(!engine.adapter.backend()->imageSize(engine.manager.get(), item, width, height));
        }
    }
    // A failed draw must leave the page entirely white.
    QVERIFY(inkBounds(image, isNotWhite).isNull());
}

void TestPrintQtBackend::drawsLinesAsThickAsTheyAre()
{
    // Far outside the page: the coordinates a picture records.
    QPicture picture;
    {
        Engine engine(&picture);
        engine.manager->createColor(u"c", QColor(0, 0, 255));
        output::PageOutput* page = engine.manager->createOutputPage(u"");
        page->createLine(helper::Position(UNIT_MILLIMETRE, 1000, 2000, 5000, 2000), u"c",
                         helper::Scale(UNIT_HIMETRIC, 40));
        QVERIFY(engine.manager->prepare());
        QVERIFY(engine.manager->printPage(0));
    }
    const QRect recorded = picture.boundingRect();
    // On a picture one HIMETRIC unit is one recorded unit, so 1000 and 5000 mm become 100000 and
    // 500000. The 20-unit tolerance is half the 40-unit thickness at each end.
    QVERIFY2(qAbs(recorded.left() - 100000) <= 20 && qAbs(recorded.right() - 500000) <= 20,
             qPrintable(QString("%1 %2").arg(recorded.left()).arg(recorded.right())));
    QVERIFY(qAbs(recorded.center().y() - 200000) <= 1);

    // On a page: 2 mm thick is 10 pixels of ink across a horizontal line.
    QImage image = whitePage();
    {
        Engine engine(&image);
        engine.manager->createColor(u"c", QColor(0, 0, 255));
        engine.manager->createOutputPage(u"")->createLine(helper::Position(UNIT_MILLIMETRE, 20, 40, 100, 40),
                                                          u"c", helper::Scale(UNIT_MILLIMETRE, 2));
        // An unregistered colour draws in black.
        engine.manager->createOutputPage(u"")->createLine(helper::Position(UNIT_MILLIMETRE, 20, 80, 100, 80),
                                                          u"unknown", helper::Scale(UNIT_MILLIMETRE, 2));
        QVERIFY(engine.manager->prepare());
        QVERIFY(engine.manager->printPage(0));
        QVERIFY(engine.manager->printPage(1));
    }
    const QRect blue = inkBounds(image, [](const QColor& c) { return c.blue() > 200 && c.red() < 60; });
    // 2 mm is 200 HIMETRIC, that is 10 pixels.
    QVERIFY2(qAbs(blue.height() - 10) <= 1, qPrintable(QString::number(blue.height())));
    QVERIFY(qAbs(blue.center().y() - 200) <= 1);
    // 20 and 100 mm become pixels 100 and 500; ends may extend by up to half the 10-pixel
    // thickness.
    QVERIFY(blue.left() >= 95 && blue.left() <= 100 && blue.right() >= 500 && blue.right() <= 506);
    const QRect black = inkBounds(image, isDark);
    // The blue line fails isDark, so only the second line counts; it sits at 80 mm, pixel 400.
    QVERIFY(qAbs(black.center().y() - 400) <= 1);
}

void TestPrintQtBackend::printsTemplatesWithVariablesToPdf()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("engine.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setOutputFileName(pdf);
        Engine engine(&printer);
        PrintManager* manager = engine.manager.get();
        manager->createFont(u"f", kFamily, helper::Scale(UNIT_LOMETRIC, 40), false, false);
        manager->createColor(u"c", QColor(0, 0, 0));
        elements::Page* templ = manager->createPage(u"tpl");
        templ->createText(helper::Position(UNIT_MILLIMETRE, 20, 290, 190, 280), u"f", u"c", ALIGN_RIGHT, 0,
                          u"Seite ${page.cur} von ${page.count}", true, true);
        manager->createOutputPage(u"tpl")->createText(helper::Position(UNIT_MILLIMETRE, 20, 40, 190, 20),
                                                      u"f", u"c", 0, 0, u"Bautagesbericht eins", false,
                                                      false);
        manager->createOutputPage(u"tpl")->createText(helper::Position(UNIT_MILLIMETRE, 20, 40, 190, 20),
                                                      u"f", u"c", 0, 0, u"Bautagesbericht zwei", false,
                                                      false);
        QVERIFY(manager->prepare());
        QCOMPARE(manager->pageCount(), 2u);
        for (unsigned page = 0; page < manager->pageCount(); ++page) {
            // printPage does not advance the printer; the caller starts each further page itself.
            if (page > 0)
                QVERIFY(printer.newPage());
            QVERIFY(manager->printPage(page));
        }
        // The manager is released while the printer still exists; the PDF is read only after the
        // printer leaves the block.
        engine.manager.reset();
    }
    const QStringList pages = pdfPageTexts(pdf);
    QCOMPARE(pages.size(), 2);
    QVERIFY2(pages[0].contains("Bautagesbericht eins") && pages[0].contains("Seite 1 von 2"),
             qPrintable(pages[0]));
    QVERIFY2(pages[1].contains("Bautagesbericht zwei") && pages[1].contains("Seite 2 von 2"),
             qPrintable(pages[1]));
    // The page's own text above, the template's footer below.
    QVERIFY(pages[0].indexOf("Bautagesbericht") < pages[0].indexOf("Seite"));
}

void TestPrintQtBackend::paginatesIntoPictures()
{
    // Forty sentences, the term in the last one only.
    std::u16string text;
    for (int i = 0; i < 40; ++i)
        text += u"Die Arbeiten am Rohbau gehen planmäßig voran. ";
    text += u"Offene Mängel: keine.";

    // Each picture is heap-allocated, so the pointers handed to the adapter stay valid when the
    // vector grows.
    std::vector<std::unique_ptr<QPicture>> pictures;
    pictures.push_back(std::make_unique<QPicture>());
    unsigned pageCount = 0;
    {
        Engine engine(pictures.front().get());
        PrintManager* manager = engine.manager.get();
        manager->createFont(u"f", kFamily, helper::Scale(UNIT_MILLIMETRE, 5), false, false);
        manager->createColor(u"ink", QColor(0, 0, 0));
        manager->createColor(u"mark", QColor(255, 255, 0));
        // The term is lower case while the text has "Mängel", so highlighting must ignore case for
        // the last page to show yellow.
        manager->setHighlightText(u"mängel");
        manager->setFlowHighlightColor(u"mark");
        manager->createPage(u"tpl")->createText(helper::Position(UNIT_MILLIMETRE, 20, 285, 190, 275), u"f",
                                                u"ink", ALIGN_CENTER, 0, u"Seite ${page.cur}", true, true);
        manager->createLayout(u"L", u"L", u"tpl", u"body")
            ->createElement(u"body", u"", helper::Position(UNIT_MILLIMETRE, 20, 80, 190, 20));
        manager->createOutputLayout(u"L")->add(new output::flow::FlowTextItem(u"f", u"ink", text));
        QVERIFY(manager->prepare());
        pageCount = manager->pageCount();
        QVERIFY(pageCount >= 2);
        for (unsigned page = 0; page < pageCount; ++page) {
            if (page > 0) {
                pictures.push_back(std::make_unique<QPicture>());
                // Each page after the first is recorded into a fresh picture by switching the
                // adapter's device between printPage calls.
                engine.adapter.setDevice(pictures.back().get());
            }
            QVERIFY(manager->printPage(page));
        }
    }
    for (unsigned page = 0; page < pageCount; ++page) {
        QImage image = whitePage();
        {
            QPainter painter(&image);
            // The pictures were recorded in HIMETRIC, so setting the window to the A4 size in
            // those units maps them onto the 1050 by 1485 image.
            painter.setWindow(0, 0, 21000, 29700);
            painter.drawPicture(0, 0, *pictures[page]);
        }
        // The text stays inside its region (pixels 100 to 950, 100 to 400) and the footer below.
        const QRect body = inkBounds(image.copy(0, 0, 1050, 1300), isNotWhite);
        QVERIFY2(QRect(95, 95, 860, 310).contains(body), qPrintable(QString("page %1").arg(page)));
        QVERIFY(!inkBounds(image.copy(0, 1350, 1050, 135), isDark).isNull());
        const bool last = page + 1 == pageCount;
        // Only the last sentence holds the term, so only the last page may show highlight yellow.
        QCOMPARE(!inkBounds(image, isYellow).isNull(), last);
    }
}

RVZ_TEST_MAIN(TestPrintQtBackend)
#include "tst_printqtbackend.moc"
