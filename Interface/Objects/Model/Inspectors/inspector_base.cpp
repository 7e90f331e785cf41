#include "Interface/Objects/Model/Inspectors/inspector_base.hpp"

#include "Interface/Objects/Model/Nodes/image.hpp"

#include <glib/gi18n-lib.h>

#include <climits>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "Common/log.hpp"
#include "Common/main_loop.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Compat/spin_row.hpp"
#include "Interface/Dialogs/text_view_dialog.hpp"
#include "Interface/Helpers/color_helper.hpp"
#include "Interface/Objects/Model/Inspectors/iinspect.hpp"
#include "Interface/Objects/Model/Nodes/line.hpp"
#include "Interface/Objects/Model/canvas.hpp"
#include "Interface/Objects/Model/common.hpp"

using Base = CorvaneInterfaceModelInspectorBase;
using Node = CorvaneInterfaceModelNode;
using corvane::CString;

struct CorvaneInterfaceModelInspectorBasePrivate {
    corvane::Ref<Node> node;
    std::unordered_map<std::string, GtkWidget*> rows;  // template children, owned by the page
    // The page is being bound: the rows are filled from the node, which is no edit of the user's.
    bool binding = false;
    // An edit under way: the node's values before its first write, looked at again once the
    // writes of one change are done (a row's new text arrives as a deletion and an insertion).
    corvane::Ref<Node> edited;
    std::string before;
    guint check = 0;
    // The shown node's geometry is followed (a drag on the canvas moves or sizes it): the node
    // watched and the handler, and whether a row is being set from it or is writing into it.
    corvane::Ref<Node> watched;
    gulong watch = 0;
    bool following = false;
    bool writing = false;
};

static void iinspect_init(CorvaneInterfaceModelIInspectInterface* iface);

G_DEFINE_TYPE_WITH_CODE(CorvaneInterfaceModelInspectorBase, corvane_interface_model_inspector_base,
                        ADW_TYPE_PREFERENCES_PAGE,
                        G_ADD_PRIVATE(CorvaneInterfaceModelInspectorBase)
                        G_IMPLEMENT_INTERFACE(CORVANE_INTERFACE_MODEL_TYPE_IINSPECT, iinspect_init))
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceModelInspectorBase, corvane_interface_model_inspector_base)

