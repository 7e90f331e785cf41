#pragma once

#include "Interface/Objects/work_page.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_FUNCTION_GENERAL_POSTGRE_SQL (corvane_interface_objects_function_general_postgre_sql_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsFunctionGeneralPostgreSQL, corvane_interface_objects_function_general_postgre_sql,
                     CORVANE_INTERFACE_OBJECTS, FUNCTION_GENERAL_POSTGRE_SQL, CorvaneInterfaceObjectsWorkPage)

// The Definition tab of the routine editor: the return type (a function only) as a schema and a
// type, the parameter list (one text per parameter, "[mode] [name] type [= default] [=> test
// value]", edited in a grid of five cells) and the body. An IMockable, an IListActions over the
// parameter list and an IMetaLoader.
//
// A loaded return type or parameter type that the lists lack (SETOF …, TABLE (…), an array,
// numeric(10,2), double precision) is added to its list and kept as written. A cell edit changes
// only its own part of the parameter text; an entry's text is written into the list when the entry
// is left or activated, and before any save (so the row is not rebuilt on every keystroke). Only
// body edits make the page dirty.
CorvaneInterfaceObjectsFunctionGeneralPostgreSQL* corvane_interface_objects_function_general_postgre_sql_new(gboolean is_function);

// Whether a cell holds text not yet written into the parameter list (an entry being typed in).
gboolean corvane_interface_objects_function_general_postgre_sql_has_unwritten_cells(CorvaneInterfaceObjectsFunctionGeneralPostgreSQL* self);

// TRUE when the two GtkStringObjects hold equal strings (byte-wise; either may be NULL).
gboolean corvane_interface_objects_function_general_postgre_sql_list_model_compare(gconstpointer left, gconstpointer right);

G_END_DECLS
