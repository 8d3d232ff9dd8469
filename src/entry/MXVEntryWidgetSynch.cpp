// The report editor's synchronisation button.
#include "entry/MXVEntryWidget.h"

#include "common/MXVMessageBox.h"
#include "document/MXVGlobals.h"

#include <utility>

namespace {

// One runner is shared by all report editors through this function-local static, and it stays
// unset until setSynchronisationRunner assigns it.
MXVEntryWidget::SynchronisationRunner& synchronisationRunner()
{
    static MXVEntryWidget::SynchronisationRunner runner;
    return runner;
}

} // namespace

void MXVEntryWidget::setSynchronisationRunner(SynchronisationRunner runner)
{
    synchronisationRunner() = std::move(runner);
}

void MXVEntryWidget::on_pbSynch_clicked()
{
    // Only unsaved user changes raise the question, and any answer but Yes stops the button.
    // Without changes the runner starts directly, and with no runner set the click does nothing
    // further.
    if (g_changedByUser &&
        MXVMessageBox::question(this, tr("Automatische Synchronisation"),
                                tr("Die Datei wird vor dem Synchronisieren gespeichert!\nSynchronisieren "
                                   "fortsetzen?"),
                                QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    if (synchronisationRunner())
        synchronisationRunner()();
}