namespace {

Node* bound(Base* self) { return priv(self)->node.get(); }

const char* text_of(GtkEditable* editable) { return corvane::str_or(gtk_editable_get_text(editable)); }

CorvaneInterfaceModelStyle* style_of(Node* node) { return corvane_interface_model_node_get_style(node); }

// The readable values of `object` as text, one after the other, those named in `skip` left out.
void append_values(std::string& out, GObject* object, std::initializer_list<const char*> skip) {
    guint count = 0;
    GParamSpec** specs = g_object_class_list_properties(G_OBJECT_GET_CLASS(object), &count);
    for (guint i = 0; i < count; i++) {
        GParamSpec* spec = specs[i];
        if (!(spec->flags & G_PARAM_READABLE) || G_TYPE_IS_OBJECT(spec->value_type)) continue;
        bool skipped = false;
        for (const char* name : skip) skipped = skipped || g_str_equal(spec->name, name);
        if (skipped) continue;
        corvane::Value value;
        g_value_init(&value, spec->value_type);
        g_object_get_property(object, spec->name, &value);
        CString text(spec->value_type == GDK_TYPE_RGBA && g_value_get_boxed(&value)
                         ? gdk_rgba_to_string(static_cast<const GdkRGBA*>(g_value_get_boxed(&value)))
                         : g_strdup_value_contents(&value));
        out += spec->name;
        out += '=';
        out += corvane::str_or(text.get());
        out += '\n';
    }
    g_free(specs);
}

// What the inspector can change of a node: its own values (not its interaction mode), its style's,
// and its dash pattern.
std::string values_of(Node* node) {
    std::string out;
    append_values(out, G_OBJECT(node), {"mode"});
    if (auto* style = style_of(node)) {
        append_values(out, G_OBJECT(style), {});
        CString dash(corvane_interface_model_line_dash_to_string(corvane_interface_model_style_get_line_dash(style)));
        out += corvane::str_or(dash.get());
    }
    return out;
}

// The end of an edit: when the node's values differ from those before it, its diagram is told
// that the model changed, which marks the page.
void finish_edit(Base* self) {
    auto* p = priv(self);
    if (p->check) g_source_remove(p->check);
    p->check = 0;
    auto node = std::move(p->edited);
    if (!node || values_of(node.get()) == p->before) return;
    if (auto* canvas = corvane_interface_model_node_get_canvas(node.get())) corvane::model::canvas_changed(canvas);
}

// Runs `write` on the bound node and redraws it; nothing without a node. Outside of binding, the
// writes of one change are compared with the node as it was before them once they are all done
// (before any other event is handled), so that a text replaced by a deletion and an insertion
// counts as what it ends as.
template <typename Fn> void with_node(Base* self, Fn&& write) {
    Node* node = bound(self);
    auto* p = priv(self);
    // A row set from the node's own change writes nothing back.
    if (!node || p->following) return;
    auto hold = corvane::retain(node);
    if (!p->binding) {
        if (p->edited && p->edited.get() != node) finish_edit(self);
        if (!p->edited) {
            p->edited = hold;
            p->before = values_of(node);
            p->check = g_idle_add_full(
                G_PRIORITY_HIGH,
                [](gpointer data) {
                    auto* page = static_cast<Base*>(data);
                    priv(page)->check = 0;
                    finish_edit(page);
                    return G_SOURCE_REMOVE;
                },
                self, nullptr);
        }
    }
    const bool outer = p->writing;
    p->writing = true;
    write(node);
    p->writing = outer;
    corvane_interface_model_node_redraw(node);
}

template <typename Fn> void with_style(Base* self, Fn&& write) {
    with_node(self, [&](Node* node) {
        if (auto* style = style_of(node)) write(style);
    });
}

// ---- What the rows take ------------------------------------------------------------------------
//
// A row's text is stored only when it reads whole as what the row holds and lies in the row's
// range; otherwise the node keeps its value, the row says why beside its field, and once the user
// leaves the field (or presses Enter) it shows the stored value again, with the word still there
// until the next value is taken.

enum class Field { Left, Top, Width, Height, Padding, Opacity, LineWidth, FillColor, FontColor, LineColor, Dash };

// The largest position, size and dash length: the canvas is at most this big.
constexpr double kCanvasMax = 500000;

struct Range {
    double lower, upper;
    bool whole;
};

Range range_of(Field field) {
    switch (field) {
    case Field::Left:
    case Field::Top: return {0, kCanvasMax, false};
    // A node of no width or height could be neither seen nor picked on the canvas.
    case Field::Width:
    case Field::Height: return {1, kCanvasMax, false};
    default: return {0, 100, true};
    }
}

bool is_number_field(Field field) { return field <= Field::LineWidth; }
bool is_colour_field(Field field) { return field >= Field::FillColor && field <= Field::LineColor; }

// `text` as a number as people write it: blanks around, an optional sign, digits with an optional
// fraction after "." (`whole`: digits only). Nothing else (no exponent, no "inf").
bool read_number(const std::string& text, bool whole, double& out) {
    size_t i = 0, n = text.size();
    auto blank = [&](size_t at) { return at < n && g_ascii_isspace(text[at]); };
    while (blank(i)) i++;
    while (n > i && g_ascii_isspace(text[n - 1])) n--;
    const size_t start = i;
    if (i < n && (text[i] == '+' || text[i] == '-')) i++;
    size_t digits = 0;
    while (i < n && g_ascii_isdigit(text[i])) i++, digits++;
    if (!whole && i < n && text[i] == '.') {
        i++;
        while (i < n && g_ascii_isdigit(text[i])) i++, digits++;
    }
    if (digits == 0 || i != n) return false;
    out = g_ascii_strtod(text.substr(start, n - start).c_str(), nullptr);
    return std::isfinite(out);
}

// `text` as colour text: "#" and six hexadecimal digits, and optionally two more for the opacity
// in percent (hexadecimal, "00" to "64"), blanks around allowed.
bool read_colour(const std::string& text, GdkRGBA& out, bool& opacity_too_high) {
    opacity_too_high = false;
    CString stripped(g_strstrip(g_strdup(text.c_str())));
    const std::string t = stripped.get();
    if ((t.size() != 7 && t.size() != 9) || t[0] != '#') return false;
    for (size_t i = 1; i < t.size(); i++)
        if (!g_ascii_isxdigit(t[i])) return false;
    if (t.size() == 9 && g_ascii_xdigit_value(t[7]) * 16 + g_ascii_xdigit_value(t[8]) > 100) {
        opacity_too_high = true;
        return false;
    }
    corvane_interface_helpers_color_helper_rgba_from_color_text(t.c_str(), &out);
    return true;
}

// `text` as a dash list: whole numbers separated by commas or blanks; no text is a solid line.
bool read_dash(const std::string& text, std::vector<double>& out, bool& too_long) {
    too_long = false;
    out.clear();
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ',' || g_ascii_isspace(text[i])) {
            i++;
            continue;
        }
        const size_t start = i;
        while (i < text.size() && g_ascii_isdigit(text[i])) i++;
        if (i == start || (i < text.size() && text[i] != ',' && !g_ascii_isspace(text[i]))) return false;
        const double value = g_ascii_strtod(text.substr(start, i - start).c_str(), nullptr);
        if (value > kCanvasMax) too_long = true;
        out.push_back(value);
    }
    return !too_long;
}

std::string number_text(double value) {
    char buffer[G_ASCII_DTOSTR_BUF_SIZE];
    return g_ascii_formatd(buffer, sizeof buffer, "%.15g", value);
}

double stored_number(Node* node, Field field) {
    auto* style = style_of(node);
    switch (field) {
    case Field::Left: return corvane_interface_model_node_get_left(node);
    case Field::Top: return corvane_interface_model_node_get_top(node);
    case Field::Width: return corvane_interface_model_node_get_width(node);
    case Field::Height: return corvane_interface_model_node_get_height(node);
    case Field::Padding: return style ? corvane_interface_model_style_get_padding(style) : 0;
    case Field::Opacity: return style ? corvane_interface_model_style_get_opacity(style) : 0;
    default: return style ? corvane_interface_model_style_get_line_width(style) : 0;
    }
}

// The text a row shows for what the node holds.
std::string stored_text(Node* node, Field field) {
    if (is_number_field(field)) return number_text(stored_number(node, field));
    auto* style = style_of(node);
    if (!style) return {};
    if (field == Field::Dash) {
        CString dash(corvane_interface_model_line_dash_to_string(corvane_interface_model_style_get_line_dash(style)));
        return corvane::str_or(dash.get());
    }
    GdkRGBA rgba;
    if (field == Field::FillColor) corvane_interface_model_style_get_fill_color(style, &rgba);
    else if (field == Field::FontColor) corvane_interface_model_style_get_font_color(style, &rgba);
    else corvane_interface_model_style_get_line_color(style, &rgba);
    CString text(corvane_interface_helpers_color_helper_color_text_from_rgba(&rgba, TRUE));
    return corvane::str_or(text.get());
}

