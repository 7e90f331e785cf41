#include "Interface/DataGrid/iformable.hpp"

#include <string>

#include "Common/main_loop.hpp"
#include "Common/ref.hpp"
#include "Common/signal.hpp"
#include "Interface/DataGrid/Viewers/cell_file_ops.hpp"
#include "Interface/DataGrid/Viewers/cell_viewer.hpp"
#include "Interface/DataGrid/grid_cells.hpp"
#include "Interface/Compat/switch_row.hpp"
#include "Interface/DataGrid/istorable.hpp"
#include "Interface/DataGrid/typed_edit.hpp"
#include "Interface/Helpers/form_helper.hpp"
#include "Interface/Widgets/date_time_picker.hpp"
#include "Providers/Contracts/column_model.hpp"
#include "Providers/Contracts/value_boolean.hpp"
#include "Providers/Contracts/value_date_time.hpp"
#include "Providers/Contracts/value_null.hpp"

using namespace corvane;
using Self = CorvaneInterfaceDataGridIFormable;
using Row = CorvaneProvidersContractsRowModel;
using DataType = CorvaneProvidersContractsDataType;

G_DEFINE_INTERFACE(CorvaneInterfaceDataGridIFormable, corvane_interface_data_grid_iformable, CORVANE_INTERFACE_DATA_GRID_TYPE_ISTORABLE)

static void corvane_interface_data_grid_iformable_default_init(CorvaneInterfaceDataGridIFormableInterface* iface) {
    const auto ro = GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS);
    g_object_interface_install_property(iface, g_param_spec_boolean("form-ready", "form-ready", "form-ready", FALSE, ro));
    g_object_interface_install_property(
        iface, g_param_spec_object("form", "form", "form", ADW_TYPE_PREFERENCES_GROUP, ro));
    g_object_interface_install_property(iface, g_param_spec_object("elements", "elements", "elements",
                                                                   GEE_TYPE_ARRAY_LIST, ro));
}

namespace {

constexpr const char* kIndex = "COLUMN.INDEX";
constexpr const char* kType = "COLUMN.TYPE";
// The form's handler on an editor and the object it is connected to.
constexpr const char* kHandler = "FORM.HANDLER";
constexpr const char* kSource = "FORM.SOURCE";
// On the form group: its Escape that takes back a pending pick.
constexpr const char* kTakeBack = "FORM.TAKE_BACK";

int index_of(gpointer object) { return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(object), kIndex)); }
DataType type_of(gpointer object) { return DataType(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(object), kType))); }

void mark(gpointer object, int index) { g_object_set_data(G_OBJECT(object), kIndex, GINT_TO_POINTER(index)); }
void mark_editor(gpointer editor, int index, DataType type) {
    mark(editor, index);
    g_object_set_data(G_OBJECT(editor), kType, GINT_TO_POINTER(int(type)));
}

// The editor of a row: the row itself, the activatable widget of an action row, or the child.
GtkWidget* editor_of(GtkWidget* row) {
    if (CORVANE_INTERFACE_COMPAT_IS_SWITCH_ROW(row) || ADW_IS_ENTRY_ROW(row)) return row;
    if (ADW_IS_ACTION_ROW(row)) return adw_action_row_get_activatable_widget(ADW_ACTION_ROW(row));
    return gtk_list_box_row_get_child(GTK_LIST_BOX_ROW(row));
}

void remember(GtkWidget* editor, gpointer source, gulong handler) {
    g_object_set_data(G_OBJECT(editor), kSource, source);
    g_object_set_data(G_OBJECT(editor), kHandler, GSIZE_TO_POINTER(handler));
}

// Runs `change` with the form's own handler on `editor` held back, so showing a value is no edit.
template <typename Fn> void quietly(GtkWidget* editor, Fn&& change) {
    gpointer source = editor ? g_object_get_data(G_OBJECT(editor), kSource) : nullptr;
    gulong handler = editor ? gulong(GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(editor), kHandler))) : 0;
    if (source && handler) g_signal_handler_block(source, handler);
    change();
    if (source && handler) g_signal_handler_unblock(source, handler);
}

