#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

#define CORVANE_INTERFACE_BUSINESS_TYPE_SHOWCASE (corvane_interface_business_showcase_get_type())
G_DECLARE_FINAL_TYPE(CorvaneInterfaceBusinessShowcase, corvane_interface_business_showcase,
                     CORVANE_INTERFACE_BUSINESS, SHOWCASE, GObject)

// One announcement of the feed: an advert or a broadcast message. Properties "id" (int, 0),
// "action" ("hyperlink": open "target"; "dialog": ask first with "title" and "content"),
// "locale", "title", "tooltip", "start" and "arrive" (GDateTime, the moment of creation in UTC;
// may be NULL), "content" (message detail, or the advert's image address), "target" (the link).
// It is json-glib serialisable; date-times are ISO 8601 texts ("" for none). Setters notify only
// when the value changes; getters lend the stored value.
CorvaneInterfaceBusinessShowcase* corvane_interface_business_showcase_new(void);
gint corvane_interface_business_showcase_get_id(CorvaneInterfaceBusinessShowcase* self);
void corvane_interface_business_showcase_set_id(CorvaneInterfaceBusinessShowcase* self, gint value);
const gchar* corvane_interface_business_showcase_get_action(CorvaneInterfaceBusinessShowcase* self);
void corvane_interface_business_showcase_set_action(CorvaneInterfaceBusinessShowcase* self, const gchar* value);
const gchar* corvane_interface_business_showcase_get_locale(CorvaneInterfaceBusinessShowcase* self);
void corvane_interface_business_showcase_set_locale(CorvaneInterfaceBusinessShowcase* self, const gchar* value);
const gchar* corvane_interface_business_showcase_get_title(CorvaneInterfaceBusinessShowcase* self);
void corvane_interface_business_showcase_set_title(CorvaneInterfaceBusinessShowcase* self, const gchar* value);
const gchar* corvane_interface_business_showcase_get_tooltip(CorvaneInterfaceBusinessShowcase* self);
void corvane_interface_business_showcase_set_tooltip(CorvaneInterfaceBusinessShowcase* self, const gchar* value);
GDateTime* corvane_interface_business_showcase_get_start(CorvaneInterfaceBusinessShowcase* self);
void corvane_interface_business_showcase_set_start(CorvaneInterfaceBusinessShowcase* self, GDateTime* value);
GDateTime* corvane_interface_business_showcase_get_arrive(CorvaneInterfaceBusinessShowcase* self);
void corvane_interface_business_showcase_set_arrive(CorvaneInterfaceBusinessShowcase* self, GDateTime* value);
const gchar* corvane_interface_business_showcase_get_content(CorvaneInterfaceBusinessShowcase* self);
void corvane_interface_business_showcase_set_content(CorvaneInterfaceBusinessShowcase* self, const gchar* value);
const gchar* corvane_interface_business_showcase_get_target(CorvaneInterfaceBusinessShowcase* self);
void corvane_interface_business_showcase_set_target(CorvaneInterfaceBusinessShowcase* self, const gchar* value);

G_END_DECLS

#ifdef __cplusplus
#include <gee.h>
#include <json-glib/json-glib.h>
#include <vector>
#include "Common/ref.hpp"
namespace corvane::ui {
// The items of `list` meant for the user: those whose locale begins one of the language `names`,
// or, when there is none, those for "en" (ASCII case ignored); in list order.
std::vector<Ref<CorvaneInterfaceBusinessShowcase>> showcases_for_languages(GeeArrayList* list, const gchar* const* names);
// The ISO 8601 text of a date-time ("" for NULL), and the date-time of such a text (UTC when it
// carries no offset; NULL when it does not parse). Shared by the feed's serialisable records.
JsonNode* json_date_time_node(GDateTime* value);
GDateTime* json_date_time_parse(JsonNode* node);
}  // namespace corvane::ui
#endif
