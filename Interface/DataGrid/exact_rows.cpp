/*
 * Turns chosen rows of a table model into one JSON text and such a text back into value objects,
 * so that cells keep their kind on the way through the clipboard. A cell is either null or an
 * object with its kind under "k" and its content under members that depend on the kind. Writing
 * picks those members by the value's class, while reading picks them by the number in "k", so the
 * two sides must change together. Both directions are all or nothing: one cell that cannot be
 * written or read fails the whole set, and both hold to the same size limit, kMaxBytes.
 */
#include "Interface/DataGrid/exact_rows.hpp"

#include <glib/gi18n-lib.h>
#include <json-glib/json-glib.h>

#include <memory>

#include "Brennic/Helpers/json_text.hpp"
#include "Interface/DataGrid/grid_cells.hpp"
#include "Providers/Contracts/ivalue.hpp"
#include "Providers/Contracts/profile_file.hpp"
#include "Providers/Contracts/row_model.hpp"
#include "Providers/Contracts/table_model_bulk.hpp"
#include "Providers/Contracts/value_binary.hpp"
#include "Providers/Contracts/value_blob.hpp"
#include "Providers/Contracts/value_boolean.hpp"
#include "Providers/Contracts/value_date.hpp"
#include "Providers/Contracts/value_date_time.hpp"
#include "Providers/Contracts/value_decimal.hpp"
#include "Providers/Contracts/value_double.hpp"
#include "Providers/Contracts/value_enum.hpp"
#include "Providers/Contracts/value_flags.hpp"
#include "Providers/Contracts/value_float.hpp"
#include "Providers/Contracts/value_geography.hpp"
#include "Providers/Contracts/value_geometry.hpp"
#include "Providers/Contracts/value_json.hpp"
#include "Providers/Contracts/value_money.hpp"
#include "Providers/Contracts/value_null.hpp"
#include "Providers/Contracts/value_set.hpp"
#include "Providers/Contracts/value_string.hpp"
#include "Providers/Contracts/value_time.hpp"
#include "Providers/Contracts/value_time_span.hpp"
#include "Providers/Contracts/value_utf16.hpp"
#include "Providers/Contracts/value_uuid.hpp"
#include "Providers/Contracts/value_xml.hpp"

namespace corvane::quillet::grid::exact {

namespace {

using Kind = CorvaneProvidersContractsDataType;
using Value = CorvaneProvidersContractsValueObject;

// Microseconds in a second. GLib gives UTC offsets in microseconds as well, so this also brings an
// offset down to seconds.
constexpr gint64 kMicros = G_TIME_SPAN_SECOND;

// Has to cover the kinds of the values that write_cell stores with "us", "off" and "zone". A kind
// left out here would be looked up under "t" in read_cell and refused.
bool is_moment_kind(gint64 kind) {
    return kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATE || kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIME ||
           kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATETIME || kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIMESTAMP;
}
// The kinds whose content read_cell takes from "x" as hexadecimal digits; it must agree with the
// binary branch of write_cell.
bool is_bytes_kind(gint64 kind) {
    return kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BINARY || kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BLOB;
}

// Begins with a comma, so the object must already have a member. write_cell sees to that by
// putting "k" first.
void member(std::string& out, const char* name) {
    out += ',';
    brennic::append_json_string(out, name);
    out += ':';
}

// One cell at the end of `out`; false when the format cannot hold its value.
bool write_cell(std::string& out, Value* value) {
    // A missing value and an SQL NULL are written alike, as a bare null without a kind, so the
    // column's kind is not kept for them.
    if (!value || corvane_providers_contracts_value_object_get_is_null(value)) {
        out += "null";
        return true;
    }
    const Kind kind = corvane_providers_contracts_value_object_get_data_type(value);
    // The object grows in a string of its own and joins `out` only when complete, so a branch that
    // leaves early puts no half-written object there.
    std::string cell = "{\"k\":" + std::to_string(int(kind));
    if (CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_BINARY(value)) {
        GBytes* bytes = corvane_providers_contracts_value_binary_get_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_BINARY(value));
        gsize size = 0;
        const auto* data = bytes ? static_cast<const guint8*>(g_bytes_get_data(bytes, &size)) : nullptr;
        member(cell, "x");
        cell += '"';
        cell.append(bytea_text(data, size), 2);  // the digits, without the "\x"
        cell += '"';
    } else if (CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_DATE_TIME(value)) {
        auto* moment = CORVANE_PROVIDERS_CONTRACTS_VALUE_DATE_TIME(value);
        GDateTime* held = corvane_providers_contracts_value_date_time_get_itsvalue(moment);
        if (!held) {
            // A moment value holding none is written to the server as NULL.
            out += "null";
            return true;
        }
        member(cell, "us");
        // One signed count of microseconds since 1970 in UTC. The seconds are rounded down and the
        // microseconds are never negative, so half a second before 1970 is -1 * 1000000 + 500000 =
        // -500000.
        cell += std::to_string(g_date_time_to_unix(held) * kMicros + g_date_time_get_microsecond(held));
        member(cell, "off");
        // In seconds east of UTC: +02:00 is 7200000000 microseconds, written as 7200.
        cell += std::to_string(g_date_time_get_utc_offset(held) / kMicros);
        member(cell, "zone");
        cell += corvane_providers_contracts_value_date_time_get_zone_named(moment) ? "true" : "false";
    } else if (CORVANE_PROVIDERS_CONTRACTS_IS_VALUE_TIME_SPAN(value)) {
        member(cell, "span");
        cell += std::to_string(corvane_providers_contracts_value_time_span_get_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_TIME_SPAN(value)));
    } else {
        CString text(corvane_providers_contracts_value_object_to_string(value));
        const char* t = str_or(text.get());
        // JSON text must be UTF-8. Other bytes make the cell fail, and with it the whole of
        // `write`.
        if (!g_utf8_validate(t, -1, nullptr)) return false;
        member(cell, "t");
        brennic::append_json_string(cell, t);
    }
    cell += '}';
    out += cell;
    return true;
}

