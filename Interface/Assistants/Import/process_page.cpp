#include "Interface/Assistants/Import/process_page.hpp"

#include <glib/gi18n-lib.h>
#include <string>

#include "Brennic/Contracts/Data/iimporter.hpp"
#include "Brennic/Contracts/Log/ilog_handler.hpp"
#include "Brennic/Contracts/Log/ilog_manager.hpp"
#include "Brennic/Contracts/Log/ilogger.hpp"
#include "Brennic/Foundation/logging_service.hpp"
#include "Brennic/Meta/meta_object.hpp"
#include "Brennic/Supports/Log/delegate_handler.hpp"
#include "Common/ref.hpp"
#include "Interface/Assistants/Export/process_page.hpp"
#include "Interface/Assistants/page_lists.hpp"
#include "Interface/Widgets/plain_text_view.hpp"
#include "Providers/Contracts/row_model.hpp"
#include "Providers/Contracts/value_object.hpp"

using namespace corvane;
namespace pl = corvane::ui::assistant;

// ---------------------------------------------------------------- ProcessPage

using Self = CorvaneInterfaceAssistantsImportProcessPage;

struct _CorvaneInterfaceAssistantsImportProcessPage {
    CorvaneInterfaceAssistantsBasePage parent_instance;
    CorvaneInterfaceAssistantsImportImportAssistant* assistant;  // owns the page; cleared when the window goes
    GtkProgressBar* progress;
    CorvaneInterfaceWidgetsPlainTextView* log_view;
    CorvaneBrennicContractsLogILogHandler* handler;
    guint start_source;
    guint delay;
    gboolean disposed;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceAssistantsImportProcessPage, corvane_interface_assistants_import_process_page,
                    CORVANE_INTERFACE_ASSISTANTS_TYPE_BASE_PAGE)

namespace {

GeeHashMap* options_of(Self* self) {
    return corvane_interface_assistants_assistant_get_options(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(self->assistant));
}

void set_cursor(Self* self, const char* name) {
    GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(self));
    if (root) gtk_widget_set_cursor_from_name(GTK_WIDGET(root), name);
}

void detach_log(Self* self) {
    if (!self->handler) return;
    auto* manager = corvane_brennic_foundation_logging_service_get_manager();
    if (manager) corvane_brennic_contracts_log_ilogger_delete_handler(corvane_brennic_contracts_log_ilog_manager_get_main(manager), self->handler);
    g_clear_object(&self->handler);
}

void attach_log(Self* self) {
    detach_log(self);
    self->handler = CORVANE_BRENNIC_CONTRACTS_LOG_ILOG_HANDLER(
        corvane_brennic_supports_log_delegate_handler_new(corvane_interface_assistants_import_process_page_push_log_to_gui, nullptr, self));
    corvane_brennic_contracts_log_ilog_handler_set_threshold(self->handler, 2);
    auto* manager = corvane_brennic_foundation_logging_service_get_manager();
    if (manager) corvane_brennic_contracts_log_ilogger_append_handler(corvane_brennic_contracts_log_ilog_manager_get_main(manager), self->handler);
    corvane_brennic_foundation_logging_service_info(nullptr, "register GUI log handler.");
}

void finish(Self* self, const std::string& summary) {
    pl::set_option(options_of(self), "SUMMARY", summary);
    gtk_progress_bar_set_fraction(self->progress, 1.0);
    set_cursor(self, "default");
    corvane_interface_assistants_base_page_set_state(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self),
                                                     CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_COMPLETED);
}

void imported(GObject* source, GAsyncResult* result, gpointer data) {
    Ref<Self> page = adopt(static_cast<Self*>(data));
    Error error;
    gint64 rows = corvane_brennic_contracts_data_iimporter_import_from_file_finish(CORVANE_BRENNIC_CONTRACTS_DATA_IIMPORTER(source), result,
                                                                                  error.out());
    Self* self = page.get();
    auto task = adopt(static_cast<GTask*>(g_object_steal_data(G_OBJECT(self), "import-task")));
    // A window closed meanwhile: the import completed or rolled back on the engine's connection, and
    // no widget of it is touched. The running import holds the page, so the page outlives the window
    // undisposed: the cleared assistant is what tells.
    if (!self->disposed && self->assistant) {
        std::string summary;
        if (rows >= 0) {
            CString text(g_strdup_printf("Import %lld data rows successfully.", static_cast<long long>(rows)));
            summary = text.get();
        } else {
            CString text(g_strdup_printf("Import data failed: %s.", error ? error->message : ""));
            summary = text.get();
        }
        finish(self, summary);
    }
    if (task) g_task_return_int(task.get(), rows);
}

gboolean start_timeout(gpointer data) {
    auto* self = static_cast<Self*>(data);
    self->start_source = 0;
    corvane_interface_assistants_import_process_page_import_data_to_table(self, nullptr, nullptr);
    return G_SOURCE_REMOVE;
}

