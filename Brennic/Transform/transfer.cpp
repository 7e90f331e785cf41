#include "Brennic/Transform/transfer.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>
#include <glib/gi18n-lib.h>

#include "Brennic/Engines/table_rows_writer.hpp"
#include "Brennic/Helpers/sql_splitter.hpp"
#include "Brennic/Supports/Database/catalog_objects.hpp"
#include "Brennic/Supports/Database/dependency_order.hpp"
#include "Brennic/Supports/Database/postgre_sql_session.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"
#include "Brennic/Transform/transfer_arrivals.hpp"
#include "Brennic/Transform/transfer_keys.hpp"
#include "Common/ref.hpp"
#include "Providers/Contracts/value_money.hpp"
#include "Providers/Contracts/server.hpp"
#include "Providers/Supports/PostgreSQL/postgre_sql_copy.hpp"
#include "Providers/Supports/PostgreSQL/postgre_sql_stream.hpp"

using namespace corvane;
namespace sql = corvane::brennic::sql;
namespace catalog = corvane::brennic::catalog;
using Connection = CorvaneBrennicContractsDatabaseIConnection;
using Progress = CorvaneBrennicContractsThreadProgress;
using Rows = std::vector<std::vector<std::optional<std::string>>>;
using Server = CorvaneProvidersContractsServer;

// The target objects the user was shown as dropped (see show_drops), read by each run as it starts.
struct ShownDrops {
    std::mutex lock;
    std::optional<std::set<std::string>> keys;
};

struct _CorvaneBrennicTransformTransfer {
    GObject parent_instance;
    GeeHashMap* options;  // the assistant's live map (a reference)
    CorvaneBrennicContractsDatabaseIConnection* source;
    CorvaneBrennicContractsDatabaseIConnection* target;
    CorvaneProvidersContractsServer* source_profile;  // taken by initialize for the run
    CorvaneProvidersContractsServer* target_profile;
    Progress* progress;
    ShownDrops* shown;
};

static void transfer_iface_init(CorvaneBrennicTransformITransformInterface* iface);

G_DEFINE_FINAL_TYPE_WITH_CODE(CorvaneBrennicTransformTransfer, corvane_brennic_transform_transfer, G_TYPE_OBJECT,
                              G_IMPLEMENT_INTERFACE(CORVANE_BRENNIC_TRANSFORM_TYPE_ITRANSFORM, transfer_iface_init))

