/*
 * Fills a data host with completion entries taken from a vendor's lists of key words and function
 * signatures. A call to collect, direct or through the collector interface, goes through the class
 * slots and runs the key words, the functions and the tables in that order, so a derived class can
 * replace a single step. Function entries are split into name and type by two regular expressions.
 * The connection is not queried here; its status is tested before each stage and each record, and
 * what was appended before a stop stays with the host.
 */
#include "Interface/IntelliSense/collector_base.hpp"

#include <gee.h>
#include <glib/gi18n-lib.h>
#include "Common/log.hpp"
#include "Common/ref.hpp"
#include "Interface/IntelliSense/data_target.hpp"
#include "Interface/IntelliSense/member_type.hpp"

using CollectorBase = CorvaneInterfaceIntelliSenseCollectorBase;
using DataHost = CorvaneInterfaceIntelliSenseDataHost;
using Connection = CorvaneBrennicContractsDatabaseIConnection;

// Holds an owned reference, or NULL, in which case the key word and function steps append nothing.
struct CorvaneInterfaceIntelliSenseCollectorBasePrivate {
    CorvaneInterfaceIntelliSenseVendorSetting* vendor;
};

namespace {

// The signature patterns shared by every collector, compiled once for the process.
GRegex* plain_pattern() {
    // g_once_init_enter lets one thread compile the pattern while others wait, and later calls
    // return the stored pointer. The regex is never freed, so callers must not unref it.
    static GRegex* re = nullptr;
    if (g_once_init_enter(&re)) {
        // Matches a name directly followed by its parentheses: "ABS(x)" gives the name "ABS" and
        // the body "(x)". "int ABS(x)" fails, because a second word stands before the parenthesis.
        GRegex* made = g_regex_new("^(?<name>[\\w_]*)\\s*(?<body>\\([\\w\\s,]*\\))",
                                   GRegexCompileFlags(G_REGEX_CASELESS | G_REGEX_MULTILINE), GRegexMatchFlags(0), nullptr);
        g_once_init_leave(&re, made);
    }
    return re;
}

GRegex* typed_pattern() {
    static GRegex* re = nullptr;
    if (g_once_init_enter(&re)) {
        // Matches a leading type as well: "int ABS(x)" gives the type "int" and the name "ABS".
        // Since the name may be empty, "ABS(x)" would match too, with "ABS" as the type, so the
        // plain pattern has to be tried first.
        GRegex* made = g_regex_new("^(?<type>[\\w_]+)\\s*(?<name>[\\w_]*)\\s*(?<body>\\([\\w\\s,]*\\))",
                                   GRegexCompileFlags(G_REGEX_CASELESS | G_REGEX_MULTILINE), GRegexMatchFlags(0), nullptr);
        g_once_init_leave(&re, made);
    }
    return re;
}

// A closed or broken connection ends the collection at the next test. That is an ordinary
// event (the user closed the connection), so it is only noted in the debug log.
bool opened(Connection* connection, const char* step) {
    if (corvane_brennic_contracts_database_iconnection_get_status(connection) ==
        CORVANE_BRENNIC_CONTRACTS_DATABASE_CONNECTION_STATUS_OPENED)
        return true;
    corvane_debug("completion metadata: the connection is not open, %s stops", step);
    return false;
}

void append(DataHost* host, gint8 target, guint category, gint index, const char* database, const char* schema,
            const char* name, const char* type_name, const char* signature) {
    // The adopted reference is released when m leaves the scope, so this function keeps nothing
    // after the append.
    corvane::Ref<CorvaneInterfaceIntelliSenseMemberDetail> m = corvane::adopt(
        corvane_interface_intelli_sense_member_detail_new_with_args(target, category, index, database, schema, "", name,
                                                                    type_name, signature, ""));
    corvane_interface_intelli_sense_data_host_append(host, m.get());
}

}  // namespace

// Declared early because the type definition macro below names it before its body appears.
static void collector_iface_init(CorvaneInterfaceIntelliSenseICollectorInterface* iface);