// What a row's text stands for, or why it stands for nothing the row can hold.
struct Reading {
    bool ok = false;
    double number = 0;
    GdkRGBA colour{};
    std::vector<double> dash;
    std::string why;
};

Reading read_field(Field field, const std::string& text) {
    Reading r;
    CString quoted(g_strdup_printf("“%s”", text.c_str()));
    if (is_number_field(field)) {
        const Range range = range_of(field);
        CString stripped(g_strstrip(g_strdup(text.c_str())));
        if (!*stripped.get()) {
            r.why = _("No number is typed");
        } else if (!read_number(text, range.whole, r.number)) {
            CString why(g_strdup_printf(range.whole ? _("%s is not a whole number") : _("%s is not a number"), quoted.get()));
            r.why = why.get();
        } else if (r.number < range.lower || r.number > range.upper) {
            CString why(g_strdup_printf(_("%s is not between %s and %s"), stripped.get(), number_text(range.lower).c_str(),
                                        number_text(range.upper).c_str()));
            r.why = why.get();
        } else {
            r.ok = true;
        }
    } else if (is_colour_field(field)) {
        bool too_high = false;
        r.ok = read_colour(text, r.colour, too_high);
        if (!r.ok) {
            CString why(too_high ? g_strdup_printf(_("The opacity of %s is over 100 percent (its last two digits go up to 64)"),
                                                   quoted.get())
                                 : g_strdup_printf(_("%s is not a colour: # and six hexadecimal digits, and two more for the "
                                                     "opacity in percent (00 to 64)"),
                                                   quoted.get()));
            r.why = why.get();
        }
    } else {
        bool too_long = false;
        r.ok = read_dash(text, r.dash, too_long);
        if (!r.ok) {
            CString why(too_long ? g_strdup_printf(_("A dash of %s is longer than %s"), quoted.get(), number_text(kCanvasMax).c_str())
                                 : g_strdup_printf(_("%s is not a line style: whole numbers separated by commas "
                                                     "(10,5,20,5), or nothing for a solid line"),
                                                   quoted.get()));
            r.why = why.get();
        }
    }
    return r;
}

void write_field(Node* node, Field field, const Reading& r) {
    auto* style = style_of(node);
    switch (field) {
    case Field::Left: corvane_interface_model_node_set_left(node, r.number); return;
    case Field::Top: corvane_interface_model_node_set_top(node, r.number); return;
    case Field::Width: corvane_interface_model_node_set_width(node, r.number); return;
    case Field::Height: corvane_interface_model_node_set_height(node, r.number); return;
    default: break;
    }
    if (!style) return;
    switch (field) {
    case Field::Padding: corvane_interface_model_style_set_padding(style, int(r.number)); break;
    case Field::Opacity: corvane_interface_model_style_set_opacity(style, int(r.number)); break;
    case Field::LineWidth: corvane_interface_model_style_set_line_width(style, int(r.number)); break;
    case Field::FillColor: corvane_interface_model_style_set_fill_color(style, &r.colour); break;
    case Field::FontColor: corvane_interface_model_style_set_font_color(style, &r.colour); break;
    case Field::LineColor: corvane_interface_model_style_set_line_color(style, &r.colour); break;
    case Field::Dash:
        if (auto* dash = corvane_interface_model_style_get_line_dash(style))
            corvane_interface_model_line_dash_set_pattern(dash, r.dash.data(), gint(r.dash.size()));
        break;
    default: break;
    }
}

// What the node holds for a field, as a reading of it.
Reading stored_reading(Node* node, Field field) {
    Reading r;
    r.ok = true;
    auto* style = style_of(node);
    if (is_number_field(field)) {
        r.number = stored_number(node, field);
    } else if (!style) {
        r.ok = false;
    } else if (field == Field::Dash) {
        gint n = 0;
        const gdouble* values = corvane_interface_model_line_dash_get_pattern(corvane_interface_model_style_get_line_dash(style), &n);
        if (values) r.dash.assign(values, values + n);
    } else if (field == Field::FillColor) {
        corvane_interface_model_style_get_fill_color(style, &r.colour);
    } else if (field == Field::FontColor) {
        corvane_interface_model_style_get_font_color(style, &r.colour);
    } else {
        corvane_interface_model_style_get_line_color(style, &r.colour);
    }
    return r;
}

// Object data on a row's editable: the edit under way (what the node held when it began); its
// text was set back to the stored value after a refusal, so the word about the refusal stays; and
// the pending look at its final text.
constexpr const char* kEdit = "INSPECTOR.EDIT";
// The rows whose texts are read this way.
constexpr const char* kReviewedRows[] = {"left", "top", "width", "height", "padding", "object_opacity",
                                         "line_width", "fill_color", "font_color", "line_color", "line_style"};
constexpr const char* kKeepWord = "INSPECTOR.KEEP-WORD";
constexpr const char* kReview = "INSPECTOR.REVIEW";

// An edit of a field runs from its first change until the user leaves the field or presses Enter
// (or, for a text set while the field has no keyboard focus, until that change is done). Texts
// that can be stored are stored as they come; a text refused puts back what the node held before
// the edit, so that nothing typed on the way to it (the "#123456" of "#12345678") stays.
struct Edit {
    Field field;
    Reading origin;
};

const Reading* edit_origin(GtkEditable* editable) {
    auto* edit = static_cast<const Edit*>(g_object_get_data(G_OBJECT(editable), kEdit));
    return edit ? &edit->origin : nullptr;
}

void begin_edit(GtkEditable* editable, Node* node, Field field) {
    auto* edit = static_cast<const Edit*>(g_object_get_data(G_OBJECT(editable), kEdit));
    if (edit && edit->field == field) return;
    g_object_set_data_full(G_OBJECT(editable), kEdit, new Edit{field, stored_reading(node, field)},
                           [](gpointer data) { delete static_cast<Edit*>(data); });
}

