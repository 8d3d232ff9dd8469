#pragma once

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QScreen>
#include <QSet>
#include <QSize>
#include <QSizeGrip>
#include <QStringList>
#include <QStyle>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>

// What a window cuts of its own texts and buttons at its present size: the
// names of the labels and buttons shown in it that do not get the room their
// text asks for, or that lie partly outside what their parents show.
inline QStringList cutTextsAndButtons(QWidget* window)
{
    QStringList cut;
    const auto note = [&cut](const QWidget* widget, const char* why) {
        cut << QStringLiteral("%1 (%2)").arg(widget->objectName(), QLatin1String(why));
    };
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(window) || widget->window() != window)
            continue;
        auto* label = qobject_cast<QLabel*>(widget);
        auto* button = qobject_cast<QAbstractButton*>(widget);
        if ((!label || label->text().isEmpty()) && !button)
            continue;
        // A widget the form places itself (its parent has no layout) keeps
        // the form's size; only whether it is clipped counts, and for a
        // label whether it is as wide as its text.
        const bool laidOut = widget->parentWidget() && widget->parentWidget()->layout();
        // A button without text needs only the room of its icon.
        if (button && button->text().isEmpty()) {
            const QSize icon =
                button->icon().isNull() ? QSize() : button->icon().actualSize(button->iconSize());
            if (widget->width() < icon.width() || widget->height() < icon.height())
                note(widget, "icon cut");
        } else if (!laidOut && label && !label->wordWrap() && widget->width() < label->sizeHint().width()) {
            note(widget, "text cut");
        } else if (laidOut && label && label->wordWrap()) {
            if (label->height() < label->heightForWidth(label->width()))
                note(label, "lines cut");
        } else if (laidOut && (widget->width() < widget->minimumSizeHint().width() ||
                               (label && widget->width() < widget->sizeHint().width()))) {
            note(widget, "too narrow");
        } else if (laidOut && button && !button->text().isEmpty() &&
                   widget->width() < widget->sizeHint().width()) {
            note(widget, "text cut");
        }
        if (laidOut && !(button && button->text().isEmpty()) &&
            widget->height() < widget->minimumSizeHint().height())
            note(widget, "too low");
        // Clipped by a parent or by the window's edge; of a label only the
        // part its text takes counts.
        QRect shown = widget->rect();
        if (label)
            shown.setSize(shown.size().boundedTo(label->sizeHint()));
        if (!QRegion(shown).subtracted(widget->visibleRegion()).isEmpty())
            note(widget, "clipped");
    }
    return cut;
}

// The widgets of a window that are drawn over a sibling they overlap: a
// later child of the same parent is painted on top of an earlier one, so
// whatever the earlier one shows there (a table's last row, a text's first
// line) is covered. Each is named "upper over lower".
inline QStringList widgetsOverSiblings(QWidget* window)
{
    QStringList covering;
    const auto shown = [window](const QWidget* widget) {
        return widget->isVisibleTo(window) && widget->window() == window && !widget->geometry().isEmpty();
    };
    const auto name = [](const QWidget* widget) {
        return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                              : widget->objectName();
    };
    QList<QWidget*> parents = {window};
    parents += window->findChildren<QWidget*>();
    for (QWidget* parent : parents) {
        if (parent != window && !shown(parent))
            continue;
        QList<QWidget*> children;
        for (QObject* child : parent->children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            // A dialog's size grip lies over its corner by design and draws
            // no more than its dots there.
            if (widget && !widget->isWindow() && shown(widget) && !qobject_cast<QSizeGrip*>(widget))
                children << widget;
        }
        for (int lower = 0; lower < children.size(); ++lower) {
            for (int upper = lower + 1; upper < children.size(); ++upper) {
                if (children.at(upper)->geometry().intersects(children.at(lower)->geometry()))
                    covering << QStringLiteral("%1 over %2")
                                    .arg(name(children.at(upper)), name(children.at(lower)));
            }
        }
    }
    return covering;
}

// The column headers of the window's tables whose text does not get the room
// it asks for, so that the header shows it cut ("Verarbeitun", "Firma …").
// A section the view has scrolled out of sight is not cut.
inline QStringList cutColumnHeaders(QWidget* window)
{
    QStringList cut;
    for (QHeaderView* header : window->findChildren<QHeaderView*>()) {
        if (!header->isVisibleTo(window) || header->orientation() != Qt::Horizontal || !header->model())
            continue;
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        const QFontMetrics metrics(header->font());
        for (int section = 0; section < header->count(); ++section) {
            if (header->isSectionHidden(section))
                continue;
            const QString text =
                header->model()->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
            if (text.isEmpty())
                continue;
            int needed = metrics.horizontalAdvance(text) + 2 * margin;
            if (header->isSortIndicatorShown() && header->sortIndicatorSection() == section)
                needed += header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + margin;
            if (header->sectionSize(section) < needed)
                cut << QStringLiteral("%1: \"%2\" %3 < %4")
                           .arg(header->parentWidget() ? header->parentWidget()->objectName() : QString(),
                                text)
                           .arg(header->sectionSize(section))
                           .arg(needed);
        }
    }
    return cut;
}

