/*
 * Tests the file-size rule that decides when a follow-up diary notice is due, the notice dialog
 * and the dialog that edits the limit. The limit lives under file/FileSize in QSettings. sizeRule
 * checks the conversion from bytes to MB and the comparison against the limit. limitSetting checks
 * the default. The two dialog tests drive each dialog modally and check the reported answers or
 * the stored key afterwards. Settings are cleared before every test function and data row, so each
 * row starts with the key missing unless it stores one itself.
 */
#include "ModalDriver.h"
#include "TestMain.h"

#include "app/MXVFileSizeConfigDialog.h"
#include "app/MXVFileSizeDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>

#include <functional>

// The size rule that decides on the follow-up diary notice, the notice itself
// and the dialog that sets the limit.
class TestFileSize : public QObject
{
    Q_OBJECT

    static QVariant storedLimit() { return QSettings().value(QStringLiteral("file/FileSize")); }

private slots:
    // Runs before each test function and each data row, so a limit stored by one row never reaches
    // the next.
    void init() { QSettings().clear(); }

    // Sizes are measured on real (sparse) files of the given length.
    void sizeRule_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("sizeMB");
        QTest::addColumn<bool>("notice");
        // The rows imply a unit of 1024000 bytes (102400000 / 100), with the fraction dropped:
        // 104857600 / 1024000 = 102.4 gives 102.
        QTest::newRow("100 MiB") << qint64(104857600) << 100 << 102 << true;
        // A notice is due only when the size is above the limit, not equal to it: 100 against 100
        // gives none, while 101 gives one.
        QTest::newRow("exactly 100 units") << qint64(102400000) << 100 << 100 << false;
        // 103423999 / 1024000 = 100.999, which still counts as 100.
        QTest::newRow("one byte short of 101") << qint64(103423999) << 100 << 100 << false;
        QTest::newRow("101 units") << qint64(103424000) << 100 << 101 << true;
        // With limit 0, any file of at least one whole unit gets a notice, and 1023999 bytes is
        // still 0 units.
        QTest::newRow("limit 0, small file") << qint64(1023999) << 0 << 0 << false;
        QTest::newRow("limit 0, one unit") << qint64(1024000) << 0 << 1 << true;
        QTest::newRow("empty file") << qint64(0) << 0 << 0 << false;
        // 3000000000 bytes is above the int range, and the row still expects 2929 (3000000000 /
        // 1024000 = 2929.69).
        QTest::newRow("beyond 2 GiB") << qint64(3000000000LL) << 2000 << 2929 << true;
    }

    void sizeRule()
    {
        QFETCH(qint64, bytes);
        QFETCH(int, limit);
        QFETCH(int, sizeMB);
        QFETCH(bool, notice);

        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("diary.bb2")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Resizing extends the empty file to the requested length, so even the largest row needs
        // no written content.
        QVERIFY(file.resize(bytes));
        file.close();
        // The size is read back from the file system, as the application would see it.
        const qint64 size = QFileInfo(file.fileName()).size();

        QCOMPARE(MXVFileSizeDialog::fileSizeInMB(size), sizeMB);
        QCOMPARE(MXVFileSizeDialog::isAboveLimit(size, limit), notice);
    }

    void limitSetting()
    {
        // With the key cleared by init, the limit falls back to 100. A stored 0 is returned as 0,
        // not replaced by the default.
        QCOMPARE(MXVFileSizeDialog::sizeLimitMB(), 100);
        QSettings().setValue(QStringLiteral("file/FileSize"), 250);
        QCOMPARE(MXVFileSizeDialog::sizeLimitMB(), 250);
        QSettings().setValue(QStringLiteral("file/FileSize"), 0);
        QCOMPARE(MXVFileSizeDialog::sizeLimitMB(), 0);
    }

    void noticeTexts()
    {
        // The size appears as given, followed by a fixed hint on a second line.
        const QString message = MXVFileSizeDialog::messageText(102);
        QCOMPARE(message, QStringLiteral("Diese Datei hat eine Größe von 102 MB.\nSie können eine Folgedatei "
                                         "anlegen, indem Sie die Stammdaten exportieren."));
        MXVFileSizeDialog dialog(nullptr, message);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Datei-Information"));
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("lblMessage"))->text(), message);
        QVERIFY(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!dialog.findChild<QCheckBox*>(QStringLiteral("checkBoxDontShowAgain"))->isChecked());
        // A fresh dialog reports neither answer before it has been shown.
        QVERIFY(!dialog.isOkClicked());
        QVERIFY(!dialog.isDontShowAgain());
    }

    void noticeAnswers_data()
    {
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QString>("leaveBy");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("dontShowAgain");
        QTest::newRow("ok") << false << "pbOk" << int(QDialog::Accepted) << true << false;
        QTest::newRow("ok, ticked") << true << "pbOk" << int(QDialog::Accepted) << true << true;
        QTest::newRow("cancel") << false << "pbCancel" << int(QDialog::Rejected) << false << false;
        // Cancel with the box ticked still reports the tick, but not OK.
        QTest::newRow("cancel, ticked") << true << "pbCancel" << int(QDialog::Rejected) << false << true;
        // Leaving without a button answers nothing, whatever the box shows.
        QTest::newRow("close button, ticked") << true << "close" << int(QDialog::Rejected) << false << false;
        QTest::newRow("escape, ticked") << true << "escape" << int(QDialog::Rejected) << false << false;
    }

    void noticeAnswers()
    {
        QFETCH(bool, tick);
        QFETCH(QString, leaveBy);
        QFETCH(int, result);
        QFETCH(bool, ok);
        QFETCH(bool, dontShowAgain);

        MXVFileSizeDialog dialog(nullptr, MXVFileSizeDialog::messageText(150));
        // The box is ticked with a mouse click, as a user would tick it, and the dialog is then
        // left the way the row names.
        const int got = ModalDriver::exec(dialog, [&] {
            if (tick)
                QTest::mouseClick(dialog.findChild<QCheckBox*>(QStringLiteral("checkBoxDontShowAgain")),
                                  Qt::LeftButton);
            if (leaveBy == QLatin1String("close"))
                dialog.close();
            else if (leaveBy == QLatin1String("escape"))
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                ModalDriver::click(dialog, leaveBy.toLatin1().constData());
        });
        QCOMPARE(got, result);
        QCOMPARE(dialog.isOkClicked(), ok);
        QCOMPARE(dialog.isDontShowAgain(), dontShowAgain);
    }

    void configDialog_data()
    {
        QTest::addColumn<QVariant>("before"); // invalid: not in the settings
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("typed"); // empty: nothing typed
        QTest::addColumn<bool>("useDefault");
        QTest::addColumn<QString>("leaveBy");
        QTest::addColumn<QVariant>("after");
        // A missing key shows 100. Cancel leaves the key missing, while OK writes 100 even though
        // nothing was changed.
        QTest::newRow("missing, cancel") << QVariant() << 100 << "" << false << "pbCancel" << QVariant();
        QTest::newRow("missing, ok") << QVariant() << 100 << "" << false << "pbOk" << QVariant(100);
        QTest::newRow("default, cancel") << QVariant(250) << 250 << "" << true << "pbCancel" << QVariant(250);
        QTest::newRow("default, escape") << QVariant(250) << 250 << "" << true << "escape" << QVariant(250);
        // The default button only sets the spin box to 100. The stored 250 changes only when OK
        // follows.
        QTest::newRow("default, ok") << QVariant(250) << 250 << "" << true << "pbOk" << QVariant(100);
        QTest::newRow("typed, ok") << QVariant(250) << 250 << "730" << false << "pbOk" << QVariant(730);
        // 2500 is above the spin box maximum of 2000, and the row expects the stored 250 to
        // remain.
        QTest::newRow("too large") << QVariant(250) << 250 << "2500" << false << "pbOk" << QVariant(250);
        // 0 is the spin box minimum and is stored as a real limit, not treated as missing.
        QTest::newRow("limit 0") << QVariant(250) << 250 << "0" << false << "pbOk" << QVariant(0);
    }

    void configDialog()
    {
        QFETCH(QVariant, before);
        QFETCH(int, shown);
        QFETCH(QString, typed);
        QFETCH(bool, useDefault);
        QFETCH(QString, leaveBy);
        QFETCH(QVariant, after);

        if (before.isValid())
            QSettings().setValue(QStringLiteral("file/FileSize"), before);
        MXVFileSizeConfigDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Einstellungen Stammdaten Export"));
        auto* spinBox = dialog.findChild<QSpinBox*>(QStringLiteral("spinBoxFileSize"));
        QCOMPARE(spinBox->minimum(), 0);
        QCOMPARE(spinBox->maximum(), 2000);
        QCOMPARE(spinBox->singleStep(), 10);

        ModalDriver::exec(dialog, [&] {
            QCOMPARE(spinBox->value(), shown);
            if (!typed.isEmpty()) {
                // selectAll makes the typed digits replace the shown value instead of being added
                // to it.
                spinBox->selectAll();
                QTest::keyClicks(spinBox, typed);
            }
            if (useDefault) {
                ModalDriver::click(dialog, "pbDefault");
                QCOMPARE(spinBox->value(), 100);
                // Right after the default button, the setting must still hold its value from
                // before the dialog.
                QCOMPARE(storedLimit(), before);
            }
            if (leaveBy == QLatin1String("escape"))
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                ModalDriver::click(dialog, leaveBy.toLatin1().constData());
        });
        // Validity is compared first, so a row expecting a missing key fails if anything was
        // written.
        QCOMPARE(storedLimit().isValid(), after.isValid());
        if (after.isValid())
            QCOMPARE(storedLimit().toInt(), after.toInt());
    }

    // Each showing reads the setting afresh.
    void configDialogRereads()
    {
        MXVFileSizeConfigDialog dialog;
        auto* spinBox = dialog.findChild<QSpinBox*>(QStringLiteral("spinBoxFileSize"));
        // The second show after a settings change displays 40, so the dialog loads the setting
        // each time it is shown, not only on construction.
        dialog.show();
        QCOMPARE(spinBox->value(), 100);
        dialog.hide();
        QSettings().setValue(QStringLiteral("file/FileSize"), 40);
        dialog.show();
        QCOMPARE(spinBox->value(), 40);
    }
};

RVZ_TEST_MAIN(TestFileSize)
#include "tst_filesize.moc"
