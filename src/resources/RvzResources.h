#pragma once

// The resource bundle (schema scripts, icons) lives in a static library, so its
// registration has to be pulled in explicitly. Safe to call any number of times.
namespace RvzResources {
void init();
}
