#include "DiaryFixture.h"
#include "FakeMainWindow.h"
#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"
#include "entry/CBtCompanyComboBox.h"
#include "entry/MXVDateEdit.h"
#include "entry/MXVFileLineEdit.h"
#include "entry/MXVItemDelegate.h"
#include "entry/MXVSpellCheckerCompleterTextEdit.h"
#include "entry/MXVTextEditComboBox.h"
#include "entry/MXVTimeEdit.h"

#include <QApplication>
#include <QDoubleValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableView>
#include <QTextEdit>

#include <climits>
#include <memory>

namespace {

// The id fills one digit of the number and of the day, e.g. 1 gives "001" and "2026-03-01", so
// only ids 1 to 9 give a valid date.
QVariantMap report(int id, int locked = 0)
{
    return {{"id", id},
            {"number", QStringLiteral("00%1").arg(id)},
            {"locked", locked},
            {"inspection_date", QStringLiteral("2026-03-0%1").arg(id)},
            {"progress", "<p/>"},
            {"tests", "<p/>"},
            {"interventions", "<p/>"},
            {"special_incidents", "<p/>"},
            {"notice", "<p/>"}};
}

// What a painting left: its texts, their colours and the colours of filled areas.
struct Painted
{
    QString text;
    QList<QColor> textColors;
    QList<QColor> fills;
};

// Records the texts and colours a painting leaves, so that a test reads what a cell shows.
class RecordingEngine : public QPaintEngine
{
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // Only pen and brush are tracked; the pen current at each text item gives its colour, the
    // brush current at each rectangle gives its fill.
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & DirtyPen)
            pen = state.pen();
        if (state.state() & DirtyBrush)
            brush = state.brush();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override
    {
        painted.text += item.text();
        painted.textColors << pen.color();
    }
    // Adds one fill per rectangle unless the brush is NoBrush; where the rectangles lie is not
    // recorded.
    void drawRects(const QRectF* rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            if (brush.style() != Qt::NoBrush)
                painted.fills << brush.color();
        Q_UNUSED(rects)
    }
    // The integer overload records the same way, since QPainter may use either one.
    void drawRects(const QRect* rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            if (brush.style() != Qt::NoBrush)
                painted.fills << brush.color();
        Q_UNUSED(rects)
    }
    // Polygons and pixmaps leave no record; only text and rectangle fills matter to the tests.
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    Type type() const override { return QPaintEngine::User; }

    QPen pen;
    QBrush brush;
    Painted painted;
};

// A 400 × 60 pixel device; with widths of 106 mm and 16 mm that is about 96 dots per inch, the
// same as the default for every other metric. The engine is mutable so the const paintEngine can
// hand it out.
class RecordingDevice : public QPaintDevice
{
public:
    QPaintEngine* paintEngine() const override { return &engine; }
    mutable RecordingEngine engine;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return 400;
        case PdmHeight:
            return 60;
        case PdmWidthMM:
            return 106;
        case PdmHeightMM:
            return 16;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 96;
        }
    }
};

// Four distinct colours, so a test can tell which palette role a painting used: Text for values,
// Light for the "hh:mm" placeholder, Midlight for locked cells and Base for empty ones.
const QColor kText(10, 10, 10);
const QColor kLight(250, 250, 100);
const QColor kMidlight(200, 0, 200);
const QColor kBase(0, 200, 200);

// A view over one section model with the program's delegate.
struct Table
{
    // The delegate comes from the model, which uses the factory installed in initTestCase;
    // qobject_cast yields null for any other type, which editorsByKind checks.
    explicit Table(MXVSqlTableModel* m) : model(m)
    {
        view.setModel(model);
        delegate = qobject_cast<MXVItemDelegate*>(model->createItemDelegate(&view, 2));
        view.setItemDelegate(delegate);
        view.resize(600, 300);
    }
    QModelIndex index(int row, const char* field) const { return model->indexByField(row, field); }
    // Every editor is kept in editors, even a null one, and returned. editors is declared after
    // view, so the editors are deleted before the view and its viewport.
    QWidget* editor(const QModelIndex& index)
    {
        QStyleOptionViewItem option;
        option.rect = view.visualRect(index);
        editors.emplace_back(delegate->createEditor(view.viewport(), option, index));
        if (editors.back())
            delegate->setEditorData(editors.back().get(), index);
        return editors.back().get();
    }
    // Calls setModelData directly, without any edit session in the view.
    void commit(QWidget* editor, const QModelIndex& index) { delegate->setModelData(editor, model, index); }
    // What the cell shows when painted.
    Painted paint(const QModelIndex& index, QStyle::State extra = QStyle::State_None)
    {
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 200, 30);
        QPalette palette;
        palette.setColor(QPalette::Text, kText);
        palette.setColor(QPalette::Light, kLight);
        palette.setColor(QPalette::Midlight, kMidlight);
        palette.setColor(QPalette::Base, kBase);
        option.palette = palette;
        option.state = QStyle::State_Enabled | QStyle::State_Active | extra;
        option.locale = QLocale();
        RecordingDevice device;
        {
            QPainter painter(&device);
            delegate->paint(&painter, option, index);
        }
        return device.engine.painted;
    }

    MXVSqlTableModel* model;
    QTableView view;
    MXVItemDelegate* delegate = nullptr;
    std::vector<std::unique_ptr<QWidget>> editors;
};

} // namespace

