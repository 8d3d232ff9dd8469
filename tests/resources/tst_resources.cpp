/*
 * Checks the program's bundled resources against its sources. One data function scans every .cpp,
 * .h and .ui file under RVZ_SOURCE_DIR/src for ":/" paths, and the other parses
 * src/resources/icons.map into rows of path, source and size. Each scanned path must exist, and
 * each picture among them must load as a pixmap and an icon. Each mapped picture must decode at
 * its expected size and, going by measure's pixel counts, be neither near-empty nor a solid block.
 * initTestCase runs first and requires the environment variable before calling RvzResources::init.
 */
#include "TestMain.h"

#include "resources/RvzResources.h"

#include <QDirIterator>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QRegularExpression>
#include <QSet>

namespace {

QString sourceDir()
{
    return qEnvironmentVariable("RVZ_SOURCE_DIR");
}

bool isPicture(const QString& path)
{
    // The suffix is matched only at the end and in any case, so "a.PNG" and "b.jpeg" count but
    // "c.png.txt" does not.
    static const QRegularExpression suffix(QStringLiteral("\\.(png|ico|jpe?g)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return suffix.match(path).hasMatch();
}

// Every resource path the program's sources and forms write out.
QMap<QString, QString> resourcePathsInSources()
{
    QMap<QString, QString> found; // path -> first file naming it
    // Captures a quoted string that starts with ":/", without its quotes.
    static const QRegularExpression inCode(QStringLiteral("\"(:/[^\"]+)\""));
    // In forms the path is element text, so it is captured between '>' and '<'.
    static const QRegularExpression inForm(QStringLiteral(">(:/[^<]+)<"));
    QDirIterator it(sourceDir() + QStringLiteral("/src"), {"*.cpp", "*.h", "*.ui"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile in(file);
        // Files that cannot be opened are skipped silently.
        if (!in.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(in.readAll());
        const auto& rule = file.endsWith(QLatin1String(".ui")) ? inForm : inCode;
        for (auto m = rule.globalMatch(text); m.hasNext();) {
            const QString path = m.next().captured(1);
            // Only the first file found by iteration is kept, so a path named in many files still
            // gives one test row.
            if (!found.contains(path))
                found.insert(path, QFileInfo(file).fileName());
        }
    }
    return found;
}

struct MapEntry
{
    QString path;
    QString source;
    QString size;
};

// Each line is "path|source|size". Blank and '#' lines are skipped, and a line without exactly
// three fields is dropped. For example, "icons/a.png|breeze:x|24" becomes (":/icons/a.png",
// "breeze:x", "24").
QList<MapEntry> iconMap()
{
    QList<MapEntry> entries;
    QFile in(sourceDir() + QStringLiteral("/src/resources/icons.map"));
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return entries;
    for (const QString& raw : QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList parts = line.split(QLatin1Char('|'));
        if (parts.size() == 3)
            entries.append(
                {QStringLiteral(":/") + parts[0].trimmed(), parts[1].trimmed(), parts[2].trimmed()});
    }
    return entries;
}

struct Coverage
{
    int visible = 0;     // pixels with some opacity
    int transparent = 0; // fully transparent pixels
    int pureBlack = 0;   // opaque pixels of pure black
    // measure stops adding colours at 16, so this only tells callers whether there are more than N
    // colours, for N up to 15.
    QSet<QRgb> colours;  // distinct opaque colours (capped)
};

Coverage measure(const QImage& source)
{
    // Converting first lets each scan line be read as QRgb words, whatever the source format.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    Coverage c;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            if (qAlpha(p) == 0) {
                ++c.transparent;
                continue;
            }
            ++c.visible;
            // The mask keeps only the RGB bits, so half-transparent black counts as visible but
            // not as pure black.
            if (qAlpha(p) == 255 && (p & 0xffffff) == 0)
                ++c.pureBlack;
            if (c.colours.size() < 16)
                c.colours.insert(p);
        }
    }
    return c;
}

} // namespace

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(!sourceDir().isEmpty(), "RVZ_SOURCE_DIR is not set");
        RvzResources::init();
    }

    // A path written in the code that the bundle lacks is an empty icon (or a
    // missing script) at run time: every one of them must resolve.
    void pathsInSourcesResolve_data()
    {
        QTest::addColumn<QString>("path");
        const auto paths = resourcePathsInSources();
        // Fails when the scan finds too few paths, so a wrong source tree cannot pass with no
        // rows.
        QVERIFY(paths.size() > 10);
        for (auto it = paths.cbegin(); it != paths.cend(); ++it)
            QTest::newRow(qPrintable(it.value() + QLatin1String(": ") + it.key())) << it.key();
    }
    void pathsInSourcesResolve()
    {
        QFETCH(QString, path);
        // A trailing '/' names a resource directory, which is checked as a directory rather than
        // as a file.
        if (path.endsWith(QLatin1Char('/'))) {
            QVERIFY2(QFileInfo(path).isDir(), qPrintable(path));
            return;
        }
        QVERIFY2(QFile::exists(path), qPrintable(path));
        if (!isPicture(path))
            return;
        QVERIFY2(!QPixmap(path).isNull(), qPrintable(path));
        const QIcon icon(path);
        QVERIFY2(!icon.isNull(), qPrintable(path));
        QVERIFY2(!icon.pixmap(16, 16).isNull(), qPrintable(path));
    }

    // Every picture of the map is bundled, readable and shows something: not
    // empty, not one solid block, and (for theme icons) no pure black where
    // the desktop's colour was left unresolved.
    void mappedPicturesRender_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("size");
        const auto entries = iconMap();
        // Same guard against an empty or misread map.
        QVERIFY(entries.size() > 150);
        for (const MapEntry& e : entries)
            QTest::newRow(qPrintable(e.path)) << e.path << e.source << e.size;
    }
    void mappedPicturesRender()
    {
        QFETCH(QString, path);
        QFETCH(QString, source);
        QFETCH(QString, size);

        QImageReader reader(path);
        const QImage first = reader.read();
        QVERIFY2(!first.isNull(), qPrintable(path + QLatin1String(": ") + reader.errorString()));

        // Photos must match the map's "WxH" text exactly, for example "640x480", and show more
        // than four colours.
        if (path.endsWith(QLatin1String(".jpg"))) {
            QCOMPARE(QStringLiteral("%1x%2").arg(first.width()).arg(first.height()), size);
            QVERIFY(measure(first).colours.size() > 4);
            return;
        }

        QImage image = first;
        if (path.endsWith(QLatin1String(".ico"))) {
            // A Windows icon file holds the four sizes menus, tool bars and title bars ask for.
            QList<int> sizes;
            QImageReader all(path);
            // Walks every frame in file order and keeps the 32-pixel frame for the coverage checks
            // below.
            do {
                const QImage sub = all.read();
                QVERIFY2(!sub.isNull(), qPrintable(path));
                QCOMPARE(sub.width(), sub.height());
                sizes.append(sub.width());
                if (sub.width() == 32)
                    image = sub;
            } while (all.jumpToNextImage());
            QCOMPARE(sizes, (QList<int>{16, 24, 32, 48}));
            QCOMPARE(QIcon(path).availableSizes().size(), 4);
        } else {
            // Other pictures must be square; an empty size field means 32.
            const int expected = size.isEmpty() ? 32 : size.toInt();
            QCOMPARE(image.size(), QSize(expected, expected));
        }

        const Coverage c = measure(image);
        const int total = image.width() * image.height();
        // At least 2% of pixels must be visible: a 32x32 image (1024 pixels) passes with 21
        // visible pixels (1050) but fails with 20 (1000).
        QVERIFY2(c.visible * 50 >= total, qPrintable(path + QLatin1String(" is (almost) empty")));
        // At least one fully transparent pixel is required.
        QVERIFY2(c.transparent > 0, qPrintable(path + QLatin1String(" is a solid block")));
        // Pure black must stay under a tenth of the visible pixels: with 300 visible pixels, 29
        // black ones pass and 30 fail.
        if (source.startsWith(QLatin1String("breeze:")))
            QVERIFY2(c.pureBlack * 10 < c.visible,
                     qPrintable(path + QLatin1String(" is black: the theme colour was not resolved")));
    }
};

RVZ_TEST_MAIN(TestResources)
#include "tst_resources.moc"
