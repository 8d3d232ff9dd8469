/*
 * Tests CompleterExchange, which carries the completer word lists of a QSettings home (groups
 * completer_<language>) to and from the XML file Completer.xml in a cloud folder. write sends a
 * home's lists to the file; merge takes the file into a home, appending missing words to lists and
 * taking other keys from the file; step compares the file time with the home's stored last sync
 * and a changed flag to choose merge and/or write; create and remove start and delete the file.
 * Before each test function and each data row, init makes a fresh temporary directory holding the
 * cloud folder, and homes are INI files beside it. Failed reads are expected to raise one message
 * box, recorded by MessageBoxRecorder, whose text contains CompleterExchange::g_xmlSettingsError,
 * and to leave the home untouched.
 */
#include "sync/CompleterExchange.h"

#include "MessageBoxRecorder.h"
#include "SpecialFiles.h"
#include "TestMain.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

namespace {

using Map = QSettings::SettingsMap;

// Stores the list as a QSettings array, which on disk gives one key per entry, path/1/centry,
// path/2/centry and so on, plus path/size, the layout the exchange file mirrors as value_1
// elements.
void writeList(QSettings& settings, const QString& path, const QStringList& list)
{
    settings.beginWriteArray(path, list.size());
    for (int i = 0; i < list.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("centry"), list.at(i));
    }
    settings.endArray();
}

// Reads the entries in index order up to the size that beginReadArray returns; a path with no
// array yields an empty list.
QStringList readList(QSettings& settings, const QString& path)
{
    QStringList list;
    const int size = settings.beginReadArray(path);
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        list << settings.value(QStringLiteral("centry")).toString();
    }
    settings.endArray();
    return list;
}

// setFileTime needs an open file. A failing QVERIFY here records the failure but returns only from
// this helper, so the calling test goes on.
void setTime(const QString& path, const QDateTime& time)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// Two times one day apart: tests give the file one and the stored last sync the other, so it is
// plain whether the file counts as newer than the last step.
const QDateTime Earlier(QDate(2024, 1, 1), QTime(8, 0, 0));
const QDateTime Later(QDate(2024, 1, 2), QTime(8, 0, 0));

} // namespace

