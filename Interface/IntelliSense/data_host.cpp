#include "Interface/IntelliSense/data_host.hpp"

#include <gee.h>
#include <algorithm>
#include <cstring>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>
#include "Common/huge_pages.hpp"
#include "Common/log.hpp"
#include "Common/private.hpp"
#include "Common/ref.hpp"

using DataHost = CorvaneInterfaceIntelliSenseDataHost;
using MemberDetail = CorvaneInterfaceIntelliSenseMemberDetail;
using corvane::Ref;

namespace {

enum { PROP_0, PROP_DATABASE_DEFAULT, N_PROPS };
GParamSpec* props[N_PROPS];

// One map entry, allocated with its texts right after it, each ended by a NUL: the four parts of its
// key (database, schema, entity, name: with their NULs they are the key, see make_key), then the
// record's schema, entity, name, ASCII-lower-cased name, type name, signature and comment. The schema, entity, index and lower-cased name are
// copied in when the entry is made, so the indexes stay consistent whatever happens to the record
// afterwards. A record appended as an object keeps it in `member` (its last three texts are empty);
// a record appended as texts (append_records) gets its MemberDetail at the first lookup that hands
// it out, and from then on that object is the record.
struct Entry {
    enum Part { KEY_DATABASE, KEY_SCHEMA, KEY_ENTITY, KEY_NAME, SCHEMA, ENTITY, NAME, FOLDED, TYPE_NAME, SIGNATURE, COMMENT,
                N_PARTS };
    mutable Ref<MemberDetail> member;
    gint index = 0;
    gint8 target = 0;
    guint category = 0;
    bool pending = false;        // in the map, not yet in the indexes (append_records)
    bool replaced = false;       // a later record of the same append_records call took its key
    bool keyed_by_own = false;   // schema, entity and name are those of the key (and kept empty)
    bool folded_as_is = false;   // the name has no upper-case ASCII letter (the folded name is kept empty)
    guint32 size = 0;            // bytes of text after the entry
    guint32 end[N_PARTS] = {};   // where each part ends (at its NUL)

    const char* text() const { return reinterpret_cast<const char*>(this + 1); }
    // Where a part is kept: the texts equal to another part are kept once (most records are keyed
    // by their own schema, entity and name, and most names are lower case).
    Part stored(Part p) const {
        if (p == FOLDED && folded_as_is) p = NAME;
        if (keyed_by_own && p >= SCHEMA && p <= NAME) p = Part(p - SCHEMA + KEY_SCHEMA);
        return p;
    }
    guint32 begin(Part p) const { return p == KEY_DATABASE ? 0 : end[p - 1] + 1; }
    std::string_view part(Part p) const {
        p = stored(p);
        return {text() + begin(p), end[p] - begin(p)};
    }
    const char* c_str(Part p) const { return text() + begin(stored(p)); }
    std::string_view key() const { return {text(), end[KEY_NAME]}; }
    std::string_view folded() const { return part(FOLDED); }
    std::string_view schema() const { return part(SCHEMA); }
    std::string_view entity() const { return part(ENTITY); }

    // The record as an object (made on first use; the host's lock is held). A record appended as
    // texts is keyed by its own database, schema, entity and name.
    MemberDetail* record() const {
        if (!member)
            member = corvane::adopt(corvane_interface_intelli_sense_member_detail_new_with_args(
                target, category, index, c_str(KEY_DATABASE), c_str(SCHEMA), c_str(ENTITY), c_str(NAME), c_str(TYPE_NAME),
                c_str(SIGNATURE), c_str(COMMENT)));
        return member.get();
    }
    gint8 record_target() const { return member ? corvane_interface_intelli_sense_member_detail_get_target(member.get()) : target; }
    gint record_index() const { return member ? corvane_interface_intelli_sense_member_detail_get_index(member.get()) : index; }
    const char* record_signature() const {
        return member ? corvane_interface_intelli_sense_member_detail_get_signature(member.get()) : c_str(SIGNATURE);
    }
};
static_assert(alignof(Entry) <= alignof(std::max_align_t));

// Orders entries by ASCII-lower-cased name, then by key; also compares an entry with a plain
// lower-cased text so that a prefix can be found with lower_bound.
struct ByName {
    using is_transparent = void;
    bool operator()(const Entry* a, const Entry* b) const {
        if (int c = a->folded().compare(b->folded())) return c < 0;
        return a->key() < b->key();
    }
    bool operator()(const Entry* a, std::string_view b) const { return a->folded() < b; }
    bool operator()(std::string_view a, const Entry* b) const { return a < b->folded(); }
};
// The host's containers take their nodes from a pool of its own (they are only touched under its
// lock): a collection makes hundreds of thousands of them.
using NameSet = std::pmr::set<Entry*, ByName>;

// Hashes texts so that a map keyed by std::string can be searched with a string_view or a C text
// without making a std::string for it.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};
using IndexMap = std::pmr::unordered_map<std::string, NameSet, TextHash, std::equal_to<>>;

// The entries by their key (Entry::key): open addressing with linear probing over slots that keep
// each key's hash next to its entry, so that growing moves slots without reading any entry (a
// collection files ~100,000 entries; a node per entry and rehashing through the nodes was a third
// of the filing). At most three quarters of the slots are used.
class KeyTable {
public:
    explicit KeyTable(std::pmr::memory_resource* memory) : slots_(memory) {}
    size_t size() const { return used_; }

