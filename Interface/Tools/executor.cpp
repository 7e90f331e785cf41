#include "Interface/Tools/executor.hpp"
#include "Interface/Tools/script_run.hpp"

#include <glib/gi18n-lib.h>
#include <atomic>
#include <mutex>
#include <set>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Brennic/Foundation/logging_service.hpp"
#include "Brennic/Helpers/date_time_helper.hpp"
#include "Brennic/Helpers/password_helper.hpp"
#include "Brennic/Helpers/sql_splitter.hpp"
#include "Brennic/Supports/Database/postgre_sql_session.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Compat/alert_dialog.hpp"
#include "Interface/Compat/switch_row.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/Helpers/main_window.hpp"
#include "Interface/Helpers/statement_numbers.hpp"
#include "Interface/Shell/thread_run_host.hpp"
#include "Providers/Contracts/iprovider.hpp"
#include "Providers/Supports/PostgreSQL/postgre_sql_provider.hpp"
#include "Providers/Supports/PostgreSQL/postgre_sql_stream.hpp"

using namespace corvane;
namespace sr = corvane::ui::script_run;
namespace run_host = corvane::ui::run_host;
using Self = CorvaneInterfaceExecutor;
using Host = CorvaneInterfaceExecutorThreadRunHost;
using Progress = CorvaneBrennicContractsThreadProgress;

struct CorvaneInterfaceExecutorPrivate {
    AdwExpanderRow* expander_parameters;
    GtkLabel* label_context;
    AdwEntryRow* entry_row_filepath;
    GtkComboBoxText* combo_encoding;
    CorvaneInterfaceCompatSwitchRow* switch_continue_on_error;
    std::string* database;
    std::string* schema;
    Host* host;
    CorvaneBrennicContractsDatabaseIConnection* connection;  // borrowed; only its profile is read
    sr::RunView* view;
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceExecutor, corvane_interface_executor, GTK_TYPE_WINDOW)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceExecutor, corvane_interface_executor)

namespace {

namespace sql = corvane::brennic::sql;

// What the server keeps of the script, followed statement by statement (numbered from 1, the psql
// lines with them). Outside a transaction block a statement that succeeds is kept at once. Inside
// one, what succeeds waits for the block's end: a COMMIT keeps it, the user's ROLLBACK drops it (and
// ROLLBACK TO drops what followed the savepoint), and the server rolls the whole block back itself
// when a statement failed in it before its COMMIT, when the COMMIT fails, and when the session ends
// inside it. Those rollbacks are said where they happen and, at the end of the run, what was kept.
class Keeping {
public:
    using Ranges = std::vector<std::pair<guint64, guint64>>;
    struct Note {
        std::string text;      // what to say, or ""
        bool refused = false;  // the statement, a COMMIT, was answered with a rollback
    };

    // After statement `n` ran (`ok`: it succeeded), with the session `open` still and `inside` a
    // transaction block or not.
    Note after(guint64 n, const char* statement, bool ok, bool open, bool inside) {
        if (!block_) {
            if (!open || !inside) {
                if (ok) keep(n, n);
                return {};
            }
            begin(n, ok);
            return {};
        }
        if (!open) {
            if (ok) add(pending_, n);
            return {session_ends(n).text, false};
        }
        // Only the first words count: a long statement is not read through for them.
        const std::string_view head(statement, strnlen(statement, 1024));
        if (!inside) return end(n, ok, ok ? sql::transaction_end(head) : sql::TransactionEnd::Keeping);
        if (!ok) {
            if (!failed_) failed_ = n;
            return {};
        }
        std::string name;
        const sql::SavepointMove move = sql::savepoint_move(head, name);
        if (move == sql::SavepointMove::None) {
            // COMMIT AND CHAIN, ROLLBACK AND CHAIN: one block ends, the next begins with it. A block
            // in which a statement failed is rolled back by its COMMIT AND CHAIN as by a COMMIT.
            if (const auto ends = sql::transaction_end(head); ends != sql::TransactionEnd::None) {
                Note note = end(n, true, ends);
                chain(n);
                return note;
            }
        }
        // In a failed block only a return to a savepoint succeeds: the block works again.
        failed_ = 0;
        switch (move) {
        case sql::SavepointMove::Make:
            savepoints_.emplace_back(name, n);
            break;
        case sql::SavepointMove::Back:
            for (size_t i = savepoints_.size(); i-- > 0;) {
                if (savepoints_[i].first != name) continue;
                const guint64 mark = savepoints_[i].second;
                while (!pending_.empty() && pending_.back().first > mark) pending_.pop_back();
                if (!pending_.empty() && pending_.back().second > mark) pending_.back().second = mark;
                savepoints_.resize(i + 1);
                break;
            }
            break;
        case sql::SavepointMove::Release:
            for (size_t i = savepoints_.size(); i-- > 0;) {
                if (savepoints_[i].first != name) continue;
                savepoints_.resize(i);
                break;
            }
            break;
        case sql::SavepointMove::None:
            break;
        }
        add(pending_, n);
        return {};
    }

