/*
 * Tests how MXVDocument::newDocument creates a diary. A fresh diary gets a working copy in the
 * private temp folder, default rows, cleared change flags, one documentOpened signal and seeded
 * suggestion lists. For each test, init clears the settings, sets language 42, makes a new
 * document and installs a completer writer that records its calls. cleanup closes the database if
 * it is open, removes the working copy and temp folder, and resets the writer and g_mainWindow.
 * newDiaryContent reads the closed file with the sqlite3 shell, so that program must be callable.
 */
#include "FakeMainWindow.h"
#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVMainWindowInterface.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>

// What the document may ask of the main window; records the sync button calls.
struct SuggestionCall
{
    // One call of the completer values writer, with its arguments as passed.
    int regIdx;
    QString table;
    QString field;
    QStringList words;
};

class TestNewDocument : public QObject
{
    Q_OBJECT

    std::unique_ptr<MXVDocument> m_doc;
    // Filled in call order by the writer installed in init.
    QList<SuggestionCall> m_calls;

    // Closes the diary so its file can be read by another program.
    void closeDiary()
    {
        // Both steps are needed before the sqlite3 shell reads the file. cleanup only calls this
        // while the database is still open.
        m_doc->deleteModels();
        m_doc->closeDiaryConnection();
    }

    // Runs one query on the file with the sqlite3 shell; rows as "a|b|c".
    static QStringList sqlite(const QString& path, const QString& sql)
    {
        QProcess p;
        p.start("sqlite3", {"-batch", "-noheader", path, sql});
        // After 10 s or on a nonzero exit, the marker "<failed>" is returned, so the comparison
        // that follows fails and shows it.
        if (!p.waitForFinished(10000) || p.exitCode() != 0) {
            qWarning() << "sqlite3 failed:" << p.readAllStandardError();
            return {"<failed>"};
        }
        // Empty lines are dropped, so a query with no rows gives an empty list.
        return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

private slots:
    void init()
    {
        m_calls.clear();
        QSettings().clear();
        // Language 42 selects the settings group completer_42, which existingSuggestionListsStay
        // relies on.
        QSettings().setValue("language", 42);
        m_doc = std::make_unique<MXVDocument>();
        // The writer is static, so cleanup resets it before the next test installs its own.
        MXVDocument::setCompleterValuesWriter(
            [this](int regIdx, const QString& table, const QString& field, const QStringList& words) {
                m_calls.append({regIdx, table, field, words});
            });
    }

    void cleanup()
    {
        if (MXVDocument::getDatabase()->isOpen())
            closeDiary();
        if (m_doc && !m_doc->filepathWorkingCopy().isEmpty())
            QFile::remove(m_doc->filepathWorkingCopy());
        if (m_doc && !m_doc->tempFolder().isEmpty())
            QDir(m_doc->tempFolder()).removeRecursively();
        m_doc.reset();
        MXVDocument::setCompleterValuesWriter({});
        // The next test starts without a main window, as worksWithoutMainWindow checks.
        g_mainWindow = nullptr;
    }

    void newDiaryIsOpenAndAnnounced()
    {
        FakeMainWindow window;
        // The flags and the stale temp file are set beforehand, to show that newDocument clears
        // them all.
        g_changedByUser = true;
        m_doc->setMasterDataChanged(true);
        m_doc->setLockedReportsChanged(true);
        m_doc->setDocumentsChanged(true);
        m_doc->addTempFile("/nonexistent/stale");
        QSignalSpy opened(m_doc.get(), &MXVDocument::documentOpened);

        // Records message boxes; none may appear on success or on the refusal below.
        MessageBoxRecorder boxes;
        QVERIFY(m_doc->newDocument(true));
        QVERIFY(boxes.isEmpty());
        QVERIFY(m_doc->isValid());
        QVERIFY(m_doc->isNew());
        QVERIFY(!m_doc->isSaved());
        QVERIFY(m_doc->filepath().isEmpty());
        QVERIFY(m_doc->filepathWorkingCopy().startsWith(MXVDocument::privateTempPath() + "/zez_temp."));
        QVERIFY(QFileInfo(m_doc->filepathWorkingCopy()).isFile());
        QVERIFY(QFileInfo(m_doc->tempFolder()).isDir());
        QVERIFY(m_doc->tempFiles().isEmpty());
        QCOMPARE(m_doc->fileVersion(), QString("0.4"));
        QCOMPARE(m_doc->transactionDepth(), 0);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.at(0).at(0).value<MXVDocument*>(), m_doc.get());
        QVERIFY(!g_changedByUser);
        QVERIFY(!m_doc->isMasterDataChanged());
        QVERIFY(!m_doc->isLockedReportsChanged());
        QVERIFY(!m_doc->isDocumentsChanged());
        // The sync button is set once, to false.
        QCOMPARE(window.syncButton, QList<bool>{false});
        QCOMPARE(m_doc->modelEntryAll()->rowCount(), 1);
        QCOMPARE(m_doc->getEntryNumber(0), QString("001"));

        // A second diary is refused while this one is open.
        const QString workingCopy = m_doc->filepathWorkingCopy();
        // Refused without a message box; working copy, signal count, sync button calls and
        // suggestion calls all stay as they were.
        QVERIFY(!m_doc->newDocument(true));
        QVERIFY(boxes.isEmpty());
        QCOMPARE(m_doc->filepathWorkingCopy(), workingCopy);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(window.syncButton, QList<bool>{false});
        QCOMPARE(m_calls.size(), 3);
    }

