#include "Interface/Objects/Search/search_view.hpp"

#include <adwaita.h>
#include <gee.h>
#include <glib/gi18n-lib.h>
#include <algorithm>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "Brennic/Contracts/Database/iconnection.hpp"
#include "Common/log.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Actions/search_actions.hpp"
#include "Interface/Helpers/action_helper.hpp"
#include "Interface/IntelliSense/data_host_manager.hpp"
#include "Interface/IntelliSense/member_detail.hpp"
#include "Interface/IntelliSense/member_type.hpp"
#include "Interface/Objects/worksheet.hpp"
#include "Providers/Contracts/server.hpp"
#include "Providers/Contracts/table_model.hpp"
#include "Providers/Contracts/value_object.hpp"

namespace {

using Self = CorvaneInterfaceObjectsSearchView;
using Host = CorvaneInterfaceIntelliSenseDataHost;
using Member = CorvaneInterfaceIntelliSenseMemberDetail;
using corvane::adopt;
using corvane::Ref;

enum { PROP_0, PROP_KEYWORD, N_PROPS };
GParamSpec* props[N_PROPS];

// A search asks the host for at most this many prefix matches; the category is applied to them.
constexpr gint kTotal = 21;
// "All": the eight categories from database to procedure, not variables.
constexpr guint kAll = 255;
constexpr const char* kListItem = "ListItem";

struct Category {
    guint value;
    const char* name;
    const char* icon;
};

const Category kCategories[] = {
    {1, N_("Database"), "corvane-object-database"}, {2, N_("Schema"), "corvane-object-schema"},
    {4, N_("Table"), "corvane-object-table"},       {8, N_("View"), "corvane-object-view"},
    {16, N_("Column"), "corvane-object-column"},    {32, N_("Keyword"), "corvane-object-keyword"},
    {64, N_("Function"), "corvane-object-function"}, {128, N_("Procedure"), "corvane-object-procedure"},
    {256, N_("Variable"), "corvane-object-variable"},
};

const Category* category_of(GObject* item) {
    if (!CORVANE_INTERFACE_INTELLI_SENSE_IS_MEMBER_DETAIL(item)) return nullptr;
    guint value = corvane_interface_intelli_sense_member_detail_get_category(CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_DETAIL(item));
    for (const auto& c : kCategories)
        if (c.value == value) return &c;
    return nullptr;
}

// The cells of a row find their list item through the first cell's child, which the icon cell
// tags (the list's pointer handler needs the row under the pointer).
void tag_row(GObject* this_item) {
    if (!GTK_IS_LIST_ITEM(this_item)) return;
    if (GtkWidget* child = gtk_list_item_get_child(GTK_LIST_ITEM(this_item))) g_object_set_data(G_OBJECT(child), kListItem, this_item);
}

// What the cells show: `this_item` is the list item, `item` its MemberDetail.
gchar* get_member_icon_factory(GObject* this_item, GObject* item, gpointer) {
    tag_row(this_item);
    const Category* c = category_of(item);
    return g_strdup(c ? c->icon : "corvane-object-others");
}

gchar* get_category_name_factory(GObject*, GObject* item, gpointer) {
    const Category* c = category_of(item);
    return g_strdup(g_dgettext(GETTEXT_PACKAGE, c ? c->name : N_("Unknown")));
}

// The cells are built in code: a search replaces every row, and the list builds the cells of the
// new rows at once, so their set-up is kept to a few widget calls.
void cell_setup_name_handler(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5);
    gtk_box_append(GTK_BOX(box), gtk_image_new());
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_widget_set_hexpand(label, TRUE);
    gtk_box_append(GTK_BOX(box), label);
    gtk_list_item_set_child(item, box);
}

void cell_setup_text_handler(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_label_set_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
    gtk_list_item_set_child(item, label);
}

Member* member_of(GtkListItem* item) {
    GObject* o = G_OBJECT(gtk_list_item_get_item(item));
    return CORVANE_INTERFACE_INTELLI_SENSE_IS_MEMBER_DETAIL(o) ? CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_DETAIL(o) : nullptr;
}

