"""The real program on a real AT-SPI bus, read and driven as a screen
reader does: roles, the modal state and names of the windows, the pictures'
press action, where menu titles and items are on the screen, blocked
windows and the untitled list's name.

Each test starts its own X server, window manager, accessibility bus and
program, inside a session bus of its own: `atspi_test.py --each` runs them
all that way, and one alone runs as
    dbus-run-session -- python3 atspi_test.py Pictures.test_each_picture_opens_its_page
The program is the one in $VELTRANO_BINARY.
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from session import (Atspi, GLib, Session, action_names, children, descendants,  # noqa: E402
                     do_action, extents, find, role, run_isolated, states, wait_for)

BINARY = os.environ.get("VELTRANO_BINARY", "")
MAIN = "Veltrano DR-2"
TIMEOUT = 30


class ProgramTest(unittest.TestCase):
    def setUp(self):
        self.s = Session(BINARY)
        self.addCleanup(self.s.close)
        self.s.start_program()

    def past_notice(self):
        notice = self.s.window("Disclaimer", TIMEOUT)
        self.assertIsNotNone(notice, "no notice on the bus")
        self.s.close_window("Disclaimer")
        self.assertTrue(self.s.wait_for_active(MAIN, TIMEOUT))
        main = self.s.window(MAIN, TIMEOUT)
        self.assertIsNotNone(main)
        return main

    def press(self, accessible, opens):
        """Presses through AT-SPI and waits for the window it opens."""
        self.assertIsNotNone(accessible, f"nothing to press for {opens}")
        self.assertTrue(do_action(accessible, "Press"), accessible.get_name())
        self.assertTrue(self.s.wait_for_active(opens, TIMEOUT), opens)
        w = self.s.window(opens, TIMEOUT)
        self.assertIsNotNone(w, opens)
        return w

    def back(self, page, to):
        self.press(find(page, "Previous Menu", Atspi.Role.PUSH_BUTTON), to)


class Windows(ProgramTest):
    def assert_dialog(self, w, name):
        self.assertEqual(role(w), Atspi.Role.DIALOG, name)
        self.assertIn("modal", states(w), name)
        self.assertEqual(w.get_name(), name)

    def test_dialogs_are_modal_and_named_and_the_main_window_is_a_frame(self):
        self.assert_dialog(self.s.window("Disclaimer", TIMEOUT), "Disclaimer")
        main = self.past_notice()
        self.assertEqual(role(main), Atspi.Role.FRAME)
        self.assertNotIn("modal", states(main))
        self.assertEqual(main.get_name(), MAIN)

        about = self.press(find(main, "ABOUT", Atspi.Role.PUSH_BUTTON), "About...")
        self.assert_dialog(about, "About...")
        self.press(find(about, "OK", Atspi.Role.PUSH_BUTTON), MAIN)
        cichlids = self.press(find(main, "Cichlids", Atspi.Role.PUSH_BUTTON), "Cichlids")
        self.assert_dialog(cichlids, "Cichlids")

    def test_the_untitled_list_has_a_name_and_its_title_bar_stays_empty(self):
        main = self.past_notice()
        # View > Cichlids > South American > Large > N-Z, pressed through
        # AT-SPI from the closed menus.
        view = find(main, "View", Atspi.Role.MENU_ITEM)
        path = ["Cichlids", "South American", "Large"]
        item = view
        for name in path:
            item = find(item, name, Atspi.Role.MENU_ITEM)
            self.assertIsNotNone(item, name)
        nz = find(item, "N-Z", Atspi.Role.MENU_ITEM)
        self.assertTrue(do_action(nz, "Press"))
        w = self.s.window("Large Sized Cichlids (N-Z)", TIMEOUT)
        self.assertIsNotNone(w, [x.get_name() for x in self.s.windows()])
        self.assert_dialog(w, "Large Sized Cichlids (N-Z)")
        self.assertNotIn("Large Sized Cichlids (N-Z)", self.s.window_titles())

    def test_children_come_in_reading_order(self):
        main = self.past_notice()
        client = [main.get_child_at_index(i) for i in range(main.get_child_count())][-1]
        self.assertEqual(role(client), Atspi.Role.FILLER)
        places = []
        for i in range(client.get_child_count()):
            e = client.get_child_at_index(i).get_extents(Atspi.CoordType.WINDOW)
            places.append((e.y, e.x))
        self.assertEqual(len(places), 17)  # nine buttons, three pictures, five labels
        self.assertEqual(places, sorted(places))


class Pictures(ProgramTest):
    def test_each_picture_opens_its_page_and_stays_out_of_the_tab_order(self):
        main = self.past_notice()
        for picture, page in [("Albino oscar", "Oscar (Astronotus ocellatus)"),
                              ("Angelfish", "Angelfish (Pterophyllum scalare)"),
                              ("Kribensis", "Kribensis (Pelvicachromis pulcher)")]:
            image = find(main, picture, Atspi.Role.IMAGE)
            self.assertIsNotNone(image, picture)
            self.assertNotIn("focusable", states(image))
            self.assertEqual(action_names(image), ["Press"])
            w = self.press(image, page)
            self.assertEqual(role(w), Atspi.Role.DIALOG)
            self.back(w, MAIN)


class MenuPlaces(ProgramTest):
    """Screen readers' mouse review and magnifiers go by the extents of the
    menu bar's titles and of the items of an open menu: they must be where
    the title or item is drawn on the screen."""

    def open_menu(self, title):
        """Clicks the middle of a title; its menu, once open."""
        self.s.click_at(*extents(title).middle())
        [menu] = children(title, Atspi.Role.POPUP_MENU)
        self.assertTrue(wait_for(lambda: "showing" in states(menu), TIMEOUT),
                        f"a click at the middle of {title.get_name()} {extents(title)} "
                        "opened no menu")
        return menu

    def assert_items_inside(self, menu, name):
        box = extents(menu)
        items = children(menu, Atspi.Role.MENU_ITEM)
        self.assertTrue(items, name)
        for item in items:
            self.assertTrue(extents(item).inside(box),
                            f"{name} > {item.get_name()} at {extents(item)}, "
                            f"outside its menu at {box}")
        return items

    def test_titles_and_items_of_open_menus_are_placed_on_the_screen(self):
        main = self.past_notice()
        [bar] = children(main, Atspi.Role.MENU_BAR)
        bar_box = extents(bar)
        self.assertTrue(bar_box.inside(extents(main)), (bar_box, extents(main)))
        # Below the title bar, so places measured from the menu bar rather
        # than from the screen cannot pass for right.
        self.assertGreater(bar_box.y, 0)
        titles = children(bar, Atspi.Role.MENU_ITEM)
        self.assertEqual([t.get_name() for t in titles], ["File", "View", "Window"])
        for title in titles:
            self.assertTrue(extents(title).inside(bar_box),
                            f"{title.get_name()} at {extents(title)}, outside its bar at "
                            f"{bar_box}")
            menu = self.open_menu(title)
            self.assertGreaterEqual(extents(menu).y, bar_box.y + bar_box.height)
            for item in self.assert_items_inside(menu, title.get_name()):
                # The pointer at an item's middle selects that item, and
                # opens its submenu, whose items lie inside it in turn.
                self.s.point_at(*extents(item).middle())
                self.assertTrue(wait_for(lambda: "focused" in states(item), TIMEOUT),
                                f"pointing at the middle of {item.get_name()} "
                                f"{extents(item)} selected another item")
                for sub in children(item, Atspi.Role.POPUP_MENU):
                    self.assertTrue(wait_for(lambda: "showing" in states(sub), TIMEOUT),
                                    item.get_name())
                    self.assert_items_inside(sub, item.get_name())
            # A click on the title again closes its menu.
            self.s.click_at(*extents(title).middle())
            self.assertTrue(wait_for(lambda: "showing" not in states(menu), TIMEOUT))


class Blocked(ProgramTest):
    def test_a_blocked_window_refuses_presses_says_so_and_takes_them_again(self):
        main = self.past_notice()
        exit_button = find(main, "EXIT", Atspi.Role.PUSH_BUTTON)
        picture = find(main, "Kribensis", Atspi.Role.IMAGE)
        exit_item = find(main, "Exit", Atspi.Role.MENU_ITEM)
        view = find(main, "View", Atspi.Role.MENU_ITEM)
        blocked = [exit_button, picture, exit_item, view]
        for a in blocked:
            self.assertTrue({"enabled", "sensitive"} <= states(a), a.get_name())

        # Caching clients learn of it from events, not by asking again.
        changes = []
        listener = Atspi.EventListener.new(
            lambda e: changes.append((e.source.get_name(), e.detail1)))
        listener.register("object:state-changed:sensitive")
        self.addCleanup(listener.deregister, "object:state-changed:sensitive")

        def pump(condition):
            def step():
                while GLib.MainContext.default().iteration(False):
                    pass
                return condition()
            return wait_for(step, TIMEOUT)

        about = self.press(find(main, "ABOUT", Atspi.Role.PUSH_BUTTON), "About...")
        names = [a.get_name() for a in blocked]
        self.assertTrue(pump(lambda: all((n, 0) in changes for n in names)), changes)
        # The About box is a child of the main window, but not blocked.
        self.assertNotIn("OK", [n for n, _ in changes])
        for a in blocked:
            self.assertFalse({"enabled", "sensitive", "focusable"} & states(a), a.get_name())
            self.assertEqual(action_names(a), [], a.get_name())
        # A press asked for anyway fails and does nothing.
        for a in blocked:
            try:
                answer = a.get_action_iface().do_action(0)
            except GLib.Error as e:
                answer = e.message
            self.assertIsNot(answer, True, a.get_name())
            print("blocked", a.get_name(), "DoAction(0):", answer, file=sys.stderr)
        self.assertEqual(self.s.window_titles(), [MAIN, "About..."])

        self.press(find(about, "OK", Atspi.Role.PUSH_BUTTON), MAIN)
        self.assertTrue(pump(lambda: all((n, 1) in changes for n in names)), changes)
        for a in blocked:
            self.assertTrue({"enabled", "sensitive"} <= states(a), a.get_name())
        self.assertIn("focusable", states(exit_button))

    def test_items_that_open_a_submenu_say_so(self):
        main = self.past_notice()
        items = [d for d in descendants(find(main, "View", Atspi.Role.MENU_ITEM))
                 if role(d) == Atspi.Role.MENU_ITEM]
        self.assertGreater(len(items), 20)
        for item in items:
            opens = any(role(c) == Atspi.Role.POPUP_MENU for c in descendants(item))
            self.assertEqual("expandable" in states(item), opens, item.get_name())
            self.assertEqual("collapsed" in states(item), opens, item.get_name())
            self.assertEqual(action_names(item), ["ShowMenu" if opens else "Press"])


def run_each():
    """Runs every test in a session bus of its own, one after another: the
    accessibility library keeps one bus connection per process."""
    names = []
    for suite in unittest.defaultTestLoader.loadTestsFromModule(sys.modules[__name__]):
        names += [t.id().split(".", 1)[1] for t in suite]
    failed = []
    for name in names:
        code, output = run_isolated(["dbus-run-session", "--", sys.executable, "-W", "ignore",
                                     os.path.abspath(__file__), name], timeout=120)
        print(("ok  " if code == 0 else "FAIL") + " " + name, flush=True)
        if code != 0:
            failed.append(name)
            print(output, flush=True)
    print(f"{len(names) - len(failed)} of {len(names)} passed")
    return 1 if failed or not names else 0


if __name__ == "__main__":
    if sys.argv[1:] == ["--each"]:
        sys.exit(run_each())
    unittest.main()
