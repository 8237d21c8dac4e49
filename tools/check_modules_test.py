#!/usr/bin/env python3
"""Runs tools/check_modules.py on small trees written into a temporary folder: a tree whose folders
stack one way passes, and each kind of circle fails with the folders or modules it names."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_modules  # noqa: E402

# The files of a tree whose folders stack one way: app on games on base on engine.
ONE_WAY = {
    'engine/Node.h': '',
    'engine/Node.cpp': '#include "engine/Node.h"\n',
    'engine/widgets/Button.h': '#include "engine/Node.h"\n',
    'src/base/Constants.h': '#include "engine/Node.h"\n',
    'src/games/Game.h': '#include "base/Constants.h"\n',
    'src/games/Game.cpp': '#include "games/Game.h"\n#include "engine/widgets/Button.h"\n',
    'src/app/App.cpp': '#include "games/Game.h"\n#include "base/Constants.h"\n',
}

# Each case: the files it adds to (or replaces in) the one-way tree, and what the report must say.
CASES = [
    ('two folders include each other', {'src/base/Table.cpp': '#include "games/Game.h"\n'},
     ['folders that include each other: src/base and src/games']),
    ('a circle through three folders', {'src/base/Table.cpp': '#include "app/App.h"\n', 'src/app/App.h': '',
                                        'src/app/App.cpp': '#include "games/Game.h"\n'},
     ['folders that include each other through a chain', 'src/app', 'src/base', 'src/games']),
    ('the engine and its widgets both ways', {'engine/Node.cpp': '#include "engine/widgets/Button.h"\n'},
     ['folders that include each other: engine and engine/widgets']),
    ('two modules of one folder', {'src/games/Other.h': '#include "games/Game.h"\n',
                                   'src/games/Game.h': '#include "games/Other.h"\n'},
     ['modules that include each other: src/games/Game, src/games/Other']),
    ('the engine includes the game', {'engine/Node.cpp': '#include "base/Constants.h"\n'},
     ['engine/Node.cpp includes base/Constants.h from src/']),
]


def write_tree(top, files):
    for path, text in files.items():
        full = os.path.join(top, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, 'w', encoding='utf-8') as f:
            f.write(text)


def run_checker(files, *flags):
    here = os.getcwd()
    with tempfile.TemporaryDirectory() as top:
        write_tree(top, files)
        out = io.StringIO()
        try:
            with contextlib.redirect_stdout(out):
                status = check_modules.main(['--root', top, *flags])
        finally:
            os.chdir(here)
    return status, out.getvalue()


class CheckModulesTest(unittest.TestCase):
    def test_a_one_way_tree_passes_and_its_graph_lists_the_top_first(self):
        status, out = run_checker(ONE_WAY, '--graph')
        self.assertEqual(status, 0, out)
        self.assertEqual(out.splitlines(), [
            'src/app -> src/base, src/games',
            'src/games -> engine/widgets, src/base',
            'engine/widgets -> engine',
            'src/base -> engine',
            'engine -> (nothing)',
        ])

    def test_each_circle_fails_and_is_named(self):
        for name, extra, expected in CASES:
            with self.subTest(name):
                status, out = run_checker({**ONE_WAY, **extra})
                self.assertEqual(status, 1, out)
                for text in expected:
                    self.assertIn(text, out)


if __name__ == '__main__':
    unittest.main()
