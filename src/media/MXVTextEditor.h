#pragma once

#include <QColor>
#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QTextCharFormat;
class QTextDocument;

namespace Ui {
class MXVPlainTextEditorClass;
}

// The modal dialog in which the user types a text label or picks a symbol for
// the photo editor. The text carries one character format (family, size, bold,
// italic, underline, colour) over the whole of it; every change is reported
// through the signals so that the caller's item or scene follows along.
class MXVTextEditor : public QDialog
{
    Q_OBJECT

public:
    enum Mode
    {
        NewText = 1,
        EditText = 2,
        NewSymbol = 3
    };

    MXVTextEditor(const QColor& colour, int mode, QWidget* parent = nullptr);
    ~MXVTextEditor() override;

    void setText(const QString& text);
    void setBold(bool bold);
    void setItalic(bool italic);
    void setUnderline(bool underline);
    void setColor(const QColor& colour);
    void setFontFamily(const QString& family);
    void setScaleFactor(double factor);
    void setFontSize(int size);

    bool isModified() const { return m_modified; }
    int mode() const { return m_mode; }
    double scaleFactor() const { return m_scaleFactor; }
    QColor color() const { return m_colour; }
    QTextDocument* document() const;

signals:
    void textDocumentChanged(QTextDocument* document);
    void textBold(bool bold);
    void textItalic(bool italic);
    void textUnderline(bool underline);
    void fontFamilyChanged(const QString& family);
    void fontSizeChanged(int size);
    void colorChanged(QColor* colour);

public slots:
    void on_pushButtonOk_clicked();
    void on_pushButtonCancel_clicked();
    void on_pushButtonTextColor_clicked();
    void slotTextBold(bool checked);
    void slotTextItalic(bool checked);
    void slotTextUnderline(bool checked);
    void slotTextFontFamily(const QString& font);
    void slotTextSize(const QString& textSize);
    void slotTextChanged();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void chooseButtonIcons();
    void offerSymbolFontsOnly();
    void fillSizes();
    void synchroniseToolRow();
    // Merges the format over the whole text and into the typing format.
    void mergeFormat(const QTextCharFormat& format);
    // The same, and the text field's own font follows.
    void mergeFormat(const QTextCharFormat& format, const std::function<void(QFont&)>& widgetFont);
    void applyBold(bool bold);
    void applyItalic(bool italic);
    void applyUnderline(bool underline);
    void applyFamily(const QString& family);
    void applySize(double size);
    void applyColor(const QColor& colour);
    // Symbol families draw their letters as the symbols they stand for; true
    // when a character was replaced (the document is reported then).
    bool mapSymbolCharacters();
    bool hasChanges() const;

    std::unique_ptr<Ui::MXVPlainTextEditorClass> ui;
    QColor m_colour;
    bool m_modified = false;
    int m_mode = 0;
    double m_scaleFactor = 1.0;
    QString m_initialText;
    QString m_family;
    bool m_mapping = false;
};