    // The session ends (the run is over, or it connects elsewhere) after statement `last`: a
    // transaction block it is in goes with it. A block that a COMMIT or ROLLBACK AND CHAIN began
    // holds only what ran after that statement (which ended the block before it, and was kept with
    // it): one that holds nothing loses nothing. A block whose work is lost without a statement of
    // it having failed is a failure of the run (`refused`): the script left it open.
    Note session_ends(guint64 last) {
        if (!block_) return {};
        const guint64 from = block_;
        const bool chained = chained_, failed = failed_ != 0, holds = !pending_.empty() || failed;
        clear();
        Note note;
        ended_open_ = true;
        if (chained && !holds) {
            CString text(g_strdup_printf(_("Statement %s began a new transaction (AND CHAIN) that held nothing when the session ended; "
                                           "the server ended it with the session."),
                                         std::to_string(from).c_str()));
            note.text = text.get();
            return note;
        }
        lost_ = true;
        note.refused = !failed;
        CString text(chained ? g_strdup_printf(_("The session ended inside the transaction that statement %s began (AND CHAIN), which the "
                                                 "server rolled back: nothing of %s was kept."),
                                               std::to_string(from).c_str(), corvane::ui::statement_range(from + 1, last).c_str())
                             : g_strdup_printf(_("The session ended inside the transaction begun at statement %s, which the server rolled "
                                                 "back: nothing of %s was kept."),
                                               std::to_string(from).c_str(), corvane::ui::statement_range(from, last).c_str()));
        note.text = text.get();
        return note;
    }

    // What the server kept of the script, said once it rolled back work of it or the session ended
    // inside a transaction; else "".
    std::string summary() const {
        if (!lost_ && !ended_open_) return "";
        if (kept_.empty()) return _("Nothing of this script was kept.");
        CString text(g_strdup_printf(_("The server kept what %s did, and nothing else of this script."),
                                     corvane::ui::statement_ranges(kept_, kept_beyond_).c_str()));
        return text.get();
    }

private:
    // Statements `first` to `last` are kept: listed while few ranges are, counted after that (a long
    // script is never held in memory, not even as numbers).
    void keep(guint64 first, guint64 last) {
        if (!kept_beyond_ && !kept_.empty() && kept_.back().second + 1 == first) kept_.back().second = last;
        else if (!kept_beyond_ && kept_.size() < kListed) kept_.emplace_back(first, last);
        else kept_beyond_ += last - first + 1;
    }
    static void add(Ranges& ranges, guint64 n) {
        if (!ranges.empty() && ranges.back().second + 1 == n) ranges.back().second = n;
        else ranges.emplace_back(n, n);
    }
    void begin(guint64 n, bool ok) {
        clear();
        block_ = n;
        if (ok) add(pending_, n);
        else failed_ = n;
    }
    // The block that statement `n` (a COMMIT or ROLLBACK AND CHAIN) opened as it ended the last one:
    // it holds nothing yet, the chaining statement belongs to the block it ended.
    void chain(guint64 n) {
        clear();
        block_ = n;
        chained_ = true;
    }
    void clear() {
        block_ = failed_ = 0;
        chained_ = false;
        pending_.clear();
        savepoints_.clear();
    }
    // Statement `n` ended the block (`ok`: it succeeded), as `ends` says it does.
    Note end(guint64 n, bool ok, sql::TransactionEnd ends) {
        // A block that AND CHAIN began holds what ran after the chaining statement.
        const guint64 from = chained_ ? block_ + 1 : block_, failed = failed_;
        Note note;
        if (ok && ends == sql::TransactionEnd::Dropping) {
            // The user's own rollback: nothing of the block stays, as asked.
        } else if (ok && !failed) {
            for (const auto& [first, last] : pending_) keep(first, last);
            keep(n, n);
        } else if (ok) {
            lost_ = true;
            note.refused = true;
            note.text = corvane::ui::commit_rolled_back(failed, from, n);
        } else {
            lost_ = true;
            CString text(g_strdup_printf(_("The server rolled back the transaction begun at statement %s: nothing of %s was kept."),
                                         std::to_string(block_).c_str(), corvane::ui::statement_range(from, n).c_str()));
            note.text = text.get();
        }
        clear();
        return note;
    }

    guint64 block_ = 0;   // the statement that began the block the session is in; 0 outside one
    bool chained_ = false;  // that statement ended the block before it (AND CHAIN) and is none of this block's
    guint64 failed_ = 0;  // the block's first statement that failed (since its last savepoint went back); 0 for none
    Ranges pending_;      // the block's statements that succeeded
    std::vector<std::pair<std::string, guint64>> savepoints_;  // the block's savepoints: name, statement
    static constexpr size_t kListed = 8;
    Ranges kept_;               // the first ranges of statements the server kept
    guint64 kept_beyond_ = 0;   // the statements it kept after those
    bool lost_ = false;   // the server rolled back statements of the script that had succeeded
    bool ended_open_ = false;  // a session ended inside a transaction
};

// What a run works with.
struct Run {
    Ref<GFile> file;
    std::string encoding;
    std::string database;  // the database the script runs in (a \connect in it moves the run)
    // Where a \connect may lead: the database the run started in and those this run created.
    std::set<std::string> reachable;
    Ref<CorvaneProvidersContractsServer> profile;
    bool continue_on_error = true;
    GDateTime* start = nullptr;
    gint64 started = 0;  // monotonic
    Progress* progress = nullptr;
    // Stops the run: the statement running is cancelled on the server and no later one runs.
    Ref<GCancellable> cancellable = adopt(g_cancellable_new());
    std::mutex session_lock;  // guards `on`, which the cancel reads from the thread that cancels
    Ref<CorvaneProvidersContractsIProvider> on;  // the session's provider while it is open
    guint64 numbered = 0;  // the statements and psql lines met so far
    Keeping keeping;

