#pragma once

#include "Interface/Objects/work_page.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_SCHEMA_PAGE_GENERAL (corvane_interface_objects_schema_page_general_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsSchemaPageGeneral, corvane_interface_objects_schema_page_general, CORVANE_INTERFACE_OBJECTS,
                     SCHEMA_PAGE_GENERAL, CorvaneInterfaceObjectsWorkPage)

// The General tab of the schema editor: the schema's name and its owner (the roles of the
// connection, behind an empty entry). Load shows a MetaSchema's name and "OWNER"; save writes the
// name as typed and "OWNER" only when one is chosen. Every edit makes the page dirty and emits
// "changed"; initialize completes once the owner list is filled.
CorvaneInterfaceObjectsSchemaPageGeneral* corvane_interface_objects_schema_page_general_new(void);

G_END_DECLS
