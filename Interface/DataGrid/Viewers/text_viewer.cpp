#include "Interface/DataGrid/Viewers/text_viewer.hpp"

#include <glib/gi18n-lib.h>
#include <cstring>
#include <utility>

#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Interface/Editor/code_utils.hpp"
#include "Interface/DataGrid/Viewers/cell_file_ops.hpp"
#include "Interface/DataGrid/istorable.hpp"
#include "Interface/Editor/code_view.hpp"
#include "Interface/DataGrid/viewer_services.hpp"
#include "Providers/Contracts/value_string.hpp"

using namespace corvane;
namespace viewers = corvane::quillet::viewers;
using Self = CorvaneInterfaceDataGridTextViewer;
using Base = CorvaneInterfaceDataGridCellViewerBase;

struct _CorvaneInterfaceDataGridTextViewer {
    CorvaneInterfaceDataGridCellViewerBase parent_instance;
};

struct CorvaneInterfaceDataGridTextViewerPrivate {
    CorvaneInterfaceEditorCodeView* editor = nullptr;  // a child of the viewer
    Ref<GSimpleActionGroup> actions;
    gulong changed_handler = 0;
    gulong insert_handler = 0;
    gulong delete_handler = 0;
    // The bound cell holds no value (NULL, or a new row's cell the server fills): what the editor
    // shows stands for none, and the first text typed becomes the cell's text.
    bool placeholder = false;
    // Where the text typed last went into the buffer (characters), until the change is handled.
    gint inserted_at = -1;
    gint inserted_length = 0;
};

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceDataGridTextViewer, corvane_interface_data_grid_text_viewer,
                                 CORVANE_INTERFACE_DATA_GRID_TYPE_CELL_VIEWER_BASE)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceDataGridTextViewer, corvane_interface_data_grid_text_viewer)

enum { PROP_0, PROP_TEXT, N_PROPS };
static GParamSpec* props[N_PROPS];

namespace {

Self* self_of(gpointer p) { return CORVANE_INTERFACE_DATA_GRID_TEXT_VIEWER(p); }

bool matches(const char* pattern, const char* text) {
    return g_regex_match_simple(pattern, text, GRegexCompileFlags(0), GRegexMatchFlags(0));
}

// The highlighting language a text most likely is written in.
const char* detect_language(const char* text) {
    if (g_str_has_prefix(text, "<?xml")) return "xml";
    if (matches("<!doctype html>|<html\\s+\\w+=\"\\w+\">", text)) return "html";
    if (matches("[\\w\\.\\-\\:]+[\\s]*{", text)) return "css";
    if (matches("{[\\r\\n\\s\\t]+\"[\\w]+\"\\s*:", text)) return "json";
    return "text";
}

void set_language(Self* self, const char* id) {
    GtkSourceLanguageManager* manager = corvane_interface_editor_code_utils_language_manager();
    gtk_source_buffer_set_language(priv(self)->editor->buffer,
                                   gtk_source_language_manager_get_language(manager, id));
    g_action_group_change_action_state(G_ACTION_GROUP(priv(self)->actions.get()), "highlight",
                                       g_variant_new_string(id));
}

gchar* buffer_text(Self* self) {
    GtkTextBuffer* buffer = GTK_TEXT_BUFFER(priv(self)->editor->buffer);
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    return gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
}

void run_detection(Self* self) {
    if (!priv(self)->editor) return;
    CString text(buffer_text(self));
    set_language(self, detect_language(g_strstrip(text.get())));
}

// Text typed into a cell without a value: remembered, so that the change can take it alone.
void buffer_inserting(GtkTextBuffer*, GtkTextIter* location, gchar* text, gint length, gpointer data) {
    auto* p = priv(self_of(data));
    if (!p->placeholder) return;
    p->inserted_at = gtk_text_iter_get_offset(location);
    p->inserted_length = gint(g_utf8_strlen(text, length));
}

// The placeholder of a cell without a value is no text to delete (typing over a selection of it
// inserts the typed text only).
void buffer_deleting(GtkTextBuffer* buffer, GtkTextIter*, GtkTextIter*, gpointer data) {
    if (priv(self_of(data))->placeholder) g_signal_stop_emission_by_name(buffer, "delete-range");
}

// The row's value changed: the viewer is marked edited and reports the cell.
void report(Base* base) {
    corvane_interface_data_grid_cell_viewer_base_set_dirty(base, TRUE);
    auto row = retain(base->row);
    corvane_interface_data_grid_cell_viewer_base_emit_changed(base, row.get(), base->column);
}

// A change the user made in the editor: a text cell takes the text exactly as it stands now; a cell
// without a value takes the text typed as a new text value. Any other cell keeps its value, shows it
// again and reports nothing: nothing changed.
void buffer_changed(GtkTextBuffer*, gpointer data) {
    Self* self = self_of(data);
    auto* p = priv(self);
    Base* base = CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER_BASE(self);
    const gint at = std::exchange(p->inserted_at, -1), length = std::exchange(p->inserted_length, 0);
    auto value = adopt(base->row ? corvane_providers_contracts_row_model_get_value_at(base->row, base->column) : nullptr);
    if (value && p->placeholder) {
        if (at < 0 || length <= 0) {
            corvane_interface_data_grid_cell_viewer_base_update_view_content(base);
            return;
        }
        GtkTextBuffer* buffer = GTK_TEXT_BUFFER(p->editor->buffer);
        GtkTextIter start, end;
        gtk_text_buffer_get_iter_at_offset(buffer, &start, at);
        gtk_text_buffer_get_iter_at_offset(buffer, &end, at + length);
        CString typed(gtk_text_buffer_get_text(buffer, &start, &end, FALSE));
        auto text = adopt(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(corvane_providers_contracts_value_string_new(typed.get())));
        corvane_providers_contracts_row_model_set_value_at(base->row, base->column, text.get());
        p->placeholder = false;
        // The editor holds the typed text alone, the caret after it.
        corvane_interface_data_grid_text_viewer_set_text(self, typed.get());
        GtkTextIter caret;
        gtk_text_buffer_get_end_iter(buffer, &caret);
        gtk_text_buffer_place_cursor(buffer, &caret);
        report(base);
        return;
    }
    if (value && viewers::kind_of(value.get()) == viewers::ValueKind::Text) {
        CString text(buffer_text(self));
        CString held(corvane_providers_contracts_value_object_to_string(value.get()));
        if (g_strcmp0(text.get(), held.get()) == 0) return;
        corvane_providers_contracts_value_string_set_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_STRING(value.get()), text.get());
        report(base);
        return;
    }
    if (base->row) corvane_interface_data_grid_cell_viewer_base_update_view_content(base);
}

