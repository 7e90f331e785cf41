/*
 * Lists a server's databases and schemas, and holds smaller helpers for guessing column types,
 * saving resources and searching string lists. Each listing is written once, in databases or
 * schemas, as a chain of continuations; a Driver decides whether its queries block or go through
 * the connection's asynchronous calls. The public plain functions pass sync_driver and read the
 * result on return, while the _async ones pass async_driver and carry the answer in a GTask to the
 * matching _finish. A listing must call its done function exactly once, with either names or an
 * error that done then owns.
 */
#include "Interface/Helpers/data_helper.hpp"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Brennic/Contracts/Setting/network_setting.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Common/ref.hpp"
#include "Interface/Helpers/main_log.hpp"
#include "Providers/Contracts/table_model_bulk.hpp"
#include "Providers/Contracts/profile_file.hpp"

using corvane::ui::LogLevel;
using corvane::ui::main_log;

// Instances carry no state of their own: the public functions take the connection, column or list
// they work on as arguments.
struct _CorvaneInterfaceHelpersDataHelper {
    GObject parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceHelpersDataHelper, corvane_interface_helpers_data_helper, G_TYPE_OBJECT)

static void corvane_interface_helpers_data_helper_class_init(CorvaneInterfaceHelpersDataHelperClass*) {}
static void corvane_interface_helpers_data_helper_init(CorvaneInterfaceHelpersDataHelper*) {}

namespace {

using corvane::Ref;
using Connection = CorvaneBrennicContractsDatabaseIConnection;
using Table = CorvaneProvidersContractsTableModel;
using Names = std::vector<std::pair<std::string, std::string>>;

// The texts of one column, in row order; SQL NULL reads as "".
std::vector<std::string> column_texts(Table* table, gint column) {
    // One entry comes out per row even when the column is negative; each is then "", which also
    // keeps a negative index from being cast to unsigned. The text is copied before the next row
    // reuses scratch.
    std::vector<std::string> out;
    std::string scratch;
    const guint n = g_list_model_get_n_items(G_LIST_MODEL(table));
    for (guint row = 0; row < n; row++) {
        auto text = column >= 0 ? corvane::dravon::table_model_cell_text(table, row, guint(column), scratch)
                                : std::nullopt;
        out.emplace_back(text ? std::string(*text) : std::string());
    }
    return out;
}

GeeHashMap* new_map(const Names& names) {
    // The map duplicates keys and values with g_strdup, so it outlives `names`. A key that occurs
    // twice keeps the later value, and the order of `names` is not kept.
    GeeHashMap* map = gee_hash_map_new(G_TYPE_STRING, GBoxedCopyFunc(g_strdup), g_free, G_TYPE_STRING,
                                       GBoxedCopyFunc(g_strdup), g_free, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, nullptr, nullptr);
    for (auto& [k, v] : names) gee_abstract_map_set(GEE_ABSTRACT_MAP(map), k.c_str(), v.c_str());
    return map;
}

GeeArrayList* new_list(const std::vector<std::string>& items) {
    // Unlike new_map, this keeps the order of the items and any duplicates.
    GeeArrayList* list = gee_array_list_new(G_TYPE_STRING, GBoxedCopyFunc(g_strdup), g_free, nullptr, nullptr, nullptr);
    for (auto& s : items) gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(list), s.c_str());
    return list;
}

std::string provider_of(Connection* connection) {
    auto* server = corvane_brennic_contracts_database_iconnection_get_server(connection);
    // A connection without a server gives "", which matches none of the provider names tested
    // below.
    return server ? corvane::str_or(corvane_providers_contracts_server_get_provider(server)) : "";
}

// ---- one listing, driven either synchronously or through the asynchronous calls ----------------

// How a listing reaches the server: every call hands its answer (or error, owned by the callee)
// to a continuation.
using TableNext = std::function<void(Table*, GError*)>;
using TextNext = std::function<void(std::string, GError*)>;
using OpenNext = std::function<void(Connection*, GError*)>;
// The table or connection handed to a continuation is borrowed: the driver may release its
// reference as soon as the continuation returns, so anything needed later must be copied or
// retained. A continuation may also run after the function that passed it has returned, so it must
// capture by value whatever lives on that function's stack.
struct Driver {
    std::function<void(Connection*, const std::string&, TableNext)> model;
    std::function<void(Connection*, const std::string&, TextNext)> scalar;
    std::function<void(Connection*, CorvaneProvidersContractsServer*, GObject*, OpenNext)> open;
};

