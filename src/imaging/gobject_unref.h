// Every object libvips hands out is a GObject, dropped by g_object_unref: held here in a
// std::unique_ptr that drops it.
#pragma once

#include <glib-object.h>

#include <memory>

namespace mavo {

struct GObjectUnref {
    void operator()(void* object) const { g_object_unref(object); }
};
template <class Object>
using Unreffed = std::unique_ptr<Object, GObjectUnref>;

}  // namespace mavo
