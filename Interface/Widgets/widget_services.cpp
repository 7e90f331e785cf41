#include "Interface/Widgets/widget_services.hpp"

#include <gtk/gtk.h>
#include <cstring>
#include "Brennic/Contracts/Log/log_level.hpp"
#include "Brennic/Contracts/Setting/general_setting.hpp"
#include "Brennic/Helpers/date_time_helper.hpp"
#include "Brennic/Helpers/service_helper.hpp"
#include "Common/ref.hpp"

namespace corvane::widgets {

bool general_setting_flag(const char* key) {
    auto setting = adopt(corvane_brennic_helpers_service_helper_setting());
    if (!setting) return false;
    auto* general = corvane_brennic_contracts_setting_user_setting_get_general(setting.get());
    if (std::strcmp(key, "toolbar_main_icon") == 0)
        return corvane_brennic_contracts_setting_general_setting_get_toolbar_main_icon(general);
    if (std::strcmp(key, "toolbar_main_text") == 0)
        return corvane_brennic_contracts_setting_general_setting_get_toolbar_main_text(general);
    if (std::strcmp(key, "toolbar_minor_text") == 0)
        return corvane_brennic_contracts_setting_general_setting_get_toolbar_minor_text(general);
    g_return_val_if_reached(false);
}

std::string log_level_color(int level) {
    CString color(corvane_brennic_contracts_log_log_level_to_color(level));
    return str_or(color.get());
}

std::string clock_with_ms() {
    // The helper puts the milliseconds right after the pattern: the dot belongs to the pattern.
    CString now(corvane_brennic_helpers_date_time_helper_datetime_as_string_ms("%H:%M:%S.", "%03lli"));
    return str_or(now.get());
}

namespace {

constexpr const char* kFollow = "corvane-follow-end";

// The state of a view that keeps its end in view while appended lines are laid out.
struct Follow {
    guint tick = 0;
    double last_upper = -1;
    double placed = -1;  // where the last frame put the view
    int still_frames = 0;
};

// Lines just added have only estimated heights until the view lays them out, in pieces, over the
// next frames; a scroll computed before that falls short of the end. Each frame puts the end in
// view again until the height of the text has stopped changing.
gboolean follow_end_tick(GtkWidget* widget, GdkFrameClock*, gpointer) {
    auto* f = static_cast<Follow*>(g_object_get_data(G_OBJECT(widget), kFollow));
    if (!f) return G_SOURCE_REMOVE;
    GtkAdjustment* adjustment = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(widget));
    double upper = gtk_adjustment_get_upper(adjustment);
    double page = gtk_adjustment_get_page_size(adjustment);
    double value = gtk_adjustment_get_value(adjustment);
    // The view went up from where the last frame put it while the text did not get shorter: the
    // user scrolled (the view itself only ever goes down meanwhile, to keep its top line in place
    // as the lines above it are laid out, or to a scroll to the end), and it stays there.
    double bottom = upper - page;
    const bool moved_by_user = f->placed >= 0 && value < f->placed - 1 && upper >= f->last_upper;
    if (!moved_by_user && value != bottom) gtk_adjustment_set_value(adjustment, bottom);
    f->still_frames = upper == f->last_upper ? f->still_frames + 1 : 0;
    f->last_upper = upper;
    f->placed = gtk_adjustment_get_value(adjustment);
    if (!moved_by_user && f->still_frames < 3) return G_SOURCE_CONTINUE;
    f->placed = -1;
    f->tick = 0;
    return G_SOURCE_REMOVE;
}

}  // namespace

// The tag that colours the lines of one colour; made once per buffer.
GtkTextTag* color_tag(GtkTextBuffer* buffer, const std::string& color) {
    std::string name = "corvane-color-" + color;
    GtkTextTagTable* table = gtk_text_buffer_get_tag_table(buffer);
    if (GtkTextTag* tag = gtk_text_tag_table_lookup(table, name.c_str())) return tag;
    return gtk_text_buffer_create_tag(buffer, name.c_str(), "foreground", color.c_str(), nullptr);
}

void append_colored_line(GtkTextView* view, int level, const char* message) {
    std::string time = clock_with_ms();
    std::string color = log_level_color(level);
    // The message goes in as plain text under a shared colour tag, so "<", ">" and "&" show as
    // written and a burst of lines neither parses markup nor makes a tag per line.
    std::string line = time;
    line += "   ";
    const char* text = str_or(message);
    if (g_utf8_validate(text, -1, nullptr)) {
        line += text;
    } else {
        CString valid(g_utf8_make_valid(text, -1));
        line += valid.get();
    }
    line += '\n';
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(buffer, &end);
    gtk_text_buffer_insert_with_tags(buffer, &end, line.data(), int(line.size()), color_tag(buffer, color), nullptr);
    // Through a mark, whose scroll waits for the layout; and the end is followed for a few frames
    // (follow_end_tick), as a burst of lines is laid out later still.
    GtkTextMark* mark = gtk_text_buffer_get_mark(buffer, "corvane-end");
    gtk_text_buffer_get_end_iter(buffer, &end);
    if (mark) gtk_text_buffer_move_mark(buffer, mark, &end);
    else mark = gtk_text_buffer_create_mark(buffer, "corvane-end", &end, FALSE);
    gtk_text_view_scroll_to_mark(view, mark, 0, TRUE, 0, 0);
    auto* f = static_cast<Follow*>(g_object_get_data(G_OBJECT(view), kFollow));
    if (!f) {
        f = new Follow;
        g_object_set_data_full(G_OBJECT(view), kFollow, f, [](gpointer d) { delete static_cast<Follow*>(d); });
    }
    f->still_frames = 0;
    f->placed = -1;  // the new line's own scroll is not the user's
    if (!f->tick) f->tick = gtk_widget_add_tick_callback(GTK_WIDGET(view), follow_end_tick, nullptr, nullptr);
}

void stop_following_end(GtkTextView* view) {
    auto* f = view ? static_cast<Follow*>(g_object_get_data(G_OBJECT(view), kFollow)) : nullptr;
    if (!f || !f->tick) return;
    gtk_widget_remove_tick_callback(GTK_WIDGET(view), f->tick);
    f->tick = 0;
}

void end_run_bar(GtkProgressBar* bar, bool failed, double fraction, const char* text) {
    if (!bar) return;
    if (failed) gtk_widget_add_css_class(GTK_WIDGET(bar), "failed");
    else gtk_widget_remove_css_class(GTK_WIDGET(bar), "failed");
    gtk_progress_bar_set_fraction(bar, failed ? CLAMP(fraction, 0.0, 1.0) : 1.0);
    const bool shown = text && *text;
    gtk_progress_bar_set_text(bar, shown ? text : nullptr);
    gtk_progress_bar_set_show_text(bar, shown);
}

void start_run_bar(GtkProgressBar* bar) {
    if (!bar) return;
    gtk_widget_remove_css_class(GTK_WIDGET(bar), "failed");
    gtk_progress_bar_set_fraction(bar, 0.0);
    gtk_progress_bar_set_text(bar, nullptr);
    gtk_progress_bar_set_show_text(bar, FALSE);
}

}  // namespace corvane::widgets
