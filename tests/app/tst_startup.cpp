/*
 * Checks the start-up decisions of the Startup functions against the default QSettings store.
 * These cover which file opens first and which start page follows, and which language, country,
 * suffix and dictionary are chosen. They also cover how a former user dictionary is taken over,
 * how the time-recording person list is moved or seeded, and when the program restarts itself.
 * Each data-driven slot fills the store or the arguments from its _data table, calls one Startup
 * function, then compares the result and the store afterwards.
 */
#include "StepWatchdog.h"
#include "TestMain.h"

#include "app/Startup.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using Startup::FirstFile;
using Startup::StartPage;

namespace {
// The stored person list of the time recording.
QStringList persons(QSettings& settings, int languageCode)
{
    settings.beginGroup(QStringLiteral("completer_%1/Zeiterfassung/Personen").arg(languageCode));
    QStringList words;
    // beginReadArray returns the stored size, so an absent list reads as size 0 and yields an
    // empty list.
    const int n = settings.beginReadArray("values");
    for (int i = 0; i < n; ++i) {
        settings.setArrayIndex(i);
        words << settings.value("centry").toString();
    }
    settings.endArray();
    // endArray and endGroup must pair with the begins, or later keys on the same settings object
    // would be read relative to this group.
    settings.endGroup();
    return words;
}
} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    // Wipes the store before every test function, so no setting from an earlier row leaks into the
    // next.
    void init() { QSettings().clear(); }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reopen");
        // welcome packs both start flags into one number: 1 turns the welcome page and tips on, 2
        // only tips, 0 neither, as commandLine() writes them.
        QTest::addColumn<int>("welcome");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("page");

        // Only argument 0, so firstFile never takes it as a file.
        const QString prog = QStringLiteral("rivuvoroziz");
        QTest::newRow("nothing, welcome") << QStringList{prog} << QString() << 1 << int(FirstFile::None)
                                          << QString() << int(StartPage::WelcomePage);
        QTest::newRow("nothing, tip") << QStringList{prog} << QString() << 2 << int(FirstFile::None)
                                      << QString() << int(StartPage::Tip);
        QTest::newRow("nothing, neither") << QStringList{prog} << QString() << 0 << int(FirstFile::None)
                                          << QString() << int(StartPage::None);
        // Any named file opens, and a file suppresses the start page even though the flags would
        // show one.
        QTest::newRow("diary") << QStringList{prog, "/d/a.bb2"} << QString() << 1 << int(FirstFile::Open)
                               << "/d/a.bb2" << int(StartPage::None);
        // firstFile does not check that the file exists; this path does not, yet it is still
        // returned.
        QTest::newRow("missing diary still named")
            << QStringList{prog, "/nowhere/x.bb2"} << QString() << 1 << int(FirstFile::Open)
            << "/nowhere/x.bb2" << int(StartPage::None);
        // The .bed suffix selects Import instead of Open.
        QTest::newRow("exchange file") << QStringList{prog, "x.bed"} << QString() << 1
                                       << int(FirstFile::Import) << "x.bed" << int(StartPage::None);
        // The suffix check is case-sensitive, so .BED counts as a diary and is opened.
        QTest::newRow("upper-case suffix is a diary")
            << QStringList{prog, "x.BED"} << QString() << 0 << int(FirstFile::Open) << "x.BED"
            << int(StartPage::None);
        QTest::newRow("-file exchange") << QStringList{prog, "-file", "x.bed"} << QString() << 1
                                        << int(FirstFile::Import) << "x.bed" << int(StartPage::None);
        // A trailing -file with nothing after it drops the earlier path too, so no file opens and
        // the welcome page shows as with no arguments.
        QTest::newRow("-file without path")
            << QStringList{prog, "/d/a.bb2", "-file"} << QString() << 1 << int(FirstFile::None) << QString()
            << int(StartPage::WelcomePage);
        // A remembered reopen file takes precedence over the path on the command line.
        QTest::newRow("remembered wins") << QStringList{prog, "/d/a.bb2"} << "/d/r.bb2" << 1
                                         << int(FirstFile::Open) << "/d/r.bb2" << int(StartPage::None);
    }

    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reopen);
        QFETCH(int, welcome);
        QSettings settings;
        // Rows with an empty reopen leave the key absent instead of storing an empty string.
        if (!reopen.isEmpty())
            settings.setValue("file/reopenFilename", reopen);
        settings.setValue("tips/showWelcomePageOnStart", welcome == 1);
        settings.setValue("tips/showTipsOnStart", welcome >= 1);

        const FirstFile first = Startup::firstFile(settings, arguments);
        QTEST(int(first.kind), "kind");
        QTEST(first.path, "path");
        QTEST(int(Startup::startPage(settings, first)), "page");
        // Every row must leave the remembered file removed, so it counts for one start only.
        QVERIFY(!settings.contains("file/reopenFilename"));
    }

    void language_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("country");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("dictionaryEnd");
        // Code 58 is unknown to chooseLanguage and falls back to 31 with United Kingdom and suffix
        // en.
        QTest::newRow("unknown 58") << 58 << 31 << int(QLocale::UnitedKingdom) << "en"
                                    << "/Dictionaries/mxv_EN";
        QTest::newRow("US English") << 51 << 51 << int(QLocale::UnitedStates) << "usa"
                                    << "/Dictionaries/mxv_USA";
        // An empty expected dictionary means the choice must carry no dictionary path at all.
        QTest::newRow("Chinese") << 25 << 25 << int(QLocale::China) << "zh_CN" << QString();
        QTest::newRow("German") << 42 << 42 << int(QLocale::Germany) << "de"
                                << "/Dictionaries/mxv_DE";
    }

    void language()
    {
        QFETCH(int, stored);
        QFETCH(QString, dictionaryEnd);
        QSettings settings;
        settings.setValue("language", stored);
        const Startup::LanguageChoice choice = Startup::chooseLanguage(settings);
        QTEST(choice.code, "code");
        QTEST(int(choice.country), "country");
        QTEST(choice.suffix, "suffix");
        // chooseLanguage writes back the code it settled on, so after the fallback row the store
        // holds 31, not 58.
        QCOMPARE(settings.value("language").toInt(), choice.code);
        // A path containing .. would pass endsWith while pointing elsewhere, so it is rejected as
        // well.
        if (dictionaryEnd.isEmpty())
            QVERIFY(choice.dictionary.isEmpty());
        else
            QVERIFY2(choice.dictionary.endsWith(dictionaryEnd) && !choice.dictionary.contains(".."),
                     qPrintable(choice.dictionary));
    }

    // With no language stored the system's is used when the program offers
    // it; any other (C and POSIX too) gives German, the program's own.
    void defaultLanguage_data()
    {
        QTest::addColumn<int>("system");
        QTest::addColumn<int>("code");
        QTest::newRow("C") << int(QLocale::C) << 42;
        // Swedish is a language the program does not offer, so like C it gives 42.
        QTest::newRow("Swedish") << int(QLocale::Swedish) << 42;
        QTest::newRow("German") << int(QLocale::German) << 42;
        QTest::newRow("English") << int(QLocale::English) << 31;
        QTest::newRow("French") << int(QLocale::French) << 37;
        QTest::newRow("Ukrainian") << int(QLocale::Ukrainian) << 129;
    }

    void defaultLanguage()
    {
        QFETCH(int, system);
        // The system language is passed in rather than read, so every row runs the same on any
        // machine locale.
        QTEST(Startup::defaultLanguageCode(QLocale::Language(system)), "code");
    }

    void defaultLanguageIsKept()
    {
        QSettings settings;
        // With the key removed, the choice must follow the actual system language and then be
        // stored.
        settings.remove("language");
        const Startup::LanguageChoice choice = Startup::chooseLanguage(settings);
        QCOMPARE(choice.code, Startup::defaultLanguageCode(QLocale::system().language()));
        QCOMPARE(settings.value("language").toInt(), choice.code);
    }

    // Every language keeps its user dictionary in the per-user folder; one
    // left in the program's folder is taken over once, as a start.
    void userDictionaryPerUser_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("file");
        QTest::newRow("French") << 37 << "mxv_userDict_FR.txt";
        QTest::newRow("Ukrainian") << 129 << "mxv_userDict_UK.txt";
        QTest::newRow("German") << 42 << "mxv_userDict_DE.txt";
    }

    void userDictionaryPerUser()
    {
        QFETCH(int, stored);
        QFETCH(QString, file);
        QSettings settings;
        settings.setValue("language", stored);
        Startup::LanguageChoice choice = Startup::chooseLanguage(settings);
        // Before the paths are redirected, the chosen one must lie in userDictionaryFolder under
        // the language's file name.
        QCOMPARE(choice.userDictionary, Startup::userDictionaryFolder() + QLatin1Char('/') + file);

        QTemporaryDir dir;
        // Both paths point into a temporary directory, and neither subfolder exists yet.
        choice.formerUserDictionary = dir.filePath(QStringLiteral("program/") + file);
        choice.userDictionary = dir.filePath(QStringLiteral("user/") + file);
        // With no former file, adoption reports false and creates nothing.
        QVERIFY(!Startup::adoptFormerUserDictionary(choice));
        QVERIFY(!QFile::exists(choice.userDictionary));
        // Only the program folder is made; the user folder stays absent, so the adopted file below
        // proves that adoption creates it.
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("program"))));
        QFile former(choice.formerUserDictionary);
        QVERIFY(former.open(QIODevice::WriteOnly));
        former.write("Baustelle\n");
        former.close();
        // Now the former file exists and the user file does not, so adoption returns true and
        // copies the content byte for byte.
        QVERIFY(Startup::adoptFormerUserDictionary(choice));
        QFile adopted(choice.userDictionary);
        QVERIFY(adopted.open(QIODevice::ReadOnly));
        QCOMPARE(adopted.readAll(), QByteArray("Baustelle\n"));
        adopted.close();
        // Once only: the user's own words are never replaced.
        QVERIFY(!Startup::adoptFormerUserDictionary(choice));
    }

    void personsMoveFromFormerGroup()
    {
        QSettings settings;
        // A list in the former group under code 42, with a blank entry between two names, plus an
        // enabled flag.
        settings.beginGroup("completer_42/Bau-Besetzung/Personen");
        settings.setValue("enabled", true);
        settings.beginWriteArray("values");
        const QStringList old{"Polier", "  ", "Helfer"};
        for (int i = 0; i < old.size(); ++i) {
            settings.setArrayIndex(i);
            settings.setValue("centry", old.at(i));
        }
        settings.endArray();
        settings.endGroup();

        // The move drops blank entries, removes the former array, carries enabled over as 1 and,
        // unlike a freshly seeded list, writes no regIdx.
        Startup::seedTimeRecordingPersons(settings, 42);

        QVERIFY(!settings.childGroups().isEmpty());
        QVERIFY(!settings.contains("completer_42/Bau-Besetzung/Personen/values/size"));
        QCOMPARE(persons(settings, 42), (QStringList{"Polier", "Helfer"}));
        settings.beginGroup("completer_42/Zeiterfassung/Personen");
        QCOMPARE(settings.value("enabled").toInt(), 1);
        QVERIFY(!settings.contains("regIdx"));
        settings.endGroup();

        // A second start leaves the list as it is.
        Startup::seedTimeRecordingPersons(settings, 42);
        // The size stays 2 because a list already under Zeiterfassung is neither reseeded nor
        // extended.
        QCOMPARE(settings.value("completer_42/Zeiterfassung/Personen/values/size").toInt(), 2);
    }

    // A store written elsewhere whose former person list claims far more
    // entries than it holds: the start moves the entries there and goes on.
    void personsFromAListClaimingBillions()
    {
        QSettings settings;
        // Keys are written directly with the 1-based indices QSettings arrays use, while size
        // claims 2147483647, the largest int, against two real entries.
        settings.setValue("completer_42/Bau-Besetzung/Personen/values/1/centry", "Polier");
        settings.setValue("completer_42/Bau-Besetzung/Personen/values/2/centry", "Helfer");
        settings.setValue("completer_42/Bau-Besetzung/Personen/values/size", 2147483647);
        {
            // The watchdog's scope covers only the seeding call.
            StepWatchdog watchdog(QStringLiteral("Seeding the person list at the start"));
            Startup::seedTimeRecordingPersons(settings, 42);
        }
        QVERIFY(!settings.contains("completer_42/Bau-Besetzung/Personen/values/size"));
        // Only the entries actually present are taken over, in index order.
        QCOMPARE(persons(settings, 42), (QStringList{"Polier", "Helfer"}));
    }

    void personsSeededWhenEmpty()
    {
        QSettings settings;
        // An empty store gets the default list for code 31: six entries, the third reading
        // Polier/e, with regIdx 1.
        Startup::seedTimeRecordingPersons(settings, 31);
        QCOMPARE(settings.value("completer_31/Zeiterfassung/Personen/values/size").toInt(), 6);
        QCOMPARE(settings.value("completer_31/Zeiterfassung/Personen/values/3/centry").toString(),
                 QStringLiteral("Polier/e"));
        QCOMPARE(settings.value("completer_31/Zeiterfassung/Personen/regIdx").toInt(), 1);
    }

    void restart_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("starts");
        // Only exit code 1000 starts the program again; 0 and any other code start nothing.
        QTest::newRow("restart") << 1000 << 1;
        QTest::newRow("normal end") << 0 << 0;
        QTest::newRow("other code") << 1 << 0;
    }

    void restart()
    {
        QFETCH(int, exitCode);
        int starts = 0;
        QString program;
        QStringList passed;
        const QStringList arguments{"/opt/x/rivuvoroziz", "-file", "a b.bb2"};
        // The lambda stands in for launching a process, recording program and arguments; returning
        // true reports a successful start.
        Startup::restartIfAsked(exitCode, arguments, [&](const QString& p, const QStringList& a) {
            ++starts;
            program = p;
            passed = a;
            return true;
        });
        QTEST(starts, "starts");
        if (starts) {
            // The restarted program is this executable's own path, not argument 0.
            QCOMPARE(program, QCoreApplication::applicationFilePath());
            // Argument 0 is dropped, and a path with a space stays one argument.
            QCOMPARE(passed, (QStringList{"-file", "a b.bb2"}));
        }
    }
};

RVZ_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
