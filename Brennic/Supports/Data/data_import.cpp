#include "Brennic/Supports/Data/data_import.hpp"

#include "Brennic/Foundation/logging_service.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"
#include "Providers/Contracts/value_money.hpp"
#include "Providers/Supports/PostgreSQL/postgre_sql_copy.hpp"
#include "Providers/Supports/PostgreSQL/postgre_sql_stream.hpp"

#include <map>
#include <set>
#include <unordered_map>

namespace corvane::brennic::data {

namespace {

#define IMPORT_ERROR g_quark_from_static_string("Data")

namespace sql = corvane::brennic::sql;
using corvane::dravon::CopyWriter;
using Provider = CorvaneProvidersContractsIProvider;

constexpr const char* kStage = "pg_temp.corvane_import_stage";

// Joins SQL pieces (appending keeps GCC 12 quiet about string temporaries).
std::string join(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (auto p : parts) out += p;
    return out;
}

bool run(Provider* provider, const std::string& text, GError** error, gint64* affected = nullptr,
         const std::vector<const char*>& params = {}) {
    return corvane::dravon::postgre_sql_provider_exec_params(provider, text.c_str(), params, nullptr, affected, error);
}

// The server's words of a failure, without the status and severity in front.
std::string server_message(const GError* e) {
    if (!e) return "failed";
    std::string_view m = e->message;
    const auto colon = m.find(" : ");
    if (m.rfind("PGRES_", 0) == 0 && colon != std::string_view::npos) m.remove_prefix(colon + 3);
    if (m.rfind("ERROR:", 0) == 0) m.remove_prefix(6);
    return std::string(sql::trim(m));
}

struct Target {
    std::string name;
    std::string type;  // the type's qualified, quoted name, without a type modifier
    bool key = false;
};

struct Feed {
    size_t target;       // index in the table's columns
    std::string source;  // the file's column
    bool json = false;   // the target column is json or jsonb: the file's value goes to it as JSON
    int money = 0;       // the target column is money (1) or money[] (2): amounts go as its session reads them
};

void progress_rows(CorvaneBrennicContractsThreadProgress* progress, guint64 rows, gint64 started) {
    if (!progress) return;
    g_rec_mutex_lock(&progress->lock);
    progress->processed_count = rows;
    progress->elapsed = g_get_monotonic_time() - started;
    g_rec_mutex_unlock(&progress->lock);
}

void progress_bytes(CorvaneBrennicContractsThreadProgress* progress, guint64 done, guint64 total) {
    if (!progress) return;
    g_rec_mutex_lock(&progress->lock);
    progress->processed_bytes = done;
    progress->total_bytes = total;
    g_rec_mutex_unlock(&progress->lock);
}

// The texts of the changed values the progress record keeps for the summary (all are counted and logged).
constexpr guint64 kChangesKept = 100;

// A value set to NULL on the user's word ("Insert inconvertible values as null"): told to the main
// log, counted as a change of the progress record and named there, so that the summary says which
// values of the file did not land as written.
void changed_value(CorvaneBrennicContractsThreadProgress* progress, const std::string& message) {
    corvane_brennic_foundation_logging_service_warning(nullptr, "%s", message.c_str());
    if (!progress) return;
    g_rec_mutex_lock(&progress->lock);
    if (progress->changed_count++ < kChangesKept) corvane_brennic_contracts_thread_progress_offer_change(progress, message.c_str());
    g_rec_mutex_unlock(&progress->lock);
}

// A server's reason, cut to a length a summary line can show (a value in it may be huge).
std::string short_reason(std::string text) {
    constexpr size_t kMax = 200;
    if (text.size() <= kMax) return text;
    const char* end = nullptr;
    g_utf8_validate_len(text.data(), kMax, &end);
    text.resize(size_t(end - text.data()));
    return text + "…";
}

// A row left out under CONTINUE: told to the main log, counted as an error of the progress record
// and its message offered there, so that the run's summary can say which rows were skipped.
void skip_row(CorvaneBrennicContractsThreadProgress* progress, const std::string& message) {
    corvane_brennic_foundation_logging_service_warning(nullptr, "%s", message.c_str());
    if (!progress) return;
    g_rec_mutex_lock(&progress->lock);
    progress->error_count++;
    corvane_brennic_contracts_thread_progress_offer(progress, message.c_str());
    g_rec_mutex_unlock(&progress->lock);
}

// Turns the file's rows into COPY text rows of the fed columns, optionally led by the row number.
class CopyRows final : public RowSink {
public:
    CopyRows(CopyWriter& writer, const std::vector<Feed>& feeds, bool numbered, bool skip_bad, GCancellable* cancellable,
             CorvaneBrennicContractsThreadProgress* progress, gint64 started, std::set<guint64>& logged)
        : writer_(writer), feeds_(feeds), numbered_(numbered), skip_bad_(skip_bad), cancellable_(cancellable),
          progress_(progress), started_(started), logged_(logged) {}

