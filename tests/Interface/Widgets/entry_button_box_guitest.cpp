/*
 * Drives an entry with a button beside it through the signals and properties a cell editor uses.
 * The fixture builds the box, finds its entry and button by position as first and last child, and
 * connects the box's three signals to counters. The tests then fake key presses, insert text,
 * click the button or write properties, and compare the counters, the box's properties and the
 * inner widgets. The size test also measures the box and renders it in a window.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Interface/Contracts/itext_editable.hpp"
#include "Interface/Widgets/entry_button_box.hpp"
#include "tests/Interface/Widgets/widget_test_support.hpp"

using namespace corvane;

namespace {

using Box = CorvaneInterfaceWidgetsEntryButtonBox;

// The signal handlers capture `this`, so a Fixture has to stay where it was constructed; a copied
// or moved one would leave them counting into the old object.
struct Fixture {
    Box* box;
    GtkWidget* entry;
    GtkWidget* button;
    int changed = 0, done = 0, options = 0;
    GtkWidget* option_arg = nullptr;

    // Sinking the floating reference makes the fixture an owner of the box, so the box survives
    // the destruction of a window it was put into. A null size is passed on as it is and stands
    // for a box without a given rectangle.
    explicit Fixture(const GdkRectangle* size = nullptr)
        : box(CORVANE_INTERFACE_WIDGETS_ENTRY_BUTTON_BOX(
              g_object_ref_sink(corvane_interface_widgets_entry_button_box_new(size)))) {
        entry = gtk_widget_get_first_child(GTK_WIDGET(box));
        button = gtk_widget_get_last_child(GTK_WIDGET(box));
        on(box, "changed", [this](Box*) { changed++; });
        on(box, "editing-done", [this](GtkCellEditable*) { done++; });
        on(box, "option-called", [this](Box*, GtkWidget* w) {
            options++;
            option_arg = w;
        });
    }
    ~Fixture() { g_object_unref(box); }

    // A key press as the entry's key controller sees it; whether it was handled.
    bool press(guint keyval) {
        // Emitting the signal on the controller needs no window, focus or real event. Keycode 0
        // and no modifiers leave the keyval as the one thing that can decide the outcome, and the
        // signal's return value arrives through the last pointer.
        GtkEventController* keys = test::find_controller(entry, GTK_TYPE_EVENT_CONTROLLER_KEY);
        gboolean handled = FALSE;
        g_signal_emit_by_name(keys, "key-pressed", keyval, 0u, GdkModifierType(0), &handled);
        return handled;
    }
    bool canceled() {
        gboolean v = FALSE;
        g_object_get(box, "editing-canceled", &v, nullptr);
        return v;
    }
    std::string text() {
        gchar* v = nullptr;
        // The property read yields a newly allocated string, so it is copied into `out` before it
        // is freed.
        g_object_get(box, "text", &v, nullptr);
        std::string out = str_or(v);
        g_free(v);
        return out;
    }
};

}  // namespace

// Escape stands in the table twice, the second time after Return, so cancelling is also tried
// right after an edit that ended normally. Keypad Enter and the back-tab key are expected to pass
// through unhandled, just like a letter.
TEST(EntryButtonBox, KeysEndEditingAndSayWhetherItWasCanceled) {
    struct Case { guint key; bool handled; bool canceled; } cases[] = {
        {GDK_KEY_Escape, true, true}, {GDK_KEY_Return, true, false}, {GDK_KEY_Escape, true, true},
        {GDK_KEY_Tab, true, false},   {GDK_KEY_KP_Enter, false, false}, {GDK_KEY_ISO_Left_Tab, false, false},
        {GDK_KEY_a, false, false}};
    Fixture f;
    for (const auto& c : cases) {
        g_object_set(f.box, "editing-canceled", !c.canceled, nullptr);  // the opposite, to see it change
        // Reset for each key, so that a handled key must add exactly one editing-done and an
        // unhandled one none.
        f.done = 0;
        EXPECT_EQ(f.press(c.key), c.handled) << gdk_keyval_name(c.key);
        EXPECT_EQ(f.done, c.handled ? 1 : 0) << gdk_keyval_name(c.key);
        // An unhandled key must leave the flag as set above: for GDK_KEY_a the table says false,
        // the flag was set to TRUE, and TRUE is still expected.
        if (c.handled) EXPECT_EQ(f.canceled(), c.canceled) << gdk_keyval_name(c.key);
        else EXPECT_EQ(f.canceled(), !c.canceled) << gdk_keyval_name(c.key);
    }
    // Starting to edit clears the flag.
    g_object_set(f.box, "editing-canceled", TRUE, nullptr);
    gtk_cell_editable_start_editing(GTK_CELL_EDITABLE(f.box), nullptr);
    EXPECT_FALSE(f.canceled());
}

TEST(EntryButtonBox, TypingChangesTheTextAndReportsIt) {
    Fixture f;
    int position = 0;
    gtk_editable_insert_text(GTK_EDITABLE(f.entry), "a", 1, &position);
    EXPECT_EQ(f.changed, 1);
    EXPECT_EQ(f.done, 0);
    EXPECT_EQ(f.text(), "a");

    int notified = 0;
    // Connected after the first insertion, so it counts the property write alone. Replacing "a"
    // with "select 1" has to arrive as one notification, not one for the removal and one for the
    // insertion.
    on(f.box, "notify::text", [&](Box*, GParamSpec*) { notified++; });
    g_object_set(f.box, "text", "select 1", nullptr);
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(f.entry)), "select 1");
    EXPECT_EQ(f.text(), "select 1");
    EXPECT_EQ(notified, 1);

    g_object_set(f.box, "editable", FALSE, nullptr);
    EXPECT_FALSE(gtk_editable_get_editable(GTK_EDITABLE(f.entry)));
    // Starts as TRUE so that the check passes only if the property read really writes FALSE into
    // it.
    gboolean editable = TRUE;
    g_object_get(f.box, "editable", &editable, nullptr);
    EXPECT_FALSE(editable);
}

TEST(EntryButtonBox, IsATextEditableFormField) {
    Fixture f;
    auto* field = CORVANE_INTERFACE_CONTRACTS_ITEXT_EDITABLE(f.box);
    int text_notes = 0, editable_notes = 0;
    on(f.box, "notify::text", [&](Box*, GParamSpec*) { text_notes++; });
    on(f.box, "notify::editable", [&](Box*, GParamSpec*) { editable_notes++; });

    // The "<" shows that the text is taken literally, with no markup parsing or escaping on the
    // way in or out.
    corvane_interface_contracts_itext_editable_set_text(field, "a < b");
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(f.entry)), "a < b");
    CString text(corvane_interface_contracts_itext_editable_get_text(field));
    EXPECT_STREQ(text.get(), "a < b");
    EXPECT_EQ(f.changed, 1);
    EXPECT_EQ(text_notes, 1);

    EXPECT_TRUE(corvane_interface_contracts_itext_editable_get_editable(field));
    corvane_interface_contracts_itext_editable_set_editable(field, FALSE);
    EXPECT_FALSE(corvane_interface_contracts_itext_editable_get_editable(field));
    EXPECT_FALSE(gtk_editable_get_editable(GTK_EDITABLE(f.entry)));
    EXPECT_EQ(editable_notes, 1);
}

TEST(EntryButtonBox, ButtonCallsTheOwnerWithTheBox) {
    Fixture f;
    EXPECT_STREQ(gtk_button_get_icon_name(GTK_BUTTON(f.button)), "mail-attachment-symbolic");
    g_signal_emit_by_name(f.button, "clicked");
    EXPECT_EQ(f.options, 1);
    // The argument is the box itself, not the button that was clicked.
    EXPECT_EQ(f.option_arg, GTK_WIDGET(f.box));
}

TEST(EntryButtonBox, SizeComesFromTheRectangleOrTheContent) {
    struct Case { bool sized; } cases[] = {{false}, {true}};
    for (const auto& c : cases) {
        // Only width and height are compared; the offsets 7 and 9 must not leak into the size.
        // Without a rectangle GTK reports -1, meaning that no size was requested.
        GdkRectangle rect{7, 9, 120, 30};
        Fixture f(c.sized ? &rect : nullptr);
        int w = 0, h = 0;
        gtk_widget_get_size_request(GTK_WIDGET(f.box), &w, &h);
        EXPECT_EQ(w, c.sized ? 120 : -1);
        EXPECT_EQ(h, c.sized ? 30 : -1);
        // The children take over the rectangle's height; their widths land in `w` but are not
        // compared.
        for (GtkWidget* child : {f.entry, f.button}) {
            gtk_widget_get_size_request(child, &w, &h);
            EXPECT_EQ(h, c.sized ? 30 : -1);
        }
        EXPECT_EQ(gtk_editable_get_width_chars(GTK_EDITABLE(f.entry)), 1);
        EXPECT_EQ(gtk_widget_get_focus_child(GTK_WIDGET(f.box)), f.entry);
        int min_width = 0, min_height = 0;
        gtk_widget_measure(GTK_WIDGET(f.box), GTK_ORIENTATION_HORIZONTAL, -1, &min_width, nullptr, nullptr, nullptr);
        gtk_widget_measure(GTK_WIDGET(f.box), GTK_ORIENTATION_VERTICAL, -1, &min_height, nullptr, nullptr, nullptr);
        if (c.sized) {
            // The rectangle is the least the box takes (the theme may want the entry taller).
            EXPECT_EQ(min_width, 120);
            EXPECT_GE(min_height, 30);
            GtkWindow* window = test::show_in_window(GTK_WIDGET(f.box), 300, 100);
            // Keeps the box at its own height in the 100-pixel window, while it still fills the
            // width, hence the 300 below.
            gtk_widget_set_valign(GTK_WIDGET(f.box), GTK_ALIGN_START);
            auto texture = test::render_widget(GTK_WIDGET(f.box));
            ASSERT_TRUE(texture);
            EXPECT_EQ(gdk_texture_get_width(texture.get()), 300);
            if (const char* keep = g_getenv("CORVANE_KEEP_RENDERS"))
                gdk_texture_save_to_png(texture.get(), (std::string(keep) + "/entry_button_box.png").c_str());
            // The window goes first; the fixture's own reference keeps the box valid until its
            // destructor runs.
            gtk_window_destroy(window);
        } else {
            EXPECT_LT(min_width, 120);  // the content's own: a one-character entry and the button
        }
    }
}