// --- Reading -------------------------------------------------------------------------------------

template <typename T> Ref<Value> made(T* value) { return adopt(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(value)); }

// Reads two digits for each byte, in either case: "4fA0" gives 0x4f and 0xa0. With an odd count
// the last `low` is -1 and the loop ends there, before `p` could step over the terminator. Empty
// text is valid and gives no bytes. After a failure `bytes` may hold the part already read, so
// callers must drop it.
bool hexadecimal(const char* text, std::string& bytes) {
    for (const char* p = text; *p; p += 2) {
        const int high = g_ascii_xdigit_value(p[0]);
        const int low = p[1] ? g_ascii_xdigit_value(p[1]) : -1;
        if (high < 0 || low < 0) return false;
        bytes.push_back(char(high << 4 | low));
    }
    return true;
}

// A value of kind `kind` holding the text `t` as the value it was read from held it.
Ref<Value> text_value(gint64 kind, const char* t) {
    // The caller has already checked that `kind` lies in the enumeration's range, which the cast
    // in the default branch relies on.
    switch (kind) {
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BOOLEAN: return made(corvane_providers_contracts_value_boolean_new(g_strcmp0(t, "true") == 0));
    // The exact amount, to the last digit.
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_MONEY: return made(corvane_providers_contracts_value_money_new_amount(t));
    // g_ascii_strtod reads a point as the decimal mark whatever the user's locale; plain strtod
    // would stop at the point where the locale uses a comma.
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DECIMAL: return made(corvane_providers_contracts_value_decimal_new(g_ascii_strtod(t, nullptr)));
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_FLOAT:
        return made(corvane_providers_contracts_value_float_new(gfloat(g_ascii_strtod(t, nullptr))));
    // Every digit of the text: a numeric's, or a number as it was typed.
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DOUBLE: return made(corvane_providers_contracts_value_double_new_text(t));
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING: return made(corvane_providers_contracts_value_string_new(t));
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_WSTRING: return made(corvane_providers_contracts_value_utf16_new_string(t));
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_XML: return made(corvane_providers_contracts_value_xml_new(t));
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_UUID: return made(corvane_providers_contracts_value_uuid_new_uuid(t));
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_JSON: return made(corvane_providers_contracts_value_json_new(t));
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_ENUM: return made(corvane_providers_contracts_value_enum_new(t));
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_FLAGS: return made(corvane_providers_contracts_value_flags_new(t));
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_SET: return made(corvane_providers_contracts_value_set_new(t));
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_GEOMETRY: return made(corvane_providers_contracts_value_geometry_new(t));
    case CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_GEOGRAPHY: return made(corvane_providers_contracts_value_geography_new(t));
    default:
        // Whole numbers in their decimal text, and the kinds that keep a text as it is.
        return made(corvane_providers_contracts_ivalue_factory(Kind(kind), t));
    }
}

