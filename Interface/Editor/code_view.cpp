#include "Interface/Editor/code_view.hpp"

#include <adwaita.h>
#include <glib/gi18n-lib.h>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "Common/main_loop.hpp"
#include "Common/log.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Common/task.hpp"
#include "Interface/Editor/code_utils.hpp"
#include "Interface/Editor/intelli_sense_completion.hpp"
#include "Interface/Editor/search_flow.hpp"
#include "Providers/Contracts/profile_file.hpp"

using corvane::adopt;
using corvane::CString;
using corvane::Error;
using corvane::Ref;
using corvane::editor::SearchWidgets;

namespace {
// The application priority of style providers.
constexpr guint kCssPriority = 600;
}  // namespace

struct CodeViewFilling;
struct CodeViewPinned {
    corvane::Ref<GtkWidget> part;
    int width = -1, height = -1;
};

struct CorvaneInterfaceEditorCodeViewPrivate {
    // Template children of the bars.
    GtkOverlay* overlay = nullptr;
    GtkRevealer* revealer_search = nullptr;
    GtkRevealer* revealer_goto = nullptr;
    GtkWidget* box_options = nullptr;
    GtkEntry* entry_search = nullptr;
    GtkEntry* entry_replace = nullptr;
    GtkEntry* entry_goto_line = nullptr;
    GtkWidget* button_previous = nullptr;
    GtkWidget* button_next = nullptr;
    GtkToggleButton* button_mode = nullptr;
    GtkWidget* button_regex = nullptr;
    GtkWidget* button_case = nullptr;
    GtkWidget* button_word = nullptr;
    GtkWidget* button_around = nullptr;
    GtkWidget* button_replace = nullptr;
    GtkWidget* button_replace_all = nullptr;

    bool dirty = false;
    // The file of the last load or save: a name only, no open handle. `readonly` is what the last
    // load found out about it.
    Ref<GFile> location;
    bool readonly = false;
    GtkSourceEncoding* encoding = nullptr;
    GtkSourceNewlineType line_ending = GTK_SOURCE_NEWLINE_TYPE_DEFAULT;
    // The text holds line ends of more than one kind (as read or put in): a save writes each as it
    // stands, until the user chooses one ending for all.
    bool mixed_endings = false;
    // Lines too long to lay out at once show their first kFoldAt characters; the rest is in the
    // buffer under `fold_tag` (invisible), saved, run and copied as it stands. `fold_bar` says so.
    GtkTextTag* fold_tag = nullptr;  // in the buffer's tag table
    GtkWidget* fold_bar = nullptr;   // a child of the overlay
    GtkLabel* fold_label = nullptr;
    int folded = 0;                  // lines folded now
    // While lines are cut the buffer has no language (GtkSourceView reads the syntax of a line in one
    // step, highlighting on or off, and gives up on a long one after seconds): the one it gets back.
    std::string folded_language;
    bool language_away = false;  // and bracket matching off with it
    // The language is away too while a Replace All, or its undo or redo, changes the text with the
    // views away (see views_away): `bulk_away` from when the views are asked away until they are
    // back, `bulk_language_out` once the language has actually gone. The views go a step at a time
    // (`away_source`, `away_step`; `bulk_tags` the highlighting's marks still to take off the text,
    // `bulk_line` the line they are taken off from next).
    bool bulk_away = false;
    bool bulk_language_out = false;
    // And while a large file goes in a slice at a time (see fill_some): the highlighter would read
    // each slice between the slices, for about as long as the slices take, for text no view shows
    // yet. It reads the text once it is all in.
    bool filling_language_out = false;
    guint away_source = 0;
    int away_step = 0;
    std::vector<std::string> bulk_tags;  // by name
    int bulk_line = 0;
    int bulk_lines_per_slice = 2000;
    Ref<GtkSourceSearchContext> search;
    Ref<CorvaneBrennicContractsSettingEditorSetting> setting;
    gulong setting_handler = 0;
    gulong buffer_handler = 0;
    int tracking_blocked = 0;
    Ref<GtkCssProvider> css;

    // The widest line for the go-to bar's hint, counted on the main loop a slice at a time (a script
    // of 300,000 lines takes seconds to walk): the line counted next, the widest so far, and the
    // text's change count it belongs to.
    guint widest_source = 0;
    int widest_line = 0;
    guint widest = 0;
    guint64 counting_of = G_MAXUINT64;  // the change count the count under way belongs to
    guint64 widest_of = G_MAXUINT64;    // the change count `widest` was counted for, once complete
    guint64 edits = 0;
    // A bulk change under way (a Replace All, or undoing or redoing one): the buffer's changes are
    // taken as one, "changed" is emitted once at its end. `bulk_done` is the change count right
    // after the last bulk change, so that undoing or redoing it next is known to be one too.
    bool deferring = false;
    bool deferred = false;
    bool dirty_before_bulk = false;
    guint64 bulk_done = G_MAXUINT64;

    // The completion controller, the connection it serves and whether the settings have it on.
    Ref<CorvaneInterfaceEditorIntelliSenseCompletion> intellisense;
    std::string uuid_conn;
    std::string provider;
    bool completion_enabled = false;

    // The frame clock the view follows while it is on screen, and its handler (see lay_out_again).
    GdkFrameClock* clock = nullptr;
    gulong layout_handler = 0;

    // The views away from the buffer (see detach_views): how often asked, the buffer held meanwhile,
    // the text at the top of the view then, and whether the text took typing.
    int detached = 0;
    Ref<GtkSourceBuffer> held;
    // The empty text the views show meanwhile: a source buffer in the text's style scheme, so that
    // the views keep their style (a view whose scheme changes restyles itself, and a restyled view
    // lays out every line of its text again).
    Ref<GtkSourceBuffer> stand_in;
    // The gutters' parts keep their width while the views show the empty text (the line numbers'
    // width follows the count of lines, and a view whose text area changes width lays out every
    // line again): each part, and the size it asked for before.
    std::vector<CodeViewPinned> pinned;
    GtkTextMark* detached_top = nullptr;
    bool detached_editable = true;
    // A large file going into the buffer a slice at a time (see fill_some), and the bar that shows
    // how far it got.
    std::unique_ptr<CodeViewFilling> filling;
    GtkWidget* load_bar = nullptr;  // a child of the overlay
    GtkLabel* load_label = nullptr;
    GtkProgressBar* load_progress = nullptr;
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceEditorCodeView, corvane_interface_editor_code_view, ADW_TYPE_BIN)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceEditorCodeView, corvane_interface_editor_code_view)

