/*
 * Carries out a synchronisation run and holds the helpers both synchronisers share around it.
 * run_sync lets the builder write the units, matches them with the script kept by set_shown, opens
 * its own connection to the target and gives the units to run_units. That runs each unit in a
 * transaction, through run_rows when every statement must change exactly one row, and goes on with
 * the next unit when one fails. The outcome goes into the progress record, whose counters and
 * finished flag are changed under its lock.
 */
#include "Brennic/Transform/isynchronize_support.hpp"

#include <algorithm>
#include <cstring>

#include "Brennic/Engines/table_rows_writer.hpp"
#include "Brennic/Helpers/statement_list.hpp"
#include "Brennic/Helpers/statement_runner.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Supports/Database/postgre_sql_session.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"
#include "Providers/Contracts/value_object.hpp"

#include <functional>

namespace corvane::brennic::transform {

using corvane::brennic::pg::CloseOnCancel;
namespace sql = corvane::brennic::sql;

// For side "TARGET" and field "DATABASE" the key is "OPTION|TARGET|DATABASE"; a NULL map reads
// like an absent value.
std::string side_option(GeeHashMap* options, const char* side, const char* field) {
    if (!options) return "";
    std::string key = std::string("OPTION|") + side + "|" + field;
    return meta::map_get(options, key.c_str());
}

Ref<CorvaneBrennicContractsDatabaseIConnection> open_side(CorvaneBrennicContractsDatabaseIConnection* given, const std::string& database,
                                                          const char* side, GError** error) {
    if (!given) {
        g_set_error(error, g_quark_from_static_string("PostgreSQL"), -1, "The %s connection has not been opened.", side);
        return {};
    }
    return open_own_connection(corvane_brennic_contracts_database_iconnection_get_server(given), database.c_str(), error);
}

namespace {

// Without a progress record `change` is not run at all, so it must hold nothing but updates of
// that record.
void locked(CorvaneBrennicContractsThreadProgress* progress, const std::function<void()>& change) {
    if (!progress) return;
    corvane_brennic_contracts_thread_progress_lock(progress);
    change();
    corvane_brennic_contracts_thread_progress_unlock(progress);
}

// The table a generated row statement changes ("UPDATE t SET", "DELETE FROM t", "INSERT INTO t"), as
// written in it, and the bit of its kind of change in pg_trigger.tgtype; "" when it is none of those.
std::string changed_table(const std::string& statement, int& event) {
    size_t at = statement.find_first_not_of(" \t\r\n");
    // Matches one keyword at `at` in any letter case, but only as a whole word, followed by white
    // space or the end. A match moves `at` to the next word, which lets DELETE and FROM be tested
    // in turn.
    auto word = [&](const char* w) {
        const size_t n = strlen(w);
        if (at == std::string::npos || g_ascii_strncasecmp(statement.c_str() + at, w, n) != 0) return false;
        if (at + n < statement.size() && !g_ascii_isspace(statement[at + n])) return false;
        at = statement.find_first_not_of(" \t\r\n", at + n);
        return true;
    };
    if (word("UPDATE")) event = 16;
    else if (word("DELETE") && word("FROM")) event = 8;
    else if (word("INSERT") && word("INTO")) event = 4;
    else return "";
    const size_t start = at;
    // Walks the name part by part over its dots. In UPDATE "a""b".t SET x = 1 the doubled quote is
    // passed over as part of the name, the quote before the dot closes it, and t is read up to the
    // blank, which gives "a""b".t with its quotes kept. An unclosed quote, or a part that starts
    // with a character outside the list, gives an empty text.
    while (at != std::string::npos && at < statement.size()) {
        if (statement[at] == '"') {
            for (at++; at < statement.size(); at++)
                if (statement[at] == '"' && (at + 1 >= statement.size() || statement[at + 1] != '"')) break;
                else if (statement[at] == '"') at++;
            if (at >= statement.size()) return "";
            at++;
        } else {
            const size_t end = statement.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_$", at);
            if (end == at) return "";
            at = end;
        }
        if (at >= statement.size() || statement[at] != '.') break;
        at++;
    }
    return at == std::string::npos ? "" : statement.substr(start, at - start);
}

// Why a statement written for one row changed `n` other than one: a trigger of the target that
// skipped the row (BEFORE ROW, returning nothing) or a rule that does something instead, when the
// table has one for that kind of change; else the target changed since the comparison. Asked on
// the run's own session, inside its transaction, before that is rolled back.
std::string why_not_one_row(CorvaneBrennicContractsDatabaseIConnection* connection, const std::string& statement, gint64 n) {
    int event = 0;
    const std::string table = changed_table(statement, event);
    std::string causes;
    // The catalogs are asked only for a count of 0; with 2 or more rows nothing was skipped, and
    // the message says that the target changed.
    if (!table.empty() && n == 0) {
        // The name goes in as a literal cast to regclass, so the server resolves its quotes and
        // schema as written. string_agg over no rows gives NULL, which concat_ws leaves out: one
        // trigger t1 and no rule give "trigger t1", neither gives an empty text.
        const std::string relation = sql::quote_literal(table) + "::pg_catalog.regclass";
        const std::string ask =
            "SELECT pg_catalog.concat_ws(', ', (SELECT pg_catalog.string_agg(pg_catalog.format('trigger %I', tgname), ', ' ORDER BY tgname) "
            "FROM pg_catalog.pg_trigger WHERE tgrelid = " + relation + " AND NOT tgisinternal AND tgenabled <> 'D' AND (tgtype & 3) = 3 "
            "AND (tgtype & " + std::to_string(event) + ") <> 0), (SELECT pg_catalog.string_agg(pg_catalog.format('rule %I', rulename), ', ' "
            "ORDER BY rulename) FROM pg_catalog.pg_rewrite WHERE ev_class = " + relation + " AND is_instead AND ev_enabled <> 'D' AND ev_type = '" +
            (event == 16 ? "2" : event == 4 ? "3" : "4") + "'))";
        // A failure of this query is dropped: `causes` stays empty and the general message is
        // used. The caller rolls the transaction back next in any case.
        GError* ignored = nullptr;
        auto value = corvane::adopt(corvane_brennic_contracts_database_iconnection_execute_as_scalar(connection, ask.c_str(), nullptr, &ignored));
        if (ignored) g_error_free(ignored);
        corvane::CString text(value && !corvane_providers_contracts_value_object_get_is_null(value.get())
                                  ? corvane_providers_contracts_value_object_to_string(value.get())
                                  : nullptr);
        causes = text ? text.get() : "";
    }
    corvane::CString said(!causes.empty()
                              ? g_strdup_printf("the target table's %s skipped the row: %s changed no row, so the table's changes were rolled back.",
                                                causes.c_str(), statement.c_str())
                              : g_strdup_printf("the target changed since the comparison: %s changed %" G_GINT64_FORMAT
                                                " rows, not the one it was written for.",
                                                statement.c_str(), n));
    return said.get();
}

// Runs `unit` in one transaction where each statement must change exactly one row; false with
// `error` (everything rolled back) otherwise.
bool run_rows(CorvaneBrennicContractsDatabaseIConnection* connection, const std::vector<std::string>& unit, GError** error) {
    if (!corvane_brennic_contracts_database_iconnection_transaction(connection, error)) {
        if (error && !*error) g_set_error_literal(error, g_quark_from_static_string("PostgreSQL"), -1, "The transaction could not begin.");
        return false;
    }
    for (const auto& statement : unit) {
        const gint64 n = corvane_brennic_contracts_database_iconnection_execute_no_query(connection, statement.c_str(), nullptr, error);
        if (n == 1) continue;
        // A negative count is taken as a statement that failed with its own error, so only 0 or
        // more than 1 gets a message here. With three updates of which the second changes 0 rows,
        // the first is undone and the third is not sent.
        if (n >= 0) g_set_error_literal(error, g_quark_from_static_string("PostgreSQL"), -2, why_not_one_row(connection, statement, n).c_str());
        corvane_brennic_helpers_statement_runner_roll_back(connection);
        return false;
    }
    return corvane_brennic_contracts_database_iconnection_commit(connection, error);
}

// Whether `statement` is only a note to the reader: each of its lines blank or an SQL line comment
// (the script page's note of what the run leaves out). Such notes send nothing and are not compared.
bool only_comment(const std::string& statement) {
    size_t at = 0;
    while (at < statement.size()) {
        size_t end = statement.find('\n', at);
        if (end == std::string::npos) end = statement.size();
        // The line break is not among the skipped characters, so on a blank line `first` lands on
        // `end` and the line passes. An empty text counts as a note as well; a block comment does
        // not.
        const size_t first = statement.find_first_not_of(" \t\r", at);
        if (first < end && statement.compare(first, 2, "--") != 0) return false;
        at = end + 1;
    }
    return true;
}

// Applied to both sides of the match in run_sync, the shown script and the fresh one, so a note
// present in only one of them makes no difference.
std::vector<std::string> without_notes(std::vector<std::string> statements) {
    statements.erase(std::remove_if(statements.begin(), statements.end(), only_comment), statements.end());
    return statements;
}

}  // namespace

// Units {a, b}, {} and {c} become BEGIN; a b COMMIT; BEGIN; c COMMIT; with `in_transactions`, and
// a b c without. run_sync only compares this listing with the shown script; what it executes are
// the units themselves.
std::vector<std::string> listed(const Units& units, bool in_transactions) {
    std::vector<std::string> out;
    for (const auto& unit : units) {
        if (unit.empty()) continue;
        if (in_transactions) out.emplace_back("BEGIN;");
        out.insert(out.end(), unit.begin(), unit.end());
        if (in_transactions) out.emplace_back("COMMIT;");
    }
    return out;
}

GeeArrayList* string_list(const std::vector<std::string>& statements) {
    auto* list = gee_array_list_new(G_TYPE_STRING, reinterpret_cast<GBoxedCopyFunc>(g_strdup), g_free, nullptr, nullptr, nullptr);
    for (const auto& s : statements) gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(list), s.c_str());
    return list;
}

