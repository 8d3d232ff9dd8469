// Two computers keep one diary in step through one cloud folder: each is the
// real program (the peer) in a home of its own, A on the Google Drive road,
// B through a Dropbox record, both reaching the same "Apps/Harventis". The
// test plays the user of both and the mobile app, which drops its exchange
// files into the folder. Later moments are set as file times, never waited
// for. Kill runs stop A at a chosen step and kill it there.
#include "ExchangeFileWriter.h"
#include "MasterDataFileReader.h"
#include "TestMain.h"

#include "document/MXVDocument.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

namespace {

// One running peer: actions in, results and boxes out.
class Peer
{
public:
    explicit Peer(const QString& home) : m_home(home)
    {
        QDir().mkpath(home + "/.config");
        QDir().mkpath(home + "/.local/share");
        QDir().mkpath(home + "/.cache");
        QDir().mkpath(home + "/tmp");
        QDir().mkpath(home + "/runtime");
        QFile::setPermissions(home + "/runtime",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home);
        env.insert("XDG_CONFIG_HOME", home + "/.config");
        env.insert("XDG_DATA_HOME", home + "/.local/share");
        env.insert("XDG_CACHE_HOME", home + "/.cache");
        env.insert("XDG_RUNTIME_DIR", home + "/runtime");
        env.insert("TMPDIR", home + "/tmp");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // A German computer: its suggestion lists are of a language that travels.
        env.remove("LC_ALL");
        env.remove("LC_MESSAGES");
        env.insert("LANG", "de_DE.UTF-8");
        env.insert("QT_LOGGING_RULES", "*.debug=false");
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(RVZ_SYNCPEER), QStringList());
        m_process.waitForStarted(120000);
    }
    ~Peer()
    {
        if (m_process.state() == QProcess::Running) {
            m_process.write("quit\n");
            m_process.closeWriteChannel();
            if (!m_process.waitForFinished(120000))
                kill();
        }
    }

    // The result of the action ("done …"), or "paused …" when it stopped
    // at a pause point; empty when the peer ended.
    QByteArray act(const QString& action)
    {
        m_boxes.clear();
        m_process.write(action.toUtf8() + '\n');
        // A generous bound only against a hung peer; every step is a handshake.
        QDeadlineTimer deadline(600000);
        while (!deadline.hasExpired()) {
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine().trimmed();
                m_transcript += line + '\n';
                if (line.startsWith("box "))
                    m_boxes << QString::fromUtf8(line.mid(4));
                else if (line.startsWith("done "))
                    return line.mid(5);
                else if (line.startsWith("paused"))
                    return line;
            }
            if (m_process.state() != QProcess::Running)
                return QByteArray();
            m_process.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 1000)));
        }
        return QByteArray();
    }
    // The actions in order; false (with the transcript) at the first whose result differs.
    bool script(const QList<QPair<QString, QByteArray>>& steps)
    {
        for (const auto& step : steps) {
            const QByteArray result = act(step.first);
            if (result != step.second) {
                qWarning("%s -> %s (wanted %s)\n%s", qPrintable(step.first), result.constData(),
                         step.second.constData(), m_transcript.constData());
                return false;
            }
        }
        return true;
    }
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(120000);
    }
    // The boxes of the last action, "title: text".
    QStringList boxes() const { return m_boxes; }
    bool sawBox(const QString& title) const
    {
        for (const QString& box : m_boxes)
            if (box.startsWith(title + ": "))
                return true;
        return false;
    }

private:
    QString m_home;
    QProcess m_process;
    QStringList m_boxes;
    QByteArray m_transcript;
};