    Entry* find(std::string_view key) const {
        if (used_ == 0) return nullptr;
        const size_t h = hash(key);
        for (size_t i = h & mask(); slots_[i].entry; i = (i + 1) & mask())
            if (slots_[i].hash == h && slots_[i].entry->key() == key) return slots_[i].entry;
        return nullptr;
    }
    // Puts `e` under its key; gives the entry it took the place of, if any.
    Entry* put(Entry* e) { return put(e, hash(e->key())); }
    // The same, with the hash of its key (hash()) worked out already.
    Entry* put(Entry* e, size_t h) {
        if ((used_ + 1) * 4 > slots_.size() * 3) grow();
        const std::string_view key = e->key();
        size_t i = h & mask();
        for (; slots_[i].entry; i = (i + 1) & mask())
            if (slots_[i].hash == h && slots_[i].entry->key() == key) return std::exchange(slots_[i].entry, e);
        slots_[i] = {h, e};
        ++used_;
        return nullptr;
    }
    // Takes out the entry of `key`, if any, and gives it.
    Entry* erase(std::string_view key) {
        if (used_ == 0) return nullptr;
        const size_t h = hash(key);
        size_t i = h & mask();
        for (; slots_[i].entry; i = (i + 1) & mask())
            if (slots_[i].hash == h && slots_[i].entry->key() == key) break;
        Entry* found = slots_[i].entry;
        if (!found) return nullptr;
        // Moves back the slots after it that would no longer be found past the hole.
        for (size_t j = (i + 1) & mask(); slots_[j].entry; j = (j + 1) & mask()) {
            const size_t home = slots_[j].hash & mask();
            const bool between = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (!between) {
                slots_[i] = slots_[j];
                i = j;
            }
        }
        slots_[i] = {};
        --used_;
        return found;
    }
    template <typename F>
    void each(F&& f) const {
        for (const Slot& s : slots_)
            if (s.entry) f(s.entry);
    }
    void clear() {
        slots_.clear();
        slots_.shrink_to_fit();
        used_ = 0;
    }

    static size_t hash(std::string_view key) { return std::hash<std::string_view>()(key); }

private:
    struct Slot {
        size_t hash = 0;
        Entry* entry = nullptr;
    };
    size_t mask() const { return slots_.size() - 1; }
    void grow() {
        std::pmr::vector<Slot> old(std::max<size_t>(64, slots_.size() * 2), slots_.get_allocator());
        old.swap(slots_);
        for (const Slot& s : old) {
            if (!s.entry) continue;
            size_t i = s.hash & mask();
            while (slots_[i].entry) i = (i + 1) & mask();
            slots_[i] = s;
        }
    }

    std::pmr::vector<Slot> slots_;  // a power of two of them
    size_t used_ = 0;
};

std::string fold(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = g_ascii_tolower(c);
    return out;
}

// The key of "db.schema.entity.name". Its parts are joined with NUL, which no name holds, so dotted
// names cannot make two different members share a key.
std::string make_key(std::string_view db, std::string_view schema, std::string_view entity, std::string_view name) {
    std::string k;
    k.reserve(db.size() + schema.size() + entity.size() + name.size() + 3);
    k.append(db).push_back('\0');
    k.append(schema).push_back('\0');
    k.append(entity).push_back('\0');
    k.append(name);
    return k;
}

// The entries of `set` whose lower-cased name starts with the lower-cased `prefix`.
std::pair<NameSet::const_iterator, NameSet::const_iterator> prefix_range(const NameSet& set, const std::string& prefix) {
    if (prefix.empty()) return {set.begin(), set.end()};
    auto first = set.lower_bound(std::string_view(prefix));
    std::string next = prefix;
    while (!next.empty() && static_cast<unsigned char>(next.back()) == 0xff) next.pop_back();
    if (next.empty()) return {first, set.end()};
    ++next.back();
    return {first, set.lower_bound(std::string_view(next))};
}

// How many records a call may still add: the list's own entries count against the limit, and a
// call that finds anything adds at least one.
size_t room(GeeArrayList* members, gint max) {
    long have = gee_abstract_collection_get_size(GEE_ABSTRACT_COLLECTION(members));
    return size_t(std::max<long>(1, long(max) - have));
}

void add_all(GeeArrayList* members, const std::vector<Ref<MemberDetail>>& found) {
    for (const auto& m : found) gee_abstract_collection_add(GEE_ABSTRACT_COLLECTION(members), m.get());
}

// The texts of a new entry, as they are kept (see Entry), and the bytes they take after it.
struct EntryTexts {
    std::string_view parts[Entry::N_PARTS];
    bool keyed_by_own;
    bool folded_as_is;
    size_t size;

