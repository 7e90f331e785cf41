// Shared machinery of the one-field value classes (integers, booleans, floating and decimal numbers).
// Internal to libdravon: included by the .cpp files of those classes only.
//
// Each class describes itself with a traits struct:
//   using Content;                                   the C type of the field
//   static constexpr const char* name;               get_name
//   static constexpr CorvaneProvidersContractsDataType kind;
//   static Content& field(gpointer self);            the private field
//   static gpointer construct(GType, Content);       the class's own construct
//   static gchar* text(Content);                     to_string
//   static void to_value(Content, GValue* result);   initialises result
//   static GParamSpec* spec(GParamFlags);            the "itsvalue" property
//   static Content get(const GValue*);  static void put(GValue*, Content);
#pragma once

#include <charconv>
#include <cmath>
#include <string>

#include "Providers/Contracts/value_object.hpp"

namespace corvane {

template <typename T>
struct ScalarValue {
    using Content = typename T::Content;
    enum { PROP_0, PROP_NAME, PROP_DATA_TYPE, PROP_ITSVALUE };

    static inline GParamSpec* itsvalue = nullptr;

    // Every store notifies, also when the content stays the same.
    static void set(gpointer self, Content v) {
        T::field(self) = v;
        g_object_notify_by_pspec(G_OBJECT(self), itsvalue);
    }

    static void class_init(CorvaneProvidersContractsValueObjectClass* vc) {
        using VO = CorvaneProvidersContractsValueObject;
        vc->to_value = [](VO* s, GValue* r) { T::to_value(T::field(s), r); };
        vc->to_string = [](VO* s) { return T::text(T::field(s)); };
        // The copy has the source's own class, so a derived class clones as itself.
        vc->clone = [](VO* s) {
            return CORVANE_PROVIDERS_CONTRACTS_IVALUE(T::construct(G_OBJECT_TYPE(s), T::field(s)));
        };
        vc->get_name = [](VO*) -> const gchar* { return T::name; };
        vc->get_data_type = [](VO*) { return T::kind; };

        auto* oc = G_OBJECT_CLASS(vc);
        oc->get_property = [](GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
            auto* vo = CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT(obj);
            switch (id) {
            case PROP_NAME: g_value_set_string(value, corvane_providers_contracts_value_object_get_name(vo)); break;
            case PROP_DATA_TYPE: g_value_set_enum(value, corvane_providers_contracts_value_object_get_data_type(vo)); break;
            case PROP_ITSVALUE: T::put(value, T::field(obj)); break;
            default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
            }
        };
        oc->set_property = [](GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
            if (id == PROP_ITSVALUE) set(obj, T::get(value));
            else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
        };
        g_object_class_override_property(oc, PROP_NAME, "name");
        g_object_class_override_property(oc, PROP_DATA_TYPE, "data-type");
        itsvalue = T::spec(GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
        g_object_class_install_property(oc, PROP_ITSVALUE, itsvalue);
    }
};

// Text of a floating number in fixed notation with the point as separator, whatever the locale.
// It carries every digit needed to read the same number back, and at least six decimals
// ("1.500000", "-0.0000001", "0.30000000000000004"); infinities and NaN read "inf", "-inf", "nan".
template <typename F>
gchar* fixed_text(F v) {
    char buf[512];  // the longest shortest form of a double (its smallest subnormal) takes 326 characters
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (ec != std::errc()) return g_strdup_printf("%f", double(v));
    std::string s(buf, end);
    if (std::isfinite(v)) {
        auto dot = s.find('.');
        size_t decimals = dot == std::string::npos ? 0 : s.size() - dot - 1;
        if (dot == std::string::npos) s += '.';
        if (decimals < 6) s.append(6 - decimals, '0');
    }
    return g_strdup(s.c_str());
}

}  // namespace corvane
