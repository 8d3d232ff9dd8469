/*
 * Drives the project data dialog through Qt Test and checks what it writes to the record with id 1
 * in the mxv table, to the company table, and to the company output-format settings and globals.
 * Before each test, init clears the format settings and saved geometries, installs a message box
 * recorder, and creates a new document with a dialog connected to its opened and closed signals;
 * cleanup closes the document and destroys the dialog, document and recorder in that order. Each
 * test runs the dialog modally through ModalDriver, with a lambda acting as the user, and that
 * lambda must end the dialog through a button, Escape or close. The helpers in the anonymous
 * namespace read and write the database with plain SQL, so results are checked apart from the
 * dialog's own models.
 */
#include "MessageBoxRecorder.h"
#include "ModalDriver.h"
#include "TestMain.h"

#include "common/BtEvent.h"
#include "common/BtEventsController.h"
#include "common/SettingsKeys.h"
#include "document/CompanyFormat.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"
#include "masterdata/AllCompanyModel.h"
#include "masterdata/MXVCompanyTableView.h"
#include "masterdata/MXVProjectDataWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

#include <memory>

namespace {
QSqlDatabase db()
{
    // Dereferences the document's static database pointer; QSqlDatabase is a handle, so every
    // query built on the returned value uses that same connection.
    return *MXVDocument::getDatabase();
}

bool exec(const QString& sql)
{
    QSqlQuery query(db());
    // On failure the statement and the driver's error text go to the log, so a failing
    // QVERIFY(exec(...)) shows the reason.
    if (query.exec(sql))
        return true;
    qWarning() << sql << query.lastError().text();
    return false;
}

QVariant stored(const char* column)
{
    QSqlQuery query(db());
    // The column name is spliced into the SQL unquoted, so callers pass literal column names only.
    // When the query fails or there is no row with id 1, the result is a marker string, and any
    // comparison with a real stored string then fails visibly.
    if (!query.exec(QStringLiteral("SELECT %1 FROM mxv WHERE id = 1").arg(QLatin1String(column))) ||
        !query.next())
        return QStringLiteral("<no record>");
    return query.value(0);
}

int countRows(const QString& where)
{
    QSqlQuery query(db());
    // The condition is appended as raw SQL. A failed query gives -1, which no count expected by
    // these tests equals.
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM company WHERE ") + where) || !query.next())
        return -1;
    return query.value(0).toInt();
}

bool insertCompany(int id, int category, const QString& first, const QString& last, const QString& firm,
                   const QString& type, int pos)
{
    QSqlQuery query(db());
    // The column list puts type before firstname, although the parameters take type after firm.
    // Street, postcode, city and the contact columns are always written as empty strings.
    query.prepare(
        QStringLiteral("INSERT INTO company (id, category, type, firstname, lastname, company, street, "
                       "plz, city, telephone, telefax, mobile, email, pos) "
                       "VALUES (?, ?, ?, ?, ?, ?, '', '', '', '', '', '', '', ?)"));
    // This list must follow the placeholder order id, category, type, firstname, lastname,
    // company, pos. Swapping entries would store the name parts in the wrong columns without any
    // error.
    for (const QVariant& v : {QVariant(id), QVariant(category), QVariant(type), QVariant(first),
                              QVariant(last), QVariant(firm), QVariant(pos)})
        query.addBindValue(v);
    if (query.exec())
        return true;
    qWarning() << query.lastError().text();
    return false;
}

void clearFormatSettings()
{
    QSettings settings;
    // Removes the whole group, so a dialog built afterwards reads no stored formats and starts
    // from the defaults that formatsWithNothingStored checks.
    settings.remove(QLatin1String(SettingsKeys::CompanyOutputFormatsGroup));
}

QStringList widthTexts(const QList<int>& widths)
{
    QStringList texts;
    // Settings hold column widths as decimal strings, e.g. {41, 0} becomes "41", "0".
    for (int w : widths)
        texts << QString::number(w);
    return texts;
}
} // namespace

// Fixture for every test: the recorder, document and dialog are created in init and released in
// cleanup, so no state carries over between test functions except settings and globals that a test
// changes itself.
class TestProjectData : public QObject
{
    Q_OBJECT

    std::unique_ptr<MessageBoxRecorder> m_boxes;
    // Members are destroyed in reverse order (dialog, document, recorder), the same order cleanup
    // uses explicitly.
    std::unique_ptr<MXVDocument> m_doc;
    std::unique_ptr<MXVProjectDataWidget> m_dialog;

    template <class T> T* child(const char* name) const
    {
        // Searches all descendants by object name. When none is found it logs the name and returns
        // null, so a renamed widget shows up in the log before the caller uses the pointer.
        T* found = m_dialog->findChild<T*>(QLatin1String(name));
        if (!found)
            qWarning() << "no widget" << name;
        return found;
    }
    QLineEdit* edit(const char* name) const { return child<QLineEdit>(name); }
    QCheckBox* box(const char* name) const { return child<QCheckBox>(name); }
    QComboBox* combo(const char* name) const { return child<QComboBox>(name); }
    // ModalDriver looks the button up by object name inside the running dialog.
    void click(const char* name) { ModalDriver::click(*m_dialog, name); }

    // Opens the dialog on a tab as the main window does; the user's actions must close it.
    int run(int tab, const std::function<void()>& user)
    {
        // The tab is set before exec, so the dialog opens on it. The return value is the dialog's
        // result code, which tests compare with QDialog::Accepted.
        m_dialog->setCurrentTab(tab);
        return ModalDriver::exec(*m_dialog, user);
    }

    void openDiary()
    {
        // The dialog exists and is connected before newDocument runs, so documentOpened reaches
        // slotDocumentOpened and the dialog loads the new record.
        m_doc = std::make_unique<MXVDocument>();
        m_dialog = std::make_unique<MXVProjectDataWidget>();
        connect(m_doc.get(), &MXVDocument::documentOpened, m_dialog.get(),
                &MXVProjectDataWidget::slotDocumentOpened);
        connect(m_doc.get(), &MXVDocument::documentClosed, m_dialog.get(),
                &MXVProjectDataWidget::slotDocumentClosed);
        QVERIFY(m_doc->newDocument(false));
        // Clearing both change flags after creation means each test sees only the changes it
        // causes itself.
        m_doc->clearMasterDataChanged();
        g_changedByUser = false;
    }

    // The record and the lists read again from the file, as when a diary is opened.
    void reload()
    {
        // Rows inserted or changed with SQL after the document opened reach the widgets only after
        // the models select again. Calling the opened slot directly then refills the fields and
        // address choices as when a diary is opened.
        m_doc->modelMxv()->select();
        m_doc->modelCompany1()->select();
        m_doc->modelCompany2()->select();
        m_dialog->slotDocumentOpened(m_doc.get());
    }

private slots:
    void init()
    {
        // Settings are cleared before the dialog is built, because building it reads the stored
        // formats. Removing the geometries keeps dialog and column sizes from a previous test out
        // of this one.
        clearFormatSettings();
        QSettings().remove(QStringLiteral("Geometries"));
        g_companyColumnWidthsChanged = false;
        m_boxes = std::make_unique<MessageBoxRecorder>();
        openDiary();
    }

    void cleanup()
    {
        // Only a valid document is closed. The dialog is released first, while the document it was
        // connected to still exists.
        if (m_doc && m_doc->isValid())
            m_doc->close();
        m_dialog.reset();
        m_doc.reset();
        m_boxes.reset();
    }

    // --- the address choices -----------------------------------------------------