void set_cell_text(GtkListItem* item, const char* text) {
    if (GtkWidget* label = gtk_list_item_get_child(item)) gtk_label_set_text(GTK_LABEL(label), corvane::str_or(text));
}

// A search gives the page's own hit records the fields of the new hits in place (see
// corvane_interface_objects_search_view_search), so a cell shows its record and follows the fields
// it shows; the list only builds cells for rows it did not have.
void refresh_name(GtkListItem* item) {
    GtkWidget* box = gtk_list_item_get_child(item);
    if (!box) return;
    Member* member = member_of(item);
    g_autofree gchar* icon = get_member_icon_factory(G_OBJECT(item), G_OBJECT(member), nullptr);
    GtkWidget* image = gtk_widget_get_first_child(box);
    gtk_image_set_from_icon_name(GTK_IMAGE(image), icon);
    gtk_label_set_text(GTK_LABEL(gtk_widget_get_next_sibling(image)),
                       member ? corvane::str_or(corvane_interface_intelli_sense_member_detail_get_name(member)) : "");
}

void refresh_category(GtkListItem* item) {
    g_autofree gchar* name = get_category_name_factory(G_OBJECT(item), G_OBJECT(member_of(item)), nullptr);
    set_cell_text(item, name);
}

void refresh_database(GtkListItem* item) {
    Member* member = member_of(item);
    set_cell_text(item, member ? corvane_interface_intelli_sense_member_detail_get_database(member) : nullptr);
}

void refresh_schema(GtkListItem* item) {
    Member* member = member_of(item);
    set_cell_text(item, member ? corvane_interface_intelli_sense_member_detail_get_schema(member) : nullptr);
}

void refresh_entity(GtkListItem* item) {
    Member* member = member_of(item);
    set_cell_text(item, member ? corvane_interface_intelli_sense_member_detail_get_entity(member) : nullptr);
}

// Shows the hit and follows the named fields of its record until the cell is unbound.
void bind_cell(GtkListItem* item, void (*refresh)(GtkListItem*), std::initializer_list<const char*> fields) {
    refresh(item);
    if (Member* member = member_of(item))
        for (const char* field : fields)
            g_signal_connect_object(member, field, G_CALLBACK(refresh), item, G_CONNECT_SWAPPED);
}

void cell_bind_name_handler(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
    bind_cell(item, refresh_name, {"notify::name", "notify::category"});
}

void cell_bind_category_handler(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
    bind_cell(item, refresh_category, {"notify::category"});
}

void cell_bind_database_handler(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
    bind_cell(item, refresh_database, {"notify::database"});
}

void cell_bind_schema_handler(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
    bind_cell(item, refresh_schema, {"notify::schema"});
}

void cell_bind_entity_handler(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
    bind_cell(item, refresh_entity, {"notify::entity"});
}

void cell_unbind_handler(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
    if (Member* member = member_of(item)) g_signal_handlers_disconnect_by_data(member, item);
}

// The page's record of a hit takes the fields of `from`.
void copy_member(Member* to, Member* from) {
    corvane_interface_intelli_sense_member_detail_set_target(to, corvane_interface_intelli_sense_member_detail_get_target(from));
    corvane_interface_intelli_sense_member_detail_set_category(to, corvane_interface_intelli_sense_member_detail_get_category(from));
    corvane_interface_intelli_sense_member_detail_set_index(to, corvane_interface_intelli_sense_member_detail_get_index(from));
    corvane_interface_intelli_sense_member_detail_set_database(to, corvane_interface_intelli_sense_member_detail_get_database(from));
    corvane_interface_intelli_sense_member_detail_set_schema(to, corvane_interface_intelli_sense_member_detail_get_schema(from));
    corvane_interface_intelli_sense_member_detail_set_entity(to, corvane_interface_intelli_sense_member_detail_get_entity(from));
    corvane_interface_intelli_sense_member_detail_set_name(to, corvane_interface_intelli_sense_member_detail_get_name(from));
    corvane_interface_intelli_sense_member_detail_set_type_name(to, corvane_interface_intelli_sense_member_detail_get_type_name(from));
    corvane_interface_intelli_sense_member_detail_set_signature(to, corvane_interface_intelli_sense_member_detail_get_signature(from));
    corvane_interface_intelli_sense_member_detail_set_comment(to, corvane_interface_intelli_sense_member_detail_get_comment(from));
}

