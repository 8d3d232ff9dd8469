#include "DiaryFixture.h"
#include "FakeMainWindow.h"
#include "TestMain.h"

#include "app/ProgramHooks.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "entry/MXVCompleter.h"
#include "entry/MXVRichTextEdit.h"
#include "entry/MXVRichTextEditDialog.h"
#include "entry/MXVSpellCheckerCompleterTextEdit.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>

class TestProgramHooks : public QObject
{
    Q_OBJECT

private slots:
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
};

RVZ_TEST_MAIN(TestProgramHooks)
#include "tst_programhooks.moc"
