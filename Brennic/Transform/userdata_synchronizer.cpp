/*
 * Compares tables of a source and a target database row by row and writes the deletes, updates and
 * inserts that bring the target's rows in line with the source's. compare_all opens a snapshot on
 * each connection and hands the chosen table pairs to compare_pair, which merges two cursors
 * ordered by the same key. The changed rows stay in the private state as pairs, with a signature
 * of the options they were made with. build_units reuses them while that signature holds, compares
 * again otherwise, and turns them into statements for both the listing and the run.
 */
#include "Brennic/Transform/userdata_synchronizer.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "Brennic/Engines/table_rows_writer.hpp"
#include "Brennic/Supports/Database/postgre_sql_session.hpp"
#include "Brennic/Meta/meta_column.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"
#include "Brennic/Transform/isynchronize_support.hpp"
#include "Brennic/Transform/itransform.hpp"
#include "Common/ref.hpp"
#include "Providers/Contracts/column_model.hpp"
#include "Providers/Contracts/data_set_model.hpp"
#include "Providers/Contracts/table_model_bulk.hpp"

namespace {

#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)
using Conn = CorvaneBrennicContractsDatabaseIConnection;
using Model = CorvaneProvidersContractsTableModel;
using Column = CorvaneBrennicMetaModelMetaColumn;
using DataType = CorvaneProvidersContractsDataType;
using namespace corvane;
namespace tf = corvane::brennic::transform;
namespace sql = corvane::brennic::sql;
using corvane::dravon::CellSpan;

// These values are combined and tested as bits, in a pair's actions and in the ACTIONS option, so
// each of the three changes needs a bit of its own.
constexpr guint kInsert = CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT;
constexpr guint kDelete = CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_DELETE;
constexpr guint kUpdate = CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_UPDATE;
constexpr guint kIdentical = CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_IDENTICAL;

// Rows fetched from each side's cursor at a time.
constexpr int kPage = 10000;

// What the accessors read from a pair's model (object data "SYNC_PAIR").
struct PairInfo {
    // The summary holds the counts in words, or the reason when the pair was refused.
    std::string source, target, summary;
    bool refused = false;
    // Identical rows are only counted; they get no row in the pair's model.
    guint64 inserts = 0, updates = 0, deletes = 0, identical = 0;
    // Keeps the old rows alive as long as the pair's model, which owns this struct.
    Ref<Model> target_rows;
};
constexpr const char* kPairData = "SYNC_PAIR";

// One compared pair as generate needs it.
struct Pair {
    std::string source, target;
    // build_units overwrites this from the options before it writes statements, so a changed tick
    // needs no new comparison.
    guint actions = kInsert | kUpdate | kDelete;
    // Not empty means the pair was not merged: names and types stay empty and both models have no
    // rows.
    std::string refusal;
    std::vector<std::string> names;  // target columns: the keys, then the compared ones
    size_t n_keys = 0;
    // One type per entry of names, read from the columns of rows; literal passes it on when it
    // writes a value.
    std::vector<DataType> types;
    bool overriding = false;  // an inserted column is GENERATED ALWAYS AS IDENTITY
    // rows holds inserts, deletes and the source side of updates in key order. old_rows holds the
    // target side of the updates alone, in the same order, so the nth update in rows belongs to
    // the nth row of old_rows.
    Ref<Model> rows, old_rows;
    // The cells as the servers wrote them, kept apart from the models: the preview makes the rows it
    // shows into values, and the statements are written from what was read, never from a value's text.
    dravon::RawRowsSnapshot rows_raw, old_raw;
    std::vector<guint8> versions;  // of `rows`
};

using Mapping = std::vector<std::pair<std::string, std::string>>;

}  // namespace

struct CorvaneBrennicTransformUserdataSynchronizerPrivate : tf::SyncState {
    std::vector<std::shared_ptr<Pair>> pairs;
    // Set once compare_all has finished all its pairs; cleared when a comparison starts or either
    // connection is replaced.
    bool compared = false;
    std::string signature;  // the options the kept comparison was made with
};

CORVANE_BRENNIC_TRANSFORM_DEFINE_SYNCHRONIZER(CorvaneBrennicTransformUserdataSynchronizer, corvane_brennic_transform_userdata_synchronizer)

using Self = CorvaneBrennicTransformUserdataSynchronizer;

