/*
 * Tests the project logo dialog, which has two panels. Each panel holds one logo of the project
 * row in the mxv table together with that logo's alignment. OK writes the logos as rows of the
 * image table, and the print height and under-header choice to QSettings. One DiaryFixture
 * database serves the whole test case, and init empties the image table, resets the project row to
 * no logos, drops the refusing trigger that one test creates, and clears settings and
 * g_changedByUser. Pictures to import are written to a temporary folder and handed to the dialog
 * through a FileDialogRecorder queue. CBtPrintout objects started afterwards show that printing
 * reads what the dialog stored.
 */
#include "TestMain.h"

#include "DiaryFixture.h"
#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVPhotoSize.h"
#include "print/CBtConfig.h"
#include "print/CBtPrintout.h"
#include "print/CBtProjectLogoDialog.h"
#include "print/CBtProjectLogoPanel.h"
#include "print/PrintSettingsKeys.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

namespace {
// Encodes the picture as JPEG at quality 90 in memory, the form in which addImage stores logos.
QByteArray jpegOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

// A picture of one solid colour. The import and the checks only need its size and colour.
QImage filled(const QSize& size, const QColor& colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// What imageRow reads back for one image row: the stored sizes and the decoded JPEGs. An image
// stays null when its content type is not image/jpeg or when the row is missing.
struct ImageRow
{
    QSize image;
    QSize thumbnail;
    QImage decoded;
    QImage decodedThumbnail;
};
} // namespace

class TestProjectLogo : public QObject
{
    Q_OBJECT

    std::unique_ptr<DiaryFixture> diary;
    // Holds the pictures to import and is removed together with the test object.
    QTemporaryDir files;

    // Inserts one 40×20 picture as both image and thumbnail. Its id is taken as the largest id in
    // the table, and the result is -1 when the insert fails.
    int addImage(const QColor& colour)
    {
        const QImage image = filled(QSize(40, 20), colour);
        if (!diary->insert(QStringLiteral("image"),
                           {{QStringLiteral("image"), jpegOf(image)},
                            {QStringLiteral("image_ct"), QStringLiteral("image/jpeg")},
                            {QStringLiteral("image_width"), 40},
                            {QStringLiteral("image_height"), 20},
                            {QStringLiteral("thumbnail"), jpegOf(image)}}))
            return -1;
        return diary->value(QStringLiteral("SELECT max(id) FROM image")).toInt();
    }

    // The project row with the given logos (0: none).
    void setProject(int logo1, int align1, int logo2, int align2)
    {
        QSqlQuery q(diary->db());
        // Deleted first so there is always exactly one project row for mxv() and the dialog to
        // read. As the tests show, the alignment codes are 1 left, 2 centre and 3 right.
        QVERIFY(q.exec(QStringLiteral("DELETE FROM mxv")));
        QVERIFY(diary->insert(QStringLiteral("mxv"), {{QStringLiteral("id"), 1},
                                                      {QStringLiteral("name"), QStringLiteral("Neubau")},
                                                      {QStringLiteral("logo_image_id"), logo1},
                                                      {QStringLiteral("logo_align"), align1},
                                                      {QStringLiteral("logo2_image_id"), logo2},
                                                      {QStringLiteral("logo2_align"), align2}}));
    }

    // The suffix of the name picks the format. An empty path tells the caller that the save
    // failed, for instance when a format has no writer.
    QString writePicture(const QString& name, const QImage& image)
    {
        const QString path = files.filePath(name);
        return image.save(path) ? path : QString();
    }

    // Reads one column of the single project row. NULL reads as 0 through toInt.
    int mxv(const char* column) const
    {
        return diary->value(QStringLiteral("SELECT %1 FROM mxv").arg(QLatin1String(column))).toInt();
    }