void end_edit(GtkEditable* editable) { g_object_set_data(G_OBJECT(editable), kEdit, nullptr); }

bool has_focus(GtkEditable* editable) {
    GtkWidget* widget = GTK_WIDGET(editable);
    GtkRoot* root = gtk_widget_get_root(widget);
    GtkWidget* focus = root ? gtk_root_get_focus(root) : nullptr;
    return focus && (focus == widget || gtk_widget_is_ancestor(focus, widget));
}

// The row a field's word shows on: the spin row itself, or the action row around an entry.
AdwActionRow* word_row(GtkEditable* editable) {
    GtkWidget* w = GTK_WIDGET(editable);
    if (ADW_IS_ACTION_ROW(w)) return ADW_ACTION_ROW(w);
    GtkWidget* row = gtk_widget_get_ancestor(w, ADW_TYPE_ACTION_ROW);
    return row ? ADW_ACTION_ROW(row) : nullptr;
}

GtkWidget* find_spin(GtkWidget* widget) {
    if (GTK_IS_SPIN_BUTTON(widget)) return widget;
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child))
        if (GtkWidget* found = find_spin(child)) return found;
    return nullptr;
}

// The field that shows the "error" style: the spin button of a spin row, or the entry.
GtkWidget* styled_field(GtkEditable* editable) {
    GtkWidget* w = GTK_WIDGET(editable);
    if (!ADW_IS_ACTION_ROW(w)) return w;
    GtkWidget* spin = find_spin(w);
    return spin ? spin : w;
}

void mark_refused(GtkEditable* editable, bool refused) {
    if (refused) gtk_widget_add_css_class(styled_field(editable), "error");
    else gtk_widget_remove_css_class(styled_field(editable), "error");
}

void say(GtkEditable* editable, const std::string& word) {
    mark_refused(editable, !word.empty());
    AdwActionRow* row = word_row(editable);
    if (!row) return;
    CString escaped(g_markup_escape_text(word.c_str(), -1));
    if (g_strcmp0(adw_action_row_get_subtitle(row), escaped.get()) != 0) adw_action_row_set_subtitle(row, escaped.get());
}

// Looks at the final text of a change (a text set anew arrives as a deletion and an insertion):
// a refused text says why beside the field; a taken one puts the word away, unless it is the
// stored value shown again after a refusal.
void review(Base* self, GtkEditable* editable, Field field) {
    g_object_set_data(G_OBJECT(editable), kReview, nullptr);
    Node* node = bound(self);
    const bool keep_word = g_object_get_data(G_OBJECT(editable), kKeepWord) != nullptr;
    g_object_set_data(G_OBJECT(editable), kKeepWord, nullptr);
    // A text set while the user is elsewhere (the colour chooser's, say) is a whole edit.
    if (!has_focus(editable)) end_edit(editable);
    if (!node) return;
    const Reading r = read_field(field, text_of(editable));
    if (r.ok) {
        if (keep_word) mark_refused(editable, false);
        else say(editable, "");
        return;
    }
    const std::string stored = stored_text(node, field);
    CString stays(field == Field::Dash && stored.empty() ? g_strdup(_("It stays a solid line."))
                                                         : g_strdup_printf(_("It stays %s."), stored.c_str()));
    say(editable, r.why + ". " + stays.get());
}

void schedule_review(Base* self, GtkEditable* editable, Field field) {
    if (g_object_get_data(G_OBJECT(editable), kReview)) return;
    g_object_set_data(G_OBJECT(editable), kReview, GINT_TO_POINTER(1));
    corvane::idle_once(
        [page = corvane::retain(self), held = corvane::retain(editable), field] { review(page.get(), held.get(), field); },
        G_PRIORITY_HIGH);
}

// A row's text changed: stored when it reads as what the row holds, else the node goes back to
// what it held when the edit began; looked at once the change is done.
void take(Base* self, GtkEditable* editable, Field field) {
    auto* p = priv(self);
    Node* node = bound(self);
    if (!node || p->following) return;
    begin_edit(editable, node, field);
    const Reading r = read_field(field, text_of(editable));
    const Reading* origin = edit_origin(editable);
    if (r.ok) with_node(self, [&](Node* n) { write_field(n, field, r); });
    else if (origin && origin->ok) with_node(self, [&](Node* n) { write_field(n, field, *origin); });
    schedule_review(self, editable, field);
}

// The user left an entry row (or pressed Enter in it): the edit ends, and the row shows what is
// stored.
void show_stored(Base* self, GtkEditable* editable, Field field) {
    end_edit(editable);
    Node* node = bound(self);
    if (!node) return;
    const std::string stored = stored_text(node, field);
    const std::string shown = text_of(editable);
    if (shown == stored) return;
    if (!read_field(field, shown).ok) g_object_set_data(G_OBJECT(editable), kKeepWord, GINT_TO_POINTER(1));
    gtk_editable_set_text(editable, stored.c_str());
}

// The spin button reads its text into its value (Enter, leaving it, a step): the edit ends, and a
// refused text reads as the stored value, which the button then shows.
gint spin_input(GtkSpinButton* spin, double* value, gpointer data) {
    auto* self = CORVANE_INTERFACE_MODEL_INSPECTOR_BASE(data);
    Node* node = bound(self);
    auto* editable = static_cast<GtkEditable*>(g_object_get_data(G_OBJECT(spin), "INSPECTOR.EDITABLE"));
    if (!node || !editable) return FALSE;
    const Field field = Field(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(spin), "INSPECTOR.FIELD")));
    const Reading r = read_field(field, text_of(GTK_EDITABLE(spin)));
    end_edit(editable);
    if (r.ok) {
        *value = r.number;
    } else {
        *value = stored_number(node, field);
        g_object_set_data(G_OBJECT(editable), kKeepWord, GINT_TO_POINTER(1));
    }
    return TRUE;
}