    bool row(guint64 number, const std::vector<std::string>& names, std::vector<std::optional<std::string>>& cells,
             GError** error) override {
        if (names.size() != known_) resolve(names);
        for (const auto& f : feeds_)
            if (!f.source.empty() && index_[&f - feeds_.data()] == npos && strict_) {
                g_set_error(error, IMPORT_ERROR, 5, "The file has no column “%s”.", f.source.c_str());
                return false;
            }
        line_.clear();
        if (numbered_) {
            line_ += std::to_string(number);
            line_ += '\t';
        }
        for (size_t i = 0; i < feeds_.size(); ++i) {
            if (i) line_ += '\t';
            const size_t at = index_[i];
            if (at == npos || at >= cells.size() || !cells[at]) line_ += "\\N";
            else if (feeds_[i].money == 1 && corvane::values::is_plain_amount(*cells[at]))
                copy_text_escape(corvane::values::money_input(*cells[at], mark_), line_);
            else if (feeds_[i].money == 2) copy_text_escape(corvane::values::money_array_input(*cells[at], mark_), line_);
            else copy_text_escape(*cells[at], line_);
        }
        line_ += '\n';
        buffer_ += line_;
        ++sent_;
        if (buffer_.size() >= 256 * 1024 && !flush(error)) return false;
        if ((sent_ & 1023) == 0) {
            if (g_cancellable_set_error_if_cancelled(cancellable_, error)) return false;
            progress_rows(progress_, sent_ + skipped_, started_);
        }
        return true;
    }
    void bytes_read(guint64 done, guint64 total) override {
        progress_bytes(progress_, done, total);
        progress_rows(progress_, sent_ + skipped_, started_);
    }
    bool bad_row(guint64 number, const std::string& message, GError** error) override {
        if (!skip_bad_) {
            g_set_error_literal(error, IMPORT_ERROR, 6, message.c_str());
            return false;
        }
        // A second pass over the file (through the staging table) does not log a row twice.
        if (logged_.insert(number).second) skip_row(progress_, message);
        ++skipped_;
        return true;
    }
    bool flush(GError** error) {
        if (buffer_.empty()) return true;
        const bool ok = writer_.put(buffer_, error);
        buffer_.clear();
        return ok;
    }
    bool reads_json(const std::string& name) const override {
        for (const auto& f : feeds_)
            if (f.json && (f.source == name || sql::trim(f.source) == sql::trim(name))) return true;
        return false;
    }
    bool reads_json_any() const override {
        for (const auto& f : feeds_)
            if (f.json) return true;
        return false;
    }
    guint64 sent() const { return sent_; }
    guint64 skipped() const { return skipped_; }
    // Delimited text has all its names from the first row: a missing source column is an error there.
    void set_strict(bool strict) { strict_ = strict; }
    // The decimal mark of the session's money input: a plain amount ("-1234.56", as the program writes
    // amounts) goes to a money column with it, so that the server reads that very amount.
    void set_money_mark(char mark) { mark_ = mark; }

private:
    static constexpr size_t npos = size_t(-1);
    void resolve(const std::vector<std::string>& names) {
        known_ = names.size();
        index_.assign(feeds_.size(), npos);
        for (size_t i = 0; i < feeds_.size(); ++i) {
            const std::string& want = feeds_[i].source;
            for (size_t k = 0; k < names.size() && index_[i] == npos; ++k)
                if (names[k] == want) index_[i] = k;
            // The mapping page keeps names as the preview showed them; blanks around them do not count.
            for (size_t k = 0; k < names.size() && index_[i] == npos; ++k)
                if (sql::trim(names[k]) == sql::trim(want)) index_[i] = k;
        }
    }
    CopyWriter& writer_;
    const std::vector<Feed>& feeds_;
    bool numbered_, skip_bad_;
    GCancellable* cancellable_;
    CorvaneBrennicContractsThreadProgress* progress_;
    gint64 started_;
    std::set<guint64>& logged_;
    size_t known_ = size_t(-1);
    std::vector<size_t> index_;
    std::string line_, buffer_;
    guint64 sent_ = 0, skipped_ = 0;
    bool strict_ = false;
    char mark_ = '.';
};

class Importer {
public:
    Importer(Provider* provider, const ImportPlan& plan, GCancellable* cancellable, CorvaneBrennicContractsThreadProgress* progress,
             const StatementLog& log)
        : p_(provider), plan_(plan), cancellable_(cancellable), progress_(progress), log_(log), started_(g_get_monotonic_time()) {}

