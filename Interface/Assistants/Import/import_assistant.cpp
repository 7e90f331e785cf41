/*
 * Assembles the data import wizard and holds what its pages share: the option map of the base
 * assistant, the connection, the extractor, the table model and the target table. Each import page
 * is given the assistant when it is made and reaches the shared state through it. The page list is
 * fixed except for the DSV options page, which comes and goes with the format announced by the
 * format page. That page's completion hook calls back into the assistant to have the extractor
 * built. Model and table are set from outside, and changes to them are announced as property
 * notifications.
 */
#include "Interface/Assistants/Import/import_assistant.hpp"

#include <glib/gi18n-lib.h>
#include <string>

#include "Brennic/Supports/Data/Extractors/dsv_extractor.hpp"
#include "Brennic/Supports/Data/Extractors/json_extractor.hpp"
#include "Brennic/Supports/Data/Extractors/xml_extractor.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Providers/Contracts/row_model.hpp"
#include "Providers/Contracts/value_object.hpp"
#include "Interface/Assistants/Import/columns_page.hpp"
#include "Interface/Assistants/Import/format_page.hpp"
#include "Interface/Assistants/Import/preview_page.hpp"
#include "Interface/Assistants/Import/process_page.hpp"
#include "Interface/Assistants/dsv_options_page.hpp"
#include "Interface/Assistants/page_lists.hpp"

using namespace corvane;
namespace pl = corvane::ui::assistant;
using Self = CorvaneInterfaceAssistantsImportImportAssistant;
using Page = CorvaneInterfaceAssistantsBasePage;

// Each pointer is a reference owned by the assistant and may be NULL. The pages are released in
// dispose, the other objects in finalize. dsv_page also serves as a flag: it is non-NULL while a
// DSV options page is in the list.
struct CorvaneInterfaceAssistantsImportImportAssistantPrivate {
    CorvaneBrennicContractsDataIExporter* extractor;
    CorvaneBrennicContractsDatabaseIConnection* connection;
    CorvaneProvidersContractsTableModel* model;
    CorvaneBrennicMetaModelMetaTable* table;
    Page* format_page;
    Page* dsv_page;
    Page* columns_page;
    Page* preview_page;
    Page* process_page;
    Page* summary_page;
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceAssistantsImportImportAssistant, corvane_interface_assistants_import_import_assistant,
                           CORVANE_INTERFACE_ASSISTANTS_TYPE_ASSISTANT)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceAssistantsImportImportAssistant, corvane_interface_assistants_import_import_assistant)

