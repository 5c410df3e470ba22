"""xsettingsd on a test desktop: the settings a desktop's settings daemon
announces over XSETTINGS, as the program starts and while it runs.

    with XSettings(desktop, font_dpi(144)) as settings:
        ...
        settings.announce(window_scale(2))

Values are XSETTINGS' own: Xft/DPI in 1024ths of a dot per inch, so -1 is
GTK's "use the default" as a desktop may announce it."""
import os
import subprocess
import tempfile

import harness


def font_dpi(dpi):
    """A desktop that scales by its font resolution alone."""
    return {"Xft/DPI": round(dpi * 1024)}


def window_scale(factor):
    """A desktop at `factor` times its size, the way GNOME and others
    announce it on X11: the window scale, a font resolution of that many
    times 96, and 96 as the resolution before scaling."""
    return {"Gdk/WindowScalingFactor": factor, "Xft/DPI": 96 * factor * 1024, "Gdk/UnscaledDPI": 96 * 1024}


class XSettings:
    def __init__(self, desktop, settings):
        self.desktop, self.settings = desktop, settings

    def __enter__(self):
        self.folder = tempfile.TemporaryDirectory()
        self.conf = os.path.join(self.folder.name, "xsettingsd.conf")
        self._write(self.settings)
        self.log = open(os.path.join(self.folder.name, "xsettingsd.log"), "w+")
        self.proc = subprocess.Popen(["xsettingsd", "-c", self.conf], env=dict(os.environ, DISPLAY=self.desktop.display),
                                     stdout=subprocess.DEVNULL, stderr=self.log)
        harness.wait_until(lambda: "Took ownership" in open(self.log.name).read(), 30, "the settings daemon")
        return self

    def __exit__(self, *exc):
        harness.stop_all([self.proc])
        self.log.close()
        self.folder.cleanup()

    def _write(self, settings):
        with open(self.conf, "w") as f:
            f.writelines(f"{name} {value}\n" for name, value in settings.items())

    def announce(self, settings):
        """Announces `settings` in place of the last ones."""
        self._write(settings)
        self.proc.send_signal(1)  # SIGHUP: read the file again and announce it
