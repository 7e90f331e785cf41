/*
 * Builds a date and time chooser as a vertical box whose parts depend on a mode fixed by the
 * constructor. Two reports run side by side: "changed" goes out straight from the parts' own
 * signals, while "picked" goes through user_picked, which first stores the calendar's day as the
 * held one. The held day lets a later time change undo mere month browsing. The setting flag is
 * raised while code writes to the parts, so that filling three spin buttons ends in one pick. The
 * constructor creates the object and then runs build; the part pointers are null until then.
 */
#include "Interface/Widgets/date_time_picker.hpp"

#include <glib/gi18n-lib.h>
#include "Common/private.hpp"
#include "Common/ref.hpp"
#include "Interface/Widgets/calendar_picks.hpp"

using corvane::CString;
using corvane::Ref;

// Registers the enum on the first call and hands out the stored id after that. g_once_init_enter
// lets one thread in to register and makes others wait until g_once_init_leave publishes the id,
// which must not be 0.
GType corvane_interface_widgets_date_time_picker_mode_get_type(void) {
    static gsize type_id = 0;
    if (g_once_init_enter(&type_id)) {
        // GLib keeps this table by pointer rather than copying it, so it has to be static, and the
        // all-null entry at the end marks where it stops.
        static const GEnumValue values[] = {
            {CORVANE_INTERFACE_WIDGETS_DATE_TIME_PICKER_MODE_TIME, "CORVANE_INTERFACE_WIDGETS_DATE_TIME_PICKER_MODE_TIME",
             "time"},
            {CORVANE_INTERFACE_WIDGETS_DATE_TIME_PICKER_MODE_DATE, "CORVANE_INTERFACE_WIDGETS_DATE_TIME_PICKER_MODE_DATE",
             "date"},
            {CORVANE_INTERFACE_WIDGETS_DATE_TIME_PICKER_MODE_DATETIME,
             "CORVANE_INTERFACE_WIDGETS_DATE_TIME_PICKER_MODE_DATETIME", "datetime"},
            {0, nullptr, nullptr},
        };
        GType t = g_enum_register_static(g_intern_static_string("CorvaneInterfaceWidgetsDateTimePickerMode"), values);
        g_once_init_leave(&type_id, t);
    }
    return type_id;
}

struct _CorvaneInterfaceWidgetsDateTimePicker {
    GtkBox parent_instance;
};

// State of one picker. After build, calendar is set exactly when the mode shows a date, and hour,
// minute and second are set together exactly when it shows a time, so a null check on calendar or
// hour stands for the mode.
struct CorvaneInterfaceWidgetsDateTimePickerPrivate {
    CorvaneInterfaceWidgetsDateTimePickerMode mode = CORVANE_INTERFACE_WIDGETS_DATE_TIME_PICKER_MODE_DATETIME;
    GtkWidget* jump_button = nullptr;  // descendants of the picker; absent where the mode hides them
    GtkWidget* ok_button = nullptr;
    GtkWidget* calendar = nullptr;
    GtkWidget* hour = nullptr;
    GtkWidget* minute = nullptr;
    GtkWidget* second = nullptr;
    Ref<GSimpleActionGroup> actions;
    Ref<GMenu> menu;
    GtkWidget* popover = nullptr;  // the calendar's context menu, a child of the picker once made
    // The day last picked or set, which a month browsed since leaves as it is (none: none yet).
    GDateTime* day = nullptr;
    bool setting = false;  // the picker itself is showing a value: no part of it was picked
};

namespace {
enum { PROP_0, PROP_DATETIME, N_PROPS };
GParamSpec* props[N_PROPS];
enum { SIGNAL_CHANGED, SIGNAL_COMPLETED, SIGNAL_PICKED, N_SIGNALS };
guint signals[N_SIGNALS];

constexpr const char* spin_css =
    "spinbutton { padding: 0px; margin: 0px; min-height: 20px; min-width: 20px; }\n"
    "spinbutton entry { min-height: 18px; min-width: 18px; padding: 0px; margin: 0px; }\n"
    "spinbutton button { padding: 0px; margin: 0px; }\n";
constexpr const char* button_css = "button { padding: 2px; margin: 0; min-height: 16px; min-width: 16px; }";
}  // namespace