namespace {

using Self = CorvaneBrennicTransformTransfer;
const GQuark kDomain = g_quark_from_static_string("PostgreSQL");

// ---- Talking to one of the run's own connections

// Each statement goes to the log of the connection's profile, with its database, as the
// connection's own do: the target's writes at information level, the source's reads at debug level.
class Db {
public:
    Db(Ref<Connection> c, GLogLevelFlags level) : c_(std::move(c)), level_(level) {}
    Connection* get() const { return c_.get(); }
    bool with(const std::function<bool(CorvaneProvidersContractsIProvider*, GError**)>& work, GError** error) {
        return brennic::pg::connection_with_provider(c_.get(), work, error);
    }
    // Runs `work` for the statement `text`, logged before it runs and, when it fails, with why.
    bool logged(const std::string& text, const std::function<bool(CorvaneProvidersContractsIProvider*, GError**)>& work, GError** error) {
        return with([&](CorvaneProvidersContractsIProvider* p, GError** e) {
            brennic::pg::log_statement(c_.get(), level_, text.c_str());
            const bool ok = work(p, e);
            if (!ok && e) brennic::pg::log_failure(c_.get(), *e);
            return ok;
        }, error);
    }
    bool exec(const std::string& text, GError** error, const std::vector<const char*>& params = {}) {
        return logged(text, [&](CorvaneProvidersContractsIProvider* p, GError** e) {
            return dravon::postgre_sql_provider_exec_params(p, text.c_str(), params, nullptr, nullptr, e);
        }, error);
    }
    bool query(const std::string& text, const std::vector<const char*>& params, Rows& out, GError** error) {
        out.clear();
        return with([&](CorvaneProvidersContractsIProvider* p, GError** e) {
            brennic::pg::log_statement(c_.get(), G_LOG_LEVEL_DEBUG, text.c_str());
            const bool ok = dravon::postgre_sql_provider_exec_params(p, text.c_str(), params, &out, nullptr, e);
            if (!ok && e) brennic::pg::log_failure(c_.get(), *e);
            return ok;
        }, error);
    }
    void close() {
        if (c_) corvane_brennic_contracts_database_iconnection_close(c_.get());
    }

private:
    Ref<Connection> c_;
    GLogLevelFlags level_;
};

std::string cell(const Rows& rows, size_t r, size_t c) {
    return r < rows.size() && c < rows[r].size() && rows[r][c] ? *rows[r][c] : std::string();
}

std::vector<std::string> split_text(const std::string& text, char sep) {
    std::vector<std::string> out;
    if (text.empty()) return out;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(sep, start);
        out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return out;
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Whether `filter` stays one expression inside the parentheses the engine puts around it: no ";"
// and no closing parenthesis without its opening one outside quotes, strings and comments.
bool filter_is_one_expression(const std::string& filter) {
    int depth = 0;
    for (size_t i = 0; i < filter.size(); ++i) {
        const char ch = filter[i];
        if (ch == '\'' || ch == '"') {
            size_t j = i + 1;
            for (; j < filter.size(); ++j) {
                if (filter[j] != ch) continue;
                if (j + 1 < filter.size() && filter[j + 1] == ch) { ++j; continue; }
                break;
            }
            if (j >= filter.size()) return false;
            i = j;
        } else if (ch == '-' && i + 1 < filter.size() && filter[i + 1] == '-') {
            return false;  // a line comment would swallow the closing parenthesis
        } else if (ch == '/' && i + 1 < filter.size() && filter[i + 1] == '*') {
            return false;
        } else if (ch == '$') {
            return false;  // dollar quoting has no place in a row condition
        } else if (ch == ';') {
            return false;
        } else if (ch == '(') {
            ++depth;
        } else if (ch == ')') {
            if (--depth < 0) return false;
        }
    }
    return depth == 0;
}

// ---- The run

struct Column {
    std::string name, type, def, identity, generated, collation, comment;
    bool not_null = false;
    bool local = true;  // the table's own, not only one it inherits
    // The sequence the column draws from: its identity's, or the one its default calls (a serial
    // column's, owned by the column), with the options it was made with.
    std::string sequence_schema, sequence, sequence_type, sequence_options, sequence_owner;
    bool sequence_owned = false;
};

struct Object {
    std::string kind, schema, name;  // source
    std::string target_name;
    std::string owner;                  // the owner the run gave it on the target ("" when it made nothing)
    std::vector<std::string> dropped;  // what the run dropped on the target for it, as the output names it
    bool advanced = false;
    bool view_as_table = false;
    std::string fields, records;
    long batch = 1000;
    bool done = false;
    std::map<std::string, std::string> renames;  // source column -> target column (when a map is given)
    bool mapped = false;
    bool made = false;     // the run made it (a table: not one the target had)
    bool attached = false; // a partition attached to its parent made by the run
    std::string security;  // a made table's row-level security, its policies made once every object is there
};

// What one run works from: the options as it reads them, the two profiles it connects with, and
// where it reports.
struct RunInputs {
    std::map<std::string, std::string> keys;
    Ref<Server> source_profile, target_profile;
    Progress* progress = nullptr;         // borrowed; NULL when the run only reads its arrivals
    GCancellable* cancellable = nullptr;  // borrowed, or NULL
    std::optional<std::set<std::string>> shown;  // the drops the user was shown (see show_drops)
};

class Run {
public:
    explicit Run(RunInputs in) : in_(std::move(in)) {}

    void start() {
        const gint64 started = g_get_monotonic_time();
        started_ = started;
        read_options();
        Error error;
        if (!open(error.out())) {
            fail_message(std::string(_("Failed to open the connections: ")) + error->message);
            finish();
            return;
        }
        update([&](Progress* p) { p->total_count = objects_.size(); });
        if (several_) {
            say(std::string(_("Transfer from ")) + source_db_ + _(" to ") + target_db_ + ": " +
                _("the objects come from several schemas, each goes to the schema of its own name"));
            if (!make_schemas()) {
                finish();
                return;
            }
        } else {
            say(std::string(_("Transfer from ")) + source_db_ + "." + moved_schema_ + _(" to ") + target_db_ + "." + target_schema_);
            if (option("CREATE_SCHEMA", false) && !make_schema(moved_schema_, target_schema_)) {
                finish();
                return;
            }
        }
        // A database or schema chosen whole is made whole: also a schema with nothing chosen in it.
        {
            std::vector<std::string> whole;
            Error e;
            if (!whole_schemas(whole, e.out())) {
                fail_message(std::string(_("What the objects need could not be read: ")) + e->message);
                finish();
                return;
            }
            for (const auto& schema : whole)
                if (!make_schema(schema, target_schema_of(schema))) {
                    finish();
                    return;
                }
        }
        std::vector<catalog::Definition> needed;
        bool stop = false;
        {
            Error e;
            if (!prerequisites(needed, e.out())) {
                fail_message(std::string(_("What the objects need could not be read: ")) + e->message);
                stop = !option("CONTINUE", false);
            }
        }
        if (!stop) say_bound(needed);
        stop = stop || (!make_prerequisites(needed) && !option("CONTINUE", false));
        for (size_t i : creation_order()) {
            if (stop || cancelled()) break;
            if (!transfer_object(objects_[i])) stop = !option("CONTINUE", false);
        }
        // What refers to other objects comes last, when they are all there.
        if (!stop && !cancelled() && option("FOREIGN", true) && option("TABLE", true)) add_foreign_keys();
        if (!stop && !cancelled() && option("TRIGGER", true) && option("TABLE", true)) add_triggers();
        if (!stop && !cancelled() && option("TABLE", true)) add_rules();
        if (!stop && !cancelled()) add_policies();
        if (cancelled()) say(_("Stopped: the transfer was cancelled."));
        else if (stop) say(_("Stopped after the failure (\"Continue on error\" is off)."));
        say_left_out();
        finish();
    }

    // What the run would find and do on its target, read without changing anything there.
    bool arrivals(brennic::transfer::Arrivals& out, GError** error) {
        reading_ = true;
        read_options();
        const bool ok = open(error) && read_arrivals(out, error);
        close();
        return ok;
    }

private:
    RunInputs in_;
    bool reading_ = false;  // only reading what the run would find: nothing is written
    gint64 started_ = 0;
    std::optional<Db> src_, tgt_;
    // A cancel closes both connections: what runs stops, the target's open transaction is rolled back.
    std::unique_ptr<brennic::pg::CloseOnCancel> stop_src_, stop_tgt_;

    GCancellable* cancellable() const { return in_.cancellable; }
    bool cancelled() const { return g_cancellable_is_cancelled(cancellable()); }
    std::string source_db_, source_schema_, target_db_, target_schema_;
    // The objects' own schema when they all come from one: it becomes the target schema. When they
    // come from several, each keeps its schema's name on the target.
    std::string moved_schema_;
    bool several_ = false;
    std::optional<brennic::transfer::Placement> placement_;  // the summary page places the objects alike
    std::vector<Object> objects_;
    std::map<std::string, std::string> results_;  // OPTION|RESULT|* copies
    std::set<std::string> target_roles_;          // the roles of the target's server the run may give objects to
    std::set<std::string> all_roles_;             // every role of the target's server: those a grant or policy may name
    std::string target_role_;                     // the role the run connects to the target as
    std::vector<std::string> left_;               // what the run leaves out, said at its end
    std::set<std::string> made_schemas_;          // the target schemas the run made (with their grants)
    std::set<std::pair<std::string, std::string>> made_first_routines_;  // the routines made (or found) before the objects, by source schema and name

    // -- options
    std::string opt(const char* key) {
        auto found = in_.keys.find(key);
        return found == in_.keys.end() ? std::string() : found->second;
    }
    bool option(const char* name, bool absent) {
        auto it = results_.find(name);
        return it == results_.end() ? absent : it->second == "true";
    }

    void read_options() {
        source_db_ = opt("OPTION|SOURCE|DATABASE");
        source_schema_ = opt("OPTION|SOURCE|SCHEMA");
        target_db_ = opt("OPTION|TARGET|DATABASE");
        target_schema_ = opt("OPTION|TARGET|SCHEMA");
        const auto& keys = in_.keys;
        const std::string result = "OPTION|RESULT|";
        for (const auto& [k, v] : keys)
            if (k.compare(0, result.size(), result) == 0) results_[k.substr(result.size())] = v;
        for (const auto& [k, v] : keys) {
            auto parsed = brennic::transfer::parse_object_key(k);
            if (!parsed || parsed->setting != "MODE") continue;
            if (!brennic::transfer::moved_kind(parsed->kind)) continue;
            Object o;
            o.kind = parsed->kind;
            o.schema = parsed->schema.empty() ? source_schema_ : parsed->schema;
            o.name = parsed->name;
            o.target_name = o.name;
            o.advanced = v == "true";
            if (o.advanced) {
                auto get = [&](const char* setting) -> std::optional<std::string> {
                    auto found = keys.find(brennic::transfer::object_key(parsed->kind, parsed->schema, parsed->name, setting));
                    if (found == keys.end()) return std::nullopt;
                    return found->second;
                };
                if (auto n = get("NAME"); n && !trim(*n).empty()) o.target_name = trim(*n);
                if (auto f = get("FIELDS"); f && *f != "ALL") o.fields = *f;
                if (auto r = get("RECORDS"); r && *r != "ALL") o.records = *r;
                if (auto b = get("BATCH")) {
                    long n = std::strtol(b->c_str(), nullptr, 10);
                    if (n > 0) o.batch = n;
                }
                if (auto t = get("VIEW2TABLE")) o.view_as_table = *t == "true";
            }
            objects_.push_back(std::move(o));
        }
        std::set<std::string> schemas;
        for (const auto& o : objects_) schemas.insert(o.schema);
        placement_.emplace(source_schema_, target_schema_, schemas);
        several_ = placement_->several();
        moved_schema_ = placement_->moved_schema();
        target_schema_ = placement_->target_schema();
    }

    static bool table_kind(const std::string& kind) { return kind == "table"; }
    static bool view_kind(const std::string& kind) { return kind == "view" || kind == "materialized"; }
    static bool routine_kind(const std::string& kind) { return kind == "function" || kind == "procedure"; }

    // Where the objects of a source schema go on the target.
    std::string target_schema_of(const std::string& source_schema) const {
        return placement_ ? placement_->target_schema_of(source_schema) : source_schema;
    }

    // -- progress
    template <typename F> void update(F change) {
        Progress* p = in_.progress;
        if (!p) return;
        corvane_brennic_contracts_thread_progress_lock(p);
        change(p);
        p->elapsed = g_get_monotonic_time() - started_;
        corvane_brennic_contracts_thread_progress_unlock(p);
    }
    void say(const std::string& text) {
        if (in_.progress) corvane_brennic_contracts_thread_progress_offer(in_.progress, text.c_str());
        update([](Progress*) {});
    }
    void fail_message(const std::string& text) {
        say(text);
        update([](Progress* p) { p->error_count++; });
    }
    void close() {
        if (src_) {
            Error ignored;
            src_->exec("ROLLBACK", ignored.out());
            src_->close();
        }
        if (tgt_) tgt_->close();
    }
    void finish() {
        close();
        say(std::string(_("Finished.")));
        update([](Progress* p) { p->finished = TRUE; });
    }

    bool open(GError** error) {
        auto s = brennic::open_own_connection(in_.source_profile.get(), source_db_.c_str(), error);
        if (!s) return false;
        src_.emplace(std::move(s), G_LOG_LEVEL_DEBUG);
        stop_src_ = std::make_unique<brennic::pg::CloseOnCancel>(cancellable(), src_->get());
        auto t = brennic::open_own_connection(in_.target_profile.get(), target_db_.c_str(), error);
        if (!t) return false;
        tgt_.emplace(std::move(t), G_LOG_LEVEL_INFO);
        stop_tgt_ = std::make_unique<brennic::pg::CloseOnCancel>(cancellable(), tgt_->get());
        if (!src_->exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", error)) return false;
        // Objects of one schema: its names come out of the catalogue unqualified, and the target
        // creates them in its schema. Objects of several: every name comes out qualified (an empty
        // path), and the target reads them with an empty path too, so each names what it named.
        // An unqualified name the source read in its own schema names, on the target, what the run
        // made of it in the target schema, else the object of the source's schema itself: a default,
        // check or index expression of a table moved into another schema that calls a routine the
        // run does not move (work.f) still calls that routine. (Triggers name theirs qualified.)
        const std::string source_path = several_ ? std::string() : sql::quote_ident(moved_schema_);
        const std::string target_path = several_                        ? std::string()
                                        : moved_schema_ == target_schema_ ? sql::quote_ident(target_schema_)
                                                                          : sql::quote_ident(target_schema_) + ", " + sql::quote_ident(moved_schema_);
        if (!src_->exec("SELECT pg_catalog.set_config('search_path', $1, true)", error, {source_path.c_str()})) return false;
        // What the run makes keeps the owner the source gives it, where the target has that role and
        // the run's role may hand objects to it.
        Rows roles;
        if (!tgt_->query("SELECT r.rolname FROM pg_catalog.pg_roles r WHERE pg_catalog.pg_has_role(CURRENT_USER, r.oid, 'MEMBER') "
                         "OR (SELECT s.rolsuper FROM pg_catalog.pg_roles s WHERE s.rolname = CURRENT_USER)",
                         {}, roles, error))
            return false;
        for (size_t r = 0; r < roles.size(); ++r) target_roles_.insert(cell(roles, r, 0));
        if (!tgt_->query("SELECT rolname FROM pg_catalog.pg_roles", {}, roles, error)) return false;
        for (size_t r = 0; r < roles.size(); ++r) all_roles_.insert(cell(roles, r, 0));
        if (!tgt_->query("SELECT CURRENT_USER::text", {}, roles, error)) return false;
        target_role_ = cell(roles, 0, 0);
        // A routine is checked when it runs, not when it is made: it may read a table made after it.
        if (!tgt_->exec("SET check_function_bodies = false", error)) return false;
        if (!tgt_->exec("SELECT pg_catalog.set_config('search_path', $1, false)", error, {target_path.c_str()})) return false;
        return drop_member_routines(error);
    }

    // A routine that belongs to an extension or is a type's own (a range's constructors) comes with
    // that extension or type: a profile that names one copies nothing of its own for it.
    bool drop_member_routines(GError** error) {
        std::vector<Object> kept;
        for (auto& o : objects_) {
            if (routine_kind(o.kind)) {
                Rows rows;
                if (!src_->query("SELECT bool_and(" + std::string(kMemberRoutine) + ") FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n "
                                 "ON n.oid = p.pronamespace WHERE n.nspname = $1 AND p.proname = $2 AND p.prokind = $3",
                                 {o.schema.c_str(), o.name.c_str(), o.kind == "procedure" ? "p" : "f"}, rows, error))
                    return false;
                if (cell(rows, 0, 0) == "t") {
                    left_.push_back(label(o) + " (it comes with its type or extension)");
                    continue;
                }
            }
            kept.push_back(std::move(o));
        }
        objects_ = std::move(kept);
        return true;
    }

    // The schemas of the objects that the target lacks, with their comments. They belong to the
    // target connection's user, like everything else the run makes.
    bool make_schemas() {
        std::set<std::string> schemas;
        for (const auto& o : objects_) schemas.insert(o.schema);
        for (const auto& schema : schemas)
            if (!make_schema(schema, schema)) return false;
        return true;
    }

    // Makes the schema `target` for the objects of the source's `schema` when the target lacks it,
    // with that schema's comment, owner (where the target has the role) and privileges.
    bool make_schema(const std::string& schema, const std::string& target) {
        Error error;
        Rows found, source;
        bool ok = tgt_->query("SELECT 1 FROM pg_catalog.pg_namespace WHERE nspname = $1", {target.c_str()}, found, error.out());
        if (ok && !found.empty()) return true;
        ok = ok && src_->query("SELECT coalesce(pg_catalog.obj_description(oid, 'pg_namespace'), ''), pg_catalog.pg_get_userbyid(nspowner), "
                               "'n' || oid FROM pg_catalog.pg_namespace WHERE nspname = $1",
                               {schema.c_str()}, source, error.out());
        const std::string name = sql::quote_ident(target), owner = kept_owner(cell(source, 0, 1));
        ok = ok && tgt_->exec("CREATE SCHEMA " + name, error.out());
        if (ok && !cell(source, 0, 0).empty()) ok = tgt_->exec("COMMENT ON SCHEMA " + name + " IS " + sql::quote_literal(cell(source, 0, 0)), error.out());
        if (ok && !owner.empty()) ok = tgt_->exec("ALTER SCHEMA " + name + " OWNER TO " + sql::quote_ident(owner), error.out());
        std::string granted;
        if (ok && !cell(source, 0, 2).empty())
            ok = catalog::privileges(source_query(), cell(source, 0, 2), "SCHEMA " + name, copy(), granted, left_, error.out()) &&
                 run_script(granted, error.out());
        if (!ok) {
            fail_message(std::string(_("Failed to make the schema ")) + name + ": " + (error ? error->message : ""));
            return false;
        }
        say(std::string(_("Schema ")) + name + " " + _("made"));
        made_schemas_.insert(target);
        return true;
    }

    // The objects in an order the target can make them in: what one needs (the tables, row types
    // and routines its columns, checks, indexes, query or signature use) before it; otherwise
    // tables, then routines, then views.
    std::vector<size_t> creation_order() {
        std::vector<size_t> given;
        for (auto group : {table_kind, routine_kind, view_kind})
            for (size_t i = 0; i < objects_.size(); i++)
                if (group(objects_[i].kind)) given.push_back(i);
        std::vector<std::string> keys;
        for (size_t i : given) keys.push_back("o" + std::to_string(i));
        std::multimap<std::string, std::string> needs;
        Rows rows;
        Error error;
        std::map<std::string, std::string> owner;  // catalogue key -> object key
        for (size_t i = 0; i < objects_.size() && !error; i++) {
            const Object& o = objects_[i];
            if (routine_kind(o.kind))
                src_->query("SELECT 'p' || p.oid FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
                            "WHERE n.nspname = $1 AND p.proname = $2 AND p.prokind = $3",
                            {o.schema.c_str(), o.name.c_str(), o.kind == "procedure" ? "p" : "f"}, rows, error.out());
            else
                src_->query("SELECT 'r' || pg_catalog.to_regclass($1)::oid", {source_relation(o).c_str()}, rows, error.out());
            for (size_t r = 0; r < rows.size(); ++r)
                if (!cell(rows, r, 0).empty()) owner[cell(rows, r, 0)] = "o" + std::to_string(i);
        }
        std::multimap<std::string, std::string> pairs;
        if (!error && objects_.size() > 1 && catalog::needs(source_query(), pairs, error.out())) {
            for (const auto& [dependent, needed] : pairs) {
                auto from = owner.find(dependent), to = owner.find(needed);
                if (from != owner.end() && to != owner.end() && from->second != to->second) needs.emplace(from->second, to->second);
            }
        }
        if (error) say(std::string(_("The order of the objects could not be read: ")) + error->message);
        std::vector<size_t> out;
        for (size_t k : brennic::deps::dependency_order(keys, needs)) out.push_back(given[k]);
        return out;
    }

    // The owner a made object takes: the source's owner when the target has that role (and the run
    // may give objects to it), else none: the run's own role keeps it.
    std::string kept_owner(const std::string& source_owner) const { return target_roles_.count(source_owner) ? source_owner : std::string(); }
    // The owner an object the run makes has: the one it keeps, else the run's own role.
    std::string made_owner(const std::string& source_owner) const {
        const std::string kept = kept_owner(source_owner);
        return kept.empty() ? target_role_ : kept;
    }

    // -- What the objects need first, their privileges and policies, and what the run leaves out

    catalog::Query source_query() {
        return [this](const std::string& text, catalog::Rows& rows, GError** error) { return src_->query(text, {}, rows, error); };
    }
    catalog::Query target_query() {
        return [this](const std::string& text, catalog::Rows& rows, GError** error) { return tgt_->query(text, {}, rows, error); };
    }
    // How the run names what it makes: in the schemas its objects go to, granting to and owned by
    // roles the target has.
    catalog::Copy copy() const {
        catalog::Copy c;
        c.place = [this](const std::string& schema) { return target_schema_of(schema); };
        c.grantee = [this](const std::string& role) { return all_roles_.count(role) > 0; };
        c.owner = [this](const std::string& role) { return !kept_owner(role).empty(); };
        return c;
    }
    // Runs the statements of a script on the target, one by one.
    bool run_script(const std::string& text, GError** error) {
        StrV list(corvane_brennic_helpers_sql_splitter_split(text.c_str(), nullptr));
        for (gchar** statement = list.get(); statement && *statement; statement++) {
            std::string one = sql::without_final_semicolon(*statement);
            if (!trim(one).empty() && !tgt_->exec(one, error)) return false;
        }
        return true;
    }
    // The catalogue keys of the run's objects: a relation's, every overload of a routine's.
    bool object_keys(std::vector<std::string>& keys, GError** error) {
        for (const auto& o : objects_) {
            Rows rows;
            if (routine_kind(o.kind)) {
                if (!src_->query("SELECT 'p' || p.oid FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
                                 "WHERE n.nspname = $1 AND p.proname = $2 AND p.prokind = $3",
                                 {o.schema.c_str(), o.name.c_str(), o.kind == "procedure" ? "p" : "f"}, rows, error))
                    return false;
            } else if (!src_->query("SELECT 'r' || pg_catalog.to_regclass($1)::oid", {source_relation(o).c_str()}, rows, error)) {
                return false;
            }
            for (size_t r = 0; r < rows.size(); ++r)
                if (!cell(rows, r, 0).empty()) keys.push_back(cell(rows, r, 0));
        }
        return true;
    }
    // Whether the user chose the database, or the schema `name`, whole.
    bool chosen_whole(const char* kind, const std::string& name) const {
        return in_.keys.count(brennic::transfer::object_key(kind, "", name, "MODE")) > 0;
    }
    // The schemas chosen whole: every schema of a database chosen whole.
    bool whole_schemas(std::vector<std::string>& out, GError** error) {
        if (chosen_whole("database", source_db_)) {
            Rows rows;
            if (!src_->query("SELECT n.nspname FROM pg_catalog.pg_namespace n WHERE n.nspname NOT LIKE 'pg\\_%' AND n.nspname <> 'information_schema' "
                             "AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_depend x WHERE x.classid = 'pg_catalog.pg_namespace'::pg_catalog.regclass "
                             "AND x.objid = n.oid AND x.deptype = 'e') ORDER BY 1",
                             {}, rows, error))
                return false;
            for (size_t r = 0; r < rows.size(); ++r) out.push_back(cell(rows, r, 0));
            return true;
        }
        std::set<std::string> schemas;
        for (const auto& o : objects_) schemas.insert(o.schema);
        for (const auto& schema : schemas)
            if (chosen_whole("schema", schema)) out.push_back(schema);
        return true;
    }
    // What the objects need made before them that is none of them: the extensions they use, their
    // types and domains, the sequences their defaults call, the routines a default, check, index or
    // trigger calls; and what the schemas chosen whole hold besides tables, views and routines (their
    // standalone sequences, types and domains; a whole database's extensions). In the order they can
    // be made in.
    bool prerequisites(std::vector<catalog::Definition>& out, GError** error) {
        std::vector<std::string> keys;
        if (!object_keys(keys, error)) return false;
        std::multimap<std::string, std::string> needs;
        if (!catalog::needs(source_query(), needs, error)) return false;
        std::set<std::string> given(keys.begin(), keys.end()), seen(keys.begin(), keys.end());
        std::vector<std::string> wanted, members, schemas;
        if (!whole_schemas(schemas, error)) return false;
        for (const auto& schema : schemas)
            if (!catalog::schema_members(source_query(), schema, members, error)) return false;
        if (chosen_whole("database", source_db_) && !catalog::extension_keys(source_query(), members, error)) return false;
        for (const auto& k : members)
            if (!given.count(k) && seen.insert(k).second) wanted.push_back(k);
        for (std::vector<std::string> more = catalog::needed(needs, keys); !more.empty();) {
            std::vector<std::string> next;
            for (const auto& k : more)
                if (!given.count(k) && seen.insert(k).second) next.push_back(k);
            wanted.insert(wanted.end(), next.begin(), next.end());
            more = next.empty() ? next : catalog::needed(needs, next);
        }
        // What the schemas' own members need in turn (a domain's type of an extension).
        for (std::vector<std::string> more = catalog::needed(needs, members); !more.empty();) {
            std::vector<std::string> next;
            for (const auto& k : more)
                if (!given.count(k) && seen.insert(k).second) next.push_back(k);
            wanted.insert(wanted.end(), next.begin(), next.end());
            more = next.empty() ? next : catalog::needed(needs, next);
        }
        std::vector<catalog::Definition> found;
        if (!catalog::definitions(source_query(), wanted, copy(), found, error)) return false;
        std::vector<std::string> order;
        for (const auto& d : found) order.push_back(d.key);
        for (size_t i : brennic::deps::dependency_order(order, needs)) out.push_back(std::move(found[i]));
        return true;
    }
    // Whether the target has what `d` makes.
    bool present(const catalog::Definition& d, GError** error) {
        Rows rows;
        if (!tgt_->query(catalog::present_sql(d), {}, rows, error)) return false;
        return cell(rows, 0, 0) == "true";
    }
    static std::string shown(const catalog::Definition& d) { return d.kind + " " + (d.target.empty() ? sql::quote_ident(d.name) : d.target); }
    // Makes what the objects need and the target lacks, each in its own transaction (with
    // TRANSACTION), and sets the positions of the sequences it makes. False after a failure.
    bool make_prerequisites(const std::vector<catalog::Definition>& list) {
        const bool tx = option("TRANSACTION", true);
        for (const auto& d : list) {
            if (cancelled()) return false;
            if (d.kind == "function" || d.kind == "procedure") made_first_routines_.emplace(d.schema, d.name);
            Error e;
            bool there = present(d, e.out());
            if (e) {
                fail_message(shown(d) + " " + _("failed: ") + e->message);
                return false;
            }
            if (there) continue;
            // Its schema first, as the source has it, where the target lacks it.
            if (!make_schema(d.schema, target_schema_of(d.schema))) return false;
            bool ok = !tx || tgt_->exec("BEGIN", e.out());
            ok = ok && run_script(d.create + d.position + d.privileges, e.out());
            if (ok && tx) ok = tgt_->exec("COMMIT", e.out());
            if (!ok) {
                Error ignored;
                if (tx) tgt_->exec("ROLLBACK", ignored.out());
                fail_message(shown(d) + " " + _("failed: ") + (e ? e->message : ""));
                return false;
            }
            left_.insert(left_.end(), d.left_out.begin(), d.left_out.end());
            say(shown(d) + " " + _("made (the objects need it)"));
        }
        return true;
    }
    // A made table's privileges and row-level security (its policies come later), right after it
    // is made: never more access than the source gives.
    bool secure_table(Object& o, GError** error) {
        const std::string target = target_relation(o);
        Rows rows;
        if (!src_->query("SELECT 'r' || pg_catalog.to_regclass($1)::oid", {source_relation(o).c_str()}, rows, error)) return false;
        const std::string key = cell(rows, 0, 0);
        std::map<std::string, catalog::RowSecurity> security;
        if (!catalog::read_row_security(source_query(), " = " + key.substr(1) + "::pg_catalog.oid", security, error)) return false;
        const catalog::RowSecurity& rls = security[key.substr(1)];
        o.security = catalog::policies_text(rls.policies);
        std::string text = catalog::row_security_statements({}, catalog::RowSecurity{rls.state, {}}, target, copy());
        // A table whose fields change keeps no column privileges (they name the old columns).
        if (o.mapped || !keeps_names(o)) {
            std::map<std::string, std::vector<catalog::Privilege>> found;
            if (!catalog::read_privileges(source_query(), 'r', " = " + key.substr(1) + "::pg_catalog.oid", found, error)) return false;
            std::vector<catalog::Privilege> kept;
            for (const auto& p : found[key.substr(1)])
                if (p.privilege.find(' ') == std::string::npos) kept.push_back(p);
                else left_.push_back(p.privilege + " on " + target + " to " + sql::quote_ident(p.grantee));
            text += catalog::privilege_statements({}, kept, "TABLE " + target, copy(), &left_);
        } else if (!catalog::privileges(source_query(), key, "TABLE " + target, copy(), text, left_, error)) {
            return false;
        }
        return run_script(text, error);
    }
    // The policies of the tables the run made, once every object is there (a policy may read them).
    void add_policies() {
        for (auto& o : objects_) {
            if (!o.done || !o.made || o.security.empty()) continue;
            if (o.mapped) {
                left_.push_back("the policies of " + target_relation(o) + " (its fields change)");
                continue;
            }
            const std::string text = catalog::row_security_statements({}, catalog::RowSecurity{"", catalog::policies_of(o.security)},
                                                                      target_relation(o), copy(), &left_);
            Error e;
            if (run_script(text, e.out())) say(label(o) + ": " + _("row-level security policies"));
            else fail_message(label(o) + " " + _("policies failed: ") + e->message);
        }
    }
    // The default privileges of the objects' schemas, which no copy of objects carries; and for a
    // database or schemas chosen whole, everything in them of the kinds a transfer does not write
    // (event triggers, aggregates, operators…).
    bool default_privileges(std::vector<std::string>& out, GError** error) {
        std::set<std::string> schemas;
        for (const auto& o : objects_) schemas.insert(o.schema);
        std::vector<std::string> list(schemas.begin(), schemas.end()), whole;
        std::vector<std::string> found;
        if (!catalog::left_out(source_query(), list, false, found, error)) return false;
        for (const auto& f : found)
            if (f.rfind("default privileges", 0) == 0) out.push_back(f);
        if (chosen_whole("database", source_db_)) return catalog::left_out(source_query(), {}, true, out, error);
        for (const auto& schema : list)
            if (chosen_whole("schema", schema)) whole.push_back(schema);
        return whole.empty() || catalog::left_out(source_query(), whole, false, out, error);
    }
    // The grants of the objects' schemas that a target schema that was there already does not have:
    // the run keeps such a schema as it is.
    bool schema_grants(std::vector<std::string>& out, GError** error) {
        // Who holds what on a schema, its owner aside (owners may differ between the two sides).
        static const char* held =
            "SELECT coalesce(string_agg(CASE WHEN a.grantee = 0 THEN 'PUBLIC' ELSE pg_catalog.quote_ident(pg_catalog.pg_get_userbyid(a.grantee)) "
            "END || ':' || a.privilege_type, ',' ORDER BY 1), ''), pg_catalog.quote_ident($1) FROM pg_catalog.pg_namespace n, "
            "pg_catalog.aclexplode(coalesce(n.nspacl, pg_catalog.acldefault('n', n.nspowner))) a WHERE n.nspname = $1 AND a.grantee <> n.nspowner";
        std::set<std::string> schemas;
        for (const auto& o : objects_) schemas.insert(o.schema);
        for (const auto& schema : schemas) {
            const std::string target = target_schema_of(schema);
            Rows there, source, kept;
            if (!tgt_->query("SELECT 1 FROM pg_catalog.pg_namespace WHERE nspname = $1", {target.c_str()}, there, error)) return false;
            if (there.empty() || made_schemas_.count(target)) continue;
            if (!src_->query(held, {schema.c_str()}, source, error) || !tgt_->query(held, {target.c_str()}, kept, error)) return false;
            if (cell(source, 0, 0) != cell(kept, 0, 0))
                out.push_back("privileges on schema " + cell(source, 0, 1) + " (the target's schema " + cell(kept, 0, 1) + " is kept as it is)");
        }
        return true;
    }
    // The routines the run makes in another schema than their own, or that name such a schema, whose
    // body or settings name that schema: made as they are, they still work on the old one
    // ("schema.name(arguments)" of the source, sorted).
    bool bound_routines(const std::vector<catalog::Definition>& needed, std::vector<std::string>& out, GError** error) {
        out.clear();
        if (several_ || moved_schema_ == target_schema_) return true;
        std::vector<std::string> keys;
        if (!object_keys(keys, error)) return false;
        for (const auto& d : needed) keys.push_back(d.key);
        std::string list;
        for (const auto& k : keys)
            if (k.size() > 1 && k[0] == 'p' && k.find_first_not_of("0123456789", 1) == std::string::npos) list += (list.empty() ? "" : ", ") + k.substr(1);
        if (list.empty()) return true;
        Rows rows;
        if (!src_->query("SELECT DISTINCT pg_catalog.quote_ident(n.nspname) || '.' || pg_catalog.quote_ident(p.proname) || '(' || "
                         "pg_catalog.pg_get_function_identity_arguments(p.oid) || ')', coalesce(p.prosrc, ''), "
                         "coalesce(pg_catalog.array_to_string(p.proconfig, E'\\n'), '') FROM pg_catalog.pg_proc p "
                         "JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace WHERE p.oid IN (" + list + ") ORDER BY 1",
                         {}, rows, error))
            return false;
        for (size_t r = 0; r < rows.size(); ++r)
            if (catalog::names_schema(cell(rows, r, 1), cell(rows, r, 2), moved_schema_)) out.push_back(cell(rows, r, 0));
        return true;
    }
    void say_bound(const std::vector<catalog::Definition>& needed) {
        std::vector<std::string> bound;
        Error e;
        if (!bound_routines(needed, bound, e.out()) || bound.empty()) return;
        std::string list;
        for (const auto& b : bound) list += (list.empty() ? "" : ", ") + b;
        CString head(g_strdup_printf(_("Routines that name schema %s in their body or settings, copied as they are: "),
                                     sql::quote_ident_if_needed(moved_schema_).c_str()));
        say(std::string(head.get()) + list);
    }
    void say_left_out() {
        Error e;
        default_privileges(left_, e.out());
        Error g;
        schema_grants(left_, g.out());
        std::sort(left_.begin(), left_.end());
        left_.erase(std::unique(left_.begin(), left_.end()), left_.end());
        if (left_.empty()) return;
        std::string list;
        for (const auto& l : left_) list += (list.empty() ? "" : ", ") + l;
        say(std::string(_("Left out of the transfer: ")) + list);
    }

    // -- What stands on the target where the objects arrive, and dropping it.

    // What a relation arrives as on the target ("table", "view", "materialized view"), from the
    // source's relkind.
    std::string arrives_as(const Object& o, const std::string& relkind) const {
        if (!view_kind(o.kind) || o.view_as_table) return "table";
        return relkind == "m" ? "materialized view" : "view";
    }
    // Whether the run drops an existing object `what` arrives as (a routine is replaced).
    bool drops(const std::string& what) {
        if (what == "table") return option("TABLE", true) && option("DROP_OBJECT", true);
        if (what == "view" || what == "materialized view") return option("DROP_OBJECT", true);
        return true;
    }
    // Whether the user was shown that the run drops the object `what` at `target`.
    bool shown(const std::string& what, const std::string& target) const {
        return !in_.shown || in_.shown->count(what + " " + target) > 0;
    }

    // The routines of the target where `o` arrives: "p<oid>" and their signatures, as DROP names them.
    bool target_routines(const Object& o, std::vector<std::pair<std::string, std::string>>& out, GError** error) {
        Rows rows;
        if (!tgt_->query("SELECT 'p' || p.oid::text, pg_catalog.pg_get_function_identity_arguments(p.oid) FROM pg_catalog.pg_proc p "
                         "JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = $1 AND p.proname = $2 "
                         "AND p.prokind = $3 ORDER BY p.oid",
                         {target_schema_of(o.schema).c_str(), o.name.c_str(), o.kind == "procedure" ? "p" : "f"}, rows, error))
            return false;
        out.clear();
        for (size_t r = 0; r < rows.size(); ++r) out.emplace_back(cell(rows, r, 0), target_relation(o) + "(" + cell(rows, r, 1) + ")");
        return true;
    }

    // One object of the target that the run may drop for one of its objects that has not come yet.
    struct Standing {
        std::string what, target, statement_name;  // statement_name: what DROP names (a routine with its arguments)
    };

    // The objects of the target that stand where this run's objects still to come arrive and that the
    // run drops anyway, by catalogue key ("r<oid>", "p<oid>").
    bool standing(const Object& now, std::map<std::string, Standing>& out, GError** error) {
        out.clear();
        for (const auto& o : objects_) {
            if (o.done || &o == &now) continue;
            if (routine_kind(o.kind)) {
                std::vector<std::pair<std::string, std::string>> routines;
                if (!target_routines(o, routines, error)) return false;
                for (const auto& [key, signature] : routines) out[key] = {o.kind, target_relation(o), signature};
                continue;
            }
            Rows rows;
            if (!src_->query("SELECT c.relkind::text FROM pg_catalog.pg_class c WHERE c.oid = pg_catalog.to_regclass($1)",
                             {source_relation(o).c_str()}, rows, error))
                return false;
            const std::string what = arrives_as(o, cell(rows, 0, 0));
            if (!drops(what)) continue;
            const std::string target = target_relation(o);
            if (!tgt_->query("SELECT 'r' || c.oid::text FROM pg_catalog.pg_class c WHERE c.oid = pg_catalog.to_regclass($1)",
                             {target.c_str()}, rows, error))
                return false;
            if (!rows.empty()) out[cell(rows, 0, 0)] = {what, target, target};
        }
        return true;
    }

    // Drops the object `what` that stands where `o` arrives, if there is one. Only a drop the user
    // was shown, and never with CASCADE: the objects of this run that depend on it (made again
    // later) are dropped first, each named; anything else that depends on it makes the server
    // refuse the drop, and its refusal names what depends on it.
    bool drop_target(Object& o, const std::string& what, GError** error) {
        const std::string target = target_relation(o);
        Rows found;
        if (!tgt_->query("SELECT 'r' || c.oid::text FROM pg_catalog.pg_class c WHERE c.oid = pg_catalog.to_regclass($1)",
                         {target.c_str()}, found, error))
            return false;
        if (found.empty()) return true;
        std::set<std::string> visited;
        return drop_standing(o, {what, target, target}, cell(found, 0, 0), visited, error);
    }

    // What each object meets on the target now, and what the run does with it there.
    bool read_arrivals(brennic::transfer::Arrivals& out, GError** error) {
        out.objects.clear();
        out.target_role = target_role_;
        for (const auto& o : objects_) {
            brennic::transfer::Arrival a;
            a.kind = o.kind;
            a.schema = o.schema;
            a.name = o.name;
            a.target = target_relation(o);
            std::string source_owner, target_owner;
            Rows rows;
            if (routine_kind(o.kind)) {
                const char* prokind = o.kind == "procedure" ? "p" : "f";
                const char* owner_sql = "SELECT pg_catalog.pg_get_userbyid(p.proowner) FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n "
                                        "ON n.oid = p.pronamespace WHERE n.nspname = $1 AND p.proname = $2 AND p.prokind = $3 ORDER BY p.oid LIMIT 1";
                if (!src_->query(owner_sql, {o.schema.c_str(), o.name.c_str(), prokind}, rows, error)) return false;
                source_owner = cell(rows, 0, 0);
                if (!tgt_->query(owner_sql, {target_schema_of(o.schema).c_str(), o.name.c_str(), prokind}, rows, error)) return false;
                a.what = o.kind;
                a.exists = !rows.empty();
                target_owner = cell(rows, 0, 0);
            } else {
                const char* owner_sql = "SELECT c.relkind::text, pg_catalog.pg_get_userbyid(c.relowner) FROM pg_catalog.pg_class c "
                                        "WHERE c.oid = pg_catalog.to_regclass($1)";
                if (!src_->query(owner_sql, {source_relation(o).c_str()}, rows, error)) return false;
                source_owner = cell(rows, 0, 1);
                a.what = arrives_as(o, cell(rows, 0, 0));
                if (!tgt_->query(owner_sql, {a.target.c_str()}, rows, error)) return false;
                a.exists = !rows.empty();
                target_owner = cell(rows, 0, 1);
            }
            a.dropped = a.exists && drops(a.what);
            a.made = (!a.exists || a.dropped) && (a.what != "table" || option("TABLE", true));
            a.owner = a.made ? made_owner(source_owner) : target_owner;
            // The grants and policies it would lose for roles the target lacks.
            if (a.made && !read_losses(o, a.what, out.left_out, error)) return false;
            out.objects.push_back(std::move(a));
        }
        std::vector<catalog::Definition> needed;
        if (!prerequisites(needed, error)) return false;
        // The schemas the run makes: those of its objects (with "Create schema", or each of several
        // schemas), those chosen whole, those of what the objects need.
        std::vector<std::string> schemas;
        if (several_) {
            for (const auto& o : objects_) schemas.push_back(o.schema);
        } else if (option("CREATE_SCHEMA", false)) {
            schemas.push_back(moved_schema_);
        }
        if (!whole_schemas(schemas, error)) return false;
        std::vector<std::string> firsts;
        for (const auto& d : needed) {
            Error e;
            const bool there = present(d, e.out());
            if (e) {
                g_propagate_error(error, e.release());
                return false;
            }
            if (there) continue;
            schemas.push_back(d.schema);
            firsts.push_back(shown(d));
            out.left_out.insert(out.left_out.end(), d.left_out.begin(), d.left_out.end());
        }
        std::set<std::string> listed;
        for (const auto& schema : schemas) {
            const std::string target = target_schema_of(schema);
            if (!listed.insert(target).second) continue;
            Rows rows;
            if (!tgt_->query("SELECT 1 FROM pg_catalog.pg_namespace WHERE nspname = $1", {target.c_str()}, rows, error)) return false;
            if (rows.empty()) out.made_first.push_back("schema " + sql::quote_ident(target));
        }
        out.made_first.insert(out.made_first.end(), firsts.begin(), firsts.end());
        if (!bound_routines(needed, out.bound, error)) return false;
        out.left_out.insert(out.left_out.end(), left_.begin(), left_.end());
        if (!default_privileges(out.left_out, error) || !schema_grants(out.left_out, error)) return false;
        std::sort(out.left_out.begin(), out.left_out.end());
        out.left_out.erase(std::unique(out.left_out.begin(), out.left_out.end()), out.left_out.end());
        return true;
    }

    // What the copy of `o` (arriving as `what`) leaves out of its grants and policies.
    bool read_losses(const Object& o, const std::string& what, std::vector<std::string>& out, GError** error) {
        Rows rows;
        std::string unused;
        if (routine_kind(o.kind)) {
            if (!src_->query("SELECT 'p' || p.oid, pg_catalog.pg_get_function_identity_arguments(p.oid) FROM pg_catalog.pg_proc p "
                             "JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = $1 AND p.proname = $2 AND p.prokind = $3",
                             {o.schema.c_str(), o.name.c_str(), o.kind == "procedure" ? "p" : "f"}, rows, error))
                return false;
            for (size_t r = 0; r < rows.size(); ++r)
                if (!catalog::privileges(source_query(), cell(rows, r, 0),
                                         std::string(o.kind == "procedure" ? "PROCEDURE " : "FUNCTION ") + target_relation(o) + "(" +
                                             cell(rows, r, 1) + ")",
                                         copy(), unused, out, error))
                    return false;
            return true;
        }
        if (!src_->query("SELECT 'r' || pg_catalog.to_regclass($1)::oid", {source_relation(o).c_str()}, rows, error)) return false;
        const std::string key = cell(rows, 0, 0);
        if (key.empty()) return true;
        if (!catalog::privileges(source_query(), key, "TABLE " + target_relation(o), copy(), unused, out, error)) return false;
        return what != "table" || catalog::row_security(source_query(), key, target_relation(o), copy(), unused, out, error);
    }

    bool drop_standing(Object& o, const Standing& it, const std::string& key, std::set<std::string>& visited, GError** error) {
        if (!visited.insert(key).second) return true;
        if (!shown(it.what, it.target)) {
            g_set_error(error, kDomain, -2, _("%s %s is on the target, and the summary did not show that it would be dropped: it is left as it is."),
                        it.what.c_str(), it.target.c_str());
            return false;
        }
        if (!drop_dependents(o, key, visited, error)) return false;
        CString upper(g_ascii_strup(it.what.c_str(), -1));
        if (!tgt_->exec("DROP " + std::string(upper.get()) + " " + it.statement_name, error)) {
            if (error && *error)
                g_prefix_error(error, _("%s %s on the target was not dropped (nothing is dropped with it): "), it.what.c_str(), it.target.c_str());
            return false;
        }
        o.dropped.push_back(it.what + " " + it.statement_name);
        return true;
    }

    // Before the object `key` of the target goes: the objects of this run that depend on it, and the
    // foreign keys of this run's tables that refer to it.
    bool drop_dependents(Object& o, const std::string& key, std::set<std::string>& visited, GError** error) {
        Rows dependents, keys;
        // What needs it or a sequence that goes with it (a serial column's, an identity's).
        if (!tgt_->query(std::string("SELECT DISTINCT n.dependent FROM (") + brennic::deps::needs_sql() +
                             ") n WHERE n.referenced = $1 OR n.referenced IN (SELECT 'r' || d.objid::text FROM pg_catalog.pg_depend d "
                             "JOIN pg_catalog.pg_class s ON s.oid = d.objid AND s.relkind = 'S' "
                             "WHERE d.classid = 'pg_catalog.pg_class'::pg_catalog.regclass "
                             "AND d.refclassid = 'pg_catalog.pg_class'::pg_catalog.regclass AND 'r' || d.refobjid::text = $1 "
                             "AND d.deptype IN ('a', 'i'))",
                         {key.c_str()}, dependents, error))
            return false;
        if (!tgt_->query("SELECT c.conname, 'r' || c.conrelid::text FROM pg_catalog.pg_constraint c WHERE c.contype = 'f' "
                         "AND 'r' || c.confrelid::text = $1 AND c.conrelid <> c.confrelid ORDER BY c.conname",
                         {key.c_str()}, keys, error))
            return false;
        if (dependents.empty() && keys.empty()) return true;
        std::map<std::string, Standing> others;
        if (!standing(o, others, error)) return false;
        for (size_t r = 0; r < keys.size(); ++r) {
            auto found = others.find(cell(keys, r, 1));
            if (found == others.end() || found->second.what != "table" || !shown(found->second.what, found->second.target)) continue;
            const std::string name = sql::quote_ident(cell(keys, r, 0));
            if (!tgt_->exec("ALTER TABLE " + found->second.target + " DROP CONSTRAINT " + name, error)) return false;
            o.dropped.push_back(std::string(_("foreign key ")) + name + " " + _("of table ") + found->second.target);
        }
        for (size_t r = 0; r < dependents.size(); ++r) {
            auto found = others.find(cell(dependents, r, 0));
            if (found != others.end() && !drop_standing(o, found->second, found->first, visited, error)) return false;
        }
        return true;
    }

    std::string source_relation(const Object& o) const { return sql::quote_qualified(o.schema, o.name); }
    std::string target_relation(const Object& o) const { return sql::quote_qualified(target_schema_of(o.schema), o.target_name); }
    std::string label(const Object& o) const { return o.kind + " " + source_relation(o); }

    // One object in its own savepoint on the source and (with TRANSACTION) its own target transaction.
    // What the run dropped on the target for `o`, named.
    void say_dropped(const Object& o) {
        if (o.dropped.empty()) return;
        std::string list;
        for (const auto& d : o.dropped) list += (list.empty() ? "" : ", ") + d;
        say(label(o) + ": " + _("dropped on the target first: ") + list);
    }

    bool transfer_object(Object& o) {
        const bool tx = option("TRANSACTION", true);
        Error error;
        gint64 rows = -1;
        o.dropped.clear();
        o.owner.clear();
        bool ok = src_->exec("SAVEPOINT corvane_object", error.out());
        if (ok && tx) ok = tgt_->exec("BEGIN", error.out());
        if (ok) {
            if (routine_kind(o.kind)) ok = transfer_function(o, error.out());
            else if (view_kind(o.kind) && !o.view_as_table) ok = transfer_view(o, error.out());
            else ok = transfer_table(o, rows, error.out());
        }
        if (ok && tx) ok = tgt_->exec("COMMIT", error.out());
        if (ok) {
            Error ignored;
            src_->exec("RELEASE SAVEPOINT corvane_object", ignored.out());
            o.done = true;
            say_dropped(o);
            std::string line = label(o) + " -> " + target_relation(o);
            if (rows >= 0) line += ": " + std::to_string(rows) + " " + _("rows");
            if (!o.owner.empty()) line += std::string(", ") + _("owner ") + sql::quote_ident(o.owner);
            say(line);
            update([](Progress* p) { p->processed_count++; });
            return true;
        }
        Error ignored;
        if (tx) tgt_->exec("ROLLBACK", ignored.out());
        else say_dropped(o);  // without a transaction of its own, what went stays gone
        src_->exec("ROLLBACK TO SAVEPOINT corvane_object", ignored.out());
        fail_message(label(o) + " " + _("failed: ") + (error ? error->message : "") +
                     (tx ? std::string(" ") + _("(its target was left as it was)") : std::string()));
        return false;
    }

    bool columns_of(const Object& o, std::vector<Column>& out, GError** error) {
        Rows rows;
        const std::string relation = source_relation(o);
        if (!src_->query(
                "SELECT a.attname, pg_catalog.format_type(a.atttypid, a.atttypmod), a.attnotnull::text, "
                "coalesce(pg_catalog.pg_get_expr(d.adbin, d.adrelid), ''), a.attidentity::text, a.attgenerated::text, "
                "coalesce((SELECT pg_catalog.quote_ident(n.nspname) || '.' || pg_catalog.quote_ident(c.collname) "
                "FROM pg_catalog.pg_collation c JOIN pg_catalog.pg_namespace n ON n.oid = c.collnamespace "
                "WHERE c.oid = a.attcollation AND a.attcollation <> t.typcollation), ''), "
                "coalesce(pg_catalog.col_description(a.attrelid, a.attnum), ''), "
                "sn.nspname, sc.relname, pg_catalog.format_type(sq.seqtypid, NULL), "
                "'INCREMENT BY ' || sq.seqincrement || ' MINVALUE ' || sq.seqmin || ' MAXVALUE ' || sq.seqmax || ' START WITH ' || "
                "sq.seqstart || ' CACHE ' || sq.seqcache || CASE WHEN sq.seqcycle THEN ' CYCLE' ELSE ' NO CYCLE' END, "
                "(s.owned AND a.attidentity = '')::text, pg_catalog.pg_get_userbyid(sc.relowner), a.attislocal::text "
                "FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_type t ON t.oid = a.atttypid "
                "LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
                // The column's own sequence (an identity's, or a serial column's), else the one its default calls.
                "LEFT JOIN LATERAL (SELECT coalesce(own.objid, used.refobjid) AS oid, own.objid IS NOT NULL AS owned FROM "
                "(SELECT dep.objid FROM pg_catalog.pg_depend dep JOIN pg_catalog.pg_class q ON q.oid = dep.objid AND q.relkind = 'S' "
                "WHERE dep.classid = 'pg_catalog.pg_class'::pg_catalog.regclass AND dep.refclassid = 'pg_catalog.pg_class'::pg_catalog.regclass "
                "AND dep.refobjid = a.attrelid AND dep.refobjsubid = a.attnum AND dep.deptype IN ('a', 'i') LIMIT 1) own "
                "FULL JOIN (SELECT dep.refobjid FROM pg_catalog.pg_depend dep JOIN pg_catalog.pg_class q ON q.oid = dep.refobjid "
                "AND q.relkind = 'S' WHERE dep.classid = 'pg_catalog.pg_attrdef'::pg_catalog.regclass AND dep.objid = d.oid "
                "AND dep.refclassid = 'pg_catalog.pg_class'::pg_catalog.regclass LIMIT 1) used ON true) s ON true "
                "LEFT JOIN pg_catalog.pg_class sc ON sc.oid = s.oid LEFT JOIN pg_catalog.pg_namespace sn ON sn.oid = sc.relnamespace "
                "LEFT JOIN pg_catalog.pg_sequence sq ON sq.seqrelid = s.oid "
                "WHERE a.attrelid = $1::regclass AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum",
                {relation.c_str()}, rows, error))
            return false;
        for (size_t r = 0; r < rows.size(); ++r) {
            Column c;
            c.name = cell(rows, r, 0);
            c.type = cell(rows, r, 1);
            c.not_null = cell(rows, r, 2) == "true";
            c.def = cell(rows, r, 3);
            c.identity = cell(rows, r, 4);
            c.generated = cell(rows, r, 5);
            c.collation = cell(rows, r, 6);
            c.comment = cell(rows, r, 7);
            c.sequence_schema = cell(rows, r, 8);
            c.sequence = cell(rows, r, 9);
            c.sequence_type = cell(rows, r, 10);
            c.sequence_options = cell(rows, r, 11);
            c.sequence_owned = cell(rows, r, 12) == "true";
            c.sequence_owner = cell(rows, r, 13);
            c.local = cell(rows, r, 14) != "false";
            out.push_back(std::move(c));
        }
        return true;
    }

    // The columns that travel and their target names: the field map's pairs (each source field
    // checked against the table) or every column.
    bool plan_columns(Object& o, const std::vector<Column>& all, std::vector<std::pair<Column, std::string>>& out, GError** error) {
        if (o.fields.empty()) {
            for (const auto& c : all) out.push_back({c, c.name});
            return true;
        }
        o.mapped = true;
        std::set<std::string> targets;
        for (const auto& pair : split_text(o.fields, ';')) {
            if (trim(pair).empty()) continue;
            const size_t eq = pair.find('=');
            std::string from = trim(pair.substr(0, eq));
            std::string to = eq == std::string::npos ? std::string() : trim(pair.substr(eq + 1));
            if (to.empty()) to = from;
            auto found = std::find_if(all.begin(), all.end(), [&](const Column& c) { return c.name == from; });
            if (found == all.end()) {
                g_set_error(error, kDomain, -2, _("The field “%s” is not a column of %s."), from.c_str(), source_relation(o).c_str());
                return false;
            }
            if (!targets.insert(to).second) {
                g_set_error(error, kDomain, -2, _("The target field “%s” is mapped twice."), to.c_str());
                return false;
            }
            out.push_back({*found, to});
            o.renames[from] = to;
        }
        if (out.empty()) {
            g_set_error(error, kDomain, -2, _("The field map of %s names no field."), source_relation(o).c_str());
            return false;
        }
        return true;
    }

    // The WHERE clause of the chosen rows: every filter checked alone, joined with OR.
    bool plan_filter(const Object& o, std::string& where, GError** error) {
        where.clear();
        if (o.records.empty()) return true;
        std::string joined;
        for (const auto& piece : split_text(o.records, ';')) {
            std::string filter = trim(piece);
            if (filter.empty()) continue;
            if (!filter_is_one_expression(filter)) {
                g_set_error(error, kDomain, -2, _("The row filter “%s” is not one condition."), filter.c_str());
                return false;
            }
            // The server parses it as the condition of one statement (the extended protocol runs
            // exactly one), inside the read-only transaction.
            const std::string check = "SELECT 1 FROM " + source_relation(o) + " WHERE (" + filter + ")::boolean LIMIT 0";
            Error refused;
            if (!src_->exec(check, refused.out())) {
                g_set_error(error, kDomain, -2, _("The row filter “%s” is not one condition: %s"), filter.c_str(), refused->message);
                return false;
            }
            if (!joined.empty()) joined += " OR ";
            joined += "(" + filter + ")";
        }
        if (!joined.empty()) where = " WHERE " + joined;
        return true;
    }

    std::string target_column(const Object& o, const std::string& source) const {
        if (!o.mapped) return source;
        auto it = o.renames.find(source);
        return it == o.renames.end() ? std::string() : it->second;
    }

    // A list of columns (joined by \x01 by the catalogue query) in target names; empty when one of
    // them does not travel.
    std::string target_columns(const Object& o, const std::string& joined) const {
        std::string out;
        for (const auto& name : split_text(joined, '\x01')) {
            std::string t = target_column(o, name);
            if (t.empty()) return std::string();
            if (!out.empty()) out += ", ";
            out += sql::quote_ident(t);
        }
        return out;
    }

    // Objects keep their names (constraints, indexes, sequences) unless they are given a new one: a
    // renamed copy beside its original would collide with the original's.
    static bool keeps_names(const Object& o) { return o.target_name == o.name; }

    // A sequence of the source in the target, in the schema its own schema's objects go to.
    std::string target_sequence(const Column& c) const { return sql::quote_qualified(target_schema_of(c.sequence_schema), c.sequence); }

    bool transfer_table(Object& o, gint64& rows_moved, GError** error) {
        std::vector<Column> all;
        if (!columns_of(o, all, error)) return false;
        if (all.empty()) {
            g_set_error(error, kDomain, -2, _("%s has no columns."), source_relation(o).c_str());
            return false;
        }
        std::vector<std::pair<Column, std::string>> plan;
        if (!plan_columns(o, all, plan, error)) return false;
        std::string where;
        if (!plan_filter(o, where, error)) return false;
        const std::string target = target_relation(o);
        const bool is_table = o.kind == "table";
        const bool build = option("TABLE", true);
        if (build && drops("table") && !drop_target(o, "table", error)) return false;
        // A partitioned table stays partitioned, a partition is attached to its parent and an
        // inheriting table inherits, where the parent is one of the run's objects that it made.
        std::string partition_key, bound, attach_to, inherits;
        if (is_table) {
            Rows relation;
            if (!src_->query("SELECT CASE WHEN c.relkind = 'p' THEN pg_catalog.pg_get_partkeydef(c.oid) END, "
                             "CASE WHEN c.relispartition THEN pg_catalog.pg_get_expr(c.relpartbound, c.oid) END, "
                             "(SELECT pg_catalog.string_agg(pn.nspname || chr(31) || pc.relname, chr(30) ORDER BY i.inhseqno) "
                             "FROM pg_catalog.pg_inherits i JOIN pg_catalog.pg_class pc ON pc.oid = i.inhparent "
                             "JOIN pg_catalog.pg_namespace pn ON pn.oid = pc.relnamespace WHERE i.inhrelid = c.oid) "
                             "FROM pg_catalog.pg_class c WHERE c.oid = $1::regclass",
                             {source_relation(o).c_str()}, relation, error))
                return false;
            if (!o.mapped) partition_key = cell(relation, 0, 0);
            bound = cell(relation, 0, 1);
            std::vector<std::string> parents;
            bool all_made = true;
            for (const auto& parent : split_text(cell(relation, 0, 2), '\x1e')) {
                const size_t cut = parent.find('\x1f');
                const Object* made = cut == std::string::npos ? nullptr : transferred(parent.substr(0, cut), parent.substr(cut + 1));
                if (!made || !made->made || made->mapped) all_made = false;
                else parents.push_back(target_relation(*made));
            }
            if (!parents.empty() && all_made && !o.mapped) {
                if (!bound.empty()) attach_to = parents.front();
                else for (const auto& p : parents) inherits += (inherits.empty() ? "" : ", ") + p;
            } else if (!cell(relation, 0, 2).empty()) {
                say(label(o) + ": " + _("made as a table of its own: its parent is not made by this transfer"));
            }
        }
        // Columns drawing from a sequence, whose position follows the source's after the rows.
        std::vector<std::pair<const Column*, std::string>> drawing;
        if (build) {
            Rows exists;
            if (!tgt_->query("SELECT pg_catalog.to_regclass($1) IS NOT NULL", {target.c_str()}, exists, error)) return false;
            if (cell(exists, 0, 0) != "t" && cell(exists, 0, 0) != "true") {
                std::vector<std::string> before, after;
                // The sequences this table makes (serial columns' sequences the target lacks), whose
                // owners are set once the table has its own.
                std::vector<const Column*> made;
                std::string ddl = "CREATE TABLE " + target + " (";
                bool first = true;
                for (const auto& [c, name] : plan) {
                    // An inheriting table names its own columns: the others come from its parents.
                    if (!inherits.empty() && !c.local) continue;
                    if (!first) ddl += ", ";
                    first = false;
                    ddl += sql::quote_ident(name) + " " + c.type;
                    if (!c.collation.empty()) ddl += " COLLATE " + c.collation;
                    const bool generated = !c.generated.empty() && c.generated != " ";
                    const bool calls_sequence = c.def.find("nextval(") != std::string::npos;
                    const bool draws = is_table && option("AUTOINC", true) && !c.sequence.empty() && !generated;
                    const std::string sequence = c.sequence.empty() ? std::string() : target_sequence(c);
                    if (generated && !o.mapped) {
                        ddl += " GENERATED ALWAYS AS (" + c.def + ") STORED";
                    } else if (draws && (c.identity == "a" || c.identity == "d")) {
                        ddl += c.identity == "a" ? " GENERATED ALWAYS AS IDENTITY (" : " GENERATED BY DEFAULT AS IDENTITY (";
                        ddl += (keeps_names(o) ? "SEQUENCE NAME " + sequence + " " : std::string()) + c.sequence_options + ")";
                        drawing.emplace_back(&c, name);
                    } else if (draws) {
                        // A serial column: its sequence, its default naming it in the target, and the
                        // sequence owned by the column again.
                        Rows there;
                        if (!tgt_->query("SELECT pg_catalog.to_regclass($1) IS NOT NULL", {sequence.c_str()}, there, error)) return false;
                        const bool exists = cell(there, 0, 0) == "t" || cell(there, 0, 0) == "true";
                        if (!exists) made.push_back(&c);
                        before.push_back("CREATE SEQUENCE IF NOT EXISTS " + sequence + " AS " + c.sequence_type + " " + c.sequence_options);
                        const std::string head = "nextval('", tail = "'::regclass)";
                        const bool plain = c.def.rfind(head, 0) == 0 && c.def.size() > head.size() + tail.size() &&
                                           c.def.compare(c.def.size() - tail.size(), tail.size(), tail) == 0;
                        ddl += " DEFAULT " + (plain ? "nextval(" + sql::quote_literal(sequence) + "::regclass)" : c.def);
                        if (c.sequence_owned) after.push_back("ALTER SEQUENCE " + sequence + " OWNED BY " + target + "." + sql::quote_ident(name));
                        // A partition draws from its parent's sequence, which the parent made and set.
                        if (!(exists && !c.sequence_owned && !attach_to.empty())) drawing.emplace_back(&c, name);
                    } else if (!c.def.empty() && !generated && !calls_sequence) {
                        ddl += " DEFAULT " + c.def;
                    }
                    if (c.not_null && is_table) ddl += " NOT NULL";
                    if (!c.comment.empty())
                        after.push_back("COMMENT ON COLUMN " + target + "." + sql::quote_ident(name) + " IS " + sql::quote_literal(c.comment));
                }
                if (is_table && !constraints(o, !inherits.empty(), ddl, after, error)) return false;
                ddl += ")";
                if (!inherits.empty()) ddl += " INHERITS (" + inherits + ")";
                if (!partition_key.empty()) ddl += " PARTITION BY " + partition_key;
                Rows relation;
                if (!src_->query("SELECT coalesce(pg_catalog.array_to_string(c.reloptions, ', '), ''), "
                                 "coalesce(pg_catalog.obj_description(c.oid, 'pg_class'), ''), pg_catalog.pg_get_userbyid(c.relowner) "
                                 "FROM pg_catalog.pg_class c WHERE c.oid = $1::regclass",
                                 {source_relation(o).c_str()}, relation, error))
                    return false;
                if (is_table && option("OPTION", true) && !cell(relation, 0, 0).empty()) ddl += " WITH (" + cell(relation, 0, 0) + ")";
                if (!cell(relation, 0, 1).empty()) after.push_back("COMMENT ON TABLE " + target + " IS " + sql::quote_literal(cell(relation, 0, 1)));
                // The table has the source's owner (its identity sequences go with it), and a
                // sequence it made has its own owner: the table's when its column owns it.
                std::vector<std::string> owners;
                const std::string table_owner = kept_owner(cell(relation, 0, 2));
                o.owner = made_owner(cell(relation, 0, 2));
                if (!table_owner.empty()) owners.push_back("ALTER TABLE " + target + " OWNER TO " + sql::quote_ident(table_owner));
                for (const Column* c : made) {
                    const std::string owner = c->sequence_owned ? table_owner : kept_owner(c->sequence_owner);
                    if (!owner.empty()) owners.push_back("ALTER SEQUENCE " + target_sequence(*c) + " OWNER TO " + sql::quote_ident(owner));
                }
                for (const auto& statement : before)
                    if (!tgt_->exec(statement, error)) return false;
                if (!tgt_->exec(ddl, error)) return false;
                for (const auto& statement : owners)
                    if (!tgt_->exec(statement, error)) return false;
                for (const auto& statement : after)
                    if (!tgt_->exec(statement, error)) return false;
                o.made = true;
                if (!secure_table(o, error)) return false;
                // The sequences it made get the privileges the source's have.
                for (const Column* c : made) {
                    Rows key;
                    std::string granted;
                    if (!src_->query("SELECT 'r' || pg_catalog.to_regclass($1)::oid", {sql::quote_qualified(c->sequence_schema, c->sequence).c_str()},
                                     key, error) ||
                        !catalog::privileges(source_query(), cell(key, 0, 0), "SEQUENCE " + target_sequence(*c), copy(), granted, left_, error) ||
                        !run_script(granted, error))
                        return false;
                }
            }
        }
        if (option("LOCK_TARGET", true) && option("TRANSACTION", true) &&
            !tgt_->exec("LOCK TABLE " + target + " IN ACCESS EXCLUSIVE MODE", error))
            return false;
        rows_moved = 0;
        if (option("RECORD", true)) {
            // A column the target table computes (generated there, whatever the source's is) takes no value.
            Rows computed;
            if (!tgt_->query("SELECT a.attname FROM pg_catalog.pg_attribute a WHERE a.attrelid = pg_catalog.to_regclass($1) "
                             "AND a.attnum > 0 AND NOT a.attisdropped AND a.attgenerated <> ''",
                             {target.c_str()}, computed, error))
                return false;
            auto target_computes = [&](const std::string& name) {
                for (size_t r = 0; r < computed.size(); ++r)
                    if (cell(computed, r, 0) == name) return true;
                return false;
            };
            // Amounts of money travel as numbers: the source writes them through numeric, and the
            // target's money columns are given them as its own money input reads them (its decimal
            // mark), whatever lc_monetary either database has.
            Rows money;
            if (!tgt_->query("SELECT a.attname, (a.atttypid = 'pg_catalog.money'::pg_catalog.regtype)::text FROM pg_catalog.pg_attribute a "
                             "WHERE a.attrelid = pg_catalog.to_regclass($1) AND a.attnum > 0 AND NOT a.attisdropped "
                             "AND a.atttypid IN ('pg_catalog.money'::pg_catalog.regtype, 'pg_catalog.money[]'::pg_catalog.regtype)",
                             {target.c_str()}, money, error))
                return false;
            char mark = '.';
            if (!money.empty() && !tgt_->with([&](CorvaneProvidersContractsIProvider* tp, GError**) {
                    dravon::postgre_sql_provider_money_format(tp, nullptr, &mark);
                    return true;
                }, error))
                return false;
            MoneyFields amounts{mark, {}};
            std::string source_list, target_list;
            size_t field = 0;
            for (const auto& [c, name] : plan) {
                if (!c.generated.empty() && c.generated != " ") continue;  // the target computes it
                if (target_computes(name)) continue;
                if (!source_list.empty()) { source_list += ", "; target_list += ", "; }
                source_list += sql::quote_ident(c.name);
                if (c.type == "money") source_list += "::pg_catalog.numeric";
                else if (c.type == "money[]") source_list += "::pg_catalog.numeric[]";
                target_list += sql::quote_ident(name);
                for (size_t r = 0; r < money.size(); ++r)
                    if (cell(money, r, 0) == name) amounts.fields.emplace_back(field, cell(money, r, 1) == "true");
                ++field;
            }
            // The table's own rows: its children's (partitions', inheriting tables') come with them.
            if (!copy_rows("COPY (SELECT " + source_list + " FROM ONLY " + source_relation(o) + where + ") TO STDOUT",
                           "COPY " + target + " (" + target_list + ") FROM STDIN", o, rows_moved, error, amounts))
                return false;
        }
        // Each sequence goes on where the source's is (a filtered copy as well: its values stay apart).
        for (const auto& [c, name] : drawing) {
            Rows position;
            const std::string source_sequence = sql::quote_qualified(c->sequence_schema, c->sequence);
            if (!src_->query("SELECT last_value::text, is_called::text FROM " + source_sequence, {}, position, error)) return false;
            const std::string last = cell(position, 0, 0), called = cell(position, 0, 1);
            if (c->identity == "a" || c->identity == "d") {
                if (!tgt_->exec("SELECT pg_catalog.setval(pg_catalog.pg_get_serial_sequence($1, $2), $3::bigint, $4::boolean)", error,
                                {target.c_str(), name.c_str(), last.c_str(), called.c_str()}))
                    return false;
            } else {
                const std::string sequence = target_sequence(*c);
                if (!tgt_->exec("SELECT pg_catalog.setval(s, $2::bigint, $3::boolean) FROM (SELECT pg_catalog.to_regclass($1) AS s) x "
                                "WHERE s IS NOT NULL",
                                error, {sequence.c_str(), last.c_str(), called.c_str()}))
                    return false;
            }
        }
        if (is_table && build && option("INDEX", true) && !o.mapped && !indexes(o, error)) return false;
        // Attached once its indexes are there: those matching the parent's become their partitions.
        if (o.made && !attach_to.empty()) {
            if (!tgt_->exec("ALTER TABLE " + attach_to + " ATTACH PARTITION " + target + " " + bound, error)) return false;
            o.attached = true;
        }
        return true;
    }

    // A trigger's definition as the catalogue wrote it, calling its routine by the schema-qualified
    // name of the routine it calls on the target: the copy this run made of it (in the schema the
    // run's objects go to), else the very routine of the source, in its own schema. Read under the
    // source's path, the catalogue leaves a routine of the moved schema unqualified, which the target
    // would look for in the target schema only.
    std::string with_routine(const std::string& def, const std::string& schema, const std::string& name) const {
        size_t at = def.rfind(" EXECUTE FUNCTION ");
        size_t word = std::string(" EXECUTE FUNCTION ").size();
        if (at == std::string::npos) {
            at = def.rfind(" EXECUTE PROCEDURE ");
            word = std::string(" EXECUTE PROCEDURE ").size();
        }
        if (at == std::string::npos || schema.empty() || name.empty()) return def;
        const size_t from = at + word;
        size_t to = from;
        for (bool quoted = false; to < def.size(); ++to) {
            if (def[to] == '"') quoted = !quoted;  // a doubled quote toggles twice
            else if (def[to] == '(' && !quoted) break;
        }
        if (to >= def.size()) return def;
        bool moved = made_first_routines_.count({schema, name}) > 0;
        for (const auto& o : objects_) moved = moved || (o.done && routine_kind(o.kind) && o.schema == schema && o.name == name);
        const std::string routine = sql::quote_qualified(moved ? target_schema_of(schema) : schema, name);
        return def.substr(0, from) + routine + def.substr(to);
    }

    // The tables' own triggers, once every object is there (a trigger names its routine), written by
    // the catalogue with the source's path and made on the target with the target's (see open). A
    // table that changes its name or its fields keeps no trigger: the text names the old ones.
    void add_triggers() {
        for (const auto& o : objects_) {
            if (!o.done || o.kind != "table") continue;
            Rows rows;
            Error error;
            const std::string relation = source_relation(o);
            if (!src_->query("SELECT pg_catalog.pg_get_triggerdef(t.oid, true), t.tgenabled::text, t.tgname, "
                             "coalesce(pg_catalog.obj_description(t.oid, 'pg_trigger'), ''), pn.nspname, p.proname "
                             "FROM pg_catalog.pg_trigger t JOIN pg_catalog.pg_proc p ON p.oid = t.tgfoid "
                             "JOIN pg_catalog.pg_namespace pn ON pn.oid = p.pronamespace "
                             "WHERE t.tgrelid = $1::regclass AND NOT t.tgisinternal AND (t.tgparentid = 0 OR NOT $2::boolean) ORDER BY t.tgname",
                             {relation.c_str(), o.attached ? "true" : "false"}, rows, error.out())) {
                fail_message(label(o) + " " + _("triggers failed: ") + error->message);
                continue;
            }
            if (rows.empty()) continue;
            if (o.mapped || o.target_name != o.name) {
                say(label(o) + ": " + _("its triggers were left out (the table changes its name or fields)"));
                continue;
            }
            const std::string target = target_relation(o);
            for (size_t r = 0; r < rows.size(); ++r) {
                const std::string name = sql::quote_ident(cell(rows, r, 2)), state = cell(rows, r, 1);
                std::vector<std::string> statements{with_routine(cell(rows, r, 0), cell(rows, r, 4), cell(rows, r, 5))};
                if (state == "D") statements.push_back("ALTER TABLE " + target + " DISABLE TRIGGER " + name);
                if (state == "R") statements.push_back("ALTER TABLE " + target + " ENABLE REPLICA TRIGGER " + name);
                if (state == "A") statements.push_back("ALTER TABLE " + target + " ENABLE ALWAYS TRIGGER " + name);
                if (!cell(rows, r, 3).empty())
                    statements.push_back("COMMENT ON TRIGGER " + name + " ON " + target + " IS " + sql::quote_literal(cell(rows, r, 3)));
                Error e;
                bool ok = true;
                for (const auto& statement : statements) ok = ok && tgt_->exec(statement, e.out());
                if (ok) say(label(o) + ": " + _("trigger ") + name);
                else fail_message(label(o) + " " + _("trigger failed: ") + e->message);
            }
        }
    }

    // The rules of the tables the run made, once every object is there (a rule may write to any of
    // them). A table that changes its name or its fields keeps no rule: the text names the old ones.
    void add_rules() {
        for (const auto& o : objects_) {
            if (!o.done || !o.made || o.kind != "table") continue;
            Rows rows;
            Error error;
            if (!src_->query("SELECT r.rulename, pg_catalog.pg_get_ruledef(r.oid), r.ev_enabled::text, "
                             "coalesce(pg_catalog.obj_description(r.oid, 'pg_rewrite'), '') FROM pg_catalog.pg_rewrite r "
                             "WHERE r.ev_class = $1::regclass AND r.rulename <> '_RETURN' ORDER BY r.rulename",
                             {source_relation(o).c_str()}, rows, error.out())) {
                fail_message(label(o) + " " + _("rules failed: ") + error->message);
                continue;
            }
            if (rows.empty()) continue;
            if (o.mapped || o.target_name != o.name) {
                say(label(o) + ": " + _("its rules were left out (the table changes its name or fields)"));
                continue;
            }
            const std::string target = target_relation(o);
            for (size_t r = 0; r < rows.size(); ++r) {
                const std::string name = sql::quote_ident(cell(rows, r, 0)), state = cell(rows, r, 2);
                std::vector<std::string> statements{sql::without_final_semicolon(cell(rows, r, 1))};
                if (state == "D") statements.push_back("ALTER TABLE " + target + " DISABLE RULE " + name);
                if (state == "R") statements.push_back("ALTER TABLE " + target + " ENABLE REPLICA RULE " + name);
                if (state == "A") statements.push_back("ALTER TABLE " + target + " ENABLE ALWAYS RULE " + name);
                if (!cell(rows, r, 3).empty())
                    statements.push_back("COMMENT ON RULE " + name + " ON " + target + " IS " + sql::quote_literal(cell(rows, r, 3)));
                Error e;
                bool ok = true;
                for (const auto& statement : statements) ok = ok && tgt_->exec(statement, e.out());
                if (ok) say(label(o) + ": " + _("rule ") + name);
                else fail_message(label(o) + " " + _("rule failed: ") + e->message);
            }
        }
    }

    // PRIMARY KEY, UNIQUE and CHECK constraints of the source table, in target column names, with
    // their names and (in `after`) their comments.
    bool constraints(const Object& o, bool inheriting, std::string& ddl, std::vector<std::string>& after, GError** error) {
        Rows rows;
        const std::string relation = source_relation(o);
        if (!src_->query("SELECT c.contype::text, pg_catalog.pg_get_constraintdef(c.oid, true), "
                         "pg_catalog.array_to_string(ARRAY(SELECT a.attname FROM pg_catalog.unnest(c.conkey) WITH ORDINALITY k(n, o) "
                         "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = k.n ORDER BY k.o), chr(1)), "
                         "c.conname, coalesce(pg_catalog.obj_description(c.oid, 'pg_constraint'), ''), "
                         "(SELECT coalesce(pg_catalog.obj_description(c.conindid, 'pg_class'), '')) "
                         "FROM pg_catalog.pg_constraint c WHERE c.conrelid = $1::regclass AND c.contype IN ('p', 'u', 'c', 'x') "
                         "AND (c.conislocal OR NOT $2::boolean) ORDER BY c.contype DESC, c.conname",
                         {relation.c_str(), inheriting ? "true" : "false"}, rows, error))
            return false;
        const std::string target = target_relation(o);
        for (size_t r = 0; r < rows.size(); ++r) {
            const std::string type = cell(rows, r, 0);
            if (type == "p" && !option("PRIMARY", true)) continue;
            if (type == "u" && !option("UNIQUE", true)) continue;
            if (type == "c" && !option("CHECK", true)) continue;
            const std::string name = keeps_names(o) ? sql::quote_ident(cell(rows, r, 3)) : std::string();
            const std::string head = name.empty() ? ", " : ", CONSTRAINT " + name + " ";
            if (type == "c" || type == "x") {
                // A check or an exclusion as the server writes it (it names the source's columns).
                if (o.mapped) continue;
                ddl += head + cell(rows, r, 1);
            } else {
                std::string list = target_columns(o, cell(rows, r, 2));
                if (list.empty()) continue;  // a key over a field that does not travel
                ddl += head + (type == "p" ? "PRIMARY KEY (" : "UNIQUE (") + list + ")";
            }
            if (name.empty()) continue;
            if (!cell(rows, r, 4).empty())
                after.push_back("COMMENT ON CONSTRAINT " + name + " ON " + target + " IS " + sql::quote_literal(cell(rows, r, 4)));
            if (type != "c" && !cell(rows, r, 5).empty())
                after.push_back("COMMENT ON INDEX " + sql::quote_qualified(target_schema_of(o.schema), cell(rows, r, 3)) + " IS " +
                                sql::quote_literal(cell(rows, r, 5)));
        }
        return true;
    }

    // The indexes that are not a constraint's, with their names and comments.
    bool indexes(const Object& o, GError** error) {
        Rows rows;
        const std::string relation = source_relation(o);
        if (!src_->query("SELECT i.indisunique::text, substring(pg_catalog.pg_get_indexdef(i.indexrelid) from ' USING .*$'), "
                         "ic.relname, coalesce(pg_catalog.obj_description(i.indexrelid, 'pg_class'), '') "
                         "FROM pg_catalog.pg_index i JOIN pg_catalog.pg_class ic ON ic.oid = i.indexrelid "
                         "WHERE i.indrelid = $1::regclass AND NOT EXISTS (SELECT 1 FROM "
                         "pg_catalog.pg_constraint c WHERE c.conindid = i.indexrelid AND c.conrelid = i.indrelid) ORDER BY ic.relname",
                         {relation.c_str()}, rows, error))
            return false;
        for (size_t r = 0; r < rows.size(); ++r) {
            const std::string unique = cell(rows, r, 0) == "true" || cell(rows, r, 0) == "t" ? "UNIQUE " : "";
            const std::string name = keeps_names(o) ? sql::quote_ident(cell(rows, r, 2)) + " " : std::string();
            if (!tgt_->exec("CREATE " + unique + "INDEX " + name + "ON " + target_relation(o) + cell(rows, r, 1), error)) return false;
            if (!name.empty() && !cell(rows, r, 3).empty() &&
                !tgt_->exec("COMMENT ON INDEX " + sql::quote_qualified(target_schema_of(o.schema), cell(rows, r, 2)) + " IS " +
                                sql::quote_literal(cell(rows, r, 3)),
                            error))
                return false;
        }
        return true;
    }

    // Pipes the source's COPY data into the target's COPY. A reader thread takes the rows off the
    // source in buffers of 256 kB while this thread sends the previous ones, through a queue of at
    // most eight buffers, so both servers work at once and the memory stays the same for any table.
    // The fields of the copied rows that go to money columns of the target (their position, and
    // whether the column is money rather than money[]), with the target's decimal mark.
    struct MoneyFields {
        char mark = '.';
        std::vector<std::pair<size_t, bool>> fields;
    };

    // A row of COPY text with its amounts written as the target's money input reads them.
    static void put_amounts(std::string_view line, const MoneyFields& money, std::string& out) {
        size_t field = 0, start = 0;
        for (size_t i = 0; i <= line.size(); ++i) {
            if (i < line.size() && line[i] != '\t' && line[i] != '\n') continue;
            const std::string_view text = line.substr(start, i - start);
            bool done = false;
            for (const auto& [at, scalar] : money.fields) {
                if (at != field) continue;
                if (scalar && values::is_plain_amount(text)) out += values::money_input(text, money.mark);
                else if (!scalar) out += values::money_array_input(text, money.mark);
                else out.append(text);
                done = true;
            }
            if (!done) out.append(text);
            if (i < line.size()) out += line[i];
            start = i + 1;
            ++field;
        }
    }

    bool copy_rows(const std::string& out_sql, const std::string& in_sql, const Object& o, gint64& moved, GError** error,
                   const MoneyFields& money) {
        const bool amounts = money.mark != '.' && !money.fields.empty();
        constexpr size_t kChunk = 1 << 18;
        constexpr size_t kQueued = 8;
        const guint64 batch = guint64(std::max(1L, o.batch));
        std::mutex mutex;
        std::condition_variable cv;
        std::deque<std::string> queue;
        bool reading = true, stopped = false;
        GError* read_error = nullptr;
        guint64 lines = 0;
        std::thread reader([&] {
            std::string buffer;
            buffer.reserve(kChunk);
            auto hand_over = [&](GError** e) {
                std::unique_lock<std::mutex> lock(mutex);
                cv.wait(lock, [&] { return queue.size() < kQueued || stopped; });
                if (stopped) {
                    g_set_error_literal(e, G_IO_ERROR, G_IO_ERROR_CANCELLED, "The target stopped taking rows.");
                    return false;
                }
                queue.push_back(std::move(buffer));
                buffer = std::string();
                buffer.reserve(kChunk);
                cv.notify_all();
                return true;
            };
            GError* e = nullptr;
            bool ok = src_->logged(out_sql, [&](CorvaneProvidersContractsIProvider* sp, GError** se) {
                return dravon::postgre_sql_provider_copy_out(sp, out_sql.c_str(), [&](std::string_view line, GError** le) {
                    if (amounts) put_amounts(line, money, buffer);
                    else buffer.append(line);
                    if (++lines % batch == 0) update([](Progress*) {});
                    return buffer.size() < kChunk || hand_over(le);
                }, se);
            }, &e);
            if (ok && !buffer.empty()) ok = hand_over(&e);
            std::lock_guard<std::mutex> lock(mutex);
            if (!ok) read_error = e;
            else if (e) g_error_free(e);
            reading = false;
            cv.notify_all();
        });
        guint64 rows = 0;
        bool ok = tgt_->logged(in_sql, [&](CorvaneProvidersContractsIProvider* tp, GError** te) {
            return dravon::postgre_sql_provider_copy_in(
                tp, in_sql.c_str(),
                [&](dravon::CopyWriter& writer, GError** we) {
                    for (;;) {
                        std::string chunk;
                        {
                            std::unique_lock<std::mutex> lock(mutex);
                            cv.wait(lock, [&] { return !queue.empty() || !reading; });
                            if (queue.empty()) {
                                // The source is done: its failure ends the copy, so the target keeps nothing.
                                if (read_error) {
                                    g_propagate_error(we, read_error);
                                    read_error = nullptr;
                                    return false;
                                }
                                return true;
                            }
                            chunk = std::move(queue.front());
                            queue.pop_front();
                            cv.notify_all();
                        }
                        if (!writer.put(chunk, we)) return false;
                    }
                },
                &rows, te);
        }, error);
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopped = true;
            cv.notify_all();
        }
        reader.join();
        if (read_error) g_error_free(read_error);
        moved = gint64(rows);
        return ok;
    }

    // A view with its options (a CHECK OPTION among them) and comments; a materialized one with its
    // indexes, and without data when the source's holds none.
    bool transfer_view(Object& o, GError** error) {
        Rows rows;
        const std::string relation = source_relation(o);
        if (!src_->query("SELECT c.relkind::text, pg_catalog.pg_get_viewdef(c.oid, true), "
                         "coalesce(pg_catalog.array_to_string(c.reloptions, ', '), ''), "
                         "coalesce(pg_catalog.obj_description(c.oid, 'pg_class'), ''), c.relispopulated::text, "
                         "pg_catalog.pg_get_userbyid(c.relowner) FROM pg_catalog.pg_class c WHERE c.oid = $1::regclass",
                         {relation.c_str()}, rows, error))
            return false;
        std::string body = cell(rows, 0, 1);
        while (!body.empty() && (body.back() == ';' || g_ascii_isspace(body.back()))) body.pop_back();
        const bool materialized = cell(rows, 0, 0) == "m";
        const std::string kind = materialized ? "MATERIALIZED VIEW" : "VIEW";
        const std::string target = target_relation(o);
        const std::string options = cell(rows, 0, 2), comment = cell(rows, 0, 3);
        const bool populated = cell(rows, 0, 4) != "false";
        if (drops(arrives_as(o, cell(rows, 0, 0))) && !drop_target(o, arrives_as(o, cell(rows, 0, 0)), error)) return false;
        std::string ddl = "CREATE " + kind + " " + target + (options.empty() ? "" : " WITH (" + options + ")") + " AS " + body;
        if (materialized && !populated) ddl += " WITH NO DATA";
        if (!tgt_->exec(ddl, error)) return false;
        const std::string owner = kept_owner(cell(rows, 0, 5));
        o.owner = made_owner(cell(rows, 0, 5));
        if (!owner.empty() && !tgt_->exec("ALTER " + kind + " " + target + " OWNER TO " + sql::quote_ident(owner), error)) return false;
        if (!comment.empty() && !tgt_->exec("COMMENT ON " + kind + " " + target + " IS " + sql::quote_literal(comment), error)) return false;
        o.made = true;
        std::string granted;
        Rows key;
        if (!src_->query("SELECT 'r' || $1::regclass::oid", {relation.c_str()}, key, error) ||
            !catalog::privileges(source_query(), cell(key, 0, 0), "TABLE " + target, copy(), granted, left_, error) || !run_script(granted, error))
            return false;
        Rows columns;
        if (!src_->query("SELECT a.attname, pg_catalog.col_description(a.attrelid, a.attnum) FROM pg_catalog.pg_attribute a "
                         "WHERE a.attrelid = $1::regclass AND a.attnum > 0 AND NOT a.attisdropped "
                         "AND pg_catalog.col_description(a.attrelid, a.attnum) IS NOT NULL ORDER BY a.attnum",
                         {relation.c_str()}, columns, error))
            return false;
        for (size_t r = 0; r < columns.size(); ++r)
            if (!tgt_->exec("COMMENT ON COLUMN " + target + "." + sql::quote_ident(cell(columns, r, 0)) + " IS " +
                                sql::quote_literal(cell(columns, r, 1)),
                            error))
                return false;
        return !materialized || !option("INDEX", true) || indexes(o, error);
    }

    // Whether the routine p is an extension's member or a type's own.
    static constexpr const char* kMemberRoutine =
        "EXISTS (SELECT 1 FROM pg_catalog.pg_depend x WHERE x.classid = 'pg_catalog.pg_proc'::pg_catalog.regclass AND x.objid = p.oid "
        "AND (x.deptype = 'e' OR (x.deptype = 'i' AND x.refclassid = 'pg_catalog.pg_type'::pg_catalog.regclass)))";

    bool transfer_function(Object& o, GError** error) {
        Rows rows;
        if (!src_->query("SELECT pg_catalog.quote_ident(n.nspname) || '.' || pg_catalog.quote_ident(p.proname), "
                         "pg_catalog.pg_get_functiondef(p.oid), p.prokind::text, pg_catalog.pg_get_function_identity_arguments(p.oid), "
                         "coalesce(pg_catalog.obj_description(p.oid, 'pg_proc'), ''), pg_catalog.pg_get_userbyid(p.proowner), 'p' || p.oid "
                         "FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n "
                         "ON n.oid = p.pronamespace WHERE n.nspname = $1 AND p.proname = $2 AND p.prokind = $3 AND NOT " +
                             std::string(kMemberRoutine) + " ORDER BY p.oid",
                         {o.schema.c_str(), o.name.c_str(), o.kind == "procedure" ? "p" : "f"}, rows, error))
            return false;
        if (rows.empty()) {
            g_set_error(error, kDomain, -2, _("%s was not found."), label(o).c_str());
            return false;
        }
        o.target_name = o.name;
        // A routine replaces the one of its name there: only one the user was shown.
        std::vector<std::pair<std::string, std::string>> standing;
        if (!target_routines(o, standing, error)) return false;
        if (!standing.empty() && !shown(o.kind, target_relation(o))) {
            g_set_error(error, kDomain, -2, _("%s %s is on the target, and the summary did not show that it would be replaced: it is left as it is."),
                        o.kind.c_str(), target_relation(o).c_str());
            return false;
        }
        for (size_t r = 0; r < rows.size(); ++r) {
            std::string def = cell(rows, r, 1);
            const std::string qualified = cell(rows, r, 0);
            const size_t at = def.find(qualified);
            if (at != std::string::npos) def.replace(at, qualified.size(), target_relation(o));
            // A routine it replaces keeps its privileges through the replacement: those the source
            // does not give are taken back below.
            std::vector<catalog::Privilege> held;
            {
                Rows there;
                if (!tgt_->query("SELECT p.oid::text FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
                                 "WHERE n.nspname = $1 AND p.proname = $2 AND pg_catalog.pg_get_function_identity_arguments(p.oid) = $3",
                                 {target_schema_of(o.schema).c_str(), o.name.c_str(), cell(rows, r, 3).c_str()}, there, error))
                    return false;
                std::map<std::string, std::vector<catalog::Privilege>> found;
                if (!there.empty() && !catalog::read_privileges(target_query(), 'p', " = " + cell(there, 0, 0) + "::pg_catalog.oid", found, error))
                    return false;
                if (!there.empty()) held = found[cell(there, 0, 0)];
            }
            if (!tgt_->exec(def, error)) return false;
            const std::string routine = std::string(cell(rows, r, 2) == "p" ? "PROCEDURE " : "FUNCTION ") + target_relation(o) + "(" +
                                        cell(rows, r, 3) + ")";
            const std::string owner = kept_owner(cell(rows, r, 5));
            o.owner = made_owner(cell(rows, r, 5));
            if (!owner.empty() && !tgt_->exec("ALTER " + routine + " OWNER TO " + sql::quote_ident(owner), error)) return false;
            const std::string comment = cell(rows, r, 4);
            if (!comment.empty() && !tgt_->exec("COMMENT ON " + routine + " IS " + sql::quote_literal(comment), error)) return false;
            // Who may run it, exactly as in the source (a REVOKE from PUBLIC among it), in the same transaction.
            std::map<std::string, std::vector<catalog::Privilege>> given;
            const std::string key = cell(rows, r, 6);
            if (!catalog::read_privileges(source_query(), 'p', " = " + key.substr(1) + "::pg_catalog.oid", given, error) ||
                !run_script(catalog::privilege_statements(held, given[key.substr(1)], routine, copy(), &left_), error))
                return false;
        }
        o.made = true;
        return true;
    }

    const Object* transferred(const std::string& schema, const std::string& name) const {
        for (const auto& o : objects_)
            if (o.done && o.kind == "table" && o.schema == schema && o.name == name) return &o;
        return nullptr;
    }

    void add_foreign_keys() {
        auto action = [](const std::string& code) -> std::string {
            if (code == "r") return "RESTRICT";
            if (code == "c") return "CASCADE";
            if (code == "n") return "SET NULL";
            if (code == "d") return "SET DEFAULT";
            return "NO ACTION";
        };
        for (const auto& o : objects_) {
            if (!o.done || o.kind != "table") continue;
            Rows rows;
            Error error;
            const std::string relation = source_relation(o);
            if (!src_->query("SELECT pg_catalog.array_to_string(ARRAY(SELECT a.attname FROM pg_catalog.unnest(c.conkey) WITH ORDINALITY "
                             "k(n, o) JOIN pg_catalog.pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = k.n ORDER BY k.o), chr(1)), "
                             "fn.nspname, fc.relname, pg_catalog.array_to_string(ARRAY(SELECT a.attname FROM "
                             "pg_catalog.unnest(c.confkey) WITH ORDINALITY k(n, o) JOIN pg_catalog.pg_attribute a ON a.attrelid = "
                             "c.confrelid AND a.attnum = k.n ORDER BY k.o), chr(1)), c.confupdtype::text, c.confdeltype::text, "
                             "c.confmatchtype::text, c.condeferrable::text, c.condeferred::text, c.conname, "
                             "coalesce(pg_catalog.obj_description(c.oid, 'pg_constraint'), '') "
                             "FROM pg_catalog.pg_constraint c JOIN pg_catalog.pg_class fc ON fc.oid = c.confrelid "
                             "JOIN pg_catalog.pg_namespace fn ON fn.oid = fc.relnamespace "
                             "WHERE c.conrelid = $1::regclass AND c.contype = 'f' AND (c.conparentid = 0 OR NOT $2::boolean) ORDER BY c.conname",
                             {relation.c_str(), o.attached ? "true" : "false"}, rows, error.out())) {
                fail_message(label(o) + " " + _("foreign keys failed: ") + error->message);
                continue;
            }
            for (size_t r = 0; r < rows.size(); ++r) {
                const std::string local = target_columns(o, cell(rows, r, 0));
                if (local.empty()) continue;  // a key over a field that does not travel
                const std::string rschema = cell(rows, r, 1), rtable = cell(rows, r, 2);
                std::string refer_relation, refer;
                if (const Object* parent = transferred(rschema, rtable)) {
                    refer_relation = target_relation(*parent);
                    refer = target_columns(*parent, cell(rows, r, 3));
                } else {
                    refer_relation = sql::quote_qualified(target_schema_of(rschema), rtable);
                    refer = target_columns(Object{}, cell(rows, r, 3));
                }
                if (refer.empty()) continue;
                const std::string name = keeps_names(o) ? sql::quote_ident(cell(rows, r, 9)) : std::string();
                std::string text = "ALTER TABLE " + target_relation(o) + " ADD " + (name.empty() ? "" : "CONSTRAINT " + name + " ") +
                                   "FOREIGN KEY (" + local + ") REFERENCES " + refer_relation + " (" + refer + ")";
                if (cell(rows, r, 6) == "f") text += " MATCH FULL";
                text += " ON UPDATE " + action(cell(rows, r, 4)) + " ON DELETE " + action(cell(rows, r, 5));
                if (cell(rows, r, 7) == "true" || cell(rows, r, 7) == "t")
                    text += cell(rows, r, 8) == "true" || cell(rows, r, 8) == "t" ? " DEFERRABLE INITIALLY DEFERRED" : " DEFERRABLE";
                Error e;
                bool ok = tgt_->exec(text, e.out());
                if (ok && !name.empty() && !cell(rows, r, 10).empty())
                    ok = tgt_->exec("COMMENT ON CONSTRAINT " + name + " ON " + target_relation(o) + " IS " + sql::quote_literal(cell(rows, r, 10)),
                                    e.out());
                if (ok) say(label(o) + ": " + _("foreign key to ") + refer_relation);
                else fail_message(label(o) + " " + _("foreign key failed: ") + e->message);
            }
        }
    }
};

// ---- GObject

void set_server_source(CorvaneBrennicTransformITransform* t, Connection* connection) {
    auto* self = CORVANE_BRENNIC_TRANSFORM_TRANSFER(t);
    if (connection) g_object_ref(connection);
    g_clear_object(&self->source);
    self->source = connection;
}

void set_server_target(CorvaneBrennicTransformITransform* t, Connection* connection) {
    auto* self = CORVANE_BRENNIC_TRANSFORM_TRANSFER(t);
    if (connection) g_object_ref(connection);
    g_clear_object(&self->target);
    self->target = connection;
}

gboolean initialize(CorvaneBrennicTransformITransform* t, GError** error) {
    auto* self = CORVANE_BRENNIC_TRANSFORM_TRANSFER(t);
    if (!self->source || !self->target) {
        g_set_error_literal(error, kDomain, -1, _("Choose a source and a target connection first."));
        return FALSE;
    }
    auto* source = corvane_brennic_contracts_database_iconnection_get_server(self->source);
    auto* target = corvane_brennic_contracts_database_iconnection_get_server(self->target);
    if (!source || !target) {
        g_set_error_literal(error, kDomain, -1, _("The connection has not been opened."));
        return FALSE;
    }
    g_set_object(&self->source_profile, source);
    g_set_object(&self->target_profile, target);
    return TRUE;
}

void set_progress(CorvaneBrennicTransformITransform* t, Progress* progress) {
    auto* self = CORVANE_BRENNIC_TRANSFORM_TRANSFER(t);
    if (progress) corvane_brennic_contracts_thread_progress_ref(progress);
    if (self->progress) corvane_brennic_contracts_thread_progress_unref(self->progress);
    self->progress = progress;
}

void handle(CorvaneBrennicTransformITransform* t) {
    auto* self = CORVANE_BRENNIC_TRANSFORM_TRANSFER(t);
    if (!self->source_profile || !self->target_profile) {
        Error error;
        if (!initialize(t, error.out())) {
            if (self->progress) {
                corvane_brennic_contracts_thread_progress_offer(self->progress, error->message);
                corvane_brennic_contracts_thread_progress_lock(self->progress);
                self->progress->error_count++;
                self->progress->finished = TRUE;
                corvane_brennic_contracts_thread_progress_unlock(self->progress);
            }
            return;
        }
    }
    RunInputs in;
    in.keys = brennic::transfer::options_of(self->options);
    in.source_profile = retain(self->source_profile);
    in.target_profile = retain(self->target_profile);
    in.progress = self->progress;
    in.cancellable = corvane_brennic_transform_itransform_get_cancellable(t);
    {
        std::lock_guard lock(self->shown->lock);
        in.shown = self->shown->keys;
    }
    Run(std::move(in)).start();
}

void dispose(GObject* object) {
    auto* self = CORVANE_BRENNIC_TRANSFORM_TRANSFER(object);
    g_clear_object(&self->source);
    g_clear_object(&self->target);
    g_clear_object(&self->source_profile);
    g_clear_object(&self->target_profile);
    G_OBJECT_CLASS(corvane_brennic_transform_transfer_parent_class)->dispose(object);
}

void finalize(GObject* object) {
    auto* self = CORVANE_BRENNIC_TRANSFORM_TRANSFER(object);
    g_clear_object(&self->options);
    if (self->progress) corvane_brennic_contracts_thread_progress_unref(self->progress);
    delete self->shown;
    G_OBJECT_CLASS(corvane_brennic_transform_transfer_parent_class)->finalize(object);
}

}  // namespace

static void transfer_iface_init(CorvaneBrennicTransformITransformInterface* iface) {
    iface->set_server_source = set_server_source;
    iface->set_server_target = set_server_target;
    iface->initialize = initialize;
    iface->set_progress = set_progress;
    iface->handle = handle;
}

static void corvane_brennic_transform_transfer_class_init(CorvaneBrennicTransformTransferClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    G_OBJECT_CLASS(klass)->finalize = finalize;
}

static void corvane_brennic_transform_transfer_init(Self* self) { self->shown = new ShownDrops; }

CorvaneBrennicTransformTransfer* corvane_brennic_transform_transfer_new(GeeHashMap* options) {
    g_return_val_if_fail(GEE_IS_HASH_MAP(options), nullptr);
    auto* self = CORVANE_BRENNIC_TRANSFORM_TRANSFER(g_object_new(CORVANE_BRENNIC_TRANSFORM_TYPE_TRANSFER, nullptr));
    self->options = GEE_HASH_MAP(g_object_ref(options));
    return self;
}

namespace corvane::brennic::transfer {

std::map<std::string, std::string> options_of(GeeHashMap* options) {
    std::map<std::string, std::string> keys;
    GeeMapIterator* it = gee_abstract_map_map_iterator(GEE_ABSTRACT_MAP(options));
    while (gee_map_iterator_next(it)) {
        CString k(static_cast<gchar*>(gee_map_iterator_get_key(it)));
        CString v(static_cast<gchar*>(gee_map_iterator_get_value(it)));
        keys[k ? k.get() : ""] = v ? v.get() : "";
    }
    g_object_unref(it);
    return keys;
}

bool read_arrivals(CorvaneProvidersContractsServer* source, CorvaneProvidersContractsServer* target,
                   const std::map<std::string, std::string>& options, GCancellable* cancellable, Arrivals& out, GError** error) {
    g_return_val_if_fail(source != nullptr && target != nullptr, false);
    RunInputs in;
    in.keys = options;
    in.source_profile = retain(source);
    in.target_profile = retain(target);
    in.cancellable = cancellable;
    if (Run(std::move(in)).arrivals(out, error)) return true;
    // A read stopped on purpose says so, whatever the closed connection answered.
    if (g_cancellable_is_cancelled(cancellable)) {
        g_clear_error(error);
        g_cancellable_set_error_if_cancelled(cancellable, error);
    }
    return false;
}

std::string drop_key(const Arrival& arrival) { return arrival.what + " " + arrival.target; }

void show_drops(CorvaneBrennicTransformTransfer* transfer, std::optional<std::set<std::string>> shown) {
    g_return_if_fail(CORVANE_BRENNIC_TRANSFORM_IS_TRANSFER(transfer));
    std::lock_guard lock(transfer->shown->lock);
    transfer->shown->keys = std::move(shown);
}

}  // namespace corvane::brennic::transfer
