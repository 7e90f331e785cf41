/*
 * Wraps one gdouble as a GObject value that can also be read as a number through INumeric. Traits
 * describes the content, and the ScalarValue template uses it for class set-up and for the setter,
 * so the functions here mostly forward to it. A private subclass adds the exact text a number was
 * written as and returns that text for as long as the number stays unchanged. The subclass relies
 * on the "itsvalue" notification to learn of a change, so changes to the number must go through
 * the notifying setter.
 */
#include "Providers/Contracts/value_double.hpp"

#include <string>

#include "Common/private.hpp"
#include "Providers/Contracts/scalar_value.hpp"

struct CorvaneProvidersContractsValueDoublePrivate {
    gdouble itsvalue;
};

// Declared ahead because the type definition below already refers to it.
static void inumeric_init(CorvaneProvidersContractsINumericInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneProvidersContractsValueDouble, corvane_providers_contracts_value_double,
                        CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_OBJECT,
                        G_ADD_PRIVATE(CorvaneProvidersContractsValueDouble)
                        G_IMPLEMENT_INTERFACE(CORVANE_PROVIDERS_CONTRACTS_TYPE_INUMERIC, inumeric_init))
CORVANE_DEFINE_PRIVATE(CorvaneProvidersContractsValueDouble, corvane_providers_contracts_value_double)

namespace {
// The only place that ties the shared template to this class: where the content lives, how it is
// built, printed and moved in and out of a GValue. The kind, the GValue type and the parameter
// spec must agree with Content.
struct Traits {
    using Content = gdouble;
    static constexpr const char* name = "double";
    static constexpr auto kind = CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_DOUBLE;
    static Content& field(gpointer self) { return priv(CORVANE_PROVIDERS_CONTRACTS_VALUE_DOUBLE(self))->itsvalue; }
    // Takes the type as an argument, so the object built is of whatever class the caller names.
    static gpointer construct(GType type, Content v) { return corvane_providers_contracts_value_double_construct(type, v); }
    static gchar* text(Content v) { return corvane::fixed_text(v); }
    static void to_value(Content v, GValue* r) {
        // The GValue must arrive zero-filled, since g_value_init refuses one that already has a
        // type.
        g_value_init(r, G_TYPE_DOUBLE);
        g_value_set_double(r, v);
    }
    static GParamSpec* spec(GParamFlags f) {
        // Infinities and NaN are contents like any other, so the property takes them too: the range is
        // unbounded, and lax validation lets NaN (which compares outside every range) through unchanged.
        return g_param_spec_double("itsvalue", "itsvalue", "itsvalue", -INFINITY, INFINITY, 0.0,
                                   GParamFlags(f | G_PARAM_LAX_VALIDATION));
    }
    static Content get(const GValue* v) { return g_value_get_double(v); }
    static void put(GValue* v, Content c) { g_value_set_double(v, c); }
};
using Scalar = corvane::ScalarValue<Traits>;
}  // namespace

static void inumeric_init(CorvaneProvidersContractsINumericInterface* iface) {
    iface->to_double = [](CorvaneProvidersContractsINumeric* s) -> gdouble { return gdouble(Traits::field(s)); };
}

static void corvane_providers_contracts_value_double_class_init(CorvaneProvidersContractsValueDoubleClass* klass) {
    Scalar::class_init(CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT_CLASS(klass));
}

static void corvane_providers_contracts_value_double_init(CorvaneProvidersContractsValueDouble* self) {
    corvane::priv_construct(priv(self));
}

CorvaneProvidersContractsValueDouble* corvane_providers_contracts_value_double_construct(GType object_type, gdouble value) {
    auto* self = CORVANE_PROVIDERS_CONTRACTS_VALUE_DOUBLE(corvane_providers_contracts_value_object_construct(object_type));
    // Written straight to the field, so construction emits no notification. The type passed in
    // must be this class or one derived from it, as the written double below is.
    priv(self)->itsvalue = value;
    return self;
}

CorvaneProvidersContractsValueDouble* corvane_providers_contracts_value_double_new(gdouble value) {
    return corvane_providers_contracts_value_double_construct(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_DOUBLE, value);
}

