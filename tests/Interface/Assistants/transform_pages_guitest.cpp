// The transfer assistant's pieces that need no server: the field-map and row-filter editors, the
// summary rows read back from the options map, and the output page of a run that cannot start.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <functional>
#include <map>
#include <vector>
#include <string>

#include "Brennic/Meta/meta_column.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Brennic/Transform/transfer_keys.hpp"
#include "Common/ref.hpp"
#include "Interface/Assistants/Transform/data_preview.hpp"
#include "Interface/Assistants/Transform/field_mapping.hpp"
#include "Interface/Assistants/Transform/output_page.hpp"
#include "Interface/Assistants/Transform/result_page.hpp"
#include "Interface/Assistants/Transform/schema_page.hpp"
#include "Interface/Assistants/Transform/script_page.hpp"
#include "Interface/Assistants/Transform/summary_page.hpp"
#include "Interface/Assistants/Transform/tables_page.hpp"
#include "Interface/Assistants/Transform/transform_assistant.hpp"
#include "Interface/Assistants/page_lists.hpp"
#include "tests/Interface/chooser_support.hpp"
#include "tests/Interface/warning_watch.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/hostile_files.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;
using corvane::brennic::transfer::object_key;
namespace pl = corvane::ui::assistant;

namespace {

// Builds a table named db.s.t in memory whose text columns come in the given order, each flag
// saying whether that column is a primary key. `{{"id", true}, {"name", false}}` gives two columns
// with id as the key. No connection is involved, so the field-map tests can pair columns without a
// server.
Ref<CorvaneBrennicMetaModelMetaTable> table_of(std::initializer_list<std::pair<const char*, bool>> columns) {
    auto table = adopt(corvane_brennic_meta_model_meta_table_new_with_names("db", "s", "t"));
    // The list is borrowed from the table and is not released here. Adding to it is what fills the
    // table, so a copy of it would leave the table without columns.
    GeeArrayList* list = corvane_brennic_meta_model_meta_table_get_columns(table.get());
    for (const auto& [name, key] : columns) {
        // The local reference to the column goes at the end of each pass, so from then on the
        // column lives through the list it was added to.
        auto column = adopt(corvane_brennic_meta_model_meta_column_new_with_type(name, CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, "text"));
        corvane_brennic_meta_model_meta_column_set_is_primary_key(column.get(), key);
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(list), column.get());
    }
    return table;
}

// Takes over a newly allocated C string, copies it and frees it. A null comes back as an empty
// string, so a comparison with "" cannot tell the two apart. Pass it what the save functions
// return, never a borrowed text such as the one an entry or a summary getter hands out, because
// that would be freed under its owner.
std::string text_of(gchar* text) {
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

// What the output page's progress bar shows: its fraction and its text.
std::string bar_of(GtkWidget* page) {
    GtkWidget* bar = find_widget(page, [](GtkWidget* w) { return GTK_IS_PROGRESS_BAR(w); });
    if (!bar) return "<no bar>";
    // A bar whose text is switched off counts as having none, even if a text is set on it. The
    // pointer belongs to the bar, hence no free.
    const char* text = gtk_progress_bar_get_show_text(GTK_PROGRESS_BAR(bar)) ? gtk_progress_bar_get_text(GTK_PROGRESS_BAR(bar)) : nullptr;
    // `std::to_string` writes six decimals, so a half-filled bar reads "0.500000 " and then its
    // text. The caller therefore looks for the text with its leading space instead of comparing
    // the whole string.
    return std::to_string(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(bar))) + " " + (text ? text : "<no text>");
}

// A subtype of a page type that only counts the times its page is initialised and then lets the
// page initialise itself as always.
int subtype_initialized = 0;

// Stands in the `initialize` slot of a subtype's class. It finds the real implementation through
// the parent of the object's own class, which is right only while the object is a direct instance
// of that subtype. With one more level of derivation the parent would be the counting class again,
// and the call would recurse without end.
void counting_initialize(CorvaneInterfaceAssistantsBasePage* page) {
    subtype_initialized++;
    auto* parent = CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(page)));
    parent->initialize(page);
}

// Registers a type derived from `parent` under the name "Test" plus the parent's name, adding no
// fields of its own. With `counts` set, its class calls `counting_initialize`. The parent must
// then be a page type, because the class is cast to the base page's class.
GType subtype_of(GType parent, bool counts) {
    const std::string name = std::string("Test") + g_type_name(parent);
    // A static type stays registered for the life of the process and its name can be taken once,
    // so a second request must find the first type. That type keeps the `counts` choice it was
    // registered with; a different value passed later has no effect.
    if (GType known = g_type_from_name(name.c_str())) return known;
    GTypeQuery query;
    // The subtype has to be at least as large as its parent in both class and instance. Asking the
    // type system for the sizes saves naming the structs of each page type here.
    g_type_query(parent, &query);
    GClassInitFunc init = nullptr;
    if (counts)
        init = [](gpointer klass, gpointer) { CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->initialize = counting_initialize; };
    // The interned copy of the name outlives the local string. The class initialiser captures
    // nothing, which is what lets the lambda become a plain `GClassInitFunc`; it changes the slot
    // in the subtype's class only, so pages of the parent type are not counted.
    return g_type_register_static_simple(parent, g_intern_string(name.c_str()), query.class_size, init, query.instance_size, nullptr, GTypeFlags(0));
}

}  // namespace

