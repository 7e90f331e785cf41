#include "Brennic/Transform/isynchronize.hpp"

#include <gio/gio.h>

G_DEFINE_INTERFACE(CorvaneBrennicTransformISynchronize, corvane_brennic_transform_isynchronize, G_TYPE_OBJECT)

static void corvane_brennic_transform_isynchronize_default_init(CorvaneBrennicTransformISynchronizeInterface*) {}

#define IFACE(self) CORVANE_BRENNIC_TRANSFORM_ISYNCHRONIZE_GET_IFACE(self)

static void not_supported(GError** error) {
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED, "This engine does not compare.");
}

GObject* corvane_brennic_transform_isynchronize_preview(CorvaneBrennicTransformISynchronize* self, GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_TRANSFORM_IS_ISYNCHRONIZE(self), nullptr);
    g_return_val_if_fail(error == NULL || *error == NULL, nullptr);
    if (!IFACE(self)->preview) {
        not_supported(error);
        return nullptr;
    }
    return IFACE(self)->preview(self, error);
}

GeeArrayList* corvane_brennic_transform_isynchronize_generate(CorvaneBrennicTransformISynchronize* self, GError** error) {
    g_return_val_if_fail(CORVANE_BRENNIC_TRANSFORM_IS_ISYNCHRONIZE(self), nullptr);
    g_return_val_if_fail(error == NULL || *error == NULL, nullptr);
    if (!IFACE(self)->generate) {
        not_supported(error);
        return nullptr;
    }
    return IFACE(self)->generate(self, error);
}