void show_value(GtkWidget* row, Row* data_row, int column, CorvaneProvidersContractsValueObject* value);

CorvaneInterfaceDataGridIStorable* storable_of(Self* self) { return CORVANE_INTERFACE_DATA_GRID_ISTORABLE(self); }

// The grid shows what `row` holds now (a value the form gave it, or took back).
void show_in_grid(Self* self, Row* row) {
    auto* model = corvane_interface_data_grid_istorable_get_model(storable_of(self));
    const gint index = model ? quillet::grid::model_index_of(model, row) : -1;
    if (index >= 0) g_list_model_items_changed(G_LIST_MODEL(model), guint(index), 1, 1);
}

// A switch, a list or a picker changed: the active row records its edit and takes the value picked,
// read as its column's kind (a refused value shows why beside the field and changes nothing). The
// pick is pending until the next edit: Escape takes it back.
void store(Self* self, GtkWidget* editor, const char* text) {
    auto row = retain(corvane_interface_data_grid_istorable_get_row_active(storable_of(self)));
    if (!row) return;
    corvane_interface_data_grid_istorable_edit(storable_of(self), row.get());
    if (!text) return;
    GtkWidget* field = gtk_widget_get_ancestor(editor, ADW_TYPE_PREFERENCES_ROW);
    const int column = index_of(editor);
    auto shown = retain(field ? field : editor);
    auto reshow = [shown, row, column] {
        auto value = adopt(corvane_providers_contracts_row_model_get_value_at(row.get(), column));
        show_value(shown.get(), row.get(), column, value.get());
    };
    if (!quillet::grid::typed::apply(storable_of(self), row.get(), column, type_of(editor), text, shown.get(), reshow)) return;
    // The cell holds the user's value now, no longer one the server fills.
    if (GtkWidget* action = gtk_widget_get_ancestor(editor, ADW_TYPE_ACTION_ROW)) adw_action_row_set_subtitle(ADW_ACTION_ROW(action), "");
    show_in_grid(self, row.get());
}

// The text an entry field showed for its cell before the user typed.
constexpr const char* kShown = "FORM.SHOWN";
// Set on an entry field while a press outside its text (on its pencil or its title) is under way.
constexpr const char* kPencil = "FORM.PENCIL";

// An entry field standing for NULL shows "(Null)" in the grid's style for it; typed text is a value.
void mark_null(GtkWidget* entry, bool null) {
    GtkEditable* delegate = gtk_editable_get_delegate(GTK_EDITABLE(entry));
    GtkWidget* text = delegate ? GTK_WIDGET(delegate) : entry;
    if (null) gtk_widget_add_css_class(text, "datagrid-dbnull");
    else gtk_widget_remove_css_class(text, "datagrid-dbnull");
}

// Whether an entry field stands for NULL.
bool shows_null(GtkWidget* entry) {
    GtkEditable* delegate = gtk_editable_get_delegate(GTK_EDITABLE(entry));
    return gtk_widget_has_css_class(delegate ? GTK_WIDGET(delegate) : entry, "datagrid-dbnull");
}

// Typing into an entry field: the edit of the active row's cell starts with the first key, and its text
// reaches the row when the edit ends (Enter, leaving the field, another row, a save).
void entry_typed(Self* self, GtkWidget* entry) {
    auto* storable = storable_of(self);
    auto* editable = GTK_EDITABLE(entry);
    mark_null(entry, false);
    if (!quillet::grid::typed::editing(storable, editable)) {
        auto row = retain(corvane_interface_data_grid_istorable_get_row_active(storable));
        if (!row) return;
        const int column = index_of(entry);
        const char* shown = static_cast<const char*>(g_object_get_data(G_OBJECT(entry), kShown));
        auto field = retain(entry);
        quillet::grid::typed::begin(storable, editable, row.get(), column, type_of(entry), shown ? shown : "", [self, field, row, column] {
            auto value = adopt(corvane_providers_contracts_row_model_get_value_at(row.get(), column));
            show_value(field.get(), row.get(), column, value.get());
            show_in_grid(self, row.get());
        });
    }
    quillet::grid::typed::changed(storable, editable);
}

