/*
 * Compares two schemas and lets the user choose which differences the synchronisation carries.
 * real_initialize starts an asynchronous comparison; its callback keeps the engine that made it
 * and passes the resulting schema to show_compared, which has load turn the objects into rows.
 * Selecting a row fills three read-only panes with the CREATE text of both sides and the change
 * script, taken from that same engine. Ticks live on the row objects, are restored from the
 * assistant's options by the "changed" handler, and are written back as option keys by
 * real_completion. The cancellable in the private data identifies the comparison under way, so a
 * result whose cancellable is no longer the current one is dropped.
 */
#include "Interface/Assistants/Transform/schema_page.hpp"

#include <glib/gi18n-lib.h>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "Brennic/Contracts/Database/ibuildable.hpp"
#include "Brennic/Meta/meta_schema.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Transform/isynchronize.hpp"
#include "Brennic/Transform/structure_synchronizer.hpp"
#include "Brennic/Transform/structure_synchronizer_ddl.hpp"
#include "Common/log.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Assistants/Transform/transform_widgets.hpp"
#include "Interface/Assistants/page_job.hpp"
#include "Interface/Assistants/page_lists.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Widgets/toolbar.hpp"
#include "Brennic/Contracts/Setting/user_setting.hpp"
#include "Brennic/Helpers/service_helper.hpp"

using namespace corvane;
namespace pl = corvane::ui::assistant;
namespace tw = corvane::ui::transform;
namespace meta = corvane::brennic::meta;
using Self = CorvaneInterfaceAssistantsTransformSchemaPage;
using Assistant = CorvaneInterfaceAssistantsTransformTransformAssistant;
using Object = CorvaneBrennicMetaModelMetaObject;
using Schema = CorvaneBrennicMetaModelMetaSchema;
using Row = CorvaneProvidersContractsRowModel;
using Editor = CorvaneInterfaceEditorCodeView;

// Widgets are borrowed from the template, while model and compared are references that dispose
// drops. The struct has C++ members, so it must be constructed in the instance init and destroyed
// in finalize.
struct CorvaneInterfaceAssistantsTransformSchemaPagePrivate {
    GtkColumnView* view_tables;
    GtkImage* source_icon;
    GtkLabel* source_name;
    Editor* view_source;
    GtkImage* target_icon;
    GtkLabel* target_name;
    Editor* view_target;
    Editor* view_script;
    // Wraps the model directly, without a filter or sort between them, so a selected position is
    // also a row index in the model.
    GtkMultiSelection* selection;
    CorvaneInterfaceWidgetsToolbar* toolbar;
    // The rows shown, replaced by a new object after each successful comparison; a borrowed
    // pointer taken earlier then no longer leads to the page's rows.
    CorvaneProvidersContractsTableModel* model;
    // The comparison's result schema, which holds the objects of every filter setting. load builds
    // the rows from it, so changing a filter needs no new comparison.
    Schema* compared;
    Assistant* assistant;  // owns the page
    GtkColumnViewColumn* column_selection;
    GtkColumnViewColumn* column_object_type;
    GtkColumnViewColumn* column_object_source;
    GtkColumnViewColumn* column_object_action;
    GtkColumnViewColumn* column_object_target;
    GtkDropDown* group;
    GtkToggleButton* toggle_insert;
    GtkToggleButton* toggle_update;
    GtkToggleButton* toggle_delete;
    GtkToggleButton* toggle_identical;
    std::string compared_from;  // the connection choices of the comparison shown
    tw::EngineRef engine;  // the synchroniser that made the comparison shown (its two schemas as read)
    GtkWidget* busy;  // says that the comparison runs
    Ref<GCancellable> comparing;  // stops the comparison under way
    bool retick = false;  // the comparison under way replaces one: the options' objects get their ticks again
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceAssistantsTransformSchemaPage, corvane_interface_assistants_transform_schema_page,
                           CORVANE_INTERFACE_ASSISTANTS_TYPE_BASE_PAGE)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceAssistantsTransformSchemaPage, corvane_interface_assistants_transform_schema_page)

