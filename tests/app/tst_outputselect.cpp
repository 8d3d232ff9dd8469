#include "ModalDriver.h"
#include "TestMain.h"

#include "app/MXVOutputSelectDialog.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSettings>

#include <functional>

class TestOutputSelect : public QObject
{
    Q_OBJECT

    static QVariant stored() { return QSettings().value(QStringLiteral("OutputSelectDialog/checkboxState")); }

private slots:
    void init() { QSettings().clear(); }

    void controlsPerKind_data()
    {
        QTest::addColumn<bool>("withOption");
        QTest::newRow("company list") << true;
        QTest::newRow("project data sheet") << false;
    }

    void controlsPerKind()
    {
        QFETCH(bool, withOption);
        QPixmap iconPixmap(16, 16);
        iconPixmap.fill(Qt::red);
        MXVOutputSelectDialog dialog(QIcon(iconPixmap), withOption);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Ausgabe wählen"));
        QVERIFY(!dialog.windowIcon().isNull());
        QCOMPARE(dialog.minimumWidth(), 160);
        QCOMPARE(dialog.outputKind, 0);
        QVERIFY(dialog.btnPdfOutput->isVisible());
        QVERIFY(dialog.btnPrint->isVisible());
        QCOMPARE(dialog.checkBox->isVisible(), withOption);
        QCOMPARE(dialog.btnCancel->isVisible(), !withOption);
        // The unplaced control still belongs to the dialog.
        QCOMPARE(dialog.btnCancel->parent(), &dialog);
        QCOMPARE(dialog.checkBox->parent(), &dialog);
        QCOMPARE(dialog.btnPrint->text(), QStringLiteral("&Drucken"));
        QCOMPARE(dialog.btnPdfOutput->text(), QStringLiteral("&PDF speichern"));
        QCOMPARE(dialog.checkBox->text(), QStringLiteral("&Listen mit Seitenumbruch trennen"));
    }

    void leave_data()
    {
        QTest::addColumn<bool>("withOption");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QString>("leaveBy");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("stored"); // invalid: nothing written
        QTest::newRow("print") << true << false << "btnPrint" << int(QDialog::Accepted) << 0
                               << QVariant(false);
        QTest::newRow("pdf, ticked") << true << true << "btnPdfOutput" << int(QDialog::Accepted) << 1
                                     << QVariant(true);
        QTest::newRow("print, ticked")
            << true << true << "btnPrint" << int(QDialog::Accepted) << 0 << QVariant(true);
        QTest::newRow("escape, ticked")
            << true << true << "escape" << int(QDialog::Rejected) << 0 << QVariant();
        QTest::newRow("close, ticked")
            << true << true << "close" << int(QDialog::Rejected) << 0 << QVariant();
        QTest::newRow("no option, pdf")
            << false << false << "btnPdfOutput" << int(QDialog::Accepted) << 1 << QVariant(false);
        QTest::newRow("no option, cancel")
            << false << false << "btnCancel" << int(QDialog::Rejected) << 0 << QVariant();
        QTest::newRow("no option, escape")
            << false << false << "escape" << int(QDialog::Rejected) << 0 << QVariant();
    }

    void leave()
    {
        QFETCH(bool, withOption);
        QFETCH(bool, tick);
        QFETCH(QString, leaveBy);
        QFETCH(int, result);
        QFETCH(int, kind);
        QFETCH(QVariant, stored);

        MXVOutputSelectDialog dialog(QIcon(), withOption);
        const int got = ModalDriver::exec(dialog, [&] {
            if (tick)
                QTest::mouseClick(dialog.checkBox, Qt::LeftButton, {},
                                  QPoint(6, dialog.checkBox->height() / 2));
            if (leaveBy == QLatin1String("escape"))
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else if (leaveBy == QLatin1String("close"))
                dialog.close();
            else
                QTest::mouseClick(dialog.findChild<QPushButton*>(leaveBy), Qt::LeftButton);
        });
        QCOMPARE(got, result);
        QCOMPARE(dialog.outputKind, kind);
        QCOMPARE(this->stored().isValid(), stored.isValid());
        if (stored.isValid())
            QCOMPARE(this->stored().toBool(), stored.toBool());
    }

    // The box opens as the last accepted dialog of either kind left it.
    void checkBoxRemembered()
    {
        {
            MXVOutputSelectDialog dialog(QIcon(), true);
            QVERIFY(!dialog.checkBox->isChecked());
            dialog.checkBox->setChecked(true);
            dialog.btnPrint_clicked();
        }
        {
            MXVOutputSelectDialog dialog(QIcon(), true);
            QVERIFY(dialog.checkBox->isChecked());
            dialog.reject();
        }
        {
            MXVOutputSelectDialog dialog(QIcon(), false);
            QVERIFY(!dialog.checkBox->isChecked());
            dialog.btnPdfOutput_clicked();
        }
        MXVOutputSelectDialog dialog(QIcon(), true);
        QVERIFY(!dialog.checkBox->isChecked());
    }

    // No default button: Enter leaves the dialog open, Space presses the focused button.
    void enterPressesNothing()
    {
        MXVOutputSelectDialog dialog(QIcon(), false);
        const int got = ModalDriver::exec(dialog, [&] {
            dialog.btnPdfOutput->setFocus();
            QTest::keyClick(dialog.btnPdfOutput, Qt::Key_Return);
            QTest::keyClick(dialog.btnPdfOutput, Qt::Key_Enter);
            QVERIFY(dialog.isVisible());
            QCOMPARE(dialog.outputKind, 0);
            QTest::keyClick(dialog.btnPdfOutput, Qt::Key_Space);
        });
        QCOMPARE(got, int(QDialog::Accepted));
        QCOMPARE(dialog.outputKind, 1);
        QVERIFY(!dialog.btnPdfOutput->isDefault());
        QVERIFY(!dialog.btnPrint->isDefault());
        QVERIFY(!dialog.btnCancel->isDefault());
    }
};

RVZ_TEST_MAIN(TestOutputSelect)
#include "tst_outputselect.moc"
