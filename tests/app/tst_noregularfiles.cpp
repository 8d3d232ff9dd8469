#include "AppTestWindow.h"
#include "app/MXVMainWindow.h"
#include "document/MXVDocument.h"
#include "masterdata/MXVCompanyImportDialog.h"
#include "resources/RvzResources.h"

#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "ModalDriver.h"
#include "SpecialFiles.h"
#include "TestMain.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

// A named pipe, a folder or a link to /dev/zero handed to the program where
// it expects a file: opened as a diary, as the diary to import companies
// from, as an address file, or named as the picture of a report template; or
// lying beside a diary as the journal, log or log index that SQLite would
// read with it. Each is refused at once with the message for a file that
// cannot be opened, and nothing is changed; a pipe is never opened.
class TestNoRegularFiles : public QObject
{
    Q_OBJECT

    std::unique_ptr<MXVMainWindow> m_window;
    QTemporaryDir m_dir;
    int m_row = 0;

    MXVDocument* doc() const { return m_window->document(); }
    int companies() const
    {
        QSqlQuery query(*MXVDocument::getDatabase());
        query.exec(QStringLiteral("SELECT COUNT(*) FROM company"));
        return query.next() ? query.value(0).toInt() : -1;
    }

private slots:
    void initTestCase()
    {
        RvzResources::init();
        QSettings().clear();
        QVERIFY(m_dir.isValid());
        MessageBoxRecorder boxes;
        m_window = AppTestWindow::open();
        if (!doc()->isValid())
            QVERIFY(doc()->newDocument(false));
    }
    void cleanupTestCase() { AppTestWindow::close(m_window); }

    void refusedAtOnce_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        const struct
        {
            const char* entry;
            const char* title;
            const char* text;
        } entries[] = {
            {"diary", "Fehler", "Beim Öffnen des gewählten Dokuments ist ein Fehler aufgetreten!"},
            {"companies of another diary", "Datenbankfehler", "Fehler beim Öffnen der Import-Datenbank:\n%1"},
            {"address file", "Dateifehler", "Die Datei konnte nicht geöffnet werden."},
            {"picture of a template", "Fehler bei Berichtsvorlage",
             "Die Berichtsvorlage %2 ist fehlerhaft (Zeile 3): das Bild %1 kann nicht geladen werden"},
            {"journal of a diary", "Dateifehler",
             "Die Datei\n%2\nkann nicht geöffnet werden, da\n%1\nkeine gewöhnliche Datei ist."},
            {"log of a diary", "Dateifehler",
             "Die Datei\n%2\nkann nicht geöffnet werden, da\n%1\nkeine gewöhnliche Datei ist."},
            {"log index of a diary", "Dateifehler",
             "Die Datei\n%2\nkann nicht geöffnet werden, da\n%1\nkeine gewöhnliche Datei ist."},
            {"journal of another diary", "Datenbankfehler", "Fehler beim Öffnen der Import-Datenbank:\n%1"},
        };
        for (const auto& entry : entries) {
            for (const char* kind : {"named pipe", "folder", "link to /dev/zero"})
                QTest::newRow(
                    qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(entry.entry), QLatin1String(kind))))
                    << entry.entry << kind << entry.title << entry.text;
        }
    }
    void refusedAtOnce()
    {
        QFETCH(QString, entry);
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QString, text);
        const QString folder = m_dir.filePath(QString::number(++m_row));
        QVERIFY(QDir().mkpath(folder));
        // A journal or log: beside a real diary, which is what is opened.
        const QString diary = folder + "/Nord.bb2";
        const QString companion = entry.startsWith("journal")     ? "-journal"
                                  : entry.startsWith("log index") ? "-shm"
                                  : entry.startsWith("log")       ? "-wal"
                                                                  : "";
        const QString path = entry == "picture of a template" ? folder + "/bild.png"
                             : entry == "address file"        ? folder + "/adressen.csv"
                                                              : diary + companion;
        const QString diaryBefore = doc()->filepath();
        const int companiesBefore = companies();
        if (!companion.isEmpty()) {
            MessageBoxRecorder quiet;
            QCOMPARE(doc()->save(diary), int(MXVDocument::SaveDone));
            QVERIFY(doc()->close());
            if (entry == "journal of another diary")
                QVERIFY(doc()->newDocument(false));
        }
        std::unique_ptr<SpecialFiles::WatchedPipe> pipe;
        if (kind == "named pipe") {
            pipe = std::make_unique<SpecialFiles::WatchedPipe>(path);
            QVERIFY(pipe->isValid());
        } else {
            QVERIFY(SpecialFiles::make(kind, path));
        }
        const bool opensDiary = entry == "diary" || entry.endsWith("of a diary");
        if (entry == "diary")
            QVERIFY(doc()->close());
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        if (opensDiary) {
            QCOMPARE(m_window->openDocument(entry == "diary" ? path : diary, false, true), 2);
            QVERIFY(!doc()->isValid());
            text.replace("%2", QDir::toNativeSeparators(diary));
        } else if (entry.endsWith("another diary")) {
            dialogs.enqueue(entry == "journal of another diary" ? diary : path);
            m_window->findChild<QAction*>(QStringLiteral("actionEntryImportTextCompany"))->trigger();
        } else if (entry == "address file") {
            dialogs.enqueue(path);
            // The empty wizard that follows, as for any file that cannot be read, is cancelled.
            ModalDriver::whenModal<MXVCompanyImportDialog>(
                [](MXVCompanyImportDialog* wizard) { ModalDriver::click(*wizard, "pbCancel"); });
            m_window->findChild<QAction*>(QStringLiteral("actionImportExternalCompanies"))->trigger();
        } else {
            const QString report = folder + "/vorlage.xml";
            QFile file(report);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("<report name=\"Bild\">\n<band height=\"20\">\n"
                       "<image x=\"0\" y=\"0\" width=\"20\" height=\"20\" "
                       "file=\"bild.png\"/>\n</band>\n</report>\n");
            file.close();
            QString pdf = folder + "/bericht.pdf";
            QVERIFY(!m_window->runReportTemplateToPdf(report, pdf));
            QVERIFY(!QFile::exists(pdf));
            text.replace("%2", QDir::toNativeSeparators(report));
        }
        text.replace("%1", QDir::toNativeSeparators(path));
        if (pipe)
            QVERIFY2(!pipe->stopAndTellWhetherOpened(), "the named pipe was opened");
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, title);
        QVERIFY2(boxes.last().text.startsWith(text), qPrintable(boxes.last().text));
        if (opensDiary) {
            MessageBoxRecorder quiet;
            QVERIFY(doc()->newDocument(false));
        }
        QCOMPARE(companies(), companiesBefore);
        QCOMPARE(doc()->filepath(), diaryBefore);
    }
};

RVZ_TEST_MAIN(TestNoRegularFiles)
#include "tst_noregularfiles.moc"