std::string value_text(CorvaneProvidersContractsValueObject* value) {
    // A missing value reads as "", so a scalar continuation has to look at the error to tell
    // failure from an empty answer.
    if (!value) return {};
    corvane::CString text(corvane_providers_contracts_ivalue_to_string(CORVANE_PROVIDERS_CONTRACTS_IVALUE(value)));
    return corvane::str_or(text.get());
}

const Driver& sync_driver() {
    // Each call runs its continuation before it returns, which is what lets the public synchronous
    // functions capture their locals by reference.
    static const Driver driver{
        [](Connection* c, const std::string& sql, TableNext next) {
            GError* error = nullptr;
            auto table = corvane::adopt(corvane_brennic_contracts_database_iconnection_execute_as_model(c, sql.c_str(),
                                                                                                       FALSE, &error));
            // The table is released when this lambda ends, after the continuation has finished
            // with it.
            next(table.get(), error);
        },
        [](Connection* c, const std::string& sql, TextNext next) {
            GError* error = nullptr;
            auto value = corvane::adopt(corvane_brennic_contracts_database_iconnection_execute_as_scalar(c, sql.c_str(),
                                                                                                        nullptr, &error));
            next(value_text(value.get()), error);
        },
        [](Connection* c, CorvaneProvidersContractsServer* profile, GObject* network, OpenNext next) {
            GError* error = nullptr;
            bool ok = corvane_brennic_contracts_database_iconnection_open(c, profile, network, &error);
            next(ok ? c : nullptr, error);
        },
    };
    return driver;
}

// A C callback cannot capture, so the continuation travels as its user data: hold moves it to the
// heap and take gives it an owner again, which deletes it when the callback ends. Each held
// pointer must be taken exactly once, with the same type; a second take would delete it twice.
template <typename Next> gpointer hold(Next next) { return new Next(std::move(next)); }
template <typename Next> std::unique_ptr<Next> take(gpointer data) { return std::unique_ptr<Next>(static_cast<Next*>(data)); }

const Driver& async_driver() {
    // Mirrors sync_driver call for call. The lambdas given to the connection capture nothing, as
    // they must convert to plain function pointers. The driver is static, so continuations may
    // hold a reference to it for as long as they wait.
    static const Driver driver{
        [](Connection* c, const std::string& sql, TableNext next) {
            corvane_brennic_contracts_database_iconnection_execute_as_model_async(c, sql.c_str(),
                [](GObject* src, GAsyncResult* res, gpointer data) {
                    auto next = take<TableNext>(data);
                    GError* error = nullptr;
                    auto table = corvane::adopt(corvane_brennic_contracts_database_iconnection_execute_as_model_finish(
                        CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(src), res, &error));
                    (*next)(table.get(), error);
                }, hold(std::move(next)));
        },
        [](Connection* c, const std::string& sql, TextNext next) {
            corvane_brennic_contracts_database_iconnection_execute_as_scalar_async(c, sql.c_str(), nullptr,
                [](GObject* src, GAsyncResult* res, gpointer data) {
                    auto next = take<TextNext>(data);
                    GError* error = nullptr;
                    auto value = corvane::adopt(corvane_brennic_contracts_database_iconnection_execute_as_scalar_finish(
                        CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(src), res, &error));
                    (*next)(value_text(value.get()), error);
                }, hold(std::move(next)));
        },
        [](Connection* c, CorvaneProvidersContractsServer* profile, GObject* network, OpenNext next) {
            corvane_brennic_contracts_database_iconnection_open_async(c, profile, network,
                [](GObject* src, GAsyncResult* res, gpointer data) {
                    auto next = take<OpenNext>(data);
                    GError* error = nullptr;
                    auto* c = CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(src);
                    bool ok = corvane_brennic_contracts_database_iconnection_open_finish(c, res, &error);
                    (*next)(ok ? c : nullptr, error);
                }, hold(std::move(next)));
        },
    };
    return driver;
}

