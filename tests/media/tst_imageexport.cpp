/*
 * Qt Test cases for exporting diary photos: the photo panel's export of one or several selected
 * photos, the format dialog, and the selection dialog that picks reports, photo categories, folder
 * and format. Each case builds a diary in a DiaryFixture and registers its photos. Answers for
 * file dialogs, message boxes and the file-exists question are queued in recorders before the
 * action runs. The case then checks what was asked, what was written to a temporary folder and
 * what folder was remembered in QSettings. init clears the remembered folders before every case
 * and every data row, so no case starts from a folder an earlier one stored.
 */
#include "DiaryFixture.h"
#include "FakeMainWindow.h"
#include "FileDialogRecorder.h"
#include "FileExistsAnswerer.h"
#include "MessageBoxRecorder.h"
#include "ModalDriver.h"
#include "TestMain.h"

#include "common/SettingsKeys.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "entry/MXVTableView.h"
#include "media/EntryPhotoType.h"
#include "media/ImageExportName.h"
#include "media/MXVImageExportSelectorDialog.h"
#include "media/MXVImageFileFormatDialog.h"
#include "media/MXVImageManagerWidget.h"

#include <QBitArray>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace {

// Title expected on the panel's export message boxes and as the selection dialog's window title.
const QString ExportTitle = QStringLiteral("Bilder Export");

// Hidden files are included so that no written file escapes the count, and the list is name-sorted
// so it can be compared with an ordered expected list.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A file that cannot be opened reads as "<missing>" rather than as empty content, so it never
// equals an expected content such as "mine".
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Returns true only when the file opened and every byte was written, so a short write fails the
// QVERIFY that wraps it.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// Removes both keys the export folder lookup reads: the last export folder and the general current
// directory. Without this, a folder stored by one case would become the start folder of the next.
void clearExportSettings()
{
    QSettings settings;
    settings.remove(QLatin1String(ImageExportName::ExportPathKey));
    settings.remove(QLatin1String(SettingsKeys::CurrentDirectory));
}

// A diary whose report 1 ("012a (Entwurf)" by the given author) has photos of
// one category, and the photo panel over them.
struct ExportFixture
{
    // Declared first, so it is constructed before the diary and the panel; okRefuses and okAccepts
    // set its currentEntryRow to choose which report counts as current.
    FakeMainWindow mainWindow;
    DiaryFixture diary;
    std::unique_ptr<MXVImageManagerWidget> panel;
    // Photo category used both for the inserted photo rows and for the panel, so the panel lists
    // exactly these photos.
    int type;

    // Defaults give report 1 the number "012a (Entwurf)" and author "B", which make export names
    // such as "Bericht_012a-B_Leistungsstand_0051" for progress photos.
    explicit ExportFixture(int photoType = PhotoProgress, const QString& userId = QStringLiteral("B"),
                           const QString& number = QStringLiteral("012a (Entwurf)"))
        : type(photoType)
    {
        // Only report id 1 is inserted; photos link to it through entry_id, and open() points the
        // panel at entry 1.
        diary.insert("entry",
                     {{"id", 1}, {"number", number}, {"user_id", userId}, {"inspection_date", "2026-05-04"}});
    }

    MXVDocument* document() const { return diary.document(); }

    // Photo id 50 + pos at pos; imageId 0 stores a picture of its own colour.
    bool addPhoto(int pos, int imageId = 0)
    {
        // With no image id given, a 40 by 30 picture is stored first; the tests later check
        // exported files for that size.
        if (imageId == 0) {
            QPixmap picture(40, 30);
            // Hue steps by 50 per position, so pos 2 gives hue 100 and pos 8 gives 400 % 360 = 40;
            // neighbouring photos get different pictures.
            picture.fill(QColor::fromHsv(pos * 50 % 360, 200, 200));
            imageId = document()->insertImage(picture);
        }
        // A failed picture insert (id 0 or less) short-circuits to false without adding the row. A
        // made-up positive id such as 9999 still adds a photo row that points at no stored
        // picture.
        return imageId > 0 && diary.insert("entry_photo", {{"id", 50 + pos},
                                                           {"entry_id", 1},
                                                           {"pos", pos},
                                                           {"type", type},
                                                           {"photo_image_id", imageId},
                                                           {"date", "2026-05-04"}});
    }

    void open()
    {
        // Models are built before the panel receives the document, since the panel reads the photo
        // rows from them.
        document()->createModels();
        // Constructing the panel with the fixture's type and then calling setEntry with the same
        // type and entry 1 makes it list this report's photos of that category.
        panel = std::make_unique<MXVImageManagerWidget>(type);
        panel->slotDocumentOpened(document());
        panel->setEntry(type, 1);
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    }

