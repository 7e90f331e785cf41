// The schema documents dialog over a scratch database of the test server: the objects it lists,
// the keys that check them, the names its save dialog proposes, and the documents it writes.
#include <gtest/gtest.h>
#include <adwaita.h>
#include <algorithm>
#include <string>
#include <vector>

#include "Common/ref.hpp"
#include "Interface/Assistants/page_lists.hpp"
#include "Interface/Dialogs/documents_dialog.hpp"
#include "tests/Interface/Objects/Query/query_view_support.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/pg_support.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;
namespace pl = corvane::ui::assistant;

namespace {

using Dialog = CorvaneInterfaceDialogsDocumentsDialog;

// Polls the main loop until a message dialog is visible and mapped, and returns a borrowed pointer
// to the first one listed. After a timeout the result is whatever the last poll saw: nullptr if
// there was no dialog, but possibly a dialog that is not mapped yet.
GtkWidget* wait_alert() {
    GtkWidget* found = nullptr;
    spin_until([&] {
        auto list = visible_windows(ADW_TYPE_MESSAGE_DIALOG);
        found = list.empty() ? nullptr : GTK_WIDGET(list.front());
        return found && gtk_widget_get_mapped(found);
    }, 15000);
    return found;
}

// Closing may finish only as the main loop runs, so this waits until no message dialog is visible.
// With none open the loop does nothing and the wait ends on its first check.
void close_alerts() {
    for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG)) gtk_window_close(w);
    spin_until([] { return visible_windows(ADW_TYPE_MESSAGE_DIALOG).empty(); });
}

// Members are destroyed in reverse order, so the fixture's reference to the connection is released
// before the scratch database object goes away.
struct DocumentsFixture {
    ScratchDb db{"doc"};
    Ref<Conn> conn;
    TempDir dir;
    // A plain pointer: GTK holds the reference to a toplevel window until gtk_window_destroy,
    // which the destructor calls.
    Dialog* dialog = corvane_interface_dialogs_documents_dialog_new();

