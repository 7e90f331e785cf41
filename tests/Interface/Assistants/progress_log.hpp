// What the progress page of an export or import shows in its log.
#pragma once

#include <glib.h>
#include <sstream>
#include <string>
#include <vector>

namespace corvane::test {

// The lines of `log` that do not start with the time of day as the other logs print it
// ("13:19:17.557", then three blanks).
inline std::vector<std::string> lines_without_clock(const std::string& log) {
    std::vector<std::string> out;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && !g_regex_match_simple("^[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}   ", line.c_str(), GRegexCompileFlags(0),
                                                   GRegexMatchFlags(0)))
            out.push_back(line);
    return out;
}

}  // namespace corvane::test