bool is_routine(Member* m) {
    guint category = corvane_interface_intelli_sense_member_detail_get_category(m);
    return category == CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_FUNCTION || category == CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_PROCEDURE;
}

// A hit as what it is. The completion records a view, like every relation, as a table with the kind
// of relation as its type: it is a view. Key words are of no database or schema ("SQL" only files
// them), and the routines the catalogue lists come under no schema of theirs ("FUN").
void show_as_it_is(Member* m) {
    guint category = corvane_interface_intelli_sense_member_detail_get_category(m);
    const char* type = corvane_interface_intelli_sense_member_detail_get_type_name(m);
    if (category == CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_TABLE &&
        (g_strcmp0(type, "VIEW") == 0 || g_strcmp0(type, "MATERIALIZED VIEW") == 0))
        corvane_interface_intelli_sense_member_detail_set_category(m, CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_VIEW);
    if (category == CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_KEYWORD) {
        corvane_interface_intelli_sense_member_detail_set_database(m, "");
        corvane_interface_intelli_sense_member_detail_set_schema(m, "");
    }
    if (is_routine(m) && g_strcmp0(corvane_interface_intelli_sense_member_detail_get_schema(m), "FUN") == 0) {
        // The signature of such a record lists the forms of every routine of the name; the hit's
        // signature is its identity arguments, once it is known which routine it is.
        corvane_interface_intelli_sense_member_detail_set_schema(m, "");
        corvane_interface_intelli_sense_member_detail_set_signature(m, "");
    }
}

// The routines of the given names, one row each: schema, name, identity arguments, kind ("p" for a
// procedure). The names are bound parameters ($1, $2, ...).
std::string routines_sql(size_t names) {
    std::string sql =
        "SELECT n.nspname, p.proname, pg_catalog.pg_get_function_identity_arguments(p.oid), p.prokind::text "
        "FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace WHERE p.proname IN (";
    for (size_t i = 0; i < names; i++) sql += (i ? ", $" : "$") + std::to_string(i + 1);
    return sql + ") ORDER BY n.nspname, 3";
}

// One cell of a result as text ("" for NULL).
std::string cell_text(CorvaneProvidersContractsTableModel* model, gint column, guint row) {
    auto value = adopt(corvane_providers_contracts_table_model_get_value_at(model, column, gint(row)));
    if (!value) return "";
    corvane::CString text(corvane_providers_contracts_value_object_to_string(value.get()));
    return corvane::str_or(text.get());
}

}  // namespace

struct CorvaneInterfaceObjectsSearchViewPrivate {
    Ref<Host> host;
    Ref<GeeArrayList> candidates;
    guint searches = 0;  // counts the searches: the routines read for one that another followed are dropped
    std::string listed;   // the keyword of the search whose hits the list shows
    std::string message;  // what the status bar shows, made when it asks
};

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceObjectsSearchView, corvane_interface_objects_search_view,
                                 CORVANE_INTERFACE_OBJECTS_TYPE_WORKSHEET)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceObjectsSearchView, corvane_interface_objects_search_view)

#define SELF(o) CORVANE_INTERFACE_OBJECTS_SEARCH_VIEW(o)

