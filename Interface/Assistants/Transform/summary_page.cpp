#include "Interface/Assistants/Transform/summary_page.hpp"

#include <glib/gi18n-lib.h>
#include <set>
#include <string>
#include <vector>

#include "Brennic/Transform/transfer_keys.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Assistants/Transform/options_dialog.hpp"
#include "Interface/Assistants/Transform/transform_widgets.hpp"
#include "Interface/Assistants/page_lists.hpp"
#include "Interface/Widgets/toolbar.hpp"
#include "Providers/Contracts/column_model.hpp"
#include "Providers/Contracts/row_model.hpp"
#include "Providers/Contracts/value_object.hpp"

using namespace corvane;
namespace tw = corvane::ui::transform;
namespace pl = corvane::ui::assistant;
namespace keys = corvane::brennic::transfer;
using Self = CorvaneInterfaceAssistantsTransformSummaryPage;
using Assistant = CorvaneInterfaceAssistantsTransformTransformAssistant;

struct CorvaneInterfaceAssistantsTransformSummaryPagePrivate {
    GtkMultiSelection* selection;
    GtkColumnView* view_summary;
    GtkSortListModel* sort_model;
    CorvaneProvidersContractsTableModel* model;
    Assistant* assistant;  // owns the page
};

namespace {
void gridable_init(CorvaneInterfaceDataGridIGridableInterface* iface);
}

G_DEFINE_TYPE_WITH_CODE(CorvaneInterfaceAssistantsTransformSummaryPage, corvane_interface_assistants_transform_summary_page,
                        CORVANE_INTERFACE_ASSISTANTS_TYPE_BASE_PAGE,
                        G_ADD_PRIVATE(CorvaneInterfaceAssistantsTransformSummaryPage)
                        G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_DATA_GRID_TYPE_IGRIDABLE, gridable_init))
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceAssistantsTransformSummaryPage, corvane_interface_assistants_transform_summary_page)

namespace {

enum { PROP_0, PROP_GRID };

GtkColumnView* get_grid(CorvaneInterfaceDataGridIGridable* gridable) { return priv(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SUMMARY_PAGE(gridable))->view_summary; }

void column_setup_handler(CorvaneInterfaceDataGridIGridable*, GtkSignalListItemFactory*, GtkListItem* item) {
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_widget_set_hexpand(label, TRUE);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_list_item_set_child(item, label);
}

void column_bind_handler(CorvaneInterfaceDataGridIGridable*, GtkSignalListItemFactory* factory, GtkListItem* item) {
    auto* row = static_cast<CorvaneProvidersContractsRowModel*>(gtk_list_item_get_item(item));
    GtkWidget* label = gtk_list_item_get_child(item);
    if (!row || !GTK_IS_LABEL(label)) return;
    gint index = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(factory), "COLUMN.INDEX"));
    gtk_label_set_text(GTK_LABEL(label), pl::text_at(row, index).c_str());
}

void gridable_init(CorvaneInterfaceDataGridIGridableInterface* iface) {
    iface->get_grid = get_grid;
    iface->column_setup_handler = column_setup_handler;
    iface->column_bind_handler = column_bind_handler;
}

void get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    if (id == PROP_GRID) g_value_set_object(value, priv(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SUMMARY_PAGE(object))->view_summary);
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
}

void real_initialize(CorvaneInterfaceAssistantsBasePage* page) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SUMMARY_PAGE(page);
    corvane_interface_assistants_transform_summary_page_refresh(self);
    corvane_interface_assistants_base_page_set_state(page, CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_PAGE_STATE_COMPLETED);
}

// Every later show lists the choices as they are then: the user may have gone Back and changed them.
void shown(GtkWidget* page) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SUMMARY_PAGE(page);
    if (corvane_interface_assistants_base_page_get_is_initialized(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self)))
        corvane_interface_assistants_transform_summary_page_refresh(self);
}

void save_clicked(GtkButton*, Self* self) {
    if (Assistant* assistant = priv(self)->assistant) corvane_interface_assistants_transform_transform_assistant_save(assistant, nullptr, nullptr);
}
void save_as_clicked(GtkButton*, Self* self) {
    if (Assistant* assistant = priv(self)->assistant) corvane_interface_assistants_transform_transform_assistant_save_prompt(assistant, nullptr, nullptr);
}
void options_clicked(GtkButton*, Self* self) {
    if (Assistant* assistant = priv(self)->assistant)
        gtk_window_present(GTK_WINDOW(corvane_interface_assistants_transform_options_dialog_new(assistant)));
}

void dispose(GObject* object) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SUMMARY_PAGE(object);
    auto* d = priv(self);
    if (d->assistant) g_object_remove_weak_pointer(G_OBJECT(d->assistant), reinterpret_cast<gpointer*>(&d->assistant));
    d->assistant = nullptr;
    g_clear_object(&d->model);
    G_OBJECT_CLASS(corvane_interface_assistants_transform_summary_page_parent_class)->dispose(object);
}