G_DEFINE_FINAL_TYPE_WITH_PRIVATE(CorvaneInterfaceWidgetsDateTimePicker, corvane_interface_widgets_date_time_picker,
                                 GTK_TYPE_BOX)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceWidgetsDateTimePicker, corvane_interface_widgets_date_time_picker)

namespace {

using Self = CorvaneInterfaceWidgetsDateTimePicker;

bool shows_date(Self* self) { return priv(self)->mode != CORVANE_INTERFACE_WIDGETS_DATE_TIME_PICKER_MODE_TIME; }
bool shows_time(Self* self) { return priv(self)->mode != CORVANE_INTERFACE_WIDGETS_DATE_TIME_PICKER_MODE_DATE; }

// Serves calendar and spin buttons alike: data is the picker, the sender is ignored. It does not
// look at the setting flag, so values written by code also come out as "changed".
void datetime_value_changed(gpointer, gpointer data) { g_signal_emit(data, signals[SIGNAL_CHANGED], 0); }

// The day the calendar shows now is the one held.
void hold_day(Self* self) {
    // gtk_calendar_get_date returns a new reference that the picker owns, so the previous day is
    // released before it is replaced. In mode time there is no calendar and the day stays null.
    auto* p = priv(self);
    if (!p->calendar) return;
    if (p->day) g_date_time_unref(p->day);
    p->day = gtk_calendar_get_date(GTK_CALENDAR(p->calendar));
}

// A value was chosen (a day or a time of day picked, today, a value given): it is held, and "picked"
// says so.
void user_picked(Self* self) {
    // Held before the signal, so a handler that changes the time in turn finds the new day and not
    // the old one.
    hold_day(self);
    g_signal_emit(self, signals[SIGNAL_PICKED], 0);
}

// A time spun by the user goes with the day held: a month browsed to since is not picked. The
// calendar shows that day again.
void time_value_changed(GtkSpinButton*, gpointer data) {
    auto* self = CORVANE_INTERFACE_WIDGETS_DATE_TIME_PICKER(data);
    auto* p = priv(self);
    if (p->setting) return;
    if (p->calendar && p->day) {
        GDateTime* shown = gtk_calendar_get_date(GTK_CALENDAR(p->calendar));
        // Year and day of year name the day without its time of day, which does not matter here.
        // The year is needed too: day 40 is 9 February in any year. Example: 31 January is held,
        // the user browses to February and then spins the hour; the days differ and the calendar
        // goes back to 31 January.
        const bool moved = g_date_time_get_year(shown) != g_date_time_get_year(p->day) ||
                           g_date_time_get_day_of_year(shown) != g_date_time_get_day_of_year(p->day);
        g_date_time_unref(shown);
        if (moved) {
            p->setting = true;
            gtk_calendar_select_day(GTK_CALENDAR(p->calendar), p->day);
            p->setting = false;
        }
    }
    // Has to follow the reselection: hold_day reads the calendar, and would otherwise hold the
    // browsed day.
    user_picked(self);
}
void datetime_pick_completed(GtkButton*, gpointer data) { g_signal_emit(data, signals[SIGNAL_COMPLETED], 0); }

// Year, month and day go to the calendar in one step: set one by one, a month without the shown
// day (February after the 31st) would be refused and the calendar left on the wrong month.
void show_day(Self* self, GDateTime* datetime) {
    gtk_calendar_select_day(GTK_CALENDAR(priv(self)->calendar), datetime);
}

// Needs the three spin buttons. A value differing from the one shown emits "value-changed" at
// once, part by part, so a handler of "changed" may see the new hour with the old minute.
void show_time(Self* self, double hour, double minute, double second) {
    auto* p = priv(self);
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(p->hour), hour);
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(p->minute), minute);
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(p->second), second);
}

// Writes the current moment into the parts the mode has and reports it as one pick. The clock is
// read once, so hour, minute and second belong together even if the time rolls over from 10:59:59
// to 11:00:00 meanwhile.
void update_with_today(Self* self) {
    GDateTime* now = g_date_time_new_now_local();
    auto* p = priv(self);
    p->setting = true;
    if (shows_date(self)) show_day(self, now);
    if (shows_time(self))
        show_time(self, g_date_time_get_hour(now), g_date_time_get_minute(now), g_date_time_get_second(now));
    p->setting = false;
    g_date_time_unref(now);
    user_picked(self);
}