    // Rows are view rows of the panel's sort model, not photo positions; each selects its whole
    // row after any previous selection is cleared, and an empty list leaves nothing selected.
    void select(const QList<int>& rows)
    {
        QItemSelectionModel* selection = panel->tableView()->selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(panel->sortModel()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // The panel's export of several photos with the format dialog left
    // through the radio of that name and OK, or through Escape when empty.
    void exportSeveral(const QString& formatRadio)
    {
        // The handler is registered before the click that opens the format dialog, so it is in
        // place when that dialog runs modally.
        ModalDriver::whenModal<MXVImageFileFormatDialog>([formatRadio](MXVImageFileFormatDialog* dialog) {
            if (formatRadio.isEmpty()) {
                QTest::keyClick(dialog, Qt::Key_Escape);
                return;
            }
            // The radio is found by object name, so a data row naming a radio that does not exist
            // fails here.
            dialog->findChild<QRadioButton*>(formatRadio)->setChecked(true);
            ModalDriver::click(*dialog, "pushButtonOK");
        });
        // Besides the format dialog, this click asks a recorded folder dialog for the target
        // folder, so callers queue that answer beforehand.
        panel->on_toolButtonExportImages_clicked();
    }
};

// Categories are numbered from 1, so category c sets bit c - 1 of a 5-bit array; bits({2, 3, 5})
// sets bits 1, 2 and 4.
QBitArray bits(std::initializer_list<int> categories)
{
    QBitArray result(5);
    for (int category : categories)
        result.setBit(category - 1);
    return result;
}

} // namespace

// Each slot builds its own fixtures and temporary folders. The only state shared between slots is
// QSettings, which init resets.
class TestImageExport : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and before every data row of a data-driven one.
    void init() { clearExportSettings(); }

    // --- format dialog ------------------------------------------------------------------------

    // Each radio gives its code, and several photos are written in that
    // format; Escape keeps PNG whatever was ticked.
    void severalPhotosInTheChosenFormat_data()
    {
        // The written column is the format name QImageReader reports from the file's content,
        // which can differ from the extension, as ".jpg" versus "jpeg".
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("PNG") << "radioButtonFormatPNG"
                             << ".png" << QByteArray("png");
        QTest::newRow("JPG") << "radioButtonFormatJPG"
                             << ".jpg" << QByteArray("jpeg");
        QTest::newRow("TIF") << "radioButton_FormatTIF"
                             << ".tif" << QByteArray("tiff");
        QTest::newRow("BMP") << "radioButtonFormatBMP"
                             << ".bmp" << QByteArray("bmp");
        // An empty radio name makes exportSeveral press Escape; the files still end in .png and
        // hold PNG data.
        QTest::newRow("Escape") << ""
                                << ".png" << QByteArray("png");
    }
    void severalPhotosInTheChosenFormat()
    {
        QFETCH(QString, radio);
        QFETCH(QString, extension);
        QFETCH(QByteArray, written);
        ExportFixture f;
        QVERIFY(f.addPhoto(1));
        QVERIFY(f.addPhoto(2));
        f.open();
        // Both photos are selected, so the export goes through the folder dialog rather than the
        // single-file save dialog.
        f.select({0, 1});
        QTemporaryDir folder;
        FileDialogRecorder dialogs;
        dialogs.enqueue(folder.path());
        MessageBoxRecorder boxes;
        f.exportSeveral(radio);
        // Photo ids 51 and 52 come from positions 1 and 2, zero-padded to four digits. The draft
        // suffix of "012a (Entwurf)" is dropped and author "B" follows a dash.
        const QStringList expected{"Bericht_012a-B_Leistungsstand_0051" + extension,
                                   "Bericht_012a-B_Leistungsstand_0052" + extension};
        QCOMPARE(filesIn(folder.path()), expected);
        for (const QString& file : expected) {
            QImageReader reader(folder.filePath(file));
            // The format is read from the file's content, so a file that only got the right
            // extension but PNG data would fail for JPG, TIF and BMP.
            QCOMPARE(reader.format(), written);
            QCOMPARE(reader.read().size(), QSize(40, 30));
        }
        // After a successful run the panel shows exactly one summary box with the number of
        // exported photos.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, ExportTitle);
        QCOMPARE(boxes.last().text, QStringLiteral("2 Bilder wurden exportiert."));
    }

