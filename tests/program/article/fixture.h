// Content files for the article tests: the article's entry laid where
// TextOff puts it, in an anonymous temporary file.
#pragma once

#include <cstdio>
#include <string>

namespace fixture {

// Title, author and body joined by 0xFA, closed by 0xFA.
std::string Entry(const std::string& title, const std::string& author, const std::string& body);

// Lines "line 1" to "line n", each ended by CR LF.
std::string Lines(int n);

// A content file whose article entry is `entry`. Every byte before it, the
// one at the stored offset included, is an 'X', so a read that starts in the
// wrong place shows in the title.
std::FILE* WithArticle(const std::string& entry);

// A content file of exactly these bytes.
std::FILE* Raw(const std::string& bytes);

} // namespace fixture
