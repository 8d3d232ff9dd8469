/*
 * A dialog for entering or editing a text, or for creating a symbol, with font family, size, bold,
 * italic, underline and colour. Each format change is merged into every character of the document
 * and into the current char format, and most also into the edit widget's font, so both the
 * existing text and new typing take it. User actions set the modified flag and emit a signal. When
 * the chosen family is one SymbolFonts maps, every edit is followed by a character-wise rewrite of
 * the text, which m_mapping guards against re-entry. OK scales the point size and accepts only
 * text that is non-empty and changed.
 */
#include "media/MXVTextEditor.h"

#include "ui_MXVTextEditor.h"

#include "common/CBtSettings.h"
#include "common/MXVColorDialog.h"
#include "common/MXVMessageBox.h"
#include "common/ScreenHelpers.h"
#include "common/SettingsKeys.h"
#include "platform/SymbolFonts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLocale>
#include <QPixmap>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <functional>

namespace {
const int SpanishLanguage = 111;
const int BoldWeight = 75;
} // namespace

MXVTextEditor::MXVTextEditor(const QColor& colour, int mode, QWidget* parent)
    : QDialog(parent), ui(new Ui::MXVPlainTextEditorClass), m_colour(colour), m_mode(mode)
{
    // The symbol fonts are installed before the form is built, so the font combo can already list
    // them.
    SymbolFonts::install();
    ui->setupUi(this);
    setWindowFlags((windowFlags() | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) &
                   ~Qt::WindowContextHelpButtonHint);
    if (mode == NewText)
        setWindowTitle(tr("Text eingeben"));
    else if (mode == EditText)
        setWindowTitle(tr("Text bearbeiten"));
    else if (mode == NewSymbol)
        setWindowTitle(tr("Symbol erstellen"));

    chooseButtonIcons();
    connect(ui->pushButtonTextBold, &QPushButton::toggled, this, &MXVTextEditor::slotTextBold);
    connect(ui->pushButtonTextItalic, &QPushButton::toggled, this, &MXVTextEditor::slotTextItalic);
    connect(ui->pushButtonTextUnderline, &QPushButton::toggled, this, &MXVTextEditor::slotTextUnderline);

    // An invalid colour leaves the palette's text colour and the colour button as the form defines
    // them.
    if (colour.isValid())
        applyColor(colour);

    // In NewSymbol mode the font list is narrowed before textActivated is connected; a user choice
    // then selects a family.
    if (mode == NewSymbol)
        offerSymbolFontsOnly();
    connect(ui->comboBoxFont, &QComboBox::textActivated, this, &MXVTextEditor::slotTextFontFamily);

    fillSizes();
    connect(ui->comboBoxSize, &QComboBox::textActivated, this, &MXVTextEditor::slotTextSize);
    connect(ui->textEdit, &QPlainTextEdit::textChanged, this, &MXVTextEditor::slotTextChanged);
    ui->textEdit->setFocus();

    // Run after fillSizes so the size combo already holds the entries the widget font's size is
    // looked up in.
    synchroniseToolRow();
    growToLayout(this);
}

MXVTextEditor::~MXVTextEditor() = default;

QTextDocument* MXVTextEditor::document() const
{
    return ui->textEdit->document();
}

void MXVTextEditor::chooseButtonIcons()
{
    // The language stored in the settings wins; without one, the system locale's language decides.
    const int language =
        CBtSettings().value(QLatin1String(SettingsKeys::Language), int(QLocale::system().language())).toInt();
    // The Spanish buttons carry their own letters.
    const bool spanish = language == SpanishLanguage;
    ui->pushButtonTextBold->setIcon(
        QIcon(spanish ? QStringLiteral(":/MXVMainWindow/Resources/icon-texteditor-fett.spanisch.png")
                      : QStringLiteral(":/MXVMainWindow/Resources/icon-texteditor-fett.png")));
    ui->pushButtonTextItalic->setIcon(
        QIcon(spanish ? QStringLiteral(":/MXVMainWindow/Resources/icon-texteditor-kursiv.spanisch.png")
                      : QStringLiteral(":/MXVMainWindow/Resources/icon-texteditor-kursiv.png")));
    ui->pushButtonTextUnderline->setIcon(
        QIcon(spanish ? QStringLiteral(":/MXVMainWindow/Resources/icon-texteditor-unterstrichen.spanisch.png")
                      : QStringLiteral(":/MXVMainWindow/Resources/icon-texteditor-unterstrichen.png")));
}

