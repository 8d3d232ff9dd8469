/*
 * Tests the document field of material rows against a real saved diary. A temporary folder holds
 * the diary file and, once created, its documents database. The field is bound to one record
 * through setRecord. Recorders stand in for the file dialog and the message boxes, and a handler
 * stands in for the desktop's open call. Each test clicks the field's buttons, then reads back the
 * documents table as "name:status" rows and the saved diary's document column. writeBack plays the
 * cell editor's part of copying the shown name into the row, so tests call it before save or close
 * to compare row and documents database in step.
 */
#include "DiaryFixture.h"
#include "FakeMainWindow.h"
#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include "document/DocumentsConnection.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"
#include "entry/MXVFileLineEdit.h"
#include "platform/DesktopServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

namespace {

// Serves both as the table the field is bound to and as the table name the documents database
// files each attachment under.
const QString kMaterial = QStringLiteral("entry_constructionmaterial");

// A saved diary with material rows 1 and 2 in report 1 and row 3 in report 2,
// open through the program's own document.
class Diary
{
public:
    // Each step runs only if the one before it succeeded, so m_valid is false after the first
    // failure, and every test checks isValid before going on. Saving to path() puts the diary file
    // on disk, which bdd() and savedDocumentName read from.
    Diary() { m_valid = m_dir.isValid() && m_doc.newDocument(true) && addRows() && m_doc.save(path()) == 0; }
    // The body runs before any member is destroyed, and m_doc is declared after m_dir, so the
    // document is closed and destroyed while the temporary folder and its files still exist.
    ~Diary()
    {
        if (m_doc.isValid())
            m_doc.close();
    }

    bool isValid() const { return m_valid; }
    MXVDocument* doc() { return &m_doc; }
    // The diary always has the fixed name "Bau.bb2", which is why missingDocumentsDatabase can
    // look for "Bau.bdd" in the message text.
    QString path() const { return m_dir.filePath(QStringLiteral("Bau.bb2")); }
    // The documents database path is derived by MXVDocument from the diary path; tests check
    // whether this file exists to tell whether the program created it.
    QString bdd() const { return MXVDocument::documentsDatabasePath(path()); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

    // A file of that size (sparse) or content in the diary's folder.
    QString makeFile(const QString& name, const QByteArray& content, qint64 size = -1) const
    {
        QFile f(file(name));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(content);
        if (size >= 0)
            f.resize(size);
        return f.fileName();
    }

    // "name:status" of every row of the documents database, by id.
    QStringList documents(const QString& where = QString()) const
    {
        // Without a documents database file this returns an empty list, the same as a database
        // with no rows.
        if (!QFileInfo::exists(bdd()))
            return {};
        // A fresh connection for each call, released when the function returns.
        DocumentsConnection c(bdd());
        QSqlQuery q(c.db());
        q.exec("SELECT documentname, status FROM documents " + where + " ORDER BY id");
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString() + ':' + q.value(1).toString();
        return rows;
    }

    // The document column of a material row, as the saved diary file holds it.
    QString savedDocumentName(int recordId) const
    {
        // Reads the diary file through its own read-only connection instead of the program's
        // database, so the result is what save wrote to disk and not what the open models hold.
        const QString name = QStringLiteral("saved-diary");
        QString result;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
            db.setDatabaseName(path());
            db.setConnectOptions("QSQLITE_OPEN_READONLY");
            db.open();
            QSqlQuery q(db);
            q.prepare("SELECT document FROM entry_constructionmaterial WHERE id = ?");
            q.addBindValue(recordId);
            if (q.exec() && q.next())
                result = q.value(0).toString();
        }
        // Removed only after the inner block has destroyed the database handle and the query,
        // since Qt warns when a connection that is still referenced is removed.
        QSqlDatabase::removeDatabase(name);
        return result;
    }

private:
    // Writes through the program's open diary database. Report 2 gets id 2; material rows 1 and 2
    // go to entry 1 and row 3 to entry 2, each with pos equal to its id. Once a step fails, ok
    // stays false and no later insert runs.
    bool addRows()
    {
        QSqlDatabase db = *MXVDocument::getDatabase();
        // A new diary starts with report 1.
        bool ok = DiaryFixture::insertRow(db, "entry",
                                          {{"id", 2}, {"number", "002"}, {"inspection_date", "2026-05-05"}});
        for (int id : {1, 2, 3})
            ok = ok && DiaryFixture::insertRow(db, kMaterial,
                                               {{"id", id}, {"entry_id", id == 3 ? 2 : 1}, {"pos", id}});
        return ok;
    }

