/*
 * Builds the translated phrases that name statements by number, and the sentence about a commit
 * that ended in a rollback. Numbers become digits first and enter the phrases as text, so
 * translations only deal with %s. The single-range phrase is shared: the list builder falls back
 * on it, and the rollback sentence embeds it.
 */
#include "Interface/Helpers/statement_numbers.hpp"

#include <glib/gi18n-lib.h>
#include "Common/ref.hpp"

namespace corvane::ui {

namespace {

std::string number_text(guint64 n) { return std::to_string(static_cast<unsigned long long>(n)); }

// "3" or "1 to 3".
std::string span_text(guint64 from, guint64 to) {
    if (from == to) return number_text(from);
    CString text(g_strdup_printf(_("%s to %s"), number_text(from).c_str(), number_text(to).c_str()));
    return text.get();
}

}  // namespace

std::string statement_range(guint64 from, guint64 to) {
    CString text(from == to ? g_strdup_printf(_("statement %s"), number_text(from).c_str())
                            : g_strdup_printf(_("statements %s"), span_text(from, to).c_str()));
    return text.get();
}

std::string statement_ranges(const std::vector<std::pair<guint64, guint64>>& ranges, guint64 more) {
    // Without ranges the result is empty, whatever `more` is.
    if (ranges.empty()) return "";
    if (ranges.size() == 1 && more == 0) return statement_range(ranges[0].first, ranges[0].second);
    std::string list;
    for (size_t i = 0; i < ranges.size(); i++) {
        // The last range gets "and" only when no count follows: 1 to 3 and 5 with `more` 4 gives
        // "statements 1 to 3, 5 and 4 more".
        if (i > 0) list += i + 1 == ranges.size() && more == 0 ? _(" and ") : ", ";
        list += span_text(ranges[i].first, ranges[i].second);
    }
    if (more > 0) {
        CString rest(g_strdup_printf(_(" and %s more"), number_text(more).c_str()));
        list += rest.get();
    }
    CString text(g_strdup_printf(_("statements %s"), list.c_str()));
    return text.get();
}

std::string commit_rolled_back(guint64 failed, guint64 from, guint64 to) {
    // `failed` alone decides; `from` and `to` are not read when it is 0.
    if (failed == 0)
        return _("A statement of this transaction had failed, so the server rolled the transaction back instead of committing it: "
                 "nothing of it was kept.");
    CString text(g_strdup_printf(_("Statement %s failed in this transaction, so the server rolled it back instead of committing it: "
                                   "nothing of %s was kept."),
                                 number_text(failed).c_str(), statement_range(from, to).c_str()));
    return text.get();
}

}  // namespace corvane::ui