// m_diary and m_diaryFor decide between init and cleanup when a diary is shared and when a new one
// is built.
class TestItemDelegate : public QObject
{
    Q_OBJECT

    std::unique_ptr<DiaryFixture> m_diary;
    // Empty for a test without data rows, or after a row that writes to the diary; cleanup then
    // drops the diary.
    QByteArray m_diaryFor; // the data-driven test whose rows share the diary

    MXVDocument* doc() const { return m_diary->document(); }

private slots:
    // From here on every section model's createItemDelegate builds an MXVItemDelegate for the
    // given page index.
    void initTestCase()
    {
        MXVSqlTableModel::setDelegateFactory(
            [](int pageIndex, QObject* parent) { return new MXVItemDelegate(pageIndex, parent); });
    }

    void init()
    {
        // German formatting is what most expectations assume, e.g. "1,50" hours;
        // paintsDatesAndTimes changes the default, and cleanup sets it back.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // The rows of a data-driven test only read the diary; they share one.
        const QByteArray function = QTest::currentTestFunction();
        // Reuses the diary when one exists, the test runs data rows and the previous row belonged
        // to the same function. So the rows of editorsByKind share one diary, while
        // typedTextCellLeftByKeyOrClick clears m_diaryFor and each of its rows gets a new one.
        if (m_diary && QTest::currentDataTag() && m_diaryFor == function)
            return;
        m_diaryFor = QTest::currentDataTag() ? function : QByteArray();
        // Without this reset the new fixture would be built before the old one is destroyed.
        m_diary.reset(); // one diary connection at a time
        m_diary = std::make_unique<DiaryFixture>();
        DiaryFixture& f = *m_diary;
        QVERIFY(f.insert("entry", report(1)));
        QVERIFY(f.insert("entry", report(2, 1)));
        // Company 11 is a person in category 1; 21 and 22 are firms in category 2, which the
        // company pickers choose between.
        QVERIFY(f.insert("company", {{"id", 11}, {"category", 1}, {"lastname", "Albers"}, {"pos", 1}}));
        QVERIFY(f.insert("company", {{"id", 21}, {"category", 2}, {"company", "Beton AG"}, {"pos", 2}}));
        QVERIFY(f.insert("company", {{"id", 22}, {"category", 2}, {"company", "Dach KG"}, {"pos", 3}}));
        QVERIFY(f.insert("entry_attendee", {{"id", 1}, {"entry_id", 1}, {"pos", 1}, {"company_id", 11}}));
        // The id counter of entry_progress starts at 2, so a deficiency created in a test gets an
        // id above the two rows inserted here.
        QVERIFY(f.insert("id_generator", {{"id_table", "entry_progress"}, {"id_counter", 2}}));
        // 07:00 to 08:45 less a 15 minute break is 90 minutes, matching the stored 1.5 hours.
        QVERIFY(f.insert("entry_time_recording", {{"id", 1},
                                                  {"entry_id", 1},
                                                  {"workforce_id", 1},
                                                  {"person_count", 2},
                                                  {"person_type", "Maurer"},
                                                  {"time_from", "07:00:00"},
                                                  {"time_to", "08:45:00"},
                                                  {"breaks", 15},
                                                  {"hours", 1.5},
                                                  {"pos", 1}}));
        // 07:00 to 08:00 matches the 60 minutes of operating time, shown as "1:00".
        QVERIFY(f.insert("entry_equipment", {{"id", 1},
                                             {"entry_id", 1},
                                             {"pos", 1},
                                             {"entry_time", "07:00:00"},
                                             {"exit_time", "08:00:00"},
                                             {"operating_time", 60},
                                             {"downtime", 0}}));
        QVERIFY(f.insert("entry_constructionmaterial",
                         {{"id", 1}, {"entry_id", 1}, {"pos", 1}, {"quantity", 2.25}}));
        // Deficiency 1 has one photo, the photo row below with relation_id 1; deficiency 2 has
        // none and no date.
        QVERIFY(f.insert("entry_progress", {{"id", 1},
                                            {"entry_id", 1},
                                            {"type", 4},
                                            {"description", "Riss"},
                                            {"company_id", 21},
                                            {"date", "2025-03-03"},
                                            {"pos", 1},
                                            {"image_cnt", 1}}));
        QVERIFY(f.insert("entry_progress", {{"id", 2},
                                            {"entry_id", 1},
                                            {"type", 4},
                                            {"description", "Fleck"},
                                            {"company_id", 21},
                                            {"pos", 2},
                                            {"image_cnt", 0}}));
        QVERIFY(f.insert("entry_photo", {{"id", 1},
                                         {"entry_id", 1},
                                         {"pos", 1},
                                         {"type", 2},
                                         {"company_id", 21},
                                         {"relation_id", 1},
                                         {"date", "2025-03-03"}}));
        QVERIFY(f.insert("entry_scheduleddelivery",
                         {{"id", 1}, {"entry_id", 1}, {"pos", 1}, {"deliverydate", "2025-03-03"}}));
        QVERIFY(f.insert("entry_telephone_notice",
                         {{"id", 1}, {"entry_id", 1}, {"type", 1}, {"pos", 1}, {"time", "14:30:00"}}));
        QVERIFY(f.insert("entry_telephone_notice",
                         {{"id", 2}, {"entry_id", 1}, {"type", 1}, {"pos", 2}, {"time", "00:00:10"}}));
        // The models are created only after all rows are in, so they load them.
        doc()->createModels();
    }

