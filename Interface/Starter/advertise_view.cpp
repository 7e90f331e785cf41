/*
 * Shows a rotating picture of adverts whose images come from a local cache. Initialization puts up
 * a sample image with the website link, picks the adverts for the user's languages and then works
 * through them one download at a time; only after the last one does the timer start and the task
 * complete. From then on each tick moves the index on, loads the cached file if there is one, and
 * swaps tooltip, alternative text and link. The link is kept as data on the picture, where the
 * double-click handler reads it.
 */
#include "Interface/Starter/advertise_view.hpp"

#include <gee.h>
#include <glib/gi18n-lib.h>
#include <memory>
#include <string>
#include <vector>
#include "Common/ref.hpp"
#include "Interface/Actions/home_view_actions.hpp"
#include "Interface/Business/showcase.hpp"
#include "Interface/Business/subscribe_analytics.hpp"
#include "Interface/Business/subscribe_timeline.hpp"
#include "Interface/Business/subscribe_updater.hpp"
#include "Interface/Helpers/http_helper.hpp"
#include "Interface/Helpers/main_log.hpp"
#include "Interface/Widgets/animation_paintable.hpp"

using corvane::CString;
using corvane::Ref;
using corvane::ui::LogLevel;
using corvane::ui::main_log;

// GObject hands out zeroed memory and runs no C++ constructors, so the vector is a heap object
// that init creates and finalize deletes. The picture belongs to the box as its child, while
// paintable is the view's own reference.
struct _CorvaneInterfaceStarterAdvertiseView {
    GtkBox parent_instance;
    gint index;
    gint interval;
    // Source id of the rotation, 0 while none runs.
    guint timer;
    GtkPicture* picture;
    CorvaneInterfaceWidgetsAnimationPaintable* paintable;
    std::vector<Ref<CorvaneInterfaceBusinessShowcase>>* adverts;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceStarterAdvertiseView, corvane_interface_starter_advertise_view, GTK_TYPE_BOX)

namespace {

using Self = CorvaneInterfaceStarterAdvertiseView;
constexpr const char* kSample = "/org/gnome/Corvane/cases/ads-sample.png";

std::string cache_folder() {
    CString folder(g_build_filename(corvane::ui::updater_profile().c_str(), "cache", nullptr));
    return folder.get();
}

// The picture owns the copy, and storing a new link frees the previous one. A null url leaves
// nothing to read back, so a double click then does nothing.
void set_link(Self* self, const char* url) {
    g_object_set_data_full(G_OBJECT(self->picture), "URL", g_strdup(url), g_free);
}

void button_press_event_handler(GtkGestureClick*, gint n_press, gdouble, gdouble, gpointer data) {
    // GTK counts presses in a row, so a double click arrives as 1 and then 2. Testing for exactly
    // 2 opens the link once, even when a third press follows.
    if (n_press != 2) return;
    auto* self = static_cast<Self*>(data);
    auto* url = static_cast<const char*>(g_object_get_data(G_OBJECT(self->picture), "URL"));
    if (url) corvane::ui::open_and_report(url, "app_advertise", "/advertise", "advertise");
}

// The timer follows the view by a weak reference: it ends with the view rather than keeping it.
gboolean ad_time_interval_handler(gpointer data) {
    // The weak reference yields a strong one, released on return, so the view cannot vanish in the
    // middle of a rotation.
    auto view = corvane::adopt(static_cast<Self*>(g_weak_ref_get(static_cast<GWeakRef*>(data))));
    if (!view) return G_SOURCE_REMOVE;
    corvane::ui::advertise_view_rotate(view.get());
    return G_SOURCE_CONTINUE;
}

// Destroy notify of the timer source, so it runs however the timer ends. GLib tracks a GWeakRef by
// its address, so it must be cleared before its memory is freed.
void free_weak(gpointer data) {
    g_weak_ref_clear(static_cast<GWeakRef*>(data));
    g_free(data);
}

// The time the file was last written, as a local date-time; the start of 1970 when unknown.
GDateTime* modified_time(const std::string& file) {
    auto gfile = corvane::adopt(g_file_new_for_path(file.c_str()));
    corvane::Error error;
    auto info = corvane::adopt(g_file_query_info(gfile.get(), G_FILE_ATTRIBUTE_TIME_MODIFIED, G_FILE_QUERY_INFO_NONE,
                                                 nullptr, error.out()));
    if (!info) {
        main_log(LogLevel::Warning, "Failed to get cache file modify time: %s", error ? error->message : file.c_str());
        // Any start after 1970 then counts as newer than the file, so an image of unknown age is
        // fetched again.
        return g_date_time_new_from_unix_local(0);
    }
    return g_date_time_new_from_unix_local(gint64(g_file_info_get_attribute_uint64(info.get(), G_FILE_ATTRIBUTE_TIME_MODIFIED)));
}

// Brings the images of the chosen adverts into the cache, one after the other, then starts the rotation.
struct Fetch {
    // The reference from g_task_new. The task in turn holds the view as its source object, which
    // keeps the view alive while downloads run.
    GTask* task;
    size_t next = 0;
};

void fetch_next(std::unique_ptr<Fetch> fetch);

void fetched(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Fetch> fetch(static_cast<Fetch*>(data));
    // The outcome is not looked at: one failed image does not hold up the rest, and the rotation
    // tests for the file itself.
    corvane_interface_helpers_http_helper_download_file_simple_finish(result);
    fetch_next(std::move(fetch));
}

void fetch_next(std::unique_ptr<Fetch> fetch) {
    auto* self = static_cast<Self*>(g_task_get_source_object(fetch->task));
    auto& adverts = *self->adverts;
    std::string folder = cache_folder();
    // The position moves on before the download, so the callback resumes with the following
    // advert. With three adverts and only the second one up to date in the cache, next becomes 1
    // and the first download starts; the callback passes over the second (2) and downloads the
    // third (3); the last call finds no more and leaves the loop.
    while (fetch->next < adverts.size()) {
        auto* advert = adverts[fetch->next++].get();
        const char* address = corvane_interface_business_showcase_get_content(advert);
        std::string file = corvane::ui::advert_image_file(folder, address);
        bool due = !g_file_test(file.c_str(), G_FILE_TEST_EXISTS);
        if (!due) {
            GDateTime* start = corvane_interface_business_showcase_get_start(advert);
            // A file written at 10:00 for an advert that starts at 12:00 is due again; one written
            // at 13:00 is kept.
            GDateTime* modified = modified_time(file);
            // An advert without a start never asks for its image again.
            due = start && g_date_time_compare(start, modified) > 0;
            g_date_time_unref(modified);
        }
        if (!due || !address || !*address) continue;
        // Like every other online call, the images come over https only.
        if (!corvane::ui::online_url_allowed(address)) {
            main_log(LogLevel::Warning, "Refused to download advert image from %s: only https is used", address);
            continue;
        }
        g_mkdir_with_parents(folder.c_str(), 0700);
        // Ownership passes to the callback, which puts the state back into a unique_ptr. The
        // function has to return at once, because fetch is null from here on.
        corvane_interface_helpers_http_helper_download_file_simple(address, file.c_str(), fetched, fetch.release());
        return;
    }
    auto* weak = g_new0(GWeakRef, 1);
    g_weak_ref_init(weak, self);
    // One timer per view: a repeated initialize keeps the running one, and the weak reference it
    // did not need is freed here instead of by the source.
    if (!self->timer)
        self->timer = g_timeout_add_seconds_full(G_PRIORITY_DEFAULT, guint(self->interval), ad_time_interval_handler, weak,
                                                 free_weak);
    else
        free_weak(weak);
    // The timer is set before the task completes, so the caller's callback already finds the
    // rotation running.
    g_task_return_boolean(fetch->task, TRUE);
    g_object_unref(fetch->task);
}

}  // namespace