// G_ADD_PRIVATE also generates the get_instance_private accessor, so priv can only be defined
// after this macro.
G_DEFINE_TYPE_WITH_CODE(CorvaneInterfaceIntelliSenseCollectorBase, corvane_interface_intelli_sense_collector_base, G_TYPE_OBJECT,
                        G_ADD_PRIVATE(CorvaneInterfaceIntelliSenseCollectorBase)
                        G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_INTELLI_SENSE_TYPE_ICOLLECTOR, collector_iface_init))

static void iface_collect(CorvaneInterfaceIntelliSenseICollector* self, DataHost* host, Connection* connection,
                          const gchar* database) {
    // Goes through the public dispatcher and not straight to real_collect, so an overridden
    // collect also runs for callers who hold only the interface.
    corvane_interface_intelli_sense_collector_base_collect(CORVANE_INTERFACE_INTELLI_SENSE_COLLECTOR_BASE(self), host,
                                                           connection, database);
}

static void collector_iface_init(CorvaneInterfaceIntelliSenseICollectorInterface* iface) {
    iface->collect = iface_collect;
}

static CorvaneInterfaceIntelliSenseCollectorBasePrivate* priv(CollectorBase* self) {
    return static_cast<CorvaneInterfaceIntelliSenseCollectorBasePrivate*>(
        corvane_interface_intelli_sense_collector_base_get_instance_private(self));
}

// Each step is called through its dispatcher, which picks up overrides in derived classes. The
// status is tested again between the steps because the connection may close while one is running.
static void real_collect(CollectorBase* self, DataHost* host, Connection* connection, const gchar* database) {
    g_return_if_fail(host != NULL);
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    if (!opened(connection, "the key words")) return;
    corvane_interface_intelli_sense_collector_base_collect_keywords(self, host, connection, database);
    if (!opened(connection, "the functions")) return;
    corvane_interface_intelli_sense_collector_base_collect_functions(self, host, connection, database);
    if (!opened(connection, "the structure")) return;
    corvane_interface_intelli_sense_collector_base_collect_tables(self, host, connection, database);
}

static void real_collect_keywords(CollectorBase* self, DataHost* host, Connection* connection, const gchar* database) {
    g_return_if_fail(host != NULL);
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    auto* vendor = priv(self)->vendor;
    if (!vendor) return;
    GeeArrayList* words = corvane_interface_intelli_sense_vendor_setting_get_keywords(vendor);
    // The size is read once, so the list must not shrink while the loop runs.
    const gint n = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(words));
    for (gint i = 0; i < n; ++i) {
        if (!opened(connection, "the key words")) return;
        // Gee returns an owned copy of the string, which CString frees at the end of each round.
        corvane::CString word(static_cast<gchar*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(words), i)));
        // The position in the vendor's list is passed as the index, unlike the functions below,
        // which all pass 0.
        append(host, CORVANE_INTERFACE_INTELLI_SENSE_DATA_TARGET_KEYWORDS, CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_KEYWORD,
               i, database, "SQL", word.get(), "", "");
    }
}

// Splits each vendor entry into name and type, and passes the whole entry on as the signature. An
// entry that fits neither pattern is kept under its full text.
static void real_collect_functions(CollectorBase* self, DataHost* host, Connection* connection, const gchar* database) {
    g_return_if_fail(host != NULL);
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
    auto* vendor = priv(self)->vendor;
    if (!vendor) return;
    GeeArrayList* entries = corvane_interface_intelli_sense_vendor_setting_get_functions(vendor);
    const gint n = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(entries));
    for (gint i = 0; i < n; ++i) {
        corvane::CString entry(static_cast<gchar*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(entries), i)));
        corvane::CString name, type;
        GMatchInfo* match = nullptr;
        if (g_regex_match(plain_pattern(), entry.get(), GRegexMatchFlags(0), &match)) {
            name.reset(g_match_info_fetch_named(match, "name"));
            // A plain signature states no type, so a translated placeholder word takes its place.
            type.reset(g_strdup(_("Unknown")));
        } else {
            // g_regex_match creates a match info even when it fails, so the first one must be
            // freed before the pointer is used again.
            g_match_info_free(match);
            match = nullptr;
            if (g_regex_match(typed_pattern(), entry.get(), GRegexMatchFlags(0), &match)) {
                name.reset(g_match_info_fetch_named(match, "name"));
                type.reset(g_match_info_fetch_named(match, "type"));
            } else {
                // Reached for example by "COUNT(*)", since the patterns allow only word
                // characters, spaces and commas inside the parentheses. The name becomes
                // "COUNT(*)" and the type stays empty.
                name.reset(g_strdup(entry.get()));
                type.reset(g_strdup(""));
            }
        }
        // The fetched name and type are copies, so the match info can go now. Freeing it before
        // the status test keeps the early return from leaking it.
        g_match_info_free(match);
        if (!opened(connection, "the functions")) return;
        append(host, CORVANE_INTERFACE_INTELLI_SENSE_DATA_TARGET_STANDARD, CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_FUNCTION,
               0, database, "FUN", name.get(), type.get(), entry.get());
    }
}

