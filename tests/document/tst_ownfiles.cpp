// The open diary's own files against a save under another name, and diary
// names whose companions would collide: refused with a message, nothing
// written, the diary and its documents read back whole.
#include "DiaryFiles.h"
#include "TestMain.h"

#include "common/ChosenFile.h"
#include "document/DocumentsConnection.h"
#include "document/LockInfoFile.h"
#include "document/MXVDocument.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace DiaryFiles;

namespace {

const QString DocumentsText = QStringLiteral("Plan 1|Plan 2|Plan 3");

// Three saved documents in the documents database of a diary.
bool fillDocuments(const QString& diaryPath)
{
    const QString path = MXVDocument::documentsDatabasePath(diaryPath);
    if (MXVDocument::createDocumentsDatabase(path) != 0)
        return false;
    DocumentsConnection c(path);
    QSqlQuery q(c.db());
    for (int id = 1; id <= 3; ++id) {
        q.prepare(QStringLiteral("INSERT INTO documents (id, entry_id, tablename, documentname, "
                                 "document_content, record_id, status) VALUES (?, 1, "
                                 "'entry_constructionmaterial', ?, 'pdf', ?, 0)"));
        q.addBindValue(id);
        q.addBindValue(QStringLiteral("Plan %1").arg(id));
        q.addBindValue(id);
        if (!q.exec())
            return false;
    }
    return true;
}

// The names of the documents stored at path, joined by "|".
QString documentNames(const QString& documentsPath)
{
    DocumentsConnection c(documentsPath);
    QSqlQuery q(c.db());
    QStringList names;
    if (q.exec(QStringLiteral("SELECT documentname FROM documents ORDER BY id")))
        while (q.next())
            names << q.value(0).toString();
    return names.join(QLatin1Char('|'));
}

// Every file in a folder with its bytes, to see that nothing changed.
QMap<QString, QByteArray> filesOf(const QString& folder)
{
    QMap<QString, QByteArray> files;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names)
        files.insert(name, readAll(QDir(folder).filePath(name)));
    return files;
}

} // namespace

class TestOwnFiles : public QObject, private Fixture
{
    Q_OBJECT

    QString m_diary;

    // Bau.bb2 saved with the marker "gespeichert" and three documents, open.
    void openFilledDiary()
    {
        m_diary = file(QStringLiteral("Bau.bb2"));
        QVERIFY(makeDiary(m_diary, QStringLiteral("gespeichert")));
        QVERIFY(fillDocuments(m_diary));
        QVERIFY(openDiary(m_diary));
        QVERIFY(setMarker(QStringLiteral("bearbeitet")));
    }

