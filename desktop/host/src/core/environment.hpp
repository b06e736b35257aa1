#pragma once

namespace qn {
// Sets WEBKIT_DISABLE_DMABUF_RENDERER=1 unless the variable exists (any value, even empty).
// Must run before the web view library initialises.
void prepare_environment();
}  // namespace qn
