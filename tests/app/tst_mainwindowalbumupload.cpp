/*
 * Tests how the main window starts the photo album upload: through its upload call, through the
 * menu action, and through the offer shown when a photo panel closes. Each case builds a fresh
 * diary of reports with a chosen number of photo rows. A polling timer then answers whichever
 * modal appears, the report selection or the upload dialog, and records what it saw in a Seen
 * record. MessageBoxRecorder captures message boxes so warnings can be checked by icon, title and
 * text.
 */
#include "AppTestWindow.h"
#include "DiaryFixture.h"
#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include "document/MXVAllEntryTableModel.h"
#include "entry/MXVEntrySelectorWidget.h"
#include "entry/MXVEntryWidget.h"
#include "media/MXVImageManagerWidget.h"
#include "resources/RvzResources.h"
#include "script/album/MXVPhotoAlbumUploadDialog.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>

#include <memory>

namespace {

// What came up while the entry ran: the report selection (with its preset
// kind and hint) and the upload dialog (with its photo count).
struct Seen
{
    bool selector = false;
    int presetKind = 0;
    QString hint;
    int dialogPhotos = -1;
};

// Answers the modal windows of the entry as they come: the report selection
// gets kind (0: cancelled), the upload dialog is closed.
std::unique_ptr<QTimer> answerModals(int kind, Seen* seen)
{
    // The timer has to be running before the call that opens a modal. It then fires every 5 ms
    // inside that modal's nested event loop, which is the only point where the modal can be
    // answered.
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(5);
    QObject::connect(timer.get(), &QTimer::timeout, [=] {
        // When no modal is up this is null, both casts fail, and the tick does nothing.
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* selector = qobject_cast<MXVEntrySelectorWidget*>(modal)) {
            seen->selector = true;
            // The preset is read before setSelectionType overwrites it, so entry() can check that
            // the selector always opens on SelectionAll.
            seen->presetKind = selector->getSelectionType();
            seen->hint = selector->findChild<QLabel*>(QStringLiteral("label"))->text();
            // Kind 0 cancels the selection, so no upload dialog follows and dialogPhotos stays -1,
            // as in the "cancelled" row.
            if (kind == 0) {
                selector->reject();
                return;
            }
            selector->setSelectionType(kind);
            selector->findChild<QPushButton*>(QStringLiteral("pushButtonOk"))->click();
        } else if (auto* dialog = qobject_cast<MXVPhotoAlbumUploadDialog*>(modal)) {
            // The count is taken before reject, while the dialog is still live.
            seen->dialogPhotos = dialog->photoCount();
            dialog->reject();
        }
    });
    timer->start();
    return timer;
}

} // namespace

// The main window's way into the photo album upload: which reports, whether
// they hold photos, and the dialog.
class TestMainWindowAlbumUpload : public QObject
{
    Q_OBJECT

    std::unique_ptr<MXVMainWindow> m_window;

    MXVDocument* doc() const { return m_window->document(); }
    MXVEntryWidget* editor() const
    {
        return m_window->findChild<MXVEntryWidget*>(QStringLiteral("widgetEntry"));
    }

    // A new diary of reports, each with its number of photos.
    bool diary(const QList<int>& photosPerReport)
    {
        MessageBoxRecorder boxes;
        // Closing first means newDocument starts from no open diary, whatever the previous test
        // left.
        if (doc()->isValid())
            doc()->close();
        if (!doc()->newDocument(false))
            return false;
        // Each delete asks for confirmation, so a Yes is queued before every call or the
        // confirmation box would block.
        while (doc()->modelEntryAll()->rowCount() > 0) {
            boxes.enqueue(QMessageBox::Yes);
            editor()->actionDelete();
        }
        // Photo ids run across all reports to stay unique. For example, {2, 4} gives ids 1–2 to
        // the first report and 3–6 to the second.
        int photoId = 1;
        for (int photos : photosPerReport) {
            editor()->actionNew();
            const int row = editor()->currentRow();
            // The new report's id comes from the row that actionNew made current.
            const int id = doc()->modelEntryAll()->dataByRow(row, QStringLiteral("id"), Qt::EditRole).toInt();
            for (int i = 0; i < photos; ++i) {
                if (!DiaryFixture::insertRow(*MXVDocument::getDatabase(), QStringLiteral("entry_photo"),
                                             {{"id", photoId++},
                                              {"entry_id", id},
                                              {"pos", i + 1},
                                              {"type", i % 5 + 1},
                                              {"photo_image_id", 1}}))
                    return false;
            }
        }
        // The result is true only if the model holds exactly one row per requested report.
        return doc()->modelEntryAll()->rowCount() == photosPerReport.size();
    }

private slots:
    void initTestCase()
    {
        RvzResources::init();
        m_window = AppTestWindow::open();
    }

    void cleanupTestCase()
    {
        MessageBoxRecorder boxes;
        // The recorder catches any prompt raised while the window closes, so teardown cannot
        // block.
        AppTestWindow::close(m_window);
    }

