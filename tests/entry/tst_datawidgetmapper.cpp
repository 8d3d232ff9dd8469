/*
 * Tests `MXVDataWidgetMapper`, which ties form widgets to columns of a diary's report model.
 * `MapperFixture` builds a fresh diary with two reports, a form of five widgets, and a mapper in
 * AutoSubmit mode, with each mapping naming the widget property to use. Each test picks a row with
 * `setCurrentRow`, edits widgets or the model, and checks widgets, model cells and the model's
 * dirty flags. `dirtyFields` is the main measure of what a submit actually wrote.
 */
#include "DiaryFixture.h"
#include "TestMain.h"

#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "entry/MXVDataWidgetMapper.h"
#include "entry/MXVDateEdit.h"
#include "entry/MXVSpellCheckerCompleterTextEdit.h"
#include "entry/MXVTimeEdit.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextCursor>
#include <QVBoxLayout>

// Two reports in a fresh diary and a form whose widgets a mapper ties to the
// report model: date, time, a line, a rich-text field and a check box.
struct MapperFixture
{
    // Declared first, so the diary exists before the constructor takes the model from its
    // document.
    DiaryFixture diary;
    MXVAllEntryTableModel* model = nullptr;
    QWidget form;
    // Each widget is a child of form and dies with it; destroyedWidgetIsSkipped deletes one early.
    MXVDateEdit* date = new MXVDateEdit(&form);
    MXVTimeEdit* time = new MXVTimeEdit(&form);
    QLineEdit* weather = new QLineEdit(&form);
    MXVSpellCheckerCompleterTextEdit* progress = new MXVSpellCheckerCompleterTextEdit(&form);
    QCheckBox* printNotice = new QCheckBox(&form);
    // Declared last, so the mapper is destroyed before the form and the diary.
    MXVDataWidgetMapper mapper{nullptr};

    MapperFixture()
    {
        auto* layout = new QVBoxLayout(&form);
        for (QWidget* w : std::initializer_list<QWidget*>{date, time, weather, progress, printNotice})
            layout->addWidget(w);
        // Report 1 has a value in every mapped column; report 2 has empty progress text and
        // print_notice 0.
        addReport(1, "001", "2026-03-02", "07:30:00.000", "sonnig", storedHtml("Fundament betoniert"), 1);
        addReport(2, "002", "2026-03-03", "08:00:00.000", "Regen", "", 0);
        // The models are created after the inserts, so the report model holds both rows.
        diary.document()->createModels();
        model = diary.document()->modelEntryAll();
        mapper.setModel(model);
        mapper.setSubmitPolicy(MXVDataWidgetMapper::AutoSubmit);
        // Each mapping names the property the mapper reads and writes, for example "html" for the
        // rich-text field.
        mapper.addMapping(date, column("inspection_date"), "date");
        mapper.addMapping(time, column("inspection_time_from"), "time");
        mapper.addMapping(weather, column("env_weather1"), "text");
        mapper.addMapping(progress, column("progress"), "html");
        mapper.addMapping(printNotice, column("print_notice"), "checked");
    }

    // A report text as the rich-text field itself writes it.
    static QString storedHtml(const QString& text)
    {
        // Taking the field's own HTML means text loaded and written back unchanged yields the same
        // string, so the column does not turn dirty.
        MXVSpellCheckerCompleterTextEdit field;
        field.setPlainText(text);
        return field.toHtml();
    }

    void addReport(int id, const QString& number, const QString& date, const QString& from,
                   const QString& weather, const QString& progressHtml, int printNoticeValue)
    {
        diary.insert("entry", {{"id", id},
                               {"number", number},
                               {"inspection_date", date},
                               {"inspection_time_from", from},
                               {"env_weather1", weather},
                               {"progress", progressHtml},
                               {"print_notice", printNoticeValue}});
    }

    int column(const char* field) const { return model->fieldIndex(QString::fromLatin1(field)); }
    int rowOf(int id) const { return model->rowById(id); }
    QVariant cell(int row, const char* field) const { return model->data(model->index(row, column(field))); }
    // Names the columns of that row holding unsubmitted edits in the model; an empty list means
    // nothing was written.
    QStringList dirtyFields(int row) const
    {
        QStringList fields;
        for (int c = 0; c < model->columnCount(); ++c) {
            if (model->isDirty(model->index(row, c)))
                fields << model->record().fieldName(c);
        }
        return fields;
    }
};

