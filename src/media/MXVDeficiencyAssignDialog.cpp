/*
 * A modal choice among the deficiencies of one report entry. The constructor reads every row of
 * the entry's deficiency model and adds a radio button and a Details button for each row. It keeps
 * the ids, radios and Details buttons in parallel lists indexed by row. Assign takes the id of the
 * checked radio and accepts; with nothing checked it shows a warning and the dialog stays open.
 * Details buttons are watched through the event filter, which builds the detail text from the same
 * model by id.
 */
#include "media/MXVDeficiencyAssignDialog.h"

#include "common/MXVMessageBox.h"
#include "document/CompanyFormat.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"
#include "media/VerticalScrollArea.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
const char* const PhotoIcon = ":/MXVMainWindow/Resources/icon-fotos.ico";
// A longer description becomes 97 characters plus "...", so 100 characters in all.
constexpr int LongestDescription = 97;
} // namespace

MXVDeficiencyAssignDialog::MXVDeficiencyAssignDialog(MXVDocument* document, int entryId, bool imported,
                                                     const QString& hint, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint), m_document(document), m_entryId(entryId)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    auto* info = new QLabel(
        imported
            ? tr("\nSie können die importierten Bilder einem Mangel zuordnen.\nWählen Sie dazu einen Mangel "
                 "aus "
                 "der Liste und klicken Sie auf 'Bilder dem Mangel zuordnen'.\nKlicken Sie auf 'Abbrechen', "
                 "um die importierten Bilder keinem Mangel zuzuordnen.\n")
            : tr("\nWählen Sie den Mangel aus, dem die Bilder zugeordnet werden sollen.\n"),
        this);
    info->setObjectName(QStringLiteral("labelInfo"));
    layout->addWidget(info);
    layout->addSpacing(4);
    layout->addWidget(new QLabel(tr("Mängel im Bericht:"), this));
    layout->addSpacing(3);

    auto* box = new QGroupBox(this);
    auto* boxLayout = new QVBoxLayout(box);
    // Exclusive, so at most one radio is checked at a time.
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);

    // Without a document or model no rows are added and the title and icon stay unset, so Assign
    // can only show the warning.
    MXVSqlTableModel* deficiencies = m_document ? m_document->modelEntryDfcy(entryId) : nullptr;
    if (deficiencies) {
        setWindowTitle(tr("Bilder einem Mangel zuordnen"));
        setWindowIcon(QIcon(QLatin1String(PhotoIcon)));
        // All rows are fetched before counting, so the loop sees the whole entry.
        deficiencies->fetchAll();
        for (int row = 0; row < deficiencies->rowCount(); ++row) {
            // m_deficiencyIds, m_radios and m_detailsButtons grow together, so index i means the
            // same row in each. slotAssignDeficiencyClicked and eventFilter rely on that.
            m_deficiencyIds << deficiencies->dataByRow(row, QStringLiteral("id"), Qt::EditRole).toInt();
            auto* radio = new QRadioButton(
                radioText(
                    deficiencies->dataByRow(row, QStringLiteral("description"), Qt::EditRole).toString()),
                box);
            auto* details = new QPushButton(tr("Details"), box);
            // The Details button has no clicked connection: its release is caught in eventFilter,
            // which finds the row from the button's position in m_detailsButtons.
            details->installEventFilter(this);
            auto* rowLayout = new QHBoxLayout;
            rowLayout->addWidget(radio);
            rowLayout->addStretch();
            rowLayout->addWidget(details);
            boxLayout->addLayout(rowLayout);
            // The button id is the row index, because m_radios is appended only after this call.
            m_group->addButton(radio, m_radios.size());
            m_radios << radio;
            m_detailsButtons << details;
            m_rowLayouts << rowLayout;
        }
    }

    m_scrollArea = new VerticalScrollArea(this);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setWidget(box);
    // Caps the list 50 pixels below the main window's height, so a long list scrolls instead of
    // growing past it. Without a main window there is no cap.
    if (g_mainWindowWidget)
        m_scrollArea->setMaximumHeight(g_mainWindowWidget->height() - 50);
    layout->addWidget(m_scrollArea);
    layout->addSpacing(10);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* assign = new QPushButton(tr("Bilder dem Mangel zuordnen"), this);
    assign->setObjectName(QStringLiteral("pbAssign"));
    auto* cancel = new QPushButton(tr("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("pbCancel"));
    buttons->addWidget(assign);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(assign, &QPushButton::clicked, this, &MXVDeficiencyAssignDialog::slotAssignDeficiencyClicked);
    // Cancel rejects, so selectedDeficiencyId stays -1.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The hint is shown only when one is given, one point smaller than the label's default font.
    if (!hint.isEmpty()) {
        layout->addSpacing(10);
        auto* hintLabel = new QLabel(hint, this);
        hintLabel->setObjectName(QStringLiteral("labelHint"));
        QFont font = hintLabel->font();
        font.setPointSize(font.pointSize() - 1);
        hintLabel->setFont(font);
        layout->addWidget(hintLabel);
    }
}

QString MXVDeficiencyAssignDialog::radioText(const QString& description)
{
    // "\r\n" is replaced before the single characters, so a Windows line break becomes one blank,
    // not two. A 120-character text with such breaks ends as 97 characters plus "...".
    QString text = description;
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    if (text.size() > LongestDescription)
        text = text.left(LongestDescription) + QLatin1String("...");
    return text;
}

// Spanish, German, French, Ukrainian and Chinese get fixed patterns; every other language uses its
// locale's short date format.
QString MXVDeficiencyAssignDialog::deadlineFormat(const QLocale& locale)
{
    switch (locale.language()) {
    case QLocale::Spanish:
        return QStringLiteral("dd/MM/yyyy");
    case QLocale::German:
    case QLocale::French:
    case QLocale::Ukrainian:
        return QStringLiteral("dd.MM.yyyy");
    case QLocale::Chinese:
        return QStringLiteral("yyyy-MM-dd");
    default:
        return locale.dateFormat(QLocale::ShortFormat);
    }
}

void MXVDeficiencyAssignDialog::slotAssignDeficiencyClicked()
{
    // The first checked radio wins; the exclusive group allows only one. Its id comes from the
    // parallel list at the same index.
    for (int i = 0; i < m_radios.size(); ++i) {
        if (m_radios.at(i)->isChecked()) {
            m_selectedDeficiencyId = m_deficiencyIds.at(i);
            accept();
            return;
        }
    }
    MXVMessageBox::Request request;
    request.icon = MXVMessageBox::Warning;
    request.title = tr("Bilder einem Mangel zuordnen");
    request.text = tr("Sie haben keinen Mangel ausgewählt.");
    request.buttons = QMessageBox::Close;
    request.buttonTexts.insert(QMessageBox::Close, tr("Schließen"));
    request.windowIcon = QLatin1String(PhotoIcon);
    MXVMessageBox::show(this, request);
}

bool MXVDeficiencyAssignDialog::eventFilter(QObject* object, QEvent* event)
{
    // Only the release counts. An object that is not one of the Details buttons gives index -1 and
    // is ignored.
    if (event->type() == QEvent::MouseButtonRelease) {
        const int index = m_detailsButtons.indexOf(qobject_cast<QPushButton*>(object));
        if (index >= 0)
            showDeficiencyDetails(m_deficiencyIds.at(index));
    }
    // The event is always passed on, so the button still handles it normally.
    return QDialog::eventFilter(object, event);
}

QString MXVDeficiencyAssignDialog::deficiencyDetails(int deficiencyId) const
{
    // The row is looked up by id on every call, so the text shows the model as it is now. With no
    // document, no model or an unknown id the result is empty.
    MXVSqlTableModel* deficiencies = m_document ? m_document->modelEntryDfcy(m_entryId) : nullptr;
    const int row = deficiencies ? deficiencies->rowById(deficiencyId) : -1;
    if (row < 0)
        return QString();
    auto field = [&](const char* name) {
        return deficiencies->dataByRow(row, QString::fromLatin1(name), Qt::EditRole);
    };
    // Blank or whitespace-only values are shown as "-". The description is shown as it is, and the
    // image count as a number.
    auto orDash = [](const QString& text) { return text.trimmed().isEmpty() ? QStringLiteral("-") : text; };

    QString company;
    // m_document is not null here, because a null document leads to row -1 and the early return
    // above.
    if (MXVSqlTableModel* firms = m_document->modelCompany2()) {
        // A company id with no matching row leaves company empty, so it is shown as "-".
        const int companyRow = firms->rowById(field("company_id").toInt());
        if (companyRow >= 0)
            company = companyDisplayName1FromModel(firms, companyRow, QStringLiteral(" "));
    }
    const QDate deadline = field("date").toDate();
    // A missing or invalid date gives an empty text and so "-".
    const QString deadlineText =
        deadline.isValid() ? deadline.toString(deadlineFormat(QLocale())) : QString();

    return tr("\nBeschreibung:\n") + field("description").toString() + tr("\nRaumname: ") +
           orDash(field("roomname").toString()) + tr("\nRaumbuch-Nr.: ") +
           orDash(field("roombook_number").toString()) + tr("\nFirma: ") + orDash(company) + tr("\nFrist: ") +
           orDash(deadlineText) + tr("\nAnzahl Bilder: ") + QString::number(field("image_cnt").toInt());
}

void MXVDeficiencyAssignDialog::showDeficiencyDetails(int deficiencyId)
{
    const QString text = deficiencyDetails(deficiencyId);
    // An empty text means the deficiency is no longer found, and no box is shown.
    if (text.isEmpty())
        return;
    MXVMessageBox::Request request;
    request.icon = MXVMessageBox::Information;
    request.title = tr("Bilder einem Mangel zuordnen");
    request.text = text;
    request.buttons = QMessageBox::Ok;
    request.buttonTexts.insert(QMessageBox::Ok, tr("Schließen"));
    request.windowIcon = QLatin1String(PhotoIcon);
    MXVMessageBox::show(this, request);
}
