/*
 * Exercises the company-list outputs: the printout from menu and tool bar to PDF or printer, the
 * Pocket PC export, the text export, and all of them without a diary. initTestCase saves one
 * diary, "Neubau Nord", that QtTest's declaration-order run shares across the slots; withoutDiary,
 * declared last, closes it. Before each test, init clears settings and drops any print-dialog
 * runner. Dialogs are answered by recorders and ModalDriver callbacks queued before the action is
 * triggered. The PDF output is then read back page by page with pdfPageTexts. The written export
 * files are compared byte for byte.
 */
#include "AppTestWindow.h"
#include "app/MXVMainWindow.h"
#include "app/MXVOutputSelectDialog.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"
#include "masterdata/MXVExportoptionsDialog.h"
#include "print/CBtPrintout.h"
#include "resources/RvzResources.h"

#include "../print/PrintTestSupport.h"
#include "DesktopRecorder.h"
#include "DiaryFixture.h"
#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "ModalDriver.h"
#include "TestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

class TestMainWindowCompanyList : public QObject
{
    Q_OBJECT

    std::unique_ptr<MXVMainWindow> m_window;
    QTemporaryDir m_dir;

    MXVDocument* doc() const { return m_window->document(); }
    QAction* action(const char* name) const { return m_window->findChild<QAction*>(QLatin1String(name)); }
    // The diary is saved here, and the PDF name proposal is expected in this same folder.
    QString diaryPath() const { return m_dir.filePath(QStringLiteral("Baustelle.bb2")); }

    // Returns "<missing>" when the file cannot be opened, so a missing file fails a comparison
    // instead of matching empty content.
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // A saved diary of the project "Neubau Nord" with one person, one trade
    // and a frozen copy of a trade, which no output shows.
    bool makeDiary()
    {
        MessageBoxRecorder boxes;
        if (doc()->isValid())
            doc()->close();
        if (!doc()->newDocument(false))
            return false;
        // Empties the company table so that only the three rows inserted below exist.
        QSqlDatabase db = *MXVDocument::getDatabase();
        if (!QSqlQuery(db).exec(QStringLiteral("DELETE FROM company")))
            return false;
        // Each row gets id, category and pos 0, plus the seven texts paired by index with columns.
        // The four remaining text columns get empty strings rather than NULL.
        const auto company = [&db](int id, int category, const char* type, const char* first,
                                   const char* last, const char* firm, const char* plz, const char* city,
                                   const char* phone) {
            QVariantMap row{{QStringLiteral("id"), id},
                            {QStringLiteral("category"), category},
                            {QStringLiteral("pos"), 0}};
            const QStringList texts{QString::fromUtf8(type), QString::fromUtf8(first),
                                    QString::fromUtf8(last), QString::fromUtf8(firm),
                                    QString::fromUtf8(plz),  QString::fromUtf8(city),
                                    QString::fromUtf8(phone)};
            const QStringList columns{"type", "firstname", "lastname", "company", "plz", "city", "telephone"};
            for (int i = 0; i < columns.size(); ++i)
                row.insert(columns[i], texts[i]);
            for (const char* empty : {"street", "telefax", "mobile", "email"})
                row.insert(QLatin1String(empty), QStringLiteral(""));
            return DiaryFixture::insertRow(db, QStringLiteral("company"), row);
        };
        // Row 3 has category -1, and the tests expect "Frozen GmbH" in no output.
        if (!company(1, 1, "Bauherr", "Anna", "Müller", "Privat", "70173", "Stuttgart", "0711") ||
            !company(2, 2, "Rohbau", "", "Huber", "Huber Bau", "", "München", "089") ||
            !company(3, -1, "Rohbau", "", "Alt", "Frozen GmbH", "", "Ulm", "000"))
            return false;
        // Both company models are reselected so they see the rows inserted directly through SQL.
        doc()->modelCompany1()->select();
        doc()->modelCompany2()->select();
        // The project name set here is what the PDF file name proposal is built from.
        if (!doc()->modelMxv()->setDataByRow(0, "name", QStringLiteral("Neubau Nord")) ||
            !doc()->modelMxv()->submitAll())
            return false;
        if (doc()->save(diaryPath()) != MXVDocument::SaveDone)
            return false;
        // Clears the flag after the save, so the tests start from an unchanged diary.
        g_changedByUser = false;
        return true;
    }

    // Triggers the action and answers the output choice with the button.
    void chooseOutput(const char* actionName, const char* button, bool separate, QIcon* icon = nullptr)
    {
        // The lambda captures by value, the icon pointer included, and is registered before
        // trigger. It checks the checkbox, copies the window icon when asked, and sets the
        // separation. It then clicks the named button, or rejects the dialog when button is the
        // empty string.
        ModalDriver::whenModal<MXVOutputSelectDialog>([=](MXVOutputSelectDialog* dialog) {
            QVERIFY(dialog->checkBox->isVisible());
            QCOMPARE(dialog->checkBox->text(), QStringLiteral("&Listen mit Seitenumbruch trennen"));
            if (icon)
                *icon = dialog->windowIcon();
            dialog->checkBox->setChecked(separate);
            if (*button)
                ModalDriver::click(*dialog, button);
            else
                dialog->reject();
        });
        action(actionName)->trigger();
    }