namespace {

guint category_mask(Self* self) {
    const char* id = gtk_combo_box_get_active_id(GTK_COMBO_BOX(self->combo_category));
    return id ? guint(g_ascii_strtoull(id, nullptr, 10)) : kAll;
}

void button_search_clicked_handler(GObject*, gpointer data) { corvane_interface_objects_search_view_search(SELF(data)); }

// The commands follow the selected hit.
void selection_changed_handler(GtkSingleSelection*, GParamSpec*, gpointer data) {
    GObject* hit = corvane_interface_objects_search_view_get_selected(SELF(data));
    corvane_interface_actions_search_actions_update_commands(
        hit ? gint(corvane_interface_intelli_sense_member_detail_get_category(CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_DETAIL(hit))) : -1);
}

GtkListItem* item_in(GtkWidget* root) {
    if (auto* item = static_cast<GtkListItem*>(g_object_get_data(G_OBJECT(root), kListItem))) return item;
    for (GtkWidget* c = gtk_widget_get_first_child(root); c; c = gtk_widget_get_next_sibling(c))
        if (GtkListItem* item = item_in(c)) return item;
    return nullptr;
}

// The position of the hit under (x, y) of the list, or GTK_INVALID_LIST_POSITION: the nearest
// enclosing widget that holds a tagged cell is the row.
guint position_at(Self* self, double x, double y) {
    GtkWidget* view = GTK_WIDGET(self->view_detail);
    for (GtkWidget* w = gtk_widget_pick(view, x, y, GTK_PICK_DEFAULT); w && w != view; w = gtk_widget_get_parent(w))
        if (GtkListItem* item = item_in(w)) return gtk_list_item_get_position(item);
    return GTK_INVALID_LIST_POSITION;
}

void view_detail_pressed_handler(GtkGestureClick* gesture, gint n_press, double x, double y, gpointer data) {
    auto* self = SELF(data);
    guint button = gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(gesture));
    if (button == GDK_BUTTON_SECONDARY) {
        corvane_interface_objects_search_view_context_menu(self, x, y);
    } else if (button == GDK_BUTTON_PRIMARY && n_press == 2) {
        GActionGroup* group = corvane_interface_helpers_action_helper_lookup_group("search");
        if (group && g_action_group_get_action_enabled(group, "open"))
            corvane_interface_helpers_action_helper_activate_action("search", "open", nullptr);
    }
}

void real_initialize(CorvaneInterfaceObjectsWorksheet* sheet, CorvaneBrennicContractsDatabaseIConnection* connection,
                     const gchar* database, const gchar* schema, const gchar* object, const gchar* extend) {
    CORVANE_INTERFACE_OBJECTS_WORKSHEET_CLASS(corvane_interface_objects_search_view_parent_class)
        ->initialize(sheet, connection, database, schema, object, extend);
    auto* server = connection ? corvane_brennic_contracts_database_iconnection_get_server(connection) : nullptr;
    const char* uuid = server ? corvane_providers_contracts_server_get_uuid(server) : nullptr;
    priv(SELF(sheet))->host = adopt(uuid ? corvane_interface_intelli_sense_data_host_manager_get_datahost(
                                               corvane_interface_intelli_sense_data_host_manager_get_singleton(), uuid)
                                         : nullptr);
}

// The status bar names where the hits on show come from: the databases of the listed hits, or
// before any, the database the page searches (its metadata's, which follows the workspace's
// connection).
const gchar* real_get_message(CorvaneInterfaceObjectsWorksheet* sheet) {
    auto* self = SELF(sheet);
    auto* p = priv(self);
    std::vector<std::string> databases;
    GListModel* store = self->model_search ? G_LIST_MODEL(self->model_search) : nullptr;
    const guint n = store ? g_list_model_get_n_items(store) : 0;
    for (guint i = 0; i < n; i++) {
        auto hit = adopt(static_cast<Member*>(g_list_model_get_item(store, i)));
        std::string database = corvane::str_or(corvane_interface_intelli_sense_member_detail_get_database(hit.get()));
        if (!database.empty() && std::find(databases.begin(), databases.end(), database) == databases.end()) databases.push_back(database);
    }
    std::string where;
    for (const auto& database : databases) where += (where.empty() ? "" : ", ") + database;
    corvane::CString text;
    if (n > 0 && !p->listed.empty()) {
        text.reset(where.empty() ? g_strdup_printf(_("Search “%s”"), p->listed.c_str())
                                 : g_strdup_printf(_("Search “%s”: %s"), p->listed.c_str(), where.c_str()));
    } else {
        const char* searched = p->host ? corvane_interface_intelli_sense_data_host_get_database_default(p->host.get()) : nullptr;
        text.reset(searched && *searched ? g_strdup_printf(_("Search: %s"), searched) : g_strdup(_("Search")));
    }
    p->message = corvane::str_or(text.get());
    return p->message.c_str();
}

