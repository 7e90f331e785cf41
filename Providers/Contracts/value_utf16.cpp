/*
 * Holds text as an owned UTF-16 buffer inside a GObject value and converts it to UTF-8 whenever it
 * is printed or put in a GValue. Buffers enter either by takeover (new, the setter, the property)
 * or by conversion from UTF-8, and leave as borrowed pointers through the getter and the property.
 * Cloning duplicates the code units without converting. The buffer may be null, and every reader
 * here has to allow for that.
 */
#include "Providers/Contracts/value_utf16.hpp"

#include "Common/private.hpp"
#include "Common/ref.hpp"

namespace {
// Gives g_free a gunichar2* parameter, so it can serve as the release function of Units.
void free_units(gunichar2* p) { g_free(p); }
using Units = corvane::Owned<gunichar2, free_units>;

// Returns a new buffer that the caller owns, or null for null. Length is counted in code units,
// not characters, so a surrogate pair counts as two. For "ab", n is 2 and three units (6 bytes)
// are copied, the last being the terminator.
gunichar2* copy_units(const gunichar2* text) {
    if (!text) return nullptr;
    gsize n = 0;
    while (text[n]) ++n;
    return static_cast<gunichar2*>(g_memdup2(text, (n + 1) * sizeof(gunichar2)));
}
}  // namespace

struct CorvaneProvidersContractsValueUtf16Private {
    Units text;
};

struct _CorvaneProvidersContractsValueUtf16 {
    CorvaneProvidersContractsValueObject parent_instance;
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneProvidersContractsValueUtf16, corvane_providers_contracts_value_utf16,
                           CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_OBJECT)
CORVANE_DEFINE_PRIVATE(CorvaneProvidersContractsValueUtf16, corvane_providers_contracts_value_utf16)

enum { PROP_0, PROP_ITSVALUE, N_PROPS };
// Property ids start at 1, so slot 0 stays empty, as g_object_class_install_properties requires.
static GParamSpec* props[N_PROPS];

#define VU(o) CORVANE_PROVIDERS_CONTRACTS_VALUE_UTF16(o)

// The UTF-8 form; null without a buffer or when the buffer is not valid UTF-16.
static gchar* to_utf8(CorvaneProvidersContractsValueUtf16* self) {
    const gunichar2* units = priv(self)->text.get();
    // A length of -1 means the text runs to its zero unit. No error is collected, so failure shows
    // only as null; otherwise the caller owns the new string.
    return units ? g_utf16_to_utf8(units, -1, nullptr, nullptr, nullptr) : nullptr;
}

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    // Passes out the held buffer itself. The reader must not free it, and it goes stale once the
    // value replaces its buffer or is finalized.
    if (id == PROP_ITSVALUE) g_value_set_pointer(value, priv(VU(obj))->text.get());
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    // Setting the property hands over ownership just as the setter does, so the pointer must come
    // from g_malloc and must not be freed by the caller.
    if (id == PROP_ITSVALUE)
        corvane_providers_contracts_value_utf16_set_itsvalue(VU(obj), static_cast<gunichar2*>(g_value_get_pointer(value)));
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void finalize(GObject* obj) {
    // Must come before the parent's finalize. GObject treats the private struct as raw memory and
    // would never run the destructor of the buffer holder by itself.
    corvane::priv_destroy(priv(VU(obj)));
    G_OBJECT_CLASS(corvane_providers_contracts_value_utf16_parent_class)->finalize(obj);
}

static void corvane_providers_contracts_value_utf16_class_init(CorvaneProvidersContractsValueUtf16Class* klass) {
    auto* vc = CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT_CLASS(klass);
    vc->to_value = [](CorvaneProvidersContractsValueObject* s, GValue* r) {
        g_value_init(r, G_TYPE_STRING);
        // The GValue takes over the fresh string, so it is not copied again or leaked. If there is
        // no UTF-8 form, the GValue holds a null string.
        g_value_take_string(r, to_utf8(VU(s)));
    };
    vc->to_string = [](CorvaneProvidersContractsValueObject* s) { return to_utf8(VU(s)); };
    vc->clone = [](CorvaneProvidersContractsValueObject* s) {
        // The code units are copied as they are, so a buffer that does not convert keeps its content.
        auto* copy = VU(corvane_providers_contracts_value_object_construct(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_UTF16));
        // Fills the field directly because construct refuses null, and a value without a buffer
        // must be cloneable too.
        priv(copy)->text.reset(copy_units(priv(VU(s))->text.get()));
        return CORVANE_PROVIDERS_CONTRACTS_IVALUE(copy);
    };
    vc->get_name = [](CorvaneProvidersContractsValueObject*) -> const gchar* { return "wstring"; };
    vc->get_data_type = [](CorvaneProvidersContractsValueObject*) { return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_WSTRING; };
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->finalize = finalize;
    // A pointer property carries no ownership information and copies nothing. With explicit notify
    // GObject stays silent on a set, leaving the one notification to the setter.
    props[PROP_ITSVALUE] = g_param_spec_pointer("itsvalue", "itsvalue", "itsvalue",
                                                GParamFlags(G_PARAM_READWRITE | G_PARAM_EXPLICIT_NOTIFY |
                                                            G_PARAM_STATIC_STRINGS));
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_providers_contracts_value_utf16_init(CorvaneProvidersContractsValueUtf16* self) {
    // Makes the Units member a live C++ object before a constructor calls reset on it.
    corvane::priv_construct(priv(self));
}

CorvaneProvidersContractsValueUtf16* corvane_providers_contracts_value_utf16_construct(GType object_type,
                                                                                     gunichar2* text) {
    // On null no object is created and null is returned, so a value without a buffer cannot be
    // made this way.
    g_return_val_if_fail(text != NULL, nullptr);
    auto* self = VU(corvane_providers_contracts_value_object_construct(object_type));
    priv(self)->text.reset(text);
    return self;
}

CorvaneProvidersContractsValueUtf16* corvane_providers_contracts_value_utf16_new(gunichar2* text) {
    return corvane_providers_contracts_value_utf16_construct(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_UTF16, text);
}

CorvaneProvidersContractsValueUtf16* corvane_providers_contracts_value_utf16_construct_string(GType object_type,
                                                                                            const gchar* text) {
    g_return_val_if_fail(text != NULL, nullptr);
    auto* self = VU(corvane_providers_contracts_value_object_construct(object_type));
    // The text stays with the caller; only the converted buffer is kept. A "é" of two UTF-8 bytes
    // becomes one code unit.
    priv(self)->text.reset(g_utf8_to_utf16(text, -1, nullptr, nullptr, nullptr));
    return self;
}

CorvaneProvidersContractsValueUtf16* corvane_providers_contracts_value_utf16_new_string(const gchar* text) {
    return corvane_providers_contracts_value_utf16_construct_string(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_UTF16, text);
}

// The pointer remains the property of this value. Giving it to a second value would make both free
// it; clone makes a separate buffer.
gunichar2* corvane_providers_contracts_value_utf16_get_itsvalue(CorvaneProvidersContractsValueUtf16* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->text.get();
}

void corvane_providers_contracts_value_utf16_set_itsvalue(CorvaneProvidersContractsValueUtf16* self, gunichar2* text) {
    g_return_if_fail(self != NULL);
    auto* p = priv(self);
    // Handing back the buffer already held must not free it.
    if (text != p->text.get()) p->text.reset(text);
    // Sent even if the same buffer was handed back, since its units may have been changed in
    // place.
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_ITSVALUE]);
}
