/*
 * Checks that opening a local file hands the desktop exactly one URL, and that this URL converts
 * back to the same path whatever characters the path holds. It also checks that an empty path
 * opens nothing. DesktopRecorder collects the URLs passed on, which the test then reads.
 */
#include "TestMain.h"

#include "DesktopRecorder.h"

#include <QFile>
#include <QTemporaryDir>

class TestDesktopServices : public QObject
{
    Q_OBJECT

private slots:
    // The address is made from the whole path: "#" and blanks must not cut it.
    void localFileKeepsItsPath_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("blank and hash") << QStringLiteral("a b#c.pdf");
        QTest::newRow("question mark") << QStringLiteral("was?.pdf");
        QTest::newRow("percent and umlaut") << QStringLiteral("Mängel 100%.pdf");
    }
    void localFileKeepsItsPath()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        // The folder name holds a "#" as well, so the path is tested before the file name as well
        // as within it.
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("x#y"))));
        const QString path = dir.filePath(QStringLiteral("x#y/") + name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        DesktopRecorder desktop;
        QVERIFY(DesktopServices::openLocalFile(path));
        QCOMPARE(desktop.urls.size(), 1);
        QVERIFY(desktop.urls.first().isLocalFile());
        // A "#" or "?" read as a fragment or query would cut the path, and a "%" taken as an
        // escape would change it; either way this comparison fails.
        QCOMPARE(desktop.urls.first().toLocalFile(), path);
    }

    void emptyPathOpensNothing()
    {
        DesktopRecorder desktop;
        QVERIFY(!DesktopServices::openLocalFile(QString()));
        QVERIFY(desktop.urls.isEmpty());
    }
};

RVZ_TEST_MAIN(TestDesktopServices)
#include "tst_desktopservices.moc"