namespace {

// Copies a GLib string and frees it, so the caller must own the text; null gives an empty string.
std::string take(gchar* text) {
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

std::string option(GeeHashMap* options, const std::string& key) { return brennic::meta::map_get(options, key.c_str()); }

// The fixed false lets a caller set the error and leave in one return statement; it serves
// gboolean functions as well.
bool fail(GError** error, const std::string& message) {
    g_set_error_literal(error, g_quark_from_static_string("PostgreSQL"), -2, message.c_str());
    return false;
}

// "a=b;c=d" as pairs; a piece without "=" maps a column to the one of the same name.
Mapping parse_mapping(const std::string& text) {
    Mapping out;
    gchar** pieces = g_strsplit(text.c_str(), ";", -1);
    for (gchar** piece = pieces; *piece; piece++) {
        std::string item(sql::trim(*piece));
        if (item.empty()) continue;
        // Without "=" eq is npos, so substr takes the whole piece. "id=key; name" gives (id, key)
        // and (name, name); "=key" has an empty side and is dropped below.
        size_t eq = item.find('=');
        std::string from(sql::trim(item.substr(0, eq)));
        std::string to = eq == std::string::npos ? from : std::string(sql::trim(item.substr(eq + 1)));
        if (!from.empty() && !to.empty()) out.emplace_back(from, to);
    }
    g_strfreev(pieces);
    return out;
}

// The source tables of the pairs that take part, sorted.
std::vector<std::string> pair_sources(GeeHashMap* options) {
    std::vector<std::string> out;
    if (!options) return out;
    auto keys = adopt(gee_abstract_map_get_keys(GEE_ABSTRACT_MAP(options)));
    auto it = adopt(gee_iterable_iterator(GEE_ITERABLE(keys.get())));
    const std::string head = "table|", tail = "|NAME";
    while (gee_iterator_next(it.get())) {
        std::string key = take(static_cast<gchar*>(gee_iterator_get(it.get())));
        // The length test asks for at least one character between head and tail. Without it
        // "table|NAME" would match both, sharing one bar, and the length worked out below would
        // wrap around.
        if (key.size() <= head.size() + tail.size() || key.compare(0, head.size(), head) != 0 ||
            key.compare(key.size() - tail.size(), tail.size(), tail) != 0)
            continue;
        // An empty target name takes the pair out of the comparison.
        if (option(options, key).empty()) continue;
        // "table|orders|NAME" has 17 characters, so 17 - 6 - 5 leaves the 6 of "orders".
        out.push_back(key.substr(head.size(), key.size() - head.size() - tail.size()));
    }
    // A hash map gives its keys in no set order; sorting keeps the signature equal for equal
    // options and fixes the order of the tables.
    std::sort(out.begin(), out.end());
    return out;
}

// The options that decide what a comparison holds: the sides and every pair with its mappings.
std::string signature_of(GeeHashMap* options) {
    // ACTIONS is not part of it: the rows found are the same whichever changes are carried. The
    // \x1f after each value keeps neighbours apart, so "ab" and "c" do not read like "a" and "bc".
    std::string out;
    for (const char* side : {"SOURCE", "TARGET"})
        for (const char* field : {"DATABASE", "SCHEMA"}) out += tf::side_option(options, side, field) + '\x1f';
    for (const auto& name : pair_sources(options))
        for (const char* part : {"NAME", "KEYS", "FIELDS"}) out += name + '\x1f' + option(options, "table|" + name + "|" + part) + '\x1f';
    return out;
}

// Which changes a pair's statements carry, as the options say now.
guint actions_of(GeeHashMap* options, const std::string& source) {
    std::string actions = option(options, "table|" + source + "|ACTIONS");
    if (actions.empty()) return kInsert | kUpdate | kDelete;
    // Text that is not a number reads as 0, which carries no change at all; bits other than the
    // three are masked off.
    return guint(g_ascii_strtoull(actions.c_str(), nullptr, 10)) & (kInsert | kUpdate | kDelete);
}

struct ColumnInfo {
    std::string name;
    DataType type;
    // generated marks a column the server computes itself, which plan keeps out of the fields;
    // identity_always leads to the OVERRIDING clause in inserts.
    bool primary = false, generated = false, identity_always = false;
};

// Fills a fresh meta table through the connection's adapter and appends one ColumnInfo per column.
// On failure it returns false before out is touched.
bool read_columns(Conn* connection, const std::string& database, const std::string& schema, const std::string& table,
                  std::vector<ColumnInfo>& out, GError** error) {
    auto meta = adopt(corvane_brennic_meta_model_meta_table_new_with_names(database.c_str(), schema.c_str(), table.c_str()));
    auto adapter = adopt(corvane_brennic_contracts_database_iconnection_adapter(connection));
    if (!corvane_brennic_contracts_database_iadaptable_fill_meta_table(adapter.get(), meta.get(), FALSE, error)) return false;
    GeeArrayList* columns = corvane_brennic_meta_model_meta_table_get_columns(meta.get());
    for (gint i = 0, n = brennic::meta::size_of(columns); i < n; i++) {
        auto* c = static_cast<Column*>(brennic::meta::item_at(columns, i));
        ColumnInfo info;
        info.name = corvane_brennic_meta_model_meta_object_get_name(MO(c));
        info.type = corvane_brennic_meta_model_meta_column_get_data_type(c);
        info.primary = corvane_brennic_meta_model_meta_column_get_is_primary_key(c);
        info.generated = !brennic::meta::map_get(corvane_brennic_meta_model_meta_object_get_attributes(MO(c)), "GENERATED").empty();
        info.identity_always = g_strcmp0(corvane_brennic_meta_model_meta_column_get_identity(c), "GENERATED ALWAYS") == 0;
        out.push_back(std::move(info));
    }
    return true;
}

// Matches the exact name, case included, and gives null when there is none. The pointer goes into
// the vector and stays good only while that is not changed.
const ColumnInfo* find_column(const std::vector<ColumnInfo>& columns, const std::string& name) {
    for (const auto& c : columns)
        if (c.name == name) return &c;
    return nullptr;
}

// The listed types fit the gint64 that compare_cells parses. A key of another type is ordered by
// the server and compared here as text.
bool is_integer(DataType type) {
    switch (type) {
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT8:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT16:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT64:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT8:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT16:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT32: return true;
    default: return false;
    }
}

// A cell of a model: raw bytes while the row is still held raw, the value's text otherwise.
std::optional<std::string_view> cell_of(Model* model, guint row, guint column, std::string& scratch) {
    // A null data pointer is SQL NULL and becomes nullopt, which keeps it apart from an empty
    // text. The view may point into the model or into scratch, so it is good only while both are
    // left alone.
    CellSpan span;
    if (dravon::table_model_peek_raw(model, row, column, &span)) {
        if (!span.data) return std::nullopt;
        return std::string_view(span.data, size_t(span.len));
    }
    return dravon::table_model_cell_text(model, row, column, scratch);
}

// One side of a comparison: a cursor over its rows ordered by the key, read a page at a time. The
// next page is asked for as soon as one arrives, so the server writes it (and the connection reads
// it) while the merge works through the page in hand, and the two sides are read side by side.
class Side {
public:
    // There is one scratch string per column, so that views of several cells of a row can be held
    // together.
    Side(Conn* connection, std::string select, size_t columns) : connection_(connection), select_(std::move(select)), scratch_(columns) {}
    ~Side() {
        // A page asked for ahead may still be on its way on the other thread. Waiting for it comes
        // first, so the CLOSE does not run beside that FETCH and the thread no longer uses the
        // connection once this object is gone. Its error has no reader and is freed here.
        if (ahead_.valid()) {
            Fetched rest = ahead_.get();
            if (rest.error) g_error_free(rest.error);
        }
        if (declared_) corvane_brennic_contracts_database_iconnection_execute_no_query(connection_, ("CLOSE " + name_).c_str(), nullptr, nullptr);
    }
    Side(const Side&) = delete;
    Side& operator=(const Side&) = delete;

    // Declares the cursor and asks for the first page.
    bool open(GError** error) {
        // The counter is shared by the whole process and atomic, so each cursor gets a name of its
        // own even when comparisons run on several threads.
        static std::atomic<unsigned> counter{0};
        name_ = sql::quote_ident("corvane_sync_" + std::to_string(++counter));
        // A cursor without WITH HOLD lives only inside a transaction, so the connection must
        // already be in one. NO SCROLL fits, as the rows are read forward once.
        std::string declare = "DECLARE " + name_ + " NO SCROLL CURSOR FOR " + select_;
        if (corvane_brennic_contracts_database_iconnection_execute_no_query(connection_, declare.c_str(), nullptr, error) < 0) return false;
        // Set only after the DECLARE worked, so the destructor does not close a cursor that was
        // not made.
        declared_ = true;
        fetch_ = "FETCH FORWARD " + std::to_string(kPage) + " FROM " + name_;
        ask();
        return true;
    }
    // Takes the first page: the columns are known from then on.
    bool first(GError** error) { return take(error); }
    // An empty table has rows_ 0 after the first page and is at its end at once.
    bool at_end() const { return row_ >= rows_; }
    Model* page() const { return page_.get(); }
    // Moves to the next row, taking the next page when this one is used up.
    bool next(GError** error) {
        // With 25000 rows the pages hold 10000, 10000 and 5000. The first two end in a take; after
        // the third, row_ equals rows_ and at_end holds. With exactly 10000 rows a second, empty
        // page arrives and ends the side the same way.
        if (++row_ < rows_) return true;
        if (rows_ < guint(kPage)) return true;  // the last page was short: the rows are over
        return take(error);
    }
    // Call it only while at_end is false. The view may point into the page in hand, so it must be
    // used before next is called.
    std::optional<std::string_view> cell(guint column) { return cell_of(page_.get(), row_, column, scratch_[column]); }

private:
    // Carries a page or its error from the fetching thread; whoever takes it out of the future
    // owns the error.
    struct Fetched {
        Ref<Model> page;
        GError* error = nullptr;
    };
    void ask() {
        // The lambda captures copies of the pointer and the text, so the other thread does not
        // touch this object's members. launch::async starts the fetch at once instead of waiting
        // for get.
        ahead_ = std::async(std::launch::async, [connection = connection_, text = fetch_] {
            Fetched f;
            f.page = adopt(corvane_brennic_contracts_database_iconnection_execute_as_model(connection, text.c_str(), FALSE, &f.error));
            return f;
        });
    }
    bool take(GError** error) {
        // Blocks until the page is there and leaves the future invalid, so each take needs an ask
        // before it.
        Fetched f = ahead_.get();
        if (!f.page) {
            g_propagate_error(error, f.error);
            return false;
        }
        page_ = std::move(f.page);
        row_ = 0;
        rows_ = g_list_model_get_n_items(G_LIST_MODEL(page_.get()));
        // Only a full page can have another after it. next uses the same test: after a short page
        // nothing was asked for, and a take would read an invalid future.
        if (rows_ >= guint(kPage)) ask();
        return true;
    }

    // Borrowed: the connection must outlive this object.
    Conn* connection_;
    std::string select_, name_, fetch_;
    bool declared_ = false;
    std::future<Fetched> ahead_;
    Ref<Model> page_;
    guint row_ = 0, rows_ = 0;
    std::vector<std::string> scratch_;
};

// With 3 inserts, 1 update, no deletes and 12 equal rows this gives "3 to insert, 1 to update, 0
// to delete, 12 identical".
std::string summary_of(const PairInfo& info) {
    return std::to_string(info.inserts) + " to insert, " + std::to_string(info.updates) + " to update, " + std::to_string(info.deletes) +
           " to delete, " + std::to_string(info.identical) + " identical";
}

// A pair's cell for its statements: the text the server gave, or the value's text for a row too large
// to have been kept as read.
std::optional<std::string_view> read_cell(const dravon::RawRowsSnapshot& raw, Model* model, guint row, guint column, std::string& scratch) {
    CellSpan span;
    if (raw.peek(row, column, &span)) {
        if (!span.data) return std::nullopt;
        return std::string_view(span.data, size_t(span.len));
    }
    return cell_of(model, row, column, scratch);
}

// The pair's model: columns named and typed as the target's page has them.
Ref<Model> model_like(Model* page, const std::vector<std::string>& names) {
    auto model = adopt(corvane_providers_contracts_table_model_new());
    GeeArrayList* from = corvane_providers_contracts_table_model_get_columns(page);
    GeeArrayList* to = corvane_providers_contracts_table_model_get_columns(model.get());
    for (size_t c = 0; c < names.size(); c++) {
        DataType type = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING;
        // A name past the last column of the page keeps the STRING type.
        if (gint(c) < gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(from))) {
            auto column = adopt(static_cast<CorvaneProvidersContractsColumnModel*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(from), gint(c))));
            type = corvane_providers_contracts_column_model_get_data_type(column.get());
        }
        auto column = adopt(corvane_providers_contracts_column_model_new_full(names[c].c_str(), type));
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(to), column.get());
    }
    return model;
}