namespace {

// Shorthand for the checked cast of list items, which come back untyped.
#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)

// Indices into a row's values. They must follow the order of the columns given to pl::new_list, in
// the instance init as well as in show_compared. COL_ICON has no view column of its own:
// action_bind reads it for the action cell.
enum { COL_TYPE, COL_SOURCE, COL_ACTION, COL_TARGET, COL_ICON };
constexpr guint kAll = CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_IDENTICAL | CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_DELETE |
                       CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT | CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_UPDATE;

// The result is borrowed from the row, which holds the reference; it is null for a null row or one
// without an object.
Object* object_of(Row* row) { return row ? static_cast<Object*>(g_object_get_data(G_OBJECT(row), "META_OBJECT")) : nullptr; }
// A row that was never given a tick reads as unticked, because missing object data comes back as
// null.
bool ticked(Row* row) { return row && GPOINTER_TO_INT(g_object_get_data(G_OBJECT(row), "SELECTION")) != 0; }
// This is plain object data, so no signal tells the view about it. Code that changes a tick other
// than through the check button must also announce the row as changed.
void set_tick(Row* row, bool on) { g_object_set_data(G_OBJECT(row), "SELECTION", GINT_TO_POINTER(on ? 1 : 0)); }

// The text form of the object's kind, or an empty string when there is none. It goes into the
// option key and the icon name.
std::string nick_of(Object* object) {
    CString nick(corvane_providers_contracts_db_object_to_string(corvane_brennic_meta_model_meta_object_character(object)));
    return nick ? nick.get() : "";
}

// "OPTION|<kind>|<name>" of a compared object.
std::string key_of(Object* object) { return "OPTION|" + nick_of(object) + "|" + str_or(corvane_brennic_meta_model_meta_object_get_name(object)); }

// The label, the source and target names and the icon of a row, by the object's version.
struct Action {
    // Marked with N_ and so still untranslated; append_object translates it when the row is made.
    const char* label;
    // Whether the object's name appears in the source and target columns: an insert has no target
    // yet, and a delete has no source.
    bool source, target;
    const char* icon;
};

// Matches whole values, so a version that combines several flags falls to "Unknown", with the name
// shown on both sides.
Action action_of(guint version) {
    switch (version) {
        case CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT: return {N_("Insert"), true, false, "list-add-symbolic"};
        case CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_DELETE: return {N_("Delete"), false, true, "edit-delete-symbolic"};
        case CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_UPDATE: return {N_("Update"), true, true, "emblem-synchronizing-symbolic"};
        case CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_IDENTICAL: return {N_("Identical"), true, true, "media-playback-pause-symbolic"};
        default: return {N_("Unknown"), true, true, "dialog-question-symbolic"};
    }
}

// One of the compared schema's object lists, by its getter, with the untranslated label its rows
// get.
struct Kind {
    GeeArrayList* (*list)(Schema*);
    const char* label;
};

// The order here is the order of the rows within a grouping. The label belongs to the list and not
// to the object, so a procedure, which sits in the functions list, is shown as "Function".
const Kind kKinds[] = {
    {corvane_brennic_meta_model_meta_schema_get_tables, N_("Table")},
    {corvane_brennic_meta_model_meta_schema_get_views, N_("View")},
    {corvane_brennic_meta_model_meta_schema_get_functions, N_("Function")},
    {corvane_brennic_meta_model_meta_schema_get_events, N_("Event")},
    {corvane_brennic_meta_model_meta_schema_get_sequences, N_("Sequence")},
};

// The list of `schema` that holds objects of the kind of `object` (tables, views, routines, events).
GeeArrayList* list_for(Schema* schema, Object* object) {
    // Kinds that have no case give null, which counterpart takes to mean that there is no match.
    switch (corvane_brennic_meta_model_meta_object_character(object)) {
        case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_TABLE: return corvane_brennic_meta_model_meta_schema_get_tables(schema);
        case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_VIEW:
        case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_MATERIALIZED: return corvane_brennic_meta_model_meta_schema_get_views(schema);
        case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_FUNCTION:
        case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_PROCEDURE: return corvane_brennic_meta_model_meta_schema_get_functions(schema);
        case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_EVENT: return corvane_brennic_meta_model_meta_schema_get_events(schema);
        case CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_SEQUENCE: return corvane_brennic_meta_model_meta_schema_get_sequences(schema);
        default: return nullptr;
    }
}

// Tells apart routines that share a name; compared as plain text.
std::string arguments_of(Object* object) { return meta::map_get(corvane_brennic_meta_model_meta_object_get_attributes(object), "ARGUMENTS"); }

// The object of the same kind and name as `object` in `schema` (routines also by their arguments), or null.
Object* counterpart(Schema* schema, Object* object) {
    GeeArrayList* list = schema ? list_for(schema, object) : nullptr;
    if (!list) return nullptr;
    const std::string name = str_or(corvane_brennic_meta_model_meta_object_get_name(object));
    // A name alone may fit several routines: with f(int) and f(text) in the list, looking up
    // f(text) passes over the first because its arguments differ.
    const bool routine = CORVANE_BRENNIC_META_MODEL_IS_META_FUNCTION(object);
    for (gint i = 0, n = meta::size_of(list); i < n; i++) {
        auto* candidate = MO(meta::item_at(list, i));
        if (name != str_or(corvane_brennic_meta_model_meta_object_get_name(candidate))) continue;
        if (routine && arguments_of(candidate) != arguments_of(object)) continue;
        return candidate;
    }
    // Reached when the object exists on one side only; create_text turns the null into an empty
    // pane.
    return nullptr;
}

// The synchroniser of the comparison shown.
CorvaneBrennicTransformStructureSynchronizer* synchronizer(Self* self) {
    // Null before the first successful comparison and when the engine is of another type, so
    // callers must check the result.
    auto* transformer = priv(self)->engine ? priv(self)->engine->engine.get() : nullptr;
    return transformer && CORVANE_BRENNIC_TRANSFORM_IS_STRUCTURE_SYNCHRONIZER(transformer) ? CORVANE_BRENNIC_TRANSFORM_STRUCTURE_SYNCHRONIZER(transformer)
                                                                                          : nullptr;
}

// The connection hands over a new reference, which the returned Ref releases. Without a connection
// the result is empty, and create_text accepts that.
Ref<CorvaneBrennicContractsDatabaseIBuildable> builder_of(CorvaneBrennicContractsDatabaseIConnection* connection) {
    if (!connection) return {};
    return adopt(corvane_brennic_contracts_database_iconnection_builder(connection));
}

// A missing builder, a missing object or a builder that returns nothing all give an empty text, so
// the caller can set the pane without checks of its own.
std::string create_text(CorvaneBrennicContractsDatabaseIBuildable* builder, Object* object) {
    if (!builder || !object) return "";
    CString text(corvane_brennic_contracts_database_ibuildable_build_create(builder, object, TRUE));
    return text ? text.get() : "";
}

// Adds one row whose texts are fixed at this moment from the object's version and name. The
// object's kind is also attached to the type cell's value as "META_TYPE".
void append_object(Self* self, Object* object, const char* kind_label) {
    const guint version = corvane_brennic_meta_model_meta_object_get_version(object);
    const Action action = action_of(version);
    const std::string name = str_or(corvane_brennic_meta_model_meta_object_get_name(object));
    auto row = adopt(pl::append_row(priv(self)->model));
    // The row takes its own reference, so its object stays valid for as long as the row lives,
    // even after the compared schema has been replaced.
    g_object_set_data_full(G_OBJECT(row.get()), "META_OBJECT", g_object_ref(object), g_object_unref);
    // A rebuilt row starts unticked; ticks held in the options come back through the assistant's
    // "changed" handler.
    set_tick(row.get(), false);
    pl::set_text_at(row.get(), COL_TYPE, _(kind_label));
    auto* type_value = corvane_providers_contracts_row_model_get_value_at(row.get(), COL_TYPE);
    if (type_value) {
        g_object_set_data(G_OBJECT(type_value), "META_TYPE", GINT_TO_POINTER(gint(corvane_brennic_meta_model_meta_object_character(object))));
        // The value came with a reference of its own; the row keeps the value, and the tag with
        // it.
        g_object_unref(type_value);
    }
    pl::set_text_at(row.get(), COL_SOURCE, action.source ? name : "");
    pl::set_text_at(row.get(), COL_ACTION, _(action.label));
    pl::set_text_at(row.get(), COL_TARGET, action.target ? name : "");
    pl::set_text_at(row.get(), COL_ICON, action.icon);
}

// Fills the rows from the compared schema: objects whose version lies within `mask`, grouped by
// kind (tables, views, routines, events) or, with the drop-down on "Operation action", by action.
void load(Self* self, guint mask) {
    auto* d = priv(self);
    // Detached while the rows change, so that the selection and the view do not follow each single
    // append. Attaching the model again at the end starts with nothing selected, which is why the
    // callers clear the panes afterwards.
    gtk_multi_selection_set_model(d->selection, nullptr);
    corvane_providers_contracts_table_model_clear(d->model, FALSE);
    if (d->compared) {
        // A version fits when it has no flag outside the mask. With a mask of INSERT and UPDATE, a
        // DELETE object keeps its DELETE bit after the masking and is left out; a version of 0
        // fits any mask.
        auto fits = [&](Object* object) { return (corvane_brennic_meta_model_meta_object_get_version(object) & ~mask) == 0; };
        // Walks the kinds in table order and hands over each object with its list's label. Both
        // groupings use it, so objects of the same action are still ordered by kind.
        auto each = [&](auto&& take) {
            for (const Kind& kind : kKinds) {
                GeeArrayList* list = kind.list(d->compared);
                for (gint i = 0, n = meta::size_of(list); i < n; i++) take(MO(meta::item_at(list, i)), kind.label);
            }
        };
        // Entry 1 of the drop-down groups by action; any other position, including no selection,
        // groups by kind.
        if (gtk_drop_down_get_selected(d->group) == 1) {
            const guint order[] = {CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT, CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_UPDATE,
                                   CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_DELETE, CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_IDENTICAL};
            // One full walk per action: first the inserts of every kind, then the updates, the
            // deletes and the identical objects.
            for (guint action : order)
                each([&](Object* o, const char* label) {
                    if (corvane_brennic_meta_model_meta_object_get_version(o) == action && fits(o)) append_object(self, o, label);
                });
            // The passes above match exact versions, so an object with another or a combined
            // version would be lost without this last pass. It puts such objects at the end.
            each([&](Object* o, const char* label) {
                const guint v = corvane_brennic_meta_model_meta_object_get_version(o);
                bool known = false;
                for (guint action : order) known = known || v == action;
                if (!known && fits(o)) append_object(self, o, label);
            });
        } else {
            each([&](Object* o, const char* label) {
                if (fits(o)) append_object(self, o, label);
            });
        }
    }
    // From here on the selection refers to d->model, so show_compared has to replace that field
    // before it calls load.
    gtk_multi_selection_set_model(d->selection, G_LIST_MODEL(d->model));
}

// Reads the state of all toggles afresh instead of following the one that changed. Toggles are
// recognised by widget name, so the names in the template must match the four used here. With none
// pressed the mask is 0, and objects with any version flag are hidden.
guint current_mask(Self* self) {
    guint mask = 0;
    for (GtkWidget* c = gtk_widget_get_first_child(GTK_WIDGET(priv(self)->toolbar)); c; c = gtk_widget_get_next_sibling(c)) {
        if (!GTK_IS_TOGGLE_BUTTON(c) || !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(c))) continue;
        const std::string name = gtk_widget_get_name(c);
        if (name == "insert") mask += CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT;
        else if (name == "update") mask += CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_UPDATE;
        else if (name == "delete") mask += CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_DELETE;
        else if (name == "identical") mask += CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_IDENTICAL;
    }
    return mask;
}

