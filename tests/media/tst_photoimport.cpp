/*
 * Tests photo import into a diary and the assignment of photos to deficiencies. Each case builds a
 * temporary diary through ImportFixture and inserts its rows or triggers before open(), so the
 * models the panel loads already see them. The case then drives the image manager panel by
 * clicking its buttons. FileDialogRecorder supplies the file dialog's answers, and
 * MessageBoxRecorder captures message boxes and answers them from its queue. Results are read back
 * with SQL. Helpers write images to disk, including hand-built PNG and JPEG files whose headers
 * declare huge sizes while the files stay small, to exercise the pixel bound.
 */
#include "DiaryFixture.h"
#include "ExifJpeg.h"
#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "ModalDriver.h"
#include "TestMain.h"

#include "document/ExifDateTaken.h"
#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"
#include "entry/MXVTableView.h"
#include "media/EntryPhotoType.h"
#include "media/MXVDeficiencyAssignDialog.h"
#include "media/MXVImageManagerWidget.h"
#include "media/PhotoAssignment.h"
#include "media/PhotoImport.h"

#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

namespace {

// Fixed modification time stamped onto test files, so a date read from EXIF can be told apart from
// the fallback to the file's modification date.
const QDateTime Modified(QDate(2021, 3, 1), QTime(12, 0));

// A solid-colour image; only its size matters to the tests, for the portrait check and the stored
// dimensions.
QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    return image;
}

// Opens read-write rather than write-only so the file is not truncated, since setFileTime needs an
// open file. Returns false if either step fails, so callers can wrap it in QVERIFY.
bool setModified(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(Modified, QFileDevice::FileModificationTime);
}

// Overwrites the file and succeeds only if every byte was written. An empty array writes nothing
// and still succeeds, which is how the empty file in badFilesAreListed is made.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Bitwise CRC over the bytes, least significant bit first, starting from all ones and inverting at
// the end. This is the checksum each PNG chunk carries.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        // The mask expression below is all ones when the low bit is set and zero otherwise, so the
        // polynomial is XORed in only on a set bit, without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A black-and-white PNG of the size: small as a file, huge once decoded.
QByteArray blankPng(int width, int height)
{
    // Most significant byte first. For example, 10001 (0x2711) becomes the bytes 00 00 27 11.
    auto bigEndian = [](quint32 value) {
        QByteArray out(4, '\0');
        for (int i = 0; i < 4; ++i)
            out[i] = char(value >> (24 - 8 * i));
        return out;
    };
    // The length field counts only the data, while the CRC covers the type and the data but not
    // the length. IEND passes empty data, so it gets length 0.
    auto chunk = [&](const char* type, const QByteArray& data) {
        const QByteArray body = QByteArray(type) + data;
        return bigEndian(quint32(data.size())) + body + bigEndian(crc32(body));
    };
    // Width, height, 1 bit per pixel, greyscale, deflate, no filter, no interlace.
    const QByteArray header =
        bigEndian(quint32(width)) + bigEndian(quint32(height)) + QByteArray("\x01\x00\x00\x00\x00", 5);
    // Each row: its filter byte and the packed pixels, all zero.
    const QByteArray rows(qsizetype(height) * (1 + (width + 7) / 8), '\0');
    // qCompress puts a 4-byte length in front of the zlib stream, and IDAT takes only the stream.
    // For 10001 by 10000, the rows are 10000 × (1 + 1251) = 12,520,000 zero bytes, which compress
    // to a few kilobytes.
    const QByteArray deflated = qCompress(rows, 9).mid(4); // without Qt's length prefix
    // Signature, then IHDR, IDAT and IEND: enough for QImageReader to report the size from the
    // header without the test decoding anything.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", deflated) +
           chunk("IEND", QByteArray());
}

// A grey baseline JPEG of the size whose every block is flat: each block takes two bits
// with one-code Huffman tables, so the file stays small and the decoder, scaling by its
// eighths, never holds the full size.
QByteArray flatJpeg(int width, int height)
{
    // Two bytes, high byte first, as JPEG writes lengths and dimensions. For example, 20000
    // (0x4E20) becomes 4E 20.
    auto word = [](int value) {
        QByteArray out(2, '\0');
        out[0] = char(value >> 8);
        out[1] = char(value & 0xff);
        return out;
    };
    // A marker byte after 0xFF, then a length that counts its own two bytes but not the marker.
    // The quantisation table's 65 data bytes give a length of 67.
    auto segment = [&](char marker, const QByteArray& data) {
        return QByteArray("\xff", 1) + marker + word(data.size() + 2) + data;
    };
    // Coefficients quantised by 1, component 1 on table 0.
    const QByteArray quant = QByteArray(1, '\0') + QByteArray(64, '\x01');
    // The frame header stores the height before the width, so the words are written in that order.
    const QByteArray frame =
        QByteArray(1, '\x08') + word(height) + word(width) + QByteArray("\x01\x01\x11\x00", 4);
    // One code, "0", for a DC difference of nought and for the end of the block.
    const QByteArray oneCode = QByteArray(1, '\x01') + QByteArray(15, '\0') + QByteArray(1, '\0');
    const QByteArray scan("\x01\x01\x00\x00\x3f\x00", 6);
    // One block per 8×8 tile, with partial tiles rounded up and the count held in 64 bits. For
    // example, 20000×4000 gives 2500 × 500 = 1,250,000 blocks, and 10000×10000 gives 1,562,500
    // blocks.
    const qint64 blocks = qint64((width + 7) / 8) * ((height + 7) / 8);
    // Two bits per block, rounded up to whole bytes. For example, 1,250,000 blocks take 312,500
    // bytes, and 1,562,500 blocks take 390,625 bytes.
    QByteArray data(int((blocks * 2 + 7) / 8), '\0');
    // Only a last byte shared with fewer than four blocks needs filling. With one block left over,
    // 0xff >> 2 sets the six unused low bits. Both sizes used in the tests are multiples of four,
    // so they skip this.
    if (blocks % 4)
        data[data.size() - 1] = char(0xff >> (blocks % 4 * 2)); // padded with ones
    // Start of image, the quantisation table, the frame, the same one-code table installed twice
    // as the DC and AC tables, the scan header, the entropy data, and end of image.
    return QByteArray("\xff\xd8", 2) + segment('\xdb', quant) + segment('\xc0', frame) +
           segment('\xc4', QByteArray(1, '\x00') + oneCode) +
           segment('\xc4', QByteArray(1, '\x10') + oneCode) + segment('\xda', scan) + data +
           QByteArray("\xff\xd9", 2);
}

