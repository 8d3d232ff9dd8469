/*
 * Tests the photo size dialog, which loads the "foto/imagesize" setting into a spin box and writes
 * the shown value back only when OK is pressed. init clears the settings before each row, so the
 * key is missing unless the row stores a value first. The dialog then runs modally through
 * ModalDriver, which sends the row's key presses and button clicks inside the loop and returns the
 * dialog's result. The rows pin down the shown default, the clamping and which exits store.
 */
#include "ModalDriver.h"
#include "TestMain.h"

#include "media/MXVFotoConfigDialog.h"

#include <QPushButton>
#include <QSettings>
#include <QSpinBox>

class TestFotoConfig : public QObject
{
    Q_OBJECT

    static QVariant stored() { return QSettings().value(QStringLiteral("foto/imagesize")); }

private slots:
    void init() { QSettings().clear(); }

    // The size field as the user meets it: in pixels, stepping by 10 (100 a
    // page) and never past 300 or 5000; OK stores what it shows.
    void sizeFieldSteps_data()
    {
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("after");
        // A missing key starts at 1000, so Up shows 1010 and Down 990; Page Down from 350 would
        // reach 250 but stops at 300.
        QTest::newRow("up") << QVariant() << int(Qt::Key_Up) << 1010;
        QTest::newRow("down") << QVariant() << int(Qt::Key_Down) << 990;
        QTest::newRow("page up") << QVariant(2400) << int(Qt::Key_PageUp) << 2500;
        QTest::newRow("up at the top") << QVariant(5000) << int(Qt::Key_Up) << 5000;
        QTest::newRow("page down near the bottom") << QVariant(350) << int(Qt::Key_PageDown) << 300;
    }

    void sizeFieldSteps()
    {
        QFETCH(QVariant, before);
        QFETCH(int, key);
        QFETCH(int, after);

        if (before.isValid())
            QSettings().setValue(QStringLiteral("foto/imagesize"), before);
        MXVFotoConfigDialog dialog;
        auto* spinBox = dialog.findChild<QSpinBox*>(QStringLiteral("spinBoxImageSize"));
        QVERIFY(spinBox);
        const int result = ModalDriver::exec(dialog, [&] {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Bildgröße Fotos"));
            QVERIFY(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
            spinBox->setFocus();
            QTest::keyClick(spinBox, Qt::Key(key));
            // The shown text carries the " Pixel" suffix.
            QCOMPARE(spinBox->text(), QStringLiteral("%1 Pixel").arg(after));
            ModalDriver::click(dialog, "pbOk");
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(stored().toInt(), after);
    }

    void editSize_data()
    {
        QTest::addColumn<QVariant>("before"); // invalid: not in the settings
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("useDefault");
        QTest::addColumn<QString>("leaveBy");
        QTest::addColumn<QVariant>("after");
        // Cancelling with the key missing writes nothing, while OK stores the 1000 shown.
        QTest::newRow("missing, cancel") << QVariant() << 1000 << false << "pbCancel" << QVariant();
        QTest::newRow("missing, ok") << QVariant() << 1000 << false << "pbOk" << QVariant(1000);
        QTest::newRow("stored, ok") << QVariant(2400) << 2400 << false << "pbOk" << QVariant(2400);
        // Out of range: shown clamped, stored clamped only on OK.
        QTest::newRow("too small, cancel") << QVariant(200) << 300 << false << "pbCancel" << QVariant(200);
        QTest::newRow("too small, ok") << QVariant(200) << 300 << false << "pbOk" << QVariant(300);
        QTest::newRow("too large, escape") << QVariant(6000) << 5000 << false << "escape" << QVariant(6000);
        QTest::newRow("too large, ok") << QVariant(6000) << 5000 << false << "pbOk" << QVariant(5000);
        // pbDefault sets the field to 1000 but writes nothing; the setting changes only if OK
        // follows.
        QTest::newRow("default, cancel") << QVariant(2400) << 2400 << true << "pbCancel" << QVariant(2400);
        QTest::newRow("default, ok") << QVariant(2400) << 2400 << true << "pbOk" << QVariant(1000);
    }

    void editSize()
    {
        QFETCH(QVariant, before);
        QFETCH(int, shown);
        QFETCH(bool, useDefault);
        QFETCH(QString, leaveBy);
        QFETCH(QVariant, after);

        if (before.isValid())
            QSettings().setValue(QStringLiteral("foto/imagesize"), before);
        MXVFotoConfigDialog dialog;
        auto* spinBox = dialog.findChild<QSpinBox*>(QStringLiteral("spinBoxImageSize"));
        ModalDriver::exec(dialog, [&] {
            QCOMPARE(spinBox->value(), shown);
            if (useDefault) {
                ModalDriver::click(dialog, "pbDefault");
                QCOMPARE(spinBox->value(), 1000);
                QCOMPARE(stored(), before);
            }
            if (leaveBy == QLatin1String("escape"))
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                ModalDriver::click(dialog, qPrintable(leaveBy));
        });
        // Presence is compared first, so a row that expects nothing stored fails if the dialog
        // wrote a value.
        QCOMPARE(stored().isValid(), after.isValid());
        if (after.isValid())
            QCOMPARE(stored().toInt(), after.toInt());
    }
};

RVZ_TEST_MAIN(TestFotoConfig)
#include "tst_fotoconfig.moc"
