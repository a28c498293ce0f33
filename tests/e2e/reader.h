// The reader as built, started in its magazine folder (or in `cwd`). For the
// end-to-end test programs, which get the program's path and folder from
// mrv_add_e2e_tests.
#pragma once

#include "tests/e2e/harness.h"

#include <string>

namespace e2e {

inline Options Reader(const std::string& cwd = MRV_E2E_MAGAZINE_DIR) {
    Options o;
    o.argv = {MRV_E2E_PROGRAM};
    o.cwd = cwd;
    return o;
}

} // namespace e2e
