/*
 * Tests row drag and drop in the diary's table models. Each test fills a fixture diary, takes a
 * model from MXVDocument, builds a payload with mimeData and drops it back. Besides the file's
 * rows, the tests watch the model's setItemFocus and reselectRows signals, its dirty state and the
 * document's transaction depth. The cases cover the payload formats, the drop actions each section
 * accepts, moves that swap rows among fixed positions, copies that overwrite the target's content,
 * photo block moves and a long list of refused drops. A refused drop must leave both file and
 * model untouched.
 */
#include "DiaryFixture.h"
#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"

#include <QDataStream>
#include <QMimeData>
#include <QSignalSpy>
#include <QSqlQuery>

#include <functional>
#include <memory>

using Section = MXVDocument::EntrySection;
// Both declarations let the section enum and the payload-building function be stored in QTest data
// columns and read back with QFETCH.
Q_DECLARE_METATYPE(MXVDocument::EntrySection)
using MimeMaker = std::function<QMimeData*(MXVDocument*)>;
Q_DECLARE_METATYPE(MimeMaker)

// Rows are dragged through the model's own mimeData and dropped through its
// dropMimeData, as a table view does; the diary file is read back with SQL.
class TestTableDragDrop : public QObject
{
    Q_OBJECT

    // Report 1 with five rows in several sections at positions with gaps;
    // report 2 with attendees of its own.
    static bool fillDiary(DiaryFixture& f)
    {
        // The && chain stops at the first failed insert, so a single QVERIFY on the result in each
        // test catches any broken fixture row.
        bool ok = f.insert("mxv", {{"id", 1}}) && f.insert("entry", {{"id", 1}, {"number", "001"}}) &&
                  f.insert("entry", {{"id", 2}, {"number", "002"}});
        // Gapped positions: a move must keep these five pos values in place and only change which
        // row holds which, as rowMove_data expects. Photos are the exception and get the gapless
        // positions 1 to 5.
        const int positions[] = {1, 2, 4, 7, 9};
        for (int i = 0; i < 5; ++i) {
            const int pos = positions[i];
            // Row i gets the letter 'a' + i as its text, so copied content can be recognized. Ids
            // follow fixed bases: 11 + i for attendees, 31 + i for workforce, 41 + i for time
            // records (each linked to workforce 31 + i), 51 + i for photos, 61 + i for companies
            // and 21 + i for report 2's attendees.
            const QString letter = QString(QChar('a' + i));
            ok = ok &&
                 f.insert("entry_attendee", {{"id", 11 + i},
                                             {"entry_id", 1},
                                             {"company_id", 100 + i},
                                             {"comment", letter},
                                             {"pos", pos}}) &&
                 f.insert("entry_workforce", {{"id", 31 + i},
                                              {"entry_id", 1},
                                              {"comment", letter},
                                              {"person_count", i + 1},
                                              {"person_type", "Typ " + letter},
                                              {"man_hours", 8.0 + i},
                                              {"pos", pos}}) &&
                 f.insert("entry_time_recording", {{"id", 41 + i},
                                                   {"entry_id", 1},
                                                   {"workforce_id", 31 + i},
                                                   {"person_count", i + 1},
                                                   {"person_type", letter},
                                                   {"breaks", 30 + i},
                                                   {"pos", pos}}) &&
                 f.insert("entry_photo", {{"id", 51 + i},
                                          {"entry_id", 1},
                                          {"type", 1},
                                          {"caption", letter},
                                          {"date", "2026-01-01"},
                                          {"pos", i + 1}}) &&
                 f.insert("company", {{"id", 61 + i}, {"category", 2}, {"company", letter}, {"pos", pos}}) &&
                 f.insert("entry_attendee",
                          {{"id", 21 + i}, {"entry_id", 2}, {"comment", letter}, {"pos", pos}});
        }
        // Delays and deficiencies share the table.
        ok = ok &&
             f.insert("entry_progress",
                      {{"id", 71}, {"entry_id", 1}, {"type", 1}, {"description", "Verzug 1"}, {"pos", 1}}) &&
             f.insert("entry_progress",
                      {{"id", 72}, {"entry_id", 1}, {"type", 1}, {"description", "Verzug 2"}, {"pos", 2}}) &&
             f.insert("entry_progress",
                      {{"id", 73}, {"entry_id", 1}, {"type", 4}, {"description", "Riss"}, {"pos", 1}});
        return ok;
    }