void real_initialize(CorvaneInterfaceAssistantsBasePage* page) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_IMPORT_PROCESS_PAGE(page);
    auto* extractor = corvane_interface_assistants_import_import_assistant_get_extractor(self->assistant);
    if (extractor) {
        GeeHashMap* target = corvane_brennic_contracts_data_iexporter_get_options(extractor);
        GeeMapIterator* it = gee_abstract_map_map_iterator(GEE_ABSTRACT_MAP(options_of(self)));
        while (gee_map_iterator_next(it)) {
            auto* key = static_cast<gchar*>(gee_map_iterator_get_key(it));
            auto* value = static_cast<gchar*>(gee_map_iterator_get_value(it));
            gee_abstract_map_set(GEE_ABSTRACT_MAP(target), key, value);
            g_free(key);
            g_free(value);
        }
        g_object_unref(it);
    }
    corvane_interface_assistants_base_page_set_state(page, CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_INITIALIZED);
    // The pending start belongs to the page: dispose removes it, so it never runs on a page that is gone.
    self->start_source = g_timeout_add(self->delay, start_timeout, self);
}

void dispose(GObject* object) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_IMPORT_PROCESS_PAGE(object);
    self->disposed = TRUE;
    if (self->assistant) g_object_remove_weak_pointer(G_OBJECT(self->assistant), reinterpret_cast<gpointer*>(&self->assistant));
    self->assistant = nullptr;
    if (self->start_source) g_source_remove(self->start_source);
    self->start_source = 0;
    detach_log(self);
    G_OBJECT_CLASS(corvane_interface_assistants_import_process_page_parent_class)->dispose(object);
}

GtkWidget* start_label(const char* text) {
    GtkWidget* label = gtk_label_new(text);
    gtk_widget_set_halign(label, GTK_ALIGN_START);
    return label;
}

}  // namespace

static void corvane_interface_assistants_import_process_page_class_init(CorvaneInterfaceAssistantsImportProcessPageClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->initialize = real_initialize;
}

static void corvane_interface_assistants_import_process_page_init(Self* self) {
    corvane_interface_assistants_base_page_set_title(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self), _("Process progress"));
    gtk_orientable_set_orientation(GTK_ORIENTABLE(self), GTK_ORIENTATION_VERTICAL);
    gtk_box_set_spacing(GTK_BOX(self), 5);
    self->delay = 3000;
    GtkWidget* top = gtk_box_new(GTK_ORIENTATION_VERTICAL, 5);
    gtk_box_append(GTK_BOX(top), start_label(_("Data process progress")));
    self->progress = GTK_PROGRESS_BAR(gtk_progress_bar_new());
    gtk_progress_bar_set_fraction(self->progress, 0);
    gtk_box_append(GTK_BOX(top), GTK_WIDGET(self->progress));
    gtk_box_append(GTK_BOX(self), top);
    GtkWidget* bottom = gtk_box_new(GTK_ORIENTATION_VERTICAL, 5);
    gtk_widget_set_vexpand(bottom, TRUE);
    GtkWidget* label = start_label(_("Data process log"));
    gtk_widget_set_vexpand(label, FALSE);
    gtk_box_append(GTK_BOX(bottom), label);
    self->log_view = CORVANE_INTERFACE_WIDGETS_PLAIN_TEXT_VIEW(corvane_interface_widgets_plain_text_view_new());
    gtk_widget_set_vexpand(GTK_WIDGET(self->log_view), TRUE);
    gtk_box_append(GTK_BOX(bottom), GTK_WIDGET(self->log_view));
    gtk_box_append(GTK_BOX(self), bottom);
}

Self* corvane_interface_assistants_import_process_page_new(CorvaneInterfaceAssistantsImportImportAssistant* assistant) {
    g_return_val_if_fail(assistant != NULL, nullptr);
    auto* self = CORVANE_INTERFACE_ASSISTANTS_IMPORT_PROCESS_PAGE(g_object_new(CORVANE_INTERFACE_ASSISTANTS_IMPORT_TYPE_PROCESS_PAGE, nullptr));
    self->assistant = assistant;
    g_object_add_weak_pointer(G_OBJECT(assistant), reinterpret_cast<gpointer*>(&self->assistant));
    return self;
}