namespace {

enum {
    PROP_0,
    PROP_DIRTY,
    PROP_LANGUAGE,
    PROP_LINE_ENDING,
    PROP_ENCODING,
    PROP_POSITION,
    PROP_TEXT,
    PROP_SELECTION,
    PROP_SHOW_LINE_NUMBERS,
    N_PROPS
};
GParamSpec* props[N_PROPS];
enum { SIGNAL_CHANGED, N_SIGNALS };
guint signals[N_SIGNALS];

using Self = CorvaneInterfaceEditorCodeView;

GtkTextBuffer* text_buffer(Self* self) { return GTK_TEXT_BUFFER(self->buffer); }

void begin_bulk(Self* self);
void end_bulk(Self* self, bool taken_back = false);
void detach_views(Self* self);
void attach_views(Self* self, bool keep_place = true);
void views_away(Self* self, corvane::editor::Away why);
void views_back(Self* self, corvane::editor::Away why);
bool views_settled(Self* self, bool now);
void show_load_bar(Self* self, bool shown);
struct Replay {
    bool active = false;
};

SearchWidgets search_widgets(Self* self) {
    auto* p = priv(self);
    SearchWidgets w;
    if (!self->editor || !self->buffer || !p->search) return w;
    w.view = self->editor;
    w.buffer = text_buffer(self);
    w.context = p->search.get();
    w.entry_search = p->entry_search;
    w.entry_replace = p->entry_replace;
    w.button_previous = p->button_previous;
    w.button_next = p->button_next;
    w.button_replace = p->button_replace;
    w.button_replace_all = p->button_replace_all;
    // The replacements of a Replace All are one change for the host.
    w.bulk = [self](corvane::editor::BulkStep step) {
        if (step == corvane::editor::BulkStep::Began) begin_bulk(self);
        else end_bulk(self, step == corvane::editor::BulkStep::TakenBack);
    };
    w.views = [self](bool away, corvane::editor::Away why) {
        if (away) views_away(self, why);
        else views_back(self, why);
    };
    w.views_settled = [self](bool now) { return views_settled(self, now); };
    w.progress = [self](double fraction) {
        auto* p = priv(self);
        if (p->bulk_away && p->load_progress) gtk_progress_bar_set_fraction(p->load_progress, fraction);
    };
    return w;
}

// Change tracking: the buffer's "changed" marks the widget dirty. A load blocks it for its own edits;
// blocks nest, so overlapping loads still leave it connected exactly once.
void buffer_changed_handler(GtkTextBuffer*, gpointer data) {
    auto* self = static_cast<Self*>(data);
    auto* p = priv(self);
    p->edits++;
    p->dirty = true;
    if (p->deferring) {
        p->deferred = true;
        return;
    }
    g_signal_emit(self, signals[SIGNAL_CHANGED], 0);
}

void begin_bulk(Self* self) {
    auto* p = priv(self);
    p->deferring = true;
    p->deferred = false;
    p->dirty_before_bulk = p->dirty;
}

// `taken_back`: the text is as it was before the bulk change began; the host is told nothing.
void end_bulk(Self* self, bool taken_back) {
    auto* p = priv(self);
    p->deferring = false;
    if (taken_back) {
        p->deferred = false;
        p->dirty = p->dirty_before_bulk;
        return;
    }
    p->bulk_done = p->edits;
    if (!p->deferred) return;
    p->deferred = false;
    g_signal_emit(self, signals[SIGNAL_CHANGED], 0);
}

// The empty text the views show while away from the buffer, in the buffer's style scheme.
GtkTextBuffer* stand_in(Self* self) {
    auto* p = priv(self);
    if (!p->stand_in) {
        p->stand_in = adopt(gtk_source_buffer_new(nullptr));
        gtk_source_buffer_set_highlight_syntax(p->stand_in.get(), FALSE);
        gtk_source_buffer_set_highlight_matching_brackets(p->stand_in.get(), FALSE);
    }
    GtkSourceStyleScheme* scheme = self->buffer ? gtk_source_buffer_get_style_scheme(self->buffer) : nullptr;
    if (gtk_source_buffer_get_style_scheme(p->stand_in.get()) != scheme) gtk_source_buffer_set_style_scheme(p->stand_in.get(), scheme);
    return GTK_TEXT_BUFFER(p->stand_in.get());
}

// The gutters' parts keep the width they have with the text while the views show the empty one;
// the line numbers take the width of `lines` lines' numbers.
void pin_gutters(Self* self, int lines) {
    auto* p = priv(self);
    if (!self->editor) return;
    const bool first = p->pinned.empty();
    size_t at = 0;
    for (auto side : {GTK_TEXT_WINDOW_LEFT, GTK_TEXT_WINDOW_RIGHT}) {
        GtkWidget* gutter = GTK_WIDGET(gtk_source_view_get_gutter(self->editor, side));
        for (GtkWidget* part = gtk_widget_get_first_child(gutter); part; part = gtk_widget_get_next_sibling(part), at++) {
            if (first) {
                CodeViewPinned pin{corvane::retain(part)};
                gtk_widget_get_size_request(part, &pin.width, &pin.height);
                p->pinned.push_back(std::move(pin));
            }
            if (at >= p->pinned.size() || p->pinned[at].part.get() != part || !gtk_widget_get_visible(part)) continue;
            int width = gtk_widget_get_width(part);
            // As the line numbers measure themselves: the count of lines, two digits at least.
            if (g_str_equal(G_OBJECT_TYPE_NAME(part), "GtkSourceGutterRendererLines")) {
                const std::string count = std::to_string(std::max(lines, 99));
                int size = 0;
                gtk_source_gutter_renderer_text_measure_markup(GTK_SOURCE_GUTTER_RENDERER_TEXT(part), count.c_str(), &size, nullptr);
                width = size + 2 * gtk_source_gutter_renderer_get_xpad(GTK_SOURCE_GUTTER_RENDERER(part));
            }
            gtk_widget_set_size_request(part, std::max(p->pinned[at].width, width), p->pinned[at].height);
        }
    }
}

void unpin_gutters(Self* self) {
    for (auto& pin : std::exchange(priv(self)->pinned, {})) gtk_widget_set_size_request(pin.part.get(), pin.width, pin.height);
}

// The views let go of the text while a large file goes in piece by piece: each would follow every
// piece (its layout, the overview map, the gutters), which takes far longer than the pieces
// themselves (minutes for a script of 50 MB). Meanwhile they show an empty text that takes no
// typing; then they take the text back, showing the same place. Asked again while away, they stay
// away until the last asker lets go. Whatever makes a view lay out all of its lines again (taking
// or giving back typing, a change of style) is done while it shows the empty text.
void detach_views(Self* self) {
    auto* p = priv(self);
    if (p->detached++ > 0 || !self->editor || !self->buffer) return;
    GtkTextBuffer* buffer = text_buffer(self);
    GdkRectangle visible;
    gtk_text_view_get_visible_rect(GTK_TEXT_VIEW(self->editor), &visible);
    GtkTextIter top;
    gtk_text_view_get_iter_at_location(GTK_TEXT_VIEW(self->editor), &top, visible.x, visible.y);
    p->detached_top = gtk_text_buffer_create_mark(buffer, nullptr, &top, TRUE);
    p->held = corvane::retain(self->buffer);
    p->detached_editable = gtk_text_view_get_editable(GTK_TEXT_VIEW(self->editor));
    if (self->overview) gtk_text_view_set_buffer(GTK_TEXT_VIEW(self->overview), stand_in(self));
    pin_gutters(self, gtk_text_buffer_get_line_count(buffer));
    gtk_text_view_set_buffer(GTK_TEXT_VIEW(self->editor), stand_in(self));
    gtk_text_view_set_editable(GTK_TEXT_VIEW(self->editor), FALSE);
}

// `keep_place`: the view shows the text it showed before; otherwise where the cursor is.
void attach_views(Self* self, bool keep_place) {
    auto* p = priv(self);
    if (p->detached == 0 || --p->detached > 0) return;
    auto buffer = std::move(p->held);
    if (!buffer) return;
    if (self->editor) {
        gtk_text_view_set_editable(GTK_TEXT_VIEW(self->editor), p->detached_editable);
        stand_in(self);  // in the scheme the text has now
        gtk_text_view_set_buffer(GTK_TEXT_VIEW(self->editor), GTK_TEXT_BUFFER(buffer.get()));
    }
    unpin_gutters(self);
    if (self->overview) gtk_text_view_set_buffer(GTK_TEXT_VIEW(self->overview), GTK_TEXT_BUFFER(buffer.get()));
    GtkTextMark* top = std::exchange(p->detached_top, nullptr);
    if (self->editor)
        corvane::editor::scroll_at_once(GTK_TEXT_VIEW(self->editor),
                                        keep_place && top ? top : gtk_text_buffer_get_insert(GTK_TEXT_BUFFER(buffer.get())), 0, keep_place, 0, 0);
    if (top) gtk_text_buffer_delete_mark(GTK_TEXT_BUFFER(buffer.get()), top);
}

bool language_out(Self* self) {
    auto* p = priv(self);
    return p->language_away || p->bulk_language_out || p->filling_language_out;
}

// The language leaves the buffer, or comes back to it, once a reason to keep it away (lines cut, a
// bulk change under way) came or the last one went; `was_out`: whether it was away before. While
// away, highlighting and bracket matching are off.
void apply_language(Self* self, bool was_out) {
    auto* p = priv(self);
    const bool out = language_out(self);
    if (out == was_out || !self->buffer) return;
    const bool wanted = !p->setting || corvane_brennic_contracts_setting_editor_setting_get_highlight_syntax(p->setting.get());
    gtk_source_buffer_set_highlight_syntax(self->buffer, !out && wanted);
    // Matching a bracket asks GTK where the line's characters and words begin, which it works out for
    // the whole line at once: a second for a line of megabytes, at every cursor move.
    const bool brackets = !p->setting || corvane_brennic_contracts_setting_editor_setting_get_highlight_matching_brackets(p->setting.get());
    gtk_source_buffer_set_highlight_matching_brackets(self->buffer, !out && brackets);
    if (out) {
        GtkSourceLanguage* language = gtk_source_buffer_get_language(self->buffer);
        p->folded_language = language ? gtk_source_language_get_id(language) : "";
        gtk_source_buffer_set_language(self->buffer, nullptr);
    } else {
        const std::string id = std::exchange(p->folded_language, std::string());
        if (!id.empty())
            gtk_source_buffer_set_language(self->buffer, gtk_source_language_manager_get_language(
                                                             corvane_interface_editor_code_utils_language_manager(), id.c_str()));
    }
}

// A Replace All, or the undo or redo of one, changes the text in up to a hundred thousand places:
// the views let go of the text meanwhile, as while a large file goes in, and show the same box with
// how far it got. Following each change would take them far longer than the changes themselves
// (each changed line laid out again, in the view and the overview map); so would the highlighting,
// which walks its list of the text's parts at every change: the language is away meanwhile, and
// highlights the text again once it is back.
//
// Each of these steps walks all the lines of a large text, so they go one main loop turn after
// the other: the overview map lets go, then the view; then the highlighting's marks (the parts of
// the text that are comments, strings and so on, laid over all of it) come off a slice of lines
// at a time, so that the language leaves an unmarked text at once. The changes wait until
// views_settled says the views are away.
bool bulk_step(Self* self);

gboolean bulk_steps(gpointer data) {
    auto* self = static_cast<Self*>(data);
    auto* p = priv(self);
    const gint64 until = g_get_monotonic_time() + 8000;
    // One step that walks every line per turn; slices of marks for what is left of the turn.
    do {
        if (!bulk_step(self)) {
            p->away_source = 0;
            return G_SOURCE_REMOVE;
        }
    } while (p->away_step == 2 && g_get_monotonic_time() < until);
    return G_SOURCE_CONTINUE;
}

// The highlighting's marks laid over the whole text (its parts by kind), which the language would
// take off all at once when it goes.
std::vector<std::string> marks_over_text(GtkTextBuffer* buffer) {
    std::vector<std::string> tags;
    gtk_text_tag_table_foreach(gtk_text_buffer_get_tag_table(buffer), [](GtkTextTag* tag, gpointer data) {
        gchar* name = nullptr;
        g_object_get(tag, "name", &name, nullptr);
        if (name && g_str_has_prefix(name, "gtksourceview:context-classes:"))
            static_cast<std::vector<std::string>*>(data)->push_back(name);
        g_free(name);
    }, &tags);
    return tags;
}

// The next step of taking the views away; false once they are away.
bool bulk_step(Self* self) {
    auto* p = priv(self);
    GtkTextBuffer* buffer = text_buffer(self);
    switch (p->away_step) {
    case 0:
        p->away_step = 1;
        detach_views(self);
        return true;
    case 1:
        p->away_step = 2;
        p->bulk_tags = language_out(self) ? std::vector<std::string>() : marks_over_text(buffer);
        p->bulk_line = 0;
        return true;
    case 2: {
        const int lines = gtk_text_buffer_get_line_count(buffer);
        if (!p->bulk_tags.empty() && p->bulk_line < lines) {
            const gint64 t0 = g_get_monotonic_time();
            GtkTextIter from, to;
            gtk_text_buffer_get_iter_at_line(buffer, &from, p->bulk_line);
            const int next = std::min(lines, p->bulk_line + p->bulk_lines_per_slice);
            if (next >= lines) gtk_text_buffer_get_end_iter(buffer, &to);
            else gtk_text_buffer_get_iter_at_line(buffer, &to, next);
            GtkTextTagTable* table = gtk_text_buffer_get_tag_table(buffer);
            for (const std::string& name : p->bulk_tags)
                if (GtkTextTag* tag = gtk_text_tag_table_lookup(table, name.c_str())) gtk_text_buffer_remove_tag(buffer, tag, &from, &to);
            p->bulk_line = next;
            const gint64 took = std::max<gint64>(1, g_get_monotonic_time() - t0);
            p->bulk_lines_per_slice = int(std::clamp<gint64>(gint64(p->bulk_lines_per_slice) * 2000 / took, 100, 500000));
            return true;
        }
        p->bulk_tags.clear();
        p->away_step = 3;
        const bool was = language_out(self);
        p->bulk_language_out = true;
        apply_language(self, was);
        return false;
    }
    default:
        return false;
    }
}

void views_away(Self* self, corvane::editor::Away why) {
    auto* p = priv(self);
    if (p->bulk_away) return;
    p->bulk_away = true;
    p->away_step = 0;
    show_load_bar(self, true);
    using corvane::editor::Away;
    gtk_label_set_text(p->load_label, why == Away::Replacing ? _("Replacing all matches") :
                                      why == Away::Undoing   ? _("Undoing Replace All")
                                                             : _("Redoing Replace All"));
    gtk_progress_bar_set_fraction(p->load_progress, 0);
    // Between the window's frames and the views' layout of lines off screen, as the changes.
    p->away_source = corvane::add_slices(GDK_PRIORITY_REDRAW + 2, bulk_steps, self);
}

// Whether the views are away and the text may change; `now`: whatever is left of taking them away
// is done at once.
bool views_settled(Self* self, bool now) {
    auto* p = priv(self);
    if (!p->bulk_away) return true;
    if (now) {
        while (bulk_step(self)) {
        }
        if (p->away_source) g_source_remove(std::exchange(p->away_source, 0));
    }
    return p->away_step >= 3;
}

// The views take the text back: after a Replace All they show the place they showed; after its undo
// or redo, the cursor, where the history left it.
void views_back(Self* self, corvane::editor::Away why) {
    auto* p = priv(self);
    if (!p->bulk_away) return;
    if (p->away_source) g_source_remove(std::exchange(p->away_source, 0));
    p->bulk_tags.clear();
    show_load_bar(self, false);
    p->bulk_away = false;
    const bool was = language_out(self);
    p->bulk_language_out = false;
    apply_language(self, was);
    if (p->away_step >= 1) attach_views(self, why == corvane::editor::Away::Replacing);
    p->away_step = 0;
    // The view offers undo and redo as the history's state changes, which it did while away.
    if (self->editor) {
        const bool editable = gtk_text_view_get_editable(GTK_TEXT_VIEW(self->editor));
        gtk_widget_action_set_enabled(GTK_WIDGET(self->editor), "text.undo", editable && gtk_text_buffer_get_can_undo(text_buffer(self)));
        gtk_widget_action_set_enabled(GTK_WIDGET(self->editor), "text.redo", editable && gtk_text_buffer_get_can_redo(text_buffer(self)));
    }
}

// Undoing or redoing a bulk change replays its edits as one change for the host.
void replay_begin(GtkTextBuffer*, Self* self) {
    auto* p = priv(self);
    auto& replay = *static_cast<Replay*>(g_object_get_data(G_OBJECT(self), "corvane-replay"));
    if (p->edits != p->bulk_done || p->deferring || !self->editor) return;
    replay.active = true;
    begin_bulk(self);
}

void replay_end(GtkTextBuffer*, Self* self) {
    auto& replay = *static_cast<Replay*>(g_object_get_data(G_OBJECT(self), "corvane-replay"));
    if (!replay.active) return;
    replay.active = false;
    end_bulk(self);
}

void block_tracking(Self* self) {
    auto* p = priv(self);
    ++p->tracking_blocked;
    if (p->buffer_handler) g_signal_handler_block(self->buffer, p->buffer_handler);
}

void unblock_tracking(Self* self) {
    auto* p = priv(self);
    if (p->tracking_blocked == 0) return;
    --p->tracking_blocked;
    if (p->buffer_handler && self->buffer) g_signal_handler_unblock(self->buffer, p->buffer_handler);
}

// The completion controller's switch, flipped by every settings step.
void completion_enable(Self* self, bool on) {
    auto* p = priv(self);
    p->completion_enabled = on;
    if (!p->intellisense) return;
    if (on) corvane_interface_editor_intelli_sense_completion_enable(p->intellisense.get());
    else corvane_interface_editor_intelli_sense_completion_disable(p->intellisense.get());
}

// "textview { font-family: F; font-size: Spt; }" from a setting such as "Source Code Pro 11" (a
// font description as the preferences' font chooser writes it: family, style words, size). The
// setting is read up to its first character that belongs to no font name or size, so only
// letters, digits and blanks reach the style sheet. A family may hold digits ("C059"), and the
// style words after it ("Roman", "Bold") are no part of it.
std::string font_css(const char* setting) {
    std::string family = "monospace", size = "12";
    std::string text;
    for (const char* c = setting ? setting : ""; *c && (g_ascii_isalnum(*c) || *c == ' '); c++) text += *c;
    PangoFontDescription* desc = pango_font_description_from_string(text.c_str());
    const char* named = pango_font_description_get_family(desc);
    std::string name = named ? named : "";
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    if (!name.empty()) {
        // A family whose words start with a digit is no CSS name unless quoted.
        bool quote = false;
        for (size_t i = 0; i < name.size(); i++)
            if ((i == 0 || name[i - 1] == ' ') && g_ascii_isdigit(name[i])) quote = true;
        family = quote ? "\"" + name + "\"" : name;
    }
    if (pango_font_description_get_set_fields(desc) & PANGO_FONT_MASK_SIZE) {
        int points = pango_font_description_get_size(desc) / PANGO_SCALE;
        if (points > 0 && !pango_font_description_get_size_is_absolute(desc)) size = std::to_string(points);
    }
    pango_font_description_free(desc);
    return "textview { font-family: " + family + "; font-size: " + size + "pt; }";
}

void apply_font(Self* self, const char* setting) {
    auto* p = priv(self);
    std::string css = font_css(setting);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkStyleContext* context = gtk_widget_get_style_context(GTK_WIDGET(self->editor));
    gtk_style_context_remove_provider(context, GTK_STYLE_PROVIDER(p->css.get()));
    gtk_css_provider_load_from_data(p->css.get(), css.c_str(), -1);
    gtk_style_context_add_provider(context, GTK_STYLE_PROVIDER(p->css.get()), kCssPriority);
    G_GNUC_END_IGNORE_DEPRECATIONS
}

// The chosen scheme as the style in use shows it: in the dark style, its dark variant when the
// scheme names one; in the light style, the scheme as chosen.
GtkSourceStyleScheme* scheme_for_style(const char* id) {
    auto* manager = gtk_source_style_scheme_manager_get_default();
    GtkSourceStyleScheme* scheme = gtk_source_style_scheme_manager_get_scheme(manager, id);
    if (!scheme) return nullptr;
    bool dark = adw_is_initialized() && adw_style_manager_get_dark(adw_style_manager_get_default());
    if (!dark || g_strcmp0(gtk_source_style_scheme_get_metadata(scheme, "variant"), "dark") == 0) return scheme;
    const char* other = gtk_source_style_scheme_get_metadata(scheme, "dark-variant");
    GtkSourceStyleScheme* variant = other ? gtk_source_style_scheme_manager_get_scheme(manager, other) : nullptr;
    return variant ? variant : scheme;
}

// The settings step: every editor setting onto the view, the buffer and the map.
void decorate(Self* self) {
    auto* p = priv(self);
    auto* s = p->setting.get();
    if (!self->editor) return;
    auto* view = self->editor;
    auto* buffer = self->buffer;

    // A view without settings (a run's message pane) still follows the light or dark style.
    const char* scheme_id = s ? corvane_brennic_contracts_setting_editor_setting_get_style_scheme(s) : "Adwaita";
    if (scheme_id && *scheme_id) {
        if (auto* scheme = scheme_for_style(scheme_id)) gtk_source_buffer_set_style_scheme(buffer, scheme);
    }
    if (!s) return;
    // A line of many thousand characters is more than the highlighter (and bracket matching) takes in
    // one step.
    gtk_source_buffer_set_highlight_syntax(buffer, !language_out(self) && corvane_brennic_contracts_setting_editor_setting_get_highlight_syntax(s));
    gtk_source_buffer_set_highlight_matching_brackets(
        buffer, !language_out(self) && corvane_brennic_contracts_setting_editor_setting_get_highlight_matching_brackets(s));
    gtk_source_view_set_show_line_numbers(view, corvane_brennic_contracts_setting_editor_setting_get_display_line_numbers(s));
    gtk_source_view_set_highlight_current_line(view,
                                               corvane_brennic_contracts_setting_editor_setting_get_highlight_current_line(s));
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), corvane_brennic_contracts_setting_editor_setting_get_text_wrap(s)
                                                         ? GTK_WRAP_WORD_CHAR
                                                         : GTK_WRAP_NONE);
    gtk_source_view_set_auto_indent(view, corvane_brennic_contracts_setting_editor_setting_get_auto_indent(s));
    gtk_source_view_set_indent_on_tab(view, TRUE);
    int indent = corvane_brennic_contracts_setting_editor_setting_get_indent_width(s);
    gtk_source_view_set_indent_width(view, indent <= 0 ? 4 : indent);
    gtk_source_view_set_insert_spaces_instead_of_tabs(view,
                                                      corvane_brennic_contracts_setting_editor_setting_get_insert_tab_as_spaces(s));
    int tab = corvane_brennic_contracts_setting_editor_setting_get_tab_width(s);
    gtk_source_view_set_tab_width(view, guint(tab <= 0 ? 4 : tab));
    gtk_widget_set_visible(GTK_WIDGET(self->overview), corvane_brennic_contracts_setting_editor_setting_get_overview_map(s));
    apply_font(self, corvane_brennic_contracts_setting_editor_setting_get_font_with_size(s));
    completion_enable(self, corvane_brennic_contracts_setting_editor_setting_get_autocompletion(s));
    gtk_widget_queue_draw(GTK_WIDGET(view));
}