static void dispose(GObject* obj) {
    auto* self = CORVANE_INTERFACE_STARTER_ADVERTISE_VIEW(obj);
    // Dispose may run more than once, so the id is zeroed after the removal.
    if (self->timer) g_source_remove(self->timer);
    self->timer = 0;
    G_OBJECT_CLASS(corvane_interface_starter_advertise_view_parent_class)->dispose(obj);
}

static void finalize(GObject* obj) {
    auto* self = CORVANE_INTERFACE_STARTER_ADVERTISE_VIEW(obj);
    delete self->adverts;
    g_clear_object(&self->paintable);
    G_OBJECT_CLASS(corvane_interface_starter_advertise_view_parent_class)->finalize(obj);
}

static void corvane_interface_starter_advertise_view_class_init(CorvaneInterfaceStarterAdvertiseViewClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    G_OBJECT_CLASS(klass)->finalize = finalize;
}

static void corvane_interface_starter_advertise_view_init(Self* self) {
    self->index = -1;
    self->interval = 10;
    self->adverts = new std::vector<Ref<CorvaneInterfaceBusinessShowcase>>();
    self->paintable = corvane_interface_widgets_animation_paintable_new();
    self->picture = GTK_PICTURE(gtk_picture_new());
    GtkWidget* picture = GTK_WIDGET(self->picture);
    gtk_widget_set_hexpand(picture, TRUE);
    gtk_widget_set_vexpand(picture, TRUE);
    gtk_picture_set_can_shrink(self->picture, TRUE);
    gtk_picture_set_content_fit(self->picture, GTK_CONTENT_FIT_CONTAIN);
    gtk_widget_set_tooltip_text(picture, _("Double click to open the link"));
    GtkGesture* click = gtk_gesture_click_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(click), GDK_BUTTON_PRIMARY);
    g_signal_connect(click, "pressed", G_CALLBACK(button_press_event_handler), self);
    gtk_widget_add_controller(picture, GTK_EVENT_CONTROLLER(click));
    GtkEventController* motion = gtk_event_controller_motion_new();
    g_signal_connect(motion, "enter", G_CALLBACK(+[](GtkEventControllerMotion*, gdouble, gdouble, gpointer self) {
        gtk_widget_set_cursor_from_name(GTK_WIDGET(self), "pointer");
    }), self);
    g_signal_connect(motion, "leave", G_CALLBACK(+[](GtkEventControllerMotion*, gpointer self) {
        gtk_widget_set_cursor_from_name(GTK_WIDGET(self), "default");
    }), self);
    gtk_widget_add_controller(picture, motion);
    gtk_box_append(GTK_BOX(self), picture);
}