namespace {

// GObject reserves property id 0, so the real ids start at 1 and props[0] stays NULL.
enum { PROP_0, PROP_EXTRACTOR, PROP_CONNECTION, PROP_MODEL, PROP_TABLE, N_PROPS };
GParamSpec* props[N_PROPS];

// The place right after the format page, which has index 0. It must agree with the order in which
// construct appends the pages, or a reinserted DSV page would land elsewhere.
constexpr gint kDsvIndex = 1;

#define ASSISTANT(o) CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(o)

// A new widget has a floating reference that its first container would take over. Sinking it here
// gives the assistant a reference of its own, so the pointer stays valid even after the page is
// taken out of the list.
Page* keep(Page* page) { return CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(g_object_ref_sink(page)); }

// csv and tsv read through a DSV options page at index 1 (a fresh one each time the format comes
// back to them); any other format has none.
void format_changed(GObject*, const char* format, Self* self) {
    // The page and its pointer change together. From csv to tsv the page exists already and keeps
    // its settings; from csv to json it is removed and the pointer cleared; from json to tsv a new
    // page with fresh settings goes in at index 1.
    std::string f = format ? format : "";
    if (f == "csv" || f == "tsv") {
        if (priv(self)->dsv_page) return;
        priv(self)->dsv_page = keep(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(corvane_interface_assistants_dsv_options_page_new(ASSISTANT(self))));
        corvane_interface_assistants_assistant_insert_page(ASSISTANT(self), priv(self)->dsv_page, kDsvIndex);
        return;
    }
    if (!priv(self)->dsv_page) return;
    // Removal comes before the pointer is cleared: the call needs the pointer, and our reference
    // keeps the page alive until the call is over.
    corvane_interface_assistants_assistant_remove_page(ASSISTANT(self), priv(self)->dsv_page);
    g_clear_object(&priv(self)->dsv_page);
}

// g_value_set_object takes its own reference and accepts NULL, so properties not set yet can be
// read as well.
void get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_IMPORT_IMPORT_ASSISTANT(object);
    switch (id) {
        case PROP_EXTRACTOR: g_value_set_object(value, priv(self)->extractor); break;
        case PROP_CONNECTION: g_value_set_object(value, priv(self)->connection); break;
        case PROP_MODEL: g_value_set_object(value, priv(self)->model); break;
        case PROP_TABLE: g_value_set_object(value, priv(self)->table); break;
        default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

// Handles just the two writable properties and goes through the public setters, so that
// g_object_set and a direct call share the same comparison and notification.
void set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_IMPORT_IMPORT_ASSISTANT(object);
    switch (id) {
        case PROP_MODEL:
            corvane_interface_assistants_import_import_assistant_set_model(
                self, static_cast<CorvaneProvidersContractsTableModel*>(g_value_get_object(value)));
            break;
        case PROP_TABLE:
            corvane_interface_assistants_import_import_assistant_set_table(
                self, static_cast<CorvaneBrennicMetaModelMetaTable*>(g_value_get_object(value)));
            break;
        default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

// GObject may run dispose more than once; g_clear_object sets each pointer to NULL, so a second
// pass does nothing. After it the page getters return NULL.
void dispose(GObject* object) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_IMPORT_IMPORT_ASSISTANT(object);
    g_clear_object(&priv(self)->format_page);
    g_clear_object(&priv(self)->dsv_page);
    g_clear_object(&priv(self)->columns_page);
    g_clear_object(&priv(self)->preview_page);
    g_clear_object(&priv(self)->process_page);
    g_clear_object(&priv(self)->summary_page);
    G_OBJECT_CLASS(corvane_interface_assistants_import_import_assistant_parent_class)->dispose(object);
}

// The shared objects go later than the pages, so they are still there while the parent's dispose
// takes the wizard apart. priv_destroy has to follow the clears, which still need the fields.
void finalize(GObject* object) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_IMPORT_IMPORT_ASSISTANT(object);
    g_clear_object(&priv(self)->extractor);
    g_clear_object(&priv(self)->connection);
    g_clear_object(&priv(self)->model);
    g_clear_object(&priv(self)->table);
    corvane::priv_destroy(priv(self));
    G_OBJECT_CLASS(corvane_interface_assistants_import_import_assistant_parent_class)->finalize(object);
}

}  // namespace

static void corvane_interface_assistants_import_import_assistant_class_init(CorvaneInterfaceAssistantsImportImportAssistantClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->dispose = dispose;
    oc->finalize = finalize;
    const auto ro = GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS);
    // Explicit notify stops g_object_set from announcing a change by itself. The setters do it,
    // and only when the pointer is really a different one.
    const auto rw = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    props[PROP_EXTRACTOR] = g_param_spec_object("extractor", nullptr, nullptr, CORVANE_BRENNIC_CONTRACTS_DATA_TYPE_IEXPORTER, ro);
    props[PROP_CONNECTION] = g_param_spec_object("connection", nullptr, nullptr, CORVANE_BRENNIC_CONTRACTS_DATABASE_TYPE_ICONNECTION, ro);
    props[PROP_MODEL] = g_param_spec_object("model", nullptr, nullptr, CORVANE_PROVIDERS_CONTRACTS_TYPE_TABLE_MODEL, rw);
    props[PROP_TABLE] = g_param_spec_object("table", nullptr, nullptr, CORVANE_BRENNIC_META_MODEL_TYPE_META_TABLE, rw);
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_interface_assistants_import_import_assistant_init(Self* self) { corvane::priv_construct(priv(self)); }