    ~Run() {
        if (start) g_date_time_unref(start);
        if (progress) corvane_brennic_contracts_thread_progress_unref(progress);
    }
};

}  // namespace

struct _CorvaneInterfaceExecutorThreadRunHost {
    CorvaneInterfaceThreadRunHostHead head;
    Run* run;
};

// ---- The run host and its worker

namespace {

std::string now_text() {
    CString now(corvane_brennic_helpers_date_time_helper_datetime_with_ms_normal());
    return now ? now.get() : "";
}

// The local time zone is looked up afresh for every local time GLib makes: the elapsed time comes
// from the monotonic clock instead, read once per statement.
GTimeSpan since(gint64 start) { return g_get_monotonic_time() - start; }

// Ends the run: the finished flag, the elapsed time and, for a failure, the closing line.
void finish(Run* host, const GError* error) {
    Progress* p = host->progress;
    corvane_brennic_contracts_thread_progress_lock(p);
    p->elapsed = since(host->started);
    if (error) {
        CString line(g_strdup_printf("%s %s", now_text().c_str(), error->message));
        corvane_brennic_contracts_thread_progress_offer(p, line.get());
    }
    p->finished = TRUE;
    corvane_brennic_contracts_thread_progress_unlock(p);
}

// A line of its own in the run's messages: the time and `text`; nothing for an empty text. A
// `failure` is counted among the run's errors.
void say(Run* host, const std::string& text, bool failure = false) {
    if (text.empty() && !failure) return;
    Progress* p = host->progress;
    corvane_brennic_contracts_thread_progress_lock(p);
    if (failure) p->error_count++;
    if (!text.empty()) {
        CString line(g_strdup_printf("%s %s", now_text().c_str(), text.c_str()));
        corvane_brennic_contracts_thread_progress_offer(p, line.get());
    }
    corvane_brennic_contracts_thread_progress_unlock(p);
}

// The session ends with the transaction it is in, if any: said, and counted as a failure when it
// took work of the script with it that no failed statement had lost already.
void end_session_transaction(Run* host) {
    const Keeping::Note note = host->keeping.session_ends(host->numbered);
    say(host, note.text, note.refused);
}

// The worker's own session, straight on the server: its statements run on the worker's thread, one
// round trip each, instead of being handed to a connection's job thread and back (two thread wake-ups
// per statement, which a script of many small statements pays for in full).
struct Session {
    Ref<CorvaneProvidersContractsIProvider> provider;
    Run* owner = nullptr;  // told which provider is open, so a cancel reaches it

    void tell(const Ref<CorvaneProvidersContractsIProvider>& now) {
        if (!owner) return;
        std::lock_guard lock(owner->session_lock);
        owner->on = now;
    }
    bool open(CorvaneProvidersContractsServer* profile, const std::string& database, GError** error) {
        // The provider connects with a copy whose passwords are in the clear; the copy goes with this call.
        auto copy = adopt(corvane_providers_contracts_server_clone(profile, FALSE));
        if (!database.empty()) corvane_providers_contracts_server_set_initial(copy.get(), database.c_str());
        if (!corvane_brennic_helpers_password_helper_decrypt_password(copy.get(), error)) return false;
        provider = adopt(CORVANE_PROVIDERS_CONTRACTS_IPROVIDER(corvane_providers_supports_postgre_sql_provider_new()));
        GError* failure = nullptr;
        corvane_providers_contracts_iprovider_open(provider.get(), copy.get(), "", &failure);
        if (!failure) {
            tell(provider);
            return true;
        }
        g_propagate_error(error, failure);
        provider = {};
        return false;
    }
    bool run(const char* statement, GError** error) {
        GError* failure = nullptr;
        corvane_providers_contracts_iprovider_execute_affect(provider.get(), statement, 0, &failure);
        if (!failure) return true;
        g_propagate_error(error, failure);
        return false;
    }
    void close() {
        tell({});
        if (provider) corvane_providers_contracts_iprovider_close(provider.get(), nullptr);
        provider = {};
    }
    ~Session() { close(); }
};

// The words of a psql meta-command line as psql reads them: "double quoted" (a doubled quote stands
// for itself) and 'single quoted' (a doubled quote or a backslash escape) parts, else up to a blank.
std::vector<std::string> meta_words(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && g_ascii_isspace(line[i])) i++;
        if (i >= line.size()) break;
        std::string word;
        while (i < line.size() && !g_ascii_isspace(line[i])) {
            const char q = line[i];
            if (q != '"' && q != '\'') {
                word += line[i++];
                continue;
            }
            for (i++; i < line.size(); i++) {
                if (q == '\'' && line[i] == '\\' && i + 1 < line.size()) {
                    word += line[++i];
                } else if (line[i] == q) {
                    if (i + 1 < line.size() && line[i + 1] == q) word += line[++i];
                    else break;
                } else {
                    word += line[i];
                }
            }
            i++;  // the closing quote
        }
        out.push_back(std::move(word));
    }
    return out;
}

