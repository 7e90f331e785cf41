/*
 * Holds a settings object's property values, changes them through one checked path and turns them
 * into JSON and back. Values::init ties the value table to its GObject, and reset, to_json and
 * from_json find it again through Values::of, so init must come first. These three go through
 * GObject's property calls instead of touching the slots, so the object's own setters and getters
 * stay in charge. For reading, read_member turns a JSON member into a typed value, from_json sets
 * it and then reads the property back to report what is really in use.
 */
#include "Brennic/Contracts/Setting/setting_store.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace corvane::setting {

// Slot 0 is never initialised because property ids start at 1, and unsetting such a value is an
// error in GLib, hence the G_IS_VALUE test in both loops.
Values::~Values() {
    for (auto& v : current_)
        if (G_IS_VALUE(&v)) g_value_unset(&v);
    for (auto& v : defaults_)
        if (G_IS_VALUE(&v)) g_value_unset(&v);
}

namespace {
GQuark values_quark() {
    static GQuark q = g_quark_from_static_string("corvane-setting-values");
    return q;
}
}  // namespace

// Gives null for an object on which init has not run; callers check for that.
Values* Values::of(GObject* owner) { return static_cast<Values*>(g_object_get_qdata(owner, values_quark())); }

// Call once per object: assign overwrites the slots without unsetting them. The object keeps a
// plain pointer to this table with no destroy function, and the table borrows `specs`, so the
// table must live as long as it is looked up and the array as long as the table.
void Values::init(GObject* owner, GParamSpec* const* specs, guint n) {
    specs_ = specs;
    g_object_set_qdata(owner, values_quark(), this);
    // The vectors are sized here and not resized afterwards, so slot pointers handed out by `at`
    // stay valid.
    current_.assign(n, GValue G_VALUE_INIT);
    defaults_.assign(n, GValue G_VALUE_INIT);
    for (guint id = 1; id < n; ++id) {
        g_value_init(&current_[id], specs[id]->value_type);
        g_param_value_set_default(specs[id], &current_[id]);
        g_value_init(&defaults_[id], specs[id]->value_type);
        g_param_value_set_default(specs[id], &defaults_[id]);
    }
}

// Needs init first, since g_value_copy wants an initialised destination of a compatible type. It
// writes the slots directly, so there is no range check and no notification.
void Values::set_default(guint id, const GValue* value) {
    g_value_copy(value, &defaults_[id]);
    g_value_copy(value, &current_[id]);
}

namespace {

// A date is boxed, and GLib would compare boxed values by pointer, making two equal dates look
// different. g_date_time_equal compares the instant, so 12:00Z and 13:00+01:00 count as the same
// value. Two nulls are equal, and a null differs from a date.
bool same(GParamSpec* pspec, const GValue* a, const GValue* b) {
    if (pspec->value_type == G_TYPE_DATE_TIME) {
        auto* x = static_cast<GDateTime*>(g_value_get_boxed(a));
        auto* y = static_cast<GDateTime*>(g_value_get_boxed(b));
        return x && y ? g_date_time_equal(x, y) : x == y;
    }
    return g_param_values_cmp(pspec, a, b) == 0;
}

}  // namespace

// Works on a private copy `v`, so `slot` stays untouched until the value has passed the steps
// below. An early return must unset `v`; the successful path must not, because the slot then owns
// its contents.
bool store(GObject* object, GParamSpec* pspec, guint id, GValue* slot, const GValue* value, Accept accept) {
    GValue v = G_VALUE_INIT;
    g_value_init(&v, pspec->value_type);
    if (!g_value_type_compatible(G_VALUE_TYPE(value), pspec->value_type)) {
        g_value_unset(&v);
        return false;
    }
    g_value_copy(value, &v);
    // Done before the comparison, which would otherwise treat NULL and "" as different and notify
    // for nothing.
    if (G_VALUE_HOLDS_STRING(&v) && !g_value_get_string(&v)) g_value_set_static_string(&v, "");
    if (G_VALUE_HOLDS_BOXED(&v) && !g_value_get_boxed(&v)) {
        g_value_unset(&v);
        return false;
    }
    // Clamps `v` in place, so `accept` and the comparison see the final value. With a range of 0
    // to 100 and 100 stored, setting 500 becomes 100 and counts as no change.
    g_param_value_validate(pspec, &v);
    if ((accept && !accept(id, &v)) || same(pspec, slot, &v)) {
        g_value_unset(&v);
        return false;
    }
    // The old contents are released before the bytes are overwritten, or they would leak. The
    // notification comes last so that handlers already read the new value.
    g_value_unset(slot);
    std::memcpy(static_cast<void*>(slot), &v, sizeof v);  // the slot takes over the new value
    g_object_notify_by_pspec(object, pspec);
    return true;
}

