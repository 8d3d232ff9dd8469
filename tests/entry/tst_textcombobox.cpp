#include "DiaryFixture.h"
#include "ScreenClick.h"
#include "TestMain.h"

#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"
#include "entry/MXVIntModel.h"
#include "entry/MXVTextEditComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QHelpEvent>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>
#include <QWindow>

namespace {

// A picker filled the way the cell editor fills it: every deficiency of the
// report with a description, in the order of the report's deficiency rows.
void fillFromReport(MXVTextEditComboBox& picker, MXVSqlTableModel* deficiencies)
{
    deficiencies->fetchAll();
    for (int row = 0; row < deficiencies->rowCount(); ++row)
        picker.addItem(deficiencies->dataByRow(row, "description", Qt::EditRole).toString(),
                       deficiencies->dataByRow(row, "id", Qt::EditRole).toInt());
}

} // namespace

class TestTextEditComboBox : public QObject
{
    Q_OBJECT

private slots:
    void intModel()
    {
        MXVIntModel model;
        model.append(7, "Riss");
        model.append(9, "Fleck");
        model.append(11, "Riss");
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.data(model.index(1, 0)).toString(), QStringLiteral("Fleck"));
        QCOMPARE(model.data(model.index(1, 0), Qt::EditRole).toString(), QStringLiteral("Fleck"));
        QCOMPARE(model.data(model.index(1, 0), Qt::UserRole).toInt(), 9);
        QVERIFY(!model.data(model.index(1, 0), Qt::ToolTipRole).isValid());
        QCOMPARE(model.idForText("Riss"), 7);
        QCOMPARE(model.idForText("riss"), -1);
        QCOMPARE(model.indexForId(11).row(), 2);
        QVERIFY(!model.indexForId(5).isValid());
        QCOMPARE(model.texts(), (QStringList{"Riss", "Fleck", "Riss"}));
    }

    // The report's deficiencies with a description, in row order; equal
    // descriptions: typing takes the first, a click the one clicked.
    void deficienciesOfTheReport()
    {
        DiaryFixture diary;
        QVERIFY(diary.insert("entry", {{"id", 1}, {"number", "001"}, {"inspection_date", "2026-05-04"}}));
        const struct
        {
            int id;
            const char* text;
            int pos;
        } rows[] = {{31, "Riss in Wand", 2}, {32, "  ", 1}, {33, "Fleck", 3}, {34, "Riss in Wand", 4}};
        for (const auto& r : rows)
            QVERIFY(diary.insert(
                "entry_progress",
                {{"id", r.id}, {"entry_id", 1}, {"type", 4}, {"description", r.text}, {"pos", r.pos}}));
        QVERIFY(
            diary.insert("entry_progress",
                         {{"id", 40}, {"entry_id", 1}, {"type", 1}, {"description", "Verzug"}, {"pos", 5}}));
        MXVDocument* doc = diary.document();
        doc->createModels();

        QWidget anchor;
        MXVTextEditComboBox picker(&anchor, false);
        fillFromReport(picker, doc->modelEntryDfcy(1));
        QCOMPARE(picker.items(), (QStringList{"Riss in Wand", "Fleck", "Riss in Wand"}));

        // Typing a description that two deficiencies share selects the first.
        picker.textField()->setPlainText("Riss in Wand");
        emit picker.textField()->textModifiedByUser("Riss in Wand");
        QCOMPARE(picker.currentId(), 31);
        // A text no deficiency has leaves the choice as it was.
        QVERIFY(!picker.setCurrentText("Neuer Mangel"));
        QCOMPARE(picker.currentId(), 31);

        // A click picks the very row.
        picker.slot_itemClicked(picker.model()->index(2, 0));
        QCOMPARE(picker.currentId(), 34);
        QCOMPARE(picker.text(), QStringLiteral("Riss in Wand"));

        QVERIFY(picker.setCurrentId(33));
        QCOMPARE(picker.text(), QStringLiteral("Fleck"));
        QCOMPARE(picker.listView()->currentIndex().row(), 1);
        QVERIFY(!picker.setCurrentId(40));
        QCOMPARE(picker.currentId(), -1);
    }

    // Without deficiencies the list button opens nothing; typing still works.
    void emptyList()
    {
        QWidget anchor;
        anchor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&anchor));
        MXVTextEditComboBox picker(&anchor, false);
        picker.resizeParts(120, 40);
        picker.setGeometry(10, 10, 120, 40);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        picker.textField()->listButton()->click();
        QVERIFY(!picker.listView()->isVisible());
        QTest::keyClicks(picker.textField(), "Riss");
        QCOMPARE(picker.text(), QStringLiteral("Riss"));
        QVERIFY(picker.textField()->completer());
        QVERIFY(!picker.textField()->completer()->popup()->isVisible());
        QCOMPARE(picker.currentId(), -1);
    }

    // The list opens over the picker and a click in it takes the row and closes it.
    void listAndCompleter()
    {
        QWidget anchor;
        anchor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&anchor));
        MXVTextEditComboBox picker(&anchor, true);
        picker.addItem("Riss in Wand", 31);
        picker.addItem("Fleck", 33);
        picker.resizeParts(120, 40);
        picker.setGeometry(10, 10, 120, 40);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QCOMPARE(picker.textField()->completer()->model()->rowCount(), 2);

        picker.textField()->listButton()->click();
        QVERIFY(picker.listView()->isVisible());
        QCOMPARE(picker.size(), QSize(240, 80));
        QCOMPARE(picker.listView()->geometry(), picker.rect());
        const QRect second = picker.listView()->visualRect(picker.model()->index(1, 0));
        QTest::mouseClick(picker.listView()->viewport(), Qt::LeftButton, {}, second.center());
        QVERIFY(!picker.listView()->isVisible());
        QCOMPARE(picker.currentId(), 33);
        QCOMPARE(picker.text(), QStringLiteral("Fleck"));
        QCOMPARE(picker.size(), QSize(120, 40));

        // Escape in the list closes it without a choice.
        picker.textField()->listButton()->click();
        QVERIFY(picker.listView()->isVisible());
        QTest::keyClick(picker.listView(), Qt::Key_Escape);
        QVERIFY(!picker.listView()->isVisible());
        QCOMPARE(picker.currentId(), 33);

        // Typing offers the matching descriptions.
        picker.textField()->clear();
        picker.textField()->setFocus();
        QTest::keyClicks(picker.textField(), "Ri");
        QTRY_VERIFY(picker.textField()->completer()->popup()->isVisible());
        QCOMPARE(picker.textField()->completer()->currentCompletion(), QStringLiteral("Riss in Wand"));
        picker.textField()->slot_insertCompletion("Riss in Wand");
        QCOMPARE(picker.text(), QStringLiteral("Riss in Wand"));
    }

    // A click outside the open suggestions closes them and reaches what was
    // clicked, wherever the window and the list stand on the screen. The press
    // comes in the list's own coordinates (on X the open list holds the
    // pointer); compared with the list's rectangle on the screen instead, it
    // would count as inside the list where the clicked field lies at the
    // list's screen position taken as its own coordinates.
    void clickOutsideSuggestions_data()
    {
        QTest::addColumn<QPoint>("windowAt");
        QTest::addColumn<bool>("whereScreenRectangleFalls");
        QTest::newRow("window at the screen's origin") << QPoint(0, 0) << false;
        QTest::newRow("window away from the origin") << QPoint(300, 200) << false;
        QTest::newRow("field where the list's screen rectangle falls in its own coordinates")
            << QPoint(100, 80) << true;
    }

    void clickOutsideSuggestions()
    {
        QFETCH(QPoint, windowAt);
        QFETCH(bool, whereScreenRectangleFalls);
        QWidget anchor;
        auto* other = new QLineEdit(&anchor);
        anchor.setGeometry(QRect(windowAt, QSize(640, 480)));
        other->setGeometry(10, 150, 200, 24);
        anchor.show();
        anchor.activateWindow();
        QApplication::setActiveWindow(&anchor);
        QVERIFY(QTest::qWaitForWindowActive(&anchor));
        MXVTextEditComboBox picker(&anchor, false);
        picker.addItem("Riss in Wand", 31);
        picker.addItem("Riss in Decke", 32);
        picker.resizeParts(120, 40);
        picker.setGeometry(QRect(anchor.mapToGlobal(QPoint(10, 10)), QSize(120, 40)));
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        picker.activateWindow();
        QApplication::setActiveWindow(&picker);
        QVERIFY(QTest::qWaitForWindowActive(&picker));
        picker.textField()->setFocus();
        QTRY_VERIFY(picker.textField()->hasFocus());
        QTest::keyClicks(picker.textField(), "Ri");
        QAbstractItemView* popup = picker.textField()->completer()->popup();
        QTRY_VERIFY(popup->isVisible());
        // The platform's activation of the shown popup passes while it is open.
        QCoreApplication::processEvents();
        if (whereScreenRectangleFalls) {
            const QPoint target = popup->mapToGlobal(popup->geometry().center());
            QVERIFY(!popup->geometry().contains(target));
            other->move(anchor.mapFromGlobal(target) - other->rect().center());
            QVERIFY(anchor.rect().contains(other->geometry()));
        }

        QVERIFY(clickOnScreen(other->mapToGlobal(other->rect().center())));
        QTRY_VERIFY(!popup->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(other));
        QTest::keyClicks(QApplication::focusWidget(), "Decke");
        QCOMPARE(other->text(), QStringLiteral("Decke"));
        QCOMPARE(picker.text(), QStringLiteral("Ri"));
    }

    // Near the screen's bottom the picker opens upwards and goes back when the list closes.
    void staysOnScreen()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QWidget anchor;
        anchor.setGeometry(screen.left(), screen.top(), screen.width(), screen.height());
        anchor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&anchor));
        MXVTextEditComboBox picker(&anchor, false);
        picker.addItem("Riss in Wand", 31);
        picker.resizeParts(120, 40);
        const QPoint cell = anchor.mapFromGlobal(QPoint(screen.right() - 50, screen.bottom() - 20));
        picker.setGeometry(QRect(cell, QSize(120, 40)));
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        const QRect shown = picker.frameGeometry();
        QVERIFY(screen.contains(picker.geometry()));
        QVERIFY(shown.bottom() < screen.bottom() - 20 + 40);

        picker.textField()->listButton()->click();
        QVERIFY(screen.contains(picker.geometry()));
        QCOMPARE(picker.size(), QSize(240, 80));
        QTest::keyClick(picker.listView(), Qt::Key_Escape);
        QCOMPARE(picker.pos(), shown.topLeft());
        QCOMPARE(picker.size(), QSize(120, 40));
    }

    // The long help shows the first time only.
    void helpOnce()
    {
        QWidget anchor;
        MXVTextEditComboBox picker(&anchor, true);
        QVERIFY(picker.textField()->toolTip().contains("Ein Foto einem vorhandenen Mangel zuordnen"));
        QHelpEvent first(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
        QHelpEvent second(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
        QHelpEvent own(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
        QVERIFY(!picker.eventFilter(picker.textField(), &first));
        QVERIFY(picker.eventFilter(picker.textField(), &second));
        QVERIFY(picker.eventFilter(&picker, &own));
        MXVTextEditComboBox plain(&anchor, false);
        QVERIFY(plain.textField()->toolTip().isEmpty());
    }
};

RVZ_TEST_MAIN(TestTextEditComboBox)
#include "tst_textcombobox.moc"