TEST(TransformEditors, LoadSaveAppendAndAutomaticPairs) {
    // The editors get no parent widget in this test, so their floating references are sunk here
    // and released at the end by hand.
    auto* mapping = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_FIELD_MAPPING(g_object_ref_sink(corvane_interface_assistants_transform_field_mapping_new()));
    auto* records = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_RECORDSET(g_object_ref_sink(corvane_interface_assistants_transform_recordset_new()));
    // Both editors count into this one number, so the 2 expected further down is one append on
    // each of them.
    int changes = 0;
    // The leading plus turns the lambda into a function pointer, which the `G_CALLBACK` cast
    // needs.
    auto count = +[](GObject*, int* n) { ++*n; };
    g_signal_connect(mapping, "changed", G_CALLBACK(count), &changes);
    g_signal_connect(records, "changed", G_CALLBACK(count), &changes);

    // Loading says nothing and saves back the same text; empty pieces are rows too.
    for (const char* text : {"a=b;c=d", "", "x=y;;z=w"}) {
        // "x=y;;z=w" is three rows with an empty one in the middle. An editor that dropped empty
        // rows would save "x=y;z=w" and fail the comparison.
        corvane_interface_assistants_transform_field_mapping_load(mapping, text);
        EXPECT_EQ(text_of(corvane_interface_assistants_transform_field_mapping_save(mapping)), text);
        corvane_interface_assistants_transform_recordset_load(records, text);
        EXPECT_EQ(text_of(corvane_interface_assistants_transform_recordset_save(records)), text);
    }
    EXPECT_EQ(changes, 0);
    corvane_interface_assistants_transform_field_mapping_load(mapping, "a=b");
    // A new field-map row starts with the placeholder pair "name=value", while a new row-filter
    // row starts empty. That is why the filter's saved text below ends in a bare separator: "id >
    // 1" and an empty row join to "id > 1;".
    corvane_interface_assistants_transform_field_mapping_append(mapping);
    EXPECT_EQ(text_of(corvane_interface_assistants_transform_field_mapping_save(mapping)), "a=b;name=value");
    corvane_interface_assistants_transform_recordset_load(records, "id > 1");
    corvane_interface_assistants_transform_recordset_append(records);
    EXPECT_EQ(text_of(corvane_interface_assistants_transform_recordset_save(records)), "id > 1;");
    EXPECT_EQ(changes, 2);

    // Automatic pairs: only the names both tables have; the key-only choices still pair any column.
    auto source = table_of({{"id", true}, {"name", false}});
    auto target = table_of({{"id", false}, {"title", false}, {"name", false}});
    // Empties the editor first, so that the pairs checked next can only come from `initialize` and
    // not from the rows appended above.
    corvane_interface_assistants_transform_field_mapping_load(mapping, "");
    corvane_interface_assistants_transform_field_mapping_initialize(mapping, source.get(), target.get(), FALSE);
    EXPECT_EQ(text_of(corvane_interface_assistants_transform_field_mapping_save(mapping)), "id=id;name=name");
    corvane_interface_assistants_transform_field_mapping_load(mapping, "");
    // With the last argument TRUE the source choices shrink to the key columns, leaving id alone,
    // so name is no longer paired although both tables have it. The target's id is not a key and
    // is still paired.
    corvane_interface_assistants_transform_field_mapping_initialize(mapping, source.get(), target.get(), TRUE);
    EXPECT_EQ(g_list_model_get_n_items(G_LIST_MODEL(corvane_interface_assistants_transform_field_mapping_get_source_fields(mapping))), 1u);
    EXPECT_EQ(text_of(corvane_interface_assistants_transform_field_mapping_save(mapping)), "id=id");
    g_object_unref(mapping);
    g_object_unref(records);
}