    ImageRow imageRow(int id) const
    {
        QSqlQuery q(diary->db());
        q.prepare(QStringLiteral("SELECT image, image_width, image_height, thumbnail, thumbnail_width, "
                                 "thumbnail_height, image_ct, thumbnail_ct FROM image WHERE id=:id"));
        q.bindValue(QStringLiteral(":id"), id);
        ImageRow row;
        // A failed query or a missing id gives the empty row, so the comparisons fail instead of
        // reading an invalid record.
        if (!q.exec() || !q.next())
            return row;
        row.image = QSize(q.value(1).toInt(), q.value(2).toInt());
        row.thumbnail = QSize(q.value(4).toInt(), q.value(5).toInt());
        if (q.value(6).toString() == QLatin1String("image/jpeg"))
            row.decoded = QImage::fromData(q.value(0).toByteArray(), "JPG");
        if (q.value(7).toString() == QLatin1String("image/jpeg"))
            row.decodedThumbnail = QImage::fromData(q.value(3).toByteArray(), "JPG");
        return row;
    }

    QPushButton* button(CBtProjectLogoDialog& dialog, int panel, const char* name)
    {
        // Both panels use the same object names, so the search is limited to panel 0 or 1.
        return dialog.panel(panel)->findChild<QPushButton*>(QLatin1String(name));
    }

    QRadioButton* radio(CBtProjectLogoDialog& dialog, int panel, const char* name)
    {
        return dialog.panel(panel)->findChild<QRadioButton*>(QLatin1String(name));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(files.isValid());
        diary = std::make_unique<DiaryFixture>();
        QVERIFY(diary->isValid());
    }

    void init()
    {
        // Without stored values, height and under-header fall back to the dialog's defaults.
        QSettings().clear();
        QSqlQuery q(diary->db());
        // If the trigger of failedSecondPanelRolledBack stayed, it would refuse every later update
        // of the second logo.
        QVERIFY(q.exec(QStringLiteral("DROP TRIGGER IF EXISTS fail_second_logo")));
        QVERIFY(q.exec(QStringLiteral("DELETE FROM image")));
        setProject(0, 0, 0, 0);
        // Several tests check whether the dialog set this global flag, so it starts false.
        g_changedByUser = false;
    }

    void readsStoredLogosAndSettings()
    {
        const int first = addImage(Qt::red);
        const int second = addImage(Qt::blue);
        // Stored alignment 2 must show as centre and 3 as right.
        setProject(first, 2, second, 3);
        QSettings().setValue(QLatin1String(PrintSettingsKeys::LogoPrintHeight), 40);
        QSettings().setValue(QLatin1String(PrintSettingsKeys::PrintLogosUnderHeader), false);

        CBtProjectLogoDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Logo bearbeiten"));
        QCOMPARE(dialog.panel(0)->storedId(), first);
        QCOMPARE(dialog.panel(0)->image().size(), QSize(40, 20));
        QVERIFY(radio(dialog, 0, "rdBtCenter")->isChecked());
        QCOMPARE(dialog.panel(1)->storedId(), second);
        QVERIFY(radio(dialog, 1, "rdBtRight")->isChecked());
        QCOMPARE(dialog.findChild<QSpinBox*>(QStringLiteral("sbLogoHeight"))->value(), 40);
        QVERIFY(!dialog.findChild<QCheckBox*>(QStringLiteral("cbxUnderHeader"))->isChecked());
        // Cancel is the default button, so Enter closes the dialog without storing.
        QVERIFY(dialog.findChild<QPushButton*>(QStringLiteral("pbCancel"))->isDefault());
    }