void today_activated(GSimpleAction*, GVariant*, gpointer data) {
    update_with_today(CORVANE_INTERFACE_WIDGETS_DATE_TIME_PICKER(data));
}

void jump_clicked(GtkButton*, gpointer data) { update_with_today(CORVANE_INTERFACE_WIDGETS_DATE_TIME_PICKER(data)); }

// Opens the context menu where the secondary button went down on the calendar. The popover is made
// on the first press and reused afterwards.
void button_press_handler(GtkGestureClick*, int, double x, double y, gpointer data) {
    auto* self = CORVANE_INTERFACE_WIDGETS_DATE_TIME_PICKER(data);
    auto* p = priv(self);
    if (!p->popover) {
        // Parented to the picker, which takes its children down with it; the calendar would not.
        p->popover = gtk_popover_menu_new_from_model(G_MENU_MODEL(p->menu.get()));
        gtk_widget_set_parent(p->popover, GTK_WIDGET(self));
    }
    double px = x, py = y;
    // x and y count from the calendar's corner, but a popover points within its parent, which is
    // the picker. With the calendar 10 to the right and 5 down, a press at 40, 20 becomes 50, 25.
    gtk_widget_translate_coordinates(p->calendar, GTK_WIDGET(self), x, y, &px, &py);
    GdkRectangle rect{int(px), int(py), 1, 1};
    gtk_popover_set_pointing_to(GTK_POPOVER(p->popover), &rect);
    gtk_popover_popup(GTK_POPOVER(p->popover));
}

void add_style(GtkWidget* widget, GtkCssProvider* provider) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    G_GNUC_END_IGNORE_DEPRECATIONS
}

Ref<GtkCssProvider> css_provider(const char* css) {
    auto provider = corvane::adopt(gtk_css_provider_new());
#if GTK_CHECK_VERSION(4, 12, 0)
    gtk_css_provider_load_from_string(provider.get(), css);
#else
    gtk_css_provider_load_from_data(provider.get(), css, -1);
#endif
    return provider;
}

// Makes one time field that runs from 0 to upper, both included, in steps of 1 and pages of 10,
// with no decimals. The start value goes in through the adjustment before the handlers are
// connected, so building emits neither "changed" nor "picked" for it.
GtkWidget* make_spin(Self* self, double upper, double value, GtkCssProvider* provider) {
    GtkAdjustment* adjustment = gtk_adjustment_new(value, 0, upper, 1, 10, 0);
    GtkWidget* spin = gtk_spin_button_new(adjustment, 1, 0);
    // Handlers run in the order connected, so for a spun value "changed" comes before "picked",
    // and also before a browsed month is put back.
    g_signal_connect(spin, "value-changed", G_CALLBACK(datetime_value_changed), self);
    g_signal_connect(spin, "value-changed", G_CALLBACK(time_value_changed), self);
    add_style(spin, provider);
    return spin;
}

