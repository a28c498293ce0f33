// Tables of cases: every case of a table checked under its own name, so that
// a failure says which case it was and the other cases still run; and the
// names of parameterised cases in the test list.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

// The name a case goes by: its `name`, else its `what`.
template <class Case> std::string CaseName(const Case& c) {
    if constexpr (std::is_pointer_v<Case>)
        return CaseName(*c);
    else if constexpr (requires { c.name; })
        return std::string(c.name);
    else
        return std::string(c.what);
}

// Runs check(c) on every case, each under its name; a fatal failure ends
// that case only. The trace names the line of the call (the builtins, since
// clang 14, which the fuzz build uses, has no std::source_location).
template <class Cases, class Check>
void ForEachCase(const Cases& cases, Check&& check, const char* file = __builtin_FILE(),
                 int line = __builtin_LINE()) {
    for (const auto& c : cases) {
        ::testing::ScopedTrace trace(file, line, CaseName(c));
        check(c);
    }
}

// Test names from the names of the cases, for INSTANTIATE_TEST_SUITE_P.
template <class T> std::string NameOf(const ::testing::TestParamInfo<T>& info) {
    return CaseName(info.param);
}
