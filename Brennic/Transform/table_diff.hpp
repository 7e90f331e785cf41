// The content of a table patch (C++ only, internal to libbrennic): the Patcher fills it, the DDL
// builder writes it out. Every part of a table is a pair of the catalogue's object and the edited
// one: a pair without the catalogue's object was added, one without the edited object was dropped,
// and the flags of a pair with both say what changed.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Brennic/Meta/meta_column.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Brennic/Transform/table_patch.hpp"
#include "Common/ref.hpp"

namespace corvane::brennic::transform {

enum ColumnChange : unsigned {
    kColumnRenamed = 1u << 0,
    kColumnType = 1u << 1,       // type, length, scale or dimensions
    kColumnCollation = 1u << 2,
    kColumnNotNull = 1u << 3,
    kColumnDefault = 1u << 4,
    kColumnIdentity = 1u << 5,
    kColumnComment = 1u << 6,
    kColumnGenerated = 1u << 7,  // a stored generated column's expression (PostgreSQL cannot alter it)
};

enum PartChange : unsigned {
    kPartRenamed = 1u << 0,
    kPartDefinition = 1u << 1,  // anything but the name and the comment: the part is dropped and added again
    kPartComment = 1u << 2,
    kPartTablespace = 1u << 3,  // an index moved to another tablespace
    kPartStorage = 1u << 4,     // an index's storage options (WITH)
    kPartEnabled = 1u << 5,     // a rule or trigger enabled, disabled, or firing in another replication role
};

struct ColumnPair {
    Ref<CorvaneBrennicMetaModelMetaColumn> before, after;
    unsigned changes = 0;
};

struct PartPair {
    Ref<CorvaneBrennicMetaModelMetaObject> before, after;
    unsigned changes = 0;
};

struct TableDiff {
    Ref<CorvaneBrennicMetaModelMetaTable> catalog, edited;
    // Columns in the edited order, then the dropped ones in the catalogue's order.
    std::vector<ColumnPair> columns;
    // Checks, uniques, foreign keys and exclusions: the edited ones in their order, then the dropped.
    std::vector<PartPair> constraints;
    // Indexes that back no constraint: the edited ones in their order, then the dropped.
    std::vector<PartPair> indexes;
    // Rules and triggers, the same way.
    std::vector<PartPair> rules, triggers;
    bool primary_changed = false;  // another set of key columns: the key is dropped and added again
    bool primary_renamed = false;  // the same columns under another constraint name
    bool primary_comment_changed = false;  // the key's own comment
    bool comment_changed = false;
    bool options_changed = false;  // owner, tablespace, flag, parents, storage options, partitioning…
    // Renamed columns, old name to new: every one (how the catalogue's constraints read after the
    // change), and those whose old name no edited column has any more (how an edited constraint
    // that still names a column by its old name reads).
    std::map<std::string, std::string> catalog_renames, stale_renames;

    bool empty() const;
};

// The diff a patch holds.
const TableDiff& diff_of(CorvaneBrennicTransformTablePatch* patch);
// A new patch taking over `diff`.
CorvaneBrennicTransformTablePatch* new_table_patch(TableDiff diff);

}  // namespace corvane::brennic::transform
