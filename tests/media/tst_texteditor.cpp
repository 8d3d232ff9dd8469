/*
 * Tests the text and symbol editor dialog: its title in each mode, and which set-up calls and user
 * actions mark it modified. It checks when Ok accepts and when Cancel asks, how the size and
 * family boxes react to chosen values, and how symbol mode stores typed characters. It also covers
 * the colour button and the icons chosen by the language setting. MessageBoxRecorder records
 * message boxes and answers them from a queue. Colour requests go to a responder set per test.
 */
#include "MessageBoxRecorder.h"
#include "ModalDriver.h"
#include "TestMain.h"

#include "common/CBtSettings.h"
#include "common/MXVColorDialog.h"
#include "common/SettingsKeys.h"
#include "media/MXVTextEditor.h"
#include "resources/RvzResources.h"

#include <QComboBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTextDocument>

namespace {

QTextCharFormat wholeFormat(QTextDocument* document)
{
    // The selection ends at the document's end, and charFormat then gives the format of the
    // character before that position, the last one.
    QTextCursor cursor(document);
    cursor.select(QTextCursor::Document);
    return cursor.charFormat();
}

// The set-up the photo editor uses for a new text.
void setUpNewText(MXVTextEditor& editor, double scale)
{
    // The size is set after the scale factor, as in okDecides, where size 16 at scale 2 ends as 32
    // point.
    editor.setBold(false);
    editor.setItalic(false);
    editor.setUnderline(false);
    editor.setScaleFactor(scale);
    editor.setFontSize(16);
    editor.setFontFamily(QStringLiteral("Arial"));
}

} // namespace

// Lets QColor* be held in a QVariant; registering it when the run starts lets QSignalSpy record
// signal arguments of that type.
Q_DECLARE_METATYPE(QColor*)

class TextEditorTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        RvzResources::init();
        qRegisterMetaType<QColor*>();
    }
    // The responder set in colourButton captures that test's locals, so it is removed after every
    // test, before they go out of scope.
    void cleanup() { MXVColorDialog::setResponder({}); }

    void titlesByMode_data();
    void titlesByMode();
    void constructionAppliesColourQuietly();
    void okDecides_data();
    void okDecides();
    void boldItemSetUpCountsAsChange();
    void cancelAsksOnlyAfterChanges();
    void closeButtonNeverAsks();
    void fontSizeZeroClearsSelectionOnly();
    void sizeBoxIgnoresNonPositive_data();
    void sizeBoxIgnoresNonPositive();
    void unlistedFamilyStillApplies();
    void symbolModeOffersSymbolFontsOnly();
    void symbolModeStoresMappedCharacters();
    void colourButton();
    void spanishIcons();
};

void TextEditorTest::titlesByMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("title");
    QTest::newRow("new text") << 1 << QStringLiteral("Text eingeben");
    QTest::newRow("edit text") << 2 << QStringLiteral("Text bearbeiten");
    QTest::newRow("new symbol") << 3 << QStringLiteral("Symbol erstellen");
    // Any mode other than 1 and 3 gets the edit title, as 7 shows.
    QTest::newRow("other") << 7 << QStringLiteral("Text bearbeiten");
}

void TextEditorTest::titlesByMode()
{
    QFETCH(int, mode);
    QFETCH(QString, title);
    MXVTextEditor editor(Qt::black, mode);
    QCOMPARE(editor.windowTitle(), title);
    QCOMPARE(editor.objectName(), QStringLiteral("MXVPlainTextEditorClass"));
    QVERIFY(!(editor.windowFlags() & Qt::WindowContextHelpButtonHint));
}

void TextEditorTest::constructionAppliesColourQuietly()
{
    MXVTextEditor editor(Qt::red, 1);
    // The constructor's colour goes into the text box's palette without marking the editor
    // modified.
    QVERIFY(!editor.isModified());
    auto* text = editor.findChild<QPlainTextEdit*>(QStringLiteral("textEdit"));
    QCOMPARE(text->palette().color(QPalette::Text), QColor(Qt::red));
    auto* size = editor.findChild<QComboBox*>(QStringLiteral("comboBoxSize"));
    // The size box starts on the application font's point size.
    QCOMPARE(size->currentText(), QString::number(QApplication::font().pointSize()));
    QVERIFY(size->count() > 5);
}

