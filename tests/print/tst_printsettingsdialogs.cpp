/*
 * Tests the font dialog, the margin dialog, the read-only sample line and the print-preview widget
 * against the settings store and the shared configuration singleton. Before each slot the store is
 * cleared and refilled with a configuration that differs from every default, so a test can tell
 * stored values, defaults and untouched values apart. Font requests are answered by a recorder
 * that takes the font dialog's responder for its lifetime, and preview pages are QPicture files
 * recorded into one temporary directory. The dialogs are driven only through children found by
 * object name, and results are checked both in the store and in the singleton.
 */
#include "TestMain.h"

#include "common/MXVFontDialog.h"
#include "print/CBtConfig.h"
#include "print/CBtConfigDialog.h"
#include "print/CBtPrintout.h"
#include "print/CBtPrintoutSettings.h"
#include "print/CBtTextDemo.h"
#include "print/MXVPrintPreviewA4PageWidget.h"
#include "print/MXVPrintPreviewWidget.h"
#include "print/PrintSettingsKeys.h"

#include <QLabel>
#include <QPainter>
#include <QPicture>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>

namespace {
// Answers the font dialog once per call while it lives and records the requests.
class FontDialogRecorder
{
public:
    // The installed lambda captures this, so the recorder must stay where it was built and outlive
    // every click that opens a font dialog; a copy would still feed the original object.
    FontDialogRecorder()
    {
        MXVFontDialog::setResponder([this](const MXVFontDialog::Request& request) {
            requests.append(request);
            // The answer is read at each request, not at install time, so a test can change it
            // between clicks without building a new recorder.
            return answer;
        });
    }
    // Replaces the responder with an empty one, since the lambda holds this and would otherwise
    // point at a destroyed object.
    ~FontDialogRecorder() { MXVFontDialog::setResponder({}); }

    // Default-constructed; tests set it before the click that opens the dialog.
    MXVFontDialog::Answer answer;
    // Kept in arrival order, so tests can check the count, the caption and the font the dialog was
    // opened with.
    QList<MXVFontDialog::Request> requests;
};

// Parses QFont's comma-separated string form, whose first field is the family and second the point
// size, so the header font below is 11 pt and the small footer 5 pt.
QFont fontOf(const char* text)
{
    QFont font;
    font.fromString(QString::fromLatin1(text));
    return font;
}

// A key that is missing or unparsable leaves the default-constructed font, which then differs from
// every font set by the tests.
QFont storedFont(const char* key)
{
    QFont font;
    font.fromString(QSettings().value(QString::fromUtf8(key)).toString());
    return font;
}

// Every key of the store with its value, to see whether a dialog wrote anything.
QMap<QString, QVariant> settingsSnapshot()
{
    QSettings settings;
    QMap<QString, QVariant> all;
    // allKeys covers keys in every group, so comparing two snapshots reveals a write anywhere in
    // the store.
    for (const QString& key : settings.allKeys())
        all.insert(key, settings.value(key));
    return all;
}

// Returns the path on success and an empty string on failure, so callers can check with isEmpty or
// contains(QString()).
QString recordPage(const QString& path, const std::function<void(QPainter&)>& draw)
{
    QPicture picture;
    QPainter painter(&picture);
    draw(painter);
    // The painter is ended before saving so that every drawing command is in the picture that is
    // written.
    painter.end();
    return picture.save(path) ? path : QString();
}
} // namespace

// One temporary directory serves all slots for the preview page files; init resets store and
// configuration before each slot.
class TestPrintSettingsDialogs : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // A configuration that differs from the defaults in every font and margin.
    void setOwnConfiguration()
    {
        // The singleton's fields are written directly and then save() persists them, so both the
        // object and the store start from these values.
        CBtConfig* config = CBtConfig::instance();
        config->headerFont = fontOf("DejaVu Sans,11,-1,5,50,0,0,0,0,0");
        config->headingsFont = fontOf("DejaVu Sans,18,-1,5,50,0,0,0,0,0");
        config->bodyFont = fontOf("DejaVu Serif,8,-1,5,50,0,0,0,0,0");
        config->footerFont = fontOf("DejaVu Sans,6,-1,5,50,0,0,0,0,0");
        config->smallFooterFont = fontOf("DejaVu Serif,5,-1,5,50,0,0,0,0,0");
        // Four different margins, none equal to the defaults 15 and 10, so a value read from the
        // wrong spin box or from the defaults shows up.
        config->leftMargin = 20;
        config->rightMargin = 21;
        config->topMargin = 22;
        config->bottomMargin = 23;
        config->save();
    }

