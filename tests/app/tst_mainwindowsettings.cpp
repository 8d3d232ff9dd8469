/*
 * Drives one started main window through its settings paths: the completer groups that
 * updateCompleters writes back into the settings store, and the suggestion editor, exchange dialog
 * and print dialogs reached from menu actions. The window is opened once in initTestCase and
 * closed in cleanupTestCase, so every test shares it and the store it reads. Modal dialogs are
 * answered by callbacks registered with ModalDriver::whenModal before the action is triggered, so
 * the callback is in place when the dialog opens. Values are read back through fresh CBtSettings
 * objects after the window has acted.
 */
#include "AppTestWindow.h"
#include "app/MXVExchangeSettingsDialog.h"
#include "app/MXVMainWindow.h"
#include "common/CBtSettings.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"
#include "entry/CompleterEditor.h"
#include "entry/MXVCompleter.h"
#include "entry/MXVCompleterLineEdit.h"
#include "print/CBtConfig.h"

#include "MessageBoxRecorder.h"
#include "ModalDriver.h"
#include "TestMain.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QSpinBox>

#include <memory>

#include <sys/stat.h>

namespace {

// Builds one column's settings group by joining the language group, the model's object name and
// the column's horizontal header text with '/'. The last part is the header text the model shows,
// not the database field name passed in.
QString fieldGroup(MXVSqlTableModel* model, const char* field)
{
    const int column = model->fieldIndex(QLatin1String(field));
    return completerLanguageGroup() + QLatin1Char('/') + model->objectName() + QLatin1Char('/') +
           model->headerData(column, Qt::Horizontal).toString();
}

// What the process has read so far, in bytes (the kernel's count of read calls).
qint64 readBytes()
{
    // Reads the per-process I/O counters that Linux exposes; rchar also counts reads served from
    // the page cache, so the figure does not depend on disk caching.
    QFile io(QStringLiteral("/proc/self/io"));
    // Returns -1 when the counters cannot be opened, and also when no rchar line is found.
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

QVariant stored(const QString& key)
{
    // A new CBtSettings for each lookup, so the value read is the one in the store after the
    // window has written it, not one held by an earlier settings object.
    return CBtSettings().value(key);
}

} // namespace

class TestMainWindowSettings : public QObject
{
    Q_OBJECT

    std::unique_ptr<MXVMainWindow> m_window;

private slots:
    void initTestCase()
    {
        // The recorder lives only while the window opens, so only message boxes raised during
        // start-up fall under it.
        MessageBoxRecorder boxes;
        m_window = AppTestWindow::open();
    }

    void cleanupTestCase() { AppTestWindow::close(m_window); }

    // Each row gives the stored tab index (regIdx), the column and the tab index expected after
    // updateCompleters. Columns 6 and 9 move from tab 3 to tab 4, column 7 moves from tab 4 to tab
    // 3, and column 6 already on tab 4 or column 5 on tab 3 is left alone.
    void reportFieldListsMoveTabs_data()
    {
        QTest::addColumn<int>("regIdx");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("expected");
        QTest::newRow("tests to tab 4") << 3 << 6 << 4;
        QTest::newRow("notes to tab 4") << 3 << 9 << 4;
        QTest::newRow("interventions to tab 3") << 4 << 7 << 3;
        QTest::newRow("tests on tab 4 stay") << 4 << 6 << 4;
        QTest::newRow("other column stays") << 3 << 5 << 3;
    }

    void reportFieldListsMoveTabs()
    {
        QFETCH(int, regIdx);
        QFETCH(int, column);
        QFETCH(int, expected);
        // The data tag is part of the table name, so each row writes its own group and no row sees
        // values left by another on the shared window.
        const QString table = QStringLiteral("Testfeld %1").arg(QTest::currentDataTag());
        const auto completer = std::make_unique<MXVCompleter>(regIdx, table, MXVSqlTableModel::TypeMxv,
                                                              QString(), column, m_window.get());
        m_window->updateCompleters();
        // A completer built from a table name and column lives under "<language
        // group>/<table>/simple", unlike the section models' header-named groups.
        const QString group = completerLanguageGroup() + QLatin1Char('/') + table + QStringLiteral("/simple");
        QCOMPARE(stored(group + QStringLiteral("/regIdx")).toInt(), expected);
        QCOMPARE(stored(group + QStringLiteral("/columnID")).toInt(), column);
    }

