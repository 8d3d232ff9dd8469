#include "DiaryFixture.h"
#include "ExchangeFileWriter.h"
#include "TestMain.h"

#include "document/MXVDocument.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

// A small JPEG whose frame header claims width x height.
QByteArray claimingJpeg(quint16 width, quint16 height)
{
    QByteArray bytes = ExchangeFileWriter::jpeg(16, 16);
    for (int i = 0; i + 8 < bytes.size(); ++i) {
        const uchar marker = uchar(bytes.at(i + 1));
        if (uchar(bytes.at(i)) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
            bytes[i + 5] = char(height >> 8);
            bytes[i + 6] = char(height & 0xFF);
            bytes[i + 7] = char(width >> 8);
            bytes[i + 8] = char(width & 0xFF);
            break;
        }
    }
    return bytes;
}

qint64 peakKib()
{
    QFile status("/proc/self/status");
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

} // namespace

class TestStoredPictures : public QObject
{
    Q_OBJECT

private slots:
    void hugeHeaderIsNotDecoded()
    {
        DiaryFixture diary;
        const QByteArray hostile = claimingJpeg(30000, 30000);
        QVERIFY(diary.insert("image", {{"image", hostile},
                                       {"image_ct", "image/jpeg"},
                                       {"image_width", 30000},
                                       {"image_height", 30000},
                                       {"thumbnail", hostile},
                                       {"thumbnail_ct", "image/jpeg"}}));
        const qint64 before = peakKib();
        QVERIFY(MXVDocument::decodeStoredImage(hostile).isNull());
        QVERIFY(diary.document()->getImagePixmap(1).isNull());
        QVERIFY(diary.document()->getThumbnailPixmap(1).isNull());
        QTemporaryDir dir;
        QVERIFY(diary.document()->saveImageToFile(1, dir.filePath("x.jpg")) != 0);
        QVERIFY(peakKib() - before < 200 * 1024);
    }

    void ordinaryPicturesDecode()
    {
        const QImage image = MXVDocument::decodeStoredImage(claimingJpeg(16, 16));
        QCOMPARE(image.size(), QSize(16, 16));
        QVERIFY(MXVDocument::decodeStoredImage(QByteArray()).isNull());
        QVERIFY(MXVDocument::decodeStoredImage(QByteArray("kein Bild")).isNull());
    }
};

RVZ_TEST_MAIN(TestStoredPictures)
#include "tst_storedpictures.moc"
