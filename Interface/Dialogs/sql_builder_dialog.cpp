#include "Interface/Dialogs/sql_builder_dialog.hpp"

#include <glib/gi18n-lib.h>
#include <string>

#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Builder/builder_view.hpp"
#include "Interface/Contracts/iview_executable.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Contracts/iworkbench.hpp"
#include "Interface/Contracts/iworkspace.hpp"
#include "Interface/Helpers/main_window.hpp"
#include "Interface/Objects/Query/query_view.hpp"
#include "Interface/Objects/View/standard_view.hpp"

using Connection = CorvaneBrennicContractsDatabaseIConnection;

struct _CorvaneInterfaceDialogsSqlBuilderDialog {
    GtkWindow parent_instance;
};

struct CorvaneInterfaceDialogsSqlBuilderDialogPrivate {
    CorvaneInterfaceBuilderBuilderView* builder_view = nullptr;  // in the window
    GtkWidget* button_cancel = nullptr;
    GtkWidget* button_ok = nullptr;
    GtkWidget* button_execute = nullptr;
    corvane::Ref<GtkWidget> toggle_entity;  // held, not placed
    GtkWidget* toggle_statement = nullptr;
    corvane::Ref<GtkSizeGroup> size_group;
    corvane::Ref<Connection> connection;
    GtkWidget* workbench = nullptr;  // made insensitive by this window; a weak pointer
    std::string untouched;  // the statement of a builder nothing was chosen in
    bool ended = false;
    bool asking = false;  // the question about the built query is open
    // The text the user had selected in the target editor when the window opened, between two marks
    // of its buffer: the window takes the selection (the display's primary selection) from it.
    corvane::Ref<GtkTextBuffer> selected_in;
    GtkTextMark* selected_start = nullptr;
    GtkTextMark* selected_end = nullptr;
};

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceDialogsSqlBuilderDialog, corvane_interface_dialogs_sql_builder_dialog, GTK_TYPE_WINDOW)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceDialogsSqlBuilderDialog, corvane_interface_dialogs_sql_builder_dialog)

namespace {

using Self = CorvaneInterfaceDialogsSqlBuilderDialog;
#define SELF(o) CORVANE_INTERFACE_DIALOGS_SQL_BUILDER_DIALOG(o)

// Where "OK" and "Execute" write: the editor of the worksheet in front, and the worksheet that runs
// it. Both NULL when the worksheet in front is no SQL worksheet and no view editor.
struct Target {
    CorvaneInterfaceEditorCodeView* editor = nullptr;
    CorvaneInterfaceContractsIViewExecutable* executable = nullptr;
};

Target find_target(Self* self) {
    Target target;
    GtkWidget* workbench = priv(self)->workbench ? priv(self)->workbench : GTK_WIDGET(corvane::ui::main_window());
    if (!workbench || !CORVANE_INTERFACE_CONTRACTS_IS_IDE_IWORKBENCH(workbench)) return target;
    auto* workspace = corvane_interface_contracts_ide_iworkbench_get_workspace(CORVANE_INTERFACE_CONTRACTS_IDE_IWORKBENCH(workbench));
    auto* sheet = workspace ? G_OBJECT(corvane_interface_contracts_ide_iworkspace_get_worksheet(workspace)) : nullptr;
    if (!sheet) return target;
    if (CORVANE_INTERFACE_OBJECTS_IS_QUERY_VIEW(sheet)) {
        target.executable = CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(sheet);
        target.editor = corvane_interface_contracts_iview_executable_get_view_editor(target.executable);
        return target;
    }
    if (!CORVANE_INTERFACE_OBJECTS_IS_STANDARD_VIEW(sheet) || !CORVANE_INTERFACE_CONTRACTS_IS_IVIEW_EXECUTABLE(sheet)) return target;
    target.executable = CORVANE_INTERFACE_CONTRACTS_IVIEW_EXECUTABLE(sheet);
    // Its definition editor, which is also the editor its runs read.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(sheet), "definition")) {
        CorvaneInterfaceEditorCodeView* definition = nullptr;
        g_object_get(sheet, "definition", &definition, nullptr);
        if (definition) {
            target.editor = definition;
            g_object_unref(definition);  // the sheet keeps it
        }
    }
    if (!target.editor) target.editor = corvane_interface_contracts_iview_executable_get_view_editor(target.executable);
    if (!target.editor) target.executable = nullptr;
    return target;
}

void forget_workbench(gpointer data, GObject*) { static_cast<CorvaneInterfaceDialogsSqlBuilderDialogPrivate*>(data)->workbench = nullptr; }

