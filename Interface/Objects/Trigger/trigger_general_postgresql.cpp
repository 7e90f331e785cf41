/*
 * Edits a PostgreSQL trigger as a form: relation, constraint options, level, fire time, events,
 * UPDATE OF columns, condition and function. Initializing fills the fixed choices at once and
 * starts the catalogue reads, which finish while the page is already in use; loading copies a
 * trigger into the widgets and saving builds its fields from them. Change handlers mark the page
 * dirty and refill the lists that depend on the changed value, so the order in which values are
 * set matters. Two flags silence those handlers while the page itself makes choices, and saving
 * falls back on the loaded columns until the column switches are ready.
 */
#include "Interface/Objects/Trigger/trigger_general_postgresql.hpp"

#include <adwaita.h>
#include <glib/gi18n-lib.h>
#include <algorithm>
#include <set>
#include <string>
#include <vector>
#include "Brennic/Contracts/Database/istatement.hpp"
#include "Brennic/Meta/meta_trigger.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"
#include "Common/ref.hpp"
#include "Interface/Contracts/imeta_loader.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Objects/catalog_choices.hpp"
#include "Brennic/Helpers/string_helper.hpp"
#include "Interface/Objects/editor_cycle.hpp"
#include "Interface/Objects/work_page_private.hpp"
#include "Interface/Widgets/name_chooser.hpp"

// GtkComboBoxText is deprecated in GTK 4; the warnings stay off for all the code down to the
// matching END.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

struct _CorvaneInterfaceObjectsTriggerGeneralPostgreSQL {
    CorvaneInterfaceObjectsWorkPage parent_instance;
};

struct CorvaneInterfaceObjectsTriggerGeneralPostgreSQLPrivate {
    GtkComboBoxText* combo_general_type = nullptr;
    AdwActionRow* action_row_object = nullptr;
    CorvaneInterfaceWidgetsNameChooser* combo_general_object = nullptr;
    AdwExpanderRow* expander_constraint = nullptr;
    GtkComboBoxText* combo_constraint_deferrable = nullptr;
    GtkComboBoxText* combo_constraint_deferred = nullptr;
    CorvaneInterfaceWidgetsNameChooser* combo_constraint_schema = nullptr;
    CorvaneInterfaceWidgetsNameChooser* combo_constraint_table = nullptr;
    GtkComboBoxText* combo_general_foreach = nullptr;
    GtkComboBoxText* combo_general_fire_time = nullptr;
    GtkCheckButton* check_button_insert = nullptr;
    GtkCheckButton* check_button_update = nullptr;
    GtkCheckButton* check_button_delete = nullptr;
    GtkCheckButton* check_button_truncate = nullptr;
    AdwEntryRow* text_general_when = nullptr;
    CorvaneInterfaceWidgetsNameChooser* combo_function_schema = nullptr;
    CorvaneInterfaceWidgetsNameChooser* combo_function_name = nullptr;
    AdwEntryRow* text_function_arguments = nullptr;
    AdwExpanderRow* expander_update_fields = nullptr;
    GPtrArray* switches = nullptr;  // the column switch rows shown
    std::string switches_of;        // the relation whose columns they are (once read)
    gchar* columns = nullptr;       // the UPDATE OF columns of the loaded trigger
    // Both this flag and the next one keep dirty() quiet, but only this one also stops
    // fill_relations before its catalogue read.
    bool initializing = false;      // the first choices are being made: they read no list of their own
    bool choosing = false;          // the page itself sets a value: no edit of the user's
    bool touched = false;           // the user changed something while the lists were read
};

// No slot is filled in, so the interface's defaults apply. The type still has to implement it for
// the cast in rebuild_switches to hold.
static void imixin_trigger_init(CorvaneInterfaceObjectsIMixinTriggerInterface*) {}

G_DEFINE_FINAL_TYPE_WITH_CODE(CorvaneInterfaceObjectsTriggerGeneralPostgreSQL, corvane_interface_objects_trigger_general_postgre_sql,
                              CORVANE_INTERFACE_OBJECTS_TYPE_WORK_PAGE, G_ADD_PRIVATE(CorvaneInterfaceObjectsTriggerGeneralPostgreSQL)
                              G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_OBJECTS_TYPE_IMIXIN_TRIGGER, imixin_trigger_init))