// The database a connection string names ("dbname='x' ..."); false when it names anything else,
// which the run's own profile decides.
bool conninfo_database(const std::string& text, std::string& database) {
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && g_ascii_isspace(text[i])) i++;
        if (i >= text.size()) break;
        size_t eq = text.find('=', i);
        if (eq == std::string::npos) return false;
        std::string key = text.substr(i, eq - i);
        while (!key.empty() && g_ascii_isspace(key.back())) key.pop_back();
        i = eq + 1;
        while (i < text.size() && g_ascii_isspace(text[i])) i++;
        std::string value;
        if (i < text.size() && text[i] == '\'') {
            for (i++; i < text.size() && text[i] != '\''; i++) {
                if (text[i] == '\\' && i + 1 < text.size()) i++;
                value += text[i];
            }
            if (i >= text.size()) return false;
            i++;
        } else {
            while (i < text.size() && !g_ascii_isspace(text[i])) value += text[i++];
        }
        if (key != "dbname") return false;
        database = value;
    }
    return true;
}

// The next word of `text` from `at` as the server reads it, past white space and comments: a quoted
// identifier as it stands ("" for a quote), anything else folded to lower case. Empty at the end or
// before any other character.
std::string next_word(const std::string& text, size_t& at, bool& quoted) {
    quoted = false;
    for (;;) {
        while (at < text.size() && g_ascii_isspace(text[at])) at++;
        if (text.compare(at, 2, "--") == 0) {
            at = text.find('\n', at);
            if (at == std::string::npos) at = text.size();
        } else if (text.compare(at, 2, "/*") == 0) {
            int depth = 0;
            do {
                if (text.compare(at, 2, "/*") == 0) depth++, at += 2;
                else if (text.compare(at, 2, "*/") == 0) depth--, at += 2;
                else at++;
            } while (depth > 0 && at < text.size());
        } else {
            break;
        }
    }
    std::string word;
    if (at < text.size() && text[at] == '"') {
        quoted = true;
        for (at++; at < text.size(); at++) {
            if (text[at] != '"') word += text[at];
            else if (at + 1 < text.size() && text[at + 1] == '"') word += text[++at];
            else break;
        }
        at++;
        return word;
    }
    while (at < text.size() && (g_ascii_isalnum(text[at]) || text[at] == '_' || text[at] == '$' || (text[at] & 0x80)))
        word += g_ascii_tolower(text[at++]);
    return word;
}

// The database a CREATE DATABASE statement makes, as the server names it; "" for any other statement.
std::string created_database(const std::string& statement) {
    size_t at = 0;
    bool quoted = false;
    if (next_word(statement, at, quoted) != "create" || quoted) return "";
    if (next_word(statement, at, quoted) != "database" || quoted) return "";
    return next_word(statement, at, quoted);
}

// Why the run ends when its session was lost at statement `n` (`answered`: the statement succeeded
// before the loss), saying which statements ran.
std::string connection_lost(guint64 n, bool answered) {
    const std::string number = std::to_string(n);
    CString text(answered ? g_strdup_printf(_("The connection to the server was lost after statement %s: the run ends here.\nWhat ran: %s. "
                                              "Nothing after it was sent."),
                                            number.c_str(), corvane::ui::statement_range(1, n).c_str())
                 : n > 1  ? g_strdup_printf(_("The connection to the server was lost at statement %s: the run ends here.\nWhat ran: %s. "
                                              "Statement %s did not complete, and nothing after it was sent."),
                                            number.c_str(), corvane::ui::statement_range(1, n - 1).c_str(), number.c_str())
                          : g_strdup(_("The connection to the server was lost at statement 1: the run ends here.\nNo statement ran: "
                                       "statement 1 did not complete, and nothing after it was sent.")));
    return text.get();
}

// Runs one statement and counts it; false when the run must end (`stop` then says whether with a
// closing line).
bool run_statement(Run* host, Session& session, const char* statement, GError** stop) {
    Error error;
    session.run(statement, error.out());
    // What the script ran goes to the connection's log, which its history page shows, with the
    // database it ran in.
    corvane::brennic::pg::log_statement(host->profile.get(), host->database.c_str(), G_LOG_LEVEL_INFO, statement);
    if (error) corvane::brennic::pg::log_failure(host->profile.get(), host->database.c_str(), error.get());
    if (!error) {
        std::string made = created_database(statement);
        if (!made.empty()) host->reachable.insert(made);
    }
    // Where the session stands now tells what the server keeps of the statement.
    bool inside = false;
    const bool open = corvane::dravon::postgre_sql_provider_probe(session.provider.get(), &inside);
    const Keeping::Note kept = host->keeping.after(++host->numbered, statement, !error, open, inside);
    Progress* p = host->progress;
    corvane_brennic_contracts_thread_progress_lock(p);
    p->total_count++;
    p->processed_count++;
    p->elapsed = since(host->started);
    if (error) {
        p->error_count++;
        CString line(g_strdup_printf("%s %s\n===>%s", now_text().c_str(), statement, error->message));
        corvane_brennic_contracts_thread_progress_offer(p, line.get());
    }
    if (kept.refused) {
        // A COMMIT the server answered with a rollback did not do what it says.
        p->error_count++;
        CString line(g_strdup_printf("%s %s\n===>%s", now_text().c_str(), statement, kept.text.c_str()));
        corvane_brennic_contracts_thread_progress_offer(p, line.get());
    } else if (!kept.text.empty()) {
        CString line(g_strdup_printf("%s %s", now_text().c_str(), kept.text.c_str()));
        corvane_brennic_contracts_thread_progress_offer(p, line.get());
    }
    corvane_brennic_contracts_thread_progress_unlock(p);
    if (!open) {
        // The session is gone (the server ended it, or the network did): every later statement
        // would only fail the same way, "Continue on error" or not. The run fails there, also after
        // a statement that succeeded.
        if (!error) say(host, "", true);
        g_set_error_literal(stop, G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED, connection_lost(host->numbered, !error).c_str());
        return false;
    }
    if (!error) return true;
    if (error->domain == G_IO_ERROR) return false;  // the connection itself failed: the run ends
    if (host->continue_on_error) return true;
    g_propagate_error(stop, error.release());
    return false;
}