    void allCompanyModelNames_data()
    {
        // Each row gives the name parts of one company and the text that column 1 of
        // AllCompanyModel must show for them.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("firm");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("shown");
        // With every part present: first and last name joined by a space, the company after a
        // comma, and the type in brackets at the end.
        QTest::newRow("all") << "Karl"
                             << "Mustermann"
                             << "Mustermann & Söhne"
                             << "Architekt"
                             << "Karl Mustermann, Mustermann & Söhne (Architekt)";
        QTest::newRow("company alone") << ""
                                       << ""
                                       << "Bau GmbH"
                                       << ""
                                       << "Bau GmbH";
        // Only the separator after the missing last name is kept here, so the first name is
        // followed by a space before the comma.
        QTest::newRow("first name and company") << "Karl"
                                                << ""
                                                << "Bau"
                                                << ""
                                                << "Karl , Bau";
        // A lone type keeps its leading space before the bracket.
        QTest::newRow("type alone") << ""
                                    << ""
                                    << ""
                                    << "Architekt"
                                    << " (Architekt)";
        QTest::newRow("last name and type") << ""
                                            << "Meier"
                                            << ""
                                            << "Maurer"
                                            << "Meier (Maurer)";
    }

    void allCompanyModelNames()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, firm);
        QFETCH(QString, type);
        QFETCH(QString, shown);
        // Inserted as a category 2 company with id and position 70, then read through a model
        // filtered to that id, so only this row is seen.
        QVERIFY(insertCompany(70, 2, first, last, firm, type, 70));
        AllCompanyModel model(nullptr, db());
        model.setFilter(QStringLiteral("id = 70"));
        QVERIFY(model.select());
        QCOMPARE(model.rowCount(), 1);
        // Only the display role of column 1 is rebuilt. The edit role still returns the stored
        // category, 2 in this case.
        QCOMPARE(model.data(model.index(0, 1)).toString(), shown);
        // Other columns and roles are the table's own.
        QCOMPARE(model.data(model.index(0, 1), Qt::EditRole).toInt(), 2);
    }

    void addressChoicesInListOrderWithoutFrozenCopies()
    {
        // Two current category 2 entries with positions 2 and 1, plus a copy with category -2 that
        // must not be offered.
        QVERIFY(insertCompany(40, 2, "", "", "Dach GmbH", "Dachdecker", 2));
        QVERIFY(insertCompany(41, 2, "", "", "Bau AG", "Rohbau", 1));
        QVERIFY(insertCompany(42, -2, "", "", "Alt GmbH", "Rohbau", 3));
        reload();
        QComboBox* address = combo("combo_address1");
        QStringList texts;
        for (int i = 0; i < address->count(); ++i)
            texts << address->itemText(i);
        // Five choices: the three that the new diary already offers, the first of which is the
        // client, then the two current category 2 entries sorted by position (pos 1 before pos 2).
        // The category -2 row is missing.
        QCOMPARE(texts.size(), 5);
        QCOMPARE(texts.mid(3), QStringList({"Bau AG (Rohbau)", "Dach GmbH (Dachdecker)"}));
        QVERIFY(texts.at(0).endsWith(QLatin1String("(Bauherr)")));
    }

    // --- storing the record --------------------------------------------------------

    void newDiaryStoresNoAddressAsZero()
    {
        // A new record holds -1 in address1. The three address choices show no selection, and OK
        // stores that empty choice as 0.
        QCOMPARE(stored("address1").toInt(), -1);
        QCOMPARE(run(0,
                     [this] {
                         for (const char* name : {"combo_address1", "combo_address2", "combo_address3"})
                             QCOMPARE(combo(name)->currentIndex(), -1);
                         click("pushButtonOk");
                     }),
                 int(QDialog::Accepted));
        for (const char* column : {"address1", "address2", "address3"})
            QCOMPARE(stored(column).toInt(), 0);
    }

    void addressesByCompanyId()
    {
        // address1 points to id 50, which is then deleted, address2 to an existing company, and
        // address3 to id 2 from the new diary's defaults.
        QVERIFY(insertCompany(50, 2, "", "", "Gone GmbH", "", 5));
        QVERIFY(insertCompany(51, 2, "", "", "Bleibt GmbH", "", 6));
        QVERIFY(exec("UPDATE mxv SET address1 = 50, address2 = 51, address3 = 2 WHERE id = 1"));
        QVERIFY(exec("DELETE FROM company WHERE id = 50"));
        reload();
        run(0, [this] {
            // An id with no row behind it shows as no selection and is written back as 0. Valid
            // ids come back unchanged.
            QCOMPARE(combo("combo_address1")->currentIndex(), -1);
            QCOMPARE(combo("combo_address2")->currentText(), QStringLiteral("Bleibt GmbH"));
            QVERIFY(combo("combo_address3")->currentText().contains(QLatin1String("Bauleitung")));
            // A disabled choice is loaded and stored all the same.
            QVERIFY(!combo("combo_address3")->isEnabled());
            click("pushButtonOk");
        });
        QCOMPARE(stored("address1").toInt(), 0);
        QCOMPARE(stored("address2").toInt(), 51);
        QCOMPARE(stored("address3").toInt(), 2);
    }

    void recordColumnsRoundTrip()
    {
        // Every field set here has its own column. The check boxes left alone (such as the centre
        // footer) must still read 0 afterwards.
        run(0, [this] {
            edit("lineEditProjectname")->setText("Neubau Halle 3");
            edit("lineEditProjectNumber")->setText("P-17");
            edit("lineEditHeadlineCenter")->setText("Mitte oben");
            edit("lineEditFooterRight")->setText("Rechts unten");
            // The address is entered as rich text: the bold markup is dropped when stored, and the
            // line break becomes a newline.
            child<QTextEdit>("te_projectaddress")->setHtml("<b>Hauptstraße 1</b><br>12345 Musterstadt");
            child<QTextEdit>("te_projectdescription")->setPlainText("Halle mit Büro");
            box("cb_projectnumber")->setChecked(true);
            box("cb_footright")->setChecked(true);
            box("checkBoxEmptyCategories")->setChecked(true);
            click("pushButtonOk");
        });
        QCOMPARE(stored("name").toString(), QStringLiteral("Neubau Halle 3"));
        QCOMPARE(stored("projectnumber").toString(), QStringLiteral("P-17"));
        QCOMPARE(stored("headline_center").toString(), QStringLiteral("Mitte oben"));
        QCOMPARE(stored("footer_right").toString(), QStringLiteral("Rechts unten"));
        QCOMPARE(stored("projectaddress").toString(), QStringLiteral("Hauptstraße 1\n12345 Musterstadt"));
        QCOMPARE(stored("projectdescription").toString(), QStringLiteral("Halle mit Büro"));
        QCOMPARE(stored("show_projectnumber").toInt(), 1);
        QCOMPARE(stored("show_footerright").toInt(), 1);
        QCOMPARE(stored("show_footercenter").toInt(), 0);
        QCOMPARE(stored("display_empty_categories").toInt(), 1);

        // Read back into the widgets when the diary is opened again; stored rich text is recognised.
        QVERIFY(exec("UPDATE mxv SET projectaddress = '<p><i>Am Hang 2</i></p>' WHERE id = 1"));
        reload();
        QCOMPARE(edit("lineEditProjectNumber")->text(), QStringLiteral("P-17"));
        QCOMPARE(child<QTextEdit>("te_projectaddress")->toPlainText(), QStringLiteral("Am Hang 2"));
        QVERIFY(box("cb_footright")->isChecked());
        QVERIFY(!box("cb_footcenter")->isChecked());
    }

    void flagsOfAStore_data()
    {
        // change picks the user action; the other columns give the expected master-data flag, the
        // global user flag, and how often si_updateEntryWidget fires.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("masterData");
        QTest::addColumn<bool>("changedByUser");
        QTest::addColumn<int>("editorUpdates");
        QTest::newRow("nothing") << "" << false << false << 0;
        // Check boxes alone set only the user flag and leave the master data unchanged. Text
        // fields set the master-data flag, and only a new project name asks the entry widget to
        // update.
        QTest::newRow("check boxes only") << "boxes" << false << true << 0;
        QTest::newRow("header text") << "header" << true << false << 0;
        QTest::newRow("description") << "description" << true << false << 0;
        QTest::newRow("project name") << "name" << true << false << 1;
    }

    void flagsOfAStore()
    {
        QFETCH(QString, change);
        QFETCH(bool, masterData);
        QFETCH(bool, changedByUser);
        QFETCH(int, editorUpdates);
        // The spy is created before the dialog runs, so it counts only signals sent by this store.
        QSignalSpy updates(m_dialog.get(), &MXVProjectDataWidget::si_updateEntryWidget);
        run(0, [&] {
            if (change == QLatin1String("boxes")) {
                box("cb_projectname")->setChecked(true);
                box("cb_address2")->setChecked(true);
            } else if (change == QLatin1String("header")) {
                edit("lineEditHeadlineRight")->setText("Bauherr: Stadt");
            } else if (change == QLatin1String("description")) {
                child<QTextEdit>("te_projectdescription")->setPlainText("Neu");
            } else if (change == QLatin1String("name")) {
                edit("lineEditProjectname")->setText("Anderes Projekt");
            }
            click("pushButtonOk");
        });
        QCOMPARE(m_doc->isMasterDataChanged(), masterData);
        QCOMPARE(g_changedByUser, changedByUser);
        QCOMPARE(updates.count(), editorUpdates);
    }

    void leftHeaderHint()
    {
        run(0, [this] {
            edit("lineEditProjectname")->setText("Halle");
            QLineEdit* left = edit("lineEditHeadlineLeft");
            // A left header equal to the project name needs no reminder.
            left->setText("Halle");
            emit left->editingFinished();
            QCOMPARE(m_boxes->count(), 0);
            // Any other left header shows the reminder on each editingFinished, so two emits
            // record two boxes.
            left->setText("Etwas anderes");
            emit left->editingFinished();
            emit left->editingFinished();
            QCOMPARE(m_boxes->count(), 2);
            QCOMPARE(m_boxes->last().title, QStringLiteral("Projektname"));
            QCOMPARE(m_boxes->last().text,
                     QStringLiteral("Bitte denken Sie daran, den Projektnamen in der Kopfzeile zu platzieren "
                                    "(empfohlen)!"));
            click("pushButtonCancel");
        });
    }

    // --- ways out --------------------------------------------------------------------

    void cancelRestoresRecordFormatsAndUserFlag()
    {
        const QString name = stored("name").toString();
        run(0, [this] {
            edit("lineEditProjectname")->setText("Getippt");
            box("cb_projectname")->setChecked(true);
            // A format choice changes the global at once, before any button is pressed.
            combo("cbxFormat1Field2")->setCurrentIndex(CompanyFieldLastname);
            QCOMPARE(getCompanyOutputFormat1FieldIdx2(), int(CompanyFieldLastname));
            g_changedByUser = true;
            click("pushButtonCancel");
        });
        // Cancel puts the widgets back to the stored record, resets the format global and its
        // combo to the default company field, and clears the user flag that was set during
        // editing.
        QCOMPARE(edit("lineEditProjectname")->text(), name);
        QVERIFY(!box("cb_projectname")->isChecked());
        QCOMPARE(stored("name").toString(), name);
        QCOMPARE(getCompanyOutputFormat1FieldIdx2(), int(CompanyFieldCompany));
        QCOMPARE(combo("cbxFormat1Field2")->currentIndex(), int(CompanyFieldCompany));
        QVERIFY(!g_changedByUser);
    }

    void escapeRevertsRecordButKeepsFormatsUnstored()
    {
        const QString name = stored("name").toString();
        run(2, [this] {
            edit("lineEditProjectname")->setText("Getippt");
            combo("cbxFormat2Field2")->setCurrentIndex(CompanyFieldFirstname);
            g_changedByUser = true;
            // Escape reverts the record widgets like Cancel does. The format change, however,
            // stays in the global without being written to settings, and the user flag stays set.
            QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
        });
        QCOMPARE(edit("lineEditProjectname")->text(), name);
        QCOMPARE(getCompanyOutputFormat2FieldIdx2(), int(CompanyFieldFirstname));
        QVERIFY(!QSettings().contains(QStringLiteral("CompanyOutputFormats/format2Field2")));
        QVERIFY(g_changedByUser);
    }

    void titleBarCloseKeepsTextsAndDropsListEdits()
    {
        const int persons = countRows(QStringLiteral("category = 1"));
        const QString name = stored("name").toString();
        MXVCompanyTableView* persons1 = m_dialog->companyTable1();
        run(0, [&] {
            edit("lineEditProjectname")->setText("Nur getippt");
            m_dialog->setCurrentTab(1);
            // Adding a row puts it into the model at once, one more than the stored persons.
            persons1->addButton()->click();
            QCOMPARE(m_doc->modelCompany1()->rowCount(), persons + 1);
            // Closing by the title bar stores nothing and drops the added row, but the typed name
            // stays in the widget, as the second run shows.
            m_dialog->close();
        });
        QCOMPARE(stored("name").toString(), name);
        QCOMPARE(m_doc->modelCompany1()->rowCount(), persons);
        run(0, [&] {
            QCOMPARE(edit("lineEditProjectname")->text(), QStringLiteral("Nur getippt"));
            QCOMPARE(m_doc->modelCompany1()->rowCount(), persons);
            // OK on that second run stores the name kept from the closed run.
            click("pushButtonOk");
        });
        QCOMPARE(stored("name").toString(), QStringLiteral("Nur getippt"));
    }

    // --- a store that fails ------------------------------------------------------------

    void failedStoreIsShownAndKeepsTheDialogOpen()
    {
        // The trigger makes every update of the mxv table fail with its message, so storing the
        // record by OK fails.
        QVERIFY(exec(
            "CREATE TRIGGER refuse_mxv BEFORE UPDATE ON mxv BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"));
        QSignalSpy updates(m_dialog.get(), &MXVProjectDataWidget::si_updateEntryWidget);
        const QString name = stored("name").toString();
        const int result = run(0, [&] {
            edit("lineEditProjectname")->setText("Neuer Name");
            edit("lineEditFooterLeft")->setText("Fuß");
            click("pushButtonOk");
            // After the failed store the dialog stays open and shows one critical box carrying the
            // database message. The widgets keep the typed text, the record stays unchanged, and
            // no update signal is sent.
            QVERIFY(m_dialog->isVisible());
            QCOMPARE(m_boxes->count(), 1);
            QCOMPARE(m_boxes->last().icon, MXVMessageBox::Critical);
            QVERIFY(m_boxes->last().text.contains(QLatin1String("gesperrt")));
            QCOMPARE(edit("lineEditProjectname")->text(), QStringLiteral("Neuer Name"));
            QCOMPARE(stored("name").toString(), name);
            QCOMPARE(updates.count(), 0);

            // Once the trigger is gone, a second OK stores both texts, sends the update signal
            // once, and ends the dialog as accepted without another box.
            QVERIFY(exec("DROP TRIGGER refuse_mxv"));
            click("pushButtonOk");
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(m_boxes->count(), 1);
        QCOMPARE(stored("name").toString(), QStringLiteral("Neuer Name"));
        QCOMPARE(stored("footer_left").toString(), QStringLiteral("Fuß"));
        QCOMPARE(updates.count(), 1);
        QVERIFY(m_doc->isMasterDataChanged());
    }

    void failedStoreThenCancelShowsTheStoredRecord()
    {
        QVERIFY(exec(
            "CREATE TRIGGER refuse_mxv BEFORE UPDATE ON mxv BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"));
        const QString name = stored("name").toString();
        run(0, [&] {
            edit("lineEditProjectname")->setText("Neuer Name");
            click("pushButtonOk");
            QVERIFY(m_dialog->isVisible());
            // Cancel after a failed store shows the record as it is in the database.
            click("pushButtonCancel");
        });
        // The trigger is removed only after the dialog has ended, so the submit below can write
        // whatever the model still held.
        QVERIFY(exec("DROP TRIGGER refuse_mxv"));
        QCOMPARE(edit("lineEditProjectname")->text(), name);
        // Nothing of the failed store is left to be written by a later submit.
        QVERIFY(m_doc->modelMxv()->submitAllAndFetch());
        QCOMPARE(stored("name").toString(), name);
    }

    void failedListStoreStopsPrinting()
    {
        // The trigger refuses every insert into the company table, so storing an added row fails.
        QVERIFY(
            exec("CREATE TRIGGER refuse_company BEFORE INSERT ON company BEGIN SELECT RAISE(ABORT, 'voll'); "
                 "END"));
        QSignalSpy prints(m_dialog.get(), &MXVProjectDataWidget::si_printCompanyList);
        const int persons = countRows(QStringLiteral("category = 1"));
        run(1, [&] {
            m_dialog->companyTable1()->addButton()->click();
            // Print on the list tab stores the lists first. When that fails it shows one box,
            // sends no print signal and leaves the dialog open.
            click("pbPrint");
            QCOMPARE(prints.count(), 0);
            QCOMPARE(m_boxes->count(), 1);
            QVERIFY(m_dialog->isVisible());
            // The new row waits in the list for the next store.
            QCOMPARE(m_doc->modelCompany1()->rowCount(), persons + 1);
            QVERIFY(exec("DROP TRIGGER refuse_company"));
            // With inserts allowed again, the same print stores the waiting row and then asks for
            // the printout.
            click("pbPrint");
            QCOMPARE(prints.count(), 1);
            click("pushButtonCancel");
        });
        // Cancel does not remove the row that printing already stored.
        QCOMPARE(countRows(QStringLiteral("category = 1")), persons + 1);
    }

    // --- the company lists -------------------------------------------------------------------

    void frozenCopiesHiddenWhileOpen()
    {
        // Copies with negative categories: -1 belongs with the persons and -2 with the trades.
        // After reload each model counts its copy.
        QVERIFY(insertCompany(60, -1, "", "Alt", "", "Bauherr", 9));
        QVERIFY(insertCompany(61, -2, "", "", "Alt GmbH", "", 9));
        reload();
        const int persons = m_doc->modelCompany1()->rowCount();
        const int trades = m_doc->modelCompany2()->rowCount();
        run(1, [&] {
            // While the dialog is open, each list hides its copy, so each shows one row fewer. The
            // id and category columns of the persons' table are hidden, and so is the position
            // column of the trades' table.
            QCOMPARE(m_doc->modelCompany1()->rowCount(), persons - 1);
            QCOMPARE(m_doc->modelCompany2()->rowCount(), trades - 1);
            QVERIFY(m_dialog->companyTable1()->isColumnHidden(m_doc->modelCompany1()->fieldIndex("id")));
            QVERIFY(
                m_dialog->companyTable1()->isColumnHidden(m_doc->modelCompany1()->fieldIndex("category")));
            QVERIFY(m_dialog->companyTable2()->isColumnHidden(m_doc->modelCompany2()->fieldIndex("pos")));
            click("pushButtonOk");
        });
        // After OK the copies are back in the models.
        QCOMPARE(m_doc->modelCompany1()->rowCount(), persons);
        QCOMPARE(m_doc->modelCompany2()->rowCount(), trades);
    }

    void addThenCancelLeavesTheEditedFlag()
    {
        const int persons = countRows(QStringLiteral("category = 1"));
        run(1, [&] {
            m_dialog->companyTable1()->addButton()->click();
            QCOMPARE(m_doc->modelCompany1()->rowCount(), persons + 1);
            click("pushButtonCancel");
        });
        // Cancel drops the added row from the model and the database, but the lists-edited flag
        // stays set.
        QCOMPARE(m_doc->modelCompany1()->rowCount(), persons);
        QCOMPARE(countRows(QStringLiteral("category = 1")), persons);
        QVERIFY(m_doc->isCompanyListsEdited());
        QVERIFY(!m_doc->isMasterDataChanged());
        // An OK with no edits therefore still marks the master data as changed.
        run(0, [this] { click("pushButtonOk"); });
        QVERIFY(m_doc->isMasterDataChanged());
    }

    void addedTradeIsStoredAtOk()
    {
        const int trades = countRows(QStringLiteral("category = 2"));
        // German users are reminded of the persons' consent before they enter anyone.
        QSettings().setValue(QLatin1String(SettingsKeys::Language), int(QLocale::German));
        run(1, [&] {
            m_dialog->companyTable2()->addButton()->click();
            QCOMPARE(m_boxes->count(), 1);
            QCOMPARE(m_boxes->last().title, QStringLiteral("Erfassung personenbezogener Daten"));
            // The language key is removed right after the reminder, so it does not affect later
            // boxes or tests.
            QSettings().remove(QLatin1String(SettingsKeys::Language));
            const int row = m_doc->modelCompany2()->rowCount() - 1;
            // The new row gets a company name through the model, and OK writes it with category 2.
            QVERIFY(m_doc->modelCompany2()->setDataByRow(row, "company", QStringLiteral("Neu GmbH")));
            click("pushButtonOk");
        });
        QCOMPARE(countRows(QStringLiteral("category = 2 AND company = 'Neu GmbH'")), 1);
        QCOMPARE(countRows(QStringLiteral("category = 2")), trades + 1);
        QVERIFY(m_doc->isMasterDataChanged());
    }

    // A diary whose company counter is one below the last id the diary
    // hands out: the company added first takes that last id, the next one is
    // refused with a message, and no company ever gets an id past it.
    void addingPastTheLastIdIsRefused()
    {
        // The company counter is set to 2147483646, so the next id handed out is 2147483647, the
        // largest signed 32-bit value.
        QVERIFY(exec(
            QStringLiteral("UPDATE id_generator SET id_counter = 2147483646 WHERE id_table = 'company'")));
        const int trades = countRows(QStringLiteral("category = 2"));
        run(1, [&] {
            m_dialog->companyTable2()->addButton()->click();
            QVERIFY(m_boxes->isEmpty());
            // The second add would need an id past that, so it is refused with a critical database
            // error naming the limit in German digit grouping, and no row is added.
            m_dialog->companyTable2()->addButton()->click();
            QCOMPARE(m_boxes->count(), 1);
            QCOMPARE(m_boxes->last().icon, MXVMessageBox::Critical);
            QCOMPARE(m_boxes->last().title, QStringLiteral("Datenbankfehler"));
            QVERIFY2(m_boxes->last().text.contains(QStringLiteral("2.147.483.647")),
                     qPrintable(m_boxes->last().text));
            QCOMPARE(m_doc->modelCompany2()->rowCount(), trades + 1);
            const int row = m_doc->modelCompany2()->rowCount() - 1;
            QVERIFY(m_doc->modelCompany2()->setDataByRow(row, "company", QStringLiteral("Letzte GmbH")));
            click("pushButtonOk");
        });
        QCOMPARE(countRows(QStringLiteral("category = 2 AND company = 'Letzte GmbH' AND id = 2147483647")),
                 1);
        QCOMPARE(countRows(QStringLiteral("category = 2")), trades + 1);
        // No company ends up with an id below 1, so the counter did not wrap to a negative or zero
        // id.
        QCOMPARE(countRows(QStringLiteral("id < 1")), 0);
        QSqlQuery counter(db());
        QVERIFY(
            counter.exec(QStringLiteral("SELECT id_counter FROM id_generator WHERE id_table = 'company'")) &&
            counter.next());
        // Read as 64 bits, so a counter that had moved past the 32-bit limit would show here.
        QCOMPARE(counter.value(0).toLongLong(), Q_INT64_C(2147483647));
    }

    void dragReordersAList()
    {
        // Three trades at positions 1, 2 and 3; the first is dragged onto the third.
        QVERIFY(insertCompany(85, 2, "", "", "Erste GmbH", "", 1));
        QVERIFY(insertCompany(86, 2, "", "", "Zweite GmbH", "", 2));
        QVERIFY(insertCompany(87, 2, "", "", "Dritte GmbH", "", 3));
        reload();
        MXVSqlTableModel* model = m_doc->modelCompany2();
        MXVCompanyTableView* view = m_dialog->companyTable2();
        Qt::DropAction result = Qt::IgnoreAction;
        run(1, [&] {
            const int column = model->fieldIndex("company");
            const QPoint from = view->visualRect(model->index(model->rowById(85), column)).center();
            const QPoint to = view->visualRect(model->index(model->rowById(87), column)).center();
            // The runner gets the drag that the view starts. It delivers enter, move and drop at
            // the target row and returns the accepted drop action, or Ignore when the drop is
            // refused.
            MXVTableView::setDragRunner([&](QDrag* drag, Qt::DropActions supported, Qt::DropAction action) {
                QDragEnterEvent enter(to, supported, drag->mimeData(), Qt::LeftButton, Qt::ShiftModifier);
                QApplication::sendEvent(view->viewport(), &enter);
                QDragMoveEvent move(to, supported, drag->mimeData(), Qt::LeftButton, Qt::ShiftModifier);
                QApplication::sendEvent(view->viewport(), &move);
                QDropEvent drop(to, supported, drag->mimeData(), Qt::LeftButton, Qt::ShiftModifier);
                drop.setDropAction(action);
                QApplication::sendEvent(view->viewport(), &drop);
                result = drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
                return result;
            });
            // A press and moves with the button held start the drag, as the user's mouse does.
            QMouseEvent press(QEvent::MouseButtonPress, from, view->viewport()->mapToGlobal(from),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &press);
            // The first move stays within the drag distance. The second lands 5 pixels past it, so
            // the view starts the drag at that move.
            for (int step : {1, QApplication::startDragDistance() + 5}) {
                const QPoint away = from + QPoint(0, step);
                QMouseEvent drag(QEvent::MouseMove, away, view->viewport()->mapToGlobal(away), Qt::NoButton,
                                 Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(view->viewport(), &drag);
            }
            // The runner is cleared before OK, so later drags in the process are not routed
            // through this lambda.
            MXVTableView::setDragRunner({});
            click("pushButtonOk");
        });
        QCOMPARE(result, Qt::MoveAction);
        QVERIFY(m_doc->isCompanyOrderChanged());
        QSqlQuery query(db());
        QVERIFY(query.exec("SELECT company FROM company WHERE id IN (85, 86, 87) ORDER BY pos"));
        QStringList order;
        while (query.next())
            order << query.value(0).toString();
        // Dropping the first entry on the third moves it behind that entry, so by position the
        // order becomes second, third, first.
        QCOMPARE(order, QStringList({"Zweite GmbH", "Dritte GmbH", "Erste GmbH"}));
    }

    void removeQuestion_data()
    {
        // table picks the persons' list (1) or the trades' list (2); answer is the button the
        // recorded question returns.
        QTest::addColumn<int>("table");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("removed");
        QTest::newRow("persons, no") << 1 << int(QMessageBox::No) << false;
        QTest::newRow("persons, yes") << 1 << int(QMessageBox::Yes) << true;
        QTest::newRow("trades, no") << 2 << int(QMessageBox::No) << false;
        QTest::newRow("trades, yes") << 2 << int(QMessageBox::Yes) << true;
    }

    void removeQuestion()
    {
        QFETCH(int, table);
        QFETCH(int, answer);
        QFETCH(bool, removed);
        // One trade (id 80) and one person (id 81), so each list has an entry added by this test
        // to remove.
        QVERIFY(insertCompany(80, 2, "", "", "Weg GmbH", "", 20));
        QVERIFY(insertCompany(81, 1, "", "Weg", "", "Gast", 20));
        reload();
        const int id = table == 1 ? 81 : 80;
        const QString where = QStringLiteral("id = %1").arg(id);
        MXVCompanyTableView* view = table == 1 ? m_dialog->companyTable1() : m_dialog->companyTable2();
        MXVSqlTableModel* model = table == 1 ? m_doc->modelCompany1() : m_doc->modelCompany2();
        // The recorder hands this answer to the next message box, which is the removal question.
        m_boxes->enqueue(QMessageBox::StandardButton(answer));
        run(1, [&] {
            view->selectRow(model->rowById(id));
            view->deleteButton()->click();
            QCOMPARE(m_boxes->count(), 1);
            QCOMPARE(m_boxes->last().title, QStringLiteral("Eintrag entfernen"));
            QCOMPARE(m_boxes->last().text,
                     QStringLiteral("Soll der gewählte Eintrag tatsächlich entfernt werden?"));
            // Yes removes the row and sets the lists-edited and user flags. No leaves all of them
            // clear.
            QCOMPARE(m_doc->isCompanyListsEdited(), removed);
            QCOMPARE(g_changedByUser, removed);
            click("pushButtonOk");
        });
        // The removal reaches the database only at OK, and only then is the master data marked as
        // changed.
        QCOMPARE(countRows(where), removed ? 0 : 1);
        QCOMPARE(m_doc->isMasterDataChanged(), removed);
    }

    void removeWithoutSelectionAsksNothing()
    {
        const int persons = countRows(QStringLiteral("category = 1"));
        run(1, [&] {
            m_dialog->companyTable1()->clearSelection();
            // With nothing selected, delete asks nothing and removes nothing, but it still sets
            // the lists-edited flag.
            m_dialog->companyTable1()->deleteButton()->click();
            QCOMPARE(m_boxes->count(), 0);
            QVERIFY(m_doc->isCompanyListsEdited());
            click("pushButtonOk");
        });
        QCOMPARE(countRows(QStringLiteral("category = 1")), persons);
    }

    void typesOfTheFirstThreePersonsAreFixed()
    {
        // Id 90 is added beside the new diary's ids 1 to 3, whose types are fixed.
        QVERIFY(insertCompany(90, 1, "", "Gast", "", "Besucher", 10));
        reload();
        MXVSqlTableModel* model = m_doc->modelCompany1();
        MXVCompanyTableView* view = m_dialog->companyTable1();
        run(1, [&] {
            const int typeColumn = model->fieldIndex("type");
            const int lastColumn = model->fieldIndex("lastname");
            for (int id : {1, 2, 3, 90}) {
                for (int column : {typeColumn, lastColumn}) {
                    const QModelIndex index = model->index(model->rowById(id), column);
                    // The flag is cleared before every attempt, because opening an editor is what
                    // sets it.
                    g_changedByUser = false;
                    view->edit(index);
                    QWidget* editor = view->indexWidget(index);
                    // Only the type column of ids 1 to 3 refuses an editor. Every other cell opens
                    // one and sets the user flag.
                    const bool expected = !(id <= 3 && column == typeColumn);
                    QVERIFY2((editor != nullptr) == expected,
                             qPrintable(QStringLiteral("id %1 column %2").arg(id).arg(column)));
                    QCOMPARE(g_changedByUser, expected);
                    if (editor)
                        QTest::keyClick(editor, Qt::Key_Escape);
                    QVERIFY(!view->indexWidget(index));
                }
            }
            click("pushButtonCancel");
        });
    }

    void listsStayEditableForLockedReports()
    {
        MXVTableView sectionTable;
        // A plain MXVTableView follows this event, but the company tables and their add buttons
        // stay usable. The event is posted, so sendPostedEvents delivers it before the checks.
        BtEventsController::instance()->publish(SetTablesEditableEvent, false);
        QCoreApplication::sendPostedEvents();
        QVERIFY(!sectionTable.isEditable());
        QVERIFY(m_dialog->companyTable1()->isEditable());
        QVERIFY(m_dialog->companyTable2()->addButton()->isEnabled());
        // Tables are made editable again, so later tests start unlocked.
        BtEventsController::instance()->publish(SetTablesEditableEvent, true);
        QCoreApplication::sendPostedEvents();
    }

    // --- column widths -------------------------------------------------------------------------

    void columnWidths_data()
    {
        // Widths as stored for the persons' table, starting at the type column: none, a full list
        // of twelve ending in 0, or a short list of five.
        QTest::addColumn<QList<int>>("storedWidths");
        QTest::newRow("none stored") << QList<int>();
        QTest::newRow("twelve") << QList<int>({41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 0});
        QTest::newRow("five") << QList<int>({61, 62, 63, 64, 65});
    }

    void columnWidths()
    {
        QFETCH(QList<int>, storedWidths);
        if (!storedWidths.isEmpty())
            QSettings().setValue(QLatin1String(SettingsKeys::Company1ColumnWidths), widthTexts(storedWidths));
        reload();
        m_dialog->resize(900, 600);
        QHeaderView* header = m_dialog->companyTable1()->horizontalHeader();
        run(1, [&] {
            QApplication::processEvents();
            // Section 2 is the type column, and stored width i belongs to section 2 + i.
            const int type = 2;
            // Pixels as stored for the first eleven at most (the last one may stretch).
            for (int i = 0; i < qMin(10, storedWidths.size()); ++i)
                QCOMPARE(header->sectionSize(type + i), storedWidths.at(i));
            // The columns a short list leaves out share the rest by what they
            // show, each at least as wide as its title.
            int shared = 0;
            int titles = 0;
            // Sums the widths and title widths of the columns after a short stored list. Each
            // column is checked against its title only when the space they share covers all the
            // titles.
            for (int i = storedWidths.size(); i < 10; ++i) {
                shared += header->sectionSize(type + i);
                titles += m_dialog->companyTable1()->textWidth(type + i);
            }
            for (int i = storedWidths.size(); shared >= titles && i < 10; ++i)
                QVERIFY2(header->sectionSize(type + i) >= m_dialog->companyTable1()->textWidth(type + i),
                         qPrintable(QString::number(i)));
            click("pushButtonOk");
        });
        // The widths the user set are stored again at the end, a 0 for every
        // other column from the type on; with none set nothing is stored.
        const QStringList saved =
            QSettings().value(QLatin1String(SettingsKeys::Company1ColumnWidths)).toStringList();
        // With widths given, twelve entries are stored: the first min(11, n) as given and 0 for
        // the rest. For the five-width row that is 61 to 65 followed by seven zeros.
        QCOMPARE(saved.size(), storedWidths.isEmpty() ? 0 : 12);
        for (int i = 0; i < saved.size(); ++i)
            QCOMPARE(saved.at(i).toInt(), i < qMin(11, storedWidths.size()) ? storedWidths.at(i) : 0);
        if (!storedWidths.isEmpty())
            QCOMPARE(saved.at(1).toInt(), header->sectionSize(3));
    }

    // Widths a store written elsewhere holds past any screen, past 32 bits or
    // below nothing are held to what the dialog can show (the sum of such
    // widths once overflowed in the column layout).
    void storedWidthsNoDialogCanShow_data()
    {
        QTest::addColumn<QStringList>("stored");
        // Each row gives stored strings and the section widths expected from section 2 on; values
        // above the cap show as 7680 and values below zero show as the header minimum.
        QTest::addColumn<QList<int>>("shown"); // -1: the header's minimum
        QStringList billions;
        for (int i = 0; i < 12; ++i)
            billions << QStringLiteral("2147483647");
        // Twelve widths of 2147483647 each: adding them up overflows 32 bits, yet each column
        // shows the cap.
        QTest::newRow("2^31 - 1 each") << billions << QList<int>({7680, 7680, 7680, 7680, 7680, 7680, 7680});
        // 4294967303 is 2^32 + 7, so keeping only its low 32 bits would give 7; it must show the
        // cap instead. The last stored value, 120, shows as it is.
        QTest::newRow("past 32 and 64 bits")
            << QStringList{QStringLiteral("4294967303"), QStringLiteral("99999999999"),
                           QStringLiteral("99999999999999999999"), QStringLiteral("120")}
            << QList<int>({7680, 7680, 7680, 120});
        QTest::newRow("negative") << QStringList{QStringLiteral("-5"), QStringLiteral("-2147483648"),
                                                 QStringLiteral("-4294967303"), QStringLiteral("120")}
                                  << QList<int>({-1, -1, -1, 120});
    }
    void storedWidthsNoDialogCanShow()
    {
        QFETCH(QStringList, stored);
        QFETCH(QList<int>, shown);
        QSettings().setValue(QLatin1String(SettingsKeys::Company1ColumnWidths), stored);
        reload();
        m_dialog->resize(900, 600);
        QHeaderView* header = m_dialog->companyTable1()->horizontalHeader();
        run(1, [&] {
            QApplication::processEvents();
            for (int i = 0; i < shown.size(); ++i)
                QCOMPARE(header->sectionSize(2 + i),
                         shown.at(i) < 0 ? header->minimumSectionSize() : shown.at(i));
            click("pushButtonOk");
        });
    }

    // Without stored widths the columns share the width as the dialog grows;
    // a column the user has sized keeps its width.
    void sharesFollowTheWidthUntilTheUserSizesAColumn()
    {
        // No widths are stored, so both tables share the available width by the columns' content.
        m_dialog->resize(800, 600);
        int followed = 0;
        int kept = 0;
        run(1, [&] {
            QApplication::processEvents();
            QHeaderView* untouched = m_dialog->companyTable2()->horizontalHeader();
            QHeaderView* sized = m_dialog->companyTable1()->horizontalHeader();
            // Width of the untouched table's section 3 before the dialog grows.
            const int before = untouched->sectionSize(3);
            // The user drags the column's right border.
            const QPoint border(sized->sectionViewportPosition(3) + sized->sectionSize(3) - 1,
                                sized->height() / 2);
            // The border is moved by 150 minus the current width, e.g. 90 wide means 60 pixels to
            // the right, which makes section 3 exactly 150 wide.
            const QPoint to = border + QPoint(150 - sized->sectionSize(3), 0);
            QTest::mousePress(sized->viewport(), Qt::LeftButton, Qt::NoModifier, border);
            QMouseEvent drag(QEvent::MouseMove, to, sized->viewport()->mapToGlobal(to), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(sized->viewport(), &drag);
            QTest::mouseRelease(sized->viewport(), Qt::LeftButton, Qt::NoModifier, to);
            m_dialog->resize(1200, 600);
            QApplication::processEvents();
            // Widening from 800 to 1200 gives the untouched column more width, while the column
            // the user sized keeps 150.
            followed = untouched->sectionSize(3) - before;
            kept = sized->sectionSize(3);
            click("pushButtonCancel");
        });
        QVERIFY2(followed > 0, qPrintable(QString::number(followed)));
        QCOMPARE(kept, 150);
    }

    void widthsFromASettingsFileApplyAtTheNextShow()
    {
        m_dialog->resize(900, 600);
        // A first run shows the dialog once, so the widths below arrive after it has been laid
        // out.
        run(1, [this] { click("pushButtonOk"); });
        const QList<int> widths = {71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 0};
        QSettings().setValue(QLatin1String(SettingsKeys::Company2ColumnWidths), widthTexts(widths));
        // Setting the flag, as reading a settings file does, makes the next show load the stored
        // widths for sections 2 to 11 and then clear the flag.
        g_companyColumnWidthsChanged = true;
        QHeaderView* header = m_dialog->companyTable2()->horizontalHeader();
        run(1, [&] {
            QApplication::processEvents();
            for (int i = 0; i < 10; ++i)
                QCOMPARE(header->sectionSize(2 + i), widths.at(i));
            click("pushButtonCancel");
        });
        QVERIFY(!g_companyColumnWidthsChanged);
    }

    // --- output formats ------------------------------------------------------------------------

    void formatsWithNothingStored()
    {
        // With no stored settings, format 1 is empty, company, type, with only the type in
        // brackets. Format 2 is empty, last name, company, type, with only the type in brackets.
        QCOMPARE(getCompanyOutputFormat1FieldIdx1(), 0);
        QCOMPARE(getCompanyOutputFormat1FieldIdx2(), 4);
        QCOMPARE(getCompanyOutputFormat1FieldIdx3(), 1);
        QCOMPARE(getCompanyOutputFormat1Field2InBrackets(), false);
        QCOMPARE(getCompanyOutputFormat1Field3InBrackets(), true);
        QCOMPARE(getCompanyOutputFormat2FieldIdx1(), 0);
        QCOMPARE(getCompanyOutputFormat2FieldIdx2(), 3);
        QCOMPARE(getCompanyOutputFormat2FieldIdx3(), 4);
        QCOMPARE(getCompanyOutputFormat2FieldIdx4(), 1);
        QCOMPARE(getCompanyOutputFormat2Field3InBrackets(), false);
        QCOMPARE(getCompanyOutputFormat2Field4InBrackets(), true);
        // The examples use a sample company and join fields with two spaces. The empty first field
        // adds nothing, so the example starts with the company name.
        QCOMPARE(edit("ldtFormat1Example")->text(), QStringLiteral("Mustermann & Söhne  (Architekt)"));
        QCOMPARE(edit("ldtFormat2Example")->text(),
                 QStringLiteral("Mustermann  Mustermann & Söhne  (Architekt)"));
        // Each field combo offers twelve fields; index 1 is the type.
        QCOMPARE(combo("cbxFormat2Field4")->count(), 12);
        QCOMPARE(combo("cbxFormat2Field4")->itemText(1), QStringLiteral("Typ/Gewerk"));
        QCOMPARE(combo("cbxFormat2Field4")->currentText(), QStringLiteral("Typ/Gewerk"));
    }

    void formatExamples_data()
    {
        QTest::addColumn<QList<int>>("format1");
        QTest::addColumn<QList<int>>("format2");
        QTest::addColumn<QString>("example1");
        QTest::addColumn<QString>("example2");
        // fields, then the bracket boxes
        QTest::newRow("brackets on fields 2 and 3")
            << QList<int>({0, 4, 1, 1, 1}) << QList<int>({0, 3, 4, 1, 1, 1})
            << "(Mustermann & Söhne,  Architekt)"
            << "Mustermann  (Mustermann & Söhne,  Architekt)";
        // A bracket box on an empty field opens no bracket.
        QTest::newRow("bracket on an empty field opens none")
            << QList<int>({2, 0, 3, 1, 0}) << QList<int>({2, 3, 0, 4, 1, 0}) << "Karl  Mustermann"
            << "Karl  Mustermann  Mustermann & Söhne";
        // The email in field 3 opens a bracket, and because field 4 is empty the bracket closes
        // after the email.
        QTest::newRow("open bracket closed when the last field is empty")
            << QList<int>({3, 4, 0, 1, 1}) << QList<int>({0, 0, 11, 0, 1, 1})
            << "Mustermann  (Mustermann & Söhne)"
            << "(info@mustermann-soehne.example)";
        QTest::newRow("all empty") << QList<int>({0, 0, 0, 1, 1}) << QList<int>({0, 0, 0, 0, 1, 1}) << ""
                                   << "";
    }

    void formatExamples()
    {
        QFETCH(QList<int>, format1);
        QFETCH(QList<int>, format2);
        QFETCH(QString, example1);
        QFETCH(QString, example2);
        // Setting the widgets directly, without running the dialog, updates the examples and the
        // globals at once.
        combo("cbxFormat1Field1")->setCurrentIndex(format1.at(0));
        combo("cbxFormat1Field2")->setCurrentIndex(format1.at(1));
        combo("cbxFormat1Field3")->setCurrentIndex(format1.at(2));
        box("chbxFormat1Field2InBrackets")->setChecked(format1.at(3));
        box("chbxFormat1Field3InBrackets")->setChecked(format1.at(4));
        combo("cbxFormat2Field1")->setCurrentIndex(format2.at(0));
        combo("cbxFormat2Field2")->setCurrentIndex(format2.at(1));
        combo("cbxFormat2Field3")->setCurrentIndex(format2.at(2));
        combo("cbxFormat2Field4")->setCurrentIndex(format2.at(3));
        box("chbxFormat2Field3InBrackets")->setChecked(format2.at(4));
        box("chbxFormat2Field4InBrackets")->setChecked(format2.at(5));
        QCOMPARE(edit("ldtFormat1Example")->text(), example1);
        QCOMPARE(edit("ldtFormat2Example")->text(), example2);
        // The globals are live: names formatted anywhere follow at once.
        QCOMPARE(getCompanyOutputFormat1FieldIdx2(), format1.at(1));
        QCOMPARE(getCompanyOutputFormat2Field4InBrackets(), bool(format2.at(5)));
        // Only the all-empty row has an empty first example. There, both display-name functions
        // give an empty string for any company.
        if (example1.isEmpty()) {
            const QMap<QString, QString> company = {
                {"lastname", "Meier"}, {"company", "Bau"}, {"type", "Maurer"}};
            QCOMPARE(companyDisplayName1(company, false), QString());
            QCOMPARE(companyDisplayName2(company, false), QString());
        }
    }

    void unknownStoredFieldReadsAsEmpty()
    {
        QSettings settings;
        // Fields are stored by name. An unknown name reads as the empty field (index 0, shown as
        // the empty entry), and a known name maps to its field.
        settings.setValue(QStringLiteral("CompanyOutputFormats/format1Field2"), QStringLiteral("foo"));
        settings.setValue(QStringLiteral("CompanyOutputFormats/format2Field3"), QStringLiteral("email"));
        settings.setValue(QStringLiteral("CompanyOutputFormats/format2Field4InBrackets"), false);
        // Building a dialog reads the stored formats into the globals.
        MXVProjectDataWidget dialog;
        QCOMPARE(getCompanyOutputFormat1FieldIdx2(), 0);
        QCOMPARE(dialog.findChild<QComboBox*>("cbxFormat1Field2")->currentText(), QStringLiteral("- leer -"));
        QCOMPARE(getCompanyOutputFormat2FieldIdx3(), int(CompanyFieldEmail));
        QCOMPARE(getCompanyOutputFormat2Field4InBrackets(), false);
    }

    void defaultsButtonsStoreOnlyAtOk()
    {
        run(2, [this] {
            combo("cbxFormat1Field1")->setCurrentIndex(CompanyFieldCity);
            combo("cbxFormat1Field3")->setCurrentIndex(CompanyFieldEmpty);
            box("chbxFormat1Field2InBrackets")->setChecked(true);
            combo("cbxFormat2Field2")->setCurrentIndex(CompanyFieldMobile);
            box("chbxFormat2Field4InBrackets")->setChecked(false);
            click("pushButtonOk");
        });
        QSettings settings;
        // OK stores each chosen field under its name and each bracket box as a bool.
        QCOMPARE(settings.value("CompanyOutputFormats/format1Field1").toString(), QStringLiteral("city"));
        QCOMPARE(settings.value("CompanyOutputFormats/format1Field3").toString(), QStringLiteral("empty"));
        QCOMPARE(settings.value("CompanyOutputFormats/format2Field2").toString(), QStringLiteral("mobile"));
        QCOMPARE(settings.value("CompanyOutputFormats/format2Field4InBrackets").toBool(), false);

        run(2, [this] {
            // The defaults buttons reset the globals and the example at once, while the stored
            // settings keep the earlier values until OK.
            click("pbFormat1Defaults");
            click("pbFormat2Defaults");
            QCOMPARE(getCompanyOutputFormat1FieldIdx1(), 0);
            QCOMPARE(getCompanyOutputFormat1FieldIdx3(), 1);
            QCOMPARE(getCompanyOutputFormat1Field2InBrackets(), false);
            QCOMPARE(getCompanyOutputFormat2FieldIdx2(), 3);
            QCOMPARE(getCompanyOutputFormat2Field4InBrackets(), true);
            QCOMPARE(edit("ldtFormat1Example")->text(), QStringLiteral("Mustermann & Söhne  (Architekt)"));
            QCOMPARE(QSettings().value("CompanyOutputFormats/format1Field1").toString(),
                     QStringLiteral("city"));
            // Print is disabled while the format tab is shown.
            QVERIFY(!m_dialog->findChild<QPushButton*>("pbPrint")->isEnabled());
            click("pushButtonOk");
        });
        // OK then writes the defaults: empty for field 1 of format 1, last name for field 2 of
        // format 2, and brackets on field 4.
        QCOMPARE(settings.value("CompanyOutputFormats/format1Field1").toString(), QStringLiteral("empty"));
        QCOMPARE(settings.value("CompanyOutputFormats/format2Field2").toString(), QStringLiteral("lastname"));
        QCOMPARE(settings.value("CompanyOutputFormats/format2Field4InBrackets").toBool(), true);
    }

    void formatTabShowsGlobalsChangedElsewhere()
    {
        // As after reading a settings file: the globals change while the dialog is hidden.
        setCompanyOutputFormat1FieldIdx3(CompanyFieldTelephone);
        run(2, [this] {
            QCOMPARE(combo("cbxFormat1Field3")->currentIndex(), int(CompanyFieldTelephone));
            QCOMPARE(edit("ldtFormat1Example")->text(),
                     QStringLiteral("Mustermann & Söhne  (Tel. 0123-45678)"));
            click("pushButtonCancel");
        });
    }

    // --- printing and tabs ---------------------------------------------------------------------

    void printButtonStoresThenAsksForTheTabsPrintout()
    {
        QSignalSpy sheets(m_dialog.get(), &MXVProjectDataWidget::si_printProjectdata);
        QSignalSpy lists(m_dialog.get(), &MXVProjectDataWidget::si_printCompanyList);
        // A person copy (category -1) added to check that printing keeps it hidden.
        QVERIFY(insertCompany(62, -1, "", "Alt", "", "Bauherr", 9));
        reload();
        run(0, [&] {
            edit("lineEditProjectname")->setText("Gedruckt");
            // On the first tab, print stores the record before asking for the project sheet; on
            // the list tab, it asks for the company list.
            click("pbPrint");
            QCOMPARE(sheets.count(), 1);
            QCOMPARE(stored("name").toString(), QStringLiteral("Gedruckt"));
            m_dialog->setCurrentTab(1);
            click("pbPrint");
            QCOMPARE(lists.count(), 1);
            // The frozen copies stay out of sight after printing.
            QCOMPARE(m_doc->modelCompany1()->rowById(62), -1);
            click("pushButtonCancel");
        });
        // Printing stored the record; Cancel does not undo that.
        QCOMPARE(stored("name").toString(), QStringLiteral("Gedruckt"));
        QCOMPARE(sheets.count(), 1);
    }

    void tabsAndWindowIcons()
    {
        auto* tabs = m_dialog->findChild<QTabWidget*>("tabWidget");
        // Tab numbers above the last tab open the last one, e.g. 7 opens tab 2. Every tab has a
        // window icon.
        for (int tab : {0, 1, 2, 7}) {
            m_dialog->setCurrentTab(tab);
            QCOMPARE(tabs->currentIndex(), qMin(tab, 2));
            QVERIFY(!m_dialog->windowIcon().isNull());
        }
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Projektdaten"));
        // The context help button is removed from the title bar.
        QVERIFY(!(m_dialog->windowFlags() & Qt::WindowContextHelpButtonHint));
    }

    void closedDiaryEmptiesAndDisablesTheDialog()
    {
        run(0, [this] {
            box("cb_address1")->setChecked(true);
            box("checkBoxEmptyCategories")->setChecked(true);
            click("pushButtonOk");
        });
        QVERIFY(m_dialog->isEnabled());
        // Closing the document disables the dialog, drops its document and models, and clears its
        // fields and address choices. The check box for empty categories stays as stored.
        m_doc->close();
        QVERIFY(!m_dialog->isEnabled());
        QVERIFY(!m_dialog->document());
        QVERIFY(!m_dialog->allCompanyModel());
        QVERIFY(!m_dialog->companyTable1()->model());
        QVERIFY(edit("lineEditProjectname")->text().isEmpty());
        QVERIFY(!box("cb_address1")->isChecked());
        QVERIFY(box("checkBoxEmptyCategories")->isChecked());
        QCOMPARE(combo("combo_address1")->count(), 0);
    }

    void loadingResetsThePrintOrder()
    {
        // Sort field and direction of list 1 are changed before the dialog opens.
        g_companyList1SortField = QStringLiteral("lastname");
        g_companyListSortOrders[1] = Qt::DescendingOrder;
        run(1, [this] { click("pushButtonCancel"); });
        // Opening the dialog resets both lists to sort by position, and list 1 to ascending order.
        QCOMPARE(g_companyList1SortField, QStringLiteral("pos"));
        QCOMPARE(g_companyList2SortField, QStringLiteral("pos"));
        QCOMPARE(g_companyListSortOrders[1], int(Qt::AscendingOrder));
    }
};

// Builds the test executable's entry point for this class.
RVZ_TEST_MAIN(TestProjectData)
#include "tst_projectdata.moc"
