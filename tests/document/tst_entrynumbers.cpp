/*
 * Tests how MXVDocument reads, rewrites and hands out report numbers: the digit count, value,
 * index letter, draft suffix and user id of a number, predecessor numbers, widening to four or
 * five digits, and the next number that appendEntry gives. NumberedDiary writes the rows straight
 * into a DiaryFixture database and only then creates the document's models. Each test then
 * compares what the report model shows with what fileNumbers reads from the file, so model-only
 * changes can be told apart from written ones. MessageBoxRecorder captures the boxes shown and
 * answers them from a queue.
 */
#include "DiaryFixture.h"
#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"

#include <QSettings>
#include <QSqlQuery>

using Answers = QList<QMessageBox::StandardButton>;
// Registering the list type lets nextNumber_data use Answers as a column and nextNumber read it
// back with QFETCH.
Q_DECLARE_METATYPE(Answers)

// A diary whose reports carry the given numbers (ids 1, 2, ... in list order;
// a number without the draft suffix belongs to a locked report) and whose
// predecessor numbers are given as "number|path".
class NumberedDiary
{
public:
    // The inserts are chained with &&, so the first failing insert skips the rest and leaves
    // m_valid false. The models are created only when every row went in.
    explicit NumberedDiary(const QStringList& numbers, const QStringList& external = {}, int counter = 0)
    {
        // Row 1 of mxv carries entrycounter, which defaults to 0; nextNumber starts it at 7 and
        // failedCounterLeavesNothing at 4.
        m_valid = m_fixture.isValid() && m_fixture.insert("mxv", {{"id", 1}, {"entrycounter", counter}});
        // Ids follow list order, and a number containing '(' is stored with locked 0. For example,
        // {"007 (Entwurf)", "008"} gives id 1 unlocked and id 2 locked.
        for (int i = 0; i < numbers.size(); ++i)
            m_valid = m_valid && m_fixture.insert("entry", {{"id", i + 1},
                                                            {"number", numbers.at(i)},
                                                            {"locked", numbers.at(i).contains('(') ? 0 : 1},
                                                            {"progress", "<p></p>"}});
        // With no reports, no id_generator row is written. Otherwise id_counter is set to the
        // number of rows, which equals the highest id given above.
        if (!numbers.isEmpty())
            m_valid = m_valid && m_fixture.insert("id_generator",
                                                  {{"id_table", "entry"}, {"id_counter", numbers.size()}});
        // The text before the first '|' is the number and everything after it is the path: "042
        // (Entwurf)|/a.bb2" becomes number "042 (Entwurf)" and path "/a.bb2".
        for (const QString& e : external)
            m_valid = m_valid && m_fixture.insert("external_entry_number", {{"number", e.section('|', 0, 0)},
                                                                            {"filepath", e.section('|', 1)}});
        // The models are built last so that their first read sees every row inserted above.
        if (m_valid)
            doc()->createModels();
    }

    bool isValid() const { return m_valid; }
    DiaryFixture& fixture() { return m_fixture; }
    MXVDocument* doc() const { return m_fixture.document(); }
    MXVAllEntryTableModel* entries() const { return doc()->modelEntryAll(); }

    // Numbers as the file holds them, by id.
    QStringList fileNumbers() const
    {
        QStringList result;
        QSqlQuery q(m_fixture.db());
        q.exec("SELECT number FROM entry ORDER BY id");
        while (q.next())
            result << q.value(0).toString();
        return result;
    }
    // Reads the counter from the file. A missing row reads as 0, because toInt of an invalid value
    // is 0.
    int counter() const { return m_fixture.value("SELECT entrycounter FROM mxv WHERE id = 1").toInt(); }

private:
    DiaryFixture m_fixture;
    bool m_valid = false;
};

class TestEntryNumbers : public QObject
{
    Q_OBJECT

private slots:
    // Removes the user id that newReportStartsWithItsValues stores in QSettings, so it does not
    // reach the tests that follow.
    void cleanup() { QSettings().remove("entry/UID"); }