// The weather texts of a diary file's reports (those with one); "damaged" when the file fails
// SQLite's quick check, empty when it does not exist.
QStringList markers(const QString& file)
{
    QStringList texts;
    if (!QFileInfo::exists(file))
        return texts;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("markers"));
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            texts << "damaged";
        } else {
            QSqlQuery check(db);
            if (!check.exec("PRAGMA quick_check") || !check.next() || check.value(0).toString() != "ok") {
                texts << "damaged";
            } else {
                QSqlQuery query(db);
                query.exec(QStringLiteral("SELECT env_weather1 FROM entry ORDER BY id"));
                while (query.next()) {
                    if (!query.value(0).toString().isEmpty())
                        texts << query.value(0).toString();
                }
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("markers"));
    return texts;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file of a tree with its bytes and time, to put the tree back as it was.
struct Snapshot
{
    struct File
    {
        QByteArray bytes;
        QDateTime time;
        QFileDevice::Permissions permissions;
    };
    QMap<QString, File> files;
    QStringList folders;

    static Snapshot take(const QString& root)
    {
        Snapshot snapshot;
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QFileInfo info = it.fileInfo();
            const QString relative = QDir(root).relativeFilePath(path);
            if (info.isDir())
                snapshot.folders << relative;
            else
                snapshot.files.insert(relative, {readAll(path), info.lastModified(), info.permissions()});
        }
        return snapshot;
    }
    bool restore(const QString& root) const
    {
        for (const QString& entry :
             QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            const QString path = root + "/" + entry;
            if (QFileInfo(path).isDir() ? !QDir(path).removeRecursively() : !QFile::remove(path))
                return false;
        }
        for (const QString& folder : folders)
            QDir(root).mkpath(folder);
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            QFile file(root + "/" + it.key());
            if (!file.open(QIODevice::WriteOnly) || file.write(it->bytes) != it->bytes.size() ||
                !file.setFileTime(it->time, QFileDevice::FileModificationTime) ||
                !file.setPermissions(it->permissions))
                return false;
        }
        return true;
    }
};

QString exchangeName(int n)
{
    return QStringLiteral("Bau.%1.bed").arg(n, 19, 10, QLatin1Char('0'));
}

} // namespace

class TestSyncPeers : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_root;

    QString path(const QString& relative) const { return m_root->filePath(relative); }
    QString cloud() const { return path("drive/Apps/Harventis"); }
    QString cloudCopy() const { return cloud() + "/Bau.bb2"; }
    QString diaryA() const { return path("a/p/Bau.bb2"); }
    QString diaryB() const { return path("b/p/Bau.bb2"); }

    std::unique_ptr<Peer> peerA()
    {
        auto peer = std::make_unique<Peer>(path("a"));
        return peer->script({{"gdrive " + path("drive"), "1"}, {"start", "1"}}) ? std::move(peer) : nullptr;
    }
    std::unique_ptr<Peer> peerB()
    {
        auto peer = std::make_unique<Peer>(path("b"));
        return peer->script({{"dropbox " + path("drive"), "1"}, {"start", "1"}}) ? std::move(peer) : nullptr;
    }

    // A switches its diary with the report "A1" on; B saves a new diary of
    // the same name and switches it on keeping the cloud's version. Both
    // peers have quit; all three files stand at one past moment.
    bool bothInStep()
    {
        {
            auto a = peerA();
            if (!a || !a->script({{"new " + diaryA(), "0"},
                                  {"add A1", "1"},
                                  {"save", "0"},
                                  {"answer Ok", "1"},
                                  {"on", "1"},
                                  {"stamp 60", "1"}}))
                return false;
        }
        auto b = peerB();
        return b && b->script({{"new " + diaryB(), "0"},
                               {"answer Ok", "1"},
                               {"answer No", "1"},
                               {"on", "1"},
                               {"stamp 60", "1"}});
    }

    // The app's stand-in: two exchange files with a new report each and a
    // third, written now, that changes the report "A1" as the app does (same
    // identity).
    bool appDropsReports()
    {
        QVariantMap changed;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("app"));
            db.setDatabaseName(cloudCopy());
            if (db.open()) {
                QSqlQuery query(db);
                query.exec("SELECT id, number, inspection_date, user_id, creation_date FROM entry "
                           "WHERE env_weather1 = 'A1'");
                if (query.next())
                    changed = {{"id", query.value(0)},
                               {"number", query.value(1)},
                               {"inspection_date", query.value(2)},
                               {"user_id", query.value(3)},
                               {"creation_date", query.value(4)},
                               {"env_weather1", "A1 vom Tablet"}};
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("app"));
        if (changed.isEmpty())
            return false;
        for (int n = 1; n <= 2; ++n) {
            ExchangeFileWriter file(cloud() + "/" + exchangeName(n), "Bau.bb2");
            if (!file.isValid() ||
                file.addReport({{"id", 900 + n},
                                {"number", QString::number(800 + n)},
                                {"inspection_date", QDate(2031, 1, n).toString(Qt::ISODate)},
                                {"user_id", "Tablet"},
                                {"env_weather1", QStringLiteral("Tablet %1").arg(n)},
                                {"creation_date",
                                 QDateTime(QDate(2031, 1, n), QTime(8, 0)).toString(Qt::ISODate)}}) <= 0)
                return false;
        }
        ExchangeFileWriter file(cloud() + "/" + exchangeName(3), "Bau.bb2", QDateTime::currentDateTime());
        return file.isValid() && file.addReport(changed) > 0;
    }
    bool exchangeFilesWaiting(int count) const
    {
        int present = 0;
        for (int n = 1; n <= 3; ++n)
            present += QFileInfo::exists(cloud() + "/" + exchangeName(n)) ? 1 : 0;
        return present == count;
    }

    // No file under a final name in the cloud folder or beside either diary
    // is half written.
    void verifyNoHalfFiles()
    {
        for (const QString& folder : {cloud(), path("a/p"), path("b/p")}) {
            const QFileInfoList files = QDir(folder).entryInfoList({"*.bb2", "*.bak", "*.mdd"}, QDir::Files);
            for (const QFileInfo& file : files) {
                if (file.suffix() == "mdd") {
                    const MasterDataFileReader mdd(file.filePath());
                    QVERIFY2(mdd.isValid() && mdd.quickCheck() == "ok", qPrintable(file.filePath()));
                } else {
                    QVERIFY2(!markers(file.filePath()).contains("damaged"), qPrintable(file.filePath()));
                }
            }
        }
    }

