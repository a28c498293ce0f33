// mrv_mkdat: puts the magazine's content file together, and takes one apart.
//
//   mrv_mkdat OUT.DAT ARTICLE.txt SITES.ans MEMBERS.ans LOGO1.ans ... LOGO7.ans
//   mrv_mkdat unpack MRV1.DAT FOLDER
//   mrv_mkdat pack FOLDER OUT.DAT
//
// The sources come in entry order: the article, the site listing, the member
// listing, then logos 1 to 7. The SAUCE record and everything from the 0x1A
// before it are dropped from the ANSI files, since the reader plays every byte
// of an entry. Any entry that holds a terminator byte or outgrows its slot
// fails the build, and no file is written.
//
// unpack writes the new FOLDER with article.txt (UTF-8: the title, the
// author, then the body), sites.ans, members.ans and logo1.ans ... logo7.ans
// (code page 437, each with a SAUCE record) and offsets.txt (each entry's
// stored offset and file); pack puts those together again, byte for byte
// the file they came from (docs/DATFILE.md). A file that would not come
// back the same is refused, naming the offset that is wrong, and the folder
// is only made when every part is written.
#include "program/menu/tables.h"
#include "tools/ansi_play.h"
#include "tools/datfile.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

using namespace program;

namespace {

namespace fs = std::filesystem;

// "by Handle [Group]" of a Logos menu entry, as a SAUCE credit.
content::Credit CreditOf(const std::string& label) {
    content::Credit c;
    std::string s = label.rfind("by ", 0) == 0 ? label.substr(3) : label;
    size_t open = s.find(" [");
    if (open != std::string::npos && s.back() == ']') {
        c.group = s.substr(open + 2, s.size() - open - 3);
        s.erase(open);
    }
    c.author = s;
    return c;
}

// The file's modification day, CCYYMMDD, for the SAUCE records.
std::string DayOf(const std::string& path) {
    struct stat st {};
    time_t t = stat(path.c_str(), &st) == 0 ? st.st_mtime : time(nullptr);
    struct tm day {};
    gmtime_r(&t, &day);
    char s[16];
    std::strftime(s, sizeof s, "%Y%m%d", &day);
    return s;
}

int Unpack(const std::string& datPath, const std::string& folder) {
    if (fs::exists(folder))
        throw std::runtime_error(folder + ": exists already; name a new folder");
    std::vector<content::Credit> credits(content::kDataEntries - 1);
    for (int logo = 0; logo < NumSelect[1]; ++logo)
        credits[size_t(2 + logo)] = CreditOf(SELStrings[1][logo]);
    content::Parts parts = content::TakeApart(content::ReadFile(datPath), credits, DayOf(datPath));
    if (!parts.error.empty()) throw std::runtime_error(datPath + ": " + parts.error);
    // Written into a folder of its own beside the new one, which takes its
    // name when all is written.
    // "new/" names the folder "new" as well.
    fs::path target = fs::absolute(folder).lexically_normal();
    if (!target.has_filename()) target = target.parent_path();
    std::string leaf = ".";
    leaf += target.filename().string();
    leaf += "-XXXXXX";
    std::string temp = target.parent_path() / leaf;
    if (!mkdtemp(temp.data())) throw std::runtime_error(temp + ": cannot make the folder");
    try {
        fs::permissions(temp, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        for (const content::Part& p : parts.files)
            content::WriteFile(temp + "/" + p.name, p.bytes);
        fs::rename(temp, target);
    } catch (...) {
        std::error_code ec;
        fs::remove_all(temp, ec);
        throw;
    }
    return 0;
}

int Pack(const std::string& folder, const std::string& datPath) {
    content::Layout layout = content::PackParts(
        [&](const std::string& name) { return content::ReadFile(folder + "/" + name); });
    if (!layout.error.empty()) throw std::runtime_error(folder + ": " + layout.error);
    content::WriteFile(datPath, layout.file);
    return 0;
}

int Build(char** argv) {
    std::vector<content::Entry> entries;
    for (int n = 1; n <= content::kDataEntries; ++n) {
        content::Entry e;
        std::string problem = content::EntryFromSource(n, argv[n], content::ReadFile(argv[n]), e);
        if (!problem.empty()) throw std::runtime_error(problem);
        entries.push_back(std::move(e));
    }
    content::Layout layout = content::BuildDataFile(entries);
    if (!layout.error.empty()) throw std::runtime_error(layout.error);
    content::WriteFile(argv[0], layout.file);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string command = argc > 1 ? argv[1] : "";
    try {
        if (command == "unpack" && argc == 4) return Unpack(argv[2], argv[3]);
        if (command == "pack" && argc == 4) return Pack(argv[2], argv[3]);
        if (argc == 2 + content::kDataEntries) return Build(argv + 1);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mrv_mkdat: error: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: mrv_mkdat OUT.DAT ARTICLE.txt SITES.ans MEMBERS.ans "
                         "LOGO1.ans ... LOGO7.ans\n"
                         "       mrv_mkdat unpack MRV1.DAT NEW_FOLDER\n"
                         "       mrv_mkdat pack FOLDER OUT.DAT\n");
    return 2;
}
