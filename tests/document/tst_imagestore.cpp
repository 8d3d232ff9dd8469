/*
 * Tests how the diary document stores pictures. Photos read from files are turned upright from
 * their EXIF orientation, scaled into the photo size setting and stored with a thumbnail. Pixmaps
 * can also be inserted or replaced directly. Pictures are read back as bytes, pixmaps, metadata,
 * saved files and album files. Each test builds its own DiaryFixture and writes JPEGs with
 * ExifJpeg into a temporary folder. Helpers paint test pictures and measure how far two pictures
 * differ. The photo size setting is written per test and removed in cleanup, so rows that expect
 * the default never see a value left by an earlier test.
 */
#include "DiaryFixture.h"
#include "ExifJpeg.h"
#include "TestMain.h"

#include "common/CBtSettings.h"
#include "document/ExifOrientation.h"
#include "document/MXVDocument.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QPainter>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>

// A picture whose quadrants have four different colours, so every turn and
// mirror shows in where the colours end up.
static QImage quadrants(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    const int w = size.width(), h = size.height();
    // Right and bottom halves take w - w / 2 and h - h / 2, so odd sizes leave no unpainted column
    // or row; for w = 5 the red part is 2 wide and the green part starts at 2 and is 3 wide.
    p.fillRect(0, 0, w / 2, h / 2, Qt::red);
    p.fillRect(w / 2, 0, w - w / 2, h / 2, Qt::green);
    p.fillRect(0, h / 2, w / 2, h - h / 2, Qt::blue);
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, Qt::yellow);
    return image;
}

// The colours at the quadrant centres as letters (r, g, b, y; ? for none of them).
static QString quadrantColours(const QImage& image)
{
    QString result;
    const int w = image.width(), h = image.height();
    // Order is top-left, top-right, bottom-left, bottom-right, so an unchanged picture reads
    // "rgby"; for 400x300 the points are (100,75), (300,75), (100,225) and (300,225).
    const QPoint points[] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
    for (const QPoint& pt : points) {
        const QColor c = image.pixelColor(pt);
        // The 160 threshold absorbs JPEG and scaling error, so a slightly shifted red still counts
        // as red.
        const bool r = c.red() > 160, g = c.green() > 160, b = c.blue() > 160;
        // Yellow is red and green high with blue low; any other mix, such as a grey or a blended
        // edge, gives '?'.
        result += r && g && !b ? 'y' : r && !g && !b ? 'r' : !r && g && !b ? 'g' : !r && !g && b ? 'b' : '?';
    }
    return result;
}

// Something like a photo: smooth shading, fine grain and sharp edges.
static QImage photoLike(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    // A fixed seed makes every run paint the same grain, so the difference limits in
    // createImageMatchesAFullSizeRead stay reproducible.
    quint32 state = 12345;
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            // The top three bits of the generator state give grain in 0..7.
            const int grain = int(state >> 29);
            // Red rises from left to right and green falls from top to bottom, each by up to 150.
            // Blue switches between 220 and 40 in a checkerboard of 97x61 blocks, giving the sharp
            // edges.
            line[x] =
                qRgb(qBound(0, 60 + x * 150 / size.width() + grain, 255),
                     qBound(0, 200 - y * 150 / size.height() + grain, 255), (x / 97 + y / 61) % 2 ? 220 : 40);
        }
    }
    return image;
}

// How far two pictures of one size are apart, per colour channel of each pixel.
struct Difference
{
    double mean = 0;
    int p99 = 0; // 99 % of the channels differ by at most this
    int max = 0;
};

