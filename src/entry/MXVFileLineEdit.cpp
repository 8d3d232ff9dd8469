/*
 * A read-only line edit shows the stored name of the single document attached to one record, with
 * small tool buttons inside its right edge to attach, open or remove that document. setRecord
 * gives the document, report id, table name and record id that locate the record's rows in a
 * separate documents database, whose path is derived from the project file. Each button opens that
 * database through a DocumentsConnection for one operation only. Attaching marks the record's
 * previous document removed and inserts the new one, both in one transaction. Opening writes the
 * stored content to a new file in the temp folder, and removing only marks the document removed.
 * While a dialog or box of this widget is open, m_busy makes event() swallow everything but
 * painting.
 */
#include "entry/MXVFileLineEdit.h"

#include "common/MXVFileDialog.h"
#include "common/MXVMessageBox.h"
#include "document/DocumentsConnection.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "platform/DesktopServices.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>

namespace {

// This name is used for id generation and in messages; the SQL statements below spell the table
// out themselves.
const QString kDocumentsTable = QStringLiteral("documents");
// Each visible button takes this many pixels, and placeButtons reserves the same width as the
// right text margin.
constexpr int kButtonWidth = 14;

// The warning has no parent, so it does not depend on where the line edit sits.
void showSqlError(const QString& text)
{
    MXVMessageBox::warning(nullptr, QStringLiteral("SQL Error"), text);
}

// Splits a file name at its last dot; the suffix is empty when there is none.
void splitName(const QString& name, QString* base, QString* suffix)
{
    // Only the last dot counts. For example, "plan.v2.pdf" gives "plan.v2" and "pdf", "README"
    // gives "README" and an empty suffix, and ".hidden" gives an empty base and "hidden".
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        *base = name;
        suffix->clear();
    } else {
        *base = name.left(dot);
        *suffix = name.mid(dot + 1);
    }
}

QString joinName(const QString& base, const QString& suffix)
{
    // The dot is written only with a suffix, so a base of "README" and an empty suffix give
    // "README" back.
    return suffix.isEmpty() ? base : base + QLatin1Char('.') + suffix;
}

} // namespace

// readOnly decides which buttons exist. A read-only field gets only the open button; an editable
// one also gets add and remove. m_readOnly also changes the painting.
MXVFileLineEdit::MXVFileLineEdit(QWidget* parent, bool readOnly) : QLineEdit(parent), m_readOnly(readOnly)
{
    // The text is never typed; it changes only through the add and remove buttons or the caller's
    // setText.
    setReadOnly(true);
    if (!readOnly)
        m_addButton = makeButton(tr("Dokument auswählen"),
                                 QStringLiteral(":/MXVMainWindow/Resources/icon-dokument-hinzufuegen.png"),
                                 "toolButtonAdd");
    // The open button is always created, so showButtonsForText and placeButtons may use
    // m_openButton without a check. The add and remove buttons may stay null.
    m_openButton =
        makeButton(tr("Dokument öffnen"),
                   QStringLiteral(":/MXVMainWindow/Resources/icon-dokument-oeffnen.png"), "toolButtonOpen");
    if (!readOnly)
        m_removeButton = makeButton(tr("Dokument entfernen"),
                                    QStringLiteral(":/MXVMainWindow/Resources/icon-dokument-loeschen.png"),
                                    "toolButtonRemove");
    if (m_addButton)
        connect(m_addButton, &QToolButton::clicked, this, &MXVFileLineEdit::completer_clicked);
    connect(m_openButton, &QToolButton::clicked, this, &MXVFileLineEdit::opener_clicked);
    if (m_removeButton)
        connect(m_removeButton, &QToolButton::clicked, this, &MXVFileLineEdit::remover_clicked);
}

// The button is parented to the line edit, so it is deleted with it and drawn inside it at the
// spot placeButtons gives.
QToolButton* MXVFileLineEdit::makeButton(const QString& toolTip, const QString& icon, const char* name)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    button->setCursor(Qt::ArrowCursor);
    button->setStyleSheet(QStringLiteral("border: none"));
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(16, 16));
    button->setToolTip(toolTip);
    return button;
}

// Only the keys are stored here; nothing is read. They must be set before a button is used,
// because storing, opening and removing all address the database row through them.
void MXVFileLineEdit::setRecord(MXVDocument* document, int entryId, const QString& tableName, int recordId)
{
    m_document = document;
    m_entryId = entryId;
    m_tableName = tableName;
    m_recordId = recordId;
}

