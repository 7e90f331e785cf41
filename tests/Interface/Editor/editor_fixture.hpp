// Shared pieces of the editor widget tests: a CodeView in a shown window, its bar children by
// template id, synchronous load/save and key presses delivered to a key controller.
#pragma once

#include <gtest/gtest.h>
#include <adwaita.h>
#include <string>

#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Interface/Editor/code_view.hpp"
#include "tests/support/test_support.hpp"

namespace corvane::test {

// Gives each test a fresh code view in a window of its own, mapped before the test body runs and
// destroyed after it. The helpers read and change the view's text buffer directly, with offsets
// counted in characters, not bytes. Loading and saving start the asynchronous call and run the
// main loop until its callback has stored the outcome, so a test can use them like plain calls.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = GTK_WINDOW(gtk_window_new());
        gtk_window_set_default_size(window, 600, 400);
        view = corvane_interface_editor_code_view_new();
        gtk_window_set_child(window, GTK_WIDGET(view));
        gtk_window_present(window);
        // Presenting only requests the window; it is mapped as the main loop runs. A failure here
        // keeps the test body from running.
        ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(view)); }));
    }
    void TearDown() override { gtk_window_destroy(window); }

    // The cast is unchecked, so T has to match the real type of the child, and id has to be one
    // that the class binds from its template.
    template <typename T = GtkWidget> T* part(const char* id) const {
        return reinterpret_cast<T*>(
            gtk_widget_get_template_child(GTK_WIDGET(view), CORVANE_INTERFACE_EDITOR_TYPE_CODE_VIEW, id));
    }
    GtkTextBuffer* buffer() const { return GTK_TEXT_BUFFER(view->buffer); }

    std::string whole_text() const {
        GtkTextIter s, e;
        gtk_text_buffer_get_bounds(buffer(), &s, &e);
        // TRUE includes text that a tag makes invisible, so the result is the full content and not
        // just what is displayed.
        CString t(gtk_text_buffer_get_text(buffer(), &s, &e, TRUE));
        return t.get();
    }
    // The selected text, or "" with the cursor's offset in `cursor`.
    std::string selected(int* start = nullptr, int* end = nullptr) const {
        GtkTextIter s, e;
        // The bounds come in ascending order even for a selection made backwards; with nothing
        // selected both sit at the cursor, and start and end receive the same offset.
        gtk_text_buffer_get_selection_bounds(buffer(), &s, &e);
        if (start) *start = gtk_text_iter_get_offset(&s);
        if (end) *end = gtk_text_iter_get_offset(&e);
        CString t(gtk_text_buffer_get_text(buffer(), &s, &e, TRUE));
        return t.get();
    }
    int cursor() const {
        GtkTextIter it;
        // The insert mark is the moving end of a selection, so with text selected this may be
        // either of its bounds.
        gtk_text_buffer_get_iter_at_mark(buffer(), &it, gtk_text_buffer_get_insert(buffer()));
        return gtk_text_iter_get_offset(&it);
    }
    void put_cursor(int offset) const {
        GtkTextIter it;
        gtk_text_buffer_get_iter_at_offset(buffer(), &it, offset);
        // Moves both the insert mark and the selection bound, which drops an existing selection.
        gtk_text_buffer_place_cursor(buffer(), &it);
    }
    std::string position() const {
        CString p(corvane_interface_editor_code_view_get_position(view));
        return p.get();
    }

    // Runs load or save to completion; returns the error message, "" on success.
    std::string load(const std::string& path) { return finish(path, true); }
    std::string save(const std::string& path) { return finish(path, false); }

    static gboolean press(gpointer controller, guint keyval, GdkModifierType state = GdkModifierType(0)) {
        gboolean consumed = FALSE;
        // Emits the signal on this one controller only, with keycode 0; an unconsumed key is not
        // passed on to other controllers.
        g_signal_emit_by_name(controller, "key-pressed", keyval, 0u, state, &consumed);
        return consumed;
    }

    GtkWindow* window = nullptr;
    CorvaneInterfaceEditorCodeView* view = nullptr;

private:
    std::string finish(const std::string& path, bool loading) {
        struct Outcome { bool done = false; std::string error; bool loading; } out;
        out.loading = loading;
        // Captures nothing, so that it converts to a C callback; what it needs, including which
        // finish function matches the started call, travels through out.
        auto cb = [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* o = static_cast<Outcome*>(data);
            Error error;
            auto* v = CORVANE_INTERFACE_EDITOR_CODE_VIEW(source);
            if (o->loading) corvane_interface_editor_code_view_load_finish(v, result, error.out());
            else corvane_interface_editor_code_view_save_finish(v, result, error.out());
            if (error) o->error = error->message;
            o->done = true;
        };
        if (loading) corvane_interface_editor_code_view_load(view, path.c_str(), cb, &out);
        else corvane_interface_editor_code_view_save(view, path.c_str(), cb, &out);
        // A large file on a busy machine takes its time.
        EXPECT_TRUE(spin_until([&] { return out.done; }, 60000));
        return out.error;
    }
};

}  // namespace corvane::test