    // Sets up one table and one view in each of two schemas, the four rows the tests count on. The
    // primary key of orders is left unnamed, so the server calls it orders_pkey, a name the last
    // test looks for.
    DocumentsFixture() {
        db.exec("CREATE TABLE orders (id int PRIMARY KEY, total numeric)");
        db.exec("CREATE VIEW big_orders AS SELECT * FROM orders WHERE total > 100");
        db.exec("CREATE SCHEMA crm");
        // The quoted name holds a "<" so that the written documents have to escape an object name,
        // not just text typed into the form.
        db.exec("CREATE TABLE crm.\"a<b\" (name text)");
        db.exec("CREATE VIEW crm.names AS SELECT name FROM crm.\"a<b\"");
        conn = open_connection(db.name());
        gtk_window_present(GTK_WINDOW(dialog));
    }
    // As a destructor this also runs when a failed ASSERT leaves a test early, so an alert or
    // dialog is not left visible for the next test, where wait_alert could pick it up.
    ~DocumentsFixture() {
        close_alerts();
        gtk_window_destroy(GTK_WINDOW(dialog));
        spin_for(10);
    }
    // The list is not taken as ready when initialize returns, hence the wait for the loaded flag.
    // Objects a test wants listed must be created before this call. A failed ASSERT here returns
    // from load() alone; the test body carries on.
    void load() {
        corvane_interface_dialogs_documents_dialog_initialize(dialog, conn.get());
        ASSERT_TRUE(spin_until([&] { return corvane_interface_dialogs_documents_dialog_get_loaded(dialog); }, 15000));
    }
    CorvaneProvidersContractsTableModel* objects() { return corvane_interface_dialogs_documents_dialog_get_objects(dialog); }
    // "checked|type|schema|name" per row, sorted.
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (guint i = 0; i < g_list_model_get_n_items(G_LIST_MODEL(objects())); i++) {
            // row_at hands over a reference, which adopt releases at the end of each pass. Cell 0
            // is the check mark; cells 1 to 3 are the type, schema and name.
            auto row = adopt(pl::row_at(objects(), i));
            out.push_back(std::string(pl::bool_at(row.get(), 0) ? "x" : "-") + "|" + pl::text_at(row.get(), 1) + "|" +
                          pl::text_at(row.get(), 2) + "|" + pl::text_at(row.get(), 3));
        }
        // Sorting makes the result independent of the model's order. It goes by bytes, so expected
        // lists must too: "-|Table|crm|a<b" comes before "-|Table|public|orders", and unchecked
        // rows come before checked ones, since "-" is below "x".
        std::sort(out.begin(), out.end());
        return out;
    }
    AdwEntryRow* entry(const char* title) {
        // Matches the exact title. The type test has to come first, because the title can be read
        // only from a preferences row and the search visits other widgets as well.
        return ADW_ENTRY_ROW(find_widget(GTK_WIDGET(dialog), [&](GtkWidget* w) {
            return ADW_IS_ENTRY_ROW(w) && std::string(adw_preferences_row_get_title(ADW_PREFERENCES_ROW(w))) == title;
        }));
    }
    std::string text(const char* title) { return gtk_editable_get_text(GTK_EDITABLE(entry(title))); }
    // A key typed on the grid.
    void key(guint keyval) {
        // No real key event is sent: the signal is emitted on each key controller of the grid,
        // with keycode 0 and no modifiers. If the grid had no such controller, nothing would fail
        // here, so callers must check the effect on the rows.
        GtkWidget* grid = find_widget(GTK_WIDGET(dialog), [](GtkWidget* w) { return GTK_IS_COLUMN_VIEW(w); });
        GListModel* controllers = gtk_widget_observe_controllers(grid);
        for (guint i = 0; i < g_list_model_get_n_items(controllers); i++) {
            auto c = adopt(static_cast<GObject*>(g_list_model_get_item(controllers, i)));
            if (GTK_IS_EVENT_CONTROLLER_KEY(c.get())) {
                gboolean handled = FALSE;
                g_signal_emit_by_name(c.get(), "key-pressed", keyval, 0u, GdkModifierType(0), &handled);
                // The handlers must report the key as not handled, even when it changes the check
                // marks, so that it can travel on to other handlers.
                EXPECT_FALSE(handled);
            }
        }
        // gtk_widget_observe_controllers returns a new reference to the list, so it is released
        // here.
        g_object_unref(controllers);
    }
    // Generate into `path`; the question that follows is answered No.
    void generate(const std::string& path) {
        // Filling in the path directly avoids going through a file chooser.
        gtk_editable_set_text(GTK_EDITABLE(entry("File path")), path.c_str());
        corvane_interface_dialogs_documents_dialog_generate(dialog);
        GtkWidget* alert = wait_alert();
        // A failure here ends generate() but not the calling test, which then goes on to read a
        // file that may not exist.
        ASSERT_NE(alert, nullptr);
        EXPECT_STREQ(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(alert)), "do you want to open it?");
        EXPECT_STREQ(adw_message_dialog_get_body(ADW_MESSAGE_DIALOG(alert)), "Generate document successfully");
        g_signal_emit_by_name(find_button(alert, "No"), "clicked");
        // Waits for the answered alert to vanish. Tests generate twice on one dialog, and
        // wait_alert would otherwise find the old alert and take it for the second result.
        spin_until([] { return visible_windows(ADW_TYPE_MESSAGE_DIALOG).empty(); });
    }
};

}  // namespace

TEST(DocumentsDialog, ListsTablesAndViewsOfEverySchemaWithTheFormDefaults) {
    DocumentsFixture f;
    f.load();
    // Comparing the whole vector also proves that nothing else is listed, such as the server's own
    // catalog views.
    EXPECT_EQ(f.rows(), (std::vector<std::string>{"-|Table|crm|a<b", "-|Table|public|orders", "-|View|crm|names",
                                                  "-|View|public|big_orders"}));
    EXPECT_EQ(f.text("Title"), f.db.name());
    EXPECT_EQ(f.text("Version"), "1.0");
    EXPECT_EQ(f.text("Description"), f.db.name() + " schema document");
    EXPECT_EQ(f.text("Organization"), "");
    // "a" checks every row, "N" none; other keys change nothing.
    auto checked = [&] {
        // Each row string starts with its mark, so the first character tells whether the row is
        // checked.
        auto rows = f.rows();
        return std::count_if(rows.begin(), rows.end(), [](const std::string& r) { return r[0] == 'x'; });
    };
    f.key(GDK_KEY_a);
    EXPECT_EQ(checked(), 4);
    // Pressed while four rows are checked, so a stray key that cleared the marks would show up as
    // a lower count.
    f.key(GDK_KEY_q);
    EXPECT_EQ(checked(), 4);
    f.key(GDK_KEY_N);
    EXPECT_EQ(checked(), 0);
}

