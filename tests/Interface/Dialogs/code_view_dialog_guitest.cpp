/*
 * Checks that the code view dialog takes its first text from a widget and writes the edited text
 * back on OK. It is tried with a GtkEntry, with TestField, a small widget that implements the
 * text-editable interface, and with a label that is neither. The helpers find the text view and
 * the buttons inside the dialog, so a test edits and confirms without real input. Each test holds
 * its own reference to the widget, because it reads the widget again after the dialog has been
 * used.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <string>

#include "Common/ref.hpp"
#include "Interface/Contracts/itext_editable.hpp"
#include "Interface/Dialogs/code_view_dialog.hpp"
#include "tests/Interface/widget_probe.hpp"

using namespace corvane;

// A composite field with the text-editable contract (a box holding a label).
#define TEST_TYPE_FIELD (test_field_get_type())
G_DECLARE_FINAL_TYPE(TestField, test_field, TEST, FIELD, GtkBox)
struct _TestField {
    // The parent must be the first member, since GObject casts the same pointer between the two
    // types.
    GtkBox parent_instance;
    // Owned by the field: replaced in the property setter and freed in finalize.
    gchar* text;
    gboolean editable;
};
static void test_field_iface_init(CorvaneInterfaceContractsITextEditableInterface* iface) {
    // Returns a copy that belongs to the caller, so a later change of the field can't affect it.
    iface->get_text = [](CorvaneInterfaceContractsITextEditable* s) { return g_strdup(TEST_FIELD(s)->text); };
    // Goes through the property, so freeing the old text and sending "changed" happen in one
    // place.
    iface->set_text = [](CorvaneInterfaceContractsITextEditable* s, const gchar* v) { g_object_set(s, "text", v, nullptr); };
}
G_DEFINE_FINAL_TYPE_WITH_CODE(TestField, test_field, GTK_TYPE_BOX,
    G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_CONTRACTS_TYPE_ITEXT_EDITABLE, test_field_iface_init))
static void test_field_set_property(GObject* obj, guint id, const GValue* value, GParamSpec*) {
    auto* self = TEST_FIELD(obj);
    if (id == 1) {
        g_free(self->text);
        self->text = g_value_dup_string(value);
        // Sent after the new text is stored, so a handler that reads the field sees the new value.
        g_signal_emit_by_name(self, "changed");
    } else {
        self->editable = g_value_get_boolean(value);
    }
}
static void test_field_get_property(GObject* obj, guint id, GValue* value, GParamSpec*) {
    auto* self = TEST_FIELD(obj);
    if (id == 1) g_value_set_string(value, self->text);
    else g_value_set_boolean(value, self->editable);
}
static void test_field_finalize(GObject* obj) {
    g_free(TEST_FIELD(obj)->text);
    // The parent's finalize must run last, as it tears down the GtkBox part of the object.
    G_OBJECT_CLASS(test_field_parent_class)->finalize(obj);
}
static void test_field_class_init(TestFieldClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->set_property = test_field_set_property;
    oc->get_property = test_field_get_property;
    oc->finalize = test_field_finalize;
    // The interface declares these properties. The ids 1 and 2 must match the ones that the set
    // and get functions test for.
    g_object_class_override_property(oc, 1, "text");
    g_object_class_override_property(oc, 2, "editable");
}
// Starts as an allocated empty string, so readers don't meet a null and g_free has something valid
// to free.
static void test_field_init(TestField* self) { self->text = g_strdup(""); }

namespace {

std::string editor_text(GtkWidget* dialog) {
    GtkWidget* view = test::find_widget(dialog, [](GtkWidget* w) { return GTK_IS_TEXT_VIEW(w); });
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    GtkTextIter a, b;
    gtk_text_buffer_get_bounds(buffer, &a, &b);
    CString text(gtk_text_buffer_get_text(buffer, &a, &b, TRUE));
    return text.get();
}

void set_editor_text(GtkWidget* dialog, const char* text) {
    GtkWidget* view = test::find_widget(dialog, [](GtkWidget* w) { return GTK_IS_TEXT_VIEW(w); });
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), text, -1);
}

void click(GtkWidget* dialog, const char* label) {
    // Emits the signal directly, so the window needn't be shown. The label is given with its
    // mnemonic underscore.
    g_signal_emit_by_name(test::find_button(dialog, label), "clicked");
}

}  // namespace

TEST(CodeViewDialog, EditsAnEntryAndWritesTheTrimmedTextBack) {
    // The entry has no parent, so this reference keeps it alive until the end of the test.
    GtkWidget* entry = g_object_ref_sink(gtk_entry_new());
    gtk_editable_set_text(GTK_EDITABLE(entry), "a > 1");
    auto* dialog = GTK_WIDGET(corvane_interface_dialogs_code_view_dialog_new(entry, "Check expression", "x"));
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Check expression");
    EXPECT_EQ(editor_text(dialog), "a > 1");  // the field's text wins over the template
    // Blanks and newlines are cut at both ends only; the spaces inside the expression stay.
    set_editor_text(dialog, "\n  a > 2 AND b < 3  \n");
    click(dialog, "_Ok");
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(entry)), "a > 2 AND b < 3");

    // A second dialog on the same entry. The old pointer is not used again after its click.
    dialog = GTK_WIDGET(corvane_interface_dialogs_code_view_dialog_new(entry, "Where", ""));
    set_editor_text(dialog, "changed");
    click(dialog, "_Cancel");
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(entry)), "a > 2 AND b < 3");
    g_object_unref(entry);
}

TEST(CodeViewDialog, BlankFieldsStartFromTheTemplate) {
    GtkWidget* entry = g_object_ref_sink(gtk_entry_new());
    // Three blanks count as no text, so the template is used here, unlike with "a > 1" above.
    gtk_editable_set_text(GTK_EDITABLE(entry), "   ");
    auto* dialog = GTK_WIDGET(corvane_interface_dialogs_code_view_dialog_new(entry, "Commands", "SELECT 1;"));
    EXPECT_EQ(editor_text(dialog), "SELECT 1;");
    // No button is clicked in this test, so the window has to be destroyed by hand.
    gtk_window_destroy(GTK_WINDOW(dialog));
    g_object_unref(entry);
}

TEST(CodeViewDialog, TextEditableFieldsAndOtherWidgets) {
    GtkWidget* field = g_object_ref_sink(GTK_WIDGET(g_object_new(TEST_TYPE_FIELD, nullptr)));
    g_object_set(field, "text", "x = 1", nullptr);
    auto* dialog = GTK_WIDGET(corvane_interface_dialogs_code_view_dialog_new(field, "Arguments", ""));
    EXPECT_EQ(editor_text(dialog), "x = 1");
    set_editor_text(dialog, "y = 2 ");
    click(dialog, "_Ok");
    // Reads the member itself, so the check doesn't rely on the field's getter. The blank at the
    // end is trimmed here as well.
    EXPECT_STREQ(TEST_FIELD(field)->text, "y = 2");
    g_object_unref(field);

    // Neither kind of field: opens empty and writes nothing.
    GtkWidget* label = g_object_ref_sink(gtk_label_new("keep"));
    dialog = GTK_WIDGET(corvane_interface_dialogs_code_view_dialog_new(label, "Include", ""));
    EXPECT_EQ(editor_text(dialog), "");
    set_editor_text(dialog, "other");
    click(dialog, "_Ok");
    // The label's own text was not loaded above, and OK leaves it as it was.
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), "keep");
    g_object_unref(label);
}