    gint64 go(GError** error) {
        if (!prepare(error)) return -1;
        if (!exec("BEGIN", error)) return -1;
        GError* failure = nullptr;
        gint64 rows = body(&failure);
        // A cancel that came while nothing ran on the server is seen here: nothing is committed.
        if (rows >= 0 && g_cancellable_set_error_if_cancelled(cancellable_, &failure)) rows = -1;
        if (rows < 0) {
            exec("ROLLBACK", nullptr);
            g_propagate_error(error, failure);
            return -1;
        }
        if (!exec("COMMIT", error)) return -1;
        progress_rows(progress_, guint64(rows), started_);
        return rows;
    }

private:
    void tell(GLogLevelFlags severity, const std::string& sql) const {
        if (log_) log_(severity, sql.c_str(), nullptr);
    }
    bool told(GError* failure, GError** error) const {
        if (log_ && failure) log_(G_LOG_LEVEL_WARNING, nullptr, failure);
        g_propagate_error(error, failure);
        return false;
    }

    // Runs `text`, told to the log first unless `quiet` (a statement run once per row is told once).
    bool exec(const std::string& text, GError** error, gint64* affected = nullptr, const std::vector<const char*>& params = {},
              bool quiet = false) {
        if (!quiet) tell(G_LOG_LEVEL_INFO, text);
        GError* failure = nullptr;
        if (run(p_, text, &failure, affected, params)) return true;
        if (quiet) {
            g_propagate_error(error, failure);
            return false;
        }
        return told(failure, error);
    }
    // A read on the way, told at debug level.
    bool read(const std::string& text, const std::vector<const char*>& params, std::vector<std::vector<std::optional<std::string>>>* rows,
              GError** error, bool quiet = false) {
        if (!quiet) tell(G_LOG_LEVEL_DEBUG, text);
        GError* failure = nullptr;
        if (corvane::dravon::postgre_sql_provider_exec_params(p_, text.c_str(), params, rows, nullptr, &failure)) return true;
        if (quiet) {
            g_propagate_error(error, failure);
            return false;
        }
        return told(failure, error);
    }

