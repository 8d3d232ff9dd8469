/*
 * Tests the time field MXVTimeEdit, its validator CBtTimeValidator and its pop-up
 * MXVTimePickerWidget. The validator rows fix which partial texts are Acceptable, Intermediate or
 * Invalid. The typing tests build on those rows to show how the field refuses keys, turns text
 * into a QTime through the "time" property and timeOrNull, and reports refused or half-typed
 * input. The picker tests open the picker with the field's tool button, read its state from which
 * hour and minute buttons are checked, and watch a minute or OK click write the field. Such a
 * click also sets the global g_changedByUser, which init resets before every test.
 */
#include "TestMain.h"

#include "MessageBoxRecorder.h"
#include "document/MXVGlobals.h"
#include "entry/CBtTimeValidator.h"
#include "entry/MXVTimeEdit.h"
#include "entry/MXVTimePickerWidget.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QToolTip>

class TestTimeEdit : public QObject
{
    Q_OBJECT

    static QToolButton* popupButton(MXVTimeEdit& edit)
    {
        // Only direct children are searched, so buttons nested deeper, such as inside the picker
        // that is itself a child of the field, are not found. The first direct QToolButton is
        // taken whatever its name.
        return edit.findChild<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
    }

    static QPushButton* button(MXVTimePickerWidget* picker, const QString& name)
    {
        auto* b = picker->findChild<QPushButton*>(name);
        if (!b)
            qWarning("no button %s", qPrintable(name));
        return b;
    }

    static QStringList checkedButtons(MXVTimePickerWidget* picker)
    {
        QStringList names;
        for (QPushButton* b : picker->findChildren<QPushButton*>())
            if (b->isChecked())
                names << b->objectName();
        // Sorted so comparisons with the expected lists do not depend on child order, e.g.
        // {"pb_hour10", "pb_time15"}.
        names.sort();
        return names;
    }

    // The style may shade the background, so only ask for a clearly blue tone.
    static bool looksBlue(QPushButton* b)
    {
        // One pixel at (4, 10) of the rendered button is sampled. It counts as blue only with blue
        // above 200 while red and green both stay below 128.
        const QColor c = b->grab().toImage().pixelColor(4, 10);
        return c.blue() > 200 && c.red() < 128 && c.green() < 128;
    }

    // Shows the field and opens its picker the way a click on its button does.
    static MXVTimePickerWidget* openPicker(MXVTimeEdit& edit)
    {
        edit.show();
        if (!QTest::qWaitForWindowExposed(&edit))
            return nullptr;
        QTest::mouseClick(popupButton(edit), Qt::LeftButton);
        auto* picker = edit.findChild<MXVTimePickerWidget*>();
        // Null when the field never got exposed, no picker child exists, or the click did not show
        // it. Callers QVERIFY the result.
        return picker && picker->isVisible() ? picker : nullptr;
    }

private slots:
    // g_changedByUser is global and outlives each test, so it starts from false here for the
    // checks that read it.
    void init() { g_changedByUser = false; }

