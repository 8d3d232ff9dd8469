/*
 * Tests the company entry dialog through its child widgets, which it finds by object name. It
 * checks the title, category, type label and choice group for each mode, and that the radio
 * buttons switch label and category. It checks how OK and Cancel set the result and what the
 * getters return, and when a German language setting brings up a message box after OK. Every test
 * starts in English through init(). MessageBoxRecorder is queried for the boxes shown while it
 * lives, so each test creates one before it clicks OK.
 */
#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include "masterdata/MXVCompanyDialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>

class TestCompanyDialog : public QObject
{
    Q_OBJECT

    static void setLanguage(QLocale::Language language)
    {
        // Removing the stored flag each time makes the notice due again, so a box ticked in
        // personalDataNotice cannot silence it for a later test.
        QSettings settings;
        settings.setValue("language", int(language));
        settings.remove("Messages/dontShowDataProtectionMsg");
    }

private slots:
    void init() { setLanguage(QLocale::English); }

    // Mode 1 gives category 2 with the trade label, mode 2 gives category 1 with the type label,
    // and mode 3 shows the choice group and starts on the company side, category 2.
    void modes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("typeLabel");
        QTest::addColumn<bool>("choice");
        QTest::newRow("firm") << 1 << "Gewerk / Baufirma anlegen" << 2 << "Gewerk:" << false;
        QTest::newRow("person") << 2 << "Am Bau beteiligte Person anlegen" << 1 << "Typ:" << false;
        QTest::newRow("either") << 3 << "Am Bau beteiligte Person / Baufirma anlegen" << 2
                                << "Gewerk:" << true;
    }

    void modes()
    {
        QFETCH(int, mode);
        QFETCH(QString, title);
        QFETCH(int, category);
        QFETCH(QString, typeLabel);
        QFETCH(bool, choice);
        MXVCompanyDialog dialog(mode);
        QCOMPARE(dialog.windowTitle(), title);
        QCOMPARE(dialog.toolTip(), title);
        QCOMPARE(dialog.getCategory(), category);
        QCOMPARE(dialog.findChild<QLabel*>("lbl_type")->text(), typeLabel);
        QCOMPARE(dialog.findChild<QGroupBox*>("gBx_changeType")->isHidden(), !choice);
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
        // At least the form's sizes; more where the texts and buttons need it.
        QVERIFY(dialog.minimumWidth() >= 400 && dialog.minimumHeight() >= 100);
        // With the choice group shown the dialog is at least 211 high.
        if (choice) {
            QVERIFY(dialog.width() >= 400 && dialog.height() >= 211);
            QVERIFY(dialog.findChild<QRadioButton*>("rdBt_addCompany")->isChecked());
            QVERIFY(!dialog.findChild<QRadioButton*>("rdBt_addPerson")->isChecked());
        } else {
            // The upper bound of 211 catches a hidden choice group that still takes room.
            QVERIFY(dialog.width() >= 400 && dialog.height() >= 125 && dialog.height() < 211);
        }
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Focus arrives only after the window is shown, so QTRY_COMPARE polls until the company
        // field has it, in every mode.
        QTRY_COMPARE(QApplication::focusWidget(), dialog.findChild<QLineEdit*>("le_company"));
    }

    void choiceFollowsRadioButtons()
    {
        MXVCompanyDialog dialog(3);
        // click() toggles the buttons as a user would, so the label and category must follow the
        // buttons' signals.
        dialog.findChild<QRadioButton*>("rdBt_addPerson")->click();
        QCOMPARE(dialog.findChild<QLabel*>("lbl_type")->text(), QStringLiteral("Typ:"));
        QCOMPARE(dialog.getCategory(), 1);
        dialog.findChild<QRadioButton*>("rdBt_addCompany")->click();
        QCOMPARE(dialog.findChild<QLabel*>("lbl_type")->text(), QStringLiteral("Gewerk:"));
        QCOMPARE(dialog.getCategory(), 2);
    }

    void okAndCancel_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<int>("result");
        // OK with every field empty is refused, one filled field is enough, and blanks count as
        // content because nothing is trimmed.
        QTest::newRow("all empty") << ""
                                   << ""
                                   << "" << false << int(QDialog::Rejected);
        QTest::newRow("only a type") << ""
                                     << ""
                                     << "Bauherr" << false << int(QDialog::Accepted);
        QTest::newRow("blanks count") << "  "
                                      << ""
                                      << "" << false << int(QDialog::Accepted);
        QTest::newRow("all three") << "Holz AG"
                                   << "Zander"
                                   << "Zimmerer" << false << int(QDialog::Accepted);
        QTest::newRow("cancel after typing") << "Holz AG"
                                             << "Zander"
                                             << "" << true << int(QDialog::Rejected);
    }

    void okAndCancel()
    {
        QFETCH(QString, company);
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(bool, cancel);
        QFETCH(int, result);
        MessageBoxRecorder boxes;
        MXVCompanyDialog dialog(1);
        // open() shows the dialog without blocking, so the test can fill the fields and click
        // afterwards.
        dialog.open();
        dialog.findChild<QLineEdit*>("le_company")->setText(company);
        dialog.findChild<QLineEdit*>("le_name")->setText(name);
        dialog.findChild<QLineEdit*>("le_type")->setText(type);
        (cancel ? dialog.findChild<QPushButton*>("pBt_cancel") : dialog.findChild<QPushButton*>("pBt_ok"))
            ->click();
        QCOMPARE(dialog.result(), result);
        QVERIFY(!dialog.isVisible());
        if (result == QDialog::Accepted) {
            QCOMPARE(dialog.getCompany(), company);
            QCOMPARE(dialog.getLastname(), name);
            QCOMPARE(dialog.getType(), type);
        } else {
            // The cancel row typed text before it clicked, so the getters give only what an
            // accepted dialog took.
            QVERIFY(dialog.getCompany().isEmpty());
            QVERIFY(dialog.getLastname().isEmpty());
            QVERIFY(dialog.getType().isEmpty());
        }
        QVERIFY(boxes.isEmpty()); // English: no personal-data notice
    }

    // German users see the personal-data notice after a good OK only, until they tick it away.
    void personalDataNotice()
    {
        // German alone brings the notice, and init() has cleared the stored flag.
        setLanguage(QLocale::German);
        MessageBoxRecorder boxes;
        {
            // An empty OK is refused before any notice, so no box appears.
            MXVCompanyDialog dialog(2);
            dialog.open();
            dialog.findChild<QPushButton*>("pBt_ok")->click();
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
            QVERIFY(boxes.isEmpty());
        }
        {
            MXVCompanyDialog dialog(2);
            dialog.open();
            dialog.findChild<QLineEdit*>("le_name")->setText("Zander");
            // Ticking the box's check box stores the flag, so the third dialog shows no second box
            // and the count stays 1.
            boxes.setCheckBoxAnswer(true);
            dialog.findChild<QPushButton*>("pBt_ok")->click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().title, QStringLiteral("Erfassung personenbezogener Daten"));
        }
        {
            MXVCompanyDialog dialog(1);
            dialog.open();
            dialog.findChild<QLineEdit*>("le_company")->setText("Holz AG");
            dialog.findChild<QPushButton*>("pBt_ok")->click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(boxes.count(), 1);
        }
    }
};

RVZ_TEST_MAIN(TestCompanyDialog)
#include "tst_companydialog.moc"