    void formatDialogCodes_data()
    {
        // The code column holds getFileFormat's result: 1 to 4 for PNG, JPG, TIF and BMP in that
        // order.
        QTest::addColumn<QString>("radio");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("code");
        QTest::newRow("PNG") << "radioButtonFormatPNG" << true << 1;
        QTest::newRow("JPG") << "radioButtonFormatJPG" << true << 2;
        QTest::newRow("TIF") << "radioButton_FormatTIF" << true << 3;
        QTest::newRow("BMP") << "radioButtonFormatBMP" << true << 4;
        // Ticking JPG and then leaving with Escape keeps the code at 1, so only OK takes the
        // ticked radio over.
        QTest::newRow("JPG, then Escape") << "radioButtonFormatJPG" << false << 1;
    }
    void formatDialogCodes()
    {
        QFETCH(QString, radio);
        QFETCH(bool, ok);
        QFETCH(int, code);
        MXVImageFileFormatDialog dialog;
        // Before it is shown, the dialog already reports 1 with PNG ticked.
        QCOMPARE(dialog.getFileFormat(), 1);
        QVERIFY(dialog.findChild<QRadioButton*>("radioButtonFormatPNG")->isChecked());
        // The dialog has no close button in its title bar and OK is its default button, so it is
        // left through OK or Escape.
        QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(dialog.findChild<QPushButton*>("pushButtonOK")->isDefault());
        // The lambda runs while the dialog is modal; the code is read only after exec returns.
        ModalDriver::exec(dialog, [&] {
            dialog.findChild<QRadioButton*>(radio)->setChecked(true);
            if (ok)
                ModalDriver::click(dialog, "pushButtonOK");
            else
                QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        QCOMPARE(dialog.getFileFormat(), code);
    }

    // --- export of selected photos ------------------------------------------------------------

    void noSelectionWarns()
    {
        ExportFixture f;
        QVERIFY(f.addPhoto(1));
        f.open();
        // With an empty selection the panel warns and stops before any file dialog opens.
        f.select({});
        FileDialogRecorder dialogs;
        MessageBoxRecorder boxes;
        f.panel->on_toolButtonExportImages_clicked();
        QCOMPARE(dialogs.count(), 0);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MXVMessageBox::Warning);
        QCOMPARE(boxes.last().title, ExportTitle);
        QCOMPARE(boxes.last().text, QStringLiteral("Sie haben kein Bild ausgewählt!"));
    }

    void panelFileNames_data()
    {
        // The diary column is the diary's file path; an empty string stands for a diary never
        // saved to a file.
        QTest::addColumn<QString>("diary");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        // The diary file's base name without ".bb2" leads the name, and photo position 7 gives id
        // 57 and so "0057".
        QTest::newRow("index letter and author")
            << "/bau/Baustelle Nord.bb2"
            << "012a (Entwurf)"
            << "B" << int(PhotoDeficiency) << "Baustelle Nord_Bericht_012a-B_Mängel_0057";
        // An empty author leaves out the dash as well, so "005 (Entwurf)" gives
        // "Bericht_005_Baumaßnahmen".
        QTest::newRow("draft suffix goes")
            << "/bau/Baustelle Nord.bb2"
            << "005 (Entwurf)"
            << "" << int(PhotoConstructionMeasure) << "Baustelle Nord_Bericht_005_Baumaßnahmen_0057";
        // A number with no leading digits contributes nothing, leaving "Bericht_" directly
        // followed by the dash and author.
        QTest::newRow("no leading digits")
            << "/bau/Baustelle Nord.bb2"
            << "abc"
            << "B" << int(PhotoProgress) << "Baustelle Nord_Bericht_-B_Leistungsstand_0057";
        // Without a diary file there is no prefix, and the name starts at "Bericht".
        QTest::newRow("new diary") << ""
                                   << "3"
                                   << "" << int(PhotoConstructionMaterial) << "Bericht_3_Baustoffe_0057";
    }
    void panelFileNames()
    {
        QFETCH(QString, diary);
        QFETCH(QString, number);
        QFETCH(QString, userId);
        QFETCH(int, type);
        QFETCH(QString, name);
        // The photo type, author and number go into the fixture, so each row checks the category
        // word and report part of the name.
        ExportFixture f(type, userId, number);
        QVERIFY(f.addPhoto(7));
        f.open();
        // Row 0 is the only photo; the first argument stands for the diary path that the name's
        // prefix is taken from.
        QCOMPARE(f.panel->exportFileName(diary, 0), name);
    }

    // One photo goes through the save dialog; the chosen filter's suffix is
    // added when the name lacks it exactly, after a question when a file of
    // that name exists.
    void onePhotoThroughTheSaveDialog_data()
    {
        // Filter is an index into ImageExportName::filters(); -1 chooses a filter outside that
        // list.
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("filter");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("written");
        QTest::addColumn<int>("questions");
        // "photo.jpg" already ends in the JPG filter's suffix (index 1), so it is written
        // unchanged.
        QTest::newRow("suffix kept") << "photo.jpg" << 1 << false << 0 << "photo.jpg" << 0;
        QTest::newRow("suffix added") << "photo" << 3 << false << 0 << "photo.bmp" << 0;
        // The comparison is case-sensitive, so "photo.PNG" under the PNG filter becomes
        // "photo.PNG.png".
        QTest::newRow("suffix case counts") << "photo.PNG" << 0 << false << 0 << "photo.PNG.png" << 0;
        // The existence check applies to the completed name "photo.PNG.png", which the case writes
        // beforehand with content "mine".
        QTest::newRow("completed name exists, replaced")
            << "photo.PNG" << 0 << true << int(QMessageBox::Ok) << "photo.PNG.png" << 1;
        // Cancelling leaves the existing file untouched and writes nothing; the empty written
        // column tells the test body to check exactly that.
        QTest::newRow("completed name exists, cancelled")
            << "photo.PNG" << 0 << true << int(QMessageBox::Cancel) << "" << 1;
        // A filter that is none of the four image filters adds no suffix, so "photo.tif" is
        // written as chosen.
        QTest::newRow("other filter") << "photo.tif" << -1 << false << 0 << "photo.tif" << 0;
    }
    void onePhotoThroughTheSaveDialog()
    {
        QFETCH(QString, chosen);
        QFETCH(int, filter);
        QFETCH(bool, exists);
        QFETCH(int, answer);
        QFETCH(QString, written);
        QFETCH(int, questions);
        ExportFixture f(PhotoDeficiency);
        QVERIFY(f.addPhoto(1));
        QVERIFY(f.addPhoto(2));
        f.open();
        f.select({1});
        QTemporaryDir folder;
        // This is the name the "suffix case counts" rows produce, so only those rows can meet an
        // existing file.
        const QString existing = folder.filePath(QStringLiteral("photo.PNG.png"));
        if (exists)
            QVERIFY(writeFile(existing, "mine"));
        FileDialogRecorder dialogs;
        // The recorder returns the chosen path together with the selected filter text, which
        // decides what suffix the panel appends.
        dialogs.enqueue({folder.filePath(chosen)}, filter < 0 ? QStringLiteral("Alle Dateien (*)")
                                                              : ImageExportName::filters().at(filter));
        MessageBoxRecorder boxes;
        // A box answer is queued only for rows that expect the replace question; answer 0 means
        // none is expected.
        if (answer)
            boxes.enqueue(QMessageBox::StandardButton(answer));
        f.panel->on_toolButtonExportImages_clicked();

        QCOMPARE(dialogs.count(), 1);
        const MXVFileDialog::Request request = dialogs.last();
        QCOMPARE(request.kind, MXVFileDialog::SaveFileName);
        QCOMPARE(request.caption, QStringLiteral("Bild exportieren"));
        // The four filters appear in code order PNG, JPG, TIF, BMP, which the filter indices above
        // rely on.
        QCOMPARE(request.filter,
                 QStringLiteral("Portable Network Graphics (*.png);;Joint Photographic Experts "
                                "Group (*.jpg);;Tagged Image File (*.tif);;Windows Bitmap (*.bmp)"));
        // A diary without a file: the home folder, and the photo's name.
        QCOMPARE(request.directory,
                 QDir::toNativeSeparators(QDir::homePath() + "/Bericht_012a-B_Mängel_0052"));
        // Questions is 1 only where a file of the completed name already existed.
        QCOMPARE(boxes.count(), questions);
        if (questions) {
            QCOMPARE(boxes.last().icon, MXVMessageBox::Warning);
            QCOMPARE(boxes.last().title, ExportTitle);
            QCOMPARE(boxes.last().text, "Die Datei\n" + existing + "\nexistiert bereits.\n");
            QCOMPARE(boxes.last().buttonTexts.value(QMessageBox::Ok), QStringLiteral("Datei ersetzen"));
            QCOMPARE(boxes.last().buttonTexts.value(QMessageBox::Cancel), QStringLiteral("Abbrechen"));
        }
        QSettings settings;
        // On cancel the folder holds only the older file with its old content, and no export
        // folder is remembered.
        if (written.isEmpty()) {
            QCOMPARE(filesIn(folder.path()), QStringList{"photo.PNG.png"});
            QCOMPARE(contentOf(existing), QByteArray("mine"));
            QVERIFY(!settings.contains(QLatin1String(ImageExportName::ExportPathKey)));
            return;
        }
        QCOMPARE(filesIn(folder.path()).contains(written), true);
        QImage picture;
        // Loading with the format named by the file's own suffix checks that the content matches
        // the name actually written.
        QVERIFY(picture.load(folder.filePath(written), QFileInfo(written).suffix().toLatin1()));
        QCOMPARE(picture.size(), QSize(40, 30));
        // A successful single export remembers the folder of the written file as the next start
        // folder.
        QCOMPARE(settings.value(QLatin1String(ImageExportName::ExportPathKey)).toString(), folder.path());
    }

    // Several photos are written from the highest row down; a second run
    // asks for each existing file in that order.
    void severalPhotosFromTheHighestRow()
    {
        ExportFixture f;
        // Five photos with ids 51 to 55 in view rows 0 to 4.
        for (int pos = 1; pos <= 5; ++pos)
            QVERIFY(f.addPhoto(pos));
        f.open();
        // Rows 1, 2 and 4 hold photos 52, 53 and 55.
        f.select({1, 2, 4});
        QTemporaryDir folder;
        {
            FileDialogRecorder dialogs;
            // The dialog's answer is given in native separators, but the stored folder below is
            // compared with the Qt form of the path.
            dialogs.enqueue(QDir::toNativeSeparators(folder.path()));
            MessageBoxRecorder boxes;
            f.exportSeveral(QStringLiteral("radioButtonFormatPNG"));
            QCOMPARE(dialogs.count(), 1);
            QCOMPARE(dialogs.last().kind, MXVFileDialog::ExistingDirectory);
            QCOMPARE(dialogs.last().caption, QStringLiteral("Export-Ordner wählen"));
            // With no remembered export folder and no diary file, the folder dialog starts in the
            // home folder.
            QCOMPARE(dialogs.last().directory, QDir::toNativeSeparators(QDir::homePath()));
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().icon, MXVMessageBox::Information);
            QCOMPARE(boxes.last().text, QStringLiteral("3 Bilder wurden exportiert."));
        }
        // The listing is name-sorted, so it cannot show write order; the order shows up in the
        // questions of the second run.
        QCOMPARE(filesIn(folder.path()), (QStringList{"Bericht_012a-B_Leistungsstand_0052.png",
                                                      "Bericht_012a-B_Leistungsstand_0053.png",
                                                      "Bericht_012a-B_Leistungsstand_0055.png"}));
        // The chosen folder is remembered after a run of several photos too.
        QCOMPARE(QSettings().value(QLatin1String(ImageExportName::ExportPathKey)).toString(), folder.path());

        // The second run starts in the remembered folder.
        FileDialogRecorder dialogs;
        dialogs.enqueue(folder.path());
        MessageBoxRecorder boxes;
        // Every question is answered with "replace" and "for all" left unticked, so each existing
        // file is asked about separately.
        FileExistsAnswerer answerer(QStringLiteral("pushButtonReplaceFile"), false);
        f.exportSeveral(QStringLiteral("radioButtonFormatPNG"));
        QCOMPARE(dialogs.last().directory, QDir::toNativeSeparators(folder.path()));
        const QString question = QStringLiteral(
            "Es existiert bereits eine Datei\n%1\nim Zielordner.\nMöchten Sie die Datei ersetzen?");
        // The questions come in row order from the highest down: 55, 53, 52. The file is named
        // without its extension.
        QCOMPARE(answerer.texts, (QStringList{question.arg("Bericht_012a-B_Leistungsstand_0055"),
                                              question.arg("Bericht_012a-B_Leistungsstand_0053"),
                                              question.arg("Bericht_012a-B_Leistungsstand_0052")}));
        QCOMPARE(boxes.last().text, QStringLiteral("3 Bilder wurden exportiert."));
    }