    bool prepare(GError** error) {
        action_ = plan_.options.get("ACTION", "append");
        if (action_.empty()) action_ = "append";
        static const std::set<std::string> actions = {"append", "update", "merge", "delete", "replace"};
        if (!actions.count(action_)) {
            g_set_error(error, IMPORT_ERROR, 7, "Unknown import action “%s”.", action_.c_str());
            return false;
        }
        skip_ = plan_.options.flag("CONTINUE", false);
        to_null_ = plan_.options.get("INCONVERTIBLE", "null") != "default";
        table_ = sql::quote_qualified(plan_.schema, plan_.table);
        std::vector<std::vector<std::optional<std::string>>> rows;
        const std::string regclass = table_;
        if (!read("SELECT a.attname, pg_catalog.quote_ident(tn.nspname) || '.' || pg_catalog.quote_ident(t.typname), "
                  "coalesce(a.attnum = ANY(i.indkey), false) "
                  "FROM pg_catalog.pg_attribute a "
                  "JOIN pg_catalog.pg_type t ON t.oid = a.atttypid "
                  "JOIN pg_catalog.pg_namespace tn ON tn.oid = t.typnamespace "
                  "LEFT JOIN pg_catalog.pg_index i ON i.indrelid = a.attrelid AND i.indisprimary "
                  "WHERE a.attrelid = $1::regclass AND a.attnum > 0 AND NOT a.attisdropped AND a.attgenerated = '' "
                  "ORDER BY a.attnum",
                  {regclass.c_str()}, &rows, error))
            return false;
        for (auto& r : rows) targets_.push_back({r[0].value_or(""), r[1].value_or(""), r[2].value_or("f") == "t"});
        for (const auto& [target, source] : plan_.mapping) {
            size_t found = size_t(-1);
            for (size_t i = 0; i < targets_.size() && found == size_t(-1); ++i)
                if (targets_[i].name == target) found = i;
            if (found == size_t(-1)) {
                g_set_error(error, IMPORT_ERROR, 8, "The table %s has no column “%s”.", table_.c_str(), target.c_str());
                return false;
            }
            const std::string& type = targets_[found].type;
            feeds_.push_back({found, source, type == "pg_catalog.json" || type == "pg_catalog.jsonb",
                              type == "pg_catalog.money" ? 1 : type == "pg_catalog._money" ? 2 : 0});
            if (feeds_.back().money) corvane::dravon::postgre_sql_provider_money_format(p_, nullptr, &money_mark_);
        }
        if (feeds_.empty()) {
            g_set_error(error, IMPORT_ERROR, 8, "No column of the table %s is mapped to a column of the file.", table_.c_str());
            return false;
        }
        if (action_ == "update" || action_ == "merge" || action_ == "delete") {
            bool any_key = false;
            for (const auto& t : targets_) any_key = any_key || t.key;
            if (!any_key) {
                g_set_error(error, IMPORT_ERROR, 9, "The table %s has no primary key, so its rows cannot be matched for “%s”.",
                            table_.c_str(), action_.c_str());
                return false;
            }
            for (size_t i = 0; i < targets_.size(); ++i) {
                if (!targets_[i].key) continue;
                bool fed = false;
                for (const auto& f : feeds_) fed = fed || f.target == i;
                if (!fed) {
                    g_set_error(error, IMPORT_ERROR, 9, "The key column “%s” of %s is not mapped, so rows cannot be matched for “%s”.",
                                targets_[i].name.c_str(), table_.c_str(), action_.c_str());
                    return false;
                }
            }
        }
        return true;
    }

    // Sends the file as COPY data; a failure of ours (reading, a bad row without CONTINUE, a
    // cancel) is told apart from the server refusing the data.
    bool send(const std::string& copy, bool numbered, guint64* rows, bool* ours, GError** error) {
        *ours = false;
        guint64 skipped = 0;
        tell(G_LOG_LEVEL_INFO, copy);
        GError* failure = nullptr;
        bool ok = corvane::dravon::postgre_sql_provider_copy_in(
            p_, copy.c_str(),
            [&](CopyWriter& writer, GError** e) {
                CopyRows sink(writer, feeds_, numbered, skip_, cancellable_, progress_, started_, logged_);
                sink.set_strict(plan_.format == Format::Dsv);
                sink.set_money_mark(money_mark_);
                const bool done = read_file(plan_.format, plan_.options, cancellable_, sink, e) && sink.flush(e);
                skipped = sink.skipped();
                if (!done) *ours = true;
                return done;
            },
            rows, &failure);
        skipped_ = skipped;
        if (ok) return true;
        // A failure of ours is the import's own error, not a statement the server refused.
        if (*ours) {
            g_propagate_error(error, failure);
            return false;
        }
        return told(failure, error);
    }