// Needed whenever the rows are rebuilt, because the selection starts empty then and the panes
// would go on describing a row that is no longer selected.
void clear_panes(Self* self) {
    auto* d = priv(self);
    gtk_image_clear(d->source_icon);
    gtk_image_clear(d->target_icon);
    gtk_label_set_text(d->source_name, "");
    gtk_label_set_text(d->target_name, "");
    corvane_interface_editor_code_view_set_text(d->view_source, "");
    corvane_interface_editor_code_view_set_text(d->view_target, "");
    corvane_interface_editor_code_view_set_text(d->view_script, "");
}

// The panes of one compared object: its CREATE statement on each side where it exists, and the
// change that brings the target in line with the source.
void show_object(Self* self, Object* object) {
    auto* d = priv(self);
    if (!object) {
        clear_panes(self);
        return;
    }
    auto* sync = synchronizer(self);
    // These are the two schemas as the comparison read them, used below to look up the definition
    // that belongs to each side.
    Schema* schema_source = sync ? corvane_brennic_transform_structure_synchronizer_get_schema_source(sync) : nullptr;
    Schema* schema_target = sync ? corvane_brennic_transform_structure_synchronizer_get_schema_target(sync) : nullptr;
    auto source_builder = builder_of(corvane_interface_assistants_transform_transform_assistant_get_server_source(d->assistant));
    auto target_builder = builder_of(corvane_interface_assistants_transform_transform_assistant_get_server_target(d->assistant));
    const guint version = corvane_brennic_meta_model_meta_object_get_version(object);
    const char* name = str_or(corvane_brennic_meta_model_meta_object_get_name(object));

    std::string nick = nick_of(object);
    // ASCII lowering keeps the icon name independent of the locale; a nick of "TABLE" gives
    // "corvane-object-table".
    CString lower(g_ascii_strdown(nick.c_str(), -1));
    CString icon(g_strdup_printf("corvane-object-%s", lower.get()));
    // The name is the database's: shown as text inside the markup, never read as markup.
    CString title(g_markup_printf_escaped("<b>%s</b>", name));
    gtk_image_set_from_icon_name(d->source_icon, icon.get());
    gtk_image_set_from_icon_name(d->target_icon, icon.get());
    gtk_label_set_markup(d->source_name, title.get());
    gtk_label_set_markup(d->target_name, title.get());

    std::string source_text;
    // For an update the compared object does not stand for the source's definition, so that is
    // looked up by name in the source schema. For an insert or an identical object it is used
    // directly, and for a delete the pane stays empty.
    if (version == CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_UPDATE) source_text = create_text(source_builder.get(), counterpart(schema_source, object));
    else if (version != CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_DELETE) source_text = create_text(source_builder.get(), object);
    corvane_interface_editor_code_view_set_text(d->view_source, source_text.c_str());

    std::string target_text;
    // Mirrors the source side: a deleted object exists in the target alone and is itself the text
    // to show, while an inserted one leaves this pane empty.
    if (version == CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_DELETE) {
        target_text = create_text(target_builder.get(), object);
    } else if (version != CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT) {
        // An update or identical object keeps the target's own; otherwise it is looked up.
        auto* kept = static_cast<Object*>(g_object_get_data(G_OBJECT(object), brennic::transform::kTargetData));
        target_text = create_text(target_builder.get(), kept ? kept : counterpart(schema_target, object));
    }
    corvane_interface_editor_code_view_set_text(d->view_target, target_text.c_str());

    // The change as the run sends it for this object, written by the synchroniser that runs it (its
    // sequences, owners and foreign keys included), one statement per line as the script page
    // shows the whole script; the row's object is left as it was read.
    std::string script;
    // Without a synchroniser or a target connection the script pane is simply left empty.
    if (sync && target_builder) {
        Error error;
        auto statements = adopt(corvane_brennic_transform_structure_synchronizer_object_script(sync, object, error.out()));
        if (statements) {
            for (const auto& statement : meta::strings_of(statements.get())) script += statement + "\n";
        } else {
            // A failure appears in the script pane itself, written as an SQL comment, for example
            // "-- message", so the text remains a valid script and no dialog interrupts browsing
            // through the rows.
            script = std::string("-- ") + (error ? error->message : "") + "\n";
        }
    }
    corvane_interface_editor_code_view_set_text(d->view_script, script.c_str());
}