void TextEditorTest::okDecides_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("toggleItalic");
    QTest::addColumn<int>("size");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("result");
    QTest::addColumn<double>("finalSize");

    // result is the dialog's return value, 0 for Rejected and 1 for Accepted. Blanks alone are
    // rejected even after a format change, and unchanged existing text is rejected unless a tool
    // button was used. finalSize is size times scale, with sizes below 3 raised to 3: 16 at 2.0
    // gives 32, and 2 at 2.0 gives 3 × 2 = 6.
    QTest::newRow("blanks after a format change") << QString() << "   " << true << 16 << 1.0 << 0 << 16.0;
    QTest::newRow("unchanged text, no tool") << "Hallo" << QString() << false << 16 << 1.0 << 0 << 16.0;
    QTest::newRow("only a format change") << "Hallo" << QString() << true << 16 << 1.0 << 1 << 16.0;
    QTest::newRow("size 16 scale 2") << QString() << "Hallo" << false << 16 << 2.0 << 1 << 32.0;
    QTest::newRow("size 2 raised to 3") << QString() << "Hallo" << false << 2 << 2.0 << 1 << 6.0;
}

void TextEditorTest::okDecides()
{
    QFETCH(QString, initial);
    QFETCH(QString, typed);
    QFETCH(bool, toggleItalic);
    QFETCH(int, size);
    QFETCH(double, scale);
    QFETCH(int, result);
    QFETCH(double, finalSize);

    // Mode 1 when there is no initial text, otherwise mode 2 with the text set first.
    MXVTextEditor editor(Qt::black, initial.isEmpty() ? 1 : 2);
    if (!initial.isEmpty())
        editor.setText(initial);
    setUpNewText(editor, scale);
    editor.setFontSize(size);
    // Everything so far is set-up and must not count as a change of the user's.
    QVERIFY(!editor.isModified());
    QSignalSpy documents(&editor, &MXVTextEditor::textDocumentChanged);

    // The lambda drives the editor while it runs modally; answer is what that run returned.
    const int answer = ModalDriver::exec(editor, [&] {
        auto* text = editor.findChild<QPlainTextEdit*>(QStringLiteral("textEdit"));
        if (!typed.isEmpty())
            QTest::keyClicks(text, typed);
        if (toggleItalic)
            editor.findChild<QPushButton*>(QStringLiteral("pushButtonTextItalic"))->click();
        ModalDriver::click(editor, "pushButtonOk");
    });
    QCOMPARE(answer, result);
    const QTextCharFormat format = wholeFormat(editor.document());
    QCOMPARE(format.fontPointSize(), finalSize);
    QCOMPARE(format.foreground().color(), QColor(Qt::black));
    // The document is passed on by signal in every row, rejected ones included.
    QVERIFY(!documents.isEmpty());
}

void TextEditorTest::boldItemSetUpCountsAsChange()
{
    MessageBoxRecorder boxes;
    MXVTextEditor editor(Qt::blue, 2);
    editor.setText(QStringLiteral("Hallo"));
    // Bold set on an editor that already holds text counts as a change, unlike the other set-up
    // calls; weight 75 is QFont::Bold.
    editor.setBold(true);
    editor.setColor(Qt::blue);
    editor.setFontFamily(QStringLiteral("Arial"));
    editor.setScaleFactor(1.0);
    editor.setFontSize(16);
    QVERIFY(editor.isModified());
    QVERIFY(editor.findChild<QPushButton*>(QStringLiteral("pushButtonTextBold"))->isChecked());
    QCOMPARE(wholeFormat(editor.document()).fontWeight(), 75);

    // Cancel asks; No keeps text and format.
    boxes.enqueue(QMessageBox::No);
    editor.show();
    editor.on_pushButtonCancel_clicked();
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().title, QStringLiteral("Änderungen verwerfen"));
    QCOMPARE(boxes.last().text, QStringLiteral("Möchten Sie die Änderungen tatsächlich verwerfen?"));
    QVERIFY(editor.isVisible());
    QCOMPARE(editor.document()->toPlainText(), QStringLiteral("Hallo"));
    QCOMPARE(wholeFormat(editor.document()).fontWeight(), 75);

    // After the refused discard, Ok still accepts.
    editor.on_pushButtonOk_clicked();
    QCOMPARE(editor.result(), int(QDialog::Accepted));
}

void TextEditorTest::cancelAsksOnlyAfterChanges()
{
    MessageBoxRecorder boxes;
    {
        MXVTextEditor editor(Qt::black, 2);
        editor.setText(QStringLiteral("Hallo"));
        editor.show();
        // With nothing changed, Cancel closes at once without a box. In the second block, Yes
        // confirms the discard, which rejects and hides the editor.
        editor.on_pushButtonCancel_clicked();
        QVERIFY(boxes.isEmpty());
        QCOMPARE(editor.result(), int(QDialog::Rejected));
        QVERIFY(!editor.isVisible());
    }
    {
        MXVTextEditor editor(Qt::black, 1);
        editor.show();
        QTest::keyClicks(editor.findChild<QPlainTextEdit*>(QStringLiteral("textEdit")), QStringLiteral("x"));
        boxes.enqueue(QMessageBox::Yes);
        editor.on_pushButtonCancel_clicked();
        QCOMPARE(boxes.count(), 1);
        QVERIFY(!editor.isVisible());
        QCOMPARE(editor.result(), int(QDialog::Rejected));
    }
}