void MXVTextEditor::offerSymbolFontsOnly()
{
    // This limits the font combo to fonts of the symbol writing system.
    ui->comboBoxFont->setWritingSystem(QFontDatabase::Symbol);
    // The symbol fonts the program names are stood in for by free fonts, so
    // their names are offered beside whatever symbol fonts are installed.
    QStringList families;
    // The combo's model may be a different type; then the list is rebuilt with clear and addItems.
    auto* model = qobject_cast<QStringListModel*>(ui->comboBoxFont->model());
    if (model)
        families = model->stringList();
    for (const QString& logical : SymbolFonts::logicalSymbolFamilies())
        if (!families.contains(logical))
            families.append(logical);
    // Only names containing Wingdings or Webdings survive; for example, installed "Symbol" and
    // "Wingdings 2" plus a logical "Wingdings" leave "Wingdings 2" and "Wingdings".
    QStringList kept;
    for (const QString& family : families)
        if (family.contains(QLatin1String("Wingdings")) || family.contains(QLatin1String("Webdings")))
            kept.append(family);
    if (model) {
        model->setStringList(kept);
    } else {
        ui->comboBoxFont->clear();
        ui->comboBoxFont->addItems(kept);
    }
    // No family is preselected, so the first family is applied only when the user activates one.
    ui->comboBoxFont->setCurrentIndex(-1);
}

void MXVTextEditor::fillSizes()
{
    // Blocking keeps filling and preselecting from reaching any connected slot.
    const QSignalBlocker blocker(ui->comboBoxSize);
    ui->comboBoxSize->clear();
    for (int size : QFontDatabase::standardSizes())
        ui->comboBoxSize->addItem(QString::number(size));
    // When the application's point size is not a standard size, findText gives -1 and no size is
    // selected.
    ui->comboBoxSize->setCurrentIndex(
        ui->comboBoxSize->findText(QString::number(QApplication::font().pointSize())));
}

void MXVTextEditor::synchroniseToolRow()
{
    const QFont font = ui->textEdit->font();
    // QFontInfo reports the font actually resolved, which can differ from the one requested; a
    // family or size missing from a combo leaves it unselected.
    const QFontInfo info(font);
    {
        const QSignalBlocker blocker(ui->comboBoxFont);
        ui->comboBoxFont->setCurrentIndex(ui->comboBoxFont->findText(info.family(), Qt::MatchFixedString));
    }
    {
        const QSignalBlocker blocker(ui->comboBoxSize);
        ui->comboBoxSize->setCurrentIndex(ui->comboBoxSize->findText(QString::number(info.pointSize())));
    }
    // The form's font: a synchronised state is no change by the user.
    const QSignalBlocker b1(ui->pushButtonTextBold);
    const QSignalBlocker b2(ui->pushButtonTextItalic);
    const QSignalBlocker b3(ui->pushButtonTextUnderline);
    ui->pushButtonTextBold->setChecked(info.weight() > 57);
    ui->pushButtonTextItalic->setChecked(info.style() != QFont::StyleNormal);
    ui->pushButtonTextUnderline->setChecked(info.underline());
}

void MXVTextEditor::mergeFormat(const QTextCharFormat& format)
{
    // Merging into the whole document restyles the existing text; merging into the current char
    // format makes text typed next take the format too.
    QTextCursor cursor(ui->textEdit->document());
    cursor.select(QTextCursor::Document);
    cursor.mergeCharFormat(format);
    ui->textEdit->mergeCurrentCharFormat(format);
}

// The widget font is changed as well, because synchroniseToolRow reads the toolbar state back from
// it.
void MXVTextEditor::mergeFormat(const QTextCharFormat& format, const std::function<void(QFont&)>& widgetFont)
{
    mergeFormat(format);
    QFont font = ui->textEdit->font();
    widgetFont(font);
    ui->textEdit->setFont(font);
}

void MXVTextEditor::applyBold(bool bold)
{
    QTextCharFormat format;
    format.setFontWeight(bold ? BoldWeight : 0);
    mergeFormat(format, [bold](QFont& font) { font.setWeight(bold ? BoldWeight : QFont::Normal); });
}