GError* missing_answer() {
    // Stands in when a call yields neither a result nor an error. Without it, done would get a
    // null error and report an empty listing as success.
    return g_error_new_literal(g_quark_from_static_string("PostgreSQL"), -2, "The query gave no result.");
}

// Lists the databases; `done` receives the names or the error (owned by `done`).
void databases(Connection* connection, const Driver& driver, std::function<void(Names, GError*)> done) {
    const std::string provider = provider_of(connection);
    auto* server = corvane_brennic_contracts_database_iconnection_get_server(connection);
    auto statement = corvane::adopt(corvane_brennic_contracts_database_iconnection_statement(connection));
    // show_databases reports through this which column of its result holds the names; column_texts
    // needs it once the rows arrive.
    gint column = 0;
    corvane::CString sql(statement ? corvane_brennic_contracts_database_istatement_show_databases(statement.get(), &column)
                                   : nullptr);
    // Answered from the profile without running a query: the server's initial database is the key
    // and "main" its schema. Here done runs before databases returns, whichever driver is used.
    if (provider == "SQLite") {
        done({{corvane::str_or(server ? corvane_providers_contracts_server_get_initial(server) : nullptr), "main"}},
             nullptr);
    } else if (provider == "MySQL" || provider == "MariaDB" || provider == "SQLServer" || provider == "PostgreSQL") {
        if (!sql) {
            done({}, missing_answer());
            return;
        }
        // The captures are copies because with async_driver this runs after databases has
        // returned.
        driver.model(connection, sql.get(), [provider, column, done](Table* table, GError* error) {
            if (!table) {
                done({}, error ? error : missing_answer());
                return;
            }
            Names names;
            // PostgreSQL maps a database "shop" to "public"; the other three providers map it to
            // "shop" itself.
            for (auto& name : column_texts(table, column))
                names.emplace_back(name, provider == "PostgreSQL" ? std::string("public") : name);
            done(std::move(names), nullptr);
        });
    } else if (provider == "ODBC") {
        // ODBC goes through the connection's explorer instead of the driver, so done is called
        // before databases returns with either driver.
        auto explorer = corvane::adopt(corvane_brennic_contracts_database_iconnection_explorer(connection));
        GError* error = nullptr;
        auto table = corvane::adopt(explorer ? corvane_brennic_contracts_database_iexplorable_load_objects(
                                                   explorer.get(), "", "", CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_DATABASE,
                                                   "", &error)
                                             : nullptr);
        if (!table) {
            done({}, error ? error : missing_answer());
            return;
        }
        Names names;
        for (auto& name : column_texts(table.get(), 0))
            if (!name.empty()) names.emplace_back(name, name);
        // When no named database is left, the server's title stands as the only entry, with an
        // empty schema, so the map is not empty.
        if (names.empty())
            names.emplace_back(corvane::str_or(server ? corvane_providers_contracts_server_get_title(server) : nullptr), "");
        done(std::move(names), nullptr);
    } else {
        // An unknown provider, or no server at all, gives an empty map and no error.
        done({}, nullptr);
    }
}

using SchemasDone = std::function<void(std::vector<std::string>, GError*)>;

// Runs the schema query on `target` (closing it afterwards when it is a connection of our own).
void read_schemas(Ref<Connection> target, bool own, const std::string& sql, gint column, const Driver& driver,
                  SchemasDone done) {
    // Capturing `target` keeps the connection alive until the answer comes; for a connection of
    // our own this may be the last reference.
    driver.model(target.get(), sql, [target, own, column, done](Table* table, GError* error) {
        // The close comes before the result is examined, so it happens on failure as well as on
        // success.
        if (own) corvane_brennic_contracts_database_iconnection_close(target.get());
        if (!table) done({}, error ? error : missing_answer());
        else done(column_texts(table, column), nullptr);
    });
}

