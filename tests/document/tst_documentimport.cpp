/*
 * Tests importAttachedDocuments, which copies files named in the document column of
 * entry_constructionmaterial and entry_scheduleddelivery from a fixture_files folder next to the
 * diary into a separate documents database. Each test builds a DiaryFixture, writes files with
 * writeFile, inserts rows that name them, records message boxes with a MessageBoxRecorder, runs
 * the import, and then checks the copied rows through documents() and the meta marker through
 * marker(). The cases cover the one-time marker, missing and oversized files, links, FIFOs and
 * paths that leave the folder. They also cover failures that must leave neither rows nor a marker
 * behind, so that the next open tries again.
 */
#include "DiaryFixture.h"
#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include "document/DocumentsConnection.h"
#include "document/MXVDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <sys/stat.h>

// Every test slot owns its own DiaryFixture, so no state is shared between slots, and the helpers
// below are static.
class TestDocumentImport : public QObject
{
    Q_OBJECT

    static QString legacyFolder(const DiaryFixture& f)
    {
        // The folder is a sibling of the diary file, not a subfolder of it: for a diary at
        // /tmp/x/d.db it is /tmp/x/fixture_files.
        return QFileInfo(f.path()).absolutePath() + QStringLiteral("/fixture_files");
    }

    static bool writeFile(const QString& path, const QByteArray& content, qint64 size = -1)
    {
        // Missing parent folders are created first, so nested names such as Plaene/Plan_00013.pdf
        // can be written; a short write counts as failure.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return false;
        // A non-negative size grows the file to that many bytes after the content, so a large file
        // needs only its four-byte prefix in the source; -1 leaves it at the content length.
        return size < 0 || file.resize(size);
    }

    static QStringList documents(const QString& diaryPath)
    {
        // Opens the documents database at the path derived from the diary, the same file the
        // import writes to.
        DocumentsConnection c(MXVDocument::documentsDatabasePath(diaryPath));
        QSqlQuery q(c.db());
        // The content's length and its first four bytes stand in for the whole blob, so a
        // 52223999-byte row still compares as a short string.
        q.exec("SELECT id, entry_id, tablename, documentname, record_id, status, length(document_content), "
               "substr(document_content, 1, 4) FROM documents ORDER BY id");
        QStringList rows;
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < 8; ++i)
                values << q.value(i).toString();
            // Each row becomes "id|entry_id|table|name|record_id|status|length|prefix", the format
            // the expected lists use.
            rows << values.join('|');
        }
        return rows;
    }

    static QString marker(DiaryFixture& f)
    {
        // MAX without GROUP BY always yields one row, so IFNULL turns a missing documentImport key
        // into 'none', kept apart from any stored value.
        return f.value("SELECT IFNULL(MAX(value), 'none') FROM meta WHERE key = 'documentImport'").toString();
    }