// A psql meta-command of the script. "\connect" (or "\c") to another database of the same server
// opens the run's session again there, with the run's own profile: a dump that creates a database
// and connects to it restores here as it does in psql. Only the database the run was started in and
// those this run created can be reached so: any other ends the run at that line, whatever "Continue
// on error" says (a dump of another database would otherwise write into that database). Any other
// meta-command is skipped with a note. False when the run must end (`stop` then holds why).
bool run_meta(Run* host, Session& session, const char* line, GError** stop) {
    std::vector<std::string> words = meta_words(line);
    const std::string command = words.empty() ? "" : words[0];
    ++host->numbered;
    Error error;
    bool skipped = false, outside = false;
    if (command == "\\connect" || command == "\\c") {
        // The log tells where the run goes on: the statements after this line run elsewhere.
        corvane::brennic::pg::log_statement(host->profile.get(), host->database.c_str(), G_LOG_LEVEL_INFO, line);
        size_t at = 1;
        if (at < words.size() && words[at].rfind("-reuse-previous", 0) == 0) at++;
        std::string database = at < words.size() ? words[at] : "-";
        bool fits = true;
        for (size_t k = at + 1; k < words.size(); k++) fits = fits && words[k] == "-";
        if (database.find('=') != std::string::npos) fits = fits && conninfo_database(database, database);
        if (database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0) fits = false;
        if (database == "-") database = host->database;
        if (!fits) {
            g_set_error(error.out(), G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED,
                        _("Only the database of a connection can change here: %s"), line);
        } else if (!host->reachable.count(database)) {
            g_set_error(error.out(), G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED,
                        _("The script connects to \"%s\", which this run did not create: the run ends here."), database.c_str());
            outside = true;
        } else {
            end_session_transaction(host);
            session.close();
            if (session.open(host->profile.get(), database, error.out())) host->database = database;
        }
        if (error) corvane::brennic::pg::log_failure(host->profile.get(), host->database.c_str(), error.get());
    } else {
        skipped = true;
    }
    Progress* p = host->progress;
    corvane_brennic_contracts_thread_progress_lock(p);
    p->total_count++;
    p->processed_count++;
    p->elapsed = since(host->started);
    if (error) p->error_count++;
    if (error || skipped) {
        CString message(g_strdup_printf("%s %s\n===>%s", now_text().c_str(), line,
                                        error ? error->message : _("skipped: psql meta-commands other than \\connect are not run here")));
        corvane_brennic_contracts_thread_progress_offer(p, message.get());
    }
    corvane_brennic_contracts_thread_progress_unlock(p);
    if (!error) return true;
    if (!session.provider || outside) {
        g_propagate_error(stop, error.release());  // without a session nothing more can run
        return false;
    }
    if (host->continue_on_error) return true;
    g_propagate_error(stop, error.release());
    return false;
}

}  // namespace

GType corvane_interface_executor_thread_run_host_get_type(void) {
    return sr::host_type<Host>("CorvaneInterfaceExecutorThreadRunHost");
}

Host* corvane_interface_executor_thread_run_host_construct(GType object_type, Progress* data, CorvaneProvidersContractsServer* profile,
                                                           const gchar* database, GFile* file, const gchar* encoding, gboolean continue_on_error) {
    g_return_val_if_fail(data != NULL, nullptr);
    g_return_val_if_fail(profile != NULL, nullptr);
    g_return_val_if_fail(file != NULL, nullptr);
    g_return_val_if_fail(encoding != NULL, nullptr);
    auto* self = static_cast<Host*>(run_host::create(object_type));
    auto* run = self->run = new Run;
    run->progress = corvane_brennic_contracts_thread_progress_ref(data);
    run->profile = retain(profile);
    run->database = database ? database : "";
    run->reachable.insert(run->database);
    run->file = retain(file);
    run->encoding = encoding;
    run->continue_on_error = continue_on_error;
    return self;
}

Host* corvane_interface_executor_thread_run_host_ref(Host* self) { return static_cast<Host*>(run_host::ref(self)); }

void corvane_interface_executor_thread_run_host_unref(Host* self) { run_host::unref(self); }

void corvane_interface_executor_thread_run_host_run(Host* self) {
    g_return_if_fail(self != NULL);
    run_host::run(self, "SQL execute", reinterpret_cast<GThreadFunc>(corvane_interface_executor_thread_run_host_thread_func));
}