void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    switch (id) {
    case PROP_KEYWORD: g_value_set_string(value, corvane_interface_objects_search_view_get_keyword(SELF(obj))); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    switch (id) {
    case PROP_KEYWORD: corvane_interface_objects_search_view_set_keyword(SELF(obj), g_value_get_string(value)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

void dispose(GObject* obj) {
    auto* self = SELF(obj);
    if (self->pop_menu_detail) {
        gtk_widget_unparent(GTK_WIDGET(self->pop_menu_detail));
        self->pop_menu_detail = nullptr;
    }
    priv(self)->host.reset();
    gtk_widget_dispose_template(GTK_WIDGET(obj), CORVANE_INTERFACE_OBJECTS_TYPE_SEARCH_VIEW);
    G_OBJECT_CLASS(corvane_interface_objects_search_view_parent_class)->dispose(obj);
}

void finalize(GObject* obj) {
    corvane::priv_destroy(priv(SELF(obj)));
    G_OBJECT_CLASS(corvane_interface_objects_search_view_parent_class)->finalize(obj);
}

}  // namespace

static void corvane_interface_objects_search_view_class_init(CorvaneInterfaceObjectsSearchViewClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->dispose = dispose;
    oc->finalize = finalize;
    CORVANE_INTERFACE_OBJECTS_WORKSHEET_CLASS(klass)->initialize = real_initialize;
    CORVANE_INTERFACE_OBJECTS_WORKSHEET_CLASS(klass)->get_message = real_get_message;
    props[PROP_KEYWORD] = g_param_spec_string("keyword", nullptr, nullptr, "",
                                              GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
    g_object_class_install_properties(oc, N_PROPS, props);

    auto* wc = GTK_WIDGET_CLASS(klass);
    g_type_ensure(CORVANE_INTERFACE_INTELLI_SENSE_TYPE_MEMBER_DETAIL);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/Objects/Search/search.ui");
    gtk_widget_class_bind_template_child(wc, Self, entry_row_keyword);
    gtk_widget_class_bind_template_child(wc, Self, combo_category);
    gtk_widget_class_bind_template_child(wc, Self, view_detail);
    gtk_widget_class_bind_template_child(wc, Self, selection);
    gtk_widget_class_bind_template_child(wc, Self, model_sortable);
    gtk_widget_class_bind_template_child(wc, Self, model_search);
    gtk_widget_class_bind_template_child_full(wc, "menu_object", FALSE, 0);
    gtk_widget_class_bind_template_child_full(wc, "label_nothing", FALSE, 0);
    gtk_widget_class_bind_template_callback(wc, button_search_clicked_handler);
    gtk_widget_class_bind_template_callback(wc, view_detail_pressed_handler);
    gtk_widget_class_bind_template_callback(wc, cell_setup_name_handler);
    gtk_widget_class_bind_template_callback(wc, cell_setup_text_handler);
    gtk_widget_class_bind_template_callback(wc, cell_bind_name_handler);
    gtk_widget_class_bind_template_callback(wc, cell_bind_category_handler);
    gtk_widget_class_bind_template_callback(wc, cell_bind_database_handler);
    gtk_widget_class_bind_template_callback(wc, cell_bind_schema_handler);
    gtk_widget_class_bind_template_callback(wc, cell_bind_entity_handler);
    gtk_widget_class_bind_template_callback(wc, cell_unbind_handler);
}

static void corvane_interface_objects_search_view_init(Self* self) {
    auto* p = corvane::priv_construct(priv(self));
    p->candidates = adopt(gee_array_list_new(CORVANE_INTERFACE_INTELLI_SENSE_TYPE_MEMBER_DETAIL, GBoxedCopyFunc(g_object_ref),
                                             g_object_unref, nullptr, nullptr, nullptr));
    gtk_widget_init_template(GTK_WIDGET(self));
    GObject* menu = gtk_widget_get_template_child(GTK_WIDGET(self), CORVANE_INTERFACE_OBJECTS_TYPE_SEARCH_VIEW, "menu_object");
    self->pop_menu_detail = GTK_POPOVER_MENU(gtk_popover_menu_new_from_model(G_MENU_MODEL(menu)));
    gtk_popover_set_has_arrow(GTK_POPOVER(self->pop_menu_detail), FALSE);
    gtk_widget_set_halign(GTK_WIDGET(self->pop_menu_detail), GTK_ALIGN_START);
    gtk_widget_set_parent(GTK_WIDGET(self->pop_menu_detail), GTK_WIDGET(self->view_detail));
    g_signal_connect_object(self->selection, "notify::selected-item", G_CALLBACK(selection_changed_handler), self, GConnectFlags(0));
    // "All" at first: this runs a search with the empty keyword, which does nothing.
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(self->combo_category), "255");
    // No hit yet: the commands have nothing to act on.
    selection_changed_handler(self->selection, nullptr, self);
}

Self* corvane_interface_objects_search_view_new(void) {
    return SELF(corvane_interface_objects_worksheet_construct(CORVANE_INTERFACE_OBJECTS_TYPE_SEARCH_VIEW));
}

const gchar* corvane_interface_objects_search_view_get_keyword(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_SEARCH_VIEW(self), "");
    return self->entry_row_keyword ? gtk_editable_get_text(self->entry_row_keyword) : "";
}

void corvane_interface_objects_search_view_set_keyword(Self* self, const gchar* value) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_SEARCH_VIEW(self));
    if (!self->entry_row_keyword) return;
    gtk_editable_set_text(self->entry_row_keyword, corvane::str_or(value));
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_KEYWORD]);
}