void set_shown(SyncState& state, GeeArrayList* statements) {
    // NULL and an empty list differ: NULL lifts the check, while an empty list, or one of notes
    // alone, is kept as an empty script that matches only a run with no statements.
    if (!statements) {
        state.shown.reset();
        return;
    }
    std::vector<std::string> copy;
    for (gint i = 0, n = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(statements)); i < n; i++) {
        gchar* text = static_cast<gchar*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(statements), i));
        copy.emplace_back(text ? text : "");
        g_free(text);
    }
    state.shown = without_notes(std::move(copy));
}

bool run_units(CorvaneBrennicContractsDatabaseIConnection* connection, const std::vector<std::vector<std::string>>& units,
               const std::vector<std::string>& titles, CorvaneBrennicContractsThreadProgress* progress, GCancellable* cancellable,
               bool one_row_each) {
    const gint64 start = g_get_monotonic_time();
    guint64 total = 0;
    // Counts statements, not units. With units of 3, 2 and 4 statements of which the second fails,
    // the total is 9, the processed count grows by 7 and the error count by 2.
    for (const auto& unit : units) total += unit.size();
    locked(progress, [&] { progress->total_count = total; });
    bool all = true;
    bool stopped = false;
    for (size_t i = 0; i < units.size(); i++) {
        const auto& unit = units[i];
        if (unit.empty()) continue;
        // Tested between units only. A unit already running is stopped by the closing of its
        // connection (CloseOnCancel in run_sync) and fails; the next round then ends the loop
        // here.
        if (g_cancellable_is_cancelled(cancellable)) {
            stopped = true;
            break;
        }
        std::vector<const gchar*> list;
        for (const auto& s : unit) list.push_back(s.c_str());
        list.push_back(nullptr);
        GError* error = nullptr;
        gint failed = -1;
        const bool ok = one_row_each ? run_rows(connection, unit, &error)
                                     : corvane_brennic_helpers_statement_list_run(connection, list.data(), TRUE, &failed, &error);
        const std::string title = i < titles.size() ? titles[i] : "";
        std::string message = ok ? title + ": " + std::to_string(unit.size()) + " statements committed."
                                 : title + ": rolled back: " + (error ? error->message : "");
        if (error) g_error_free(error);
        all = all && ok;
        locked(progress, [&] {
            if (ok) progress->processed_count += unit.size();
            else progress->error_count += unit.size();
            progress->elapsed = g_get_monotonic_time() - start;
        });
        if (progress) corvane_brennic_contracts_thread_progress_offer(progress, message.c_str());
    }
    if (stopped && progress) corvane_brennic_contracts_thread_progress_offer(progress, "Synchronization stopped: it was cancelled.");
    if (progress) corvane_brennic_contracts_thread_progress_offer(progress, all ? "Synchronization finished." : "Synchronization finished with errors.");
    // The finished flag is set last, after the closing message was offered, so a reader who sees
    // it has no further message to wait for.
    locked(progress, [&] {
        progress->elapsed = g_get_monotonic_time() - start;
        progress->finished = TRUE;
    });
    return all;
}

