#pragma once

#include <QColor>
#include <QGraphicsTextItem>
#include <QString>

class MXVImageEditorGraphicsScene;
class QTextDocument;

// A text or symbol object of the photo editor. It remembers the settings it was
// made with, so that a double click can open the text again in the text dialog.
class MXVGraphicsTextItem : public QGraphicsTextItem
{
    Q_OBJECT

public:
    MXVGraphicsTextItem();

    void setEditorScene(MXVImageEditorGraphicsScene* scene) { m_scene = scene; }
    MXVImageEditorGraphicsScene* editorScene() const { return m_scene; }

    void setColor(const QColor& colour) { m_colour = colour; }
    QColor color() const { return m_colour; }
    void setFontFamily(const QString& family) { m_fontFamily = family; }
    QString fontFamily() const { return m_fontFamily; }
    void setFontSize(int size) { m_fontSize = size; }
    int fontSize() const { return m_fontSize; }
    void setBold(bool bold) { m_bold = bold; }
    bool bold() const { return m_bold; }
    void setItalic(bool italic) { m_italic = italic; }
    bool italic() const { return m_italic; }
    void setUnderline(bool underline) { m_underline = underline; }
    bool underline() const { return m_underline; }
    void setSymbol(bool symbol) { m_symbol = symbol; }
    bool isSymbol() const { return m_symbol; }

    // Takes the document as its own; a former document it owned is deleted.
    void adoptDocument(QTextDocument* document);

    // Opens the text in the text dialog (not for symbols); what the dialog
    // reports while it runs is undone when it is cancelled.
    void reopen();

public slots:
    void slotTextFontFamily(const QString& family) { m_fontFamily = family; }
    void slotTextFontSize(int size) { m_fontSize = size; }
    void slotTextColor(QColor* colour);
    void slotTextBold(bool bold) { m_bold = bold; }
    void slotTextItalic(bool italic) { m_italic = italic; }
    void slotTextUnderline(bool underline) { m_underline = underline; }
    void slotTextDocumentChanged(QTextDocument* document);

protected:
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private:
    MXVImageEditorGraphicsScene* m_scene = nullptr;
    QColor m_colour;
    bool m_bold = false;
    bool m_italic = false;
    bool m_underline = false;
    QString m_fontFamily;
    int m_fontSize = 0;
    bool m_symbol = false;
};