// The pair's model as the target's own rows read: its columns with the target's reading of the
// server's texts (a boolean written "t" is true), so the preview shows what the source holds. Without
// it (the target cannot be asked) the columns only.
Ref<Model> model_of_target(Conn* connection, const std::string& schema, const std::string& table, const std::vector<std::string>& names,
                           Model* page) {
    std::string list;
    for (const auto& name : names) list += (list.empty() ? "" : ", ") + sql::quote_ident(name);
    const std::string shape = "SELECT " + list + " FROM " + sql::quote_qualified(schema, table) + " LIMIT 0";
    // LIMIT 0 brings the columns without a row. The error is not asked for, because a failure,
    // like a column count that differs, falls back to model_like.
    auto model = adopt(corvane_brennic_contracts_database_iconnection_execute_as_model(connection, shape.c_str(), FALSE, nullptr));
    if (model && gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(corvane_providers_contracts_table_model_get_columns(model.get()))) ==
                     gint(names.size()))
        return model;
    return model_like(page, names);
}

// Works out the key and the compared columns of a pair; false with `pair.refusal` set when the pair
// cannot be compared.
bool plan(Pair& pair, GeeHashMap* options, const std::vector<ColumnInfo>& source, const std::vector<ColumnInfo>& target,
          Mapping& keys, Mapping& fields) {
    const std::string quoted_target = sql::quote_ident(pair.target);
    Mapping field_map = parse_mapping(option(options, "table|" + pair.source + "|FIELDS"));
    keys = parse_mapping(option(options, "table|" + pair.source + "|KEYS"));
    // Mappings run source=target, so this looks one up backwards, and a target column without a
    // mapping is taken to have the same name in the source. With FIELDS "code=id" and the primary
    // key id, the key becomes (code, id).
    auto source_for = [&](const std::string& target_name) {
        for (const auto& [s, t] : field_map)
            if (t == target_name) return s;
        return target_name;
    };
    // An explicit key mapping wins; the target's primary key serves only when there is none.
    if (keys.empty()) {
        for (const auto& c : target)
            if (c.primary) keys.emplace_back(source_for(c.name), c.name);
        if (keys.empty()) {
            pair.refusal = "The target table " + quoted_target +
                           " has no primary key and the pair has no key mapping, so its rows cannot be matched: give the pair a key mapping.";
            return false;
        }
    }
    // Both names are checked before a SELECT is built from them, so a wrong mapping refuses this
    // pair with a clear reason rather than failing the whole comparison.
    for (const auto& [s, t] : keys) {
        if (!find_column(target, t)) {
            pair.refusal = "The key column " + sql::quote_ident(t) + " is not a column of " + quoted_target + ".";
            return false;
        }
        if (!find_column(source, s)) {
            pair.refusal = "The key column " + sql::quote_ident(t) + " of " + quoted_target + " has no source column " + sql::quote_ident(s) + ".";
            return false;
        }
    }
    auto is_key = [&](const std::string& t) {
        return std::any_of(keys.begin(), keys.end(), [&](const auto& k) { return k.second == t; });
    };
    // With a field mapping, only the columns it lists are compared and written besides the keys.
    if (!field_map.empty()) {
        for (const auto& [s, t] : field_map) {
            // A key column needs no field entry: matched rows have equal keys, and inserts write
            // the keys anyway.
            if (is_key(t)) continue;
            const ColumnInfo* c = find_column(target, t);
            if (!c || !find_column(source, s)) {
                pair.refusal = "The field mapping " + sql::quote_ident(s) + "=" + sql::quote_ident(t) + " names a column that does not exist.";
                return false;
            }
            // The target works out a generated column itself, so it is passed over without a
            // refusal.
            if (!c->generated) fields.emplace_back(s, t);
        }
    } else {
        // Without a mapping, columns pair up by equal name. A target column the source lacks is
        // left out, so an insert leaves it to its default.
        for (const auto& c : target)
            if (!is_key(c.name) && !c.generated && find_column(source, c.name)) fields.emplace_back(c.name, c.name);
    }
    return true;
}