    // Every text column of the section models that exist gets its stored
    // list; tab indexes are put back only where the column's section asks so.
    void sectionColumnsAreRegistered()
    {
        MXVDocument* document = m_window->document();
        MXVSqlTableModel* directives = document->modelEntryDirective(1);
        MXVSqlTableModel* workforce = document->modelEntryWorkforce(1);
        MXVSqlTableModel* deficiencies = document->modelEntryDfcy(1);
        QVERIFY(directives && workforce && deficiencies);

        // The directive group is given tab 1 and a table ID of 8, which the window must correct.
        // The workforce comment group is given tab 5, switched off and one stored word, all of
        // which must survive.
        const QString directive = fieldGroup(directives, "description");
        const QString comment = fieldGroup(workforce, "comment");
        CBtSettings settings;
        settings.setValue(directive + QStringLiteral("/regIdx"), 1);
        settings.setValue(directive + QStringLiteral("/columnID"), 4);
        // The table ID sits one level up, in the group made of the first two '/'-separated parts
        // of the column path.
        settings.setValue(directive.section(QLatin1Char('/'), 0, 1) + QStringLiteral("/tableID"), 8);
        settings.setValue(comment + QStringLiteral("/regIdx"), 5);
        settings.setValue(comment + QStringLiteral("/columnID"), 2);
        settings.setValue(comment + QStringLiteral("/enabled"), false);
        // The word is written in QSettings array form by hand, one-based index plus a size key, so
        // readCompleterValues must read back exactly that list.
        settings.setValue(comment + QStringLiteral("/values/1/centry"), QStringLiteral("Polier krank"));
        settings.setValue(comment + QStringLiteral("/values/size"), 1);
        settings.setValue(comment.section(QLatin1Char('/'), 0, 1) + QStringLiteral("/tableID"), 0);

        m_window->updateCompleters();

        // The directive's stored tab 1 is replaced by 3, while the comment keeps its tab 5: only
        // some sections reset the index.
        QCOMPARE(stored(directive + QStringLiteral("/regIdx")).toInt(), 3);
        QCOMPARE(stored(comment + QStringLiteral("/regIdx")).toInt(), 5);
        QCOMPARE(stored(comment + QStringLiteral("/enabled")).toBool(), false);
        QCOMPARE(readCompleterValues(comment), QStringList{QStringLiteral("Polier krank")});
        // These deficiency columns had nothing stored, so each is expected to be registered with
        // its own field index, tab 2 and enabled.
        for (const char* field : {"description", "roomname", "roombook_number"}) {
            const QString group = fieldGroup(deficiencies, field);
            QCOMPARE(stored(group + QStringLiteral("/columnID")).toInt(),
                     deficiencies->fieldIndex(QLatin1String(field)));
            QCOMPARE(stored(group + QStringLiteral("/regIdx")).toInt(), 2);
            QCOMPARE(stored(group + QStringLiteral("/enabled")).toBool(), true);
        }
        QCOMPARE(stored(fieldGroup(deficiencies, "roomname").section(QLatin1Char('/'), 0, 1) +
                        QStringLiteral("/tableID"))
                     .toInt(),
                 int(MXVSqlTableModel::TypeDeficiency));
    }

    // Bringing every field in step with a long list reads the settings file
    // once and writes nothing when nothing changed: the cost follows the
    // number of words, not words times fields. Counted by the bytes the
    // process reads, so no clock is involved.
    void refreshReadsTheStoreOnce()
    {
        const QString group = completerLanguageGroup() + QStringLiteral("/Leistungsstand/simple");
        QStringList words;
        // 20000 distinct words such as "Bauabschnitt 20000 fertig" make a settings file well above
        // the size check below.
        for (int i = 1; i <= 20000; ++i)
            words << QStringLiteral("Bauabschnitt %1 fertig").arg(i);
        {
            CBtSettings settings;
            writeCompleterValues(settings, group, words);
        }
        // The first call brings every field in step and may write; only the second call, with
        // nothing changed, is measured.
        m_window->updateCompleters();
        const QString file = CBtSettings().fileName();
        const QFileInfo before(file);
        // The file must be large enough that reading it once per field would clearly exceed the
        // read bound checked below.
        QVERIFY(before.size() > 500000);
        struct stat status;
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &status), 0);
        // The inode is kept because a store rewritten through a new file would show a different
        // inode even when its size stays the same.
        const ino_t inode = status.st_ino;