private slots:
    // One full run over both tables, followed by a second run that the marker must turn into a
    // no-op.
    void importsOnceFromTheLegacyFolder()
    {
        DiaryFixture f;
        QVERIFY(f.isValid());
        const QString folder = legacyFolder(f);
        const QString outsideFile = QFileInfo(f.path()).absolutePath() + "/outside_00001.pdf";
        QVERIFY(writeFile(folder + "/Plan_00012.pdf", "PDF1"));
        QVERIFY(writeFile(folder + "/Plaene/Plan_00013.pdf", "PDF2"));
        QVERIFY(writeFile(folder + "/Bauplan.pdf", "PDF3"));
        // 52224000 bytes is refused with the size warning, while 52223999 bytes on
        // Grenze_00002.pdf is imported, so the limit lies between those two sizes.
        QVERIFY(writeFile(folder + "/Gross_00015.pdf", "BIG!", 52224000));
        QVERIFY(writeFile(folder + "/Lieferschein_00001.pdf", "LS01"));
        QVERIFY(writeFile(folder + "/Grenze_00002.pdf", "EDGE", 52223999));
        QVERIFY(writeFile(outsideFile, "OUT!"));

        // Inserts a construction material row whose document column holds a name relative to the
        // legacy folder, an absolute path, or NULL.
        auto material = [&](int id, int entry, const QVariant& document) {
            return f.insert("entry_constructionmaterial",
                            {{"id", id}, {"entry_id", entry}, {"document", document}});
        };
        QVERIFY(material(1, 1, "Plan_00012.pdf"));
        QVERIFY(material(2, 1, "Plaene/Plan_00013.pdf"));
        // Fehlt_00014.pdf is never written, so it ends up in the missing-files list.
        QVERIFY(material(3, 2, "Fehlt_00014.pdf"));
        // Bauplan.pdf exists but is skipped silently: it appears neither in the documents nor in
        // either message.
        QVERIFY(material(4, 2, "Bauplan.pdf"));
        // The target exists, but this path climbs out of the folder, and the expected message
        // lists it as missing.
        QVERIFY(material(5, 2, "../outside_00001.pdf"));
        QVERIFY(material(6, 2, "Gross_00015.pdf"));
        // An absolute path is still appended to the folder, giving folder + "/" + outsideFile in
        // the missing list.
        QVERIFY(material(7, 2, outsideFile));
        // A NULL document produces neither a row nor a message.
        QVERIFY(material(8, 2, QVariant()));
        QVERIFY(f.insert("entry_scheduleddelivery",
                         {{"id", 1}, {"entry_id", 3}, {"document", "Lieferschein_00001.pdf"}}));
        QVERIFY(f.insert("entry_scheduleddelivery",
                         {{"id", 2}, {"entry_id", 3}, {"document", "Grenze_00002.pdf"}}));

        MessageBoxRecorder boxes;
        bool imported = false;
        // The return value reports success; imported is set only when at least one document row
        // was written.
        QVERIFY(f.document()->importAttachedDocuments(f.path(), imported));
        QVERIFY(imported);

        // Only the base name is kept (Plaene/ is dropped), record_id is the source row's id, and
        // ids run 1 to 4 in table order, construction material first.
        QCOMPARE(documents(f.path()),
                 QStringList({"1|1|entry_constructionmaterial|Plan_00012.pdf|1|1|4|PDF1",
                              "2|1|entry_constructionmaterial|Plan_00013.pdf|2|1|4|PDF2",
                              "3|3|entry_scheduleddelivery|Lieferschein_00001.pdf|1|1|4|LS01",
                              "4|3|entry_scheduleddelivery|Grenze_00002.pdf|2|1|52223999|EDGE"}));
        // The diary's document columns keep their values, the failed ones included.
        QCOMPARE(
            f.value("SELECT group_concat(IFNULL(document, 'NULL'), ',') FROM (SELECT document FROM "
                    "entry_constructionmaterial ORDER BY id)")
                .toString(),
            QStringLiteral("Plan_00012.pdf,Plan_00013.pdf,Fehlt_00014.pdf,Bauplan.pdf,../outside_00001.pdf,"
                           "Gross_00015.pdf,%1,NULL")
                .arg(outsideFile));
        QCOMPARE(marker(f), QStringLiteral("done"));

        // Two boxes appear: the size warning for Gross_00015.pdf as it is met, then one summary of
        // all missing files.
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.requests().at(0).title, QStringLiteral("Dokument importieren"));
        QCOMPARE(boxes.requests().at(0).icon, MXVMessageBox::Warning);
        QCOMPARE(
            boxes.requests().at(0).windowIcon,
            QStringLiteral(":/MXVMainWindow/Resources/6 Einstellungen/07-einstellungen-texte-druck.ico"));
        QCOMPARE(
            boxes.requests().at(0).text,
            QStringLiteral("Die Dokument-Datei %1 kann aufgrund der Dateigröße (51 MB) nicht importiert "
                           "werden.\nDie maximale Dateigröße für den Import von Dokumenten beträgt 50 MB.\n")
                .arg(folder + "/Gross_00015.pdf"));
        QCOMPARE(boxes.last().title, QStringLiteral("Dateifehler"));
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Folgende externe Dokumente konnten nicht importiert werden, da sie nicht "
                                "existieren:\n\n%1\n%2\n%3\n")
                     .arg(folder + "/Fehlt_00014.pdf", folder + "/../outside_00001.pdf",
                          folder + "/" + outsideFile));

        // The marker stops a second run.
        boxes.clear();
        // The marker is now "done", so the call succeeds without reading files, setting imported,
        // or showing a box.
        QVERIFY(f.document()->importAttachedDocuments(f.path(), imported));
        QVERIFY(!imported);
        QVERIFY(boxes.isEmpty());
        QCOMPARE(documents(f.path()).size(), 4);
        // The legacy folder stays as it was.
        QVERIFY(QFileInfo::exists(folder + "/Plaene/Plan_00013.pdf"));
    }

    // Pairs a stored documentImport value with the value expected after the import.
    void nothingToImport_data()
    {
        QTest::addColumn<QString>("existingMarker");
        QTest::addColumn<QString>("expectedMarker");
        QTest::newRow("new diary") << "noAction"
                                   << "noAction";
        QTest::newRow("other value") << "something"
                                     << "something";
        // A diary without a marker gets "done" even though nothing was imported; any stored value
        // stays untouched.
        QTest::newRow("older diary") << QString() << "done";
    }

    void nothingToImport()
    {
        QFETCH(QString, existingMarker);
        QFETCH(QString, expectedMarker);
        DiaryFixture f;
        QVERIFY(f.isValid());
        // An empty existingMarker means no meta row at all, the "older diary" case.
        if (!existingMarker.isEmpty())
            QVERIFY(f.insert("meta", {{"key", "documentImport"}, {"value", existingMarker}}));
        // An empty string counts as no document, just like NULL.
        QVERIFY(f.insert("entry_constructionmaterial", {{"id", 1}, {"entry_id", 1}, {"document", ""}}));
        // With a marker present, even a named file in the second table is not looked at, so the
        // marker alone stops the run.
        if (!existingMarker.isEmpty())
            QVERIFY(f.insert("entry_scheduleddelivery",
                             {{"id", 1}, {"entry_id", 1}, {"document", "X_00001.pdf"}}));
        MessageBoxRecorder boxes;
        bool imported = true;
        QVERIFY(f.document()->importAttachedDocuments(f.path(), imported));
        QVERIFY(!imported);
        QVERIFY(boxes.isEmpty());
        // When there is nothing to import, no documents database file is created.
        QVERIFY(!QFileInfo::exists(MXVDocument::documentsDatabasePath(f.path())));
        QCOMPARE(marker(f), expectedMarker);
    }

    // A named but missing file differs from an empty column: the database is created and the
    // marker is set even though nothing is copied.
    void missingFilesStillCreateTheDatabase()
    {
        DiaryFixture f;
        QVERIFY(f.isValid());
        QVERIFY(
            f.insert("entry_scheduleddelivery", {{"id", 1}, {"entry_id", 1}, {"document", "Weg_00001.pdf"}}));
        MessageBoxRecorder boxes;
        bool imported = true;
        QVERIFY(f.document()->importAttachedDocuments(f.path(), imported));
        QVERIFY(!imported);
        QVERIFY(QFileInfo::exists(MXVDocument::documentsDatabasePath(f.path())));
        QCOMPARE(boxes.count(), 1);
        QVERIFY(boxes.last().text.endsWith(legacyFolder(f) + "/Weg_00001.pdf\n"));
        QCOMPARE(marker(f), QStringLiteral("done"));
    }

    // A link in the legacy folder that points out of it is not followed.
    void linkOutOfTheFolderIsNotRead()
    {
        DiaryFixture f;
        QVERIFY(f.isValid());
        const QString outsideFile = QFileInfo(f.path()).absolutePath() + "/geheim.txt";
        QVERIFY(writeFile(outsideFile, "SECRET"));
        QVERIFY(QDir().mkpath(legacyFolder(f)));
        // The link lies inside the folder, but its target is outside, so it is reported like a
        // missing file.
        QVERIFY(QFile::link(outsideFile, legacyFolder(f) + "/Link_00003.pdf"));
        QVERIFY(f.insert("entry_constructionmaterial",
                         {{"id", 1}, {"entry_id", 1}, {"document", "Link_00003.pdf"}}));
        MessageBoxRecorder boxes;
        bool imported = true;
        QVERIFY(f.document()->importAttachedDocuments(f.path(), imported));
        QVERIFY(!imported);
        QVERIFY(documents(f.path()).isEmpty());
        QCOMPARE(boxes.count(), 1);
        QVERIFY(boxes.last().text.endsWith("/Link_00003.pdf\n"));
    }

    // The import also updates entry_scheduleddelivery, so this trigger aborts it after the
    // construction material rows have been handled.
    void failedUpdateOfSecondTableFailsTheOpen()
    {
        DiaryFixture f;
        QVERIFY(f.isValid());
        QVERIFY(writeFile(legacyFolder(f) + "/Plan_00012.pdf", "PDF1"));
        QVERIFY(writeFile(legacyFolder(f) + "/Lieferschein_00001.pdf", "LS01"));
        QVERIFY(f.insert("entry_constructionmaterial",
                         {{"id", 1}, {"entry_id", 1}, {"document", "Plan_00012.pdf"}}));
        QVERIFY(f.insert("entry_scheduleddelivery",
                         {{"id", 1}, {"entry_id", 1}, {"document", "Lieferschein_00001.pdf"}}));
        QSqlQuery trigger(f.db());
        QVERIFY(trigger.exec("CREATE TRIGGER locked BEFORE UPDATE ON entry_scheduleddelivery BEGIN SELECT "
                             "RAISE(ABORT, 'gesperrt'); END"));
        MessageBoxRecorder boxes;
        bool imported = false;
        // An SQL failure makes the call return false; the box carries the RAISE text.
        QVERIFY(!f.document()->importAttachedDocuments(f.path(), imported));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("SQL Error"));
        QVERIFY(boxes.last().text.contains("gesperrt"));
        // Nothing of the failed import stays: the next open imports each file once.
        QCOMPARE(documents(f.path()).size(), 0);
        QCOMPARE(marker(f), QStringLiteral("none"));
        // The construction material row keeps its value, so its part of the work was rolled back
        // as well.
        QCOMPARE(f.value("SELECT document FROM entry_constructionmaterial").toString(),
                 QStringLiteral("Plan_00012.pdf"));
        // The named documents connection is removed on failure, so a later DocumentsConnection can
        // open it again.
        QVERIFY(!QSqlDatabase::contains(DocumentsConnection::Name));

        QVERIFY(trigger.exec("DROP TRIGGER locked"));
        boxes.clear();
        // With the trigger gone, the same files are imported once each.
        QVERIFY(f.document()->importAttachedDocuments(f.path(), imported));
        QVERIFY(imported);
        QCOMPARE(documents(f.path()).size(), 2);
        QCOMPARE(marker(f), QStringLiteral("done"));
    }

    // The documents database hands out its ids as the diary does: with its
    // counter at the last id, the import is refused with a message and
    // nothing of it stays, so the next open tries again.
    void documentIdsPastTheLastAreRefused()
    {
        DiaryFixture f;
        QVERIFY(f.isValid());
        QVERIFY(writeFile(legacyFolder(f) + "/Plan_00012.pdf", "PDF1"));
        QVERIFY(f.insert("entry_constructionmaterial",
                         {{"id", 1}, {"entry_id", 1}, {"document", "Plan_00012.pdf"}}));
        const QString bdd = MXVDocument::documentsDatabasePath(f.path());
        // The database is created in advance so that its id counter can be preset before the
        // import opens it.
        QCOMPARE(MXVDocument::createDocumentsDatabase(bdd), int(MXVDocument::CreateDocumentsDone));
        {
            DocumentsConnection c(bdd);
            QSqlQuery q(c.db());
            // 2147483647 is the largest signed 32-bit value, so no further id can be handed out.
            QVERIFY(q.exec("INSERT OR REPLACE INTO id_generator (id_table, id_counter) VALUES ('documents', "
                           "2147483647)"));
        }
        MessageBoxRecorder boxes;
        bool imported = true;
        QVERIFY(!f.document()->importAttachedDocuments(f.path(), imported));
        QVERIFY(!imported);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Datenbankfehler"));
        // The message shows the counter with German digit grouping, using dots.
        QVERIFY2(boxes.last().text.contains(QStringLiteral("'documents'")) &&
                     boxes.last().text.contains(QStringLiteral("2.147.483.647")),
                 qPrintable(boxes.last().text));
        QVERIFY(documents(f.path()).isEmpty());
        QCOMPARE(marker(f), QStringLiteral("none"));
        QCOMPARE(f.value("SELECT document FROM entry_constructionmaterial").toString(),
                 QStringLiteral("Plan_00012.pdf"));

        // With ids left (one, the last), the next attempt imports the file under it.
        {
            DocumentsConnection c(bdd);
            QSqlQuery q(c.db());
            // The counter one below the maximum leaves exactly 2147483647 as the next id.
            QVERIFY(q.exec("UPDATE id_generator SET id_counter = 2147483646 WHERE id_table = 'documents'"));
        }
        boxes.clear();
        QVERIFY(f.document()->importAttachedDocuments(f.path(), imported));
        QVERIFY(imported);
        QCOMPARE(boxes.count(), 0);
        const QStringList rows = documents(f.path());
        QCOMPARE(rows.size(), 1);
        // The single row carries that last id, entry 1, and the four-byte content PDF1.
        QVERIFY2(rows.first().startsWith(QStringLiteral("2147483647|1|")) &&
                     rows.first().endsWith(QStringLiteral("|4|PDF1")),
                 qPrintable(rows.first()));
        QCOMPARE(marker(f), QStringLiteral("done"));
    }

    // Only regular files inside the diary's own folder are read.
    void readsNothingOutsideTheOwnFolder_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("legacy folder is a link") << "folder-link";
        QTest::newRow("FIFO named like a document") << "fifo";
    }

    void readsNothingOutsideTheOwnFolder()
    {
        QFETCH(QString, kind);
        DiaryFixture f;
        QVERIFY(f.isValid());
        const QString folder = legacyFolder(f);
        // In this case fixture_files itself is a link to a sibling folder that holds a real
        // Plan_00012.pdf.
        if (kind == "folder-link") {
            const QString elsewhere = QFileInfo(f.path()).absolutePath() + "/elsewhere";
            QVERIFY(writeFile(elsewhere + "/Plan_00012.pdf", "PDF1"));
            QVERIFY(QFile::link(elsewhere, folder));
        } else {
            QVERIFY(QDir().mkpath(folder));
            // Opening a FIFO for reading blocks until a writer appears, so the test finishes only
            // if the import refuses it; it ends in the missing list.
            QCOMPARE(::mkfifo(QFile::encodeName(folder + "/Plan_00012.pdf").constData(), 0600), 0);
        }
        QVERIFY(f.insert("entry_constructionmaterial",
                         {{"id", 1}, {"entry_id", 1}, {"document", "Plan_00012.pdf"}}));
        MessageBoxRecorder boxes;
        bool imported = true;
        QVERIFY(f.document()->importAttachedDocuments(f.path(), imported));
        QVERIFY(!imported);
        QVERIFY(documents(f.path()).isEmpty());
        QCOMPARE(boxes.count(), 1);
        QVERIFY(boxes.last().text.endsWith("/Plan_00012.pdf\n"));
    }

    // A database that cannot be opened fails the whole call and leaves the diary untouched.
    void unopenableDatabaseFailsTheOpen()
    {
        DiaryFixture f;
        QVERIFY(f.isValid());
        // A directory at the database path makes opening it as a database file fail.
        QVERIFY(QDir().mkpath(MXVDocument::documentsDatabasePath(f.path())));
        QVERIFY(writeFile(legacyFolder(f) + "/Plan_00012.pdf", "PDF1"));
        QVERIFY(f.insert("entry_constructionmaterial",
                         {{"id", 1}, {"entry_id", 1}, {"document", "Plan_00012.pdf"}}));
        MessageBoxRecorder boxes;
        bool imported = false;
        QVERIFY(!f.document()->importAttachedDocuments(f.path(), imported));
        QVERIFY(!imported);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("Dokumente-Datenbank konnte nicht geöffnet werden."));
        QCOMPARE(marker(f), QStringLiteral("none"));
        QCOMPARE(f.value("SELECT document FROM entry_constructionmaterial").toString(),
                 QStringLiteral("Plan_00012.pdf"));
    }
};

RVZ_TEST_MAIN(TestDocumentImport)
#include "tst_documentimport.moc"
