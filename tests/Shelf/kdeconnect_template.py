'''KDE Connect's daemon as version 22.12 shows itself on the session bus, for tests: the daemon
object with its device list and signals, one object per device with its reachability and
pairing signals, and the device's share plugin, which keeps the URLs it was given.

The test interface sets a device: SetDevice(id, reachable, paired) adds it or changes it and
emits what the daemon emits then; Shared(id) lists the URLs shared with it, in order.'''

import dbus
import dbusmock

BUS_NAME = 'org.kde.kdeconnect'
MAIN_OBJ = '/modules/kdeconnect'
MAIN_IFACE = 'org.kde.kdeconnect.daemon'
SYSTEM_BUS = False

DEVICE_IFACE = 'org.kde.kdeconnect.device'
SHARE_IFACE = 'org.kde.kdeconnect.device.share'
TEST_IFACE = 'org.orlet.Test'


def load(mock, _parameters):
    mock.device_states = {}
    mock.AddMethods(MAIN_IFACE, [
        # A loop, not a comprehension: the method's code cannot see `args` from one.
        ('devices', 'bb', 'as',
         'ret = dbus.Array([], signature="s")\n'
         'for device_id, (reachable, paired) in self.device_states.items():\n'
         '    if (reachable or not args[0]) and (paired or not args[1]):\n'
         '        ret.append(device_id)'),
        ('announcedName', '', 's', 'ret = "orlet-test"'),
    ])


def device_path(device_id):
    return MAIN_OBJ + '/devices/' + device_id


@dbus.service.method(TEST_IFACE, in_signature='sbb', out_signature='')
def SetDevice(self, device_id, reachable, paired):
    device_id, reachable, paired = str(device_id), bool(reachable), bool(paired)
    old = self.device_states.get(device_id)
    self.device_states[device_id] = (reachable, paired)
    path = device_path(device_id)
    if old is None:
        self.AddObject(path, DEVICE_IFACE,
                       {'isReachable': reachable, 'isTrusted': paired, 'name': device_id}, [])
        self.AddObject(path + '/share', SHARE_IFACE, {}, [
            ('shareUrl', 's', '', 'self.shared.append(args[0])'),
            ('shareUrls', 'as', '', 'self.shared.extend(args[0])'),
        ])
        dbusmock.get_object(path + '/share').shared = []
        self.EmitSignal(MAIN_IFACE, 'deviceAdded', 's', [device_id])
        self.EmitSignal(MAIN_IFACE, 'deviceListChanged', '', [])
        return
    device = dbusmock.get_object(path)
    for name, signal, before, now in (('isReachable', 'reachableChanged', old[0], reachable),
                                      ('isTrusted', 'trustedChanged', old[1], paired)):
        if before != now:
            device.props[DEVICE_IFACE][name] = dbus.Boolean(now)
            device.EmitSignal(DEVICE_IFACE, signal, 'b', [now])
            self.EmitSignal(MAIN_IFACE, 'deviceVisibilityChanged', 'sb', [device_id, reachable])
            self.EmitSignal(MAIN_IFACE, 'deviceListChanged', '', [])


@dbus.service.method(TEST_IFACE, in_signature='s', out_signature='as')
def Shared(self, device_id):
    return dbus.Array(dbusmock.get_object(device_path(str(device_id)) + '/share').shared,
                      signature='s')