// The moment a picker holds, with what the picker does not show kept from the cell's value `held`
// (may be none): the fraction of a second and the zone always, the time of day of a date, the day of
// a time. ISO 8601 text; without an offset when `held` names no zone (it was typed without one): the
// time picked is then the session's wall-clock time as well.
std::string picked_text(GDateTime* picked, GDateTime* held, DataType type, bool zone_named) {
    GDateTime* base = held ? held : picked;
    int year = g_date_time_get_year(base), month = g_date_time_get_month(base), day = g_date_time_get_day_of_month(base);
    int hour = g_date_time_get_hour(base), minute = g_date_time_get_minute(base), second = g_date_time_get_second(base);
    if (type != CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIME) {
        year = g_date_time_get_year(picked);
        month = g_date_time_get_month(picked);
        day = g_date_time_get_day_of_month(picked);
    }
    if (type != CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATE) {
        hour = g_date_time_get_hour(picked);
        minute = g_date_time_get_minute(picked);
        second = g_date_time_get_second(picked);
    }
    const int usec = held ? g_date_time_get_microsecond(held) : 0;
    GTimeZone* zone = held ? g_time_zone_ref(g_date_time_get_timezone(held)) : g_time_zone_new_local();
    GDateTime* moment = g_date_time_new(zone, year, month, day, hour, minute, second + usec / 1e6);
    g_time_zone_unref(zone);
    if (!moment) return "";
    CString head(g_date_time_format(moment, "%Y-%m-%dT%H:%M:%S"));
    CString offset(zone_named ? g_date_time_format(moment, "%:z") : g_strdup(""));
    g_date_time_unref(moment);
    char fraction[16] = "";
    if (usec > 0) g_snprintf(fraction, sizeof fraction, ".%06d", usec);
    return std::string(head ? head.get() : "") + fraction + (offset ? offset.get() : "");
}

GtkWidget* entry_row(GtkInputPurpose purpose) {
    GtkWidget* row = adw_entry_row_new();
    adw_entry_row_set_input_purpose(ADW_ENTRY_ROW(row), purpose);
    return row;
}

GtkWidget* action_row(GtkWidget* editor) {
    GtkWidget* row = adw_action_row_new();
    adw_action_row_add_suffix(ADW_ACTION_ROW(row), editor);
    adw_action_row_set_activatable_widget(ADW_ACTION_ROW(row), editor);
    return row;
}