    std::string column_list(const std::set<size_t>& omit = {}) const {
        std::string out;
        for (size_t i = 0; i < feeds_.size(); ++i) {
            if (omit.count(i)) continue;
            if (!out.empty()) out += ", ";
            out += sql::quote_ident(targets_[feeds_[i].target].name);
        }
        return out;
    }

    gint64 body(GError** error) {
        if (action_ == "replace" && !exec("DELETE FROM " + table_, error)) return -1;
        if (action_ == "append" || action_ == "replace") {
            // Straight into the table: the server reads every value as its column's type.
            if (!exec("SAVEPOINT corvane_bulk", error)) return -1;
            guint64 rows = 0;
            bool ours = false;
            GError* failure = nullptr;
            if (send("COPY " + table_ + " (" + column_list() + ") FROM STDIN", false, &rows, &ours, &failure)) {
                if (!exec("RELEASE SAVEPOINT corvane_bulk", error)) return -1;
                return gint64(rows);
            }
            if (ours) {
                g_propagate_error(error, failure);
                return -1;
            }
            // A row the table refuses: go through a staging table to find it.
            g_error_free(failure);
            if (!exec("ROLLBACK TO SAVEPOINT corvane_bulk", error)) return -1;
        }
        return staged(error);
    }

    std::string expr(size_t i, const std::set<size_t>& bad) const {
        const Target& t = targets_[feeds_[i].target];
        if (bad.count(i)) return to_null_ ? "NULL::" + t.type : "DEFAULT";
        return "s.c" + std::to_string(i + 1) + "::" + t.type;
    }

    // The statement of the action over the staged rows, or over one of them ($1).
    std::string statement(bool one, const std::set<size_t>& bad = {}) const {
        const std::string where_row = one ? "s.rn = $1" : "";
        std::set<size_t> omit;
        if (!to_null_) omit = bad;  // DEFAULT: an INSERT leaves the column out
        if (action_ == "append" || action_ == "replace" || action_ == "merge") {
            const std::string cols = column_list(omit);
            std::string text;
            if (cols.empty()) {
                // Every fed value takes its column's default (one row at a time only).
                text = "INSERT INTO " + table_ + " AS d DEFAULT VALUES";
            } else {
                std::string values;
                for (size_t i = 0; i < feeds_.size(); ++i) {
                    if (omit.count(i)) continue;
                    if (!values.empty()) values += ", ";
                    values += expr(i, bad);
                }
                text = "INSERT INTO " + table_ + " AS d (" + cols + ") SELECT " + values + " FROM " + kStage + " s" +
                       (one ? " WHERE " + where_row : "") + " ORDER BY s.rn";
            }
            if (action_ == "merge") {
                std::string keys, sets;
                for (size_t i = 0; i < feeds_.size(); ++i) {
                    const Target& t = targets_[feeds_[i].target];
                    if (t.key) {
                        if (!keys.empty()) keys += ", ";
                        keys += sql::quote_ident(t.name);
                        continue;
                    }
                    if (!sets.empty()) sets += ", ";
                    sets += sql::quote_ident(t.name) + " = " + (omit.count(i) ? std::string("DEFAULT") : "EXCLUDED." + sql::quote_ident(t.name));
                }
                text += " ON CONFLICT (" + keys + ") " + (sets.empty() ? std::string("DO NOTHING") : "DO UPDATE SET " + sets);
            }
            return text;
        }
        std::string match;
        for (size_t i = 0; i < feeds_.size(); ++i) {
            const Target& t = targets_[feeds_[i].target];
            if (!t.key) continue;
            if (!match.empty()) match += " AND ";
            match += "d." + sql::quote_ident(t.name) + " = s.c" + std::to_string(i + 1) + "::" + t.type;
        }
        if (one) match += " AND " + where_row;
        if (action_ == "delete") return "DELETE FROM " + table_ + " AS d USING " + kStage + " s WHERE " + match;
        std::string sets;
        for (size_t i = 0; i < feeds_.size(); ++i) {
            const Target& t = targets_[feeds_[i].target];
            if (t.key) continue;
            if (!sets.empty()) sets += ", ";
            sets += sql::quote_ident(t.name) + " = " + expr(i, bad);
        }
        if (sets.empty()) {  // only keys are fed: the matching rows are counted, nothing changes
            for (size_t i = 0; i < feeds_.size() && sets.empty(); ++i)
                if (targets_[feeds_[i].target].key) sets = sql::quote_ident(targets_[feeds_[i].target].name) + " = d." +
                                                          sql::quote_ident(targets_[feeds_[i].target].name);
        }
        return "UPDATE " + table_ + " AS d SET " + sets + " FROM " + kStage + " s WHERE " + match;
    }