void build(Self* self, CorvaneInterfaceWidgetsDateTimePickerMode mode) {
    auto* p = priv(self);
    gtk_orientable_set_orientation(GTK_ORIENTABLE(self), GTK_ORIENTATION_VERTICAL);
    gtk_box_set_spacing(GTK_BOX(self), 5);

    p->actions = corvane::adopt(g_simple_action_group_new());
    const GActionEntry entries[] = {{"today", today_activated, nullptr, nullptr, nullptr, {}}};
    g_action_map_add_action_entries(G_ACTION_MAP(p->actions.get()), entries, G_N_ELEMENTS(entries), self);
    gtk_widget_insert_action_group(GTK_WIDGET(self), "DateTimePicker", G_ACTION_GROUP(p->actions.get()));
    p->menu = corvane::adopt(g_menu_new());
    g_menu_append(p->menu.get(), _("Jump to Today"), "DateTimePicker.today");

    // Stored before shows_date and shows_time are asked, since both read it.
    p->mode = mode;
    GDateTime* now = g_date_time_new_now_local();

    if (shows_date(self)) {
        p->calendar = gtk_calendar_new();
        for (const char* signal : {"next-month", "prev-month", "next-year", "prev-year", "day-selected"})
            g_signal_connect(p->calendar, signal, G_CALLBACK(datetime_value_changed), self);
        // A day counts as picked only when the user picks one: browsing the months moves the
        // calendar's day along, which picks nothing.
        corvane::widgets::watch_calendar_picks(GTK_CALENDAR(p->calendar), [self] { user_picked(self); });
        GtkGesture* click = gtk_gesture_click_new();
        gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(click), GDK_BUTTON_SECONDARY);
        g_signal_connect(click, "pressed", G_CALLBACK(button_press_handler), self);
        gtk_widget_add_controller(p->calendar, GTK_EVENT_CONTROLLER(click));
        gtk_box_append(GTK_BOX(self), p->calendar);
        // A new calendar shows today, so today is held from the start and a time spun before any
        // day was clicked has a day to return to.
        hold_day(self);
    }

    if (shows_time(self)) {
        auto provider = css_provider(spin_css);
        p->hour = make_spin(self, 23, g_date_time_get_hour(now), provider.get());
        p->minute = make_spin(self, 59, g_date_time_get_minute(now), provider.get());
        p->second = make_spin(self, 59, g_date_time_get_second(now), provider.get());
        GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5);
        gtk_box_append(GTK_BOX(row), gtk_label_new(_("Time: ")));
        gtk_box_append(GTK_BOX(row), p->hour);
        gtk_box_append(GTK_BOX(row), gtk_label_new(":"));
        gtk_box_append(GTK_BOX(row), p->minute);
        gtk_box_append(GTK_BOX(row), gtk_label_new(":"));
        gtk_box_append(GTK_BOX(row), p->second);
        gtk_box_append(GTK_BOX(self), row);
    }

    // The today row exists in the modes with a calendar, so in mode time there is no "OK" to emit
    // "completed".
    if (shows_date(self)) {
        CString day(g_date_time_format(now, "%Y-%m-%d"));
        CString text(g_strdup_printf(_("Now: %s"), day.get()));
        GtkWidget* label = gtk_label_new(text.get());
        gtk_widget_set_hexpand(label, FALSE);
        gtk_widget_set_halign(label, GTK_ALIGN_START);
        p->jump_button = gtk_button_new_from_icon_name("go-jump-symbolic");
        gtk_widget_set_tooltip_text(p->jump_button, _("Jump to Today"));
        g_signal_connect(p->jump_button, "clicked", G_CALLBACK(jump_clicked), self);
        p->ok_button = gtk_button_new_with_label("OK");
        g_signal_connect(p->ok_button, "clicked", G_CALLBACK(datetime_pick_completed), self);
        auto provider = css_provider(button_css);
        add_style(p->jump_button, provider.get());
        add_style(p->ok_button, provider.get());
        GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5);
        gtk_box_append(GTK_BOX(row), label);
        gtk_box_append(GTK_BOX(row), p->jump_button);
        gtk_box_append(GTK_BOX(row), p->ok_button);
        gtk_box_append(GTK_BOX(self), row);
    }
    g_date_time_unref(now);
}

void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_WIDGETS_DATE_TIME_PICKER(obj);
    if (id == PROP_DATETIME) g_value_take_boxed(value, corvane_interface_widgets_date_time_picker_get_datetime(self));
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_WIDGETS_DATE_TIME_PICKER(obj);
    if (id == PROP_DATETIME)
        corvane_interface_widgets_date_time_picker_set_datetime(self, static_cast<GDateTime*>(g_value_get_boxed(value)));
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

// dispose can run more than once, so the pointer is cleared after the first unparent. The popover
// was attached with gtk_widget_set_parent and not appended to the box, so it is detached by hand
// before the parent class tears down the rest.
void dispose(GObject* obj) {
    auto* p = priv(CORVANE_INTERFACE_WIDGETS_DATE_TIME_PICKER(obj));
    if (p->popover) {
        gtk_widget_unparent(p->popover);
        p->popover = nullptr;
    }
    G_OBJECT_CLASS(corvane_interface_widgets_date_time_picker_parent_class)->dispose(obj);
}

