/*
 * Qt Test cases for MXVSpellChecker, using the program dictionaries and small ones written into a
 * temporary folder that all cases share. They check the dictionary files, German words,
 * suggestions decoded from UTF-8 and Latin-1 dictionaries, and how the user dictionary file is
 * created, appended in UTF-8 and read line by line. Further cases cover session words, the message
 * boxes that MessageBoxRecorder captures for unreadable files, the encoding taken from an .aff SET
 * line, and switching checking off. init deletes the user dictionary before each case, so each
 * case starts without that file.
 */
#include "DictionaryFixture.h"
#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include "entry/MXVSpellChecker.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextCodec>

#include <memory>

class TestSpellChecker : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // One file name in the shared temporary folder; init removes it before every case.
    QString userDict() const { return m_dir.filePath(QStringLiteral("mxv_userDict_DE.txt")); }

    std::unique_ptr<MXVSpellChecker> german(const QString& userDictionary)
    {
        auto checker = std::make_unique<MXVSpellChecker>(userDictionary);
        // Returns null when the German program dictionary cannot be loaded, so callers can QVERIFY
        // the result.
        if (!checker->setDictionary(programDictionary(QStringLiteral("DE"))))
            return nullptr;
        return checker;
    }

    QByteArray fileBytes(const QString& path)
    {
        QFile f(path);
        // The marker text tells a missing file apart from an empty one when compared with an empty
        // QByteArray.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

private slots:
    void init() { QFile::remove(userDict()); }

    void programDictionariesInBothSpellings_data()
    {
        QTest::addColumn<QString>("code");
        for (const char* code : {"DE", "EN", "USA", "FR", "ES", "UK"})
            QTest::newRow(code) << QString::fromLatin1(code);
    }
    void programDictionariesInBothSpellings()
    {
        QFETCH(QString, code);
        const QString base = programDictionary(code);
        // Both lower- and upper-case extensions must exist, so the files are found on a
        // case-sensitive file system whichever spelling is asked for.
        for (const char* ext : {".dic", ".aff", ".DIC", ".AFF"})
            QVERIFY2(QFile::exists(base + QLatin1String(ext)), qPrintable(base + QLatin1String(ext)));
    }

    void germanWords_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("correct");
        QTest::newRow("Baustelle") << QStringLiteral("Baustelle") << true;
        QTest::newRow("Baustele") << QStringLiteral("Baustele") << false;
        QTest::newRow("Mängel") << QStringLiteral("Mängel") << true;
        QTest::newRow("Mängl") << QStringLiteral("Mängl") << false;
        QTest::newRow("Größe") << QStringLiteral("Größe") << true;
    }
    void germanWords()
    {
        QFETCH(QString, word);
        QFETCH(bool, correct);
        MessageBoxRecorder boxes;
        auto checker = german(userDict());
        QVERIFY(checker);
        // The German program dictionary declares UTF-8, and loading it must raise no message box.
        QCOMPARE(checker->encodingName(), QStringLiteral("UTF-8"));
        QCOMPARE(checker->isCorrect(word), correct);
        QVERIFY(boxes.isEmpty());
    }

    void suggestionsComeBackDecoded_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::newRow("UTF-8") << QByteArray("UTF-8");
        QTest::newRow("Latin-1") << QByteArray("ISO8859-1");
    }
    void suggestionsComeBackDecoded()
    {
        QFETCH(QByteArray, encoding);
        const QString base = writeSmallDictionary(m_dir.path(), encoding);
        QVERIFY(!base.isEmpty());
        // An empty user dictionary path keeps the check to the small dictionary alone.
        MXVSpellChecker checker{QString()};
        QVERIFY(checker.setDictionary(base));
        QCOMPARE(checker.encodingName(), QString::fromLatin1(encoding));
        QVERIFY(!checker.isCorrect(QStringLiteral("Mängl")));
        // Each misspelling must come back with exactly one suggestion, decoded into the same
        // umlauts whichever encoding the files use.
        QCOMPARE(checker.suggest(QStringLiteral("Baustele")), QStringList{QStringLiteral("Baustelle")});
        QCOMPARE(checker.suggest(QStringLiteral("Mängl")), QStringList{QStringLiteral("Mängel")});
        QCOMPARE(checker.suggest(QStringLiteral("Grße")), QStringList{QStringLiteral("Größe")});
    }

    void missingUserDictionaryIsCreatedEmpty()
    {
        auto checker = german(userDict());
        QVERIFY(checker);
        QVERIFY(QFile::exists(userDict()));
        // Loading with a missing user dictionary creates the file with zero bytes.
        QCOMPARE(fileBytes(userDict()), QByteArray());
    }

    // The file is UTF-8 even where the session's locale is Latin-1.
    void addedWordSurvivesRestart()
    {
        QTextCodec* const localeCodec = QTextCodec::codecForLocale();
        // The guard puts the locale codec back even when a QVERIFY returns early.
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
        const auto restore = qScopeGuard([localeCodec] { QTextCodec::setCodecForLocale(localeCodec); });
        const QString word = QStringLiteral("Schüttgutbändern");
        {
            auto checker = german(userDict());
            QVERIFY(!checker->isCorrect(word));
            checker->addToUserDictionary(word);
            QVERIFY(checker->isCorrect(word));
            checker->addToUserDictionary(word);
        }
        // Appended each time, never de-duplicated.
        QCOMPARE(fileBytes(userDict()), (word + "\n" + word + "\n").toUtf8());
        auto restarted = german(userDict());
        // A new checker reading the same file accepts the word again.
        QVERIFY(restarted->isCorrect(word));
    }

    void sessionWordsAreForgotten()
    {
        const QString word = QStringLiteral("Xyzbaustelle");
        {
            auto checker = german(userDict());
            checker->addToSession(word);
            QVERIFY(checker->isCorrect(word));
        }
        // Session words never reach the file, so a new checker rejects the word.
        QCOMPARE(fileBytes(userDict()), QByteArray());
        QVERIFY(!german(userDict())->isCorrect(word));
    }

    void userDictionaryLinesAreTakenAsTheyAre()
    {
        // Empty lines in the file must be skipped without harm.
        QVERIFY(writeTextFile(userDict(), "\nQwertzhaus\n\nAsdfbau \n"));
        auto checker = german(userDict());
        QVERIFY(checker->isCorrect(QStringLiteral("Qwertzhaus")));
        // A line with a trailing blank adds the word with that blank, not the bare word.
        QVERIFY(!checker->isCorrect(QStringLiteral("Asdfbau")));
    }

    void noUserDictionaryKeepsWordsForThisRunOnly()
    {
        MessageBoxRecorder boxes;
        auto checker = german(QString());
        checker->addToUserDictionary(QStringLiteral("Qwertzhaus"));
        QVERIFY(checker->isCorrect(QStringLiteral("Qwertzhaus")));
        // With no user dictionary path, adding a word raises no message box and keeps it in memory
        // only.
        QVERIFY(boxes.isEmpty());
        QVERIFY(!german(QString())->isCorrect(QStringLiteral("Qwertzhaus")));
    }

    void unreadableUserDictionaryIsReported()
    {
        // A folder in place of the file can be neither read nor appended to.
        const QString path = m_dir.filePath(QStringLiteral("folder.txt"));
        QVERIFY(QDir().mkpath(path));
        MessageBoxRecorder boxes;
        auto checker = german(path);
        QVERIFY(checker);
        // Loading reports the folder once, and the program dictionary still works.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Dateifehler"));
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Anwender-Wörterbuch in %1 konnte nicht geöffnet werden").arg(path));
        QVERIFY(checker->isCorrect(QStringLiteral("Baustelle")));

        checker->addToUserDictionary(QStringLiteral("Qwertzhaus"));
        // Adding reports a second box, and the word is still accepted for this run.
        QCOMPARE(boxes.count(), 2);
        QVERIFY(boxes.last().text.startsWith(
            QStringLiteral("Anwender-Wörterbuch in %1 konnte nicht geöffnet werden.\n(Evtl. fehlende "
                           "Schreibrechte)\nHinzufügen des Wortes nicht möglich!")
                .arg(path)));
        QVERIFY(checker->isCorrect(QStringLiteral("Qwertzhaus")));
    }

    void encodingFromAffFile_data()
    {
        QTest::addColumn<QByteArray>("aff");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<bool>("usable");
        // Without a SET line the encoding defaults to ISO8859-1 and the dictionary stays usable.
        QTest::newRow("no SET line") << QByteArray("TRY abc\n") << "ISO8859-1" << true;
        // A lower-case set after leading blanks is accepted, and the name is kept as written.
        QTest::newRow("lower case") << QByteArray("# x\n  set utf-8\n") << "utf-8" << true;
        QTest::newRow("comment") << QByteArray("SET UTF-8 # comment\n") << "UTF-8" << true;
        // Only the first SET line counts, later ones are ignored.
        QTest::newRow("first line counts")
            << QByteArray("SET ISO8859-15\nSET UTF-8\n") << "ISO8859-15" << true;
        // The underscore ends the name, leaving ISO8859, which is not usable.
        QTest::newRow("underscore cut") << QByteArray("SET ISO8859_15\n") << "ISO8859" << false;
        QTest::newRow("unknown") << QByteArray("SET KLINGON-8\n") << "KLINGON-8" << false;
    }
    void encodingFromAffFile()
    {
        QFETCH(QByteArray, aff);
        QFETCH(QString, encoding);
        QFETCH(bool, usable);
        const QString base = m_dir.filePath(QStringLiteral("tiny"));
        QVERIFY(writeTextFile(base + ".aff", aff));
        // The first .dic line is the word count, as the Hunspell format requires.
        QVERIFY(writeTextFile(base + ".dic", "2\nHaus\nGarten\n"));
        MessageBoxRecorder boxes;
        MXVSpellChecker checker(userDict());
        QCOMPARE(checker.setDictionary(base), usable);
        QCOMPARE(checker.encodingName(), encoding);
        QCOMPARE(checker.dictionaryUsable(), usable);
        // Haus is accepted either way, listed in the dictionary or with checking off.
        QVERIFY(checker.isCorrect(QStringLiteral("Haus")));
        // Without a usable codec spell checking is off: nothing is wrong, nothing suggested.
        QCOMPARE(checker.isCorrect(QStringLiteral("Hxus")), !usable);
        if (!usable)
            QVERIFY(checker.suggest(QStringLiteral("Hxus")).isEmpty());
        // Adding a session word to an unusable dictionary must not raise a message box either.
        checker.addToSession(QStringLiteral("Hxs"));
        QVERIFY(boxes.isEmpty());
    }

    void missingAffFileSkipsUserDictionary()
    {
        const QString base = m_dir.filePath(QStringLiteral("noaff"));
        QVERIFY(writeTextFile(base + ".dic", "1\nHaus\n"));
        QVERIFY(writeTextFile(userDict(), "Qwertzhaus\n"));
        MXVSpellChecker checker(userDict());
        // Loading without an .aff file still returns true, but the dictionary is not usable and
        // keeps the default encoding.
        QVERIFY(checker.setDictionary(base));
        QVERIFY(!checker.dictionaryUsable());
        QCOMPARE(checker.encodingName(), QStringLiteral("ISO8859-1"));
        // The word in the user dictionary is not accepted, because that file is not read.
        QVERIFY(!checker.isCorrect(QStringLiteral("Qwertzhaus")));
    }

    // Switching spell checking off (the default is on) only hides its marks:
    // the full check still runs on the same words, and switched on again the
    // checker knows every word the user added meanwhile, none lost, none
    // written twice.
    void switchedOffKeepsWords()
    {
        auto checker = std::make_unique<MXVSpellChecker>(userDict());
        QVERIFY(checker->setDictionary(writeSmallDictionary(m_dir.path())));
        QVERIFY(checker->isActive());
        checker->addToSession(QStringLiteral("Qwertzhaus"));
        checker->setActive(false);
        QVERIFY(!checker->isActive());
        checker->addToUserDictionary(QStringLiteral("Qwertzbau"));
        // The same checks run first with checking off and then on again, and each must give the
        // same results.
        for (bool active : {false, true}) {
            checker->setActive(active);
            QCOMPARE(checker->isActive(), active);
            QVERIFY(checker->isCorrect(QStringLiteral("Qwertzhaus")));
            QVERIFY(checker->isCorrect(QStringLiteral("Qwertzbau")));
            QVERIFY(!checker->isCorrect(QStringLiteral("Baustele")));
            QVERIFY(checker->suggest(QStringLiteral("Baustele")).contains(QStringLiteral("Baustelle")));
        }
        // Only the word added to the user dictionary is in the file; the session word never is.
        QCOMPARE(fileBytes(userDict()), QByteArray("Qwertzbau\n"));
    }
};

RVZ_TEST_MAIN(TestSpellChecker)
#include "tst_spellchecker.moc"
