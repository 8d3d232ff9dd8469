#include "AppTestWindow.h"
#include "CloudTestFiles.h"
#include "app/MXVFileSizeDialog.h"
#include "app/MXVMainWindow.h"
#include "common/CBtSettings.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/NamedConnection.h"
#include "entry/MXVEntryWidget.h"
#include "platform/DurableFile.h"
#include "resources/RvzResources.h"

#include "DiaryFixture.h"
#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "ModalDriver.h"
#include "TestMain.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cerrno>

namespace {

using CloudTestFiles::valueInFile;
using CloudTestFiles::Window;

// Copies into one folder end with a full disk; all others go through.
class FullFolder : public DurableFile::Operations
{
public:
    explicit FullFolder(const QString& folder) : m_folder(QFileInfo(folder).canonicalFilePath() + "/")
    {
        DurableFile::setOperations(this);
    }
    ~FullFolder() override { DurableFile::setOperations(nullptr); }
    int copy(int in, int out, qint64 size) override
    {
        const QString target = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(out));
        if (target.startsWith(m_folder))
            return ENOSPC;
        return Operations::copy(in, out, size);
    }

private:
    QString m_folder;
};

const char* const ExportedTo = "SELECT value FROM meta WHERE key = 'exportedTo'";

} // namespace

class TestMainWindowFollowUp : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_realHome;
    std::unique_ptr<Window> m_window;

    QString path(const QString& relative) const { return m_dir->filePath(relative); }
    QString nord() const { return path(QStringLiteral("p/Nord.bb2")); }
    QString next() const { return path(QStringLiteral("p/Nord-2.bb2")); }
    Window* window()
    {
        if (!m_window)
            m_window = AppTestWindow::open<Window>();
        return m_window.get();
    }
    MXVDocument* doc() { return window()->document(); }
    QVariant valueInDiary(const QString& sql)
    {
        QSqlQuery query(*MXVDocument::getDatabase());
        if (!query.exec(sql) || !query.next())
            return QVariant();
        return query.value(0);
    }
    bool savedDiary(const QString& file)
    {
        MessageBoxRecorder boxes;
        if (doc()->isValid())
            doc()->close();
        QDir().mkpath(QFileInfo(file).absolutePath());
        if (!doc()->newDocument(false) || doc()->save(file) != MXVDocument::SaveDone)
            return false;
        g_changedByUser = false;
        return true;
    }
    QStringList privateTemporaries() const
    {
        return QDir(MXVDocument::privateTempPath()).entryList(QDir::Files);
    }