namespace {

// Shows `hits` (the page's own records) in the list, or that the search for `keyword` found nothing.
void show_hits(Self* self, const std::vector<Ref<Member>>& hits, const std::string& keyword) {
    priv(self)->listed = keyword;
    // The list holds the page's own records of the hits. The records it has take the new hits in
    // place and their cells follow, so the list keeps the widgets of its rows: building and
    // dropping the cells of every row was nearly all the time of a search.
    GListModel* store = G_LIST_MODEL(self->model_search);
    const guint before = g_list_model_get_n_items(store), after = guint(hits.size());
    const guint selected = gtk_single_selection_get_selected(self->selection);
    for (guint i = 0; i < std::min(before, after); i++) {
        auto record = adopt(static_cast<Member*>(g_list_model_get_item(store, i)));
        copy_member(record.get(), hits[i].get());
    }
    if (after < before) {
        g_list_store_splice(self->model_search, after, before - after, nullptr, 0);
    } else if (after > before) {
        std::vector<gpointer> items;
        for (guint i = before; i < after; i++) {
            items.push_back(hits[i].get());
        }
        g_list_store_splice(self->model_search, before, 0, items.data(), guint(items.size()));
    }
    // A sorted list sorts the new hits.
    GtkSorter* sorter = gtk_sort_list_model_get_sorter(self->model_sortable);
    if (sorter && gtk_sorter_get_order(sorter) != GTK_SORTER_ORDER_NONE) gtk_sorter_changed(sorter, GTK_SORTER_CHANGE_DIFFERENT);
    // The selection goes where replacing the whole list puts it: the first row when nothing was
    // selected, else the same share of the way down the list.
    if (after > 0) {
        guint want = selected == GTK_INVALID_LIST_POSITION || before == 0 ? 0 : guint(guint64(selected) * after / before);
        gtk_single_selection_set_selected(self->selection, std::min(want, after - 1));
    }
    // The rows never stay under a keyword that did not find them.
    auto* nothing = GTK_LABEL(gtk_widget_get_template_child(GTK_WIDGET(self), CORVANE_INTERFACE_OBJECTS_TYPE_SEARCH_VIEW, "label_nothing"));
    if (nothing) {
        corvane::CString text(g_strdup_printf(_("Nothing found for \u201c%s\u201d."), keyword.c_str()));
        gtk_label_set_text(nothing, text.get());
        gtk_widget_set_visible(GTK_WIDGET(nothing), after == 0);
    }
    selection_changed_handler(self->selection, nullptr, self);
}

// The routines of the hits' names read from the server, for the search that found them.
struct RoutineRead {
    GWeakRef page;
    guint search = 0;
    guint mask = 0;
    std::string keyword;
    std::vector<Ref<Member>> hits;
    std::vector<std::string> names;  // the parameters, kept until the statement has run
    RoutineRead() { g_weak_ref_init(&page, nullptr); }
    ~RoutineRead() { g_weak_ref_clear(&page); }
};

void routines_read(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<RoutineRead> read(static_cast<RoutineRead*>(data));
    gint count = 0;
    corvane::Error error;
    GObject** results = corvane_brennic_contracts_database_iconnection_execute_finish(CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(source),
                                                                                    result, &count, error.out());
    Ref<CorvaneProvidersContractsTableModel> rows;
    for (gint i = 0; results && i < count; i++) {
        if (!rows && CORVANE_PROVIDERS_CONTRACTS_IS_TABLE_MODEL(results[i])) rows = corvane::retain(CORVANE_PROVIDERS_CONTRACTS_TABLE_MODEL(results[i]));
        g_object_unref(results[i]);
    }
    g_free(results);
    auto page = adopt(static_cast<Self*>(g_weak_ref_get(&read->page)));
    // A failed read leaves the hits as they are; a later search has shown hits of its own.
    if (!page || !rows || priv(page.get())->searches != read->search) {
        if (error) corvane_debug("search: the routines were not read: %s", error->message);
        return;
    }
    struct Routine {
        std::string schema, arguments;
        bool procedure;
    };
    std::map<std::string, std::vector<Routine>> by_name;
    const guint n = g_list_model_get_n_items(G_LIST_MODEL(rows.get()));
    for (guint r = 0; r < n; r++)
        by_name[cell_text(rows.get(), 1, r)].push_back({cell_text(rows.get(), 0, r), cell_text(rows.get(), 2, r), cell_text(rows.get(), 3, r) == "p"});
    // Each routine of a name is a hit of its own, with its schema and arguments, where the name's
    // one record stood; a name the server no longer has stays as it was.
    std::vector<Ref<Member>> hits;
    for (auto& hit : read->hits) {
        auto found = by_name.find(corvane::str_or(corvane_interface_intelli_sense_member_detail_get_name(hit.get())));
        const bool expand = is_routine(hit.get()) && !*corvane::str_or(corvane_interface_intelli_sense_member_detail_get_schema(hit.get()));
        if (!expand || found == by_name.end()) {
            if (corvane_interface_intelli_sense_member_detail_get_category(hit.get()) & read->mask) hits.push_back(hit);
            continue;
        }
        for (const auto& routine : found->second) {
            const guint category = routine.procedure ? CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_PROCEDURE : CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_FUNCTION;
            if (!(category & read->mask)) continue;
            auto one = adopt(corvane_interface_intelli_sense_member_detail_new());
            copy_member(one.get(), hit.get());
            corvane_interface_intelli_sense_member_detail_set_category(one.get(), category);
            corvane_interface_intelli_sense_member_detail_set_schema(one.get(), routine.schema.c_str());
            corvane_interface_intelli_sense_member_detail_set_signature(one.get(), routine.arguments.c_str());
            // The entity column tells the routines of one name apart.
            const std::string form = found->first + "(" + routine.arguments + ")";
            corvane_interface_intelli_sense_member_detail_set_entity(one.get(), form.c_str());
            hits.push_back(std::move(one));
        }
    }
    show_hits(page.get(), hits, read->keyword);
}

// The collected metadata files every routine of a name as one record of no schema: the hits of such
// records are replaced by the routines themselves, read from the server, once they are known.
void read_routines(Self* self, const std::vector<Ref<Member>>& hits, guint mask, const std::string& keyword) {
    auto* connection = corvane_interface_objects_worksheet_get_connection(CORVANE_INTERFACE_OBJECTS_WORKSHEET(self));
    if (!connection || !(mask & (CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_FUNCTION | CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_PROCEDURE))) return;
    auto read = std::make_unique<RoutineRead>();
    for (const auto& hit : hits) {
        if (!is_routine(hit.get()) || *corvane::str_or(corvane_interface_intelli_sense_member_detail_get_schema(hit.get()))) continue;
        std::string name = corvane::str_or(corvane_interface_intelli_sense_member_detail_get_name(hit.get()));
        if (std::find(read->names.begin(), read->names.end(), name) == read->names.end()) read->names.push_back(name);
    }
    if (read->names.empty()) return;
    g_weak_ref_set(&read->page, self);
    read->search = priv(self)->searches;
    read->mask = mask;
    read->keyword = keyword;
    read->hits = hits;
    GPtrArray* params = g_ptr_array_new();
    for (const auto& name : read->names) g_ptr_array_add(params, const_cast<char*>(name.c_str()));
    const std::string sql = routines_sql(read->names.size());
    corvane_brennic_contracts_database_iconnection_execute_async(connection, sql.c_str(), params, routines_read, read.release());
    g_ptr_array_unref(params);
}

}  // namespace