namespace corvane::ui {

std::string advert_image_file(const std::string& folder, const char* address) {
    // The hex digits of the hash make a valid file name whatever characters the address contains.
    // Null is hashed as empty text, so callers may ask for a name before checking the address.
    CString hash(g_compute_checksum_for_string(G_CHECKSUM_SHA256, address ? address : "", -1));
    CString file(g_build_filename(folder.c_str(), hash.get(), nullptr));
    return file.get();
}

int advertise_view_rotate(Self* self) {
    g_return_val_if_fail(CORVANE_INTERFACE_STARTER_IS_ADVERTISE_VIEW(self), -1);
    auto& adverts = *self->adverts;
    if (adverts.empty()) return -1;
    // Starting from -1 with three adverts this gives 0, 1, 2 and then 0 again. The remainder also
    // brings an index left from a longer list back into range: 4 with three adverts gives 5 % 3 =
    // 2.
    self->index = gint((self->index + 1) % gint(adverts.size()));
    auto* advert = adverts[size_t(self->index)].get();
    std::string file = advert_image_file(cache_folder(), corvane_interface_business_showcase_get_content(advert));
    if (g_file_test(file.c_str(), G_FILE_TEST_EXISTS)) {
        corvane::Error error;
        if (corvane_interface_widgets_animation_paintable_load_file(self->paintable, file.c_str(), error.out()))
            gtk_picture_set_paintable(self->picture, GDK_PAINTABLE(self->paintable));
        else
            main_log(LogLevel::Warning, "Failed to load image from file: %s", error ? error->message : file.c_str());
    }
    gtk_widget_set_tooltip_text(GTK_WIDGET(self->picture), corvane_interface_business_showcase_get_tooltip(advert));
    gtk_picture_set_alternative_text(self->picture, corvane_interface_business_showcase_get_title(advert));
    set_link(self, corvane_interface_business_showcase_get_target(advert));
    return self->index;
}

std::string advertise_view_link(Self* self) {
    auto* url = static_cast<const char*>(g_object_get_data(G_OBJECT(self->picture), "URL"));
    return url ? url : "";
}

// GLib source ids are greater than 0, so 0 can stand for no timer.
bool advertise_view_rotating(Self* self) { return self->timer != 0; }

}  // namespace corvane::ui

GtkWidget* corvane_interface_starter_advertise_view_new(void) {
    return GTK_WIDGET(g_object_new(CORVANE_INTERFACE_STARTER_TYPE_ADVERTISE_VIEW, "orientation", GTK_ORIENTATION_VERTICAL, nullptr));
}

void corvane_interface_starter_advertise_view_initialize(Self* self, GAsyncReadyCallback callback, gpointer user_data) {
    g_return_if_fail(CORVANE_INTERFACE_STARTER_IS_ADVERTISE_VIEW(self));
    GTask* task = g_task_new(self, nullptr, callback, user_data);
    g_task_set_source_tag(task, reinterpret_cast<gpointer>(corvane_interface_starter_advertise_view_initialize));
    corvane::Error error;
    // Gives the panel something to show during the downloads and until the first tick, which comes
    // one interval after the timer starts.
    if (corvane_interface_widgets_animation_paintable_load_resource(self->paintable, kSample, error.out()))
        gtk_picture_set_paintable(self->picture, GDK_PAINTABLE(self->paintable));
    else
        main_log(LogLevel::Warning, "Failed to load image from resource: %s", error ? error->message : kSample);

    // GLib owns the array of language names, so a copy is used and freed once both the link and
    // the choice of adverts have been made from it.
    gchar** names = g_strdupv(const_cast<gchar**>(g_get_language_names()));
    set_link(self, corvane::guide::website_home(names).c_str());

    auto* timeline = corvane_interface_business_subscribe_updater_get_timeline(
        corvane_interface_business_subscribe_updater_get_singleton());
    *self->adverts = corvane::ui::showcases_for_languages(corvane_interface_business_subscribe_timeline_get_advertises(timeline), names);
    g_strfreev(names);
    // With nothing to rotate, the task completes without a timer, and the sample image and website
    // link stay.
    if (self->adverts->empty()) {
        g_task_return_boolean(task, TRUE);
        g_object_unref(task);
        return;
    }
    fetch_next(std::unique_ptr<Fetch>(new Fetch{task}));
}

void corvane_interface_starter_advertise_view_initialize_finish(Self* self, GAsyncResult* result) {
    g_return_if_fail(CORVANE_INTERFACE_STARTER_IS_ADVERTISE_VIEW(self));
    // The task is only ever completed with TRUE, so there is no error to pass on.
    g_task_propagate_boolean(G_TASK(result), nullptr);
}
