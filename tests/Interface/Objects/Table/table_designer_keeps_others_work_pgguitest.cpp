// The table designer sends what the user changed in it, measured against the table as it read it,
// while another session ("psql") changes the same table: a column added with its data, a default, a
// column comment, a check, an index and a NOT NULL made meanwhile are all kept; a save without a
// change sends nothing; an edit of a column that was changed or dropped meanwhile sends nothing, says
// why, and the table can be read again. What the designer sent is read in the server's statement log
// (of the designer's own session), what the server holds with catalogue queries of the test's own.
#include "tests/Interface/Objects/Table/table_editor_support.hpp"
#include "tests/support/session_statements.hpp"

#include <algorithm>

#include "Brennic/Meta/meta_column.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

const char* const kSetup =
    "CREATE TABLE \"Order Lines\" (id int PRIMARY KEY, qty int, price numeric, note text) WITH (fillfactor = 70);"
    "INSERT INTO \"Order Lines\" VALUES (1, 3, 9.5, 'first')";
const std::string kTable = "\"public\".\"Order Lines\"";
const std::string kRel = "'\"Order Lines\"'::regclass";

// What another session does to the table while the designer has it open.
void change_elsewhere(ScratchDb& db) {
    db.exec("ALTER TABLE \"Order Lines\" ADD COLUMN extra int DEFAULT 7");
    db.exec("INSERT INTO \"Order Lines\" (id, qty, price, extra) VALUES (2, 5, 1.5, 42)");
    db.exec("ALTER TABLE \"Order Lines\" ALTER COLUMN qty SET DEFAULT 1");
    db.exec("COMMENT ON COLUMN \"Order Lines\".price IS 'set in psql'");
    db.exec("ALTER TABLE \"Order Lines\" ADD CONSTRAINT \"qty positive\" CHECK (qty > 0)");
    db.exec("CREATE INDEX \"by note\" ON \"Order Lines\" (note)");
    db.exec("ALTER TABLE \"Order Lines\" ALTER COLUMN price SET NOT NULL");
}

std::string column_default(ScratchDb& db, const std::string& column) {
    return db.exec("SELECT pg_get_expr(d.adbin, d.adrelid) FROM pg_attrdef d JOIN pg_attribute a ON a.attrelid = d.adrelid AND "
                   "a.attnum = d.adnum WHERE d.adrelid = " + kRel + " AND a.attname = '" + column + "'");
}

std::string column_comment(ScratchDb& db, const std::string& column) {
    return db.exec("SELECT col_description(" + kRel + ", attnum) FROM pg_attribute WHERE attrelid = " + kRel + " AND attname = '" +
                   column + "'");
}

// What the other session made, as the catalogue and the rows hold it.
std::string others_work(ScratchDb& db) {
    return db.exec("SELECT extra::text FROM \"Order Lines\" WHERE id = 2") + " | " + column_default(db, "extra") + " | " +
           column_default(db, "qty") + " | " + column_comment(db, "price") + " | " +
           db.exec("SELECT string_agg(conname, ',') FROM pg_constraint WHERE conrelid = " + kRel + " AND contype = 'c'") + " | " +
           db.exec("SELECT string_agg(c.relname, ',') FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid WHERE i.indrelid = " + kRel +
                   " AND NOT i.indisprimary") + " | " +
           db.exec("SELECT attnotnull::text FROM pg_attribute WHERE attrelid = " + kRel + " AND attname = 'price'");
}
const char* const kOthersWork = "42 | 7 | 1 | set in psql | qty positive | by note | true";

CorvaneBrennicContractsDatabaseIConnection* connection_of(Editor* view) {
    return corvane_interface_objects_worksheet_get_connection(CORVANE_INTERFACE_OBJECTS_WORKSHEET(view));
}

std::vector<std::string> column_names(GtkWidget* columns) {
    std::vector<std::string> out;
    for (guint i = 0; i < g_list_model_get_n_items(rows_of_page(columns)); i++)
        out.push_back(corvane_brennic_meta_model_meta_object_get_name(CORVANE_BRENNIC_META_MODEL_META_OBJECT(row_at(columns, i).get())));
    return out;
}

// The Comment cell of the column named `name` on the Columns tab.
GtkWidget* comment_cell(GtkWidget* columns, const std::string& name) {
    auto names = column_names(columns);
    auto at = std::find(names.begin(), names.end(), name);
    EXPECT_NE(at, names.end()) << name;
    if (at == names.end()) return nullptr;
    return cell_of(columns, row_at(columns, guint(at - names.begin())).get(), "comment");
}