    // "id:pos" of a table's rows in the order of their positions.
    static QStringList order(const DiaryFixture& f, const QString& table, const QString& where)
    {
        QSqlQuery q(f.db());
        // Sorting by pos and then id gives a stable order even if two rows share a position. The
        // table and where text are pasted into the SQL, so callers pass only fixed literals.
        q.exec(QStringLiteral("SELECT id, pos FROM %1 WHERE %2 ORDER BY pos, id").arg(table, where));
        QStringList result;
        while (q.next())
            result << QStringLiteral("%1:%2").arg(q.value(0).toInt()).arg(q.value(1).toInt());
        return result;
    }

    // Lists the id of every row the model holds, in model order, so the model's state can be
    // compared before and after a drop.
    static QList<int> modelIds(MXVSqlTableModel* model)
    {
        QList<int> ids;
        for (int row = 0; row < model->rowCount(); ++row)
            ids << model->dataByRow(row, "id", Qt::EditRole).toInt();
        return ids;
    }

    // Builds the payload from one index per listed row, all in one column: column 1 by default,
    // and column 5 for photos, whose payload only counts indexes in that caption column. The
    // returned unique_ptr owns the mime data the model created.
    static std::unique_ptr<QMimeData> drag(MXVSqlTableModel* model, const QList<int>& rows, int column = 1)
    {
        QModelIndexList indexes;
        for (int row : rows)
            indexes << model->index(row, column);
        return std::unique_ptr<QMimeData>(model->mimeData(indexes));
    }

    // Reproduces the QDataStream encoding of byte arrays written one after another, the form the
    // photo payload is compared against.
    static QByteArray stream(const QList<QByteArray>& arrays)
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        for (const QByteArray& a : arrays)
            out << a;
        return bytes;
    }