TEST(DocumentsDialog, SaveNamesFollowTheFileType) {
    DocumentsFixture f;
    f.load();
    // The form starts with the HTML format, as no format has been set yet. CString takes over the
    // returned string and frees it.
    CString html(corvane_interface_dialogs_documents_dialog_proposed_name(f.dialog));
    EXPECT_EQ(std::string(html.get()), f.db.name() + ".html");
    CString kept(corvane_interface_dialogs_documents_dialog_with_suffix(f.dialog, "/tmp/report.html"));
    EXPECT_STREQ(kept.get(), "/tmp/report.html");
    CString added(corvane_interface_dialogs_documents_dialog_with_suffix(f.dialog, "/tmp/report"));
    EXPECT_STREQ(added.get(), "/tmp/report.html");
    // Format 1 is Markdown; format 0 is HTML.
    corvane_interface_dialogs_documents_dialog_set_format(f.dialog, 1);
    CString md(corvane_interface_dialogs_documents_dialog_proposed_name(f.dialog));
    EXPECT_EQ(std::string(md.get()), f.db.name() + ".md");
    // Just the current format's suffix counts as present. With Markdown chosen, ".html" is neither
    // accepted nor replaced, so "/tmp/report.html" becomes "/tmp/report.html.md".
    CString md_added(corvane_interface_dialogs_documents_dialog_with_suffix(f.dialog, "/tmp/report.html"));
    EXPECT_STREQ(md_added.get(), "/tmp/report.html.md");
}