// ---- Template callbacks

void selection_changed_handler(GtkSelectionModel* model, guint position, guint, Self* self) {
    // The bitset is a new reference and has to be released here. With several rows selected, the
    // topmost one decides what the panes show.
    GtkBitset* selected = gtk_selection_model_get_selection(model);
    // The first selected row; the reported position when the change left nothing selected.
    const bool any = !gtk_bitset_is_empty(selected);
    const guint at = any ? gtk_bitset_get_minimum(selected) : position;
    gtk_bitset_unref(selected);
    // An emptied selection leaves the panes as they are; the code that rebuilds the rows clears
    // them itself.
    if (!any) return;
    auto row = adopt(pl::row_at(priv(self)->model, at));
    show_object(self, object_of(row.get()));
}

void toolbar_button_clicked(GtkToggleButton*, Self* self) {
    load(self, current_mask(self));
    clear_panes(self);
}

void drop_group_selected_handler(GtkDropDown*, GParamSpec*, Self* self) {
    // The drop-down can report a selection before any comparison has ended, and there is nothing
    // to regroup then.
    if (!priv(self)->compared) return;
    load(self, current_mask(self));
    clear_panes(self);
}

// ---- Cells

Row* row_of_item(GtkListItem* item) { return static_cast<Row*>(gtk_list_item_get_item(item)); }

// Writes the button's state to the row it is bound to. "ROW" is null while a cell is being bound
// or is out of use, and the signal is then ignored.
void check_toggled(GtkCheckButton* check, Self*) {
    auto* row = static_cast<Row*>(g_object_get_data(G_OBJECT(check), "ROW"));
    if (row) set_tick(row, gtk_check_button_get_active(check));
}

void check_setup(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    GtkWidget* check = gtk_check_button_new();
    gtk_widget_set_halign(check, GTK_ALIGN_CENTER);
    // Connected once per cell and not per row: cells are recycled, so the handler finds the
    // current row through "ROW".
    g_signal_connect(check, "toggled", G_CALLBACK(check_toggled), self);
    gtk_list_item_set_child(item, check);
}