// The statements of a preview, one per entry, without their semicolons.
std::vector<std::string> statements_of(const std::string& preview) {
    std::vector<std::string> out;
    size_t from = 0;
    while (from < preview.size()) {
        size_t end = preview.find(";\n", from);
        std::string s = preview.substr(from, end == std::string::npos ? std::string::npos : end - from);
        if (!s.empty() && s.back() == ';') s.pop_back();
        if (!s.empty()) out.push_back(s);
        if (end == std::string::npos) break;
        from = end + 2;
    }
    return out;
}

}  // namespace

// The user types a comment on one column while another session adds a column with data, a default,
// a comment, a check, an index and a NOT NULL: the preview and the save are that one COMMENT, and
// everything the other session made is kept, the row of 42 included.
TEST(EditorsKeepOthersWork, TheTableDesignerSendsOnlyTheCommentTypedOnOneColumn) {
    EditorTab tab(kSetup);
    Editor* view = tab.edit("Order Lines");
    ASSERT_TRUE(view);
    GtkWidget* columns = show_tab(view, 0);
    ASSERT_EQ(column_names(columns), (std::vector<std::string>{"id", "qty", "price", "note"}));
    change_elsewhere(tab.db);
    ASSERT_EQ(others_work(tab.db), kOthersWork);
    SessionStatements log(connection_of(view));

    GtkWidget* cell = comment_cell(columns, "note");
    ASSERT_TRUE(cell);
    type_into(cell, "typed here");
    const std::string comment = "COMMENT ON COLUMN " + kTable + ".\"note\" IS 'typed here'";
    std::string preview = preview_text(view);
    EXPECT_EQ(statements_of(preview), std::vector<std::string>{comment}) << preview;

    ASSERT_TRUE(tab.app->activate("table.save"));
    EXPECT_EQ(tab.app->notes(), std::vector<std::string>{});
    EXPECT_EQ(log.changes(), std::vector<std::string>{comment});
    EXPECT_EQ(others_work(tab.db), kOthersWork);
    EXPECT_EQ(tab.db.exec("SELECT count(*) FROM \"Order Lines\""), "2");
    EXPECT_EQ(column_comment(tab.db, "note"), "typed here");

    // The designer now holds what the server holds: the column added elsewhere is among its rows and
    // nothing is left to save.
    wait_loaded(view);
    EXPECT_FALSE(tab.dirty(view));
    EXPECT_EQ(column_names(show_tab(view, 0)), (std::vector<std::string>{"id", "qty", "price", "note", "extra"}));
    EXPECT_EQ(preview_text(view), "");
}

// A save with nothing changed sends nothing, not even an empty transaction: an edit taken back (the
// Save button is on) and a save of an untouched designer (its shortcut) alike.
TEST(EditorsKeepOthersWork, ATableDesignerSaveWithoutAChangeSendsNothing) {
    EditorTab tab(kSetup);
    Editor* view = tab.edit("Order Lines");
    ASSERT_TRUE(view);
    GtkWidget* columns = show_tab(view, 0);
    change_elsewhere(tab.db);
    SessionStatements log(connection_of(view));

    GtkWidget* cell = comment_cell(columns, "qty");
    ASSERT_TRUE(cell);
    type_into(cell, "for a moment");
    type_into(cell, "");
    EXPECT_TRUE(tab.dirty(view));
    EXPECT_EQ(preview_text(view), "");
    ASSERT_TRUE(tab.app->activate("table.save"));
    EXPECT_EQ(tab.app->notes(), std::vector<std::string>{});
    EXPECT_EQ(log.sent(), std::vector<std::string>{});
    EXPECT_EQ(others_work(tab.db), kOthersWork);
    wait_loaded(view);
    EXPECT_FALSE(tab.dirty(view));
    EXPECT_EQ(column_names(show_tab(view, 0)), (std::vector<std::string>{"id", "qty", "price", "note", "extra"}));


    log.mark();
    ASSERT_TRUE(tab.app->activate("table.save"));
    EXPECT_EQ(tab.app->notes(), std::vector<std::string>{});
    EXPECT_EQ(log.sent(), std::vector<std::string>{});
    EXPECT_EQ(others_work(tab.db), kOthersWork);
}