    void defaultSettingsAndOkStoresThem()
    {
        CBtProjectLogoDialog dialog;
        auto* height = dialog.findChild<QSpinBox*>(QStringLiteral("sbLogoHeight"));
        auto* under = dialog.findChild<QCheckBox*>(QStringLiteral("cbxUnderHeader"));
        // The defaults when nothing is stored: 25 mm, and logos printed under the header.
        QCOMPARE(height->value(), 25);
        QCOMPARE(height->minimum(), 0);
        QCOMPARE(height->suffix(), QStringLiteral(" mm"));
        QVERIFY(under->isChecked());
        height->setValue(31);
        under->setChecked(false);
        // OK writes both settings even though there is no logo.
        dialog.findChild<QPushButton*>(QStringLiteral("pbOk"))->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QSettings settings;
        QCOMPARE(settings.value(QLatin1String(PrintSettingsKeys::LogoPrintHeight)).toInt(), 31);
        QCOMPARE(settings.value(QLatin1String(PrintSettingsKeys::PrintLogosUnderHeader)).toBool(), false);
        // No logos: nothing stored, both logos stay empty.
        QCOMPARE(diary->count(QStringLiteral("image")), 0);
        QCOMPARE(mxv("logo_image_id"), 0);
        QCOMPARE(mxv("logo2_image_id"), 0);
        // A printout started afterwards follows the settings.
        CBtPrintout printout(nullptr, QString());
        QCOMPARE(printout.logoPrintHeight, 31);
        QVERIFY(!printout.printLogosUnderHeader);
    }

    void importSizes_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<QSize>("thumbnail");
        // With a photo size of 1000, the long side is cut to 1000 and the ratio kept: 3000×1500
        // becomes 1000×500 and 600×1200 becomes 500×1000. 100×50 is kept as it is. In every row
        // the thumbnail is 240 on its long side, so the small picture's thumbnail is larger than
        // the picture.
        QTest::newRow("large") << QSize(3000, 1500) << QSize(1000, 500) << QSize(240, 120);
        QTest::newRow("small") << QSize(100, 50) << QSize(100, 50) << QSize(240, 120);
        QTest::newRow("portrait") << QSize(600, 1200) << QSize(500, 1000) << QSize(120, 240);
    }