class TestDataWidgetMapper : public QObject
{
    Q_OBJECT

private slots:
    void fillsWidgetsFromRow()
    {
        MapperFixture f;
        QVERIFY(f.diary.isValid());
        QSignalSpy changed(&f.mapper, &MXVDataWidgetMapper::currentRowChanged);
        const int row = f.rowOf(1);
        QVERIFY(f.mapper.setCurrentRow(row));
        // Exactly one currentRowChanged signal, carrying the chosen row.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toInt(), row);
        QCOMPARE(f.mapper.currentRow(), row);
        QCOMPARE(f.date->date(), QDate(2026, 3, 2));
        // The stored text "07:30:00.000" shows as 7:30.
        QCOMPARE(f.time->time(), QTime(7, 30));
        QCOMPARE(f.weather->text(), QString("sonnig"));
        QCOMPARE(f.progress->toPlainText(), QString("Fundament betoniert"));
        QVERIFY(f.printNotice->isChecked());
    }

    void rowOutsideModelClearsWidgets_data()
    {
        QTest::addColumn<bool>("rowCount");
        QTest::newRow("row count") << true;
        QTest::newRow("-1") << false;
    }

    void rowOutsideModelClearsWidgets()
    {
        QFETCH(bool, rowCount);
        MapperFixture f;
        QVERIFY(f.mapper.setCurrentRow(f.rowOf(1)));
        QSignalSpy changed(&f.mapper, &MXVDataWidgetMapper::currentRowChanged);

        // One past the last row and -1 both lie outside. setCurrentRow returns false and current
        // row becomes -1, yet no signal is emitted.
        QVERIFY(!f.mapper.setCurrentRow(rowCount ? f.model->rowCount() : -1));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(f.mapper.currentRow(), -1);
        // A date field turns an empty date into today; a time field stays empty.
        QCOMPARE(f.date->date(), QDate::currentDate());
        QVERIFY(f.time->text().isEmpty());
        QVERIFY(f.weather->text().isEmpty());
        QVERIFY(f.progress->toPlainText().isEmpty());
        QVERIFY(!f.printNotice->isChecked());
        // Nothing was written while clearing.
        QVERIFY(f.dirtyFields(f.rowOf(1)).isEmpty());
    }

    void writesOnlyChangedValues()
    {
        MapperFixture f;
        const int row = f.rowOf(1);
        QVERIFY(f.mapper.setCurrentRow(row));
        // Submitting unchanged widgets marks nothing dirty, so values equal to the model's are not
        // written.
        QVERIFY(f.mapper.submit());
        QCOMPARE(f.dirtyFields(row), QStringList());

        f.weather->setText("bewölkt");
        f.time->setTime(QTime(6, 45));
        QVERIFY(f.mapper.submit());
        // Only the two edited columns turn dirty, listed in column order.
        QCOMPARE(f.dirtyFields(row), (QStringList{"inspection_time_from", "env_weather1"}));
        QCOMPARE(f.cell(row, "env_weather1").toString(), QString("bewölkt"));
        // The time is stored as text with milliseconds, in hh:mm:ss.zzz form.
        QCOMPARE(QTime::fromString(f.cell(row, "inspection_time_from").toString(), "hh:mm:ss.zzz"),
                 QTime(6, 45));
    }

    void richTextWithoutVisibleTextIsStoredEmpty()
    {
        MapperFixture f;
        const int row = f.rowOf(1);
        QVERIFY(f.mapper.setCurrentRow(row));
        // A cleared rich-text field still yields HTML with a paragraph, yet submit stores an empty
        // string because no text is visible.
        f.progress->clear();
        QVERIFY(f.progress->toHtml().contains("<p"));
        QVERIFY(f.mapper.submit());
        QCOMPARE(f.cell(row, "progress").toString(), QString());

        f.progress->setPlainText("Schalung gestellt");
        QVERIFY(f.mapper.submit());
        const QString stored = f.cell(row, "progress").toString();
        QVERIFY(Qt::mightBeRichText(stored));
        QVERIFY(stored.contains("Schalung gestellt"));

        // The other report's empty value stays empty when its empty field is written.
        QVERIFY(f.mapper.setCurrentRow(f.rowOf(2)));
        QVERIFY(f.mapper.submit());
        QVERIFY(f.dirtyFields(f.rowOf(2)).isEmpty());
    }

    void writingRichTextKeepsCaretAndSelection()
    {
        MapperFixture f;
        QVERIFY(f.mapper.setCurrentRow(f.rowOf(1)));
        f.progress->setPlainText("Erste Zeile\nZweite Zeile");
        // The selection runs backwards from 15 to 6, across the line break.
        QTextCursor cursor(f.progress->document());
        cursor.setPosition(15);
        cursor.setPosition(6, QTextCursor::KeepAnchor);
        f.progress->setTextCursor(cursor);

        QVERIFY(f.mapper.submit());
        QVERIFY(f.cell(f.rowOf(1), "progress").toString().contains("Zweite Zeile"));
        // Anchor and position are unchanged after submit, so writing does not reset the field's
        // cursor.
        QCOMPARE(f.progress->textCursor().anchor(), 15);
        QCOMPARE(f.progress->textCursor().position(), 6);
    }