void MXVTextEditor::applyItalic(bool italic)
{
    QTextCharFormat format;
    format.setFontItalic(italic);
    mergeFormat(format,
                [italic](QFont& font) { font.setStyle(italic ? QFont::StyleItalic : QFont::StyleNormal); });
}

void MXVTextEditor::applyUnderline(bool underline)
{
    QTextCharFormat format;
    format.setUnderlineStyle(underline ? QTextCharFormat::SingleUnderline : QTextCharFormat::NoUnderline);
    mergeFormat(format, [underline](QFont& font) { font.setUnderline(underline); });
}

void MXVTextEditor::applyFamily(const QString& family)
{
    // Stored before the merge, because mapSymbolCharacters at the end decides by m_family.
    m_family = family;
    QTextCharFormat format;
    format.setFontFamily(family);
    // The lambda holds family by reference, which is enough because mergeFormat calls it before
    // returning.
    mergeFormat(format, [&family](QFont& font) { font.setFamily(family); });
    mapSymbolCharacters();
}

void MXVTextEditor::applySize(double size)
{
    QTextCharFormat format;
    format.setFontPointSize(size);
    mergeFormat(format, [size](QFont& font) { font.setPointSizeF(size); });
}

void MXVTextEditor::applyColor(const QColor& colour)
{
    // The colour is kept three ways: as the foreground of every character, as the palette's text
    // colour in all groups (read back by OK), and as a 16 × 16 swatch on the colour button.
    m_colour = colour;
    QTextCharFormat format;
    format.setForeground(colour);
    mergeFormat(format);
    QPalette palette = ui->textEdit->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Text, colour);
    ui->textEdit->setPalette(palette);
    QPixmap swatch(16, 16);
    swatch.fill(colour);
    ui->pushButtonTextColor->setIcon(QIcon(swatch));
}

bool MXVTextEditor::mapSymbolCharacters()
{
    // Returns false when a mapping is already running, when the family is not mapped, or when
    // mapping changes no character; true only after a rewrite.
    if (m_mapping || !SymbolFonts::isMappedFamily(m_family))
        return false;
    QTextDocument* document = ui->textEdit->document();
    const QString text = document->toPlainText();
    const QString mapped = SymbolFonts::mapText(m_family, text);
    if (mapped == text)
        return false;
    m_mapping = true;
    // One character at a time keeps each character's format and the cursor.
    QTextCursor cursor(document);
    // One edit block makes the whole rewrite a single undo step.
    cursor.beginEditBlock();
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == mapped.at(i))
            continue;
        cursor.setPosition(i);
        // Replacing a selection of one character keeps positions stable, so the index i stays
        // valid for the characters after it.
        cursor.setPosition(i + 1, QTextCursor::KeepAnchor);
        const QTextCharFormat format = cursor.charFormat();
        cursor.insertText(QString(mapped.at(i)), format);
    }
    cursor.endEditBlock();
    m_mapping = false;
    // The insertions above fire textChanged, but slotTextChanged returns while m_mapping is set,
    // so this one emission reports the whole rewrite.
    emit textDocumentChanged(document);
    return true;
}

void MXVTextEditor::slotTextBold(bool checked)
{
    applyBold(checked);
    m_modified = true;
    emit textBold(checked);
}

void MXVTextEditor::slotTextItalic(bool checked)
{
    applyItalic(checked);
    m_modified = true;
    emit textItalic(checked);
}

void MXVTextEditor::slotTextUnderline(bool checked)
{
    applyUnderline(checked);
    m_modified = true;
    emit textUnderline(checked);
}

void MXVTextEditor::slotTextFontFamily(const QString& font)
{
    applyFamily(font);
    m_modified = true;
    emit fontFamilyChanged(font);
}

void MXVTextEditor::slotTextSize(const QString& textSize)
{
    bool ok = false;
    const double size = textSize.toDouble(&ok);
    // Text that is not a number, or a size of 0 or less, is ignored without marking the dialog
    // modified.
    if (!ok || size <= 0)
        return;
    applySize(size);
    m_modified = true;
    emit fontSizeChanged(textSize.toInt());
}