void setting_changed_handler(CorvaneBrennicContractsSettingEditorSetting*, gpointer data) {
    decorate(static_cast<Self*>(data));
}

void release_setting(Self* self) {
    auto* p = priv(self);
    if (p->setting && p->setting_handler) g_signal_handler_disconnect(p->setting.get(), p->setting_handler);
    p->setting_handler = 0;
    p->setting.reset();
}

// ---- loading ----

// Files are read and written on a worker thread over a copy of the text, and the buffer changes in
// one step on the main thread once the whole file decoded. GtkSourceView's own loader and saver walk
// the file in small pieces through the main loop: the loader makes the views and the SQL highlighter
// start over at every piece (a 20 MB script then takes about a minute), and both wait behind the
// views' background layout and highlighting at every piece (a save of the same script right after
// loading it takes 10 s and more). The loader also empties its buffer before it knows whether the
// file can be read, and fills it with an escaped rendering of undecodable bytes; here the text only
// changes when a load succeeds.
struct LoadJob {
    Ref<GFile> location;
    std::string charset;
    // An encoding switch: the text is replaced only while the editor holds no edit.
    bool switching = false;
    // The text for the buffer: the file's own bytes (a UTF-8 file) or their decoding.
    std::string_view text;
    corvane::dravon::FileBytes bytes;
    CString decoded;
    bool readonly = false;
    bool mixed_endings = false;
    std::vector<int> long_lines;  // the lines (from 0) longer than kFoldAt characters
    int lines = 1;                // as the buffer counts them
};

struct SaveJob {
    Ref<GFile> location;
    std::string charset;
    CString text;
    GtkSourceNewlineType line_ending = GTK_SOURCE_NEWLINE_TYPE_DEFAULT;
    bool keep_endings = false;  // every line end written as it stands
};

// A line longer than this many characters is shown cut there: GTK lays a line out all at once, and a
// line of a megabyte holds the window for seconds.
constexpr int kFoldAt = 10000;

// The lines of `text` (numbered from 0, as the buffer numbers them: CR LF, LF and CR each end one)
// holding more than kFoldAt characters.
std::vector<int> long_lines_of(std::string_view text, int* count = nullptr) {
    std::vector<int> out;
    int line = 0;
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            if (chars > size_t(kFoldAt)) out.push_back(line);
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            ++line;
            chars = 0;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++chars;
        }
    }
    if (chars > size_t(kFoldAt)) out.push_back(line);
    if (count) *count = line + 1;
    return out;
}

// long_lines_of for a text without CR: its lines are found with memchr, and only a line of more
// bytes than kFoldAt (a character takes a byte at least) has its characters counted.
std::vector<int> long_lf_lines_of(std::string_view text, int* count) {
    std::vector<int> out;
    int line = 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    for (;;) {
        const char* eol = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        const char* stop = eol ? eol : end;
        if (stop - p > kFoldAt) {
            size_t chars = 0;
            for (const char* c = p; c < stop; ++c) chars += (static_cast<unsigned char>(*c) & 0xC0) != 0x80;
            if (chars > size_t(kFoldAt)) out.push_back(line);
        }
        if (!eol) break;
        ++line;
        p = eol + 1;
    }
    *count = line + 1;
    return out;
}

// g_utf8_validate over `text`, with the runs of ASCII (the bulk of a script) skipped eight bytes at
// a time; the rest is checked by GLib a window at a time. `bad` as g_utf8_validate sets it.
bool valid_utf8(std::string_view text, const char** bad) {
    constexpr guint64 kHigh = 0x8080808080808080ULL, kOnes = 0x0101010101010101ULL;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        while (end - p >= 8) {
            guint64 w;
            std::memcpy(&w, p, 8);
            // A byte over 0x7F, or a NUL, ends the run.
            if ((w & kHigh) || ((w - kOnes) & ~w & kHigh)) break;
            p += 8;
        }
        if (p == end) break;
        const size_t window = std::min<size_t>(size_t(end - p), 4096);
        const char* stop = nullptr;
        if (g_utf8_validate_len(p, window, &stop)) {
            p += window;
            continue;
        }
        // A character cut by the window's end is checked whole from the next window.
        if (p + window < end && stop > p && p + window - stop < 4) {
            p = stop;
            continue;
        }
        *bad = stop;
        return false;
    }
    return true;
}

// Whether `text` ends its lines in more than one way (CR LF, a lone LF, a lone CR).
bool has_mixed_endings(std::string_view text) {
    int kinds = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            const bool pair = i + 1 < text.size() && text[i + 1] == '\n';
            kinds |= pair ? 1 : 2;
            if (pair) ++i;
        } else if (text[i] == '\n') {
            kinds |= 4;
        }
        if (kinds & (kinds - 1)) return true;
    }
    return false;
}

// The largest script the editor opens.
constexpr gsize kMaxDocument = 512 * 1024 * 1024;

bool is_utf8(const std::string& charset) { return g_ascii_strcasecmp(charset.c_str(), "UTF-8") == 0; }

// Worker thread: the file's bytes decoded from `charset` into UTF-8 text a buffer can take. The
// bytes are read once, into memory of their own, and a UTF-8 file goes to the buffer from there:
// every copy of a large script is as much memory newly taken while the user waits.
bool read_file(LoadJob& job, GError** error) {
    if (CString path(g_file_get_path(job.location.get())); path) {
        // A local file is read bounded: a FIFO would block, a link to a device would never end.
        if (!corvane::dravon::read_bounded(path.get(), kMaxDocument, job.bytes, error)) return false;
        job.text = job.bytes.view();
    } else {
        gchar* contents = nullptr;
        gsize length = 0;
        if (!g_file_load_contents(job.location.get(), nullptr, &contents, &length, nullptr, error)) return false;
        job.decoded.reset(contents);
        job.text = std::string_view(contents, length);
    }
    if (auto info = adopt(g_file_query_info(job.location.get(), G_FILE_ATTRIBUTE_ACCESS_CAN_WRITE, G_FILE_QUERY_INFO_NONE,
                                            nullptr, nullptr));
        info && g_file_info_has_attribute(info.get(), G_FILE_ATTRIBUTE_ACCESS_CAN_WRITE))
        job.readonly = !g_file_info_get_attribute_boolean(info.get(), G_FILE_ATTRIBUTE_ACCESS_CAN_WRITE);
    if (!is_utf8(job.charset)) {
        gsize written = 0;
        CString decoded(g_convert(job.text.data(), gssize(job.text.size()), "UTF-8", job.charset.c_str(), nullptr, &written, error));
        if (!decoded) return false;
        job.bytes.clear();
        job.decoded = std::move(decoded);
        job.text = std::string_view(job.decoded.get(), written);
    }
    // Text views hold valid UTF-8 without NUL characters.
    const char* bad = nullptr;
    if (!valid_utf8(job.text, &bad)) {
        const gsize at = gsize(bad - job.text.data());
        if (bad < job.text.data() + job.text.size() && *bad == '\0')
            g_set_error(error, G_CONVERT_ERROR, G_CONVERT_ERROR_ILLEGAL_SEQUENCE,
                        _("The file is not valid %s text: it holds a NUL character (at byte %" G_GSIZE_FORMAT "), which no text holds."),
                        job.charset.c_str(), at);
        else
            g_set_error(error, G_CONVERT_ERROR, G_CONVERT_ERROR_ILLEGAL_SEQUENCE,
                        _("The file is not valid %s text (at byte %" G_GSIZE_FORMAT ")."), job.charset.c_str(), at);
        return false;
    }
    // Most scripts end their lines with LF alone: one look for a CR tells so.
    if (!std::memchr(job.text.data(), '\r', job.text.size())) {
        job.mixed_endings = false;
        job.long_lines = long_lf_lines_of(job.text, &job.lines);
    } else {
        job.mixed_endings = has_mixed_endings(job.text);
        job.long_lines = long_lines_of(job.text, &job.lines);
    }
    return true;
}

// Worker thread: the text with every line end in the chosen ending, encoded, replacing the file
// atomically (the old file stays whole when anything fails).
bool write_file(SaveJob& job, GError** error) {
    CString text(job.keep_endings ? job.text.release()
                                  : corvane_interface_editor_code_utils_convert_string_line_ending(job.text.get(), job.line_ending));
    job.text.reset();
    const char* data = text.get();
    gsize length = strlen(data);
    CString encoded;
    if (!is_utf8(job.charset)) {
        encoded.reset(g_convert(data, gssize(length), job.charset.c_str(), "UTF-8", nullptr, &length, error));
        if (!encoded) return false;
        data = encoded.get();
    }
    if (CString path(g_file_get_path(job.location.get())); path)
        return corvane::dravon::replace_file(path.get(), std::string_view(data, length), error);
    // A location without a local path: its backend's replacement, dropped (closed through a
    // cancelled cancellable) when the write fails, so the old file stays.
    auto out = adopt(g_file_replace(job.location.get(), nullptr, FALSE, G_FILE_CREATE_REPLACE_DESTINATION, nullptr, error));
    if (!out) return false;
    if (g_output_stream_write_all(G_OUTPUT_STREAM(out.get()), data, length, nullptr, nullptr, error))
        return g_output_stream_close(G_OUTPUT_STREAM(out.get()), nullptr, error);
    auto cancel = adopt(g_cancellable_new());
    g_cancellable_cancel(cancel.get());
    g_output_stream_close(G_OUTPUT_STREAM(out.get()), cancel.get(), nullptr);
    return false;
}

