/*
 * Turns one database object and its change mark into a NULL-terminated list of SQL statements. An
 * insert goes through create_into, an update through update_into and a delete through
 * drop_statement, while create_object goes straight to create_into. The helpers add to one list in
 * the order the statements must run, so a drop stands before the create that replaces it. The
 * builder writes tables, views and routines; sequences and whole-object drops are written here. A
 * null result means failure, an empty list means nothing to do.
 */
#include "Brennic/Transform/structure_synchronizer_ddl.hpp"

#include <vector>
#include "Brennic/Helpers/sql_splitter.hpp"
#include "Brennic/Meta/meta_function.hpp"
#include "Brennic/Meta/meta_sequence.hpp"
#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Meta/meta_table.hpp"
#include "Brennic/Meta/meta_view.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"
#include "Brennic/Transform/patcher.hpp"
#include "Common/ref.hpp"

namespace corvane::brennic::transform {

namespace {

#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)
using Builder = CorvaneBrennicContractsDatabaseIBuildable;
using Object = CorvaneBrennicMetaModelMetaObject;
using Statements = std::vector<std::string>;

gchar** to_list(const Statements& list) {
    // The extra zeroed slot is the terminating NULL. Two statements give three slots, and no
    // statements still give a non-null list that holds only the NULL, which callers can tell from
    // a failure.
    gchar** out = g_new0(gchar*, list.size() + 1);
    for (size_t i = 0; i < list.size(); i++) out[i] = g_strdup(list[i].c_str());
    return out;
}

// Takes ownership of the list: the strings are copied out, then the list and its strings are
// freed, so the caller must not use it again. A null list adds nothing.
void append(Statements& out, gchar** list) {
    for (gchar** s = list; s && *s; s++) out.emplace_back(*s);
    g_strfreev(list);
}

// A script of statements each ending in ";" as a list.
void append_script(Statements& out, const char* script) {
    gchar** list = corvane_brennic_helpers_sql_splitter_split(script ? script : "", nullptr);
    append(out, list);
}

std::string attr(Object* object, const char* key) { return meta::map_get(corvane_brennic_meta_model_meta_object_get_attributes(object), key); }

std::string trimmed(const char* text) { return std::string(sql::trim(text ? text : "")); }

// Adds the statements that make the object from nothing. Only a routine can fail here; a kind none
// of the branches knows adds nothing and still counts as success.
bool create_into(Builder* builder, Object* object, gboolean complete, Statements& out, GError** error) {
    if (CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(object)) {
        append(out, corvane_brennic_contracts_database_ibuildable_build_table(builder, CORVANE_BRENNIC_META_MODEL_META_TABLE(object), complete));
        return true;
    }
    if (CORVANE_BRENNIC_META_MODEL_IS_META_VIEW(object)) {
        gchar* script = corvane_brennic_contracts_database_ibuildable_build_view(builder, CORVANE_BRENNIC_META_MODEL_META_VIEW(object));
        append_script(out, script);
        g_free(script);
        return true;
    }
    if (CORVANE_BRENNIC_META_MODEL_IS_META_FUNCTION(object)) {
        gchar** list =
            corvane_brennic_contracts_database_ibuildable_build_function(builder, CORVANE_BRENNIC_META_MODEL_META_FUNCTION(object), error);
        // For a routine a null list is the builder's failure, with the reason left in error,
        // whereas the table branch above takes a null list as no statements.
        if (!list) return false;
        append(out, list);
        return true;
    }
    if (CORVANE_BRENNIC_META_MODEL_IS_META_SEQUENCE(object)) {
        const std::string qname = sql::quote_qualified(corvane_brennic_meta_model_meta_object_get_schema(object), corvane_brennic_meta_model_meta_object_get_name(object));
        out.push_back("CREATE SEQUENCE " + qname + " " + trimmed(corvane_brennic_meta_model_meta_sequence_get_options(CORVANE_BRENNIC_META_MODEL_META_SEQUENCE(object))));
        // Owner and comment are added only for a complete sequence, and after the CREATE because
        // both statements name a sequence that must exist by then.
        if (complete) {
            if (const std::string owner = attr(object, "OWNER"); !owner.empty()) out.push_back("ALTER SEQUENCE " + qname + " OWNER TO " + sql::quote_ident(owner));
            // Trimming only decides whether there is a comment: one of blanks alone is skipped,
            // but any other is written with its own leading and trailing spaces.
            if (const std::string comment = trimmed(corvane_brennic_meta_model_meta_object_get_comment(object)); !comment.empty())
                out.push_back("COMMENT ON SEQUENCE " + qname + " IS " + sql::quote_literal(corvane_brennic_meta_model_meta_object_get_comment(object)));
        }
        return true;
    }
    return true;
}

// Always returns false, so a bool function can set the error and leave in one return statement.
bool refuse(GError** error, const std::string& message) {
    g_set_error_literal(error, g_quark_from_static_string("PostgreSQL"), -2, message.c_str());
    return false;
}

// Adds the statements that bring the target's counterpart to the state of the edited object. The
// complete flag matters only for a view that has to be made again.
bool update_into(Builder* builder, Object* object, gboolean complete, Statements& out, GError** error) {
    auto* target = static_cast<Object*>(g_object_get_data(G_OBJECT(object), kTargetData));
    const std::string name = sql::quote_ident(corvane_brennic_meta_model_meta_object_get_name(object));
    // The exact type match is what makes the casts of target in the branches below valid, since
    // each branch tests only the type of object.
    if (!target || G_OBJECT_TYPE(target) != G_OBJECT_TYPE(object))
        return refuse(error, "The target's " + name + " to change is not known.");
    if (CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(object)) {
        auto patcher = adopt(corvane_brennic_transform_patcher_new());
        CorvaneBrennicTransformTablePatch* raw = nullptr;
        // The target's table is the starting side and the object the wanted one; swapping them
        // would produce statements that undo the change.
        corvane_brennic_transform_patcher_diff_meta_table(patcher.get(), CORVANE_BRENNIC_META_MODEL_META_TABLE(target),
                                                          CORVANE_BRENNIC_META_MODEL_META_TABLE(object), FALSE, &raw);
        auto patch = adopt(raw);
        // No patch means the tables do not differ, which is success with no statements.
        if (!patch) return true;
        gchar** list = corvane_brennic_contracts_database_ibuildable_patch_table(builder, patch.get(), error);
        if (!list) return false;
        append(out, list);
        return true;
    }
    if (CORVANE_BRENNIC_META_MODEL_IS_META_VIEW(object)) {
        auto* before = CORVANE_BRENNIC_META_MODEL_META_VIEW(target);
        auto* after = CORVANE_BRENNIC_META_MODEL_META_VIEW(object);
        // A view that became a materialized one, or the other way round, is made again.
        if (corvane_brennic_meta_model_meta_view_get_materialized(before) != corvane_brennic_meta_model_meta_view_get_materialized(after)) {
            // The drop is written from the target because it must name the kind that exists now. A
            // plain view becoming materialized gives DROP VIEW IF EXISTS, then CREATE MATERIALIZED
            // VIEW from create_into.
            out.push_back(drop_statement(target));
            return create_into(builder, object, complete, out, error);
        }
        gchar** list = corvane_brennic_contracts_database_ibuildable_patch_view(builder, before, after, error);
        if (!list) return false;
        append(out, list);
        return true;
    }
    if (CORVANE_BRENNIC_META_MODEL_IS_META_FUNCTION(object)) {
        auto* before = CORVANE_BRENNIC_META_MODEL_META_FUNCTION(target);
        auto* after = CORVANE_BRENNIC_META_MODEL_META_FUNCTION(object);
        // CREATE OR REPLACE cannot change a routine's kind or return type: those are made again.
        if (corvane_brennic_meta_model_meta_function_get_is_function(before) != corvane_brennic_meta_model_meta_function_get_is_function(after) ||
            trimmed(corvane_brennic_meta_model_meta_function_get_return_type(before)) !=
                trimmed(corvane_brennic_meta_model_meta_function_get_return_type(after)))
            out.push_back(drop_statement(target));
        // Runs whether or not a drop was added. If the return type went from integer to bigint,
        // the list holds the old routine's drop first and these statements after it.
        gchar** list = corvane_brennic_contracts_database_ibuildable_patch_function(builder, after, error);
        if (!list) return false;
        append(out, list);
        return true;
    }
    if (CORVANE_BRENNIC_META_MODEL_IS_META_SEQUENCE(object)) {
        auto* before = CORVANE_BRENNIC_META_MODEL_META_SEQUENCE(target);
        auto* after = CORVANE_BRENNIC_META_MODEL_META_SEQUENCE(object);
        const std::string qname = sql::quote_qualified(corvane_brennic_meta_model_meta_object_get_schema(object), corvane_brennic_meta_model_meta_object_get_name(object));
        // Options and comment are compared separately, so changing one leaves the other untouched.
        // g_strcmp0 accepts nulls and treats two of them as equal.
        if (g_strcmp0(corvane_brennic_meta_model_meta_sequence_get_options(before), corvane_brennic_meta_model_meta_sequence_get_options(after)) != 0)
            out.push_back("ALTER SEQUENCE " + qname + " " + trimmed(corvane_brennic_meta_model_meta_sequence_get_options(after)));
        if (g_strcmp0(corvane_brennic_meta_model_meta_object_get_comment(target), corvane_brennic_meta_model_meta_object_get_comment(object)) != 0) {
            const std::string comment = corvane_brennic_meta_model_meta_object_get_comment(object);
            // An emptied comment is written as NULL, which is how PostgreSQL removes a comment.
            out.push_back("COMMENT ON SEQUENCE " + qname + " IS " + (comment.empty() ? std::string("NULL") : sql::quote_literal(comment)));
        }
        return true;
    }
    return true;
}

}  // namespace

std::string drop_statement(Object* object) {
    const char* schema = corvane_brennic_meta_model_meta_object_get_schema(object);
    const char* name = corvane_brennic_meta_model_meta_object_get_name(object);
    // Without a name there is nothing to drop, and the empty result tells the caller so.
    if (!name || !*name) return "";
    const std::string qname = sql::quote_qualified(schema, name);
    if (CORVANE_BRENNIC_META_MODEL_IS_META_TABLE(object)) return "DROP TABLE IF EXISTS " + qname;
    if (CORVANE_BRENNIC_META_MODEL_IS_META_SEQUENCE(object)) return "DROP SEQUENCE IF EXISTS " + qname;
    if (CORVANE_BRENNIC_META_MODEL_IS_META_VIEW(object))
        return std::string(corvane_brennic_meta_model_meta_view_get_materialized(CORVANE_BRENNIC_META_MODEL_META_VIEW(object))
                               ? "DROP MATERIALIZED VIEW IF EXISTS "
                               : "DROP VIEW IF EXISTS ") +
               qname;
    if (CORVANE_BRENNIC_META_MODEL_IS_META_FUNCTION(object)) {
        // The identity arguments as the catalogue wrote them; checked as any routine name with
        // arguments is before it goes into a statement.
        auto routine = sql::split_routine(std::string("x(") + attr(object, "ARGUMENTS") + ")");
        // The x merely puts a routine name before the parentheses, as the splitter expects; only
        // the arguments are kept. With ARGUMENTS "integer, text" it reads "x(integer, text)" and
        // the drop ends in "(integer, text)", which selects one overload.
        if (!routine.ok) return "";
        const bool is_function = corvane_brennic_meta_model_meta_function_get_is_function(CORVANE_BRENNIC_META_MODEL_META_FUNCTION(object));
        return std::string(is_function ? "DROP FUNCTION IF EXISTS " : "DROP PROCEDURE IF EXISTS ") + qname + "(" + routine.args + ")";
    }
    return "";
}

// The caller owns the returned list and frees it with g_strfreev. After a failure the statements
// gathered so far are discarded, so no partial list gets out.
gchar** create_object(Builder* builder, Object* object, gboolean complete, GError** error) {
    Statements out;
    if (!create_into(builder, object, complete, out, error)) return nullptr;
    return to_list(out);
}

gchar** patch_object(Builder* builder, Object* object, gboolean complete, GError** error) {
    Statements out;
    switch (corvane_brennic_meta_model_meta_object_get_version(object)) {
    case CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_INSERT:
        if (!create_into(builder, object, complete, out, error)) return nullptr;
        break;
    case CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_DELETE: {
        std::string drop = drop_statement(object);
        // A routine that gives no drop statement is an error, because an empty list would look
        // like success while the routine stays. Other kinds just add nothing.
        if (drop.empty() && CORVANE_BRENNIC_META_MODEL_IS_META_FUNCTION(object)) {
            refuse(error, "The arguments of " + sql::quote_ident(corvane_brennic_meta_model_meta_object_get_name(object)) +
                              " cannot be written safely.");
            return nullptr;
        }
        if (!drop.empty()) out.push_back(drop);
        break;
    }
    case CORVANE_PROVIDERS_CONTRACTS_DATA_VERSION_UPDATE:
        if (!update_into(builder, object, complete, out, error)) return nullptr;
        break;
    // Any other version is taken as unchanged and gives an empty list, not null.
    default:
        break;
    }
    return to_list(out);
}

}  // namespace corvane::brennic::transform
