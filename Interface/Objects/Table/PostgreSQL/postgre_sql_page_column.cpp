/*
 * Edits a table's columns in two places: list cells write to a row's properties through the shared
 * frame, and a detail pane edits collation, identity and dimension of the first selected row.
 * Selecting a row attaches its column object to the pane's controls, and their change handlers
 * fetch it back from there. The updating flag keeps values set by code from being taken for edits.
 * The collation list follows the chosen namespace and is reread asynchronously, and each edit that
 * matters recomputes which detail rows are visible. New columns may also get a type guessed from
 * their name.
 */
#include "Interface/Objects/Table/PostgreSQL/postgre_sql_page_column.hpp"

#include <glib/gi18n-lib.h>
#include <string>

#include "Brennic/Supports/Database/sql_text.hpp"
#include "Brennic/Helpers/string_helper.hpp"
#include "Common/ref.hpp"
#include "Interface/Compat/gtk_shims.hpp"
#include "Interface/Compat/spin_row.hpp"
#include "Interface/Contracts/ilist_actions.hpp"
#include "Interface/Contracts/imeta_loader.hpp"
#include "Interface/Dialogs/message_box.hpp"
#include "Interface/Helpers/data_helper.hpp"
#include "Interface/Objects/catalog_choices.hpp"
#include "Interface/Objects/Table/PostgreSQL/table_page_frame.hpp"
#include "Interface/Objects/Table/itable_page.hpp"

namespace frame = corvane::ui::table_page;
using Self = CorvaneInterfaceObjectsPostgreSQLPageColumn;
using Page = CorvaneInterfaceObjectsWorkPage;
using Column = CorvaneBrennicMetaModelMetaColumn;

G_DEFINE_FINAL_TYPE_WITH_CODE(CorvaneInterfaceObjectsPostgreSQLPageColumn, corvane_interface_objects_postgre_sql_page_column,
                              CORVANE_INTERFACE_OBJECTS_TYPE_WORK_PAGE,
                              G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_CONTRACTS_TYPE_ILIST_ACTIONS, frame::list_actions_init<Self>)
                              G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_OBJECTS_TYPE_ITABLE_PAGE,
                                                    frame::table_page_init<CORVANE_PROVIDERS_CONTRACTS_DB_OBJECT_COLUMN>))

#define SELF(o) CORVANE_INTERFACE_OBJECTS_POSTGRE_SQL_PAGE_COLUMN(o)
#define PAGE(o) CORVANE_INTERFACE_OBJECTS_WORK_PAGE(o)
#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)

namespace sql = corvane::brennic::sql;