// Shows `lines` cut at kFoldAt characters (the text itself stays whole), and says so; no lines: every
// line shown whole. Highlighting is off while lines are cut.
void fold_lines(Self* self, const std::vector<int>& lines) {
    auto* p = priv(self);
    GtkTextBuffer* buffer = text_buffer(self);
    if (!p->fold_tag) p->fold_tag = gtk_text_buffer_create_tag(buffer, nullptr, "invisible", TRUE, nullptr);
    int folded = 0;
    for (int line : lines) {
        GtkTextIter from, to;
        gtk_text_buffer_get_iter_at_line_offset(buffer, &from, line, kFoldAt);
        if (gtk_text_iter_get_line(&from) != line || gtk_text_iter_ends_line(&from)) continue;
        to = from;
        gtk_text_iter_forward_to_line_end(&to);
        gtk_text_buffer_apply_tag(buffer, p->fold_tag, &from, &to);
        ++folded;
    }
    p->folded = folded;
    if (folded) {
        CString text(folded == 1 ? g_strdup_printf(_("A line is longer than %d characters: it shows its first %d. "
                                                     "Its whole text is kept, saved, run and copied."), kFoldAt, kFoldAt)
                                 : g_strdup_printf(_("%d lines are longer than %d characters: each shows its first %d. "
                                                     "Their whole text is kept, saved, run and copied."), folded, kFoldAt, kFoldAt));
        gtk_label_set_text(p->fold_label, text.get());
    }
    gtk_widget_set_visible(p->fold_bar, folded > 0);

    if (p->language_away == (folded > 0)) return;
    const bool was = language_out(self);
    p->language_away = folded > 0;
    apply_language(self, was);
}

// "Show whole lines": every line laid out in full (which takes the time it takes).
void unfold_lines(Self* self) {
    auto* p = priv(self);
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(text_buffer(self), &start, &end);
    if (p->fold_tag) gtk_text_buffer_remove_tag(text_buffer(self), p->fold_tag, &start, &end);
    // The lines stay too long to highlight: the language stays away.
    p->folded = 0;
    gtk_widget_set_visible(p->fold_bar, FALSE);
}

// Copy and cut of a selection holding cut lines take their whole text (GTK's own leave out what
// does not show).
void copy_whole(GtkTextView* view, gpointer data, bool cut) {
    auto* self = static_cast<Self*>(data);
    auto* p = priv(self);
    if (!p->folded) return;
    GtkTextBuffer* buffer = text_buffer(self);
    GtkTextIter start, end;
    if (!gtk_text_buffer_get_selection_bounds(buffer, &start, &end)) return;
    g_signal_stop_emission_by_name(view, cut ? "cut-clipboard" : "copy-clipboard");
    CString text(gtk_text_buffer_get_text(buffer, &start, &end, TRUE));
    gdk_clipboard_set_text(gtk_widget_get_clipboard(GTK_WIDGET(view)), text.get());
    if (cut) gtk_text_buffer_delete_selection(buffer, TRUE, gtk_text_view_get_editable(view));
}

// Replaces the whole text in one step that undo does not take back. The search follows every
// insertion, also when nothing is searched for (it counts the inserted characters: a fifth of the
// time a 20 MB script takes to go in), so the text goes in without it and the search starts over
// the new text with its settings.
void stop_filling(Self* self);

void replace_text(Self* self, std::string_view text) {
    auto* p = priv(self);
    // A file still going in gives way to the new text.
    stop_filling(self);
    // A Replace All under way was for the text that goes.
    if (p->search) corvane::editor::stop_replace_all(p->search.get(), false);
    GtkTextBuffer* buffer = text_buffer(self);
    Ref<GtkSourceSearchSettings> settings;
    gboolean highlight = FALSE;
    if (p->search) {
        settings = corvane::retain(gtk_source_search_context_get_settings(p->search.get()));
        highlight = gtk_source_search_context_get_highlight(p->search.get());
        p->search.reset();
    }
    gtk_text_buffer_begin_irreversible_action(buffer);
    gtk_text_buffer_set_text(buffer, text.data(), gssize(text.size()));
    gtk_text_buffer_end_irreversible_action(buffer);
    if (!settings) return;
    p->search = adopt(gtk_source_search_context_new(self->buffer, settings.get()));
    gtk_source_search_context_set_highlight(p->search.get(), highlight);
}

// What a load does once the text is in the buffer: the cursor at the start, the widget clean, the
// file's line ending, long lines cut, and the encoding it was read in.
void loaded(Self* self, const std::string& charset, bool mixed, const std::vector<int>& long_lines) {
    auto* p = priv(self);
    GtkTextBuffer* buffer = text_buffer(self);
    GtkTextIter start;
    gtk_text_buffer_get_start_iter(buffer, &start);
    gtk_text_buffer_place_cursor(buffer, &start);
    gtk_text_buffer_set_modified(buffer, FALSE);
    unblock_tracking(self);
    p->dirty = false;
    p->line_ending = corvane_interface_editor_code_utils_get_line_ending(buffer);
    p->mixed_endings = mixed;
    fold_lines(self, long_lines);
    // The text came in this encoding: it is the one it is saved in.
    if (g_ascii_strcasecmp(charset.c_str(), gtk_source_encoding_get_charset(p->encoding)) != 0) {
        if (const GtkSourceEncoding* read = gtk_source_encoding_get_from_charset(charset.c_str())) {
            gtk_source_encoding_free(p->encoding);
            p->encoding = gtk_source_encoding_copy(read);
            g_object_notify_by_pspec(G_OBJECT(self), props[PROP_ENCODING]);
        }
    }
}

}  // namespace

// A file too large to go into the buffer in one step (it would hold the window for seconds): it goes
// in a slice at a time, each up to 30 ms, with the views away from the buffer and a bar
// saying how far it got, so that the window draws and answers meanwhile. The text takes no typing
// until it is all in. The bytes stay with the job until then.
struct CodeViewFilling {
    std::unique_ptr<LoadJob> job;
    Ref<GTask> task;
    size_t done = 0;
    guint source = 0;
    Ref<GtkSourceSearchSettings> settings;  // the search, started over once the text is in
    gboolean highlight = FALSE;
};

namespace {

// Where the slice that starts at `from` and holds about `want` bytes ends: after a line end, else
// (one very long line) at a character that starts no CR LF pair's second half.
size_t slice_end(std::string_view text, size_t from, size_t want) {
    if (text.size() - from <= want) return text.size();
    size_t at = from + want;
    const size_t line = text.find('\n', at);
    if (line != std::string_view::npos && line - at < 256 * 1024) return line + 1;
    while (at < text.size() && ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80 || (text[at] == '\n' && text[at - 1] == '\r')))
        ++at;
    return at;
}

void show_load_bar(Self* self, bool shown) {
    auto* p = priv(self);
    if (!p->load_bar && shown) {
        p->load_bar = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
        gtk_widget_add_css_class(p->load_bar, "osd");
        gtk_widget_add_css_class(p->load_bar, "toolbar");
        gtk_widget_set_valign(p->load_bar, GTK_ALIGN_CENTER);
        gtk_widget_set_halign(p->load_bar, GTK_ALIGN_CENTER);
        gtk_widget_set_name(p->load_bar, "load_bar");
        p->load_label = GTK_LABEL(gtk_label_new(""));
        gtk_label_set_ellipsize(p->load_label, PANGO_ELLIPSIZE_MIDDLE);
        gtk_label_set_max_width_chars(p->load_label, 50);
        gtk_box_append(GTK_BOX(p->load_bar), GTK_WIDGET(p->load_label));
        p->load_progress = GTK_PROGRESS_BAR(gtk_progress_bar_new());
        gtk_widget_set_size_request(GTK_WIDGET(p->load_progress), 240, -1);
        gtk_box_append(GTK_BOX(p->load_bar), GTK_WIDGET(p->load_progress));
        gtk_overlay_add_overlay(p->overlay, p->load_bar);
    }
    if (p->load_bar) gtk_widget_set_visible(p->load_bar, shown);
}

// The filling ends: the views take the text back and the search starts over on it.
void end_filling(Self* self) {
    auto* p = priv(self);
    std::unique_ptr<CodeViewFilling> fill = std::move(p->filling);
    if (!fill) return;
    if (fill->source) g_source_remove(fill->source);
    gtk_text_buffer_end_irreversible_action(text_buffer(self));
    if (fill->settings) {
        p->search = adopt(gtk_source_search_context_new(self->buffer, fill->settings.get()));
        gtk_source_search_context_set_highlight(p->search.get(), fill->highlight);
    }
    show_load_bar(self, false);
}

// The language comes back once a filling ended, unless long lines keep it away.
void language_back(Self* self) {
    auto* p = priv(self);
    const bool was = language_out(self);
    p->filling_language_out = false;
    apply_language(self, was);
}

// One slice: text into the buffer for up to 30 ms; the last one completes the load. Every slice
// costs a frame and a turn of the main loop besides: slices of a few milliseconds spent about as
// long between them as in them, while 30 ms still lets the window draw and answer at once.
gboolean fill_some(gpointer data) {
    auto* self = static_cast<Self*>(data);
    auto* p = priv(self);
    CodeViewFilling* fill = p->filling.get();
    GtkTextBuffer* buffer = text_buffer(self);
    const std::string_view text = fill->job->text;
    const gint64 until = g_get_monotonic_time() + 30000;
    size_t want = 16 * 1024;
    do {
        const size_t end = slice_end(text, fill->done, want);
        GtkTextIter at;
        gtk_text_buffer_get_end_iter(buffer, &at);
        const gint64 t0 = g_get_monotonic_time();
        gtk_text_buffer_insert(buffer, &at, text.data() + fill->done, gssize(end - fill->done));
        fill->done = end;
        // As much as fits in what is left of the slice, judged by what this piece took.
        const gint64 took = std::max<gint64>(1, g_get_monotonic_time() - t0);
        const gint64 left = until - g_get_monotonic_time();
        want = size_t(std::clamp<gint64>(gint64(want) * left / took, 4 * 1024, 64 * 1024));
    } while (fill->done < text.size() && g_get_monotonic_time() < until);
    if (fill->done < text.size()) {
        gtk_progress_bar_set_fraction(p->load_progress, double(fill->done) / double(text.size()));
        return G_SOURCE_CONTINUE;
    }
    fill->source = 0;
    auto task = std::move(fill->task);
    const std::string charset = fill->job->charset;
    const bool mixed = fill->job->mixed_endings;
    const std::vector<int> long_lines = std::move(fill->job->long_lines);
    end_filling(self);
    loaded(self, charset, mixed, long_lines);
    language_back(self);
    attach_views(self, false);
    g_task_return_boolean(task.get(), TRUE);
    return G_SOURCE_REMOVE;
}

// A filling under way stops where it got; its load reports that it was cancelled. The text it
// left half in is the caller's to replace.
void stop_filling(Self* self) {
    auto* p = priv(self);
    if (!p->filling) return;
    auto task = std::move(p->filling->task);
    end_filling(self);
    language_back(self);
    unblock_tracking(self);
    attach_views(self, false);
    if (task) g_task_return_new_error(task.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED, "%s", _("The file was not read to its end."));
}

// A filling under way goes to its end at once: what reads the whole text reads all of it.
void finish_filling(Self* self) {
    auto* p = priv(self);
    if (!p->filling) return;
    CodeViewFilling* fill = p->filling.get();
    GtkTextIter at;
    gtk_text_buffer_get_end_iter(text_buffer(self), &at);
    const std::string_view text = fill->job->text;
    gtk_text_buffer_insert(text_buffer(self), &at, text.data() + fill->done, gssize(text.size() - fill->done));
    fill->done = text.size();
    if (fill->source) g_source_remove(fill->source);
    fill->source = 0;
    fill_some(self);
}

// Files at least this large go into the buffer a slice at a time.
constexpr size_t kFillAt = 2 * 1024 * 1024;

void start_filling(Self* self, std::unique_ptr<LoadJob> job, Ref<GTask> task) {
    auto* p = priv(self);
    auto fill = std::make_unique<CodeViewFilling>();
    if (p->search) {
        corvane::editor::stop_replace_all(p->search.get(), false);
        fill->settings = corvane::retain(gtk_source_search_context_get_settings(p->search.get()));
        fill->highlight = gtk_source_search_context_get_highlight(p->search.get());
        p->search.reset();
    }
    CString name(g_file_get_basename(job->location.get()));
    const int job_lines = job->lines;
    fill->job = std::move(job);
    fill->task = std::move(task);
    block_tracking(self);
    GtkTextBuffer* buffer = text_buffer(self);
    gtk_text_buffer_begin_irreversible_action(buffer);
    // Emptied while the views still show the text: a view keeps what it made of the lines it drew,
    // and hears of their end only while it shows the text; lines freed while it shows another would
    // be looked up again when it draws this one next (the toolkit stops the program there).
    gtk_text_buffer_set_text(buffer, "", 0);
    detach_views(self);
    // The line numbers take their width for the whole text now, while the views show the empty one.
    pin_gutters(self, job_lines);
    // Away once the text is empty: there are no marks left to take off it.
    const bool was = language_out(self);
    p->filling_language_out = true;
    apply_language(self, was);
    show_load_bar(self, true);
    CString says(g_strdup_printf(_("Opening “%s”"), corvane::str_or(name.get())));
    gtk_label_set_text(p->load_label, says.get());
    gtk_progress_bar_set_fraction(p->load_progress, 0);
    p->filling = std::move(fill);
    // Below the window's frames and input, so that it draws and answers between the slices.
    p->filling->source = corvane::add_slices(G_PRIORITY_DEFAULT_IDLE, fill_some, self);
}

