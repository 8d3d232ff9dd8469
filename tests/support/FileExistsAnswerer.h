#pragma once

#include "common/MXVFileExistsDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

// Answers every file-exists question as it comes up while it lives: ticks
// "Für alle" when asked to, then presses the button ("pushButtonReplaceFile"
// or "pushButtonKeepFile"); records the questions' texts in their order.
class FileExistsAnswerer
{
public:
    FileExistsAnswerer(const QString& button, bool forAll)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, button, forAll] {
            auto* dialog = qobject_cast<MXVFileExistsDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || dialog->property("answered").toBool())
                return;
            dialog->setProperty("answered", true);
            ++questions;
            texts << dialog->findChild<QLabel*>(QStringLiteral("labelMessage"))->text();
            dialog->findChild<QCheckBox*>(QStringLiteral("checkBoxForAll"))->setChecked(forAll);
            dialog->findChild<QPushButton*>(button)->click();
        });
        m_timer.start(5);
    }

    int questions = 0;
    QStringList texts;

private:
    QTimer m_timer;
};
