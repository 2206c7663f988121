'''A file manager's org.freedesktop.FileManager1 for tests. It keeps the URIs it was asked to
show, readable through the test interface. With the parameter {"refuse": true} it answers
every call with an error, as a file manager that cannot show the item does.'''

import dbus

BUS_NAME = 'org.freedesktop.FileManager1'
MAIN_OBJ = '/org/freedesktop/FileManager1'
MAIN_IFACE = 'org.freedesktop.FileManager1'
SYSTEM_BUS = False

TEST_IFACE = 'org.orlet.Test'


def load(mock, parameters):
    mock.shown = []
    mock.startup_ids = []
    answer = ('raise dbus.exceptions.DBusException("cannot show that", '
              'name="org.freedesktop.DBus.Error.Failed")' if parameters.get('refuse') else '')
    keep = 'self.shown.extend(args[0]); self.startup_ids.append(args[1]); '
    mock.AddMethods(MAIN_IFACE, [
        ('ShowFolders', 'ass', '', keep + answer),
        ('ShowItems', 'ass', '', keep + answer),
        ('ShowItemProperties', 'ass', '', keep + answer),
    ])
    mock.AddMethods(TEST_IFACE, [
        ('Shown', '', 'as', 'ret = dbus.Array(self.shown, signature="s")'),
        ('StartupIds', '', 'as', 'ret = dbus.Array(self.startup_ids, signature="s")'),
    ])
