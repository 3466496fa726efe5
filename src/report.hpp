#pragma once

#include "stamp.hpp"

namespace verstamp {

// Each writes its fixed text and returns the exit status that goes with it.
int report_usage();
int report(Outcome outcome, const PathChar* path);

} // namespace verstamp
