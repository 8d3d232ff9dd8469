/*
 * Prepares the application's fonts and desktop entry name, and finds the close button Qt puts on a
 * dock's own title bar.
 */
#include "platform/WindowPlatform.h"

#include "platform/SymbolFonts.h"

#include <QAbstractButton>
#include <QDockWidget>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

namespace WindowPlatform {

QString dialogFontSubstitute()
{
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

void prepareApplication()
{
    const QString family = QLatin1String(DialogFontFamily);
    const QString substitute = dialogFontSubstitute();
    // The substitution is added only when the desktop reports a family that differs from the
    // dialog family and is not already listed, so repeated calls add no duplicates.
    if (!substitute.isEmpty() && substitute != family &&
        !QFont::substitutes(family).contains(substitute, Qt::CaseInsensitive))
        QFont::insertSubstitution(family, substitute);
    SymbolFonts::install();
    // A desktop file name set elsewhere before this call is kept.
    if (QGuiApplication::desktopFileName().isEmpty())
        QGuiApplication::setDesktopFileName(QLatin1String(DesktopFileName));
}

QAbstractButton* dockCloseButton(QDockWidget* dock)
{
    if (!dock)
        return nullptr;
    // Qt names the close button of the title bar it draws itself.
    return dock->findChild<QAbstractButton*>(QStringLiteral("qt_dockwidget_closebutton"),
                                             Qt::FindDirectChildrenOnly);
}

} // namespace WindowPlatform