void reload_done(GObject* source, GAsyncResult* result, gpointer data) {
    auto task = adopt(G_TASK(data));
    auto* self = CORVANE_INTERFACE_EDITOR_CODE_VIEW(source);
    auto* p = priv(self);
    Error error;
    std::unique_ptr<LoadJob> job(static_cast<LoadJob*>(g_task_propagate_pointer(G_TASK(result), error.out())));
    if (!job) {
        g_task_return_error(task.get(), error.release());
        return;
    }
    if (!self->buffer) {  // disposed while the file was read
        g_task_return_boolean(task.get(), TRUE);
        return;
    }
    if (job->switching && p->dirty) {
        // Typed meanwhile: the text the user edits is not read again behind their back.
        g_task_return_new_error(task.get(), G_IO_ERROR, G_IO_ERROR_BUSY, "%s", _("The text was edited meanwhile."));
        return;
    }
    // A file read before this one that is still going in gives way.
    stop_filling(self);
    p->readonly = job->readonly;
    if (job->text.size() >= kFillAt) {
        start_filling(self, std::move(job), std::move(task));
        return;
    }
    const bool mixed = job->mixed_endings;
    const std::string charset = job->charset;
    const std::vector<int> job_long_lines = std::move(job->long_lines);
    // The load's own edit neither sets dirty nor emits "changed", and is no undo step.
    block_tracking(self);
    replace_text(self, job->text);
    job.reset();
    loaded(self, charset, mixed, job_long_lines);
    g_task_return_boolean(task.get(), TRUE);
}

// Reads the last location with `charset` (the widget's encoding when NULL) as the only candidate.
void reload(Self* self, const char* charset, bool switching, GAsyncReadyCallback callback, gpointer user_data) {
    auto* p = priv(self);
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    g_task_set_source_tag(task, reinterpret_cast<gpointer>(corvane_interface_editor_code_view_load));
    auto* job = new LoadJob{p->location, charset ? charset : gtk_source_encoding_get_charset(p->encoding), switching};
    auto worker = adopt(g_task_new(self, nullptr, reload_done, task));
    corvane::run_in_thread(worker.get(), [job](GTask* t, GCancellable*) {
        std::unique_ptr<LoadJob> owned(job);
        GError* error = nullptr;
        if (read_file(*owned, &error))
            g_task_return_pointer(t, owned.release(), [](gpointer d) { delete static_cast<LoadJob*>(d); });
        else
            g_task_return_error(t, error);
    });
}

void save_done(GObject* source, GAsyncResult* result, gpointer data) {
    auto task = adopt(G_TASK(data));
    Error error;
    if (g_task_propagate_boolean(G_TASK(result), error.out())) {
        priv(CORVANE_INTERFACE_EDITOR_CODE_VIEW(source))->readonly = false;
        g_task_return_boolean(task.get(), TRUE);
    } else {
        g_task_return_error(task.get(), error.release());
    }
}

// ---- template callbacks ----

// The go-to bar's hint: the last line and, once counted, the widest line.
void show_goto_hint(Self* self) {
    auto* p = priv(self);
    const guint lines = guint(gtk_text_buffer_get_line_count(text_buffer(self)));
    CString hint(p->widest_of == p->edits ? g_strdup_printf(_("Max: %u:%u"), lines, p->widest)
                                          : g_strdup_printf(_("Max: %u"), lines));
    gtk_entry_set_placeholder_text(p->entry_goto_line, hint.get());
}

// Counts the characters of the lines a few milliseconds at a time; a change of the text starts it
// over. The hint shows the widest once all are counted.
gboolean count_widest(gpointer data) {
    auto* self = static_cast<Self*>(data);
    auto* p = priv(self);
    GtkTextBuffer* buffer = text_buffer(self);
    const guint64 edits = p->edits;
    if (p->counting_of != edits) {  // the text changed: count again from the top
        p->counting_of = edits;
        p->widest_of = G_MAXUINT64;
        p->widest_line = 0;
        p->widest = 0;
    }
    GtkTextIter it;
    gtk_text_buffer_get_iter_at_line(buffer, &it, p->widest_line);
    const gint64 until = g_get_monotonic_time() + 4000;
    bool more = true;
    for (int n = 0; more; n++) {
        p->widest = MAX(p->widest, guint(gtk_text_iter_get_chars_in_line(&it)));
        p->widest_line++;
        more = gtk_text_iter_forward_line(&it);
        if ((n & 255) == 255 && g_get_monotonic_time() > until) break;
    }
    if (more) return G_SOURCE_CONTINUE;
    p->widest_of = edits;
    p->widest_source = 0;
    show_goto_hint(self);
    return G_SOURCE_REMOVE;
}

void stop_counting_widest(Self* self) {
    auto* p = priv(self);
    if (p->widest_source) g_source_remove(p->widest_source);
    p->widest_source = 0;
}

// Opens the go-to bar with the cursor's place in it, selected, and the keyboard in it: what the
// user types next is where to go, not more text (Escape closes the bar again).
void open_goto(Self* self) {
    auto* p = priv(self);
    GtkTextBuffer* buffer = text_buffer(self);
    GtkTextIter it;
    gtk_text_buffer_get_iter_at_mark(buffer, &it, gtk_text_buffer_get_insert(buffer));
    CString current(g_strdup_printf("%u:%u", guint(gtk_text_iter_get_line(&it) + 1), guint(gtk_text_iter_get_chars_in_line(&it))));
    gtk_editable_set_text(GTK_EDITABLE(p->entry_goto_line), current.get());
    show_goto_hint(self);
    if (p->widest_of != p->edits && !p->widest_source)
        p->widest_source = corvane::add_slices(G_PRIORITY_DEFAULT_IDLE, count_widest, self);
    gtk_revealer_set_reveal_child(p->revealer_goto, TRUE);
    // Selected before the entry takes the keyboard: an entry that gets the keyboard with nothing
    // selected starts its cursor blinking, and a selection made then, while the bar is not on
    // screen yet, would not stop it.
    gtk_editable_select_region(GTK_EDITABLE(p->entry_goto_line), 0, -1);
    gtk_widget_grab_focus(GTK_WIDGET(p->entry_goto_line));
    gtk_editable_select_region(GTK_EDITABLE(p->entry_goto_line), 0, -1);
}

// Closes the go-to bar and gives the keyboard back to the text.
void close_goto(Self* self) {
    auto* p = priv(self);
    stop_counting_widest(self);
    gtk_revealer_set_reveal_child(p->revealer_goto, FALSE);
    if (self->editor) gtk_widget_grab_focus(GTK_WIDGET(self->editor));
}

gboolean editor_key_pressed_handler(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state, Self* self) {
    if (!(state & GDK_CONTROL_MASK)) return FALSE;
    guint letter = keyval & ~0x20u;
    if (letter != GDK_KEY_F && letter != GDK_KEY_H && letter != GDK_KEY_G) return FALSE;
    if (letter == GDK_KEY_G) {
        open_goto(self);
        return TRUE;
    }
    GtkTextIter start, end;
    CString selected(gtk_text_buffer_get_selection_bounds(text_buffer(self), &start, &end)
                         ? gtk_text_buffer_get_text(text_buffer(self), &start, &end, TRUE)
                         : g_strdup(""));
    corvane_interface_editor_code_view_show_search_replace(self, selected.get(), letter == GDK_KEY_H);
    return TRUE;
}

void search_text_changed_handler(GtkEditable*, Self* self) {
    if (auto w = search_widgets(self)) corvane::editor::search_text_changed(w);
}

// A key for the search or go-to bar that arrived before the bar's slide showed it (see init): to
// the focused entry's own keys, then to its text.
gboolean forward_early_search_key(GtkEventControllerKey* keys, Self* self) {
    auto* p = priv(self);
    GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(self));
    GtkWidget* focus = root ? gtk_root_get_focus(root) : nullptr;
    if (!focus) return FALSE;
    for (GtkRevealer* bar : {p->revealer_search, p->revealer_goto}) {
        GtkWidget* content = gtk_revealer_get_child(bar);
        if (!gtk_revealer_get_reveal_child(bar) || !content || gtk_widget_get_mapped(content)) continue;
        if (!gtk_widget_is_ancestor(focus, content)) continue;
        GtkWidget* entry = gtk_widget_get_ancestor(focus, GTK_TYPE_ENTRY);
        if (entry && entry != focus && gtk_event_controller_key_forward(keys, entry)) return TRUE;
        gtk_event_controller_key_forward(keys, focus);
        return TRUE;
    }
    return FALSE;
}

// Closes the search bar (its text stays) and gives the keyboard back to the text.
void close_search_bar(Self* self) {
    auto* p = priv(self);
    if (p->search) gtk_source_search_context_set_highlight(p->search.get(), FALSE);
    gtk_revealer_set_reveal_child(p->revealer_search, FALSE);
    if (self->editor) gtk_widget_grab_focus(GTK_WIDGET(self->editor));
}

gboolean entry_search_key_pressed_handler(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state, Self* self) {
    if (keyval == GDK_KEY_Escape) {
        close_search_bar(self);
        return TRUE;
    }
    auto w = search_widgets(self);
    return w && corvane::editor::search_entry_key(w, keyval, state);
}

gboolean entry_replace_key_pressed_handler(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state, Self* self) {
    if (keyval == GDK_KEY_Escape) {
        close_search_bar(self);
        return TRUE;
    }
    auto w = search_widgets(self);
    return w && corvane::editor::replace_entry_key(w, keyval, state);
}

void search_icon_press_handler(GtkEntry*, GtkEntryIconPosition, Self* self) {
    auto* box = priv(self)->box_options;
    gtk_widget_set_visible(box, !gtk_widget_get_visible(box));
}

void button_previous_clicked_handler(GtkButton*, Self* self) {
    if (auto w = search_widgets(self)) corvane::editor::search_previous(w);
}

void button_next_clicked_handler(GtkButton*, Self* self) {
    if (auto w = search_widgets(self)) corvane::editor::search_next(w);
}

void button_close_clicked_handler(GtkButton*, Self* self) { close_search_bar(self); }

void button_mode_toggled_handler(GtkToggleButton* button, Self*) {
    gtk_button_set_icon_name(GTK_BUTTON(button), gtk_toggle_button_get_active(button) ? "edit-find-symbolic"
                                                                                      : "edit-find-replace-symbolic");
}

// Also the replace entry's "activate".
void button_replace_clicked_handler(GtkWidget*, Self* self) {
    if (auto w = search_widgets(self)) corvane::editor::replace(w);
}

void button_replace_all_clicked_handler(GtkButton*, Self* self) {
    if (auto w = search_widgets(self)) corvane::editor::replace_all(w);
}

// Also the go-to entry's "activate". Line and column count from 1 here (0 reads as 1).
void button_goto_line_clicked_handler(GtkWidget*, Self* self) {
    auto* p = priv(self);
    CString text(g_strdup(gtk_editable_get_text(GTK_EDITABLE(p->entry_goto_line))));
    g_strstrip(text.get());
    if (*text.get()) {
        int line = 0, column = 0;
        int read = corvane::editor::parse_position(text.get(), &line, &column);
        if (read >= 1) {
            if (line > 0) --line;
            if (column > 0) --column;
            corvane::editor::place_cursor(GTK_TEXT_VIEW(self->editor), text_buffer(self), line, column, read == 1);
        }
    }
    close_goto(self);
}

// ---- GObject ----