TEST(DocumentsDialog, WritesHtmlAndMarkdownOfTheCheckedObjects) {
    DocumentsFixture f;
    f.load();
    // The capital letter checks the rows too; the other tests press the small one.
    f.key(GDK_KEY_A);
    gtk_editable_set_text(GTK_EDITABLE(f.entry("Organization")), "Tools & <Sons>");
    std::string html = f.dir.file("doc.html");
    f.generate(html);
    std::string text = read_file(html);
    for (const char* part : {"orders", "big_orders", "names", "crm", "public", "a&lt;b", "Tools &amp; &lt;Sons&gt;"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    // The raw name must appear nowhere in the page. That would include the definition of
    // crm.names, if it is printed, because that view reads from the table with this name.
    EXPECT_EQ(text.find("a<b"), std::string::npos);
    EXPECT_EQ(text.find("<Sons>"), std::string::npos);

    // The same dialog is used again without pressing the key or filling in the form, so the check
    // marks and the organization must survive a change of format.
    corvane_interface_dialogs_documents_dialog_set_format(f.dialog, 1);
    std::string md = f.dir.file("doc.md");
    f.generate(md);
    std::string markdown = read_file(md);
    // Headings and cells are escaped; a view's definition stands in a code block as it is.
    for (const char* part : {"Table public.orders", "View public.big\\_orders", "View crm.names", "Table crm.a&lt;b", "Tools &amp; &lt;Sons&gt;"})
        EXPECT_NE(markdown.find(part), std::string::npos) << part << "\n" << markdown;
}

// A table's description holds each column's type as the server writes it (with its modifier, and a
// length only where the column has one), an identity column's definition, and its constraints and
// indexes.
TEST(DocumentsDialog, ATableIsDescribedWithItsTypesConstraintsAndIndexes) {
    // These objects are created before load() so that the list includes them.
    DocumentsFixture f;
    f.db.exec("CREATE TABLE ticket (id int GENERATED ALWAYS AS IDENTITY, seq bigint GENERATED BY DEFAULT AS IDENTITY, note text)");
    // Must come before invoice, whose foreign key refers to it. The server reports varchar(12) as
    // "character varying(12)", the spelling expected below.
    f.db.exec("CREATE TABLE customer (id int PRIMARY KEY, code varchar(12))");
    // The constraints are named here so that the expected rows don't depend on names the server
    // makes up. Comparing a numeric column with an integer makes the server add a cast: "amount >
    // 0" comes back as "amount > 0::numeric", with ">" then escaped as "&gt;".
    f.db.exec("CREATE TABLE invoice (id int CONSTRAINT invoice_pk PRIMARY KEY, customer_id int NOT NULL "
              "CONSTRAINT invoice_customer REFERENCES customer (id) ON DELETE CASCADE, amount numeric(12,4) CONSTRAINT positive CHECK (amount > 0), "
              "price numeric(10,2), note text, tags character varying(20)[], CONSTRAINT one_note UNIQUE (note, price))");
    f.db.exec("CREATE INDEX invoice_big ON invoice (amount DESC) WHERE price > 100");
    // An index on an expression has no plain column to show. The server writes it back with a
    // cast, as "lower((code)::text)", because code is a varchar.
    f.db.exec("CREATE UNIQUE INDEX customer_code ON customer (lower(code))");
    f.load();
    f.key(GDK_KEY_a);
    struct Case {
        guint format;
        const char* file;
        // Fragments run across neighbouring cells, which pins the cell order, the empty cells and
        // the exact type: "<td>note</td><td>text</td>" would not match a type written as
        // "text(0)".
        std::vector<std::string> parts;
    } cases[] = {
        {0, "doc.html",
         {"<td>amount</td><td>numeric(12,4)</td>", "<td>price</td><td>numeric(10,2)</td>", "<td>note</td><td>text</td>",
          "<td>tags</td><td>character varying(20)[]</td>", "<td>code</td><td>character varying(12)</td>", "<td>total</td><td>numeric</td>",
          "<h4>Constraints</h4>", "<tr><td>invoice_pk</td><td>PRIMARY KEY</td><td>id</td><td></td><td></td></tr>",
          "<tr><td>invoice_customer</td><td>FOREIGN KEY</td><td>customer_id</td><td>REFERENCES public.customer (id) ON DELETE CASCADE</td>",
          "<tr><td>positive</td><td>CHECK</td><td></td><td>CHECK (amount &gt; 0::numeric)</td>",
          "<tr><td>one_note</td><td>UNIQUE</td><td>note, price</td>", "<h4>Indexes</h4>",
          "<tr><td>invoice_big</td><td></td><td>btree</td><td>amount DESC</td><td>price &gt; 100::numeric</td><td></td></tr>",
          "<tr><td>customer_code</td><td>YES</td><td>btree</td><td>lower((code)::text)</td><td></td><td></td></tr>",
          "<tr><td>orders_pkey</td><td>PRIMARY KEY</td><td>id</td>",
          "<td>id</td><td>integer</td><td>YES</td><td>GENERATED ALWAYS AS IDENTITY</td>",
          "<td>seq</td><td>bigint</td><td>YES</td><td>GENERATED BY DEFAULT AS IDENTITY</td>"}},
        {1, "doc.md",
         {"| amount | numeric(12,4) |", "| price | numeric(10,2) |", "| note | text |", "| tags | character varying(20)\\[\\] |",
          "| code | character varying(12) |", "| total | numeric |", "#### Constraints", "| invoice\\_pk | PRIMARY KEY | id |  |  |",
          "| invoice\\_customer | FOREIGN KEY | customer\\_id | REFERENCES public.customer (id) ON DELETE CASCADE |",
          "| positive | CHECK |  | CHECK (amount &gt; 0::numeric) |", "| one\\_note | UNIQUE | note, price |", "#### Indexes",
          "| invoice\\_big |  | btree | amount DESC | price &gt; 100::numeric |  |", "| customer\\_code | YES | btree | lower((code)::text) |  |  |",
          "| orders\\_pkey | PRIMARY KEY | id |  |  |", "| id | integer | YES | GENERATED ALWAYS AS IDENTITY |",
          "| seq | bigint | YES | GENERATED BY DEFAULT AS IDENTITY |"}},
    };
    for (const auto& c : cases) {
        // Adds the file name to failures in this pass, including those raised inside generate().
        SCOPED_TRACE(c.file);
        corvane_interface_dialogs_documents_dialog_set_format(f.dialog, c.format);
        const std::string path = f.dir.file(c.file);
        f.generate(path);
        const std::string text = read_file(path);
        for (const auto& part : c.parts) EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    }
}

TEST(DocumentsDialog, GenerateWithoutAConnectionSaysSo) {
    // Built without the fixture, since no database is involved, so the clean-up at the end is done
    // by hand in the same order as the fixture's destructor.
    auto* dialog = corvane_interface_dialogs_documents_dialog_new();
    gtk_window_present(GTK_WINDOW(dialog));
    // With a null connection there is nothing to load, so the test goes straight to generate and
    // expects an alert instead of a document.
    corvane_interface_dialogs_documents_dialog_initialize(dialog, nullptr);
    corvane_interface_dialogs_documents_dialog_generate(dialog);
    GtkWidget* alert = wait_alert();
    ASSERT_NE(alert, nullptr);
    EXPECT_STREQ(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(alert)), "There is no connection to read the objects from.");
    close_alerts();
    gtk_window_destroy(GTK_WINDOW(dialog));
    spin_for(10);
}
