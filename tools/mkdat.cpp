// mrv_mkdat: puts the magazine's content file together.
//
//   mrv_mkdat OUT.DAT ARTICLE.txt SITES.ans MEMBERS.ans LOGO1.ans ... LOGO7.ans
//
// The sources come in entry order: the article, the site listing, the member
// listing, then logos 1 to 7. The SAUCE record and everything from the 0x1A
// before it are dropped from the ANSI files, since the reader plays every byte
// of an entry. Any entry that holds a terminator byte or outgrows its slot
// fails the build, and no file is written.
#include "tools/ansi_play.h"
#include "tools/datfile.h"

#include <cstdio>
#include <stdexcept>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2 + content::kDataEntries) {
        std::fprintf(stderr, "usage: mrv_mkdat OUT.DAT ARTICLE.txt SITES.ans MEMBERS.ans "
                             "LOGO1.ans ... LOGO7.ans\n");
        return 2;
    }
    try {
        std::vector<content::Entry> entries;
        for (int n = 1; n <= content::kDataEntries; ++n) {
            std::string path = argv[1 + n];
            content::Entry e;
            e.number = n;
            e.name = path;
            std::vector<uint8_t> source = content::ReadFile(path);
            if (n == content::kArticleEntry) {
                content::Article a;
                std::string problem = content::ParseArticle(source, a);
                if (!problem.empty())
                    throw std::runtime_error("entry 1 (article, " + path + "): " + problem);
                e.fields = {std::vector<uint8_t>(a.title.begin(), a.title.end()),
                            std::vector<uint8_t>(a.author.begin(), a.author.end()), a.body};
            } else {
                e.fields = {content::StripSauce(source)};
            }
            entries.push_back(std::move(e));
        }
        content::Layout layout = content::BuildDataFile(entries);
        if (!layout.error.empty()) throw std::runtime_error(layout.error);
        content::WriteFile(argv[1], layout.file);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mrv_mkdat: error: %s\n", e.what());
        return 1;
    }
}
