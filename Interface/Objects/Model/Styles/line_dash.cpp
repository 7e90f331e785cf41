/*
 * Stores a dash pattern as a vector of doubles and applies it to a cairo context. The pattern
 * arrives as an array or as comma-separated text, each replacing the old one completely, and can
 * be written back as text. Entries are not checked on the way in; whether cairo can draw them is
 * decided each time the pattern is applied.
 */
#include "Interface/Objects/Model/Styles/line_dash.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "Common/private.hpp"
#include "Common/ref.hpp"

struct _CorvaneInterfaceModelLineDash {
    GObject parent_instance;
};

struct CorvaneInterfaceModelLineDashPrivate {
    std::vector<double> pattern;
};

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceModelLineDash, corvane_interface_model_line_dash, G_TYPE_OBJECT)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceModelLineDash, corvane_interface_model_line_dash)

static void finalize(GObject* obj) {
    // GObject frees the private memory without running C++ destructors, so the vector is destroyed
    // by hand, before the parent's finalize.
    corvane::priv_destroy(priv(CORVANE_INTERFACE_MODEL_LINE_DASH(obj)));
    G_OBJECT_CLASS(corvane_interface_model_line_dash_parent_class)->finalize(obj);
}

static void corvane_interface_model_line_dash_class_init(CorvaneInterfaceModelLineDashClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize;
}

static void corvane_interface_model_line_dash_init(CorvaneInterfaceModelLineDash* self) {
    // Builds the vector in place; it must exist before the constructor function calls set_pattern.
    corvane::priv_construct(priv(self));
}

CorvaneInterfaceModelLineDash* corvane_interface_model_line_dash_new(const gdouble* pattern, gint count) {
    auto* self = CORVANE_INTERFACE_MODEL_LINE_DASH(g_object_new(CORVANE_INTERFACE_MODEL_TYPE_LINE_DASH, nullptr));
    corvane_interface_model_line_dash_set_pattern(self, pattern, count);
    return self;
}

void corvane_interface_model_line_dash_set_pattern(CorvaneInterfaceModelLineDash* self, const gdouble* pattern,
                                                   gint count) {
    g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_LINE_DASH(self));
    // NULL is accepted together with a count of 0 or less, which leaves the pattern empty.
    g_return_if_fail(pattern != NULL || count <= 0);
    auto& p = priv(self)->pattern;
    p.clear();
    if (count > 0) p.assign(pattern, pattern + count);
}

const gdouble* corvane_interface_model_line_dash_get_pattern(CorvaneInterfaceModelLineDash* self, gint* count) {
    g_return_val_if_fail(CORVANE_INTERFACE_MODEL_IS_LINE_DASH(self), nullptr);
    const auto& p = priv(self)->pattern;
    if (count) *count = gint(p.size());
    // The pointer goes into the vector, so it is stale once set_pattern or parse changes the
    // pattern.
    return p.empty() ? nullptr : p.data();
}

void corvane_interface_model_line_dash_apply(CorvaneInterfaceModelLineDash* self, cairo_t* ctx) {
    g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_LINE_DASH(self));
    g_return_if_fail(ctx != NULL);
    const auto& p = priv(self)->pattern;
    bool drawable = false;
    // One bad entry settles the matter, while a good pattern needs at least one entry above 0: {7,
    // 3} and {0, 4} are dashed, {0, 0} and {5, -1} are solid. An empty pattern skips the loop and
    // is solid too.
    for (double v : p) {
        if (!std::isfinite(v) || v < 0) { drawable = false; break; }
        if (v > 0) drawable = true;
    }
    if (drawable) cairo_set_dash(ctx, p.data(), int(p.size()), 0);
    else cairo_set_dash(ctx, nullptr, 0, 0);
}

void corvane_interface_model_line_dash_reset(CorvaneInterfaceModelLineDash* self, cairo_t* ctx) {
    g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_LINE_DASH(self));
    g_return_if_fail(ctx != NULL);
    cairo_set_dash(ctx, nullptr, 0, 0);
}

void corvane_interface_model_line_dash_parse(CorvaneInterfaceModelLineDash* self, const gchar* text) {
    g_return_if_fail(CORVANE_INTERFACE_MODEL_IS_LINE_DASH(self));
    g_return_if_fail(text != NULL);
    auto& p = priv(self)->pattern;
    p.clear();
    if (!*text) return;
    corvane::StrV pieces(g_strsplit(text, ",", -1));
    // The ASCII variant reads a point as the decimal sign in every locale, so "1.5,2" gives 1.5
    // and 2.
    for (char** piece = pieces.get(); *piece; piece++) p.push_back(g_ascii_strtod(*piece, nullptr));
}

gchar* corvane_interface_model_line_dash_to_string(CorvaneInterfaceModelLineDash* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_MODEL_IS_LINE_DASH(self), nullptr);
    std::string text;
    char number[G_ASCII_DTOSTR_BUF_SIZE];
    for (double v : priv(self)->pattern) {
        // Fractions are rounded away, so a pattern of 1.25 and 3 becomes "1,3" and parses back as
        // 1 and 3.
        text += g_ascii_formatd(number, sizeof number, "%.0f", v);
        text += ',';
    }
    // Drops the comma after the last number; pop_back on an empty string would be undefined.
    if (!text.empty()) text.pop_back();
    return g_strdup(text.c_str());
}
