/*
 * Tests the sketch size dialog against the stored "sketch" settings. It checks what a new dialog
 * shows, what its Default, Ok and Cancel buttons change, and the range and step of the width box.
 * Each test starts with the group removed, so a dialog opens on the defaults unless the test
 * writes values first.
 */
#include "TestMain.h"

#include "common/CBtSettings.h"
#include "media/MXVSketchSizeDialog.h"

#include <QPushButton>
#include <QSpinBox>

class SketchSizeTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        CBtSettings settings;
        // Removing the group gives every test the defaults, 800 wide, that
        // reopeningShowsTheStoredValues expects. sync writes the removal out before a dialog reads
        // the settings.
        settings.remove(QStringLiteral("sketch"));
        settings.sync();
    }

    void defaultsThenCancelStoreNothing()
    {
        QVERIFY(CBtSettings::writeValue(QStringLiteral("sketch/width"), 1200));
        QVERIFY(CBtSettings::writeValue(QStringLiteral("sketch/height"), 900));
        MXVSketchSizeDialog dialog;
        dialog.show();
        QCOMPARE(dialog.widthBox()->value(), 1200);
        QCOMPARE(dialog.heightBox()->value(), 900);
        // Default refills only the boxes with 800 by 600; the Cancel that follows must leave the
        // stored 1200 by 900 as they were.
        dialog.findChild<QPushButton*>("pushButtonDefault")->click();
        QCOMPARE(dialog.widthBox()->value(), 800);
        QCOMPARE(dialog.heightBox()->value(), 600);
        dialog.findChild<QPushButton*>("pushButtonCancel")->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(MXVSketchSizeDialog::sketchSize(), QSize(1200, 900));
    }

    void reopeningShowsTheStoredValues()
    {
        {
            MXVSketchSizeDialog dialog;
            dialog.show();
            QCOMPARE(dialog.widthBox()->value(), 800);
            // A width of 0 is accepted and stored as it is.
            dialog.widthBox()->setValue(0);
            dialog.heightBox()->setValue(450);
            dialog.findChild<QPushButton*>("pushButtonOk")->click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        QCOMPARE(MXVSketchSizeDialog::sketchSize(), QSize(0, 450));
        {
            MXVSketchSizeDialog dialog;
            dialog.show();
            // Each dialog lives in its own block and is gone before the next one reads the
            // settings; Cancel discards the 300 given here.
            dialog.heightBox()->setValue(300);
            dialog.findChild<QPushButton*>("pushButtonCancel")->click();
        }
        MXVSketchSizeDialog dialog;
        dialog.show();
        QCOMPARE(dialog.widthBox()->value(), 0);
        QCOMPARE(dialog.heightBox()->value(), 450);
    }

    void aboveTenThousandCannotBeEntered()
    {
        MXVSketchSizeDialog dialog;
        dialog.show();
        QSpinBox* width = dialog.widthBox();
        width->selectAll();
        QTest::keyClicks(width, QStringLiteral("10010"));
        QVERIFY(width->value() <= 10000);
        // setValue clamps to the box's maximum, so 10010 ending as 10000 shows the upper limit.
        width->setValue(10010);
        QCOMPARE(width->value(), 10000);
        QCOMPARE(width->singleStep(), 10);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Bildgröße Skizzen"));
    }
};

RVZ_TEST_MAIN(SketchSizeTest)
#include "tst_sketchsize.moc"