// Appends nothing: the vendor entry supplies no tables, and a derived class fills this slot when
// it has some to offer.
static void real_collect_tables(CollectorBase*, DataHost* host, Connection* connection, const gchar* database) {
    g_return_if_fail(host != NULL);
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL);
}

static void dispose(GObject* obj) {
    // GObject may run dispose more than once; g_clear_object also sets the pointer to NULL, which
    // makes a second run harmless.
    g_clear_object(&priv(CORVANE_INTERFACE_INTELLI_SENSE_COLLECTOR_BASE(obj))->vendor);
    G_OBJECT_CLASS(corvane_interface_intelli_sense_collector_base_parent_class)->dispose(obj);
}

static void corvane_interface_intelli_sense_collector_base_class_init(CorvaneInterfaceIntelliSenseCollectorBaseClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    klass->collect = real_collect;
    klass->collect_keywords = real_collect_keywords;
    klass->collect_functions = real_collect_functions;
    klass->collect_tables = real_collect_tables;
}

static void corvane_interface_intelli_sense_collector_base_init(CollectorBase*) {}

// Takes the type to create, so a derived class can build its own instance through this function.
// The vendor is stored only after g_object_new returns, so a derived instance init still sees
// NULL.
CollectorBase* corvane_interface_intelli_sense_collector_base_construct(GType object_type,
                                                                        CorvaneInterfaceIntelliSenseVendorSetting* vendor) {
    auto* self = CORVANE_INTERFACE_INTELLI_SENSE_COLLECTOR_BASE(g_object_new(object_type, nullptr));
    priv(self)->vendor = vendor ? CORVANE_INTERFACE_INTELLI_SENSE_VENDOR_SETTING(g_object_ref(vendor)) : nullptr;
    return self;
}

CollectorBase* corvane_interface_intelli_sense_collector_base_new(CorvaneInterfaceIntelliSenseVendorSetting* vendor) {
    return corvane_interface_intelli_sense_collector_base_construct(CORVANE_INTERFACE_INTELLI_SENSE_TYPE_COLLECTOR_BASE, vendor);
}

CorvaneInterfaceIntelliSenseVendorSetting* corvane_interface_intelli_sense_collector_base_get_vendor(CollectorBase* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->vendor;
}

// Defines a public function that looks up the slot in the class of the actual instance. Only self
// is checked here, because the class lookup reads it; the default implementations check the other
// arguments.
#define CORVANE_COLLECTOR_DISPATCH(slot)                                                                         \
    void corvane_interface_intelli_sense_collector_base_##slot(CollectorBase* self, DataHost* host,              \
                                                               Connection* connection, const gchar* database) {  \
        g_return_if_fail(self != NULL);                                                                          \
        CORVANE_INTERFACE_INTELLI_SENSE_COLLECTOR_BASE_GET_CLASS(self)->slot(self, host, connection, database);  \
    }
CORVANE_COLLECTOR_DISPATCH(collect)
CORVANE_COLLECTOR_DISPATCH(collect_keywords)
CORVANE_COLLECTOR_DISPATCH(collect_functions)
CORVANE_COLLECTOR_DISPATCH(collect_tables)
#undef CORVANE_COLLECTOR_DISPATCH