void MXVTextEditor::slotTextChanged()
{
    // Edits made while mapping are reported once, when the mapping is done.
    if (m_mapping || mapSymbolCharacters())
        return;
    emit textDocumentChanged(ui->textEdit->document());
}

void MXVTextEditor::on_pushButtonTextColor_clicked()
{
    const QColor chosen = MXVColorDialog::getColor(m_colour, this, tr("Textfarbe wählen"));
    // An invalid result (the colour dialog cancelled) leaves the colour and the modified flag
    // unchanged.
    if (!chosen.isValid())
        return;
    applyColor(chosen);
    // Receivers get the address of the member, which stays valid only as long as the dialog
    // exists.
    emit colorChanged(&m_colour);
    m_modified = true;
}

void MXVTextEditor::setText(const QString& text)
{
    // The initial text is what hasChanges compares the edited text against.
    m_initialText = text;
    // The text is inserted at the cursor, and the insertion triggers slotTextChanged like any
    // typed edit.
    ui->textEdit->textCursor().insertText(text);
}

void MXVTextEditor::setBold(bool bold)
{
    ui->pushButtonTextBold->setChecked(bold);
    applyBold(bold);
}

void MXVTextEditor::setItalic(bool italic)
{
    ui->pushButtonTextItalic->setChecked(italic);
    applyItalic(italic);
}

void MXVTextEditor::setUnderline(bool underline)
{
    ui->pushButtonTextUnderline->setChecked(underline);
    applyUnderline(underline);
}

void MXVTextEditor::setColor(const QColor& colour)
{
    if (colour.isValid())
        applyColor(colour);
}

void MXVTextEditor::setFontFamily(const QString& family)
{
    {
        const QSignalBlocker blocker(ui->comboBoxFont);
        ui->comboBoxFont->setCurrentIndex(ui->comboBoxFont->findText(family, Qt::MatchExactly));
    }
    applyFamily(family);
}

void MXVTextEditor::setScaleFactor(double factor)
{
    m_scaleFactor = factor;
}

void MXVTextEditor::setFontSize(int size)
{
    // The combo is updated even for a size below 1, where findText gives -1 and clears its
    // selection; only a size of 1 or more is applied.
    ui->comboBoxSize->setCurrentIndex(ui->comboBoxSize->findText(QString::number(size)));
    if (size < 1)
        return;
    applySize(size);
}

bool MXVTextEditor::hasChanges() const
{
    // A format change counts even when the text is unchanged, and a text that was edited back to
    // its initial state without a format change counts as unchanged.
    return m_modified || ui->textEdit->toPlainText() != m_initialText;
}

void MXVTextEditor::on_pushButtonOk_clicked()
{
    QTextCursor cursor(ui->textEdit->document());
    cursor.select(QTextCursor::Document);
    // The char format of the document selection gives 0 when no point size is set in it; the
    // widget font's size is used then.
    double size = cursor.charFormat().fontPointSize();
    if (size <= 0)
        size = ui->textEdit->font().pointSizeF();
    QTextCharFormat format;
    // The size is at least 3 points before scaling; for example, 2 points at a factor of 1.5 gives
    // 4.5, and 12 points at 2 gives 24.
    format.setFontPointSize(m_scaleFactor * std::max(size, 3.0));
    // The palette colour is written into every character, so the text keeps its colour without the
    // widget's palette.
    format.setForeground(ui->textEdit->palette().color(QPalette::Text));
    mergeFormat(format);

    // The final format is merged before this decision, so it is in the document even when the
    // dialog rejects; text of only whitespace rejects.
    if (ui->textEdit->toPlainText().trimmed().isEmpty())
        reject();
    else if (hasChanges())
        accept();
    else
        reject();
}

void MXVTextEditor::on_pushButtonCancel_clicked()
{
    // The question comes only when there are changes; any answer but Yes keeps the dialog open.
    if (hasChanges() && MXVMessageBox::question(this, tr("Änderungen verwerfen"),
                                                tr("Möchten Sie die Änderungen tatsächlich verwerfen?"),
                                                QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    reject();
}

void MXVTextEditor::closeEvent(QCloseEvent* event)
{
    // Closing the window rejects at once, without the question that Cancel asks.
    reject();
    QDialog::closeEvent(event);
}