    EntryTexts(std::string_view key_database, std::string_view key_schema, std::string_view key_entity,
               std::string_view key_name, std::string_view schema, std::string_view entity, std::string_view name,
               std::string_view type_name, std::string_view signature, std::string_view comment) {
        keyed_by_own = key_schema == schema && key_entity == entity && key_name == name;
        folded_as_is = std::none_of(name.begin(), name.end(), [](char c) { return g_ascii_isupper(c); });
        const std::string_view none("");
        const std::string_view all[Entry::N_PARTS] = {key_database, key_schema, key_entity, key_name,
                                                      keyed_by_own ? none : schema, keyed_by_own ? none : entity,
                                                      keyed_by_own ? none : name, folded_as_is ? none : name,
                                                      type_name, signature, comment};
        size = 0;
        for (int i = 0; i < Entry::N_PARTS; ++i) {
            parts[i] = all[i];
            size += all[i].size() + 1;
        }
    }
    size_t bytes() const { return sizeof(Entry) + size; }
    // Makes the entry in `mem` (bytes() of it).
    Entry* write(void* mem) const {
        auto* e = new (mem) Entry;
        e->size = guint32(size);
        e->keyed_by_own = keyed_by_own;
        e->folded_as_is = folded_as_is;
        char* out = reinterpret_cast<char*>(e + 1);
        guint32 at = 0;
        for (int i = 0; i < Entry::N_PARTS; ++i) {
            std::memcpy(out + at, parts[i].data(), parts[i].size());
            if (i == Entry::FOLDED)
                for (size_t k = 0; k < parts[i].size(); ++k) out[at + k] = g_ascii_tolower(out[at + k]);
            at += guint32(parts[i].size());
            e->end[i] = at;
            out[at++] = '\0';
        }
        return e;
    }
};

// Where entries are made and let go of: a pool of their own with a lock of its own, so that a
// collector can make entries while the host's lock is held for filing others.
class EntryStore {
public:
    EntryStore() = default;
    EntryStore(const EntryStore&) = delete;

