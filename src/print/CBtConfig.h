#pragma once

#include "common/CBtSettings.h"

#include <QFont>
#include <QObject>
#include <QString>

// The print settings every printout and the print settings dialogs share: five
// fonts, four page margins (whole millimetres from the paper edge), the folder
// of the last PDF and the folder logos are chosen from. One object per
// process, loaded when it is made, saved when a printout is destroyed, when a
// print settings dialog is accepted and when the program ends.
class CBtConfig : public QObject
{
    Q_OBJECT

public:
    // The size of a new sketch when the user has set none.
    static constexpr int DefaultSketchWidth = 800;
    static constexpr int DefaultSketchHeight = 600;

    // Created on the first call, owned by the application object.
    static CBtConfig* instance();

    ~CBtConfig() override;

    void setDefaults();
    void load();
    void save();

    // The small footer follows the body font's family and style but keeps its size.
    void setBodyFont(const QFont& font);

    QFont defaultHeaderFont();
    QFont defaultHeadingsFont();
    QFont defaultBodyFont();
    QFont defaultFooterFont();

    CBtSettings settings;
    QFont headerFont;
    QFont headingsFont;
    QFont bodyFont;
    QFont footerFont;
    QFont smallFooterFont;
    QFont scratchFont;
    int leftMargin = 15;
    int rightMargin = 15;
    int topMargin = 10;
    int bottomMargin = 10;
    QString pdfDirectory;
    QString logoDirectory;

private:
    CBtConfig();
    QFont scratchFrom(const char* text);

    static CBtConfig* s_instance;
};
