#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "platform/drop_uris.h"
#include "platform/shell_impl.h"

namespace orlune::platform {

// With drag-and-drop on, a drop of files is taken before the web view sees it and its paths go
// to the drop listeners; the engine would otherwise open the dropped file as a page. Drags within
// the page (text, elements) carry no uri-list and stay with the engine. The uri-list is fetched
// at release time, so the engine's own data requests during the motion are left alone. With the
// setting off none of this is connected: the engine handles the drop, and the navigation guard
// keeps the page. A drop that could not be judged is left to the engine in the same way.
void Platform::Impl::connect_drops() {
  connect_signal(
      view, "drag-drop", "file drop", FALSE,
      [this](GtkWidget* widget, GdkDragContext* ctx, gint, gint, guint time) -> gboolean {
        GdkAtom uri_list = gdk_atom_intern_static_string("text/uri-list");
        bool has_uris = false;
        for (GList* t = gdk_drag_context_list_targets(ctx); t; t = t->next) {
          if (GDK_POINTER_TO_ATOM(t->data) == uri_list) has_uris = true;
        }
        if (!drops.released(ctx, has_uris)) return FALSE;
        gtk_drag_get_data(widget, ctx, uri_list, time);
        return TRUE;
      });
  connect_signal(view, "drag-data-received", "file drop",
                 [this](GtkWidget* widget, GdkDragContext* ctx, gint, gint, GtkSelectionData* data,
                        guint, guint time) {
                   if (!drops.awaits_data(ctx)) return;
                   g_signal_stop_emission_by_name(widget, "drag-data-received");
                   std::vector<std::string> uris;
                   if (gchar** list = gtk_selection_data_get_uris(data)) {
                     for (gchar** u = list; *u; ++u) uris.emplace_back(*u);
                     g_strfreev(list);
                   }
                   auto paths = drops.take(ctx, dropped_paths(uris));
                   if (!paths) return;
                   gtk_drag_finish(ctx, !paths->empty(), FALSE, time);
                   if (!paths->empty()) {
                     for (auto& listener : drop_listeners) listener(*paths);
                   }
                 });
}

}  // namespace orlune::platform
