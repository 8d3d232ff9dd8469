#pragma once

// Plugs the pieces of the upper layers into the hooks that the lower ones
// offer (for example how a text field opens its enlarged editor). Called once
// at start-up, before the main window is built; safe to call again.
void installProgramHooks();
