#pragma once

#include <QApplication>
#include <QFont>

// The program's own 10-point application font, as it sets it at start, for
// as long as the object lives; the font before comes back with its end.
class ProgramFont
{
public:
    ProgramFont() : m_before(QApplication::font())
    {
        QFont font = m_before;
        font.setPointSize(10);
        QApplication::setFont(font);
    }
    ~ProgramFont() { QApplication::setFont(m_before); }
    ProgramFont(const ProgramFont&) = delete;
    ProgramFont& operator=(const ProgramFont&) = delete;

private:
    QFont m_before;
};