    void cleanup()
    {
        // A diary shared by data rows survives until a test with different needs builds a new one.
        if (m_diaryFor.isEmpty())
            m_diary.reset();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    // Each row names a section, a field, the kind the delegate reports for its column and the
    // exact class name of the editor it must open.
    void editorsByKind_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("editorClass");
        QTest::newRow("1 attendee's company")
            << int(MXVDocument::SectionAttendee) << "company_id" << 1 << "CBtCompanyComboBox";
        QTest::newRow("13 delivery date")
            << int(MXVDocument::SectionScheduledDelivery) << "deliverydate" << 13 << "MXVDateEdit";
        QTest::newRow("14 call time")
            << int(MXVDocument::SectionTelephoneNotice) << "time" << 14 << "MXVTimeEdit";
        QTest::newRow("43 hours") << int(MXVDocument::SectionTimeRecording) << "hours" << 43 << "QLineEdit";
        QTest::newRow("54 deficiency") << int(MXVDocument::SectionDeficiency) << "description" << 54
                                       << "MXVSpellCheckerCompleterTextEdit";
        QTest::newRow("35 progress date")
            << int(MXVDocument::SectionDeficiency) << "date" << 35 << "MXVDateEdit";
        QTest::newRow("42 breaks") << int(MXVDocument::SectionTimeRecording) << "breaks" << 42 << "QSpinBox";
        QTest::newRow("5 person type")
            << int(MXVDocument::SectionTimeRecording) << "person_type" << 5 << "MXVCompleterLineEdit";
        QTest::newRow("49 operating time")
            << int(MXVDocument::SectionEquipment) << "operating_time" << 49 << "QLineEdit";
    }
    // The class name is compared as text, so a subclass such as MXVCompleterLineEdit does not pass
    // as a plain QLineEdit.
    void editorsByKind()
    {
        QFETCH(int, section);
        QFETCH(QString, field);
        QFETCH(int, kind);
        QFETCH(QString, editorClass);
        Table t(doc()->modelEntrySection(MXVDocument::EntrySection(section), 1));
        QVERIFY(t.delegate);
        QCOMPARE(t.view.itemDelegate(), t.delegate);
        const QModelIndex index = t.index(0, field.toLatin1().constData());
        QCOMPARE(t.delegate->columnKind(index.column()), kind);
        QWidget* editor = t.editor(index);
        QVERIFY(editor);
        QCOMPARE(QString::fromLatin1(editor->metaObject()->className()), editorClass);

        // A table set read-only opens none of them.
        t.delegate->setEditingAllowed(false);
        QStyleOptionViewItem option;
        QVERIFY(!t.delegate->createEditor(t.view.viewport(), option, index));
    }

    // The company box starts with "Neu..." and selects company 11; hours 1.5 show as "1,50", right
    // aligned with a double validator; operating time 60 shows as "1:00", while a downtime of 0
    // gives an empty editor.
    void editorsHoldTheirValues()
    {
        Table attendees(doc()->modelEntryAttendee(1));
        auto* box = qobject_cast<CBtCompanyComboBox*>(attendees.editor(attendees.index(0, "company_id")));
        QVERIFY(box);
        QCOMPARE(box->itemText(0), QStringLiteral("Neu..."));
        QCOMPARE(box->currentData().toInt(), 11);

        Table hours(doc()->modelEntryTimeRecording(1));
        auto* line = qobject_cast<QLineEdit*>(hours.editor(hours.index(0, "hours")));
        QCOMPARE(line->text(), QStringLiteral("1,50"));
        QVERIFY(qobject_cast<const QDoubleValidator*>(line->validator()));
        QCOMPARE(line->alignment() & Qt::AlignRight, Qt::AlignRight);

        Table equipment(doc()->modelEntryEquipment(1));
        QCOMPARE(qobject_cast<QLineEdit*>(equipment.editor(equipment.index(0, "operating_time")))->text(),
                 QStringLiteral("1:00"));
        QCOMPARE(qobject_cast<QLineEdit*>(equipment.editor(equipment.index(0, "downtime")))->text(),
                 QString());
    }

    // The validator takes "1:05" and only waits on "1:5"; 1:05 stores 65 minutes and empties entry
    // and exit time. "12" brings up a warning and keeps 65; an empty text stores NULL, and the
    // submit writes NULL to the database.
    void operatingTimeCell()
    {
        MessageBoxRecorder boxes;
        Table t(doc()->modelEntryEquipment(1));
        const QModelIndex cell = t.index(0, "operating_time");
        auto* line = qobject_cast<QLineEdit*>(t.editor(cell));
        QVERIFY(line);
        QString typed = QStringLiteral("1:5");
        int pos = typed.size();
        QCOMPARE(line->validator()->validate(typed, pos), QValidator::Intermediate);
        typed = QStringLiteral("1:05");
        QCOMPARE(line->validator()->validate(typed, pos), QValidator::Acceptable);

        line->setText(QStringLiteral("1:05"));
        t.commit(line, cell);
        QCOMPARE(t.model->dataByRow(0, "operating_time", Qt::EditRole).toInt(), 65);
        QVERIFY(t.model->dataByRow(0, "entry_time", Qt::EditRole).isNull());
        QVERIFY(t.model->dataByRow(0, "exit_time", Qt::EditRole).isNull());

        line->setText(QStringLiteral("12"));
        t.commit(line, cell);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.requests().first().title, QStringLiteral("Warnung"));
        QCOMPARE(t.model->dataByRow(0, "operating_time", Qt::EditRole).toInt(), 65);