void extend_menu(Self* self) {
    GtkTextView* view = GTK_TEXT_VIEW(priv(self)->editor->editor);
    if (!gtk_text_view_get_extra_menu(view)) {
        // An editor without menu entries of its own still offers the languages.
        auto own = adopt(g_menu_new());
        gtk_text_view_set_extra_menu(view, G_MENU_MODEL(own.get()));
    }
    GMenuModel* extra = gtk_text_view_get_extra_menu(view);
    if (!G_IS_MENU(extra)) return;
    auto languages = adopt(g_menu_new());
    g_menu_append(languages.get(), _("Auto detect"), "TextViewer.detection");
    auto builtin = adopt(g_menu_new());
    const struct { const char* label; const char* id; } items[] = {
        {N_("TEXT"), "text"}, {N_("JSON"), "json"}, {N_("HTML"), "html"}, {N_("XML"), "xml"}, {N_("CSS"), "css"},
    };
    for (auto& item : items) {
        auto entry = adopt(g_menu_item_new(_(item.label), nullptr));
        g_menu_item_set_action_and_target_value(entry.get(), "TextViewer.highlight", g_variant_new_string(item.id));
        g_menu_append_item(builtin.get(), entry.get());
    }
    g_menu_append_section(languages.get(), _("Built-in languages"), G_MENU_MODEL(builtin.get()));
    auto holder = adopt(g_menu_new());
    g_menu_append_submenu(holder.get(), _("Highlight language"), G_MENU_MODEL(languages.get()));
    g_menu_append_section(G_MENU(extra), nullptr, G_MENU_MODEL(holder.get()));
}

gboolean on_drop(GtkDropTarget*, const GValue* value, double, double, gpointer data) {
    return viewers::drop_files(CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER_BASE(data), value);
}

void highlight_activated(GSimpleAction* action, GVariant* parameter, gpointer data) {
    Self* self = self_of(data);
    if (!parameter) return;
    if (priv(self)->editor) {
        gtk_source_buffer_set_language(priv(self)->editor->buffer,
                                       gtk_source_language_manager_get_language(
                                           corvane_interface_editor_code_utils_language_manager(),
                                           g_variant_get_string(parameter, nullptr)));
    }
    g_simple_action_set_state(action, parameter);
}