TEST(TransformPages, SummaryRowsComeFromTheObjectKeys) {
    auto* assistant = corvane_interface_assistants_transform_transform_assistant_new(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_TRANSFER);
    // The test holds a reference of its own, so the assistant stays valid through
    // `gtk_window_destroy` and ends with the unref after it. The other tests that make an
    // assistant follow the same order.
    g_object_ref_sink(assistant);
    auto* base = CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(assistant);
    GeeHashMap* options = corvane_interface_assistants_assistant_get_options(base);
    auto* page = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SUMMARY_PAGE(corvane_interface_assistants_assistant_get_page(base, 2));
    // Refreshes the page and reads its model into a map from "type source" to "target | mode", for
    // example "table a.plain" to "plain | Automatic". Two rows with the same type and source would
    // fall into one entry, so the sizes checked below count distinct objects.
    auto rows = [&] {
        // The page is not being shown in this test, so it is told to rebuild its rows after the
        // options were changed directly.
        corvane_interface_assistants_transform_summary_page_refresh(page);
        std::map<std::string, std::string> out;
        auto* model = corvane_interface_assistants_transform_summary_page_get_model(page);
        for (guint i = 0; i < g_list_model_get_n_items(G_LIST_MODEL(model)); i++) {
            // The row comes with a reference the caller owns; `adopt` drops it at the end of each
            // pass.
            auto row = adopt(pl::row_at(model, i));
            out[pl::text_at(row.get(), 0) + " " + pl::text_at(row.get(), 1)] = pl::text_at(row.get(), 2) + " | " + pl::text_at(row.get(), 3);
        }
        return out;
    };
    EXPECT_TRUE(rows().empty());
    // This option is not an object key and must not turn into a row. The count of 4 below covers
    // it along with the deselected table.
    pl::set_option(options, "OPTION|SOURCE|CHANNEL", "Demo");
    pl::set_option(options, object_key("table", "a", "plain", "MODE").c_str(), "false");
    pl::set_option(options, object_key("table", "a", "bare", "MODE").c_str(), "true");
    // Each setting except MODE has its own name as value, so the row shows which setting feeds
    // which column: NAME becomes the target, and FIELDS comes before RECORDS in the mode text.
    // BATCH appears in neither. The table "bare" has only MODE and shows what stands in for the
    // settings left out.
    for (const char* setting : {"MODE", "NAME", "BATCH", "RECORDS", "FIELDS"})
        pl::set_option(options, object_key("table", "a", "full", setting).c_str(), std::string(setting) == "MODE" ? "true" : setting);
    // Only the text "true" is known to mean the advanced mode here; "1" has to read as automatic.
    pl::set_option(options, object_key("table", "a", "digit", "MODE").c_str(), "1");
    pl::set_option(options, object_key("table", "a", "left", "NAME").c_str(), "kept");  // deselected: no MODE
    auto shown = rows();
    // The size is checked before the lookups because `operator[]` on a map inserts a missing key,
    // which would change the count.
    EXPECT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown["table a.plain"], "plain | Automatic");
    EXPECT_EQ(shown["table a.bare"], "bare | Advanced(All fields, All rows)");
    EXPECT_EQ(shown["table a.full"], "NAME | Advanced(FIELDS, RECORDS)");
    EXPECT_EQ(shown["table a.digit"], "digit | Automatic");
    // Objects of a second schema: each target names the schema it arrives in, its own.
    pl::set_option(options, object_key("view", "Other s", "v", "MODE").c_str(), "false");
    shown = rows();
    EXPECT_EQ(shown.size(), 5u);
    // While all objects came from one schema the target was shown bare, as "plain". With a second
    // schema among the options the same row gains its schema, and a target renamed through NAME
    // gains it too.
    EXPECT_EQ(shown["table a.plain"], "a.plain | Automatic");
    EXPECT_EQ(shown["table a.full"], "a.NAME | Advanced(FIELDS, RECORDS)");
    EXPECT_EQ(shown["view Other s.v"], "Other s.v | Automatic");
    gee_abstract_map_unset(GEE_ABSTRACT_MAP(options), object_key("view", "Other s", "v", "MODE").c_str(), nullptr);
    gtk_window_destroy(GTK_WINDOW(assistant));
    g_object_unref(assistant);
}

TEST(TransformPages, ARunWithoutConnectionsSaysSoAndEnds) {
    auto* assistant = corvane_interface_assistants_transform_transform_assistant_new(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_TRANSFER);
    g_object_ref_sink(assistant);
    auto* base = CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(assistant);
    gtk_window_present(GTK_WINDOW(assistant));
    auto* page = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_OUTPUT_PAGE(corvane_interface_assistants_assistant_get_page(base, 3));
    // Holds back the start of the run so that the fresh counters can be read first. No main loop
    // runs between `initialize` and the checks below, so nothing timed can slip in before them.
    corvane_interface_assistants_transform_output_page_set_delay(page, 200);
    corvane_interface_assistants_base_page_initialize(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(page));
    // Before the start, the fresh counters and no time.
    EXPECT_STREQ(corvane_interface_assistants_transform_output_page_get_summary(page),
                 "Total: 0            Processed: 0            Error: 0            Time: 00:00:00");
    // The page already reports itself completed before the run begins, so this is no sign that the
    // run has ended. `get_done` is what to wait for.
    EXPECT_TRUE(corvane_interface_assistants_base_page_get_is_completed(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(page)));
    // Runs the main loop until the run is over or the time limit passes. It is an assertion
    // because the messages and counters read next mean nothing for an unfinished run.
    ASSERT_TRUE(spin_until([&] { return corvane_interface_assistants_transform_output_page_get_done(page); }, 10000));
    // The messages come as a string the caller must free, which `CString` does. The summary is
    // borrowed from the page and is not freed.
    CString messages(corvane_interface_assistants_transform_output_page_get_messages(page));
    EXPECT_NE(std::string(messages.get()).find("Choose a source and a target connection first."), std::string::npos) << messages.get();
    // The blank after the digit matters: without it "Error: 1" would also match 10 or 12 errors.
    EXPECT_NE(std::string(corvane_interface_assistants_transform_output_page_get_summary(page)).find("Error: 1 "), std::string::npos);
    gtk_window_destroy(GTK_WINDOW(assistant));
    g_object_unref(assistant);
}