private slots:
    void init() { m_root = std::make_unique<QTemporaryDir>(); }
    void cleanup() { m_root.reset(); }

    void twoComputersKeepOneDiary()
    {
        QVERIFY(QDir().mkpath(cloud()));
        QVERIFY(bothInStep());
        QVERIFY(markers(diaryB()).contains("A1"));
        QCOMPARE(readAll(cloudCopy()), readAll(diaryA()));

        {
            auto b = peerB();
            QVERIFY(
                b &&
                b->script({{"open " + diaryB(), "0"}, {"add B1", "1"}, {"save", "0"}, {"stamp 120", "1"}}));
        }
        QVERIFY(markers(cloudCopy()).contains("B1"));
        auto a = peerA();
        QVERIFY(a && a->script({{"open " + diaryA(), "0"}}));
        QVERIFY(markers(diaryA()).contains("B1"));
        // A's former file went into its backups.
        const QStringList former = markers(MXVDocument::backupSlotPath(diaryA(), 0));
        QVERIFY(former.contains("A1") && !former.contains("B1"));
    }

    void bothSaveAndEveryEditSurvives_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("keptAs");
        QTest::addColumn<QString>("keptEdit");
        QTest::addColumn<QString>("currentEdit");
        QTest::newRow("keep own changes") << "Yes"
                                          << "b/p/Bau.cloud_backup.bb2"
                                          << "A2"
                                          << "B2";
        QTest::newRow("keep the cloud's version") << "No"
                                                  << "b/p/Bau.bb2.bak"
                                                  << "B2"
                                                  << "A2";
    }
    void bothSaveAndEveryEditSurvives()
    {
        QFETCH(QString, answer);
        QFETCH(QString, keptAs);
        QFETCH(QString, keptEdit);
        QFETCH(QString, currentEdit);
        QVERIFY(QDir().mkpath(cloud()));
        QVERIFY(bothInStep());
        auto a = peerA();
        auto b = peerB();
        QVERIFY(a && b);
        QVERIFY(a->script({{"open " + diaryA(), "0"}}));
        QVERIFY(b->script({{"open " + diaryB(), "0"}}));
        QVERIFY(a->script({{"add A2", "1"}, {"save", "0"}, {"stamp 120", "1"}}));
        QVERIFY(b->script({{"add B2", "1"}, {"answer " + answer, "1"}, {"save", "0"}}));
        QVERIFY(b->sawBox("Automatische Synchronisation"));
        QVERIFY2(markers(path(keptAs)).contains(keptEdit), qPrintable(markers(path(keptAs)).join(',')));
        QVERIFY(markers(cloudCopy()).contains(currentEdit));
        QVERIFY(!markers(cloudCopy()).contains(keptEdit));
        QCOMPARE(markers(diaryB()), markers(cloudCopy()));
    }

    // The app's reports reach both diaries; A's new company reaches the
    // master-data file and a room name A added reaches B's suggestions.
    void appReportsAndMasterDataTravel()
    {
        QVERIFY(QDir().mkpath(cloud()));
        QVERIFY(bothInStep());
        QVERIFY(appDropsReports());
        {
            auto a = peerA();
            QVERIFY(a && a->script({{"open " + diaryA(), "0"}}));
            QVERIFY(exchangeFilesWaiting(0));
            const QStringList texts = markers(diaryA());
            QVERIFY2(texts.contains("Tablet 1") && texts.contains("Tablet 2") &&
                         texts.contains("A1 vom Tablet") && !texts.contains("A1"),
                     qPrintable(texts.join(',')));
            QCOMPARE(markers(cloudCopy()), texts);
            QVERIFY(a->script({{"stamp 120", "1"},
                               {"company Nordbau", "1"},
                               {"word Kellerraum", "1"},
                               {"save", "0"},
                               {"stamp 180", "1"}}));
        }
        // The suggestion file A wrote is of a later moment than B's last look at it.
        QFile completer(cloud() + "/Completer.xml");
        QVERIFY(completer.open(QIODevice::ReadWrite) &&
                completer.setFileTime(QDateTime::currentDateTime().addSecs(3600),
                                      QFileDevice::FileModificationTime));
        completer.close();
        const MasterDataFileReader mdd(cloud() + "/Bau.mdd");
        QVERIFY(mdd.isValid());
        bool found = false;
        for (const QVariantMap& row : mdd.rows("company"))
            found = found || row.value("company").toString() == "Nordbau";
        QVERIFY(found);
        auto b = peerB();
        QVERIFY(b && b->script({{"open " + diaryB(), "0"}}));
        QCOMPARE(markers(diaryB()), markers(diaryA()));
        QVERIFY(b->act("words").split('|').contains("Kellerraum"));
    }

    // A killed at a step of its work: nothing is lost or half written, A's
    // diary opens again and B goes on.
    void killedAtAPausePoint_data()
    {
        QTest::addColumn<QString>("point");
        QTest::newRow("copy into the cloud") << "into the cloud";
        QTest::newRow("copy from the cloud") << "from the cloud";
        QTest::newRow("after an import, before its save") << "import";
        QTest::newRow("master-data file") << "master data";
    }
    void killedAtAPausePoint()
    {
        QFETCH(QString, point);
        QVERIFY(QDir().mkpath(cloud()));
        QVERIFY(bothInStep());
        QByteArray cloudBefore;
        QStringList expected{"A1"};
        {
            auto a = peerA();
            QVERIFY(a);
            if (point == "into the cloud") {
                QVERIFY(a->script(
                    {{"open " + diaryA(), "0"}, {"add K", "1"}, {"pause rename " + cloudCopy(), "1"}}));
                cloudBefore = readAll(cloudCopy());
                QVERIFY(a->act("save").startsWith("paused"));
                expected << "K";
            } else if (point == "from the cloud") {
                {
                    auto b = peerB();
                    QVERIFY(
                        b &&
                        b->script(
                            {{"open " + diaryB(), "0"}, {"add K", "1"}, {"save", "0"}, {"stamp 120", "1"}}));
                }
                cloudBefore = readAll(cloudCopy());
                QVERIFY(a->script({{"pause rename " + diaryA(), "1"}}));
                QVERIFY(a->act("open " + diaryA()).startsWith("paused"));
                // The diary is whole: still the former version.
                QCOMPARE(markers(diaryA()), QStringList{"A1"});
                expected << "K";
            } else if (point == "import") {
                QVERIFY(appDropsReports());
                cloudBefore = readAll(cloudCopy());
                QVERIFY(a->script({{"pause save", "1"}}));
                QVERIFY(a->act("open " + diaryA()).startsWith("paused"));
                expected = QStringList{"A1 vom Tablet", "Tablet 1", "Tablet 2"};
            } else {
                QVERIFY(a->script({{"open " + diaryA(), "0"},
                                   {"company Nordbau", "1"},
                                   {"pause rename " + cloud() + "/Bau.mdd", "1"}}));
                QVERIFY(a->act("save").startsWith("paused"));
                cloudBefore = readAll(cloudCopy());
            }
            a->kill();
        }
        // The cloud copy is one whole version, untouched by the killed step.
        QCOMPARE(readAll(cloudCopy()), cloudBefore);
        verifyNoHalfFiles();
        if (point == "import") {
            // The import was not saved: its files wait for the next open.
            QVERIFY(exchangeFilesWaiting(3));
            QVERIFY(!markers(diaryA()).contains("Tablet 1"));
        }

        {
            auto a = peerA();
            QVERIFY(a && a->script({{"open " + diaryA(), "0"}}));
            QVERIFY(a->script({{"stamp 240", "1"}}));
        }
        const QStringList texts = markers(diaryA());
        for (const QString& text : expected)
            QVERIFY2(texts.contains(text), qPrintable(texts.join(',')));
        QCOMPARE(markers(cloudCopy()), texts);
        if (point == "import")
            QVERIFY(exchangeFilesWaiting(0));
        auto b = peerB();
        QVERIFY(b && b->script({{"open " + diaryB(), "0"}}));
        QCOMPARE(markers(diaryB()), texts);
        verifyNoHalfFiles();
    }

    // A killed before each durable file step of a save that also copies the
    // diary into the cloud, one run per step, until the save runs through.
    void killedAtEveryStepOfASave()
    {
        QVERIFY(QDir().mkpath(cloud()));
        QVERIFY(bothInStep());
        const Snapshot start = Snapshot::take(m_root->path());
        const QByteArray cloudBefore = readAll(cloudCopy());
        bool ranThrough = false;
        int formerInCloud = 0;
        int newInCloud = 0;
        for (int step = 1; !ranThrough && step < 200; ++step) {
            QVERIFY(start.restore(m_root->path()));
            {
                auto a = peerA();
                QVERIFY(a && a->script({{"open " + diaryA(), "0"}, {"add K", "1"}}));
                QVERIFY(a->script({{"pause op " + QString::number(step), "1"}}));
                const QByteArray result = a->act("save");
                ranThrough = result == "0";
                QVERIFY2(ranThrough || result.startsWith("paused"), result.constData());
                a->kill();
            }
            if (ranThrough)
                break;
            // The cloud copy is the former or the new diary, whole.
            const QStringList inCloud = markers(cloudCopy());
            QVERIFY2(inCloud == QStringList{"A1"} || inCloud == (QStringList{"A1", "K"}),
                     qPrintable(QString("step %1: %2").arg(step).arg(inCloud.join(','))));
            if (inCloud.contains("K"))
                QCOMPARE(markers(cloudCopy()), markers(diaryA()));
            ++(inCloud.contains("K") ? newInCloud : formerInCloud);
            verifyNoHalfFiles();
            if (QTest::currentTestFailed())
                return;

            // A opens again (recovering its work where it has to); B takes what A has.
            {
                auto a = peerA();
                QVERIFY2(a && a->script({{"open " + diaryA(), "0"}, {"stamp 240", "1"}}),
                         qPrintable(QString("step %1").arg(step)));
            }
            const QStringList texts = markers(diaryA());
            QVERIFY2(texts.contains("A1") && (!inCloud.contains("K") || texts.contains("K")),
                     qPrintable(QString("step %1: %2").arg(step).arg(texts.join(','))));
            QCOMPARE(markers(cloudCopy()), texts);
            auto b = peerB();
            QVERIFY(b && b->script({{"open " + diaryB(), "0"}}));
            QCOMPARE(markers(diaryB()), texts);
        }
        QVERIFY(ranThrough);
        QVERIFY(readAll(cloudCopy()) != cloudBefore);
        // Kills fell both before and after the new version reached the cloud.
        QVERIFY2(formerInCloud > 0 && newInCloud > 0,
                 qPrintable(QString("%1 %2").arg(formerInCloud).arg(newInCloud)));
    }
};

RVZ_TEST_MAIN(TestSyncPeers)
#include "tst_syncpeers.moc"
