/*
 * Tests that the import button of the project data dialog first writes the dialog's record and
 * lists to the document's database, and only then asks for the import source. init gives every
 * test a new document and clears its master-data flag and g_changedByUser. The dialog is connected
 * to the document's open and close signals. Each test runs the dialog with ModalDriver::exec and
 * registers a whenModal handler for each nested dialog before the click that opens it. It then
 * checks the result with SQL through query and through the document's models.
 */
#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "ModalDriver.h"
#include "TestMain.h"

#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"
#include "masterdata/MXVCompanyImportDialog.h"
#include "masterdata/MXVCompanyImportSelectDialog.h"
#include "masterdata/MXVImportSelectDialog.h"
#include "masterdata/MXVProjectDataWidget.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

// The import button of the project data dialog: it stores the dialog's record
// and lists first, then lets the user choose the source.
class TestProjectDataImport : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    std::unique_ptr<MXVDocument> m_doc;
    std::unique_ptr<MXVProjectDataWidget> m_dialog;

    static QVariant query(const QString& sql)
    {
        QSqlQuery q(*MXVDocument::getDatabase());
        return q.exec(sql) && q.next() ? q.value(0) : QVariant(QStringLiteral("<none>"));
    }
    QLineEdit* projectName() const
    {
        return m_dialog->findChild<QLineEdit*>(QStringLiteral("lineEditProjectname"));
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void init()
    {
        m_boxes = std::make_unique<MessageBoxRecorder>();
        m_doc = std::make_unique<MXVDocument>();
        m_dialog = std::make_unique<MXVProjectDataWidget>();
        // Connected before newDocument, so any documentOpened or documentClosed it emits reaches
        // the dialog.
        connect(m_doc.get(), &MXVDocument::documentOpened, m_dialog.get(),
                &MXVProjectDataWidget::slotDocumentOpened);
        connect(m_doc.get(), &MXVDocument::documentClosed, m_dialog.get(),
                &MXVProjectDataWidget::slotDocumentClosed);
        // newDocument(false) must succeed before the flags are cleared, so each test starts with
        // the master data marked unchanged.
        QVERIFY(m_doc->newDocument(false));
        m_doc->clearMasterDataChanged();
        g_changedByUser = false;
    }

    void cleanup()
    {
        // Only a valid document is closed. The dialog is freed before the document it is connected
        // to.
        if (m_doc && m_doc->isValid())
            m_doc->close();
        m_dialog.reset();
        m_doc.reset();
        m_boxes.reset();
    }

    void storesFirstAndACancelledChoiceChangesNothingElse()
    {
        // Category-1 companies before the test, so the later checks expect exactly one more after
        // appendCompany1.
        const int persons = query(QStringLiteral("SELECT COUNT(*) FROM company WHERE category = 1")).toInt();
        FileDialogRecorder files;
        // The queued cancel answers the file dialog, and files.count() checks below that exactly
        // one was asked for.
        files.enqueueCancel();
        bool asked = false;
        m_dialog->setCurrentTab(0);
        ModalDriver::exec(*m_dialog, [&] {
            QVERIFY(m_dialog->findChild<QPushButton*>(QStringLiteral("pbImport"))->isEnabled());
            projectName()->setText(QStringLiteral("Vor dem Import"));
            // Adds a category-1 company while the dialog is open. The handler below expects it
            // already written to the database when the source dialog appears.
            QVERIFY(m_doc->appendCompany1(QStringLiteral("Bauleiter")) >= 0);
            ModalDriver::whenModal<MXVImportSelectDialog>([&](MXVImportSelectDialog* source) {
                asked = true;
                // The record and the lists are in the file before the source is chosen.
                QCOMPARE(query(QStringLiteral("SELECT name FROM mxv WHERE id = 1")).toString(),
                         QStringLiteral("Vor dem Import"));
                QCOMPARE(query(QStringLiteral("SELECT COUNT(*) FROM company WHERE category = 1")).toInt(),
                         persons + 1);
                // Storing the record counts as a change of the master data; the cancelled import adds none.
                m_doc->setMasterDataChanged(false);
                // Choosing this source leads to the cancelled file dialog, after which the source
                // dialog is closed as Rejected.
                ModalDriver::click(*source, "btnImportZezData");
                QVERIFY(!source->isVisible());
                QCOMPARE(source->result(), int(QDialog::Rejected));
            });
            ModalDriver::click(*m_dialog, "pbImport");
            // The project data dialog stays open after a cancelled import.
            QVERIFY(m_dialog->isVisible());
            ModalDriver::click(*m_dialog, "pushButtonCancel");
        });
        QVERIFY(asked);
        QCOMPARE(files.count(), 1);
        // Still false after the flag was cleared in the handler, so the cancelled choice marked no
        // change.
        QVERIFY(!m_doc->isMasterDataChanged());
        // A later Cancel of the project data dialog does not undo that store.
        QCOMPARE(query(QStringLiteral("SELECT name FROM mxv WHERE id = 1")).toString(),
                 QStringLiteral("Vor dem Import"));
        QCOMPARE(query(QStringLiteral("SELECT COUNT(*) FROM company WHERE category = 1")).toInt(),
                 persons + 1);
    }

    void addressImportShowsItsRowsAtOnce()
    {
        // A two-line file in the temporary directory, one company name per line, for the external
        // import to read.
        const QString path = m_dir.filePath(QStringLiteral("firms.csv"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("Volt GmbH\nDach AG\n");
        out.close();
        FileDialogRecorder files;
        // The queued path answers the file dialog of the external import.
        files.enqueue(path);
        // Rows of modelCompany2 before the import. The test expects two more, one for each line of
        // the file.
        const int trades = m_doc->modelCompany2()->rowCount();
        m_dialog->setCurrentTab(1);
        ModalDriver::exec(*m_dialog, [&] {
            ModalDriver::whenModal<MXVImportSelectDialog>([&](MXVImportSelectDialog* source) {
                // Handlers nest in the order the dialogs appear: source choice, then the import
                // wizard, then its selection step. Each is registered before the click that opens
                // it.
                ModalDriver::whenModal<MXVCompanyImportDialog>([](MXVCompanyImportDialog* wizard) {
                    ModalDriver::whenModal<MXVCompanyImportSelectDialog>(
                        [](MXVCompanyImportSelectDialog* step) {
                            step->assignmentBox(0)->setCurrentIndex(4);
                            ModalDriver::click(*step, "pbImport");
                        });
                    ModalDriver::click(*wizard, "pbNext");
                });
                ModalDriver::click(*source, "btnImportExternalData");
                QCOMPARE(source->result(), int(QDialog::Accepted));
            });
            ModalDriver::click(*m_dialog, "pbImport");
            // Checked while the project data dialog is still open: the imported rows are in the
            // model as soon as the import button returns.
            QCOMPARE(m_doc->modelCompany2()->rowCount(), trades + 2);
            ModalDriver::click(*m_dialog, "pushButtonCancel");
        });
        // Still set after the dialog's Cancel, and the imported rows stay both in the database and
        // in the model.
        QVERIFY(m_doc->isMasterDataChanged());
        QCOMPARE(
            query(QStringLiteral("SELECT COUNT(*) FROM company WHERE company IN ('Volt GmbH', 'Dach AG')"))
                .toInt(),
            2);
        QCOMPARE(m_doc->modelCompany2()->rowCount(), trades + 2);
    }
};

RVZ_TEST_MAIN(TestProjectDataImport)
#include "tst_projectdataimport.moc"
