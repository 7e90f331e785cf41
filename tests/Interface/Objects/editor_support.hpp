// An object editor (a worksheet with pages and an SQL Preview) in a window of its own, bound to a
// connection to a scratch database of the test server, with drivers for its pages and readers for
// its preview and its error notes.
#pragma once

#include <gtest/gtest.h>
#include <adwaita.h>
#include <libpanel.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <string>
#include <vector>

#include "Interface/Dialogs/input_dialog.hpp"
#include "Interface/Objects/comment_page.hpp"
#include "Interface/Objects/preview_page.hpp"
#include "Interface/Objects/worksheet.hpp"
#include "tests/Interface/Objects/Query/query_view_support.hpp"
#include "tests/Interface/chooser_support.hpp"

namespace corvane::test {

using Sheet = CorvaneInterfaceObjectsWorksheet;

// Answers the name prompt of a save with `name`, as its OK button does.
inline bool answer_prompt(const std::string& name) {
    GtkWindow* prompt = nullptr;
    if (!spin_until([&] {
            for (GtkWindow* w : visible_windows(CORVANE_INTERFACE_DIALOGS_TYPE_INPUT_DIALOG)) prompt = w;
            return prompt != nullptr;
        }, 10000))
        return false;
    spin_for(200);  // a dialog closed the moment it shows trips GTK 4.8
    auto* entry = GTK_ENTRY(gtk_widget_get_template_child(GTK_WIDGET(prompt), CORVANE_INTERFACE_DIALOGS_TYPE_INPUT_DIALOG, "entry_user_text"));
    gtk_editable_set_text(GTK_EDITABLE(entry), name.c_str());
    auto hold = retain(prompt);
    g_signal_emit_by_name(prompt, "response", name.c_str());
    gtk_window_destroy(prompt);
    return true;
}

// The longest an editor's load or save is waited for: a plain build needs a second or two, a
// sanitized one while the whole run shares the machine several times a minute.
constexpr int kEditorOutcome = 120000;

struct EditorFixture {
    ScratchDb db{"ed"};
    Ref<Conn> conn = open_connection(db.name());
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    Sheet* sheet = nullptr;
    GtkNotebook* book = nullptr;

    // Shows `editor` (a new worksheet) and initializes it for the names; waits until its pages are
    // initialized (and, for an existing object, loaded: `ready` tells when).
    void open(Sheet* editor, GtkNotebook* notebook, const std::string& database, const std::string& schema, const std::string& object,
              const std::function<bool()>& ready, const std::string& extend = "") {
        close_sheet();  // a page opened again: the one it replaces leaves first
        sheet = editor;
        g_object_add_weak_pointer(G_OBJECT(sheet), reinterpret_cast<gpointer*>(&sheet));
        book = notebook;
        gtk_window_set_default_size(window, 1000, 1400);
        gtk_window_set_child(window, GTK_WIDGET(sheet));
        gtk_window_present(window);
        corvane_interface_objects_worksheet_initialize(sheet, conn.get(), database.c_str(), schema.c_str(), object.c_str(), extend.c_str());
        ASSERT_TRUE(spin_until(ready, kEditorOutcome));
        spin_for(50);
    }
    // Tells the page it leaves, as a workspace does before its connection goes: work still queued
    // for the page (which may outlive its window) then touches nothing of the connection.
    void close_sheet() {
        if (!sheet) return;
        g_object_remove_weak_pointer(G_OBJECT(sheet), reinterpret_cast<gpointer*>(&sheet));
        corvane_interface_objects_worksheet_closing(std::exchange(sheet, nullptr));
    }
    ~EditorFixture() {
        close_notes();
        close_sheet();
        gtk_window_destroy(window);
        spin_for(10);
    }