private slots:
    void initTestCase()
    {
        RvzResources::init();
        m_realHome = qgetenv("HOME");
    }
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        qputenv("HOME", QFile::encodeName(m_dir->path()));
        QSettings().clear();
        g_changedByUser = false;
    }
    void cleanup()
    {
        AppTestWindow::close(m_window);
        QSettings().clear();
        qputenv("HOME", m_realHome);
        m_dir.reset();
    }

    void followUpTakesOverTheManualRole()
    {
        QVERIFY(savedDiary(nord()));
        QVERIFY(window()->findChild<QAction*>("actionExportMasterData")->isEnabled());
        QVERIFY(window()->addManualSyncFile(nord()));
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        dialogs.enqueue(next());
        window()->on_actionExportMasterData_triggered();
        QCOMPARE(dialogs.last().caption, QStringLiteral("Stammdaten Export"));
        QCOMPARE(dialogs.last().directory, QDir::toNativeSeparators(path("p")));
        QCOMPARE(doc()->filepath(), next());
        QCOMPARE(valueInFile(nord(), ExportedTo).toString(), next());
        QCOMPARE(valueInDiary("SELECT value FROM meta WHERE key = 'exportedFrom'").toString(), nord());
        QVERIFY(window()->isManualSyncFile(next()));
        QVERIFY(!window()->recentFiles().contains(next()));
    }

    void existingFollowUpIsNamedAndKept()
    {
        QVERIFY(savedDiary(nord()));
        {
            MessageBoxRecorder boxes;
            FileDialogRecorder dialogs;
            dialogs.enqueue(next());
            window()->on_actionExportMasterData_triggered();
        }
        QCOMPARE(window()->openDocument(nord(), true, true), 0);
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        boxes.enqueue(QMessageBox::Yes);
        dialogs.enqueue(path("p/Nord-3.bb2"));
        window()->on_actionExportMasterData_triggered();
        QCOMPARE(boxes.requests().first().title, QStringLiteral("Hinweis"));
        QCOMPARE(
            boxes.requests().first().text,
            QString("Die Stammdaten dieser Datei wurden bereits exportiert nach %1.\nExport der Stammdaten "
                    "fortsetzen?")
                .arg(QDir::toNativeSeparators(next())));
        QVERIFY(QFileInfo::exists(path("p/Nord-3.bb2")));
        QCOMPARE(valueInFile(nord(), ExportedTo).toString(), next());
    }

    void unsavedEditsAskFirst()
    {
        QVERIFY(savedDiary(nord()));
        g_changedByUser = true;
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        boxes.enqueue(QMessageBox::No);
        window()->on_actionExportMasterData_triggered();
        QCOMPARE(boxes.count(), 1);
        QVERIFY(
            boxes.last().text.startsWith("Die Datei wird vor dem Exportieren der Stammdaten gespeichert!"));
        QCOMPARE(dialogs.count(), 0);
        QCOMPARE(doc()->filepath(), nord());
    }

    void openDiaryIsNeverTheTarget_data()
    {
        QTest::addColumn<bool>("link");
        QTest::newRow("directly") << false;
        QTest::newRow("symbolic link") << true;
    }
    void openDiaryIsNeverTheTarget()
    {
        QFETCH(bool, link);
        QVERIFY(savedDiary(nord()));
        QString target = nord();
        if (link) {
            QDir().mkpath(path("q"));
            target = path("q/Nord.bb2");
            QVERIFY(QFile::link(nord(), target));
        }
        const QStringList before = QDir(path("p")).entryList(QDir::Files | QDir::Hidden);
        const QByteArray diary = [&] {
            QFile f(nord());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        dialogs.enqueue(target);
        window()->on_actionExportMasterData_triggered();
        QCOMPARE(boxes.last().text, QStringLiteral("Sie können nicht in die Originaldatei exportieren!"));
        QCOMPARE(QDir(path("p")).entryList(QDir::Files | QDir::Hidden), before);
        QFile f(nord());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), diary);
        QVERIFY(valueInDiary(ExportedTo).isNull());
    }

    void failedCopyLeavesNoFollowUpBehind()
    {
        QVERIFY(savedDiary(nord()));
        const QStringList temporaries = privateTemporaries();
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        dialogs.enqueue(path("q/Nord-2.bb2"));
        QDir().mkpath(path("q"));
        {
            FullFolder full(path("q"));
            window()->on_actionExportMasterData_triggered();
        }
        QCOMPARE(boxes.last().text, QStringLiteral("Export-Datenbank konnte nicht erstellt werden!"));
        QCOMPARE(doc()->filepath(), nord());
        QVERIFY(QDir(path("q")).entryList(QDir::Files | QDir::Hidden).isEmpty());
        QCOMPARE(privateTemporaries(), temporaries);
        QVERIFY(valueInDiary(ExportedTo).isNull());
        QVERIFY(g_changedByUser);
        QCOMPARE(window()->saveDocument(false, true), 0);
        QVERIFY(valueInFile(nord(), ExportedTo).isNull());
    }

    void fileSizeWarningOffersTheFollowUp()
    {
        QVERIFY(savedDiary(nord()));
        {
            QVERIFY(DiaryFixture::insertRow(*MXVDocument::getDatabase(), "image",
                                            {{"id", 77}, {"image", QByteArray(2200000, 'x')}}));
            QCOMPARE(doc()->save(QString()), 0);
        }
        CBtSettings().setValue(QLatin1String(MXVFileSizeDialog::settingsKey), 1);
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        dialogs.enqueue(next());
        ModalDriver::whenModal<MXVFileSizeDialog>([](MXVFileSizeDialog* dialog) { dialog->ok_clicked(); });
        QCOMPARE(window()->openDocument(nord(), true, true), 0);
        QCOMPARE(doc()->filepath(), next());
        QCOMPARE(valueInFile(nord(), ExportedTo).toString(), next());
    }
};

RVZ_TEST_MAIN(TestMainWindowFollowUp)
#include "tst_mainwindowfollowup.moc"