// The connection and the three names must not be NULL; otherwise nothing is built and NULL is
// returned. A subtype passes its own type, which is checked before the object is made.
Self* corvane_interface_assistants_import_import_assistant_construct(GType object_type, CorvaneBrennicContractsDatabaseIConnection* connection,
                                                                     const gchar* database, const gchar* schema, const gchar* table) {
    g_return_val_if_fail(g_type_is_a(object_type, CORVANE_INTERFACE_ASSISTANTS_IMPORT_TYPE_IMPORT_ASSISTANT), nullptr);
    g_return_val_if_fail(connection != NULL, nullptr);
    g_return_val_if_fail(database != NULL, nullptr);
    g_return_val_if_fail(schema != NULL, nullptr);
    g_return_val_if_fail(table != NULL, nullptr);
    auto* self = CORVANE_INTERFACE_ASSISTANTS_IMPORT_IMPORT_ASSISTANT(g_object_new(object_type, nullptr));
    auto* assistant = ASSISTANT(self);
    auto* p = priv(self);
    // The connection and the options are in place before the first page is made, so page
    // constructors, which receive the assistant, can already read them.
    p->connection = CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(g_object_ref(connection));
    corvane_interface_assistants_assistant_set_assistant_title(assistant, _("Data import"));
    GeeHashMap* options = corvane_interface_assistants_assistant_get_options(assistant);
    pl::set_option(options, "DATABASE", database);
    pl::set_option(options, "SCHEMA", schema);
    pl::set_option(options, "TABLENAME", table);
    // Starting values for the import itself, so these keys exist even before a page has written to
    // the map.
    pl::set_option(options, "ACTION", "append");
    pl::set_option(options, "CONTINUE", "true");
    pl::set_option(options, "INCONVERTIBLE", "null");

    // The order of the append calls is the order of the wizard: format, DSV options, preview,
    // columns, process, summary.
    p->format_page = keep(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(corvane_interface_assistants_import_format_page_new(self)));
    g_signal_connect(p->format_page, "format-changed", G_CALLBACK(format_changed), self);
    corvane_interface_assistants_assistant_append_page(assistant, p->format_page);
    // Added directly because the format page starts on "csv" without emitting a signal. As the
    // second page appended it gets index 1, the same place format_changed uses later.
    p->dsv_page = keep(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(corvane_interface_assistants_dsv_options_page_new(assistant)));
    corvane_interface_assistants_assistant_append_page(assistant, p->dsv_page);
    p->preview_page = keep(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(corvane_interface_assistants_import_preview_page_new(self)));
    corvane_interface_assistants_assistant_append_page(assistant, p->preview_page);
    p->columns_page = keep(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(corvane_interface_assistants_import_columns_page_new(self)));
    corvane_interface_assistants_assistant_append_page(assistant, p->columns_page);
    p->process_page = keep(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(corvane_interface_assistants_import_process_page_new(self)));
    corvane_interface_assistants_assistant_append_page(assistant, p->process_page);
    p->summary_page = keep(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(corvane_interface_assistants_import_summary_page_new(self)));
    corvane_interface_assistants_assistant_append_page(assistant, p->summary_page);
    // Runs after all pages are in, with the first of them as the current one.
    corvane_interface_assistants_assistant_update_title(assistant, p->format_page);
    return self;
}

Self* corvane_interface_assistants_import_import_assistant_new(CorvaneBrennicContractsDatabaseIConnection* connection,
                                                               const gchar* database, const gchar* schema, const gchar* table) {
    return corvane_interface_assistants_import_import_assistant_construct(CORVANE_INTERFACE_ASSISTANTS_IMPORT_TYPE_IMPORT_ASSISTANT, connection,
                                                                          database, schema, table);
}

// Called from the format page's completion hook. Each call with a known format makes a new
// extractor, even when the format has not changed, so no state is carried over from an earlier
// pass through the wizard.
void corvane_interface_assistants_import_import_assistant_build_extractor(Self* self, const gchar* format) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_IMPORT_ASSISTANT(self));
    std::string f = format ? format : "";
    CorvaneBrennicContractsDataIExporter* made = nullptr;
    if (f == "csv" || f == "tsv") made = corvane_brennic_supports_data_extractors_dsv_extractor_new("csv");
    else if (f == "json") made = corvane_brennic_supports_data_extractors_json_extractor_new("json");
    else if (f == "xml" || f == "xls") made = corvane_brennic_supports_data_extractors_xml_extractor_new("xml");
    // An unknown or empty format changes nothing: the extractor made before, if there is one,
    // stays in place and no notification goes out.
    if (!made) return;
    g_clear_object(&priv(self)->extractor);
    // Takes over the reference returned by the constructor, so no further ref is needed. Listeners
    // are notified after the swap and therefore read the new object.
    priv(self)->extractor = made;
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_EXTRACTOR]);
}

