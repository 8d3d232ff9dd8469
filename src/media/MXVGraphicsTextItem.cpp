/*
 * A text or symbol item that can be reopened in the text editor. reopen copies the item's settings
 * into a modal MXVTextEditor and connects the editor's signals to the item's slots, so the item's
 * members follow the editor while it runs. When the dialog is accepted, the item takes the
 * document copy the scene made from the editor. When it is cancelled, the saved settings are
 * written back and the scene's copy is dropped.
 */
#include "media/MXVGraphicsTextItem.h"

#include "media/MXVImageEditorGraphicsScene.h"
#include "media/MXVTextEditor.h"

#include <QTextDocument>

#include <memory>

MXVGraphicsTextItem::MXVGraphicsTextItem() : QGraphicsTextItem(nullptr) {}

void MXVGraphicsTextItem::adoptDocument(QTextDocument* document)
{
    // Asked before the switch: the item's own first document goes with it.
    QTextDocument* former = this->document();
    // Passing the current document again keeps it. A former document owned by another object is
    // not deleted.
    const bool formerIsAdopted = former && former != document && former->parent() == this;
    if (document)
        document->setParent(this);
    setDocument(document);
    if (formerIsAdopted)
        delete former;
}

void MXVGraphicsTextItem::slotTextColor(QColor* colour)
{
    if (colour)
        m_colour = *colour;
}

void MXVGraphicsTextItem::slotTextDocumentChanged(QTextDocument* document)
{
    if (m_scene)
        m_scene->setTextDocument(document);
}

void MXVGraphicsTextItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    Q_UNUSED(event)
    reopen();
}

void MXVGraphicsTextItem::reopen()
{
    // Symbols are never reopened.
    if (m_symbol)
        return;
    // The unique_ptr deletes the editor, and with it the connections, when reopen returns.
    auto editor = std::make_unique<MXVTextEditor>(m_colour, MXVTextEditor::EditText, nullptr);
    QTextDocument* current = document();
    if (current && !current->isEmpty())
        editor->setText(current->toPlainText());

    // A snapshot is taken before the connections, because the connected slots overwrite these
    // members while the dialog runs.
    const bool bold = m_bold;
    const bool italic = m_italic;
    const bool underline = m_underline;
    const QColor colour = m_colour;
    const QString family = m_fontFamily;
    const int size = m_fontSize;

    editor->setBold(bold);
    editor->setItalic(italic);
    editor->setUnderline(underline);
    editor->setColor(colour);
    editor->setFontFamily(family);
    if (m_scene)
        editor->setScaleFactor(m_scene->scaleFactor());
    editor->setFontSize(size);

    connect(editor.get(), &MXVTextEditor::textDocumentChanged, this,
            &MXVGraphicsTextItem::slotTextDocumentChanged);
    connect(editor.get(), &MXVTextEditor::textBold, this, &MXVGraphicsTextItem::slotTextBold);
    connect(editor.get(), &MXVTextEditor::textItalic, this, &MXVGraphicsTextItem::slotTextItalic);
    connect(editor.get(), &MXVTextEditor::textUnderline, this, &MXVGraphicsTextItem::slotTextUnderline);
    connect(editor.get(), &MXVTextEditor::colorChanged, this, &MXVGraphicsTextItem::slotTextColor);
    connect(editor.get(), &MXVTextEditor::fontFamilyChanged, this, &MXVGraphicsTextItem::slotTextFontFamily);
    connect(editor.get(), &MXVTextEditor::fontSizeChanged, this, &MXVGraphicsTextItem::slotTextFontSize);

    // Any pending copy is dropped before the dialog runs, so only a document the editor reports in
    // this run can be adopted.
    if (m_scene)
        m_scene->clearTextDocument();
    if (editor->exec() == QDialog::Accepted) {
        // If the dialog is accepted without a document being reported, the item keeps its current
        // text.
        if (m_scene && m_scene->textDocument())
            adoptDocument(m_scene->takeTextDocument(this));
    } else {
        // Cancelling writes back the snapshot, undoing every change the editor's signals made to
        // the members.
        m_bold = bold;
        m_italic = italic;
        m_underline = underline;
        m_colour = colour;
        m_fontFamily = family;
        m_fontSize = size;
        if (m_scene)
            m_scene->clearTextDocument();
    }
}