// The row and editor of a column of kind `type`, with the form's handler on the editor.
GtkWidget* build_row(Self* self, DataType type, int index) {
    GtkWidget* row = nullptr;
    GtkWidget* editor = nullptr;
    switch (type) {
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN: {
        row = editor = corvane_interface_compat_switch_row_new();
        remember(editor, G_OBJECT(row), on(row, "notify::active", [self, editor](GObject*, GParamSpec*) {
            store(self, editor, corvane_interface_compat_switch_row_get_active(CORVANE_INTERFACE_COMPAT_SWITCH_ROW(editor)) ? "true" : "false");
        }));
        break;
    }
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_ENUM: {
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        auto store_model = adopt(gtk_list_store_new(1, G_TYPE_STRING));
        G_GNUC_END_IGNORE_DEPRECATIONS
        editor = corvane_interface_helpers_form_helper_build_combo_widget(GTK_TREE_MODEL(store_model.get()), true, 0, 0);
        row = action_row(editor);
        remember(editor, editor, on(editor, "changed", [self, editor](GtkComboBox* combo) {
            G_GNUC_BEGIN_IGNORE_DEPRECATIONS
            const char* id = gtk_combo_box_get_active_id(combo);
            G_GNUC_END_IGNORE_DEPRECATIONS
            store(self, editor, id ? id : "");
        }));
        break;
    }
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATE:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIME:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATETIME:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIMESPAN: {
        editor = type == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATE       ? corvane_interface_helpers_form_helper_build_date_widget()
                 : type == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIME     ? corvane_interface_helpers_form_helper_build_time_widget()
                 : type == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATETIME ? corvane_interface_helpers_form_helper_build_datetime_widget()
                                                                          : corvane_interface_helpers_form_helper_build_timestamp_widget();
        row = action_row(editor);
        // A date is taken when the user picks one: browsing the picker's months changes nothing.
        remember(editor, editor, on(editor, "picked", [self, editor](GObject*) {
            GDateTime* picked = corvane_interface_widgets_date_time_picker_get_datetime(CORVANE_INTERFACE_WIDGETS_DATE_TIME_PICKER(editor));
            if (!picked) {
                store(self, editor, nullptr);
                return;
            }
            auto row = retain(corvane_interface_data_grid_istorable_get_row_active(storable_of(self)));
            auto value = adopt(row ? corvane_providers_contracts_row_model_get_value_at(row.get(), index_of(editor)) : nullptr);
            GDateTime* held = value && CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_DATE_TIME(value.get())
                                  ? corvane_providers_contracts_value_date_time_get_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_DATE_TIME(value.get()))
                                  : nullptr;
            const bool named = !held || corvane_providers_contracts_value_date_time_get_zone_named(
                                                    CORVANE_PROVIDERS_CONTRACTS_VALUE_DATE_TIME(value.get()));
            std::string text = picked_text(picked, held, type_of(editor), named);
            g_date_time_unref(picked);
            store(self, editor, text.c_str());
        }));
        break;
    }
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BINARY:
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BLOB: {
        editor = corvane_interface_helpers_form_helper_build_binary_widget();
        row = GTK_WIDGET(g_object_new(ADW_TYPE_PREFERENCES_ROW, nullptr));
        gtk_list_box_row_set_child(GTK_LIST_BOX_ROW(row), editor);
        remember(editor, editor, on(editor, "changed", [self, editor](GObject*, Row*, gint) {
            auto row = retain(corvane_interface_data_grid_istorable_get_row_active(CORVANE_INTERFACE_DATA_GRID_ISTORABLE(self)));
            if (!row) return;
            corvane_interface_data_grid_istorable_edit(CORVANE_INTERFACE_DATA_GRID_ISTORABLE(self), row.get());
            // A new row's INSERT takes the cells the user gave a value.
            corvane_interface_data_grid_istorable_set_cell_edited(row.get(), index_of(editor));
            corvane_interface_data_grid_istorable_update_direct(CORVANE_INTERFACE_DATA_GRID_ISTORABLE(self), row.get());
        }));
        break;
    }
    default: {
        GtkInputPurpose purpose = GTK_INPUT_PURPOSE_FREE_FORM;
        if ((type >= CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_INT8 && type <= CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UINT64) ||
            type == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_MONEY || type == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_FLOAT ||
            type == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DOUBLE)
            purpose = GTK_INPUT_PURPOSE_NUMBER;
        row = editor = entry_row(purpose);
        remember(editor, editor, on(editor, "changed", [self, editor](GtkEditable*) { entry_typed(self, editor); }));
        // "(Null)" stands for no text: what is typed or pasted into a field showing it replaces it
        // wherever the caret was, and there is nothing in it to delete.
        if (GtkEditable* text = gtk_editable_get_delegate(GTK_EDITABLE(editor))) {
            on(text, "insert-text", [editor](GtkEditable* text, const char*, gint, gint* position) {
                if (!shows_null(editor)) return;
                mark_null(editor, false);
                gtk_editable_delete_text(text, 0, -1);
                *position = 0;
            });
            on(text, "delete-text", [editor](GtkEditable* text, gint, gint) {
                if (shows_null(editor)) g_signal_stop_emission_by_name(text, "delete-text");
            });
        }
        on(editor, "entry-activated", [self, editor](AdwEntryRow*) {
            quillet::grid::typed::commit(storable_of(self), GTK_EDITABLE(editor), true);
        });
        // Escape takes the typing back: the field shows its cell's value again and nothing is marked.
        GtkEventController* keys = gtk_event_controller_key_new();
        gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
        on(keys, "key-pressed", [self, editor](GtkEventControllerKey*, guint keyval, guint, GdkModifierType) -> gboolean {
            if (keyval != GDK_KEY_Escape) return FALSE;
            return quillet::grid::typed::cancel(storable_of(self), GTK_EDITABLE(editor));
        });
        gtk_widget_add_controller(editor, keys);
        // The pencil (or a press on the field's title) starts an edit of the whole value, as a grid
        // cell's does: the text is selected, so typing replaces it. A press on the text itself puts
        // the caret where it lands.
        GtkGesture* press = gtk_gesture_click_new();
        gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(press), GTK_PHASE_CAPTURE);
        on(press, "pressed", [editor](GtkGestureClick*, gint, gdouble x, gdouble y) {
            GtkEditable* delegate = gtk_editable_get_delegate(GTK_EDITABLE(editor));
            GtkWidget* text = delegate ? GTK_WIDGET(delegate) : nullptr;
            GtkWidget* picked = gtk_widget_pick(editor, x, y, GTK_PICK_DEFAULT);
            if (text && picked && (picked == text || gtk_widget_is_ancestor(picked, text))) return;
            g_object_set_data(G_OBJECT(editor), kPencil, GINT_TO_POINTER(1));
            auto field = retain(editor);
            corvane::idle_once([field] { g_object_set_data(G_OBJECT(field.get()), kPencil, nullptr); });
        });
        gtk_widget_add_controller(editor, GTK_EVENT_CONTROLLER(press));
        GtkEventController* focus = gtk_event_controller_focus_new();
        on(focus, "enter", [editor](GtkEventControllerFocus*) {
            if (g_object_get_data(G_OBJECT(editor), kPencil)) {
                g_object_set_data(G_OBJECT(editor), kPencil, nullptr);
                gtk_editable_select_region(GTK_EDITABLE(editor), 0, -1);
                return;
            }
        });
        on(focus, "leave", [self, editor](GtkEventControllerFocus*) {
            quillet::grid::typed::commit(storable_of(self), GTK_EDITABLE(editor), true);
        });
        gtk_widget_add_controller(editor, focus);
        break;
    }
    }
    mark(row, index);
    mark_editor(editor, index, type);
    return row;
}

