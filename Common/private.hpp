// C++ instance data for GObject types: one struct per class, made in _init, destroyed in finalize.
//
//   struct MyTypePrivate { std::string text; };          // named <TypeName>Private
//   G_DEFINE_TYPE_WITH_PRIVATE(MyType, my_type, G_TYPE_OBJECT)
//   CORVANE_DEFINE_PRIVATE(MyType, my_type)               // gives priv(self)
//   static void my_type_init(MyType* self) { corvane::priv_construct(priv(self)); }
//   finalize: corvane::priv_destroy(priv(self)); then chain up.
#pragma once

#include <new>

namespace corvane {
template <typename P> inline P* priv_construct(P* mem) { return new (static_cast<void*>(mem)) P(); }
template <typename P> inline void priv_destroy(P* p) { p->~P(); }
}  // namespace corvane

#define CORVANE_DEFINE_PRIVATE(TypeName, type_name)                                                       \
    [[maybe_unused]] static inline TypeName##Private* priv(TypeName* self) {                               \
        return static_cast<TypeName##Private*>(type_name##_get_instance_private(self));                    \
    }                                                                                                      \
    [[maybe_unused]] static inline const TypeName##Private* priv(const TypeName* self) {                   \
        return static_cast<const TypeName##Private*>(type_name##_get_instance_private(const_cast<TypeName*>(self))); \
    }