void reset(GObject* group) {
    Values* values = Values::of(group);
    g_return_if_fail(values != nullptr);
    // Runs in ascending id order, so a handler called for an early property can still see old
    // values in later ones.
    for (guint id = 1; id < values->size(); ++id)
        g_object_set_property(group, g_param_spec_get_name(values->spec(id)), values->default_at(id));
}

std::string json_key(GParamSpec* pspec) {
    std::string key = g_param_spec_get_name(pspec);
    for (auto& c : key)
        if (c == '-') c = '_';
    return key;
}

namespace {

bool skipped(const std::string& key, const char* const* skip) {
    for (auto p = skip; p && *p; ++p)
        if (key == *p) return true;
    return false;
}

}  // namespace

// The caller owns the returned object. A property type not handled below adds no member.
JsonObject* to_json(GObject* object, const char* const* skip) {
    JsonObject* json = json_object_new();
    Values* values = Values::of(object);
    g_return_val_if_fail(values != nullptr, json);
    for (guint id = 1; id < values->size(); ++id) {
        GParamSpec* pspec = values->spec(id);
        std::string key = json_key(pspec);
        if (skipped(key, skip)) continue;
        GValue v = G_VALUE_INIT;
        g_value_init(&v, pspec->value_type);
        g_object_get_property(object, g_param_spec_get_name(pspec), &v);
        GType t = pspec->value_type;
        if (t == G_TYPE_BOOLEAN) {
            json_object_set_boolean_member(json, key.c_str(), g_value_get_boolean(&v));
        } else if (t == G_TYPE_INT) {
            json_object_set_int_member(json, key.c_str(), g_value_get_int(&v));
        } else if (t == G_TYPE_UINT) {
            // A guint goes up to 4294967295, which fits the 64-bit integer that JSON members hold.
            json_object_set_int_member(json, key.c_str(), g_value_get_uint(&v));
        } else if (t == G_TYPE_DOUBLE) {
            json_object_set_double_member(json, key.c_str(), g_value_get_double(&v));
        } else if (t == G_TYPE_STRING) {
            const char* s = g_value_get_string(&v);
            json_object_set_string_member(json, key.c_str(), s ? s : "");
        } else if (t == G_TYPE_DATE_TIME) {
            auto* dt = static_cast<GDateTime*>(g_value_get_boxed(&v));
            gchar* text = dt ? g_date_time_format_iso8601(dt) : nullptr;
            // A date that is null or cannot be formatted is left out, so reading the JSON back
            // leaves that property unchanged.
            if (text) json_object_set_string_member(json, key.c_str(), text);
            g_free(text);
        }
        g_value_unset(&v);
    }
    return json;
}