std::string select_of(const std::string& schema, const std::string& table, const std::vector<std::string>& columns, size_t n_keys,
                      const std::vector<bool>& integer_keys) {
    // Keys come first in columns, and n_keys must be at least 1 or ORDER BY would be empty; plan
    // refuses a pair without keys. An integer key id gives ORDER BY "id" NULLS LAST, a text key
    // code gives (("code")::text) COLLATE "C" NULLS LAST.
    std::string list, order;
    for (size_t i = 0; i < columns.size(); i++) {
        const std::string q = sql::quote_ident(columns[i]);
        list += (i ? ", " : "") + q;
        if (i < n_keys) {
            // Both sides must come in the order the merge compares in: integers by value, anything
            // else by its text in byte order (the "C" collation), NULL last.
            order += (i ? ", " : "") + (integer_keys[i] ? q : "((" + q + ")::text) COLLATE \"C\"") + " NULLS LAST";
        }
    }
    return "SELECT " + list + " FROM " + sql::quote_qualified(schema, table) + " ORDER BY " + order;
}

// Must agree with the ORDER BY of select_of, or the merge would miss matches. NULL comes after any
// value, and two NULLs count as equal. Integer keys "9" and "10" give -1, by value; as text they
// give 1, since "9" is the greater byte. string_view compares bytes as unsigned, just as the "C"
// collation does.
int compare_cells(std::optional<std::string_view> a, std::optional<std::string_view> b, bool integer) {
    if (!a && !b) return 0;
    if (!a) return 1;
    if (!b) return -1;
    if (integer) {
        gint64 i = 0, j = 0;
        std::from_chars(a->data(), a->data() + a->size(), i);
        std::from_chars(b->data(), b->data() + b->size(), j);
        return i < j ? -1 : i > j ? 1 : 0;
    }
    int c = a->compare(*b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Compares one pair through the two snapshots, filling its rows and counts.
bool compare_pair(Pair& pair, PairInfo& info, GeeHashMap* options, Conn* source_conn, Conn* target_conn, GError** error) {
    const std::string source_db = tf::side_option(options, "SOURCE", "DATABASE"), source_schema = tf::side_option(options, "SOURCE", "SCHEMA");
    const std::string target_db = tf::side_option(options, "TARGET", "DATABASE"), target_schema = tf::side_option(options, "TARGET", "SCHEMA");
    std::vector<ColumnInfo> source_columns, target_columns;
    GError* missing = nullptr;
    // A table that cannot be read (gone, renamed) refuses its pair only.
    if (!read_columns(source_conn, source_db, source_schema, pair.source, source_columns, &missing) ||
        !read_columns(target_conn, target_db, target_schema, pair.target, target_columns, &missing)) {
        // The first side that fails leaves the message; the target is not read once the source has
        // failed.
        pair.refusal = missing ? missing->message : "The table cannot be read.";
        g_clear_error(&missing);
    }
    Mapping keys, fields;
    if (!pair.refusal.empty() || !plan(pair, options, source_columns, target_columns, keys, fields)) {
        info.refused = true;
        info.summary = pair.refusal;
        // Empty models rather than none: compare_all attaches the PairInfo to rows and puts it
        // among the result's tables. Returning true lets the other pairs go on; false is kept for
        // errors that end the whole comparison.
        pair.rows = adopt(corvane_providers_contracts_table_model_new());
        pair.old_rows = adopt(corvane_providers_contracts_table_model_new());
        return true;
    }
    // The two lists run in step, keys first: one index names the same column on both sides, and an
    // index from keys.size() on is a compared field.
    std::vector<std::string> source_names, target_names;
    std::vector<bool> integer_keys;
    for (const auto& [s, t] : keys) {
        source_names.push_back(s);
        target_names.push_back(t);
        // Keys go by value only if both sides are integers. With an integer on one side and text
        // on the other, both are ordered and compared as text, otherwise the two orders would
        // differ.
        integer_keys.push_back(is_integer(find_column(source_columns, s)->type) && is_integer(find_column(target_columns, t)->type));
    }
    for (const auto& [s, t] : fields) {
        source_names.push_back(s);
        target_names.push_back(t);
    }
    pair.names = target_names;
    pair.n_keys = keys.size();
    // One such column among the written ones is enough: the clause goes on the pair's inserts as a
    // whole.
    for (const auto& t : target_names) pair.overriding = pair.overriding || find_column(target_columns, t)->identity_always;

    const size_t n = target_names.size();
    Side source(source_conn, select_of(source_schema, pair.source, source_names, keys.size(), integer_keys), n);
    Side target(target_conn, select_of(target_schema, pair.target, target_names, keys.size(), integer_keys), n);
    // Both cursors are opened, and so both first pages asked for, before either page is waited
    // for.
    if (!source.open(error) || !target.open(error) || !source.first(error) || !target.first(error)) return false;

    // Has to follow first: target.page() is null until a page has been taken.
    pair.rows = model_of_target(target_conn, target_schema, pair.target, target_names, target.page());
    pair.old_rows = model_of_target(target_conn, target_schema, pair.target, target_names, target.page());
    // STRING is the starting value; the block below replaces it with the type that column has in
    // rows.
    for (guint c = 0; c < n; c++) pair.types.push_back(CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING);
    {
        GeeArrayList* columns = corvane_providers_contracts_table_model_get_columns(pair.rows.get());
        for (guint c = 0; c < n; c++) {
            auto column = adopt(static_cast<CorvaneProvidersContractsColumnModel*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(columns), gint(c))));
            pair.types[c] = corvane_providers_contracts_column_model_get_data_type(column.get());
        }
    }

    std::vector<CellSpan> cells(n);
    // Appends the side's current row to a model, with a null pointer for NULL. It must run before
    // next, which moves the side on. versions is kept in step with rows alone; old_rows holds
    // nothing but updates.
    auto take_row = [&](Side& side, Model* into, guint version) {
        for (guint c = 0; c < n; c++) {
            auto text = side.cell(c);
            cells[c] = text ? CellSpan{text->data(), int(text->size())} : CellSpan{nullptr, 0};
        }
        dravon::table_model_append_raw_version(into, cells.data(), guint(n), CorvaneProvidersContractsDataVersion(version));
        if (into == pair.rows.get()) pair.versions.push_back(guint8(version));
    };
    // A merge of two sorted streams. With source keys 1, 2, 4 and target keys 2, 3: 1 is an
    // insert, 2 is on both sides and its fields are compared, 3 is a delete, and 4, with the
    // target at its end, is an insert.
    while (!source.at_end() || !target.at_end()) {
        int order = 0;
        // A side at its end has no row to read a key from, so this is settled before compare_cells
        // runs. What is left of the other side becomes deletes or inserts.
        if (source.at_end()) order = 1;
        else if (target.at_end()) order = -1;
        else
            for (guint k = 0; k < keys.size() && order == 0; k++) order = compare_cells(source.cell(k), target.cell(k), integer_keys[k]);
        if (order < 0) {
            take_row(source, pair.rows.get(), kInsert);
            info.inserts++;
            if (!source.next(error)) return false;
        } else if (order > 0) {
            take_row(target, pair.rows.get(), kDelete);
            info.deletes++;
            if (!target.next(error)) return false;
        } else {
            // Fields are compared as text, byte for byte: a numeric 1.0 and 1.00 differ and count
            // as an update. Two NULLs are equal; NULL and an empty text are not.
            bool same = true;
            for (guint c = guint(keys.size()); c < n && same; c++) {
                auto a = source.cell(c), b = target.cell(c);
                same = (!a && !b) || (a && b && *a == *b);
            }
            if (same) {
                info.identical++;
            } else {
                // The two appends belong together: pair_statements finds the old row by counting
                // the updates up to this one.
                take_row(source, pair.rows.get(), kUpdate);
                take_row(target, pair.old_rows.get(), kUpdate);
                info.updates++;
            }
            if (!source.next(error) || !target.next(error)) return false;
        }
    }
    // The rows are complete at this point; the snapshots are taken after the commit so that they
    // cover what was appended.
    dravon::table_model_bulk_commit(pair.rows.get());
    dravon::table_model_bulk_commit(pair.old_rows.get());
    pair.rows_raw = dravon::table_model_snapshot_raw(pair.rows.get());
    pair.old_raw = dravon::table_model_snapshot_raw(pair.old_rows.get());
    info.summary = summary_of(info);
    return true;
}

