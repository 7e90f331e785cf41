// The table diff and its statements against the test server: a table is read, a copy of it is
// edited, the patch is run on the server in one transaction, and what the server then has is the
// edited table. Also the statement-list runner: one transaction, the first failure undoes it all.
#include <gtest/gtest.h>
#include <functional>
#include <glib/gstdio.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "Brennic/Helpers/statement_runner.hpp"
#include "Brennic/Meta/meta_check.hpp"
#include "Brennic/Meta/meta_exclude.hpp"
#include "Brennic/Meta/meta_foreign_key.hpp"
#include "Brennic/Meta/meta_index.hpp"
#include "Brennic/Meta/meta_rule.hpp"
#include "Brennic/Meta/meta_trigger.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Meta/meta_unique.hpp"
#include "Brennic/Supports/Database/postgre_sql_connection.hpp"
#include "Brennic/Supports/Database/postgre_sql_ddl.hpp"
#include "Brennic/Transform/patcher.hpp"
#include "Common/ref.hpp"
#include "tests/support/pg_support.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// A checked GObject cast to the shared base type. Name, comment, version and attributes are read
// and set through that base, so a column, index, rule, trigger or table is wrapped in this before
// those calls.
#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)
using Conn = CorvaneBrennicContractsDatabaseIConnection;
using Table = CorvaneBrennicMetaModelMetaTable;
using Column = CorvaneBrennicMetaModelMetaColumn;
using MetaObject = CorvaneBrennicMetaModelMetaObject;

// Opens a connection to one scratch database over TCP on the loopback address, taking the port
// from the running test server. A failed open is reported with EXPECT, because ASSERT needs a
// function that returns void. The unopened connection is therefore still returned and the caller
// goes on, so the first failure in a log is the one to read.
Ref<Conn> open_on(const std::string& database) {
    auto server = adopt(corvane_providers_contracts_server_new_with_provider("PostgreSQL"));
    corvane_providers_contracts_server_set_host(server.get(), "127.0.0.1");
    corvane_providers_contracts_server_set_port(server.get(), static_cast<guint16>(pg_server().port));
    corvane_providers_contracts_server_set_username(server.get(), "postgres");
    corvane_providers_contracts_server_set_initial(server.get(), database.c_str());
    auto conn = adopt(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(corvane_brennic_supports_database_postgre_sql_connection_new()));
    Error error;
    EXPECT_TRUE(corvane_brennic_contracts_database_iconnection_open(conn.get(), server.get(), nullptr, error.out()))
        << (error ? error->message : "");
    return conn;
}

// Reads one table of schema public into a new object. Every call gives an object of its own, so
// two calls before any change give a "catalog" and an "edited" copy that start equal and can then
// drift apart. The "db" given here is a fixed text and not the scratch database's name; which
// database is read is decided by the connection.
Ref<Table> fill(Conn* conn, const char* name) {
    auto table = adopt(corvane_brennic_meta_model_meta_table_new_with_names("db", "public", name));
    auto adapter = adopt(corvane_brennic_contracts_database_iconnection_adapter(conn));
    Error error;
    EXPECT_TRUE(corvane_brennic_contracts_database_iadaptable_fill_meta_table(adapter.get(), table.get(), TRUE, error.out()))
        << (error ? error->message : "");
    return table;
}

// Copies the element pointers out of a list. The loop then runs over the copy, so its body may
// remove elements from the list itself, as the trigger test does with its unnamed rows. The cast
// is unchecked, so T has to be a type the list's elements really have. Callers treat the pointers
// as borrowed and do not unref them.
template <typename T> std::vector<T*> items(GeeArrayList* list) {
    std::vector<T*> out;
    for (gint i = 0; i < corvane::brennic::meta::size_of(list); i++) out.push_back(static_cast<T*>(corvane::brennic::meta::item_at(list, i)));
    return out;
}

// Finds a column by the name it has now, not the one it was read with. After an edit has renamed
// it, the old name no longer finds it, and while two columns share a name the first in the list
// wins. A miss marks the test as failed and gives null, which the edits pass on unchecked.
Column* column(Table* t, const std::string& name) {
    for (auto* c : items<Column>(corvane_brennic_meta_model_meta_table_get_columns(t)))
        if (name == corvane_brennic_meta_model_meta_object_get_name(MO(c))) return c;
    ADD_FAILURE() << "no column " << name;
    return nullptr;
}

// Checks, unique constraints, foreign keys and exclusions sit in one list, so this returns the
// base type. A caller that needs a setter of one kind casts the result to that kind first, so the
// name asked for must belong to a constraint of that kind.
MetaObject* constraint(Table* t, const std::string& name) {
    for (auto* c : items<MetaObject>(corvane_brennic_meta_model_meta_table_get_constraints(t)))
        if (name == corvane_brennic_meta_model_meta_object_get_name(c)) return c;
    ADD_FAILURE() << "no constraint " << name;
    return nullptr;
}

// Hands a newly made part over to the list: the list holds its own reference, so the maker's is
// given up here. Afterwards obj lives as long as the list keeps it, which is why the edits set its
// name, type and comment before this call.
void add_to(GeeArrayList* list, gpointer obj) {
    gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(list), obj);
    g_object_unref(obj);
}

// The list's reference goes with the entry, and that may be the last one, so obj is not to be used
// after this call. Removing a part from the edited table is how a case asks for a DROP.
void remove_from(GeeArrayList* list, gpointer obj) { gee_abstract_collection_remove(GEE_ABSTRACT_COLLECTION(list), obj); }

// A part made in the designer: it carries the version insert.
template <typename T> T* made(T* obj) {
    // This mark, not the name, is what makes a part new. In the inserted-column test a removed
    // "gone" and a made "gone" of type text give a DROP and an ADD, not a change of type.
    corvane_brennic_meta_model_meta_object_set_version(MO(obj), CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT);
    return obj;
}

// The data type constant is the same for every column made here, whatever SQL type is asked for.
// The text is what counts in the statement: new_column("new col", "bigint") is expected to come
// out as ADD COLUMN "new col" bigint.
Column* new_column(const char* name, const char* type) {
    return made(corvane_brennic_meta_model_meta_column_new_with_type(name, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, type));
}

// The result of one comparison, with the patch owned so that its statements can be built later.
// The patch goes when the Diff goes, so a raw pointer taken from it must not outlive the Diff.
struct Diff {
    // 1 when the tables do not differ and 0 when they do, as the tests expect it from the patcher.
    gint same = 0;
    Ref<CorvaneBrennicTransformTablePatch> patch;
};

// Compares in the direction from catalog to edited, so the patch says what to do to the first
// table to get the second. With by_identity true a renamed part is still the same part, which is
// needed to get a RENAME. With false the parts are matched by name, which suits a table read back
// from the server, where parts made in the edited copy have no number to match by. The patch is
// also usable when nothing differs.
Diff diff(Table* catalog, Table* edited, bool by_identity) {
    auto patcher = adopt(corvane_brennic_transform_patcher_new());
    CorvaneBrennicTransformTablePatch* patch = nullptr;
    Diff d;
    d.same = corvane_brennic_transform_patcher_diff_meta_table(patcher.get(), catalog, edited, by_identity, &patch);
    d.patch = adopt(patch);
    return d;
}

// Turns a patch into SQL texts, one statement per element. The C list is freed on return, so the
// texts are copied. When the builder refuses a patch the list may be null, and the loop then
// yields an empty vector; the refusal tests look for exactly that together with a set error.
// Without an error argument a refusal shows only as an empty result.
std::vector<std::string> statements(Conn* conn, CorvaneBrennicTransformTablePatch* patch, GError** error = nullptr) {
    auto builder = adopt(corvane_brennic_contracts_database_iconnection_builder(conn));
    StrV list(corvane_brennic_contracts_database_ibuildable_patch_table(builder.get(), patch, error));
    std::vector<std::string> out;
    for (gchar** s = list.get(); s && *s; s++) out.push_back(*s);
    return out;
}

// Used for failure messages and for the text search in expect_in_order, not for running. The
// expected texts hold no ";\n", so a hit lies within one statement and cannot span two.
std::string joined(const std::vector<std::string>& list) {
    std::string out;
    for (const auto& s : list) out += s + ";\n";
    return out;
}

// Passes the list on as the null-terminated array the runner takes. The array only borrows the
// strings, which works because list outlives the call. An empty list becomes an array with just
// the terminator. When failed is given, it receives the zero-based index of the statement that
// failed, or -1 after success.
bool run(Conn* conn, const std::vector<std::string>& list, GError** error, gint* failed = nullptr) {
    std::vector<const gchar*> texts;
    for (const auto& s : list) texts.push_back(s.c_str());
    texts.push_back(nullptr);
    return corvane_brennic_helpers_statement_runner_run_in_transaction(conn, texts.data(), failed, error);
}

// The table most cases start from. The space in the table name and the quote in a"b make unquoted
// output fail on the server. There is one constraint of each kind, and columns for particular
// edits: "gone" to be dropped or retyped, "ident" to become an identity or the key, "auto_id" to
// lose its identity and "twice" with a generated expression. The column order matters, since the
// expected ALTER texts follow it and not the order of the edits.
const char* kSetup =
    "CREATE TABLE ref (id int PRIMARY KEY, code text UNIQUE);"
    "CREATE TABLE \"t x\" ("
    "  id int CONSTRAINT \"t x_pkey\" PRIMARY KEY,"
    "  \"a\"\"b\" varchar(20) NOT NULL DEFAULT 'x'::character varying,"
    "  amount numeric(12,2),"
    "  note text,"
    "  gone int,"
    "  ident int NOT NULL,"
    "  auto_id int GENERATED ALWAYS AS IDENTITY,"
    "  twice int GENERATED ALWAYS AS (ident * 2) STORED,"
    "  ref_code text,"
    "  CONSTRAINT chk CHECK ((amount > (0)::numeric)),"
    "  CONSTRAINT uq UNIQUE (note),"
    "  CONSTRAINT fk FOREIGN KEY (ref_code) REFERENCES ref(code),"
    "  CONSTRAINT ex EXCLUDE USING btree (ident WITH =));"
    "COMMENT ON TABLE \"t x\" IS 'old';"
    "COMMENT ON COLUMN \"t x\".note IS 'n';"
    "COMMENT ON CONSTRAINT chk ON \"t x\" IS 'positive';";

// One edit and what must come of it. The edit works on the object only; the server is touched when
// the statements made from the difference are run.
struct Case {
    const char* name;
    // Gets the edited copy, never the catalog copy, so the two differ by just what this does.
    std::function<void(Table*)> edit;
    // These are fragments, not whole statements, so a case can leave out what it does not want to
    // fix, such as the rest of a long constraint definition.
    std::vector<const char*> expected;  // texts the statements hold, in this order
    bool ordered = true;                // false: in any order (parts of one kind follow the catalogue's order)
    // Where the edited table cannot be compared with what the server reads back by name, what the
    // server has is checked by this instead.
    std::function<void(ScratchDb&)> verify = nullptr;
};

// The statements hold the expected texts, in order when `ordered`.
void expect_in_order(const std::vector<std::string>& list, const std::vector<const char*>& expected, bool ordered = true) {
    // Searching one joined text lets the order be checked across statements as well as inside one.
    std::string all = joined(list);
    size_t at = 0;
    for (const char* e : expected) {
        // An unordered search starts at 0 each time, so it shows that a text is there, not how
        // often, and two equal texts could be met by one hit.
        size_t found = all.find(e, ordered ? at : 0);
        EXPECT_NE(found, std::string::npos) << "\"" << e << "\" not found " << (ordered ? "in order " : "") << "in:\n" << all;
        // The next search starts one character after the start of this hit: a hit at 40 means
        // searching from 41. Two expected texts may thus overlap, but their starts must rise.
        // After a miss the position stays, so the remaining texts are still checked.
        if (found != std::string::npos) at = found + 1;
    }
}

}  // namespace