// Gives the workbench back; once.
void restore_workbench(Self* self) {
    auto* p = priv(self);
    if (!p->workbench) return;
    gtk_widget_set_sensitive(p->workbench, TRUE);
    g_object_weak_unref(G_OBJECT(p->workbench), forget_workbench, p);
    p->workbench = nullptr;
}

void restore_selection(Self* self, GtkTextBuffer* buffer);

// Gives the workbench back with the keyboard in the target editor, so that the user goes on typing
// there: over the inserted statement, which is selected, or (nothing inserted) over the text that
// was selected when the window opened, selected again.
void hand_back(Self* self, bool inserted) {
    GtkWidget* workbench = priv(self)->workbench;
    Target target = find_target(self);
    restore_workbench(self);
    if (!workbench) return;
    if (target.editor) {
        if (!inserted) restore_selection(self, GTK_TEXT_BUFFER(target.editor->buffer));
        gtk_widget_grab_focus(GTK_WIDGET(target.editor->editor));
    }
    gtk_window_present(GTK_WINDOW(workbench));
}

void end(Self* self, bool inserted) {
    auto* p = priv(self);
    if (p->ended) return;
    p->ended = true;
    hand_back(self, inserted);
    gtk_window_destroy(GTK_WINDOW(self));
}

// Remembers the selection of the target editor, which is lost as soon as something in this window
// takes the display's primary selection.
void remember_selection(Self* self) {
    auto* p = priv(self);
    Target target = find_target(self);
    if (!target.editor) return;
    GtkTextBuffer* buffer = GTK_TEXT_BUFFER(target.editor->buffer);
    GtkTextIter start, end;
    if (!gtk_text_buffer_get_selection_bounds(buffer, &start, &end)) return;
    p->selected_in = corvane::retain(buffer);
    p->selected_start = gtk_text_buffer_create_mark(buffer, nullptr, &start, TRUE);
    p->selected_end = gtk_text_buffer_create_mark(buffer, nullptr, &end, FALSE);
}

void forget_selection(Self* self) {
    auto* p = priv(self);
    if (!p->selected_in) return;
    gtk_text_buffer_delete_mark(p->selected_in.get(), p->selected_start);
    gtk_text_buffer_delete_mark(p->selected_in.get(), p->selected_end);
    p->selected_start = p->selected_end = nullptr;
    p->selected_in.reset();
}

// Selects again in `buffer` what was selected when the window opened.
void restore_selection(Self* self, GtkTextBuffer* buffer) {
    auto* p = priv(self);
    if (p->selected_in.get() != buffer) return;
    GtkTextIter start, end;
    gtk_text_buffer_get_iter_at_mark(buffer, &start, p->selected_start);
    gtk_text_buffer_get_iter_at_mark(buffer, &end, p->selected_end);
    if (!gtk_text_iter_equal(&start, &end)) gtk_text_buffer_select_range(buffer, &start, &end);
}

// Puts `statement` into `editor`, selected: in place of the selection, or on a line of its own at
// the cursor, so that it never runs into the text around it. One step to undo.
void put_statement(CorvaneInterfaceEditorCodeView* editor, const char* statement) {
    GtkTextBuffer* buffer = GTK_TEXT_BUFFER(editor->buffer);
    gtk_text_buffer_begin_user_action(buffer);
    if (!gtk_text_buffer_delete_selection(buffer, TRUE, TRUE)) {
        GtkTextIter at;
        gtk_text_buffer_get_iter_at_mark(buffer, &at, gtk_text_buffer_get_insert(buffer));
        if (!gtk_text_iter_starts_line(&at)) {
            gtk_text_buffer_insert(buffer, &at, "\n", -1);
            gtk_text_buffer_place_cursor(buffer, &at);
        }
        if (!gtk_text_iter_ends_line(&at) && !g_str_has_suffix(statement, "\n")) {
            gtk_text_buffer_insert(buffer, &at, "\n", -1);
            gtk_text_iter_backward_char(&at);
            gtk_text_buffer_place_cursor(buffer, &at);
        }
    }
    corvane_interface_editor_code_view_insert(editor, statement);
    gtk_text_buffer_end_user_action(buffer);
}