void detection_activated(GSimpleAction*, GVariant*, gpointer data) { run_detection(self_of(data)); }

}  // namespace

// Virtual operations.

static void text_viewer_initialize(Base* base) {
    Self* self = self_of(base);
    if (base->initialized) return;
    auto* p = priv(self);
    p->editor = corvane_interface_editor_code_view_new();
    {
        auto setting = adopt(corvane_brennic_helpers_service_helper_setting());
        if (auto* editor_group = setting ? corvane_brennic_contracts_setting_user_setting_get_editor(setting.get()) : nullptr)
            corvane_interface_editor_code_view_initialize(p->editor, editor_group);
    }
    GtkTextView* view = GTK_TEXT_VIEW(p->editor->editor);
    gtk_text_view_set_wrap_mode(view, GTK_WRAP_WORD_CHAR);
    p->changed_handler = g_signal_connect(p->editor->buffer, "changed",
                                          G_CALLBACK(buffer_changed), self);
    p->insert_handler = g_signal_connect(p->editor->buffer, "insert-text", G_CALLBACK(buffer_inserting), self);
    p->delete_handler = g_signal_connect(p->editor->buffer, "delete-range", G_CALLBACK(buffer_deleting), self);
    gtk_widget_set_hexpand(GTK_WIDGET(p->editor), TRUE);
    gtk_widget_set_vexpand(GTK_WIDGET(p->editor), TRUE);
    gtk_box_append(GTK_BOX(self), GTK_WIDGET(p->editor));
    extend_menu(self);
    GtkDropTarget* target = gtk_drop_target_new(GDK_TYPE_FILE_LIST, GDK_ACTION_COPY);
    // Ahead of the text view, which would take a dropped file list as text.
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(target), GTK_PHASE_CAPTURE);
    g_signal_connect(target, "drop", G_CALLBACK(on_drop), self);
    gtk_widget_add_controller(GTK_WIDGET(self), GTK_EVENT_CONTROLLER(target));
    base->initialized = TRUE;
}

static void text_viewer_update_view_content(Base* base) {
    Self* self = self_of(base);
    priv(self)->placeholder = false;
    if (!base->row) {
        corvane_interface_data_grid_text_viewer_set_text(self, "");
        return;
    }
    auto value = adopt(corvane_providers_contracts_row_model_get_value_at(base->row, base->column));
    if (!value) {
        corvane_interface_data_grid_text_viewer_set_text(self, "");
    } else if (corvane_interface_data_grid_istorable_get_cell_defaulted(base->row, base->column)) {
        // A new row's cell the server fills: nothing to show or to start from.
        corvane_interface_data_grid_text_viewer_set_text(self, "");
        priv(self)->placeholder = true;
    } else if (viewers::kind_of(value.get()) == viewers::ValueKind::Null) {
        corvane_interface_data_grid_text_viewer_set_text(self, "(Null)");
        priv(self)->placeholder = true;
    } else {
        CString text(corvane_providers_contracts_value_object_to_string(value.get()));
        corvane_interface_data_grid_text_viewer_set_text(self, text.get());
    }
}

static void text_viewer_import(Base* base, const gchar* filename, GAsyncReadyCallback callback, gpointer user_data) {
    viewers::ImportRules rules;
    rules.text = true;
    rules.null_fill = viewers::ImportRules::NullFill::Text;
    rules.wait_cursor = true;
    viewers::import_cell(base, filename, rules, reinterpret_cast<gpointer>(text_viewer_import), callback, user_data);
}

static gboolean text_viewer_import_finish(Base* base, GAsyncResult* result, GError** error) {
    return viewers::finish_cell_op(base, result, reinterpret_cast<gpointer>(text_viewer_import), error);
}

// Object.

static void corvane_interface_data_grid_text_viewer_get_property(GObject* object, guint prop_id, GValue* value,
                                                                 GParamSpec* pspec) {
    switch (prop_id) {
    case PROP_TEXT: g_value_take_string(value, corvane_interface_data_grid_text_viewer_get_text(self_of(object))); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
    }
}