    void validator_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QValidator::State>("state");
        const auto ok = QValidator::Acceptable;
        const auto open = QValidator::Intermediate;
        const auto no = QValidator::Invalid;
        // An empty field is acceptable, so the time can be cleared.
        QTest::newRow("empty") << "" << ok;
        QTest::newRow("hour") << "7" << ok;
        QTest::newRow("two-digit hour") << "23" << ok;
        QTest::newRow("hour and colon") << "7:" << ok;
        QTest::newRow("one-digit minutes") << "07:5" << ok;
        QTest::newRow("last minute") << "23:59" << ok;
        // Four digits with no colon read as hours and minutes, 16 and 30.
        QTest::newRow("hours and minutes without colon") << "1630" << ok;
        // Three digits read as a one-digit hour and two minute digits: 6 and 15.
        QTest::newRow("hour and minutes without colon") << "615" << ok;
        QTest::newRow("zero-padded hour and minutes") << "0615" << ok;
        // "163" cannot be 1:63, but it can still become 16:3x, so it is Intermediate, not
        // Acceptable.
        QTest::newRow("three digits: hour and minutes") << "163" << open;
        QTest::newRow("hour and a minute digit") << "61" << open;
        // 24 is no hour, but 2 followed by a first minute digit 4 can still grow into 2:4x.
        QTest::newRow("hour and a minute digit past 23") << "24" << open;
        // Leading zeros before the hour are allowed, even making three hour digits.
        QTest::newRow("zero-padded hour") << "007:30" << ok;
        // Neither 16:75 nor 1:675 is a time, so the text is Invalid.
        QTest::newRow("no minute 75") << "1675" << no;
        // 16:7x would have at least 70 minutes and 1:67 has 67, so neither reading works.
        QTest::newRow("no minute 67 nor 7x") << "167" << no;
        // 2:6x would have at least 60 minutes and 26 is no hour.
        QTest::newRow("no minute 6x") << "26" << no;
        QTest::newRow("five digits") << "16300" << no;
        // Digits from another script count like ASCII digits, with or without the colon.
        QTest::newRow("other script digits") << QString::fromUtf8("\u0667:\u0663\u0660") << ok;
        QTest::newRow("other script digits without colon") << QString::fromUtf8("\u0667\u0663\u0660") << ok;
        QTest::newRow("hour 24") << "24:" << no;
        QTest::newRow("minute 60") << "7:60" << no;
        QTest::newRow("no hour") << ":30" << no;
        QTest::newRow("seconds") << "7:5:0" << no;
        QTest::newRow("letter") << "7a" << no;
        QTest::newRow("minus") << "-1" << no;
        QTest::newRow("space") << "7: 5" << no;
    }

    void validator()
    {
        QFETCH(QString, input);
        QFETCH(QValidator::State, state);
        CBtTimeValidator validator;
        // The cursor stands at the end, as after typing the last key.
        int position = input.size();
        QCOMPARE(validator.validate(input, position), state);
    }

    void typingIsLimited()
    {
        MXVTimeEdit edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        // The letters are refused, and so is the last "0", because "7:60" would be minute 60. That
        // leaves "7:6".
        QTest::keyClicks(&edit, "7a:6x0");
        QCOMPARE(edit.text(), QStringLiteral("7:6"));
    }

    // Typed digits fill the hours, then the minutes; a key that would make
    // no time is refused and the rest goes on.
    void typedKeysGiveTime_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QTime>("time");
        QTest::newRow("7") << "7"
                           << "7" << QTime(7, 0);
        QTest::newRow("0730") << "0730"
                              << "0730" << QTime(7, 30);
        QTest::newRow("1630") << "1630"
                              << "1630" << QTime(16, 30);
        QTest::newRow("16:30") << "16:30"
                               << "16:30" << QTime(16, 30);
        QTest::newRow("615") << "615"
                             << "615" << QTime(6, 15);
        QTest::newRow("730") << "730"
                             << "730" << QTime(7, 30);
        QTest::newRow("0615") << "0615"
                              << "0615" << QTime(6, 15);
        QTest::newRow("23") << "23"
                            << "23" << QTime(23, 0);
        // "24" is Intermediate and "240" reads as 2:40. The last "0" would make 24:00, so it is
        // refused.
        QTest::newRow("2400: no hour 24") << "2400"
                                          << "240" << QTime(2, 40);
        // "167" is Invalid, so the first "7" is refused. The second "7" meets "16" again and is
        // refused the same way.
        QTest::newRow("1677: no minute 67 nor 77") << "1677"
                                                   << "16" << QTime(16, 0);
        // A fifth digit is refused; "0730" stays.
        QTest::newRow("five digits") << "07300"
                                     << "0730" << QTime(7, 30);
    }

    void typedKeysGiveTime()
    {
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        QFETCH(QTime, time);
        MXVTimeEdit edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        QTest::keyClicks(&edit, keys);
        QCOMPARE(edit.text(), shown);
        // What the report's field mapping reads and stores.
        QCOMPARE(edit.property("time").toTime(), time);
        // After the property is read, the text itself is rewritten as hh:mm, e.g. "615" becomes
        // "06:15".
        QCOMPARE(edit.text(), time.toString(QStringLiteral("hh:mm")));
    }

    // A key that makes no time is refused with a word beside the field.
    void refusedKeyIsShown_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("refused");
        QTest::newRow("no minute 67") << "167"
                                      << "16"
                                      << "167";
        QTest::newRow("letter") << "7a"
                                << "7"
                                << "7a";
    }

    void refusedKeyIsShown()
    {
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        QFETCH(QString, refused);
        // Any tooltip left over from an earlier row is hidden, so QTRY_VERIFY waits for the one
        // this row raises.
        QToolTip::hideText();
        MXVTimeEdit edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        QTest::keyClicks(&edit, keys);
        QCOMPARE(edit.text(), shown);
        QTRY_VERIFY(QToolTip::isVisible());
        // The tooltip quotes the whole text the refused key would have made, e.g. „167“ while the
        // field keeps "16".
        QVERIFY2(QToolTip::text().contains(QStringLiteral("„%1“").arg(refused)),
                 qPrintable(QToolTip::text()));
    }

    // A time left half-typed ("61" on the way to 6:15) keeps the time the
    // field held before and says so, in a form and in a table cell alike.
    void halfTypedTimeKeepsTheTimeBefore_data()
    {
        QTest::addColumn<QTime>("before");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("textAfter");
        QTest::addColumn<QTime>("time");
        // "61" is only Intermediate, so leaving the field restores 08:00.
        QTest::newRow("61 over 08:00") << QTime(8, 0) << "61"
                                       << "08:00" << QTime(8, 0);
        // An empty field stays empty and null after "163" is left.
        QTest::newRow("163 over an empty field") << QTime() << "163"
                                                 << "" << QTime();
    }

    void halfTypedTimeKeepsTheTimeBefore()
    {
        QFETCH(QTime, before);
        QFETCH(QString, keys);
        QFETCH(QString, textAfter);
        QFETCH(QTime, time);
        MessageBoxRecorder boxes;
        QWidget form;
        auto* edit = new MXVTimeEdit(&form);
        auto* other = new QLineEdit(&form);
        other->move(0, 40);
        edit->setTime(before);
        form.show();
        // Focus changes and focus-out events need an active window, so the form is activated
        // before the field takes the focus.
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        // Ctrl+A selects the text set before, so the typed keys replace it.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, keys);
        QCOMPARE(edit->text(), keys);
        // Moving the focus to the other line edit is what makes the field check its half-typed
        // text.
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QCOMPARE(edit->timeOrNull(), time);
        QCOMPARE(edit->text(), textAfter);
        // QTRY_COMPARE waits, so the box may come through the event loop after the focus change.
        // It must quote the half-typed keys.
        QTRY_COMPARE(boxes.count(), 1);
        QVERIFY2(boxes.last().text.contains(QStringLiteral("„%1“").arg(keys)), qPrintable(boxes.last().text));
        // Read again: nothing more to say.
        QCOMPARE(edit->timeOrNull(), time);
        // Queued events are let through so that a second box, if one were raised, would show in
        // the count.
        QCoreApplication::processEvents();
        QCOMPARE(boxes.count(), 1);
    }

    // The form's width was measured with a smaller font: the field grows
    // until its text shows whole beside the button.
    void widthFollowsTheFont()
    {
        QWidget form;
        auto* edit = new MXVTimeEdit(&form);
        // Width pinned to 52, as a form measured with the smaller font would leave it. The doubled
        // font must push the field past that maximum.
        edit->setMinimumWidth(52);
        edit->setMaximumWidth(52);
        QFont font = edit->font();
        font.setPointSize(font.pointSize() * 2);
        form.setFont(font);
        edit->setText(QStringLiteral("07:00"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const int text = edit->fontMetrics().horizontalAdvance(QStringLiteral("07:00"));
        QVERIFY2(edit->width() > text + popupButton(*edit)->width(),
                 qPrintable(QString::number(edit->width())));
    }

    // The picker's buttons take their style sheet without a word on the console.
    void pickerStyleParses()
    {
        // Static because the lambda must capture nothing to convert to a QtMessageHandler function
        // pointer, so it cannot capture a local list.
        static QStringList messages;
        messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& message) { messages << message; });
        MXVTimeEdit edit;
        edit.setText(QStringLiteral("10:15"));
        MXVTimePickerWidget* picker = openPicker(edit);
        QWidget* hour = picker ? button(picker, QStringLiteral("pb_hour10")) : nullptr;
        // Grabbing paints the button, which applies its style sheet, so parse warnings would be
        // logged now. The old handler is restored before any QVERIFY can return early.
        if (hour)
            hour->grab();
        qInstallMessageHandler(previous);
        QVERIFY(picker && hour);
        QVERIFY(looksBlue(button(picker, QStringLiteral("pb_hour10"))));
        // Any captured message containing "stylesheet", in any case, fails the test; all captured
        // messages are printed.
        QVERIFY2(messages.filter(QStringLiteral("stylesheet"), Qt::CaseInsensitive).isEmpty(),
                 qPrintable(messages.join(QLatin1Char('\n'))));
    }

    void reading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QTime>("timeOrNull");
        QTest::addColumn<QString>("textAfter");
        // Reading the "time" property also rewrites the text as hh:mm, so "7" turns into "07:00".
        QTest::newRow("hour") << "7" << QTime(7, 0) << QTime(7, 0) << "07:00";
        QTest::newRow("hour and colon") << "7:" << QTime(7, 0) << QTime(7, 0) << "07:00";
        QTest::newRow("short minutes") << "7:5" << QTime(7, 5) << QTime(7, 5) << "07:05";
        QTest::newRow("full") << "23:59" << QTime(23, 59) << QTime(23, 59) << "23:59";
        QTest::newRow("midnight typed") << "0" << QTime(0, 0) << QTime(0, 0) << "00:00";
        // With an empty field the "time" property gives 00:00:10, apart from a typed midnight,
        // while timeOrNull gives a null time.
        QTest::newRow("empty") << "" << QTime(0, 0, 10) << QTime() << "";
        // setText does not pass the validator; such text is left alone.
        QTest::newRow("not acceptable") << "24:" << QTime(0, 0, 10) << QTime() << "24:";
    }

    void reading()
    {
        QFETCH(QString, text);
        QFETCH(QTime, time);
        QFETCH(QTime, timeOrNull);
        QFETCH(QString, textAfter);

        // Two fields are needed because reading "time" already rewrites the text. timeOrNull must
        // see the original text in a fresh field.
        MXVTimeEdit edit;
        edit.setText(text);
        QCOMPARE(edit.property("time").toTime(), time);
        QCOMPARE(edit.text(), textAfter);

        MXVTimeEdit other;
        other.setText(text);
        const QTime read = other.timeOrNull();
        // Nullness is compared first, and the value only when a time is expected.
        QCOMPARE(read.isNull(), timeOrNull.isNull());
        if (!timeOrNull.isNull())
            QCOMPARE(read, timeOrNull);
        QCOMPARE(other.text(), textAfter);
    }

    void setting_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("text");
        QTest::newRow("afternoon") << QTime(14, 30, 45) << "14:30";
        QTest::newRow("five past midnight") << QTime(0, 5) << "00:05";
        // Midnight, with or without seconds, empties the field just as a null time does.
        QTest::newRow("midnight") << QTime(0, 0) << "";
        QTest::newRow("midnight and seconds") << QTime(0, 0, 30) << "";
        QTest::newRow("null") << QTime() << "";
    }

    void setting()
    {
        QFETCH(QTime, time);
        QFETCH(QString, text);
        MXVTimeEdit edit;
        // The field starts with text so each row shows setProperty replacing or clearing it.
        edit.setText(QStringLiteral("12:00"));
        // setProperty returns true for a declared Q_PROPERTY it could write, so this also checks
        // that "time" is one.
        QVERIFY(edit.setProperty("time", time));
        QCOMPARE(edit.text(), text);
    }

    void pickerRoundsAndHourThenMinuteWritesField()
    {
        MXVTimeEdit edit;
        edit.setText(QStringLiteral("10:17"));
        MXVTimePickerWidget* picker = openPicker(edit);
        QVERIFY(picker);
        QVERIFY(picker->isWindow());
        QCOMPARE(picker->windowTitle(), QStringLiteral("Uhrzeit auswählen"));
        QCOMPARE(picker->size(), QSize(360, 112));
        // 10:17 rounds to the nearest five minutes, 10:15. The checked buttons and time() both
        // show the rounded value.
        QCOMPARE(checkedButtons(picker), (QStringList{"pb_hour10", "pb_time15"}));
        QCOMPARE(picker->time(), QTime(10, 15));

        // The marked buttons show on blue, the others do not.
        QVERIFY(looksBlue(button(picker, "pb_hour10")));
        QVERIFY(!looksBlue(button(picker, "pb_hour11")));
        QVERIFY(looksBlue(button(picker, "pb_time15")));

        // Choosing an hour only moves the checked hour. The picker stays open, the field keeps
        // 10:17 and g_changedByUser stays false.
        QTest::mouseClick(button(picker, "pb_hour14"), Qt::LeftButton);
        QVERIFY(picker->isVisible());
        QCOMPARE(checkedButtons(picker), (QStringList{"pb_hour14", "pb_time15"}));
        QCOMPARE(edit.text(), QStringLiteral("10:17"));
        QVERIFY(!g_changedByUser);

        // A minute click completes the choice: the field gets 14:30, the picker hides as Accepted
        // and the change flag is set.
        QTest::mouseClick(button(picker, "pb_time30"), Qt::LeftButton);
        QCOMPARE(edit.text(), QStringLiteral("14:30"));
        QVERIFY(picker->isHidden());
        QCOMPARE(picker->result(), int(QDialog::Accepted));
        QVERIFY(g_changedByUser);
    }

    void pickerRounding_data()
    {
        QTest::addColumn<int>("minute");
        QTest::addColumn<int>("rounded"); // -1: no minute button, time kept
        // Rounding goes to the nearest multiple of five: 2→0, 3→5, 12→10, 13→15, 57→55.
        QTest::newRow("2") << 2 << 0;
        QTest::newRow("3") << 3 << 5;
        QTest::newRow("12") << 12 << 10;
        QTest::newRow("13") << 13 << 15;
        QTest::newRow("57") << 57 << 55;
        // 58 and 59 would round to 60, the next hour. No minute button is checked and time() keeps
        // the exact time with its seconds.
        QTest::newRow("58") << 58 << -1;
        QTest::newRow("59") << 59 << -1;
    }

    void pickerRounding()
    {
        QFETCH(int, minute);
        QFETCH(int, rounded);
        MXVTimeEdit edit;
        // The picker already exists as a child of a field never shown, so it can be set and shown
        // without the tool button.
        auto* picker = edit.findChild<MXVTimePickerWidget*>();
        picker->setTime(QTime(23, minute, 40));
        picker->show();
        QStringList expected{"pb_hour23"};
        if (rounded >= 0)
            expected << QStringLiteral("pb_time%1").arg(rounded, 2, 10, QLatin1Char('0'));
        QCOMPARE(checkedButtons(picker), expected);
        // With a rounded minute the 40 seconds are dropped too, e.g. 23:13:40 gives 23:15.
        QCOMPARE(picker->time(), rounded >= 0 ? QTime(23, rounded) : QTime(23, minute, 40));
    }

    void pickerDoesNotRoundIntoNextHour()
    {
        MXVTimeEdit edit;
        edit.setText(QStringLiteral("10:58"));
        MXVTimePickerWidget* picker = openPicker(edit);
        QVERIFY(picker);
        // 10:58 gets no minute button, only the hour.
        QCOMPARE(checkedButtons(picker), QStringList{"pb_hour10"});
        QCOMPARE(picker->time(), QTime(10, 58));

        QSignalSpy ok(picker, &MXVTimePickerWidget::okClicked);
        // OK hands on the unrounded 10:58, writes it into the field and sets the change flag.
        QTest::mouseClick(button(picker, "pushButtonOK"), Qt::LeftButton);
        QCOMPARE(ok.count(), 1);
        QCOMPARE(ok.at(0).at(0).toTime(), QTime(10, 58));
        QCOMPARE(edit.text(), QStringLiteral("10:58"));
        QVERIFY(picker->isHidden());
        QVERIFY(g_changedByUser);
    }

    void pickerOnEmptyFieldStartsAtMidnight()
    {
        MXVTimeEdit edit;
        MXVTimePickerWidget* picker = openPicker(edit);
        QVERIFY(picker);
        // An empty field opens the picker at 00:00, hour 0 and minute 00.
        QCOMPARE(checkedButtons(picker), (QStringList{"pb_hour0", "pb_time00"}));

        QTest::mouseClick(button(picker, "pb_time05"), Qt::LeftButton);
        QCOMPARE(edit.text(), QStringLiteral("00:05"));

        // Reused: the second opening starts from the field's new value.
        picker = openPicker(edit);
        QVERIFY(picker);
        QCOMPARE(checkedButtons(picker), (QStringList{"pb_hour0", "pb_time05"}));
        QTest::mouseClick(button(picker, "pb_time00"), Qt::LeftButton);
        // Choosing 00:00 empties the field, matching how setting midnight shows.
        QCOMPARE(edit.text(), QString());
    }

    void pickerCancelChangesNothing()
    {
        MXVTimeEdit edit;
        edit.setText(QStringLiteral("08:40"));
        MXVTimePickerWidget* picker = openPicker(edit);
        QVERIFY(picker);
        QSignalSpy ok(picker, &MXVTimePickerWidget::okClicked);
        // An hour chosen and then Cancel: the picker is rejected, no okClicked is emitted and
        // nothing is written.
        QTest::mouseClick(button(picker, "pb_hour9"), Qt::LeftButton);
        QTest::mouseClick(button(picker, "pushButtonCancel"), Qt::LeftButton);
        QVERIFY(picker->isHidden());
        QCOMPARE(picker->result(), int(QDialog::Rejected));
        QCOMPARE(ok.count(), 0);
        QCOMPARE(edit.text(), QStringLiteral("08:40"));
        QVERIFY(!g_changedByUser);
    }

    void pickerIgnoresInvalidTime()
    {
        MXVTimeEdit edit;
        auto* picker = edit.findChild<MXVTimePickerWidget*>();
        picker->setTime(QTime(9, 20));
        // Neither a null time nor an invalid one like 25:00 replaces the 09:20 set before.
        picker->setTime(QTime());
        picker->setTime(QTime(25, 0));
        QCOMPARE(picker->time(), QTime(9, 20));
    }

    void popupButtonSitsInsideRightBorder()
    {
        MXVTimeEdit edit;
        edit.resize(120, 30);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        // In a 120×30 field the 14-pixel-wide button starts at x 105 and ends at 118, one pixel
        // inside the right edge. Its 28-pixel height leaves one pixel above and below.
        QCOMPARE(popupButton(edit)->geometry(), QRect(105, 1, 14, 28));
    }
};

RVZ_TEST_MAIN(TestTimeEdit)
#include "tst_timeedit.moc"
