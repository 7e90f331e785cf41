#pragma once

#include <glib-object.h>
#include "Brennic/Meta/meta_table.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_TRANSFORM_TYPE_TABLE_PATCH (corvane_brennic_transform_table_patch_get_type())
G_DECLARE_FINAL_TYPE(CorvaneBrennicTransformTablePatch, corvane_brennic_transform_table_patch, CORVANE_BRENNIC_TRANSFORM,
                     TABLE_PATCH, GObject)

// What `Patcher.diff_meta_table` found between a table as the catalogue has it and the same table as
// edited: which parts were added, dropped and changed, and how. `IBuildable.patch_table` turns it
// into the statements that make the catalogue's table equal to the edited one. It keeps both tables.
//
// Catalogue (borrowed): the table the statements start from. Edited (borrowed): the wanted table.
CorvaneBrennicMetaModelMetaTable* corvane_brennic_transform_table_patch_get_catalog(CorvaneBrennicTransformTablePatch* self);
CorvaneBrennicMetaModelMetaTable* corvane_brennic_transform_table_patch_get_edited(CorvaneBrennicTransformTablePatch* self);
// Whether the two tables differ in anything the builder writes.
gboolean corvane_brennic_transform_table_patch_is_empty(CorvaneBrennicTransformTablePatch* self);

G_END_DECLS
