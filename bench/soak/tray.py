"""Clicks an item of the host's tray menu ("Afficher") on the session bus, through the stub watcher."""
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)


def call(dest, path, iface, method, args, reply):
    return bus.call_sync(dest, path, iface, method, args, GLib.VariantType(reply), Gio.DBusCallFlags.NONE, 5000,
                         None).unpack()


items = call("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties", "Get",
             GLib.Variant("(ss)", ("org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems")), "(v)")[0]
sender, path = items[-1].split("/", 1)
menu = call(sender, "/" + path, "org.freedesktop.DBus.Properties", "Get",
            GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", "Menu")), "(v)")[0]
layout = call(sender, menu, "com.canonical.dbusmenu", "GetLayout", GLib.Variant("(iias)", (0, -1, [])),
              "(u(ia{sv}av))")[1]
ids = {child[1].get("label"): child[0] for child in layout[2]}
call(sender, menu, "com.canonical.dbusmenu", "Event",
     GLib.Variant("(isvu)", (ids[sys.argv[1]], "clicked", GLib.Variant("i", 0), 0)), "()")