void corvane_interface_objects_search_view_search(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_SEARCH_VIEW(self));
    auto* p = priv(self);
    if (!self->entry_row_keyword) return;
    std::string keyword = corvane::str_or(gtk_editable_get_text(self->entry_row_keyword));
    if (keyword.empty()) return;
    p->searches++;
    GeeArrayList* candidates = p->candidates.get();
    gee_abstract_collection_clear(GEE_ABSTRACT_COLLECTION(candidates));
    gint found = p->host ? corvane_interface_intelli_sense_data_host_get_members(p->host.get(), candidates, keyword.c_str(), kTotal) : 0;
    guint mask = category_mask(self);
    // The page's own records of the candidates, each as what it is (the host's records stay as
    // they are); a category asks for what the hits are. A routine's record may stand for procedures
    // too: the routines read for it are sorted by their own kind.
    std::vector<Ref<Member>> candidate_hits, hits;
    for (gint i = 0, n = found > 0 ? gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(candidates)) : 0; i < n; i++) {
        auto member = adopt(static_cast<Member*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(candidates), i)));
        auto hit = adopt(corvane_interface_intelli_sense_member_detail_new());
        copy_member(hit.get(), member.get());
        show_as_it_is(hit.get());
        if (corvane_interface_intelli_sense_member_detail_get_category(hit.get()) & mask) hits.push_back(hit);
        if ((corvane_interface_intelli_sense_member_detail_get_category(hit.get()) & mask) || is_routine(hit.get()))
            candidate_hits.push_back(std::move(hit));
    }
    show_hits(self, hits, keyword);
    read_routines(self, candidate_hits, mask, keyword);
}

GObject* corvane_interface_objects_search_view_get_selected(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_OBJECTS_IS_SEARCH_VIEW(self), nullptr);
    if (!self->selection) return nullptr;
    return G_OBJECT(gtk_single_selection_get_selected_item(self->selection));
}

void corvane_interface_objects_search_view_context_menu(Self* self, double x, double y) {
    g_return_if_fail(CORVANE_INTERFACE_OBJECTS_IS_SEARCH_VIEW(self));
    if (!self->pop_menu_detail) return;
    // The menu acts on the selected hit: a click on another hit selects that one first, so that a
    // command never reaches a hit other than the one clicked.
    guint under = position_at(self, x, y);
    if (under != GTK_INVALID_LIST_POSITION) gtk_single_selection_set_selected(self->selection, under);
    selection_changed_handler(self->selection, nullptr, self);
    GdkRectangle rect = {gint(x), gint(y), 0, 0};
    gtk_popover_set_pointing_to(GTK_POPOVER(self->pop_menu_detail), &rect);
    gtk_popover_popup(GTK_POPOVER(self->pop_menu_detail));
}