void finalize(GObject* obj) {
    auto* p = priv(CORVANE_INTERFACE_WIDGETS_DATE_TIME_PICKER(obj));
    // day is a plain pointer, so it is released by hand, and before priv_destroy ends the struct
    // that holds it.
    if (p->day) g_date_time_unref(p->day);
    corvane::priv_destroy(p);
    G_OBJECT_CLASS(corvane_interface_widgets_date_time_picker_parent_class)->finalize(obj);
}

}  // namespace

static void corvane_interface_widgets_date_time_picker_class_init(CorvaneInterfaceWidgetsDateTimePickerClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->dispose = dispose;
    oc->finalize = finalize;
    // Every write shows the value and notifies, as set_datetime does.
    props[PROP_DATETIME] = g_param_spec_boxed("datetime", nullptr, nullptr, G_TYPE_DATE_TIME,
                                              GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS |
                                                          G_PARAM_EXPLICIT_NOTIFY));
    g_object_class_install_properties(oc, N_PROPS, props);
    signals[SIGNAL_CHANGED] = g_signal_new("changed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr,
                                           nullptr, nullptr, G_TYPE_NONE, 0);
    signals[SIGNAL_COMPLETED] = g_signal_new("completed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr,
                                             nullptr, nullptr, G_TYPE_NONE, 0);
    signals[SIGNAL_PICKED] = g_signal_new("picked", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr,
                                          nullptr, G_TYPE_NONE, 0);
}

static void corvane_interface_widgets_date_time_picker_init(CorvaneInterfaceWidgetsDateTimePicker* self) {
    // GObject gives zeroed memory and runs no C++ constructors; defaults such as mode, which is 2
    // and not 0, come from this call, matched by priv_destroy in finalize.
    corvane::priv_construct(priv(self));
}

CorvaneInterfaceWidgetsDateTimePicker* corvane_interface_widgets_date_time_picker_new(
    CorvaneInterfaceWidgetsDateTimePickerMode mode) {
    auto* self = CORVANE_INTERFACE_WIDGETS_DATE_TIME_PICKER(
        g_object_new(CORVANE_INTERFACE_WIDGETS_TYPE_DATE_TIME_PICKER, nullptr));
    build(self, mode);
    return self;
}

GDateTime* corvane_interface_widgets_date_time_picker_get_datetime(CorvaneInterfaceWidgetsDateTimePicker* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    auto* p = priv(self);
    // The current moment is the fallback for the parts the mode lacks: in mode time, with 18:30:00
    // in the spin buttons, the result is today at 18:30:00.
    GDateTime* now = g_date_time_new_now_local();
    int year = g_date_time_get_year(now), month = g_date_time_get_month(now), day = g_date_time_get_day_of_month(now);
    int hour = g_date_time_get_hour(now), minute = g_date_time_get_minute(now), second = g_date_time_get_second(now);
    g_date_time_unref(now);
    if (p->calendar) {
        g_object_get(p->calendar, "year", &year, "month", &month, "day", &day, nullptr);
        month += 1;  // the calendar counts months from 0
    }
    if (p->hour) {
        hour = gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(p->hour));
        minute = gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(p->minute));
        second = gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(p->second));
    }
    return g_date_time_new_local(year, month, day, hour, minute, second);
}

void corvane_interface_widgets_date_time_picker_set_datetime(CorvaneInterfaceWidgetsDateTimePicker* self,
                                                             GDateTime* datetime) {
    g_return_if_fail(self != NULL);
    auto* p = priv(self);
    p->setting = true;
    if (datetime) {
        if (p->calendar) show_day(self, datetime);
        if (p->hour)
            show_time(self, g_date_time_get_hour(datetime), g_date_time_get_minute(datetime),
                      g_date_time_get_second(datetime));
    } else if (p->hour) {
        // Null clears the time to midnight. Without a time row nothing is shown anew, yet the
        // notification and "picked" still follow.
        show_time(self, 0, 0, 0);
    }
    p->setting = false;
    // Sent even when the value equals the one shown. Changes made by the user go out through the
    // signals instead.
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_DATETIME]);
    // A value given is a value chosen (the record form holds its own handler back while it shows one).
    user_picked(self);
}