// Shows the value `value` (may be none) of (`data_row`, `column`) in the editor of `row`; no
// `data_row`: no row to show, the editor shows nothing.
void show_value(GtkWidget* row, Row* data_row, int column, CorvaneProvidersContractsValueObject* value) {
    GtkWidget* editor = editor_of(row);
    // A new row's cell the server fills holds no value: an entry shows none, a switch, a picker or a
    // list says that the server fills it. NULL shows as the grid shows it: "(Null)", in an entry in
    // the grid's style for it.
    const bool defaulted = data_row && corvane_interface_data_grid_istorable_get_cell_defaulted(data_row, column);
    const bool null = !defaulted && value && CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_NULL(value);
    if (ADW_IS_ACTION_ROW(row)) adw_action_row_set_subtitle(ADW_ACTION_ROW(row), defaulted ? "(Default)" : null ? "(Null)" : "");
    if (CORVANE_INTERFACE_COMPAT_IS_SWITCH_ROW(row)) {
        const bool active = value && CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_BOOLEAN(value) &&
                            corvane_providers_contracts_value_boolean_get_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_BOOLEAN(value));
        quietly(editor, [&] { corvane_interface_compat_switch_row_set_active(CORVANE_INTERFACE_COMPAT_SWITCH_ROW(row), active); });
    } else if (ADW_IS_ENTRY_ROW(row)) {
        CString text(null ? g_strdup("(Null)") : value ? corvane_providers_contracts_value_object_to_string(value) : g_strdup(""));
        const char* shown = text.get() ? text.get() : "";
        g_object_set_data_full(G_OBJECT(row), kShown, g_strdup(shown), g_free);
        mark_null(row, false);
        quietly(editor, [&] { gtk_editable_set_text(GTK_EDITABLE(row), shown); });
        mark_null(row, null);
    } else if (ADW_IS_ACTION_ROW(row)) {
        if (editor && G_OBJECT_TYPE(editor) == GTK_TYPE_COMBO_BOX) {
            CString text(value ? corvane_providers_contracts_value_object_to_string(value) : g_strdup(""));
            G_GNUC_BEGIN_IGNORE_DEPRECATIONS
            quietly(editor, [&] { gtk_combo_box_set_active_id(GTK_COMBO_BOX(editor), text.get()); });
            G_GNUC_END_IGNORE_DEPRECATIONS
        } else if (CORVANE_INTERFACE_WIDGETS_IS_DATE_TIME_PICKER(editor)) {
            GDateTime* datetime = value && CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_DATE_TIME(value)
                                      ? corvane_providers_contracts_value_date_time_get_itsvalue(
                                            CORVANE_PROVIDERS_CONTRACTS_VALUE_DATE_TIME(value))
                                      : nullptr;
            // A moment no calendar holds (before the common era, after 9999, infinity) shows as the
            // text it is stored as, never as another day.
            const bool text_only = !defaulted && !null && value && !datetime;
            // The same with a zone's offset, which the picker has no place for.
            const bool zoned = datetime && corvane::values::offset_shown(CORVANE_PROVIDERS_CONTRACTS_VALUE_DATE_TIME(value));
            if (text_only || zoned) {
                CString text(corvane_providers_contracts_value_object_to_string(value));
                adw_action_row_set_subtitle(ADW_ACTION_ROW(row), str_or(text.get()));
            }
            gtk_widget_set_visible(editor, !text_only);
            if (!text_only)
                quietly(editor, [&] { corvane_interface_widgets_date_time_picker_set_datetime(CORVANE_INTERFACE_WIDGETS_DATE_TIME_PICKER(editor), datetime); });
        }
    } else if (editor && CORVANE_INTERFACE_DATA_GRID_IS_CELL_VIEWER(editor) && data_row) {
        // Its viewers fill a NULL cell from a file with the kind of value the column holds.
        corvane::quillet::viewers::set_column_kind(editor, type_of(editor));
        quietly(editor, [&] {
            corvane_interface_data_grid_cell_viewer_bind(CORVANE_INTERFACE_DATA_GRID_CELL_VIEWER(editor), data_row, column);
        });
    }
}

}  // namespace