void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_EDITOR_CODE_VIEW(obj);
    switch (id) {
    case PROP_DIRTY: g_value_set_boolean(value, priv(self)->dirty); break;
    case PROP_LANGUAGE: g_value_set_string(value, corvane_interface_editor_code_view_get_language(self)); break;
    case PROP_LINE_ENDING: g_value_set_enum(value, priv(self)->line_ending); break;
    case PROP_ENCODING: g_value_set_boxed(value, priv(self)->encoding); break;
    case PROP_POSITION: g_value_take_string(value, corvane_interface_editor_code_view_get_position(self)); break;
    case PROP_TEXT: g_value_take_string(value, corvane_interface_editor_code_view_get_text(self)); break;
    case PROP_SELECTION: g_value_take_string(value, corvane_interface_editor_code_view_get_selection(self)); break;
    case PROP_SHOW_LINE_NUMBERS:
        g_value_set_boolean(value, corvane_interface_editor_code_view_get_show_line_numbers(self));
        break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_EDITOR_CODE_VIEW(obj);
    switch (id) {
    case PROP_LANGUAGE: corvane_interface_editor_code_view_set_language(self, g_value_get_string(value)); break;
    case PROP_LINE_ENDING:
        corvane_interface_editor_code_view_set_line_ending(self, GtkSourceNewlineType(g_value_get_enum(value)));
        break;
    case PROP_ENCODING:
        corvane_interface_editor_code_view_set_encoding(self, static_cast<const GtkSourceEncoding*>(g_value_get_boxed(value)));
        break;
    case PROP_POSITION: corvane_interface_editor_code_view_set_position(self, g_value_get_string(value)); break;
    case PROP_TEXT: corvane_interface_editor_code_view_set_text(self, g_value_get_string(value)); break;
    case PROP_SHOW_LINE_NUMBERS:
        corvane_interface_editor_code_view_set_show_line_numbers(self, g_value_get_boolean(value));
        break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

// Scrolls `view` to its caret now (not at the next frame) when the caret is outside what it shows.
void show_caret_now(GtkTextView* view) {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
    if (!buffer || !gtk_widget_get_mapped(GTK_WIDGET(view))) return;
    GtkTextIter caret;
    gtk_text_buffer_get_iter_at_mark(buffer, &caret, gtk_text_buffer_get_insert(buffer));
    GdkRectangle visible, at;
    gtk_text_view_get_visible_rect(view, &visible);
    gtk_text_view_get_iter_location(view, &caret, &at);
    if (visible.height <= 0 || (at.y >= visible.y && at.y + at.height <= visible.y + visible.height && at.x >= visible.x &&
                                at.x <= visible.x + visible.width))
        return;
    // The adjustments move at once (GTK's own scrolling glides there over the next frames).
    auto follow = [](GtkAdjustment* adjustment, int from, int size, int shown, int start) {
        if (!adjustment) return;
        if (from < start) gtk_adjustment_set_value(adjustment, from);
        else if (from + size > start + shown) gtk_adjustment_set_value(adjustment, from + size - shown);
    };
    follow(gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(view)), at.y, at.height, visible.height, visible.y);
    follow(gtk_scrollable_get_hadjustment(GTK_SCROLLABLE(view)), at.x, std::max(at.width, 1), visible.width, visible.x);
}

void bind_option(GtkSourceSearchSettings* settings, const char* property, GtkWidget* check) {
    g_object_bind_property(settings, property, check, "active",
                           GBindingFlags(G_BINDING_BIDIRECTIONAL | G_BINDING_SYNC_CREATE));
}

void constructed(GObject* obj) {
    G_OBJECT_CLASS(corvane_interface_editor_code_view_parent_class)->constructed(obj);
    auto* self = CORVANE_INTERFACE_EDITOR_CODE_VIEW(obj);
    auto* p = priv(self);
    // New text takes the platform's line ending; a loaded file brings its own.
    p->line_ending = GTK_SOURCE_NEWLINE_TYPE_DEFAULT;
    p->encoding = gtk_source_encoding_copy(gtk_source_encoding_get_utf8());
    gtk_source_buffer_set_language(self->buffer,
                                   gtk_source_language_manager_get_language(corvane_interface_editor_code_utils_language_manager(), "sql"));
    gtk_text_buffer_set_max_undo_levels(text_buffer(self), 0x7fffffff);

    auto settings = adopt(gtk_source_search_settings_new());
    p->search = adopt(gtk_source_search_context_new(self->buffer, settings.get()));
    gtk_source_search_context_set_highlight(p->search.get(), TRUE);
    bind_option(settings.get(), "wrap-around", p->button_around);
    bind_option(settings.get(), "regex-enabled", p->button_regex);
    bind_option(settings.get(), "case-sensitive", p->button_case);
    bind_option(settings.get(), "at-word-boundaries", p->button_word);

    // The note over the text while long lines are shown cut.
    p->fold_bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_widget_add_css_class(p->fold_bar, "osd");
    gtk_widget_add_css_class(p->fold_bar, "toolbar");
    gtk_widget_set_valign(p->fold_bar, GTK_ALIGN_END);
    gtk_widget_set_halign(p->fold_bar, GTK_ALIGN_FILL);
    gtk_widget_set_name(p->fold_bar, "fold_bar");
    p->fold_label = GTK_LABEL(gtk_label_new(""));
    gtk_label_set_wrap(p->fold_label, TRUE);
    gtk_label_set_xalign(p->fold_label, 0);
    gtk_widget_set_hexpand(GTK_WIDGET(p->fold_label), TRUE);
    gtk_widget_set_margin_start(GTK_WIDGET(p->fold_label), 6);
    gtk_box_append(GTK_BOX(p->fold_bar), GTK_WIDGET(p->fold_label));
    GtkWidget* whole = gtk_button_new_with_label(_("Show whole lines"));
    gtk_widget_set_tooltip_text(whole, _("Lays the long lines out in full: the editor may not answer for a while"));
    g_signal_connect_swapped(whole, "clicked", G_CALLBACK(unfold_lines), self);
    gtk_box_append(GTK_BOX(p->fold_bar), whole);
    gtk_widget_set_visible(p->fold_bar, FALSE);
    gtk_overlay_add_overlay(p->overlay, p->fold_bar);
    g_signal_connect(self->editor, "copy-clipboard", G_CALLBACK(+[](GtkTextView* v, gpointer d) { copy_whole(v, d, false); }), self);
    g_signal_connect(self->editor, "cut-clipboard", G_CALLBACK(+[](GtkTextView* v, gpointer d) { copy_whole(v, d, true); }), self);

    // The completion list is placed by the caret as the view shows it at that moment, and GTK finds
    // the screen for it from there. Typing where the view does not show (a page that came back
    // from the layout with its caret at the end of a long text) scrolls the view to the caret only
    // at the next frame, and a list that pops up before it would be placed off every screen,
    // which GTK does not handle (criticals, and no list). So the view follows the caret at once
    // when the user types or asks for completion there.
    g_signal_connect_after(self->buffer, "insert-text", G_CALLBACK(+[](GtkTextBuffer*, GtkTextIter*, gchar*, gint, gpointer data) {
        auto* self = static_cast<Self*>(data);
        if (priv(self)->deferring || !self->editor || !gtk_widget_has_focus(GTK_WIDGET(self->editor))) return;
        show_caret_now(GTK_TEXT_VIEW(self->editor));
    }), self);
    using Showing = void (*)(GtkSourceCompletion*, gpointer);
    Showing showing = [](GtkSourceCompletion* completion, gpointer) {
        if (GtkSourceView* view = gtk_source_completion_get_view(completion)) show_caret_now(GTK_TEXT_VIEW(view));
    };
    g_signal_connect(gtk_source_view_get_completion(self->editor), "show", G_CALLBACK(showing), nullptr);
    p->intellisense = adopt(corvane_interface_editor_intelli_sense_completion_new(self));
    completion_enable(self, false);

    p->css = adopt(gtk_css_provider_new());
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(self->editor)),
                                   GTK_STYLE_PROVIDER(p->css.get()), kCssPriority);
    G_GNUC_END_IGNORE_DEPRECATIONS
}

void release_gutters(GtkSourceView* view) {
    for (auto side : {GTK_TEXT_WINDOW_LEFT, GTK_TEXT_WINDOW_RIGHT}) {
        GtkSourceGutter* gutter = gtk_source_view_get_gutter(view, side);
        while (GtkWidget* renderer = gtk_widget_get_first_child(GTK_WIDGET(gutter)))
            gtk_source_gutter_remove(gutter, GTK_SOURCE_GUTTER_RENDERER(renderer));
    }
}

// Everything that reaches outside the widget is let go here rather than at finalisation: a widget
// kept alive by someone else's reference must not keep the settings group or a file with it.
void dispose(GObject* obj) {
    auto* self = CORVANE_INTERFACE_EDITOR_CODE_VIEW(obj);
    auto* p = priv(self);
    stop_counting_widest(self);
    stop_filling(self);
    if (p->away_source) g_source_remove(std::exchange(p->away_source, 0));
    // The controller's providers, key handlers and call tip hang on the source view: they go first.
    if (p->intellisense) g_object_run_dispose(G_OBJECT(p->intellisense.get()));
    p->intellisense.reset();
    release_setting(self);
    if (p->buffer_handler && self->buffer) g_signal_handler_disconnect(self->buffer, p->buffer_handler);
    p->buffer_handler = 0;
    // A Replace All under way stops where it got, and tells no host any more.
    p->deferred = false;
    if (p->search) corvane::editor::stop_replace_all(p->search.get(), false);
    if (self->buffer) corvane::editor::forget_host(text_buffer(self));
    p->deferred = false;
    p->search.reset();
    if (p->css && self->editor) {
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gtk_style_context_remove_provider(gtk_widget_get_style_context(GTK_WIDGET(self->editor)),
                                          GTK_STYLE_PROVIDER(p->css.get()));
        G_GNUC_END_IGNORE_DEPRECATIONS
    }
    p->css.reset();
    p->location.reset();
    // GtkSourceView 5.6 keeps a view that showed line numbers alive through its own gutter (and its
    // buffer with it, text and all). Once the view is out of the widget tree, its gutters' renderers
    // go and its dispose runs, which breaks that.
    auto editor = corvane::retain(self->editor);
    // The bin keeps its own pointer to the template's top widget: let it unparent that first.
    adw_bin_set_child(ADW_BIN(self), nullptr);
    gtk_widget_dispose_template(GTK_WIDGET(obj), CORVANE_INTERFACE_EDITOR_TYPE_CODE_VIEW);
    if (editor && !gtk_widget_get_parent(GTK_WIDGET(editor.get())) && G_OBJECT(editor.get())->ref_count > 1) {
        release_gutters(editor.get());
        g_object_run_dispose(G_OBJECT(editor.get()));
    }
    G_OBJECT_CLASS(corvane_interface_editor_code_view_parent_class)->dispose(obj);
}

// GtkSourceMap 5.6 (the overview beside the text) lays its lines out during its own allocation the
// first time it is shown, in a notebook tab switched to for one, and asks for a new size from
// there. GTK 4.8 keeps that request for a later frame but paints this one first, with the view not
// laid out: it is drawn empty and GTK warns. So once GTK has laid the window out for a frame, and
// before it paints, a view on screen lays itself out again where its parent put it (nothing to do
// when nothing asked).
void lay_out_again(GdkFrameClock*, Self* self) {
    GtkWidget* widget = GTK_WIDGET(self);
    if (!gtk_widget_get_mapped(widget) || !gtk_widget_get_parent(widget)) return;
    GtkAllocation box;
    gtk_widget_get_allocation(widget, &box);
    // The parent's allocation, margins included (the widget's own leaves them out).
    const bool rtl = gtk_widget_get_direction(widget) == GTK_TEXT_DIR_RTL;
    const int left = rtl ? gtk_widget_get_margin_end(widget) : gtk_widget_get_margin_start(widget);
    const int right = rtl ? gtk_widget_get_margin_start(widget) : gtk_widget_get_margin_end(widget);
    box.x -= left;
    box.y -= gtk_widget_get_margin_top(widget);
    box.width += left + right;
    box.height += gtk_widget_get_margin_top(widget) + gtk_widget_get_margin_bottom(widget);
    if (box.width <= 0 || box.height <= 0) return;
    gtk_widget_size_allocate(widget, &box, gtk_widget_get_allocated_baseline(widget));
}

void map(GtkWidget* widget) {
    GTK_WIDGET_CLASS(corvane_interface_editor_code_view_parent_class)->map(widget);
    auto* p = priv(CORVANE_INTERFACE_EDITOR_CODE_VIEW(widget));
    if (p->layout_handler) return;
    p->clock = gtk_widget_get_frame_clock(widget);
    if (p->clock)
        p->layout_handler = g_signal_connect_after(p->clock, "layout", G_CALLBACK(lay_out_again), widget);
}

void unmap(GtkWidget* widget) {
    auto* p = priv(CORVANE_INTERFACE_EDITOR_CODE_VIEW(widget));
    if (p->layout_handler) g_signal_handler_disconnect(p->clock, std::exchange(p->layout_handler, 0));
    p->clock = nullptr;
    GTK_WIDGET_CLASS(corvane_interface_editor_code_view_parent_class)->unmap(widget);
}

void finalize(GObject* obj) {
    auto* p = priv(CORVANE_INTERFACE_EDITOR_CODE_VIEW(obj));
    if (p->encoding) gtk_source_encoding_free(p->encoding);
    corvane::priv_destroy(p);
    G_OBJECT_CLASS(corvane_interface_editor_code_view_parent_class)->finalize(obj);
}

template <typename T> T* child(Self* self, const char* name) {
    return reinterpret_cast<T*>(gtk_widget_get_template_child(GTK_WIDGET(self), CORVANE_INTERFACE_EDITOR_TYPE_CODE_VIEW, name));
}

}  // namespace