    void entry_data()
    {
        QTest::addColumn<QList<int>>("photos");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("selector");
        QTest::addColumn<int>("dialogPhotos");
        QTest::addColumn<QString>("warning");
        // An empty warning means no message box may appear at all.
        const QString none;
        // With a single report that has photos, the selector is skipped and the dialog opens with
        // its 3 photos.
        QTest::newRow("one report with photos: no selection") << QList<int>{3} << 0 << false << 3 << none;
        QTest::newRow("one report without photos")
            << QList<int>{0} << 0 << false << -1
            << QStringLiteral("Der Bautagesbericht enthält keine Fotos!");
        QTest::newRow("no reports: the selection") << QList<int>{} << 0 << true << -1 << none;
        QTest::newRow("cancelled") << QList<int>{2, 4} << 0 << true << -1 << none;
        QTest::newRow("nothing matched")
            << QList<int>{2, 4} << int(MXVEntrySelectorWidget::SelectionLocked) << true << -1
            << QStringLiteral("Sie haben keinen Bautagesbericht ausgewählt!");
        // With all reports chosen, the photos add up to 2 + 0 + 4 = 6, and the empty report does
        // not stop the dialog.
        QTest::newRow("all chosen") << QList<int>{2, 0, 4} << int(MXVEntrySelectorWidget::SelectionAll)
                                    << true << 6 << none;
        QTest::newRow("the current one, without photos")
            << QList<int>{2, 0} << int(MXVEntrySelectorWidget::SelectionCurrent) << true << -1
            << QStringLiteral("Der ausgewählte Bautagesbericht enthält keine Fotos!");
        QTest::newRow("two without photos")
            << QList<int>{0, 0} << int(MXVEntrySelectorWidget::SelectionAll) << true << -1
            << QStringLiteral("Die ausgewählten Bautagesberichte enthalten keine Fotos!");
    }

    void entry()
    {
        QFETCH(QList<int>, photos);
        QFETCH(int, kind);
        QFETCH(bool, selector);
        QFETCH(int, dialogPhotos);
        QFETCH(QString, warning);
        QVERIFY(diary(photos));

        MessageBoxRecorder boxes;
        Seen seen;
        {
            // The timer lives only inside this block, so it is destroyed once the call returns and
            // cannot answer modals raised by later checks.
            const auto answer = answerModals(kind, &seen);
            // Through the interface, as the photo panel's offer calls it.
            g_mainWindow->uploadPhotoAlbum();
        }
        QCOMPARE(seen.selector, selector);
        if (selector) {
            // Whatever kind the row passes, the selector must open preset to SelectionAll with
            // this hint.
            QCOMPARE(seen.presetKind, int(MXVEntrySelectorWidget::SelectionAll));
            QCOMPARE(seen.hint,
                     QStringLiteral("Bitte wählen Sie hier die Bauberichte aus, deren Fotos in das "
                                    "Fotoalbum übernommen werden sollen."));
        }
        QCOMPARE(seen.dialogPhotos, dialogPhotos);
        if (warning.isEmpty()) {
            QVERIFY(boxes.isEmpty());
        } else {
            // A warning row expects exactly one box, and it must be a warning.
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().icon, MXVMessageBox::Warning);
            QCOMPARE(boxes.last().title, QStringLiteral("Fotoalbum hochladen"));
            QCOMPARE(boxes.last().text, warning);
        }
    }

    // The menu entry reaches the same entry.
    void menuEntry()
    {
        QVERIFY(diary({1}));
        auto* action = m_window->findChild<QAction*>(QStringLiteral("actionUploadPhotoAlbum"));
        QVERIFY(action);
        QVERIFY(g_mainWindow->canUploadPhotoAlbum());
        QVERIFY(action->isEnabled());
        Seen seen;
        {
            const auto answer = answerModals(0, &seen);
            action->trigger();
        }
        QCOMPARE(seen.dialogPhotos, 1);

        // Without a diary nothing opens.
        MessageBoxRecorder boxes;
        // With the diary closed, the action must open neither the selector nor the dialog.
        doc()->close();
        // Resetting the record keeps the earlier dialog count from satisfying the check below.
        seen = Seen();
        {
            const auto answer = answerModals(0, &seen);
            action->trigger();
        }
        QCOMPARE(seen.dialogPhotos, -1);
        QVERIFY(!seen.selector);
    }

    // A photo panel closed with many photos in the diary offers the album,
    // and accepting the offer opens the upload.
    void photoPanelOffer()
    {
        QVERIFY(diary({25}));
        MXVImageManagerWidget* panel = m_window->photoPanel(1);
        QVERIFY(panel);
        MessageBoxRecorder boxes;
        // Ok is queued to accept the offer box, which leads on to the upload dialog showing all 25
        // photos.
        boxes.enqueue(QMessageBox::Ok);
        Seen seen;
        {
            const auto answer = answerModals(0, &seen);
            panel->findChild<QPushButton*>(QStringLiteral("pushButtonOk"))->click();
        }
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Kostenloser Harventis Speicher"));
        QCOMPARE(seen.dialogPhotos, 25);
    }
};

RVZ_TEST_MAIN(TestMainWindowAlbumUpload)
#include "tst_mainwindowalbumupload.moc"