// --- looks ------------------------------------------------------------------------

bool MXVFileLineEdit::event(QEvent* event)
{
    // While one of our boxes is open, the item view must neither commit nor close us.
    if (m_busy && event->type() != QEvent::Paint)
        return true;
    return QLineEdit::event(event);
}

// Buttons are refreshed on show, so text set while the field was hidden already shows the right
// buttons.
void MXVFileLineEdit::showEvent(QShowEvent* event)
{
    QLineEdit::showEvent(event);
    deselect();
    showButtonsForText();
}

void MXVFileLineEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    placeButtons();
}

void MXVFileLineEdit::paintEvent(QPaintEvent* event)
{
    // A read-only field first gets a Midlight background, and the normal line-edit painting goes
    // on top of it.
    if (m_readOnly) {
        QPainter painter(this);
        painter.fillRect(rect(), palette().brush(QPalette::Midlight));
    }
    QLineEdit::paintEvent(event);
}

void MXVFileLineEdit::showButtonsForText()
{
    // Empty text means no document. Then add is shown and remove is hidden, and the reverse holds
    // once there is a name.
    const bool hasDocument = !text().isEmpty();
    if (m_addButton)
        m_addButton->setVisible(!hasDocument);
    if (m_removeButton)
        m_removeButton->setVisible(hasDocument);
    // A read-only field offers its document whenever it has one.
    m_openButton->setVisible(m_readOnly || hasDocument);
    placeButtons();
}

void MXVFileLineEdit::placeButtons()
{
    // Buttons are laid out from the right edge, skipping hidden ones. For example, at width 200
    // with a frame of 1, remove goes to x 185, open to x 171, add is skipped, and the right margin
    // is 28.
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const int height = qMax(0, this->height() - 2 * frame);
    int right = width() - frame;
    int used = 0;
    // From the right edge: remove, open, and add while there is no document.
    for (QToolButton* button : {m_removeButton, m_openButton, m_addButton}) {
        if (!button || button->isHidden())
            continue;
        button->resize(kButtonWidth, height);
        right -= kButtonWidth;
        button->move(right, frame);
        used += kButtonWidth;
    }
    // The right margin keeps the text from running under the buttons.
    setTextMargins(0, 0, used, 0);
}

// This clears the busy state and gives focus back to the field, so the view treats the editor as
// active again.
void MXVFileLineEdit::endOperation()
{
    m_busy = false;
    setFocus();
}

// --- attach ------------------------------------------------------------------------

