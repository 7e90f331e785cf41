#include "Interface/DataGrid/Viewers/text_viewer.hpp"

#include <glib/gi18n-lib.h>
#include <cstring>
#include <string>
#include <utility>

#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Common/main_loop.hpp"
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
    // Text typed over the placeholder, on its way into its cell: the buffer is changed once its own
    // signal is over (never from inside it), on the main loop's next turn.
    std::string typed;
    Ref<CorvaneProvidersContractsRowModel> typed_row;
    gint typed_column = -1;
    guint typed_source = 0;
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

// Through the editor, which keeps the language aside while a long line shows cut.
void set_language(Self* self, const char* id) {
    corvane_interface_editor_code_view_set_language(priv(self)->editor, id);
    g_action_group_change_action_state(G_ACTION_GROUP(priv(self)->actions.get()), "highlight",
                                       g_variant_new_string(id));
}

// The whole text, the part of a long line the editor shows cut included.
gchar* buffer_text(Self* self) {
    GtkTextBuffer* buffer = GTK_TEXT_BUFFER(priv(self)->editor->buffer);
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    return gtk_text_buffer_get_text(buffer, &start, &end, TRUE);
}

// The language is told by how a text begins: its first 8 kB are read (a value of megabytes would
// hold the window while the patterns walk all of it).
void run_detection(Self* self) {
    if (!priv(self)->editor) return;
    GtkTextBuffer* buffer = GTK_TEXT_BUFFER(priv(self)->editor->buffer);
    GtkTextIter start, end;
    gtk_text_buffer_get_start_iter(buffer, &start);
    end = start;
    gtk_text_iter_forward_chars(&end, 8 * 1024);
    CString text(gtk_text_buffer_get_text(buffer, &start, &end, TRUE));
    set_language(self, detect_language(g_strstrip(text.get())));
}

// The row's value changed: the viewer is marked edited and reports the cell.
void report(Base* base, CorvaneProvidersContractsRowModel* row, gint column) {
    corvane_interface_data_grid_cell_viewer_base_set_dirty(base, TRUE);
    auto keep = retain(row);
    corvane_interface_data_grid_cell_viewer_base_emit_changed(base, keep.get(), column);
}

// What the bound cell does with typing: a text value takes it, a cell without a value (the
// placeholder shows) takes the text typed as its new text, any other takes none.
enum class Typing { Text, Placeholder, None };

Typing typing_of(Self* self) {
    Base* base = CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER_BASE(self);
    if (!base->row) return Typing::None;
    if (priv(self)->placeholder) return Typing::Placeholder;
    auto value = adopt(corvane_providers_contracts_row_model_get_value_at(base->row, base->column));
    return value && viewers::kind_of(value.get()) == viewers::ValueKind::Text ? Typing::Text : Typing::None;
}

// The text typed over a placeholder becomes its cell's text value, and the editor holds it alone,
// the caret after it. Runs once the buffer's signal is over.
void take_typed(Self* self) {
    auto* p = priv(self);
    p->typed_source = 0;
    std::string typed = std::exchange(p->typed, std::string());
    auto row = std::move(p->typed_row);
    const gint column = p->typed_column;
    if (!row || typed.empty()) return;
    // A cell that got a value meanwhile (an import, say) keeps it.
    auto value = adopt(corvane_providers_contracts_row_model_get_value_at(row.get(), column));
    if (!value || (viewers::kind_of(value.get()) != viewers::ValueKind::Null &&
                   !corvane_interface_data_grid_istorable_get_cell_defaulted(row.get(), column)))
        return;
    auto text = adopt(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(corvane_providers_contracts_value_string_new(typed.c_str())));
    corvane_providers_contracts_row_model_set_value_at(row.get(), column, text.get());
    Base* base = CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER_BASE(self);
    if (base->row == row.get() && base->column == column) {
        p->placeholder = false;
        corvane_interface_data_grid_text_viewer_set_text(self, typed.c_str());
        GtkTextBuffer* buffer = GTK_TEXT_BUFFER(p->editor->buffer);
        GtkTextIter caret;
        gtk_text_buffer_get_end_iter(buffer, &caret);
        gtk_text_buffer_place_cursor(buffer, &caret);
    }
    report(base, row.get(), column);
}

// Text going into the buffer. A text cell takes it as it comes. Over the placeholder the text typed
// alone is kept for the cell (the placeholder is no text to type into) and the buffer is left as it
// is: it is changed once this signal is over. A cell that takes no typing (a number, say, or none
// bound) changes nothing.
void buffer_inserting(GtkTextBuffer* buffer, GtkTextIter*, gchar* text, gint length, gpointer data) {
    Self* self = self_of(data);
    auto* p = priv(self);
    const Typing typing = typing_of(self);
    if (typing == Typing::Text) return;
    g_signal_stop_emission_by_name(buffer, "insert-text");
    if (typing != Typing::Placeholder || length == 0) return;
    Base* base = CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER_BASE(self);
    if (p->typed_row.get() != base->row || p->typed_column != base->column) {
        p->typed.clear();
        p->typed_row = retain(base->row);
        p->typed_column = base->column;
    }
    p->typed.append(text, length < 0 ? std::strlen(text) : size_t(length));
    if (!p->typed_source) {
        auto keep = retain(self);
        p->typed_source = corvane::idle_once([keep] { take_typed(keep.get()); }, G_PRIORITY_HIGH);
    }
}

// The placeholder is no text to delete, and a cell that takes no typing keeps its text.
void buffer_deleting(GtkTextBuffer* buffer, GtkTextIter*, GtkTextIter*, gpointer data) {
    if (typing_of(self_of(data)) != Typing::Text) g_signal_stop_emission_by_name(buffer, "delete-range");
}

// A change the user made in the editor of a text cell: the cell takes the text exactly as it stands
// now. (Other cells let no change into the buffer.)
void buffer_changed(GtkTextBuffer*, gpointer data) {
    Self* self = self_of(data);
    if (typing_of(self) != Typing::Text) return;
    Base* base = CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER_BASE(self);
    auto value = adopt(corvane_providers_contracts_row_model_get_value_at(base->row, base->column));
    CString text(buffer_text(self));
    CString held(corvane_providers_contracts_value_object_to_string(value.get()));
    if (g_strcmp0(text.get(), held.get()) == 0) return;
    corvane_providers_contracts_value_string_set_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_STRING(value.get()), text.get());
    report(base, base->row, base->column);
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
    if (priv(self)->editor) corvane_interface_editor_code_view_set_language(priv(self)->editor, g_variant_get_string(parameter, nullptr));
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
    auto* p = priv(self);
    p->placeholder = false;
    if (!base->row) {
        // Let go of (the rows are gone): typing on its way into them goes nowhere.
        corvane::remove_source(p->typed_source);
        p->typed.clear();
        p->typed_row.reset();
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
    // A binary cell takes the file's bytes, as the viewer saves them.
    rules.text = rules.binary = true;
    rules.null_fill = viewers::ImportRules::NullFill::Text;
    rules.wait_cursor = true;
    rules.refusal = _("The text viewer loads a file only into a text or a binary cell.");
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
    corvane::remove_source(p->typed_source);
    p->typed_row.reset();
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
