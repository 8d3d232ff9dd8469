#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class MXVDocument;
class QScriptEngine;

// The script host. A caller makes one for a run, connects scriptErrorOccured
// and calls one runner. Every runner builds a fresh script engine with the
// globals of its job, loads the job's scripts in a fixed order and destroys
// the engine (and with it everything the globals wrap) before it returns.
class MXVScriptEnv : public QObject
{
    Q_OBJECT
public:
    explicit MXVScriptEnv(QObject* parent = nullptr);

    // Pocket PC import (target 1, kind 0) and exports (kind 2 one report,
    // kind 3 the company list). Always true.
    bool runImportExport(int target, int kind, MXVDocument* document, int entryId);
    // Null when the scripts ran; otherwise the full path of the missing file,
    // and nothing ran.
    QString runUploadScript(MXVDocument* document, const QString& scriptName, const QString& folder);
    // Layouts 0 to 2 are the shipped ones, 3 a file the user chooses. False
    // for another number or a cancelled choice.
    bool runPhotoAlbumScript(MXVDocument* document, int layout);

    // Lays pages out with the print scripts. Mode 0 prints on a printer the
    // user picks, 1 writes the PDF file of the given name, 2 a PDF file the
    // user names (opened afterwards), 3 one picture file per page, appended
    // to pageFiles. Kinds 0 and 1 print the given reports, 2 the empty form
    // sheet, 3 the company list. The highlight text (when not null) is marked
    // in flowing text. False when the print dialog was cancelled or no PDF
    // name was given, true otherwise.
    bool runPrintScript(int mode, int kind, MXVDocument* document, const QList<int>& entryIds,
                        QString fileName, QStringList* pageFiles, const QString& highlightText,
                        bool caseSensitive, bool wholeWord);
    // Writes "fontcreate.js" (fontScriptPath) from the script folder's
    // "fonts.txt", or the built-in fonts when there is none.
    void generateFontScript();
    // Where the font script of a print run goes: the process's private
    // temporary folder, never the script folder, which need not be writable.
    static QString fontScriptPath();

    // Loads and evaluates one script: from the folder when one is given, else
    // from the script folder. Errors are emitted; the caller goes on.
    void loadScript(QScriptEngine* engine, const QString& name, const QString& folder = QString());

    // The globals "tr" and "task" of the host.
    static void registerTrFunction(QScriptEngine* engine);
    static void registerTaskObject(QScriptEngine* engine, const QList<int>& entryIds, int entryId);

    // The folder of the program's scripts. Start-up hands it over; without
    // that it is "../Scripts" beside the program's folder.
    static QString scriptFolder();
    static void setScriptFolder(const QString& folder);

    // The map "tr" looks texts up in (default wording to the user's wording),
    // as the last installation of "tr" filled it.
    static QMap<QString, QString> printTextsMap();

signals:
    void scriptErrorOccured(QString file, int linenumber, QString message);

private:
    // Installs "tr", "document", "io" and "gui" in this order.
    void setUpEngine(QScriptEngine* engine, MXVDocument* document);
    // Closes the transaction levels a script left open and says so.
    void closeOpenTransactions(MXVDocument* document, int depthBefore, const QString& lastScript);

    QString m_lastScriptPath;
};