TEST(TransformEditors, TypingATargetFieldKeepsEveryKeystroke) {
    // The floating reference is left for the window to take in `gtk_window_set_child`. The mapping
    // then lives and dies with the window, which is why this test has no unref of it.
    auto* mapping = corvane_interface_assistants_transform_field_mapping_new();
    auto source = table_of({{"id", true}, {"name", false}});
    auto target = table_of({{"id", true}, {"title", false}});
    corvane_interface_assistants_transform_field_mapping_initialize(mapping, source.get(), target.get(), FALSE);
    // Comes after `initialize`, which would pair id alone since name has no counterpart in the
    // target. Loading sets the two rows the test needs, the second pointing at the wrong column on
    // purpose.
    corvane_interface_assistants_transform_field_mapping_load(mapping, "id=id;name=id");
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    gtk_window_set_default_size(window, 500, 300);
    gtk_window_set_child(window, GTK_WIDGET(mapping));
    gtk_window_present(window);
    // The target choosers shown (those taking a typed name; the sources' show a button).
    std::vector<Chooser*> choosers;
    // The cells appear only once the list has been laid out, so the widget tree is searched again
    // on each try. The vector is cleared first, or choosers found earlier would be counted twice
    // and might no longer be in use.
    ASSERT_TRUE(spin_until([&] {
        choosers.clear();
        // A `std::function` because the lambda has to call itself by name to go down the tree.
        std::function<void(GtkWidget*)> walk = [&](GtkWidget* w) {
            if (CORVANE_INTERFACE_WIDGETS_IS_NAME_CHOOSER(w) && gtk_widget_get_mapped(w) &&
                corvane_interface_widgets_name_chooser_get_has_entry(CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(w)))
                choosers.push_back(CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(w));
            for (GtkWidget* c = gtk_widget_get_first_child(w); c; c = gtk_widget_get_next_sibling(c)) walk(c);
        };
        walk(GTK_WIDGET(mapping));
        return choosers.size() == 2;
    }, 10000));
    // The target cell of the row "name=id" (each cell carries its row as "LISTITEM").
    Chooser* chooser = nullptr;
    for (auto* c : choosers) {
        auto* row = g_object_get_data(G_OBJECT(c), "LISTITEM");
        // The cell is picked by the text of its row and not by its place in the tree, since the
        // order of child widgets need not be the order of the rows.
        if (GTK_IS_STRING_OBJECT(row) && g_strcmp0(gtk_string_object_get_string(GTK_STRING_OBJECT(row)), "name=id") == 0) chooser = c;
    }
    ASSERT_TRUE(chooser);
    GtkWidget* entry = GTK_WIDGET(corvane_interface_widgets_name_chooser_get_entry(chooser));
    ASSERT_TRUE(GTK_IS_EDITABLE(entry));
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(entry)), "id");
    gtk_widget_grab_focus(entry);
    // An end of -1 means up to the end of the text, so the entry is left empty before the typing
    // starts.
    gtk_editable_delete_text(GTK_EDITABLE(entry), 0, -1);
    // Lets the main loop handle whatever the edit set off. If an edit made the list rebuild its
    // cell, it would happen here, and the entry held by the test would no longer be the one shown.
    spin_for(20);
    // One character at a time, at the cursor, as keystrokes arrive.
    for (const char* key : {"t", "i", "t", "l", "e", "2"}) {
        // On the way to "title2" the entry passes through "title", which is a real target column,
        // and through beginnings that match nothing. Neither may be completed, replaced or lost.
        // The text is put in at the cursor, so a cursor moved by a rebuilt cell would scramble the
        // letters.
        int position = gtk_editable_get_position(GTK_EDITABLE(entry));
        gtk_editable_insert_text(GTK_EDITABLE(entry), key, -1, &position);
        // `gtk_editable_insert_text` moves `position` past the new text but leaves the cursor to
        // the caller. Without this step the next letter could land in front of the last one.
        gtk_editable_set_position(GTK_EDITABLE(entry), position);
        spin_for(20);
    }
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(entry)), "title2");
    // The same entry, still on screen, shows that the cell survived the typing. Matching text
    // alone could also come from a new cell that had lost the focus.
    EXPECT_EQ(GTK_WIDGET(corvane_interface_widgets_name_chooser_get_entry(chooser)), entry);
    EXPECT_TRUE(gtk_widget_get_mapped(entry));
    EXPECT_EQ(text_of(corvane_interface_assistants_transform_field_mapping_save(mapping)), "id=id;name=title2");
    // Picking from the list still works.
    EXPECT_EQ(names_of(chooser), (std::vector<std::string>{"id", "title"}));
    // "tit" is enough to reach "title". The pick replaces the typed name, and the saved text then
    // carries "title" for that row.
    ASSERT_TRUE(pick(chooser, "tit"));
    spin_for(20);
    EXPECT_EQ(text_of(corvane_interface_assistants_transform_field_mapping_save(mapping)), "id=id;name=title");
    gtk_window_destroy(window);
    spin_for(20);
}

