#!/usr/bin/python3
"""Drops files on whatever X window lies at a screen position, as a file manager does: the
XDND protocol (version 5) with the files as a text/uri-list, from an unmapped source window.

    xdnd-drop.py X Y FILE...

Exit status: 0 when the target took the drop and said it finished, 2 when it refused the
drag (the source then leaves), 1 when no XDND target lies there or the target stopped
answering.
"""
import os
import sys
import time
from urllib.parse import quote

from Xlib import X, Xatom, display, protocol

TIMEOUT_SECONDS = 10


def main(argv):
    if len(argv) < 4:
        sys.stderr.write(__doc__)
        return 1
    x, y = int(argv[1]), int(argv[2])
    files = [os.path.abspath(name) for name in argv[3:]]
    uris = "".join("file://" + quote(name) + "\r\n" for name in files).encode()

    dpy = display.Display()
    root = dpy.screen().root
    atom = dpy.intern_atom
    aware, proxy = atom("XdndAware"), atom("XdndProxy")
    selection, targets, uri_list = atom("XdndSelection"), atom("TARGETS"), atom("text/uri-list")
    copy = atom("XdndActionCopy")

    target = find_target(root, x, y, aware)
    if target is None:
        sys.stderr.write("xdnd-drop: no XDND-aware window at %d,%d\n" % (x, y))
        return 1
    # A window may name another one to talk to in its place.
    named = target.get_full_property(proxy, Xatom.WINDOW)
    receiver = dpy.create_resource_object("window", named.value[0]) if named else target

    source = root.create_window(0, 0, 1, 1, 0, 0, X.InputOnly, X.CopyFromParent)
    source.set_selection_owner(selection, X.CurrentTime)

    def send(kind, *data):
        values = list(data) + [0] * (5 - len(data))
        event = protocol.event.ClientMessage(
            window=target, client_type=atom(kind), data=(32, values))
        receiver.send_event(event, event_mask=0)
        dpy.flush()

    def serve(request):
        # The target asks for the dragged data by converting the XDND selection.
        prop = request.property or request.target
        if request.target == uri_list:
            request.requestor.change_property(prop, uri_list, 8, uris)
        elif request.target == targets:
            request.requestor.change_property(prop, Xatom.ATOM, 32, [targets, uri_list])
        else:
            prop = X.NONE
        reply = protocol.event.SelectionNotify(
            time=request.time, requestor=request.requestor, selection=request.selection,
            target=request.target, property=prop)
        request.requestor.send_event(reply, event_mask=0)
        dpy.flush()

    def wait_for(kind, seconds=TIMEOUT_SECONDS):
        # The target's answer, serving its requests for the data meanwhile.
        wanted = atom(kind) if kind else None
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            while dpy.pending_events():
                event = dpy.next_event()
                if event.type == X.SelectionRequest:
                    serve(event)
                elif event.type == X.ClientMessage and event.client_type == wanted:
                    return event.data[1]
            time.sleep(0.01)
        return None

    def linger():
        # A target may still ask for the data after the drag has ended; it would wait for a
        # source that has gone, and miss the next drag meanwhile.
        wait_for(None, 0.5)

    send("XdndEnter", source.id, 5 << 24, uri_list)
    send("XdndPosition", source.id, 0, (x << 16) | y, X.CurrentTime, copy)
    status = wait_for("XdndStatus")
    if status is None:
        sys.stderr.write("xdnd-drop: the target did not answer the drag\n")
        return 1
    if not status[1] & 1:
        send("XdndLeave", source.id)
        linger()
        sys.stderr.write("xdnd-drop: window 0x%x (%s) refused the drag\n"
                         % (target.id, target.get_wm_name()))
        return 2
    send("XdndDrop", source.id, 0, X.CurrentTime)
    finished = wait_for("XdndFinished")
    if finished is None:
        sys.stderr.write("xdnd-drop: the target did not finish the drop\n")
        return 1
    linger()
    return 0


def find_target(root, x, y, aware):
    """The topmost window at the position that speaks XDND, looking down from the root
    through the window manager's frames."""
    window = root
    while True:
        if window != root and window.get_full_property(aware, Xatom.ATOM):
            return window
        child = window.translate_coords(root, x, y).child
        if not child:
            return None
        window = child


if __name__ == "__main__":
    sys.exit(main(sys.argv))