// The mixin's operations.

void corvane_interface_data_grid_iformable_make_form(Self* self, CorvaneProvidersContractsTableModel* data_model) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_IFORMABLE(self));
    g_return_if_fail(CORVANE_PROVIDERS_CONTRACTS_IS_TABLE_MODEL(data_model));
    AdwPreferencesGroup* form = corvane_interface_data_grid_iformable_get_form(self);
    GeeArrayList* elements = corvane_interface_data_grid_iformable_get_elements(self);
    g_return_if_fail(form != NULL && elements != NULL);
    // Escape in the form takes back a switch, list or picker change still pending, as it takes back
    // typing in a field (each field's own Escape, after this one).
    if (!g_object_get_data(G_OBJECT(form), kTakeBack)) {
        GtkEventController* keys = gtk_event_controller_key_new();
        gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
        on(keys, "key-pressed", [self](GtkEventControllerKey*, guint keyval, guint, GdkModifierType) -> gboolean {
            return keyval == GDK_KEY_Escape && quillet::grid::typed::take_back(storable_of(self));
        });
        gtk_widget_add_controller(GTK_WIDGET(form), keys);
        g_object_set_data(G_OBJECT(form), kTakeBack, keys);
    }
    GeeArrayList* columns = corvane_providers_contracts_table_model_get_columns(data_model);
    const int count = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(columns));
    for (int i = 0; i < count; i++) {
        auto column = adopt(static_cast<CorvaneProvidersContractsColumnModel*>(
            gee_abstract_list_get(GEE_ABSTRACT_LIST(columns), i)));
        GtkWidget* row = build_row(self, corvane_providers_contracts_column_model_get_data_type(column.get()), i);
        adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row),
                                      str_or(corvane_providers_contracts_column_model_get_name(column.get())));
        adw_preferences_group_add(form, row);
        gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(elements), row);
    }
    corvane_interface_data_grid_iformable_update_ready(self, TRUE);
}