    Entry* make(const EntryTexts& texts) {
        void* mem;
        {
            std::lock_guard guard(lock_);
            mem = pool_.allocate(texts.bytes(), alignof(Entry));
        }
        return texts.write(mem);
    }
    // Makes one entry for each of `texts`, taking the lock once.
    void make(const std::vector<EntryTexts>& texts, std::vector<Entry*>& out) {
        out.resize(texts.size());
        {
            std::lock_guard guard(lock_);
            for (size_t i = 0; i < texts.size(); ++i) out[i] = static_cast<Entry*>(pool_.allocate(texts[i].bytes(), alignof(Entry)));
        }
        for (size_t i = 0; i < texts.size(); ++i) out[i] = texts[i].write(out[i]);
    }
    void drop(Entry* e) {
        const size_t size = sizeof(Entry) + e->size;
        e->~Entry();
        std::lock_guard guard(lock_);
        pool_.deallocate(e, size, alignof(Entry));
    }

private:
    std::mutex lock_;
    corvane::HugePageArena arena_;
    corvane::SmallBlockPool pool_{&arena_};
};

// Records made into entries, ready to be filed: in their order, with the hashes of their keys, and
// in name order.
struct Made {
    std::vector<Entry*> entries;
    std::vector<size_t> hashes;
    std::vector<Entry*> by_name;
};

bool records_valid(const CorvaneInterfaceIntelliSenseMemberRecord* records, guint n) {
    for (guint i = 0; i < n; ++i) {
        const auto& r = records[i];
        if (!(r.database && r.schema && r.entity && r.name && r.type_name && r.signature && r.comment)) return false;
    }
    return true;
}

// Puts entries in name order (ByName). Columns come by schema, table and position, and a batch of
// them holds each of a few names many times, the entries of a name in key order: there, grouping
// the entries by name in the order they came and ordering the names gives that order for much less
// work than comparing the many entries of one name by their long keys.
void sort_by_name(std::vector<Entry*>& entries) {
    const size_t n = entries.size();
    if (n >= 64) {
        struct Group {
            std::string_view name;
            const Entry* last;
            size_t count;
        };
        std::unordered_map<std::string_view, guint32> group_of;  // folded name -> group
        std::vector<Group> groups;
        std::vector<guint32> group(n);
        bool grouped = true;
        for (size_t i = 0; i < n && grouped; ++i) {
            const Entry* e = entries[i];
            auto [it, fresh] = group_of.try_emplace(e->folded(), guint32(groups.size()));
            if (fresh) {
                groups.push_back({it->first, e, 0});
                grouped = groups.size() <= n / 8;
            } else {
                Group& g = groups[it->second];
                grouped = g.last->key() < e->key();
                g.last = e;
            }
            ++groups[it->second].count;
            group[i] = it->second;
        }
        if (grouped) {
            // Where each group starts in name order, then each entry after those of its group before it.
            std::vector<guint32> order(groups.size());
            for (guint32 g = 0; g < order.size(); ++g) order[g] = g;
            std::sort(order.begin(), order.end(), [&](guint32 a, guint32 b) { return groups[a].name < groups[b].name; });
            std::vector<size_t> start(groups.size());
            size_t at = 0;
            for (guint32 g : order) {
                start[g] = at;
                at += groups[g].count;
            }
            std::vector<Entry*> sorted(n);
            for (size_t i = 0; i < n; ++i) sorted[start[group[i]]++] = entries[i];
            entries.swap(sorted);
            return;
        }
    }
    std::sort(entries.begin(), entries.end(), ByName());
}

Made make_records(EntryStore& store, const CorvaneInterfaceIntelliSenseMemberRecord* records, guint n) {
    std::vector<EntryTexts> texts;
    texts.reserve(n);
    for (guint i = 0; i < n; ++i) {
        const auto& r = records[i];
        texts.emplace_back(r.database, r.schema, r.entity, r.name, r.schema, r.entity, r.name, r.type_name, r.signature,
                           r.comment);
    }
    Made m;
    store.make(texts, m.entries);
    m.hashes.reserve(n);
    for (guint i = 0; i < n; ++i) {
        Entry* e = m.entries[i];
        e->index = records[i].index;
        e->target = records[i].target;
        e->category = records[i].category;
        e->pending = true;
        m.hashes.push_back(KeyTable::hash(e->key()));
    }
    m.by_name = m.entries;
    sort_by_name(m.by_name);
    return m;
}

}  // namespace

struct _CorvaneInterfaceIntelliSenseDataHost {
    GObject parent_instance;
};

struct CorvaneInterfaceIntelliSenseDataHostPrivate {
    mutable std::recursive_mutex lock;
    std::string database_default;
    // Declared before what lives in them. Fresh memory costs a page fault per 4 KB page touched,
    // which was most of the cost of filing a large collection: index nodes are kept close together
    // (SmallBlockPool) in an arena on 2 MB pages (HugePageArena), entries likewise in a store of
    // their own (EntryStore), and so are the key table's slots when they are large.
    corvane::HugePageArena arena;
    corvane::SmallBlockPool pool{&arena};                // index nodes
    EntryStore store;                                    // entries
    corvane::HugePageResource large;
    KeyTable members{&large};                            // every entry by its key
    NameSet names{&pool};                                // every entry
    IndexMap schemas{&pool};                             // by the record's schema
    IndexMap entities{&pool};                            // by the record's entity

    CorvaneInterfaceIntelliSenseDataHostPrivate() = default;
    CorvaneInterfaceIntelliSenseDataHostPrivate(const CorvaneInterfaceIntelliSenseDataHostPrivate&) = delete;
    ~CorvaneInterfaceIntelliSenseDataHostPrivate() { drop_all(); }

    // A new entry with the given texts.
    Entry* make(std::string_view key_database, std::string_view key_schema, std::string_view key_entity,
                std::string_view key_name, std::string_view schema, std::string_view entity, std::string_view name,
                std::string_view type_name, std::string_view signature, std::string_view comment) {
        return store.make(EntryTexts(key_database, key_schema, key_entity, key_name, schema, entity, name, type_name,
                                     signature, comment));
    }
    void drop(Entry* e) { store.drop(e); }
    void drop_all() {
        names.clear();
        schemas.clear();
        entities.clear();
        members.each([&](Entry* e) { drop(e); });
        members.clear();
    }
    NameSet& index_of(IndexMap& map, std::string_view key) {
        auto it = map.find(key);
        if (it == map.end()) it = map.try_emplace(std::string(key)).first;  // the set takes the map's pool
        return it->second;
    }

