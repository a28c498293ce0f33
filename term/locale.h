// Whether the locale's character set (LC_CTYPE from the environment) is
// UTF-8, for the reader and the picture viewer alike. The program's own
// locale is left as it was.
#pragma once

#include <clocale>
#include <langinfo.h>
#include <string>

inline bool LocaleIsUtf8() {
    const char* now = std::setlocale(LC_CTYPE, nullptr);
    std::string saved = now ? now : "C";
    bool utf8 = false;
    if (std::setlocale(LC_CTYPE, "")) {
        std::string set = nl_langinfo(CODESET);
        for (char& c : set)
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        utf8 = set == "UTF-8" || set == "UTF8";
    }
    std::setlocale(LC_CTYPE, saved.c_str());
    return utf8;
}