namespace {

// A member's value as the file holds it, for a message: its JSON text, shortened.
std::string member_text(JsonNode* node) {
    auto generator = json_generator_new();
    json_generator_set_root(generator, node);
    gchar* text = json_generator_to_data(generator, nullptr);
    g_object_unref(generator);
    std::string out = text ? text : "";
    g_free(text);
    // Counts characters, not bytes, so the cut never splits a UTF-8 sequence. A text of 61
    // characters becomes 57 plus three dots, 60 in total.
    if (g_utf8_strlen(out.c_str(), -1) > 60) {
        const char* cut = g_utf8_offset_to_pointer(out.c_str(), 57);
        out = out.substr(0, size_t(cut - out.c_str())) + "...";
    }
    return out;
}

// A value of the property as text, for a message.
std::string value_text(const GValue* value) {
    if (G_VALUE_HOLDS_STRING(value)) return std::string("\"") + (g_value_get_string(value) ? g_value_get_string(value) : "") + "\"";
    if (G_VALUE_HOLDS_BOOLEAN(value)) return g_value_get_boolean(value) ? "true" : "false";
    if (G_VALUE_HOLDS_INT(value)) return std::to_string(g_value_get_int(value));
    if (G_VALUE_HOLDS_UINT(value)) return std::to_string(g_value_get_uint(value));
    if (G_VALUE_HOLDS_DOUBLE(value)) {
        char text[G_ASCII_DTOSTR_BUF_SIZE];
        // Uses a point as decimal separator in any locale, like the JSON text it is shown beside.
        // "%g" keeps six significant digits.
        return g_ascii_formatd(text, sizeof text, "%g", g_value_get_double(value));
    }
    if (G_VALUE_HOLDS(value, G_TYPE_DATE_TIME)) {
        auto* dt = static_cast<GDateTime*>(g_value_get_boxed(value));
        gchar* text = dt ? g_date_time_format_iso8601(dt) : nullptr;
        std::string out = text ? text : "";
        g_free(text);
        return out;
    }
    return {};
}

// What a member of the property's type is, for a message.
const char* kind_text(GType t) {
    if (t == G_TYPE_BOOLEAN) return "true or false";
    if (t == G_TYPE_INT || t == G_TYPE_UINT) return "a whole number";
    if (t == G_TYPE_DOUBLE) return "a number";
    if (t == G_TYPE_DATE_TIME) return "a date and time (ISO 8601)";
    return "a text";
}

// Gives text such as "0–3600", and an empty one for types without a numeric range. read_member
// reports Clamped just for the three types handled here.
std::string range_text(GParamSpec* pspec) {
    if (G_IS_PARAM_SPEC_INT(pspec))
        return std::to_string(G_PARAM_SPEC_INT(pspec)->minimum) + "–" + std::to_string(G_PARAM_SPEC_INT(pspec)->maximum);
    if (G_IS_PARAM_SPEC_UINT(pspec))
        return std::to_string(G_PARAM_SPEC_UINT(pspec)->minimum) + "–" + std::to_string(G_PARAM_SPEC_UINT(pspec)->maximum);
    if (G_IS_PARAM_SPEC_DOUBLE(pspec)) {
        char low[G_ASCII_DTOSTR_BUF_SIZE], high[G_ASCII_DTOSTR_BUF_SIZE];
        g_ascii_formatd(low, sizeof low, "%g", G_PARAM_SPEC_DOUBLE(pspec)->minimum);
        g_ascii_formatd(high, sizeof high, "%g", G_PARAM_SPEC_DOUBLE(pspec)->maximum);
        return std::string(low) + "–" + high;
    }
    return {};
}

// How a member reads as a value of the property's type.
enum class Read { Taken, Clamped, Refused };

// The member as a value of the property's type: taken as it is, brought into the property's range
// (a number outside it), or refused (a member of another type).
Read read_member(GParamSpec* pspec, JsonNode* node, GValue* out) {
    GType t = pspec->value_type;
    // Initialised before any return, so the caller can unset `out` even after a refusal.
    g_value_init(out, t);
    if (!JSON_NODE_HOLDS_VALUE(node)) return Read::Refused;
    // json-glib holds whole numbers as 64-bit integers and others as doubles, so 3.0 is refused
    // for an integer property, while 3 is accepted for a double one.
    GType have = json_node_get_value_type(node);
    if (t == G_TYPE_BOOLEAN && have == G_TYPE_BOOLEAN) {
        g_value_set_boolean(out, json_node_get_boolean(node));
    } else if ((t == G_TYPE_INT || t == G_TYPE_UINT) && have == G_TYPE_INT64) {
        gint64 i = json_node_get_int(node);
        gint64 low = t == G_TYPE_INT ? G_PARAM_SPEC_INT(pspec)->minimum : gint64(G_PARAM_SPEC_UINT(pspec)->minimum);
        gint64 high = t == G_TYPE_INT ? G_PARAM_SPEC_INT(pspec)->maximum : gint64(G_PARAM_SPEC_UINT(pspec)->maximum);
        // Clamped in 64 bits before narrowing. With a maximum of 3600, 4294967297 becomes 3600;
        // cast to guint first, it would wrap to 1 and look valid.
        gint64 kept = std::clamp(i, low, high);
        if (t == G_TYPE_INT) g_value_set_int(out, gint(kept));
        else g_value_set_uint(out, guint(kept));
        return kept == i ? Read::Taken : Read::Clamped;
    } else if (t == G_TYPE_DOUBLE && (have == G_TYPE_DOUBLE || have == G_TYPE_INT64)) {
        double d = have == G_TYPE_DOUBLE ? json_node_get_double(node) : double(json_node_get_int(node));
        auto* spec = G_PARAM_SPEC_DOUBLE(pspec);
        // NaN compares false with both ends of the range, so clamp would pass it through.
        if (std::isnan(d)) return Read::Refused;
        double kept = std::clamp(d, spec->minimum, spec->maximum);
        g_value_set_double(out, kept);
        return kept == d ? Read::Taken : Read::Clamped;
    } else if (t == G_TYPE_STRING && have == G_TYPE_STRING) {
        g_value_set_string(out, json_node_get_string(node));
    } else if (t == G_TYPE_DATE_TIME && have == G_TYPE_STRING) {
        // With no default time zone given, a text lacking an offset or "Z" yields null and is
        // refused.
        GDateTime* dt = g_date_time_new_from_iso8601(json_node_get_string(node), nullptr);
        if (!dt) return Read::Refused;
        g_value_take_boxed(out, dt);
    } else {
        return Read::Refused;
    }
    return Read::Taken;
}

}  // namespace

