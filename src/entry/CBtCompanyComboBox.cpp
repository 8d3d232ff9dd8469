#include "entry/CBtCompanyComboBox.h"

#include "document/CompanyFormat.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVSchema.h"
#include "document/MXVSqlTableModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDebug>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>

namespace {
const QString kSeparator = QStringLiteral(" ");
} // namespace

CBtCompanyComboBox::CBtCompanyComboBox(QWidget* parent) : QComboBox(parent) {}

CBtCompanyComboBox::CompanyDialogRunner& CBtCompanyComboBox::runner()
{
    static CompanyDialogRunner r;
    return r;
}

void CBtCompanyComboBox::setCompanyDialogRunner(CompanyDialogRunner r)
{
    runner() = std::move(r);
}

bool CBtCompanyComboBox::hasCompanyDialogRunner()
{
    return bool(runner());
}

void CBtCompanyComboBox::fill()
{
    clear();
    addItem(QIcon(), tr("Neu..."), -1);
    if (!m_document)
        return;
    auto addList = [this](MXVSqlTableModel* model, int frozenCategory, bool format1) {
        if (!model)
            return;
        model->fetchAll();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->dataByRow(row, QStringLiteral("category"), Qt::EditRole).toInt() == frozenCategory)
                continue;
            const QString text = format1 ? companyDisplayName1FromModel(model, row, kSeparator)
                                         : companyDisplayName2FromModel(model, row, kSeparator);
            if (text.isEmpty())
                continue;
            addItem(text, model->dataByRow(row, QStringLiteral("id"), Qt::EditRole).toInt());
        }
    };
    const int frozenPersons = -MXVSchema::CompanyPersons;
    const int frozenFirms = -MXVSchema::CompanyTrades;
    switch (m_kind) {
    case KindPersons:
        addList(m_document->modelCompany1(), frozenPersons, false);
        break;
    case KindPersonsAndFirms:
        addList(m_document->modelCompany1(), frozenPersons, false);
        addList(m_document->modelCompany2(), frozenFirms, false);
        break;
    case KindFirmsFormat1:
    case KindPhotoFirm:
    case KindDeficiencyFirm:
        addList(m_document->modelCompany2(), frozenFirms, true);
        break;
    case KindFirmsFormat2:
        addList(m_document->modelCompany2(), frozenFirms, false);
        break;
    default:
        break;
    }
}

void CBtCompanyComboBox::showEvent(QShowEvent* event)
{
    QComboBox::showEvent(event);
    // The list opens as soon as the editor appears.
    const QPoint at(1, 1);
    QMouseEvent press(QEvent::MouseButtonPress, at, mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(this, &press);
}

void CBtCompanyComboBox::showPopup()
{
    // The list is as wide as its widest entry needs, with the scroll bar beside
    // it, as far as the screen has room: no name is cut off or shortened in the
    // middle. (The view's own column hint counts only the rows laid out so far.)
    QAbstractItemView* list = view();
    const QFontMetrics metrics(list->font());
    QStyleOptionMenuItem option;
    option.initFrom(list);
    option.menuItemType = QStyleOptionMenuItem::Normal;
    int widest = 0;
    for (int row = 0; row < count(); ++row) {
        option.text = itemText(row);
        const QSize text(metrics.horizontalAdvance(option.text), metrics.height());
        widest = qMax(widest, style()->sizeFromContents(QStyle::CT_MenuItem, &option, text, this).width());
    }
    int width = widest + 2 * list->frameWidth();
    if (count() > maxVisibleItems())
        width += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    if (const QScreen* shown = screen())
        width = qMin(width, shown->availableGeometry().width() * 9 / 10);
    list->setMinimumWidth(width);
    QComboBox::showPopup();
}

void CBtCompanyComboBox::slot_selectedPersonChanged(int index)
{
    createEntry(index, Target::Persons);
}

void CBtCompanyComboBox::slot_selectedCompanyChanged(int index)
{
    createEntry(index, Target::Firms);
}

void CBtCompanyComboBox::slot_selectedEntryChanged(int index)
{
    createEntry(index, Target::Either);
}

void CBtCompanyComboBox::createEntry(int index, Target target)
{
    if (index != 0) {
        // The cell editor writes the chosen id when editing ends.
        g_changedByUser = true;
        return;
    }
    if (!m_document || !runner())
        return;
    const int mode = target == Target::Persons ? 2 : target == Target::Firms ? 1 : 3;
    const DialogResult result = runner()(this, mode);
    if (!result.accepted) {
        // "Neu..." stays current and shows no text, so the cell keeps its value.
        setEditable(true);
        clearEditText();
        emit clear();
        setEditable(false);
        g_changedByUser = true;
        return;
    }

    const bool person = target == Target::Persons ||
                        (target == Target::Either && result.category == MXVSchema::CompanyPersons);
    const bool format1 =
        target == Target::Firms && m_kind != KindFirmsFormat2 && m_kind != KindPersonsAndFirms;
    const QString text =
        format1 ? companyDisplayName1FromParts(result.company, result.lastname, result.type, kSeparator)
                : companyDisplayName2FromParts(result.company, result.lastname, result.type, kSeparator);
    // In the mixed list a new person joins the persons at the top.
    int position = count();
    if (target == Target::Either && person)
        position = 1;
    insertItem(position, text, -1);
    setCurrentIndex(position);
    storeNewRow(person, result, position);
    // The file for the mobile app is written again with the new entry.
    m_document->setMasterDataChanged(true);
    g_changedByUser = true;
}

void CBtCompanyComboBox::storeNewRow(bool person, const DialogResult& result, int position)
{
    MXVSqlTableModel* model = person ? m_document->modelCompany1() : m_document->modelCompany2();
    const int row = person ? m_document->appendCompany1(result.type) : m_document->appendCompany2();
    if (!model || row < 0)
        return;
    model->setDataByRow(row, QStringLiteral("lastname"), result.lastname, Qt::EditRole);
    model->setDataByRow(row, QStringLiteral("company"), result.company, Qt::EditRole);
    if (!person)
        model->setDataByRow(row, QStringLiteral("type"), result.type, Qt::EditRole);
    // The id is handed out when the row is made; it counts once the row is stored.
    const QVariant id = model->dataByRow(row, QStringLiteral("id"), Qt::EditRole);
    if (model->submitAllAndFetch() && id.toInt() > 0)
        setItemData(position, id.toInt(), Qt::UserRole);
}