    void focusOutWritesExceptToPopup_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("policyAuto");
        QTest::addColumn<bool>("written");
        // Focus leaving for a popup writes nothing; other reasons write only under AutoSubmit.
        QTest::newRow("popup") << int(Qt::PopupFocusReason) << true << false;
        QTest::newRow("other window") << int(Qt::ActiveWindowFocusReason) << true << true;
        QTest::newRow("tab") << int(Qt::TabFocusReason) << true << true;
        QTest::newRow("manual submit") << int(Qt::TabFocusReason) << false << false;
    }

    void focusOutWritesExceptToPopup()
    {
        QFETCH(int, reason);
        QFETCH(bool, policyAuto);
        QFETCH(bool, written);
        MapperFixture f;
        const int row = f.rowOf(1);
        f.mapper.setSubmitPolicy(policyAuto ? MXVDataWidgetMapper::AutoSubmit
                                            : MXVDataWidgetMapper::ManualSubmit);
        QVERIFY(f.mapper.setCurrentRow(row));
        f.weather->setText("Schnee");
        // A non-date field's own focus-out does nothing else, so it shows the mapper's part alone.
        QFocusEvent out(QEvent::FocusOut, static_cast<Qt::FocusReason>(reason));
        // sendEvent delivers synchronously, so the cell can be checked right after.
        QApplication::sendEvent(f.weather, &out);
        QCOMPARE(f.cell(row, "env_weather1").toString(), written ? QString("Schnee") : QString("sonnig"));
    }

    void destroyedWidgetIsSkipped()
    {
        MapperFixture f;
        const int row = f.rowOf(1);
        // The mapper must skip the deleted widget when filling, writing and clearing, and still
        // serve the others.
        delete f.weather;
        QVERIFY(f.mapper.setCurrentRow(row));
        QCOMPARE(f.time->time(), QTime(7, 30));
        f.time->setTime(QTime(9, 0));
        QVERIFY(f.mapper.submit());
        QCOMPARE(f.dirtyFields(row), QStringList{"inspection_time_from"});
        QVERIFY(!f.mapper.setCurrentRow(-1));
        QVERIFY(f.time->text().isEmpty());
    }

    void followsModelChangesOfCurrentRowOnly()
    {
        MapperFixture f;
        const int row = f.rowOf(1);
        QVERIFY(f.mapper.setCurrentRow(row));
        // A change in another row does not reach the widgets.
        f.model->setData(f.model->index(f.rowOf(2), f.column("env_weather1")), "Hagel");
        QCOMPARE(f.weather->text(), QString("sonnig"));
        f.weather->setText("getippt");
        // A change to another column of the current row leaves the typed weather text alone.
        f.model->setData(f.model->index(row, f.column("env_temperature")), "21");
        QCOMPARE(f.weather->text(), QString("getippt"));
        // A change to the mapped column of the current row reloads the widget and overwrites the
        // typed text.
        f.model->setData(f.model->index(row, f.column("env_weather1")), "Nebel");
        QCOMPARE(f.weather->text(), QString("Nebel"));
    }

    void vanishedRowReadsAsNone()
    {
        MapperFixture f;
        QVERIFY(f.mapper.setCurrentRow(f.rowOf(2)));
        // The row is deleted in the database and the model reselects. With one row left the mapper
        // drops to -1, submit fails and the widgets are cleared.
        QSqlQuery(f.diary.db()).exec("DELETE FROM entry WHERE id = 2");
        QVERIFY(f.model->select());
        QCOMPARE(f.model->rowCount(), 1);
        QCOMPARE(f.mapper.currentRow(), -1);
        QVERIFY(!f.mapper.submit());
        QVERIFY(f.weather->text().isEmpty());
    }

    void clearMappingDetachesWidgets()
    {
        MapperFixture f;
        QVERIFY(f.mapper.setCurrentRow(f.rowOf(1)));
        // After clearMapping neither a focus-out nor a submit writes the widget's text. Submit
        // still succeeds, with nothing dirty.
        f.mapper.clearMapping();
        f.weather->setText("Sturm");
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(f.weather, &out);
        QVERIFY(f.mapper.submit());
        QVERIFY(f.dirtyFields(f.rowOf(1)).isEmpty());
    }
};

RVZ_TEST_MAIN(TestDataWidgetMapper)
#include "tst_datawidgetmapper.moc"
