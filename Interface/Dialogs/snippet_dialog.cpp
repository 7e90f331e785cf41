/*
 * Edits one code snippet: its trigger, database, category, description and code, with stretches of
 * the code marked as placeholders. The window is created with its lists and highlight tag, then
 * the initialize function loads a snippet into it; that order matters because loading uses the
 * tag. While the user types, placeholders are kept as pairs of text marks, and numeric ranges are
 * worked out from them when needed. Nothing reaches the snippet until the apply handler copies the
 * widgets back, recounts the ranges and adds the snippet to the workspace's list if it is not
 * there yet. Cancelling just closes the window.
 */
#include "Interface/Dialogs/snippet_dialog.hpp"

#include <adwaita.h>
#include <gee.h>
#include <algorithm>
#include <cstring>
#include <vector>
#include "Brennic/Helpers/service_helper.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Contracts/iworkbench.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/IntelliSense/code_unit_text_unit.hpp"
#include "Interface/IntelliSense/snippet_setting.hpp"
#include "Interface/Widgets/plain_text_view.hpp"
#include "Interface/Helpers/main_window.hpp"
#include "Providers/Contracts/server_vendors.hpp"

using corvane::CString;
using corvane::Ref;
using Self = CorvaneInterfaceDialogsSnippetDialog;
using CodeUnit = CorvaneInterfaceIntelliSenseCodeUnit;
using TextUnit = CorvaneInterfaceIntelliSenseCodeUnitTextUnit;

struct _CorvaneInterfaceDialogsSnippetDialog {
    GtkWindow parent_instance;
};

namespace {
// A placeholder of the code being edited: marks that move with the text. Text typed right at either
// edge stays outside, as the highlight does.
struct Placeholder {
    GtkTextMark* start = nullptr;
    GtkTextMark* end = nullptr;
};
}  // namespace

struct CorvaneInterfaceDialogsSnippetDialogPrivate {
    AdwEntryRow* entry_trigger = nullptr;
    AdwComboRow* combo_database = nullptr;
    AdwComboRow* combo_category = nullptr;
    CorvaneInterfaceWidgetsPlainTextView* editor_desc = nullptr;
    CorvaneInterfaceEditorCodeView* editor_code = nullptr;
    Ref<CodeUnit> code_unit;
    GtkTextTag* placeholder_tag = nullptr;  // owned by the code buffer's tag table
    std::vector<Placeholder> placeholders;
};

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceDialogsSnippetDialog, corvane_interface_dialogs_snippet_dialog, GTK_TYPE_WINDOW)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceDialogsSnippetDialog, corvane_interface_dialogs_snippet_dialog)

