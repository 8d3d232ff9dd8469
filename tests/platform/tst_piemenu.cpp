/*
 * Exercises QtPieMenu, a round popup whose items sit in equal sectors of a ring, through hit
 * testing, placement, painting and mouse and keyboard use. Most tests build a fresh SevenItemMenu:
 * seven coloured icon items on a ring from radius 10 to 90. Each test opens it with popup and
 * drives it with QTest events in the menu's own coordinates, finding places on the ring with
 * itemCenter and middle. Choices are seen through the activated and canceled signals and through
 * each item's QAction::triggered.
 */
#include "TestMain.h"

#include "platform/QtPieMenu.h"

#include <QAction>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSignalSpy>

namespace {
// The ring's centre: the middle of the even-sized square window.
QPoint middle(const QWidget& menu)
{
    // Integer halves; with an even size this is the exact pixel the tests treat as the centre.
    return QPoint(menu.width() / 2, menu.height() / 2);
}

QIcon solidIcon(const QColor& colour)
{
    // Each icon is one flat colour, so a single pixel read back tells which icon it is and whether
    // it was greyed.
    QPixmap pixmap(32, 32);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// A menu of the report list's shape: seven icon items on a 10 to 90 pixel ring.
struct SevenItemMenu
{
    // Declared before the menu, so it is destroyed after it: members die in reverse order, and the
    // menu is gone before its owner.
    QWidget owner;
    QtPieMenu menu{QString(), &owner};
    QList<QAction*> actions;

    SevenItemMenu()
    {
        menu.setInnerRadius(10);
        menu.setOuterRadius(90);
        for (int i = 0; i < 7; ++i)
            actions.append(menu.addItem(solidIcon(QColor::fromHsv(i * 50, 255, 200))));
        // The menu starts hidden; each test opens it with popup.
        menu.hide();
    }
};
} // namespace

class TestPieMenu : public QObject
{
    Q_OBJECT

private slots:
    // The rows fit seven sectors of about 51.4 degrees, with item 0 centred straight up. For
    // example, (50,0) lies 90 degrees clockwise, and (90+25.7)/51.4 ≈ 2.25 gives item 2; (-40,-40)
    // lies at 315 degrees, and (315+25.7)/51.4 ≈ 6.6 gives item 6.
    void sectorsRunClockwiseFromTheTop_data()
    {
        QTest::addColumn<QPoint>("offset"); // from the centre, y downwards
        QTest::addColumn<int>("item");
        QTest::newRow("top") << QPoint(0, -50) << 0;
        QTest::newRow("top, a little left") << QPoint(-15, -50) << 0;
        QTest::newRow("right") << QPoint(50, 0) << 2;
        QTest::newRow("below right") << QPoint(30, 45) << 3;
        QTest::newRow("below left") << QPoint(-30, 45) << 4;
        QTest::newRow("left") << QPoint(-50, -5) << 5;
        QTest::newRow("upper left") << QPoint(-40, -40) << 6;
        QTest::newRow("centre") << QPoint(0, 0) << -1;
        // A distance of about 8.5 lies inside radius 10; (0,-92) is 92 out and (-88,-88) about 124
        // out, both past 90, so neither hits an item.
        QTest::newRow("inside the inner radius") << QPoint(6, -6) << -1;
        QTest::newRow("beyond the outer radius") << QPoint(0, -92) << -1;
        QTest::newRow("corner of the window") << QPoint(-88, -88) << -1;
    }

    void sectorsRunClockwiseFromTheTop()
    {
        QFETCH(QPoint, offset);
        QFETCH(int, item);
        SevenItemMenu fixture;
        const QPoint centre = middle(fixture.menu);
        // -1 means no item.
        QCOMPARE(fixture.menu.itemAt(centre + offset), item);
    }

    void everyItemCentreLiesInItsOwnSector()
    {
        SevenItemMenu fixture;
        QCOMPARE(fixture.menu.count(), 7);
        // Each item's own centre must hit-test back to that item.
        for (int i = 0; i < 7; ++i)
            QCOMPARE(fixture.menu.itemAt(fixture.menu.itemCenter(i)), i);
        // Item 0 stands straight above the centre.
        QCOMPARE(fixture.menu.itemCenter(0).x(), middle(fixture.menu).x());
        QVERIFY(fixture.menu.itemCenter(0).y() < middle(fixture.menu).y());
    }

    // The expected centres fit a 184-pixel square window kept inside the screen. In the top-left
    // corner its middle is 92 in. At the bottom right, QRect's inclusive bottomRight puts the left
    // edge 183 back, so the middle is 183 − 92 = 91 back.
    void popupCentresTheRingOnThePositionInsideTheScreen_data()
    {
        // The primary screen's available area is used, so the rows follow the machine the test
        // runs on.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<QPoint>("expectedCentre");
        QTest::newRow("middle") << area.center() << area.center();
        QTest::newRow("top left corner") << area.topLeft() << area.topLeft() + QPoint(92, 92);
        QTest::newRow("bottom right corner") << area.bottomRight() << area.bottomRight() - QPoint(91, 91);
    }

