/*
 * Keeps a value's content as one reference-counted GBytes that is swapped whole when the content
 * changes and not edited in place, so a reader holding its own reference is unaffected by later
 * changes. The text, hexadecimal, copy and stream paths read through held(), which turns a null
 * GBytes into a zero count. Instance init puts an empty GBytes in place, and construct then
 * replaces it with a copy of the caller's data. Loading and saving are handed to shared file
 * helpers, and each start function passes its own address, which the matching finish function must
 * pass again.
 */
#include "Providers/Contracts/value_binary.hpp"

#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Providers/Contracts/value_file_io.hpp"

// A C++ member inside GObject private memory, which GObject only zeroes and frees: init has to
// construct it and finalize has to destroy it, or the held reference would leak.
struct CorvaneProvidersContractsValueBinaryPrivate {
    corvane::Bytes bytes;
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneProvidersContractsValueBinary, corvane_providers_contracts_value_binary,
                           CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_OBJECT)
CORVANE_DEFINE_PRIVATE(CorvaneProvidersContractsValueBinary, corvane_providers_contracts_value_binary)

enum { PROP_0, PROP_ITSVALUE, N_PROPS };
// Filled in class_init. Slot 0 stays null because GObject reserves property id 0; the setter
// notifies through the stored spec, which spares a lookup by name.
static GParamSpec* props[N_PROPS];

#define VB(o) CORVANE_PROVIDERS_CONTRACTS_VALUE_BINARY(o)

// The held bytes and their count (none when the bytes were set to null).
static const guint8* held(CorvaneProvidersContractsValueBinary* self, gsize* size) {
    *size = 0;
    // The count was zeroed first because a null GBytes never reaches g_bytes_get_data. The pointer
    // returned is borrowed and lasts only as long as this GBytes is kept alive.
    GBytes* bytes = priv(self)->bytes.get();
    return bytes ? static_cast<const guint8*>(g_bytes_get_data(bytes, size)) : nullptr;
}

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    // Boxing a GBytes takes a reference, so the GValue stays valid after the content is replaced;
    // null passes through as a null box.
    if (id == PROP_ITSVALUE) g_value_set_boxed(value, priv(VB(obj))->bytes.get());
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    // The public setter does the work because it also notifies: the property is marked for
    // explicit notification, so g_object_set emits nothing by itself.
    if (id == PROP_ITSVALUE)
        corvane_providers_contracts_value_binary_set_itsvalue(VB(obj), static_cast<GBytes*>(g_value_get_boxed(value)));
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void finalize(GObject* obj) {
    // Undoes the priv_construct of init while the instance is still whole; chaining up to the
    // parent comes last.
    corvane::priv_destroy(priv(VB(obj)));
    G_OBJECT_CLASS(corvane_providers_contracts_value_binary_parent_class)->finalize(obj);
}

// Text when every held byte reads as UTF-8, hexadecimal otherwise. The whole length is judged: a zero
// byte is not valid text, so bytes holding one print as hexadecimal and none of them is hidden.
static gchar* binary_to_string(CorvaneProvidersContractsValueObject* s) {
    gsize size = 0;
    const guint8* data = held(VB(s), &size);
    // Covers a null GBytes as well as an empty one, and keeps a null pointer away from the calls
    // below.
    if (!size) return g_strdup("");
    const auto* text = reinterpret_cast<const gchar*>(data);
    // The length is signed here and a negative one would mean zero-terminated text, hence the
    // range check before the cast. For example, bytes 41 42 give "AB", while 41 00 fail the test
    // and give "4100". The held bytes have no terminator, so g_strndup adds one.
    if (size <= G_MAXSSIZE && g_utf8_validate(text, gssize(size), nullptr)) return g_strndup(text, size);
    return corvane_providers_contracts_value_binary_to_hexadecimal(VB(s));
}