bool MXVFileLineEdit::confirmMissingDocumentsDatabase(const QString& documentsPath)
{
    // The user is asked whether to create a new documents file. The result is true only for the Ok
    // button, which is relabelled to create the file. Cancel is the default, so pressing Enter
    // does not create one.
    const QFileInfo info(documentsPath);
    const QString name = info.fileName();
    const QString folder = QDir::toNativeSeparators(info.absolutePath());
    const QStringList paragraphs = {
        QString(),
        tr("Das Rivuvoroziz enthält Verweise auf zuvor hinzugefügte Dokumente. "),
        tr("Dokumente werden in einer separaten Datei (%1) gespeichert. ").arg(name),
        tr("Diese Datei existiert nicht im Ordner %1.").arg(folder),
        QString(),
        tr("Mögliche Ursachen: "),
        QString(),
        tr("1. Die Rivuvoroziz-Datei (.bb2) wurde umbenannt."),
        tr("   Benennen Sie die Dokumente-Datei (.bdd) ebenfalls um."),
        tr("   Beide Dateien müssen denselben Namen (abgesehen von der Endung .bdd) haben."),
        QString(),
        tr("2. Die Rivuvoroziz-Datei  (.bb2)  wurde in einen anderen Ordner verschoben oder kopiert. "),
        tr("   Verschieben / Kopieren Sie die Dokumente-Datei (.bdd) ebenfalls in diesen Ordner."),
        QString(),
        tr("3. Die Dokumente-Datei (.bdd) wurde umbenannt oder in einen anderen Ordner verschoben. "),
        tr("   Machen Sie diese Änderung rückgängig."),
        QString(),
        tr("4. Die Dokumente-Datei (.bdd) wurde gelöscht."),
        tr("   Stellen Sie die Dokumente-Datei aus dem Papierkorb oder einem Backup wieder her."),
        QString(),
        tr("Klicken Sie auf ") + QStringLiteral("<b>") + tr("Abbrechen") + QStringLiteral("</b>") +
            tr(", wenn Sie die fehlende Datei %1 wiederherstellen können. ").arg(name),
        QString(),
        tr("Klicken Sie auf") + QStringLiteral(" <b>") + tr("Datei erstellen") + QStringLiteral("</b>") +
            tr(", um eine neue Dokumente-Datei anzulegen."),
        tr("In diesem Fall können Sie auf die bisher gespeicherten Pläne/Dokumente nicht mehr zugreifen."),
        QString(),
        QString(),
    };
    QString html = QStringLiteral("<div style=\"font-size:10pt\">");
    for (const QString& paragraph : paragraphs) {
        // The names come from the file system: no markup of theirs counts.
        QString text = paragraph;
        // Paragraphs carrying <b> tags are inserted as they are, to keep the bold; all others go
        // through toHtmlEscaped.
        if (!text.contains(QLatin1String("<b>")))
            text = text.toHtmlEscaped();
        // An empty paragraph becomes a non-breaking space so the blank line keeps its height, and
        // pre-wrap keeps the leading spaces of the indented lines.
        html += QStringLiteral("<p style=\"margin:0; white-space:pre-wrap\">%1</p>")
                    .arg(text.isEmpty() ? QStringLiteral("&nbsp;") : text);
    }
    html += QStringLiteral("</div>");

    MXVMessageBox::Request request;
    request.icon = MXVMessageBox::Warning;
    request.title = tr("Dokumente Datei");
    request.text = html;
    request.textFormat = Qt::RichText;
    request.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    request.defaultButton = QMessageBox::Cancel;
    request.buttonTexts.insert(QMessageBox::Ok, tr("Datei erstellen"));
    request.buttonTexts.insert(QMessageBox::Cancel, tr("Abbrechen"));
    request.minimumWidth = 650;
    return MXVMessageBox::show(g_mainWindowWidget, request) == QMessageBox::Ok;
}

// The file dialog is shown again until the user cancels or picks a file within the size limit.
// Cancelling the dialog or the size warning returns an empty path.
QString MXVFileLineEdit::chooseFile()
{
    for (;;) {
        const QString path =
            getOpenFileName4Purpose(this, tr("Dokument auswählen"), QString(), QString(), nullptr,
                                    QFileDialog::Options(), FileDialogPurposeDocumentAdd);
        if (path.isEmpty())
            return QString();
        // Integer division truncates, so a file of 20.9 units counts as 20 and passes a limit of
        // 20.
        const qint64 units = QFileInfo(path).size() / MXVDocument::DocumentMegabyte;
        if (units <= MXVDocument::MaxDocumentMegabytes)
            return path;
        MXVMessageBox::Request request;
        request.icon = MXVMessageBox::Warning;
        request.title = tr("Dokument importieren");
        request.windowIcon =
            QStringLiteral(":/MXVMainWindow/Resources/6 Einstellungen/07-einstellungen-texte-druck.ico");
        request.text = tr("Die gewählte Datei kann aufgrund der Dateigröße (%1 MB) nicht importiert "
                          "werden.\nDie maximale Dateigröße für den Import von Dokumenten beträgt %2 MB.\n")
                           .arg(units)
                           .arg(MXVDocument::MaxDocumentMegabytes);
        request.buttons = QMessageBox::Ok | QMessageBox::Cancel;
        request.buttonTexts.insert(QMessageBox::Ok, tr("Neues Dokument wählen"));
        request.buttonTexts.insert(QMessageBox::Cancel, tr("Abbrechen"));
        // Ok starts another round of the file dialog; any other answer gives up.
        if (MXVMessageBox::show(g_mainWindowWidget, request) != QMessageBox::Ok)
            return QString();
    }
}

