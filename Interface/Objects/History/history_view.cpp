#include "Interface/Objects/History/history_view.hpp"

#include <glib/gi18n-lib.h>
#include <algorithm>
#include <string>
#include "Brennic/Contracts/Log/ilog_handler.hpp"
#include "Brennic/Contracts/Log/ilogger.hpp"
#include "Brennic/Contracts/Log/log_level.hpp"
#include "Brennic/Contracts/Setting/logging_setting.hpp"
#include "Brennic/Foundation/logging_service.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Brennic/Supports/Log/delegate_handler.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Helpers/action_helper.hpp"
#include "Interface/Widgets/widget_services.hpp"
#include "Providers/Contracts/server.hpp"

namespace {

using Self = CorvaneInterfaceObjectsHistoryView;
using Handler = CorvaneBrennicContractsLogILogHandler;
using corvane::Ref;

// The level names and icons, by level.
const char* const kLabels[] = {N_("Level risky"), N_("Level plain"), N_("Level debug")};
const char* const kIcons[] = {"dialog-error-symbolic", "dialog-information-symbolic", "dialog-password-symbolic"};
constexpr gint kLevels = G_N_ELEMENTS(kLabels);

gint clamp_level(gint level) { return std::clamp(level, 0, kLevels - 1); }

CorvaneBrennicContractsLogILogManager* log_manager() { return corvane_brennic_foundation_logging_service_get_manager(); }

}  // namespace

struct CorvaneInterfaceObjectsHistoryViewPrivate {
    gint level = CORVANE_BRENNIC_CONTRACTS_LOG_LOG_LEVEL_PLAIN;
    std::string log_name;   // the name of the connection's log the page shows ("" before initialize)
    Ref<Handler> handler;   // attached to that log while the page lives
    // That log: held here, since the manager forgets a connection's log once the connection closed.
    Ref<CorvaneBrennicContractsLogILogger> logger;
    bool disposed = false;
};

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceObjectsHistoryView, corvane_interface_objects_history_view,
                                 CORVANE_INTERFACE_OBJECTS_TYPE_WORKSHEET)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceObjectsHistoryView, corvane_interface_objects_history_view)

#define SELF(o) CORVANE_INTERFACE_OBJECTS_HISTORY_VIEW(o)

namespace {

// The level the user set for logging (1, plain, when no settings are loaded).
gint configured_level() {
    auto setting = corvane::adopt(corvane_brennic_helpers_service_helper_setting());
    if (!setting) return CORVANE_BRENNIC_CONTRACTS_LOG_LOG_LEVEL_PLAIN;
    auto* logging = corvane_brennic_contracts_setting_user_setting_get_logging(setting.get());
    guint level = logging ? corvane_brennic_contracts_setting_logging_setting_get_logger_level(logging)
                          : guint(CORVANE_BRENNIC_CONTRACTS_LOG_LOG_LEVEL_PLAIN);
    return clamp_level(gint(std::min<guint>(level, G_MAXINT)));
}

void show_level(Self* self, gint level) {
    gtk_image_set_from_icon_name(self->logger_icon, kIcons[level]);
    gtk_label_set_text(self->logger_text, g_dgettext(GETTEXT_PACKAGE, kLabels[level]));
}

void log_callback(GObject* target, gint level, const gchar* text, gpointer) {
    corvane_interface_objects_history_view_push_log_to_gui(target, level, text);
}

// Lets go of the log the page follows.
void detach(Self* self) {
    auto* p = priv(self);
    if (p->handler && p->logger) corvane_brennic_contracts_log_ilogger_delete_handler(p->logger.get(), p->handler.get());
    p->handler.reset();
    p->logger.reset();
    p->log_name.clear();
}

// Follows the log of `name`: its recent lines replace the page's text, then each new line is added.
void attach(Self* self, const char* name) {
    auto* p = priv(self);
    detach(self);
    auto* logger = corvane_brennic_contracts_log_ilog_manager_open(log_manager(), name);
    corvane::CString recent(corvane_brennic_contracts_log_ilogger_recent(logger, -1));
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(self->editor_message), corvane::str_or(recent.get()), -1);
    auto handler = corvane::adopt(CORVANE_BRENNIC_CONTRACTS_LOG_ILOG_HANDLER(
        corvane_brennic_supports_log_delegate_handler_new(log_callback, nullptr, self)));
    corvane_brennic_contracts_log_ilog_handler_set_threshold(handler.get(), CORVANE_BRENNIC_CONTRACTS_LOG_LOG_LEVEL_RISKY);
    corvane_brennic_contracts_log_ilogger_append_handler(logger, handler.get());
    corvane_brennic_contracts_log_ilog_handler_set_threshold(handler.get(), p->level);
    p->handler = handler;
    p->logger = corvane::retain(logger);
    p->log_name = name;
    show_level(self, p->level);
    // The program's own bookkeeping: the debug log has it, the user's history does not.
    corvane_brennic_foundation_logging_service_debug(name, "register GUI log handler.");
}

void button_clear_clicked_handler(GtkButton*, gpointer data) {
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(SELF(data)->editor_message), "", 0);
}