private slots:
    // QSignalSpy can only store the QModelIndex argument of setItemFocus once QModelIndex is
    // registered as a metatype.
    void initTestCase() { qRegisterMetaType<QModelIndex>(); }

    void payloads()
    {
        DiaryFixture f;
        QVERIFY(fillDiary(f));
        MXVDocument* doc = f.document();
        doc->createModels();

        MXVSqlTableModel* attendees = doc->modelEntryAttendee(1);
        QCOMPARE(attendees->mimeTypes(), QStringList{"application/vnd.duzezorizuz2.entry_attendee"});
        // With rows 3 and 1 dragged, the table's own format holds just the text "3". The origin
        // format is added alongside it, and the refused-drop tests rely on that format.
        auto mime = drag(attendees, {3, 1});
        QCOMPARE(mime->data("application/vnd.duzezorizuz2.entry_attendee"), QByteArray("3"));
        QVERIFY(mime->hasFormat(MXVSqlTableModel::dragOriginMimeType()));

        // Progress rows carry their type; big-endian length, then the digits.
        mime = drag(doc->modelEntryDfcy(1), {0});
        QCOMPARE(mime->data("application/vnd.duzezorizuz2.entry_progress"),
                 QByteArray::fromHex("00000001300000000134"));

        // Photos: every dragged caption cell, in the order dragged.
        MXVSqlTableModel* photos = doc->modelEntryPhoto1(1);
        // The index in column 0 is no caption cell and is left out, so the payload lists rows 3
        // and 1 in the order their caption cells were given.
        QModelIndexList indexes{photos->index(3, 5), photos->index(0, 0), photos->index(1, 5)};
        mime.reset(photos->mimeData(indexes));
        QCOMPARE(mime->data("application/vnd.duzezorizuz2.entry_photo"), stream({"3", "1"}));
        QCOMPARE(photos->mimeTypes(), QStringList{"application/vnd.duzezorizuz2.entry_photo"});
        // Each table has a format of its own, ending in the table's name; the company list follows
        // the same pattern as the sections.
        QCOMPARE(doc->modelCompany2()->mimeTypes(), QStringList{"application/vnd.duzezorizuz2.company"});
    }

    // Attendees and delays accept copy and move; deficiencies and the third photo section accept
    // move alone.
    void dropActions_data()
    {
        QTest::addColumn<Section>("section");
        QTest::addColumn<int>("actions");
        const int both = int(Qt::CopyAction | Qt::MoveAction);
        QTest::newRow("attendee") << MXVDocument::SectionAttendee << both;
        QTest::newRow("delay") << MXVDocument::SectionDelay << both;
        QTest::newRow("deficiency") << MXVDocument::SectionDeficiency << int(Qt::MoveAction);
        QTest::newRow("photo") << MXVDocument::SectionPhoto3 << int(Qt::MoveAction);
    }

    void dropActions()
    {
        QFETCH(Section, section);
        QFETCH(int, actions);
        DiaryFixture f;
        QVERIFY(fillDiary(f));
        MXVSqlTableModel* model = f.document()->modelEntrySection(section, 1);
        QCOMPARE(int(model->supportedDropActions()), actions);
    }

    // Rows at positions 1, 2, 4, 7, 9; the positions stay, the rows change places.
    void rowMove_data()
    {
        // Worked example for "up by two": row 3 (id 14) is dropped on row 1, ids 12 and 13 slide
        // down one slot, and positions 1, 2, 4, 7, 9 then hold 11, 14, 12, 13, 15.
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("target");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("last to first") << 4 << 0 << QStringList{"15:1", "11:2", "12:4", "13:7", "14:9"};
        QTest::newRow("first to last") << 0 << 4 << QStringList{"12:1", "13:2", "14:4", "15:7", "11:9"};
        QTest::newRow("up by two") << 3 << 1 << QStringList{"11:1", "14:2", "12:4", "13:7", "15:9"};
        QTest::newRow("down by one") << 1 << 2 << QStringList{"11:1", "13:2", "12:4", "14:7", "15:9"};
    }

    void rowMove()
    {
        QFETCH(int, source);
        QFETCH(int, target);
        QFETCH(QStringList, expected);
        DiaryFixture f;
        QVERIFY(fillDiary(f));
        MXVDocument* doc = f.document();
        doc->createModels();
        MXVSqlTableModel* model = doc->modelEntryAttendee(1);

        // The QModelIndex overload is picked explicitly because setItemFocus also exists with two
        // int arguments, which the photo tests spy on.
        QSignalSpy focus(model, QOverload<QModelIndex>::of(&MXVSqlTableModel::setItemFocus));
        auto mime = drag(model, {source});
        // Row and column -1 with a valid parent index is how a view reports a drop onto an item,
        // here the target row's column 2.
        QVERIFY(model->dropMimeData(mime.get(), Qt::MoveAction, -1, -1, model->index(target, 2)));

        QCOMPARE(order(f, "entry_attendee", "entry_id = 1"), expected);
        // Still ten attendee rows, five per report: a move neither inserts nor deletes.
        QCOMPARE(f.count("entry_attendee"), 10);
        // Exactly one focus request, and it points at the target row in the column the drop landed
        // on.
        QCOMPARE(focus.count(), 1);
        const QModelIndex focused = focus.at(0).at(0).value<QModelIndex>();
        QCOMPARE(focused.row(), target);
        QCOMPARE(focused.column(), 2);
        // The model shows the new order, the moved row at the target.
        QCOMPARE(model->dataByRow(target, "id", Qt::EditRole).toInt(), 11 + source);
        QCOMPARE(modelIds(model).size(), 5);
        // Depth 0 shows that the drop closed every transaction it opened.
        QCOMPARE(doc->transactionDepth(), 0);
        // Moving section rows leaves the document's company-order flag clear.
        QVERIFY(!doc->isCompanyOrderChanged());
    }

    void moveInCompanyList()
    {
        DiaryFixture f;
        QVERIFY(fillDiary(f));
        MXVDocument* doc = f.document();
        doc->createModels();
        MXVSqlTableModel* firms = doc->modelCompany2();
        auto mime = drag(firms, {0});
        // Row 0 (id 61 at pos 1) dropped on row 2 takes pos 4, and ids 62 and 63 move up to pos 1
        // and 2.
        QVERIFY(firms->dropMimeData(mime.get(), Qt::MoveAction, -1, -1, firms->index(2, 0)));
        QCOMPARE(order(f, "company", "category = 2"), (QStringList{"62:1", "63:2", "61:4", "64:7", "65:9"}));
        // Reordering the company list sets the document's company-order flag, unlike the section
        // moves.
        QVERIFY(doc->isCompanyOrderChanged());
    }

    // Refused drops return false and leave the diary and the model as they were.
    void refusedDrops_data()
    {
        QTest::addColumn<MimeMaker>("makeMime");
        QTest::addColumn<Section>("targetSection");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("targetRow");

        // Each data row carries a function rather than mime data, because the models only exist
        // once refusedDrops has built its own fixture document.
        auto fromRow = [](Section section, int entryId, int row) {
            return MimeMaker([=](MXVDocument* doc) {
                MXVSqlTableModel* model = doc->modelEntrySection(section, entryId);
                return model->mimeData({model->index(row, 1)});
            });
        };
        // The origin of an attendee drag with one of its first two fields changed.
        auto forged = [](int field) {
            // Reads the origin stream field by field in the order the model writes it, appends "x"
            // to the instance or diary string and writes it back, so only that one field differs
            // from a genuine origin.
            return MimeMaker([field](MXVDocument* doc) {
                MXVSqlTableModel* model = doc->modelEntryAttendee(1);
                QMimeData* mime = model->mimeData({model->index(0, 1)});
                QDataStream in(mime->data(MXVSqlTableModel::dragOriginMimeType()));
                QString instance, diary, table;
                int entryId, type, code;
                QList<int> ids;
                in >> instance >> diary >> table >> entryId >> type >> code >> ids;
                (field == 0 ? instance : diary) += "x";
                QByteArray bytes;
                QDataStream out(&bytes, QIODevice::WriteOnly);
                out << instance << diary << table << entryId << type << code << ids;
                mime->setData(MXVSqlTableModel::dragOriginMimeType(), bytes);
                return mime;
            });
        };
        const Section attendee = MXVDocument::SectionAttendee;
        const int copy = int(Qt::CopyAction), move = int(Qt::MoveAction);
        // A row dropped onto itself is refused for copy and for move alike, and a drop with no
        // target index at all (-1) is refused as well.
        QTest::newRow("copy onto itself") << fromRow(attendee, 1, 2) << attendee << copy << 2;
        QTest::newRow("move onto itself") << fromRow(attendee, 1, 2) << attendee << move << 2;
        QTest::newRow("no target row") << fromRow(attendee, 1, 2) << attendee << move << -1;
        // A concern payload is offered to the attendee model, so the format does not match the
        // target table.
        QTest::newRow("other table's format")
            << fromRow(MXVDocument::SectionConcern, 1, 0) << attendee << move << 1;
        for (int action : {copy, move}) {
            const QByteArray name = action == copy ? "copy" : "move";
            // Report 2's models are loaded in refusedDrops, yet its attendee rows may not land in
            // report 1.
            QTest::newRow(name + " from another report")
                << fromRow(attendee, 2, 0) << attendee << action << 1;
            // Deficiencies and delays share the entry_progress table, so this refusal rests on the
            // row's type, not on the table.
            QTest::newRow(name + " of a deficiency onto a delay")
                << fromRow(MXVDocument::SectionDeficiency, 1, 0) << MXVDocument::SectionDelay << action << 1;
            QTest::newRow(name + " without origin") << MimeMaker([](MXVDocument* doc) {
                MXVSqlTableModel* model = doc->modelEntryAttendee(1);
                QMimeData* mime = model->mimeData({model->index(0, 1)});
                mime->removeFormat(MXVSqlTableModel::dragOriginMimeType());
                return mime;
            }) << attendee << action << 1;
            QTest::newRow(name + " from another instance") << forged(0) << attendee << action << 1;
            QTest::newRow(name + " from another diary") << forged(1) << attendee << action << 1;
        }
    }

    void refusedDrops()
    {
        QFETCH(MimeMaker, makeMime);
        QFETCH(Section, targetSection);
        QFETCH(int, action);
        QFETCH(int, targetRow);
        DiaryFixture f;
        QVERIFY(fillDiary(f));
        // fillDiary gives the concern section no rows; this row is the source that the "other
        // table's format" case drags.
        QVERIFY(f.insert("entry_concern", {{"id", 81}, {"entry_id", 1}, {"description", "x"}, {"pos", 1}}));
        MXVDocument* doc = f.document();
        doc->createModels();
        // Loading report 2's models gives the "from another report" cases a model to drag from.
        doc->loadEntryModels(2);
        MXVSqlTableModel* model = doc->modelEntrySection(targetSection, 1);
        // f.dump() renders the whole file as text, so comparing it after the drop shows that the
        // file ends exactly as it was.
        const QString before = f.dump();
        const QList<int> idsBefore = modelIds(model);

        std::unique_ptr<QMimeData> mime(makeMime(doc));
        QSignalSpy focus(model, QOverload<QModelIndex>::of(&MXVSqlTableModel::setItemFocus));
        const QModelIndex target = targetRow < 0 ? QModelIndex() : model->index(targetRow, 1);
        QVERIFY(!model->dropMimeData(mime.get(), Qt::DropAction(action), -1, -1, target));

        QCOMPARE(f.dump(), before);
        QCOMPARE(modelIds(model), idsBefore);
        // Not dirty: the model holds no pending edit either.
        QVERIFY(!model->isDirty());
        QCOMPARE(focus.count(), 0);
        QCOMPARE(doc->transactionDepth(), 0);
    }

    void ignoreAndOtherActions()
    {
        DiaryFixture f;
        QVERIFY(fillDiary(f));
        MXVSqlTableModel* model = f.document()->modelEntryAttendee(1);
        auto mime = drag(model, {0});
        const QString before = f.dump();
        // IgnoreAction and LinkAction return true but write nothing, so a view treats the drop as
        // handled without any change.
        QVERIFY(model->dropMimeData(mime.get(), Qt::IgnoreAction, -1, -1, model->index(3, 1)));
        QVERIFY(model->dropMimeData(mime.get(), Qt::LinkAction, -1, -1, model->index(3, 1)));
        QCOMPARE(f.dump(), before);
        // A deficiency takes no copy.
        MXVSqlTableModel* deficiencies = f.document()->modelEntryDfcy(1);
        mime = drag(deficiencies, {0});
        // Copy is not among the deficiency model's drop actions (see dropActions_data), so this
        // drop returns false.
        QVERIFY(!deficiencies->dropMimeData(mime.get(), Qt::CopyAction, -1, -1, deficiencies->index(0, 1)));
    }

    // A write that fails halfway through a move takes back the positions
    // already written: every row stays where it was.
    void failedMoveChangesNothing_data()
    {
        QTest::addColumn<Section>("section");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QList<int>>("dragged");
        QTest::addColumn<int>("target");
        // The photo case drags rows 3 and 4 to row 0, so several rows are updated before the
        // trigger fires.
        QTest::newRow("row move") << MXVDocument::SectionAttendee << "entry_attendee" << QList<int>{4} << 0;
        QTest::newRow("photo move") << MXVDocument::SectionPhoto1 << "entry_photo" << QList<int>{3, 4} << 0;
    }

    void failedMoveChangesNothing()
    {
        QFETCH(Section, section);
        QFETCH(QString, table);
        QFETCH(QList<int>, dragged);
        QFETCH(int, target);
        DiaryFixture f;
        QVERIFY(fillDiary(f));
        MXVDocument* doc = f.document();
        doc->createModels();
        MXVSqlTableModel* model = doc->modelEntrySection(section, 1);
        const QList<int> idsBefore = modelIds(model);
        // The third row's update is refused, after two others were written.
        QSqlQuery q(f.db());
        // RAISE(ABORT) undoes only the refused statement in SQLite. Taking back the position
        // updates already written is left to the model and the document's transaction, which is
        // what this test checks.
        QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON %1 WHEN OLD.id = %2 "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                           .arg(table)
                           .arg(idsBefore.at(2))));
        // The snapshot is taken after the trigger exists, so the trigger appears in both dumps.
        const QString before = f.dump();

        // Photo drags must name caption column 5; the other sections use column 1.
        auto mime = drag(model, dragged, table == "entry_photo" ? 5 : 1);
        QVERIFY(!model->dropMimeData(mime.get(), Qt::MoveAction, -1, -1, model->index(target, 1)));

        QCOMPARE(f.dump(), before);
        QCOMPARE(modelIds(model), idsBefore);
        QVERIFY(!model->isDirty());
        QCOMPARE(doc->transactionDepth(), 0);

        // Once the diary takes the write again, the same drag works.
        QVERIFY(q.exec("DROP TRIGGER refuse"));
        mime = drag(model, dragged, table == "entry_photo" ? 5 : 1);
        QVERIFY(model->dropMimeData(mime.get(), Qt::MoveAction, -1, -1, model->index(target, 1)));
        QCOMPARE(model->dataByRow(target, "id", Qt::EditRole).toInt(), idsBefore.at(dragged.first()));
    }

    void copyRow()
    {
        DiaryFixture f;
        QVERIFY(fillDiary(f));
        MXVDocument* doc = f.document();
        doc->createModels();
        MXVSqlTableModel* model = doc->modelEntryAttendee(1);
        QSignalSpy focus(model, QOverload<QModelIndex>::of(&MXVSqlTableModel::setItemFocus));
        auto mime = drag(model, {0});
        // Row 0 (id 11, company 100, comment a) is copied onto row 3 (id 14, pos 7).
        QVERIFY(model->dropMimeData(mime.get(), Qt::CopyAction, -1, -1, model->index(3, 2)));
        // The target keeps its own id, pos and report but takes the source's company and comment,
        // so a copy overwrites the target's content rather than inserting a row.
        QCOMPARE(f.value("SELECT company_id || '|' || comment || '|' || pos || '|' || entry_id FROM "
                         "entry_attendee WHERE id = 14")
                     .toString(),
                 QString("100|a|7|1"));
        QCOMPARE(f.count("entry_attendee", "comment = 'a'"), 3); // source, target, report 2
        QCOMPARE(focus.count(), 1);
        QCOMPARE(focus.at(0).at(0).value<QModelIndex>().row(), 3);
    }

    void copyKeepsCounts()
    {
        DiaryFixture f;
        QVERIFY(fillDiary(f));
        MXVDocument* doc = f.document();
        doc->createModels();
        MXVSqlTableModel* workforce = doc->modelEntryWorkforce(1);
        auto mime = drag(workforce, {0});
        // Row 0 (comment a, 1 person, "Typ a", 8 hours) is copied onto row 1 (id 32: 2 persons,
        // "Typ b", 9 hours). Only the comment is taken over, and the target's count, type and
        // hours stay.
        QVERIFY(workforce->dropMimeData(mime.get(), Qt::CopyAction, -1, -1, workforce->index(1, 1)));
        QCOMPARE(f.value("SELECT comment || '|' || person_count || '|' || person_type || '|' || man_hours "
                         "FROM entry_workforce WHERE id = 32")
                     .toString(),
                 QString("a|2|Typ b|9.0"));
    }

    void copyTimeRecordingStaysPending()
    {
        DiaryFixture f;
        QVERIFY(fillDiary(f));
        MXVDocument* doc = f.document();
        doc->createModels();
        MXVSqlTableModel* times = doc->modelEntryTimeRecording(1);
        QSignalSpy hours(times, &MXVSqlTableModel::calculateHours4TimeRecording);
        const QString before = f.dump();
        auto mime = drag(times, {0});
        // Row 0 (id 41) is copied onto row 4 (id 45, linked to workforce 35).
        QVERIFY(times->dropMimeData(mime.get(), Qt::CopyAction, -1, -1, times->index(4, 1)));
        // The file is unchanged right after the drop: the time-recording copy waits in the model
        // as a pending edit.
        QCOMPARE(f.dump(), before);
        // Row 4 shows the source's person count 1 and breaks 30 but keeps its own workforce link
        // 35.
        QCOMPARE(times->dataByRow(4, "person_count", Qt::EditRole).toInt(), 1);
        QCOMPARE(times->dataByRow(4, "breaks", Qt::EditRole).toInt(), 30);
        QCOMPARE(times->dataByRow(4, "workforce_id", Qt::EditRole).toInt(), 35);
        // The copy asks exactly once for the hours to be recomputed.
        QCOMPARE(hours.count(), 1);
        // Only an explicit submit brings the copied person type "a" into the file.
        QVERIFY(times->submitAllAndFetch());
        QCOMPARE(f.value("SELECT person_type FROM entry_time_recording WHERE id = 45").toString(),
                 QString("a"));
    }

    void photoMove_data()
    {
        QTest::addColumn<QList<int>>("dragged");
        QTest::addColumn<int>("target");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("newFirst");
        // Worked example for "block up": rows 2 to 4 (ids 53 to 55), given in any order, go to row
        // 0 and take positions 1 to 3, ids 51 and 52 follow at 4 and 5, and the block starts at
        // row 0. newFirst is always the row where the moved block starts afterwards.
        QTest::newRow("block up") << QList<int>{3, 2, 4} << 0
                                  << QStringList{"53:1", "54:2", "55:3", "51:4", "52:5"} << 0;
        QTest::newRow("block down") << QList<int>{0, 1} << 4
                                    << QStringList{"53:1", "54:2", "55:3", "51:4", "52:5"} << 3;
        // Row 1 (id 52) dropped on row 3: ids 53 and 54 move up one place, and 52 lands at pos 4,
        // row 3.
        QTest::newRow("one photo down")
            << QList<int>{1} << 3 << QStringList{"51:1", "53:2", "54:3", "52:4", "55:5"} << 3;
        // A block dropped onto one of its own rows is accepted and leaves the order unchanged,
        // unlike an attendee row dropped onto itself. Focus still goes to the block's first row,
        // 1.
        QTest::newRow("onto its first row")
            << QList<int>{1, 2} << 1 << QStringList{"51:1", "52:2", "53:3", "54:4", "55:5"} << 1;
        QTest::newRow("onto its last row")
            << QList<int>{1, 2} << 2 << QStringList{"51:1", "52:2", "53:3", "54:4", "55:5"} << 1;
    }

    void photoMove()
    {
        QFETCH(QList<int>, dragged);
        QFETCH(int, target);
        QFETCH(QStringList, expected);
        QFETCH(int, newFirst);
        DiaryFixture f;
        QVERIFY(fillDiary(f));
        MXVDocument* doc = f.document();
        doc->createModels();
        MXVSqlTableModel* photos = doc->modelEntryPhoto1(1);
        // The (row, column) overload of setItemFocus is the one a photo move emits.
        QSignalSpy focus(photos, QOverload<int, int>::of(&MXVSqlTableModel::setItemFocus));
        // reselectRows reports the first row of the moved block and its number of photos.
        QSignalSpy reselect(photos, &MXVSqlTableModel::reselectRows);
        auto mime = drag(photos, dragged, 5);
        QVERIFY(photos->dropMimeData(mime.get(), Qt::MoveAction, -1, -1, photos->index(target, 5)));
        QCOMPARE(order(f, "entry_photo", "entry_id = 1"), expected);
        QCOMPARE(focus.count(), 1);
        // Focus goes to the block's first row in caption column 5, and reselection covers as many
        // rows as were dragged.
        QCOMPARE(focus.at(0), (QList<QVariant>{newFirst, 5}));
        QCOMPARE(reselect.count(), 1);
        QCOMPARE(reselect.at(0), (QList<QVariant>{newFirst, dragged.size()}));
    }

    void photoMoveNeedsAClosedBlock()
    {
        DiaryFixture f;
        QVERIFY(fillDiary(f));
        MXVDocument* doc = f.document();
        doc->createModels();
        MXVSqlTableModel* photos = doc->modelEntryPhoto1(1);
        const QString before = f.dump();
        MessageBoxRecorder boxes;
        // Rows 1 and 3 leave row 2 out, so they form no closed block. The drop is refused with
        // exactly one error box, whose title and text are checked.
        auto mime = drag(photos, {1, 3}, 5);
        QVERIFY(!photos->dropMimeData(mime.get(), Qt::MoveAction, -1, -1, photos->index(0, 5)));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QString("Drag&Drop-Fehler"));
        QCOMPARE(boxes.last().text,
                 QString("Sie können nur einzelne Bilder oder geschlossene Bereiche verschieben!"));
        QCOMPARE(f.dump(), before);

        // A drag without any caption cell names no photo.
        boxes.clear();
        // Indexes in column 0 carry no photo, so the payload names none and the drop fails
        // quietly, without a box.
        mime = drag(photos, {1, 2}, 0);
        QVERIFY(!photos->dropMimeData(mime.get(), Qt::MoveAction, -1, -1, photos->index(0, 5)));
        QVERIFY(boxes.isEmpty());
        QCOMPARE(f.dump(), before);
    }
};

RVZ_TEST_MAIN(TestTableDragDrop)
#include "tst_tabledragdrop.moc"
