/*
 * Checks the pure exchange-file rules through table-driven Qt tests: each _data method lists
 * inputs with the expected answer, and its partner calls one function from ExchangeFile. The rows
 * cover which file names belong to a diary, how a version string is judged, and how stored
 * date-time texts are read and written. They also cover when an import or master data version
 * counts as current, when a file's identity matches a diary, and which diary file names are bare
 * names. Times come from at() on one fixed day in local time, so the rows differ only in clock
 * time.
 */
#include "TestMain.h"

#include "sync/ExchangeFileRules.h"

using namespace ExchangeFile;

// Lets VersionCheck serve as a test column and a QFETCH type.
Q_DECLARE_METATYPE(ExchangeFile::VersionCheck)

class TestExchangeRules : public QObject
{
    Q_OBJECT

    static QDateTime at(int hour, int minute, int second)
    {
        return QDateTime(QDate(2015, 3, 10), QTime(hour, minute, second));
    }

private slots:
    // An exchange file name is the diary's base name without .bb2, a dot, exactly 19 characters
    // and .bed, compared case-sensitively; for Projekt.bb2 the 18- and 20-character middles fail.
    // Brackets and question marks in the base name count literally, not as wildcard patterns, dots
    // inside it are kept, and an empty diary path matches nothing.
    void fileNames_data()
    {
        QTest::addColumn<QString>("diary");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("matches");
        const QString nineteen = QStringLiteral("0123456789abcdefghi");
        QTest::newRow("own file") << "/x/Projekt.bb2"
                                  << "Projekt." + nineteen + ".bed" << true;
        QTest::newRow("short middle") << "/x/Projekt.bb2"
                                      << "Projekt.x.bed" << false;
        QTest::newRow("other case") << "/x/Projekt.bb2"
                                    << "projekt." + nineteen + ".bed" << false;
        QTest::newRow("20 characters") << "/x/Projekt.bb2"
                                       << "Projekt." + nineteen + "j.bed" << false;
        QTest::newRow("18 characters") << "/x/Projekt.bb2"
                                       << "Projekt." + nineteen.left(18) + ".bed" << false;
        QTest::newRow("other suffix") << "/x/Projekt.bb2"
                                      << "Projekt." + nineteen + ".BED" << false;
        QTest::newRow("brackets own") << "/x/Bau[1].bb2"
                                      << "Bau[1]." + nineteen + ".bed" << true;
        QTest::newRow("brackets as wildcard") << "/x/Bau[1].bb2"
                                              << "Bau1." + nineteen + ".bed" << false;
        QTest::newRow("dots in name") << "/x/Bau.Nord.bb2"
                                      << "Bau.Nord." + nineteen + ".bed" << true;
        QTest::newRow("question marks") << "/x/Bau?.bb2"
                                        << "Baux." + nineteen + ".bed" << false;
        QTest::newRow("no diary") << ""
                                  << "." + nineteen + ".bed" << false;
    }
    void fileNames()
    {
        QFETCH(QString, diary);
        QFETCH(QString, file);
        QFETCH(bool, matches);
        QCOMPARE(isExchangeFileName(diary, file), matches);
    }

