/*
 * Wraps a TableDiff in a GObject so that the result of a table comparison can be passed through
 * the C interface by reference count. new_table_patch creates the object and moves the diff in,
 * diff_of lends it to C++ code, and the C getters expose the two tables and whether anything
 * changed.
 */
#include "Brennic/Transform/table_patch.hpp"
#include "Brennic/Transform/table_diff.hpp"
#include "Common/private.hpp"

struct CorvaneBrennicTransformTablePatchPrivate {
    corvane::brennic::transform::TableDiff diff;
};

struct _CorvaneBrennicTransformTablePatch {
    GObject parent_instance;
};

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneBrennicTransformTablePatch, corvane_brennic_transform_table_patch, G_TYPE_OBJECT)
CORVANE_DEFINE_PRIVATE(CorvaneBrennicTransformTablePatch, corvane_brennic_transform_table_patch)

static void table_patch_finalize(GObject* obj) {
    // The diff must be destroyed before chaining up, while the instance memory still exists; this
    // releases the references it holds.
    corvane::priv_destroy(priv(CORVANE_BRENNIC_TRANSFORM_TABLE_PATCH(obj)));
    G_OBJECT_CLASS(corvane_brennic_transform_table_patch_parent_class)->finalize(obj);
}

static void corvane_brennic_transform_table_patch_class_init(CorvaneBrennicTransformTablePatchClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = table_patch_finalize;
}

// Runs inside g_object_new, so the diff is already constructed when new_table_patch assigns to it.
static void corvane_brennic_transform_table_patch_init(CorvaneBrennicTransformTablePatch* self) { corvane::priv_construct(priv(self)); }

CorvaneBrennicMetaModelMetaTable* corvane_brennic_transform_table_patch_get_catalog(CorvaneBrennicTransformTablePatch* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_TRANSFORM_IS_TABLE_PATCH(self), nullptr);
    return priv(self)->diff.catalog.get();
}

CorvaneBrennicMetaModelMetaTable* corvane_brennic_transform_table_patch_get_edited(CorvaneBrennicTransformTablePatch* self) {
    g_return_val_if_fail(CORVANE_BRENNIC_TRANSFORM_IS_TABLE_PATCH(self), nullptr);
    return priv(self)->diff.edited.get();
}

gboolean corvane_brennic_transform_table_patch_is_empty(CorvaneBrennicTransformTablePatch* self) {
    // An argument that is not a patch logs a critical warning and counts as empty.
    g_return_val_if_fail(CORVANE_BRENNIC_TRANSFORM_IS_TABLE_PATCH(self), TRUE);
    return priv(self)->diff.empty();
}

namespace corvane::brennic::transform {

// A pair counts as unchanged only with both sides present and no flags: a dropped column has no
// after, so the diff is not empty even though its changes are 0. The rename maps are not looked
// at.
bool TableDiff::empty() const {
    if (primary_changed || primary_renamed || primary_comment_changed || comment_changed || options_changed) return false;
    for (const auto& c : columns)
        if (!c.before || !c.after || c.changes) return false;
    for (const auto& c : constraints)
        if (!c.before || !c.after || c.changes) return false;
    for (const auto& c : indexes)
        if (!c.before || !c.after || c.changes) return false;
    for (const auto& c : rules)
        if (!c.before || !c.after || c.changes) return false;
    for (const auto& c : triggers)
        if (!c.before || !c.after || c.changes) return false;
    return true;
}

// The reference stays valid only while the patch is alive.
const TableDiff& diff_of(CorvaneBrennicTransformTablePatch* patch) { return priv(patch)->diff; }

// The caller owns the new reference.
CorvaneBrennicTransformTablePatch* new_table_patch(TableDiff diff) {
    auto* self = static_cast<CorvaneBrennicTransformTablePatch*>(g_object_new(CORVANE_BRENNIC_TRANSFORM_TYPE_TABLE_PATCH, nullptr));
    priv(self)->diff = std::move(diff);
    return self;
}

}  // namespace corvane::brennic::transform
