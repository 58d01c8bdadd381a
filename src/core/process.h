// Process set-up shared by the tools' drivers, done before anything is opened.
#pragma once

namespace quenlix {

// A closed standard stream (`>&-`) is taken by /dev/null opened read-only, so
// that no file the run opens gets its number (the report would land in a
// structure file) and writing to it still fails as it would on the closed
// stream. SIGXFSZ is ignored, so that a file-size limit (ulimit -f) makes a
// write fail and the writer reports it, instead of ending the process. Large
// allocations are returned to the system when freed, and under an
// address-space limit the threads share one heap (see process.cpp).
void prepare_process();

} // namespace quenlix