// The cells of the window's tables whose text does not get the room it asks
// for in the rows in view ("Münc…", "Bauleit…"); a text longer than longest
// pixels may be cut. Each is named "table: "text" width < needed".
inline QStringList cutCellTexts(QWidget* window, int longest)
{
    QStringList cut;
    for (QTableView* view : window->findChildren<QTableView*>()) {
        if (!view->isVisibleTo(window) || !view->model())
            continue;
        QAbstractItemModel* model = view->model();
        // The item delegate's text margin on either side.
        const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        const QFontMetrics metrics(view->font());
        const int first = std::max(0, view->rowAt(0));
        int last = view->rowAt(view->viewport()->height() - 1);
        if (last < 0)
            last = model->rowCount() - 1;
        for (int row = first; row <= last; ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                if (view->isColumnHidden(column))
                    continue;
                const QString text = model->index(row, column).data(Qt::DisplayRole).toString();
                const int needed = metrics.horizontalAdvance(text) + 2 * margin;
                if (text.isEmpty() || needed > longest || view->columnWidth(column) >= needed)
                    continue;
                cut << QStringLiteral("%1: \"%2\" %3 < %4")
                           .arg(view->objectName(), text)
                           .arg(view->columnWidth(column))
                           .arg(needed);
            }
        }
    }
    return cut;
}

// A 1366 x 768 screen less a task bar of 40 pixels and a title bar of 30.
inline bool fitsSmallScreen(QSize windowSize)
{
    return windowSize.width() <= 1366 && windowSize.height() <= 768 - 40 - 30;
}

inline bool fitsSmallScreen(const QWidget* window)
{
    return fitsSmallScreen(window->size());
}

// A window as a message names it: its title, or its class when it has none.
inline QString windowName(const QWidget* window)
{
    return window->windowTitle().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                           : window->windowTitle();
}

// What keeps a top-level window from fitting a 1366 x 768 screen: larger
// than its free area, or its corner outside the free area of the screen it
// shows on (the title bar out of reach). Empty when it fits; else its title,
// size and place.
inline QString screenFitFault(const QWidget* window)
{
    const QRect shown = window->geometry();
    const QScreen* screen = window->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    QString why;
    if (!fitsSmallScreen(window))
        why = QStringLiteral("larger than a 1366 x 768 screen");
    else if (area.isValid() && !area.contains(shown.topLeft()))
        why = QStringLiteral("its corner outside the screen");
    if (why.isEmpty())
        return why;
    return QStringLiteral("%1: %2 x %3 at (%4, %5), %6")
        .arg(windowName(window))
        .arg(shown.width())
        .arg(shown.height())
        .arg(shown.x())
        .arg(shown.y())
        .arg(why);
}

// Runs open(), a command that opens windows, and checks each top-level window
// that shows meanwhile once it is up (see screenFitFault). A modal one is
// closed (rejected) as soon as its own event loop runs, so that open() goes
// on; before that, whenUp(window) runs when given (to click a button of it
// that opens the next window, say). Windows open() leaves shown are checked
// and closed after it returns. Returns the faults; *titles, when given, gets
// the title (or class name) of each window seen, in order.
inline QStringList windowsBeyondScreen(const std::function<void()>& open,
                                       const std::function<void(QWidget*)>& whenUp = {},
                                       QStringList* titles = nullptr)
{
    class Watcher : public QObject
    {
    public:
        struct Seen
        {
            QPointer<QWidget> window;
            QString title;
            QString fault;
        };
        QList<Seen> seen;
        QSet<QWidget*> before;
        std::function<void(QWidget*)> whenUp;

        static void closeWindow(QWidget* window)
        {
            if (!window || !window->isVisible())
                return;
            if (auto* dialog = qobject_cast<QDialog*>(window))
                dialog->reject();
            if (window->isVisible())
                window->close();
        }

        // Checked again once it is up: a window may size itself as it shows.
        void look(int index)
        {
            Seen& one = seen[index];
            if (one.window && one.window->isVisible())
                one.fault = screenFitFault(one.window);
        }

        // A modal window is closed from its own event loop: closed before
        // that loop runs, it would leave its caller waiting for good.
        void closeWhenUp(int index, int levelBelow)
        {
            QTimer::singleShot(0, this, [this, index, levelBelow] {
                QPointer<QWidget> window = seen.at(index).window;
                if (!window || !window->isVisible())
                    return;
                if (QThread::currentThread()->loopLevel() <= levelBelow) {
                    closeWhenUp(index, levelBelow);
                    return;
                }
                look(index);
                if (whenUp)
                    whenUp(window);
                closeWindow(window);
            });
        }

        bool eventFilter(QObject* object, QEvent* event) override
        {
            if (event->type() != QEvent::Show || !object->isWidgetType())
                return false;
            auto* window = static_cast<QWidget*>(object);
            const Qt::WindowType type = window->windowType();
            if (!window->isWindow() || type == Qt::Popup || type == Qt::ToolTip || before.contains(window) ||
                std::any_of(seen.cbegin(), seen.cend(),
                            [window](const Seen& one) { return one.window == window; }))
                return false;
            seen.append({window, windowName(window), screenFitFault(window)});
            if (window->isModal())
                closeWhenUp(seen.size() - 1, QThread::currentThread()->loopLevel());
            return false;
        }
    };
    Watcher watcher;
    watcher.whenUp = whenUp;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            watcher.before.insert(window);
    }
    qApp->installEventFilter(&watcher);
    open();
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&watcher);
    QStringList faults;
    for (int i = 0; i < watcher.seen.size(); ++i) {
        watcher.look(i);
        Watcher::closeWindow(watcher.seen.at(i).window);
        if (!watcher.seen.at(i).fault.isEmpty())
            faults << watcher.seen.at(i).fault;
        if (titles)
            *titles << watcher.seen.at(i).title;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return faults;
}
