/*
 * Checks MXVBackupConfigDialog, which shows the file/NumberOfBackups setting in a spin box limited
 * to 0 to 25 with a default of 4. A stored value outside that range is shown clamped, and OK
 * writes the shown value. Cancel or reject leave the setting as it was, and the default button
 * only resets the spin box. ModalDriver runs each dialog modally and drives it from inside.
 */
#include "ModalDriver.h"
#include "TestMain.h"

#include "document/MXVBackupConfigDialog.h"

#include <QPushButton>
#include <QSettings>
#include <QSpinBox>

namespace {
const QString kKey = QStringLiteral("file/NumberOfBackups");
}

class TestBackupConfigDialog : public QObject
{
    Q_OBJECT

    // Runs the dialog modally; the action gets its spin box once it is shown.
    static int run(const std::function<void(MXVBackupConfigDialog&, QSpinBox*)>& action, int* shown = nullptr)
    {
        MXVBackupConfigDialog dialog;
        // A failing QVERIFY in this lambda returns only from the lambda. The value is recorded
        // before the action can change it.
        return ModalDriver::exec(dialog, [&] {
            auto* spinBox = dialog.findChild<QSpinBox*>(QStringLiteral("spinBox"));
            QVERIFY(spinBox);
            if (shown)
                *shown = spinBox->value();
            action(dialog, spinBox);
        });
    }

private slots:
    // Removing the key before each test function makes every case start with nothing stored.
    void init() { QSettings().remove(kKey); }

    void layout()
    {
        MXVBackupConfigDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Datensicherung Backups"));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
        auto* spinBox = dialog.findChild<QSpinBox*>(QStringLiteral("spinBox"));
        QVERIFY(spinBox);
        QCOMPARE(spinBox->minimum(), 0);
        QCOMPARE(spinBox->maximum(), 25);
        QCOMPARE(spinBox->value(), 4);
        // Equal minimum and maximum widths fix the spin box at seven widths of 'X' in the dialog's
        // font.
        QCOMPARE(spinBox->minimumWidth(), spinBox->maximumWidth());
        QCOMPARE(spinBox->minimumWidth(),
                 7 * QFontMetrics(dialog.font()).horizontalAdvance(QLatin1Char('X')));
    }

    void okStores_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("chosen"); // -1: leave the shown value
        QTest::addColumn<int>("expected");
        // 30 is shown as 25 and -2 as 0, and OK stores the clamped value; choosing 0 shows that 0
        // is stored rather than replaced by the default 4.
        QTest::newRow("nothing stored") << QVariant() << 4 << -1 << 4;
        QTest::newRow("zero") << QVariant(7) << 7 << 0 << 0;
        QTest::newRow("above the limit") << QVariant(30) << 25 << -1 << 25;
        QTest::newRow("negative") << QVariant(-2) << 0 << -1 << 0;
    }

    void okStores()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, shown);
        QFETCH(int, chosen);
        QFETCH(int, expected);
        // An invalid value leaves the key absent, as init left it.
        if (stored.isValid())
            QSettings().setValue(kKey, stored);

        int seen = -1;
        const int result = run(
            [chosen](MXVBackupConfigDialog& dialog, QSpinBox* spinBox) {
                if (chosen >= 0)
                    spinBox->setValue(chosen);
                ModalDriver::click(dialog, "okButton");
            },
            &seen);
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(seen, shown);
        QCOMPARE(QSettings().value(kKey).toInt(), expected);
    }

    void defaultsThenCancelStoresNothing()
    {
        // 30 opens as 25 and the default button sets 4, yet Cancel leaves 30 stored, so neither
        // opening the dialog nor the button writes the setting.
        QSettings().setValue(kKey, 30);
        const int result = run([](MXVBackupConfigDialog& dialog, QSpinBox* spinBox) {
            QCOMPARE(spinBox->value(), 25);
            spinBox->setValue(9);
            ModalDriver::click(dialog, "defaultButton");
            QCOMPARE(spinBox->value(), 4);
            ModalDriver::click(dialog, "cancelButton");
        });
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(QSettings().value(kKey).toInt(), 30);

        // With no key present, a reject after changing the value must still leave the key absent.
        QSettings().remove(kKey);
        run([](MXVBackupConfigDialog& dialog, QSpinBox* spinBox) {
            spinBox->setValue(12);
            dialog.reject();
        });
        QVERIFY(!QSettings().contains(kKey));
    }
};

RVZ_TEST_MAIN(TestBackupConfigDialog)
#include "tst_backupconfigdialog.moc"
