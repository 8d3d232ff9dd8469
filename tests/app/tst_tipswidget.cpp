/*
 * Drives MXVTipsWidget in its two modes, the tips dialog and the welcome page, under a German
 * default locale and with the store cleared before each test. Helpers find the dialog's children
 * by object name and collect link targets from the shown page, and storedTip reads the last-shown
 * index. The tests cover the form's texts, which tip each construction shows and stores, the Next
 * button wrapping around, and the show-on-start check box keys. They also cover how welcome links
 * act while the dialog runs modally.
 */
#include "app/MXVTipsWidget.h"
#include "common/SettingsKeys.h"
#include "resources/RvzResources.h"

#include "DesktopRecorder.h"
#include "ModalDriver.h"
#include "TestMain.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSettings>
#include <QTextBlock>
#include <QTextBrowser>

namespace {

QTextBrowser* browser(MXVTipsWidget& dialog)
{
    // Lookups go by the object names the form gives its widgets; a renamed widget makes these
    // helpers return null.
    return dialog.findChild<QTextBrowser*>(QStringLiteral("textBrowser"));
}

QCheckBox* checkBox(MXVTipsWidget& dialog)
{
    return dialog.findChild<QCheckBox*>(QStringLiteral("checkBoxShowTips"));
}

QPushButton* button(MXVTipsWidget& dialog, const char* name)
{
    return dialog.findChild<QPushButton*>(QLatin1String(name));
}

// The link targets of the page shown, in order.
QStringList links(MXVTipsWidget& dialog)
{
    QStringList hrefs;
    // Walks every block and each fragment in it, collecting the href of anchor fragments, so the
    // order is that of the text.
    for (QTextBlock b = browser(dialog)->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor())
                hrefs << it.fragment().charFormat().anchorHref();
    return hrefs;
}

int storedTip()
{
    // -99 marks an absent key, distinct from any index a tip could have.
    return QSettings().value(QLatin1String(SettingsKeys::LastShownTip), -99).toInt();
}

} // namespace

class TestTipsWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        RvzResources::init();
        // The expected texts below are German, and welcomeLinks restores this locale after
        // changing it.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    void init() { QSettings().clear(); }

    void form()
    {
        // The second argument selects the mode: false gives the tips dialog, true the welcome
        // page.
        MXVTipsWidget tips(nullptr, false);
        QCOMPARE(tips.objectName(), QStringLiteral("MXVTipsWidgetClass"));
        QCOMPARE(tips.windowTitle(), QStringLiteral("Tipps und Tricks"));
        QCOMPARE(checkBox(tips)->text(), QStringLiteral("Tipps beim Starten anzeigen"));
        QCOMPARE(button(tips, "pushButtonNext")->text(), QStringLiteral("Nächster Tipp"));
        QCOMPARE(button(tips, "pushButtonClose")->text(), QStringLiteral("Schließen"));
        QVERIFY(!button(tips, "pushButtonClose")->autoDefault());
        // At least the form's minimum; more where its texts and buttons need it.
        QVERIFY(tips.minimumWidth() >= 350 && tips.minimumHeight() >= 200);
        QVERIFY(!tips.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
        QVERIFY(!tips.windowIcon().isNull());
        // Tips mode has 21 pages; the welcome mode below has only one.
        QCOMPARE(tips.pageCount(), 21);

        MXVTipsWidget welcome(nullptr, true);
        QCOMPARE(welcome.windowTitle(), QStringLiteral("Starthilfe"));
        QCOMPARE(checkBox(welcome)->text(), QStringLiteral("Beim Start anzeigen"));
        QCOMPARE(button(welcome, "pushButtonNext")->text(), QStringLiteral("Tipps anzeigen"));
        // The welcome browser does not follow links itself; its anchors are acted on through
        // anchorClicked, as welcomeLinksAct drives.
        QVERIFY(!browser(welcome)->openLinks());
        QCOMPARE(welcome.pageCount(), 1);
        QVERIFY(browser(welcome)->toPlainText().startsWith(QStringLiteral("Willkommen!")));
    }

    // Every start shows the tip after the one shown last and stores it.
    void tipOfTheStart_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("first start") << QVariant() << 0;
        // Indices are 0-based while tips are numbered from 1: stored 20 is tip 21, the last, so
        // the next is 0, as for 57 or -8, which lie outside 0 to 20.
        QTest::newRow("after tip 21") << QVariant(20) << 0;
        QTest::newRow("after tip 6") << QVariant(5) << 6;
        QTest::newRow("after tip 20") << QVariant(19) << 20;
        QTest::newRow("index beyond the tips") << QVariant(57) << 0;
        QTest::newRow("negative index") << QVariant(-8) << 0;
    }

    void tipOfTheStart()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, shown);
        if (stored.isValid())
            QSettings().setValue(QLatin1String(SettingsKeys::LastShownTip), stored);
        MXVTipsWidget tips(nullptr, false);
        QCOMPARE(tips.currentIndex(), shown);
        // Construction alone already stores the index shown, so the next start moves on.
        QCOMPARE(storedTip(), shown);
        // The plain text starts with Nr., the index plus one, a colon and a line break, for
        // example Nr. 7 for stored 5.
        QVERIFY2(browser(tips)->toPlainText().startsWith(QStringLiteral("Nr. %1:\n").arg(shown + 1)),
                 qPrintable(browser(tips)->toPlainText()));
    }

    void nextTipWrapsAround()
    {
        // Stored 19 makes the dialog show index 20, the last tip, so one Next must wrap to index
        // 0.
        QSettings().setValue(QLatin1String(SettingsKeys::LastShownTip), 19);
        MXVTipsWidget tips(nullptr, false);
        QVERIFY(browser(tips)->toPlainText().startsWith(QStringLiteral("Nr. 21:")));
        QTest::mouseClick(button(tips, "pushButtonNext"), Qt::LeftButton);
        QVERIFY(browser(tips)->toPlainText().startsWith(QStringLiteral("Nr. 1:\nHinweis: Um Hinweise")));
        // Each Next click stores the newly shown index at once.
        QCOMPARE(storedTip(), 0);
        QTest::mouseClick(button(tips, "pushButtonNext"), Qt::LeftButton);
        QVERIFY(browser(tips)->toPlainText().startsWith(QStringLiteral("Nr. 2:")));
        QCOMPARE(storedTip(), 1);
    }

    void tipsAreDistinctAndNumbered()
    {
        const QStringList tips = MXVTipsWidget::tipTexts();
        QCOMPARE(tips.size(), 21);
        // A set built from the texts has 21 members only if no two tips are equal.
        QCOMPARE(QSet<QString>(tips.begin(), tips.end()).size(), 21);
        // Each tip's HTML begins with its bold 1-based number.
        for (int i = 0; i < tips.size(); ++i)
            QVERIFY(tips.at(i).startsWith(
                QStringLiteral("<span style=\" font-weight:600;\">Nr. %1:</span><br />").arg(i + 1)));
    }

    // The check box stores its state under the key of the mode at every change.
    void showOnStartSetting_data()
    {
        QTest::addColumn<bool>("welcome");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("otherKey");
        QTest::newRow("tips") << false << SettingsKeys::ShowTipsOnStart
                              << SettingsKeys::ShowWelcomePageOnStart;
        QTest::newRow("welcome") << true << SettingsKeys::ShowWelcomePageOnStart
                                 << SettingsKeys::ShowTipsOnStart;
    }

    void showOnStartSetting()
    {
        QFETCH(bool, welcome);
        QFETCH(QString, key);
        QFETCH(QString, otherKey);
        {
            MXVTipsWidget dialog(nullptr, welcome);
            // With the cleared store the box starts unchecked and the key absent; checking it
            // writes true immediately, while the dialog is still open.
            QVERIFY(!checkBox(dialog)->isChecked());
            QVERIFY(!QSettings().contains(key));
            QTest::mouseClick(checkBox(dialog), Qt::LeftButton);
            QCOMPARE(QSettings().value(key), QVariant(true));
        }
        {
            MXVTipsWidget dialog(nullptr, welcome);
            // A new dialog reads the stored true back, and unchecking stores false.
            QVERIFY(checkBox(dialog)->isChecked());
            QTest::mouseClick(checkBox(dialog), Qt::LeftButton);
            QCOMPARE(QSettings().value(key), QVariant(false));
        }
        MXVTipsWidget dialog(nullptr, welcome);
        QVERIFY(!checkBox(dialog)->isChecked());
        // Neither mode ever writes the other mode's key.
        QVERIFY(!QSettings().contains(otherKey));
    }

    // The video course is offered under German only.
    void welcomeLinks_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("hrefs");
        const QStringList all = {"openDemoProject", "startYouTube", "startProgram"};
        const QStringList two = {"openDemoProject", "startProgram"};
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << all;
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedKingdom) << two;
        QTest::newRow("Spanish") << QLocale(QLocale::Spanish, QLocale::Spain) << two;
    }

    void welcomeLinks()
    {
        QFETCH(QLocale, locale);
        QFETCH(QStringList, hrefs);
        // The locale is set only for construction, so the link list is fixed then; German is
        // restored before the check so later tests see it.
        QLocale::setDefault(locale);
        MXVTipsWidget welcome(nullptr, true);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(links(welcome), hrefs);
        QCOMPARE(welcome.currentIndex(), 0);
    }

    // The video course opens in the browser and the page stays; "Direkt zum
    // Programm" closes it; an unknown link does nothing.
    void welcomeLinksAct()
    {
        DesktopRecorder desktop;
        MXVTipsWidget welcome(nullptr, true);
        bool stayedOpen = false;
        // stayedOpen is taken before startProgram, so it shows the video link and the unknown link
        // both left the dialog open.
        const int result = ModalDriver::exec(welcome, [&] {
            emit browser(welcome)->anchorClicked(QUrl(QStringLiteral("startYouTube")));
            emit browser(welcome)->anchorClicked(QUrl(QStringLiteral("elsewhere")));
            stayedOpen = welcome.isVisible();
            emit browser(welcome)->anchorClicked(QUrl(QStringLiteral("startProgram")));
        });
        QVERIFY(stayedOpen);
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY(!welcome.isVisible());
        // Only the video course link opened an address; the unknown link opened none.
        QCOMPARE(desktop.urls, QList<QUrl>{QUrl(QLatin1String(MXVTipsWidget::VideoCourseAddress))});
    }

    void closeButtonCloses()
    {
        MXVTipsWidget tips(nullptr, false);
        const int result = ModalDriver::exec(
            tips, [&] { QTest::mouseClick(button(tips, "pushButtonClose"), Qt::LeftButton); });
        QCOMPARE(result, int(QDialog::Accepted));
    }
};

RVZ_TEST_MAIN(TestTipsWidget)
#include "tst_tipswidget.moc"