gpointer corvane_interface_executor_thread_run_host_thread_func(Host* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    Run* run = self->run;
    run->start = g_date_time_new_now_local();
    run->started = g_get_monotonic_time();
    Error error;
    auto file = adopt(G_INPUT_STREAM(g_file_read(run->file.get(), nullptr, error.out())));
    Ref<GInputStream> in = file;
    if (file && run->encoding != "UTF-8") {
        auto converter = adopt(g_charset_converter_new("UTF-8", run->encoding.c_str(), error.out()));
        in = converter ? adopt(g_converter_input_stream_new(file.get(), G_CONVERTER(converter.get()))) : Ref<GInputStream>();
    }
    Session session;
    session.owner = run;
    // A cancel (the window closed) stops the statement running on the server; the loop stops at
    // the next one.
    const gulong stop = g_cancellable_connect(run->cancellable.get(), G_CALLBACK(+[](GCancellable*, gpointer data) {
                                                  auto* run = static_cast<Run*>(data);
                                                  std::lock_guard lock(run->session_lock);
                                                  if (run->on) corvane::dravon::postgre_sql_provider_cancel(run->on.get());
                                              }),
                                              run, nullptr);
    auto done = [&](const GError* failure) {
        g_cancellable_disconnect(run->cancellable.get(), stop);
        // What the server kept: a transaction left open goes with the session.
        end_session_transaction(run);
        session.close();
        say(run, run->keeping.summary());
        finish(run, failure);
        corvane_interface_executor_thread_run_host_unref(self);
        return nullptr;
    };
    // A script that could not be read, or a server that refused the session: nothing ran, which the
    // summary counts as the run's failure.
    if (!in || !session.open(run->profile.get(), run->database, error.out())) {
        say(run, "", true);
        return done(error.get());
    }
    // A run started without a database is on the profile's: named from now on (the log says where
    // each statement ran).
    if (run->database.empty()) {
        run->database = corvane::dravon::postgre_sql_provider_database(session.provider.get());
        run->reachable.insert(run->database);
    }
    // The splitter keeps only the statement being read: the script streams through in chunks.
    auto splitter = adopt(corvane_brennic_helpers_sql_splitter_new());
    char buffer[64 * 1024];
    bool going = true, at_end = false;
    // A byte order mark that begins the file (as editors of other systems write one) marks the text
    // as UTF-8; it is no part of the script, and the server would take it for the first word.
    {
        gsize head = 0;
        if (!g_input_stream_read_all(in.get(), buffer, 3, &head, nullptr, error.out())) going = false;
        else if (head == 3 && memcmp(buffer, "\xEF\xBB\xBF", 3) == 0) head = 0;
        if (head > 0) corvane_brennic_helpers_sql_splitter_feed(splitter.get(), buffer, gssize(head));
    }
    while (going && !at_end) {
        gssize n = g_input_stream_read(in.get(), buffer, sizeof buffer, nullptr, error.out());
        if (n < 0) break;
        if (n == 0) at_end = true;
        else corvane_brennic_helpers_sql_splitter_feed(splitter.get(), buffer, n);
        while (going) {
            CString statement(corvane_brennic_helpers_sql_splitter_next(splitter.get(), at_end));
            if (!statement) break;
            if (g_cancellable_set_error_if_cancelled(run->cancellable.get(), error.out())) {
                going = false;
                break;
            }
            going = statement.get()[0] == '\\' ? run_meta(run, session, statement.get(), error.out())
                                                : run_statement(run, session, statement.get(), error.out());
        }
    }
    g_input_stream_close(in.get(), nullptr, nullptr);
    return done(error.get());
}

// ---- The window

namespace {

Progress* progress_of(Self* self) { return priv(self)->view->progress; }

const char* encoding_of(Self* self) {
    const char* id = gtk_combo_box_get_active_id(GTK_COMBO_BOX(priv(self)->combo_encoding));
    return id && *id ? id : "UTF-8";
}

std::string path_of(Self* self) { return gtk_editable_get_text(GTK_EDITABLE(priv(self)->entry_row_filepath)); }

void file_clicked(GtkButton*, Self* self) {
    sr::choose_path(GTK_WINDOW(self), priv(self)->view, priv(self)->entry_row_filepath, priv(self)->connection, false,
                    [self] { corvane_interface_executor_combo_encoding_changed_handler(self); });
}

void start_clicked(Self* self) { corvane_interface_executor_button_start_handler(self); }

void dispose(GObject* object) {
    auto* self = CORVANE_INTERFACE_EXECUTOR(object);
    sr::stop_run(priv(self)->view);  // a window that goes stops its run
    priv(self)->view->disposed = true;
    G_OBJECT_CLASS(corvane_interface_executor_parent_class)->dispose(object);
}

void finalize(GObject* object) {
    auto* self = CORVANE_INTERFACE_EXECUTOR(object);
    delete priv(self)->database;
    delete priv(self)->schema;
    if (priv(self)->host) corvane_interface_executor_thread_run_host_unref(priv(self)->host);
    corvane_brennic_contracts_thread_progress_unref(priv(self)->view->progress);
    delete priv(self)->view;
    G_OBJECT_CLASS(corvane_interface_executor_parent_class)->finalize(object);
}

}  // namespace

static void corvane_interface_executor_class_init(CorvaneInterfaceExecutorClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    G_OBJECT_CLASS(klass)->finalize = finalize;
    // Escape closes the window as "Close" does: while a script runs, it asks first.
    corvane::ui::close_on_escape(GTK_WIDGET_CLASS(klass));
}