gdouble corvane_providers_contracts_value_double_get_itsvalue(CorvaneProvidersContractsValueDouble* self) {
    g_return_val_if_fail(self != NULL, 0);
    return priv(self)->itsvalue;
}

void corvane_providers_contracts_value_double_set_itsvalue(CorvaneProvidersContractsValueDouble* self, gdouble value) {
    g_return_if_fail(self != NULL);
    // Goes through the template rather than the field because the notification is what makes a
    // written double drop its old text.
    Scalar::set(self, value);
}

// --- A double that keeps the text it was written as -----------------------------------------------

namespace {

// Extends the public class by one owned pointer. GObject zero-fills new instances, so text starts
// out null and the object behaves as a plain double until a text is attached.
struct CorvaneProvidersContractsValueWrittenDouble {
    CorvaneProvidersContractsValueDouble parent_instance;
    std::string* text;  // null once the number changed
};
struct CorvaneProvidersContractsValueWrittenDoubleClass {
    CorvaneProvidersContractsValueDoubleClass parent_class;
};

GType written_double_get_type();
G_DEFINE_TYPE(CorvaneProvidersContractsValueWrittenDouble, written_double, CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_DOUBLE)

using WrittenDouble = CorvaneProvidersContractsValueWrittenDouble;
WrittenDouble* written(gpointer p) { return G_TYPE_CHECK_INSTANCE_CAST(p, written_double_get_type(), WrittenDouble); }

void written_double_init(WrittenDouble*) {}

void written_double_class_init(CorvaneProvidersContractsValueWrittenDoubleClass* klass) {
    auto* vc = CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT_CLASS(klass);
    // The kept text wins over formatting: a value made from "0.10" prints "0.10", while the
    // inherited form of the same number is "0.100000". The caller gets its own copy in either
    // case.
    vc->to_string = [](CorvaneProvidersContractsValueObject* v) -> gchar* {
        if (const std::string* text = written(v)->text) return g_strdup(text->c_str());
        return CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT_CLASS(written_double_parent_class)->to_string(v);
    };
    // While the text is held, the copy is made by reading that text again, which gives the same
    // number and keeps the digits. Without this override a copy would lose them.
    vc->clone = [](CorvaneProvidersContractsValueObject* v) -> CorvaneProvidersContractsIValue* {
        if (const std::string* text = written(v)->text)
            return CORVANE_PROVIDERS_CONTRACTS_IVALUE(corvane_providers_contracts_value_double_new_text(text->c_str()));
        return CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT_CLASS(written_double_parent_class)->clone(v);
    };
    auto* oc = G_OBJECT_CLASS(klass);
    // The class handler of "notify" runs before handlers connected by users, so a listener that
    // asks for the text already gets the new number's form. Setting the same number drops the text
    // as well, because the setter notifies regardless.
    oc->notify = [](GObject* obj, GParamSpec* pspec) {
        if (g_strcmp0(pspec->name, "itsvalue") == 0) {
            delete written(obj)->text;
            written(obj)->text = nullptr;
        }
        // GObject's own class may leave this slot empty, hence the test before chaining up.
        if (G_OBJECT_CLASS(written_double_parent_class)->notify) G_OBJECT_CLASS(written_double_parent_class)->notify(obj, pspec);
    };
    oc->finalize = [](GObject* obj) {
        // The text may already be null after a change, which delete accepts. It has to go before
        // the parent's finalize, which ends the instance.
        delete written(obj)->text;
        G_OBJECT_CLASS(written_double_parent_class)->finalize(obj);
    };
}

}  // namespace

CorvaneProvidersContractsValueDouble* corvane_providers_contracts_value_double_new_text(const gchar* text) {
    g_return_val_if_fail(text != NULL, nullptr);
    // g_ascii_strtod reads the point as separator in every locale. With no end pointer, characters
    // after the number go unreported here but stay in the kept text.
    auto* self = corvane_providers_contracts_value_double_construct(written_double_get_type(), g_ascii_strtod(text, nullptr));
    // Attached after construction, once the instance exists; the string is a private copy, so the
    // caller may free its own.
    written(self)->text = new std::string(text);
    return self;
}