static void corvane_interface_editor_code_view_class_init(CorvaneInterfaceEditorCodeViewClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->constructed = constructed;
    oc->dispose = dispose;
    oc->finalize = finalize;
    GTK_WIDGET_CLASS(klass)->map = map;
    GTK_WIDGET_CLASS(klass)->unmap = unmap;

    gtk_source_init();
    g_type_ensure(GTK_SOURCE_TYPE_VIEW);
    g_type_ensure(GTK_SOURCE_TYPE_BUFFER);
    g_type_ensure(GTK_SOURCE_TYPE_MAP);

    auto* wc = GTK_WIDGET_CLASS(klass);
    gtk_widget_class_set_template_from_resource(wc, "/org/gnome/Corvane/gtk/code_view.ui");
    gtk_widget_class_bind_template_child_full(wc, "editor", FALSE, G_STRUCT_OFFSET(CorvaneInterfaceEditorCodeView, editor));
    gtk_widget_class_bind_template_child_full(wc, "buffer", FALSE, G_STRUCT_OFFSET(CorvaneInterfaceEditorCodeView, buffer));
    gtk_widget_class_bind_template_child_full(wc, "overview", FALSE, G_STRUCT_OFFSET(CorvaneInterfaceEditorCodeView, overview));
    for (const char* name : {"overlay", "revealer_search", "revealer_goto", "box_options", "entry_search", "entry_replace",
                             "entry_goto_line", "button_previous", "button_next", "button_mode", "button_regex",
                             "button_case", "button_word", "button_around", "button_replace", "button_replace_all",
                             "button_close", "button_goto_line",
                             "editor_keys", "search_keys", "replace_keys"})
        gtk_widget_class_bind_template_child_full(wc, name, FALSE, 0);
#define BIND_CALLBACK(name) gtk_widget_class_bind_template_callback_full(wc, #name, G_CALLBACK(name))
    BIND_CALLBACK(editor_key_pressed_handler);
    BIND_CALLBACK(search_text_changed_handler);
    BIND_CALLBACK(entry_search_key_pressed_handler);
    BIND_CALLBACK(entry_replace_key_pressed_handler);
    BIND_CALLBACK(search_icon_press_handler);
    BIND_CALLBACK(button_previous_clicked_handler);
    BIND_CALLBACK(button_next_clicked_handler);
    BIND_CALLBACK(button_close_clicked_handler);
    BIND_CALLBACK(button_mode_toggled_handler);
    BIND_CALLBACK(button_replace_clicked_handler);
    BIND_CALLBACK(button_replace_all_clicked_handler);
    BIND_CALLBACK(button_goto_line_clicked_handler);
#undef BIND_CALLBACK

    constexpr auto RW = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    constexpr auto RO = GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS);
    props[PROP_DIRTY] = g_param_spec_boolean("dirty", nullptr, nullptr, FALSE, RO);
    props[PROP_LANGUAGE] = g_param_spec_string("language", nullptr, nullptr, nullptr, RW);
    props[PROP_LINE_ENDING] = g_param_spec_enum("line-ending", nullptr, nullptr, GTK_SOURCE_TYPE_NEWLINE_TYPE,
                                                GTK_SOURCE_NEWLINE_TYPE_LF, RW);
    props[PROP_ENCODING] = g_param_spec_boxed("encoding", nullptr, nullptr, GTK_SOURCE_TYPE_ENCODING, RW);
    props[PROP_POSITION] = g_param_spec_string("position", nullptr, nullptr, nullptr, RW);
    props[PROP_TEXT] = g_param_spec_string("text", nullptr, nullptr, nullptr, RW);
    props[PROP_SELECTION] = g_param_spec_string("selection", nullptr, nullptr, nullptr, RO);
    props[PROP_SHOW_LINE_NUMBERS] = g_param_spec_boolean("show-line-numbers", nullptr, nullptr, FALSE, RW);
    g_object_class_install_properties(oc, N_PROPS, props);
    signals[SIGNAL_CHANGED] = g_signal_new("changed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr,
                                           nullptr, G_TYPE_NONE, 0);
}

static void corvane_interface_editor_code_view_init(CorvaneInterfaceEditorCodeView* self) {
    auto* p = corvane::priv_construct(priv(self));
    gtk_widget_init_template(GTK_WIDGET(self));
    // The overview map measures the lines around the caret too when the view jumps far (see
    // center_caret).
    if (self->editor && self->overview) corvane::editor::set_overview(GTK_TEXT_VIEW(self->editor), GTK_TEXT_VIEW(self->overview));
    p->overlay = child<GtkOverlay>(self, "overlay");
    p->revealer_search = child<GtkRevealer>(self, "revealer_search");
    p->revealer_goto = child<GtkRevealer>(self, "revealer_goto");
    p->box_options = child<GtkWidget>(self, "box_options");
    p->entry_search = child<GtkEntry>(self, "entry_search");
    p->entry_replace = child<GtkEntry>(self, "entry_replace");
    p->entry_goto_line = child<GtkEntry>(self, "entry_goto_line");
    p->button_previous = child<GtkWidget>(self, "button_previous");
    p->button_next = child<GtkWidget>(self, "button_next");
    p->button_mode = child<GtkToggleButton>(self, "button_mode");
    p->button_regex = child<GtkWidget>(self, "button_regex");
    p->button_case = child<GtkWidget>(self, "button_case");
    p->button_word = child<GtkWidget>(self, "button_word");
    p->button_around = child<GtkWidget>(self, "button_around");
    p->button_replace = child<GtkWidget>(self, "button_replace");
    p->button_replace_all = child<GtkWidget>(self, "button_replace_all");
    // The search and go-to bars count in the editor's width only while they are shown: a hidden bar
    // would keep a narrow editor (the query builder's statement) wider than its place, its lines cut
    // at the edge.
    for (GtkRevealer* bar : {p->revealer_search, p->revealer_goto}) {
        g_signal_connect(bar, "notify::reveal-child", G_CALLBACK(+[](GtkRevealer* revealer, GParamSpec*, GtkOverlay* overlay) {
            gtk_overlay_set_measure_overlay(overlay, GTK_WIDGET(revealer), gtk_revealer_get_reveal_child(revealer));
        }), p->overlay);
        gtk_overlay_set_measure_overlay(p->overlay, GTK_WIDGET(bar), gtk_revealer_get_reveal_child(bar));
    }
    // Keys typed into the search bar before its slide shows it: GTK drops a key on its way to a widget
    // that is not mapped, and the bar's content is mapped from the slide's first frame on (on a busy
    // machine the first letter typed right after Control+F would be lost). They go to the focused
    // entry as if it showed: first to the entry's own keys (Escape, Enter), then to its text.
    GtkEventController* early = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(early, GTK_PHASE_CAPTURE);
    gtk_event_controller_set_name(early, "search-bar-early-keys");
    g_signal_connect(early, "key-pressed", G_CALLBACK(+[](GtkEventControllerKey* keys, guint, guint, GdkModifierType, gpointer self) -> gboolean {
        return forward_early_search_key(keys, static_cast<Self*>(self));
    }), self);
    g_signal_connect(early, "key-released", G_CALLBACK(+[](GtkEventControllerKey* keys, guint, guint, GdkModifierType, gpointer self) {
        forward_early_search_key(keys, static_cast<Self*>(self));
    }), self);
    gtk_widget_add_controller(GTK_WIDGET(self), early);
    p->buffer_handler = g_signal_connect(self->buffer, "changed", G_CALLBACK(buffer_changed_handler), self);
    g_object_set_data_full(G_OBJECT(self), "corvane-replay", new Replay, [](gpointer r) { delete static_cast<Replay*>(r); });
    for (const char* step : {"undo", "redo"}) {
        g_signal_connect_object(self->buffer, step, G_CALLBACK(replay_begin), self, GConnectFlags(0));
        g_signal_connect_object(self->buffer, step, G_CALLBACK(replay_end), self, G_CONNECT_AFTER);
    }
    // Escape in the go-to bar closes it and gives the keyboard back to the text. Return goes to the
    // line: the entry's own text takes it first once the bar is on screen, but a Return typed
    // before the bar's slide showed it reaches only this controller.
    GtkEventController* goto_keys = gtk_event_controller_key_new();
    g_signal_connect(goto_keys, "key-pressed", G_CALLBACK(+[](GtkEventControllerKey*, guint keyval, guint, GdkModifierType, gpointer self) -> gboolean {
        if (keyval == GDK_KEY_Return || keyval == GDK_KEY_KP_Enter || keyval == GDK_KEY_ISO_Enter) {
            button_goto_line_clicked_handler(nullptr, static_cast<Self*>(self));
            return TRUE;
        }
        if (keyval != GDK_KEY_Escape) return FALSE;
        close_goto(static_cast<Self*>(self));
        return TRUE;
    }), self);
    gtk_widget_add_controller(GTK_WIDGET(p->entry_goto_line), goto_keys);
    // The editor follows the light or dark style as it changes.
    if (adw_is_initialized())
        g_signal_connect_object(adw_style_manager_get_default(), "notify::dark",
                                G_CALLBACK(+[](GObject*, GParamSpec*, Self* self) { decorate(self); }), self, GConnectFlags(0));
    decorate(self);
}

// ---- public operations ----

CorvaneInterfaceEditorCodeView* corvane_interface_editor_code_view_construct(GType object_type) {
    g_return_val_if_fail(g_type_is_a(object_type, CORVANE_INTERFACE_EDITOR_TYPE_CODE_VIEW), nullptr);
    return CORVANE_INTERFACE_EDITOR_CODE_VIEW(g_object_new(object_type, nullptr));
}

CorvaneInterfaceEditorCodeView* corvane_interface_editor_code_view_new(void) {
    return corvane_interface_editor_code_view_construct(CORVANE_INTERFACE_EDITOR_TYPE_CODE_VIEW);
}

namespace {
struct WarmUp {
    guint source = 0;
    int next = 0;  // the step to run next
    bool done = false;
    Ref<CorvaneBrennicContractsSettingEditorSetting> setting;
    // Holds SQL's compiled grammar: GtkSourceView drops it when the last buffer using it goes, and
    // every editor opened after that would read and compile the language file again.
    Ref<GtkSourceBuffer> sql;
};
WarmUp& warm_up_state() {
    static WarmUp w;
    return w;
}
constexpr int kWarmUpSteps = 4;

// One step per idle call: each is a first-time cost that an editor made later finds done.
gboolean warm_up_step(gpointer) {
    auto& w = warm_up_state();
    switch (w.next++) {
    case 0:  // the overview map adds its own font to the process's font configuration
        g_object_unref(g_object_ref_sink(gtk_source_map_new()));
        break;
    case 1:  // the language files are listed and SQL's grammar is read and compiled
        w.sql = adopt(gtk_source_buffer_new_with_language(
            gtk_source_language_manager_get_language(corvane_interface_editor_code_utils_language_manager(), "sql")));
        break;
    case 2: {  // the style scheme files are read, with the chosen scheme and its dark variant
        const char* id = w.setting ? corvane_brennic_contracts_setting_editor_setting_get_style_scheme(w.setting.get()) : nullptr;
        scheme_for_style(id && *id ? id : "Adwaita");
        break;
    }
    default: {  // the editor's template and what its parts set up once per process
        auto* view = corvane_interface_editor_code_view_new();
        g_object_ref_sink(view);
        if (w.setting) corvane_interface_editor_code_view_initialize(view, w.setting.get());
        g_object_unref(view);
        break;
    }
    }
    if (w.next < kWarmUpSteps) return G_SOURCE_CONTINUE;
    w.source = 0;
    w.done = true;
    w.setting.reset();
    return G_SOURCE_REMOVE;
}
}  // namespace

void corvane_interface_editor_code_view_warm_up(CorvaneBrennicContractsSettingEditorSetting* setting) {
    auto& w = warm_up_state();
    if (w.source || w.done) return;
    w.setting = corvane::retain(setting);
    w.source = g_idle_add_full(G_PRIORITY_LOW, warm_up_step, nullptr, nullptr);
}

gboolean corvane_interface_editor_code_view_warmed_up(void) { return warm_up_state().done; }

void corvane_interface_editor_code_view_warm_up_cancel(void) {
    auto& w = warm_up_state();
    if (w.source) g_source_remove(w.source);
    w.source = 0;
    w.setting.reset();
    w.sql.reset();
}

void corvane_interface_editor_code_view_initialize(CorvaneInterfaceEditorCodeView* self,
                                                   CorvaneBrennicContractsSettingEditorSetting* setting) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(setting != NULL);
    auto* p = priv(self);
    release_setting(self);
    p->setting = corvane::retain(setting);
    p->setting_handler = g_signal_connect(setting, "changed", G_CALLBACK(setting_changed_handler), self);
    decorate(self);
}

void corvane_interface_editor_code_view_intellisense(CorvaneInterfaceEditorCodeView* self, const gchar* uuid_conn,
                                                     const gchar* provider) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(uuid_conn != NULL);
    g_return_if_fail(provider != NULL);
    auto* p = priv(self);
    p->uuid_conn = uuid_conn;
    p->provider = provider;
    if (p->intellisense) corvane_interface_editor_intelli_sense_completion_initialize(p->intellisense.get(), uuid_conn, provider);
}

void corvane_interface_editor_code_view_intellisense_metadata(CorvaneInterfaceEditorCodeView* self, const gchar* key) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(key != NULL);
    if (auto* completion = priv(self)->intellisense.get()) corvane_interface_editor_intelli_sense_completion_use_metadata(completion, key);
}

void corvane_interface_editor_code_view_load(CorvaneInterfaceEditorCodeView* self, const gchar* filename,
                                             GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(filename != NULL);
    priv(self)->location = adopt(g_file_new_for_path(filename));
    reload(self, nullptr, false, callback, user_data);
}

void corvane_interface_editor_code_view_load_as(CorvaneInterfaceEditorCodeView* self, const gchar* filename,
                                                const GtkSourceEncoding* encoding, GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(filename != NULL);
    priv(self)->location = adopt(g_file_new_for_path(filename));
    reload(self, encoding ? gtk_source_encoding_get_charset(encoding) : nullptr, false, callback, user_data);
}

void corvane_interface_editor_code_view_load_finish(CorvaneInterfaceEditorCodeView* self, GAsyncResult* result,
                                                    GError** error) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(g_task_is_valid(result, self));
    g_task_propagate_boolean(G_TASK(result), error);
}