// Each case is checked in two ways. The expected texts show that the patch takes the intended
// route, such as a rename in place of a drop and an add. Reading the table back and comparing it
// shows that the patch was complete and that the server accepted it. A case with a verify function
// replaces that second comparison with its own queries.
TEST(TablePatch, EachEditIsAppliedAndTheServerThenHasTheEditedTable) {
    using namespace std::placeholders;
    const Case cases[] = {
        {"rename with awkward names",
         [](Table* t) {
             // The name is held plain in the object and quoted only when the statement is written:
             // a"b becomes "a""b", with the inner quote doubled.
             corvane_brennic_meta_model_meta_object_set_name(MO(column(t, "a\"b")), "x y");
             corvane_brennic_meta_model_meta_object_set_name(MO(column(t, "note")), "no\"te");
             // The unique constraint named by the column's new name, as the designer shows it once
             // the table is read back: no change of its own.
             corvane_brennic_meta_model_meta_unique_set_columns(CORVANE_BRENNIC_META_MODEL_META_UNIQUE(constraint(t, "uq")), "\"no\"\"te\"");
         },
         {"RENAME COLUMN \"a\"\"b\" TO \"x y\"", "RENAME COLUMN \"note\" TO \"no\"\"te\""}},
        {"a changed constraint naming a renamed column by its old name",
         [](Table* t) {
             // The foreign key's own column list is left saying ref_code. The patch has to drop
             // the key, rename the column and then add the key under "ref code"; adding it with
             // the old name would fail, since that column is gone by then. The edited object keeps
             // the old name, so it would not match what is read back, hence the query below.
             corvane_brennic_meta_model_meta_object_set_name(MO(column(t, "ref_code")), "ref code");
             auto* fk = CORVANE_BRENNIC_META_MODEL_META_FOREIGN_KEY(constraint(t, "fk"));
             corvane_brennic_meta_model_meta_foreign_key_set_delete_action(fk, "CASCADE");
         },
         {"DROP CONSTRAINT \"fk\"", "RENAME COLUMN \"ref_code\" TO \"ref code\"", "ADD CONSTRAINT \"fk\" FOREIGN KEY (\"ref code\")"},
         true,
         [](ScratchDb& db) {
             // PostgreSQL writes the definition itself here. It quotes only names that need it and
             // leaves out a schema that is on the search path, so ref stands bare while "ref code"
             // is quoted.
             EXPECT_EQ(db.exec("SELECT pg_get_constraintdef(oid) FROM pg_constraint WHERE conname = 'fk'"),
                       "FOREIGN KEY (\"ref code\") REFERENCES ref(code) ON DELETE CASCADE");
         }},
        {"names traded between two columns",
         [](Table* t) {
             // Both pointers are fetched before either name changes. After the first rename two
             // columns are called a"b and a lookup by that name could find the wrong one. On the
             // server a rename to a name still in use is refused, so at least one of the columns
             // has to pass through a third name. The expected texts leave that name open.
             Column* a = column(t, "gone");
             Column* n = column(t, "a\"b");
             corvane_brennic_meta_model_meta_object_set_name(MO(a), "a\"b");
             corvane_brennic_meta_model_meta_object_set_name(MO(n), "gone");
         },
         {"RENAME COLUMN \"a\"\"b\" TO", "RENAME COLUMN \"gone\" TO", "TO \"a\"\"b\"", "TO \"gone\""}, false},
        {"type, length and scale",
         [](Table* t) {
             corvane_brennic_meta_model_meta_column_set_length(column(t, "a\"b"), 40);
             // Only the scale is set. The precision stays as it was read, so numeric(12,2) becomes
             // numeric(12, 3).
             corvane_brennic_meta_model_meta_column_set_scale(column(t, "amount"), 3);
             corvane_brennic_meta_model_meta_column_set_raw_type(column(t, "gone"), "bigint");
         },
         {"ALTER COLUMN \"a\"\"b\" TYPE character varying(40)", "ALTER COLUMN \"amount\" TYPE numeric(12, 3)",
          "ALTER COLUMN \"gone\" TYPE bigint USING \"gone\"::bigint"}},
        {"add and drop",
         [](Table* t) {
             GeeArrayList* columns = corvane_brennic_meta_model_meta_table_get_columns(t);
             // The dropped column is expected before the added one, and the comment after the ADD,
             // since a comment can only be put on a column that exists.
             remove_from(columns, column(t, "gone"));
             Column* c = new_column("new col", "bigint");
             corvane_brennic_meta_model_meta_column_set_not_null(c, TRUE);
             // The default is SQL text written as it stands, so 7 comes out as a number; a string
             // default would need its own quotes, as the 'x'::character varying of the setup has.
             corvane_brennic_meta_model_meta_column_set_default_value(c, "7");
             corvane_brennic_meta_model_meta_object_set_comment(MO(c), "added");
             add_to(columns, c);
         },
         {"DROP COLUMN \"gone\"", "ADD COLUMN \"new col\" bigint NOT NULL DEFAULT 7", "COMMENT ON COLUMN \"public\".\"t x\".\"new col\" IS 'added'"}},
        {"not null and default",
         [](Table* t) {
             corvane_brennic_meta_model_meta_column_set_not_null(column(t, "a\"b"), FALSE);
             // An empty default means no default at all and gives DROP DEFAULT, not a default of
             // the empty string.
             corvane_brennic_meta_model_meta_column_set_default_value(column(t, "a\"b"), "");
             corvane_brennic_meta_model_meta_column_set_not_null(column(t, "amount"), TRUE);
             corvane_brennic_meta_model_meta_column_set_default_value(column(t, "gone"), "42");
         },
         {"ALTER COLUMN \"a\"\"b\" DROP DEFAULT", "ALTER COLUMN \"a\"\"b\" DROP NOT NULL", "ALTER COLUMN \"amount\" SET NOT NULL",
          "ALTER COLUMN \"gone\" SET DEFAULT 42"}},
        {"identity added, changed and dropped",
         [](Table* t) {
             // PostgreSQL adds an identity only to a column that is already NOT NULL. "gone"
             // allows nulls, so SET NOT NULL must come before ADD GENERATED, and the ordered texts
             // hold the patch to that. "ident" is NOT NULL from the setup and needs no such step.
             // An empty identity, as for auto_id, means it is dropped.
             corvane_brennic_meta_model_meta_column_set_identity(column(t, "gone"), "GENERATED BY DEFAULT");
             corvane_brennic_meta_model_meta_column_set_not_null(column(t, "gone"), TRUE);
             corvane_brennic_meta_model_meta_column_set_identity(column(t, "ident"), "GENERATED ALWAYS");
             corvane_brennic_meta_model_meta_column_set_identity(column(t, "auto_id"), "");
         },
         {"ALTER COLUMN \"gone\" SET NOT NULL", "ALTER COLUMN \"gone\" ADD GENERATED BY DEFAULT AS IDENTITY",
          "ALTER COLUMN \"ident\" ADD GENERATED ALWAYS AS IDENTITY", "ALTER COLUMN \"auto_id\" DROP IDENTITY"}},
        {"collations",
         [](Table* t) {
             // A collation may be given as a bare name or as a quoted name with its schema; C is
             // expected to be written as "C". PostgreSQL changes a collation through ALTER COLUMN
             // ... TYPE, so the unchanged type is repeated. The edits are made to note first, yet
             // a"b is expected first, because it stands earlier in the table.
             corvane_brennic_meta_model_meta_column_set_collation(column(t, "note"), "C");
             corvane_brennic_meta_model_meta_column_set_collation(column(t, "a\"b"), "\"pg_catalog\".\"POSIX\"");
         },
         {"ALTER COLUMN \"a\"\"b\" TYPE character varying(20) COLLATE \"pg_catalog\".\"POSIX\"",
          "ALTER COLUMN \"note\" TYPE text COLLATE \"C\""}},
        {"another key",
         [](Table* t) {
             // The key is a flag on its columns, so moving it means clearing one flag and setting
             // another. A table has at most one primary key, so the old constraint must go before
             // the new one is added, and the name t x_pkey is free to be used again.
             corvane_brennic_meta_model_meta_column_set_is_primary_key(column(t, "id"), FALSE);
             corvane_brennic_meta_model_meta_column_set_is_primary_key(column(t, "ident"), TRUE);
         },
         {"DROP CONSTRAINT \"t x_pkey\"", "ADD CONSTRAINT \"t x_pkey\" PRIMARY KEY (\"ident\")"}},
        {"constraints renamed",
         [](Table* t) {
             // Each new name ends in a quote. Written as an identifier, chk new" becomes "chk
             // new""": the doubled inner quote followed by the closing one.
             for (const char* n : {"chk", "uq", "fk", "ex"})
                 corvane_brennic_meta_model_meta_object_set_name(constraint(t, n), (std::string(n) + " new\"").c_str());
         },
         {"RENAME CONSTRAINT \"chk\" TO \"chk new\"\"\"", "RENAME CONSTRAINT \"uq\" TO \"uq new\"\"\"",
          "RENAME CONSTRAINT \"fk\" TO \"fk new\"\"\"", "RENAME CONSTRAINT \"ex\" TO \"ex new\"\"\""},
         false},
        {"constraints dropped",
         [](Table* t) {
             GeeArrayList* list = corvane_brennic_meta_model_meta_table_get_constraints(t);
             for (const char* n : {"chk", "uq", "fk", "ex"}) remove_from(list, constraint(t, n));
         },
         {"DROP CONSTRAINT \"chk\"", "DROP CONSTRAINT \"uq\"", "DROP CONSTRAINT \"fk\"", "DROP CONSTRAINT \"ex\""},
         false},
        {"constraints added",
         [](Table* t) {
             GeeArrayList* list = corvane_brennic_meta_model_meta_table_get_constraints(t);
             auto* c = made(corvane_brennic_meta_model_meta_check_new());
             // The semicolon in the name is there for the runner: a list that was joined and cut
             // again at ";" would break this statement in two.
             corvane_brennic_meta_model_meta_object_set_name(MO(c), "c;2");
             // The expression is given without brackets and is expected inside them, CHECK (ident
             // < 1000). The server may add brackets of its own when it is read back, and the
             // comparison at the end must still find no difference.
             corvane_brennic_meta_model_meta_check_set_check(c, "ident < 1000");
             corvane_brennic_meta_model_meta_object_set_comment(MO(c), "it's small");
             add_to(list, c);
             auto* u = made(corvane_brennic_meta_model_meta_unique_new());
             corvane_brennic_meta_model_meta_object_set_name(MO(u), "u2");
             // The column list is SQL text: a plain name and a quoted one, separated by a comma.
             // It is taken apart and each name is quoted anew, so ident is expected as "ident"
             // while "a""b" stays as it is.
             corvane_brennic_meta_model_meta_unique_set_columns(u, "ident, \"a\"\"b\"");
             corvane_brennic_meta_model_meta_unique_set_deferrable(u, "DEFERRABLE INITIALLY DEFERRED");
             add_to(list, u);
             auto* f = made(corvane_brennic_meta_model_meta_foreign_key_new());
             corvane_brennic_meta_model_meta_object_set_name(MO(f), "f2");
             corvane_brennic_meta_model_meta_foreign_key_set_local_columns(f, "ident");
             corvane_brennic_meta_model_meta_foreign_key_set_refer_schema(f, "public");
             corvane_brennic_meta_model_meta_foreign_key_set_refer_table(f, "ref");
             corvane_brennic_meta_model_meta_foreign_key_set_refer_columns(f, "id");
             corvane_brennic_meta_model_meta_foreign_key_set_delete_action(f, "CASCADE");
             // NO ACTION and MATCH SIMPLE are what PostgreSQL assumes when a foreign key names
             // neither. They are spelled out here, and the key read back from the server must
             // still count as equal to this one.
             corvane_brennic_meta_model_meta_foreign_key_set_update_action(f, "NO ACTION");
             corvane_brennic_meta_model_meta_foreign_key_set_match_method(f, "SIMPLE");
             add_to(list, f);
             auto* x = made(corvane_brennic_meta_model_meta_exclude_new());
             corvane_brennic_meta_model_meta_object_set_name(MO(x), "x2");
             corvane_brennic_meta_model_meta_exclude_set_index_method(x, "btree");
             // Unlike a column list, the elements of an exclusion go into the statement as they
             // stand, since they may hold expressions and operators. That is why id is expected
             // unquoted beside the quoted "btree".
             corvane_brennic_meta_model_meta_exclude_set_elements(x, "id WITH =");
             add_to(list, x);
         },
         {"ADD CONSTRAINT \"c;2\" CHECK (ident < 1000)", "COMMENT ON CONSTRAINT \"c;2\" ON \"public\".\"t x\" IS 'it''s small'",
          "ADD CONSTRAINT \"u2\" UNIQUE (\"ident\", \"a\"\"b\") DEFERRABLE INITIALLY DEFERRED",
          "ADD CONSTRAINT \"f2\" FOREIGN KEY (\"ident\") REFERENCES \"public\".\"ref\" (\"id\") ON DELETE CASCADE",
          "ADD CONSTRAINT \"x2\" EXCLUDE USING \"btree\" (id WITH =)"}},
        {"a changed constraint is dropped and added again",
         [](Table* t) {
             // The server has no statement that gives a check another expression, so the
             // constraint is dropped and added again. Its comment goes with the drop, so the patch
             // must also write the unedited comment 'positive' again, which the expected COMMENT
             // ON CONSTRAINT text checks.
             corvane_brennic_meta_model_meta_check_set_check(CORVANE_BRENNIC_META_MODEL_META_CHECK(constraint(t, "chk")),
                                                            "amount >= 0::numeric");
             corvane_brennic_meta_model_meta_foreign_key_set_delete_action(CORVANE_BRENNIC_META_MODEL_META_FOREIGN_KEY(constraint(t, "fk")),
                                                                          "SET NULL");
         },
         {"DROP CONSTRAINT \"chk\"", "DROP CONSTRAINT \"fk\"", "ADD CONSTRAINT \"chk\" CHECK (amount >= 0::numeric)",
          "COMMENT ON CONSTRAINT \"chk\"", "ADD CONSTRAINT \"fk\" FOREIGN KEY"}},
        {"comments",
         [](Table* t) {
             // The quotes in the comment are doubled when written and the semicolon stays inside
             // the literal. An empty comment, as set for note and chk, becomes IS NULL, which
             // removes it. The column comments are expected first, then those of the constraints,
             // then the table's.
             corvane_brennic_meta_model_meta_object_set_comment(MO(t), "new; 'quoted'");
             corvane_brennic_meta_model_meta_object_set_comment(MO(column(t, "note")), "");
             corvane_brennic_meta_model_meta_object_set_comment(MO(column(t, "a\"b")), "ab");
             corvane_brennic_meta_model_meta_object_set_comment(constraint(t, "chk"), "");
             corvane_brennic_meta_model_meta_object_set_comment(constraint(t, "uq"), "unique");
         },
         {"COMMENT ON COLUMN \"public\".\"t x\".\"a\"\"b\" IS 'ab'", "COMMENT ON COLUMN \"public\".\"t x\".\"note\" IS NULL",
          "COMMENT ON CONSTRAINT \"chk\" ON \"public\".\"t x\" IS NULL", "COMMENT ON CONSTRAINT \"uq\" ON \"public\".\"t x\" IS 'unique'",
          "COMMENT ON TABLE \"public\".\"t x\" IS 'new; ''quoted'''"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A database per case, so one case's changes cannot show up in the next. It is declared
        // before the connection, which is therefore released first at the end of each turn.
        ScratchDb db("tp");
        db.exec(kSetup);
        auto conn = open_on(db.name());
        auto catalog = fill(conn.get(), "t x");
        auto edited = fill(conn.get(), "t x");
        c.edit(edited.get());
        // Matched by identity, because the edits include renames. Matched by name, a renamed
        // column would look like one gone and another new.
        Diff d = diff(catalog.get(), edited.get(), true);
        EXPECT_EQ(d.same, 0);
        Error error;
        auto list = statements(conn.get(), d.patch.get(), error.out());
        // ASSERT ends the whole test, so the cases after this one do not run. That is wanted here:
        // the error message is all there is to go on, and the list is not worth running.
        ASSERT_FALSE(error) << error->message;
        expect_in_order(list, c.expected, c.ordered);
        // Every statement is one statement: none is cut again before it runs.
        ASSERT_TRUE(run(conn.get(), list, error.out())) << (error ? error->message : "") << "\n" << joined(list);
        if (c.verify) {
            c.verify(db);
            continue;
        }
        auto after = fill(conn.get(), "t x");
        // The freshly read table comes first, so whatever is left in the patch is what the server
        // still lacks. Parts made in the edited copy have no server number, hence the comparison
        // by name.
        Diff left = diff(after.get(), edited.get(), false);
        EXPECT_EQ(left.same, 1) << "still to do:\n" << joined(statements(conn.get(), left.patch.get())) << "after running:\n" << joined(list);
    }
}

TEST(TablePatch, AnUneditedTableGivesNoStatements) {
    ScratchDb db("tp");
    db.exec(kSetup);
    auto conn = open_on(db.name());
    auto catalog = fill(conn.get(), "t x");
    auto edited = fill(conn.get(), "t x");
    // Spelled another way, the same types are no change.
    corvane_brennic_meta_model_meta_column_set_raw_type(column(edited.get(), "a\"b"), "VARCHAR");
    // int4 is PostgreSQL's other name for integer, as VARCHAR is for character varying. Only the
    // type word is replaced above; the length of 20 is a field of its own and stays, so the column
    // is still varchar(20).
    corvane_brennic_meta_model_meta_column_set_raw_type(column(edited.get(), "ident"), "int4");
    // A constraint that says nothing about deferring is not deferrable, so an empty text must
    // count as equal to whatever the server's default was read as.
    corvane_brennic_meta_model_meta_unique_set_deferrable(CORVANE_BRENNIC_META_MODEL_META_UNIQUE(constraint(edited.get(), "uq")), "");
    Diff d = diff(catalog.get(), edited.get(), true);
    EXPECT_EQ(d.same, 1) << joined(statements(conn.get(), d.patch.get()));
    EXPECT_TRUE(statements(conn.get(), d.patch.get()).empty());
    // The third view of the same fact: the comparison's result, the built statements and the
    // patch's own test for emptiness have to agree.
    EXPECT_TRUE(corvane_brennic_transform_table_patch_is_empty(d.patch.get()));
}

// Columns are matched by the server's column number: a column inserted between two others is a new
// column, and the renumbered positions of the others are no renames.
TEST(TablePatch, AColumnInsertedBetweenOthersIsAddedOnly) {
    ScratchDb db("tp");
    db.exec(kSetup);
    auto conn = open_on(db.name());
    auto catalog = fill(conn.get(), "t x");
    auto edited = fill(conn.get(), "t x");
    GeeArrayList* columns = corvane_brennic_meta_model_meta_table_get_columns(edited.get());
    Column* c = new_column("between", "text");
    // Index 1 puts the column between id and a"b in the list. The insert takes its own reference,
    // so the maker's is released on the next line, and the column stays alive through the list.
    gee_abstract_list_insert(GEE_ABSTRACT_LIST(columns), 1, c);
    g_object_unref(c);
    guint16 ordinal = 1;
    // Numbers the columns again from 1: id keeps 1, between gets 2 and a"b moves from 2 to 3, as
    // does the rest by one. If the comparison went by these positions, every column after the
    // first would look like another one.
    for (auto* col : items<Column>(columns)) corvane_brennic_meta_model_meta_column_set_ordinal(col, ordinal++);
    Diff d = diff(catalog.get(), edited.get(), true);
    auto list = statements(conn.get(), d.patch.get());
    ASSERT_EQ(list.size(), 1u) << joined(list);
    // The whole statement is compared here, not a fragment, so nothing about the position may
    // creep in: PostgreSQL adds a column at the end of the table.
    EXPECT_EQ(list[0], "ALTER TABLE \"public\".\"t x\" ADD COLUMN \"between\" text");
    // A column made in the designer is new even when it is named like one that goes.
    remove_from(columns, column(edited.get(), "gone"));
    add_to(columns, new_column("gone", "text"));
    // Nothing was run in between, so the catalog copy is still right and the earlier "between" is
    // due again. The Diff made inside this expression lives until the end of the statement, which
    // keeps the patch valid for the call. The DROP must come before the ADD, because both columns
    // are named "gone".
    list = statements(conn.get(), diff(catalog.get(), edited.get(), true).patch.get());
    expect_in_order(list, {"DROP COLUMN \"gone\"", "ADD COLUMN \"between\" text", "ADD COLUMN \"gone\" text"});
}

// Edits for which the builder must give an error and no statements, so that no half of a patch is
// run. As nothing reaches the server, all cases share one database and one catalog copy; only the
// edited copy is read again for each.
TEST(TablePatch, WhatCannotBeWrittenIsRefused) {
    ScratchDb db("tp");
    db.exec(kSetup);
    auto conn = open_on(db.name());
    auto catalog = fill(conn.get(), "t x");
    const struct {
        const char* name;
        std::function<void(Table*)> edit;
        // Searched for inside the error, so it may be just its beginning. Where a name was
        // blanked, the message uses the name the part has in the catalog, for instance "gone",
        // since the new one would say nothing. A name of one space counts as blank too.
        const char* message;
    } cases[] = {
        {"generated expression",
         [](Table* t) { corvane_brennic_meta_model_meta_column_set_default_value(column(t, "twice"), "ident * 3"); },
         "The expression of the generated column \"twice\" cannot be changed"},
        {"column without a name", [](Table* t) { corvane_brennic_meta_model_meta_object_set_name(MO(column(t, "gone")), " "); },
         "The column \"gone\" has no name."},
        {"check without an expression",
         [](Table* t) {
             // This check has a name but no expression, which is refused. Without a name as well
             // it would count as an unused row, the case at the end of this test.
             auto* c = made(corvane_brennic_meta_model_meta_check_new());
             corvane_brennic_meta_model_meta_object_set_name(MO(c), "empty");
             add_to(corvane_brennic_meta_model_meta_table_get_constraints(t), c);
         },
         "Check constraint \"empty\" has nothing to define it."},
        {"constraint name cleared", [](Table* t) { corvane_brennic_meta_model_meta_object_set_name(constraint(t, "uq"), ""); },
         "Unique constraint \"uq\" has no name."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto edited = fill(conn.get(), "t x");
        c.edit(edited.get());
        Error error;
        auto list = statements(conn.get(), diff(catalog.get(), edited.get(), true).patch.get(), error.out());
        // Must stop the test when no error came, because the next line reads the message through
        // it.
        ASSERT_TRUE(error);
        EXPECT_NE(std::string(error->message).find(c.message), std::string::npos) << error->message;
        EXPECT_TRUE(list.empty());
    }
    // A row left wholly empty adds nothing.
    auto edited = fill(conn.get(), "t x");
    // Neither name nor expression is set on this check, only the mark for new. The row must lead
    // neither to a statement nor to an error, unlike the named "empty" check above.
    add_to(corvane_brennic_meta_model_meta_table_get_constraints(edited.get()), made(corvane_brennic_meta_model_meta_check_new()));
    Error error;
    EXPECT_TRUE(statements(conn.get(), diff(catalog.get(), edited.get(), true).patch.get(), error.out()).empty());
    EXPECT_FALSE(error);
}

TEST(StatementRunner, RunsTheListInOneTransactionAndUndoesItAtTheFirstFailure) {
    ScratchDb db("tp");
    db.exec("CREATE TABLE t (a int)");
    auto conn = open_on(db.name());
    Error error;
    // Starts at a value that neither run is expected to leave behind, so the -1 below shows that
    // the runner writes it on success too.
    gint failed = 7;
    // A ";" inside a literal is part of its statement.
    EXPECT_TRUE(run(conn.get(), {"ALTER TABLE t ADD COLUMN b int", "  ", "COMMENT ON TABLE t IS 'a;b'"}, error.out(), &failed));
    EXPECT_FALSE(error);
    EXPECT_EQ(failed, -1);
    // Asked through db and not through conn, so this also shows that the transaction was
    // committed. The blank statement in the middle of the list did not make the run fail.
    EXPECT_EQ(db.exec("SELECT obj_description('t'::regclass, 'pg_class')"), "a;b");
    EXPECT_EQ(db.exec("SELECT count(*) FROM pg_attribute WHERE attrelid = 't'::regclass AND attname = 'b'"), "1");

    // The second statement adds the column the first has just added, so it fails although the
    // first worked. The third must have no effect.
    EXPECT_FALSE(run(conn.get(), {"ALTER TABLE t ADD COLUMN c int", "ALTER TABLE t ADD COLUMN c int", "COMMENT ON TABLE t IS 'x'"},
                     error.out(), &failed));
    ASSERT_TRUE(error);
    EXPECT_NE(std::string(error->message).find("already exists"), std::string::npos) << error->message;
    // Counted from zero, so 1 is the second statement.
    EXPECT_EQ(failed, 1);
    // Column c was added by the first statement and is gone again, and the comment below still has
    // its earlier text: the failure took back what came before it and kept what came after it from
    // happening.
    EXPECT_EQ(db.exec("SELECT count(*) FROM pg_attribute WHERE attrelid = 't'::regclass AND attname = 'c'"), "0");
    EXPECT_EQ(db.exec("SELECT obj_description('t'::regclass, 'pg_class')"), "a;b");
    // The connection is usable again afterwards.
    error.reset();
    EXPECT_TRUE(run(conn.get(), {}, error.out()));
}

namespace {

using Index = CorvaneBrennicMetaModelMetaIndex;

// Each index covers another side of a definition: an expression with an operator class and a sort
// order, a collation, a unique partial index with included columns, and another method with a
// storage option. ix_gone is the plain one to be dropped, and the comment on ix_expr is there to
// be removed.
const char* kIndexSetup =
    "CREATE TABLE ix (id int PRIMARY KEY, a text, b int, c int, d text);"
    "CREATE INDEX ix_expr ON ix (lower(a) text_pattern_ops, b DESC NULLS LAST);"
    "CREATE INDEX ix_coll ON ix (a COLLATE \"C\");"
    "CREATE UNIQUE INDEX ix_incl ON ix (b) INCLUDE (c, d) WHERE c > 0;"
    "CREATE INDEX ix_hash ON ix USING hash (d) WITH (fillfactor = 70);"
    "CREATE INDEX ix_gone ON ix (c);"
    "COMMENT ON INDEX ix_expr IS 'expr';";

// Looks an index up by its current name, with the same outcome on a miss as the column lookup: a
// recorded failure and a null result.
Index* index(Table* t, const std::string& name) {
    for (auto* i : items<Index>(corvane_brennic_meta_model_meta_table_get_indexes(t)))
        if (name == corvane_brennic_meta_model_meta_object_get_name(MO(i))) return i;
    ADD_FAILURE() << "no index " << name;
    return nullptr;
}

// The elements are SQL texts and are written as given, so each may carry an order or a collation,
// such as b DESC or lower(d) COLLATE "C". Plain names are therefore expected without quotes here,
// whereas the names of an INCLUDE list are quoted.
Index* new_index(const char* name, std::initializer_list<const char*> elements) {
    auto* i = made(corvane_brennic_meta_model_meta_index_new());
    corvane_brennic_meta_model_meta_object_set_name(MO(i), name);
    for (const char* e : elements) corvane_brennic_meta_model_meta_index_append(i, e);
    return i;
}

// A tablespace of the test's own in a folder of its own, dropped after the databases that use it.
class ScratchTablespace {
public:
    // CREATE TABLESPACE needs an existing, empty folder that belongs to the operating system user
    // the server runs as. The folder is made by the test's user, so it has to change hands before
    // the statement is run. A tablespace belongs to the whole server and not to one database, so
    // it is made from the postgres database under a random name.
    ScratchTablespace() {
        gchar* dir = g_dir_make_tmp("corvane-ts-XXXXXX", nullptr);
        dir_ = dir ? dir : "";
        g_free(dir);
        name_ = "ts " + std::to_string(g_random_int());
        // The folder belongs to the server's user, as its socket folder does.
        GStatBuf st;
        // The owner is taken from the server's socket folder. If that cannot be looked up, no
        // change of owner is tried, and a wrong owner would then show when the tablespace is
        // created.
        if (g_stat(pg_server().host.c_str(), &st) == 0 && chown(dir_.c_str(), st.st_uid, st.st_gid) != 0)
            ADD_FAILURE() << "cannot hand " << dir_ << " to the server's user";
        PGconn* c = pg_connect("postgres");
        pg_exec(c, "CREATE TABLESPACE \"" + name_ + "\" LOCATION '" + dir_ + "'");
        PQfinish(c);
    }
    // The server refuses to drop a tablespace that still holds something, so the databases using
    // it must be gone first. The folder can be removed only after the drop, when the server has
    // cleared out its own subfolder.
    ~ScratchTablespace() {
        PGconn* c = pg_connect("postgres");
        pg_exec(c, "DROP TABLESPACE IF EXISTS \"" + name_ + "\"");
        PQfinish(c);
        g_rmdir(dir_.c_str());  // empty once the tablespace is dropped
    }
    const std::string& name() const { return name_; }

private:
    std::string dir_, name_;
};

}  // namespace

TEST(TablePatch, IndexesAreCreatedDroppedRenamedAndAltered) {
    // Declared before any database, so it is destroyed after them.
    ScratchTablespace space;
    const std::string space_name = space.name();
    const Case cases[] = {
        {"renamed and commented",
         [](Table* t) {
             // The pointer is kept because the index can no longer be found as ix_expr once it is
             // renamed. The comment must be written under the new name, so on the server the
             // rename has to come first; running the statements shows that, as the texts here are
             // checked in any order.
             Index* expr = index(t, "ix_expr");
             corvane_brennic_meta_model_meta_object_set_name(MO(expr), "ix \"expr\"");
             corvane_brennic_meta_model_meta_object_set_comment(MO(index(t, "ix_coll")), "it's C");
             corvane_brennic_meta_model_meta_object_set_comment(MO(expr), "");
         },
         {"ALTER INDEX \"public\".\"ix_expr\" RENAME TO \"ix \"\"expr\"\"\"",
          "COMMENT ON INDEX \"public\".\"ix_coll\" IS 'it''s C'", "COMMENT ON INDEX \"public\".\"ix \"\"expr\"\"\" IS NULL"},
         false},
        {"added and dropped",
         [](Table* t) {
             GeeArrayList* list = corvane_brennic_meta_model_meta_table_get_indexes(t);
             remove_from(list, index(t, "ix_gone"));
             Index* i = new_index("new;ix", {"c", "b DESC", "lower(d) COLLATE \"C\""});
             // A list of names, so both are expected quoted: a, "id" becomes "a", "id". The
             // condition and the index elements, on the other hand, are passed on as SQL.
             corvane_brennic_meta_model_meta_index_set_include(i, "a, \"id\"");
             corvane_brennic_meta_model_meta_index_set_where(i, "b > 1");
             corvane_brennic_meta_model_meta_index_set_with(i, "fillfactor=50");
             corvane_brennic_meta_model_meta_object_set_comment(MO(i), "new one");
             add_to(list, i);
             Index* u = new_index("u b c", {"b", "c"});
             corvane_brennic_meta_model_meta_index_set_kind(u, "UNIQUE");
             add_to(list, u);
         },
         {"DROP INDEX \"public\".\"ix_gone\"",
          "CREATE INDEX \"new;ix\" ON \"public\".\"ix\" (c, b DESC, lower(d) COLLATE \"C\") INCLUDE (\"a\", \"id\") WITH (fillfactor=50) "
          "WHERE b > 1",
          "COMMENT ON INDEX \"public\".\"new;ix\" IS 'new one'", "CREATE UNIQUE INDEX \"u b c\" ON \"public\".\"ix\" (b, c)"}},
        {"a changed definition rebuilds the index",
         [](Table* t) {
             // PostgreSQL cannot alter the condition or the method of an existing index, so each
             // of these means a DROP and a CREATE.
             corvane_brennic_meta_model_meta_index_set_where(index(t, "ix_incl"), "c > 1");
             corvane_brennic_meta_model_meta_index_set_method(index(t, "ix_hash"), "btree");
             // A rename together with a rebuild: the index is dropped as ix_hash and created as
             // ix_tree at once, without an ALTER INDEX ... RENAME. Its unedited fillfactor of 70
             // has to be carried into the new definition.
             corvane_brennic_meta_model_meta_object_set_name(MO(index(t, "ix_hash")), "ix_tree");
         },
         {"DROP INDEX \"public\".\"ix_incl\"", "DROP INDEX \"public\".\"ix_hash\"",
          "CREATE UNIQUE INDEX \"ix_incl\" ON \"public\".\"ix\" USING \"btree\" (b) INCLUDE (\"c\", \"d\") WHERE c > 1",
          "CREATE INDEX \"ix_tree\" ON \"public\".\"ix\" USING \"btree\" (d) WITH (fillfactor=70)"},
         false},
        {"storage options set and reset",
         [](Table* t) {
             // Storage options can be altered in place, so no rebuild is expected. Clearing the
             // text resets each option that was there, here fillfactor, and a new option is SET.
             corvane_brennic_meta_model_meta_index_set_with(index(t, "ix_hash"), "");
             corvane_brennic_meta_model_meta_index_set_with(index(t, "ix_expr"), "fillfactor=60");
         },
         {"ALTER INDEX \"public\".\"ix_expr\" SET (fillfactor = 60)", "ALTER INDEX \"public\".\"ix_hash\" RESET (fillfactor)"},
         false},
        {"moved to another tablespace",
         [space_name](Table* t) { corvane_brennic_meta_model_meta_index_set_table_space(index(t, "ix_coll"), space_name.c_str()); },
         {"ALTER INDEX \"public\".\"ix_coll\" SET TABLESPACE"}},
    };
    // The same round as for the table cases, but no case here has a check of its own, so each is
    // judged by comparing the table read back with the edited one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDb db("tp");
        db.exec(kIndexSetup);
        auto conn = open_on(db.name());
        auto catalog = fill(conn.get(), "ix");
        auto edited = fill(conn.get(), "ix");
        c.edit(edited.get());
        Diff d = diff(catalog.get(), edited.get(), true);
        EXPECT_EQ(d.same, 0);
        Error error;
        auto list = statements(conn.get(), d.patch.get(), error.out());
        ASSERT_FALSE(error) << error->message;
        expect_in_order(list, c.expected, c.ordered);
        ASSERT_TRUE(run(conn.get(), list, error.out())) << (error ? error->message : "") << "\n" << joined(list);
        auto after = fill(conn.get(), "ix");
        Diff left = diff(after.get(), edited.get(), false);
        EXPECT_EQ(left.same, 1) << "still to do:\n" << joined(statements(conn.get(), left.patch.get())) << "after running:\n" << joined(list);
    }
    // And back to the default tablespace.
    ScratchDb db("tp");
    db.exec(kIndexSetup);
    // The move is made directly on the server before the first read, so the catalog copy starts
    // with the tablespace set and the patch has to take it away again.
    db.exec("ALTER INDEX ix_coll SET TABLESPACE \"" + space_name + "\"");
    auto conn = open_on(db.name());
    auto catalog = fill(conn.get(), "ix");
    EXPECT_EQ(corvane_brennic_meta_model_meta_index_get_table_space(index(catalog.get(), "ix_coll")), space_name);
    auto edited = fill(conn.get(), "ix");
    corvane_brennic_meta_model_meta_index_set_table_space(index(edited.get(), "ix_coll"), "");
    auto list = statements(conn.get(), diff(catalog.get(), edited.get(), true).patch.get());
    ASSERT_EQ(list.size(), 1u) << joined(list);
    // An empty tablespace means the default one, but SET TABLESPACE needs a name, so pg_default is
    // written out.
    EXPECT_EQ(list[0], "ALTER INDEX \"public\".\"ix_coll\" SET TABLESPACE \"pg_default\"");
    Error error;
    ASSERT_TRUE(run(conn.get(), list, error.out())) << (error ? error->message : "");
    // The server stores 0 for whatever lies in the default tablespace of the database, not the
    // number of that tablespace.
    EXPECT_EQ(db.exec("SELECT reltablespace FROM pg_class WHERE relname = 'ix_coll'"), "0");
}

TEST(TablePatch, AnUneditedIndexedTableGivesNoStatementsAndAnIndexWithoutColumnsIsRefused) {
    ScratchDb db("tp");
    db.exec(kIndexSetup);
    auto conn = open_on(db.name());
    auto catalog = fill(conn.get(), "ix");
    auto edited = fill(conn.get(), "ix");
    // Spelled another way, the same index is no change.
    corvane_brennic_meta_model_meta_index_set_method(index(edited.get(), "ix_coll"), "");
    // Option names do not depend on case, and blanks around the equals sign mean nothing, so this
    // equals the stored fillfactor=70. The empty method set above stands for btree, PostgreSQL's
    // default.
    corvane_brennic_meta_model_meta_index_set_with(index(edited.get(), "ix_hash"), "FILLFACTOR = 70");
    Diff d = diff(catalog.get(), edited.get(), true);
    EXPECT_EQ(d.same, 1) << joined(statements(conn.get(), d.patch.get()));
    EXPECT_TRUE(statements(conn.get(), d.patch.get()).empty());

    // An empty new row adds nothing.
    add_to(corvane_brennic_meta_model_meta_table_get_indexes(edited.get()), made(corvane_brennic_meta_model_meta_index_new()));
    Error error;
    EXPECT_TRUE(statements(conn.get(), diff(catalog.get(), edited.get(), true).patch.get(), error.out()).empty());
    EXPECT_FALSE(error);
    // With a name the row counts as meant, and its single blank element counts as no column, so it
    // is refused, where the nameless row before it was passed over.
    add_to(corvane_brennic_meta_model_meta_table_get_indexes(edited.get()), new_index("empty", {" "}));
    EXPECT_TRUE(statements(conn.get(), diff(catalog.get(), edited.get(), true).patch.get(), error.out()).empty());
    ASSERT_TRUE(error);
    EXPECT_STREQ(error->message, "Index \"empty\" has no columns.");
}

namespace {

using Rule = CorvaneBrennicMetaModelMetaRule;

// One rule of each sort: a single command with a comment, two commands under a condition, and an
// INSTEAD NOTHING that is disabled. The literal 'u;2' holds a semicolon inside a list that is
// itself separated by semicolons, so a plain cut at ";" would damage it.
const char* kRuleSetup =
    "CREATE TABLE rl (id int PRIMARY KEY, a text);"
    "CREATE TABLE log (id int, what text);"
    "CREATE RULE r_ins AS ON INSERT TO rl DO ALSO INSERT INTO log VALUES (new.id, 'ins');"
    "CREATE RULE r_multi AS ON UPDATE TO rl WHERE new.a IS NOT NULL "
    "  DO ALSO (INSERT INTO log VALUES (new.id, 'u1'); INSERT INTO log VALUES (new.id, 'u;2'));"
    "CREATE RULE r_del AS ON DELETE TO rl DO INSTEAD NOTHING;"
    "ALTER TABLE rl DISABLE RULE r_del;"
    "COMMENT ON RULE r_ins ON rl IS 'logs';";

// Works on the current name, so a case that renames a rule keeps the pointer for its further
// edits.
Rule* rule(Table* t, const std::string& name) {
    for (auto* r : items<Rule>(corvane_brennic_meta_model_meta_table_get_rules(t)))
        if (name == corvane_brennic_meta_model_meta_object_get_name(MO(r))) return r;
    ADD_FAILURE() << "no rule " << name;
    return nullptr;
}

// The rule is switched on explicitly; a case that wants it disabled turns it off after this. The
// commands are SQL text and may be one command, a bracketed list or NOTHING.
Rule* new_rule(const char* name, const char* event, const char* action, const char* commands) {
    auto* r = made(corvane_brennic_meta_model_meta_rule_new());
    corvane_brennic_meta_model_meta_object_set_name(MO(r), name);
    corvane_brennic_meta_model_meta_rule_set_event(r, event);
    corvane_brennic_meta_model_meta_rule_set_action(r, action);
    corvane_brennic_meta_model_meta_rule_set_enable(r, TRUE);
    corvane_brennic_meta_model_meta_rule_set_commands(r, commands);
    return r;
}

// The rules of rl as the server has them: name, state, action and comment.
std::string server_rules(ScratchDb& db, const char* table = "rl") {
    // Gives one word per rule, as in r_del:D:t: for a disabled INSTEAD rule without a comment. The
    // state is O for enabled, D for disabled and R for replica, and the next letter is t for
    // INSTEAD and f for ALSO. The "C" collation fixes the order by bytes, so a blank sorts before
    // ";" and that before "_". The table name is cast to regclass, so a name with a blank must be
    // passed with its quotes.
    return db.exec(std::string("SELECT string_agg(rulename || ':' || ev_enabled::text || ':' || left(is_instead::text, 1) || ':' || "
                               "coalesce(obj_description(oid, 'pg_rewrite'), ''), ' ' ORDER BY rulename COLLATE \"C\") FROM pg_rewrite "
                               "WHERE ev_class = '") + table + "'::regclass");
}

}  // namespace

TEST(TablePatch, RulesAreReadAsTheServerHasThem) {
    ScratchDb db("tp");
    db.exec(kRuleSetup);
    auto conn = open_on(db.name());
    auto t = fill(conn.get(), "rl");
    ASSERT_EQ(corvane::brennic::meta::size_of(corvane_brennic_meta_model_meta_table_get_rules(t.get())), 3);
    Rule* multi = rule(t.get(), "r_multi");
    EXPECT_STREQ(corvane_brennic_meta_model_meta_rule_get_event(multi), "UPDATE");
    EXPECT_STREQ(corvane_brennic_meta_model_meta_rule_get_action(multi), "ALSO");
    // The condition is expected without outer brackets, in the form a user would type it and in
    // which the statement builder takes it.
    EXPECT_STREQ(corvane_brennic_meta_model_meta_rule_get_where(multi), "new.a IS NOT NULL");
    std::string commands = corvane_brennic_meta_model_meta_rule_get_commands(multi);
    // Several commands are kept in their brackets. Without them only the first would belong to the
    // rule when the text is written into a statement again.
    EXPECT_EQ(commands.front(), '(') << commands;
    EXPECT_NE(commands.find("'u;2'"), std::string::npos) << commands;
    Rule* del = rule(t.get(), "r_del");
    EXPECT_FALSE(corvane_brennic_meta_model_meta_rule_get_enable(del));
    EXPECT_STREQ(corvane_brennic_meta_model_meta_rule_get_action(del), "INSTEAD");
    // A rule that does nothing is read with the word NOTHING and not with an empty text, because
    // empty commands are refused when a rule is written.
    EXPECT_STREQ(corvane_brennic_meta_model_meta_rule_get_commands(del), "NOTHING");
    EXPECT_STREQ(corvane_brennic_meta_model_meta_rule_get_where(del), "");
    EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_comment(MO(rule(t.get(), "r_ins"))), "logs");
    EXPECT_TRUE(rule(t.get(), "r_ins") && corvane_brennic_meta_model_meta_rule_get_enable(rule(t.get(), "r_ins")));

    // Made again from what was read, on a copy of the table, the rules are the same.
    corvane_brennic_meta_model_meta_object_set_name(MO(t.get()), "rl copy");
    // An index name may occur once in a schema, and the key of rl already has its name there. With
    // the name cleared, the copy's key does not claim it.
    corvane::brennic::meta::map_set(corvane_brennic_meta_model_meta_object_get_attributes(MO(t.get())), "PRIMARY_NAME", "");
    auto builder = adopt(corvane_brennic_contracts_database_iconnection_builder(conn.get()));
    StrV made_list(corvane_brennic_contracts_database_ibuildable_build_table(builder.get(), t.get(), TRUE));
    std::vector<std::string> list;
    for (gchar** s = made_list.get(); s && *s; s++) list.push_back(*s);
    Error error;
    ASSERT_TRUE(run(conn.get(), list, error.out())) << (error ? error->message : "") << "\n" << joined(list);
    // The copy's name is passed in quotes because of its blank. Names, states, actions and
    // comments are covered by this line; the commands and conditions are compared one by one
    // below.
    EXPECT_EQ(server_rules(db, "\"rl copy\""), server_rules(db));
    auto copy = fill(conn.get(), "rl copy");
    for (const char* name : {"r_ins", "r_multi", "r_del"}) {
        SCOPED_TRACE(name);
        EXPECT_STREQ(corvane_brennic_meta_model_meta_rule_get_commands(rule(copy.get(), name)),
                     corvane_brennic_meta_model_meta_rule_get_commands(rule(t.get(), name)));
        EXPECT_STREQ(corvane_brennic_meta_model_meta_rule_get_where(rule(copy.get(), name)),
                     corvane_brennic_meta_model_meta_rule_get_where(rule(t.get(), name)));
    }
    // And the table read once more is no change.
    auto again = fill(conn.get(), "rl");
    auto reread = fill(conn.get(), "rl");
    EXPECT_EQ(diff(again.get(), reread.get(), true).same, 1);
}

TEST(TablePatch, RulesAreCreatedDroppedRenamedEnabledAndRewritten) {
    const Case cases[] = {
        {"renamed, commented and enabled for replicas",
         [](Table* t) {
             Rule* ins = rule(t, "r_ins");
             corvane_brennic_meta_model_meta_object_set_name(MO(ins), "r \"ins\"");
             corvane_brennic_meta_model_meta_object_set_comment(MO(ins), "it's logged");
             // Two fields decide the state of a rule. Switched on with REPLICA it must give ENABLE
             // REPLICA RULE, which the server shows as R, not the plain ENABLE that would be shown
             // as O.
             corvane_brennic_meta_model_meta_rule_set_enable(rule(t, "r_del"), TRUE);
             corvane_brennic_meta_model_meta_rule_set_apply(rule(t, "r_del"), "REPLICA");
             corvane_brennic_meta_model_meta_rule_set_enable(rule(t, "r_multi"), FALSE);
         },
         {"ALTER RULE \"r_ins\" ON \"public\".\"rl\" RENAME TO \"r \"\"ins\"\"\"",
          "COMMENT ON RULE \"r \"\"ins\"\"\" ON \"public\".\"rl\" IS 'it''s logged'",
          "ALTER TABLE \"public\".\"rl\" ENABLE REPLICA RULE \"r_del\"", "ALTER TABLE \"public\".\"rl\" DISABLE RULE \"r_multi\""},
         false,
         [](ScratchDb& db) { EXPECT_EQ(server_rules(db), "r \"ins\":O:f:it's logged r_del:R:t: r_multi:D:f:"); }},
        {"added and dropped",
         [](Table* t) {
             GeeArrayList* list = corvane_brennic_meta_model_meta_table_get_rules(t);
             remove_from(list, rule(t, "r_ins"));
             // One semicolon separates the two commands and another is part of 'a;1', and the name
             // has one too. All of it must reach the server as a single statement.
             Rule* r = new_rule("r;new", "INSERT", "ALSO",
                                "(INSERT INTO log VALUES (new.id, 'a;1'); INSERT INTO log VALUES (new.id + 1, 'a2'));");
             corvane_brennic_meta_model_meta_rule_set_where(r, "new.id > 0");
             corvane_brennic_meta_model_meta_object_set_comment(MO(r), "two");
             add_to(list, r);
             Rule* off = new_rule("r off", "INSERT", "ALSO", "NOTIFY rl");
             // CREATE RULE always makes an enabled rule, so a new rule that is off needs an ALTER
             // TABLE ... DISABLE RULE after it.
             corvane_brennic_meta_model_meta_rule_set_enable(off, FALSE);
             add_to(list, off);
             add_to(list, made(corvane_brennic_meta_model_meta_rule_new()));  // an empty row adds nothing
         },
         {"DROP RULE \"r_ins\" ON \"public\".\"rl\"",
          "CREATE OR REPLACE RULE \"r;new\" AS ON INSERT TO \"public\".\"rl\" WHERE new.id > 0 DO ALSO (INSERT INTO log VALUES "
          "(new.id, 'a;1'); INSERT INTO log VALUES (new.id + 1, 'a2'))",
          "COMMENT ON RULE \"r;new\" ON \"public\".\"rl\" IS 'two'", "CREATE OR REPLACE RULE \"r off\"",
          "ALTER TABLE \"public\".\"rl\" DISABLE RULE \"r off\""},
         true,
         [](ScratchDb& db) {
             EXPECT_EQ(server_rules(db), "r off:D:f: r;new:O:f:two r_del:D:t: r_multi:O:f:");
             // With id 5 the condition new.id > 0 holds and r;new runs both commands, logging 5
             // with a;1 and 5 + 1 with a2. r_ins is dropped and "r off" is disabled, so neither
             // adds a row, which gives 5a;1,6a2.
             db.exec("INSERT INTO rl VALUES (5, 'x')");
             EXPECT_EQ(db.exec("SELECT string_agg(id || what, ',' ORDER BY id) FROM log"), "5a;1,6a2");
         }},
        {"rewritten in place",
         [](Table* t) {
             // The name and the event stay, so the rule can be replaced in place instead of being
             // dropped. It remains the same rule for the server, and its comment stays without
             // being written again.
             corvane_brennic_meta_model_meta_rule_set_action(rule(t, "r_ins"), "INSTEAD");
             corvane_brennic_meta_model_meta_rule_set_where(rule(t, "r_ins"), "new.id < 100");
             corvane_brennic_meta_model_meta_rule_set_commands(rule(t, "r_del"), "NOTIFY rl");
             corvane_brennic_meta_model_meta_rule_set_action(rule(t, "r_del"), "ALSO");
         },
         {"CREATE OR REPLACE RULE \"r_ins\" AS ON INSERT TO \"public\".\"rl\" WHERE new.id < 100 DO INSTEAD INSERT INTO log",
          "CREATE OR REPLACE RULE \"r_del\" AS ON DELETE TO \"public\".\"rl\" DO ALSO NOTIFY rl",
          "ALTER TABLE \"public\".\"rl\" DISABLE RULE \"r_del\""},
         false,
         [](ScratchDb& db) {
             // Rewritten, the disabled rule stays disabled and the comment stays.
             EXPECT_EQ(server_rules(db), "r_del:D:f: r_ins:O:t:logs r_multi:O:f:");
             // Row 7 meets new.id < 100, so the INSTEAD rule logs it and keeps it out of rl. Row
             // 200 does not, so it goes into rl and is not logged. Hence rl holds just 200 and the
             // log just 7ins.
             db.exec("INSERT INTO rl VALUES (7, 'x'), (200, 'y')");
             EXPECT_EQ(db.exec("SELECT string_agg(id::text, ',' ORDER BY id) FROM rl"), "200");
             EXPECT_EQ(db.exec("SELECT string_agg(id || what, ',' ORDER BY id) FROM log"), "7ins");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDb db("tp");
        db.exec(kRuleSetup);
        auto conn = open_on(db.name());
        auto catalog = fill(conn.get(), "rl");
        auto edited = fill(conn.get(), "rl");
        c.edit(edited.get());
        Diff d = diff(catalog.get(), edited.get(), true);
        EXPECT_EQ(d.same, 0);
        Error error;
        auto list = statements(conn.get(), d.patch.get(), error.out());
        ASSERT_FALSE(error) << error->message;
        expect_in_order(list, c.expected, c.ordered);
        ASSERT_TRUE(run(conn.get(), list, error.out())) << (error ? error->message : "") << "\n" << joined(list);
        // Called without a test for null, since each case in this list brings its own check. A
        // case added without one would throw here.
        c.verify(db);
    }
}

TEST(TablePatch, ARuleWithoutNameOrCommandsIsRefused) {
    ScratchDb db("tp");
    db.exec(kRuleSetup);
    auto conn = open_on(db.name());
    auto catalog = fill(conn.get(), "rl");
    // The four ways a rule can be incomplete. Commands that hold only a semicolon and blanks count
    // as none, and TRUNCATE is refused because PostgreSQL has no rules for that event, though it
    // has triggers for it.
    const struct {
        const char* name;
        std::function<void(Table*)> edit;
        const char* message;
    } cases[] = {
        {"new without a name",
         [](Table* t) { add_to(corvane_brennic_meta_model_meta_table_get_rules(t), new_rule("", "INSERT", "ALSO", "NOTHING")); },
         "A new rule has no name."},
        {"new without commands",
         [](Table* t) { add_to(corvane_brennic_meta_model_meta_table_get_rules(t), new_rule("r", "INSERT", "ALSO", " ; ")); },
         "Rule \"r\" needs an event (SELECT, INSERT, UPDATE or DELETE) and its commands."},
        {"an event PostgreSQL does not know",
         [](Table* t) { corvane_brennic_meta_model_meta_rule_set_event(rule(t, "r_ins"), "TRUNCATE"); },
         "Rule \"r_ins\" needs an event"},
        {"name cleared", [](Table* t) { corvane_brennic_meta_model_meta_object_set_name(MO(rule(t, "r_del")), " "); },
         "Rule \"r_del\" has no name."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto edited = fill(conn.get(), "rl");
        c.edit(edited.get());
        Error error;
        auto list = statements(conn.get(), diff(catalog.get(), edited.get(), true).patch.get(), error.out());
        ASSERT_TRUE(error);
        EXPECT_NE(std::string(error->message).find(c.message), std::string::npos) << error->message;
        EXPECT_TRUE(list.empty());
    }
}

namespace {

using Trigger = CorvaneBrennicMetaModelMetaTrigger;

// log_it writes the trigger's name, the operation and the first argument, so the audit table shows
// which triggers fired, and the serial n shows in what order. It returns NULL, which is ignored
// after a row change but would skip the row in a BEFORE row trigger. "fn s"."Other" is a function
// that can only be named with quotes, and t_con is a deferred constraint trigger.
const char* kTriggerSetup =
    "CREATE TABLE tg (id int PRIMARY KEY, a text, b int, \"c d\" int);"
    "CREATE TABLE audit (n serial, what text);"
    "CREATE FUNCTION log_it() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
    "  INSERT INTO audit (what) VALUES (TG_NAME || ':' || TG_OP || ':' || coalesce(TG_ARGV[0], '')); RETURN NULL; END$$;"
    "CREATE SCHEMA \"fn s\";"
    "CREATE FUNCTION \"fn s\".\"Other\"() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
    "  INSERT INTO audit (what) VALUES ('other:' || TG_OP || ':' || coalesce(TG_ARGV[0], '')); RETURN NULL; END$$;"
    "CREATE TRIGGER t_row AFTER INSERT OR UPDATE OF a, \"c d\" ON tg FOR EACH ROW WHEN (new.b > 0) "
    "  EXECUTE FUNCTION log_it('x', 'it''s');"
    "CREATE TRIGGER t_stmt AFTER DELETE OR TRUNCATE ON tg FOR EACH STATEMENT EXECUTE FUNCTION log_it();"
    "CREATE CONSTRAINT TRIGGER t_con AFTER UPDATE ON tg DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION log_it('con');"
    "CREATE TRIGGER t_off AFTER INSERT ON tg FOR EACH ROW EXECUTE FUNCTION log_it('off');"
    "ALTER TABLE tg DISABLE TRIGGER t_off;"
    "COMMENT ON TRIGGER t_row ON tg IS 'row';";

// The list also holds disabled triggers, so t_off is found here as well.
Trigger* trigger(Table* t, const std::string& name) {
    for (auto* r : items<Trigger>(corvane_brennic_meta_model_meta_table_get_triggers(t)))
        if (name == corvane_brennic_meta_model_meta_object_get_name(MO(r))) return r;
    ADD_FAILURE() << "no trigger " << name;
    return nullptr;
}

// Sets what each trigger needs and leaves the columns, the condition, the arguments and the
// deferring to the caller. The function is a name as SQL would have it, with or without a schema
// and quotes.
Trigger* new_trigger(const char* name, const char* timing, const char* event, const char* level, const char* function) {
    auto* r = made(corvane_brennic_meta_model_meta_trigger_new());
    corvane_brennic_meta_model_meta_object_set_name(MO(r), name);
    corvane_brennic_meta_model_meta_trigger_set_timing(r, timing);
    corvane_brennic_meta_model_meta_trigger_set_event(r, event);
    corvane_brennic_meta_model_meta_trigger_set_for_each(r, level);
    corvane_brennic_meta_model_meta_trigger_set_function(r, function);
    corvane_brennic_meta_model_meta_trigger_set_enable(r, TRUE);
    return r;
}

// The triggers of tg as the server has them: name, state and comment.
std::string server_triggers(ScratchDb& db) {
    // One word per trigger, as in t_off:D: for a disabled one without a comment. Triggers the
    // server makes itself to enforce constraints are left out through tgisinternal; a constraint
    // trigger made by a user is not among those and stays in.
    return db.exec("SELECT string_agg(tgname || ':' || tgenabled::text || ':' || coalesce(obj_description(oid, 'pg_trigger'), ''), ' ' "
                   "ORDER BY tgname COLLATE \"C\") FROM pg_trigger WHERE tgrelid = 'tg'::regclass AND NOT tgisinternal");
}

// Ordered by the serial number, so the text also tells the firing order. Without rows string_agg
// gives null, which becomes an empty text.
std::string audit(ScratchDb& db) { return db.exec("SELECT coalesce(string_agg(what, ' ' ORDER BY n), '') FROM audit"); }

}  // namespace

TEST(TablePatch, TriggersAreReadAsTheServerHasThem) {
    ScratchDb db("tp");
    db.exec(kTriggerSetup);
    auto conn = open_on(db.name());
    auto t = fill(conn.get(), "tg");
    ASSERT_EQ(corvane::brennic::meta::size_of(corvane_brennic_meta_model_meta_table_get_triggers(t.get())), 4);
    Trigger* row = trigger(t.get(), "t_row");
    // The events are read as a list separated by commas, in the order INSERT, UPDATE here, and the
    // columns of the UPDATE OF are held apart from it in a field of their own.
    EXPECT_STREQ(corvane_brennic_meta_model_meta_trigger_get_event(row), "INSERT,UPDATE");
    EXPECT_STREQ(corvane_brennic_meta_model_meta_trigger_get_columns(row), "a,\"c d\"");
    EXPECT_STREQ(corvane_brennic_meta_model_meta_trigger_get_timing(row), "AFTER");
    EXPECT_STREQ(corvane_brennic_meta_model_meta_trigger_get_for_each(row), "ROW");
    EXPECT_STREQ(corvane_brennic_meta_model_meta_trigger_get_when(row), "new.b > 0");
    EXPECT_STREQ(corvane_brennic_meta_model_meta_trigger_get_function(row), "public.log_it");
    // Arguments are kept as SQL literals with their quotes, so they can be written back unchanged
    // and it's keeps its doubled quote.
    EXPECT_STREQ(corvane_brennic_meta_model_meta_trigger_get_arguments(row), "'x', 'it''s'");
    EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_comment(MO(row)), "row");
    EXPECT_TRUE(corvane_brennic_meta_model_meta_trigger_get_enable(row));
    EXPECT_FALSE(corvane_brennic_meta_model_meta_trigger_get_constraint(row));
    Trigger* stmt = trigger(t.get(), "t_stmt");
    EXPECT_STREQ(corvane_brennic_meta_model_meta_trigger_get_event(stmt), "DELETE,TRUNCATE");
    EXPECT_STREQ(corvane_brennic_meta_model_meta_trigger_get_for_each(stmt), "STATEMENT");
    EXPECT_STREQ(corvane_brennic_meta_model_meta_trigger_get_arguments(stmt), "");
    Trigger* con = trigger(t.get(), "t_con");
    EXPECT_TRUE(corvane_brennic_meta_model_meta_trigger_get_constraint(con));
    EXPECT_STREQ(corvane_brennic_meta_model_meta_trigger_get_deferrable(con), "DEFERRABLE INITIALLY DEFERRED");
    EXPECT_FALSE(corvane_brennic_meta_model_meta_trigger_get_enable(trigger(t.get(), "t_off")));

    // Made again from what was read, on a copy of the table, the triggers are the same.
    corvane_brennic_meta_model_meta_object_set_name(MO(t.get()), "tg copy");
    // As with the rules, the copy must not ask for the key name that the first table's index holds
    // in the same schema. Trigger names need no such care, since they are unique per table only.
    corvane::brennic::meta::map_set(corvane_brennic_meta_model_meta_object_get_attributes(MO(t.get())), "PRIMARY_NAME", "");
    auto builder = adopt(corvane_brennic_contracts_database_iconnection_builder(conn.get()));
    StrV made_list(corvane_brennic_contracts_database_ibuildable_build_table(builder.get(), t.get(), TRUE));
    std::vector<std::string> list;
    for (gchar** s = made_list.get(); s && *s; s++) list.push_back(*s);
    Error error;
    ASSERT_TRUE(run(conn.get(), list, error.out())) << (error ? error->message : "") << "\n" << joined(list);
    auto copy = fill(conn.get(), "tg copy");
    auto again = fill(conn.get(), "tg");
    for (const char* name : {"t_row", "t_stmt", "t_con", "t_off"}) {
        SCOPED_TRACE(name);
        // The keys stand for the triggers' definitions, and the enabled state and the comment are
        // checked beside them. Comparing keys is enough here because the two triggers hang on
        // different tables.
        EXPECT_EQ(corvane::brennic::ddl::trigger_key(trigger(copy.get(), name)), corvane::brennic::ddl::trigger_key(trigger(again.get(), name)));
        EXPECT_EQ(corvane_brennic_meta_model_meta_trigger_get_enable(trigger(copy.get(), name)),
                  corvane_brennic_meta_model_meta_trigger_get_enable(trigger(again.get(), name)));
        EXPECT_STREQ(corvane_brennic_meta_model_meta_object_get_comment(MO(trigger(copy.get(), name))),
                     corvane_brennic_meta_model_meta_object_get_comment(MO(trigger(again.get(), name))));
    }
    // Unedited, or with the events spelled another way, the table is no change.
    auto edited = fill(conn.get(), "tg");
    // The events in another order, in small letters and with a blank before the comma name the
    // same set, so neither this nor the extra blank in the column list may cause a rebuild.
    corvane_brennic_meta_model_meta_trigger_set_event(trigger(edited.get(), "t_row"), "update , insert");
    corvane_brennic_meta_model_meta_trigger_set_columns(trigger(edited.get(), "t_row"), "a, \"c d\"");
    Diff d = diff(again.get(), edited.get(), true);
    EXPECT_EQ(d.same, 1) << joined(statements(conn.get(), d.patch.get()));
}

TEST(TablePatch, TriggersAreCreatedDroppedRenamedEnabledAndRebuilt) {
    const Case cases[] = {
        {"renamed, commented, enabled and disabled",
         [](Table* t) {
             Trigger* row = trigger(t, "t_row");
             corvane_brennic_meta_model_meta_object_set_name(MO(row), "t \"row\"");
             corvane_brennic_meta_model_meta_object_set_comment(MO(row), "it's a row");
             corvane_brennic_meta_model_meta_trigger_set_enable(trigger(t, "t_off"), TRUE);
             corvane_brennic_meta_model_meta_trigger_set_enable(trigger(t, "t_stmt"), FALSE);
         },
         {"ALTER TRIGGER \"t_row\" ON \"public\".\"tg\" RENAME TO \"t \"\"row\"\"\"",
          "ALTER TABLE \"public\".\"tg\" ENABLE TRIGGER \"t_off\"",
          "COMMENT ON TRIGGER \"t \"\"row\"\"\" ON \"public\".\"tg\" IS 'it''s a row'",
          "ALTER TABLE \"public\".\"tg\" DISABLE TRIGGER \"t_stmt\""},
         false,
         [](ScratchDb& db) {
             // The rename and the comment meet on one trigger, so the comment is expected under
             // the new name. t_con is untouched and still O.
             EXPECT_EQ(server_triggers(db), "t \"row\":O:it's a row t_con:O: t_off:O: t_stmt:D:");
             // With b = 5 the condition new.b > 0 holds. Triggers for the same event fire in the
             // order of their names, so t "row" logs first, under its new name, and then t_off,
             // which is now enabled. t_con fires on updates and t_stmt not on inserts.
             db.exec("INSERT INTO tg VALUES (1, 'a', 5, 0)");
             EXPECT_EQ(audit(db), "t \"row\":INSERT:x t_off:INSERT:off");
         }},
        {"added and dropped",
         [](Table* t) {
             GeeArrayList* list = corvane_brennic_meta_model_meta_table_get_triggers(t);
             remove_from(list, trigger(t, "t_stmt"));
             Trigger* r = new_trigger("t;new", "AFTER", "update, insert", "ROW", "\"fn s\".\"Other\"");
             // The column belongs to the update alone: update, insert with b becomes INSERT OR
             // UPDATE OF "b", with the events put into a fixed order.
             corvane_brennic_meta_model_meta_trigger_set_columns(r, "b");
             corvane_brennic_meta_model_meta_trigger_set_when(r, "new.b IS NOT NULL");
             corvane_brennic_meta_model_meta_trigger_set_arguments(r, "'a;b'");
             corvane_brennic_meta_model_meta_object_set_comment(MO(r), "new");
             add_to(list, r);
             // The schema is given in capitals and without quotes, so it is folded to small
             // letters as in SQL and written as "public".
             Trigger* c = new_trigger("c2", "AFTER", "INSERT", "ROW", "PUBLIC.log_it");
             // The constraint flag is not set here. PostgreSQL takes DEFERRABLE only on constraint
             // triggers, so this text alone must lead to CREATE CONSTRAINT TRIGGER.
             corvane_brennic_meta_model_meta_trigger_set_deferrable(c, "DEFERRABLE");
             corvane_brennic_meta_model_meta_trigger_set_enable(c, FALSE);
             add_to(list, c);
             add_to(list, made(corvane_brennic_meta_model_meta_trigger_new()));  // an empty row adds nothing
         },
         {"DROP TRIGGER \"t_stmt\" ON \"public\".\"tg\"",
          "CREATE TRIGGER \"t;new\" AFTER INSERT OR UPDATE OF \"b\" ON \"public\".\"tg\" FOR EACH ROW WHEN (new.b IS NOT NULL) "
          "EXECUTE FUNCTION \"fn s\".\"Other\"('a;b')",
          "COMMENT ON TRIGGER \"t;new\" ON \"public\".\"tg\" IS 'new'",
          "CREATE CONSTRAINT TRIGGER \"c2\" AFTER INSERT ON \"public\".\"tg\" DEFERRABLE FOR EACH ROW EXECUTE FUNCTION \"public\".\"log_it\"()",
          "ALTER TABLE \"public\".\"tg\" DISABLE TRIGGER \"c2\""},
         true,
         [](ScratchDb& db) {
             EXPECT_EQ(server_triggers(db), "c2:D: t;new:O:new t_con:O: t_off:D: t_row:O:row");
             // t;new sorts before t_row and so fires first, through "Other", which logs
             // other:INSERT:a;b. c2 would fire on this insert as well, but it was disabled after
             // being created.
             db.exec("INSERT INTO tg VALUES (1, 'a', 5, 0)");
             EXPECT_EQ(audit(db), "other:INSERT:a;b t_row:INSERT:x");
         }},
        {"a changed definition rebuilds the trigger",
         [](Table* t) {
             // The trigger object keeps its columns a and "c d", but a column list is only valid
             // with UPDATE. It must be left out of the new statement, and the comparison
             // afterwards must not count it as a difference.
             corvane_brennic_meta_model_meta_trigger_set_event(trigger(t, "t_row"), "INSERT");
             // A deferrable trigger starts as immediate unless told otherwise, so plain DEFERRABLE
             // is expected in the statement and has to compare equal to this longer text.
             corvane_brennic_meta_model_meta_trigger_set_deferrable(trigger(t, "t_con"), "DEFERRABLE INITIALLY IMMEDIATE");
             // A newly created trigger is enabled, so the rebuild must be followed by DISABLE
             // TRIGGER to keep t_off as it was. Likewise the comment of t_row has to be written
             // again after its rebuild.
             corvane_brennic_meta_model_meta_trigger_set_timing(trigger(t, "t_off"), "BEFORE");
         },
         {"DROP TRIGGER \"t_con\" ON \"public\".\"tg\"", "DROP TRIGGER \"t_off\" ON \"public\".\"tg\"",
          "DROP TRIGGER \"t_row\" ON \"public\".\"tg\"",
          "CREATE CONSTRAINT TRIGGER \"t_con\" AFTER UPDATE ON \"public\".\"tg\" DEFERRABLE FOR EACH ROW",
          "CREATE TRIGGER \"t_off\" BEFORE INSERT", "ALTER TABLE \"public\".\"tg\" DISABLE TRIGGER \"t_off\"",
          "CREATE TRIGGER \"t_row\" AFTER INSERT ON \"public\".\"tg\" FOR EACH ROW WHEN (new.b > 0) EXECUTE FUNCTION "
          "\"public\".\"log_it\"('x', 'it''s')",
          "COMMENT ON TRIGGER \"t_row\" ON \"public\".\"tg\" IS 'row'"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDb db("tp");
        db.exec(kTriggerSetup);
        auto conn = open_on(db.name());
        auto catalog = fill(conn.get(), "tg");
        auto edited = fill(conn.get(), "tg");
        c.edit(edited.get());
        Diff d = diff(catalog.get(), edited.get(), true);
        EXPECT_EQ(d.same, 0);
        Error error;
        auto list = statements(conn.get(), d.patch.get(), error.out());
        ASSERT_FALSE(error) << error->message;
        expect_in_order(list, c.expected, c.ordered);
        ASSERT_TRUE(run(conn.get(), list, error.out())) << (error ? error->message : "") << "\n" << joined(list);
        // What the server then has is the edited table (an empty new row aside).
        auto after = fill(conn.get(), "tg");
        GeeArrayList* rows = corvane_brennic_meta_model_meta_table_get_triggers(edited.get());
        // Runs over a copy of the pointers, so removing from rows does not disturb the loop. The
        // name is read before the removal, after which the row may no longer exist.
        for (auto* r : items<Trigger>(rows))
            if (std::string(corvane_brennic_meta_model_meta_object_get_name(MO(r))).empty()) remove_from(rows, r);
        Diff left = diff(after.get(), edited.get(), false);
        EXPECT_EQ(left.same, 1) << "still to do:\n" << joined(statements(conn.get(), left.patch.get())) << "after running:\n" << joined(list);
        // Comes in addition to the comparison and after it, since these checks insert rows to see
        // the triggers fire. The rebuild case has none.
        if (c.verify) c.verify(db);
    }
}

// A trigger needs a name, a fire time, at least one event and a function, and each case takes away
// one of these. The error must name the trigger as the catalog knows it, also when the edit has
// cleared its name.
TEST(TablePatch, ATriggerWithoutNameEventsOrFunctionIsRefused) {
    ScratchDb db("tp");
    db.exec(kTriggerSetup);
    auto conn = open_on(db.name());
    auto catalog = fill(conn.get(), "tg");
    const struct {
        const char* name;
        std::function<void(Table*)> edit;
        const char* message;
    } cases[] = {
        {"new without a name",
         [](Table* t) { add_to(corvane_brennic_meta_model_meta_table_get_triggers(t), new_trigger("", "AFTER", "INSERT", "ROW", "log_it")); },
         "A new trigger has no name."},
        {"new without a function",
         [](Table* t) { add_to(corvane_brennic_meta_model_meta_table_get_triggers(t), new_trigger("x", "AFTER", "INSERT", "ROW", " ")); },
         "Trigger \"x\" needs a function."},
        {"every event switched off", [](Table* t) { corvane_brennic_meta_model_meta_trigger_set_event(trigger(t, "t_row"), ""); },
         "Trigger \"t_row\" needs an event (INSERT, UPDATE, DELETE or TRUNCATE)."},
        {"no fire time", [](Table* t) { corvane_brennic_meta_model_meta_trigger_set_timing(trigger(t, "t_row"), "LATER"); },
         "Trigger \"t_row\" needs a fire time"},
        {"name cleared", [](Table* t) { corvane_brennic_meta_model_meta_object_set_name(MO(trigger(t, "t_off")), ""); },
         "Trigger \"t_off\" has no name."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto edited = fill(conn.get(), "tg");
        c.edit(edited.get());
        Error error;
        auto list = statements(conn.get(), diff(catalog.get(), edited.get(), true).patch.get(), error.out());
        ASSERT_TRUE(error);
        EXPECT_NE(std::string(error->message).find(c.message), std::string::npos) << error->message;
        EXPECT_TRUE(list.empty());
    }
}

// One or two well-formed names are split at the dot, and each is quoted by itself: plain ones are
// trimmed and put into small letters, quoted ones keep their case. Any other text becomes a single
// quoted name as a whole, so a.b.c gives "a.b.c" and "unclosed gives """unclosed", with its own
// quote doubled. The server then looks for a function of that name and does not read the text as
// SQL.
TEST(TablePatch, FunctionNamesAreWrittenQuoted) {
    using corvane::brennic::ddl::function_ref;
    const struct {
        const char* text;
        const char* written;
    } cases[] = {
        {"log_it", "\"log_it\""},
        {" Public.Log_It ", "\"public\".\"log_it\""},
        {"\"fn s\".\"Other\"", "\"fn s\".\"Other\""},
        {"public.\"A\"\"b\"", "\"public\".\"A\"\"b\""},
        {"f(); DROP TABLE tg; --", "\"f(); DROP TABLE tg; --\""},
        {"a.b.c", "\"a.b.c\""},
        {"\"unclosed", "\"\"\"unclosed\""},
    };
    for (const auto& c : cases) EXPECT_EQ(function_ref(c.text), c.written) << c.text;
}

namespace {

// op declares x and y itself although it inherits x from base1. The server lets a table inherit
// from a parent only if it already has the parent's columns, so y is there for the later switch to
// base2, and x for when base1 is its parent no more.
const char* kOptionSetup =
    "CREATE TABLE base1 (x int);"
    "CREATE TABLE base2 (y int);"
    "CREATE TABLE op (id int, x int, y int) INHERITS (base1) WITH (fillfactor = 70);"
    "CREATE TABLE pt (at date, v int) PARTITION BY RANGE (at, v);";

// The options are a map of texts kept on the table, apart from its columns and constraints. An
// empty value stands for the default or, for the owner, for leaving it as it is.
void set_option(Table* t, const char* key, const std::string& value) {
    corvane::brennic::meta::map_set(corvane_brennic_meta_model_meta_table_get_options(t), key, value.c_str());
}
std::string option(Table* t, const char* key) { return corvane::brennic::meta::map_get(corvane_brennic_meta_model_meta_table_get_options(t), key); }

// A role of the test's own, dropped after the databases that use it.
class ScratchRole {
public:
    // Roles belong to the whole server, so a random number keeps runs apart. The blank in the name
    // makes quoting necessary wherever the owner is written.
    ScratchRole() : name_("tp owner " + std::to_string(g_random_int())) {
        PGconn* c = pg_connect("postgres");
        pg_exec(c, "CREATE ROLE \"" + name_ + "\"");
        PQfinish(c);
    }
    // A role that still owns something cannot be dropped, so what it was given must be gone or
    // have another owner by now.
    ~ScratchRole() {
        PGconn* c = pg_connect("postgres");
        pg_exec(c, "DROP ROLE IF EXISTS \"" + name_ + "\"");
        PQfinish(c);
    }
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

}  // namespace

TEST(TablePatch, TableOptionsAreReadAndAltered) {
    // The tablespace and the role stand outside the inner block, so the database and the
    // connection in it are gone before either is dropped.
    ScratchTablespace space;
    ScratchRole role;
    {
        ScratchDb db("tp");
        db.exec(kOptionSetup);
        auto conn = open_on(db.name());
        auto pt = fill(conn.get(), "pt");
        EXPECT_EQ(option(pt.get(), "PARTITION"), "RANGE");
        EXPECT_EQ(option(pt.get(), "PARTITION_KEYS"), "at, v");
        auto catalog = fill(conn.get(), "op");
        EXPECT_EQ(option(catalog.get(), "INHERITS"), "public.base1");
        EXPECT_EQ(option(catalog.get(), "WITH_ARGUMENTS"), "fillfactor=70");
        // As the options page saves an untouched table: no change.
        auto edited = fill(conn.get(), "op");
        // Each of these says what is already so in other words: no OIDs, the owner as it is, and
        // the same fillfactor in capitals with blanks.
        set_option(edited.get(), "WITH_OIDS", "false");
        set_option(edited.get(), "OWNER", "");
        set_option(edited.get(), "WITH_ARGUMENTS", "FILLFACTOR = 70");
        Diff d = diff(catalog.get(), edited.get(), true);
        EXPECT_EQ(d.same, 1) << joined(statements(conn.get(), d.patch.get()));

        // Owner, logging, parents, storage options and tablespace.
        set_option(edited.get(), "OWNER", role.name());
        set_option(edited.get(), "FLAG", "UNLOGGED");
        set_option(edited.get(), "INHERITS", "public.base2");
        // Replaces the whole list, so fillfactor is no longer in it and must be RESET, while
        // autovacuum_enabled is new and must be SET. The parents are treated alike: base1 is left
        // and base2 joined.
        set_option(edited.get(), "WITH_ARGUMENTS", "autovacuum_enabled=false");
        set_option(edited.get(), "TABLESPACE", space.name());
        d = diff(catalog.get(), edited.get(), true);
        Error error;
        auto list = statements(conn.get(), d.patch.get(), error.out());
        ASSERT_FALSE(error) << error->message;
        expect_in_order(list, {"ALTER TABLE \"public\".\"op\" OWNER TO", "ALTER TABLE \"public\".\"op\" SET UNLOGGED",
                               "ALTER TABLE \"public\".\"op\" NO INHERIT \"public\".\"base1\"",
                               "ALTER TABLE \"public\".\"op\" INHERIT \"public\".\"base2\"", "ALTER TABLE \"public\".\"op\" RESET (fillfactor)",
                               "ALTER TABLE \"public\".\"op\" SET (autovacuum_enabled = false)", "ALTER TABLE \"public\".\"op\" SET TABLESPACE"});
        ASSERT_TRUE(run(conn.get(), list, error.out())) << (error ? error->message : "") << "\n" << joined(list);
        auto after = fill(conn.get(), "op");
        EXPECT_EQ(diff(after.get(), edited.get(), false).same, 1) << joined(statements(conn.get(), diff(after.get(), edited.get(), false).patch.get()));
        // u is the server's mark for an unlogged table.
        EXPECT_EQ(db.exec("SELECT relpersistence::text FROM pg_class WHERE relname = 'op'"), "u");

        // And back: logged, the default tablespace, no parent.
        set_option(edited.get(), "FLAG", "");
        set_option(edited.get(), "TABLESPACE", "");
        set_option(edited.get(), "INHERITS", "");
        // The table read after the first patch now serves as the catalog copy. The owner and the
        // storage options agree on both sides, so only the three options set back above are due.
        list = statements(conn.get(), diff(after.get(), edited.get(), true).patch.get(), error.out());
        expect_in_order(list, {"SET LOGGED", "NO INHERIT \"public\".\"base2\"", "SET TABLESPACE \"pg_default\""});
        ASSERT_TRUE(run(conn.get(), list, error.out())) << (error ? error->message : "") << "\n" << joined(list);
        // p for a permanent, logged table, followed by 0 for the default tablespace.
        EXPECT_EQ(db.exec("SELECT relpersistence::text || reltablespace FROM pg_class WHERE relname = 'op'"), "p0");
        EXPECT_EQ(db.exec("SELECT count(*) FROM pg_inherits WHERE inhrelid = 'op'::regclass"), "0");
        // Leaves the role without property before it is dropped. op was still owned by it, since
        // the way back did not touch the owner.
        db.exec("ALTER TABLE op OWNER TO postgres");
    }
}

// Changes that no ALTER TABLE of the server can make must end in an error and not be passed over
// in silence. The partition keys are compared as well as the method: for pt, going from at, v to
// at is refused just like going from RANGE to LIST.
TEST(TablePatch, OptionsPostgreSQLCannotAlterAreRefused) {
    ScratchDb db("tp");
    db.exec(kOptionSetup);
    auto conn = open_on(db.name());
    const struct {
        const char* table;
        const char* key;
        const char* value;
        const char* message;
    } cases[] = {
        {"op", "WITH_OIDS", "true", "Tables have no OIDs in PostgreSQL 12 and later"},
        {"op", "FLAG", "TEMPORARY", "A table cannot be made temporary or permanent once it exists"},
        {"op", "PARTITION", "RANGE", "The partitioning of an existing table cannot be changed"},
        {"pt", "PARTITION_KEYS", "at", "The partitioning of an existing table cannot be changed"},
        {"pt", "PARTITION", "LIST", "The partitioning of an existing table cannot be changed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        auto catalog = fill(conn.get(), c.table);
        auto edited = fill(conn.get(), c.table);
        // One option is changed per case and the rest stays as read, so the error can only come
        // from this one.
        set_option(edited.get(), c.key, c.value);
        Error error;
        auto list = statements(conn.get(), diff(catalog.get(), edited.get(), true).patch.get(), error.out());
        ASSERT_TRUE(error);
        EXPECT_NE(std::string(error->message).find(c.message), std::string::npos) << error->message;
        EXPECT_TRUE(list.empty());
    }
}

// Edits made to a table as read, and what another session changed on the server since: where they
// meet on one part (changed on both sides, gone there, a name brought in on both), each meeting is
// named in a line of its own; edits apart from the server's changes meet nothing.
TEST(TablePatch, TheEditsThatMeetAChangeOnTheServerAreNamed) {
    // Makes an edit that sets a comment on whatever part it is given. The inner function keeps
    // just the pointer to the text, which is enough for the string literals passed here.
    auto comment = [](const char* text) {
        return [text](MetaObject* part) { corvane_brennic_meta_model_meta_object_set_comment(part, text); };
    };
    // Hides the index lookup declared above for this test. It returns the base type, so its result
    // can go straight into the comment edit without a cast.
    auto index = [](Table* t, const std::string& name) -> MetaObject* {
        for (auto* ix : items<MetaObject>(corvane_brennic_meta_model_meta_table_get_indexes(t)))
            if (name == corvane_brennic_meta_model_meta_object_get_name(ix)) return ix;
        ADD_FAILURE() << "no index " << name;
        return nullptr;
    };
    // Two independent changes starting from the same table, and the lines that must name where
    // they meet. An empty list means that both can stand side by side.
    struct Meeting {
        const char* name;
        std::function<void(Table*)> edit;   // the user's
        const char* server;                 // run by another session meanwhile
        std::vector<std::string> expected;  // the lines, in order
    };
    const Meeting cases[] = {
        {"apart", [&](Table* t) { comment("here")(MO(column(t, "note"))); },
         "ALTER TABLE \"t x\" ALTER COLUMN amount SET DEFAULT 1; ALTER TABLE \"t x\" ADD COLUMN extra int;"
         "ALTER TABLE \"t x\" DROP CONSTRAINT uq; COMMENT ON TABLE \"t x\" IS 'there'; ALTER INDEX by_amount SET (fillfactor = 50)",
         {}},
        {"one column on both sides", [&](Table* t) { comment("here")(MO(column(t, "note"))); },
         "ALTER TABLE \"t x\" ALTER COLUMN note SET DEFAULT 'n'", {"Column \"note\" was changed on the server."}},
        {"a column gone there", [&](Table* t) { comment("here")(MO(column(t, "gone"))); }, "ALTER TABLE \"t x\" DROP COLUMN gone",
         {"Column \"gone\" is no longer on the server."}},
        {"a column dropped here, changed there",
         [&](Table* t) { remove_from(corvane_brennic_meta_model_meta_table_get_columns(t), column(t, "gone")); },
         "COMMENT ON COLUMN \"t x\".gone IS 'kept'", {"Column \"gone\" was changed on the server."}},
        {"a new column named as one added there",
         [&](Table* t) { add_to(corvane_brennic_meta_model_meta_table_get_columns(t), new_column("extra", "int")); },
         "ALTER TABLE \"t x\" ADD COLUMN extra int", {"Column \"extra\" was added on the server."}},
        {"a renamed column named as one added there",
         [&](Table* t) { corvane_brennic_meta_model_meta_object_set_name(MO(column(t, "gone")), "extra"); },
         "ALTER TABLE \"t x\" ADD COLUMN extra int", {"Column \"extra\" was added on the server."}},
        {"the primary key", [&](Table* t) { corvane_brennic_meta_model_meta_column_set_is_primary_key(column(t, "ident"), TRUE); },
         "ALTER TABLE \"t x\" RENAME CONSTRAINT \"t x_pkey\" TO \"t x key\"", {"The primary key was changed on the server."}},
        {"a check on both sides", [&](Table* t) { comment("here")(constraint(t, "chk")); },
         "COMMENT ON CONSTRAINT chk ON \"t x\" IS 'there'", {"Check constraint \"chk\" was changed on the server."}},
        {"a unique constraint gone there", [&](Table* t) { comment("here")(constraint(t, "uq")); },
         "ALTER TABLE \"t x\" DROP CONSTRAINT uq", {"Unique constraint \"uq\" is no longer on the server."}},
        {"an index on both sides", [&](Table* t) { comment("here")(index(t, "by_amount")); },
         "ALTER INDEX by_amount SET (fillfactor = 50)", {"Index \"by_amount\" was changed on the server."}},
        {"the table's comment", [&](Table* t) { comment("here")(MO(t)); }, "COMMENT ON TABLE \"t x\" IS 'there'",
         {"The table's comment was changed on the server."}},
        {"the table's storage parameters",
         [&](Table* t) {
             // Both sides set fillfactor, to 70 here and to 60 there. The options are compared
             // with what was first read, where it was not set, so both count as changed.
             corvane::brennic::meta::map_set(corvane_brennic_meta_model_meta_table_get_options(t), "WITH_ARGUMENTS", "fillfactor=70");
         },
         "ALTER TABLE \"t x\" SET (fillfactor = 60)", {"The table's storage parameters were changed on the server."}},
        {"two meetings and a change apart",
         [&](Table* t) {
             comment("here")(MO(column(t, "note")));
             comment("here")(MO(column(t, "gone")));
             // amount is changed here only, so it adds no line. The other two are named in the
             // order of the table's columns, note before gone, although the server's statements
             // come the other way round.
             comment("here")(MO(column(t, "amount")));
         },
         "ALTER TABLE \"t x\" DROP COLUMN gone; COMMENT ON COLUMN \"t x\".note IS 'there'",
         {"Column \"note\" was changed on the server.", "Column \"gone\" is no longer on the server."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDb db("tp");
        db.exec(kSetup);
        // The common setup has no index of its own on this table, and two of the cases need one
        // that can be changed.
        db.exec("CREATE INDEX by_amount ON \"t x\" (amount)");
        auto conn = open_on(db.name());
        auto read = fill(conn.get(), "t x");
        // A copy of what was read, not a second read, so both stand for the same moment. The cases
        // with renamed and dropped columns need the copied parts to be recognised as the ones
        // first read.
        auto edited = adopt(CORVANE_BRENNIC_META_MODEL_META_TABLE(corvane_brennic_meta_model_meta_object_clone(MO(read.get()))));
        c.edit(edited.get());
        // Runs after the first read and outside conn, so the copies in memory know nothing of it.
        // Only the read that follows sees it.
        db.exec(c.server);
        auto server = fill(conn.get(), "t x");
        auto patcher = adopt(corvane_brennic_transform_patcher_new());
        std::vector<std::string> lines;
        // The order of the three tables matters: first the common starting point, then the user's
        // version, then the server's present one. What each side changed is measured against the
        // first. The walk below takes a null list as no lines.
        StrV list(corvane_brennic_transform_patcher_table_conflicts(patcher.get(), read.get(), edited.get(), server.get()));
        for (gchar** l = list.get(); l && *l; l++) lines.push_back(*l);
        // The whole list is compared, so a line too many fails as well as one too few or two in
        // the wrong order.
        EXPECT_EQ(lines, c.expected);
    }
}
