/*
 * Qt Test cases for MXVRichTextEditDialog opened on the progress cell of one report in a fresh
 * diary. They check that font sizes are shown enlarged and scaled back when stored, that an
 * unchanged text is written back exactly, that plain text is stored as HTML, that cancel leaves
 * the cell, its dirty state and g_changedByUser untouched, the title for each kind, and a size of
 * three quarters of the main window or of the screen. Because g_changedByUser is a process-wide
 * flag, init clears it before each case.
 */
#include "DiaryFixture.h"
#include "FakeMainWindow.h"
#include "TestMain.h"

#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "entry/MXVRichTextEdit.h"
#include "entry/MXVRichTextEditDialog.h"
#include "entry/MXVSpellCheckerCompleterTextEdit.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QScreen>

// One report in a fresh diary whose progress text a test sets before the
// enlarged dialog opens on it. Opening stores plain report texts as HTML, so a
// plain text reaches the dialog only as a pending value of the model.
struct ReportText
{
    DiaryFixture diary;
    MXVAllEntryTableModel* model = nullptr;
    QModelIndex index;

    explicit ReportText(const QString& progress)
    {
        // Only text that Qt takes for rich text can go straight into the inserted row.
        const bool rich = Qt::mightBeRichText(progress);
        diary.insert("entry", {{"id", 1},
                               {"number", "001"},
                               {"inspection_date", "2026-04-01"},
                               {"progress", rich ? progress : QString("")}});
        diary.document()->createModels();
        model = diary.document()->modelEntryAll();
        // rowById(1) finds the row inserted above with id 1.
        index = model->index(model->rowById(1), model->fieldIndex("progress"));
        // Writing after createModels leaves the plain text as a pending change of the cell.
        if (!rich)
            model->setData(index, progress);
    }

    // Reads through the model, so a value written by the dialog shows here before anything is
    // saved.
    QString stored() const { return model->data(index, Qt::EditRole).toString(); }
};

// HTML as the report editor's own field writes it, with parts at the given sizes.
QString fieldHtml(const QList<double>& pointSizes)
{
    // Built with the same widget class the dialog edits in, so the font-size styles match what the
    // dialog itself writes.
    MXVSpellCheckerCompleterTextEdit field;
    QTextCursor cursor(field.document());
    for (double size : pointSizes) {
        QTextCharFormat format;
        format.setFontPointSize(size);
        // Each part gets its own format, so the HTML holds one font-size style for each size
        // given.
        cursor.insertText(QStringLiteral("Text in %1 Punkt. ").arg(size), format);
    }
    return field.toHtml();
}

class TestRichTextEditDialog : public QObject
{
    Q_OBJECT

private slots:
    void init() { g_changedByUser = false; }

    void unchangedTextComesBackAsItWas()
    {
        const QString html = fieldHtml({8.25, 10});
        QVERIFY(html.contains("font-size:8.25pt;"));
        QVERIFY(html.contains("font-size:10pt;"));
        ReportText report(html);
        MXVRichTextEditDialog dialog(report.model, "progress", report.index, 0, nullptr);
        const QString shown = dialog.richTextEdit()->editor()->toHtml();
        // Shown sizes: 8.25 becomes 14.25 and 10 becomes 14, and no original 8.25 style is left in
        // the display.
        QVERIFY(shown.contains("font-size:14.25pt;"));
        QVERIFY(shown.contains("font-size:14pt;"));
        QVERIFY(!shown.contains("font-size:8.25pt;"));

        // The slot is called directly in place of the OK button; the dialog must still finish as
        // accepted.
        dialog.slotAccepted();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(report.stored(), html);
        // Accepting marks the diary as changed by the user even though the stored HTML is
        // identical.
        QVERIFY(g_changedByUser);
    }

