/*
 * Checks when the document asks for its personal-data notice, first through a recorder that
 * captures message box requests and can answer their check box, then through a real modal box
 * handled by ModalDriver. The language setting decides whether the notice is wanted. The key
 * Messages/dontShowDataProtectionMsg, stored once the box's check box comes back ticked,
 * suppresses it afterwards. Each test removes that key first so a value left by another run cannot
 * hide the box.
 */
#include "MessageBoxRecorder.h"
#include "ModalDriver.h"
#include "TestMain.h"

#include "document/MXVDocument.h"

#include <QCheckBox>
#include <QLocale>
#include <QMessageBox>
#include <QSettings>

// The personal-data notice shown when people are added to a diary.
class TestDataProtection : public QObject
{
    Q_OBJECT

private slots:
    void dataProtectionMessage()
    {
        QSettings settings;
        settings.remove(QStringLiteral("Messages/dontShowDataProtectionMsg"));
        settings.setValue(QStringLiteral("language"), int(QLocale::English));
        {
            MessageBoxRecorder boxes;
            MXVDocument::showDataProtectionMessage();
            // With English selected, no box is requested at all.
            QVERIFY(boxes.isEmpty());
        }

        settings.setValue(QStringLiteral("language"), int(QLocale::German));
        {
            // Shown at every addition while the box is not ticked.
            MessageBoxRecorder boxes;
            MXVDocument::showDataProtectionMessage();
            MXVDocument::showDataProtectionMessage();
            // As long as the check box comes back unticked nothing is stored, so two calls give
            // two boxes.
            QCOMPARE(boxes.count(), 2);
            const MXVMessageBox::Request box = boxes.last();
            QCOMPARE(box.icon, MXVMessageBox::Information);
            QCOMPARE(box.title, QStringLiteral("Erfassung personenbezogener Daten"));
            QCOMPARE(box.checkBoxText, QStringLiteral("Diese Meldung nicht mehr anzeigen"));
            QCOMPARE(box.textFormat, Qt::RichText);
            QVERIFY(box.text.contains(QStringLiteral("(gem. Art. 4 DSGVO)")));
            QVERIFY(box.text.contains(QStringLiteral("Muster-Einwilligungserklärung: <a href=\"https://")));
            QVERIFY(box.text.contains(QStringLiteral("&quot;Firma Müller Mitarbeiter AB&quot;. <br>")));
            QVERIFY(!settings.contains(QStringLiteral("Messages/dontShowDataProtectionMsg")));

            boxes.setCheckBoxAnswer(true);
            // The ticked answer still shows this box (count 3) and stores the key; the next call
            // then requests nothing.
            MXVDocument::showDataProtectionMessage();
            QCOMPARE(boxes.count(), 3);
            QCOMPARE(QSettings().value(QStringLiteral("Messages/dontShowDataProtectionMsg")).toBool(), true);
            MXVDocument::showDataProtectionMessage();
            QCOMPARE(boxes.count(), 3);
        }
    }

    // The real box: the check box reaches the caller.
    void dataProtectionMessageRealBox()
    {
        QSettings settings;
        settings.remove(QStringLiteral("Messages/dontShowDataProtectionMsg"));
        settings.setValue(QStringLiteral("language"), int(QLocale::German));
        bool seen = false;
        // The handler runs when the box becomes modal, ticks the check box and accepts, so the
        // tick must travel from the real box to the stored key.
        ModalDriver::whenModal<QMessageBox>([&seen](QMessageBox* box) {
            QVERIFY(box->checkBox());
            QCOMPARE(box->checkBox()->isChecked(), false);
            QVERIFY(box->text().contains(QStringLiteral("DSGVO")));
            box->checkBox()->setChecked(true);
            seen = true;
            box->accept();
        });
        MXVDocument::showDataProtectionMessage();
        QVERIFY(seen);
        QCOMPARE(QSettings().value(QStringLiteral("Messages/dontShowDataProtectionMsg")).toBool(), true);
    }
};

RVZ_TEST_MAIN(TestDataProtection)
#include "tst_dataprotection.moc"