void check_bind(GtkSignalListItemFactory*, GtkListItem* item, Self*) {
    GtkWidget* check = gtk_list_item_get_child(item);
    Row* row = row_of_item(item);
    // The order matters, because setting the button emits "toggled". When a cell moves from ticked
    // row A to unticked row B, the button goes off; were "ROW" still A, A would lose its tick. It
    // is null during the change and becomes B afterwards.
    g_object_set_data(G_OBJECT(check), "ROW", nullptr);
    gtk_check_button_set_active(GTK_CHECK_BUTTON(check), ticked(row));
    g_object_set_data(G_OBJECT(check), "ROW", row);
}

void check_unbind(GtkSignalListItemFactory*, GtkListItem* item, Self*) {
    // The pointer is borrowed, so it must not outlive the binding.
    g_object_set_data(G_OBJECT(gtk_list_item_get_child(item)), "ROW", nullptr);
}

void label_setup(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_widget_set_valign(label, GTK_ALIGN_CENTER);
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
    gtk_list_item_set_child(item, label);
}

void label_bind(GtkSignalListItemFactory* factory, GtkListItem* item, gpointer) {
    Row* row = row_of_item(item);
    // set_factory stored the column on the factory, which lets one pair of functions serve the
    // type, source and target columns.
    const gint index = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(factory), "COLUMN.INDEX"));
    gtk_label_set_text(GTK_LABEL(gtk_list_item_get_child(item)), row ? pl::text_at(row, index).c_str() : "");
}

void action_setup(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5);
    gtk_box_append(GTK_BOX(box), gtk_image_new());
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_widget_set_valign(label, GTK_ALIGN_CENTER);
    gtk_box_append(GTK_BOX(box), label);
    gtk_list_item_set_child(item, box);
}

void action_bind(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
    Row* row = row_of_item(item);
    GtkWidget* box = gtk_list_item_get_child(item);
    // Relies on action_setup having put the image first and the label last in the box.
    GtkWidget* image = gtk_widget_get_first_child(box);
    GtkWidget* label = gtk_widget_get_last_child(box);
    gtk_image_set_from_icon_name(GTK_IMAGE(image), row ? pl::text_at(row, COL_ICON).c_str() : nullptr);
    gtk_label_set_text(GTK_LABEL(label), row ? pl::text_at(row, COL_ACTION).c_str() : "");
}

// Installs a column's cell callbacks. The index is for label_bind; the check and action cells
// ignore it and keep the default -1. The column takes its own reference to the factory, so the one
// made here is released at the end.
void set_factory(GtkColumnViewColumn* column, GCallback setup, GCallback bind, Self* self, gint index = -1, GCallback unbind = nullptr) {
    GtkListItemFactory* factory = gtk_signal_list_item_factory_new();
    g_object_set_data(G_OBJECT(factory), "COLUMN.INDEX", GINT_TO_POINTER(index));
    g_signal_connect(factory, "setup", setup, self);
    g_signal_connect(factory, "bind", bind, self);
    if (unbind) g_signal_connect(factory, "unbind", unbind, self);
    gtk_column_view_column_set_factory(column, factory);
    g_object_unref(factory);
}

// ---- The page

// The connections, databases and schemas chosen on the connection page.
// The choices a comparison depends on: the sides, and the databases as a run left them.
std::string sides_of(Self* self) {
    // The result is compared for equality in shown and not parsed. The separator keeps the number
    // at the end from running into the choices before it.
    Assistant* assistant = priv(self)->assistant;
    return tw::choices_of(assistant, "OPTION|SOURCE|") + tw::choices_of(assistant, "OPTION|TARGET|") + '\x1f' +
           std::to_string(tw::databases_changed(assistant));
}

// Stops the comparison under way; what it would have shown never comes.
void stop_comparing(Self* self) {
    auto* d = priv(self);
    if (!d->comparing) return;
    g_cancellable_cancel(d->comparing.get());
    d->comparing = nullptr;
    tw::show_busy(d->busy, nullptr);
}

// What a comparison under way holds until it ends.
struct Comparison {
    // Keeps the page's memory valid until the callback has run, even if the window lets go of the
    // page first.
    Ref<Self> page;
    tw::EngineRef engine;
    Ref<GCancellable> cancellable;
};

void show_compared(Self* self, Schema* compared);

void compared(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Comparison> c(static_cast<Comparison*>(data));
    // Comes before the early returns, so the engine is released from its busy state however the
    // comparison ended.
    c->engine->busy = false;
    Error error;
    auto preview = adopt(corvane_brennic_transform_isynchronize_preview_finish(CORVANE_BRENNIC_TRANSFORM_ISYNCHRONIZE(source), result, error.out()));
    Self* self = c->page.get();
    auto* d = priv(self);
    // Pairs with begin_job in real_initialize. It also has to run for a comparison that was
    // stopped or replaced, and therefore precedes the check that returns for those.
    if (d->assistant) pl::end_job(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(d->assistant), c->cancellable.get());
    // A page gone, a comparison stopped or one that a newer one took over shows nothing.
    if (!tw::in_window(GTK_WIDGET(self), d->assistant) || d->comparing != c->cancellable) return;
    d->comparing = nullptr;
    tw::show_busy(d->busy, nullptr);
    if (!preview || !CORVANE_BRENNIC_META_MODEL_IS_META_SCHEMA(preview.get())) {
        // A cancellation was asked for and is not reported; other errors are logged and shown. In
        // both cases the earlier rows and engine stay, and the page is not marked completed.
        if (error && !g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
            corvane_uncaught(error.get());
            // Said to the user as well: an empty page with no reason would leave them guessing.
            corvane_interface_dialogs_message_box_error(GTK_WIDGET(d->assistant), error->message, "");
        }
        return;
    }
    // Replaced only once there is a result, so the rows, the panes and the script go on referring
    // to the same comparison.
    d->engine = c->engine;
    // The script page writes its statements from this comparison.
    tw::keep_compared(d->assistant, c->engine);
    show_compared(self, CORVANE_BRENNIC_META_MODEL_META_SCHEMA(preview.get()));
    // Must follow show_compared, since the handler ticks the rows that it has just built. The
    // exchange resets the flag, so a later first-hand comparison does not inherit it.
    if (std::exchange(d->retick, false)) corvane_interface_assistants_transform_schema_page_assistant_changed_handler(self);
}