// A mapping of many columns goes into its list a slice at a time while it is shown. What it saves is
// every row at any moment; a row changed before its list shows it keeps the change, and a row
// appended meanwhile comes after all the others.
TEST(TransformEditors, AWideMappingSavesEveryRowWhileItsListFills) {
    // Makes a table of 600 columns, c1 to c600, none of them marked as a key here. Source and
    // target are two separate tables with equal names, so each column has exactly one partner.
    auto wide = [] {
        auto table = adopt(corvane_brennic_meta_model_meta_table_new_with_names("db", "s", "wide"));
        GeeArrayList* list = corvane_brennic_meta_model_meta_table_get_columns(table.get());
        for (int i = 1; i <= 600; i++) {
            const std::string name = "c" + std::to_string(i);
            auto column = adopt(corvane_brennic_meta_model_meta_column_new_with_type(name.c_str(), CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, "text"));
            gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(list), column.get());
        }
        return table;
    };
    auto source = wide(), target = wide();
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    gtk_window_set_default_size(window, 500, 400);
    auto* mapping = corvane_interface_assistants_transform_field_mapping_new();
    gtk_window_set_child(window, GTK_WIDGET(mapping));
    gtk_window_present(window);
    // The mapping must be on screen before it is initialised, because filling the list in slices
    // is what happens to a shown mapping.
    ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(mapping)); }, 10000));
    int changes = 0;
    // Connected before `initialize`, so that a signal raised by the automatic pairs would be
    // counted.
    g_signal_connect(mapping, "changed", G_CALLBACK(+[](GObject*, int* n) { ++*n; }), &changes);

    corvane_interface_assistants_transform_field_mapping_initialize(mapping, source.get(), target.get(), FALSE);
    std::vector<std::string> pairs;
    for (int i = 1; i <= 600; i++) pairs.push_back("c" + std::to_string(i) + "=c" + std::to_string(i));
    auto joined = [](const std::vector<std::string>& rows) {
        std::string out;
        for (size_t i = 0; i < rows.size(); i++) out += (i ? ";" : "") + rows[i];
        return out;
    };
    // No main loop has run since `initialize`, so rows that a later pass would add to the list
    // cannot be there yet. The saved text must still hold all 600 pairs.
    EXPECT_EQ(text_of(corvane_interface_assistants_transform_field_mapping_save(mapping)), joined(pairs));
    EXPECT_EQ(changes, 0) << "pairs made by name are no change of the user's";
    // Rows are numbered from 0, so 599 is the row of c600, the last one and so the last to reach
    // the list. This call and the append make the 2 changes expected below.
    corvane_interface_assistants_transform_field_mapping_set_row(mapping, 599, "c600=c1");
    corvane_interface_assistants_transform_field_mapping_append(mapping);
    pairs[599] = "c600=c1";
    pairs.push_back("name=value");
    EXPECT_EQ(text_of(corvane_interface_assistants_transform_field_mapping_save(mapping)), joined(pairs));
    EXPECT_EQ(changes, 2);

    // The list comes to hold the same rows, in the same order.
    GtkMultiSelection* rows = nullptr;
    // `g_object_get` hands out a new reference. `listed` owns it and must stay in scope for as
    // long as `rows` is used.
    g_object_get(mapping, "model", &rows, nullptr);
    auto listed = adopt(rows);
    // The full count is 601: the 600 pairs and the appended row.
    ASSERT_TRUE(spin_until([&] { return g_list_model_get_n_items(G_LIST_MODEL(rows)) == pairs.size(); }, 60000))
        << g_list_model_get_n_items(G_LIST_MODEL(rows)) << " rows listed";
    std::vector<std::string> shown;
    for (guint i = 0; i < g_list_model_get_n_items(G_LIST_MODEL(rows)); i++) {
        // Each item fetched from a list model is a new reference, released at the end of the pass.
        auto item = adopt(static_cast<GtkStringObject*>(g_list_model_get_item(G_LIST_MODEL(rows), i)));
        shown.push_back(gtk_string_object_get_string(item.get()));
    }
    EXPECT_EQ(shown, pairs);
    EXPECT_EQ(text_of(corvane_interface_assistants_transform_field_mapping_save(mapping)), joined(pairs));
    // The wait above ends as soon as the count is reached. These further turns of the main loop
    // give a surplus slice the chance to show itself as extra rows.
    spin_for(50);
    EXPECT_EQ(g_list_model_get_n_items(G_LIST_MODEL(rows)), pairs.size()) << "no row comes twice";
    gtk_window_destroy(window);
    spin_for(20);
}

// A wide mapping's window closed while its list fills, a target typed into one of its cells: nothing
// warns, and the next mapping made lists every pair and takes a target typed.
TEST(TransformEditors, AMappingClosedWhileItsListFillsLeavesTheNextOneWhole) {
    auto wide = [] {
        auto table = adopt(corvane_brennic_meta_model_meta_table_new_with_names("db", "s", "wide"));
        GeeArrayList* list = corvane_brennic_meta_model_meta_table_get_columns(table.get());
        for (int i = 1; i <= 600; i++) {
            const std::string name = "c" + std::to_string(i);
            auto column = adopt(corvane_brennic_meta_model_meta_column_new_with_type(name.c_str(), CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING, "text"));
            gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(list), column.get());
        }
        return table;
    };
    auto source = wide(), target = wide();
    // Made before the first window, so that it covers both mappings from opening to closing.
    WarningWatch watch;
    // Opens a mapping in its own window and starts the pairing, returning with the list possibly
    // still filling. The window owns the mapping, so the returned pointer must not be used once
    // that window is destroyed.
    auto open_mapping = [&](GtkWindow*& window) {
        window = GTK_WINDOW(gtk_window_new());
        gtk_window_set_default_size(window, 500, 400);
        auto* mapping = corvane_interface_assistants_transform_field_mapping_new();
        gtk_window_set_child(window, GTK_WIDGET(mapping));
        gtk_window_present(window);
        // An `ASSERT_` macro returns without a value and would not compile in a lambda that
        // returns the mapping, hence the `EXPECT_`.
        EXPECT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(mapping)); }, 10000));
        corvane_interface_assistants_transform_field_mapping_initialize(mapping, source.get(), target.get(), FALSE);
        return mapping;
    };
    // Fetches the model anew on each call and gives the reference back at once. Holding on to it
    // would keep the first mapping's list alive after its window closes and so change what the
    // test is about.
    auto listed = [](CorvaneInterfaceAssistantsTransformFieldMapping* mapping) {
        GtkMultiSelection* rows = nullptr;
        g_object_get(mapping, "model", &rows, nullptr);
        const guint n = g_list_model_get_n_items(G_LIST_MODEL(rows));
        g_object_unref(rows);
        return n;
    };
    // Types into the first target cell found, choosers with an entry being the target ones.
    // Returns false when the list has no such cell yet.
    auto typed_target = [](CorvaneInterfaceAssistantsTransformFieldMapping* mapping, const char* text) {
        GtkWidget* cell = find_widget(GTK_WIDGET(mapping), [](GtkWidget* w) {
            return CORVANE_INTERFACE_WIDGETS_IS_NAME_CHOOSER(w) && corvane_interface_widgets_name_chooser_get_has_entry(CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(w));
        });
        if (!cell) return false;
        GtkEditable* entry = corvane_interface_widgets_name_chooser_get_entry(CORVANE_INTERFACE_WIDGETS_NAME_CHOOSER(cell));
        gtk_widget_grab_focus(GTK_WIDGET(entry));
        gtk_editable_set_text(entry, text);
        return true;
    };

    GtkWindow* first_window = nullptr;
    auto* first = open_mapping(first_window);
    // A hundred of the 600 rows are enough for cells to exist, so the window can be closed before
    // the rest have to be there.
    ASSERT_TRUE(spin_until([&] { return listed(first) >= 100; }, 30000));
    ASSERT_TRUE(typed_target(first, "typed"));
    // Closed straight after the typing, with no main loop in between, so whatever the edit or the
    // filling left pending has to cope with a mapping that is gone.
    gtk_window_destroy(first_window);
    // Time for that pending work to run. A warning from it would be recorded by `watch` and fail
    // the last check.
    spin_for(500);

    GtkWindow* next_window = nullptr;
    auto* next = open_mapping(next_window);
    ASSERT_TRUE(spin_until([&] { return listed(next) == 600; }, 60000)) << listed(next) << " rows listed";
    spin_for(100);
    ASSERT_TRUE(typed_target(next, "kept"));
    const std::string saved = text_of(corvane_interface_assistants_transform_field_mapping_save(next));
    // The first row is c1, and the text up to the first separator is that row alone: "c1=kept". It
    // shows that the typed target went into this mapping's own first row.
    EXPECT_EQ(saved.substr(0, saved.find(';')), "c1=kept");
    EXPECT_NE(saved.find("c600=c600"), std::string::npos);
    gtk_window_destroy(next_window);
    spin_for(200);
    // Read last, after the second window has closed and the loop has run, so warnings from that
    // closing count as well.
    EXPECT_EQ(watch.seen(), std::vector<std::string>{});
}