namespace {

using corvane::adopt;
using corvane::str_or;

// A null row also gives null, since the type check is false for it, so callers need one test for
// both "nothing attached" and "not a column".
Column* column_of(GObject* row) { return CORVANE_BRENNIC_META_MODEL_IS_META_COLUMN(row) ? CORVANE_BRENNIC_META_MODEL_META_COLUMN(row) : nullptr; }

G_GNUC_BEGIN_IGNORE_DEPRECATIONS
std::string active_id(GtkComboBox* combo) { return str_or(gtk_combo_box_get_active_id(combo)); }
// What a combo with entry holds: its list entry, or the text typed into it.
std::string combo_value(GtkComboBox* combo) {
    // The active index is -1 when the text matches no chosen entry, so a non-negative index means
    // the entry's id is the value.
    if (gtk_combo_box_get_active(combo) >= 0) return active_id(combo);
    GtkWidget* child = gtk_combo_box_get_child(combo);
    return GTK_IS_EDITABLE(child) ? str_or(gtk_editable_get_text(GTK_EDITABLE(child))) : "";
}
// Shows `text` in a combo: its list entry when there is one, else the text in its entry.
void show_combo(GtkComboBox* combo, const std::string& text) {
    // gtk_combo_box_set_active_id returns FALSE when no row has that id, and the text then goes
    // into the entry. In a combo without an entry, such text shows as no choice at all.
    if (!text.empty() && gtk_combo_box_set_active_id(combo, text.c_str())) return;
    gtk_combo_box_set_active(combo, -1);
    if (GtkWidget* child = gtk_combo_box_get_child(combo); GTK_IS_EDITABLE(child)) gtk_editable_set_text(GTK_EDITABLE(child), text.c_str());
}
G_GNUC_END_IGNORE_DEPRECATIONS

// The same for a chooser: its value, whether its list holds it or it was typed; shown as it is.
using Chooser = CorvaneInterfaceWidgetsNameChooser;
std::string combo_value(Chooser* chooser) { return corvane_interface_widgets_name_chooser_get_value(chooser); }
void show_combo(Chooser* chooser, const std::string& text) { corvane_interface_widgets_name_chooser_set_value(chooser, text.c_str()); }
// The chooser's value when its list holds it, else "" (a name typed that is no schema's).
std::string active_id(Chooser* chooser) {
    const std::string value = combo_value(chooser);
    GListModel* names = corvane_interface_widgets_name_chooser_get_names(chooser);
    // The list is searched for an exact, case-sensitive match, and an empty value ends the loop
    // before its first step. g_list_model_get_item returns a new reference, which adopt releases
    // on each pass.
    for (guint i = 0; !value.empty() && i < g_list_model_get_n_items(names); i++) {
        auto item = adopt(GTK_STRING_OBJECT(g_list_model_get_item(names, i)));
        if (value == str_or(gtk_string_object_get_string(item.get()))) return value;
    }
    return "";
}

// The name part of a collation as the column stores it (a bare name, or "schema"."name").
std::string collation_name(const std::string& collation) {
    // A name that does not end in a quote is returned as it is. Otherwise the scan runs back from
    // the closing quote to the one that opens the last part, stepping over doubled quotes.
    if (collation.empty() || collation.back() != '"') return collation;
    // The last quoted part.
    size_t end = collation.size() - 1;
    size_t i = end;
    while (i > 0) {
        i--;
        if (collation[i] != '"') continue;
        // Two quotes in a row are one escaped quote inside the name, not its start. For "a"."b""c"
        // the scan skips the pair, stops at the quote before b, and the loop below yields b"c.
        if (i > 0 && collation[i - 1] == '"') { i--; continue; }
        break;
    }
    std::string name;
    for (size_t k = i + 1; k < end; k++) {
        name.push_back(collation[k]);
        // Skips the second quote of an escaped pair, so that only one reaches the result.
        if (collation[k] == '"') k++;
    }
    return name;
}

// While the flag is set the detail pane's handlers return early. It is a plain bool and not a
// counter, so code that may run inside another update must save the old value and restore it, as
// the load_collations callback does.
void set_updating(Self* self, bool updating) { self->updating = updating; }

// The catalogue gives a column's type as the server writes it ("numeric(12,4)", "character
// varying(20)[]"). The page edits the modifier of the sized kinds in its Length and Scale cells, so
// their type cell holds the type's name alone ("numeric", "character varying[]"): a length edited
// there then changes the type.
void split_sized_type(Column* column) {
    // With a length of 0 the Length cell has no modifier to carry, so the type text stays whole.
    if (corvane_brennic_meta_model_meta_column_get_length(column) == 0) return;
    std::string type(sql::trim(str_or(corvane_brennic_meta_model_meta_column_get_raw_type(column))));
    size_t cut = type.size();
    while (cut >= 2 && type.compare(cut - 2, 2, "[]") == 0) cut -= 2;
    // For "character varying(20)[]" the loop moves the cut from 23 to 21: brackets becomes "[]"
    // and base "character varying(20)". The name before the parenthesis is then "character
    // varying", and the column ends up with "character varying[]".
    const std::string brackets = type.substr(cut);
    std::string base = type.substr(0, cut);
    const size_t open = base.find('(');
    // A modifier in the middle, as in "timestamp(3) with time zone", does not end in a parenthesis
    // and is left alone.
    if (open == std::string::npos || base.empty() || base.back() != ')') return;
    std::string name(sql::trim(base.substr(0, open)));
    // The lower-case copy is only for comparing; the name written back keeps its own spelling.
    std::string lower = name;
    for (auto& c : lower) c = char(g_ascii_tolower(c));
    // Only these kinds lose their modifier. Another type with parentheses, such as "timestamp(3)",
    // keeps it in the type cell.
    static const char* const sized[] = {"character varying", "varchar", "character", "char", "bpchar", "bit", "bit varying", "varbit", "numeric",
                                        "decimal"};
    for (const char* kind : sized) {
        if (lower != kind) continue;
        corvane_brennic_meta_model_meta_column_set_raw_type(column, (name + brackets).c_str());
        return;
    }
}

// Refills the collation list with the collations of `space` (all of them for none).
void load_collations(Self* self, const std::string& space) {
    // A null collation_namespace means that no list is recorded as loaded, so the read goes ahead;
    // a recorded name equal to the wanted one saves a second query.
    if (self->collation_namespace && space == self->collation_namespace) return;
    auto* connection = corvane_interface_objects_work_page_get_connection(PAGE(self));
    if (!connection) return;
    auto inspector = adopt(corvane_brennic_contracts_database_iconnection_inspector(connection));
    gint count = 0;
    corvane::StrV list(inspector ? corvane_brennic_contracts_database_iinspectable_support(inspector.get(), 4, &count) : nullptr);
    // The first statement lists all collations and the second those of one namespace. If the one
    // needed is not supplied, the present list stays.
    if (!list || count < (space.empty() ? 1 : 2)) return;
    std::string query = list.get()[0];
    if (!space.empty()) {
        query = list.get()[1];
        // The namespace goes in as a literal, never as SQL of its own.
        if (size_t at = query.find("%s"); at != std::string::npos) query.replace(at, 2, sql::quote_literal(space));
    }
    // Read off the main thread; meanwhile the chooser shows the column's collation as its text.
    g_free(self->collation_namespace);
    // Recorded before the read has finished, so that choosing the same namespace again meanwhile
    // does not start another read.
    self->collation_namespace = g_strdup(space.c_str());
    // The retained reference keeps the page alive until the read reports back, even if its tab is
    // closed first.
    corvane::ui::choices::fill(self->model_collation, connection, {query, 0}, true, [held = corvane::retain(self), space](const GError* error) {
        Self* self = held.get();
        // The record is cleared only if it still names this read's namespace. A later choice may
        // have started a read of its own, and its record must stay.
        if (error) {
            // Read again at the next choice.
            if (self->collation_namespace && space == self->collation_namespace) g_clear_pointer(&self->collation_namespace, g_free);
            // A page no longer in a window has nowhere to show a dialog, so the failure ends
            // quietly.
            if (!gtk_widget_get_root(GTK_WIDGET(self))) return;
            corvane::CString text(g_strdup_printf(_("Failed to load collation: %s"),
                                                  corvane::CString(corvane_brennic_helpers_string_helper_sentence(error->message)).get()));
            corvane_interface_dialogs_message_box_error(GTK_WIDGET(self), text.get(), "");
            return;
        }
        // The column on show shows its collation from the list now there.
        if (Column* column = column_of(frame::attached(GTK_WIDGET(self->combo_collation)))) {
            bool was = self->updating;
            set_updating(self, true);
            show_combo(self->combo_collation, collation_name(corvane_brennic_meta_model_meta_column_get_collation(column)));
            set_updating(self, was);
        }
    });
}

// ---- cells ---------------------------------------------------------------------------------------

void update_visible_for(Self* self, GtkWidget* cell) {
    corvane_interface_objects_postgre_sql_page_column_update_extension_visible(self, column_of(frame::attached(cell)));
}

// The type the name guess last gave a column: while the column still has it, the next name may
// guess again; once the type or length is the user's (typed into their cells, or brought along by a
// paste or a clone), the guess leaves it alone.
struct Guessed {
    std::string raw_type;
    guint64 length = 0;
};
// The record is kept on the column object and not on the cell, because the list reuses cells for
// other rows.
constexpr const char* kGuessed = "PageColumn.guessed";

// Without a record, only a blank type is open to guessing. With one, both type and length must
// still match: after a guess of "integer", typing "bigint" makes the comparison fail and ends the
// guessing for that column.
bool type_is_guessed(Column* column) {
    const std::string raw_type = str_or(corvane_brennic_meta_model_meta_column_get_raw_type(column));
    auto* guessed = static_cast<Guessed*>(g_object_get_data(G_OBJECT(column), kGuessed));
    if (!guessed) return std::string(sql::trim(raw_type)).empty();
    return guessed->raw_type == raw_type && guessed->length == corvane_brennic_meta_model_meta_column_get_length(column);
}

// A new column without a type of its own takes the type its name suggests; a column read from the
// server, pasted, cloned or given a type in its Type cell keeps its own. The guess is only a type:
// whether the column takes NULL stays as the user set it (a NOT NULL column could not be added to a
// table that has rows).
void name_guess(GtkEditable* entry, Self* self) {
    Column* column = column_of(frame::attached(GTK_WIDGET(entry)));
    auto* connection = corvane_interface_objects_work_page_get_connection(PAGE(self));
    if (!column || !connection) return;
    // The insert flag marks a column not yet on the server; an existing column must not change
    // type because it is renamed.
    if (!(corvane_brennic_meta_model_meta_object_get_version(MO(column)) & CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT)) return;
    if (!type_is_guessed(column)) return;
    // The helper is handed the whole column, so the flag is read before the call and put back
    // after it.
    const gboolean not_null = corvane_brennic_meta_model_meta_column_get_not_null(column);
    corvane_interface_helpers_data_helper_take_type_with_name(connection, column);
    corvane_brennic_meta_model_meta_column_set_not_null(column, not_null);
    // Stores the type and length as they are now, which the next name change compares against.
    // Setting the key again frees the earlier record through the destroy function.
    g_object_set_data_full(G_OBJECT(column), kGuessed,
                           new Guessed{str_or(corvane_brennic_meta_model_meta_column_get_raw_type(column)),
                                       corvane_brennic_meta_model_meta_column_get_length(column)},
                           [](gpointer data) { delete static_cast<Guessed*>(data); });
    corvane_interface_objects_postgre_sql_page_column_update_extension_visible(self, column);
}

void name_activate(GtkEntry*, Self* self) {
    gint next = corvane_interface_objects_itable_page_row_focus_next(CORVANE_INTERFACE_OBJECTS_ITABLE_PAGE(self));
    // A negative index means there is no row to move to, and the focus stays where it is.
    if (next < 0) return;
    // The caret goes on to the next row's name, in view.
    frame::focus_cell(PAGE(self), self->view_detail, guint(next), "name");
}

// Two handlers do the same work because the signals differ: "notify" passes a GParamSpec before
// the user data and "changed" does not, so one function could not serve both.
void type_written(GtkComboBox* combo, Self* self) { update_visible_for(self, GTK_WIDGET(combo)); }
void null_written(GObject* widget, GParamSpec*, Self* self) { update_visible_for(self, GTK_WIDGET(widget)); }

void name_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    frame::setup_entry(PAGE(self), item, "name");
    // Connected once for the life of the cell, since the handler asks the page for the next row
    // and does not depend on the row bound to this cell.
    g_signal_connect(gtk_list_item_get_child(item), "activate", G_CALLBACK(name_activate), self);
}
void name_bind_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    frame::bind(PAGE(self), item);
    // After the frame's own handler, so that the guess reads the new name.
    g_signal_connect(gtk_list_item_get_child(item), "changed", G_CALLBACK(name_guess), self);
}
// Cells are bound again and again as the list scrolls. Without the disconnect each binding would
// add one more name_guess call for a single keystroke.
void name_unbind_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    frame::unbind(PAGE(self), item);
    g_signal_handlers_disconnect_by_func(gtk_list_item_get_child(item), reinterpret_cast<gpointer>(name_guess), self);
}