    void popupCentresTheRingOnThePositionInsideTheScreen()
    {
        QFETCH(QPoint, position);
        QFETCH(QPoint, expectedCentre);
        SevenItemMenu fixture;
        QSignalSpy shown(&fixture.menu, &QtPieMenu::aboutToShow);
        fixture.menu.popup(position);
        QVERIFY(fixture.menu.isVisible());
        // aboutToShow is expected exactly once per popup.
        QCOMPARE(shown.count(), 1);
        QCOMPARE(fixture.menu.mapToGlobal(middle(fixture.menu)), expectedCentre);
        // The whole window must lie inside the available area, not only its centre.
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(fixture.menu.geometry()));
    }

    void menuWithoutItemsDoesNotOpen()
    {
        // No parent here; a menu with no items is not shown at all.
        QtPieMenu menu{QString()};
        menu.popup(QPoint(200, 200));
        QVERIFY(!menu.isVisible());
    }

    void clickOnAnEnabledItemTriggersItOnce()
    {
        SevenItemMenu fixture;
        QSignalSpy activated(&fixture.menu, &QtPieMenu::activated);
        QSignalSpy canceled(&fixture.menu, &QtPieMenu::canceled);
        // Spying on a neighbour as well makes sure the click reaches only the item under it.
        QSignalSpy triggered3(fixture.actions.at(3), &QAction::triggered);
        QSignalSpy triggered4(fixture.actions.at(4), &QAction::triggered);
        fixture.menu.popup(QPoint(300, 300));
        // itemCenter gives menu-local coordinates, which is what QTest mouse events take.
        QTest::mouseClick(&fixture.menu, Qt::LeftButton, Qt::NoModifier, fixture.menu.itemCenter(3));
        QVERIFY(!fixture.menu.isVisible());
        QCOMPARE(activated.count(), 1);
        QCOMPARE(activated.at(0).at(0).toInt(), 3);
        QCOMPARE(triggered3.count(), 1);
        QCOMPARE(triggered4.count(), 0);
        QCOMPARE(canceled.count(), 0);
    }

    void disabledItemCannotBeChosen()
    {
        SevenItemMenu fixture;
        // Disabling through the menu must also disable the item's QAction; an index past the last
        // item (7) reports not enabled.
        fixture.menu.setItemEnabled(4, false);
        QVERIFY(!fixture.menu.isItemEnabled(4));
        QVERIFY(!fixture.actions.at(4)->isEnabled());
        QVERIFY(fixture.menu.isItemEnabled(3));
        QVERIFY(!fixture.menu.isItemEnabled(7));
        QSignalSpy activated(&fixture.menu, &QtPieMenu::activated);
        QSignalSpy triggered(fixture.actions.at(4), &QAction::triggered);
        fixture.menu.popup(QPoint(300, 300));
        QTest::mouseMove(&fixture.menu, fixture.menu.itemCenter(4));
        // Hovering a disabled item highlights nothing.
        QCOMPARE(fixture.menu.highlightedItem(), -1);
        QTest::mouseClick(&fixture.menu, Qt::LeftButton, Qt::NoModifier, fixture.menu.itemCenter(4));
        // A click on the disabled item neither chooses nor closes.
        QVERIFY(fixture.menu.isVisible());
        QCOMPARE(activated.count(), 0);
        QCOMPARE(triggered.count(), 0);

        // Re-enabled while the menu is open, the same spot can be chosen at once.
        fixture.menu.setItemEnabled(4, true);
        QTest::mouseClick(&fixture.menu, Qt::LeftButton, Qt::NoModifier, fixture.menu.itemCenter(4));
        QCOMPARE(triggered.count(), 1);
    }

    void releaseOfTheOpeningPressKeepsTheMenuOpen()
    {
        // The right press that opens the menu is released over its centre.
        SevenItemMenu fixture;
        QSignalSpy canceled(&fixture.menu, &QtPieMenu::canceled);
        fixture.menu.popup(QPoint(300, 300));
        // This stands for the right button that opened the menu being released over the centre.
        QTest::mouseRelease(&fixture.menu, Qt::RightButton, Qt::NoModifier, middle(fixture.menu));
        QVERIFY(fixture.menu.isVisible());
        QCOMPARE(canceled.count(), 0);

        // A click of its own in the centre closes it without a choice.
        QTest::mouseClick(&fixture.menu, Qt::LeftButton, Qt::NoModifier, middle(fixture.menu));
        QVERIFY(!fixture.menu.isVisible());
        QCOMPARE(canceled.count(), 1);
    }