namespace {

GtkTextBuffer* code_buffer(Self* self) { return GTK_TEXT_BUFFER(priv(self)->editor_code->buffer); }

// Returns a new reference that the caller must release. The list copies each string, so the vector
// need not outlive the call.
GListModel* string_list(const std::vector<const char*>& texts) {
    GtkStringList* list = gtk_string_list_new(nullptr);
    for (const char* t : texts) gtk_string_list_append(list, t);
    return G_LIST_MODEL(list);
}

// Entry 0, or the first entry whose text contains `text` when that is not empty.
void select_containing(AdwComboRow* combo, const char* text) {
    // Stays 0 when the text is null, empty or found in no entry, so the row then shows its first
    // entry. The search is case-sensitive, and the first of several matches wins.
    guint selected = 0;
    GListModel* model = adw_combo_row_get_model(combo);
    if (model && text && *text) {
        for (guint i = 0; i < g_list_model_get_n_items(model); ++i) {
            auto item = corvane::adopt(GTK_STRING_OBJECT(g_list_model_get_item(model, i)));
            if (strstr(gtk_string_object_get_string(item.get()), text)) {
                selected = i;
                break;
            }
        }
    }
    adw_combo_row_set_selected(combo, selected);
}

// The text is borrowed from the selected item, so it is to be used at once and not freed. With
// nothing selected the type check fails on null and the result is "".
const char* selected_text(AdwComboRow* combo) {
    gpointer item = adw_combo_row_get_selected_item(combo);
    return GTK_IS_STRING_OBJECT(item) ? gtk_string_object_get_string(GTK_STRING_OBJECT(item)) : "";
}

// Marks stay in a buffer until they are deleted, so they go before the vector that holds the only
// pointers to them. The tag is then taken off the whole buffer, whatever ranges it covered.
void clear_placeholders(Self* self) {
    auto* p = priv(self);
    GtkTextBuffer* buffer = code_buffer(self);
    for (auto& ph : p->placeholders) {
        gtk_text_buffer_delete_mark(buffer, ph.start);
        gtk_text_buffer_delete_mark(buffer, ph.end);
    }
    p->placeholders.clear();
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    gtk_text_buffer_remove_tag(buffer, p->placeholder_tag, &start, &end);
}

void add_placeholder(Self* self, const GtkTextIter* start, const GtkTextIter* end) {
    auto* p = priv(self);
    GtkTextBuffer* buffer = code_buffer(self);
    // Gravity decides where text typed at an edge goes. The start mark has right gravity and moves
    // behind it; the end mark has left gravity and stays in front of it. For a range 2 to 5, one
    // character typed at 2 gives 3 to 6, while one typed at 5 leaves 2 to 5.
    p->placeholders.push_back({gtk_text_buffer_create_mark(buffer, nullptr, start, FALSE),
                               gtk_text_buffer_create_mark(buffer, nullptr, end, TRUE)});
    gtk_text_buffer_apply_tag(buffer, p->placeholder_tag, start, end);
}

// The placeholder's range now, in characters of the buffer; empty once its text is gone.
std::pair<int, int> range_of(GtkTextBuffer* buffer, const Placeholder& ph) {
    GtkTextIter start, end;
    gtk_text_buffer_get_iter_at_mark(buffer, &start, ph.start);
    gtk_text_buffer_get_iter_at_mark(buffer, &end, ph.end);
    int a = gtk_text_iter_get_offset(&start), b = gtk_text_iter_get_offset(&end);
    // Once the text between them is deleted, both marks sit at one spot, and typing there pushes
    // the start past the end. With both at 4, typing three characters moves the start to 7 and
    // leaves the end at 4; the larger value makes this the empty range 7 to 7 instead of a
    // reversed one.
    return {a, std::max(a, b)};
}

// Characters of ASCII white space at the start of `text` (what the editor's text leaves out).
int leading_blanks(const char* text) {
    int n = 0;
    while (text[n] && g_ascii_isspace(text[n])) ++n;
    return n;
}

// The current workspace's snippet list: of the main window the dialog belongs to, else of the
// application's.
Ref<GListModel> workspace_snippets(Self* self) {
    GtkWindow* parent = gtk_window_get_transient_for(GTK_WINDOW(self));
    if (!CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKBENCH(parent)) parent = corvane::ui::main_window();
    auto* bench = CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKBENCH(parent) ? CORVANE_INTERFACE_CONTRACTS_IDE_IWORKBENCH(parent)
                                                                        : nullptr;
    auto* workspace = bench ? corvane_interface_contracts_ide_iworkbench_get_workspace(bench) : nullptr;
    return corvane::adopt(workspace ? corvane_interface_contracts_ide_iworkspace_get_snippets(workspace) : nullptr);
}

// ---- template callbacks ----

void button_append_clicked_handler(GtkButton*, Self* self) {
    GtkTextIter start, end;
    // Without a selection the call returns false and nothing is added, so a new placeholder covers
    // at least one character.
    if (gtk_text_buffer_get_selection_bounds(code_buffer(self), &start, &end)) add_placeholder(self, &start, &end);
}

// Removes the placeholder that is exactly the selection. The highlight then shows the placeholders
// that remain, and only them.
void button_remove_clicked_handler(GtkButton*, Self* self) {
    auto* p = priv(self);
    GtkTextBuffer* buffer = code_buffer(self);
    GtkTextIter start, end;
    if (!gtk_text_buffer_get_selection_bounds(buffer, &start, &end)) return;
    // Both ends must match exactly; selecting part of a placeholder removes none. Collapsed
    // placeholders cannot match, because a selection is never empty here.
    const std::pair<int, int> selection{gtk_text_iter_get_offset(&start), gtk_text_iter_get_offset(&end)};
    for (auto it = p->placeholders.begin(); it != p->placeholders.end(); ++it) {
        if (range_of(buffer, *it) != selection) continue;
        gtk_text_buffer_delete_mark(buffer, it->start);
        gtk_text_buffer_delete_mark(buffer, it->end);
        // Erasing invalidates the iterator, so the loop has to stop right after it. If two
        // placeholders share the range, one click removes the first of them.
        p->placeholders.erase(it);
        break;
    }
    // Taking the tag off the selection also strips any other placeholder overlapping it, so the
    // rest are painted again. With 2 to 6 and 4 to 9, removing the first clears 2 to 6, and the
    // loop gives 4 to 6 its highlight back.
    gtk_text_buffer_remove_tag(buffer, p->placeholder_tag, &start, &end);
    for (const auto& ph : p->placeholders) {
        auto [a, b] = range_of(buffer, ph);
        GtkTextIter from, to;
        gtk_text_buffer_get_iter_at_offset(buffer, &from, a);
        gtk_text_buffer_get_iter_at_offset(buffer, &to, b);
        gtk_text_buffer_apply_tag(buffer, p->placeholder_tag, &from, &to);
    }
}

// The snippet has not been touched at this point, so closing is enough to drop the edits.
void button_cancel_clicked_handler(GtkButton*, Self* self) { gtk_window_close(GTK_WINDOW(self)); }

// Copies every field into the snippet, then closes. Before initialize has supplied a snippet there
// is nothing to write to, and the window just closes.
void button_apply_clicked_handler(GtkButton*, Self* self) {
    auto* p = priv(self);
    auto* unit = p->code_unit.get();
    if (unit) {
        corvane_interface_intelli_sense_code_unit_set_trigger(unit, gtk_editable_get_text(GTK_EDITABLE(p->entry_trigger)));
        corvane_interface_intelli_sense_code_unit_set_database(unit, selected_text(p->combo_database));
        corvane_interface_intelli_sense_code_unit_set_category(unit, selected_text(p->combo_category));
        CString description(corvane_interface_widgets_plain_text_view_get_text(p->editor_desc));
        corvane_interface_intelli_sense_code_unit_set_description(unit, description.get());

        // The code is stored without its leading and trailing white space; the placeholders are
        // where their text is now, counted from the stored text's start.
        GtkTextBuffer* buffer = code_buffer(self);
        GtkTextIter start, end;
        gtk_text_buffer_get_bounds(buffer, &start, &end);
        // TRUE includes hidden characters, which buffer offsets count as well.
        CString whole(gtk_text_buffer_get_text(buffer, &start, &end, TRUE));
        const int lead = leading_blanks(whole.get());
        CString text(corvane_interface_editor_code_view_get_text(p->editor_code));
        // Counted in characters, not bytes, to match the buffer offsets the ranges are made of.
        const int length = int(g_utf8_strlen(text.get(), -1));
        GeeArrayList* list = corvane_interface_intelli_sense_code_unit_get_placeholders(unit);
        // The list belongs to the snippet and is refilled in place, so its old ranges must go
        // first.
        gee_abstract_collection_clear(GEE_ABSTRACT_COLLECTION(list));
        for (const auto& ph : p->placeholders) {
            auto [a, b] = range_of(buffer, ph);
            // Shifts the range to the stored text and cuts it to that text's length. For "\n
            // SELECT x" the lead is 3 and the stored text has 8 characters, so a placeholder on x
            // moves from 10-11 to 7-8. One lying wholly in the trimmed white space collapses to an
            // empty range and is dropped by the test below.
            TextUnit range{std::clamp(a - lead, 0, length), std::clamp(b - lead, 0, length)};
            if (range.start < range.end) gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(list), &range);
        }
        corvane_interface_intelli_sense_code_unit_set_text(unit, text.get());

        if (auto snippets = workspace_snippets(self); snippets && G_IS_LIST_STORE(snippets.get())) {
            guint position = 0;
            // The store looks for the same object, not for equal contents. An existing snippet has
            // already been changed in place and is not added twice; a new one goes to the end.
            if (!g_list_store_find(G_LIST_STORE(snippets.get()), unit, &position))
                g_list_store_append(G_LIST_STORE(snippets.get()), unit);
        }
    }
    gtk_window_close(GTK_WINDOW(self));
}

}  // namespace