GObject* compare_all(Self* self, GError** error) {
    auto* p = priv(self);
    GeeHashMap* options = p->options.get();
    // The old result goes first, so a comparison that fails or is cancelled leaves compared false
    // and the next build compares again.
    p->pairs.clear();
    p->compared = false;
    if (!p->source || !p->target) {
        // With both connections missing, the message names the source.
        g_set_error(error, g_quark_from_static_string("PostgreSQL"), -1, "The %s connection has not been opened.", p->source ? "target" : "source");
        return nullptr;
    }
    // Each side is read in a snapshot of its own: rows changed meanwhile neither show twice nor go missing.
    auto source = brennic::Snapshot::open(p->source.get(), tf::side_option(options, "SOURCE", "DATABASE").c_str(), error);
    if (!source) return nullptr;
    auto target = brennic::Snapshot::open(p->target.get(), tf::side_option(options, "TARGET", "DATABASE").c_str(), error);
    if (!target) return nullptr;
    // A run's cancel stops its reads too (a wait for a lock included).
    GCancellable* cancellable = corvane_brennic_transform_itransform_get_cancellable(CORVANE_BRENNIC_TRANSFORM_ITRANSFORM(self));
    // Declared after the snapshots and so destroyed before them, which keeps these from outliving
    // the snapshots whose connections they hold.
    brennic::pg::CloseOnCancel stop_source(cancellable, source->connection()), stop_target(cancellable, target->connection());
    auto result = adopt(corvane_providers_contracts_data_set_model_new());
    // Collected aside and moved into the private state at the end, so a failure halfway keeps no
    // partial result.
    std::vector<std::shared_ptr<Pair>> pairs;
    for (const auto& name : pair_sources(options)) {
        // Stopped: no further table is compared (its connections are closed by now, so a pair
        // would only be refused for that).
        if (g_cancellable_set_error_if_cancelled(cancellable, error)) return nullptr;
        auto pair = std::make_shared<Pair>();
        pair->source = name;
        pair->target = option(options, "table|" + name + "|NAME");
        // Owned by hand until g_object_set_data_full passes it to the model, hence the delete on
        // the failing path.
        auto* info = new PairInfo;
        info->source = pair->source;
        info->target = pair->target;
        if (!compare_pair(*pair, *info, options, source->connection(), target->connection(), error)) {
            delete info;
            return nullptr;
        }
        info->target_rows = pair->old_rows;
        // info_of finds the struct again under this key, and the model deletes it when it is
        // itself destroyed.
        g_object_set_data_full(G_OBJECT(pair->rows.get()), kPairData, info, [](gpointer data) { delete static_cast<PairInfo*>(data); });
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(corvane_providers_contracts_data_set_model_get_tables(result.get())), pair->rows.get());
        pairs.push_back(std::move(pair));
    }
    // Checked again after the last pair: a cancel during it closes the connections, which can
    // leave that pair refused for no reason of its own.
    if (g_cancellable_set_error_if_cancelled(cancellable, error)) return nullptr;
    p->pairs = std::move(pairs);
    p->compared = true;
    p->signature = signature_of(options);
    // The caller takes over this reference.
    return G_OBJECT(result.release());
}