private slots:
    // The preview tests record their page files into this directory.
    void initTestCase() { QVERIFY(dir.isValid()); }

    void init()
    {
        // Clearing before writing the own configuration gives each slot the same start, whatever
        // an earlier slot stored.
        QSettings().clear();
        setOwnConfiguration();
    }

    // --- fonts ----------------------------------------------------------------------------

    void fontDialogShowsCurrentFonts()
    {
        // Each sample line must show the configuration's font from construction on; comparing
        // toString compares every font attribute, not just the family.
        CBtConfigDialog dialog;
        const CBtConfig* config = CBtConfig::instance();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Schriftarten ändern"));
        QCOMPARE(dialog.findChild<CBtTextDemo*>(QStringLiteral("demoHeader"))->font().toString(),
                 config->headerFont.toString());
        QCOMPARE(dialog.findChild<CBtTextDemo*>(QStringLiteral("demoHeadings"))->font().toString(),
                 config->headingsFont.toString());
        QCOMPARE(dialog.findChild<CBtTextDemo*>(QStringLiteral("demoBody"))->font().toString(),
                 config->bodyFont.toString());
        QCOMPARE(dialog.findChild<CBtTextDemo*>(QStringLiteral("demoFooter"))->font().toString(),
                 config->footerFont.toString());
        QCOMPARE(dialog.findChild<CBtTextDemo*>(QStringLiteral("demoFooter"))->text(),
                 QStringLiteral("Beispiel Fußzeile"));
        // The dialog must not offer the context-help button in its title bar.
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    }

    void defaultsThenOkStoresDefaultFonts()
    {
        CBtConfigDialog dialog;
        // Defaults changes only the samples; the store still holds the body font from
        // setOwnConfiguration until OK.
        dialog.findChild<QPushButton*>(QStringLiteral("pbDefaults"))->click();
        // Nothing is stored before OK.
        QCOMPARE(storedFont(PrintSettingsKeys::BodyFont).family(), QStringLiteral("DejaVu Serif"));
        dialog.findChild<QPushButton*>(QStringLiteral("pbOk"))->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        CBtConfig* config = CBtConfig::instance();
        QCOMPARE(storedFont(PrintSettingsKeys::HeaderFont).toString(),
                 config->defaultHeaderFont().toString());
        QCOMPARE(storedFont(PrintSettingsKeys::HeadingsFont).toString(),
                 config->defaultHeadingsFont().toString());
        QCOMPARE(storedFont(PrintSettingsKeys::BodyFont).toString(), config->defaultBodyFont().toString());
        QCOMPARE(storedFont(PrintSettingsKeys::FooterFont).toString(),
                 config->defaultFooterFont().toString());
        // OK updates the singleton as well as the store, so later readers of the configuration see
        // the defaults without reloading.
        QCOMPARE(config->bodyFont.toString(), config->defaultBodyFont().toString());
        // The small footer follows the body font's family but keeps its size.
        const QFont small = storedFont(PrintSettingsKeys::SmallFooterFont);
        QCOMPARE(small.family(), config->defaultBodyFont().family());
        // Five is the user's small-footer size from setOwnConfiguration, so the size kept here is
        // not a default.
        QCOMPARE(small.pointSize(), 5);
        QCOMPARE(config->smallFooterFont.toString(), small.toString());

        // A printout started afterwards prints in them.
        CBtPrintout printout(nullptr, QString());
        QCOMPARE(printout.headerFont.toString(), config->defaultHeaderFont().toString());
        QCOMPARE(printout.headingsFont.toString(), config->defaultHeadingsFont().toString());
        QCOMPARE(printout.bodyFont.toString(), config->defaultBodyFont().toString());
        QCOMPARE(printout.footerFont.toString(), config->defaultFooterFont().toString());
        QCOMPARE(printout.smallFooterFont.toString(), small.toString());
    }

    // Each row ties a button to its sample widget, to the caption the font request must carry and
    // to the settings key OK must write.
    void chooseFont_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("sample");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("key");
        QTest::newRow("header") << "pbHeaderFont"
                                << "demoHeader"
                                << "Kopfzeile" << PrintSettingsKeys::HeaderFont;
        QTest::newRow("headings") << "pbHeadingsFont"
                                  << "demoHeadings"
                                  << "Überschriften" << PrintSettingsKeys::HeadingsFont;
        QTest::newRow("body") << "pbBodyFont"
                              << "demoBody"
                              << "Normaltext" << PrintSettingsKeys::BodyFont;
        QTest::newRow("footer") << "pbFooterFont"
                                << "demoFooter"
                                << "Fußzeile" << PrintSettingsKeys::FooterFont;
    }

    // A chosen font shows on its sample, is stored by OK and thrown away by Cancel.
    void chooseFont()
    {
        QFETCH(QString, button);
        QFETCH(QString, sample);
        QFETCH(QString, caption);
        QFETCH(QString, key);
        // The chosen font differs in family and size from every font in setOwnConfiguration, so a
        // stored match can only come from this choice.
        const QFont chosen = fontOf("DejaVu Sans Mono,13,-1,5,75,1,0,0,0,0");

        // Cancel runs first, then OK; each pass rebuilds store, recorder and dialog so nothing
        // carries over, and the dialog is destroyed before the recorder because it is declared
        // later.
        for (const bool accept : {false, true}) {
            QSettings().clear();
            setOwnConfiguration();
            const auto before = settingsSnapshot();
            FontDialogRecorder fonts;
            fonts.answer = {true, chosen};
            CBtConfigDialog dialog;
            auto* demo = dialog.findChild<CBtTextDemo*>(sample);
            const QFont original = demo->font();
            dialog.findChild<QPushButton*>(button)->click();
            QCOMPARE(fonts.requests.size(), 1);
            QCOMPARE(fonts.requests.first().caption, caption);
            // The font dialog opens with the sample's current font, not a default.
            QCOMPARE(fonts.requests.first().initial.toString(), original.toString());
            // The sample takes the chosen font at once, before OK or Cancel decides whether it is
            // stored.
            QCOMPARE(demo->font().toString(), chosen.toString());

            if (accept) {
                dialog.findChild<QPushButton*>(QStringLiteral("pbOk"))->click();
                QCOMPARE(storedFont(key.toUtf8().constData()).toString(), chosen.toString());
            } else {
                dialog.findChild<QPushButton*>(QStringLiteral("pbCancel"))->click();
                QCOMPARE(dialog.result(), int(QDialog::Rejected));
                QCOMPARE(settingsSnapshot(), before);
                // Cancel must also leave the singleton's fonts as they were, not only the store.
                QVERIFY(CBtConfig::instance()->headerFont != chosen);
                QVERIFY(CBtConfig::instance()->bodyFont != chosen);
            }
        }
    }

    // A cancelled font dialog, or one confirmed with the sample's own font, leaves the sample alone.
    void unchangedFontLeavesSample()
    {
        CBtConfigDialog dialog;
        auto* demo = dialog.findChild<CBtTextDemo*>(QStringLiteral("demoHeadings"));
        const QFont original = demo->font();
        // Counts FontChange events reaching the sample, which catches even a font being set to an
        // equal value.
        int fontChanges = 0;
        struct Counter : QObject
        {
            int* count;
            explicit Counter(int* c) : count(c) {}
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::FontChange)
                    ++*count;
                // Returning false lets each event go on to the sample, so counting does not change
                // its behaviour.
                return false;
            }
        } counter(&fontChanges);
        demo->installEventFilter(&counter);

        FontDialogRecorder fonts;
        // A false answer stands for a cancelled font dialog; its font differs from the original,
        // so taking it by mistake would show.
        fonts.answer = {false, fontOf("DejaVu Sans Mono,20,-1,5,50,0,0,0,0,0")};
        dialog.findChild<QPushButton*>(QStringLiteral("pbHeadingsFont"))->click();
        QCOMPARE(demo->font().toString(), original.toString());
        // Confirms the dialog with the sample's own font, which must not count as a change.
        fonts.answer = {true, original};
        dialog.findChild<QPushButton*>(QStringLiteral("pbHeadingsFont"))->click();
        QCOMPARE(demo->font().toString(), original.toString());
        // The count covers both clicks, so neither answer led to a font change on the sample.
        QCOMPARE(fontChanges, 0);
        QCOMPARE(fonts.requests.size(), 2);
        // The counter is destroyed before the dialog, so it is detached from the sample first.
        demo->removeEventFilter(&counter);
    }

    // --- sample line -----------------------------------------------------------------------

    void sampleLineCannotBeSelectedOrFocused()
    {
        // Shown and exposed so mouse and key events are handled as for a visible widget.
        CBtTextDemo demo(QStringLiteral("Beispiel Normaltext"));
        demo.resize(300, 30);
        demo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&demo));
        QVERIFY(demo.isReadOnly());
        QCOMPARE(demo.focusPolicy(), Qt::NoFocus);
        QCOMPARE(demo.alignment(), Qt::AlignLeft | Qt::AlignVCenter);

        // Selecting by code must not work either, not just selecting with the mouse.
        demo.selectAll();
        QVERIFY(!demo.hasSelectedText());
        demo.setSelection(2, 5);
        QVERIFY(!demo.hasSelectedText());
        // A drag with the mouse across the text.
        const int y = demo.height() / 2;
        QTest::mousePress(&demo, Qt::LeftButton, Qt::NoModifier, QPoint(5, y));
        // Built by hand so the move carries the held left button, which a drag selection needs.
        QMouseEvent move(QEvent::MouseMove, QPointF(demo.width() - 5, y), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&demo, &move);
        QTest::mouseRelease(&demo, Qt::LeftButton, Qt::NoModifier, QPoint(demo.width() - 5, y));
        // A double click would normally select a word.
        QTest::mouseDClick(&demo, Qt::LeftButton, Qt::NoModifier, QPoint(10, y));
        QVERIFY(!demo.hasSelectedText());
        QCOMPARE(demo.text(), QStringLiteral("Beispiel Normaltext"));
        // Typed keys must leave the text unchanged because the line is read-only.
        QTest::keyClicks(&demo, QStringLiteral("xyz"));
        QCOMPARE(demo.text(), QStringLiteral("Beispiel Normaltext"));
    }

    // --- margins ---------------------------------------------------------------------------

    void marginsDialogShowsCurrentMargins()
    {
        CBtPrintoutSettings dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Druckeinstellungen"));
        const QStringList names{QStringLiteral("sbLeft"), QStringLiteral("sbRight"), QStringLiteral("sbTop"),
                                QStringLiteral("sbBottom")};
        // Same order as names; the values are those written by setOwnConfiguration.
        const QList<int> expected{20, 21, 22, 23};
        for (int i = 0; i < names.size(); ++i) {
            auto* box = dialog.findChild<QSpinBox*>(names.at(i));
            QVERIFY(box);
            QCOMPARE(box->value(), expected.at(i));
            QCOMPARE(box->minimum(), 0);
            // Every margin box accepts 0 to 70 mm.
            QCOMPARE(box->maximum(), 70);
            QCOMPARE(box->suffix(), QStringLiteral(" mm"));
        }
        // Pressing Enter in the dialog therefore accepts it.
        QVERIFY(dialog.findChild<QPushButton*>(QStringLiteral("pbOk"))->isDefault());
    }

    void marginsDefaults_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("cancel") << false;
        QTest::newRow("ok") << true;
    }

    void marginsDefaults()
    {
        QFETCH(bool, accept);
        const auto before = settingsSnapshot();
        CBtPrintoutSettings dialog;
        // Defaults fills the boxes with 15, 15, 10 and 10 but must not write to the store before a
        // button closes the dialog.
        dialog.findChild<QPushButton*>(QStringLiteral("pbDefaults"))->click();
        QCOMPARE(dialog.findChild<QSpinBox*>(QStringLiteral("sbLeft"))->value(), 15);
        QCOMPARE(settingsSnapshot(), before);
        dialog.findChild<QPushButton*>(accept ? QStringLiteral("pbOk") : QStringLiteral("pbCancel"))->click();
        QCOMPARE(dialog.result(), int(accept ? QDialog::Accepted : QDialog::Rejected));

        QSettings settings;
        const CBtConfig* config = CBtConfig::instance();
        if (accept) {
            QCOMPARE(settings.value(QLatin1String(PrintSettingsKeys::LeftMargin)).toInt(), 15);
            QCOMPARE(settings.value(QLatin1String(PrintSettingsKeys::RightMargin)).toInt(), 15);
            QCOMPARE(settings.value(QLatin1String(PrintSettingsKeys::TopMargin)).toInt(), 10);
            QCOMPARE(settings.value(QLatin1String(PrintSettingsKeys::BottomMargin)).toInt(), 10);
            QCOMPARE(QList<int>(
                         {config->leftMargin, config->rightMargin, config->topMargin, config->bottomMargin}),
                     QList<int>({15, 15, 10, 10}));
        } else {
            // Cancel after Defaults must leave both store and singleton at the own margins 20 to
            // 23.
            QCOMPARE(settingsSnapshot(), before);
            QCOMPARE(QList<int>(
                         {config->leftMargin, config->rightMargin, config->topMargin, config->bottomMargin}),
                     QList<int>({20, 21, 22, 23}));
        }
    }

    // Rows give the text typed into the top margin box and the value expected after OK: above 70
    // ends at 70 and below 0 ends at 0.
    void typedMarginHeldInRange_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        QTest::newRow("above") << "80" << 70;
        QTest::newRow("at limit") << "70" << 70;
        QTest::newRow("below") << "-5" << 0;
        QTest::newRow("inside") << "33" << 33;
    }

    void typedMarginHeldInRange()
    {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        CBtPrintoutSettings dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* box = dialog.findChild<QSpinBox*>(QStringLiteral("sbTop"));
        // Focus and selectAll make the typed text replace the current 22 rather than add to it.
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, typed);
        // OK is clicked while the box still has focus; the typed value must reach both the
        // singleton and the store.
        dialog.findChild<QPushButton*>(QStringLiteral("pbOk"))->click();
        QCOMPARE(CBtConfig::instance()->topMargin, stored);
        QCOMPARE(QSettings().value(QLatin1String(PrintSettingsKeys::TopMargin)).toInt(), stored);
    }

    // --- preview dock ----------------------------------------------------------------------

    void previewPaging()
    {
        QStringList files;
        // Each page draws its own index at a different height, so the three files differ.
        for (int i = 0; i < 3; ++i)
            files << recordPage(dir.filePath(QStringLiteral("page%1.pic").arg(i)),
                                [i](QPainter& p) { p.drawText(1000, 1000 + i * 100, QString::number(i)); });
        // recordPage returns an empty string when saving fails.
        QVERIFY(!files.contains(QString()));

        MXVPrintPreviewWidget widget;
        auto* label = widget.findChild<QLabel*>(QStringLiteral("labelPage"));
        auto* next = widget.findChild<QPushButton*>(QStringLiteral("pushButtonNext"));
        auto* previous = widget.findChild<QPushButton*>(QStringLiteral("pushButtonPrev"));
        QCOMPARE(widget.windowTitle(), QStringLiteral("Druckvorschau"));
        // An empty widget shows 0/0 and reports page -1.
        QCOMPARE(label->text(), QStringLiteral("<b>Seite 0/0</b>"));
        QCOMPARE(widget.currentPage(), -1);
        // Without pages the buttons do nothing.
        next->click();
        previous->click();
        QCOMPARE(widget.currentPage(), -1);

        // Setting files jumps to the first page; the label counts from 1 while currentPage counts
        // from 0.
        widget.setPageFiles(files);
        QCOMPARE(widget.currentPage(), 0);
        QCOMPARE(label->text(), QStringLiteral("<b>Seite 1/3</b>"));
        // Previous on the first page stays there.
        previous->click();
        QCOMPARE(widget.currentPage(), 0);
        next->click();
        next->click();
        QCOMPARE(label->text(), QStringLiteral("<b>Seite 3/3</b>"));
        // Next on the last page stays on index 2.
        next->click();
        QCOMPARE(widget.currentPage(), 2);
        QCOMPARE(label->text(), QStringLiteral("<b>Seite 3/3</b>"));
        previous->click();
        QCOMPARE(label->text(), QStringLiteral("<b>Seite 2/3</b>"));

        // A new list starts at its first page.
        widget.setPageFiles(files.mid(0, 2));
        QCOMPARE(widget.currentPage(), 0);
        QCOMPARE(label->text(), QStringLiteral("<b>Seite 1/2</b>"));
        // The files are only read.
        for (const QString& file : files)
            QVERIFY(QFile::exists(file));
        // An empty list blanks both the label and the page picture.
        widget.setPageFiles({});
        QCOMPARE(label->text(), QStringLiteral("<b>Seite 0/0</b>"));
        QVERIFY(widget.pageWidget()->picture().isNull());
    }

    void previewPageScale()
    {
        // The picture treats the page as 21000 by 29700 units, hundredths of a millimetre of an A4
        // sheet, so a radius of 100 is 1 mm.
        const QString corner = recordPage(dir.filePath(QStringLiteral("corner.pic")), [](QPainter& p) {
            // Dots of 2 mm centred on the page's bottom right corner and its middle.
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            p.drawEllipse(QPointF(21000, 29700), 100, 100);
            p.drawEllipse(QPointF(10500, 14850), 100, 100);
        });
        QVERIFY(!corner.isEmpty());

        MXVPrintPreviewWidget widget;
        // The second file is never created, so it cannot be read.
        widget.setPageFiles({corner, dir.filePath(QStringLiteral("missing.pic"))});
        MXVPrintPreviewA4PageWidget* page = widget.pageWidget();
        // 630 by 891 pixels is 210 by 297 mm at 3 pixels per mm, so the corner dot at 21000,29700
        // maps to 630,891 and the middle dot to 315,445.5.
        QCOMPARE(page->size(), QSize(630, 891));
        QCOMPARE(page->sizeHint(), QSize(630, 891));
        QImage shot = page->grab().toImage();
        QCOMPARE(shot.size(), QSize(630, 891));
        // Pixel 629,890 lies inside the quarter of the corner dot that falls on the page, and
        // 315,445 inside the middle dot.
        QCOMPARE(QColor(shot.pixel(629, 890)), QColor(Qt::black));
        QCOMPARE(QColor(shot.pixel(315, 445)), QColor(Qt::black));
        QCOMPARE(QColor(shot.pixel(0, 0)), QColor(Qt::white));
        // The dots reach only 3 pixels from their centres, so 600,860 is outside the corner dot
        // and must stay white.
        QCOMPARE(QColor(shot.pixel(600, 860)), QColor(Qt::white));

        // A file that cannot be read is a blank page.
        widget.findChild<QPushButton*>(QStringLiteral("pushButtonNext"))->click();
        // Next reaches the page whose file is missing.
        QCOMPARE(widget.currentPage(), 1);
        shot = page->grab().toImage();
        QCOMPARE(QColor(shot.pixel(629, 890)), QColor(Qt::white));
    }
};

RVZ_TEST_MAIN(TestPrintSettingsDialogs)
#include "tst_printsettingsdialogs.moc"