// Releases the template's children before the parent class disposes of the rest of the window.
static void dispose(GObject* obj) {
    gtk_widget_dispose_template(GTK_WIDGET(obj), CORVANE_INTERFACE_DIALOGS_TYPE_SNIPPET_DIALOG);
    G_OBJECT_CLASS(corvane_interface_dialogs_snippet_dialog_parent_class)->dispose(obj);
}

static void finalize(GObject* obj) {
    // GObject frees the private block without running C++ destructors, so the vector and the
    // reference to the snippet are destroyed explicitly, before the parent's finalize.
    corvane::priv_destroy(priv(CORVANE_INTERFACE_DIALOGS_SNIPPET_DIALOG(obj)));
    G_OBJECT_CLASS(corvane_interface_dialogs_snippet_dialog_parent_class)->finalize(obj);
}

static void corvane_interface_dialogs_snippet_dialog_class_init(CorvaneInterfaceDialogsSnippetDialogClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    G_OBJECT_CLASS(klass)->finalize = finalize;
    // The template names these two types as text, and GtkBuilder can only find types that are
    // registered, so both are registered before any template is built.
    g_type_ensure(CORVANE_INTERFACE_EDITOR_TYPE_CODE_VIEW);
    g_type_ensure(CORVANE_INTERFACE_WIDGETS_TYPE_PLAIN_TEXT_VIEW);
    auto* wc = GTK_WIDGET_CLASS(klass);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Dialogs/snippet.ui");
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceDialogsSnippetDialog, entry_trigger);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceDialogsSnippetDialog, combo_database);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceDialogsSnippetDialog, combo_category);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceDialogsSnippetDialog, editor_desc);
    gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceDialogsSnippetDialog, editor_code);
    // Offset 0 stores no pointer: the buttons are declared as template children but need no field,
    // since their handlers receive the dialog itself.
    for (const char* name : {"button_append", "button_remove", "button_cancel", "button_apply"})
        gtk_widget_class_bind_template_child_full(wc, name, FALSE, 0);
    // Each callback is registered under its C function name, which the .ui file refers to;
    // renaming a handler here means renaming it there.
    gtk_widget_class_bind_template_callback(wc, button_append_clicked_handler);
    gtk_widget_class_bind_template_callback(wc, button_remove_clicked_handler);
    gtk_widget_class_bind_template_callback(wc, button_cancel_clicked_handler);
    gtk_widget_class_bind_template_callback(wc, button_apply_clicked_handler);
}

