/*
 * Holds one text per object, implements the value operations over it, and loads it from or saves
 * it to a file. The text sits in a private C++ struct that init constructs and finalize destroys,
 * because GObject runs neither constructors nor destructors on that memory. The getter, the
 * property and the value operations read this one field; the constructor, the setter and a
 * successful load replace it. File work is asynchronous: load or save starts it, and the finish
 * function of the same name collects the outcome.
 */
#include "Providers/Contracts/value_string.hpp"

#include <cstring>

#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Providers/Contracts/value_file_io.hpp"

struct CorvaneProvidersContractsValueStringPrivate {
    // Owned by the object; null and empty are different states. A null text does not make the
    // value a SQL NULL, because get_is_null is not overridden here and keeps answering FALSE.
    corvane::CString text;
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneProvidersContractsValueString, corvane_providers_contracts_value_string,
                           CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_OBJECT)
CORVANE_DEFINE_PRIVATE(CorvaneProvidersContractsValueString, corvane_providers_contracts_value_string)

enum { PROP_0, PROP_ITSVALUE, N_PROPS };
// Kept so that the setter can notify without a lookup by name. Index 0 stays null, as GObject
// reserves property id 0.
static GParamSpec* props[N_PROPS];

#define VS(o) CORVANE_PROVIDERS_CONTRACTS_VALUE_STRING(o)

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    if (id == PROP_ITSVALUE) g_value_set_string(value, priv(VS(obj))->text.get());
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    // Uses the public setter so that a write through the property stores and notifies exactly as a
    // direct call does.
    if (id == PROP_ITSVALUE) corvane_providers_contracts_value_string_set_itsvalue(VS(obj), g_value_get_string(value));
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void finalize(GObject* obj) {
    // The private struct goes first, while the instance is still whole; chaining up afterwards is
    // required for GObject to release its own data.
    corvane::priv_destroy(priv(VS(obj)));
    G_OBJECT_CLASS(corvane_providers_contracts_value_string_parent_class)->finalize(obj);
}

static void corvane_providers_contracts_value_string_class_init(CorvaneProvidersContractsValueStringClass* klass) {
    auto* vc = CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT_CLASS(klass);
    vc->to_value = [](CorvaneProvidersContractsValueObject* s, GValue* r) {
        g_value_init(r, G_TYPE_STRING);
        g_value_set_string(r, priv(VS(s))->text.get());
    };
    // g_strdup returns null for null, so this can return null: dump then shows "(null)" and
    // value_text gives an empty string.
    vc->to_string = [](CorvaneProvidersContractsValueObject* s) { return g_strdup(priv(VS(s))->text.get()); };
    vc->clone = [](CorvaneProvidersContractsValueObject* s) {
        // A null text is copied as it is: a clone is always a value of the same class.
        auto* copy = corvane_providers_contracts_value_string_new("");
        // The constructor refuses a null text, so the copy starts out empty and receives the real
        // text through the setter, which accepts null.
        corvane_providers_contracts_value_string_set_itsvalue(copy, priv(VS(s))->text.get());
        return CORVANE_PROVIDERS_CONTRACTS_IVALUE(copy);
    };
    vc->get_name = [](CorvaneProvidersContractsValueObject*) -> const gchar* { return "string"; };
    vc->get_data_type = [](CorvaneProvidersContractsValueObject*) { return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_STRING; };
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->finalize = finalize;
    // With G_PARAM_EXPLICIT_NOTIFY, GObject does not notify by itself when the property is set;
    // the signal comes from the setter's own call.
    props[PROP_ITSVALUE] = g_param_spec_string("itsvalue", "itsvalue", "itsvalue", "",
                                               GParamFlags(G_PARAM_READWRITE | G_PARAM_EXPLICIT_NOTIFY |
                                                           G_PARAM_STATIC_STRINGS));
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_providers_contracts_value_string_init(CorvaneProvidersContractsValueString* self) {
    // The struct must be constructed before anything touches the field. Starting with an empty
    // string means that an object made by g_object_new alone does not read as null.
    corvane::priv_construct(priv(self))->text.reset(g_strdup(""));
}

CorvaneProvidersContractsValueString* corvane_providers_contracts_value_string_construct(GType object_type,
                                                                                         const gchar* text) {
    g_return_val_if_fail(text != NULL, nullptr);
    auto* self = VS(corvane_providers_contracts_value_object_construct(object_type));
    // Writes the field directly, so construction emits no notification, unlike the setter.
    priv(self)->text.reset(g_strdup(text));
    return self;
}

CorvaneProvidersContractsValueString* corvane_providers_contracts_value_string_new(const gchar* text) {
    return corvane_providers_contracts_value_string_construct(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_STRING, text);
}

const gchar* corvane_providers_contracts_value_string_get_itsvalue(CorvaneProvidersContractsValueString* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    // The pointer belongs to the object and stays valid only until the text is replaced or the
    // object is finalized; a caller that needs it longer copies it.
    return priv(self)->text.get();
}

void corvane_providers_contracts_value_string_set_itsvalue(CorvaneProvidersContractsValueString* self,
                                                           const gchar* text) {
    g_return_if_fail(self != NULL);
    auto* p = priv(self);
    // Passing back the getter's own pointer skips the copy. A pointer into the middle of the
    // current text also works, because g_strdup runs before reset releases the old string.
    if (text != p->text.get()) p->text.reset(g_strdup(text));
    // Notifies on every call, even when the new text equals the old one.
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_ITSVALUE]);
}