static void corvane_interface_executor_init(Self* self) {
    priv(self)->database = new std::string;
    priv(self)->schema = new std::string;
    priv(self)->view = new sr::RunView;
    priv(self)->view->format = sr::summary_format();
    priv(self)->view->progress = corvane_brennic_contracts_thread_progress_new();

    auto* window = GTK_WINDOW(self);
    GtkWidget* box = sr::window_box(window, _("Execute SQL file"), 560, 400);

    GtkWidget* group = adw_preferences_group_new();
    priv(self)->expander_parameters = ADW_EXPANDER_ROW(adw_expander_row_new());
    adw_expander_row_set_icon_name(priv(self)->expander_parameters, "emblem-documents-symbolic");
    GtkWidget* context = adw_action_row_new();
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(context), _("Context"));
    adw_action_row_set_icon_name(ADW_ACTION_ROW(context), "dialog-information-symbolic");
    priv(self)->label_context = GTK_LABEL(gtk_label_new(""));
    gtk_label_set_xalign(priv(self)->label_context, 1.0);
    gtk_label_set_use_markup(priv(self)->label_context, TRUE);
    adw_action_row_add_suffix(ADW_ACTION_ROW(context), GTK_WIDGET(priv(self)->label_context));
    adw_expander_row_add_row(priv(self)->expander_parameters, context);

    priv(self)->entry_row_filepath = sr::path_row(_("SQL file"), "document-open-symbolic", _("Open file"), G_CALLBACK(file_clicked), self);
    g_signal_connect_swapped(priv(self)->entry_row_filepath, "changed", G_CALLBACK(corvane_interface_executor_combo_encoding_changed_handler), self);
    adw_expander_row_add_row(priv(self)->expander_parameters, GTK_WIDGET(priv(self)->entry_row_filepath));

    GtkWidget* encoding_row = adw_action_row_new();
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(encoding_row), _("File encoding"));
    adw_action_row_set_icon_name(ADW_ACTION_ROW(encoding_row), "applications-system-symbolic");
    priv(self)->combo_encoding = GTK_COMBO_BOX_TEXT(gtk_combo_box_text_new());
    gtk_widget_set_size_request(GTK_WIDGET(priv(self)->combo_encoding), 300, -1);
    gtk_widget_set_valign(GTK_WIDGET(priv(self)->combo_encoding), GTK_ALIGN_CENTER);
    GSList* encodings = gtk_source_encoding_get_all();
    for (GSList* e = encodings; e; e = e->next) {
        auto* encoding = static_cast<const GtkSourceEncoding*>(e->data);
        CString shown(gtk_source_encoding_to_string(encoding));
        gtk_combo_box_text_append(priv(self)->combo_encoding, gtk_source_encoding_get_charset(encoding), shown.get());
    }
    g_slist_free(encodings);
    gtk_combo_box_set_active(GTK_COMBO_BOX(priv(self)->combo_encoding), 0);
    g_signal_connect_swapped(priv(self)->combo_encoding, "changed", G_CALLBACK(corvane_interface_executor_combo_encoding_changed_handler), self);
    adw_action_row_add_suffix(ADW_ACTION_ROW(encoding_row), GTK_WIDGET(priv(self)->combo_encoding));
    adw_expander_row_add_row(priv(self)->expander_parameters, encoding_row);

    priv(self)->switch_continue_on_error = CORVANE_INTERFACE_COMPAT_SWITCH_ROW(corvane_interface_compat_switch_row_new());
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(priv(self)->switch_continue_on_error), _("Continue on error"));
    adw_action_row_set_icon_name(ADW_ACTION_ROW(priv(self)->switch_continue_on_error), "media-playlist-shuffle-symbolic");
    corvane_interface_compat_switch_row_set_active(priv(self)->switch_continue_on_error, TRUE);
    adw_expander_row_add_row(priv(self)->expander_parameters, GTK_WIDGET(priv(self)->switch_continue_on_error));
    adw_expander_row_set_expanded(priv(self)->expander_parameters, TRUE);
    adw_preferences_group_add(ADW_PREFERENCES_GROUP(group), GTK_WIDGET(priv(self)->expander_parameters));
    gtk_box_append(GTK_BOX(box), group);

    gtk_box_append(GTK_BOX(box), sr::summary_group(priv(self)->view, true));
    gtk_box_append(GTK_BOX(box), sr::message_group(priv(self)->view));
    GtkWidget* buttons = sr::button_row(window, _("Execute"), G_CALLBACK(start_clicked));
    gtk_box_append(GTK_BOX(box), buttons);
    priv(self)->view->button = gtk_widget_get_first_child(buttons);
    for (GtkWidget* row : {GTK_WIDGET(priv(self)->entry_row_filepath), encoding_row, GTK_WIDGET(priv(self)->switch_continue_on_error)})
        g_object_bind_property(priv(self)->view->button, "sensitive", row, "sensitive", G_BINDING_SYNC_CREATE);
    sr::ask_before_close(window, priv(self)->view, _("The script is still running. Stop it and close the window?"),
                         _("The statement running now is cancelled; the statements before it stay done."),
                         _("The script has finished. Close the window?"));
}

Self* corvane_interface_executor_construct(GType object_type) {
    g_return_val_if_fail(g_type_is_a(object_type, CORVANE_INTERFACE_TYPE_EXECUTOR), nullptr);
    return CORVANE_INTERFACE_EXECUTOR(g_object_new(object_type, nullptr));
}

Self* corvane_interface_executor_new(void) { return corvane_interface_executor_construct(CORVANE_INTERFACE_TYPE_EXECUTOR); }