    template <typename T>
    T* child(GtkWidget* page, GType type, const char* name) const {
        return reinterpret_cast<T*>(gtk_widget_get_template_child(page, type, name));
    }
    GtkWidget* page_at(int i) const { return gtk_notebook_get_nth_page(book, i); }
    int pages() const { return gtk_notebook_get_n_pages(book); }
    bool modified() const { return panel_widget_get_modified(PANEL_WIDGET(sheet)); }
    std::string title() const { return str_or(panel_widget_get_title(PANEL_WIDGET(sheet))); }

    static std::string text_of(CorvaneInterfaceEditorCodeView* view) {
        GtkTextIter a, b;
        gtk_text_buffer_get_bounds(GTK_TEXT_BUFFER(view->buffer), &a, &b);
        CString t(gtk_text_buffer_get_text(GTK_TEXT_BUFFER(view->buffer), &a, &b, FALSE));
        return t.get();
    }
    // Types `text` into the Comment page.
    void comment(const std::string& text) {
        for (int i = 0; i < pages(); i++)
            if (CORVANE_INTERFACE_OBJECTS_IS_COMMENT_PAGE(page_at(i)))
                gtk_text_buffer_set_text(GTK_TEXT_BUFFER(CORVANE_INTERFACE_OBJECTS_COMMENT_PAGE(page_at(i))->editor_comment->buffer),
                                         text.c_str(), -1);
    }
    // The same for an SQL Preview that is a PreviewPage.
    std::string preview(CorvaneInterfaceObjectsPreviewPage* page) {
        return preview(reinterpret_cast<CorvaneInterfaceEditorCodeView*>(
            gtk_widget_get_template_child(GTK_WIDGET(page), CORVANE_INTERFACE_OBJECTS_TYPE_PREVIEW_PAGE, "editor_preview")));
    }
    // Switches to the SQL Preview tab and returns what it shows.
    std::string preview(CorvaneInterfaceEditorCodeView* editor_preview) {
        gtk_notebook_set_current_page(book, 0);
        gtk_notebook_set_current_page(book, pages() - 1);
        spin_for(10);
        std::string out = text_of(editor_preview);
        gtk_notebook_set_current_page(book, 0);
        return out;
    }
    // Saves and waits for the save to end.
    // A save that ends after the wait gave up finds its flag still there.
    void save() {
        auto* done = new std::shared_ptr<bool>(std::make_shared<bool>(false));
        std::shared_ptr<bool> flag = *done;
        corvane_interface_objects_worksheet_save(sheet, [](GObject* source, GAsyncResult* result, gpointer d) {
            corvane_interface_objects_worksheet_save_finish(CORVANE_INTERFACE_OBJECTS_WORKSHEET(source), result);
            auto* held = static_cast<std::shared_ptr<bool>*>(d);
            **held = true;
            delete held;
        }, done);
        ASSERT_TRUE(spin_until([&] { return *flag; }, kEditorOutcome));
        spin_for(50);
    }
    // The headings of the error notes shown now.
    std::vector<std::string> notes() const {
        std::vector<std::string> out;
        for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG)) out.push_back(str_or(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(w))));
        return out;
    }
    // The bodies of the error notes shown now, in the same order.
    std::vector<std::string> bodies() const {
        std::vector<std::string> out;
        for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG)) out.push_back(str_or(adw_message_dialog_get_body(ADW_MESSAGE_DIALOG(w))));
        return out;
    }
    void close_notes() {
        for (GtkWindow* w : visible_windows(ADW_TYPE_MESSAGE_DIALOG)) gtk_window_destroy(w);
        spin_for(10);
    }
};

// What an asynchronous save step ended with: its finish's answer and error.
struct Step {
    bool done = false, ok = false;
    std::string error;
    // For the step's callback, with what its finish gave.
    void end(bool answer, const GError* e) {
        ok = answer;
        error = e ? e->message : "";
        done = true;
    }
    bool wait() { return spin_until([&] { return done; }, kEditorOutcome); }
};