    void importSizes()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, stored);
        QFETCH(QSize, thumbnail);
        // The size limit for stored pictures, which the import reads.
        QSettings().setValue(QLatin1String(MXVPhotoSize::settingsKey), 1000);
        const QString file = writePicture(QStringLiteral("logo.png"), filled(picture, Qt::darkGreen));
        QVERIFY(!file.isEmpty());

        FileDialogRecorder fileDialogs;
        fileDialogs.enqueue(file);
        CBtProjectLogoDialog dialog;
        button(dialog, 0, "pbAppend")->click();
        QCOMPARE(fileDialogs.count(), 1);
        QCOMPARE(fileDialogs.last().caption, QStringLiteral("Logo auswählen"));
        QCOMPARE(fileDialogs.last().filter,
                 QStringLiteral("Bilder (*.png *.jpg  *.jpeg *.bmp *.gif *.tif *.tiff)"));
        // Until OK the panel holds the picture at full size. Scaling happens when it is stored.
        QCOMPARE(dialog.panel(0)->image().size(), picture);
        dialog.findChild<QPushButton*>(QStringLiteral("pbOk"))->click();

        const int id = mxv("logo_image_id");
        QVERIFY(id > 0);
        // A new logo in the first panel starts left-aligned.
        QCOMPARE(mxv("logo_align"), 1);
        const ImageRow row = imageRow(id);
        QCOMPARE(row.image, stored);
        QCOMPARE(row.decoded.size(), stored);
        QCOMPARE(row.thumbnail, thumbnail);
        QCOMPARE(row.decodedThumbnail.size(), thumbnail);
        QCOMPARE(diary->count(QStringLiteral("image")), 1);
        // Storing a logo marks the document as changed by the user.
        QVERIFY(g_changedByUser);

        // A printout started afterwards prints the stored logo.
        CBtPrintout printout(nullptr, QString());
        QCOMPARE(printout.logo1.size(), stored);
        QCOMPARE(printout.logo1Align, 1);
        QVERIFY(printout.logo2.isNull());
    }

    void newLogoAlignment_data()
    {
        QTest::addColumn<int>("panel");
        QTest::addColumn<QString>("checked");
        QTest::addColumn<int>("stored");
        QTest::newRow("first") << 0 << "rdBtLeft" << 1;
        QTest::newRow("second") << 1 << "rdBtRight" << 3;
    }

    // A new logo starts on its side, also when the stored one was placed elsewhere.
    void newLogoAlignment()
    {
        QFETCH(int, panel);
        QFETCH(QString, checked);
        QFETCH(int, stored);
        // Both stored logos are centred, so the radio button must move when a new file comes in.
        setProject(addImage(Qt::red), 2, addImage(Qt::blue), 2);
        FileDialogRecorder fileDialogs;
        fileDialogs.enqueue(writePicture(QStringLiteral("new.png"), filled(QSize(60, 30), Qt::yellow)));
        CBtProjectLogoDialog dialog;
        QVERIFY(radio(dialog, panel, "rdBtCenter")->isChecked());
        button(dialog, panel, "pbAppend")->click();
        QVERIFY(dialog.panel(panel)->findChild<QRadioButton*>(checked)->isChecked());
        dialog.findChild<QPushButton*>(QStringLiteral("pbOk"))->click();
        QCOMPARE(mxv(panel == 0 ? "logo_align" : "logo2_align"), stored);
    }

    void chosenAlignmentStored()
    {
        setProject(addImage(Qt::red), 1, 0, 0);
        CBtProjectLogoDialog dialog;
        radio(dialog, 0, "rdBtCenter")->click();
        // A refresh of the view keeps the choice.
        dialog.panel(0)->showLogo();
        QVERIFY(radio(dialog, 0, "rdBtCenter")->isChecked());
        dialog.findChild<QPushButton*>(QStringLiteral("pbOk"))->click();
        QCOMPARE(mxv("logo_align"), 2);
    }

    void replaceKeepsOneRow()
    {
        const int old1 = addImage(Qt::red);
        const int old2 = addImage(Qt::blue);
        setProject(old1, 1, old2, 3);
        FileDialogRecorder fileDialogs;
        fileDialogs.enqueue(writePicture(QStringLiteral("first.png"), filled(QSize(80, 40), Qt::green)));
        fileDialogs.enqueue(writePicture(QStringLiteral("second.png"), filled(QSize(90, 30), Qt::cyan)));
        CBtProjectLogoDialog dialog;
        // Replaced twice in one run: only the row read at opening exists.
        button(dialog, 0, "pbAppend")->click();
        button(dialog, 0, "pbAppend")->click();
        // replacedId keeps the row read at opening, not anything of the first import, so OK
        // deletes just that stored row.
        QCOMPARE(dialog.panel(0)->replacedId(), old1);
        dialog.findChild<QPushButton*>(QStringLiteral("pbOk"))->click();

        const int new1 = mxv("logo_image_id");
        const int new2 = mxv("logo2_image_id");
        // Of the two imports, only the later one is stored.
        QCOMPARE(imageRow(new1).image, QSize(90, 30));
        QCOMPARE(diary->count(QStringLiteral("image"), QStringLiteral("id=%1").arg(old1)), 0);
        QCOMPARE(diary->count(QStringLiteral("image"), QStringLiteral("id=%1").arg(old2)), 0);
        QCOMPARE(diary->count(QStringLiteral("image")), 2);
        // The untouched second logo also gets a new row, and its old one is deleted.
        QVERIFY(new2 != old2);
    }

    void removeClearsLogo()
    {
        const int old1 = addImage(Qt::red);
        const int old2 = addImage(Qt::blue);
        setProject(old1, 2, old2, 3);
        CBtProjectLogoDialog dialog;
        // Deleting empties the panel and resets its alignment to left.
        button(dialog, 0, "pbDelete")->click();
        QVERIFY(dialog.panel(0)->image().isNull());
        QVERIFY(radio(dialog, 0, "rdBtLeft")->isChecked());
        // Removing an empty logo does nothing.
        button(dialog, 0, "pbDelete")->click();
        QCOMPARE(dialog.panel(0)->replacedId(), old1);
        dialog.findChild<QPushButton*>(QStringLiteral("pbOk"))->click();

        // An empty logo is stored as id 0 with alignment 0, and its old row is deleted.
        QCOMPARE(mxv("logo_image_id"), 0);
        QCOMPARE(mxv("logo_align"), 0);
        QCOMPARE(diary->count(QStringLiteral("image"), QStringLiteral("id=%1").arg(old1)), 0);
        // The other panel is stored again as a new row, which leaves one image row in all.
        QVERIFY(mxv("logo2_image_id") > 0);
        QCOMPARE(diary->count(QStringLiteral("image")), 1);
    }

    // Each OK stores both logos as new rows, even unchanged.
    void okWithoutChangeWritesNewRows()
    {
        const int old1 = addImage(Qt::red);
        const int old2 = addImage(Qt::blue);
        setProject(old1, 2, old2, 1);
        CBtProjectLogoDialog dialog;
        dialog.findChild<QPushButton*>(QStringLiteral("pbOk"))->click();
        const int new1 = mxv("logo_image_id");
        const int new2 = mxv("logo2_image_id");
        // Both new ids differ from the old ones and from each other, and the old rows are gone:
        // the count stays at 2.
        QVERIFY(new1 > 0 && new1 != old1 && new1 != old2);
        QVERIFY(new2 > 0 && new2 != old1 && new2 != old2 && new2 != new1);
        QCOMPARE(diary->count(QStringLiteral("image")), 2);
        // The alignments come through unchanged.
        QCOMPARE(mxv("logo_align"), 2);
        QCOMPARE(mxv("logo2_align"), 1);
        QCOMPARE(imageRow(new1).image, QSize(40, 20));
    }

    // A failing step rolls back that panel only; the other is stored.
    void failedSecondPanelRolledBack()
    {
        const int old1 = addImage(Qt::red);
        const int old2 = addImage(Qt::blue);
        setProject(old1, 1, old2, 3);
        QSqlQuery q(diary->db());
        // The trigger makes only the update of logo2_image_id fail, after the first panel's work
        // is done.
        QVERIFY2(
            q.exec(QStringLiteral("CREATE TRIGGER fail_second_logo BEFORE UPDATE OF logo2_image_id ON mxv "
                                  "BEGIN SELECT RAISE(ABORT, 'second logo refused'); END")),
            qPrintable(q.lastError().text()));

        MessageBoxRecorder boxes;
        CBtProjectLogoDialog dialog;
        dialog.findChild<QPushButton*>(QStringLiteral("pbOk"))->click();
        // The failure is reported in a message box, but the dialog still closes as accepted.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        QCOMPARE(boxes.count(), 1);
        // The box carries the database's error text and names update_mxv.
        QVERIFY(boxes.last().text.contains(QStringLiteral("second logo refused")));
        QVERIFY(boxes.last().text.contains(QStringLiteral("update_mxv")));
        // The first logo: a new row, the old one gone.
        const int new1 = mxv("logo_image_id");
        QVERIFY(new1 != old1);
        QCOMPARE(diary->count(QStringLiteral("image"), QStringLiteral("id=%1").arg(old1)), 0);
        // The second: its delete and insert undone.
        QCOMPARE(mxv("logo2_image_id"), old2);
        QCOMPARE(diary->count(QStringLiteral("image"), QStringLiteral("id=%1").arg(old2)), 1);
        QCOMPARE(diary->count(QStringLiteral("image")), 2);
        QVERIFY(g_changedByUser);
        // No transaction is left open after the rollback.
        QCOMPARE(diary->document()->transactionDepth(), 0);
    }

    void transparentLogoOnWhite()
    {
        // Transparent except for a dark rectangle from (20,20) to (79,39).
        QImage picture(QSize(100, 60), QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.fillRect(QRect(20, 20, 60, 20), Qt::darkBlue);
        painter.end();
        FileDialogRecorder fileDialogs;
        fileDialogs.enqueue(writePicture(QStringLiteral("transparent.png"), picture));
        CBtProjectLogoDialog dialog;
        button(dialog, 1, "pbAppend")->click();
        dialog.findChild<QPushButton*>(QStringLiteral("pbOk"))->click();

        const ImageRow row = imageRow(mxv("logo2_image_id"));
        QVERIFY(!row.decoded.isNull());
        const QColor corner = row.decoded.pixelColor(0, 0);
        // The corner is transparent in the file, and it must come out near white, with lightness
        // above 245, both in the stored JPEG and in its thumbnail.
        QVERIFY2(corner.lightness() > 245, qPrintable(corner.name()));
        const QColor thumbCorner = row.decodedThumbnail.pixelColor(0, 0);
        QVERIFY2(thumbCorner.lightness() > 245, qPrintable(thumbCorner.name()));
        // The picture's centre lies inside the rectangle and must stay dark.
        QVERIFY(row.decoded.pixelColor(50, 30).lightness() < 100);
    }

    void cancelAfterImport()
    {
        setProject(addImage(Qt::red), 1, 0, 0);
        // A dump of the whole database, to compare with the state after Cancel.
        const QString before = diary->dump();
        QDir(files.path()).mkpath(QStringLiteral("logos"));
        const QString file =
            writePicture(QStringLiteral("logos/new.png"), filled(QSize(50, 50), Qt::magenta));
        FileDialogRecorder fileDialogs;
        fileDialogs.enqueue(file);
        // The file dialog opens in this folder. Picking a file from its "logos" subfolder moves
        // the setting there.
        CBtConfig::instance()->logoDirectory = files.path();
        CBtProjectLogoDialog dialog;
        button(dialog, 0, "pbAppend")->click();
        // The dialog receives the folder with native separators.
        QCOMPARE(fileDialogs.last().directory, QDir::toNativeSeparators(files.path()));
        // The folder moves at once, whatever comes of the dialog.
        QCOMPARE(CBtConfig::instance()->logoDirectory, files.filePath(QStringLiteral("logos")));
        dialog.findChild<QPushButton*>(QStringLiteral("pbCancel"))->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // Cancel leaves the database exactly as it was, although the panel had already imported
        // the picture.
        QCOMPARE(diary->dump(), before);
        QVERIFY(!g_changedByUser);
    }

    void unreadableFileChangesNothing()
    {
        const int old1 = addImage(Qt::red);
        setProject(old1, 2, 0, 0);
        // Bytes that no image reader accepts, under a .png name.
        QFile broken(files.filePath(QStringLiteral("broken.png")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
        broken.close();
        FileDialogRecorder fileDialogs;
        fileDialogs.enqueue(broken.fileName());
        MessageBoxRecorder boxes;
        CBtProjectLogoDialog dialog;
        button(dialog, 0, "pbAppend")->click();
        // The panel keeps its stored logo, nothing counts as replaced (0), the alignment is not
        // reset, and no message appears.
        QCOMPARE(dialog.panel(0)->storedId(), old1);
        QCOMPARE(dialog.panel(0)->replacedId(), 0);
        QVERIFY(radio(dialog, 0, "rdBtCenter")->isChecked());
        QVERIFY(boxes.isEmpty());
    }

    void importTiff()
    {
        QImage picture = filled(QSize(64, 32), Qt::darkRed);
        const QString file = writePicture(QStringLiteral("logo.tif"), picture);
        // writePicture returns an empty path when the picture cannot be written as TIFF.
        QVERIFY2(!file.isEmpty(), "the TIFF image plug-in is missing");
        FileDialogRecorder fileDialogs;
        fileDialogs.enqueue(file);
        CBtProjectLogoDialog dialog;
        button(dialog, 0, "pbAppend")->click();
        QCOMPARE(dialog.panel(0)->image().size(), QSize(64, 32));
    }
};

RVZ_TEST_MAIN(TestProjectLogo)
#include "tst_projectlogo.moc"
