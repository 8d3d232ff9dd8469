/*
 * Keeps the single installed photo panel callback and calls it when asked.
 */
#include "entry/DeficiencyPhotoPanel.h"

#include <utility>

namespace DeficiencyPhotoPanel {

namespace {
Runner& runner()
{
    static Runner installed;
    return installed;
}
} // namespace

void setRunner(Runner runner_)
{
    runner() = std::move(runner_);
}

void run(QWidget* parent, MXVDocument* document, int entryId, const QString& title)
{
    // Does nothing without a runner, a document, or an entry id above zero.
    if (runner() && document && entryId > 0)
        runner()(parent, document, entryId, title);
}

} // namespace DeficiencyPhotoPanel
