"""The desktop program's configuration window driven from outside through the accessibility bus,
against camsim: the Settings tab opens the window, a double click in its camera list selects the
camera, and the system page fills with the camera's name once its answers are there. A name with a
leading space is not sent; a new name is, camsim takes it, and its next discovery answers carry it
back into the program's camera list."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.environ["VELMORA_SOURCE"], "tests", "support"))
import camsim_harness as h  # noqa: E402
from desktop_test import DesktopTestCase  # noqa: E402

h.require_private_namespace(["127.0.0.21"])

CAMERA = """[camera]
label = porch
address = 127.0.0.21
id = 50524348
name = Porch
serial = VMCF-0021
"""
DIALOG = "dialog:Settings"
NAME_SET = 'porch: name set to "'


class VelmoraConfigWindowTest(DesktopTestCase):
    def in_dialog(self, role, name, *options, timeout_s=20):
        found = self.client(role, name, timeout_s, "--within", DIALOG, *options)
        self.assertTrue(found["found"], (role, name, found))
        return found

    def test_rename_from_the_system_page(self):
        camsim = h.Camsim(CAMERA, "-v")
        velmora = self.start_velmora()
        try:
            self.assertTrue(self.client("table cell", "Porch", 40)["found"], "the camera is listed")
            self.assertTrue(self.client("page tab", "Settings", 10, "--press")["pressed"])
            self.assertTrue(self.in_dialog("table cell", "Porch", "--press")["pressed"])
            # The page fills once the camera answered its time-format and clock queries.
            self.wait_for("the name shows", lambda: self.in_dialog("text", "Camera name:")["text"] == "Porch", 30)

            self.in_dialog("text", "Camera name:", "--set-text", " Lobby")
            self.in_dialog("push button", "Save", "--press")
            self.assertFalse(self.client("tool tip", "OK", 3)["found"])
            self.assertNotIn(NAME_SET, camsim.stderr_text())

            self.in_dialog("text", "Camera name:", "--set-text", "Front gate")
            self.in_dialog("push button", "Save", "--press")
            self.assertTrue(self.client("tool tip", "OK", 10)["found"])
            self.wait_for("camsim takes the name", lambda: NAME_SET + 'Front gate" (recorder flag 0)'
                          in camsim.stderr_text(), 10)
            # The name comes back with camsim's discovery answers.
            self.assertTrue(self.in_dialog("table cell", "Front gate", timeout_s=40)["found"])
        finally:
            err = self.stop_velmora(velmora)
            camsim.stop()
        self.assertIsNone(h.sanitizer_report(err))


if __name__ == "__main__":
    unittest.main()