        line->clear();
        t.commit(line, cell);
        QVERIFY(t.model->dataByRow(0, "operating_time", Qt::EditRole).isNull());
        QVERIFY(t.model->submitAllAndFetch());
        QVERIFY(m_diary->value("SELECT operating_time FROM entry_equipment").isNull());
    }

    // 22:00 to 06:00 crosses midnight and gives 8 hours, 480 minutes. Clearing the entry time also
    // empties exit time and operating time.
    void equipmentTimesThroughTheCells()
    {
        Table t(doc()->modelEntryEquipment(1));
        auto* entry = qobject_cast<MXVTimeEdit*>(t.editor(t.index(0, "entry_time")));
        entry->setTime(QTime(22, 0));
        t.commit(entry, t.index(0, "entry_time"));
        auto* exit = qobject_cast<MXVTimeEdit*>(t.editor(t.index(0, "exit_time")));
        exit->setTime(QTime(6, 0));
        t.commit(exit, t.index(0, "exit_time"));
        QCOMPARE(t.model->dataByRow(0, "operating_time", Qt::EditRole).toInt(), 480);

        entry->clear();
        t.commit(entry, t.index(0, "entry_time"));
        QVERIFY(t.model->dataByRow(0, "exit_time", Qt::EditRole).isNull());
        QVERIFY(t.model->dataByRow(0, "operating_time", Qt::EditRole).isNull());
    }

    // 2.25 shows as "2,25"; "1,5" stores 1.5, and displayText gives "1,50" although the C locale
    // is passed. "abc" is refused with a message and keeps 1.5, and an empty text stores NULL.
    void quantityCell()
    {
        MessageBoxRecorder boxes;
        Table t(doc()->modelEntryConstructionmaterial(1));
        const QModelIndex cell = t.index(0, "quantity");
        auto* line = qobject_cast<QLineEdit*>(t.editor(cell));
        QCOMPARE(line->text(), QStringLiteral("2,25"));
        line->setText(QStringLiteral("1,5"));
        t.commit(line, cell);
        QCOMPARE(t.model->dataByRow(0, "quantity", Qt::EditRole).toDouble(), 1.5);
        QCOMPARE(t.delegate->displayText(1.5, QLocale::c()), QStringLiteral("1,50"));

        line->setText(QStringLiteral("abc"));
        t.commit(line, cell);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.requests().first().text, QStringLiteral("Sie haben eine ungültigen Wert eingegeben."));
        QCOMPARE(t.model->dataByRow(0, "quantity", Qt::EditRole).toDouble(), 1.5);

        line->clear();
        t.commit(line, cell);
        QVERIFY(t.model->dataByRow(0, "quantity", Qt::EditRole).isNull());
    }

    // Committing the unchanged "1,50" emits no hoursChangedByUser and leaves times and breaks
    // alone; a changed value emits it once.
    void hoursCellUntouchedChangesNothing()
    {
        Table t(doc()->modelEntryTimeRecording(1));
        QSignalSpy hours(t.model, &MXVSqlTableModel::hoursChangedByUser);
        const QModelIndex cell = t.index(0, "hours");
        auto* line = qobject_cast<QLineEdit*>(t.editor(cell));
        QCOMPARE(line->text(), QStringLiteral("1,50"));
        t.commit(line, cell);
        QCOMPARE(hours.count(), 0);
        QCOMPARE(t.model->dataByRow(0, "hours", Qt::EditRole).toDouble(), 1.5);
        QCOMPARE(t.model->dataByRow(0, "time_from", Qt::EditRole).toTime(), QTime(7, 0));
        QCOMPARE(t.model->dataByRow(0, "time_to", Qt::EditRole).toTime(), QTime(8, 45));
        QCOMPARE(t.model->dataByRow(0, "breaks", Qt::EditRole).toInt(), 15);

        line->setText(QStringLiteral("2,00"));
        t.commit(line, cell);
        QCOMPARE(hours.count(), 1);
        QCOMPARE(t.model->dataByRow(0, "hours", Qt::EditRole).toDouble(), 2.0);
    }

    // The breaks box steps by 5; 0 is stored as NULL. The signal's second argument is false for
    // the breaks change and true for the end time change. Committing an empty time again emits
    // nothing.
    void timeRecordingCellsReport()
    {
        Table t(doc()->modelEntryTimeRecording(1));
        QSignalSpy times(t.model, &MXVSqlTableModel::timeRecordingTimeChangedByUser);
        const QModelIndex breaks = t.index(0, "breaks");
        auto* spin = qobject_cast<QSpinBox*>(t.editor(breaks));
        QCOMPARE(spin->value(), 15);
        QCOMPARE(spin->singleStep(), 5);
        spin->setValue(0);
        t.commit(spin, breaks);
        QVERIFY(t.model->dataByRow(0, "breaks", Qt::EditRole).isNull());
        QCOMPARE(times.count(), 1);
        QCOMPARE(times.last().at(1).toBool(), false);

        const QModelIndex to = t.index(0, "time_to");
        auto* edit = qobject_cast<MXVTimeEdit*>(t.editor(to));
        edit->clear();
        t.commit(edit, to);
        QVERIFY(t.model->dataByRow(0, "time_to", Qt::EditRole).isNull());
        QCOMPARE(times.count(), 2);
        QCOMPARE(times.last().at(1).toBool(), true);
        t.commit(edit, to); // empty stays empty: nothing to report
        QCOMPARE(times.count(), 2);
    }

    // Runs of blanks shrink to one, e.g. "Anruf   vom  Bauherrn" gives "Anruf vom Bauherrn"; an
    // empty editor stores a single space.
    void textCellsCollapseBlanks()
    {
        Table t(doc()->modelEntryTelephoneNotice(1));
        const QModelIndex cell = t.index(0, "description");
        auto* edit = qobject_cast<QTextEdit*>(t.editor(cell));
        QVERIFY(edit);
        edit->setPlainText(QStringLiteral("Anruf   vom  Bauherrn"));
        t.commit(edit, cell);
        QCOMPARE(cell.data(Qt::EditRole).toString(), QStringLiteral("Anruf vom Bauherrn"));
        edit->clear();
        t.commit(edit, cell);
        QCOMPARE(cell.data(Qt::EditRole).toString(), QStringLiteral(" "));

        // Return makes a new line instead of closing the cell.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // The filter returns false, so Return reaches the text editor.
        QVERIFY(!t.delegate->eventFilter(edit, &enter));
    }

    // Tab and Shift+Tab in a multi-line text cell end the edit and go to the
    // next or previous cell, as in every other cell; no tab is stored.
    void tabLeavesATextCell_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("back");
        QTest::newRow("comment, Tab") << int(MXVDocument::SectionAttendee) << "comment" << false;
        QTest::newRow("comment, Shift+Tab") << int(MXVDocument::SectionAttendee) << "comment" << true;
        QTest::newRow("telephone notice, Tab")
            << int(MXVDocument::SectionTelephoneNotice) << "description" << false;
        QTest::newRow("room, Shift+Tab") << int(MXVDocument::SectionDeficiency) << "roomname" << true;
    }

    // The open editor is found as the QTextEdit child of the viewport. The text must be stored
    // unchanged and the current cell must have moved, to the left for Shift+Tab and to the right
    // for Tab.
    void tabLeavesATextCell()
    {
        QFETCH(int, section);
        QFETCH(QString, field);
        QFETCH(bool, back);
        Table t(doc()->modelEntrySection(MXVDocument::EntrySection(section), 1));
        t.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&t.view));
        const QModelIndex cell = t.model->indexByField(0, field.toLatin1().constData());
        QVERIFY(cell.isValid());
        t.view.setCurrentIndex(cell);
        t.view.edit(cell);
        auto* edit = t.view.viewport()->findChild<QTextEdit*>();
        QVERIFY(edit);
        edit->setFocus();
        edit->setPlainText(QStringLiteral("Rohbau"));
        if (back)
            QTest::keyClick(edit, Qt::Key_Backtab, Qt::ShiftModifier);
        else
            QTest::keyClick(edit, Qt::Key_Tab);
        QCOMPARE(cell.data(Qt::EditRole).toString(), QStringLiteral("Rohbau"));
        QVERIFY(t.view.currentIndex() != cell);
        QCOMPARE(t.view.currentIndex().column() < cell.column(), back);
    }

    // A text cell stores what was typed, however it is left, and Tab or
    // Shift+Tab with no cell to go to ends the edit instead of reopening it.
    void typedTextCellLeftByKeyOrClick_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("onlyColumn"); // else the last of the visible ones
        QTest::addColumn<QString>("leave");   // "tab", "backtab" or "click"
        QTest::addColumn<bool>("editingAfter");
        QTest::addColumn<int>("currentRowAfter");
        QTest::newRow("Tab in the last cell") << 1 << false << "tab" << false << 1;
        QTest::newRow("Tab in the last cell of one column") << 1 << true << "tab" << false << 1;
        QTest::newRow("Shift+Tab in the first cell of one column") << 0 << true << "backtab" << false << 0;
        QTest::newRow("Tab to the next row") << 0 << true << "tab" << true << 1;
        QTest::newRow("click on another cell") << 1 << false << "click" << true << 0;
    }

    // Columns after the description, or every column but it, are hidden, so the description is the
    // last or the only cell of its row. With AllEditTriggers, making a cell current opens its
    // editor, which QTRY_VERIFY waits for. Tab from row 0 of one column moves to row 1 and opens
    // its editor; a click on row 0 moves there and edits it.
    void typedTextCellLeftByKeyOrClick()
    {
        QFETCH(int, row);
        QFETCH(bool, onlyColumn);
        QFETCH(QString, leave);
        QFETCH(bool, editingAfter);
        QFETCH(int, currentRowAfter);
        m_diaryFor.clear(); // each row writes: the next one gets a fresh diary
        Table t(doc()->modelEntryTelephoneNotice(1));
        t.view.setEditTriggers(QAbstractItemView::AllEditTriggers);
        // The description is the section's last column.
        const QModelIndex cell = t.index(row, "description");
        // A column is hidden when it comes after the description or, with onlyColumn, whenever it
        // is not the description.
        for (int column = 0; column < t.model->columnCount(); ++column)
            t.view.setColumnHidden(column, column > cell.column() || (onlyColumn && column != cell.column()));
        t.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&t.view));
        t.view.setCurrentIndex(cell);
        // The open cell editor; a closed one is hidden until it is deleted.
        const auto openEditor = [&t]() -> QTextEdit* {
            for (QTextEdit* e : t.view.viewport()->findChildren<QTextEdit*>())
                if (e->isVisible())
                    return e;
            return nullptr;
        };
        QTRY_VERIFY(openEditor());
        QTextEdit* edit = openEditor();
        QCOMPARE(edit->toPlainText(), QString());

        const QString typed = QStringLiteral("Begehung 9 Uhr");
        QTest::keyClicks(edit, typed);
        if (leave == QLatin1String("tab"))
            QTest::keyClick(edit, Qt::Key_Tab);
        else if (leave == QLatin1String("backtab"))
            QTest::keyClick(edit, Qt::Key_Backtab, Qt::ShiftModifier);
        else
            QTest::mouseClick(t.view.viewport(), Qt::LeftButton, Qt::NoModifier,
                              t.view.visualRect(t.index(currentRowAfter, "description")).center());
        QCOMPARE(t.view.currentIndex().row(), currentRowAfter);
        QCOMPARE(t.view.currentIndex().column(), cell.column());
        QCOMPARE(openEditor() != nullptr, editingAfter);

        QVERIFY(t.model->submitAll());
        QSqlQuery stored(m_diary->db());
        stored.prepare(QStringLiteral("SELECT hex(description) FROM entry_telephone_notice WHERE id = ?"));
        stored.addBindValue(t.index(row, "id").data(Qt::EditRole));
        QVERIFY(stored.exec() && stored.next());
        // Compared as upper case hex of the UTF-8 bytes, so any extra character, such as a stored
        // tab, shows up; "Begehung 9 Uhr" must give exactly its own bytes.
        QCOMPARE(stored.value(0).toString(), QString::fromLatin1(typed.toUtf8().toHex().toUpper()));
    }

    // The firm name column reports kind 56 and opens a line edit with a completer. Committing the
    // unchanged name leaves the company lists flag down; a new name raises it and is stored.
    void companyTextSetsTheListsFlag()
    {
        Table t(doc()->modelCompany2());
        const QModelIndex cell = t.index(t.model->rowById(21), "company");
        QCOMPARE(t.delegate->columnKind(cell.column()), 56);
        auto* line = qobject_cast<QLineEdit*>(t.editor(cell));
        QVERIFY(line);
        QVERIFY(line->completer());
        t.commit(line, cell);
        QVERIFY(!doc()->isCompanyListsEdited());
        line->setText(QStringLiteral("Beton GmbH"));
        t.commit(line, cell);
        QVERIFY(doc()->isCompanyListsEdited());
        QCOMPARE(cell.data(Qt::EditRole).toString(), QStringLiteral("Beton GmbH"));
    }

    // Photo 1 is linked to deficiency 1, so choosing firm 22 in the photo's company cell also sets
    // deficiency 1 to 22, and setting the deficiency to 21 carries over to the photo. The first
    // entry, "Neu...", writes nothing.
    void companyCellsCarryTheDeficiencyLink()
    {
        FakeMainWindow window;
        window.deficiencyPanelEntryId = 1;
        MXVSqlTableModel* deficiencies = doc()->modelEntryDfcy(1);
        Table photos(doc()->modelEntryPhoto2(1));
        const QModelIndex cell = photos.index(0, "company_id");
        QCOMPARE(photos.delegate->columnKind(cell.column()), 53);
        auto* box = qobject_cast<CBtCompanyComboBox*>(photos.editor(cell));
        box->setCurrentIndex(box->findData(22));
        photos.commit(box, cell);
        QCOMPARE(cell.data(Qt::EditRole).toInt(), 22);
        QCOMPARE(deficiencies->dataById(1, "company_id", Qt::EditRole).toInt(), 22);

        // "Neu..." writes nothing.
        box->setCurrentIndex(0);
        photos.commit(box, cell);
        QCOMPARE(cell.data(Qt::EditRole).toInt(), 22);

        // The deficiency's firm goes to its photos.
        Table table(deficiencies);
        const QModelIndex firm = table.index(deficiencies->rowById(1), "company_id");
        auto* dfcyBox = qobject_cast<CBtCompanyComboBox*>(table.editor(firm));
        dfcyBox->setCurrentIndex(dfcyBox->findData(21));
        table.commit(dfcyBox, firm);
        QCOMPARE(photos.model->dataById(1, "company_id", Qt::EditRole).toInt(), 21);

        // Leaving a company cell waits half a second before it commits.
        QFocusEvent out(QEvent::FocusOut);
        // FakeMainWindow records the pause instead of sleeping, so the half second shows up as 500
        // in sleeps.
        photos.delegate->eventFilter(box, &out);
        QCOMPARE(window.sleeps, QList<int>{500});
    }

    // Deficiency 2 ("Fleck") is given the text of deficiency 1 ("Riss"): a "Mängeltabelle" box
    // appears, openEditor is emitted once, and the text stays for now while the old one is kept in
    // g_deficiencyDescriptionBackup. In the reopened editor Escape restores "Fleck" and empties
    // the backup.
    void duplicateDeficiencyDescription()
    {
        MessageBoxRecorder boxes;
        Table t(doc()->modelEntryDfcy(1));
        const QModelIndex cell = t.index(t.model->rowById(2), "description");
        auto* edit = qobject_cast<MXVSpellCheckerCompleterTextEdit*>(t.editor(cell));
        QSignalSpy reopen(edit, &MXVSpellCheckerCompleterTextEdit::openEditor);
        edit->setPlainText(QStringLiteral("Riss"));
        t.commit(edit, cell);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.requests().first().title, QStringLiteral("Mängeltabelle"));
        QCOMPARE(reopen.count(), 1);
        QCOMPARE(cell.data(Qt::EditRole).toString(), QStringLiteral("Riss"));
        QCOMPARE(g_deficiencyDescriptionBackup, QStringLiteral("Fleck"));

        // In the reopened editor Tab is swallowed and Escape brings the old text back.
        auto* again = qobject_cast<MXVSpellCheckerCompleterTextEdit*>(t.editor(cell));
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QVERIFY(t.delegate->eventFilter(again, &tab));
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        t.delegate->eventFilter(again, &escape);
        QCOMPARE(cell.data(Qt::EditRole).toString(), QStringLiteral("Fleck"));
        QVERIFY(g_deficiencyDescriptionBackup.isEmpty());

        // A unique text passes without a word.
        again->setPlainText(QStringLiteral("Fleck an der Decke"));
        t.commit(again, cell);
        QCOMPARE(boxes.count(), 1);
    }

    // Emptying the description of deficiency 1 sets relation_id of its photo to -1 and its photo
    // count to 0.
    void erasedDeficiencyUnlinksItsPhotos()
    {
        Table t(doc()->modelEntryDfcy(1));
        const QModelIndex cell = t.index(t.model->rowById(1), "description");
        auto* edit = qobject_cast<QTextEdit*>(t.editor(cell));
        edit->clear();
        t.commit(edit, cell);
        QCOMPARE(doc()->modelEntryPhoto2(1)->dataById(1, "relation_id", Qt::EditRole).toInt(), -1);
        QCOMPARE(t.model->dataById(1, "image_cnt", Qt::EditRole).toInt(), 0);
    }

    // The document column reports kind 31. A typed name alone writes nothing; with the
    // DocumentAttached marker it reaches the database and the marker goes back to NoChange. With
    // editing turned off the document cell still opens its field, while the quantity cell opens
    // nothing.
    void documentCell()
    {
        Table t(doc()->modelEntryConstructionmaterial(1));
        const QModelIndex cell = t.index(0, "document");
        QCOMPARE(t.delegate->columnKind(cell.column()), 31);
        auto* field = qobject_cast<MXVFileLineEdit*>(t.editor(cell));
        QVERIFY(field);
        QVERIFY(field->addButton());

        // Without an attach or a removal nothing is written.
        field->setText(QStringLiteral("plan.pdf"));
        t.commit(field, cell);
        QVERIFY(cell.data(Qt::EditRole).toString().isEmpty());

        field->setChangeMarker(MXVFileLineEdit::DocumentAttached);
        t.commit(field, cell);
        QCOMPARE(field->changeMarker(), int(MXVFileLineEdit::NoChange));
        QCOMPARE(m_diary->value("SELECT document FROM entry_constructionmaterial").toString(),
                 QStringLiteral("plan.pdf"));

        // A locked report still opens its documents, in the read-only form.
        t.delegate->setEditingAllowed(false);
        QVERIFY(qobject_cast<MXVFileLineEdit*>(t.editor(cell)));
        QVERIFY(!t.delegate->createEditor(t.view.viewport(), QStyleOptionViewItem(), t.index(0, "quantity")));
    }

    // The picker lists the deficiency descriptions in row order and starts on deficiency 1 from
    // relation_id 1. Choosing "Fleck" moves the link to 2 and the photo count from 1 to 2. A typed
    // text with no choice creates a deficiency above id 2 that takes firm 21 from the photo; an
    // empty text sets -1 and the count of the new one back to 0.
    void photoDeficiencyPicker()
    {
        FakeMainWindow window;
        window.deficiencyPanelEntryId = 1;
        MXVSqlTableModel* deficiencies = doc()->modelEntryDfcy(1);
        Table photos(doc()->modelEntryPhoto2(1));
        const QModelIndex cell = photos.index(0, "relation_id");
        QCOMPARE(photos.delegate->columnKind(cell.column()), 52);
        auto* picker = qobject_cast<MXVTextEditComboBox*>(photos.editor(cell));
        QVERIFY(picker);
        QCOMPARE(picker->items(), QStringList({"Riss", "Fleck"}));
        QCOMPARE(picker->currentId(), 1);
        QCOMPARE(picker->text(), QStringLiteral("Riss"));
        auto count = [deficiencies](int id) {
            return deficiencies->dataById(id, "image_cnt", Qt::EditRole).toInt();
        };

        QVERIFY(picker->setCurrentText(QStringLiteral("Fleck")));
        photos.commit(picker, cell);
        QCOMPARE(cell.data(Qt::EditRole).toInt(), 2);
        QCOMPARE(count(1), 0);
        QCOMPARE(count(2), 1);

        // A description typed without choosing makes a new deficiency.
        picker->setCurrentId(-1);
        picker->textField()->setPlainText(QStringLiteral("Abplatzung"));
        photos.commit(picker, cell);
        const int created = cell.data(Qt::EditRole).toInt();
        QVERIFY(created > 2);
        QCOMPARE(count(2), 0);
        QCOMPARE(count(created), 1);
        QCOMPARE(deficiencies->dataById(created, "company_id", Qt::EditRole).toInt(), 21);

        // Emptying the text removes the link.
        picker = qobject_cast<MXVTextEditComboBox*>(photos.editor(cell));
        QCOMPARE(picker->currentId(), created);
        picker->textField()->clear();
        photos.commit(picker, cell);
        QCOMPARE(cell.data(Qt::EditRole).toInt(), -1);
        QCOMPARE(count(created), 0);
        QCOMPARE(picker->currentId(), -1);

        // The picker takes the cell's place, its list twice the size.
        QStyleOptionViewItem option;
        option.rect = QRect(10, 20, 150, 30);
        // For a 150 × 30 cell the text field is 150 wide and 100 high, and the list is twice that,
        // 300 × 200.
        photos.delegate->updateEditorGeometry(picker, option, cell);
        QCOMPARE(picker->textField()->size(), QSize(150, 100));
        QCOMPARE(picker->listView()->size(), QSize(300, 200));
    }

    // Each row gives the short date and time expected in that locale; the Chinese row takes its
    // time from QLocale itself, as the existing comment says.
    void paintsDatesAndTimes_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::newRow("de") << "de_DE"
                            << "03.03.2025"
                            << "14:30";
        QTest::newRow("fr") << "fr_FR"
                            << "03.03.2025"
                            << "14:30";
        QTest::newRow("uk") << "uk_UA"
                            << "03.03.2025"
                            << "14:30";
        QTest::newRow("es") << "es_ES"
                            << "03/03/2025"
                            << "14:30";
        // Chinese paints its own short time, with the half of the day in front.
        QTest::newRow("zh") << "zh_CN"
                            << "2025-03-03" << QLocale("zh_CN").toString(QTime(14, 30), QLocale::ShortFormat);
        QTest::newRow("en_US") << "en_US"
                               << "3/3/25"
                               << "2:30 PM";
    }
    // The default locale set here also decides how the delegate paints; cleanup sets it back to
    // German.
    void paintsDatesAndTimes()
    {
        QFETCH(QString, locale);
        QFETCH(QString, date);
        QFETCH(QString, time);
        QLocale::setDefault(QLocale(locale));
        Table deficiencies(doc()->modelEntryDfcy(1));
        QCOMPARE(deficiencies.paint(deficiencies.index(deficiencies.model->rowById(1), "date")).text, date);
        Table deliveries(doc()->modelEntryScheduleddelivery(1));
        QCOMPARE(deliveries.paint(deliveries.index(0, "deliverydate")).text, date);
        Table calls(doc()->modelEntryTelephoneNotice(1));
        const QString painted = calls.paint(calls.index(0, "time")).text;
        // A short time format may put a narrow no-break space (U+202F) before AM/PM; it is read as
        // a plain space so that "2:30 PM" compares equal.
        QCOMPARE(QString(painted).replace(QChar(0x202f), QLatin1Char(' ')), time);

        // Midnight and the "no time" marker paint an empty cell on the base colour.
        const Painted empty = calls.paint(calls.index(1, "time"));
        QVERIFY(empty.text.isEmpty());
        QVERIFY(empty.fills.contains(kBase));
    }

    // Minutes paint as hours and minutes, e.g. -65 as "-1:05" and 65 as "1:05" in the Text colour.
    // A downtime of 0 shows the "hh:mm" placeholder in Light; with editing turned off the same
    // cell shows no text and a Midlight fill.
    void paintsMinutes()
    {
        Table t(doc()->modelEntryEquipment(1));
        QVERIFY(t.model->setDataByRow(0, "operating_time", -65));
        QCOMPARE(t.paint(t.index(0, "operating_time")).text, QStringLiteral("-1:05"));
        QVERIFY(t.model->setDataByRow(0, "operating_time", 65));
        const Painted shown = t.paint(t.index(0, "operating_time"));
        QCOMPARE(shown.text, QStringLiteral("1:05"));
        QCOMPARE(shown.textColors.last(), kText);

        const Painted placeholder = t.paint(t.index(0, "downtime"));
        QCOMPARE(placeholder.text, QStringLiteral("hh:mm"));
        QCOMPARE(placeholder.textColors.last(), kLight);

        t.delegate->setEditingAllowed(false);
        const Painted locked = t.paint(t.index(0, "downtime"));
        QVERIFY(locked.text.isEmpty());
        QVERIFY(locked.fills.contains(kMidlight));
    }

    // Report 2 was inserted with locked set to 1, so its number cell gets a Midlight fill; open
    // report 1 does not.
    void lockedReportsOnMidlight()
    {
        MXVSqlTableModel* reports = doc()->modelEntryAll();
        Table t(reports);
        const int lockedRow = reports->rowById(2);
        const int openRow = reports->rowById(1);
        QVERIFY(t.paint(reports->indexByField(lockedRow, "number")).fills.contains(kMidlight));
        QVERIFY(!t.paint(reports->indexByField(openRow, "number")).fills.contains(kMidlight));
    }
};

RVZ_TEST_MAIN(TestItemDelegate)
#include "tst_itemdelegate.moc"