void TextEditorTest::closeButtonNeverAsks()
{
    MessageBoxRecorder boxes;
    MXVTextEditor editor(Qt::black, 1);
    editor.show();
    QTest::keyClicks(editor.findChild<QPlainTextEdit*>(QStringLiteral("textEdit")), QStringLiteral("Hallo"));
    // Even after typing and bold, and with Accepted set by hand, closing the window shows no box
    // and leaves Rejected as the result.
    editor.slotTextBold(true);
    editor.setResult(QDialog::Accepted);
    QVERIFY(editor.close());
    QVERIFY(boxes.isEmpty());
    QCOMPARE(editor.result(), int(QDialog::Rejected));
}

void TextEditorTest::fontSizeZeroClearsSelectionOnly()
{
    MXVTextEditor editor(Qt::black, 1);
    setUpNewText(editor, 1.0);
    QTest::keyClicks(editor.findChild<QPlainTextEdit*>(QStringLiteral("textEdit")), QStringLiteral("Hallo"));
    auto* size = editor.findChild<QComboBox*>(QStringLiteral("comboBoxSize"));
    QCOMPARE(size->currentText(), QStringLiteral("16"));
    // 0 only clears the size box's current entry; the document keeps 16 point and the editor stays
    // unmodified.
    editor.setFontSize(0);
    QCOMPARE(size->currentIndex(), -1);
    QCOMPARE(wholeFormat(editor.document()).fontPointSize(), 16.0);
    QVERIFY(!editor.isModified());
}

void TextEditorTest::sizeBoxIgnoresNonPositive_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::newRow("zero") << "0";
    QTest::newRow("negative") << "-4";
    QTest::newRow("not a number") << "abc";
}

void TextEditorTest::sizeBoxIgnoresNonPositive()
{
    QFETCH(QString, chosen);
    MXVTextEditor editor(Qt::black, 1);
    setUpNewText(editor, 1.0);
    editor.show();
    QTest::keyClicks(editor.findChild<QPlainTextEdit*>(QStringLiteral("textEdit")), QStringLiteral("Hallo"));
    QSignalSpy sizes(&editor, &MXVTextEditor::fontSizeChanged);
    QSignalSpy documents(&editor, &MXVTextEditor::textDocumentChanged);

    // Typed into the size box and confirmed, as a user chooses it; Return
    // there presses no tool button either.
    auto* size = editor.findChild<QComboBox*>(QStringLiteral("comboBoxSize"));
    size->lineEdit()->selectAll();
    QTest::keyClicks(size->lineEdit(), chosen);
    QTest::keyClick(size->lineEdit(), Qt::Key_Return);
    // The signal is also sent directly, so the check covers the editor's handling of that text and
    // not only what the box does on Return.
    emit size->textActivated(chosen);

    // For each of 0, -4 and a non-number, nothing is emitted and the document keeps its 16 point.
    QVERIFY(sizes.isEmpty());
    QVERIFY(documents.isEmpty());
    QVERIFY(!editor.isModified());
    QCOMPARE(wholeFormat(editor.document()).fontPointSize(), 16.0);

    // A positive size does change it.
    emit size->textActivated(QStringLiteral("24"));
    QCOMPARE(sizes.count(), 1);
    QCOMPARE(sizes.first().first().toInt(), 24);
    QCOMPARE(wholeFormat(editor.document()).fontPointSize(), 24.0);
    QVERIFY(editor.isModified());
}

void TextEditorTest::unlistedFamilyStillApplies()
{
    MXVTextEditor editor(Qt::black, 1);
    editor.setText(QStringLiteral("Hallo"));
    // A family not in the box leaves it with no current entry, yet the document takes the family;
    // as a set-up call it does not mark the editor modified.
    editor.setFontFamily(QStringLiteral("No Such Family Here"));
    auto* fonts = editor.findChild<QComboBox*>(QStringLiteral("comboBoxFont"));
    QCOMPARE(fonts->currentIndex(), -1);
    QCOMPARE(wholeFormat(editor.document()).fontFamily(), QStringLiteral("No Such Family Here"));
    QVERIFY(!editor.isModified());
}