void MXVFileLineEdit::completer_clicked(bool)
{
    if (!m_document || !m_document->isValid())
        return;
    // A project that has never been saved has no file path, so no documents database path can be
    // derived from it.
    if (m_document->filepath().isEmpty()) {
        MXVMessageBox::information(nullptr, tr("Projekt speichern"),
                                   tr("Bitte speichern Sie zunächst das Projekt, anschließend können Sie "
                                      "Dokumente hizufügen."));
        return;
    }
    // Busy is set before the first dialog, so the item view cannot close the editor while it is
    // open.
    m_busy = true;
    const QString documentsPath = MXVDocument::documentsDatabasePath(m_document->filepath());
    // The missing-file question is asked only for a non-sample project whose usage flags are above
    // zero and whose database file is missing. If the user confirms, the flow goes on and a new
    // database is created below.
    if (!m_document->isSampleProject() && m_document->getDocumentUsageFlags() > 0 &&
        !QFileInfo::exists(documentsPath) && !confirmMissingDocumentsDatabase(documentsPath)) {
        m_busy = false;
        return;
    }

    const QString path = chooseFile();
    if (path.isEmpty()) {
        endOperation();
        return;
    }
    QByteArray content;
    // A negative result from readFile means the file could not be read.
    if (MXVDocument::readFile(path, content) < 0) {
        MXVMessageBox::warning(this, tr("Dokument einfügen"),
                               tr("Die Dokumentdatei %1 konnte nicht geöffnet werden!").arg(path));
        endOperation();
        return;
    }
    // The creation tells its own failure.
    if (!QFileInfo::exists(documentsPath) && MXVDocument::createDocumentsDatabase(documentsPath) != 0) {
        endOperation();
        return;
    }

    QString storedName;
    {
        // The braces limit the connection to the storing step, before the field and document state
        // change.
        DocumentsConnection connection(documentsPath);
        if (!connection.isOpen()) {
            MXVMessageBox::critical(g_mainWindowWidget, tr("Datenbankfehler Dokumente-Datenbank"),
                                    connection.errorText());
            m_busy = false;
            return;
        }
        // Only the file name is stored, never its folder. The result may differ from it, for
        // example "plan_1.pdf".
        storedName = storeDocument(connection.db(), QFileInfo(path).fileName(), content);
    }
    if (storedName.isEmpty()) {
        m_busy = false;
        return;
    }
    setText(storedName);
    // m_changeMarker records that a document was attached in this field.
    m_changeMarker = DocumentAttached;
    g_changedByUser = true;
    // Both the document's documents flag and the global user-change flag are set, so the save
    // question sees the change.
    m_document->setDocumentsChanged(true);
    showButtonsForText();
    endOperation();
}

// The stored name is returned, or an empty string when any step fails; SQL and id failures are
// shown to the user here.
QString MXVFileLineEdit::storeDocument(QSqlDatabase db, const QString& fileName, const QByteArray& content)
{
    // Read before the transaction: the id generator runs transactions of its own.
    const int id = MXVDocument::getNextId(db, kDocumentsTable);
    // An id of 0 or less means no id is left for the table.
    if (id <= 0) {
        MXVDocument::showIdsExhausted(kDocumentsTable, 1);
        return QString();
    }
    if (!db.transaction()) {
        showSqlError(db.lastError().text());
        return QString();
    }
    // The replaced document is only marked removed, so that a revert brings it back.
    if (MXVDocument::setDocumentStatus(db, m_tableName, m_recordId, MXVDocument::DocumentRemoved) != 0) {
        db.rollback();
        return QString();
    }
    // The name query runs inside the same transaction, so the document just marked removed no
    // longer counts as taken and its file name can be used again.
    const QString name = uniqueDocumentName(db, fileName, m_tableName, m_entryId);
    if (name.isEmpty()) {
        db.rollback();
        return QString();
    }
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral(
        "INSERT INTO documents (id, entry_id, tablename, documentname, document_content, record_id, status) "
        "VALUES (:id, :entry_id, :tablename, :documentname, :document_content, :record_id, :status)"));
    insert.bindValue(QStringLiteral(":id"), id);
    insert.bindValue(QStringLiteral(":entry_id"), m_entryId);
    insert.bindValue(QStringLiteral(":tablename"), m_tableName);
    insert.bindValue(QStringLiteral(":documentname"), name);
    insert.bindValue(QStringLiteral(":document_content"), content);
    insert.bindValue(QStringLiteral(":record_id"), m_recordId);
    insert.bindValue(QStringLiteral(":status"), MXVDocument::DocumentAdded);
    if (!insert.exec()) {
        // The error text is taken before finish() and rollback(), so the message shows the
        // insert's own error.
        const QString error = insert.lastError().text();
        insert.finish();
        db.rollback();
        showSqlError(error);
        return QString();
    }
    insert.finish();
    if (!db.commit()) {
        const QString error = db.lastError().text();
        db.rollback();
        showSqlError(error);
        return QString();
    }
    // The counter is set only after a successful commit, so a failed attempt never records its id.
    MXVDocument::setIdCounter(db, kDocumentsTable, id);
    return name;
}

