#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_MODEL_TYPE_LINE_DASH (corvane_interface_model_line_dash_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceModelLineDash, corvane_interface_model_line_dash, CORVANE_INTERFACE_MODEL,
                     LINE_DASH, GObject)

// A dash pattern: alternating drawn and skipped lengths in pixels; empty is a solid line.
CorvaneInterfaceModelLineDash* corvane_interface_model_line_dash_new(const gdouble* pattern, gint count);
void corvane_interface_model_line_dash_set_pattern(CorvaneInterfaceModelLineDash* self, const gdouble* pattern,
                                                   gint count);
// The pattern (owned by the dash) and its length.
const gdouble* corvane_interface_model_line_dash_get_pattern(CorvaneInterfaceModelLineDash* self, gint* count);
// Sets the pattern on `ctx` at offset 0. A pattern cairo refuses (every entry 0, or a negative or
// non-finite entry) is drawn solid, so the context never goes into an error state.
void corvane_interface_model_line_dash_apply(CorvaneInterfaceModelLineDash* self, cairo_t* ctx);
// A solid line on `ctx`; the stored pattern is kept.
void corvane_interface_model_line_dash_reset(CorvaneInterfaceModelLineDash* self, cairo_t* ctx);
// Replaces the pattern with the numbers of the text, split at every comma ("5," gives 5 and 0;
// unreadable pieces give 0; an empty text gives an empty pattern).
void corvane_interface_model_line_dash_parse(CorvaneInterfaceModelLineDash* self, const gchar* text);
// The numbers written "%.0f" and joined by commas; "" for an empty pattern. A new string.
gchar* corvane_interface_model_line_dash_to_string(CorvaneInterfaceModelLineDash* self);

G_END_DECLS