    static QImage iconImage(const QIcon& icon) { return icon.pixmap(32, 32).toImage(); }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        pinPrintFonts();
        RvzResources::init();
        QVERIFY(m_dir.isValid());
        MessageBoxRecorder boxes;
        m_window = AppTestWindow::open();
        QVERIFY(makeDiary());
    }

    void cleanupTestCase() { AppTestWindow::close(m_window); }

    void init()
    {
        // No remembered PDF folder: the proposal lies in the diary's folder.
        QSettings().clear();
        // An empty runner replaces any print-dialog runner a previous test installed.
        CBtPrintout::setPrintDialogRunner({});
    }

    // Menu and tool bar print the same list; the PDF is proposed as
    // "<project> -  Firmenliste.pdf" beside the diary; the printer gets the same pages.
    void printout_data()
    {
        // pageStarts lists, in order, a text each PDF page must contain. There is one
        // "Firmenliste" page for a single list, and two pages when the lists are separated.
        QTest::addColumn<QString>("actionName");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("separate");
        QTest::addColumn<QStringList>("pageStarts");
        QTest::newRow("menu, PDF, one list")
            << "actionFilePrintCompanyList"
            << "btnPdfOutput" << false << QStringList{QStringLiteral("Firmenliste")};
        QTest::newRow("tool bar, PDF, separated") << "actionToolbarPrintCompanyList"
                                                  << "btnPdfOutput" << true
                                                  << QStringList{QStringLiteral("Am Bau beteiligte Personen"),
                                                                 QStringLiteral("Gewerke / Baufirmen")};
        QTest::newRow("menu, printer, separated") << "actionFilePrintCompanyList"
                                                  << "btnPrint" << true
                                                  << QStringList{QStringLiteral("Am Bau beteiligte Personen"),
                                                                 QStringLiteral("Gewerke / Baufirmen")};
        QTest::newRow("tool bar, printer, one list")
            << "actionToolbarPrintCompanyList"
            << "btnPrint" << false << QStringList{QStringLiteral("Firmenliste")};
    }
    void printout()
    {
        QFETCH(QString, actionName);
        QFETCH(QString, button);
        QFETCH(bool, separate);
        QFETCH(QStringList, pageStarts);
        const QString pdf = m_dir.filePath(QStringLiteral("out.pdf"));
        QFile::remove(pdf);
        int printDialogs = 0;
        // On the printer path, the runner counts dialogs and redirects the printer into the same
        // PDF file. Returning true accepts the dialog, so both paths are checked by reading
        // out.pdf.
        CBtPrintout::setPrintDialogRunner([&](QPrinter* printer) {
            ++printDialogs;
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            return true;
        });
        FileDialogRecorder files;
        // Only the PDF button asks for a file, and this queued path answers it.
        files.enqueue(pdf);
        MessageBoxRecorder boxes;
        DesktopRecorder desktop;
        QIcon icon;
        chooseOutput(actionName.toLatin1().constData(), button.toLatin1().constData(), separate, &icon);

        QCOMPARE(
            iconImage(icon),
            iconImage(QIcon(QStringLiteral(":/MXVMainWindow/Resources/2 Drucken/05-drucken-firmen.ico"))));
        QVERIFY(boxes.isEmpty());
        if (button == QLatin1String("btnPdfOutput")) {
            QCOMPARE(printDialogs, 0);
            QCOMPARE(files.count(), 1);
            // The dialog's proposal sits in the diary's folder, in native separators. It is the
            // project name, then " -  Firmenliste.pdf" with two spaces after the dash.
            QCOMPARE(files.last().directory, QDir::toNativeSeparators(m_dir.filePath(
                                                 QStringLiteral("Neubau Nord -  Firmenliste.pdf"))));
        } else {
            QCOMPARE(printDialogs, 1);
            QCOMPARE(files.count(), 0);
        }
        const QStringList pages = pdfPageTexts(pdf);
        QCOMPARE(pages.size(), pageStarts.size());
        for (int i = 0; i < pages.size(); ++i)
            QVERIFY2(pages[i].contains(pageStarts[i]), qPrintable(pages[i]));
        const QString all = pages.join(QLatin1Char('\n'));
        // Both persons and trades must appear and the frozen copy must not. "Anna Müller"
        // (category 1) must come before "Huber Bau" (category 2).
        for (const char* shown : {"Anna Müller", "70173 Stuttgart", "Huber Bau", "München"})
            QVERIFY2(all.contains(QString::fromUtf8(shown)), shown);
        QVERIFY(!all.contains(QStringLiteral("Frozen GmbH")));
        QVERIFY(all.indexOf(QStringLiteral("Anna Müller")) < all.indexOf(QStringLiteral("Huber Bau")));
    }

    // Leaving the output choice prints nothing and asks for no file.
    void printoutCancelled()
    {
        int printDialogs = 0;
        // The comma expression counts the call and then returns false.
        CBtPrintout::setPrintDialogRunner([&](QPrinter*) { return ++printDialogs, false; });
        FileDialogRecorder files;
        MessageBoxRecorder boxes;
        // The empty button makes chooseOutput reject the output choice.
        chooseOutput("actionFilePrintCompanyList", "", true);
        QCOMPARE(printDialogs, 0);
        QCOMPARE(files.count(), 0);
        QVERIFY(boxes.isEmpty());
    }

    // The Pocket PC file is written only after the question, unless it is answered No.
    void pocketPc_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("written");
        QTest::newRow("yes") << int(QMessageBox::Yes) << true;
        QTest::newRow("no") << int(QMessageBox::No) << false;
    }
    void pocketPc()
    {
        QFETCH(int, answer);
        QFETCH(bool, written);
        const QString path = m_dir.filePath(QStringLiteral("firmen"));
        QFile::remove(path + QStringLiteral(".btm"));
        FileDialogRecorder files;
        files.enqueue(path);
        MessageBoxRecorder boxes;
        // The queued answer is given to the first box, which is the question.
        boxes.enqueue(QMessageBox::StandardButton(answer));
        action("actionEntryExportPocketPCCompany")->trigger();
        // At least one box: with Yes, further boxes may follow the question.
        QVERIFY(boxes.count() >= 1);
        const MXVMessageBox::Request question = boxes.requests().first();
        QCOMPARE(question.title, QStringLiteral("Export"));
        QCOMPARE(question.text,
                 QStringLiteral("Bitte speichern Sie die Datei in dem von ActiveSync zur Verfügung "
                                "gestellten Pocket PC Ordner. Fortsetzen?"));
        QCOMPARE(files.count(), written ? 1 : 0);
        if (written) {
            QCOMPARE(files.last().defaultSuffix, QStringLiteral("btm"));
            // Each company is written as type, company, last name and category, then an empty
            // line, all with CRLF. "ü" is the single byte 0xFC, and the frozen row is absent.
            QCOMPARE(
                read(path + QStringLiteral(".btm")),
                QByteArray(
                    "Bauherr\r\nPrivat\r\nM\xfcller\r\n1\r\n\r\nRohbau\r\nHuber Bau\r\nHuber\r\n2\r\n\r\n"));
        } else {
            QVERIFY(!QFile::exists(path + QStringLiteral(".btm")));
        }
    }

    // The export dialog runs without a parent on the open diary and writes its file.
    void textExport()
    {
        const QString path = m_dir.filePath(QStringLiteral("firmen.txt"));
        FileDialogRecorder files;
        files.enqueue(path);
        MessageBoxRecorder boxes;
        bool parentless = false;
        ModalDriver::whenModal<MXVExportoptionsDialog>([&](MXVExportoptionsDialog* dialog) {
            parentless = dialog->parentWidget() == nullptr;
            // Clicks the dialog's OK button with the mouse, accepting its current options.
            QTest::mouseClick(dialog->form.ok, Qt::LeftButton);
        });
        action("actionEntryExportTextCompany")->trigger();
        QVERIFY(parentless);
        // Each line is id;type;company;last name;telephone with CRLF. "ü" is the byte 0xFC, and
        // the frozen row is excluded.
        QCOMPARE(read(path),
                 QByteArray("1;Bauherr;Privat;M\xfcller;0711\r\n2;Rohbau;Huber Bau;Huber;089\r\n"));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("Export wurde erfolgreich abgeschlossen!"));
    }

    // Without an open diary the exports show nothing; the printout's choice
    // still shows but prints nothing.
    void withoutDiary()
    {
        // The diary stays closed for good here, which is why this slot is declared last.
        doc()->close();
        QVERIFY(!doc()->isValid());
        FileDialogRecorder files;
        MessageBoxRecorder boxes;
        for (const char* name : {"actionEntryExportTextCompany", "actionEntryExportPocketPCCompany"}) {
            // Runs only while the action does: closes any modal window it opened.
            bool sawModal = false;
            // A zero-interval timer fires while any modal window runs inside trigger, records it
            // and closes it. It is stopped right after trigger, and each action gets a fresh
            // timer.
            QTimer guard;
            guard.setInterval(0);
            connect(&guard, &QTimer::timeout, [&sawModal] {
                if (QWidget* modal = QApplication::activeModalWidget()) {
                    sawModal = true;
                    modal->close();
                }
            });
            guard.start();
            action(name)->trigger();
            guard.stop();
            QVERIFY2(!sawModal, name);
        }
        int printDialogs = 0;
        CBtPrintout::setPrintDialogRunner([&](QPrinter*) { return ++printDialogs, false; });
        // The output choice still opens and its checks still run, but pressing PDF must neither
        // ask for a file nor open a print dialog.
        chooseOutput("actionToolbarPrintCompanyList", "btnPdfOutput", false);
        QCOMPARE(printDialogs, 0);
        QCOMPARE(files.count(), 0);
        QVERIFY(boxes.isEmpty());
    }
};

RVZ_TEST_MAIN(TestMainWindowCompanyList)
#include "tst_mainwindowcompanylist.moc"