void corvane_interface_executor_initialize(Self* self, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database,
                                           const gchar* schema) {
    g_return_if_fail(CORVANE_INTERFACE_IS_EXECUTOR(self));
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    g_return_if_fail(schema != NULL);
    priv(self)->connection = connection;
    *priv(self)->database = database;
    *priv(self)->schema = schema;
    CString markup(g_markup_printf_escaped(_("Database: <b>%s</b>, Schema: <b>%s</b>"), database, schema));
    gtk_label_set_markup(priv(self)->label_context, markup.get());
    corvane_interface_executor_update_expander_title(self);
}

void corvane_interface_executor_update_expander_title(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_IS_EXECUTOR(self));
    CString title(g_markup_printf_escaped(_("SQL file: %s"), path_of(self).c_str()));
    CString subtitle(g_markup_printf_escaped(_("Context: Database: %s, Schema: %s"), priv(self)->database->c_str(), priv(self)->schema->c_str()));
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(priv(self)->expander_parameters), title.get());
    adw_expander_row_set_subtitle(priv(self)->expander_parameters, subtitle.get());
}

void corvane_interface_executor_combo_encoding_changed_handler(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_IS_EXECUTOR(self));
    corvane_interface_executor_update_expander_title(self);
    std::string path = path_of(self);
    // Only a regular file is read (a FIFO would never end): while the path is typed it names none yet.
    if (path.empty() || !g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) return;
    auto file = adopt(g_file_new_for_path(path.c_str()));
    Error error;
    auto raw = adopt(G_INPUT_STREAM(g_file_read(file.get(), nullptr, error.out())));
    Ref<GInputStream> in = raw;
    std::string encoding = encoding_of(self);
    if (raw && encoding != "UTF-8") {
        auto converter = adopt(g_charset_converter_new("UTF-8", encoding.c_str(), error.out()));
        in = converter ? adopt(g_converter_input_stream_new(raw.get(), G_CONVERTER(converter.get()))) : Ref<GInputStream>();
    }
    char buffer[512];
    gsize read = 0;
    if (in && !g_input_stream_read_all(in.get(), buffer, sizeof buffer, &read, nullptr, error.out())) in = {};
    if (!in) {
        corvane_interface_editor_code_view_set_text(priv(self)->view->messages, "");
        CString text(g_strdup_printf(_("Load file failed: %s"), error ? error->message : ""));
        corvane_interface_dialogs_message_box_error(GTK_WIDGET(self), text.get(), "");
        return;
    }
    // 512 bytes may end inside a character, and the file may not be text of that encoding at all.
    CString valid(g_utf8_make_valid(buffer, gssize(read)));
    std::string preview = std::string(valid.get()) + "\n\n";
    corvane_interface_editor_code_view_set_text(priv(self)->view->messages, preview.c_str());
}

void corvane_interface_executor_button_start_handler(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_IS_EXECUTOR(self));
    std::string path = path_of(self);
    // Only a regular file runs: a FIFO or a device would never end (or never begin), and a folder
    // holds no script. What stands in the way is said; nothing is sent.
    if (path.empty() || !g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) {
        CString display(g_filename_display_name(path.c_str()));
        CString why(path.empty() ? g_strdup(_("Choose the SQL file to run."))
                    : !g_file_test(path.c_str(), G_FILE_TEST_EXISTS) ? g_strdup_printf(_("“%s” does not exist"), display.get())
                    : g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)  ? g_strdup_printf(_("“%s” is a folder, not a file"), display.get())
                                                                      : g_strdup_printf(_("“%s” is not a regular file"), display.get()));
        corvane_interface_dialogs_message_box_error(GTK_WIDGET(self), why.get(), _("The script was not run: nothing was sent to the server."));
        return;
    }
    auto* server = priv(self)->connection ? corvane_brennic_contracts_database_iconnection_get_server(priv(self)->connection) : nullptr;
    if (!server) {
        corvane_interface_dialogs_message_box_error(GTK_WIDGET(self), _("There is no connection to run the script on."), "");
        return;
    }
    gtk_widget_set_sensitive(priv(self)->view->button, FALSE);
    gtk_widget_set_cursor_from_name(GTK_WIDGET(self), "wait");
    // Each run counts from zero: the worker of an earlier run has finished (the button was insensitive).
    corvane_brennic_contracts_thread_progress_reset(progress_of(self));
    auto profile = adopt(corvane_providers_contracts_server_clone(server, FALSE));
    // The run writes to the log of the saved profile, as the connection it was started from does.
    if (auto* saved = g_object_get_data(G_OBJECT(server), "SERVER"))
        g_object_set_data_full(G_OBJECT(profile.get()), "SERVER", g_object_ref(saved), g_object_unref);
    auto file = adopt(g_file_new_for_path(path.c_str()));
    Host* host = corvane_interface_executor_thread_run_host_construct(
        CORVANE_INTERFACE_TYPE_EXECUTOR_THREAD_RUN_HOST, progress_of(self), profile.get(), priv(self)->database->c_str(), file.get(), encoding_of(self),
        corvane_interface_compat_switch_row_get_active(priv(self)->switch_continue_on_error));
    if (priv(self)->host) corvane_interface_executor_thread_run_host_unref(priv(self)->host);
    priv(self)->host = host;
    sr::hold_run(priv(self)->view, host->run->cancellable.get());
    corvane_interface_executor_thread_run_host_run(host);
    sr::watch(GTK_WINDOW(self), priv(self)->view);
}

Progress* corvane_interface_executor_get_progress(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_IS_EXECUTOR(self), nullptr);
    return priv(self)->view->progress;
}
