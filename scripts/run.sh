#!/usr/bin/env bash
# Starts KVT from the build tree. As root it first installs the udev rule that gives the logged-in
# user access to the USB interface and the knob; otherwise it says how to install it.
set -eu
BUILD=${1:-build}
RULE=hid/70-kvt-devices.rules
RULE_DEST=/etc/udev/rules.d/70-kvt-devices.rules
if [ -f "$RULE" ]; then
  if [ "$(id -u)" -eq 0 ]; then
    if ! cmp -s "$RULE" "$RULE_DEST" 2>/dev/null; then
      # A machine without udev has no rules folder yet: the rule waits there for it.
      if install -D -m 0644 "$RULE" "$RULE_DEST"; then
        if command -v udevadm >/dev/null 2>&1; then
          udevadm control --reload-rules 2>/dev/null || true
          udevadm trigger --subsystem-match=hidraw --subsystem-match=input 2>/dev/null || true
        fi
        echo "KVT: installed the device access rule $RULE_DEST" >&2
      else
        echo "KVT: could not install the device access rule $RULE_DEST; starting without it" >&2
      fi
    fi
  elif ! cmp -s "$RULE" "$RULE_DEST" 2>/dev/null; then
    echo "KVT: to use the USB interface and the knob without root, install the access rule once:" >&2
    echo "     sudo install -m 0644 $RULE $RULE_DEST && sudo udevadm control --reload-rules && sudo udevadm trigger" >&2
  fi
fi
if [ ! -x "$BUILD/bin/KVT" ]; then
  echo "KVT: $BUILD/bin/KVT is not built; run 'make build' first." >&2
  exit 1
fi
# Without a display the windows have nowhere to go: say how to run KVT all the same.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "KVT: no display (neither DISPLAY nor WAYLAND_DISPLAY is set). Either" >&2
  echo "     run it offscreen, without visible windows:  QT_QPA_PLATFORM=offscreen make run" >&2
  echo "     or on a virtual display, e.g. with Xvfb:    Xvfb :99 & DISPLAY=:99 make run" >&2
  echo "     (or with VNC to look at it:                 QT_QPA_PLATFORM=vnc make run, then a VNC viewer on port 5900)" >&2
  exit 1
fi
exec "$BUILD/bin/KVT" "$@"
