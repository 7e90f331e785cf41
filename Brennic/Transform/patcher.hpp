#pragma once

#include <glib-object.h>
#include "Brennic/Meta/meta_table.hpp"
#include "Brennic/Meta/meta_view.hpp"
#include "Brennic/Transform/table_patch.hpp"

G_BEGIN_DECLS

#define CORVANE_BRENNIC_TRANSFORM_TYPE_PATCHER (corvane_brennic_transform_patcher_get_type())
G_DECLARE_FINAL_TYPE(CorvaneBrennicTransformPatcher, corvane_brennic_transform_patcher, CORVANE_BRENNIC_TRANSFORM, PATCHER, GObject)

// Compares meta objects: what must change so that the first becomes the second. Stateless.
CorvaneBrennicTransformPatcher* corvane_brennic_transform_patcher_new(void);

// Compares the table `catalog` as the catalogue has it with `edited`; 1 when nothing differs, else 0.
// `patch` (may be NULL) receives a new TablePatch in either case.
//
// With `by_identity` the parts are matched by what the catalogue filler records of them (a column
// by its server number "ATTNUM", a constraint by its name at filling, "CONNAME"), so a rename is a
// rename; a part with the version insert is new, and one without a record is matched by name. A
// part left over in `catalog` was dropped. Without `by_identity` (tables of two databases) parts
// are matched by name.
gint corvane_brennic_transform_patcher_diff_meta_table(CorvaneBrennicTransformPatcher* self,
                                                       CorvaneBrennicMetaModelMetaTable* catalog,
                                                       CorvaneBrennicMetaModelMetaTable* edited, gboolean by_identity,
                                                       CorvaneBrennicTransformTablePatch** patch);

// Where the edits made to a table meet the changes made on the server since it was read: `read` is
// the table as read, `edited` the same after the user's edits, `server` as the catalogue has it now
// (all three filled by the catalogue filler, parts matched by identity). A part the user changed,
// dropped or renamed that the server changed or no longer has, a part the user added or renamed
// under a name the server brought in, the primary key, an option or the table's comment changed on
// both sides: one line each, saying what happened on the server. A new NULL-terminated list, empty
// when the edits can be made as they stand.
gchar** corvane_brennic_transform_patcher_table_conflicts(CorvaneBrennicTransformPatcher* self, CorvaneBrennicMetaModelMetaTable* read,
                                                          CorvaneBrennicMetaModelMetaTable* edited,
                                                          CorvaneBrennicMetaModelMetaTable* server);

// Compares the view `catalog` as the catalogue has it with `edited` as an editor wrote it (its
// definition, options, check option, owner, tablespace, fill factor, data and comment, read as
// view_diff.hpp tells); 1 when nothing differs, else 0. A view has no parts to match, so
// `by_identity` changes nothing.
gint corvane_brennic_transform_patcher_diff_meta_view(CorvaneBrennicTransformPatcher* self, CorvaneBrennicMetaModelMetaView* catalog,
                                                      CorvaneBrennicMetaModelMetaView* edited, gboolean by_identity);

G_END_DECLS
