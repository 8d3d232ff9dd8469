#pragma once

#include "platform/MailProgram.h"

class QWidget;

// Hands a message to the desktop's mail program and shows what the user must
// know about the hand-over itself: an address that cannot be passed on, or a
// missing xdg-email. A Failed result is left to the caller, whose text names
// what could not be sent.
MailProgram::Result sendWithMailProgram(QWidget* parent, const MailProgram::Message& message);