class TestCompleterExchange : public QObject
{
    Q_OBJECT

private:
    // Replaced in init for every test function and data row; destroying the old QTemporaryDir
    // removes its files, so no row sees files from another.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The cloud folder inside m_dir; the exchange file is at CompleterExchange::filePath(m_cloud),
    // which the tests expect to be Completer.xml.
    QString m_cloud;
    QString file() const { return CompleterExchange::filePath(m_cloud); }
    // Each call opens a new QSettings on the INI file of that name, so two calls with one name
    // share the same stored keys.
    std::unique_ptr<QSettings> home(const QString& name)
    {
        return std::make_unique<QSettings>(m_dir->filePath(name + QStringLiteral(".ini")),
                                           QSettings::IniFormat);
    }
    // Writes the file from a home holding only the given German word list of "Tagesdaten/Wetter".
    void fileWithGermanList(const QStringList& words)
    {
        auto other = home(QStringLiteral("other"));
        // Clearing first keeps keys left by earlier use of "other" in the same test out of the
        // file; completer_42 is written as the German group.
        other->clear();
        other->setValue(QStringLiteral("completer_42/Tagesdaten/tableID"), 3);
        writeList(*other, QStringLiteral("completer_42/Tagesdaten/Wetter/values"), words);
        QVERIFY(CompleterExchange::write(*other, m_cloud));
    }

private slots:
    // Runs before every test function and before each data row.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_cloud = m_dir->filePath(QStringLiteral("cloud"));
        QVERIFY(QDir().mkpath(m_cloud));
    }

    // Writes a map through writeXmlSettings into a buffer, checks the element names the writer
    // produces (index 1 as <value_1>, blanks as in <Menge_Stück>), then reads the buffer back and
    // compares the map.
    void formatRoundTrips()
    {
        Map map;
        map.insert(QStringLiteral("German/Tagesdaten/tableID"), 3);
        map.insert(QStringLiteral("German/Tagesdaten/Wetter/enabled"), true);
        map.insert(QStringLiteral("German/Tagesdaten/Wetter/values/1/centry"),
                   QStringLiteral("sonnig & warm <25°>"));
        map.insert(QStringLiteral("German/Tagesdaten/Wetter/values/2/centry"), QStringLiteral("Regen"));
        map.insert(QStringLiteral("German/Tagesdaten/Wetter/values/size"), 2);
        map.insert(QStringLiteral("German/Baustoffe/Menge Stück/regIdx"), 7);
        map.insert(QStringLiteral("German/Baustoffe/Pos_Nr/columnID"), 4);
        map.insert(QStringLiteral("Spanish/Geräte/Equipo, máquina/columnID"), 2);
        map.insert(QStringLiteral("Spanish/Geräte/Nº índice/columnID"), 1);
        // The buffer keeps its bytes after close, so it can be reopened for reading below.
        QBuffer buffer;
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(CompleterExchange::writeXmlSettings(buffer, map));
        const QString xml = QString::fromUtf8(buffer.data());
        QVERIFY(xml.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")));
        QVERIFY(xml.contains(QStringLiteral("<value_1>")));
        QVERIFY(xml.contains(QStringLiteral("<size>2</size>")));
        QVERIFY(xml.contains(QStringLiteral("<enabled>true</enabled>")));
        QVERIFY(xml.contains(QStringLiteral("<Equipo_máquina>")));
        QVERIFY(xml.contains(QStringLiteral("<No_índice>")));
        QVERIFY(xml.contains(QStringLiteral("<Menge_Stück>")));
        // Elements of shared key prefixes are opened once.
        QCOMPARE(xml.count(QStringLiteral("<German>")), 1);
        QCOMPARE(xml.count(QStringLiteral("<Wetter>")), 1);

        buffer.close();
        // Reopening ReadOnly starts reading at the beginning of what was just written.
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        Map read;
        QVERIFY(CompleterExchange::readXmlSettings(buffer, read));
        // A successful read leaves no error text behind.
        QVERIFY(CompleterExchange::g_xmlSettingsError.isEmpty());
        // Values come back as texts.
        Map expected;
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            expected.insert(it.key(), it.value().toString());
        expected.insert(QStringLiteral("German/Tagesdaten/Wetter/enabled"), QStringLiteral("true"));
        // A "_" comes back as a blank.
        expected.remove(QStringLiteral("German/Baustoffe/Pos_Nr/columnID"));
        // Only Pos_Nr changes on the way back; the keys with comma, blank or other characters
        // return as they were put in.
        expected.insert(QStringLiteral("German/Baustoffe/Pos Nr/columnID"), QStringLiteral("4"));
        QCOMPARE(read, expected);
    }

    // The file ends inside an element; the read must fail and leave the local list, the file and
    // the stored last sync unchanged.
    void damagedFileChangesNothing()
    {
        auto local = home(QStringLiteral("local"));
        writeList(*local, QStringLiteral("completer_42/Tagesdaten/Wetter/values"), {QStringLiteral("Regen")});
        QFile broken(file());
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write(
            "<?xml version=\"1.0\"?>\n<Settings>\n <German>\n  <Tagesdaten>\n   <Wetter>\n    <values>\n"
            "     <value_1>\n      <centry>Schnee</cen");
        broken.close();
        // Records the message boxes raised while the step runs, so their count, icon, title and
        // text can be checked instead of shown.
        MessageBoxRecorder boxes;
        bool changed = false;
        QVERIFY(!CompleterExchange::step(*local, m_cloud, &changed, nullptr));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MXVMessageBox::Critical);
        QCOMPARE(boxes.last().title,
                 QStringLiteral("Fehler bei Synchronisation der Autovervollständigen-Texte"));
        QVERIFY(boxes.last().text.contains(QStringLiteral(" at line 8")));
        QVERIFY(CompleterExchange::g_xmlSettingsError.endsWith(QStringLiteral(" at line 8")));
        QVERIFY(boxes.last().text.contains(CompleterExchange::g_xmlSettingsError));
        QCOMPARE(readList(*local, QStringLiteral("completer_42/Tagesdaten/Wetter/values")),
                 QStringList{QStringLiteral("Regen")});
        // A refused read stores no last-sync time, so the next step still treats the file as
        // unseen.
        QVERIFY(!CompleterExchange::lastSync(*local).isValid());

        // A write replaces the damaged file with the local lists.
        QVERIFY(CompleterExchange::write(*local, m_cloud));
        // xmlFormat() is the QSettings format that reads the exchange XML, so the new file can be
        // checked key by key.
        QSettings replaced(file(), CompleterExchange::xmlFormat());
        QCOMPARE(replaced.value(QStringLiteral("German/Tagesdaten/Wetter/values/1/centry")).toString(),
                 QStringLiteral("Regen"));
    }

    // A "Completer.xml" that is no regular file is passed over: neither read
    // (a named pipe would block for good) nor replaced; nothing is said and
    // the local lists stay as they are.
    void fileThatIsNoRegularFileIsPassedOver_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("operation");
        // Three kinds times three operations give nine rows, each placing one kind of non-regular
        // file at the exchange path.
        for (const char* kind : {"named pipe", "folder", "link to /dev/zero"}) {
            for (const char* operation : {"step", "merge", "write"})
                QTest::addRow("%s, %s", kind, operation) << kind << operation;
        }
    }

    void fileThatIsNoRegularFileIsPassedOver()
    {
        QFETCH(QString, kind);
        QFETCH(QString, operation);
        // Puts the special file at the exchange path; isValid fails the row if it could not be
        // placed.
        SpecialFiles::Placed special(kind, file());
        QVERIFY(special.isValid());
        auto local = home(QStringLiteral("local"));
        writeList(*local, QStringLiteral("completer_42/Tagesdaten/Wetter/values"), {QStringLiteral("Regen")});
        MessageBoxRecorder boxes;
        // Starts true so the check below shows that no operation cleared the changed flag.
        bool changed = true;
        const bool done =
            operation == QLatin1String("step") ? CompleterExchange::step(*local, m_cloud, &changed, nullptr)
            : operation == QLatin1String("merge") ? CompleterExchange::merge(*local, m_cloud, nullptr)
                                                  : CompleterExchange::write(*local, m_cloud);
        QVERIFY(!done);
        QVERIFY2(!special.pipeOpened(), "the named pipe was opened");
        QCOMPARE(boxes.count(), 0);
        QVERIFY(changed);
        QCOMPARE(readList(*local, QStringLiteral("completer_42/Tagesdaten/Wetter/values")),
                 QStringList{QStringLiteral("Regen")});
        QVERIFY(!CompleterExchange::lastSync(*local).isValid());
        const QFileInfo info(file());
        // The path still holds the special file: nothing turned it into a regular file.
        QCOMPARE(info.isFile() && !info.isSymLink(), false);
        // The cloud folder holds that one entry only, so no temporary or lock file was left beside
        // it.
        QCOMPARE(QDir(m_cloud).entryList(QDir::Files | QDir::Dirs | QDir::System | QDir::Hidden |
                                         QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Completer.xml")});
    }

    void mergeOfWordLists_data()
    {
        QTest::addColumn<QStringList>("fileWords");
        QTest::addColumn<QStringList>("localWords");
        QTest::addColumn<QStringList>("merged");
        // Local order is kept and file words missing locally follow in file order: file A, B with
        // local B, C gives B, C, A.
        QTest::newRow("missing words appended in file order")
            << QStringList{"A", "B"} << QStringList{"B", "C"} << QStringList{"B", "C", "A"};
        // The comparison is case sensitive, so "a" from the file is appended after the local "A".
        QTest::newRow("letter case counts") << QStringList{"a"} << QStringList{"A"} << QStringList{"A", "a"};
        QTest::newRow("nothing new") << QStringList{"B"} << QStringList{"B", "C"} << QStringList{"B", "C"};
    }
    void mergeOfWordLists()
    {
        QFETCH(QStringList, fileWords);
        QFETCH(QStringList, localWords);
        QFETCH(QStringList, merged);
        fileWithGermanList(fileWords);
        auto local = home(QStringLiteral("local"));
        local->setValue(QStringLiteral("completer_42/Tagesdaten/tableID"), 3);
        writeList(*local, QStringLiteral("completer_42/Tagesdaten/Wetter/values"), localWords);
        // The file is newer than this home's last step: merged, then written back.
        CompleterExchange::setLastSync(*local, Earlier);
        setTime(file(), Later);
        bool changed = false;
        // With the file newer than the stored last sync, the step merges and then writes the
        // merged list back.
        QVERIFY(CompleterExchange::step(*local, m_cloud, &changed, nullptr));
        QCOMPARE(readList(*local, QStringLiteral("completer_42/Tagesdaten/Wetter/values")), merged);
        QSettings written(file(), CompleterExchange::xmlFormat());
        QCOMPARE(readList(written, QStringLiteral("German/Tagesdaten/Wetter/values")), merged);
    }

    void languages()
    {
        auto other = home(QStringLiteral("other"));
        // Seven languages are written; the file must hold only the five groups checked below.
        for (int language : {31, 36, 37, 42, 25, 111, 96}) // 37 French, 25 Chinese, 96 Russian
            writeList(*other, QStringLiteral("completer_%1/T/F/values").arg(language),
                      {QStringLiteral("w%1").arg(language)});
        // Ukrainian (129) never travels either.
        writeList(*other, QStringLiteral("completer_129/T/F/values"), {QStringLiteral("w129")});
        QVERIFY(CompleterExchange::write(*other, m_cloud));
        QSettings written(file(), CompleterExchange::xmlFormat());
        // Of the seven, French, Chinese and Ukrainian are left out; 42 is German and 96 Russian,
        // leaving 31, 36 and 111 as English, Finnish and Spanish.
        QCOMPARE(written.childGroups(), (QStringList{"English", "Finnish", "German", "Russian", "Spanish"}));

        auto local = home(QStringLiteral("local"));
        // Finnish and English already hold a table here; German has none at all.
        writeList(*local, QStringLiteral("completer_36/T/F/values"), {QStringLiteral("own")});
        writeList(*local, QStringLiteral("completer_31/T/F/values"), {QStringLiteral("own")});
        // German has just this key locally, no word list.
        local->setValue(QStringLiteral("completer_42/init"), true);
        QVERIFY(CompleterExchange::merge(*local, m_cloud, nullptr));
        // Expected per language: Finnish keeps only its own word, English gets the file word
        // appended, German and Spanish take the file list, French stays absent as the file never
        // held it.
        QCOMPARE(readList(*local, QStringLiteral("completer_36/T/F/values")), QStringList{"own"});
        QCOMPARE(readList(*local, QStringLiteral("completer_31/T/F/values")), (QStringList{"own", "w31"}));
        QCOMPARE(readList(*local, QStringLiteral("completer_42/T/F/values")), QStringList{"w42"});
        QCOMPARE(readList(*local, QStringLiteral("completer_111/T/F/values")), QStringList{"w111"});
        QVERIFY(!local->contains(QStringLiteral("completer_37/T/F/values/size")));
        // A successful merge stores a last-sync time.
        QVERIFY(CompleterExchange::lastSync(*local).isValid());
    }

    // Keys other than word lists are not combined: the file's enabled and columnID replace the
    // local values.
    void otherKeysFollowTheFile()
    {
        auto local = home(QStringLiteral("local"));
        local->setValue(QStringLiteral("completer_42/T/F/enabled"), true);
        local->setValue(QStringLiteral("completer_42/T/F/columnID"), 1);
        auto other = home(QStringLiteral("other"));
        other->setValue(QStringLiteral("completer_42/T/F/enabled"), false);
        other->setValue(QStringLiteral("completer_42/T/F/columnID"), 5);
        QVERIFY(CompleterExchange::write(*other, m_cloud));
        QVERIFY(CompleterExchange::merge(*local, m_cloud, nullptr));
        QCOMPARE(local->value(QStringLiteral("completer_42/T/F/enabled")).toBool(), false);
        QCOMPARE(local->value(QStringLiteral("completer_42/T/F/columnID")).toInt(), 5);
    }

    // A shared file's list size that names entries the list does not hold is
    // refused like a damaged file: the local lists stay as they were. Entries
    // beyond the size are merged by their indexes.
    void listSizeDisagreesWithEntries_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QStringList>("fileWords");
        QTest::addColumn<QStringList>("merged"); // empty: refused
        const QString german = QStringLiteral("German");
        const QString english = QStringLiteral("English");
        // Size 5 with entries 1 and 2 only names three missing entries, so the file is refused.
        QTest::newRow("size 5, two entries")
            << german << QStringLiteral("5") << QStringList{"x", "y"} << QStringList{};
        // English is completer_31, which this home has no list for; the refusal must not create
        // that group (checked below).
        QTest::newRow("size 2^31-1 where no list is kept")
            << english << QStringLiteral("2147483647") << QStringList{"x"} << QStringList{};
        QTest::newRow("size -1") << german << QStringLiteral("-1") << QStringList{} << QStringList{};
        QTest::newRow("size no number")
            << english << QStringLiteral("viele") << QStringList{"x"} << QStringList{};
        // An empty word is skipped by the loop below, so only value_2 is written, with size 2.
        QTest::newRow("entry 2 without entry 1")
            << german << QStringLiteral("2") << QStringList{"", "y"} << QStringList{};
        // Entries beyond the size are still taken: the four file words follow the local a to d.
        QTest::newRow("size 2, four entries")
            << german << QStringLiteral("2") << QStringList{"w", "x", "y", "z"}
            << QStringList{"a", "b", "c", "d", "w", "x", "y", "z"};
    }
    void listSizeDisagreesWithEntries()
    {
        QFETCH(QString, language);
        QFETCH(QString, size);
        QFETCH(QStringList, fileWords);
        QFETCH(QStringList, merged);
        QFile xml(file());
        QVERIFY(xml.open(QIODevice::WriteOnly));
        QByteArray content =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings><" + language.toUtf8() + "><T><F><values>";
        for (int i = 0; i < fileWords.size(); ++i) {
            if (fileWords.at(i).isEmpty())
                continue;
            content += "<value_" + QByteArray::number(i + 1) + "><centry>" + fileWords.at(i).toUtf8() +
                       "</centry></value_" + QByteArray::number(i + 1) + ">";
        }
        // A G/columnID of 9 shows whether non-list keys were taken: 9 on success, the local 1 on
        // refusal.
        content += "\n<size>" + size.toUtf8() + "</size></values></F><G><columnID>9</columnID></G></T></" +
                   language.toUtf8() + "></Settings>\n";
        xml.write(content);
        xml.close();
        auto local = home(QStringLiteral("local"));
        writeList(*local, QStringLiteral("completer_42/T/F/values"), {"a", "b", "c", "d"});
        local->setValue(QStringLiteral("completer_42/T/G/columnID"), 1);
        MessageBoxRecorder boxes;
        if (!merged.isEmpty()) {
            QVERIFY(CompleterExchange::merge(*local, m_cloud, nullptr));
            QVERIFY(boxes.isEmpty());
            QCOMPARE(readList(*local, QStringLiteral("completer_42/T/F/values")), merged);
            QCOMPARE(local->value(QStringLiteral("completer_42/T/G/columnID")).toInt(), 9);
            return;
        }
        QVERIFY(!CompleterExchange::merge(*local, m_cloud, nullptr));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title,
                 QStringLiteral("Fehler bei Synchronisation der Autovervollständigen-Texte"));
        QCOMPARE(CompleterExchange::g_xmlSettingsError,
                 QStringLiteral("Die Größe einer Wortliste passt nicht zu ihren Einträgen at line 3"));
        QVERIFY(boxes.last().text.contains(CompleterExchange::g_xmlSettingsError));
        QCOMPARE(readList(*local, QStringLiteral("completer_42/T/F/values")),
                 (QStringList{"a", "b", "c", "d"}));
        QCOMPARE(local->value(QStringLiteral("completer_42/T/G/columnID")).toInt(), 1);
        QVERIFY(!local->childGroups().contains(QStringLiteral("completer_31")));
        QVERIFY(!CompleterExchange::lastSync(*local).isValid());
    }

    // Elements nested deeper than the word lists are: refused with the read
    // error before their keys are built (100,000 levels in 700 KB once took
    // memory by the square of the depth).
    void deepNestingIsRefused_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("refused");
        // German is level 1 and each <a> one more; 8 levels are read, 9 are refused.
        QTest::newRow("100000 levels") << 100000 << true;
        QTest::newRow("9 levels") << 9 << true;
        QTest::newRow("8 levels") << 8 << false;
    }
    void deepNestingIsRefused()
    {
        QFETCH(int, depth);
        QFETCH(bool, refused);
        QByteArray content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings>\n<German>";
        for (int level = 1; level < depth; ++level)
            content += "<a>";
        content += "Kies";
        for (int level = 1; level < depth; ++level)
            content += "</a>";
        content += "</German></Settings>\n";
        {
            QFile xml(file());
            QVERIFY(xml.open(QIODevice::WriteOnly));
            xml.write(content);
        }
        QFile xml(file());
        QVERIFY(xml.open(QIODevice::ReadOnly));
        Map read;
        QCOMPARE(CompleterExchange::readXmlSettings(xml, read), !refused);
        xml.close();
        if (!refused) {
            QCOMPARE(read.size(), 1);
            // Depth 8 gives the key German followed by seven a, so 7 slashes.
            QCOMPARE(read.firstKey().count(QLatin1Char('/')), depth - 1);
            return;
        }
        QCOMPARE(CompleterExchange::g_xmlSettingsError,
                 QStringLiteral("Die Elemente sind tiefer verschachtelt als die Wortlisten at line 3"));

        auto local = home(QStringLiteral("local"));
        writeList(*local, QStringLiteral("completer_42/T/F/values"), {"Sand"});
        MessageBoxRecorder boxes;
        QVERIFY(!CompleterExchange::merge(*local, m_cloud, nullptr));
        QCOMPARE(boxes.count(), 1);
        QVERIFY(boxes.last().text.contains(CompleterExchange::g_xmlSettingsError));
        QCOMPARE(readList(*local, QStringLiteral("completer_42/T/F/values")), QStringList{"Sand"});
        // Two keys remain: the single entry and the list size written by writeList; the refused
        // merge added none.
        QCOMPARE(local->allKeys().size(), 2);
    }

    // The exchange file needs no document type. One with a document type,
    // whose entities can make gigabytes of a file of 600 KB, is refused with
    // the read error before anything is merged; the predefined entities and
    // character references are read.
    void documentTypeIsRefused_data()
    {
        QTest::addColumn<QByteArray>("prolog");
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<QString>("merged"); // empty: refused
        // 200000 references to a 4000-character entity would expand to 800,000,000 characters.
        QByteArray references;
        for (int i = 0; i < 200000; ++i)
            references += "&k;";
        QTest::newRow("entity of 4000 characters 200000 times")
            << "<!DOCTYPE Settings [<!ENTITY k \"" + QByteArray(4000, 'K') + "\">]>\n"
            << references << QString();
        // Each level k1 to k10 holds ten references to the one below, so k10 would expand to ten
        // billion copies of k0.
        QByteArray laughs = "<!DOCTYPE Settings [<!ENTITY k0 \"ha\">";
        for (int level = 1; level <= 10; ++level)
            laughs += "<!ENTITY k" + QByteArray::number(level) + " \"" +
                      QByteArray("&k" + QByteArray::number(level - 1) + ";").repeated(10) + "\">";
        QTest::newRow("entities nested ten deep") << laughs + "]>\n" << QByteArray("&k10;") << QString();
        // A short, harmless entity is refused too: the document type itself causes the refusal.
        QTest::newRow("one small entity")
            << QByteArray("<!DOCTYPE Settings [<!ENTITY k \"Kies\">]>\n") << QByteArray("&k;") << QString();
        QTest::newRow("document type alone")
            << QByteArray("<!DOCTYPE Settings>\n") << QByteArray("Kies") << QString();
        // An external document type is refused without the referenced file being needed.
        QTest::newRow("external document type")
            << QByteArray("<!DOCTYPE Settings SYSTEM \"settings.dtd\">\n") << QByteArray("&k;") << QString();
        // No prolog: the word uses only predefined entities and a character reference, and must
        // arrive as the expected text.
        QTest::newRow("predefined entities")
            << QByteArray() << QByteArray("&lt;Kies&gt; &amp; &#83;and") << QStringLiteral("<Kies> & Sand");
    }
    void documentTypeIsRefused()
    {
        QFETCH(QByteArray, prolog);
        QFETCH(QByteArray, word);
        QFETCH(QString, merged);
        {
            QFile xml(file());
            QVERIFY(xml.open(QIODevice::WriteOnly));
            xml.write(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + prolog +
                "<Settings>\n<German>\n<T>\n<F>\n<values>\n<value_1>\n<centry>" + word +
                "</centry>\n</value_1>\n<size>1</size>\n</values>\n</F>\n</T>\n</German>\n</Settings>\n");
        }
        auto local = home(QStringLiteral("local"));
        writeList(*local, QStringLiteral("completer_42/T/F/values"), {QStringLiteral("Sand")});
        MessageBoxRecorder boxes;
        const bool read = CompleterExchange::merge(*local, m_cloud, nullptr);
        if (!merged.isEmpty()) {
            QVERIFY(read);
            QVERIFY(boxes.isEmpty());
            QCOMPARE(readList(*local, QStringLiteral("completer_42/T/F/values")),
                     (QStringList{QStringLiteral("Sand"), merged}));
            return;
        }
        QVERIFY(!read);
        QCOMPARE(boxes.count(), 1);
        QVERIFY(CompleterExchange::g_xmlSettingsError.endsWith(QStringLiteral(" at line 2")));
        QVERIFY(boxes.last().text.contains(CompleterExchange::g_xmlSettingsError));
        QCOMPARE(readList(*local, QStringLiteral("completer_42/T/F/values")),
                 QStringList{QStringLiteral("Sand")});
        // No last-sync time is stored after the refusal.
        QVERIFY(!CompleterExchange::lastSync(*local).isValid());
    }

    // A list whose stored size claims more entries than the store holds (a
    // store written elsewhere) merges as the entries that are there.
    void storedSizeBeyondItsEntries()
    {
        fileWithGermanList({QStringLiteral("Kies"), QStringLiteral("Sand")});
        auto local = home(QStringLiteral("local"));
        local->setValue(QStringLiteral("completer_42/Tagesdaten/tableID"), 3);
        local->setValue(QStringLiteral("completer_42/Tagesdaten/Wetter/values/1/centry"),
                        QStringLiteral("Sand"));
        // The local size claims 2^31-1 entries while only entry 1 exists; the merge works on
        // [Sand] and appends Kies.
        local->setValue(QStringLiteral("completer_42/Tagesdaten/Wetter/values/size"), 2147483647);
        QVERIFY(CompleterExchange::merge(*local, m_cloud, nullptr));
        QCOMPARE(readList(*local, QStringLiteral("completer_42/Tagesdaten/Wetter/values")),
                 (QStringList{QStringLiteral("Sand"), QStringLiteral("Kies")}));

        // Such a store hands on the size of the entries it holds, so the file
        // it writes stays readable for every computer.
        local->setValue(QStringLiteral("completer_42/Tagesdaten/Wetter/values/size"), 2147483647);
        local->setValue(QStringLiteral("completer_42/T/F/values/1/centry"), QStringLiteral("eins"));
        local->setValue(QStringLiteral("completer_42/T/F/values/3/centry"), QStringLiteral("drei"));
        // Entries 1 and 3 with size 3: entry 2 is missing.
        local->setValue(QStringLiteral("completer_42/T/F/values/size"), 3);
        QVERIFY(CompleterExchange::write(*local, m_cloud));
        QFile written(file());
        QVERIFY(written.open(QIODevice::ReadOnly));
        Map read;
        QVERIFY2(CompleterExchange::readXmlSettings(written, read),
                 qPrintable(CompleterExchange::g_xmlSettingsError));
        QCOMPARE(read.value(QStringLiteral("German/Tagesdaten/Wetter/values/size")).toString(),
                 QStringLiteral("2"));
        // The file receives the sizes of the entries held in unbroken order: 2 for Sand and Kies,
        // 1 for the list whose entry 2 is missing.
        QCOMPARE(read.value(QStringLiteral("German/T/F/values/size")).toString(), QStringLiteral("1"));
    }

    // Elements whose names leave no key ("value_" stands for an empty index)
    // are no settings: the step takes the rest and writes a file others can read.
    void elementsWithoutKeyKeepTheFileReadable()
    {
        QFile xml(file());
        QVERIFY(xml.open(QIODevice::WriteOnly));
        // The nested value_ elements give no key; the T/F list beside them is a normal one-word
        // list.
        xml.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings><German>"
                  "<value_><value_>x</value_></value_>"
                  "<T><F><values><value_1><centry>Kies</centry></value_1><size>1</size></values></F></T>"
                  "</German></Settings>\n");
        xml.close();
        setTime(file(), Later);
        auto local = home(QStringLiteral("local"));
        writeList(*local, QStringLiteral("completer_42/T/F/values"), {QStringLiteral("Sand")});
        // File at Later and last sync at Earlier make the file newer, so the step merges and then
        // writes.
        CompleterExchange::setLastSync(*local, Earlier);
        bool changed = false;
        QVERIFY(CompleterExchange::step(*local, m_cloud, &changed, nullptr));
        QCOMPARE(readList(*local, QStringLiteral("completer_42/T/F/values")), (QStringList{"Sand", "Kies"}));

        QFile written(file());
        QVERIFY(written.open(QIODevice::ReadOnly));
        Map read;
        QVERIFY2(CompleterExchange::readXmlSettings(written, read),
                 qPrintable(CompleterExchange::g_xmlSettingsError));
        // The file written back is readable again and holds Kies as entry 2 after the local Sand.
        QCOMPARE(read.value(QStringLiteral("German/T/F/values/2/centry")).toString(), QStringLiteral("Kies"));
    }

    void stepDecision_data()
    {
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<int>("stored"); // 0 none, 1 equal to the file, 2 older than the file
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("merged");
        QTest::addColumn<bool>("written");
        // An empty cloud path: the step fails, nothing is merged or written and the changed flag
        // keeps its value.
        QTest::newRow("no cloud folder") << false << true << 1 << true << false << false << false;
        // With no file the step writes one even though there is nothing to merge.
        QTest::newRow("no file") << true << false << 0 << true << true << false << true;
        // A file but no stored time: the file is merged but not written, so the changed flag stays
        // set.
        QTest::newRow("no stored time") << true << true << 0 << true << true << true << false;
        // File newer than the last sync and nothing changed here: merged and then written.
        QTest::newRow("newer file") << true << true << 2 << false << true << true << true;
        // The file time equals the stored time: only the local change is written.
        QTest::newRow("not newer, changed here") << true << true << 1 << true << true << false << true;
        QTest::newRow("nothing to do") << true << true << 1 << false << true << false << false;
    }
    void stepDecision()
    {
        QFETCH(bool, cloud);
        QFETCH(bool, fileExists);
        QFETCH(int, stored);
        QFETCH(bool, changed);
        QFETCH(bool, result);
        QFETCH(bool, merged);
        QFETCH(bool, written);
        if (fileExists) {
            fileWithGermanList({QStringLiteral("fromFile")});
            setTime(file(), Later);
        }
        auto local = home(QStringLiteral("local"));
        writeList(*local, QStringLiteral("completer_42/Tagesdaten/Wetter/values"), {QStringLiteral("local")});
        if (stored == 1)
            CompleterExchange::setLastSync(*local, Later);
        if (stored == 2)
            CompleterExchange::setLastSync(*local, Earlier);
        bool flag = changed;
        QCOMPARE(CompleterExchange::step(*local, cloud ? m_cloud : QString(), &flag, nullptr), result);
        QCOMPARE(
            readList(*local, QStringLiteral("completer_42/Tagesdaten/Wetter/values")).contains("fromFile"),
            merged);
        // A write is seen by the file time moving off Later; without a file before, any new file
        // qualifies.
        QCOMPARE(QFileInfo(file()).lastModified() != Later, written);
        // Only a write clears the flag; otherwise it keeps what was passed in.
        QCOMPARE(flag, written ? false : changed);
        if (written || merged)
            QCOMPARE(
                CompleterExchange::lastSync(*local),
                QFileInfo(file()).lastModified().addMSecs(-QFileInfo(file()).lastModified().time().msec()));
    }

    // Another computer's sync client brought its lock file along: the step
    // neither waits for it nor touches it.
    void foreignLockBesideTheFile()
    {
        auto local = home(QStringLiteral("local"));
        writeList(*local, QStringLiteral("completer_42/T/F/values"), {QStringLiteral("Beton")});
        // Creates the file from this home before the foreign lock appears.
        QVERIFY(CompleterExchange::create(*local, m_cloud));
        // Fixed bytes in the lock file; the end of the test checks they are untouched.
        const QByteArray foreign("4711\nrivuvoroziz\nanderer-rechner\n");
        {
            QFile lock(file() + QStringLiteral(".lock"));
            QVERIFY(lock.open(QIODevice::WriteOnly));
            QCOMPARE(lock.write(foreign), qint64(foreign.size()));
        }
        // A second word gives the step something new to write.
        writeList(*local, QStringLiteral("completer_42/T/F/values"),
                  {QStringLiteral("Beton"), QStringLiteral("Kies")});
        bool changed = true;
        QElapsedTimer timer;
        timer.start();
        QVERIFY(CompleterExchange::step(*local, m_cloud, &changed, nullptr));
        // A lock from elsewhere would hold the step for half a minute.
        QVERIFY2(timer.elapsed() < 15000, qPrintable(QString::number(timer.elapsed())));
        // The step wrote the file despite the lock, which cleared the flag.
        QVERIFY(!changed);
        auto other = home(QStringLiteral("other"));
        // A second home merging the file sees both words, so the written file is complete.
        QVERIFY(CompleterExchange::merge(*other, m_cloud, nullptr));
        QCOMPARE(readList(*other, QStringLiteral("completer_42/T/F/values")), (QStringList{"Beton", "Kies"}));
        QFile lock(file() + QStringLiteral(".lock"));
        QVERIFY(lock.open(QIODevice::ReadOnly));
        QCOMPARE(lock.readAll(), foreign);
        // Only these two files exist: the step left no lock or temporary file of its own.
        QCOMPARE(QDir(m_cloud).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"Completer.xml", "Completer.xml.lock"}));
    }

    void twoHomesOneCloudFolder()
    {
        auto a = home(QStringLiteral("a"));
        auto b = home(QStringLiteral("b"));
        bool changedA = false;
        bool changedB = false;
        writeList(*a, QStringLiteral("completer_42/T/F/values"), {QStringLiteral("Beton")});
        QVERIFY(CompleterExchange::create(*a, m_cloud));
        // B has no stored time, so its first step merges the file A created.
        QVERIFY(CompleterExchange::step(*b, m_cloud, &changedB, nullptr));
        QCOMPARE(readList(*b, QStringLiteral("completer_42/T/F/values")), QStringList{"Beton"});

        // B types a word; its next step writes it, A's next step takes it.
        writeList(*b, QStringLiteral("completer_42/T/F/values"),
                  {QStringLiteral("Beton"), QStringLiteral("Kies")});
        changedB = true;
        // With the flag set and the file not newer than B's last step, the step writes B's list.
        QVERIFY(CompleterExchange::step(*b, m_cloud, &changedB, nullptr));
        QVERIFY(!changedB);
        // The file changed after A's last step (whole seconds: make it visibly newer).
        setTime(file(), CompleterExchange::lastSync(*a).addSecs(5));
        // A's stored time is now older than the file, so A merges Kies.
        QVERIFY(CompleterExchange::step(*a, m_cloud, &changedA, nullptr));
        QCOMPARE(readList(*a, QStringLiteral("completer_42/T/F/values")), (QStringList{"Beton", "Kies"}));

        // Removing the file takes the stored time with it; the lists stay.
        QVERIFY(CompleterExchange::remove(*a, m_cloud));
        QVERIFY(!QFileInfo::exists(file()));
        QVERIFY(!CompleterExchange::lastSync(*a).isValid());
        QCOMPARE(readList(*a, QStringLiteral("completer_42/T/F/values")), (QStringList{"Beton", "Kies"}));
        // With no file left, removing again fails.
        QVERIFY(!CompleterExchange::remove(*a, m_cloud));
    }
};

RVZ_TEST_MAIN(TestCompleterExchange)
#include "tst_completerexchange.moc"