        const qint64 read = readBytes();
        m_window->updateCompleters();
        const qint64 spent = readBytes() - read;
        // The bound allows three file sizes of reading. With a 600000-byte file, under 1800000
        // bytes passes, while one read per field would not.
        QVERIFY2(spent < 3 * before.size(), qPrintable(QStringLiteral("%1 bytes read").arg(spent)));
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &status), 0);
        QCOMPARE(status.st_ino, inode);

        MXVCompleter* progress = nullptr;
        // The last completer whose table is "Leistungsstand" wins; the test needs only one.
        for (MXVCompleter* completer : m_window->findChildren<MXVCompleter*>()) {
            if (completer->table() == QLatin1String("Leistungsstand"))
                progress = completer;
        }
        QVERIFY(progress);
        QCOMPARE(progress->entryCount(), words.size());
        QCOMPARE(progress->fullTexts().last(), words.last());
        // The 20000 words are removed so later tests on the shared window do not load them.
        CBtSettings().remove(group + QStringLiteral("/values"));
    }

    // "Texte ändern - Eingabe": a list switched off in the editor leaves its
    // field without suggestions once the editor is accepted.
    void suggestionEditorFromTheMenu()
    {
        auto* wind = m_window->findChild<MXVCompleterLineEdit*>(QStringLiteral("entrydataEnvWeather3"));
        QVERIFY(wind && wind->completer());
        bool shown = false;
        ModalDriver::whenModal<CompleterEditor>([&](CompleterEditor* editor) {
            shown = true;
            CompleterModel* model = editor->completerModel();
            for (int row = 0; row < model->rowCount(); ++row) {
                // Column 1 holds the check state of a list; only rows whose table is "Witterung
                // Wind" are unchecked, and the others keep their state.
                if (model->list(row)->table == QStringLiteral("Witterung Wind"))
                    model->setData(model->index(row, 1), Qt::Unchecked, Qt::CheckStateRole);
            }
            ModalDriver::click(*editor, "pushButtonOk");
        });
        m_window->findChild<QAction*>(QStringLiteral("actionVorschlagtexte"))->trigger();
        QVERIFY(shown);
        // Accepting the editor removes the completer from the wind field itself, not only the
        // stored flag.
        QVERIFY(!wind->completer());
        QCOMPARE(stored(completerLanguageGroup() + QStringLiteral("/Witterung Wind/simple/enabled")).toBool(),
                 false);
    }

    void exchangeDialogFromTheMenu()
    {
        bool shown = false;
        ModalDriver::whenModal<MXVExchangeSettingsDialog>([&](MXVExchangeSettingsDialog* dialog) {
            shown = true;
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Einstellungen speichern/laden"));
            // Rejected so the dialog stores or loads nothing; only that the menu opens it with
            // this title is checked.
            dialog->reject();
        });
        m_window->findChild<QAction*>(QStringLiteral("actionExportImportSettings"))->trigger();
        QVERIFY(shown);
    }

    // The print settings of the settings menu open their dialogs over the window.
    void printSettingsFromTheMenu_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("dialogClass");
        QTest::newRow("margins") << "actionPrintoutSettings"
                                 << "CBtPrintoutSettings";
        QTest::newRow("fonts") << "actionSchriftarten"
                               << "CBtConfigDialog";
        QTest::newRow("print texts") << "actionDrucktexte"
                                     << "MXVPrintTextsEditor";
        QTest::newRow("logos") << "actionSettingsProjectLogo"
                               << "CBtProjectLogoDialog";
    }

    void printSettingsFromTheMenu()
    {
        QFETCH(QString, action);
        QFETCH(QString, dialogClass);
        auto* menuAction = m_window->findChild<QAction*>(action);
        QVERIFY(menuAction);
        QVERIFY(menuAction->isEnabled());
        QString shown;
        QWidget* parent = nullptr;
        // Any QDialog matches, so the row's expected class name is checked after the dialog closes
        // and is not filtered in advance.
        ModalDriver::whenModal([](QWidget* widget) { return qobject_cast<QDialog*>(widget) != nullptr; },
                               [&](QWidget* dialog) {
                                   shown = QLatin1String(dialog->metaObject()->className());
                                   // The parent is taken before reject so the check can show the
                                   // dialog was opened over the main window.
                                   parent = dialog->parentWidget();
                                   qobject_cast<QDialog*>(dialog)->reject();
                               });
        menuAction->trigger();
        QCOMPARE(shown, dialogClass);
        QCOMPARE(parent, m_window.get());
    }

    // A margin changed in "Druckeinstellungen" is what the printouts then use.
    void printMarginsStoredFromTheMenu()
    {
        CBtConfig* config = CBtConfig::instance();
        const int before = config->leftMargin;
        // The wanted value always differs from the current one: 30 becomes 31, and any other value
        // becomes 30, so an ignored change cannot pass.
        const int wanted = before == 30 ? 31 : 30;
        ModalDriver::whenModal([](QWidget* widget) { return widget->inherits("CBtPrintoutSettings"); },
                               [&](QWidget* dialog) {
                                   dialog->findChild<QSpinBox*>(QStringLiteral("sbLeft"))->setValue(wanted);
                                   // Clicking pbOk rather than calling accept runs the dialog's
                                   // own path for storing the spin box value.
                                   ModalDriver::click(*dialog, "pbOk");
                               });
        m_window->findChild<QAction*>(QStringLiteral("actionPrintoutSettings"))->trigger();
        QCOMPARE(config->leftMargin, wanted);
        // The margin is put back and saved, so the shared configuration keeps its value for other
        // tests and later runs.
        config->leftMargin = before;
        config->save();
    }
};

RVZ_TEST_MAIN(TestMainWindowSettings)
#include "tst_mainwindowsettings.moc"
