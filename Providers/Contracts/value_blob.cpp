/*
 * Derives from the binary value and changes only what tells the two apart: the name, the data type
 * and the type that clone creates. Storage, text, the property and file transfer are inherited, so
 * the code here reaches the bytes through the binary value's public functions.
 */
#include "Providers/Contracts/value_blob.hpp"

// Adds no fields. The parent has to be the first member, as GObject casts between the two types
// rely on a shared address.
struct _CorvaneProvidersContractsValueBlob {
    CorvaneProvidersContractsValueBinary parent_instance;
};

G_DEFINE_TYPE(CorvaneProvidersContractsValueBlob, corvane_providers_contracts_value_blob,
              CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_BINARY)

static void corvane_providers_contracts_value_blob_class_init(CorvaneProvidersContractsValueBlobClass* klass) {
    auto* vc = CORVANE_PROVIDERS_CONTRACTS_VALUE_OBJECT_CLASS(klass);
    // Needed because the inherited clone creates a plain binary value.
    vc->clone = [](CorvaneProvidersContractsValueObject* s) {
        // A separate copy of the bytes; a value whose bytes were set to null clones to zero bytes.
        GBytes* bytes = corvane_providers_contracts_value_binary_get_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_BINARY(s));
        gsize size = 0;
        const auto* data = bytes ? static_cast<const guint8*>(g_bytes_get_data(bytes, &size)) : nullptr;
        auto* copy = corvane_providers_contracts_value_blob_new(nullptr, 0);
        GBytes* fresh = g_bytes_new(data, size);
        corvane_providers_contracts_value_binary_set_itsvalue(CORVANE_PROVIDERS_CONTRACTS_VALUE_BINARY(copy), fresh);
        // The setter took its own reference, so this drops the one from g_bytes_new and leaves the
        // clone as sole owner.
        g_bytes_unref(fresh);
        return CORVANE_PROVIDERS_CONTRACTS_IVALUE(copy);
    };
    vc->get_name = [](CorvaneProvidersContractsValueObject*) -> const gchar* { return "blob"; };
    vc->get_data_type = [](CorvaneProvidersContractsValueObject*) { return CORVANE_PROVIDERS_CONTRACTS_DATA_TYPE_BLOB; };
}

static void corvane_providers_contracts_value_blob_init(CorvaneProvidersContractsValueBlob*) {}

// When the binary constructor refuses its arguments it returns null, and the cast passes that null
// on to the caller.
CorvaneProvidersContractsValueBlob* corvane_providers_contracts_value_blob_construct(GType object_type,
                                                                                     const guint8* data,
                                                                                     gint32 length) {
    return CORVANE_PROVIDERS_CONTRACTS_VALUE_BLOB(
        corvane_providers_contracts_value_binary_construct(object_type, data, length));
}

CorvaneProvidersContractsValueBlob* corvane_providers_contracts_value_blob_new(const guint8* data, gint32 length) {
    return corvane_providers_contracts_value_blob_construct(CORVANE_PROVIDERS_CONTRACTS_TYPE_VALUE_BLOB, data, length);
}