namespace {
using Self = CorvaneInterfaceObjectsTriggerGeneralPostgreSQL;
using Page = CorvaneInterfaceObjectsWorkPage;
using corvane::adopt;
namespace editor = corvane::ui::editor;
namespace sql = corvane::brennic::sql;
namespace choices = corvane::ui::choices;
#define PAGE(o) CORVANE_INTERFACE_OBJECTS_WORK_PAGE(o)
#define PARENT CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(corvane_interface_objects_trigger_general_postgre_sql_parent_class)

// Each number picks the list that the meta loader's fill_combo_with_type puts in a combo.
constexpr guint kDeferrable = 74, kDeferred = 75, kFireTimes = 80, kInsteadOf = 81, kForEach = 82, kRelationKinds = 85;
// The inspector's query of a schema's trigger functions (a "%s" for the schema).
constexpr guint kTriggerFunctions = 46;

CorvaneInterfaceObjectsTriggerGeneralPostgreSQLPrivate* priv(Self* self) {
    return static_cast<CorvaneInterfaceObjectsTriggerGeneralPostgreSQLPrivate*>(
        corvane_interface_objects_trigger_general_postgre_sql_get_instance_private(self));
}
CorvaneInterfaceContractsIMetaLoader* loader(Self* self) { return CORVANE_INTERFACE_CONTRACTS_IMETA_LOADER(self); }
std::string str(const char* s) { return s ? s : ""; }
const char* database_of(Self* self) { return corvane_interface_objects_work_page_get_database(PAGE(self)); }
const char* schema_of(Self* self) { return corvane_interface_objects_work_page_get_schema(PAGE(self)); }
CorvaneBrennicContractsDatabaseIConnection* connection_of(Self* self) { return corvane_interface_objects_work_page_get_connection(PAGE(self)); }

// An edit of the user's marks the page (and through it the editor); the values the page sets itself
// while it starts do not.
void dirty(Self* self) {
    auto* p = priv(self);
    // Leaving before touched is set matters as much as skipping the event: touched decides at the
    // end of initialization whether the dirty mark is cleared.
    if (p->initializing || p->choosing) return;
    p->touched = true;
    corvane_interface_objects_work_page_make_dirty_and_event(PAGE(self));
}
// A value the user set; the lists the page reads from the catalogue change on their own too.
void widget_value_changed_handler(GtkWidget* widget, Self* self) {
    if (!choices::changing(widget)) dirty(self);
}

// A list that could not be read, told as the meta loader tells it.
choices::Done report_failure(CorvaneInterfaceWidgetsNameChooser* combo) {
    // The lambda holds its own reference to the chooser, because the answer can come after the
    // page was closed. A null error means success; a chooser without a root is no longer in a
    // window, so there is nowhere to show a message.
    return [combo = corvane::retain(GTK_WIDGET(combo))](const GError* error) {
        if (!error || !gtk_widget_get_root(combo.get())) return;
        corvane::CString sentence(corvane_brennic_helpers_string_helper_sentence(error->message));
        corvane::CString text(g_strdup_printf(_("Failed to fill the list: %s"), sentence.get()));
        corvane_interface_dialogs_message_box_error(combo.get(), text.get(), "");
    };
}

// The parts of "schema.name" with their quotes taken off ("a.b", "\"A\".\"b.c\"", "name").
std::vector<std::string> split_qualified(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (quoted) {
            // A doubled quote inside quotes stands for one quote character, and i++ steps over its
            // second half: "a""b" gives a"b.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') cur.push_back('"'), i++;
            else if (c == '"') quoted = false;
            else cur.push_back(c);
        } else if (c == '"') {
            quoted = true;
        } else if (c == '.') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    // The last part is added even when empty, so the result has at least one entry (an empty text
    // gives one empty part) and callers may use back() or parts[0].
    out.push_back(cur);
    return out;
}

// The names of a column list ("a, \"B c\""), unquoted, in order, each once.
std::vector<std::string> column_names(const char* list) {
    std::vector<std::string> out;
    for (const auto& item : sql::split_list(list ? list : "")) {
        auto parts = split_qualified(std::string(sql::trim(item)));
        // Only the last part counts, so a qualified t.a yields a. With the search below, the list
        // a, "B c", a comes out as a and B c.
        const std::string& name = parts.back();
        if (!name.empty() && std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
    }
    return out;
}

// Selects `value`; a value the list lacks is added first, so it is shown and saved as it was.
void select_or_add(GtkComboBoxText* combo, const std::string& value) {
    editor::set_combo_id(combo, value);
    // Reading the id back tells whether the list had the value. An empty value is never appended,
    // so no blank entry appears.
    if (value.empty() || editor::combo_id(combo) == value) return;
    gtk_combo_box_text_append(combo, value.c_str(), value.c_str());
    editor::set_combo_id(combo, value);
}
// A chooser shows any value, listed or not.
void select_or_add(CorvaneInterfaceWidgetsNameChooser* chooser, const std::string& value) { editor::show_combo_id(chooser, value); }

// The fire times that fit the relation kind and level: INSTEAD OF for a view's row trigger.
void refill_fire_times(Self* self) {
    auto* p = priv(self);
    // Both conditions are needed: VIEW with ROW gets the INSTEAD OF list, while VIEW with another
    // level, or another kind with ROW, gets the ordinary one.
    guint kind = editor::combo_id(p->combo_general_type) == "VIEW" && editor::combo_id(p->combo_general_foreach) == "ROW" ? kInsteadOf : kFireTimes;
    gtk_combo_box_text_remove_all(p->combo_general_fire_time);
    corvane_interface_contracts_imeta_loader_fill_combo_with_type(loader(self), p->combo_general_fire_time, kind, FALSE);
    // The former choice is gone after the refill and the first entry takes its place. Code that
    // wants a certain fire time must set it after the kind and the level, as real_load does.
    gtk_combo_box_set_active(GTK_COMBO_BOX(p->combo_general_fire_time), 0);
}

// The statement listing the relations of the chosen kind in the page's schema ("" for none); the
// row is titled after the kind.
std::string relations_sql(Self* self) {
    auto* p = priv(self);
    std::string type = editor::combo_id(p->combo_general_type);
    struct Kind {
        const char* id;
        const char* relkind;
        const char* title;
    };
    // The table is static, so N_ only marks the titles for translation; _() translates the one
    // chosen when it is used.
    static const Kind kinds[] = {
        {"TABLE", "r", N_("Table name")},
        {"VIEW", "v", N_("View name")},
        {"MATERIALIZED VIEW", "m", N_("materialized view name")},
        {"FOREIGN TABLE", "f", N_("Foreign table name")},
        {"PARTITIONED TABLE", "p", N_("Partitioned table name")},
    };
    // A kind that is not in the table leaves this empty and the row title as it was.
    std::string statement;
    for (const auto& k : kinds)
        if (type == k.id) {
            adw_preferences_row_set_title(ADW_PREFERENCES_ROW(p->action_row_object), _(k.title));
            // The schema goes in as a literal.
            statement = "SELECT C.relname AS tablename,n.nspname AS schemaname FROM pg_class C LEFT JOIN pg_namespace n ON n.oid=C.relnamespace "
                        "WHERE n.nspname=" + sql::quote_literal(str(schema_of(self))) + " AND (C.relkind='" + k.relkind +
                        "') ORDER BY tablename ASC;";
        }
    return statement;
}

// The statements listing the functions a trigger can run (those returning trigger) and the tables of
// `schema`, with the result column of their names.
choices::Source trigger_functions_of(Self* self, const std::string& schema) {
    std::string text = editor::inspector_sql(connection_of(self), kTriggerFunctions);
    // Only the first %s is replaced, as plain text and not through printf, so other percent signs
    // in the query do no harm. The schema goes in as a quoted literal.
    if (auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, sql::quote_literal(schema));
    return {text, 0};
}
choices::Source tables_of(Self* self, const std::string& schema) {
    auto statement = adopt(corvane_brennic_contracts_database_iconnection_statement(connection_of(self)));
    // show_tables reports through this which result column holds the table names; it travels with
    // the statement because the reader of the list needs both. A null statement becomes an empty
    // one.
    gint column = 0;
    corvane::CString text(corvane_brennic_contracts_database_istatement_show_tables(statement.get(), database_of(self), schema.c_str(), &column));
    return {str(text.get()), guint(column)};
}

// Lists the relations of the chosen kind, read off the main thread.
void fill_relations(Self* self) {
    auto* p = priv(self);
    // Called before the early return on purpose: besides building the statement it sets the row
    // title, which has to follow the kind even while no list is read.
    std::string statement = relations_sql(self);
    refill_fire_times(self);
    if (p->initializing || !connection_of(self)) return;
    choices::fill(p->combo_general_object, connection_of(self), {statement, 0}, FALSE, report_failure(p->combo_general_object));
}

void widget_type_changed_handler(GtkComboBoxText*, Self* self) {
    dirty(self);
    fill_relations(self);
}

void switch_activated_handler(GObject*, GParamSpec*, gpointer self) { dirty(static_cast<Self*>(self)); }

void rebuild_switches(Self* self) {
    auto* p = priv(self);
    if (!connection_of(self)) return;
    std::string relation = editor::combo_id(p->combo_general_object);
    // Recorded when the build starts, not when the columns arrive. Saving therefore also asks
    // whether the expander is still pending before it relies on the switches.
    p->switches_of = relation;
    corvane_interface_objects_imixin_trigger_build_expander_widgets(
        CORVANE_INTERFACE_OBJECTS_IMIXIN_TRIGGER(self), p->expander_update_fields, p->switches, connection_of(self), database_of(self),
        schema_of(self), relation.c_str(), p->columns, switch_activated_handler, self, nullptr, nullptr);
}

void widget_object_changed_handler(GtkWidget* combo, Self* self) {
    // The list refilled: the relation shown stays the one chosen.
    if (choices::changing(combo)) return;
    dirty(self);
    // With UPDATE off the switches may still belong to the former relation; switching UPDATE on
    // rebuilds them for the one then shown.
    if (gtk_check_button_get_active(priv(self)->check_button_update)) rebuild_switches(self);
}

void widget_update_changed_handler(GtkCheckButton* button, Self* self) {
    dirty(self);
    const bool on = gtk_check_button_get_active(button);
    if (on) rebuild_switches(self);
    // Switching UPDATE off only closes the expander. The switch rows stay in the array, but saving
    // reads them only when the event contains UPDATE.
    adw_expander_row_set_enable_expansion(priv(self)->expander_update_fields, on);
    adw_expander_row_set_expanded(priv(self)->expander_update_fields, on);
}

void widget_foreach_changed_handler(GtkComboBoxText*, Self* self) {
    dirty(self);
    // The level decides between the ordinary and the INSTEAD OF list, so a new level sets the fire
    // time back to its first entry.
    refill_fire_times(self);
}

// A schema chosen for the function: its trigger functions are listed, read off the main thread.
void widget_schema_changed_handler(GtkWidget*, Self* self) {
    auto* p = priv(self);
    dirty(self);
    if (!connection_of(self)) return;
    // The function names depend on the schema just chosen, so the statement is built anew from its
    // current id. A failed read is reported on the name chooser.
    choices::fill(p->combo_function_name, connection_of(self), trigger_functions_of(self, editor::combo_id(p->combo_function_schema)), FALSE,
                  report_failure(p->combo_function_name));
}

void constraint_schema_changed_handler(GtkWidget*, Self* self) {
    auto* p = priv(self);
    dirty(self);
    if (!connection_of(self)) return;
    choices::fill(p->combo_constraint_table, connection_of(self), tables_of(self, editor::combo_id(p->combo_constraint_schema)), FALSE,
                  report_failure(p->combo_constraint_table));
}

// ---- WorkPage slots ------------------------------------------------------------------------------

void real_initialize(Page* page, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database, const gchar* schema,
                     GAsyncReadyCallback callback, gpointer user_data) {
    // All three values are required. When one is null the method returns before a task exists, so
    // the callback does not run.
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    g_return_if_fail(schema != NULL);
    auto* self = CORVANE_INTERFACE_OBJECTS_TRIGGER_GENERAL_POSTGRE_SQL(page);
    auto* p = priv(self);
    // Stored first, because relations_sql and the other helpers get the connection, database and
    // schema back from the page.
    corvane::ui::work_page_store(page, connection, database, schema);
    // The lists are read while the editor is on show already, one after another: the page that opened
    // the editor does not stay in front while the database answers. The first choices made here read
    // no list of their own.
    p->initializing = true;
    p->touched = false;
    corvane_interface_contracts_imeta_loader_fill_combo_with_type(loader(self), p->combo_general_type, kRelationKinds, FALSE);
    corvane_interface_contracts_imeta_loader_fill_combo_with_type(loader(self), p->combo_general_foreach, kForEach, FALSE);
    corvane_interface_contracts_imeta_loader_fill_combo_with_type(loader(self), p->combo_general_fire_time, kFireTimes, FALSE);
    corvane_interface_contracts_imeta_loader_fill_combo_with_type(loader(self), p->combo_constraint_deferrable, kDeferrable, FALSE);
    corvane_interface_contracts_imeta_loader_fill_combo_with_type(loader(self), p->combo_constraint_deferred, kDeferred, FALSE);
    // Handlers set off by these choices neither mark the page nor read relations, as initializing
    // is still on. The first relation list is asked for explicitly further down.
    gtk_combo_box_set_active(GTK_COMBO_BOX(p->combo_general_type), 0);
    gtk_combo_box_set_active(GTK_COMBO_BOX(p->combo_general_foreach), 0);
    gtk_combo_box_set_active(GTK_COMBO_BOX(p->combo_general_fire_time), 0);
    gtk_combo_box_set_active(GTK_COMBO_BOX(p->combo_constraint_deferrable), 0);
    gtk_combo_box_set_active(GTK_COMBO_BOX(p->combo_constraint_deferred), 0);
    // Cleared before the slow reads begin, so that whatever the user changes from here on counts
    // as an edit.
    p->initializing = false;
    auto statement = adopt(corvane_brennic_contracts_database_iconnection_statement(connection));
    gint column = 0;
    corvane::CString schemas(corvane_brennic_contracts_database_istatement_show_table_schemas(statement.get(), database, &column));
    // One answer serves both schema choosers. The copy is passed on by value, since the CString is
    // freed when this method returns, before the lists have been filled.
    const std::string schema_list = str(schemas.get());
    // The task holds a reference to the page as its source object. That keeps the raw self and
    // page pointers in the callback below valid until the task is released.
    GTask* task = g_task_new(page, nullptr, callback, user_data);
    // The relations of the first kind, read off the main thread; the schemas meanwhile.
    choices::fill(p->combo_general_object, connection, {relations_sql(self), 0}, FALSE, report_failure(p->combo_general_object));
    editor::fill_combos_in_turn(page,
                                {{p->combo_function_schema, schema_list, guint(column)},
                                 {p->combo_constraint_schema, schema_list, guint(column)}},
                                [self, page, task] {
        // Runs once both schema lists have been dealt with. The relation list is a separate read
        // and may still be on its way.
        auto* p = priv(self);
        // The schemas the lists start on, unless the user chose others meanwhile; their functions and
        // tables are listed then.
        p->choosing = true;
        // An empty id means that nobody has chosen yet; a schema set by the user or by a load in
        // the meantime is left alone.
        if (editor::combo_id(p->combo_function_schema).empty()) editor::set_combo_id(p->combo_function_schema, "pg_catalog");
        if (editor::combo_id(p->combo_constraint_schema).empty()) editor::set_combo_id(p->combo_constraint_schema, "public");
        p->choosing = false;
        // What the user changed while the lists were read stays marked.
        if (!p->touched) corvane::ui::work_page_set_dirty(page, false);
        // Completes with TRUE and carries no error: a list that failed does not make the
        // initialization fail. The unref drops the reference from g_task_new.
        g_task_return_boolean(task, TRUE);
        g_object_unref(task);
    }, false);
}

void real_initialize_finish(Page*, GAsyncResult* result) {
    // Takes the result out of the task to complete the GTask protocol; the value and any error are
    // dropped. A result of another type is ignored.
    if (G_IS_TASK(result)) g_task_propagate_boolean(G_TASK(result), nullptr);
}

// Selects the parts of a "schema.name" text in the two combos; a bare name goes in the name combo.
void select_qualified(CorvaneInterfaceWidgetsNameChooser* schema, CorvaneInterfaceWidgetsNameChooser* name, const std::string& text) {
    auto parts = split_qualified(text);
    if (parts.size() >= 2) {
        // The schema goes in first, because the schema handlers start a new read of the name list;
        // the name is then shown whether or not that list holds it. For "S"."t" the choosers get S
        // and t, and parts after the second are ignored.
        select_or_add(schema, parts[0]);
        select_or_add(name, parts[1]);
    } else {
        // Without a schema in the text, the schema chooser keeps its present value.
        select_or_add(name, parts.empty() ? "" : parts[0]);
    }
}

void real_load(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TRIGGER(object));
    auto* self = CORVANE_INTERFACE_OBJECTS_TRIGGER_GENERAL_POSTGRE_SQL(page);
    auto* p = priv(self);
    auto* t = CORVANE_BRENNIC_META_MODEL_META_TRIGGER(object);
    // The columns are replaced before any widget is set, because rebuild_switches passes them on
    // and can run as soon as the relation or the UPDATE box changes. After a load the field is a
    // string, empty if the trigger names no columns.
    g_free(p->columns);
    p->columns = g_strdup(str(corvane_brennic_meta_model_meta_trigger_get_columns(t)).c_str());
    // The kind precedes the level, and both precede the fire time, because the handlers of the
    // first two refill the fire times and reset the choice.
    select_or_add(p->combo_general_type, str(corvane_brennic_meta_model_meta_trigger_get_kind(t)));
    select_or_add(p->combo_general_object, str(corvane_brennic_meta_model_meta_trigger_get_target(t)));
    const bool constraint = corvane_brennic_meta_model_meta_trigger_get_constraint(t);
    // This also greys out the four constraint fields, whose sensitivity is bound to the property
    // in the init function.
    adw_expander_row_set_enable_expansion(p->expander_constraint, constraint);
    if (constraint) {
        std::string deferrable = str(corvane_brennic_meta_model_meta_trigger_get_deferrable(t));
        for (auto& c : deferrable) c = g_ascii_toupper(c);
        // NOT DEFERRABLE contains DEFERRABLE, so finding the word alone is not enough. The text
        // deferrable initially deferred gives DEFERRABLE and INITIALLY DEFERRED; an empty text
        // gives NOT DEFERRABLE and INITIALLY IMMEDIATE.
        const bool can_defer = deferrable.find("DEFERRABLE") != std::string::npos && deferrable.find("NOT DEFERRABLE") == std::string::npos;
        editor::set_combo_id(p->combo_constraint_deferrable, can_defer ? "DEFERRABLE" : "NOT DEFERRABLE");
        editor::set_combo_id(p->combo_constraint_deferred,
                             deferrable.find("INITIALLY DEFERRED") != std::string::npos ? "INITIALLY DEFERRED" : "INITIALLY IMMEDIATE");
        select_qualified(p->combo_constraint_schema, p->combo_constraint_table, str(corvane_brennic_meta_model_meta_trigger_get_refer_table(t)));
    }
    select_or_add(p->combo_general_foreach, str(corvane_brennic_meta_model_meta_trigger_get_for_each(t)));
    select_or_add(p->combo_general_fire_time, str(corvane_brennic_meta_model_meta_trigger_get_timing(t)));
    std::string event = str(corvane_brennic_meta_model_meta_trigger_get_event(t));
    // The search below is for capitals, so a copy is raised first: insert or update ticks INSERT
    // and UPDATE and clears the other two.
    for (auto& c : event) c = g_ascii_toupper(c);
    gtk_check_button_set_active(p->check_button_insert, event.find("INSERT") != std::string::npos);
    gtk_check_button_set_active(p->check_button_delete, event.find("DELETE") != std::string::npos);
    gtk_check_button_set_active(p->check_button_truncate, event.find("TRUNCATE") != std::string::npos);
    const bool update = event.find("UPDATE") != std::string::npos;
    // A check button emits nothing when it is set to the state it already has. If UPDATE was on
    // and stays on, its handler would not run and the switches would still show the former
    // trigger's columns, so they are rebuilt here. In the other cases the change of state on the
    // next line does the work.
    if (gtk_check_button_get_active(p->check_button_update) == update && update) rebuild_switches(self);
    gtk_check_button_set_active(p->check_button_update, update);
    gtk_editable_set_text(GTK_EDITABLE(p->text_general_when), str(corvane_brennic_meta_model_meta_trigger_get_when(t)).c_str());
    select_qualified(p->combo_function_schema, p->combo_function_name, str(corvane_brennic_meta_model_meta_trigger_get_function(t)));
    gtk_editable_set_text(GTK_EDITABLE(p->text_function_arguments), str(corvane_brennic_meta_model_meta_trigger_get_arguments(t)).c_str());
    PARENT->load(page, object);
}

std::string stripped(const char* text) { return std::string(sql::trim(text ? text : "")); }

void real_save(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TRIGGER(object));
    auto* self = CORVANE_INTERFACE_OBJECTS_TRIGGER_GENERAL_POSTGRE_SQL(page);
    auto* p = priv(self);
    auto* t = CORVANE_BRENNIC_META_MODEL_META_TRIGGER(object);
    corvane_brennic_meta_model_meta_trigger_set_kind(t, editor::combo_id(p->combo_general_type).c_str());
    corvane_brennic_meta_model_meta_trigger_set_target(t, editor::combo_id(p->combo_general_object).c_str());
    if (adw_expander_row_get_enable_expansion(p->expander_constraint)) {
        corvane_brennic_meta_model_meta_trigger_set_constraint(t, TRUE);
        std::string deferrable = editor::combo_id(p->combo_constraint_deferrable);
        std::string deferred = editor::combo_id(p->combo_constraint_deferred);
        // The two choices are joined into the text that real_load takes apart again. DEFERRABLE
        // with INITIALLY IMMEDIATE stays plain DEFERRABLE, which loads as immediate, and NOT
        // DEFERRABLE is kept whatever the second choice says.
        if (deferrable == "DEFERRABLE" && deferred == "INITIALLY DEFERRED") deferrable = "DEFERRABLE INITIALLY DEFERRED";
        corvane_brennic_meta_model_meta_trigger_set_deferrable(t, deferrable.c_str());
        corvane_brennic_meta_model_meta_trigger_set_deferred(t, deferred.c_str());
        std::string table = editor::combo_id(p->combo_constraint_table);
        // Without a table the reference is empty, even if a schema is shown. Otherwise both names
        // are joined with the quoting that split_qualified takes off on the next load.
        std::string refer = table.empty() ? "" : sql::quote_qualified(editor::combo_id(p->combo_constraint_schema), table);
        corvane_brennic_meta_model_meta_trigger_set_refer_table(t, refer.c_str());
    }
    corvane_brennic_meta_model_meta_trigger_set_for_each(t, editor::combo_id(p->combo_general_foreach).c_str());
    corvane_brennic_meta_model_meta_trigger_set_timing(t, editor::combo_id(p->combo_general_fire_time).c_str());
    std::string event;
    const std::pair<GtkCheckButton*, const char*> words[] = {{p->check_button_insert, "INSERT OR "},
                                                            {p->check_button_delete, "DELETE OR "},
                                                            {p->check_button_truncate, "TRUNCATE OR "},
                                                            {p->check_button_update, "UPDATE OR "}};
    for (const auto& [button, word] : words)
        if (gtk_check_button_get_active(button)) event += word;
    if (!event.empty()) corvane_brennic_meta_model_meta_trigger_set_event(t, event.substr(0, event.size() - 3).c_str());
    if (str(corvane_brennic_meta_model_meta_trigger_get_event(t)).find("UPDATE") != std::string::npos) {
        // The columns switched on; while the relation's columns are still read, the loaded ones. The
        // loaded columns keep their order when the same ones are on, so that what is saved does not
        // depend on when the switches came.
        std::vector<std::string> loaded = column_names(p->columns), on;
        // The switches count only if their columns have arrived and belong to the relation now
        // shown. Switches never built, still being read or made for another relation fail this
        // test.
        const bool read = !choices::pending(p->expander_update_fields) && p->switches_of == editor::combo_id(p->combo_general_object);
        // With read false the loop does not start and the list stays empty until the loaded
        // columns replace it below.
        for (guint i = 0; read && i < p->switches->len; i++) {
            // Each row's activatable widget is its switch, and the switch's widget name carries
            // the column name without quotes, so it can be compared with column_names.
            auto* toggle = GTK_SWITCH(adw_action_row_get_activatable_widget(ADW_ACTION_ROW(g_ptr_array_index(p->switches, i))));
            if (toggle && gtk_switch_get_active(toggle)) on.emplace_back(gtk_widget_get_name(GTK_WIDGET(toggle)));
        }
        // The sets compare the names without regard to order. If b, a was loaded and the switches
        // a and b are on, the sets are equal and b, a is saved; with c on as well, the order of
        // the switches is used.
        if (!read || std::set<std::string>(on.begin(), on.end()) == std::set<std::string>(loaded.begin(), loaded.end())) on = loaded;
        std::string columns;
        for (const auto& name : on) columns += (columns.empty() ? "" : ", ") + sql::quote_ident(name);
        if (!columns.empty()) corvane_brennic_meta_model_meta_trigger_set_columns(t, columns.c_str());
    }
    corvane_brennic_meta_model_meta_trigger_set_when(t, stripped(gtk_editable_get_text(GTK_EDITABLE(p->text_general_when))).c_str());
    std::string name = editor::combo_id(p->combo_function_name);
    // An empty function name gives an empty text, not a schema on its own.
    std::string function = name.empty() ? "" : sql::quote_qualified(editor::combo_id(p->combo_function_schema), name);
    corvane_brennic_meta_model_meta_trigger_set_function(t, function.c_str());
    corvane_brennic_meta_model_meta_trigger_set_arguments(t, stripped(gtk_editable_get_text(GTK_EDITABLE(p->text_function_arguments))).c_str());
    PARENT->save(page, object);
}
}  // namespace

