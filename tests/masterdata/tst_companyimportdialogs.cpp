/*
 * Drives the company import dialogs through Qt Test, each against a fresh fixture diary. The tests
 * cover the address-file step (separator, codec, first row and preview), the field assignment
 * step, the per-record target step, the import from another diary database and the source choice.
 * init() gives every test a diary holding one trade "Rohbau" with id 1 and a company id counter of
 * 1, so the counts below are measured against that single row. Recorders capture message boxes and
 * file dialogs instead of showing them. ModalDriver answers nested modal dialogs through handlers
 * registered before the click that opens them. All files are written into one temporary directory
 * shared by the whole run.
 */
#include "DiaryFixture.h"
#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "ModalDriver.h"
#include "ProgramFont.h"
#include "ProgressQuestion.h"
#include "TestMain.h"
#include "WindowFit.h"

#include "common/ProgressBox.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"
#include "masterdata/CompanyImport.h"
#include "masterdata/MXVCompanyImportDialog.h"
#include "masterdata/MXVCompanyImportSelectDialog.h"
#include "masterdata/MXVCompanyImportSelectRecordsDialog.h"
#include "masterdata/MXVCompanyImportZezDialog.h"
#include "masterdata/MXVImportSelectDialog.h"

#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

#include <memory>

using Records = QList<QStringList>;