// Walks the size of a, so b must be at least as large; callers compare the sizes first.
static Difference difference(const QImage& a, const QImage& b)
{
    const QImage first = a.convertToFormat(QImage::Format_RGB32);
    const QImage second = b.convertToFormat(QImage::Format_RGB32);
    // Histogram of channel differences 0..255, from which the maximum and the 99 % bound are read.
    QVector<qint64> counts(256, 0);
    qint64 sum = 0, channels = 0;
    for (int y = 0; y < first.height(); ++y) {
        const auto* l1 = reinterpret_cast<const QRgb*>(first.constScanLine(y));
        const auto* l2 = reinterpret_cast<const QRgb*>(second.constScanLine(y));
        for (int x = 0; x < first.width(); ++x) {
            for (int d : {qAbs(qRed(l1[x]) - qRed(l2[x])), qAbs(qGreen(l1[x]) - qGreen(l2[x])),
                          qAbs(qBlue(l1[x]) - qBlue(l2[x]))}) {
                ++counts[d];
                sum += d;
                ++channels;
            }
        }
    }
    Difference result;
    result.mean = channels ? double(sum) / channels : 0;
    qint64 seen = 0;
    // p99 ends as the smallest d at which the running count reaches 99 % of all channels. With 100
    // channels, 98 at 0 and 2 at 5, the bound is 99: d = 0..4 keep seen at 98 and set p99 up to 5,
    // and d = 5 brings seen to 100, leaving p99 at 5. If every channel is 0, p99 stays 0.
    for (int d = 0; d < 256; ++d) {
        if (counts.at(d) > 0)
            result.max = d;
        seen += counts.at(d);
        if (seen < channels * 99 / 100)
            result.p99 = d + 1;
    }
    return result;
}

static QImage decoded(const QByteArray& bytes)
{
    // Empty or broken bytes give a null image of size 0x0, which fails the size comparisons that
    // follow.
    return QImage::fromData(bytes, "JPG");
}