// The value of one cell of the format, or none when the cell is not whole.
Ref<Value> read_cell(JsonNode* node) {
    // SQL NULL comes back as a real value object. An empty Ref means a malformed cell, and `read`
    // tells the two apart by that.
    if (JSON_NODE_HOLDS_NULL(node)) return made(corvane_providers_contracts_value_null_new());
    if (!JSON_NODE_HOLDS_OBJECT(node)) return {};
    JsonObject* cell = json_node_get_object(node);
    // Takes JSON integers only: 5 passes, while "5" and 5.0 are refused, as is a missing member.
    // `out` is left as it was on failure.
    auto integer = [&](const char* name, gint64& out) {
        JsonNode* m = json_object_get_member(cell, name);
        if (!m || !JSON_NODE_HOLDS_VALUE(m) || json_node_get_value_type(m) != G_TYPE_INT64) return false;
        out = json_node_get_int(m);
        return true;
    };
    // The text belongs to the JSON tree, so it is good only while `read` holds the root.
    auto text = [&](const char* name) -> const char* {
        JsonNode* m = json_object_get_member(cell, name);
        return m && JSON_NODE_HOLDS_VALUE(m) && json_node_get_value_type(m) == G_TYPE_STRING ? json_node_get_string(m) : nullptr;
    };
    gint64 kind = -1;
    // The number comes from outside the program, so it is bounded before anything casts it to the
    // enumeration.
    if (!integer("k", kind) || kind < 0 || kind > CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_ERROR) return {};
    if (kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DBNULL) return made(corvane_providers_contracts_value_null_new());
    if (is_bytes_kind(kind)) {
        const char* hex = text("x");
        std::string bytes;
        // The size is checked before it is narrowed, as the constructors take a 32-bit length.
        if (!hex || !hexadecimal(hex, bytes) || bytes.size() > size_t(G_MAXINT32)) return {};
        auto* data = reinterpret_cast<const guint8*>(bytes.data());
        if (kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BLOB) return made(corvane_providers_contracts_value_blob_new(data, gint32(bytes.size())));
        return made(corvane_providers_contracts_value_binary_new(data, gint32(bytes.size())));
    }
    if (is_moment_kind(kind)) {
        gint64 micros = 0, offset = 0;
        JsonNode* zone = json_object_get_member(cell, "zone");
        // Offsets must be less than a day either way: 86399 passes and 86400 does not. "zone" must
        // be a JSON boolean, not 0 or 1.
        if (!integer("us", micros) || !integer("off", offset) || offset <= -24 * 3600 || offset >= 24 * 3600 || !zone ||
            !JSON_NODE_HOLDS_VALUE(zone) || json_node_get_value_type(zone) != G_TYPE_BOOLEAN)
            return {};
        // The same instant in a zone of the same offset: its date, time of day and offset read as before.
        gint64 seconds = micros / kMicros, fraction = micros % kMicros;
        // C++ division rounds towards zero, so moments before 1970 leave a negative remainder. For
        // -500000 it gives 0 seconds and -500000, which becomes -1 second and 500000 microseconds,
        // the pair that write_cell started from.
        if (fraction < 0) {
            fraction += kMicros;
            --seconds;
        }
        // GLib returns NULL for seconds outside the years 1 to 9999, so a count that is too large
        // is refused here.
        std::unique_ptr<GDateTime, decltype(&g_date_time_unref)> utc(g_date_time_new_from_unix_utc(seconds), g_date_time_unref);
        if (!utc) return {};
        std::unique_ptr<GTimeZone, decltype(&g_time_zone_unref)> there(g_time_zone_new_offset(gint32(offset)), g_time_zone_unref);
        std::unique_ptr<GDateTime, decltype(&g_date_time_unref)> exact(g_date_time_add(utc.get(), fraction), g_date_time_unref);
        GDateTime* moment = exact ? g_date_time_to_timezone(exact.get(), there.get()) : nullptr;
        if (!moment) return {};
        // DATETIME and TIMESTAMP share one value class; DATE and TIME have their own.
        GType type = kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DATE   ? CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_DATE
                     : kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIME ? CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_TIME
                                                                          : CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_DATE_TIME;
        auto* value = corvane::values::date_time_take(type, moment);
        corvane_providers_contracts_value_date_time_set_zone_named(value, json_node_get_boolean(zone));
        return made(value);
    }
    if (kind == CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_TIMESPAN) {
        gint64 span = 0;
        if (!integer("span", span)) return {};
        return made(corvane_providers_contracts_value_time_span_new(span));
    }
    const char* t = text("t");
    if (!t) return {};
    return text_value(kind, t);
}