// Names are compared only against saved or added documents of the same table and report. For
// example, with "plan.pdf" and "plan_1.pdf" taken, "plan.pdf" becomes "plan_2.pdf". A query error
// gives an empty string.
QString MXVFileLineEdit::uniqueDocumentName(QSqlDatabase documentsDb, const QString& fileName,
                                            const QString& tableName, int entryId)
{
    QSqlQuery query(documentsDb);
    query.prepare(QStringLiteral("SELECT documentname FROM documents WHERE tablename = :tablename AND "
                                 "entry_id = :entryId AND (status = :status1 OR status = :status2);"));
    query.bindValue(QStringLiteral(":tablename"), tableName);
    query.bindValue(QStringLiteral(":entryId"), entryId);
    query.bindValue(QStringLiteral(":status1"), MXVDocument::DocumentSaved);
    query.bindValue(QStringLiteral(":status2"), MXVDocument::DocumentAdded);
    if (!query.exec()) {
        showSqlError(query.lastError().text());
        return QString();
    }
    QSet<QString> taken;
    while (query.next())
        taken.insert(query.value(0).toString());
    if (!taken.contains(fileName))
        return fileName;
    QString base, suffix;
    splitName(fileName, &base, &suffix);
    // The loop ends because the taken set is finite, so some number is always free.
    for (int n = 1;; ++n) {
        const QString candidate = joinName(base + QLatin1Char('_') + QString::number(n), suffix);
        if (!taken.contains(candidate))
            return candidate;
    }
}

// --- open ------------------------------------------------------------------------------

QString MXVFileLineEdit::safeFileName(const QString& storedName)
{
    // Only the last path part is kept, with backslashes counted as separators, control characters
    // dropped and the ends trimmed. For example, "..\docs\a<tab>b.pdf" becomes "ab.pdf". A result
    // that is empty, "." or ".." falls back to the translated word "Dokument".
    QString name = storedName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    QString clean;
    for (const QChar c : qAsConst(name)) {
        if (c.unicode() >= 0x20 && c.unicode() != 0x7f)
            clean.append(c);
    }
    clean = clean.trimmed();
    if (clean.isEmpty() || clean == QLatin1String(".") || clean == QLatin1String(".."))
        return tr("Dokument");
    return clean;
}

// A number is added before the suffix until the path is free. For example, with "plan.pdf" present
// the result is "plan (1).pdf", then "plan (2).pdf". A dangling symbolic link also counts as
// taken, because exists() follows links and isSymLink() does not.
QString MXVFileLineEdit::freeFilePath(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    QString path = dir.filePath(name);
    QString base, suffix;
    splitName(name, &base, &suffix);
    for (int n = 1; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = dir.filePath(
            joinName(base + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')'), suffix));
    return path;
}

void MXVFileLineEdit::opener_clicked(bool)
{
    // Busy covers the whole open, including every message box it may show.
    m_busy = true;
    openStoredDocument();
    endOperation();
}

