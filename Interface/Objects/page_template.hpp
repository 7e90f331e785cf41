#pragma once

#include "Interface/Objects/work_page.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_PAGE_TEMPLATE (corvane_interface_objects_page_template_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceObjectsPageTemplate, corvane_interface_objects_page_template, CORVANE_INTERFACE_OBJECTS,
                     PAGE_TEMPLATE, CorvaneInterfaceObjectsWorkPage)

// A page of switches, one per row of a query, that keeps which are on as one comma-separated text in
// the relations map of a user or role (its "relations" property, a GeeMap of strings) under the
// page's name. A switch's key is its title.
CorvaneInterfaceObjectsPageTemplate* corvane_interface_objects_page_template_new(void);

// Keeps `name`, runs `sql` on the page's connection (which must be initialized) and adds one switch
// per result row, titled with the text of the row's `column`. A failing query is shown in an error box
// and builds nothing.
void corvane_interface_objects_page_template_build_widgets(CorvaneInterfaceObjectsPageTemplate* self, const gchar* name,
                                                           const gchar* sql, gint column);

G_END_DECLS