// Whether there is a statement to give: one edited by hand in the statement pane, or one whose FROM
// page names a table. Without, the user is told that a table is needed and the window stays.
bool statement_ready(Self* self) {
    auto* view = priv(self)->builder_view;
    if (corvane::builder::statement_edited(view) || corvane::builder::has_table(view)) return true;
    corvane_interface_dialogs_message_box_warning(GTK_WIDGET(self), _("Choose a table first"),
                                                  _("The statement selects from nothing yet: pick a table on the FROM page."));
    return false;
}

// Puts the statement into the target's editor, selected; gives the target (empty without one). The
// statement is the one the user made: a hand edit of the statement pane is kept.
Target insert_statement(Self* self) {
    Target target = find_target(self);
    if (!target.editor) return target;
    const std::string text = corvane::builder::statement_made(priv(self)->builder_view);
    restore_selection(self, GTK_TEXT_BUFFER(target.editor->buffer));
    put_statement(target.editor, text.c_str());
    return target;
}

void ok_clicked(GtkButton*, gpointer data) {
    auto* self = SELF(data);
    if (!statement_ready(self)) return;
    insert_statement(self);
    end(self, true);
}

void execute_clicked(GtkButton*, gpointer data) {
    auto* self = SELF(data);
    if (!statement_ready(self)) return;
    Target target = insert_statement(self);
    // The inserted statement is the editor's selection: that is what runs.
    if (target.executable) corvane_interface_contracts_iview_executable_parse_and_execute_sql(target.executable, nullptr, nullptr);
    end(self, true);
}

void cancel_clicked(GtkButton*, gpointer data) { end(SELF(data), false); }

void statement_clicked(GtkButton*, gpointer data) {
    GtkWidget* statement = GTK_WIDGET(priv(SELF(data))->builder_view->statement);
    if (statement) gtk_widget_set_visible(statement, !gtk_widget_get_visible(statement));
}

void entity_clicked(GtkButton*, gpointer) {}

// Whether the user has built something: the statement differs from an untouched builder's.
bool holds_query(Self* self) {
    auto* p = priv(self);
    if (!p->connection) return false;
    if (corvane::builder::statement_edited(p->builder_view)) return true;
    corvane::CString text(corvane_interface_builder_builder_view_build_statements(p->builder_view));
    return corvane::str_or(text.get()) != p->untouched;
}

gboolean close_request(GtkWindow* window, gpointer) {
    auto* self = SELF(window);
    auto* p = priv(self);
    if (p->ended) return FALSE;
    if (p->asking) return TRUE;
    if (holds_query(self)) {
        // Escape (which also closes the pickers) or the window manager would lose the built query:
        // the user is asked first.
        p->asking = true;
        const gchar* buttons[] = {_("Cancel"), _("Discard")};
        corvane_interface_dialogs_message_box_ask_confirm(GTK_WIDGET(self), _("Discard the query you built?"), "", buttons, 2,
            [](GObject*, GAsyncResult* result, gpointer data) {
                auto keep = corvane::Ref<Self>::adopt(SELF(data));
                priv(keep.get())->asking = false;
                if (corvane_interface_dialogs_message_box_ask_confirm_finish(result) == 1) end(keep.get(), false);
            }, g_object_ref(self));
        return TRUE;
    }
    // Nothing built: the window goes like after "Cancel".
    p->ended = true;
    hand_back(self, false);
    return FALSE;
}

GtkWidget* bar_button(const char* label, const char* css_class) {
    GtkWidget* button = gtk_button_new_with_label(label);
    gtk_widget_set_halign(button, GTK_ALIGN_END);
    if (css_class) gtk_widget_add_css_class(button, css_class);
    return button;
}

}  // namespace

static void dispose(GObject* obj) {
    // A window destroyed some other way (the program quitting) still gives the workbench back.
    restore_workbench(SELF(obj));
    forget_selection(SELF(obj));
    G_OBJECT_CLASS(corvane_interface_dialogs_sql_builder_dialog_parent_class)->dispose(obj);
}

static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(SELF(obj)));
    G_OBJECT_CLASS(corvane_interface_dialogs_sql_builder_dialog_parent_class)->finalize(obj);
}

static void corvane_interface_dialogs_sql_builder_dialog_class_init(CorvaneInterfaceDialogsSqlBuilderDialogClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->dispose = dispose;
    oc->finalize = finalize;
    // The window has no close button ("window.close" is off), yet Escape closes it (asking first
    // when a query was built).
    corvane::ui::close_on_escape(GTK_WIDGET_CLASS(klass));
}