static void corvane_providers_contracts_value_binary_class_init(CorvaneProvidersContractsValueBinaryClass* klass) {
    auto* vc = CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT_CLASS(klass);
    // Expects an unset GValue, since g_value_init is called on it. The GValue shares the held
    // GBytes by reference; the bytes are not copied.
    vc->to_value = [](CorvaneProvidersContractsValueObject* s, GValue* r) {
        g_value_init(r, G_TYPE_BYTES);
        g_value_set_boxed(r, priv(VB(s))->bytes.get());
    };
    vc->to_string = binary_to_string;
    // g_bytes_new copies the bytes, so the clone shares no memory with its source. Null content
    // becomes an empty, non-null GBytes, as held() then gives null and 0. The created type is
    // fixed to binary, so a derived type has to supply its own clone to keep its type.
    vc->clone = [](CorvaneProvidersContractsValueObject* s) {
        gsize size = 0;
        const guint8* data = held(VB(s), &size);
        auto* copy = VB(corvane_providers_contracts_value_object_construct(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_BINARY));
        priv(copy)->bytes.reset(g_bytes_new(data, size));
        return CORVANE_PROVIDERS_CONTRACTS_IVALUE(copy);
    };
    vc->get_name = [](CorvaneProvidersContractsValueObject*) -> const gchar* { return "binary"; };
    vc->get_data_type = [](CorvaneProvidersContractsValueObject*) { return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BINARY; };
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->finalize = finalize;
    // The accessors above have to be set first: GObject refuses to install a readable or writable
    // property on a class that lacks them.
    props[PROP_ITSVALUE] = g_param_spec_boxed("itsvalue", "itsvalue", "itsvalue", G_TYPE_BYTES,
                                              GParamFlags(G_PARAM_READWRITE | G_PARAM_EXPLICIT_NOTIFY |
                                                          G_PARAM_STATIC_STRINGS));
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_providers_contracts_value_binary_init(CorvaneProvidersContractsValueBinary* self) {
    // Runs during object creation, before construct stores anything, so bytes is a live member by
    // the time it is reset. Starting from an empty GBytes means that an object made by
    // g_object_new alone does not return null from the getter.
    corvane::priv_construct(priv(self))->bytes.reset(g_bytes_new(nullptr, 0));
}

// `object_type` lets a derived type, such as the blob value, build its instance through this same
// code.
CorvaneProvidersContractsValueBinary* corvane_providers_contracts_value_binary_construct(GType object_type,
                                                                                         const guint8* data,
                                                                                         gint32 length) {
    // Checked before the cast to gsize, where -1 would turn into a huge count, and before the
    // object exists, so a refused call leaves nothing to free.
    g_return_val_if_fail(length >= 0, nullptr);
    g_return_val_if_fail(data != NULL || length == 0, nullptr);
    auto* self = VB(corvane_providers_contracts_value_object_construct(object_type));
    priv(self)->bytes.reset(g_bytes_new(data, gsize(length)));
    return self;
}

CorvaneProvidersContractsValueBinary* corvane_providers_contracts_value_binary_new(const guint8* data, gint32 length) {
    return corvane_providers_contracts_value_binary_construct(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_BINARY, data,
                                                              length);
}

// A caller that keeps the result across a later set or load must take its own reference, since
// either one drops the reference held here.
GBytes* corvane_providers_contracts_value_binary_get_itsvalue(CorvaneProvidersContractsValueBinary* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->bytes.get();
}

void corvane_providers_contracts_value_binary_set_itsvalue(CorvaneProvidersContractsValueBinary* self, GBytes* bytes) {
    g_return_if_fail(self != NULL);
    auto* p = priv(self);
    // Pointers are compared, not contents: an equal but separate GBytes still replaces the held
    // one. The new reference is taken before the old one is released. Listeners are notified on
    // every call, also when the pointer is the same.
    if (bytes != p->bytes.get()) p->bytes.reset(bytes ? g_bytes_ref(bytes) : nullptr);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_ITSVALUE]);
}

guint8* corvane_providers_contracts_value_binary_to_bytes(CorvaneProvidersContractsValueBinary* self, gint32* length) {
    // Cleared ahead of the checks, so every early return leaves a count of 0 next to the null
    // result.
    if (length) *length = 0;
    g_return_val_if_fail(self != NULL, nullptr);
    gsize size = 0;
    const guint8* data = held(self, &size);
    if (!size) return nullptr;
    // The count is a 32-bit integer; larger contents are read through the held GBytes.
    g_return_val_if_fail(size <= G_MAXINT32, nullptr);
    if (length) *length = gint32(size);
    return static_cast<guint8*>(g_memdup2(data, size));
}

