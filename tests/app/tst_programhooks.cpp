#include "DiaryFixture.h"
#include "FakeMainWindow.h"
#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include "ModalDriver.h"
#include "app/ProgramHooks.h"
#include "common/CBtSettings.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "entry/CBtCompanyComboBox.h"
#include "entry/DeficiencyPhotoPanel.h"
#include "entry/MXVCompleter.h"
#include "entry/MXVEntryWidget.h"
#include "entry/MXVItemDelegate.h"
#include "entry/MXVRichTextEdit.h"
#include "entry/MXVRichTextEditDialog.h"
#include "entry/MXVSpellCheckerCompleterTextEdit.h"
#include "entry/MXVTableView.h"
#include "entry/MXVTableViewDialog.h"
#include "masterdata/MXVCompanyDialog.h"
#include "media/EditorShapes.h"
#include "media/MXVImageEditorGraphicsScene.h"
#include "media/MXVImageEditorGraphicsView.h"
#include "media/MXVImageEditorWidget.h"
#include "media/MXVImageManagerWidget.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>

class TestProgramHooks : public QObject
{
    Q_OBJECT

private slots:
    void sketchButtonStoresANewSketch_data()
    {
        QTest::addColumn<QVariant>("width"); // stored, or none
        QTest::addColumn<QVariant>("height");
        QTest::addColumn<QSize>("size");
        QTest::newRow("nothing stored") << QVariant() << QVariant() << QSize(800, 600);
        QTest::newRow("stored") << QVariant(1000) << QVariant(500) << QSize(1000, 500);
        // The size dialog stores 0; such a side takes the default.
        QTest::newRow("width 0") << QVariant(0) << QVariant(450) << QSize(800, 450);
        QTest::newRow("height 0") << QVariant(900) << QVariant(0) << QSize(900, 600);
        QTest::newRow("both 0") << QVariant(0) << QVariant(0) << QSize(800, 600);
    }