// Lists the schemas of `database`; `done` receives them or the error (owned by `done`).
void schemas(Connection* connection, const std::string& database, const Driver& driver, SchemasDone done) {
    const std::string provider = provider_of(connection);
    if (provider == "ODBC") {
        // As in databases, the explorer answers directly, here with the schemas of the named
        // database in its first column.
        auto explorer = corvane::adopt(corvane_brennic_contracts_database_iconnection_explorer(connection));
        GError* error = nullptr;
        auto table = corvane::adopt(explorer ? corvane_brennic_contracts_database_iexplorable_load_objects(
                                                   explorer.get(), database.c_str(), "",
                                                   CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SCHEMA, "", &error)
                                             : nullptr);
        if (!table) done({}, error ? error : missing_answer());
        else done(column_texts(table.get(), 0), nullptr);
        return;
    }
    auto statement = corvane::adopt(corvane_brennic_contracts_database_iconnection_statement(connection));
    // Filled in by show_table_schemas and handed on with the SQL text: the two belong together and
    // go unchanged to whichever connection runs the query.
    gint column = 0;
    corvane::CString text(statement ? corvane_brennic_contracts_database_istatement_show_table_schemas(
                                          statement.get(), database.c_str(), &column)
                                    : nullptr);
    if (!text) {
        done({}, missing_answer());
        return;
    }
    std::string sql = text.get();
    // A reference of our own, captured by the continuations below, so the connection lasts through
    // every step of the chain.
    auto self = corvane::retain(connection);
    // Other providers read any database through this connection. An empty PostgreSQL name also
    // stays here and means the connection's current database.
    if (provider != "PostgreSQL" || database.empty()) {
        read_schemas(self, false, sql, column, driver, done);
        return;
    }
    // A PostgreSQL catalogue describes its own database only: another database is read through a
    // connection of its own.
    auto elsewhere = [self, database, sql, column, &driver, done](std::string current, GError* error) {
        // Tested before the name, because a failed scalar call also passes "" as its text.
        if (error) {
            done({}, error);
            return;
        }
        // The comparison is exact and case-sensitive. With the connection on "postgres", asking
        // for "postgres" reuses it, while asking for "shop" opens a second one.
        if (current == database) {
            read_schemas(self, false, sql, column, driver, done);
            return;
        }
        // Not null here: the provider name that led to this branch was read from this server.
        auto* server = corvane_brennic_contracts_database_iconnection_get_server(self.get());
        // The clone takes the new initial database, so the caller's profile keeps its own.
        auto profile = corvane::adopt(corvane_providers_contracts_server_clone(server, FALSE));
        corvane_providers_contracts_server_set_initial(profile.get(), database.c_str());
        auto setting = corvane::adopt(corvane_brennic_helpers_service_helper_setting());
        GObject* network = setting ? G_OBJECT(corvane_brennic_contracts_setting_user_setting_get_network(setting.get()))
                                   : nullptr;
        auto other = corvane::adopt(corvane_brennic_supports_database_postgre_sql_connection_new());
        // `other` is captured so that it survives until the open has answered. Once open, it goes
        // to read_schemas with own set to true, which closes it after the query.
        driver.open(other.get(), profile.get(), network, [other, sql, column, &driver, done](Connection* opened, GError* e) {
            if (!opened) {
                done({}, e ? e : missing_answer());
                return;
            }
            read_schemas(other, true, sql, column, driver, done);
        });
    };
    auto* server = corvane_brennic_contracts_database_iconnection_get_server(connection);
    // An initial database in the profile saves a query; only when it is missing or empty is the
    // server asked which database is current. Both ways continue in elsewhere.
    const char* initial = server ? corvane_providers_contracts_server_get_initial(server) : nullptr;
    if (initial && *initial) elsewhere(initial, nullptr);
    else driver.scalar(connection, "SELECT pg_catalog.current_database()", elsewhere);
}

// The address of each function serves as a tag that no other task shares, so each _finish can turn
// away a result from the other listing.
gpointer tag_databases() { return reinterpret_cast<gpointer>(&tag_databases); }
gpointer tag_schemas() { return reinterpret_cast<gpointer>(&tag_schemas); }

}  // namespace

GeeHashMap* corvane_interface_helpers_data_helper_list_databases(CorvaneBrennicContractsDatabaseIConnection* connection,
                                                                 GError** error) {
    g_return_val_if_fail(connection != NULL, nullptr);
    GeeHashMap* result = nullptr;
    // Capturing by reference is sound only because sync_driver runs the whole chain before
    // databases returns. With async_driver, `result` and `error` would be gone by the time of the
    // answer.
    databases(connection, sync_driver(), [&](Names names, GError* e) {
        // Hands over `e`, or frees it when the caller passed no place for an error; the result
        // then stays null.
        if (e) g_propagate_error(error, e);
        else result = new_map(names);
    });
    return result;
}