// The text is a C string: a file with a NUL byte in it cannot be held without losing what follows,
// so it is refused instead of cut short.
static gboolean store_text(GObject* source, GBytes* contents, GError** error) {
    gsize length = 0;
    const auto* data = static_cast<const gchar*>(g_bytes_get_data(contents, &length));
    // The length is tested first because the data pointer can be null for empty contents. For the
    // four bytes a, b, NUL, c, memchr finds the third, and the function fails with the previous
    // text untouched.
    if (length && std::memchr(data, '\0', length)) {
        g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_INVALID_DATA,
                            "The file holds a NUL byte and cannot be read as text");
        return FALSE;
    }
    // File contents carry no terminator, so g_strndup copies exactly that many bytes and adds one.
    priv(VS(source))->text.reset(g_strndup(data, length));
    return TRUE;
}

void corvane_providers_contracts_value_string_load(CorvaneProvidersContractsValueString* self, const gchar* filename,
                                                   GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(filename != NULL);
    // This function's own address is the tag of the operation, and load_finish passes the same
    // address, so the two must stay in step. store_text decides whether the contents are accepted.
    corvane::values::load_file_async(G_OBJECT(self), filename, store_text,
                                     reinterpret_cast<gpointer>(corvane_providers_contracts_value_string_load),
                                     callback, user_data);
}

void corvane_providers_contracts_value_string_load_finish(CorvaneProvidersContractsValueString* self,
                                                          GAsyncResult* result, GError** error) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(result != NULL);
    // Failure is reported only through error, since nothing is returned; a caller that passes null
    // there cannot learn that the load failed.
    corvane::values::file_operation_finish(G_OBJECT(self), result,
                                           reinterpret_cast<gpointer>(corvane_providers_contracts_value_string_load),
                                           error);
}

void corvane_providers_contracts_value_string_save(CorvaneProvidersContractsValueString* self, const gchar* filename,
                                                   GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(filename != NULL);
    // The bytes are taken now, so a change to the text while the save runs does not tear the file.
    const gchar* text = priv(self)->text.get();
    // strlen leaves out the terminator, so "abc" gives three bytes; a NUL written at the end would
    // make store_text refuse the file on the next load.
    corvane::Bytes contents(text ? g_bytes_new(text, std::strlen(text)) : nullptr);
    corvane::values::save_file_async(G_OBJECT(self), filename, contents.get(),
                                     reinterpret_cast<gpointer>(corvane_providers_contracts_value_string_save),
                                     callback, user_data);
}

void corvane_providers_contracts_value_string_save_finish(CorvaneProvidersContractsValueString* self,
                                                          GAsyncResult* result, GError** error) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(result != NULL);
    // Uses the address of save as the tag, so a result belongs with the finish function of the
    // operation that produced it.
    corvane::values::file_operation_finish(G_OBJECT(self), result,
                                           reinterpret_cast<gpointer>(corvane_providers_contracts_value_string_save),
                                           error);
}
