// Shared machinery of the settings groups (C++ only, not part of the C API): the values of a
// group's properties, the checked store that notifies only on a change, and the JSON form.
#pragma once

#include <glib-object.h>
#include <json-glib/json-glib.h>
#include <string>
#include <vector>

namespace corvane::setting {

// Refuses a value that is well-typed but not acceptable (for example an unknown keyword).
using Accept = bool (*)(guint id, const GValue* value);

// The current and default value of each property of a group, indexed by property id.
class Values {
public:
    Values() = default;
    Values(const Values&) = delete;
    Values& operator=(const Values&) = delete;
    ~Values();
    // One slot per property (ids 1..n-1), each at its pspec's default; the group's object finds its
    // values again through `of`.
    void init(GObject* owner, GParamSpec* const* specs, guint n);
    static Values* of(GObject* owner);
    GParamSpec* spec(guint id) const { return specs_[id]; }
    // Replaces the default (and current value) of a property whose pspec cannot hold it (a GDateTime).
    void set_default(guint id, const GValue* value);
    GValue* at(guint id) { return &current_[id]; }
    const GValue* default_at(guint id) const { return &defaults_[id]; }
    guint size() const { return guint(current_.size()); }

private:
    GParamSpec* const* specs_ = nullptr;
    std::vector<GValue> current_, defaults_;
};

// Stores `value` (same type as the property) into `slot` after validation: numbers are clamped to
// the pspec's range, a NULL string reads as "", a NULL boxed value and a value `accept` refuses are
// ignored. Notifies the property only when the stored value changed; returns whether it did.
bool store(GObject* object, GParamSpec* pspec, guint id, GValue* slot, const GValue* value, Accept accept = nullptr);
// The functions below take a group object whose values were set up with Values::init.
// Puts every property back to its default (through the group's setters).
void reset(GObject* group);
// The properties as a JSON object keyed by their names spelled with "_"; `skip` (NULL-terminated,
// may be NULL) names keys left out.
JsonObject* to_json(GObject* group, const char* const* skip);
// Sets each property from the member of the same key. A member of the wrong type, or one the group
// refuses, is ignored (the property keeps its value); a number outside the property's range is
// brought to the nearest end of it; absent members change nothing. With `problems`, each member
// that could not be taken as it stands is said there (named "<group>.<key>", with the value used
// instead), and so is each member the group has no setting for.
void from_json(GObject* group, JsonObject* json, const char* const* skip, const char* group_key = nullptr,
               std::vector<std::string>* problems = nullptr);
// The JSON key of a property ("user-locale" → "user_locale").
std::string json_key(GParamSpec* pspec);

}  // namespace corvane::setting
