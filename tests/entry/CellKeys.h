#pragma once

#include "MessageBoxRecorder.h"

#include "entry/MXVTableView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QModelIndex>
#include <QSettings>
#include <QStringList>
#include <QTest>

#include <functional>

// Keys and clicks as a person gives them to a cell table, each where the
// focus is when it comes.
namespace CellKeys {

// Forgets what earlier tests taught the suggestion lists, which would
// otherwise pop up over the cells and take the keys.
inline void forgetLearnedSuggestions()
{
    QSettings settings;
    for (const QString& group : settings.childGroups())
        if (group.startsWith(QLatin1String("completer_")))
            settings.remove(group);
}

// Types text key by key into the focused widget.
inline void typeWhereFocused(const QString& keys)
{
    for (const QChar key : keys)
        QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
}

// While each box shows, the focus goes to view and back, as a real box's
// window takes it and gives it back when it closes.
inline void focusLeavesForEachBox(MessageBoxRecorder& boxes, QWidget* view)
{
    boxes.setObserver([view](const MXVMessageBox::Request&) {
        QWidget* had = QApplication::focusWidget();
        view->setFocus(Qt::ActiveWindowFocusReason);
        if (had)
            had->setFocus(Qt::ActiveWindowFocusReason);
    });
}

// Plays steps into view: "<Tab>", "<Backtab>", "<Enter>" (Return),
// "<KeypadEnter>" (the number block's Enter), "<Click:FIELD>" (a click on
// that cell of the current row, which opens its editor), and any other step
// typed as text. A step that special takes first (returning true) is its own.
// Callers check QTest::currentTestFailed() afterwards.
inline void play(MXVTableView* view, const QStringList& steps,
                 const std::function<QModelIndex(const QString&)>& cell,
                 const std::function<bool(const QString&)>& special = {})
{
    for (const QString& step : steps) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        if (special && special(step)) {
        } else if (step == QLatin1String("<Tab>")) {
            QTest::keyClick(focus, Qt::Key_Tab);
        } else if (step == QLatin1String("<Backtab>")) {
            QTest::keyClick(focus, Qt::Key_Backtab, Qt::ShiftModifier);
        } else if (step == QLatin1String("<Enter>")) {
            QTest::keyClick(focus, Qt::Key_Return);
        } else if (step == QLatin1String("<KeypadEnter>")) {
            QTest::keyClick(focus, Qt::Key_Enter, Qt::KeypadModifier);
        } else if (step.startsWith(QLatin1String("<Click:"))) {
            const QString field = step.mid(7, step.size() - 8);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                              view->visualRect(cell(field)).center());
            // A click in the selected row opens the clicked cell once no double click follows.
            QTRY_VERIFY(view->isEditingCell());
        } else {
            typeWhereFocused(step);
        }
        QCoreApplication::processEvents();
    }
}

} // namespace CellKeys
