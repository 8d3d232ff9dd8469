#include "AppTestWindow.h"
#include "DiaryFixture.h"
#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "ModalDriver.h"
#include "TestMain.h"

#include "document/MXVAllEntryTableModel.h"
#include "entry/MXVEntryWidget.h"
#include "resources/RvzResources.h"
#include "script/MXVScriptEnv.h"
#include "script/album/MXVPhotoAlbumDialog.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

// The Pocket PC report entries of the main window and its script error box.
class TestMainWindowScripts : public QObject
{
    Q_OBJECT

    std::unique_ptr<MXVMainWindow> m_window;
    std::unique_ptr<QTemporaryDir> m_scripts;

    MXVDocument* doc() const { return m_window->document(); }
    MXVEntryWidget* editor() const
    {
        return m_window->findChild<MXVEntryWidget*>(QStringLiteral("widgetEntry"));
    }
    QAction* action(const char* name) const { return m_window->findChild<QAction*>(QLatin1String(name)); }
    QString tracePath() const { return m_scripts->filePath(QStringLiteral("trace.txt")); }

    // Each script of the run appends its name and the report of the run to trace.txt.
    void putScripts(const QByteArray& common = QByteArray())
    {
        for (const char* name : {"common.js", "importexport-common.js", "import-pocketpc-entry.js",
                                 "export-pocketpc-entry.js"}) {
            QFile file(m_scripts->filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            if (QByteArray(name) == "common.js" && !common.isEmpty()) {
                file.write(common);
                continue;
            }
            file.write(
                QStringLiteral("var s = io.api.openFileStream(\"%1\", io.flags.WriteOnly | io.flags.Append);"
                               "s.write(\"%2 \" + task.entry_id + \"\\n\");")
                    .arg(tracePath(), QLatin1String(name))
                    .toUtf8());
        }
    }

    QStringList trace() const
    {
        QFile file(tracePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private slots:
    void initTestCase()
    {
        RvzResources::init();
        MessageBoxRecorder boxes;
        m_window = AppTestWindow::open();
        if (doc()->isValid())
            doc()->close();
        const bool made = doc()->newDocument(false);
        QVERIFY2(made, qPrintable(boxes.isEmpty() ? QString() : boxes.last().text));
    }

    void cleanupTestCase()
    {
        MessageBoxRecorder boxes;
        AppTestWindow::close(m_window);
        MXVScriptEnv::setScriptFolder(QString());
    }

    void init()
    {
        m_scripts = std::make_unique<QTemporaryDir>();
        MXVScriptEnv::setScriptFolder(m_scripts->path());
        putScripts();
    }

    void theEntriesStayHidden()
    {
        for (const char* name : {"actionEntryExportPocketPC", "actionEntryImportPocketPC"}) {
            QVERIFY2(!action(name)->isVisible(), name);
            // A hidden action counts as disabled; shown, it is enabled.
            action(name)->setVisible(true);
            QVERIFY2(action(name)->isEnabled(), name);
            action(name)->setVisible(false);
        }
    }

    void exportWithoutAReportWarns()
    {
        MessageBoxRecorder boxes;
        // The new diary's first report goes.
        while (doc()->modelEntryAll()->rowCount() > 0) {
            boxes.enqueue(QMessageBox::Yes);
            editor()->actionDelete();
        }
        QCOMPARE(editor()->currentRow(), -1);
        boxes.clear();
        action("actionEntryExportPocketPC")->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MXVMessageBox::Warning);
        QCOMPARE(boxes.last().text, QStringLiteral("Sie haben keinen Bautagesbericht ausgewählt!"));
        QCOMPARE(trace(), QStringList());
    }

    void exportAsksForThePocketPcFolder()
    {
        editor()->actionNew();
        const int row = editor()->currentRow();
        QVERIFY(row >= 0);
        const int id = doc()->modelEntryAll()->dataByRow(row, QStringLiteral("id"), Qt::EditRole).toInt();

        MessageBoxRecorder boxes;
        boxes.enqueue(QMessageBox::No);
        action("actionEntryExportPocketPC")->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Export"));
        QCOMPARE(trace(), QStringList());

        boxes.enqueue(QMessageBox::Yes);
        action("actionEntryExportPocketPC")->trigger();
        QCOMPARE(trace(), (QStringList{QStringLiteral("common.js %1").arg(id),
                                       QStringLiteral("importexport-common.js %1").arg(id),
                                       QStringLiteral("export-pocketpc-entry.js %1").arg(id)}));
    }

    void importRunsWithoutQuestion()
    {
        MessageBoxRecorder boxes;
        action("actionEntryImportPocketPC")->trigger();
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(trace(),
                 (QStringList{"common.js -1", "importexport-common.js -1", "import-pocketpc-entry.js -1"}));
    }

    void scriptErrorsReachTheWindowsBox()
    {
        putScripts("var a = 1;\nthrow new Error('kaputt');\n");
        MessageBoxRecorder boxes;
        action("actionEntryImportPocketPC")->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MXVMessageBox::Critical);
        QCOMPARE(boxes.last().title, QStringLiteral("Fehler"));
        const QString start = QStringLiteral("Fehler in Datei %1 Zeile 2!\n\nNachricht:\nError: kaputt\n\n")
                                  .arg(m_scripts->filePath(QStringLiteral("common.js")));
        QVERIFY2(boxes.last().text.startsWith(start), qPrintable(boxes.last().text));
        // The run went on.
        QCOMPARE(trace(), (QStringList{"importexport-common.js -1", "import-pocketpc-entry.js -1"}));
    }

    void photoAlbumEntryOpensTheDialogOnTheDiary()
    {
        // The album run has no "task": its common.js only leaves its mark.
        putScripts(
            QStringLiteral("var s = io.api.openFileStream(\"%1\", io.flags.WriteOnly | io.flags.Append);"
                           "s.write(\"common.js\\n\");")
                .arg(tracePath())
                .toUtf8());
        QFile layout(m_scripts->filePath(QStringLiteral("photoalbum.js")));
        QVERIFY(layout.open(QIODevice::WriteOnly));
        layout.write(
            QStringLiteral("var s = io.api.openFileStream(\"%1\", io.flags.WriteOnly | io.flags.Append);"
                           "s.write(\"photoalbum.js \" + document.modelEntryAll().rowCount() + \"\\n\");")
                .arg(tracePath())
                .toUtf8());
        layout.close();

        QAction* album = action("actionViewPhotoAlbum");
        QVERIFY(album->isEnabled());
        QCOMPARE(album->text(), QStringLiteral("Fotoalbum öffnen"));
        MessageBoxRecorder boxes;
        bool seen = false;
        ModalDriver::whenModal<MXVPhotoAlbumDialog>([&](MXVPhotoAlbumDialog* dialog) {
            seen = true;
            QCOMPARE(dialog->parentWidget(), m_window.get());
            QVERIFY(dialog->isModal());
            auto* layouts = dialog->findChild<QComboBox*>(QStringLiteral("cbxLayout"));
            QCOMPARE(layouts->currentIndex(), 0);
            layouts->setCurrentIndex(1);
            dialog->findChild<QPushButton*>(QStringLiteral("pbOk"))->click();
        });
        album->trigger();
        QVERIFY(seen);
        QVERIFY(boxes.isEmpty());
        // The layout ran on the window's diary (which holds one report).
        QCOMPARE(trace(), (QStringList{"common.js", "photoalbum.js 1"}));
    }
};

RVZ_TEST_MAIN(TestMainWindowScripts)
#include "tst_mainwindowscripts.moc"