TEST(TransformPages, TheSummaryFollowsChoicesChangedAfterItWasShown) {
    // Without animations the carousel reaches a page at once. The settings object is shared by the
    // whole process, so the change remains in force after this test.
    g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
    auto* assistant = corvane_interface_assistants_transform_transform_assistant_new(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_TRANSFER);
    g_object_ref_sink(assistant);
    auto* base = CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(assistant);
    gtk_window_set_default_size(GTK_WINDOW(assistant), 900, 600);
    gtk_window_present(GTK_WINDOW(assistant));
    GeeHashMap* options = corvane_interface_assistants_assistant_get_options(base);
    auto* page = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SUMMARY_PAGE(corvane_interface_assistants_assistant_get_page(base, 2));
    // Being mapped is not enough: the page also needs a width, which it gets from the layout,
    // before the carousel is asked to scroll to it.
    ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(assistant)) && gtk_widget_get_width(GTK_WIDGET(page)) > 0; }, 10000));
    GtkWidget* carousel = gtk_widget_get_ancestor(GTK_WIDGET(page), ADW_TYPE_CAROUSEL);
    ASSERT_TRUE(carousel);
    // Scrolls to a page and waits until the assistant itself reports that index, then lets the
    // work started by the change finish. A failed assertion in here leaves only this lambda, which
    // is why the callers wrap it in `ASSERT_NO_FATAL_FAILURE`.
    auto show = [&](guint index) {
        adw_carousel_scroll_to(ADW_CAROUSEL(carousel), GTK_WIDGET(corvane_interface_assistants_assistant_get_page(base, index)), FALSE);
        ASSERT_TRUE(spin_until([&] { return corvane_interface_assistants_assistant_get_index(base) == index; }, 10000));
        spin_for(20);
    };
    // Joins the source column of the rows as they stand. Unlike the summary test above, it does
    // not call refresh, since the test is whether showing the page brings the rows up to date. A
    // model that does not exist yet gives an empty string.
    auto sources = [&] {
        std::string out;
        auto* model = corvane_interface_assistants_transform_summary_page_get_model(page);
        for (guint i = 0; model && i < g_list_model_get_n_items(G_LIST_MODEL(model)); i++) {
            auto row = adopt(pl::row_at(model, i));
            out += pl::text_at(row.get(), 1) + ";";
        }
        return out;
    };
    pl::set_option(options, object_key("table", "a", "first", "MODE").c_str(), "false");
    ASSERT_NO_FATAL_FAILURE(show(2));
    EXPECT_EQ(sources(), "a.first;");
    // Back, another object instead of the first: shown again, the summary lists what the run will do.
    ASSERT_NO_FATAL_FAILURE(show(0));
    // Both changes happen while another page is in front. The number of objects stays at one, so
    // only the content of the row can show that the summary was rebuilt.
    gee_abstract_map_unset(GEE_ABSTRACT_MAP(options), object_key("table", "a", "first", "MODE").c_str(), nullptr);
    pl::set_option(options, object_key("table", "a", "second", "MODE").c_str(), "false");
    ASSERT_NO_FATAL_FAILURE(show(2));
    EXPECT_EQ(sources(), "a.second;");
    gtk_window_destroy(GTK_WINDOW(assistant));
    g_object_unref(assistant);
}