GtkSpinButton* spin_of(GtkWidget* widget) {
    GtkWidget* found = find_spin(widget);
    return found ? GTK_SPIN_BUTTON(found) : nullptr;
}

// The sender's changed property as an integer; false when it does not read as one.
bool integer_property(GObject* sender, GParamSpec* pspec, int& out) {
    GParamSpec* own = g_object_class_find_property(G_OBJECT_GET_CLASS(sender), pspec->name);
    if (!own) return false;
    corvane::Value raw, as_int;
    g_value_init(&raw, own->value_type);
    g_object_get_property(sender, own->name, &raw);
    g_value_init(&as_int, G_TYPE_INT);
    if (!g_value_transform(&raw, &as_int)) return false;
    out = g_value_get_int(&as_int);
    return true;
}

// The position of a combo row: GTK_INVALID_LIST_POSITION (no choice) reads as -1 and is skipped.
template <typename Set> void arrow_change(Base* self, GObject* sender, GParamSpec* pspec, Set set) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(sender != NULL);
    g_return_if_fail(pspec != NULL);
    int value = 0;
    if (!bound(self) || !integer_property(sender, pspec, value) || value < 0) return;
    with_node(self, [&](Node* node) {
        set(CORVANE_INTERFACE_MODEL_IS_LINE(node) ? CORVANE_INTERFACE_MODEL_LINE(node) : nullptr,
            CorvaneInterfaceModelArrowKind(value));
    });
}

using EditableHandler = void (*)(Base*, GtkEditable*);

struct SpinRow {
    const char* name;
    EditableHandler handler;
    Field field;
    double step, page;
};
const SpinRow kSpinRows[] = {
    {"left", corvane_interface_model_inspector_base_left_value_change_handler, Field::Left, 10, 100},
    {"top", corvane_interface_model_inspector_base_top_value_change_handler, Field::Top, 10, 100},
    {"width", corvane_interface_model_inspector_base_width_value_change_handler, Field::Width, 10, 100},
    {"height", corvane_interface_model_inspector_base_height_value_change_handler, Field::Height, 10, 100},
    {"padding", corvane_interface_model_inspector_base_padding_value_change_handler, Field::Padding, 1, 10},
    {"object_opacity", corvane_interface_model_inspector_base_opacity_value_change_handler, Field::Opacity, 1, 10},
    {"line_width", corvane_interface_model_inspector_base_line_width_value_change_handler, Field::LineWidth, 1, 10},
};

struct ColorRow {
    const char* name;
    EditableHandler handler;
    Field field;
};
const ColorRow kColorRows[] = {
    {"fill_color", corvane_interface_model_inspector_base_fill_color_change_handler, Field::FillColor},
    {"font_color", corvane_interface_model_inspector_base_font_color_change_handler, Field::FontColor},
    {"line_color", corvane_interface_model_inspector_base_line_color_change_handler, Field::LineColor},
};

// Leaving an entry row, or Enter in it, shows what the node holds. The row's field rides on the
// entry; the page outlives the rows it holds.
void entry_settled(GtkWidget* entry, Base* self) {
    show_stored(self, GTK_EDITABLE(entry), Field(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(entry), "INSPECTOR.FIELD"))));
}

void entry_settles(Base* self, GtkWidget* entry, Field field) {
    g_object_set_data(G_OBJECT(entry), "INSPECTOR.FIELD", GINT_TO_POINTER(int(field)));
    GtkEventController* focus = gtk_event_controller_focus_new();
    g_signal_connect(focus, "leave", G_CALLBACK(+[](GtkEventControllerFocus* c, gpointer page) {
        GtkWidget* w = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(c));
        // The window losing the keyboard (another window taking it) leaves the field where it is:
        // the text half typed stays, and the typing goes on there when the window comes back.
        if (has_focus(GTK_EDITABLE(w))) return;
        entry_settled(w, CORVANE_INTERFACE_MODEL_INSPECTOR_BASE(page));
    }), self);
    gtk_widget_add_controller(entry, focus);
    if (GTK_IS_ENTRY(entry))
        g_signal_connect(entry, "activate", G_CALLBACK(+[](GtkEntry* e, gpointer page) {
            entry_settled(GTK_WIDGET(e), CORVANE_INTERFACE_MODEL_INSPECTOR_BASE(page));
        }), self);
}

template <typename H> void connect(gpointer instance, const char* signal, H handler, Base* self) {
    g_signal_connect_object(instance, signal, G_CALLBACK(handler), self, G_CONNECT_SWAPPED);
}

// Signals with arguments after the sender reach the handlers through these, page first.
void color_icon_press(GtkEntry* entry, GtkEntryIconPosition, gpointer self) {
    corvane_interface_model_inspector_base_color_icon_press_handler(CORVANE_INTERFACE_MODEL_INSPECTOR_BASE(self), entry);
}
void text_icon_press(GtkEntry* entry, GtkEntryIconPosition, gpointer self) {
    corvane_interface_model_inspector_base_text_icon_press_handler(CORVANE_INTERFACE_MODEL_INSPECTOR_BASE(self), entry);
}
void line_begin_notify(GObject* sender, GParamSpec* pspec, gpointer self) {
    corvane_interface_model_inspector_base_line_begin_change_handler(CORVANE_INTERFACE_MODEL_INSPECTOR_BASE(self), sender,
                                                                     pspec);
}
void line_end_notify(GObject* sender, GParamSpec* pspec, gpointer self) {
    corvane_interface_model_inspector_base_line_end_change_handler(CORVANE_INTERFACE_MODEL_INSPECTOR_BASE(self), sender,
                                                                   pspec);
}
template <typename H> void connect_plain(gpointer instance, const char* signal, H handler, Base* self) {
    g_signal_connect_object(instance, signal, G_CALLBACK(handler), self, GConnectFlags(0));
}