void TextEditorTest::symbolModeOffersSymbolFontsOnly()
{
    MXVTextEditor editor(Qt::black, 3);
    auto* fonts = editor.findChild<QComboBox*>(QStringLiteral("comboBoxFont"));
    QStringList offered;
    for (int i = 0; i < fonts->count(); ++i)
        offered << fonts->itemText(i);
    QVERIFY(offered.contains(QStringLiteral("Wingdings")));
    QVERIFY(offered.contains(QStringLiteral("Webdings")));
    // Names that merely contain Wingdings or Webdings also pass, so several faces of those
    // families may be offered.
    for (const QString& family : offered)
        QVERIFY2(family.contains(QLatin1String("Wingdings")) || family.contains(QLatin1String("Webdings")),
                 qPrintable(family));
    editor.setFontFamily(QStringLiteral("Wingdings"));
    QCOMPARE(fonts->currentText(), QStringLiteral("Wingdings"));

    // Choosing a family from the box is a change of the user's.
    QSignalSpy families(&editor, &MXVTextEditor::fontFamilyChanged);
    emit fonts->textActivated(QStringLiteral("Webdings"));
    QCOMPARE(families.count(), 1);
    QVERIFY(editor.isModified());
}

void TextEditorTest::symbolModeStoresMappedCharacters()
{
    MXVTextEditor editor(Qt::black, 3);
    editor.setBold(false);
    editor.setFontSize(36);
    editor.setFontFamily(QStringLiteral("Wingdings"));
    editor.show();
    QSignalSpy documents(&editor, &MXVTextEditor::textDocumentChanged);
    QTest::keyClicks(editor.findChild<QPlainTextEdit*>(QStringLiteral("textEdit")), QStringLiteral("JLa"));
    // J and L are faces in that font; a letter without a symbol stays.
    QCOMPARE(editor.document()->toPlainText(), QString::fromUtf8("☺☹a"));
    QCOMPARE(wholeFormat(editor.document()).fontFamily(), QStringLiteral("Wingdings"));
    QVERIFY(!documents.isEmpty());
    // The document sent with the last signal already holds the mapped characters, not the typed
    // letters.
    QCOMPARE(documents.last().first().value<QTextDocument*>()->toPlainText(), QString::fromUtf8("☺☹a"));
}

void TextEditorTest::colourButton()
{
    QList<MXVColorDialog::Request> asked;
    QColor answer;
    // Every request is recorded and answered with whatever answer holds at that moment; at first
    // that is a default-constructed, invalid QColor.
    MXVColorDialog::setResponder([&](const MXVColorDialog::Request& request) {
        asked << request;
        return answer;
    });
    MXVTextEditor editor(Qt::black, 1);
    editor.setText(QStringLiteral("Hallo"));
    QSignalSpy colours(&editor, &MXVTextEditor::colorChanged);
    auto* button = editor.findChild<QPushButton*>(QStringLiteral("pushButtonTextColor"));

    // The invalid answer counts as cancelled: no signal, no change.
    button->click(); // cancelled
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().title, QStringLiteral("Textfarbe wählen"));
    QCOMPARE(asked.first().initial, QColor(Qt::black));
    QVERIFY(colours.isEmpty());
    QVERIFY(!editor.isModified());

    answer = QColor(Qt::darkGreen);
    button->click();
    QCOMPARE(colours.count(), 1);
    QVERIFY(editor.isModified());
    QCOMPARE(editor.color(), QColor(Qt::darkGreen));
    QCOMPARE(wholeFormat(editor.document()).foreground().color(), QColor(Qt::darkGreen));
    // The button's icon is painted in the chosen colour; its centre pixel is checked.
    QCOMPARE(button->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::darkGreen));

    editor.on_pushButtonOk_clicked();
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    QCOMPARE(wholeFormat(editor.document()).foreground().color(), QColor(Qt::darkGreen));
}

void TextEditorTest::spanishIcons()
{
    const auto iconImage = [](const QString& file) { return QIcon(file).pixmap(16, 16).toImage(); };
    const QString base = QStringLiteral(":/MXVMainWindow/Resources/icon-texteditor-fett");
    // The two images must differ, or the comparisons below could not tell the icons apart.
    QVERIFY(iconImage(base + ".png") != iconImage(base + ".spanisch.png"));

    // The language value is written before each editor is made; the test expects 111 to give the
    // .spanisch image and 42 the plain one.
    QVERIFY(CBtSettings::writeValue(QLatin1String(SettingsKeys::Language), 111));
    {
        MXVTextEditor editor(Qt::black, 1);
        auto* bold = editor.findChild<QPushButton*>(QStringLiteral("pushButtonTextBold"));
        QCOMPARE(bold->icon().pixmap(16, 16).toImage(), iconImage(base + ".spanisch.png"));
    }
    QVERIFY(CBtSettings::writeValue(QLatin1String(SettingsKeys::Language), 42));
    {
        MXVTextEditor editor(Qt::black, 1);
        auto* bold = editor.findChild<QPushButton*>(QStringLiteral("pushButtonTextBold"));
        QCOMPARE(bold->icon().pixmap(16, 16).toImage(), iconImage(base + ".png"));
    }
}

RVZ_TEST_MAIN(TextEditorTest)
#include "tst_texteditor.moc"
