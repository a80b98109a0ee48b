#!/usr/bin/env python3
"""The layer check on small made-up trees: what it must refuse and let through."""
import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import check_layers  # noqa: E402


def tree(files):
    root = pathlib.Path(tempfile.mkdtemp())
    for name, text in files.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text, encoding="utf-8")
    return root


class LayerCheck(unittest.TestCase):
    def test_cases(self):
        cases = [
            ("down is fine", {"commands/a.cpp": '#include "lib/json.h"\n#include "commands/b.h"\n'}, 0),
            ("generated header", {"commands/a.cpp": '#include "build_info.h"\n'}, 0),
            ("up is refused", {"lib/database.cpp": '#include "backup/engine.h"\n'}, 1),
            ("peer is refused", {"export/x.cpp": '  #  include "backup/engine.h"\n'}, 1),
            ("unknown folder", {"widgets/w.cpp": '#include "lib/json.h"\n'}, 1),
            ("system headers ignored", {"lib/a.cpp": "#include <sqlite3.h>\n"}, 0),
        ]
        for name, files, expected in cases:
            with self.subTest(name):
                self.assertEqual(len(check_layers.violations(tree(files))), expected)

    def test_the_real_tree_passes(self):
        src = pathlib.Path(__file__).resolve().parent.parent / "src"
        self.assertEqual(check_layers.violations(src), [])


if __name__ == "__main__":
    unittest.main()