std::string literal(CorvaneBrennicContractsDatabaseIStatement* statement, DataType type, std::optional<std::string_view> text) {
    if (!text) return "NULL";
    // A view need not end in a zero byte, so it is copied to a string before it goes to the C
    // function.
    return take(corvane_brennic_contracts_database_istatement_pack_value(statement, type, std::string(*text).c_str()));
}

// The statements of one pair: deletes, updates, inserts, as its actions allow.
std::vector<std::string> pair_statements(const Pair& pair, const std::string& schema, CorvaneBrennicContractsDatabaseIStatement* statement) {
    std::vector<std::string> out;
    const size_t n = pair.names.size(), nk = pair.n_keys;
    // These point into pair.names, which must not change while they are in use. The keys lead, so
    // the first nk entries serve as the WHERE columns.
    std::vector<const char*> names;
    for (const auto& s : pair.names) names.push_back(s.c_str());
    std::vector<std::string> scratch(n), old_scratch(n), values(n), where(nk);
    std::vector<const char*> value_ptrs(n), where_ptrs(nk), set_names;
    Model* rows = pair.rows.get();
    Model* old_rows = pair.old_rows.get();
    // Deletes come first, so that a unique value held by a row on its way out is free for the
    // updates and inserts that follow.
    for (guint version : {kDelete, kUpdate, kInsert}) {
        if (!(pair.actions & version)) continue;
        // Counts the updates met so far. With the versions update, insert, update, the row r = 2
        // raises it to 2, so its old values are row 1 of old_rows.
        guint update_index = 0;
        for (guint r = 0; r < pair.versions.size(); r++) {
            if (pair.versions[r] == kUpdate && version == kUpdate) update_index++;
            if (pair.versions[r] != version) continue;
            if (version == kDelete) {
                for (size_t k = 0; k < nk; k++) {
                    where[k] = literal(statement, pair.types[k], read_cell(pair.rows_raw, rows, r, guint(k), scratch[k]));
                    where_ptrs[k] = where[k].c_str();
                }
                out.push_back(take(corvane_brennic_contracts_database_istatement_build_sql_delete(
                    statement, schema.c_str(), pair.target.c_str(), names.data(), gint(nk), where_ptrs.data(), gint(nk))));
            } else if (version == kUpdate) {
                const guint old = update_index - 1;
                // The WHERE takes its key values from old_rows, so they name the row as the target
                // holds it.
                for (size_t k = 0; k < nk; k++) {
                    where[k] = literal(statement, pair.types[k], read_cell(pair.old_raw, old_rows, old, guint(k), old_scratch[k]));
                    where_ptrs[k] = where[k].c_str();
                }
                // Only the columns that differ are set.
                set_names.clear();
                // Holds the literals until the statement is built. Pointers to them are collected
                // only once the list is complete, as a growing vector moves its strings.
                std::vector<std::string> set_values;
                for (size_t c = nk; c < n; c++) {
                    auto now = read_cell(pair.rows_raw, rows, r, guint(c), scratch[c]);
                    auto before = read_cell(pair.old_raw, old_rows, old, guint(c), old_scratch[c]);
                    if ((!now && !before) || (now && before && *now == *before)) continue;
                    set_names.push_back(names[c]);
                    set_values.push_back(literal(statement, pair.types[c], now));
                }
                // An UPDATE needs at least one column to set.
                if (set_names.empty()) continue;
                std::vector<const char*> set_ptrs;
                for (const auto& v : set_values) set_ptrs.push_back(v.c_str());
                out.push_back(take(corvane_brennic_contracts_database_istatement_build_sql_update(
                    statement, schema.c_str(), pair.target.c_str(), set_names.data(), gint(set_names.size()), set_ptrs.data(),
                    gint(set_ptrs.size()), names.data(), gint(nk), where_ptrs.data(), gint(nk))));
            } else {
                // An insert writes the keys and the fields, with NULL spelled out where the source
                // has none.
                for (size_t c = 0; c < n; c++) {
                    values[c] = literal(statement, pair.types[c], read_cell(pair.rows_raw, rows, r, guint(c), scratch[c]));
                    value_ptrs[c] = values[c].c_str();
                }
                std::string line = take(corvane_brennic_contracts_database_istatement_build_sql_insert(
                    statement, schema.c_str(), pair.target.c_str(), names.data(), gint(n), value_ptrs.data(), gint(n)));
                // Rows keep the values the source gave them, identity columns included.
                if (pair.overriding) {
                    // PostgreSQL refuses an explicit value for a GENERATED ALWAYS identity column
                    // without this clause. The text ("id") VALUES (7) becomes ("id") OVERRIDING
                    // SYSTEM VALUE VALUES (7).
                    size_t at = line.rfind(" VALUES (");
                    if (at != std::string::npos) line.insert(at, " OVERRIDING SYSTEM VALUE");
                }
                out.push_back(std::move(line));
            }
        }
    }
    return out;
}