void type_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    frame::setup_combo(PAGE(self), item, "raw-type", GTK_TREE_MODEL(self->model_type));
}
void type_bind_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    frame::bind(PAGE(self), item);
    // As with the name, the frame's handler is connected first, so the visibility is worked out
    // from the type already written to the column.
    g_signal_connect(gtk_list_item_get_child(item), "changed", G_CALLBACK(type_written), self);
}
void type_unbind_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    frame::unbind(PAGE(self), item);
    g_signal_handlers_disconnect_by_func(gtk_list_item_get_child(item), reinterpret_cast<gpointer>(type_written), self);
}

void length_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) { frame::setup_entry(PAGE(self), item, "length"); }

void scale_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) { frame::setup_entry(PAGE(self), item, "scale"); }

void null_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) { frame::setup_switch(PAGE(self), item, "not-null"); }
void null_bind_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    frame::bind(PAGE(self), item);
    g_signal_connect(gtk_list_item_get_child(item), "notify::active", G_CALLBACK(null_written), self);
}
void null_unbind_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    frame::unbind(PAGE(self), item);
    g_signal_handlers_disconnect_by_func(gtk_list_item_get_child(item), reinterpret_cast<gpointer>(null_written), self);
}

void key_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) { frame::setup_switch(PAGE(self), item, "is-primary-key"); }

