#include "Brennic/Contracts/Setting/setting_store.hpp"

#include <cstring>
#include <string>

namespace corvane::setting {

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

Values* Values::of(GObject* owner) { return static_cast<Values*>(g_object_get_qdata(owner, values_quark())); }

void Values::init(GObject* owner, GParamSpec* const* specs, guint n) {
    specs_ = specs;
    g_object_set_qdata(owner, values_quark(), this);
    current_.assign(n, GValue G_VALUE_INIT);
    defaults_.assign(n, GValue G_VALUE_INIT);
    for (guint id = 1; id < n; ++id) {
        g_value_init(&current_[id], specs[id]->value_type);
        g_param_value_set_default(specs[id], &current_[id]);
        g_value_init(&defaults_[id], specs[id]->value_type);
        g_param_value_set_default(specs[id], &defaults_[id]);
    }
}

void Values::set_default(guint id, const GValue* value) {
    g_value_copy(value, &defaults_[id]);
    g_value_copy(value, &current_[id]);
}

namespace {

bool same(GParamSpec* pspec, const GValue* a, const GValue* b) {
    if (pspec->value_type == G_TYPE_DATE_TIME) {
        auto* x = static_cast<GDateTime*>(g_value_get_boxed(a));
        auto* y = static_cast<GDateTime*>(g_value_get_boxed(b));
        return x && y ? g_date_time_equal(x, y) : x == y;
    }
    return g_param_values_cmp(pspec, a, b) == 0;
}

}  // namespace

bool store(GObject* object, GParamSpec* pspec, guint id, GValue* slot, const GValue* value, Accept accept) {
    GValue v = G_VALUE_INIT;
    g_value_init(&v, pspec->value_type);
    if (!g_value_type_compatible(G_VALUE_TYPE(value), pspec->value_type)) {
        g_value_unset(&v);
        return false;
    }
    g_value_copy(value, &v);
    if (G_VALUE_HOLDS_STRING(&v) && !g_value_get_string(&v)) g_value_set_static_string(&v, "");
    if (G_VALUE_HOLDS_BOXED(&v) && !g_value_get_boxed(&v)) {
        g_value_unset(&v);
        return false;
    }
    g_param_value_validate(pspec, &v);
    if ((accept && !accept(id, &v)) || same(pspec, slot, &v)) {
        g_value_unset(&v);
        return false;
    }
    g_value_unset(slot);
    std::memcpy(static_cast<void*>(slot), &v, sizeof v);  // the slot takes over the new value
    g_object_notify_by_pspec(object, pspec);
    return true;
}

void reset(GObject* group) {
    Values* values = Values::of(group);
    g_return_if_fail(values != nullptr);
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
            json_object_set_int_member(json, key.c_str(), g_value_get_uint(&v));
        } else if (t == G_TYPE_DOUBLE) {
            json_object_set_double_member(json, key.c_str(), g_value_get_double(&v));
        } else if (t == G_TYPE_STRING) {
            const char* s = g_value_get_string(&v);
            json_object_set_string_member(json, key.c_str(), s ? s : "");
        } else if (t == G_TYPE_DATE_TIME) {
            auto* dt = static_cast<GDateTime*>(g_value_get_boxed(&v));
            gchar* text = dt ? g_date_time_format_iso8601(dt) : nullptr;
            if (text) json_object_set_string_member(json, key.c_str(), text);
            g_free(text);
        }
        g_value_unset(&v);
    }
    return json;
}

namespace {

// The member as a value of the property's type, or false when it does not fit.
bool read_member(GParamSpec* pspec, JsonNode* node, GValue* out) {
    if (!JSON_NODE_HOLDS_VALUE(node)) return false;
    GType t = pspec->value_type;
    GType have = json_node_get_value_type(node);
    g_value_init(out, t);
    if (t == G_TYPE_BOOLEAN && have == G_TYPE_BOOLEAN) {
        g_value_set_boolean(out, json_node_get_boolean(node));
    } else if ((t == G_TYPE_INT || t == G_TYPE_UINT) && have == G_TYPE_INT64) {
        gint64 i = json_node_get_int(node);
        if (t == G_TYPE_INT) {
            auto* spec = G_PARAM_SPEC_INT(pspec);
            if (i < spec->minimum || i > spec->maximum) return false;
            g_value_set_int(out, gint(i));
        } else {
            auto* spec = G_PARAM_SPEC_UINT(pspec);
            if (i < gint64(spec->minimum) || i > gint64(spec->maximum)) return false;
            g_value_set_uint(out, guint(i));
        }
    } else if (t == G_TYPE_DOUBLE && (have == G_TYPE_DOUBLE || have == G_TYPE_INT64)) {
        double d = have == G_TYPE_DOUBLE ? json_node_get_double(node) : double(json_node_get_int(node));
        auto* spec = G_PARAM_SPEC_DOUBLE(pspec);
        if (!(d >= spec->minimum && d <= spec->maximum)) return false;
        g_value_set_double(out, d);
    } else if (t == G_TYPE_STRING && have == G_TYPE_STRING) {
        g_value_set_string(out, json_node_get_string(node));
    } else if (t == G_TYPE_DATE_TIME && have == G_TYPE_STRING) {
        GDateTime* dt = g_date_time_new_from_iso8601(json_node_get_string(node), nullptr);
        if (!dt) return false;
        g_value_take_boxed(out, dt);
    } else {
        return false;
    }
    return true;
}

}  // namespace

void from_json(GObject* object, JsonObject* json, const char* const* skip) {
    Values* values = Values::of(object);
    g_return_if_fail(values != nullptr);
    for (guint id = 1; id < values->size(); ++id) {
        GParamSpec* pspec = values->spec(id);
        std::string key = json_key(pspec);
        if (skipped(key, skip)) continue;
        JsonNode* node = json_object_get_member(json, key.c_str());
        if (!node) continue;
        GValue v = G_VALUE_INIT;
        if (read_member(pspec, node, &v)) g_object_set_property(object, g_param_spec_get_name(pspec), &v);
        if (G_IS_VALUE(&v)) g_value_unset(&v);
    }
}

}  // namespace corvane::setting