void corvane_interface_helpers_data_helper_list_databases_async(CorvaneBrennicContractsDatabaseIConnection* connection,
                                                                GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(connection != NULL);
    // The task has no source object, so the callback receives null as its source. If the answer
    // comes within this call, as for SQLite, GTask still puts the callback off to a later turn of
    // the main loop.
    GTask* task = g_task_new(nullptr, nullptr, callback, user_data);
    g_task_set_source_tag(task, tag_databases());
    g_task_set_task_data(task, g_object_ref(connection), g_object_unref);  // kept until the answer
    databases(connection, async_driver(), [task](Names names, GError* e) {
        if (e) g_task_return_error(task, e);
        else g_task_return_pointer(task, new_map(names), g_object_unref);
        // Drops the creating reference, which kept the task alive through the queries. This is why
        // done must run exactly once: a second call would use a released task, and no call would
        // leak it.
        g_object_unref(task);
    });
}

GeeHashMap* corvane_interface_helpers_data_helper_list_databases_finish(GAsyncResult* result, GError** error) {
    g_return_val_if_fail(G_IS_TASK(result), nullptr);
    g_return_val_if_fail(g_task_get_source_tag(G_TASK(result)) == tag_databases(), nullptr);
    // Ownership of the map moves to the caller, so a result can be finished only once.
    return static_cast<GeeHashMap*>(g_task_propagate_pointer(G_TASK(result), error));
}

GeeArrayList* corvane_interface_helpers_data_helper_list_schemas(CorvaneBrennicContractsDatabaseIConnection* connection,
                                                                 const gchar* database, GError** error) {
    g_return_val_if_fail(connection != NULL, nullptr);
    g_return_val_if_fail(database != NULL, nullptr);
    GeeArrayList* result = nullptr;
    // Relies on sync_driver in the same way as list_databases: the locals are captured by
    // reference and filled in before schemas returns.
    schemas(connection, database, sync_driver(), [&](std::vector<std::string> names, GError* e) {
        if (e) g_propagate_error(error, e);
        else result = new_list(names);
    });
    return result;
}

void corvane_interface_helpers_data_helper_list_schemas_async(CorvaneBrennicContractsDatabaseIConnection* connection,
                                                              const gchar* database, GAsyncReadyCallback callback,
                                                              gpointer user_data) {
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    GTask* task = g_task_new(nullptr, nullptr, callback, user_data);
    g_task_set_source_tag(task, tag_schemas());
    g_task_set_task_data(task, g_object_ref(connection), g_object_unref);
    // `database` becomes a std::string in this call and is copied into the continuations, so the
    // caller may free its text as soon as this returns.
    schemas(connection, database, async_driver(), [task](std::vector<std::string> names, GError* e) {
        if (e) g_task_return_error(task, e);
        else g_task_return_pointer(task, new_list(names), g_object_unref);
        g_object_unref(task);
    });
}

GeeArrayList* corvane_interface_helpers_data_helper_list_schemas_finish(GAsyncResult* result, GError** error) {
    g_return_val_if_fail(G_IS_TASK(result), nullptr);
    g_return_val_if_fail(g_task_get_source_tag(G_TASK(result)) == tag_schemas(), nullptr);
    return static_cast<GeeArrayList*>(g_task_propagate_pointer(G_TASK(result), error));
}