void stop_following(Base* self) {
    auto* p = priv(self);
    if (p->watch) g_signal_handler_disconnect(p->watched.get(), p->watch);
    p->watch = 0;
    p->watched.reset();
}

// The shown node moved or changed size (a drag on the canvas, an arrow key): its rows show it.
// What the page writes itself is shown already, and the rows write nothing back.
void geometry_notified(GObject* object, GParamSpec* pspec, gpointer data) {
    auto* self = CORVANE_INTERFACE_MODEL_INSPECTOR_BASE(data);
    auto* p = priv(self);
    Node* node = CORVANE_INTERFACE_MODEL_NODE(object);
    if (p->writing || p->binding || node != bound(self)) return;
    const std::string name = pspec->name;
    // An image's file picked elsewhere (the file dialog of a new image) shows in its row.
    if (name == "filename" && CORVANE_INTERFACE_MODEL_IS_IMAGE(node)) {
        if (auto it = p->rows.find("image"); it != p->rows.end()) {
            p->following = true;
            corvane::model::inspector::set_text(it->second, corvane_interface_model_image_get_filename(CORVANE_INTERFACE_MODEL_IMAGE(node)));
            p->following = false;
        }
        return;
    }
    double value = 0;
    if (name == "left") value = corvane_interface_model_node_get_left(node);
    else if (name == "top") value = corvane_interface_model_node_get_top(node);
    else if (name == "width") value = corvane_interface_model_node_get_width(node);
    else if (name == "height") value = corvane_interface_model_node_get_height(node);
    else return;
    GtkWidget* w = nullptr;
    if (auto it = p->rows.find(name); it != p->rows.end()) w = it->second;
    if (!w) return;
    p->following = true;
    corvane_interface_compat_spin_row_set_value(CORVANE_INTERFACE_COMPAT_SPIN_ROW(w), value);
    p->following = false;
}

void follow(Base* self, Node* node) {
    auto* p = priv(self);
    if (p->watched.get() == node) return;
    stop_following(self);
    p->watched = corvane::retain(node);
    p->watch = g_signal_connect_object(node, "notify", G_CALLBACK(geometry_notified), self, GConnectFlags(0));
}

}  // namespace