    // "Für alle" answers the rest of the run the same way.
    void severalPhotosOverExistingFiles_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("forAll");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("mine");
        QTest::addColumn<QString>("message");
        // Three photos, each meeting an existing JPG file. "Keep" with "for all" asks once and
        // leaves all three files with content "mine".
        QTest::newRow("keep all") << "pushButtonKeepFile" << true << 1 << 3
                                  << "Es wurden keine Bilder exportiert.";
        QTest::newRow("keep each") << "pushButtonKeepFile" << false << 3 << 3
                                   << "Es wurden keine Bilder exportiert.";
        QTest::newRow("replace all") << "pushButtonReplaceFile" << true << 1 << 0
                                     << "3 Bilder wurden exportiert.";
    }
    void severalPhotosOverExistingFiles()
    {
        QFETCH(QString, button);
        QFETCH(bool, forAll);
        QFETCH(int, questions);
        QFETCH(int, mine);
        QFETCH(QString, message);
        ExportFixture f;
        for (int pos = 1; pos <= 3; ++pos)
            QVERIFY(f.addPhoto(pos));
        f.open();
        f.select({0, 1, 2});
        QTemporaryDir folder;
        // The pre-written names match what the JPG export of photos 51 to 53 produces, so every
        // photo meets an existing file.
        for (int id = 51; id <= 53; ++id)
            QVERIFY(writeFile(
                folder.filePath(QStringLiteral("Bericht_012a-B_Leistungsstand_00%1.jpg").arg(id)), "mine"));
        FileDialogRecorder dialogs;
        dialogs.enqueue(folder.path());
        MessageBoxRecorder boxes;
        FileExistsAnswerer answerer(button, forAll);
        f.exportSeveral(QStringLiteral("radioButtonFormatJPG"));
        // With "for all" ticked, the first answer is applied to the remaining two files without
        // asking.
        QCOMPARE(answerer.questions, questions);
        int kept = 0;
        // A file still reading "mine" was kept; a replaced one holds exported image data instead.
        for (const QString& file : filesIn(folder.path()))
            kept += contentOf(folder.filePath(file)) == "mine" ? 1 : 0;
        QCOMPARE(filesIn(folder.path()).size(), 3);
        QCOMPARE(kept, mine);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, message);
    }

    // A photo without a stored picture is reported and not counted; the run goes on.
    void photoWithoutPictureIsReported()
    {
        ExportFixture f;
        QVERIFY(f.addPhoto(1));
        // Photo 52 points at an image id for which no picture was stored.
        QVERIFY(f.addPhoto(2, 9999));
        QVERIFY(f.addPhoto(3));
        f.open();
        f.select({0, 1, 2});
        QTemporaryDir folder;
        FileDialogRecorder dialogs;
        dialogs.enqueue(folder.path());
        MessageBoxRecorder boxes;
        f.exportSeveral(QStringLiteral("radioButtonFormatBMP"));
        QCOMPARE(filesIn(folder.path()), (QStringList{"Bericht_012a-B_Leistungsstand_0051.bmp",
                                                      "Bericht_012a-B_Leistungsstand_0053.bmp"}));
        QCOMPARE(boxes.count(), 2);
        // The error box comes first, during the run; the summary box follows it.
        QCOMPARE(boxes.requests().at(0).icon, MXVMessageBox::Critical);
        QCOMPARE(boxes.requests().at(0).title, ExportTitle);
        // The failing path is joined with "/" to the folder, and the ".bmp" suffix of the chosen
        // format is already on it.
        QCOMPARE(boxes.requests().at(0).text, "Fehler beim Export der Datei\n" + folder.path() +
                                                  "/Bericht_012a-B_Leistungsstand_0052.bmp");
        QCOMPARE(boxes.last().text, QStringLiteral("2 Bilder wurden exportiert."));
    }

    // An author id that looks like a path still gives a file in the folder.
    void authorCannotLeaveTheFolder_data()
    {
        // Slashes in the author id are replaced by underscores, so "../x" gives "__x" and "a/b"
        // gives "a_b".
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("file");
        QTest::newRow("climbing") << "../x"
                                  << "Bericht_012a-__x_Leistungsstand_0051.png";
        QTest::newRow("separator") << "a/b"
                                   << "Bericht_012a-a_b_Leistungsstand_0051.png";
    }
    void authorCannotLeaveTheFolder()
    {
        QFETCH(QString, userId);
        QFETCH(QString, file);
        ExportFixture f(PhotoProgress, userId);
        QVERIFY(f.addPhoto(1));
        QVERIFY(f.addPhoto(2));
        f.open();
        f.select({0, 1});
        QTemporaryDir parent;
        // The export goes into a subfolder, so a file climbing one level up would land in the
        // parent, which is checked below.
        const QString folder = parent.filePath(QStringLiteral("export"));
        QVERIFY(QDir().mkpath(folder));
        FileDialogRecorder dialogs;
        dialogs.enqueue(folder);
        MessageBoxRecorder boxes;
        f.exportSeveral(QStringLiteral("radioButtonFormatPNG"));
        QCOMPARE(filesIn(folder).size(), 2);
        QCOMPARE(filesIn(folder).first(), file);
        // The parent must hold no files and only the export subfolder.
        QCOMPARE(filesIn(parent.path()), QStringList());
        QCOMPARE(QDir(parent.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"export"});
    }

    void cancelledFolderChoiceWritesNothing()
    {
        ExportFixture f;
        QVERIFY(f.addPhoto(1));
        QVERIFY(f.addPhoto(2));
        f.open();
        f.select({0, 1});
        FileDialogRecorder dialogs;
        MessageBoxRecorder boxes;
        f.exportSeveral(QStringLiteral("radioButtonFormatPNG"));
        // With no answer queued, the folder dialog is still asked once, but it yields no folder.
        QCOMPARE(dialogs.count(), 1);
        QCOMPARE(boxes.count(), 0);
        // No message box and no remembered folder: a cancelled choice leaves no trace.
        QVERIFY(!QSettings().contains(QLatin1String(ImageExportName::ExportPathKey)));
    }

    // --- selection dialog ---------------------------------------------------------------------

    void selectorStartsWithEverything()
    {
        // A newly built dialog before any document is set.
        MXVImageExportSelectorDialog dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("MXVImageExportSelectorDialogClass"));
        QCOMPARE(dialog.windowTitle(), ExportTitle);
        QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
        QVERIFY(dialog.minimumWidth() >= 600); // more where its texts need it
        // The mode reports all reports, while the four other report radios are unticked and both
        // range fields are off and empty.
        QCOMPARE(dialog.reportSelectionMode(), int(MXVImageExportSelectorDialog::AllReports));
        for (const char* name :
             {"rbAllLockedEntries", "rbAllDraftEntries", "rbActualEntry", "rbEntriesByRange"})
            QVERIFY2(!dialog.findChild<QRadioButton*>(name)->isChecked(), name);
        for (const char* name : {"leFromEntry", "leToEntry"}) {
            QVERIFY2(!dialog.findChild<QLineEdit*>(name)->isEnabled(), name);
            QVERIFY2(dialog.findChild<QLineEdit*>(name)->text().isEmpty(), name);
        }
        for (const char* name : {"cbxPerformanceLevel", "cbxDeficiencies", "cbxObstructions",
                                 "cbxConstructionMeasures", "cbxConstructionMaterial"})
            QVERIFY2(dialog.findChild<QCheckBox*>(name)->isChecked(), name);
        QVERIFY(dialog.findChild<QRadioButton*>("rbFormatPNG")->isChecked());
        for (const char* name : {"rbFormatJPG", "rbFormatTIF", "rbFormatBMP"})
            QVERIFY2(!dialog.findChild<QRadioButton*>(name)->isChecked(), name);
        for (const char* name : {"pbExportFolder", "pbOk", "pbCancel"})
            QVERIFY2(!dialog.findChild<QPushButton*>(name)->autoDefault(), name);
        // The result getters stay empty, and getFileFormat stays at 0, even though every category
        // and PNG are ticked; they are filled only when OK succeeds.
        QVERIFY(dialog.getEntryIds().isEmpty());
        QCOMPARE(dialog.getPhotoCategories(), QBitArray(5));
        QVERIFY(dialog.getExportFolder().isEmpty());
        QCOMPARE(dialog.getFileFormat(), 0);
    }

    void collectEntryIds_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("currentRow");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QList<int>>("ids");
        using Dialog = MXVImageExportSelectorDialog;
        // Reports have numbers "001", "002 (Entwurf)", "003", "012a" and "abc"; ids 1 and 4 are
        // locked, 2 and 5 are drafts. Id 3 has locked value 2 and falls in neither of the locked
        // or draft rows.
        QTest::newRow("all") << int(Dialog::AllReports) << -1 << ""
                             << "" << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("locked") << int(Dialog::LockedReports) << -1 << ""
                                << "" << QList<int>{1, 4};
        QTest::newRow("drafts") << int(Dialog::DraftReports) << -1 << ""
                                << "" << QList<int>{2, 5};
        QTest::newRow("no current report") << int(Dialog::CurrentReport) << -1 << ""
                                           << "" << QList<int>{};
        // From 2 to 12 includes the leading numbers 2, 3 and 12 (ids 2, 3, 4). Id 1 (number 1) and
        // id 5 ("abc") stay out.
        QTest::newRow("range") << int(Dialog::ReportsByRange) << -1 << "2"
                               << "12" << QList<int>{2, 3, 4};
        QTest::newRow("range turned round") << int(Dialog::ReportsByRange) << -1 << "12"
                                            << "5" << QList<int>{};
        // "abc" in the From field reads as 0, and report "abc" also counts as 0, so 0 to 1 takes
        // ids 5 and 1.
        QTest::newRow("no number counts as 0") << int(Dialog::ReportsByRange) << -1 << "abc"
                                               << "1" << QList<int>{1, 5};
        // NoReports gives nothing, even with a current row and a range given.
        QTest::newRow("no mode") << int(Dialog::NoReports) << 0 << "1"
                                 << "99" << QList<int>{};
    }
    void collectEntryIds()
    {
        QFETCH(int, mode);
        QFETCH(int, currentRow);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QList<int>, ids);
        DiaryFixture diary;
        // Each entry is id, number and locked flag.
        const QVariantList reports[] = {
            {1, "001", 1}, {2, "002 (Entwurf)", 0}, {3, "003", 2}, {4, "012a", 1}, {5, "abc", 0}};
        for (const QVariantList& r : reports)
            QVERIFY(diary.insert("entry", {{"id", r[0]}, {"number", r[1]}, {"locked", r[2]}}));
        diary.document()->createModels();
        QList<int> chosen =
            MXVImageExportSelectorDialog::collectEntryIds(diary.document(), mode, currentRow, from, to);
        // In the order of the report list.
        MXVAllEntryTableModel* list = diary.document()->modelEntryAll();
        QList<int> rowOrder;
        for (int row = 0; row < list->rowCount(); ++row)
            rowOrder << list->dataByRow(row, "id", Qt::EditRole).toInt();
        // The result must already be in the order of the all-reports list, and sorting it by list
        // position must leave it unchanged; only then is it compared, sorted by id, with the
        // expected ids.
        QList<int> inListOrder = chosen;
        std::sort(inListOrder.begin(), inListOrder.end(),
                  [&](int a, int b) { return rowOrder.indexOf(a) < rowOrder.indexOf(b); });
        QCOMPARE(chosen, inListOrder);
        std::sort(chosen.begin(), chosen.end());
        QCOMPARE(chosen, ids);
        // The current report is the editor's row.
        const int row = rowOrder.indexOf(3);
        QCOMPARE(MXVImageExportSelectorDialog::collectEntryIds(diary.document(),
                                                               MXVImageExportSelectorDialog::CurrentReport,
                                                               row, QString(), QString()),
                 QList<int>{3});
    }

    void rangeToggle_data()
    {
        QTest::addColumn<bool>("withReports");
        QTest::addColumn<QString>("lowest");
        QTest::addColumn<QString>("highest");
        // For an empty diary, switching to the range fills in exactly these two texts.
        QTest::newRow("empty diary") << false << "99999"
                                     << "1";
        // The lowest and highest leading numbers of "012a" and "003 (Entwurf)" are 3 and 12.
        QTest::newRow("reports") << true << "3"
                                 << "12";
    }
    void rangeToggle()
    {
        QFETCH(bool, withReports);
        QFETCH(QString, lowest);
        QFETCH(QString, highest);
        DiaryFixture diary;
        if (withReports) {
            QVERIFY(diary.insert("entry", {{"id", 1}, {"number", "012a"}}));
            QVERIFY(diary.insert("entry", {{"id", 2}, {"number", "003 (Entwurf)"}}));
        }
        diary.document()->createModels();
        MXVImageExportSelectorDialog dialog;
        dialog.setDocument(diary.document());
        auto* from = dialog.findChild<QLineEdit*>("leFromEntry");
        auto* to = dialog.findChild<QLineEdit*>("leToEntry");
        dialog.findChild<QRadioButton*>("rbEntriesByRange")->setChecked(true);
        QVERIFY(from->isEnabled() && to->isEnabled());
        QCOMPARE(from->text(), lowest);
        QCOMPARE(to->text(), highest);
        // Leaving the range mode disables both fields and empties them again.
        dialog.findChild<QRadioButton*>("rbAllEntries")->setChecked(true);
        QVERIFY(!from->isEnabled() && !to->isEnabled());
        QVERIFY(from->text().isEmpty() && to->text().isEmpty());
    }

    // OK refuses without a report or without a category and stays open.
    void okRefuses_data()
    {
        QTest::addColumn<QString>("reportOption");
        QTest::addColumn<bool>("noCategory");
        QTest::addColumn<QString>("message");
        QTest::newRow("no current report")
            << "rbActualEntry" << false << "Sie haben keinen Bericht ausgewählt.";
        QTest::newRow("range without reports")
            << "rbEntriesByRange" << false << "Sie haben keinen Bericht ausgewählt.";
        QTest::newRow("no category") << "rbAllEntries" << true
                                     << "Sie haben keine Foto-Kategorie ausgewählt.";
    }
    void okRefuses()
    {
        QFETCH(QString, reportOption);
        QFETCH(bool, noCategory);
        QFETCH(QString, message);
        ExportFixture f;
        f.document()->createModels();
        // No current report, so the current-report option has nothing to export.
        f.mainWindow.currentEntryRow = -1;
        MXVImageExportSelectorDialog dialog;
        dialog.setDocument(f.document());
        FileDialogRecorder dialogs;
        MessageBoxRecorder boxes;
        const int result = ModalDriver::exec(dialog, [&] {
            dialog.findChild<QRadioButton*>(reportOption)->setChecked(true);
            if (reportOption == QLatin1String("rbEntriesByRange"))
                dialog.findChild<QLineEdit*>("leFromEntry")->setText("13");
            if (noCategory)
                for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
                    box->setChecked(false);
            ModalDriver::click(dialog, "pbOk");
            // A refused OK keeps the dialog open and shows one warning; the folder dialog is not
            // asked.
            QVERIFY(dialog.isVisible());
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().icon, MXVMessageBox::Warning);
            QCOMPARE(boxes.last().title, QStringLiteral("Bilder-Export"));
            QCOMPARE(boxes.last().text, message);
            ModalDriver::click(dialog, "pbCancel");
        });
        QCOMPARE(result, int(QDialog::Rejected));
        // Nothing opened a folder dialog, so a refusal stops before the folder choice.
        QCOMPARE(dialogs.count(), 0);
    }

    // A folder choice cancelled during OK cancels the dialog and empties its results.
    void cancelledFolderChoiceCancelsTheDialog()
    {
        ExportFixture f;
        f.document()->createModels();
        MXVImageExportSelectorDialog dialog;
        dialog.setDocument(f.document());
        FileDialogRecorder dialogs;
        MessageBoxRecorder boxes;
        // All reports and all categories are ticked by default, so OK gets past its checks and
        // asks for a folder, but none is queued.
        const int result = ModalDriver::exec(dialog, [&] { ModalDriver::click(dialog, "pbOk"); });
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(dialogs.count(), 1);
        QCOMPARE(boxes.count(), 0);
        // A cancelled folder choice resets every result to its empty state, with the format at 0.
        QVERIFY(dialog.getEntryIds().isEmpty());
        QCOMPARE(dialog.getPhotoCategories().count(true), 0);
        QVERIFY(dialog.getExportFolder().isEmpty());
        QCOMPARE(dialog.getFileFormat(), 0);
    }

    // The chosen reports, categories, folder and format come back after OK.
    void okAccepts()
    {
        ExportFixture f;
        QVERIFY(f.diary.insert("entry", {{"id", 2}, {"number", "013"}}));
        f.document()->createModels();
        // The fake window's current row is the list row of report 2, which the current-report
        // option then exports.
        f.mainWindow.currentEntryRow = f.document()->modelEntryAll()->rowById(2);
        QVERIFY(f.mainWindow.currentEntryRow >= 0);
        QTemporaryDir folder;
        MXVImageExportSelectorDialog dialog;
        dialog.setDocument(f.document());
        FileDialogRecorder dialogs;
        dialogs.enqueue(QDir::toNativeSeparators(folder.path()));
        MessageBoxRecorder boxes;
        const int result = ModalDriver::exec(dialog, [&] {
            dialog.findChild<QRadioButton*>("rbActualEntry")->setChecked(true);
            dialog.findChild<QCheckBox*>("cbxPerformanceLevel")->setChecked(false);
            dialog.findChild<QCheckBox*>("cbxConstructionMeasures")->setChecked(false);
            // TIF comes back as code 3, the same numbering the panel's format dialog uses.
            dialog.findChild<QRadioButton*>("rbFormatTIF")->setChecked(true);
            ModalDriver::click(dialog, "pbOk");
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(dialogs.count(), 1);
        QCOMPARE(dialogs.last().kind, MXVFileDialog::ExistingDirectory);
        QCOMPARE(dialogs.last().caption, QStringLiteral("Export-Ordner wählen"));
        QCOMPARE(dialog.getEntryIds(), QList<int>{2});
        // Unticking the first and fourth category boxes leaves categories 2, 3 and 5.
        QCOMPARE(dialog.getPhotoCategories(), bits({2, 3, 5}));
        // The folder was answered in native separators and comes back in Qt form; it is also
        // stored as the next export folder.
        QCOMPARE(dialog.getExportFolder(), folder.path());
        QCOMPARE(dialog.getFileFormat(), 3);
        QCOMPARE(QSettings().value(QLatin1String(ImageExportName::ExportPathKey)).toString(), folder.path());
    }

    // The folder button asks, and a second choice replaces the first; OK then does not ask again.
    void folderButtonChoosesTheFolder()
    {
        ExportFixture f;
        f.document()->createModels();
        QTemporaryDir first;
        QTemporaryDir second;
        MXVImageExportSelectorDialog dialog;
        dialog.setDocument(f.document());
        FileDialogRecorder dialogs;
        dialogs.enqueue(first.path());
        // The second button click meets a cancel, which must keep the first folder.
        dialogs.enqueueCancel();
        dialogs.enqueue(second.path());
        const int result = ModalDriver::exec(dialog, [&] {
            ModalDriver::click(dialog, "pbExportFolder");
            ModalDriver::click(dialog, "pbExportFolder");
            // After the cancelled second click the folder is still the first choice.
            QCOMPARE(dialog.getExportFolder(), first.path());
            ModalDriver::click(dialog, "pbExportFolder");
            QCOMPARE(dialog.getExportFolder(), second.path());
            ModalDriver::click(dialog, "pbOk");
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(dialogs.count(), 3);
        // The second dialog starts in the folder already chosen.
        QCOMPARE(dialogs.requests().at(1).directory, QDir::toNativeSeparators(first.path()));
        QCOMPARE(dialog.getEntryIds(), QList<int>{1});
        QCOMPARE(dialog.getExportFolder(), second.path());
        QCOMPARE(dialog.getFileFormat(), 1);
    }

    void defaultExportFolder_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("startFolder");
        QTest::addColumn<QString>("expected");
        // A remembered export folder comes before everything else.
        QTest::newRow("last export folder wins") << "/exports/last"
                                                 << "/preset"
                                                 << "/bau"
                                                 << "/exports/last";
        QTest::newRow("diary folder") << ""
                                      << "/preset"
                                      << "/bau"
                                      << "/bau";
        QTest::newRow("new diary, preset folder") << ""
                                                  << "/preset"
                                                  << ""
                                                  << "/preset";
        QTest::newRow("new diary, home") << ""
                                         << ""
                                         << ""
                                         << "<home>";
    }
    void defaultExportFolder()
    {
        QFETCH(QString, stored);
        QFETCH(QString, preset);
        QFETCH(QString, startFolder);
        QFETCH(QString, expected);
        {
            // The settings object is closed before the lookup runs, and keys left empty in a row
            // stay unset because init removed them.
            QSettings settings;
            if (!stored.isEmpty())
                settings.setValue(QLatin1String(ImageExportName::ExportPathKey), stored);
            if (!preset.isEmpty())
                settings.setValue(QLatin1String(SettingsKeys::CurrentDirectory), preset);
        }
        // The home folder is filled in here because the data rows cannot know the home path.
        if (expected == QLatin1String("<home>"))
            expected = QDir::homePath();
        // The expected folder is compared in native separators; with none of the three sources
        // set, the home folder is used.
        QCOMPARE(MXVImageExportSelectorDialog::getDefaultExportFolder(startFolder),
                 QDir::toNativeSeparators(expected));
    }
};

RVZ_TEST_MAIN(TestImageExport)
#include "tst_imageexport.moc"