    void largeSizeIsStoredAsNormalSize()
    {
        ReportText report(fieldHtml({14}));
        MXVRichTextEditDialog dialog(report.model, "progress", report.index, 0, nullptr);
        dialog.slotAccepted();
        // A shown size of 14 goes back to 10 on storing.
        QVERIFY(report.stored().contains("font-size:10pt;"));
        QVERIFY(!report.stored().contains("font-size:14pt;"));
    }

    void plainTextIsStoredAsHtml()
    {
        ReportText report("Nur einfacher Text");
        MXVRichTextEditDialog dialog(report.model, "progress", report.index, 0, nullptr);
        MXVSpellCheckerCompleterTextEdit* field = dialog.richTextEdit()->editor();
        QCOMPARE(field->toPlainText(), QString("Nur einfacher Text"));
        QTextCursor cursor(field->document());
        cursor.setPosition(1);
        // Position 1 reads the first character; plain text is shown at the same 14.25 as stored
        // 8.25 text.
        QCOMPARE(cursor.charFormat().fontPointSize(), 14.25);

        dialog.slotAccepted();
        QVERIFY(Qt::mightBeRichText(report.stored()));
        // The stored HTML holds the text at 8.25, the size that 14.25 maps back to.
        QVERIFY(report.stored().contains("font-size:8.25pt;\">Nur einfacher Text"));
    }

    void cancelWritesNothing()
    {
        const QString html = fieldHtml({10});
        ReportText report(html);
        MXVRichTextEditDialog dialog(report.model, "progress", report.index, 0, nullptr);
        dialog.richTextEdit()->editor()->setPlainText("verworfen");
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(report.stored(), html);
        // The edit made before cancelling must leave no pending change and must not raise the
        // user-change flag.
        QVERIFY(!report.model->isDirty(report.index));
        QVERIFY(!g_changedByUser);
    }

    void editedTextIsWrittenIntoTheCell()
    {
        ReportText report(fieldHtml({10}));
        MXVRichTextEditDialog dialog(report.model, "progress", report.index, 0, nullptr);
        dialog.richTextEdit()->editor()->setPlainText("Neuer Stand");
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        QVERIFY(report.model->isDirty(report.index));
        QVERIFY(report.stored().contains("Neuer Stand"));
    }

    void titleFollowsKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::newRow("0") << 0 << "Leistungsstand";
        QTest::newRow("1") << 1 << "Besondere Vorkommnisse";
        QTest::newRow("2") << 2 << "Eingriffe in Tragwerke";
        QTest::newRow("3") << 3 << "Prüfungen / Messungen";
        QTest::newRow("4") << 4 << "Sonstige Notizen";
        // A kind outside 0 to 4 gives an empty title.
        QTest::newRow("other") << 7 << "";
    }

    void titleFollowsKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, title);
        ReportText report{QString()};
        MXVRichTextEditDialog dialog(report.model, "progress", report.index, kind, nullptr);
        QCOMPARE(dialog.windowTitle(), title);
    }

    void sizeFollowsMainWindow()
    {
        ReportText report{QString()};
        {
            FakeMainWindow window;
            window.window.resize(1000, 800);
            MXVRichTextEditDialog dialog(report.model, "progress", report.index, 0, window.widget());
            // 1000 by 800 times 0.75 gives 750 by 600.
            QCOMPARE(dialog.size(), QSize(750, 600));
        }
        // Destroying the fake main window must clear the global pointer, so the next dialog falls
        // back to the screen.
        QVERIFY(!g_mainWindowWidget);
        MXVRichTextEditDialog dialog(report.model, "progress", report.index, 0, nullptr);
        const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
        // The fraction is truncated by int, for example an available area of 1366 by 705 gives
        // 1024 by 528.
        QCOMPARE(dialog.size(), QSize(int(screen.width() * 0.75), int(screen.height() * 0.75)));
    }
};

RVZ_TEST_MAIN(TestRichTextEditDialog)
#include "tst_richtexteditdialog.moc"