void default_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    frame::setup_combo(PAGE(self), item, "default-value", GTK_TREE_MODEL(self->model_default));
}

void comment_setup_handler(GtkSignalListItemFactory*, GtkListItem* item, Self* self) {
    frame::setup_entry_with_editor(PAGE(self), item, "comment", frame::Editor::Comment, _("Comment"));
}

// ---- detail pane ---------------------------------------------------------------------------------

std::vector<GtkWidget*> detail_widgets(Self* self) {
    return {GTK_WIDGET(self->combo_collation), GTK_WIDGET(self->combo_namespace), GTK_WIDGET(self->combo_identity),
            self->action_spin_dimension};
}

// Shows the column in the detail pane; nothing is written back while it does.
void show_column(Self* self, Column* column) {
    // Done for a null column as well, so that the controls do not keep the previous one and write
    // to it later.
    for (GtkWidget* w : detail_widgets(self)) frame::attach(w, G_OBJECT(column));
    corvane_interface_objects_postgre_sql_page_column_update_extension_visible(self, column);
    if (!column) return;
    set_updating(self, true);
    // The column's "conflict" property holds the namespace of its collation here;
    // combo_collation_changed_handler writes it.
    std::string space = corvane_brennic_meta_model_meta_column_get_conflict(column);
    // The order matters: the namespace shown decides which collations are loaded, and the
    // collation is shown after that, against the list or as text while the list is still being
    // read. A typed namespace that is not in the list asks for all collations.
    show_combo(self->combo_namespace, space);
    load_collations(self, active_id(self->combo_namespace));
    show_combo(self->combo_collation, collation_name(corvane_brennic_meta_model_meta_column_get_collation(column)));
    show_combo(self->combo_identity, corvane_brennic_meta_model_meta_column_get_identity(column));
    corvane_interface_compat_spin_row_set_value(CORVANE_INTERFACE_COMPAT_SPIN_ROW(self->action_spin_dimension),
                                                corvane_brennic_meta_model_meta_column_get_dimension(column));
    set_updating(self, false);
}