// Another session of the test holding the system catalogue `catalog` (pg_trigger, pg_index, …)
// locked (ACCESS EXCLUSIVE in an open transaction) until release: whatever reads it waits. Meanwhile
// a timeout counts the turns of the main loop. When the main loop, once it turned, stands still for
// seconds (a read on the main thread waiting on the lock), a watchdog lets the lock go so that the
// test goes on and fails (stalled) rather than hangs.
class CatalogLock {
public:
    CatalogLock(const std::string& database, const std::string& catalog) : conn_(pg_connect(database)) {
        pg_exec(conn_, "BEGIN");
        pg_exec(conn_, "LOCK TABLE pg_catalog." + catalog + " IN ACCESS EXCLUSIVE MODE");
        tick_ = g_timeout_add(10, [](gpointer data) -> gboolean {
            static_cast<std::atomic<int>*>(data)->fetch_add(1);
            return G_SOURCE_CONTINUE;
        }, &ticks_);
        watchdog_ = std::thread([this] {
            std::unique_lock<std::mutex> hold(mutex_);
            int seen = ticks_;
            while (!cv_.wait_for(hold, std::chrono::seconds(5), [this] { return stop_; })) {
                if (ticks_ == 0 || ticks_ != seen) {
                    seen = ticks_;
                    continue;
                }
                PQclear(PQexec(conn_, "ROLLBACK"));
                stalled_ = true;
                return;
            }
        });
    }
    ~CatalogLock() {
        release();
        g_source_remove(tick_);
        PQfinish(conn_);
    }
    CatalogLock(const CatalogLock&) = delete;
    CatalogLock& operator=(const CatalogLock&) = delete;
    // Whether the main loop stood still while the lock was held (the watchdog then let it go).
    bool stalled() const { return stalled_; }
    // Waits until the main loop has turned `n` more times (FALSE when it stood still instead).
    bool turns(int n) {
        const int from = ticks_;
        return spin_until([&] { return stalled_ || ticks_ >= from + n; }, kEditorOutcome) && !stalled_;
    }
    // Starts the editor's read of its object again (what Read Again does) while the lock is held;
    // read_ended() tells when it has ended.
    void read_again(Sheet* sheet) {
        *read_ = false;
        corvane_interface_objects_worksheet_load(sheet, [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::shared_ptr<bool>> ended(static_cast<std::shared_ptr<bool>*>(data));
            corvane_interface_objects_worksheet_load_finish(CORVANE_INTERFACE_OBJECTS_WORKSHEET(source), result);
            **ended = true;
        }, new std::shared_ptr<bool>(read_));
    }
    bool read_ended() const { return *read_; }
    // Ends the transaction: the lock goes.
    void release() {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            stop_ = true;
        }
        cv_.notify_all();
        if (watchdog_.joinable()) watchdog_.join();
        if (!stalled_ && !released_) PQclear(PQexec(conn_, "ROLLBACK"));
        released_ = true;
    }

private:
    PGconn* conn_;
    guint tick_ = 0;
    std::atomic<int> ticks_{0};
    std::atomic<bool> stalled_{false};
    bool released_ = false;
    bool stop_ = false;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::thread watchdog_;
    std::shared_ptr<bool> read_ = std::make_shared<bool>(false);  // outlives the lock, for a read that ends late
};

G_GNUC_BEGIN_IGNORE_DEPRECATIONS
inline bool select_id(GtkComboBoxText* combo, const std::string& id) { return gtk_combo_box_set_active_id(GTK_COMBO_BOX(combo), id.c_str()); }
inline std::string active_id(GtkComboBoxText* combo) { return str_or(gtk_combo_box_get_active_id(GTK_COMBO_BOX(combo))); }
inline int entries(GtkComboBoxText* combo) {
    GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(combo));
    return model ? gtk_tree_model_iter_n_children(model, nullptr) : 0;
}
G_GNUC_END_IGNORE_DEPRECATIONS

}  // namespace corvane::test