namespace corvane::model::inspector {

void class_setup(GtkWidgetClass* wc, const char* resource, std::initializer_list<const char*> rows) {
    g_type_ensure(CORVANE_INTERFACE_COMPAT_TYPE_SPIN_ROW);
    g_type_ensure(ADW_TYPE_ENUM_LIST_MODEL);
    g_type_ensure(CORVANE_INTERFACE_MODEL_TYPE_ARROW_KIND);
    gtk_widget_class_set_template_from_resource(wc, resource);
    for (const char* name : rows) gtk_widget_class_bind_template_child_full(wc, name, FALSE, 0);
    gtk_widget_class_bind_template_callback_full(wc, "get_enum_arrow_name", G_CALLBACK(get_enum_arrow_name));
}

GtkEditable* editable_of(GtkWidget* row) {
    if (!row) return nullptr;
    if (GTK_IS_EDITABLE(row)) return GTK_EDITABLE(row);
    for (GtkWidget* child = gtk_widget_get_first_child(row); child; child = gtk_widget_get_next_sibling(child))
        if (GtkEditable* found = editable_of(child)) return found;
    return nullptr;
}

void page_setup(Base* self, GType page_type, std::initializer_list<const char*> rows) {
    gtk_widget_init_template(GTK_WIDGET(self));
    auto& map = priv(self)->rows;
    for (const char* name : rows)
        if (auto* widget = GTK_WIDGET(gtk_widget_get_template_child(GTK_WIDGET(self), page_type, name)))
            map[name] = widget;
    auto find = [&](const char* name) -> GtkWidget* {
        auto it = map.find(name);
        return it == map.end() ? nullptr : it->second;
    };
    if (GtkWidget* w = find("object_name"))
        connect(editable_of(w), "changed", corvane_interface_model_inspector_base_node_name_change_handler, self);
    for (const auto& spin : kSpinRows) {
        GtkWidget* w = find(spin.name);
        if (!w) continue;
        connect(editable_of(w), "changed", spin.handler, self);
        const Range range = range_of(spin.field);
        corvane_interface_compat_spin_row_set_adjustment(
            CORVANE_INTERFACE_COMPAT_SPIN_ROW(w), gtk_adjustment_new(range.lower, range.lower, range.upper, spin.step, spin.page, 0));
        // The spin button reads its text as the row's handler does.
        if (GtkSpinButton* button = spin_of(w)) {
            g_object_set_data(G_OBJECT(button), "INSPECTOR.EDITABLE", editable_of(w));
            g_object_set_data(G_OBJECT(button), "INSPECTOR.FIELD", GINT_TO_POINTER(int(spin.field)));
            g_signal_connect_object(button, "input", G_CALLBACK(spin_input), self, GConnectFlags(0));
        }
    }
    for (const auto& color : kColorRows) {
        GtkWidget* w = find(color.name);
        if (!w) continue;
        connect(w, "changed", color.handler, self);
        connect_plain(w, "icon-press", color_icon_press, self);
        entry_settles(self, w, color.field);
    }
    if (GtkWidget* w = find("font_size")) connect(w, "font-set", corvane_interface_model_inspector_base_font_set_handler, self);
    if (GtkWidget* w = find("line_style")) {
        connect(w, "changed", corvane_interface_model_inspector_base_line_style_change_handler, self);
        entry_settles(self, w, Field::Dash);
    }
    if (GtkWidget* w = find("text"))
        connect_plain(w, "icon-press", text_icon_press, self);
    if (GtkWidget* w = find("line_begin_style"))
        connect_plain(w, "notify::selected", line_begin_notify, self);
    if (GtkWidget* w = find("line_end_style"))
        connect_plain(w, "notify::selected", line_end_notify, self);
}

GtkWidget* row(Base* self, const char* name) {
    auto& map = priv(self)->rows;
    auto it = map.find(name);
    return it == map.end() ? nullptr : it->second;
}

void keep(Base* self, Node* node) {
    if (node != bound(self)) stop_following(self);
    priv(self)->node = corvane::retain(node);
}

void release(Base* self) {
    finish_edit(self);
    stop_following(self);
    priv(self)->node.reset();
}

void edit(Base* self, const std::function<void(Node*)>& write) { with_node(self, write); }

void set_text(GtkWidget* row, const char* text) {
    GtkEditable* editable = editable_of(row);
    if (!editable) return;
    // Setting a text deletes the old one first, and the row's handler writes that empty text into
    // the node, which frees the node's own string: keep a copy of what is to be shown.
    const std::string shown = corvane::str_or(text);
    if (shown == corvane::str_or(gtk_editable_get_text(editable))) return;
    gtk_editable_set_text(editable, shown.c_str());
}

void fill(Base* self) {
    Node* node = bound(self);
    if (!node) return;
    // Rows keep the node alive while handlers write into it.
    auto hold = corvane::retain(node);
    follow(self, node);
    // A word about a text refused for the node shown before goes with it.
    for (const char* name : kReviewedRows)
        if (GtkWidget* w = row(self, name)) {
            g_object_set_data(G_OBJECT(editable_of(w)), kKeepWord, nullptr);
            end_edit(editable_of(w));
            say(editable_of(w), "");
        }
    auto* style = style_of(node);
    if (GtkWidget* w = row(self, "object_name")) set_text(w, corvane_interface_model_node_get_name(node));
    for (const auto& spin : kSpinRows) {
        GtkWidget* w = row(self, spin.name);
        if (!w) continue;
        double value = 0;
        const std::string name = spin.name;
        if (name == "left") value = corvane_interface_model_node_get_left(node);
        else if (name == "top") value = corvane_interface_model_node_get_top(node);
        else if (name == "width") value = corvane_interface_model_node_get_width(node);
        else if (name == "height") value = corvane_interface_model_node_get_height(node);
        else if (!style) continue;
        else if (name == "padding") value = corvane_interface_model_style_get_padding(style);
        else if (name == "object_opacity") value = corvane_interface_model_style_get_opacity(style);
        else value = corvane_interface_model_style_get_line_width(style);
        corvane_interface_compat_spin_row_set_value(CORVANE_INTERFACE_COMPAT_SPIN_ROW(w), value);
    }
    if (style) {
        for (const auto& color : kColorRows) {
            GtkWidget* w = row(self, color.name);
            if (!w) continue;
            set_text(w, stored_text(node, color.field).c_str());
        }
        if (GtkWidget* w = row(self, "font_size")) {
            CString font(g_strdup_printf("%s %d", corvane::str_or(corvane_interface_model_style_get_font_name(style)),
                                         corvane_interface_model_style_get_font_size(style)));
            gtk_font_chooser_set_font(GTK_FONT_CHOOSER(w), font.get());
        }
        if (GtkWidget* w = row(self, "line_style")) {
            CString text(corvane_interface_model_line_dash_to_string(corvane_interface_model_style_get_line_dash(style)));
            set_text(w, text.get());
        }
    }
    if (CORVANE_INTERFACE_MODEL_IS_LINE(node)) {
        auto* line = CORVANE_INTERFACE_MODEL_LINE(node);
        if (GtkWidget* w = row(self, "line_begin_style"))
            adw_combo_row_set_selected(ADW_COMBO_ROW(w), guint(corvane_interface_model_line_get_arrow_begin(line)));
        if (GtkWidget* w = row(self, "line_end_style"))
            adw_combo_row_set_selected(ADW_COMBO_ROW(w), guint(corvane_interface_model_line_get_arrow_end(line)));
    }
    // A row whose text did not change fired nothing: write every row back, so that the node holds
    // what the rows show (a spin row's whole number within its range, the colour text's precision).
    for (const auto& spin : kSpinRows)
        if (GtkWidget* w = row(self, spin.name)) spin.handler(self, editable_of(w));
    for (const auto& color : kColorRows)
        if (GtkWidget* w = row(self, color.name)) color.handler(self, editable_of(w));
    if (GtkWidget* w = row(self, "line_style"))
        corvane_interface_model_inspector_base_line_style_change_handler(self, editable_of(w));
    for (const char* name : {"line_begin_style", "line_end_style"}) {
        GtkWidget* w = row(self, name);
        if (!w || !CORVANE_INTERFACE_MODEL_IS_LINE(node)) continue;
        GParamSpec* pspec = g_object_class_find_property(G_OBJECT_GET_CLASS(w), "selected");
        if (g_str_equal(name, "line_begin_style"))
            corvane_interface_model_inspector_base_line_begin_change_handler(self, G_OBJECT(w), pspec);
        else
            corvane_interface_model_inspector_base_line_end_change_handler(self, G_OBJECT(w), pspec);
    }
    // What the rows show now is where the user's next edit of them begins.
    for (const char* name : kReviewedRows)
        if (GtkWidget* w = row(self, name)) end_edit(editable_of(w));
}

}  // namespace corvane::model::inspector