void selection_changed_handler(GtkSelectionModel*, guint, guint, Self* self) {
    // The selection may hold several rows; the pane follows the first. With none selected its rows
    // are hidden, while the controls stay attached to the last column.
    auto row = adopt(frame::first_selected(self->selection));
    if (!row) {
        corvane_interface_objects_postgre_sql_page_column_update_extension_visible(self, nullptr);
        return;
    }
    show_column(self, column_of(row.get()));
}

// Null while code is filling the pane or when nothing is attached, so a handler writes only for a
// user's edit of a real column.
Column* detail_column(Self* self, GtkWidget* widget) {
    return self->updating ? nullptr : column_of(frame::attached(widget));
}

void combo_namespace_changed_handler(Chooser* combo, Self* self) {
    if (self->updating) return;
    // The list narrows; the column keeps its collation until one is chosen.
    load_collations(self, active_id(combo));
    if (Column* column = column_of(frame::attached(GTK_WIDGET(combo)))) {
        // Without the flag, showing the old collation again would run
        // combo_collation_changed_handler and write it under the newly chosen namespace. The
        // namespace itself reaches the column only when a collation is chosen.
        set_updating(self, true);
        show_combo(self->combo_collation, collation_name(corvane_brennic_meta_model_meta_column_get_collation(column)));
        set_updating(self, false);
    }
}

