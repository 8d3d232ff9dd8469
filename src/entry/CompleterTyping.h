#pragma once

#include <functional>

class QCompleter;
class QKeyEvent;
class QTextEdit;

// The typing rules that the completing text fields share: which keys belong to
// an open suggestion popup, and how the popup follows the typed text.
namespace CompleterTyping {

// Ctrl+E opens the suggestions without typing.
bool isShortcut(const QKeyEvent* event);
// While the popup is open, Tab, Backtab, Return and Enter are left to it.
bool popupTakesKey(const QCompleter* completer, const QKeyEvent* event);
// After the field has handled the key: offers the suggestions for the field's
// whole text at the text cursor, or hides the popup when nothing is to offer.
void followTyping(QTextEdit* edit, QCompleter* completer, const QKeyEvent* event);
// A key in a completing text field: without a completer (null when it is off) only the
// field's own handling (base) runs; else the keys the popup owns stay with it,
// the field handles the rest (Ctrl+E excepted) and the popup follows.
void handleKey(QTextEdit* edit, QCompleter* completer, QKeyEvent* event,
               const std::function<void(QKeyEvent*)>& base);
// Opens the popup at the text cursor, as wide as its entries.
void openPopupAtCursor(QTextEdit* edit, QCompleter* completer);
// A click outside the open popup closes it and reaches what was clicked, as
// if no popup had been open: the clicked field takes the focus, so that the
// next keys go where the user clicked.
void passClicksOutsidePopup(QCompleter* completer);

} // namespace CompleterTyping
