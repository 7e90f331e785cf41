// What the progress page of an export or import shows in its log.
#pragma once

#include <glib.h>
#include <sstream>
#include <string>
#include <vector>

namespace corvane::test {

// The lines of `log` whose time of day is not printed as the other logs print it ("13:19:17.557",
// then three blanks), and the first line too when it has no time at all. (A message of several
// lines goes on in lines of its own, without a time.)
inline std::vector<std::string> lines_without_clock(const std::string& log) {
    auto match = [](const char* pattern, const std::string& line) {
        return bool(g_regex_match_simple(pattern, line.c_str(), GRegexCompileFlags(0), GRegexMatchFlags(0)));
    };
    std::vector<std::string> out;
    std::istringstream in(log);
    bool first = true;
    for (std::string line; std::getline(in, line); first = false) {
        bool clocked = match("^[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}   ", line);
        if (!clocked && (first || match("^[0-9]{2}:[0-9]{2}:[0-9]{2}", line))) out.push_back(line);
    }
    if (first) out.push_back("(no line)");
    return out;
}

}  // namespace corvane::test