void combo_collation_changed_handler(Chooser* combo, Self* self) {
    // The list refilled from the catalogue: the column's collation is the same.
    if (self->updating || corvane::ui::choices::changing(self->model_collation)) return;
    if (Column* column = detail_column(self, GTK_WIDGET(combo))) {
        std::string space = combo_value(self->combo_namespace);
        std::string name = combo_value(combo);
        // Written as the server reads it: a qualified collation quoted, one of pg_catalog or of no
        // namespace by its name.
        std::string collation;
        // With namespace public and name my_coll the column gets "public"."my_coll", from which
        // collation_name later takes my_coll again for display.
        if (!name.empty()) collation = space.empty() || space == "pg_catalog" ? name : sql::quote_qualified(space, name);
        corvane_brennic_meta_model_meta_column_set_collation(column, collation.c_str());
        // An empty name clears the namespace too, so that no namespace is left without a
        // collation.
        corvane_brennic_meta_model_meta_column_set_conflict(column, name.empty() ? "" : space.c_str());
    }
    corvane_interface_objects_work_page_make_dirty_and_event(PAGE(self));
}

void combo_identity_changed_handler(GtkComboBox* combo, Self* self) {
    if (self->updating) return;
    if (Column* column = detail_column(self, GTK_WIDGET(combo))) {
        corvane_brennic_meta_model_meta_column_set_identity(column, combo_value(combo).c_str());
        // An identity hides the dimension field and keeps the identity row in view, so the rows
        // are worked out again at once.
        corvane_interface_objects_postgre_sql_page_column_update_extension_visible(self, column);
    }
    corvane_interface_objects_work_page_make_dirty_and_event(PAGE(self));
}

void dimension_changed(GObject* row, GParamSpec*, Self* self) {
    if (self->updating) return;
    if (Column* column = detail_column(self, GTK_WIDGET(row))) {
        double value = corvane_interface_compat_spin_row_get_value(CORVANE_INTERFACE_COMPAT_SPIN_ROW(row));
        // Clamped before the cast, because converting a double outside the range of guint8 is
        // undefined; 300 is stored as 255.
        corvane_brennic_meta_model_meta_column_set_dimension(column, guint8(CLAMP(value, 0, 255)));
    }
    corvane_interface_objects_work_page_make_dirty_and_event(PAGE(self));
}

// Each keystroke in the number is an edit: a whole number the field takes is the column's at once
// (the field's value follows only on Enter or when it is left).
void dimension_typed(GtkEditable* row, Self* self) {
    if (self->updating) return;
    if (Column* column = detail_column(self, GTK_WIDGET(row))) {
        const char* text = gtk_editable_get_text(row);
        gchar* end = nullptr;
        gint64 value = g_ascii_strtoll(text, &end, 10);
        GtkAdjustment* range = corvane_interface_compat_spin_row_get_adjustment(CORVANE_INTERFACE_COMPAT_SPIN_ROW(row));
        // The whole text must be a number within the field's range: "12" passes, while "12x"
        // leaves end at the x and an empty text fails the first test. Rejected text leaves the
        // column's last dimension in place.
        if (*text && end && !*end && value >= gtk_adjustment_get_lower(range) && value <= gtk_adjustment_get_upper(range))
            corvane_brennic_meta_model_meta_column_set_dimension(column, guint8(CLAMP(value, 0, 255)));
    }
    corvane_interface_objects_work_page_make_dirty_and_event(PAGE(self));
}

// ---- WorkPage ------------------------------------------------------------------------------------

void real_initialize(Page* page, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database, const gchar* schema,
                     GAsyncReadyCallback callback, gpointer user_data) {
    // These checks come before the task is created, so after a null argument the callback is not
    // called.
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    g_return_if_fail(schema != NULL);
    auto* self = SELF(page);
    GTask* task = g_task_new(page, nullptr, callback, user_data);
    g_task_set_source_tag(task, reinterpret_cast<gpointer>(real_initialize));
    // Comes before the fills because support_sql is given only the page and has to find the
    // connection through it.
    frame::begin_initialize(page, connection, database, schema);
    // The loader interface is not among those this type implements itself, so the cast relies on
    // the base page providing it.
    auto* loader = CORVANE_INTERFACE_CONTRACTS_IMETA_LOADER(self);
    corvane_interface_objects_itable_page_fill_type_model(CORVANE_INTERFACE_OBJECTS_ITABLE_PAGE(self), connection, self->model_type);
    corvane_interface_contracts_imeta_loader_fill_list_store_with_type(loader, self->model_identity, 19, TRUE);
    corvane_interface_contracts_imeta_loader_fill_list_store_with_type(loader, self->model_default, 5, TRUE);
    // The namespaces, then every collation: the list a column without a namespace chooses from.
    g_clear_pointer(&self->collation_namespace, g_free);
    // A query that comes back empty is left out, and its list is then not filled. The task goes to
    // fill_with_sql last, as nothing in this function completes it.
    std::vector<frame::SqlFill> fills;
    if (std::string schemas = frame::support_sql(page, 65); !schemas.empty()) fills.push_back({self->model_namespace, schemas});
    if (std::string collations = frame::support_sql(page, 4); !collations.empty()) fills.push_back({self->model_collation, collations});
    // Records the list that the queued collation fill belongs to, so that load_collations does not
    // read the same one again when the first column is shown.
    self->collation_namespace = g_strdup("");
    frame::fill_with_sql(page, std::move(fills), task);
}

