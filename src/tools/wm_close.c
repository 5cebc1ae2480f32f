// orlune-wm-close <window title | pid>: asks a window to close the way a window manager does,
// with a WM_DELETE_WINDOW client message. The end-to-end tests run under Xvfb, where no window
// manager exists to send it. The windows asked are the viewable top-level windows that take the
// message and carry that exact title or that process id (_NET_WM_PID).
// Exit status: 0 when at least one window was asked, 1 when none matched, 2 on a usage or
// display failure.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

static int is_pid(const char* text) {
  if (!*text) return 0;
  for (const char* c = text; *c; ++c) {
    if (*c < '0' || *c > '9') return 0;
  }
  return 1;
}

static long window_pid(Display* d, Window w) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = NULL;
  long pid = -1;
  if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                         &type, &format, &count, &after, &data) == Success &&
      data && format == 32 && count == 1) {
    pid = (long)*(unsigned long*)data;
  }
  if (data) XFree(data);
  return pid;
}

// The title as the toolkit sets it: _NET_WM_NAME (UTF-8), else WM_NAME.
static int has_title(Display* d, Window w, const char* title) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = NULL;
  int same = 0;
  if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), 0, 4096, False,
                         XInternAtom(d, "UTF8_STRING", False), &type, &format, &count, &after,
                         &data) == Success &&
      data && format == 8) {
    same = count == strlen(title) && memcmp(data, title, count) == 0;
    XFree(data);
    return same;
  }
  if (data) XFree(data);
  char* name = NULL;
  if (XFetchName(d, w, &name) && name) {
    same = strcmp(name, title) == 0;
    XFree(name);
  }
  return same;
}

static int takes_delete(Display* d, Window w, Atom delete_window) {
  Atom* protocols = NULL;
  int count = 0;
  int takes = 0;
  if (XGetWMProtocols(d, w, &protocols, &count)) {
    for (int i = 0; i < count; ++i) takes = takes || protocols[i] == delete_window;
    XFree(protocols);
  }
  return takes;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s <window title | pid>\n", argv[0]);
    return 2;
  }
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "%s: cannot open display\n", argv[0]);
    return 2;
  }
  const int by_pid = is_pid(argv[1]);
  const long pid = by_pid ? strtol(argv[1], NULL, 10) : -1;
  Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
  Atom delete_window = XInternAtom(d, "WM_DELETE_WINDOW", False);

  Window root = DefaultRootWindow(d), parent = None;
  Window* children = NULL;
  unsigned int count = 0;
  int asked = 0;
  if (XQueryTree(d, root, &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count; ++i) {
      Window w = children[i];
      XWindowAttributes attrs;
      if (!XGetWindowAttributes(d, w, &attrs) || attrs.map_state != IsViewable) continue;
      if (by_pid ? window_pid(d, w) != pid : !has_title(d, w, argv[1])) continue;
      if (!takes_delete(d, w, delete_window)) continue;
      XEvent e;
      memset(&e, 0, sizeof e);
      e.xclient.type = ClientMessage;
      e.xclient.window = w;
      e.xclient.message_type = protocols;
      e.xclient.format = 32;
      e.xclient.data.l[0] = (long)delete_window;
      e.xclient.data.l[1] = CurrentTime;
      XSendEvent(d, w, False, NoEventMask, &e);
      ++asked;
    }
    if (children) XFree(children);
  }
  XSync(d, False);
  XCloseDisplay(d);
  if (!asked) {
    fprintf(stderr, "%s: no window matches %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
