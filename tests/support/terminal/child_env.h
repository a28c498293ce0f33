// What a program started in a pseudo-terminal is given, made before the
// fork: a clean environment or ours with changes, and the null-ended arrays
// that execve takes.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include <unistd.h> // environ

// Each of `set` in order, replacing a variable of the same name.
inline void SetVariables(std::vector<std::string>& env,
                         const std::vector<std::pair<std::string, std::string>>& set) {
    for (const auto& variable : set) {
        const std::string prefix = variable.first + "=";
        std::erase_if(env, [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
        env.push_back(prefix + variable.second);
    }
}

// The named variables of ours that are set, then each of `set` in order,
// replacing a variable of the same name.
inline std::vector<std::string>
ChildEnvironment(std::initializer_list<const char*> keep,
                 const std::vector<std::pair<std::string, std::string>>& set) {
    std::vector<std::string> env;
    for (const char* name : keep)
        if (const char* v = std::getenv(name)) env.push_back(std::string(name) + "=" + v);
    SetVariables(env, set);
    return env;
}

// All of our environment but the variables named in `drop`, then each of
// `set` in order.
inline std::vector<std::string>
InheritedEnvironment(std::initializer_list<std::string_view> drop,
                     const std::vector<std::pair<std::string, std::string>>& set) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string_view entry = *e;
        std::string_view name = entry.substr(0, entry.find('='));
        if (std::find(drop.begin(), drop.end(), name) == drop.end()) env.emplace_back(entry);
    }
    SetVariables(env, set);
    return env;
}

// Pointers into `strings`, ended by a null pointer; valid while `strings`
// stands unchanged.
inline std::vector<char*> NullEnded(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (std::string& s : strings)
        p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}