    // The diary, closed without a save, opens with what it held and its documents.
    void diaryIsWhole()
    {
        m_boxes->clear();
        QVERIFY(m_doc->close());
        QCOMPARE(quickCheck(m_diary), QStringLiteral("ok"));
        QVERIFY2(openDiary(m_diary), qPrintable(boxTexts()));
        QCOMPARE(openMarker(), QStringLiteral("gespeichert"));
        QCOMPARE(documentNames(MXVDocument::documentsDatabasePath(m_diary)), DocumentsText);
    }

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // The save under another name that would land on one of the open
    // diary's files, or put a file of its own there, is refused before
    // anything is written; the diary stays open on its working copy.
    void saveAsOntoOwnFilesIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("named");
        QTest::newRow("documents database") << "Bau.bdd"
                                            << "Bau.bdd";
        QTest::newRow("lock-info file") << "Bau.udf"
                                        << "Bau.udf";
        QTest::newRow("working copy") << "Bau.bb2.workingcopy"
                                      << "Bau.bb2.workingcopy";
        QTest::newRow("backup") << "Bau.bb2.bak"
                                << "Bau.bb2.bak";
        QTest::newRow("later backup") << "Bau.bb2.03.bak"
                                      << "Bau.bb2.03.bak";
        QTest::newRow("log beside the working copy") << "Bau.bb2.workingcopy-journal"
                                                     << "Bau.bb2.workingcopy-journal";
        QTest::newRow("backup through a linked folder") << "Verweis/Bau.bb2.bak"
                                                        << "Verweis/Bau.bb2.bak";
        QTest::newRow("backup spelt with a dot folder") << "./Bau.bb2.bak"
                                                        << "./Bau.bb2.bak";
        QTest::newRow("another diary beside it sharing the lock-info file") << "Bau.bb3"
                                                                            << "Bau.udf";
    }

    void saveAsOntoOwnFilesIsRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, named);
        openFilledDiary();
        QVERIFY(QFile::link(m_dir->path(), file(QStringLiteral("Verweis"))));
        const QMap<QString, QByteArray> before = filesOf(m_dir->path());
        const QString target = file(name);

        QCOMPARE(m_doc->save(target), int(MXVDocument::SaveNotSaved));
        QCOMPARE(m_boxes->count(), 1);
        QCOMPARE(m_boxes->last().icon, MXVMessageBox::Warning);
        QVERIFY2(m_boxes->last().text.contains(QDir::toNativeSeparators(file(named))),
                 qPrintable(m_boxes->last().text));
        QCOMPARE(filesOf(m_dir->path()), before);
        QVERIFY(m_doc->isValid());
        QCOMPARE(m_doc->filepath(), m_diary);
        QCOMPARE(openMarker(), QStringLiteral("bearbeitet"));
        diaryIsWhole();
    }

    // Diary names whose companions would carry the diary's own name or one
    // another's are refused by the open and by a save under that name.
    void namesOfCompanionsAreNoDiaryNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("lock-info suffix") << "neu.udf";
        QTest::newRow("documents suffix") << "neu.bdd";
        QTest::newRow("working copy suffix") << "neu.workingcopy";
        QTest::newRow("another case") << "NEU.UDF";
    }

    void namesOfCompanionsAreNoDiaryNames()
    {
        QFETCH(QString, name);
        const QString path = file(name);
        // Save under that name: nothing is written.
        QVERIFY(m_doc->newDocument(true));
        QVERIFY(setMarker(QStringLiteral("neu")));
        QCOMPARE(m_doc->save(path), int(MXVDocument::SaveNotSaved));
        QCOMPARE(m_boxes->count(), 1);
        QVERIFY2(m_boxes->last().text.contains(QDir::toNativeSeparators(path)), qPrintable(boxTexts()));
        QCOMPARE(filesOf(m_dir->path()), (QMap<QString, QByteArray>{}));
        QVERIFY(m_doc->isValid());

        // A diary that came by that name another way is not opened: the lock
        // lines never replace it, and no working copy is made beside it.
        const QString made = file(QStringLiteral("gemacht.bb2"));
        QCOMPARE(m_doc->save(made), int(MXVDocument::SaveDone));
        QVERIFY(m_doc->close());
        QVERIFY(QFile::copy(made, path));
        const QMap<QString, QByteArray> before = filesOf(m_dir->path());
        m_boxes->clear();
        bool reportError = true;
        QVERIFY(!m_doc->open(path, &reportError));
        QVERIFY(!reportError);
        QCOMPARE(m_boxes->count(), 1);
        QCOMPARE(m_boxes->last().icon, MXVMessageBox::Critical);
        QVERIFY2(m_boxes->last().text.contains(QDir::toNativeSeparators(path)), qPrintable(boxTexts()));
        QCOMPARE(filesOf(m_dir->path()), before);
        QVERIFY(!m_doc->isValid());
        QCOMPARE(marker(path), QStringLiteral("neu"));

        // Through a link of an ordinary name, the file behind it decides.
        const QString link = file(QStringLiteral("Verweis.bb2"));
        QVERIFY(QFile::link(path, link));
        m_boxes->clear();
        QVERIFY(!m_doc->open(link, &reportError));
        QCOMPARE(m_boxes->count(), 1);
        QVERIFY(!QFileInfo::exists(link + QStringLiteral(".workingcopy")));
        QCOMPARE(marker(path), QStringLiteral("neu"));
    }

    // The writers of chosen files ask the open diary: its files and their
    // companions are its own, others are not; after the close none is.
    void writersAskTheOpenDiary()
    {
        openFilledDiary();
        for (const QString& own :
             {m_diary, MXVDocument::workingCopyPath(m_diary), LockInfoFile::pathFor(m_diary),
              MXVDocument::documentsDatabasePath(m_diary), MXVDocument::backupSlotPath(m_diary, 0)})
            QVERIFY2(!ChosenFile::refusal(own).isEmpty(), qPrintable(own));
        for (const QString& other : {file(QStringLiteral("Bau.csv")), file(QStringLiteral("Bau.bb2.pdf")),
                                     file(QStringLiteral("Andere.bb2"))})
            QVERIFY2(ChosenFile::refusal(other).isEmpty(), qPrintable(other));
        QVERIFY(m_doc->close());
        QVERIFY(ChosenFile::refusal(m_diary).isEmpty());
    }
};

RVZ_TEST_MAIN(TestOwnFiles)
#include "tst_ownfiles.moc"