    gint64 staged(GError** error) {
        std::string columns = "rn bigint";
        for (size_t i = 0; i < feeds_.size(); ++i) columns += ", c" + std::to_string(i + 1) + " text";
        if (!exec(join({"CREATE TEMPORARY TABLE corvane_import_stage (", columns, ") ON COMMIT DROP"}), error)) return -1;
        guint64 staged_rows = 0;
        bool ours = false;
        if (!send(join({"COPY ", kStage, " FROM STDIN"}), true, &staged_rows, &ours, error)) return -1;
        if (!exec("SAVEPOINT corvane_bulk", error)) return -1;
        gint64 affected = 0;
        GError* failure = nullptr;
        if (exec(statement(false), &failure, &affected)) {
            if (!exec("RELEASE SAVEPOINT corvane_bulk", error)) return -1;
            return affected;
        }
        g_error_free(failure);
        if (!exec("ROLLBACK TO SAVEPOINT corvane_bulk", error)) return -1;
        return row_by_row(error);
    }

    // Finds the rows the table refuses, one row at a time: each is tried on its own; a row with
    // values its columns cannot take is tried again with those values as NULL when the user asked for
    // that (INCONVERTIBLE "null"); a row that still fails is skipped and logged (CONTINUE) or undoes
    // the import, naming the row and the column whose value it could not take. A value is never
    // turned into another one the user did not ask for.
    gint64 row_by_row(GError** error) {
        // NULL when the text is a value of the type, else the server's reason.
        if (!exec("CREATE FUNCTION pg_temp.corvane_castable(v text, t text) RETURNS text LANGUAGE plpgsql AS "
                  "$corvane$ BEGIN EXECUTE 'SELECT $1::' || t USING v; RETURN NULL; "
                  "EXCEPTION WHEN others THEN RETURN SQLERRM; END $corvane$",
                  error))
            return -1;
        std::vector<std::vector<std::optional<std::string>>> numbers;
        if (!read(join({"SELECT rn FROM ", kStage, " ORDER BY rn"}), {}, &numbers, error)) return -1;
        if (progress_) {
            g_rec_mutex_lock(&progress_->lock);
            progress_->total_count = numbers.size();
            progress_->processed_count = 0;
            g_rec_mutex_unlock(&progress_->lock);
        }
        std::string check = "SELECT ";
        for (size_t i = 0; i < feeds_.size(); ++i) {
            if (i) check += ", ";
            check += "pg_temp.corvane_castable(s.c" + std::to_string(i + 1) + ", " + sql::quote_literal(targets_[feeds_[i].target].type) + ")";
        }
        check += join({" FROM ", kStage, " s WHERE s.rn = $1"});
        const std::string one = statement(true);
        // Run once per row ($1 the row's number), each in a savepoint of its own: told once.
        tell(G_LOG_LEVEL_INFO, one);
        tell(G_LOG_LEVEL_DEBUG, check);
        gint64 total = 0;
        guint64 done = 0;
        for (const auto& r : numbers) {
            const std::string rn = r[0].value_or("0");
            const std::vector<const char*> params = {rn.c_str()};
            if (g_cancellable_set_error_if_cancelled(cancellable_, error)) return -1;
            if (!exec("SAVEPOINT corvane_row", error, nullptr, {}, true)) return -1;
            gint64 affected = 0;
            GError* failure = nullptr;
            std::set<size_t> bad;  // the values the row's columns cannot take
            std::map<size_t, std::string> reasons;  // and why
            bool ok = exec(one, &failure, &affected, params, true);
            if (!ok) {
                if (!exec("ROLLBACK TO SAVEPOINT corvane_row", error, nullptr, {}, true)) {
                    g_error_free(failure);
                    return -1;
                }
                std::vector<std::vector<std::optional<std::string>>> verdict;
                if (!read(check, params, &verdict, error, true)) {
                    g_error_free(failure);
                    return -1;
                }
                bool key_bad = false;
                for (size_t i = 0; !verdict.empty() && i < feeds_.size(); ++i)
                    if (verdict[0][i]) {
                        bad.insert(i);
                        reasons[i] = *verdict[0][i];
                        key_bad = key_bad || targets_[feeds_[i].target].key;
                    }
                if (!bad.empty() && !key_bad && action_ != "delete" && to_null_) {
                    GError* again = nullptr;
                    ok = exec("SAVEPOINT corvane_row", error, nullptr, {}, true) && exec(statement(true, bad), &again, &affected, params, true);
                    if (!ok) {
                        exec("ROLLBACK TO SAVEPOINT corvane_row", nullptr, nullptr, {}, true);
                        if (again) {
                            g_error_free(failure);
                            failure = again;
                        }
                    }
                }
            }
            if (ok) {
                // The first try's failure, when the row went in on the second: with its bad
                // values as NULL, each of them named.
                if (failure)
                    for (size_t i : bad)
                        changed_value(progress_, "Row " + rn + ", column “" + targets_[feeds_[i].target].name +
                                                     "” set to NULL: " + short_reason(reasons[i]));
                g_clear_error(&failure);
                if (!exec("RELEASE SAVEPOINT corvane_row", error, nullptr, {}, true)) return -1;
                total += affected;
            } else {
                std::string message = "Row " + rn;
                if (!bad.empty()) message += ", column “" + targets_[feeds_[*bad.begin()].target].name + "”";
                message += ": " + server_message(failure);
                if (failure) g_error_free(failure);
                if (!skip_) {
                    g_set_error_literal(error, IMPORT_ERROR, 10, message.c_str());
                    return -1;
                }
                skip_row(progress_, message);
                if (!exec("RELEASE SAVEPOINT corvane_row", error, nullptr, {}, true)) return -1;
            }
            if ((++done & 63) == 0) progress_rows(progress_, done, started_);
        }
        return total;
    }

    Provider* p_;
    const ImportPlan& plan_;
    GCancellable* cancellable_;
    CorvaneBrennicContractsThreadProgress* progress_;
    const StatementLog& log_;
    gint64 started_;
    std::string action_, table_;
    bool skip_ = false, to_null_ = true;
    char money_mark_ = '.';
    std::vector<Target> targets_;
    std::vector<Feed> feeds_;
    guint64 skipped_ = 0;
    std::set<guint64> logged_;
};

}  // namespace

gint64 import_file(CorvaneProvidersContractsIProvider* provider, const ImportPlan& plan, GCancellable* cancellable,
                   CorvaneBrennicContractsThreadProgress* progress, const StatementLog& log, GError** error) {
    Importer importer(provider, plan, cancellable, progress, log);
    return importer.go(error);
}

}  // namespace corvane::brennic::data