static void dispose(GObject* obj) {
    gtk_widget_dispose_template(GTK_WIDGET(obj), CORVANE_INTERFACE_OBJECTS_TYPE_TRIGGER_GENERAL_POSTGRE_SQL);
    G_OBJECT_CLASS(corvane_interface_objects_trigger_general_postgre_sql_parent_class)->dispose(obj);
}

static void finalize(GObject* obj) {
    auto* p = priv(CORVANE_INTERFACE_OBJECTS_TRIGGER_GENERAL_POSTGRE_SQL(obj));
    // The array has no free function, so this releases the array itself and not the rows. Template
    // children are already gone by now, since dispose runs before finalize; only plain memory is
    // touched here.
    g_ptr_array_unref(p->switches);
    g_free(p->columns);
    G_OBJECT_CLASS(corvane_interface_objects_trigger_general_postgre_sql_parent_class)->finalize(obj);
}

// The name serves both as the id in the template and as the field of the private struct, so the
// two must be spelled alike.
#define BIND(name) gtk_widget_class_bind_template_child_private(wc, CorvaneInterfaceObjectsTriggerGeneralPostgreSQL, name)

static void corvane_interface_objects_trigger_general_postgre_sql_class_init(CorvaneInterfaceObjectsTriggerGeneralPostgreSQLClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    G_OBJECT_CLASS(klass)->finalize = finalize;
    auto* pc = CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(klass);
    pc->initialize = real_initialize;
    pc->initialize_finish = real_initialize_finish;
    pc->load = real_load;
    pc->save = real_save;
    auto* wc = GTK_WIDGET_CLASS(klass);
    // The name chooser's type must be registered before GtkBuilder meets its name in the template.
    g_type_ensure(CORVANE_INTERFACE_WIDGETS_TYPE_NAME_CHOOSER);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Objects/Trigger/general_postgresql.ui");
    BIND(combo_general_type);
    BIND(action_row_object);
    BIND(combo_general_object);
    BIND(expander_constraint);
    BIND(combo_constraint_deferrable);
    BIND(combo_constraint_deferred);
    BIND(combo_constraint_schema);
    BIND(combo_constraint_table);
    BIND(combo_general_foreach);
    BIND(combo_general_fire_time);
    BIND(check_button_insert);
    BIND(check_button_update);
    BIND(check_button_delete);
    BIND(check_button_truncate);
    BIND(text_general_when);
    BIND(combo_function_schema);
    BIND(combo_function_name);
    BIND(text_function_arguments);
    BIND(expander_update_fields);
    // The template refers to these handlers by function name, so renaming one means changing the
    // UI resource too. switch_activated_handler is not bound here because rebuild_switches passes
    // it in code.
    gtk_widget_class_bind_template_callback(wc, widget_type_changed_handler);
    gtk_widget_class_bind_template_callback(wc, widget_object_changed_handler);
    gtk_widget_class_bind_template_callback(wc, widget_value_changed_handler);
    gtk_widget_class_bind_template_callback(wc, constraint_schema_changed_handler);
    gtk_widget_class_bind_template_callback(wc, widget_foreach_changed_handler);
    gtk_widget_class_bind_template_callback(wc, widget_update_changed_handler);
    gtk_widget_class_bind_template_callback(wc, widget_schema_changed_handler);
}

