// A running application whose main window is a fake workbench with a workspace and its snippet
// pane, for the snippet dialog and the snippet actions.
#pragma once

#include <gtest/gtest.h>
#include <gee.h>
#include <string>
#include <utility>
#include <vector>

#include "Common/ref.hpp"
#include "Interface/Dialogs/snippet_dialog.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/IntelliSense/code_unit_text_unit.hpp"
#include "tests/Interface/fake_workbench.hpp"
#include "tests/Interface/widget_probe.hpp"
#include "tests/support/test_support.hpp"

namespace corvane::test {

using Dialog = CorvaneInterfaceDialogsSnippetDialog;
using Unit = CorvaneInterfaceIntelliSenseCodeUnit;

// Each test gets its own application and bench: SetUp starts the pair with a workspace, TearDown
// stops it. The list helpers read the snippets through the bench, while the static helpers work on
// a dialog or a unit the test hands in.
class SnippetShell : public ::testing::Test {
protected:
    void SetUp() override { start(true); }
    // A test that wants no workspace calls stop() and then start(false). Registering comes before
    // adding the window because it emits startup without entering g_application_run, and GTK
    // expects windows only after startup.
    void start(bool with_workspace) {
        app = adopt(gtk_application_new("org.gnome.Corvane.SnippetTest", G_APPLICATION_NON_UNIQUE));
        ASSERT_TRUE(g_application_register(G_APPLICATION(app.get()), nullptr, nullptr));
        g_application_set_default(G_APPLICATION(app.get()));
        bench = new_fake_bench(with_workspace);
        gtk_application_add_window(app.get(), GTK_WINDOW(bench));
        gtk_window_present(GTK_WINDOW(bench));
        ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(bench)); }));
    }
    void TearDown() override { stop(); }
    // May run twice, as it does when a test stops early and TearDown follows: bench is null by
    // then and the Ref is empty.
    void stop() {
        // The bench is skipped here because it is destroyed below; destroying it in both places
        // would touch a dead window.
        for (GtkWindow* w : visible_windows(GTK_TYPE_WINDOW))
            if (w != GTK_WINDOW(bench)) gtk_window_destroy(w);
        if (bench) gtk_window_destroy(GTK_WINDOW(bench));
        bench = nullptr;
        // Lets the loop handle what the destroyed windows left pending while the application still
        // exists.
        spin_for(10);
        g_application_set_default(nullptr);
        app.reset();
    }

    GListStore* list() const { return workspace_of(bench)->snippets; }
    guint count() const { return g_list_model_get_n_items(G_LIST_MODEL(list())); }
    // The model hands out a new reference, which the Ref takes over; an index past the end gives
    // an empty Ref.
    Ref<Unit> at(guint i) const { return adopt(static_cast<Unit*>(g_list_model_get_item(G_LIST_MODEL(list()), i))); }
    void select(guint i) const { gtk_single_selection_set_selected(fake_pane_selection(workspace_of(bench)->pane), i); }

    static std::vector<Dialog*> dialogs() {
        std::vector<Dialog*> out;
        for (GtkWindow* w : visible_windows(CORVANE_INTERFACE_DIALOGS_TYPE_SNIPPET_DIALOG)) out.push_back(CORVANE_INTERFACE_DIALOGS_SNIPPET_DIALOG(w));
        return out;
    }
    // The cast is unchecked, so T must match the widget that the template declares under this id.
    template <typename T = GtkWidget> static T* part(Dialog* d, const char* id) {
        return reinterpret_cast<T*>(gtk_widget_get_template_child(GTK_WIDGET(d), CORVANE_INTERFACE_DIALOGS_TYPE_SNIPPET_DIALOG, id));
    }
    // Emits the signal directly, so the handlers run even if the button is insensitive; a test of
    // sensitivity has to check that itself.
    static void click(Dialog* d, const char* id) {
        g_signal_emit_by_name(part(d, id), "clicked");
        spin_for(10);
    }
    // Gives an empty string when nothing is selected or the item is not a string object.
    static std::string combo_text(Dialog* d, const char* id) {
        gpointer item = adw_combo_row_get_selected_item(part<AdwComboRow>(d, id));
        return GTK_IS_STRING_OBJECT(item) ? gtk_string_object_get_string(GTK_STRING_OBJECT(item)) : "";
    }
    static CorvaneInterfaceEditorCodeView* code(Dialog* d) { return part<CorvaneInterfaceEditorCodeView>(d, "editor_code"); }
    static GtkTextBuffer* code_buffer(Dialog* d) { return GTK_TEXT_BUFFER(code(d)->buffer); }
    // Offsets count characters, not bytes, and end is exclusive. The cursor lands on start, the
    // selection bound on end.
    static void select_code(Dialog* d, int start, int end) {
        GtkTextIter s, e;
        gtk_text_buffer_get_iter_at_offset(code_buffer(d), &s, start);
        gtk_text_buffer_get_iter_at_offset(code_buffer(d), &e, end);
        gtk_text_buffer_select_range(code_buffer(d), &s, &e);
    }
    // The offsets of the code that carry the placeholder highlight.
    static std::vector<int> highlighted(Dialog* d) {
        GtkTextTag* tag = gtk_text_tag_table_lookup(gtk_text_buffer_get_tag_table(code_buffer(d)), "placeholder");
        std::vector<int> out;
        GtkTextIter it;
        gtk_text_buffer_get_start_iter(code_buffer(d), &it);
        for (; !gtk_text_iter_is_end(&it); gtk_text_iter_forward_char(&it))
            if (gtk_text_iter_has_tag(&it, tag)) out.push_back(gtk_text_iter_get_offset(&it));
        return out;
    }
    // The half-open range written out to compare with highlighted(): span(5, 8) is 5, 6, 7.
    static std::vector<int> span(int start, int end) {
        std::vector<int> out;
        for (int i = start; i < end; ++i) out.push_back(i);
        return out;
    }
    static std::vector<std::pair<int, int>> placeholders(Unit* u) {
        std::vector<std::pair<int, int>> out;
        // The list stays the unit's and is not released here; each element fetched from it is
        // freed after its offsets are read.
        GeeArrayList* l = corvane_interface_intelli_sense_code_unit_get_placeholders(u);
        for (int i = 0; i < gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(l)); ++i) {
            auto* r = static_cast<CorvaneInterfaceIntelliSenseCodeUnitTextUnit*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(l), i));
            out.emplace_back(r->start, r->end);
            corvane_interface_intelli_sense_code_unit_text_unit_free(r);
        }
        return out;
    }
    static void add_range(Unit* u, int start, int end) {
        // The range lives on the stack, so this relies on the list keeping its own duplicate.
        CorvaneInterfaceIntelliSenseCodeUnitTextUnit r{start, end};
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(corvane_interface_intelli_sense_code_unit_get_placeholders(u)), &r);
    }

    Ref<GtkApplication> app;
    FakeBench* bench = nullptr;
};

// Newlines and tabs count as one character each in offsets: condition1 covers 11 to 21, result1 27
// to 34, ends exclusive.
inline const char* const kCaseDirect =
    "CASE\n\tWHEN condition1 THEN result1\n\tWHEN condition2 THEN result2\n\tWHEN conditionN THEN resultN\n\tELSE result\nEND;";

}  // namespace corvane::test
