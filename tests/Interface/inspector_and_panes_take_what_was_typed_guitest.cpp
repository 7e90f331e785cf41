// What the model inspector and the attach-database dialog take from what is typed: a colour or a
// number the row cannot hold is refused with the reason beside it and the node keeps its value; once
// the field is left it shows what the node holds, and the model saved to disk holds what it shows.
// A name or path holding a comma is refused by the attach dialog, which keeps its entries as fields
// separated by commas; any other text reads back as typed.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <adwaita.h>

#include <string>
#include <vector>

#include "Interface/Dialogs/attach_database_dialog.hpp"
#include "Interface/Helpers/color_helper.hpp"
#include "Interface/Objects/Model/Inspectors/inspector_base.hpp"
#include "Interface/Objects/Model/Nodes/node.hpp"
#include "Interface/Objects/Model/Styles/line_dash.hpp"
#include "Interface/Objects/Model/canvas.hpp"
#include "Interface/Objects/Model/diagram.hpp"
#include "Interface/Objects/Model/inspector.hpp"
#include "tests/Interface/Objects/Model/model_test_support.hpp"
#include "tests/Interface/Starter/starter_support.hpp"
#include "tests/Interface/Widgets/widget_test_support.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/test_support.hpp"

using namespace corvane;
using namespace corvane::test;
namespace ins = corvane::model::inspector;

namespace {

using Node = CorvaneInterfaceModelNode;
using Base = CorvaneInterfaceModelInspectorBase;
using Diagram = CorvaneInterfaceModelDiagram;

CorvaneInterfaceModelStyle* style_of(Node* node) { return corvane_interface_model_node_get_style(node); }

std::string colour_text(void (*get)(CorvaneInterfaceModelStyle*, GdkRGBA*), Node* node) {
    GdkRGBA rgba;
    get(style_of(node), &rgba);
    return CString(corvane_interface_helpers_color_helper_color_text_from_rgba(&rgba, TRUE)).get();
}

std::string dash_text(Node* node) {
    return CString(corvane_interface_model_line_dash_to_string(corvane_interface_model_style_get_line_dash(style_of(node)))).get();
}

// The main loop turns until nothing is left ready to run (at least once, however busy the machine:
// a turn counted in milliseconds may not come at all on a loaded one).
void settle() {
    g_main_context_iteration(nullptr, FALSE);
    for (int i = 0; i < 1000 && g_main_context_pending(nullptr); i++) g_main_context_iteration(nullptr, FALSE);
}

// A diagram with one table, and the inspector panel beside it showing the table's page.
struct InspectedTable {
    GtkWindow* window = nullptr;
    Diagram* diagram = corvane_interface_model_diagram_new();
    CorvaneInterfaceModelInspector* inspector = corvane_interface_model_inspector_new();
    Node* table = nullptr;
    TempDir dir;

    InspectedTable() {
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
        gtk_widget_set_hexpand(GTK_WIDGET(diagram), TRUE);
        gtk_box_append(GTK_BOX(box), GTK_WIDGET(diagram));
        gtk_box_append(GTK_BOX(box), GTK_WIDGET(inspector));
        window = test::show_in_window(box, 1200, 800);
        auto* canvas = corvane_interface_model_diagram_get_canvas(diagram);
        corvane_interface_model_canvas_create_pending(canvas, CORVANE_INTERFACE_MODEL_NODE_KIND_TABLE);
        model::canvas_press(canvas, GDK_BUTTON_PRIMARY, 1, 60, 60);
        GeeArrayList* nodes = corvane_interface_model_diagram_get_nodes(diagram);
        table = model::node_at(nodes, model::node_count(nodes) - 1);
        corvane_interface_model_inspector_initialize(inspector, diagram);
        model::diagram_press(diagram, GDK_BUTTON_PRIMARY, 70, 70, GdkModifierType(0));
        // The page fills its fields from the node it shows before anything is typed into them.
        settle();
    }
    ~InspectedTable() { gtk_window_destroy(window); }