static void corvane_interface_dialogs_sql_builder_dialog_init(Self* self) {
    auto* p = corvane::priv_construct(priv(self));
    auto* window = GTK_WINDOW(self);
    gtk_window_set_modal(window, FALSE);
    gtk_window_set_hide_on_close(window, FALSE);
    gtk_window_set_deletable(window, FALSE);
    gtk_window_set_resizable(window, TRUE);
    gtk_window_set_title(window, _("SQL builder"));
    gtk_window_set_default_size(window, 800, 475);
    g_signal_connect(self, "close-request", G_CALLBACK(close_request), nullptr);

    GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 5);
    gtk_widget_set_margin_start(content, 5);
    gtk_widget_set_margin_end(content, 5);
    gtk_widget_set_margin_top(content, 5);
    gtk_widget_set_margin_bottom(content, 5);
    p->builder_view = corvane_interface_builder_builder_view_new();
    gtk_box_append(GTK_BOX(content), GTK_WIDGET(p->builder_view));

    GtkWidget* bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5);
    gtk_widget_set_hexpand(bar, TRUE);
    p->toggle_statement = gtk_toggle_button_new();
    gtk_button_set_icon_name(GTK_BUTTON(p->toggle_statement), "go-last-symbolic");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(p->toggle_statement), TRUE);
    gtk_widget_set_tooltip_text(p->toggle_statement, _("Show or hide statement view"));
    g_signal_connect(p->toggle_statement, "clicked", G_CALLBACK(statement_clicked), self);
    gtk_box_append(GTK_BOX(bar), p->toggle_statement);
    GtkWidget* filler = gtk_label_new("");
    gtk_widget_set_hexpand(filler, TRUE);
    gtk_box_append(GTK_BOX(bar), filler);
    p->button_cancel = bar_button(_("Cancel"), nullptr);
    p->button_ok = bar_button(_("OK"), "suggested-action");
    p->button_execute = bar_button(_("Execute"), nullptr);
    g_signal_connect(p->button_cancel, "clicked", G_CALLBACK(cancel_clicked), self);
    g_signal_connect(p->button_ok, "clicked", G_CALLBACK(ok_clicked), self);
    g_signal_connect(p->button_execute, "clicked", G_CALLBACK(execute_clicked), self);
    gtk_box_append(GTK_BOX(bar), p->button_cancel);
    gtk_box_append(GTK_BOX(bar), p->button_ok);
    gtk_box_append(GTK_BOX(bar), p->button_execute);
    gtk_box_append(GTK_BOX(content), bar);

    p->size_group = corvane::adopt(gtk_size_group_new(GTK_SIZE_GROUP_BOTH));
    gtk_size_group_add_widget(p->size_group.get(), p->button_ok);
    gtk_size_group_add_widget(p->size_group.get(), p->button_cancel);
    gtk_size_group_add_widget(p->size_group.get(), p->button_execute);

    GtkWidget* entity = gtk_toggle_button_new();
    p->toggle_entity = corvane::retain(entity);  // sinks the floating reference
    gtk_button_set_icon_name(GTK_BUTTON(entity), "go-first-symbolic");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(entity), TRUE);
    gtk_widget_set_tooltip_text(entity, _("Show or hide entity view"));
    g_signal_connect(entity, "clicked", G_CALLBACK(entity_clicked), self);

    gtk_window_set_child(window, content);
}

CorvaneInterfaceDialogsSqlBuilderDialog* corvane_interface_dialogs_sql_builder_dialog_new(void) {
    auto* self = SELF(g_object_new(CORVANE_INTERFACE_DIALOGS_TYPE_SQL_BUILDER_DIALOG, nullptr));
    auto* p = priv(self);
    if (GtkWindow* workbench = corvane::ui::main_window()) {
        gtk_window_set_transient_for(GTK_WINDOW(self), workbench);
        p->workbench = GTK_WIDGET(workbench);
        g_object_weak_ref(G_OBJECT(workbench), forget_workbench, p);
        remember_selection(self);  // before anything here takes it
        gtk_widget_set_sensitive(p->workbench, FALSE);
    }
    return self;
}

void corvane_interface_dialogs_sql_builder_dialog_initialize(Self* self, Connection* connection) {
    g_return_if_fail(CORVANE_INTERFACE_DIALOGS_IS_SQL_BUILDER_DIALOG(self));
    g_return_if_fail(connection != NULL);
    auto* p = priv(self);
    p->connection = corvane::retain(connection);
    corvane_interface_builder_builder_view_initialize(p->builder_view, connection);
    corvane::CString text(corvane_interface_builder_builder_view_build_statements(p->builder_view));
    p->untouched = corvane::str_or(text.get());
}