void real_initialize_finish(Page* page, GAsyncResult* result) {
    // Refuses a result that belongs to another page. Propagating the boolean takes the result out
    // of the task.
    g_return_if_fail(g_task_is_valid(result, page));
    g_task_propagate_boolean(G_TASK(result), nullptr);
}

void real_load(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(object));
    GeeArrayList* columns = corvane_brennic_meta_model_meta_table_get_columns(CORVANE_BRENNIC_META_MODEL_META_TABLE(object));
    for (gint i = 0, n = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(columns)); i < n; i++) {
        auto column = adopt(static_cast<GObject*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(columns), i)));
        // The types are split before the rows are loaded, so the cells first appear with the bare
        // name. The table's own column objects are changed, and loading them again does no harm: a
        // name without a parenthesis is left as it is.
        if (Column* c = column_of(column.get())) split_sized_type(c);
    }
    frame::load_rows(page, SELF(page)->selection, corvane_brennic_meta_model_meta_table_get_columns(CORVANE_BRENNIC_META_MODEL_META_TABLE(object)),
                     CORVANE_BRENNIC_META_MODEL_TYPE_META_COLUMN);
}

void real_save(Page* page, CorvaneBrennicMetaModelMetaObject* object) {
    g_return_if_fail(CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(object));
    // The table's own list is handed over as the target, so the rows are written into it and need
    // no setter afterwards.
    frame::save_list(page, SELF(page)->selection, corvane_brennic_meta_model_meta_table_get_columns(CORVANE_BRENNIC_META_MODEL_META_TABLE(object)));
}

}  // namespace

// Frees what this file allocates: the two stores made in init and the namespace string. The
// namespace, collation and identity models are template children and are not released here.
static void finalize(GObject* obj) {
    auto* self = SELF(obj);
    g_clear_object(&self->model_type);
    g_clear_object(&self->model_default);
    g_clear_pointer(&self->collation_namespace, g_free);
    G_OBJECT_CLASS(corvane_interface_objects_postgre_sql_page_column_parent_class)->finalize(obj);
}

static void corvane_interface_objects_postgre_sql_page_column_class_init(CorvaneInterfaceObjectsPostgreSQLPageColumnClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->finalize = finalize;
    auto* pc = CORVANE_INTERFACE_OBJECTS_WORK_PAGE_CLASS(klass);
    pc->initialize = real_initialize;
    pc->initialize_finish = real_initialize_finish;
    pc->load = real_load;
    pc->save = real_save;

    // The ui file refers to these widgets by type name, and GtkBuilder can resolve a name only
    // once its type is registered.
    g_type_ensure(CORVANE_INTERFACE_COMPAT_TYPE_SPIN_ROW);
    g_type_ensure(CORVANE_INTERFACE_WIDGETS_TYPE_NAME_CHOOSER);
    auto* wc = GTK_WIDGET_CLASS(klass);
    frame::class_init_list_page<Self, corvane_interface_objects_postgre_sql_page_column_get_type>(
        oc, "/org/gnome/Corvane/gtk/Objects/Table/postgresql/column.ui");
// The field's name serves both as the struct offset and as the id looked up in the ui file, so the
// two must be renamed together.
#define CHILD(name) gtk_widget_class_bind_template_child(wc, CorvaneInterfaceObjectsPostgreSQLPageColumn, name)
    CHILD(view_extra);
    CHILD(action_row_namespace);
    CHILD(action_row_collation);
    CHILD(action_row_identity);
    CHILD(action_spin_dimension);
    CHILD(combo_namespace);
    CHILD(combo_collation);
    CHILD(combo_identity);
    CHILD(model_namespace);
    CHILD(model_collation);
    CHILD(model_identity);
    CHILD(adjustment_dimension);
#undef CHILD
#define CALLBACK(name) gtk_widget_class_bind_template_callback(wc, name)
    CALLBACK(combo_namespace_changed_handler);
    CALLBACK(combo_collation_changed_handler);
    CALLBACK(combo_identity_changed_handler);
    CALLBACK(name_setup_handler);
    CALLBACK(name_bind_handler);
    CALLBACK(name_unbind_handler);
    CALLBACK(type_setup_handler);
    CALLBACK(type_bind_handler);
    CALLBACK(type_unbind_handler);
    CALLBACK(length_setup_handler);
    CALLBACK(scale_setup_handler);
    CALLBACK(null_setup_handler);
    CALLBACK(null_bind_handler);
    CALLBACK(null_unbind_handler);
    CALLBACK(key_setup_handler);
    CALLBACK(default_setup_handler);
    CALLBACK(comment_setup_handler);
#undef CALLBACK
}

