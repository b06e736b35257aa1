#pragma once

namespace qn {
// Assembles and runs the application; returns the process exit status.
int run();
}  // namespace qn