// Borrowed, and NULL until the first successful build_extractor. The next build releases the
// object, so a caller that keeps it longer needs its own reference.
CorvaneBrennicContractsDataIExporter* corvane_interface_assistants_import_import_assistant_get_extractor(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_IMPORT_ASSISTANT(self), nullptr);
    return priv(self)->extractor;
}

// Borrowed as well. The connection is set once in construct and stays the same until finalize.
CorvaneBrennicContractsDatabaseIConnection* corvane_interface_assistants_import_import_assistant_get_connection(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_IMPORT_ASSISTANT(self), nullptr);
    return priv(self)->connection;
}

CorvaneProvidersContractsTableModel* corvane_interface_assistants_import_import_assistant_get_model(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_IMPORT_ASSISTANT(self), nullptr);
    return priv(self)->model;
}

// g_set_object takes a reference to the new model, drops the old one and returns TRUE only if the
// pointer changed. Setting the same model twice therefore notifies once; NULL clears it.
void corvane_interface_assistants_import_import_assistant_set_model(Self* self, CorvaneProvidersContractsTableModel* model) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_IMPORT_ASSISTANT(self));
    if (g_set_object(&priv(self)->model, model)) g_object_notify_by_pspec(G_OBJECT(self), props[PROP_MODEL]);
}

CorvaneBrennicMetaModelMetaTable* corvane_interface_assistants_import_import_assistant_get_table(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_IMPORT_ASSISTANT(self), nullptr);
    return priv(self)->table;
}

// Follows the same rule as the model: the assistant holds its own reference, and only a different
// pointer is announced.
void corvane_interface_assistants_import_import_assistant_set_table(Self* self, CorvaneBrennicMetaModelMetaTable* table) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_IMPORT_ASSISTANT(self));
    if (g_set_object(&priv(self)->table, table)) g_object_notify_by_pspec(G_OBJECT(self), props[PROP_TABLE]);
}

Page* corvane_interface_assistants_import_import_assistant_get_format_page(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_IMPORT_ASSISTANT(self), nullptr);
    return priv(self)->format_page;
}

// NULL while the format is one without DSV options. After a switch from csv to json and back it is
// another object, so callers should ask again and not store the result.
Page* corvane_interface_assistants_import_import_assistant_get_dsv_page(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_IMPORT_ASSISTANT(self), nullptr);
    return priv(self)->dsv_page;
}

Page* corvane_interface_assistants_import_import_assistant_get_preview_page(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_IMPORT_ASSISTANT(self), nullptr);
    return priv(self)->preview_page;
}

Page* corvane_interface_assistants_import_import_assistant_get_columns_page(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_IMPORT_ASSISTANT(self), nullptr);
    return priv(self)->columns_page;
}

Page* corvane_interface_assistants_import_import_assistant_get_process_page(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_IMPORT_ASSISTANT(self), nullptr);
    return priv(self)->process_page;
}

// Asks the server which database this connection is really on, which need not be the DATABASE
// option. The result is a new string the caller frees; it is NULL only when self is not an import
// assistant.
gchar* corvane_interface_assistants_import_import_assistant_own_database(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_IMPORT_IS_IMPORT_ASSISTANT(self), nullptr);
    Error error;
    auto model = adopt(
        corvane_brennic_contracts_database_iconnection_execute_as_model(priv(self)->connection, "SELECT current_database()", FALSE, error.out()));
    // A failed query and an empty result both give "", and the error is dropped without a message.
    // Callers cannot tell the two apart.
    if (!model || g_list_model_get_n_items(G_LIST_MODEL(model.get())) == 0) return g_strdup("");
    // g_list_model_get_item hands over a reference, so the row is adopted and released when the
    // function returns. The text is taken before that happens.
    auto row = adopt(static_cast<CorvaneProvidersContractsRowModel*>(g_list_model_get_item(G_LIST_MODEL(model.get()), 0)));
    auto value = adopt(row ? corvane_providers_contracts_row_model_get_value_at(row.get(), 0) : nullptr);
    gchar* text = value ? corvane_providers_contracts_value_object_to_string(value.get()) : nullptr;
    // A missing row, value or text ends here as "", which keeps the promise of a non-NULL string.
    return text ? text : g_strdup("");
}