// The statements of every pair that takes part, a list per pair; refused pairs fail the whole.
bool build_units(Self* self, std::vector<std::vector<std::string>>& units, std::vector<std::string>& titles, GError** error) {
    auto* p = priv(self);
    // The kept comparison serves while the pairs are those it was made for; the ticks of the
    // changes to carry are read now.
    if (!p->compared || p->signature != signature_of(p->options.get())) {
        // Only the pairs kept in the private state matter here. They hold references of their own
        // to the models, so the data set can be released at once.
        GObject* preview = compare_all(self, error);
        if (!preview) return false;
        g_object_unref(preview);
    }
    // The refusals are gathered before failing, one per line, so a single error names them
    // together.
    std::string refusals;
    // A refused pair whose changes were all unticked is carried by nothing: it stops nothing.
    for (const auto& pair : p->pairs)
        if (!pair->refusal.empty() && actions_of(p->options.get(), pair->source) != 0) refusals += (refusals.empty() ? "" : "\n") + pair->refusal;
    if (!refusals.empty()) return fail(error, refusals);
    // The target's connection supplies the statement builder, since it is the target that the
    // statements change.
    auto statement = adopt(corvane_brennic_contracts_database_iconnection_statement(p->target.get()));
    const std::string schema = tf::side_option(p->options.get(), "TARGET", "SCHEMA");
    // units and titles grow together, one entry per pair, even when its list is empty. A refused
    // pair gets this far only with no actions ticked, and pair_statements then returns an empty
    // list.
    for (const auto& pair : p->pairs) {
        pair->actions = actions_of(p->options.get(), pair->source);
        units.push_back(pair_statements(*pair, schema, statement.get()));
        titles.push_back(pair->target);
    }
    return true;
}

// Compares anew at each call, whatever is kept, so the preview shows the rows as they are now.
GObject* sync_preview(CorvaneBrennicTransformISynchronize* sync, GError** error) {
    return compare_all(CORVANE_BRENNIC_TRANSFORM_USERDATA_SYNCHRONIZER(sync), error);
}

// Shares build_units with the run; the titles it fills have no use in a listing. Null means the
// error is set.
GeeArrayList* sync_generate(CorvaneBrennicTransformISynchronize* sync, GError** error) {
    std::vector<std::vector<std::string>> units;
    std::vector<std::string> titles;
    if (!build_units(CORVANE_BRENNIC_TRANSFORM_USERDATA_SYNCHRONIZER(sync), units, titles, error)) return nullptr;
    // One transaction per table, as the run does it.
    return tf::string_list(tf::listed(units, true));
}

// Null for a table model that did not come from a comparison; the accessors below turn that into
// an empty answer.
PairInfo* info_of(Model* pair) {
    g_return_val_if_fail(CORVANE_PROVIDERS_CONTRACTS_IS_TABLE_MODEL(pair), nullptr);
    return static_cast<PairInfo*>(g_object_get_data(G_OBJECT(pair), kPairData));
}

}  // namespace

static void isynchronize_iface_init(CorvaneBrennicTransformISynchronizeInterface* iface) {
    iface->preview = sync_preview;
    iface->generate = sync_generate;
    // Passes the list on to the shared state, the same one that handle gives to run_sync.
    iface->set_shown = [](CorvaneBrennicTransformISynchronize* sync, GeeArrayList* statements) {
        tf::set_shown(*priv(CORVANE_BRENNIC_TRANSFORM_USERDATA_SYNCHRONIZER(sync)), statements);
    };
}