static void corvane_interface_objects_trigger_general_postgre_sql_init(Self* self) {
    auto* p = priv(self);
    // Created before the template, so the array exists before any handler wired there can run.
    p->switches = g_ptr_array_new();
    gtk_widget_init_template(GTK_WIDGET(self));
    // The four fields follow the expander's switch in one direction. SYNC_CREATE applies the
    // present state at once, so they are right even before the first change.
    for (auto* combo : {GTK_WIDGET(p->combo_constraint_deferrable), GTK_WIDGET(p->combo_constraint_deferred), GTK_WIDGET(p->combo_constraint_schema),
                        GTK_WIDGET(p->combo_constraint_table)})
        g_object_bind_property(p->expander_constraint, "enable-expansion", combo, "sensitive", G_BINDING_SYNC_CREATE);
}

CorvaneInterfaceObjectsTriggerGeneralPostgreSQL* corvane_interface_objects_trigger_general_postgre_sql_new(void) {
    return CORVANE_INTERFACE_OBJECTS_TRIGGER_GENERAL_POSTGRE_SQL(
        corvane_interface_objects_work_page_construct(CORVANE_INTERFACE_OBJECTS_TYPE_TRIGGER_GENERAL_POSTGRE_SQL));
}

G_GNUC_END_IGNORE_DEPRECATIONS