    // The whole content of the new file, read back by the sqlite3 shell.
    void newDiaryContent()
    {
        QVERIFY(m_doc->newDocument(false));
        const QString path = m_doc->filepathWorkingCopy();
        closeDiary();
        // ISO date, comparable with SQLite's date() in the rows below.
        const QString today = QDate::currentDate().toString(Qt::ISODate);

        QCOMPARE(sqlite(path, "SELECT key, value FROM meta ORDER BY key"),
                 (QStringList{"documentImport|noAction", "fileversion|0.4"}));
        QCOMPARE(sqlite(path,
                        "SELECT id, name, logo_image_id IS NULL, logo_align, headline_left, headline_center, "
                        "headline_right, footer_left, footer_center, footer_right <> '', date(createdate), "
                        "entrycounter, email_subject, email_body, display_empty_categories FROM mxv"),
                 QStringList{"1|Neues Rivuvoroziz|1|2|Neues Rivuvoroziz|||Harventis|Rivuvoroziz|1|" + today +
                             "|1|||0"});
        QCOMPARE(
            sqlite(path,
                   "SELECT id, category, type, pos, firstname || lastname || company || street || plz || "
                   "city || telephone || telefax || mobile || email FROM company ORDER BY pos"),
            (QStringList{"1|1|Bauherr|1|", "2|1|Bauleitung|2|", "3|1|Architekt|3|"}));
        QCOMPARE(sqlite(path, "SELECT id, locked, number, inspection_date, length(inspection_time_from) > 0, "
                              "print_notice, print_telephone_notice, construction_material_sample, user_id, "
                              "progress_audio_id, exported_by_app, creation_date IS NULL FROM entry"),
                 QStringList{"1|0|001 (Entwurf)|" + today + "|1|1|1|0||0|0|1"});
        // The project row's preset id leaves no counter behind.
        QCOMPARE(sqlite(path, "SELECT id_table, id_counter FROM id_generator ORDER BY id_table"),
                 (QStringList{"company|3", "entry|1"}));
        // The sum of rows in every table that must start empty.
        QCOMPARE(sqlite(path, "SELECT (SELECT COUNT(*) FROM addresslist) + (SELECT COUNT(*) FROM image) + "
                              "(SELECT COUNT(*) FROM entry_progress) + (SELECT COUNT(*) FROM entry_photo) + "
                              "(SELECT COUNT(*) FROM external_entry_number) + (SELECT COUNT(*) FROM audio)"),
                 QStringList{"0"});
        QCOMPARE(sqlite(path, "PRAGMA integrity_check"), QStringList{"ok"});
    }

    void suggestionLists()
    {
        QVERIFY(m_doc->newDocument(true));
        // Three lists are written, in this order, when no settings exist.
        QCOMPARE(m_calls.size(), 3);
        QCOMPARE(m_calls.at(0).regIdx, 5);
        QCOMPARE(m_calls.at(0).table, QString("Baustoffe"));
        QCOMPARE(m_calls.at(0).field, QString("Einheit"));
        QCOMPARE(m_calls.at(0).words, (QStringList{"m", "m²", "m³", "kg", "t"}));
        QCOMPARE(m_calls.at(1).regIdx, 2);
        QCOMPARE(m_calls.at(1).table, QString("Mängel"));
        QCOMPARE(m_calls.at(1).field, QString("Raumname"));
        QCOMPARE(m_calls.at(1).words, (QStringList{"Büro", "Küche", "WC", "Flur", "Treppenhaus", "Zimmer"}));
        QCOMPARE(m_calls.at(2).regIdx, 2);
        QCOMPARE(m_calls.at(2).table, QString("Mängel"));
        QCOMPARE(m_calls.at(2).field, QString("Raumbuch-Nr."));
        QCOMPARE(m_calls.at(2).words, (QStringList{"UG-001", "EG-001", "OG-001", "DG-001"}));
    }

    // Lists the user already has are left alone; the language decides the group.
    void existingSuggestionListsStay()
    {
        QSettings settings;
        // Entries under completer_42 count as existing lists. The Raumname entry sits under
        // another language's group, so only that list is written.
        settings.setValue("completer_42/Baustoffe/Einheit/regIdx", 5);
        settings.setValue("completer_42/Mängel/Raumbuch-Nr./regIdx", 2);
        settings.setValue("completer_31/Mängel/Raumname/regIdx", 2);
        settings.sync();
        QVERIFY(m_doc->newDocument(true));
        QCOMPARE(m_calls.size(), 1);
        QCOMPARE(m_calls.at(0).field, QString("Raumname"));
    }

    // Without a main window (and without a suggestion writer) a diary is made all the same.
    void worksWithoutMainWindow()
    {
        // Neither a suggestion writer nor a main window is present.
        MXVDocument::setCompleterValuesWriter({});
        QVERIFY(!g_mainWindow);
        QVERIFY(m_doc->newDocument(true));
        QVERIFY(m_doc->isValid());
    }
};

RVZ_TEST_MAIN(TestNewDocument)
#include "tst_newdocument.moc"