static void corvane_interface_objects_postgre_sql_page_column_init(Self* self) {
    // Both stores are made before the template, because the setup handlers pass them to the cells'
    // combos.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    self->model_type = gtk_tree_store_new(1, G_TYPE_STRING);
    self->model_default = gtk_list_store_new(1, G_TYPE_STRING);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gtk_widget_init_template(GTK_WIDGET(self));
    frame::init_list_page(PAGE(self), self->view_detail, self->selection, self->pop_menu_detail, CORVANE_BRENNIC_META_MODEL_TYPE_META_COLUMN);
    // Connected after the template is initialised, since the selection and the dimension field are
    // null before that.
    g_signal_connect(self->selection, "selection-changed", G_CALLBACK(selection_changed_handler), self);
    // The dimension needs both signals: "notify::value" reports the committed number, and
    // "changed" the text while it is being typed.
    g_signal_connect(self->action_spin_dimension, "notify::value", G_CALLBACK(dimension_changed), self);
    g_signal_connect(self->action_spin_dimension, "changed", G_CALLBACK(dimension_typed), self);
    // No column is selected yet, so the page starts with all four detail rows hidden.
    corvane_interface_objects_postgre_sql_page_column_update_extension_visible(self, nullptr);
}

CorvaneInterfaceObjectsPostgreSQLPageColumn* corvane_interface_objects_postgre_sql_page_column_new(void) {
    return SELF(corvane_interface_objects_work_page_construct(CORVANE_INTERFACE_OBJECTS_TYPE_POSTGRE_SQL_PAGE_COLUMN));
}

// Works only from the column passed in and keeps no state, so it may be called after any edit;
// null hides everything.
void corvane_interface_objects_postgre_sql_page_column_update_extension_visible(Self* self, Column* column) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_POSTGRE_SQL_PAGE_COLUMN(self));
    bool shown = column != nullptr;
    std::string type;
    std::string identity;
    if (column) {
        type = std::string(sql::trim(str_or(corvane_brennic_meta_model_meta_column_get_raw_type(column))));
        // Upper-cased so that the comparison ignores case. It is exact otherwise: "integer[]" does
        // not count as an integer type.
        for (auto& c : type) c = char(g_ascii_toupper(c));
        identity = str_or(corvane_brennic_meta_model_meta_column_get_identity(column));
    }
    bool integer = type == "INTEGER" || type == "INT" || type == "INT4" || type == "SMALLINT" || type == "INT2" || type == "BIGINT" ||
                   type == "INT8";
    gtk_widget_set_visible(GTK_WIDGET(self->action_row_namespace), shown);
    gtk_widget_set_visible(GTK_WIDGET(self->action_row_collation), shown);
    // PostgreSQL allows identity only on integer types, but a column that already has one keeps
    // the row after its type changes, so that it can still be removed. A "text" column with an
    // identity shows this row and hides the dimension; a plain "integer" column shows both.
    gtk_widget_set_visible(GTK_WIDGET(self->action_row_identity), shown && (integer || !identity.empty()));
    gtk_widget_set_visible(self->action_spin_dimension, shown && identity.empty());
}