void corvane_interface_data_grid_iformable_load_form(Self* self, Row* row_model) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_IFORMABLE(self));
    g_return_if_fail(CORVANE_PROVIDERS_CONTRACTS_IS_ROW_MODEL(row_model));
    GeeArrayList* elements = corvane_interface_data_grid_iformable_get_elements(self);
    if (!elements) return;
    // What was typed into the row shown so far belongs to that row.
    quillet::grid::typed::commit(storable_of(self), nullptr, true);
    const int count = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(elements));
    for (int i = 0; i < count; i++) {
        auto row = adopt(static_cast<GtkWidget*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(elements), i)));
        const int column = index_of(row.get());
        auto value = adopt(corvane_providers_contracts_row_model_get_value_at(row_model, column));
        show_value(row.get(), row_model, column, value.get());
    }
}

void corvane_interface_data_grid_iformable_refresh_form(Self* self, Row* row_model) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_IFORMABLE(self));
    GeeArrayList* elements = corvane_interface_data_grid_iformable_get_elements(self);
    if (!elements) return;
    auto* storable = storable_of(self);
    const int count = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(elements));
    for (int i = 0; i < count; i++) {
        auto row = adopt(static_cast<GtkWidget*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(elements), i)));
        if (ADW_IS_ENTRY_ROW(row.get())) {
            auto* editable = GTK_EDITABLE(row.get());
            if (quillet::grid::typed::unfinished(storable, editable)) continue;
            quillet::grid::typed::settle(storable, editable);
        }
        const int column = index_of(row.get());
        auto value = adopt(row_model ? corvane_providers_contracts_row_model_get_value_at(row_model, column) : nullptr);
        show_value(row.get(), row_model, column, value.get());
    }
}

void corvane_interface_data_grid_iformable_reset_form(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_IFORMABLE(self));
    AdwPreferencesGroup* form = corvane_interface_data_grid_iformable_get_form(self);
    GeeArrayList* elements = corvane_interface_data_grid_iformable_get_elements(self);
    if (elements) {
        const int count = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(elements));
        for (int i = 0; i < count; i++) {
            auto row = adopt(static_cast<GtkWidget*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(elements), i)));
            if (form) adw_preferences_group_remove(form, row.get());
        }
        gee_abstract_collection_clear(GEE_ABSTRACT_COLLECTION(elements));
    }
    corvane_interface_data_grid_iformable_update_ready(self, FALSE);
}

// Slot dispatchers.

#define IFACE(self) CORVANE_INTERFACE_DATA_GRID_IFORMABLE_GET_IFACE(self)

void corvane_interface_data_grid_iformable_update_ready(Self* self, gboolean value) {
    g_return_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_IFORMABLE(self));
    if (IFACE(self)->update_ready) IFACE(self)->update_ready(self, value);
}

gboolean corvane_interface_data_grid_iformable_get_form_ready(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_IFORMABLE(self), FALSE);
    return IFACE(self)->get_form_ready ? IFACE(self)->get_form_ready(self) : FALSE;
}

AdwPreferencesGroup* corvane_interface_data_grid_iformable_get_form(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_IFORMABLE(self), nullptr);
    return IFACE(self)->get_form ? IFACE(self)->get_form(self) : nullptr;
}

GeeArrayList* corvane_interface_data_grid_iformable_get_elements(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_DATA_GRID_IS_IFORMABLE(self), nullptr);
    return IFACE(self)->get_elements ? IFACE(self)->get_elements(self) : nullptr;
}