    void unlink(Entry* e) {
        names.erase(e);
        if (auto it = schemas.find(e->schema()); it != schemas.end()) {
            it->second.erase(e);
            if (it->second.empty()) schemas.erase(it);
        }
        if (auto it = entities.find(e->entity()); it != entities.end()) {
            it->second.erase(e);
            if (it->second.empty()) entities.erase(it);
        }
    }
    void remove(std::string_view key) {
        Entry* e = members.erase(key);
        if (!e) return;
        unlink(e);
        drop(e);
    }
    // Files entries made by make_records; the lock is held. The map first, in the records' order: a
    // record replaces any entry of the same key, an earlier record of the same batch too.
    void file(Made& m) {
        for (size_t i = 0; i < m.entries.size(); ++i) {
            Entry* old = members.put(m.entries[i], m.hashes[i]);
            if (!old) continue;
            if (old->pending) {
                old->replaced = true;
            } else {
                unlink(old);
                drop(old);
            }
        }
        // The table index in the records' order, where a table's columns come one after the other:
        // the table's set is then looked up once for all of them.
        NameSet* table = nullptr;
        std::string_view table_name;
        for (Entry* e : m.entries) {
            if (e->replaced) continue;
            if (!table || e->entity() != table_name) {
                table_name = e->entity();
                table = &index_of(entities, table_name);
            }
            table->insert(e);
        }
        // Then the name and schema indexes, in name order: entries that follow each other in a set
        // then go in next to each other, found from the previous one instead of from the root (a
        // set's order is the same whatever the order of insertion).
        std::unordered_map<NameSet*, NameSet::iterator> after;  // per schema set: where the previous entry went
        NameSet* schema = nullptr;
        std::string_view schema_name;
        NameSet::iterator in_schema, in_names;
        bool first = true;
        for (Entry* e : m.by_name) {
            if (e->replaced) continue;
            in_names = first ? names.insert(e).first : names.insert(std::next(in_names), e);
            first = false;
            if (!schema || e->schema() != schema_name) {
                if (schema) after[schema] = in_schema;
                schema_name = e->schema();
                schema = &index_of(schemas, schema_name);
                auto [it, fresh] = after.try_emplace(schema);
                in_schema = fresh ? schema->insert(e).first : schema->insert(std::next(it->second), e);
            } else {
                in_schema = schema->insert(std::next(in_schema), e);
            }
            e->pending = false;
        }
        for (Entry* e : m.entries)
            if (e->replaced) drop(e);
    }
    // Puts `e` in the map and the indexes, in place of an entry with the same key; the lock is held.
    void link(Entry* e) {
        if (Entry* old = members.put(e)) {
            unlink(old);
            drop(old);
        }
        names.insert(e);
        index_of(schemas, e->schema()).insert(e);
        index_of(entities, e->entity()).insert(e);
    }
    void set(const char* database, const char* schema, const char* entity, const char* name, MemberDetail* member) {
        std::lock_guard guard(lock);
        Entry* e = make(database, schema, entity, name, corvane_interface_intelli_sense_member_detail_get_schema(member),
                        corvane_interface_intelli_sense_member_detail_get_entity(member),
                        corvane_interface_intelli_sense_member_detail_get_name(member), "", "", "");
        e->index = corvane_interface_intelli_sense_member_detail_get_index(member);
        e->member = corvane::retain(member);
        link(e);
    }
    const Entry* find(const char* schema, const char* table, const char* name) const {
        return members.find(make_key(database_default, schema, table, name));
    }
};

G_DEFINE_TYPE_WITH_PRIVATE(CorvaneInterfaceIntelliSenseDataHost, corvane_interface_intelli_sense_data_host, G_TYPE_OBJECT)
CORVANE_DEFINE_PRIVATE(CorvaneInterfaceIntelliSenseDataHost, corvane_interface_intelli_sense_data_host)

static void get_property(GObject* obj, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_INTELLI_SENSE_DATA_HOST(obj);
    if (id == PROP_DATABASE_DEFAULT) {
        std::lock_guard guard(priv(self)->lock);
        g_value_set_string(value, priv(self)->database_default.c_str());
    } else {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
    }
}

static void set_property(GObject* obj, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = CORVANE_INTERFACE_INTELLI_SENSE_DATA_HOST(obj);
    if (id == PROP_DATABASE_DEFAULT) corvane_interface_intelli_sense_data_host_set_database_default(self, g_value_get_string(value));
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(obj, id, pspec);
}

static void finalize(GObject* obj) {
    corvane::priv_destroy(priv(CORVANE_INTERFACE_INTELLI_SENSE_DATA_HOST(obj)));
    G_OBJECT_CLASS(corvane_interface_intelli_sense_data_host_parent_class)->finalize(obj);
}

