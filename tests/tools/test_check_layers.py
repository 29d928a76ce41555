import sys
import tempfile
import unittest
from pathlib import Path

PROJECT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(PROJECT / "tools"))

from check_layers import find_faults


class LayerCheck(unittest.TestCase):
    def test_lines(self):
        cases = [
            ("core/A.cpp", '#include "base/B.h"', None),
            ("core/A.cpp", '#include "pools/B.h"', None),
            ("base/A.cpp", '#include "core/B.h"', "base may not use core"),
            ("core/A.cpp", '#include "ui/style/B.h"', "core may not use ui/style"),
            ("scripting/language/A.h", '#include "scripting/api/B.h"', "may not use scripting"),
            ("base/A.cpp", '#include "../core/B.h"', "rooted"),
            ("ui/widgets/A.cpp", "window.runModalLoop();", "modal loop"),
            ("ui/widgets/A.cpp", "juce::Desktop::getInstance().getAnimator().fadeOut (this, 100);", "the desktop's animator"),
            ("ui/widgets/A.cpp", "fader.fadeOut (this, 100);", None),
            ("attic/A.cpp", "", "no room"),
        ]

        for path, line, fault in cases:
            with self.subTest(path=path, line=line), tempfile.TemporaryDirectory() as folder:
                root = Path(folder)
                (root / "docs").symlink_to(PROJECT / "docs")
                (root / "src" / path).parent.mkdir(parents=True)
                (root / "src" / path).write_text(line)
                faults = "".join(find_faults(root))

                if fault is None:
                    self.assertEqual(faults, "")
                else:
                    self.assertIn(fault, faults)

    def test_room_declarations(self):
        cases = [
            ("core", "vexa_add_room(core FOLDERS core pools USES data compression)", None),
            ("core", "vexa_add_room(core FOLDERS core pools USES compression data LINKS x)", None),
            ("core", "vexa_add_room(core FOLDERS core pools USES data)", "uses data, but docs/architecture.md says compression, data"),
            ("base", "vexa_add_room(base USES dsp LINKS PkgConfig::PCRE2)", "uses dsp, but docs/architecture.md says nothing"),
            ("attic", "vexa_add_room(attic USES base)", "attic/CMakeLists.txt: the room is not in docs/architecture.md"),
        ]

        for room, call, fault in cases:
            with self.subTest(call=call), tempfile.TemporaryDirectory() as folder:
                root = Path(folder)
                (root / "docs").symlink_to(PROJECT / "docs")
                (root / "src" / room).mkdir(parents=True)
                (root / "src" / room / "CMakeLists.txt").write_text(call + "\n")
                faults = "".join(find_faults(root))

                if fault is None:
                    self.assertEqual(faults, "")
                else:
                    self.assertIn(fault, faults)


if __name__ == "__main__":
    unittest.main()