    // Declared before m_doc so that it outlives the document; see the destructor.
    QTemporaryDir m_dir;
    MXVDocument m_doc;
    bool m_valid = false;
};

// What the cell editor does when editing ends: the shown name goes into the row.
void writeBack(MXVFileLineEdit& field, MXVDocument* doc, int entryId, int recordId)
{
    // Without an attach or a removal the shown text is not written, the same rule documentCell
    // checks for the real delegate.
    if (field.changeMarker() == MXVFileLineEdit::NoChange)
        return;
    // fetchAll makes sure the row with recordId is loaded before setDataById looks it up by id;
    // the marker is reset before the submit writes the row.
    MXVSqlTableModel* model = doc->modelEntryConstructionmaterial(entryId);
    model->fetchAll();
    model->setDataById(recordId, "document", field.text());
    field.setChangeMarker(MXVFileLineEdit::NoChange);
    model->submitAllAndFetch();
}

} // namespace

// Every test gets new recorders and a new desktop handler from init, and cleanup removes them, so
// no queued answer or recorded request passes from one test to the next.
class TestFileLineEdit : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeMainWindow> m_window;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    std::unique_ptr<FileDialogRecorder> m_files;
    // Local paths the desktop handler was asked to open, in the order asked.
    QStringList m_opened;

    // Attaches the file to the record through the field's add button.
    static void attach(MXVFileLineEdit& field, FileDialogRecorder& files, const QString& path)
    {
        // The path is queued before the click because the click opens the file dialog at once and
        // the recorder answers it with the next queued path.
        files.enqueue(path);
        field.addButton()->click();
    }

