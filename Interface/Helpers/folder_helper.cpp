/*
 * Turns a profile into the path of the folder for its files, and keeps profiles with the same
 * title apart through a marker file. Outside text is first reduced to one path component, then
 * joined below the documents folder. The marker in the title folder decides the rest: without one
 * the folder is claimed, with the same uuid it is reused, and with a different uuid a second
 * folder named after title and uuid is taken. The markers on disk are the state, so an answer
 * depends on earlier calls.
 */
#include "Interface/Helpers/folder_helper.hpp"

#include <string>
#include "Common/log.hpp"
#include "Common/ref.hpp"
#include "Providers/Contracts/profile_file.hpp"

struct _CorvaneInterfaceHelpersFolderHelper {
    GObject parent_instance;
};

G_DEFINE_FINAL_TYPE(CorvaneInterfaceHelpersFolderHelper, corvane_interface_helpers_folder_helper, G_TYPE_OBJECT)

static void corvane_interface_helpers_folder_helper_class_init(CorvaneInterfaceHelpersFolderHelperClass*) {}
static void corvane_interface_helpers_folder_helper_init(CorvaneInterfaceHelpersFolderHelper*) {}

namespace {

constexpr const char* kOwnerFile = ".corvane-profile";
constexpr size_t kMaxName = 200;  // bytes, well below the 255 of common file systems

// At most `max` bytes of valid UTF-8 `s`, cut before a character.
std::string cut(std::string s, size_t max) {
    if (s.size() > max) {
        const char* start = s.c_str();
        // The search starts one byte past the limit so that a character ending exactly at it is
        // kept. With max 200 and a three-byte character at offsets 199 to 201, it steps back to
        // 199 and the result has 199 bytes.
        const char* end = g_utf8_find_prev_char(start, start + max + 1);
        s.resize(end ? size_t(end - start) : 0);
    }
    return s;
}

std::string safe_name(const char* text) {
    corvane::CString valid(g_utf8_make_valid(text ? text : "", -1));
    std::string s = valid.get();
    // Bytes of multi-byte characters are 0x80 or above, so replacing single bytes here leaves the
    // UTF-8 valid, which the cut relies on.
    for (char& c : s)
        if (c == '/' || c == '\\' || (static_cast<unsigned char>(c) < 0x20) || c == 0x7f) c = '_';
    s = cut(std::move(s), kMaxName);
    if (s.empty() || s == "." || s == "..") s = "_" + s;
    return s;
}

std::string join(const std::string& a, const std::string& b) {
    corvane::CString path(g_build_filename(a.c_str(), b.c_str(), nullptr));
    return path.get();
}

std::string read_owner(const std::string& folder) {
    // A uuid; anything that is not a small regular file names no owner.
    std::string text;
    if (!corvane::dravon::read_bounded(join(folder, kOwnerFile).c_str(), 4096, text, nullptr)) return {};
    return std::string(g_strstrip(text.data()));
}

void claim(const std::string& folder, const std::string& uuid) {
    if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) return;
    if (!corvane::dravon::replace_file(join(folder, kOwnerFile).c_str(), uuid, nullptr))
        corvane_warning("cannot mark %s as the folder of profile %s", folder.c_str(), uuid.c_str());
}

}  // namespace

gchar* corvane_interface_helpers_folder_helper_safe_name(const gchar* text) {
    return g_strdup(safe_name(text).c_str());
}

gchar* corvane_interface_helpers_folder_helper_profile_folder(const gchar* documents,
                                                              CorvaneProvidersContractsServer* server) {
    g_return_val_if_fail(documents != NULL, nullptr);
    g_return_val_if_fail(server != NULL, nullptr);
    auto* saved = static_cast<GObject*>(g_object_get_data(G_OBJECT(server), "SERVER"));
    if (CORVANE_PROVIDERS_CONTRACTS_IS_SERVER(saved)) server = CORVANE_PROVIDERS_CONTRACTS_SERVER(saved);
    std::string provider = join(documents, safe_name(corvane_providers_contracts_server_get_provider(server)));
    std::string title = safe_name(corvane_providers_contracts_server_get_title(server));
    const char* id = corvane_providers_contracts_server_get_uuid(server);
    std::string uuid = id ? id : "";
    std::string base = join(provider, title);
    // Without a uuid there is nothing to write into a marker, so the title folder is returned
    // unclaimed.
    if (uuid.empty()) return g_strdup(base.c_str());
    std::string owner = read_owner(base);
    if (owner.empty() || owner == uuid) {
        if (owner.empty()) claim(base, uuid);
        return g_strdup(base.c_str());
    }
    // The title gives way to the uuid when the name grows too long, so that the uuid keeps it apart.
    std::string suffix = " " + uuid;
    // A 36-byte uuid gives a 37-byte suffix, which leaves 163 bytes for the title.
    std::string head = suffix.size() < kMaxName ? cut(title, kMaxName - suffix.size()) : title;
    std::string own = join(provider, safe_name((head + suffix).c_str()));
    // A marker that already holds this uuid is left as it is, so repeated calls return the same
    // folder without writing.
    if (read_owner(own) != uuid) claim(own, uuid);
    return g_strdup(own.c_str());
}
