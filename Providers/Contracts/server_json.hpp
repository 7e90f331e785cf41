// Reading and writing the profile tree as JSON nodes: shared by the store and by the JsonSerializable
// implementations of its classes. Not part of the public interface.
#pragma once

#include <json-glib/json-glib.h>
#include "Providers/Contracts/server_setting.hpp"

namespace corvane::server_json {

// How the password members are written: as the profile holds them, or through the seal function.
enum class Secrets { AsHeld, Seal };

// A new empty list holding one reference to each element.
GeeArrayList* new_list(GType element);

// A JSON array of the serialised elements of `list` (Server, ServerGroup or Organization).
JsonNode* list_to_node(GeeArrayList* list, GType element, Secrets secrets, GError** error);
JsonNode* server_to_node(CorvaneProvidersContractsServer* server, Secrets secrets, GError** error);

// A new list of `element` objects read from a JSON array (null reads as an empty list). Any member of the
// wrong type, any string longer than the limit and any element that is not an object fails with
// "ServerSetting" -2; `path` names the place for the debug log.
GeeArrayList* list_from_node(JsonNode* node, GType element, const char* path, GError** error);

// Longest text accepted for one member.
constexpr gsize kMaxText = 64 * 1024;

}  // namespace corvane::server_json