// A profile file of any of the three assistants is read through the guarded reader: a FIFO or a
// link to /dev/zero fails at once, deep nesting however hidden is refused before json-glib reads it,
// a document of the wrong shape is no profile, and nothing of the assistant or the file changes.
TEST(TransformAssistant, HostileProfilesAreRefusedInEveryMode) {
    TempDir dir;
    for (auto mode : {CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_TRANSFER,
                      CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_SYNCHRONIZE_DATA,
                      CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_SYNCHRONIZE_STRUCTURE}) {
        auto* assistant = corvane_interface_assistants_transform_transform_assistant_new(mode);
        g_object_ref_sink(assistant);
        GeeHashMap* options = corvane_interface_assistants_assistant_get_options(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(assistant));
        // Taken as a baseline instead of assuming zero, since a new assistant may already hold
        // options.
        const gint before = gee_abstract_map_get_size(GEE_ABSTRACT_MAP(options));
        int changed = 0;
        // The swapped form passes `&changed` as the first argument, so the handler needs no
        // parameter for the assistant.
        g_signal_connect_swapped(assistant, "changed", G_CALLBACK(+[](int* n) { ++*n; }), &changed);
        for (const auto& c : hostile_cases()) {
            SCOPED_TRACE(std::string(c.name) + " in mode " + std::to_string(int(mode)));
            // Every case uses the same path, so each file has to be removed at the end of its pass
            // before the next one is made.
            const std::string path = dir.file("hostile.dts");
            ASSERT_TRUE(make_hostile(path, c.kind));
            // Taken before the load and compared after it, to show that a refused file is left as
            // it was.
            const std::string file = fingerprint(path);
            Error error;
            EXPECT_FALSE(corvane_interface_assistants_transform_transform_assistant_load_profile(assistant, path.c_str(), error.out()));
            ASSERT_TRUE(error);
            // Only the deeply nested cases must name their reason, through the word "nests" in the
            // message. For the others any error will do.
            if (hostile_is_deep(c.kind)) {
                EXPECT_NE(std::string(error->message).find("nests"), std::string::npos) << error->message;
            }
            EXPECT_EQ(gee_abstract_map_get_size(GEE_ABSTRACT_MAP(options)), before);
            EXPECT_STREQ(corvane_interface_assistants_transform_transform_assistant_get_profile_path(assistant), "");
            EXPECT_EQ(fingerprint(path), file);
            remove_hostile(path);
        }
        // The count runs over all cases of one mode, so a single notification from any refused
        // file fails here.
        EXPECT_EQ(changed, 0);
        gtk_window_destroy(GTK_WINDOW(assistant));
        g_object_unref(assistant);
    }
}

