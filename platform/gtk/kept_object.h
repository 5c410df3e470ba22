// A reference to a GObject for a callback kept elsewhere (by the settings
// gate, say) that may outlive the object's other owners.
//
// Internal to platform/gtk/.
#pragma once

#include <glib-object.h>

#include <memory>

namespace zarvel {

template <class T>
std::shared_ptr<T> kept_object(T* object) {
  g_object_ref(object);
  return std::shared_ptr<T>(object, [](T* kept) { g_object_unref(kept); });
}

}  // namespace zarvel
