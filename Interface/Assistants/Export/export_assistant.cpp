/*
 * Builds the data export assistant: a fixed sequence of pages around one database connection,
 * which pass their choices on through the assistant's option map. The constructor fills in the
 * starting options, creates the pages and appends them in order. When the format page reports
 * another format, the options page in the middle is kept, replaced or removed to suit it. The
 * exporter is made separately, on request, from the same format names and is published as a
 * property that announces its replacement.
 */
#include "Interface/Assistants/Export/export_assistant.hpp"

#include <glib/gi18n-lib.h>
#include <string>

#include "Brennic/Supports/Data/Extractors/dsv_extractor.hpp"
#include "Brennic/Supports/Data/Extractors/html_extractor.hpp"
#include "Brennic/Supports/Data/Extractors/json_extractor.hpp"
#include "Brennic/Supports/Data/Extractors/markdown_extractor.hpp"
#include "Brennic/Supports/Data/Extractors/sql_insert_extractor.hpp"
#include "Brennic/Supports/Data/Extractors/xml_extractor.hpp"
#include "Common/ref.hpp"
#include "Interface/Assistants/Export/columns_page.hpp"
#include "Interface/Assistants/Export/format_page.hpp"
#include "Interface/Assistants/Export/process_page.hpp"
#include "Interface/Assistants/Export/summary_page.hpp"
#include "Interface/Assistants/Export/tables_page.hpp"
#include "Interface/Assistants/Export/xml_options_page.hpp"
#include "Interface/Assistants/dsv_options_page.hpp"
#include "Interface/Assistants/page_lists.hpp"

using namespace corvane;
namespace pl = corvane::ui::assistant;
using Self = CorvaneInterfaceAssistantsExportExportAssistant;
using Page = CorvaneInterfaceAssistantsBasePage;

// Each object pointer below is a reference of its own, released in dispose.
struct _CorvaneInterfaceAssistantsExportExportAssistant {
    CorvaneInterfaceAssistantsAssistant parent_instance;
    // Null until build_extractor first succeeds.
    CorvaneBrennicContractsDataIExporter* extractor;
    CorvaneBrennicContractsDatabaseIConnection* connection;
    Page* format_page;
    // Null while the format has no options of its own, as with "json" or "sql".
    Page* options_page;
    Page* tables_page;
    Page* columns_page;
    Page* process_page;
    Page* summary_page;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceAssistantsExportExportAssistant, corvane_interface_assistants_export_export_assistant,
                    CORVANE_INTERFACE_ASSISTANTS_TYPE_ASSISTANT)