static void corvane_interface_intelli_sense_data_host_class_init(CorvaneInterfaceIntelliSenseDataHostClass* klass) {
    auto* oc = G_OBJECT_CLASS(klass);
    oc->get_property = get_property;
    oc->set_property = set_property;
    oc->finalize = finalize;
    // The setter notifies on every call.
    props[PROP_DATABASE_DEFAULT] = g_param_spec_string("database-default", "database-default", "database-default", "",
        GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY));
    g_object_class_install_properties(oc, N_PROPS, props);
}

static void corvane_interface_intelli_sense_data_host_init(DataHost* self) {
    corvane::priv_construct(priv(self));
}

DataHost* corvane_interface_intelli_sense_data_host_new(const gchar* default_database) {
    g_return_val_if_fail(default_database != NULL, nullptr);
    auto* self = CORVANE_INTERFACE_INTELLI_SENSE_DATA_HOST(g_object_new(CORVANE_INTERFACE_INTELLI_SENSE_TYPE_DATA_HOST, nullptr));
    priv(self)->database_default = default_database;
    return self;
}

const gchar* corvane_interface_intelli_sense_data_host_get_database_default(DataHost* self) {
    g_return_val_if_fail(self != NULL, nullptr);
    std::lock_guard guard(priv(self)->lock);
    return priv(self)->database_default.c_str();
}

void corvane_interface_intelli_sense_data_host_set_database_default(DataHost* self, const gchar* value) {
    g_return_if_fail(self != NULL);
    {
        std::lock_guard guard(priv(self)->lock);
        priv(self)->database_default = value ? value : "";
    }
    g_object_notify_by_pspec(G_OBJECT(self), props[PROP_DATABASE_DEFAULT]);
}

void corvane_interface_intelli_sense_data_host_append(DataHost* self, MemberDetail* member) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(member != NULL);
    priv(self)->set(corvane_interface_intelli_sense_member_detail_get_database(member),
                    corvane_interface_intelli_sense_member_detail_get_schema(member),
                    corvane_interface_intelli_sense_member_detail_get_entity(member),
                    corvane_interface_intelli_sense_member_detail_get_name(member), member);
}

void corvane_interface_intelli_sense_data_host_append_records(DataHost* self,
                                                              const CorvaneInterfaceIntelliSenseMemberRecord* records, guint n) {
    corvane_interface_intelli_sense_data_host_append_records_if(self, records, n, nullptr, nullptr);
}

gboolean corvane_interface_intelli_sense_data_host_append_records_if(DataHost* self,
                                                                     const CorvaneInterfaceIntelliSenseMemberRecord* records,
                                                                     guint n, gboolean (*go_on)(gpointer), gpointer data) {
    g_return_val_if_fail(self != NULL, FALSE);
    g_return_val_if_fail(records != NULL || n == 0, FALSE);
    g_return_val_if_fail(records_valid(records, n), FALSE);
    auto* p = priv(self);
    std::lock_guard guard(p->lock);
    if (go_on && !go_on(data)) return FALSE;
    Made m = make_records(p->store, records, n);
    p->file(m);
    return TRUE;
}

namespace corvane::intellisense {

struct MadeRecords {
    Made made;
    EntryStore* store;  // where they were made, until they are filed
};

void MadeRecordsDeleter::operator()(MadeRecords* m) const {
    // Records made and never filed go back to the host's store.
    if (m && m->store)
        for (Entry* e : m->made.entries) m->store->drop(e);
    delete m;
}

RecordMaker::RecordMaker(DataHost* host) : host_(CORVANE_INTERFACE_INTELLI_SENSE_DATA_HOST(g_object_ref(host))) {}

RecordMaker::~RecordMaker() { g_object_unref(host_); }

MadeRecordsPtr RecordMaker::make(const CorvaneInterfaceIntelliSenseMemberRecord* records, guint n) {
    g_return_val_if_fail(records != NULL || n == 0, nullptr);
    g_return_val_if_fail(records_valid(records, n), nullptr);
    EntryStore& store = priv(host_)->store;
    return MadeRecordsPtr(new MadeRecords{make_records(store, records, n), &store});
}

gboolean RecordMaker::file_if(MadeRecordsPtr made, gboolean (*go_on)(gpointer), gpointer data) {
    if (!made) return FALSE;
    auto* p = priv(host_);
    std::lock_guard guard(p->lock);
    if (go_on && !go_on(data)) return FALSE;
    p->file(made->made);
    made->store = nullptr;  // filed: the host has them now
    return TRUE;
}

}  // namespace corvane::intellisense

void corvane_interface_intelli_sense_data_host_update(DataHost* self, const gchar* database, const gchar* schema,
                                                      const gchar* table, const gchar* member_name, MemberDetail* member) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(database != NULL);
    g_return_if_fail(schema != NULL);
    g_return_if_fail(table != NULL);
    g_return_if_fail(member_name != NULL);
    g_return_if_fail(member != NULL);
    priv(self)->set(database, schema, table, member_name, member);
}