void from_json(GObject* object, JsonObject* json, const char* const* skip, const char* group, std::vector<std::string>* problems) {
    Values* values = Values::of(object);
    g_return_if_fail(values != nullptr);
    std::vector<std::string> known;
    for (guint id = 1; id < values->size(); ++id) {
        GParamSpec* pspec = values->spec(id);
        std::string key = json_key(pspec);
        // Recorded before the skip and absence tests, so the list holds the full set of the
        // group's keys for the search for unknown members below.
        known.push_back(key);
        if (skipped(key, skip)) continue;
        JsonNode* node = json_object_get_member(json, key.c_str());
        if (!node) continue;
        GValue v = G_VALUE_INIT;
        const Read read = read_member(pspec, node, &v);
        // "network" and "proxy_port" give "network.proxy_port"; without a group the key stands
        // alone.
        const std::string name = std::string(group ? group : "") + (group ? "." : "") + key;
        if (read != Read::Refused) g_object_set_property(object, g_param_spec_get_name(pspec), &v);
        if (problems) {
            // What the group holds now: the value taken, or what it kept when it refused one.
            GValue now = G_VALUE_INIT;
            g_value_init(&now, pspec->value_type);
            g_object_get_property(object, g_param_spec_get_name(pspec), &now);
            const std::string used = value_text(&now);
            if (read == Read::Refused) {
                problems->push_back("“" + name + "”: " + member_text(node) + " is not " + kind_text(pspec->value_type) + "; " + used +
                                    " is used.");
            } else if (read == Read::Clamped) {
                problems->push_back("“" + name + "”: " + member_text(node) + " is outside " + range_text(pspec) + "; " + used + " is used.");
            } else if (!same(pspec, &v, &now)) {
                // The type and range were fine, but the property holds something else after being
                // set, so the object itself turned the value down. Dates are compared by instant
                // here, as the value read back may be another copy.
                problems->push_back("“" + name + "”: " + member_text(node) + " cannot be used; " + used + " is used.");
            }
            g_value_unset(&now);
        }
        if (G_IS_VALUE(&v)) g_value_unset(&v);
    }
    if (!problems) return;
    // Members the group does not have would be gone once the settings are written again.
    GList* members = json_object_get_members(json);
    // The list belongs to this function, but the names in it belong to `json`, so just the list is
    // freed afterwards. Skipped keys are passed over because the caller deals with them itself.
    for (GList* m = members; m; m = m->next) {
        const std::string key = static_cast<const char*>(m->data);
        if (std::find(known.begin(), known.end(), key) != known.end() || skipped(key, skip)) continue;
        problems->push_back("“" + std::string(group ? group : "") + (group ? "." : "") + key + "”: no such setting; it is left out.");
    }
    g_list_free(members);
}

}  // namespace corvane::setting