// The one error for text that is too long or has the wrong shape. Each use hands it to
// g_propagate_error, which takes it over and frees it when the caller passed no error pointer.
GError* not_whole() {
    return g_error_new_literal(JSON_PARSER_ERROR, JSON_PARSER_ERROR_INVALID_DATA, _("The copied rows on the clipboard are not whole"));
}

}  // namespace

// Rows come out in the order of `rows`, each with all the model's columns in model order. An empty
// string means failure or no model; an empty list of rows still gives {"rows":[]}.
std::string write(CorvaneProvidersContractsTableModel* model, const std::vector<guint>& rows) {
    if (!model) return {};
    const gint columns = gee_abstract_collection_get_size(
        GEE_ABSTRACT_COLLECTION(corvane_providers_contracts_table_model_get_columns(model)));
    std::string out = "{\"rows\":[";
    for (size_t r = 0; r < rows.size(); ++r) {
        auto row = adopt(corvane::dravon::table_model_row_values(model, rows[r]));
        if (!row) continue;
        // Looks at the text instead of `r`, because rows the model does not give are skipped. If
        // the first of three is skipped, the second must get no comma. A finished row ends in ']',
        // so '[' stands last only while the list is empty.
        if (out.back() != '[') out += ',';
        out += '[';
        for (gint c = 0; c < columns; ++c) {
            if (c) out += ',';
            auto value = adopt(corvane_providers_contracts_row_model_get_value_at(row.get(), c));
            if (!write_cell(out, value.get())) return {};
        }
        out += ']';
        // Checked after each row so that a huge selection stops early. The check at the end also
        // counts the closing "]}", so `read` never refuses for its length a text returned here.
        if (out.size() > kMaxBytes) return {};
    }
    out += "]}";
    return out.size() > kMaxBytes ? std::string() : out;
}

// Replaces what `rows` held and leaves it empty on every failure, so a caller never sees only the
// first part of a copy.
bool read(std::string_view text, std::vector<Values>& rows, GError** error) {
    rows.clear();
    if (text.size() > kMaxBytes) {
        g_propagate_error(error, not_whole());
        return false;
    }
    JsonNode* parsed = corvane::dravon::parse_json_text(text, _("The copied rows on the clipboard"), error);
    if (!parsed) return false;
    // Owns the whole tree; the list, rows and cells below are borrowed from it, and this frees
    // them on every way out.
    std::unique_ptr<JsonNode, decltype(&json_node_unref)> root(parsed, json_node_unref);
    JsonNode* list = JSON_NODE_HOLDS_OBJECT(parsed) ? json_object_get_member(json_node_get_object(parsed), "rows") : nullptr;
    if (!list || !JSON_NODE_HOLDS_ARRAY(list)) {
        g_propagate_error(error, not_whole());
        return false;
    }
    JsonArray* array = json_node_get_array(list);
    for (guint r = 0, n = json_array_get_length(array); r < n; ++r) {
        JsonNode* row = json_array_get_element(array, r);
        if (!JSON_NODE_HOLDS_ARRAY(row)) {
            rows.clear();
            g_propagate_error(error, not_whole());
            return false;
        }
        JsonArray* cells = json_node_get_array(row);
        Values values;
        // Row lengths are compared neither with each other nor with a table, so callers must be
        // ready for rows of different widths, even empty ones.
        values.reserve(json_array_get_length(cells));
        for (guint c = 0, m = json_array_get_length(cells); c < m; ++c) {
            Ref<Value> value = read_cell(json_array_get_element(cells, c));
            if (!value) {
                rows.clear();
                g_propagate_error(error, not_whole());
                return false;
            }
            values.push_back(std::move(value));
        }
        rows.push_back(std::move(values));
    }
    return true;
}

}  // namespace corvane::quillet::grid::exact