void corvane_interface_assistants_import_process_page_import_data_to_table(Self* self, GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_PROCESS_PAGE(self));
    auto task = adopt(g_task_new(self, nullptr, callback, user_data));
    if (self->disposed || !self->assistant || !corvane_interface_assistants_import_import_assistant_get_model(self->assistant)) {
        g_task_return_int(task.get(), 0);  // no preview was ever loaded: nothing is imported
        return;
    }
    set_cursor(self, "wait");
    attach_log(self);
    gtk_progress_bar_set_fraction(self->progress, 0);
    auto* extractor = corvane_interface_assistants_import_import_assistant_get_extractor(self->assistant);
    auto* connection = corvane_interface_assistants_import_import_assistant_get_connection(self->assistant);
    auto* table = corvane_interface_assistants_import_import_assistant_get_table(self->assistant);
    if (!extractor || !CORVANE_BRENNIC_CONTRACTS_DATA_IS_IIMPORTER(extractor) || !table) {
        finish(self, std::string("Import data failed: ") + _("No data format was chosen.") + ".");
        g_task_return_int(task.get(), -1);
        return;
    }
    // The import writes into the connection's own database, while the listings may name another one
    // of the same server: a table there is never written under the same name here.
    std::string database = pl::option(options_of(self), "DATABASE");
    CString own_name(corvane_interface_assistants_import_import_assistant_own_database(self->assistant));
    std::string own = own_name ? own_name.get() : "";
    if (!database.empty() && !own.empty() && database != own) {
        CString text(g_strdup_printf(_("the table is in database \"%s\", but this connection writes into \"%s\""), database.c_str(), own.c_str()));
        corvane_brennic_foundation_logging_service_error(nullptr, "%s", text.get());
        finish(self, std::string("Import data failed: ") + text.get() + ".");
        g_task_return_int(task.get(), -1);
        return;
    }
    g_object_set_data_full(G_OBJECT(self), "import-task", task.release(), g_object_unref);
    corvane_brennic_contracts_data_iimporter_import_from_file_async(CORVANE_BRENNIC_CONTRACTS_DATA_IIMPORTER(extractor), connection, table, nullptr,
                                                                    nullptr, imported, g_object_ref(self));
}

void corvane_interface_assistants_import_process_page_push_log_to_gui(GObject* object, gint level, const gchar* text, gpointer) {
    if (!CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_PROCESS_PAGE(object)) return;
    auto* self = CORVANE_INTERFACE_ASSISTANTS_IMPORT_PROCESS_PAGE(object);
    if (self->disposed) return;
    corvane_interface_assistants_export_process_page_append_log(corvane_interface_widgets_plain_text_view_get_view(self->log_view), level, text);
}

gchar* corvane_interface_assistants_import_process_page_get_log(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_PROCESS_PAGE(self), nullptr);
    return corvane_interface_widgets_plain_text_view_get_text(self->log_view);
}

void corvane_interface_assistants_import_process_page_set_delay(Self* self, guint delay) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_PROCESS_PAGE(self));
    self->delay = delay;
}

// ---------------------------------------------------------------- SummaryPage

struct _CorvaneInterfaceAssistantsImportSummaryPage {
    CorvaneInterfaceAssistantsBasePage parent_instance;
    CorvaneInterfaceAssistantsImportImportAssistant* assistant;  // owns the page
    GtkLabel* label;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceAssistantsImportSummaryPage, corvane_interface_assistants_import_summary_page,
                    CORVANE_INTERFACE_ASSISTANTS_TYPE_BASE_PAGE)

namespace {

// The summary holds a server's message as it is: escaped, so "<" or "&" in it is shown, not parsed.
void summary_initialize(CorvaneInterfaceAssistantsBasePage* page) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_IMPORT_SUMMARY_PAGE(page);
    std::string summary = pl::option(corvane_interface_assistants_assistant_get_options(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(self->assistant)),
                                     "SUMMARY");
    CString escaped(g_markup_escape_text(summary.c_str(), -1));
    gtk_label_set_markup(self->label, escaped.get());
    corvane_interface_assistants_base_page_set_state(page, CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_COMPLETED);
}

}  // namespace

static void corvane_interface_assistants_import_summary_page_class_init(CorvaneInterfaceAssistantsImportSummaryPageClass* klass) {
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->initialize = summary_initialize;
}

static void corvane_interface_assistants_import_summary_page_init(CorvaneInterfaceAssistantsImportSummaryPage* self) {
    corvane_interface_assistants_base_page_set_title(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self), _("Process summary"));
    gtk_orientable_set_orientation(GTK_ORIENTABLE(self), GTK_ORIENTATION_VERTICAL);
    gtk_box_set_spacing(GTK_BOX(self), 5);
    self->label = GTK_LABEL(gtk_label_new("Import successful."));
    gtk_label_set_selectable(self->label, TRUE);
    gtk_label_set_use_markup(self->label, TRUE);
    gtk_label_set_justify(self->label, GTK_JUSTIFY_CENTER);
    gtk_label_set_wrap(self->label, TRUE);
    gtk_label_set_wrap_mode(self->label, PANGO_WRAP_WORD);
    gtk_widget_set_vexpand(GTK_WIDGET(self->label), TRUE);
    gtk_box_append(GTK_BOX(self), GTK_WIDGET(self->label));
}

CorvaneInterfaceAssistantsImportSummaryPage* corvane_interface_assistants_import_summary_page_new(
    CorvaneInterfaceAssistantsImportImportAssistant* assistant) {
    g_return_val_if_fail(assistant != NULL, nullptr);
    auto* self = CORVANE_INTERFACE_ASSISTANTS_IMPORT_SUMMARY_PAGE(g_object_new(CORVANE_INTERFACE_ASSISTANTS_IMPORT_TYPE_SUMMARY_PAGE, nullptr));
    self->assistant = assistant;
    return self;
}

const gchar* corvane_interface_assistants_import_summary_page_get_text(CorvaneInterfaceAssistantsImportSummaryPage* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_SUMMARY_PAGE(self), nullptr);
    return gtk_label_get_text(self->label);
}
