// Owning holders for GObject references and the GLib types we hand around.
#pragma once

#include <glib-object.h>
#include <utility>

namespace corvane {

// Owning reference to a GObject (or any type that g_object_ref accepts).
template <typename T>
class Ref {
public:
    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}
    // Takes over a reference the caller already owns.
    static Ref adopt(T* p) noexcept { Ref r; r.p_ = p; return r; }
    // Adds a reference of its own.
    static Ref retain(T* p) noexcept { Ref r; r.p_ = p ? static_cast<T*>(g_object_ref(p)) : nullptr; return r; }

    Ref(const Ref& o) noexcept : p_(o.p_ ? static_cast<T*>(g_object_ref(o.p_)) : nullptr) {}
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    Ref& operator=(const Ref& o) noexcept { if (this != &o) { Ref t(o); swap(t); } return *this; }
    Ref& operator=(Ref&& o) noexcept { if (this != &o) { reset(); p_ = std::exchange(o.p_, nullptr); } return *this; }
    ~Ref() { reset(); }

    void reset(T* adopted = nullptr) noexcept {
        T* old = std::exchange(p_, adopted);
        if (old) g_object_unref(old);
    }
    // Gives up ownership to the caller.
    [[nodiscard]] T* release() noexcept { return std::exchange(p_, nullptr); }
    // A new reference for a caller that owns what it gets.
    [[nodiscard]] T* dup() const noexcept { return p_ ? static_cast<T*>(g_object_ref(p_)) : nullptr; }
    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    void swap(Ref& o) noexcept { std::swap(p_, o.p_); }
    bool operator==(const Ref& o) const noexcept { return p_ == o.p_; }

private:
    T* p_ = nullptr;
};

template <typename T> Ref<T> adopt(T* p) { return Ref<T>::adopt(p); }
template <typename T> Ref<T> retain(T* p) { return Ref<T>::retain(p); }

// Generic owner of a pointer with a C free function.
template <typename T, void (*Free)(T*)>
class Owned {
public:
    Owned() noexcept = default;
    explicit Owned(T* p) noexcept : p_(p) {}
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    Owned(Owned&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    Owned& operator=(Owned&& o) noexcept { if (this != &o) { reset(); p_ = std::exchange(o.p_, nullptr); } return *this; }
    ~Owned() { reset(); }
    void reset(T* p = nullptr) noexcept { T* old = std::exchange(p_, p); if (old) Free(old); }
    [[nodiscard]] T* release() noexcept { return std::exchange(p_, nullptr); }
    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    // For out-parameters: frees what is held and gives the slot.
    T** out() noexcept { reset(); return &p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
private:
    T* p_ = nullptr;
};

namespace detail {
inline void free_chars(gchar* p) { g_free(p); }
inline void free_strv(gchar** p) { g_strfreev(p); }
}

using Error = Owned<GError, g_error_free>;
using CString = Owned<gchar, detail::free_chars>;
using StrV = Owned<gchar*, detail::free_strv>;
using Variant = Owned<GVariant, g_variant_unref>;
using Bytes = Owned<GBytes, g_bytes_unref>;

// Holds a GValue and unsets it when done.
struct Value {
    GValue v = G_VALUE_INIT;
    Value() = default;
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
    ~Value() { if (G_IS_VALUE(&v)) g_value_unset(&v); }
    GValue* operator&() noexcept { return &v; }
};

// Text of a possibly-null C string.
inline const char* str_or(const char* s, const char* fallback = "") noexcept { return s ? s : fallback; }

}  // namespace corvane
