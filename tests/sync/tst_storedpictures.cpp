#include "DiaryFixture.h"
#include "ExchangeFileWriter.h"
#include "TestEnvironment.h"
#include "TestMain.h"

#include "document/MXVDocument.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

class TestStoredPictures : public QObject
{
    Q_OBJECT

private slots:
    void hugeHeaderIsNotDecoded()
    {
        DiaryFixture diary;
        const QByteArray hostile = ExchangeFileWriter::jpegClaiming(30000, 30000);
        QVERIFY(diary.insert("image", {{"image", hostile},
                                       {"image_ct", "image/jpeg"},
                                       {"image_width", 30000},
                                       {"image_height", 30000},
                                       {"thumbnail", hostile},
                                       {"thumbnail_ct", "image/jpeg"}}));
        QVERIFY(TestEnvironment::resetPeakMemory());
        const qint64 before = TestEnvironment::peakMemoryKib();
        QVERIFY(MXVDocument::decodeStoredImage(hostile).isNull());
        QVERIFY(diary.document()->getImagePixmap(1).isNull());
        QVERIFY(diary.document()->getThumbnailPixmap(1).isNull());
        QTemporaryDir dir;
        QVERIFY(diary.document()->saveImageToFile(1, dir.filePath("x.jpg")) != 0);
        QVERIFY(TestEnvironment::peakMemoryKib() - before < 200 * 1024);
    }

    void ordinaryPicturesDecode()
    {
        const QImage image = MXVDocument::decodeStoredImage(ExchangeFileWriter::jpegClaiming(16, 16));
        QCOMPARE(image.size(), QSize(16, 16));
        QVERIFY(MXVDocument::decodeStoredImage(QByteArray()).isNull());
        QVERIFY(MXVDocument::decodeStoredImage(QByteArray("kein Bild")).isNull());
    }
};

RVZ_TEST_MAIN(TestStoredPictures)
#include "tst_storedpictures.moc"