// Keeps the temporary directory for the whole run and the diary fixture that init() rebuilds and
// cleanup() destroys around each test slot.
class TestCompanyImportDialogs : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Recreated by init() for every slot, so no import from one test leaks into the next one's
    // counts.
    std::unique_ptr<DiaryFixture> diary;

    // Writes the bytes under that name in the temporary directory, replacing any earlier content,
    // and returns the full path. The QFile closes when it goes out of scope, so the data is on
    // disk before a dialog opens the path.
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        return path;
    }

    // Finds a descendant by object name. When none exists it logs the name and returns nullptr, so
    // a later crash on the pointer can be traced to the missing widget.
    template <class T> static T* child(QWidget& parent, const char* name)
    {
        T* found = parent.findChild<T*>(QLatin1String(name));
        if (!found)
            qWarning() << "no child" << name;
        return found;
    }

    // Collects the display texts of one model row from fromColumn to the last column. Passing 1
    // skips a leading check box or target column.
    static QStringList tableRow(QAbstractItemView* table, int row, int fromColumn = 0)
    {
        QStringList texts;
        const QAbstractItemModel* model = table->model();
        for (int column = fromColumn; column < model->columnCount(); ++column)
            texts << model->index(row, column).data().toString();
        return texts;
    }

    // Returns the horizontal header texts of every model column, in column order.
    static QStringList headers(QAbstractItemView* table)
    {
        QStringList texts;
        for (int column = 0; column < table->model()->columnCount(); ++column)
            texts << table->model()->headerData(column, Qt::Horizontal).toString();
        return texts;
    }

    // Reads the check state of column 0, where the import tables keep their tick boxes.
    static bool isTicked(QTableView* table, int row)
    {
        return table->model()->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    }

    // Clicks the check box of a row, as a person does.
    static void tick(QTableView* table, int row)
    {
        const QModelIndex cell = table->model()->index(row, 0);
        // Scrolling first makes visualRect return the cell's real place in the viewport. For a row
        // out of view the click would land elsewhere.
        table->scrollTo(cell);
        // Fills a style option the way the view paints the cell, so the style reports where it
        // draws the check indicator inside that rect.
        QStyleOptionViewItem option;
        option.initFrom(table->viewport());
        option.rect = table->visualRect(cell);
        option.features = QStyleOptionViewItem::HasCheckIndicator;
        const QRect box =
            table->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, table->viewport());
        // Clicks the indicator's centre on the viewport, so the toggle passes through the view's
        // own mouse handling rather than a direct setData.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    }

    // Counts company rows of one category that also meet the extra SQL condition; the default "1"
    // adds no restriction. For example, count(2, "id > 1") counts trades other than the fixture's
    // Rohbau row.
    int count(int category, const QString& where = QStringLiteral("1")) const
    {
        return diary->count(QStringLiteral("company"),
                            QStringLiteral("category = %1 AND %2").arg(category).arg(where));
    }

    // Adds a SQLite trigger that aborts any insert of a category 2 row with the message "refused".
    // An import then fails partway, and the tests can check that rows written before the failure
    // were not kept either.
    void refuseTrades()
    {
        QSqlQuery query(diary->db());
        QVERIFY(
            query.exec(QStringLiteral("CREATE TRIGGER refuse_trades BEFORE INSERT ON company "
                                      "WHEN NEW.category = 2 BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    }

    // Expects exactly one critical box carrying the trigger's message. The table must be back to
    // persons + trades rows, both document models clean with those row counts, and the user-change
    // flag still false. Every caller passes 0 and 1, the fixture's state.
    void verifyFailure(const MessageBoxRecorder& boxes, int persons, int trades)
    {
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MXVMessageBox::Critical);
        QVERIFY(boxes.last().text.contains(QStringLiteral("refused")));
        QCOMPARE(diary->count(QStringLiteral("company")), persons + trades);
        QVERIFY(!diary->document()->modelCompany1()->isDirty());
        QVERIFY(!diary->document()->modelCompany2()->isDirty());
        QCOMPARE(diary->document()->modelCompany1()->rowCount(), persons);
        QCOMPARE(diary->document()->modelCompany2()->rowCount(), trades);
        QVERIFY(!g_changedByUser);
    }

    // Another diary with two persons and one trade.
    QString otherDiary()
    {
        // The file is built once per run; later calls in the same run return the existing path,
        // since the directory lives as long as the test object.
        const QString path = dir.filePath(QStringLiteral("other.bb2"));
        if (QFile::exists(path))
            return path;
        {
            // A named connection keeps this file apart from the default connection.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            db.setDatabaseName(path);
            db.open();
            QSqlQuery query(db);
            query.exec(DiaryFixture::plainCompanyTableSql());
            // Eva and Paul are persons at pos 0 and 1. The trade Volt has a NULL first name, and
            // the import tests expect it to arrive as an empty string.
            query.exec(
                QStringLiteral("INSERT INTO company (id, category, type, firstname, lastname, company, pos) "
                               "VALUES (1, 1, 'Bauherr', 'Eva', 'Ernst', 'Privat', 0), "
                               "(2, 1, 'Architekt', 'Paul', 'Plan', 'Plan AG', 1), "
                               "(3, 2, 'Elektro', NULL, 'Volt', 'Volt GmbH', 0)"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        return path;
    }

private slots:
    // Every file helper writes into this directory, so the run stops here if it could not be
    // created.
    void initTestCase() { QVERIFY(dir.isValid()); }

    // Each slot starts from the same diary: one trade, an id counter of 1 and cleared change
    // flags.
    void init()
    {
        diary = std::make_unique<DiaryFixture>();
        QVERIFY(diary->isValid());
        // The single existing trade, "Rohbau", at id 1 and pos 0. Imported trades are expected to
        // follow it at pos 1, 2 and onward.
        QVERIFY(
            diary->insert(QStringLiteral("company"), {{QStringLiteral("id"), 1},
                                                      {QStringLiteral("category"), 2},
                                                      {QStringLiteral("company"), QStringLiteral("Rohbau")},
                                                      {QStringLiteral("pos"), 0}}));
        // The company id counter starts at 1, so imported rows get ids above 1; the tests filter
        // them with "id > 1".
        QVERIFY(diary->insert(
            QStringLiteral("id_generator"),
            {{QStringLiteral("id_table"), QStringLiteral("company")}, {QStringLiteral("id_counter"), 1}}));
        // The models are created after the inserts so that they load Rohbau; company2 then has one
        // row, as verifyFailure expects.
        diary->document()->createModels();
        // Clearing both flags lets the tests tell whether an import, or a failed one, set them
        // again.
        diary->document()->setMasterDataChanged(false);
        g_changedByUser = false;
    }
    // Dropping the fixture between slots closes its database before init() builds the next one.
    void cleanup() { diary.reset(); }

    // --- the file step ----------------------------------------------------------------------

    void fileStepSeparatorsAndCodecs()
    {
        // Any message box during construction would mean the file was refused; the test expects
        // none.
        MessageBoxRecorder boxes;
        // The data mixes non-ASCII bytes, CRLF line ends and a quoted field holding a semicolon.
        // Each separator therefore splits it differently.
        const QString path =
            file(QStringLiteral("addresses.csv"), QByteArray("M\xfcller;\x80,x\r\nB;c\r\n\"q;r\";s"));
        // The constructor reads and splits the file at once, so records() is filled before the
        // dialog is shown.
        MXVCompanyImportDialog dialog(diary->document(), path, nullptr);
        QVERIFY(boxes.isEmpty());
        // A comma is the separator when the dialog opens.
        QCOMPARE(dialog.separator(), QChar(','));
        auto* codec = child<QComboBox>(dialog, "cbxCodec");
        QCOMPARE(codec->count(), 2);
        QCOMPARE(codec->currentText(), QStringLiteral("Windows"));
        // Under a comma, the quoted line "q;r";s loses its quotes and stays one field, q;r;s.
        // "B;c" also stays whole, so the records have uneven lengths.
        QCOMPARE(dialog.records().toList(),
                 Records({{QString::fromUtf8("Müller;€"), "x"}, {"B;c"}, {"q;r;s"}}));
        auto* preview = child<QTableView>(dialog, "tableWidgetPreview");
        // The preview has three rows and two columns, the width of the longest record.
        QCOMPARE(preview->model()->rowCount(), 3);
        QCOMPARE(preview->model()->columnCount(), 2);
        // Preview cells must not be editable; the file content is only shown.
        QVERIFY(!(preview->model()->flags(preview->model()->index(0, 0)) & Qt::ItemIsEditable));
        QCOMPARE(preview->horizontalHeader()->sectionResizeMode(0), QHeaderView::ResizeToContents);

        child<QRadioButton>(dialog, "rbSemicolon")->click();
        // Under a semicolon, the quoted "q;r" stays one field and s becomes the second. The
        // comma-separated €,x is now a single field.
        QCOMPARE(
            dialog.records().toList(),
            Records({{QString::fromUtf8("Müller"), QString::fromUtf8("€,x")}, {"B", "c"}, {"q;r", "s"}}));
        QCOMPARE(preview->model()->columnCount(), 2);
        QCOMPARE(tableRow(preview, 0), QStringList({QString::fromUtf8("Müller"), QString::fromUtf8("€,x")}));
        auto* spin = child<QSpinBox>(dialog, "spinBoxFirstRow");
        // The first-row spin box ranges up to the record count, here 3.
        QCOMPARE(spin->maximum(), 3);

        // "Andere:" with an empty field keeps the separator; typing one re-splits at once.
        auto* other = child<QLineEdit>(dialog, "leSeparator");
        // The free separator field is disabled until "Andere" is chosen.
        QVERIFY(!other->isEnabled());
        child<QRadioButton>(dialog, "rbOther")->click();
        QVERIFY(other->isEnabled());
        // Choosing "Andere" with the field empty keeps the previous separator, a semicolon.
        QCOMPARE(dialog.separator(), QChar(';'));
        // Typing x re-splits at once: "Müller;€,x" becomes "Müller;€," and an empty last field.
        QTest::keyClicks(other, QStringLiteral("x"));
        QCOMPARE(dialog.separator(), QChar('x'));
        QCOMPARE(dialog.records().record(0), QStringList({QString::fromUtf8("Müller;€,"), ""}));
        // The tab option takes over and disables the free field again.
        child<QRadioButton>(dialog, "rbTabStop")->click();
        QCOMPARE(dialog.separator(), QChar('\t'));
        QVERIFY(!other->isEnabled());
        child<QRadioButton>(dialog, "rbSemicolon")->click();

        // "Apple" reads UTF-8, "Windows" ISO 8859-1: the euro byte is U+0080 then.
        codec->setCurrentIndex(1);
        // Index 1 of the codec box selects UTF-8.
        QCOMPARE(dialog.codecName(), QByteArray("UTF-8"));
        codec->setCurrentIndex(0);
        QCOMPARE(dialog.codecName(), QByteArray("LATIN-1"));
        // After switching back to index 0, the second field under a semicolon starts with U+0080
        // followed by ",x".
        QCOMPARE(dialog.records().field(0, 1), QString(QChar(0x80)) + QStringLiteral(",x"));
        QVERIFY(boxes.isEmpty());

        // The spin box counts from 1 and firstDataRow() from 0, so 2 becomes 1.
        spin->setValue(2);
        QCOMPARE(dialog.firstDataRow(), 1);
    }

    // At its opening size the data preview shows several rows of a long file.
    void previewShowsSeveralRows()
    {
        // Held for the whole test so the dialog is laid out while it is alive.
        const ProgramFont programFont;
        QByteArray text;
        // Twelve comma-separated lines, more than the preview can show at once.
        for (int i = 1; i <= 12; ++i)
            text += QStringLiteral("Firma %1,Meier,Hauptstraße %1\r\n").arg(i).toUtf8();
        MessageBoxRecorder boxes;
        int shown = 0;
        {
            MXVCompanyImportDialog dialog(diary->document(), file(QStringLiteral("long.csv"), text), nullptr);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            auto* preview = child<QTableView>(dialog, "tableWidgetPreview");
            QCOMPARE(preview->model()->rowCount(), 12);
            // A row counts as shown when its first cell's bottom edge lies within the viewport
            // height.
            for (int row = 0; row < preview->model()->rowCount(); ++row) {
                const QRect place = preview->visualRect(preview->model()->index(row, 0));
                if (place.bottom() < preview->viewport()->height())
                    ++shown;
            }
        }
        // At least five rows must be in view; the actual number is printed on failure.
        QVERIFY2(shown >= 5, qPrintable(QString::number(shown)));
        QVERIFY(boxes.isEmpty());
    }

    // "Weiter" and "Abbrechen" stay below the preview and its scroll bar, at
    // the opening size and at the smallest size the dialog takes, and no text
    // is cut.
    void buttonsClearOfThePreview_data()
    {
        // One run keeps the opening size, the other shrinks the dialog to its minimum size.
        QTest::addColumn<bool>("smallest");
        QTest::newRow("opening size") << false;
        QTest::newRow("smallest size") << true;
    }
    void buttonsClearOfThePreview()
    {
        QFETCH(bool, smallest);
        // Held for the whole test, as in previewShowsSeveralRows.
        const ProgramFont programFont;
        QByteArray text;
        for (int i = 1; i <= 12; ++i)
            text += QStringLiteral("Firma %1;Meier;Hauptstraße %1\r\n").arg(i).toUtf8();
        MessageBoxRecorder boxes;
        QStringList covered;
        QStringList cut;
        {
            MXVCompanyImportDialog dialog(diary->document(), file(QStringLiteral("buttons.csv"), text),
                                          nullptr);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            if (smallest) {
                // Resizes to the minimum size. qWait(0) lets the resize and layout events run
                // before the size is checked.
                dialog.resize(dialog.minimumSize());
                QTest::qWait(0);
                QCOMPARE(dialog.size(), dialog.minimumSize());
            }
            auto* preview = child<QTableView>(dialog, "tableWidgetPreview");
            // The preview's rect in dialog coordinates. It spans the whole widget, scroll bar
            // included.
            const QRect table(preview->mapTo(&dialog, QPoint(0, 0)), preview->size());
            for (const char* name : {"pbNext", "pbCancel"}) {
                auto* button = child<QPushButton>(dialog, name);
                // Any overlap of a button with the preview's rect records that button's name.
                if (QRect(button->mapTo(&dialog, QPoint(0, 0)), button->size()).intersects(table))
                    covered << QLatin1String(name);
            }
            // The widgets this helper returns are joined into the failure message below.
            cut = cutTextsAndButtons(&dialog);
        }
        QVERIFY2(covered.isEmpty(), qPrintable(covered.join(QStringLiteral(", "))));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
    }

    void unreadableFileOpensEmpty()
    {
        MessageBoxRecorder boxes;
        // The path was never written, so opening it fails in the constructor.
        MXVCompanyImportDialog dialog(diary->document(), dir.filePath(QStringLiteral("gone.csv")), nullptr);
        // The constructor shows exactly one warning, and the dialog still opens with no records.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Dateifehler"));
        QCOMPARE(boxes.last().text, QStringLiteral("Die Datei konnte nicht geöffnet werden."));
        QCOMPARE(boxes.last().icon, MXVMessageBox::Warning);
        QVERIFY(dialog.records().isEmpty());
        QCOMPARE(child<QTableView>(dialog, "tableWidgetPreview")->model()->rowCount(), 0);
        // "Weiter" reaches a step without rows, whose import refuses.
        bool seen = false;
        // exec runs the dialog modally and runs the lambda inside its event loop. whenModal must
        // be registered before the click that opens the next step, because that step blocks in its
        // own loop.
        const int result = ModalDriver::exec(dialog, [&] {
            ModalDriver::whenModal<MXVCompanyImportSelectDialog>([&](MXVCompanyImportSelectDialog* step) {
                seen = true;
                QCOMPARE(step->findChild<QTableWidget*>("twAssignTable")->rowCount(), 0);
                // With no rows, nothing can be assigned, so Import only shows the notice and
                // leaves the step open.
                ModalDriver::click(*step, "pbImport");
                QCOMPARE(boxes.last().text,
                         QStringLiteral("Sie haben keine Felder der Firmenliste ausgewählt!"));
                QVERIFY(step->isVisible());
                // Cancelling the step ends the whole wizard as rejected, as checked below.
                ModalDriver::click(*step, "pbCancel");
            });
            ModalDriver::click(dialog, "pbNext");
        });
        QVERIFY(seen);
        QCOMPARE(result, int(QDialog::Rejected));
    }

    // A file of as many records as the import takes: every record from the
    // first data row on reaches the diary.
    void longAddressFileImportsEveryRecord()
    {
        MessageBoxRecorder boxes;
        // A header line plus MaxCompanies - 1 data lines gives exactly MaxCompanies records.
        QByteArray text("Firma;Straße;Notiz\r\n");
        for (int i = 1; i < CompanyImport::MaxCompanies; ++i)
            text += QStringLiteral("Firma %1;Weg %1;%2\r\n").arg(i).arg(QString(200, 'n')).toUtf8();
        MXVCompanyImportDialog dialog(diary->document(), file(QStringLiteral("long-bound.csv"), text),
                                      nullptr);
        QVERIFY(boxes.isEmpty());
        auto* preview = child<QTableView>(dialog, "tableWidgetPreview");
        // The lines hold no commas, so under the opening comma separator every record is a single
        // field.
        QCOMPARE(preview->model()->columnCount(), 1);
        child<QRadioButton>(dialog, "rbSemicolon")->click();
        QVERIFY(boxes.isEmpty());
        // After the switch to semicolons there are three columns and exactly MaxCompanies rows,
        // with no refusal.
        QCOMPARE(preview->model()->rowCount(), CompanyImport::MaxCompanies);
        QCOMPARE(preview->model()->columnCount(), 3);
        const int result = ModalDriver::exec(dialog, [&] {
            // Row 2 skips the header, leaving MaxCompanies - 1 records to import.
            dialog.findChild<QSpinBox*>("spinBoxFirstRow")->setValue(2);
            ModalDriver::whenModal<MXVCompanyImportSelectDialog>([&](MXVCompanyImportSelectDialog* step) {
                // Box indexes 4 and 5 map the first two columns to Firma and Straße; the long
                // third column stays unassigned.
                step->assignmentBox(0)->setCurrentIndex(4); // Firma
                step->assignmentBox(1)->setCurrentIndex(5); // Straße
                ModalDriver::click(*step, "pbImport");
            });
            ModalDriver::click(dialog, "pbNext");
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(boxes.last().text, QStringLiteral("%1 Adressen wurden der Firmenliste hinzugefügt.")
                                        .arg(CompanyImport::MaxCompanies - 1));
        QCOMPARE(count(2, QStringLiteral("id > 1")), CompanyImport::MaxCompanies - 1);
        // Each imported name matches its pos. "Firma 1" lands at pos 1, right after Rohbau at pos
        // 0, so order and placement hold for every record.
        QCOMPARE(count(2, QStringLiteral("company = 'Firma ' || (pos) AND street = 'Weg ' || (pos)")),
                 CompanyImport::MaxCompanies - 1);
    }

    // A separator that gives a record more fields than the import takes:
    // the refusal, and no records; another separator reads the file again.
    void separatorPastTheFieldsBound()
    {
        MessageBoxRecorder boxes;
        // MaxColumns commas make MaxColumns + 1 fields under a comma, one past the bound; ";b"
        // gives a semicolon split two fields.
        const QByteArray line = QByteArray(CompanyImport::MaxColumns, ',') + ";b\n";
        MXVCompanyImportDialog dialog(diary->document(), file(QStringLiteral("commas.csv"), line), nullptr);
        QCOMPARE(dialog.records().size(), 0);
        // One "Dateifehler" box names the record and the bound, and no records are kept.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Dateifehler"));
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Datensatz 1 der Adressdatei hat mehr als 256 Felder. "
                                "Importiert werden Adressdateien mit bis zu 256 Feldern je "
                                "Datensatz."));
        // The refusal is remembered until a later reading succeeds.
        QVERIFY(dialog.wasRefused());
        // Re-reading with a semicolon succeeds without another box and clears the refusal.
        child<QRadioButton>(dialog, "rbSemicolon")->click();
        QCOMPARE(boxes.count(), 1);
        QVERIFY(!dialog.wasRefused());
        QCOMPARE(dialog.records().toList(), Records({{QString(CompanyImport::MaxColumns, ','), "b"}}));
        QCOMPARE(child<QTableView>(dialog, "tableWidgetPreview")->model()->columnCount(), 2);
        // Going back to a comma re-reads and refuses again: a second box, and the records and
        // preview are emptied.
        child<QRadioButton>(dialog, "rbComma")->click();
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(dialog.records().size(), 0);
        QCOMPARE(child<QTableView>(dialog, "tableWidgetPreview")->model()->rowCount(), 0);
    }

    // A reading refused after its progress box came up: the message about it
    // is the modal window, with no box over it, and takes its key.
    void refusalAfterTheProgressCameUp()
    {
        // A visible parent window lets the progress box be found as its child through findChild.
        QWidget window;
        window.setGeometry(260, 180, 640, 420);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QByteArray text;
        // About 200 KiB of valid lines come before the one overlong line. The refusal therefore
        // arrives while reading is already under way.
        while (text.size() < 200 * 1024)
            text += "Rohbau GmbH,Ulm\n";
        text += QByteArray(CompanyImport::MaxColumns, ',') + "\n";
        const QString path = file(QStringLiteral("late-refusal.csv"), text);

        QString warned;
        // The handler fires when a message box titled "Dateifehler" is shown. It checks that the
        // progress box has gone and that the message is the active modal widget, then answers with
        // Return.
        ModalDriver::whenShown(
            [](QWidget* shown) {
                return qobject_cast<QMessageBox*>(shown) &&
                       shown->windowTitle() == QLatin1String("Dateifehler");
            },
            [&](QWidget* message) {
                QProgressDialog* progress = window.findChild<QProgressDialog*>();
                QVERIFY(progress);
                QVERIFY2(!progress->isVisible(), "the progress box stands over the message");
                QCOMPARE(QApplication::activeModalWidget(), message);
                warned = qobject_cast<QMessageBox*>(message)->text();
                ProgressQuestion::answerByKey(message, Qt::Key_Return);
            });
        // Counts how often a progress box appears while it is alive.
        ProgressQuestion::ProgressShows shows;
        // The flag is set only around construction, because the constructor does the reading.
        ProgressBox::setDelaysPassed(true);
        MXVCompanyImportDialog dialog(diary->document(), path, &window);
        ProgressBox::setDelaysPassed(false);
        // The progress box must have appeared, or the test would not cover a refusal after it came
        // up.
        QVERIFY2(shows.count > 0, "the reading's progress box never came up");
        QVERIFY(dialog.wasRefused());
        QVERIFY2(warned.startsWith(QStringLiteral("Datensatz ")) &&
                     warned.contains(QStringLiteral("mehr als 256 Felder")),
                 qPrintable(warned));
    }

    void vanishedFileEndsWizardOnCodecChange()
    {
        MessageBoxRecorder boxes;
        const QString path = file(QStringLiteral("vanishing.csv"), "a,b\n");
        MXVCompanyImportDialog dialog(diary->document(), path, nullptr);
        QCOMPARE(dialog.records().size(), 1);
        const int result = ModalDriver::exec(dialog, [&] {
            // Removing the file and then changing the codec forces a re-read that fails. The
            // wizard then shows one "Dateifehler" box and returns Rejected.
            QFile::remove(path);
            dialog.findChild<QComboBox*>("cbxCodec")->setCurrentIndex(1);
        });
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Dateifehler"));
    }

    void startRowHandedOverZeroBased()
    {
        MessageBoxRecorder boxes;
        // Three lines, so the first-row spin box reaches 3.
        const QString path = file(QStringLiteral("three.csv"), "Firma\nA\nB\n");
        MXVCompanyImportDialog dialog(diary->document(), path, nullptr);
        QCOMPARE(child<QSpinBox>(dialog, "spinBoxFirstRow")->maximum(), 3);
        int firstRow = -1;
        const int result = ModalDriver::exec(dialog, [&] {
            // Setting 2 skips the header "Firma"; the assignment step receives 1.
            dialog.findChild<QSpinBox*>("spinBoxFirstRow")->setValue(2);
            ModalDriver::whenModal<MXVCompanyImportSelectDialog>([&](MXVCompanyImportSelectDialog* step) {
                firstRow = step->firstDataRow();
                // The file step is hidden while the assignment step is modal.
                QVERIFY(!dialog.isVisible());
                step->assignmentBox(0)->setCurrentIndex(4);
                ModalDriver::click(*step, "pbImport");
            });
            ModalDriver::click(dialog, "pbNext");
        });
        QCOMPARE(firstRow, 1);
        QCOMPARE(result, int(QDialog::Accepted));
        // Three trades: Rohbau plus A and B.
        QCOMPARE(count(2), 3);
        QCOMPARE(boxes.requests().first().text,
                 QStringLiteral("2 Adressen wurden der Firmenliste hinzugefügt."));
    }

    // --- the assignment step ------------------------------------------------------------------

    void singleListImport_data()
    {
        QTest::addColumn<bool>("persons");
        QTest::addColumn<int>("category");
        QTest::newRow("trades") << false << 2;
        QTest::newRow("persons") << true << 1;
    }
    void singleListImport()
    {
        QFETCH(bool, persons);
        QFETCH(int, category);
        MessageBoxRecorder boxes;
        // Ten two-field records. Record 3 gets fields longer than the columns take, and record 5
        // has only one field.
        Records records;
        for (int i = 0; i < 10; ++i)
            records << QStringList{QStringLiteral("Firma %1").arg(i), QStringLiteral("%1").arg(70000 + i)};
        records[3] = QStringList{QString(200, QLatin1Char('F')), QString(20, QLatin1Char('9'))};
        records[5] = QStringList{QStringLiteral("short")};
        // Two columns, first data row 1, so records 1 to 9 are imported: nine addresses.
        MXVCompanyImportSelectDialog dialog(diary->document(), records, 2, 1, nullptr);
        // The trade list is the default target.
        QCOMPARE(dialog.target(), int(MXVCompanyImportSelectDialog::TargetTrades));
        if (persons)
            child<QRadioButton>(dialog, "rbCompany1")->click();
        dialog.assignmentBox(0)->setCurrentIndex(4); // Firma
        dialog.assignmentBox(1)->setCurrentIndex(6); // PLZ
        // Calling the slot directly runs the import without a modal loop.
        dialog.slot_pbImport_clicked();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(count(category, QStringLiteral("id > 1")), 9);
        // The 200-character name is stored cut to 128 and the 20-digit postal code cut to 16.
        QCOMPARE(diary
                     ->value(QStringLiteral("SELECT length(company) || '/' || length(plz) FROM company "
                                            "WHERE company LIKE 'FFF%'"))
                     .toString(),
                 QStringLiteral("128/16"));
        // The missing second field of the short record is stored as an empty postal code.
        QCOMPARE(count(category, QStringLiteral("company = 'short' AND plz = ''")), 1);
        // Two boxes appear: the count first, then the cut notice. It names 2 fields, both from
        // record 3.
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.requests().at(0).title, QStringLiteral("Import von Adressen"));
        QCOMPARE(boxes.requests().at(0).text,
                 QStringLiteral("9 Adressen wurden der Firmenliste hinzugefügt."));
        QCOMPARE(boxes.requests().at(1).text,
                 QStringLiteral(
                     "Für 2 Adressfelder wurden Texte gekürzt, da sie für die Firmenliste zu lang waren."));
        // A successful import sets the user-change flag and leaves the model committed, not dirty.
        QVERIFY(g_changedByUser);
        QVERIFY(!diary->document()->modelCompany2()->isDirty());
    }

    void nothingAssignedWritesNothing()
    {
        MessageBoxRecorder boxes;
        // With no field assigned, Import only warns. A result of 0 means the dialog was neither
        // accepted nor rejected.
        MXVCompanyImportSelectDialog dialog(diary->document(), {{"a", "b"}}, 2, 0, nullptr);
        dialog.slot_pbImport_clicked();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("fehlerhafte Zuordnung der Felder"));
        QCOMPARE(boxes.last().text, QStringLiteral("Sie haben keine Felder der Firmenliste ausgewählt!"));
        QCOMPARE(diary->count(QStringLiteral("company")), 1);
        QCOMPARE(dialog.result(), 0);
    }

    void targetsRelabelTypeItem()
    {
        MXVCompanyImportSelectDialog dialog(diary->document(), {{"a", "b"}}, 2, 0, nullptr);
        auto* import = child<QPushButton>(dialog, "pbImport");
        // Item 1 of each assignment box is named after the target, "Gewerk" for trades. Each box
        // has 12 items and starts blank.
        QCOMPARE(dialog.assignmentBox(0)->itemText(1), QStringLiteral("Gewerk"));
        QCOMPARE(dialog.assignmentBox(0)->count(), 12);
        QCOMPARE(dialog.assignmentBox(0)->currentText(), QString());
        dialog.assignmentBox(1)->setCurrentIndex(1);
        child<QRadioButton>(dialog, "rbCompany1")->click();
        // Switching the target to persons renames item 1 to "Typ" and keeps the other box's
        // selection.
        QCOMPARE(dialog.assignmentBox(0)->itemText(1), QStringLiteral("Typ"));
        QCOMPARE(dialog.assignmentBox(1)->currentIndex(), 1);
        child<QRadioButton>(dialog, "rbAssignRecords")->click();
        // With per-record assignment, item 1 reads "Typ/Gewerk" and the button says "Weiter",
        // since another step follows.
        QCOMPARE(dialog.assignmentBox(1)->itemText(1), QStringLiteral("Typ/Gewerk"));
        QCOMPARE(import->text(), QStringLiteral("Weiter"));
        child<QRadioButton>(dialog, "rbCompany2")->click();
        QCOMPARE(dialog.assignmentBox(1)->itemText(1), QStringLiteral("Gewerk"));
        QCOMPARE(import->text(), QStringLiteral("Importieren"));
        QCOMPARE(headers(child<QTableWidget>(dialog, "twAssignTable")),
                 QStringList({"Import-Datei", "Firmenliste"}));
    }

    void browserWrapsAround()
    {
        // Three records, the second shorter than the rest; the first data row is 1.
        MXVCompanyImportSelectDialog dialog(diary->document(), {{"a", "b"}, {"c"}, {"e", "f"}}, 2, 1,
                                            nullptr);
        auto* table = child<QTableWidget>(dialog, "twAssignTable");
        auto* label = child<QLabel>(dialog, "lblActRowIdx");
        // The label counts from 1, and browsing starts at record 0 whatever the first data row is.
        QCOMPARE(label->text(), QStringLiteral("Angezeigter Datensatz der Import-Datei: 1"));
        // Going back from record 0 wraps to the last record, 2, shown as 3.
        dialog.slot_pbPrevRecord_clicked();
        QCOMPARE(dialog.displayedRecord(), 2);
        QCOMPARE(label->text(), QStringLiteral("Angezeigter Datensatz der Import-Datei: 3"));
        // Going forward from the last record wraps to 0.
        dialog.slot_pbNextRecord_clicked();
        QCOMPARE(dialog.displayedRecord(), 0);
        dialog.slot_pbNextRecord_clicked();
        // Each table row shows one field of the displayed record; record 1 has no second field, so
        // that cell is empty.
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("c"));
        QCOMPARE(table->item(1, 0)->text(), QString()); // the record is shorter
        dialog.slot_pbFirstRecord_clicked();
        QCOMPARE(table->item(1, 0)->text(), QStringLiteral("b"));
    }

    void focusOutKeepsFieldOnOneColumn()
    {
        MXVCompanyImportSelectDialog dialog(diary->document(), {{"a", "b", "c"}}, 3, 0, nullptr);
        QComboBox* first = dialog.assignmentBox(0);
        QComboBox* third = dialog.assignmentBox(2);
        const auto focusOut = [](QComboBox* box) {
            QFocusEvent event(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(box, &event);
        };
        // Index 2 is Vorname. Only a focus-out settles which column keeps a field.
        first->setCurrentIndex(2); // Vorname
        focusOut(first);
        third->setCurrentIndex(2);
        // While the box has the focus two columns may show the field.
        QCOMPARE(first->currentIndex(), 2);
        focusOut(third);
        // When the third box loses focus with Vorname, the first box is cleared back to blank.
        QCOMPARE(first->currentIndex(), 0);
        QCOMPARE(first->currentText(), QString());
        QCOMPARE(third->currentText(), QStringLiteral("Vorname"));
        QCOMPARE(third->styleSheet(), QStringLiteral("QComboBox{color:black;}"));
        QVERIFY(dialog.isFieldInUse(2));
        // Item 2 is painted blue in every box once a column uses it; unused items such as 3 stay
        // black.
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(dialog.assignmentBox(row)->itemData(2, Qt::ForegroundRole).value<QColor>(),
                     QColor(Qt::blue));
            QCOMPARE(dialog.assignmentBox(row)->itemData(3, Qt::ForegroundRole).value<QColor>(),
                     QColor(Qt::black));
        }
        // The key is the box index less one and the value the column, so Vorname on column 2 gives
        // {1, 2}. The cleared first box adds no entry.
        QCOMPARE(dialog.fieldAssignment(), (QMap<int, int>{{1, 2}}));

        // A wheel turn onto a field another column has shows it in blue.
        QComboBox* second = dialog.assignmentBox(1);
        second->setCurrentIndex(1);
        // One wheel notch down moves the box from index 1 to 2, a field already held by column 2,
        // and the box text turns blue.
        QWheelEvent wheel(QPointF(5, 5), second->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(second, &wheel);
        QCOMPARE(second->currentIndex(), 2);
        QCOMPARE(second->styleSheet(), QStringLiteral("QComboBox{color:blue;}"));
    }

    void singleListFailureLeavesNothing()
    {
        // The trigger makes the insert of the first trade abort.
        refuseTrades();
        MessageBoxRecorder boxes;
        // Two one-field records, first data row 0, with the default trade target.
        MXVCompanyImportSelectDialog dialog(diary->document(), {{"a"}, {"b"}}, 1, 0, nullptr);
        dialog.assignmentBox(0)->setCurrentIndex(4);
        dialog.slot_pbImport_clicked();
        // The failed import rejects the dialog and keeps none of the records.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        verifyFailure(boxes, 0, 1);
    }

    // --- the per-record step ------------------------------------------------------------------

    void perRecordHeadersAndTargets()
    {
        MessageBoxRecorder boxes;
        // The first record is a header, and the last record has only one field.
        const Records records{
            {"Vorname", "x", "Firma"}, {"Eva", "", "Privat"}, {"Paul", "", "Plan AG"}, {"Ute"}};
        // Assignment key 1 uses column 0 and key 3 uses column 2. The header record is skipped, so
        // three records remain, and the headers show Vorname then Firma.
        MXVCompanyImportSelectRecordsDialog dialog(diary->document(), {{3, 2}, {1, 0}}, records, 1, nullptr);
        auto* table = child<QTableView>(dialog, "twAssignTable");
        QCOMPARE(headers(table), QStringList({"Import-Ziel", "Vorname", "Firma"}));
        QCOMPARE(table->model()->rowCount(), 3);
        QCOMPARE(tableRow(table, 0, 1), QStringList({"Eva", "Privat"}));
        QCOMPARE(tableRow(table, 2, 1), QStringList({"Ute", ""}));
        // Every target box starts blank.
        QCOMPARE(dialog.targetBox(0)->currentIndex(), 0);
        QCOMPARE(dialog.targetBox(0)->currentText(), QString());

        // "All to persons" sets every row; row 1 then moves to trades through index 2.
        dialog.slot_pbSelectAll2Company1_clicked();
        QCOMPARE(dialog.targetBox(2)->currentText(), QStringLiteral("Am Bau beteiligte Person"));
        dialog.targetBox(1)->setCurrentIndex(2);
        dialog.slot_pbImport_clicked();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isBackRequested());
        // Eva and Ute become persons; Ute's missing company is stored as empty. Paul becomes a
        // trade at pos 1, after Rohbau.
        QCOMPARE(count(1), 2);
        QCOMPARE(count(1, QStringLiteral("firstname = 'Ute' AND company = ''")), 1);
        QCOMPARE(count(2, QStringLiteral("firstname = 'Paul' AND company = 'Plan AG' AND pos = 1")), 1);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("3 Adressen wurden der Firmenliste hinzugefügt."));
        QCOMPARE(boxes.last().title, QStringLiteral("Import von Adressen"));
        QVERIFY(!boxes.last().windowIcon.isEmpty());
    }

    void perRecordClearAndNothingChosen()
    {
        MessageBoxRecorder boxes;
        // A single-field record of 200 characters that no row will import.
        MXVCompanyImportSelectRecordsDialog dialog(diary->document(), {{3, 0}}, {{QString(200, 'F')}, {"b"}},
                                                   0, nullptr);
        dialog.slot_pbSelectAll2Company2_clicked();
        // Clearing after "all to trades" leaves every target blank again.
        dialog.slot_pbClearSelection_clicked();
        QCOMPARE(dialog.targetBox(0)->currentText(), QString());
        // Importing with no targets is accepted and reports 0 addresses.
        dialog.slot_pbImport_clicked();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The long text was never imported, so no cut notice follows.
        QCOMPARE(boxes.count(), 1); // a text left out is not counted as cut
        QCOMPARE(boxes.last().text, QStringLiteral("0 Adressen wurden der Firmenliste hinzugefügt."));
        QCOMPARE(diary->count(QStringLiteral("company")), 1);
    }

    // A long file: every record has its box once its row is in view, and
    // records never scrolled to are imported with the target chosen for all.
    void perRecordLongFile()
    {
        MessageBoxRecorder boxes;
        Records records;
        // 400 one-field records, far more rows than the viewport shows.
        for (int i = 0; i < 400; ++i)
            records << QStringList{QStringLiteral("Firma %1").arg(i)};
        MXVCompanyImportSelectRecordsDialog dialog(diary->document(), {{3, 0}}, records, 0, nullptr);
        auto* table = child<QTableView>(dialog, "twAssignTable");
        dialog.resize(600, 400);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Returns the target box of the row at the given viewport height, or nullptr when no row
        // is there.
        const auto boxInView = [table](int y) {
            const int row = table->rowAt(y);
            return row >= 0 ? qobject_cast<QComboBox*>(table->indexWidget(table->model()->index(row, 0)))
                            : nullptr;
        };
        // The rows in view at the top and the bottom already have their boxes.
        QVERIFY(boxInView(0));
        QVERIFY(boxInView(table->viewport()->height() - 1));
        QCOMPARE(boxInView(0)->currentText(), QString());

        dialog.slot_pbSelectAll2Company2_clicked();
        // After "all to trades", scrolling to the end shows a box that already carries that
        // choice.
        table->scrollToBottom();
        QComboBox* last = boxInView(table->viewport()->height() - 1);
        QVERIFY(last);
        QCOMPARE(last->currentText(), QStringLiteral("Gewerk/Baufirma"));
        last->setCurrentIndex(1);
        // Row 200 gets persons through targetBox without being scrolled to.
        dialog.targetBox(200)->setCurrentIndex(1);
        QCOMPARE(dialog.targetBox(200)->currentText(), QStringLiteral("Am Bau beteiligte Person"));
        dialog.slot_pbImport_clicked();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Rows 200 and 399 are persons and the other 398 are trades: 400 in all, with one box.
        QCOMPARE(count(1, QStringLiteral("company IN ('Firma 200', 'Firma 399')")), 2);
        QCOMPARE(count(2, QStringLiteral("company LIKE 'Firma %'")), 398);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("400 Adressen wurden der Firmenliste hinzugefügt."));
    }

    void perRecordFailureLeavesNothing()
    {
        refuseTrades();
        MessageBoxRecorder boxes;
        MXVCompanyImportSelectRecordsDialog dialog(diary->document(), {{3, 0}}, {{"a"}, {"b"}, {"c"}}, 0,
                                                   nullptr);
        // All persons except row 1, a trade; the trigger then aborts the import.
        dialog.slot_pbSelectAll2Company1_clicked();
        dialog.targetBox(1)->setCurrentIndex(2);
        dialog.slot_pbImport_clicked();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // The persons a and c are not kept either; the diary is back to its one trade.
        verifyFailure(boxes, 0, 1);
    }

    void backKeepsAssignmentAndStartsAfresh()
    {
        MessageBoxRecorder boxes;
        // Two records of two fields, first data row 0.
        MXVCompanyImportSelectDialog dialog(diary->document(), {{"Eva", "Privat"}, {"Paul", "Plan"}}, 2, 0,
                                            nullptr);
        int rounds = 0;
        const int result = ModalDriver::exec(dialog, [&] {
            // Per-record assignment gives the Both target, so Import opens the per-record step.
            child<QRadioButton>(dialog, "rbAssignRecords")->click();
            dialog.assignmentBox(0)->setCurrentIndex(2);
            dialog.assignmentBox(1)->setCurrentIndex(4);
            // Moves to record 1 so the test can check that Back keeps the browser position.
            dialog.slot_pbNextRecord_clicked();
            ModalDriver::whenModal<MXVCompanyImportSelectRecordsDialog>(
                [&](MXVCompanyImportSelectRecordsDialog* step) {
                    ++rounds;
                    step->targetBox(0)->setCurrentIndex(1);
                    // Back closes the per-record step and returns to this dialog with its state
                    // intact.
                    ModalDriver::click(*step, "pbBack");
                });
            ModalDriver::click(dialog, "pbImport");
            QVERIFY(dialog.isVisible());
            QCOMPARE(dialog.target(), int(MXVCompanyImportSelectDialog::TargetBoth));
            // Vorname on column 0 and Firma on column 1 are kept after Back, as keys 1 and 3.
            QCOMPARE(dialog.fieldAssignment(), (QMap<int, int>{{1, 0}, {3, 1}}));
            QCOMPARE(dialog.displayedRecord(), 1);
            ModalDriver::whenModal<MXVCompanyImportSelectRecordsDialog>(
                [&](MXVCompanyImportSelectRecordsDialog* step) {
                    ++rounds;
                    // The second per-record step starts blank; the target chosen before Back is
                    // not carried over.
                    QCOMPARE(step->targetBox(0)->currentIndex(), 0);
                    // Cancelling this step ends the whole dialog as rejected, with nothing
                    // written.
                    ModalDriver::click(*step, "pbCancel");
                });
            ModalDriver::click(dialog, "pbImport");
        });
        QCOMPARE(rounds, 2);
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(diary->count(QStringLiteral("company")), 1);
        QVERIFY(boxes.isEmpty());
    }

    // --- another diary ------------------------------------------------------------------------

    void otherDiaryDialog()
    {
        MessageBoxRecorder boxes;
        MXVCompanyImportZezDialog dialog(diary->document(), nullptr);
        // Reading the other diary returns 0 and leaves no IMPORTDB connection behind.
        QCOMPARE(dialog.openImportDatabase(otherDiary()), 0);
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("IMPORTDB")));
        auto* persons = child<QTableView>(dialog, "twSelectPersons");
        auto* trades = child<QTableView>(dialog, "twSelectCompanies");
        QCOMPARE(persons->model()->rowCount(), 2);
        // The person table has 12 columns; column 0 holds the tick box and has no header text.
        QCOMPARE(persons->model()->columnCount(), 12);
        QCOMPARE(trades->model()->rowCount(), 1);
        QCOMPARE(headers(persons).mid(0, 3), QStringList({"", "Typ", "Vorname"}));
        // The second header is named after the list: "Typ" for persons and "Gewerk" for trades.
        QCOMPARE(headers(trades).mid(0, 3), QStringList({"", "Gewerk", "Vorname"}));
        QCOMPARE(tableRow(persons, 1, 1).mid(0, 4), QStringList({"Architekt", "Paul", "Plan", "Plan AG"}));
        QVERIFY(!(persons->model()->flags(persons->model()->index(0, 1)) & Qt::ItemIsEditable));
        // Every row starts ticked.
        QVERIFY(isTicked(persons, 0));
        QVERIFY(isTicked(persons, 1));

        // Nothing checked: the notice, and the dialog goes on.
        dialog.resize(800, 500);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        ModalDriver::click(dialog, "pbClearPersonSelection");
        ModalDriver::click(dialog, "pbClearCompanySelection");
        QVERIFY(!isTicked(persons, 0));
        QVERIFY(!isTicked(trades, 0));
        // With nothing ticked, Import shows the notice and the dialog stays open with result 0.
        dialog.slot_pbImport_clicked();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("Sie haben keine Datensätze zum Import ausgewählt"));
        QCOMPARE(dialog.result(), 0);
        QCOMPARE(diary->count(QStringLiteral("company")), 1);

        ModalDriver::click(dialog, "pbSelectAllCompanies");
        // The second person ticked by a click on its box.
        tick(persons, 1);
        QVERIFY(isTicked(persons, 1));
        QVERIFY(!isTicked(persons, 0));
        ModalDriver::click(dialog, "pbImport");
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(boxes.last().text, QStringLiteral("2 Adressen wurden der Firmenliste hinzugefügt."));
        QCOMPARE(boxes.last().title, QStringLiteral("Firmen-Import"));
        QCOMPARE(count(1, QStringLiteral("firstname = 'Paul' AND type = 'Architekt'")), 1);
        QCOMPARE(count(1, QStringLiteral("firstname = 'Eva'")), 0);
        // Volt's NULL first name arrives as an empty string, at pos 1 after Rohbau.
        QCOMPARE(count(2, QStringLiteral("company = 'Volt GmbH' AND firstname = '' AND pos = 1")), 1);
        QVERIFY(g_changedByUser);
    }

    // More persons and trades than an import takes are refused with their
    // number and the bound; as many as it takes are shown and imported, each.
    void otherDiaryBounds_data()
    {
        QTest::addColumn<int>("persons");
        QTest::addColumn<int>("trades");
        QTest::addColumn<QString>("refusal");
        // 40000 persons and 60000 trades make 100000 rows, accepted. One more person gives 100001,
        // refused with both numbers written with thousands dots.
        QTest::newRow("at the bound") << 40000 << 60000 << QString();
        QTest::newRow("one past the bound")
            << 40001 << 60000
            << QStringLiteral("Die Firmenliste der Import-Datenbank hat 100.001 Einträge. Es können "
                              "höchstens 100.000 Einträge auf einmal importiert werden.");
    }
    void otherDiaryBounds()
    {
        QFETCH(int, persons);
        QFETCH(int, trades);
        QFETCH(QString, refusal);
        const QString path = dir.filePath(QStringLiteral("many-%1.bb2").arg(persons));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("many"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(DiaryFixture::plainCompanyTableSql()));
            // Frozen copies of locked reports do not count.
            QVERIFY(query.exec(
                QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                               "INSERT INTO company (id, category, type, company, street, email, pos) "
                               "SELECT i, CASE WHEN i <= %2 THEN 1 WHEN i <= %3 THEN 2 ELSE -2 END, 'Typ', "
                               "'Firma ' || i, 'Straße ' || i, 'info' || i || '@example.org', i FROM n")
                    .arg(persons + trades + 50)
                    .arg(persons)
                    .arg(persons + trades)));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("many"));

        MessageBoxRecorder boxes;
        MXVCompanyImportZezDialog dialog(diary->document(), nullptr);
        const int code = dialog.openImportDatabase(path);
        // The import connection is removed on both the refused and the accepted path.
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("IMPORTDB")));
        if (!refusal.isEmpty()) {
            // A refusal over the bound returns -4 and leaves the person table empty.
            QCOMPARE(code, -4);
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().title, QStringLiteral("Firmen-Import"));
            QCOMPARE(boxes.last().text, refusal);
            QCOMPARE(child<QTableView>(dialog, "twSelectPersons")->model()->rowCount(), 0);
            QCOMPARE(diary->count(QStringLiteral("company")), 1);
            return;
        }
        QCOMPARE(code, 0);
        QCOMPARE(child<QTableView>(dialog, "twSelectPersons")->model()->rowCount(), persons);
        QCOMPARE(child<QTableView>(dialog, "twSelectCompanies")->model()->rowCount(), trades);
        dialog.slot_pbImport_clicked();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(boxes.last().text,
                 QStringLiteral("%1 Adressen wurden der Firmenliste hinzugefügt.").arg(persons + trades));
        // Every row, in its list, in the other diary's order.
        QCOMPARE(count(1, QStringLiteral("id > 1")), persons);
        QCOMPARE(count(2, QStringLiteral("id > 1")), trades);
        // The trade with the highest pos comes from the last id, persons + trades, with its street
        // and e-mail intact.
        QCOMPARE(diary
                     ->value(QStringLiteral("SELECT company || '|' || street || '|' || email FROM company "
                                            "WHERE category = 2 ORDER BY pos DESC LIMIT 1"))
                     .toString(),
                 QStringLiteral("Firma %1|Straße %1|info%1@example.org").arg(persons + trades));
        // Every imported name is distinct, plus Rohbau, so no row was duplicated or lost.
        QCOMPARE(diary->value(QStringLiteral("SELECT COUNT(DISTINCT company) FROM company")).toInt(),
                 persons + trades + 1);
    }

    // A company name of megabytes is shown and stored as far as the column
    // holds it, and the import says that texts were cut.
    void otherDiaryLongTextsCut()
    {
        const QString path = dir.filePath(QStringLiteral("long.bb2"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("long"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(DiaryFixture::plainCompanyTableSql()));
            // SQLite's printf with '%.*c' repeats the character that many times: 8000000 F and 200
            // S.
            QVERIFY(query.exec(QStringLiteral(
                "INSERT INTO company (id, category, type, company, street, pos) VALUES "
                "(1, 2, 'Elektro', printf('%.*c', 8000000, 'F'), printf('%.*c', 200, 'S'), 0)")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("long"));

        MessageBoxRecorder boxes;
        MXVCompanyImportZezDialog dialog(diary->document(), nullptr);
        QCOMPARE(dialog.openImportDatabase(path), 0);
        auto* trades = child<QTableView>(dialog, "twSelectCompanies");
        QCOMPARE(trades->model()->rowCount(), 1);
        // The preview already cuts the name and street to 128 characters each; first and last
        // names are empty.
        QCOMPARE(
            tableRow(trades, 0, 1).mid(0, 5),
            QStringList({"Elektro", "", "", QString(128, QLatin1Char('F')), QString(128, QLatin1Char('S'))}));
        dialog.slot_pbImport_clicked();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The count box comes first, then the cut notice for the two fields.
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.requests().at(0).text,
                 QStringLiteral("1 Adressen wurden der Firmenliste hinzugefügt."));
        QCOMPARE(boxes.requests().at(1).text,
                 QStringLiteral(
                     "Für 2 Adressfelder wurden Texte gekürzt, da sie für die Firmenliste zu lang waren."));
        // The stored name is 128 F with no S run into it, and the street is 128 long.
        QCOMPARE(count(2, QStringLiteral("type = 'Elektro' AND length(company) = 128 AND company NOT LIKE "
                                         "'%S%' AND length(street) = 128")),
                 1);
    }

    // The other diary's two persons and one trade take three ids after the
    // diary's company counter. They are imported only when all three lie
    // within the diary's ids; otherwise the import is refused with a message
    // and the diary stays as it was.
    void otherDiaryIdsInsideTheDiaryIds_data()
    {
        QTest::addColumn<qint64>("counter");
        QTest::addColumn<bool>("refused");
        // The largest signed 32-bit id. A counter of last - 3 gives the three new rows last - 2,
        // last - 1 and last.
        const qint64 last = 2147483647;
        QTest::newRow("up to the last id") << last - 3 << false;
        // At last - 2, the third row would need last + 1, so the import is refused.
        QTest::newRow("one id short") << last - 2 << true;
        QTest::newRow("a counter at the last id") << last << true;
        QTest::newRow("a counter of 2^32") << (Q_INT64_C(1) << 32) << true;
    }
    void otherDiaryIdsInsideTheDiaryIds()
    {
        QFETCH(qint64, counter);
        QFETCH(bool, refused);
        QVERIFY(diary->setIdCounter(QStringLiteral("company"), counter));
        MessageBoxRecorder boxes;
        MXVCompanyImportZezDialog dialog(diary->document(), nullptr);
        QCOMPARE(dialog.openImportDatabase(otherDiary()), 0);
        ModalDriver::click(dialog, "pbImport");
        // No import may ever write an id below 1.
        QCOMPARE(diary->count(QStringLiteral("company"), QStringLiteral("id < 1")), 0);
        if (!refused) {
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(boxes.last().text, QStringLiteral("3 Adressen wurden der Firmenliste hinzugefügt."));
            QCOMPARE(diary
                         ->value(QStringLiteral("SELECT group_concat(id || ' ' || company, ', ') FROM "
                                                "(SELECT id, company FROM company ORDER BY id)"))
                         .toString(),
                     QStringLiteral("1 Rohbau, 2147483645 Privat, 2147483646 Plan AG, 2147483647 Volt GmbH"));
            // The counter ends on the last id it gave out.
            QCOMPARE(diary->idCounter(QStringLiteral("company")), Q_INT64_C(2147483647));
            return;
        }
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MXVMessageBox::Critical);
        QCOMPARE(boxes.last().title, QStringLiteral("Datenbankfehler"));
        // The refusal message names the largest id, written with thousands dots.
        QVERIFY2(boxes.last().text.contains(QStringLiteral("2.147.483.647")), qPrintable(boxes.last().text));
        QCOMPARE(diary->count(QStringLiteral("company")), 1);
        // A refused import leaves the counter, the rows, the models and the change flag as they
        // were.
        QCOMPARE(diary->idCounter(QStringLiteral("company")), counter);
        QVERIFY(!diary->document()->modelCompany1()->isDirty());
        QVERIFY(!diary->document()->modelCompany2()->isDirty());
        QCOMPARE(diary->document()->modelCompany1()->rowCount(), 0);
        QCOMPARE(diary->document()->modelCompany2()->rowCount(), 1);
        QVERIFY(!g_changedByUser);
    }

    void otherDiaryFailureLeavesNothing()
    {
        // The trigger refuses Volt; Eva and Paul, read before it, are not kept either.
        refuseTrades();
        MessageBoxRecorder boxes;
        MXVCompanyImportZezDialog dialog(diary->document(), nullptr);
        QCOMPARE(dialog.openImportDatabase(otherDiary()), 0);
        dialog.slot_pbImport_clicked();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        verifyFailure(boxes, 0, 1);
    }

    void otherDiaryThatCannotBeRead()
    {
        MessageBoxRecorder boxes;
        MXVCompanyImportZezDialog dialog(diary->document(), nullptr);
        const QString missing = dir.filePath(QStringLiteral("missing.bb2"));
        // A missing file returns -2 with a database error, and no file is created at that path.
        QCOMPARE(dialog.openImportDatabase(missing), -2);
        QCOMPARE(boxes.last().title, QStringLiteral("Datenbankfehler"));
        QVERIFY(!QFile::exists(missing));
        // An empty file has no company table and returns -3.
        QCOMPARE(dialog.openImportDatabase(file(QStringLiteral("empty.bb2"), QByteArray())), -3);
        QCOMPARE(boxes.last().text, QStringLiteral("Tabelle company fehlt"));
        // An empty path returns -1 without a box, so the count stays at 2.
        QCOMPARE(dialog.openImportDatabase(QString()), -1);
        QCOMPARE(boxes.count(), 2);
    }

    // --- the source choice ----------------------------------------------------------------------

    void sourceChoiceLooks()
    {
        MXVImportSelectDialog dialog(diary->document(), nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Quelle wählen"));
        // The checks cover the title, the minimum width and the absence of a help button.
        QCOMPARE(dialog.minimumWidth(), 160);
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
        for (const char* name : {"btnImportZezData", "btnImportExternalData", "btnCancel"})
            QVERIFY(!child<QPushButton>(dialog, name)->autoDefault());
    }

    void sourceChoiceCancelledFileDialogs_data()
    {
        QTest::addColumn<bool>("otherDiary");
        QTest::newRow("another diary") << true;
        QTest::newRow("address file") << false;
    }
    void sourceChoiceCancelledFileDialogs()
    {
        QFETCH(bool, otherDiary);
        FileDialogRecorder files;
        MessageBoxRecorder boxes;
        MXVImportSelectDialog dialog(diary->document(), nullptr);
        // The next file dialog is answered with cancel.
        files.enqueueCancel();
        if (otherDiary)
            dialog.btnImportZezData_clicked();
        else
            dialog.btnImportExternalData_clicked();
        // Either source, once its file dialog is cancelled, rejects the choice without a box and
        // leaves the master-data flag unset.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(files.count(), 1);
        if (otherDiary) {
            QCOMPARE(files.last().caption, QStringLiteral("Rivuvoroziz-Datei auswählen"));
            QCOMPARE(files.last().filter, QStringLiteral("Rivuvoroziz (*.bb2)"));
        } else {
            QCOMPARE(files.last().caption, QStringLiteral("Zu importierende Adressdatei auswählen"));
            QCOMPARE(files.last().filter,
                     QStringLiteral("Adressdateien (*.csv *.txt *.asc *.tab *.prn);;alle Dateien (*)"));
            // The address-file dialog opens in the wizard's start folder.
            QCOMPARE(QDir::fromNativeSeparators(files.last().directory),
                     MXVCompanyImportDialog::startFolder());
        }
        QVERIFY(boxes.isEmpty());
        QVERIFY(!diary->document()->isMasterDataChanged());
    }

    void sourceChoiceOtherDiary()
    {
        FileDialogRecorder files;
        MessageBoxRecorder boxes;
        MXVImportSelectDialog dialog(diary->document(), nullptr);
        // A file that is no diary: its message, rejected, the flag unchanged.
        files.enqueue(file(QStringLiteral("nodiary.bb2"), QByteArray()));
        dialog.btnImportZezData_clicked();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(boxes.last().text, QStringLiteral("Tabelle company fehlt"));
        QVERIFY(!diary->document()->isMasterDataChanged());

        files.enqueue(otherDiary());
        // The handler must be registered before the click, since the import dialog is opened
        // modally inside it.
        ModalDriver::whenModal<MXVCompanyImportZezDialog>(
            [](MXVCompanyImportZezDialog* import) { ModalDriver::click(*import, "pbImport"); });
        dialog.btnImportZezData_clicked();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(diary->document()->isMasterDataChanged());
        // Rohbau plus the other diary's three rows.
        QCOMPARE(diary->count(QStringLiteral("company")), 4);
    }

    void sourceChoiceAddressFile()
    {
        FileDialogRecorder files;
        MessageBoxRecorder boxes;
        MXVImportSelectDialog dialog(diary->document(), nullptr);
        files.enqueue(file(QStringLiteral("one.csv"), "Volt GmbH\n"));
        // The wizard's handler registers the assignment step's handler before clicking Next,
        // because that step opens modally from the wizard's own loop.
        ModalDriver::whenModal<MXVCompanyImportDialog>([](MXVCompanyImportDialog* wizard) {
            ModalDriver::whenModal<MXVCompanyImportSelectDialog>([](MXVCompanyImportSelectDialog* step) {
                step->assignmentBox(0)->setCurrentIndex(4);
                ModalDriver::click(*step, "pbImport");
            });
            ModalDriver::click(*wizard, "pbNext");
        });
        dialog.btnImportExternalData_clicked();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(diary->document()->isMasterDataChanged());
        // The one-line file arrives as one trade, and the master-data flag is set.
        QCOMPARE(count(2, QStringLiteral("company = 'Volt GmbH'")), 1);
    }
};

// Test entry point for this class. The generated moc file included after it supplies the meta code
// for a Q_OBJECT class defined in a .cpp file.
RVZ_TEST_MAIN(TestCompanyImportDialogs)
#include "tst_companyimportdialogs.moc"