namespace {

enum { PROP_0, PROP_EXTRACTOR, PROP_CONNECTION, N_PROPS };
GParamSpec* props[N_PROPS];

// The pages before it are format (0), tables (1) and columns (2). It must follow the order of the
// append calls in the constructor.
constexpr gint kOptionsIndex = 3;

#define ASSISTANT(o) CORVANE_INTERFACE_ASSISTANTS_ASSISTANT(o)

// New widgets carry a floating reference. Sinking it makes the reference the assistant's own, so a
// page stays valid here even after it is taken out of the page sequence.
Page* keep(Page* page) { return CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(g_object_ref_sink(page)); }

// Safe to call with no options page. The page is removed from the sequence first, while the
// reference held here still keeps it alive.
void drop_options_page(Self* self) {
    if (!self->options_page) return;
    corvane_interface_assistants_assistant_remove_page(ASSISTANT(self), self->options_page);
    g_clear_object(&self->options_page);
}

// Puts the options page the format needs at its place (index 3), keeping one of the right kind.
void format_changed(GObject*, const char* format, Self* self) {
    // Going from "csv" to "tsv" keeps the page, "tsv" to "xml" swaps it, "xml" to "json" removes
    // it, and "json" to "csv" makes a new one.
    std::string f = format ? format : "";
    // Stays invalid for a format without an options page, which includes a null or unknown name.
    GType wanted = G_TYPE_INVALID;
    if (f == "csv" || f == "tsv" || f == "txt") wanted = CORVANE_INTERFACE_ASSISTANTS_TYPE_DSV_OPTIONS_PAGE;
    else if (f == "xml") wanted = CORVANE_INTERFACE_ASSISTANTS_EXPORT_TYPE_XML_OPTIONS_PAGE;
    // Keeping a page of the right type also keeps what the user has entered on it.
    if (wanted != G_TYPE_INVALID && self->options_page && G_TYPE_CHECK_INSTANCE_TYPE(self->options_page, wanted)) {
        // The page stays: its separator follows the format (tab separated values are written with tabs).
        if (wanted == CORVANE_INTERFACE_ASSISTANTS_TYPE_DSV_OPTIONS_PAGE)
            corvane_interface_assistants_dsv_options_page_follow_format(CORVANE_INTERFACE_ASSISTANTS_DSV_OPTIONS_PAGE(self->options_page), f.c_str());
        return;
    }
    // The old page has to leave before the new one goes in; otherwise both would stand in the
    // sequence, and the pointer to the old one would be overwritten without being released.
    drop_options_page(self);
    if (wanted == G_TYPE_INVALID) return;
    if (wanted == CORVANE_INTERFACE_ASSISTANTS_TYPE_DSV_OPTIONS_PAGE)
        self->options_page = keep(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(corvane_interface_assistants_dsv_options_page_new(ASSISTANT(self))));
    else
        self->options_page = keep(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(corvane_interface_assistants_export_xml_options_page_new(self)));
    corvane_interface_assistants_assistant_insert_page(ASSISTANT(self), self->options_page, kOptionsIndex);
}

// g_value_set_object takes a reference for the value and accepts null, so reading the extractor
// before one is built gives null.
void get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_EXPORT_EXPORT_ASSISTANT(object);
    switch (id) {
        case PROP_EXTRACTOR: g_value_set_object(value, self->extractor); break;
        case PROP_CONNECTION: g_value_set_object(value, self->connection); break;
        default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

// g_clear_object also sets the pointers to null, so a second dispose finds nothing left to
// release.
void dispose(GObject* object) {
    auto* self = CORVANE_INTERFACE_ASSISTANTS_EXPORT_EXPORT_ASSISTANT(object);
    g_clear_object(&self->extractor);
    g_clear_object(&self->connection);
    g_clear_object(&self->format_page);
    g_clear_object(&self->options_page);
    g_clear_object(&self->tables_page);
    g_clear_object(&self->columns_page);
    g_clear_object(&self->process_page);
    g_clear_object(&self->summary_page);
    G_OBJECT_CLASS(corvane_interface_assistants_export_export_assistant_parent_class)->dispose(object);
}

}  // namespace

static void corvane_interface_assistants_export_export_assistant_class_init(CorvaneInterfaceAssistantsExportExportAssistantClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->dispose = dispose;
    // Read-only to outside code: the extractor is replaced through build_extractor and the
    // connection is set once in the constructor.
    props[PROP_EXTRACTOR] = g_param_spec_object("extractor", nullptr, nullptr, CORVANE_BRENNIC_CONTRACTS_DATA_TYPE_IEXPORTER,
                                                GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
    props[PROP_CONNECTION] = g_param_spec_object("connection", nullptr, nullptr, CORVANE_BRENNIC_CONTRACTS_DATABASE_TYPE_ICONNECTION,
                                                 GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
    g_object_class_install_properties(oc, N_PROPS, props);
}

// Nothing can be built here, since the pages need the connection and options that arrive with the
// constructor function.
static void corvane_interface_assistants_export_export_assistant_init(Self*) {}

// The strings may be empty but not null. The connection gets a reference of its own, so the caller
// keeps its own.
Self* corvane_interface_assistants_export_export_assistant_new(CorvaneBrennicContractsDatabaseIConnection* connection,
                                                               const gchar* database, const gchar* schema, const gchar* table) {
    g_return_val_if_fail(connection != NULL, nullptr);
    g_return_val_if_fail(database != NULL, nullptr);
    g_return_val_if_fail(schema != NULL, nullptr);
    g_return_val_if_fail(table != NULL, nullptr);
    auto* self = CORVANE_INTERFACE_ASSISTANTS_EXPORT_EXPORT_ASSISTANT(g_object_new(CORVANE_INTERFACE_ASSISTANTS_EXPORT_TYPE_EXPORT_ASSISTANT, nullptr));
    auto* assistant = ASSISTANT(self);
    self->connection = CORVANE_BRENNIC_CONTRACTS_DATABASE_ICONNECTION(g_object_ref(connection));
    corvane_interface_assistants_assistant_set_assistant_title(assistant, _("Data export"));
    GeeHashMap* options = corvane_interface_assistants_assistant_get_options(assistant);
    // Set before the pages are created, so that the options are there for them from the start. The
    // columns page reads DATABASE and SCHEMA for each table it loads.
    pl::set_option(options, "DATABASE", database);
    pl::set_option(options, "SCHEMA", schema);
    pl::set_option(options, "TABLENAME", table);

    self->format_page = keep(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(corvane_interface_assistants_export_format_page_new(self)));
    // The handler receives the format page, the new format name and the assistant, in that order.
    g_signal_connect(self->format_page, "format-changed", G_CALLBACK(format_changed), self);
    corvane_interface_assistants_assistant_append_page(assistant, self->format_page);
    self->tables_page = keep(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(corvane_interface_assistants_export_tables_page_new(self)));
    corvane_interface_assistants_assistant_append_page(assistant, self->tables_page);
    self->columns_page = keep(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(corvane_interface_assistants_export_columns_page_new(self)));
    corvane_interface_assistants_assistant_append_page(assistant, self->columns_page);
    // The sequence starts with the page for separated values. Being appended fourth, it stands at
    // kOptionsIndex, where format_changed later puts its replacements.
    self->options_page = keep(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(corvane_interface_assistants_dsv_options_page_new(assistant)));
    corvane_interface_assistants_assistant_append_page(assistant, self->options_page);
    self->process_page = keep(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(corvane_interface_assistants_export_process_page_new(self)));
    corvane_interface_assistants_assistant_append_page(assistant, self->process_page);
    self->summary_page = keep(CORVANE_INTERFACE_ASSISTANTS_BASE_PAGE(corvane_interface_assistants_export_summary_page_new(self)));
    corvane_interface_assistants_assistant_append_page(assistant, self->summary_page);
    // No page change has happened yet, so the title is brought in line with the first page by
    // hand.
    corvane_interface_assistants_assistant_update_title(assistant, self->format_page);
    return self;
}

// Returns a new exporter that the caller must release, or null for a null or unknown name. The
// match is exact: "CSV" gives null.
CorvaneBrennicContractsDataIExporter* corvane_interface_assistants_export_export_assistant_exporter_for(const gchar* format) {
    std::string f = format ? format : "";
    // The three separated formats share one extractor made with "csv", so the difference between
    // them is not carried by this choice.
    if (f == "csv" || f == "tsv" || f == "txt") return corvane_brennic_supports_data_extractors_dsv_extractor_new("csv");
    if (f == "json") return corvane_brennic_supports_data_extractors_json_extractor_new("json");
    if (f == "xml") return corvane_brennic_supports_data_extractors_xml_extractor_new("xml");
    if (f == "sql") return corvane_brennic_supports_data_extractors_sql_insert_extractor_new();
    if (f == "html") return corvane_brennic_supports_data_extractors_html_extractor_new("html");
    if (f == "md") return corvane_brennic_supports_data_extractors_markdown_extractor_new("md");
    return nullptr;
}

void corvane_interface_assistants_export_export_assistant_build_extractor(Self* self, const gchar* format) {
    g_return_if_fail(CORVANE_INTERFACE_ASSISTANTS_EXPORT_IS_EXPORT_ASSISTANT(self));
    CorvaneBrennicContractsDataIExporter* made = corvane_interface_assistants_export_export_assistant_exporter_for(format);
    // An unknown format leaves the current extractor in place and sends no notification.
    if (!made) return;
    g_clear_object(&self->extractor);
    self->extractor = made;
    // Sent after the new extractor is stored, so a handler that reads the property gets the new
    // one.
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_EXTRACTOR]);
}

// Borrowed, and valid until the next successful build_extractor; take a reference to keep it
// longer.
CorvaneBrennicContractsDataIExporter* corvane_interface_assistants_export_export_assistant_get_extractor(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_EXPORT_IS_EXPORT_ASSISTANT(self), nullptr);
    return self->extractor;
}

// Borrowed from the assistant, which gives up its reference in dispose.
CorvaneBrennicContractsDatabaseIConnection* corvane_interface_assistants_export_export_assistant_get_connection(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_EXPORT_IS_EXPORT_ASSISTANT(self), nullptr);
    return self->connection;
}

// Borrowed, and null for a format without options. A format change may replace the page, so ask
// again rather than keep the pointer.
Page* corvane_interface_assistants_export_export_assistant_get_options_page(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_ASSISTANTS_EXPORT_IS_EXPORT_ASSISTANT(self), nullptr);
    return self->options_page;
}