    // The sketch button draws on a white picture of the set size and
    // announces the row of the new photo.
    void sketchButtonStoresANewSketch()
    {
        QFETCH(QVariant, width);
        QFETCH(QVariant, height);
        QFETCH(QSize, size);
        QSettings().remove("sketch");
        if (width.isValid())
            QVERIFY(CBtSettings::writeValue(QStringLiteral("sketch/width"), width));
        if (height.isValid())
            QVERIFY(CBtSettings::writeValue(QStringLiteral("sketch/height"), height));
        DiaryFixture diary;
        QVERIFY(diary.insert("entry", {{"id", 1}, {"number", "001"}, {"inspection_date", "2026-05-04"}}));
        QVERIFY(diary.insert("image", {{"id", 20}}));
        QVERIFY(diary.insert("entry_photo",
                             {{"id", 3}, {"entry_id", 1}, {"type", 2}, {"pos", 1}, {"photo_image_id", 20}}));
        diary.document()->createModels();
        installProgramHooks();
        MXVEntryWidget editor;
        editor.resize(1100, 600);
        editor.slotDocumentOpened(diary.document());
        editor.actionGoto(diary.document()->modelEntryAll()->rowById(1));
        QSignalSpy shown(&editor, &MXVEntryWidget::displayPhotos2);

        QSize drawnOn;
        QString title;
        MessageBoxRecorder boxes;
        ModalDriver::whenModal<MXVImageEditorWidget>([&](MXVImageEditorWidget* sketch) {
            drawnOn = sketch->workingPixmap().size();
            title = sketch->windowTitle();
            sketch->view()->setTool(EditorTool::FilledCircle);
            QTest::mouseClick(sketch->view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                              sketch->view()->mapFromScene(QPointF(400, 300)));
            sketch->findChild<QPushButton*>("pushButtonOk")->click();
        });
        editor.findChild<QPushButton*>("pushButtonSketch2")->click();
        QCOMPARE(drawnOn, size);
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.isEmpty() ? QString() : boxes.last().text));
        QCOMPARE(title, QString("Skizze erstellen"));
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.first().first().toInt(), 1);
        QCOMPARE(diary.count("entry_photo", "type = 2 AND caption = 'Zeichnung'"), 1);
        const int imageId = diary
                                .value(QStringLiteral("SELECT photo_image_id FROM entry_photo WHERE type = 2 "
                                                      "AND caption = 'Zeichnung'"))
                                .toInt();
        QCOMPARE(diary.document()->getImagePixmap(imageId).size(), size);
    }

    void tablesGetTheCellEditorDelegate()
    {
        DiaryFixture diary;
        QVERIFY(diary.insert("entry", {{"id", 1}, {"number", "001"}, {"inspection_date", "2026-05-04"}}));
        diary.document()->createModels();
        installProgramHooks();
        QTableView view;
        MXVSqlTableModel* deficiencies = diary.document()->modelEntryDfcy(1);
        auto* delegate = qobject_cast<MXVItemDelegate*>(deficiencies->createItemDelegate(&view, 3));
        QVERIFY(delegate);
        QCOMPARE(delegate->pageIndex(), 3);
        QCOMPARE(delegate->view(), &view);
        QCOMPARE(delegate->columnKind(deficiencies->fieldIndex("description")), 54);
    }

    void largeEditorButtonOpensDialogOnTheFieldsCell()
    {
        DiaryFixture diary;
        QVERIFY(diary.insert("entry", {{"id", 1}, {"number", "001"}, {"inspection_date", "2026-05-04"}}));
        QVERIFY(diary.insert("entry", {{"id", 2}, {"number", "002"}, {"inspection_date", "2026-05-05"}}));
        diary.document()->createModels();
        MXVAllEntryTableModel* model = diary.document()->modelEntryAll();
        const QModelIndex cell = model->index(model->rowById(2), model->fieldIndex("notice"));
        const QModelIndex otherCell = model->index(model->rowById(1), model->fieldIndex("notice"));
        const QString otherBefore = model->data(otherCell).toString();

        FakeMainWindow mainWindow;
        mainWindow.window.resize(800, 600);
        MXVSpellCheckerCompleterTextEdit field;
        field.setModel(model);
        field.setFieldName("notice");
        field.setModelIndex(cell);
        field.setKind(4);
        field.setCompleter(new MXVCompleter(4, "table_14", 14, "Sonstige Notizen", 9));
        field.setLargeEditorButtonEnabled(true);

        installProgramHooks();
        QString title;
        QWidget* parent = nullptr;
        MXVCompleter* dialogCompleter = nullptr;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<MXVRichTextEditDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            title = dialog->windowTitle();
            parent = dialog->parentWidget();
            dialogCompleter = dialog->richTextEdit()->editor()->completer();
            if (dialogCompleter)
                QCOMPARE(dialogCompleter->columnID(), 9);
            dialog->richTextEdit()->editor()->setPlainText("Vom Bauherrn angerufen");
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        field.largeEditorButton()->click();

        QCOMPARE(title, QString("Sonstige Notizen"));
        QCOMPARE(parent, mainWindow.widget());
        QVERIFY(dialogCompleter);
        QVERIFY(dialogCompleter != field.completer());
        QVERIFY(model->data(cell).toString().contains("Vom Bauherrn angerufen"));
        QCOMPARE(model->data(otherCell).toString(), otherBefore);
        QVERIFY(g_changedByUser);
    }

    // "Neu..." in an attendee cell runs the company dialog for a person; German
    // users get the personal-data notice once, on the dialog.
    void newPersonRunsCompanyDialog()
    {
        QSettings settings;
        settings.setValue("language", int(QLocale::German));
        settings.remove("Messages/dontShowDataProtectionMsg");
        DiaryFixture diary;
        MXVDocument* doc = diary.document();
        doc->createModels();
        FakeMainWindow mainWindow;
        installProgramHooks();

        CBtCompanyComboBox box;
        box.setDocument(doc);
        box.setKind(CBtCompanyComboBox::KindPersons);
        box.fill();

        QString title;
        bool choiceShown = true;
        QWidget* dialogSeen = nullptr;
        QList<QWidget*> noticeParents;
        // Closes every notice box that comes up while the dialog runs.
        QTimer notices;
        notices.setInterval(0);
        connect(&notices, &QTimer::timeout, [&] {
            if (auto* notice = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                noticeParents << notice->parentWidget();
                notice->accept();
            }
        });
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<MXVCompanyDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            dialogSeen = dialog;
            title = dialog->windowTitle();
            choiceShown = dialog->findChild<QGroupBox*>("gBx_changeType")->isVisible();
            dialog->findChild<QLineEdit*>("le_name")->setText("Zander");
            dialog->findChild<QLineEdit*>("le_type")->setText("Bauherr");
            notices.start();
            dialog->findChild<QPushButton*>("pBt_ok")->click();
        });
        box.setCurrentIndex(0);
        box.slot_selectedPersonChanged(0);
        notices.stop();

        QVERIFY(dialogSeen);
        QCOMPARE(title, QStringLiteral("Am Bau beteiligte Person anlegen"));
        QVERIFY(!choiceShown);
        QCOMPARE(noticeParents.size(), 1);
        QCOMPARE(noticeParents.first(), dialogSeen);
        QCOMPARE(diary
                     .value("SELECT COUNT(*) FROM company WHERE category = 1 AND lastname = 'Zander' AND "
                            "type = 'Bauherr'")
                     .toInt(),
                 1);
        QCOMPARE(box.currentIndex(), box.count() - 1);
        QCOMPARE(box.currentData().toInt(),
                 diary.value("SELECT id FROM company WHERE lastname = 'Zander'").toInt());
        QVERIFY(doc->isMasterDataChanged());
    }

    // A click on a deficiency's photo count opens the deficiency photos of
    // the report in a panel of the editor; a locked report opens nothing.
    void deficiencyPhotosFromTheEditor()
    {
        DiaryFixture diary;
        QVERIFY(diary.insert("entry", {{"id", 1}, {"number", "001"}, {"inspection_date", "2026-05-04"}}));
        QVERIFY(diary.insert(
            "entry", {{"id", 2}, {"number", "002"}, {"inspection_date", "2026-05-05"}, {"locked", 1}}));
        diary.document()->createModels();
        installProgramHooks();
        MXVEntryWidget editor;
        editor.resize(1100, 600);
        editor.slotDocumentOpened(diary.document());
        auto* deficiencies = editor.findChild<MXVTableView*>(QStringLiteral("entrydataDfcy"));
        QVERIFY(deficiencies);

        int type = 0;
        int entryId = 0;
        QString title;
        QWidget* parent = nullptr;
        ModalDriver::whenModal<MXVImageManagerWidget>([&](MXVImageManagerWidget* panel) {
            type = panel->photoType();
            entryId = panel->entryId();
            title = panel->windowTitle();
            parent = panel->parentWidget();
            panel->findChild<QPushButton*>(QStringLiteral("pushButtonOk"))->click();
        });
        emit deficiencies->mouseClick4DeficienyImageDialog(0, 7, 1);
        QCOMPARE(type, 2);
        QCOMPARE(entryId, 1);
        QCOMPARE(title, QStringLiteral("Bilder Mängel"));
        QCOMPARE(parent, static_cast<QWidget*>(&editor));

        int runs = 0;
        DeficiencyPhotoPanel::setRunner([&](QWidget*, MXVDocument*, int, const QString&) { ++runs; });
        emit deficiencies->mouseClick4DeficienyImageDialog(0, 7, 2);
        QCOMPARE(runs, 0);
        emit deficiencies->mouseClick4DeficienyImageDialog(0, 7, 1);
        QCOMPARE(runs, 1);
        installProgramHooks();
    }

    // The enlarged deficiency table opens the photos of its report as well.
    void deficiencyPhotosFromTheEnlargedTable()
    {
        DiaryFixture diary;
        QVERIFY(diary.insert("entry", {{"id", 4}, {"number", "004"}, {"inspection_date", "2026-05-04"}}));
        QVERIFY(diary.insert("entry_progress",
                             {{"id", 7}, {"entry_id", 4}, {"type", 4}, {"description", "Riss"}, {"pos", 1}}));
        diary.document()->createModels();
        installProgramHooks();
        QTableView owner;
        MXVTableViewDialog dialog(&owner);
        dialog.tableView()->setModel(diary.document()->modelEntryDfcy(4));
        int entryId = 0;
        QWidget* parent = nullptr;
        ModalDriver::whenModal<MXVImageManagerWidget>([&](MXVImageManagerWidget* panel) {
            entryId = panel->entryId();
            parent = panel->parentWidget();
            panel->reject();
        });
        emit dialog.tableView()->mouseClick4DeficienyImageDialog(0, 7, 4);
        QCOMPARE(entryId, 4);
        QCOMPARE(parent, static_cast<QWidget*>(&dialog));
    }
};

RVZ_TEST_MAIN(TestProgramHooks)
#include "tst_programhooks.moc"
