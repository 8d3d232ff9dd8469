/*
 * Tests the dialog that sets the photo image size kept under foto/imagesize. The tests cover the
 * spin box range of 300 to 5000 in steps of 10 with a pixel suffix, the default of 1000 for a
 * missing key, and the clamping of stored values outside the range. They also check that the
 * setting is written only when OK closes the dialog. Each editSize row starts from cleared
 * settings, stores its before value, runs the dialog with exec and compares the key afterwards.
 */
#include "TestMain.h"

#include "app/MXVFotoConfigDialog.h"

#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTimer>

class TestFotoConfig : public QObject
{
    Q_OBJECT

    static QVariant stored() { return QSettings().value(QStringLiteral("foto/imagesize")); }

private slots:
    // Cleared before each test function and data row, so a stored size never carries over.
    void init() { QSettings().clear(); }

    void form()
    {
        MXVFotoConfigDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Bildgröße Fotos"));
        QVERIFY(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        auto* spinBox = dialog.findChild<QSpinBox*>(QStringLiteral("spinBoxImageSize"));
        QCOMPARE(spinBox->minimum(), 300);
        QCOMPARE(spinBox->maximum(), 5000);
        QCOMPARE(spinBox->singleStep(), 10);
        QCOMPARE(spinBox->suffix(), QStringLiteral(" Pixel"));
    }

    void editSize_data()
    {
        QTest::addColumn<QVariant>("before"); // invalid: not in the settings
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("useDefault");
        QTest::addColumn<QString>("leaveBy");
        QTest::addColumn<QVariant>("after");
        // A missing key shows 1000, and only OK writes it.
        QTest::newRow("missing, cancel") << QVariant() << 1000 << false << "pbCancel" << QVariant();
        QTest::newRow("missing, ok") << QVariant() << 1000 << false << "pbOk" << QVariant(1000);
        QTest::newRow("stored, ok") << QVariant(2400) << 2400 << false << "pbOk" << QVariant(2400);
        // Out of range: shown clamped, stored clamped only on OK.
        QTest::newRow("too small, cancel") << QVariant(200) << 300 << false << "pbCancel" << QVariant(200);
        // 200 is below the minimum, so the spin box shows 300 and OK stores 300.
        QTest::newRow("too small, ok") << QVariant(200) << 300 << false << "pbOk" << QVariant(300);
        QTest::newRow("too large, escape") << QVariant(6000) << 5000 << false << "escape" << QVariant(6000);
        QTest::newRow("too large, ok") << QVariant(6000) << 5000 << false << "pbOk" << QVariant(5000);
        QTest::newRow("default, cancel") << QVariant(2400) << 2400 << true << "pbCancel" << QVariant(2400);
        // The default button resets the spin box to 1000 but writes nothing until OK.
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
        // exec blocks in its own event loop, so the checks are queued on a zero timer and run once
        // that loop starts. The window is awaited first so the clicks reach a shown dialog.
        QTimer::singleShot(0, &dialog, [&] {
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QCOMPARE(spinBox->value(), shown);
            if (useDefault) {
                QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("pbDefault")),
                                  Qt::LeftButton);
                QCOMPARE(spinBox->value(), 1000);
                QCOMPARE(stored(), before);
            }
            if (leaveBy == QLatin1String("escape"))
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                QTest::mouseClick(dialog.findChild<QPushButton*>(leaveBy), Qt::LeftButton);
        });
        // After exec returns, the key is compared with the row, and an invalid after means the key
        // must still be missing.
        dialog.exec();
        QCOMPARE(stored().isValid(), after.isValid());
        if (after.isValid())
            QCOMPARE(stored().toInt(), after.toInt());
    }
};

RVZ_TEST_MAIN(TestFotoConfig)
#include "tst_fotoconfig.moc"
