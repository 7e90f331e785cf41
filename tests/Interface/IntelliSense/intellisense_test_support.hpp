// Helpers shared by the completion-metadata tests.
#pragma once

#include <gee.h>
#include <string>
#include <vector>
#include "Common/ref.hpp"
#include "Interface/IntelliSense/data_host.hpp"
#include "Interface/IntelliSense/data_target.hpp"
#include "Interface/IntelliSense/member_type.hpp"

namespace corvane::test {

using MemberDetail = CorvaneInterfaceIntelliSenseMemberDetail;
using DataHost = CorvaneInterfaceIntelliSenseDataHost;

// The list owns its members: g_object_ref runs when one is added or fetched, g_object_unref when
// one is removed or the list dies. A list without these functions would hold bare pointers, and
// adopting what it hands out would drop references nobody took.
inline Ref<GeeArrayList> member_list() {
    return adopt(gee_array_list_new(CORVANE_INTERFACE_INTELLI_SENSE_TYPE_MEMBER_DETAIL, GBoxedCopyFunc(g_object_ref),
                                    g_object_unref, nullptr, nullptr, nullptr));
}

// Fetching adds a reference, which adopt takes over, so the member outlives the list if need be.
// The index must lie below list_size.
inline Ref<MemberDetail> list_at(GeeArrayList* list, int i) {
    return adopt(static_cast<MemberDetail*>(gee_abstract_list_get(GEE_ABSTRACT_LIST(list), i)));
}

inline int list_size(GeeArrayList* list) { return gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(list)); }

// The temporary Ref lives until the end of the full statement, long enough for emplace_back to
// copy the name out of it.
inline std::vector<std::string> names_of(GeeArrayList* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list_size(list); ++i)
        out.emplace_back(corvane_interface_intelli_sense_member_detail_get_name(list_at(list, i).get()));
    return out;
}

inline Ref<MemberDetail> member(gint8 target, guint category, gint index, const char* db, const char* schema,
                                const char* entity, const char* name, const char* type_name = "",
                                const char* signature = "", const char* comment = "") {
    return adopt(corvane_interface_intelli_sense_member_detail_new_with_args(target, category, index, db, schema, entity,
                                                                             name, type_name, signature, comment));
}

// Keywords are filed under the made-up schema SQL with no entity.
inline Ref<MemberDetail> keyword(const char* db, const char* name, gint index = 0) {
    return member(CORVANE_INTERFACE_INTELLI_SENSE_DATA_TARGET_KEYWORDS, CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_KEYWORD,
                  index, db, "SQL", "", name);
}

// The type name is fixed to integer, while udt goes into the signature slot, so a default column
// reads integer and int4.
inline Ref<MemberDetail> column(const char* db, const char* schema, const char* table, const char* name, gint index,
                                const char* udt = "int4") {
    return member(CORVANE_INTERFACE_INTELLI_SENSE_DATA_TARGET_STRUCTURE, CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_COLUMN,
                  index, db, schema, table, name, "integer", udt, "");
}

// A table has no entity of its own, and its name is repeated as signature and comment, the same
// shape the PostgreSQL collector files.
inline Ref<MemberDetail> table(const char* db, const char* schema, const char* name) {
    return member(CORVANE_INTERFACE_INTELLI_SENSE_DATA_TARGET_STRUCTURE, CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_TYPE_TABLE,
                  0, db, schema, "", name, "BASE TABLE", name, name);
}

}  // namespace corvane::test