    // Non-numeric text and "0" are accepted like "0.2". Only an empty value is invalid; 0.1 is too
    // old, and 0.3 or 1.0 too new.
    void versions_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<VersionCheck>("expected");
        QTest::newRow("0.2") << "0.2" << VersionCheck::Accepted;
        QTest::newRow("0.02") << "0.02" << VersionCheck::Accepted;
        QTest::newRow("abc") << "abc" << VersionCheck::Accepted;
        QTest::newRow("0") << "0" << VersionCheck::Accepted;
        QTest::newRow("0.3") << "0.3" << VersionCheck::TooNew;
        QTest::newRow("1.0") << "1.0" << VersionCheck::TooNew;
        QTest::newRow("0.1") << "0.1" << VersionCheck::TooOld;
        QTest::newRow("empty") << "" << VersionCheck::Invalid;
    }
    void versions()
    {
        QFETCH(QString, value);
        QFETCH(VersionCheck, expected);
        QCOMPARE(checkVersion(value), expected);
    }

    // Only ISO text with a T between date and time reads as valid. Milliseconds are cut, not
    // rounded, so .999 still gives 10:00:00. Z and offsets are turned into local time, so
    // 12:00+02:00 is the same instant as 10:00 UTC.
    void dateTimes_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QDateTime>("expected");
        const QDateTime ten = at(10, 0, 0);
        QTest::newRow("plain") << QVariant("2015-03-10T10:00:00") << ten;
        QTest::newRow("milliseconds") << QVariant("2015-03-10T10:00:00.000") << ten;
        QTest::newRow("milliseconds dropped") << QVariant("2015-03-10T10:00:00.999") << ten;
        QTest::newRow("utc") << QVariant("2015-03-10T10:00:00Z")
                             << QDateTime(QDate(2015, 3, 10), QTime(10, 0), Qt::UTC).toLocalTime();
        QTest::newRow("offset") << QVariant("2015-03-10T12:00:00+02:00")
                                << QDateTime(QDate(2015, 3, 10), QTime(10, 0), Qt::UTC).toLocalTime();
        QTest::newRow("date only") << QVariant("2015-03-10") << QDateTime();
        QTest::newRow("blank separator") << QVariant("2015-03-10 10:00:00") << QDateTime();
        QTest::newRow("garbage") << QVariant("gestern") << QDateTime();
        QTest::newRow("empty") << QVariant("") << QDateTime();
        QTest::newRow("null") << QVariant() << QDateTime();
        QTest::newRow("no month 13") << QVariant("2015-13-10T10:00:00") << QDateTime();
    }
    void dateTimes()
    {
        QFETCH(QVariant, value);
        QFETCH(QDateTime, expected);
        // Compared as seconds since the epoch, so a value read from UTC or an offset equals the
        // local expected time for the same instant.
        const QDateTime read = readDateTime(value);
        QCOMPARE(read.isValid(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(read.toSecsSinceEpoch(), expected.toSecsSinceEpoch());
    }

    // The written form has whole seconds and no zone, and reads back to the same local time.
    void writtenVersionReadsBack()
    {
        const QDateTime when = at(10, 11, 12);
        const QString text = dateTimeText(when);
        QCOMPARE(text, QStringLiteral("2015-03-10T10:11:12"));
        QCOMPARE(readDateTime(text), when);
    }

    // Replace when the file time is the same second as the stored one or later. A stored value
    // that is empty, null or unreadable never blocks the import.
    void importVersions_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QDateTime>("file");
        QTest::addColumn<bool>("replace");
        QTest::newRow("same second") << QVariant("2015-03-10T10:00:00") << at(10, 0, 0) << true;
        QTest::newRow("later") << QVariant("2015-03-10T10:00:00") << at(10, 0, 1) << true;
        QTest::newRow("a second older") << QVariant("2015-03-10T10:00:00") << at(9, 59, 59) << false;
        QTest::newRow("stored with milliseconds")
            << QVariant("2015-03-10T10:00:00.000") << at(10, 0, 0) << true;
        QTest::newRow("stored empty") << QVariant("") << at(9, 0, 0) << true;
        QTest::newRow("stored null") << QVariant() << at(9, 0, 0) << true;
        QTest::newRow("stored unreadable") << QVariant("10 Uhr") << at(9, 0, 0) << true;
    }
    void importVersions()
    {
        QFETCH(QVariant, stored);
        QFETCH(QDateTime, file);
        QFETCH(bool, replace);
        QCOMPARE(isImportVersionCurrent(stored, file), replace);
    }

    // A null stored time always lets the file through; otherwise the file time must not be older
    // than the stored one.
    void masterDataVersions()
    {
        QVERIFY(isMasterDataVersionCurrent(QDateTime(), at(9, 0, 0)));
        QVERIFY(isMasterDataVersionCurrent(at(10, 0, 0), at(10, 0, 0)));
        QVERIFY(!isMasterDataVersionCurrent(at(10, 0, 0), at(9, 59, 59)));
        // A file time with milliseconds is compared in whole seconds.
        QVERIFY(isMasterDataVersionCurrent(at(10, 0, 0), readDateTime("2015-03-10T10:00:00.000")));
    }

    // When the file carries a creation time, user and time must both equal the diary's and the ids
    // are ignored; an empty file user fails even against an empty diary user. Without a file time
    // the ids must match and the diary must have no time either; its user does not matter then.
    void identities_data()
    {
        QTest::addColumn<QString>("fileUser");
        QTest::addColumn<QDateTime>("fileCreated");
        QTest::addColumn<int>("fileId");
        QTest::addColumn<QString>("diaryUser");
        QTest::addColumn<QDateTime>("diaryCreated");
        QTest::addColumn<int>("diaryId");
        QTest::addColumn<bool>("matches");
        const QDateTime t = at(8, 0, 0);
        QTest::newRow("identity, other id") << "A" << t << 3 << "A" << t << 9 << true;
        QTest::newRow("identity, other time") << "A" << t << 3 << "A" << at(8, 0, 1) << 3 << false;
        QTest::newRow("identity, other user") << "A" << t << 3 << "B" << t << 3 << false;
        QTest::newRow("no time, same id, no identity")
            << "A" << QDateTime() << 7 << "" << QDateTime() << 7 << true;
        QTest::newRow("no time, diary user without time")
            << "A" << QDateTime() << 7 << "A" << QDateTime() << 7 << true;
        QTest::newRow("no time, other id") << "A" << QDateTime() << 7 << "" << QDateTime() << 8 << false;
        QTest::newRow("no time, diary has identity") << "A" << QDateTime() << 7 << "A" << t << 7 << false;
        QTest::newRow("empty user with time") << "" << t << 7 << "" << t << 7 << false;
        QTest::newRow("empty user vs identity") << "" << t << 7 << "A" << t << 7 << false;
    }
    void identities()
    {
        QFETCH(QString, fileUser);
        QFETCH(QDateTime, fileCreated);
        QFETCH(int, fileId);
        QFETCH(QString, diaryUser);
        QFETCH(QDateTime, diaryCreated);
        QFETCH(int, diaryId);
        QFETCH(bool, matches);
        QCOMPARE(identityMatches({fileUser, fileCreated}, fileId, {diaryUser, diaryCreated}, diaryId),
                 matches);
    }

    // Bare means a plain name ending in .bb2 with something before the suffix. Any slash or
    // backslash, . or .., control characters, other suffixes, .bb2 alone and the empty string are
    // refused.
    void diaryFileNames_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("bare");
        QTest::newRow("plain") << "Baustelle Nord.bb2" << true;
        QTest::newRow("folder") << "../Baustelle.bb2" << false;
        QTest::newRow("absolute") << "/etc/x.bb2" << false;
        QTest::newRow("backslash") << "..\\x.bb2" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("control") << QString("a\nb.bb2") << false;
        QTest::newRow("other suffix") << "x.bed" << false;
        QTest::newRow("suffix only") << ".bb2" << false;
        QTest::newRow("empty") << "" << false;
    }
    void diaryFileNames()
    {
        QFETCH(QString, value);
        QFETCH(bool, bare);
        QCOMPARE(isBareDiaryFileName(value), bare);
    }
};

RVZ_TEST_MAIN(TestExchangeRules)
#include "tst_exchangerules.moc"
