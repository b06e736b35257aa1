#include "core/environment.hpp"

#include <cstdlib>

namespace qn {
void prepare_environment() { ::setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", /*overwrite=*/0); }
}  // namespace qn