void finalize(GObject* object) {
    priv_destroy(priv(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SUMMARY_PAGE(object)));
    G_OBJECT_CLASS(corvane_interface_assistants_transform_summary_page_parent_class)->finalize(object);
}

}  // namespace

static void corvane_interface_assistants_transform_summary_page_class_init(CorvaneInterfaceAssistantsTransformSummaryPageClass* klass) {
    G_OBJECT_CLASS(klass)->get_property = get_property;
    G_OBJECT_CLASS(klass)->dispose = dispose;
    G_OBJECT_CLASS(klass)->finalize = finalize;
    g_object_class_override_property(G_OBJECT_CLASS(klass), PROP_GRID, "grid");
    CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE_CLASS(klass)->initialize = real_initialize;
}

static void corvane_interface_assistants_transform_summary_page_init(Self* self) {
    auto* d = priv_construct(priv(self));
    corvane_interface_assistants_base_page_set_title(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(self), _("Summary"));
    gtk_orientable_set_orientation(GTK_ORIENTABLE(self), GTK_ORIENTATION_VERTICAL);
    gtk_box_set_spacing(GTK_BOX(self), 5);
    d->view_summary = pl::new_sorted_grid(&d->sort_model);
    d->selection = gtk_multi_selection_new(G_LIST_MODEL(d->sort_model));
    gtk_column_view_set_model(d->view_summary, GTK_SELECTION_MODEL(d->selection));
    GtkWidget* scrolled = gtk_scrolled_window_new();
    gtk_widget_set_vexpand(scrolled, TRUE);
    gtk_widget_set_hexpand(scrolled, TRUE);
    gtk_widget_set_size_request(scrolled, -1, 160);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), GTK_WIDGET(d->view_summary));
    gtk_box_append(GTK_BOX(self), scrolled);

    GtkWidget* bar = tw::toolbar();
    GtkWidget* save = tw::tool_button("document-save-symbolic", _("Save profile"), _("Save profile to file"));
    g_signal_connect(save, "clicked", G_CALLBACK(save_clicked), self);
    gtk_box_append(GTK_BOX(bar), save);
    GtkWidget* save_as = tw::tool_button("document-save-as-symbolic", _("Save profile as"), _("Save profile to file"));
    g_signal_connect(save_as, "clicked", G_CALLBACK(save_as_clicked), self);
    gtk_box_append(GTK_BOX(bar), save_as);
    GtkWidget* options = tw::tool_button("emblem-system-symbolic", _("Options"), _("Customize options"));
    g_signal_connect(options, "clicked", G_CALLBACK(options_clicked), self);
    gtk_box_append(GTK_BOX(bar), options);
    corvane_interface_widgets_toolbar_set_size(CORVANE_INTERFACE_WIDGETS_TOOLBAR(bar), GTK_ICON_SIZE_LARGE);
    gtk_box_append(GTK_BOX(self), bar);
    tw::when_shown(GTK_WIDGET(self), shown);
}

Self* corvane_interface_assistants_transform_summary_page_construct(GType object_type, Assistant* assistant) {
    g_return_val_if_fail(assistant != NULL, nullptr);
    auto* self = CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_SUMMARY_PAGE(g_object_new(object_type, nullptr));
    auto* d = priv(self);
    d->assistant = assistant;
    // Cleared when the window goes, also while a pending callback still holds the page.
    g_object_add_weak_pointer(G_OBJECT(assistant), reinterpret_cast<gpointer*>(&d->assistant));
    return self;
}

Self* corvane_interface_assistants_transform_summary_page_new(Assistant* assistant) {
    return corvane_interface_assistants_transform_summary_page_construct(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_TYPE_SUMMARY_PAGE, assistant);
}