static void corvane_interface_data_grid_text_viewer_set_property(GObject* object, guint prop_id, const GValue* value,
                                                                 GParamSpec* pspec) {
    switch (prop_id) {
    case PROP_TEXT: corvane_interface_data_grid_text_viewer_set_text(self_of(object), g_value_get_string(value)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
    }
}

static void corvane_interface_data_grid_text_viewer_dispose(GObject* object) {
    auto* p = priv(self_of(object));
    if (p->editor) {
        for (gulong* handler : {&p->changed_handler, &p->insert_handler, &p->delete_handler})
            if (*handler) g_signal_handler_disconnect(p->editor->buffer, std::exchange(*handler, 0));
    }
    p->editor = nullptr;
    G_OBJECT_CLASS(corvane_interface_data_grid_text_viewer_parent_class)->dispose(object);
}

static void corvane_interface_data_grid_text_viewer_finalize(GObject* object) {
    corvane::priv_destroy(priv(self_of(object)));
    G_OBJECT_CLASS(corvane_interface_data_grid_text_viewer_parent_class)->finalize(object);
}

static void corvane_interface_data_grid_text_viewer_class_init(CorvaneInterfaceDataGridTextViewerClass* klass) {
    auto* object_class = G_OBJECT_CLASS(klass);
    object_class->get_property = corvane_interface_data_grid_text_viewer_get_property;
    object_class->set_property = corvane_interface_data_grid_text_viewer_set_property;
    object_class->dispose = corvane_interface_data_grid_text_viewer_dispose;
    object_class->finalize = corvane_interface_data_grid_text_viewer_finalize;
    auto* base_class = CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER_BASE_CLASS(klass);
    base_class->initialize = text_viewer_initialize;
    base_class->update_view_content = text_viewer_update_view_content;
    base_class->import_file = text_viewer_import;
    base_class->import_finish = text_viewer_import_finish;
    props[PROP_TEXT] = g_param_spec_string("text", "text", "text", nullptr,
                                           GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));
    g_object_class_install_properties(object_class, N_PROPS, props);
}

static void corvane_interface_data_grid_text_viewer_init(Self* self) {
    auto* p = corvane::priv_construct(priv(self));
    gtk_widget_set_name(GTK_WIDGET(self), "text");
    p->actions = adopt(g_simple_action_group_new());
    auto detection = adopt(g_simple_action_new("detection", nullptr));
    g_signal_connect(detection.get(), "activate", G_CALLBACK(detection_activated), self);
    g_action_map_add_action(G_ACTION_MAP(p->actions.get()), G_ACTION(detection.get()));
    auto highlight = adopt(g_simple_action_new_stateful("highlight", G_VARIANT_TYPE_STRING, g_variant_new_string("sql")));
    g_signal_connect(highlight.get(), "activate", G_CALLBACK(highlight_activated), self);
    g_action_map_add_action(G_ACTION_MAP(p->actions.get()), G_ACTION(highlight.get()));
    gtk_widget_insert_action_group(GTK_WIDGET(self), "TextViewer", G_ACTION_GROUP(p->actions.get()));
}

// Public calls.

Self* corvane_interface_data_grid_text_viewer_new(void) {
    return static_cast<Self*>(g_object_new(CORVANE_INTERFACE_DATA_GRID_TYPE_TEXT_VIEWER, nullptr));
}

gchar* corvane_interface_data_grid_text_viewer_get_text(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_TEXT_VIEWER(self), nullptr);
    if (!priv(self)->editor) return g_strdup("");
    return corvane_interface_editor_code_view_get_text(priv(self)->editor);
}

void corvane_interface_data_grid_text_viewer_set_text(Self* self, const gchar* text) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_TEXT_VIEWER(self));
    auto* p = priv(self);
    if (!p->editor) corvane_interface_data_grid_cell_viewer_base_initialize(CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER_BASE(self));
    // The buffer holds UTF-8 only: text in another encoding is shown with replacement characters.
    CString shown(g_utf8_make_valid(text ? text : "", -1));
    CString current(buffer_text(self));
    // Text the buffer already holds stays untouched, so the cursor keeps its place while typing.
    if (std::strcmp(shown.get(), current.get()) != 0) {
        GtkSourceBuffer* buffer = p->editor->buffer;
        for (gulong handler : {p->changed_handler, p->insert_handler, p->delete_handler}) g_signal_handler_block(buffer, handler);
        corvane_interface_editor_code_view_set_text(p->editor, shown.get());
        for (gulong handler : {p->changed_handler, p->insert_handler, p->delete_handler}) g_signal_handler_unblock(buffer, handler);
    }
    run_detection(self);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_TEXT]);
}