gchar* corvane_providers_contracts_value_binary_to_hexadecimal(CorvaneProvidersContractsValueBinary* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    static const char digits[] = "0123456789ABCDEF";
    gsize size = 0;
    const guint8* data = held(self, &size);
    // Two characters per byte and a terminator. With no bytes this is a single character and the
    // loop does not run, so the result is an empty string, not null.
    auto* out = static_cast<gchar*>(g_malloc(size * 2 + 1));
    for (gsize i = 0; i < size; ++i) {
        // High half first: the byte 0x3F gives '3' and then 'F'.
        out[2 * i] = digits[data[i] >> 4];
        out[2 * i + 1] = digits[data[i] & 0x0F];
    }
    out[size * 2] = '\0';
    return out;
}

// Handed to load_file_async as the step that puts the file's contents into the value. It takes its
// own reference, so it does not depend on how long the helper keeps its one; nothing here can
// fail, so the error is left alone.
static gboolean store_bytes(GObject* source, GBytes* contents, GError**) {
    priv(VB(source))->bytes.reset(g_bytes_ref(contents));
    return TRUE;
}

void corvane_providers_contracts_value_binary_load(CorvaneProvidersContractsValueBinary* self, const gchar* filename,
                                                   GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(filename != NULL);
    // This function's own address identifies the operation; load_finish passes the same one, so
    // the result of a save can be told from that of a load.
    corvane::values::load_file_async(G_OBJECT(self), filename, store_bytes,
                                     reinterpret_cast<gpointer>(corvane_providers_contracts_value_binary_load),
                                     callback, user_data);
}

void corvane_providers_contracts_value_binary_load_finish(CorvaneProvidersContractsValueBinary* self,
                                                          GAsyncResult* result, GError** error) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(result != NULL);
    corvane::values::file_operation_finish(G_OBJECT(self), result,
                                           reinterpret_cast<gpointer>(corvane_providers_contracts_value_binary_load),
                                           error);
}

void corvane_providers_contracts_value_binary_save(CorvaneProvidersContractsValueBinary* self, const gchar* filename,
                                                   GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(filename != NULL);
    // Passes the GBytes held at this moment, which may be null. A later set swaps the pointer and
    // does not alter these bytes.
    corvane::values::save_file_async(G_OBJECT(self), filename, priv(self)->bytes.get(),
                                     reinterpret_cast<gpointer>(corvane_providers_contracts_value_binary_save),
                                     callback, user_data);
}

void corvane_providers_contracts_value_binary_save_finish(CorvaneProvidersContractsValueBinary* self,
                                                          GAsyncResult* result, GError** error) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(result != NULL);
    corvane::values::file_operation_finish(G_OBJECT(self), result,
                                           reinterpret_cast<gpointer>(corvane_providers_contracts_value_binary_save),
                                           error);
}

gboolean corvane_providers_contracts_value_binary_write(CorvaneProvidersContractsValueBinary* self,
                                                        GOutputStream* stream, GError** error) {
    g_return_val_if_fail(self != NULL, FALSE);
    g_return_val_if_fail(stream != NULL, FALSE);
    gsize size = 0;
    const guint8* data = held(self, &size);
    // A stream may take fewer bytes than offered; keep writing until all are out.
    return g_output_stream_write_all(stream, data, size, nullptr, nullptr, error);
}

// `data` may be null when `size` is 0, as the loop then reads nothing. The two extra characters
// reserved are the backslash and the x, so bytes 0A FF give \x0aff, six characters in all.
std::string corvane::values::bytea_text(const guint8* data, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string text = "\\x";
    text.reserve(2 + size * 2);
    for (size_t i = 0; i < size; ++i) {
        text += digits[data[i] >> 4];
        text += digits[data[i] & 15];
    }
    return text;
}

std::string corvane::values::bytea_text(CorvaneProvidersContractsValueBinary* value) {
    gsize size = 0;
    // A null value gives the same text as an empty one, the prefix alone.
    const guint8* data = value ? held(value, &size) : nullptr;
    return bytea_text(data, size);
}