    // digits is the count of leading digits, or -1 when the text does not start with one. value
    // drops the leading zeros, and letter is the single index letter after the digits. withUserId
    // puts "-" and the user id before the draft suffix; locked and unlocked are the numbers after
    // the suffix is dropped or restored.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("withUserId");
        QTest::addColumn<QString>("locked");
        QTest::addColumn<QString>("unlocked");

        QTest::newRow("draft") << "007 (Entwurf)"
                               << "MK" << 3 << "007" << 7 << ""
                               << "007-MK (Entwurf)"
                               << "007"
                               << "007 (Entwurf)";
        QTest::newRow("draft with letter") << "007a (Entwurf)"
                                           << "MK" << 3 << "007a" << 7 << "a"
                                           << "007a-MK (Entwurf)"
                                           << "007a"
                                           << "007a (Entwurf)";
        QTest::newRow("locked with letter") << "007a"
                                            << "MK" << 3 << "007a" << 7 << "a"
                                            << "007a-MK"
                                            << "007a"
                                            << "007a (Entwurf)";
        QTest::newRow("locked") << "007"
                                << "MK" << 3 << "007" << 7 << ""
                                << "007-MK"
                                << "007"
                                << "007 (Entwurf)";
        // A leading zero counts as a digit but not toward the value: "0123b" has 4 digits, value
        // 123 and letter b.
        QTest::newRow("four digits") << "0123b (Entwurf)"
                                     << "MK" << 4 << "0123b" << 123 << "b"
                                     << "0123b-MK (Entwurf)"
                                     << "0123b"
                                     << "0123b (Entwurf)";
        QTest::newRow("five digits") << "10000"
                                     << "MK" << 5 << "10000" << 10000 << ""
                                     << "10000-MK"
                                     << "10000"
                                     << "10000 (Entwurf)";
        // An empty user id leaves the number unchanged, so withUserId equals the text.
        QTest::newRow("no user id") << "012 (Entwurf)"
                                    << "" << 3 << "012" << 12 << ""
                                    << "012 (Entwurf)"
                                    << "012"
                                    << "012 (Entwurf)";
        // Texts that are no report numbers of ours are left as they are.
        QTest::newRow("letters only") << "abc"
                                      << "MK" << -1 << "" << 0 << ""
                                      << "abc-MK"
                                      << "abc"
                                      << "abc";
        // An empty text gives -1 digits, an empty number and value 0, and every variant stays
        // empty.
        QTest::newRow("empty") << ""
                               << "" << -1 << "" << 0 << ""
                               << ""
                               << ""
                               << "";
    }

    // The static getDigitCount on the bare text must agree with the row-based getters, which work
    // on a diary holding this text as its only report.
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, userId);
        QFETCH(int, digits);
        QFETCH(QString, number);
        QFETCH(int, value);
        QFETCH(QString, letter);
        QFETCH(QString, withUserId);
        QFETCH(QString, locked);
        QFETCH(QString, unlocked);

        QCOMPARE(MXVDocument::getDigitCount(text), digits);
        NumberedDiary d({text});
        QVERIFY(d.isValid());
        MXVDocument* doc = d.doc();
        // The user id goes into the model only. entryNumberWithUserId reads it from there.
        QVERIFY(d.entries()->setDataByRow(0, "user_id", userId));
        QCOMPARE(doc->getEntryNumberDigitCount(0), digits);
        QCOMPARE(doc->getEntryNumber(0), number);
        QCOMPARE(doc->getEntryNumberValue(0), value);
        const QChar c = doc->getEntryNumberIndexLetter(0);
        // A null QChar is compared as an empty QString, because QString(c) would hold one
        // character and never match "".
        QCOMPARE(c.isNull() ? QString() : QString(c), letter);
        QCOMPARE(doc->entryNumberWithUserId(0), withUserId);

        // Locking drops the draft suffix, unlocking brings it back; only the model changes.
        QVERIFY(d.entries()->setDataByRow(0, "locked", 1));
        // updateDraftSuffix reads the locked flag just set in the model and rewrites the number
        // there.
        doc->updateDraftSuffix(0);
        QCOMPARE(d.entries()->dataByRow(0, "number", Qt::EditRole).toString(), locked);
        QVERIFY(d.entries()->setDataByRow(0, "locked", 0));
        doc->updateDraftSuffix(0);
        QCOMPARE(d.entries()->dataByRow(0, "number", Qt::EditRole).toString(), unlocked);
        // After both rewrites the file still holds the inserted text, so neither the locks nor the
        // suffix updates were written.
        QCOMPARE(d.fileNumbers(), QStringList{text});
    }

    // Rows outside the report model read as an empty number.
    void rowsOutsideTheModel()
    {
        // The diary is empty, so -1, 0 and 3 all lie outside the report rows and each getter
        // returns its empty value.
        NumberedDiary d({});
        QVERIFY(d.isValid());
        MXVDocument* doc = d.doc();
        for (int row : {-1, 0, 3}) {
            QCOMPARE(doc->getEntryNumberDigitCount(row), -1);
            QCOMPARE(doc->getEntryNumber(row), QString());
            QCOMPARE(doc->getEntryNumberValue(row), 0);
            QVERIFY(doc->getEntryNumberIndexLetter(row).isNull());
            QCOMPARE(doc->entryNumberWithUserId(row), QString());
            QCOMPARE(doc->getExternalEntryNumber(row), QString());
        }
    }

    void externalNumbers()
    {
        // Predecessor rows are indexed in insertion order. The draft suffix is dropped ("042"), a
        // letter is kept ("0042a"), and "abc" is not a number, so it reads empty.
        NumberedDiary d({}, {"042 (Entwurf)|/a.bb2", "0042a|/b.bb2", "abc|/c.bb2"});
        QVERIFY(d.isValid());
        QCOMPARE(d.doc()->getExternalEntryNumber(0), QString("042"));
        QCOMPARE(d.doc()->getExternalEntryNumber(1), QString("0042a"));
        QCOMPARE(d.doc()->getExternalEntryNumber(2), QString());
    }

    // Widening pads every number with leading zeros and keeps the letter and suffix, as "999a"
    // becomes "0999a". The notice is expected only when a widening happens. Widths 3 and 6 change
    // nothing, and neither does a first report that already has four digits, even if a later one
    // has three.
    void widen_data()
    {
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("notice");

        const QString notice4 =
            "Der Baubericht Nr. 1000 wird angelegt. Die Datenbank wird jetzt auf 4-stellige "
            "Berichtsnummern umgestellt.\nDieser Vorgang kann einige Minuten dauern.";
        QTest::newRow("to four") << QStringList{"001 (Entwurf)", "999a", "500"} << 4
                                 << QStringList{"0001 (Entwurf)", "0999a", "0500"} << notice4;
        QTest::newRow("to five") << QStringList{"0999", "9999 (Entwurf)"} << 5
                                 << QStringList{"00999", "09999 (Entwurf)"}
                                 << "Der Baubericht Nr. 10000 wird angelegt. Die Datenbank wird jetzt auf "
                                    "5-stellige Berichtsnummern umgestellt.\nDieser Vorgang kann einige "
                                    "Minuten dauern.";
        // The first report decides whether the numbers are wide enough.
        QTest::newRow("already four")
            << QStringList{"0001", "999"} << 4 << QStringList{"0001", "999"} << QString();
        QTest::newRow("width three") << QStringList{"001"} << 3 << QStringList{"001"} << QString();
        QTest::newRow("width six") << QStringList{"001"} << 6 << QStringList{"001"} << QString();
    }

    // widenEntryNumbers returns true both when it widens and when nothing needs doing. Only the
    // first case shows a box.
    void widen()
    {
        QFETCH(QStringList, numbers);
        QFETCH(int, width);
        QFETCH(QStringList, after);
        QFETCH(QString, notice);

        NumberedDiary d(numbers);
        QVERIFY(d.isValid());
        // A pending edit of the report model is written with the numbers.
        QVERIFY(d.entries()->setDataByRow(0, "notice", "<p>offen</p>"));
        MessageBoxRecorder boxes;
        QVERIFY(d.doc()->widenEntryNumbers(width));
        QCOMPARE(d.fileNumbers(), after);
        if (notice.isEmpty()) {
            QVERIFY(boxes.isEmpty());
            return;
        }
        // A single box with no buttons: the notice only informs and asks nothing.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QString("Umstellung der Datenbank"));
        QCOMPARE(boxes.last().text, notice);
        QCOMPARE(boxes.last().buttons, QMessageBox::StandardButtons(QMessageBox::NoButton));
        QCOMPARE(d.fixture().value("SELECT notice FROM entry WHERE id = 1").toString(),
                 QString("<p>offen</p>"));
    }

    // Numbers are never left half widened in the file.
    void failedWideningChangesNothing()
    {
        // The trigger aborts the update of id 3, after ids 1 and 2 could already have been
        // rewritten. Equal file contents afterwards show that the widening is written as a whole
        // or not at all.
        NumberedDiary d({"001 (Entwurf)", "998", "999"});
        QVERIFY(d.isValid());
        QSqlQuery q(d.fixture().db());
        QVERIFY(q.exec("CREATE TRIGGER refuse BEFORE UPDATE ON entry WHEN NEW.id = 3 "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        MessageBoxRecorder boxes;
        QVERIFY(!d.doc()->widenEntryNumbers(4));
        QCOMPARE(d.fileNumbers(), (QStringList{"001 (Entwurf)", "998", "999"}));
        // The model keeps the old number too, so it does not run ahead of the file.
        QCOMPARE(d.entries()->dataByRow(0, "number", Qt::EditRole).toString(), QString("001 (Entwurf)"));

        // appendEntry gives up with the widening and leaves the counter alone.
        QCOMPARE(d.doc()->appendEntry(), -1);
        QCOMPARE(d.entries()->rowCount(), 3);
        QCOMPARE(d.counter(), 0);
    }

    // nextNumber starts every diary with counter 7. The next number is the highest value plus one
    // at the diary's width: "041a" counts as 41 and gives "042 (Entwurf)". At 999 and 9999 the
    // numbers are widened first, and past 99999 the append is refused with a warning.
    void nextNumber_data()
    {
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QStringList>("external");
        QTest::addColumn<Answers>("answers");
        QTest::addColumn<QString>("expected"); // empty: no report is made
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("text");

        const QString warning = "Warnung";
        const QString widening = "Umstellung der Datenbank";
        QTest::newRow("empty diary") << QStringList() << QStringList() << Answers() << "001 (Entwurf)"
                                     << QStringList() << QStringList() << QString();
        QTest::newRow("after 041") << QStringList{"041"} << QStringList() << Answers() << "042 (Entwurf)"
                                   << QStringList{"041"} << QStringList() << QString();
        QTest::newRow("after 041a") << QStringList{"040", "041a"} << QStringList() << Answers()
                                    << "042 (Entwurf)" << QStringList{"040", "041a"} << QStringList()
                                    << QString();
        QTest::newRow("four-digit diary")
            << QStringList{"0041"} << QStringList() << Answers() << "0042 (Entwurf)" << QStringList{"0041"}
            << QStringList() << QString();
        QTest::newRow("at 999") << QStringList{"001 (Entwurf)", "999a", "999"} << QStringList() << Answers()
                                << "1000 (Entwurf)" << QStringList{"0001 (Entwurf)", "0999a", "0999"}
                                << QStringList{widening} << QString();
        QTest::newRow("at 9999") << QStringList{"9999"} << QStringList() << Answers() << "10000 (Entwurf)"
                                 << QStringList{"09999"} << QStringList{widening} << QString();
        QTest::newRow("at 99999")
            << QStringList{"99999"} << QStringList() << Answers() << QString() << QStringList{"99999"}
            << QStringList{"Bauberichtnummer ungültig "}
            << "Sie können keinen Baubericht mit einer Bauberichtnummer größer 99999 "
               "anlegen.\nReduzieren Sie die höchste Bauberichtnummer oder legen Sie eine "
               "neue Datei an.";

        // The predecessor diary used these numbers; the new number would be 042.
        const struct
        {
            const char* external;
            const char* shown; // nullptr: no question
        } predecessors[] = {{"041", nullptr}, {"042 (Entwurf)", "042"}, {"0042", "0042"}, {"042a", nullptr}};
        // Each predecessor number is paired with both answers. Only "042 (Entwurf)" and "0042"
        // match the new 042 and bring the question, which shows the number without its draft
        // suffix. A "No" to the question makes no report. "007" never matches.
        for (const auto& p : predecessors) {
            for (QMessageBox::StandardButton answer : {QMessageBox::Yes, QMessageBox::No}) {
                const QString external = QString::fromUtf8(p.external);
                const bool asked = p.shown != nullptr;
                const QString text = asked ? QString("Die Nummer %1 ist bereits in der Vorgänger-Datei "
                                                     "/alt/vorher.bb2 vergeben!\nNummer trotzdem vergeben?")
                                                 .arg(QString::fromLatin1(p.shown))
                                           : QString();
                QTest::addRow("predecessor %s, %s", p.external, answer == QMessageBox::Yes ? "yes" : "no")
                    << QStringList{"041"} << QStringList{"007|/alt/anders.bb2", external + "|/alt/vorher.bb2"}
                    << Answers{answer} << (asked && answer == QMessageBox::No ? QString() : "042 (Entwurf)")
                    << QStringList{"041"} << (asked ? QStringList{warning} : QStringList()) << text;
            }
        }
        // A "No" keeps the widening that came before the question.
        QTest::newRow("widening stays after no")
            << QStringList{"999"} << QStringList{"1000|/alt/vorher.bb2"} << Answers{QMessageBox::No}
            << QString() << QStringList{"0999"} << QStringList{widening, warning}
            << "Die Nummer 1000 ist bereits in der Vorgänger-Datei /alt/vorher.bb2 vergeben!\nNummer "
               "trotzdem "
               "vergeben?";
    }

    // On success the counter goes from 7 to 8 and the new row is the one after the inserted
    // reports.
    void nextNumber()
    {
        QFETCH(QStringList, numbers);
        QFETCH(QStringList, external);
        QFETCH(Answers, answers);
        QFETCH(QString, expected);
        QFETCH(QStringList, after);
        QFETCH(QStringList, titles);
        QFETCH(QString, text);

        NumberedDiary d(numbers, external, 7);
        QVERIFY(d.isValid());
        MessageBoxRecorder boxes;
        for (auto a : answers)
            boxes.enqueue(a);

        const int row = d.doc()->appendEntry();
        QStringList shownTitles;
        for (const auto& r : boxes.requests())
            shownTitles << r.title;
        QCOMPARE(shownTitles, titles);
        if (!text.isEmpty())
            QCOMPARE(boxes.last().text, text);
        // Whether the append succeeds or gives up, it must leave no transaction open.
        QVERIFY(d.doc()->transactionDepth() == 0);

        if (expected.isEmpty()) {
            QCOMPARE(row, -1);
            QCOMPARE(d.entries()->rowCount(), numbers.size());
            QCOMPARE(d.counter(), 7);
            QCOMPARE(d.fileNumbers(), after);
            return;
        }
        QCOMPARE(row, numbers.size());
        QCOMPARE(d.entries()->dataByRow(row, "number", Qt::EditRole).toString(), expected);
        QCOMPARE(d.counter(), 8);
        // The new report reaches the file with the caller's submit.
        QCOMPARE(d.fileNumbers(), after);
        QVERIFY(d.entries()->submitAllAndFetch());
        QCOMPARE(d.fileNumbers(), after + QStringList{expected});
    }

    // Edits, reverts and re-reads of the report list between two appends count.
    void highestNumberFollowsTheReportList()
    {
        // getMaxEntryNumber follows the model at each step. After the append the highest number is
        // 2. Editing row 0 to 050 makes the next number 051. revertAll drops both new rows and the
        // edit, giving 1. A direct file update followed by select gives 120, and removing the last
        // report gives 0.
        NumberedDiary d({"001"});
        QVERIFY(d.isValid());
        MXVDocument* doc = d.doc();
        MXVAllEntryTableModel* entries = d.entries();
        QCOMPARE(doc->appendEntry(), 1);
        QCOMPARE(doc->getMaxEntryNumber(), 2);
        QVERIFY(entries->setDataByRow(0, "number", "050"));
        QCOMPARE(doc->appendEntry(), 2);
        QCOMPARE(entries->dataByRow(2, "number", Qt::EditRole).toString(), QString("051 (Entwurf)"));
        entries->revertAll();
        QCOMPARE(entries->rowCount(), 1);
        QCOMPARE(doc->getMaxEntryNumber(), 1);
        QSqlQuery q(d.fixture().db());
        QVERIFY(q.exec("UPDATE entry SET number = '120' WHERE id = 1"));
        entries->select();
        QCOMPARE(doc->getMaxEntryNumber(), 120);
        QVERIFY(entries->removeRows(0, 1));
        QVERIFY(entries->submitAllAndFetch());
        QCOMPARE(doc->getMaxEntryNumber(), 0);
    }

    // Each column of the new row is checked against its start value. The number follows 003,
    // user_id comes from the "entry/UID" setting, and inspection_date is today's ISO date.
    void newReportStartsWithItsValues()
    {
        NumberedDiary d({"003"});
        QVERIFY(d.isValid());
        QSettings().setValue("entry/UID", "MK");
        const QDate today = QDate::currentDate();
        const int row = d.doc()->appendEntry();
        QCOMPARE(row, 1);
        MXVAllEntryTableModel* entries = d.entries();
        const int id = entries->dataByRow(row, "id", Qt::EditRole).toInt();
        QVERIFY(id > 0);
        QVERIFY(entries->submitAllAndFetch());

        QSqlQuery q(d.fixture().db());
        q.prepare(
            "SELECT locked, persistent_document IS NULL, persistent_document_ct IS NULL, number, "
            "inspection_date, inspection_time_from IS NOT NULL, env_time IS NOT NULL, env_weather1, "
            "env_humidity, progress, deficiencies, notice, construction_material_sample, print_notice, "
            "print_telephone_notice, progress_audio_id, user_id, creation_date IS NULL, exported_by_app, "
            "import_version IS NULL FROM entry WHERE id = ?");
        q.addBindValue(id);
        QVERIFY(q.exec() && q.next());
        const QVariantList expected{
            0, 1, 1, "004 (Entwurf)", today.toString(Qt::ISODate), 1, 1, "", "", "", "", "", 0, 1, 1, 0, "MK",
            1, 0, 1};
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(q.value(i).toString(), expected.at(i).toString());
        // toString cannot tell an empty text from NULL, so column 8, env_humidity, is checked for
        // NULL on its own.
        QVERIFY(!q.value(8).isNull()); // empty texts, not NULL
    }

    // A report that cannot be counted is not made, and the counter stays.
    void failedCounterLeavesNothing()
    {
        // The trigger refuses every update of mxv, so counting the new report fails. Neither the
        // file nor the mxv model keeps a raised counter, and id_counter stays at the 1 that
        // NumberedDiary wrote.
        NumberedDiary d({"001"}, {}, 4);
        QVERIFY(d.isValid());
        QSqlQuery q(d.fixture().db());
        QVERIFY(
            q.exec("CREATE TRIGGER refuse BEFORE UPDATE ON mxv BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        QCOMPARE(d.doc()->appendEntry(), -1);
        QCOMPARE(d.entries()->rowCount(), 1);
        QCOMPARE(d.counter(), 4);
        QCOMPARE(d.doc()->modelMxv()->dataByRow(0, "entrycounter", Qt::EditRole).toInt(), 4);
        QCOMPARE(d.fixture().value("SELECT id_counter FROM id_generator WHERE id_table = 'entry'").toInt(),
                 1);
    }
};

RVZ_TEST_MAIN(TestEntryNumbers)
#include "tst_entrynumbers.moc"