void MXVFileLineEdit::openStoredDocument()
{
    const QString title = tr("Dokument anzeigen");
    const QString folder = m_document ? m_document->tempFolder() : QString();
    // mkpath creates the temp folder if it is missing and fails only when it cannot.
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        MXVMessageBox::warning(this, title, tr("Der temporäre Userordner konnte nicht geöffnet werden."));
        return;
    }
    if (text().isEmpty()) {
        MXVMessageBox::warning(this, title, tr("Der Dateiname fehlt."));
        return;
    }
    // The stored name may come from another computer: it names a file in our folder only.
    const QString path = freeFilePath(folder, safeFileName(text()));
    QFile file(path);
    // The path was free a moment ago, so this catches a file appearing since then. NewOnly makes
    // the open fail as well if one appears after this check.
    if (file.exists()) {
        MXVMessageBox::warning(this, title,
                               tr("Die temporäre Dokumentdatei %1 existiert bereits.").arg(path));
        return;
    }
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        MXVMessageBox::warning(this, title,
                               tr("Die temporäre Dokumentdatei %1 konnte nicht geöffnet werden.").arg(path));
        return;
    }
    // Nothing half-made stays behind when the document cannot be written.
    auto discard = [&file] {
        file.close();
        file.remove();
    };

    // m_document is non-null here, because an empty folder from a missing document returned
    // earlier.
    const QString documentsPath = MXVDocument::documentsDatabasePath(m_document->filepath());
    if (m_document->filepath().isEmpty() || !QFileInfo::exists(documentsPath)) {
        discard();
        MXVMessageBox::critical(g_mainWindowWidget, tr("Fehler Dokumente-Datenbank"),
                                tr("Das Dokument kann nicht angezeigt werden, da die Dokumente-Datenbank %1 "
                                   "nicht existiert.")
                                    .arg(documentsPath));
        return;
    }
    QByteArray content;
    {
        DocumentsConnection connection(documentsPath);
        if (!connection.isOpen()) {
            discard();
            MXVMessageBox::critical(g_mainWindowWidget, tr("Datenbankfehler Dokumente-Datenbank"),
                                    connection.errorText());
            return;
        }
        QSqlError error;
        // An SQL error is shown here. If the content also came back empty, the no-data warning
        // follows it.
        content = MXVDocument::readLiveDocument(connection.db(), m_tableName, m_recordId, &error);
        if (error.isValid())
            showSqlError(error.text());
    }
    if (content.isEmpty()) {
        discard();
        MXVMessageBox::warning(this, title, tr("Das Dokument enthält keine Daten."));
        return;
    }
    // A short write or a failed flush leaves no partial file behind.
    if (file.write(content) != content.size() || !file.flush()) {
        discard();
        MXVMessageBox::warning(this, title,
                               tr("Schreibfehler beim Erstellen der temporären Dokumentdatei %1.").arg(path));
        return;
    }
    file.close();
    // The path is handed to the document's temp-file list before the file is opened on the
    // desktop.
    m_document->addTempFile(path);
    DesktopServices::openLocalFile(path);
}

// --- remove ----------------------------------------------------------------------------

void MXVFileLineEdit::remover_clicked(bool)
{
    // Without a usable document or a stored name, only focus returns; nothing is asked.
    if (!m_document || !m_document->isValid() || text().isEmpty()) {
        setFocus();
        return;
    }
    // Busy covers only the question; the database error boxes below run without it.
    m_busy = true;
    const QMessageBox::StandardButton answer = MXVMessageBox::question(
        this, tr("Dokument löschen"), tr("Soll das Dokument tatsächlich gelöscht werden?"),
        QMessageBox::Yes | QMessageBox::No);
    m_busy = false;
    if (answer != QMessageBox::Yes)
        return;
    // The marker is set as soon as the user confirms, so it stays set even if the database step
    // below fails.
    m_changeMarker = DocumentRemoved;

    const QString documentsPath = MXVDocument::documentsDatabasePath(m_document->filepath());
    if (m_document->filepath().isEmpty() || !QFileInfo::exists(documentsPath)) {
        MXVMessageBox::critical(g_mainWindowWidget, tr("Fehler Dokumente-Datenbank"),
                                tr("Das Dokument kann nicht gelöscht werden, da die Dokumente-Datenbank %1 "
                                   "nicht existiert.")
                                    .arg(documentsPath));
        return;
    }
    {
        DocumentsConnection connection(documentsPath);
        if (!connection.isOpen()) {
            MXVMessageBox::critical(g_mainWindowWidget, tr("Datenbankfehler Dokumente-Datenbank"),
                                    connection.errorText());
            return;
        }
        // Only a successful status change clears the field, flags the document and shows the add
        // button again. On failure the name stays shown.
        if (MXVDocument::setDocumentStatus(connection.db(), m_tableName, m_recordId,
                                           MXVDocument::DocumentRemoved) == 0) {
            clear();
            m_document->setDocumentsChanged(true);
            // The removal is undone by closing without saving: the save question must ask.
            g_changedByUser = true;
            showButtonsForText();
        }
    }
    // Focus returns to the field on every path after the question, including the error returns.
    setFocus();
}