SyncState::~SyncState() {
    if (progress) corvane_brennic_contracts_thread_progress_unref(progress);
}

void SyncState::set_progress(CorvaneBrennicContractsThreadProgress* given) {
    // The new record is referenced before the old one is let go, so giving the same record again
    // cannot drop its last reference in between. NULL just clears it.
    if (given) corvane_brennic_contracts_thread_progress_ref(given);
    if (progress) corvane_brennic_contracts_thread_progress_unref(progress);
    progress = given;
}

void run_sync(SyncState& state, const UnitBuilder& build, GCancellable* cancellable) {
    Units units;
    std::vector<std::string> titles;
    GError* error = nullptr;
    // A cancel during the comparison ends the run even when the builder succeeded; the second test
    // fills `error` for that case.
    if (!build(units, titles, &error) || g_cancellable_set_error_if_cancelled(cancellable, &error)) {
        fail_run(state.progress, error ? error->message : "");
        if (error) g_error_free(error);
        return;
    }
    // What runs is what the user was shown: the databases as they are now must still give that very
    // script, or nothing is sent.
    if (state.shown && without_notes(listed(units, state.listed_in_transactions)) != *state.shown) {
        // Texts and their order must both be the same: a script shown as A; B; is refused when the
        // databases now give B; A;. The target connection is not open yet at this point.
        fail_run(state.progress,
                 "The databases changed since the comparison: they no longer give the script that was shown, so nothing was sent. "
                 "Go back and compare them again.");
        return;
    }
    auto connection = open_side(state.target.get(), side_option(state.options.get(), "TARGET", "DATABASE"), "target", &error);
    if (!connection) {
        fail_run(state.progress, error ? error->message : "");
        if (error) g_error_free(error);
        return;
    }
    {
        CloseOnCancel stop(cancellable, connection.get());
        // The return value is not needed, as run_units has already put the outcome into the
        // progress.
        run_units(connection.get(), units, titles, state.progress, cancellable, state.one_row_each);
    }
    corvane_brennic_contracts_database_iconnection_close(connection.get());
}

// Counts one error for the run as a whole, since no statement was sent. The message is offered
// before the finished flag is set, the same order as in run_units.
void fail_run(CorvaneBrennicContractsThreadProgress* progress, const char* message) {
    if (!progress) return;
    corvane_brennic_contracts_thread_progress_offer(progress, message);
    locked(progress, [&] {
        progress->error_count += 1;
        progress->finished = TRUE;
    });
}

}  // namespace corvane::brennic::transform