// Compares the two schemas on a worker, as a job of the window; the page shows the result once it is
// there (and completes then).
void real_initialize(CorvaneInterfaceAssistantsBasePage* page) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SCHEMA_PAGE(page);
    auto* d = priv(self);
    if (!d->assistant) return;
    // At most one comparison per page is current; an older one is cancelled before its cancellable
    // is overwritten below.
    stop_comparing(self);
    // Taken when the comparison starts, so that choices changed while it runs differ from it and
    // shown starts another.
    d->compared_from = sides_of(self);
    auto engine = tw::new_engine(d->assistant);
    if (!engine || !CORVANE_BRENNIC_TRANSFORM_IS_ISYNCHRONIZE(engine->engine.get())) return;
    d->comparing = pl::begin_job(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(d->assistant),
                                 {_("The comparison is still running. Stop it and close the window?"),
                                  _("It only reads the two schemas: nothing has been changed."),
                                  _("The comparison has finished. Close the window?")});
    tw::show_busy(d->busy, _("Comparing the two schemas…"));
    engine->busy = true;
    // Ownership passes to the callback, which puts it into a unique_ptr. The engine is held there
    // as well, because d->engine still belongs to the comparison shown before.
    auto* c = new Comparison{retain(self), engine, d->comparing};
    corvane_brennic_transform_isynchronize_preview_async(CORVANE_BRENNIC_TRANSFORM_ISYNCHRONIZE(engine->engine.get()), d->comparing.get(),
                                                         compared, c);
}

// Leaving the page stops its comparison; coming back makes it again.
void real_leave(CorvaneInterfaceAssistantsBasePage* page) { stop_comparing(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SCHEMA_PAGE(page)); }

// Rows of an earlier comparison may show while a new one runs: Next waits for it.
gchar* real_refusal(CorvaneInterfaceAssistantsBasePage* page) {
    // Returns a newly allocated message, or null when nothing stands in the way.
    return priv(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SCHEMA_PAGE(page))->comparing ? g_strdup(_("The comparison is still running.")) : nullptr;
}

void show_compared(Self* self, Schema* compared) {
    auto* d = priv(self);
    auto* page = CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self);
    // Takes its own reference, because the caller's goes away when the callback ends.
    g_set_object(&d->compared, compared);
    auto model = adopt(pl::new_list({{"type", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING},
                                     {"source", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING},
                                     {"action", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING},
                                     {"target", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING},
                                     {"icon", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING}}));
    // A new list replaces the old one instead of being refilled. The selection still holds the old
    // list until load detaches it.
    g_set_object(&d->model, model.get());
    load(self, kAll);
    clear_panes(self);
    // Comes last, so that the page counts as completed only when its rows are in place.
    corvane_interface_assistants_base_page_set_state(page, CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_COMPLETED);
}

// Shown again after other connections, databases or schemas were chosen: the rows would describe
// two other schemas than those the script and the run work on, so the comparison is made again;
// the objects whose keys the options hold stay ticked.
void shown(GtkWidget* widget) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SCHEMA_PAGE(widget);
    auto* page = CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self);
    // A page that has not been initialised has no comparison to renew, and its first one is
    // started by initialize.
    if (!priv(self)->assistant || !corvane_interface_assistants_base_page_get_is_initialized(page)) return;
    if (priv(self)->compared_from == sides_of(self)) return;
    real_initialize(page);
    // Read when the new result arrives: the rows are then built unticked, and the options' keys
    // tick them again.
    priv(self)->retick = true;
}

// Next: the ticked objects' keys, and none for the objects that are not ticked (also when an earlier
// Next or a profile wrote one), so the script and the run carry exactly what is ticked now.
void real_completion(CorvaneInterfaceAssistantsBasePage* page) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SCHEMA_PAGE(page);
    auto* d = priv(self);
    if (!d->assistant || !d->model) return;
    GeeHashMap* options = corvane_interface_assistants_assistant_get_options(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(d->assistant));
    // Keys written in the first pass. A key holds kind and name but no arguments, so routines that
    // differ only in their arguments share one; the set keeps an unticked one from removing the
    // key that a ticked one has just written.
    std::set<std::string> written;
    for (guint i = 0, n = g_list_model_get_n_items(G_LIST_MODEL(d->model)); i < n; i++) {
        auto row = adopt(pl::row_at(d->model, i));
        Object* object = object_of(row.get());
        if (!object || !ticked(row.get())) continue;
        const std::string key = key_of(object);
        // The value joins the row's texts, with the action as translated. In English a table
        // "orders" gives "orders:Insert:" when inserted, "orders:Update:orders" when updated and
        // ":Delete:orders" when deleted.
        tw::put(options, key, pl::text_at(row.get(), COL_SOURCE) + ":" + pl::text_at(row.get(), COL_ACTION) + ":" + pl::text_at(row.get(), COL_TARGET));
        written.insert(key);
    }
    if (!d->compared) return;
    // Goes through the compared schema and not the rows, because the toggles may hide objects from
    // the list. A hidden object has no ticked row, so its key is removed too.
    for (const Kind& kind : kKinds) {
        GeeArrayList* list = kind.list(d->compared);
        for (gint i = 0, n = meta::size_of(list); i < n; i++) {
            const std::string key = key_of(MO(meta::item_at(list, i)));
            if (!written.count(key)) tw::unset(options, key);
        }
    }
}

