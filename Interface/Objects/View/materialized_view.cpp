/*
 * Subclass of the standard view editor that differs only in its initialize step, which asks for
 * the materialized view's tabs. Loading, saving, preview and backup are inherited, and follow the
 * flag that setup stores.
 */
#include "Interface/Objects/View/materialized_view.hpp"

#include "Interface/Objects/View/standard_view_private.hpp"

struct _CorvaneInterfaceObjectsMaterializedView {
    CorvaneInterfaceObjectsStandardView parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceObjectsMaterializedView, corvane_interface_objects_materialized_view, CORVANE_INTERFACE_OBJECTS_TYPE_STANDARD_VIEW)

namespace {

void real_initialize(CorvaneInterfaceObjectsWorksheet* sheet, CorvaneBrennicContractsDatabaseIConnection* connection, const gchar* database,
                     const gchar* schema, const gchar* object, const gchar* extend) {
    g_return_if_fail(connection != NULL);
    g_return_if_fail(database != NULL && schema != NULL && object != NULL && extend != NULL);
    // The Worksheet's own initialize, then the materialized view's tabs in place of the view's.
    auto* base = static_cast<CorvaneInterfaceObjectsWorksheetClass*>(g_type_class_peek(CORVANE_INTERFACE_OBJECTS_TYPE_WORKSHEET));
    // Calling the parent's initialize instead would run setup with false first and insert a set of
    // tabs twice. Peeking takes no reference; the live `sheet` keeps its ancestor class loaded.
    base->initialize(sheet, connection, database, schema, object, extend);
    // Comes second because setup reads the connection and names back from the sheet.
    corvane::ui::view_editor::setup(CORVANE_INTERFACE_OBJECTS_STANDARD_VIEW(sheet), true);
}

}  // namespace

static void corvane_interface_objects_materialized_view_class_init(CorvaneInterfaceObjectsMaterializedViewClass* klass) {
    CORVANE_INTERFACE_OBJECTS_WORKSHEET_CLASS(klass)->initialize = real_initialize;
}

static void corvane_interface_objects_materialized_view_init(CorvaneInterfaceObjectsMaterializedView*) {}

CorvaneInterfaceObjectsMaterializedView* corvane_interface_objects_materialized_view_new(void) {
    // Passes its own type, so the shared constructor builds the subclass.
    return CORVANE_INTERFACE_OBJECTS_MATERIALIZED_VIEW(corvane_interface_objects_standard_view_construct(CORVANE_INTERFACE_OBJECTS_TYPE_MATERIALIZED_VIEW));
}