// Report 1 of a diary and a panel of one category bound to it.
struct ImportFixture
{
    // Holds the image files the tests import; the directory is removed with the fixture.
    QTemporaryDir files;
    // The diary database that the panel opens. Rows are inserted through it and counted back from
    // it.
    DiaryFixture diary;
    // Null until open(). Cases that work only on the document's models never create it.
    std::unique_ptr<MXVImageManagerWidget> panel;
    // Photo category used both to build the panel and for every row addPhoto inserts.
    int type;

    // Inserts entry 1, which every deficiency and photo row refers to and which open() binds the
    // panel to.
    explicit ImportFixture(int photoType = PhotoProgress) : type(photoType)
    {
        diary.insert("entry", {{"id", 1}, {"number", "001"}, {"inspection_date", "2026-05-04"}});
    }
    MXVDocument* document() const { return diary.document(); }

    // Creates any subfolders in the name. Returns an empty string when saving fails, so a failure
    // shows up later in the import rather than here.
    QString jpeg(const QString& name, int width = 80, int height = 60)
    {
        const QString path = files.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        return picture(width, height).save(path, "JPG") ? path : QString();
    }

    // pos mirrors id, so deficiencies keep their insertion order in the models and the dialog's
    // radio list. image_cnt is set directly, so a case can start from a given count.
    bool addDeficiency(int id, int imageCount = 0, int company = 0, const QString& description = "Riss")
    {
        return diary.insert("entry_progress", {{"id", id},
                                               {"entry_id", 1},
                                               {"type", 4},
                                               {"description", description},
                                               {"pos", id},
                                               {"image_cnt", imageCount},
                                               {"company_id", company}});
    }
    // A null comment is stored as an empty string, never NULL. A relation of -1 leaves the photo
    // with no deficiency. The caption "Foto <pos>" tells these rows apart from imported ones,
    // whose caption is the file name.
    bool addPhoto(int id, int pos, int relation = -1, const QString& comment = QString())
    {
        return diary.insert("entry_photo", {{"id", id},
                                            {"entry_id", 1},
                                            {"pos", pos},
                                            {"type", type},
                                            {"caption", QStringLiteral("Foto %1").arg(pos)},
                                            {"comment", comment.isNull() ? QStringLiteral("") : comment},
                                            {"date", "2026-05-04"},
                                            {"relation_id", relation}});
    }

    // The models must exist before the panel receives the document, and the rows must exist before
    // the models are created. Waiting for the window to be exposed lets the button clicks that
    // follow reach visible widgets.
    void open()
    {
        document()->createModels();
        panel = std::make_unique<MXVImageManagerWidget>(type);
        panel->slotDocumentOpened(document());
        panel->setEntry(type, 1);
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    }

    // The recorder answers the next file dialog with the given paths. The cases read results right
    // after this returns, so they expect the import to finish inside the click.
    void addThroughButton(const QStringList& paths)
    {
        FileDialogRecorder dialogs;
        dialogs.enqueue(paths);
        panel->findChild<QToolButton*>("toolButtonAddImages")->click();
    }

    // Joins the first column of every result row with commas. Yields an empty string when there
    // are no rows, and also when the query fails, because the result of exec is not checked.
    QString column(const QString& sql) const
    {
        QStringList values;
        QSqlQuery query(diary.db());
        query.exec(sql);
        while (query.next())
            values << query.value(0).toString();
        return values.join(QLatin1Char(','));
    }
};

} // namespace

// Each private slot is a QtTest case, and each slot ending in _data feeds rows to the case of the
// same name.
class TestPhotoImport : public QObject
{
    Q_OBJECT

private slots:
    // --- the photo date ---------------------------------------------------------------------------