namespace {

// Goes through the public function, which also drops the kept comparison; setting the field here
// would leave it standing.
void transform_set_source(CorvaneBrennicTransformITransform* t, Conn* connection) {
    corvane_brennic_transform_userdata_synchronizer_set_server_source(CORVANE_BRENNIC_TRANSFORM_USERDATA_SYNCHRONIZER(t), connection);
}
void transform_set_target(CorvaneBrennicTransformITransform* t, Conn* connection) {
    corvane_brennic_transform_userdata_synchronizer_set_server_target(CORVANE_BRENNIC_TRANSFORM_USERDATA_SYNCHRONIZER(t), connection);
}
// The choices are read when comparing and running; here only the two connections must be there.
gboolean transform_initialize(CorvaneBrennicTransformITransform* t, GError** error) {
    auto* p = priv(CORVANE_BRENNIC_TRANSFORM_USERDATA_SYNCHRONIZER(t));
    if (!p->source || !p->target) return fail(error, "Choose a source and a target connection first.");
    // A connection object can be there without a server, so this is told apart from a missing
    // connection.
    if (!corvane_brennic_contracts_database_iconnection_get_server(p->source.get()) ||
        !corvane_brennic_contracts_database_iconnection_get_server(p->target.get()))
        return fail(error, "The connection has not been opened.");
    return TRUE;
}
void transform_set_progress(CorvaneBrennicTransformITransform* t, CorvaneBrennicContractsThreadProgress* progress) {
    corvane_brennic_transform_userdata_synchronizer_set_progress(CORVANE_BRENNIC_TRANSFORM_USERDATA_SYNCHRONIZER(t), progress);
}
void transform_handle(CorvaneBrennicTransformITransform* t) {
    corvane_brennic_transform_userdata_synchronizer_handle(CORVANE_BRENNIC_TRANSFORM_USERDATA_SYNCHRONIZER(t));
}

}  // namespace

static void itransform_iface_init(CorvaneBrennicTransformITransformInterface* iface) {
    iface->set_server_source = transform_set_source;
    iface->set_server_target = transform_set_target;
    iface->initialize = transform_initialize;
    iface->set_progress = transform_set_progress;
    iface->handle = transform_handle;
}

CorvaneBrennicTransformUserdataSynchronizer* corvane_brennic_transform_userdata_synchronizer_new(GeeHashMap* options) {
    g_return_val_if_fail(GEE_IS_HASH_MAP(options), nullptr);
    auto* self = CORVANE_BRENNIC_TRANSFORM_USERDATA_SYNCHRONIZER(g_object_new(CORVANE_BRENNIC_TRANSFORM_TYPE_USERDATA_SYNCHRONIZER, nullptr));
    // The map is shared, not copied: later changes by its owner are seen, and signature_of notices
    // those that alter what a comparison holds.
    priv(self)->options = retain(options);
    // Goes with the true that sync_generate passes to tf::listed: one transaction per table.
    priv(self)->listed_in_transactions = true;
    priv(self)->one_row_each = true;
    return self;
}

void corvane_brennic_transform_userdata_synchronizer_set_server_source(Self* self, Conn* connection) {
    g_return_if_fail(CORVANE_BRENNIC_TRANSFORM_IS_USERDATA_SYNCHRONIZER(self));
    priv(self)->source = retain(connection);
    // The signature holds database and schema names but not the connection, so another server with
    // the same names would pass for the old one unless this is cleared.
    priv(self)->compared = false;
}

void corvane_brennic_transform_userdata_synchronizer_set_server_target(Self* self, Conn* connection) {
    g_return_if_fail(CORVANE_BRENNIC_TRANSFORM_IS_USERDATA_SYNCHRONIZER(self));
    priv(self)->target = retain(connection);
    // As for the source: rows compared against another target say nothing about this one.
    priv(self)->compared = false;
}

void corvane_brennic_transform_userdata_synchronizer_set_progress(Self* self, CorvaneBrennicContractsThreadProgress* progress) {
    g_return_if_fail(CORVANE_BRENNIC_TRANSFORM_IS_USERDATA_SYNCHRONIZER(self));
    priv(self)->set_progress(progress);
}

void corvane_brennic_transform_userdata_synchronizer_handle(Self* self) {
    g_return_if_fail(CORVANE_BRENNIC_TRANSFORM_IS_USERDATA_SYNCHRONIZER(self));
    // The run takes its statements from build_units too, so after a preview with unchanged options
    // it carries the rows already found, without comparing the tables again.
    tf::run_sync(*priv(self), [self](tf::Units& units, std::vector<std::string>& titles, GError** error) {
        return build_units(self, units, titles, error);
    }, corvane_brennic_transform_itransform_get_cancellable(CORVANE_BRENNIC_TRANSFORM_ITRANSFORM(self)));
}

// The text belongs to the PairInfo and lives as long as the model does.
const gchar* corvane_brennic_transform_userdata_synchronizer_pair_get_source(Model* pair) {
    auto* info = info_of(pair);
    return info ? info->source.c_str() : "";
}

// Borrowed from the model in the same way; empty when the model is no pair.
const gchar* corvane_brennic_transform_userdata_synchronizer_pair_get_target(Model* pair) {
    auto* info = info_of(pair);
    return info ? info->target.c_str() : "";
}

// The cases name single kinds; a combination of them falls to default and gives 0.
guint64 corvane_brennic_transform_userdata_synchronizer_pair_get_count(Model* pair, CorvaneProvidersContractsDataVersion kind) {
    auto* info = info_of(pair);
    if (!info) return 0;
    switch (guint(kind)) {
    case kInsert: return info->inserts;
    case kUpdate: return info->updates;
    case kDelete: return info->deletes;
    case kIdentical: return info->identical;
    default: return 0;
    }
}

// For a refused pair this is the reason, not the counts.
const gchar* corvane_brennic_transform_userdata_synchronizer_pair_get_summary(Model* pair) {
    auto* info = info_of(pair);
    return info ? info->summary.c_str() : "";
}

// False also for a model that is no pair, so it does not prove that a comparison took place.
gboolean corvane_brennic_transform_userdata_synchronizer_pair_get_refused(Model* pair) {
    auto* info = info_of(pair);
    return info && info->refused;
}

// Borrowed. Its nth row goes with the nth update of the pair, not with the nth row of the pair's
// model; for a refused pair it is empty.
Model* corvane_brennic_transform_userdata_synchronizer_pair_get_target_rows(Model* pair) {
    auto* info = info_of(pair);
    return info ? info->target_rows.get() : nullptr;
}
