#pragma once

#include <gtk/gtk.h>
#include "Interface/Compat/spin_row.hpp"
#include "Interface/Compat/switch_row.hpp"
#include "Interface/Objects/work_page.hpp"

G_BEGIN_DECLS

#define CORVANE_INTERFACE_OBJECTS_TYPE_VIEW_ADVANCED_MATERIALIZED (corvane_interface_objects_view_advanced_materialized_get_type())
G_DECLARE_DERIVABLE_TYPE(CorvaneInterfaceObjectsViewAdvancedMaterialized, corvane_interface_objects_view_advanced_materialized,
                         CORVANE_INTERFACE_OBJECTS, VIEW_ADVANCED_MATERIALIZED, CorvaneInterfaceObjectsWorkPage)

struct _CorvaneInterfaceObjectsViewAdvancedMaterializedClass {
    CorvaneInterfaceObjectsWorkPageClass parent_class;
};

// The Advanced tab of the materialized-view editor: owner, tablespace, fill factor and "with data",
// kept in the MetaView's attributes under "OWNER", "TABLESPACE", "FILLFACTOR" and "WITHDATA"
// ("YES" or "NO", always written).
CorvaneInterfaceObjectsViewAdvancedMaterialized* corvane_interface_objects_view_advanced_materialized_new(void);
CorvaneInterfaceObjectsViewAdvancedMaterialized* corvane_interface_objects_view_advanced_materialized_construct(GType object_type);

G_END_DECLS
