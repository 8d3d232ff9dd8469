/*
 * Registers the resources and icons bundles with Qt once per process, guarded by a function-local
 * static.
 */
#include "resources/RvzResources.h"

#include <QtGlobal>

static void registerBundle()
{
    Q_INIT_RESOURCE(resources);
    Q_INIT_RESOURCE(icons);
}

namespace RvzResources {
void init()
{
    static const bool registered = (registerBundle(), true);
    Q_UNUSED(registered);
}
} // namespace RvzResources