    Base* page() const {
        return CORVANE_INTERFACE_MODEL_INSPECTOR_BASE(gtk_stack_get_child_by_name(model::inspector_stack(inspector), "entity"));
    }
    GtkWidget* row(const char* name) const { return ins::row(page(), name); }
    GtkEditable* field(const char* name) const { return ins::editable_of(row(name)); }
    // Whether the field shows the "error" style (a spin row's spin button, an entry).
    bool refused_style(const char* name) const {
        GtkWidget* w = row(name);
        GtkWidget* spin = find_widget(w, [](GtkWidget* c) { return GTK_IS_SPIN_BUTTON(c); });
        return gtk_widget_has_css_class(spin ? spin : w, "error");
    }
    std::string shown(const char* name) const { return str_or(gtk_editable_get_text(field(name))); }
    // The word beside a field: the subtitle of its row.
    std::string word(const char* name) const {
        GtkWidget* w = row(name);
        GtkWidget* action = ADW_IS_ACTION_ROW(w) ? w : gtk_widget_get_ancestor(w, ADW_TYPE_ACTION_ROW);
        return action ? str_or(adw_action_row_get_subtitle(ADW_ACTION_ROW(action))) : "<no row>";
    }
    // The user types `text` into the field, one key at a time, having emptied it first, and the
    // main loop turns as it does between keys; the field has the keyboard focus meanwhile.
    void type(const char* name, const std::string& text) const {
        GtkEditable* e = field(name);
        gtk_widget_grab_focus(GTK_WIDGET(e));
        gtk_editable_delete_text(e, 0, -1);
        settle();
        for (const char* c = text.c_str(); *c; c = g_utf8_next_char(c)) {
            int position = int(g_utf8_strlen(str_or(gtk_editable_get_text(e)), -1));
            gtk_editable_insert_text(e, c, int(g_utf8_next_char(c) - c), &position);
            gtk_editable_set_position(e, position);
        }
        settle();
    }
    // The user leaves the field (Enter): a spin button reads its text, an entry shows the stored value.
    void leave(const char* name) const {
        GtkWidget* w = row(name);
        if (GtkSpinButton* spin = GTK_SPIN_BUTTON(find_widget(w, [](GtkWidget* c) { return GTK_IS_SPIN_BUTTON(c); })))
            gtk_spin_button_update(spin);
        else
            g_signal_emit_by_name(w, "activate");
        settle();
    }
    // The table as the model file on disk holds it: saved, then read into another diagram.
    Ref<Node> stored() const {
        const std::string path = dir.file("typed.cvn");
        Error error;
        EXPECT_TRUE(model::diagram_save(diagram, path.c_str(), error.out())) << (error ? error->message : "");
        auto other = adopt(CORVANE_INTERFACE_MODEL_DIAGRAM(g_object_ref_sink(corvane_interface_model_diagram_new())));
        bool done = false;
        model::diagram_load(other.get(), path.c_str(), [&](const GError* e) {
            EXPECT_EQ(e, nullptr) << (e ? e->message : "");
            done = true;
        });
        EXPECT_TRUE(spin_until([&] { return done; }, 30000));
        GeeArrayList* nodes = corvane_interface_model_diagram_get_nodes(other.get());
        EXPECT_EQ(model::node_count(nodes), 1);
        return retain(model::node_count(nodes) > 0 ? model::node_at(nodes, 0) : nullptr);
    }
};

}  // namespace