// GObject may call this more than once, so each field is emptied as it is released and tested
// before use.
void dispose(GObject* object) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SCHEMA_PAGE(object);
    auto* d = priv(self);
    if (d->comparing) g_cancellable_cancel(d->comparing.get());
    d->comparing = nullptr;
    d->engine = nullptr;
    // Has to happen while the field still exists: the assistant would otherwise write null into
    // the page's freed memory when it goes away later.
    if (d->assistant) g_object_remove_weak_pointer(G_OBJECT(d->assistant), reinterpret_cast<gpointer*>(&d->assistant));
    d->assistant = nullptr;
#if GTK_CHECK_VERSION(4, 10, 0)
    gtk_widget_dispose_template(GTK_WIDGET(object), CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_SCHEMA_PAGE);
#else
    // GTK 4.8 looks for the template on the instance's own class, which a subtype without a
    // template of its own lacks: the box's own disposal then takes the children.
    if (G_OBJECT_TYPE(object) == CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_SCHEMA_PAGE)
        gtk_widget_dispose_template(GTK_WIDGET(object), CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_SCHEMA_PAGE);
#endif
    g_clear_object(&d->model);
    g_clear_object(&d->compared);
    G_OBJECT_CLASS(corvane_interface_assistants_transform_schema_page_parent_class)->dispose(object);
}

void finalize(GObject* object) {
    // Runs the destructors of the C++ members. This waits for finalize because dispose may be
    // followed by further calls that still read the private data.
    priv_destroy(priv(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SCHEMA_PAGE(object)));
    G_OBJECT_CLASS(corvane_interface_assistants_transform_schema_page_parent_class)->finalize(object);
}

}  // namespace

static void corvane_interface_assistants_transform_schema_page_class_init(CorvaneInterfaceAssistantsTransformSchemaPageClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    G_OBJECT_CLASS(klass)->finalize = finalize;
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->initialize = real_initialize;
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->completion = real_completion;
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->leave = real_leave;
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->refusal = real_refusal;
    auto* wc = GTK_WIDGET_CLASS(klass);
    // The template refers to these two types by name, so they must be registered before an
    // instance is built from it.
    g_type_ensure(CORVANE_INTERFACE_EDITOR_TYPE_CODE_VIEW);
    g_type_ensure(CORVANE_INTERFACE_WIDGETS_TYPE_TOOLBAR);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Assistants/Transform/schema.ui");
// The field name doubles as the child's id in the template, so renaming one requires renaming the
// other.
#define BIND(name) gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceAssistantsTransformSchemaPage, name)
    BIND(view_tables);
    BIND(source_icon);
    BIND(source_name);
    BIND(view_source);
    BIND(target_icon);
    BIND(target_name);
    BIND(view_target);
    BIND(view_script);
    BIND(selection);
    BIND(toolbar);
    BIND(column_selection);
    BIND(column_object_type);
    BIND(column_object_source);
    BIND(column_object_action);
    BIND(column_object_target);
    BIND(group);
    BIND(toggle_insert);
    BIND(toggle_update);
    BIND(toggle_delete);
    BIND(toggle_identical);
#undef BIND
    // The template finds these handlers by function name. They have internal linkage, so without
    // this binding a symbol lookup would not find them.
    gtk_widget_class_bind_template_callback(wc, selection_changed_handler);
    gtk_widget_class_bind_template_callback(wc, toolbar_button_clicked);
    gtk_widget_class_bind_template_callback(wc, drop_group_selected_handler);
}

static void corvane_interface_assistants_transform_schema_page_init(Self* self) {
    // Must come first, because the template binding and everything after it write into this
    // struct.
    auto* d = priv_construct(priv(self));
    gtk_widget_init_template(GTK_WIDGET(self));
    corvane_interface_assistants_base_page_set_title(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self), _("Result preview"));
    tw::when_shown(GTK_WIDGET(self), shown);
    d->busy = tw::busy_row();
    // Relies on the page being a GtkBox; the box takes over the new widget, and d->busy stays a
    // borrowed pointer.
    gtk_box_prepend(GTK_BOX(self), d->busy);
    // An empty list, so that the accessors and the "changed" handler have a model to work with
    // before the first comparison.
    d->model = pl::new_list({{"type", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING},
                                {"source", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING},
                                {"action", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING},
                                {"target", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING},
                                {"icon", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING}});
    set_factory(d->column_selection, G_CALLBACK(check_setup), G_CALLBACK(check_bind), self, -1, G_CALLBACK(check_unbind));
    set_factory(d->column_object_type, G_CALLBACK(label_setup), G_CALLBACK(label_bind), self, COL_TYPE);
    set_factory(d->column_object_source, G_CALLBACK(label_setup), G_CALLBACK(label_bind), self, COL_SOURCE);
    set_factory(d->column_object_action, G_CALLBACK(action_setup), G_CALLBACK(action_bind), self);
    set_factory(d->column_object_target, G_CALLBACK(label_setup), G_CALLBACK(label_bind), self, COL_TARGET);
    auto setting = adopt(corvane_brennic_helpers_service_helper_setting());
    if (setting) {
        auto* editor = corvane_brennic_contracts_setting_user_setting_get_editor(setting.get());
        for (Editor* view : {d->view_source, d->view_target, d->view_script}) corvane_interface_editor_code_view_initialize(view, editor);
    }
    // Kept outside the check above, so the panes are read-only even when no settings are
    // available.
    for (Editor* view : {d->view_source, d->view_target, d->view_script})
        gtk_text_view_set_editable(GTK_TEXT_VIEW(view->editor), FALSE);
}