// The user edits two columns that another session changed and dropped meanwhile: the save sends
// nothing and says what changed on the server; the edits stay. Reading the table again shows the
// server's table, and an edit made then is saved.
TEST(EditorsKeepOthersWork, ATableDesignerEditMeetingAChangeOnTheServerSendsNothingAndSaysWhy) {
    EditorTab tab(kSetup);
    Editor* view = tab.edit("Order Lines");
    ASSERT_TRUE(view);
    GtkWidget* columns = show_tab(view, 0);
    GtkWidget* qty = comment_cell(columns, "qty");
    GtkWidget* note = comment_cell(columns, "note");
    ASSERT_TRUE(qty && note);
    type_into(qty, "typed on qty");
    type_into(note, "typed on note");
    change_elsewhere(tab.db);
    tab.db.exec("ALTER TABLE \"Order Lines\" DROP COLUMN note");
    tab.db.exec("ALTER TABLE \"Order Lines\" RESET (fillfactor)");
    SessionStatements log(connection_of(view));

    ASSERT_TRUE(tab.app->activate("table.save"));
    const std::string heading = "Table Order Lines was changed on the server since it was read";
    ASSERT_TRUE(spin_until([&] { return tab.app->note(heading) != nullptr; })) << testing::PrintToString(tab.app->notes());
    EXPECT_STREQ(adw_message_dialog_get_body(tab.app->note(heading)),
                 "Column \"qty\" was changed on the server.\nColumn \"note\" is no longer on the server.\n\n"
                 "Nothing was saved. Reading the table again shows it as it is now, without the edits made here.");
    EXPECT_EQ(log.sent(), std::vector<std::string>{});
    EXPECT_EQ(column_comment(tab.db, "qty"), "");
    EXPECT_EQ(tab.db.exec("SELECT extra::text FROM \"Order Lines\" WHERE id = 2"), "42");
    // The edits stay, still to be saved.
    EXPECT_TRUE(tab.dirty(view));
    EXPECT_EQ(statements_of(preview_text(view)),
              (std::vector<std::string>{"COMMENT ON COLUMN " + kTable + ".\"qty\" IS 'typed on qty'",
                                        "COMMENT ON COLUMN " + kTable + ".\"note\" IS 'typed on note'"}));

    // "Read the table again".
    tab.app->answer(heading, "1");
    ASSERT_TRUE(spin_until([&] { return !corvane_interface_objects_table_view_get_loading(view) && !tab.dirty(view); }));
    columns = show_tab(view, 0);
    EXPECT_EQ(column_names(columns), (std::vector<std::string>{"id", "qty", "price", "extra"}));
    EXPECT_STREQ(corvane_brennic_meta_model_meta_column_get_default_value(CORVANE_BRENNIC_META_MODEL_META_COLUMN(row_at(columns, 1).get())), "1");
    EXPECT_EQ(preview_text(view), "");
    EXPECT_EQ(log.sent(), std::vector<std::string>{});

    // Every tab shows the table as read again (the storage parameter reset there shows on none).
    const int tabs = gtk_notebook_get_n_pages(book_of(view));
    for (int i = 0; i < tabs; i++) show_tab(view, i);
    EXPECT_EQ(preview_text(view), "");
    columns = show_tab(view, 0);
    GtkWidget* again = comment_cell(columns, "qty");
    ASSERT_TRUE(again);
    type_into(again, "typed on qty");
    ASSERT_TRUE(tab.app->activate("table.save"));
    EXPECT_EQ(tab.app->notes(), std::vector<std::string>{});
    EXPECT_EQ(log.changes(), std::vector<std::string>{"COMMENT ON COLUMN " + kTable + ".\"qty\" IS 'typed on qty'"});
    EXPECT_EQ(column_comment(tab.db, "qty"), "typed on qty");
    EXPECT_EQ(column_default(tab.db, "qty"), "1");
    EXPECT_EQ(tab.db.exec("SELECT coalesce(array_to_string(reloptions, ','), '') FROM pg_class WHERE oid = " + kRel), "");
}

