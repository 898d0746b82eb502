#pragma once
#include <glib-object.h>

#include <memory>

namespace korvane::shell::linux_gtk {

struct GObjectUnref {
  void operator()(gpointer object) const noexcept {
    if (object != nullptr) g_object_unref(object);
  }
};

// Owns one reference to a GObject.
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

}  // namespace korvane::shell::linux_gtk
