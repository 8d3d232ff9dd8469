/*
 * Qt Test cases for MXVEntrySelectorWidget, the dialog that picks which daily reports to print or
 * put into the photo album. The mode given to the constructor decides which leaving buttons show;
 * each radio button stands for a selection type read back through getSelectionType, and
 * pdfRequested records whether the PDF button ended the dialog. Tests that need a running dialog
 * pass it to ModalDriver::exec with a lambda that acts as the user while it is open, and compare
 * the returned code with QDialog's Accepted and Rejected. The range type carries two free-text
 * numbers that the dialog hands back unchanged.
 */
#include "ModalDriver.h"
#include "TestMain.h"

#include "entry/MXVEntrySelectorWidget.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>

#include <functional>

class TestEntrySelector : public QObject
{
    Q_OBJECT

    static QRadioButton* radio(QWidget& dialog, int type)
    {
        // The radio buttons are named radioButtonEntry1 to radioButtonEntry5, one per selection
        // type; type 3 finds radioButtonEntry3, and an unknown type gives a null pointer.
        return dialog.findChild<QRadioButton*>(QStringLiteral("radioButtonEntry%1").arg(type));
    }

    static QPushButton* button(QWidget& dialog, const char* name)
    {
        return dialog.findChild<QPushButton*>(QLatin1String(name));
    }

private slots:
    void buttonsPerMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("printButtons");
        // Mode 0 shows "PDF speichern" and "Drucken" instead of OK; mode 1 and the other value 7
        // show OK. Modes 0 and 1 are expected to carry a window icon, mode 7 none.
        QTest::newRow("printing") << 0 << true;
        QTest::newRow("photo album") << 1 << false;
        QTest::newRow("other") << 7 << false;
    }

    void buttonsPerMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, printButtons);
        MXVEntrySelectorWidget dialog(mode);
        // Shown first: every child of a hidden window reports isVisible false, so the checks would
        // tell nothing.
        dialog.show();
        QCOMPARE(button(dialog, "pushButtonPDF")->isVisible(), printButtons);
        QCOMPARE(button(dialog, "pushButtonPrint")->isVisible(), printButtons);
        QCOMPARE(button(dialog, "pushButtonOk")->isVisible(), !printButtons);
        QVERIFY(button(dialog, "pushButtonCancel")->isVisible());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Bautagesberichte auswählen"));
        QCOMPARE(dialog.windowIcon().isNull(), mode != 0 && mode != 1);
        // A fresh dialog has no type checked and no PDF request.
        QVERIFY(!dialog.pdfRequested);
        QCOMPARE(dialog.getSelectionType(), 0);
    }

    // Each kind of choice comes back as its type, with the way the dialog was left.
    void userChoice_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("leaveBy");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("pdf");
        // The PDF button sets pdfRequested and Print does not, though both accept. Cancel, the
        // window's close and Escape all reject, yet the type clicked before leaving is still
        // returned by getSelectionType.
        QTest::newRow("current, print") << 0 << 4 << "pushButtonPrint" << int(QDialog::Accepted) << false;
        QTest::newRow("all, pdf") << 0 << 1 << "pushButtonPDF" << int(QDialog::Accepted) << true;
        QTest::newRow("locked, pdf") << 0 << 2 << "pushButtonPDF" << int(QDialog::Accepted) << true;
        QTest::newRow("drafts, print") << 0 << 3 << "pushButtonPrint" << int(QDialog::Accepted) << false;
        QTest::newRow("range, cancel") << 0 << 5 << "pushButtonCancel" << int(QDialog::Rejected) << false;
        QTest::newRow("close button") << 0 << 1 << "close" << int(QDialog::Rejected) << false;
        QTest::newRow("escape") << 0 << 2 << "escape" << int(QDialog::Rejected) << false;
        QTest::newRow("album, ok") << 1 << 3 << "pushButtonOk" << int(QDialog::Accepted) << false;
        QTest::newRow("album, cancel") << 1 << 4 << "pushButtonCancel" << int(QDialog::Rejected) << false;
    }

    void userChoice()
    {
        QFETCH(int, mode);
        QFETCH(int, type);
        QFETCH(QString, leaveBy);
        QFETCH(int, result);
        QFETCH(bool, pdf);

        MXVEntrySelectorWidget dialog(mode);
        const int got = ModalDriver::exec(dialog, [&] {
            // On the indicator: a wide button takes clicks only on its indicator and text.
            QRadioButton* choice = radio(dialog, type);
            QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(6, choice->height() / 2));
            // "close" and "escape" are not button names: they stand for closing the window and
            // pressing Escape.
            if (leaveBy == QLatin1String("close"))
                dialog.close();
            else if (leaveBy == QLatin1String("escape"))
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                QTest::mouseClick(dialog.findChild<QPushButton*>(leaveBy), Qt::LeftButton);
        });
        QCOMPARE(got, result);
        QCOMPARE(dialog.pdfRequested, pdf);
        QCOMPARE(dialog.getSelectionType(), type);
    }

    // The range is handed back as typed, letters and all; nothing checks it.
    void typedRangeSelectsRange()
    {
        MXVEntrySelectorWidget dialog(0);
        // Type 1 is checked beforehand; typing into the range fields is expected to move the
        // choice to type 5.
        dialog.setSelectionType(1);
        const int got = ModalDriver::exec(dialog, [&] {
            auto* from = dialog.findChild<QLineEdit*>(QStringLiteral("lineEditEntry5From"));
            auto* to = dialog.findChild<QLineEdit*>(QStringLiteral("lineEditEntry5To"));
            QTest::keyClicks(from, QStringLiteral("7"));
            // The to-number holds a letter and a space; nothing in the field stops them.
            QTest::keyClicks(to, QStringLiteral("12b x"));
            QTest::mouseClick(button(dialog, "pushButtonPrint"), Qt::LeftButton);
        });
        QCOMPARE(got, int(QDialog::Accepted));
        QCOMPARE(dialog.getSelectionType(), 5);
        QCOMPARE(dialog.getFromNumber(), QStringLiteral("7"));
        QCOMPARE(dialog.getToNumber(), QStringLiteral("12b x"));
        // The numbers are the caller's to resolve; the dialog opens no diary.
        QVERIFY(QSqlDatabase::connectionNames().isEmpty());
    }

    // When printing, only "PDF speichern" and "Drucken" accept: Enter does nothing.
    void printModeEnterDoesNotAccept()
    {
        MXVEntrySelectorWidget dialog(0);
        dialog.setSelectionType(4);
        const int got = ModalDriver::exec(dialog, [&] {
            // Return on the focused radio button and Enter on the dialog both leave it open; only
            // the PDF button then closes it.
            radio(dialog, 4)->setFocus();
            QTest::keyClick(radio(dialog, 4), Qt::Key_Return);
            QTest::keyClick(&dialog, Qt::Key_Enter);
            QVERIFY(dialog.isVisible());
            QTest::mouseClick(button(dialog, "pushButtonPDF"), Qt::LeftButton);
        });
        QCOMPARE(got, int(QDialog::Accepted));
        QVERIFY(dialog.pdfRequested);
        QCOMPARE(dialog.getSelectionType(), 4);
    }

    void presetRangeKeepsChoice()
    {
        MXVEntrySelectorWidget dialog(0);
        dialog.setSelectionType(1);
        // Setting the range numbers in code, unlike typing them, leaves the checked type at 1, and
        // both texts come back exactly as given.
        dialog.setFromNumber(QStringLiteral("003a"));
        dialog.setToNumber(QStringLiteral("abc"));
        QCOMPARE(dialog.getSelectionType(), 1);
        QCOMPARE(dialog.getFromNumber(), QStringLiteral("003a"));
        QCOMPARE(dialog.getToNumber(), QStringLiteral("abc"));
    }

    void setSelectionType_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("after");
        // Types 1 to 5 check their button from an empty start; 0 and 9 from an empty start check
        // none. Code cannot empty the exclusive group either: 0 after 2 and -1 after 5 keep the
        // earlier button checked.
        for (int t = 1; t <= 5; ++t)
            QTest::addRow("none -> %d", t) << 0 << t << t;
        QTest::newRow("3 -> 4") << 3 << 4 << 4;
        QTest::newRow("none -> 0") << 0 << 0 << 0;
        QTest::newRow("none -> 9") << 0 << 9 << 0;
        // Exclusive buttons: an unknown type cannot clear the checked one.
        QTest::newRow("2 -> 0") << 2 << 0 << 2;
        QTest::newRow("5 -> -1") << 5 << -1 << 5;
    }

    void setSelectionType()
    {
        QFETCH(int, before);
        QFETCH(int, set);
        QFETCH(int, after);
        MXVEntrySelectorWidget dialog(0);
        // before 0 means no call, so the dialog starts with nothing checked.
        if (before)
            dialog.setSelectionType(before);
        dialog.setSelectionType(set);
        QCOMPARE(dialog.getSelectionType(), after);
        // Only the button of the expected type is checked, and none when that type is 0.
        for (int t = 1; t <= 5; ++t)
            QCOMPARE(radio(dialog, t)->isChecked(), t == after);
    }

    void infoText()
    {
        // Mode 1 starts with the default prompt; setInfoText replaces the label text as given.
        MXVEntrySelectorWidget dialog(1);
        auto* label = dialog.findChild<QLabel*>(QStringLiteral("label"));
        QCOMPARE(label->text(), QStringLiteral("Bitte wählen Sie hier die Bautagesberichte aus:"));
        dialog.setInfoText(QStringLiteral("Berichte für das Fotoalbum:"));
        QCOMPARE(label->text(), QStringLiteral("Berichte für das Fotoalbum:"));
    }
};

RVZ_TEST_MAIN(TestEntrySelector)
#include "tst_entryselector.moc"
