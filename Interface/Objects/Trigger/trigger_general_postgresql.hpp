#pragma once

#include "Interface/Objects/Trigger/imixin_trigger.hpp"
#include "Interface/Objects/work_page.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_TRIGGER_GENERAL_POSTGRE_SQL (corvane_interface_objects_trigger_general_postgre_sql_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsTriggerGeneralPostgreSQL, corvane_interface_objects_trigger_general_postgre_sql,
                     CORVANE_INTERFACE_OBJECTS, TRIGGER_GENERAL_POSTGRE_SQL, CorvaneInterfaceObjectsWorkPage)

// The General tab of the trigger editor: the kind of relation and the relation of the schema, the
// constraint trigger's settings behind the expander's switch, for each, fire time, events, WHEN,
// the function (schema and name) with its arguments, and the UPDATE OF column switches. Names are
// written quoted (function and referenced table as schema and name); loaded quoted names are read
// back by their whole names. Every edit makes the page dirty and emits "changed".
CorvaneInterfaceObjectsTriggerGeneralPostgreSQL* corvane_interface_objects_trigger_general_postgre_sql_new(void);

G_END_DECLS