void corvane_interface_editor_code_view_save(CorvaneInterfaceEditorCodeView* self, const gchar* filename,
                                             GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(filename != NULL);
    auto* p = priv(self);
    auto location = adopt(g_file_new_for_path(filename));
    // Saving somewhere else: what the last load found out (read-only) says nothing about the new place.
    if (!p->location || !g_file_equal(p->location.get(), location.get())) p->readonly = false;
    p->location = location;

    GTask* task = g_task_new(self, nullptr, callback, user_data);
    g_task_set_source_tag(task, reinterpret_cast<gpointer>(corvane_interface_editor_code_view_save));
    // A file still going in, or text changing a slice at a time, is written whole.
    finish_filling(self);
    corvane::editor::settle(text_buffer(self), p->search.get());
    if (p->readonly) {
        g_task_return_new_error(task, G_FILE_ERROR, G_FILE_ERROR_ROFS, "%s", _("file is read-only."));
        g_object_unref(task);
        return;
    }
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(text_buffer(self), &start, &end);
    auto* job = new SaveJob{location, gtk_source_encoding_get_charset(p->encoding),
                            CString(gtk_text_buffer_get_text(text_buffer(self), &start, &end, TRUE)), p->line_ending, p->mixed_endings};
    auto worker = adopt(g_task_new(self, nullptr, save_done, task));
    corvane::run_in_thread(worker.get(), [job](GTask* t, GCancellable*) {
        std::unique_ptr<SaveJob> owned(job);
        GError* error = nullptr;
        if (write_file(*owned, &error)) g_task_return_boolean(t, TRUE);
        else g_task_return_error(t, error);
    });
}

void corvane_interface_editor_code_view_save_finish(CorvaneInterfaceEditorCodeView* self, GAsyncResult* result,
                                                    GError** error) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(g_task_is_valid(result, self));
    g_task_propagate_boolean(G_TASK(result), error);
}

gchar* corvane_interface_editor_code_view_get_text(CorvaneInterfaceEditorCodeView* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    finish_filling(self);
    corvane::editor::settle(text_buffer(self), priv(self)->search.get());
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(text_buffer(self), &start, &end);
    return g_strstrip(gtk_text_buffer_get_text(text_buffer(self), &start, &end, TRUE));
}

void corvane_interface_editor_code_view_set_text(CorvaneInterfaceEditorCodeView* self, const gchar* text) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(text != NULL);
    // The text put in is where undo stops: undoing never takes it out again.
    replace_text(self, text);
    priv(self)->line_ending = corvane_interface_editor_code_utils_get_line_ending(text_buffer(self));
    priv(self)->mixed_endings = has_mixed_endings(text);
    fold_lines(self, long_lines_of(text));
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_TEXT]);
}

gchar* corvane_interface_editor_code_view_get_selection(CorvaneInterfaceEditorCodeView* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    GtkTextIter start, end;
    if (!gtk_text_buffer_get_selection_bounds(text_buffer(self), &start, &end)) return g_strdup("");
    return g_strstrip(gtk_text_buffer_get_text(text_buffer(self), &start, &end, TRUE));
}

void corvane_interface_editor_code_view_append(CorvaneInterfaceEditorCodeView* self, const gchar* text) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(text != NULL);
    GtkTextBuffer* buffer = text_buffer(self);
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(buffer, &end);
    gtk_text_buffer_insert(buffer, &end, text, -1);
    gtk_text_buffer_get_end_iter(buffer, &end);
    // The view copies the mark for its pending scroll, so ours can go at once.
    GtkTextMark* mark = gtk_text_buffer_create_mark(buffer, nullptr, &end, FALSE);
    gtk_text_view_scroll_to_mark(GTK_TEXT_VIEW(self->editor), mark, 0.15, FALSE, 0.0, 0.0);
    gtk_text_buffer_delete_mark(buffer, mark);
}

void corvane_interface_editor_code_view_insert(CorvaneInterfaceEditorCodeView* self, const gchar* text) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(text != NULL);
    GtkTextBuffer* buffer = text_buffer(self);
    GtkTextIter it;
    gtk_text_buffer_get_iter_at_mark(buffer, &it, gtk_text_buffer_get_insert(buffer));
    int offset = gtk_text_iter_get_offset(&it);
    gtk_text_buffer_insert_at_cursor(buffer, text, -1);
    GtkTextIter start, end;
    gtk_text_buffer_get_iter_at_offset(buffer, &start, offset);
    gtk_text_buffer_get_iter_at_offset(buffer, &end, offset + int(g_utf8_strlen(text, -1)));
    gtk_text_buffer_select_range(buffer, &start, &end);
}

void corvane_interface_editor_code_view_select_all(CorvaneInterfaceEditorCodeView* self) {
    g_return_if_fail(self != NULL);
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(text_buffer(self), &start, &end);
    gtk_text_buffer_select_range(text_buffer(self), &start, &end);
}

void corvane_interface_editor_code_view_update_selection(CorvaneInterfaceEditorCodeView* self, const gchar* text) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(text != NULL);
    gtk_text_buffer_delete_selection(text_buffer(self), FALSE, TRUE);
    gtk_text_buffer_insert_at_cursor(text_buffer(self), text, -1);
}

const gchar* corvane_interface_editor_code_view_get_language(CorvaneInterfaceEditorCodeView* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    auto* p = priv(self);
    GtkSourceLanguage* language = self->buffer ? gtk_source_buffer_get_language(self->buffer) : nullptr;
    if (language_out(self))
        language = gtk_source_language_manager_get_language(corvane_interface_editor_code_utils_language_manager(), p->folded_language.c_str());
    return language ? gtk_source_language_get_name(language) : nullptr;
}

void corvane_interface_editor_code_view_set_language(CorvaneInterfaceEditorCodeView* self, const gchar* value) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(value != NULL);
    CString id(g_utf8_strdown(value, -1));
    GtkSourceLanguage* language = gtk_source_language_manager_get_language(corvane_interface_editor_code_utils_language_manager(), id.get());
    if (language_out(self)) {
        // Kept for when no line is cut any more, and no bulk change is under way.
        priv(self)->folded_language = language ? gtk_source_language_get_id(language) : "";
        g_object_notify_by_pspec(G_OBJECT(self), props[PROP_LANGUAGE]);
        return;
    }
    if (language == gtk_source_buffer_get_language(self->buffer)) return;
    gtk_source_buffer_set_language(self->buffer, language);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_LANGUAGE]);
}

GtkSourceNewlineType corvane_interface_editor_code_view_get_line_ending(CorvaneInterfaceEditorCodeView* self) {
    g_return_val_if_fail(self != NULL, GTK_SOURCE_NEWLINE_TYPE_LF);
    return priv(self)->line_ending;
}

void corvane_interface_editor_code_view_set_line_ending(CorvaneInterfaceEditorCodeView* self, GtkSourceNewlineType value) {
    g_return_if_fail(self != NULL);
    auto* p = priv(self);
    // Chosen by the user: every line end is written so from now on, mixed ones included.
    if (p->line_ending != value || p->mixed_endings) {
        p->line_ending = value;
        p->mixed_endings = false;
        p->dirty = true;
        g_signal_emit(self, signals[SIGNAL_CHANGED], 0);
    }
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_LINE_ENDING]);
}

gboolean corvane_interface_editor_code_view_get_mixed_line_endings(CorvaneInterfaceEditorCodeView* self) {
    g_return_val_if_fail(self != NULL, FALSE);
    return priv(self)->mixed_endings;
}

const GtkSourceEncoding* corvane_interface_editor_code_view_get_encoding(CorvaneInterfaceEditorCodeView* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    return priv(self)->encoding;
}

void corvane_interface_editor_code_view_set_encoding(CorvaneInterfaceEditorCodeView* self, const GtkSourceEncoding* value) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(value != NULL);
    // Nobody waits for this one: a file that cannot be read in the new encoding leaves the text and
    // the encoding as they were.
    corvane_interface_editor_code_view_switch_encoding(self, value, nullptr, nullptr);
}

void corvane_interface_editor_code_view_use_encoding(CorvaneInterfaceEditorCodeView* self, const GtkSourceEncoding* value) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(value != NULL);
    auto* p = priv(self);
    if (p->encoding && g_ascii_strcasecmp(gtk_source_encoding_get_charset(p->encoding), gtk_source_encoding_get_charset(value)) == 0)
        return;
    if (p->encoding) gtk_source_encoding_free(p->encoding);
    p->encoding = gtk_source_encoding_copy(value);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_ENCODING]);
}

void corvane_interface_editor_code_view_switch_encoding(CorvaneInterfaceEditorCodeView* self, const GtkSourceEncoding* value,
                                                        GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(value != NULL);
    auto* p = priv(self);
    auto task = adopt(g_task_new(self, nullptr, callback, user_data));
    g_task_set_source_tag(task.get(), reinterpret_cast<gpointer>(corvane_interface_editor_code_view_switch_encoding));
    bool same = p->encoding && g_ascii_strcasecmp(gtk_source_encoding_get_charset(p->encoding),
                                                  gtk_source_encoding_get_charset(value)) == 0;
    if (same) {
        g_object_notify_by_pspec(G_OBJECT(self), props[PROP_ENCODING]);
        g_task_return_boolean(task.get(), TRUE);
        return;
    }
    if (!p->dirty && p->location) {
        // The file's text is read again in the new encoding; the encoding changes only when that
        // succeeds, so the text on screen and the bytes a save writes never part.
        struct Switch {
            Ref<GTask> task;
            std::string charset, was, name;
        };
        CString name(g_file_get_basename(p->location.get()));
        auto* job = new Switch{task, gtk_source_encoding_get_charset(value), gtk_source_encoding_get_charset(p->encoding), corvane::str_or(name.get())};
        reload(self, job->charset.c_str(), true, [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Switch> job(static_cast<Switch*>(data));
            auto* self = CORVANE_INTERFACE_EDITOR_CODE_VIEW(source);
            Error error;
            if (g_task_propagate_boolean(G_TASK(result), error.out())) {
                g_task_return_boolean(job->task.get(), TRUE);
                return;
            }
            if (self->buffer) g_object_notify_by_pspec(G_OBJECT(self), props[PROP_ENCODING]);
            g_task_return_new_error(job->task.get(), G_CONVERT_ERROR, G_CONVERT_ERROR_ILLEGAL_SEQUENCE,
                                    _("“%s” can't be read as %s: %s The worksheet keeps its text and the encoding %s."),
                                    job->name.c_str(), job->charset.c_str(), error ? error->message : "", job->was.c_str());
        }, job);
        return;
    }
    // Text that is not the file's (edited, or never read from one): the encoding is the one the next
    // save writes in.
    if (p->encoding) gtk_source_encoding_free(p->encoding);
    p->encoding = gtk_source_encoding_copy(value);
    if (!p->dirty) {
        p->dirty = true;
        g_signal_emit(self, signals[SIGNAL_CHANGED], 0);
    }
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_ENCODING]);
    g_task_return_boolean(task.get(), TRUE);
}

gboolean corvane_interface_editor_code_view_switch_encoding_finish(CorvaneInterfaceEditorCodeView* self, GAsyncResult* result,
                                                                   GError** error) {
    g_return_val_if_fail(self != NULL, FALSE);
    g_return_val_if_fail(g_task_is_valid(result, self), FALSE);
    return g_task_propagate_boolean(G_TASK(result), error);
}

gchar* corvane_interface_editor_code_view_get_position(CorvaneInterfaceEditorCodeView* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    GtkTextIter it;
    gtk_text_buffer_get_iter_at_mark(text_buffer(self), &it, gtk_text_buffer_get_insert(text_buffer(self)));
    return g_strdup_printf("%d:%u", gtk_text_iter_get_line(&it) + 1, gtk_source_view_get_visual_column(self->editor, &it));
}

void corvane_interface_editor_code_view_set_position(CorvaneInterfaceEditorCodeView* self, const gchar* value) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(value != NULL);
    if (!*value) return;
    int line = 1, column = 0;
    int read = corvane::editor::parse_position(value, &line, &column);
    corvane::editor::place_cursor(GTK_TEXT_VIEW(self->editor), text_buffer(self), line - 1, column, read == 1);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_POSITION]);
}

gboolean corvane_interface_editor_code_view_get_dirty(CorvaneInterfaceEditorCodeView* self) {
    g_return_val_if_fail(self != NULL, FALSE);
    return priv(self)->dirty;
}

gboolean corvane_interface_editor_code_view_get_show_line_numbers(CorvaneInterfaceEditorCodeView* self) {
    g_return_val_if_fail(self != NULL, FALSE);
    return gtk_source_view_get_show_line_numbers(self->editor);
}

void corvane_interface_editor_code_view_set_show_line_numbers(CorvaneInterfaceEditorCodeView* self, gboolean value) {
    g_return_if_fail(self != NULL);
    if (!gtk_source_view_get_show_line_numbers(self->editor) == !value) return;
    gtk_source_view_set_show_line_numbers(self->editor, value);
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_SHOW_LINE_NUMBERS]);
}

void corvane_interface_editor_code_view_show_search_replace(CorvaneInterfaceEditorCodeView* self,
                                                            const gchar* selected_text, gboolean replace_mode) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(selected_text != NULL);
    auto* p = priv(self);
    corvane::editor::set_entry_text(p->entry_search, selected_text);
    if (replace_mode) gtk_toggle_button_set_active(p->button_mode, TRUE);
    if (!gtk_revealer_get_reveal_child(p->revealer_search)) gtk_revealer_set_reveal_child(p->revealer_search, TRUE);
    // What the user types next is the text to find, not more SQL: the bar takes the focus, with its
    // text selected so that typing replaces it (Escape in the bar closes it and gives the focus back).
    gtk_widget_grab_focus(GTK_WIDGET(p->entry_search));
    gtk_editable_select_region(GTK_EDITABLE(p->entry_search), 0, -1);
}
