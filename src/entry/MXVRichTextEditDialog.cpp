/*
 * Opens one report text in a window of its own at a larger type size and writes it back into the
 * caller's model field only on OK. The constructor loads the stored value, plain text or HTML,
 * into the MXVRichTextEdit's field and raises the usual sizes with enlargeFontSizes. slotAccepted
 * lowers them again with reduceFontSizes and only then submits the QDataWidgetMapper. The mapper
 * is set to manual submit, so nothing reaches the model before OK, and Cancel just rejects.
 */
#include "entry/MXVRichTextEditDialog.h"

#include "document/MXVGlobals.h"
#include "entry/MXVRichTextEdit.h"
#include "entry/MXVSpellCheckerCompleterTextEdit.h"

#include <QDataWidgetMapper>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QSqlTableModel>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {
// The size given to plain text, and the size enlargeFontSizes raises 8.25pt to; reduceFontSizes
// later turns it back into 8.25pt for storing.
constexpr double kEnlargedTypingSize = 14.25;

// Any kind outside 0 to 4 gives an empty window title.
QString titleForKind(int kind)
{
    switch (kind) {
    case 0:
        return MXVRichTextEditDialog::tr("Leistungsstand");
    case 1:
        return MXVRichTextEditDialog::tr("Besondere Vorkommnisse");
    case 2:
        return MXVRichTextEditDialog::tr("Eingriffe in Tragwerke");
    case 3:
        return MXVRichTextEditDialog::tr("Prüfungen / Messungen");
    case 4:
        return MXVRichTextEditDialog::tr("Sonstige Notizen");
    default:
        return QString();
    }
}

// The main window's size, or the primary screen's available area without one.
QSize sizeBase()
{
    if (g_mainWindowWidget)
        return g_mainWindowWidget->geometry().size();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : QSize();
}
} // namespace

MXVRichTextEditDialog::MXVRichTextEditDialog(QSqlTableModel* model, QString fieldName, QModelIndex index,
                                             int kind, QWidget* parent)
    : QDialog(parent), m_editor(new MXVRichTextEdit(this)),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)),
      m_mapper(new QDataWidgetMapper(this))
{
    setWindowFlags(Qt::Window);
    setWindowIcon(QIcon(QStringLiteral(":/MXVMainWindow/Resources/icon-texte.png")));
    setWindowTitle(titleForKind(kind));

    const QSize base = sizeBase();
    // Three quarters of the base in each direction: a 1600 x 900 main window gives a 1200 x 675
    // dialog. With neither a main window nor a screen, the base is an empty size.
    resize(static_cast<int>(base.width() * 0.75), static_cast<int>(base.height() * 0.75));

    MXVSpellCheckerCompleterTextEdit* field = m_editor->editor();
    field->setFontPointSize(kEnlargedTypingSize);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_editor);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(m_buttons);
    layout->addLayout(buttonRow);
    m_buttons->button(QDialogButtonBox::Cancel)
        ->setIcon(QIcon(QStringLiteral(":/MXVMainWindow/Resources/icon-allgemein-cancel.png")));
    m_buttons->button(QDialogButtonBox::Ok)
        ->setIcon(QIcon(QStringLiteral(":/MXVMainWindow/Resources/icon-allgemein-ok.png")));
    connect(m_buttons, &QDialogButtonBox::rejected, this, &MXVRichTextEditDialog::slotRejected);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &MXVRichTextEditDialog::slotAccepted);

    m_mapper->setModel(model);
    // Manual submit keeps edits in the field until slotAccepted calls submit, so Cancel leaves the
    // model untouched.
    m_mapper->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
    if (model)
        m_mapper->addMapping(field, model->fieldIndex(fieldName));
    m_mapper->setCurrentModelIndex(index);

    // Without a model the text reads as empty.
    const QString stored = model ? model->data(index, Qt::DisplayRole).toString() : QString();
    // Plain text gets 14.25pt on every character, the size reduceFontSizes later turns into
    // 8.25pt, so a plain text comes back from OK as HTML.
    if (Qt::mightBeRichText(stored)) {
        field->setHtml(stored);
    } else {
        field->setPlainText(stored);
        QTextCursor all(field->document());
        all.select(QTextCursor::Document);
        QTextCharFormat size;
        size.setFontPointSize(kEnlargedTypingSize);
        all.mergeCharFormat(size);
    }
    // Runs for both branches: stored HTML with 8.25pt or 10pt declarations shows them as 14.25pt
    // and 14pt, while the plain-text branch already has 14.25pt, which stays.
    field->setHtml(enlargeFontSizes(field->toHtml()));
    field->setFocus();
}

QString MXVRichTextEditDialog::enlargeFontSizes(QString html)
{
    // Plain string replacement on the HTML: only these exact declarations change, and every other
    // size stays as it is.
    return html.replace(QLatin1String("font-size:8.25pt;"), QLatin1String("font-size:14.25pt;"))
        .replace(QLatin1String("font-size:10pt;"), QLatin1String("font-size:14pt;"));
}

QString MXVRichTextEditDialog::reduceFontSizes(QString html)
{
    return html.replace(QLatin1String("font-size:14.25pt;"), QLatin1String("font-size:8.25pt;"))
        .replace(QLatin1String("font-size:14pt;"), QLatin1String("font-size:10pt;"));
}

void MXVRichTextEditDialog::slotAccepted()
{
    MXVSpellCheckerCompleterTextEdit* field = m_editor->editor();
    // The sizes must go down before submit, since the mapper takes the field's current content.
    field->setHtml(reduceFontSizes(field->toHtml()));
    field->repaint();
    g_changedByUser = true;
    m_mapper->submit();
    accept();
}

void MXVRichTextEditDialog::slotRejected()
{
    reject();
}