Self* corvane_interface_assistants_transform_schema_page_construct(GType object_type, Assistant* assistant) {
    g_return_val_if_fail(assistant != NULL, nullptr);
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SCHEMA_PAGE(g_object_new(object_type, nullptr));
    auto* d = priv(self);
    d->assistant = assistant;
    // A weak pointer and not a reference, since the assistant owns the page and the two would
    // otherwise keep each other alive. It turns null when the assistant goes, which is why the
    // methods test it.
    g_object_add_weak_pointer(G_OBJECT(assistant), reinterpret_cast<gpointer*>(&d->assistant));
    // Swapped, so the handler receives the page as its first argument; the connection ends by
    // itself when the page is destroyed.
    g_signal_connect_object(assistant, "changed", G_CALLBACK(corvane_interface_assistants_transform_schema_page_assistant_changed_handler), self,
                            G_CONNECT_SWAPPED);
    return self;
}

Self* corvane_interface_assistants_transform_schema_page_new(Assistant* assistant) {
    return corvane_interface_assistants_transform_schema_page_construct(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_SCHEMA_PAGE, assistant);
}

// Sets ticks for the objects whose keys the options hold and leaves other rows alone, so ticks the
// user has set survive a change elsewhere in the assistant. Also called after a repeated
// comparison to restore its ticks.
void corvane_interface_assistants_transform_schema_page_assistant_changed_handler(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_SCHEMA_PAGE(self));
    auto* d = priv(self);
    if (!d->assistant || !d->model) return;
    GeeHashMap* options = corvane_interface_assistants_assistant_get_options(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(d->assistant));
    for (guint i = 0, n = g_list_model_get_n_items(G_LIST_MODEL(d->model)); i < n; i++) {
        auto row = adopt(pl::row_at(d->model, i));
        Object* object = object_of(row.get());
        if (object && tw::has(options, key_of(object))) set_tick(row.get(), true);
    }
    // The ticks were set as plain object data, so the visible check buttons must be told to bind
    // again.
    pl::announce_all(d->model);
}

// Borrowed, and valid for the current comparison; ask again after a new one.
CorvaneProvidersContractsTableModel* corvane_interface_assistants_transform_schema_page_get_model(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_SCHEMA_PAGE(self), nullptr);
    return priv(self)->model;
}

// The position counts the rows shown under the current filter and grouping, not the objects of the
// schema.
gboolean corvane_interface_assistants_transform_schema_page_get_ticked(Self* self, guint position) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_SCHEMA_PAGE(self), FALSE);
    auto row = adopt(pl::row_at(priv(self)->model, position));
    return ticked(row.get());
}

void corvane_interface_assistants_transform_schema_page_set_ticked(Self* self, guint position, gboolean on) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_SCHEMA_PAGE(self));
    auto row = adopt(pl::row_at(priv(self)->model, position));
    if (!row) return;
    set_tick(row.get(), on);
    // Reporting the row as replaced by itself makes the view bind its cell again, and check_bind
    // then picks up the new tick.
    g_list_model_items_changed(G_LIST_MODEL(priv(self)->model), position, 1, 1);
}

void corvane_interface_assistants_transform_schema_page_select(Self* self, guint position) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_SCHEMA_PAGE(self));
    // TRUE drops the rest of the selection, so this row becomes the first selected one and
    // selection_changed_handler fills the panes from it.
    gtk_selection_model_select_item(GTK_SELECTION_MODEL(priv(self)->selection), position, TRUE);
}

// Takes the same names that current_mask looks for; any other name, or null, gives null.
GtkToggleButton* corvane_interface_assistants_transform_schema_page_get_toggle(Self* self, const gchar* name) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_SCHEMA_PAGE(self), nullptr);
    auto* d = priv(self);
    const std::string n = str_or(name);
    if (n == "insert") return d->toggle_insert;
    if (n == "update") return d->toggle_update;
    if (n == "delete") return d->toggle_delete;
    if (n == "identical") return d->toggle_identical;
    return nullptr;
}

// 0 is the source and 1 the target; every other number gives the script pane.
Editor* corvane_interface_assistants_transform_schema_page_get_pane(Self* self, gint pane) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_SCHEMA_PAGE(self), nullptr);
    auto* d = priv(self);
    return pane == 0 ? d->view_source : pane == 1 ? d->view_target : d->view_script;
}

// Side 0 is the source, any other value the target; get_icon follows the same rule.
GtkLabel* corvane_interface_assistants_transform_schema_page_get_title(Self* self, gint side) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_SCHEMA_PAGE(self), nullptr);
    return side == 0 ? priv(self)->source_name : priv(self)->target_name;
}

GtkImage* corvane_interface_assistants_transform_schema_page_get_icon(Self* self, gint side) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_SCHEMA_PAGE(self), nullptr);
    return side == 0 ? priv(self)->source_icon : priv(self)->target_icon;
}

// Changing the selected entry of this drop-down regroups the rows through
// drop_group_selected_handler.
GtkDropDown* corvane_interface_assistants_transform_schema_page_get_group(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_SCHEMA_PAGE(self), nullptr);
    return priv(self)->group;
}