static void real_bind(Base* self, Node* node) {
    g_return_if_fail(node != NULL);
    corvane::model::inspector::keep(self, node);
}

static void iinspect_bind(CorvaneInterfaceModelIInspect* page, Node* node) {
    corvane_interface_model_inspector_base_bind(CORVANE_INTERFACE_MODEL_INSPECTOR_BASE(page), node);
}

static void iinspect_init(CorvaneInterfaceModelIInspectInterface* iface) { iface->bind = iinspect_bind; }

static void dispose(GObject* object) {
    // An edit still to be looked at is looked at now, while the page can still tell its diagram.
    finish_edit(CORVANE_INTERFACE_MODEL_INSPECTOR_BASE(object));
    stop_following(CORVANE_INTERFACE_MODEL_INSPECTOR_BASE(object));
    G_OBJECT_CLASS(corvane_interface_model_inspector_base_parent_class)->dispose(object);
}

static void finalize(GObject* object) {
    corvane::priv_destroy(priv(CORVANE_INTERFACE_MODEL_INSPECTOR_BASE(object)));
    G_OBJECT_CLASS(corvane_interface_model_inspector_base_parent_class)->finalize(object);
}

static void corvane_interface_model_inspector_base_class_init(CorvaneInterfaceModelInspectorBaseClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    G_OBJECT_CLASS(klass)->finalize = finalize;
    klass->bind = real_bind;
}

static void corvane_interface_model_inspector_base_init(Base* self) { corvane::priv_construct(priv(self)); }

Base* corvane_interface_model_inspector_base_construct(GType object_type) {
    return static_cast<Base*>(g_object_new(object_type, nullptr));
}

void corvane_interface_model_inspector_base_bind(Base* self, Node* node) {
    g_return_if_fail(self != NULL);
    auto* p = priv(self);
    finish_edit(self);  // an edit of the node shown so far counts before another is shown
    const bool outer = p->binding;
    p->binding = true;
    CORVANE_INTERFACE_MODEL_INSPECTOR_BASE_GET_CLASS(self)->bind(self, node);
    p->binding = outer;
}

Node* corvane_interface_model_inspector_base_get_node(Base* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return bound(self);
}

#define EDITABLE_HANDLER(name, body)                                                               \
    void corvane_interface_model_inspector_base_##name(Base* self, GtkEditable* editable) {        \
        g_return_if_fail(self != NULL);                                                            \
        g_return_if_fail(editable != NULL);                                                        \
        body;                                                                                      \
    }

EDITABLE_HANDLER(left_value_change_handler, take(self, editable, Field::Left))
EDITABLE_HANDLER(top_value_change_handler, take(self, editable, Field::Top))
EDITABLE_HANDLER(width_value_change_handler, take(self, editable, Field::Width))
EDITABLE_HANDLER(height_value_change_handler, take(self, editable, Field::Height))
EDITABLE_HANDLER(padding_value_change_handler, take(self, editable, Field::Padding))
EDITABLE_HANDLER(opacity_value_change_handler, take(self, editable, Field::Opacity))
EDITABLE_HANDLER(line_width_value_change_handler, take(self, editable, Field::LineWidth))
EDITABLE_HANDLER(node_name_change_handler,
                 with_node(self, [&](Node* n) { corvane_interface_model_node_set_name(n, text_of(editable)); }))
EDITABLE_HANDLER(fill_color_change_handler, take(self, editable, Field::FillColor))
EDITABLE_HANDLER(font_color_change_handler, take(self, editable, Field::FontColor))
EDITABLE_HANDLER(line_color_change_handler, take(self, editable, Field::LineColor))
EDITABLE_HANDLER(line_style_change_handler, take(self, editable, Field::Dash))

#undef EDITABLE_HANDLER

void corvane_interface_model_inspector_base_font_set_handler(Base* self, GtkWidget* widget) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(widget != NULL);
    with_style(self, [&](CorvaneInterfaceModelStyle* s) {
        CString font(GTK_IS_FONT_CHOOSER(widget) ? gtk_font_chooser_get_font(GTK_FONT_CHOOSER(widget)) : nullptr);
        PangoFontDescription* desc = pango_font_description_from_string(corvane::str_or(font.get()));
        const char* family = pango_font_description_get_family(desc);
        corvane_interface_model_style_set_font_size(s, pango_font_description_get_size(desc) / PANGO_SCALE);
        corvane_interface_model_style_set_font_name(s, family && *family ? family : "Sans");
        corvane_interface_model_style_apply_font(s);
        pango_font_description_free(desc);
    });
}

void corvane_interface_model_inspector_base_line_begin_change_handler(Base* self, GObject* sender, GParamSpec* pspec) {
    arrow_change(self, sender, pspec, corvane_interface_model_line_set_arrow_begin);
}

void corvane_interface_model_inspector_base_line_end_change_handler(Base* self, GObject* sender, GParamSpec* pspec) {
    arrow_change(self, sender, pspec, corvane_interface_model_line_set_arrow_end);
}

void corvane_interface_model_inspector_base_color_icon_press_handler(Base* self, GtkEntry* entry) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(entry != NULL);
    corvane_interface_helpers_color_helper_choose_rgba_color(G_OBJECT(entry), "text",
                                                             gtk_editable_get_text(GTK_EDITABLE(entry)), TRUE);
}

void corvane_interface_model_inspector_base_text_icon_press_handler(Base* self, GtkEntry* entry) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(entry != NULL);
    auto* dialog = corvane_interface_dialogs_text_view_dialog_new(GTK_WIDGET(entry), _("Edit text in editor"));
    if (dialog) gtk_window_present(GTK_WINDOW(dialog));
}