void corvane_interface_assistants_transform_summary_page_refresh(Self* self) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_SUMMARY_PAGE(self));
    auto* d = priv(self);
    if (!d->assistant) return;
    auto model = adopt(pl::new_list({{"type", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING},
                                     {"source", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING},
                                     {"target", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING},
                                     {"mode", CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING}}));
    GeeArrayList* columns = corvane_providers_contracts_table_model_get_columns(model.get());
    const char* titles[] = {_("Type"), _("Source"), _("Target"), _("Mode")};
    for (gint i = 0; i < 4; i++) {
        auto* column = static_cast<CorvaneProvidersContractsColumnModel*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(columns), i));
        corvane_providers_contracts_column_model_set_title(column, titles[i]);
        g_object_unref(column);
    }
    GeeHashMap* options = corvane_interface_assistants_assistant_get_options(CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(d->assistant));
    // The chosen objects (those with a mode), each once, and the schemas of those the run moves.
    const std::string source_schema = tw::get(options, "OPTION|SOURCE|SCHEMA");
    // The database the run reads: the objects named below are read there, whatever database the
    // keys of an earlier choice name (a key holds no database, and the run reads no other).
    const std::string source_database = tw::side_database(d->assistant, false);
    bool source_database_chosen = false;
    std::vector<keys::ObjectKey> chosen;
    std::set<std::string> seen, schemas;
    GeeSet* key_set = gee_abstract_map_get_keys(GEE_ABSTRACT_MAP(options));
    GeeIterator* it = gee_iterable_iterator(GEE_ITERABLE(key_set));
    while (gee_iterator_next(it)) {
        CString raw(static_cast<gchar*>(gee_iterator_get(it)));
        std::string key = raw ? raw.get() : "";
        if (key.find("OPTION|") != std::string::npos) continue;
        auto parsed = keys::parse_object_key(key);
        if (!parsed) continue;
        const std::string mode_key = keys::object_key(parsed->kind, parsed->schema, parsed->name, "MODE");
        if (!tw::has(options, mode_key) || !seen.insert(mode_key).second) continue;
        // A database's row is the one below, made for the source database alone.
        if (parsed->kind == "database" && !source_database.empty()) {
            source_database_chosen = source_database_chosen || parsed->name == source_database;
            continue;
        }
        // A key without a schema names an object of the source's schema.
        if (keys::moved_kind(parsed->kind)) schemas.insert(parsed->schema.empty() ? source_schema : parsed->schema);
        chosen.push_back(*parsed);
    }
    g_object_unref(it);
    g_object_unref(key_set);
    // Each row names where its object arrives, as the run places it: a database's objects in the
    // target database, a schema's in the schema they go to, an object under its target name, in the
    // schema it goes to when that is not its own or the objects come from several schemas.
    const keys::Placement placement(source_schema, tw::get(options, "OPTION|TARGET|SCHEMA"), schemas);
    const std::string target_database = tw::get(options, "OPTION|TARGET|DATABASE");
    // One row names the database the run reads and the one it writes, whenever it reads anything.
    if (!source_database.empty() && (source_database_chosen || !schemas.empty())) {
        auto row = adopt(pl::append_row(model.get()));
        pl::set_text_at(row.get(), 0, "database");
        pl::set_text_at(row.get(), 1, source_database);
        pl::set_text_at(row.get(), 2, target_database.empty() ? source_database : target_database);
        pl::set_text_at(row.get(), 3, _("Automatic"));
    }
    for (const auto& object : chosen) {
        const auto* parsed = &object;
        auto key_of = [&](const char* setting) { return keys::object_key(parsed->kind, parsed->schema, parsed->name, setting); };
        const std::string mode_key = key_of("MODE");
        const bool advanced = tw::get(options, mode_key) == "true";
        std::string source = parsed->schema.empty() ? parsed->name : parsed->schema + "." + parsed->name;
        std::string target = parsed->name;
        if (parsed->kind == "database") {
            if (!target_database.empty()) target = target_database;
        } else if (parsed->kind == "schema") {
            target = placement.target_schema_of(parsed->name);
        } else if (keys::moved_kind(parsed->kind)) {
            // The run takes a new name only from an object in the advanced mode.
            if (advanced && tw::has(options, key_of("NAME"))) {
                CString given(g_strstrip(g_strdup(tw::get(options, key_of("NAME")).c_str())));
                if (*given.get()) target = given.get();
            }
            const std::string from = placement.source_schema_of(parsed->schema);
            const std::string to = placement.target_schema_of(from);
            if (!to.empty() && (placement.several() || to != from)) target = to + "." + target;
        }
        std::string mode = _("Automatic");
        if (advanced) {
            std::string fields = tw::has(options, key_of("FIELDS")) ? tw::get(options, key_of("FIELDS")) : _("All fields");
            std::string records = tw::has(options, key_of("RECORDS")) ? tw::get(options, key_of("RECORDS")) : _("All rows");
            CString text(g_strdup_printf(_("Advanced(%s, %s)"), fields.c_str(), records.c_str()));
            mode = text.get();
        }
        auto row = adopt(pl::append_row(model.get()));
        pl::set_text_at(row.get(), 0, parsed->kind);
        pl::set_text_at(row.get(), 1, source);
        pl::set_text_at(row.get(), 2, target);
        pl::set_text_at(row.get(), 3, mode);
    }
    gtk_sort_list_model_set_model(d->sort_model, nullptr);
    corvane_interface_data_grid_igridable_make_grid(CORVANE_INTERFACE_DATA_GRID_IGRIDABLE(self), model.get(), nullptr, 0);
    gtk_sort_list_model_set_model(d->sort_model, G_LIST_MODEL(model.get()));
    g_set_object(&d->model, model.get());
}

CorvaneProvidersContractsTableModel* corvane_interface_assistants_transform_summary_page_get_model(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_TRANSFORM_IS_SUMMARY_PAGE(self), nullptr);
    return priv(self)->model;
}