private slots:
    void init()
    {
        m_window = std::make_unique<FakeMainWindow>();
        m_boxes = std::make_unique<MessageBoxRecorder>();
        m_files = std::make_unique<FileDialogRecorder>();
        m_opened.clear();
        // The handler records the path and reports success, so opening a document launches no
        // external program.
        DesktopServices::setHandler([this](const QUrl& url) {
            m_opened << url.toLocalFile();
            return true;
        });
    }

    void cleanup()
    {
        // The handler is cleared first, then the recorders are destroyed in the reverse order of
        // their creation.
        DesktopServices::setHandler({});
        m_files.reset();
        m_boxes.reset();
        m_window.reset();
    }

    // A first attach: the file is copied into the documents database with status 1, the field
    // shows its name, the add button gives way to open and remove, and both change flags are
    // raised. After writeBack and save the status reads 0 and the saved row names "Plan.pdf".
    void attachThenSave()
    {
        Diary diary;
        QVERIFY(diary.isValid());
        MXVFileLineEdit field(nullptr, false);
        field.setRecord(diary.doc(), 1, kMaterial, 1);
        // Both flags are lowered first so that the checks after the attach prove the attach raised
        // them.
        diary.doc()->setDocumentsChanged(false);
        g_changedByUser = false;
        attach(field, *m_files, diary.makeFile("Plan.pdf", "%PDF plan"));

        QCOMPARE(m_files->last().caption, QStringLiteral("Dokument auswählen"));
        QCOMPARE(field.text(), QStringLiteral("Plan.pdf"));
        QCOMPARE(field.changeMarker(), int(MXVFileLineEdit::DocumentAttached));
        QVERIFY(!field.isBusy());
        QVERIFY(g_changedByUser);
        QVERIFY(diary.doc()->isDocumentsChanged());
        QVERIFY(field.addButton()->isHidden());
        QVERIFY(!field.openButton()->isHidden());
        QVERIFY(!field.removeButton()->isHidden());
        QCOMPARE(diary.documents(), QStringList{"Plan.pdf:1"});
        writeBack(field, diary.doc(), 1, 1);

        QCOMPARE(diary.doc()->save(), 0);
        QCOMPARE(diary.documents(), QStringList{"Plan.pdf:0"});
        QCOMPARE(diary.savedDocumentName(1), QStringLiteral("Plan.pdf"));
    }

    // A replacement only marks the saved document removed: the save drops it,
    // closing without saving brings it back.
    void replaceSavedDocument_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("rowDocument");
        QTest::newRow("then save") << true << QStringList{"Neu.pdf:0"} << "Neu.pdf";
        QTest::newRow("then close") << false << QStringList{"Plan.pdf:0"} << "Plan.pdf";
    }

    // Trace: after the first save the database holds {"Plan.pdf:0"}; the replacement marks it 2
    // and adds "Neu.pdf:1". Saving leaves {"Neu.pdf:0"} and the saved row names "Neu.pdf"; closing
    // without saving drops the new row, sets "Plan.pdf" back to 0, and the saved row still names
    // "Plan.pdf" because the row change was never saved.
    void replaceSavedDocument()
    {
        QFETCH(bool, save);
        QFETCH(QStringList, rows);
        QFETCH(QString, rowDocument);
        Diary diary;
        QVERIFY(diary.isValid());
        MXVFileLineEdit field(nullptr, false);
        field.setRecord(diary.doc(), 1, kMaterial, 1);
        attach(field, *m_files, diary.makeFile("Plan.pdf", "alt"));
        writeBack(field, diary.doc(), 1, 1);
        QCOMPARE(diary.doc()->save(), 0);

        attach(field, *m_files, diary.makeFile("Neu.pdf", "neu"));
        QCOMPARE(field.text(), QStringLiteral("Neu.pdf"));
        QCOMPARE(diary.documents(), (QStringList{"Plan.pdf:2", "Neu.pdf:1"}));
        writeBack(field, diary.doc(), 1, 1);

        if (save)
            QCOMPARE(diary.doc()->save(), 0);
        else
            QVERIFY(diary.doc()->close());
        QCOMPARE(diary.documents(), rows);
        QCOMPARE(diary.savedDocumentName(1), rowDocument);
    }

    // A replacement the documents database refuses leaves the old document
    // live and the field as it was: an insert a trigger aborts, and one past
    // the last id the database hands out (refused with a message of its own).
    void replaceRefused_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("textParts");
        QTest::newRow("failing insert")
            << "CREATE TRIGGER refuse BEFORE INSERT ON documents BEGIN SELECT RAISE(ABORT, 'kein Platz'); END"
            << "SQL Error" << QStringList{"kein Platz"};
        QTest::newRow("ids past the last")
            << "UPDATE id_generator SET id_counter = 2147483647 WHERE id_table = 'documents'"
            << "Datenbankfehler" << QStringList{"'documents'", "2.147.483.647"};
    }

    // The first attach is saved without writeBack, so the marker is set to NoChange by hand; that
    // lets the check after the refused attach prove the refusal left the marker as it was.
    // Clearing the recorded boxes makes a count of 1 mean exactly the refusal message.
    void replaceRefused()
    {
        QFETCH(QString, statement);
        QFETCH(QString, title);
        QFETCH(QStringList, textParts);
        Diary diary;
        QVERIFY(diary.isValid());
        MXVFileLineEdit field(nullptr, false);
        field.setRecord(diary.doc(), 1, kMaterial, 1);
        attach(field, *m_files, diary.makeFile("Plan.pdf", "alt"));
        QCOMPARE(diary.doc()->save(), 0);
        {
            // The statement runs on a connection of its own, closed at the end of the block before
            // the field touches the database.
            DocumentsConnection c(diary.bdd());
            QSqlQuery q(c.db());
            QVERIFY(q.exec(statement));
        }
        field.setChangeMarker(MXVFileLineEdit::NoChange);
        m_boxes->clear();
        attach(field, *m_files, diary.makeFile("Neu.pdf", "neu"));

        QCOMPARE(diary.documents(), QStringList{"Plan.pdf:0"});
        // Checks that no row was stored with an id below 1.
        QCOMPARE(diary.documents("WHERE id < 1"), QStringList());
        QCOMPARE(field.text(), QStringLiteral("Plan.pdf"));
        QCOMPARE(field.changeMarker(), int(MXVFileLineEdit::NoChange));
        QVERIFY(!field.isBusy());
        QCOMPARE(m_boxes->count(), 1);
        QCOMPARE(m_boxes->last().title, title);
        for (const QString& part : textParts)
            QVERIFY2(m_boxes->last().text.contains(part), qPrintable(m_boxes->last().text));
    }

    // The answer given to the "Dokument löschen" question.
    void removeThenAnswer_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(QMessageBox::Yes);
        QTest::newRow("no") << int(QMessageBox::No);
    }

    // Removing marks the document removed until the diary is closed without saving.
    void removeThenAnswer()
    {
        QFETCH(int, answer);
        Diary diary;
        QVERIFY(diary.isValid());
        MXVFileLineEdit field(nullptr, false);
        field.setRecord(diary.doc(), 1, kMaterial, 1);
        attach(field, *m_files, diary.makeFile("Plan.pdf", "alt"));
        writeBack(field, diary.doc(), 1, 1);
        QCOMPARE(diary.doc()->save(), 0);
        // Lowered so that the "No" path can show that the question alone changes nothing.
        diary.doc()->setDocumentsChanged(false);

        m_boxes->enqueue(QMessageBox::StandardButton(answer));
        field.removeButton()->click();
        QCOMPARE(m_boxes->last().title, QStringLiteral("Dokument löschen"));
        QVERIFY(!field.isBusy());
        if (answer == QMessageBox::No) {
            QCOMPARE(field.text(), QStringLiteral("Plan.pdf"));
            QCOMPARE(diary.documents(), QStringList{"Plan.pdf:0"});
            QVERIFY(!diary.doc()->isDocumentsChanged());
            // Still fully usable.
            attach(field, *m_files, diary.makeFile("Neu.pdf", "neu"));
            QCOMPARE(field.text(), QStringLiteral("Neu.pdf"));
            return;
        }
        QVERIFY(field.text().isEmpty());
        QCOMPARE(field.changeMarker(), int(MXVFileLineEdit::DocumentRemoved));
        QVERIFY(diary.doc()->isDocumentsChanged());
        QVERIFY(!field.addButton()->isHidden());
        QVERIFY(field.removeButton()->isHidden());
        QCOMPARE(diary.documents(), QStringList{"Plan.pdf:2"});
        writeBack(field, diary.doc(), 1, 1);

        QVERIFY(diary.doc()->close());
        QCOMPARE(diary.documents(), QStringList{"Plan.pdf:0"});
        QCOMPARE(diary.savedDocumentName(1), QStringLiteral("Plan.pdf"));
    }

    // Names are unique within one report and table: records 1 and 2 are both in report 1, so the
    // second copy becomes "Plan_1.pdf", while record 3 in report 2 keeps "Plan.pdf". A new field
    // is built and destroyed for each record.
    void sameNameInOneReportAndTable()
    {
        Diary diary;
        QVERIFY(diary.isValid());
        const QString plan = diary.makeFile("Plan.pdf", "plan");
        QStringList names;
        for (int record : {1, 2, 3}) {
            MXVFileLineEdit field(nullptr, false);
            field.setRecord(diary.doc(), record == 3 ? 2 : 1, kMaterial, record);
            attach(field, *m_files, plan);
            names << field.text();
        }
        QCOMPARE(names, (QStringList{"Plan.pdf", "Plan_1.pdf", "Plan.pdf"}));
        // Another table of the same report has names of its own.
        DocumentsConnection c(diary.bdd());
        // With "Plan.pdf" and "Plan_1.pdf" taken in report 1 of the material table, the next free
        // name there is "Plan_2.pdf"; another table starts fresh, and a name without a suffix that
        // is not taken comes back unchanged.
        QCOMPARE(MXVFileLineEdit::uniqueDocumentName(c.db(), "Plan.pdf", "entry_scheduleddelivery", 1),
                 QStringLiteral("Plan.pdf"));
        QCOMPARE(MXVFileLineEdit::uniqueDocumentName(c.db(), "Plan.pdf", kMaterial, 1),
                 QStringLiteral("Plan_2.pdf"));
        QCOMPARE(MXVFileLineEdit::uniqueDocumentName(c.db(), "README", kMaterial, 1),
                 QStringLiteral("README"));
    }

    // 50 units of 1,024,000 bytes are taken; 51 are refused, and the user may choose again.
    void sizeLimit()
    {
        Diary diary;
        QVERIFY(diary.isValid());
        MXVFileLineEdit field(nullptr, false);
        field.setRecord(diary.doc(), 1, kMaterial, 1);
        const QString tooLarge = diary.makeFile("Gross.pdf", "x", 52224000);
        // Answers the refusal with Cancel, so the attach ends without storing anything.
        m_boxes->enqueue(QMessageBox::Cancel);
        attach(field, *m_files, tooLarge);
        QCOMPARE(m_boxes->count(), 1);
        const MXVMessageBox::Request refusal = m_boxes->last();
        QCOMPARE(refusal.title, QStringLiteral("Dokument importieren"));
        QCOMPARE(refusal.icon, MXVMessageBox::Warning);
        QCOMPARE(
            refusal.windowIcon,
            QStringLiteral(":/MXVMainWindow/Resources/6 Einstellungen/07-einstellungen-texte-druck.ico"));
        QVERIFY(refusal.text.contains("(51 MB)"));
        QVERIFY(refusal.text.contains("beträgt 50 MB"));
        QVERIFY(field.text().isEmpty());
        QVERIFY(diary.documents().isEmpty());
        QVERIFY(!field.isBusy());

        // "Neues Dokument wählen" asks again; the largest size still taken is stored.
        m_boxes->enqueue(QMessageBox::Ok);
        m_files->enqueue(tooLarge);
        attach(field, *m_files, diary.makeFile("Genau.pdf", "x", 51200000));
        QCOMPARE(field.text(), QStringLiteral("Genau.pdf"));
        QCOMPARE(diary.documents(), QStringList{"Genau.pdf:1"});
        DocumentsConnection c(diary.bdd());
        QSqlQuery q(c.db());
        // The stored blob has the file's full length, so the whole file, not just its written
        // byte, went into the database.
        QVERIFY(q.exec("SELECT length(document_content) FROM documents") && q.next());
        QCOMPARE(q.value(0).toLongLong(), 51200000LL);
    }

    // A diary that was created but never saved: the add button asks to save the project and never
    // opens the file dialog. The document is closed by hand because no Diary wraps it.
    void unsavedDiaryAsksToSave()
    {
        MXVDocument doc;
        QVERIFY(doc.newDocument(true));
        MXVFileLineEdit field(nullptr, false);
        field.setRecord(&doc, 1, kMaterial, 1);
        field.addButton()->click();
        QCOMPARE(m_boxes->count(), 1);
        QCOMPARE(m_boxes->last().title, QStringLiteral("Projekt speichern"));
        QCOMPARE(m_files->count(), 0);
        QVERIFY(!field.isBusy());
        doc.close();
    }

    // Rows name documents but the documents file is gone: the user decides.
    void missingDocumentsDatabase_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("cancel") << int(QMessageBox::Cancel);
        QTest::newRow("create") << int(QMessageBox::Ok);
    }

    // A row names "Alt.pdf" while no documents database file exists yet, so the attach asks first.
    // Cancel ends with no file dialog and no file created; Ok creates the database and the attach
    // goes on to store "Plan.pdf" with status 1.
    void missingDocumentsDatabase()
    {
        QFETCH(int, answer);
        Diary diary;
        QVERIFY(diary.isValid());
        // Writes straight into the program's open diary database, outside any model.
        QSqlQuery q(*MXVDocument::getDatabase());
        QVERIFY(q.exec("UPDATE entry_constructionmaterial SET document = 'Alt.pdf' WHERE id = 2"));
        MXVFileLineEdit field(nullptr, false);
        field.setRecord(diary.doc(), 1, kMaterial, 1);
        m_boxes->enqueue(QMessageBox::StandardButton(answer));
        attach(field, *m_files, diary.makeFile("Plan.pdf", "plan"));
        // Only the first request, the question, is examined; any later boxes are not.
        const MXVMessageBox::Request box = m_boxes->requests().first();
        QCOMPARE(box.title, QStringLiteral("Dokumente Datei"));
        QCOMPARE(box.defaultButton, QMessageBox::Cancel);
        QCOMPARE(box.minimumWidth, 650);
        QVERIFY(box.text.contains("Bau.bdd"));
        QVERIFY(box.text.contains("<b>Datei erstellen</b>"));
        QVERIFY(!field.isBusy());
        if (answer == QMessageBox::Cancel) {
            QCOMPARE(m_files->count(), 0);
            QVERIFY(!QFileInfo::exists(diary.bdd()));
        } else {
            QCOMPARE(diary.documents(), QStringList{"Plan.pdf:1"});
        }
    }

    // A name from another computer opens inside the diary's temporary folder;
    // closing the diary leaves neither the files nor the folder.
    void openStoredDocument()
    {
        Diary diary;
        QVERIFY(diary.isValid());
        QVERIFY(MXVDocument::createDocumentsDatabase(diary.bdd()) == 0);
        {
            DocumentsConnection c(diary.bdd());
            QSqlQuery q(c.db());
            QVERIFY(q.exec("INSERT INTO documents (id, entry_id, tablename, documentname, document_content, "
                           "record_id, status) VALUES (1, 1, 'entry_constructionmaterial', '../x.pdf', "
                           "'%PDF inhalt', 1, 0)"));
        }
        const QString folder = diary.doc()->tempFolder();
        QVERIFY(!folder.isEmpty());
        MXVFileLineEdit field(nullptr, true);
        QVERIFY(!field.addButton());
        QVERIFY(!field.removeButton());
        field.setRecord(diary.doc(), 1, kMaterial, 1);
        field.setText("../x.pdf");
        field.openButton()->click();
        field.openButton()->click();

        QCOMPARE(m_opened.size(), 2);
        QCOMPARE(m_opened.at(0), QDir(folder).filePath("x.pdf"));
        QCOMPARE(m_opened.at(1), QDir(folder).filePath("x (1).pdf"));
        QFile opened(m_opened.at(0));
        QVERIFY(opened.open(QIODevice::ReadOnly));
        QCOMPARE(opened.readAll(), QByteArray("%PDF inhalt"));
        opened.close();
        // The file did not land under the stored name in the diary's own folder.
        QVERIFY(!QFileInfo::exists(diary.file("x.pdf")));
        QVERIFY(m_boxes->isEmpty());
        QVERIFY(!field.isBusy());

        // Closing the diary deletes both opened files and the temporary folder itself.
        QVERIFY(diary.doc()->close());
        QVERIFY(!QFileInfo::exists(m_opened.at(0)));
        QVERIFY(!QFileInfo::exists(m_opened.at(1)));
        QVERIFY(!QFileInfo::exists(folder));
    }

    // Only the last path component is kept, after either slash kind; a name that leaves nothing
    // usable, such as ".." or "abc/", becomes "Dokument"; control characters are dropped, e.g.
    // "a\nb\tc.pdf" becomes "abc.pdf".
    void safeFileNames_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("safe");
        QTest::newRow("plain") << "Plan.pdf"
                               << "Plan.pdf";
        QTest::newRow("parent") << "../x.pdf"
                                << "x.pdf";
        QTest::newRow("windows path") << "C:\\Pläne\\..\\Lieferschein.pdf"
                                      << "Lieferschein.pdf";
        QTest::newRow("absolute") << "/etc/passwd"
                                  << "passwd";
        QTest::newRow("only dots") << ".."
                                   << "Dokument";
        QTest::newRow("trailing slash") << "abc/"
                                        << "Dokument";
        QTest::newRow("control characters") << QString("a\nb\tc.pdf") << "abc.pdf";
    }

    void safeFileNames()
    {
        QFETCH(QString, stored);
        QFETCH(QString, safe);
        QCOMPARE(MXVFileLineEdit::safeFileName(stored), safe);
    }

    // An empty field shows only the add button, 14 pixels wide and flush with the inner edge of
    // the frame, with a right text margin of 14. Once a name is shown, the open and remove buttons
    // take that place side by side, open on the left, and the margin grows to 28, two buttons of
    // 14.
    void layout()
    {
        MXVFileLineEdit field(nullptr, false);
        field.resize(200, 24);
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        QVERIFY(field.isReadOnly());
        QVERIFY(!field.addButton()->isHidden());
        QVERIFY(field.openButton()->isHidden());
        QCOMPARE(field.addButton()->width(), 14);
        QCOMPARE(field.addButton()->geometry().right(),
                 field.width() - 1 - field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
        QCOMPARE(field.textMargins().right(), 14);
        QCOMPARE(field.addButton()->toolTip(), QStringLiteral("Dokument auswählen"));

        field.setText("Plan.pdf");
        field.hide();
        field.show();
        QVERIFY(field.addButton()->isHidden());
        QCOMPARE(field.textMargins().right(), 28);
        QVERIFY(field.openButton()->geometry().right() < field.removeButton()->geometry().left());
    }
};

RVZ_TEST_MAIN(TestFileLineEdit)
#include "tst_filelineedit.moc"