void linewrap_changed_handler(GtkToggleButton* button, gpointer data) {
    gtk_text_view_set_wrap_mode(SELF(data)->editor_message, gtk_toggle_button_get_active(button) ? GTK_WRAP_WORD : GTK_WRAP_NONE);
}

// The page shows the log of the connection it is given; initializing it for another connection
// moves it to that connection's log.
void real_initialize(CorvaneInterfaceObjectsWorksheet* sheet, CorvaneBrennicContractsDatabaseIConnection* connection,
                     const gchar* database, const gchar* schema, const gchar* object, const gchar* extend) {
    CORVANE_INTERFACE_OBJECTS_WORKSHEET_CLASS(corvane_interface_objects_history_view_parent_class)
        ->initialize(sheet, connection, database, schema, object, extend);
    auto* self = SELF(sheet);
    // The connection's log: what every connection of its profile ran (the workspace's own, a data
    // tool's, an import's...).
    auto* server = connection ? corvane_brennic_contracts_database_iconnection_get_server(connection) : nullptr;
    // The status bar names what the page shows: the statements of the profile, on every database of
    // its server (the page is opened for no database or schema of its own).
    const char* title = server ? corvane_providers_contracts_server_get_title(server) : nullptr;
    corvane::CString message(title && *title ? g_strdup_printf(_("History logs: %s"), title) : g_strdup(_("History logs")));
    corvane_interface_objects_worksheet_set_message(sheet, message.get());
    const char* name = corvane_brennic_foundation_logging_service_connection_log(server);
    if (!*name || priv(self)->disposed) return;
    if (priv(self)->log_name == name) return;
    attach(self, name);
}

void dispose(GObject* obj) {
    auto* self = SELF(obj);
    priv(self)->disposed = true;
    detach(self);
    if (self->editor_message) corvane::widgets::stop_following_end(self->editor_message);
    gtk_widget_dispose_template(GTK_WIDGET(obj), CORVANE_INTERFACE_OBJECTS_TYPE_HISTORY_VIEW);
    G_OBJECT_CLASS(corvane_interface_objects_history_view_parent_class)->dispose(obj);
}

void finalize(GObject* obj) {
    corvane::priv_destroy(priv(SELF(obj)));
    G_OBJECT_CLASS(corvane_interface_objects_history_view_parent_class)->finalize(obj);
}

}  // namespace

static void corvane_interface_objects_history_view_class_init(CorvaneInterfaceObjectsHistoryViewClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    G_OBJECT_CLASS(klass)->finalize = finalize;
    CORVANE_INTERFACE_OBJECTS_WORKSHEET_CLASS(klass)->initialize = real_initialize;
    auto* wc = GTK_WIDGET_CLASS(klass);
    g_type_ensure(CORVANE_INTERFACE_WIDGETS_TYPE_TOOLBAR);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Objects/History/history.ui");
    gtk_widget_class_bind_template_child(wc, Self, toolbar);
    gtk_widget_class_bind_template_child(wc, Self, editor_message);
    gtk_widget_class_bind_template_child(wc, Self, logger_icon);
    gtk_widget_class_bind_template_child(wc, Self, logger_text);
    gtk_widget_class_bind_template_callback(wc, button_clear_clicked_handler);
    gtk_widget_class_bind_template_callback(wc, linewrap_changed_handler);
}

static void corvane_interface_objects_history_view_init(Self* self) {
    auto* p = corvane::priv_construct(priv(self));
    gtk_widget_init_template(GTK_WIDGET(self));
    corvane_interface_widgets_toolbar_apply_user_setting(self->toolbar, FALSE);
    p->level = configured_level();
    // The level menu shows the level in use.
    corvane_interface_helpers_action_helper_update_action_state("history.level-filter", g_variant_new_int32(p->level));
    show_level(self, p->level);
}

Self* corvane_interface_objects_history_view_new(void) {
    return SELF(corvane_interface_objects_worksheet_construct(CORVANE_INTERFACE_OBJECTS_TYPE_HISTORY_VIEW));
}

void corvane_interface_objects_history_view_update_level_filter(Self* self, gint index) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_HISTORY_VIEW(self));
    auto* p = priv(self);
    p->level = clamp_level(index);
    if (p->handler) corvane_brennic_contracts_log_ilog_handler_set_threshold(p->handler.get(), p->level);
    if (!p->disposed) show_level(self, p->level);
}

gint corvane_interface_objects_history_view_get_level(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_HISTORY_VIEW(self), 0);
    auto* p = priv(self);
    return p->handler ? corvane_brennic_contracts_log_ilog_handler_get_threshold(p->handler.get()) : p->level;
}

void corvane_interface_objects_history_view_push_log_to_gui(GObject* object, gint level, const gchar* text) {
    if (!CORVANE_INTERFACE_OBJECTS_IS_HISTORY_VIEW(object)) return;
    auto* self = SELF(object);
    if (priv(self)->disposed || !self->editor_message) return;
    // The line is escaped on its way into the markup, so a log text holding "<" or "&" shows as written.
    corvane::widgets::append_colored_line(self->editor_message, level, text);
}
