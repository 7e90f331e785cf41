#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_STARTER_TYPE_ADVERTISE_VIEW (corvane_interface_starter_advertise_view_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceStarterAdvertiseView, corvane_interface_starter_advertise_view,
                     CORVANE_INTERFACE_STARTER, ADVERTISE_VIEW, GtkBox)

// A start-page panel that shows the adverts of the announcement feed meant for the user's language,
// one after another every 10 seconds; a double click on the picture opens the advert's link.
// Advert images are kept in the profile's "cache" folder, named by a hash of their address.
// Floating.
GtkWidget* corvane_interface_starter_advertise_view_new(void);
// Shows the sample image, chooses the adverts, brings their images into the cache (missing ones,
// and those older than the advert's start) and starts the rotation.
void corvane_interface_starter_advertise_view_initialize(CorvaneInterfaceStarterAdvertiseView* self,
                                                         GAsyncReadyCallback callback, gpointer user_data);
void corvane_interface_starter_advertise_view_initialize_finish(CorvaneInterfaceStarterAdvertiseView* self,
                                                                GAsyncResult* result);

G_END_DECLS

#ifdef __cplusplus
#include <string>
namespace corvane::ui {
// The cache file of an advert image: `folder` joined with the SHA-256 of the address.
std::string advert_image_file(const std::string& folder, const char* address);
// Shows the next advert, as the rotation timer does every interval; returns the advert's position.
int advertise_view_rotate(CorvaneInterfaceStarterAdvertiseView* self);
// The link a double click opens now ("" before initialize) and whether the rotation runs.
std::string advertise_view_link(CorvaneInterfaceStarterAdvertiseView* self);
bool advertise_view_rotating(CorvaneInterfaceStarterAdvertiseView* self);
}  // namespace corvane::ui
#endif