void corvane_interface_intelli_sense_data_host_delete_with_args(DataHost* self, const gchar* database, const gchar* schema,
                                                                const gchar* table, const gchar* member_name) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(database != NULL);
    g_return_if_fail(schema != NULL);
    g_return_if_fail(table != NULL);
    g_return_if_fail(member_name != NULL);
    std::lock_guard guard(priv(self)->lock);
    priv(self)->remove(make_key(database, schema, table, member_name));
}

void corvane_interface_intelli_sense_data_host_delete_with_object(DataHost* self, MemberDetail* member) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(member != NULL);
    std::string key = make_key(corvane_interface_intelli_sense_member_detail_get_database(member),
                               corvane_interface_intelli_sense_member_detail_get_schema(member),
                               corvane_interface_intelli_sense_member_detail_get_entity(member),
                               corvane_interface_intelli_sense_member_detail_get_name(member));
    std::lock_guard guard(priv(self)->lock);
    priv(self)->remove(key);
}

void corvane_interface_intelli_sense_data_host_clean(DataHost* self, gint8 target, const gchar* tablename) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(tablename != NULL);
    auto* p = priv(self);
    const auto allowed = static_cast<guint8>(target);
    auto doomed = [&](const Entry* e) {
        auto bits = static_cast<guint8>(e->record_target());
        return (bits & ~allowed) == 0;
    };
    std::lock_guard guard(p->lock);
    std::vector<std::string> keys;
    if (*tablename) {
        if (auto it = p->entities.find(tablename); it != p->entities.end())
            for (const Entry* e : it->second)
                if (doomed(e)) keys.emplace_back(e->key());
    } else {
        p->members.each([&](const Entry* e) {
            if (doomed(e)) keys.emplace_back(e->key());
        });
    }
    for (const auto& k : keys) p->remove(k);
}

void corvane_interface_intelli_sense_data_host_clear(DataHost* self) {
    g_return_if_fail(self != NULL);
    auto* p = priv(self);
    std::lock_guard guard(p->lock);
    p->drop_all();
}

void corvane_interface_intelli_sense_data_host_load(DataHost* self, const gchar* filename) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(filename != NULL);
}

void corvane_interface_intelli_sense_data_host_save(DataHost* self, const gchar* filename) {
    g_return_if_fail(self != NULL);
    g_return_if_fail(filename != NULL);
}

void corvane_interface_intelli_sense_data_host_print(DataHost* self) {
    g_return_if_fail(self != NULL);
    std::lock_guard guard(priv(self)->lock);
    priv(self)->members.each([](const Entry* e) {
        MemberDetail* m = e->record();
        corvane_warning("%s.%s.%s.%s -> %s", corvane_interface_intelli_sense_member_detail_get_database(m),
                        corvane_interface_intelli_sense_member_detail_get_schema(m),
                        corvane_interface_intelli_sense_member_detail_get_entity(m),
                        corvane_interface_intelli_sense_member_detail_get_name(m),
                        corvane_interface_intelli_sense_member_detail_get_signature(m));
    });
}

MemberDetail* corvane_interface_intelli_sense_data_host_query(DataHost* self, const gchar* schema, const gchar* table,
                                                              const gchar* member_name) {
    g_return_val_if_fail(self != NULL, nullptr);
    g_return_val_if_fail(schema != NULL, nullptr);
    g_return_val_if_fail(table != NULL, nullptr);
    g_return_val_if_fail(member_name != NULL, nullptr);
    std::lock_guard guard(priv(self)->lock);
    const Entry* e = priv(self)->find(schema, table, member_name);
    return e ? CORVANE_INTERFACE_INTELLI_SENSE_MEMBER_DETAIL(g_object_ref(e->record())) : nullptr;
}

gboolean corvane_interface_intelli_sense_data_host_get_member_signature(DataHost* self, const gchar* schema,
                                                                        const gchar* table, const gchar* member_name,
                                                                        gchar** signature) {
    if (signature) *signature = nullptr;
    g_return_val_if_fail(self != NULL, FALSE);
    g_return_val_if_fail(schema != NULL, FALSE);
    g_return_val_if_fail(table != NULL, FALSE);
    g_return_val_if_fail(member_name != NULL, FALSE);
    std::lock_guard guard(priv(self)->lock);
    const Entry* e = priv(self)->find(schema, table, member_name);
    if (signature)
        *signature = g_strdup(e ? e->record_signature() : "");
    return e != nullptr;
}

gint corvane_interface_intelli_sense_data_host_get_member_location(DataHost* self, const gchar* schema,
                                                                   const gchar* table, const gchar* member_name) {
    g_return_val_if_fail(self != NULL, 0);
    g_return_val_if_fail(schema != NULL, 0);
    g_return_val_if_fail(table != NULL, 0);
    g_return_val_if_fail(member_name != NULL, 0);
    std::lock_guard guard(priv(self)->lock);
    const Entry* e = priv(self)->find(schema, table, member_name);
    return e ? e->record_index() : 0;
}

