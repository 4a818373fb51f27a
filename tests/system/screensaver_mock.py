'''Test stand-in for the freedesktop screen-saver service.

Inhibit hands out a cookie and UnInhibit takes it back. Like the desktop
services, it drops every inhibition of a client whose connection closes. The
mock interface tells which inhibitions are held and counts the calls.
'''

import dbus
from gi.repository import GLib

from dbusmock import MOCK_IFACE

BUS_NAME = 'org.freedesktop.ScreenSaver'
MAIN_OBJ = '/org/freedesktop/ScreenSaver'
MAIN_IFACE = 'org.freedesktop.ScreenSaver'
SYSTEM_BUS = False


def load(mock, parameters):
    # pylint: disable=unused-argument
    mock.zeb_next_cookie = 0
    mock.zeb_held = {}  # cookie -> (sender, application, reason)
    mock.zeb_watches = {}  # sender -> name-owner watch
    # Inhibit calls, UnInhibit calls, unknown cookies given back, inhibitions
    # dropped with their connection.
    mock.zeb_counts = [0, 0, 0, 0]
    mock.AddMethods(MAIN_IFACE, [('GetActive', '', 'b', 'ret = False')])


def _watch(mock, sender):
    if sender in mock.zeb_watches:
        return

    def owner_changed(owner):
        if owner:
            return
        for cookie in [c for c, held in mock.zeb_held.items() if held[0] == sender]:
            del mock.zeb_held[cookie]
            mock.zeb_counts[3] += 1
        watch = mock.zeb_watches.pop(sender, None)
        if watch is not None:
            GLib.idle_add(lambda: watch.cancel() and False)

    mock.zeb_watches[sender] = mock.connection.watch_name_owner(sender, owner_changed)


@dbus.service.method(MAIN_IFACE, in_signature='ss', out_signature='u', sender_keyword='sender')
def Inhibit(self, application, reason, sender=None):
    self.zeb_next_cookie += 1
    self.zeb_counts[0] += 1
    self.zeb_held[self.zeb_next_cookie] = (sender, application, reason)
    _watch(self, sender)
    return dbus.UInt32(self.zeb_next_cookie)


@dbus.service.method(MAIN_IFACE, in_signature='u', out_signature='')
def UnInhibit(self, cookie):
    self.zeb_counts[1] += 1
    if self.zeb_held.pop(int(cookie), None) is None:
        self.zeb_counts[2] += 1


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='a(uss)')
def Held(self):
    return [(dbus.UInt32(c), h[1], h[2]) for c, h in sorted(self.zeb_held.items())]


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='au')
def Counts(self):
    return [dbus.UInt32(n) for n in self.zeb_counts]