static void corvane_interface_dialogs_snippet_dialog_init(Self* self) {
    // Must precede the template: the members have to be constructed before use, and constructing
    // them afterwards would reset the child pointers the template has filled in.
    corvane::priv_construct(priv(self));
    gtk_widget_init_template(GTK_WIDGET(self));
}

// Completes what the template leaves open: the combo rows' models, the editor's settings and the
// highlight tag. A dialog made with a bare g_object_new would lack the tag that the placeholder
// functions use.
Self* corvane_interface_dialogs_snippet_dialog_new(void) {
    auto* self = CORVANE_INTERFACE_DIALOGS_SNIPPET_DIALOG(g_object_new(CORVANE_INTERFACE_DIALOGS_TYPE_SNIPPET_DIALOG, nullptr));
    auto* p = priv(self);
    if (GtkWindow* main = corvane::ui::main_window()) gtk_window_set_transient_for(GTK_WINDOW(self), main);

    auto databases = corvane::adopt(string_list({"General", CORVANE_PROVIDERS_CONTRACTS_SERVER_VENDORS_ARRAY_SUPPORT[0]}));
    // The row takes its own reference to the model, so the local one can be released when this
    // function ends.
    adw_combo_row_set_model(p->combo_database, databases.get());
    std::vector<const char*> categories(std::begin(CORVANE_INTERFACE_INTELLI_SENSE_SNIPPET_SETTING_CATEGORIES),
                                        std::end(CORVANE_INTERFACE_INTELLI_SENSE_SNIPPET_SETTING_CATEGORIES));
    auto category_model = corvane::adopt(string_list(categories));
    adw_combo_row_set_model(p->combo_category, category_model.get());

    // Without a setting service the editor keeps its defaults, and the rest of the set-up goes on.
    if (auto setting = corvane::adopt(corvane_brennic_helpers_service_helper_setting()))
        corvane_interface_editor_code_view_initialize(p->editor_code,
                                                      corvane_brennic_contracts_setting_user_setting_get_editor(setting.get()));
    corvane_interface_editor_code_view_set_show_line_numbers(p->editor_code, FALSE);
    gtk_widget_set_visible(GTK_WIDGET(p->editor_code->overview), FALSE);

    // A tag name can be used once per tag table, so this runs once for each dialog, and the
    // pointer is reused for every snippet loaded.
    p->placeholder_tag = gtk_text_buffer_create_tag(code_buffer(self), "placeholder", "foreground", "rgb(28,118,228)",
                                                    "background", "rgba(135,135,135,0.085)", "underline",
                                                    PANGO_UNDERLINE_SINGLE, nullptr);
    return self;
}