    void releaseOverAnItemAfterDraggingChoosesIt()
    {
        SevenItemMenu fixture;
        QSignalSpy triggered(fixture.actions.at(6), &QAction::triggered);
        fixture.menu.popup(QPoint(300, 300));
        // A right release over an item chooses it with no press inside the menu, as after dragging
        // from the opening press.
        QTest::mouseRelease(&fixture.menu, Qt::RightButton, Qt::NoModifier, fixture.menu.itemCenter(6));
        QCOMPARE(triggered.count(), 1);
    }

    void pressOutsideTheRingCancels()
    {
        SevenItemMenu fixture;
        QSignalSpy canceled(&fixture.menu, &QtPieMenu::canceled);
        fixture.menu.popup(QPoint(300, 300));
        // (1,1) is the window's corner, outside the outer radius.
        QTest::mousePress(&fixture.menu, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
        QVERIFY(!fixture.menu.isVisible());
        QCOMPARE(canceled.count(), 1);
    }

    void keyboardMovesOverEnabledItemsAndChooses()
    {
        SevenItemMenu fixture;
        fixture.menu.setItemEnabled(0, false);
        fixture.menu.setItemEnabled(1, false);
        QSignalSpy triggered(fixture.actions.at(6), &QAction::triggered);
        QSignalSpy canceled(&fixture.menu, &QtPieMenu::canceled);
        fixture.menu.popup(QPoint(300, 300));
        // With items 0 and 1 disabled, Right from no highlight lands on 2, the first enabled item.
        QTest::keyClick(&fixture.menu, Qt::Key_Right);
        QCOMPARE(fixture.menu.highlightedItem(), 2);
        // Left from 2 wraps backwards past the disabled 1 and 0 to item 6.
        QTest::keyClick(&fixture.menu, Qt::Key_Left);
        QCOMPARE(fixture.menu.highlightedItem(), 6);
        QTest::keyClick(&fixture.menu, Qt::Key_Return);
        QVERIFY(!fixture.menu.isVisible());
        QCOMPARE(triggered.count(), 1);
        QCOMPARE(canceled.count(), 0);

        // Reopened; Escape cancels, and triggered stays at one from before.
        fixture.menu.popup(QPoint(300, 300));
        QTest::keyClick(&fixture.menu, Qt::Key_Escape);
        QVERIFY(!fixture.menu.isVisible());
        QCOMPARE(canceled.count(), 1);
        QCOMPARE(triggered.count(), 1);
    }

    void paintsIconsAndTheHighlightedSector()
    {
        SevenItemMenu fixture;
        QPalette palette = fixture.menu.palette();
        // Fixed colours keep the pixel checks apart from the desktop theme.
        palette.setColor(QPalette::Highlight, QColor(0, 0, 255));
        palette.setColor(QPalette::Window, QColor(255, 255, 255));
        fixture.menu.setPalette(palette);
        fixture.menu.setItemEnabled(5, false);
        fixture.menu.popup(QPoint(300, 300));
        QTest::mouseMove(&fixture.menu, fixture.menu.itemCenter(2));
        QCOMPARE(fixture.menu.highlightedItem(), 2);

        const QImage image = fixture.menu.grab().toImage();
        // The highlighted sector is filled near its outer edge, the others are not.
        const QPoint centre = middle(fixture.menu);
        // Scaling the offset by 1.6 moves the probe outward along the line through the icon's
        // middle and past the icon, so it samples only the sector fill.
        const QPoint nearEdge2 = centre + (fixture.menu.itemCenter(2) - centre) * 1.6;
        const QPoint nearEdge3 = centre + (fixture.menu.itemCenter(3) - centre) * 1.6;
        QCOMPARE(image.pixelColor(nearEdge2).rgb(), qRgb(0, 0, 255));
        QCOMPARE(image.pixelColor(nearEdge3).rgb(), qRgb(255, 255, 255));
        // Each enabled icon is drawn in its own colour at its sector's middle;
        // the disabled one is drawn greyed.
        const QColor icon3 = image.pixelColor(fixture.menu.itemCenter(3));
        // Item 3 has hue 3·50 = 150.
        QCOMPARE(icon3.rgb(), QColor::fromHsv(150, 255, 200).rgb());
        const QColor icon5 = image.pixelColor(fixture.menu.itemCenter(5));
        // Item 5 would have hue 250 if drawn normally; since it is disabled, its pixel must differ
        // and be low in saturation.
        QVERIFY(icon5.rgb() != QColor::fromHsv(250, 255, 200).rgb());
        QVERIFY(icon5.saturation() < 128);
        // Outside the ring the window is transparent.
        QCOMPARE(image.pixelColor(1, 1).alpha(), 0);
    }
};

RVZ_TEST_MAIN(TestPieMenu)
#include "tst_piemenu.moc"