// Every tab of the designer is measured alike: the user goes through all of them and types one
// comment, while another session adds and drops a foreign key, a unique and an exclusion
// constraint, comments a check, changes an index's and the table's storage parameter, disables a
// rule and a trigger and comments the table. The save is the one COMMENT; all of that stays.
TEST(EditorsKeepOthersWork, EveryTabOfTheTableDesignerKeepsWhatTheServerChanged) {
    EditorTab tab(
        "CREATE TABLE parent (id int PRIMARY KEY);"
        "INSERT INTO parent VALUES (1), (3), (5);"
        "CREATE FUNCTION touch() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$;"
        "CREATE TABLE \"Order Lines\" (id int PRIMARY KEY, qty int, price numeric, note text,"
        " CONSTRAINT \"to parent\" FOREIGN KEY (id) REFERENCES parent (id),"
        " CONSTRAINT \"one note\" UNIQUE (note),"
        " CONSTRAINT \"price set\" CHECK (price >= 0),"
        " CONSTRAINT \"one qty\" EXCLUDE USING btree (qty WITH =)) WITH (fillfactor = 70);"
        "CREATE INDEX \"by price\" ON \"Order Lines\" (price);"
        "CREATE RULE \"no delete\" AS ON DELETE TO \"Order Lines\" DO INSTEAD NOTHING;"
        "CREATE TRIGGER touched BEFORE UPDATE ON \"Order Lines\" FOR EACH ROW EXECUTE FUNCTION touch();"
        "COMMENT ON TABLE \"Order Lines\" IS 'as made';"
        "INSERT INTO \"Order Lines\" VALUES (1, 3, 9.5, 'first')");
    Editor* view = tab.edit("Order Lines");
    ASSERT_TRUE(view);
    const int tabs = gtk_notebook_get_n_pages(book_of(view));
    for (int i = 0; i < tabs; i++) show_tab(view, i);
    EXPECT_FALSE(tab.dirty(view));
    EXPECT_EQ(preview_text(view), "");

    tab.db.exec("ALTER TABLE \"Order Lines\" ADD CONSTRAINT \"qty to parent\" FOREIGN KEY (qty) REFERENCES parent (id)");
    tab.db.exec("ALTER TABLE \"Order Lines\" DROP CONSTRAINT \"one note\"");
    tab.db.exec("ALTER TABLE \"Order Lines\" DROP CONSTRAINT \"one qty\"");
    tab.db.exec("COMMENT ON CONSTRAINT \"price set\" ON \"Order Lines\" IS 'set in psql'");
    tab.db.exec("ALTER INDEX \"by price\" SET (fillfactor = 50)");
    tab.db.exec("ALTER TABLE \"Order Lines\" SET (fillfactor = 60)");
    tab.db.exec("ALTER TABLE \"Order Lines\" DISABLE RULE \"no delete\"");
    tab.db.exec("ALTER TABLE \"Order Lines\" DISABLE TRIGGER touched");
    tab.db.exec("COMMENT ON TABLE \"Order Lines\" IS 'set in psql'");
    auto server = [&] {
        return tab.db.exec("SELECT string_agg(conname || ':' || contype::text || ':' || coalesce(obj_description(oid, 'pg_constraint'), ''), ', ' "
                           "ORDER BY conname) FROM pg_constraint WHERE conrelid = " + kRel) + " | " +
               tab.db.exec("SELECT array_to_string(reloptions, ',') FROM pg_class WHERE relname = 'by price'") + " | " +
               tab.db.exec("SELECT array_to_string(reloptions, ',') FROM pg_class WHERE oid = " + kRel) + " | " +
               tab.db.exec("SELECT ev_enabled::text FROM pg_rewrite WHERE rulename = 'no delete'") + " | " +
               tab.db.exec("SELECT tgenabled::text FROM pg_trigger WHERE tgname = 'touched'") + " | " +
               tab.db.exec("SELECT obj_description(" + kRel + ", 'pg_class')");
    };
    const std::string made = "Order Lines_pkey:p:, price set:c:set in psql, qty to parent:f:, to parent:f: | fillfactor=50 | fillfactor=60 | D | D | "
                             "set in psql";
    ASSERT_EQ(server(), made);
    SessionStatements log(connection_of(view));

    GtkWidget* cell = comment_cell(show_tab(view, 0), "note");
    ASSERT_TRUE(cell);
    type_into(cell, "typed here");
    for (int i = 0; i < tabs; i++) show_tab(view, i);
    const std::string comment = "COMMENT ON COLUMN " + kTable + ".\"note\" IS 'typed here'";
    EXPECT_EQ(statements_of(preview_text(view)), std::vector<std::string>{comment});
    ASSERT_TRUE(tab.app->activate("table.save"));
    EXPECT_EQ(tab.app->notes(), std::vector<std::string>{});
    EXPECT_EQ(log.changes(), std::vector<std::string>{comment});
    EXPECT_EQ(server(), made);
    EXPECT_EQ(column_comment(tab.db, "note"), "typed here");
}
