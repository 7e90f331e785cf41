/*
 * Compares a view as the catalog holds it with an edited copy and records the differences in a
 * ViewDiff, without building any statements. Definitions are compared through view_body and option
 * texts through parse_options, so spacing, letter case of option names and the spelling of
 * switches do not show up as changes. The catalog side decides whether the view is treated as
 * materialized, and with that which properties are compared at all. No state is kept between
 * calls.
 */
#include "Brennic/Transform/view_diff.hpp"

#include <algorithm>

#include "Brennic/Meta/meta_store.hpp"
#include "Brennic/Supports/Database/postgre_sql_ddl.hpp"
#include "Brennic/Supports/Database/sql_text.hpp"

namespace corvane::brennic::transform {

namespace ddl = corvane::brennic::ddl;
namespace sql = corvane::brennic::sql;
namespace meta = corvane::brennic::meta;
#define MO(x) CORVANE_BRENNIC_META_MODEL_META_OBJECT(x)

// Splits at every comma, so a value cannot hold one. A name without "=" becomes "true", and a
// repeated name keeps its first place but takes the last value: "A, b=1, a=off" gives a=off, b=1.
// Names are therefore unique, which the lookups in diff_views rely on.
Options parse_options(const std::string& text) {
    Options out;
    size_t start = 0;
    // With "<=", a text that is empty or ends in a comma gets one more pass, whose empty item is
    // skipped.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        std::string item = ddl::trimmed(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (!item.empty()) {
            size_t eq = item.find('=');
            std::string name = ddl::trimmed(item.substr(0, eq));
            std::string value = eq == std::string::npos ? "true" : ddl::trimmed(item.substr(eq + 1));
            gchar* lower = g_ascii_strdown(name.c_str(), -1);
            name = lower;
            g_free(lower);
            if (!name.empty()) {
                auto at = std::find_if(out.begin(), out.end(), [&](const auto& o) { return o.first == name; });
                if (at != out.end()) at->second = value;
                else out.emplace_back(name, value);
            }
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

std::string join_options(const Options& options) {
    std::string out;
    for (const auto& [name, value] : options) out += (out.empty() ? "" : ",") + name + "=" + value;
    return out;
}

std::string view_body(CorvaneBrennicMetaModelMetaView* view) {
    const char* definition = corvane_brennic_meta_model_meta_view_get_definition(view);
    std::string body = sql::without_final_semicolon(definition ? definition : "");
    // An all-blank body stops at its size, where substr still gives an empty string.
    size_t start = 0;
    while (start < body.size() && g_ascii_isspace(body[start])) start++;
    return body.substr(start);
}

namespace {

bool has(CorvaneBrennicMetaModelMetaView* view, const char* key) {
    return meta::map_has(corvane_brennic_meta_model_meta_object_get_attributes(MO(view)), key);
}

// Boolean option values compare by meaning ("on" and "true" are one value).
std::string normal(const std::string& value) {
    gchar* lower = g_ascii_strdown(value.c_str(), -1);
    std::string v = lower;
    g_free(lower);
    if (v == "on" || v == "yes" || v == "1") return "true";
    if (v == "off" || v == "no" || v == "0") return "false";
    return v;
}

// An unset fill factor counts as 100, so going from empty to "100" is no change while going from
// empty to "70" is.
std::string fill_factor(const std::string& value) { return value.empty() ? "100" : value; }

}  // namespace

ViewDiff diff_views(CorvaneBrennicMetaModelMetaView* catalog, CorvaneBrennicMetaModelMetaView* edited) {
    ViewDiff d;
    d.materialized = corvane_brennic_meta_model_meta_view_get_materialized(catalog);
    d.definition = view_body(catalog) != view_body(edited);
    Options before = parse_options(ddl::attr(catalog, "WITH_OPTION"));
    // For a materialized view both lists come from the catalog, so set and reset stay empty
    // whatever the edited options say.
    d.options = d.materialized ? before : parse_options(ddl::attr(edited, "WITH_OPTION"));
    // A view's options are switches that are off by default: one set to false is one not set.
    Options wanted = d.options;
    // The filtering works on copies, so d.options still lists switches set to false. Turning
    // a=true into a=false drops it from wanted only, and the loops below then report a reset, not
    // a set.
    if (!d.materialized) {
        auto off = [](const auto& o) { return normal(o.second) == "false"; };
        before.erase(std::remove_if(before.begin(), before.end(), off), before.end());
        wanted.erase(std::remove_if(wanted.begin(), wanted.end(), off), wanted.end());
    }
    for (const auto& [name, value] : wanted) {
        auto at = std::find_if(before.begin(), before.end(), [&](const auto& o) { return o.first == name; });
        if (at == before.end() || normal(at->second) != normal(value)) d.set.emplace_back(name, value);
    }
    for (const auto& [name, value] : before)
        if (std::none_of(wanted.begin(), wanted.end(), [&](const auto& o) { return o.first == name; })) d.reset.push_back(name);
    if (!d.materialized) {
        d.check = ddl::one_of(ddl::upper(ddl::trimmed(ddl::attr(edited, "CHECK"))), {"LOCAL", "CASCADED"});
        d.check_changed = d.check != ddl::upper(ddl::trimmed(ddl::attr(catalog, "CHECK")));
    }
    // An empty owner in the edited view means "leave as is", not "remove"; the tablespace below
    // follows the same rule.
    if (std::string owner = ddl::trimmed(ddl::attr(edited, "OWNER")); !owner.empty() && owner != ddl::trimmed(ddl::attr(catalog, "OWNER")))
        d.owner = owner;
    if (d.materialized) {
        if (std::string space = ddl::trimmed(ddl::attr(edited, "TABLESPACE"));
            !space.empty() && space != ddl::trimmed(ddl::attr(catalog, "TABLESPACE")))
            d.tablespace = space;
        if (has(edited, "FILLFACTOR")) {
            std::string ff = ddl::trimmed(ddl::attr(edited, "FILLFACTOR"));
            if (!ff.empty() && fill_factor(ff) != fill_factor(ddl::trimmed(ddl::attr(catalog, "FILLFACTOR")))) d.fillfactor = ff;
        }
        // Without the key the edit says nothing about data; with it, anything but exactly "YES"
        // counts as "NO" on both sides.
        if (has(edited, "WITHDATA")) {
            std::string want = ddl::attr(edited, "WITHDATA") == "YES" ? "YES" : "NO";
            if (want != (ddl::attr(catalog, "WITHDATA") == "YES" ? "YES" : "NO")) d.withdata = want;
        }
    }
    d.comment = ddl::comment_of(catalog) != ddl::comment_of(edited);
    return d;
}

}  // namespace corvane::brennic::transform
