// How the program names statements of a text or a script by their numbers (counted from 1) when it
// says what the server kept of them (internal to libquillet).
#pragma once

#include <glib.h>
#include <string>
#include <utility>
#include <vector>

namespace corvane::ui {

// "statement 3", or "statements 1 to 3".
std::string statement_range(guint64 from, guint64 to);
// Ranges of statement numbers in order: "statements 1 to 3, 5 and 7 to 9", one range as
// statement_range gives it; `more` counts statements after those ranges ("… and 40 more").
std::string statement_ranges(const std::vector<std::pair<guint64, guint64>>& ranges, guint64 more = 0);
// What is said of a COMMIT that the server answered with a rollback (the transaction had failed):
// that it rolled the transaction back and kept nothing of it. With the numbers of the statement that
// failed and of the transaction's statements, `from` to `to`, when they are known; 0 for all three
// when they are not (the statements ran in earlier runs of a page).
std::string commit_rolled_back(guint64 failed = 0, guint64 from = 0, guint64 to = 0);

}  // namespace corvane::ui