namespace {
// Walks the matching entries of `set` from the highest name down, keeping those `accept` lets
// through, until `limit` are taken.
template <typename Accept>
void take_descending(const NameSet& set, const std::string& prefix, size_t limit, Accept accept,
                     std::vector<Ref<MemberDetail>>& found) {
    auto [first, last] = prefix_range(set, prefix);
    for (auto it = last; it != first && found.size() < limit;) {
        --it;
        if (accept(*it)) found.push_back(corvane::retain((*it)->record()));
    }
}
}  // namespace

gint corvane_interface_intelli_sense_data_host_get_members(DataHost* self, GeeArrayList* members, const gchar* prefix,
                                                           gint max) {
    g_return_val_if_fail(self != NULL, 0);
    g_return_val_if_fail(members != NULL, 0);
    g_return_val_if_fail(prefix != NULL, 0);
    if (!*prefix) return 0;
    const std::string folded = fold(prefix);
    const size_t limit = room(members, max);
    std::vector<Ref<MemberDetail>> found;
    {
        std::lock_guard guard(priv(self)->lock);
        take_descending(priv(self)->names, folded, limit, [](const Entry*) { return true; }, found);
    }
    add_all(members, found);
    return gint(found.size());
}

gint corvane_interface_intelli_sense_data_host_get_members_by_schema(DataHost* self, GeeArrayList* members,
                                                                     const gchar* schema, const gchar* prefix, gint max) {
    g_return_val_if_fail(self != NULL, 0);
    g_return_val_if_fail(members != NULL, 0);
    g_return_val_if_fail(schema != NULL, 0);
    g_return_val_if_fail(prefix != NULL, 0);
    const std::string folded = fold(prefix);
    const size_t limit = room(members, max);
    std::vector<Ref<MemberDetail>> found;
    {
        std::lock_guard guard(priv(self)->lock);
        auto it = priv(self)->schemas.find(schema);
        if (it != priv(self)->schemas.end())
            take_descending(it->second, folded, limit, [](const Entry*) { return true; }, found);
    }
    add_all(members, found);
    return gint(found.size());
}

gint corvane_interface_intelli_sense_data_host_get_members_by_fullname(DataHost* self, GeeArrayList* members,
                                                                       const gchar* schema, const gchar* table,
                                                                       const gchar* prefix, gint max) {
    g_return_val_if_fail(self != NULL, 0);
    g_return_val_if_fail(members != NULL, 0);
    g_return_val_if_fail(schema != NULL, 0);
    g_return_val_if_fail(table != NULL, 0);
    g_return_val_if_fail(prefix != NULL, 0);
    const std::string folded = fold(prefix);
    const std::string_view wanted(schema);
    const size_t limit = room(members, max);
    std::vector<Ref<MemberDetail>> found;
    {
        std::lock_guard guard(priv(self)->lock);
        auto it = priv(self)->entities.find(table);
        if (it != priv(self)->entities.end())
            take_descending(it->second, folded, limit, [&](const Entry* e) { return e->schema() == wanted; }, found);
    }
    add_all(members, found);
    return gint(found.size());
}

gint corvane_interface_intelli_sense_data_host_get_members_by_table(DataHost* self, GeeArrayList* members,
                                                                    const gchar* table, const gchar* prefix, gint max) {
    g_return_val_if_fail(self != NULL, 0);
    g_return_val_if_fail(members != NULL, 0);
    g_return_val_if_fail(table != NULL, 0);
    g_return_val_if_fail(prefix != NULL, 0);
    const std::string folded = fold(prefix);
    const size_t limit = room(members, max);
    std::vector<Ref<MemberDetail>> found;
    {
        std::lock_guard guard(priv(self)->lock);
        auto it = priv(self)->entities.find(table);
        if (it != priv(self)->entities.end()) {
            auto [first, last] = prefix_range(it->second, folded);
            std::vector<const Entry*> hits(first, last);
            // Columns in their table's order; equal positions (same-named tables of two schemas)
            // in a fixed order.
            auto by_index = [](const Entry* a, const Entry* b) {
                return a->index != b->index ? a->index < b->index : a->key() < b->key();
            };
            const size_t n = std::min(limit, hits.size());
            std::partial_sort(hits.begin(), hits.begin() + n, hits.end(), by_index);
            found.reserve(n);
            for (size_t i = 0; i < n; ++i) found.push_back(corvane::retain(hits[i]->record()));
        }
    }
    add_all(members, found);
    return gint(found.size());
}