// Colour texts typed into the fill colour: one that is colour text is stored as typed (and shown in
// its stored form once the field is left); anything else is refused with the reason, the node keeps
// its colour, and the field shows it again. The model file holds what the field shows.
TEST(InspectorAndPanesTakeWhatWasTyped, AColourIsStoredAsTypedOrRefusedWithTheReason) {
    InspectedTable t;
    ASSERT_EQ(corvane_interface_model_inspector_base_get_node(t.page()), t.table);
    t.type("fill_color", "#10203040");
    t.leave("fill_color");
    ASSERT_EQ(colour_text(corvane_interface_model_style_get_fill_color, t.table), "#10203040");
    const struct {
        const char* typed;
        const char* stored;  // nullptr: refused, the colour stays
        const char* why;     // words the reason beside the field holds
    } cases[] = {
        {"notacolour", nullptr, "is not a colour"},
        {"#12345", nullptr, "is not a colour"},
        {"#1234567", nullptr, "is not a colour"},
        {"#12345678", nullptr, "over 100 percent"},
        {"red", nullptr, "is not a colour"},
        {"#ABCDEF", "#abcdef64", ""},
        {"  #0a0b0c1e ", "#0a0b0c1e", ""},
        {"#00000000", "#00000000", ""},
    };
    std::string before = "#10203040";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        t.type("fill_color", c.typed);
        const std::string want = c.stored ? c.stored : before;
        EXPECT_EQ(colour_text(corvane_interface_model_style_get_fill_color, t.table), want);
        if (*c.why) {
            EXPECT_NE(t.word("fill_color").find(c.why), std::string::npos) << t.word("fill_color");
            EXPECT_NE(t.word("fill_color").find("It stays " + before), std::string::npos) << t.word("fill_color");
            EXPECT_TRUE(t.refused_style("fill_color"));
        }
        t.leave("fill_color");
        EXPECT_EQ(t.shown("fill_color"), want);
        // The reason stays beside the value shown again, and goes with the next value taken.
        EXPECT_EQ(t.word("fill_color").empty(), *c.why == '\0') << t.word("fill_color");
        EXPECT_FALSE(t.refused_style("fill_color"));
        before = want;
    }
    auto stored = t.stored();
    ASSERT_TRUE(stored);
    EXPECT_EQ(colour_text(corvane_interface_model_style_get_fill_color, stored.get()), t.shown("fill_color"));
    EXPECT_EQ(colour_text(corvane_interface_model_style_get_font_color, stored.get()), t.shown("font_color"));
    EXPECT_EQ(colour_text(corvane_interface_model_style_get_line_color, stored.get()), t.shown("line_color"));
}

// Another window takes the keyboard while a colour is half typed (a busy desktop, a notification):
// the field keeps what was typed, and the rest typed when the window has it again goes on from there.
TEST(InspectorAndPanesTakeWhatWasTyped, AColourHalfTypedStaysWhenAnotherWindowTakesTheKeyboard) {
    InspectedTable t;
    t.type("fill_color", "#1020");
    ASSERT_TRUE(spin_until([&] { return gtk_window_is_active(t.window); }, 10000)) << "the window never had the keyboard";
    GtkWindow* other = test::show_in_window(gtk_label_new("elsewhere"), 200, 100);
    ASSERT_TRUE(spin_until([&] { return !gtk_window_is_active(t.window); }, 10000)) << "the other window never took the keyboard";
    EXPECT_EQ(t.shown("fill_color"), "#1020");
    gtk_window_destroy(other);
    gtk_window_present(t.window);
    spin_until([&] { return gtk_window_is_active(t.window); }, 10000);
    GtkEditable* e = t.field("fill_color");
    int position = gtk_editable_get_position(e);
    gtk_editable_insert_text(e, "3040", -1, &position);
    settle();
    t.leave("fill_color");
    EXPECT_EQ(colour_text(corvane_interface_model_style_get_fill_color, t.table), "#10203040");
    EXPECT_EQ(t.shown("fill_color"), "#10203040");
}