// Each test function builds its own DiaryFixture. The temporary directory and its photo folder
// live for the whole test object.
class TestImageStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Photos come from a folder whose name has umlauts.
    QString photoFolder() const { return m_dir.filePath(QStringLiteral("Fotos Größe Übergabe")); }

    // A negative size removes the key, so the document falls back to its default. Any other value
    // is written through CBtSettings. A failed QVERIFY here only leaves this helper, not the
    // calling test.
    static void setPhotoSize(int size)
    {
        if (size < 0)
            QSettings().remove(QStringLiteral("foto/imagesize"));
        else
            QVERIFY(CBtSettings::writeValue(QStringLiteral("foto/imagesize"), size));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir().mkpath(photoFolder()));
    }

    // Runs after every test function, so the next one starts without a stored photo size.
    void cleanup() { setPhotoSize(-1); }

    // Orientations 3, 6 and 8 come out upright; mirrored ones are kept as they are.
    void createImageTurnsPhotosUpright_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("byteOrder");
        const int intel = ExifJpeg::LittleEndian;
        const int motorola = ExifJpeg::BigEndian;
        // Every row has the same expected letters except the mirrored one: "gryb" is "rgby"
        // flipped left to right, which shows that mirroring is not undone. byteOrder travels as
        // int and is cast back to ExifJpeg::ByteOrder when writing.
        QTest::newRow("no EXIF") << 0 << "rgby" << intel;
        QTest::newRow("1 upright") << 1 << "rgby" << intel;
        QTest::newRow("3 upside down") << 3 << "rgby" << intel;
        QTest::newRow("6 turned anticlockwise") << 6 << "rgby" << intel;
        QTest::newRow("8 turned clockwise") << 8 << "rgby" << intel;
        QTest::newRow("2 mirrored: kept") << 2 << "gryb" << intel;
        QTest::newRow("6 turned anticlockwise, big-endian EXIF") << 6 << "rgby" << motorola;
        QTest::newRow("3 upside down, big-endian EXIF") << 3 << "rgby" << motorola;
    }
    void createImageTurnsPhotosUpright()
    {
        QFETCH(int, orientation);
        QFETCH(QString, expected);
        QFETCH(int, byteOrder);
        // With size 200, the 400x300 picture's long side goes to 200, giving 200x150. The
        // thumbnail still gets a long side of 240, larger than the stored picture.
        setPhotoSize(200);
        DiaryFixture f;
        QVERIFY(f.isValid());

        const QString path = QDir(photoFolder()).filePath(QStringLiteral("Mängel-%1.jpg").arg(orientation));
        QVERIFY(ExifJpeg::write(path, ExifJpeg::rawForOrientation(quadrants({400, 300}), orientation),
                                orientation, 95, ExifJpeg::ByteOrder(byteOrder)));

        const int id = f.document()->createImage(path);
        QVERIFY(id > 0);
        const QImage stored = decoded(f.document()->getImageData(id));
        // The same 200x150 in every row means the picture is landscape after turning, whatever
        // orientation it was stored with.
        QCOMPARE(stored.size(), QSize(200, 150));
        QCOMPARE(quadrantColours(stored), expected);

        const QImage thumbnail = decoded(f.document()->getThumbnailData(id));
        QCOMPARE(thumbnail.size(), QSize(240, 180));
        QCOMPARE(quadrantColours(thumbnail), expected);

        QVariantMap meta;
        QVERIFY(f.document()->getImageMetadata(id, meta));
        // The metadata keeps content type and dimensions for picture and thumbnail separately.
        QCOMPARE(meta.value("image_ct").toString(), QStringLiteral("image/jpeg"));
        QCOMPARE(meta.value("image_width").toInt(), 200);
        QCOMPARE(meta.value("image_height").toInt(), 150);
        QCOMPARE(meta.value("thumbnail_ct").toString(), QStringLiteral("image/jpeg"));
        QCOMPARE(meta.value("thumbnail_width").toInt(), 240);
        QCOMPARE(meta.value("thumbnail_height").toInt(), 180);
    }

    void createImageScalesIntoThePhotoSize_data()
    {
        // Here the raw picture is written unturned, so orientation 6 makes the stored result
        // portrait.
        QTest::addColumn<QSize>("raw");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("photoSize"); // -1: setting not stored
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<QSize>("thumbnail");
        // Without a stored setting the long side becomes 1000: 4000x3000 turned by orientation 6
        // gives 750x1000, with thumbnail 180x240.
        QTest::newRow("4000x3000 turned, default size")
            << QSize(4000, 3000) << 6 << -1 << QSize(750, 1000) << QSize(180, 240);
        // Scaling also enlarges: 500x375 becomes 1000x750.
        QTest::newRow("small photo enlarged")
            << QSize(500, 375) << 1 << -1 << QSize(1000, 750) << QSize(240, 180);
        // With size 600, 300x400 becomes 450x600.
        QTest::newRow("portrait, size 600")
            << QSize(300, 400) << 0 << 600 << QSize(450, 600) << QSize(180, 240);
    }
    void createImageScalesIntoThePhotoSize()
    {
        QFETCH(QSize, raw);
        QFETCH(int, orientation);
        QFETCH(int, photoSize);
        QFETCH(QSize, stored);
        QFETCH(QSize, thumbnail);
        setPhotoSize(photoSize);
        DiaryFixture f;
        QVERIFY(f.isValid());
        const QString path = QDir(photoFolder()).filePath(QStringLiteral("Größe.jpg"));
        QVERIFY(ExifJpeg::write(path, quadrants(raw), orientation));

        const int id = f.document()->createImage(path);
        QVERIFY(id > 0);
        QCOMPARE(decoded(f.document()->getImageData(id)).size(), stored);
        QCOMPARE(decoded(f.document()->getThumbnailData(id)).size(), thumbnail);
    }

    // Photos are decoded near the size they are stored at: the stored picture
    // and its thumbnail differ from a full-size read scaled down only by the
    // rounding of the two scalings.
    void createImageMatchesAFullSizeRead_data()
    {
        QTest::addColumn<QSize>("raw");
        QTest::addColumn<int>("orientation");
        QTest::newRow("landscape") << QSize(2000, 1500) << 0;
        QTest::newRow("portrait") << QSize(1200, 1600) << 1;
        QTest::newRow("turned by EXIF") << QSize(3000, 2250) << 6;
        QTest::newRow("odd size") << QSize(2003, 1501) << 0;
    }
    void createImageMatchesAFullSizeRead()
    {
        QFETCH(QSize, raw);
        QFETCH(int, orientation);
        // No photo size is set, so the default applies, and the expected pictures below are scaled
        // into 1000x1000 to match.
        DiaryFixture f;
        QVERIFY(f.isValid());
        const QString path = QDir(photoFolder()).filePath(QStringLiteral("Baustelle.jpg"));
        QVERIFY(ExifJpeg::write(path, photoLike(raw), orientation, 92));

        QImageReader reader(path);
        // Reads the raw pixels without Qt's EXIF turning, then turns them with ExifOrientation,
        // the same path the store is checked against. For orientation 6 a 3000x2250 read becomes
        // 1000x750 and then 750x1000 after turning.
        reader.setAutoTransform(false);
        QImage upright = reader.read().scaled(1000, 1000, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        upright = ExifOrientation::turnUpright(upright, ExifOrientation::read(path));
        // Stored as JPEG as the image store does.
        const QImage expected = decoded(ExifJpeg::encode(upright, 0, 100));
        // The thumbnail is scaled from the upright picture into 240x240 and also goes through a
        // JPEG round trip.
        const QImage expectedThumbnail = decoded(ExifJpeg::encode(
            upright.scaled(240, 240, Qt::KeepAspectRatio, Qt::SmoothTransformation), 0, 100));

        const int id = f.document()->createImage(path);
        QVERIFY(id > 0);
        const QImage stored = decoded(f.document()->getImageData(id));
        const QImage thumbnail = decoded(f.document()->getThumbnailData(id));
        QCOMPARE(stored.size(), expected.size());
        QCOMPARE(thumbnail.size(), expectedThumbnail.size());
        const Difference picture = difference(stored, expected);
        const Difference small = difference(thumbnail, expectedThumbnail);
        // Sharp coloured edges differ most; a turn, a shift or a coarser
        // decode differs by far more.
        const QString figures =
            QStringLiteral("picture: mean %1, 99 %% within %2; thumbnail: mean %3, 99 %% within %4")
                .arg(picture.mean)
                .arg(picture.p99)
                .arg(small.mean)
                .arg(small.p99);
        // The thumbnail limits are tighter than the picture limits. The figures string appears in
        // the failure message, so a failing run shows the measured values.
        QVERIFY2(picture.mean <= 2.5 && picture.p99 <= 24, qPrintable(figures));
        QVERIFY2(small.mean <= 1.5 && small.p99 <= 10, qPrintable(figures));
    }

    void createImageRejectsWhatIsNoPicture()
    {
        DiaryFixture f;
        QVERIFY(f.isValid());
        // A file with a .jpg name but only text inside.
        const QString text = QDir(photoFolder()).filePath(QStringLiteral("Notiz.jpg"));
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keine Bilddaten");
        file.close();
        f.document()->deleteImage(99); // count 1, which a stored photo would lower

        // Not a picture, then a missing file: both give -1.
        QCOMPARE(f.document()->createImage(text), -1);
        QCOMPARE(f.document()->createImage(QDir(photoFolder()).filePath(QStringLiteral("fehlt.jpg"))), -1);
        // A photo size of 0 makes even a valid JPEG fail.
        setPhotoSize(0);
        QVERIFY(
            ExifJpeg::write(QDir(photoFolder()).filePath(QStringLiteral("ok.jpg")), quadrants({40, 30}), 0));
        QCOMPARE(f.document()->createImage(QDir(photoFolder()).filePath(QStringLiteral("ok.jpg"))), -1);

        // No image row was written, and the count of 1 left by the earlier deletion shows that no
        // failed call lowered it.
        QCOMPARE(f.count(QStringLiteral("image")), 0);
        QCOMPARE(f.document()->deletedImageCount(), 1);
    }

    // Pictures handed over are stored at their own size; a replacement renews
    // picture and thumbnail but keeps the content type.
    void insertAndReplace()
    {
        // The photo size is 200, yet insertImage keeps 300x100, so inserting does not scale into
        // the photo size. The thumbnail's long side is still 240.
        setPhotoSize(200);
        DiaryFixture f;
        QVERIFY(f.isValid());
        MXVDocument* doc = f.document();

        const int id = doc->insertImage(QPixmap::fromImage(quadrants({300, 100})));
        QVERIFY(id > 0);
        QCOMPARE(decoded(doc->getImageData(id)).size(), QSize(300, 100));
        QCOMPARE(doc->getThumbnailPixmap(id).size(), QSize(240, 80));
        // A null pixmap gives -1.
        QCOMPARE(doc->insertImage(QPixmap()), -1);

        // Writes the album file now, so the replacement below must renew it.
        const QString oldFile = doc->getImagePath(id);
        QVERIFY(!oldFile.isEmpty());

        QSqlQuery q(f.db());
        // Changes the content type of every image row (only one here), to show that replaceImage
        // keeps it.
        QVERIFY(q.exec(QStringLiteral("UPDATE image SET image_ct = 'image/x-kept'")));
        // false keeps the picture's own size of 120x120; the thumbnail is enlarged to 240x240.
        QCOMPARE(doc->replaceImage(id, QPixmap::fromImage(quadrants({120, 120})), false), 0);
        QVariantMap meta;
        QVERIFY(doc->getImageMetadata(id, meta));
        QCOMPARE(meta.value("image_ct").toString(), QStringLiteral("image/x-kept"));
        QCOMPARE(QSize(meta.value("image_width").toInt(), meta.value("image_height").toInt()),
                 QSize(120, 120));
        QCOMPARE(doc->getThumbnailPixmap(id).size(), QSize(240, 240));

        // The album file follows the new picture.
        const QString newFile = doc->getImagePath(id);
        QCOMPARE(QImage(newFile).size(), QSize(120, 120));

        // true scales into the photo size: 400x100 becomes 200x50.
        QCOMPARE(doc->replaceImage(id, QPixmap::fromImage(quadrants({400, 100})), true), 0);
        QCOMPARE(doc->getImagePixmap(id).size(), QSize(200, 50));

        // An unknown id or a null pixmap gives -1 and leaves the stored picture at 200x50.
        QCOMPARE(doc->replaceImage(id + 100, QPixmap::fromImage(quadrants({10, 10})), false), -1);
        QCOMPARE(doc->replaceImage(id, QPixmap(), false), -1);
        QCOMPARE(doc->getImagePixmap(id).size(), QSize(200, 50));
        // Replacing does not count as deleting, and no transaction level stays open after the
        // failed calls.
        QCOMPARE(doc->deletedImageCount(), 0);
        QCOMPARE(doc->transactionDepth(), 0);
    }

    void deletionCounts()
    {
        DiaryFixture f;
        QVERIFY(f.isValid());
        MXVDocument* doc = f.document();
        const int id = doc->insertImage(QPixmap::fromImage(quadrants({20, 20})));
        // An audio row with id 5, written directly into the table.
        QVERIFY(f.insert(QStringLiteral("audio"), {{"id", 5}, {"recording", QByteArray("wav")}}));

        QVERIFY(doc->deleteImage(id));
        QCOMPARE(f.count(QStringLiteral("image")), 0);
        // Gives true and raises the count even though no row exists, so the count reaches 2.
        QVERIFY(doc->deleteImage(4711)); // nothing to delete still counts
        QCOMPARE(doc->deletedImageCount(), 2);

        // Id 0 gives true but does not count; id 5 counts once and removes the row.
        QVERIFY(doc->deleteAudio(0));
        QCOMPARE(doc->deletedDictationCount(), 0);
        QVERIFY(doc->deleteAudio(5));
        QCOMPARE(doc->deletedDictationCount(), 1);
        QCOMPARE(f.count(QStringLiteral("audio")), 0);

        const QString photo = QDir(photoFolder()).filePath(QStringLiteral("zähler.jpg"));
        QVERIFY(ExifJpeg::write(photo, quadrants({40, 30}), 0));
        // Storing a photo lowers the deleted count by one, from 2 to 1.
        QVERIFY(doc->createImage(photo) > 0);
        QCOMPARE(doc->deletedImageCount(), 1);
        // The first call goes from 1 to 0; the second keeps it at 0, as the next check shows.
        doc->decrementDeletedImageCount();
        doc->decrementDeletedImageCount();
        QCOMPARE(doc->deletedImageCount(), 0);
        QVERIFY(doc->createImage(photo) > 0);
        QCOMPARE(doc->deletedImageCount(), 0);
    }

    // A deletion that is rolled back leaves the image and the count as they were.
    void rolledBackDeletionsDoNotCount()
    {
        DiaryFixture f;
        QVERIFY(f.isValid());
        MXVDocument* doc = f.document();
        const int id = doc->insertImage(QPixmap::fromImage(quadrants({20, 20})));
        QVERIFY(f.insert(QStringLiteral("audio"), {{"id", 5}, {"recording", QByteArray("wav")}}));

        QVERIFY(doc->beginTransaction());
        QVERIFY(doc->deleteImage(id));
        QVERIFY(doc->deleteAudio(5));
        // Inside the transaction the count already shows the deletion.
        QCOMPARE(doc->deletedImageCount(), 1);
        // After failTransaction, endTransaction gives false and rolls back. Both deletions and
        // both counts are undone.
        doc->failTransaction();
        QVERIFY(!doc->endTransaction());

        QCOMPARE(doc->deletedImageCount(), 0);
        QCOMPARE(doc->deletedDictationCount(), 0);
        QCOMPARE(f.count(QStringLiteral("image")), 1);
        QCOMPARE(f.count(QStringLiteral("audio")), 1);

        // A statement that fails counts nothing and leaves no level open.
        QSqlQuery q(f.db());
        // The trigger aborts every delete on image, so the next deleteImage statement fails.
        QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON image BEGIN "
                                      "SELECT RAISE(ABORT, 'kept'); END")));
        QVERIFY(!doc->deleteImage(id));
        QCOMPARE(doc->deletedImageCount(), 0);
        QCOMPARE(doc->transactionDepth(), 0);
        QCOMPARE(f.count(QStringLiteral("image")), 1);
    }

    void useCountAndReaders()
    {
        DiaryFixture f;
        QVERIFY(f.isValid());
        MXVDocument* doc = f.document();
        const int a = doc->insertImage(QPixmap::fromImage(quadrants({20, 20})));
        const int b = doc->insertImage(QPixmap::fromImage(quadrants({20, 20})));
        // Entry photos 1 and 2 use a; entry photo 3 uses b.
        for (int i = 1; i <= 3; ++i)
            QVERIFY(f.insert(QStringLiteral("entry_photo"),
                             {{"id", i}, {"entry_id", 1}, {"type", 1}, {"photo_image_id", i < 3 ? a : b}}));

        QCOMPARE(doc->getImageUseCount(a), 2);
        QCOMPARE(doc->getImageUseCount(b), 1);
        // An id nobody uses gives 0, not an error.
        QCOMPARE(doc->getImageUseCount(999), 0);
        QCOMPARE(doc->getImageIds(), (QList<int>{a, b}));

        QVERIFY(doc->getImageData(999).isEmpty());
        QVERIFY(doc->getThumbnailData(999).isEmpty());
        QVERIFY(doc->getImagePixmap(999).isNull());
        QVERIFY(doc->getThumbnailPixmap(999).isNull());
        // The preset entry shows that a failed lookup leaves the map as it was.
        QVariantMap meta{{"kept", 1}};
        QVERIFY(!doc->getImageMetadata(999, meta));
        QCOMPARE(meta, (QVariantMap{{"kept", 1}}));

        QSqlQuery q(f.db());
        // With the table gone the count query fails and gives -1, which is kept apart from 0 uses.
        QVERIFY(q.exec(QStringLiteral("ALTER TABLE entry_photo RENAME TO entry_photo_gone")));
        QCOMPARE(doc->getImageUseCount(a), -1);
    }

    void saveImageToFile()
    {
        DiaryFixture f;
        QVERIFY(f.isValid());
        MXVDocument* doc = f.document();
        const int id = doc->insertImage(QPixmap::fromImage(quadrants({64, 48})));

        const QString png = m_dir.filePath(QStringLiteral("Bild ä.png"));
        // 0 means written. The file is read back as PNG, matching its suffix.
        QCOMPARE(doc->saveImageToFile(id, png), 0);
        const QImage saved(png, "PNG");
        QCOMPARE(saved.size(), QSize(64, 48));
        QCOMPARE(quadrantColours(saved), QStringLiteral("rgby"));

        // 1 means no such image, and no file is created.
        QCOMPARE(doc->saveImageToFile(999, m_dir.filePath(QStringLiteral("none.png"))), 1);
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("none.png"))));
        // A file where a folder should be: nothing can be written below it.
        QCOMPARE(doc->saveImageToFile(id, png + QStringLiteral("/x.png")), 2);
        // A format nobody writes: the existing file stays untouched.
        const QString odd = m_dir.filePath(QStringLiteral("bild.unknownformat"));
        QFile oldFile(odd);
        QVERIFY(oldFile.open(QIODevice::WriteOnly));
        oldFile.write("alt");
        oldFile.close();
        // 2 means writing failed, both for a path below a file and for an unknown format.
        QCOMPARE(doc->saveImageToFile(id, odd), 2);
        QVERIFY(oldFile.open(QIODevice::ReadOnly));
        QCOMPARE(oldFile.readAll(), QByteArray("alt"));
    }

    // Files for photo albums: written once per id, named after the id, listed for
    // upload; a file left under that name is replaced whole, and nothing written
    // on the way stays beside them.
    void albumFiles()
    {
        DiaryFixture f;
        QVERIFY(f.isValid());
        MXVDocument* doc = f.document();
        const QByteArray jpeg = ExifJpeg::encode(quadrants({32, 24}), 0);
        const QByteArray thumb = ExifJpeg::encode(quadrants({16, 12}), 0);
        // Rows go in with id 12 first, so the id order of the upload list below is not insertion
        // order.
        for (int id : {12, 3})
            QVERIFY(f.insert(QStringLiteral("image"), {{"id", id},
                                                       {"image", jpeg},
                                                       {"image_ct", "image/jpeg"},
                                                       {"thumbnail", thumb},
                                                       {"thumbnail_ct", "image/jpeg"}}));

        // Asking for the thumbnail path of 3 writes image-3-thumbnail.jpg, which later shows up in
        // the folder listing.
        const QDir imageFolder = QFileInfo(doc->getImageThumbnailPath(3)).absoluteDir();
        // A stale file twice as long as the JPEG. Reading back exactly the JPEG shows the file was
        // replaced, not overwritten in place with the old tail left behind.
        QFile left(imageFolder.filePath(QStringLiteral("image-12.jpg")));
        QVERIFY(left.open(QIODevice::WriteOnly));
        QVERIFY(left.write(QByteArray(2 * jpeg.size(), 'x')) == 2 * jpeg.size());
        left.close();

        const QString path = doc->getImagePath(12);
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("image-12.jpg"));
        QVERIFY(path.startsWith(MXVDocument::privateTempPath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), jpeg);
        file.close();
        // The second request is served from memory: the file is not written again.
        QVERIFY(QFile::remove(path));
        // The same path comes back while the file stays absent.
        QCOMPARE(doc->getImagePath(12), path);
        QVERIFY(!QFile::exists(path));

        const QString thumbPath = doc->getImageThumbnailPath(3);
        QCOMPARE(QFileInfo(thumbPath).fileName(), QStringLiteral("image-3-thumbnail.jpg"));
        QFile thumbFile(thumbPath);
        QVERIFY(thumbFile.open(QIODevice::ReadOnly));
        QCOMPARE(thumbFile.readAll(), thumb);

        // Unknown ids give empty strings.
        QVERIFY(doc->getImagePath(999).isEmpty());
        QVERIFY(doc->getImagePath4Upload(999).isEmpty());

        // Upload names are bare file names. image-3.jpg is written here, though it was never
        // requested through getImagePath.
        QCOMPARE(doc->getImagePath4Upload(12), QStringLiteral("image-12.jpg"));
        QCOMPARE(doc->getImagePath4Upload(3), QStringLiteral("image-3.jpg"));
        QCOMPARE(doc->getImageThumbnailPath4Upload(12), QStringLiteral("image-12-thumbnail.jpg"));
        QCOMPARE(doc->getImageThumbnailPath4Upload(3), QStringLiteral("image-3-thumbnail.jpg"));
        const QDir folder = QFileInfo(path).absoluteDir();
        // Pictures come first, then thumbnails, each ordered by id (3 before 12), as absolute
        // paths. image-12.jpg is listed even though its file was removed.
        QCOMPARE(doc->getImageFiles4Upload(),
                 (QStringList{folder.absoluteFilePath("image-3.jpg"), folder.absoluteFilePath("image-12.jpg"),
                              folder.absoluteFilePath("image-3-thumbnail.jpg"),
                              folder.absoluteFilePath("image-12-thumbnail.jpg")}));

        doc->clearUploadImagePaths();
        QVERIFY(doc->getImageFiles4Upload().isEmpty());
        // (image-12.jpg was removed above.)
        QCOMPARE(folder.entryList({QStringLiteral("*image-*")}, QDir::Files | QDir::Hidden | QDir::System),
                 (QStringList{"image-12-thumbnail.jpg", "image-3-thumbnail.jpg", "image-3.jpg"}));

        QVERIFY(QFile::exists(folder.absoluteFilePath("image-3.jpg")));
        // Removes the files and forgets the remembered paths.
        doc->deleteImageFiles();
        QVERIFY(!QFile::exists(folder.absoluteFilePath("image-3.jpg")));
        QVERIFY(!QFile::exists(thumbPath));
        // Forgotten with the files: a new request writes the file again.
        QVERIFY(QFile::exists(doc->getImagePath(12)));

        // A folder removed behind the program's back is made again.
        doc->deleteImageFiles();
        // The folder is removed after the files are forgotten; the next request makes the folder
        // again and writes the thumbnail into it.
        QVERIFY(QDir(folder.absolutePath()).removeRecursively());
        QFile again(doc->getImageThumbnailPath(12));
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), thumb);
    }
};

RVZ_TEST_MAIN(TestImageStore)
#include "tst_imagestore.moc"