void corvane_interface_helpers_data_helper_take_type_with_name(CorvaneBrennicContractsDatabaseIConnection* connection,
                                                              CorvaneBrennicMetaModelMetaColumn* column) {
    g_return_if_fail(connection != NULL);
    g_return_if_fail(column != NULL);
    // Lower-cased first, so "ID" and "Photo_Id" match the same words as "id" and "photo_id".
    corvane::CString lower(g_utf8_strdown(
        corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(column)), -1));
    const std::string name = corvane::str_or(lower.get());
    auto is = [&](std::initializer_list<const char*> words) {
        for (const char* w : words) if (name == w) return true;
        return false;
    };
    auto starts = [&](std::initializer_list<const char*> prefixes) {
        for (const char* p : prefixes) if (g_str_has_prefix(name.c_str(), p)) return true;
        return false;
    };
    auto ends = [&](std::initializer_list<const char*> suffixes) {
        for (const char* s : suffixes) if (g_str_has_suffix(name.c_str(), s)) return true;
        return false;
    };
    auto has = [&](std::initializer_list<const char*> parts) {
        for (const char* p : parts) if (name.find(p) != std::string::npos) return true;
        return false;
    };
    CorvaneProvidersContractsDataType type = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING;
    // The fallback is a string of length 64; the branches that choose another type set the length
    // to 0.
    guint64 length = 64;
    // The first match wins, so the order matters: "photo_id" is a key and not a picture, and
    // "image_created" is binary and not a date. The underscore in the affixes keeps a name such as
    // "paid" a string.
    if (is({"id", "no"}) || starts({"id_", "no_"}) || ends({"_id", "_no"})) {
        type = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32;
        length = 0;
        // Set only for key-like names; on the other branches the column keeps the not-null flag it
        // had.
        corvane_brennic_meta_model_meta_column_set_not_null(column, TRUE);
    } else if (is({"image", "picture", "binary", "photo"}) ||
               starts({"img_", "image_", "pic_", "picture_", "bin_", "binary_", "photo_"}) ||
               ends({"_image", "_img", "_picture", "_pic", "_binary", "_bin", "_photo"})) {
        type = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BINARY;
        length = 0;
    } else if (has({"create", "update", "delete"})) {
        type = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATETIME;
        length = 0;
    }
    corvane_brennic_meta_model_meta_column_set_data_type(column, type);
    corvane_brennic_meta_model_meta_column_set_length(column, length);
    // The inspector supplies the SQL type name this connection uses for the chosen type; without
    // an inspector the raw type is set to "".
    auto inspector = corvane::adopt(corvane_brennic_contracts_database_iconnection_inspector(connection));
    corvane::CString raw(inspector ? corvane_brennic_contracts_database_iinspectable_get_sql_type(inspector.get(), type)
                                   : nullptr);
    corvane_brennic_meta_model_meta_column_set_raw_type(column, corvane::str_or(raw.get()));
}

gboolean corvane_interface_helpers_data_helper_save_resource_to_file(const gchar* resource, const gchar* filename) {
    g_return_val_if_fail(resource != NULL, FALSE);
    g_return_val_if_fail(filename != NULL, FALSE);
    // Shared by the lookup and the write, so the log line at the end reports whichever of them
    // failed.
    corvane::Error error;
    corvane::Bytes data(g_resources_lookup_data(resource, G_RESOURCE_LOOKUP_FLAGS_NONE, error.out()));
    if (data) {
        gsize size = 0;
        // g_bytes_get_data may return null for an empty resource; "" with size 0 takes its place,
        // so an empty file is still written.
        const auto* bytes = static_cast<const gchar*>(g_bytes_get_data(data.get(), &size));
        // Written beside the target and renamed over it: never a partial file.
        if (corvane::dravon::replace_file(filename, std::string_view(bytes ? bytes : "", bytes ? size : 0), error.out(), 0644))
            return TRUE;
    }
    main_log(LogLevel::Error, "failed to save resource to file: %s", error->message);
    return FALSE;
}

guint corvane_interface_helpers_data_helper_find_string_list(GtkStringList* list, const gchar* text, gboolean contains) {
    g_return_val_if_fail(list != NULL, GTK_INVALID_LIST_POSITION);
    g_return_val_if_fail(text != NULL, GTK_INVALID_LIST_POSITION);
    const guint n = g_list_model_get_n_items(G_LIST_MODEL(list));
    for (guint i = 0; i < n; i++) {
        const char* entry = gtk_string_list_get_string(list, i);
        if (!entry) continue;
        // Both comparisons are by byte and case-sensitive. With `contains`, an empty `text`
        // matches the first entry; without it, only an empty entry matches.
        if (contains ? strstr(entry, text) != nullptr : strcmp(entry, text) == 0) return i;
    }
    return GTK_INVALID_LIST_POSITION;
}