// Numbers typed into position, size and style rows: a text that is no number, or a number outside
// the row's range, is refused with the reason and the node keeps its value (no size makes it too
// small to see); the row shows the stored value once it is left; the model file holds what the rows
// show.
TEST(InspectorAndPanesTakeWhatWasTyped, NumbersOutOfRangeOrNotNumbersAreRefusedWithTheReason) {
    InspectedTable t;
    t.type("left", "40");
    t.type("top", "30");
    t.type("width", "180");
    t.type("height", "120");
    t.type("padding", "6");
    t.type("object_opacity", "90");
    t.type("line_width", "2");
    for (const char* row : {"left", "top", "width", "height", "padding", "object_opacity", "line_width"}) t.leave(row);
    auto value = [&](const char* row) -> double {
        const std::string r = row;
        auto* style = style_of(t.table);
        if (r == "left") return corvane_interface_model_node_get_left(t.table);
        if (r == "top") return corvane_interface_model_node_get_top(t.table);
        if (r == "width") return corvane_interface_model_node_get_width(t.table);
        if (r == "height") return corvane_interface_model_node_get_height(t.table);
        if (r == "padding") return corvane_interface_model_style_get_padding(style);
        if (r == "object_opacity") return corvane_interface_model_style_get_opacity(style);
        return corvane_interface_model_style_get_line_width(style);
    };
    ASSERT_EQ(value("width"), 180);
    const struct {
        const char* row;
        const char* typed;
        double stored;   // what the node holds after the text
        const char* why;  // words the reason beside the field holds ("" when it is taken)
    } cases[] = {
        {"left", "-50", 40, "is not between 0 and 500000"},
        {"top", "1000000000", 30, "is not between 0 and 500000"},
        {"width", "abc", 180, "No number is typed"},  // the spin button takes no letters: nothing is typed
        {"width", "0", 180, "is not between 1 and 500000"},
        {"height", "-7", 120, "is not between 1 and 500000"},
        {"height", "-", 120, "is not a number"},
        {"padding", "101", 6, "is not between 0 and 100"},
        {"object_opacity", "1000000000", 90, "is not between 0 and 100"},
        {"line_width", "250", 2, "is not between 0 and 100"},
        {"top", "250", 250, ""},
        {"width", "1", 1, ""},
        {"padding", "12", 12, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " " + c.typed);
        t.type(c.row, c.typed);
        EXPECT_EQ(value(c.row), c.stored);
        if (*c.why) {
            EXPECT_NE(t.word(c.row).find(c.why), std::string::npos) << t.word(c.row);
            EXPECT_TRUE(t.refused_style(c.row));
        } else {
            EXPECT_EQ(t.word(c.row), "");
        }
        t.leave(c.row);
        EXPECT_EQ(g_ascii_strtod(t.shown(c.row).c_str(), nullptr), c.stored) << t.shown(c.row);
        EXPECT_EQ(value(c.row), c.stored);
        EXPECT_EQ(t.word(c.row).empty(), *c.why == '\0') << t.word(c.row);
    }
    // Words in a line style are refused, not dropped: the pattern stays what the row shows.
    t.type("line_style", "10,5");
    t.leave("line_style");
    for (const char* typed : {"4 px, 2 px", "dashed", "2.5"}) {
        SCOPED_TRACE(typed);
        t.type("line_style", typed);
        EXPECT_EQ(dash_text(t.table), "10,5");
        EXPECT_NE(t.word("line_style").find("is not a line style"), std::string::npos) << t.word("line_style");
        t.leave("line_style");
        EXPECT_EQ(t.shown("line_style"), "10,5");
    }
    t.type("line_style", " 20 , 5,,10 ");
    t.leave("line_style");
    EXPECT_EQ(t.shown("line_style"), "20,5,10");
    EXPECT_EQ(t.word("line_style"), "");

    auto stored = t.stored();
    ASSERT_TRUE(stored);
    EXPECT_EQ(corvane_interface_model_node_get_left(stored.get()), 40);
    EXPECT_EQ(corvane_interface_model_node_get_top(stored.get()), 250);
    EXPECT_EQ(corvane_interface_model_node_get_width(stored.get()), 1);
    EXPECT_EQ(corvane_interface_model_node_get_height(stored.get()), 120);
    EXPECT_EQ(corvane_interface_model_style_get_padding(style_of(stored.get())), 12);
    EXPECT_EQ(corvane_interface_model_style_get_opacity(style_of(stored.get())), 90);
    EXPECT_EQ(corvane_interface_model_style_get_line_width(style_of(stored.get())), 2);
    EXPECT_EQ(dash_text(stored.get()), "20,5,10");
}