// Each page type of the transform assistant has a subtype, made through its _construct: the
// subtype's page is a whole page (its title, its widgets, its assistant) and what the subtype
// overrides runs.
TEST(TransformPages, SubtypesMadeThroughConstructAreWorkingPages) {
    using Mode = CorvaneInterfaceAssistantsTransformTransformMode;
    using Page = CorvaneInterfaceAssistantsBasePage;
    // One row of the table below: the page type, the assistant mode it is made for, its
    // constructor, the title it must show, and a check run while the page is on screen. The type
    // is given as a function so that the loop asks for it when it needs it.
    struct Case {
        const char* name;
        GType (*type)();
        Mode mode;
        Page* (*construct)(GType, CorvaneInterfaceAssistantsTransformTransformAssistant*);
        const char* title;
        std::function<void(Page*, CorvaneInterfaceAssistantsTransformTransformAssistant*)> works;
    };
    constexpr Mode kTransfer = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_TRANSFER;
    constexpr Mode kData = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_SYNCHRONIZE_DATA;
    constexpr Mode kStructure = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TRANSFORM_MODE_SYNCHRONIZE_STRUCTURE;
    const Case cases[] = {
        {"output", corvane_interface_assistants_transform_output_page_get_type, kTransfer,
         [](GType t, auto* a) { return CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(corvane_interface_assistants_transform_output_page_construct(t, a)); },
         "Message output",
         [](Page* page, auto*) {
             auto* output = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_OUTPUT_PAGE(page);
             // A short delay, as this case reads only the finished run and has nothing to check
             // before the start.
             corvane_interface_assistants_transform_output_page_set_delay(output, 10);
             corvane_interface_assistants_base_page_initialize(page);
             EXPECT_EQ(subtype_initialized, 1);
             // An assertion that fails in here ends only this check. The loop still closes the
             // windows and releases the page afterwards.
             ASSERT_TRUE(spin_until([&] { return corvane_interface_assistants_transform_output_page_get_done(output); }, 10000));
             EXPECT_NE(std::string(corvane_interface_assistants_transform_output_page_get_summary(output)).find("Error: 1 "), std::string::npos);
             // The bar says how the run ended, and shows it as a failure.
             EXPECT_NE(bar_of(GTK_WIDGET(page)).find(" Finished with 1 error"), std::string::npos) << bar_of(GTK_WIDGET(page));
             EXPECT_TRUE(gtk_widget_has_css_class(find_widget(GTK_WIDGET(page), [](GtkWidget* w) { return GTK_IS_PROGRESS_BAR(w); }), "failed"));
         }},
        {"summary", corvane_interface_assistants_transform_summary_page_get_type, kTransfer,
         [](GType t, auto* a) { return CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(corvane_interface_assistants_transform_summary_page_construct(t, a)); },
         "Summary",
         [](Page* page, auto* assistant) {
             GeeHashMap* options = corvane_interface_assistants_assistant_get_options(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(assistant));
             // One object key must give one row, so the count below is 1.
             pl::set_option(options, object_key("table", "a", "t", "MODE").c_str(), "false");
             corvane_interface_assistants_base_page_initialize(page);
             EXPECT_EQ(subtype_initialized, 1);
             EXPECT_TRUE(corvane_interface_assistants_base_page_get_is_completed(page));
             auto* model = corvane_interface_assistants_transform_summary_page_get_model(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SUMMARY_PAGE(page));
             EXPECT_EQ(g_list_model_get_n_items(G_LIST_MODEL(model)), 1u);
         }},
        {"tables", corvane_interface_assistants_transform_tables_page_get_type, kData,
         [](GType t, auto* a) { return CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(corvane_interface_assistants_transform_tables_page_construct(t, a)); },
         "Table mapping",
         [](Page* page, auto*) {
             auto* tables = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TABLES_PAGE(page);
             EXPECT_TRUE(GTK_IS_COLUMN_VIEW(corvane_interface_assistants_transform_tables_page_get_view(tables)));
             EXPECT_TRUE(GTK_IS_SWITCH(corvane_interface_assistants_transform_tables_page_get_switch(tables)));
             EXPECT_TRUE(corvane_interface_assistants_transform_tables_page_get_model(tables));
         }},
        {"result", corvane_interface_assistants_transform_result_page_get_type, kData,
         [](GType t, auto* a) { return CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(corvane_interface_assistants_transform_result_page_construct(t, a)); },
         "Result preview",
         [](Page* page, auto*) {
             auto* result = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_RESULT_PAGE(page);
             EXPECT_TRUE(corvane_interface_assistants_transform_result_page_get_pane(result, "source"));
             EXPECT_TRUE(gtk_toggle_button_get_active(corvane_interface_assistants_transform_result_page_get_toggle(result, "insert")));
         }},
        {"schema", corvane_interface_assistants_transform_schema_page_get_type, kStructure,
         [](GType t, auto* a) { return CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(corvane_interface_assistants_transform_schema_page_construct(t, a)); },
         "Result preview",
         [](Page* page, auto*) {
             auto* schema = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SCHEMA_PAGE(page);
             EXPECT_TRUE(gtk_toggle_button_get_active(corvane_interface_assistants_transform_schema_page_get_toggle(schema, "insert")));
             EXPECT_TRUE(corvane_interface_assistants_transform_schema_page_get_pane(schema, 2));
         }},
        {"script", corvane_interface_assistants_transform_script_page_get_type, kStructure,
         [](GType t, auto* a) { return CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(corvane_interface_assistants_transform_script_page_construct(t, a)); },
         "Deployment script",
         [](Page* page, auto*) {
             auto* editor = corvane_interface_assistants_transform_script_page_get_editor(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SCRIPT_PAGE(page));
             ASSERT_TRUE(editor);
             EXPECT_FALSE(gtk_text_view_get_editable(GTK_TEXT_VIEW(editor->editor)));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter is shared by all cases, and the checks expect exactly 1 for their own page.
        subtype_initialized = 0;
        // Only the pages that initialise without connections count their shows here.
        const bool counts = c.type() == CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_OUTPUT_PAGE || c.type() == CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_SUMMARY_PAGE;
        const GType subtype = subtype_of(c.type(), counts);
        auto* assistant = corvane_interface_assistants_transform_transform_assistant_new(c.mode);
        g_object_ref_sink(assistant);
        // The page is made for the assistant but shown in a window of its own, apart from the
        // pages the assistant already has.
        Page* page = c.construct(subtype, assistant);
        // The window takes another reference below. This one keeps the page valid until the unref
        // that follows the closing of that window.
        g_object_ref_sink(page);
        EXPECT_EQ(G_OBJECT_TYPE(page), subtype);
        EXPECT_STREQ(corvane_interface_assistants_base_page_get_title(page), c.title);
        EXPECT_TRUE(gtk_widget_get_first_child(GTK_WIDGET(page)));
        GtkWindow* window = GTK_WINDOW(gtk_window_new());
        gtk_window_set_child(window, GTK_WIDGET(page));
        gtk_window_present(window);
        c.works(page, assistant);
        // The page goes before the assistant it was constructed with, so it is not left on screen
        // without it.
        gtk_window_destroy(window);
        g_object_unref(page);
        gtk_window_destroy(GTK_WINDOW(assistant));
        g_object_unref(assistant);
        // Lets anything still pending from the closed windows run within this case, not in the
        // middle of the next.
        spin_for(20);
    }
    // The preview pane: a subtype shows a model's columns as the type does.
    const GType preview_type = subtype_of(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_DATA_PREVIEW, false);
    // The preview is never put into a window, so the reference sunk next is held by the test and
    // released at its end.
    auto* preview = corvane_interface_assistants_transform_data_preview_construct(preview_type);
    g_object_ref_sink(preview);
    EXPECT_EQ(G_OBJECT_TYPE(preview), preview_type);
    auto model = adopt(pl::new_list({{"id", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT32}, {"name", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING}}));
    corvane_interface_assistants_transform_data_preview_preview(preview, "Source", "corvane-object-table", model.get());
    EXPECT_STREQ(corvane_interface_assistants_transform_data_preview_get_title(preview), "Source");
    GtkColumnView* grid = corvane_interface_data_grid_igridable_get_grid(CORVANE_INTERFACE_DATA_GRID_IGRIDABLE(preview));
    ASSERT_TRUE(grid);
    // One grid column for each of the model's two fields, id and name, and no extra one.
    EXPECT_EQ(g_list_model_get_n_items(gtk_column_view_get_columns(grid)), 2u);
    g_object_unref(preview);
}