// Can be called again to show another snippet: the held reference is replaced and the previous
// placeholders are cleared. The snippet is only read here.
void corvane_interface_dialogs_snippet_dialog_initialize(Self* self, CodeUnit* code_unit) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(code_unit != NULL);
    auto* p = priv(self);
    p->code_unit = corvane::retain(code_unit);
    gtk_editable_set_text(GTK_EDITABLE(p->entry_trigger), corvane_interface_intelli_sense_code_unit_get_trigger(code_unit));
    select_containing(p->combo_database, corvane_interface_intelli_sense_code_unit_get_database(code_unit));
    select_containing(p->combo_category, corvane_interface_intelli_sense_code_unit_get_category(code_unit));
    const char* description = corvane_interface_intelli_sense_code_unit_get_description(code_unit);
    corvane_interface_widgets_plain_text_view_set_text(p->editor_desc, description);

    // Comes before the new text is set, as marks left from the previous snippet would otherwise
    // survive in the buffer and be saved with this one.
    clear_placeholders(self);
    corvane_interface_editor_code_view_set_text(p->editor_code, corvane_interface_intelli_sense_code_unit_get_text(code_unit));
    GtkTextBuffer* buffer = code_buffer(self);
    // Taken after the text is set, and in characters like the stored ranges. With 8 characters,
    // 7-8 is accepted, while 8-9 runs past the end and 3-3 is empty, so both are skipped.
    const int length = gtk_text_buffer_get_char_count(buffer);
    GeeArrayList* list = corvane_interface_intelli_sense_code_unit_get_placeholders(code_unit);
    const int n = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(list));
    for (int i = 0; i < n; ++i) {
        auto* range = static_cast<TextUnit*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(list), i));
        // The element is an owned copy, so both bounds are read before it is freed on the next
        // line.
        const int a = range->start, b = range->end;
        corvane_interface_intelli_sense_code_unit_text_unit_free(range);
        // A range outside the text (a hand-edited file) is not a placeholder of this text.
        if (a < 0 || a >= b || b > length) continue;
        GtkTextIter start, end;
        gtk_text_buffer_get_iter_at_offset(buffer, &start, a);
        gtk_text_buffer_get_iter_at_offset(buffer, &end, b);
        add_placeholder(self, &start, &end);
    }
}