// The attach dialog keeps an attached database as "name,path,password" in the profile: a name or a
// path holding a comma is refused with the reason and nothing is attached; other texts, quotes and
// all, read back as typed.
TEST(InspectorAndPanesTakeWhatWasTyped, TheAttachDialogRefusesACommaInANameOrAPath) {
    Activated a;
    auto server = make_server("Local", "SQLite");
    auto* dialog = corvane_interface_dialogs_attach_database_dialog_new();
    g_object_ref_sink(dialog);
    corvane_interface_dialogs_attach_database_dialog_initialize(dialog, server.get());
    gtk_window_present(GTK_WINDOW(dialog));
    std::vector<std::string> updated;
    g_signal_connect(dialog, "updated", G_CALLBACK(+[](GtkWidget*, const char* entry, gpointer list) {
        static_cast<std::vector<std::string>*>(list)->push_back(entry);
    }), &updated);
    auto child = [&](const char* name) { return template_child(dialog, CORVANE_INTERFACE_DIALOGS_TYPE_ATTACH_DATABASE_DIALOG, name); };
    GtkWidget* attach = find_widget(GTK_WIDGET(dialog), [](GtkWidget* w) {
        return GTK_IS_BUTTON(w) && g_strcmp0(gtk_button_get_label(GTK_BUTTON(w)), "Attach") == 0;
    });
    ASSERT_TRUE(attach);
    auto databases = [&] {
        gint n = 0;
        gchar** list = corvane_providers_contracts_server_get_databases(server.get(), &n);
        std::vector<std::string> out;
        for (gint i = 0; i < n; i++) out.emplace_back(list[i]);
        return out;
    };
    const struct {
        const char* name;
        const char* path;
        const char* why;
    } refused[] = {
        {"x,y \"q\"", "/tmp/plain.db", "The database name holds a comma"},
        {"x y", "/tmp/with,comma.db", "The database file's path holds a comma"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        gtk_editable_set_text(GTK_EDITABLE(child("entry_row_schema")), r.name);
        gtk_editable_set_text(GTK_EDITABLE(child("entry_row_filename")), r.path);
        g_signal_emit_by_name(attach, "clicked");
        AdwMessageDialog* note = nullptr;
        ASSERT_TRUE(spin_until([&] {
            for (const auto& heading : a.notes())
                if (heading.rfind(r.why, 0) == 0) note = a.note(heading);
            return note != nullptr;
        }));
        gtk_window_destroy(GTK_WINDOW(note));
        EXPECT_TRUE(databases().empty());
        EXPECT_TRUE(updated.empty());
        EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(dialog)));
    }
    gtk_editable_set_text(GTK_EDITABLE(child("entry_row_schema")), " x \"q\" 'y' ");
    gtk_editable_set_text(GTK_EDITABLE(child("entry_row_filename")), "/tmp/with space/ünï.db");
    g_signal_emit_by_name(attach, "clicked");
    ASSERT_EQ(databases().size(), 1u);
    gchar** fields = g_strsplit(databases()[0].c_str(), ",", -1);
    ASSERT_EQ(g_strv_length(fields), 3u);
    EXPECT_STREQ(fields[0], " x \"q\" 'y' ");
    EXPECT_STREQ(fields[1], "/tmp/with space/ünï.db");
    g_strfreev(fields);
    EXPECT_EQ(updated, databases());
    g_object_unref(dialog);
}