    void photoDate_data()
    {
        // In the rows, "original" and "ifd0" are the date texts written into the JPEG. Rows
        // expecting Modified.date() require a fallback to the file time: a PNG has no such data,
        // month 13 is invalid, and a date present only in the second field is not taken.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("original");
        QTest::addColumn<QByteArray>("ifd0");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("taken") << "a.jpg" << QByteArray("2019:07:31 16:20:05") << QByteArray()
                               << QDate(2019, 7, 31);
        QTest::newRow("png") << "b.png" << QByteArray() << QByteArray() << Modified.date();
        QTest::newRow("malformed") << "c.jpg" << QByteArray("2019:13:45 xx") << QByteArray()
                                   << Modified.date();
        QTest::newRow("only in IFD 0")
            << "d.jpg" << QByteArray() << QByteArray("2019:07:31 16:20:05") << Modified.date();
        QTest::newRow("umlauts in the path")
            << QString::fromUtf8("Baustelle Süd/Foto_ё.jpg") << QByteArray("2019:07:31 16:20:05")
            << QByteArray() << QDate(2019, 7, 31);
    }
    // Checks two readers together. exifDateTaken is expected to be invalid exactly when photoDate
    // falls back, so the fallback comes from photoDate itself.
    void photoDate()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, original);
        QFETCH(QByteArray, ifd0);
        QFETCH(QDate, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        if (name.endsWith(".png"))
            QVERIFY(picture(40, 30).save(path, "PNG"));
        else
            QVERIFY(ExifJpeg::writeWithDates(path, picture(40, 30), original, ifd0));
        // Stamped after writing, because writing the file sets its time to now.
        QVERIFY(setModified(path));
        QCOMPARE(ExifDateTaken::photoDate(path), expected);
        const QDateTime taken = MXVImageManagerWidget::exifDateTaken(path);
        // Relies on Modified's date differing from 2019-07-31, so that the expected date alone
        // shows which path was taken.
        QCOMPARE(taken.isValid(), expected != Modified.date());
        if (taken.isValid())
            QCOMPARE(taken, QDateTime(QDate(2019, 7, 31), QTime(16, 20, 5)));
    }

    // An imported photo is filed under the day it was taken, not the day its
    // file was last written (a copy from the camera is younger than the photo).
    void importedPhotoKeepsTheDayItWasTaken_data()
    {
        QTest::addColumn<QByteArray>("original");
        QTest::addColumn<QString>("expected");
        QTest::newRow("taken earlier than written") << QByteArray("2019:07:31 16:20:05") << "2019-07-31";
        QTest::newRow("no date taken") << QByteArray() << Modified.date().toString(Qt::ISODate);
    }
    // The stored date is ISO text and the caption is the file name, so the joined column reads
    // "kamera.jpg:2019-07-31" when the date taken is used.
    void importedPhotoKeepsTheDayItWasTaken()
    {
        QFETCH(QByteArray, original);
        QFETCH(QString, expected);
        ImportFixture f;
        f.open();
        const QString path = f.files.filePath(QStringLiteral("kamera.jpg"));
        QVERIFY(ExifJpeg::writeWithDates(path, picture(80, 60), original));
        QVERIFY(setModified(path));
        MessageBoxRecorder boxes;
        f.addThroughButton({path});
        QCOMPARE(f.column("SELECT caption || ':' || date FROM entry_photo"), "kamera.jpg:" + expected);
    }

    // --- the folder ------------------------------------------------------------------------------

    void folderListing()
    {
        // Every file holds the single byte "x", so the listing has to go by name alone. The
        // expected order puts "C.jpg" before "a.png", which is a case-sensitive sort. Extensions
        // match in any case, "notes.txt" and the file in the subfolder are left out, and .Tiff
        // counts as an image.
        QTemporaryDir dir;
        for (const char* name : {"b.JPG", "a.png", "C.jpg", "notes.txt", "sub/x.jpg", "d.Tiff"}) {
            const QString path = dir.filePath(QString::fromLatin1(name));
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QVERIFY(writeBytes(path, "x"));
        }
        QCOMPARE(PhotoImport::imageFilesOfFolder(dir.path()),
                 (QStringList{"C.jpg", "a.png", "b.JPG", "d.Tiff"}));
    }

    // The dialog is answered with a folder, not files. The new rows take the listing's order as
    // their pos.
    void folderThroughTheButton()
    {
        ImportFixture f;
        const QString folder = f.files.filePath("Fotos");
        QVERIFY(QDir().mkpath(folder));
        for (const QString name : {"b.JPG", "a.png", "C.jpg"})
            QVERIFY(
                picture(40, 30).save(folder + QLatin1Char('/') + name, name.endsWith("png") ? "PNG" : "JPG"));
        f.open();
        FileDialogRecorder dialogs;
        dialogs.enqueue(folder);
        f.panel->findChild<QToolButton*>("toolButtonAddFolder")->click();
        QCOMPARE(f.column("SELECT caption FROM entry_photo ORDER BY pos"),
                 QStringLiteral("C.jpg,a.png,b.JPG"));
    }

    // --- adding files ------------------------------------------------------------------------------

    void threeFilesGoLast()
    {
        ImportFixture f;
        QVERIFY(f.addPhoto(11, 1));
        QVERIFY(f.addPhoto(12, 2));
        f.open();
        const QStringList paths = {f.jpeg("eins.jpg"), f.jpeg("zwei.jpg"), f.jpeg("drei.jpg")};
        MessageBoxRecorder boxes;
        f.addThroughButton(paths);
        QVERIFY(boxes.isEmpty());
        QCOMPARE(f.column("SELECT pos || ':' || caption FROM entry_photo ORDER BY pos"),
                 QStringLiteral("1:Foto 1,2:Foto 2,3:eins.jpg,4:zwei.jpg,5:drei.jpg"));
        QCOMPARE(f.diary.count("image"), 3);
        QCOMPARE(f.diary.count("entry_photo", "relation_id = -1 AND comment = '' AND type = 1"), 5);
        // Maps the view's current index through the sort proxy: source row 2 is the first added
        // photo, and its image is the one expected on display.
        const int current = f.panel->sortModel()->mapToSource(f.panel->tableView()->currentIndex()).row();
        QCOMPARE(current, 2);
        QCOMPARE(f.panel->shownImageId(),
                 f.diary.value("SELECT photo_image_id FROM entry_photo WHERE pos = 3").toInt());
    }

    // The notice depends on proportion, not orientation alone. 600×800 is exactly 4:3 upright and
    // passes, while 600×820 is taller and raises it. Two tall files still give a single notice.
    void portraitNotice_data()
    {
        QTest::addColumn<QList<QSize>>("sizes");
        QTest::addColumn<int>("notices");
        QTest::newRow("landscape") << QList<QSize>{QSize(800, 600)} << 0;
        QTest::newRow("4:3 upright") << QList<QSize>{QSize(600, 800)} << 0;
        QTest::newRow("taller") << QList<QSize>{QSize(600, 820)} << 1;
        QTest::newRow("two taller") << QList<QSize>{QSize(600, 820), QSize(600, 900)} << 1;
    }
    void portraitNotice()
    {
        QFETCH(QList<QSize>, sizes);
        QFETCH(int, notices);
        ImportFixture f;
        f.open();
        QStringList paths;
        for (int i = 0; i < sizes.size(); ++i)
            paths << f.jpeg(QStringLiteral("p%1.jpg").arg(i), sizes.at(i).width(), sizes.at(i).height());
        MessageBoxRecorder boxes;
        f.addThroughButton(paths);
        QCOMPARE(boxes.count(), notices);
        if (notices)
            QCOMPARE(boxes.last().title, QStringLiteral("Bilder Import"));
        // Exactly 4:3 upright is not treated as portrait; anything taller is.
        QVERIFY(!PhotoImport::isPortrait(QSize(3000, 4000)));
        QVERIFY(PhotoImport::isPortrait(QSize(3000, 4100)));
    }

    // Mixes good files with a text file, an empty file, a JPEG cut in half and an oversized PNG,
    // and expects every failure to be gathered into one message box.
    void badFilesAreListed()
    {
        ImportFixture f;
        f.open();
        const QString good1 = f.jpeg("gut1.jpg");
        const QString good2 = f.jpeg("gut2.jpg");
        const QString text = f.files.filePath("text.jpg");
        QVERIFY(writeBytes(text, "kein Bild"));
        const QString empty = f.files.filePath("leer.png");
        QVERIFY(writeBytes(empty, QByteArray()));
        QFile whole(f.jpeg("ganz.jpg", 200, 150));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        const QString cut = f.files.filePath("halb.jpg");
        QVERIFY(writeBytes(cut, bytes.left(bytes.size() / 2)));
        // Just over 100 million pixels: refused by its size before it is decoded.
        const QString huge = f.files.filePath("riesig.png");
        QVERIFY(writeBytes(huge, blankPng(10001, 10000)));
        // Confirms that the header is readable, so the refusal must come from the declared 10001 ×
        // 10000 = 100,010,000 pixels and not from a broken file.
        QCOMPARE(QImageReader(huge).size(), QSize(10001, 10000));

        MessageBoxRecorder boxes;
        f.addThroughButton({good1, text, empty, cut, huge, good2});
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Bilder Import"));
        QVERIFY(boxes.last().text.startsWith(
            QStringLiteral("Folgende Dateien konnten nicht hinzugefügt werden:\n")));
        QVERIFY(boxes.last().text.contains("text.jpg"));
        QVERIFY(boxes.last().text.contains("leer.png"));
        QVERIFY(boxes.last().text.contains("riesig.png"));
        // A half JPEG may still decode in part, so either outcome is accepted, but it must be
        // listed exactly when no row was made for it.
        const bool cutAdded = f.diary.count("entry_photo", "caption = 'halb.jpg'") == 1;
        QCOMPARE(boxes.last().text.contains("halb.jpg"), !cutAdded);
        QCOMPARE(f.diary.count("entry_photo"), 2 + (cutAdded ? 1 : 0));
        // Every photo row has a positive image id, and the next check finds no image left without
        // a photo, so failures leave nothing half-stored.
        QCOMPARE(f.diary.count("entry_photo", "photo_image_id IS NULL OR photo_image_id <= 0"), 0);
        QCOMPARE(f.diary.count("image", "id NOT IN (SELECT photo_image_id FROM entry_photo)"), 0);
        QCOMPARE(f.column("SELECT caption FROM entry_photo ORDER BY pos").startsWith("gut1.jpg"), true);
    }

    // The bound is on the pixel count, width times height, and lets exactly 100 million
    // through. The files give their size in the header; only those let through are decoded.
    void pixelBoundCountsWidthTimesHeight_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("added");
        // JPEG cannot be this tall.
        QTest::newRow("tall, over the bound")
            << "hoch.png" << blankPng(1000, 200000) << QSize(1000, 200000) << false;
        // 20000 × 4000 = 80,000,000 pixels passes, although the width alone is double that of the
        // bounded square.
        QTest::newRow("wide, under the bound")
            << "breit.jpg" << flatJpeg(20000, 4000) << QSize(20000, 4000) << true;
        // 10000 × 10000 is exactly 100,000,000 pixels, which is still let through.
        QTest::newRow("exactly at the bound")
            << "grenze.jpg" << flatJpeg(10000, 10000) << QSize(10000, 10000) << true;
    }

    // A good file is imported before the tested one, so a refusal must not affect the others.
    void pixelBoundCountsWidthTimesHeight()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        QFETCH(bool, added);
        ImportFixture f;
        f.open();
        const QString path = f.files.filePath(name);
        QVERIFY(writeBytes(path, bytes));
        QCOMPARE(QImageReader(path).size(), size);

        MessageBoxRecorder boxes;
        f.addThroughButton({f.jpeg("gut.jpg"), path});
        if (added) {
            QCOMPARE(boxes.count(), 0);
            QCOMPARE(f.column("SELECT caption FROM entry_photo ORDER BY pos"), "gut.jpg," + name);
            // Stored within the photo box, its sides in proportion.
            QSqlQuery stored(f.diary.db());
            QVERIFY(stored.prepare("SELECT image_width, image_height FROM image WHERE id = "
                                   "(SELECT photo_image_id FROM entry_photo WHERE caption = :name)"));
            stored.bindValue(":name", name);
            QVERIFY(stored.exec() && stored.next());
            // Expected stored size fitted into 1000×1000 with its proportion kept. For example,
            // 20000×4000 gives 1000×200, and 10000×10000 gives 1000×1000.
            QCOMPARE(QSize(stored.value(0).toInt(), stored.value(1).toInt()),
                     size.scaled(1000, 1000, Qt::KeepAspectRatio));
        } else {
            QCOMPARE(boxes.count(), 1);
            // The list holds just the refused file's name after the heading, with nothing else.
            QCOMPARE(boxes.last().text,
                     QStringLiteral("Folgende Dateien konnten nicht hinzugefügt werden:\n") + name);
            QCOMPARE(f.column("SELECT caption FROM entry_photo"), QStringLiteral("gut.jpg"));
            QCOMPARE(f.diary.count("image"), 1);
        }
    }

    // A photo row that cannot be written leaves no picture behind.
    void refusedRowLeavesNoPicture()
    {
        // The trigger must exist before open(). It aborts only the insert for nein.jpg, so ja.jpg
        // goes through in the same import.
        ImportFixture f;
        QSqlQuery trigger(f.diary.db());
        QVERIFY(
            trigger.exec("CREATE TRIGGER refuse BEFORE INSERT ON entry_photo WHEN new.caption = 'nein.jpg' "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        f.open();
        MessageBoxRecorder boxes;
        f.addThroughButton({f.jpeg("ja.jpg"), f.jpeg("nein.jpg")});
        QCOMPARE(boxes.count(), 1);
        QVERIFY(boxes.last().text.endsWith("\nnein.jpg"));
        QCOMPARE(f.column("SELECT caption FROM entry_photo"), QStringLiteral("ja.jpg"));
        // The image stored for the refused file must be gone too, and the panel's model must show
        // only the row that was written.
        QCOMPARE(f.diary.count("image"), 1);
        QCOMPARE(f.panel->photoModel()->rowCount(), 1);
    }

    // What the import reports as added is committed when it returns: a second
    // connection to the file sees it.
    void addedPhotosAreCommitted()
    {
        // The result is read through a separate SQLite connection to the same file, which only
        // sees committed data.
        ImportFixture f;
        f.open();
        f.addThroughButton({f.jpeg("a.jpg"), f.jpeg("b.jpg"), f.jpeg("c.jpg")});
        QCOMPARE(f.panel->photoModel()->rowCount(), 3);
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "second reader");
            other.setDatabaseName(f.diary.path());
            QVERIFY(other.open());
            QSqlQuery query(other);
            QVERIFY(query.exec("SELECT group_concat(caption, ',') FROM (SELECT caption FROM entry_photo "
                               "WHERE photo_image_id IN (SELECT id FROM image) ORDER BY pos)"));
            QVERIFY(query.next());
            QCOMPARE(query.value(0).toString(), QStringLiteral("a.jpg,b.jpg,c.jpg"));
        }
        QSqlDatabase::removeDatabase("second reader");
    }

    // When the import's closing commit fails, nothing of it stays and every file is listed.
    void failedCommitAddsNothing()
    {
        // foreign_keys is switched on for the diary's connection. The deferred reference makes the
        // trigger's insert for parent 42, which never exists, fail only when the transaction
        // commits.
        ImportFixture f;
        QSqlQuery setup(f.diary.db());
        QVERIFY(setup.exec("PRAGMA foreign_keys = ON"));
        QVERIFY(setup.exec("CREATE TABLE late_parent (id INTEGER PRIMARY KEY)"));
        QVERIFY(setup.exec("CREATE TABLE late_child (parent INTEGER REFERENCES late_parent(id) "
                           "DEFERRABLE INITIALLY DEFERRED)"));
        // Checked only when the transaction commits.
        QVERIFY(setup.exec("CREATE TRIGGER late AFTER INSERT ON entry_photo WHEN new.caption = 'spaet.jpg' "
                           "BEGIN INSERT INTO late_child (parent) VALUES (42); END"));
        f.open();
        MessageBoxRecorder boxes;
        f.addThroughButton({f.jpeg("frueh.jpg"), f.jpeg("spaet.jpg"), f.jpeg("danach.jpg")});
        QCOMPARE(boxes.count(), 1);
        // All three files are listed in the order chosen, including the one inserted before the
        // failing row, because the whole import is rolled back.
        QVERIFY(boxes.last().text.endsWith("\nfrueh.jpg\nspaet.jpg\ndanach.jpg"));
        QCOMPARE(f.diary.count("entry_photo"), 0);
        QCOMPARE(f.diary.count("image"), 0);
        QCOMPARE(f.diary.count("late_child"), 0);
        QCOMPARE(f.panel->photoModel()->rowCount(), 0);
        // No transaction is left open: the next import goes through.
        QVERIFY(setup.exec("DROP TRIGGER late"));
        f.addThroughButton({f.jpeg("neu.jpg")});
        QCOMPARE(f.column("SELECT caption FROM entry_photo"), QStringLiteral("neu.jpg"));
        QCOMPARE(boxes.count(), 1);
    }

    // --- deficiency photos --------------------------------------------------------------------------

    void importIntoDeficiencyPhotos_data()
    {
        // Rows: without deficiencies there is no question and photos stay unassigned (-1). With
        // one deficiency, a question is asked and answered with Ok, and the multi-select hint
        // appears only when a single file was imported.
        QTest::addColumn<int>("deficiencies");
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("hint");
        QTest::newRow("no deficiency") << 0 << 1 << 0 << false;
        QTest::newRow("one deficiency, one file") << 1 << 1 << 1 << true;
        QTest::newRow("one deficiency, two files") << 1 << 2 << 1 << false;
    }
    void importIntoDeficiencyPhotos()
    {
        QFETCH(int, deficiencies);
        QFETCH(int, files);
        QFETCH(int, questions);
        QFETCH(bool, hint);
        ImportFixture f(PhotoDeficiency);
        for (int i = 1; i <= deficiencies; ++i)
            QVERIFY(f.addDeficiency(i));
        f.open();
        QStringList paths;
        for (int i = 0; i < files; ++i)
            paths << f.jpeg(QStringLiteral("m%1.jpg").arg(i));
        MessageBoxRecorder boxes;
        // Queued before the import. In the row without a deficiency no question is asked and the
        // answer goes unused.
        boxes.enqueue(QMessageBox::Ok);
        f.addThroughButton(paths);
        QCOMPARE(boxes.count(), questions);
        if (questions) {
            QCOMPARE(boxes.last().title, QStringLiteral("Bilder einem Mangel zuordnen"));
            QCOMPARE(boxes.last().text,
                     QStringLiteral("Sollen die Bilder dem Mangel \n'Riss'\n zugeordnet werden?"));
            QCOMPARE(boxes.last().informativeText,
                     hint ? MXVImageManagerWidget::multiSelectHint() : QString());
            // The deficiency starts at image_cnt 0, so afterwards it must equal the number of
            // files.
            QCOMPARE(f.diary.value("SELECT image_cnt FROM entry_progress WHERE id = 1").toInt(), files);
            QCOMPARE(f.diary.count("entry_photo", "relation_id = 1"), files);
        } else {
            QCOMPARE(f.diary.count("entry_photo", "relation_id = -1"), files);
        }
    }

    // With two deficiencies, a choice dialog opens instead of the question box. The handler is
    // registered before the click because the dialog blocks while modal.
    void twoDeficienciesOpenTheDialog()
    {
        ImportFixture f(PhotoDeficiency);
        QVERIFY(f.addDeficiency(1));
        QVERIFY(f.addDeficiency(2, 0, 0, "Fleck"));
        f.open();
        QString info;
        ModalDriver::whenModal<MXVDeficiencyAssignDialog>([&](MXVDeficiencyAssignDialog* dialog) {
            info = dialog->findChild<QLabel*>("labelInfo")->text();
            // The second radio is deficiency 2 ("Fleck"), since the radios follow pos and pos
            // mirrors id.
            dialog->radios().at(1)->setChecked(true);
            ModalDriver::click(*dialog, "pbAssign");
        });
        MessageBoxRecorder boxes;
        f.addThroughButton({f.jpeg("m.jpg")});
        QVERIFY(info.contains("importierten Bilder"));
        QCOMPARE(f.diary.value("SELECT image_cnt FROM entry_progress WHERE id = 2").toInt(), 1);
        QCOMPARE(f.diary.count("entry_photo", "relation_id = 2"), 1);
    }

    // --- the assignment ---------------------------------------------------------------------------

    void assignOnePhoto_data()
    {
        // Deficiency A starts with image_cnt 1 and B with 2. Moving A to B gives 0 and 3. A to A
        // leaves 1 and 2, without counting the photo twice. Moving from none to A gives 2 and 2.
        QTest::addColumn<int>("from");   // deficiency the photo belongs to, -1 none
        QTest::addColumn<int>("to");     // deficiency it is given to
        QTest::addColumn<int>("countA"); // image_cnt of A (id 1) afterwards
        QTest::addColumn<int>("countB"); // image_cnt of B (id 2) afterwards
        QTest::newRow("A to B") << 1 << 2 << 0 << 3;
        QTest::newRow("A to A") << 1 << 1 << 1 << 2;
        QTest::newRow("none to A") << -1 << 1 << 2 << 2;
    }
    void assignOnePhoto()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, countA);
        QFETCH(int, countB);
        // No panel is opened: the call works on the document's models directly, and the changes
        // reach the database only through the submits that follow.
        ImportFixture f(PhotoDeficiency);
        QVERIFY(
            f.diary.insert("company", {{"id", 5}, {"category", 2}, {"company", "Beton Bau"}, {"pos", 1}}));
        QVERIFY(f.addDeficiency(1, 1, 0));
        QVERIFY(f.addDeficiency(2, 2, 5));
        QVERIFY(f.addPhoto(11, 1, from, "alt"));
        f.document()->createModels();
        MXVSqlTableModel* deficiencies = f.document()->modelEntryDfcy(1);
        MXVSqlTableModel* photos = f.document()->modelEntryPhoto2(1);
        QCOMPARE(PhotoAssignment::assignPhotoToDeficiency(deficiencies, photos, 11, to), 0);
        QVERIFY(photos->submitAllAndFetch());
        QVERIFY(deficiencies->submitAllAndFetch());
        QCOMPARE(f.diary.value("SELECT image_cnt FROM entry_progress WHERE id = 1").toInt(), countA);
        QCOMPARE(f.diary.value("SELECT image_cnt FROM entry_progress WHERE id = 2").toInt(), countB);
        // The assignment clears the photo's comment and copies the company of the target
        // deficiency: 5 for B, 0 for A.
        QCOMPARE(f.diary.value("SELECT comment FROM entry_photo WHERE id = 11").toString(), QString());
        QCOMPARE(f.diary.value("SELECT relation_id FROM entry_photo WHERE id = 11").toInt(), to);
        QCOMPARE(f.diary.value("SELECT company_id FROM entry_photo WHERE id = 11").toInt(), to == 2 ? 5 : 0);
    }

    // The photo belongs to deficiency 1, whose count is already 0. The checks read the model
    // before any submit: the count must not drop below zero, and the target goes from 0 to 1.
    void fromAnEmptyCountStaysZero()
    {
        ImportFixture f(PhotoDeficiency);
        QVERIFY(f.addDeficiency(1, 0));
        QVERIFY(f.addDeficiency(2, 0));
        QVERIFY(f.addPhoto(11, 1, 1));
        f.document()->createModels();
        MXVSqlTableModel* deficiencies = f.document()->modelEntryDfcy(1);
        QCOMPARE(
            PhotoAssignment::assignPhotoToDeficiency(deficiencies, f.document()->modelEntryPhoto2(1), 11, 2),
            0);
        QCOMPARE(deficiencies->dataByRow(0, "image_cnt", Qt::EditRole).toInt(), 0);
        QCOMPARE(deficiencies->dataByRow(1, "image_cnt", Qt::EditRole).toInt(), 1);
        // An id with no deficiency yields -1.
        QCOMPARE(
            PhotoAssignment::assignPhotoToDeficiency(deficiencies, f.document()->modelEntryPhoto2(1), 11, 9),
            -1);
    }

    // A first click with nothing selected must give the no-selection message. Then all three rows
    // are selected; the column index is arbitrary because the Rows flag selects whole rows.
    void threePhotosAtOnceThroughTheButton()
    {
        ImportFixture f(PhotoDeficiency);
        QVERIFY(f.addDeficiency(1, 1));
        for (int i = 1; i <= 3; ++i)
            QVERIFY(f.addPhoto(10 + i, i));
        f.open();
        QItemSelectionModel* selection = f.panel->tableView()->selectionModel();
        MessageBoxRecorder boxes;
        selection->clearSelection();
        f.panel->findChild<QPushButton*>("pbAssignImages2Deficiency")->click();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("Sie haben kein Bild ausgewählt!"));
        for (int row = 0; row < 3; ++row)
            selection->select(f.panel->sortModel()->index(row, 5),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        boxes.enqueue(QMessageBox::Ok);
        f.panel->findChild<QPushButton*>("pbAssignImages2Deficiency")->click();
        QCOMPARE(boxes.count(), 2);
        QVERIFY(boxes.last().informativeText.isEmpty());
        // The count starts at 1, so three photos give 4. The empty informative text shows the hint
        // is left out when several photos are assigned.
        QCOMPARE(f.diary.value("SELECT image_cnt FROM entry_progress WHERE id = 1").toInt(), 4);
        QCOMPARE(f.diary.count("entry_photo", "relation_id = 1"), 3);
    }

    // The chosen deficiency is deleted, and its model is reselected while the dialog is still
    // open, so the assignment runs against a missing target.
    void missingDeficiencySubmitsNothing()
    {
        ImportFixture f(PhotoDeficiency);
        QVERIFY(f.addDeficiency(1, 0));
        QVERIFY(f.addDeficiency(2, 0));
        QVERIFY(f.addPhoto(11, 1));
        f.open();
        // The deficiency goes from the diary after the dialog listed it.
        ModalDriver::whenModal<MXVDeficiencyAssignDialog>([&](MXVDeficiencyAssignDialog* dialog) {
            dialog->radios().at(1)->setChecked(true);
            QSqlQuery remove(f.diary.db());
            QVERIFY(remove.exec("DELETE FROM entry_progress WHERE id = 2"));
            f.document()->modelEntryDfcy(1)->select();
            ModalDriver::click(*dialog, "pbAssign");
        });
        // Snapshot taken before the assignment, to prove afterwards that no photo row changed.
        const QString photos = f.column("SELECT relation_id || ':' || company_id FROM entry_photo");
        MessageBoxRecorder boxes;
        f.panel->assignRowsToDeficiency({0}, false);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Es konnten nicht alle ausgewählten Bilder dem Mangel zugeordnet werden."));
        // Both models must be clean afterwards, so no partial change stays pending for a later
        // submit.
        QVERIFY(!f.document()->modelEntryDfcy(1)->isDirty());
        QVERIFY(!f.panel->photoModel()->isDirty());
        QCOMPARE(f.column("SELECT relation_id || ':' || company_id FROM entry_photo"), photos);
        QCOMPARE(f.diary.value("SELECT image_cnt FROM entry_progress WHERE id = 1").toInt(), 0);
    }

    // --- the dialog ----------------------------------------------------------------------------------

    void radioText_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("shown");
        // 120 characters with a line break. It is shown as 60 a, a space, 36 b and "...", which is
        // 97 characters plus the ellipsis, 100 in all.
        const QString long120 = QString(60, 'a') + QLatin1Char('\n') + QString(59, 'b');
        QTest::newRow("120 with a line break")
            << long120 << QString(60, 'a') + QLatin1Char(' ') + QString(36, 'b') + QLatin1String("...");
        // A text of exactly 97 characters is shown whole. The short row shows that line breaks
        // become spaces.
        QTest::newRow("exactly 97") << QString(97, 'c') << QString(97, 'c');
        QTest::newRow("short") << "Riss\nim Putz"
                               << "Riss im Putz";
    }
    void radioText()
    {
        QFETCH(QString, description);
        QFETCH(QString, shown);
        QCOMPARE(MXVDeficiencyAssignDialog::radioText(description), shown);
    }

    void deadlineFormat_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("format");
        // German and French rows expect the same dotted format. The English row takes whatever
        // short format Qt's locale data gives for the United Kingdom.
        QTest::newRow("German") << QLocale(QLocale::German) << "dd.MM.yyyy";
        QTest::newRow("Spanish") << QLocale(QLocale::Spanish) << "dd/MM/yyyy";
        QTest::newRow("Chinese") << QLocale(QLocale::Chinese) << "yyyy-MM-dd";
        QTest::newRow("French") << QLocale(QLocale::French) << "dd.MM.yyyy";
        QTest::newRow("English")
            << QLocale(QLocale::English, QLocale::UnitedKingdom)
            << QLocale(QLocale::English, QLocale::UnitedKingdom).dateFormat(QLocale::ShortFormat);
    }
    void deadlineFormat()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, format);
        QCOMPARE(MXVDeficiencyAssignDialog::deadlineFormat(locale), format);
    }

    // The dialog is built directly for entry 1 with an empty hint, so no hint label is created.
    void dialogWithoutChoiceStaysOpen()
    {
        ImportFixture f(PhotoDeficiency);
        QVERIFY(f.addDeficiency(1, 0, 0, "Riss"));
        QVERIFY(f.addDeficiency(2, 3, 0, "Fleck"));
        f.document()->createModels();
        MXVDeficiencyAssignDialog dialog(f.document(), 1, false, QString());
        QCOMPARE(dialog.radios().size(), 2);
        QCOMPARE(dialog.radios().at(1)->text(), QStringLiteral("Fleck"));
        QVERIFY(!dialog.findChild<QLabel*>("labelHint"));
        MessageBoxRecorder boxes;
        // Stays -1 unless the dialog returns, so a dialog that never closes would not count as
        // accepted.
        int result = -1;
        // The lambda runs while the dialog is executing. Clicking without a choice must show a
        // message and keep the dialog open, and the second click, after a choice is made, must
        // accept it.
        result = ModalDriver::exec(dialog, [&] {
            ModalDriver::click(dialog, "pbAssign");
            QVERIFY(dialog.isVisible());
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().text, QStringLiteral("Sie haben keinen Mangel ausgewählt."));
            dialog.radios().at(0)->setChecked(true);
            ModalDriver::click(dialog, "pbAssign");
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(dialog.selectedDeficiencyId(), 1);
    }

    // Only the description and image_cnt are set, so room name, room book number, company and
    // deadline must appear as "-", and the count as 3.
    void detailsShowDashes()
    {
        ImportFixture f(PhotoDeficiency);
        QVERIFY(f.addDeficiency(1, 3, 0, "Riss"));
        f.document()->createModels();
        MXVDeficiencyAssignDialog dialog(f.document(), 1, false, MXVImageManagerWidget::multiSelectHint());
        QVERIFY(dialog.findChild<QLabel*>("labelHint"));
        MessageBoxRecorder boxes;
        QTest::mouseClick(dialog.detailsButtons().at(0), Qt::LeftButton);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text,
                 QStringLiteral("\nBeschreibung:\nRiss\nRaumname: -\nRaumbuch-Nr.: -\nFirma: "
                                "-\nFrist: -\nAnzahl Bilder: 3"));
    }
};

// Expands to this test program's main for the class. The moc file included below is needed because
// a Q_OBJECT class is declared in this .cpp.
RVZ_TEST_MAIN(TestPhotoImport)
#include "tst_photoimport.moc"
